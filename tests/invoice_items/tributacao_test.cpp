// The item editor's tax areas on the demo database: which computed columns each flag of the
// situation check may overwrite, the consequences of the ICMS, IPI and PIS/COFINS
// situations, the release boxes, a change of CST, the IVA tab, the PIS/COFINS base exception
// of a supplier with a court order, the presumed credit rate, the DIFAL computation and the
// social-security withholding.
#include "tests/invoice_items/EditorItemFixture.h"

#include "invoice_items/ItensNotaEntrada.h"
#include "invoice_items/U_Custo_Item_Entrada.h"
#include "invoice_items/TributacaoItem.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Processos.h"

#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "shell/C_PesquisaGlobal2.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/PageControl.h"

#include <QCoreApplication>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace {

// The item editor of EditorItemFixture.h on invoice 4103.
class Tributacao : public EditorItem {
protected:
    platform::db::Field& nota(const char* nome)
    {
        return lista->Q_Nota_Entrada().fieldByName(QString::fromLatin1(nome));
    }
    // The stored item of invoice 4103 (4 packs at 250.00: goods 1000.00, ICMS "000" at 17 %,
    // IPI "000" at 5 % with 50.00 on the document, PIS/COFINS "50" at 1.65/7.60) open in the
    // item editor with the automatic entry taxation switched off; `passos` run there, then
    // the changes are dropped.
    void naJanela(const std::function<void(Janela&, TributacaoItem&)>& passos)
    {
        conn().execute(QStringLiteral("UPDATE korva.config_korva SET inicio_imposto_entrada_auto = NULL"));
        abreNota(numeroNota(4103));   // packaging of Embalagens Pantanal, company 1
        tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](Form& janela) {
            auto& j = static_cast<Janela&>(janela);
            tui::showActive(&j);
            EXPECT_FALSE(j.vImpostoEntradaAutomatico());
            passos(j, j.Tributacao());
            j.setPerguntasAoFechar(false);
            j.B_SairClick();
            j.hide();
            return ModalResult::Cancel;
        });
        itens().b_modifica_itemClick();
    }
};

using Valores = std::map<std::string, double>;

// A case's name as its test's name: the spaces as underscores.
const auto nomeDoCaso = [](const auto& i) {
    std::string n = i.param.nome;
    std::replace(n.begin(), n.end(), ' ', '_');
    return n;
};

// Bases and values far from what the check computes, so that each overwrite shows.
const Valores kAlterados = {{"BASE_CALCULO_ICMS", 333.33}, {"VALOR_ICMS_NFE", 1},     {"BASE_CALCULO_IPI", 333.33},
                            {"VALOR_IPI_NFE", 1},          {"BASE_CALCULO_PIS", 333.33}, {"BASE_CALCULO_COFINS", 444.44},
                            {"VALOR_PIS_NFE", 1},          {"VALOR_COFINS_NFE", 1},     {"BASE_CALCULO_ISS", 333.33},
                            {"ALIQUOTA_ISS", 5},           {"VALOR_ISS", 1}};

void poe(platform::db::Query& q, const Valores& v)
{
    for (const auto& [c, x] : v)
        q.fieldByName(QString::fromStdString(c)).setAsFloat(x);
}

// ---------------------------------------------------------------- flag matrix

struct Flag {
    const char* nome;
    bool AtualizaSituacao::*flag;   // nullptr: every flag off
    Valores esperado;               // the columns it overwrites; the others keep kAlterados
};
// Goods 1000.00 without shares or freight; every computed value to the cent.
const Flag kFlags[] = {
    {"nenhuma", nullptr, {}},
    {"pergunta", &AtualizaSituacao::pergunta, {}},
    {"base_icms", &AtualizaSituacao::atualiza_base, {{"BASE_CALCULO_ICMS", 1000}}},
    {"valor_icms", &AtualizaSituacao::atualiza_valor_imposto, {{"VALOR_ICMS_NFE", 56.67}}},   // 333.33 x 17 %
    {"base_ipi", &AtualizaSituacao::atualiza_base_ipi, {{"BASE_CALCULO_IPI", 1000}}},
    {"valor_ipi", &AtualizaSituacao::atualiza_valor_ipi, {{"VALOR_IPI_NFE", 16.67}}},          // 16.6665
    {"base_pis_cofins",
     &AtualizaSituacao::atualiza_base_pis_cofins,
     {{"BASE_CALCULO_PIS", 1000}, {"BASE_CALCULO_COFINS", 1000}}},
    {"base_iss", &AtualizaSituacao::atualiza_base_iss, {{"BASE_CALCULO_ISS", 1000}}},
    {"valor_pis", &AtualizaSituacao::atualiza_valor_pis, {{"VALOR_PIS_NFE", 5.50}}},          // 5.499945
    {"valor_cofins",
     &AtualizaSituacao::atualiza_valor_cofins,
     {{"BASE_CALCULO_COFINS", 333.33}, {"VALOR_COFINS_NFE", 25.33}}},                          // the PIS base
    {"valor_iss", &AtualizaSituacao::atualiza_valor_iss, {{"VALOR_ISS", 16.67}}},
    {"desoneracao", &AtualizaSituacao::atualiza_valor_desoneracao, {}},   // no special regime
};
void PrintTo(const Flag& f, std::ostream* os) { *os << f.nome; }

class FlagsDaVerificacao : public Tributacao, public ::testing::WithParamInterface<Flag> {};

TEST_P(FlagsDaVerificacao, CadaFlagSoSobrescreveSuasColunas)
{
    const Flag& caso = GetParam();
    naJanela([&](Janela&, TributacaoItem& t) {
        poe(item(), kAlterados);
        AtualizaSituacao flags;
        if (caso.flag)
            flags.*caso.flag = true;
        t.verifica_situacao(QStringLiteral("000"), QStringLiteral("000"), QStringLiteral("50"), flags);
        for (const auto& [coluna, antes] : kAlterados) {
            const auto e = caso.esperado.find(coluna);
            EXPECT_DOUBLE_EQ(f(coluna.c_str()).asFloat(), e == caso.esperado.end() ? antes : e->second) << coluna;
        }
        EXPECT_DOUBLE_EQ(f("ICMS").asFloat(), 17);   // a taxed situation keeps its rate
        EXPECT_DOUBLE_EQ(f("IPI").asFloat(), 5);
    });
}
INSTANTIATE_TEST_SUITE_P(Flags, FlagsDaVerificacao, ::testing::ValuesIn(kFlags),
                         [](const auto& i) { return std::string(i.param.nome); });

// ---------------------------------------------------------------- consequences of the situations

struct Consequencia {
    const char* nome;
    const char *icms, *ipi, *pis;
    bool AtualizaSituacao::*flag;
    Valores antes, depois;
    bool fechada = false;   // the invoice is closed ("F")
};
const Consequencia kConsequencias[] = {
    {"icms isento zera aliquota e reducao", "040", "000", "50", nullptr, {{"REDUCAO_ICMS", 10}},
     {{"ICMS", 0}, {"REDUCAO_ICMS", 0}}},
    {"icms sem reducao permitida zera reducao", "000", "000", "50", nullptr, {{"REDUCAO_ICMS", 10}},
     {{"ICMS", 17}, {"REDUCAO_ICMS", 0}}},
    {"icms com reducao permitida mantem reducao", "020", "000", "50", nullptr, {{"REDUCAO_ICMS", 10}},
     {{"REDUCAO_ICMS", 10}}},
    {"ipi nao tributado zera aliquota e soma o ipi da nota na base", "000", "002", "50",
     &AtualizaSituacao::atualiza_base_ipi, {}, {{"IPI", 0}, {"BASE_CALCULO_IPI", 1050}}},
    {"pis nao tributado zera aliquotas e valores sem flag", "000", "000", "70", nullptr, {},
     {{"ALIQUOTA_PERCENTUAL_PIS", 0}, {"VALOR_PIS_NFE", 0}, {"ALIQUOTA_PERCENTUAL_COFINS", 0}, {"VALOR_COFINS_NFE", 0}}},
    {"sem substituicao zera o st aproveitado", "000", "000", "50", nullptr,
     {{"BASE_CALCULO_ICMS_ST", 100}, {"ALIQUOTA_ICMS_ST", 12}, {"BASE_CALCULO_ICMS_ST_RETIDO", 50}},
     {{"BASE_CALCULO_ICMS_ST", 0}, {"ALIQUOTA_ICMS_ST", 0}, {"BASE_CALCULO_ICMS_ST_RETIDO", 50}}},
    {"com substituicao zera o st retido", "010", "000", "50", nullptr,
     {{"BASE_CALCULO_ICMS_ST", 100}, {"BASE_CALCULO_ICMS_ST_RETIDO", 50}, {"FORMATO_ICMS_ST_RETIDO", 2}},
     {{"BASE_CALCULO_ICMS_ST", 100}, {"BASE_CALCULO_ICMS_ST_RETIDO", 0}}},
    {"formato 2 sem valor retido zera o valor st", "060", "000", "50", nullptr,
     {{"FORMATO_ICMS_ST_RETIDO", 2}, {"VALOR_ICMS_ST", 30}, {"VALOR_ICMS_ST_RETIDO", 0}}, {{"VALOR_ICMS_ST", 0}}},
    {"nota fechada nao muda nada", "040", "002", "70", &AtualizaSituacao::atualiza_base_ipi, {{"REDUCAO_ICMS", 10}},
     {{"ICMS", 17}, {"REDUCAO_ICMS", 10}, {"IPI", 5}, {"ALIQUOTA_PERCENTUAL_PIS", 1.65}}, true},
};
void PrintTo(const Consequencia& c, std::ostream* os) { *os << c.nome; }

class SituacaoDoItem : public Tributacao, public ::testing::WithParamInterface<Consequencia> {};

TEST_P(SituacaoDoItem, AbreTravaEZeraOQueASituacaoPede)
{
    const Consequencia& c = GetParam();
    naJanela([&](Janela& j, TributacaoItem& t) {
        poe(item(), c.antes);
        if (c.fechada)
            nota("SITUACAO").setAsString(QStringLiteral("F"));
        AtualizaSituacao flags;
        if (c.flag)
            flags.*c.flag = true;
        t.verifica_situacao(QString::fromLatin1(c.icms), QString::fromLatin1(c.ipi), QString::fromLatin1(c.pis), flags);
        for (const auto& [coluna, valor] : c.depois)
            EXPECT_DOUBLE_EQ(f(coluna.c_str()).asFloat(), valor) << coluna;
        if (qstrcmp(c.icms, "010") == 0) {
            EXPECT_TRUE(f("FORMATO_ICMS_ST_RETIDO").isNull());
            EXPECT_TRUE(t.controle<platform::ui::DBEdit>("DbEdtBaseCalculoAproveitamentoICMSST")->isEnabled());
            EXPECT_FALSE(t.controle<platform::ui::DBEdit>("DbEdtBaseCalculoSAproveitamentoICMSST")->isEnabled());
        }
        if (qstrcmp(c.icms, "040") == 0 && !c.fechada) {
            EXPECT_FALSE(j.component<platform::ui::DBEdit>("DBEdit16")->isEnabled());
        }
    });
}
INSTANTIATE_TEST_SUITE_P(Situacoes, SituacaoDoItem, ::testing::ValuesIn(kConsequencias),
                         nomeDoCaso);

// An invoice whose category credits CIAP has no ICMS recomputed, and the IPI base leaves out the item's
// share of the invoice's expenses; without CIAP both take the share.
TEST_F(Tributacao, NotaComCreditoCiapNaoRecalculaIcmsNemRateiaDespesas)
{
    struct Caso {
        const char* nome;
        int ciap;
        double baseIcms, baseIpi;
    };
    const Caso casos[] = {
        {"sem ciap", 0, 1100, 1100},
        {"com ciap", 1, 333.33, 1000},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // CIAP is credited by the invoice's category
        conn().execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET credito_ciap = :1"
                                      " WHERE sequencial_categoria_entrada = (SELECT sequencial_categoria_entrada"
                                      " FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :2)"),
                       {c.ciap, numeroNota(4103)});
        naJanela([&](Janela&, TributacaoItem& t) {
            platform::db::Dataset& cabecalho = *e().Cabecalho();
            if (!cabecalho.isEditing())
                cabecalho.edit();
            const auto poeNaNota = [&](const char* campo, double v) {
                cabecalho.fieldByName(QString::fromLatin1(campo)).setAsFloat(v);
            };
            poeNaNota("TOTAL_PRODUTOS", 1000);
            poeNaNota("VALOR_SERVICO", 0);
            poeNaNota("DESPESAS_ACESSORIAS", 100);
            poe(item(), {{"BASE_CALCULO_ICMS", 333.33}, {"BASE_CALCULO_IPI", 333.33}, {"VALOR_FRETE", 0}});
            AtualizaSituacao flags;
            flags.atualiza_base = flags.atualiza_base_ipi = true;
            t.verifica_situacao(QStringLiteral("000"), QStringLiteral("000"), QStringLiteral("50"), flags);
            EXPECT_DOUBLE_EQ(f("BASE_CALCULO_ICMS").asFloat(), c.baseIcms);
            EXPECT_DOUBLE_EQ(f("BASE_CALCULO_IPI").asFloat(), c.baseIpi);
        });
    }
}

// With a taxed CST the ICMS stated on the document follows the ICMS value whenever it changes:
// typed in its edit or computed again by the rate's exit.
TEST_F(Tributacao, IcmsDestacadoSegueOValorCalculadoDeUmaSituacaoTributada)
{
    naJanela([&](Janela& j, TributacaoItem&) {
        ASSERT_EQ(j.V_CodigoTipoTributacao(), 1);
        auto* aliquota = j.component<platform::ui::DBEdit>("DBEdit4");
        aliquota->OnEnter();
        f("ICMS").setAsFloat(12);
        aliquota->OnExit();
        const double valor = f("VALOR_ICMS_NFE").asFloat();
        EXPECT_DOUBLE_EQ(valor, R2(f("BASE_CALCULO_ICMS").asFloat() * 12 / 100));
        EXPECT_DOUBLE_EQ(f("VALOR_ICMS_DESTACADO_NFE").asFloat(), valor) << "after the rate's exit";
    });
}

// The origin checks of the CFOP compare the two states as they are: with neither known they
// are the same, and a CFOP from outside the state is refused.
TEST_F(Tributacao, CfopDeForaDoEstadoRecusadoSemEstadosConhecidos)
{
    naJanela([&](Janela& j, TributacaoItem&) {
        platform::db::Dataset& cabecalho = *e().Cabecalho();
        if (!cabecalho.isEditing())
            cabecalho.edit();
        for (const char* uf : {"UF_EMPRESA", "UF_CLIENTE_FORNECEDOR"})
            cabecalho.fieldByName(QString::fromLatin1(uf)).clear();
        auto* cfop = j.component<platform::ui::DBEdit>("DBEdit18");
        cfop->OnEnter();
        f("CODIGO_NATUREZA_OPERACAO").setAsFloat(2101);
        tui::dialogs().expect(MsgKind::Error, "Não pode utilizar este CFOP, pois não é de Dentro do Estado!");
        EXPECT_THROW(cfop->OnExit(), platform::db::Abort);
        EXPECT_TRUE(tui::dialogs().allAnswered());
    });
}

// A change of CST clears the ICMS value release and the ICMS stated on the document; leaving
// with the same CST keeps both.
TEST_F(Tributacao, MudancaDeCstZeraIcmsDestacadoERetiraLiberacao)
{
    naJanela([&](Janela& j, TributacaoItem& t) {
        for (const char* cst : {"000", "020"}) {
            SCOPED_TRACE(cst);
            j.component<platform::ui::DBCheckBox>("chkLiberadoICMS")->click();
            ASSERT_TRUE(j.component<platform::ui::DBCheckBox>("chkLiberadoICMS")->isChecked());
            f("VALOR_ICMS_DESTACADO_NFE").setAsFloat(18);
            t.DBEdit20Enter();
            f("CODIGO_SITUACAO_TRIBUTARIA").setAsString(QString::fromLatin1(cst));
            t.DBEdit20Exit();
            const bool mudou = qstrcmp(cst, "020") == 0;
            EXPECT_EQ(j.component<platform::ui::DBCheckBox>("chkLiberadoICMS")->isChecked(), !mudou);
            EXPECT_EQ(f("LIBERADO_VALOR_ICMS_NFE1").asInteger(), mudou ? 0 : 1);
            EXPECT_DOUBLE_EQ(f("VALOR_ICMS_DESTACADO_NFE").asFloat(), mudou ? 0 : 18);
            EXPECT_EQ(f("DESCRICAO_SITUACAO_TRIBUTARIA").asString(),
                      mudou ? QStringLiteral("COM REDUÇÃO DE BASE DE CÁLCULO") : QStringLiteral("TRIBUTADA INTEGRALMENTE"));
            if (j.component<platform::ui::DBCheckBox>("chkLiberadoICMS")->isChecked())
                j.component<platform::ui::DBCheckBox>("chkLiberadoICMS")->click();
        }
        EXPECT_TRUE(j.component<platform::ui::DBEdit>("DBEdit16")->isEnabled());   // "020" allows a base reduction
    });
}

// ---------------------------------------------------------------- release boxes

using EditDoValor = platform::ui::DBEdit* (*)(Janela&, TributacaoItem&);
struct Liberacao {
    const char* nome;
    const char* caixa;    // the release box, by name
    const char* limpa;    // the column emptied first (the situation, or the ISS rate)
    EditDoValor valor;    // the value edit the box releases
    bool fica;            // the box stays ticked
};
platform::ui::DBEdit* valorIcms(Janela& j, TributacaoItem&) { return j.component<platform::ui::DBEdit>("DBEdit44"); }
platform::ui::DBEdit* valorIpi(Janela&, TributacaoItem& t) { return t.controle<platform::ui::DBEdit>("DBEdit48"); }
platform::ui::DBEdit* valorPis(Janela&, TributacaoItem& t) { return t.controle<platform::ui::DBEdit>("DBEdit56"); }
platform::ui::DBEdit* valorCofins(Janela&, TributacaoItem& t) { return t.controle<platform::ui::DBEdit>("DBEdit57"); }
platform::ui::DBEdit* valorIss(Janela&, TributacaoItem& t) { return t.controle<platform::ui::DBEdit>("DBEdit60"); }
const Liberacao kLiberacoes[] = {
    {"icms sem cst", "chkLiberadoICMS", "CODIGO_SITUACAO_TRIBUTARIA", valorIcms, false},
    {"icms com cst", "chkLiberadoICMS", nullptr, valorIcms, true},
    {"ipi sem situacao", "chkLiberadoIPI", "SITUACAO_TRIBUTARIA_IPI", valorIpi, false},
    {"ipi com situacao", "chkLiberadoIPI", nullptr, valorIpi, true},
    {"pis sem situacao", "chkLiberadoPIS", "SITUACAO_TRIBUTARIA_PIS", valorPis, false},
    {"cofins com situacao", "chkLiberadoCOFINS", nullptr, valorCofins, true},
    {"iss sem aliquota", "chkLiberadoISS", "ALIQUOTA_ISS", valorIss, false},
    {"iss com base e aliquota", "chkLiberadoISS", nullptr, valorIss, true},
};
void PrintTo(const Liberacao& l, std::ostream* os) { *os << l.nome; }

class CaixaDeLiberacao : public Tributacao, public ::testing::WithParamInterface<Liberacao> {};

TEST_P(CaixaDeLiberacao, SoLiberaComSituacaoEDestravaOValor)
{
    const Liberacao& l = GetParam();
    naJanela([&](Janela& j, TributacaoItem& t) {
        f("BASE_CALCULO_ISS").setAsFloat(100);
        f("ALIQUOTA_ISS").setAsFloat(2);
        if (l.limpa)
            f(l.limpa).clear();
        auto* caixa = j.component<platform::ui::DBCheckBox>(QString::fromLatin1(l.caixa));
        caixa->click();
        EXPECT_EQ(caixa->isChecked(), l.fica);
        EXPECT_EQ(caixa->field()->asInteger(), l.fica ? 1 : 0);
        EXPECT_EQ(l.valor(j, t)->isReadOnly(), !l.fica);
    });
}
INSTANTIATE_TEST_SUITE_P(Caixas, CaixaDeLiberacao, ::testing::ValuesIn(kLiberacoes),
                         nomeDoCaso);

// Unticking the ICMS value box by hand recomputes the value at once; a released IPI value
// survives the exit of the ICMS rate.
TEST_F(Tributacao, DesmarcarLiberacaoRecalculaEOutraLiberacaoSobrevive)
{
    naJanela([&](Janela& j, TributacaoItem& t) {
        j.component<platform::ui::DBCheckBox>("chkLiberadoICMS")->click();
        j.component<platform::ui::DBCheckBox>("chkLiberadoIPI")->click();
        f("VALOR_ICMS_NFE").setAsFloat(169.99);
        f("VALOR_IPI_NFE").setAsFloat(49.99);
        j.component<platform::ui::DBEdit>("DBEdit4")->OnEnter();
        f("ICMS").setAsFloat(17);
        t.DBEdit4Exit();
        EXPECT_DOUBLE_EQ(f("VALOR_ICMS_NFE").asFloat(), 169.99);   // same rate: the release stays
        EXPECT_DOUBLE_EQ(f("VALOR_IPI_NFE").asFloat(), 49.99);
        j.component<platform::ui::DBCheckBox>("chkLiberadoICMS")->click();
        EXPECT_DOUBLE_EQ(f("VALOR_ICMS_NFE").asFloat(), 170);
        EXPECT_DOUBLE_EQ(f("VALOR_IPI_NFE").asFloat(), 49.99);
        // a new rate clears the release and its exit recomputes the value
        j.component<platform::ui::DBCheckBox>("chkLiberadoICMS")->click();
        j.component<platform::ui::DBEdit>("DBEdit4")->OnEnter();
        f("ICMS").setAsFloat(12);
        t.DBEdit4Exit();
        EXPECT_FALSE(j.component<platform::ui::DBCheckBox>("chkLiberadoICMS")->isChecked());
        EXPECT_DOUBLE_EQ(f("VALOR_ICMS_NFE").asFloat(), 120);
    });
}

// ---------------------------------------------------------------- PIS/COFINS

// Embalagens Pantanal holds a court order; company 1 deducts the stated ICMS from the PIS
// base only. A base never goes below 0; a supplier without the order keeps both bases.
TEST_F(Tributacao, LiminarTiraOIcmsDestacadoDaBaseDoPis)
{
    naJanela([&](Janela&, TributacaoItem& t) {
        struct Caso {
            double destacado, fornecedor, pis, cofins;
        };
        for (const Caso& c : {Caso{18, 102, 82, 100}, Caso{120, 102, 0, 100}, Caso{18, 101, 7, 7}}) {
            SCOPED_TRACE(c.destacado);
            nota("CODIGO_FORNECEDOR").setAsFloat(c.fornecedor);
            f("BASE_CALCULO_PIS").setAsFloat(7);
            f("BASE_CALCULO_COFINS").setAsFloat(7);
            f("VALOR_ICMS_DESTACADO_NFE").setAsFloat(c.destacado);
            t.AplicaExcecaoBasePisCofins(100, 0, 0, 0);
            EXPECT_DOUBLE_EQ(f("BASE_CALCULO_PIS").asFloat(), c.pis);
            EXPECT_DOUBLE_EQ(f("BASE_CALCULO_COFINS").asFloat(), c.cofins);
        }
        EXPECT_EQ(t.LiminarExcluirIcmsFornecedor(102), 1);
        EXPECT_EQ(t.LiminarExcluirIcmsFornecedor(999), 0);
    });
}

// The base-exception flags are the item's PIS/COFINS situation's, as the items are read (on
// screen and in an editor nobody sees), whatever the item row holds: an imported item stores
// none, and with a court order its bases then followed the company's flags. Here situation
// "50" deducts the ICMS and the poverty fund from the COFINS base only (a null flag reads 0);
// company 1 would deduct the ICMS from the PIS base.
TEST_F(Tributacao, ExcecaoDaBasePisCofinsVemDaSituacaoDoItem)
{
    conn().execute(QStringLiteral("UPDATE korva_fis.situacao_tributaria_pis_cofins SET possui_excecao_base_pis_cofins = 1,"
                                  " deduz_icms_base_pis = 0, deduz_icms_base_cofins = 1, deduz_fecp_base_pis = NULL,"
                                  " deduz_fecp_base_cofins = 1 WHERE codigo_situacao_pis_cofins = '50'"));
    conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET possui_excecao_base_pis_cofins = NULL,"
                                  " deduz_icms_base_pis = 1, deduz_icms_base_cofins = NULL, deduz_fecp_base_pis = 1,"
                                  " deduz_fecp_base_cofins = NULL WHERE sequencial_nota_entrada = :1"),
                   {numeroNota(4103)});
    const std::pair<const char*, int> flags[] = {{"POSSUI_EXCECAO_BASE_PIS_COFINS", 1}, {"DEDUZ_ICMS_BASE_PIS", 0},
                                                 {"DEDUZ_ICMS_BASE_COFINS", 1},         {"DEDUZ_FECP_BASE_PIS", 0},
                                                 {"DEDUZ_FECP_BASE_COFINS", 1}};
    naJanela([&](Janela&, TributacaoItem& t) {
        ASSERT_EQ(f("SITUACAO_TRIBUTARIA_PIS").asString(), QStringLiteral("50"));
        for (const auto& [coluna, valor] : flags)
            EXPECT_EQ(f(coluna).asInteger(), valor) << coluna;
        nota("CODIGO_FORNECEDOR").setAsFloat(102);
        f("VALOR_ICMS_DESTACADO_NFE").setAsFloat(18);
        f("DIFAL_VALOR_COMBATE_POBREZA").setAsFloat(5);
        t.AplicaExcecaoBasePisCofins(100, 0, 0, 0);
        EXPECT_DOUBLE_EQ(f("BASE_CALCULO_PIS").asFloat(), 100);
        EXPECT_DOUBLE_EQ(f("BASE_CALCULO_COFINS").asFloat(), 77);
    });
    platform::db::Query& q = lista->Q_Nota_Entrada();
    ASSERT_EQ(korva::test::abreSoANota(q, numeroNota(4103)), 1);
    std::unique_ptr<TF_Nota_Entrada_Detalhe_Novo> semTela = korva::test::editorSemTelaNaNota(*lista, q);
    platform::db::Query& itensSemTela = ItensNotaEntrada::De(*semTela)->Q_Item_Entrada();
    ASSERT_TRUE(itensSemTela.active());
    ASSERT_FALSE(itensSemTela.isEmpty());
    for (const auto& [coluna, valor] : flags)
        EXPECT_EQ(itensSemTela.fieldByName(QString::fromLatin1(coluna)).asInteger(), valor) << coluna;
}

// A new situation brings its default rates by the company's regime; the same situation
// keeps the typed rates; an empty code only clears the description.
TEST_F(Tributacao, SituacaoPisCofinsTrazAliquotasSoQuandoMuda)
{
    naJanela([&](Janela& j, TributacaoItem& t) {
        f("SITUACAO_TRIBUTARIA_PIS").setAsString(QStringLiteral("70"));
        t.DBEdit51Enter();
        f("SITUACAO_TRIBUTARIA_PIS").setAsString(QStringLiteral("50"));
        t.DBEdit51Exit();
        EXPECT_DOUBLE_EQ(f("ALIQUOTA_PERCENTUAL_PIS").asFloat(), 1.65);
        EXPECT_DOUBLE_EQ(f("ALIQUOTA_PERCENTUAL_COFINS").asFloat(), 7.6);
        EXPECT_DOUBLE_EQ(f("VALOR_PIS_NFE").asFloat(), 16.5);
        EXPECT_DOUBLE_EQ(f("VALOR_COFINS_NFE").asFloat(), 76);
        EXPECT_TRUE(j.component<platform::ui::DBCheckBox>("cbPis")->isChecked());   // "50" credits in the cost
        EXPECT_FALSE(j.component<platform::ui::DBCheckBox>("cbPis")->isEnabled());
        f("ALIQUOTA_PERCENTUAL_PIS").setAsFloat(2);
        t.DBEdit51Enter();
        t.DBEdit51Exit();
        EXPECT_DOUBLE_EQ(f("ALIQUOTA_PERCENTUAL_PIS").asFloat(), 2);
        EXPECT_DOUBLE_EQ(f("VALOR_PIS_NFE").asFloat(), 20);
        f("SITUACAO_TRIBUTARIA_PIS").clear();
        t.DBEdit51Exit();
        EXPECT_TRUE(f("DESCRICAO_SITUACAO_PIS_COFINS").isNull());
        EXPECT_DOUBLE_EQ(f("VALOR_PIS_NFE").asFloat(), 20);
    });
}

// An emptied base counts as 0: leaving the PIS base empty after 1000.00 resets the PIS and
// COFINS release boxes. In a company of country 5860 a situation code that is not registered
// does not stop the exit: the description is emptied and the check still runs.
TEST_F(Tributacao, BaseEsvaziadaEPaisSemSituacaoCadastrada)
{
    naJanela([&](Janela& j, TributacaoItem& t) {
        auto* pis = j.component<platform::ui::DBCheckBox>("chkLiberadoPIS");
        auto* cofins = j.component<platform::ui::DBCheckBox>("chkLiberadoCOFINS");
        pis->click();
        cofins->click();
        ASSERT_TRUE(pis->isChecked());
        ASSERT_TRUE(cofins->isChecked());
        f("BASE_CALCULO_PIS").setAsFloat(1000);
        t.controle<platform::ui::DBEdit>("DBEdit52")->OnEnter();
        f("BASE_CALCULO_PIS").clear();
        t.DBEdit52Exit();
        EXPECT_FALSE(pis->isChecked());
        EXPECT_FALSE(cofins->isChecked());
    });
    conn().execute(QStringLiteral("UPDATE korva.config_korva SET codigo_pais_empresa = 5860"));
    naJanela([&](Janela&, TributacaoItem& t) {
        f("VALOR_PIS_NFE").setAsFloat(7);
        t.DBEdit51Enter();
        f("SITUACAO_TRIBUTARIA_PIS").setAsString(QStringLiteral("ZZ"));
        f("DESCRICAO_SITUACAO_PIS_COFINS").setAsString(QStringLiteral("antiga"));
        tui::dialogs().setAutoAnswerOk(true);   // the code's messages, however often the checks give them
        EXPECT_NO_THROW(t.DBEdit51Exit());
        tui::dialogs().setAutoAnswerOk(false);
        EXPECT_TRUE(tui::dialogs().messages().join(u'|').contains(QStringLiteral("PIS/Cofins não cadastrado")));
        EXPECT_TRUE(f("DESCRICAO_SITUACAO_PIS_COFINS").isNull());
        EXPECT_DOUBLE_EQ(f("VALOR_PIS_NFE").asFloat(), 0);   // not registered: not taxed
    });
}

// Presumed credit of the classification (60 % for cattle) times the operation nature's rate;
// a lookup that fails raises its error instead of giving a rate of 0.
TEST_F(Tributacao, AliquotaPisCofinsComCreditoPresumido)
{
    naJanela([&](Janela& j, TributacaoItem&) {
        struct Caso {
            double material, cfop;
            int imposto;
            double taxa;
        };
        for (const Caso& c : {Caso{1001, 1101, 3, 0.0099}, Caso{1001, 1101, 4, 0.0456}, Caso{1002, 1101, 3, 0.0165},
                              Caso{1001, 1102, 3, 0}}) {
            SCOPED_TRACE(c.material);
            platform::db::Query q;
            q.sql().add(QStringLiteral("SELECT :1 CODIGO_MATERIAL, 1 CODIGO_EMPRESA, :2 CODIGO_NATUREZA_OPERACAO FROM DUAL"));
            q.params()[0].setAsFloat(c.material);
            q.params()[1].setAsFloat(c.cfop);
            q.open();
            EXPECT_NEAR(j.BuscaAliquotaPisCofins(&q, c.imposto), c.taxa, 1e-12);
        }
        conn().execute(QStringLiteral("DROP TABLE korva_mat.observacao_imposto"));
        EXPECT_THROW(j.BuscaAliquotaPisCofins(&item(), 3), platform::db::Error);
    });
}

// ---------------------------------------------------------------- IVA

TEST_F(Tributacao, IvaCalculaDeDentroDaBaseEMarcaAlteracaoManual)
{
    conn().execute(QStringLiteral("UPDATE korva.config_korva SET codigo_pais_empresa = 5860"));
    naJanela([&](Janela& j, TributacaoItem& t) {
        EXPECT_FALSE(j.component<platform::ui::TabSheet>("TSICMS")->tabVisible());
        EXPECT_TRUE(j.component<platform::ui::TabSheet>("TabIVA")->tabVisible());
        f("ICMS").setAsFloat(10);
        t.controle<platform::ui::DBEdit>("DBEditBaseIVA")->OnEnter();
        f("BASE_CALCULO_ICMS").setAsFloat(1100);
        t.DBEditBaseIVAExit();
        EXPECT_DOUBLE_EQ(f("VALOR_ICMS_NFE").asFloat(), 100);   // 1100 / ((100 + 10) / 10)
        EXPECT_EQ(f("TRIBUTACAO_ALTERADA_MANUAL").asInteger(), 1);
        // a typed value stays
        f("TRIBUTACAO_ALTERADA_MANUAL").setAsFloat(0);
        t.controle<platform::ui::DBEdit>("DBEditImpostoIVA")->OnEnter();
        f("VALOR_ICMS_NFE").setAsFloat(95);
        t.DBEditImpostoIVAExit();
        EXPECT_DOUBLE_EQ(f("VALOR_ICMS_NFE").asFloat(), 95);
        EXPECT_EQ(f("TRIBUTACAO_ALTERADA_MANUAL").asInteger(), 1);
        // an empty "Rubro" keeps the focus
        f("CODIGO_SITUACAO_TRIBUTARIA").clear();
        EXPECT_THROW(t.DBEditRubroExit(), platform::db::Abort);
        EXPECT_TRUE(f("DESCRICAO_SITUACAO_TRIBUTARIA").isNull());
    });
}

// "Rubro" left unchanged while the tab is on screen still recomputes base and value; an
// emptied base counts as 0, so leaving it empty after 100.00 marks the taxation as changed by
// hand.
TEST_F(Tributacao, IvaRubroSemMudancaRecalculaEBaseEsvaziada)
{
    conn().execute(QStringLiteral("UPDATE korva.config_korva SET codigo_pais_empresa = 5860"));
    naJanela([&](Janela& j, TributacaoItem& t) {
        j.component<platform::ui::PageControl>("PageControl4")->setActivePage(j.component<platform::ui::TabSheet>("TabIVA"));
        ASSERT_TRUE(platform::ui::canFocus(t.controle<platform::ui::DBEdit>("DBEditInciso")));
        f("ICMS").setAsFloat(10);
        f("BASE_CALCULO_ICMS").setAsFloat(333);
        f("VALOR_ICMS_NFE").setAsFloat(1);
        t.DBEditRubroEnter();
        t.DBEditRubroExit();
        EXPECT_NE(f("BASE_CALCULO_ICMS").asFloat(), 333);   // recomputed from the goods
        EXPECT_NE(f("VALOR_ICMS_NFE").asFloat(), 1);
        f("TRIBUTACAO_ALTERADA_MANUAL").setAsFloat(0);
        f("BASE_CALCULO_ICMS").setAsFloat(100);
        t.controle<platform::ui::DBEdit>("DBEditBaseIVA")->OnEnter();
        f("BASE_CALCULO_ICMS").clear();
        t.DBEditBaseIVAExit();
        EXPECT_EQ(f("TRIBUTACAO_ALTERADA_MANUAL").asInteger(), 1);
    });
}

// ---------------------------------------------------------------- DIFAL

struct Difal {
    const char* nome;
    const char* forma;
    double G, D, I, P, R, Q, base0, val0;
    ResultadoDifal r;
};
const Difal kDifal[] = {
    {"unica", "U", 1000, 18, 12, 60, 0, 0, 1000, 60, {1000, 24, 36, 0}},
    {"unica com reducao", "U", 1000, 18, 12, 100, 10, 0, 1000, 60, {1000, 0, 42, 0}},   // 18 % of 900 - 120
    {"por dentro com pobreza", "D", 1000, 18, 12, 100, 0, 2, 1000, 60, {1100, 0, 80, 20}},
    {"sem forma sem reducao nem pobreza", "", 1000, 18, 12, 100, 0, 0, 1000, 60, {1000, 0, 60, 0}},
    {"destino mais pobreza a 100", "D", 1000, 99, 12, 100, 0, 5, 0, 0, {88000, 0, 86950, 50}},   // K = D / 100
};
void PrintTo(const Difal& d, std::ostream* os) { *os << d.nome; }

class CalculoDifal : public korva::test::BizDbTest, public ::testing::WithParamInterface<Difal> {};

TEST_P(CalculoDifal, ExemplosDasFormas)
{
    const Difal& c = GetParam();
    const ResultadoDifal r = CalculaValoresDifal(QString::fromLatin1(c.forma), c.G, c.D, c.I, c.P, c.R, c.Q, c.base0, c.val0);
    EXPECT_DOUBLE_EQ(r.baseDestino, c.r.baseDestino);
    EXPECT_DOUBLE_EQ(r.valorInicio, c.r.valorInicio);
    EXPECT_DOUBLE_EQ(r.valorDestino, c.r.valorDestino);
    EXPECT_DOUBLE_EQ(r.valorPobreza, c.r.valorPobreza);
}
INSTANTIATE_TEST_SUITE_P(Formas, CalculoDifal, ::testing::ValuesIn(kDifal),
                         nomeDoCaso);

// A destination rate of 100 % or more cannot carry a base taken from inside it: refused with
// the user's message instead of a division by zero or by a negative number.
TEST_F(Tributacao, DifalRecusaAliquotaDestinoDeCemPorCento)
{
    for (double d : {100.0, 120.0}) {
        try {
            CalculaValoresDifal(QStringLiteral("D"), 1000, d, 12, 100, 0, 2, 0, 0);
            ADD_FAILURE() << d;
        } catch (const platform::db::Error& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("A Alíquota UF Término deve ser menor que 100%"))) << d;
        }
    }
    naJanela([&](Janela&, TributacaoItem& t) {
        // a category that asks for an occurrence report keeps the item's own form ("D")
        F_Nota_Entrada_Detalhe_Novo->setSolicita_boletim_ocorrencia(1);
        f("FORMA_CALCULO_DIFAL").setAsString(QStringLiteral("D"));
        f("DIFAL_ALIQUOTA_ICMS_DESTINO").setAsFloat(100);
        f("DIFAL_ALIQUOTA_INTERESTADUAL").setAsFloat(12);
        f("DIFAL_PERCENTUAL_POBREZA").setAsFloat(2);
        f("DIFAL_VALOR_ICMS_DESTINO").setAsFloat(5);
        tui::dialogs().expect(MsgKind::Warning, "deve ser menor que 100%");
        t.CalculaDifal();
        EXPECT_DOUBLE_EQ(f("DIFAL_VALOR_ICMS_DESTINO").asFloat(), 5);   // nothing half-written
        EXPECT_DOUBLE_EQ(f("DIFAL_PERCENTUAL_PARTILHA").asFloat(), 100);
        // no destination rate: the values are zeroed and the user warned
        f("DIFAL_ALIQUOTA_ICMS_DESTINO").clear();
        tui::dialogs().expect(MsgKind::Warning, "A Alíquota UF Término não foi informada.");
        t.CalculaDifal();
        EXPECT_DOUBLE_EQ(f("DIFAL_VALOR_ICMS_DESTINO").asFloat(), 0);
        EXPECT_EQ(f("FORMA_CALCULO_DIFAL").asString(), QStringLiteral("D"));
    });
    F_Nota_Entrada_Detalhe_Novo->setSolicita_boletim_ocorrencia(0);
}

// "Calcular" leaves its computed columns at 0, never empty: without a destination rate the
// four values, an empty poverty percentage. With goods of 0 only the defaults are taken.
TEST_F(Tributacao, CalcularGravaZerosENaoCalculaSemMercadoria)
{
    naJanela([&](Janela&, TributacaoItem& t) {
        for (const char* c : {"DIFAL_ALIQUOTA_ICMS_DESTINO", "DIFAL_PERCENTUAL_POBREZA", "DIFAL_PERCENTUAL_PARTILHA",
                              "DIFAL_BASE_ICMS_DESTINO", "DIFAL_VALOR_ICMS_INICIO", "DIFAL_VALOR_ICMS_DESTINO",
                              "DIFAL_VALOR_COMBATE_POBREZA"})
            f(c).clear();
        f("DIFAL_ALIQUOTA_INTERESTADUAL").setAsFloat(12);
        tui::dialogs().expect(MsgKind::Warning, "A Alíquota UF Término não foi informada.");
        t.CalculaDifal();
        for (const char* c : {"DIFAL_PERCENTUAL_POBREZA", "DIFAL_BASE_ICMS_DESTINO", "DIFAL_VALOR_ICMS_INICIO",
                              "DIFAL_VALOR_ICMS_DESTINO", "DIFAL_VALOR_COMBATE_POBREZA"}) {
            EXPECT_FALSE(f(c).isNull()) << c;
            EXPECT_DOUBLE_EQ(f(c).asFloat(), 0) << c;
        }
        EXPECT_DOUBLE_EQ(f("DIFAL_PERCENTUAL_PARTILHA").asFloat(), 100);

        f("DIFAL_ALIQUOTA_ICMS_DESTINO").setAsFloat(18);
        f("DIFAL_VALOR_ICMS_DESTINO").setAsFloat(5);
        f("DIFAL_PERCENTUAL_PARTILHA").clear();
        f("FORMA_CALCULO_DIFAL").setAsString(QStringLiteral("Z"));
        f("VALOR_MERCADORIA").setAsFloat(0);
        t.CalculaDifal();
        EXPECT_DOUBLE_EQ(f("DIFAL_VALOR_ICMS_DESTINO").asFloat(), 5);
        EXPECT_DOUBLE_EQ(f("DIFAL_PERCENTUAL_PARTILHA").asFloat(), 100);
        EXPECT_NE(f("FORMA_CALCULO_DIFAL").asString(), QStringLiteral("Z"));   // the form is still fixed
    });
}

// An invoice cancelled, closed or awaiting analysis keeps the difference rate and the box
// "DIF (+)" whatever rates are typed.
TEST_F(Tributacao, DiferencialNaoMudaEmNotaQueNaoEstaAberta)
{
    naJanela([&](Janela& j, TributacaoItem& t) {
        auto* dif = j.component<platform::ui::DBCheckBox>("cbxDifAliquota");
        f("DIFERENCIAL_ALIQUOTA").setAsFloat(2);
        const bool marcada = dif->isChecked();
        for (const char* situacao : {"C", "F", "O", "R", "Fechada"}) {
            SCOPED_TRACE(situacao);
            nota("SITUACAO").setAsString(QString::fromLatin1(situacao));
            f("ALIQUOTA_ICMS_INTERNO").setAsFloat(18);
            f("ALIQUOTA_ESTADO_ORIGEM").setAsFloat(12);
            t.AtualizaDiferencialAliquota();
            t.MarcaDiferencialAutomatico();
            EXPECT_DOUBLE_EQ(f("DIFERENCIAL_ALIQUOTA").asFloat(), 2);
            EXPECT_EQ(dif->isChecked(), marcada);
        }
        nota("SITUACAO").setAsString(QStringLiteral("A"));
        t.AtualizaDiferencialAliquota();
        EXPECT_DOUBLE_EQ(f("DIFERENCIAL_ALIQUOTA").asFloat(), 6);
    });
}

// Internal 18 and origin 12 (or the other way round) give a difference of 6; company 1
// ticks "DIF (+)" by itself. The three rates stand in the group "Diferencial de Alíquota".
TEST_F(Tributacao, DiferencialEntreAliquotasMarcaDifAutomatico)
{
    naJanela([&](Janela& j, TributacaoItem& t) {
        auto* grupo = j.component<platform::ui::GroupBox>("GroupBox5");
        for (const char* nome : {"DBEdit45", "DBEdit37", "Edt_AliquotaEstadoOrigem"})
            EXPECT_TRUE(grupo->isAncestorOf(j.component<platform::ui::DBEdit>(nome))) << nome;
        EXPECT_EQ(j.component<platform::ui::Label>("lbAliquotaEstadoOrigem")->text(), QStringLiteral("Alíquota Origem"));
        for (auto [interno, origem] : {std::pair{18.0, 12.0}, std::pair{12.0, 18.0}}) {
            f("ALIQUOTA_ICMS_INTERNO").setAsFloat(interno);
            f("ALIQUOTA_ESTADO_ORIGEM").setAsFloat(origem);
            t.AtualizaDiferencialAliquota();
            EXPECT_DOUBLE_EQ(f("DIFERENCIAL_ALIQUOTA").asFloat(), 6);
            EXPECT_TRUE(j.component<platform::ui::DBCheckBox>("cbxDifAliquota")->isChecked());
            EXPECT_EQ(f("CREDITA_DIFERENCIAL_ALIQUOTA").asInteger(), 1);
        }
        f("ALIQUOTA_ICMS_INTERNO").setAsFloat(18);
        f("ALIQUOTA_ESTADO_ORIGEM").setAsFloat(18);
        t.AtualizaDiferencialAliquota();
        EXPECT_FALSE(j.component<platform::ui::DBCheckBox>("cbxDifAliquota")->isChecked());
        EXPECT_EQ(f("CREDITA_DIFERENCIAL_ALIQUOTA").asInteger(), 0);
    });
}

// ---------------------------------------------------------------- withholding

TEST_F(Tributacao, RetencaoPrevidenciariaBaseAliquotaETotais)
{
    naJanela([&](Janela&, TributacaoItem& t) {
        // the box takes goods + expenses - discount as the base, or without the discount
        f("DESPESAS_ACESSORIAS").setAsFloat(50);
        f("DESCONTO_NOTA").setAsFloat(30);
        t.controle<platform::ui::DBCheckBox>("chkPossuiContribuicao")->click();
        EXPECT_DOUBLE_EQ(f("PREV_BASE_CALCULO").asFloat(), 1020);
        EXPECT_TRUE(t.controle<platform::ui::DBEdit>("edtPrevBaseCalculo")->isEnabled());
        t.controle<platform::ui::DBCheckBox>("chkPossuiContribuicao")->click();
        EXPECT_FALSE(t.controle<platform::ui::DBEdit>("edtPrevBaseCalculo")->isEnabled());
        f("PREV_BASE_CALCULO").setAsFloat(0);
        t.controle<platform::ui::DBCheckBox>("cbNaoConsideraDesconto")->setChecked(true);   // recomputes the shares from the invoice
        f("DESPESAS_ACESSORIAS").setAsFloat(50);
        f("DESCONTO_NOTA").setAsFloat(30);
        t.controle<platform::ui::DBCheckBox>("chkPossuiContribuicao")->click();
        EXPECT_DOUBLE_EQ(f("PREV_BASE_CALCULO").asFloat(), 1050);
        // the tax type brings its rates: the principal one, or CPRB for a supplier on gross revenue
        for (double receitaBruta : {0.0, 1.0}) {
            conn().execute(QStringLiteral("UPDATE korva_mat.fornecedor SET previdencia_sobre_receita_bru = :1"
                                          " WHERE codigo_fornecedor = 102"),
                           {receitaBruta});
            f("PREV_BASE_CALCULO").setAsFloat(1000);
            f("CODIGO_TIPO_IMPOSTO").setAsFloat(1162);
            t.edtTipoImpostoExit();
            EXPECT_DOUBLE_EQ(f("PREV_ALIQUOTA").asFloat(), receitaBruta == 1 ? 3.5 : 11);
            EXPECT_EQ(f("DESCRICAO_TIPO_IMPOSTO").asString(), QStringLiteral("INSS RETIDO SOBRE SERVICOS"));
            EXPECT_DOUBLE_EQ(f("PREV_RETENCAO_PRINCIPAL").asFloat(), receitaBruta == 1 ? 35 : 110);
        }
        // a released principal retention survives a new base; unticking recomputes it
        t.controle<platform::ui::DBCheckBox>("chkLiberaRetencaoPrincipal")->click();
        f("PREV_RETENCAO_PRINCIPAL").setAsFloat(99);
        f("PREV_BASE_CALCULO").setAsFloat(2000);
        t.CalculaRetencaoPrevidencia();
        EXPECT_DOUBLE_EQ(f("PREV_RETENCAO_PRINCIPAL").asFloat(), 99);
        t.controle<platform::ui::DBCheckBox>("chkLiberaRetencaoPrincipal")->click();
        EXPECT_DOUBLE_EQ(f("PREV_RETENCAO_PRINCIPAL").asFloat(), 70);   // 2000 x 3.5 %
        // totals
        f("PREV_RETENCAO_PRINCIPAL").setAsFloat(110);
        f("PREV_RETENCAO_SUBCONTRATADO").setAsFloat(20);
        f("PREV_VALOR_PROCESSO_PRINCIPAL").setAsFloat(30);
        f("PREV_RETENCAO_ADICIONAL").setAsFloat(40);
        f("PREV_VALOR_PROCESSO_ADICIONAL").setAsFloat(10);
        t.TotalizaRetencaoPrevidencia();
        EXPECT_DOUBLE_EQ(f("PREV_TOTAL_PRINCIPAL").asFloat(), 60);
        EXPECT_DOUBLE_EQ(f("PREV_TOTAL_ADICIONAL").asFloat(), 30);
        EXPECT_DOUBLE_EQ(f("PREV_TOTAL_GERAL").asFloat(), 90);
        // a tax type that does not exist
        f("CODIGO_TIPO_IMPOSTO").setAsFloat(4242);
        tui::dialogs().expect(MsgKind::Warning, "Código tipo imposto informado não foi encontrado.");
        t.edtTipoImpostoExit();
        EXPECT_TRUE(f("DESCRICAO_TIPO_IMPOSTO").isNull());
    });
}

// The withholding tab: the box and the types on top, the principal retention's page and the
// additional one's, the total below. Every opening shows the principal page, and the
// contribution box opens and closes the controls of the pages and panels alike.
TEST_F(Tributacao, RetencaoAbreNaPaginaPrincipalComAsDuasRetencoesEmPaginas)
{
    for (int vez = 0; vez < 2; ++vez)
        naJanela([&](Janela& j, TributacaoItem& t) {
            j.component<platform::ui::PageControl>("PageControl4")->setActivePage(j.component<platform::ui::TabSheet>("TSPrevidencia"));
            ASSERT_NE(t.controle<platform::ui::PageControl>("pgcPrevidencia"), nullptr);
            EXPECT_EQ(t.controle<platform::ui::PageControl>("pgcPrevidencia")->activePage(), t.controle<platform::ui::TabSheet>("tbPrincipal")) << "opening " << vez;
            EXPECT_EQ(t.controle<platform::ui::TabSheet>("tbPrincipal")->caption(), QStringLiteral("Retenção Principal"));
            EXPECT_EQ(t.controle<platform::ui::TabSheet>("tbAdicional")->caption(), QStringLiteral("Retenção Adicional"));
            for (QWidget* c : {static_cast<QWidget*>(t.controle<platform::ui::DBEdit>("edtPrevBaseCalculo")), static_cast<QWidget*>(t.controle<platform::ui::DBEdit>("edtPrincipalAliq")),
                               static_cast<QWidget*>(t.controle<platform::ui::DBEdit>("edtPrincipalRetApurada")), static_cast<QWidget*>(t.controle<platform::ui::DBEdit>("edtPrincipalSub")),
                               static_cast<QWidget*>(t.controle<platform::ui::DBEdit>("edtPrincipalTotal"))})
                EXPECT_TRUE(t.controle<platform::ui::TabSheet>("tbPrincipal")->isAncestorOf(c)) << c->objectName().toStdString();
            for (QWidget* c : {static_cast<QWidget*>(t.controle<platform::ui::DBEdit>("edt15Anos")), static_cast<QWidget*>(t.controle<platform::ui::DBEdit>("edtAliq25Anos")),
                               static_cast<QWidget*>(t.controle<platform::ui::DBEdit>("edtAdicionalApurada")), static_cast<QWidget*>(t.controle<platform::ui::DBEdit>("edtAdicionalTotal"))})
                EXPECT_TRUE(t.controle<platform::ui::TabSheet>("tbAdicional")->isAncestorOf(c)) << c->objectName().toStdString();
            EXPECT_TRUE(t.controle<platform::ui::Panel>("pnlTotalPrev")->isAncestorOf(t.controle<platform::ui::DBEdit>("edtTotalGeralPrevidencia")));
            EXPECT_TRUE(t.controle<platform::ui::Panel>("pnlPrevClient")->isAncestorOf(t.controle<platform::ui::DBEdit>("edtTipoImposto")));
            // the box follows the item: the stored item has no contribution, its controls closed
            EXPECT_FALSE(t.controle<platform::ui::DBEdit>("edtPrevBaseCalculo")->isEnabled());
            EXPECT_FALSE(t.controle<platform::ui::DBEdit>("edt15Anos")->isEnabled());
            EXPECT_FALSE(t.controle<platform::ui::DBEdit>("edtTipoImposto")->isEnabled());
            t.controle<platform::ui::DBCheckBox>("chkPossuiContribuicao")->click();
            for (platform::ui::DBEdit* e : {t.controle<platform::ui::DBEdit>("edtPrevBaseCalculo"), t.controle<platform::ui::DBEdit>("edt15Anos"), t.controle<platform::ui::DBEdit>("edtTipoImposto"), t.controle<platform::ui::DBEdit>("edtTotalGeralPrevidencia")})
                EXPECT_TRUE(e->isEnabled()) << e->objectName().toStdString();
            EXPECT_FALSE(t.controle<platform::ui::DBEdit>("edt15Anos")->isReadOnly());
            EXPECT_TRUE(t.controle<platform::ui::DBEdit>("edtTotalGeralPrevidencia")->isReadOnly()) << "a total is never typed";
            t.controle<platform::ui::PageControl>("pgcPrevidencia")->setActivePage(t.controle<platform::ui::TabSheet>("tbAdicional"));   // the next opening is on the principal page again
        });
}

// The processes of the additional retention: the item is stored first, the dialog lists only
// the item's rows of that kind whose process belongs to the company's group, refuses a
// process without a positive value, writes each post at once, and its total goes into the
// item.
TEST_F(Tributacao, ProcessosDaRetencaoAdicionalGravamESomamNoItem)
{
    conn().execute(QStringLiteral("INSERT INTO korva_fis.reinf_processo VALUES (2, '50099999920244036000', 1, NULL, NULL, 2)"));
    conn().execute(QStringLiteral("INSERT INTO korva_fis.reinf_processo_suspensao VALUES (2, 2, '00000000000002', '92', NULL)"));
    naJanela([&](Janela&, TributacaoItem& t) {
        const double seq = f("SEQUENCIAL_ITEM_ENTRADA").asFloat();
        for (const auto& [id, tipo, suspensao, valor] :
             {std::tuple{901, "A", 1, 10.0}, std::tuple{902, "P", 1, 30.0}, std::tuple{903, "A", 2, 99.0}})
            conn().execute(QStringLiteral("INSERT INTO korva_mat.item_entrada_processo VALUES (:1, :2, :3, :4, :5)"),
                           {id, seq, QString::fromLatin1(tipo), suspensao, valor});
        t.controle<platform::ui::DBCheckBox>("chkPossuiContribuicao")->click();
        tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Processos"), [&](Form& janela) {
            auto& dlg = static_cast<TF_Nota_Entrada_Detalhe_Item_Processos&>(janela);
            tui::showActive(&dlg);
            platform::db::Query& q = dlg.qryItemProcesso();
            EXPECT_EQ(q.recordCount(), 1);   // kind "A" of company 1's group only
            EXPECT_DOUBLE_EQ(dlg.valorTotalDosProcessos(), 10);
            q.append();
            q.fieldByName(QStringLiteral("ID_REINF_PROCESSO_SUSPENSAO")).setAsFloat(1);
            tui::dialogs().expect(MsgKind::Error, "O valor retido não foi informado");
            EXPECT_THROW(q.post(), platform::db::Abort);
            q.fieldByName(QStringLiteral("VALOR")).setAsFloat(25);
            q.post();
            EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_entrada_processo"
                                                   " WHERE sequencial_item_entrada = :1 AND tipo = 'A'"),
                                    {seq})
                          .toLongLong(),
                      3);
            // a row appended and left untouched is not stored by the exit
            q.append();
            dlg.B_SairClick();
            EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_entrada_processo"
                                                   " WHERE sequencial_item_entrada = :1"),
                                    {seq})
                          .toLongLong(),
                      4);   // 901, 902, 903 and the 25.00 row
            dlg.hide();
            return ModalResult::Ok;
        });
        t.AbreProcessosRetencao(1, "PREV_VALOR_PROCESSO_ADICIONAL");
        EXPECT_DOUBLE_EQ(f("PREV_VALOR_PROCESSO_ADICIONAL").asFloat(), 35);
        EXPECT_TRUE(item().isEditing());
        EXPECT_EQ(TributacaoItem::TipoProcessoRetencao(0), QStringLiteral("P"));
    });
}

// Every search button of the tax areas opens its list (the search dialog narrows it by
// column) and puts the chosen code into the item: the CFOP, the ICMS, IPI and PIS/COFINS
// situations, the credit base and type of the CFOP, the book observations' CST and, with the
// contribution box ticked, the withholding's tax and service types.
TEST_F(Tributacao, BotoesDePesquisaAbremSuasListasEPoemOCodigo)
{
    struct Pesquisa {
        const char* nome;
        std::function<platform::ui::SpeedButton*(Janela&, TributacaoItem&)> botao;
        const char* campo;
        const char* ligado = nullptr;   // the item's column the list is narrowed by, as a bound value
    };
    const Pesquisa pesquisas[] = {
        {"CFOP", [](Janela& j, TributacaoItem&) { return j.component<platform::ui::SpeedButton>("b_cfop"); }, "CODIGO_NATUREZA_OPERACAO"},
        {"CST ICMS", [](Janela& j, TributacaoItem&) { return j.component<platform::ui::SpeedButton>("b_STributaria"); }, "CODIGO_SITUACAO_TRIBUTARIA"},
        {"CST IPI", [](Janela& j, TributacaoItem&) { return j.component<platform::ui::SpeedButton>("SpeedButton11"); }, "SITUACAO_TRIBUTARIA_IPI"},
        {"base de crédito", [](Janela& j, TributacaoItem&) { return j.component<platform::ui::SpeedButton>("b_base_credito"); }, "CODIGO_BASE_CREDITO", "CODIGO_NATUREZA_OPERACAO"},
        {"tipo de crédito", [](Janela& j, TributacaoItem&) { return j.component<platform::ui::SpeedButton>("b_tipo_credito"); }, "CODIGO_TIPO_CREDITO", "CODIGO_NATUREZA_OPERACAO"},
        {"CST PIS/COFINS", [](Janela& j, TributacaoItem&) { return j.component<platform::ui::SpeedButton>("b_sit_pis_cofins"); }, "SITUACAO_TRIBUTARIA_PIS"},
        {"CST dos livros", [](Janela&, TributacaoItem& t) { return t.controle<platform::ui::SpeedButton>("b_cst_obsicms"); }, "IMPRIME_OBS_CST_ICMS_NOTA"},
        {"tipo imposto", [](Janela&, TributacaoItem& t) { return t.controle<platform::ui::SpeedButton>("btnTipoImposto"); }, "CODIGO_TIPO_IMPOSTO"},
        {"tipo serviço", [](Janela&, TributacaoItem& t) { return t.controle<platform::ui::SpeedButton>("btnTipoServico"); }, "CODIGO_TIPO_SERVICO"},
    };
    for (const Pesquisa& p : pesquisas) {
        SCOPED_TRACE(p.nome);
        naJanela([&](Janela& j, TributacaoItem& t) {
            if (QByteArray(p.campo).startsWith("IMPRIME_OBS"))
                t.controle<platform::ui::DBCheckBox>("dbCheckImprimeObsLivros")->click();
            if (QByteArray(p.campo).startsWith("CODIGO_TIPO_"))
                t.controle<platform::ui::DBCheckBox>("chkPossuiContribuicao")->click();
            const QString antes = f(p.campo).asString();   // the item's own code, when the list has it
            f(p.campo).clear();
            int linhas = -1;
            QVariant escolhido;
            tui::modal().when(QStringLiteral("F_PesquisaGlobal2"), [&](Form& janela) {
                auto& d = static_cast<TF_PesquisaGlobal2&>(janela);
                platform::db::Query& q = d.Query();
                linhas = q.recordCount();
                if (p.ligado) {
                    const QString valor = f(p.ligado).asString();
                    EXPECT_FALSE(valor.isEmpty());
                    EXPECT_FALSE(q.sql().text().contains(valor)) << "the value is bound, not written into the statement";
                    bool achou = false;
                    for (const platform::db::Param& par : q.params())
                        achou = achou || (par.value().toString() == valor || par.asFloat() == f(p.ligado).asFloat());
                    EXPECT_TRUE(achou);
                }
                if (antes.isEmpty() || !q.locate(QStringLiteral("Código"), antes))
                    q.first();
                escolhido = q.fieldByName(QStringLiteral("Código")).value();
                return ModalResult::Ok;
            });
            platform::ui::SpeedButton* b = p.botao(j, t);
            ASSERT_TRUE(b->isEnabled());
            b->click();
            const QStringList erros = tui::takeErrors();
            EXPECT_TRUE(erros.isEmpty()) << erros.join(u'|').toStdString();
            EXPECT_GT(linhas, 0) << "the list opened";
            EXPECT_FALSE(platform::db::isNull(escolhido));
            EXPECT_EQ(f(p.campo).asString(), escolhido.toString());
        });
    }
}

// The format list of the retained ST: an empty first row, then the formats of the register.
TEST_F(Tributacao, ListaDeFormatosDoStRetidoComecaVazia)
{
    naJanela([&](Janela&, TributacaoItem& t) {
        platform::db::Query& q = t.Q_FormatoICMSSTRetido();
        ASSERT_EQ(q.recordCount(), 4);
        q.first();
        EXPECT_TRUE(q.fieldByName(QStringLiteral("CODIGO")).isNull());
        q.last();
        EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO")).asInteger(), 3);
    });
}

} // namespace
