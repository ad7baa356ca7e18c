// TF_Titulo_Pagar_Detalhe: the header's searches (company, collecting place, species,
// supplier, contract, bank, currency), the collecting place by user, the origin group's
// handlers with the unlinking of the title's invoices, and the show-time locks of forecast,
// "METODO_C" and working-capital titles.
#include "payables/janelas/U_Titulo_Pagar_Detalhe.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe_p.h"
#include "payables/ApoioJanelas.h"

#include "payables/titulos/RegrasTituloPagar.h"
#include "payables/janelas/U_Titulo_Pagar.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/PageControl.h"
#include "shell/C_Comum.h"
#include "shell/C_PesquisaGlobal.h"
#include "shell/C_PesquisaGlobal5.h"
#include "shell/U_KORVA.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace db = platform::db;
namespace ui = platform::ui;
using platform::db::DatasetState;
using platform::db::Field;
using platform::ui::ModalResult;
using platform::ui::MsgKind;

namespace {

using payables::apoio::conexao;

using payables::apoio::vazio;

// Tells a picked value from a cancelled search. The empty QVariant that escolheEm and escolheEm5
// return without a dialog is invalid and counts as not chosen.
bool escolhido(const QVariant& v) { return v.isValid() && !db::isNull(v); }

using payables::apoio::kBranco;
using payables::apoio::kCinza;
const QColor kMenu(0xF0, 0xF0, 0xF0);    // clMenu

// Reads the enabled state at the moment of the call, so it has to run after the last setEnabled on
// the widget.
void pinta(QWidget* w) { ui::setBackground(w, w->isEnabled() ? kBranco : kCinza); }

// Puts a search button to the right of an edit of a form layout, in the edit's row.
void botaoAoLado(QWidget* edit, ui::SpeedButton* botao)
{
    // A form that does not hold the edit gives no row, and the search goes on. If no form holds
    // it, the button stays unplaced.
    for (QFormLayout* form : edit->parentWidget()->findChildren<QFormLayout*>()) {
        int linha = -1;
        QFormLayout::ItemRole papel;
        form->getWidgetPosition(edit, &linha, &papel);
        if (linha < 0) continue;
        // takeRow removes the row without deleting its widgets. The label is fetched from its item
        // first, since the two deletes below free the layout items while label and edit live on.
        QFormLayout::TakeRowResult r = form->takeRow(linha);
        QWidget* rotulo = r.labelItem ? r.labelItem->widget() : nullptr;
        delete r.labelItem;
        delete r.fieldItem;
        auto* h = new QHBoxLayout;
        h->addWidget(edit);
        h->addWidget(botao);
        if (rotulo) form->insertRow(linha, rotulo, h);
        else form->insertRow(linha, QString(), h);
        // The row has been rebuilt, and the edit now sits inside a nested layout, so there is
        // nothing left to look for.
        return;
    }
}

// The shared search dialog on a statement with bound values: column `resultado` of the
// chosen row, null when cancelled (or when the program has no dialog).
QVariant escolheEm(const QString& sql, int resultado, bool palavra, const QVariantMap& valores = {})
{
    if (!F_PesquisaGlobal) return {};
    // The dialog object is shared between searches, so statement, result column and word mode are
    // set again on every call. The statement goes in before the values, which bind to its
    // parameters.
    F_PesquisaGlobal->Query().setSql(sql);
    for (auto it = valores.begin(); it != valores.end(); ++it) F_PesquisaGlobal->Query().paramByName(it.key()).setValue(it.value());
    // Columns count from 1: the species search selects description and code and passes 2 to get
    // the code.
    F_PesquisaGlobal->setResultField(resultado);
    F_PesquisaGlobal->setWordSearch(palavra);
    return F_PesquisaGlobal->Open();
}

// The search dialog that takes its statement whole (no parameters).
QVariant escolheEm5(const QString& sql, int resultado, int coluna, int operador)
{
    // Here resultado also counts from 1; the company list passes 1 for CODIGO_EMPRESA, its first
    // column. Values have to be written into the SQL text by the caller.
    if (!F_PesquisaGlobal5) return {};
    return F_PesquisaGlobal5->Open(sql, resultado, coluna, operador, pgStyle::pgWordSearch);
}

} // namespace

// Creates the search controls that join the header, then wires buttons, F3 keys and the origin
// group. It relies on Panel1, TabSheet1, RG_Origem and the header edits existing already.
void TF_Titulo_Pagar_Detalhe::montaPesquisasCabecalho()
{
    db::DataSource* ds = &d->Lista.DS_TituloPagar();
    // The contract of a contract title, beside the header's rows.
    auto* g = qobject_cast<QGridLayout*>(d->Panel1->layout());
    d->Label40 = new ui::Label(d->Panel1, QStringLiteral("Label40"), QStringLiteral("Contrato"));
    d->DBEdit18 = new ui::DBEdit(d->Panel1, QStringLiteral("DBEdit18"));
    d->DBEdit18->setDataSource(ds);
    d->DBEdit18->setDataField(QStringLiteral("ID_CONTRATO"));
    d->B_Contrato = new ui::SpeedButton(d->Panel1, QStringLiteral("B_Contrato"), QStringLiteral("..."));
    // If Panel1 has no grid layout the controls are still created, because later code uses them
    // without a null check; they just get no cell.
    if (g) {
        const int r = g->rowCount();
        g->addWidget(d->Label40, r, 0);
        g->addWidget(d->DBEdit18, r, 1);
        g->addWidget(d->B_Contrato, r, 2);
    }
    d->lblDocumento = new ui::Label(d->Panel1, QStringLiteral("lblDocumento"), QStringLiteral("Documento"));
    d->dbdtDocumento = new ui::DBEdit(d->Panel1, QStringLiteral("dbdtDocumento"));
    d->dbdtDocumento->setDataSource(ds);
    d->dbdtDocumento->setDataField(QStringLiteral("DOCUMENTO"));
    d->b_Matricula = new ui::SpeedButton(d->Panel1, QStringLiteral("b_Matricula"), QStringLiteral("..."));
    if (g) {
        // The count is read again because the contract row has just enlarged the grid. Starting
        // with 5 rows, the contract lands in row 5, the document in row 6 and Label32 in row 7.
        const int r = g->rowCount();
        g->addWidget(d->lblDocumento, r, 0);
        g->addWidget(d->dbdtDocumento, r, 1);
        g->addWidget(d->b_Matricula, r, 2);
    }
    // Hidden from the start; RG_OrigemChange shows the contract or the document controls once it
    // knows the title's origin.
    for (QWidget* w : std::initializer_list<QWidget*>{d->Label40, d->DBEdit18, d->B_Contrato, d->lblDocumento, d->dbdtDocumento, d->b_Matricula})
        w->setVisible(false);
    // The mark of the origins that bring invoices (M, T, A), shown with the invoices tab.
    d->Label32 = new ui::Label(d->Panel1, QStringLiteral("Label32"), QString());
    if (g) g->addWidget(d->Label32, g->rowCount(), 0, 1, 3);

    d->b_Banco = new ui::SpeedButton(d->TabSheet1, QStringLiteral("b_Banco"), QStringLiteral("..."));
    d->b_indice = new ui::SpeedButton(d->TabSheet1, QStringLiteral("b_indice"), QStringLiteral("..."));
    // Must follow the creation of the button, which is moved into the same row as its edit.
    botaoAoLado(d->DBEdit10, d->b_Banco);
    botaoAoLado(d->DBEdit4, d->b_indice);

    AoClicar(d->b_Empresa, this, [this] { b_EmpresaClick(); });
    AoClicar(d->B_Local, this, [this] { B_LocalClick(); });
    AoClicar(d->B_Especie, this, [this] { B_EspecieClick(); });
    AoClicar(d->b_Fornecedor, this, [this] { b_FornecedorClick(); });
    AoClicar(d->b_Banco, this, [this] { b_BancoClick(); });
    AoClicar(d->b_indice, this, [this] { b_indiceClick(); });
    AoClicar(d->B_Contrato, this, [this] { B_ContratoClick(); });
    AoClicar(d->b_Matricula, this, [this] { b_MatriculaClick(); });
    // F3 in a field clicks its search button while the button is enabled.
    for (const auto& [campo, botao] : std::initializer_list<std::pair<QWidget*, ui::SpeedButton*>>{
             {d->DBEdit20, d->b_Empresa}, {d->DBEdit13, d->B_Local}, {d->DBEdit15, d->B_Especie}, {d->DBEdit2, d->b_Fornecedor},
             {d->DBEdit10, d->b_Banco}, {d->DBEdit4, d->b_indice}, {d->DBEdit18, d->B_Contrato}, {d->dbdtDocumento, d->b_Matricula}})
        ui::connectSearchKey(campo, botao);
    d->DBEdit18->OnExit = [this] { DBEdit18Exit(); };

    // The origin group: its click, and entering and leaving it (the focus moving into or
    // out of its buttons).
    // The user's click (after the group wrote the value) and every change of the value,
    // also by the record moving.
    d->RG_Origem->OnUserClick = [this] { RG_OrigemClick(); };
    d->RG_Origem->OnClick = [this] { RG_OrigemChange(); };
    // The signal covers the whole application, so the handler works out by itself whether the
    // group is concerned. Passing this as context ends the connection when the window is
    // destroyed.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* agora) {
        // isAncestorOf does not count the widget itself, hence the separate comparison with the
        // group.
        const bool estava = antes && (antes == d->RG_Origem || d->RG_Origem->isAncestorOf(antes));
        const bool esta = agora && (agora == d->RG_Origem || d->RG_Origem->isAncestorOf(agora));
        // Moving between two buttons of the group makes both flags true and triggers neither
        // handler. The focus change that RG_OrigemExit may cause starts outside the group, so it
        // does not call the handler again.
        if (!estava && esta) RG_OrigemEnter();
        if (estava && !esta) ui::firewall([&] { RG_OrigemExit(); });
    });
}

// ------------------------------------------------------------------ searches

// The companies the user may work in, to pick one from.
static const QString kEmpresasPermitidas = QStringLiteral(
    "SELECT E.CODIGO_EMPRESA \"Código Empresa\", E.RAZAO_SOCIAL \"Razão Social\""
    " FROM korva_fis.empresa E WHERE E.CODIGO_EMPRESA IN (SELECT P.CODIGO_EMPRESA FROM korva.empresas_permitidas P)");

// Pattern shared by the searches with small differences: focus the field, ask the dialog, leave
// the row untouched on cancel, otherwise put it in edit, write the value and run the field's exit
// handler.
void TF_Titulo_Pagar_Detalhe::b_EmpresaClick()
{
    ui::focusControl(d->DBEdit20);
    const QVariant r = escolheEm5(kEmpresasPermitidas, 1, 2, 1);
    if (!escolhido(r)) return;
    if (!MainTable()->isEditing()) MainTable()->edit();
    MainTable()->fieldByName(QStringLiteral("CODIGO_EMPRESA")).setValue(r);
    // The value was written by code, without the user leaving the field, so the exit handler is
    // called directly.
    DBEdit20Exit();
}

// Offers the same permitted companies as b_EmpresaClick but writes the choice to
// CODIGO_EMPRESA_LOCAL.
void TF_Titulo_Pagar_Detalhe::B_LocalClick()
{
    ui::focusControl(d->DBEdit13);
    const QVariant r = escolheEm5(kEmpresasPermitidas, 1, 2, 1);
    if (!escolhido(r)) return;
    if (!MainTable()->isEditing()) MainTable()->edit();
    MainTable()->fieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL")).setValue(r);
    DBEdit13Exit();
}

void TF_Titulo_Pagar_Detalhe::B_EspecieClick()
{
    ui::focusControl(d->DBEdit15);
    // Lists only species granted to the current user. The user name is trimmed and put in upper
    // case here while the column is compared as stored: " user1 " is looked up as "USER1", so a
    // grant stored in lower case would not match.
    const QVariant r = escolheEm(QStringLiteral("SELECT E.DESCRICAO \"Descrição\", E.CODIGO_ESPECIE \"Código\""
                                                " FROM korva_fin.especie_titulo E WHERE EXISTS (SELECT 1 FROM korva_fin.especie_titulo_usuario U"
                                                " WHERE U.ID_ESPECIE_TITULO = E.SEQUENCIAL_ESPECIE_TITULO AND U.USUARIO = :USUARIO)"
                                                " ORDER BY E.DESCRICAO"),
                                 2, false, {{QStringLiteral("USUARIO"), UsuarioAtual().trimmed().toUpper()}});
    if (!escolhido(r)) return;
    if (!MainTable()->isEditing()) MainTable()->edit();
    MainTable()->fieldByName(QStringLiteral("CODIGO_ESPECIE")).setAsString(r.toString());
    DBEdit15Exit();
}

void TF_Titulo_Pagar_Detalhe::b_FornecedorClick()
{
    ui::focusControl(d->DBEdit2);
    // Offers only suppliers with SITUACAO 'A' that also have an entity row, since the inner join
    // drops the others. Result column 2 is the supplier code.
    const QVariant r = escolheEm5(QStringLiteral("SELECT F.RAZAO_SOCIAL \"Nome\", F.CODIGO_FORNECEDOR \"Código\", F.CGC \"CNPJ\","
                                                 " F.NOME_FANTASIA \"Nome Fantasia\" FROM korva_mat.fornecedor F"
                                                 " JOIN korva_ven.entidade V ON V.ID_ENTIDADE = F.ID_ENTIDADE WHERE F.SITUACAO = 'A'"),
                                  2, 1, 1);
    if (!escolhido(r)) return;
    if (!MainTable()->isEditing()) MainTable()->edit();
    // The field name comes from the edit's own binding, so the choice lands in whatever field
    // DBEdit2 is showing.
    MainTable()->fieldByName(d->DBEdit2->dataField()).setValue(r);
    DBEdit2Exit();
}

void TF_Titulo_Pagar_Detalhe::b_BancoClick()
{
    ui::focusControl(d->DBEdit10);
    // The :WordSearch parameter belongs to the word mode switched on by the last argument and gets
    // no value here. Changing one without the other would break the search.
    const QVariant r = escolheEm(QStringLiteral("SELECT NOME \"Banco\", CODIGO_BANCO \"Código\" FROM korva_fin.banco"
                                                " WHERE NOME LIKE :WordSearch ORDER BY NOME"),
                                 2, true);
    if (!escolhido(r)) return;
    if (!MainTable()->isEditing()) MainTable()->edit();
    MainTable()->fieldByName(QStringLiteral("CODIGO_BANCO")).setValue(r);
    DBEdit10Exit();
}

void TF_Titulo_Pagar_Detalhe::b_indiceClick()
{
    ui::focusControl(d->DBEdit4);
    // Without word mode or parameters the whole table is listed by description; result column 2 is
    // CODIGO_INDICE.
    const QVariant r = escolheEm(QStringLiteral("SELECT DESCRICAO \"Descricao\", CODIGO_INDICE \"Código\" FROM korva_fin.indice"
                                                " ORDER BY DESCRICAO"),
                                 2, false);
    if (!escolhido(r)) return;
    if (!MainTable()->isEditing()) MainTable()->edit();
    MainTable()->fieldByName(QStringLiteral("CODIGO_INDICE")).setValue(r);
    DBEdit4Exit();
}

void TF_Titulo_Pagar_Detalhe::B_ContratoClick()
{
    // The dialog takes its statement whole: the supplier goes in as its number.
    const Field& fornecedor = MainTable()->fieldByName(QStringLiteral("CODIGO_FORNECEDOR"));
    // With supplier 45 the condition becomes NVL(C.CODIGO_FORNECEDOR, 45) = 45, which admits that
    // supplier's contracts and those naming no supplier. A title without a supplier gets only the
    // latter. The cast to qint64 puts plain digits into the SQL, with no decimal point or
    // exponent.
    const QString doFornecedor = fornecedor.isNull() ? QStringLiteral("C.CODIGO_FORNECEDOR IS NULL")
                                                     : QStringLiteral("NVL(C.CODIGO_FORNECEDOR, %1) = %1").arg(qint64(fornecedor.asFloat()));
    const QVariant r = escolheEm5(
        QStringLiteral("SELECT C.CODIGO_EMPRESA \"Empresa\", C.ID_CONTRATO \"Contrato\","
                       " (SELECT F.RAZAO_SOCIAL FROM korva_mat.fornecedor F WHERE F.CODIGO_FORNECEDOR = NVL(C.CODIGO_FORNECEDOR,"
                       " TC.CODIGO_FORNECEDOR_TIT)) \"Fornecedor\", C.DATA_EMISSAO \"Emissão\", C.DATA_VENCIMENTO \"Vencimento\","
                       " C.VALOR \"Valor\" FROM korva_fin.contrato C JOIN korva_fin.tipo_contrato TC ON TC.ID_TIPO_CONTRATO = C.TIPO_CONTRATO"
                       " WHERE TC.TIPO IN ('FO', 'DP', 'CG') AND %1 ORDER BY C.ID_CONTRATO")
            .arg(doFornecedor),
        2, 2, 1);
    if (!escolhido(r)) return;
    if (!MainTable()->isEditing()) MainTable()->edit();
    // No exit handler runs here: the list was already narrowed by supplier, and DBEdit18Exit makes
    // its check when the user leaves the field.
    MainTable()->fieldByName(QStringLiteral("ID_CONTRATO")).setValue(r);
}

void TF_Titulo_Pagar_Detalhe::b_MatriculaClick()
{
    ui::focusControl(d->dbdtDocumento);
    // The dialog takes its statement whole: the company goes in as its number.
    const QVariant r = escolheEm5(
        QStringLiteral("SELECT M.ID_MATRICULA \"Matricula\", M.ANO \"Ano\", A.CODIGO_ALUNO \"Código\", A.NOME \"Aluno\","
                       " M.SITUACAO \"Situação\" FROM korva_acad.matricula M JOIN korva_acad.aluno A ON A.CODIGO_ALUNO = M.CODIGO_ALUNO"
                       " JOIN korva_acad.serie S ON S.ID_SERIE = M.ID_SERIE JOIN korva_acad.curso C ON C.ID_CURSO = S.ID_CURSO"
                       " WHERE C.CODIGO_EMPRESA = %1")
            .arg(qint64(MainTable()->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat())),
        1, 4, 1);
    if (!escolhido(r)) return;
    if (!MainTable()->isEditing()) MainTable()->edit();
    MainTable()->fieldByName(QStringLiteral("DOCUMENTO")).setAsString(r.toString());
}

// Checks the contract against the supplier for origin T alone; an empty contract is accepted. The
// P titles for which RG_OrigemChange shows the same field are not checked here.
void TF_Titulo_Pagar_Detalhe::DBEdit18Exit()
{
    db::Query& t = *MainTable();
    if (t.fieldByName(QStringLiteral("ORIGEM")).asString() != QLatin1String("T")) return;
    const Field& contrato = t.fieldByName(QStringLiteral("ID_CONTRATO"));
    if (contrato.isNull() || contrato.asString().trimmed().isEmpty()) return;
    if (payables::contratoDoFornecedor(conexao(), contrato.value(), t.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).value())) return;
    ui::dialogs().warning(QStringLiteral("Este contrato não pertence a este fornecedor !"));
    // The warning comes first, then the focus returns to the contract, and db::abort closes the
    // sequence once the user is back in the field to correct.
    ui::focusControl(d->DBEdit18);
    db::abort();
}

// Takes the collecting place from the parameter kept per company and user. A parameter row fixes
// the place and locks its controls; without one the user chooses freely. For origins other than M
// it changes nothing, not even the enabled state.
void TF_Titulo_Pagar_Detalhe::ajustaLocalCobranca()
{
    db::Query& t = *MainTable();
    if (!t.active() || t.fieldByName(QStringLiteral("ORIGEM")).asString() != QLatin1String("M")) return;
    db::Query q;
    // The left join keeps a parameter whose company row is absent; the place is then set with a
    // null name. User names are compared in upper case on both sides.
    q.setSql(QStringLiteral("SELECT P.CODIGO_EMPRESA_LOCAL, E.RAZAO_SOCIAL FROM korva_fin.parametro_local_cobranca P"
                            " LEFT JOIN korva_fis.empresa E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA_LOCAL"
                            " WHERE P.CODIGO_EMPRESA = :EMPRESA AND UPPER(P.USUARIO) = UPPER(:USUARIO)"));
    q.paramByName(QStringLiteral("EMPRESA")).setValue(t.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
    q.paramByName(QStringLiteral("USUARIO")).setAsString(UsuarioAtual());
    q.open();
    if (q.isEmpty()) {
        d->DBEdit13->setEnabled(true);
        d->B_Local->setEnabled(true);
        ui::setBackground(d->DBEdit13, kBranco);
        return;
    }
    Field& local = t.fieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL"));
    // A new title takes the parameter on every call, replacing what was there. An existing one
    // takes it only while its place is 0: with parameter 7, a stored 3 stays 3 and a 0 becomes 7.
    // In browse state nothing is written.
    if (t.state() == DatasetState::Insert || (t.isEditing() && local.asFloat() == 0)) {
        local.setValue(q.field(0).value());
        t.fieldByName(QStringLiteral("RAZAO_SOCIAL_LOCAL")).setValue(q.field(1).value());
    }
    // The lock applies in every state, even when the existing place was kept and differs from the
    // parameter.
    d->DBEdit13->setEnabled(false);
    d->B_Local->setEnabled(false);
    ui::setBackground(d->DBEdit13, kMenu);
}

// ------------------------------------------------------------------ origin group

void TF_Titulo_Pagar_Detalhe::RG_OrigemEnter()
{
    // Remembered on entering the group, not on each click. Entering at 0, clicking 1 and then
    // refusing the deletion at 4 goes back to 0, the value RG_OrigemClick restores.
    oldOrigem = d->RG_Origem->itemIndex();
}

// Handles the user's own choice, unlike RG_OrigemChange, which also follows record moves. It first
// adjusts tab and company controls to the new position, and then asks about invoices that no
// longer fit the origin.
void TF_Titulo_Pagar_Detalhe::RG_OrigemClick()
{
    db::Query& t = *MainTable();
    const int posicao = d->RG_Origem->itemIndex();
    // Positions 0 to 2 are the origins that bring invoices; -1, with nothing selected, is not one
    // of them.
    const bool mostraNotas = posicao >= 0 && posicao <= 2;
    d->TabSheet6->setTabVisible(mostraNotas);
    d->DBEdit20->setEnabled(!mostraNotas);
    // ajustaLocalCobranca further down acts only on the letter M, so the field must hold it by
    // then.
    if (posicao == 0 && t.isEditing()) t.fieldByName(QStringLiteral("ORIGEM")).setAsString(QStringLiteral("M"));
    // For an existing title the replication setting decides about the company field and overrides
    // what the position set just above.
    if (t.state() == DatasetState::Edit) {
        const bool replicacao = LeConfiguracao(QStringLiteral("utiliza_replicacao_dados")).toInt() == 1;
        d->DBEdit20->setEnabled(!replicacao);
        d->b_Empresa->setEnabled(!replicacao);
        ui::setReadOnly(d->DBEdit20, replicacao);
    }
    // The colours follow the enabled state, so they are set after both rules for the company field
    // have run.
    pinta(d->DBEdit2);
    pinta(d->DBEdit20);
    ajustaLocalCobranca();
    // This also returns for position -1. The question is asked only if the open invoice query has
    // rows to lose.
    if (posicao <= 2 || !d->Q_NotaEntrada.active() || d->Q_NotaEntrada.isEmpty()) return;
    // Leaving the invoice origins unlinks the title's invoices, at once and for good.
    if (ui::dialogs().message(MsgKind::Warning, QStringLiteral("As notas relacionadas ao título serão excluidas!\rConfirma a exclusão?"),
                              ui::Buttons::YesNo)
        == ModalResult::Yes) {
        const QVariant chave = t.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).value();
        db::Connection& c = conexao();
        // An invoice can be tied to the title by the title's own column or through due-date rows.
        // Both ties are removed before the single commit, so neither is left behind alone.
        c.execute(QStringLiteral("UPDATE korva_fin.titulo_pagar SET SEQUENCIAL_NOTA_ENTRADA = NULL WHERE SEQUENCIAL_TITULO_PAGAR = :1"), {chave});
        c.execute(QStringLiteral("DELETE FROM korva_mat.vencimentos_nota WHERE SEQUENCIAL_TITULO_PAGAR = :1"), {chave});
        c.commit();
        // Reopening reads the invoices again after the commit; the open result would still show
        // the unlinked ones.
        d->Q_NotaEntrada.close();
        d->Q_NotaEntrada.open();
        return;
    }
    // The user refused: the saved index is turned back into its letter through m_letras. The
    // bounds check covers an index of -1, saved when nothing was selected on entering.
    if (t.isEditing() && oldOrigem >= 0 && oldOrigem < m_letras.size())
        t.fieldByName(QStringLiteral("ORIGEM")).setAsString(m_letras.at(oldOrigem));
    d->RG_Origem->setItemIndex(oldOrigem);
    d->RG_Origem->update();
    ui::focusControl(d->RG_Origem);
}

// Works from the ORIGEM field and not from the group's position, so the visible controls match the
// record when it moves without a click.
void TF_Titulo_Pagar_Detalhe::RG_OrigemChange()
{
    // The group can report a change before the table exists or is open.
    if (!MainTable() || !MainTable()->active()) return;
    db::Query& t = *MainTable();
    const QString origem = t.fieldByName(QStringLiteral("ORIGEM")).asString();
    const bool comNotas = origem == QLatin1String("M") || origem == QLatin1String("T") || origem == QLatin1String("A");
    d->Label32->setVisible(comNotas);
    d->TabSheet6->setTabVisible(comNotas);
    const bool semCambio = t.fieldByName(QStringLiteral("CONTRATO_CAMBIO")).asFloat() == 0;
    // The contract shows for T, and for P only when the list is in its contract registration mode.
    // A nonzero CONTRATO_CAMBIO hides it in both cases.
    const bool contrato = (origem == QLatin1String("T") || (origem == QLatin1String("P") && d->Lista.v_CadastroContrato())) && semCambio;
    for (QWidget* w : std::initializer_list<QWidget*>{d->Label40, d->DBEdit18, d->B_Contrato}) w->setVisible(contrato);
    for (QWidget* w : std::initializer_list<QWidget*>{d->lblDocumento, d->dbdtDocumento, d->b_Matricula}) w->setVisible(origem == QLatin1String("C"));
}

void TF_Titulo_Pagar_Detalhe::RG_OrigemExit()
{
    if (!MainTable() || !MainTable()->active()) return;
    // Same condition under which RG_OrigemChange shows the contract for T, so the focus never goes
    // to a hidden field from here.
    if (MainTable()->fieldByName(QStringLiteral("ORIGEM")).asString() == QLatin1String("T")
        && MainTable()->fieldByName(QStringLiteral("CONTRATO_CAMBIO")).asFloat() == 0)
        ui::focusControl(d->DBEdit18);
}

// Reopens part of an existing title whose selected origin is P while its approval is N or V. It
// only acts in Edit state; a new or merely displayed title is left as it is.
void TF_Titulo_Pagar_Detalhe::habilita_origem_previsao()
{
    db::Query& t = d->Lista.Q_TituloPagar();
    // The index is tested for -1 first; m_letras.value gives an empty string for one beyond the
    // list, which fails the comparison as well.
    if (t.state() != DatasetState::Edit || d->RG_Origem->itemIndex() < 0
        || m_letras.value(d->RG_Origem->itemIndex()) != QLatin1String("P"))
        return;
    const QString situacao = t.fieldByName(QStringLiteral("SITUACAO_APROVACAO")).asString();
    if (situacao != QLatin1String("N") && situacao != QLatin1String("V")) return;
    for (QWidget* w : std::initializer_list<QWidget*>{d->DBDateEdit2, d->DBDateEdit3, d->DBEdit7, d->DBEdit1, d->DBEdit15}) {
        w->setEnabled(true);
        ui::setBackground(w, kBranco);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{d->B_Especie, d->edmObservacao, d->edmObservacaoPagEletronico, d->b_adiciona,
                                                      d->b_modifica, d->b_exclui})
        w->setEnabled(true);
    d->RG_Origem->setEnabled(true);
    // The group as a whole is enabled, then its items are restricted one by one: only item 3 stays
    // selectable.
    for (int i : {0, 1, 2, 4, 5, 6}) d->RG_Origem->setItemEnabled(i, false);
    d->RG_Origem->setItemEnabled(3, true);
    // Has to come after the loop, which has just disabled items 0 and 1. In contract registration
    // the user may then choose 0, 1 or 3.
    if (d->Lista.v_CadastroContrato()) {
        d->RG_Origem->setItemEnabled(0, true);
        d->RG_Origem->setItemEnabled(1, true);
    }
}

// ------------------------------------------------------------------ show-time locks

void TF_Titulo_Pagar_Detalhe::aplicaMetodoC()
{
    // Everything below is meant for this one calculation method; with any other setting the window
    // keeps its label and its locks.
    if (LeConfiguracao(QStringLiteral("CALCULO_FATURAMENTO")).toString() != QLatin1String("METODO_C")) return;
    // The caption is reached through the edit's form layout; if there is no form, or the edit has
    // no label in it, the text stays as it was.
    if (auto* form = d->DBDateEdit1->parentWidget()->findChild<QFormLayout*>())
        if (auto* rotulo = qobject_cast<QLabel*>(form->labelForField(d->DBDateEdit1))) rotulo->setText(QStringLiteral("Movimento"));
    db::Query& t = *MainTable();
    db::Query q;
    // Both dates are truncated, so DIAS is a whole number of calendar days, negative once the due
    // date has passed. A title not yet saved finds no row and counts as not integrated.
    q.setSql(QStringLiteral("SELECT NUMERO_RECNO_DATAFLEX, SITUACAO_APROVACAO,"
                            " TRUNC(DATA_VENCIMENTO_ORIGINAL) - TRUNC(SYSDATE) DIAS FROM korva_fin.titulo_pagar"
                            " WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE"));
    q.paramByName(QStringLiteral("CHAVE")).setValue(t.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).value());
    q.open();
    // A filled NUMERO_RECNO_DATAFLEX is what marks a title as integrated.
    const bool integrado = !q.isEmpty() && !vazio(q.field(0).value());
    auto local = [this](bool on) {
        d->DBEdit13->setEnabled(on);
        d->B_Local->setEnabled(on);
    };
    // A title that came from the integration keeps its collecting place and supplier open.
    if (integrado) {
        // Placed before the editing test, so an integrated title has these controls open even
        // while it is only displayed.
        local(true);
        d->DBEdit2->setEnabled(true);
        d->b_Fornecedor->setEnabled(true);
        ui::setBackground(d->DBEdit2, kBranco);
    }
    if (!t.isEditing()) return;
    if (integrado) {
        local(true);
    } else if (t.state() == DatasetState::Edit) {
        // Not yet integrated: the collecting place may change only while the title is still
        // more than a day from its original due date.
        local(!q.isEmpty() && !q.field(2).isNull() && q.field(2).asFloat() > 1);
    }
    // Runs last so that it wins over the date rule: a title due tomorrow is still opened when its
    // approval is N or the list reports titulo().
    if (t.state() == DatasetState::Edit
        && (d->Lista.titulo() || (!q.isEmpty() && q.field(1).asString() == QLatin1String("N"))))
        local(true);
}

void TF_Titulo_Pagar_Detalhe::travaCapitalGiro()
{
    if (!d->Lista.vCapitalGiro()) return;
    // Whole containers are closed first and the single exception is opened afterwards. In the
    // reverse order this pass would close DBDateEdit3 again.
    for (QWidget* w : std::initializer_list<QWidget*>{d->Panel1, d->TabSheet1, d->TabSheet2, d->TabSheet4, d->TabSheet5}) HabilitaEdicao(w, 0);
    HabilitaEdicaoControle(d->DBDateEdit3, 1);
    HabilitaEdicaoControle(d->DBDateEdit2, 0);
}

// Closes the header, value and date controls of a title with origin L, the origin group included.
// It only disables: a method that enables one of them afterwards opens it again, so this lock has
// to come after those.
void TF_Titulo_Pagar_Detalhe::travaFolhaPagamento()
{
    if (!MainTable() || MainTable()->fieldByName(QStringLiteral("ORIGEM")).asString() != QLatin1String("L")) return;
    for (QWidget* w : std::initializer_list<QWidget*>{d->DBEdit1, d->DBEdit2, d->DBEdit13, d->DBEdit15, d->DBEdit18, d->DBEdit20, d->DBEdit4, d->DBEdit7, d->dbMultaPerc,
                                                      d->dbMoraPerc, d->DBEdit12, d->DBEdit8, d->DBEdit9, d->DBEdit14, d->DBEdit11, d->DBEdit16, d->DBEdit10,
                                                      d->dbEdtTaxaBoleto, d->dbdtDocumento, d->B_Local, d->b_Empresa, d->B_Especie, d->b_Fornecedor,
                                                      d->B_Contrato, d->b_Matricula, d->b_indice, d->b_Banco, d->DBDateEdit1, d->DBDateEdit2, d->DBDateEdit3,
                                                      d->DBDateEdit4, d->edmObservacao, d->DBComboBox1, d->AdrockDBCalcEdit4, d->RG_Origem})
        w->setEnabled(false);
}
