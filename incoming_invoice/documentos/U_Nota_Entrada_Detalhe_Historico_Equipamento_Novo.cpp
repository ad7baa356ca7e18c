/*
 * Edits one note about an asset and makes sure that the asset belongs to the current invoice. The
 * code reaches the row either by typing or through the global search opened by b_equipamentoClick,
 * and both ways end in DBEdit4Exit, which looks it up among the invoice's cost rows and fills in
 * the asset's id and description. Both queries filter by the invoice given to setNota, so it has
 * to be set before the window is used.
 */
#include "incoming_invoice/documentos/U_Nota_Entrada_Detalhe_Historico_Equipamento_Novo.h"

#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "shell/C_Comum.h"
#include "shell/C_PesquisaGlobal.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLayout>

using namespace platform;
namespace ui = platform::ui;

struct TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::Private {
    ui::DBEdit* DBEdit4 = nullptr;
    ui::SpeedButton* b_equipamento = nullptr;
    ui::DBText* DBTextDescricao = nullptr;
    ui::DBMemo* DBMemoObservacoes = nullptr;
    double Nota = 0;                     // the invoice whose items' assets may be noted
};

TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo(
    QWidget* owner, db::DataSource* DS_HistoricoEquip)
    : TF_DetailGrid2(owner, QStringLiteral("F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo"))
    , d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Detalhes Histórico do Equipamento"));
    auto* form = new QFormLayout;
    // A form inside the window's layout gets no spacing of its own: each caption stands apart
    // from its value.
    form->setHorizontalSpacing(8);
    auto* linha = new QHBoxLayout;
    d->DBEdit4 = new ui::DBEdit(Cliente(), QStringLiteral("DBEdit4"));
    d->DBEdit4->setDataSource(DS_HistoricoEquip);
    d->DBEdit4->setDataField(QStringLiteral("CODIGO_BEM"));
    d->b_equipamento = new ui::SpeedButton(Cliente(), QStringLiteral("b_equipamento"), QStringLiteral("..."));
    d->DBEdit4->setSearchButton(d->b_equipamento);
    d->DBTextDescricao = new ui::DBText(Cliente(), QStringLiteral("DBText1"));
    d->DBTextDescricao->setDataSource(DS_HistoricoEquip);
    d->DBTextDescricao->setDataField(QStringLiteral("DESCRICAO"));
    linha->addWidget(d->DBEdit4);
    linha->addWidget(d->b_equipamento);
    linha->addWidget(d->DBTextDescricao, 1);
    form->addRow(new ui::Label(Cliente(), QStringLiteral("Label1"), QStringLiteral("Bem")), linha);
    d->DBMemoObservacoes = new ui::DBMemo(Cliente(), QStringLiteral("DBMemo1"));
    d->DBMemoObservacoes->setDataSource(DS_HistoricoEquip);
    d->DBMemoObservacoes->setDataField(QStringLiteral("OBSERVACOES"));
    d->DBMemoObservacoes->setMaxLength(512);
    // Tab types a tab character into the note instead of moving to the next control.
    d->DBMemoObservacoes->setTabChangesFocus(false);
    form->addRow(new ui::Label(Cliente(), QStringLiteral("Label2"), QStringLiteral("Observações")), d->DBMemoObservacoes);
    Cliente()->layout()->addItem(form);
    setFirstTabField(d->DBEdit4);
    d->DBEdit4->OnExit = [this] { DBEdit4Exit(); };
    AoClicar(d->b_equipamento, this, [this] { b_equipamentoClick(); });
    finishCreate();
}

TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::~TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo()
{
    // Runs while d still exists; members are destroyed before the base destructor starts.
    runDestroy();
}

// Read again at each search and each check, so a new value takes effect at once. Until the first
// call it is 0.
void TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::setNota(double nota) { d->Nota = nota; }

QString TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::SqlBensDaNota()
{
    // The description is compared in upper case, so the search text has to arrive in upper case to
    // match. An asset charged by three cost rows is listed three times.
    return QStringLiteral("SELECT B.CODIGO_BEM \"Código\", B.DESCRICAO \"Descrição\", B.ID_BEM \"Código Identificador\""
                          "  FROM korva_mat.objeto_custo_item_entrada O JOIN korva_fis.bem B ON B.ID_BEM = O.ID_BEM"
                          " WHERE O.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND UPPER(B.DESCRICAO) LIKE :WordSearch");
}

void TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::FocaBem()
{
    ui::focusControl(d->DBEdit4);
}

void TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::b_equipamentoClick()
{
    ui::focusControl(d->DBEdit4);
    if (!F_PesquisaGlobal || !MainTable()) return;
    F_PesquisaGlobal->Query().setSql(SqlBensDaNota());
    F_PesquisaGlobal->Query().paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(d->Nota);
    // The value returned is stored as CODIGO_BEM, so this number has to keep pointing at the
    // "Código" column if the SELECT list of SqlBensDaNota is reordered.
    F_PesquisaGlobal->setResultField(1);
    F_PesquisaGlobal->setWordSearch(true);
    const QVariant codigo = F_PesquisaGlobal->Open();
    // A search closed without a choice leaves the row as it was and does not put it into edit
    // state.
    if (!codigo.isValid() || db::isNull(codigo)) return;
    if (!MainTable()->isEditing()) MainTable()->edit();
    MainTable()->fieldByName(QStringLiteral("CODIGO_BEM")).setAsString(codigo.toString());
    // Called directly because setting the field from code does not leave the edit; without it
    // ID_BEM and DESCRICAO would still be those of the previous asset.
    DBEdit4Exit();
}

void TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::DBEdit4Exit()
{
    // Just passing through the field of a row that is not being edited triggers neither query nor
    // message.
    if (!MainTable() || !MainTable()->isEditing()) return;
    const QString codigo = MainTable()->fieldByName(QStringLiteral("CODIGO_BEM")).asString().trimmed();
    db::Query q(QStringLiteral("SELECT B.ID_BEM, B.CODIGO_BEM, B.DESCRICAO FROM korva_mat.objeto_custo_item_entrada O"
                               "  JOIN korva_fis.bem B ON B.ID_BEM = O.ID_BEM"
                               " WHERE O.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND B.CODIGO_BEM = :CODIGO"));
    q.paramByName(QStringLiteral("NOTA")).setAsFloat(d->Nota);
    q.paramByName(QStringLiteral("CODIGO")).setAsString(codigo);
    q.open();
    // An empty code gets no special treatment: it is looked up like any other and refused when no
    // row comes back. The abort stops here, so the assignments below do not read from an empty
    // result.
    if (q.isEmpty()) {
        ui::dialogs().information(QStringLiteral("Bem Inválido! Não existe lançamento para o mesmo nesta nota !"));
        ui::focusControl(d->DBEdit4);
        db::abort();
    }
    // Several cost rows of one asset give equal rows, so reading the first is enough. The code is
    // written back as the asset table holds it, replacing what was typed.
    MainTable()->fieldByName(QStringLiteral("CODIGO_BEM")).setAsString(q.fieldByName(QStringLiteral("CODIGO_BEM")).asString());
    MainTable()->fieldByName(QStringLiteral("ID_BEM")).setAsFloat(q.fieldByName(QStringLiteral("ID_BEM")).asFloat());
    MainTable()->fieldByName(QStringLiteral("DESCRICAO")).setAsString(q.fieldByName(QStringLiteral("DESCRICAO")).asString());
}
