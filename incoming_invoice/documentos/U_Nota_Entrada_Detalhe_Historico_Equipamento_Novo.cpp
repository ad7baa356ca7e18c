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

TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo(
    QWidget* owner, db::DataSource* DS_HistoricoEquip)
    : TF_DetailGrid2(owner, QStringLiteral("F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo"))
{
    setCaption(QStringLiteral("Detalhes Histórico do Equipamento"));
    auto* form = new QFormLayout;
    // A form inside the window's layout gets no spacing of its own: each caption stands apart
    // from its value.
    form->setHorizontalSpacing(8);
    auto* linha = new QHBoxLayout;
    DBEdit4 = new ui::DBEdit(Cliente(), QStringLiteral("DBEdit4"));
    DBEdit4->setDataSource(DS_HistoricoEquip);
    DBEdit4->setDataField(QStringLiteral("CODIGO_BEM"));
    b_equipamento = new ui::SpeedButton(Cliente(), QStringLiteral("b_equipamento"), QStringLiteral("..."));
    DBEdit4->setSearchButton(b_equipamento);
    DBTextDescricao = new ui::DBText(Cliente(), QStringLiteral("DBText1"));
    DBTextDescricao->setDataSource(DS_HistoricoEquip);
    DBTextDescricao->setDataField(QStringLiteral("DESCRICAO"));
    linha->addWidget(DBEdit4);
    linha->addWidget(b_equipamento);
    linha->addWidget(DBTextDescricao, 1);
    form->addRow(new ui::Label(Cliente(), QStringLiteral("Label1"), QStringLiteral("Bem")), linha);
    DBMemoObservacoes = new ui::DBMemo(Cliente(), QStringLiteral("DBMemo1"));
    DBMemoObservacoes->setDataSource(DS_HistoricoEquip);
    DBMemoObservacoes->setDataField(QStringLiteral("OBSERVACOES"));
    DBMemoObservacoes->setMaxLength(512);
    DBMemoObservacoes->setTabChangesFocus(false);
    form->addRow(new ui::Label(Cliente(), QStringLiteral("Label2"), QStringLiteral("Observações")), DBMemoObservacoes);
    Cliente()->layout()->addItem(form);
    setFirstTabField(DBEdit4);
    DBEdit4->OnExit = [this] { DBEdit4Exit(); };
    AoClicar(b_equipamento, this, [this] { b_equipamentoClick(); });
    finishCreate();
}

TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::~TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo()
{
    runDestroy();
}

QString TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::SqlBensDaNota()
{
    return QStringLiteral("SELECT B.CODIGO_BEM \"Código\", B.DESCRICAO \"Descrição\", B.ID_BEM \"Código Identificador\""
                          "  FROM korva_mat.objeto_custo_item_entrada O JOIN korva_fis.bem B ON B.ID_BEM = O.ID_BEM"
                          " WHERE O.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND UPPER(B.DESCRICAO) LIKE :WordSearch");
}

void TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::b_equipamentoClick()
{
    ui::focusControl(DBEdit4);
    if (!F_PesquisaGlobal || !MainTable) return;
    F_PesquisaGlobal->Query->setSql(SqlBensDaNota());
    F_PesquisaGlobal->Query->paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(Nota);
    F_PesquisaGlobal->ResultField = 1;
    F_PesquisaGlobal->WordSearch = true;
    const QVariant codigo = F_PesquisaGlobal->Open();
    if (!codigo.isValid() || db::isNull(codigo)) return;
    if (!MainTable->isEditing()) MainTable->edit();
    MainTable->fieldByName(QStringLiteral("CODIGO_BEM")).setAsString(codigo.toString());
    DBEdit4Exit();
}

void TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::DBEdit4Exit()
{
    if (!MainTable || !MainTable->isEditing()) return;
    const QString codigo = MainTable->fieldByName(QStringLiteral("CODIGO_BEM")).asString().trimmed();
    db::Query q(QStringLiteral("SELECT B.ID_BEM, B.CODIGO_BEM, B.DESCRICAO FROM korva_mat.objeto_custo_item_entrada O"
                               "  JOIN korva_fis.bem B ON B.ID_BEM = O.ID_BEM"
                               " WHERE O.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND B.CODIGO_BEM = :CODIGO"));
    q.paramByName(QStringLiteral("NOTA")).setAsFloat(Nota);
    q.paramByName(QStringLiteral("CODIGO")).setAsString(codigo);
    q.open();
    if (q.isEmpty()) {
        ui::dialogs().information(QStringLiteral("Bem Inválido! Não existe lançamento para o mesmo nesta nota !"));
        ui::focusControl(DBEdit4);
        db::abort();
    }
    MainTable->fieldByName(QStringLiteral("CODIGO_BEM")).setAsString(q.fieldByName(QStringLiteral("CODIGO_BEM")).asString());
    MainTable->fieldByName(QStringLiteral("ID_BEM")).setAsFloat(q.fieldByName(QStringLiteral("ID_BEM")).asFloat());
    MainTable->fieldByName(QStringLiteral("DESCRICAO")).setAsString(q.fieldByName(QStringLiteral("DESCRICAO")).asString());
}
