// The item editor's three entry-tax rule lookups (ICMS, IPI, PIS/COFINS) for one material
// against 10,000 rules of each tax for the company, against the same three statements (as
// the layer prepared them, with the values it bound) stepped through the raw SQLite C API,
// prepared once, reading every column. Each repetition times a batch of lookups of both;
// the counters give the median ratio of the repetitions (must stay at or under 1.5) and its
// spread. BM_Crescimento gives the time of the three lookups at 1,000, 10,000 and 100,000
// rules of each tax: with the key indexes it stays nearly flat.
#include "bizdb/BizDb.h"
#include "invoice_items/U_Regras_Imposto_Entrada.h"

#include "platform/db/Database.h"
#include "platform/db/VectorState.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int Repeticoes = 7;
constexpr int LotePorRepeticao = 300;

// The lookup the item editor makes: packaging (classification 2) of category 2, bought in
// GO by a company in MS from entity 5.
const QDateTime kEntrada(QDate(2025, 6, 10), QTime(9, 0));
void buscasDoEditor()
{
    benchmark::DoNotOptimize(BuscaRegraICMS(2, QStringLiteral("GO"), QStringLiteral("MS"), 2, 1, 2, kEntrada));
    benchmark::DoNotOptimize(BuscaRegraIPI(2, 2, 5, kEntrada));
    benchmark::DoNotOptimize(BuscaRegraPISCOFINS(2, 2, 1, 5, kEntrada));
}

const char* const kUfs[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                            "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

// `regras` rules of each tax for the company in MS: five categories, every origin state,
// one classification per rule group (the number of classifications grows with the rules),
// suppliers' natures, frameworks and entities spread over them, a tenth of them expired,
// and the same few rules without classification (ten per category) whatever the total.
constexpr int Abertas = 50;
void geraRegras(platform::db::Connection& c, int regras)
{
    c.startTransaction();
    for (int i = 0; i < regras; ++i) {
        const int categoria = 1 + i % 5;
        const QString uf = QString::fromLatin1(kUfs[(i / 5) % 27]);
        const int classificacao = i < Abertas ? 0 : 10 + i / 135;
        const QVariant fim = i % 10 == 9 ? QVariant(QDateTime(QDate(2024, 12, 31), QTime(0, 0))) : QVariant();
        c.execute(QStringLiteral(
                      "INSERT INTO korva_fis.parametro_imp_ent_icms (id_parametro_imp_ent_icms, sequencial_categoria_entrada,"
                      " uf_origem, uf_destino, natureza_estabelecimento, enquadramento_estabelecimento, id_classificacao_fiscal,"
                      " data_inicial, data_final, codigo_natureza_operacao, codigo_situacao_tributaria, aliquota)"
                      " VALUES (:1, :2, :3, 'MS', :4, :5, :6, TO_DATE('01/01/2024','DD/MM/YYYY'), :7, 2101, '000', 12)"),
                  {i + 1, categoria, uf, i % 3, i % 4 == 0 ? QVariant() : QVariant(i % 3), classificacao, fim});
        c.execute(QStringLiteral(
                      "INSERT INTO korva_fis.parametro_imp_ent_ipi (id_parametro_imp_ent_ipi, sequencial_categoria_entrada,"
                      " id_entidade, id_classificacao_fiscal, data_inicial, data_final, codigo_situacao_tributaria, aliquota)"
                      " VALUES (:1, :2, :3, :4, TO_DATE('01/01/2024','DD/MM/YYYY'), :5, '000', 5)"),
                  {i + 1, categoria, i % 7 == 0 ? QVariant() : QVariant(1 + i % 40), i < Abertas ? 0 : 10 + i / 25, fim});
        c.execute(QStringLiteral(
                      "INSERT INTO korva_fis.parametro_imp_ent_piscofins (id_parametro_imp_ent_piscofins,"
                      " sequencial_categoria_entrada, enquadramento_estabelecimento, id_entidade, id_classificacao_fiscal,"
                      " data_inicial, data_final, codigo_situacao_tributaria, aliquota_pis, aliquota_cofins)"
                      " VALUES (:1, :2, :3, :4, :5, TO_DATE('01/01/2024','DD/MM/YYYY'), :6, '50', 1.65, 7.6)"),
                  {i + 1, categoria, i % 4, i % 6 == 0 ? QVariant() : QVariant(1 + i % 40), i < Abertas ? 0 : 10 + i / 25, fim});
    }
    // The looked-up material's own rules (classification 2), one per tax, among the others.
    c.execute(QStringLiteral("UPDATE korva_fis.parametro_imp_ent_icms SET id_classificacao_fiscal = 2, natureza_estabelecimento = 2,"
                             " enquadramento_estabelecimento = 1 WHERE id_parametro_imp_ent_icms"
                             " IN (SELECT MIN(id_parametro_imp_ent_icms) FROM korva_fis.parametro_imp_ent_icms"
                             " WHERE sequencial_categoria_entrada = 2 AND uf_origem = 'GO')"));
    c.execute(QStringLiteral("UPDATE korva_fis.parametro_imp_ent_ipi SET id_classificacao_fiscal = 2, id_entidade = 5"
                             " WHERE id_parametro_imp_ent_ipi = (SELECT MIN(id_parametro_imp_ent_ipi)"
                             " FROM korva_fis.parametro_imp_ent_ipi WHERE sequencial_categoria_entrada = 2)"));
    c.execute(QStringLiteral("UPDATE korva_fis.parametro_imp_ent_piscofins SET id_classificacao_fiscal = 2"
                             " WHERE id_parametro_imp_ent_piscofins = (SELECT MIN(id_parametro_imp_ent_piscofins)"
                             " FROM korva_fis.parametro_imp_ent_piscofins WHERE sequencial_categoria_entrada = 2)"));
    c.commit();
}

struct Base {
    QTemporaryDir dir;
    std::unique_ptr<platform::db::Connection> conn;
    std::unique_ptr<platform::db::Database> db;

    explicit Base(int regras)
    {
        const QString arquivo = dir.filePath(QStringLiteral("regras.db"));
        conn = bizdb::create(arquivo);
        conn->session().user = QStringLiteral("KORVA");
        conn->session().uid = 1;
        conn->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
        geraRegras(*conn, regras);
        conn->execute(QStringLiteral("ANALYZE"));
        db = std::make_unique<platform::db::Database>(QStringLiteral("Data_Base"));
        db->adopt(conn.get());
    }
};

// The three statements the layer prepared, with the values it bound, prepared once more
// on the raw handle.
struct Bruto {
    std::vector<sqlite3_stmt*> st;

    explicit Bruto(sqlite3* h)
    {
        buscasDoEditor();
        for (const char* tabela : {"parametro_imp_ent_icms", "parametro_imp_ent_ipi", "parametro_imp_ent_piscofins"}) {
            for (sqlite3_stmt* s = sqlite3_next_stmt(h, nullptr); s; s = sqlite3_next_stmt(h, s)) {
                const QByteArray texto(sqlite3_sql(s));
                if (!texto.contains("PRIORIDADE") && !texto.contains("prioridade")) continue;
                if (!texto.contains(QByteArray(tabela) + '"')) continue;
                char* expandido = sqlite3_expanded_sql(s);
                sqlite3_stmt* p = nullptr;
                sqlite3_prepare_v2(h, expandido, -1, &p, nullptr);
                sqlite3_free(expandido);
                st.push_back(p);
                break;
            }
        }
    }
    ~Bruto()
    {
        for (sqlite3_stmt* s : st) sqlite3_finalize(s);
    }
    void tresBuscas() const
    {
        platform::db::clearUpperVectorState();
        double soma = 0;
        size_t bytes = 0;
        for (sqlite3_stmt* s : st) {
            sqlite3_reset(s);
            while (sqlite3_step(s) == SQLITE_ROW) {
                for (int c = 0, n = sqlite3_column_count(s); c < n; ++c) {
                    switch (sqlite3_column_type(s, c)) {
                    case SQLITE_INTEGER: soma += double(sqlite3_column_int64(s, c)); break;
                    case SQLITE_FLOAT: soma += sqlite3_column_double(s, c); break;
                    case SQLITE_TEXT: bytes += size_t(sqlite3_column_bytes(s, c)) + sqlite3_column_text(s, c)[0]; break;
                    default: break;
                    }
                }
            }
        }
        benchmark::DoNotOptimize(soma);
        benchmark::DoNotOptimize(bytes);
    }
};

template <typename F>
double microsPorLote(F&& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < LotePorRepeticao; ++i) f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / LotePorRepeticao;
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_TresBuscasContraSqliteBruto(benchmark::State& state)
{
    Base base(10000);
    if (!RegraEncontrada(BuscaRegraICMS(2, QStringLiteral("GO"), QStringLiteral("MS"), 2, 1, 2, kEntrada))) {
        state.SkipWithError("the generated rules do not answer the lookup");
        return;
    }
    const Bruto bruto(base.conn->handle());
    if (bruto.st.size() != 3 || std::find(bruto.st.begin(), bruto.st.end(), nullptr) != bruto.st.end()) {
        state.SkipWithError("the statements of the lookups were not found");
        return;
    }
    microsPorLote([] { buscasDoEditor(); });
    microsPorLote([&] { bruto.tresBuscas(); });
    std::vector<double> razoes, camada, cru;
    for (auto _ : state) {
        for (int r = 0; r < Repeticoes; ++r) {
            const double c = microsPorLote([] { buscasDoEditor(); });
            const double b = microsPorLote([&] { bruto.tresBuscas(); });
            camada.push_back(c);
            cru.push_back(b);
            razoes.push_back(c / b);
        }
    }
    state.counters["layer_us"] = mediana(camada);
    state.counters["raw_us"] = mediana(cru);
    state.counters["ratio"] = mediana(razoes);
    state.counters["ratio_min"] = *std::min_element(razoes.begin(), razoes.end());
    state.counters["ratio_max"] = *std::max_element(razoes.begin(), razoes.end());
}

void BM_Crescimento(benchmark::State& state)
{
    Base base(int(state.range(0)));
    microsPorLote([] { buscasDoEditor(); });   // warm the page cache and the statement pool
    std::vector<double> tempos;
    for (auto _ : state)
        for (int r = 0; r < Repeticoes; ++r) tempos.push_back(microsPorLote([] { buscasDoEditor(); }));
    state.counters["rules"] = double(state.range(0));
    state.counters["lookups_us"] = mediana(tempos);
    state.counters["min_us"] = *std::min_element(tempos.begin(), tempos.end());
    state.counters["max_us"] = *std::max_element(tempos.begin(), tempos.end());
}

BENCHMARK(BM_TresBuscasContraSqliteBruto)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crescimento)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
