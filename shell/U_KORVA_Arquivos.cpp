// U_KORVA: files, the desktop's open and print, PDF merging and spreadsheet export
// (the formats themselves are written by platform/files).
#include "shell/U_KORVA.h"

#include "platform/db/Dataset.h"
#include "platform/db/Errors.h"
#include "platform/files/PdfMerge.h"
#include "platform/files/Spreadsheet.h"
#include "platform/report/PdfViewer.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "shell/C_Comum.h"
#include "shell/U_PreviewPdf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

// A PDF by its name or by its first bytes (a boleto saved without extension).
bool EhArquivoPdf(const QString& arquivo)
{
    // A pdf suffix in any letter case settles the matter without opening the file, so the content
    // of such a file is not checked here.
    if (QFileInfo(arquivo).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
        return true;
    // Without that suffix the first five bytes decide. A file that cannot be opened, or is shorter
    // than the marker, counts as not a PDF.
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-";
}

} // namespace

// True means that the PDF was shown or that xdg-open was started. startDetached does not wait, so
// a failure inside the outside program is not seen here. A missing file returns false without any
// message.
bool AbreArquivo(const QString& Arquivo)
{
    if (!QFileInfo::exists(Arquivo))
        return false;
    const QString caminho = QFileInfo(Arquivo).absoluteFilePath();
    if (EhArquivoPdf(caminho)) {
        // PDFs are shown by the program itself: no outside viewer needs to be installed.
        try {
            MostraPdf(caminho);
        } catch (const platform::report::Error& e) {
            platform::ui::dialogs().error(e.message());
            return false;
        }
        return true;
    }
    // The path travels as one absolute argument: no shell reads it and it never starts
    // with "-", so no program takes it for an option.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {caminho});
}

bool ImprimeArquivo(const QString& Arquivo)
{
    if (!QFileInfo::exists(Arquivo))
        return false;
    // The job goes to the default printer; a refusal (no default printer, say) is shown to
    // the user here, whatever the caller does with the answer.
    try {
        // The cursor object lives only in the try block. When sendToPrinter throws, it is
        // destroyed before the catch body runs, so it is gone by the time the error dialog opens.
        CursorEspera espera;
        platform::report::sendToPrinter(QFileInfo(Arquivo).absoluteFilePath());
    } catch (const platform::report::Error& e) {
        platform::ui::dialogs().error(e.message());
        return false;
    }
    return true;
}

bool ExecutaComoAdministrador(const QString& Programa, const QString& Parametros)
{
    Q_UNUSED(Programa);
    Q_UNUSED(Parametros);
    return false;
}

void RegistraDLL(const QString& CaminhoRegsvr32, const QString& Biblioteca, bool Registra, bool MostraMensagem)
{
    Q_UNUSED(CaminhoRegsvr32);
    Q_UNUSED(Biblioteca);
    Q_UNUSED(Registra);
    Q_UNUSED(MostraMensagem);
}

QString DiretorioSistema() { return QStringLiteral("/usr/bin"); }

// The three application data codes share one location, so common data is not kept apart from the
// user's own. A code outside the list yields an empty string, which callers must test before
// building a path on it.
QString PastaEspecial(int Pasta)
{
    switch (Pasta) {
    case 0x0000:   // desktop
    case 0x0010:   // desktop folder
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case 0x0005:   // documents
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case 0x001A:   // application data of the user
    case 0x001C:   // local application data
    case 0x0023:   // common application data
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    case 0x0025:   // system
        return DiretorioSistema();
    default:
        return {};
    }
}

QString PastaDadosComuns() { return PastaEspecial(0x0023); }

QString CaminhoRegsvr32() { return {}; }

bool DLLCarregavel(const QString& Biblioteca)
{
    // Loading runs the library's own start-up code, so this is more than a look at the file. It
    // also fails when something the library depends on cannot be loaded.
    QLibrary biblioteca(Biblioteca);
    const bool carregou = biblioteca.load();
    if (carregou)
        biblioteca.unload();
    return carregou;
}

void InstalaMesclaPDF(bool MostraMensagem) { Q_UNUSED(MostraMensagem); }

QString PastaArquivosPrivados()
{
    // The location can come back empty, and then a fixed path under the home directory takes its
    // place.
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share/korva");
    const QString pasta = QDir(base).filePath(QStringLiteral("arquivos"));
    // mkpath also succeeds when the folder is already there, so each call may go through here. An
    // empty return tells ArquivoPrivado that there is no usable folder.
    if (!QDir().mkpath(pasta))
        return {};
    constexpr auto dono = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QFile::setPermissions(base, dono);
    // The result counts only for the inner folder, because that is where the files are put. If it
    // cannot be restricted to its owner, it is not used at all.
    if (!QFile::setPermissions(pasta, dono))
        return {};
    return QDir(pasta).absolutePath();
}

QString ArquivoPrivado(const QString& NomeBase)
{
    const QString pasta = PastaArquivosPrivados();
    if (pasta.isEmpty())
        throw platform::db::Error(QStringLiteral("Não foi possível criar a pasta de arquivos do usuário."));
    // fileName() drops any directories in the given name, so the new file cannot land outside the
    // private folder.
    const QFileInfo nome(QFileInfo(NomeBase).fileName());
    // "nota.v2.pdf" gives the template "nota.v2_XXXXXX.pdf", and ".pdf" gives
    // "arquivo_XXXXXX.pdf". QTemporaryFile replaces the X run with characters that make the name
    // unique, so two calls with one name do not collide.
    QString modelo = nome.completeBaseName().isEmpty() ? QStringLiteral("arquivo") : nome.completeBaseName();
    modelo += QStringLiteral("_XXXXXX");
    if (!nome.suffix().isEmpty())
        modelo += u'.' + nome.suffix();
    QTemporaryFile f(QDir(pasta).filePath(modelo));   // created with mode 600
    // Otherwise the destructor would delete the file on return and the caller would get a name
    // with nothing behind it. The file stays on disk, empty, and removing it is up to the caller.
    f.setAutoRemove(false);
    if (!f.open())
        throw platform::db::Error(QStringLiteral("Não foi possível criar o arquivo %1 na pasta %2.").arg(NomeBase, pasta));
    return f.fileName();
}

void ProtegeArquivoPrivado(const QString& Arquivo)
{
    QFile::setPermissions(Arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString MesclaPDF(const QStringList& Arquivos, const QString& NomeSaida)
{
    // The output exists as an empty file before the merge starts, which is why a failed merge has
    // to remove it.
    const QString saida = ArquivoPrivado(NomeSaida);
    try {
        platform::files::mergePdf(Arquivos, saida);
    } catch (...) {
        QFile::remove(saida);
        throw;
    }
    // The owner-only mode is set again on the finished file, so it holds however mergePdf wrote
    // its output.
    ProtegeArquivoPrivado(saida);
    return saida;
}

void GravaPlanilhaExcel(const QString& Arquivo, platform::db::Dataset& Dados, const QList<TColunaExportacao>& Colunas)
{
    QList<platform::files::SpreadsheetColumn> colunas;
    for (const TColunaExportacao& c : Colunas)
        colunas.push_back({c.Campo, c.Titulo, c.Formato});
    platform::files::writeSpreadsheet(Arquivo, Dados, colunas);
}

QString EscolheArquivoExportacao()
{
    QString nome = platform::ui::dialogs().saveFile(QStringLiteral("Exportar dados do grid"), {},
                                                     QStringLiteral("Excel XLSX (*.xlsx);;Excel XLS (*.xls)"));
    if (nome.isEmpty())
        return {};
    // This comes before the existence test, so the question about replacing concerns the name that
    // is really returned. "lista" becomes "lista.Null".
    if (QFileInfo(nome).suffix().isEmpty())
        nome += QStringLiteral(".Null");   // the dialog's default extension; refused by the export
    if (QFileInfo::exists(nome)
        && platform::ui::dialogs().confirm(QStringLiteral("Arquivo já existe. Deseja substituí-lo?"))
               != platform::ui::ModalResult::Yes)
        return {};
    return nome;
}

void ExportaGridExcel(platform::db::Dataset& Dados, const QList<TColunaExportacao>& Colunas)
{
    const QString arquivo = EscolheArquivoExportacao();
    if (arquivo.isEmpty())
        return;
    // "dados.xlsx" gives ".XLSX" and passes; "lista.Null" gives ".NULL" and throws before anything
    // is written.
    const QString extensao = u'.' + QFileInfo(arquivo).suffix().toUpper();
    if (extensao != u".XLS" && extensao != u".XLSX")
        throw platform::db::Error(QStringLiteral("Extensão de arquivo não suportada!"));
    GravaPlanilhaExcel(arquivo, Dados, Colunas);
    platform::ui::dialogs().information(QStringLiteral("Exportação do grid concluída."));
}

void ExportaGridExcel(platform::ui::Grid* Grid)
{
    if (!Grid || !Grid->dataset())
        return;
    QList<TColunaExportacao> colunas;
    for (int i = 0; i < Grid->columnCount(); ++i) {
        const platform::ui::GridColumn* c = Grid->column(i);
        // Hidden columns and columns without a field are left out; the rest keep the grid's order.
        if (c->visible && !c->fieldName.isEmpty())
            colunas.push_back({c->fieldName, c->caption, c->displayFormat});
    }
    ExportaGridExcel(*Grid->dataset(), colunas);
}

QString NomeArquivoValido(const QString& NomeArquivo)
{
    // Works on a copy and replaces one character by one, so the length stays the same: "NF 12/05:
    // a" becomes "NF 12-05- a". Both slashes are in the set, so pass a bare name, since a whole
    // path would be flattened.
    QString r = NomeArquivo;
    for (QChar& c : r)
        if (QStringView(u"\"*/:<>?\\|").contains(c))
            c = u'-';
    return r;
}
