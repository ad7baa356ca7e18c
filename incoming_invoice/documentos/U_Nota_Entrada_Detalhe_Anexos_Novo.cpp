/*
 * Lets the user attach a file to one row of an invoice's attachments. B_AnexoClick keeps the
 * chosen path in d->arquivoAnexado and puts just the file name in the row; the bytes are not read
 * at that point. When the row is committed, OnCommit leads to GravaArquivo, which reads the file
 * and stores it under the row's id. The path is what joins the two steps, so FormShow empties it
 * each time the window is shown.
 */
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

struct TF_Nota_Entrada_Detalhe_Anexos_Novo::Private {
    QString arquivoAnexado;              // full path of the file chosen for this row
    ui::DBEdit* edtArquivo = nullptr;
    ui::SpeedButton* B_Anexo = nullptr;
    ui::DBMemo* edtDescricao = nullptr;
};

TF_Nota_Entrada_Detalhe_Anexos_Novo::TF_Nota_Entrada_Detalhe_Anexos_Novo(QWidget* owner, db::DataSource* DS_NotaEntradaAnexos)
    : TF_DetailGrid5(owner, QStringLiteral("F_Nota_Entrada_Detalhe_Anexos_Novo"))
    , d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Detalhes Anexos"));
    auto* form = new QFormLayout;
    // A form inside the window's layout gets no spacing of its own: each caption stands apart
    // from its value.
    form->setHorizontalSpacing(8);
    auto* linha = new QHBoxLayout;
    d->edtArquivo = new ui::DBEdit(Cliente(), QStringLiteral("edtArquivo"));
    d->edtArquivo->setDataSource(DS_NotaEntradaAnexos);
    d->edtArquivo->setDataField(QStringLiteral("NOME_ARQUIVO"));
    // Read-only so that the name in the row cannot be typed apart from the file chosen with
    // B_Anexo.
    ui::setReadOnly(d->edtArquivo, true);
    d->B_Anexo = new ui::SpeedButton(Cliente(), QStringLiteral("B_Anexo"), QStringLiteral("..."));
    d->edtArquivo->setSearchButton(d->B_Anexo);
    linha->addWidget(d->edtArquivo);
    linha->addWidget(d->B_Anexo);
    form->addRow(new ui::Label(Cliente(), QStringLiteral("Label1"), QStringLiteral("Arquivo")), linha);
    d->edtDescricao = new ui::DBMemo(Cliente(), QStringLiteral("edtDescricao"));
    d->edtDescricao->setDataSource(DS_NotaEntradaAnexos);
    d->edtDescricao->setDataField(QStringLiteral("DESCRICAO"));
    d->edtDescricao->setMaxLength(250);
    form->addRow(new ui::Label(Cliente(), QStringLiteral("Label2"), QStringLiteral("Descrição")), d->edtDescricao);
    Cliente()->layout()->addItem(form);
    setFirstTabField(d->edtArquivo);

    OnShow = [this] { FormShow(); };
    // A deleted row leaves no record for the UPDATE in GravaArquivo, so deletions skip it.
    OnCommit = [this](bool exclusao) { if (!exclusao) GravaArquivo(); };
    AoClicar(d->B_Anexo, this, [this] { B_AnexoClick(); });
    finishCreate();
}

TF_Nota_Entrada_Detalhe_Anexos_Novo::~TF_Nota_Entrada_Detalhe_Anexos_Novo()
{
    // Called here rather than left to the base destructor, because d is already destroyed when
    // that one runs.
    runDestroy();
}

void TF_Nota_Entrada_Detalhe_Anexos_Novo::FormShow()
{
    TF_DetailGridComum::FormShow();
    // A path left from an earlier showing, for example after a cancelled edit, would otherwise be
    // written into the row shown now.
    d->arquivoAnexado.clear();
    ui::focusControl(d->edtArquivo);
}

void TF_Nota_Entrada_Detalhe_Anexos_Novo::B_AnexoClick()
{
    const QString escolhido = ui::dialogs().openFile(QStringLiteral("Anexo"), QString(), QStringLiteral("*.*"));
    if (escolhido.isEmpty() || !MainTable()) return;
    d->arquivoAnexado = escolhido;
    if (!MainTable()->isEditing()) MainTable()->edit();
    // The row gets the name without its folder: "/tmp/nota.pdf" is stored as "nota.pdf".
    MainTable()->fieldByName(QStringLiteral("NOME_ARQUIVO")).setAsString(QFileInfo(escolhido).fileName());
    ui::focusControl(d->edtDescricao);
}

void TF_Nota_Entrada_Detalhe_Anexos_Novo::GravaArquivo()
{
    if (d->arquivoAnexado.isEmpty() || !MainTable()) return;
    QFile f(d->arquivoAnexado);
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(d->arquivoAnexado, f.errorString()));
    db::Query q(QStringLiteral("UPDATE korva_mat.nota_entrada_anexos SET arquivo = :ARQUIVO"
                               " WHERE id_nota_entrada_anexos = :ID_NOTA_ENTRADA_ANEXOS"));
    q.paramByName(QStringLiteral("ARQUIVO")).setAsBlob(f.readAll());
    q.paramByName(QStringLiteral("ID_NOTA_ENTRADA_ANEXOS")).setAsFloat(MainTable()->fieldByName(QStringLiteral("ID_NOTA_ENTRADA_ANEXOS")).asFloat());
    q.execSQL();
    // Cleared last: a failed read or UPDATE throws before this line and keeps the path for another
    // try.
    d->arquivoAnexado.clear();
}
