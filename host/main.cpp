// korva-host: the launcher of the host application of the incoming-invoice module. It sets
// up the process, starts proving the session's login, and loads the program proper
// (libkorva_host_app.so, app/HostApp.cpp) while the proof goes on: the program links the Qt
// GUI libraries, whose loading would otherwise come before the proof could start.
#include "host/core/HostOptions.h"
#include "host/core/HostStart.h"

#include "platform/db/FileCheck.h"
#include "platform/db/LoginProof.h"
#include "platform/db/Server.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <malloc.h>
#include <memory>
#include <optional>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The heap of the process, set up before anything large is allocated. The statements of an
// import allocate and free a few megabytes each; by default glibc hands the freed top of the
// heap back to the kernel and grows it again page by page, and every new page is a page
// fault (about half of a 100-item import's faults, each costly on a virtual machine). Freed
// memory stays in the process up to 256 MB, blocks up to 32 MB come from the heap instead of
// a mapping of their own, the heap grows 64 MB at a time, and the kernel may back it with
// huge pages (2 MB a fault), as the glibc.malloc.hugetlb=1 tunable does.
void prepareHeap()
{
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
    char* const before = static_cast<char*>(sbrk(0));
    // One block past the free top makes the heap grow by the pad now (volatile: the
    // compiler drops a malloc freed at once).
    void* volatile block = malloc(1 << 20);
    free(block);
    char* const after = static_cast<char*>(sbrk(0));
    const uintptr_t huge = uintptr_t(2) << 20;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(before) + huge - 1) & ~(huge - 1);
    const uintptr_t to = reinterpret_cast<uintptr_t>(after) & ~(huge - 1);
    if (before != reinterpret_cast<char*>(-1) && to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// With TZ unset glibc looks at the zone file again on every local-time conversion, which
// dominates reading dates from the database; naming the zone file once keeps the machine's
// zone and drops that cost. Done before any thread or Qt object exists.
void nameTimeZoneFile()
{
    if (qEnvironmentVariableIsEmpty("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
}

// The command line's options, read once for the work the launcher starts early; none for a
// command line the program will refuse (or its help), which starts nothing.
std::optional<HostOptions> launchOptions(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    HostOptions opt;
    if (parseHostOptions(args, opt) || opt.help)
        return std::nullopt;
    return opt;
}

// The database file the command line names, opened and its schema read on a thread of its
// own while the program loads, when it is an existing SQLite file the program may write; the
// program's open goes on with that handle (it checks the file on it as on its own). The
// same thread reads the stored digest of the session's user when the derivation is to start
// from the file. Null for a server or a file still to be created.
std::unique_ptr<platform::db::EarlyFileOpen> startFileOpen(const HostOptions& opt, bool readDigest)
{
    const QString address = databaseAddress(opt);
    // As the program judges a file it may write (also for a user whom the system lets
    // write a file without write permission).
    const QFileInfo info(address);
    const QFileDevice::Permissions writeBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (platform::db::isServerAddress(address) || !info.isFile() || !info.isWritable() || !(info.permissions() & writeBits))
        return nullptr;
    return std::make_unique<platform::db::EarlyFileOpen>(address, readDigest ? sessionUserName() : QString());
}

// The salt the last login on the file found, when the settings give the session a password:
// the derivation then starts at once, without reading the file.
std::optional<RememberedSalt> knownSalt(const HostOptions& opt)
{
    const QString address = databaseAddress(opt);
    if (sessionPassword().isEmpty() || platform::db::isServerAddress(address) || !QFileInfo(address).isFile())
        return std::nullopt;
    return rememberedSalt(address, sessionUserName());
}

// The derivation of the login the command line and the settings name, started on a thread of
// its own when the database is an existing file; the program waits for it when it proves the
// same login against a digest of the same salt and derivation, and proves again otherwise.
// Without a remembered salt it waits for the digest the early open reads (no second handle
// of the file is opened in the process).
std::optional<platform::db::StartedDerivation> startLoginDerivation(const std::optional<RememberedSalt>& salt,
                                                                    platform::db::EarlyFileOpen* early)
{
    const QString user = sessionUserName();
    const QString password = sessionPassword();
    if (password.isEmpty())
        return std::nullopt;
    if (salt)
        return platform::db::startDerivation(user, password, salt->salt, salt->derivation);
    return early ? platform::db::startDerivationFromFile(*early, user, password) : std::nullopt;
}

// The program proper, beside this executable.
QByteArray programLibrary()
{
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFile::encodeName(QFileInfo(exe).absolutePath() + QStringLiteral("/libkorva_host_app.so"));
}

using Run = int (*)(int, char**, const platform::db::StartedDerivation*, platform::db::EarlyFileOpen*);

} // namespace

int main(int argc, char** argv)
{
    prepareHeap();
    nameTimeZoneFile();
    // The name is set before anything reads a location: the data folder, where the default
    // database lies, is named after it.
    QCoreApplication::setApplicationName(QStringLiteral("korva-host"));
    const std::optional<HostOptions> options = launchOptions(argc, argv);
    const std::optional<RememberedSalt> salt = options ? knownSalt(*options) : std::nullopt;
    const std::unique_ptr<platform::db::EarlyFileOpen> earlyFile =
        options ? startFileOpen(*options, !salt && !sessionPassword().isEmpty()) : nullptr;
    const std::optional<platform::db::StartedDerivation> started = options ? startLoginDerivation(salt, earlyFile.get()) : std::nullopt;

    const QByteArray library = programLibrary();
    void* program = dlopen(library.constData(), RTLD_NOW | RTLD_LOCAL);
    const Run run = program ? reinterpret_cast<Run>(dlsym(program, "korvaHostRun")) : nullptr;
    if (!run) {
        std::fprintf(stderr, "korva-host: não foi possível carregar o programa %s: %s\n", library.constData(), dlerror());
        return 1;
    }
    return run(argc, argv, started ? &*started : nullptr, earlyFile.get());
}
