// The C interface of the module (korva_module.h): each export runs its part of
// module/Library.cpp and keeps exceptions on this side of the interface.
#include "module/korva_module.h"

#include "module/Library.h"

#include "platform/ui/Firewall.h"
#include "platform/ui/Screenshot.h"

#include <QWidget>
#include <string>

namespace {

// Turns C calls into calls on korva::modulo, converting UTF-8 arguments to QString and running
// every body except KorvaLastError's inside protegido. A failure ends up as text in ultimoErro,
// which the next guarded call clears, so the host must read it right after the call it asks about.
// The void exports give no other sign of failure. If the library unloads while the module is still
// initialised, finalizacao runs the shut-down.
std::string ultimoErro;

template <class F>
void protegido(F&& f) noexcept
{
    ultimoErro.clear();
    try {
        f();
    } catch (...) {
        ultimoErro = platform::ui::exceptionMessage(std::current_exception()).toStdString();
        // An exception with a blank message must still leave some text, because empty text means
        // success to the host.
        if (ultimoErro.empty())
            ultimoErro = "?";
    }
}

// Whatever the module still holds goes before its code does.
struct Finalizacao {
    ~Finalizacao()
    {
        // After the LibExit export has run, Inicializado() is false and nothing is freed twice;
        // without an application object the windows are left alone.
        if (QCoreApplication::instance() && korva::modulo::Inicializado())
            korva::modulo::LibExit();
    }
} finalizacao;

} // namespace

extern "C" {

KORVA_EXPORT void KorvaModuleInit(void)
{
    protegido([] { korva::modulo::Inicializa(); });
}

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
        QWidget* janela = korva::modulo::JanelaAberta();
        if (!janela || !pngPathUtf8)
            return;
        platform::ui::renderToPng(janela, QString::fromUtf8(pngPathUtf8));
        // Set only once the PNG is rendered, so no open window, a null path or a failed rendering
        // returns 0.
        escrito = 1;
        korva::modulo::FechaSemPerguntas(janela);
    });
    return escrito;
}

KORVA_EXPORT void KorvaOpenInvoiceEditor(double sequencialNotaEntrada)
{
    protegido([&] { korva::modulo::AbreEditorNota(sequencialNotaEntrada); });
}

KORVA_EXPORT void KorvaOpenInvoiceItem(double sequencialNotaEntrada, double sequencialItemEntrada)
{
    protegido([&] { korva::modulo::AbreItemNota(sequencialNotaEntrada, sequencialItemEntrada); });
}

KORVA_EXPORT void KorvaOpenEDoc(const char* documentUtf8)
{
    protegido([&] { korva::modulo::AbreGerenciadorEDoc(QString::fromUtf8(documentUtf8 ? documentUtf8 : "")); });
}

KORVA_EXPORT const char* KorvaImportXml(const char* documentUtf8)
{
    // Static so that the returned pointer outlives the call; it holds until the next successful
    // import replaces the text.
    static std::string resultado;
    bool ok = false;
    protegido([&] {
        resultado = korva::modulo::ImportaXml(QString::fromUtf8(documentUtf8 ? documentUtf8 : "")).toStdString();
        ok = true;
    });
    return ok ? resultado.c_str() : nullptr;
}

KORVA_EXPORT void KorvaOpenDocumentWindow(const char* windowUtf8, const char* argumentUtf8)
{
    protegido([&] {
        korva::modulo::AbreJanelaDocumentos(QString::fromUtf8(windowUtf8 ? windowUtf8 : ""),
                                            QString::fromUtf8(argumentUtf8 ? argumentUtf8 : ""));
    });
}

KORVA_EXPORT const char* KorvaLastError(void)
{
    return ultimoErro.c_str();
}

} // extern "C"
