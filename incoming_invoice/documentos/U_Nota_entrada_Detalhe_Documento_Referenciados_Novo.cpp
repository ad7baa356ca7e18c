/*
 * Edits one document related to an incoming invoice, on five pages bound to the same row: incoming
 * invoice, outgoing invoice, cattle reception, producer invoice and CT-e. FormShow chooses the
 * page from the header's TIPO_DOCUMENTOS_RELACIONADOS and from what the row already holds. A
 * search button puts its pick into the row and calls the edit's Exit handler, which looks the
 * document up and copies its data; Enter handlers keep the old value so that an unchanged edit can
 * be skipped. Pages share columns, so changing page clears them. Invoice keys are left in
 * nota_entrada_relacionada and nota_saida_relacionada for the editor.
 */
#include "incoming_invoice/documentos/U_Nota_entrada_Detalhe_Documento_Referenciados_Novo.h"

#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/PageControl.h"
#include "shell/C_Comum.h"
#include "shell/C_PesquisaGlobal2.h"
#include "shell/U_KORVA.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLayout>

using namespace platform;
namespace ui = platform::ui;
using platform::db::Dataset;

namespace {


// Romaneios carried by a transporter of the supplier's entity, or with an outgoing invoice to
// a client of that entity (or whose client code is the supplier's code when no supplier
// shares it).
const char* const CondicaoRomaneioDoFornecedor =
    "(EXISTS (SELECT 1 FROM korva_ven.transportadora T JOIN korva_mat.fornecedor F ON F.ID_ENTIDADE = T.ID_ENTIDADE"
    "          WHERE T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA AND F.CODIGO_FORNECEDOR = :FORNECEDOR)"
    " OR EXISTS (SELECT 1 FROM korva_mat.nota_saida S2 JOIN korva_fin.cliente C ON C.CODIGO_CLIENTE = S2.CODIGO_CLIENTE"
    "          WHERE S2.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO"
    "            AND (C.ID_ENTIDADE = (SELECT F2.ID_ENTIDADE FROM korva_mat.fornecedor F2 WHERE F2.CODIGO_FORNECEDOR = :FORNECEDOR)"
    "                 OR (C.CODIGO_CLIENTE = :FORNECEDOR AND NOT EXISTS (SELECT 1 FROM korva_mat.fornecedor F3"
    "                      WHERE F3.CODIGO_FORNECEDOR = :FORNECEDOR AND F3.ID_ENTIDADE IS NOT NULL)))))";

// Clears the named columns. They are looked up with findField, so a name the dataset lacks is
// passed over. The row is not switched to edit state here; that is left to the caller.
void limpa(Dataset& r, std::initializer_list<const char*> campos)
{
    for (const char* c : campos)
        if (db::Field* f = r.findField(QString::fromLatin1(c))) f->clear();
}

} // namespace

namespace {

// Builds an edit bound to one column of the editor's row. Pass travado for a column the user just
// reads, such as ESPECIE or SERIE on the pages where the lookup of the chosen document fills it.
ui::DBEdit* editDocRelacionado(QWidget* pai, const char* nome, const char* campo, db::DataSource* ds, bool travado = false)
{
    auto* w = new ui::DBEdit(pai, QString::fromLatin1(nome));
    w->setDataSource(ds);
    w->setDataField(QString::fromLatin1(campo));
    if (travado) ui::setReadOnly(w, true);
    return w;
}

// Ties the button to its edit but gives it no action: the click is connected in the constructor
// with AoClicar, so a new button needs a line there too.
ui::SpeedButton* buscaDocRelacionado(QWidget* pai, const char* nome, ui::DBEdit* campo)
{
    auto* b = new ui::SpeedButton(pai, QString::fromLatin1(nome), QStringLiteral("..."));
    campo->setSearchButton(b);
    return b;
}

// A captioned line of the page's form holding the controls side by side.
void linhaDocRelacionado(QFormLayout* f, QWidget* pai, const char* rotulo, std::initializer_list<QWidget*> ws)
{
    auto* l = new QHBoxLayout;
    for (QWidget* w : ws) l->addWidget(w);
    // Takes up the spare width on the right, so that the controls stay together beside their
    // caption.
    l->addStretch();
    f->addRow(new ui::Label(pai, QString(), QString::fromUtf8(rotulo)), l);
}

// A page of the kinds of relations, opening with the invoice's company.
std::pair<ui::TabSheet*, QFormLayout*> paginaDocRelacionado(ui::PageControl* paginas, const char* nome, const char* titulo,
                                                            const QString& empresa)
{
    // The name is a plain identifier and is read as Latin-1; the title can carry accents, as in
    // "Nota Saída", and is read as UTF-8.
    ui::TabSheet* t = paginas->addPage(QString::fromLatin1(nome), QString::fromUtf8(titulo));
    auto* f = new QFormLayout(t);
    // The label's name is built from the page's, for example lbEmpresa_TabCTe, which keeps the
    // five company labels apart.
    f->addRow(new ui::Label(t, QString(), QStringLiteral("Empresa")),
              new ui::Label(t, QStringLiteral("lbEmpresa_") + QString::fromLatin1(nome), empresa));
    return std::pair{t, f};
}

} // namespace

// The window's state: pointers to the controls, filled in by the montaPagina methods, and the
// values that the Enter, search and Exit handlers pass to one another. The pointers are null until
// their page has been built, so the constructor builds the pages before it connects any handler.
struct TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::Private {
    // the document models of the producer page (first: destroyed after the controls' state)
    db::Query Q_modeloDocumentoFiscal;
    // Takes the address of the query, which therefore has to be declared above it: members are
    // initialised in the order of their declaration.
    db::DataSource DS_modeloDocumentoFiscal{&Q_modeloDocumentoFiscal};
    ui::PageControl* pc_Notas = nullptr;
    ui::TabSheet* ts_nota_entrada = nullptr;
    ui::TabSheet* ts_nota_saida = nullptr;
    ui::TabSheet* TabNFP = nullptr;
    ui::TabSheet* TabNP = nullptr;
    ui::TabSheet* TabCTe = nullptr;
    ui::DBEdit* edt_fornecedor_cliente_ne = nullptr;
    ui::SpeedButton* b_fornecedor_cliente_ne = nullptr;
    ui::Label* lbRazaoSocialNE = nullptr;
    ui::DBEdit* edt_numero_nota_ne = nullptr;
    ui::SpeedButton* b_numero_nota_ne = nullptr;
    ui::Label* lbValorRateio = nullptr;
    ui::DBEdit* DBEditValorRateio = nullptr;
    ui::DBEdit* edt_romaneio_ns = nullptr;
    ui::SpeedButton* b_romaneio_ns = nullptr;
    ui::DBEdit* edt_numero_nota_ns = nullptr;
    ui::SpeedButton* b_numero_nota_ns = nullptr;
    ui::Label* lbClienteNS = nullptr;
    ui::DBEdit* edtforn = nullptr;
    ui::SpeedButton* B_FORN = nullptr;
    ui::DBEdit* EDTnfp = nullptr;
    ui::SpeedButton* BT_NFP = nullptr;
    ui::DBEdit* edtRecebimento = nullptr;
    ui::SpeedButton* b_recebimento = nullptr;
    ui::DBEdit* edtSerieNFP = nullptr;
    ui::DBEdit* edtValorNFP = nullptr;
    ui::DBLookupComboBox* DBLookupComboBox1 = nullptr;
    ui::DBComboBox* DBComboEspecieNP = nullptr;
    ui::DBEdit* DBEdit10ChaveAcesso = nullptr;
    ui::DBEdit* DBEditNumeroNP = nullptr;
    ui::DBEdit* DBEditSerieNP = nullptr;
    ui::DBDateEdit* DBDateEmissaoNP = nullptr;
    ui::DBEdit* DBEdit2 = nullptr;
    ui::SpeedButton* SpeedButton3 = nullptr;
    ui::DBEdit* DBEdit3 = nullptr;
    ui::SpeedButton* SpeedButton12 = nullptr;
    ui::DBEdit* edtNumeroCTe = nullptr;
    ui::SpeedButton* spbBuscaCTe = nullptr;

    // The pages, each over the editor's row.
    void montaPaginaNotaEntrada(db::DataSource* ds, const QString& empresa);
    void montaPaginaNotaSaida(db::DataSource* ds, const QString& empresa);
    void montaPaginaRecebimento(db::DataSource* ds, const QString& empresa);
    void montaPaginaProdutor(db::DataSource* ds, const QString& empresa, db::DataSource* modelos);
    void montaPaginaCTe(db::DataSource* ds, const QString& empresa);
    // Keys chosen on the NE and NS pages; read by the editor's save checks.
    QVariant nota_entrada_relacionada;
    // Set by edt_numero_nota_nsExit once the outgoing invoice is found. Like its incoming
    // counterpart it is reset by FormShow and by limpaPagina.
    QVariant nota_saida_relacionada;
    // The last value picked or looked up, shared by the pages, so its meaning changes: a CNPJ
    // after the supplier search of the incoming page, a key after an invoice search. The number
    // handlers of the incoming page take a value found here as the invoice's key, which is why
    // edt_numero_nota_neEnter empties it.
    QVariant result;
    // The _anterior values are taken when an edit is entered and the _atual ones when it is left;
    // when they match, the Exit handler can skip its work. The seq_ pair serves the invoice number
    // of both the incoming and the outgoing page.
    QString seq_anterior, seq_atual, cgc_anterior, cgc_atual, rom_anterior, rom_atual, cte_anterior;
    QString sql_busca;
    // CODIGO_ENTIDADE as it was when DBEdit2 was entered. DBEdit2Exit compares it with the new
    // code to decide whether to propose a rural property; FormShow sets 0, so the first farmer
    // entered counts as a change.
    double vPecuaristaOld = 0;
};

// Builds the pages over ds, connects their handlers and takes over the save and new buttons of the
// base window. The editor is kept as a reference and asked for its header each time one is needed,
// so it has to outlive this window.
TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo(
    TF_Nota_Entrada_Detalhe_Novo& editor, db::DataSource* ds)
    : TF_DetailGrid5(&editor, QStringLiteral("F_Nota_entrada_Detalhe_Documento_Referenciados_Novo")), m_editor(editor),
      d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Detalhes Documentos Relacionados"));
    // A fixed list that needs no table. The keys 1 and 4 to 7 are codes of their own and not the
    // model numbers in the text: key 6, for example, is described as "01 - Nota Fiscal Modelo 1".
    // DBLookupComboBox1CloseUp and FormShow test these keys, so a change here has to be carried
    // there. The query is opened by FormShow, for the producer page.
    d->Q_modeloDocumentoFiscal.setSql(QStringLiteral(
        "SELECT 1 MODELO_DOCUMENTO_FISCAL, '1B - Nota Fiscal Avulsa' DESCRICAO_DOCUMENTO_FISCAL FROM DUAL"
        " UNION ALL SELECT 4, '04 - Nota Fiscal de Produtor' FROM DUAL"
        " UNION ALL SELECT 5, '55 - Nota Fiscal Eletrônica' FROM DUAL"
        " UNION ALL SELECT 6, '01 - Nota Fiscal Modelo 1' FROM DUAL"
        " UNION ALL SELECT 7, 'GTA - Guia Trânsito Animal' FROM DUAL"));
    d->pc_Notas = new ui::PageControl(Cliente(), QStringLiteral("pc_Notas"));
    Cliente()->layout()->addWidget(d->pc_Notas);
    // The company's name is read once, while the window is being built, and the labels keep it
    // from then on. Without a header or without that column they stay empty.
    const db::Field* fe = m_editor.Cabecalho() ? m_editor.Cabecalho()->findField(QStringLiteral("RAZAO_SOCIAL_EMPRESA")) : nullptr;
    const QString empresa = fe ? fe->asString() : QString();
    d->montaPaginaNotaEntrada(ds, empresa);
    d->montaPaginaNotaSaida(ds, empresa);
    d->montaPaginaRecebimento(ds, empresa);
    d->montaPaginaProdutor(ds, empresa, &d->DS_modeloDocumentoFiscal);
    d->montaPaginaCTe(ds, empresa);

    OnShow = [this] { FormShow(); };
    d->pc_Notas->OnChange = [this] { pc_NotasChange(); };
    d->edt_fornecedor_cliente_ne->OnEnter = [this] { edt_fornecedor_cliente_neEnter(); };
    d->edt_fornecedor_cliente_ne->OnExit = [this] { edt_fornecedor_cliente_neExit(); };
    d->edt_numero_nota_ne->OnEnter = [this] { edt_numero_nota_neEnter(); };
    d->edt_numero_nota_ne->OnExit = [this] { edt_numero_nota_neExit(); };
    d->edt_romaneio_ns->OnEnter = [this] { edt_romaneio_nsEnter(); };
    d->edt_romaneio_ns->OnExit = [this] { edt_romaneio_nsExit(); };
    d->edt_numero_nota_ns->OnEnter = [this] { edt_numero_nota_nsEnter(); };
    d->edt_numero_nota_ns->OnExit = [this] { edt_numero_nota_nsExit(); };
    d->edtforn->OnExit = [this] { edtfornExit(); };
    d->EDTnfp->OnExit = [this] { EDTnfpExit(); };
    d->edtRecebimento->OnExit = [this] { edtRecebimentoExit(); };
    // Leaving the combo runs the same code as picking from its list, so the kind of document
    // follows the model whichever way the value got there.
    d->DBLookupComboBox1->OnExit = [this] { DBLookupComboBox1CloseUp(); };
    // This is a direct Qt connection, and an exception must not travel through Qt's signal
    // delivery. The handler can throw, for example from row(), so it runs inside ui::firewall.
    QObject::connect(d->DBLookupComboBox1, qOverload<int>(&QComboBox::activated), this,
                     [this](int) { ui::firewall([&] { DBLookupComboBox1CloseUp(); }); });
    d->DBEdit2->OnEnter = [this] { DBEdit2Enter(); };
    d->DBEdit2->OnExit = [this] { DBEdit2Exit(); };
    d->DBEdit3->OnExit = [this] { DBEdit3Exit(); };
    d->edtNumeroCTe->OnEnter = [this] { edtNumeroCTeEnter(); };
    d->edtNumeroCTe->OnExit = [this] { edtNumeroCTeExit(); };
    AoClicar(d->b_fornecedor_cliente_ne, this, [this] { b_fornecedor_cliente_neClick(); });
    AoClicar(d->b_numero_nota_ne, this, [this] { b_numero_nota_neClick(); });
    AoClicar(d->b_romaneio_ns, this, [this] { b_romaneio_nsClick(); });
    AoClicar(d->b_numero_nota_ns, this, [this] { b_numero_nota_nsClick(); });
    AoClicar(d->B_FORN, this, [this] { B_FORNClick(); });
    AoClicar(d->BT_NFP, this, [this] { BT_NFPClick(); });
    AoClicar(d->b_recebimento, this, [this] { b_recebimentoClick(); });
    AoClicar(d->SpeedButton3, this, [this] { SpeedButton3Click(); });
    AoClicar(d->SpeedButton12, this, [this] { SpeedButton12Click(); });
    AoClicar(d->spbBuscaCTe, this, [this] { spbBuscaCTeClick(); });
    // The existing connections from the button to this window are removed before the new one is
    // made; otherwise one click would run the earlier handler as well as B_GravaClick, which calls
    // the base one itself. B_Novo is treated the same way below.
    QObject::disconnect(B_Grava(), &QToolButton::clicked, this, nullptr);
    AoClicar(B_Grava(), this, [this] { B_GravaClick(); });
    QObject::disconnect(B_Novo(), &QToolButton::clicked, this, nullptr);
    AoClicar(B_Novo(), this, [this] { B_NovoClick(); });
    finishCreate();
}

// The related incoming invoice: its supplier or client, number and apportioned value.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::Private::montaPaginaNotaEntrada(db::DataSource* ds, const QString& empresa)
{
    auto [t, f] = paginaDocRelacionado(pc_Notas, "ts_nota_entrada", "Nota Entrada", empresa);
    ts_nota_entrada = t;
    // On this page CODIGO_FORNECEDOR holds a CNPJ or CPF and not a supplier code: the other party
    // may be a supplier or a client, and the tax number is what the two tables have in common. The
    // reception page uses the same column for a real supplier code.
    edt_fornecedor_cliente_ne = editDocRelacionado(t, "edt_fornecedor_cliente_ne", "CODIGO_FORNECEDOR", ds);
    b_fornecedor_cliente_ne = buscaDocRelacionado(t, "b_fornecedor_cliente_ne", edt_fornecedor_cliente_ne);
    lbRazaoSocialNE = new ui::Label(t, QStringLiteral("lbRazaoSocialNE"));
    linhaDocRelacionado(f, t, "CNPJ/CPF", {edt_fornecedor_cliente_ne, b_fornecedor_cliente_ne, lbRazaoSocialNE});
    edt_numero_nota_ne = editDocRelacionado(t, "edt_numero_nota_ne", "NUMERO_DOCUMENTO", ds);
    b_numero_nota_ne = buscaDocRelacionado(t, "b_numero_nota_ne", edt_numero_nota_ne);
    linhaDocRelacionado(f, t, "Número", {edt_numero_nota_ne, b_numero_nota_ne});
    // Kind, series, access key and entry date are read-only here, since edt_numero_nota_neExit
    // copies them from the invoice found.
    linhaDocRelacionado(f, t, "Espécie / Série", {editDocRelacionado(t, "edt_especie_ne", "ESPECIE", ds, true), editDocRelacionado(t, "edt_serie_ne", "SERIE", ds, true)});
    linhaDocRelacionado(f, t, "Chave de Acesso", {editDocRelacionado(t, "edt_chave_ne", "CHAVE_ACESSO", ds, true)});
    linhaDocRelacionado(f, t, "Data Entrada", {editDocRelacionado(t, "edt_data_entrada_ne", "DATA_ENTRADA", ds, true)});
    DBEditValorRateio = editDocRelacionado(t, "DBEditValorRateio", "VALOR_RATEIO", ds);
    // Added without linhaDocRelacionado because the caption is needed as a member: FormShow shows
    // or hides caption and edit together, depending on RATEIO_MANUAL.
    lbValorRateio = new ui::Label(t, QStringLiteral("lbValorRateio"), QStringLiteral("Valor Rateio"));
    f->addRow(lbValorRateio, DBEditValorRateio);
}

// The related outgoing invoice: its load or number and client.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::Private::montaPaginaNotaSaida(db::DataSource* ds, const QString& empresa)
{
    auto [t, f] = paginaDocRelacionado(pc_Notas, "ts_nota_saida", "Nota Saída", empresa);
    ts_nota_saida = t;
    // The load is optional. When it is given, the invoice search is narrowed to it; when it is
    // empty, the search falls back to the loads connected with the invoice's supplier.
    edt_romaneio_ns = editDocRelacionado(t, "edt_romaneio_ns", "SEQUENCIAL_ROMANEIO", ds);
    b_romaneio_ns = buscaDocRelacionado(t, "b_romaneio_ns", edt_romaneio_ns);
    linhaDocRelacionado(f, t, "Romaneio", {edt_romaneio_ns, b_romaneio_ns});
    edt_numero_nota_ns = editDocRelacionado(t, "edt_numero_nota_ns", "NUMERO_DOCUMENTO", ds);
    b_numero_nota_ns = buscaDocRelacionado(t, "b_numero_nota_ns", edt_numero_nota_ns);
    // Plain text and not a bound column, so the handlers have to empty it themselves when the load
    // or the number changes.
    lbClienteNS = new ui::Label(t, QStringLiteral("lbClienteNS"));
    linhaDocRelacionado(f, t, "Número", {edt_numero_nota_ns, b_numero_nota_ns, lbClienteNS});
    linhaDocRelacionado(f, t, "Espécie / Série", {editDocRelacionado(t, "edt_especie_ns", "ESPECIE", ds, true), editDocRelacionado(t, "edt_serie_ns", "SERIE", ds, true)});
    linhaDocRelacionado(f, t, "Chave de Acesso", {editDocRelacionado(t, "edt_chave_ns", "CHAVE_ACESSO", ds, true)});
}

// The cattle reception: supplier, producer invoice, reception, series and values.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::Private::montaPaginaRecebimento(db::DataSource* ds, const QString& empresa)
{
    auto [t, f] = paginaDocRelacionado(pc_Notas, "TabNFP", "Recebimento de Gado", empresa);
    TabNFP = t;
    // Here CODIGO_FORNECEDOR is the supplier's code, with 0 standing for all suppliers. It narrows
    // the search for producer invoices.
    edtforn = editDocRelacionado(t, "edtforn", "CODIGO_FORNECEDOR", ds);
    B_FORN = buscaDocRelacionado(t, "B_FORN", edtforn);
    linhaDocRelacionado(f, t, "Fornecedor", {edtforn, B_FORN, editDocRelacionado(t, "edtDescricaoFornecedor", "DESCRICAO_FORNECEDOR", ds, true)});
    // Holds the key of the producer invoice; the number and date the user recognises it by are
    // shown beside it in DESCRICAO_NOTA.
    EDTnfp = editDocRelacionado(t, "EDTnfp", "ID_NOTA_FISCAL_PRODUTOR", ds);
    BT_NFP = buscaDocRelacionado(t, "BT_NFP", EDTnfp);
    linhaDocRelacionado(f, t, "Nota Fiscal Produtor", {EDTnfp, BT_NFP, editDocRelacionado(t, "edtDescricaoNota", "DESCRICAO_NOTA", ds, true)});
    edtRecebimento = editDocRelacionado(t, "edtRecebimento", "ID_RECEBIMENTO_GADO", ds);
    b_recebimento = buscaDocRelacionado(t, "b_recebimento", edtRecebimento);
    linhaDocRelacionado(f, t, "Recebimento", {edtRecebimento, b_recebimento});
    // Series and value can be typed until EDTnfpExit finds a producer invoice; from then on they
    // come from that invoice and are read-only.
    edtSerieNFP = editDocRelacionado(t, "edtSerieNFP", "SERIE", ds);
    edtValorNFP = editDocRelacionado(t, "edtValorNFP", "VALOR_TOTAL", ds);
    linhaDocRelacionado(f, t, "Série / Valor", {edtSerieNFP, edtValorNFP});
    linhaDocRelacionado(f, t, "Valor Frete", {editDocRelacionado(t, "edtValorFreteNFP", "VALOR_FRETE", ds)});
}

// The producer invoice: cattle farmer, rural property, model and kind, key, number, date.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::Private::montaPaginaProdutor(db::DataSource* ds, const QString& empresa, db::DataSource* modelos)
{
    auto [t, f] = paginaDocRelacionado(pc_Notas, "TabNP", "Nota Fiscal Produtor", empresa);
    TabNP = t;
    // The user sees the entity's code; DBEdit2Exit stores the matching key in NP_ID_ENTIDADE,
    // which has no control on this page.
    DBEdit2 = editDocRelacionado(t, "DBEdit2", "CODIGO_ENTIDADE", ds);
    SpeedButton3 = buscaDocRelacionado(t, "SpeedButton3", DBEdit2);
    SpeedButton3->setToolTip(QStringLiteral("Pesquisa Proprietários"));
    linhaDocRelacionado(f, t, "Pecuarista", {DBEdit2, SpeedButton3, editDocRelacionado(t, "DBEditNomePecuarista", "CLIENTE_FORNECEDOR", ds, true)});
    DBEdit3 = editDocRelacionado(t, "DBEdit3", "NP_ID_PROPRIEDADE_RURAL", ds);
    SpeedButton12 = buscaDocRelacionado(t, "SpeedButton12", DBEdit3);
    SpeedButton12->setToolTip(QStringLiteral("Pesquisa Propriedades Rurais"));
    linhaDocRelacionado(f, t, "Propriedade Rural", {DBEdit3, SpeedButton12, editDocRelacionado(t, "DBEditDescPropriedade", "DESC_PROPRIEDADE_RURAL", ds, true)});
    DBLookupComboBox1 = new ui::DBLookupComboBox(t, QStringLiteral("DBLookupComboBox1"));
    // Two sources meet in this combo: ds supplies the row's column that receives the key, and
    // modelos supplies the list of keys and descriptions. FormShow calls reload after opening the
    // list's query.
    DBLookupComboBox1->setDataSource(ds);
    DBLookupComboBox1->setDataField(QStringLiteral("NP_MODELO_DOCUMENTO_FISCAL"));
    DBLookupComboBox1->setListSource(modelos);
    DBLookupComboBox1->setKeyField(QStringLiteral("MODELO_DOCUMENTO_FISCAL"));
    DBLookupComboBox1->setListField(QStringLiteral("DESCRICAO_DOCUMENTO_FISCAL"));
    DBComboEspecieNP = new ui::DBComboBox(t, QStringLiteral("DBComboEspecieNP"));
    DBComboEspecieNP->addItems({QStringLiteral("NF"), QStringLiteral("NFe"), QStringLiteral("NFP")});
    DBComboEspecieNP->setDataSource(ds);
    DBComboEspecieNP->setDataField(QStringLiteral("ESPECIE"));
    // The kind is not chosen by hand: DBLookupComboBox1CloseUp derives it from the model.
    ui::setReadOnly(DBComboEspecieNP, true);
    linhaDocRelacionado(f, t, "Modelo / Espécie", {DBLookupComboBox1, DBComboEspecieNP});
    // Built writable, but FormShow and DBLookupComboBox1CloseUp lock it for kinds other than NFe.
    DBEdit10ChaveAcesso = editDocRelacionado(t, "DBEdit10ChaveAcesso", "CHAVE_ACESSO", ds);
    linhaDocRelacionado(f, t, "Chave de Acesso", {DBEdit10ChaveAcesso});
    DBEditNumeroNP = editDocRelacionado(t, "DBEditNumeroNP", "NUMERO_DOCUMENTO", ds);
    DBEditNumeroNP->setMaxLength(9);
    DBEditSerieNP = editDocRelacionado(t, "DBEditSerieNP", "SERIE", ds);
    linhaDocRelacionado(f, t, "Número / Série", {DBEditNumeroNP, DBEditSerieNP});
    DBDateEmissaoNP = new ui::DBDateEdit(t, QStringLiteral("DBDateEmissaoNP"));
    DBDateEmissaoNP->setDataSource(ds);
    DBDateEmissaoNP->setDataField(QStringLiteral("DATA_EMISSAO"));
    linhaDocRelacionado(f, t, "Data Emissão", {DBDateEmissaoNP});
}

// The related CT-e.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::Private::montaPaginaCTe(db::DataSource* ds, const QString& empresa)
{
    auto [t, f] = paginaDocRelacionado(pc_Notas, "TabCTe", "CT-e", empresa);
    TabCTe = t;
    // The edit holds ID_CTE, the key of the record, and not the number printed on the document;
    // that one appears in the read-only edt_numero_cte below.
    edtNumeroCTe = editDocRelacionado(t, "edtNumeroCTe", "ID_CTE", ds);
    spbBuscaCTe = buscaDocRelacionado(t, "spbBuscaCTe", edtNumeroCTe);
    linhaDocRelacionado(f, t, "CT-e", {edtNumeroCTe, spbBuscaCTe});
    linhaDocRelacionado(f, t, "Espécie / Série / Número", {editDocRelacionado(t, "edt_especie_cte", "ESPECIE", ds, true), editDocRelacionado(t, "edt_serie_cte", "SERIE", ds, true),
                                              editDocRelacionado(t, "edt_numero_cte", "NUMERO_DOCUMENTO", ds, true)});
    linhaDocRelacionado(f, t, "Chave de Acesso", {editDocRelacionado(t, "edt_chave_cte", "CHAVE_ACESSO", ds, true)});
    linhaDocRelacionado(f, t, "Data Emissão", {editDocRelacionado(t, "edt_emissao_cte", "DATA_EMISSAO", ds, true)});
}

TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::~TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo()
{
    // Called while d still exists: the member is destroyed once this body has ended.
    runDestroy();
}

// Not valid as long as no incoming invoice has been resolved since the window was shown or its
// page cleared.
QVariant TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::nota_entrada_relacionada() const { return d->nota_entrada_relacionada; }
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::setNota_entrada_relacionada(const QVariant& chave) { d->nota_entrada_relacionada = chave; }
QVariant TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::nota_saida_relacionada() const { return d->nota_saida_relacionada; }
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::setNota_saida_relacionada(const QVariant& chave) { d->nota_saida_relacionada = chave; }

// Goes by the active page and not by the row's contents, because columns such as NUMERO_DOCUMENTO
// are shared and do not tell the pages apart.
bool TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::NaPaginaNotaEntrada() const
{
    return d->pc_Notas->activePage() == d->ts_nota_entrada;
}

bool TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::NaPaginaNotaSaida() const
{
    return d->pc_Notas->activePage() == d->ts_nota_saida;
}

// Reads the date from the control itself and not from the DATA_EMISSAO column of the row.
QDate TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::DataEmissaoProdutor() const
{
    return d->DBDateEmissaoNP->date();
}


// The handlers reach the related document through here. With no dataset open it throws, so callers
// can use the reference without testing for null.
Dataset& TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::row() const
{
    if (!MainTable()) throw db::Error(QStringLiteral("Nenhum documento relacionado aberto!"));
    return *MainTable();
}

// The header belongs to the editor and is fetched anew on each call, so that no pointer to a
// replaced dataset is kept. It throws when no invoice is open.
Dataset& TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::cabecalho() const
{
    Dataset* h = m_editor.Cabecalho();
    if (!h) throw db::Error(QStringLiteral("Nenhuma nota de entrada aberta!"));
    return *h;
}

// The key of the invoice being edited, bound as :NOTA in the searches. It keeps the invoice from
// being related to itself and hides documents it already relates; in the CT-e search it lets
// through a CT-e related by this same invoice.
double TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::nota() const
{
    return cabecalho().fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat();
}

// Reads the supplier from whichever column the editor's DBEdit1 is bound to at the moment, and
// from CODIGO_FORNECEDOR when that control is absent or has no column. The searches for loads and
// outgoing invoices bind the result as :FORNECEDOR.
double TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::fornecedorDaNota() const
{
    const Dataset& h = cabecalho();
    const QString campo = m_editor.component<platform::ui::DBEdit>("DBEdit1") && !m_editor.component<platform::ui::DBEdit>("DBEdit1")->dataField().isEmpty() ? m_editor.component<platform::ui::DBEdit>("DBEdit1")->dataField()
                                                                                      : QStringLiteral("CODIGO_FORNECEDOR");
    return h.fieldByName(campo).asFloat();
}

// Finds the entity behind the invoice's other party, for the CT-e search. The supplier is tried
// first and the client only when there is no supplier code above zero; the result is 0 when
// neither is set or when the code has no record.
double TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::entidadeDaParte() const
{
    const Dataset& h = cabecalho();
    db::Query q;
    if (h.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asFloat() > 0) {
        q.setSql(QStringLiteral("SELECT ID_ENTIDADE FROM korva_mat.fornecedor WHERE CODIGO_FORNECEDOR = :1"));
        q.param(0).setAsFloat(h.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asFloat());
    } else if (h.fieldByName(QStringLiteral("CODIGO_CLIENTE")).asFloat() > 0) {
        q.setSql(QStringLiteral("SELECT ID_ENTIDADE FROM korva_fin.cliente WHERE CODIGO_CLIENTE = :1"));
        q.param(0).setAsFloat(h.fieldByName(QStringLiteral("CODIGO_CLIENTE")).asFloat());
    } else {
        return 0;
    }
    q.open();
    return q.isEmpty() ? 0 : q.field(0).asFloat();
}

// Runs the search window and reduces its outcomes to two: a valid value that was picked, or an
// invalid QVariant when nothing was picked, the value is null or there is no search window.
// Callers therefore just test isValid. resultado is the column to return, counted from 1, so
// reordering a SELECT means changing that number too.
QVariant TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::pesquisa(
    const QString& sql, const std::initializer_list<std::pair<const char*, QVariant>>& valores, int resultado, int campo, int operador)
{
    if (!F_PesquisaGlobal2) return {};
    d->sql_busca = sql;
    ParametrosPesquisa ligados;
    for (const auto& [nome, valor] : valores) ligados.emplace_back(QString::fromLatin1(nome), valor);
    const QVariant v = F_PesquisaGlobal2->Open(sql, ligados, resultado, campo, operador, pgStyle::pgWordSearch);
    return v.isValid() && !db::isNull(v) ? v : QVariant();
}

// Leaves a single tab visible and makes it the active page.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::mostraPagina(ui::TabSheet* pagina)
{
    for (ui::TabSheet* t : {d->ts_nota_entrada, d->ts_nota_saida, d->TabNFP, d->TabNP, d->TabCTe}) t->setTabVisible(t == pagina);
    // The flag tells pc_NotasChange that the program and not the user is changing the page.
    // Without it the change would run limpaPagina and wipe the row that is about to be shown.
    m_mostrando = true;
    d->pc_Notas->setActivePage(pagina);
    m_mostrando = false;
}

// Prepares the window in three steps: it resets tabs, keys and enabled states, works out a page
// from the row's state and contents, and then lets the header's document type decide. The row and
// the header must both be open, or row() and cabecalho() throw.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::FormShow()
{
    TF_DetailGridComum::FormShow();
    for (ui::TabSheet* t : {d->ts_nota_entrada, d->ts_nota_saida, d->TabNFP, d->TabNP, d->TabCTe}) t->setTabVisible(false);
    // Keys left from the previous showing are dropped, so that the editor does not take them for a
    // choice made in this one.
    d->nota_entrada_relacionada = QVariant();
    d->nota_saida_relacionada = QVariant();
    d->result = QVariant();
    Dataset& r = row();
    Dataset& h = cabecalho();
    const QString tipo = h.fieldByName(QStringLiteral("TIPO_DOCUMENTOS_RELACIONADOS")).asString();
    const bool alterando = r.state() == db::DatasetState::Edit;
    const std::initializer_list<QWidget*> livres{d->edt_romaneio_ns, d->b_romaneio_ns, d->edt_numero_nota_ns, d->b_numero_nota_ns,
                                                 d->edt_fornecedor_cliente_ne, d->b_fornecedor_cliente_ne, d->edt_numero_nota_ne,
                                                 d->b_numero_nota_ne, d->DBEditValorRateio};
    // A row with a related invoice disables some of these controls further down. They are enabled
    // again here, because the same window can be shown next for a row without such a lock.
    for (QWidget* w : livres) w->setEnabled(true);
    B_Grava()->setEnabled(true);
    B_Novo()->setEnabled(true);
    ui::TabSheet* inicial = nullptr;
    // For an existing row the filled columns tell what it relates. A row with
    // NOTA_ENTRADA_RELACIONADA 88012 and NOTA_SAIDA_RELACIONADA 0, for example, opens on the
    // incoming page with supplier and number locked. A producer invoice counts only when neither
    // of the two is set.
    if (alterando) {
        const bool entrada = r.fieldByName(QStringLiteral("NOTA_ENTRADA_RELACIONADA")).asFloat() != 0;
        const bool saida = r.fieldByName(QStringLiteral("NOTA_SAIDA_RELACIONADA")).asFloat() != 0;
        if (!r.fieldByName(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")).isNull() && !entrada && !saida) {
            inicial = d->TabNFP;
        } else if (saida && !entrada) {
            // An outgoing invoice that is related cannot be changed.
            inicial = d->ts_nota_saida;
            B_Grava()->setEnabled(false);
            B_Novo()->setEnabled(false);
            for (QWidget* w : std::initializer_list<QWidget*>{d->edt_romaneio_ns, d->b_romaneio_ns, d->edt_numero_nota_ns, d->b_numero_nota_ns})
                w->setEnabled(false);
        } else if (entrada && !saida) {
            // Of an incoming invoice only the apportionment value can be changed.
            inicial = d->ts_nota_entrada;
            B_Novo()->setEnabled(false);
            for (QWidget* w : std::initializer_list<QWidget*>{d->edt_fornecedor_cliente_ne, d->b_fornecedor_cliente_ne, d->edt_numero_nota_ne,
                                                              d->b_numero_nota_ne})
                w->setEnabled(false);
        } else if (tipo == QLatin1String("NP")) {
            inicial = d->TabNP;
        }
        if (inicial) inicial->setTabVisible(true);
    } else {
        // A new row starts with three pages to choose from and with the columns they share
        // emptied. When the header has one of the five types tested below, mostraPagina then
        // narrows the choice to one page.
        for (ui::TabSheet* t : {d->ts_nota_entrada, d->ts_nota_saida, d->TabNFP}) t->setTabVisible(true);
        limpa(r, {"ID_NOTA_FISCAL_PRODUTOR", "NUMERO_DOCUMENTO", "SEQUENCIAL_ROMANEIO", "CODIGO_FORNECEDOR", "SERIE", "CHAVE_ACESSO",
                  "ESPECIE"});
        inicial = d->ts_nota_entrada;
    }
    // The header's type has the last word on the page, whatever was worked out above; the enabled
    // states set there remain. NE, NS, RG, CT and NP stand for the five pages, and any other value
    // leaves the page in inicial.
    if (tipo == QLatin1String("NE")) {
        mostraPagina(d->ts_nota_entrada);
        // An apportioned value can be entered only when the header has RATEIO_MANUAL equal to 1,
        // so caption and edit are hidden otherwise.
        const bool rateio = h.fieldByName(QStringLiteral("RATEIO_MANUAL")).asInteger() == 1;
        d->lbValorRateio->setVisible(rateio);
        d->DBEditValorRateio->setVisible(rateio);
    } else if (tipo == QLatin1String("NS")) {
        mostraPagina(d->ts_nota_saida);
    } else if (tipo == QLatin1String("RG")) {
        mostraPagina(d->TabNFP);
    } else if (tipo == QLatin1String("CT")) {
        mostraPagina(d->TabCTe);
    } else if (tipo == QLatin1String("NP")) {
        mostraPagina(d->TabNP);
        // Closed and opened again on each showing, then reloaded into the combo, so that the list
        // is there before the row's model is displayed.
        d->Q_modeloDocumentoFiscal.close();
        d->Q_modeloDocumentoFiscal.open();
        d->DBLookupComboBox1->reload();
        d->vPecuaristaOld = 0;
        if (r.state() == db::DatasetState::Insert) {
            // The invalid QTime gives midnight in Qt, so the default is the server's current day
            // with no time of day in it.
            r.fieldByName(QStringLiteral("DATA_EMISSAO")).setValue(QDateTime(DataHoraServidor().date(), QTime()));
            r.fieldByName(QStringLiteral("ESPECIE")).setAsString(QStringLiteral("NFP"));
            // Key 4 is "04 - Nota Fiscal de Produtor" in the list of models and goes with the kind
            // NFP set just before. Such a document has its access key locked, as in
            // DBLookupComboBox1CloseUp.
            r.fieldByName(QStringLiteral("NP_MODELO_DOCUMENTO_FISCAL")).setAsInteger(4);
            ui::setReadOnly(d->DBEdit10ChaveAcesso, true);
        } else {
            // An existing row gets the same rule from its stored kind: the access key can be typed
            // for NFe and is locked for the others.
            ui::setReadOnly(d->DBEdit10ChaveAcesso, r.fieldByName(QStringLiteral("ESPECIE")).asString() != QLatin1String("NFe"));
            if (!r.isEditing()) r.edit();
        }
    } else if (inicial) {
        m_mostrando = true;
        d->pc_Notas->setActivePage(inicial);
        m_mostrando = false;
    }
    // Focus goes to the first of these edits that is visible, enabled and on the active page. The
    // test for the page is needed because all three exist at once on different tabs. The producer
    // and CT-e pages have no edit in this list, and on a locked row the disabled edit is skipped,
    // so no focus is set there.
    for (QWidget* w : std::initializer_list<QWidget*>{d->edt_fornecedor_cliente_ne, d->edt_romaneio_ns, d->edtforn}) {
        if (ui::visibleFlag(w) && d->pc_Notas->activePage() && d->pc_Notas->activePage()->isAncestorOf(w) && w->isEnabled()) {
            ui::focusControl(w);
            break;
        }
    }
}

// Empties what the pages write into the row, and both remembered keys with it, so that data of one
// kind of document does not stay behind under another. The row is put into edit state first, since
// limpa does not do that.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::limpaPagina()
{
    Dataset& r = row();
    if (!r.isEditing()) r.edit();
    limpa(r, {"ID_NOTA_FISCAL_PRODUTOR", "NUMERO_DOCUMENTO", "SEQUENCIAL_ROMANEIO", "CODIGO_FORNECEDOR", "SERIE", "CHAVE_ACESSO",
              "ESPECIE", "ID_RECEBIMENTO_GADO", "DESCRICAO_FORNECEDOR", "DESCRICAO_NOTA", "VALOR_FRETE", "CLIENTE_FORNECEDOR",
              "DATA_ENTRADA", "ID_CTE"});
    d->nota_entrada_relacionada = QVariant();
    d->nota_saida_relacionada = QVariant();
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::pc_NotasChange()
{
    // A change made by the user drops the entries of the page just left; one made by mostraPagina
    // or FormShow does not.
    if (!m_mostrando) limpaPagina();
}

// Starts another related document while staying on the same page.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::B_NovoClick()
{
    ui::TabSheet* p = d->pc_Notas->activePage();
    // The focus is moved to the page's first edit before the base handler runs. If it sat in
    // another edit, that edit's exit handler has its turn while the current row is still the one
    // on screen.
    if (p == d->ts_nota_entrada) ui::focusControl(d->edt_fornecedor_cliente_ne);
    else if (p == d->ts_nota_saida) ui::focusControl(d->edt_romaneio_ns);
    else if (p == d->TabNFP) ui::focusControl(d->edtforn);
    else if (p == d->TabNP) ui::focusControl(d->DBEdit2);
    else if (p == d->TabCTe) ui::focusControl(d->edtNumeroCTe);
    // Key and type are read before the base handler is called, because afterwards the current row
    // may be another one; the delete below has to aim at the row that was on screen when the
    // button was pressed.
    const double proprio = row().fieldByName(QStringLiteral("ID_NOTA_ENTRADA_DOCUMENTOS")).asFloat();
    const bool ns = cabecalho().fieldByName(QStringLiteral("TIPO_DOCUMENTOS_RELACIONADOS")).asString() == QLatin1String("NS");
    TF_DetailGridComum::B_NovoClick();
    if (ns) removeMarcadorRomaneio(proprio);
}

// ---------------------------------------------------------------- page "Nota Entrada"

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_fornecedor_cliente_neEnter()
{
    // Remembers the tax number to compare with on leaving, and drops the last pick so that it
    // cannot be taken for the key of an invoice.
    d->cgc_anterior = d->edt_fornecedor_cliente_ne->text();
    d->result = QVariant();
}

// Reacts to a change of the tax number. The invoice data below it belongs to the former party, so
// it is cleared even when the new number is unknown; the name is then looked up.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_fornecedor_cliente_neExit()
{
    Dataset& r = row();
    d->cgc_atual = r.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asString().trimmed();
    if (d->cgc_atual == d->cgc_anterior.trimmed()) return;
    d->lbRazaoSocialNE->clear();
    if (!r.isEditing()) r.edit();
    limpa(r, {"NUMERO_DOCUMENTO", "SERIE", "ESPECIE", "CHAVE_ACESSO", "DATA_ENTRADA"});
    if (d->cgc_atual.isEmpty()) return;
    // The number may belong to a client, to a supplier or to both. UNION merges equal names into
    // one row, and the first row supplies the label.
    db::Query q(QStringLiteral("SELECT RAZAO_SOCIAL FROM korva_fin.cliente WHERE CGC = :CGC"
                               " UNION SELECT RAZAO_SOCIAL FROM korva_mat.fornecedor WHERE CGC = :CGC"));
    q.paramByName(QStringLiteral("CGC")).setAsString(d->cgc_atual);
    q.open();
    if (!q.isEmpty()) d->lbRazaoSocialNE->setText(q.field(0).asString());
}

// Offers the clients and suppliers that have at least one incoming invoice and returns column 2,
// the tax number. When nothing is picked the column is emptied, and in both cases the exit handler
// refreshes the name and the invoice data.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_fornecedor_cliente_neClick()
{
    const QVariant cgc = pesquisa(
        QStringLiteral("SELECT C.RAZAO_SOCIAL \"Razão Social\", C.CGC \"CNPJ\", C.CODIGO_CLIENTE \"Código\" FROM korva_fin.cliente C"
                       " WHERE EXISTS (SELECT 1 FROM korva_mat.nota_entrada N WHERE N.CODIGO_CLIENTE = C.CODIGO_CLIENTE)"
                       " UNION SELECT F.RAZAO_SOCIAL, F.CGC, F.CODIGO_FORNECEDOR FROM korva_mat.fornecedor F"
                       " WHERE EXISTS (SELECT 1 FROM korva_mat.nota_entrada N WHERE N.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR)"),
        {}, 2);
    Dataset& r = row();
    if (!r.isEditing()) r.edit();
    if (cgc.isValid()) {
        d->result = cgc;
        r.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).setValue(cgc);
    } else {
        r.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).clear();
    }
    edt_fornecedor_cliente_neExit();
}

// Lists the invoices that can be related and returns column 5, the invoice's key. An empty tax
// number is bound as null, which the last condition reads as all parties.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_numero_nota_neClick()
{
    const QString cgc = row().fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asString().trimmed();
    // NVL on SITUACAO matters: in SQL a null compared through NOT IN gives no match, so an invoice
    // without a status would drop out of the list. As 'A' it stays in, and just 'R' and 'C' are
    // left out. The other NVL calls take the client's data where the invoice has no supplier.
    const QVariant chave = pesquisa(
        QStringLiteral("SELECT N.NOTA_ENTRADA \"Número Documento\", N.SERIE \"Série\", N.ESPECIE \"Espécie\","
                       "       NVL(F.RAZAO_SOCIAL, C.RAZAO_SOCIAL) \"Fornecedor/Cliente\", N.SEQUENCIAL_NOTA_ENTRADA \"Sequencial\","
                       "       N.DATA_ENTRADA \"Data\""
                       "  FROM korva_mat.nota_entrada N"
                       "  LEFT JOIN korva_mat.fornecedor F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"
                       "  LEFT JOIN korva_fin.cliente C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE"
                       " WHERE NVL(N.SITUACAO, 'A') NOT IN ('R', 'C') AND N.SEQUENCIAL_NOTA_ENTRADA <> :NOTA"
                       "   AND NOT EXISTS (SELECT 1 FROM korva_mat.nota_entrada_documentos D WHERE D.SEQUENCIAL_NOTA_ENTRADA = :NOTA"
                       "                   AND D.NOTA_ENTRADA_RELACIONADA = N.SEQUENCIAL_NOTA_ENTRADA)"
                       "   AND (:CGC IS NULL OR NVL(F.CGC, C.CGC) = :CGC)"),
        {{"NOTA", nota()}, {"CGC", cgc.isEmpty() ? QVariant() : QVariant(cgc)}}, 5);
    Dataset& r = row();
    if (!r.isEditing()) r.edit();
    if (!chave.isValid()) {
        r.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).clear();
        return;
    }
    d->result = chave;
    // The key goes into the number's column for a moment; edt_numero_nota_neExit replaces it by
    // the real number once the invoice is loaded.
    r.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).setValue(chave);
    // With the old text emptied, the exit handler cannot take the pick for an unchanged number and
    // stop early.
    d->seq_anterior.clear();
    edt_numero_nota_neExit();
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_numero_nota_neEnter()
{
    // Without this a pick from another search would still be in result, and the exit handler would
    // use it as the invoice's key in place of looking up the typed number.
    d->result = QVariant();
    d->seq_anterior = d->edt_numero_nota_ne->text();
}

// Resolves the invoice and copies its data, for both a typed number and a pick. Say the search
// returns key 88012 for invoice 1500: result is already filled, so the lookup by number is
// skipped, the invoice is loaded by 88012, and NUMERO_DOCUMENTO and seq_anterior both end up as
// 1500. Leaving the edit again with 1500 in it then changes nothing.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_numero_nota_neExit()
{
    Dataset& r = row();
    const QString numero = r.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString().trimmed();
    // A typed number has no key yet, so it is searched for together with the party's tax number,
    // under the same restrictions as the list. TO_CHAR makes this a comparison of texts, so
    // letters in the edit find no row where a conversion to number would fail.
    if (platform::db::isBlank(d->result) && !numero.isEmpty()) {
        db::Query q(QStringLiteral(
            "SELECT N.SEQUENCIAL_NOTA_ENTRADA FROM korva_mat.nota_entrada N"
            "  LEFT JOIN korva_mat.fornecedor F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"
            "  LEFT JOIN korva_fin.cliente C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE"
            " WHERE TO_CHAR(N.NOTA_ENTRADA) = :NUMERO AND NVL(F.CGC, C.CGC) = :CGC AND NVL(N.SITUACAO, 'A') NOT IN ('R', 'C')"
            "   AND N.SEQUENCIAL_NOTA_ENTRADA <> :NOTA"
            "   AND NOT EXISTS (SELECT 1 FROM korva_mat.nota_entrada_documentos D WHERE D.SEQUENCIAL_NOTA_ENTRADA = :NOTA"
            "                   AND D.NOTA_ENTRADA_RELACIONADA = N.SEQUENCIAL_NOTA_ENTRADA)"));
        q.paramByName(QStringLiteral("NUMERO")).setAsString(numero);
        q.paramByName(QStringLiteral("CGC")).setAsString(r.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asString().trimmed());
        q.paramByName(QStringLiteral("NOTA")).setAsFloat(nota());
        q.open();
        if (!q.isEmpty()) d->result = q.field(0).value();
    }
    d->seq_atual = d->edt_numero_nota_ne->text();
    // An unchanged number needs no reloading. An empty old value does not count as unchanged: it
    // goes on, so that a pick is loaded and an empty edit has its dependent columns cleared.
    if (d->seq_atual == d->seq_anterior && !platform::db::isBlank(d->seq_anterior)) return;
    d->nota_entrada_relacionada = d->result;
    if (!r.isEditing()) r.edit();
    // No invoice was found, or the number is empty. The remembered key has just been overwritten
    // with this blank value, so no earlier invoice stays related.
    if (platform::db::isBlank(d->result)) {
        limpa(r, {"SERIE", "ESPECIE", "CHAVE_ACESSO", "DATA_ENTRADA"});
        return;
    }
    // Supplier and client are outer joins because an invoice may have either; NVL takes the one
    // that is there. The access key of the electronic invoice record comes before the one stored
    // in the incoming invoice itself.
    db::Query q(QStringLiteral(
        "SELECT NVL(F.CGC, C.CGC) CGC, NVL(F.RAZAO_SOCIAL, C.RAZAO_SOCIAL) RAZAO_SOCIAL, N.NOTA_ENTRADA, N.SERIE, N.ESPECIE,"
        "       NVL(NFE.CHAVE_ACESSO, N.CHAVE_ACESSO_NFE) CHAVE_ACESSO, N.DATA_ENTRADA"
        "  FROM korva_mat.nota_entrada N"
        "  LEFT JOIN korva_mat.fornecedor F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"
        "  LEFT JOIN korva_fin.cliente C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE"
        "  LEFT JOIN korva_nfe.nota_fiscal NFE ON NFE.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL"
        " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :1"));
    q.param(0).setValue(d->result);
    q.open();
    if (q.isEmpty()) return;
    // The tax number is written back as well, because the search can be used with that edit still
    // empty.
    r.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsString(q.fieldByName(QStringLiteral("CGC")).asString());
    d->lbRazaoSocialNE->setText(q.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString());
    for (const char* c : {"SERIE", "ESPECIE", "CHAVE_ACESSO", "DATA_ENTRADA"})
        r.fieldByName(QString::fromLatin1(c)).setValue(q.fieldByName(QString::fromLatin1(c)).value());
    r.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).setValue(q.fieldByName(QStringLiteral("NOTA_ENTRADA")).value());
    // The number just written becomes the value to compare with, in place of the key or the typed
    // text.
    d->seq_anterior = r.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
}

// ---------------------------------------------------------------- page "Nota Saída"

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_romaneio_nsEnter()
{
    // Kept so that edt_romaneio_nsExit can tell a new load from the one already there.
    d->rom_anterior = d->edt_romaneio_ns->text();
}

// Offers the loads connected with the invoice's supplier, newest first, and returns the load's
// number. The shared condition refers to the load by the alias R and needs :FORNECEDOR bound; any
// query that includes it has to provide both. Nothing picked empties the column and skips the exit
// handler.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_romaneio_nsClick()
{
    const QVariant romaneio = pesquisa(
        QStringLiteral("SELECT R.SEQUENCIAL_ROMANEIO \"Romaneio\", R.DATA_ROMANEIO \"Data\","
                       "       R.PLACA_VEICULO || ' / ' || T.UF_PLACA \"Placa / U.F.\""
                       "  FROM korva_ven.romaneio R"
                       "  LEFT JOIN korva_ven.transportadora T ON T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA"
                       " WHERE ") + QString::fromLatin1(CondicaoRomaneioDoFornecedor) + QStringLiteral(" ORDER BY R.DATA_ROMANEIO DESC"),
        {{"FORNECEDOR", fornecedorDaNota()}}, 1);
    Dataset& r = row();
    if (!r.isEditing()) r.edit();
    if (!romaneio.isValid()) {
        r.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).clear();
        return;
    }
    d->result = romaneio;
    r.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).setValue(romaneio);
    edt_romaneio_nsExit();
}

// Checks the load against the same condition the search uses, so that a typed number obeys the
// rule of the list. The check runs whenever the column is filled, changed or not.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_romaneio_nsExit()
{
    Dataset& r = row();
    d->rom_atual = r.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asString().trimmed();
    if (!d->rom_atual.isEmpty()) {
        // The load's number is compared as text, so an entry that is not a number counts 0 rows
        // and gets the message below.
        db::Query q(QStringLiteral("SELECT COUNT(*) N FROM korva_ven.romaneio R WHERE TO_CHAR(R.SEQUENCIAL_ROMANEIO) = :ROMANEIO AND ")
                    + QString::fromLatin1(CondicaoRomaneioDoFornecedor));
        q.paramByName(QStringLiteral("ROMANEIO")).setAsString(d->rom_atual);
        q.paramByName(QStringLiteral("FORNECEDOR")).setAsFloat(fornecedorDaNota());
        q.open();
        if (q.field(0).asInteger() == 0) {
            ui::dialogs().error(QStringLiteral("O Romaneio informado não foi transportado pela transportadora informada na nota \r"
                                               "ou não possue nenhum nota saída para o fornecedor informado na nota! Por Favor verifique!"));
            // The column is emptied and the focus brought back before db::abort, so the user
            // returns to an empty edit. Putting these steps after it would leave the rejected
            // number in the row.
            if (!r.isEditing()) r.edit();
            r.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).clear();
            ui::focusControl(d->edt_romaneio_ns);
            db::abort();
        }
    }
    // Another load means another set of invoices, so number, series, kind and the client's name of
    // the former choice are dropped. An unchanged load leaves them alone.
    if (d->rom_atual != d->rom_anterior.trimmed()) {
        if (!r.isEditing()) r.edit();
        limpa(r, {"NUMERO_DOCUMENTO", "SERIE", "ESPECIE"});
        d->lbClienteNS->clear();
    }
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_numero_nota_nsEnter()
{
    // Shares seq_anterior with the incoming page, which works because each page takes its own
    // value when its number edit is entered.
    d->seq_anterior = d->edt_numero_nota_ns->text();
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_numero_nota_nsClick()
{
    QString romaneio = row().fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asString().trimmed();
    // Falls back on the text in the control when the row's column is empty.
    if (romaneio.isEmpty()) romaneio = d->edt_romaneio_ns->text().trimmed();
    // Lists the outgoing invoices this invoice does not relate yet, without those of status 'R' or
    // 'C', and returns column 6, the key. With a load given, an invoice qualifies when its load
    // has that number or has it as its master load; without one, its load has to meet the
    // condition for the invoice's supplier.
    const QVariant chave = pesquisa(
        QStringLiteral("SELECT S.NOTA_SAIDA \"Número Documento\", C.RAZAO_SOCIAL \"Cliente\", S.SEQUENCIAL_ROMANEIO \"Romaneio\","
                       "       S.SERIE \"Série\", S.ESPECIE \"Espécie\", S.SEQUENCIAL_NOTA_SAIDA \"Sequencial\""
                       "  FROM korva_mat.nota_saida S LEFT JOIN korva_fin.cliente C ON C.CODIGO_CLIENTE = S.CODIGO_CLIENTE"
                       "  LEFT JOIN korva_ven.romaneio R ON R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO"
                       " WHERE NVL(S.SITUACAO, 'A') NOT IN ('R', 'C')"
                       "   AND NOT EXISTS (SELECT 1 FROM korva_mat.nota_entrada_documentos D WHERE D.SEQUENCIAL_NOTA_ENTRADA = :NOTA"
                       "                   AND D.NOTA_SAIDA_RELACIONADA = S.SEQUENCIAL_NOTA_SAIDA)"
                       "   AND ((:ROMANEIO IS NOT NULL AND (TO_CHAR(R.SEQUENCIAL_ROMANEIO) = :ROMANEIO"
                       "                                    OR TO_CHAR(R.SEQUENCIAL_ROMANEIO_MESTRE) = :ROMANEIO))"
                       "        OR (:ROMANEIO IS NULL AND ")
            + QString::fromLatin1(CondicaoRomaneioDoFornecedor) + QStringLiteral("))"),
        {{"NOTA", nota()}, {"ROMANEIO", romaneio.isEmpty() ? QVariant() : QVariant(romaneio)}, {"FORNECEDOR", fornecedorDaNota()}}, 6);
    if (!chave.isValid()) {
        Dataset& r = row();
        if (!r.isEditing()) r.edit();
        r.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).clear();
        return;
    }
    d->result = chave;
    // The argument says that result holds a key. The number's column is not touched before this
    // call, so the handler could not notice the change by itself.
    edt_numero_nota_nsExit(true);
}

// Loads the outgoing invoice by one of two values. After a search, result holds the key; after
// typing, it is taken from NUMERO_DOCUMENTO and is a number. DaPesquisa also bypasses the test for
// an unchanged text, since a pick leaves the edit as it was.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_numero_nota_nsExit(bool DaPesquisa)
{
    Dataset& r = row();
    d->seq_atual = d->edt_numero_nota_ns->text();
    if (!DaPesquisa && d->seq_atual == d->seq_anterior) return;
    if (!DaPesquisa) d->result = r.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).value();
    if (!r.isEditing()) r.edit();
    // An emptied number also empties what was copied from the invoice.
    if (platform::db::isBlank(d->result)) {
        limpa(r, {"SERIE", "ESPECIE"});
        d->lbClienteNS->clear();
        return;
    }
    QString romaneio = r.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asString().trimmed();
    if (romaneio.isEmpty()) romaneio = d->edt_romaneio_ns->text().trimmed();
    // PELA_CHAVE selects the column to compare. Typing 1500 binds 0 and '1500' and compares
    // NOTA_SAIDA; picking the invoice with key 88012 binds 1 and '88012' and compares
    // SEQUENCIAL_NOTA_SAIDA. Several invoices can match a typed number, for instance in different
    // series, and the ORDER BY makes the one with the lowest key the first row.
    db::Query q(QStringLiteral(
        "SELECT S.SEQUENCIAL_NOTA_SAIDA, S.SEQUENCIAL_ROMANEIO, S.NOTA_SAIDA, S.SERIE, S.ESPECIE, NFE.CHAVE_ACESSO, C.RAZAO_SOCIAL"
        "  FROM korva_mat.nota_saida S LEFT JOIN korva_fin.cliente C ON C.CODIGO_CLIENTE = S.CODIGO_CLIENTE"
        "  LEFT JOIN korva_nfe.nota_fiscal NFE ON NFE.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL"
        "  LEFT JOIN korva_ven.romaneio R ON R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO"
        " WHERE ((:PELA_CHAVE = 1 AND TO_CHAR(S.SEQUENCIAL_NOTA_SAIDA) = :VALOR) OR (:PELA_CHAVE = 0 AND TO_CHAR(S.NOTA_SAIDA) = :VALOR))"
        "   AND ((:ROMANEIO IS NOT NULL AND (TO_CHAR(R.SEQUENCIAL_ROMANEIO) = :ROMANEIO OR TO_CHAR(R.SEQUENCIAL_ROMANEIO_MESTRE) = :ROMANEIO))"
        "        OR (:ROMANEIO IS NULL AND ") + QString::fromLatin1(CondicaoRomaneioDoFornecedor) + QStringLiteral("))"
        " ORDER BY S.SEQUENCIAL_NOTA_SAIDA"));
    q.paramByName(QStringLiteral("PELA_CHAVE")).setAsInteger(DaPesquisa ? 1 : 0);
    // Format 'f' with 0 decimals writes all the digits: 1234567 becomes "1234567", where the
    // default format of QString::number gives 1.23457e+06 and would match nothing in the
    // comparison of texts.
    q.paramByName(QStringLiteral("VALOR")).setAsString(QString::number(d->result.toDouble(), 'f', 0));
    q.paramByName(QStringLiteral("ROMANEIO")).setValue(romaneio.isEmpty() ? QVariant() : QVariant(romaneio));
    q.paramByName(QStringLiteral("FORNECEDOR")).setAsFloat(fornecedorDaNota());
    q.open();
    if (q.isEmpty()) return;
    // The key is kept outside the row; the row gets the number the user knows.
    d->nota_saida_relacionada = q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).value();
    // The load is replaced by the invoice's own. If the user gave master load 900 and the invoice
    // travels on load 901, the column now shows 901.
    r.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).setValue(q.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).value());
    r.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).setValue(q.fieldByName(QStringLiteral("NOTA_SAIDA")).value());
    for (const char* c : {"SERIE", "ESPECIE", "CHAVE_ACESSO"})
        r.fieldByName(QString::fromLatin1(c)).setValue(q.fieldByName(QString::fromLatin1(c)).value());
    d->lbClienteNS->setText(q.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString());
    // The number found becomes the old value, so that leaving the edit again does not load the
    // same invoice twice.
    d->seq_anterior = r.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
}

// ---------------------------------------------------------------- page "Recebimento de Gado"

namespace {
// Producer notes of cattle purchases: the note's order is the one of its receipt, the
// note's entity the order's owner.
const char* const SqlNotaProdutor =
    "SELECT NFP.ID_NOTA_FISCAL_PRODUTOR, NFP.NUMERO_NOTA_FISCAL_PRODUTOR, NFP.DATA_EMISSAO, NFP.ESPECIE, NFP.SERIE, NFP.VALOR_TOTAL,"
    "       RG.ID_ORDEM_COMPRA_GADO, O.ID_ENTIDADE_PROPRIETARIO ID_ENTIDADE"
    "  FROM korva_pec.nota_fiscal_produtor NFP"
    "  JOIN korva_pec.recebimento_gado RG ON RG.ID_RECEBIMENTO_GADO = NFP.ID_RECEBIMENTO_GADO"
    "  LEFT JOIN korva_pec.ordem_compra_gado O ON O.ID_ORDEM_COMPRA_GADO = RG.ID_ORDEM_COMPRA_GADO";
} // namespace

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::B_FORNClick()
{
    const QVariant codigo = pesquisa(
        QStringLiteral("SELECT 0 \"Código\", '<Todos>' \"Razão Social\", CAST(NULL AS VARCHAR2(100)) \"Fantasia\" FROM DUAL"
                       " UNION ALL SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL, NOME_FANTASIA FROM korva_mat.fornecedor ORDER BY 1"),
        {}, 1);
    Dataset& r = row();
    if (!r.isEditing()) r.edit();
    if (codigo.isValid()) {
        d->result = codigo;
        // Written as digits without decimals, since edtfornExit compares the text with TO_CHAR of
        // the code and with "0".
        r.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsString(QString::number(codigo.toDouble(), 'f', 0));
    } else {
        r.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).clear();
    }
    edtfornExit();
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edtfornExit()
{
    Dataset& r = row();
    const QString codigo = r.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asString().trimmed();
    if (!r.isEditing()) r.edit();
    if (!codigo.isEmpty() && codigo != QLatin1String("0")) {
        db::Query q(QStringLiteral("SELECT RAZAO_SOCIAL FROM korva_mat.fornecedor WHERE TO_CHAR(CODIGO_FORNECEDOR) = :1"));
        q.param(0).setAsString(codigo);
        q.open();
        r.fieldByName(QStringLiteral("DESCRICAO_FORNECEDOR")).setValue(q.isEmpty() ? QVariant() : q.field(0).value());
    } else {
        r.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsString(QStringLiteral("0"));
        r.fieldByName(QStringLiteral("DESCRICAO_FORNECEDOR")).setAsString(QStringLiteral("<Todos>"));
    }
}

// Lists the producer invoices from cattle purchases, newest first, narrowed by the supplier and
// the reception where these are given.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::BT_NFPClick()
{
    Dataset& r = row();
    const QString fornecedor = r.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asString().trimmed();
    const QString recebimento = r.fieldByName(QStringLiteral("ID_RECEBIMENTO_GADO")).asString().trimmed();
    // An empty reception is bound as null and then does not restrict. An empty supplier and 0 are
    // treated alike through NVL. The supplier is matched by entity, as the owner of the purchase
    // order, because the producer invoice reaches its supplier through that order and holds no
    // supplier code in this query.
    const QVariant id = pesquisa(
        QStringLiteral("SELECT N.ID_NOTA_FISCAL_PRODUTOR \"Código\", N.NUMERO_NOTA_FISCAL_PRODUTOR \"Número\", N.DATA_EMISSAO \"Data\","
                       "       N.ESPECIE \"Espécie\""
                       "  FROM (") + QString::fromLatin1(SqlNotaProdutor) + QStringLiteral(") N"
                       " WHERE EXISTS (SELECT 1 FROM korva_pec.recebimento_gado R WHERE R.ID_ORDEM_COMPRA_GADO = N.ID_ORDEM_COMPRA_GADO"
                       "                  AND (:RECEBIMENTO IS NULL OR TO_CHAR(R.ID_RECEBIMENTO_GADO) = :RECEBIMENTO))"
                       "   AND (NVL(:FORNECEDOR, '0') = '0' OR N.ID_ENTIDADE IN (SELECT F.ID_ENTIDADE FROM korva_mat.fornecedor F"
                       "                                                 WHERE TO_CHAR(F.CODIGO_FORNECEDOR) = :FORNECEDOR))"
                       " ORDER BY N.DATA_EMISSAO DESC"),
        {{"FORNECEDOR", fornecedor.isEmpty() ? QVariant() : QVariant(fornecedor)},
         {"RECEBIMENTO", recebimento.isEmpty() ? QVariant() : QVariant(recebimento)}},
        1);
    if (!r.isEditing()) r.edit();
    if (!id.isValid()) {
        r.fieldByName(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")).clear();
        return;
    }
    d->result = id;
    r.fieldByName(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")).setValue(id);
    EDTnfpExit();
}

// Fills the page from the producer invoice. An empty or unknown key leaves the row as it is.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::EDTnfpExit()
{
    Dataset& r = row();
    const QString id = r.fieldByName(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")).asString().trimmed();
    if (id.isEmpty()) return;
    // PRIMEIRO_RECEBIMENTO is the lowest reception key among those of the same purchase order. An
    // order with receptions 31, 34 and 40 gives 31.
    db::Query q(QStringLiteral("SELECT N.*, (SELECT MIN(R.ID_RECEBIMENTO_GADO) FROM korva_pec.recebimento_gado R"
                               "             WHERE R.ID_ORDEM_COMPRA_GADO = N.ID_ORDEM_COMPRA_GADO) PRIMEIRO_RECEBIMENTO"
                               "  FROM (") + QString::fromLatin1(SqlNotaProdutor) + QStringLiteral(") N"
                               " WHERE TO_CHAR(N.ID_NOTA_FISCAL_PRODUTOR) = :1"));
    q.param(0).setAsString(id);
    q.open();
    if (q.isEmpty()) return;
    if (!r.isEditing()) r.edit();
    db::Field& receb = r.fieldByName(QStringLiteral("ID_RECEBIMENTO_GADO"));
    // The first reception is a default: one that the user has already chosen is kept.
    if (receb.isNull()) receb.setValue(q.fieldByName(QStringLiteral("PRIMEIRO_RECEBIMENTO")).value());
    // Read after the default is in place, so that the freight is the one of the reception now in
    // the row and not of the one it replaced.
    const QVariant frete = db::mainConnection().scalar(
        QStringLiteral("SELECT NVL(VALOR_FRETE, 0) FROM korva_pec.recebimento_gado WHERE ID_RECEBIMENTO_GADO = :1"), {receb.value()});
    r.fieldByName(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")).setValue(q.fieldByName(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")).value());
    const QDateTime emissao = q.fieldByName(QStringLiteral("DATA_EMISSAO")).value().toDateTime();
    // Shows number and date as one text, in the form "1500 - dd/mm/yyyy".
    r.fieldByName(QStringLiteral("DESCRICAO_NOTA")).setAsString(q.fieldByName(QStringLiteral("NUMERO_NOTA_FISCAL_PRODUTOR")).asString()
                                                                + QStringLiteral(" - ") + text::FormatDateTime(QStringLiteral("dd/mm/yyyy"), emissao.date()));
    r.fieldByName(QStringLiteral("SERIE")).setValue(q.fieldByName(QStringLiteral("SERIE")).value());
    r.fieldByName(QStringLiteral("VALOR_TOTAL")).setValue(q.fieldByName(QStringLiteral("VALOR_TOTAL")).value());
    // NVL covers a reception without freight, and isBlank covers a blank result of the query;
    // either way the row gets 0.
    r.fieldByName(QStringLiteral("VALOR_FRETE")).setAsFloat(platform::db::isBlank(frete) ? 0 : frete.toDouble());
    ui::setReadOnly(d->edtSerieNFP, true);
    ui::setReadOnly(d->edtValorNFP, true);
    d->b_recebimento->setEnabled(false);
}

// Offers receptions and returns the key. With a producer invoice in the row, just the receptions
// of its purchase order are listed; without one, those of orders that have at least one producer
// invoice.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_recebimentoClick()
{
    Dataset& r = row();
    const QString nfp = r.fieldByName(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")).asString().trimmed();
    const QVariant id = pesquisa(
        QStringLiteral("SELECT R.ID_RECEBIMENTO_GADO \"Código\", R.DATA_EMISSAO \"Data Emissão\", R.VALOR_FRETE \"Valor\""
                       "  FROM korva_pec.recebimento_gado R"
                       " WHERE (:NFP IS NOT NULL AND R.ID_ORDEM_COMPRA_GADO IN (SELECT N.ID_ORDEM_COMPRA_GADO FROM (")
            + QString::fromLatin1(SqlNotaProdutor) + QStringLiteral(") N WHERE TO_CHAR(N.ID_NOTA_FISCAL_PRODUTOR) = :NFP))"
                       "    OR (:NFP IS NULL AND R.ID_ORDEM_COMPRA_GADO IN (SELECT N.ID_ORDEM_COMPRA_GADO FROM (")
            + QString::fromLatin1(SqlNotaProdutor) + QStringLiteral(") N))"
                       " ORDER BY R.ID_RECEBIMENTO_GADO DESC"),
        {{"NFP", nfp.isEmpty() ? QVariant() : QVariant(nfp)}}, 1);
    if (!r.isEditing()) r.edit();
    if (!id.isValid()) {
        r.fieldByName(QStringLiteral("ID_RECEBIMENTO_GADO")).clear();
        return;
    }
    d->result = id;
    r.fieldByName(QStringLiteral("ID_RECEBIMENTO_GADO")).setValue(id);
    // The column was set from code, so the exit handler is called to bring the freight along.
    edtRecebimentoExit();
}

// Takes the freight from the reception each time the edit is left with a value, so an amount typed
// into VALOR_FRETE before that is overwritten.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edtRecebimentoExit()
{
    Dataset& r = row();
    const QString id = r.fieldByName(QStringLiteral("ID_RECEBIMENTO_GADO")).asString().trimmed();
    if (id.isEmpty()) return;
    const QVariant frete = db::mainConnection().scalar(
        QStringLiteral("SELECT VALOR_FRETE FROM korva_pec.recebimento_gado WHERE TO_CHAR(ID_RECEBIMENTO_GADO) = :1"), {id});
    if (!r.isEditing()) r.edit();
    r.fieldByName(QStringLiteral("VALOR_FRETE")).setValue(frete);
}

// ---------------------------------------------------------------- page "Nota Fiscal Produtor"

namespace {
// The entities of type 5 (cattle farmers).
const char* const SqlPecuaristas =
    "SELECT E.CODIGO_ENTIDADE, E.NOME, E.CPF_CNPJ, E.ID_ENTIDADE FROM korva_ven.entidade E"
    " WHERE EXISTS (SELECT 1 FROM korva_ven.relacionamento_entidade RE"
    "                 JOIN korva_ven.tipo_entidade T ON T.ID_TIPO_ENTIDADE = RE.ID_TIPO_ENTIDADE"
    "                WHERE RE.ID_ENTIDADE = E.ID_ENTIDADE AND T.CODIGO_TIPO_ENTIDADE = 5)";
} // namespace

// Derives kind and access key from the model. It runs on a pick from the list and again when the
// combo is left, so it has to give the same result when repeated.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::DBLookupComboBox1CloseUp()
{
    Dataset& r = row();
    const int modelo = int(r.fieldByName(QStringLiteral("NP_MODELO_DOCUMENTO_FISCAL")).asInteger());
    // Model 5 gives NFe, 6 gives NF, 7 gives GTA, and the others, 1 and 4, give NFP.
    const char* especie = modelo == 5 ? "NFe" : modelo == 6 ? "NF" : modelo == 7 ? "GTA" : "NFP";
    if (!r.isEditing()) r.edit();
    // With no model chosen the conversion above still yields a kind, so the method stops before
    // writing it.
    if (r.fieldByName(QStringLiteral("NP_MODELO_DOCUMENTO_FISCAL")).isNull()) return;
    r.fieldByName(QStringLiteral("ESPECIE")).setAsString(QString::fromLatin1(especie));
    if (modelo == 5) {
        // An electronic invoice is identified by its access key, so the edit is unlocked and
        // becomes the next one to fill in.
        ui::setReadOnly(d->DBEdit10ChaveAcesso, false);
        ui::focusControl(d->DBEdit10ChaveAcesso);
    } else {
        // A key typed while the model was 5 does not apply to another model; it is removed before
        // the edit is locked, since the user could not delete it afterwards.
        r.fieldByName(QStringLiteral("CHAVE_ACESSO")).clear();
        ui::setReadOnly(d->DBEdit10ChaveAcesso, true);
    }
}

// Searches the entities registered as cattle farmers and returns column 1, the entity's code.
// DBEdit2Exit then fills in the name and, for a new row, the property.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::SpeedButton3Click()
{
    const QVariant codigo = pesquisa(QStringLiteral("SELECT P.CODIGO_ENTIDADE \"Entidade\", P.NOME \"Nome\", P.CPF_CNPJ \"CPF/CNPJ\" FROM (")
                                         + QString::fromLatin1(SqlPecuaristas) + QStringLiteral(") P"),
                                     {}, 1, 2, 3);
    Dataset& r = row();
    if (!r.isEditing()) r.edit();
    if (!codigo.isValid()) {
        r.fieldByName(QStringLiteral("CODIGO_ENTIDADE")).clear();
        return;
    }
    d->result = codigo;
    r.fieldByName(QStringLiteral("CODIGO_ENTIDADE")).setValue(codigo);
    DBEdit2Exit();
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::DBEdit2Enter()
{
    // The column is read as a number, in the same form as the comparison in DBEdit2Exit.
    d->vPecuaristaOld = row().fieldByName(QStringLiteral("CODIGO_ENTIDADE")).asFloat();
}

// Checks the farmer's code and fills in what depends on it: the name, the entity's key and, for a
// new row, a rural property.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::DBEdit2Exit()
{
    Dataset& r = row();
    const double codigo = r.fieldByName(QStringLiteral("CODIGO_ENTIDADE")).asFloat();
    if (!r.isEditing()) r.edit();
    if (codigo == 0) {
        r.fieldByName(QStringLiteral("CLIENTE_FORNECEDOR")).clear();
        return;
    }
    // The typed code is looked up in the same query the search uses, so an entity that exists but
    // is not a cattle farmer is refused as well.
    db::Query q(QStringLiteral("SELECT P.* FROM (") + QString::fromLatin1(SqlPecuaristas) + QStringLiteral(") P WHERE P.CODIGO_ENTIDADE = :1"));
    q.param(0).setAsFloat(codigo);
    q.open();
    // The lines after this block read the first row of q, so they rely on db::abort not returning.
    // The code itself stays in the edit, with the focus on it, for the user to correct.
    if (q.isEmpty()) {
        ui::dialogs().information(QStringLiteral("O Código selecionado não é um pecuarista válido! "));
        r.fieldByName(QStringLiteral("CLIENTE_FORNECEDOR")).clear();
        ui::focusControl(d->DBEdit2);
        db::abort();
    }
    r.fieldByName(QStringLiteral("CLIENTE_FORNECEDOR")).setValue(q.fieldByName(QStringLiteral("NOME")).value());
    r.fieldByName(QStringLiteral("NP_ID_ENTIDADE")).setValue(q.fieldByName(QStringLiteral("ID_ENTIDADE")).value());
    // An existing row keeps the property stored in it, and an unchanged farmer keeps the one
    // chosen. For a new row entered with farmer 120 and left with 120, nothing more happens; left
    // with 135, the first property of 135 is proposed.
    if (r.state() != db::DatasetState::Insert || codigo == d->vPecuaristaOld) return;
    // The ORDER BY makes the proposal predictable: the property with the lowest key. The user can
    // change it through SpeedButton12.
    db::Query p(QStringLiteral("SELECT ID_PROPRIEDADE_RURAL, NOME FROM korva_pec.propriedade_rural WHERE ID_ENTIDADE = :1"
                               " ORDER BY ID_PROPRIEDADE_RURAL"));
    p.param(0).setValue(q.fieldByName(QStringLiteral("ID_ENTIDADE")).value());
    p.open();
    // A new row needs a property, so a farmer without one is refused and the name and property
    // written for the former choice are cleared before the abort.
    if (p.isEmpty()) {
        ui::dialogs().information(QStringLiteral("Não existe Propriedade Rural cadastrada para o Pecuarista! "));
        limpa(r, {"CLIENTE_FORNECEDOR", "DESC_PROPRIEDADE_RURAL", "NP_ID_PROPRIEDADE_RURAL"});
        ui::focusControl(d->DBEdit2);
        db::abort();
    }
    r.fieldByName(QStringLiteral("NP_ID_PROPRIEDADE_RURAL")).setValue(p.field(0).value());
    r.fieldByName(QStringLiteral("DESC_PROPRIEDADE_RURAL")).setValue(p.field(1).value());
}

// Lists the properties of the farmer in CODIGO_ENTIDADE and returns the property's key. With no
// farmer given yet, the code bound is not one of an entity on screen, so the farmer is meant to be
// filled in first.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::SpeedButton12Click()
{
    Dataset& r = row();
    const QVariant id = pesquisa(
        QStringLiteral("SELECT P.ID_PROPRIEDADE_RURAL \"Propriedade Rural\", P.INSCRICAO_PRODUTOR \"Inscrição Produtor\", P.CEP \"Cep\","
                       "       NVL(P.CNPJ_PROPRIEDADE, P.CNPJ) \"CNPJ\", P.ENDERECO || ', ' || P.NUMERO_ENDERECO \"Endereço\","
                       "       P.TELEFONE \"Telefone\""
                       "  FROM korva_pec.propriedade_rural P JOIN korva_ven.entidade E ON E.ID_ENTIDADE = P.ID_ENTIDADE"
                       " WHERE E.CODIGO_ENTIDADE = :PECUARISTA"),
        {{"PECUARISTA", r.fieldByName(QStringLiteral("CODIGO_ENTIDADE")).asFloat()}}, 1, 2, 3);
    if (!r.isEditing()) r.edit();
    if (!id.isValid()) {
        r.fieldByName(QStringLiteral("NP_ID_PROPRIEDADE_RURAL")).clear();
        return;
    }
    d->result = id;
    r.fieldByName(QStringLiteral("NP_ID_PROPRIEDADE_RURAL")).setValue(id);
    DBEdit3Exit();
}

// Looks up the property's name. An empty key returns early and leaves the description alone.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::DBEdit3Exit()
{
    Dataset& r = row();
    const db::Field& id = r.fieldByName(QStringLiteral("NP_ID_PROPRIEDADE_RURAL"));
    if (id.isNull()) return;
    // The farmer's code is part of the condition, so a key typed by hand that belongs to another
    // farmer finds no name. The key stays in the row in that case and the description is emptied.
    const QVariant nome = db::mainConnection().scalar(
        QStringLiteral("SELECT P.NOME FROM korva_pec.propriedade_rural P JOIN korva_ven.entidade E ON E.ID_ENTIDADE = P.ID_ENTIDADE"
                       " WHERE P.ID_PROPRIEDADE_RURAL = :1 AND E.CODIGO_ENTIDADE = :2"),
        {id.value(), r.fieldByName(QStringLiteral("CODIGO_ENTIDADE")).asFloat()});
    if (!r.isEditing()) r.edit();
    r.fieldByName(QStringLiteral("DESC_PROPRIEDADE_RURAL")).setValue(platform::db::isBlank(nome) ? QVariant() : nome);
}

// ---------------------------------------------------------------- page "CT-e"

namespace {
// CT-e in which the entity is emitter, sender, recipient, taker or dispatcher, authorised,
// and that no other incoming invoice relates.
const char* const CondicaoCTe =
    " C.SITUACAO = 'A' AND :ENTIDADE IN (C.ID_ENTIDADE_EMITENTE, C.ID_ENTIDADE_REMETENTE, C.ID_ENTIDADE_DESTINATARIO,"
    "                                    C.ID_ENTIDADE_TOMADOR, C.ID_ENTIDADE_EXPEDIDOR)"
    " AND NOT EXISTS (SELECT 1 FROM korva_mat.nota_entrada_documentos D WHERE D.ID_CTE = C.ID_CTE AND D.SEQUENCIAL_NOTA_ENTRADA <> :NOTA)";
} // namespace

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edtNumeroCTeEnter()
{
    // Kept so that edtNumeroCTeExit can skip the lookup when the edit is left unchanged.
    d->cte_anterior = d->edtNumeroCTe->text();
}

// Lists the CT-e open to this invoice and returns column 1, ID_CTE. CondicaoCTe starts with a
// blank and carries no WHERE or AND of its own, so each query has to end with one of them before
// it is appended; it also needs :ENTIDADE and :NOTA bound. The join on :ENTIDADE puts the name of
// the invoice's own party on each line, whatever its part in the transport.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::spbBuscaCTeClick()
{
    const QVariant id = pesquisa(
        QStringLiteral("SELECT C.ID_CTE \"CTE\", C.NUMERO_DOCUMENTO \"Número Documento\", C.SERIE \"Série\", C.ESPECIE \"Espécie\","
                       "       E.NOME \"Fornecedor/Cliente\", C.DATA_EMISSAO \"Data Emissão\", C.CHAVE_ACESSO \"Chave Acesso\""
                       "  FROM korva_fis.cte C LEFT JOIN korva_ven.entidade E ON E.ID_ENTIDADE = :ENTIDADE WHERE")
            + QString::fromLatin1(CondicaoCTe),
        {{"ENTIDADE", entidadeDaParte()}, {"NOTA", nota()}}, 1);
    Dataset& r = row();
    if (!r.isEditing()) r.edit();
    if (!id.isValid()) {
        r.fieldByName(QStringLiteral("ID_CTE")).clear();
        return;
    }
    d->result = id;
    r.fieldByName(QStringLiteral("ID_CTE")).setValue(id);
    // Makes the exit handler treat the pick as a change. If the edit was entered with 120 and 120
    // is picked again, the handler would otherwise stop at its first test.
    d->cte_anterior.clear();
    edtNumeroCTeExit();
}

// Copies the CT-e's data into the row. The typed key is tested with the condition of the search,
// so a CT-e that is not authorised, does not involve the invoice's party or is related by another
// invoice is not loaded.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edtNumeroCTeExit()
{
    Dataset& r = row();
    const QString id = r.fieldByName(QStringLiteral("ID_CTE")).asString().trimmed();
    if (id == d->cte_anterior.trimmed()) return;
    if (!r.isEditing()) r.edit();
    // The columns copied from the CT-e go with it, and so does TIPO, which marks the row as a
    // CT-e.
    if (id.isEmpty()) {
        limpa(r, {"SERIE", "ESPECIE", "CHAVE_ACESSO", "DATA_EMISSAO", "TIPO"});
        return;
    }
    db::Query q(QStringLiteral("SELECT C.NUMERO_DOCUMENTO, C.SERIE, C.ESPECIE, C.CHAVE_ACESSO, C.DATA_EMISSAO, E.NOME"
                               "  FROM korva_fis.cte C LEFT JOIN korva_ven.entidade E ON E.ID_ENTIDADE = :ENTIDADE"
                               " WHERE TO_CHAR(C.ID_CTE) = :ID AND") + QString::fromLatin1(CondicaoCTe));
    q.paramByName(QStringLiteral("ID")).setAsString(id);
    q.paramByName(QStringLiteral("ENTIDADE")).setAsFloat(entidadeDaParte());
    q.paramByName(QStringLiteral("NOTA")).setAsFloat(nota());
    q.open();
    if (q.isEmpty()) return;
    // This is the name of the invoice's supplier or client, found through :ENTIDADE, and not
    // necessarily the emitter of the CT-e.
    r.fieldByName(QStringLiteral("CLIENTE_FORNECEDOR")).setValue(q.fieldByName(QStringLiteral("NOME")).value());
    r.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).setValue(q.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).value());
    r.fieldByName(QStringLiteral("SERIE")).setAsString(q.fieldByName(QStringLiteral("SERIE")).asString());
    for (const char* c : {"ESPECIE", "CHAVE_ACESSO", "DATA_EMISSAO"})
        r.fieldByName(QString::fromLatin1(c)).setValue(q.fieldByName(QString::fromLatin1(c)).value());
    // Written last, once a CT-e was found, so a key that matches nothing does not mark the row.
    r.fieldByName(QStringLiteral("TIPO")).setAsString(QStringLiteral("C"));
}

// ---------------------------------------------------------------- saving

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::removeMarcadorRomaneio(double proprio)
{
    // The row that related a whole romaneio relates no outgoing invoice itself: only that
    // row goes, by its key; relations written by an import or any other row stay.
    db::Query q(QStringLiteral("DELETE FROM korva_mat.nota_entrada_documentos WHERE ID_NOTA_ENTRADA_DOCUMENTOS = :ID"
                               " AND SEQUENCIAL_NOTA_ENTRADA = :NOTA AND NVL(NOTA_SAIDA_RELACIONADA, 0) = 0"
                               " AND NVL(TIPO, ' ') NOT IN ('I', 'S')"));
    // The two NVL calls in the condition let null values take part: a null related invoice counts
    // as 0, and a null TIPO passes the NOT IN, which would otherwise reject it. The invoice's key
    // is an added guard, so a row of another invoice is not deleted.
    q.paramByName(QStringLiteral("ID")).setAsFloat(proprio);
    q.paramByName(QStringLiteral("NOTA")).setAsFloat(nota());
    q.execSQL();
}

// Saves through the base handler and then, for outgoing invoices, removes the row that stood for a
// whole load.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::B_GravaClick()
{
    // Taken before the save, since the base handler may leave the dataset on another row.
    const double proprio = row().fieldByName(QStringLiteral("ID_NOTA_ENTRADA_DOCUMENTOS")).asFloat();
    TF_DetailGridComum::B_GravaClick();
    // Runs after the base handler, so an exception raised while saving leaves the load's row in
    // place. If the saved row relates an outgoing invoice itself, the condition of the delete
    // spares it.
    if (cabecalho().fieldByName(QStringLiteral("TIPO_DOCUMENTOS_RELACIONADOS")).asString() == QLatin1String("NS"))
        removeMarcadorRomaneio(proprio);
}
