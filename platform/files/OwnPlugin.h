#pragma once
// A plugin of the program's own: a library the build writes beside the module and the
// program opens the first time it needs it (dlopen, through SharedLibrary), so that the
// outside libraries the plugin links are loaded only then. The plugin is looked for beside
// the library or program the loading code is linked into (the module in an installation),
// then where the build wrote it (the tests, the build tree); it exports one extern "C" entry.
//
//   const QStringList places = ownPluginPlaces(QStringLiteral("libkorva_x.so"), QStringLiteral(KORVA_X_BUILD_FILE),
//                                              reinterpret_cast<const void*>(&someFunctionOfThisLibrary));
//   const OwnPlugin x = loadOwnPlugin(places, "korva_x_entry", QStringLiteral("o ... do programa"), QStringLiteral("libqt6x6"));
#include "platform/files/SharedLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <dlfcn.h>

namespace platform::files {

// Where to look for the plugin file `fileName`, in order: beside the object that holds
// `address` (found with dladdr), then `builtFile`.
inline QStringList ownPluginPlaces(const QString& fileName, const QString& builtFile, const void* address)
{
    QStringList places;
    Dl_info self{};
    if (dladdr(address, &self) != 0 && self.dli_fname && *self.dli_fname)
        places << QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absoluteDir().filePath(fileName);
    if (!builtFile.isEmpty() && !places.contains(builtFile))
        places << builtFile;
    return places;
}

// The plugin's entry point, or null and the error in Portuguese.
struct OwnPlugin {
    void* entry = nullptr;
    QString error;
};

// Opens the first of `places` that exists and resolves `entry`; the plugin stays loaded for
// the rest of the process. `what` names the plugin for the user ("o visualizador de PDF do
// programa"), `package` the Debian package of the outside library it links.
inline OwnPlugin loadOwnPlugin(const QStringList& places, const char* entry, const QString& what,
                               const QString& package)
{
    OwnPlugin out;
    QString found;
    for (const QString& place : places)
        if (QFileInfo::exists(place)) {
            found = place;
            break;
        }
    if (found.isEmpty()) {
        const QString file = places.isEmpty() ? QString() : QFileInfo(places.first()).fileName();
        out.error = QStringLiteral("Não foi encontrado %1 (%2) em %3. Reinstale o programa.")
                        .arg(file, what, places.join(QStringLiteral(", ")));
        return out;
    }
    SharedLibrary plugin(QFile::encodeName(found).constData(), what, package);
    plugin.resolve(out.entry, entry);
    out.error = plugin.error();
    if (!out.error.isEmpty())
        out.entry = nullptr;
    return out;
}

} // namespace platform::files
