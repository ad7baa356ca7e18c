/*
 * Registers a default SQLite VFS that hands file work to the platform's own and can make one
 * chosen write fail with an I/O error. SQLite opens a file through xOpen, which sets a ShimFile in
 * front of the real file; later calls reach the functions here and are forwarded. install() must
 * run before the database is opened, since a connection keeps the VFS it was opened with. The
 * counters belong to the whole process, so writes to database, journal and WAL files, from all
 * connections on this VFS, are numbered together.
 */
#include "tests/support/sqlite/FailingVfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace korva::test {

namespace {

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;
std::atomic<int> g_armedAt{0};    // 0: disarmed
std::atomic<int> g_seen{0};
std::atomic<bool> g_failed{false};

// `base` must stay the first member: SQLite only knows the sqlite3_file pointer, and real() casts
// it back to the whole struct.
struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;           // right after this struct, in the same allocation
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

int xClose(sqlite3_file* f)
{
    sqlite3_file* r = real(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int xRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), b, n, o); }
int xWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o)
{
    const int armed = g_armedAt.load();
    // Writes are numbered only while armed. Armed at 3, the first two go through, the third
    // returns the error without touching the file, and the fourth goes through again because the
    // count has passed 3.
    if (armed > 0) {
        const int seen = ++g_seen;
        if (seen == armed) {
            g_failed = true;
            return SQLITE_IOERR_WRITE;
        }
    }
    return real(f)->pMethods->xWrite(real(f), b, n, o);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 s) { return real(f)->pMethods->xTruncate(real(f), s); }
int xSync(sqlite3_file* f, int fl) { return real(f)->pMethods->xSync(real(f), fl); }
int xFileSize(sqlite3_file* f, sqlite3_int64* s) { return real(f)->pMethods->xFileSize(real(f), s); }
int xLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int xUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); }
int xFileControl(sqlite3_file* f, int op, void* a) { return real(f)->pMethods->xFileControl(real(f), op, a); }
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int xShmMap(sqlite3_file* f, int pg, int sz, int ext, void volatile** p)
{
    return real(f)->pMethods->xShmMap(real(f), pg, sz, ext, p);
}
int xShmLock(sqlite3_file* f, int off, int n, int fl) { return real(f)->pMethods->xShmLock(real(f), off, n, fl); }
void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); }
int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return real(f)->pMethods->xFetch(real(f), o, n, p); }
int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); }

// One table of methods per version of the real file's table (the real methods decide
// which of the later entries exist).
sqlite3_io_methods methodsFor(int version)
{
    sqlite3_io_methods m{};
    m.iVersion = version;
    m.xClose = xClose;
    m.xRead = xRead;
    m.xWrite = xWrite;
    m.xTruncate = xTruncate;
    m.xSync = xSync;
    m.xFileSize = xFileSize;
    m.xLock = xLock;
    m.xUnlock = xUnlock;
    m.xCheckReservedLock = xCheckReservedLock;
    m.xFileControl = xFileControl;
    m.xSectorSize = xSectorSize;
    m.xDeviceCharacteristics = xDeviceCharacteristics;
    // SQLite looks at iVersion before using the later entries: version 2 adds the shared memory
    // that WAL needs, version 3 the memory-mapped reads.
    if (version >= 2) {
        m.xShmMap = xShmMap;
        m.xShmLock = xShmLock;
        m.xShmBarrier = xShmBarrier;
        m.xShmUnmap = xShmUnmap;
    }
    if (version >= 3) {
        m.xFetch = xFetch;
        m.xUnfetch = xUnfetch;
    }
    return m;
}

// Static, because every open file keeps a pointer to its table until it is closed.
sqlite3_io_methods g_methods[3] = {methodsFor(1), methodsFor(2), methodsFor(3)};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* s = reinterpret_cast<ShimFile*>(f);
    // SQLite allocates szOsFile bytes per file, which install() sets to this struct plus the real
    // file's size, so the real file starts right behind the struct.
    s->real = reinterpret_cast<sqlite3_file*>(s + 1);
    // Stays null unless the real open succeeds, as SQLite calls xClose on any file whose pMethods
    // is set, even after a failed open.
    s->base.pMethods = nullptr;
    const int rc = g_real->xOpen(g_real, name, s->real, flags, outFlags);
    if (rc == SQLITE_OK && s->real->pMethods) {
        const int v = s->real->pMethods->iVersion;
        // Never offers more than the real file has: version 3 or later takes index 2, version 2
        // index 1, anything else index 0.
        s->base.pMethods = &g_methods[v >= 3 ? 2 : v == 2 ? 1 : 0];
    }
    return rc;
}

int xDelete(sqlite3_vfs*, const char* n, int s) { return g_real->xDelete(g_real, n, s); }
int xAccess(sqlite3_vfs*, const char* n, int f, int* r) { return g_real->xAccess(g_real, n, f, r); }
int xFullPathname(sqlite3_vfs*, const char* n, int sz, char* out) { return g_real->xFullPathname(g_real, n, sz, out); }

} // namespace

FailingVfs& FailingVfs::install()
{
    static FailingVfs instance;
    static std::once_flag once;
    // An exception thrown inside leaves the flag unset, so a later install() tries again.
    std::call_once(once, [] {
        // Looked up before the registration below; afterwards the default would be this VFS, and
        // its calls would forward to themselves without end.
        g_real = sqlite3_vfs_find(nullptr);
        if (!g_real) throw std::runtime_error("no default SQLite VFS");
        g_vfs = *g_real;                      // dlopen, randomness, time: the real ones
        g_vfs.zName = "korva-failing-write";
        g_vfs.szOsFile = int(sizeof(ShimFile)) + g_real->szOsFile;
        g_vfs.pNext = nullptr;
        g_vfs.pAppData = nullptr;
        g_vfs.xOpen = xOpen;
        g_vfs.xDelete = xDelete;
        g_vfs.xAccess = xAccess;
        g_vfs.xFullPathname = xFullPathname;
        // The 1 makes it the default, so code that opens a database without naming a VFS gets it.
        if (sqlite3_vfs_register(&g_vfs, 1) != SQLITE_OK) throw std::runtime_error("cannot register the failing VFS");
    });
    return instance;
}

// The count and the failure mark are cleared before arming, so numbering starts at 1 for the new
// run. With n at 0 or below nothing is armed.
void FailingVfs::failNthWrite(int n)
{
    g_seen = 0;
    g_failed = false;
    g_armedAt = n;
}

void FailingVfs::disarm() { g_armedAt = 0; }
bool FailingVfs::failed() const { return g_failed.load(); }
// Includes the failed write, and keeps its value after disarm() until the next failNthWrite().
int FailingVfs::writes() const { return g_seen.load(); }

} // namespace korva::test
