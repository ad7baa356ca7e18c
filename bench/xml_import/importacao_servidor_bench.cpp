// The unseen import of a supplier NF-e 4.00 of 100 items (read, map with the recorded links
// and the entry-tax rules, save in one transaction, close) on a PostgreSQL server and on the
// embedded file, each against the plain way of its engine in the same run: the rows such an
// import leaves (the invoice, its items, one tax row per tax row the import wrote, the two
// titles) written with prepared statements in one transaction, through raw libpq on the
// server and the raw SQLite C API on the file. Every repetition imports a new document into
// the same demo database; 5 repetitions give the median with the smallest and largest time.
// Target: the import at most 10 times its engine's raw writes. Needs KORVA_PG_URL (a server
// where the benchmark may create and drop a database); without it only the file's figures.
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
#include <sqlite3.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

namespace xt = korva::test::xml;
// Shared by the document and by both raw writers, so changing it keeps the import and its
// baselines at the same number of items. It has to stay at or below 1000, the size of the key
// block each invoice gets.
constexpr int kItensServidor = 100;
// Kept odd so that the sorted samples have one middle value.
constexpr int kRepeticoesServidor = 5;

// Takes the number from the caller, who must pass a new one each time for the document to count as
// unseen. The prices cycle from 2 to 8: 14 full cycles and two more items add up to 495, so 10
// units of each give a total of 4950.
QString documentoServidor(int numero)
{
    std::vector<xt::ItemNFe> v(static_cast<size_t>(kItensServidor));
    double total = 0;
    for (int i = 0; i < kItensServidor; ++i) {
        v[size_t(i)].cProd = QStringLiteral("BEN-%1").arg(i + 1);
        v[size_t(i)].xProd = QStringLiteral("MATERIAL DE EMBALAGEM %1").arg(i + 1);
        v[size_t(i)].qCom = 10;
        v[size_t(i)].vUnCom = 2 + i % 7;
        total += 10 * (2 + i % 7);
    }
    const QDate hoje = QDate::currentDate();
    // Rounds half the total to cents, here 2475.00. The second title is the remainder and not a
    // second rounding, so both always add up to the total.
    const double metade = std::round(total * 50) / 100;
    return xt::nfe(numero, v, {{QStringLiteral("001"), hoje.addDays(30), metade}, {QStringLiteral("002"), hoje.addDays(60), total - metade}});
}

// The rows of one import, the plain way of an engine.
class GravacaoBruta {
public:
    virtual ~GravacaoBruta() = default;
    // Writes one invoice with its items, `impostos` tax rows and two titles in a transaction of
    // its own. The caller chooses n and must not repeat it in a database, because the keys of all
    // the rows are derived from it.
    virtual void grava(qint64 n, int impostos, const QByteArray& xml) = 0;
};

// Works on the import's own SQLite connection, so both sides run with the same settings and page
// cache. The handle is borrowed: this object must be destroyed before the connection closes, which
// main ensures by declaring it later.
class BrutoArquivo final : public GravacaoBruta {
public:
    explicit BrutoArquivo(sqlite3* handle) : h(handle)
    {
        // Values that do not change between invoices stand in the SQL text, so each row binds just
        // its keys and varying amounts. The quoted dotted name is a single table identifier in
        // SQLite.
        sqlite3_prepare_v2(h,
                           "INSERT INTO \"korva_mat.nota_entrada\" (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor,"
                           " nota_entrada, serie, especie, data_emissao, data_entrada, valor_total, total_produtos, situacao,"
                           " sequencial_categoria_entrada, chave_acesso_nfe, importada, arquivo_xml)"
                           " VALUES (?, 1, 101, ?, '1', 'NFe', julianday('now'), julianday('now'), 1000, 1000, 'F', 2, ?, 1, ?)",
                           -1, &nota, nullptr);
        sqlite3_prepare_v2(h,
                           "INSERT INTO \"korva_mat.item_entrada\" (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
                           " codigo_almoxarifado, codigo_empresa, codigo_unidade_medida, quantidade_conversao, quantidade_und,"
                           " valor_unitario_item, valor_mercadoria, valor_total, codigo_natureza_operacao, codigo_situacao_tributaria,"
                           " situacao_tributaria_ipi, situacao_tributaria_pis, situacao_tributaria_cofins, icms, base_calculo_icms,"
                           " valor_icms_nfe) VALUES (?, ?, ?, 1, 1, 'KG', 10, 10, ?, ?, ?, 1101, '000', '003', '70', '70', 17, ?, ?)",
                           -1, &item, nullptr);
        sqlite3_prepare_v2(h,
                           "INSERT INTO \"korva_mat.tributacao_entrada\" (sequencial_tributacao_entrada, sequencial_nota_entrada,"
                           " codigo_tipo_imposto, imposto_creditado) VALUES (?, ?, 1, 17)",
                           -1, &imposto, nullptr);
        sqlite3_prepare_v2(h,
                           "INSERT INTO \"korva_fin.titulo_pagar\" (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor,"
                           " sequencial_nota_entrada, numero_titulo, data_emissao, data_vencimento, valor)"
                           " VALUES (?, 1, 101, ?, ?, julianday('now'), julianday('now') + 30, 500)",
                           -1, &titulo, nullptr);
    }
    ~BrutoArquivo() override
    {
        // A statement whose prepare failed is null, and finalizing null does nothing.
        for (sqlite3_stmt* s : {nota, item, imposto, titulo}) sqlite3_finalize(s);
    }
    // Must hold before grava() is called; a failed prepare leaves its pointer null.
    bool pronto() const { return nota && item && imposto && titulo; }
    void grava(qint64 n, int impostos, const QByteArray& xml) override
    {
        // The import shares this handle and SQLite does not nest BEGIN, so its transaction has to
        // be over by now.
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_bind_int64(nota, 1, n);
        sqlite3_bind_int64(nota, 2, n);
        // A 44-character key made of n with zeros in front, distinct for each n.
        const QByteArray k = QByteArray::number(n).rightJustified(44, '0');
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding does not depend on how
        // long the byte array lives.
        sqlite3_bind_text(nota, 3, k.constData(), int(k.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(nota, 4, xml.constData(), int(xml.size()), SQLITE_TRANSIENT);
        roda(nota);
        for (int i = 0; i < kItensServidor; ++i) {
            const double v = 10.0 * (2 + i % 7);
            // For n = 5000001 the item keys run from 5000001000 to 5000001099, clear of the block
            // of the next invoice.
            sqlite3_bind_int64(item, 1, n * 1000 + i);
            sqlite3_bind_int64(item, 2, n);
            sqlite3_bind_int64(item, 3, 60001 + i);
            sqlite3_bind_double(item, 4, v / 10);
            sqlite3_bind_double(item, 5, v);
            sqlite3_bind_double(item, 6, v);
            sqlite3_bind_double(item, 7, v);
            sqlite3_bind_double(item, 8, v * 0.17);
            roda(item);
        }
        for (int t = 0; t < impostos; ++t) {
            sqlite3_bind_int64(imposto, 1, n * 1000 + t);
            sqlite3_bind_int64(imposto, 2, n);
            roda(imposto);
        }
        for (int t = 1; t <= 2; ++t) {
            // The factor 10 leaves room for the two titles: 5000001 gives 50000011 and 50000012.
            sqlite3_bind_int64(titulo, 1, n * 10 + t);
            sqlite3_bind_int64(titulo, 2, n);
            const QByteArray numero = QByteArray::number(n) + '-' + QByteArray::number(t);
            sqlite3_bind_text(titulo, 3, numero.constData(), int(numero.size()), SQLITE_TRANSIENT);
            roda(titulo);
        }
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    // Executes one row and readies the statement for the next. The reset is needed before binding
    // again, and clearing is a separate step because a reset keeps the bound values.
    static void roda(sqlite3_stmt* s)
    {
        sqlite3_step(s);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
    sqlite3* h;
    sqlite3_stmt *nota = nullptr, *item = nullptr, *imposto = nullptr, *titulo = nullptr;
};

// Opens a libpq connection of its own next to the one the import uses, and owns it until the
// destructor. The tables must exist before construction, since the server checks the statements
// when they are prepared.
class BrutoServidor final : public GravacaoBruta {
public:
    // PQconnectdb normally returns an object even when the connection fails, so success is read
    // from PQstatus, and the object still has to go through PQfinish.
    explicit BrutoServidor(const QString& endereco) : c(PQconnectdb(endereco.toUtf8().constData()))
    {
        ok = PQstatus(c) == CONNECTION_OK;
        // Chaining with ok stops at the first failure, so no later command replaces the message
        // that erro() returns.
        ok = ok && prepara("nota", "INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor,"
                                   " nota_entrada, serie, especie, data_emissao, data_entrada, valor_total, total_produtos, situacao,"
                                   " sequencial_categoria_entrada, chave_acesso_nfe, importada, arquivo_xml)"
                                   " VALUES ($1, 1, 101, $2, '1', 'NFe', localtimestamp(0), localtimestamp(0), 1000, 1000, 'F', 2, $3, 1, $4)");
        ok = ok && prepara("item", "INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
                                   " codigo_almoxarifado, codigo_empresa, codigo_unidade_medida, quantidade_conversao, quantidade_und,"
                                   " valor_unitario_item, valor_mercadoria, valor_total, codigo_natureza_operacao, codigo_situacao_tributaria,"
                                   " situacao_tributaria_ipi, situacao_tributaria_pis, situacao_tributaria_cofins, icms, base_calculo_icms,"
                                   " valor_icms_nfe) VALUES ($1, $2, $3, 1, 1, 'KG', 10, 10, $4, $5, $6, 1101, '000', '003', '70', '70', 17, $7, $8)");
        ok = ok && prepara("imposto", "INSERT INTO korva_mat.tributacao_entrada (sequencial_tributacao_entrada, sequencial_nota_entrada,"
                                      " codigo_tipo_imposto, imposto_creditado) VALUES ($1, $2, 1, 17)");
        ok = ok && prepara("titulo", "INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor,"
                                     " sequencial_nota_entrada, numero_titulo, data_emissao, data_vencimento, valor)"
                                     " VALUES ($1, 1, 101, $2, $3, localtimestamp(0), localtimestamp(0) + interval '30 days', 500)");
    }
    ~BrutoServidor() override { PQfinish(c); }
    bool pronto() const { return ok; }
    // The message belongs to the last operation on the connection, so read it right after pronto()
    // turns out false.
    QString erro() const { return QString::fromUtf8(PQerrorMessage(c)); }
    void grava(qint64 n, int impostos, const QByteArray& xml) override
    {
        // PQexec returns a result the caller must free, even for a command without rows.
        PQclear(PQexec(c, "BEGIN"));
        const QByteArray ns = QByteArray::number(n);
        const QByteArray k = ns.rightJustified(44, '0');
        // The values are matched by position to $1 to $4: key, invoice number, access key and
        // document text.
        roda("nota", {ns, ns, k, xml});
        for (int i = 0; i < kItensServidor; ++i) {
            const double v = 10.0 * (2 + i % 7);
            // Numbers travel as text. The default six significant digits are enough here: the
            // values lie between 20 and 80, and the ICMS of an item worth 50 is sent as 8.5.
            const QByteArray vs = QByteArray::number(v);
            roda("item", {QByteArray::number(n * 1000 + i), ns, QByteArray::number(60001 + i), QByteArray::number(v / 10), vs, vs, vs,
                          QByteArray::number(v * 0.17)});
        }
        for (int t = 0; t < impostos; ++t) roda("imposto", {QByteArray::number(n * 1000 + t), ns});
        for (int t = 1; t <= 2; ++t) roda("titulo", {QByteArray::number(n * 10 + t), ns, ns + '-' + QByteArray::number(t)});
        PQclear(PQexec(c, "COMMIT"));
    }

private:
    bool prepara(const char* nome, const char* sql)
    {
        // With no parameter types given, the server infers them from the target columns, which is
        // why roda() can send each value as plain text.
        PGresult* r = PQprepare(c, nome, sql, 0, nullptr);
        const bool bom = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        return bom;
    }
    void roda(const char* nome, const std::vector<QByteArray>& valores)
    {
        // Holds pointers into `valores` without copying, so that vector has to stay unchanged
        // until PQexecPrepared returns.
        std::vector<const char*> v;
        for (const QByteArray& b : valores) v.push_back(b.constData());
        // Null lengths and formats mean that each value is a text string ending at its NUL, as
        // QByteArray provides; the final 0 asks for text results.
        PGresult* r = PQexecPrepared(c, nome, int(v.size()), v.data(), nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) std::fprintf(stderr, "raw libpq: %s", PQresultErrorMessage(r));
        PQclear(r);
    }
    PGconn* c;
    bool ok = false;
};

// The steady clock does not jump with the system time, so the difference of two calls is a true
// duration in milliseconds.
double agoraServidor()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Sorts its own copy and returns the middle, smallest and largest value: with five samples the
// median is index 2. The vector must not be empty.
bench::Medida resumeServidor(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

struct Figuras {
    bench::Medida importa, bruto;
};

// Five imports of 100 items into the database of `conn` (the named database Data_Base),
// each against the plain way writing the same rows.
std::optional<Figuras> medeImportacoes(platform::db::Connection& conn, GravacaoBruta& bruto, int& numero, qint64& chave)
{
    // The two lists are filled in the same repetition, so import and raw times come from the same
    // stage of the database's growth.
    std::vector<double> importa, raw;
    {
        // Untimed first import: costs paid once, such as filling the statement caches, stay out of
        // the samples. A failure here ends the measurement before anything is recorded.
        const auto r = xml_import::ImportaDocumento(documentoServidor(++numero), 1, 2);
        if (r.sequencial <= 0) {
            std::fprintf(stderr, "the import failed: %s\n", qPrintable(r.erros.join(u'\n')));
            return std::nullopt;
        }
    }
    for (int rep = 0; rep < kRepeticoesServidor; ++rep) {
        // Prepared before t0, so building the document is not part of the import's time.
        const QString texto = documentoServidor(++numero);
        const double t0 = agoraServidor();
        const auto r = xml_import::ImportaDocumento(texto, 1, 2);
        const double t1 = agoraServidor();
        if (r.sequencial <= 0) {
            std::fprintf(stderr, "the import failed: %s\n", qPrintable(r.erros.join(u'\n')));
            return std::nullopt;
        }
        importa.push_back(t1 - t0);
        // The baseline copies the number of tax rows the import really left. The count lies
        // between the timed stretches and belongs to neither.
        const int impostos = conn.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.tributacao_entrada WHERE sequencial_nota_entrada = :1"),
                                         {r.sequencial})
                                 .toInt();
        // Converted before t2, so the raw time covers the database work alone.
        const QByteArray xml = texto.toUtf8();
        const double t2 = agoraServidor();
        bruto.grava(++chave, impostos, xml);
        raw.push_back(agoraServidor() - t2);
    }
    return Figuras{resumeServidor(importa), resumeServidor(raw)};
}

// The ratio divides the medians, not the means, so a single slow run does not move it: 40 ms
// against 5 ms prints 8.0.
void imprime(const char* onde, const Figuras& f)
{
    std::printf("%-34s import %8.1f ms [%7.1f-%7.1f]  raw %7.2f ms [%6.2f-%6.2f]  ratio %.1f (at most 10)\n", onde,
                f.importa.mediana, f.importa.menor, f.importa.maior, f.bruto.mediana, f.bruto.menor, f.bruto.maior,
                f.importa.mediana / f.bruto.mediana);
}

// Gives both engines the same user and company, so the imports run under equal conditions. main
// calls it on a freshly opened connection, before registering the materials.
void sessaoDoDono(platform::db::Connection& conn)
{
    conn.session().user = QStringLiteral("KORVA");
    conn.session().uid = 1;
    bizdb::setSessionCompany(conn, 1);
    conn.execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
}

// Used for both demo databases, so the file and the server start from the same setup.
const bizdb::DemoLogins kLoginsBench{QStringLiteral("k"), QStringLiteral("o"), QStringLiteral("PAPEL0DE0BENCH0KORVA0000000"),
                                     QStringLiteral("s")};

} // namespace

int main(int argc, char** argv)
{
    // QApplication chooses its platform plugin while it is constructed, so the variable has to be
    // set first; a value from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    nota_entrada::ReiniciaModos();
    int status = 0;
    // Both counters are passed by reference and run on from one engine to the other. The file uses
    // documents 50001 to 50006, one of them the warm-up, and raw keys 5000001 to 5000005; the
    // server continues with 50007 and 5000006.
    int numero = 50000;
    qint64 chave = 5000000;   // item keys n * 1000 + i stay within NUMBER(10)
    {
        // The block ends the file's part before the server's begins. Its locals go in reverse
        // order: the raw statements, the named database, the connection and then the directory
        // with the file.
        QTemporaryDir dir;
        const QString arquivo = dir.filePath(QStringLiteral("korva.db"));
        bizdb::createDemoDatabase(arquivo, kLoginsBench);
        auto conn = bizdb::open(arquivo);
        sessaoDoDono(*conn);
        platform::db::Database db(QStringLiteral("Data_Base"));
        db.setFile(arquivo);
        db.adopt(conn.get());
        cadastraMateriaisDoBenchmark(*conn);
        // Runs once the materials are in, so the planner's statistics include them.
        conn->execute(QStringLiteral("ANALYZE"));
        BrutoArquivo bruto(conn->handle());
        if (!bruto.pronto()) return 1;
        const auto f = medeImportacoes(*conn, bruto, numero, chave);
        if (!f) return 1;
        imprime("SQLite: import of 100 items", *f);
        // The same test as a printed ratio above 10, written as a product: 4 ms of raw writes
        // allow 40 ms of import. The status is only ever raised to 2, so a good result on the
        // server does not hide a slow one on the file.
        if (f->importa.mediana > 10 * f->bruto.mediana) status = 2;
        // Releases the name Data_Base's hold on the connection while conn is still alive; the
        // server's part creates another database under that name.
        db.close();
    }
    const QString url = qEnvironmentVariable("KORVA_PG_URL");
    if (url.isEmpty()) {
        std::printf("PostgreSQL: KORVA_PG_URL not set, the server's figures are left out\n");
        return status;
    }
    // The process id keeps benchmarks running at the same time on one machine from using each
    // other's database.
    const QString nome = QStringLiteral("korva_bench_%1").arg(getpid());
    // This connection stays on the database named in the URL, because PostgreSQL cannot drop the
    // database a session is connected to.
    auto admin = platform::db::openServer(url, qEnvironmentVariable("KORVA_PG_PASSWORD"));
    platform::db::runServerScript(*admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(nome));
    // template0 accepts an encoding other than that of the server's default template, so UTF8
    // works however the server was set up.
    platform::db::runServerScript(*admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(nome));
    // Keeps the URL up to its last slash and puts the new name behind it: an ending /postgres
    // becomes /korva_bench_4242. Whatever followed that slash is dropped, so the database name has
    // to be the last part of the URL.
    const QString endereco = url.left(url.lastIndexOf(u'/') + 1) + nome;
    {
        bizdb::createDemoDatabase(endereco, kLoginsBench);
        auto conn = bizdb::openServer(endereco, qEnvironmentVariable("KORVA_PG_PASSWORD"));
        sessaoDoDono(*conn);
        platform::db::Database db(QStringLiteral("Data_Base"));
        db.setFile(endereco);
        db.adopt(conn.get());
        cadastraMateriaisDoBenchmark(*conn);
        platform::db::runServerScript(*conn, QStringLiteral("ANALYZE"));
        // Constructed after the demo database exists, as its prepared statements refer to those
        // tables, and closed at the end of the block, before the database is dropped.
        BrutoServidor bruto(endereco);
        if (!bruto.pronto()) {
            std::fprintf(stderr, "the raw statements could not be prepared: %s\n", qPrintable(bruto.erro()));
            return 1;
        }
        const auto f = medeImportacoes(*conn, bruto, numero, chave);
        if (!f) return 1;
        imprime("PostgreSQL: import of 100 items", *f);
        if (f->importa.mediana > 10 * f->bruto.mediana) status = 2;
        db.close();
    }
    // Runs after the block has closed the benchmark's own connections; FORCE ends any session
    // still attached, which would otherwise make the drop fail.
    platform::db::runServerScript(*admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(nome));
    return status;
}
