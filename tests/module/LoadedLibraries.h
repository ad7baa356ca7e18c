#pragma once
// The shared objects this process has loaded, by file name ("libqpdf.so.29").
#include <QString>
#include <QStringList>

#include <link.h>

namespace korva::test {

inline QStringList loadedLibraries()
{
    QStringList names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const QString path = QString::fromLocal8Bit(info->dlpi_name);
            static_cast<QStringList*>(out)->append(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
            return 0;
        },
        &names);
    return names;
}

} // namespace korva::test
