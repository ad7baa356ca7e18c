// The unseen import of a supplier NF-e 4.00 (korva-host --import-xml's road: read, map with
// the recorded links and the entry-tax rules, save in one transaction, close) of 10, 100 and
// 500 items, each item its own material. Every repetition imports a new document (its own
// number and key) into the same demo database; 5 repetitions per size give the median with
// the smallest and largest time. In the same run the baseline writes the rows such an import
// leaves (the invoice, its items, one tax row per item and the two titles) through the raw
// SQLite C API with prepared statements in one transaction. It prints each time, the growth
// from 100 to 500 items (at most 6: linear) and the 100-item import against the baseline (at
// most 10), and where the import's time goes (load, mapping, save, close).
#include "xml_import/ImportacaoXmlAutomatica.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include "bizdb/BizDb.h"
#include "bizdb/Session.h"
#include "incoming_invoice/ModosImportacao.h"
#include "bench/xml_import/MateriaisBench.h"
#include "tests/support/xml_import/DocumentosFiscais.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"

#include <sqlite3.h>

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

namespace xt = korva::test::xml;
// An odd count leaves a true middle element after sorting: with 5 samples mede picks index 2.
constexpr int Repeticoes = 5;
// The order matters to main, which reads index 1 as the 100-item size and index 2 as the 500-item
// size when it computes the growth and the ratio.
const int kItens[] = {10, 100, 500};

struct Medida {
    double mediana, minimo, maximo;
};
// Takes its own copy of the samples, so sorting leaves the caller's vector in the order of
// measurement. At least one sample is required, since front() and back() of an empty vector are
// undefined.
Medida mede(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}
// Milliseconds with a fraction from the monotonic clock: a change of the system time during a run
// cannot distort a difference. A single value means nothing by itself; subtract two.
double agora() { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// The demo database with 500 more materials of the supplier 101, each linked under its own
// code, stocked in warehouse 1, kept in KG.
struct Cenario {
    // Declared before conn and db, so it is destroyed after them and the directory is removed once
    // the database file has been closed.
    QTemporaryDir dir;
    std::unique_ptr<platform::db::Connection> conn;
    // Holds conn as a raw pointer through adopt(), so conn has to outlive it.
    std::unique_ptr<platform::db::Database> db;
    // Last document number handed out. documento() increments it first, so the warm-up import gets
    // 50001 and no two documents of a run share a number.
    int numero = 50000;

    Cenario()
    {
        const QString arquivo = dir.filePath(QStringLiteral("korva.db"));
        bizdb::createDemoDatabase(arquivo, {QStringLiteral("k"), QStringLiteral("o"), QStringLiteral("PAPEL0DE0BENCH0KORVA0000000"),
                                            QStringLiteral("s")});
        conn = bizdb::open(arquivo);
        conn->session().user = QStringLiteral("KORVA");
        conn->session().uid = 1;
        bizdb::setSessionCompany(*conn, 1);
        conn->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
        // ImportaDocumento receives no connection argument, so this named database is kept for the
        // scenario's whole life, next to the connection it adopts.
        db = std::make_unique<platform::db::Database>(QStringLiteral("Data_Base"));
        db->setFile(arquivo);
        db->adopt(conn.get());
        cadastraMateriaisDoBenchmark(*conn);
        // Gathers the planner's statistics after the materials are in, so that they count the
        // enlarged tables and not the bare demo data.
        conn->execute(QStringLiteral("ANALYZE"));
    }
    ~Cenario()
    {
        // The adopting object goes before the connection it points to; the reverse order would
        // leave db with a dangling pointer during its own destruction.
        db.reset();
        conn.reset();
    }
    // Builds a document whose items are BEN-1 to BEN-n, 10 units each at a price cycling from 2 to
    // 8. With 10 items the prices add up to 44, so the total is 440. The number advances on each
    // call, so a text must be kept if it is needed twice, as main does for the baseline.
    QString documento(int itens)
    {
        std::vector<xt::ItemNFe> v(static_cast<size_t>(itens));
        double total = 0;
        for (int i = 0; i < itens; ++i) {
            v[size_t(i)].cProd = QStringLiteral("BEN-%1").arg(i + 1);
            v[size_t(i)].xProd = QStringLiteral("MATERIAL DE EMBALAGEM %1").arg(i + 1);
            v[size_t(i)].qCom = 10;
            v[size_t(i)].vUnCom = 2 + i % 7;
            total += 10 * (2 + i % 7);
        }
        const QDate hoje = QDate::currentDate();
        // Half the total rounded to cents: total * 50 is half the total in cents, so 440 gives
        // 22000 and then 220.00. The second title takes total - metade, not another rounded half,
        // so the two add up to the invoice total even when the cents are odd.
        const double metade = std::round(total * 50) / 100;
        return xt::nfe(++numero, v, {{QStringLiteral("001"), hoje.addDays(30), metade}, {QStringLiteral("002"), hoje.addDays(60), total - metade}});
    }
};

// The rows of an import of `itens` items through the raw C API.
struct Bruto {
    // Borrowed from the scenario's connection and not closed here. main declares the scenario
    // first, so the statements are finalized before that connection closes.
    sqlite3* h;
    sqlite3_stmt *nota = nullptr, *item = nullptr, *imposto = nullptr, *titulo = nullptr;
    // Starting point of the baseline's own keys, incremented before each use: the first invoice
    // written is 900000001.
    qint64 chave = 900000000;
    explicit Bruto(sqlite3* handle) : h(handle)
    {
        // The quoted name with a dot is one SQLite identifier, a table called
        // korva_mat.nota_entrada, not a table in an attached schema. Without the quotes the raw
        // API would look for a schema korva_mat.
        sqlite3_prepare_v2(h,
                           "INSERT INTO \"korva_mat.nota_entrada\" (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor,"
                           " nota_entrada, serie, especie, data_emissao, data_entrada, valor_total, total_produtos, situacao,"
                           " sequencial_categoria_entrada, chave_acesso_nfe, importada, arquivo_xml)"
                           " VALUES (?, 1, 101, ?, '1', 'NFe', julianday('now'), julianday('now'), ?, ?, 'F', 2, ?, 1, ?)",
                           -1, &nota, nullptr);
        sqlite3_prepare_v2(h,
                           "INSERT INTO \"korva_mat.item_entrada\" (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
                           " codigo_almoxarifado, codigo_empresa, codigo_unidade_medida, quantidade_conversao, quantidade_und,"
                           " valor_unitario_item, valor_mercadoria, valor_total, codigo_natureza_operacao, codigo_situacao_tributaria,"
                           " situacao_tributaria_ipi, situacao_tributaria_pis, situacao_tributaria_cofins, icms, base_calculo_icms,"
                           " valor_icms_nfe, aliquota_pis, aliquota_cofins, base_calculo_pis, base_calculo_cofins, valor_pis_nfe,"
                           " valor_cofins_nfe) VALUES (?, ?, ?, 1, 1, 'KG', 10, 10, ?, ?, ?, 1101, '000', '003', '70', '70', 17, ?, ?,"
                           " 0, 0, ?, ?, 0, 0)",
                           -1, &item, nullptr);
        sqlite3_prepare_v2(h,
                           "INSERT INTO \"korva_mat.tributacao_entrada\" (sequencial_tributacao_entrada, sequencial_nota_entrada,"
                           " codigo_tipo_imposto, imposto_creditado) VALUES (?, ?, 1, ?)",
                           -1, &imposto, nullptr);
        sqlite3_prepare_v2(h,
                           "INSERT INTO \"korva_fin.titulo_pagar\" (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor,"
                           " sequencial_nota_entrada, numero_titulo, data_emissao, data_vencimento, valor)"
                           " VALUES (?, 1, 101, ?, ?, julianday('now'), julianday('now') + 30, ?)",
                           -1, &titulo, nullptr);
    }
    ~Bruto()
    {
        // Finalizing a null statement does nothing, so this also holds when a prepare failed and
        // left its pointer null.
        for (sqlite3_stmt* s : {nota, item, imposto, titulo})
            sqlite3_finalize(s);
    }
    // sqlite3_prepare_v2 leaves the pointer null on an error, so four non-null pointers mean that
    // the four statements compiled. main checks this before the first grava().
    bool pronto() const { return nota && item && imposto && titulo; }
    // Runs a bound insert once and makes it ready for the next row. A statement has to be reset
    // before it can be bound again, and reset alone keeps the old values, so the bindings are set
    // back to NULL separately.
    static void roda(sqlite3_stmt* s)
    {
        sqlite3_step(s);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
    // The rows an import of `itens` items left: its header, items, `impostos` tax rows and
    // two titles.
    void grava(int itens, int impostos, const QByteArray& xml)
    {
        // SQLite does not nest BEGIN, and this handle is the one the import works on, so the
        // import's transaction must have ended before grava() is called. One transaction for the
        // whole set means one commit, not one per row.
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        const qint64 n = ++chave;
        sqlite3_bind_int64(nota, 1, n);
        sqlite3_bind_int64(nota, 2, n);
        sqlite3_bind_double(nota, 3, 1000);
        sqlite3_bind_double(nota, 4, 1000);
        // Pads the number with zeros on the left to the 44 digits of an access key; as n differs
        // on each call, so does the key.
        const QByteArray k = QByteArray::number(n).rightJustified(44, '0');
        sqlite3_bind_text(nota, 5, k.constData(), int(k.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(nota, 6, xml.constData(), int(xml.size()), SQLITE_TRANSIENT);
        roda(nota);
        for (int i = 0; i < itens; ++i) {
            // Each invoice has a block of 1000 item keys: 900000001 uses 900000001000 onwards.
            // With at most 500 items the blocks of consecutive invoices do not meet.
            const qint64 it = n * 1000 + i;
            // The same cycle as in documento(): for i = 3 the value is 50, the unit price v / 10
            // is 5 and the ICMS at 17% is 8.5.
            const double v = 10.0 * (2 + i % 7);
            sqlite3_bind_int64(item, 1, it);
            sqlite3_bind_int64(item, 2, n);
            sqlite3_bind_int64(item, 3, 60001 + i);
            sqlite3_bind_double(item, 4, v / 10);
            sqlite3_bind_double(item, 5, v);
            sqlite3_bind_double(item, 6, v);
            sqlite3_bind_double(item, 7, v);
            sqlite3_bind_double(item, 8, v * 0.17);
            sqlite3_bind_double(item, 9, v);
            sqlite3_bind_double(item, 10, v);
            roda(item);
        }
        for (int t = 0; t < impostos; ++t) {
            sqlite3_bind_int64(imposto, 1, n * 1000 + t);
            sqlite3_bind_int64(imposto, 2, n);
            sqlite3_bind_double(imposto, 3, 17);
            roda(imposto);
        }
        for (int t = 1; t <= 2; ++t) {
            // Ten keys per invoice, of which the two titles use the ones ending in 1 and 2; their
            // numbers read 900000001-1 and 900000001-2.
            sqlite3_bind_int64(titulo, 1, n * 10 + t);
            sqlite3_bind_int64(titulo, 2, n);
            const QByteArray numero = QByteArray::number(n) + '-' + QByteArray::number(t);
            sqlite3_bind_text(titulo, 3, numero.constData(), int(numero.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(titulo, 4, 500);
            roda(titulo);
        }
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the QApplication constructor, which picks the platform plugin. Offscreen
    // lets the benchmark run without a display, and a value already set by the caller is
    // respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    nota_entrada::ReiniciaModos();
    Cenario c;
    Bruto b(c.conn->handle());
    if (!b.pronto()) {
        std::fprintf(stderr, "the raw statements could not be prepared: %s\n", sqlite3_errmsg(c.conn->handle()));
        return 1;
    }
    // The outer index of these vectors is the position in kItens, the inner one the repetition.
    std::vector<std::vector<double>> importa(std::size(kItens)), bruto(std::size(kItens));
    std::vector<std::vector<double>> carga(std::size(kItens)), mapa(std::size(kItens)), grava(std::size(kItens)),
        fecha(std::size(kItens));
    // A first import warms the statement caches of every road.
    {
        const auto r = xml_import::ImportaDocumento(c.documento(10), 1, 2);
        if (r.sequencial <= 0) {
            std::fprintf(stderr, "the import failed: %s\n", qPrintable(r.erros.join(u'\n')));
            return 1;
        }
    }
    for (int rep = 0; rep < Repeticoes; ++rep)
        for (size_t k = std::size(kItens); k-- > 0;) {
            // Built before the clock starts, so generating the XML is not charged to the import.
            const QString texto = c.documento(kItens[k]);
            const double t0 = agora();
            const auto r = xml_import::ImportaDocumento(texto, 1, 2);
            const double t1 = agora();
            // An import whose close is not in the build leaves the invoice open: still timed.
            if (r.sequencial <= 0) {
                std::fprintf(stderr, "the import of %d items failed: %s\n", kItens[k], qPrintable(r.erros.join(u'\n')));
                return 1;
            }
            importa[k].push_back(t1 - t0);
            carga[k].push_back(r.msCarga);
            mapa[k].push_back(r.msMapeamento);
            grava[k].push_back(r.msGravacao);
            fecha[k].push_back(r.msFechamento);
            // Asks how many tax rows this import really wrote, so that the baseline writes the
            // same number. The query runs between the two timed stretches and counts in neither.
            const int impostos = c.conn->scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.tributacao_entrada"
                                                               " WHERE sequencial_nota_entrada = :1"),
                                                {r.sequencial})
                                     .toInt();
            // The conversion also stays outside the baseline's time; grava() is timed with its
            // BEGIN and COMMIT.
            const QByteArray xml = texto.toUtf8();
            const double t2 = agora();
            b.grava(kItens[k], impostos, xml);
            bruto[k].push_back(agora() - t2);
        }
    std::printf("%-6s %12s %12s %12s %12s %12s %12s\n", "items", "import_ms", "import_min", "import_max", "raw_ms", "raw_min", "raw_max");
    std::vector<Medida> mi, mb;
    for (size_t k = 0; k < std::size(kItens); ++k) {
        mi.push_back(mede(importa[k]));
        mb.push_back(mede(bruto[k]));
        std::printf("%-6d %12.1f %12.1f %12.1f %12.2f %12.2f %12.2f\n", kItens[k], mi[k].mediana, mi[k].minimo, mi[k].maximo,
                    mb[k].mediana, mb[k].minimo, mb[k].maximo);
    }
    std::printf("where the import's time goes (median ms): %-6s %10s %10s %10s %10s\n", "items", "load", "mapping", "save", "close");
    for (size_t k = 0; k < std::size(kItens); ++k)
        std::printf("%44d %10.1f %10.1f %10.1f %10.1f\n", kItens[k], mede(carga[k]).mediana, mede(mapa[k]).mediana,
                    mede(grava[k]).mediana, mede(fecha[k]).mediana);
    // Five times the items should cost about five times as much if the import is linear: 100 ms
    // growing to 500 ms gives 5.0, and the limit of 6 leaves some room for noise. Medians are
    // compared, so one slow repetition does not decide the result.
    const double crescimento = mi[2].mediana / mi[1].mediana;
    const double razao = mi[1].mediana / mb[1].mediana;
    std::printf("growth 100 -> 500 items: %.2f (at most 6)\n", crescimento);
    std::printf("100-item import / raw C API rows: %.1f (at most 10)\n", razao);
    // The exit code separates the outcomes for a script: 0 when both limits hold, 2 when one is
    // exceeded, 1 from the earlier returns when something could not run.
    return crescimento <= 6 && razao <= 10 ? 0 : 2;
}
