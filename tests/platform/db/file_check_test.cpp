// Opening an existing file only once a check accepted it, on the connection's own handle:
// accepted, it opens as Connection::open does; refused, it is closed as it was found.
#include "platform/db/Connection.h"
#include "platform/db/FileCheck.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::db;

namespace {

QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<não abriu>");
}

// Tables of the file as the check sees them.
int tablesNamed(sqlite3* h, const char* name)
{
    sqlite3_stmt* st = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(h, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
    }
    sqlite3_finalize(st);
    return n;
}

TEST(FileCheck, AcceptedOpensRefusedIsLeftAsItWas)
{
    struct Case {
        const char* name;
        const char* table;   // the file's one table
        bool wal;            // the file in WAL mode (as this layer's files are)
        bool accepted;
    };
    const Case cases[] = {
        {"aceito", "agenda", true, true},
        {"recusado em WAL", "outra", true, false},
        {"recusado sem WAL", "outra", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        korva::test::TempDir dir;
        const QString file = dir.file(QStringLiteral("banco.db"));
        {
            sqlite3* h = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &h), SQLITE_OK);
            const QByteArray sql = QByteArray(c.wal ? "PRAGMA journal_mode=WAL;" : "") + "CREATE TABLE " + c.table + " (nome TEXT)";
            ASSERT_EQ(sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(h);
        }
        const QByteArray before = bytesOf(file);
        bool sawSideFile = true;
        const FileCheck check = [&](sqlite3* h) {
            sawSideFile = QFile::exists(file + QStringLiteral(".autonomous"));
            return tablesNamed(h, "agenda") == 1 ? QString() : QStringLiteral("não tem a agenda");
        };
        QString refusal = QStringLiteral("(não mudou)");
        auto conn = openCheckedFile(file, check, refusal);
        EXPECT_FALSE(sawSideFile) << "the check runs before the side file is made";
        if (c.accepted) {
            ASSERT_TRUE(conn);
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
            EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM agenda")).toInt(), 0);
            EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM dual")).toInt(), 1) << "the layer's own tables";
            EXPECT_TRUE(QFile::exists(file + QStringLiteral(".autonomous")));
        } else {
            EXPECT_FALSE(conn);
            EXPECT_EQ(refusal, QStringLiteral("não tem a agenda"));
            EXPECT_EQ(bytesOf(file), before);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("banco.db")});
        }
    }
}

// A file opened ahead of its connection (EarlyFileOpen, as korva-host's launcher does): the
// open of that file goes on with the handle, checked as its own, and sees what was written
// after the handle read the schema; a refused file and a handle nobody took leave the file as
// it was found, nothing beside it.
TEST(FileCheck, EarlyOpenedHandleIsTakenCheckedAndClosed)
{
    struct Case {
        const char* name;
        bool sameFile;   // the early open is of the file the connection opens
        bool accepted;
    };
    const Case cases[] = {
        {"aceito", true, true},
        {"recusado", true, false},
        {"de outro arquivo", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        korva::test::TempDir dir;
        const QString file = dir.file(QStringLiteral("banco.db"));
        const QString other = dir.file(QStringLiteral("outro.db"));
        for (const QString& f : {file, other}) {
            sqlite3* h = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(f).constData(), &h), SQLITE_OK);
            const QByteArray sql = QByteArray("PRAGMA journal_mode=WAL; CREATE TABLE ") + (c.accepted ? "agenda" : "outra")
                                   + " (nome TEXT)";
            ASSERT_EQ(sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(h);
        }
        const QByteArray before = bytesOf(file), otherBefore = bytesOf(other);
        {
            EarlyFileOpen early(c.sameFile ? file : other);
            {
                // Written by another program once the early open may have read the schema.
                sqlite3* h = nullptr;
                ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &h), SQLITE_OK);
                if (c.accepted)
                    ASSERT_EQ(sqlite3_exec(h, "CREATE TABLE tarefa (nome TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
                sqlite3_close(h);
            }
            const QByteArray written = bytesOf(file);
            const FileCheck check = [](sqlite3* h) {
                return tablesNamed(h, "agenda") == 1 ? QString() : QStringLiteral("não tem a agenda");
            };
            QString refusal;
            auto conn = openCheckedFile(file, check, refusal, &early);
            if (c.sameFile)
                EXPECT_EQ(early.take(), nullptr) << "the open took the handle";
            if (c.accepted) {
                ASSERT_TRUE(conn) << refusal.toStdString();
                EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM tarefa")).toInt(), 0)
                    << "the table written after the early open";
                EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM dual")).toInt(), 1);
            } else {
                EXPECT_FALSE(conn);
                EXPECT_EQ(refusal, QStringLiteral("não tem a agenda"));
                EXPECT_EQ(bytesOf(file), written);
                EXPECT_EQ(bytesOf(file), before);
            }
        }
        EXPECT_EQ(bytesOf(other), otherBefore);
        QStringList left{QStringLiteral("banco.db"), QStringLiteral("outro.db")};
        if (c.accepted)
            left << QStringLiteral("banco.db.autonomous");
        left.sort();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), left)
            << "the handles closed, their logs removed";
    }
}

// A file that cannot be opened is the open's error, as with Connection::open, not a refusal;
// and the check given to that open is not left for the next one.
TEST(FileCheck, AFolderIsAnErrorNotARefusal)
{
    korva::test::TempDir dir;
    int checks = 0;
    const FileCheck check = [&](sqlite3*) {
        ++checks;
        return QStringLiteral("recusado");
    };
    QString refusal;
    EXPECT_THROW(openCheckedFile(dir.path(), check, refusal), Error);
    EXPECT_TRUE(refusal.isEmpty());
    EXPECT_EQ(checks, 0);
    EXPECT_TRUE(Connection::open(dir.file(QStringLiteral("outro.db"))));
    EXPECT_EQ(checks, 0);
}

// Whether another process finds this one holding a read lock on the file's shared range, as
// SQLite's connections hold it for their whole life in write-ahead mode (a child process asks
// with F_GETLK, which reports only the locks of other processes).
bool lockHeldHere(const QString& file)
{
    const QByteArray path = QFile::encodeName(file);
    const pid_t self = getpid();
    const pid_t child = fork();
    if (child == 0) {
        const int fd = ::open(path.constData(), O_RDWR);
        struct flock lock{};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0x40000000 + 2;   // SQLite's shared range: after the pending and reserved bytes
        lock.l_len = 510;
        const bool held = fd >= 0 && fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type == F_RDLCK && lock.l_pid == self;
        _exit(held ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Reading a database file's first bytes while connections of this process hold it (the
// launcher's checks of a file it opens early, the derivation's salt) leaves their locks in
// place: a plain open and close of the file dropped them, and another program, taking itself
// for the file's last connection, then checkpointed and removed the log under this one's
// writes. Every road that reads them, and what they give.
TEST(FileCheck, ReadingTheFirstBytesKeepsTheLocksOfTheFilesConnections)
{
    korva::test::TempDir dir;
    const QString file = dir.file(QStringLiteral("banco.db"));
    auto conn = Connection::open(file);
    conn->execute(QStringLiteral("CREATE TABLE agenda (nome VARCHAR2(20))"));
    conn->execute(QStringLiteral("INSERT INTO agenda VALUES ('a')"));
    ASSERT_TRUE(lockHeldHere(file)) << "the connection's shared lock, seen from another process";
    struct Case {
        const char* name;
        std::function<bool()> read;
    };
    const Case cases[] = {
        {"readFileStart", [&] { return readFileStart(file, 16) == QByteArray("SQLite format 3", 16); }},
        {"startsAsSqliteFile", [&] { return startsAsSqliteFile(file); }},
        {"EarlyFileOpen, handle not taken", [&] { return EarlyFileOpen(file).fileStart() == QByteArray("SQLite format 3", 16); }},
        {"a second connection opened and closed", [&] { return Connection::open(file)->scalar(QStringLiteral("SELECT COUNT(*) FROM agenda")).toInt() == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.read());
        EXPECT_TRUE(lockHeldHere(file)) << "the connection's lock dropped";
    }
    // What is read: the first bytes, fewer of a shorter file, nothing of what cannot be opened.
    QFile shortFile(dir.file(QStringLiteral("curto.txt")));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    shortFile.write("SQLite");
    shortFile.close();
    EXPECT_EQ(readFileStart(shortFile.fileName(), 16), QByteArray("SQLite"));
    EXPECT_FALSE(startsAsSqliteFile(shortFile.fileName()));
    EXPECT_EQ(readFileStart(dir.file(QStringLiteral("nao-existe.db")), 16), std::nullopt);
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("nao-existe.db"))));
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM agenda")).toInt(), 1);
}

} // namespace
