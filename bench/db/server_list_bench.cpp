// The incoming-invoice list window's own query on a PostgreSQL server holding 200,000 more
// invoices than the demo (one company, the last 60 days, the default statuses: about 3,000
// rows; the values and block switches the window's show gives it), against the very
// statement the layer sends for it, recorded once (platform/db/Server.h) with its values and
// run through raw libpq. Layer: the query reopened and every
// field of every row read; raw: PQexecParams and every value of every row read (numbers and
// dates converted, texts made QString). 7 pairs, in turns first; printed: each side's median
// with its spread and the median of the pairs' ratios with its spread (target: at most 1.5).
// Needs KORVA_PG_URL (a server where the benchmark may create and drop a database).
#include "bench/Medida.h"
#include "bizdb/BizDb.h"
#include "bizdb/Session.h"
#include "incoming_invoice/NotaEntradaPesquisa.h"
#include "shell/U_KORVA.h"

#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Server.h"

#include <libpq-fe.h>

#include <QApplication>
#include <QDateTime>
#include <QVariantHash>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>

namespace {

constexpr int kNotasLista = 200000;
constexpr int kParesLista = 7;

double tempoLista(const std::function<void()>& f)
{
    const auto a = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

bench::Medida resumoLista(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

// The window's query as the user's open does it: every field of every row.
int leLista(platform::db::Query& q)
{
    q.close();
    q.open();
    std::vector<platform::db::Field*> campos;
    for (int i = 0; i < q.fieldCount(); ++i) campos.push_back(&q.field(i));
    double soma = 0;
    size_t letras = 0;
    int linhas = 0;
    for (q.first(); !q.eof(); q.next(), ++linhas)
        for (platform::db::Field* f : campos) {
            switch (f->kind()) {
            case platform::db::FieldKind::Integer:
            case platform::db::FieldKind::Float:
            case platform::db::FieldKind::Decimal: soma += f->asFloat(); break;
            case platform::db::FieldKind::Date:
            case platform::db::FieldKind::DateTime: soma += f->isNull() ? 0 : f->asDateTime().date().day(); break;
            default: letras += size_t(f->asString().size()); break;
            }
        }
    if (soma < 0 || letras == size_t(-1)) std::printf("-");
    return linhas;
}

// The same statement through raw libpq, every value read as its type.
int leCru(PGconn* c, const platform::db::SentStatement& st)
{
    std::vector<const char*> v(st.values.size());
    for (size_t p = 0; p < v.size(); ++p) v[p] = st.isNull[p] ? nullptr : st.values[p].constData();
    PGresult* r = PQexecParams(c, st.sql.constData(), int(v.size()), st.types.data(), v.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "raw libpq: %s\n", PQresultErrorMessage(r));
        std::exit(1);
    }
    const int linhas = PQntuples(r), colunas = PQnfields(r);
    double soma = 0;
    size_t letras = 0;
    for (int i = 0; i < linhas; ++i)
        for (int k = 0; k < colunas; ++k) {
            if (PQgetisnull(r, i, k)) continue;
            const char* s = PQgetvalue(r, i, k);
            switch (PQftype(r, k)) {
            case 20: case 21: case 23: case 700: case 701: case 1700: soma += std::strtod(s, nullptr); break;
            case 1082: case 1114: case 1184:
                soma += QDateTime(QDate((s[0] - '0') * 1000 + (s[1] - '0') * 100 + (s[2] - '0') * 10 + (s[3] - '0'),
                                        (s[5] - '0') * 10 + (s[6] - '0'), (s[8] - '0') * 10 + (s[9] - '0')),
                                  QTime(0, 0))
                            .date()
                            .day();
                break;
            default: letras += size_t(QString::fromUtf8(s, PQgetlength(r, i, k)).size()); break;
            }
        }
    PQclear(r);
    if (soma < 0 || letras == size_t(-1)) std::printf("-");
    return linhas;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString url = qEnvironmentVariable("KORVA_PG_URL");
    if (url.isEmpty()) {
        std::printf("PostgreSQL: KORVA_PG_URL not set, nothing to measure\n");
        return 0;
    }
    const QString senha = qEnvironmentVariable("KORVA_PG_PASSWORD");
    auto admin = platform::db::openServer(url, senha);
    const QString nome = QStringLiteral("korva_lista_%1").arg(getpid());
    const QString endereco = url.left(url.lastIndexOf(u'/') + 1) + nome;
    platform::db::runServerScript(*admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(nome));
    platform::db::runServerScript(*admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(nome));
    int status = 0;
    {
        bizdb::createDemoDatabase(endereco, {QStringLiteral("bench-k"), QStringLiteral("bench-o"), QStringLiteral("bench-r"),
                                             QStringLiteral("bench-s")});
        auto conn = bizdb::openServer(endereco, senha);
        conn->session().user = QStringLiteral("KORVA");
        conn->session().uid = 1;
        bizdb::setSessionCompany(*conn, 1);
        conn->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
        // The invoices of the list benchmark on the file (both companies, every status, entry
        // dates over 1,250 days, the demo's suppliers; every fifth with the header's references).
        platform::db::runServerScript(*conn, QStringLiteral(
            "INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, nota_entrada,"
            " serie, especie, data_emissao, data_entrada, valor_total, total_produtos, descontos, frete, origem, conferida,"
            " situacao, sequencial_categoria_entrada, codigo_indice, id_modelo_documento_efd, chave_acesso_nfe, importada,"
            " tipo_frete, tipo_documentos_relacionados, codigo_objeto_custo, codigo_empenho, id_propriedade_rural,"
            " id_modalidade_transporte, origem_frete, destino_frete)"
            " SELECT b.m + g, 1 + g % 2, (ARRAY[101, 102, 103])[1 + g % 3], 100000 + g, '1', 'NFE',"
            " current_date - ((g::bigint * 7919) % 1250)::int - 2, current_date - ((g::bigint * 7919) % 1250)::int,"
            " 100 + (g * 37) % 90000 + (g % 100) / 100.0, 100 + (g * 37) % 90000 + (g % 100) / 100.0, 0, 0, 'M', 'N',"
            " substr('ADVFOLCR', 1 + (g / 2) % 8, 1), 1 + g % 2, 1, 1, '5024121122233300018155001' || lpad(g::text, 19, '0'),"
            " CASE WHEN g % 3 = 0 THEN 1 ELSE 0 END, 'C', 'NE',"
            " CASE WHEN g % 5 = 0 THEN 10 END, CASE WHEN g % 5 = 0 THEN '3101' END, CASE WHEN g % 5 = 0 THEN 10 END,"
            " CASE WHEN g % 5 = 0 THEN 1 END, CASE WHEN g % 5 = 0 THEN 5003207 END, CASE WHEN g % 5 = 0 THEN 5002704 END"
            " FROM generate_series(0, %1 - 1) g, (SELECT COALESCE(MAX(sequencial_nota_entrada), 0) + 1 m FROM korva_mat.nota_entrada) b;"
            " ANALYZE")
                                                       .arg(kNotasLista));
        platform::db::Database db(QStringLiteral("Data_Base"));
        db.setFile(endereco);
        db.adopt(conn.get());

        // The window's query with the values its show gives it (company 1, the last 60 days,
        // the default statuses, the date block on), opened once with its statement kept, with
        // the session settings the layer gave the server before it (the server's functions of
        // the list read them).
        platform::db::Query q;
        q.setSql(nota_entrada::SQLNotaEntrada());
        q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(1);
        for (const auto& [nome, valor] : nota_entrada::ParametrosSituacao({}, false)) q.paramByName(nome).setAsString(valor);
        q.paramByName(QStringLiteral("CHAVE")).setAsFloat(0);
        q.paramByName(QStringLiteral("ELIMINAR_FILTRO_DATA")).setAsFloat(0);
        const QDate hoje = conn->now().date();
        q.paramByName(QStringLiteral("DATA_INICIAL")).setAsDateTime(QDateTime(hoje.addDays(-60), QTime(0, 0)));
        q.paramByName(QStringLiteral("DATA_FINAL")).setAsDateTime(QDateTime(hoje, QTime(0, 0)));
        q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setKind(platform::db::FieldKind::Float);
        q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).clear();
        {
            platform::db::Params valores;
            for (const platform::db::Param& p : q.params()) valores.add(p.name(), p.kind()).assign(p);
            AlternaTrechoSQL(q, {QStringLiteral("DATA")}, false);
            AlternaTrechoSQL(q, {QStringLiteral("DATA")}, true);
            q.params().assignValues(valores);
        }
        platform::db::SentStatement lista;
        std::vector<platform::db::SentStatement> sessao;
        platform::db::recordServerStatements(*conn, [&](const platform::db::SentStatement& st) {
            if (!lista.sql.isEmpty()) return;
            if (st.purpose == platform::db::SentStatement::Purpose::Session) sessao.push_back(st);
            if (st.sql.contains("DESCRICAO_SITUACAO") && st.sql.contains("nota_entrada")) lista = st;
        });
        // Every setting sent again from here on: the session changed once and back.
        const QVariantHash pacote = conn->session().packageState;
        conn->session().packageState.clear();
        conn->session().uid = 0;
        conn->scalar(QStringLiteral("SELECT 1 FROM dual"));
        conn->session().packageState = pacote;
        conn->session().uid = 1;
        q.open();
        platform::db::recordServerStatements(*conn, {});
        if (lista.sql.isEmpty()) {
            std::fprintf(stderr, "the list's statement was not seen\n");
            return 1;
        }
        PGconn* cru = PQconnectdb(endereco.toUtf8().constData());
        PQclear(PQexec(cru, "SET search_path = public, korva_ora, pg_catalog; SET datestyle = ISO, DMY;"
                            " SET client_encoding = 'UTF8'; SET standard_conforming_strings = on"));
        for (const auto& st : sessao) {
            std::vector<const char*> v(st.values.size());
            for (size_t p = 0; p < v.size(); ++p) v[p] = st.isNull[p] ? nullptr : st.values[p].constData();
            PQclear(PQexecParams(cru, st.sql.constData(), int(v.size()), st.types.data(), v.data(), nullptr, nullptr, 0));
        }

        const int linhas = leLista(q), linhasCru = leCru(cru, lista);
        if (linhas != linhasCru || linhas == 0) {
            std::fprintf(stderr, "the window read %d rows and raw libpq %d\n", linhas, linhasCru);
            return 1;
        }
        std::vector<double> camada, bruto, razao;
        for (int i = 0; i < kParesLista; ++i) {
            double a, b;
            if (i % 2 == 0) {
                a = tempoLista([&] { leLista(q); });
                b = tempoLista([&] { leCru(cru, lista); });
            } else {
                b = tempoLista([&] { leCru(cru, lista); });
                a = tempoLista([&] { leLista(q); });
            }
            camada.push_back(a);
            bruto.push_back(b);
            razao.push_back(a / b);
        }
        const bench::Medida l = resumoLista(camada), r = resumoLista(bruto), x = resumoLista(razao);
        std::printf("PostgreSQL: the list window's query  %d of %d rows, %d columns  layer %.1f ms [%.1f-%.1f]"
                    "  raw %.1f ms [%.1f-%.1f]  ratio %.2f [%.2f-%.2f] (at most 1.5)\n",
                    linhas, kNotasLista, q.fieldCount(), l.mediana, l.menor, l.maior, r.mediana, r.menor, r.maior, x.mediana,
                    x.menor, x.maior);
        if (x.mediana > 1.5) status = 2;
        PQfinish(cru);
        q.close();
        db.close();
    }
    platform::db::runServerScript(*admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(nome));
    return status;
}
