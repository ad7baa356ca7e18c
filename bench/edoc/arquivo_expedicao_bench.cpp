// A customer's shipping file of 500 boxes in a semicolon layout of 20 columns (numbers under
// masks, dates, texts) by the shipping-file road (edoc::EnvioArquivoExpedicao: the layout's
// data statement, the writer with its masks, the file in the Windows code page) against the
// same rows read through the raw SQLite C API on the same connection, with the statement as
// the layer prepared it, every value formatted by hand into the same kind of file. The two
// files are checked to be the same bytes first. The two sides run in turns, eleven times
// each, so that the machine's load falls on both; each the median with the fastest and
// slowest around it; the road may take at most 3 times the raw reading.
#include "bench/Medida.h"

#include "bizdb/BizDb.h"
#include "bizdb/Session.h"
#include "edoc/gerenciador/ArquivoExpedicao.h"
#include "edoc/ArquivoExportacao.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/text/CodePage.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>

namespace {

constexpr int Repeticoes = 11;
constexpr int Caixas = 500;
constexpr double NotaBench = 990001;

void imprime(const char* nome, const bench::Medida& m)
{
    std::printf("%-44s mediana %9.2f ms  (%.2f .. %.2f)\n", nome, m.mediana, m.menor, m.maior);
}

struct CampoBench {
    const char* campo;
    const char* titulo;
    const char* mascara;
};

// The 20 fields of the shipping data, as a customer would lay them out.
const CampoBench kCamposBench[] = {
    {"NUMERO_CAIXA", "Caixa", "XXXXXXXXXX"},          {"PESO", "Peso", "0000000,000"},
    {"PESO_EMBALAGEM", "Tara", "0000,000"},           {"QUANTIDADE", "Quantidade", "000000"},
    {"DATA_PRODUCAO", "Data Producao", "yyyymmdd"},   {"DATA_MOVIMENTACAO", "Data Movimento", "dd/mm/yyyy"},
    {"CODIGO_PRODUTO", "Produto", "00000000"},        {"DESCRICAO_PRODUTO", "Descricao", "X"},
    {"UNIDADE", "Unidade", "XX"},                     {"NUMERO_NOTA", "Nota", "000000000"},
    {"SERIE", "Serie", "XXX"},                        {"DATA_EMISSAO", "Emissao", "yyyymmdd"},
    {"CHAVE_ACESSO", "Chave", "X"},                   {"NUMERO_PEDIDO", "Pedido", "0000000000"},
    {"SEQUENCIAL_ROMANEIO", "Romaneio", "0000000000"}, {"CODIGO_EMPRESA", "Empresa", "000"},
    {"NOME_DESTINATARIO", "Cliente", "X"},            {"CNPJ_DESTINATARIO", "CNPJ", "X"},
    {"PESO_BRUTO_NOTA", "Peso Bruto", "0000000,000"}, {"VALOR_TOTAL_NOTA", "Valor", "0000000000,00"},
};

sqlite3_stmt* prepara(sqlite3* h, const QByteArray& sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(h, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare: %s\n%s\n", sqlite3_errmsg(h), sql.constData());
        std::exit(1);
    }
    return st;
}

// The Julian day of 1899-12-30, the day 0 of a stored date.
constexpr qint64 kJulianoDia0 = 2415019;

// A value as the layout shapes it, by hand: numbers with the mask's decimals and zeros and a
// decimal comma, dates (stored as days since 1899-12-30) in the mask's order, texts trimmed.
QString valorManual(sqlite3_stmt* st, int c, const CampoBench& f)
{
    const int tipo = sqlite3_column_type(st, c);
    if (tipo == SQLITE_NULL)
        return QString();
    const QString mascara = QString::fromLatin1(f.mascara);
    if (mascara.startsWith(u'y') || mascara.startsWith(u'd')) {
        const QDate d = QDate::fromJulianDay(kJulianoDia0 + qint64(std::floor(sqlite3_column_double(st, c))));
        return mascara.startsWith(u'y') ? d.toString(QStringLiteral("yyyyMMdd")) : d.toString(QStringLiteral("dd/MM/yyyy"));
    }
    if (mascara.startsWith(u'0')) {
        const int virgula = int(mascara.indexOf(u','));
        const int decimais = virgula < 0 ? 0 : int(mascara.size()) - virgula - 1;
        QString t = QString::number(sqlite3_column_double(st, c), 'f', decimais).rightJustified(int(mascara.size()), u'0');
        return t.replace(u'.', u',');
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c)).trimmed();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("expedicao.db"));
    bizdb::createDemoDatabase(arquivo, {QStringLiteral("bench-k"), QStringLiteral("bench-o"), QStringLiteral("bench-r"), QStringLiteral("bench-s")});
    auto conn = bizdb::open(arquivo);
    conn->session().user = QStringLiteral("KORVA");
    conn->session().uid = 1;
    bizdb::setSessionCompany(*conn, 2);
    conn->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
    platform::db::Database db(QStringLiteral("Data_Base"));
    db.adopt(conn.get());

    // One NF-e of company 2 whose order holds 500 boxes, and a layout of the 20 fields.
    conn->startTransaction();
    conn->execute(QStringLiteral("INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, situacao, numero_documento, serie, chave_acesso,"
                                 " id_entidade_dest, nome_dest, cnpj_dest, valor_total) VALUES (:1, 2, 'A', 880001, '1',"
                                 " '51261212345678000199550010008800011000000011', 9681, 'ACOUGUE VIRGULA LTDA', '12345678000199', 15432.75)"),
                  {NotaBench});
    conn->execute(QStringLiteral("INSERT INTO korva_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente) VALUES (:1, 77001, 2, 9681)"),
                  {NotaBench});
    conn->execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, situacao, sequencial_pedido,"
                                 " sequencial_romaneio, id_nota_fiscal, peso_bruto) VALUES (:1, 2, 880001, '1', 'I', :1, 9601, :1, 5120.5)"),
                  {NotaBench});
    conn->execute(QStringLiteral("INSERT INTO korva_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto) VALUES (:1, :1, 9601)"),
                  {NotaBench});
    for (int k = 1; k <= Caixas; ++k)
        conn->execute(QStringLiteral("INSERT INTO korva_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, numero_caixa, peso,"
                                     " peso_embalagem, quantidade, data_producao, data_movimentacao, sequencial_produto)"
                                     " VALUES (:1, :2, :3, :4, 0.35, :5, DATE '2026-11-01' + MOD(:5, 20), DATE '2026-12-01', :6)"),
                      {NotaBench * 1000 + k, NotaBench, QStringLiteral("CX%1").arg(k, 6, 10, QLatin1Char('0')), 10 + k * 0.013, k % 7 + 1,
                       k % 2 ? 9601 : 9602});
    conn->execute(QStringLiteral("INSERT INTO korva_ven.layout_arquivo_exp_rec (id_layout_arquivo_exp_rec, descricao, formato) VALUES (990, 'BENCH', 'P')"));
    int ordem = 0;
    for (const CampoBench& f : kCamposBench) {
        ++ordem;
        conn->execute(QStringLiteral("DELETE FROM korva_ven.exp_expedicao_campos WHERE campo = :1"), {QString::fromLatin1(f.campo)});
        conn->execute(QStringLiteral("INSERT INTO korva_ven.exp_expedicao_campos (campo, descricao) VALUES (:1, :2)"),
                      {QString::fromLatin1(f.campo), QString::fromLatin1(f.titulo)});
        conn->execute(QStringLiteral("INSERT INTO korva_ven.layout_exp_rec_campos (id_layout_exp_rec_campos, id_layout_arquivo_exp_rec, campo, formato, ordem)"
                                     " VALUES (:1, 990, :2, :3, :4)"),
                      {99000 + ordem, QString::fromLatin1(f.campo), QString::fromLatin1(f.mascara), ordem});
    }
    conn->commit();

    // The road: the layout's statement, the file written, then deleted; the customer of
    // entity 0 has no billing address, so nothing is queued (one red line).
    int vermelhas = 0;
    edoc::EnvioArquivoExpedicao envio([&](const QString&, platform::ui::ResultColor c) {
        if (c == platform::ui::ResultColor::Red)
            ++vermelhas;
    }, dir.path());
    platform::db::Query campos(QStringLiteral("SELECT C.CAMPO, D.DESCRICAO, C.FORMATO FROM korva_ven.layout_exp_rec_campos C"
                                              " JOIN korva_ven.v_exp_expedicao_campos_disp D ON D.CAMPO = C.CAMPO"
                                              " WHERE C.id_layout_arquivo_exp_rec = 990 ORDER BY C.ORDEM"));
    campos.open();
    auto projeto = [&] { envio.gerarArquivoExpedicao(campos, QStringLiteral("880001"), 2, QStringLiteral("ACOUGUE"), 990, NotaBench, 0); };
    projeto();
    if (envio.controlaExibicaoMSGExpedicao() != 0 || vermelhas != 1) {
        std::fprintf(stderr, "the road did not end on the missing address (%d red lines)\n", vermelhas);
        return 1;
    }

    sqlite3* h = conn->handle();
    QByteArray sqlDados;
    for (sqlite3_stmt* st = sqlite3_next_stmt(h, nullptr); st; st = sqlite3_next_stmt(h, st)) {
        const QByteArray texto(sqlite3_sql(st));
        if (texto.toUpper().contains("V_DADOS_LAYOUT_ARQUIVO_EXP_REC") && texto.toUpper().contains("C20"))
            sqlDados = texto;
    }
    if (sqlDados.isEmpty()) {
        std::fprintf(stderr, "the data statement was not found\n");
        return 1;
    }
    sqlite3_stmt* dados = prepara(h, sqlDados);
    const QString manual = dir.filePath(QStringLiteral("manual.txt"));
    int linhasManuais = 0;
    bool guardaManual = false;
    auto baseline = [&] {
        QFile f(manual);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        sqlite3_reset(dados);
        sqlite3_bind_double(dados, 1, NotaBench);
        linhasManuais = 0;
        while (sqlite3_step(dados) == SQLITE_ROW) {
            QString linha;
            for (int c = 0; c < 20; ++c) {
                if (c > 0)
                    linha += u';';
                linha += valorManual(dados, c, kCamposBench[c]);
            }
            f.write(platform::text::toCp1252(linha) + "\r\n");
            ++linhasManuais;
        }
        f.close();
        if (!guardaManual)
            QFile::remove(manual);
    };
    guardaManual = true;
    baseline();
    guardaManual = false;
    if (linhasManuais != Caixas) {
        std::fprintf(stderr, "the raw reading gave %d rows\n", linhasManuais);
        return 1;
    }

    // Both sides write the same file: the writer of the road, over the layout's statement
    // through the layer, gives the raw reading's bytes.
    {
        QString colunas;
        for (int c = 0; c < 20; ++c)
            colunas += QStringLiteral("%1TMP.%2 C%3").arg(c ? QStringLiteral(", ") : QString(), QString::fromLatin1(kCamposBench[c].campo)).arg(c + 1);
        platform::db::Query pelaCamada(QStringLiteral("SELECT ") + colunas
                                       + QStringLiteral(" FROM (SELECT V.* FROM korva_ven.v_dados_layout_arquivo_exp_rec V"
                                                        " WHERE V.ID_NOTA_FISCAL = :ID_NOTA_FISCAL) TMP"));
        pelaCamada.paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsFloat(NotaBench);
        pelaCamada.open();
        for (int c = 0; c < 20; ++c)
            pelaCamada.field(c).displayLabel = QString::fromLatin1(kCamposBench[c].titulo);
        const QString doEscritor = dir.filePath(QStringLiteral("escritor.txt"));
        edoc::ArquivoExportacao().gerarArquivoExportacao(pelaCamada, QStringLiteral("P"), 990, doEscritor);
        QFile a(doEscritor), b(manual);
        if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.readAll() != b.readAll()) {
            std::fprintf(stderr, "the raw reading wrote another file than the writer (%s, %s)\n", qPrintable(doEscritor),
                         qPrintable(manual));
            return 1;
        }
        QFile::remove(doEscritor);
        QFile::remove(manual);
    }

    // "--so-caminho N" or "--so-leitura N": only that side, N times, and no figures, for a
    // profiler or strace of the measured work without the set-up (the demo database, the
    // login digests).
    const QStringList argumentos = app.arguments();
    for (const auto& [opcao, lado] : {std::pair{QStringLiteral("--so-caminho"), std::function<void()>(projeto)},
                                      std::pair{QStringLiteral("--so-leitura"), std::function<void()>(baseline)}}) {
        const qsizetype k = argumentos.indexOf(opcao);
        if (k >= 0) {
            const int vezes = k + 1 < argumentos.size() ? argumentos[k + 1].toInt() : 1;
            for (int i = 0; i < vezes; ++i)
                lado();
            return 0;
        }
    }

    const bench::ParDeMedidas medidas = bench::medeEmPares(Repeticoes, projeto, baseline);
    const bench::Medida& mProjeto = medidas.a;
    const bench::Medida& mBase = medidas.b;
    std::printf("shipping file: %d rows x 20 columns, kind P\n", Caixas);
    imprime("shipping-file road (EnvioArquivoExpedicao)", mProjeto);
    imprime("raw SQLite C API, formatted by hand", mBase);
    const double razao = mProjeto.mediana / mBase.mediana;
    std::printf("ratio %.2f (target at most 3)\n", razao);
    sqlite3_finalize(dados);
    return 0;
}
