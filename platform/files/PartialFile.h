#pragma once
// A file written beside its target, as "<target>.parcial", and put in the target's place
// only when complete: a write that fails leaves an older target as it was and no partial
// file behind.
#include <QString>

namespace platform::files {

class PartialFile {
public:
    explicit PartialFile(QString target);
    ~PartialFile();   // removes the partial file unless committed
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    const QString& path() const { return m_partial; }   // where the writer writes
    // Replaces the target with the partial file; throws std::runtime_error
    // "Não foi possível gravar <target>" when the file cannot be put in its place.
    void commit();

private:
    QString m_target;
    QString m_partial;
    bool m_committed = false;
};

} // namespace platform::files
