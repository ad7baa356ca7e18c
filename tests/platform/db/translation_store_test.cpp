// Translations kept across processes: read back as they were made, never for another
// schema, a damaged or foreign file read as empty and written anew, processes writing at
// once leaving a whole file, and no secret written.
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Errors.h"
#include "platform/db/TranslationStore.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::db::Connection;
using platform::db::FieldKind;
using platform::db::TranslationStore;
using namespace platform::db::dialect;

namespace {

// A translation with every field set to something other than its default.
Translation everyField(int seed)
{
    // The seed changes only localCount and safeSql, enough to tell two translations apart: seed 1
    // gives 3 locals and a text ending in 1. The fields cacheable, rowSequenceIds and secret stay
    // at their defaults, which is what makes this translation one that may be kept; the tests set
    // them where they need a refusal.
    Translation t;
    t.params = {QStringLiteral("CODIGO"), QStringLiteral("1"), QString::fromUtf8("A\u00C7\u00C3O")};
    t.localCount = 2 + seed;
    t.block = true;
    t.handlerFrom = 3;
    t.bodyFrom = 1;
    t.safeSql = QStringLiteral("BEGIN :codigo := 1; END; -- %1").arg(seed);
    Step call;
    call.kind = StepKind::Call;
    call.sql = QStringLiteral("SELECT ?1 + 1");
    call.routine = QStringLiteral("korva.pkg.rotina");
    // The two lists mirror each other, with -1 in opposite places, so negative entries have to
    // survive the encoding as well.
    call.argBind = {0, -1};
    call.argExpr = {-1, 0};
    Step into;
    into.kind = StepKind::SelectInto;
    into.sql = QString::fromUtf8("SELECT 'ma\u00E7\u00E3' AS \"X\" FROM \"korva_mat.t\"");
    into.targets = {1, 2};
    // Three kinds beside two targets and two long names: each list must be stored with a length of
    // its own.
    into.kinds = {FieldKind::Decimal, FieldKind::Clob, FieldKind::DateTime};
    into.longNames = {QString(), QStringLiteral("NOME_MUITO_LONGO")};
    into.ddl = true;
    Step seq;
    seq.kind = StepKind::CreateSequence;
    seq.name = QStringLiteral("korva_mat.seq_teste");
    // Negative and too large for 32 bits, so a narrower encoding would change it.
    seq.start = -5'000'000'000LL;
    seq.increment = 7;
    Step assign;
    assign.kind = StepKind::Assign;
    assign.target = 4;
    // The order matters beyond the round trip: the test of what may be kept alters the first step
    // and the last one.
    t.steps.push_back(std::move(call));
    t.steps.push_back(std::move(into));
    t.steps.push_back(std::move(seq));
    t.steps.push_back(std::move(assign));
    return t;
}

// Compares field by field, so that a failure names the field that differs. A field added to
// Translation or Step needs a line here, or its loss in the file would go unnoticed. The function
// must return void because it uses ASSERT_EQ, which leaves only this function and not the calling
// test.
void expectSame(const Translation& a, const Translation& b)
{
    EXPECT_EQ(a.params, b.params);
    EXPECT_EQ(a.localCount, b.localCount);
    EXPECT_EQ(a.block, b.block);
    EXPECT_EQ(a.cacheable, b.cacheable);
    EXPECT_EQ(a.handlerFrom, b.handlerFrom);
    EXPECT_EQ(a.bodyFrom, b.bodyFrom);
    EXPECT_EQ(a.safeSql, b.safeSql);
    EXPECT_EQ(a.rowSequenceIds, b.rowSequenceIds);
    // Stops here when the counts differ, since the loop indexes both lists with the size of the
    // first.
    ASSERT_EQ(a.steps.size(), b.steps.size());
    for (size_t i = 0; i < a.steps.size(); ++i) {
        const Step &x = a.steps[i], &y = b.steps[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(x.kind, y.kind);
        EXPECT_EQ(x.sql, y.sql);
        EXPECT_EQ(x.routine, y.routine);
        EXPECT_EQ(x.argBind, y.argBind);
        EXPECT_EQ(x.argExpr, y.argExpr);
        EXPECT_EQ(x.target, y.target);
        EXPECT_EQ(x.targets, y.targets);
        EXPECT_EQ(x.kinds, y.kinds);
        EXPECT_EQ(x.longNames, y.longNames);
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.secret, y.secret);
        EXPECT_EQ(x.start, y.start);
        EXPECT_EQ(x.increment, y.increment);
        EXPECT_EQ(x.ddl, y.ddl);
    }
}

// Different letters stand for different identities, each 32 bytes long.
QByteArray identity(char c) { return QByteArray(32, c); }

// The cache folder inside the test's folder, and connections keeping their translations.
class KeptTranslations : public ::testing::Test {
protected:
    korva::test::TempDir dir;
    QByteArray savedCache;
    bool hadCache = false;

    void SetUp() override
    {
        // Asked separately because qgetenv returns an empty array both for an unset variable and
        // for an empty one, and TearDown must restore the right one of the two.
        hadCache = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
        savedCache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.file(QStringLiteral("cache"))));
        // The switch holds for the whole process, so TearDown turns it off again for the tests
        // that come after.
        platform::db::keepTranslationsAcrossProcesses(true);
    }
    void TearDown() override
    {
        platform::db::keepTranslationsAcrossProcesses(false);
        if (hadCache) qputenv("XDG_CACHE_HOME", savedCache);
        else qunsetenv("XDG_CACHE_HOME");
    }

    // Every call gives a new connection to the same database file. Tests open each one in a block
    // of its own, which plays the part of a separate process, and look at the folder after the
    // block has closed it.
    std::unique_ptr<Connection> open()
    {
        auto c = Connection::open(dir.file(QStringLiteral("kept.db")));
        c->registerSchemas({QStringLiteral("KORVA_MAT")});
        return c;
    }
    QString folder() const { return TranslationStore::defaultFolder(); }
    QFileInfoList files() const { return QDir(folder()).entryInfoList({QStringLiteral("*.tr")}, QDir::Files); }
};

} // namespace

TEST(TranslationStore, DecodesWhatItEncoded)
{
    for (int seed = 0; seed < 2; ++seed) {
        const Translation t = everyField(seed);
        Translation back;
        // Asserted, so that expectSame never compares against a translation only partly read.
        ASSERT_TRUE(platform::db::decodeTranslation(platform::db::encodeTranslation(t), back));
        expectSame(t, back);
    }
    // Bytes cut anywhere, or with something after them, are no translation.
    const QByteArray bytes = platform::db::encodeTranslation(everyField(0));
    // Nothing at all, a few bytes, half, and all but the last byte: even the shortest loss must be
    // noticed.
    for (qsizetype cut : {qsizetype(0), qsizetype(5), bytes.size() / 2, bytes.size() - 1}) {
        Translation back;
        EXPECT_FALSE(platform::db::decodeTranslation(bytes.left(cut), back)) << cut;
    }
    Translation back;
    EXPECT_FALSE(platform::db::decodeTranslation(bytes + "x", back));
}

// Only translations another process may run as they are: none with a secret, none with
// numbers this process handed out.
TEST(TranslationStore, KeepsNothingSecretOrNumberedByTheProcess)
{
    // muda alters a translation that could be kept, and guardada is the answer expected from
    // keepable afterwards.
    struct Caso {
        const char* nome;
        QString sql;
        std::function<void(Translation&)> muda;
        bool guardada;
    };
    // The password case leaves the translation untouched and is refused for its SQL alone, so
    // keepable must look at the text as well as at the steps. The secret sits in the last step and
    // Materialize in the first, so looking at one end of the list is not enough.
    const Caso casos[] = {
        {"plain", QStringLiteral("SELECT 1 FROM DUAL"), [](Translation&) {}, true},
        {"not cacheable", QStringLiteral("SELECT 1 FROM DUAL"), [](Translation& t) { t.cacheable = false; }, false},
        {"a password in the text", QStringLiteral("ALTER USER x IDENTIFIED BY y"), [](Translation&) {}, false},
        {"a role's password", QStringLiteral("BEGIN NULL; END;"),
         [](Translation& t) { t.steps.back().secret = QStringLiteral("s"); }, false},
        {"row sequences", QStringLiteral("INSERT INTO t VALUES (s.NEXTVAL)"), [](Translation& t) { t.rowSequenceIds = {7}; },
         false},
        {"a materialised table", QStringLiteral("SELECT * FROM TABLE(k.f())"),
         [](Translation& t) { t.steps.front().kind = StepKind::Materialize; }, false},
    };
    for (const Caso& c : casos) {
        Translation t = everyField(0);
        c.muda(t);
        EXPECT_EQ(TranslationStore::keepable(c.sql, t), c.guardada) << c.nome;
    }
}

// A file damaged, cut, of another identity or open to others is not read; the next save
// writes it whole again.
TEST_F(KeptTranslations, DamagedOrForeignFileIsReadAsEmptyAndWrittenAnew)
{
    const QString sql = QStringLiteral("SELECT :codigo FROM DUAL");
    {
        TranslationStore store(folder(), identity('a'));
        store.add(sql, everyField(0));
        ASSERT_TRUE(store.save());
    }
    // The path follows from folder and identity alone, so another store with the same two values
    // names the same file.
    const QString path = TranslationStore(folder(), identity('a')).file();
    ASSERT_TRUE(QFile::exists(path));
    // Qt reports the owner's rights under both the User and the Owner flags, so both are masked
    // out; any bit left over would be a right to execute or one given to group or others.
    EXPECT_EQ(QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
              QFile::Permissions{});
    EXPECT_EQ(QFileInfo(folder()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions{});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();
    {
        // A well-formed file for another identity, with another seed. Its bytes are later put
        // under the first identity's path, where only the identity can give them away.
        TranslationStore other(folder(), identity('b'));
        other.add(sql, everyField(1));
        ASSERT_TRUE(other.save());
    }
    QFile otherFile(TranslationStore(folder(), identity('b')).file());
    ASSERT_TRUE(otherFile.open(QIODevice::ReadOnly));
    const QByteArray foreign = otherFile.readAll();
    otherFile.close();

    struct Caso {
        const char* nome;
        QByteArray conteudo;
        QFile::Permissions permissoes;
    };
    QByteArray flipped = whole;
    // Turns over a single bit in the middle. The length stays the same, so only a check of the
    // content can notice it.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x10);
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    const Caso casos[] = {
        {"intact", whole, owner},
        {"cut in half", whole.left(whole.size() / 2), owner},
        {"a byte changed", flipped, owner},
        {"empty", QByteArray(), owner},
        {"not ours", QByteArrayLiteral("SELECT 1;\nSELECT 2;\n"), owner},
        {"another identity's", foreign, owner},
        {"writable by the group", whole, owner | QFile::ReadGroup | QFile::WriteGroup},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QFile::remove(path);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.conteudo);
        out.close();
        // Set explicitly, because the rights of a newly created file depend on the umask of
        // whoever runs the test.
        ASSERT_TRUE(QFile::setPermissions(path, c.permissoes));
        TranslationStore store(folder(), identity('a'));
        const auto found = store.find(sql);
        // The case's name decides the expectation: only the one called intact may be found, and
        // renaming it would turn its check around.
        EXPECT_EQ(found.has_value(), std::string(c.nome) == "intact");
        if (found) expectSame(*found, everyField(0));
        store.add(sql, everyField(0));
        ASSERT_TRUE(store.save());
        // A new store has to read the file, whereas the one above could answer from what was just
        // added to it.
        const auto again = TranslationStore(folder(), identity('a')).find(sql);
        ASSERT_TRUE(again.has_value());
        expectSame(*again, everyField(0));
    }
}

// Processes saving the same identity at once each rename a whole file of their own over it:
// whoever comes last, the file reads whole and holds what that writer knew.
TEST_F(KeptTranslations, ProcessesWritingAtOnceLeaveAWholeFile)
{
    constexpr int writers = 4, rounds = 15;
    // Writer and round make up the number in the text: writer 2 in round 7 stores SELECT 207. The
    // texts stay distinct as long as there are no more than 100 rounds. A new store is made each
    // round, so every save starts from what the file held at that moment.
    const auto write = [this](int w) {
        for (int round = 0; round < rounds; ++round) {
            TranslationStore store(folder(), identity('c'));
            store.add(QStringLiteral("SELECT %1 FROM DUAL").arg(w * 100 + round), everyField(w));
            store.save();
        }
    };
    std::vector<pid_t> children;
    // Starts at 1 because the parent is writer 0: three children and the parent make four
    // processes.
    for (int w = 1; w < writers; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child leaves through _exit, which runs no destructors and no exit handlers.
        // Otherwise it would go on with the test and could remove the temporary folder while the
        // others still write there.
        if (pid == 0) {
            write(w);
            ::_exit(0);
        }
        children.push_back(pid);
    }
    write(0);
    // All children must have ended before the file is read, or it could still be replaced. The
    // status shows a child that crashed.
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    TranslationStore store(folder(), identity('c'));
    int found = 0;
    for (int w = 0; w < writers; ++w)
        for (int round = 0; round < rounds; ++round)
            if (const auto t = store.find(QStringLiteral("SELECT %1 FROM DUAL").arg(w * 100 + round))) {
                // The seed is the writer's number, so an entry of writer 2 must come back with 4
                // locals; a mixture of two writers' data would show here.
                expectSame(*t, everyField(w));
                ++found;
            }
    // Not all 60 texts need to be there: a writer that renames its file last replaces entries it
    // had not read. What is required is that the file can be read and holds something.
    EXPECT_GT(found, 0) << "the file read whole";
    EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("*.tmp")}, QDir::Files).isEmpty());
}

// A translation made for one schema is never run against another: the table's column
// rules after it was made again are the new ones.
TEST_F(KeptTranslations, AnotherSchemaTranslatesAnew)
{
    const QString insert = QStringLiteral("INSERT INTO korva_mat.t (id, v) VALUES (:1, :2)");
    // 23 characters: too long for the first table's VARCHAR2(5), well within the VARCHAR2(50) of
    // the second.
    const QString longer = QStringLiteral("um texto bem mais longo");
    {
        auto c = open();
        c->execute(QStringLiteral("CREATE TABLE korva_mat.t (id NUMBER(10), v VARCHAR2(5))"));
    }
    {
        auto c = open();
        c->execute(insert, {1, QStringLiteral("curto")});
        EXPECT_THROW(c->execute(insert, {2, longer}), platform::db::Error);
    }
    // The connection that created the table left no file, so the single one comes from the block
    // above.
    ASSERT_EQ(files().size(), 1) << "the process that did not change the schema keeps its translations";
    {
        auto c = open();
        c->execute(QStringLiteral("DROP TABLE korva_mat.t"));
        c->execute(QStringLiteral("CREATE TABLE korva_mat.t (id NUMBER(10), v VARCHAR2(50))"));
    }
    {
        auto c = open();
        // The same text as before the table was made again. Under the old translation's limit of 5
        // it would be refused, as it was above.
        c->execute(insert, {3, longer});
        EXPECT_EQ(c->scalar(QStringLiteral("SELECT v FROM korva_mat.t WHERE id = 3")).toString(), longer);
        // The row with id 1 went away with the old table.
        EXPECT_EQ(c->scalar(QStringLiteral("SELECT count(*) FROM korva_mat.t")).toInt(), 1);
    }
    EXPECT_EQ(files().size(), 2) << "the new schema's translations go to a file of their own";
    // The same schema again: its translations come from the file, which is left as it was
    // (a process that made one would write it anew, under another inode).
    const auto inode = [&] {
        struct stat st {};
        for (const QFileInfo& f : files())
            if (::stat(QFile::encodeName(f.filePath()).constData(), &st) == 0) return std::pair{f.lastModified(), st.st_ino};
        // Reached when there is no file. The cast gives this pair the same type as the one above,
        // which a lambda with a deduced return type requires.
        return std::pair{QDateTime(), ino_t(0)};
    };
    const auto before = inode();
    {
        auto c = open();
        // Repeats the previous block's texts exactly and changes only the bound id. A text not
        // seen before would need a new translation, and the file would be written again.
        c->execute(insert, {4, longer});
        EXPECT_EQ(c->scalar(QStringLiteral("SELECT v FROM korva_mat.t WHERE id = 3")).toString(), longer);
        EXPECT_EQ(c->scalar(QStringLiteral("SELECT count(*) FROM korva_mat.t")).toInt(), 2);
    }
    EXPECT_EQ(files().size(), 2);
    EXPECT_EQ(inode(), before);
}

// Neither a role's password nor a text naming one is written to the folder.
TEST_F(KeptTranslations, NoSecretIsWritten)
{
    {
        auto c = open();
        EXPECT_THROW(c->execute(QStringLiteral("SET ROLE papel_teste IDENTIFIED BY segredo123")), platform::db::Error);
        // Here the words are only a string literal in a harmless query, but the text still must
        // not reach the folder.
        c->scalar(QStringLiteral("SELECT 'IDENTIFIED BY segredo456' FROM DUAL"));
        // An ordinary query that may be kept, so that there is a file to search and the checks
        // below do not pass on an empty folder.
        c->scalar(QStringLiteral("SELECT 1 FROM DUAL"));
    }
    ASSERT_FALSE(files().isEmpty());
    // Looks at every file and not only at *.tr, so a temporary file left behind would be searched
    // too.
    for (const QFileInfo& info : QDir(folder()).entryInfoList(QDir::Files)) {
        QFile f(info.filePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        for (const char* secret : {"segredo123", "segredo456"}) {
            const QString s = QString::fromLatin1(secret);
            EXPECT_FALSE(bytes.contains(s.toUtf8())) << secret;
            // Text may also be stored as UTF-16, where the UTF-8 search above would miss it. The
            // size counts 16-bit units, hence twice as many bytes.
            EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2))) << secret;
        }
    }
}
