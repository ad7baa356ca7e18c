// A 100,000-row, 10-column query opened into a Dataset and read field by field, against a
// raw sqlite3_step loop reading the same columns of the same table with the typed getters.
// The ratio of the two (counter "ratio" of BM_Dataset) must stay at or under 1.5.
// Both raw loops start from a cleared vector state, as the layer's statements step (see
// platform/db/VectorState.h): otherwise Qt's string hash, run by the fixture, would slow the
// baseline down and flatter the ratio.
// BM_RawSqliteQt is the same loop building the Qt values a consumer needs (QString of each
// text, local QDateTime of the date); "ratio_qt" is the dataset against it, the layer's own
// share.
// Argument 1 reads the six numeric columns only, which shows the dataset's own overhead apart
// from building texts (UTF-8 to QString) and local date-times.
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/VectorState.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>

using namespace platform::db;

namespace {

constexpr int Rows = 100000;
const char* const Selects[] = {
    "SELECT ID, EMPRESA, QUANTIDADE, PRECO, DESCONTO, TOTAL, NOME, UNIDADE, OBSERVACAO, EMISSAO "
    "FROM bench_item",
    "SELECT ID, EMPRESA, QUANTIDADE, PRECO, DESCONTO, TOTAL FROM bench_item"};

struct Fixture {
    QTemporaryDir dir;
    Database db{QStringLiteral("Data_Base")};

    Fixture()
    {
        db.setFile(dir.filePath(QStringLiteral("bench.db")));
        db.open();
        Connection& c = db.connection();
        c.execute(QStringLiteral(
            "CREATE TABLE bench_item (ID NUMBER(10), EMPRESA NUMBER(5), QUANTIDADE NUMBER(10), "
            "PRECO NUMBER(15,2), DESCONTO NUMBER(15,2), TOTAL NUMBER, NOME VARCHAR2(60), "
            "UNIDADE VARCHAR2(6), OBSERVACAO VARCHAR2(200), EMISSAO DATE)"));
        c.startTransaction();
        auto ins = c.prepare(QStringLiteral(
            "INSERT INTO bench_item VALUES (:1, :2, :3, :4, :5, :6, :7, :8, :9, :10)"));
        const QDateTime base(QDate(2024, 1, 1), QTime(8, 0));
        for (int i = 0; i < Rows; ++i) {
            ins->bind(0, qlonglong(i));
            ins->bind(1, qlonglong(i % 7));
            ins->bind(2, qlonglong(i % 1000));
            ins->bind(3, 10.5 + i % 100);
            ins->bind(4, double(i % 13));
            ins->bind(5, i * 1.25);
            ins->bind(6, QStringLiteral("Produto de teste número %1").arg(i));
            ins->bind(7, QStringLiteral("KG"));
            ins->bind(8, QStringLiteral("Observação do item %1 da nota de entrada").arg(i));
            ins->bind(9, base.addSecs(i * 60));
            ins->execute();
            ins->reset();
        }
        c.commit();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

double g_rawSeconds[2] = {0, 0};
double g_rawQtSeconds[2] = {0, 0};

// The baseline: every column of every row through the C API's typed getters.
void BM_RawSqlite(benchmark::State& state)
{
    sqlite3* h = fixture().db.connection().handle();
    const int set = int(state.range(0));
    const bool all = set == 0;
    double total = 0;
    int iterations = 0;
    for (auto _ : state) {
        // The loop starts from the clean vector state the layer's statements step in.
        clearUpperVectorState();
        const auto t0 = std::chrono::steady_clock::now();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, Selects[set], -1, &st, nullptr);
        qint64 sum = 0;
        double fsum = 0;
        size_t bytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += sqlite3_column_int64(st, 0) + sqlite3_column_int64(st, 1) + sqlite3_column_int64(st, 2);
            fsum += sqlite3_column_double(st, 3) + sqlite3_column_double(st, 4) + sqlite3_column_double(st, 5);
            if (!all)
                continue;
            for (int c = 6; c < 9; ++c) {
                const unsigned char* t = sqlite3_column_text(st, c);
                bytes += size_t(sqlite3_column_bytes(st, c)) + (t ? t[0] : 0);
            }
            fsum += sqlite3_column_double(st, 9);
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(fsum);
        benchmark::DoNotOptimize(bytes);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++iterations;
    }
    g_rawSeconds[set] = total / iterations;
}

// The same loop, also building the QString and local QDateTime values.
void BM_RawSqliteQt(benchmark::State& state)
{
    sqlite3* h = fixture().db.connection().handle();
    const int set = int(state.range(0));
    const bool all = set == 0;
    double total = 0;
    int iterations = 0;
    for (auto _ : state) {
        // The loop starts from the clean vector state the layer's statements step in.
        clearUpperVectorState();
        const auto t0 = std::chrono::steady_clock::now();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, Selects[set], -1, &st, nullptr);
        qint64 sum = 0;
        double fsum = 0;
        qsizetype chars = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += sqlite3_column_int64(st, 0) + sqlite3_column_int64(st, 1) + sqlite3_column_int64(st, 2);
            fsum += sqlite3_column_double(st, 3) + sqlite3_column_double(st, 4) + sqlite3_column_double(st, 5);
            if (!all)
                continue;
            for (int c = 6; c < 9; ++c)
                chars += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                           sqlite3_column_bytes(st, c)).size();
            const qint64 ms = std::llround(sqlite3_column_double(st, 9) * 86400000.0);
            const QDateTime d(QDate::fromJulianDay(2415019 + ms / 86400000),
                              QTime::fromMSecsSinceStartOfDay(int(ms % 86400000)));
            fsum += d.date().toJulianDay() + d.time().msecsSinceStartOfDay();
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(fsum);
        benchmark::DoNotOptimize(chars);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++iterations;
    }
    g_rawQtSeconds[set] = total / iterations;
    if (g_rawSeconds[set] > 0)
        state.counters["ratio"] = g_rawQtSeconds[set] / g_rawSeconds[set];
}

// The layer's statement alone, with the same typed getters: the floor under any dataset.
void BM_Statement(benchmark::State& state)
{
    Connection& c = fixture().db.connection();
    const int set = int(state.range(0));
    const bool all = set == 0;
    double total = 0;
    int iterations = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto st = c.prepare(QString::fromLatin1(Selects[set]));
        st->execute();
        qint64 sum = 0;
        double fsum = 0;
        qsizetype chars = 0;
        while (st->next()) {
            for (int k = 0; k < 3; ++k)
                sum += st->isNull(k) ? 0 : st->asInt64(k);
            for (int k = 3; k < 6; ++k)
                fsum += st->isNull(k) ? 0 : st->asDouble(k);
            if (!all)
                continue;
            for (int k = 6; k < 9; ++k)
                chars += st->asString(k).size();
            const QDateTime d = st->value(9).toDateTime();
            fsum += d.date().toJulianDay() + d.time().msecsSinceStartOfDay();
        }
        st->reset();
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(fsum);
        benchmark::DoNotOptimize(chars);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++iterations;
    }
    if (g_rawSeconds[set] > 0)
        state.counters["ratio"] = (total / iterations) / g_rawSeconds[set];
}

// The dataset: open, then walk every row reading every field through its Field.
void BM_Dataset(benchmark::State& state)
{
    fixture();
    const int set = int(state.range(0));
    const bool all = set == 0;
    double total = 0;
    int iterations = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        Query q(QString::fromLatin1(Selects[set]));
        q.open();
        std::vector<Field*> f;
        for (int i = 0; i < q.fieldCount(); ++i)
            f.push_back(&q.field(i));
        qint64 sum = 0;
        double fsum = 0;
        qsizetype chars = 0;
        for (q.first(); !q.eof(); q.next()) {
            sum += f[0]->asInteger() + f[1]->asInteger() + f[2]->asInteger();
            fsum += f[3]->asFloat() + f[4]->asFloat() + f[5]->asFloat();
            if (!all)
                continue;
            for (int c = 6; c < 9; ++c)
                chars += f[size_t(c)]->asString().size();
            const QDateTime d = f[9]->asDateTime();
            fsum += d.date().toJulianDay() + d.time().msecsSinceStartOfDay();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(fsum);
        benchmark::DoNotOptimize(chars);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++iterations;
        if (q.recordCount() != Rows)
            state.SkipWithError("wrong row count");
    }
    if (g_rawSeconds[set] > 0)
        state.counters["ratio"] = (total / iterations) / g_rawSeconds[set];
    if (g_rawQtSeconds[set] > 0)
        state.counters["ratio_qt"] = (total / iterations) / g_rawQtSeconds[set];
}

// The open alone (rows read into the dataset, no field read): how the total splits.
void BM_DatasetOpen(benchmark::State& state)
{
    fixture();
    const int set = int(state.range(0));
    for (auto _ : state) {
        Query q(QString::fromLatin1(Selects[set]));
        q.open();
        benchmark::DoNotOptimize(q.recordCount());
    }
}

} // namespace

BENCHMARK(BM_RawSqlite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RawSqliteQt)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Statement)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Dataset)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DatasetOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv)
{
    // The same start-up as korva-host and the tests: the local zone named once, so glibc
    // does not look at the zone file on every date conversion.
    if (qEnvironmentVariableIsEmpty("TZ") && QFile::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
