#pragma once
// The outside traceability library that delivers one sales order's XML to the service.
// It is not part of this system: an installation provides it as a plug-in, a shared library
// at the absolute path of the installation setting SAFETRACE_BIBLIOTECA, loaded anew for
// each call. The plug-in exports
//
//     extern "C" const char* envioXML(const char* url, const char* xml,
//                                     const char* usuario, const char* senha);
//
// with UTF-8 texts; the answer stays valid until the next call or until the library is
// unloaded, and is copied at once. An answer holding "FALHA" in any letter case is a failure.
// The library is never looked for in the program's folder or in the working folder.
#include <QString>

namespace connectors {

class BibliotecaSafeTrace {
public:
    virtual ~BibliotecaSafeTrace() = default;
    // The service's answer; a failure to reach the library raises platform::db::Error with
    // the system's message.
    virtual QString envioXML(const QString& url, const QString& xml, const QString& usuario,
                             const QString& senha) = 0;
};

// The library in use: the one installed here, else the plug-in of SAFETRACE_BIBLIOTECA.
BibliotecaSafeTrace& bibliotecaSafeTrace();
// Installs a library in place of the plug-in (not owned; nullptr puts the plug-in back);
// returns the previous one.
BibliotecaSafeTrace* instalaBibliotecaSafeTrace(BibliotecaSafeTrace* biblioteca);

} // namespace connectors
