/*
 * Binds the module's C exports to function pointers and wraps each one in a method that turns the
 * module's last-error text into a bool and a stored message. A successful load() must come first,
 * since the wrappers call the pointers without testing them. Calls that start work in the module
 * also set a started flag, which unload() reads to decide whether LibExit is still due before the
 * library goes.
 */
#include "host/loader/ModuleLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

ModuleLoader::~ModuleLoader()
{
    unload();
}

QString ModuleLoader::defaultPath()
{
    const QString configured = qEnvironmentVariable("KORVA_MODULE");
    // Returned without testing that the file exists, so a wrong setting shows up as a load() error
    // instead of falling back to another copy.
    if (!configured.isEmpty())
        return configured;
    const QString name = QStringLiteral("libkorvanotaentrada.so");
    const QDir exe(QCoreApplication::applicationDirPath());
    for (const QString& candidate : {exe.filePath(name), exe.filePath(QStringLiteral("../module/") + name),
                                     exe.filePath(QStringLiteral("../lib/korva/") + name)})
        if (QFileInfo::exists(candidate))
            return QFileInfo(candidate).canonicalFilePath();
    // Nothing was found; load() then fails on this path and supplies the error text.
    return exe.filePath(name);
}

bool ModuleLoader::load(const QString& path)
{
    m_lib.setFileName(path);
    if (!m_lib.load()) {
        m_error = m_lib.errorString();
        return false;
    }
    m_init = reinterpret_cast<KorvaModuleInitFn>(m_lib.resolve("KorvaModuleInit"));
    m_dbSync = reinterpret_cast<DBSyncFn>(m_lib.resolve("DBSync"));
    m_open = reinterpret_cast<Ex_F_Nota_Entrada_NovoFn>(m_lib.resolve("Ex_F_Nota_Entrada_Novo"));
    m_libExit = reinterpret_cast<LibExitFn>(m_lib.resolve("LibExit"));
    m_screenshot = reinterpret_cast<KorvaScreenshotFn>(m_lib.resolve("KorvaScreenshot"));
    m_lastError = reinterpret_cast<KorvaLastErrorFn>(m_lib.resolve("KorvaLastError"));
    m_openEditor = reinterpret_cast<KorvaOpenInvoiceEditorFn>(m_lib.resolve("KorvaOpenInvoiceEditor"));
    m_openItem = reinterpret_cast<KorvaOpenInvoiceItemFn>(m_lib.resolve("KorvaOpenInvoiceItem"));
    m_importXml = reinterpret_cast<KorvaImportXmlFn>(m_lib.resolve("KorvaImportXml"));
    m_printerCreate = reinterpret_cast<KorvaTextPrinterCreateFn>(m_lib.resolve("KorvaTextPrinterCreate"));
    m_printerDestroy = reinterpret_cast<KorvaTextPrinterDestroyFn>(m_lib.resolve("KorvaTextPrinterDestroy"));
    m_printerOutput = reinterpret_cast<KorvaTextPrinterSetOutputFn>(m_lib.resolve("KorvaTextPrinterSetOutput"));
    m_openDocument = reinterpret_cast<KorvaOpenDocumentWindowFn>(m_lib.resolve("KorvaOpenDocumentWindow"));
    m_openEDoc = reinterpret_cast<KorvaOpenEDocFn>(m_lib.resolve("KorvaOpenEDoc"));
    // All or nothing: a single missing export refuses the module, which is what lets the other
    // methods skip null tests. Print exports are not among these; printInvoice() resolves them by
    // name.
    if (!m_init || !m_dbSync || !m_open || !m_libExit || !m_screenshot || !m_lastError || !m_openEditor || !m_openItem
        || !m_importXml || !m_openDocument || !m_openEDoc || !m_printerCreate || !m_printerDestroy || !m_printerOutput) {
        m_error = QStringLiteral("%1 does not export the module interface").arg(path);
        m_lib.unload();
        return false;
    }
    return true;
}

// Overwrites m_error on every call, so a success also wipes the message of an earlier failure. A
// null text counts as empty, meaning no error.
bool ModuleLoader::check()
{
    const char* text = m_lastError();
    m_error = QString::fromUtf8(text ? text : "");
    return m_error.isEmpty();
}

bool ModuleLoader::init()
{
    m_init();
    // Set whatever check() finds, so a failed start is still released with LibExit.
    m_started = true;
    return check();
}

bool ModuleLoader::dbSync(KorvaConnection* connection)
{
    m_started = true;
    m_dbSync(nullptr, connection, nullptr);
    return check();
}

bool ModuleLoader::openInvoiceWindow(bool modal)
{
    m_started = true;
    m_open(nullptr, modal);
    return check();
}

bool ModuleLoader::openInvoiceEditor(double sequencial)
{
    m_started = true;
    m_openEditor(sequencial);
    return check();
}

bool ModuleLoader::openEDoc(const QString& documento)
{
    m_started = true;
    m_openEDoc(documento.toUtf8().constData());
    return check();
}

bool ModuleLoader::openDocumentWindow(const QString& janela, const QString& argumento)
{
    m_started = true;
    // Named copies keep both UTF-8 buffers alive until the module call returns.
    const QByteArray j = janela.toUtf8();
    const QByteArray a = argumento.toUtf8();
    m_openDocument(j.constData(), a.constData());
    return check();
}

bool ModuleLoader::openInvoiceItem(double sequencial, double item)
{
    m_started = true;
    m_openItem(sequencial, item);
    return check();
}

bool ModuleLoader::importXml(const QString& documento, QString& resultado)
{
    m_started = true;
    const char* r = m_importXml(documento.toUtf8().constData());
    if (!r) {
        // Called only to fetch the module's message; a null result is a failure whatever the text
        // says.
        check();
        return false;
    }
    resultado = QString::fromUtf8(r);
    return check();
}

bool ModuleLoader::printInvoice(const QString& exportName, double sequencial, const QString& outputFile,
                                const QString& queue)
{
    m_started = true;
    const QByteArray name = exportName.trimmed().toLatin1();
    // Only names beginning with lower-case "ex_" are looked up, so a name taken from a setting
    // cannot reach another export such as LibExit. A refused name and an unresolved one end in the
    // same message.
    auto print = reinterpret_cast<KorvaPrintExportFn>(name.startsWith("ex_") ? m_lib.resolve(name.constData()) : nullptr);
    if (!print) {
        m_error = QStringLiteral("Não foi possível executar a impressão da nota!");
        return false;
    }
    KorvaTextPrinter* printer = m_printerCreate();
    if (!printer)
        return check();
    const QByteArray file = outputFile.toUtf8();
    const QByteArray fila = queue.toUtf8();
    // An empty file or queue goes over as null, not as an empty string.
    m_printerOutput(printer, file.isEmpty() ? nullptr : file.constData(), fila.isEmpty() ? nullptr : fila.constData());
    print(nullptr, printer, sequencial);
    // The outcome is read before the printer is destroyed, so it belongs to the print call; the
    // printer is released on failure too.
    const bool ok = check();
    m_printerDestroy(printer);
    return ok;
}

bool ModuleLoader::screenshot(const QString& pngPath)
{
    const QByteArray path = pngPath.toUtf8();
    const bool written = m_screenshot(path.constData()) == 1;
    // check() stands first so that m_error is refreshed even when no image was written.
    return check() && written;
}

bool ModuleLoader::libExit()
{
    m_libExit();
    // Cleared even when LibExit reports an error, so unload() does not call it a second time.
    m_started = false;
    return check();
}

void ModuleLoader::unload()
{
    if (!m_lib.isLoaded())
        return;
    // LibExit is code inside the library, so it has to run before the unload.
    if (m_started)
        libExit();
    m_lib.unload();
}
