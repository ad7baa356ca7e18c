// The 100-item import of a supplier NF-e 4.00 (read, map, save, close) on a PostgreSQL server
// against exactly the statements it sends, replayed through raw libpq. The import runs once
// with a recorder on its connection (platform/db/Server.h): every statement, with the values
// bound, in order, on the connection it used. Each repetition then imports the same document
// into a fresh copy of the same demo database through the layer, and replays the recorded
// statements into another fresh copy through raw libpq, so both sides do the same work on the
// same rows; 5 pairs, in turns first. Printed: each side's median with its spread, the median
// of the pairs' ratios with its spread (target: at most 10), and where the import's time goes:
// waiting for the server (the program's statements, the layer's own round trips) and the
// work on the workstation (the program's logic and the layer's). Needs KORVA_PG_URL (a server
// where the benchmark may create and drop databases).
#include "xml_import/ImportacaoXmlAutomatica.h"

#include "bench/Medida.h"
#include "bench/xml_import/MateriaisBench.h"
#include "bizdb/BizDb.h"
#include "bizdb/Session.h"
#include "incoming_invoice/ModosImportacao.h"
#include "tests/support/xml_import/DocumentosFiscais.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Server.h"

#include <libpq-fe.h>

#include <QApplication>
#include <QHash>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <unistd.h>

namespace {

namespace xt = korva::test::xml;
using platform::db::SentStatement;
using Purpose = SentStatement::Purpose;

constexpr int kItensReplay = 100;
constexpr int kParesReplay = 5;

QString documentoReplay(int numero)
{
    std::vector<xt::ItemNFe> v(static_cast<size_t>(kItensReplay));
    double total = 0;
    for (int i = 0; i < kItensReplay; ++i) {
        v[size_t(i)].cProd = QStringLiteral("BEN-%1").arg(i + 1);
        v[size_t(i)].xProd = QStringLiteral("MATERIAL DE EMBALAGEM %1").arg(i + 1);
        v[size_t(i)].qCom = 10;
        v[size_t(i)].vUnCom = 2 + i % 7;
        total += 10 * (2 + i % 7);
    }
    const QDate hoje = QDate::currentDate();
    const double metade = std::round(total * 50) / 100;
    return xt::nfe(numero, v, {{QStringLiteral("001"), hoje.addDays(30), metade}, {QStringLiteral("002"), hoje.addDays(60), total - metade}});
}

double agoraReplay()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bench::Medida resumoReplay(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

void sessaoReplay(platform::db::Connection& conn)
{
    conn.session().user = QStringLiteral("KORVA");
    conn.session().uid = 1;
    bizdb::setSessionCompany(conn, 1);
    conn.execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
}

const bizdb::DemoLogins kLoginsReplay{QStringLiteral("k"), QStringLiteral("o"), QStringLiteral("PAPEL0DE0BENCH0KORVA0000000"),
                                      QStringLiteral("s")};

// The databases of the run on the server: the demo, and its copies.
struct ServidorReplay {
    std::unique_ptr<platform::db::Connection> admin;
    QString url, base;
    QString endereco(const QString& nome) const { return url.left(url.lastIndexOf(u'/') + 1) + nome; }
    void apaga(const QString& nome)
    {
        platform::db::runServerScript(*admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(nome));
    }
    QString copia(const QString& nome)
    {
        apaga(nome);
        platform::db::runServerScript(*admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(nome, base));
        return endereco(nome);
    }
};

// One import through the layer into a fresh copy; the statements it sends handed to `gravador`
// (from the session's set-up on; `inicio` is then the index of the import's first one).
double importaPelaCamada(ServidorReplay& s, const QString& texto, const std::function<void(const SentStatement&)>& gravador = {},
                         std::vector<SentStatement>* gravados = nullptr, size_t* inicio = nullptr)
{
    const QString nome = s.base + QStringLiteral("_camada");
    const QString endereco = s.copia(nome);
    double ms = 0;
    {
        auto conn = bizdb::openServer(endereco, qEnvironmentVariable("KORVA_PG_PASSWORD"));
        if (gravador) platform::db::recordServerStatements(*conn, gravador);
        sessaoReplay(*conn);
        platform::db::Database db(QStringLiteral("Data_Base"));
        db.setFile(endereco);
        db.adopt(conn.get());
        if (inicio) *inicio = gravados->size();
        const double t0 = agoraReplay();
        const auto r = xml_import::ImportaDocumento(texto, 1, 2);
        ms = agoraReplay() - t0;
        if (gravador) platform::db::recordServerStatements(*conn, {});
        if (r.sequencial <= 0) {
            std::fprintf(stderr, "the import failed: %s\n", qPrintable(r.erros.join(u'\n')));
            std::exit(1);
        }
        db.close();
    }
    s.apaga(nome);
    return ms;
}

// The recorded statements through raw libpq, each on the connection it ran on; a statement
// that failed in the recording runs under a savepoint, as the plain way would need to go on.
struct Replay {
    PGconn* c[2] = {nullptr, nullptr};
    int falhas = 0;
    explicit Replay(const QString& endereco)
    {
        for (PGconn*& k : c) {
            k = PQconnectdb(endereco.toUtf8().constData());
            if (PQstatus(k) != CONNECTION_OK) {
                std::fprintf(stderr, "raw libpq: %s\n", PQerrorMessage(k));
                std::exit(1);
            }
            PQsetNoticeProcessor(k, [](void*, const char*) {}, nullptr);
            // The session every connection of the layer starts with.
            PQclear(PQexec(k, "SET search_path = public, korva_ora, pg_catalog; SET datestyle = ISO, DMY;"
                              " SET client_encoding = 'UTF8'; SET standard_conforming_strings = on"));
        }
    }
    ~Replay()
    {
        for (PGconn* k : c) PQfinish(k);
    }
    void roda(const std::vector<SentStatement>& sts, size_t de, size_t ate)
    {
        for (size_t i = de; i < ate; ++i) {
            const SentStatement& st = sts[i];
            if (st.purpose == Purpose::Undo || st.purpose == Purpose::Catalog) continue;
            PGconn* k = c[st.connection];
            if (st.failed) PQclear(PQexec(k, "SAVEPOINT replay"));
            PGresult* r;
            if (st.values.empty()) {
                r = PQexec(k, st.sql.constData());
            } else {
                std::vector<const char*> v(st.values.size());
                for (size_t p = 0; p < v.size(); ++p) v[p] = st.isNull[p] ? nullptr : st.values[p].constData();
                r = PQexecParams(k, st.sql.constData(), int(v.size()), st.types.data(), v.data(), nullptr, nullptr, 0);
            }
            const ExecStatusType status = PQresultStatus(r);
            const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
            if (!ok && !st.failed) {
                ++falhas;
                std::fprintf(stderr, "replay: %s%.200s\n", PQresultErrorMessage(r), st.sql.constData());
            }
            PQclear(r);
            if (st.failed) PQclear(PQexec(k, ok ? "RELEASE replay" : "ROLLBACK TO replay"));
        }
    }
};

double replayCru(ServidorReplay& s, const std::vector<SentStatement>& sts, size_t inicio, int* falhas)
{
    const QString nome = s.base + QStringLiteral("_cru");
    const QString endereco = s.copia(nome);
    double ms = 0;
    {
        Replay replay(endereco);
        replay.roda(sts, 0, inicio);   // the session's set-up, as the layer's before the import
        const double t0 = agoraReplay();
        replay.roda(sts, inicio, sts.size());
        ms = agoraReplay() - t0;
        *falhas += replay.falhas;
    }
    s.apaga(nome);
    return ms;
}

const char* nomeDoUso(Purpose p)
{
    switch (p) {
    case Purpose::Work: return "the import's statements";
    case Purpose::Session: return "session settings";
    case Purpose::Catalog: return "the layer's catalog look-ups";
    case Purpose::Undo: return "the layer's savepoints";
    }
    return "";
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    nota_entrada::ReiniciaModos();
    ServidorReplay s;
    s.url = qEnvironmentVariable("KORVA_PG_URL");
    if (s.url.isEmpty()) {
        std::printf("PostgreSQL: KORVA_PG_URL not set, nothing to measure\n");
        return 0;
    }
    s.admin = platform::db::openServer(s.url, qEnvironmentVariable("KORVA_PG_PASSWORD"));
    s.base = QStringLiteral("korva_replay_%1").arg(getpid());
    s.apaga(s.base);
    platform::db::runServerScript(*s.admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(s.base));
    {
        bizdb::createDemoDatabase(s.endereco(s.base), kLoginsReplay);
        auto conn = bizdb::openServer(s.endereco(s.base), qEnvironmentVariable("KORVA_PG_PASSWORD"));
        sessaoReplay(*conn);
        cadastraMateriaisDoBenchmark(*conn);
        platform::db::runServerScript(*conn, QStringLiteral("ANALYZE"));
    }
    const QString texto = documentoReplay(50001);

    // The recording: the first import of the run (the process's own caches warm up here too).
    std::vector<SentStatement> sts;
    size_t inicio = 0;
    const double gravada = importaPelaCamada(s, texto, [&](const SentStatement& st) { sts.push_back(st); }, &sts, &inicio);

    std::vector<double> camada, cru, razao;
    int falhas = 0;
    for (int i = 0; i < kParesReplay; ++i) {
        double a, b;
        if (i % 2 == 0) {
            a = importaPelaCamada(s, texto);
            b = replayCru(s, sts, inicio, &falhas);
        } else {
            b = replayCru(s, sts, inicio, &falhas);
            a = importaPelaCamada(s, texto);
        }
        camada.push_back(a);
        cru.push_back(b);
        razao.push_back(a / b);
    }
    const bench::Medida l = resumoReplay(camada), r = resumoReplay(cru), q = resumoReplay(razao);
    std::printf("PostgreSQL: import of 100 items  layer %7.1f ms [%6.1f-%6.1f]  raw replay %6.1f ms [%5.1f-%5.1f]  ratio %.1f [%.1f-%.1f]"
                " (at most 10)\n",
                l.mediana, l.menor, l.maior, r.mediana, r.menor, r.maior, q.mediana, q.menor, q.maior);
    if (falhas) std::printf("  the replay failed %d statements (see above): the ratio is not valid\n", falhas / kParesReplay);

    // Where the recorded import's time went.
    struct Soma {
        int n = 0, leituras = 0;
        double ms = 0;
    } soma[4];
    double servidor = 0;
    for (size_t i = inicio; i < sts.size(); ++i) {
        Soma& x = soma[int(sts[i].purpose)];
        ++x.n;
        x.ms += sts[i].milliseconds;
        if (std::strncmp(sts[i].sql.constData(), "SELECT", 6) == 0) ++x.leituras;
        servidor += sts[i].milliseconds;
    }
    std::printf("  the recorded import: %.1f ms, of which waiting for the server %.1f ms and on the workstation %.1f ms\n", gravada,
                servidor, gravada - servidor);
    for (Purpose p : {Purpose::Work, Purpose::Session, Purpose::Catalog, Purpose::Undo})
        std::printf("    %-30s %5d statements (%d reads)  %7.1f ms on the server\n", nomeDoUso(p), soma[int(p)].n,
                    soma[int(p)].leituras, soma[int(p)].ms);
    // The statements that kept the server longest, by text.
    struct PorTexto {
        QByteArray sql;
        int n = 0;
        double ms = 0;
    };
    QHash<QByteArray, PorTexto> textos;
    for (size_t i = inicio; i < sts.size(); ++i) {
        PorTexto& t = textos[sts[i].sql];
        t.sql = sts[i].sql;
        ++t.n;
        t.ms += sts[i].milliseconds;
    }
    std::vector<PorTexto> ordem(textos.begin(), textos.end());
    std::sort(ordem.begin(), ordem.end(), [](const PorTexto& a, const PorTexto& b) { return a.ms > b.ms; });
    std::printf("  %zu distinct texts; the longest on the server:\n", ordem.size());
    for (size_t i = 0; i < ordem.size() && i < 8; ++i)
        std::printf("    %5d x %7.1f ms  %.110s\n", ordem[i].n, ordem[i].ms, ordem[i].sql.simplified().constData());
    s.apaga(s.base);
    return falhas ? 1 : 0;
}
