// The server backend against raw libpq: a list query over 200,000 invoices (one company and
// the last 60 days: about 3,000 rows, and all 200,000 rows) opened into a Query and read
// field by field, against the same statement (the text the layer sends, with its values)
// through PQexecParams reading every value; and the same work on the embedded file beside
// it, against the raw SQLite C API. 7 pairs of runs (the layer and the baseline one after the
// other, in turns first); printed: each side's median with its spread and the median of the
// pairs' ratios with its spread (targets: at most 1.5 for the list).
// Needs KORVA_PG_URL (a server the benchmark may create a schema on); without it only the
// file's figures are printed.
#include "bench/Medida.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Server.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

using namespace platform::db;

namespace {

// Both back ends are filled with this many rows by the same formulas. The day offset, row % 1250,
// goes through 160 full cycles, and the list keeps offsets 1190 to 1249 of company 1, which owns
// the even rows: 30 per cycle, so 4,800 rows.
constexpr int kNotas = 200000;
// Odd, so the median is a value really measured. It must be at least 1, since the summary reads
// the first and last elements.
constexpr int kRuns = 7;

// The raw readers take these six columns by position, 0 to 5, so a change of their order must be
// made there too. The index on (EMPRESA, EMISSAO) serves the filter but not the order by NUMERO,
// so the sort is part of the work measured.
const char* const kList =
    "SELECT N.SEQUENCIAL, N.NUMERO, N.EMISSAO, N.FORNECEDOR, N.VALOR, N.SITUACAO FROM S.NOTA N"
    " WHERE N.EMPRESA = :empresa AND N.EMISSAO >= :inicio ORDER BY N.NUMERO";
const char* const kAll = "SELECT N.SEQUENCIAL, N.NUMERO, N.EMISSAO, N.FORNECEDOR, N.VALOR, N.SITUACAO FROM S.NOTA N";

QString withSchema(const char* sql, const QString& schema)
{
    // Replaces each "S." in the text, wherever it stands: with KB12, "S.NOTA" becomes "KB12.NOTA".
    // An alias or a literal ending in "S." would be rewritten as well, so the statements must hold
    // none.
    return QString::fromUtf8(sql).replace(QLatin1String("S."), schema + u'.');
}

// The layer's work: open, read each field of each row, close.
double readQuery(Database& db, const QString& sql, bool filtered, const QDateTime& start, int* rows = nullptr)
{
    Query q;
    // The query finds its connection by the alias, so the Database must have adopted one before
    // this runs.
    q.setDatabaseName(db.alias());
    q.setSql(sql);
    if (filtered) {
        q.paramByName(QStringLiteral("empresa")).setAsInteger(1);
        q.paramByName(QStringLiteral("inicio")).setAsDateTime(start);
    }
    q.open();
    double sum = 0;
    // The fields are looked up by name once, before the loop, so the cost per row is the reading
    // and not the search.
    Field& seq = q.fieldByName(QStringLiteral("SEQUENCIAL"));
    Field& num = q.fieldByName(QStringLiteral("NUMERO"));
    Field& emi = q.fieldByName(QStringLiteral("EMISSAO"));
    Field& forn = q.fieldByName(QStringLiteral("FORNECEDOR"));
    Field& val = q.fieldByName(QStringLiteral("VALOR"));
    Field& sit = q.fieldByName(QStringLiteral("SITUACAO"));
    int n = 0;
    // Each value goes into the sum, in the same form as in the raw readers: numbers added, the day
    // of the date, the length of the texts. Both sides must convert the same six values, or the
    // ratio would compare different work.
    for (q.first(); !q.eof(); q.next(), ++n)
        sum += double(seq.asInteger() + num.asInteger()) + emi.asDateTime().date().day() + double(forn.asString().size())
               + val.asFloat() + double(sit.asString().size());
    q.close();
    if (rows) *rows = n;
    return sum;
}

// The three measures are filled by measurePairs; the row count comes from the baseline's untimed
// first run.
struct Figures {
    bench::Medida layer, raw, ratio;
    int rows = 0;
};

// The layer and the baseline in pairs, one right after the other and in turns first, so that
// a change of the shared machine's load between them weighs on both sides alike: the median
// of each side and the median (with the spread) of the pairs' ratios.
void measurePairs(Figures& f, const std::function<void()>& layer, const std::function<void()>& raw)
{
    auto time = [](const std::function<void()>& work) {
        const auto a = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
    };
    // The ratio is taken inside each pair and not from the two medians. With layer times 10, 30,
    // 20 and raw times 10, 10, 20, the pairs give 1, 3, 1 and a median of 1, while the medians
    // alone would give 20 / 10 = 2.
    std::vector<double> l, r, q;
    for (int i = 0; i < kRuns; ++i) {
        double tl, tr;
        if (i % 2 == 0) {
            tl = time(layer);
            tr = time(raw);
        } else {
            tr = time(raw);
            tl = time(layer);
        }
        l.push_back(tl);
        r.push_back(tr);
        q.push_back(tl / tr);
    }
    // Takes its own copy, so sorting does not disturb the caller's list. With 7 runs the median is
    // index 3, the fourth smallest; the spread is the smallest and the largest value.
    auto summary = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return bench::Medida{v[v.size() / 2], v.front(), v.back()};
    };
    f.layer = summary(l);
    f.raw = summary(r);
    f.ratio = summary(q);
}

// The ratio printed is the median of the pairs' ratios, so it need not equal the quotient of the
// two medians on the same line.
void print(const char* what, const Figures& f)
{
    std::printf("%-30s %7d rows  layer %7.1f ms [%6.1f-%6.1f]  raw %7.1f ms [%6.1f-%6.1f]  ratio %.2f [%.2f-%.2f]\n",
                what, f.rows, f.layer.mediana, f.layer.menor, f.layer.maior, f.raw.mediana, f.raw.menor, f.raw.maior,
                f.ratio.mediana, f.ratio.menor, f.ratio.maior);
}

// ---- the server

PGresult* rawServer(PGconn* c, const QByteArray& sql, const std::vector<QByteArray>& values, const std::vector<Oid>& types)
{
    // Only pointers into the values are kept here, so the values must outlive the call. The null
    // lengths and formats, with the final 0, mean text both ways; the caller clears the result.
    std::vector<const char*> texts;
    for (const QByteArray& v : values) texts.push_back(v.constData());
    return PQexecParams(c, sql.constData(), int(values.size()), types.data(), texts.data(), nullptr, nullptr, 0);
}

double readRawServer(PGconn* c, const QByteArray& sql, const std::vector<QByteArray>& values, const std::vector<Oid>& types, int* rows)
{
    PGresult* r = rawServer(c, sql, values, types);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "raw libpq: %s\n%s\n", PQresultErrorMessage(r), sql.constData());
        std::exit(1);
    }
    double sum = 0;
    const int n = PQntuples(r);
    for (int i = 0; i < n; ++i) {
        sum += double(std::strtoll(PQgetvalue(r, i, 0), nullptr, 10) + std::strtoll(PQgetvalue(r, i, 1), nullptr, 10));
        const char* d = PQgetvalue(r, i, 2);
        // Reads the digits at fixed positions, which holds only for ISO dates with the year first:
        // "2027-04-05" gives 2027, 4 and 5. The session's datestyle setting guarantees that form.
        // The whole QDateTime is built, though only its day is used, to match the layer's
        // asDateTime.
        sum += QDateTime(QDate((d[0] - '0') * 1000 + (d[1] - '0') * 100 + (d[2] - '0') * 10 + (d[3] - '0'),
                               (d[5] - '0') * 10 + (d[6] - '0'), (d[8] - '0') * 10 + (d[9] - '0')),
                         QTime(0, 0))
                   .date()
                   .day();
        sum += double(QString::fromUtf8(PQgetvalue(r, i, 3), PQgetlength(r, i, 3)).size());
        sum += std::strtod(PQgetvalue(r, i, 4), nullptr);
        sum += double(QString::fromUtf8(PQgetvalue(r, i, 5), PQgetlength(r, i, 5)).size());
    }
    // The values read above point into the result, so it can be cleared only after the last row.
    PQclear(r);
    if (rows) *rows = n;
    return sum;
}

void serverFigures(const QString& url)
{
    // The process id keeps runs at the same time on one server apart. The raw statements use the
    // name in lower case, as PostgreSQL folds unquoted names.
    const QString schema = QStringLiteral("KB%1").arg(getpid());
    auto conn = openServer(url, qEnvironmentVariable("KORVA_PG_PASSWORD"));
    // The open writes nothing: the support objects and the schema are the setup's.
    if (serverSupportVersion(*conn) < programServerSupportVersion()) installServerSupport(*conn);
    runServerScript(*conn, QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(schema.toLower()));
    conn->registerSchemas({schema});
    conn->execute(withSchema("CREATE TABLE S.NOTA (SEQUENCIAL NUMBER(10) PRIMARY KEY, EMPRESA NUMBER(5), NUMERO NUMBER(10),"
                             " EMISSAO DATE, FORNECEDOR VARCHAR2(60), VALOR NUMBER(15,2), SITUACAO VARCHAR2(1))",
                             schema));
    conn->execute(withSchema("CREATE INDEX S.IX_NOTA_EMPRESA ON S.NOTA (EMPRESA, EMISSAO)", schema));
    PGconn* raw = PQconnectdb(url.toUtf8().constData());
    // The session the layer's statements expect: its functions (korva_ora) on the path.
    PQclear(PQexec(raw, "SET search_path = public, korva_ora, pg_catalog; SET datestyle = ISO, DMY"));
    const QByteArray s = schema.toLower().toUtf8();
    // Row 1190, for example, is company 1, number 101190, 2027-04-05, 'FORNECEDOR 193', 297.5 and
    // 'F': the first row of the list. ANALYZE gives the planner statistics for the new rows before
    // anything is timed.
    PQclear(PQexec(raw, ("INSERT INTO " + s + ".nota SELECT g, 1 + g % 2, 100000 + g, timestamp '2024-01-01' + (g % 1250) * interval '1 day',"
                         " 'FORNECEDOR ' || (g % 997), (g % 10000) / 4.0, CASE WHEN g % 8 < 5 THEN 'A' ELSE 'F' END"
                         " FROM generate_series(1, " + QByteArray::number(kNotas) + ") g; ANALYZE " + s + ".nota")
                            .constData()));
    Database db(QStringLiteral("Bench_Server"));
    db.adopt(conn.get());
    // Day 1190 from 2024-01-01, which is 2027-04-05; the last date filled in is day 1249, so 60
    // dates qualify.
    const QDateTime start(QDate(2024, 1, 1).addDays(1250 - 60), QTime(0, 0));
    for (bool filtered : {true, false}) {
        const QString sql = withSchema(filtered ? kList : kAll, schema);
        // The statement as the layer sends it.
        const QByteArray sent = postgresStatement(*conn, sql);
        std::vector<QByteArray> values;
        std::vector<Oid> types;
        if (filtered) {
            // In the order of the placeholders, company then start date, with the types at the
            // same indexes. Both lists stay empty for the unfiltered statement, which has no
            // parameters.
            values = {"1", start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1()};
            types = {20, 1114};
        }
        Figures f;
        int layerRows = 0;
        // One untimed run of each side warms both up and counts the rows. Different counts, or
        // none, would make the ratio meaningless, so the program stops there.
        readQuery(db, sql, filtered, start, &layerRows);
        readRawServer(raw, sent, values, types, &f.rows);
        if (layerRows != f.rows || f.rows == 0) {
            std::fprintf(stderr, "PostgreSQL: the layer read %d rows and raw libpq %d\n", layerRows, f.rows);
            std::exit(1);
        }
        measurePairs(f, [&] { readQuery(db, sql, filtered, start); }, [&] { readRawServer(raw, sent, values, types, nullptr); });
        print(filtered ? "PostgreSQL: list (60 days)" : "PostgreSQL: all invoices", f);
    }
    db.close();
    // CASCADE takes the table and its index along. The drop needs an exclusive lock, so it comes
    // after the layer's side is closed.
    PQclear(PQexec(raw, ("DROP SCHEMA " + s + " CASCADE").constData()));
    PQfinish(raw);
}

// ---- the file

double readRawFile(sqlite3* h, const QByteArray& sql, bool filtered, double start, int* rows)
{
    sqlite3_stmt* st = nullptr;
    // Prepared and finalized on each call, so the baseline's time includes parsing and planning
    // the statement.
    sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr);
    if (filtered) {
        sqlite3_bind_int64(st, 1, 1);
        sqlite3_bind_double(st, 2, start);
    }
    double sum = 0;
    int n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++n;
        sum += double(sqlite3_column_int64(st, 0) + sqlite3_column_int64(st, 1));
        // Dates are stored in the file as days from 1899-12-30: 45292 is 2024-01-01, and 46482 is
        // 2027-04-05, which adds 5. The cast drops any fraction of a day.
        sum += QDateTime(QDate(1899, 12, 30).addDays(qint64(sqlite3_column_double(st, 2))), QTime(0, 0)).date().day();
        sum += double(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)), sqlite3_column_bytes(st, 3)).size());
        sum += sqlite3_column_double(st, 4);
        sum += double(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 5)), sqlite3_column_bytes(st, 5)).size());
    }
    sqlite3_finalize(st);
    if (rows) *rows = n;
    return sum;
}

void fileFigures()
{
    // Declared before the connection, so it is destroyed after it and the file is closed when the
    // directory is removed.
    QTemporaryDir dir;
    const QString schema = QStringLiteral("KB");
    auto conn = Connection::open(dir.filePath(QStringLiteral("server-bench.db")));
    conn->registerSchemas({schema});
    conn->execute(withSchema("CREATE TABLE S.NOTA (SEQUENCIAL NUMBER(10) PRIMARY KEY, EMPRESA NUMBER(5), NUMERO NUMBER(10),"
                             " EMISSAO DATE, FORNECEDOR VARCHAR2(60), VALOR NUMBER(15,2), SITUACAO VARCHAR2(1))",
                             schema));
    conn->execute(withSchema("CREATE INDEX S.IX_NOTA_EMPRESA ON S.NOTA (EMPRESA, EMISSAO)", schema));
    // The baseline runs on the layer's own SQLite handle, so both sides share one page cache and
    // the same settings.
    sqlite3* h = conn->handle();
    // The same formulas as on the server, except that the date is a day number. The table's name
    // is a single quoted identifier with the dot inside, not a table in an attached schema.
    sqlite3_exec(h,
                 ("WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < " + QByteArray::number(kNotas)
                  + ") INSERT INTO \"kb.nota\" SELECT n, 1 + n % 2, 100000 + n, 45292 + (n % 1250), 'FORNECEDOR ' || (n % 997),"
                    " (n % 10000) / 4.0, CASE WHEN n % 8 < 5 THEN 'A' ELSE 'F' END FROM g; ANALYZE")
                     .constData(),
                 nullptr, nullptr, nullptr);
    Database db(QStringLiteral("Bench_File"));
    db.adopt(conn.get());
    const QDateTime start(QDate(2024, 1, 1).addDays(1250 - 60), QTime(0, 0));
    // The same moment as start, as the day number the raw statement compares with: 46482.
    const double startDays = 45292 + 1250 - 60;
    for (bool filtered : {true, false}) {
        const QString sql = withSchema(filtered ? kList : kAll, schema);
        // Written by hand for the C API, so it must follow any change to kList or kAll in columns,
        // filter and order.
        const QByteArray raw = filtered ? QByteArray("SELECT N.SEQUENCIAL, N.NUMERO, N.EMISSAO, N.FORNECEDOR, N.VALOR, N.SITUACAO"
                                                     " FROM \"kb.nota\" N WHERE N.EMPRESA = ?1 AND N.EMISSAO >= ?2 ORDER BY N.NUMERO")
                                        : QByteArray("SELECT N.SEQUENCIAL, N.NUMERO, N.EMISSAO, N.FORNECEDOR, N.VALOR, N.SITUACAO"
                                                     " FROM \"kb.nota\" N");
        Figures f;
        int layerRows = 0;
        readQuery(db, sql, filtered, start, &layerRows);
        readRawFile(h, raw, filtered, startDays, &f.rows);
        if (layerRows != f.rows || f.rows == 0) {
            std::fprintf(stderr, "SQLite: the layer read %d rows and the C API %d\n", layerRows, f.rows);
            std::exit(1);
        }
        measurePairs(f, [&] { readQuery(db, sql, filtered, start); }, [&] { readRawFile(h, raw, filtered, startDays, nullptr); });
        print(filtered ? "SQLite: list (60 days)" : "SQLite: all invoices", f);
    }
    db.close();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The file's figures need no server, so they come first and are printed in any case; a missing
    // address still ends with exit code 0.
    fileFigures();
    const QString url = qEnvironmentVariable("KORVA_PG_URL");
    if (url.isEmpty()) {
        std::printf("PostgreSQL: KORVA_PG_URL not set, the server's figures are left out\n");
        return 0;
    }
    serverFigures(url);
    return 0;
}
