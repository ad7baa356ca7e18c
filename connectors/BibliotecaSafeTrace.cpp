/*
 * Delivers the XML through a shared library that is opened, called and closed within one envioXML
 * call, so no handle survives between calls. Failures to find, open or resolve the library become
 * platform::db::Error, while a null answer becomes an empty text. bibliotecaSafeTrace hands out
 * this plug-in unless instalaBibliotecaSafeTrace has put another object in its place; that choice
 * is one pointer shared by the whole process.
 */
#include "connectors/BibliotecaSafeTrace.h"

#include "shell/instalacao/Instalacao.h"

#include "platform/db/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

using namespace Qt::StringLiterals;

namespace connectors {

namespace {

using EnvioXML = const char* (*)(const char*, const char*, const char*, const char*);

// The plug-in at the configured absolute path, loaded and unloaded for every call.
class PluginSafeTrace final : public BibliotecaSafeTrace {
public:
    QString envioXML(const QString& url, const QString& xml, const QString& usuario, const QString& senha) override
    {
        const QString caminho = ConfiguracaoInstalacao(u"SAFETRACE_BIBLIOTECA"_s).trimmed();
        const QFileInfo fi(caminho);
        if (caminho.isEmpty() || !fi.isFile())
            throw platform::db::Error(u"DLLSafeTrace não localizada na raiz da aplicação! Por favor verifique."_s);
        const QString pasta = QDir::cleanPath(fi.absolutePath());
        const bool pastaDoPrograma = QCoreApplication::instance()
                                     && pasta == QDir::cleanPath(QCoreApplication::applicationDirPath());
        // QFileInfo would resolve a relative path against the working folder, so the configured
        // text itself must be absolute.
        if (!QDir::isAbsolutePath(caminho) || pastaDoPrograma || pasta == QDir::cleanPath(QDir::currentPath()))
            throw platform::db::Error(u"O caminho da biblioteca Safe Trace (SAFETRACE_BIBLIOTECA) deve ser absoluto e"
                                      " fora da pasta do programa e da pasta de trabalho."_s);

        void* h = dlopen(QFile::encodeName(fi.absoluteFilePath()).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!h)
            throw platform::db::Error(QString::fromLocal8Bit(dlerror()));
        // Closes the handle on the throw below as well as on the normal return. The returned
        // QString is built before this destructor runs, so the answer is copied while the library
        // is still loaded.
        struct Descarrega {
            void* h;
            ~Descarrega() { dlclose(h); }
        } descarrega{h};
        // Clears an older error, so that the text read after a failed dlsym belongs to that
        // lookup.
        dlerror();
        auto envio = reinterpret_cast<EnvioXML>(dlsym(h, "envioXML"));
        if (!envio) {
            const char* erro = dlerror();
            throw platform::db::Error(u"Falha na comunicação com o WebService Safe Trace "_s
                                      + QString::fromLocal8Bit(erro ? erro : "envioXML"));
        }
        const char* resposta = envio(url.toUtf8().constData(), xml.toUtf8().constData(),
                                     usuario.toUtf8().constData(), senha.toUtf8().constData());
        return resposta ? QString::fromUtf8(resposta) : QString();
    }
};

PluginSafeTrace g_plugin;
BibliotecaSafeTrace* g_instalada = nullptr;

} // namespace

BibliotecaSafeTrace& bibliotecaSafeTrace()
{
    return g_instalada ? *g_instalada : g_plugin;
}

// The caller keeps ownership and must keep the object alive while it is installed; passing the
// returned pointer back restores the earlier state.
BibliotecaSafeTrace* instalaBibliotecaSafeTrace(BibliotecaSafeTrace* biblioteca)
{
    BibliotecaSafeTrace* antes = g_instalada;
    g_instalada = biblioteca;
    return antes;
}

} // namespace connectors
