// The boleto data of the registration platform's road (boleto::SqlParametrosPlugBoleto, the
// block of the load list's invoices switched on, the order appended, value option 0 and
// today's base date) over 500 open titles of one invoice, opened and read whole through the
// database layer (every column of every row as text, as the platform client reads it), against
// the same statement as the layer prepared it stepped through the raw SQLite C API on the same
// connection, every column read as text. Each the median of seven repetitions with the fastest
// and slowest around it; the layer may take at most 3 times the raw statement.
#include "bench/Medida.h"

#include "bizdb/BizDb.h"
#include "bizdb/Session.h"
#include "boletos/U_EdocImpressaoBoleto.h"
#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/OracleDate.h"
#include "platform/db/Query.h"

#include <sqlite3.h>

#include <QApplication>
#include <QDate>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int RepeticoesBoletoDados = 7;
constexpr int TitulosBoletoDados = 500;

void imprimeBoletoDados(const char* nome, const bench::Medida& m)
{
    std::printf("%-44s mediana %9.2f ms  (%.2f .. %.2f)\n", nome, m.mediana, m.menor, m.maior);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("boletos.db"));
    bizdb::createDemoDatabase(arquivo, {QStringLiteral("bench-k"), QStringLiteral("bench-o"), QStringLiteral("bench-r"), QStringLiteral("bench-s")});
    auto conn = bizdb::open(arquivo);
    conn->session().user = QStringLiteral("KORVA");
    conn->session().uid = 1;
    bizdb::setSessionCompany(*conn, 1);
    conn->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
    platform::db::Database db(QStringLiteral("Data_Base"));
    db.adopt(conn.get());

    // 500 open titles of the demo's invoice 8901 (Bradesco's account 12), every fifth with a
    // rebate instruction.
    const QDate hoje = QDate::currentDate();
    conn->startTransaction();
    for (int k = 1; k <= TitulosBoletoDados; ++k) {
        conn->execute(QStringLiteral("INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente,"
                                     " codigo_representante, numero_titulo, parcela, data_emissao, data_vencimento, valor, desconto, multa,"
                                     " mora_diaria, percentual_mora_diaria, codigo_banco, sequencial_conta_corrente, id_especie_cobranca,"
                                     " codigo_indice, numero_titulo_banco) VALUES (:1, 1, 211, 7, :2, :3, :4, :5, :6, 1, 2, 0.5, 0.033, 237,"
                                     " 12, 5913, 1, :7)"),
                      {590000 + k, QStringLiteral("8901-%1").arg(k), QStringLiteral("%1").arg(k % 1000, 3, 10, QLatin1Char('0')), hoje,
                       hoje.addDays(k), 100.0 + k, QStringLiteral("%1").arg(k, 11, 10, QLatin1Char('0'))});
        conn->execute(QStringLiteral("INSERT INTO korva_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida)"
                                     " VALUES (:1, 8901)"),
                      {590000 + k});
        if (k % 5 == 0)
            conn->execute(QStringLiteral("INSERT INTO korva_fin.instrucao_titulo (sequencial_titulo_receber, codigo_instrucao, complemento)"
                                         " VALUES (:1, 1, '2.50')"),
                          {590000 + k});
    }
    conn->execute(QStringLiteral("DELETE FROM korva.clausula_in WHERE chave = 9"));
    conn->execute(QStringLiteral("INSERT INTO korva.clausula_in (chave, numero) VALUES (9, 8901)"));
    conn->commit();

    platform::db::Query q;
    auto prepara = [&] {
        q.close();
        q.setSql(boleto::SqlParametrosPlugBoleto());
        AlternaTrechoSQL(q, {QStringLiteral("CRITERIO-00"), QStringLiteral("CRITERIO-01")}, false);
        AlternaTrechoSQL(q, {QStringLiteral("CRITERIO-01")}, true);
        q.sql().add(QStringLiteral(" ORDER BY T.NOTA_SAIDA, T.SEQUENCIAL_TITULO_RECEBER "));
        q.paramByName(QStringLiteral("OPCAO_VALOR")).setAsInteger(0);
        q.paramByName(QStringLiteral("DATA_BASE")).setAsDateTime(QDateTime(hoje, QTime(0, 0)));
    };
    qint64 linhasCamada = 0, somaCamada = 0, textoCamada = 0;
    auto camada = [&] {
        prepara();
        q.open();
        linhasCamada = somaCamada = textoCamada = 0;
        const int n = q.fieldCount();
        for (q.first(); !q.eof(); q.next()) {
            ++linhasCamada;
            somaCamada += q.field(0).asInteger();
            for (int c = 0; c < n; ++c)
                textoCamada += q.field(c).asString().size() > 0 ? 1 : 0;
        }
    };
    camada();
    const int colunas = q.fieldCount();

    // The statement the layer prepared: the one of the boleto data's columns.
    sqlite3* h = conn->handle();
    QByteArray sql;
    for (sqlite3_stmt* st = sqlite3_next_stmt(h, nullptr); st; st = sqlite3_next_stmt(h, st))
        if (sqlite3_column_count(st) == colunas && QByteArray(sqlite3_column_name(st, 0)).toUpper() == "SEQUENCIAL_TITULO_RECEBER")
            sql = QByteArray(sqlite3_sql(st));
    if (sql.isEmpty()) {
        std::fprintf(stderr, "statement of the boleto data not found\n");
        return 1;
    }
    sqlite3_stmt* bruto = nullptr;
    if (sqlite3_prepare_v3(h, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &bruto, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare: %s\n", sqlite3_errmsg(h));
        return 1;
    }
    const double base = platform::db::toDays(QDateTime(hoje, QTime(0, 0)));
    qint64 linhasBruto = 0, somaBruto = 0, textoBruto = 0;
    auto cru = [&] {
        sqlite3_reset(bruto);
        // The layer numbers the parameters by first appearance: the value option, then the base date.
        for (int i = 1; i <= sqlite3_bind_parameter_count(bruto); ++i) {
            const QByteArray nome = QByteArray(sqlite3_bind_parameter_name(bruto, i) ? sqlite3_bind_parameter_name(bruto, i) : "").toUpper();
            if (nome.contains("DATA_BASE") || (nome.isEmpty() && i == 2))
                sqlite3_bind_double(bruto, i, base);
            else
                sqlite3_bind_int64(bruto, i, 0);
        }
        linhasBruto = somaBruto = textoBruto = 0;
        while (sqlite3_step(bruto) == SQLITE_ROW) {
            ++linhasBruto;
            somaBruto += sqlite3_column_int64(bruto, 0);
            for (int c = 0; c < colunas; ++c) {
                const QString v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(bruto, c)), sqlite3_column_bytes(bruto, c));
                textoBruto += v.size() > 0 ? 1 : 0;
            }
        }
    };
    cru();
    std::printf("boleto data: %lld rows of %d columns (layer), %lld rows (raw)\n", linhasCamada, colunas, linhasBruto);
    if (linhasCamada != linhasBruto || somaCamada != somaBruto || linhasCamada < TitulosBoletoDados) {
        std::fprintf(stderr, "the two readings differ: %lld/%lld rows, %lld/%lld keys\n", linhasCamada, linhasBruto, somaCamada, somaBruto);
        return 1;
    }

    const bench::Medida mCamada = bench::mede(RepeticoesBoletoDados, camada);
    const bench::Medida mBruto = bench::mede(RepeticoesBoletoDados, cru);
    imprimeBoletoDados("boleto data through the database layer", mCamada);
    imprimeBoletoDados("same statement, raw SQLite C API", mBruto);
    const double razao = mCamada.mediana / mBruto.mediana;
    std::printf("ratio %.2f (limit 3)\n", razao);
    sqlite3_finalize(bruto);
    return razao > 3.0 ? 2 : 0;
}
