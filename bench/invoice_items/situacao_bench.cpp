// The item editor's tax situation check (verifica_situacao) runs on nearly every exit of an
// edit. With invoice expenses to share out it reads the other items of the invoice (their
// shares and the largest item) besides the situation rows. This benchmark times one check
// of an item of the demo invoice 4103 grown to 10, 100 and 500 items, every flag set, in a
// batch per repetition (7 repetitions: median with the smallest and largest), and times in
// the same run the baseline: the two statements that read the invoice's items, stepped
// through the raw SQLite C API. It prints the growth from 100 to 500 items of both; the
// check must grow at most 6 times (linear in the items, not quadratic).
#include "bizdb/BizDb.h"
#include "bizdb/Session.h"
#include "invoice_items/ItensNotaEntrada.h"
#include "invoice_items/TributacaoItem.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/EditorNotaEntrada.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "shell/C_DetailGrid2.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <sqlite3.h>

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Repeticoes = 7;
constexpr int LotePorRepeticao = 40;
const int kItens[] = {10, 100, 500};

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename F>
double microsPorLote(F&& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < LotePorRepeticao; ++i)
        f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / LotePorRepeticao;
}

struct Medida {
    double mediana, minimo, maximo;
};
Medida mede(std::vector<double> v)
{
    return {mediana(v), *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end())};
}

// The demo database with invoice 4103 grown to `itens` items (its own items and copies of
// one at different prices) and expenses to share out, open in the invoice editor; the item editor
// on its first item, in edit.
struct Cenario {
    QTemporaryDir dir;
    std::unique_ptr<platform::db::Connection> conn;
    std::unique_ptr<platform::db::Database> db;
    std::unique_ptr<TF_Nota_Entrada_Novo> lista;
    double nota = 0;

    explicit Cenario(int itens)
    {
        const QString arquivo = dir.filePath(QStringLiteral("korva.db"));
        bizdb::createDemoDatabase(arquivo, {QStringLiteral("k"), QStringLiteral("o"), QStringLiteral("PAPEL0DE0BENCH0KORVA0000000"),
                                            QStringLiteral("s")});
        conn = bizdb::open(arquivo);
        conn->session().user = QStringLiteral("KORVA");
        conn->session().uid = 1;
        bizdb::setSessionCompany(*conn, 1);
        conn->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
        db = std::make_unique<platform::db::Database>(QStringLiteral("Data_Base"));
        db->setFile(arquivo);
        db->adopt(conn.get());
        nota = conn->scalar(QStringLiteral("SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada"
                                           " WHERE codigo_empresa = 1 AND nota_entrada = 4103"))
                   .toDouble();
        // The demo invoice's own items stay; copies make up the rest.
        const int proprios = conn->scalar(QStringLiteral("SELECT count(*) FROM korva_mat.item_entrada"
                                                         " WHERE sequencial_nota_entrada = :1"),
                                          {nota})
                                 .toInt();
        conn->startTransaction();
        for (int i = proprios; i < itens; ++i)
            conn->execute(QStringLiteral("INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada,"
                                         " codigo_material, codigo_almoxarifado, codigo_empresa, codigo_unidade_medida,"
                                         " quantidade_conversao, quantidade_und, valor_unitario_item, valor_mercadoria,"
                                         " valor_total, desconto_nota, despesas_acessorias, codigo_natureza_operacao,"
                                         " codigo_situacao_tributaria, situacao_tributaria_ipi, situacao_tributaria_pis)"
                                         " VALUES (korva_mat.sq_item_entrada.NEXTVAL, :1, 1002, 1, 1, 'PCT', 1, 25, :2, :2, :2,"
                                         " 0, 1, 1101, '000', '000', '50')"),
                          {nota, 10.0 + i % 97});
        conn->execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET despesas_acessorias = 250, total_produtos = 1000 + :2"
                                     " WHERE sequencial_nota_entrada = :1"),
                      {nota, 10.0 * (itens - 1)});
        conn->commit();
        conn->execute(QStringLiteral("ANALYZE"));

        RegistraItensNotaEntrada();
        nota_entrada::ReiniciaModos();
        lista = std::make_unique<TF_Nota_Entrada_Novo>(nullptr);
        lista->showForm();
        QCoreApplication::processEvents();
        lista->hide();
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
        ItensNotaEntrada& itensAba = *ItensNotaEntrada::De(e);
        itensAba.FormShow();
        itensAba.Q_Item_Entrada().first();
        itensAba.Q_Item_Entrada().edit();
        janela().setExecutaVerificaSituacao(true);
    }
    ~Cenario()
    {
        lista.reset();
        db.reset();
        conn.reset();
    }
    TF_Nota_Entrada_Detalhe_Item_Novo& janela() { return ItensNotaEntrada::De(*F_Nota_Entrada_Detalhe_Novo)->ItemEditor(); }
    int itensLidos() const
    {
        return int(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"),
                                {nota})
                       .toLongLong());
    }
};

AtualizaSituacao todas()
{
    AtualizaSituacao f;
    f.atualiza_base = f.atualiza_valor_imposto = f.atualiza_base_ipi = f.atualiza_valor_ipi = true;
    f.atualiza_base_pis_cofins = f.atualiza_base_iss = f.atualiza_valor_pis = f.atualiza_valor_cofins = true;
    f.atualiza_valor_iss = true;
    return f;
}

// The statements that read the invoice's other items, on the raw handle.
struct Bruto {
    sqlite3_stmt* soma = nullptr;
    sqlite3_stmt* maior = nullptr;
    Bruto(sqlite3* h, double nota, double item)
    {
        const QByteArray s = QStringLiteral("SELECT COUNT(*), IFNULL(SUM(desconto_nota), 0), IFNULL(SUM(despesas_acessorias), 0)"
                                            " FROM \"korva_mat.item_entrada\" WHERE sequencial_nota_entrada = %1"
                                            " AND sequencial_item_entrada <> %2")
                                 .arg(qlonglong(nota))
                                 .arg(qlonglong(item))
                                 .toUtf8();
        const QByteArray m = QStringLiteral("SELECT sequencial_item_entrada FROM \"korva_mat.item_entrada\""
                                            " WHERE sequencial_nota_entrada = %1 ORDER BY valor_total DESC")
                                 .arg(qlonglong(nota))
                                 .toUtf8();
        sqlite3_prepare_v2(h, s.constData(), -1, &soma, nullptr);
        sqlite3_prepare_v2(h, m.constData(), -1, &maior, nullptr);
    }
    ~Bruto()
    {
        sqlite3_finalize(soma);
        sqlite3_finalize(maior);
    }
    bool pronto() const { return soma && maior; }
    void le() const
    {
        double x = 0;
        for (sqlite3_stmt* s : {soma, maior}) {
            sqlite3_reset(s);
            if (sqlite3_step(s) == SQLITE_ROW)
                x += sqlite3_column_double(s, 0);
        }
        volatile double guarda = x;
        (void)guarda;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<std::vector<double>> checagem(std::size(kItens)), bruto(std::size(kItens));
    // the largest invoice first, so that a warmer process does not favour it
    for (size_t k = std::size(kItens); k-- > 0;) {
        Cenario c(kItens[k]);
        if (c.itensLidos() != kItens[k]) {
            std::fprintf(stderr, "the invoice has %d items, not %d\n", c.itensLidos(), kItens[k]);
            return 1;
        }
        TributacaoItem& t = c.janela().Tributacao();
        const double item = c.janela().Item().fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).asFloat();
        const Bruto b(c.conn->handle(), c.nota, item);
        if (!b.pronto()) {
            std::fprintf(stderr, "the raw statements could not be prepared\n");
            return 1;
        }
        microsPorLote([&] { t.VerificaSituacaoItem(todas()); });   // warm the caches and the statement pool
        microsPorLote([&] { b.le(); });
        for (int r = 0; r < Repeticoes; ++r) {
            checagem[k].push_back(microsPorLote([&] { t.VerificaSituacaoItem(todas()); }));
            bruto[k].push_back(microsPorLote([&] { b.le(); }));
        }
    }
    std::printf("%-8s %14s %14s %14s %14s %14s %14s\n", "items", "check_us", "check_min", "check_max", "raw_us", "raw_min",
                "raw_max");
    for (size_t k = 0; k < std::size(kItens); ++k) {
        const Medida m = mede(checagem[k]), r = mede(bruto[k]);
        std::printf("%-8d %14.1f %14.1f %14.1f %14.2f %14.2f %14.2f\n", kItens[k], m.mediana, m.minimo, m.maximo, r.mediana,
                    r.minimo, r.maximo);
    }
    // growth 100 -> 500 per repetition, median with its spread
    std::vector<double> crescimento, crescimentoBruto;
    for (int r = 0; r < Repeticoes; ++r) {
        crescimento.push_back(checagem[2][size_t(r)] / checagem[1][size_t(r)]);
        crescimentoBruto.push_back(bruto[2][size_t(r)] / bruto[1][size_t(r)]);
    }
    const Medida g = mede(crescimento), gb = mede(crescimentoBruto);
    std::printf("growth 100->500 check: %.2f (min %.2f, max %.2f); raw baseline: %.2f (min %.2f, max %.2f); limit 6.00\n",
                g.mediana, g.minimo, g.maximo, gb.mediana, gb.minimo, gb.maximo);
    std::printf("check / raw at 500 items: %.1f\n", mediana(checagem[2]) / mediana(bruto[2]));
    return g.mediana <= 6 ? 0 : 2;
}
