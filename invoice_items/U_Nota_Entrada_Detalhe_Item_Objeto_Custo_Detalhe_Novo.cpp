/*
 * Runs the entry form for one row of an invoice item's cost distribution, where a value goes to a
 * commitment or account, an asset and a cost object. Searches and typed codes meet in the same
 * exit handlers: a search button picks a value, Escolhido writes it to the row, and the exit
 * handler checks it and fills the description. FormShow must run before the handlers, because it
 * reads the chart setting and the category's demands that they and the visible groups depend on.
 * verifica_conta_contabil keeps the account's data in members that the cost object check and
 * search read later. A refused code shows a message and throws db::Abort to stop the action in
 * progress.
 */
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo.h"
#include "shell/ContaContabil.h"

#include "invoice_items/DistribuicaoItem.h"
#include "invoice_items/ItensNotaEntrada.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "incoming_invoice/NotaEntradaContasReferenciadas.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "shell/C_PesquisaGlobal.h"
#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"

#include <QGridLayout>
#include <QLineEdit>

using namespace platform;

namespace {


// Cost objects the connected user's employee may use.
const char* const objetosDoUsuario =
    "O.CODIGO_OBJETO_CUSTO IN (SELECT F.CODIGO_OBJETO_CUSTO FROM KORVA_GER.OBJETO_CUSTO_FUNCIONARIO F"
    " JOIN KORVA_RH.FUNCIONARIO U ON U.CODIGO_FUNCIONARIO = F.CODIGO_FUNCIONARIO WHERE U.USERNAME = USER)";

// The commitments a row may take, each narrowed by `condicao` (on P) and by the accounts
// the invoice's related documents leave open to the item (NotaEntradaContasReferenciadas.h):
// - a directly applied item: the commitments its material's family and group allow
//   (korva_mat.grupo): the group's own commitment, else those of grupo_objeto_empenho, or any
//   commitment when the group allows every consumption account; `comTipo` asks for an
//   expense or non-operating commitment group (the search does, the check does not);
// - the unified chart: active financial commitments of an expense or non-operating group
//   that are an account of the company (or of the company it is a branch of) without child
//   accounts, of the commitment's group (an account without a group takes any);
// - else the commitments linked to a cost object the user may use.
// Parameters :empresa (the invoice's company) and, for a directly applied item, :material.
QString empenhos(int unificado, bool aplicacaoDireta, int referenciada, const QString& condicao, bool comTipo = true)
{
    // The direct and unified queries append this text. The last branch leaves it out and narrows
    // by the user's cost objects instead.
    const QString restricao = nota_entrada::RestricaoContas(referenciada, QStringLiteral("P.CODIGO_EMPENHO"), true);
    // Direct application is tested first, so it wins over the chart setting: a directly applied
    // item follows its material's group with either kind of chart.
    if (aplicacaoDireta) {
        const QString base = QStringLiteral("SELECT P.DESCRICAO \"Descrição\", P.CODIGO_EMPENHO \"Conta Contábil\""
                                            " FROM KORVA_GER.EMPENHO P")
                             + (comTipo ? QStringLiteral(" JOIN KORVA_GER.GRUPO_EMPENHO GE ON GE.CODIGO_GRUPO_EMPENHO = P.CODIGO_GRUPO_EMPENHO"
                                                         " AND GE.TIPO IN ('D', 'I')")
                                        : QString());
        // Both joins refer to alias G, so GRUPO must already be in the FROM clause where this
        // piece is added.
        const QString doMaterial = QStringLiteral(" JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_FAMILIA = G.CODIGO_FAMILIA"
                                                  " AND M.CODIGO_GRUPO = G.CODIGO_GRUPO");
        // Each piece starts with AND, so it can only follow a WHERE. The same holds for any
        // `condicao` a caller passes.
        const QString fim = QStringLiteral(" AND P.ATIVO = 1") + condicao + restricao;
        // The three parts do not overlap for one group. With flag 0 and its own commitment 310,
        // (a) gives 310, (b) is empty because CODIGO_EMPENHO is filled, and (c) is empty because
        // the flag is not 1. Setting the flag to 1 empties (a) and (b) and opens (c). The column
        // order, description then code, must stay, since the search takes its result from column
        // 2.
        return QStringLiteral("SELECT DISTINCT X.\"Descrição\", X.\"Conta Contábil\" FROM (")
               // (a) the group's own commitment
               + base + QStringLiteral(" JOIN KORVA_MAT.GRUPO G ON G.CODIGO_EMPENHO = P.CODIGO_EMPENHO") + doMaterial
               + QStringLiteral(" WHERE M.CODIGO_MATERIAL = :material AND NVL(G.PERMITE_TODAS_CONTAS_CONSUMO, 0) = 0") + fim
               // (b) the commitments allowed for a group without one of its own
               + QStringLiteral(" UNION ") + base
               + QStringLiteral(" JOIN KORVA_MAT.GRUPO_OBJETO_EMPENHO GO ON GO.CODIGO_EMPENHO = P.CODIGO_EMPENHO"
                                " JOIN KORVA_MAT.GRUPO G ON G.CODIGO_FAMILIA = GO.CODIGO_FAMILIA AND G.CODIGO_GRUPO = GO.CODIGO_GRUPO")
               + doMaterial
               + QStringLiteral(" WHERE M.CODIGO_MATERIAL = :material AND G.CODIGO_EMPENHO IS NULL"
                                " AND NVL(G.PERMITE_TODAS_CONTAS_CONSUMO, 0) = 0")
               + fim
               // (c) every commitment
               + QStringLiteral(" UNION ") + base
               + QStringLiteral(" WHERE EXISTS (SELECT 1 FROM KORVA_MAT.GRUPO G") + doMaterial
               + QStringLiteral(" WHERE M.CODIGO_MATERIAL = :material AND G.PERMITE_TODAS_CONTAS_CONSUMO = 1)") + fim
               + QStringLiteral(") X");
    }
    // The argument changes only the heading of the code column. The code must remain the second
    // column here too, as b_empenhoClick reads column 2 whichever branch built the query.
    QString sql = QStringLiteral(
        "SELECT DISTINCT P.DESCRICAO \"Descrição\", P.CODIGO_EMPENHO \"%1\" FROM KORVA_GER.EMPENHO P"
        " JOIN KORVA_GER.GRUPO_EMPENHO G ON G.CODIGO_GRUPO_EMPENHO = P.CODIGO_GRUPO_EMPENHO"
        " WHERE P.ATIVO = 1 AND P.TIPO_EMPENHO_FINANCEIRO = 1 AND G.TIPO IN ('D', 'I')")
                      .arg(unificado != 0 ? QStringLiteral("Conta Contábil") : QStringLiteral("Código Empenho"));
    // The account may belong to the invoice's company or to its parent. If company 7 is registered
    // in FILIAL as a branch of company 1, an invoice of 7 accepts accounts of 7 and of 1. An
    // account with child accounts is refused, so postings land on the lowest level of the chart.
    if (unificado != 0)
        sql += QStringLiteral(
                   " AND EXISTS (SELECT 1 FROM KORVA_FIS.CONTA_CONTABIL CC WHERE CC.CODIGO_CONTA_CONTABIL = P.CODIGO_EMPENHO"
                   "   AND NVL(CC.CODIGO_GRUPO_EMPENHO, P.CODIGO_GRUPO_EMPENHO) = P.CODIGO_GRUPO_EMPENHO"
                   "   AND (CC.CODIGO_EMPRESA = :empresa OR CC.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F"
                   "        WHERE F.CODIGO_EMPRESA_FILIAL = :empresa))"
                   "   AND KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_EMPRESA, CC.CONTA) = 0)")
               + restricao;
    else
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM KORVA_GER.EMPENHO_CONTA EC JOIN KORVA_GER.OBJETO_CUSTO O"
                              "   ON O.CODIGO_OBJETO_CUSTO = EC.CODIGO_OBJETO_CUSTO"
                              "   WHERE EC.CODIGO_EMPENHO = P.CODIGO_EMPENHO AND EC.CODIGO_EMPRESA = :empresa AND ")
               + QString::fromLatin1(objetosDoUsuario) + QStringLiteral(")");
    // The caller's condition goes last, outside the EXISTS, where alias P is still the commitment
    // of the outer query.
    return sql + condicao;
}

} // namespace

// Holds the widgets and the chart setting out of the header. The pointers do not own: the widgets
// are created under a parent widget, and nothing here deletes them.
struct TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::Private {
    ui::GroupBox* GroupBoxDestino = nullptr;
    ui::DBEdit* DBEdit2 = nullptr;   // commitment or account
    ui::SpeedButton* b_empenho = nullptr;
    // Descriptions like this one show a field of the row that the matching exit handler fills, so
    // they stay stale until that handler has run.
    ui::DBText* DBText2 = nullptr;
    ui::DBEdit* DBEdit1 = nullptr;   // cost object
    ui::SpeedButton* b_objeto_custo = nullptr;
    ui::DBText* DBText1 = nullptr;
    ui::Label* lbBem = nullptr;
    ui::DBEdit* DBEdit4 = nullptr;   // asset
    ui::SpeedButton* b_equipamento = nullptr;
    ui::DBText* DBText5 = nullptr;
    ui::DBEdit* DBEdit3 = nullptr;   // value
    ui::DBText* DBText3 = nullptr;   // distributed
    ui::DBText* DBText4 = nullptr;   // still to distribute
    // This group and the two maintenance groups below start hidden. FormShow decides at every
    // opening which of them appear.
    ui::GroupBox* gpbFrotas = nullptr;
    ui::DBEdit* edtQuantidadeComb = nullptr;
    ui::DBEdit* edtKMAtual = nullptr;
    ui::GroupBox* grpManutencaoIndustrial = nullptr;
    ui::DBEdit* DBEditNROS = nullptr;
    ui::SpeedButton* b_pesquisaOrdemServicoFrotas = nullptr;
    ui::DBText* DBTextDescOS = nullptr;
    ui::DBEdit* DBEditQTOS = nullptr;
    ui::GroupBox* gpOrdemServicoFrotas = nullptr;
    ui::DBEdit* DBEdit6 = nullptr;
    ui::SpeedButton* b_OrdemServicoFrotas = nullptr;
    ui::DBText* DBText6 = nullptr;
    ui::DBEdit* DBEdit5 = nullptr;
    // 0 selects the commitment rules, where cost objects are linked through EMPENHO_CONTA. 1
    // selects the unified chart, where verifica_conta_contabil also decides whether the cost
    // object can be chosen.
    int plano_contas_unificado = 0;   // the setting, read at every opening
};

// Builds the controls in code and ties them to two sources: the edited row, and the totals of the
// whole distribution. `distribuicao` must outlive the form, because m_totais keeps the address of
// its totals query and the fields use its data source.
TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo(
    QWidget* owner, TF_Nota_Entrada_Detalhe_Item_Novo& item, DistribuicaoItem& distribuicao)
    : TF_DetailGrid2(owner, QStringLiteral("F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo")), m_item(item),
      m_distribuicao(distribuicao), d(std::make_unique<Private>())
{
    using namespace platform::ui;
    setCaption(QStringLiteral("Detalhes da Distribuição Financeira"));
    resize(620, AlturaCurta);
    db::DataSource* ds = distribuicao.DS_Objeto_Custo_Empenho();
    // The totals come from a separate query, so the distributed and remaining amounts change only
    // when Atualiza_Valores reopens it, not while a value is being typed.
    m_totais = std::make_unique<db::DataSource>(&distribuicao.Q_Total_Custo());
    db::DataSource* totais = m_totais.get();
    auto* g = new QGridLayout;
    // The cast is unchecked: it relies on the client area having a box layout. Another kind of
    // layout there would make this undefined behaviour.
    static_cast<QBoxLayout*>(Cliente()->layout())->addLayout(g);
    // The field name must be a column of the row's dataset. The widget is created under the client
    // area and moved later if it belongs inside a group.
    const auto edit = [&](const char* nome, const char* campo) {
        auto* e = new DBEdit(Cliente(), QString::fromLatin1(nome));
        e->setDataSource(ds);
        e->setDataField(QString::fromLatin1(campo));
        return e;
    };
    const auto texto = [&](const char* nome, const char* campo, db::DataSource* fonte) {
        auto* t = new DBText(Cliente(), QString::fromLatin1(nome));
        t->setDataSource(fonte);
        t->setDataField(QString::fromLatin1(campo));
        return t;
    };
    const auto botao = [&](const char* nome) { return new SpeedButton(Cliente(), QString::fromLatin1(nome), QStringLiteral("...")); };
    g->addWidget(new Label(Cliente(), QString(), QStringLiteral("Valor")), 0, 0);
    d->DBEdit3 = edit("DBEdit3", "VALOR");
    g->addWidget(d->DBEdit3, 0, 1);
    g->addWidget(new Label(Cliente(), QString(), QStringLiteral("Distribuído R$ ")), 0, 2);
    d->DBText3 = texto("DBText3", "VALOR_DISTRIBUIDO", totais);
    g->addWidget(d->DBText3, 0, 3);
    g->addWidget(new Label(Cliente(), QString(), QStringLiteral("A Distribuir R$ ")), 0, 4);
    d->DBText4 = texto("DBText4", "A_DISTRIBUIR", totais);
    g->addWidget(d->DBText4, 0, 5);
    d->GroupBoxDestino = new GroupBox(Cliente(), QStringLiteral("GroupBoxDestino"), QStringLiteral("Destino"));
    auto* dg = new QGridLayout(d->GroupBoxDestino);
    g->addWidget(d->GroupBoxDestino, 1, 0, 1, 6);
    // One line of a group: caption, field and, when given, search button and description.
    const auto linhaEm = [&](GroupBox* grupo, QGridLayout* lg, int l, const char* titulo, DBEdit* e, SpeedButton* b,
                             DBText* t) {
        auto* r = new Label(grupo, QString(), QString::fromUtf8(titulo));
        lg->addWidget(r, l, 0);
        // Columns are fixed by position: 0 caption, 1 field, 2 button, 3 description. The counter
        // also advances over a null widget, so a line without a button would still put its
        // description in column 3, in line with the others.
        int coluna = 1;
        for (QWidget* w : {static_cast<QWidget*>(e), static_cast<QWidget*>(b), static_cast<QWidget*>(t)}) {
            if (w) {
                // The helpers create their widgets under the client area. They move into the group
                // here, so that hiding or showing the group takes them along.
                w->setParent(grupo);
                lg->addWidget(w, l, coluna);
            }
            ++coluna;
        }
        // The caption is returned for lines that are hidden on their own. The asset line uses it,
        // as FormShow hides its label together with the field.
        return r;
    };
    const auto linha = [&](int l, const char* titulo, DBEdit* e, SpeedButton* b, DBText* t) {
        return linhaEm(d->GroupBoxDestino, dg, l, titulo, e, b, t);
    };
    d->DBEdit2 = edit("DBEdit2", "CODIGO_EMPENHO");
    d->b_empenho = botao("b_empenho");
    d->DBText2 = texto("DBText2", "DESCRICAO_EMPENHO", ds);
    linha(0, "Conta Contábil", d->DBEdit2, d->b_empenho, d->DBText2);
    // The asset sits above the cost object because leaving it can fill the cost object from the
    // asset's registration.
    d->DBEdit4 = edit("DBEdit4", "CODIGO_BEM");
    d->b_equipamento = botao("b_equipamento");
    d->DBText5 = texto("DBText5", "DESCRICAO_BEM", ds);
    d->lbBem = linha(1, "Bem", d->DBEdit4, d->b_equipamento, d->DBText5);
    d->DBEdit1 = edit("DBEdit1", "CODIGO_OBJETO_CUSTO");
    d->b_objeto_custo = botao("b_objeto_custo");
    d->DBText1 = texto("DBText1", "DESCRICAO_OBJETO_CUSTO", ds);
    linha(2, "Objeto Custo", d->DBEdit1, d->b_objeto_custo, d->DBText1);
    // The fleet data of a fuel, and the two kinds of maintenance order.
    const auto grupo = [&](GroupBox*& gb, const char* nome, const char* titulo, int l) {
        gb = new GroupBox(Cliente(), QString::fromLatin1(nome), QString::fromUtf8(titulo));
        g->addWidget(gb, l, 0, 1, 6);
        // Hidden until FormShow knows the category and the material, so a group never shows before
        // its conditions are read.
        gb->setVisible(false);
        return new QGridLayout(gb);
    };
    QGridLayout* fg = grupo(d->gpbFrotas, "gpbFrotas", "Frotas", 2);
    d->edtQuantidadeComb = edit("edtQuantidadeComb", "QUANTIDADE_COMBUSTIVEL");
    d->edtKMAtual = edit("edtKMAtual", "KM_ATUAL");
    linhaEm(d->gpbFrotas, fg, 0, "Quantidade", d->edtQuantidadeComb, nullptr, nullptr);
    linhaEm(d->gpbFrotas, fg, 1, "KM Atual", d->edtKMAtual, nullptr, nullptr);
    QGridLayout* mg = grupo(d->grpManutencaoIndustrial, "grpManutencaoIndustrial", "Manutenção Industrial", 3);
    d->DBEditNROS = edit("DBEditNROS", "NUM_OS_MANUTENCAO_INDUSTRIAL");
    d->b_pesquisaOrdemServicoFrotas = botao("b_pesquisaOrdemServicoFrotas");
    d->DBTextDescOS = texto("DBTextDescOS", "DESC_ORDEM_SERVICO", ds);
    linhaEm(d->grpManutencaoIndustrial, mg, 0, "Ordem Serviço", d->DBEditNROS, d->b_pesquisaOrdemServicoFrotas, d->DBTextDescOS);
    d->DBEditQTOS = edit("DBEditQTOS", "QUANTIDADE_OS_MANUTENCAO");
    linhaEm(d->grpManutencaoIndustrial, mg, 1, "Quantidade", d->DBEditQTOS, nullptr, nullptr);
    QGridLayout* og = grupo(d->gpOrdemServicoFrotas, "gpOrdemServicoFrotas", "Ordem de Serviço Frotas", 4);
    // The fleet group has its own order number but shares DESC_ORDEM_SERVICO and
    // QUANTIDADE_OS_MANUTENCAO with the industrial group. This works because the category has one
    // order type, so at most one of the two groups is visible.
    d->DBEdit6 = edit("DBEdit6", "NUM_OS_FROTAS");
    d->b_OrdemServicoFrotas = botao("b_OrdemServicoFrotas");
    d->DBText6 = texto("DBText6", "DESC_ORDEM_SERVICO", ds);
    linhaEm(d->gpOrdemServicoFrotas, og, 0, "Ordem Serviço", d->DBEdit6, d->b_OrdemServicoFrotas, d->DBText6);
    d->DBEdit5 = edit("DBEdit5", "QUANTIDADE_OS_MANUTENCAO");
    linhaEm(d->gpOrdemServicoFrotas, og, 1, "Quantidade", d->DBEdit5, nullptr, nullptr);
    d->DBEdit2->setSearchButton(d->b_empenho);
    d->DBEdit1->setSearchButton(d->b_objeto_custo);
    d->DBEdit4->setSearchButton(d->b_equipamento);
    d->DBEditNROS->setSearchButton(d->b_pesquisaOrdemServicoFrotas);
    d->DBEdit6->setSearchButton(d->b_OrdemServicoFrotas);
    // Each code field has its own check on leaving. The handlers read the dataset field, not the
    // text of the control, which is why Escolhido and FormShow can also call them directly.
    d->DBEdit2->OnExit = [this] { DBEdit2Exit(); };
    d->DBEdit1->OnExit = [this] { DBEdit1Exit(); };
    d->DBEdit4->OnExit = [this] { DBEdit4Exit(); };
    d->DBEditNROS->OnExit = [this] { DBEditNROSExit(); };
    d->DBEdit6->OnExit = [this] { DBEdit6Exit(); };
    // Amounts and quantities have no code to look up. Leaving them just refreshes the totals.
    for (DBEdit* e : {d->DBEdit3, d->edtQuantidadeComb, d->edtKMAtual, d->DBEditQTOS, d->DBEdit5})
        e->OnExit = [this] { DBEdit3Exit(); };
    // Earlier connections from the button to this form are dropped first, so one click runs one
    // handler. That matters for B_Novo, whose handler here calls the base version itself. The
    // handlers can throw db::Abort, and Qt does not support exceptions leaving a slot, so the call
    // goes through ui::firewall.
    const auto clique = [this](QAbstractButton* b, void (TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::*f)()) {
        disconnect(b, nullptr, this, nullptr);
        connect(b, &QAbstractButton::clicked, this, [this, f] { ui::firewall([&] { (this->*f)(); }); });
    };
    clique(d->b_empenho, &TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::b_empenhoClick);
    clique(d->b_objeto_custo, &TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::b_objeto_custoClick);
    clique(d->b_equipamento, &TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::b_equipamentoClick);
    clique(d->b_pesquisaOrdemServicoFrotas, &TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::b_pesquisaOrdemServicoFrotasClick);
    clique(d->b_OrdemServicoFrotas, &TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::b_OrdemServicoFrotasClick);
    clique(B_Novo(), &TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::B_NovoClick);
    OnShow = [this] { FormShow(); };
    setFirstTabField(d->DBEdit3);
    // Stays last, once the widgets, handlers and first tab field are in place.
    finishCreate();
}

// The call belongs in this destructor's body: d and the other members still exist here, while in
// the base destructor they would already be gone.
TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::~TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo()
{
    runDestroy();
}

int TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::plano_contas_unificado() const
{
    return d->plano_contas_unificado;
}

// The value lasts until the next opening, when FormShow overwrites it with the stored setting.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::setPlano_contas_unificado(int valor)
{
    d->plano_contas_unificado = valor;
}

// Lets other code send the user to the asset field. It does nothing when the field cannot take
// focus, for instance when the category does not ask for an asset.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::FocaBem()
{
    if (ui::canFocus(d->DBEdit4))
        d->DBEdit4->setFocus();
}

// The company comes from the invoice header. It can differ from m_empresaConta, the company found
// with the account, so the two must not be swapped in queries.
QVariant TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::Empresa() const
{
    return m_item.Nota().fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
}

QVariant TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::Nota() const
{
    return m_item.Nota().fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value();
}

// Taken from the item being distributed, not from the row. It is the :material that decides which
// commitments a direct application may use.
QVariant TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::Material() const
{
    return m_item.Item().fieldByName(QStringLiteral("CODIGO_MATERIAL")).value();
}

// Exactly 1 counts as direct application. The answer picks the commitment query and the warning
// text in DBEdit2Exit.
bool TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::AplicacaoDireta() const
{
    return m_item.Item().fieldByName(QStringLiteral("APLICACAO_DIRETA")).asInteger() == 1;
}

int TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::referenciada() const
{
    return m_item.Itens().Editor.referenciada();
}

// Binds what a query from `empenhos` needs. Its text varies by branch: :material appears for
// direct application, :empresa in the other two, so each name is looked up before binding.
// Conditions added by the caller, such as :codigo, are bound by the caller.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::ligaParametros(db::Statement& st) const
{
    if (st.parameterIndex(QStringLiteral("EMPRESA")) >= 0)
        st.bind(QStringLiteral("EMPRESA"), Empresa());
    if (st.parameterIndex(QStringLiteral("MATERIAL")) >= 0)
        st.bind(QStringLiteral("MATERIAL"), Material());
    nota_entrada::LigaRestricaoContas(st, Nota(), Material());
}

// Reopens the totals query, which refreshes the distributed and remaining amounts shown through
// m_totais.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::Atualiza_Valores() { m_distribuicao.AbreTotal(); }

// Locks or frees the destination, value and fleet fields. Disabling does more than block typing:
// the exit handlers of the commitment, cost object and asset return at once when their field is
// disabled, so a locked row is not checked again. The maintenance order fields are left as they
// are.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::Trava(bool travado)
{
    for (QWidget* w : {static_cast<QWidget*>(d->b_empenho), static_cast<QWidget*>(d->b_objeto_custo),
                       static_cast<QWidget*>(d->b_equipamento), static_cast<QWidget*>(d->DBEdit2), static_cast<QWidget*>(d->DBEdit1),
                       static_cast<QWidget*>(d->DBEdit3), static_cast<QWidget*>(d->DBEdit4), static_cast<QWidget*>(d->edtQuantidadeComb),
                       static_cast<QWidget*>(d->edtKMAtual)}) {
        w->setEnabled(!travado);
        // The list mixes buttons and fields. Only the line edits get the grey background and bold
        // navy text, and unlocking restores white and an empty style sheet.
        if (qobject_cast<QLineEdit*>(w)) {
            ui::setBackground(w, travado ? QColor(240, 240, 240) : QColor(Qt::white));
            w->setStyleSheet(travado ? QStringLiteral("color: navy; font-weight: bold") : QString());
        }
    }
}

// Prepares the form for the row being opened. The order matters: the setting and category are read
// first, then locks from an earlier opening are removed, defaults are filled for a new row, the
// expense lock is applied, and the commitment is checked last.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::FormShow()
{
    db::Query& q = *MainTable();
    // Read before anything that checks an account, since the branches below and the exit handlers
    // depend on it.
    d->plano_contas_unificado = LeConfiguracao(QStringLiteral("PLANO_CONTAS_UNIFICADO")).toInt();
    setFirstTabField(d->DBEdit3);
    TF_DetailGridComum::FormShow();
    Atualiza_Valores();
    // The category's demands (Q_INFORMAR_EQUIPAMENTO): the asset, maintenance orders and their kind.
    auto st = db::mainConnection().prepare(QStringLiteral(
        "SELECT /*PRG# 5049*/ NVL(C.INFORMAR_EQUIPAMENTO_ITEM, 0) INFORMAR_EQUIPAMENTO, C.EXIGE_OS_MNT_APLICACAO_DIRETA,"
        " C.TIPO_OS_APLICACAO_DIRETA FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA C"
        " JOIN KORVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_CATEGORIA_ENTRADA = C.SEQUENCIAL_CATEGORIA_ENTRADA"
        " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :1"));
    st->bind(0, q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value());
    st->execute();
    // The inner join gives no row for an invoice without a category. In that case neither an asset
    // nor a maintenance order is asked for.
    const bool achou = st->next();
    m_informarEquipamento = achou && st->asInt64(0) == 1;
    const bool exigeOs = achou && st->asInt64(1) == 1;
    const QString tipoOs = achou ? st->asString(2).trimmed() : QString();
    // The values are already copied, so the statement is released before the checks below run
    // their own queries on the same connection.
    st.reset();
    for (QWidget* w : {static_cast<QWidget*>(d->lbBem), static_cast<QWidget*>(d->DBEdit4), static_cast<QWidget*>(d->b_equipamento),
                       static_cast<QWidget*>(d->DBText5)})
        w->setVisible(m_informarEquipamento);
    // An existing row already has an account, so its data is loaded at once. A new row has none
    // yet and waits for DBEdit2Exit.
    if (q.state() == db::DatasetState::Edit && d->plano_contas_unificado == 1)
        verifica_conta_contabil(q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).asString());
    // A fuel of a category that asks for the asset carries the vehicle's fuel and odometer.
    m_frotas = m_informarEquipamento && m_item.MaterialFamiliaCombustivel();
    d->gpbFrotas->setVisible(m_frotas);
    resize(width(), m_frotas ? AlturaComFrotas : AlturaCurta);
    // The form can be opened again for another row, so a lock left by a trip expense row is
    // removed before this row is judged.
    Trava(false);
    // The type is compared exactly after trimming: M opens the industrial group, F the fleet
    // group. Any other value shows neither, even when the category demands an order.
    m_manutencaoIndustrial = exigeOs && tipoOs == u"M";
    m_ordemServicoFrotas = exigeOs && tipoOs == u"F";
    d->grpManutencaoIndustrial->setVisible(m_manutencaoIndustrial);
    d->gpOrdemServicoFrotas->setVisible(m_ordemServicoFrotas);
    // A new row of an invoice whose purchase orders came from maintenance orders starts on
    // the first of those orders, for the whole quantity of the item.
    if (m_manutencaoIndustrial && q.state() == db::DatasetState::Insert) {
        db::Query& ordens = m_distribuicao.AbreOrdensServicoIndustrial(0);
        if (!ordens.isEmpty()) {
            q.fieldByName(QStringLiteral("QUANTIDADE_OS_MANUTENCAO"))
                .setValue(m_item.Item().fieldByName(QStringLiteral("QUANTIDADE_CONVERSAO")).value());
            q.fieldByName(QStringLiteral("NUM_OS_MANUTENCAO_INDUSTRIAL")).setValue(ordens.field(0).value());
            // Setting a field from code is not the same as leaving its control, so the handler is
            // called by hand to look up the order's description.
            DBEditNROSExit();
        }
    }
    // A row made from trip expenses keeps its destination and value.
    if (q.state() == db::DatasetState::Edit && m_distribuicao.LinhaDeDespesa())
        Trava(true);
    // Must come after both Trava calls. Trava(false) enables the cost object button for every
    // account, and this check disables it again when the account does not leave the choice open.
    // On a locked row the commitment field is disabled and the call returns at once.
    DBEdit2Exit();
}

// Refuses a new row once the item is fully distributed. With 100 distributed and 0 remaining it
// warns and stops. With 0 distributed and 0 remaining the second test fails, so the first row of
// an item without value can still be added.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::B_NovoClick()
{
    db::Query& t = m_distribuicao.Q_Total_Custo();
    // The totals are reopened before the test, so rows saved since the last refresh are counted.
    Atualiza_Valores();
    if (t.fieldByName(QStringLiteral("A_DISTRIBUIR")).asFloat() == 0 && t.fieldByName(QStringLiteral("VALOR_DISTRIBUIDO")).asFloat() > 0) {
        ui::dialogs().warning(QStringLiteral("Não há mais Saldo a ser Distribuído!!!"));
        // The user has already seen the message. The exception only keeps the base class from
        // starting the new row.
        throw db::Abort();
    }
    TF_DetailGridComum::B_NovoClick();
}

// Loads the account for the invoice's company and decides whether the user may choose the cost
// object. The members it sets are read by DBEdit1Exit and b_objeto_custoClick, which call it first
// so they do not work with another account's data. It has a side effect: the row goes into edit
// mode.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::verifica_conta_contabil(const QString& codigo_empenho)
{
    db::Query& q = *MainTable();
    const contabil::ContaContabil c = contabil::LeContaContabil(codigo_empenho, Empresa().toDouble());
    m_centroCusto = c.possui_centro_custo;
    m_empresaConta = c.codigo_empresa;
    m_objetosConta = c.possui_objeto_custo;
    // The row must be editable before AplicaObjetoCusto receives the dataset.
    if (!q.isEditing())
        q.edit();
    // Escolhido here is a value of the ObjetoDaConta enumeration, not this class's method of the
    // same name. It is the one result that leaves the choice to the user.
    const bool livre = contabil::AplicaObjetoCusto(q, c) == contabil::ObjetoDaConta::Escolhido;
    d->b_objeto_custo->setEnabled(livre);
    // The field becomes read-only but stays enabled. DBEdit1Exit tests for enabled, so a cost
    // object the user could not type is still checked.
    d->DBEdit1->setReadOnly(!livre);
}

// Checks the commitment or account against the same rules the search uses, then fills its
// description. An empty code passes, because there is nothing to check yet, and a disabled field
// is skipped.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::DBEdit2Exit()
{
    db::Query& q = *MainTable();
    const QString codigo = q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).asString().trimmed();
    if (codigo.isEmpty() || !d->DBEdit2->isEnabled())
        return;
    // Runs before the code is checked, so the cost object rule already follows the new account
    // even if that account is refused below.
    if (d->plano_contas_unificado == 1)
        verifica_conta_contabil(codigo);
    const bool direta = AplicacaoDireta();
    // The search query is narrowed to the one code and counted, so typed and picked codes share
    // their rules. A change in `empenhos` therefore affects both. The last argument drops the
    // group type test, which applies to direct application only.
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM (")
                        + empenhos(d->plano_contas_unificado, direta, referenciada(),
                                   QStringLiteral(" AND P.CODIGO_EMPENHO = :codigo"), false)
                        + QStringLiteral(") Y");
    auto st = db::mainConnection().prepare(sql);
    ligaParametros(*st);
    st->bind(QStringLiteral("CODIGO"), codigo);
    st->execute();
    if (!st->next() || st->asInt64(0) == 0) {
        // Released before the message, so no open statement is held while the dialog waits for the
        // user.
        st.reset();
        // The text follows the branch of `empenhos` that refused the code, tested in the same
        // order: direct application first, then the chart setting.
        ui::dialogs().warning(
            direta ? QStringLiteral("Esta conta contábil pode não estar cadastrada, pode não estar ativa ou pode não estar no"
                                    " grupo famila deste material! Verifique o cadastro de Conta Contábil!")
            : d->plano_contas_unificado != 0
                ? QStringLiteral("Esta conta contábil pode não estar cadastrada, pode não estar ativa ou não estar marcada como"
                                 " visível para o módulo financeiro! Verifique o cadastro de Conta Contábil!")
                : QStringLiteral("Este empenho pode não estar cadastrado ou então não permitido para o usuário, pode não estar"
                                 " ativo ou não ser um empenho financeiro! Verifique no cadastro de empenho!"));
        // Focus goes back before the exception, as nothing after the throw runs.
        if (ui::canFocus(d->DBEdit2))
            d->DBEdit2->setFocus();
        throw db::Abort();
    }
    if (!q.isEditing())
        q.edit();
    // Reached only with an accepted code. The description is written to the row, where DBText2
    // shows it.
    q.fieldByName(QStringLiteral("DESCRICAO_EMPENHO"))
        .setValue(BuscaValor(QStringLiteral("KORVA_GER.EMPENHO"), QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_EMPENHO"),
                             QString(), codigo));
}

// Checks the cost object: it must be active and allowed to the user, and must also fit the
// commitment or account when these restrict it. It is also called by DBEdit4Exit after an asset
// supplies the object.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::DBEdit1Exit()
{
    db::Query& q = *MainTable();
    const QVariant objeto = q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value();
    if (db::isNull(objeto) || objeto.toString().trimmed().isEmpty() || !d->DBEdit1->isEnabled())
        return;
    const QString empenho = q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).asString().trimmed();
    if (d->plano_contas_unificado == 1)
        verifica_conta_contabil(empenho);
    QString sql = QStringLiteral("SELECT COUNT(*) FROM KORVA_GER.OBJETO_CUSTO O WHERE O.ATIVO = 1 AND O.CODIGO_OBJETO_CUSTO = :objeto AND ")
                  + QString::fromLatin1(objetosDoUsuario);
    // Without the unified chart the object must be linked to the commitment for the invoice's
    // company. With it, the account's own list applies only when m_objetosConta is above 1. At 0
    // or 1 the active and user conditions are enough.
    if (d->plano_contas_unificado == 0)
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM KORVA_GER.EMPENHO_CONTA EC WHERE EC.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO"
                              " AND EC.CODIGO_EMPENHO = :empenho AND EC.CODIGO_EMPRESA = :empresa)");
    else if (m_objetosConta > 1)
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO WHERE CO.CONTA = :empenho"
                              " AND CO.CODIGO_EMPRESA = :empresa AND CO.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO)");
    auto st = db::mainConnection().prepare(sql);
    st->bind(QStringLiteral("OBJETO"), objeto);
    // Must repeat the conditions that added the extra SQL above, because :empenho and :empresa
    // exist in the text only then.
    if (d->plano_contas_unificado == 0 || m_objetosConta > 1) {
        st->bind(QStringLiteral("EMPENHO"), empenho);
        // Commitment links are looked up by the invoice's company, account lists by the company
        // the account was found in. The latter can be the parent company, where the invoice's own
        // code would find nothing.
        st->bind(QStringLiteral("EMPRESA"), d->plano_contas_unificado == 0 ? Empresa() : m_empresaConta);
    }
    st->execute();
    if (!st->next() || st->asInt64(0) == 0) {
        ui::dialogs().warning(QStringLiteral("Objeto Custo não cadastrado ou não permitido para o usuário ou não está Ativo!"));
        // When the account fixes the cost object, the user cannot correct it in its own field, so
        // focus goes to the asset instead.
        QWidget* foco = d->DBEdit1->isReadOnly() ? static_cast<QWidget*>(d->DBEdit4) : d->DBEdit1;
        if (ui::canFocus(foco))
            foco->setFocus();
        throw db::Abort();
    }
    if (!q.isEditing())
        q.edit();
    q.fieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO"))
        .setValue(BuscaValor(QStringLiteral("KORVA_GER.OBJETO_CUSTO"), QStringLiteral("DESCRICAO"),
                             QStringLiteral("CODIGO_OBJETO_CUSTO"), QString(), objeto));
}

// Checks the asset, fills its description and passes its cost object on to the row. Code 0 stands
// for no asset: it skips the search and sets the cost object to 0 when that field can be changed.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::DBEdit4Exit()
{
    db::Query& q = *MainTable();
    const QString codigo = q.fieldByName(QStringLiteral("CODIGO_BEM")).asString().trimmed();
    if (codigo.isEmpty() || !d->DBEdit4->isEnabled())
        return;
    QVariant objeto;
    if (codigo != u"0") {
        // The vehicles of the fleet (with plate and status) and the plant's industrial objects
        // (always active) among the assets of the company, its branches, the companies it is
        // a branch of and their other branches.
        auto st = db::mainConnection().prepare(QStringLiteral(
            "SELECT X.DESCRICAO, X.STATUS, X.CODIGO_OBJETO_CUSTO FROM ("
            " SELECT B.DESCRICAO, E.ATIVO_INATIVO STATUS, B.CODIGO_OBJETO_CUSTO, B.CODIGO_EMPRESA FROM KORVA_FIS.BEM B"
            "   JOIN KORVA_FRO.EQUIPAMENTO E ON E.ID_BEM = B.ID_BEM WHERE B.CODIGO_BEM = :codigo"
            " UNION ALL"
            " SELECT B.DESCRICAO, 'A' STATUS, B.CODIGO_OBJETO_CUSTO, B.CODIGO_EMPRESA FROM KORVA_FIS.BEM B"
            "   JOIN KORVA_MAN.OBJETO_INDUSTRIA O ON O.ID_BEM = B.ID_BEM WHERE B.CODIGO_BEM = :codigo) X"
            " WHERE X.CODIGO_EMPRESA = :empresa"
            "   OR X.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA_FILIAL FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA = :empresa)"
            "   OR X.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :empresa)"
            "   OR X.CODIGO_EMPRESA IN (SELECT F2.CODIGO_EMPRESA_FILIAL FROM KORVA_FIS.FILIAL F1 JOIN KORVA_FIS.FILIAL F2"
            "        ON F2.CODIGO_EMPRESA = F1.CODIGO_EMPRESA WHERE F1.CODIGO_EMPRESA_FILIAL = :empresa)"
            " ORDER BY CASE WHEN X.CODIGO_EMPRESA = :empresa THEN 0 ELSE 1 END"));
        // Each name is bound once, though the text uses :codigo twice and :empresa several times.
        st->bind(QStringLiteral("CODIGO"), codigo);
        st->bind(QStringLiteral("EMPRESA"), Empresa());
        st->execute();
        // Only the first row is judged, and the invoice's own company sorts first. If code 50 is
        // inactive there but active in a branch, the own company's row comes first and the asset
        // is refused as inactive.
        if (!st->next()) {
            ui::dialogs().error(QStringLiteral("ATENÇÃO: O Bem não foi localizado !"));
            if (ui::canFocus(d->DBEdit4))
                d->DBEdit4->setFocus();
            throw db::Abort();
        }
        if (st->asString(1) != u"A") {
            ui::dialogs().error(QStringLiteral("ATENÇÃO: O Bem encontra-se Inativo no sistema. Verifique!"));
            if (ui::canFocus(d->DBEdit4))
                d->DBEdit4->setFocus();
            throw db::Abort();
        }
        if (!q.isEditing())
            q.edit();
        q.fieldByName(QStringLiteral("DESCRICAO_BEM")).setValue(st->value(0));
        // Kept for after the block, since whether it is used depends on the cost object field
        // being open to change.
        objeto = st->value(2);
    }
    // When the account fixes the cost object, the asset's object must not replace it, so the asset
    // adds only its description.
    if (!d->DBEdit1->isReadOnly()) {
        if (!q.isEditing())
            q.edit();
        // An asset without a cost object writes 0, like code 0 does. The call below then checks
        // that 0 as it would any other code.
        q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(db::isNull(objeto) ? QVariant(0) : objeto);
        DBEdit1Exit();
    }
}

// Shared by the value, fuel, odometer and order quantity fields. Whichever one is left, the totals
// are refreshed only if the value field can take focus.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::DBEdit3Exit()
{
    if (ui::canFocus(d->DBEdit3))
        Atualiza_Valores();
}

namespace {
// Runs a query in the shared search window and returns the chosen row's value from `coluna`,
// counted from 1. The query must contain :WordSearch, which is not filled from `parametros` here
// but left to the window. Without a search window the result is an empty QVariant.
QVariant pesquisa(const QString& sql, const std::vector<std::pair<QString, QVariant>>& parametros, int coluna)
{
    if (!F_PesquisaGlobal)
        return {};
    db::Query& q = F_PesquisaGlobal->Query();
    // The window's query is reused by every search, so it is closed and its old text cleared
    // before the new one goes in. The parameters are set afterwards, as they belong to the new
    // text.
    q.close();
    q.sql().clear();
    q.sql().add(sql);
    for (const auto& [nome, valor] : parametros)
        q.paramByName(nome).setValue(valor);
    F_PesquisaGlobal->setResultField(coluna);
    F_PesquisaGlobal->setWordSearch(true);
    return F_PesquisaGlobal->Open();
}
} // namespace

// Stores a picked value and runs the field's exit handler, so a choice from the list passes the
// same check as a typed code. A null value means nothing was picked and leaves the row untouched.
// The value is written before the check, so it is already in the row when `saida` refuses it.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::Escolhido(
    const QVariant& valor, const char* campo, void (TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::*saida)())
{
    if (db::isNull(valor))
        return;
    if (!MainTable()->isEditing())
        MainTable()->edit();
    MainTable()->fieldByName(QString::fromLatin1(campo)).setValue(valor);
    (this->*saida)();
}

// Searches the commitments the row may take. It builds the same query as DBEdit2Exit but filters
// by description instead of code, and keeps the group type test.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::b_empenhoClick()
{
    if (ui::canFocus(d->DBEdit2))
        d->DBEdit2->setFocus();
    const QString sql = empenhos(d->plano_contas_unificado, AplicacaoDireta(), referenciada(),
                                 QStringLiteral(" AND UPPER(P.DESCRICAO) LIKE :WordSearch"));
    auto parametros = nota_entrada::ParametrosRestricao(sql, Nota(), Material());
    // Adds only the names that occur in the query text, as in ligaParametros. The direct
    // application query, for example, uses :material where the others use :empresa.
    for (const char* nome : {"empresa", "material"})
        if (sql.contains(QLatin1Char(':') + QLatin1String(nome)))
            parametros.emplace_back(QString::fromLatin1(nome), QLatin1String(nome) == QLatin1String("empresa") ? Empresa() : Material());
    const QVariant v = pesquisa(sql, parametros, 2);
    Escolhido(v, "CODIGO_EMPENHO", &TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::DBEdit2Exit);
}

// Searches cost objects with the conditions DBEdit1Exit applies, so the two must be changed
// together. Otherwise the list would offer objects that the check then refuses.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::b_objeto_custoClick()
{
    if (!d->b_objeto_custo->isEnabled())
        return;
    const QString empenho = MainTable()->fieldByName(QStringLiteral("CODIGO_EMPENHO")).asString().trimmed();
    // Refreshes m_objetosConta and m_empresaConta, which choose the filter and the company below,
    // in case the account changed without its exit handler running.
    if (d->plano_contas_unificado == 1)
        verifica_conta_contabil(empenho);
    if (ui::canFocus(d->DBEdit1))
        d->DBEdit1->setFocus();
    QString sql = QStringLiteral("SELECT O.DESCRICAO \"Descrição\", O.CODIGO_OBJETO_CUSTO \"Código\" FROM KORVA_GER.OBJETO_CUSTO O"
                                 " WHERE O.ATIVO = 1 AND ")
                  + QString::fromLatin1(objetosDoUsuario);
    std::vector<std::pair<QString, QVariant>> parametros;
    if (d->plano_contas_unificado == 0) {
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM KORVA_GER.EMPENHO_CONTA EC WHERE EC.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO"
                              " AND EC.CODIGO_EMPENHO = :empenho AND EC.CODIGO_EMPRESA = :empresa)");
        // The parameters are filled in the same branch that adds their placeholders. When neither
        // branch applies the list stays empty, as the query then has only :WordSearch.
        parametros = {{QStringLiteral("empenho"), empenho}, {QStringLiteral("empresa"), Empresa()}};
    } else if (m_objetosConta > 1) {
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO WHERE CO.CONTA = :empenho"
                              " AND CO.CODIGO_EMPRESA = :empresa AND CO.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO)");
        parametros = {{QStringLiteral("empenho"), empenho}, {QStringLiteral("empresa"), m_empresaConta}};
    }
    sql += QStringLiteral(" AND UPPER(O.DESCRICAO) LIKE :WordSearch");
    const QVariant v = pesquisa(sql, parametros, 2);
    Escolhido(v, "CODIGO_OBJETO_CUSTO", &TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::DBEdit1Exit);
}

// Searches assets by description across companies. The company limit is applied later, when
// Escolhido runs DBEdit4Exit on the choice. The null cast to text gives the industrial half a
// plate column, since both halves of a UNION need matching columns.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::b_equipamentoClick()
{
    if (ui::canFocus(d->DBEdit4))
        d->DBEdit4->setFocus();
    // The active vehicles of the fleet and the plant's industrial objects (no plate).
    const QVariant v = pesquisa(
        QStringLiteral("SELECT /*PRG# 5049*/ X.\"Descrição\", X.\"Código\", X.\"Placa\" FROM ("
                       " SELECT SUBSTR(B.DESCRICAO, 1, 40) \"Descrição\", B.CODIGO_BEM \"Código\", E.NUMERO_PLACA \"Placa\""
                       "   FROM KORVA_FIS.BEM B JOIN KORVA_FRO.EQUIPAMENTO E ON E.ID_BEM = B.ID_BEM"
                       "   WHERE E.ATIVO_INATIVO = 'A' AND UPPER(B.DESCRICAO) LIKE :WordSearch"
                       " UNION"
                       " SELECT SUBSTR(B.DESCRICAO, 1, 40) \"Descrição\", B.CODIGO_BEM \"Código\", CAST(NULL AS VARCHAR2(8)) \"Placa\""
                       "   FROM KORVA_FIS.BEM B JOIN KORVA_MAN.OBJETO_INDUSTRIA O ON O.ID_BEM = B.ID_BEM"
                       "   WHERE UPPER(B.DESCRICAO) LIKE :WordSearch) X ORDER BY 1"),
        {}, 2);
    Escolhido(v, "CODIGO_BEM", &TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::DBEdit4Exit);
}

// Looks up the industrial order's description. The row goes into edit mode first because each path
// below writes to it, either storing the description or clearing both fields.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::DBEditNROSExit()
{
    db::Query& q = *MainTable();
    if (!q.isEditing())
        q.edit();
    const QVariant os = q.fieldByName(QStringLiteral("NUM_OS_MANUTENCAO_INDUSTRIAL")).value();
    auto st = db::mainConnection().prepare(QStringLiteral(
        "SELECT /*PRG# 5049*/ DESCRICAO_ORDEM_SERVICO FROM KORVA_MAN.ORDEM_SERVICO WHERE SEQUENCIAL_ORDEM_SERVICO = :1"
        " ORDER BY DATA_ABERTURA DESC"));
    // A null number is bound as well. The query then finds nothing, and the null test below clears
    // the fields either way.
    st->bind(0, os);
    st->execute();
    // An order that does not exist is cleared without a word; an order closed since is kept.
    if (db::isNull(os) || !st->next()) {
        q.fieldByName(QStringLiteral("DESC_ORDEM_SERVICO")).clear();
        q.fieldByName(QStringLiteral("NUM_OS_MANUTENCAO_INDUSTRIAL")).clear();
        return;
    }
    // Cut to 255 characters before it goes into the row.
    q.fieldByName(QStringLiteral("DESC_ORDEM_SERVICO")).setValue(st->asString(0).left(255));
}

// Lists open orders, newest first, filtered by order number rather than by description. The number
// is the first column, hence result column 1. The list is narrower than the check in
// DBEditNROSExit, which accepts closed orders.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::b_pesquisaOrdemServicoFrotasClick()
{
    const QVariant v = pesquisa(
        QStringLiteral("SELECT /*PRG# 5049*/ O.SEQUENCIAL_ORDEM_SERVICO \"Ordem Serviço\", O.DESCRICAO_ORDEM_SERVICO \"Descrição\","
                       " O.DATA_ABERTURA \"Data Abertura\" FROM KORVA_MAN.ORDEM_SERVICO O WHERE O.DATA_ENCERRAMENTO IS NULL"
                       " AND TO_CHAR(O.SEQUENCIAL_ORDEM_SERVICO) LIKE :WordSearch ORDER BY O.DATA_ABERTURA DESC"),
        {}, 1);
    if (ui::canFocus(d->DBEditNROS))
        d->DBEditNROS->setFocus();
    Escolhido(v, "NUM_OS_MANUTENCAO_INDUSTRIAL", &TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::DBEditNROSExit);
}

// A fleet order is looked up through its vehicle, so the asset must be known first. It returns a
// code that is never empty: without one it warns, moves focus to the asset and throws.
QString TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::BemDaOrdemFrotas() const
{
    const QString bem = MainTable()->fieldByName(QStringLiteral("CODIGO_BEM")).asString().trimmed();
    if (bem.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("É Necessário Infromar o Bem!"));
        if (ui::canFocus(d->DBEdit4))
            d->DBEdit4->setFocus();
        throw db::Abort();
    }
    return bem;
}

namespace {
// The open fleet orders of the vehicle that is the asset :bem.
const char* const ordensFrotasDoBem =
    " FROM KORVA_FRO.ORDEM_SERVICO O JOIN KORVA_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = O.CODIGO_EQUIPAMENTO"
    " JOIN KORVA_FIS.BEM B ON B.ID_BEM = E.ID_BEM WHERE B.CODIGO_BEM = :bem AND O.DATA_ENCERRAMENTO IS NULL";
} // namespace

// The asset is demanded before the search opens, since the list holds only that vehicle's orders.
// The shared text already contains its WHERE, so the number filter is added with AND.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::b_OrdemServicoFrotasClick()
{
    const QString bem = BemDaOrdemFrotas();
    const QVariant v = pesquisa(QStringLiteral("SELECT /*PRG# 5049*/ O.SEQUENCIAL_ORDEM_SERVICO \"Ordem Serviço\","
                                               " O.DATA_ABERTURA \"Data Abertura\"")
                                    + QString::fromLatin1(ordensFrotasDoBem)
                                    + QStringLiteral(" AND TO_CHAR(O.SEQUENCIAL_ORDEM_SERVICO) LIKE :WordSearch"
                                                     " ORDER BY O.DATA_ABERTURA DESC"),
                                {{QStringLiteral("bem"), bem}}, 1);
    if (ui::canFocus(d->DBEdit6))
        d->DBEdit6->setFocus();
    Escolhido(v, "NUM_OS_FROTAS", &TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::DBEdit6Exit);
}

// Accepts a fleet order only if it is open and belongs to the row's asset. Unlike the industrial
// handler, it warns and stops when the order is not found. A number equal to 0 counts as no order
// and returns before the asset is demanded.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::DBEdit6Exit()
{
    db::Query& q = *MainTable();
    const QVariant os = q.fieldByName(QStringLiteral("NUM_OS_FROTAS")).value();
    if (q.fieldByName(QStringLiteral("NUM_OS_FROTAS")).asFloat() == 0)
        return;
    const QString bem = BemDaOrdemFrotas();
    auto st = db::mainConnection().prepare(QStringLiteral("SELECT /*PRG# 5049*/ TO_CHAR(O.DATA_ABERTURA, 'DD/MM/YYYY')")
                                + QString::fromLatin1(ordensFrotasDoBem)
                                + QStringLiteral(" AND O.SEQUENCIAL_ORDEM_SERVICO = :os"));
    st->bind(QStringLiteral("BEM"), bem);
    st->bind(QStringLiteral("OS"), os);
    st->execute();
    const bool achou = st->next();
    // The date is copied before the statement is released, and that happens before a warning can
    // open.
    const QVariant abertura = achou ? st->value(0) : QVariant();
    st.reset();
    if (!q.isEditing())
        q.edit();
    if (!achou) {
        ui::dialogs().warning(QStringLiteral("ATENÇÃO! Ordem de Serviço não localizado. Por favor verifique."));
        // The refused number is removed from the row, so leaving the field again does not repeat
        // the warning.
        q.fieldByName(QStringLiteral("NUM_OS_FROTAS")).clear();
        if (ui::canFocus(d->DBEdit6))
            d->DBEdit6->setFocus();
        throw db::Abort();
    }
    // The lookup reads no description for fleet orders, so the opening date, as day/month/year
    // text, goes into the description field that DBText6 shows.
    q.fieldByName(QStringLiteral("DESC_ORDEM_SERVICO")).setValue(abertura);
}
