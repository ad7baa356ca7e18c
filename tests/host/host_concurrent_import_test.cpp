// korva-host --import-xml started by several processes at once on one database, as the
// scripts of several workstations (or of one) run it: 2, 4 and 8 workstations, each starting
// at a random moment within a second, importing the same document or different ones one
// after the other, on the file and on the server. Each document becomes one invoice, whole (its items, tax rows and
// titles) and closed; a run that says "importada" left its invoice in the database; every
// other run says why; and the file stays sound (PRAGMA integrity_check) whatever the order
// in which the processes start, write and end. The server's part needs KORVA_PG_URL.
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/bizdb/ServerDb.h"
#include "tests/support/xml_import/DocumentosFiscais.h"

#include "bizdb/BizDb.h"
#include "platform/db/Connection.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

namespace {

namespace xt = korva::test::xml;

constexpr int kStartWindowMs = 1000;

// A five-item NF-e 4.00 of the demo supplier 101 (its two linked materials), two instalments.
QString documento(int numero)
{
    std::vector<xt::ItemNFe> itens(5);
    double total = 0;
    for (size_t i = 0; i < itens.size(); ++i) {
        itens[i].cProd = i % 2 ? QStringLiteral("SUP-7306") : QStringLiteral("SUP-7301");
        itens[i].qCom = double(10 + i);
        itens[i].vUnCom = double(3 + i);
        total += itens[i].qCom * itens[i].vUnCom;
    }
    const QDate hoje = QDate::currentDate();
    const double metade = std::round(total * 50) / 100;
    return xt::nfe(numero, itens, {{QStringLiteral("001"), hoje.addDays(30), metade}, {QStringLiteral("002"), hoje.addDays(60), total - metade}});
}

struct Documento {
    int numero;
    QString chave;
    QString arquivo;
};

Documento escreveDocumento(const korva::test::TempDir& dir, int numero)
{
    const QString texto = documento(numero);
    const QRegularExpression id(QStringLiteral("Id=\"NFe(\\d{44})\""));
    Documento d{numero, id.match(texto).captured(1), dir.file(QStringLiteral("nfe-%1.xml").arg(numero))};
    QFile f(d.arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(texto.toUtf8()) < 0)
        ADD_FAILURE() << "cannot write " << d.arquivo.toStdString();
    return d;
}

struct Execucao {
    const Documento* documento = nullptr;
    int exitCode = -1;
    bool finished = false;
    QString out, err;
};

// Workstations importing at once: each one runs korva-host for its documents one after the
// other (a few milliseconds apart, as a script does), its first start at a random moment
// within the window. An import takes about as long as the window, so starts, writes and exits
// of the processes fall among one another. Every second workstation proves its user's
// password (the launcher then reads the file for the digest's salt before the program opens
// it); the others run as the installation's user.
std::vector<Execucao> importaJuntos(const QString& database, const std::vector<std::vector<const Documento*>>& estacoes, bool senhas)
{
    korva::test::TempDir home;
    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    base.insert("XDG_CACHE_HOME", home.file("cache"));
    base.insert("KORVA_USER_NAME", "OPERADOR");
    if (!korva::test::ServerDb::password().isEmpty()) base.insert("KORVA_DATABASE_PASSWORD", korva::test::ServerDb::password());
    base.remove("DISPLAY");
    base.remove("WAYLAND_DISPLAY");
    std::vector<std::vector<Execucao>> porEstacao(estacoes.size());
    std::vector<std::thread> threads;
    const auto t0 = std::chrono::steady_clock::now();
    for (size_t e = 0; e < estacoes.size(); ++e) {
        QProcessEnvironment env = base;
        env.insert("KORVA_CONFIG", home.file(QStringLiteral("korva-%1.ini").arg(e)));
        if (senhas && e % 2 == 0) env.insert("KORVA_PASSWORD", korva::test::BizDb::logins().operadorPassword);
        const auto inicio = t0 + std::chrono::milliseconds(QRandomGenerator::global()->bounded(kStartWindowMs));
        const int pausa = QRandomGenerator::global()->bounded(30);
        threads.emplace_back([&, e, env, inicio, pausa] {
            std::this_thread::sleep_until(inicio);
            for (const Documento* d : estacoes[e]) {
                Execucao r;
                r.documento = d;
                QProcess p;
                p.setProcessEnvironment(env);
                p.start(QStringLiteral(KORVA_HOST_EXE), {"--database", database, "--import-xml", d->arquivo});
                r.finished = p.waitForFinished(60000);
                if (!r.finished) {
                    p.kill();
                    p.waitForFinished();
                }
                r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
                r.out = QString::fromUtf8(p.readAllStandardOutput());
                r.err = QString::fromUtf8(p.readAllStandardError());
                porEstacao[e].push_back(std::move(r));
                std::this_thread::sleep_for(std::chrono::milliseconds(pausa));
            }
        });
    }
    for (std::thread& t : threads) t.join();
    std::vector<Execucao> runs;
    for (auto& v : porEstacao)
        for (Execucao& r : v) runs.push_back(std::move(r));
    return runs;
}

std::string relato(const std::vector<Execucao>& runs)
{
    std::string s;
    for (const Execucao& r : runs)
        s += "  NF-e " + std::to_string(r.documento->numero) + ": exit " + std::to_string(r.exitCode) + (r.finished ? "" : " (never ended)")
             + " | " + r.out.trimmed().toStdString() + " | " + r.err.trimmed().toStdString() + "\n";
    return s;
}

// The invoices of a document's key: each one's sequence, status and what it holds, as one
// line ("sequence;status;items;items' sum;tax rows;titles;titles' sum;value;number").
QStringList notasDaChave(platform::db::Connection& c, const Documento& d)
{
    QStringList out;
    auto st = c.prepare(QStringLiteral(
        "SELECT N.SEQUENCIAL_NOTA_ENTRADA, N.SITUACAO,"
        " (SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA I WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA),"
        " (SELECT TO_CHAR(SUM(I.VALOR_TOTAL), 'FM999990.00') FROM KORVA_MAT.ITEM_ENTRADA I"
        "   WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA),"
        " (SELECT COUNT(*) FROM KORVA_MAT.TRIBUTACAO_ENTRADA T WHERE T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA),"
        " (SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR P WHERE P.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA),"
        " (SELECT TO_CHAR(SUM(P.VALOR), 'FM999990.00') FROM KORVA_FIN.TITULO_PAGAR P"
        "   WHERE P.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA),"
        " TO_CHAR(N.VALOR_TOTAL, 'FM999990.00'), N.NOTA_ENTRADA"
        " FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.CODIGO_EMPRESA = 1 AND N.CHAVE_ACESSO_NFE = :1"));
    st->bind(0, d.chave);
    st->execute();
    while (st->next()) {
        QStringList cols;
        for (int i = 0; i < 9; ++i) cols << st->asString(i);
        out << cols.join(u';');
    }
    return out;
}

// What a sound import of `d` leaves: one closed invoice of its number with its items (the
// five rows of the document grouped by material), tax rows and both titles, each adding up
// to its value.
void esperaNotaInteira(platform::db::Connection& c, const Documento& d, const Execucao* run)
{
    const QStringList notas = notasDaChave(c, d);
    ASSERT_EQ(notas.size(), 1) << "NF-e " << d.numero << ": " << notas.join(u'|').toStdString();
    const QStringList f = notas.front().split(u';');
    SCOPED_TRACE("NF-e " + std::to_string(d.numero) + ": " + notas.front().toStdString());
    EXPECT_EQ(f[1], QStringLiteral("F")) << "the import closes the invoice";
    EXPECT_NE(f[2], QStringLiteral("0"));
    EXPECT_EQ(f[3], f[7]);
    EXPECT_NE(f[4], QStringLiteral("0"));
    EXPECT_EQ(f[5], QStringLiteral("2"));
    EXPECT_EQ(f[6], f[7]);
    EXPECT_EQ(f[7], QStringLiteral("310.00"));
    EXPECT_EQ(f[8], QString::number(d.numero));
    if (run) {
        EXPECT_TRUE(run->out.contains(QStringLiteral("Nota de entrada %1 importada: sequencial %2\n").arg(d.numero).arg(f[0])))
            << run->out.toStdString();
    }
}

bool recusaDeChaveRepetida(const Execucao& r, bool servidor)
{
    const bool jaExiste = r.err.contains(QStringLiteral("Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema - Documento: %1")
                                             .arg(r.documento->numero));
    return r.exitCode == 1 && r.out.isEmpty() && (jaExiste || (servidor && r.err.contains(QStringLiteral("ORA-00001"))));
}

// Distinct documents: every run imported its own, whole and closed. The same document: one
// run imported it, every other one was refused for its key, and one invoice holds it.
void confere(platform::db::Connection& c, const std::vector<Execucao>& runs, bool mesmoDocumento, bool servidor)
{
    SCOPED_TRACE(relato(runs));
    if (!mesmoDocumento) {
        for (const Execucao& r : runs) {
            EXPECT_TRUE(r.finished);
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            esperaNotaInteira(c, *r.documento, &r);
        }
        return;
    }
    const auto ok = std::count_if(runs.begin(), runs.end(), [](const Execucao& r) { return r.exitCode == 0; });
    EXPECT_EQ(ok, 1);
    for (const Execucao& r : runs) {
        if (r.exitCode != 0) {
            EXPECT_TRUE(recusaDeChaveRepetida(r, servidor)) << r.err.toStdString();
        }
    }
    const auto vencedor = std::find_if(runs.begin(), runs.end(), [](const Execucao& r) { return r.exitCode == 0; });
    esperaNotaInteira(c, *runs.front().documento, vencedor == runs.end() ? nullptr : &*vencedor);
}

QString umValor(sqlite3* h, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    QStringList linhas;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) return QString::fromUtf8(sqlite3_errmsg(h));
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) linhas << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    if (rc != SQLITE_DONE) linhas << QString::fromUtf8(sqlite3_errmsg(h));
    sqlite3_finalize(st);
    return linhas.join(u'\n');
}

// The file and its side file as SQLite finds them: "ok", or what is wrong.
QString integridade(const QString& file)
{
    QStringList out;
    for (const QString& f : {file, file + QStringLiteral(".autonomous")}) {
        sqlite3* h = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(f).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            out << f + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(h));
        } else {
            sqlite3_busy_timeout(h, 10000);
            const QString integrity = umValor(h, "PRAGMA integrity_check");
            const QString keys = umValor(h, "PRAGMA foreign_key_check");
            if (integrity != QLatin1String("ok") || !keys.isEmpty()) out << f + QStringLiteral(": ") + integrity + u' ' + keys;
        }
        sqlite3_close_v2(h);
    }
    return out.isEmpty() ? QStringLiteral("ok") : out.join(u'\n');
}

// A copy of the demo database that no connection of this process holds open while the
// processes run (a connection held here would keep them from ever being the file's last).
QString copiaDoDemo(const korva::test::TempDir& dir)
{
    const QString file = dir.file(QStringLiteral("korva.db"));
    {
        korva::test::BizDb demo;
        sqlite3* h = demo.connection().handle();
        for (const auto& [schema, target] : {std::pair{"main", file}, std::pair{"aut", file + QStringLiteral(".autonomous")}}) {
            const QByteArray sql = QByteArray("VACUUM ") + schema + " INTO '" + QFile::encodeName(target) + "'";
            if (sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                ADD_FAILURE() << sqlite3_errmsg(h);
        }
    }
    platform::db::Connection::open(file);   // write-ahead from here on, as the program keeps it
    return file;
}

// Workstations and documents each: distinct documents a few a workstation, one document once each.
struct Rodada {
    int estacoes;
    int documentos;
};
const Rodada kRodadas[] = {{2, 6}, {4, 4}, {8, 3}};

// The documents of a round, written into `dir`: each workstation its own (`mesmo`: all the
// same one), numbered from `numero` on.
std::vector<std::vector<const Documento*>> documentosDaRodada(const korva::test::TempDir& dir, std::deque<Documento>& docs,
                                                              const Rodada& r, bool mesmo, int& numero)
{
    std::vector<std::vector<const Documento*>> estacoes(size_t(r.estacoes));
    if (mesmo) docs.push_back(escreveDocumento(dir, ++numero));
    for (auto& e : estacoes) {
        for (int i = 0; i < (mesmo ? 1 : r.documentos); ++i) {
            if (!mesmo) docs.push_back(escreveDocumento(dir, ++numero));
            e.push_back(&docs.back());
        }
    }
    return estacoes;
}

std::string nomeDaRodada(const Rodada& r, bool mesmo)
{
    return std::to_string(r.estacoes) + (mesmo ? " processes, one document" : " workstations, distinct documents");
}

} // namespace

TEST(HostProgram, ImportsStartedAtOnceOnTheFileEachLeaveTheirInvoiceWholeAndTheFileSound)
{
    korva::test::TempDir dir;
    const QString file = copiaDoDemo(dir);
    std::deque<Documento> docs;
    int numero = 61000;
    for (const Rodada& rodada : kRodadas) {
        for (const bool mesmo : {false, true}) {
            SCOPED_TRACE(nomeDaRodada(rodada, mesmo));
            const std::vector<Execucao> runs = importaJuntos(file, documentosDaRodada(dir, docs, rodada, mesmo, numero), true);
            const QString sound = integridade(file);
            ASSERT_EQ(sound.toStdString(), "ok") << relato(runs);
            auto c = bizdb::open(file);
            c->session().user = QStringLiteral("KORVA");
            c->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
            confere(*c, runs, mesmo, false);
        }
    }
}

TEST(HostProgram, ImportsStartedAtOnceOnTheServerEachLeaveTheirInvoiceWhole)
{
    if (!korva::test::ServerDb::available()) GTEST_SKIP() << korva::test::ServerDb::skipReason();
    korva::test::TempDir dir;
    korva::test::ServerDb server;
    std::deque<Documento> docs;
    int numero = 62000;
    for (const Rodada& rodada : kRodadas) {
        for (const bool mesmo : {false, true}) {
            SCOPED_TRACE(nomeDaRodada(rodada, mesmo));
            const std::vector<Execucao> runs = importaJuntos(server.address(), documentosDaRodada(dir, docs, rodada, mesmo, numero), false);
            auto c = server.open();
            confere(*c, runs, mesmo, true);
        }
    }
}
