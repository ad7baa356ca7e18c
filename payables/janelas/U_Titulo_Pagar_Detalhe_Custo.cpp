/*
 * Edits one cost line of a payable title directly on the title editor's own query, so nothing is
 * copied in or out. Showing the form reads the chart mode and locks or frees the controls. After
 * that, each exit handler checks the code in its field and fills in its description, and the
 * search buttons write a picked code and then run the same handler. With the unified chart, the
 * account read by verifica_conta_contabil decides whether the cost object is open to choice, so it
 * runs before the object is searched or checked. Closing the form reopens the title's distribution
 * total.
 */
#include "payables/janelas/U_Titulo_Pagar_Detalhe_Custo.h"
#include "payables/ApoioJanelas.h"

#include "payables/janelas/U_Titulo_Pagar.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "shell/C_PesquisaGlobal2.h"
#include "shell/U_KORVA.h"

#include <QFormLayout>
#include <QHBoxLayout>

using namespace platform;
namespace ui = platform::ui;
using platform::db::Field;

namespace {
using payables::apoio::conexao;
using payables::apoio::vazio;

// The user's active cost objects (by the employee row of the database user).
const QString kObjetosDoUsuario = QStringLiteral(
    "SELECT OC.CODIGO_OBJETO_CUSTO FROM korva_ger.objeto_custo OC"
    " JOIN korva_ger.objeto_custo_funcionario OF1 ON OF1.CODIGO_OBJETO_CUSTO = OC.CODIGO_OBJETO_CUSTO"
    " JOIN korva_rh.funcionario FU ON FU.CODIGO_FUNCIONARIO = OF1.CODIGO_FUNCIONARIO"
    " WHERE OC.ATIVO = 1 AND FU.USERNAME = USER");
} // namespace

// Builds the commitment list for both the search window and the exit check, so a code offered by
// one passes the other under the same conditions. The caller must bind codigo_empresa, and also
// codigo_empenho when umEmpenho is true. The description has to stay the first column, because
// DBEdit3Exit reads it as field 0.
QString TF_Titulo_Pagar_Detalhe_Custo::SqlEmpenhos(bool unificado, bool umEmpenho)
{
    // The filled placeholder is the heading of the code column, which in the unified mode names an
    // account although the value still comes from CODIGO_EMPENHO.
    const QString base = QStringLiteral(
        "SELECT DISTINCT E.DESCRICAO \"Descrição\", E.CODIGO_EMPENHO \"%1\" FROM korva_ger.empenho E"
        " JOIN korva_ger.grupo_empenho G ON G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO"
        " WHERE E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1 AND G.TIPO IN ('D', 'I')")
                             .arg(unificado ? QStringLiteral("Conta Contábil") : QStringLiteral("Código Empenho"));
    QString sql = base;
    // The unified branch accepts accounts of the title's company or of a company that has it as a
    // branch, and among those the ones for which POSSUI_FILHOS returns 0. It does not filter by
    // the user's cost objects, whereas the other branch requires a link between the commitment,
    // the company and one of those objects.
    if (unificado)
        sql += QStringLiteral(" AND E.CODIGO_EMPENHO IN (SELECT CC.CONTA FROM korva_fis.conta_contabil CC WHERE (CC.CODIGO_EMPRESA = :codigo_empresa"
                              " OR CC.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM korva_fis.filial FI WHERE FI.CODIGO_EMPRESA_FILIAL = :codigo_empresa))"
                              " AND KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_EMPRESA, CC.CONTA) = 0) /*PRG #4046*/");
    else
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM korva_ger.empenho_conta EC WHERE EC.CODIGO_EMPENHO = E.CODIGO_EMPENHO"
                              " AND EC.CODIGO_EMPRESA = :codigo_empresa AND EC.CODIGO_OBJETO_CUSTO IN (%1))").arg(kObjetosDoUsuario);
    // The appended condition narrows the list to one code without loosening the rest:
    // SqlEmpenhos(false, true) still demands an active financial commitment linked to one of the
    // user's objects.
    if (umEmpenho) sql += QStringLiteral(" AND E.CODIGO_EMPENHO = :codigo_empenho");
    return sql;
}

// Holds the controls as plain pointers. The widgets are created under Qt parents, which delete
// them, so this struct must not.
struct TF_Titulo_Pagar_Detalhe_Custo::Private {
    ui::DBEdit* DBEdit1 = nullptr;          // value
    ui::GroupBox* Destino = nullptr;
    ui::Label* LabelEmpenho = nullptr;
    ui::DBEdit* DBEdit3 = nullptr;          // commitment
    ui::SpeedButton* b_empenho = nullptr;
    ui::DBText* DBText2 = nullptr;
    ui::DBEdit* DBEdit2 = nullptr;          // cost object
    ui::SpeedButton* b_objeto = nullptr;
    ui::DBText* DBText1 = nullptr;
    ui::Label* L_Conta_Contabil = nullptr;
    ui::DBMemo* DBMemo1 = nullptr;
    ui::Panel* Panelhistorico = nullptr;
    ui::DBEdit* DBEdit4 = nullptr;          // history code
    ui::SpeedButton* btn_historico = nullptr;
    ui::DBText* DBText4 = nullptr;
    ui::DBText* DBText12 = nullptr;    // what is still to distribute (the title's value without lines)

    // Compared with exactly 1 throughout, so any other value, including the initial 0, means the
    // commitment mode.
    int plano_contas_unificado = 0;
    // Filled by verifica_conta_contabil and otherwise left as it was, so code that reads it must
    // first run that check for the line's current code.
    contabil::ContaContabil Q_ContaContabil;
};

int TF_Titulo_Pagar_Detalhe_Custo::plano_contas_unificado() const { return d->plano_contas_unificado; }
// A value set here lasts until the next show, when FormShowCusto overwrites it from the settings.
void TF_Titulo_Pagar_Detalhe_Custo::setPlano_contas_unificado(int v) { d->plano_contas_unificado = v; }
const contabil::ContaContabil& TF_Titulo_Pagar_Detalhe_Custo::Q_ContaContabil() const { return d->Q_ContaContabil; }

TF_Titulo_Pagar_Detalhe_Custo::TF_Titulo_Pagar_Detalhe_Custo(QWidget* owner, TF_Titulo_Pagar_Detalhe& titulo)
    : TF_DetailGrid2(owner, QStringLiteral("F_Titulo_Pagar_Detalhe_Custo")), m_titulo(titulo), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Distribuição Financeira"));
    // Every data control built here is bound to the title editor's cost source, except DBText12,
    // which reads the total's source.
    db::DataSource* ds = &titulo.DS_Custo_Titulo_Pagar();
    auto* f = new QFormLayout;
    Cliente()->layout()->addItem(f);
    // Takes the pointer by reference, so the new control lands in the matching member of the
    // private struct.
    auto edit = [&](ui::DBEdit*& e, QWidget* pai, const char* nome, const char* campo) {
        e = new ui::DBEdit(pai, QString::fromLatin1(nome));
        e->setDataSource(ds);
        e->setDataField(QString::fromLatin1(campo));
    };
    auto texto = [&](ui::DBText*& t, QWidget* pai, const char* nome, const char* campo) {
        t = new ui::DBText(pai, QString::fromLatin1(nome));
        t->setDataSource(ds);
        t->setDataField(QString::fromLatin1(campo));
    };
    edit(d->DBEdit1, Cliente(), "DBEdit1", "VALOR");
    f->addRow(QStringLiteral("Valor"), d->DBEdit1);
    d->Destino = new ui::GroupBox(Cliente(), QStringLiteral("Destino"), QStringLiteral("Destino"));
    auto* g = new QFormLayout(d->Destino);
    edit(d->DBEdit3, d->Destino, "DBEdit3", "CODIGO_EMPENHO");
    d->b_empenho = new ui::SpeedButton(d->Destino, QStringLiteral("b_empenho"), QStringLiteral("..."));
    texto(d->DBText2, d->Destino, "DBText2", "DESCRICAO_EMPENHO");
    auto* l1 = new QHBoxLayout;
    l1->addWidget(d->DBEdit3);
    l1->addWidget(d->b_empenho);
    l1->addWidget(d->DBText2);
    d->LabelEmpenho = new ui::Label(d->Destino, QStringLiteral("LabelEmpenho"), QStringLiteral("Empenho"));
    g->addRow(d->LabelEmpenho, l1);
    edit(d->DBEdit2, d->Destino, "DBEdit2", "CODIGO_OBJETO_CUSTO");
    d->b_objeto = new ui::SpeedButton(d->Destino, QStringLiteral("b_objeto"), QStringLiteral("..."));
    texto(d->DBText1, d->Destino, "DBText1", "DESCRICAO_OBJETO_CUSTO");
    auto* l2 = new QHBoxLayout;
    l2->addWidget(d->DBEdit2);
    l2->addWidget(d->b_objeto);
    l2->addWidget(d->DBText1);
    g->addRow(QStringLiteral("Objeto Custo"), l2);
    d->L_Conta_Contabil = new ui::Label(d->Destino, QStringLiteral("L_Conta_Contabil"));
    g->addRow(d->L_Conta_Contabil);
    d->DBMemo1 = new ui::DBMemo(d->Destino, QStringLiteral("DBMemo1"));
    d->DBMemo1->setDataSource(ds);
    d->DBMemo1->setDataField(QStringLiteral("OBSERVACAO"));
    d->DBMemo1->setMaxLength(500);
    g->addRow(QStringLiteral("Observaçâo"), d->DBMemo1);
    f->addRow(d->Destino);
    d->Panelhistorico = new ui::Panel(Cliente(), QStringLiteral("Panelhistorico"));
    auto* h = new QHBoxLayout(d->Panelhistorico);
    edit(d->DBEdit4, d->Panelhistorico, "DBEdit4", "CODIGO_HISTORICO");
    d->btn_historico = new ui::SpeedButton(d->Panelhistorico, QStringLiteral("btn_historico"), QStringLiteral("..."));
    texto(d->DBText4, d->Panelhistorico, "DBText4", "DESCRICAO_HISTORICO");
    h->addWidget(new ui::Label(d->Panelhistorico, QString(), QStringLiteral("Histórico Contábil")));
    h->addWidget(d->DBEdit4);
    h->addWidget(d->btn_historico);
    h->addWidget(d->DBText4);
    f->addRow(d->Panelhistorico);
    d->DBText12 = new ui::DBText(Cliente(), QStringLiteral("DBText12"));
    // The undistributed amount belongs to the whole title and not to the line, hence the separate
    // source. FormCloseCusto reopens the query for it.
    d->DBText12->setDataSource(&titulo.DS_Total_Custo());
    d->DBText12->setDataField(QStringLiteral("A_DISTRIBUIR"));
    f->addRow(QStringLiteral("A Distribuir"), d->DBText12);
    setFirstTabField(d->DBEdit1);

    AoClicar(d->b_empenho, this, [this] { b_empenhoClick(); });
    AoClicar(d->b_objeto, this, [this] { b_objetoClick(); });
    AoClicar(d->btn_historico, this, [this] { btn_historicoClick(); });
    // The exit handlers hold the checks of the typed codes. The search buttons call the same
    // handlers after writing a value, so a picked code and a typed one go through one path.
    d->DBEdit3->OnExit = [this] { DBEdit3Exit(); };
    d->DBEdit2->OnExit = [this] { DBEdit2Exit(); };
    d->DBEdit4->OnExit = [this] { DBEdit4Exit(); };
    d->DBEdit3->OnKeyDown = [this](int& k, Qt::KeyboardModifiers) { if (k == Qt::Key_F3) { k = 0; b_empenhoClick(); } };
    // F3 stands for the search button, so it respects the button's state: verifica_conta_contabil
    // disables b_objeto when the account leaves no choice of object, and the key must not get
    // round that. Setting k to 0 marks the key as handled.
    d->DBEdit2->OnKeyDown = [this](int& k, Qt::KeyboardModifiers) { if (k == Qt::Key_F3 && d->b_objeto->isEnabled()) { k = 0; b_objetoClick(); } };
    d->DBEdit4->OnKeyDown = [this](int& k, Qt::KeyboardModifiers) { if (k == Qt::Key_F3 && d->btn_historico->isEnabled()) { k = 0; btn_historicoClick(); } };
    OnShow = [this] { FormShowCusto(); };
    OnClose = [this](ui::CloseAction& a) { FormCloseCusto(a); };
    // Drops the connections already made from the save button to this form before adding its own.
    // B_GravaClickCusto calls B_GravaClick itself, so an inherited connection left in place would
    // run the save a second time, and without the check for an empty commitment. The order matters
    // too: disconnecting after AoClicar would remove the new handler.
    disconnect(B_Grava(), nullptr, this, nullptr);
    AoClicar(B_Grava(), this, [this] { B_GravaClickCusto(); });
    finishCreate();
}

TF_Titulo_Pagar_Detalhe_Custo::~TF_Titulo_Pagar_Detalhe_Custo()
{
    // Called in the destructor's body because the private struct and the controls it points to
    // still exist at this point; members are destroyed after the body ends.
    runDestroy();
}

// The company comes from the title's row in the list and not from the cost line, so all lines of a
// title are checked against the same company.
QVariant TF_Titulo_Pagar_Detalhe_Custo::empresa() const
{
    return m_titulo.Lista().Q_TituloPagar().fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
}

// Returns the title editor's query, positioned on the line being edited. Writes through it change
// that row directly.
db::Query& TF_Titulo_Pagar_Detalhe_Custo::linha() const
{
    return m_titulo.Q_Custo_Titulo_Pagar();
}

// Sets the form up for the current line. The order counts: the chart mode and the enabled state of
// the controls must be settled before DBEdit2Exit runs, since that handler branches on both.
void TF_Titulo_Pagar_Detalhe_Custo::FormShowCusto()
{
    TF_DetailGrid2::FormShow();
    // Enabled again at each show because the closed-invoice branch below disables them, and that
    // state would otherwise carry over to the next line shown.
    B_Grava()->setEnabled(true);
    Grava1()->setEnabled(true);
    B_Novo()->setEnabled(true);
    d->plano_contas_unificado = LeConfiguracao(QStringLiteral("plano_contas_unificado")).toInt();
    db::Query& l = linha();
    // A line with origin A has its commitment and cost object fixed, so the fields and their
    // search buttons are disabled together. Value, remark and history are not touched by this
    // lock.
    const bool origemA = l.fieldByName(QStringLiteral("ORIGEM")).asString() == QLatin1String("A");
    for (QWidget* w : std::initializer_list<QWidget*>{d->DBEdit3, d->DBEdit2, d->b_objeto, d->b_empenho}) w->setEnabled(!origemA);
    const bool unificado = d->plano_contas_unificado == 1;
    d->LabelEmpenho->setText(unificado ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
    d->L_Conta_Contabil->setVisible(!unificado);
    // The history panel appears when the parameter's value is 1; any other value hides it along
    // with its field and button.
    d->Panelhistorico->setVisible(conexao().scalar(QStringLiteral("SELECT /*PRG #6101*/ h.valor_n visualiza FROM korva_fis.parametro_contabil h"
                                                               " WHERE h.nome = 'p$_visualiza_historico_titulo_pagar'")).toInt() == 1);
    // A line of a closed invoice stays locked whatever the checks below find.
    const bool fechado = m_titulo.v_nota_entrada_fechado();
    if (fechado) {
        HabilitaControles(d->Destino, false);
        for (QWidget* w : std::initializer_list<QWidget*>{d->DBEdit1, B_Novo(), B_Grava()}) w->setEnabled(false);
        Grava1()->setEnabled(false);
    }
    // A new line has no account to show yet. For an existing one the object's exit handler is
    // reused to work out the account text; if the object field is enabled and filled, this also
    // validates the stored object, so opening a line can raise the warning.
    if (l.state() == db::DatasetState::Insert) {
        d->L_Conta_Contabil->clear();
    } else {
        DBEdit2Exit();
    }
    // Repeats the account check for a line in edit because DBEdit2Exit returns before reaching it
    // when the object is empty or its field is disabled.
    if (l.state() == db::DatasetState::Edit && unificado) verifica_conta_contabil(l.fieldByName(QStringLiteral("CODIGO_EMPENHO")).value());
}

// Reads the account for a code, lets AplicaObjetoCusto adjust the line's object, and then opens or
// locks the object controls by its answer. The account read stays in Q_ContaContabil for the
// object search and the object check.
void TF_Titulo_Pagar_Detalhe_Custo::verifica_conta_contabil(const QVariant& codigo_empenho)
{
    d->Q_ContaContabil = contabil::LeContaContabil(codigo_empenho, empresa().toDouble());
    db::Query& l = linha();
    // The row must be in an editing state before AplicaObjetoCusto, which may write the cost
    // object. As a result, merely checking an account can put a browsed line into edit.
    if (!l.isEditing()) l.edit();
    if (contabil::AplicaObjetoCusto(l, d->Q_ContaContabil) == contabil::ObjetoDaConta::Escolhido) {
        // An advance's line keeps its object as it is.
        if (l.fieldByName(QStringLiteral("ORIGEM")).asString() != QLatin1String("A")) {
            d->b_objeto->setEnabled(true);
            ui::setReadOnly(d->DBEdit2, false);
        }
        return;
    }
    // The account leaves the user nothing to choose. The field is made read-only instead of
    // disabled, because DBEdit2Exit tests isEnabled and would skip its validation for a disabled
    // field.
    d->b_objeto->setEnabled(false);
    ui::setReadOnly(d->DBEdit2, true);
}

void TF_Titulo_Pagar_Detalhe_Custo::b_empenhoClick()
{
    ui::focusControl(d->DBEdit3);
    if (!F_PesquisaGlobal2) return;
    const QVariant r = F_PesquisaGlobal2->Open(SqlEmpenhos(d->plano_contas_unificado == 1, false),
                                               {{QStringLiteral("codigo_empresa"), empresa()}}, 2, 1, 1, pgStyle::pgWordSearch);
    // Closing the search without a choice leaves the line as it was.
    if (vazio(r)) return;
    linha().fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(r);
    d->DBEdit3->refresh();
    // Writing the field from code does not count as leaving the control, so the handler is called
    // directly to validate the code and fill its description.
    DBEdit3Exit();
}

// Validates the commitment or account and writes its description to the line. An empty code passes
// here, so that the user can leave the field; B_GravaClickCusto refuses it on saving.
void TF_Titulo_Pagar_Detalhe_Custo::DBEdit3Exit()
{
    db::Query& l = linha();
    const QVariant codigo = l.fieldByName(QStringLiteral("CODIGO_EMPENHO")).value();
    if (!d->DBEdit3->isEnabled() || vazio(codigo)) return;
    const bool unificado = d->plano_contas_unificado == 1;
    // Goes before the lookup, so the line's object and the object controls already follow the new
    // account when the description is written.
    if (unificado) verifica_conta_contabil(codigo);
    db::Query q;
    q.setSql(SqlEmpenhos(unificado, true));
    q.paramByName(QStringLiteral("codigo_empresa")).setValue(empresa());
    q.paramByName(QStringLiteral("codigo_empenho")).setAsString(codigo.toString());
    q.open();
    // No row means that the code fails at least one condition of SqlEmpenhos, which is why the
    // message lists several possible causes. The abort does not return, so the description below
    // is not written for a refused code.
    if (q.isEmpty()) {
        ui::dialogs().warning(unificado ? QStringLiteral("Esta conta contábil pode não estar cadastrada, pode não estar ativa ou não estar marcada"
                                                         " como visível para o módulo financeiro! Verifique o cadastro de Conta Contábil!")
                                        : QStringLiteral("Este empenho pode não estar cadastrado ou então não permitido para o usuário, pode não"
                                                         " estar ativo ou não ser um empenho financeiro! Verifique no cadastro de empenho!"));
        ui::focusControl(d->DBEdit3);
        db::abort();
    }
    if (!l.isEditing()) l.edit();
    // Both parts are trimmed and put in by one arg call, so a percent sign in the description is
    // not taken for a placeholder. Code "310 " with description "FRETE " gives "(310) FRETE".
    l.fieldByName(QStringLiteral("DESCRICAO_EMPENHO"))
        .setAsString(QStringLiteral("(%1) %2").arg(codigo.toString().trimmed(), q.field(0).asString().trimmed()));
}

// Offers the user's active cost objects, narrowed by the account or by the commitment depending on
// the chart mode.
void TF_Titulo_Pagar_Detalhe_Custo::b_objetoClick()
{
    ui::focusControl(d->DBEdit2);
    if (!F_PesquisaGlobal2) return;
    db::Query& l = linha();
    // The inner query also uses the alias OC, which hides the outer one, so the list of the user's
    // objects does not depend on the outer row.
    QString sql = QStringLiteral("SELECT OC.DESCRICAO \"Descrição\", OC.CODIGO_OBJETO_CUSTO \"Código\" FROM korva_ger.objeto_custo OC"
                                 " WHERE OC.CODIGO_OBJETO_CUSTO IN (%1)").arg(kObjetosDoUsuario);
    // The commitment and the company are bound values of the search.
    ParametrosPesquisa valores;
    // The order of the pairs is relied on below, where the company is replaced by its index 1.
    // Values are bound just in the branches whose SQL names them; otherwise the list stays empty.
    const auto liga = [&] {
        valores = {{QStringLiteral("codigo_empenho"), l.fieldByName(QStringLiteral("CODIGO_EMPENHO")).asString()},
                   {QStringLiteral("codigo_empresa"), empresa()}};
    };
    if (d->plano_contas_unificado == 1) {
        // Refreshes Q_ContaContabil for the line's present code, since the count and the company
        // used next are taken from it. When the count is 1 or less, no account filter is added.
        verifica_conta_contabil(l.fieldByName(QStringLiteral("CODIGO_EMPENHO")).value());
        if (d->Q_ContaContabil.possui_objeto_custo > 1) {
            // The objects of the ledger account the line's account reads as (a branch's title
            // may read its head office's).
            sql += QStringLiteral(" AND OC.CODIGO_OBJETO_CUSTO IN (SELECT X.CODIGO_OBJETO_CUSTO FROM korva_fis.conta_contabil_objeto_custo X"
                                  " WHERE X.CODIGO_EMPRESA = :codigo_empresa AND X.CONTA = :codigo_empenho)");
            liga();
            valores[1].second = d->Q_ContaContabil.codigo_empresa;
        }
    } else {
        sql += QStringLiteral(" AND OC.CODIGO_OBJETO_CUSTO IN (SELECT EC.CODIGO_OBJETO_CUSTO FROM korva_ger.empenho_conta EC"
                              " WHERE EC.CODIGO_EMPENHO = :codigo_empenho AND EC.CODIGO_EMPRESA = :codigo_empresa)");
        liga();
    }
    const QVariant r = F_PesquisaGlobal2->Open(sql, valores, 2, 1, 1, pgStyle::pgWordSearch);
    if (vazio(r)) return;
    l.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(r);
    d->DBEdit2->refresh();
    DBEdit2Exit();
}

// Validates the cost object, writes its description and shows the resulting ledger account.
// FormShowCusto also calls it, to fill the account text of an existing line.
void TF_Titulo_Pagar_Detalhe_Custo::DBEdit2Exit()
{
    db::Query& l = linha();
    const QVariant objeto = l.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value();
    const QVariant empenho = l.fieldByName(QStringLiteral("CODIGO_EMPENHO")).value();
    db::Connection& c = conexao();
    // Both statements passed here expect :1 as the commitment, :2 as the company and :3 as the
    // object.
    auto mostraConta = [&](const QString& sql) {
        const QVariant conta = c.scalar(sql, {empenho, empresa(), objeto});
        d->L_Conta_Contabil->setText(conta.toString());
    };
    // A disabled field cannot have been changed by the user, so the object is not validated, and a
    // line that is merely viewed raises no warning. Just the account text is looked up, through
    // the commitment's own account.
    if (!d->DBEdit2->isEnabled()) {
        mostraConta(QStringLiteral("SELECT /*PRG #4046*/ CC.CONTA || ' - ' || CC.DESCRICAO FROM korva_fis.conta_contabil CC"
                                   " JOIN korva_ger.empenho_conta EC ON EC.CODIGO_EMPRESA = CC.CODIGO_EMPRESA"
                                   " JOIN korva_ger.empenho E ON E.CODIGO_EMPENHO = EC.CODIGO_EMPENHO AND TO_CHAR(E.CODIGO_CONTA_CONTABIL) = CC.CONTA"
                                   " WHERE EC.CODIGO_EMPENHO = :1 AND EC.CODIGO_EMPRESA = :2 AND EC.CODIGO_OBJETO_CUSTO = :3"));
        return;
    }
    if (vazio(objeto)) return;
    const bool unificado = d->plano_contas_unificado == 1;
    if (unificado) verifica_conta_contabil(empenho);
    QString sql = QStringLiteral("SELECT OC.DESCRICAO FROM korva_ger.objeto_custo OC WHERE OC.CODIGO_OBJETO_CUSTO = :1"
                                 " AND OC.CODIGO_OBJETO_CUSTO IN (%1)").arg(kObjetosDoUsuario);
    // The values must grow in step with the placeholders. With an account of two objects, :1 is
    // the object, :2 the account and :3 the account's company; with a count of 1 the SQL has :1
    // alone and the list keeps one value.
    std::vector<QVariant> valores{objeto};
    if (unificado) {
        if (d->Q_ContaContabil.possui_objeto_custo > 1) {
            sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM korva_fis.conta_contabil_objeto_custo X WHERE X.CODIGO_OBJETO_CUSTO = OC.CODIGO_OBJETO_CUSTO"
                                  " AND X.CONTA = :2 AND X.CODIGO_EMPRESA = :3)");
            valores.push_back(empenho);
            valores.push_back(d->Q_ContaContabil.codigo_empresa);   // the account's company, maybe the head office
        }
    } else {
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM korva_ger.empenho_conta EC WHERE EC.CODIGO_OBJETO_CUSTO = OC.CODIGO_OBJETO_CUSTO"
                              " AND EC.CODIGO_EMPENHO = :2 AND EC.CODIGO_EMPRESA = :3)");
        valores.push_back(empenho);
        valores.push_back(empresa());
    }
    const QVariant descricao = c.scalar(sql, valores);
    // An empty description is taken as a refusal: the object is inactive, not linked to the user,
    // or outside the commitment or account.
    if (vazio(descricao)) {
        ui::dialogs().warning(unificado ? QStringLiteral("Este objeto de custo pode não estar cadastrado ou então não permitido para o usuário, pode"
                                                         " não estar ativo ou não pertencer a esta conta contábil! Verifique no cadastro de Conta Contábil!")
                                        : QStringLiteral("Este objeto de custo pode não estar cadastrado ou então não permitido para o usuário, pode"
                                                         " não estar ativo ou não pertencer a este empenho! Verifique no cadastro de empenho!"));
        ui::focusControl(d->DBEdit2);
        db::abort();
    }
    // The description is written just when the row is already in edit, so showing a line does not
    // by itself start a change for the sake of this text.
    if (l.isEditing()) l.fieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).setValue(descricao);
    mostraConta(QStringLiteral("SELECT /*PRG #4046*/ CC.CONTA || ' - ' || CC.DESCRICAO FROM korva_fis.conta_contabil CC"
                               " WHERE CC.CONTA = KORVA_FIN.PROCURA_CONTA_EMPENHO(:1, :2, :3) AND CC.CODIGO_EMPRESA = :2"));
}

void TF_Titulo_Pagar_Detalhe_Custo::btn_historicoClick()
{
    ui::focusControl(d->DBEdit4);
    if (!F_PesquisaGlobal2) return;
    const QVariant r = F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT /*PRG #6101*/ codigo_historico \"Código\", descricao \"Descrição\" FROM korva_fis.historico ORDER BY descricao"), 1, 2,
        3, pgStyle::pgWordSearch);
    if (vazio(r)) return;
    db::Query& l = linha();
    l.fieldByName(QStringLiteral("CODIGO_HISTORICO")).setValue(r);
    // The line stores the history's code and its ID. The ID is looked up from the picked code so
    // that the two refer to the same history.
    l.fieldByName(QStringLiteral("ID_HISTORICO"))
        .setValue(BuscaValor(QStringLiteral("KORVA_FIS.HISTORICO"), QStringLiteral("ID_HISTORICO"), QStringLiteral("CODIGO_HISTORICO"), QString(), r));
    DBEdit4Exit();
}

// Keeps the history description in step with the code: an empty code clears it, and a row that is
// not being edited is left alone.
void TF_Titulo_Pagar_Detalhe_Custo::DBEdit4Exit()
{
    db::Query& l = linha();
    if (!l.isEditing()) return;
    const QVariant codigo = l.fieldByName(QStringLiteral("CODIGO_HISTORICO")).value();
    l.fieldByName(QStringLiteral("DESCRICAO_HISTORICO"))
        .setValue(vazio(codigo) ? QVariant()
                                : BuscaValor(QStringLiteral("KORVA_FIS.HISTORICO"), QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_HISTORICO"),
                                             QString(), codigo));
}

void TF_Titulo_Pagar_Detalhe_Custo::B_GravaClickCusto()
{
    ExecutaOnExit();
    // The exit check lets an empty code through, so it is caught here before the inherited save
    // runs. A code of blanks counts as empty because of the trim.
    if (linha().fieldByName(QStringLiteral("CODIGO_EMPENHO")).asString().trimmed().isEmpty()) {
        ui::dialogs().information(QStringLiteral("Cadastre um empenho válido!"));
        ui::focusControl(d->DBEdit3);
        db::abort();
    }
    B_GravaClick();
}

void TF_Titulo_Pagar_Detalhe_Custo::FormCloseCusto(ui::CloseAction& Action)
{
    TF_DetailGrid2::FormClose(Action);
    // The query is closed, given the key of the title now current in the list, and opened again,
    // so the amount left to distribute is computed afresh after the line's edit.
    m_titulo.Q_Total_Custo().close();
    m_titulo.Q_Total_Custo().paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))
        .setValue(m_titulo.Lista().Q_TituloPagar().fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).value());
    m_titulo.Q_Total_Custo().open();
}
