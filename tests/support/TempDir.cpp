/*
 * Gives tests a temporary folder and a reversible change to an environment variable, each undone
 * by its destructor, plus the source and build paths fixed at compile time.
 */
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>

namespace korva::test {

TempDir::TempDir() : m_dir(std::make_unique<QTemporaryDir>(QDir::tempPath() + "/korva-test-XXXXXX")) {}
// Defined here because unique_ptr needs the complete QTemporaryDir to delete it.
TempDir::~TempDir() = default;

QString TempDir::path() const { return m_dir->path(); }
QString TempDir::file(const QString& name) const { return m_dir->filePath(name); }

// The old state is saved before the body changes it; m_tinha tells an unset variable from an empty
// one.
Variavel::Variavel(const char* nome, const QString& valor)
    : m_nome(nome), m_tinha(qEnvironmentVariableIsSet(nome)), m_antes(qgetenv(nome))
{
    if (valor.isNull())
        qunsetenv(nome);
    else
        qputenv(nome, valor.toUtf8());
}

Variavel::~Variavel()
{
    if (m_tinha)
        qputenv(m_nome, m_antes);
    else
        qunsetenv(m_nome);
}

QString sourceDir() { return QStringLiteral(KORVA_SOURCE_DIR); }
QString binaryDir() { return QStringLiteral(KORVA_BINARY_DIR); }

} // namespace korva::test
