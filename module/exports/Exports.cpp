// The C interface of the module (korva_module.h): each export runs its part of
// module/Library.cpp and keeps exceptions on this side of the interface.
#include "module/exports/korva_module.h"

#include "module/Library.h"

#include "printing/ImpressaoNotaEntrada.h"

#include "platform/db/Errors.h"
#include "platform/textprint/TextPrinter.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QGuiApplication>
#include <optional>

#include "platform/ui/Firewall.h"
#include "platform/ui/Screenshot.h"

#include <QWidget>
#include <string>

namespace {

// Gives a C host the module's start-up, windows, XML import and text-printer layouts. The host
// creates a printer, may direct its output, passes it to one of the ex_ print exports and destroys
// it afterwards; those exports differ only in the layout name they hand to imprime. Most bodies
// run inside protegido, which leaves the outcome in the shared ultimoErro for KorvaLastError to
// return. DBSync hands over the host's database connection, and finalizacao shuts the module down
// at unload if LibExit has not.
std::string ultimoErro;

// Clears the text only at the start. A modal window keeps its export running while the host may
// call another, such as KorvaScreenshot; the inner call then resets the same text, and the outer
// one does not clear it again when it ends well.
template <class F>
void protegido(F&& f) noexcept
{
    ultimoErro.clear();
    try {
        f();
    } catch (...) {
        ultimoErro = platform::ui::exceptionMessage(std::current_exception()).toStdString();
        // Empty text stands for success, so a message that comes out blank is replaced by a
        // visible mark.
        if (ultimoErro.empty())
            ultimoErro = "?";
    }
}

// One print export: the layout of that name on the host's printer. An interruption at the
// layout's item limit (its message already shown) is reported as a failure too.
void imprime(const char* exportacao, KorvaTextPrinter* RDprint, double sequencial) noexcept
{
    protegido([&] {
        // Checked before the pointer is dereferenced below; the exception becomes the text the
        // host reads.
        if (!RDprint)
            throw platform::db::Error(QStringLiteral("A impressora de texto não foi informada."));
        // Without a screen the messages of the print are answered OK and become its error text.
        std::optional<platform::ui::ScriptedDialogs> semTela;
        // Declared outside the try so that the collected messages are still there when the handler
        // builds its text. With a screen it stays empty and the dialogs reach the user.
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
            semTela.emplace();
            semTela->setAutoAnswerOk(true);
        }
        // Both calls share this try, so an Abort from either the layout or the acceptance check is
        // reported in the same way. Other exceptions pass straight to protegido with their own
        // message.
        try {
            impressao::ImprimeNotaEntrada(QString::fromLatin1(exportacao), *RDprint, sequencial);
            impressao::ExigeImpressaoAceita(*RDprint, sequencial);
        } catch (const platform::db::Abort&) {
            // Abort is replaced by an Error with readable text. With the messages "A" and "B"
            // collected offscreen, the host reads "A impressão da nota foi interrompida. A B";
            // with a screen, only the first sentence.
            QString texto = QStringLiteral("A impressão da nota foi interrompida.");
            if (semTela && !semTela->messages().isEmpty())
                texto += u' ' + semTela->messages().join(u' ');
            throw platform::db::Error(texto);
        }
    });
}

// Whatever the module still holds goes before its code does.
struct Finalizacao {
    ~Finalizacao()
    {
        // The shut-down deletes widgets, which need a live application object. Inicializado() is
        // false once LibExit has run, so the work is not repeated.
        if (QCoreApplication::instance() && korva::modulo::Inicializado())
            korva::modulo::LibExit();
    }
} finalizacao;

} // namespace

extern "C" {

// Harmless to repeat, since Inicializa returns at once while the module is initialised; after
// LibExit it builds everything again.
KORVA_EXPORT void KorvaModuleInit(void)
{
    protegido([] { korva::modulo::Inicializa(); });
}

// The first and last arguments are ignored. A null connection is refused with an error, but only
// after Inicializa has run, so the module is started even then.
KORVA_EXPORT void DBSync(void*, KorvaConnection* connection, void*)
{
    protegido([&] { korva::modulo::DBSync(connection); });
}

KORVA_EXPORT void Ex_F_Nota_Entrada_Novo(void*, bool modal)
{
    protegido([&] { korva::modulo::Ex_F_Nota_Entrada_Novo(modal); });
}

KORVA_EXPORT void LibExit(void)
{
    protegido([] { korva::modulo::LibExit(); });
}

KORVA_EXPORT int KorvaScreenshot(const char* pngPathUtf8)
{
    int escrito = 0;
    protegido([&] {
        // The editor takes precedence over the list window, so the picture shows the innermost
        // window the module has recorded.
        QWidget* janela = korva::modulo::JanelaAberta();
        if (!janela || !pngPathUtf8)
            return;
        platform::ui::renderToPng(janela, QString::fromUtf8(pngPathUtf8));
        // Set between rendering and closing: 1 means the picture was written, even if preparing
        // the window for its close then fails and leaves an error text.
        escrito = 1;
        korva::modulo::FechaSemPerguntas(janela);
    });
    return escrito;
}

KORVA_EXPORT void KorvaOpenInvoiceEditor(double sequencialNotaEntrada)
{
    protegido([&] { korva::modulo::AbreEditorNota(sequencialNotaEntrada); });
}

// The item editor opens from a timer callback, where an exception is kept as text and thrown again
// once the invoice editor has closed; that is how it reaches protegido. An item of 0 or less
// starts a new item.
KORVA_EXPORT void KorvaOpenInvoiceItem(double sequencialNotaEntrada, double sequencialItemEntrada)
{
    protegido([&] { korva::modulo::AbreItemNota(sequencialNotaEntrada, sequencialItemEntrada); });
}

// Blocks while the manager is open. "cte:7,9" gives the ids 7 and 9, while "nfe:7,9" is refused
// because that kind takes one id; null is passed on as empty text and refused too.
KORVA_EXPORT void KorvaOpenEDoc(const char* documentUtf8)
{
    protegido([&] { korva::modulo::AbreGerenciadorEDoc(QString::fromUtf8(documentUtf8 ? documentUtf8 : "")); });
}

KORVA_EXPORT const char* KorvaImportXml(const char* documentUtf8)
{
    // Keeps the text alive after the return. A failed import leaves the earlier text in place but
    // returns null, so the two cases cannot be confused.
    static std::string resultado;
    bool ok = false;
    protegido([&] {
        resultado = korva::modulo::ImportaXml(QString::fromUtf8(documentUtf8 ? documentUtf8 : "")).toStdString();
        ok = true;
    });
    return ok ? resultado.c_str() : nullptr;
}

// The host owns the result and gives it back through KorvaTextPrinterDestroy, so that the module
// that allocated it also frees it. Null means construction failed, with the reason in
// KorvaLastError.
KORVA_EXPORT KorvaTextPrinter* KorvaTextPrinterCreate(void)
{
    KorvaTextPrinter* p = nullptr;
    protegido([&] { p = new platform::textprint::TextPrinter; });
    return p;
}

// Null is accepted, as delete ignores it. The call is not guarded, so an earlier error text
// survives it.
KORVA_EXPORT void KorvaTextPrinterDestroy(KorvaTextPrinter* printer)
{
    delete printer;
}

// A null printer returns 0 without setting an error text. Either string may be null, which counts
// as not given.
KORVA_EXPORT int KorvaTextPrinterSetOutput(KorvaTextPrinter* printer, const char* fileUtf8, const char* queueUtf8)
{
    if (!printer)
        return 0;
    const QString arquivo = QString::fromUtf8(fileUtf8 ? fileUtf8 : "");
    const QString fila = QString::fromUtf8(queueUtf8 ? queueUtf8 : "");
    // Assigned even when empty, so a call without a file drops the one set before.
    printer->outputFile = arquivo;
    // Unlike the file, an empty queue leaves the printer's current choice as it is.
    if (!fila.isEmpty())
        printer->Impressora = fila;
    // The command line chose where the job goes: no set-up dialog (the forms that ask at every
    // print are answered yes) and no preview (a form that shows one sends the job there).
    if (!arquivo.isEmpty() || !fila.isEmpty()) {
        // Reached when either destination is given. A later call with neither does not undo the
        // tag or the handlers.
        printer->Tag = 1;
        printer->setupHandler = [](platform::textprint::TextPrinter&) { return true; };
        printer->previewHandler = [](platform::textprint::TextPrinter& p) { p.send(); };
    }
    return 1;
}

// The owner argument is unused. The literal selects the layout, so it must stay the name
// ImprimeNotaEntrada knows, even if the export is renamed.
KORVA_EXPORT void ex_imprime_nota_entrada_fennaldo(KorvaOwner*, KorvaTextPrinter* RDprint, double SequencialNotaEntrada)
{
    imprime("ex_imprime_nota_entrada_fennaldo", RDprint, SequencialNotaEntrada);
}

KORVA_EXPORT void ex_imprime_nota_entrada_trevisco(KorvaOwner*, KorvaTextPrinter* RDprint, double SequencialNotaEntrada)
{
    imprime("ex_imprime_nota_entrada_trevisco", RDprint, SequencialNotaEntrada);
}

KORVA_EXPORT void ex_imprime_nota_entrada_castrevo(KorvaOwner*, KorvaTextPrinter* RDprint, double SequencialNotaEntrada)
{
    imprime("ex_imprime_nota_entrada_castrevo", RDprint, SequencialNotaEntrada);
}

KORVA_EXPORT void ex_ImprimeNotaEntradaOlsperi(KorvaOwner*, KorvaTextPrinter* RDprint, double SequencialNotaEntrada)
{
    imprime("ex_ImprimeNotaEntradaOlsperi", RDprint, SequencialNotaEntrada);
}

KORVA_EXPORT void ex_imprime_nota_entrada_trelvinor(KorvaOwner*, KorvaTextPrinter* RDprint, double SequencialNotaEntrada)
{
    imprime("ex_imprime_nota_entrada_trelvinor", RDprint, SequencialNotaEntrada);
}

KORVA_EXPORT void ex_imprime_nota_entrada_branquedo(KorvaOwner*, KorvaTextPrinter* RDprint, double SequencialNotaEntrada)
{
    imprime("ex_imprime_nota_entrada_branquedo", RDprint, SequencialNotaEntrada);
}

KORVA_EXPORT void ex_imprime_nota_entrada_tarunelCP(KorvaOwner*, KorvaTextPrinter* RDprint, double SequencialNotaEntrada)
{
    imprime("ex_imprime_nota_entrada_tarunelCP", RDprint, SequencialNotaEntrada);
}

KORVA_EXPORT void ex_imprime_nota_entrada_velmora_jiparana(KorvaOwner*, KorvaTextPrinter* RDprint, double SequencialNotaEntrada)
{
    imprime("ex_imprime_nota_entrada_velmora_jiparana", RDprint, SequencialNotaEntrada);
}

KORVA_EXPORT void ex_imprime_nota_entrada_velmora_itajai(KorvaOwner*, KorvaTextPrinter* RDprint, double SequencialNotaEntrada)
{
    imprime("ex_imprime_nota_entrada_velmora_itajai", RDprint, SequencialNotaEntrada);
}

KORVA_EXPORT void ex_imprime_nota_entrada_velmora_iguatemi(KorvaOwner*, KorvaTextPrinter* RDprint, double SequencialNotaEntrada)
{
    imprime("ex_imprime_nota_entrada_velmora_iguatemi", RDprint, SequencialNotaEntrada);
}

KORVA_EXPORT void ex_imprime_nota_entrada_velmora_ibiuna(KorvaOwner*, KorvaTextPrinter* RDprint, double SequencialNotaEntrada)
{
    imprime("ex_imprime_nota_entrada_velmora_ibiuna", RDprint, SequencialNotaEntrada);
}

KORVA_EXPORT void ex_imprime_nota_entrada_velmora_continuo(KorvaOwner*, KorvaTextPrinter* RDprint, double SequencialNotaEntrada)
{
    imprime("ex_imprime_nota_entrada_velmora_continuo", RDprint, SequencialNotaEntrada);
}

// This name is also the beginning of the five before it, so each literal has to be passed whole to
// keep the layouts apart.
KORVA_EXPORT void ex_imprime_nota_entrada_velmora(KorvaOwner*, KorvaTextPrinter* RDprint, double SequencialNotaEntrada)
{
    imprime("ex_imprime_nota_entrada_velmora", RDprint, SequencialNotaEntrada);
}

KORVA_EXPORT void ex_ImprimeNotaEntradaSorvelhaNovo(KorvaOwner*, KorvaTextPrinter* RDprint, double SequencialNotaEntrada)
{
    imprime("ex_ImprimeNotaEntradaSorvelhaNovo", RDprint, SequencialNotaEntrada);
}

KORVA_EXPORT void ex_imprime_nota_entrada_sorvelha(KorvaOwner*, KorvaTextPrinter* RDprint, double SequencialNotaEntrada)
{
    imprime("ex_imprime_nota_entrada_sorvelha", RDprint, SequencialNotaEntrada);
}

KORVA_EXPORT void ex_ImpressaoNotaEntradaHostavelTaviremo(KorvaOwner*, KorvaTextPrinter* RDprint, double SequencialNotaEntrada)
{
    imprime("ex_ImpressaoNotaEntradaHostavelTaviremo", RDprint, SequencialNotaEntrada);
}

KORVA_EXPORT void ex_imprime_nota_entrada_pelvatra(KorvaOwner*, KorvaTextPrinter* RDprint, double SequencialNotaEntrada)
{
    imprime("ex_imprime_nota_entrada_pelvatra", RDprint, SequencialNotaEntrada);
}

KORVA_EXPORT void ex_ImpressaoNotaEntradaDranquel(KorvaOwner*, KorvaTextPrinter* RDprint, double SequencialNotaEntrada)
{
    imprime("ex_ImpressaoNotaEntradaDranquel", RDprint, SequencialNotaEntrada);
}

KORVA_EXPORT void KorvaOpenDocumentWindow(const char* windowUtf8, const char* argumentUtf8)
{
    protegido([&] {
        korva::modulo::AbreJanelaDocumentos(QString::fromUtf8(windowUtf8 ? windowUtf8 : ""),
                                            QString::fromUtf8(argumentUtf8 ? argumentUtf8 : ""));
    });
}

// Not guarded, since protegido would clear the very text being asked for. The pointer refers to
// the shared string, so the host must copy it before its next guarded call.
KORVA_EXPORT const char* KorvaLastError(void)
{
    return ultimoErro.c_str();
}

} // extern "C"
