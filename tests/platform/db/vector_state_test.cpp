// Qt's string hash leaves the upper halves of the vector registers in use, which slows every
// SSE instruction of SQLite down until they are cleared. The layer clears them where it hands
// work to SQLite and where reading loops start; these cases read the processor's own record of
// the registers in use (XGETBV 1), so they run only where the processor can report it.
#include "platform/db/Query.h"
#include "platform/db/VectorState.h"
#include "tests/platform/db/dataset_fixture.h"

#include <gtest/gtest.h>

#include <QHash>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#define KORVA_CAN_READ_XINUSE 1
#endif

using namespace platform::db;

namespace {

#ifdef KORVA_CAN_READ_XINUSE
bool canReadInUse()
{
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX))
        return false;
    if (__get_cpuid_max(0, nullptr) < 0xD)
        return false;
    __cpuid_count(0xD, 1, a, b, c, d);
    return (a & (1u << 2)) != 0;                      // XGETBV with ECX = 1
}

// Whether the upper halves of YMM0-15 are marked in use.
bool upperInUse()
{
    unsigned lo, hi;
    asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
    return (lo & (1u << 2)) != 0;
}
#endif

// Leaves the registers the way a QHash<QString> lookup with the random seed does, when it does.
bool dirtyByHashing()
{
    QHash<QString, int> h;
    h.insert(QStringLiteral("EMPRESA_DESTINATARIA"), 1);
    return h.value(QStringLiteral("EMPRESA_DESTINATARIA")) == 1;
}

class VectorState : public korva::test::DatasetDb {
protected:
    void SetUp() override
    {
#ifdef KORVA_CAN_READ_XINUSE
        if (!canReadInUse())
            GTEST_SKIP() << "the processor does not report the registers in use";
        DatasetDb::SetUp();
        dirtyByHashing();
        if (!upperInUse())
            GTEST_SKIP() << "this Qt's string hash leaves the vector registers clean";
        clearUpperVectorState();
        ASSERT_FALSE(upperInUse());
#else
        GTEST_SKIP() << "only x86-64 keeps this state";
#endif
    }
};

TEST_F(VectorState, CleanAfterEveryLayerStepThatHashedNames)
{
#ifdef KORVA_CAN_READ_XINUSE
    // A statement prepared (its translation looked up by text) and stepped.
    dirtyByHashing();
    auto st = db->connection().prepare(QStringLiteral("SELECT ID, PRECO FROM produto ORDER BY ID"));
    st->execute();
    EXPECT_FALSE(upperInUse()) << "stepping";

    // A query opened: its fields are named in a hash.
    Query q(QStringLiteral("SELECT ID, NOME, PRECO FROM produto ORDER BY ID"));
    dirtyByHashing();
    q.open();
    EXPECT_FALSE(upperInUse()) << "opening";

    // A field looked up by name inside a reading loop.
    dirtyByHashing();
    double total = q.fieldByName(QStringLiteral("preco")).asFloat();
    EXPECT_FALSE(upperInUse()) << "fieldByName";
    EXPECT_DOUBLE_EQ(total, 39.9);
#endif
}

} // namespace
