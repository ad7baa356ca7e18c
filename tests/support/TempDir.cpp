#include "tests/support/TestSupport.h"

#include <QTemporaryDir>

namespace korva::test {

TempDir::TempDir() : m_dir(std::make_unique<QTemporaryDir>(QDir::tempPath() + "/korva-test-XXXXXX")) {}
TempDir::~TempDir() = default;

QString TempDir::path() const { return m_dir->path(); }
QString TempDir::file(const QString& name) const { return m_dir->filePath(name); }

QString sourceDir() { return QStringLiteral(KORVA_SOURCE_DIR); }
QString binaryDir() { return QStringLiteral(KORVA_BINARY_DIR); }

} // namespace korva::test
