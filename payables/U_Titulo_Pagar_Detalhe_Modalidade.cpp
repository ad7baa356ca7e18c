/*
 * Builds the payment-mode editor of a payable title and writes one payment instruction through its
 * data source. Control tables name the widgets of each bank, the constructor creates them from
 * those tables, and later code finds them again by name, so a name must match in both places. The
 * paying bank and its file layout choose the tab; bank, layout and launch form then go to the
 * Despacho rules, whose answer is applied by name as visibility, captions and column values.
 * Boleto codes are checked, split by configuration into columns and mirrored in an in-memory grid,
 * while tax codes and PIX keys are checked as their controls are left. State shared between
 * events, such as the last dispatch or the last code refused, lives in the private part, so the
 * order of the steps matters.
 */
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_p.h"

#include "payables/regras/ChavePix.h"

#include <memory>
#include "shell/CodigoBarras.h"
#include "payables/regras/DespachoModalidade.h"
#include "payables/GradeBoleto.h"
#include "payables/regras/LeitorCodBar.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_Leitor.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"
#include "shell/U_KORVA.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QPalette>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <algorithm>
#include <QTextCursor>
#include <QSet>
#include <QVBoxLayout>

using namespace platform;
using platform::db::Dataset;
using platform::db::Field;
using platform::db::FieldKind;

// The destructor sets this back to null when it points at the window being destroyed, and leaves
// it alone when it points at another instance.
TF_Titulo_Pagar_Detalhe_Modalidade* F_Titulo_Pagar_Detalhe_Modalidade = nullptr;

namespace {

// Grid column holding the name of the instruction column a row stands for. The grids show the
// description and the value, while SetaValorCampoBoleto reads this third column to know where the
// value goes.
const QString kNomeEdit = QStringLiteral("NOME_CAMPO");

// One boleto page per bank: its barcode edit, layout group, the codes whose barcode is
// checked on exit, the payee-bank edit that must be filled first (41, 637, 756), the
// barcode-type edit and label, and the page.
struct PaginaBoleto {
    // The key chaveBanco() builds: the bank number as text, except that 237 becomes "237C" for a
    // CNAB 240 layout and "237P" otherwise. A key written any other way is not found by
    // paginaBoleto().
    const char* chave;
    const char* pagina;
    const char* edit;
    // Radio group with item 0 for the barcode and item 1 for the typed line. The index is also
    // bound as TIPO when v_config_boleto is read, so the order of the two items is part of the
    // data contract.
    const char* layout;
    // Launch-form codes as one comma-separated text, tested with Despacho::EmLista. For Santander
    // "11, 30, 31" has the code checked for those three forms; with any other form
    // CodBarraBoletoExit neither checks it nor stores its two full forms.
    const char* validados;
    // When true, a code typed while the payee bank is still empty is refused on exit and the focus
    // goes to editBanco. An empty barcode edit passes without the bank.
    bool bancoPrimeiro;
    const char* editBanco;
    const char* editTipo;
    const char* lblTipo;
    const char* grade;
};
// Rows are found by key, so their order carries no meaning. Each name here is given to a control
// in MontaPaginasBoleto and used later to find it: FormShow, for example, clears the barcode edit
// of every row by its name. Citibank's list has "081" because its launch forms use three-digit
// codes.
const PaginaBoleto kBoletos[] = {
    {"1", "TabDupBancariaBB", "edtCodBarBB", "rgTipoLayoutBB", "30, 31", false, "dbtCodBancoFornBB", "dbtTipoCodBarBB", "lblTipoCodBarBB", "dbeCampoBoletoBB"},
    {"33", "TabDupBancariaSantander", "edtCodBarSantander", "rgTipoLayoutSantander", "11, 30, 31", false, "dbtCodBancoFornSantander", "dbtTipoCodBarSantander", "lblTipoCodBarSantander", "dbeCampoBoletoSantander"},
    {"41", "tabBanrisulTT", "edtBanrisulCodBarraTT", "rgpBanrisulTipoLayout", "30, 31", true, "edtBanrisulBancoFornecedorTT", "edtBanrisulTipoCodBarraTT", "LblTipoCodigoBarraBanrisul", "edtBanrisulCampoCodBarraTT"},
    {"237P", "TabSheet_terceiro", "ed_Codigo_Barra", "rg_Linha_Barra", "31", false, "edBanco", "dbtTipoCodBar", "lblTipoCodBar", "dbeCampoBoletoBrd"},
    {"237C", "TabDupBancariaBradesco", "edtCodBarBradesco", "rgTipoLayoutBradesco", "19, 30, 31", false, "dbtCodBancoFornBradesco", "dbtTipoCodBarBradesco", "lblTipoCodBarBradesco", "DBEdit157"},
    {"341", "TabDupBancariaItau", "edtCodBarItau", "rgTipoLayoutItau", "13, 19, 28, 30, 31", false, "dbtCodBancoFornItau", "dbtTipoCodBarItau", "lblTipoCodBarItau", "dbeCampoBoletoItau"},
    {"356", "TabDupBancariaReal", "edtCodBarReal", "rgTipoLayoutReal", "30, 31", false, "dbtCodBancoFornReal", "dbtTipoCodBarReal", "lblTipoCodBarReal", "dbeCampoBoletoReal"},
    {"399", "TabSheet2", "edtCodBarHSBC", "rgTipoLayoutHSBC", "31", false, "DBEdit13", "dbtTipoCodBarHSBC", "lblTipoCodBarHSBC", "dbeCampoBoletoHSBC"},
    {"409", "TabDupBancariaUnb", "edtCodBarUnb", "rgTipoLayoutUnb", "30, 31", false, "dbtCodBancoFornUnb", "dbtTipoCodBarUnb", "lblTipoCodBarUnb", "dbeCampoBoletoUnb"},
    {"637", "tabSofisaTT", "edtSofisaCodBarraTT", "rgpSofisaTipoLayout", "30, 31", true, "edtSofisaBancoFornecedorTT", "edtSofisaTipoCodBarraTT", "LblTipoCodigoBarraSofisa", "edtSofisaCampoCodBarraTT"},
    {"745", "TabDupBancariaCtb", "edtCodBarCtb", "rgTipoLayoutCtb", "081", false, "dbtCodBancoFornCtb", "dbtTipoCodBarCtb", "lblTipoCodBarCtb", "dbeCampoBoletouCtb"},
    {"756", "TbSDupBancariaSicoob", "EdtCodBarraSicoob", "RdGTipoLayoutSicoob", "30, 31", true, "DBEdtCodBancoFornSicoob", "DBEdTipoCodBarSicoob", "LblTipoCodigoBarraSicoob", "DBEdit184"},
};

// The label in front of the barcode edit, where the bank's page names it.
const QHash<QString, QString> kRotuloCodBarraBoleto = {
    {"41", "lblBanrisulCodBarras"}, {"637", "lblSofisaCodBarras"}, {"756", "Label296"}};

// The label of the issuing bank's name on each boleto page.
const QHash<QString, QString> kRotuloBancoBoleto = {
    {"1", "lblBancoForn"}, {"33", "lblBancoFornSantander"}, {"41", "LblBancoFornBanrisul"}, {"237P", "lbbanco"},
    {"237C", "lblBancoFornBradesco"}, {"341", "lblBancoFornItau"}, {"356", "lblBancoFornReal"}, {"399", "Label21"},
    {"409", "lblBancoFornUnb"}, {"637", "LblBancoFornSofisa"}, {"745", "lblBancoFornCtb"}, {"756", "LblBancoFornSicoob"}};

// The tax-with-barcode pages.
struct PaginaTributo {
    // A plain number is enough as the key, unlike the boleto pages: of Bradesco's two tabs just
    // the CNAB 240 one has a tax-with-barcode page.
    int banco;
    const char* pagina;
    const char* layout;
    const char* edit;
    // The four typed-line blocks in order. Entry k is bound to LINHA_DIGITAVEL_BLOCO followed by k
    // + 1, so bloco[0] edits LINHA_DIGITAVEL_BLOCO1; swapping two names would swap the columns.
    const char* bloco[4];
    const char* vencimento;
    const char* pagamento;
    const char* valor;
};
// A bank without a row here has no tax-with-barcode page: paginaTributo() gives null and the tax
// handlers return without doing anything.
const PaginaTributo kTributos[] = {
    {33, "TabContasTributosComCodigoBarrasSantander", "rgTipoLayoutSantanderCtaTriComCodigoBarra", "edtCodBarraSantanderCtaTriComCodigoBarra",
     {"edtLinDig1SantanderCtaTriComCodigoBarra", "edtLinDig2SantanderCtaTriComCodigoBarra", "edtLinDig3SantanderCtaTriComCodigoBarra", "edtLinDig4SantanderCtaTriComCodigoBarra"},
     "edtDataVencimentoSantanderCtaTriComCodigoBarra", "edtDataPagamentoSantanderCtaTriComCodigoBarra", "edtValorSantanderCtaTriComCodigoBarra"},
    {41, "tabBanrisulContasTributosComCodigoBarras", "RdGTipoLayoutTributosBanrisul", "EdtCodBarraBanrisulCtaTriComCodigoBarra",
     {"EdtLinDig1BanrisulCtaTriComCodigoBarra", "edtLinDig2BanrisulCtaTriComCodigoBarra", "edtLinDig3BanrisulCtaTriComCodigoBarra", "edtLinDig4BanrisulCtaTriComCodigoBarra"},
     "edtDataVencimentoBanrisulCtaTriComCodigoBarra", "edtDatapagamentoBanrisulCtaTriComCodigoBarra", "edtValorBanrisulCtaTriComCodigoBarra"},
    {237, "TabContasTributosComCodigoBarras", "rgTipoLayoutBradescoCtaTriComCodigoBarra", "edtCodBarraBradescoCtaTriComCodigoBarra",
     {"edtLinDig1BradescoCtaTriComCodigoBarra", "edtLinDig2BradescoCtaTriComCodigoBarra", "edtLinDig3BradescoCtaTriComCodigoBarra", "edtLinDig4BradescoCtaTriComCodigoBarra"},
     "edtDataVencimentoCtaTriComCodigoBarra", "edtDataPagamentoCtaTriComCodigoBarra", "edtValorCtaTriComCodigoBarra"},
    {637, "tabSofisaContasTributosComCodigoBarras", "RdGTipoLayoutTributosSofisa", "EdtCodBarraSofisaCtaTriComCodigoBarra",
     {"EdtLinDig1SofisaCtaTriComCodigoBarra", "EdtLinDig2SofisaCtaTriComCodigoBarra", "EdtLinDig3SofisaCtaTriComCodigoBarra", "EdtLinDig4SofisaCtaTriComCodigoBarra"},
     "EdtDataVencimentoSofisaCtaTriComCodigoBarra", "cxDBDateEdit2", "edtValorSofisaCtaTriComCodigoBarra"},
    {756, "TbSContasTributosComCodigoBarrasSicoob", "RdGTipoLayoutTributosSicoob", "EdtCodBarraSicoobCtaTriComCodigoBarra",
     {"EdtLinDig1SicoobCtaTriComCodigoBarra", "EdtLinDig2SicoobCtaTriComCodigoBarra", "EdtLinDig3SicoobCtaTriComCodigoBarra", "EdtLinDig4SicoobCtaTriComCodigoBarra"},
     "EdtDataVencimentoSicoobCtaTriComCodigoBarra", "EdtDataPagamentoSicoobCtaTriComCodigoBarra", "edtValorSicoobCtaTriComCodigoBarra"},
};

// Pages of each bank tab, in order.
struct AbaPaginas {
    const char* paginas;
    // Page name and caption in display order. The names are what the page tables above and the
    // layouts of Despacho refer to; the captions are UTF-8 text.
    QList<QPair<const char*, const char*>> lista;   // name, caption
    const char* nome;        // payee name panel ("" none)
    const char* dados;       // payee data panel
};
// Runs parallel to Despacho::AbasBanco(): MontaAbasBanco joins the two lists by index alone. A
// bank added to or moved in one list needs the same change in the other, or a tab receives the
// pages of another bank.
const QList<AbaPaginas>& kAbas()
{
    // Built at the first call and kept for the life of the program, so returning a reference is
    // enough.
    static const QList<AbaPaginas> abas = {
        {"pgFormaLancBB", {{"TabCreditoCCBB", "Crédito em Conta Corrente"}, {"TabDupBancariaBB", "Liquidação de Títulos em Carteira de Cobrança"}, {"TabTributoBB", "Tributo"}}, "pnlFavorecidoBB", "pnlDadosFavorecidoBB"},
        {"pgFormaLancSantander", {{"TabCreditoCCSantander", "Crédito em Conta Corrente"}, {"TabDupBancariaSantander", "Liquidação de Títulos em Carteira de Cobrança"}, {"TabTributoSantander", "Tributo"}, {"TabIpvaSantander", "Ipva"}, {"TabContasTributosComCodigoBarrasSantander", "Contas e Tributos com Código de Barras"}}, "pnlFavorecidoSantander", "pnlDadosFavorecidoSantander"},
        {"pgcBanrisulTipoDocumentos", {{"tabBanrisulContaCorrente", "Crédito em Conta Corrente"}, {"tabBanrisulTT", "Liquidação de Títulos em Carteira de Cobrança"}, {"tabBanrisulContasTributosComCodigoBarras", "Contas e Tributos com Código de Barras"}, {"tabBanrisulTributo", "Tributo"}}, "PnlBanrisulFavorecido", ""},
        {"PageControl2", {{"TabSheet_cc", "Crédito em Conta Corrente"}, {"TabSheet_doc", "DOC - Documento de Ordem de Crédito"}, {"TabSheet_terceiro", "Título de Terceiro"}, {"TabSheet_ChequeOp", "Cheque OP"}, {"TabDDA", "Rastreamento de Títulos (DDA)"}}, "", ""},
        {"pgFormaLancBradesco", {{"TabCreditoCCBradesco", "Crédito em Conta Corrente"}, {"TabDupBancariaBradesco", "Liquidação de Títulos em Carteira de Cobrança"}, {"TabTributoBradesco", "Tributo"}, {"TabIpvaBradeco", "Ipva"}, {"TabContasTributosComCodigoBarras", "Contas e Tributos com Código de Barras"}, {"TabPix", "Pix"}}, "pnlFavorecidoBradesco", "pnlDadosFavorecidoBradesco"},
        {"pgFormaLancItau", {{"TabCreditoCCItau", "Crédito em Conta Corrente"}, {"TabDupBancariaItau", "Liquidação de Títulos em Carteira de Cobrança"}, {"TabTributoItau", "Tributo"}, {"TabIpvaItau", "Ipva"}, {"tbPIX", "Pix"}}, "pnlFavorecidoItau", "pnlDadosFavorecidoItau"},
        {"pgFormaLancReal", {{"TabCreditoCCReal", "Crédito em Conta Corrente"}, {"TabDupBancariaReal", "Liquidação de Títulos em Carteira de Cobrança"}, {"TabTributoReal", "Tributo"}, {"TabIpvaReal", "Ipva"}}, "pnlFavorecidoReal", "pnlDadosFavorecidoReal"},
        {"PageControl3", {{"TabSheet1", "Crédito em Conta Corrente"}, {"TabSheet2", "Liquidação de Títulos em Carteira de Cobrança no HSBC"}}, "", ""},
        {"pgFormaLancUnb", {{"TabCreditoCCUnb", "Crédito em Conta Corrente"}, {"TabDupBancariaUnb", "Liquidação de Títulos em Carteira de Cobrança"}, {"TabTributoUnb", "Tributo"}}, "pnlFavorecidoUnb", "pnlDadosFavorecidoUnb"},
        {"pgFormaLancCtb", {{"TabCreditoCCCtb", "Crédito em Conta Corrente"}, {"TabDupBancariaCtb", "Liquidação de Títulos em Carteira de Cobrança"}}, "pnlFavorecidoCtb", "pnlDadosFavorecidoCtb"},
        {"pgcSofisaTipoDocumentos", {{"tabSofisaContaCorrente", "Crédito em Conta Corrente"}, {"tabSofisaTT", "Liquidação de Títulos em Carteira de Cobrança"}, {"tabSofisaContasTributosComCodigoBarras", "Contas e Tributos com Código de Barras"}, {"tabSofisaTributo", "Tributo"}, {"tabSofisaPIX", "Pix"}}, "pnlSofisaFavorecido", ""},
        {"PgCSicoob", {{"TbSCreditoCCSicoob", "Crédito em Conta Corrente"}, {"TbSDupBancariaSicoob", "Liquidação de Títulos em Carteira de Cobrança"}, {"TbSContasTributosComCodigoBarrasSicoob", "Contas e Tributos com Código de Barras"}, {"TbSTributoSicoob", "Tributo"}}, "PnlFavorecidoSicoob", "PnlFavorecidoCPF_CNPJSicoob"},
    };
    return abas;
}

// Launch forms of the banks with a fixed list: item text and code.
struct FormaLancamento {
    const char* texto;
    // The code stored in MODALIDADE_PAGAMENTO. It stays text because leading zeros count ("01")
    // and Citibank's codes have three digits ("071"). An empty code marks an item that chooses
    // nothing.
    const char* codigo;
};
// One fixed launch-form list, keyed like the boleto pages, so Bradesco has one list for each of
// its layouts. The combo named here belongs to the tab of the same bank.
struct ComboBanco {
    const char* chave;
    const char* combo;
    QList<FormaLancamento> itens;
};
// The position of an item is its identity: the combo is filled in this order and hands back an
// index, which GravaFormaLancamento uses to read text and code. Inserting an Itaú item before "PIX
// TRANSFERÊNCIA" would also move positions 21 and 22, which EscolheFormaLancamento tests by
// number.
const QList<ComboBanco>& kCombos()
{
    // The texts are stored as they stand in DESCRICAO_MODALIDADE, the column the combo is bound
    // to. The tabs at the end of many Bradesco texts are therefore part of the stored value, and
    // trimming them here would change what is written.
    static const QList<ComboBanco> combos = {
        {"1", "dbFormaLancamento", {{"Crédito em Conta Corrente", "01"}, {"Crédito Administrativo", "02"}, {"DOC/TED - Documento de Crédito", "03"}, {"Cartão Salário", "04"}, {"Crédito em Conta Poupança", "05"}, {"OP à disposição", "10"}, {"Liquidação de Títulos do próprio Banco", "30"}, {"Pagamento de Títulos de outros Bancos", "31"}, {"Pagamento de Contas e Tributos com Código de Barras", "11"}, {"Tributo - DARF Normal", "16"}, {"Tributo - GPS (Guia da Previdência Social)", "17"}, {"Tributo - DARF Simples", "18"}, {"Tributo - DARJ", "21"}, {"Tributo - GARE-SP ICMS", "22"}, {"Tributo - GARE-SP DR", "23"}, {"Tributo - GARE-SP ITCMD", "24"}}},
        {"356", "dbFormaLancamentoReal", {{"Crédito em Conta Corrente", "01"}, {"Cheque Pagamento / Administrativo", "02"}, {"DOC / TED", "03"}, {"Recibo (OP à Disposição)", "10"}, {"Pagamento de Contas e Tributos com Código de Barras", "11"}, {"Tributo - DARF Normal", "16"}, {"Tributo - GPS (Guia da Previdência Social)", "17"}, {"Tributo - DARF Simples", "18"}, {"Pagamento com Autenticação", "20"}, {"Tributo - GARE SP ICMS", "22"}, {"Tributo - GARE SP DR", "23"}, {"Tributo - GARE SP ITCMD", "24"}, {"Tributo - IPVA SP", "25"}, {"Tributo - Licenciamento SP", "26"}, {"Tributo - DPVAT SP", "27"}, {"Liquidação de Títulos do Próprio Banco", "30"}, {"Pagamento de Títulos de Outros Bancos", "31"}, {"TED - Outra Titularidade", "41"}, {"TED - Mesma Titularidade", "43"}}},
        {"409", "dbFormaLancamentoUnb", {{"Crédito em Conta Corrente de Outros Bancos (DOC / TED)", "01"}, {"Crédito em Conta Corrente do Unibanco", "02"}, {"OCT (Ordem de Créd. por Teleprocessamento)/Cobrança Especial", "03"}, {"Ordem Pagamento/Cheque Administrativo", "04"}, {"Liquidação de Títulos do Próprio Banco", "30"}, {"Pagamento de Títulos de Outros Bancos", "31"}, {"Tributo - DARF Simples", "05"}, {"Tributo - DARF Normal", "06"}, {"Tributo - GPS (Guia da Previdência Social)", "07"}}},
        {"745", "dbFormaLancamentoCtb", {{"DOC COMPE", "071"}, {"Transf. de fundos de uma conta Citibank para outra conta Citibank", "072"}, {"Cheque administrativo", "073"}, {"Pagamento de título bancário (Ficha de Compensação)", "081"}, {"TED (novo)", "083"}}},
        {"341", "dbFormaLancamentoItau", {{"CRÉDITO EM CONTA CORRENTE NO ITAÚ", "01"}, {"CHEQUE PAGAMENTO/ADMINISTRATIVO", "02"}, {"DOC \"C\"", "03"}, {"CRÉDITO EM CONTA POUPANÇA NO ITAÚ", "05"}, {"CRÉDITO EM CONTA CORRENTE DE MESMA TITULARIDADE", "06"}, {"DOC \"D\"", "07"}, {"ORDEM DE PAGAMENTO À DISPOSIÇÃO", "10"}, {"PAGAMENTO DE CONCESSIONÁRIAS", "13"}, {"DARF NORMAL", "16"}, {"GPS - GUIA DA PREVIDÊNCIA SOCIAL", "17"}, {"DARF SIMPLES", "18"}, {"IPTU", "19"}, {"GARE - SP ICMS", "22"}, {"IPVA", "25"}, {"DPVAT", "27"}, {"GR-PR - COM CÓDIGO DE BARRAS", "28"}, {"PAGAMENTO DE TÍTULOS EM COBRANÇA NO ITAÚ", "30"}, {"PAGAMENTO DE TÍTULOS EM COBRANÇA EM OUTROS BANCOS", "31"}, {"TED - OUTRO TITULAR", "41"}, {"TED - MESMO TITULAR", "43"}, {"CARTÃO SALÁRIO", "60"}, {"PIX TRANSFERÊNCIA", "45"}, {"PIX QR-CODE", "47"}}},
        {"33", "dbFormaLancamentoSantander", {{"Crédito em Conta Corrente", "01"}, {"Transferências para outros bancos (DOC, TED CIP e TED STR)", "03"}, {"Crédito em Conta Poupança", "05"}, {"Ordem de Pagamento/Recibo", "10"}, {"Pagamento de Contas e Tributos com Código de Barras", "11"}, {"Tributo - DARF Normal", "16"}, {"Tributo - GPS (Guia da Previdência Social)", "17"}, {"Tributo - DARF Simples", "18"}, {"Caixa \"Autenticação\"", "20"}, {"Tributo - GARE SP ICMS", "22"}, {"Tributo - GARE SP DR", "23"}, {"Tributo - GARE SP ITCMD", "24"}, {"Tributo - IPVA SP, RS e MG", "25"}, {"Tributo - LICENCIAMENTO SP, RS e MG", "26"}, {"Tributo - DPVAT SP, RS e MG", "27"}, {"Liquidação de Títulos do Próprio Banco", "30"}, {"Liquidação de Títulos outros Bancos", "31"}, {"Ordem de Crédito por Teleprocessamento - OCT", "35"}}},
        {"237C", "DBCBFormaLancamentoBradesco", {{"Cadastro de favorecidos \t", "99"}, {"Cartão Salário\t", "04"}, {"Cheque Pagamento / Administrativo\t", "02"}, {"Crédito em Conta Corrente\t", "01"}, {"Crédito em Conta Poupança\t", "05"}, {"Débito em Conta Corrente\t", "50"}, {"Depósito Judicial em Conta Corrente\t", "71"}, {"Depósito Judicial em Poupança\t", "72"}, {"DOC/TED\t", "03"}, {"Extrato de Conta Corrente\t", "40"}, {"Extrato de Conta Investimento\t", "73"}, {"Extrato para Gestão de Caixa\t", "70"}, {"Liquidação de Títulos do Próprio Banco", "30"}, {"OP à Disposição\t", "10"}, {"Pagamento com Autenticação\t", "20"}, {"Pagamento de Contas e Tributos com Código de Barras\t", "11"}, {"Pagamento de Títulos de Outros Bancos", "31"}, {"Pix QR-CODE", "47"}, {"Pix Transferência", "45"}, {"TED - Mesma Titularidade \t", "43"}, {"TED - Outra Titularidade \t", "41"}, {"TED para Transferência de Conta Investimento\t", "44"}, {"Tributo - DARF Normal\t", "16"}, {"Tributo - DARF Simples\t", "18"}, {"Tributo - DARJ\t", "21"}, {"Tributo - DPVAT\t", "27"}, {"Tributo - GARE-SP DR\t", "23"}, {"Tributo - GARE-SP ICMS\t", "22"}, {"Tributo - GARE-SP ITCMD\t", "24"}, {"Tributo - GPS (Guia da Previdência Social)\t", "17"}, {"Tributo - IPTU - Prefeituras\t", "19"}, {"Tributo - IPVA\t", "25"}, {"Tributo - Licenciamento\t", "26"}}},
        {"237P", "DBComboBox1", {{"Crédito Conta Corrente", "01"}, {"Cheque OP - Ordem Pagamento", "02"}, {"DOC - Documento Ordem de Crédito", "03"}, {"Crédito Conta Corrente Real Time", "05"}, {"TED CIP", "07"}, {"TED STR", "08"}, {"Título de Terceiro (Boleto Bancário)", "31"}, {"Rastreamento de Titulo (DDA)", "30"}}},
        {"399", "DBComboBox2", {{"Crédito Conta Corrente", "01"}, {"Crédito Administrativo", "02"}, {"DOC - Documento de Crédito", "03"}, {"Crédito em Conta Poupança", "05"}, {"Emissão de Cheque Salário", "07"}, {"Arrecadação de Tributos Federais", "34"}, {"Liquidação de Títulos em Carteira de Cobrança no HSBC", "30"}, {"Liquidação de Títulos em Carteira em outros Bancos", "31"}, {" ", ""}}},
    };
    return combos;
}

// The payee's account without its bank. The bank is left out because some forms drop the account
// and keep the bank: form "10" of Itaú or Santander clears these four columns, while form "10" of
// Banco do Brasil clears the bank as well.
const QStringList kContaFornecedor = {"CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR",
                                      "DIGITO_CONTA_FORNECEDOR"};

// Creates a panel with a horizontal layout, so that novoEdit can be called on it straight away.
// The result is owned by the parent widget in the usual Qt way.
QWidget* novoPainel(QWidget* pai, const QString& nome)
{
    auto* p = new ui::Panel(pai, nome);
    auto* l = new QHBoxLayout(p);
    l->setContentsMargins(2, 2, 2, 2);
    // A parent without a layout still becomes the owner, but the panel is then not placed by any
    // layout.
    if (pai->layout()) pai->layout()->addWidget(p);
    return p;
}

// Adds an optional label and a data edit to the parent's layout. The parent must already have a
// layout, since it is used without a test. With a null data source the edit is created unbound; an
// empty rotulo leaves the label out.
ui::DBEdit* novoEdit(QWidget* pai, const QString& nome, db::DataSource* ds, const QString& campo, const QString& rotulo = {})
{
    if (!rotulo.isEmpty()) pai->layout()->addWidget(new ui::Label(pai, QString(), rotulo));
    auto* e = new ui::DBEdit(pai, nome);
    if (ds) {
        e->setDataSource(ds);
        e->setDataField(campo);
    }
    pai->layout()->addWidget(e);
    return e;
}

// The launch form's choice sits at the top of its bank tab, under its caption.
void poeNoTopo(QWidget* aba, QWidget* escolha)
{
    // Called after the tab already holds its payee panels and page control. The choice therefore
    // has to be inserted at position 0; appended, it would end up below the pages it governs.
    auto* linha = new ui::Panel(aba, QString());
    auto* l = new QHBoxLayout(linha);
    l->setContentsMargins(2, 2, 2, 2);
    l->addWidget(new ui::Label(linha, QString(), QStringLiteral("Forma de Lançamento")));
    // The combo was created as a child of the tab, so it is moved under the new row before the
    // row's layout takes it.
    escolha->setParent(linha);
    l->addWidget(escolha, 1);
    if (auto* v = qobject_cast<QVBoxLayout*>(aba->layout())) v->insertWidget(0, linha);
    else aba->layout()->addWidget(linha);
}

// The barcode and typed-line edit of a boleto page: a plain edit (its text is not stored)
// with the exit and key protocol of the data-aware edits.
class EditCodBarraBoleto : public ui::Edit, public ui::ExitProtocol {
public:
    // Two bases meet here: the plain edit brings the text, ExitProtocol the exit and key events.
    // No data field is involved, so the text typed reaches the record just through the handlers
    // that split or store it.
    EditCodBarraBoleto(QWidget* pai, const QString& nome) : ui::Edit(pai, nome)
    {
        ui::setClassIdentity(this, "TEdit");
        // A boleto's typed line has 47 digits and its barcode 44, so one limit serves both
        // layouts. Separators would use up room, so the line is entered as digits alone.
        setMaxLength(47);
    }

protected:
    // The protocol sees the key first. When previewKey reports it as handled, the edit does not
    // receive it, which is how a key handler can swallow a key.
    void keyPressEvent(QKeyEvent* e) override
    {
        if (previewKey(e)) return;
        ui::Edit::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override
    {
        ui::Edit::focusInEvent(e);
        // The base class handles the focus first, then the protocol records the entry. The empty
        // callback stands where a data-aware edit would have work of its own to do on entering.
        entered(this, e, [] {});
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        ui::Edit::focusOutEvent(e);
        // Both callbacks are empty because there is no bound field to bring up to date on leaving;
        // what matters here is that the protocol runs OnExit.
        left(this, e, [] {}, [] {});
    }
};

} // namespace

const QString& TF_Titulo_Pagar_Detalhe_Modalidade::leiaute_pagfor() const { return d->leiaute_pagfor; }
// For a new instruction the value set here stays in force when the window opens, since FormShow
// reads the layout from the record just for existing ones. DBEdit2Exit replaces it in both cases
// with the layout of the bank typed.
void TF_Titulo_Pagar_Detalhe_Modalidade::setLeiaute_pagfor(const QString& v) { d->leiaute_pagfor = v; }
const QString& TF_Titulo_Pagar_Detalhe_Modalidade::SQL_Boleto() const { return d->SQL_Boleto; }

// ---------------------------------------------------------------- construction

TF_Titulo_Pagar_Detalhe_Modalidade::TF_Titulo_Pagar_Detalhe_Modalidade(QWidget* owner, db::DataSource& DS_Titulo_Modalidade,
                                                                       db::DataSource* DS_TituloPagar)
    : TF_DetailGrid2(owner, QStringLiteral("F_Titulo_Pagar_Detalhe_Modalidade")),
      d(std::make_unique<Private>(DS_Titulo_Modalidade, DS_TituloPagar))
{
    // The order of these steps is a dependency. MontaAbasBanco creates the pages that the later
    // steps look up by name, and MontaContaBanrisul extends the click handler that
    // MontaControlesPix gives to the key-type group. LigaEventos needs the edit and buttons made
    // by MontaTopo. The stretch is added to the pages last, because a control added after it would
    // be pushed to the bottom of its page.
    setCaption(QStringLiteral("Modalidade de Pagamento"));
    MontaTopo();
    MontaAbasBanco();
    MontaControlesNomeados();
    MontaPaginasBoleto();
    MontaPaginasTributo();
    MontaControlesPix();
    MontaFormasLancamento();
    MontaContaBanrisul();
    MontaCodigosPagamento();
    MontaPesquisasBanco();
    MontaPesquisasGpsUnibanco();
    MontaBotoesBoleto();
    MontaControlesFormas();
    PreparaLeitorETabelas();
    LigaEventos();
    // The pages keep their controls at the top.
    for (QWidget* w : findChildren<QWidget*>())
        if (auto* p = dynamic_cast<ui::TabSheet*>(w))
            if (auto* v = qobject_cast<QVBoxLayout*>(p->layout())) v->addStretch(1);
    finishCreate();
    resize(980, 660);
}


// The top panel: the paying bank and the tool buttons of this editor; the observation and
// the Itaú payer panels.
void TF_Titulo_Pagar_Detalhe_Modalidade::MontaTopo()
{
    // The controls keep this pointer to the data source held in the private part, which the window
    // owns.
    db::DataSource* ds = &d->dsMod;
    QWidget* cli = Cliente();
    // Top panel: the paying bank and the tool buttons of this editor.
    QWidget* topo = novoPainel(cli, QStringLiteral("pnlBanco"));
    // Kept as a member because LigaEventos makes it the first tab stop and hangs the change of
    // paying bank on its exit.
    d->DBEdit2 = novoEdit(topo, QStringLiteral("DBEdit2"), ds, QStringLiteral("CODIGO_BANCO_MODALIDADE"), QStringLiteral("Banco"));
    // Shows the bank's name next to its number. DBEdit2Exit fills BANCO_MODALIDADE by lookup, so
    // the text follows the number once the edit is left.
    auto* DBText2 = new ui::DBText(topo, QStringLiteral("DBText2"));
    DBText2->setDataSource(ds);
    DBText2->setDataField(QStringLiteral("BANCO_MODALIDADE"));
    topo->layout()->addWidget(DBText2);
    auto* SpeedButton6 = new ui::SpeedButton(topo, QStringLiteral("SpeedButton6"), QStringLiteral("..."));
    SpeedButton6->setToolTip(QStringLiteral("Pesquisa Banco"));
    auto* SpeedButton7 = new ui::SpeedButton(topo, QStringLiteral("SpeedButton7"), QStringLiteral("+"));
    SpeedButton7->setToolTip(QStringLiteral("Cadastrar Bancos"));
    // FormShow enables this button just for a title without a registered payee, as the account of
    // a registered payee does not come from the supplier.
    auto* B_AtualizaCadForn = d->B_AtualizaCadForn = new ui::SpeedButton(topo, QStringLiteral("B_AtualizaCadForn"), QStringLiteral("&Atualizar Fornecedor"));
    B_AtualizaCadForn->setToolTip(QStringLiteral("Atualizar dados de conta corrente no cadastro do fornecedor"));
    auto* B_Leitor = d->B_Leitor = new ui::SpeedButton(topo, QStringLiteral("B_Leitor"), QStringLiteral("&Leitor"));
    B_Leitor->setToolTip(QStringLiteral("Possibilita configurar o Dispositivo Óptico (Leitor CodBar)"));
    for (QWidget* w : {static_cast<QWidget*>(SpeedButton6), static_cast<QWidget*>(SpeedButton7),
                       static_cast<QWidget*>(B_AtualizaCadForn), static_cast<QWidget*>(B_Leitor)})
        topo->layout()->addWidget(w);
    QWidget* pnlObservacao = novoPainel(cli, QStringLiteral("pnlObservacao"));
    // OBSERVACAO_PAGFOR is a column of the title, not of the instruction. Without a title data
    // source the panel stays empty.
    if (d->dsTitulo) novoEdit(pnlObservacao, QStringLiteral("dbeObservacaoPagfor"), d->dsTitulo, QStringLiteral("OBSERVACAO_PAGFOR"), QStringLiteral("Observação"));
    // FormShow hides this panel at each opening, before the bank's layout is applied.
    QWidget* pnlPagadorItau = novoPainel(cli, QStringLiteral("pnlPagadorItau"));
    novoEdit(pnlPagadorItau, QStringLiteral("dbeRazaoPagadorItau"), ds, QStringLiteral("RAZAO_SOCIAL_PAGADOR"), QStringLiteral("Pagador"));
}

// The bank tabs and their pages, scrolling inside the window.
void TF_Titulo_Pagar_Detalhe_Modalidade::MontaAbasBanco()
{
    db::DataSource* ds = &d->dsMod;
    QWidget* cli = Cliente();
    // The bank tabs and their pages.
    // The bank tabs scroll inside the window: a page with many panels never makes the window
    // taller than the screen.
    auto* sbBancos = new QScrollArea(cli);
    sbBancos->setObjectName(QStringLiteral("sbBancos"));
    sbBancos->setWidgetResizable(true);
    sbBancos->setFrameShape(QFrame::NoFrame);
    sbBancos->setMinimumSize(640, 400);
    d->PageControl1 = new ui::PageControl(sbBancos, QStringLiteral("PageControl1"));
    // setWidget hands the page control over to the scroll area, which owns it from here on; the
    // member pointer is for access.
    sbBancos->setWidget(d->PageControl1);
    cli->layout()->addWidget(sbBancos);
    // Captions by tab name. The two Bradesco tabs can share one because MostraTabBanco shows at
    // most one bank tab at a time. A tab missing from this table would get an empty caption.
    const QHash<QString, QString> legendas = {{"TabBrasil", "Banco do Brasil"}, {"TabSantander", "Santander"}, {"tabBanrisul", "Banrisul"},
                                              {"TabBradesco", "Bradesco"}, {"TabBradescoCNAB240", "Bradesco"}, {"TabItau", "Itaú"},
                                              {"TabReal", "Banco Real"}, {"TabHSBC", "HSBC"}, {"TabUnibanco", "Unibanco"},
                                              {"TabCitibank", "CitiBank"}, {"tabSofisa", "Sofisa"}, {"TbSSicoob", "SICOOB"}};
    // Index i addresses the bank tab in Despacho and its pages in kAbas() together, so both lists
    // need the same length and order.
    for (int i = 0; i < Despacho::AbasBanco().size(); ++i) {
        const Despacho::AbaBanco& a = Despacho::AbasBanco().at(i);
        const AbaPaginas& def = kAbas().at(i);
        ui::TabSheet* aba = d->PageControl1->addPage(QString::fromLatin1(a.aba), legendas.value(QString::fromLatin1(a.aba)));
        auto* la = new QVBoxLayout(aba);
        // An empty name means that the bank has no such panel. Bradesco Pagfor and HSBC have
        // neither of the two, Banrisul and Sofisa have the name panel and no data panel.
        if (*def.nome) {
            QWidget* pn = novoPainel(aba, QString::fromLatin1(def.nome));
            // The edit's name is derived from the tab, for instance "edtRazaoTabItau", which keeps
            // it distinct although each bank has its own edit on the same column.
            novoEdit(pn, QStringLiteral("edtRazao") + QString::fromLatin1(a.aba), ds, QStringLiteral("RAZAO_SOCIAL_FAVORECIDO"), QStringLiteral("Favorecido"));
        }
        if (*def.dados) {
            QWidget* pd = novoPainel(aba, QString::fromLatin1(def.dados));
            novoEdit(pd, QStringLiteral("edtCnpj") + QString::fromLatin1(a.aba), ds, QStringLiteral("CNPJ_CPF_FAVORECIDO"), QStringLiteral("CPF/CNPJ"));
        }
        auto* pc = new ui::PageControl(aba, QString::fromLatin1(def.paginas));
        la->addWidget(pc);
        for (const auto& [nome, legenda] : def.lista) {
            ui::TabSheet* p = pc->addPage(QString::fromLatin1(nome), QString::fromUtf8(legenda));
            // Every page gets its vertical layout here, since the later steps add controls through
            // pagina->layout() without testing it.
            new QVBoxLayout(p);
        }
    }
    // Assigned after all pages have been added, so building the tabs cannot start a dispatch on a
    // record that is not there yet.
    d->PageControl1->OnChange = [this] { MostraFormaLancamento(); };
}

// The boleto pages: payee bank, barcode type, layout, barcode edit and the field grid.
void TF_Titulo_Pagar_Detalhe_Modalidade::MontaPaginasBoleto()
{
    db::DataSource* ds = &d->dsMod;
    // Boleto pages.
    d->Q_Grid.addFieldDef(QStringLiteral("DESCRICAO_CAMPO"), FieldKind::Text, 60);
    // The sizes 60, 60 and 30 agree with the CASTs in SQL_Boleto, through which the rows pass
    // before they are appended here.
    d->Q_Grid.addFieldDef(QStringLiteral("VALOR_CAMPO"), FieldKind::Text, 60);
    d->Q_Grid.addFieldDef(kNomeEdit, FieldKind::Text, 30);
    // The rows come from the boleto configuration, so an insert from the grid is refused.
    // MontaGradeBoleto lifts this guard while it fills the rows and puts it back afterwards.
    d->Q_Grid.beforeInsert = [](Dataset&) { db::abort(); };
    // Leaving a row writes its value into the instruction before the cursor moves, and the row
    // arrived at is written as well. Anything that moves through the rows for its own purposes has
    // to switch both handlers off first.
    d->Q_Grid.beforeScroll = [this](Dataset&) { SetaValorCampoBoleto(false); };
    d->Q_Grid.afterScroll = [this](Dataset&) { SetaValorCampoBoleto(false); };
    // Every boleto page gets its own controls, but all grids share the one Q_Grid. Just one bank
    // tab is visible at a time, so the rows always belong to the paying bank in force.
    for (const PaginaBoleto& b : kBoletos) {
        auto* pagina = findComponent<ui::TabSheet>(QString::fromLatin1(b.pagina));
        if (!pagina) continue;
        QWidget* pn = novoPainel(pagina, QStringLiteral("pnlBoleto") + QString::fromLatin1(b.chave));
        novoEdit(pn, QString::fromLatin1(b.editBanco), ds, QStringLiteral("CODIGO_BANCO_FORNECEDOR"), QStringLiteral("Banco"))->OnExit =
            [this] { BancoBoletoExit(); };
        // Starts empty; BancoBoletoExit writes the name of the issuing bank into it, finding the
        // label through the same table.
        pn->layout()->addWidget(new ui::Label(pn, kRotuloBancoBoleto.value(QString::fromLatin1(b.chave))));
        novoEdit(pn, QString::fromLatin1(b.editTipo), ds, QStringLiteral("ID_TIPO_CODBAR"), QStringLiteral("Tipo"))->OnExit =
            [this] { TipoCodBarExit(); };
        pn->layout()->addWidget(new ui::Label(pn, QString::fromLatin1(b.lblTipo)));
        auto* rg = new ui::RadioGroup(pagina, QString::fromLatin1(b.layout), QStringLiteral(" Tipo Lay-Out "));
        rg->setItems({QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
        // The barcode is preselected before OnClick is assigned further down, so this first choice
        // does not rebuild a grid.
        rg->setItemIndex(0);
        pagina->layout()->addWidget(rg);
        // The label in front of the barcode edit names the layout chosen (Pagfor's below).
        ui::Label* rotuloLayout = nullptr;
        if (QLatin1String(b.chave) != QLatin1String("237P")) {
            // Banks missing from kRotuloCodBarraBoleto get a name derived from the page: Banco do
            // Brasil's label is "lblCodBarraTabDupBancariaBB", Sicoob's is "Label296" from the
            // table.
            rotuloLayout = new ui::Label(pagina, kRotuloCodBarraBoleto.value(QString::fromLatin1(b.chave),
                                                                               QStringLiteral("lblCodBarra") + QString::fromLatin1(b.pagina)),
                                         QStringLiteral("Código de Barra"));
            pagina->layout()->addWidget(rotuloLayout);
        }
        // A plain edit: the text is not stored, the split writes what lasts into the record.
        auto* ed = new EditCodBarraBoleto(pagina, QString::fromLatin1(b.edit));
        ed->setMaxLength(47);
        pagina->layout()->addWidget(ed);
        // Leaving checks the code and splits it when the typed-line layout is chosen. With the
        // barcode layout, leaving checks and stores the full code, and the split into columns is
        // left to the Enter key.
        ed->OnExit = [this] { CodBarraBoletoExit(); };
        // Enter splits the text at once, in either layout, without the check-digit test that
        // leaving the edit makes. Both the main Enter key and the keypad's are accepted.
        ed->OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
            if (key == Qt::Key_Return || key == Qt::Key_Enter) CodBarraBoletoEnter();
        };
        if (QLatin1String(b.chave) == QLatin1String("237P")) {
            // Bradesco Pagfor: the label names the layout chosen; a payee bank typed runs its
            // exit, which ends in the barcode type's and rebuilds the grid.
            auto* rotulo = new ui::Label(pagina, QStringLiteral("lb_Linha_Barra"), QStringLiteral("Código de Barra"));
            pagina->layout()->addWidget(rotulo);
            rg->OnClick = [this, rg, rotulo] { rg_Linha_BarraClick(rg, rotulo); };
        } else {
            // An index of -1, with nothing chosen, keeps the label. The grid is rebuilt because
            // each layout has its own field configuration, selected by this index.
            rg->OnClick = [this, rg, rotuloLayout] {
                if (rg->itemIndex() >= 0) rotuloLayout->setText(rg->items().value(rg->itemIndex()));
                MontaGradeBoleto();
            };
        }
        auto* grade = new ui::Grid(pagina, QString::fromLatin1(b.grade));
        grade->setDataSource(&d->DS_Grid);
        // The fields' names are whole ("Dígito Verificador", "Fator de Vencimento").
        grade->addColumn(QStringLiteral("DESCRICAO_CAMPO"), QStringLiteral("Campo"))->width = 190;
        grade->addColumn(QStringLiteral("VALOR_CAMPO"), QStringLiteral("Valor"))->width = 260;
        pagina->layout()->addWidget(grade);
        // Tab passes the grid by, so the keyboard goes from the barcode edit on to the next
        // control; the grid is still reached with the mouse.
        ui::setTabStop(grade, false);
    }
}

// The tax-with-barcode pages: layout, barcode, typed-line blocks, dates and value.
void TF_Titulo_Pagar_Detalhe_Modalidade::MontaPaginasTributo()
{
    db::DataSource* ds = &d->dsMod;
    // Tax-with-barcode pages.
    for (const PaginaTributo& t : kTributos) {
        // A row whose page is not found is skipped, so the remaining banks are still built.
        auto* pagina = findComponent<ui::TabSheet>(QString::fromLatin1(t.pagina));
        if (!pagina) continue;
        auto* rg = new ui::RadioGroup(pagina, QString::fromLatin1(t.layout), QStringLiteral(" Tipo Lay-Out "));
        rg->setItems({QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
        rg->setItemIndex(0);
        pagina->layout()->addWidget(rg);
        // Item 1 is the typed line ("L"); item 0, or no choice at all, counts as barcode ("B").
        // The call decides which of the two groups of edits can be typed in.
        rg->OnClick = [this, rg] { AjustaLayoutTributoCodBarra(rg->itemIndex() == 1 ? QStringLiteral("L") : QStringLiteral("B")); };
        // Unlike the boleto edits, this one is bound to its column, so the typed code is already
        // in the record when the exit handler checks it. That is why the former value has to be
        // remembered on entry.
        auto* ed = novoEdit(pagina, QString::fromLatin1(t.edit), ds, QStringLiteral("CODIGO_BARRA_BOLETO"), QStringLiteral("Código de Barras"));
        // CodBarraTributoExit puts this value back when it refuses the new code. An edit without a
        // field remembers an empty text, which is restored as null.
        ed->OnEnter = [this, ed] { d->valorAoEntrar = ed->field() ? ed->field()->asString() : QString(); };
        ed->OnExit = [this] { CodBarraTributoExit(); };
        QWidget* blocos = novoPainel(pagina, QStringLiteral("pnlBlocos") + QString::number(t.banco));
        for (int k = 0; k < 4; ++k) {
            auto* b = novoEdit(blocos, QString::fromLatin1(t.bloco[k]), ds, QStringLiteral("LINHA_DIGITAVEL_BLOCO%1").arg(k + 1));
            // A block of a collection document's typed line has 12 digits, eleven of the barcode
            // and one check digit. Four blocks give 48 digits for the 44 of the barcode.
            b->setMaxLength(12);
            // The loop index is captured by value and passed on 1-based: the edit of bloco[2]
            // reports block 3.
            b->OnExit = [this, k] { BlocoTributoExit(k + 1); };
        }
        auto* venc = new ui::DBDateEdit(pagina, QString::fromLatin1(t.vencimento));
        venc->setDataSource(ds);
        venc->setDataField(QStringLiteral("DATA_VENCIMENTO_BOLETO"));
        pagina->layout()->addWidget(venc);
        auto* pag = new ui::DBDateEdit(pagina, QString::fromLatin1(t.pagamento));
        pag->setDataSource(ds);
        pag->setDataField(QStringLiteral("DATA_PAGAMENTO_BOLETO"));
        pagina->layout()->addWidget(pag);
        // The amount is read from the barcode by CodBarraTributoExit, so it is shown and cannot be
        // typed.
        novoEdit(pagina, QString::fromLatin1(t.valor), ds, QStringLiteral("VALOR"))->setReadOnly(true);
    }
}

// The PIX controls of Itaú, Bradesco CNAB 240, Sofisa and Banrisul, the DOC purposes and the
// clearing houses.
void TF_Titulo_Pagar_Detalhe_Modalidade::MontaControlesPix()
{
    db::DataSource* ds = &d->dsMod;
    // PIX controls of Itaú, Bradesco CNAB 240, Sofisa and Banrisul.
    struct PixControles {
        const char* pagina;
        const char* tipo;
        const char* chave;
        // Empty for a page without a QR code memo, which is the case of Banrisul.
        const char* qrcode;
        // Adds a fifth type, "Dados Bancários" with the value "05", and puts the controls into a
        // panel of their own. With that type the payee is identified by account instead of a key.
        bool cincoTipos;
        // Whether a change of type made by the user empties the key, since a key of one type is
        // rarely valid for another. Among the four pages just Itaú's does so.
        bool limpaAoTrocar;
    };
    const PixControles pixs[] = {{"tbPIX", "cxTipoChave", "memoChave", "memoQRCode", false, true},
                        {"TabPix", "cxDBRG_tipo_chave_pix", "DBM_chave_pix", "DBM_pix_qrcode", false, false},
                        {"tabSofisaPIX", "ckb_Sofisa_tipo_chave_pix", "edt_Sofisa_chave_pix", "edt_sofisa_pix_qrcode", false, false},
                        {"tabBanrisulContaCorrente", "ckb_Banrisul_tipo_chave_pix", "edt_Banrisul_chave_pix", "", true, false}};
    for (const PixControles& p : pixs) {
        QWidget* pagina = findComponent<ui::TabSheet>(QString::fromLatin1(p.pagina));
        // The separate panel lets the clearing-house handler enable or disable Banrisul's PIX
        // controls together without touching the rest of the account page.
        if (p.cincoTipos) pagina = novoPainel(pagina, QStringLiteral("pnlBanrisulPix"));
        auto* tipo = new ui::DBRadioGroup(pagina, QString::fromLatin1(p.tipo), QStringLiteral("Tipo Chave"));
        QStringList itens = {QStringLiteral("Telefone"), QStringLiteral("E-mail"), QStringLiteral("CPF/CNPJ"), QStringLiteral("Chave Aleatória")};
        QStringList valores = {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04")};
        if (p.cincoTipos) {
            // Items and values are parallel lists: the item at index 4 stores "05". An item added
            // to one list needs its partner in the other.
            itens << QStringLiteral("Dados Bancários");
            valores << QStringLiteral("05");
        }
        tipo->setItems(itens);
        tipo->setValues(valores);
        tipo->setDataSource(ds);
        tipo->setDataField(QStringLiteral("TIPO_CHAVE"));
        pagina->layout()->addWidget(tipo);
        auto* chave = new ui::DBMemo(pagina, QString::fromLatin1(p.chave));
        chave->setDataSource(ds);
        chave->setDataField(QStringLiteral("CHAVE_PIX"));
        pagina->layout()->addWidget(chave);
        // Every group of the four banks follows the same TIPO_CHAVE: the limit follows any
        // change, but Itaú empties the key only when its own group is changed by the user
        // (a type chosen on another bank's page must not empty the key through it).
        auto trocou = std::make_shared<bool>(false);
        // The flag is shared by the two handlers: this one notes that the type changed, and
        // OnUserClick empties the key when a change has been noted since its last run. Clicking
        // the type already chosen thus keeps the key. The memo's length limit is set here, so it
        // also follows changes that do not come from the user.
        tipo->OnClick = [tipo, chave, trocou] {
            const Pix::TipoChave t = Pix::TipoDoCodigo(tipo->itemIndex() >= 0 ? tipo->values().value(tipo->itemIndex()) : QString());
            chave->setMaxLength(Pix::LimiteChave(t));
            *trocou = true;
        };
        if (p.limpaAoTrocar)
            tipo->OnUserClick = [this, trocou] {
                // The key is cleared while the record is being edited; otherwise the mark is just
                // reset, so that it does not carry over to a later click.
                if (*trocou && d->dsMod.dataset() && d->dsMod.dataset()->isEditing())
                    d->dsMod.dataset()->fieldByName(QStringLiteral("CHAVE_PIX")).clear();
                *trocou = false;
            };
        // Each key is filtered by the chosen type, and a null character means the key was
        // rejected. With no type chosen an empty code is passed on to TipoDoCodigo.
        chave->OnKeyPress = [tipo, chave](QChar& k) {
            const Pix::TipoChave t = Pix::TipoDoCodigo(tipo->itemIndex() >= 0 ? tipo->values().value(tipo->itemIndex()) : QString());
            k = Pix::FiltraTecla(t, k);
            // For a phone key the prefix is put in before the typed character arrives. A rejected
            // key adds no prefix, and the cursor goes to the end so that the character lands
            // behind the prefix instead of in front of it.
            const QString prefixado = Pix::PrefixaTelefone(t, chave->toPlainText());
            if (!k.isNull() && prefixado != chave->toPlainText()) {
                chave->setPlainText(prefixado);
                chave->moveCursor(QTextCursor::End);
            }
        };
        // Leaving the memo checks the whole key; the filter above sees single characters and
        // cannot judge a complete one.
        chave->OnExit = [this] { DBM_chave_pixExit(); };
        if (*p.qrcode) {
            auto* qr = new ui::DBMemo(pagina, QString::fromLatin1(p.qrcode));
            qr->setDataSource(ds);
            qr->setDataField(QStringLiteral("PIX_QRCODE"));
            pagina->layout()->addWidget(qr);
        }
    }
    // The bank is a parameter that MostraTabBanco supplies when it opens the list; nothing is read
    // while the window is being built.
    d->Q_FinalidadeDocPagto.sql().add(QStringLiteral(
        "SELECT /*PRG #6018 */ FINALIDADE_DOC, DESCRICAO_FINALIDADE_DOC FROM korva_fin.v_finalidade_doc_pagto"
        " WHERE CODIGO_BANCO = :codigo_banco"));
    MontaGruposPix(&d->DS_FinalidadeDocPagto);
    {
        QWidget* credito = findComponent<ui::TabSheet>(QStringLiteral("tabBanrisulContaCorrente"));
        // Item order matters here: rgpBanrisulCamaraCompensacaoClick and Grava recognise PIX by
        // index 2. The stored values are the clearing-house codes in the same order, "700", "018"
        // and "009".
        auto* camara = new ui::DBRadioGroup(credito, QStringLiteral("rgpBanrisulCamaraCompensacao"), QStringLiteral("Câmara de Compensação"));
        camara->setItems({QStringLiteral("DOC"), QStringLiteral("TED"), QStringLiteral("PIX")});
        camara->setValues({QStringLiteral("700"), QStringLiteral("018"), QStringLiteral("009")});
        camara->setDataSource(ds);
        camara->setDataField(QStringLiteral("CODIGO_COMPENSACAO"));
        credito->layout()->addWidget(camara);
        // Sofisa and Sicoob offer DOC and TED without PIX. The first letter of the group's name
        // picks the page: "rgp..." goes to Sofisa's account page, the other name to Sicoob's.
        for (const char* n : {"rgpSofisaCamaraCompensacao", "cxDBRadioGroup28"}) {
            QWidget* pagina = findComponent<ui::TabSheet>(QString::fromLatin1(n[0] == 'r' ? "tabSofisaContaCorrente" : "TbSCreditoCCSicoob"));
            auto* g = new ui::DBRadioGroup(pagina, QString::fromLatin1(n), QStringLiteral("Câmara de Compensação"));
            g->setItems({QStringLiteral("DOC"), QStringLiteral("TED")});
            g->setValues({QStringLiteral("700"), QStringLiteral("018")});
            g->setDataSource(ds);
            g->setDataField(QStringLiteral("CODIGO_COMPENSACAO"));
            pagina->layout()->addWidget(g);
        }
        // Hung on the user's click, so that a value arriving from the record does not clear
        // columns or raise the PIX message.
        camara->OnUserClick = [this] { rgpBanrisulCamaraCompensacaoClick(); };
    }
    MontaListasBanco();
}

// The purposes of Banrisul, Sofisa and Sicoob come from the bank's own lists: the account
// page has the DOC purpose, the service-type complement and the TED purpose; the boleto and
// tax pages the DOC purpose.
void TF_Titulo_Pagar_Detalhe_Modalidade::MontaListasBanco()
{
    // Runs once while the window is built: the queries get their text here, and MostraTabBanco
    // opens them with the bank as parameter when one of the three list banks is chosen.
    db::DataSource* ds = &d->dsMod;
    d->Q_CompTipoServicoPagto.sql().add(QStringLiteral(
        "SELECT /*PRG #6018 */ COMP_TIPO_SERVICO, DESCRICAO_COMP_TIPO_SERVICO, CODIGO_BANCO FROM korva_fin.v_comp_tipo_servico_pagto"
        " WHERE CODIGO_BANCO = :codigo_banco"));
    d->Q_FinalidadeTedPagto.sql().add(QStringLiteral(
        "SELECT /*PRG #6018 */ FINALIDADE_TED, DESCRICAO_FINALIDADE_TED, CODIGO_BANCO FROM korva_fin.v_finalidade_ted_pagto"
        " WHERE CODIGO_BANCO = :codigo_banco"));
    // Describes one lookup list: where its rows come from, which column is stored and which one is
    // shown.
    struct Lista {
        const char* sufixo;
        const char* legenda;
        db::DataSource* lista;
        // Used twice, as the key column of the list and as the column of the instruction, so both
        // must bear the same name.
        const char* campo;
        const char* descricao;
    };
    const Lista doc{"FinalidadeDoc", "Finalidade", &d->DS_FinalidadeDocPagto, "FINALIDADE_DOC", "DESCRICAO_FINALIDADE_DOC"};
    const Lista servico{"CompTipoServico", "Complemento Tipo Serviço", &d->DS_CompTipoServicoPagto, "COMP_TIPO_SERVICO",
                        "DESCRICAO_COMP_TIPO_SERVICO"};
    const Lista ted{"FinalidadeTed", "Finalidade TED", &d->DS_FinalidadeTedPagto, "FINALIDADE_TED", "DESCRICAO_FINALIDADE_TED"};
    struct Pagina {
        const char* nome;
        // The lookup's name is this prefix plus the list's suffix, for instance "cmbBanrisulTT"
        // and "FinalidadeDoc" give "cmbBanrisulTTFinalidadeDoc".
        const char* banco;   // the prefix of the lookups' names
        bool conta;          // the account page: all three lists
    };
    // Three account pages with three lists each and six other pages with one make fifteen lookups.
    // Those of one kind share a data source, so reopening a list for another bank refreshes them
    // together.
    const Pagina paginas[] = {
        {"tabBanrisulContaCorrente", "cmbBanrisul", true}, {"tabBanrisulTT", "cmbBanrisulTT", false},
        {"tabBanrisulTributo", "cmbBanrisulTributo", false}, {"tabSofisaContaCorrente", "cmbSofisa", true},
        {"tabSofisaTT", "cmbSofisaTT", false}, {"tabSofisaTributo", "cmbSofisaTributo", false},
        {"TbSCreditoCCSicoob", "DBLkCSicoob", true}, {"TbSDupBancariaSicoob", "DBLkCSicoobTT", false},
        {"TbSTributoSicoob", "DBLkCSicoobTributo", false}};
    for (const Pagina& p : paginas) {
        QWidget* pagina = component<ui::TabSheet>(QString::fromLatin1(p.nome));
        // The DOC purpose goes on each page; the service-type complement and the TED purpose
        // follow on account pages. The pointers refer to the constants above and are not kept
        // after the loop.
        QList<const Lista*> listas = {&doc};
        if (p.conta) listas << &servico << &ted;
        for (const Lista* l : listas) {
            QWidget* linha = novoPainel(pagina, QString());
            linha->layout()->addWidget(new ui::Label(linha, QString(), QString::fromUtf8(l->legenda)));
            auto* lk = new ui::DBLookupComboBox(linha, QString::fromLatin1(p.banco) + QString::fromLatin1(l->sufixo));
            lk->setListSource(l->lista);
            lk->setKeyField(QString::fromLatin1(l->campo));
            lk->setListField(QString::fromLatin1(l->descricao));
            lk->setDataSource(ds);
            lk->setDataField(QString::fromLatin1(l->campo));
            linha->layout()->addWidget(lk);
        }
    }
}

// Banrisul's clearing house: PIX opens the key, and only the PIX transfer may use it.
void TF_Titulo_Pagar_Detalhe_Modalidade::rgpBanrisulCamaraCompensacaoClick()
{
    auto* camara = component<ui::RadioGroup>(QStringLiteral("rgpBanrisulCamaraCompensacao"));
    // Index 2 is "PIX" in the items given to the group by MontaControlesPix.
    const bool pix = camara->itemIndex() == 2;
    // While the group itself is disabled, the key controls are left as the layout of the launch
    // form set them; otherwise they follow the clearing house.
    if (camara->isEnabled()) {
        for (const char* n : {"pnlBanrisulPix", "ckb_Banrisul_tipo_chave_pix", "ckb_Banrisul_tipo_conta_pix"})
            component<QWidget>(QString::fromLatin1(n))->setEnabled(pix);
        ui::setReadOnly(component<QWidget>(QStringLiteral("edt_Banrisul_chave_pix")), !pix);
    }
    Dataset& m = Instrucao();
    const bool transferenciaPix = m.fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).asString() == QLatin1String("45");
    // Any form other than the PIX transfer "45" loses its key and key type, even if DOC or TED was
    // the choice clicked, so that no key stays behind in an instruction of another kind.
    if (!transferenciaPix && m.isEditing())
        for (const char* c : {"CHAVE_PIX", "TIPO_CHAVE"}) m.fieldByName(QString::fromLatin1(c)).clear();
    // The columns are already cleared when the message appears. The abort then ends the click;
    // Grava repeats the test, as the form can still change after the clearing house was chosen.
    if (pix && !transferenciaPix) {
        ui::dialogs().information(QStringLiteral("Atenção: Somente é permitido PIX para Forma de Lançamento = \"Transferências via PIX\""),
                                  QStringLiteral(".:: Opção Não Disponível ::."));
        db::abort();
    }
}

// The launch-form combos: a fixed list, or the bank's own (Banrisul, Sofisa, Sicoob).
void TF_Titulo_Pagar_Detalhe_Modalidade::MontaFormasLancamento()
{
    db::DataSource* ds = &d->dsMod;
    // Launch-form combos of the banks with a fixed list.
    for (const ComboBanco& c : kCombos()) {
        // For the single-layout banks the key is the bank number and leads to the tab through
        // AbaDoBanco. "237P" and "237C" are no numbers (toInt would give 0), so their tabs are
        // named here directly.
        const QString chave = QString::fromLatin1(c.chave);
        QString aba;
        if (chave == "237P") aba = QStringLiteral("TabBradesco");
        else if (chave == "237C") aba = QStringLiteral("TabBradescoCNAB240");
        else aba = Despacho::AbaDoBanco(chave.toInt(), {});
        QWidget* pagina = findComponent<ui::TabSheet>(aba);
        auto* combo = new ui::DBComboBox(pagina, QString::fromLatin1(c.combo));
        // Items are added in table order, which makes the combo's index the index into itens.
        for (const FormaLancamento& f : c.itens) combo->addItem(QString::fromUtf8(f.texto));
        combo->setDataSource(ds);
        // The combo is bound to the description, not to the code. MODALIDADE_PAGAMENTO therefore
        // changes just through GravaFormaLancamento, which writes the two together.
        combo->setDataField(QStringLiteral("DESCRICAO_MODALIDADE"));
        poeNoTopo(pagina, combo);
        // Bradesco Pagfor and HSBC: the form is picked with the mouse; a key (but the one that
        // leaves the combo) changes nothing.
        if (chave == QLatin1String("237P") || chave == QLatin1String("399")) {
            // Setting the key to 0 discards it. Tab and Shift+Tab are let through, or the keyboard
            // could not leave the combo any more.
            combo->OnKeyDown = [](int& key, Qt::KeyboardModifiers) {
                if (key != Qt::Key_Tab && key != Qt::Key_Backtab) key = 0;
            };
            combo->OnKeyPress = [](QChar& key) { key = QChar(); };
        }
        // A combo acts for its own bank only (Banco do Brasil's does nothing for another bank).
        QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this, chave](int item) {
            // The handler can abort or fail with a database error, and an exception must not
            // escape from a slot into Qt's event loop; the firewall encloses the whole body for
            // that reason.
            ui::firewall([&] {
                Dataset* m = d->dsMod.dataset();
                if (!m || !m->active()) return;
                const int banco = m->fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger();
                const QString doBanco = banco == 237 ? (Despacho::EhCnab240(d->leiaute_pagfor) ? QStringLiteral("237C") : QStringLiteral("237P"))
                                                     : QString::number(banco);
                // All fixed-list combos are bound to the same column of one record. Comparing keys
                // lets the combo of the paying bank act alone, and for Bradesco just the one of
                // the layout in use.
                if (doBanco == chave) EscolheFormaLancamento(item);
            });
        });
    }
    // Banrisul, Sofisa and Sicoob: the bank's own list.
    d->Q_ModalidadePagFor.sql().add(QStringLiteral(
        "SELECT /*PRG #6018 */ MODALIDADE_PAGAMENTO, DESCRICAO_MODALIDADE, CODIGO_BANCO, TIPO, EVIAR_OBSERVACAO"
        " FROM korva_fin.v_descricao_modalidade_pagto WHERE CODIGO_BANCO = :codigo_banco ORDER BY DESCRICAO_MODALIDADE"));
    // These lookups share one list source, which MostraTabBanco reopens for the paying bank.
    // Unlike the fixed lists, they are bound to the code itself.
    for (const auto& [nome, aba] : QList<QPair<const char*, const char*>>{{"cmbBanrisulModalidade", "tabBanrisul"},
                                                                          {"cmbSofisaModalidade", "tabSofisa"},
                                                                          {"DBLkC_ModalidadeSicoob", "TbSSicoob"}}) {
        QWidget* pagina = findComponent<ui::TabSheet>(QString::fromLatin1(aba));
        auto* lk = new ui::DBLookupComboBox(pagina, QString::fromLatin1(nome));
        lk->setListSource(&d->DS_ModalidadePagFor);
        lk->setKeyField(QStringLiteral("MODALIDADE_PAGAMENTO"));
        lk->setListField(QStringLiteral("DESCRICAO_MODALIDADE"));
        lk->setDataSource(ds);
        lk->setDataField(QStringLiteral("MODALIDADE_PAGAMENTO"));
        lk->setDropDownRows(8);
        poeNoTopo(pagina, lk);
        QObject::connect(lk, QOverload<int>::of(&QComboBox::activated), this, [this, lk](int) {
            ui::firewall([&] {
                Dataset* m = d->dsMod.dataset();
                // The lookup stores the code, so the description that goes with it has to be
                // copied from the text shown. Outside edit mode nothing is written, but the layout
                // is still shown again.
                if (m && m->isEditing()) m->fieldByName(QStringLiteral("DESCRICAO_MODALIDADE")).setAsString(lk->currentText());
                MostraFormaLancamento();
            });
        });
    }
}

// Banrisul's payee account, locked while a PIX key type is chosen; the payee-bank exits.
void TF_Titulo_Pagar_Detalhe_Modalidade::MontaContaBanrisul()
{
    db::DataSource* ds = &d->dsMod;
    // Banrisul's payee account, locked while a PIX key type is chosen.
    {
        QWidget* credito = findComponent<ui::TabSheet>(QStringLiteral("tabBanrisulContaCorrente"));
        const QPair<const char*, const char*> contas[] = {{"edtBanrisulBancoFornecedor", "CODIGO_BANCO_FORNECEDOR"},
                                                          {"edtBanrisulAgenciaFornecedor", "CODIGO_AGENCIA_FORNECEDOR"},
                                                          {"edtBanrisulDigitoAgenciaFornecedor", "DIGITO_AGENCIA_FORNECEDOR"},
                                                          {"edtBanrisulContaCorrenteFornecedor", "CONTA_CORRENTE_FORNECEDOR"},
                                                          {"edtBanrisulDigitoContaCorrenteFornecedor", "DIGITO_CONTA_FORNECEDOR"}};
        // All five edits go on Banrisul's account page: bank, agency, account and the two check
        // digits. The list is used again below to lock them as a group.
        for (const auto& [nome, campo] : contas) novoEdit(credito, QString::fromLatin1(nome), ds, QString::fromLatin1(campo));
        auto* bancoSofisa = novoEdit(findComponent<ui::TabSheet>(QStringLiteral("tabSofisaContaCorrente")), QStringLiteral("edtSofisaBancoFornecedor"),
                                     ds, QStringLiteral("CODIGO_BANCO_FORNECEDOR"), QStringLiteral("Banco"));
        auto* bancoSicoob = novoEdit(findComponent<ui::TabSheet>(QStringLiteral("TbSCreditoCCSicoob")), QStringLiteral("DBEdit156"), ds,
                                     QStringLiteral("CODIGO_BANCO_FORNECEDOR"), QStringLiteral("Banco"));
        // The three list banks share the exit handler. The edit passes itself along, so that a
        // refused bank gets the focus back in the right place.
        for (ui::DBEdit* e : {component<ui::DBEdit>(QStringLiteral("edtBanrisulBancoFornecedor")), bancoSofisa, bancoSicoob})
            e->OnExit = [this, e] { BancoCreditoExit(e); };
        auto* busca = new ui::SpeedButton(credito, QStringLiteral("btnBanrisulBancoFornecedor"), QStringLiteral("..."));
        credito->layout()->addWidget(busca);
        auto* tipo = component<ui::DBRadioGroup>(QStringLiteral("ckb_Banrisul_tipo_chave_pix"));
        // MontaControlesPix has already hung the key's length limit on this click. The earlier
        // handler is kept and called first; assigning a new one alone would lose the limit.
        const auto clique = tipo->OnClick;
        tipo->OnClick = [this, tipo, clique, contas] {
            if (clique) clique();
            // Indexes 0 to 3 are the real key types, which make the account superfluous and lock
            // it. Index 4, "Dados Bancários", and -1 for no choice leave the account open, as does
            // a disabled group.
            const bool travado = tipo->isEnabled() && tipo->itemIndex() >= 0 && tipo->itemIndex() < 4;
            for (const auto& c : contas) ui::setReadOnly(component<QWidget>(QString::fromLatin1(c.first)), travado);
            component<QWidget>(QStringLiteral("btnBanrisulBancoFornecedor"))->setEnabled(!travado);
        };
    }
}

// The payment code of the tax pages (korva_rh.parametro_pagamento_inss).
void TF_Titulo_Pagar_Detalhe_Modalidade::MontaCodigosPagamento()
{
    db::DataSource* ds = &d->dsMod;
    // The payment code of the tax pages (korva_rh.parametro_pagamento_inss).
    struct CodigoPagamento {
        const char* pagina;   // its page, or the panel it lives in
        const char* edit;
        // Names for the label and the description text. Where the description has no name, one is
        // derived from the edit, for example "txtDescricaoDBEdit11".
        const char* rotulo;   // label and description names ("" unnamed)
        const char* descricao;
    };
    const CodigoPagamento codigosPagamento[] = {
        {"TabSheet1", "DBEdit11", "", ""}, {"pnlCodigoPagamento", "dbtCodigoPagamentoItau", "", ""},
        {"pnlCodigoPagamentoBradesco", "dbtCodigoPagamentoBradesco", "", ""},
        {"TbSTributoSicoob", "Edt_CodigoPagamentoSicoob", "Label320", "DBText25"},
        {"tabSofisaTributo", "edtSofisaTributoCodPagamento", "lblSofisaTributoCodPagamento", "ettSofisaTributoCodPagamento"},
        {"tabBanrisulTributo", "edtBanrisulTributoCodPagamento", "lblBanrisulTributoCodPagamento", "ettBanrisulTributoCodPagamento"}};
    for (const CodigoPagamento& c : codigosPagamento) {
        QWidget* pagina = findComponent<QWidget>(QString::fromLatin1(c.pagina));
        // HSBC is recognised by the name of its edit. It gets another caption here, and on exit an
        // unknown code is treated without a message.
        const bool hsbc = QLatin1String(c.edit) == QLatin1String("DBEdit11");
        pagina->layout()->addWidget(new ui::Label(pagina, QString::fromLatin1(c.rotulo),
                                                  hsbc ? QStringLiteral("Código Pagamento INSS") : QStringLiteral("Código Pagamento")));
        // The user types CODIGO_PARAMETRO_PAG_INSS; the exit handler looks it up and fills the
        // internal id and the description shown beside it.
        novoEdit(pagina, QString::fromLatin1(c.edit), ds, QStringLiteral("CODIGO_PARAMETRO_PAG_INSS"))->OnExit = [this, hsbc] {
            CodigoPagamentoExit(hsbc);
        };
        auto* descricao = new ui::DBText(pagina, *c.descricao ? QString::fromLatin1(c.descricao)
                                                               : QStringLiteral("txtDescricao") + QString::fromLatin1(c.edit));
        descricao->setDataSource(ds);
        descricao->setDataField(QStringLiteral("DESCRICAO_PARAMETRO_PAG_INSS"));
        pagina->layout()->addWidget(descricao);
    }
}

// The barcode reader's queries and events; the constant tables of the searches.
void TF_Titulo_Pagar_Detalhe_Modalidade::PreparaLeitorETabelas()
{
    // Reader.
    d->Q_ParametroPerifericos.sql().add(QStringLiteral(
        "SELECT /*PRG #6018 */ * FROM korva_pcp.parametro_balanca WHERE codigo_empresa = :codigo_empresa AND estacao = :estacao"));
    // AplicaPadroesFavorecido opens this one for the title's own company to fill Itaú's payer
    // columns.
    d->Q_EmpresaLocal.sql().add(QStringLiteral(
        "SELECT CGC, RAZAO_SOCIAL, TIPO_PESSOA FROM korva_fis.empresa WHERE codigo_empresa = :codigo_empresa"));
    // The packet comes from the reader and not from a control, so the firewall is set up here to
    // hold back any exception from the handling of a scan.
    d->leitor.OnPacote = [this](const QString& p) { ui::firewall([&] { ComDataPacketLeitorPacket(p); }); };
    d->leitor.OnEstado = [this](bool conectado) { AtualizaLuzesLeitor(conectado); };

    // Constant tables.
    d->SQL_FilialCitiBank = QStringLiteral("SELECT /*PRG #6018 */ '001' \"Código\", 'SÃO PAULO' \"Filial\" FROM DUAL");
    // The first SELECT names the columns "Código" and "Filial"; these ten branches are appended
    // with UNION ALL and take the names over, which makes eleven rows.
    const char* filiais[][2] = {{"003", "RIO DE JANEIRO"}, {"004", "CAMPINAS"}, {"006", "RECIFE"}, {"007", "SALVADOR"},
                                {"008", "BRASILIA"}, {"009", "BELO HORIZONTE"}, {"010", "CURITUBA"}, {"011", "PORTO ALEGRE"},
                                {"016", "RIBEIRÃO PRETO"}, {"021", "CAMPO GRANDE"}};
    for (const auto& f : filiais)
        d->SQL_FilialCitiBank += QStringLiteral(" UNION ALL SELECT '%1', '%2' FROM DUAL").arg(QString::fromUtf8(f[0]), QString::fromUtf8(f[1]));
    d->SQL_TipoDocUnb = SqlCodigosGps();
    // A template for one grid row. Each parameter bears the name of its column, so
    // MontaGradeBoleto can number the parameters by searching for the colon plus the name. The
    // CASTs fix type and length, which a bare parameter would leave open.
    d->SQL_Boleto = QStringLiteral("SELECT /*PRG #6018 */ CAST(:DESCRICAO_CAMPO AS VARCHAR2(60)) DESCRICAO_CAMPO,"
                                " CAST(:VALOR_CAMPO AS VARCHAR2(60)) VALOR_CAMPO, CAST(:NOME_CAMPO AS VARCHAR2(30)) NOME_CAMPO FROM DUAL");
}

// The window's own events, the save and tool buttons, and the supplier update on commit.
void TF_Titulo_Pagar_Detalhe_Modalidade::LigaEventos()
{
    // Handlers.
    setFirstTabField(d->DBEdit2);
    // The paying bank decides tab, layout and lists, so leaving its edit is where a typed bank
    // takes effect.
    d->DBEdit2->OnExit = [this] { DBEdit2Exit(); };
    OnShow = [this] { FormShow(); };
    // The handler already installed is kept and runs first. It may refuse the closing by setting
    // the action to None, in which case the reader stays open and the editor still counts as
    // shown.
    const auto fechaBase = OnClose;
    OnClose = [this, fechaBase](ui::CloseAction& a) {
        if (fechaBase) fechaBase(a);
        if (a != ui::CloseAction::None) {
            // The reader belongs to the open editor only: its port is closed with the window.
            d->leitor.fecha();
            d->exibida = false;
        }
    };
    // Passing null for receiver and slot removes every connection of this button's click. Without
    // that the click would run the earlier handler as well as B_GravaClick, and the record would
    // be saved twice.
    QObject::disconnect(B_Grava(), &QAbstractButton::clicked, nullptr, nullptr);
    AoClicar(B_Grava(), this, [this] { B_GravaClick(); });
    AoClicar(d->B_AtualizaCadForn, this, [this] { B_AtualizaCadFornClick(); });
    AoClicar(d->B_Leitor, this, [this] { B_LeitorClick(); });
}

TF_Titulo_Pagar_Detalhe_Modalidade::~TF_Titulo_Pagar_Detalhe_Modalidade()
{
    // The reader's callbacks capture this window, so the port is closed before the members go
    // away.
    d->leitor.fecha();
    if (F_Titulo_Pagar_Detalhe_Modalidade == this) F_Titulo_Pagar_Detalhe_Modalidade = nullptr;
}

Leitor::LeitorCodBar& TF_Titulo_Pagar_Detalhe_Modalidade::ComPortLeitor() { return d->leitor; }
Dataset& TF_Titulo_Pagar_Detalhe_Modalidade::Q_Grid() { return d->Q_Grid; }

// ---------------------------------------------------------------- helpers

namespace {

// Turns a missing dataset into an error the user can read instead of a null reference. It does not
// test whether the dataset is active; callers for which that matters do so themselves.
Dataset& registro(db::DataSource& ds)
{
    if (!ds.dataset()) throw db::Error(QStringLiteral("Modalidade de pagamento sem registro"));
    return *ds.dataset();
}

QVariant valorDe(db::DataSource* ds, const QString& campo)
{
    if (!ds || !ds->dataset() || !ds->dataset()->active()) return {};
    Field* f = ds->dataset()->findField(campo);
    return f && !f->isNull() ? f->value() : QVariant();
}

// The key used by the boleto pages and the launch-form lists. Bank 341 gives "341"; bank 237 gives
// "237C" or "237P" depending on the layout, which is why the layout has to be current before this
// is called.
QString chaveBanco(int banco, const QString& leiaute)
{
    if (banco == 237) return Despacho::EhCnab240(leiaute) ? QStringLiteral("237C") : QStringLiteral("237P");
    return QString::number(banco);
}

// Null means that the bank has no boleto page. Callers treat this as nothing to do and return, so
// the shared handlers can be called for any bank.
const PaginaBoleto* paginaBoleto(int banco, const QString& leiaute)
{
    const QString chave = chaveBanco(banco, leiaute);
    for (const PaginaBoleto& b : kBoletos)
        if (chave == QLatin1String(b.chave)) return &b;
    return nullptr;
}

const PaginaTributo* paginaTributo(int banco)
{
    for (const PaginaTributo& t : kTributos)
        if (t.banco == banco) return &t;
    return nullptr;
}

// Decides by the column's type in the dataset, not by the value. It is passed to SeparaCampos,
// which joins pieces of numeric columns differently from text. An unknown column counts as text.
bool ehNumerico(const Dataset& m, const QString& campo)
{
    const Field* f = m.findField(campo);
    return f && (f->kind() == FieldKind::Float || f->kind() == FieldKind::Decimal || f->kind() == FieldKind::Integer);
}

} // namespace

// ---------------------------------------------------------------- show and save

void TF_Titulo_Pagar_Detalhe_Modalidade::FormShow()
{
    Dataset& m = registro(d->dsMod);
    // The cast gives null when the dataset is not a query, and the base class then receives no
    // main table.
    setMainTable(dynamic_cast<db::Query*>(&m));
    B_Novo()->setEnabled(true);
    const bool novo = m.state() == db::DatasetState::Insert;
    // An existing instruction keeps the layout it was stored with, which can differ from the
    // bank's present one. A new one uses the value set through setLeiaute_pagfor.
    if (!novo) d->leiaute_pagfor = m.fieldByName(QStringLiteral("LEIAUTE_PAGFOR")).asString();
    component<QWidget>(QStringLiteral("pnlPagadorItau"))->setHidden(true);
    // From here on scans are accepted; ComDataPacketLeitorPacket drops them while this is false.
    d->exibida = true;
    MostraTabBanco();
    TF_DetailGrid2::FormShow();
    // The grid is in memory and may still hold the fields of the record shown before. It is filled
    // again when the launch form or the barcode type asks for it.
    d->Q_Grid.close();
    // The Pagfor account page's payee bank shows its name (not for PIX).
    const QString modalidade = m.fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).asString();
    if (modalidade != QLatin1String("45") && modalidade != QLatin1String("47"))
        if (auto* e = findComponent<ui::DBEdit>(QStringLiteral("DBEdit19")); e && !e->text().trimmed().isEmpty())
            BancoFavorecidoExit(e);

    // The barcode edits start empty; the layout choices of the boleto pages (Banrisul's and
    // Sofisa's keep theirs) and of the Sicoob, Santander and Bradesco tax pages go back to the
    // barcode.
    for (const PaginaBoleto& b : kBoletos) component<QLineEdit>(QString::fromLatin1(b.edit))->clear();
    // Setting the index can run the groups' click handlers, so this happens before the launch form
    // is shown and the final grid is built.
    for (const char* n : {"rg_Linha_Barra", "rgTipoLayoutHSBC", "rgTipoLayoutBB", "rgTipoLayoutReal", "rgTipoLayoutUnb", "rgTipoLayoutCtb",
                          "rgTipoLayoutItau", "rgTipoLayoutSantander", "rgTipoLayoutBradesco", "RdGTipoLayoutSicoob",
                          "RdGTipoLayoutTributosSicoob", "rgTipoLayoutSantanderCtaTriComCodigoBarra",
                          "rgTipoLayoutBradescoCtaTriComCodigoBarra"})
        component<ui::RadioGroup>(QString::fromLatin1(n))->setItemIndex(0);

    // The HSBC tab sets its page from the stored launch form.
    if (findComponent<ui::TabSheet>(QStringLiteral("TabHSBC"))->tabVisible()) FormaLancamentoHSBC(false);
    // Writes the columns that go with Banco do Brasil's form before the layout is worked out,
    // because the dispatch reads the launch form from the record.
    AplicaFormaLancamentoBrasil();
    // MostraTabBanco has already dispatched once. This second pass runs on the cleared barcode
    // edits and the layout choices just reset.
    MostraFormaLancamento();

    // A new instruction takes the supplier's account where it has none; agencies and
    // accounts are text and keep their leading zeros.
    if (novo) {
        // Stays invalid when there is no title or it has no supplier, and every column below is
        // then skipped.
        const QVariant fornecedor = valorDe(d->dsTitulo, QStringLiteral("CODIGO_FORNECEDOR"));
        const QPair<const char*, const char*> campos[] = {{"codigo_banco", "CODIGO_BANCO_FORNECEDOR"},
                                                          {"conta_corrente_fornecedor", "CONTA_CORRENTE_FORNECEDOR"},
                                                          {"digito_conta_corrente", "DIGITO_CONTA_FORNECEDOR"},
                                                          {"codigo_agencia", "CODIGO_AGENCIA_FORNECEDOR"},
                                                          {"digito_agencia", "DIGITO_AGENCIA_FORNECEDOR"}};
        for (const auto& [coluna, campo] : campos) {
            // One try for each column: if a lookup or conversion fails, that column stays empty
            // and the others are still filled. Columns that already have a value are not looked up
            // at all.
            try {
                Field& f = m.fieldByName(QString::fromLatin1(campo));
                if (!f.isNull() || !fornecedor.isValid()) continue;
                const QVariant v = BuscaValor(QStringLiteral("korva_mat.fornecedor"), QString::fromLatin1(coluna),
                                              QStringLiteral("codigo_fornecedor"), {}, fornecedor);
                if (!db::isNull(v)) f.setAsString(v.toString());
            } catch (const std::exception&) {
            }
        }
    }
    const QString codigo = m.fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).asString();
    // A PIX payment needs no bank or account, so these are taken out, including what the loop
    // above has just brought. Form "45" works with a key and drops the QR code; form "47" works
    // with the QR code and drops type and key. For "47" this applies just to existing
    // instructions.
    if (m.isEditing() && (codigo == QLatin1String("45") || (codigo == QLatin1String("47") && !novo))) {
        for (const char* c : {"CODIGO_BANCO_FORNECEDOR", "BANCO_CREDITO"}) m.fieldByName(QString::fromLatin1(c)).clear();
        for (const QString& c : kContaFornecedor) m.fieldByName(c).clear();
        if (codigo == QLatin1String("45")) m.fieldByName(QStringLiteral("PIX_QRCODE")).clear();
        else for (const char* c : {"TIPO_CHAVE", "CHAVE_PIX"}) m.fieldByName(QString::fromLatin1(c)).clear();
    }
    // A title without a registered payee gives 0 here, also when the column is null or there is no
    // title.
    const double favorecido = valorDe(d->dsTitulo, QStringLiteral("CODIGO_FAVORECIDO")).toDouble();
    component<QWidget>(QStringLiteral("B_AtualizaCadForn"))->setEnabled(favorecido == 0);
    ConfiguraLeitorCodBar();
    // The function is tested before it is called, as it may not be set. With the entry note closed
    // the window serves for reading: the pages, the top buttons, New and Save are all switched
    // off.
    if (v_nota_entrada_fechado && v_nota_entrada_fechado()) {
        HabilitaControles(d->PageControl1, false);
        for (const char* n : {"DBEdit2", "SpeedButton6", "SpeedButton7", "B_AtualizaCadForn", "B_Leitor"})
            component<QWidget>(QString::fromLatin1(n))->setEnabled(false);
        B_Novo()->setEnabled(false);
        B_Grava()->setEnabled(false);
    }
    if (favorecido > 0) {
        // A registered payee: its name, document and account come from the title.
        TravaPesquisasFavorecido();
        // Locked by column and not by control name, so the edits of every bank tab bound to these
        // columns are caught, including those not visible now.
        const QStringList travados = {"CODIGO_BANCO_FORNECEDOR", "CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR",
                                      "DIGITO_CONTA_FORNECEDOR", "RAZAO_SOCIAL_FAVORECIDO", "CONTA_CORRENTE_FORNECEDOR",
                                      "CNPJ_CPF_FAVORECIDO"};
        // DBEdit has no meta-object of its own: the line edits are walked and cast.
        const QList<QLineEdit*> edits = findChildren<QLineEdit*>();
        for (QLineEdit* l : edits)
            if (auto* e = dynamic_cast<ui::DBEdit*>(l); e && travados.contains(e->dataField(), Qt::CaseInsensitive))
                e->setReadOnly(true);
        // Every data edit that cannot be typed in, whatever the reason, shows it.
        const QColor face = QApplication::palette().color(QPalette::Button);
        // A second pass is needed because it covers more than the first: edits that were read-only
        // already, such as the tax amounts, get the same grey as those just locked.
        for (QLineEdit* l : edits)
            if (auto* e = dynamic_cast<ui::DBEdit*>(l); e && e->isReadOnly()) ui::setBackground(e, face);
        // The payee's person type comes from the title as well.
        for (QGroupBox* g : findChildren<QGroupBox*>())
            if (auto* r = dynamic_cast<ui::DBRadioGroup*>(g);
                r && r->dataField().compare(QLatin1String("TIPO_PESSOA_FAVORECIDO"), Qt::CaseInsensitive) == 0)
                r->setReadOnly(true);
    }
    // Reference value for BancoBoletoExit, which treats the payee bank as changed when it differs
    // from this. Taken last, after the defaults and clearings above have settled the column.
    d->NovoCodBanco = m.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).asFloat();
}

// Checks the PIX key before a transfer is saved. Saving can be started without the key memo having
// been left, and a key that is refused aborts here, so the save below is not reached.
void TF_Titulo_Pagar_Detalhe_Modalidade::B_GravaClick()
{
    Dataset& m = registro(d->dsMod);
    if (m.fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).asString() == QLatin1String("45")) DBM_chave_pixExit();
    TF_DetailGridComum::B_GravaClick();
}

// The last check before the record is written, for Banrisul alone. The handlers on the page test
// the same rules while the user works, but clearing house, form and key can be changed in any
// order, so the combination is judged once more as a whole.
void TF_Titulo_Pagar_Detalhe_Modalidade::Grava()
{
    Dataset& m = registro(d->dsMod);
    if (m.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger() == 41) {
        const QString codigo = m.fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).asString();
        const bool pix = codigo == QLatin1String("45");   // the code itself, not a part of "45"
        const auto* camara = component<ui::RadioGroup>(QStringLiteral("rgpBanrisulCamaraCompensacao"));
        const QString caixa = QStringLiteral(".:: Opção Não Disponível ::.");
        // Index 2 is PIX. Any other launch form with this clearing house is refused, and the abort
        // keeps the record from being written.
        if (camara->itemIndex() == 2 && !pix) {
            ui::dialogs().information(
                QStringLiteral("Atenção: Somente é permitido PIX para Forma de Lançamento = \"Transferências via PIX\""), caixa);
            db::abort();
        }
        if (pix) {
            const QString tipo = m.fieldByName(QStringLiteral("TIPO_CHAVE")).asString();
            if (tipo.isEmpty()) {
                ui::dialogs().information(QStringLiteral("Atenção: para Forma de Lançamento = \"Transferências via PIX\" é "
                                                         "obrigatório o campo \"Tipo PIX\" prenchido! Por favor verifique"),
                                          caixa);
                db::abort();
            }
            // "Dados Bancários" identifies the payee by account, so it needs no key, and neither
            // does a code that stands for no type. The remaining types require a key that is not
            // blank.
            const Pix::TipoChave t = Pix::TipoDoCodigo(tipo);
            if (t != Pix::TipoChave::DadosBancarios && t != Pix::TipoChave::Nenhum
                && m.fieldByName(QStringLiteral("CHAVE_PIX")).asString().trimmed().isEmpty()) {
                ui::dialogs().information(QStringLiteral("Atenção: para Forma de Lançamento = \"Transferências via PIX\" é "
                                                         "obrigatório o campo \"CHAVE PIX\" prenchido! Por favor verifique"),
                                          caixa);
                db::abort();
            }
        }
    }
    // Instructions of the other banks come here directly, without the checks above.
    TF_DetailGrid2::Grava();
}

// ---------------------------------------------------------------- dispatch

void TF_Titulo_Pagar_Detalhe_Modalidade::MostraTabBanco()
{
    Dataset* m = d->dsMod.dataset();
    // Without an open record the bank is 0 and the tab name empty, so the loop below hides every
    // bank tab.
    const int banco = m && m->active() ? m->fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger() : 0;
    const QString aba = m && m->active() ? Despacho::AbaDoBanco(banco, d->leiaute_pagfor) : QString();
    for (const Despacho::AbaBanco& a : Despacho::AbasBanco())
        d->PageControl1->page(QString::fromLatin1(a.aba))->setTabVisible(aba == QLatin1String(a.aba));
    if (ui::TabSheet* p = d->PageControl1->page(aba)) d->PageControl1->setActivePage(p);
    // Forgets the form prepared last. PreparaCampos receives this value, so a form chosen for the
    // former bank does not count as already prepared for the new one.
    d->V_ModalidadePagamento.clear();
    // Just Banrisul, Sofisa and Sicoob take their launch forms and purposes from the database.
    // Each list is closed before its parameter changes and then opened again, or it would keep the
    // rows of the former bank.
    if (banco == 41 || banco == 637 || banco == 756) {
        d->Q_ModalidadePagFor.close();
        d->Q_ModalidadePagFor.paramByName(QStringLiteral("codigo_banco")).setAsFloat(banco);
        d->Q_ModalidadePagFor.open();
        for (db::Query* lista : {&d->Q_FinalidadeDocPagto, &d->Q_CompTipoServicoPagto, &d->Q_FinalidadeTedPagto}) {
            lista->close();
            lista->paramByName(QStringLiteral("codigo_banco")).setAsFloat(banco);
            lista->open();
        }
    }
    MostraFormaLancamento();
}

// Turns bank, layout and launch form into the state of the window. The facts are collected in a
// plain structure, the Despacho rules answer with names and values, and the rest applies that
// answer. The column values have to be written before the grid and the exit handlers that read
// them.
void TF_Titulo_Pagar_Detalhe_Modalidade::MostraFormaLancamento()
{
    Dataset& m = registro(d->dsMod);
    if (!m.active()) return;
    Despacho::Instrucao in;
    in.banco = m.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger();
    in.leiaute = d->leiaute_pagfor;
    in.codigo = m.fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).asString();
    in.pagamentoFgts = m.fieldByName(QStringLiteral("PAGAMENTO_FGTS")).asInteger();
    in.novo = m.state() == db::DatasetState::Insert;
    in.editando = m.isEditing();
    in.codigoBancoFornecedor = m.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).asFloat();
    in.codigoFavorecido = valorDe(d->dsTitulo, QStringLiteral("CODIGO_FAVORECIDO")).toDouble();
    // The text shown in Santander's combo goes before the stored description, since right after a
    // choice it is the more recent of the two. The description steps in while the combo shows
    // nothing.
    if (auto* c = findComponent<QComboBox>(QStringLiteral("dbFormaLancamentoSantander")))
        in.legendaSantander = c->currentText().isEmpty() ? m.fieldByName(QStringLiteral("DESCRICAO_MODALIDADE")).asString() : c->currentText();

    // A change of bank or launch form leaves no barcode typed for another bank behind.
    const QString despacho = chaveBanco(in.banco, in.leiaute) + QLatin1Char('/') + in.codigo;
    // The first dispatch clears nothing, as there is nothing to compare with. Later the edit of
    // the current page is spared, so changing just the form within a bank keeps the code already
    // typed there.
    if (!d->ultimoDespacho.isEmpty() && despacho != d->ultimoDespacho) {
        const PaginaBoleto* atual = paginaBoleto(in.banco, in.leiaute);
        for (const PaginaBoleto& b : kBoletos)
            if (&b != atual) component<QLineEdit>(QString::fromLatin1(b.edit))->clear();
    }
    d->ultimoDespacho = despacho;

    Despacho::Layout l = Despacho::MostraFormaLancamento(in);
    bool saidaBancoBoleto = false;   // the boleto page's payee bank, once the columns are in
    bool cliqueTipoChave = false;    // Banrisul's account page: the key type locks the account
    // For the banks with a list of their own a second set of rules applies. Its column values
    // replace those of the general layout, and the prepared ones are appended; they are written in
    // that order, so the later entry wins when a column occurs twice.
    if (l.preparaListaBanco) {
        const Despacho::Layout b = Despacho::ListaBanco(in, d->V_ModalidadePagamento);
        saidaBancoBoleto = b.saidaBancoBoleto;
        cliqueTipoChave = in.banco == 41 && b.paginaAtiva == QLatin1String("tabBanrisulContaCorrente");
        l.campos = b.campos;
        const auto* tipo = findComponent<ui::RadioGroup>(QStringLiteral("ckb_Banrisul_tipo_chave_pix"));
        // The key type is given as an index, with -1 when the group is missing. The lambda lets
        // the rules ask whether a column is blank without knowing the dataset.
        const Despacho::Preparacao p = Despacho::PreparaCampos(in, d->V_ModalidadePagamento, tipo ? tipo->itemIndex() : -1,
                                                               [&m](const QString& c) { return m.fieldByName(c).asString().trimmed().isEmpty(); });
        l.campos.append(p.campos);
        // A negative value means that the clearing-house group is to be left alone. Otherwise 1
        // enables it and any other value disables it, entered in the same map as the other
        // controls and applied below.
        if (p.camara >= 0) {
            const char* camara = in.banco == 41 ? "rgpBanrisulCamaraCompensacao" : in.banco == 637 ? "rgpSofisaCamaraCompensacao" : "cxDBRadioGroup28";
            l.habilitado[QString::fromLatin1(camara)] = p.camara == 1;
        }
        if (p.limpaCodBarra)
            if (const PaginaBoleto* pb = paginaBoleto(in.banco, in.leiaute)) component<QLineEdit>(QString::fromLatin1(pb->edit))->clear();
        if (p.fechaGrade) d->Q_Grid.close();
        // Without a barcode type the texts beside it no longer apply: the name of the issuing bank
        // and the description of the type are emptied along with it.
        if (p.limpaTipoCodBar)
            if (const PaginaBoleto* pb = paginaBoleto(in.banco, in.leiaute)) {
                component<QLabel>(kRotuloBancoBoleto.value(QString::fromLatin1(pb->chave)))->clear();
                component<QLabel>(QString::fromLatin1(pb->lblTipo))->clear();
            }
        // Remembered after ListaBanco and PreparaCampos have compared it with the form in force.
        // Set earlier, the form would look unchanged to them.
        if (p.guardaModalidade) d->V_ModalidadePagamento = in.codigo;
        if (b.saidaBancoCredito) {
            const char* nomes[] = {"edtBanrisulBancoFornecedor", "edtSofisaBancoFornecedor", "DBEdit156"};
            const char* nome = in.banco == 41 ? nomes[0] : in.banco == 637 ? nomes[1] : nomes[2];
            if (auto* e = findComponent<ui::DBEdit>(QString::fromLatin1(nome))) {
                // The edit is brought up to date with the record first, because the exit handler
                // returns at once when the edit's text is blank.
                e->refresh();
                BancoCreditoExit(e);
            }
        }
        // The supplier's key and key type fill just the columns that are empty. A key the user has
        // typed or one already stored is kept.
        if (p.pixDoFornecedor && m.isEditing()) {
            const QVariant fornecedor = valorDe(d->dsTitulo, QStringLiteral("CODIGO_FORNECEDOR"));
            for (const char* c : {"CHAVE_PIX", "TIPO_CHAVE"}) {
                Field& f = m.fieldByName(QString::fromLatin1(c));
                if (f.asString().isEmpty() && fornecedor.isValid())
                    f.setValue(BuscaValor(QStringLiteral("korva_mat.fornecedor"), QString::fromLatin1(c), QStringLiteral("codigo_fornecedor"), {}, fornecedor));
            }
        }
    }
    // Apply the layout by name.
    if (auto* pc = findComponent<ui::PageControl>(l.paginas)) {
        // Visibility is set before the active page, so the page chosen is not one that is about to
        // be hidden.
        pc->setHidden(!l.paginasVisivel);
        for (auto it = l.abaVisivel.cbegin(); it != l.abaVisivel.cend(); ++it)
            if (ui::TabSheet* p = pc->page(it.key())) p->setTabVisible(it.value());
        if (ui::TabSheet* p = pc->page(l.paginaAtiva)) pc->setActivePage(p);
    }
    // The same map is applied again across the whole window, because it may name tabs outside the
    // page control treated above, and that control may not exist for the bank.
    for (auto it = l.abaVisivel.cbegin(); it != l.abaVisivel.cend(); ++it)
        if (auto* p = findComponent<ui::TabSheet>(it.key())) p->setTabVisible(it.value());
    // A name the window does not have is skipped here and in the loops that follow.
    for (auto it = l.visivel.cbegin(); it != l.visivel.cend(); ++it)
        if (auto* w = findComponent<QWidget>(it.key())) w->setHidden(!it.value());
    for (auto it = l.habilitado.cbegin(); it != l.habilitado.cend(); ++it)
        if (auto* w = findComponent<QWidget>(it.key())) w->setEnabled(it.value());
    // A caption can belong to a tab or to a label. The tab is tried first, then a label of that
    // name.
    for (auto it = l.legenda.cbegin(); it != l.legenda.cend(); ++it) {
        if (auto* p = findComponent<ui::TabSheet>(it.key())) p->setCaption(it.value());
        else if (auto* lb = findComponent<QLabel>(it.key())) lb->setText(it.value());
    }
    for (auto it = l.tamanhoMaximo.cbegin(); it != l.tamanhoMaximo.cend(); ++it)
        if (auto* e = findComponent<QLineEdit>(it.key())) e->setMaxLength(it.value());
    // The index is compared with the number of items, since groups of the same kind differ in
    // length: Banrisul's clearing house has three items, Sofisa's two.
    for (const Despacho::Opcao& o : l.opcoes)
        if (auto* g = findComponent<ui::RadioGroup>(o.grupo))
            if (o.indice < g->count()) g->setItemEnabled(o.indice, o.habilitada);
    // The layout can also be shown for a record that is just being viewed; in that case the
    // controls change and the columns do not.
    if (m.isEditing())
        for (const auto& [campo, valor] : l.campos) m.fieldByName(campo).setValue(valor);
    if (!l.ajustaTributo.isEmpty()) {
        // The list banks keep a typed-line choice the user has made, while the other banks take
        // the mode the rules give. Without a tax page t is null, and AjustaLayoutTributoCodBarra
        // returns on its own.
        const PaginaTributo* t = paginaTributo(in.banco);
        const auto* g = t ? findComponent<ui::RadioGroup>(QString::fromLatin1(t->layout)) : nullptr;
        AjustaLayoutTributoCodBarra(l.preparaListaBanco && g && g->itemIndex() == 1 ? QStringLiteral("L") : l.ajustaTributo);
    }
    // Comes after the columns were written, because the grid shows the values as the record holds
    // them at this moment.
    if (l.montaGrade) MontaGradeBoleto();
    if (l.saidaFilialCitibank) dbeFilialCitiBankExit();
    if (in.banco == 237 && !Despacho::EhCnab240(in.leiaute)) AplicaLinhaPagfor();
    // Postponed to this point so that the handler finds the payee bank in the record. A blank bank
    // is left out: the handler would end in TipoCodBarExit, which answers a missing bank with a
    // warning and an abort.
    if (saidaBancoBoleto)
        if (const PaginaBoleto* pb = paginaBoleto(in.banco, in.leiaute))
            if (auto* e = findComponent<ui::DBEdit>(QString::fromLatin1(pb->editBanco))) {
                e->refresh();
                if (!e->text().trimmed().isEmpty()) BancoBoletoExit();
            }
    // The handler is called by hand because the key type may not have changed, and then no click
    // would come; the account still has to be locked or opened to match.
    if (cliqueTipoChave)
        if (auto* g = findComponent<ui::DBRadioGroup>(QStringLiteral("ckb_Banrisul_tipo_chave_pix")); g && g->OnClick) g->OnClick();

    // Last, because the defaults depend on which panels and tabs the layout has just made visible.
    // EscolheFormaLancamento suppresses them for Bradesco Pagfor and HSBC.
    if (!d->semPadroes) AplicaPadroesFavorecido(chaveBanco(in.banco, in.leiaute));
}

// Fills payee, payer and drawer from the title where the bank's page has a place for them. An
// empty column is the condition for the supplier's defaults; a registered payee then overrides
// them, and at the end values without a place on the page are removed again.
void TF_Titulo_Pagar_Detalhe_Modalidade::AplicaPadroesFavorecido(const QString& banco)
{
    Dataset& m = registro(d->dsMod);
    if (!m.isEditing()) return;
    const bool novo = m.state() == db::DatasetState::Insert;
    // A control is flagged when its own visibility (a tab: its tab's) is set, whether or not
    // its bank tab is the one shown.
    auto marcado = [this](const char* nome) {
        // A tab is judged by its own visible flag, other widgets by theirs. Qt's isVisible() would
        // not do, as it is false for everything inside a window not yet shown.
        QWidget* w = findComponent<QWidget>(QString::fromLatin1(nome));
        if (auto* t = dynamic_cast<ui::TabSheet*>(w)) return t->tabVisible();
        return w != nullptr && ui::visibleFlag(w);
    };
    auto algum = [&](std::initializer_list<const char*> nomes) {
        return std::any_of(nomes.begin(), nomes.end(), marcado);
    };
    auto campo = [&m](const char* c) -> Field& { return m.fieldByName(QString::fromLatin1(c)); };
    // Blanks count as empty, so a column filled with spaces receives the default as well.
    auto vazio = [&](const char* c) { return campo(c).asString().trimmed().isEmpty(); };
    auto doTitulo = [this](const char* c) { return valorDe(d->dsTitulo, QString::fromLatin1(c)); };

    // The payee's name from the title's supplier.
    if (novo && vazio("RAZAO_SOCIAL_FAVORECIDO")
        && algum({"pnlFavorecidoBradesco", "pnlFavorecidoBB", "pnlFavorecidoReal", "pnlFavorecidoSantander", "pnlFavorecidoUnb",
                  "pnlFavorecidoCtb", "TabBradesco", "TabBradescoCNAB240", "TabHSBC", "PnlFavorecidoSicoob"}))
        campo("RAZAO_SOCIAL_FAVORECIDO").setValue(doTitulo("RAZAO_SOCIAL_FORNECEDOR"));
    // Itaú: the drawer is the payee, the payer the title's own company.
    const bool itau = marcado("pnlFavorecidoItau");
    // Not limited to new instructions: an existing Itaú instruction with missing drawer or payer
    // data is completed when it is edited.
    if (itau) {
        d->Q_EmpresaLocal.close();
        d->Q_EmpresaLocal.paramByName(QStringLiteral("codigo_empresa")).setValue(doTitulo("CODIGO_EMPRESA_LOCAL"));
        d->Q_EmpresaLocal.open();
        if (vazio("RAZAO_SOCIAL_SACADOR")) campo("RAZAO_SOCIAL_SACADOR").setValue(campo("RAZAO_SOCIAL_FAVORECIDO").value());
        // Name, person type and document of the payer come as a set, decided by the name alone. A
        // payer whose name is present is not touched, and a company that is not found fills
        // nothing.
        if (!d->Q_EmpresaLocal.eof() && vazio("RAZAO_SOCIAL_PAGADOR")) {
            campo("RAZAO_SOCIAL_PAGADOR").setValue(d->Q_EmpresaLocal.fieldByName(QStringLiteral("RAZAO_SOCIAL")).value());
            campo("TIPO_PESSOA_PAGADOR").setValue(d->Q_EmpresaLocal.fieldByName(QStringLiteral("TIPO_PESSOA")).value());
            campo("CNPJ_CPF_PAGADOR").setValue(d->Q_EmpresaLocal.fieldByName(QStringLiteral("CGC")).value());
        }
    }
    // The payee's document from the title's supplier.
    if (novo && vazio("CNPJ_CPF_FAVORECIDO")
        && algum({"TabHSBC", "TabBradesco", "pnlDadosFavorecidoBB", "pnlDadosFavorecidoReal", "pnlDadosFavorecidoUnb",
                  "pnlDadosFavorecidoCtb", "pnlFavorecidoSantander", "pnlFavorecidoBradesco", "PnlFavorecidoSicoob"})) {
        // The person type goes with the document and is therefore written together with it,
        // replacing a type set earlier.
        campo("TIPO_PESSOA_FAVORECIDO").setValue(doTitulo("TIPO_PESSOA_FORNECEDOR"));
        campo("CNPJ_CPF_FAVORECIDO").setValue(doTitulo("CGC_FORNECEDOR"));
    }
    // Itaú: the drawer's document is the payee's.
    if (itau && vazio("CNPJ_CPF_SACADOR")) {
        // Placed after the block above so that it copies a document which has just been filled in.
        campo("TIPO_PESSOA_SACADOR").setValue(campo("TIPO_PESSOA_FAVORECIDO").value());
        campo("CNPJ_CPF_SACADOR").setValue(campo("CNPJ_CPF_FAVORECIDO").value());
    }
    if (!novo) return;
    // A registered payee of the title brings its document and account.
    if (doTitulo("CODIGO_FAVORECIDO").toDouble() != 0) {
        // Pairs of instruction column and title column. These are not limited to empty columns:
        // for a new instruction the registered payee replaces the supplier's data set above.
        const QPair<const char*, const char*> favorecido[] = {
            {"TIPO_PESSOA_FAVORECIDO", "TIPO_PESSOA_FORNECEDOR"}, {"CNPJ_CPF_FAVORECIDO", "CGC_FAVORECIDO"},
            {"CODIGO_BANCO_FORNECEDOR", "CODIGO_BANCO_FAVORECIDO_CCE"}, {"CODIGO_AGENCIA_FORNECEDOR", "AGENCIA_FAVORECIDO_CCE"},
            {"CONTA_CORRENTE_FORNECEDOR", "CONTA_FAVORECIDO_CCE"}, {"DIGITO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_CCE"},
            {"DIGITO_CONTA_FORNECEDOR", "DIGITO_CONTA_FAVORECIDO_CCE"}, {"RAZAO_SOCIAL_FAVORECIDO", "RAZAO_FAVORECIDO"}};
        for (const auto& [destino, origem] : favorecido) {
            // A text column receives the value as a string, so an agency "0123" keeps its zero.
            // Numeric columns and nulls are passed on as they are, which also empties a column
            // where the payee has no value.
            const QVariant v = doTitulo(origem);
            // agencies and accounts are text and keep their leading zeros
            if (ehNumerico(m, QString::fromLatin1(destino)) || db::isNull(v)) campo(destino).setValue(v);
            else campo(destino).setAsString(v.toString());
        }
    }
    // The paying bank's layout has no place for the payee's name or document: a default put
    // there is taken out again.
    static const QHash<QString, QPair<const char*, const char*>> controles = {
        {"341", {"pnlFavorecidoItau", "pnlDadosFavorecidoItau"}},
        {"237P", {"TabBradesco", "TabBradesco"}},
        {"237C", {"pnlDadosFavorecidoBradesco", "pnlDadosFavorecidoBradesco"}},
        {"1", {"pnlFavorecidoBB", "pnlDadosFavorecidoBB"}},
        {"33", {"pnlFavorecidoSantander", "pnlDadosFavorecidoSantander"}},
        {"41", {"PnlBanrisulFavorecido", "PnlBanrisulFavorecido"}},
        {"356", {"pnlFavorecidoReal", "pnlDadosFavorecidoReal"}},
        {"409", {"pnlFavorecidoUnb", "pnlDadosFavorecidoUnb"}},
        {"745", {"pnlFavorecidoCtb", "pnlDadosFavorecidoCtb"}},
        {"399", {"TabHSBC", "TabHSBC"}},
        {"637", {"pnlSofisaFavorecido", "pnlSofisaFavorecido"}},
        {"756", {"PnlFavorecidoCPF_CNPJSicoob", "PnlFavorecidoCPF_CNPJSicoob"}}};
    // A bank without an entry keeps whatever was filled in.
    const auto c = controles.constFind(banco);
    if (c == controles.constEnd()) return;
    // The first name of the pair governs the payee's name, the second the document. For Bradesco
    // CNAB 240 both are the data panel, so a form that hides this panel loses the name too.
    if (!vazio("RAZAO_SOCIAL_FAVORECIDO") && !marcado(c->first)) campo("RAZAO_SOCIAL_FAVORECIDO").clear();
    if (!vazio("CNPJ_CPF_FAVORECIDO") && !marcado(c->second)) {
        campo("CNPJ_CPF_FAVORECIDO").clear();
        campo("TIPO_PESSOA_FAVORECIDO").clear();
    }
}

// ---------------------------------------------------------------- paying bank

void TF_Titulo_Pagar_Detalhe_Modalidade::DBEdit2Exit()
{
    Dataset& m = registro(d->dsMod);
    const Field& banco = m.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE"));
    // No bank: the tabs are brought into line, and the lookups are skipped, so no message appears
    // for an edit left empty.
    if (banco.isNull() || banco.asFloat() == 0) {
        MostraTabBanco();
        return;
    }
    // The payee bank's default: the stored instruction's, else the supplier's, else its
    // entity's first active account. It fills an empty payee bank only: a bank the user
    // typed (or the stored one) is never replaced by leaving the paying bank.
    Field& favorecido = m.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
    if (m.isEditing() && favorecido.isNull() && !favorecido.readOnly) {
        // The nested NVLs give the order of preference. The first active account is the one with
        // the smallest id. The join to the instruction is an outer one, so a new instruction,
        // which has no stored row yet, still finds the supplier's bank.
        db::Query q;
        q.sql().add(QStringLiteral(
            "SELECT NVL(M.CODIGO_BANCO_FORNECEDOR, NVL(F.CODIGO_BANCO, (SELECT C.CODIGO_BANCO FROM korva_fin.conta_corrente_entidade C"
            "  WHERE C.ID_ENTIDADE = F.ID_ENTIDADE AND C.ATIVA = 1 AND C.ID_CONTA_CORRENTE_ENTIDADE ="
            "  (SELECT MIN(E.ID_CONTA_CORRENTE_ENTIDADE) FROM korva_fin.conta_corrente_entidade E"
            "   WHERE E.ID_ENTIDADE = F.ID_ENTIDADE AND E.ATIVA = 1)))) BANCO"
            " FROM korva_fin.titulo_pagar T JOIN korva_mat.fornecedor F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR"
            " LEFT JOIN korva_fin.titulo_pagar_modalidade M ON M.ID_TITULO_PAGAR_MODALIDADE = :id_modalidade"
            " WHERE T.SEQUENCIAL_TITULO_PAGAR = :sequencial"));
        q.paramByName(QStringLiteral("id_modalidade")).setAsString(m.fieldByName(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE")).asString());
        q.paramByName(QStringLiteral("sequencial")).setAsString(m.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asString());
        q.open();
        // Nothing is written when the title is not found or none of the three sources names a
        // bank.
        if (!q.eof() && !q.fieldByName(QStringLiteral("BANCO")).isNull())
            favorecido.setAsFloat(q.fieldByName(QStringLiteral("BANCO")).asFloat());
    }
    // The name belongs to the payee bank in the record, whether it was filled in above or was
    // there before, and so the two columns agree.
    if (m.isEditing() && !favorecido.isNull())
        m.fieldByName(QStringLiteral("BANCO_CREDITO"))
            .setValue(BuscaValor(QStringLiteral("korva_fin.banco"), QStringLiteral("NOME"), QStringLiteral("CODIGO_BANCO"), {}, favorecido.asFloat()));

    // Restricts both lookups to banks with electronic remittance. A bank that exists but lacks it
    // yields no layout and ends in the same message as an unknown one.
    const QString condicao = QStringLiteral(" REMESSA_PAGAMENTO_ELETRONICO IS NOT NULL ");
    m.fieldByName(QStringLiteral("BANCO_MODALIDADE"))
        .setValue(BuscaValor(QStringLiteral("korva_fin.banco"), QStringLiteral("NOME"), QStringLiteral("CODIGO_BANCO"), condicao, banco.asFloat()));
    d->leiaute_pagfor = BuscaValor(QStringLiteral("korva_fin.banco"), QStringLiteral("LEIAUTE_PAGFOR"), QStringLiteral("CODIGO_BANCO"), condicao,
                                banco.asFloat())
                         .toString();
    // Judged by the layout and not by the name: without a layout there is no tab to choose. By
    // this point the bank's name in the record has been emptied or replaced as well.
    if (d->leiaute_pagfor.trimmed().isEmpty()) {
        ui::dialogs().error(QStringLiteral("Banco não Localizado! Por favor, verifique!"));
        // No tab of a bank stays on screen for a bank that is not there.
        for (const Despacho::AbaBanco& a : Despacho::AbasBanco()) d->PageControl1->page(QString::fromLatin1(a.aba))->setTabVisible(false);
        db::abort();
    }
    MostraTabBanco();
}

// ---------------------------------------------------------------- boleto pages

namespace {
struct PaginaAtual {
    const PaginaBoleto* pagina = nullptr;
    QLineEdit* edit = nullptr;
    ui::RadioGroup* layout = nullptr;
};
} // namespace

// Runs when a boleto code is left. In order: the payee bank where it must come first, the barcode
// type, the check of the code, the storage of both its forms, and the split for a typed line. A
// refusal stops before anything is written.
void TF_Titulo_Pagar_Detalhe_Modalidade::CodBarraBoletoExit()
{
    Dataset& m = registro(d->dsMod);
    const int banco = m.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger();
    const PaginaBoleto* p = paginaBoleto(banco, d->leiaute_pagfor);
    if (!p) return;
    auto* edit = component<QLineEdit>(QString::fromLatin1(p->edit));
    const auto* layout = component<ui::RadioGroup>(QString::fromLatin1(p->layout));
    const QString texto = edit->text();
    // This refusal is not limited to once for each text: with a code typed and the bank missing,
    // it comes back on every leaving until the bank is filled in or the code removed.
    if (p->bancoPrimeiro && component<QLineEdit>(QString::fromLatin1(p->editBanco))->text().trimmed().isEmpty()
        && !texto.trimmed().isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Informe o banco do fornecedor/pagamento para continuar!"), QStringLiteral(".:: Advertência ::."));
        ui::focusControl(component<QWidget>(QString::fromLatin1(p->editBanco)));
        db::abort();
    }
    // A refusal on leaving is said once for the text typed: leaving again with the same text
    // lets the focus go (nothing of it is written), so that a click elsewhere does not bring
    // the message back until the code is changed.
    const auto recusa = [&](const auto& diz) {
        // For a text already refused the lambda returns instead of aborting, and the caller then
        // returns too. The first refusal goes the other way: message, focus back to the edit and
        // abort. Remembering the text comes first, since the abort would skip it.
        if (texto == d->barraAvisada) return;
        d->barraAvisada = texto;
        diz();
        ui::focusControl(edit);
        db::abort();
    };
    // A lone "!" is treated like an empty edit, here and in the split. Emptying the edit also
    // forgets the last refusal, so typing the same wrong code again brings the message back.
    if (texto.trimmed().isEmpty() || texto == QLatin1String("!")) d->barraAvisada.clear();
    else if (m.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).isNull()) {
        // Without the barcode's type nothing of the code can be split out or kept.
        recusa([] {
            ui::dialogs().warning(QStringLiteral("Informe o Tipo do código de barras para separar os campos do boleto!"),
                                  QStringLiteral(".:: Advertência ::."));
        });
        // Reached on the second leaving with the same text, when recusa() has returned without
        // aborting.
        return;
    }
    const QString codigo = m.fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).asString();
    // Just the forms listed for the bank are checked. On Bradesco's Pagfor page, for instance,
    // "31" is checked and "30" is not; an unlisted code goes on to the split without its full
    // forms being stored.
    if (Despacho::EmLista(codigo, QString::fromLatin1(p->validados)) && !texto.isEmpty()) {
        // The layout chosen decides which of the two checks applies, so a typed line entered under
        // "Código de Barra" is judged as a barcode.
        const QString erro = layout->itemIndex() == 1 ? CodBar::VerificaLinhaDigitavel(texto) : CodBar::VerificaCodigoBarras(texto);
        if (!erro.isEmpty()) {
            recusa([&erro] { ui::dialogs().error(erro); });
            return;
        }
        // The code read is kept in both forms, whichever was typed: the split columns alone
        // cannot give the bank the barcode back.
        const QString barras = layout->itemIndex() == 1 ? CodBar::LinhaDigitavelParaCodBarra(texto) : texto;
        // The barcode is the base of both columns: a typed line is converted to it, and a barcode
        // is converted the other way for LINHA_DIGITAVEL_BOLETO. The form the user typed is stored
        // unconverted.
        m.fieldByName(QStringLiteral("CODIGO_BARRA_BOLETO")).setAsString(barras);
        m.fieldByName(QStringLiteral("LINHA_DIGITAVEL_BOLETO"))
            .setAsString(layout->itemIndex() == 1 ? texto : CodBar::CodBarraParaLinhaDigitavel(barras));
    }
    // The code was accepted, so a later refusal of any text is announced again.
    d->barraAvisada.clear();
    // The typed line is split on leaving, a barcode just on Enter, whose handler also calls the
    // function used here.
    if (layout->itemIndex() == 1) CodBarraBoletoEnter();
}

// The common way into the split, for the Enter key and for leaving a typed line. Empty text and a
// lone "!" end here without a message.
void TF_Titulo_Pagar_Detalhe_Modalidade::CodBarraBoletoEnter()
{
    Dataset& m = registro(d->dsMod);
    const PaginaBoleto* p = paginaBoleto(m.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger(), d->leiaute_pagfor);
    if (!p) return;
    QString texto = component<QLineEdit>(QString::fromLatin1(p->edit))->text();
    // For Citibank a text of blanks counts as empty. The trimmed copy just decides whether to go
    // on; SetarCodBarraBoleto reads the edit again.
    if (QLatin1String(p->chave) == QLatin1String("745")) texto = texto.trimmed();
    if (!texto.isEmpty() && texto != QLatin1String("!")) SetarCodBarraBoleto();
}

// Splits the code by the fields configured for its barcode type and layout, and writes the pieces
// into the instruction. Needs a chosen type; a text that is too short or has letters where a
// numeric column expects digits is refused as a whole.
void TF_Titulo_Pagar_Detalhe_Modalidade::SetarCodBarraBoleto()
{
    Dataset& m = registro(d->dsMod);
    const PaginaBoleto* p = paginaBoleto(m.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger(), d->leiaute_pagfor);
    if (!p) return;
    const QString texto = component<QLineEdit>(QString::fromLatin1(p->edit))->text();
    if (texto.isEmpty() || texto == QLatin1String("!")) return;
    if (m.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).isNull()) {
        // Without the barcode's type no field can be split out: say so, where the type goes.
        d->barraAvisada = texto;   // said: leaving with this text does not say it again
        ui::dialogs().warning(QStringLiteral("Informe o Tipo do código de barras para separar os campos do boleto!"),
                              QStringLiteral(".:: Advertência ::."));
        db::abort();
    }
    // Item 0 or 1 of the layout group is used directly as TIPO in the configuration, which holds
    // different positions for barcode and typed line.
    const int tipo = component<ui::RadioGroup>(QString::fromLatin1(p->layout))->itemIndex();
    struct Reconstroi {
        TF_Titulo_Pagar_Detalhe_Modalidade* w;
        ~Reconstroi() { w->MontaGradeBoleto(); }
    } reconstroi{this};

    db::Query q;
    // SeparaCampos relies on the rows arriving in ORDEM order, since pieces of one column are
    // joined as they come. Without the ORDER BY a divided number could be put together the wrong
    // way round.
    q.sql().add(QStringLiteral("SELECT /*PRG #6018 */ NOME_CAMPO, POSICAO, TAMANHO, ORDEM FROM korva_fin.v_config_boleto"
                               " WHERE ID_TIPO_CODBAR = :id_tipo_codbar AND TIPO = :tipo ORDER BY ORDEM"));
    q.paramByName(QStringLiteral("id_tipo_codbar")).setAsFloat(m.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).asFloat());
    q.paramByName(QStringLiteral("tipo")).setAsInteger(tipo);
    q.open();
    QList<GradeBoleto::CampoConfig> campos;
    for (; !q.eof(); q.next())
        campos.append({q.fieldByName(QStringLiteral("NOME_CAMPO")).asString(), int(q.fieldByName(QStringLiteral("POSICAO")).asInteger()),
                       int(q.fieldByName(QStringLiteral("TAMANHO")).asInteger()), int(q.fieldByName(QStringLiteral("ORDEM")).asInteger())});
    // A type without configuration is no error: nothing is split and the record stays as it is.
    if (campos.isEmpty()) return;
    // The greatest POSICAO + TAMANHO - 1 sets the length the text must have. A field at position
    // 34 with size 14 needs 34 + 14 - 1 = 47 characters, so a 44-digit text would be refused. The
    // lambda tells the splitter which columns of this record are numeric.
    const GradeBoleto::Separacao s = GradeBoleto::SeparaCampos(texto, campos, [&m](const QString& c) { return ehNumerico(m, c); });
    if (!s.erro.isEmpty()) {
        ui::dialogs().error(s.erro);
        db::abort();
    }
    // Every piece is known before the first column changes: a refused text changes nothing.
    for (const auto& [campo, valor] : s.valores) m.fieldByName(campo).setValue(valor);
}

// Changes the label with the layout and rebuilds the grid for it. With a payee bank present this
// goes through BancoBoletoExit, which also brings a default type when none is set; without one the
// grid is rebuilt directly, because the bank's exit would warn about the missing bank.
void TF_Titulo_Pagar_Detalhe_Modalidade::rg_Linha_BarraClick(ui::RadioGroup* grupo, ui::Label* rotulo)
{
    const QStringList itens = {QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")};
    const int i = grupo->itemIndex();
    if (i >= 0 && i < itens.size()) rotulo->setText(itens.at(i));
    if (Instrucao().fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).isNull()) MontaGradeBoleto();
    else BancoBoletoExit();
}

// Rebuilds the rows of the boleto grid from the configuration and the current record. It can be
// called at any time: a bank without a boleto page or a record without a barcode type returns
// early and leaves the grid as it is.
void TF_Titulo_Pagar_Detalhe_Modalidade::MontaGradeBoleto()
{
    Dataset& m = registro(d->dsMod);
    const PaginaBoleto* p = paginaBoleto(m.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger(), d->leiaute_pagfor);
    if (!p || m.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).isNull()) return;
    const int tipo = component<ui::RadioGroup>(QString::fromLatin1(p->layout))->itemIndex();
    db::Query q;
    // A column put together from several pieces shall appear once, so the rows are grouped and
    // take the place of their first piece. Pieces with ORDEM 2 and 5 and the same description give
    // one row at position 2. ORDER BY 3 refers to MIN(ORDEM).
    q.sql().add(QStringLiteral("SELECT /*PRG #6018 */ DESCRICAO, NOME_CAMPO, MIN(ORDEM) ORDEM FROM korva_fin.v_config_boleto"
                               " WHERE NVL(ID_TIPO_CODBAR, 0) = :id_tipo_codbar AND TIPO = :tipo GROUP BY DESCRICAO, NOME_CAMPO ORDER BY 3"));
    q.paramByName(QStringLiteral("id_tipo_codbar")).setAsFloat(m.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).asFloat());
    q.paramByName(QStringLiteral("tipo")).setAsInteger(tipo);
    q.open();
    // Closed before the test for rows, so a type without configuration shows an empty grid and not
    // the fields of the former type.
    d->Q_Grid.close();
    if (q.eof()) return;
    // Each field's value as the record holds it; a field the record lacks is a fault of the
    // configuration and stops here with the record's own error, the grid left closed.
    struct Linha {
        // Collected in full before the grid is opened, so an unknown column name in the
        // configuration fails before any row is shown.
        QString descricao, valor, nome;
    };
    QList<Linha> linhas;
    for (; !q.eof(); q.next()) {
        const QString nome = q.fieldByName(QStringLiteral("NOME_CAMPO")).asString();
        const Field& f = m.fieldByName(nome);
        // A null is handed over as an invalid value and shows empty, not as 0. The numeric test
        // chooses between a number with a decimal comma and plain text.
        linhas.append({q.fieldByName(QStringLiteral("DESCRICAO")).asString(),
                       GradeBoleto::TextoDoValor(f.isNull() ? QVariant() : f.value(), ehNumerico(m, nome)), nome});
    }
    // One row of the template per field, its three values bound.
    static const QStringList colunas = {QStringLiteral("DESCRICAO_CAMPO"), QStringLiteral("VALOR_CAMPO"), kNomeEdit};
    QStringList partes;
    for (int i = 0; i < linhas.size(); ++i) {
        // Each copy of the template gets its own parameter names: in copy 0 ":VALOR_CAMPO" becomes
        // ":VALOR_CAMPO_0". Searching with the colon leaves the column alias of the same name
        // alone, so all branches keep the same columns.
        QString parte = d->SQL_Boleto;
        for (const QString& c : colunas) parte.replace(u':' + c, QStringLiteral(":%1_%2").arg(c).arg(i));
        partes << parte;
    }
    db::Query g;
    // Three fields give three SELECTs joined by UNION ALL with nine parameters. Values are bound
    // and not pasted into the text, so quotes in a description do no harm. The list cannot be
    // empty here, as the query had at least one row.
    g.setSql(partes.join(QStringLiteral(" UNION ALL ")));
    for (int i = 0; i < linhas.size(); ++i) {
        g.paramByName(QStringLiteral("DESCRICAO_CAMPO_%1").arg(i)).setAsString(linhas.at(i).descricao);
        g.paramByName(QStringLiteral("VALOR_CAMPO_%1").arg(i)).setAsString(linhas.at(i).valor);
        g.paramByName(QStringLiteral("NOME_CAMPO_%1").arg(i)).setAsString(linhas.at(i).nome);
    }
    g.open();
    // The rows are edited in memory only: the record takes them through SetaValorCampoBoleto.
    d->Q_Grid.open();
    // The guard against new rows and both scroll handlers are off while the rows are appended.
    // Otherwise the first append would be refused, and each move between rows would write values
    // back into the instruction.
    d->Q_Grid.beforeInsert = nullptr;
    const auto rolagem = d->Q_Grid.beforeScroll;
    const auto depois = d->Q_Grid.afterScroll;
    d->Q_Grid.beforeScroll = nullptr;
    d->Q_Grid.afterScroll = nullptr;
    for (g.first(); !g.eof(); g.next()) {
        d->Q_Grid.append();
        for (const QString& c : colunas) d->Q_Grid.fieldByName(c).setAsString(g.fieldByName(c).asString());
        d->Q_Grid.post();
    }
    // Goes to the first row before the handlers return, so this move does not write anything
    // either.
    d->Q_Grid.first();
    d->Q_Grid.beforeInsert = [](Dataset&) { db::abort(); };
    d->Q_Grid.beforeScroll = rolagem;
    d->Q_Grid.afterScroll = depois;
}

void TF_Titulo_Pagar_Detalhe_Modalidade::SetaValorCampoBoleto(bool todosCampos)
{
    Dataset* m = d->dsMod.dataset();
    if (!m || !m->isEditing() || !d->Q_Grid.active() || d->Q_Grid.isEmpty()) return;
    auto escreve = [&] {
        // Each row names its own target column. The name comes from the configuration and was
        // already found in the record when the grid was built.
        const QString nome = d->Q_Grid.fieldByName(kNomeEdit).asString();
        if (nome.isEmpty()) return;
        const QString valor = d->Q_Grid.fieldByName(QStringLiteral("VALOR_CAMPO")).asString();
        Field& f = m->fieldByName(nome);
        if (valor.trimmed().isEmpty())
            f.clear();   // an empty value is stored empty, not as a blank or 0
        else
            f.setAsString(valor);
    };
    if (!todosCampos) {
        escreve();
        return;
    }
    // Walking through the rows would set off the scroll handlers, and these call this function
    // again for every row. They are taken off for the walk and put back as they were.
    const auto antes = d->Q_Grid.beforeScroll;
    const auto depois = d->Q_Grid.afterScroll;
    d->Q_Grid.beforeScroll = nullptr;
    d->Q_Grid.afterScroll = nullptr;
    const int atual = d->Q_Grid.recNo();
    for (d->Q_Grid.first(); !d->Q_Grid.eof(); d->Q_Grid.next()) escreve();
    // Returns to the row the user was on by a relative move: from row 5 at the end back to row 2
    // is a move of -3.
    d->Q_Grid.moveBy(atual - d->Q_Grid.recNo());
    d->Q_Grid.beforeScroll = antes;
    d->Q_Grid.afterScroll = depois;
}

// Follows a change of the payee bank on a boleto page: shows the bank's name, picks the default
// barcode type of a new bank and ends in TipoCodBarExit, which shows the type and rebuilds the
// grid.
void TF_Titulo_Pagar_Detalhe_Modalidade::BancoBoletoExit()
{
    Dataset& m = registro(d->dsMod);
    const PaginaBoleto* p = paginaBoleto(int(m.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger()), d->leiaute_pagfor);
    if (!p) return;
    const Field& banco = m.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
    auto* rotulo = component<QLabel>(kRotuloBancoBoleto.value(QString::fromLatin1(p->chave)));
    // For Banrisul, Sofisa and Sicoob a database error in the lookup goes on to the caller. The
    // other banks just show an empty name and carry on.
    const bool estritos = QStringList{"41", "637", "756"}.contains(QString::fromLatin1(p->chave));
    try {
        rotulo->setText(banco.isNull() ? QString()
                                       : BuscaValor(QStringLiteral("korva_fin.banco"), QStringLiteral("NOME"), QStringLiteral("CODIGO_BANCO"), {},
                                                    banco.asFloat())
                                             .toString());
    } catch (const db::Error&) {
        if (estritos) throw;
        rotulo->clear();
    }
    auto* edit = component<QLineEdit>(QString::fromLatin1(p->editBanco));
    // Bradesco CNAB 240 alone reports an unknown bank here. The message does not stop the handler:
    // the type and the grid are still brought up to date below.
    if (QLatin1String(p->chave) == QLatin1String("237C") && rotulo->text().isEmpty() && !banco.isNull()) {
        ui::dialogs().error(QStringLiteral("Banco não encontrado. Verifique!"));
        ui::focusControl(edit);
    }
    // Compared with the bank last handled, so leaving the edit unchanged does not replace a type
    // the user chose. An edit left empty does not count as a change.
    const bool trocou = !edit->text().trimmed().isEmpty() && banco.asFloat() != d->NovoCodBanco;
    // With the same bank and a type present there is nothing to pick, just the description and the
    // grid to refresh. A missing type goes on even for the same bank, so that the default can fill
    // it.
    if (!trocou && !m.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).isNull()) {
        TipoCodBarExit();
        return;
    }
    // A new bank brings its default barcode type; a bank without one keeps the type chosen.
    const double padrao = TipoCodBarPadraoBanco(banco.asFloat());
    // Remembered before the type's handler runs, because that one can abort; the same bank is then
    // not taken for a new one next time.
    d->NovoCodBanco = banco.asFloat();
    // 0 stands for a bank without a default type and leaves the column alone.
    if (padrao > 0 && m.isEditing()) m.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).setAsFloat(padrao);
    TipoCodBarExit();
}

// Checks the payee bank on the account pages and stores its name in BANCO_CREDITO. The edit is a
// parameter because several pages share the handler and the focus has to return to the one that
// was left.
void TF_Titulo_Pagar_Detalhe_Modalidade::BancoCreditoExit(QWidget* edit)
{
    Dataset& m = registro(d->dsMod);
    auto* e = qobject_cast<QLineEdit*>(edit);
    // An emptied bank is not an error, and the name stored before is not touched.
    if (!e || e->text().trimmed().isEmpty()) return;
    const QVariant nome = BuscaValor(QStringLiteral("korva_fin.banco"), QStringLiteral("NOME"), QStringLiteral("CODIGO_BANCO"), {},
                                     m.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).asFloat());
    Field& credito = m.fieldByName(QStringLiteral("BANCO_CREDITO"));
    // The bank is unknown: the old name is removed so that it does not stand beside a number it
    // does not belong to, and the abort keeps the user in the edit.
    if (db::isNull(nome)) {
        ui::dialogs().error(QStringLiteral("Banco do Fornecedor não Localizado! Por favor, verifique!"));
        if (m.isEditing()) credito.clear();
        ui::focusControl(edit);
        db::abort();
    }
    if (m.isEditing()) credito.setValue(nome);
}

// Shows the description of the barcode type and rebuilds the grid for it. Leaving the payee bank,
// the Pagfor layout choice and the dispatch of a launch form all end up here through
// BancoBoletoExit.
void TF_Titulo_Pagar_Detalhe_Modalidade::TipoCodBarExit()
{
    Dataset& m = registro(d->dsMod);
    const PaginaBoleto* p = paginaBoleto(int(m.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger()), d->leiaute_pagfor);
    if (!p) return;
    const Field& banco = m.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
    // Barcode types belong to a bank, so a type cannot be looked up without one. The focus goes to
    // the bank's edit before the abort ends the handler.
    if (banco.isNull()) {
        ui::dialogs().warning(QStringLiteral("Informe o banco do fornecedor/pagamento para continuar!"), QStringLiteral(".:: Advertência ::."));
        ui::focusControl(component<QWidget>(QString::fromLatin1(p->editBanco)));
        db::abort();
    }
    auto* rotulo = component<QLabel>(QString::fromLatin1(p->lblTipo));
    const bool estritos = QStringList{"41", "637", "756"}.contains(QString::fromLatin1(p->chave));
    try {
        db::Query q;
        // Type and bank are searched together. A type that exists for another bank is not found,
        // and its label stays empty.
        q.sql().add(QStringLiteral("SELECT /*PRG #6018 */ DESCRICAO FROM korva_fin.tipo_codbar WHERE ID_TIPO_CODBAR = :id AND CODIGO_BANCO = :banco"));
        q.paramByName(QStringLiteral("id")).setAsFloat(m.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).asFloat());
        q.paramByName(QStringLiteral("banco")).setAsFloat(banco.asFloat());
        q.open();
        rotulo->setText(q.eof() ? QString() : q.fieldByName(QStringLiteral("DESCRICAO")).asString());
    } catch (const db::Error&) {
        // On a failed lookup the three strict banks pass the error on; for the others the label
        // keeps its former text and the grid is still rebuilt.
        if (estritos) throw;
    }
    MontaGradeBoleto();
}

// Returns 0 when the bank has no type marked as default. Should several be marked, the first row
// delivered is used, as the query sets no order.
double TF_Titulo_Pagar_Detalhe_Modalidade::TipoCodBarPadraoBanco(double codigoBanco)
{
    db::Query q;
    q.sql().add(QStringLiteral("SELECT ID_TIPO_CODBAR FROM korva_fin.tipo_codbar WHERE CODIGO_BANCO = :banco AND CODIGO_BARRA_PADRAO = 1"));
    q.paramByName(QStringLiteral("banco")).setAsFloat(codigoBanco);
    q.open();
    return q.eof() ? 0 : q.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).asFloat();
}

// ---------------------------------------------------------------- tax-with-barcode pages

void TF_Titulo_Pagar_Detalhe_Modalidade::AjustaLayoutTributoCodBarra(const QString& modo)
{
    Dataset& m = registro(d->dsMod);
    const PaginaTributo* t = paginaTributo(m.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger());
    if (!t) return;
    const bool barra = modo == QLatin1String("B");
    ui::setReadOnly(component<QWidget>(QString::fromLatin1(t->edit)), !barra);
    for (const char* b : t->bloco) ui::setReadOnly(component<QWidget>(QString::fromLatin1(b)), barra);
    const QDate emissao = valorDe(d->dsTitulo, QStringLiteral("DATA_EMISSAO")).toDate();
    // A due date contained in the barcode is locked, otherwise it must be typed. The title's issue
    // date helps to judge whether the digits in the code can be a date at all.
    ui::setReadOnly(component<QWidget>(QString::fromLatin1(t->vencimento)),
                    CodBar::VencimentoNoCodBarra(m.fieldByName(QStringLiteral("CODIGO_BARRA_BOLETO")).asString(), emissao));
    // Read-only in both modes, as the amount comes out of the code.
    ui::setReadOnly(component<QWidget>(QString::fromLatin1(t->valor)), true);
}

// Takes a tax barcode apart and fills due date, typed-line blocks, full typed line and amount.
// BlocoTributoExit ends here too, once the blocks give a barcode, so both ways of entry fill the
// same columns.
void TF_Titulo_Pagar_Detalhe_Modalidade::CodBarraTributoExit()
{
    Dataset& m = registro(d->dsMod);
    const PaginaTributo* t = paginaTributo(m.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger());
    if (!t) return;
    Field& codigo = m.fieldByName(QStringLiteral("CODIGO_BARRA_BOLETO"));
    // Read from the column and not from the edit: the edit is bound to it, and when the call comes
    // from the blocks the edit was not used at all.
    const QString texto = codigo.asString();
    if (texto.isEmpty()) return;
    CodBar::TCodBarFEBRABAN r;
    // All parts are gathered in r before any column is written. An error text leaves the other
    // columns as they were.
    const QString erro = CodBar::DecompoeCodBarFEBRABAN(texto, valorDe(d->dsTitulo, QStringLiteral("DATA_EMISSAO")).toDate(), r);
    if (!erro.isEmpty()) {
        // The refused code does not stay in the instruction.
        if (m.isEditing()) codigo.setValue(d->valorAoEntrar.isEmpty() ? QVariant() : QVariant(d->valorAoEntrar));
        ui::dialogs().error(erro);
        ui::focusControl(component<QWidget>(QString::fromLatin1(t->edit)));
        db::abort();
    }
    // Without a date in the code the due date the user has typed is kept.
    if (r.DataVencimento.isValid()) m.fieldByName(QStringLiteral("DATA_VENCIMENTO_BOLETO")).setValue(QDateTime(r.DataVencimento, QTime()));
    const QString blocos[] = {r.linhaDigitavelBloco1, r.linhaDigitavelBloco2, r.linhaDigitavelBloco3, r.linhaDigitavelBloco4};
    // The array starts at 0 and the columns at 1: blocos[0] goes into LINHA_DIGITAVEL_BLOCO1.
    for (int k = 0; k < 4; ++k) m.fieldByName(QStringLiteral("LINHA_DIGITAVEL_BLOCO%1").arg(k + 1)).setAsString(blocos[k]);
    m.fieldByName(QStringLiteral("LINHA_DIGITAVEL_BOLETO")).setAsString(r.linhaDigitavel());
    m.fieldByName(QStringLiteral("VALOR")).setAsFloat(r.Valor);
    // Santander also receives the amount as the document's value.
    if (t->banco == 33) m.fieldByName(QStringLiteral("VALOR_DOCUMENTO")).setAsFloat(r.Valor);
    // Repeats the rule of AjustaLayoutTributoCodBarra for the code just accepted, since a new code
    // can bring a date where the old one had none.
    ui::setReadOnly(component<QWidget>(QString::fromLatin1(t->vencimento)), r.DataVencimento.isValid());
    // The accepted code becomes the value to return to if the next one is refused.
    d->valorAoEntrar = texto;
}

// Checks one block of the typed line as it is left and rebuilds the barcode when the blocks allow
// it. The number is 1-based. In the barcode layout the blocks are results and not input, so
// nothing happens then.
void TF_Titulo_Pagar_Detalhe_Modalidade::BlocoTributoExit(int bloco)
{
    Dataset& m = registro(d->dsMod);
    const PaginaTributo* t = paginaTributo(m.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger());
    if (!t || component<ui::RadioGroup>(QString::fromLatin1(t->layout))->itemIndex() != 1) return;
    auto texto = [&](int k) { return m.fieldByName(QStringLiteral("LINHA_DIGITAVEL_BLOCO%1").arg(k)).asString(); };
    const QString atual = texto(bloco);
    // An empty block may be passed over; the barcode is not rebuilt on that account.
    if (atual.isEmpty()) return;
    // Block 1 is handed over with each block because the check of the others depends on it; the
    // last argument tells whether it is block 1 itself that is being left.
    const QString erro = CodBar::VerificaBlocoArrecadacao(atual, texto(1), bloco == 1);
    if (!erro.isEmpty()) {
        // A wrong check digit is shown as an error, an incomplete block as a warning. The two are
        // told apart by comparing the message, so the text has to come from the same function.
        const bool digito = erro == CodBar::MsgBlocoDigito();
        if (digito) ui::dialogs().error(erro);
        else ui::dialogs().warning(erro);
        // Banrisul and Sofisa send an incomplete block 1 back to the barcode edit and a wrong
        // digit back to block 1; the other pages keep the focus in the block being left.
        const char* foco = t->bloco[bloco - 1];
        if (t->banco == 41 || t->banco == 637) {
            if (erro == CodBar::MsgBlocoPrimeiro()) foco = t->edit;
            else if (digito) foco = t->bloco[0];
        }
        ui::focusControl(component<QWidget>(QString::fromLatin1(foco)));
        db::abort();
    }
    const QString codigo = CodBar::CodBarDosBlocos(texto(1), texto(2), texto(3), texto(4));
    // No barcode can be built from the blocks yet, so the handler waits for the remaining ones
    // without a message.
    if (codigo.isEmpty()) return;
    // The edit's OnEnter did not run in this case, so the old barcode is saved here.
    // CodBarraTributoExit puts it back if the new one is refused.
    d->valorAoEntrar = m.fieldByName(QStringLiteral("CODIGO_BARRA_BOLETO")).asString();
    m.fieldByName(QStringLiteral("CODIGO_BARRA_BOLETO")).setAsString(codigo);
    CodBarraTributoExit();
}

// Looks up the INSS payment code and stores its id and description. An empty code, a 0 or a record
// not being edited skips the lookup, and then id and description stay as they are.
void TF_Titulo_Pagar_Detalhe_Modalidade::CodigoPagamentoExit(bool hsbc)
{
    Dataset& m = registro(d->dsMod);
    const Field& codigo = m.fieldByName(QStringLiteral("CODIGO_PARAMETRO_PAG_INSS"));
    if (codigo.isNull() || codigo.asFloat() == 0 || !m.isEditing()) return;
    Field& id = m.fieldByName(QStringLiteral("ID_PARAMETRO_PAGAMENTO_INSS"));
    Field& descricao = m.fieldByName(QStringLiteral("DESCRICAO_PARAMETRO_PAG_INSS"));
    bool achou = false;
    // The result is held here until the query has succeeded, so a database error in the middle
    // cannot leave an id without its description.
    QVariant chave, texto;
    try {
        db::Query q;
        // The description is cut to 250 characters in the database before it reaches the column.
        q.sql().add(QStringLiteral("SELECT ID_PARAMETRO_PAGAMENTO_INSS, SUBSTR(DESCRICAO, 1, 250) DESCRICAO"
                                   " FROM korva_rh.parametro_pagamento_inss WHERE CODIGO = :codigo"));
        q.paramByName(QStringLiteral("codigo")).setAsFloat(codigo.asFloat());
        q.open();
        achou = !q.eof();
        if (achou) {
            chave = q.fieldByName(QStringLiteral("ID_PARAMETRO_PAGAMENTO_INSS")).value();
            texto = q.fieldByName(QStringLiteral("DESCRICAO")).value();
        }
    } catch (const db::Error&) {
        return;   // a failed lookup leaves the code as typed
    }
    if (achou) {
        id.setValue(chave);
        descricao.setValue(texto);
    } else if (hsbc) {
        descricao.clear();   // HSBC: no message, the key keeps its value
    } else {
        ui::dialogs().error(QStringLiteral("Atenção! \rCódigo de Pagamento não localizado!"));
        // The id and the description of the former code are removed, while the code typed stays
        // visible for correction.
        id.clear();
        descricao.clear();
    }
}

// ---------------------------------------------------------------- PIX

void TF_Titulo_Pagar_Detalhe_Modalidade::DBM_chave_pixExit()
{
    Dataset& m = registro(d->dsMod);
    Field& chave = m.fieldByName(QStringLiteral("CHAVE_PIX"));
    // A working copy, because VerificaChave may rewrite the text into the form in which the key is
    // to be stored.
    QString texto = chave.asString();
    const QString erro = Pix::VerificaChave(Pix::TipoDoCodigo(m.fieldByName(QStringLiteral("TIPO_CHAVE")).asString()), texto);
    if (!erro.isEmpty()) {
        ui::dialogs().error(erro);
        db::abort();
    }
    // Written just when the check has altered the key, so an unchanged key does not set off the
    // column's events again.
    if (texto != chave.asString() && m.isEditing()) chave.setAsString(texto);
}

// ---------------------------------------------------------------- launch forms

void TF_Titulo_Pagar_Detalhe_Modalidade::EscolheFormaLancamento(int item)
{
    if (!GravaFormaLancamento(item)) return;
    Dataset& m = registro(d->dsMod);
    const int banco = m.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger();
    // Itaú: the PIX forms (items 21 and 22) take the account-credit page away and open "Pix".
    const bool pixItau = banco == 341 && (item == 21 || item == 22);
    // Set in both directions, so choosing an ordinary form after a PIX one brings the account page
    // back.
    if (banco == 341) component<ui::TabSheet>(QStringLiteral("TabCreditoCCItau"))->setTabVisible(!pixItau);
    // The Pagfor and HSBC combos set their own page; the payee defaults belong to the show and
    // to the other banks' forms.
    const QString chave = chaveBanco(banco, d->leiaute_pagfor);
    // Tells MostraFormaLancamento to leave out the payee defaults for this one call.
    d->semPadroes = chave == QLatin1String("237P") || chave == QLatin1String("399");
    // The flag must not survive the call. It is reset on the error path too, and the exception is
    // passed on; otherwise later dispatches would go without defaults.
    try {
        MostraFormaLancamento();
    } catch (...) {
        d->semPadroes = false;
        throw;
    }
    d->semPadroes = false;
    // Done after the dispatch, because the layout sets an active page of its own and would
    // override the choice.
    if (pixItau) {
        auto* paginas = component<ui::PageControl>(QStringLiteral("pgFormaLancItau"));
        paginas->setActivePage(paginas->page(QStringLiteral("tbPIX")));
    }
    if (banco == 399) FormaLancamentoHSBC(true);
}

// Reapplies the stored form of a Banco do Brasil instruction when the window opens, so the columns
// that depend on it are in order. Records of other banks and records not being edited are left
// alone.
void TF_Titulo_Pagar_Detalhe_Modalidade::AplicaFormaLancamentoBrasil()
{
    Dataset& m = registro(d->dsMod);
    if (!m.active() || !m.isEditing() || m.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger() != 1) return;
    // The combo is bound to the description, so its index tells whether the stored text is one of
    // the list. A value of -1 means that it is not.
    const int item = component<QComboBox>(QStringLiteral("dbFormaLancamento"))->currentIndex();
    if (item >= 0) {
        GravaFormaLancamento(item);
        return;
    }
    // No launch form of the list: only what every form of the bank sets.
    for (const char* c : {"CODIGO_PARAMETRO_PAG_INSS", "ID_PARAMETRO_PAGAMENTO_INSS"}) m.fieldByName(QString::fromLatin1(c)).clear();
    // Defaults for new instructions; a stored one keeps its person type and its DOC purpose.
    if (m.state() == db::DatasetState::Insert) {
        PessoaFisicaSemDocumento(m);
        m.fieldByName(QStringLiteral("FINALIDADE_DOC")).setAsString(QStringLiteral("20"));
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::PessoaFisicaSemDocumento(Dataset& m)
{
    // A payee whose CPF or CNPJ is already there keeps the person type that goes with it.
    if (m.fieldByName(QStringLiteral("CNPJ_CPF_FAVORECIDO")).asString().trimmed().isEmpty())
        m.fieldByName(QStringLiteral("TIPO_PESSOA_FAVORECIDO")).setAsString(QStringLiteral("F"));
}

// Stores launch form number `item` of the paying bank together with everything that follows from
// it: code, description, cleared account columns, PIX data and INSS code. Returns false, with
// nothing changed, if the bank has no fixed list, the index is out of range, the item is blank or
// the record is not being edited.
bool TF_Titulo_Pagar_Detalhe_Modalidade::GravaFormaLancamento(int item)
{
    Dataset& m = registro(d->dsMod);
    const int banco = m.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger();
    const QString chave = chaveBanco(banco, d->leiaute_pagfor);
    const ComboBanco* combo = nullptr;
    for (const ComboBanco& c : kCombos())
        if (chave == QLatin1String(c.chave)) combo = &c;
    // The combo delivers -1 when nothing is chosen, which the range test covers as well.
    if (!combo || item < 0 || item >= combo->itens.size() || !m.isEditing()) return false;
    const QString codigo = QString::fromLatin1(combo->itens.at(item).codigo);
    if (codigo.isEmpty()) return false;   // the blank HSBC item
    const bool novo = m.state() == db::DatasetState::Insert;
    auto limpa = [&m](const QStringList& campos) {
        for (const QString& c : campos) m.fieldByName(c).clear();
    };
    // Code and id are cleared as a pair; an id without its code would point to a payment type the
    // user no longer sees.
    const QStringList inss = {"CODIGO_PARAMETRO_PAG_INSS", "ID_PARAMETRO_PAGAMENTO_INSS"};
    // HSBC keeps the INSS code of federal taxes (34) and of its collections (30, 31).
    if (banco != 237 && banco != 341 && !(banco == 399 && Despacho::EmLista(codigo, QStringLiteral("30, 31, 34")))) limpa(inss);
    // For a new instruction of any bank but Santander, "F" is assumed as long as no document is
    // there.
    if (novo && banco != 33) PessoaFisicaSemDocumento(m);
    // Code and text come from the same list item, so the two columns cannot drift apart.
    m.fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).setAsString(codigo);
    m.fieldByName(QStringLiteral("DESCRICAO_MODALIDADE")).setAsString(QString::fromUtf8(combo->itens.at(item).texto));
    // Forms paid without an account of the payee.
    if ((codigo == QLatin1String("10") && (banco == 1 || banco == 341 || banco == 33)) || (codigo == QLatin1String("02") && banco == 341))
        limpa(kContaFornecedor);
    // The account credit (and Real's receipt) is paid into the paying bank itself.
    if (((banco == 1 || banco == 356) && codigo == QLatin1String("01")) || (banco == 356 && codigo == QLatin1String("10")))
        m.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).setAsFloat(banco);
    // On this form Banco do Brasil drops the bank as well; Itaú and Santander drop the account
    // above and keep the payee bank.
    if (banco == 1 && codigo == QLatin1String("10")) limpa({"CODIGO_BANCO_FORNECEDOR", "BANCO_CREDITO"});
    // Itaú and Bradesco pay PIX without bank and account. The QR code form keeps PIX_QRCODE and
    // drops type and key, the transfer form does the reverse.
    if ((banco == 341 || banco == 237) && (codigo == QLatin1String("45") || codigo == QLatin1String("47"))) {
        limpa({"CODIGO_BANCO_FORNECEDOR", "BANCO_CREDITO"});
        limpa(kContaFornecedor);
        if (codigo == QLatin1String("47")) {
            limpa({"TIPO_CHAVE", "CHAVE_PIX"});
        } else {
            limpa({"PIX_QRCODE"});
            // The supplier's key and key type where the instruction has none. The type goes
            // first: Itaú's key-type group empties the key whenever the type changes, and the
            // key (the supplier's, or the one already typed) must outlive it.
            const QVariant fornecedor = valorDe(d->dsTitulo, QStringLiteral("CODIGO_FORNECEDOR"));
            Field& tipo = m.fieldByName(QStringLiteral("TIPO_CHAVE"));
            Field& chavePix = m.fieldByName(QStringLiteral("CHAVE_PIX"));
            // The key already typed is set aside before the type is written, because writing the
            // type may empty the key column.
            const QVariant digitada = chavePix.asString().isEmpty() ? QVariant() : chavePix.value();
            auto doFornecedor = [&](const char* coluna) {
                return BuscaValor(QStringLiteral("korva_mat.fornecedor"), QString::fromLatin1(coluna), QStringLiteral("codigo_fornecedor"), {}, fornecedor);
            };
            if (tipo.asString().isEmpty() && fornecedor.isValid()) tipo.setValue(doFornecedor("TIPO_CHAVE"));
            if (digitada.isValid()) {
                // Put back just when it was really lost. A key the user typed goes before the
                // supplier's, which is looked up when there was none.
                if (chavePix.value() != digitada) chavePix.setValue(digitada);
            } else if (fornecedor.isValid()) {
                chavePix.setValue(doFornecedor("CHAVE_PIX"));
            }
        }
    }
    // For these three banks the INSS code survives form "16" at most. Itaú and Bradesco were
    // spared by the general clearing above, so for them this is the place where it happens.
    if ((banco == 341 || banco == 237 || banco == 33) && codigo != QLatin1String("16")) limpa(inss);
    // The title's observation is sent with the forms 01, 03, 05, 10 and 20. With another form the
    // user is warned that it will not go out, and the choice still stands.
    if (banco == 33 && !Despacho::EmLista(codigo, QStringLiteral("01, 03, 05, 10, 20"))
        && !valorDe(d->dsTitulo, QStringLiteral("OBSERVACAO_PAGFOR")).toString().isEmpty())
        ui::dialogs().warning(QStringLiteral("Atenção! O Título possui observação Pagamento Eletrônico e a Modalidade selecionada não permite o "
                                             "envio.\r\nPor Favor verificar."));
    // An account credit at Santander goes to an account in the same bank, so another payee bank,
    // or an empty one, is replaced by 33 after the message. Agency and account stay as they are
    // and have to be checked by the user.
    if (banco == 33 && codigo == QLatin1String("01") && m.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).asInteger() != 33) {
        ui::dialogs().information(QStringLiteral("Atenção !\r\n\r\nÉ necessário que o fornecedor, possua uma conta no Banco Santander para efetuar o pagamento!!"),
                                  QStringLiteral(".:: Somente Transferência Bancária ::."));
        m.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).setAsFloat(33);
    }
    AplicaEfeitosFormaLancamento(item);
    return true;
}

// ---------------------------------------------------------------- supplier update

void TF_Titulo_Pagar_Detalhe_Modalidade::B_AtualizaCadFornClick()
{
    if (ui::dialogs().confirm(QStringLiteral("Confirma a atualização dos dados referente \r a banco, agência e conta-corrente no cadastro do fornecedor?"),
                              ui::Buttons::YesNo)
        != ui::ModalResult::Yes)
        return;
    Dataset& m = registro(d->dsMod);
    const int banco = m.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger();
    const QString codigo = m.fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).asString();
    // Sicoob, for example, is not in this list, so its supplier update writes bank and account
    // whatever the form.
    const bool pix = (banco == 341 || banco == 237 || banco == 41 || banco == 637)
                     && (codigo == QLatin1String("45") || codigo == QLatin1String("47"));
    // The supplier register is written at once, on its own: it stays written whatever becomes
    // of the instruction.
    try {
        db::Query q;
        if (pix) {
            // The key is checked and brought into its stored form first, so that the register does
            // not receive one that was refused here.
            DBM_chave_pixExit();
            q.sql().add(QStringLiteral("UPDATE /*PRG #6018 */ korva_mat.fornecedor SET tipo_chave = :tipo_chave,"
                                       " chave_pix = :chave_pix WHERE codigo_fornecedor = :fornecedor"));
            q.paramByName(QStringLiteral("tipo_chave")).setAsString(m.fieldByName(QStringLiteral("TIPO_CHAVE")).asString());
            q.paramByName(QStringLiteral("chave_pix")).setAsString(m.fieldByName(QStringLiteral("CHAVE_PIX")).asString());
        } else {
            q.sql().add(QStringLiteral("UPDATE /*PRG #6018 */ korva_mat.fornecedor SET codigo_banco = :banco,"
                                       " codigo_agencia = :agencia, digito_agencia = :digito_agencia,"
                                       " conta_corrente_fornecedor = :conta, digito_conta_corrente = :digito_conta"
                                       " WHERE codigo_fornecedor = :fornecedor"));
            const Field& bancoFornecedor = m.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
            // A missing bank is written as null and not as 0, which would look like a bank number.
            if (bancoFornecedor.isNull())
                q.paramByName(QStringLiteral("banco")).setValue(QVariant());
            else
                q.paramByName(QStringLiteral("banco")).setAsFloat(bancoFornecedor.asFloat());
            // Agency and account are text: "0123" stays "0123".
            q.paramByName(QStringLiteral("agencia")).setAsString(m.fieldByName(QStringLiteral("CODIGO_AGENCIA_FORNECEDOR")).asString());
            q.paramByName(QStringLiteral("digito_agencia")).setAsString(m.fieldByName(QStringLiteral("DIGITO_AGENCIA_FORNECEDOR")).asString());
            q.paramByName(QStringLiteral("conta")).setAsString(m.fieldByName(QStringLiteral("CONTA_CORRENTE_FORNECEDOR")).asString());
            q.paramByName(QStringLiteral("digito_conta")).setAsString(m.fieldByName(QStringLiteral("DIGITO_CONTA_FORNECEDOR")).asString());
        }
        // Taken from the title and not from the instruction. Without a title the value is null,
        // the WHERE finds no row, and the test below reports a failure.
        q.paramByName(QStringLiteral("fornecedor")).setValue(valorDe(d->dsTitulo, QStringLiteral("CODIGO_FORNECEDOR")));
        q.execSQL();
        // A title without a supplier row (a client's, or a supplier since removed) updates
        // nothing: that is not said as done.
        if (q.rowsAffected() < 1) throw db::Error(QStringLiteral("Fornecedor do título não encontrado no cadastro"));
    } catch (const std::exception&) {
        ui::dialogs().warning(QStringLiteral("Não foi possível atualizar os dados no cad. do forncedor!"));
        db::abort();
    }
    // Just the bank data update is confirmed with a message; a PIX update ends silently.
    if (!pix) ui::dialogs().warning(QStringLiteral("Dados atualizados!"));
}

// ---------------------------------------------------------------- barcode reader

void TF_Titulo_Pagar_Detalhe_Modalidade::ConfiguraLeitorCodBar()
{
    try {
        // An open port would not take the new settings, so it is closed first.
        d->leitor.fecha();
        d->Q_ParametroPerifericos.close();
        d->Q_ParametroPerifericos.paramByName(QStringLiteral("codigo_empresa")).setAsInteger(EmpresaAtual().toInt());
        // Station names are compared in capitals, so the register has to hold them that way.
        d->Q_ParametroPerifericos.paramByName(QStringLiteral("estacao")).setAsString(NomeEstacao().toUpper());
        d->Q_ParametroPerifericos.open();
        // A workstation without a row has no reader: no message, and the port stays closed.
        if (d->Q_ParametroPerifericos.eof()) return;
        auto col = [&](const char* n) { return d->Q_ParametroPerifericos.fieldByName(QString::fromLatin1(n)).value(); };
        // The stored columns are applied on top of the present configuration. Their order in the
        // list is fixed: port, speed, data bits, stop bits, parity, flow control.
        d->leitor.configura(Leitor::AplicaParametros(d->leitor.configuracao(),
                                                     {col("porta_leitor"), col("bits_segundos_leitor"), col("bits_dados_leitor"),
                                                      col("bits_parada_leitor"), col("paridade_leitor"), col("controle_fluxo_leitor")}));
        d->leitor.abre();
    } catch (const std::exception&) {
        ui::dialogs().error(QStringLiteral("Problemas ao abrir conexão com o leitor de CodBar!\rVerifique as suas configurações no "
                                           "cadastro de parâmetros ou no botão \"Leitor\" desta Tela!"));
    }
}

// Lets the user change the reader's settings for this session; they are handed to the reader and
// not written to the parameter table here.
void TF_Titulo_Pagar_Detalhe_Modalidade::B_LeitorClick()
{
    try {
        // The port is released while the dialog is open and is opened again below, also after a
        // cancel, in which case the former settings still apply.
        if (d->leitor.conectado()) d->leitor.fecha();
        TF_ConfiguraPortaLeitor dialogo(this, d->leitor.configuracao());
        if (dialogo.showModal() == ui::ModalResult::Ok) d->leitor.configura(dialogo.configuracao());
        if (!d->leitor.conectado()) d->leitor.abre();
    } catch (const std::exception&) {
        // the editor goes on without the reader
    }
}

// Finds the edit a scan is meant for: the tax page's barcode edit for form "11", otherwise the
// boleto page's edit of the paying bank. Null means that no bank with such a page is chosen.
QWidget* TF_Titulo_Pagar_Detalhe_Modalidade::EditLeitor() const
{
    Dataset* m = d->dsMod.dataset();
    if (!m || !m->active()) return nullptr;
    const int banco = m->fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger();
    const bool tributo = m->fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).asString() == QLatin1String("11");
    // A bank without a tax page falls through to its boleto page, even for form "11".
    if (tributo && banco != 237)
        if (const PaginaTributo* t = paginaTributo(banco)) return findComponent<QWidget>(QString::fromLatin1(t->edit));
    // Just the CNAB 240 tab has Bradesco's tax page. With the Pagfor layout the scan goes to the
    // boleto edit below.
    if (tributo && banco == 237 && Despacho::EhCnab240(d->leiaute_pagfor))
        return findComponent<QWidget>(QString::fromLatin1(paginaTributo(237)->edit));
    const PaginaBoleto* p = paginaBoleto(banco, d->leiaute_pagfor);
    return p ? findComponent<QWidget>(QString::fromLatin1(p->edit)) : nullptr;
}

// Delivers a scanned code to the page in use. The code is just put in place here; checking and
// splitting follow when the edit is left or Enter is pressed, as for a typed code.
void TF_Titulo_Pagar_Detalhe_Modalidade::ComDataPacketLeitorPacket(const QString& pacote)
{
    // Scanners commonly end a packet with a line break, which must not become part of the code.
    const QString codigo = pacote.trimmed();
    Dataset* m = d->dsMod.dataset();
    // A scan belongs to the editor on screen; one made while it is closed is dropped.
    if (!m || !d->exibida) return;
    QWidget* alvo = EditLeitor();
    if (!alvo) {
        ui::dialogs().error(QStringLiteral("Atenção!\rInforme o Banco da Modalidade para Ler o Codbar!"));
        return;
    }
    // The tax edits are bound to a column, so the code is written through the field, and the
    // record is put into edit mode if necessary. The boleto edits are plain and fail this cast, so
    // they take the code as text.
    auto* edit = dynamic_cast<ui::DBEdit*>(alvo);
    if (edit && edit->field()) {
        if (!m->isEditing()) m->edit();
        edit->field()->setAsString(codigo);
    } else if (auto* le = dynamic_cast<QLineEdit*>(alvo)) {
        le->setText(codigo);
    }
}
