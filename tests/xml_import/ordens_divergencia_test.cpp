// The third mapping window on the demo database: purchase orders typed in the memo and
// written on the items (merge, warehouse and direct application, cost split, delivered
// orders), the order search, the divergence report, the rule-not-found window and the
// average-cost refresh of the imported items.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "invoice_items/ItensNotaEntrada.h"
#include "invoice_items/U_MsgRegraNaoLocalizada.h"
#include "shell/C_PesquisaGlobal.h"
#include "shell/C_PesquisaGlobal5.h"
#include "shell/U_KORVA.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"
#include "tests/support/xml_import/DocumentosFiscais.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/report/Document.h"
#include "platform/report/Report.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Form.h"

#include <gtest/gtest.h>

namespace {

using Janela = TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo;
using platform::ui::ModalResult;
namespace xt = korva::test::xml;
namespace tui = korva::test::ui;

class OrdensImportacao : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        nota_entrada::ReiniciaModos();
        conn().execute(QStringLiteral("INSERT INTO korva_mat.material_fornecedor (codigo_material, codigo_fornecedor,"
                                      " codigo_material_fornecedor) VALUES (1002, 101, 'SUP-7302')"));
    }
    void TearDown() override
    {
        nota_entrada::ReiniciaModos();
        if (F_PesquisaGlobal5 == m_pesquisa.get())
            F_PesquisaGlobal5 = nullptr;
    }
    // The global search dialog the shell makes at start-up.
    void pesquisaGlobal()
    {
        if (!F_PesquisaGlobal5) {
            m_pesquisa = std::make_unique<TF_PesquisaGlobal5>(nullptr);
            F_PesquisaGlobal5 = m_pesquisa.get();
        }
    }
    std::unique_ptr<TF_PesquisaGlobal5> m_pesquisa;

    template <class W = Janela>
    std::unique_ptr<W> abre(const QString& texto, bool automatico = true, QWidget* dono = nullptr)
    {
        auto w = std::make_unique<W>(dono);
        w->setModoAutomatico(automatico);
        w->CodigoEmpresa = 1;
        w->UfEmpresa = QStringLiteral("MS");
        w->nEspecie = QStringLiteral("NFE");
        w->CarregaXML(texto.toUtf8());
        w->ExecutaWS(w->nEspecie);
        w->CarregaDadosNotaFiscal();
        return w;
    }
    QVariant valor(const QString& sql, const std::vector<QVariant>& p = {}) { return conn().scalar(sql, p); }

    // An order of supplier 101 for company 1, written "year/number" in NUMERO_ORDEM, with one
    // item of the material and, when a commitment is given, its purchase request.
    void ordem(int numero, int item, int material, double total, const char* empenho = nullptr, QVariant objeto = {},
               int direta = 0, QVariant tipoAplicacao = {})
    {
        conn().execute(QStringLiteral("INSERT INTO korva_mat.ordem_compra (numero_ordem_compra, ano_ordem_compra, numero_ordem,"
                                      " data_emissao, codigo_empresa, codigo_fornecedor, codigo_indice, valor_total, enviada,"
                                      " aprovado, direta) VALUES (:1, 2026, :2, TRUNC(SYSDATE) - 5, 1, 101, 1, :3, 1, 'S', :4)"),
                       {numero, QStringLiteral("2026/%1").arg(numero), total, direta});
        conn().execute(QStringLiteral("INSERT INTO korva_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra,"
                                      " codigo_material, quantidade, quantidade_recebida, valor_unitario, valor_total, aprovado,"
                                      " tipo_aplicacao) VALUES (:1, 2026, :2, :3, 10, 0, :4, :5, 1, :6)"),
                       {item, numero, material, total / 10, total, tipoAplicacao});
        if (empenho)
            conn().execute(QStringLiteral("INSERT INTO korva_mat.solicitacao_compra (id_solicitacao_compra, id_item_compra,"
                                          " codigo_material, tipo, codigo_almoxarifado, codigo_empenho, codigo_objeto_custo)"
                                          " VALUES (:1, :2, :3, 2, 1, :4, :5)"),
                           {item, item, material, QString::fromLatin1(empenho), objeto});
    }

    static xt::ItemNFe caixa(const QString& pedido)
    {
        xt::ItemNFe c;
        c.cProd = QStringLiteral("SUP-7302");
        c.xProd = QStringLiteral("CAIXA DE PAPELAO");
        c.uCom = QStringLiteral("UN");
        c.qCom = 250;
        c.vUnCom = 4;
        c.vDesc = 10;
        c.xPed = pedido;
        return c;
    }
};

QStringList linhasMemo(Janela& w) { return w.component<platform::ui::Memo>(QStringLiteral("Memo_OrdemCompra"))->toPlainText().split(u'\n', Qt::SkipEmptyParts); }

// The item's order and the typed ones are merged into the memo (the same order once, a
// blank line dropped); the direct-application item takes its cost split from the orders'
// requests (300 and 100: shares 0.75 and 0.25 of value and discount) and the save records
// both orders as delivered, the distribution rows and the title's cost lines.
TEST_F(OrdensImportacao, OrdensMescladasRateadasEEntregues)
{
    ordem(9291, 929101, 1002, 300, "4203");
    ordem(9292, 929201, 1002, 100, "3102", 11);
    auto w = abre(xt::nfe(9291, {caixa(QStringLiteral("2026/9291"))}, {{QStringLiteral("001"), QDate::currentDate().addDays(30), 990}}));
    w->component<platform::ui::Memo>(QStringLiteral("Memo_OrdemCompra"))->setPlainText(QStringLiteral("2026/9292\n   \n2026/9291"));
    w->DefineDataEntrada(QDate::currentDate());
    w->DefineCategoria(QStringLiteral("2"));
    QStringList memo = linhasMemo(*w);
    memo.sort();
    EXPECT_EQ(memo, (QStringList{"2026/9291", "2026/9292"}));
    ASSERT_EQ(w->RxMemoryData().recordCount(), 1);
    w->RxMemoryData().first();
    EXPECT_EQ(w->RxMemoryData()[QStringLiteral("AplicacaoDireta")].asInteger(), 1);   // requested for direct application
    EXPECT_EQ(w->RxMemoryData()[QStringLiteral("CodigoAlmoxarifado")].asInteger(), 1);   // the request's warehouse

    auto& c = w->RxMDistribuicaoCusto();
    c.setFiltered(false);
    QStringList partes;
    for (c.first(); !c.eof(); c.next())
        partes << c[QStringLiteral("CodigoContaContabil")].asString() + u'|' + c[QStringLiteral("CodigoObjetoCusto")].asString()
                + u'|' + QString::number(c[QStringLiteral("Valor")].asFloat(), 'f', 2);
    partes.sort();
    EXPECT_EQ(partes, (QStringList{"3102|11|247.50", "4203||742.50"}));
    w->carregaDistribuicaoOrdem(1002);   // a material keeps its distribution once it has one
    c.setFiltered(false);
    EXPECT_EQ(c.recordCount(), 2);

    const auto r = w->Grava();
    ASSERT_GT(r.sequencial, 0);
    const QVariant nota = r.sequencial;
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.ordem_compra_entregue WHERE sequencial_nota_entrada = :1"
                                   " AND ano_ordem_compra = 2026 AND numero_ordem_compra IN (9291, 9292)"),
                    {nota})
                  .toInt(),
              2);
    // Written by invoice, year and number, each row keyed by the table.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(DISTINCT id_ordem_compra_entregue) FROM korva_mat.ordem_compra_entregue"
                                   " WHERE sequencial_nota_entrada = :1"),
                    {nota})
                  .toInt(),
              2);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.objeto_custo_item_entrada WHERE sequencial_nota_entrada = :1"
                                   " AND codigo_material = 1002 AND ((codigo_empenho = '4203' AND codigo_objeto_custo IS NULL"
                                   " AND valor = 742.5) OR (codigo_empenho = '3102' AND codigo_objeto_custo = 11 AND valor = 247.5))"),
                    {nota})
                  .toInt(),
              2);
    // The title's cost lines follow the invoice's cost rows.
    const QString custos = QStringLiteral("SELECT COUNT(*) FROM korva_fin.custo_titulo_pagar c JOIN korva_fin.titulo_pagar t"
                                          " ON t.sequencial_titulo_pagar = c.sequencial_titulo_pagar WHERE t.sequencial_nota_entrada = :1");
    EXPECT_EQ(valor(custos, {nota}).toInt(), 2);
    EXPECT_EQ(valor(custos + QStringLiteral(" AND c.codigo_empenho = '4203' AND c.codigo_objeto_custo IS NULL AND c.valor = 742.5"),
                    {nota}).toInt(),
              1);
    EXPECT_EQ(valor(custos + QStringLiteral(" AND c.codigo_empenho = '3102' AND c.codigo_objeto_custo = 11 AND c.valor = 247.5"),
                    {nota}).toInt(),
              1);
    // No closing start date in the settings: the delivered orders take the received quantity.
    const double recebida =
        valor(QStringLiteral("SELECT quantidade_und FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"), {nota})
            .toDouble();
    EXPECT_GT(recebida, 0);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT quantidade_recebida FROM korva_mat.item_compra WHERE id_item_compra = 929101"))
                         .toDouble(),
                     recebida);
}

// With no order written on the items the memo is left as typed; an order of the items that
// does not exist adds nothing.
// Each of the six amounts is shared and rounded to the cent before they are combined; a
// material whose order items add up to 0 cannot be shared.
TEST_F(OrdensImportacao, RateioPorOrdemEmCentavosPorParcela)
{
    ordem(9296, 929601, 1008, 300, "4203");
    ordem(9297, 929701, 1008, 100, "3102", 11);
    ordem(9298, 929801, 1003, 0, "4203");
    auto w = abre(xt::nfe(9296, {caixa({})}, {}));
    w->setConfere(false);   // the amounts go in as typed
    w->component<platform::ui::Memo>(QStringLiteral("Memo_OrdemCompra"))->setPlainText(QStringLiteral("2026/9296\n2026/9297\n2026/9298"));
    auto& d = w->RxMemoryData();
    d.append();
    d[QStringLiteral("id_item")].setAsInteger(1);
    d[QStringLiteral("ProdutoPara")].setAsString(QStringLiteral("1008"));
    d[QStringLiteral("CodigoAlmoxarifado")].setAsInteger(1);
    d[QStringLiteral("ProdutoValor")].setAsFloat(1000);
    d[QStringLiteral("DescontoItem")].setAsFloat(10);
    d[QStringLiteral("ValorFrete")].setAsFloat(20);
    d[QStringLiteral("ValorIPI")].setAsFloat(0.01);   // 0.0075 and 0.0025: the first share rounds up, the second to 0
    d.post();
    w->carregaDistribuicaoOrdem(1008);
    auto& c = w->RxMDistribuicaoCusto();
    QStringList partes;
    for (c.first(); !c.eof(); c.next())
        partes << c[QStringLiteral("CodigoContaContabil")].asString() + u'|' + QString::number(c[QStringLiteral("Valor")].asFloat(), 'f', 2);
    partes.sort();
    EXPECT_EQ(partes, (QStringList{"3102|252.50", "4203|757.51"}));

    d.edit();
    d[QStringLiteral("ProdutoPara")].setAsString(QStringLiteral("1003"));
    d.post();
    EXPECT_THROW(w->carregaDistribuicaoOrdem(1003), platform::db::Error);
}

TEST_F(OrdensImportacao, MemoSemOrdensDosItensFicaComoDigitado)
{
    ordem(9293, 929301, 1002, 100);
    for (const QString& pedido : {QString(), QStringLiteral("2026/999999")}) {
        auto w = abre(xt::nfe(9293, {caixa(pedido)}, {}));
        w->component<platform::ui::Memo>(QStringLiteral("Memo_OrdemCompra"))->setPlainText(QStringLiteral("2026/9293"));
        w->DefineDataEntrada(QDate::currentDate());
        w->DefineCategoria(QStringLiteral("2"));
        EXPECT_EQ(linhasMemo(*w), QStringList{"2026/9293"}) << pedido.toStdString();
    }
}

TEST_F(OrdensImportacao, NumeroDaOrdemPeloAnoENumero)
{
    ordem(9294, 929401, 1002, 100);
    auto w = abre(xt::nfe(9294, {caixa({})}, {}));
    const struct {
        const char* linha;
        const char* numero;
    } casos[] = {{"2026/9294", "2026/9294"}, {"2026/009294", "2026/9294"}, {"2025/9294", ""}, {"", ""}, {"ordem", ""}};
    for (const auto& c : casos)
        EXPECT_EQ(w->retornaNumeroOrdem(QString::fromLatin1(c.linha)), QString::fromLatin1(c.numero)) << c.linha;
}

// Direct orders: the order item's own application type decides, else the material's flag.
TEST_F(OrdensImportacao, AplicacaoDoItemDaOrdemDireta)
{
    const struct {
        QVariant tipo;
        int materialDireto;
        int esperado;
    } casos[] = {{QStringLiteral("A"), 0, 1}, {QStringLiteral("E"), 1, 0}, {QVariant(), 1, 1}, {QVariant(), 0, 0}};
    int n = 0;
    for (const auto& c : casos) {
        const int numero = 9295 + n, item = 929501 + n;
        ++n;
        ordem(numero, item, 1002, 100, nullptr, {}, 1, c.tipo);
        conn().execute(QStringLiteral("UPDATE korva_mat.material SET aplicacao_direta = :1 WHERE codigo_material = 1002"),
                       {c.materialDireto});
        auto w = abre(xt::nfe(9295, {caixa({})}, {}));
        w->DefineDataEntrada(QDate::currentDate());
        w->component<platform::ui::Memo>(QStringLiteral("Memo_OrdemCompra"))->setPlainText(QStringLiteral("2026/%1").arg(numero));
        w->DefineCategoria(QStringLiteral("2"));
        ASSERT_EQ(w->RxMemoryData().recordCount(), 1);
        w->RxMemoryData().first();
        EXPECT_EQ(w->ordemCompraDireta(), 1);
        EXPECT_EQ(w->RxMemoryData()[QStringLiteral("AplicacaoDireta")].asInteger(), c.esperado) << c.tipo.toString().toStdString();
        EXPECT_EQ(w->RxMemoryData()[QStringLiteral("CodigoAlmoxarifado")].asInteger(), 3);   // the material's own
    }
}

// The material list of the item grid: the typed orders' materials first, each with its
// order, then every free material with an empty order.
TEST_F(OrdensImportacao, PesquisaDeMateriaisComAsOrdensPrimeiro)
{
    ordem(9301, 930101, 1002, 100);
    ordem(9302, 930201, 1003, 100);
    auto w = abre(xt::nfe(9301, {caixa({})}, {}));
    w->DefineDataEntrada(QDate::currentDate());
    w->DefineCategoria(QStringLiteral("2"));
    w->component<platform::ui::Memo>(QStringLiteral("Memo_OrdemCompra"))->setPlainText(QStringLiteral("2026/9302\n2026/9301"));
    pesquisaGlobal();
    QStringList linhas;
    tui::modal().when(QStringLiteral("F_PesquisaGlobal5"), [&](platform::ui::Form& p) {
        auto& s = static_cast<TF_PesquisaGlobal5&>(p);
        for (s.Query().first(); !s.Query().eof(); s.Query().next())
            linhas << s.Query().field(0).asString() + u'|' + s.Query().field(1).asString();
        s.Query().first();
        return ModalResult::Ok;
    });
    const QString escolhido = w->retornaPesquisa(0);
    const int livres = valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.v_material WHERE situacao = 'D'")).toInt();
    ASSERT_EQ(linhas.size(), livres + 2);
    EXPECT_EQ(linhas.mid(0, 2), (QStringList{"1002|2026/9301", "1003|2026/9302"}));
    for (const QString& l : linhas.mid(2))
        EXPECT_TRUE(l.endsWith(u'|')) << l.toStdString();
    EXPECT_EQ(escolhido, QStringLiteral("1002"));

    tui::modal().when(QStringLiteral("F_PesquisaGlobal5"), [](platform::ui::Form&) { return ModalResult::Cancel; });
    EXPECT_EQ(w->retornaPesquisa(0), QString());   // a search given up chooses nothing
}

// ---------------------------------------------------------------- divergence report

TEST_F(OrdensImportacao, RelatorioDeDivergenciasDeHojeDaEmpresa)
{
    conn().execute(QStringLiteral("DELETE FROM korva_mat.divergencia_xml"));   // the demo's
    conn().execute(QStringLiteral("INSERT INTO korva_mat.divergencias_sefaz (codigo_retorno_sefaz, descricao_sefaz) VALUES"
                                  " (991, 'NF-E NAO CONSTA NA BASE DE DADOS DA SEFAZ')"));
    conn().execute(QStringLiteral("INSERT INTO korva_mat.divergencias_sefaz (codigo_retorno_sefaz, descricao_sefaz) VALUES"
                                  " (992, 'DUPLICIDADE DE NF-E COM DIFERENCA NA CHAVE')"));
    const struct {
        int id;
        int dias;   // before today
        int empresa;
        int codigo;
        const char* chave;
    } linhas[] = {{1, 0, 1, 991, "50260511222333000181550010000092911200092911"},
                  {2, 0, 1, 992, "50260511222333000181550010000092921200092922"},
                  {3, 1, 1, 991, "50260511222333000181550010000092931200092933"},
                  {4, 0, 2, 991, "50260511222333000181550010000092941200092944"}};
    for (const auto& l : linhas)
        conn().execute(QStringLiteral("INSERT INTO korva_mat.divergencia_xml (id_divergencia_xml, data_importacao, usuario_importacao,"
                                      " chave_nfe, codigo_empresa, codigo_retorno_sefaz) VALUES (:1, SYSDATE - :2, 'COMPRAS', :3, :4, :5)"),
                       {l.id, l.dias, QString::fromLatin1(l.chave), l.empresa, l.codigo});
    auto w = abre(xt::nfe(9310, {caixa({})}, {}));
    EXPECT_FALSE(platform::ui::visibleFlag(w->B_Novo()));   // hidden in this window
    bool mostrou = false;
    tui::modal().when(QStringLiteral("F_Preview"), [&](platform::ui::Form&) {
        mostrou = true;
        return ModalResult::Cancel;
    });
    w->B_NovoClick();
    EXPECT_TRUE(mostrou);
    EXPECT_EQ(w->Q_Divergencia().recordCount(), 2);

    const platform::report::Document doc = w->ppRDivergencia().run();
    ASSERT_EQ(doc.pages.size(), 1u);
    const QStringList textos = doc.pages.front().texts();
    const QString todos = textos.join(u'\n');
    EXPECT_TRUE(todos.contains(QStringLiteral("RELATÓRIO DE DIVERGENCIAS DA IMPORTAÇÃO DO XML DA NFe - ENTRADA")));
    EXPECT_TRUE(todos.contains(linhas[0].chave));
    EXPECT_TRUE(todos.contains(linhas[1].chave));
    EXPECT_FALSE(todos.contains(linhas[2].chave));   // yesterday's
    EXPECT_FALSE(todos.contains(linhas[3].chave));   // another company's
    EXPECT_TRUE(todos.contains(QStringLiteral("DUPLICIDADE DE NF-E COM DIFERENCA NA CHAVE")));
    EXPECT_TRUE(todos.contains(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
    EXPECT_TRUE(textos.contains(QStringLiteral("Usuário:")));
    EXPECT_TRUE(textos.contains(UsuarioAtual()));
    EXPECT_FALSE(todos.contains(QStringLiteral("Usuário: Usuário")));
    EXPECT_EQ(w->ppImage1Tag(), 1);   // the logo is read on the first print only
}

// ---------------------------------------------------------------- rule-not-found window

// A document whose category has no entry-tax rule for an item: the window the user sees
// shows which rule is missing for which product, the pass stops with the detailed message
// and nothing is written.
TEST_F(OrdensImportacao, CategoriaSemRegraMostraAJanelaDeRegraNaoLocalizada)
{
    const int notas = valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada")).toInt();
    auto w = abre(xt::nfe(9320, {caixa({})}, {}), false);
    w->show();
    w->DefineDataEntrada(QDate::currentDate());
    bool icms = false, ipi = true, pis = true;
    QString produto, categoria;
    tui::modal().when(QStringLiteral("F_MsgRegraNaoLocalizada"), [&](platform::ui::Form& janela) {
        auto& m = static_cast<TF_MsgRegraNaoLocalizada&>(janela);
        EXPECT_EQ(F_MsgRegraNaoLocalizada, &m);
        icms = platform::ui::visibleFlag(m.component<platform::ui::GroupBox>("GroupBoxICMS"));
        ipi = platform::ui::visibleFlag(m.component<platform::ui::GroupBox>("GroupBoxIPI"));
        pis = platform::ui::visibleFlag(m.component<platform::ui::GroupBox>("GroupBoxPISCOFINS"));
        if (auto* t = m.findChild<platform::ui::DBText*>(QStringLiteral("DBTextMaterial")))
            produto = t->text();
        if (auto* t = m.findChild<platform::ui::DBText*>(QStringLiteral("DBTextCategoria")))
            categoria = t->text();
        return ModalResult::Ok;
    });
    try {
        w->DefineCategoria(QStringLiteral("1"));   // cattle: no ICMS rule for the packaging
        FAIL();
    } catch (const platform::db::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Ocorreu um erro ao buscar as Regras de Impostos de ICMS: ")))
            << e.message().toStdString();
    }
    EXPECT_TRUE(icms);
    EXPECT_FALSE(ipi);
    EXPECT_FALSE(pis);
    EXPECT_EQ(produto, QStringLiteral("1002"));
    EXPECT_EQ(categoria, QStringLiteral("1"));
    EXPECT_EQ(F_MsgRegraNaoLocalizada, nullptr);
    EXPECT_TRUE(w->RxMemoryData().isEmpty());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada")).toInt(), notas);

    // The unseen import reports the message alone.
    w->hide();
    auto unseen = abre(xt::nfe(9321, {caixa({})}, {}));
    unseen->DefineDataEntrada(QDate::currentDate());
    EXPECT_THROW(unseen->DefineCategoria(QStringLiteral("1")), platform::db::Error);   // no window: none scripted
}

// The pending-order search ("..." beside the memo) of the third and the second window shows
// its amounts as text of the mask '999G999G999G999D99': thousands grouped, two decimals.
TEST_F(OrdensImportacao, OrdensPendentesComValoresFormatados)
{
    ordem(9298, 929801, 1002, 1234567.89);
    conn().execute(QStringLiteral("UPDATE korva_mat.item_compra SET quantidade_recebida = 4 WHERE id_item_compra = 929801"));
    QString texto = xt::nfe(9298, {caixa({})}, {});
    std::vector<std::unique_ptr<NucleoDePara>> janelas;
    janelas.push_back(abre(texto));
    janelas.push_back(abre<TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo>(
        texto.replace(QStringLiteral("versao=\"4.00\""), QStringLiteral("versao=\"3.10\""))));
    // 19 characters: the sign's place and the mask's 18.
    const QVariantMap esperada{{QStringLiteral("Valor"), QStringLiteral("%1").arg(QStringLiteral("1.234.567,89"), 19)},
                               {QStringLiteral("Vr.Pendente"), QStringLiteral("%1").arg(QStringLiteral("740.740,73"), 19)},
                               {QStringLiteral("Valor Índice"), QStringLiteral("%1").arg(QStringLiteral("1.234.567,89"), 19)}};
    for (const auto& w : janelas) {
        SCOPED_TRACE(w->objectName().toStdString());
        w->component<platform::ui::DateEdit>(QStringLiteral("edt_Data"))->setDate(QDate::currentDate());
        QVariantMap achada;
        tui::modal().when(QStringLiteral("F_PesquisaGlobal"), [&](platform::ui::Form& f) {
            auto& p = static_cast<TF_PesquisaGlobal&>(f);
            if (p.Query().locate(QStringLiteral("Documento"), QStringLiteral("2026/9298")))
                for (auto c = esperada.keyBegin(); c != esperada.keyEnd(); ++c)
                    achada.insert(*c, p.Query().fieldByName(*c).asString());
            return ModalResult::Cancel;
        });
        w->B_OrdemCompraClick();
        ASSERT_FALSE(achada.isEmpty()) << "a ordem não foi listada";
        for (auto c = esperada.keyBegin(); c != esperada.keyEnd(); ++c)
            EXPECT_EQ(achada.value(*c).toString(), esperada.value(*c).toString()) << c->toStdString();
    }
}

// ---------------------------------------------------------------- average cost

TEST_F(OrdensImportacao, CustoMedioDosItensRefeitoQuandoASalvaPede)
{
    RegistraItensNotaEntrada();
    auto lista = std::make_unique<TF_Nota_Entrada_Novo>(nullptr);
    TF_Nota_Entrada_Novo* listaAntes = F_Nota_Entrada_Novo;
    F_Nota_Entrada_Novo = lista.get();
    struct Restaura {
        TF_Nota_Entrada_Novo* antes;
        ~Restaura() { F_Nota_Entrada_Novo = antes; }
    } restaura{listaAntes};
    ASSERT_NE(F_Nota_Entrada_Detalhe_Novo, nullptr);

    // Entered before the automatic entry taxation: the item keeps the document's taxes.
    auto w = abre(xt::nfe(9330, {caixa({})}, {}, QDate(2023, 5, 30)), true, lista.get());
    w->DefineDataEntrada(QDate(2023, 6, 1));
    w->DefineCategoria(QStringLiteral("2"));
    ASSERT_EQ(w->RxMemoryData().recordCount(), 1);
    w->RxMemoryData().first();
    w->RxMemoryData().edit();
    w->RxMemoryData()[QStringLiteral("IpiPara")].setAsString(QStringLiteral("003"));   // the IPI the category does not map
    w->RxMemoryData().post();
    const auto r = w->Grava();
    ASSERT_GT(r.sequencial, 0);
    const QVariant nota = r.sequencial;
    const auto unitario = [&] {
        return valor(QStringLiteral("SELECT valor_unitario FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"), {nota})
            .toDouble();
    };
    EXPECT_TRUE(w->geraCustoMedio());   // the item credits its ICMS
    const double preco = unitario();
    EXPECT_DOUBLE_EQ(preco, 4);      // the save writes the document's unit price
    conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET valor_unitario = 0 WHERE sequencial_nota_entrada = :1"), {nota});

    w->abreNotaNaLista(r.sequencial);   // as the hand-over to the editor leaves it
    w->setGeraCustoMedio(false);   // the save asked for nothing: the items stay as they are
    w->atualizaDadosCustoMedioUnitario(r.sequencial);
    EXPECT_EQ(unitario(), 0);

    w->setGeraCustoMedio(true);
    w->atualizaDadosCustoMedioUnitario(r.sequencial);
    // The unit cost derived by the item editor: the credited taxes come off the price.
    const double custo = unitario();
    EXPECT_GT(custo, 0);
    EXPECT_LT(custo, preco);
    w->atualizaDadosCustoMedioUnitario(r.sequencial);
    EXPECT_NEAR(unitario(), custo, 1e-9);
    EXPECT_EQ(F_Nota_Entrada_Detalhe_Novo->solicita_boletim_ocorrencia(), 0);
}

} // namespace

// The delivered orders' received quantities are brought up to date only for an entry before
// the closing start date of the settings, or when there is none; otherwise the orders are
// only recorded as delivered.
TEST_F(OrdensImportacao, QuantidadeRecebidaSoAntesDoInicioDaBaixaPeloFechamento)
{
    struct Caso { const char* nome; int diasDoInicio; bool semInicio; bool atualiza; };
    const Caso casos[] = {
        {"sem data de inicio", 0, true, true},
        {"entrada antes do inicio", 1, false, true},
        {"entrada no dia do inicio", 0, false, false},
        {"entrada depois do inicio", -1, false, false},
    };
    int numero = 9301;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int n = numero++;
        ordem(n, n * 100 + 1, 1002, 300);
        const QDate entrada = QDate::currentDate();
        conn().execute(QStringLiteral("UPDATE korva.config_korva SET inicio_baixa_oc_fechamento = :1"),
                       {c.semInicio ? QVariant() : QVariant(entrada.addDays(c.diasDoInicio).startOfDay())});
        auto w = abre(xt::nfe(n, {caixa(QStringLiteral("2026/%1").arg(n))}, {{QStringLiteral("001"), entrada.addDays(30), 990}}));
        w->DefineDataEntrada(entrada);
        w->DefineCategoria(QStringLiteral("2"));
        const auto r = w->Grava();
        ASSERT_GT(r.sequencial, 0);
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.ordem_compra_entregue WHERE sequencial_nota_entrada = :1"
                                       " AND numero_ordem_compra = :2"), {r.sequencial, n}).toInt(), 1);
        const double recebida = valor(QStringLiteral("SELECT quantidade_recebida FROM korva_mat.item_compra WHERE id_item_compra = :1"),
                                      {n * 100 + 1}).toDouble();
        if (c.atualiza) EXPECT_GT(recebida, 0);
        else EXPECT_EQ(recebida, 0);
    }
}
