// Bank and launch-form dispatch of the payment-modality editor, without the window.
#include "payables/regras/DespachoModalidade.h"

#include <gtest/gtest.h>

using namespace Despacho;

namespace {
// Builds an instruction from the three inputs that choose the layout. Its other fields keep the
// defaults of Instrucao, and a test that depends on novo, editando or pagamentoFgts sets them
// afterwards.
Instrucao instrucao(int banco, const QString& codigo, const QString& leiaute = {})
{
    Instrucao i;
    i.banco = banco;
    i.codigo = codigo;
    i.leiaute = leiaute;
    return i;
}
// Looks up what the layout writes to a column. There are three outcomes to tell apart: a value, an
// invalid QVariant when the column is written as cleared, and the marker text when the column is
// not written at all.
QVariant campo(const Layout& l, const QString& nome)
{
    QVariant v(QMetaType(QMetaType::UnknownType));
    bool achou = false;
    // The loop runs to the end on purpose: when a column is written twice the last value wins, so
    // a default followed by a more specific value gives the specific one.
    for (const auto& [n, valor] : l.campos)
        if (n == nome) {
            v = valor;
            achou = true;
        }
    return achou ? v : QVariant(QStringLiteral("<não escrito>"));
}
// Tells only whether the column is written, whatever the value, so a column written as cleared
// also counts.
bool escreve(const Layout& l, const QString& nome)
{
    for (const auto& c : l.campos)
        if (c.first == nome) return true;
    return false;
}
} // namespace

TEST(AbaDoBanco, UmaAbaPorBancoEOLeiauteDoBradesco)
{
    struct Caso {
        int banco;
        QString leiaute, aba;
    };
    // Only bank 237 looks at the layout, and only the exact text "CNAB 240" selects its second
    // tab; "cnab 240", "PAGFOR" and no layout all give TabBradesco. An unknown bank gives an empty
    // name.
    for (const Caso& c : {Caso{1, {}, "TabBrasil"}, Caso{33, {}, "TabSantander"}, Caso{41, {}, "tabBanrisul"},
                          Caso{237, "CNAB 240", "TabBradescoCNAB240"}, Caso{237, "PAGFOR", "TabBradesco"},
                          Caso{237, {}, "TabBradesco"}, Caso{237, "cnab 240", "TabBradesco"}, Caso{341, {}, "TabItau"},
                          Caso{356, {}, "TabReal"}, Caso{399, {}, "TabHSBC"}, Caso{409, {}, "TabUnibanco"},
                          Caso{637, {}, "tabSofisa"}, Caso{745, {}, "TabCitibank"}, Caso{756, {}, "TbSSicoob"},
                          Caso{999, {}, {}}, Caso{0, {}, {}}})
        EXPECT_EQ(AbaDoBanco(c.banco, c.leiaute), c.aba) << c.banco << " " << c.leiaute.toStdString();
}

TEST(EmLista, ComparaCodigosInteiros)
{
    // The blank after the comma must not become part of the entry, otherwise "45" would not match
    // the second code of "41, 45". An empty code belongs to no list.
    EXPECT_TRUE(EmLista("45", "41, 45"));
    EXPECT_FALSE(EmLista("4", "45"));    // no code "occurs inside" another
    EXPECT_FALSE(EmLista("5", "45"));
    EXPECT_FALSE(EmLista("", "01, 03"));
    EXPECT_TRUE(EmLista("071", "071, 072"));
}

// Page shown per bank and code.
struct CasoPagina {
    int banco;
    const char* leiaute;
    const char* codigo;
    const char* pagina;   // "" unchanged
    // Expected value of Layout::montaGrade. It depends on bank and code together: code 11 sets it
    // for bank 33 but not for 237 with CNAB 240 or for 756.
    bool montaGrade;
};
// Names a failing row by bank and code; the layout text is not printed, so keep bank and code
// distinct between rows.
std::ostream& operator<<(std::ostream& os, const CasoPagina& c) { return os << c.banco << "/" << c.codigo; }
class PaginaPorCodigoTest : public ::testing::TestWithParam<CasoPagina> {};
TEST_P(PaginaPorCodigoTest, PaginaAtivaEGrade)
{
    const CasoPagina& c = GetParam();
    const Layout l = MostraFormaLancamento(instrucao(c.banco, c.codigo, c.leiaute));
    // Qt compares a null and an empty QString as equal, so "" in the table also matches a page
    // name that was never set.
    EXPECT_EQ(l.paginaAtiva, QString::fromLatin1(c.pagina));
    EXPECT_EQ(l.montaGrade, c.montaGrade);
    // An active page must also be marked visible. value() gives false for a missing key, so the
    // layout has to set the page visible itself. Rows without a page have nothing to check here.
    if (*c.pagina) {
        EXPECT_TRUE(l.abaVisivel.value(c.pagina));
    }
}
// An empty page name covers unknown codes (1/99), a bank whose code selects no page (399/01), an
// unknown bank (999), and 341/45, whose PIX tab is checked separately in
// ItauPixMostraAbaPixEDeixaCredito.
INSTANTIATE_TEST_SUITE_P(
    Bancos, PaginaPorCodigoTest,
    ::testing::Values(CasoPagina{1, "", "01", "TabCreditoCCBB", false}, CasoPagina{1, "", "31", "TabDupBancariaBB", true},
                      CasoPagina{1, "", "22", "TabTributoBB", false}, CasoPagina{1, "", "99", "", false},
                      CasoPagina{33, "", "11", "TabContasTributosComCodigoBarrasSantander", true},
                      CasoPagina{33, "", "26", "TabIpvaSantander", false},
                      CasoPagina{341, "", "60", "TabCreditoCCItau", false}, CasoPagina{341, "", "28", "TabDupBancariaItau", true},
                      CasoPagina{341, "", "45", "", false},
                      CasoPagina{356, "", "19", "TabTributoReal", false}, CasoPagina{356, "", "27", "TabIpvaReal", false},
                      CasoPagina{409, "", "07", "TabTributoUnb", false}, CasoPagina{745, "", "081", "TabDupBancariaCtb", true},
                      CasoPagina{745, "", "073", "TabCreditoCCCtb", false},
                      CasoPagina{237, "CNAB 240", "11", "TabContasTributosComCodigoBarras", false},
                      CasoPagina{237, "CNAB 240", "19", "TabDupBancariaBradesco", true},
                      CasoPagina{237, "CNAB 240", "45", "TabPix", false},
                      CasoPagina{237, "", "07", "TabSheet_doc", false}, CasoPagina{237, "", "30", "TabDDA", false},
                      CasoPagina{41, "", "45", "tabBanrisulContaCorrente", false},
                      CasoPagina{637, "", "47", "tabSofisaPIX", false}, CasoPagina{756, "", "11", "TbSContasTributosComCodigoBarrasSicoob", false},
                      CasoPagina{756, "", "30", "TbSDupBancariaSicoob", true}, CasoPagina{399, "", "01", "", false},
                      CasoPagina{999, "", "01", "", false}));

// For bank 1, code 11 serves two kinds of payment, and pagamentoFgts tells them apart. With 0 the
// purpose becomes "98"; with 1 the layout leaves the purpose alone and shows the tax tab with its
// FGTS panel and check box.
TEST(MostraFormaLancamento, BrasilCodigo11FinalidadeConformeFgts)
{
    Instrucao i = instrucao(1, "11");
    i.pagamentoFgts = 0;
    Layout l = MostraFormaLancamento(i);
    EXPECT_EQ(campo(l, "FINALIDADE_DOC"), QVariant("98"));
    EXPECT_FALSE(l.abaVisivel.value("TabTributoBB"));
    EXPECT_FALSE(l.visivel.value("pnlFGTSBB"));
    i.pagamentoFgts = 1;
    l = MostraFormaLancamento(i);
    // The column must be absent from the list, not merely hold another value, so that a purpose
    // already in the row survives.
    EXPECT_FALSE(escreve(l, "FINALIDADE_DOC"));
    EXPECT_TRUE(l.abaVisivel.value("TabTributoBB"));
    EXPECT_TRUE(l.visivel.value("pnlFGTSBB"));
    EXPECT_TRUE(l.visivel.value("ckPagFGTSBB"));
}

TEST(MostraFormaLancamento, SantanderObservacaoSoNosCreditosQueAceitam)
{
    // These credit codes must switch the note panel on explicitly, since value() without a default
    // returns false for a control the layout does not mention.
    for (const char* c : {"01", "03", "05", "10", "20"})
        EXPECT_TRUE(MostraFormaLancamento(instrucao(33, c)).visivel.value("pnlObservacao")) << c;
    // The default of true makes a missing entry fail. The layout has to hide the panel itself,
    // because the panel may still be showing from the code chosen before.
    for (const char* c : {"35", "11", "16", "30"})
        EXPECT_FALSE(MostraFormaLancamento(instrucao(33, c)).visivel.value("pnlObservacao", true)) << c;
    // The kind of tax is appended to the fixed caption of the tab, after " - ".
    Instrucao i = instrucao(33, "16");
    i.legendaSantander = "Tributo - DARF Normal";
    EXPECT_EQ(MostraFormaLancamento(i).legenda.value("TabTributoSantander"),
              "Tributos e Impostos SEM código de barras - Tributo - DARF Normal");
}

// For bank 341, codes 45 and 47 share the PIX tab but enable opposite fields: 45 the key and 47
// the QR code. Exactly one of the two memos is enabled for each code.
TEST(MostraFormaLancamento, ItauPixMostraAbaPixEDeixaCredito)
{
    const Layout l = MostraFormaLancamento(instrucao(341, "45"));
    EXPECT_TRUE(l.abaVisivel.value("tbPIX"));
    // contains() is used here because the credit tab must not be mentioned at all, which leaves
    // its visibility as it was. The bank-slip tab on the next line must instead be hidden
    // explicitly.
    EXPECT_FALSE(l.abaVisivel.contains("TabCreditoCCItau"));
    EXPECT_FALSE(l.abaVisivel.value("TabDupBancariaItau", true));
    EXPECT_TRUE(l.habilitado.value("memoChave"));
    EXPECT_FALSE(l.habilitado.value("memoQRCode", true));
    EXPECT_EQ(campo(l, "FINALIDADE_DOC"), QVariant("20"));
    const Layout q = MostraFormaLancamento(instrucao(341, "47"));
    EXPECT_TRUE(q.habilitado.value("memoQRCode"));
    EXPECT_FALSE(q.habilitado.value("memoChave", true));
}

TEST(MostraFormaLancamento, OpcoesDeServicoDoItauEBradesco)
{
    // Finds one option of a radio group by its zero-based index and returns its enabled state.
    auto opcao = [](const Layout& l, const QString& grupo, int indice) {
        for (const Opcao& o : l.opcoes)
            if (o.grupo == grupo && o.indice == indice) return o.habilitada;
        // An option the layout does not set is reported as a failure, otherwise the false returned
        // below would satisfy the EXPECT_FALSE checks.
        ADD_FAILURE() << "opção não ajustada";
        return false;
    };
    // The ninth option follows the larger set of codes; no tenth option is touched.
    EXPECT_TRUE(opcao(MostraFormaLancamento(instrucao(341, "13")), "rgTipoServicoItau", 8));
    // Index 8 is the ninth option: code 13 enables it and code 16 disables it.
    EXPECT_FALSE(opcao(MostraFormaLancamento(instrucao(341, "16")), "rgTipoServicoItau", 8));
    EXPECT_TRUE(opcao(MostraFormaLancamento(instrucao(237, "06", "CNAB 240")), "rgTipoServicoBradesco", 8));
    EXPECT_TRUE(opcao(MostraFormaLancamento(instrucao(237, "04", "CNAB 240")), "rgTipoServicoBradesco", 4));
    EXPECT_FALSE(opcao(MostraFormaLancamento(instrucao(341, "04")), "rgTipoServicoItau", 4));
    // The highest index allowed is 8 in the service type and 2 in the other groups set for code
    // 01. An index past the end would address an option the group does not have.
    for (const Opcao& o : MostraFormaLancamento(instrucao(341, "01")).opcoes)
        EXPECT_LT(o.indice, o.grupo == "rgTipoServicoItau" ? 9 : 3);
    // Unibanco: an empty code enables options 5 and 6 of its service type.
    EXPECT_TRUE(opcao(MostraFormaLancamento(instrucao(409, "")), "rgTipoServicoUnb", 4));
    EXPECT_TRUE(opcao(MostraFormaLancamento(instrucao(409, "")), "rgTipoServicoUnb", 5));
    EXPECT_FALSE(opcao(MostraFormaLancamento(instrucao(409, "")), "rgTipoServicoUnb", 0));
}

TEST(MostraFormaLancamento, PagforDdaMostraPainelSoParaOutroBanco)
{
    // Panel14 appears when the supplier's bank is known and is not 237 itself. With 341 it shows,
    // while 237 and 0, which stands for no bank, both hide it explicitly.
    Instrucao i = instrucao(237, "30", "PAGFOR");
    i.codigoBancoFornecedor = 341;
    EXPECT_TRUE(MostraFormaLancamento(i).visivel.value("Panel14"));
    i.codigoBancoFornecedor = 237;
    EXPECT_FALSE(MostraFormaLancamento(i).visivel.value("Panel14", true));
    i.codigoBancoFornecedor = 0;
    EXPECT_FALSE(MostraFormaLancamento(i).visivel.value("Panel14", true));
}

// Banrisul, Sofisa and Sicoob: the clearing codes of the layout and of a new row.
struct CasoCompensacao {
    int banco;
    const char* codigo;
    // New and edited rows can differ: for 41/10 a new row gets "018", while an edited one keeps
    // the code it already has.
    bool novo;
    QVariant esperado;   // "<não escrito>" when left alone
    // Enabled state of the clearing radio group after both steps, the layout and then the
    // preparation.
    bool camaraHabilitada;
};
// Adds novo or editado because 41/10 and 637/03 each appear in the table both ways.
std::ostream& operator<<(std::ostream& os, const CasoCompensacao& c)
{
    return os << c.banco << "/" << c.codigo << (c.novo ? " novo" : " editado");
}
class CompensacaoTest : public ::testing::TestWithParam<CasoCompensacao> {};
// Runs the two steps in order, ListaBanco and then PreparaCampos, and checks their joint result.
// The preparation has the last word both on the column and on the enabled state.
TEST_P(CompensacaoTest, LayoutDepoisPreparacao)
{
    const CasoCompensacao& c = GetParam();
    Instrucao i = instrucao(c.banco, c.codigo);
    i.novo = c.novo;
    i.editando = true;
    Layout l = ListaBanco(i, {});
    // The callback answers true for each column it is asked about, so the preparation sees a row
    // with nothing filled in.
    const Preparacao p = PreparaCampos(i, {}, -1, [](const QString&) { return true; });
    // Appending after the layout's own writes matters: campo() returns the last value for a name,
    // so the preparation overrides the layout.
    l.campos.append(p.campos);
    EXPECT_EQ(campo(l, "CODIGO_COMPENSACAO"), c.esperado);
    // Each bank has its own radio group. The last name belongs to bank 756, the only other bank in
    // the table.
    bool camara = l.habilitado.value(i.banco == 41 ? "rgpBanrisulCamaraCompensacao"
                                     : i.banco == 637 ? "rgpSofisaCamaraCompensacao"
                                                      : "cxDBRadioGroup28");
    // Preparacao::camara has three states: negative leaves the layout's choice, 1 enables the
    // group and 0 disables it.
    if (p.camara >= 0) camara = p.camara == 1;
    EXPECT_EQ(camara, c.camaraHabilitada);
}
// Must be the same text that campo() returns for an unwritten column, since the two are compared
// as values. Change one only together with the other.
const QVariant kNaoEscrito(QStringLiteral("<não escrito>"));
// The fixed codes come with a disabled group, as "018" for 41/10 on a new row. The group is
// enabled where the user still has to choose: 41/10 when editing, where the column is not touched,
// and 637/04 on a new row, where it is cleared.
INSTANTIATE_TEST_SUITE_P(
    Bancos, CompensacaoTest,
    ::testing::Values(CasoCompensacao{41, "10", true, QVariant("018"), false},
                      CasoCompensacao{41, "10", false, kNaoEscrito, true},
                      CasoCompensacao{41, "05", true, QVariant("700"), false},
                      CasoCompensacao{41, "45", false, QVariant("009"), false},
                      CasoCompensacao{637, "04", true, QVariant(), true},
                      CasoCompensacao{637, "03", false, QVariant("700"), false},
                      CasoCompensacao{637, "03", true, QVariant("700"), false},
                      CasoCompensacao{756, "41", false, QVariant("018"), false}));

// With a key such as an e-mail, the supplier's account is cleared on a new row. With key type 4,
// bank data, the account itself says where the money goes, so it must not be touched.
TEST(PreparaCampos, BanrisulPixLimpaContaConformeTipoDeChave)
{
    Instrucao i = instrucao(41, "45");
    i.novo = true;
    auto tudoVazio = [](const QString&) { return true; };
    const Preparacao email = PreparaCampos(i, {}, 1, tudoVazio);
    // Only the presence of the column among the writes is checked here, not the value written to
    // it.
    bool limpaConta = false;
    for (const auto& [n, v] : email.campos)
        if (n == "CONTA_CORRENTE_FORNECEDOR") limpaConta = true;
    EXPECT_TRUE(limpaConta);
    EXPECT_TRUE(email.pixDoFornecedor);
    const Preparacao dados = PreparaCampos(i, {}, 4, tudoVazio);
    // Not one write may name the account, so the whole list is walked.
    for (const auto& [n, v] : dados.campos) EXPECT_NE(n, "CONTA_CORRENTE_FORNECEDOR");
}

// The second argument is the code chosen before. Going from "30" to "01" changes the group and
// resets the barcode type; going from "01" to "03" stays within the group and keeps it.
TEST(PreparaCampos, SicoobTrocaDeGrupoZeraTipoDeCodigoDeBarras)
{
    Instrucao i = instrucao(756, "01");
    i.novo = true;
    auto tudoVazio = [](const QString&) { return true; };
    EXPECT_TRUE(PreparaCampos(i, "30", -1, tudoVazio).limpaTipoCodBar);
    i.codigo = "03";
    EXPECT_FALSE(PreparaCampos(i, "01", -1, tudoVazio).limpaTipoCodBar);
    // On an existing row even a change of group writes no column, so stored data is not lost by
    // browsing the codes.
    i.novo = false;
    EXPECT_TRUE(PreparaCampos(i, "30", -1, tudoVazio).campos.isEmpty());
}

// The caption and the maximum length have to change together: DDMMAAAA takes 8 characters and
// MMAAAA takes 6. Code 16 also shows the reference number, which code 17 must hide explicitly.
TEST(ListaBanco, SofisaTributoReferenciasEExercicio)
{
    Layout l = ListaBanco(instrucao(637, "16"), {});
    EXPECT_TRUE(l.visivel.value("edtSofisaTributoNumeroReferencia"));
    EXPECT_EQ(l.legenda.value("LblExercicioSofisa"), "Exercício (DDMMAAAA)");
    EXPECT_EQ(l.tamanhoMaximo.value("edtExercicioSofisa"), 8);
    l = ListaBanco(instrucao(637, "17"), {});
    EXPECT_FALSE(l.visivel.value("edtSofisaTributoNumeroReferencia", true));
    EXPECT_EQ(l.legenda.value("LblExercicioSofisa"), "Exercício (MMAAAA)");
    EXPECT_EQ(l.tamanhoMaximo.value("edtExercicioSofisa"), 6);
}

// What choosing a launch form writes besides its code: the bank's defaults of a new
// instruction, the item's own columns, and Real's taxes paid without a payee.
TEST(EfeitosFormaLancamento, PadroesDoBancoEEfeitosDoItem)
{
    const QVariant limpa;                       // the column cleared
    const QVariant vazio = QString("");         // empty text
    // Same text as the marker campo() returns, so a row can demand that a column is left alone.
    const QVariant intocado = QStringLiteral("<não escrito>");
    struct Caso {
        int banco;
        const char* codigo;
        // Position handed to EfeitosFormaLancamento beside the code. The tables pair the two by
        // hand, so an item must match its code, as 14 does for Real's "27".
        int item;
        bool novo;
        QString leiaute;
        int fgts;
        // Only the columns listed are checked. A row says nothing about other columns the function
        // may write.
        std::vector<std::pair<const char*, QVariant>> esperado;
    };
    // Several rows come in pairs that differ in one input. Banco do Brasil's 18 with item 11
    // writes "98" and "6106" when new and touches neither when edited. Real's 11 with item 4 gives
    // purpose "98" without FGTS and "22" with it.
    const Caso casos[] = {
        // Banco do Brasil: "20" for a new one, the item's purpose replaces it.
        {1, "01", 0, true, {}, 0, {{"FINALIDADE_DOC", "20"}, {"TIPO_CONTRIBUINTE", limpa}, {"ID_CONTRIBUINTE", limpa}}},
        {1, "02", 1, false, {}, 0, {{"CONTA_CORRENTE_FORNECEDOR", vazio}, {"DIGITO_CONTA_FORNECEDOR", vazio}, {"FINALIDADE_DOC", intocado}}},
        {1, "04", 3, false, {}, 0, {{"FINALIDADE_DOC", "30"}, {"TIPO_CONTRIBUINTE", limpa}}},
        {1, "18", 11, true, {}, 0, {{"FINALIDADE_DOC", "98"}, {"CODIGO_RECEITA_TRIBUTO", "6106"}, {"VALOR_RECEITA_BRUTA_ACUMULADA", 0}}},
        {1, "18", 11, false, {}, 0, {{"FINALIDADE_DOC", intocado}, {"CODIGO_RECEITA_TRIBUTO", intocado}}},
        {1, "31", 7, true, {}, 0, {{"FINALIDADE_DOC", "98"}, {"TIPO_CONTRIBUINTE", intocado}}},
        // Real: contributor 2 for a new one; its taxes (items 5 to 14) empty the payee.
        {356, "01", 0, true, {}, 0, {{"TIPO_CONTRIBUINTE", limpa}, {"FINALIDADE_DOC", "20"}, {"RAZAO_SOCIAL_FAVORECIDO", intocado}}},
        {356, "16", 5, true, {}, 0, {{"TIPO_CONTRIBUINTE", 2}, {"FINALIDADE_DOC", "22"}, {"RAZAO_SOCIAL_FAVORECIDO", vazio},
                                     {"TIPO_PESSOA_FAVORECIDO", vazio}}},
        {356, "27", 14, false, {}, 0, {{"FINALIDADE_DOC", "22"}, {"NUMERO_PARCELA_NOTIFICACAO", "5"}, {"TIPO_PESSOA_FAVORECIDO", vazio}}},
        {356, "30", 15, false, {}, 0, {{"FINALIDADE_DOC", "98"}, {"RAZAO_SOCIAL_FAVORECIDO", intocado}}},
        {356, "11", 4, true, {}, 0, {{"FINALIDADE_DOC", "98"}}},
        {356, "11", 4, true, {}, 1, {{"FINALIDADE_DOC", "22"}}},
        {356, "10", 3, false, {}, 0, {{"CONTA_CORRENTE_FORNECEDOR", vazio}, {"TIPO_CONTRIBUINTE", limpa}}},
        // Unibanco's own codes.
        {409, "02", 1, true, {}, 0, {{"CODIGO_COMPENSACAO", "5"}, {"FINALIDADE_DOC", "2"}, {"CODIGO_BANCO_FORNECEDOR", 409}}},
        {409, "03", 2, false, {}, 0, {{"FINALIDADE_DOC", vazio}, {"CODIGO_BANCO_FORNECEDOR", 409}, {"TIPO_CONTRIBUINTE", limpa}}},
        {409, "06", 7, false, {}, 0, {{"TIPO_CONTRIBUINTE", "1"}, {"FINALIDADE_DOC", "6"}, {"CODIGO_RECEITA_TRIBUTO", intocado}}},
        {409, "05", 6, true, {}, 0, {{"CODIGO_RECEITA_TRIBUTO", "6106"}}},
        // Citibank keeps the branch only for the administrative cheque.
        {745, "071", 0, false, {}, 0, {{"CODIGO_FILIAL", limpa}, {"FINALIDADE_DOC", limpa}, {"CODIGO_COMPENSACAO", limpa}}},
        {745, "073", 2, false, {}, 0, {{"CODIGO_FILIAL", intocado}}},
        // Itaú, Santander, Bradesco CNAB 240 (Pagfor's own list writes nothing here).
        {341, "01", 0, true, {}, 0, {{"TIPO_CONTRIBUINTE", 2}, {"FINALIDADE_DOC", "20"}}},
        {341, "45", 21, false, {}, 0, {{"FINALIDADE_DOC", "20"}}},
        {33, "01", 0, false, {}, 0, {{"CODIGO_COMPENSACAO", "000"}}},
        {33, "03", 1, true, {}, 0, {{"CODIGO_COMPENSACAO", "700"}, {"FINALIDADE_DOC", "20"}}},
        {237, "02", 2, true, "CNAB 240", 0, {{"TIPO_CONTRIBUINTE", 2}, {"FINALIDADE_DOC", "01"}, {"CONTA_CORRENTE_FORNECEDOR", limpa}}},
        {237, "01", 0, true, "PAGFOR", 0, {{"TIPO_CONTRIBUINTE", intocado}, {"FINALIDADE_DOC", intocado}, {"INSTRUCAO", limpa}}},
        {237, "03", 2, true, "PAGFOR", 0, {{"INSTRUCAO", intocado}}},
    };
    for (const Caso& c : casos) {
        Instrucao i = instrucao(c.banco, QString::fromLatin1(c.codigo), c.leiaute);
        i.novo = c.novo;
        // Set for every row, so novo alone separates a new instruction from an existing one.
        i.editando = true;
        i.pagamentoFgts = c.fgts;
        Layout l;
        // The function returns a bare list of writes; putting it in a Layout lets campo() search
        // it with the same rule that the last write wins.
        l.campos = EfeitosFormaLancamento(i, c.item);
        for (const auto& [nome, valor] : c.esperado) {
            const QVariant v = campo(l, QString::fromLatin1(nome));
            SCOPED_TRACE(testing::Message() << c.banco << " " << c.codigo << (c.novo ? " novo " : " ") << nome);
            // Validity is compared first because toString() gives "" both for a cleared column and
            // for empty text. Without this line, limpa and vazio could stand in for each other.
            EXPECT_EQ(v.isValid(), valor.isValid());
            if (valor.isValid()) {
                // Compared as text, so that a number such as 2 or 409 matches whether the function
                // writes it as an int or as a string.
                EXPECT_EQ(v.toString(), valor.toString());
            }
        }
    }
}
