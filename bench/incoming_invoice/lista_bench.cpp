// Opening the incoming-invoice list on its default filter (one company, the last 60 days,
// the default statuses: about 3,000 of 200,000 invoices) and painting the first screen of
// its grid, against the same SQL (the statement the layer prepared, with its values)
// stepped through the raw SQLite C API reading every column of every row. The counter
// "ratio" of BM_ListaNotas must stay at or under 3.
#include "bench/incoming_invoice/GeradorNotas.h"
#include "bizdb/Session.h"

#include "bizdb/BizDb.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Grid.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

namespace {

constexpr int Notas = 200000;
constexpr int Dias = 1250;   // 200,000 × ½ company × ⅝ statuses × 60 / 1,250 ≈ 3,000 rows

// Members are destroyed in reverse order, so the window goes first, then the database object, then
// the connection both rely on, and last the temporary directory holding the file. Keep the
// declarations in this order.
struct Base {
    QTemporaryDir dir;
    std::unique_ptr<platform::db::Connection> conn;
    std::unique_ptr<platform::db::Database> db;
    std::unique_ptr<TF_Nota_Entrada_Novo> janela;
    QByteArray sqlBruto;
    int linhas = 0;

    Base()
    {
        const QString arquivo = dir.filePath(QStringLiteral("lista.db"));
        bizdb::createDemoDatabase(arquivo, {QStringLiteral("bench-k"), QStringLiteral("bench-o"), QStringLiteral("bench-r"), QStringLiteral("bench-s")});
        conn = bizdb::open(arquivo);
        conn->session().user = QStringLiteral("KORVA");
        conn->session().uid = 1;
        bizdb::setSessionCompany(*conn, 1);
        conn->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
        // Clears the table first, so the generated invoices are its only rows.
        conn->execute(QStringLiteral("DELETE FROM korva_mat.nota_entrada"));
        bench_nota_entrada::GeraNotasEntrada(*conn, Notas, Dias);
        db = std::make_unique<platform::db::Database>(QStringLiteral("Data_Base"));
        // Only a plain pointer is passed here; conn keeps the ownership and has to outlive db.
        db->adopt(conn.get());
        janela = std::make_unique<TF_Nota_Entrada_Novo>(nullptr);
        janela->showForm();
        // Lets pending events run before the prepared statements are searched below.
        QCoreApplication::processEvents();
        linhas = janela->Q_Nota_Entrada().recordCount();
        // The statement the layer prepared for the list, with the values it bound.
        for (sqlite3_stmt* st = sqlite3_next_stmt(conn->handle(), nullptr); st; st = sqlite3_next_stmt(conn->handle(), st)) {
            const QByteArray texto(sqlite3_sql(st));
            // Both texts must occur in a statement for it to be taken. The loop runs to the end,
            // so with several matches the last one visited stays; with none sqlBruto stays empty.
            if (texto.contains("DESCRICAO_SITUACAO") && texto.contains("korva_mat.nota_entrada")) {
                char* expandido = sqlite3_expanded_sql(st);
                // The assignment copies the text, because the buffer belongs to SQLite and is
                // freed on the next line.
                sqlBruto = expandido;
                sqlite3_free(expandido);
            }
        }
    }
};

Base* g_base = nullptr;

// Built on first use rather than as a static object, since the constructor creates a window and
// that needs the QApplication from main.
Base& base()
{
    if (!g_base)
        g_base = new Base;
    return *g_base;
}

// Mean seconds of one raw pass, left by BM_SqliteBruto for BM_ListaNotas. Zero means there is no
// baseline.
double g_bruto = 0;

int LeTudo(sqlite3* h, const QByteArray& sql)
{
    sqlite3_stmt* st = nullptr;
    // The values are already written into the SQL, so nothing is bound. Preparing happens on every
    // call and counts in the raw time.
    sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr);
    const int colunas = sqlite3_column_count(st);
    int linhas = 0;
    double soma = 0;
    size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++linhas;
        for (int c = 0; c < colunas; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: soma += double(sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: soma += sqlite3_column_double(st, c); break;
            // Adding the first byte makes the text itself be read, not just its length; for an
            // empty text that byte is the terminating zero.
            case SQLITE_TEXT: bytes += size_t(sqlite3_column_bytes(st, c)) + sqlite3_column_text(st, c)[0]; break;
            default: break;
            }
        }
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(soma);
    benchmark::DoNotOptimize(bytes);
    return linhas;
}

void BM_SqliteBruto(benchmark::State& state)
{
    Base& b = base();
    // Leaving here keeps g_bruto at zero, so the list benchmark reports no ratio.
    if (b.sqlBruto.isEmpty()) {
        state.SkipWithError("the list statement was not found");
        return;
    }
    double total = 0;
    int vezes = 0;
    int linhas = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // Runs on the layer's own connection, because SQL functions registered in SQLite exist
        // only on the connection that registered them.
        linhas = LeTudo(b.conn->handle(), b.sqlBruto);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++vezes;
    }
    // The library may call this function several times with growing iteration counts; each call
    // overwrites the mean, so the last one stays.
    g_bruto = total / vezes;
    state.counters["rows"] = linhas;
}

void BM_ListaNotas(benchmark::State& state)
{
    Base& b = base();
    TF_Nota_Entrada_Novo& j = *b.janela;
    platform::ui::Grid& grade = j.GradeAba(nota_entrada::Aba::NotasEntrada);
    double total = 0;
    int vezes = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        j.btnLocalizaClick();
        // Renders the grid into a pixmap at once, without waiting for a paint event, so painting
        // falls inside the timed span.
        const QPixmap tela = grade.grab();
        benchmark::DoNotOptimize(tela.cacheKey());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++vezes;
    }
    const double media = total / vezes;
    state.counters["rows"] = j.Q_Nota_Entrada().recordCount();
    state.counters["ms"] = media * 1000;
    // With a raw mean of 0.004 s and a list mean of 0.010 s, raw_ms is 4, ms is 10 and ratio is
    // 2.5.
    if (g_bruto > 0) {
        state.counters["raw_ms"] = g_bruto * 1000;
        state.counters["ratio"] = media / g_bruto;
    }
}

// Registered first because benchmarks run in registration order and the list benchmark needs the
// raw mean.
BENCHMARK(BM_SqliteBruto)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ListaNotas)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which reads the variable when constructed. A platform already
    // chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Builds the data and the window up front, so the first benchmark does not include that work.
    base();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_base;   // the window goes while the application still exists
    return 0;
}
