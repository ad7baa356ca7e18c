#pragma once
// An outside library opened the first time it is needed (dlopen) instead of linked: a process
// that never needs it neither loads it nor the libraries it brings when it starts (the
// embedded database's processes never speak to a server or over HTTP). The layer that owns
// the library keeps its functions in a table of its own, filled by `resolve`, and raises its
// own error with `error()` when the library or one of its functions is missing. The library
// stays loaded for the rest of the process (it may hold threads and exit handlers).
//
//   SharedLibrary lib("libpq.so.5", QStringLiteral("a biblioteca do PostgreSQL"), QStringLiteral("libpq5"));
//   lib.resolve(functions.PQexec, "PQexec");
//   if (!lib.error().isEmpty()) throw Error(lib.error());
#include <QString>

#include <dlfcn.h>

namespace platform::files {

class SharedLibrary {
public:
    // `soname` as the program was linked against it, `what` the library for the user ("a
    // biblioteca do PostgreSQL, para bancos de dados em servidor"), `package` the Debian
    // package that installs it.
    SharedLibrary(const char* soname, const QString& what, const QString& package)
        : m_soname(QString::fromUtf8(soname)), m_what(what), m_package(package)
    {
        m_handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (!m_handle)
            fail(QString::fromLocal8Bit(dlerror()));
    }

    // Sets `function` to the library's `name`, or to null (and the error) when it has none.
    template <class F>
    void resolve(F& function, const char* name)
    {
        function = nullptr;
        if (!m_handle)
            return;
        void* const address = dlsym(m_handle, name);
        if (!address)
            fail(QStringLiteral("a função %1 não existe nesta versão").arg(QString::fromLatin1(name)));
        function = reinterpret_cast<F>(address);
    }

    // Empty when the library and every function resolved were found.
    const QString& error() const { return m_error; }

private:
    void fail(const QString& why)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("Não foi possível carregar %1 (%2): %3. Instale o pacote %4.")
                          .arg(m_soname, m_what, why.trimmed(), m_package);
    }

    QString m_soname, m_what, m_package, m_error;
    void* m_handle = nullptr;
};

} // namespace platform::files
