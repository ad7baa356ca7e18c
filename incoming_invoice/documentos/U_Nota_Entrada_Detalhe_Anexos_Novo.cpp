#include "incoming_invoice/documentos/U_Nota_Entrada_Detalhe_Anexos_Novo.h"

#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLayout>

using namespace platform;
namespace ui = platform::ui;

TF_Nota_Entrada_Detalhe_Anexos_Novo::TF_Nota_Entrada_Detalhe_Anexos_Novo(QWidget* owner, db::DataSource* DS_NotaEntradaAnexos)
    : TF_DetailGrid5(owner, QStringLiteral("F_Nota_Entrada_Detalhe_Anexos_Novo"))
{
    setCaption(QStringLiteral("Detalhes Anexos"));
    auto* form = new QFormLayout;
    // A form inside the window's layout gets no spacing of its own: each caption stands apart
    // from its value.
    form->setHorizontalSpacing(8);
    auto* linha = new QHBoxLayout;
    edtArquivo = new ui::DBEdit(Cliente(), QStringLiteral("edtArquivo"));
    edtArquivo->setDataSource(DS_NotaEntradaAnexos);
    edtArquivo->setDataField(QStringLiteral("NOME_ARQUIVO"));
    ui::setReadOnly(edtArquivo, true);
    B_Anexo = new ui::SpeedButton(Cliente(), QStringLiteral("B_Anexo"), QStringLiteral("..."));
    edtArquivo->setSearchButton(B_Anexo);
    linha->addWidget(edtArquivo);
    linha->addWidget(B_Anexo);
    form->addRow(new ui::Label(Cliente(), QStringLiteral("Label1"), QStringLiteral("Arquivo")), linha);
    edtDescricao = new ui::DBMemo(Cliente(), QStringLiteral("edtDescricao"));
    edtDescricao->setDataSource(DS_NotaEntradaAnexos);
    edtDescricao->setDataField(QStringLiteral("DESCRICAO"));
    edtDescricao->setMaxLength(250);
    form->addRow(new ui::Label(Cliente(), QStringLiteral("Label2"), QStringLiteral("Descrição")), edtDescricao);
    Cliente()->layout()->addItem(form);
    setFirstTabField(edtArquivo);

    OnShow = [this] { FormShow(); };
    OnCommit = [this](bool exclusao) { if (!exclusao) GravaArquivo(); };
    AoClicar(B_Anexo, this, [this] { B_AnexoClick(); });
    finishCreate();
}

TF_Nota_Entrada_Detalhe_Anexos_Novo::~TF_Nota_Entrada_Detalhe_Anexos_Novo()
{
    runDestroy();
}

void TF_Nota_Entrada_Detalhe_Anexos_Novo::FormShow()
{
    TF_DetailGridComum::FormShow();
    arquivoAnexado.clear();
    ui::focusControl(edtArquivo);
}

void TF_Nota_Entrada_Detalhe_Anexos_Novo::B_AnexoClick()
{
    const QString escolhido = ui::dialogs().openFile(QStringLiteral("Anexo"), QString(), QStringLiteral("*.*"));
    if (escolhido.isEmpty() || !MainTable) return;
    arquivoAnexado = escolhido;
    if (!MainTable->isEditing()) MainTable->edit();
    MainTable->fieldByName(QStringLiteral("NOME_ARQUIVO")).setAsString(QFileInfo(escolhido).fileName());
    ui::focusControl(edtDescricao);
}

void TF_Nota_Entrada_Detalhe_Anexos_Novo::GravaArquivo()
{
    if (arquivoAnexado.isEmpty() || !MainTable) return;
    QFile f(arquivoAnexado);
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(arquivoAnexado, f.errorString()));
    db::Query q(QStringLiteral("UPDATE korva_mat.nota_entrada_anexos SET arquivo = :ARQUIVO"
                               " WHERE id_nota_entrada_anexos = :ID_NOTA_ENTRADA_ANEXOS"));
    q.paramByName(QStringLiteral("ARQUIVO")).setAsBlob(f.readAll());
    q.paramByName(QStringLiteral("ID_NOTA_ENTRADA_ANEXOS")).setAsFloat(MainTable->fieldByName(QStringLiteral("ID_NOTA_ENTRADA_ANEXOS")).asFloat());
    q.execSQL();
    arquivoAnexado.clear();
}
