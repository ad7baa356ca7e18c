/*
 * Keeps encoded SQL translations in one file per identity, so that a later process can reuse them.
 * find loads the file at its first call and decodes single entries on demand; add only collects
 * encoded entries in memory, and find does not see those until save has merged them with the file
 * and moved them over. A file is the magic, the 32-byte identity, a QDataStream payload and a
 * digest of all before it; read gives an empty table unless each of these holds. The encoder and
 * decoder must walk the fields in the same order.
 */
#include "platform/db/TranslationStore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>


#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::db {

namespace {

std::atomic<bool> keepingTranslations{false};

constexpr char kMagic[] = "KORVATR2";
// The eight letters without the terminating zero, which is not written to the file.
constexpr qsizetype kMagicBytes = 8;
constexpr qsizetype kDigestBytes = 32;
// A file larger than this is not one of ours; a folder keeps the files of this many
// identities (the newest), a file this many translations (those of the latest process first).
constexpr qint64 kMaxFileBytes = 64 << 20;
constexpr int kKeptFiles = 64;
constexpr int kMaxKept = 8000;

// Qt's own BLAKE2b: as fast without the processor's SHA instructions as with them, and
// nothing to set up on first use.
QByteArray digestOf(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_256);
}

struct BuildSearch {
    const void* address = nullptr;
    QByteArray id;
};

// The object whose loaded segments hold the address, and its GNU build ID note.
int findBuild(dl_phdr_info* info, size_t, void* data)
{
    // Called by dl_iterate_phdr for each loaded object; returning 0 moves on to the next one, and
    // 1 ends the walk.
    auto* search = static_cast<BuildSearch*>(data);
    const auto address = reinterpret_cast<ElfW(Addr)>(search->address);
    bool holds = false;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& p = info->dlpi_phdr[i];
        if (p.p_type == PT_LOAD && address >= info->dlpi_addr + p.p_vaddr
            && address < info->dlpi_addr + p.p_vaddr + p.p_memsz)
            holds = true;
    }
    if (!holds) return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& p = info->dlpi_phdr[i];
        if (p.p_type != PT_NOTE) continue;
        const char* at = reinterpret_cast<const char*>(info->dlpi_addr + p.p_vaddr);
        const char* end = at + p.p_memsz;
        while (at + sizeof(ElfW(Nhdr)) <= end) {
            const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(at);
            const char* name = at + sizeof(ElfW(Nhdr));
            // Name and descriptor are each padded to a multiple of four: a size of 5 takes 8
            // bytes, a size of 20 stays 20. The next note starts after both.
            const char* desc = name + ((note->n_namesz + 3) & ~3u);
            const char* next = desc + ((note->n_descsz + 3) & ~3u);
            // A note that would run past its segment ends the scan of that segment.
            if (next > end) break;
            if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                search->id = QByteArray(desc, int(note->n_descsz));
                return 1;
            }
            at = next;
        }
    }
    // The right object was found but has no build ID, so the search stops with an empty id instead
    // of trying other objects.
    return 1;
}

// Only files of this user that nobody else may write are read: a translation is SQL that
// the connection runs.
bool ownedByUser(const QString& path)
{
    struct stat st {};
    // lstat looks at the path itself, so a symbolic link fails the regular-file test. Mode 0600
    // passes, while 0640 or 0644 is refused.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
        && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// Texts as UTF-8: half the bytes of Qt's own form for SQL.
void writeText(QDataStream& out, const QString& s)
{
    out << s.toUtf8();
}

bool readText(QDataStream& in, QString& s)
{
    QByteArray b;
    in >> b;
    s = QString::fromUtf8(b);
    return in.status() == QDataStream::Ok;
}

void writeInts(QDataStream& out, const std::vector<int>& v)
{
    out << quint32(v.size());
    for (int x : v) out << qint32(x);
}

bool readInts(QDataStream& in, std::vector<int>& v)
{
    quint32 n = 0;
    in >> n;
    // The count is checked before resize, so a damaged one cannot ask for a huge vector; the limit
    // is 1048576 elements.
    if (in.status() != QDataStream::Ok || n > (1u << 20)) return false;
    v.resize(n);
    for (int& x : v) {
        qint32 y = 0;
        in >> y;
        x = y;
    }
    return in.status() == QDataStream::Ok;
}

} // namespace

void keepTranslationsAcrossProcesses(bool on)
{
    keepingTranslations = on;
}

bool translationsKeptAcrossProcesses()
{
    return keepingTranslations;
}

QByteArray translatorBuild()
{
    static const QByteArray build = [] {
        BuildSearch search;
        // The function's own address tells findBuild which loaded object this code is in.
        search.address = reinterpret_cast<const void*>(&translatorBuild);
        dl_iterate_phdr(findBuild, &search);
        return search.id;
    }();
    return build;
}

QByteArray encodeTranslation(const dialect::Translation& t)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The stream version is pinned here and in decodeTranslation, so both use the same encoding
    // whatever Qt's default is.
    out.setVersion(QDataStream::Qt_6_4);
    out << quint32(t.params.size());
    for (const QString& p : t.params) writeText(out, p);
    out << qint32(t.localCount) << t.block << t.cacheable << qint32(t.handlerFrom) << qint32(t.bodyFrom);
    writeText(out, t.safeSql);
    writeInts(out, t.rowSequenceIds);
    out << quint32(t.steps.size());
    for (const dialect::Step& s : t.steps) {
        // Step and field kinds are stored as their enum numbers, so renumbering either enum
        // changes what existing bytes mean.
        out << qint32(s.kind);
        writeText(out, s.sql);
        writeText(out, s.routine);
        writeInts(out, s.argBind);
        writeInts(out, s.argExpr);
        out << qint32(s.target);
        writeInts(out, s.targets);
        std::vector<int> kinds;
        for (FieldKind k : s.kinds) kinds.push_back(int(k));
        writeInts(out, kinds);
        out << quint32(s.longNames.size());
        for (const QString& n : s.longNames) writeText(out, n);
        writeText(out, s.name);
        writeText(out, s.secret);
        out << qint64(s.start) << qint64(s.increment) << s.ddl;
    }
    return bytes;
}

bool decodeTranslation(const QByteArray& bytes, dialect::Translation& t)
{
    // Expects a freshly constructed t, because the kinds of a step are appended and not replaced.
    // On false, t may be half filled and has to be dropped, as find does.
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 params = 0;
    in >> params;
    if (in.status() != QDataStream::Ok || params > (1u << 20)) return false;
    t.params.resize(params);
    for (QString& p : t.params)
        if (!readText(in, p)) return false;
    qint32 localCount = 0, handlerFrom = 0, bodyFrom = 0;
    in >> localCount >> t.block >> t.cacheable >> handlerFrom >> bodyFrom;
    t.localCount = localCount;
    t.handlerFrom = handlerFrom;
    t.bodyFrom = bodyFrom;
    if (!readText(in, t.safeSql) || !readInts(in, t.rowSequenceIds)) return false;
    quint32 steps = 0;
    in >> steps;
    if (in.status() != QDataStream::Ok || steps > (1u << 20)) return false;
    t.steps.resize(steps);
    for (dialect::Step& s : t.steps) {
        qint32 kind = 0, target = 0;
        in >> kind;
        // A number outside this range fails the whole decode, so a new step kind must lie between
        // these two or the check must move with it.
        if (kind < int(dialect::StepKind::Sql) || kind > int(dialect::StepKind::SelectInto)) return false;
        s.kind = dialect::StepKind(kind);
        if (!readText(in, s.sql) || !readText(in, s.routine) || !readInts(in, s.argBind) || !readInts(in, s.argExpr))
            return false;
        in >> target;
        s.target = target;
        std::vector<int> kinds;
        if (!readInts(in, s.targets) || !readInts(in, kinds)) return false;
        for (int k : kinds) {
            if (k < int(FieldKind::Unknown) || k > int(FieldKind::Clob)) return false;
            s.kinds.push_back(FieldKind(k));
        }
        quint32 names = 0;
        in >> names;
        if (in.status() != QDataStream::Ok || names > (1u << 20)) return false;
        s.longNames.resize(names);
        for (QString& n : s.longNames)
            if (!readText(in, n)) return false;
        if (!readText(in, s.name) || !readText(in, s.secret)) return false;
        qint64 start = 0, increment = 0;
        in >> start >> increment >> s.ddl;
        s.start = start;
        s.increment = increment;
    }
    // Bytes left over after the last step also count as a failure.
    return in.status() == QDataStream::Ok && in.atEnd();
}

IdentityDigest::IdentityDigest()
    : m_context(new QCryptographicHash(QCryptographicHash::Blake2b_256)), m_ok(true)
{
}

IdentityDigest::~IdentityDigest()
{
    delete static_cast<QCryptographicHash*>(m_context);
}

void IdentityDigest::add(const char* bytes, qsizetype size)
{
    auto* h = static_cast<QCryptographicHash*>(m_context);
    // The length goes in before the bytes, so that "ab" then "c" (2, 1) and "a" then "bc" (1, 2)
    // give different digests.
    const quint64 n = quint64(size);
    h->addData(QByteArrayView(reinterpret_cast<const char*>(&n), sizeof n));
    h->addData(QByteArrayView(bytes, size));
}

QByteArray IdentityDigest::result()
{
    // Only the first call gives the digest; later ones return an empty array, which save refuses
    // as an identity.
    if (!m_ok) return {};
    m_ok = false;
    return static_cast<QCryptographicHash*>(m_context)->result();
}

TranslationStore::TranslationStore(QString folder, QByteArray identity)
    : m_folder(std::move(folder)), m_identity(std::move(identity))
{
}

QString TranslationStore::defaultFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache.isEmpty() ? QString() : QDir(cache).filePath(QStringLiteral("korva-host/traducoes"));
}

bool TranslationStore::keepable(const QString& sql, const dialect::Translation& t)
{
    // The word is looked for anywhere in the text, even inside a literal or a longer name; such a
    // statement is merely translated again in the next process.
    if (!t.cacheable || !t.rowSequenceIds.empty() || sql.contains(QLatin1String("IDENTIFIED"), Qt::CaseInsensitive))
        return false;
    for (const dialect::Step& s : t.steps)
        if (s.kind == dialect::StepKind::Materialize || s.kind == dialect::StepKind::SetRole || !s.secret.isEmpty())
            return false;
    return true;
}

QString TranslationStore::file() const
{
    // The name holds the first 32 hex digits, that is 16 of the identity's 32 bytes, which is why
    // read compares the whole identity inside the file.
    return QDir(m_folder).filePath(QString::fromLatin1(m_identity.toHex().left(32)) + QStringLiteral(".tr"));
}

QHash<QString, QByteArray> TranslationStore::read() const
{
    const QString path = file();
    if (!ownedByUser(path)) return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxFileBytes) return {};
    const QByteArray all = f.readAll();
    // The shortest accepted file is 8 + 2 * 32 = 72 bytes. The size test comes first, so the
    // slices below cannot overlap.
    if (all.size() < kMagicBytes + 2 * kDigestBytes || !all.startsWith(kMagic)
        || all.mid(kMagicBytes, kDigestBytes) != m_identity
        || digestOf(all.left(all.size() - kDigestBytes)) != all.right(kDigestBytes))
        return {};
    // The payload lies between the identity and the closing digest: in a file of 100 bytes it is
    // the 28 bytes from offset 40.
    QDataStream in(all.mid(kMagicBytes + kDigestBytes, all.size() - kMagicBytes - 2 * kDigestBytes));
    in.setVersion(QDataStream::Qt_6_4);
    quint32 count = 0;
    in >> count;
    QHash<QString, QByteArray> kept;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString sql;
        QByteArray translation;
        readText(in, sql);
        in >> translation;
        kept.insert(sql, translation);
    }
    // A short or overlong payload discards everything read so far, not just the last entry.
    if (in.status() != QDataStream::Ok || !in.atEnd()) return {};
    return kept;
}

std::optional<dialect::Translation> TranslationStore::find(const QString& sql)
{
    if (!m_loaded) {
        m_kept = read();
        // Set even when nothing could be read, so a missing file is not tried again at each
        // question.
        m_loaded = true;
    }
    const auto it = m_kept.constFind(sql);
    if (it == m_kept.constEnd()) return std::nullopt;
    dialect::Translation t;
    if (!decodeTranslation(*it, t)) {
        // An entry that does not decode is dropped, so the next question for the same text is a
        // plain miss.
        m_kept.remove(sql);
        return std::nullopt;
    }
    return t;
}

void TranslationStore::add(const QString& sql, const dialect::Translation& t)
{
    if (keepable(sql, t)) m_new.insert(sql, encodeTranslation(t));
}

bool TranslationStore::save()
{
    if (m_new.isEmpty() || m_identity.size() != kDigestBytes || m_folder.isEmpty()) return false;
    // The folder is the user's alone, as the files in it.
    if (!QDir().mkpath(m_folder)) return false;
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // What another process wrote since this one read the file stays, beside the new ones.
    QHash<QString, QByteArray> all = m_new;
    // The file is read afresh instead of using m_kept, which may be older. New entries win over
    // stored ones of the same text, and stored ones only fill up to the limit: 100 new leave room
    // for 7900.
    const QHash<QString, QByteArray> before = read();
    for (auto it = before.constBegin(); it != before.constEnd() && all.size() < kMaxKept; ++it)
        if (!all.contains(it.key())) all.insert(it.key(), it.value());
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << quint32(all.size());
        for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
            writeText(out, it.key());
            out << it.value();
        }
    }
    QByteArray bytes = QByteArray(kMagic, kMagicBytes) + m_identity + payload;
    // Computed before it is appended, so it covers magic, identity and payload, just what read
    // checks.
    bytes += digestOf(bytes);
    // Written whole into a file of this process and renamed over the old one; not synced to
    // the disk (a crash leaves at worst a damaged file, which reads as empty).
    const QString target = file();
    static std::atomic<int> writes{0};
    // Process id and counter keep concurrent writers apart. The name must go on matching the
    // *.tr.*.tmp pattern below, or leftovers would never be removed.
    const QByteArray fresh = QFile::encodeName(
        target + QStringLiteral(".%1-%2.tmp").arg(QCoreApplication::applicationPid()).arg(++writes));
    const int fd = ::open(fresh.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The mode given to open applies only when it creates the file; fchmod also sets it on an
    // existing one. Without exactly owner-only access, ownedByUser would refuse the result.
    bool written = ::fchmod(fd, 0600) == 0;
    for (qsizetype done = 0; written && done < bytes.size();) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0) written = false;
        else done += n;
    }
    // close stands first so that the descriptor is released even after a failed write; its own
    // error counts as a failure too.
    written = ::close(fd) == 0 && written;
    if (!written || std::rename(fresh.constData(), QFile::encodeName(target).constData()) != 0) {
        ::unlink(fresh.constData());
        // m_new is left as it was, so a later save can try again with the same entries.
        return false;
    }
    // From here find answers from the merged table, including what this process added, without
    // reading the file again.
    m_kept = all;
    m_loaded = true;
    m_new.clear();
    // The files of identities no program used lately go, and what a killed writer left.
    const QFileInfoList files = QDir(m_folder).entryInfoList({QStringLiteral("*.tr")}, QDir::Files, QDir::Time);
    // QDir::Time sorts the newest first, so the files from index 64 on are the oldest.
    for (qsizetype i = kKeptFiles; i < files.size(); ++i) QFile::remove(files[i].filePath());
    // Only temporary files older than an hour go; a younger one may belong to a process that is
    // still writing.
    for (const QFileInfo& left : QDir(m_folder).entryInfoList({QStringLiteral("*.tr.*.tmp")}, QDir::Files))
        if (left.lastModified().secsTo(QDateTime::currentDateTime()) > 3600) QFile::remove(left.filePath());
    return true;
}

} // namespace platform::db
