/*
 * Keeps the output under a second name until commit() renames it; the destructor deletes it if
 * that never happened.
 */
#include "platform/files/PartialFile.h"

#include <QFile>

#include <stdexcept>
#include <utility>

namespace platform::files {

PartialFile::PartialFile(QString target)
    : m_target(std::move(target)), m_partial(m_target + QStringLiteral(".parcial"))
{
}

PartialFile::~PartialFile()
{
    if (!m_committed)
        QFile::remove(m_partial);
}

void PartialFile::commit()
{
    // QFile::rename refuses to replace an existing file, so the target goes first.
    QFile::remove(m_target);
    if (!QFile::rename(m_partial, m_target))
        throw std::runtime_error(("Não foi possível gravar " + m_target).toStdString());
    m_committed = true;
}

} // namespace platform::files
