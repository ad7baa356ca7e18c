// korva-host's program: the host application of the incoming-invoice module. It owns the Qt
// application and the database connection, hands the session over to the module and
// opens the module's incoming-invoice window.
#include "host/core/HostDatabase.h"
#include "host/core/HostOptions.h"
#include "host/core/HostSession.h"
#include "host/loader/ModuleLoader.h"

#include "bizdb/Session.h"
#include "platform/db/Connection.h"
#include "platform/db/FileCheck.h"
#include "platform/db/LoginProof.h"
#include "platform/db/Server.h"
#include "platform/db/TranslationStore.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <future>
#include <optional>

namespace {

int fail(const QString& text, int code = 1)
{
    std::fprintf(stderr, "korva-host: %s\n", qPrintable(text));
    return code;
}

// What a dialog says: its name, its caption and its texts (message labels, memos).
QString dialogText(const QWidget* dialog)
{
    QStringList parts{dialog->objectName()};
    if (!dialog->windowTitle().isEmpty())
        parts << dialog->windowTitle();
    for (const QLabel* l : dialog->findChildren<QLabel*>())
        if (!l->text().trimmed().isEmpty() && l->pixmap().isNull())
            parts << l->text().simplified();
    for (const QPlainTextEdit* e : dialog->findChildren<QPlainTextEdit*>())
        parts << e->toPlainText().simplified();
    parts.removeAll(QString());
    parts.removeDuplicates();
    return parts.join(u' ');
}

// The command line into `opt`; the exit status when the run ends here (a usage error, --help).
std::optional<int> readOptions(int argc, char** argv, HostOptions& opt)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (auto err = parseHostOptions(args, opt)) {
        std::fprintf(stderr, "korva-host: %s\n%s", qPrintable(*err), qPrintable(hostUsage()));
        return 2;
    }
    if (opt.help) {
        std::fputs(qPrintable(hostUsage()), stdout);
        return 0;
    }
    return std::nullopt;
}

// The roads that show nothing on a screen draw off it; the others need a display. The exit
// status when there is none.
std::optional<int> choosePlatform(const HostOptions& opt)
{
    if (!opt.screenshot.isEmpty() || !opt.importXml.isEmpty() || !opt.printOutput.isEmpty() || opt.documentWindow == u"nfe-texto"
        || opt.documentWindow == u"desfaz-transferencia-caixas"
        || (!opt.printQueue.isEmpty() && !displayAvailable()))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else if (!displayAvailable()) {
        std::fputs("korva-host: nenhuma tela disponível (DISPLAY e WAYLAND_DISPLAY não estão definidas).\n"
                   "Rode-o numa sessão gráfica, ou use --screenshot ARQUIVO.png para desenhar a janela fora da tela.\n",
                   stderr);
        return 3;
    }
    return std::nullopt;
}

// What the session needs of the database before the module takes it over: the login proven,
// the company checked, the session's company and language set, and the hand-over rows
// written (their first write to the file waits for the disk, milliseconds on a virtual one).
// Each step runs only when the one before it succeeded; the caller reports the first that
// failed, after the open's and before the module's outcome for the login, after the
// module's for the rest.
struct PreparedSession {
    bool proven = false;
    bool companyAllowed = false;
    bool handedOver = false;
    QString handOverError;
};

PreparedSession prepareSession(const HostOptions& opt, HostDatabase& db)
{
    PreparedSession p;
    p.proven = db.finishLogin();
    if (!p.proven)
        return p;
    p.companyAllowed = db.companyAllowed(opt.company);
    if (!p.companyAllowed)
        return p;
    // The host's session keeps its own company and language: the module does not run its
    // connection steps on a handle it adopts.
    bizdb::setSessionCompany(db.connection(), opt.company);
    db.connection().session().language = opt.language;
    HandOver h = db.handOver();
    h.company = opt.company;
    h.language = opt.language;
    try {
        writeHandOver(db.connection(), h);
        p.handedOver = true;
    } catch (const std::exception& e) {
        p.handOverError = QString::fromUtf8(e.what());
    }
    return p;
}

// An existing database file opens, its login is proven and the session prepared for the
// module (prepareSession) on a thread of its own while the Qt application is set up and the
// module loads and starts (none of them touches the database). A server, a file still to be
// created (its progress dialog needs the application) or one a killed creation left files
// beside is opened and prepared later, by startSession, on the application's thread. The
// outcome is reported by startSession either way.
struct EarlyOpen {
    bool tried = false;
    bool opened = false;
    PreparedSession session;
};

EarlyOpen openBeforeApplication(const HostOptions& opt, HostDatabase& db)
{
    const QString address = databaseAddress(opt);
    if (!HostDatabase::opensWithoutApplication(address))
        return {};
    EarlyOpen early{true, db.openProvingLater(address), {}};
    if (early.opened)
        early.session = prepareSession(opt, db);
    return early;
}

// The database opened and its login proven, the module loaded and started, the company
// checked and the session handed over to the module; the exit status when any of it fails.
// The connection is used here only once the early open is over (`early` is ready).
std::optional<int> startSession(const HostOptions& opt, HostDatabase& db, ModuleLoader& module, std::future<EarlyOpen>& early)
{
    // The module loads and starts while the database opens and the login is proven; a
    // database that does not open, then a login that does not prove, is what the run
    // reports, before any module error.
    const bool moduleReady = module.load(ModuleLoader::defaultPath()) && module.init();
    EarlyOpen opened = early.get();
    if (!opened.tried) {
        opened.opened = db.openProvingLater(databaseAddress(opt));
        if (opened.opened)
            opened.session = prepareSession(opt, db);
    }
    if (!opened.opened)
        return fail(db.error());
    const PreparedSession& session = opened.session;
    // Whatever happens from here, the hand-over rows do not stay in the table.
    std::optional<HandOverGuard> guard;
    if (session.handedOver || !session.handOverError.isEmpty())
        guard.emplace(db.connection());
    if (!session.proven)
        return fail(db.error());
    if (!moduleReady)
        return fail(module.error());
    if (!session.companyAllowed)
        return fail(QStringLiteral("--company %1: Empresa não permitida ou não cadastrada!").arg(opt.company));
    if (!session.handedOver)
        return fail(QStringLiteral("não foi possível gravar a passagem da sessão: %1").arg(session.handOverError));
    if (!module.dbSync(&db.connection()))
        return fail(QStringLiteral("DBSync: %1").arg(module.error()));
    return std::nullopt;
}

// --screenshot: the window the options name opened, drawn into the file once it is up, and
// closed again with whatever it raised.
int runScreenshot(const HostOptions& opt, QApplication& app, ModuleLoader& module)
{
    // Rendered while the window is open: inside its modal loop, or right after a
    // window opened without waiting.
    bool written = false;
    bool rendered = false;
    QString why;
    // Whatever is modal after the picture goes, so that the run always ends: the
    // invoice window, and any dialog it raised while opening (an error among them),
    // which is kept to be reported.
    QStringList dialogs;
    bool windowClosed = false;   // questions of the window's own close are not reported
    auto closeModal = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        const bool window = modal->objectName() == QLatin1String("F_Nota_Entrada_Novo")
                            || modal->objectName() == QLatin1String("F_Nota_Entrada_Detalhe_Novo")
                            || modal->objectName() == QLatin1String("F_Nota_Entrada_Detalhe_Item_Novo")
                            || modal->objectName() == QLatin1String("F_eDoc");
        if (window)
            windowClosed = true;
        else if (!windowClosed)
            dialogs << dialogText(modal);
        modal->close();
    };
    auto render = [&] {
        rendered = true;
        written = module.screenshot(opt.screenshot);
        if (!written)
            why = module.error().isEmpty() ? QStringLiteral("nenhuma janela está aberta") : module.error();
        closeModal();
    };
    // The window may pump messages while it is being shown (a browse window does before
    // it opens its list): the picture waits until the modal window has been up for a
    // few ticks in a row, which a pump inside the showing cannot span.
    QTimer espera;
    int visto = 0;
    espera.setInterval(20);
    QObject::connect(&espera, &QTimer::timeout, &app, [&] {
        if (rendered) {
            closeModal();
            return;
        }
        visto = QApplication::activeModalWidget() ? visto + 1 : 0;
        if (visto >= 3)
            render();
    });
    espera.start();
    const bool editor = opt.invoice >= 0;
    const bool itemEditor = opt.item >= 0;
    // The item editor opens inside the invoice editor: the picture waits for it.
    QWidget* primeiro = nullptr;
    if (itemEditor)
        QObject::connect(&espera, &QTimer::timeout, &app, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal->objectName() == QLatin1String("F_Nota_Entrada_Detalhe_Novo") && !primeiro)
                visto = 0;
            if (modal && modal->objectName() == QLatin1String("F_Nota_Entrada_Detalhe_Item_Novo"))
                primeiro = modal;
        });
    const bool opened = !opt.edoc.isEmpty() ? module.openEDoc(opt.edoc.trimmed())
                        : itemEditor ? module.openInvoiceItem(opt.invoice, opt.item)
                        : editor   ? module.openInvoiceEditor(opt.invoice)
                                   : module.openInvoiceWindow(!opt.modeless);
    if (opt.modeless && opened && !rendered)
        render();
    espera.stop();
    // A picture that could not be written is the option's failure, also when the module
    // reports it as the last error of the window it was taken in.
    if (rendered && !written) {
        module.unload();
        return fail(QStringLiteral("--screenshot: %1").arg(why));
    }
    if (!opened)
        return fail(QStringLiteral("%1: %2")
                        .arg(!opt.edoc.isEmpty() ? QStringLiteral("KorvaOpenEDoc")
                             : itemEditor ? QStringLiteral("KorvaOpenInvoiceItem")
                             : editor   ? QStringLiteral("KorvaOpenInvoiceEditor")
                                        : QStringLiteral("Ex_F_Nota_Entrada_Novo"),
                             module.error()));
    if (!dialogs.isEmpty()) {
        module.unload();
        return fail(QStringLiteral("--screenshot: a janela mostrou um diálogo ao abrir: %1").arg(dialogs.join(QStringLiteral("; "))));
    }
    module.unload();
    if (!written)
        return fail(QStringLiteral("--screenshot: %1").arg(why));
    return 0;
}

// --import-xml: nothing is shown; the new invoice's number and sequence, or the red lines.
// "importada" is said only of an invoice the database keeps: its sequence is read back, and
// a transaction the import left open (its writes not committed) is undone and said.
int runImportXml(const HostOptions& opt, HostDatabase& db, ModuleLoader& module)
{
    QString resultado;
    const bool ok = module.importXml(opt.importXml, resultado);
    const QString erro = module.error();
    module.unload();
    if (!ok) {
        for (const QString& linha : erro.split(u'\n'))
            std::fprintf(stderr, "%s\n", qPrintable(linha));
        return 1;
    }
    const QStringList partes = resultado.split(u' ');
    bool sequencial = false;
    const qlonglong s = partes.value(1).toLongLong(&sequencial);
    QString falta;
    try {
        platform::db::Connection& c = db.connection();
        if (c.inTransaction()) {
            c.rollback();
            falta = QStringLiteral("a gravação não foi confirmada");
        } else if (!sequencial || s <= 0
                   || c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"), {s})
                              .toLongLong()
                          != 1) {
            falta = QStringLiteral("a nota não está no banco de dados");
        }
    } catch (const std::exception& e) {
        falta = QString::fromUtf8(e.what());
    }
    if (!falta.isEmpty())
        return fail(QStringLiteral("--import-xml: a nota de entrada %1 não foi importada: %2").arg(partes.value(0), falta));
    std::printf("Nota de entrada %s importada: sequencial %s\n", qPrintable(partes.value(0)), qPrintable(partes.value(1)));
    return 0;
}

// --print: one invoice printed by the export the options name, or by the company's setting.
int runPrintInvoice(const HostOptions& opt, HostDatabase& db, ModuleLoader& module)
{
    QString exportacao = opt.printLayout;
    if (exportacao.trimmed().isEmpty())
        exportacao = db.connection().scalar(QStringLiteral("SELECT imprime_nota_entrada FROM korva.config_korva")).toString();
    const bool ok = module.printInvoice(exportacao, opt.printInvoice, opt.printOutput, opt.printQueue);
    const QString erro = module.error();
    module.unload();
    if (!ok)
        return fail(erro);
    std::printf("Nota de entrada de sequencial %s impressa por %s\n", qPrintable(QString::number(qlonglong(opt.printInvoice))),
                qPrintable(exportacao.trimmed()));
    return 0;
}

// One window the options name, run until it closes: the fiscal-document manager, a document
// window, the item editor, the invoice editor, or else the list of incoming invoices.
int runWindow(const HostOptions& opt, QApplication& app, ModuleLoader& module)
{
    if (!opt.edoc.isEmpty()) {
        if (!module.openEDoc(opt.edoc.trimmed()))
            return fail(QStringLiteral("KorvaOpenEDoc: %1").arg(module.error()));
        module.unload();
        return 0;
    }
    if (!opt.documentWindow.isEmpty()) {
        if (!module.openDocumentWindow(opt.documentWindow, opt.documentArgument))
            return fail(QStringLiteral("KorvaOpenDocumentWindow: %1").arg(module.error()));
        module.unload();
        return 0;
    }
    if (opt.item >= 0) {
        if (!module.openInvoiceItem(opt.invoice, opt.item))
            return fail(QStringLiteral("KorvaOpenInvoiceItem: %1").arg(module.error()));
        module.unload();
        return 0;
    }
    if (opt.invoice >= 0) {
        if (!module.openInvoiceEditor(opt.invoice))
            return fail(QStringLiteral("KorvaOpenInvoiceEditor: %1").arg(module.error()));
        module.unload();
        return 0;
    }
    if (!module.openInvoiceWindow(!opt.modeless))
        return fail(QStringLiteral("Ex_F_Nota_Entrada_Novo: %1").arg(module.error()));
    int code = 0;
    if (opt.modeless) {
        // The module's windows hide when closed; the host ends when none is left on screen.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &app, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    return;
            QApplication::quit();
        });
        watch.start(300);
        code = app.exec();
    }
    module.unload();
    return code;
}

} // namespace

// The program proper, loaded by korva-host's launcher (main.cpp), which has set up the heap
// and the time zone and may have started deriving the login's digest (`started`, or null)
// and opening the database file (`earlyFile`, or null).
extern "C" __attribute__((visibility("default"))) int korvaHostRun(int argc, char** argv,
                                                                   const platform::db::StartedDerivation* started,
                                                                   platform::db::EarlyFileOpen* earlyFile)
{
    HostOptions opt;
    if (auto code = readOptions(argc, argv, opt))
        return *code;
    if (auto code = choosePlatform(opt))
        return *code;

    // The name is set before the application exists: the data folder, where the default
    // database lies, is named after it.
    QCoreApplication::setApplicationName("korva-host");
    // The same statements run at every start: their translations are read from the user's
    // cache folder after the first (docs/db.md).
    platform::db::keepTranslationsAcrossProcesses(true);
    HostDatabase db;
    db.useStartedDerivation(started);
    db.useEarlyFileOpen(earlyFile);
    std::future<EarlyOpen> early = std::async(std::launch::async, [&opt, &db] { return openBeforeApplication(opt, db); });

    QApplication app(argc, argv);

    ModuleLoader module;
    if (auto code = startSession(opt, db, module, early))
        return *code;

    if (!opt.screenshot.isEmpty())
        return runScreenshot(opt, app, module);
    if (!opt.importXml.isEmpty())
        return runImportXml(opt, db, module);
    if (opt.printInvoice > 0)
        return runPrintInvoice(opt, db, module);
    return runWindow(opt, app, module);
}
