/*
 * Runs the dialog that edits one row of an invoice's financial distribution: a value charged to a
 * commitment, a cost object and an account. The controls write into the current row of
 * Q_DistribuicaoCusto; leaving a field checks its code in the database, fills its description and
 * may propose the account. The setting PLANO_CONTAS_UNIFICADO picks the flow: with one chart the
 * commitment is itself the account and verifica_conta_contabil settles the cost object, with
 * separate charts propoeConta looks the account up. FormShow loads that setting and arms the exit
 * handlers. A failed check warns, returns the focus and throws db::Abort.
 */
#include "incoming_invoice/titulos/U_Nota_Entrada_Detalhe_Custo_Novo.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "incoming_invoice/NotaEntradaCabecalho.h"
#include "incoming_invoice/NotaEntradaContasReferenciadas.h"
#include "incoming_invoice/titulos/NotaEntradaCusto.h"

#include "shell/CamposRegistro.h"
#include "shell/C_PesquisaGlobal2.h"
#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/PageControl.h"

#include <QGridLayout>
#include <QHBoxLayout>

using namespace platform;
using registro::numero;

namespace {


// Cost objects the connected user's employee may use.
const char* const objetosDoUsuario =
    "O.CODIGO_OBJETO_CUSTO IN (SELECT F.CODIGO_OBJETO_CUSTO FROM KORVA_GER.OBJETO_CUSTO_FUNCIONARIO F"
    " JOIN KORVA_RH.FUNCIONARIO U ON U.CODIGO_FUNCIONARIO = F.CODIGO_FUNCIONARIO WHERE U.USERNAME = USER)";

// The commitments a row may take: active, financial, of an expense or non-operating group;
// with the unified chart the number of a last-level account of the company scope that the
// invoice's related documents leave open, with separate charts a commitment of the company
// open to one of the user's cost objects.
QString empenhosValidos(int unificado, int referenciada)
{
    // The text ends inside an open WHERE, without ORDER BY, because DBEdit2Exit appends one more
    // condition and wraps the whole as a subquery. The columns are fixed as well: b_empenhoClick
    // passes their positions (description 1, code 2) to the search, and DBEdit2Exit reads the
    // alias of the first by name.
    QString sql = QStringLiteral(
        "SELECT DISTINCT P.DESCRICAO \"Descrição\", P.CODIGO_EMPENHO \"%1\" FROM KORVA_GER.EMPENHO P"
        " JOIN KORVA_GER.GRUPO_EMPENHO G ON G.CODIGO_GRUPO_EMPENHO = P.CODIGO_GRUPO_EMPENHO"
        " WHERE P.ATIVO = 1 AND P.TIPO_EMPENHO_FINANCEIRO = 1 AND G.TIPO IN ('D', 'I')")
                      .arg(unificado != 0 ? QStringLiteral("Conta Contábil") : QStringLiteral("Código Empenho"));
    // Both variants test through EXISTS, so a commitment with several matching accounts or cost
    // lines adds no rows. Both use :empresa, which the caller must bind. The second needs
    // OBJETO_CUSTO under the alias O, the name objetosDoUsuario refers to.
    if (unificado != 0)
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM KORVA_FIS.CONTA_CONTABIL CC WHERE CC.CONTA = P.CODIGO_EMPENHO AND ")
               + TF_Nota_Entrada_Detalhe_Custo_Novo::EscopoEmpresa(QStringLiteral("CC"))
               + QStringLiteral(" AND KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_EMPRESA, CC.CONTA) = 0")
               + nota_entrada::RestricaoContas(referenciada, QStringLiteral("CC.CONTA")) + QStringLiteral(")");
    else
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM KORVA_GER.EMPENHO_CONTA EC JOIN KORVA_GER.OBJETO_CUSTO O"
                              "   ON O.CODIGO_OBJETO_CUSTO = EC.CODIGO_OBJETO_CUSTO"
                              "   WHERE EC.CODIGO_EMPENHO = P.CODIGO_EMPENHO AND EC.CODIGO_EMPRESA = :empresa AND ")
               + QString::fromLatin1(objetosDoUsuario) + QStringLiteral(")");
    return sql;
}

// The search by column (field and operator bar) on a statement whose values travel as bound
// parameters.
QVariant pesquisa(const QString& sql, const std::vector<std::pair<QString, QVariant>>& parametros, int coluna, int campo)
{
    // Without the search form the result is a null value, which the callers treat like a search
    // where nothing was chosen.
    if (!F_PesquisaGlobal2)
        return {};
    // The column numbers count from 1. The value of `coluna` is what comes back, so it must be the
    // code column of the statement and not its description.
    return F_PesquisaGlobal2->Open(sql, parametros, coluna, campo, 1, pgStyle::pgWordSearch);
}

// The account proposal of the separate charts, as designed: the commitment's own account,
// else the account of the commitment's cost line for the company and cost object
// (korva_ger.empenho_conta), else the account whose number is the commitment, in the
// company scope.
QString consultaConta()
{
    // The CASE ranks the candidates and propoeConta takes the first row. For commitment 310 with
    // own account 4501 and a cost line on 4502, the order is 4501 (0), 4502 (1), 310 (2). A
    // commitment without an own account drops the first candidate, because a comparison with NULL
    // matches nothing; a null :objeto drops the second in the same way.
    return QStringLiteral("SELECT CC.CONTA FROM KORVA_GER.EMPENHO E JOIN KORVA_FIS.CONTA_CONTABIL CC"
                          " ON (CC.CONTA = TO_CHAR(E.CODIGO_CONTA_CONTABIL) OR CC.CONTA = E.CODIGO_EMPENHO"
                          "     OR CC.CONTA IN (SELECT TO_CHAR(EC.CODIGO_CONTA_CONTABIL) FROM KORVA_GER.EMPENHO_CONTA EC"
                          "                      WHERE EC.CODIGO_EMPENHO = E.CODIGO_EMPENHO AND EC.CODIGO_EMPRESA = :empresa"
                          "                        AND EC.CODIGO_OBJETO_CUSTO = :objeto))"
                          " WHERE E.CODIGO_EMPENHO = :empenho AND ")
           + TF_Nota_Entrada_Detalhe_Custo_Novo::EscopoEmpresa(QStringLiteral("CC"))
           + QStringLiteral(" ORDER BY CASE WHEN CC.CONTA = TO_CHAR(E.CODIGO_CONTA_CONTABIL) THEN 0"
                            " WHEN CC.CONTA = E.CODIGO_EMPENHO THEN 2 ELSE 1 END");
}

} // namespace

// State and controls of the form. The controls are plain pointers because their Qt parents own and
// delete them.
struct TF_Nota_Entrada_Detalhe_Custo_Novo::Private {
    // The commitment after and before an edit, compared by verifica_conta_contabil to tell a
    // change from a mere visit. FormShow makes them equal, DBEdit2Enter stores the old one and
    // DBEdit2Exit the new one. After a change they stay different until the field is entered again
    // or the form is shown, so calls made in between still count as a change.
    double new_conta = 0, old_conta = 0;
    // The unrestricted account query, set at every show. propoeConta works on a copy, so a
    // restriction added for one call does not stay for the next.
    QString v_ConsultaConta;
    ui::Panel* PanelValor = nullptr;
    ui::DBEdit* DBEdit4 = nullptr;   // value
    ui::DBText* DBTextDistribuido = nullptr;
    ui::DBText* DBTextADistribuir = nullptr;
    ui::GroupBox* GroupBoxDestino = nullptr;
    ui::Label* lbEmpenho = nullptr;
    ui::DBEdit* DBEdit2 = nullptr;   // commitment (unified chart: account)
    ui::SpeedButton* b_empenho = nullptr;
    ui::DBEdit* DBEdit1 = nullptr;   // cost object
    ui::SpeedButton* b_ObjetoCusto = nullptr;
    ui::Panel* Panel1 = nullptr;      // separate chart: the account
    ui::DBEdit* DBEdit3 = nullptr;
    ui::SpeedButton* b_ContaContabil = nullptr;
    int plano_contas_unificado = 0;   // the setting, read at every show
    // While false, the exit handlers of the commitment, cost object and account return at once,
    // and the next show puts the focus on the value.
    bool vchecaFormShow = false;
};

// Condition for alias `a`: the company itself, or a company that has it as a branch. With a FILIAL
// row linking company 10 to branch 12, :empresa = 12 accepts accounts of 10 and 12, while :empresa
// = 10 does not accept those of 12 through that row. The outer parentheses keep the OR together
// when callers add AND conditions, and the repeated :empresa is bound once by name.
QString TF_Nota_Entrada_Detalhe_Custo_Novo::EscopoEmpresa(const QString& a)
{
    return QStringLiteral("(%1.CODIGO_EMPRESA = :empresa OR %1.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA"
                          " FROM KORVA_FIS.FILIAL FI WHERE FI.CODIGO_EMPRESA_FILIAL = :empresa))")
        .arg(a);
}

// The controls keep pointers to the data sources of `aba`, so the tab must outlive this form.
TF_Nota_Entrada_Detalhe_Custo_Novo::TF_Nota_Entrada_Detalhe_Custo_Novo(QWidget* owner, AbaCustoNota& aba)
    : TF_DetailGrid2(owner, QStringLiteral("F_Nota_Entrada_Detalhe_Custo_Novo"))
    , m_aba(aba)
    , d(std::make_unique<Private>())
{
    using namespace platform::ui;
    setCaption(QStringLiteral("Detalhes Distribuição Financeira"));
    resize(620, 260);
    db::DataSource* ds = &aba.DS_DistribuicaoCusto;
    db::DataSource* totais = &aba.DS_Total_Custo;
    // The cast is unchecked: the client area must already have a box layout when the constructor
    // gets here.
    auto* raiz = static_cast<QBoxLayout*>(Cliente()->layout());
    const auto edit = [&](QWidget* pai, const char* nome, const char* campo) {
        auto* e = new DBEdit(pai, QString::fromLatin1(nome));
        e->setDataSource(ds);
        e->setDataField(QString::fromLatin1(campo));
        return e;
    };
    // Takes its source as a parameter, unlike `edit`, because the distributed and remaining
    // amounts come from the totals and the descriptions from the row.
    const auto texto = [&](QWidget* pai, const char* nome, const char* campo, db::DataSource* fonte) {
        auto* t = new DBText(pai, QString::fromLatin1(nome));
        t->setDataSource(fonte);
        t->setDataField(QString::fromLatin1(campo));
        return t;
    };
    d->PanelValor = new Panel(Cliente(), QStringLiteral("PanelValor"));
    {
        auto* l = new QHBoxLayout(d->PanelValor);
        l->addWidget(new Label(d->PanelValor, QString(), QStringLiteral("Valor")));
        d->DBEdit4 = edit(d->PanelValor, "DBEdit4", "VALOR");
        l->addWidget(d->DBEdit4);
        l->addWidget(new Label(d->PanelValor, QString(), QStringLiteral("Distribuído")));
        d->DBTextDistribuido = texto(d->PanelValor, "DBTextDistribuido", "VALOR_DISTRIBUIDO", totais);
        l->addWidget(d->DBTextDistribuido);
        l->addWidget(new Label(d->PanelValor, QString(), QStringLiteral("A Distribuir")));
        d->DBTextADistribuir = texto(d->PanelValor, "DBTextADistribuir", "A_DISTRIBUIR", totais);
        l->addWidget(d->DBTextADistribuir);
    }
    raiz->addWidget(d->PanelValor);
    d->GroupBoxDestino = new GroupBox(Cliente(), QStringLiteral("GroupBoxDestino"), QStringLiteral("Destino"));
    auto* g = new QGridLayout(d->GroupBoxDestino);
    raiz->addWidget(d->GroupBoxDestino);
    d->lbEmpenho = new Label(d->GroupBoxDestino, QStringLiteral("lbEmpenho"), QStringLiteral("Empenho"));
    d->DBEdit2 = edit(d->GroupBoxDestino, "DBEdit2", "CODIGO_EMPENHO");
    d->b_empenho = new SpeedButton(d->GroupBoxDestino, QStringLiteral("b_empenho"), QStringLiteral("..."));
    g->addWidget(d->lbEmpenho, 0, 0);
    g->addWidget(d->DBEdit2, 0, 1);
    g->addWidget(d->b_empenho, 0, 2);
    g->addWidget(texto(d->GroupBoxDestino, "DBTextEmpenho", "DESCRICAO_EMPENHO", ds), 0, 3);
    g->addWidget(new Label(d->GroupBoxDestino, QString(), QStringLiteral("Objeto Custo")), 1, 0);
    d->DBEdit1 = edit(d->GroupBoxDestino, "DBEdit1", "CODIGO_OBJETO_CUSTO");
    d->b_ObjetoCusto = new SpeedButton(d->GroupBoxDestino, QStringLiteral("b_ObjetoCusto"), QStringLiteral("..."));
    g->addWidget(d->DBEdit1, 1, 1);
    g->addWidget(d->b_ObjetoCusto, 1, 2);
    g->addWidget(texto(d->GroupBoxDestino, "DBTextObjetoCusto", "DESCRICAO_OBJETO_CUSTO", ds), 1, 3);
    // Label, edit, button and description of the account share one panel, so FormShow hides them
    // together when the chart is unified.
    d->Panel1 = new Panel(d->GroupBoxDestino, QStringLiteral("Panel1"));
    {
        auto* l = new QHBoxLayout(d->Panel1);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new Label(d->Panel1, QString(), QStringLiteral("Conta Contábil")));
        d->DBEdit3 = edit(d->Panel1, "DBEdit3", "CONTA");
        d->b_ContaContabil = new SpeedButton(d->Panel1, QStringLiteral("b_ContaContabil"), QStringLiteral("..."));
        l->addWidget(d->DBEdit3);
        l->addWidget(d->b_ContaContabil);
        l->addWidget(texto(d->Panel1, "DBTextConta", "DESCRICAO_CONTA_CONTABIL", ds), 1);
    }
    g->addWidget(d->Panel1, 2, 0, 1, 4);
    // F3 clicks the search button of the edit while the button is enabled.
    d->DBEdit2->setSearchButton(d->b_empenho);
    d->DBEdit1->setSearchButton(d->b_ObjetoCusto);
    d->DBEdit3->setSearchButton(d->b_ContaContabil);
    d->DBEdit2->OnEnter = [this] { DBEdit2Enter(); };
    d->DBEdit2->OnExit = [this] { DBEdit2Exit(); };
    d->DBEdit1->OnExit = [this] { DBEdit1Exit(); };
    d->DBEdit3->OnExit = [this] { DBEdit3Exit(); };
    // Existing connections from the button to this form are dropped first, so one click runs the
    // handler once. The handlers can throw db::Abort, and Qt does not support exceptions leaving a
    // slot, hence the call through ui::firewall.
    const auto clique = [this](QAbstractButton* b, void (TF_Nota_Entrada_Detalhe_Custo_Novo::*f)()) {
        disconnect(b, nullptr, this, nullptr);
        connect(b, &QAbstractButton::clicked, this, [this, f] { ui::firewall([&] { (this->*f)(); }); });
    };
    clique(d->b_empenho, &TF_Nota_Entrada_Detalhe_Custo_Novo::b_empenhoClick);
    clique(d->b_ObjetoCusto, &TF_Nota_Entrada_Detalhe_Custo_Novo::b_ObjetoCustoClick);
    clique(d->b_ContaContabil, &TF_Nota_Entrada_Detalhe_Custo_Novo::b_ContaContabilClick);
    OnShow = [this] { FormShow(); };
    setFirstTabField(d->DBEdit4);
    finishCreate();
}

// Called here and not left to the base destructor, which runs when the members of this class, `d`
// among them, are already gone.
TF_Nota_Entrada_Detalhe_Custo_Novo::~TF_Nota_Entrada_Detalhe_Custo_Novo() { runDestroy(); }

// The company of the invoice, read from the header at every call, so it follows the invoice
// currently open.
QVariant TF_Nota_Entrada_Detalhe_Custo_Novo::Empresa() const
{
    return m_aba.Cabecalho().fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
}

int TF_Nota_Entrada_Detalhe_Custo_Novo::plano_contas_unificado() const { return d->plano_contas_unificado; }
// A value set here lasts until the next FormShow, which reads the setting again.
void TF_Nota_Entrada_Detalhe_Custo_Novo::setPlano_contas_unificado(int valor) { d->plano_contas_unificado = valor; }
// Passing false silences the exit handlers until the next show, which then focuses the value
// again.
void TF_Nota_Entrada_Detalhe_Custo_Novo::setVchecaFormShow(bool valor) { d->vchecaFormShow = valor; }

QVariant TF_Nota_Entrada_Detalhe_Custo_Novo::Nota() const
{
    return m_aba.Cabecalho().fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value();
}

int TF_Nota_Entrada_Detalhe_Custo_Novo::referenciada() const { return m_aba.Editor().referenciada(); }

QString TF_Nota_Entrada_Detalhe_Custo_Novo::situacao() const
{
    return m_aba.Cabecalho().fieldByName(QStringLiteral("SITUACAO")).asString();
}

// Prepares the form for the current row at every show, not just the first, since the same form
// serves rows and invoices in different states.
void TF_Nota_Entrada_Detalhe_Custo_Novo::FormShow()
{
    db::Query& q = m_aba.Q_DistribuicaoCusto;
    setFirstTabField(d->DBEdit4);
    // Both sides start equal, so opening an existing row does not count as a change of commitment.
    d->new_conta = d->old_conta = numero(q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).value());
    d->v_ConsultaConta = consultaConta();
    const QString s = situacao().left(1);
    const bool encerrada = s == u"C" || s == u"F" || s == u"R";
    // Undoes the disabling left by an earlier show: after an invoice in state F, the next open one
    // needs its controls back. States beginning with C, F or R are not enabled here.
    if (!encerrada) {
        HabilitaControles(d->PanelValor, true);
        HabilitaControles(d->GroupBoxDestino, true);
    }
    // The flag is raised after the focus has moved, so an exit handler triggered by that move
    // finds it false and does nothing.
    if (!d->vchecaFormShow) {
        if (ui::canFocus(d->DBEdit4))
            d->DBEdit4->setFocus();
        d->vchecaFormShow = true;
    }
    TF_DetailGridComum::FormShow();
    d->plano_contas_unificado = LeConfiguracao(QStringLiteral("PLANO_CONTAS_UNIFICADO")).toInt();
    // An existing row keeps its account and cost object here; the call loads the account's limits
    // and decides whether the object may be edited. A row being inserted has no account to read
    // yet and gets this when the commitment is left.
    if (q.state() == db::DatasetState::Edit && d->plano_contas_unificado == 1)
        verifica_conta_contabil(q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).asString());
    d->lbEmpenho->setText(d->plano_contas_unificado == 1 ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
    d->Panel1->setVisible(d->plano_contas_unificado != 1);
    // Compares the whole state with F, while the test above looks at the first letter. This state
    // alone disables the fields and the new and save buttons here.
    const bool fechada = situacao() == u"F";
    if (fechada) {
        HabilitaControles(d->PanelValor, false);
        HabilitaControles(d->GroupBoxDestino, false);
    }
    B_Novo()->setEnabled(!fechada);
    B_Grava()->setEnabled(!fechada);
}

// Unified chart: reads the account behind the commitment, copies it into CONTA when it changed and
// locks or frees the cost object according to the account.
void TF_Nota_Entrada_Detalhe_Custo_Novo::verifica_conta_contabil(const QString& codigo_empenho)
{
    db::Query& q = m_aba.Q_DistribuicaoCusto;
    const contabil::ContaContabil c = contabil::LeContaContabil(codigo_empenho, Empresa().toDouble());
    // Stored before the return for closed invoices, because DBEdit1Exit and b_ObjetoCustoClick
    // build their conditions from m_objetosConta and m_empresaConta whatever the state.
    m_centroCusto = c.possui_centro_custo;
    m_objetosConta = c.possui_objeto_custo;
    m_empresaConta = c.codigo_empresa;
    const QString s = situacao().left(1);
    if (s == u"C" || s == u"F" || s == u"R")
        return;
    // A row being inserted counts as changed even if the code is the same. In an existing row,
    // going from 4101 to 4205 gives CONTA 4205, while leaving 4101 as it was does not touch CONTA.
    const bool mudou = q.state() == db::DatasetState::Insert || d->new_conta != d->old_conta;
    // edit() is called just when the row is in neither edit nor insert state, so a row being
    // inserted stays an insert. The same guard stands before the other field writes.
    if (!q.isEditing())
        q.edit();
    if (mudou)
        q.fieldByName(QStringLiteral("CONTA")).setValue(codigo_empenho.trimmed());
    // A line whose account did not change keeps the object it has.
    const contabil::ObjetoDaConta o = mudou ? contabil::AplicaObjetoCusto(q, c) : contabil::ObjetoCustoDaConta(c);
    const bool livre = o == contabil::ObjetoDaConta::Escolhido;
    // The edit becomes read-only and not disabled. DBEdit2Exit and DBEdit1Exit skip their checks
    // when this field is disabled, so disabling it here would also stop the commitment from being
    // checked.
    d->b_ObjetoCusto->setEnabled(livre);
    d->DBEdit1->setReadOnly(!livre);
}

// Must run before the field's value changes, otherwise verifica_conta_contabil would compare the
// new commitment with itself. b_empenhoClick focuses the field first for that reason.
void TF_Nota_Entrada_Detalhe_Custo_Novo::DBEdit2Enter()
{
    d->old_conta = numero(m_aba.Q_DistribuicaoCusto.fieldByName(QStringLiteral("CODIGO_EMPENHO")).value());
}

// The account proposed for the commitment (separate charts): the commitment's own account,
// else the account whose number is the commitment. While the tab "Documentos Relacionados"
// shows related documents the proposal keeps to the accounts they leave open.
void TF_Nota_Entrada_Detalhe_Custo_Novo::propoeConta()
{
    db::Query& q = m_aba.Q_DistribuicaoCusto;
    QString sql = d->v_ConsultaConta.isEmpty() ? consultaConta() : d->v_ConsultaConta;
    TF_Nota_Entrada_Detalhe_Novo& e = m_aba.Editor();
    // The tab may not exist in the editor, so it is looked up before its visibility is tested; the
    // count is queried just for a visible tab.
    if (e.component<platform::ui::TabSheet>("tsDocumentosRelacionados") && e.component<platform::ui::TabSheet>("tsDocumentosRelacionados")->tabVisible()
        && db::mainConnection()
                   .scalar(QStringLiteral("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = :1"),
                           {Nota()})
                   .toLongLong()
               > 0)
        sql.insert(sql.indexOf(QStringLiteral(" ORDER BY ")), nota_entrada::RestricaoContas(referenciada(), QStringLiteral("CC.CONTA")));
    auto st = db::mainConnection().prepare(sql);
    st->bind(QStringLiteral("EMPENHO"), q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).asString().trimmed());
    st->bind(QStringLiteral("EMPRESA"), Empresa());
    // With no cost object chosen yet, the cost line candidate finds nothing, and the proposal
    // rests on the commitment's own account or the one with its number.
    st->bind(QStringLiteral("OBJETO"), q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value());
    nota_entrada::LigaRestricaoContas(*st, Nota());
    st->execute();
    // No candidate leaves the account of the row as it is.
    if (!st->next())
        return;
    const QVariant conta = st->value(0);
    st.reset();
    if (!q.isEditing())
        q.edit();
    q.fieldByName(QStringLiteral("CONTA")).setValue(conta);
    // Setting the field from code is not leaving it, so the check is called directly. It fills the
    // account's code and description, and aborts if the proposed account is not accepted.
    DBEdit3Exit();
}

// Settles what depends on the commitment first and then checks the commitment itself, so the row
// may already carry a new account or cost object when the warning appears.
void TF_Nota_Entrada_Detalhe_Custo_Novo::DBEdit2Exit()
{
    if (!d->vchecaFormShow)
        return;
    db::Query& q = m_aba.Q_DistribuicaoCusto;
    d->new_conta = numero(q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).value());
    const QString codigo = q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).asString().trimmed();
    // An empty commitment is not an error here. The disabled cost object stands for the whole
    // group being disabled, as for an invoice in state F.
    if (codigo.isEmpty() || !d->DBEdit1->isEnabled())
        return;
    if (d->plano_contas_unificado == 1)
        verifica_conta_contabil(codigo);
    else
        propoeConta();
    // MIN makes the query return exactly one row: the description when the commitment passes the
    // same conditions as the search list, NULL when it does not. A typed code is thus held to the
    // rules of a chosen one.
    auto st = db::mainConnection().prepare(QStringLiteral("SELECT MIN(X.\"Descrição\") FROM (")
                                + empenhosValidos(d->plano_contas_unificado, referenciada())
                                + QStringLiteral(" AND P.CODIGO_EMPENHO = :codigo) X"));
    st->bind(QStringLiteral("EMPRESA"), Empresa());
    st->bind(QStringLiteral("CODIGO"), codigo);
    nota_entrada::LigaRestricaoContas(*st, Nota());
    st->execute();
    const QVariant descricao = st->next() ? st->value(0) : QVariant();
    st.reset();
    if (db::isNull(descricao)) {
        ui::dialogs().warning(
            d->plano_contas_unificado == 1
                ? QStringLiteral("Esta conta contábil pode não estar cadastrada, pode não estar ativa ou não estar marcada como"
                                 " visível para o módulo financeiro! Verifique o cadastro de Conta Contábil!")
                : QStringLiteral("Este empenho pode não estar cadastrado ou então não permitido para o usuário, pode não estar"
                                 " ativo ou não ser um empenho financeiro! Verifique no cadastro de empenho!"));
        if (ui::canFocus(d->DBEdit2))
            d->DBEdit2->setFocus();
        // The exception also leaves the method that called this handler, so nothing after the
        // failed check runs and the description keeps its old text.
        throw db::Abort();
    }
    if (!q.isEditing())
        q.edit();
    q.fieldByName(QStringLiteral("DESCRICAO_EMPENHO")).setValue(descricao);
}

// Puts the chosen code in the row and then runs the exit check by hand, so a searched commitment
// goes through the same steps as a typed one.
void TF_Nota_Entrada_Detalhe_Custo_Novo::b_empenhoClick()
{
    if (ui::canFocus(d->DBEdit2))
        d->DBEdit2->setFocus();
    const QString sql = QStringLiteral("/*PRG# 7093*/ ") + empenhosValidos(d->plano_contas_unificado, referenciada());
    auto parametros = nota_entrada::ParametrosRestricao(sql, Nota());
    if (sql.contains(QLatin1String(":empresa")))
        parametros.emplace_back(QStringLiteral("empresa"), Empresa());
    const QVariant v = pesquisa(sql, parametros, 2, 1);
    // A null result means nothing was chosen; the row is left untouched.
    if (db::isNull(v))
        return;
    if (!m_aba.Q_DistribuicaoCusto.isEditing())
        m_aba.Q_DistribuicaoCusto.edit();
    m_aba.Q_DistribuicaoCusto.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(v);
    DBEdit2Exit();
}

// Checks that the cost object exists, is active and is allowed for the user and for the commitment
// or account, then fills its description.
void TF_Nota_Entrada_Detalhe_Custo_Novo::DBEdit1Exit()
{
    if (!d->vchecaFormShow)
        return;
    db::Query& q = m_aba.Q_DistribuicaoCusto;
    const QVariant objeto = q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value();
    if (db::isNull(objeto) || objeto.toString().trimmed().isEmpty() || !d->DBEdit1->isEnabled())
        return;
    const QString empenho = q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).asString().trimmed();
    // Refreshes m_objetosConta and m_empresaConta for the current commitment before they shape the
    // query below.
    if (d->plano_contas_unificado == 1)
        verifica_conta_contabil(empenho);
    // ATIVO is selected and not filtered, so that an inactive object gets its own message instead
    // of being reported as not registered.
    QString sql = QStringLiteral("SELECT O.ATIVO, O.DESCRICAO FROM KORVA_GER.OBJETO_CUSTO O WHERE O.CODIGO_OBJETO_CUSTO = :objeto AND ")
                  + QString::fromLatin1(objetosDoUsuario);
    // With the unified chart the object must be on the account's own list when m_objetosConta is
    // above 1; at 1 or 0 the user's rights are the sole condition. With separate charts it needs a
    // cost line of the commitment.
    const bool porConta = d->plano_contas_unificado == 1 && m_objetosConta > 1;
    if (d->plano_contas_unificado != 1)
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM KORVA_GER.EMPENHO_CONTA EC WHERE EC.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO"
                              " AND EC.CODIGO_EMPENHO = :empenho AND EC.CODIGO_EMPRESA = :empresa)");
    else if (porConta)
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO WHERE CO.CONTA = :empenho"
                              " AND CO.CODIGO_EMPRESA = :empresa AND CO.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO)");
    auto st = db::mainConnection().prepare(sql);
    st->bind(QStringLiteral("OBJETO"), objeto);
    // The two names are bound just when a condition above put them in the text, since Oracle
    // rejects a bind for a name the statement lacks. The account's list is keyed by the company
    // that owns the account, which may differ from the invoice's.
    if (d->plano_contas_unificado != 1 || porConta) {
        st->bind(QStringLiteral("EMPENHO"), empenho);
        st->bind(QStringLiteral("EMPRESA"), d->plano_contas_unificado != 1 ? Empresa() : m_empresaConta);
    }
    st->execute();
    const bool achou = st->next();
    const bool ativo = achou && st->asInt64(0) == 1;
    const QVariant descricao = achou ? st->value(1) : QVariant();
    st.reset();
    if (!achou || !ativo) {
        ui::dialogs().warning(!achou ? QStringLiteral("Objeto Custo não cadastrado ou não permitido para o usuário!")
                                     : QStringLiteral("Objeto de Custo não esta Ativo!!"));
        if (ui::canFocus(d->DBEdit1))
            d->DBEdit1->setFocus();
        throw db::Abort();
    }
    if (!q.isEditing())
        q.edit();
    q.fieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).setValue(descricao);
    // The proposal is repeated now that the object is known: the commitment's cost line for this
    // company and object can supply an account that was out of reach when the commitment was left.
    if (d->plano_contas_unificado != 1 && !empenho.isEmpty())
        propoeConta();
}

// Offers the objects DBEdit1Exit would accept, by the same three cases. A change to the conditions
// in one of the two must be made in the other, or the list would offer objects the check refuses.
void TF_Nota_Entrada_Detalhe_Custo_Novo::b_ObjetoCustoClick()
{
    if (ui::canFocus(d->DBEdit1))
        d->DBEdit1->setFocus();
    const QString empenho = m_aba.Q_DistribuicaoCusto.fieldByName(QStringLiteral("CODIGO_EMPENHO")).asString().trimmed();
    if (d->plano_contas_unificado == 1)
        verifica_conta_contabil(empenho);
    // Inactive objects are filtered out here, as the list has no message to give about them.
    QString sql = QStringLiteral("SELECT O.DESCRICAO \"Descrição\", O.CODIGO_OBJETO_CUSTO \"Código\" FROM KORVA_GER.OBJETO_CUSTO O"
                                 " WHERE O.ATIVO = 1 AND ")
                  + QString::fromLatin1(objetosDoUsuario);
    std::vector<std::pair<QString, QVariant>> parametros;
    if (d->plano_contas_unificado != 1) {
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM KORVA_GER.EMPENHO_CONTA EC WHERE EC.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO"
                              " AND EC.CODIGO_EMPENHO = :empenho AND EC.CODIGO_EMPRESA = :empresa)");
        parametros = {{QStringLiteral("empenho"), empenho}, {QStringLiteral("empresa"), Empresa()}};
    } else if (m_objetosConta > 1) {
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO WHERE CO.CONTA = :empenho"
                              " AND CO.CODIGO_EMPRESA = :empresa AND CO.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO)");
        parametros = {{QStringLiteral("empenho"), empenho}, {QStringLiteral("empresa"), m_empresaConta}};
    }
    // Column 2 is the object's code, column 1 its description.
    const QVariant v = pesquisa(sql, parametros, 2, 1);
    if (db::isNull(v))
        return;
    if (!m_aba.Q_DistribuicaoCusto.isEditing())
        m_aba.Q_DistribuicaoCusto.edit();
    m_aba.Q_DistribuicaoCusto.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(v);
    DBEdit1Exit();
}

// Accepts an active last-level account within the company scope and stores its code and
// description; used for a typed, a searched and a proposed account alike.
void TF_Nota_Entrada_Detalhe_Custo_Novo::DBEdit3Exit()
{
    if (!d->vchecaFormShow)
        return;
    db::Query& q = m_aba.Q_DistribuicaoCusto;
    const QString conta = q.fieldByName(QStringLiteral("CONTA")).asString().trimmed();
    if (conta.isEmpty())
        return;
    // A null ATIVA counts as active. An account with child accounts is refused, because
    // POSSUI_FILHOS must be 0.
    auto st = db::mainConnection().prepare(QStringLiteral("SELECT CC.CONTA, CC.DESCRICAO FROM KORVA_FIS.CONTA_CONTABIL CC"
                                               " WHERE CC.CONTA = :conta AND NVL(CC.ATIVA, 1) = 1 AND ")
                                + EscopoEmpresa(QStringLiteral("CC"))
                                + QStringLiteral(" AND KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_EMPRESA, CC.CONTA) = 0"));
    st->bind(QStringLiteral("CONTA"), conta);
    st->bind(QStringLiteral("EMPRESA"), Empresa());
    st->execute();
    if (!st->next()) {
        st.reset();
        ui::dialogs().warning(QStringLiteral("Conta contábil não cadastrada ou inativa!"));
        if (ui::canFocus(d->DBEdit3))
            d->DBEdit3->setFocus();
        throw db::Abort();
    }
    // Both values are taken out before the statement is released, as they are read from its
    // current row.
    const QVariant codigo = st->value(0), descricao = st->value(1);
    st.reset();
    if (!q.isEditing())
        q.edit();
    q.fieldByName(QStringLiteral("CODIGO_CONTA_CONTABIL")).setValue(codigo);
    q.fieldByName(QStringLiteral("DESCRICAO_CONTA_CONTABIL")).setValue(descricao);
}

void TF_Nota_Entrada_Detalhe_Custo_Novo::b_ContaContabilClick()
{
    const QString sql = QStringLiteral("SELECT CC.CONTA \"Conta\", CC.CLASSIFICACAO \"Classificação\","
                                       " CC.DESCRICAO \"Descrição\" FROM KORVA_FIS.CONTA_CONTABIL CC"
                                       " WHERE NVL(CC.ATIVA, 1) = 1 AND ")
                        + EscopoEmpresa(QStringLiteral("CC"))
                        + QStringLiteral(" AND KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_EMPRESA, CC.CONTA) = 0")
                        + nota_entrada::RestricaoContas(referenciada(), QStringLiteral("CC.CONTA"))
                        + QStringLiteral(" ORDER BY CC.CLASSIFICACAO");
    // ParametrosRestricao supplies the values of the related documents' restriction; the company
    // comes from EscopoEmpresa and is added separately.
    auto parametros = nota_entrada::ParametrosRestricao(sql, Nota());
    parametros.emplace_back(QStringLiteral("empresa"), Empresa());
    // Here the code is column 1 and the description column 3, unlike the other two searches, so
    // the positions differ.
    const QVariant v = pesquisa(sql, parametros, 1, 3);
    if (db::isNull(v))
        return;
    if (!m_aba.Q_DistribuicaoCusto.isEditing())
        m_aba.Q_DistribuicaoCusto.edit();
    m_aba.Q_DistribuicaoCusto.fieldByName(QStringLiteral("CONTA")).setValue(v);
    DBEdit3Exit();
}

// The edit remains owned by its group box; callers may use it but must not delete it.
QWidget* TF_Nota_Entrada_Detalhe_Custo_Novo::CampoObjetoCusto() const
{
    return d->DBEdit1;
}

QWidget* TF_Nota_Entrada_Detalhe_Custo_Novo::CampoConta() const
{
    return d->DBEdit3;
}
