// A cached one-row lookup by key: through the layer (prepare by Oracle text, bind, execute,
// read two columns; the translation and the prepared statement come from the connection's
// caches) against the raw C API on a statement prepared once (bind, step, read, reset).
// The counter "ratio" of BM_LayerLookup (layer time / raw time) must stay at or under 2.
#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using platform::db::Connection;

namespace {

constexpr int kRows = 10000;

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<Connection> conn;
    Fixture()
    {
        conn = Connection::open(dir.filePath(QStringLiteral("bench.db")));
        conn->registerSchemas({QStringLiteral("KORVA"), QStringLiteral("KORVA_MAT"), QStringLiteral("KORVA_FIN"), QStringLiteral("KORVA_FIS")});
        conn->execute(QStringLiteral("CREATE TABLE korva_mat.bench_item (id NUMBER(10) PRIMARY KEY, nome VARCHAR2(60), valor NUMBER(15,2))"));
        conn->startTransaction();
        auto st = conn->prepare(QStringLiteral("INSERT INTO korva_mat.bench_item VALUES (:1, :2, :3)"));
        for (int i = 1; i <= kRows; ++i) {
            st->bind(0, i);
            st->bind(1, QStringLiteral("ITEM %1").arg(i));
            st->bind(2, i * 1.25);
            st->execute();
        }
        conn->commit();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_RawLookup(benchmark::State& state)
{
    sqlite3* db = fixture().conn->handle();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT NOME, VALOR FROM \"korva_mat.bench_item\" WHERE ID = ?1", -1, &st, nullptr);
    int key = 0;
    for (auto _ : state) {
        key = key % kRows + 1;
        sqlite3_bind_int64(st, 1, key);
        if (sqlite3_step(st) == SQLITE_ROW) {
            const auto* name = sqlite3_column_text(st, 0);
            const int len = sqlite3_column_bytes(st, 0);
            QString s = QString::fromUtf8(reinterpret_cast<const char*>(name), len);
            benchmark::DoNotOptimize(s);
            benchmark::DoNotOptimize(sqlite3_column_double(st, 1));
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

void BM_LayerLookup(benchmark::State& state)
{
    Connection& conn = *fixture().conn;
    const QString sql = QStringLiteral("SELECT nome, valor FROM korva_mat.bench_item WHERE id = :id");
    int key = 0;
    for (auto _ : state) {
        key = key % kRows + 1;
        auto st = conn.prepare(sql);
        st->bind(0, key);
        st->execute();
        if (st->next()) {
            QString s = st->asString(0);
            benchmark::DoNotOptimize(s);
            benchmark::DoNotOptimize(st->asDouble(1));
        }
    }
}

// Keeps the time per iteration of each run, to give the ratio of the two.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ns;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) ns[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

BENCHMARK(BM_RawLookup)->MinTime(1.0);
BENCHMARK(BM_LayerLookup)->MinTime(1.0);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto raw = reporter.ns.find("BM_RawLookup/min_time:1.000");
    const auto layer = reporter.ns.find("BM_LayerLookup/min_time:1.000");
    if (raw != reporter.ns.end() && layer != reporter.ns.end() && raw->second > 0)
        std::printf("ratio layer/raw: %.2f (limit 2.00)\n", layer->second / raw->second);
    benchmark::Shutdown();
    return 0;
}
