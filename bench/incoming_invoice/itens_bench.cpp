// One more item added to an incoming invoice of 10, 100 and 500 items as the invoice editor
// does it: the new row posted into the items tab's dataset (the checks before the save), and
// what follows the save (the item written, the invoice's ST, freight and import totals and
// its save, the invoice total, the automatic tax rows rebuilt from every item). Each
// repetition removes the item again, outside the time taken.
//
// The baseline, measured in the same run: the statements of the item's insert and of the
// tax-row rebuild, as the layer sent them to SQLite (taken from the 100-item run), stepped
// through the raw SQLite C API.
//
// Printed: the median time of each size with its spread (min, max), the ratio 500 / 10
// (must stay under 5) and the ratio of the 100-item time to the baseline (at most 3); with
// KORVA_BENCH_SQL set, also the baseline's statements. The exit status is 1 when a limit is
// passed or a message was shown.
#include "bizdb/BizDb.h"
#include "bizdb/Session.h"
#include "incoming_invoice/NotaEntradaImpostos.h"
#include "incoming_invoice/EditorNotaEntrada.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "shell/C_DetailGrid2.h"
#include "incoming_invoice/NotaEntradaCabecalho.h"
#include "invoice_items/ItensNotaEntrada.h"

#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/ScriptedDialogs.h"

#include <sqlite3.h>

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Repeticoes = 11;

struct Medida {
    double mediana = 0, minimo = 0, maximo = 0;
};

Medida mede(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

double agora()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The statements of the item's insert and of the tax-row rebuild, as sent to SQLite.
struct Captura {
    bool ligada = false;
    std::vector<QByteArray> sql;
    void* ultimo = nullptr;   // SQLite reports a statement again while it runs (its functions, triggers)
};

int rastreia(unsigned tipo, void* ctx, void* p, void* x)
{
    auto* c = static_cast<Captura*>(ctx);
    if (tipo != SQLITE_TRACE_STMT || !c->ligada)
        return 0;
    if (x && static_cast<const char*>(x)[0] == '-' && static_cast<const char*>(x)[1] == '-')
        return 0;
    char* texto = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
    if (!texto)
        return 0;
    const QByteArray s(texto);
    sqlite3_free(texto);
    if (p == c->ultimo && !c->sql.empty() && c->sql.back() == s)
        return 0;
    c->ultimo = p;
    const QByteArray baixo = s.toLower().trimmed();
    // the item's insert; the delete and inserts of the tax rows; the rebuild's read of the items
    const bool insercaoItem = baixo.startsWith("insert") && baixo.contains("item_entrada") && !baixo.contains("tributacao_entrada");
    const bool linhas = (baixo.startsWith("insert") || baixo.startsWith("delete")) && baixo.contains("tributacao_entrada");
    const bool leitura = baixo.startsWith("select") && baixo.contains("item_entrada")
                         && baixo.contains("situacao_tributaria_pis_cofins");
    if (insercaoItem || linhas || leitura)
        c->sql.push_back(s);
    return 0;
}

class Bancada {
public:
    Bancada()
    {
        arquivo = dir.filePath(QStringLiteral("itens.db"));
        bizdb::createDemoDatabase(arquivo, {QStringLiteral("bench-k"), QStringLiteral("bench-o"), QStringLiteral("bench-r"),
                                            QStringLiteral("bench-s")});
        conn = bizdb::open(arquivo);
        conn->session().user = QStringLiteral("KORVA");
        conn->session().uid = 1;
        bizdb::setSessionCompany(*conn, 1);
        conn->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
        db = std::make_unique<platform::db::Database>(QStringLiteral("Data_Base"));
        db->adopt(conn.get());
        nota = conn->scalar(QStringLiteral("SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada WHERE codigo_empresa = 1"
                                           " AND nota_entrada = 4148"))
                   .toDouble();
        RegistraItensNotaEntrada();
        RegistraImpostosNotaEntrada();
        lista = std::make_unique<TF_Nota_Entrada_Novo>(nullptr);
        lista->showForm();
        QCoreApplication::processEvents();
        lista->hide();
        sqlite3_trace_v2(conn->handle(), SQLITE_TRACE_STMT, rastreia, &captura);
    }
    ~Bancada() { sqlite3_trace_v2(conn->handle(), 0, nullptr, nullptr); }

    // The invoice with `n` items (copies of its first item), opened in the editor.
    void preparaNota(int n)
    {
        conn->execute(QStringLiteral("DELETE FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"
                                     " AND sequencial_item_entrada > (SELECT MIN(sequencial_item_entrada)"
                                     " FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1)"),
                      {nota});
        const QStringList colunas = [&] {
            auto st = conn->prepare(QStringLiteral("SELECT * FROM korva_mat.item_entrada WHERE 1 = 0"));
            st->execute();
            QStringList c;
            for (int i = 0; i < st->columnCount(); ++i)
                if (st->columnName(i).compare(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), Qt::CaseInsensitive) != 0)
                    c << st->columnName(i);
            return c;
        }();
        for (int i = 1; i < n; ++i)
            conn->execute(QStringLiteral("INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, %1)"
                                         " SELECT korva_mat.sq_item_entrada.NEXTVAL, %1 FROM korva_mat.item_entrada"
                                         " WHERE sequencial_item_entrada = (SELECT MIN(sequencial_item_entrada)"
                                         " FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1)")
                              .arg(colunas.join(QStringLiteral(", "))),
                          {nota});
        conn->execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET total_produtos = :1 * 100, descontos = 0"
                                     " WHERE sequencial_nota_entrada = :2"),
                      {n, nota});
        platform::db::Query& q = lista->Q_Nota_Entrada();
        q.close();
        q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(0);
        for (const auto& [nome, valor] : nota_entrada::ParametrosSituacao({}, true))
            q.paramByName(nome).setAsString(valor);
        q.paramByName(QStringLiteral("ELIMINAR_FILTRO_DATA")).setAsFloat(1);
        q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(nota);
        q.open();
        TF_Nota_Entrada_Detalhe_Novo& e = *F_Nota_Entrada_Detalhe_Novo;
        nota_entrada::HabilitaFornecedorOuCliente(e, int(q.fieldByName(QStringLiteral("DEVOLUCAO")).asInteger()));
        nota_entrada::JanelaDoEditor(&e)->setMainTable(&q);
        q.edit();
        nota_entrada::PreparaNota(e);
        ItensNotaEntrada::De(e)->FormShow();
    }

    // One more item as the editor adds it; the time of the post and of what follows it.
    double adicionaItem()
    {
        ItensNotaEntrada& itens = *ItensNotaEntrada::De(*F_Nota_Entrada_Detalhe_Novo);
        platform::db::Query& q = itens.Q_Item_Entrada();
        q.append();
        const std::pair<const char*, QVariant> valores[] = {
            {"CODIGO_MATERIAL", 1002}, {"CODIGO_ALMOXARIFADO", 1}, {"CODIGO_UNIDADE_MEDIDA", QStringLiteral("UN")},
            {"UNIDADE_ENTRADA", QStringLiteral("PCT")}, {"QUANTIDADE_CONVERSAO", 1}, {"QUANTIDADE_UND", 25},
            {"VALOR_UNITARIO_ITEM", 100}, {"VALOR_MERCADORIA", 100}, {"VALOR_TOTAL", 100},
            {"CODIGO_SITUACAO_TRIBUTARIA", QStringLiteral("000")}, {"CODIGO_TIPO_TRIBUTACAO", 1}, {"ICMS", 17},
            {"BASE_CALCULO_ICMS", 100}, {"VALOR_ICMS_NFE", 17}, {"SITUACAO_TRIBUTARIA_IPI", QStringLiteral("003")},
            {"SITUACAO_TRIBUTARIA_PIS", QStringLiteral("70")}, {"BASE_CALCULO_PIS", 100}};
        for (const auto& [campo, v] : valores)
            q.fieldByName(QString::fromLatin1(campo)).setValue(v);
        const double t0 = agora();
        q.post();
        const double t = agora() - t0;
        novoItem = q.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).value();
        return t;
    }

    // The item added taken away again (not timed).
    void removeItem()
    {
        conn->execute(QStringLiteral("DELETE FROM korva_mat.item_entrada WHERE sequencial_item_entrada = :1"), {novoItem});
        ItensNotaEntrada::De(*F_Nota_Entrada_Detalhe_Novo)->AbreItens();
    }

    // The captured statements as the layer commits them: the item's insert (the first one) in a
    // transaction of its own, the tax-row rebuild in another.
    double bruto()
    {
        sqlite3* h = conn->handle();
        const double t0 = agora();
        for (size_t i = 0; i < captura.sql.size(); ++i) {
            if (i == 0 || i == 1)
                sqlite3_exec(h, i == 0 ? "BEGIN" : "COMMIT; BEGIN", nullptr, nullptr, nullptr);
            const QByteArray& s = captura.sql[i];
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(h, s.constData(), int(s.size()), &st, nullptr) != SQLITE_OK) {
                std::fprintf(stderr, "baseline statement refused: %s\n%s\n", sqlite3_errmsg(h), s.constData());
                sqlite3_finalize(st);
                continue;
            }
            double soma = 0;
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(st); ++c)
                    soma += sqlite3_column_double(st, c);
            sqlite3_finalize(st);
            (void)soma;
        }
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        return agora() - t0;
    }

    QTemporaryDir dir;
    QString arquivo;
    std::unique_ptr<platform::db::Connection> conn;
    std::unique_ptr<platform::db::Database> db;
    std::unique_ptr<TF_Nota_Entrada_Novo> lista;
    double nota = 0;
    QVariant novoItem;
    Captura captura;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::ui::ScriptedDialogs dialogos;   // a message here is a failure of the run
    dialogos.setAutoAnswerOk(true);
    int falhas = 0;
    {
        Bancada b;
        std::vector<std::pair<int, Medida>> medidas;
        Medida base;
        QVariant capturado;   // the key of the item whose statements the baseline replays
        for (const int n : {10, 100, 500}) {
            b.preparaNota(n);
            b.removeItem();
            std::vector<double> tempos;
            for (int r = 0; r < Repeticoes + 1; ++r) {   // the first run warms the caches
                b.captura.ligada = n == 100 && r == 0;
                if (b.captura.ligada) {
                    b.captura.sql.clear();
                    b.captura.ultimo = nullptr;
                }
                const double t = b.adicionaItem();
                if (b.captura.ligada)
                    capturado = b.novoItem;
                b.captura.ligada = false;
                b.removeItem();
                if (r > 0)
                    tempos.push_back(t);
            }
            medidas.emplace_back(n, mede(tempos));
            if (n == 100) {
                // the baseline on the same 100 items: the captured statements, the item taken away after each run
                std::vector<double> brutos;
                for (int r = 0; r < Repeticoes + 1; ++r) {
                    const double t = b.bruto();
                    b.conn->execute(QStringLiteral("DELETE FROM korva_mat.item_entrada WHERE sequencial_item_entrada = :1"),
                                    {capturado});
                    if (r > 0)
                        brutos.push_back(t);
                }
                base = mede(brutos);
            }
        }
        for (const auto& [n, m] : medidas)
            std::printf("one more item on %3d items: median %8.3f ms (min %8.3f, max %8.3f) over %d runs\n", n, m.mediana,
                        m.minimo, m.maximo, Repeticoes);
        std::printf("baseline (raw SQLite, %zu statements) on 100 items: median %8.3f ms (min %8.3f, max %8.3f)\n",
                    b.captura.sql.size(), base.mediana, base.minimo, base.maximo);
        const double crescimento = medidas[2].second.mediana / medidas[0].second.mediana;
        const double razao = medidas[1].second.mediana / base.mediana;
        std::printf("ratio 500 / 10 items: %.2f (limit 5)\n", crescimento);
        std::printf("ratio 100 items / baseline: %.2f (limit 3)\n", razao);
        if (qEnvironmentVariableIsSet("KORVA_BENCH_SQL"))
            for (const QByteArray& sql : b.captura.sql)
                std::printf("  %s\n", sql.left(160).constData());
        if (!dialogos.messages().isEmpty()) {
            std::printf("messages shown: %s\n", qPrintable(dialogos.messages().join(QStringLiteral(" | "))));
            ++falhas;
        }
        if (crescimento >= 5 || razao > 3)
            ++falhas;
    }
    return falhas == 0 ? 0 : 1;
}
