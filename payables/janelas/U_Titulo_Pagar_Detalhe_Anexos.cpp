/*
 * Lets the user attach files to a payable title, list the attachments around an invoice and open
 * one of them. The attachment editor works on the title editor's own dataset: a chosen file puts
 * its bare name into the row, while the full path stays in arquivoAnexado for the title editor to
 * read. The invoice window lists rows from two attachment tables, tagged with TIPO and ID_ANEXO. A
 * click hands that pair to AbreAnexoPorTipo, which loads name and bytes from the matching table,
 * and AbreAnexo writes them to the temporary folder and opens the file.
 */
#include "payables/janelas/U_Titulo_Pagar_Detalhe_Anexos.h"

#include "payables/janelas/U_Titulo_Pagar_Detalhe.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "shell/U_KORVA.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>

using namespace platform;
namespace ui = platform::ui;

namespace payables {

std::function<bool(const QString&)> AbreArquivoNoSistema = [](const QString& caminho) { return AbreArquivo(caminho); };

// Cuts after the last separator of either kind, so mixed names work too: in "a/b\c.pdf" the slash
// is at 1 and the backslash at 3, and mid(4) gives "c.pdf". With no separator both searches give
// -1 and mid(0) keeps the whole name. A name ending in a separator leaves nothing and becomes
// "anexo".
QString NomeDoArquivoAnexo(const QString& nomeArquivo)
{
    QString nome = nomeArquivo;
    nome.remove(QChar(0));
    const qsizetype barra = std::max(nome.lastIndexOf(QLatin1Char('/')), nome.lastIndexOf(QLatin1Char('\\')));
    nome = nome.mid(barra + 1).trimmed();
    // A drive letter alone ("C:") or a name that names a folder is no file name.
    if (nome.size() == 2 && nome.at(1) == QLatin1Char(':')) nome.clear();
    // Runs after the trim, so " .. " is caught as well. These names would make AbreAnexo's path
    // point at a folder instead of a file.
    if (nome.isEmpty() || nome == QLatin1String(".") || nome == QLatin1String("..")) nome = QStringLiteral("anexo");
    return nome;
}

QString AbreAnexo(const QString& nome, const QByteArray& bytes)
{
    const QString caminho = QDir(QDir::tempPath()).filePath(NomeDoArquivoAnexo(nome));
    QFile f(caminho);
    // A short write counts as a failure just like a failed open, so a truncated attachment is
    // never handed to the viewer from here.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw db::Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho, f.errorString()));
    // Closing flushes QFile's buffer and releases the handle before another program reads the
    // path.
    f.close();
    // The hook may be set to an empty function, and calling one would throw
    // std::bad_function_call. Its result is dropped: the path is returned whether or not a program
    // opened the file.
    if (AbreArquivoNoSistema) AbreArquivoNoSistema(caminho);
    return caminho;
}

// Only the exact text "N" selects the invoice table; any other value, an empty one included, reads
// the title table. Both statements return the name as column 0 and the bytes as column 1, which
// the reads by position below depend on.
void AbreAnexoPorTipo(const QString& tipo, const QVariant& id)
{
    db::Query a;
    a.setSql(tipo == QLatin1String("N")
                 ? QStringLiteral("SELECT NOME_ARQUIVO, ARQUIVO FROM KORVA_MAT.NOTA_ENTRADA_ANEXOS WHERE ID_NOTA_ENTRADA_ANEXOS = :ID")
                 : QStringLiteral("SELECT NOME_ARQUIVO, ARQUIVO FROM KORVA_FIN.TITULO_PAGAR_ANEXOS WHERE ID_TITULO_PAGAR_ANEXOS = :ID"));
    a.paramByName(QStringLiteral("ID")).setValue(id);
    a.open();
    // An id without a row, such as an attachment deleted since the list was loaded, opens nothing
    // and raises nothing.
    if (a.isEmpty()) return;
    AbreAnexo(a.field(0).asString(), a.field(1).asBytes());
}

} // namespace payables

struct TF_Titulo_Pagar_Detalhe_Anexos::Private {
    ui::DBEdit* edtArquivo = nullptr;     // NOME_ARQUIVO, read-only
    ui::SpeedButton* B_Anexo = nullptr;
    ui::DBEdit* edtDescricao = nullptr;   // DESCRICAO
    // Full path of the chosen file; the dataset row gets just its file name, so the path is found
    // nowhere else.
    QString arquivoAnexado;
};

QString& TF_Titulo_Pagar_Detalhe_Anexos::arquivoAnexado() { return d->arquivoAnexado; }

struct TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada::Private {
    db::Query Q_NotaEntradaAnexos;
    // Declared after the query whose address it takes: members are destroyed in reverse order, so
    // the source goes before its query.
    db::DataSource DS_NotaEntradaAnexos{&Q_NotaEntradaAnexos};
    ui::Grid* cxGridAnexos = nullptr;
};

// Keeps a reference to the title editor, which must therefore outlive this window.
TF_Titulo_Pagar_Detalhe_Anexos::TF_Titulo_Pagar_Detalhe_Anexos(QWidget* owner, TF_Titulo_Pagar_Detalhe& titulo)
    : TF_DetailGrid5(owner, QStringLiteral("F_Titulo_Pagar_Detalhe_Anexos")), m_titulo(titulo), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Título Pagar Detalhe Anexos"));
    // Both edits bind to the title editor's source, so typing here changes the current row of its
    // Q_TituloPagarAnexos, not a copy.
    db::DataSource* ds = &titulo.DS_TituloPagarAnexos();
    auto* f = new QFormLayout;
    Cliente()->layout()->addItem(f);
    d->edtArquivo = new ui::DBEdit(Cliente(), QStringLiteral("edtArquivo"));
    d->edtArquivo->setDataSource(ds);
    d->edtArquivo->setDataField(QStringLiteral("NOME_ARQUIVO"));
    d->edtArquivo->setReadOnly(true);
    ui::setBackground(d->edtArquivo, QColor(0xF0, 0xF0, 0xF0));
    d->B_Anexo = new ui::SpeedButton(Cliente(), QStringLiteral("B_Anexo"), QStringLiteral("..."));
    auto* l = new QHBoxLayout;
    l->addWidget(d->edtArquivo);
    l->addWidget(d->B_Anexo);
    f->addRow(QStringLiteral("Arquivo"), l);
    d->edtDescricao = new ui::DBEdit(Cliente(), QStringLiteral("edtDescricao"));
    d->edtDescricao->setDataSource(ds);
    d->edtDescricao->setDataField(QStringLiteral("DESCRICAO"));
    d->edtDescricao->setMaxLength(250);
    f->addRow(QStringLiteral("Descrição"), d->edtDescricao);

    AoClicar(d->B_Anexo, this, [this] { B_AnexoClick(); });
    d->edtArquivo->OnKeyDown = [this](int& k, Qt::KeyboardModifiers) {
        if (k == Qt::Key_F3) {
            // The key is taken by reference and zeroed before the dialog opens, so whoever reads
            // it after this handler no longer sees F3.
            k = 0;
            B_AnexoClick();
        }
    };
    OnShow = [this] { FormShowAnexos(); };
    // Drops the connections the base class made from this button to the window. Otherwise its own
    // handler would run beside B_NovoClickAnexos, which already calls B_NovoClick itself.
    disconnect(B_Novo(), nullptr, this, nullptr);
    AoClicar(B_Novo(), this, [this] { B_NovoClickAnexos(); });
    finishCreate();
}

TF_Titulo_Pagar_Detalhe_Anexos::~TF_Titulo_Pagar_Detalhe_Anexos()
{
    // Called in this destructor's body because d and m_titulo still exist here; by the time the
    // base destructor runs they are gone.
    runDestroy();
}

void TF_Titulo_Pagar_Detalhe_Anexos::FormShowAnexos()
{
    // A path left from an earlier showing would otherwise be taken for a file chosen for the
    // current row.
    d->arquivoAnexado.clear();
    ui::focusControl(d->edtArquivo);
    FormShow();
}

void TF_Titulo_Pagar_Detalhe_Anexos::B_AnexoClick()
{
    const QString caminho = ui::dialogs().openFile(QStringLiteral("Anexo"), QString(), QStringLiteral("*.*"));
    // Cancelling gives an empty path and leaves both the row and an earlier choice as they were.
    if (caminho.isEmpty()) return;
    d->arquivoAnexado = caminho;
    ui::focusControl(d->edtDescricao);
    db::Query& a = m_titulo.Q_TituloPagarAnexos();
    // The row goes into edit only once a file is chosen, and it must be in edit before the field
    // is written.
    if (!a.isEditing()) a.edit();
    a.fieldByName(QStringLiteral("NOME_ARQUIVO")).setAsString(QFileInfo(caminho).fileName());
    d->edtArquivo->refresh();
}

void TF_Titulo_Pagar_Detalhe_Anexos::B_NovoClickAnexos()
{
    ui::focusControl(d->edtArquivo);
    B_NovoClick();
}

// Sets the statement and builds the grid but does not open the query: the caller binds
// SEQUENCIAL_NOTA_ENTRADA through Q_NotaEntradaAnexos() and opens it. ID_ANEXO carries keys of two
// tables, so it identifies an attachment only together with TIPO.
TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada::TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada(QWidget* owner)
    : TF_Single_Form(owner, QStringLiteral("F_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Titulo Pagar Detalhe Anexos Nota Entrada"));
    // The invoice's own attachments, those of the titles tied to it directly (when it has no
    // due-date rows and the title pays no cattle settlement), those of the titles its due-date
    // rows name and those of the titles that pay a settlement of the invoice.
    d->Q_NotaEntradaAnexos.setSql(QStringLiteral(
        "SELECT 'N' TIPO, 'Nota Entrada' ORIGEM, A.DESCRICAO, A.NOME_ARQUIVO, A.ID_NOTA_ENTRADA_ANEXOS ID_ANEXO"
        " FROM KORVA_MAT.NOTA_ENTRADA_ANEXOS A WHERE A.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
        " UNION ALL"
        " SELECT 'T' TIPO, 'Título' || ' - ' || T.NUMERO_TITULO ORIGEM, A.DESCRICAO, A.NOME_ARQUIVO, A.ID_TITULO_PAGAR_ANEXOS ID_ANEXO"
        " FROM KORVA_FIN.TITULO_PAGAR_ANEXOS A JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = A.SEQUENCIAL_TITULO_PAGAR"
        " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
        " AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)"
        " AND NOT EXISTS (SELECT 1 FROM KORVA_PEC.ACERTO_FORMA_PAGAMENTO AFP WHERE AFP.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)"
        " UNION ALL"
        " SELECT 'T' TIPO, 'Título' || ' - ' || T.NUMERO_TITULO ORIGEM, A.DESCRICAO, A.NOME_ARQUIVO, A.ID_TITULO_PAGAR_ANEXOS ID_ANEXO"
        " FROM KORVA_MAT.VENCIMENTOS_NOTA V JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = V.SEQUENCIAL_TITULO_PAGAR"
        " JOIN KORVA_FIN.TITULO_PAGAR_ANEXOS A ON A.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
        " WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
        " UNION ALL"
        " SELECT 'T' TIPO, 'Título' || ' - ' || T.NUMERO_TITULO ORIGEM, A.DESCRICAO, A.NOME_ARQUIVO, A.ID_TITULO_PAGAR_ANEXOS ID_ANEXO"
        " FROM KORVA_PEC.ACERTO_NOTA_FISCAL ANF JOIN KORVA_PEC.ACERTO AC ON AC.ID_ACERTO = ANF.ID_ACERTO"
        " JOIN KORVA_PEC.ACERTO_FORMA_PAGAMENTO AFP ON AFP.ID_ACERTO = AC.ID_ACERTO"
        " JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = AFP.SEQUENCIAL_TITULO_PAGAR"
        " JOIN KORVA_FIN.TITULO_PAGAR_ANEXOS A ON A.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
        " WHERE ANF.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"));
    d->cxGridAnexos = new ui::Grid(Cliente(), QStringLiteral("cxGridAnexos"));
    d->cxGridAnexos->setDataSource(&d->DS_NotaEntradaAnexos);
    d->cxGridAnexos->setReadOnly(true);
    d->cxGridAnexos->addColumn(QStringLiteral("ORIGEM"), QStringLiteral("Origem"));
    d->cxGridAnexos->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"))->kind = ui::GridColumn::Memo;
    ui::GridColumn* arquivo = d->cxGridAnexos->addColumn(QStringLiteral("NOME_ARQUIVO"), QStringLiteral("Arquivo"));
    arquivo->kind = ui::GridColumn::Hyperlink;
    arquivo->onHyperlinkClick = [this](ui::GridColumn&) { cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(); };
    Cliente()->layout()->addWidget(d->cxGridAnexos);
    finishCreate();
}

TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada::~TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada()
{
    runDestroy();
}

db::Query& TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada::Q_NotaEntradaAnexos()
{
    return d->Q_NotaEntradaAnexos;
}

// The list statement leaves out the file bytes, so they are read only on this click. A current row
// with TIPO 'T' and ID_ANEXO 57 loads row 57 of TITULO_PAGAR_ANEXOS.
void TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada::cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick()
{
    if (!d->Q_NotaEntradaAnexos.active() || d->Q_NotaEntradaAnexos.isEmpty()) return;
    payables::AbreAnexoPorTipo(d->Q_NotaEntradaAnexos.fieldByName(QStringLiteral("TIPO")).asString(),
                               d->Q_NotaEntradaAnexos.fieldByName(QStringLiteral("ID_ANEXO")).value());
}
