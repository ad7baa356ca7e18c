#pragma once
// Loads the incoming-invoice module and resolves its C interface (module/korva_module.h),
// as korva-host does it.
#include "module/exports/korva_module.h"

#include <QLibrary>
#include <QString>

class ModuleLoader {
public:
    ModuleLoader() = default;
    ~ModuleLoader();   // LibExit when the module was started and not released, then unload
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    // The module file: KORVA_MODULE when set, else the first that exists of
    // libkorvanotaentrada.so beside the executable, in ../module (the build tree) and in
    // ../lib/korva (an installation).
    static QString defaultPath();

    // Loads the file and resolves every export; false with error() when it cannot.
    bool load(const QString& path);
    bool loaded() const { return m_lib.isLoaded(); }
    QString error() const { return m_error; }

    // The exports; each returns false with error() set when the module reported a failure.
    bool init();
    bool dbSync(KorvaConnection* connection);
    bool openInvoiceWindow(bool modal);
    // The invoice editor on one invoice (0: a new one), modal.
    bool openInvoiceEditor(double sequencial);
    bool openDocumentWindow(const QString& janela, const QString& argumento);
    // The editor on one invoice and the item editor on one of its items (0: a new item), modal.
    bool openInvoiceItem(double sequencial, double item);
    // KorvaImportXml: the new invoice's "<number> <sequence>" in `resultado`; false with
    // error() holding the module's lines otherwise.
    bool importXml(const QString& documento, QString& resultado);
    // One print export (its name, resolved in the module) on a text printer of the module's,
    // sending the job to `outputFile` or to the CUPS queue `queue` when one is given.
    bool printInvoice(const QString& exportName, double sequencial, const QString& outputFile, const QString& queue);
    // KorvaOpenEDoc: the document manager on "nfe:ID", modal.
    bool openEDoc(const QString& documento);
    bool screenshot(const QString& pngPath);
    bool libExit();
    // LibExit (when due) and unload.
    void unload();

private:
    bool check();

    QLibrary m_lib;
    QString m_error;
    bool m_started = false;
    KorvaModuleInitFn m_init = nullptr;
    DBSyncFn m_dbSync = nullptr;
    Ex_F_Nota_Entrada_NovoFn m_open = nullptr;
    LibExitFn m_libExit = nullptr;
    KorvaScreenshotFn m_screenshot = nullptr;
    KorvaLastErrorFn m_lastError = nullptr;
    KorvaOpenInvoiceEditorFn m_openEditor = nullptr;
    KorvaOpenDocumentWindowFn m_openDocument = nullptr;
    KorvaOpenInvoiceItemFn m_openItem = nullptr;
    KorvaImportXmlFn m_importXml = nullptr;
    KorvaTextPrinterCreateFn m_printerCreate = nullptr;
    KorvaTextPrinterDestroyFn m_printerDestroy = nullptr;
    KorvaTextPrinterSetOutputFn m_printerOutput = nullptr;
    KorvaOpenEDocFn m_openEDoc = nullptr;
};
