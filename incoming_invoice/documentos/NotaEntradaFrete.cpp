/*
 * Fills two tabs of the invoice editor: one links a freight invoice to the goods invoices that
 * share its cost, the other edits the freight type, transport modality, carrier and volumes of the
 * invoice header. Both hang on the editor's header dataset. The freight tab keeps its links in a
 * dataset of its own, whose insert and post hooks complete and check each row the dialog writes.
 * The transport tab binds its controls straight to the header, and its exit handlers look up a
 * typed code and copy the related columns beside it. Reading waits for FormShow, which leaves the
 * lists unread for an editor without a screen.
 */
#include "incoming_invoice/documentos/NotaEntradaFrete.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "incoming_invoice/AbasNotaEntrada.h"
#include "incoming_invoice/EditorSemTela.h"
#include "incoming_invoice/documentos/U_Nota_Entrada_Frete_Novo.h"
#include "platform/db/Errors.h"
#include "platform/text/Format.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"
#include "shell/C_Comum.h"
#include "shell/C_PesquisaGlobal.h"
#include "shell/U_KORVA.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <vector>

using namespace platform;
namespace ui = platform::ui;
using platform::db::Dataset;

namespace nota_entrada {

// The CODIGO returned here is the value the freight-type box stores in TIPO_FRETE: modality 0
// becomes 'C', 1 becomes 'F', and the others keep their number as text. The first character of the
// XML version decides the rows. A null version counts as '3.10', whose '3' leaves only the six
// listed codes, while '4.00' lets every row of the table through.
QString SqlModalidadesFrete()
{
    return QStringLiteral(
        "SELECT CASE M.CODIGO WHEN 0 THEN 'C' WHEN 1 THEN 'F' ELSE TO_CHAR(M.CODIGO) END CODIGO,"
        "       SUBSTR(M.CODIGO || ' - ' || M.DESCRICAO, 1, 120) DESCRICAO"
        "  FROM korva_fis.modalidade_frete_nfe M"
        " WHERE M.CODIGO IN (0, 1, 2, 3, 4, 9)"
        "    OR SUBSTR(NVL(:VERSAO_XML_NFE, '3.10'), 1, 1) IN ('4', '5', '6', '7', '8', '9')"
        " ORDER BY M.CODIGO");
}

} // namespace nota_entrada

namespace {

// A missing header counts as not being edited, so the exit handlers can call this without a null
// test of their own.
bool emEdicao(Dataset* h) { return h && h->isEditing(); }

void salvaCabecalho(TF_Nota_Entrada_Detalhe_Novo& e)
{
    // Without a header there is nothing to store, and SalvaCabecalho takes a reference, so the
    // null case has to stop here.
    if (Dataset* h = e.Cabecalho())
        SalvaCabecalho(e, *h);
}

} // namespace

// ---------------------------------------------------------------- freight apportionment

void AbaFrete::Registra() { RegistraAbaUmaVez<AbaFrete>(); }

// Finds the tab through the per-editor registry that the constructor enters and the destructor
// leaves, so a result must not be kept beyond the life of the editor's tab.
AbaFrete* AbaFrete::DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e) { return AbasPorEditor<AbaFrete>::Do(e); }

AbaFrete::AbaFrete(TF_Nota_Entrada_Detalhe_Novo& e) : m_e(e)
{
    AbasPorEditor<AbaFrete>::Entra(e, this);
    // Taken during construction and kept, because FormShow runs later and needs to know how the
    // editor was built.
    m_semTela = nota_entrada::ConstruindoSemTela();
    // Inner joins: a goods invoice without supplier does not show.
    Q_Frete_Nota.setSql(QStringLiteral(
        "SELECT F.SEQUENCIAL_FRETE_NOTA_ENTRADA, F.SEQUENCIAL_NOTA_FRETE, F.SEQUENCIAL_NOTA_ENTRADA,"
        "       N.NOTA_ENTRADA, N.SERIE, N.ESPECIE, N.DATA_ENTRADA, N.VALOR_TOTAL, FO.RAZAO_SOCIAL, FO.CODIGO_FORNECEDOR"
        "  FROM korva_mat.frete_nota_entrada F"
        "  JOIN korva_mat.nota_entrada N ON N.SEQUENCIAL_NOTA_ENTRADA = F.SEQUENCIAL_NOTA_ENTRADA"
        "  JOIN korva_mat.fornecedor FO ON FO.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"
        " WHERE F.SEQUENCIAL_NOTA_FRETE = :SEQUENCIAL_NOTA_ENTRADA ORDER BY F.SEQUENCIAL_FRETE_NOTA_ENTRADA"));
    // Posted rows are held in the dataset's cache first. The statements below write them, since
    // the select joins three tables while only korva_mat.frete_nota_entrada may change.
    Q_Frete_Nota.setCachedUpdates(true);
    Upd_Frete_Nota.insertSQL().setText(QStringLiteral(
        "INSERT INTO korva_mat.frete_nota_entrada (sequencial_frete_nota_entrada, sequencial_nota_frete, sequencial_nota_entrada)"
        " VALUES (:SEQUENCIAL_FRETE_NOTA_ENTRADA, :SEQUENCIAL_NOTA_FRETE, :SEQUENCIAL_NOTA_ENTRADA)"));
    // The OLD_ parameter carries the key as it was read, so the statement still finds its row if
    // the key field was edited in the meantime.
    Upd_Frete_Nota.modifySQL().setText(QStringLiteral(
        "UPDATE korva_mat.frete_nota_entrada SET sequencial_nota_frete = :SEQUENCIAL_NOTA_FRETE,"
        " sequencial_nota_entrada = :SEQUENCIAL_NOTA_ENTRADA WHERE sequencial_frete_nota_entrada = :OLD_SEQUENCIAL_FRETE_NOTA_ENTRADA"));
    Upd_Frete_Nota.deleteSQL().setText(QStringLiteral(
        "DELETE FROM korva_mat.frete_nota_entrada WHERE sequencial_frete_nota_entrada = :OLD_SEQUENCIAL_FRETE_NOTA_ENTRADA"));
    Q_Frete_Nota.setUpdateObject(&Upd_Frete_Nota);
    // The fields are looked up once the dataset is open, and findField is tested because it may
    // return nothing; the format has to be set again at each opening.
    Q_Frete_Nota.afterOpen = [this](Dataset&) {
        if (db::Field* f = Q_Frete_Nota.findField(QStringLiteral("VALOR_TOTAL"))) f->displayFormat = QStringLiteral("###,###,##0.00");
    };
    // These hooks sit on the dataset and not on the buttons, so they also run for rows that the
    // dialog inserts and posts.
    Q_Frete_Nota.afterInsert = [this](Dataset&) { Q_Frete_NotaAfterInsert(); };
    Q_Frete_Nota.beforePost = [this](Dataset&) { Q_Frete_NotaBeforePost(); };
    // An editor nobody sees gets the tab's buttons, grid, dialog and menu at its first show.
    if (!m_semTela)
        Monta();
}

// Builds the visible half of the freight tab. The constructor calls it for a normal editor and
// FormShow calls it again, which is the first real call for an editor that was built without a
// screen.
void AbaFrete::Monta()
{
    // The button pointer doubles as the mark that the tab is built; a second run would add another
    // bar, grid and dialog to the same sheet.
    if (B_Adiciona_Nota)
        return;
    TF_Nota_Entrada_Detalhe_Novo& e = m_e;
    QWidget* aba = e.component<platform::ui::TabSheet>("TabSheetFrete");
    auto* barra = new QHBoxLayout;
    B_Adiciona_Nota = new ui::SpeedButton(aba, QStringLiteral("B_Adiciona_Nota"), QStringLiteral("Adiciona"));
    B_Adiciona_Nota->setToolTip(QStringLiteral("Adiciona registro "));
    B_Exclui_Nota = new ui::SpeedButton(aba, QStringLiteral("B_Exclui_Nota"), QStringLiteral("Exclui"));
    B_Exclui_Nota->setToolTip(QStringLiteral("Exclui registro "));
    barra->addWidget(B_Adiciona_Nota);
    barra->addWidget(B_Exclui_Nota);
    barra->addStretch();
    // The cast relies on the sheet having a box layout; another kind of layout would make it
    // invalid.
    static_cast<QBoxLayout*>(aba->layout())->addLayout(barra);
    view_FreteNota = new ui::Grid(aba, QStringLiteral("view_FreteNota"));
    view_FreteNota->setDataSource(&DS_Frete_Nota);
    // The grid only shows the links: they are added through the dialog and removed with the
    // buttons.
    view_FreteNota->setReadOnly(true);
    // Field names are plain ASCII, but the titles hold accents such as "Série", which is why the
    // loop decodes the two with different functions.
    const std::pair<const char*, const char*> colunas[] = {{"ESPECIE", "Esp."}, {"NOTA_ENTRADA", "Nota Entrada"}, {"SERIE", "Série"},
                                                           {"CODIGO_FORNECEDOR", "Fornecedor"}, {"RAZAO_SOCIAL", "Razão Social"},
                                                           {"VALOR_TOTAL", "Valor"}};
    for (const auto& [campo, titulo] : colunas) view_FreteNota->addColumn(QString::fromLatin1(campo), QString::fromUtf8(titulo));
    aba->layout()->addWidget(view_FreteNota);
    // The dialog gets the same data source as the grid, so both work on the current row of
    // Q_Frete_Nota.
    F_Nota_Entrada_Frete_Novo = new TF_Nota_Entrada_Frete_Novo(&e, &DS_Frete_Nota);

    // The grid's menu and its keys act on this grid alone.
    MenuDaGrade(e, view_FreteNota, "PopupFrete",
                {{"AdicionaFrete1", "Adiciona", QKeySequence(Qt::Key_Insert), B_Adiciona_Nota},
                 {"ExcluiFrete1", "Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete), B_Exclui_Nota}});
    AoClicar(B_Adiciona_Nota, aba, [this] { B_Adiciona_NotaClick(); });
    AoClicar(B_Exclui_Nota, aba, [this] { B_Exclui_NotaClick(); });
}

AbaFrete::~AbaFrete() { AbasPorEditor<AbaFrete>::Sai(m_e); }

// Reads the links of the invoice in the header. The query is closed before its parameter changes
// and opened again, so the rows belong to the current key; with no header it asks for key 0.
void AbaFrete::AbreFretes()
{
    Dataset* h = m_e.Cabecalho();
    Q_Frete_Nota.close();
    Q_Frete_Nota.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))
        .setAsFloat(h ? h->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat() : 0);
    Q_Frete_Nota.open();
}

void AbaFrete::FormShow()
{
    // For an editor nobody sees, this return skips both the building of the controls and the
    // reading of the links.
    if (nota_entrada::SemTela(m_e, m_semTela))
        return;
    Monta();
    AbreFretes();
}

void AbaFrete::ativaDesativaTela(bool Ativa)
{
    // Until Monta has run there are no buttons to switch, and a call that comes that early has no
    // effect.
    if (!B_Adiciona_Nota)
        return;
    B_Adiciona_Nota->setEnabled(Ativa);
    B_Exclui_Nota->setEnabled(Ativa);
}

// Adds a link through the dialog. The handler tests the button's enabled state itself, so a call
// that does not come from a mouse click is refused as well while the tab is locked.
void AbaFrete::B_Adiciona_NotaClick()
{
    if (!B_Adiciona_Nota || !B_Adiciona_Nota->isEnabled()) return;
    // The header is saved before the dialog opens because the new link stores the header's key as
    // its freight invoice, and Q_Frete_NotaAfterInsert reads that key.
    salvaCabecalho(m_e);
    Dataset* h = m_e.Cabecalho();
    // The dialog receives the invoice's company before it starts a record; 0 stands for no header.
    F_Nota_Entrada_Frete_Novo->setEmpresa(h ? h->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat() : 0);
    F_Nota_Entrada_Frete_Novo->NovoRegistro(Q_Frete_Nota);
    // Reading again brings in the columns that come from the joins, such as the supplier's name
    // and the invoice total, which the insert statement does not write.
    AbreFretes();
}

void AbaFrete::B_Exclui_NotaClick()
{
    // The closed and empty cases are turned away because there would be no current row to delete.
    if (!B_Exclui_Nota || !B_Exclui_Nota->isEnabled() || !Q_Frete_Nota.active() || Q_Frete_Nota.isEmpty()) return;
    F_Nota_Entrada_Frete_Novo->ExcluiRegistro(Q_Frete_Nota);
}

// Completes a new link with its own key from the sequence and with this invoice as the freight
// side. The goods invoice stays empty until the dialog supplies it, which Q_Frete_NotaBeforePost
// checks. The header must be open at this point.
void AbaFrete::Q_Frete_NotaAfterInsert()
{
    Q_Frete_Nota.fieldByName(QStringLiteral("SEQUENCIAL_FRETE_NOTA_ENTRADA"))
        .setAsFloat(ProximoSequencial(QStringLiteral("korva_mat.SQ_FRETE_NOTA_ENTRADA")));
    Q_Frete_Nota.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_FRETE"))
        .setAsFloat(m_e.Cabecalho()->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat());
}

// Last gate before a link is stored: it refuses a row without a goods invoice and asks for
// confirmation when the entry dates of the two invoices differ. db::abort leaves the method and
// stops the post, so the row is not accepted.
void AbaFrete::Q_Frete_NotaBeforePost()
{
    // A link without a goods invoice would never show in the grid: it is refused.
    if (Q_Frete_Nota.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).isNull()) {
        ui::dialogs().warning(QStringLiteral("Nota de entrada não encontrada para o fornecedor e o número informados!"));
        db::abort();
    }
    db::Query q(QStringLiteral("SELECT NOTA_ENTRADA, DATA_ENTRADA FROM korva_mat.nota_entrada WHERE SEQUENCIAL_NOTA_ENTRADA = :1"));
    q.param(0).setAsFloat(Q_Frete_Nota.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat());
    q.open();
    Dataset* h = m_e.Cabecalho();
    const QDateTime entrada = q.fieldByName(QStringLiteral("DATA_ENTRADA")).asDateTime();
    if (entrada != h->fieldByName(QStringLiteral("DATA_ENTRADA")).asDateTime()) {
        const QString texto = QStringLiteral("A nota entrada %1 a qual irá fazer o rateio possui data entrada %2 diferente da nota do frete %3, deseja prosseguir ?")
                                  .arg(q.fieldByName(QStringLiteral("NOTA_ENTRADA")).asString(), entrada.toString(QStringLiteral("dd/MM/yyyy")),
                                       h->fieldByName(QStringLiteral("DATA_EMISSAO")).asDateTime().toString(QStringLiteral("dd/MM/yyyy")));
        // Only an explicit Yes lets the post go on; closing the question in another way stops it
        // just like No.
        if (ui::dialogs().confirm(texto) != ui::ModalResult::Yes) db::abort();
    }
}

// ---------------------------------------------------------------- transport

void AbaTransporte::Registra() { RegistraAbaUmaVez<AbaTransporte>(); }

AbaTransporte* AbaTransporte::DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e) { return AbasPorEditor<AbaTransporte>::Do(e); }

// Builds the transport controls at once, even for an editor without a screen, because the exit
// handlers use them. Only the reading of the freight-type list is left to FormShow.
AbaTransporte::AbaTransporte(TF_Nota_Entrada_Detalhe_Novo& e) : m_e(e)
{
    AbasPorEditor<AbaTransporte>::Entra(e, this);
    m_semTela = nota_entrada::ConstruindoSemTela();
    Q_ModalidadeFrete.setSql(nota_entrada::SqlModalidadesFrete());
    QWidget* p = e.component<platform::ui::Panel>("PnlTransporte");
    auto* l = static_cast<QBoxLayout*>(p->layout());
    // Creates an edit box bound to a header field, so what is typed goes into the invoice itself
    // and is stored with the header.
    auto ligado = [&](const char* nome, const char* campo) {
        auto* w = new ui::DBEdit(p, QString::fromLatin1(nome));
        w->setDataSource(e.DS_Nota_Entrada());
        w->setDataField(QString::fromLatin1(campo));
        return w;
    };
    // Same binding for display only: these texts show the descriptions that the exit handlers copy
    // into the header.
    auto texto = [&](const char* nome, const char* campo) {
        auto* w = new ui::DBText(p, QString::fromLatin1(nome));
        w->setDataSource(e.DS_Nota_Entrada());
        w->setDataField(QString::fromLatin1(campo));
        return w;
    };
    // Counts the widgets placed at the front of the panel, ahead of those it already holds. The
    // value is used again below to decide where the upper row ends, so a control meant for that
    // row has to go through poe.
    int i = 0;
    auto poe = [&](QWidget* w) { l->insertWidget(i++, w); };
    poe(new ui::Label(p, QStringLiteral("lbTipoFrete"), QStringLiteral("Modalidade Frete")));
    cbTipoFrete = new ui::DBLookupComboBox(p, QStringLiteral("cbTipoFrete"));
    cbTipoFrete->setDataSource(e.DS_Nota_Entrada());
    // TIPO_FRETE receives the CODIGO of the chosen row, so a stored value is shown with its
    // description only if SqlModalidadesFrete returns that same code, for example 'C' and not '0'.
    cbTipoFrete->setDataField(QStringLiteral("TIPO_FRETE"));
    cbTipoFrete->setListSource(&DS_ModalidadeFrete);
    cbTipoFrete->setKeyField(QStringLiteral("CODIGO"));
    cbTipoFrete->setListField(QStringLiteral("DESCRICAO"));
    poe(cbTipoFrete);
    poe(new ui::Label(p, QStringLiteral("lbModalidade"), QStringLiteral("Modalidade Transporte")));
    DBEdit17 = ligado("DBEdit17", "CODIGO_MODALIDADE_TRANSPORTE");
    poe(DBEdit17);
    b_modalidade = new ui::SpeedButton(p, QStringLiteral("b_modalidade"), QStringLiteral("..."));
    poe(b_modalidade);
    DBTextModalidade = texto("DBTextModalidade", "DESCRICAO_MODALIDADE_TRANSP");
    poe(DBTextModalidade);
    poe(new ui::Label(p, QStringLiteral("lbTransportadora"), QStringLiteral("Transportadora")));
    DBEdit13 = ligado("DBEdit13", "SEQUENCIAL_TRANSPORTADORA");
    poe(DBEdit13);
    b_transportadora = new ui::SpeedButton(p, QStringLiteral("b_transportadora"), QStringLiteral("..."));
    poe(b_transportadora);
    DBTextTransportadora = texto("DBTextTransportadora", "RAZAO_SOCIAL");
    poe(DBTextTransportadora);
    DBEditUFPlaca = ligado("DBEditUFPlaca", "UF_PLACA");
    // Added at the end without raising i, which puts it in the lower row after the widgets the
    // panel already had.
    l->addWidget(DBEditUFPlaca);
    // Two rows: the freight type, modality and carrier above, the plate and cities below,
    // so that the transport tab stays inside a 1366-pixel screen (one row was 1,600 wide).
    {
        std::vector<QLayoutItem*> itens;
        // takeAt hands each item over to the caller, so deleting the old layout afterwards
        // destroys neither the items nor the widgets, which remain children of the panel.
        while (QLayoutItem* it = l->takeAt(0))
            itens.push_back(it);
        const QMargins margens = l->contentsMargins();
        const int espaco = l->spacing();
        // A widget accepts one layout at a time, so the old one must go before the new one is
        // created. Margins and spacing were copied first, and l, and with it poe, cannot be used
        // from here on.
        delete l;
        auto* colunas = new QVBoxLayout(p);
        colunas->setContentsMargins(margens);
        colunas->setSpacing(espaco);
        auto* acima = new QHBoxLayout;
        auto* abaixo = new QHBoxLayout;
        colunas->addLayout(acima);
        colunas->addLayout(abaixo);
        // Ten widgets went through poe, so i is 10: items 0 to 9 go to the upper row and the rest
        // to the lower one. If the panel already held three items, those are 10 to 12 and the
        // plate's state is 13. The order within each row is kept.
        for (size_t k = 0; k < itens.size(); ++k)
            (int(k) < i ? acima : abaixo)->addItem(itens[k]);
        // The stretch takes the spare width, which keeps the controls of both rows together on the
        // left.
        acima->addStretch(1);
        abaixo->addStretch(1);
    }
    // Codes take the width of a code: the transport row stays inside a 1366-pixel screen.
    DBEdit17->setFixedWidth(50);
    DBEdit13->setFixedWidth(70);
    DBEditUFPlaca->setFixedWidth(40);
    DBTextModalidade->setMinimumWidth(40);
    DBTextTransportadora->setMinimumWidth(40);
    // Sizes the box by a fixed number of characters instead of its longest entry, since a
    // description can reach 120 characters and would widen the whole row.
    cbTipoFrete->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbTipoFrete->setMinimumContentsLength(24);
    QWidget* v = e.component<platform::ui::Panel>("PnlQuantVol");
    // Unlike PnlTransporte, this panel gets its layout here, so it must not have one already.
    auto* lv = new QHBoxLayout(v);
    lv->addWidget(new ui::Label(v, QStringLiteral("lbQuantidadeVolumes"), QStringLiteral("Volumes")));
    DBEditQuantidadeVolumes = new ui::DBEdit(v, QStringLiteral("DBEditQuantidadeVolumes"));
    DBEditQuantidadeVolumes->setDataSource(e.DS_Nota_Entrada());
    DBEditQuantidadeVolumes->setDataField(QStringLiteral("QUANTIDADE_VOLUMES"));
    lv->addWidget(DBEditQuantidadeVolumes);
    lv->addWidget(new ui::Label(v, QStringLiteral("lbEspecieVolumes"), QStringLiteral("Espécie")));
    DBEditEspecieVolumes = new ui::DBEdit(v, QStringLiteral("DBEditEspecieVolumes"));
    DBEditEspecieVolumes->setDataSource(e.DS_Nota_Entrada());
    DBEditEspecieVolumes->setDataField(QStringLiteral("ESPECIE_VOLUMES"));
    lv->addWidget(DBEditEspecieVolumes);
    DBEditQuantidadeVolumes->setFixedWidth(60);
    DBEditEspecieVolumes->setFixedWidth(90);

    // F3 clicks the search button when it is enabled.
    DBEdit17->setSearchButton(b_modalidade);
    DBEdit13->setSearchButton(b_transportadora);
    // Leaving a code box runs the lookup. The search handlers call the same methods after they
    // write a code, so both ways of entering one pass the same checks.
    DBEdit17->OnExit = [this] { DBEdit17Exit(); };
    DBEdit13->OnExit = [this] { DBEdit13Exit(); };
    AoClicar(b_modalidade, p, [this] { b_modalidadeClick(); });
    AoClicar(b_transportadora, p, [this] { b_transportadoraClick(); });
}

AbaTransporte::~AbaTransporte() { AbasPorEditor<AbaTransporte>::Sai(m_e); }

// Loads the freight types allowed for the company's XML version, which is read from
// korva_ven.parametros with company 0 when there is no header. The box is reloaded last because it
// takes its entries from the query just opened.
void AbaTransporte::AbreModalidadesFrete()
{
    Dataset* h = m_e.Cabecalho();
    db::Query versao(QStringLiteral("SELECT VERSAO_XML_NFE FROM korva_ven.parametros WHERE CODIGO_EMPRESA = :1"));
    versao.param(0).setAsFloat(h ? h->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat() : 0);
    versao.open();
    Q_ModalidadeFrete.close();
    Q_ModalidadeFrete.paramByName(QStringLiteral("VERSAO_XML_NFE"))
        .setAsString(versao.isEmpty() ? QString() : versao.fieldByName(QStringLiteral("VERSAO_XML_NFE")).asString());
    Q_ModalidadeFrete.open();
    cbTipoFrete->reload();
}

void AbaTransporte::FormShow()
{
    // Nobody sees the freight-type box: its list is not read (the box writes no choice of its own).
    if (nota_entrada::SemTela(m_e, m_semTela))
        return;
    AbreModalidadesFrete();
}

// Lets the user pick a modality in the global search and then treats the code as if it had been
// typed.
void AbaTransporte::b_modalidadeClick()
{
    if (!F_PesquisaGlobal) return;
    F_PesquisaGlobal->Query().setSql(QStringLiteral(
        "SELECT codigo_modalidade_transporte \"Código\", descricao \"Descrição\" FROM korva_mat.modalidade_transporte"
        " WHERE UPPER(descricao) LIKE :WordSearch ORDER BY codigo_modalidade_transporte"));
    // The code is the first column of this search; the number has to follow if the order of the
    // columns changes.
    F_PesquisaGlobal->setResultField(1);
    F_PesquisaGlobal->setWordSearch(true);
    const QVariant codigo = F_PesquisaGlobal->Open();
    Dataset* h = m_e.Cabecalho();
    // An invalid or null result means that nothing was chosen, and the header is left untouched,
    // without even entering edit mode.
    if (!codigo.isValid() || db::isNull(codigo) || !h) return;
    // Edit mode is needed both for writing the field and for DBEdit17Exit, which returns at once
    // when the header is not being edited.
    if (!h->isEditing()) h->edit();
    h->fieldByName(QStringLiteral("CODIGO_MODALIDADE_TRANSPORTE")).setValue(codigo);
    DBEdit17Exit();
}

// Turns the typed modality code into its id, description and plate flag on the header. It does
// nothing outside edit mode, so merely passing through the box of an invoice being viewed changes
// nothing.
void AbaTransporte::DBEdit17Exit()
{
    Dataset* h = m_e.Cabecalho();
    if (!emEdicao(h)) return;
    const QString codigo = h->fieldByName(QStringLiteral("CODIGO_MODALIDADE_TRANSPORTE")).asString().trimmed();
    // An emptied code also removes what was derived from it, so the header does not keep the id
    // and description of the former modality.
    if (codigo.isEmpty()) {
        h->fieldByName(QStringLiteral("ID_MODALIDADE_TRANSPORTE")).clear();
        h->fieldByName(QStringLiteral("DESCRICAO_MODALIDADE_TRANSP")).clear();
        h->fieldByName(QStringLiteral("UTILIZA_PLACA")).setAsInteger(0);
        return;
    }
    db::Query q(QStringLiteral("SELECT ID_MODALIDADE_TRANSPORTE, DESCRICAO, UTILIZA_PLACA FROM korva_mat.modalidade_transporte"
                               " WHERE CODIGO_MODALIDADE_TRANSPORTE = :1"));
    q.param(0).setAsString(codigo);
    q.open();
    if (q.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Modalidade de Transporte não encontrada!"));
        // The focus goes back to the box before db::abort, since nothing after that call runs. The
        // id and description are not yet touched at this point.
        ui::focusControl(DBEdit17);
        db::abort();
    }
    h->fieldByName(QStringLiteral("ID_MODALIDADE_TRANSPORTE")).setValue(q.fieldByName(QStringLiteral("ID_MODALIDADE_TRANSPORTE")).value());
    h->fieldByName(QStringLiteral("DESCRICAO_MODALIDADE_TRANSP")).setValue(q.fieldByName(QStringLiteral("DESCRICAO")).value());
    h->fieldByName(QStringLiteral("UTILIZA_PLACA")).setValue(q.fieldByName(QStringLiteral("UTILIZA_PLACA")).value());
    // Called last, when the header already carries the UTILIZA_PLACA of the new modality.
    m_e.ExibePlacaVeiculo();
}

void AbaTransporte::b_transportadoraClick()
{
    if (!F_PesquisaGlobal) return;
    F_PesquisaGlobal->Query().setSql(QStringLiteral(
        "SELECT Razao_Social \"Razão Social\", Sequencial_Transportadora \"Código\" FROM korva_ven.Transportadora"
        " WHERE UPPER(Razao_Social) LIKE :WordSearch ORDER BY Razao_Social"));
    // Here the name is listed first and the code second, so the result is column 2, unlike the
    // modality search.
    F_PesquisaGlobal->setResultField(2);
    F_PesquisaGlobal->setWordSearch(true);
    const QVariant codigo = F_PesquisaGlobal->Open();
    Dataset* h = m_e.Cabecalho();
    if (!codigo.isValid() || db::isNull(codigo) || !h) return;
    // Without edit mode DBEdit13Exit would return before looking up the carrier.
    if (!h->isEditing()) h->edit();
    h->fieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA")).setValue(codigo);
    DBEdit13Exit();
}

// Looks up the typed carrier and copies its name and plate to the header. A disabled search button
// marks the carrier as locked, and then nothing is looked up or overwritten even while the header
// is in edit mode.
void AbaTransporte::DBEdit13Exit()
{
    Dataset* h = m_e.Cabecalho();
    if (!emEdicao(h) || !b_transportadora->isEnabled()) return;
    const double codigo = h->fieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA")).asFloat();
    // Zero or a negative number means no carrier: the name is cleared, while the plate and its
    // state stay as they are.
    if (codigo <= 0) {
        h->fieldByName(QStringLiteral("RAZAO_SOCIAL")).clear();
        return;
    }
    db::Query q(QStringLiteral("SELECT RAZAO_SOCIAL, PLACA_VEICULO, UF_PLACA, ID_ENTIDADE FROM korva_ven.transportadora"
                               " WHERE SEQUENCIAL_TRANSPORTADORA = :1"));
    q.param(0).setAsFloat(codigo);
    q.open();
    if (q.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Tranportadora não encontrada ou não cadastrada!"));
        ui::focusControl(DBEdit13);
        db::abort();
    }
    // The carrier's registered plate and state replace whatever the header held, including values
    // typed by hand, each time the box is left in edit mode with a valid code.
    h->fieldByName(QStringLiteral("PLACA_VEICULO")).setValue(q.fieldByName(QStringLiteral("PLACA_VEICULO")).value());
    h->fieldByName(QStringLiteral("UF_PLACA")).setValue(q.fieldByName(QStringLiteral("UF_PLACA")).value());
    h->fieldByName(QStringLiteral("RAZAO_SOCIAL")).setValue(q.fieldByName(QStringLiteral("RAZAO_SOCIAL")).value());
    // Any answer other than 1 counts as inactive; the user is told and db::abort ends the handler.
    if (EntidadeAtiva(q.fieldByName(QStringLiteral("ID_ENTIDADE")).asFloat()) != 1) {
        ui::dialogs().error(QStringLiteral("Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! "));
        db::abort();
    }
}
