// TF_Titulo_Pagar_Detalhe_Modalidade: the named controls of the bank pages that the launch
// forms show, hide, enable and caption (payables/DespachoModalidade.h): the payee's account
// on the credit pages, the service-type and clearing groups, the tax panels with their
// fields, the FGTS boxes, and the account-type and payment-type groups of the PIX pages.
// Described once, in tables; each control sits on its page with its caption and its field.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "payables/ApoioJanelas.h"

#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/PageControl.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLayout>

using namespace platform;

namespace {

using payables::apoio::ItensGrupo;
using payables::apoio::defineItens;
using payables::apoio::layoutDe;

// A group's items as "value=text" pairs; a value of its own is what the field stores.

// Service types of the CNAB 240 transfers of Itaú (FINALIDADE_DOC); the PIX page offers
// the same list.
const ItensGrupo kServicoItau = {{"10", "Dividendos"}, {"15", "Debêntures "}, {"20", "Fornecedores"}, {"22", "Tributos"},
                                 {"30", "Salários"}, {"40", "Fundos De Investimentos"}, {"50", "Sinistros De Seguros"},
                                 {"60", "Despesas Viajante Em Trânsito"}, {"80", "Representantes Autorizados"},
                                 {"90", "Benefícios"}, {"98", "Diversos"}};
// Payment types of Bradesco's CNAB 240 and of Sofisa (the first text begins with a blank).
const ItensGrupo kServicoBradesco = {{"01", " Crédito em Conta"}, {"02", "Pagamento de Aluguel/Condomínio"},
                                     {"03", "Pagamento de Duplicata/Títulos"}, {"04", "Pagamento de Dividendos"},
                                     {"05", "Pagamento de Mensalidade Escolar"}, {"06", "Pagamento de Salários"},
                                     {"07", "Pagamento a Fornecedores"}, {"08", "Operações de Câmbios/Fundos/Bolsa de Valores"},
                                     {"09", "Repasse de Arrecadação/Pagamento de Tributos"}, {"10", "Transferência Internacional em Real"},
                                     {"11", "DOC para Poupança"}, {"12", "DOC para Depósito Judicial"}, {"13", "Outros"},
                                     {"16", "Pagamento de bolsa auxílio"}, {"17", "Remuneração à cooperado"},
                                     {"18", "Pagamento de honorários"},
                                     {"19", "Pagamento de prebenda (Remuneração a padres e sacerdotes)"}};
// The bills pages' service types (Itaú, Bradesco; Banco do Brasil and Real alike).
const ItensGrupo kServicoBoleto = {{"20", "Pagamento Fornecedores"}, {"98", "Pagamentos Diversos"}, {"22", "Tributos"}};
// The tax pages' service types.
const ItensGrupo kServicoTributo = {{"14", "Consulta de Tributos a pagar"}, {"22", "Pagamento de Contas, Tributos e Impostos"},
                                    {"90", "Pagamento Benefícios"}, {"98", "Pagamentos Diversos"}};
// Unlike kServicoTributo, this list has no code 14 and gives code 22 a shorter text.
// MontaPaginasImposto picks between the two by the `itau` flag of the page's row in kImpostos, so
// a bank moves to the other list by changing that flag alone.
const ItensGrupo kServicoTributoItau = {{"22", "Pagamento de Tributos"}, {"90", "Pagamento Benefícios"}, {"98", "Pagamentos Diversos"}};
// The payee's account type of a PIX payment (TIPO_CONTA).
const ItensGrupo kContaPix = {{"01", "Conta Corrente"}, {"02", "Conta Pagamento"}, {"03", "Conta Poupança"}};
// Instalment of a vehicle tax (NUMERO_PARCELA_NOTIFICACAO).
const ItensGrupo kParcelaIpva = {{"1", "Parcela Única com Desconto"}, {"2", "Parcela Única sem Desconto"}, {"3", "Parcela Nº 1"},
                                 {"4", "Parcela Nº 2"}, {"5", "Parcela Nº 3"}, {"6", "Parcela Nº 4"}, {"7", "Parcela Nº 5"},
                                 {"8", "Parcela Nº 6"}};

// The QHBoxLayout made on the panel becomes the panel's own layout, which is what editNomeado,
// rotuloNomeadoModalidade and grupoNomeado later append to through `pai->layout()`. Controls on
// one panel therefore stand side by side in the order they are created, while the panel itself is
// placed by the layout that layoutDe gives for the page.
QWidget* painelLinha(QWidget* pai, const QString& nome)
{
    auto* p = new ui::Panel(pai, nome);
    auto* l = new QHBoxLayout(p);
    l->setContentsMargins(2, 2, 2, 2);
    layoutDe(pai)->addWidget(p);
    return p;
}

// The search is by QWidget, so one helper finds tab sheets such as TabCreditoCCBB and panels such
// as pnlDadosFavorecidoBB alike. A name the window does not have gives null, and the callers here
// then leave that page out, so a misspelt name in a table shows up as missing controls and not as
// an error.
QWidget* paginaOuPainel(TF_Titulo_Pagar_Detalhe_Modalidade& w, const char* nome)
{
    if (auto* p = w.findComponent<QWidget>(QString::fromLatin1(nome))) return p;
    return nullptr;
}

// `pai` must already have a layout, because `pai->layout()` is used untested; a panel from
// painelLinha meets this. Adding the edit to that layout makes it a child of the panel, and the
// panel then deletes it with itself. The edit is returned so that a caller can go on setting it
// up, as camposFgts does with the maximum length.
ui::DBEdit* editNomeado(QWidget* pai, const QString& nome, db::DataSource* ds, const char* campo)
{
    auto* e = new ui::DBEdit(pai, nome);
    e->setDataSource(ds);
    e->setDataField(QString::fromLatin1(campo));
    pai->layout()->addWidget(e);
    return e;
}

// The name and the field are read as Latin-1, but the caption as UTF-8, because captions carry
// accents ("Tipo Serviço", "Câmara de Compensação") and would come out garbled otherwise. As in
// editNomeado, `pai` must already have a layout: some callers pass a fresh panel, others pass the
// page itself.
ui::DBRadioGroup* grupoNomeado(QWidget* pai, const char* nome, const char* legenda, db::DataSource* ds, const char* campo,
                               const ItensGrupo& itens)
{
    auto* g = new ui::DBRadioGroup(pai, QString::fromLatin1(nome), QString::fromUtf8(legenda));
    // The items go in before the group is bound, so its values already exist when the data source
    // and field are set.
    defineItens(g, itens);
    g->setDataSource(ds);
    g->setDataField(QString::fromLatin1(campo));
    pai->layout()->addWidget(g);
    return g;
}

// A tax panel: its role decides its caption and field.
struct PapelPainel {
    // The prefix is the key looked up in PaginaImposto::papeis and also the stem of two names:
    // with suffix "Itau", "pnlHonorario" gives the panel pnlHonorarioItau and, with its first
    // three letters dropped, the edit dbeHonorarioItau. It must therefore begin with a
    // three-letter tag.
    const char* prefixo;
    // Holds accented text and is read with fromUtf8, unlike the two plain names beside it.
    const char* legenda;
    const char* campo;
};
// The order of these rows is the order of the panels on each tax page, since MontaPaginasImposto
// walks this table and only asks whether the page has the role. The order of the names inside
// PaginaImposto::papeis has no effect.
const PapelPainel kPapeis[] = {
    {"pnlParcelaTributo", "Número da Parcela / Notificação", "NUMERO_PARCELA_NOTIFICACAO"},
    {"pnlReceitaTributo", "Valor Receita Bruta Acumulada", "VALOR_RECEITA_BRUTA_ACUMULADA"},
    {"pnlValorOutrasEntidades", "Valor Outras Entidades", "VALOR_OUTRAS_ENTIDADES"},
    {"pnlIeTributo", "Inscrição Estadual / Cód. Município / N° Declaração", "INSCRICAO_ESTADUAL"},
    {"pnlDividaAtivaTributo", "Código Dívida Ativa / N° Etiqueta", "CODIGO_DIVIDA_ATIVA"},
    {"pnlHonorario", "Valor Honorário", "VALOR_HONORARIO"},
    {"pnlNumReferencia", "Nº Referência (Tributo)", "NUMERO_REFERENCIA_TRIBUTO"},
};

// The tax page of each bank with a fixed list, with the suffix of its panels.
struct PaginaImposto {
    const char* pagina;
    // Appended to the names of the panels, edits and groups built for the page, so it must differ
    // from row to row to keep those names apart within the window.
    const char* sufixo;          // of the panel names
    // Written out in full because it does not always follow the suffix: the row of TabTributoReal
    // uses pnlDataExercicio and lblExercicio, without "Real". The edit inside the panel does take
    // the suffix and is named dbeExercicioReal.
    const char* exercicio;       // the period panel and its label
    const char* rotuloExercicio;
    // Only the first entry is tested; when it holds a name, the second is used as the edit's name
    // without a test of its own, so the two are filled in together. The pages of Itaú and Bradesco
    // have the role pnlNumReferencia, which edits the same field, NUMERO_REFERENCIA_TRIBUTO.
    const char* referencia[2];   // reference label and edit on the page ("" none)
    // Prefixes from kPapeis parted by exactly one blank. The string is split and compared by whole
    // words, so a prefix that is misspelt or missing from kPapeis adds no panel and raises no
    // error.
    const char* papeis;          // the roles the page has, by prefix
    bool itau;                   // the service-type list of Itaú and Bradesco
};
// A page can be given another role by adding its prefix to the row, provided kPapeis knows it.
// These pages also need their row in kContribuintes, from which the contributor block is built in
// a second pass.
const PaginaImposto kImpostos[] = {
    {"TabTributoBB", "BB", "pnlDataExercicioBB", "lblExercicioBB", {"lblReferenciaTributoBB", "dbeReferenciaTributoBB"},
     "pnlParcelaTributo pnlReceitaTributo pnlValorOutrasEntidades pnlIeTributo pnlDividaAtivaTributo", false},
    {"TabTributoSantander", "Santander", "pnlDataExercicioSantander", "lblExercicioSantander",
     {"lblReferenciaTributoSantander", "dbeReferenciaTributoSantander"},
     "pnlParcelaTributo pnlReceitaTributo pnlValorOutrasEntidades pnlIeTributo pnlDividaAtivaTributo", false},
    {"TabTributoReal", "Real", "pnlDataExercicio", "lblExercicio", {"lblReferenciaTributo", "dbeReferenciaTributo"},
     "pnlParcelaTributo pnlReceitaTributo pnlValorOutrasEntidades pnlIeTributo pnlDividaAtivaTributo", false},
    {"TabTributoUnb", "Unb", "pnlDataExercicioUnb", "lblExercicioUnb", {"lblReferenciaTributoUnb", "dbeReferenciaTributoUnb"},
     "pnlParcelaTributo pnlReceitaTributo pnlValorOutrasEntidades pnlIeTributo pnlDividaAtivaTributo", false},
    {"TabTributoItau", "Itau", "pnlDataExercicioItau", "lblExercicioItau", {"", ""},
     "pnlParcelaTributo pnlReceitaTributo pnlValorOutrasEntidades pnlIeTributo pnlDividaAtivaTributo pnlHonorario pnlNumReferencia", true},
    {"TabTributoBradesco", "Bradesco", "pnlDataExercicioBradesco", "lblExercicioBradesco", {"", ""},
     "pnlParcelaTributo pnlReceitaTributo pnlValorOutrasEntidades pnlIeTributo pnlDividaAtivaTributo pnlHonorario pnlNumReferencia", true},
};

// The contributor of a tax payment (TIPO_CONTRIBUINTE). CNPJ and CPF swap their codes from
// bank to bank; the other kinds keep theirs.
ItensGrupo tiposContribuinte(bool cnpjUm)
{
    // The same stored code means different things on different pages: "2" is CPF on TabTributoBB,
    // where cnpjUm is true, and CNPJ on TabTributoItau, where it is false. Code that reads or
    // writes TIPO_CONTRIBUINTE has to know the page's bank. CNPJ comes first in either list, so
    // only the value changes and not the position.
    ItensGrupo t = cnpjUm ? ItensGrupo{{"1", "CNPJ"}, {"2", "CPF"}} : ItensGrupo{{"2", "CNPJ"}, {"1", "CPF"}};
    t.append(ItensGrupo{{"3", "NIT / PIS / PASEP"}, {"4", "CEI"}, {"6", "NB"}, {"7", "Nº do Título"}, {"8", "DEBCAD"},
                        {"9", "REFERÊNCIA"}});
    return t;
}

// The contributor block of each tax page: its suffix, whether CNPJ is code 1, and whether the
// page has its own revenue-code edit (Unibanco's is the GPS code of its own panel).
struct ContribuintePagina {
    // The name by which the page is looked up, so it must match the component's name letter by
    // letter. TabIpvaBradeco is spelt this way here and in the table of MontaPaginasVeiculo,
    // although its suffix is IpvaBradesco.
    const char* pagina;
    const char* sufixo;
    bool cnpjUm;
    bool codigoReceita;
};
// Takes in more pages than kImpostos: the vehicle-tax pages and those of Sicoob, Sofisa and
// Banrisul get their contributor block from here too. The vehicle pages carry "Ipva" in the suffix
// because a bank can have both pages: pnlContribuinteReal is on the tax page of Real and
// pnlContribuinteIpvaReal on its vehicle page.
const ContribuintePagina kContribuintes[] = {
    {"TabTributoBB", "BB", true, true},          {"TabTributoReal", "Real", true, true},
    {"TabTributoBradesco", "Bradesco", true, true}, {"TabTributoUnb", "Unb", false, false},
    {"TabTributoItau", "Itau", false, true},      {"TabTributoSantander", "Santander", false, true},
    {"TbSTributoSicoob", "Sicoob", false, true}, {"tabSofisaTributo", "Sofisa", false, true},
    {"tabBanrisulTributo", "Banrisul", false, true},
    {"TabIpvaReal", "IpvaReal", true, true},      {"TabIpvaItau", "IpvaItau", true, true},
    {"TabIpvaSantander", "IpvaSantander", true, true}, {"TabIpvaBradeco", "IpvaBradesco", true, true},
};

// The payee's account on a bank's credit page: its edits' names where the bank names them.
struct ContaCredito {
    const char* pagina;
    // The position decides the field: entry k is bound to kCamposConta[k] and captioned with
    // kRotulosConta[k]. An empty entry still gets an edit, only under a name that
    // MontaContasFavorecido builds.
    const char* edits[4];     // agency, its digit, account, its digit
    // These are component names and not captions; the visible text comes from kRotulosConta
    // whether or not the label is named.
    const char* rotulos[4];   // their labels ("" unnamed)
};
const ContaCredito kContas[] = {
    {"TabCreditoCCBB", {"dbAgFornBB", "dbDigAgFornBB", "dbCcFornBB", "dbDigCcFornBB"}, {"", "", "", ""}},
    {"TabCreditoCCItau", {"dbAgFornItau", "dbDigAgFornItau", "dbCcFornItau", "dbDigCcFornItau"},
     {"lblAgFornItau", "lblDigAgFornItau", "lblContaFornItau", "lblDigContaFornItau"}},
    {"TabCreditoCCBradesco", {"dbAgFornBradesco", "dbDigAgFornBradesco", "dbCcFornBradesco", "dbDigCcFornBradesco"},
     {"lblAgFornBradesco", "lblDigAgFornBradesco", "lblContaFornBradesco", "lblDigContaFornBradesco"}},
    {"TabCreditoCCReal", {"", "", "dbCcFornReal", "dbDigCcFornReal"}, {"", "", "", ""}},
    {"TabCreditoCCSantander", {"", "", "", ""}, {"", "", "", ""}},
    {"TabCreditoCCUnb", {"", "", "", ""}, {"", "", "", ""}},
    {"TabCreditoCCCtb", {"", "", "", ""}, {"", "", "", ""}},
    {"TabSheet_cc", {"", "", "", ""}, {"", "", "", ""}},
    {"TabSheet1", {"CODIGO_AGENCIA_FORNECEDOR_TabHSBC", "DIGITO_AGENCIA_FORNECEDOR_TabHSBC", "CONTA_CORRENTE_FORNECEDOR_TabHSBC",
                   "DIGITO_CONTA_FORNECEDOR_TabHSBC"}, {"", "", "", ""}},
    {"tabSofisaContaCorrente", {"", "", "", ""}, {"", "", "", ""}},
    {"TbSCreditoCCSicoob", {"", "", "", ""}, {"", "", "", ""}},
};
// Runs parallel to kRotulosConta and to both arrays of ContaCredito. Reordering one of them
// without the others would put an edit under the wrong caption or bind it to the wrong field.
const char* const kCamposConta[4] = {"CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR",
                                     "DIGITO_CONTA_FORNECEDOR"};
const char* const kRotulosConta[4] = {"Agência", "Dígito", "Conta Corrente", "Dígito"};

// A named label appended to the layout of `pai`.
ui::Label* rotuloNomeadoModalidade(QWidget* pai, const QString& nome, const QString& texto)
{
    // Like editNomeado, needs `pai` to have a layout. Many callers pass an empty name, for labels
    // that no other code here looks up.
    auto* l = new ui::Label(pai, nome, texto);
    pai->layout()->addWidget(l);
    return l;
}

} // namespace

// To be called once for a window, after its pages and DBEdit2 exist: the pages are looked up by
// name, and nothing checks whether a control was made before, so a second call would add a second
// set. The PIX groups are not built from here but by MontaGruposPix, which also needs the list of
// purposes.
void TF_Titulo_Pagar_Detalhe_Modalidade::MontaControlesNomeados()
{
    // The source is borrowed from DBEdit2, so the controls built here edit the same record as that
    // edit. The result of `component` is used at once without a test, so DBEdit2 must exist and
    // already be bound.
    db::DataSource* ds = component<ui::DBEdit>(QStringLiteral("DBEdit2"))->dataSource();
    MontaContasFavorecido(ds);
    MontaServicosECamaras(ds);
    MontaPagamentoFgts(ds);
    // Must come before the vehicle and reference steps if the present arrangement is to stay: it
    // also puts the contributor panels on the vehicle pages and on those of Sicoob, Sofisa and
    // Banrisul, and the later steps append their panels after them.
    MontaPaginasImposto(ds);
    MontaPaginasVeiculo(ds);
    MontaReferenciasTributo(ds);
    MontaContaPagfor(ds);
}

// The payee's account of the credit pages, each edit with its label.
void TF_Titulo_Pagar_Detalhe_Modalidade::MontaContasFavorecido(db::DataSource* ds)
{
    for (const ContaCredito& c : kContas) {
        QWidget* p = paginaOuPainel(*this, c.pagina);
        if (!p) continue;
        // Named after the page and not the bank, for example pnlContaTabCreditoCCBB, which keeps
        // the names distinct without a suffix column in kContas.
        QWidget* linha = painelLinha(p, QStringLiteral("pnlConta") + QString::fromLatin1(c.pagina));
        for (int k = 0; k < 4; ++k) {
            rotuloNomeadoModalidade(linha, QString::fromLatin1(c.rotulos[k]), QString::fromUtf8(kRotulosConta[k]));
            // A name given in the table wins; otherwise the name is the field, an underscore and
            // the page. An empty agency entry on TabSheet_cc, for instance, yields
            // CODIGO_AGENCIA_FORNECEDOR_TabSheet_cc. The page part is needed because the same four
            // fields are edited on each credit page.
            const QString nome = *c.edits[k] ? QString::fromLatin1(c.edits[k])
                                              : QString::fromLatin1(kCamposConta[k]) + QLatin1Char('_') + QString::fromLatin1(c.pagina);
            editNomeado(linha, nome, ds, kCamposConta[k]);
        }
    }
}

// Service types and clearing houses of the credit and bills pages.
void TF_Titulo_Pagar_Detalhe_Modalidade::MontaServicosECamaras(db::DataSource* ds)
{
    // Here the group sits in a panel of its own, so that the panel can be shown or hidden by name
    // as a whole. The groups of Itaú, Bradesco, Unibanco and Real below go straight on the page,
    // which must then have a layout by this time; MontaContasFavorecido runs earlier and has
    // already placed the account panel there.
    if (QWidget* p = paginaOuPainel(*this, "TabCreditoCCBB")) {
        QWidget* pn = painelLinha(p, QStringLiteral("pnlTipoServPagBB"));
        grupoNomeado(pn, "rgTipoServicoBB", "Tipo Serviço", ds, "FINALIDADE_DOC",
                     {{"20", "Pagamento Fornecedores"}, {"30", "Pagamento Salários"}, {"98", "Pagamentos Diversos"}});
    }
    if (QWidget* p = paginaOuPainel(*this, "TabCreditoCCItau")) grupoNomeado(p, "rgTipoServicoItau", "Tipo Serviço", ds, "FINALIDADE_DOC", kServicoItau);
    if (QWidget* p = paginaOuPainel(*this, "TabCreditoCCBradesco"))
        grupoNomeado(p, "rgTipoServicoBradesco", "Tipo Serviço", ds, "FINALIDADE_DOC", kServicoBradesco);
    const std::pair<const char*, const char*> boletos[] = {{"TabDupBancariaBB", "rgTipoServicoDupBB"},
                                                           {"TabDupBancariaReal", "rgTipoServicoDupReal"},
                                                           {"TabDupBancariaItau", "rgTipoServicoDupItau"},
                                                           {"TabDupBancariaBradesco", "rgTipoServicoDupBradesco"}};
    for (const auto& [nomePagina, nomeGrupo] : boletos)
        if (QWidget* p = paginaOuPainel(*this, nomePagina)) grupoNomeado(p, nomeGrupo, "Tipo Serviço", ds, "FINALIDADE_DOC", kServicoBoleto);
    if (QWidget* p = paginaOuPainel(*this, "TabCreditoCCUnb")) {
        // CODIGO_COMPENSACAO holds the bank's own code, so a value can only be read together with
        // the bank: DOC is "5" here but "700" for Real and Santander, and TED is "7" here but
        // "018" for Real. The codes are text, and the zero in "018" is part of the value.
        grupoNomeado(p, "rgCamaraCompensacaoUnb", "Câmara de Compensação", ds, "CODIGO_COMPENSACAO",
                     {{"5", "DOC"}, {"7", "TED"}, {"8", "TED Especial"}});
        grupoNomeado(p, "rgTipoServicoUnb", "Tipo Serviço", ds, "FINALIDADE_DOC",
                     {{"01", "Crédito em Conta Corrente"}, {"05", "Pagamento de Fornecedores"}, {"06", "Pagamento de Salários"},
                      {"07", "Pagamento de Títulos"}, {"10", "Ordem de Pagamento"}, {"11", "Cheque Administrativo"}});
    }
    if (QWidget* p = paginaOuPainel(*this, "TabCreditoCCReal")) {
        grupoNomeado(p, "rgCamaraCompensacaoReal", "Câmara de Compensação", ds, "CODIGO_COMPENSACAO", {{"700", "DOC"}, {"018", "TED"}});
        grupoNomeado(p, "rgTipoServicoReal", "Tipo Serviço", ds, "FINALIDADE_DOC",
                     {{"20", "Pagamento Fornecedores"}, {"30", "Pagamento Salários"}, {"98", "Pagamentos Diversos"}});
    }
    // The payee's person type of Banco do Brasil and Real, beside its CPF/CNPJ.
    for (const auto& [painel, nome] : {std::pair{"pnlDadosFavorecidoBB", "rgTipoPessoaBB"}, std::pair{"pnlDadosFavorecidoReal", "rgTipoPessoaReal"}})
        if (QWidget* p = paginaOuPainel(*this, painel))
            grupoNomeado(p, nome, "Tipo Pessoa", ds, "TIPO_PESSOA_FAVORECIDO", {{"F", "Física"}, {"J", "Jurídica"}});
    // Showing the Banco do Brasil and Real tabs and the credit pages writes these groups plainly.
    auto simples = [this] {
        // The groups are looked up again each time a sheet is shown, and one that was not built is
        // passed over. The lambda holds only `this`, so it stays usable after this method has
        // returned, for as long as the window lives.
        for (const char* n : {"rgTipoPessoaBB", "rgTipoPessoaReal", "rgCamaraCompensacaoReal", "rgTipoServicoReal"})
            if (QWidget* g = findComponent<QWidget>(QString::fromLatin1(n))) {
                // The font is copied, changed and set back because `font()` gives read-only
                // access. Family and size stay as they were; only bold, italic and underline are
                // cleared.
                QFont fonte = g->font();
                fonte.setBold(false);
                fonte.setItalic(false);
                fonte.setUnderline(false);
                g->setFont(fonte);
            }
    };
    for (const char* n : {"TabBrasil", "TabReal", "TabCreditoCCBB", "TabCreditoCCReal", "TabCreditoCCUnb", "TabCreditoCCItau",
                          "TabCreditoCCSantander", "TabCreditoCCBradesco"})
        if (auto* t = findComponent<ui::TabSheet>(QString::fromLatin1(n))) t->OnShow = simples;
    if (QWidget* p = paginaOuPainel(*this, "TabCreditoCCSantander")) {
        // TIPO_CONTA is coded by page as well: a savings account is "2" here, "03" on the PIX
        // pages (kContaPix) and "02" on TabSheet_doc. Changing the payment form can therefore
        // leave a stored value that the new page's group does not list.
        grupoNomeado(painelLinha(p, QStringLiteral("pnlTipoContaSantander")), "rgTipoContaSantander", "Tipo Conta", ds, "TIPO_CONTA",
                     {{"1", "Conta Corrente"}, {"2", "Conta Poupança"}});
        grupoNomeado(painelLinha(p, QStringLiteral("pnlCamaraCompensacaoSantander")), "rgCamaraCompensacaoSantander",
                     "Câmara de Compensação", ds, "CODIGO_COMPENSACAO",
                     {{"018", "TED CIP"}, {"810", "TED STR"}, {"700", "DOC"}, {"888", "TED CIP ou STR"}});
        grupoNomeado(painelLinha(p, QStringLiteral("pnlTipoServicoSantander")), "rgTipoServicoSantander", "Tipo Serviço", ds,
                     "FINALIDADE_DOC", {{"20", "Pagamento Fornecedores"}, {"30", "Pagamento Salários"}, {"98", "Pagamentos Diversos"}});
    }
}

// "Pagamento de FGTS": Banco do Brasil and Real on their bills pages, Sicoob, Sofisa and
// Banrisul on their pages of taxes with barcode.
void TF_Titulo_Pagar_Detalhe_Modalidade::MontaPagamentoFgts(db::DataSource* ds)
{
    // The first std::pair spells out the element type so that the braces form a list the loop can
    // walk; plain nested braces would not compile here. The string literals become `const char*`,
    // which gives the pairs one common type whatever the length of the names.
    for (const auto& [nomePagina, nome] : {std::pair{"TabDupBancariaBB", "ckPagFGTSBB"}, std::pair{"TabDupBancariaReal", "ckPagFGTSReal"},
                                           std::pair{"TbSContasTributosComCodigoBarrasSicoob", "CkBPgtoFGTSSicoob"},
                                           std::pair{"tabSofisaContasTributosComCodigoBarras", "cxDBCheckBox1"},
                                           std::pair{"tabBanrisulContasTributosComCodigoBarras", "cxDBCheckBox2"}}) {
        QWidget* p = paginaOuPainel(*this, nomePagina);
        if (!p) continue;
        auto* ck = new ui::DBCheckBox(p, QString::fromLatin1(nome), QStringLiteral("Pagamento de FGTS"));
        // The field holds 1 or 0, and PagamentoFgtsChange compares it with the integer 1, so these
        // two values and that test have to change together.
        ck->valueChecked = QStringLiteral("1");
        ck->valueUnchecked = QStringLiteral("0");
        ck->setDataSource(ds);
        ck->setDataField(QStringLiteral("PAGAMENTO_FGTS"));
        p->layout()->addWidget(ck);
        // The boxes share one handler, and it is not told which of them was clicked. It reads the
        // choice from PAGAMENTO_FGTS, so the field must already hold the new value when OnClick is
        // raised.
        ck->OnClick = [this] { PagamentoFgtsChange(); };
    }
    // Sicoob, Sofisa and Banrisul take the FGTS identification and the seal on the same page.
    for (const auto& [nomePagina, banco] : {std::pair{"TbSContasTributosComCodigoBarrasSicoob", "Sicoob"},
                                            std::pair{"tabSofisaContasTributosComCodigoBarras", "Sofisa"},
                                            std::pair{"tabBanrisulContasTributosComCodigoBarras", "Banrisul"}})
        if (QWidget* p = paginaOuPainel(*this, nomePagina))
            camposFgts(p, QStringLiteral("CodBarras") + QString::fromLatin1(banco), ds);
}

// Called for the barcode pages, the pages of kImpostos and those of MontaReferenciasTributo, so
// the suffix alone keeps the names apart. Sicoob has two such panels: pnlFGTSCodBarrasSicoob on
// its barcode page and pnlFGTSTbSTributoSicoob on its tax page. `pagina` must not be null; the
// callers test it first.
void TF_Titulo_Pagar_Detalhe_Modalidade::camposFgts(QWidget* pagina, const QString& sufixo, db::DataSource* ds)
{
    QWidget* fgts = painelLinha(pagina, QStringLiteral("pnlFGTS") + sufixo);
    rotuloNomeadoModalidade(fgts, {}, QStringLiteral("Identificação do FGTS"));
    editNomeado(fgts, QStringLiteral("dbeIdFgts") + sufixo, ds, "ID_FGTS");
    rotuloNomeadoModalidade(fgts, {}, QStringLiteral("Lacre Conectividade Social"));
    editNomeado(fgts, QStringLiteral("dbeLacre") + sufixo, ds, "NUMERO_LACRE_CONECT_SOCIAL");
    // Only the seal's check digit is limited in length, to two characters; the identification and
    // the seal number keep the edit's default.
    editNomeado(fgts, QStringLiteral("dbeDigitoLacre") + sufixo, ds, "DIGITO_LACRE_CONECT_SOCIAL")->setMaxLength(2);
}

// The tax pages: period, FGTS, the panels of each role and the service type.
void TF_Titulo_Pagar_Detalhe_Modalidade::MontaPaginasImposto(db::DataSource* ds)
{
    for (const PaginaImposto& t : kImpostos) {
        QWidget* p = paginaOuPainel(*this, t.pagina);
        if (!p) continue;
        const QString sufixo = QString::fromLatin1(t.sufixo);
        QWidget* exercicio = painelLinha(p, QString::fromLatin1(t.exercicio));
        rotuloNomeadoModalidade(exercicio, QString::fromLatin1(t.rotuloExercicio), QStringLiteral("Exercício (MMAAAA)"));
        editNomeado(exercicio, QStringLiteral("dbeExercicio") + sufixo, ds, "EXERCICIO");
        camposFgts(p, sufixo, ds);
        // Split into a list so that `contains` compares whole names. A search in the raw string
        // would also accept a prefix that is merely part of a longer one.
        const QStringList papeis = QString::fromLatin1(t.papeis).split(u' ');
        for (const PapelPainel& papel : kPapeis) {
            const QString prefixo = QString::fromLatin1(papel.prefixo);
            if (!papeis.contains(prefixo)) continue;
            QWidget* pn = painelLinha(p, prefixo + sufixo);
            rotuloNomeadoModalidade(pn, {}, QString::fromUtf8(papel.legenda));
            // `mid(3)` drops the "pnl" of the prefix: pnlParcelaTributo with suffix BB becomes the
            // edit dbeParcelaTributoBB inside the panel pnlParcelaTributoBB.
            editNomeado(pn, QStringLiteral("dbe") + prefixo.mid(3) + sufixo, ds, papel.campo);
        }
        // Tests the first character of the label's name, so a row without a reference label gets
        // neither the panel nor the edit.
        if (*t.referencia[0]) {
            QWidget* pn = painelLinha(p, QStringLiteral("pnlReferencia") + sufixo);
            rotuloNomeadoModalidade(pn, QString::fromLatin1(t.referencia[0]), QStringLiteral("Nº Referência (Tributo)"));
            editNomeado(pn, QString::fromLatin1(t.referencia[1]), ds, "NUMERO_REFERENCIA_TRIBUTO");
        }
        QWidget* servico = painelLinha(p, QStringLiteral("pnlTipoServicoTributo") + sufixo);
        // The array is kept in a variable because grupoNomeado takes a `const char*`: the pointer
        // from constData is valid only while the array lives. The suffixes are plain ASCII, so
        // nothing is lost in the conversion to Latin-1.
        const QByteArray nomeGrupo = (QStringLiteral("rgTipoServicoTributo") + sufixo).toLatin1();
        grupoNomeado(servico, nomeGrupo.constData(), "Tipo do Serviço / Tipo do Pagamento", ds, "FINALIDADE_DOC",
                     t.itau ? kServicoTributoItau : kServicoTributo);
    }
    // The payment code of Itaú's and Bradesco's tax pages lives in its own panel.
    for (const char* nome : {"TabTributoItau", "TabTributoBradesco"})
        if (QWidget* p = paginaOuPainel(*this, nome))
            painelLinha(p, QString::fromLatin1(nome) == QLatin1String("TabTributoItau") ? QStringLiteral("pnlCodigoPagamento")
                                                                                         : QStringLiteral("pnlCodigoPagamentoBradesco"));
    if (QWidget* p = paginaOuPainel(*this, "TabTributoUnb")) {
        QWidget* pn = painelLinha(p, QStringLiteral("pnlTipoDocumentoTribUnb"));
        rotuloNomeadoModalidade(pn, {}, QStringLiteral("Tipo Documento"));
        editNomeado(pn, QStringLiteral("dbeTipoDocUnb"), ds, "TIPO_DOCUMENTO");
    }
    // The contributor of every tax page: kind, revenue code, identification and name.
    for (const ContribuintePagina& c : kContribuintes) {
        // A second pass over the pages, run after the loop over kImpostos, so on those pages the
        // contributor panels are appended after the service type.
        QWidget* p = paginaOuPainel(*this, c.pagina);
        if (!p) continue;
        const QString sufixo = QString::fromLatin1(c.sufixo);
        QWidget* pn = painelLinha(p, QStringLiteral("pnlContribuinte") + sufixo);
        const QByteArray grupo = (QStringLiteral("rgTipoContribuinte") + sufixo).toLatin1();
        grupoNomeado(pn, grupo.constData(), "Tipo Contribuinte", ds, "TIPO_CONTRIBUINTE", tiposContribuinte(c.cnpjUm));
        QWidget* dados = painelLinha(p, QStringLiteral("pnlDadosContribuinte") + sufixo);
        // TabTributoUnb is the one row with this flag off; on that page the contributor panel
        // starts with the identification.
        if (c.codigoReceita) {
            rotuloNomeadoModalidade(dados, {}, QStringLiteral("Código Receita (Tributo)"));
            editNomeado(dados, QStringLiteral("dbeCodReceita") + sufixo, ds, "CODIGO_RECEITA_TRIBUTO");
        }
        rotuloNomeadoModalidade(dados, {}, QStringLiteral("Identificação do Contribuinte"));
        editNomeado(dados, QStringLiteral("dbeIdContribuinte") + sufixo, ds, "ID_CONTRIBUINTE");
        rotuloNomeadoModalidade(dados, {}, QStringLiteral("Nome do Contribuinte"));
        editNomeado(dados, QStringLiteral("dbeNomeContribuinte") + sufixo, ds, "NOME_CONTRIBUINTE");
    }
}

// The vehicle-tax pages: period, vehicle and place; the instalment where the bank has one
// (Itaú and Bradesco also pay the DPVAT), Santander's new RENAVAM.
void TF_Titulo_Pagar_Detalhe_Modalidade::MontaPaginasVeiculo(db::DataSource* ds)
{
    struct Ipva {
        const char* pagina;
        const char* sufixo;
        // When false, the page gets no instalment group and `dpvat` is not even looked at; a bank
        // that pays the DPVAT needs both flags set.
        bool parcela;
        bool dpvat;
        bool novoRenavam;
    };
    const Ipva ipvas[] = {{"TabIpvaReal", "Real", true, false, false},
                          {"TabIpvaItau", "Itau", true, true, false},
                          {"TabIpvaSantander", "Santander", false, false, true},
                          {"TabIpvaBradeco", "Bradesco", true, true, false}};
    for (const Ipva& v : ipvas) {
        QWidget* p = paginaOuPainel(*this, v.pagina);
        if (!p) continue;
        const QString sufixo = QString::fromLatin1(v.sufixo);
        QWidget* veiculo = painelLinha(p, QStringLiteral("pnlVeiculoIpva") + sufixo);
        struct Campo { const char* legenda; const char* nome; const char* campo; };
        // The middle column goes into the edit's name and the last one is the field: "Placa" on
        // the page of Itaú gives dbeIpvaPlacaItau, bound to PLACA. EXERCICIO is the same field
        // that the tax pages edit as their period.
        const Campo campos[] = {{"Exercício", "Exercicio", "EXERCICIO"}, {"Renavam", "Renavam", "RENAVAM"},
                                {"UF", "UF", "UNIDADE_FEDERATIVA"}, {"Código Município", "Municipio", "CODIGO_MUNICIPIO"},
                                {"Placa", "Placa", "PLACA"}};
        for (const Campo& c : campos) {
            rotuloNomeadoModalidade(veiculo, {}, QString::fromUtf8(c.legenda));
            editNomeado(veiculo, QStringLiteral("dbeIpva") + QString::fromLatin1(c.nome) + sufixo, ds, c.campo);
        }
        if (v.novoRenavam) {
            rotuloNomeadoModalidade(veiculo, {}, QStringLiteral("Novo Renavam"));
            editNomeado(veiculo, QStringLiteral("dbeIpvaNovoRenavam") + sufixo, ds, "NOVO_RENAVAM");
        }
        if (v.parcela) {
            // Works on a copy because kParcelaIpva is constant and shared by the banks. With the
            // DPVAT the list runs from "0" to "8", otherwise from "1" to "8". From "3" on the
            // stored value is the instalment plus two, so "Parcela Nº 1" is stored as "3" and
            // "Parcela Nº 6" as "8".
            ItensGrupo parcelas = kParcelaIpva;
            if (v.dpvat) parcelas.prepend(ItensGrupo::value_type("0", "Pagamento de DPVAT"));
            const QByteArray grupo = (QStringLiteral("rgParcelaIpva") + sufixo).toLatin1();
            // The group writes to NUMERO_PARCELA_NOTIFICACAO, the field that the role
            // pnlParcelaTributo of the tax pages offers as a free edit. A number typed there and a
            // code chosen here share one column but not one meaning.
            grupoNomeado(painelLinha(p, QStringLiteral("pnlParcelaIpva") + sufixo), grupo.constData(), "Parcela", ds,
                         "NUMERO_PARCELA_NOTIFICACAO", parcelas);
        }
    }
}

// The tax pages of Banrisul, Sofisa and Sicoob: reference and period.
void TF_Titulo_Pagar_Detalhe_Modalidade::MontaReferenciasTributo(db::DataSource* ds)
{
    // Label and edit names are given in full because they follow no common pattern: Sicoob's
    // reference uses Label310 and DBEdit189, while Banrisul's names spell out bank and purpose. In
    // each pair the label comes first and the edit second.
    struct ImpostoLista {
        const char* pagina;
        const char* referencia[2];
        const char* exercicio[2];
    };
    const ImpostoLista listas[] = {
        {"tabBanrisulTributo", {"lblBanrisulTributoNumeroReferencia", "edtBanrisulTributoNumeroReferencia"},
         {"LblExercicioBanrisul", "edtExercicioBanrisul"}},
        {"tabSofisaTributo", {"lblSofisaTributoNumeroReferencia", "edtSofisaTributoNumeroReferencia"},
         {"LblExercicioSofisa", "edtExercicioSofisa"}},
        {"TbSTributoSicoob", {"Label310", "DBEdit189"}, {"LblExercicioSicoob", "DBEditExercicioSicoob"}},
    };
    for (const ImpostoLista& t : listas) {
        QWidget* p = paginaOuPainel(*this, t.pagina);
        if (!p) continue;
        // Panels take the whole page name as suffix, as in pnlReferenciatabSofisaTributo. The
        // contributor panels on the same page, built by MontaPaginasImposto, use the short form
        // instead (pnlContribuinteSofisa), so code that looks panels up by name has to tell the
        // two styles apart.
        QWidget* ref = painelLinha(p, QStringLiteral("pnlReferencia") + QString::fromLatin1(t.pagina));
        rotuloNomeadoModalidade(ref, QString::fromLatin1(t.referencia[0]), QStringLiteral("Nº Referência (Tributo)"));
        editNomeado(ref, QString::fromLatin1(t.referencia[1]), ds, "NUMERO_REFERENCIA_TRIBUTO");
        QWidget* ex = painelLinha(p, QStringLiteral("pnlExercicio") + QString::fromLatin1(t.pagina));
        rotuloNomeadoModalidade(ex, QString::fromLatin1(t.exercicio[0]), QStringLiteral("Exercício (MMAAAA)"));
        editNomeado(ex, QString::fromLatin1(t.exercicio[1]), ds, "EXERCICIO");
        // The FGTS identification and seal, and the other entities' amount.
        camposFgts(p, QString::fromLatin1(t.pagina), ds);
        QWidget* outras = painelLinha(p, QStringLiteral("pnlValorOutrasEntidades") + QString::fromLatin1(t.pagina));
        rotuloNomeadoModalidade(outras, {}, QStringLiteral("Valor Outras Entidades"));
        editNomeado(outras, QStringLiteral("dbeValorOutrasEntidades") + QString::fromLatin1(t.pagina), ds, "VALOR_OUTRAS_ENTIDADES");
    }
}

// Bradesco Pagfor: the payee's account type of a DOC/TED, and the DDA title's bank.
void TF_Titulo_Pagar_Detalhe_Modalidade::MontaContaPagfor(db::DataSource* ds)
{
    // In this list the first digit tells individual ("0") from joint ("1") accounts, and the
    // second tells current, savings and judicial deposit: "12" is a joint savings account. The
    // codes are not those of the PIX pages, where "02" is a payment account.
    if (QWidget* p = paginaOuPainel(*this, "TabSheet_doc"))
        grupoNomeado(p, "AdrockDBRadioGroup1", "Tipo Conta", ds, "TIPO_CONTA",
                     {{"01", "Conta Corrente Individual"}, {"02", "Conta Poupança Individual"},
                      {"03", "Conta Depósito Judicial / Consignação Individual"}, {"11", "Conta Corrente Conjunta"},
                      {"12", "Conta Poupança Conjunta"}, {"13", "Conta Depósito Judicial / Consignação Conjunta"}});
    if (QWidget* p = paginaOuPainel(*this, "TabDDA")) {
        QWidget* pn = painelLinha(p, QStringLiteral("Panel14"));
        rotuloNomeadoModalidade(pn, {}, QStringLiteral("Banco"));
        // A DBText and not an edit, so the bank of the DDA title is displayed from BANCO_CREDITO
        // and cannot be typed over here.
        auto* nome = new ui::DBText(pn, QStringLiteral("DBTextBancoDDA"));
        nome->setDataSource(ds);
        nome->setDataField(QStringLiteral("BANCO_CREDITO"));
        pn->layout()->addWidget(nome);
    }
}

// Kept apart from MontaControlesNomeados because it needs a second source: `finalidades` only
// fills the lookup list of Banrisul, while the choices made in all these controls are stored
// through the source of DBEdit2. The pages must exist and have a layout by now, as grupoNomeado
// and the lookup append straight to it.
void TF_Titulo_Pagar_Detalhe_Modalidade::MontaGruposPix(db::DataSource* finalidades)
{
    db::DataSource* ds = component<ui::DBEdit>(QStringLiteral("DBEdit2"))->dataSource();
    // The payee's account type and the payment's purpose of each PIX page.
    if (QWidget* p = findComponent<QWidget>(QStringLiteral("tbPIX"))) {
        grupoNomeado(p, "rgTipoConta", "Tipo Conta", ds, "TIPO_CONTA", kContaPix);
        // FINALIDADE_DOC is read by the list of the page in use. Paying a supplier is "20" here
        // and "07" in kServicoBradesco, and "10" means dividends here but an international
        // transfer there, so a value must not be carried from one bank's page to another without
        // translation.
        grupoNomeado(p, "cxDBRG_itau_pix", "Tipo Pagamento", ds, "FINALIDADE_DOC", kServicoItau);
    }
    if (QWidget* p = findComponent<QWidget>(QStringLiteral("TabPix"))) {
        grupoNomeado(p, "cxDBRG_tipo_conta", "Tipo Conta", ds, "TIPO_CONTA", kContaPix);
        grupoNomeado(p, "cxDBRG_tipo_do_pagamento", "Tipo do Pagamento", ds, "FINALIDADE_DOC", kServicoBradesco);
    }
    if (QWidget* p = findComponent<QWidget>(QStringLiteral("tabSofisaPIX")))
        grupoNomeado(p, "ckb_sofisa_tipo_do_pagamento", "Tipo do Pagamento", ds, "FINALIDADE_DOC", kServicoBradesco);
    if (QWidget* p = findComponent<QWidget>(QStringLiteral("pnlBanrisulPix"))) {
        grupoNomeado(p, "ckb_Banrisul_tipo_conta_pix", "Tipo Conta", ds, "TIPO_CONTA", kContaPix);
        // Banrisul's purposes are the bank's own DOC purposes.
        p->layout()->addWidget(new ui::Label(p, QString(), QStringLiteral("Tipo do Pagamento")));
        // The list source and the data source play different parts although both have a
        // FINALIDADE_DOC: the rows offered come from `finalidades` and are shown by their
        // description, and the key of the chosen row is written to the field of the payment
        // record.
        auto* lk = new ui::DBLookupComboBox(p, QStringLiteral("ckb_Banrisul_tipo_do_pagamento"));
        lk->setListSource(finalidades);
        lk->setKeyField(QStringLiteral("FINALIDADE_DOC"));
        lk->setListField(QStringLiteral("DESCRICAO_FINALIDADE_DOC"));
        lk->setDataSource(ds);
        lk->setDataField(QStringLiteral("FINALIDADE_DOC"));
        p->layout()->addWidget(lk);
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::PagamentoFgtsChange()
{
    // Outside edit or insert mode the method returns before touching a field, so a click raised
    // while the record is only being browsed changes nothing and does not reach
    // MostraFormaLancamento. While editing an existing record the contributor type is left as
    // stored and only MostraFormaLancamento runs; the type is set for a new record alone, and
    // clearing the box later does not put back the earlier one.
    db::Dataset* m = component<ui::DBEdit>(QStringLiteral("DBEdit2"))->dataSource()->dataset();
    if (!m || !m->isEditing()) return;
    // An FGTS payment of a new instruction is made for a taxpayer identified by CPF/CNPJ.
    if (m->state() == db::DatasetState::Insert && m->fieldByName(QStringLiteral("PAGAMENTO_FGTS")).asInteger() == 1)
        m->fieldByName(QStringLiteral("TIPO_CONTRIBUINTE")).setAsInteger(2);
    MostraFormaLancamento();
}
