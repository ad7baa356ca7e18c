// The supporting routines of the third mapping window: grid edits, CT-e titles, cost
// distribution, referenced documents and CT-e import parameters.
#include "tests/xml_import/JanelaTeste.h"

#include "incoming_invoice/ModosImportacao.h"
#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/NumEdit.h"
#include "platform/ui/Grid.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include "shell/C_PesquisaGlobal.h"
#include "shell/C_PesquisaGlobal5.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

using namespace xml_import_teste;
using korva::test::BizDbTest;
namespace tui = korva::test::ui;

// Turns the outcome of a call into text, so one EXPECT_EQ can check a refusal and its exact
// wording. An f that completes gives "(sem erro)". An exception other than platform::db::Error is
// not caught here and fails the test that made the call.
std::string erro(const std::function<void()>& f)
{
    try {
        f();
    } catch (const platform::db::Error& e) {
        return e.message().toStdString();
    }
    return "(sem erro)";
}

// A one-item NF-e for tests that do not care about the document itself. They append the rows they
// need to RxMemoryData by hand instead of running the mapping.
const std::string umItem = nfe(det(1, prod("SUP-7302", "10.00"), icms00));

// Adds nothing to BizDbTest, whose conn() the tests use to prepare tables. No test puts back the
// rows or settings it changes, so a new test should set the values it depends on instead of
// counting on the demo ones being untouched.
class Apoio : public BizDbTest {};

// ---------------------------------------------------------------- grid edits

TEST_F(Apoio, MaterialChangeFillsTheRowAndRefusesABlockedOne)
{
    auto w = janela(umItem);
    auto& d = w->RxMemoryData();
    d.append();
    d[QStringLiteral("UnidadeMedida")].setAsString(QStringLiteral("pct"));
    d[QStringLiteral("ProdutoPara")].setAsString(QStringLiteral("1002"));
    EXPECT_EQ(d[QStringLiteral("DescricaoProdutoPara")].asString(), "CAIXA DE PAPELAO 20 KG");
    EXPECT_EQ(d[QStringLiteral("UnidadeEstoque")].asString(), "UN");
    EXPECT_EQ(d[QStringLiteral("UnidadeMaterial")].asString(), "PCT");   // the document's unit, upper-cased
    EXPECT_DOUBLE_EQ(d[QStringLiteral("CodigoAlmoxarifado")].asFloat(), 3);   // its own warehouse, of company 1

    // The material is blocked after the window was built, so the refusal shows that the status is
    // read when the code is assigned.
    conn().execute(QStringLiteral("UPDATE korva_mat.material SET situacao = 'B' WHERE codigo_material = 1003"));
    d.edit();
    // The refusal both throws and empties the row: the former 1002 and its description are gone
    // afterwards. The supplier of a title behaves differently, keeping its former code when a new
    // one is refused.
    EXPECT_EQ(erro([&] { d[QStringLiteral("ProdutoPara")].setAsString(QStringLiteral("1003")); }),
              "Material não existe ou está bloqueado!");
    EXPECT_EQ(d[QStringLiteral("ProdutoPara")].asString(), "");
    EXPECT_EQ(d[QStringLiteral("DescricaoProdutoPara")].asString(), "");
}

// A factor typed on a row gives its purchase and stock quantities (three decimals, half to
// even); the refresh of all rows reads nothing while the current row has no material, and
// every row's material again once it has one.
TEST_F(Apoio, FatorDaLinhaERefrescoDeTodasAsLinhas)
{
    auto w = janela(nfe(det(1, prod("SUP-7302", "10.00"), icms00) + det(2, prod("SEM-VINCULO", "5.00"), icms00)));
    // Fills one row per item from the stored mapping. SUP-7302 is linked to a material, while
    // SEM-VINCULO has no link and keeps an empty ProdutoPara, which the second half of the test
    // needs.
    w->buscaDeParaCategoria();
    auto& d = w->RxMemoryData();
    ASSERT_EQ(d.recordCount(), 2);
    d.first();
    d.edit();
    // The quantity goes in before the factor, as it is the change of factor that works out the
    // results: 3.3333 x 2.5 = 8.33325, kept as 8.333. QuantidadeCompra still shows the four
    // decimals given here.
    d[QStringLiteral("ProdutoQtde")].setAsFloat(3.3333);
    d[QStringLiteral("FatorConversao")].setAsFloat(2.5);
    if (d.isEditing())
        d.post();
    EXPECT_DOUBLE_EQ(d[QStringLiteral("QuantidadeCompra")].asFloat(), 3.3333);
    EXPECT_DOUBLE_EQ(d[QStringLiteral("QuantidadeConvertida")].asFloat(), 8.333);

    d.edit();
    // A marker in place of the real description. While it is still there the refresh has not read
    // the row's material again; once the catalogue text is back, it has.
    d[QStringLiteral("DescricaoProdutoPara")].setAsString(QStringLiteral("MUDADA"));
    d.post();
    d.next();
    ASSERT_EQ(d[QStringLiteral("ProdutoPara")].asString(), "");
    // The cursor stands on the row without a material, so this call must leave the first row's
    // marker alone and must not move the cursor.
    w->atualizaDadosMateriais();
    EXPECT_EQ(d[QStringLiteral("ProdutoDe")].asString(), "SEM-VINCULO");   // still on its row
    d.first();
    EXPECT_EQ(d[QStringLiteral("DescricaoProdutoPara")].asString(), "MUDADA");
    // Same call, but now the current row has a material. The position of the cursor alone decides
    // whether the refresh does anything, so callers must place it first.
    w->atualizaDadosMateriais();
    EXPECT_EQ(d[QStringLiteral("DescricaoProdutoPara")].asString(), "CAIXA DE PAPELAO 20 KG");
}

// The unit check ignores case, as "kg" passes. For retornaQtd the flag selects the source: with 1
// the third argument, 7.5, comes back unchanged; with 0 the second argument is multiplied by the
// material's factor, 4 x 25 = 100.
TEST_F(Apoio, UnitOfTheSaveAndStockQuantity)
{
    auto w = janela(umItem);
    EXPECT_NO_THROW(w->validaUnidadeMedida(QStringLiteral("kg")));
    EXPECT_EQ(erro([&] { w->validaUnidadeMedida(QStringLiteral("XYZ")); }),
              "Unidade de Medida informada não existe! Por Favor verifique!");
    w->setCalcula_qtd(1);
    EXPECT_DOUBLE_EQ(w->retornaQtd(1002, 4, 7.5, QStringLiteral("PCT")), 7.5);
    w->setCalcula_qtd(0);
    EXPECT_DOUBLE_EQ(w->retornaQtd(1002, 4, 7.5, QStringLiteral("PCT")), 100);   // factor 25 of the demo
}

// One case of the CFOP rule: the supplier's code, whether a rule must exist for it, and the first
// digit the entry natures must have. The digit is read only when regra is true, so a case without
// a rule leaves it empty.
struct Cfop {
    const char* de;
    bool regra;
    const char* primeiro;
};

// The parameterised form of the fixture: each Cfop value runs as a test of its own, with its own
// window.
class RegraCfop : public Apoio, public testing::WithParamInterface<Cfop> {};

// An outgoing code is answered by the entry natures of the same scope: 5102 leads to those
// starting with 1, 6102 to 2 and 7101 to 3. 1202 already begins with an entry digit and gets no
// rule.
TEST_P(RegraCfop, FirstDigitChoosesTheEntryNatures)
{
    auto w = janela(umItem);
    w->RxMemoryData().append();
    w->RxMemoryData()[QStringLiteral("CfopDe")].setAsString(QString::fromLatin1(GetParam().de));
    w->defineRegraCfop();
    EXPECT_EQ(w->ExisteRegraNFE(), GetParam().regra);
    if (GetParam().regra) {
        // The digit is looked for in quotes, as "= '1'", so that a bare 1 elsewhere in the SQL
        // does not satisfy the check.
        EXPECT_TRUE(w->SQLRegraCFOPNFE().contains(QStringLiteral("= '%1'").arg(QString::fromLatin1(GetParam().primeiro))));
    }
}

// The CFOP code doubles as the test's name. GoogleTest wants these names unique and made of
// letters, digits or underscores, so a second case with the same code needs another name
// generator.
INSTANTIATE_TEST_SUITE_P(Apoio, RegraCfop,
                         testing::Values(Cfop{"5102", true, "1"}, Cfop{"6102", true, "2"}, Cfop{"7101", true, "3"},
                                         Cfop{"1202", false, ""}),
                         [](const auto& info) { return std::string(info.param.de); });

// Checks both sides of the boundary: 31/12/2023 is still manual and 01/01/2024 is already
// automatic. The rules button must follow the flag in both directions, so the same window goes
// from one state to the other.
TEST_F(Apoio, AutomaticTaxationFromItsStartDay)
{
    auto w = janela(umItem);
    w->component<platform::ui::DateEdit>(QStringLiteral("edt_Data"))->setDate(QDate(2023, 12, 31));
    w->HabilitaDesabilitaImpostoEntradaAutomatico();
    EXPECT_FALSE(w->vImpostoEntradaAutomatico());
    // isHidden reads the button's own state, so the check does not depend on the window being on
    // screen, as isVisible would.
    EXPECT_TRUE(w->component<platform::ui::SpeedButton>(QStringLiteral("btnVisualizaRegrasImpostos"))->isHidden());
    w->component<platform::ui::DateEdit>(QStringLiteral("edt_Data"))->setDate(QDate(2024, 1, 1));
    w->HabilitaDesabilitaImpostoEntradaAutomatico();
    EXPECT_TRUE(w->vImpostoEntradaAutomatico());
    EXPECT_FALSE(w->component<platform::ui::SpeedButton>(QStringLiteral("btnVisualizaRegrasImpostos"))->isHidden());
}

// Typing the entry date: every text applies the hint, but the automatic taxation is decided
// again only when the text reads as a date (or is emptied); a date half typed keeps the last
// decision.
TEST_F(Apoio, AutomaticTaxationFollowsTheDateValueNotEachKeystroke)
{
    auto w = janela(umItem);
    auto* data = w->component<platform::ui::DateEdit>(QStringLiteral("edt_Data"));
    auto* botao = w->component<platform::ui::SpeedButton>(QStringLiteral("btnVisualizaRegrasImpostos"));
    auto* dica = w->component<platform::ui::Label>(QStringLiteral("lbPreenchimento"));
    // With a category already typed, the date is the one thing left that can bring the hint back,
    // so the dica column of the steps depends on the date text alone.
    w->component<platform::ui::TNumEdit>(QStringLiteral("edt_CategoriaEntrada"))->setText(QStringLiteral("2"));
    // One text typed into the date box, with the state expected right after it: automatic taxation
    // on or off, and hint shown or not.
    struct Passo {
        const char* texto;
        bool automatico;
        bool dica;
    };
    // The steps form a sequence and cannot be reordered. "01/01/" expects true because 01/01/2024
    // came before it, and "31/12/" expects false because 31/12/2023 did. The empty text follows a
    // false step, so the last date is there to show that the decision can still turn on again.
    for (const Passo& p : {Passo{"01/01/2024", true, false}, Passo{"01/01/", true, false}, Passo{"01/0", true, false},
                           Passo{"31/12/2023", false, false}, Passo{"31/12/", false, false}, Passo{"", false, true},
                           Passo{"02/01/2024", true, false}}) {
        data->setText(QString::fromLatin1(p.texto));
        EXPECT_EQ(w->vImpostoEntradaAutomatico(), p.automatico) << p.texto;
        EXPECT_EQ(!botao->isHidden(), p.automatico) << p.texto;
        EXPECT_EQ(!dica->isHidden(), p.dica) << p.texto;
    }
}

// ---------------------------------------------------------------- titles of a CT-e

TEST_F(Apoio, CTeTitlesFromItsBilling)
{
    const std::string fat = "<cobr><fat><nFat>8101</nFat><vOrig>1450.00</vOrig><vLiq>1450.00</vLiq></fat></cobr>";
    const std::string dup = "<cobr><fat><nFat>8101</nFat><vOrig>1000.00</vOrig></fat><dup><nDup>001</nDup>"
                            "<dVenc>2025-06-10</dVenc><vDup>400.00</vDup></dup><dup><nDup>002</nDup><dVenc>2025-07-10</dVenc>"
                            "<vDup>600.00</vDup></dup></cobr>";
    // Expected titles read number|value|due date|Sequencial, the last counted from 0. In the first
    // case nFat and the note number are both 8101, and vOrig equals vLiq, so it does not tell
    // which of each pair is used.
    for (const auto& [norm, esperado] : std::vector<std::pair<std::string, QStringList>>{
             {fat, {"8101|1450|10/05/2025|0"}}, {dup, {"001|400|10/06/2025|0", "002|600|10/07/2025|1"}}, {"", {}}}) {
        auto w = janela(cte("<vTPrest>1450.00</vTPrest>", "", norm), freteCte());
        w->setNumeroNota(QStringLiteral("8101"));
        w->setDataEmissao(QStringLiteral("10/05/2025"));
        w->geraTitulosAutomaticos();
        QStringList titulos;
        auto& t = w->RxMTitulos();
        for (t.first(); !t.eof(); t.next())
            titulos << t[QStringLiteral("NumeroDuplicata")].asString() + u'|' + t[QStringLiteral("Valor")].asString() + u'|'
                    + t[QStringLiteral("DataVencimento")].asString() + u'|' + t[QStringLiteral("Sequencial")].asString();
        EXPECT_EQ(titulos, esperado) << norm;
        if (!titulos.isEmpty()) {
            // The loop above ended past the last title, so the cursor has to go back before a
            // field is read.
            t.first();
            EXPECT_DOUBLE_EQ(t[QStringLiteral("Fornecedor")].asFloat(), 104);
        }
    }
}

// The carrier's plan when the category is a freight one and the freight closing is on:
// shares rounded half away from zero, the last instalment the remainder.
TEST_F(Apoio, CTeTitlesFromTheCarrierPlan)
{
    // The setting and the instalments are in place before the window is built. Any instalments of
    // rule 1 are removed first, so that the plan is exactly the three rows inserted below.
    conn().execute(QStringLiteral("UPDATE korva.config_korva SET utiliza_fechamento_fin_frete = 1"));
    conn().execute(QStringLiteral("DELETE FROM korva_ven.transp_parametros_parcelas WHERE id_transp_parametros_regras = 1"));
    for (const auto& [n, p, dias] : std::vector<std::tuple<int, double, int>>{{1, 30, 10}, {2, 30, 20}, {3, 40, 30}})
        conn().execute(QStringLiteral("INSERT INTO korva_ven.transp_parametros_parcelas VALUES (1, :1, :2, :3)"), {n, p, dias});
    auto w = janela(cte("<vTPrest>100.01</vTPrest>", "", "<cobr><fat><vOrig>100.01</vOrig></fat></cobr>"), freteCte());
    w->setNumeroNota(QStringLiteral("8101"));
    w->setDataEmissao(QStringLiteral("10/05/2025"));
    w->setValorTotal(QStringLiteral("100.01"));
    w->geraTitulosAutomaticos();
    QStringList titulos;
    auto& t = w->RxMTitulos();
    for (t.first(); !t.eof(); t.next())
        titulos << t[QStringLiteral("Valor")].asString() + u'|' + t[QStringLiteral("DataVencimento")].asString() + u'|'
                + t[QStringLiteral("Aprovado")].asString();
    // 30% of 100.01 is 30.003, so the first two titles are 30.00 and the last takes 100.01 - 60.00
    // = 40.01 instead of its own 40%. Due dates count days from the issue date: 10/05 plus 30 days
    // is 09/06. Only the first title is approved.
    EXPECT_EQ(titulos, (QStringList{"30|20/05/2025|1", "30|30/05/2025|0", "40,01|09/06/2025|0"}));
    // Titles that come from the carrier's plan are not for the user to change, so both the insert
    // button and the grid are locked.
    EXPECT_FALSE(w->component<platform::ui::SpeedButton>(QStringLiteral("sbInserirTitulo"))->isEnabled());
    EXPECT_TRUE(w->component<platform::ui::Grid>(QStringLiteral("cxGrid2DBTableView1"))->isReadOnly());

    // A rule without instalment rows: one title of the whole total, due on the issue date
    // (the CT-e is not saved without a payable).
    conn().execute(QStringLiteral("DELETE FROM korva_ven.transp_parametros_parcelas WHERE id_transp_parametros_regras = 1"));
    // The same window is used again, so the plan must be read from the table on each call, and the
    // three titles of the first run must be gone before the single one is added.
    w->geraTitulosAutomaticos();
    titulos.clear();
    for (t.first(); !t.eof(); t.next())
        titulos << t[QStringLiteral("Valor")].asString() + u'|' + t[QStringLiteral("DataVencimento")].asString() + u'|'
                + t[QStringLiteral("Aprovado")].asString();
    EXPECT_EQ(titulos, (QStringList{"100,01|10/05/2025|0"}));
}

// Plans that do not split evenly or do not add up: each share rounded half away from zero,
// the last instalment the remainder (none when nothing remains), the first of several
// approved; without the freight closing the CT-e's own bill, whatever the user typed before.
TEST_F(Apoio, PlanosDaTransportadoraQueNaoFecham)
{
    // One plan and its result. Each expected title reads value|Aprovado; due dates are left out
    // because all instalments here use the same 10 days.
    struct Caso {
        const char* nome;
        std::vector<double> percentuais;
        bool fechamentoFrete;
        QStringList titulos;
    };
    // 33% of 100.01 is 33.0033, leaving 67.01. 50% is 50.005, rounded up to 50.01, and the last
    // title gets the 50.00 left, whatever its 60% says. 110% is 110.01, which leaves -10.00, so no
    // second title is made. That lone title is approved while the one of the single-instalment
    // plan is not: approval follows the number of instalments in the plan, not of titles produced.
    const Caso casos[] = {
        {"33 e 67", {33, 67}, true, {"33|1", "67,01|0"}},
        {"parcela unica", {100}, true, {"100,01|0"}},
        {"50 e 60", {50, 60}, true, {"50,01|1", "50|0"}},
        {"110 e 10: resto negativo", {110, 10}, true, {"110,01|1"}},
        {"sem fechamento de frete", {50, 50}, false, {"100,01|0"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conn().execute(QStringLiteral("UPDATE korva.config_korva SET utiliza_fechamento_fin_frete = :1"), {c.fechamentoFrete ? 1 : 0});
        conn().execute(QStringLiteral("DELETE FROM korva_ven.transp_parametros_parcelas WHERE id_transp_parametros_regras = 1"));
        for (size_t i = 0; i < c.percentuais.size(); ++i)
            conn().execute(QStringLiteral("INSERT INTO korva_ven.transp_parametros_parcelas VALUES (1, :1, :2, 10)"),
                           {int(i + 1), c.percentuais[i]});
        auto w = janela(cte("<vTPrest>100.01</vTPrest>", "", "<cobr><fat><vOrig>100.01</vOrig></fat></cobr>"), freteCte());
        w->setNumeroNota(QStringLiteral("8101"));
        w->setDataEmissao(QStringLiteral("10/05/2025"));
        w->setValorTotal(QStringLiteral("100.01"));
        w->geraTitulosAutomaticos();
        // The handler is called directly because the button is disabled when the freight closing
        // is on, and a click on a disabled button would do nothing.
        w->sbInserirTituloClick();   // a title typed by hand: the next rebuild discards it
        w->geraTitulosAutomaticos();
        QStringList titulos;
        auto& t = w->RxMTitulos();
        int sequencial = 0;
        for (t.first(); !t.eof(); t.next(), ++sequencial) {
            titulos << t[QStringLiteral("Valor")].asString() + u'|' + t[QStringLiteral("Aprovado")].asString();
            // Numbering must restart at 0 without gaps, which also shows that nothing of the
            // discarded titles is left.
            EXPECT_EQ(t[QStringLiteral("Sequencial")].asInteger(), sequencial);
        }
        EXPECT_EQ(titulos, c.titulos);
        EXPECT_EQ(w->component<platform::ui::SpeedButton>(QStringLiteral("sbInserirTitulo"))->isEnabled(), !c.fechamentoFrete);
    }
}

// A category typed as 0 after the mapping: the remittance column goes with its flag, the hint
// comes back, and nothing of a category is read (the titles as they were).
TEST_F(Apoio, CategoriaZeroDepoisDoMapeamento)
{
    // The flag is switched on in the category before it is chosen; otherwise the remittance column
    // would have no reason to appear and its disappearance later would prove nothing.
    conn().execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET realizar_apontamento_ret_rem = 1"
                                  " WHERE sequencial_categoria_entrada = 3"));
    auto w = janela(cte("<vTPrest>100.00</vTPrest>", "", "<cobr><fat><vOrig>100.00</vOrig></fat></cobr>"), freteCte());
    w->setNumeroNota(QStringLiteral("8101"));
    w->setDataEmissao(QStringLiteral("10/05/2025"));
    auto* grade = w->component<platform::ui::Grid>(QStringLiteral("cxGrid1DBBandedTableView1"));
    auto* dica = w->component<platform::ui::Label>(QStringLiteral("lbPreenchimento"));
    w->DefineCategoria(QStringLiteral("3"));
    ASSERT_EQ(w->RxMemoryData().recordCount(), 1);
    EXPECT_EQ(w->vRealizaApontamentoRetornoNotaRemessa(), 1);
    EXPECT_TRUE(grade->column(QStringLiteral("NotaRemessa"))->visible);
    EXPECT_FALSE(dica->isVisibleTo(w.get()));
    EXPECT_EQ(w->RxMTitulos().recordCount(), 1);
    // A second title as a marker: rebuilding from the CT-e's bill would bring the count back to 1,
    // so a count of 2 after the category changes means the titles were not touched.
    w->sbInserirTituloClick();

    w->DefineCategoria(QStringLiteral("0"));
    EXPECT_EQ(w->vRealizaApontamentoRetornoNotaRemessa(), 0);
    EXPECT_FALSE(grade->column(QStringLiteral("NotaRemessa"))->visible);
    EXPECT_TRUE(dica->isVisibleTo(w.get()));
    EXPECT_EQ(w->RxMTitulos().recordCount(), 2);   // not rebuilt
    EXPECT_EQ(w->RxMemoryData().recordCount(), 1);
    // Zero clears what is shown for a category but not the mapping done with the former one: the
    // row stays, and so does category 3 as the stored code.
    EXPECT_DOUBLE_EQ(w->SeqCategoriaEntrada().toDouble(), 3);
}

// Covers the handlers called directly: a new title takes the sender as its supplier, a change of
// supplier is checked at once, and deleting removes the current title.
TEST_F(Apoio, TitleByHandAndSupplierCheck)
{
    auto w = janela(cte("<vTPrest>100.00</vTPrest>", ""), freteCte());
    w->setDataEmissao(QStringLiteral("10/05/2025"));
    w->sbInserirTituloClick();
    auto& t = w->RxMTitulos();
    ASSERT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t[QStringLiteral("NumeroDuplicata")].asString(), "0");
    EXPECT_EQ(t[QStringLiteral("RazaoSocial")].asString(), "FORNECEDOR DO TESTE");   // the sender shown in the header
    t.edit();
    // The assignment throws and the field goes back to 104, so the title never holds a supplier
    // that does not exist. A valid code also replaces the name shown, as the next assignment
    // checks.
    EXPECT_EQ(erro([&] { t[QStringLiteral("Fornecedor")].setAsFloat(99999); }), "Fornecedor não existe!");
    EXPECT_DOUBLE_EQ(t[QStringLiteral("Fornecedor")].asFloat(), 104);   // refused: the former code stays
    t[QStringLiteral("Fornecedor")].setAsFloat(101);
    EXPECT_EQ(t[QStringLiteral("RazaoSocial")].asString(), "AGROPECUARIA BOA ESPERANCA LTDA");
    t.post();
    w->sbExcluirTituloClick();
    EXPECT_EQ(t.recordCount(), 0);

    auto n = janela(umItem);   // an NF-e's titles are its duplicates: the buttons do nothing
    n->sbInserirTituloClick();
    EXPECT_EQ(n->RxMTitulos().recordCount(), 0);
}

// The titles grid as the user works it: "Inclui Titulo" adds a title and leaves the focus on
// its supplier cell, F3 there lists every supplier and the chosen one takes the title, the
// pop-up menu's "Exclui" removes it.
TEST_F(Apoio, TitulosPelosBotoesMenuEPesquisaDoFornecedor)
{
    auto w = janela(cte("<vTPrest>100.00</vTPrest>", ""), freteCte());
    w->setDataEmissao(QStringLiteral("10/05/2025"));
    EXPECT_EQ(w->component<platform::ui::SpeedButton>(QStringLiteral("sbInserirTitulo"))->text(), QStringLiteral("Inclui Titulo"));
    EXPECT_EQ(w->component<platform::ui::SpeedButton>(QStringLiteral("sbExcluirTitulo"))->text(), QStringLiteral("Exclui Titulo"));
    w->component<platform::ui::SpeedButton>(QStringLiteral("sbInserirTitulo"))->click();
    auto& t = w->RxMTitulos();
    ASSERT_EQ(t.recordCount(), 1);
    platform::ui::Grid* g = w->component<platform::ui::Grid>(QStringLiteral("cxGrid2DBTableView1"));
    ASSERT_NE(g->focusedColumn(), nullptr);
    EXPECT_EQ(g->focusedColumn()->fieldName, QStringLiteral("Fornecedor"));

    // The window reaches the search form through the global pointer, which here refers to a local
    // object. It is set back to null once the key has been handled, before the object goes out of
    // scope, so that no later test finds a dangling pointer.
    TF_PesquisaGlobal5 pesquisa(nullptr);
    F_PesquisaGlobal5 = &pesquisa;
    QStringList fornecedores;
    // Stands in for the user while the form is open: it reads the whole list, then places the
    // query's cursor on supplier 101. Answering Ok makes the window take the row under the cursor,
    // so locate has to come last.
    korva::test::ui::modal().when(QStringLiteral("F_PesquisaGlobal5"), [&](platform::ui::Form& p) {
        auto& s = static_cast<TF_PesquisaGlobal5&>(p);
        for (s.Query().first(); !s.Query().eof(); s.Query().next())
            fornecedores << s.Query().field(0).asString();
        EXPECT_TRUE(s.Query().locate(QStringLiteral("Código"), 101));
        return platform::ui::ModalResult::Ok;
    });
    QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    // sendEvent delivers the key at once and returns after it is handled, so the search has
    // opened, been answered and closed by the next line. It goes to the grid's view, the widget
    // that would have the keyboard.
    QCoreApplication::sendEvent(g->view(), &f3);
    F_PesquisaGlobal5 = nullptr;
    // Checks for two known suppliers instead of a fixed list, so other suppliers in the demo data
    // do not matter. 104 is the title's present supplier and 101 the one chosen.
    EXPECT_TRUE(fornecedores.contains(QStringLiteral("101")) && fornecedores.contains(QStringLiteral("104")));
    if (t.isEditing())
        t.post();
    EXPECT_DOUBLE_EQ(t[QStringLiteral("Fornecedor")].asFloat(), 101);
    EXPECT_EQ(t[QStringLiteral("RazaoSocial")].asString(), "AGROPECUARIA BOA ESPERANCA LTDA");

    // Menu entries are found by object name and triggered, which runs the same action as choosing
    // them without opening the pop-up menu.
    auto* exclui = w->findChild<QAction*>(QStringLiteral("ExcluiTitulo1"));
    ASSERT_NE(exclui, nullptr);
    exclui->trigger();
    EXPECT_EQ(t.recordCount(), 0);
}

// ---------------------------------------------------------------- cost distribution

TEST_F(Apoio, DistributionRowChecks)
{
    auto w = janela(umItem);
    auto& d = w->RxMemoryData();
    d.append();
    d[QStringLiteral("id_item")].setAsInteger(1);
    d[QStringLiteral("ProdutoPara")].setAsString(QStringLiteral("1008"));   // a direct-application material
    ASSERT_EQ(d[QStringLiteral("AplicacaoDireta")].asInteger(), 1);
    // The scroll handler is called by hand to bring the box in line with the row's present
    // material, which was assigned without leaving the row.
    w->RxMemoryDataAfterScroll();
    EXPECT_FALSE(w->component<platform::ui::GroupBox>(QStringLiteral("GBDistribuicao"))->isHidden());

    w->BIncluirDistribuicaoClick();
    auto& c = w->RxMDistribuicaoCusto();
    ASSERT_EQ(c.recordCount(), 1);
    EXPECT_EQ(c[QStringLiteral("ProdutoPara")].asString(), "1008");
    c.edit();
    EXPECT_EQ(erro([&] { c[QStringLiteral("CodigoContaContabil")].setAsFloat(99999); }), "Conta Contábil não existe!");
    EXPECT_TRUE(c[QStringLiteral("CodigoContaContabil")].isNull());
    // A valid account is set before the post is tried, so that the missing value is what the post
    // complains about. The failed post leaves the row open for editing, and the value can be
    // supplied without another edit().
    c[QStringLiteral("CodigoContaContabil")].setAsFloat(4203);
    EXPECT_EQ(c[QStringLiteral("ContaContabil")].asString(), "DESPESAS ADMINISTRATIVAS");
    EXPECT_EQ(erro([&] { c[QStringLiteral("CodigoObjetoCusto")].setAsString(QStringLiteral("987654")); }),
              "Objeto de Custo não existe!");
    EXPECT_EQ(erro([&] { c.post(); }), "É necessário informar o Valor! ");
    c[QStringLiteral("Valor")].setAsFloat(10);
    c.post();

    // another item's material hides its rows; a stocked one hides the box
    d.append();
    d[QStringLiteral("ProdutoPara")].setAsString(QStringLiteral("1002"));
    w->RxMemoryDataAfterScroll();
    EXPECT_TRUE(w->component<platform::ui::GroupBox>(QStringLiteral("GBDistribuicao"))->isHidden());
}

// The distribution grid as the user works it: "Inclui Distribuição Financeira" adds a row
// and leaves the focus on its account cell; F3 there lists the accounts of the material's
// group, F3 on the cost-object cell the user's cost objects the account allows; the pop-up
// menu's "Exclui" removes the row and its "Modifica" stays hidden.
TEST_F(Apoio, DistribuicaoPelosBotoesMenuEPesquisas)
{
    auto w = janela(umItem);
    EXPECT_EQ(w->component<platform::ui::SpeedButton>(QStringLiteral("BIncluirDistribuicao"))->text(), QStringLiteral("Inclui Distribuição Financeira"));
    EXPECT_EQ(w->component<platform::ui::SpeedButton>(QStringLiteral("BExcluirDistribuicao"))->text(), QStringLiteral("Exclui Distribuição Financeira"));
    auto& d = w->RxMemoryData();
    d.append();
    d[QStringLiteral("id_item")].setAsInteger(1);
    d[QStringLiteral("ProdutoPara")].setAsString(QStringLiteral("1008"));   // gloves: family 10, group 1
    if (d.isEditing())
        d.post();
    w->RxMemoryDataAfterScroll();
    w->component<platform::ui::SpeedButton>(QStringLiteral("BIncluirDistribuicao"))->click();
    auto& c = w->RxMDistribuicaoCusto();
    ASSERT_EQ(c.recordCount(), 1);
    platform::ui::Grid* g = w->component<platform::ui::Grid>(QStringLiteral("cxGridDistribuicao"));
    ASSERT_NE(g->focusedColumn(), nullptr);
    EXPECT_EQ(g->focusedColumn()->fieldName, QStringLiteral("CodigoContaContabil"));

    TF_PesquisaGlobal5 pesquisa(nullptr);
    F_PesquisaGlobal5 = &pesquisa;
    // The column and value that the simulated user picks. It is changed between the two searches,
    // and the handler reads it by reference when the form opens.
    struct Escolha {
        const char* coluna;
        QVariant valor;
    } escolha{"Conta Contábil", QStringLiteral("3102")};
    QStringList listados;
    // Prepares the answer to the next search and is called before each F3. The list is cleared
    // when the form opens, so listados holds the rows of the latest search alone.
    const auto escolhe = [&] {
        tui::modal().when(QStringLiteral("F_PesquisaGlobal5"), [&](platform::ui::Form& p) {
            auto& s = static_cast<TF_PesquisaGlobal5&>(p);
            listados.clear();
            for (s.Query().first(); !s.Query().eof(); s.Query().next())
                listados << s.Query().field(0).asString();
            // The column titles carry accents and are stored as UTF-8, hence fromUtf8; fromLatin1
            // would spoil "Código" and the column would not be found.
            EXPECT_TRUE(s.Query().locate(QString::fromUtf8(escolha.coluna), escolha.valor));
            return platform::ui::ModalResult::Ok;
        });
    };
    escolhe();
    QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    QCoreApplication::sendEvent(g->view(), &f3);
    EXPECT_EQ(listados, (QStringList{"3101", "3102"}));   // the accounts linked to the group
    EXPECT_DOUBLE_EQ(c[QStringLiteral("CodigoContaContabil")].asFloat(), 3102);
    EXPECT_EQ(c[QStringLiteral("ContaContabil")].asString(), "CUSTOS DE PRODUCAO");

    // Account 3102 names cost objects 10 and 11: only those, of the user's.
    escolha = {"Código", 11};
    escolhe();
    // F3 acts on the focused column, so the focus moves to the cost object before the same key
    // event is sent again.
    g->setFocusedColumn(g->column(QStringLiteral("CodigoObjetoCusto")));
    QCoreApplication::sendEvent(g->view(), &f3);
    F_PesquisaGlobal5 = nullptr;
    EXPECT_EQ(listados, (QStringList{"10", "11"}));
    EXPECT_EQ(c[QStringLiteral("CodigoObjetoCusto")].asString(), "11");
    EXPECT_FALSE(c[QStringLiteral("ObjetoCusto")].asString().isEmpty());
    // The value is given before posting because a distribution row without one is refused.
    c[QStringLiteral("Valor")].setAsFloat(10);
    c.post();

    // The action must exist and be invisible; looking it up first keeps a renamed action from
    // passing as a hidden one.
    auto* modifica = w->findChild<QAction*>(QStringLiteral("ModificaDistribuicao1"));
    ASSERT_NE(modifica, nullptr);
    EXPECT_FALSE(modifica->isVisible());
    auto* exclui = w->findChild<QAction*>(QStringLiteral("ExcluiDistribuicao1"));
    ASSERT_NE(exclui, nullptr);
    exclui->trigger();
    EXPECT_EQ(c.recordCount(), 0);
}

// F3 in the "Almox" cell lists the company's active warehouses that stock the row's
// material; the chosen one goes into the row.
TEST_F(Apoio, AlmoxarifadoPelaPesquisaDaGrade)
{
    for (const char* sql : {"INSERT INTO korva_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa, ativo)"
                            " VALUES (91, 'ALMOXARIFADO DESATIVADO', 1, 0)",
                            "INSERT INTO korva_mat.estoque (codigo_material, codigo_almoxarifado, ativo) VALUES (1008, 91, '1')",
                            "INSERT INTO korva_mat.estoque (codigo_material, codigo_almoxarifado, ativo) VALUES (1008, 2, '1')",
                            "INSERT INTO korva_mat.estoque (codigo_material, codigo_almoxarifado, ativo) VALUES (1008, 3, '1')"})
        conn().execute(QString::fromLatin1(sql));
    auto w = janela(umItem);
    auto& d = w->RxMemoryData();
    d.append();
    d[QStringLiteral("id_item")].setAsInteger(1);
    d[QStringLiteral("ProdutoPara")].setAsString(QStringLiteral("1008"));
    if (d.isEditing())
        d.post();
    TF_PesquisaGlobal5 pesquisa(nullptr);
    F_PesquisaGlobal5 = &pesquisa;
    QStringList almoxarifados;
    tui::modal().when(QStringLiteral("F_PesquisaGlobal5"), [&](platform::ui::Form& p) {
        auto& s = static_cast<TF_PesquisaGlobal5&>(p);
        for (s.Query().first(); !s.Query().eof(); s.Query().next())
            almoxarifados << s.Query().field(0).asString() + u'|' + s.Query().field(1).asString();
        EXPECT_TRUE(s.Query().locate(QStringLiteral("Código"), 3));
        return platform::ui::ModalResult::Ok;
    });
    platform::ui::Grid* g = w->component<platform::ui::Grid>(QStringLiteral("cxGrid1DBBandedTableView1"));
    // The warehouse column has to be focused first, since F3 opens the search that belongs to the
    // focused cell.
    g->setFocusedColumn(g->column(QStringLiteral("CodigoAlmoxarifado")));
    QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    QCoreApplication::sendEvent(g->view(), &f3);
    F_PesquisaGlobal5 = nullptr;
    // company 1 only (not 2, CUIABA), active only (not 91)
    EXPECT_EQ(almoxarifados, (QStringList{"1|ALMOXARIFADO CENTRAL", "3|ALMOXARIFADO DE EMBALAGENS"}));
    EXPECT_DOUBLE_EQ(d[QStringLiteral("CodigoAlmoxarifado")].asFloat(), 3);
}

// Every search list of the window opens on the demo database with its code first and a
// second column; a cancelled search answers an empty text; an unknown kind opens nothing.
TEST_F(Apoio, TodasAsPesquisasAbrem)
{
    auto w = janela(umItem);
    auto& d = w->RxMemoryData();
    d.append();
    d[QStringLiteral("id_item")].setAsInteger(1);
    d[QStringLiteral("CfopDe")].setAsString(QStringLiteral("5102"));
    d[QStringLiteral("ProdutoPara")].setAsString(QStringLiteral("1008"));
    if (d.isEditing())
        d.post();
    // Shows the distribution box for the material and adds a row with account 3102. Some searches
    // take their filter from the current rows, the cost objects from this account, so both
    // datasets need a current row before the loop.
    w->RxMemoryDataAfterScroll();
    w->BIncluirDistribuicaoClick();
    w->RxMDistribuicaoCusto().edit();
    w->RxMDistribuicaoCusto()[QStringLiteral("CodigoContaContabil")].setAsFloat(3102);
    TF_PesquisaGlobal5 pesquisa(nullptr);
    F_PesquisaGlobal5 = &pesquisa;
    // Kinds 0 to 10 must each open the form once. 11 lies just past the last one and must return
    // without opening anything, so a new search kind means moving both limits used in the loop.
    for (int tipo = 0; tipo <= 11; ++tipo) {
        int abertas = 0, colunas = 0;
        if (tipo <= 10)
            tui::modal().when(QStringLiteral("F_PesquisaGlobal5"), [&](platform::ui::Form& p) {
                ++abertas;
                colunas = int(static_cast<TF_PesquisaGlobal5&>(p).Query().fieldCount());
                return platform::ui::ModalResult::Cancel;
            });
        // Starts with a text that no search returns, so an empty result proves that the call
        // really answered and the variable was not simply left as it was.
        QString codigo = QStringLiteral("?");
        EXPECT_EQ(erro([&] { codigo = w->retornaPesquisa(tipo); }), "(sem erro)") << "kind " << tipo;
        EXPECT_EQ(codigo, QString()) << "kind " << tipo;
        EXPECT_EQ(abertas, tipo <= 10 ? 1 : 0) << "kind " << tipo;
        if (tipo <= 10)
            EXPECT_GE(colunas, 2) << "kind " << tipo;
    }
    F_PesquisaGlobal5 = nullptr;
}

// F3 on a tax code's cell clicks its button, in a CT-e too; with the entry-tax rules it opens
// nothing.
TEST_F(Apoio, F3NoCfopDoCTeAbreAPesquisa)
{
    TF_PesquisaGlobal5 pesquisa(nullptr);
    F_PesquisaGlobal5 = &pesquisa;
    for (const bool regras : {false, true}) {
        auto w = janela(cte("<vTPrest>100.00</vTPrest>", ""), freteCte(3, regras ? QDate(2024, 6, 1) : antesDasRegras));
        // Confirms that the entry date put the window in the intended mode; without this, the
        // count of searches could be right for the wrong reason.
        ASSERT_EQ(w->vImpostoEntradaAutomatico(), regras);
        w->RxMemoryData().append();
        w->RxMemoryData()[QStringLiteral("id_item")].setAsInteger(0);
        w->RxMemoryData().post();
        int abertas = 0;
        if (!regras)
            tui::modal().when(QStringLiteral("F_PesquisaGlobal5"), [&](platform::ui::Form&) {
                ++abertas;
                return platform::ui::ModalResult::Cancel;
            });
        platform::ui::Grid* g = w->component<platform::ui::Grid>(QStringLiteral("cxGrid1DBBandedTableView1"));
        g->setFocusedColumn(g->column(QStringLiteral("CfopPara")));
        QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
        QCoreApplication::sendEvent(g->view(), &f3);
        EXPECT_EQ(abertas, regras ? 0 : 1) << regras;
    }
    F_PesquisaGlobal5 = nullptr;
}

// An order chosen with "..." beside the memo refreshes every item's material data under it:
// both boxes of material 1002, requested for direct application from warehouse 1 on order
// 2026/7320, take it, not only the current one.
TEST_F(Apoio, OrdemEscolhidaAtualizaTodosOsItens)
{
    auto w = janela(umItem);
    w->component<platform::ui::DateEdit>(QStringLiteral("edt_Data"))->setDate(QDate::currentDate());
    auto& d = w->RxMemoryData();
    for (int i = 1; i <= 2; ++i) {
        d.append();
        d[QStringLiteral("id_item")].setAsInteger(i);
        d[QStringLiteral("ProdutoValor")].setAsFloat(100);
        d[QStringLiteral("ProdutoPara")].setAsString(QStringLiteral("1002"));
        if (d.isEditing())
            d.post();
    }
    // Shows that without an order neither row is a direct application, so the 1 found later can
    // only come from the order chosen.
    for (d.first(); !d.eof(); d.next())
        ASSERT_EQ(d[QStringLiteral("AplicacaoDireta")].asInteger(), 0);
    d.first();
    // This button opens F_PesquisaGlobal, a different form from that of the grid searches, and the
    // test sets no global pointer for it.
    tui::modal().when(QStringLiteral("F_PesquisaGlobal"), [&](platform::ui::Form& f) {
        auto& p = static_cast<TF_PesquisaGlobal&>(f);
        EXPECT_TRUE(p.Query().locate(QStringLiteral("Documento"), QStringLiteral("2026/7320")));
        return platform::ui::ModalResult::Ok;
    });
    w->B_OrdemCompraClick();
    EXPECT_EQ(w->component<platform::ui::Memo>(QStringLiteral("Memo_OrdemCompra"))->toPlainText(), QStringLiteral("2026/7320"));
    for (d.first(); !d.eof(); d.next()) {
        EXPECT_EQ(d[QStringLiteral("AplicacaoDireta")].asInteger(), 1) << d[QStringLiteral("id_item")].asInteger();
        EXPECT_DOUBLE_EQ(d[QStringLiteral("CodigoAlmoxarifado")].asFloat(), 1) << d[QStringLiteral("id_item")].asInteger();
    }
}

// A material typed in the grid first reads every item's material data again: with order
// 2026/7320 typed in the memo, the other box of material 1002 becomes a direct application
// from warehouse 1; the typed row takes its new material.
TEST_F(Apoio, MaterialDigitadoNaGradeAtualizaTodosOsItens)
{
    auto w = janela(umItem);
    w->component<platform::ui::DateEdit>(QStringLiteral("edt_Data"))->setDate(QDate::currentDate());
    auto& d = w->RxMemoryData();
    for (int i = 1; i <= 2; ++i) {
        d.append();
        d[QStringLiteral("id_item")].setAsInteger(i);
        d[QStringLiteral("ProdutoValor")].setAsFloat(100);
        d[QStringLiteral("ProdutoPara")].setAsString(QStringLiteral("1002"));
        if (d.isEditing())
            d.post();
    }
    // The order is entered after both rows have read their material, so they still hold the data
    // found without it until something refreshes them.
    w->component<platform::ui::Memo>(QStringLiteral("Memo_OrdemCompra"))->setPlainText(QStringLiteral("2026/7320"));
    platform::ui::Grid* g = w->component<platform::ui::Grid>(QStringLiteral("cxGrid1DBBandedTableView1"));
    int coluna = -1;
    // setData needs a column number, so the column is found by field name. The test then survives
    // a change in the order of the columns.
    for (int i = 0; i < g->model()->columnCount(); ++i)
        if (g->model()->columnAt(i)->fieldName == QLatin1String("ProdutoPara"))
            coluna = i;
    ASSERT_GE(coluna, 0);
    ASSERT_TRUE(d.locate(QStringLiteral("id_item"), 1));
    const int linha = d.currentRow();
    EXPECT_TRUE(g->model()->setData(g->model()->index(linha, coluna), QStringLiteral("1003"), Qt::EditRole));
    if (d.isEditing())
        d.post();
    // Each row is found again by id_item, because the refresh walks through the dataset and the
    // cursor need not be where it was.
    ASSERT_TRUE(d.locate(QStringLiteral("id_item"), 1));
    EXPECT_EQ(d[QStringLiteral("ProdutoPara")].asString(), QStringLiteral("1003"));
    ASSERT_TRUE(d.locate(QStringLiteral("id_item"), 2));
    EXPECT_EQ(d[QStringLiteral("AplicacaoDireta")].asInteger(), 1);
    EXPECT_DOUBLE_EQ(d[QStringLiteral("CodigoAlmoxarifado")].asFloat(), 1);
}

// The purchasing module's order items (created by its own schema when it is there).
void garanteItensCompra(platform::db::Connection& c)
{
    try {
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_compra"));
    } catch (const platform::db::Error&) {
        c.execute(QStringLiteral("CREATE TABLE korva_mat.item_compra (id_item_compra NUMBER(10) PRIMARY KEY,"
                                 " ano_ordem_compra NUMBER(4), numero_ordem_compra NUMBER(10) NOT NULL,"
                                 " codigo_material NUMBER(10) NOT NULL, valor_total NUMBER(15,2) DEFAULT 0)"));
    }
    try {
        // Counting the column, not the rows, makes the statement fail when the column does not
        // exist.
        c.scalar(QStringLiteral("SELECT COUNT(ano_ordem_compra) FROM korva_mat.ordem_compra"));
    } catch (const platform::db::Error&) {
        c.execute(QStringLiteral("ALTER TABLE korva_mat.ordem_compra ADD (ano_ordem_compra NUMBER(4))"));
    }
}

// Two typed orders whose items of a direct-application material were requested for two
// commitments (700.00 and 300.00): the item's value, discount and freight are shared 0.7 /
// 0.3, each share rounded to the cent.
TEST_F(Apoio, DistributionFromTheTypedOrders)
{
    garanteItensCompra(conn());
    // Each tuple gives item id, order number, ordered value, commitment and cost object. An objeto
    // of 0 means none and is stored as null, which is why the 4203 row is expected with an empty
    // cost object.
    for (const auto& [id, numero, valor, empenho, objeto] :
         std::vector<std::tuple<int, int, double, const char*, int>>{{95001, 501, 700, "4203", 0}, {95002, 502, 300, "3102", 11}}) {
        conn().execute(QStringLiteral("INSERT INTO korva_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra,"
                                      " codigo_material, valor_total) VALUES (:1, 2025, :2, 1008, :3)"),
                       {id, numero, valor});
        conn().execute(QStringLiteral("INSERT INTO korva_mat.solicitacao_compra (id_solicitacao_compra, id_item_compra,"
                                      " codigo_material, tipo, codigo_empenho, codigo_objeto_custo) VALUES (:1, :2, 1008, 2, :3, :4)"),
                       {id, id, QString::fromLatin1(empenho), objeto > 0 ? QVariant(objeto) : QVariant()});
    }
    auto w = janela(umItem);
    // One order per line, written year/number. The line break at the end leaves an empty last
    // line, which must not count as an order.
    w->component<platform::ui::Memo>(QStringLiteral("Memo_OrdemCompra"))->setPlainText(QStringLiteral("2025/501\n2025/502\n"));
    auto& d = w->RxMemoryData();
    d.append();
    d[QStringLiteral("id_item")].setAsInteger(1);
    d[QStringLiteral("ProdutoValor")].setAsFloat(1000);
    d[QStringLiteral("DescontoItem")].setAsFloat(10);
    d[QStringLiteral("ValorFrete")].setAsFloat(5);
    d[QStringLiteral("ProdutoPara")].setAsString(QStringLiteral("1008"));
    if (d.isEditing())
        d.post();
    ASSERT_EQ(d[QStringLiteral("AplicacaoDireta")].asInteger(), 1);   // requested for direct application
    w->geraRateioOrdemCompra();
    QStringList linhas;
    auto& c = w->RxMDistribuicaoCusto();
    for (c.first(); !c.eof(); c.next())
        linhas << c[QStringLiteral("CodigoContaContabil")].asString() + u'|' + c[QStringLiteral("ContaContabil")].asString() + u'|'
                + c[QStringLiteral("CodigoObjetoCusto")].asString() + u'|' + c[QStringLiteral("Valor")].asString();
    // The amount shared is 1000 - 10 + 5 = 995: 0.3 gives 298.50 and 0.7 gives 696.50. The row of
    // 3102 comes first although its order was typed second.
    EXPECT_EQ(linhas, (QStringList{"3102|CUSTOS DE PRODUCAO|11|298,5", "4203|DESPESAS ADMINISTRATIVAS||696,5"}));
    w->geraRateioOrdemCompra();   // never rebuilt once it has rows
    EXPECT_EQ(c.recordCount(), 2);

    auto vazio = janela(umItem);   // without typed orders nothing is distributed
    vazio->RxMemoryData().append();
    vazio->RxMemoryData()[QStringLiteral("ProdutoPara")].setAsString(QStringLiteral("1008"));
    if (vazio->RxMemoryData().isEditing())
        vazio->RxMemoryData().post();
    // The same material without orders in the memo: the call must end quietly and leave the
    // distribution empty.
    vazio->geraRateioOrdemCompra();
    EXPECT_EQ(vazio->RxMDistribuicaoCusto().recordCount(), 0);
}

// The save's routine of the delivered orders: every item of a delivered order takes as
// received the stock quantity of its material over the invoices that delivered the order.
TEST_F(Apoio, DeliveredOrdersTakeTheReceivedQuantities)
{
    garanteItensCompra(conn());
    try {
        // WHERE 1 = 0 returns no row, yet the statement still has to name an existing column, so
        // it fails exactly when the column has to be added.
        conn().scalar(QStringLiteral("SELECT quantidade_recebida FROM korva_mat.item_compra WHERE 1 = 0"));
    } catch (const platform::db::Error&) {
        conn().execute(QStringLiteral("ALTER TABLE korva_mat.item_compra ADD (quantidade_recebida NUMBER(15,4) DEFAULT 0)"));
    }
    for (int n : {96001, 96002})
        conn().execute(QStringLiteral("INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor,"
                                      " nota_entrada, serie, data_entrada, situacao) VALUES (:1, 1, 102, :2, '1', TRUNC(SYSDATE), 'A')"),
                       {n, QString::number(n)});
    // Tuples of item id, invoice, material and quantity. The 7 of material 1003 is on the same
    // invoice as the 40 of 1002 and would show up in the total if the material were ignored.
    const std::vector<std::tuple<int, int, int, double>> itens{{97001, 96001, 1002, 40}, {97002, 96002, 1002, 25},
                                                               {97003, 96001, 1003, 7}};
    for (const auto& [id, nota, material, qtd] : itens)
        conn().execute(QStringLiteral("INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada,"
                                      " codigo_material, quantidade_und) VALUES (:1, :2, :3, :4)"),
                       {id, nota, material, qtd});
    // Order 701 is delivered by both invoices and 702 by the second alone. The ids are built as
    // invoice x 10 + order, giving 960711, 960721 and 960722, which do not clash.
    for (const auto& [nota, ordem] : std::vector<std::pair<int, int>>{{96001, 701}, {96002, 701}, {96002, 702}})
        conn().execute(QStringLiteral("INSERT INTO korva_mat.ordem_compra_entregue (id_ordem_compra_entregue, sequencial_nota_entrada,"
                                      " numero_ordem_compra) VALUES (:1, :2, :3)"),
                       {nota * 10 + ordem, nota, ordem});
    // One item of material 1002 in each of three orders. 703 has no delivery at all, so its item
    // must keep 0.
    for (const auto& [id, ordem, material] : std::vector<std::tuple<int, int, int>>{{98001, 701, 1002}, {98002, 702, 1002}, {98003, 703, 1002}})
        conn().execute(QStringLiteral("INSERT INTO korva_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra,"
                                      " codigo_material) VALUES (:1, 2025, :2, :3)"),
                       {id, ordem, material});
    conn().execute(QStringLiteral("BEGIN korva_mat.pkg_nota_entrada.AtualizaOrdemCompra(:1); END;"), {96001});
    auto recebido = [&](int id) {
        return conn().scalar(QStringLiteral("SELECT quantidade_recebida FROM korva_mat.item_compra WHERE id_item_compra = :1"), {id})
            .toDouble();
    };
    // 40 from invoice 96001 plus 25 from 96002. The call names the first invoice only, yet the
    // quantity of the other one counts because it delivered the same order.
    EXPECT_DOUBLE_EQ(recebido(98001), 65);   // order 701: both invoices delivered it
    EXPECT_DOUBLE_EQ(recebido(98002), 0);    // order 702 is not one of this invoice's
    EXPECT_DOUBLE_EQ(recebido(98003), 0);
    // An invoice number that does not exist must raise an error and not pass as an invoice without
    // orders.
    EXPECT_THROW(conn().execute(QStringLiteral("BEGIN korva_mat.pkg_nota_entrada.AtualizaOrdemCompra(:1); END;"), {-1}),
                 platform::db::Error);
}

// The account and its description are placed in the window's public members before the call, as
// the batch is expected to do. The row is created for material 1010, which the mapping gave to the
// freight item.
TEST_F(Apoio, MultiCteBatchAddsItsAccount)
{
    auto w = janela(cte("<vTPrest>1450.005</vTPrest>", "<ICMS00><CST>00</CST></ICMS00>"), freteCte());
    w->buscaDeParaCategoria();
    w->MultiCte_CONTA = 4203;
    w->MultiCte_DESCR_CONTA_CONTABIL_MC = QStringLiteral("(4203) DESPESAS ADMINISTRATIVAS");
    w->geraRateioMultiCte();
    EXPECT_EQ(w->RxMDistribuicaoCusto().recordCount(), 0);   // only inside the batch
    // The batch state lives outside the window, so it has to be ended as well as started; left on,
    // it would change what later windows in the same run do.
    nota_entrada::IniciaMultiCTeEmLote();
    w->geraRateioMultiCte();
    nota_entrada::EncerraMultiCTeEmLote();
    auto& c = w->RxMDistribuicaoCusto();
    ASSERT_EQ(c.recordCount(), 1);
    EXPECT_EQ(c[QStringLiteral("ProdutoPara")].asString(), "1010");
    EXPECT_EQ(c[QStringLiteral("ContaContabil")].asString(), "(4203) DESPESAS ADMINISTRATIVAS");
    EXPECT_EQ(c[QStringLiteral("CodigoObjetoCusto")].asString(), "");
    // The CT-e's 1450.005 must come out as 1450.00: the half cent is not rounded up.
    EXPECT_DOUBLE_EQ(c[QStringLiteral("Valor")].asFloat(), 1450.00);
}

// ---------------------------------------------------------------- referenced documents

class Referenciados : public Apoio {
protected:
    // Adds one referenced document as the user's list would hold it and posts it, so that each
    // call leaves a finished row. An empty text stands for something the document does not give.
    void documento(TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo& w, double nota, const char* data, const char* especie,
                   const char* serie, const char* chave, const char* mod, const char* valor)
    {
        auto& r = w.RxMemoryDocRelacionados();
        r.append();
        r[QStringLiteral("Nota")].setAsFloat(nota);
        r[QStringLiteral("DataEmissao")].setAsString(QString::fromLatin1(data));
        r[QStringLiteral("especie")].setAsString(QString::fromLatin1(especie));
        r[QStringLiteral("serie")].setAsString(QString::fromLatin1(serie));
        r[QStringLiteral("chaveacesso")].setAsString(QString::fromLatin1(chave));
        r[QStringLiteral("Mod")].setAsString(QString::fromLatin1(mod));
        r[QStringLiteral("Valor")].setAsString(QString::fromLatin1(valor));
        r.post();
    }
    // Reads back what was saved for an invoice, one text per row in id order, with the nine
    // columns joined by "|" and nulls left empty. A row with nothing but its type thus reads
    // "I||||||||".
    QStringList gravados(double nota)
    {
        QStringList l;
        auto st = conn().prepare(QStringLiteral(
            "SELECT tipo, modelo, chave_acesso, nota_entrada_relacionada, nota_saida_relacionada, id_nota_fiscal_produtor,"
            " numero_documento, serie, TO_CHAR(data_emissao, 'DD/MM/YYYY') FROM korva_mat.nota_entrada_documentos"
            " WHERE sequencial_nota_entrada = :1 ORDER BY id_nota_entrada_documentos"));
        st->bind(0, nota);
        st->execute();
        while (st->next()) {
            QStringList c;
            // The 9 is the number of columns in the SELECT above; a column added there must be
            // counted here and added to the expected texts.
            for (int i = 0; i < 9; ++i)
                c << st->asString(i);
            l << c.join(u'|');
        }
        return l;
    }
};

// Covers the ways a reference is resolved: by access key to an outgoing invoice of the company, by
// number, series, date and value to a producer's invoice, and otherwise by keeping the typed data
// under type I.
TEST_F(Referenciados, ResolvedByKeyOrAsAProducerInvoice)
{
    const QString saida = QStringLiteral("50250512345678000195550010000099011000000011");
    conn().execute(QStringLiteral("INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, sequencial_nota, chave_acesso,"
                                  " tipo_documento) VALUES (9901, 1, 77001, :1, 1)"),
                   {saida});
    conn().execute(QStringLiteral("INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, sequencial_nota, chave_acesso,"
                                  " tipo_documento) VALUES (9902, 2, 77002, :1, 0)"),
                   {QStringLiteral("50250512345678000195550010000099021000000022")});
    // Two producer invoices alike in everything but id and value. Only the value can tell which
    // one a reference means, so 2300.50 must lead to 9802 and 1500.00 to 9801.
    for (const auto& [id, valor] : std::vector<std::pair<int, double>>{{9801, 1500.00}, {9802, 2300.50}})
        conn().execute(QStringLiteral("INSERT INTO korva_pec.nota_fiscal_produtor (id_nota_fiscal_produtor, id_recebimento_gado,"
                                      " numero_nota_fiscal_produtor, especie, serie, data_emissao, valor_total)"
                                      " VALUES (:1, 1, '455', 'NFP', '1', TO_DATE('02/05/2025', 'DD/MM/YYYY'), :2)"),
                       {id, valor});
    conn().execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET relacionar_documentos = 1"
                                  " WHERE sequencial_categoria_entrada = 3"));
    auto w = janela(cte("<vTPrest>10.00</vTPrest>", ""), freteCte());
    documento(*w, 99001, "", "NFe", "", saida.toLatin1().constData(), "NFe", "");
    documento(*w, 0, "", "NFe", "", "50250512345678000195550010000099021000000022", "NFe", "");   // of company 2
    documento(*w, 455, "02/05/2025", "NFP", "1", "", "04", "2300.50");
    // The model is given as "4" here and as "04" above; both must be taken as a producer's
    // invoice.
    documento(*w, 455, "02/05/2025", "NFP", "1", "", "4", "1500.00");
    documento(*w, 456, "03/05/2025", "NFP", "1", "", "04", "0");
    documento(*w, 77, "04/05/2025", "NF", "2", "", "01", "10.00");
    documento(*w, 88, "05/05/2025", "CT", "3", "", "57", "10.00");
    w->gravaDocumentosReferenciados(555001);
    // A key that is found stores the invoice's sequence, 77001, and not the number 99001 listed
    // with it. The key of the other company leaves a row with its type alone. Number 456 matches
    // no producer invoice and keeps its number, series and date. Model 57 is given no model name,
    // unlike 04 and 01.
    EXPECT_EQ(gravados(555001),
              (QStringList{"S|NFE|" + saida + "||77001||||", "I||||||||", "R|NFP||||9802|||", "R|NFP||||9801|||",
                           "I|NFP|||||456|1|03/05/2025", "I|NF|||||77|2|04/05/2025", "I||||||88|3|05/05/2025"}));
}

TEST_F(Referenciados, NothingForACategoryThatRelatesNoDocuments)
{
    auto w = janela(cte("<vTPrest>10.00</vTPrest>", ""), freteCte(2));
    documento(*w, 455, "02/05/2025", "NFP", "1", "", "04", "0");
    w->gravaDocumentosReferenciados(555002);
    EXPECT_TRUE(gravados(555002).isEmpty());
}

// ---------------------------------------------------------------- CT-e import parameters

TEST_F(Apoio, CTeParameterWrittenOnceAndFoundWhateverTheCase)
{
    auto w = janela(cte("<vTPrest>10.00</vTPrest>", ""), freteCte());
    auto& a = w->RxMemoryDataAux();
    // Adds a complete freight row to the auxiliary dataset, the source of what gravaParametrosCte
    // writes. Only the description varies, so any difference in what is saved comes from it.
    auto linha = [&](const char* descricao) {
        a.append();
        a[QStringLiteral("ProdutoDescricao")].setAsString(QString::fromLatin1(descricao));
        a[QStringLiteral("ProdutoPara")].setAsString(QStringLiteral("1010"));
        a[QStringLiteral("UnidadeMaterial")].setAsString(QStringLiteral("UN"));
        a[QStringLiteral("IcmsPara")].setAsString(QStringLiteral("000"));
        a[QStringLiteral("AliquotaIcms")].setAsFloat(12);
        a[QStringLiteral("IpiPara")].setAsString(QStringLiteral("003"));
        a[QStringLiteral("CofinsPara")].setAsString(QStringLiteral("50"));
        a[QStringLiteral("AliquotaPis")].setAsFloat(1.65);
        a[QStringLiteral("AliquotaCofins")].setAsFloat(7.6);
        a.post();
    };
    // Counts by the upper-case text, so the count also shows that "Frete Peso" was stored in
    // capitals.
    auto contagem = [&] {
        return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.parametro_import_xml_cte"
                                            " WHERE sequencial_categoria_entrada = 3 AND material_descricao_de = 'FRETE PESO'"))
            .toInt();
    };
    linha("Frete Peso");
    w->gravaParametrosCte();
    EXPECT_EQ(contagem(), 1);
    linha("Pedagio");   // a second description of the same save is written too
    // The first row is still in the dataset, so this save meets "Frete Peso" a second time. The
    // final count of 1 covers this repetition too.
    w->gravaParametrosCte();
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.parametro_import_xml_cte"
                                           " WHERE material_descricao_de = 'PEDAGIO'")).toInt(),
              1);

    // A new window has nothing in memory from the first, so whatever it finds was read from the
    // table.
    auto outra = janela(cte("<vTPrest>10.00</vTPrest>", ""), freteCte());
    outra->abreParametrosCte(QStringLiteral("frete PESO"));
    EXPECT_FALSE(outra->Q_parametros_cte().isEmpty());
    outra->RxMemoryDataAux().append();
    outra->RxMemoryDataAux()[QStringLiteral("ProdutoDescricao")].setAsString(QStringLiteral("frete PESO"));
    outra->RxMemoryDataAux().post();
    // The third spelling, "frete PESO", must be recognised as the parameter already stored,
    // leaving the count at 1.
    outra->gravaParametrosCte();
    EXPECT_EQ(contagem(), 1);
}

} // namespace
