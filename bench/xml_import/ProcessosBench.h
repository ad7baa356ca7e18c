#pragma once
// What the whole-process benchmarks of the import share: running a program to its end with
// its wall and CPU time, medians, copies of a database, the demo database with the
// benchmark's 500 materials (mapped by the packaging category), and the raw importer's
// database.
#include "bizdb/BizDb.h"
#include "bench/xml_import/MateriaisBench.h"

#include "platform/db/Connection.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace processo_bench {


struct Tempo {
    double parede = 0;   // ms
    double cpu = 0;      // ms, user + system
    int status = -1;
};

// Runs a program to its end with the environment given; its wall and CPU time.
inline Tempo roda(const QStringList& args, const QStringList& ambiente)
{
    std::vector<QByteArray> a, e;
    for (const QString& s : args) a.push_back(QFile::encodeName(s));
    for (char** p = environ; *p; ++p) e.emplace_back(*p);
    for (const QString& s : ambiente) e.push_back(s.toLocal8Bit());
    std::vector<char*> av, ev;
    for (QByteArray& s : a) av.push_back(s.data());
    for (QByteArray& s : e) ev.push_back(s.data());
    av.push_back(nullptr);
    ev.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    Tempo t;
    pid_t pid = 0;
    const auto t0 = std::chrono::steady_clock::now();
    if (posix_spawn(&pid, av[0], &fa, nullptr, av.data(), ev.data()) != 0) return t;
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    t.parede = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    t.cpu = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
    t.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    posix_spawn_file_actions_destroy(&fa);
    return t;
}

struct Medida {
    double mediana, minimo, maximo;
};
inline Medida mede(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

inline bool copia(const QString& de, const QString& para)
{
    for (const QString& s : {QString(), QStringLiteral(".autonomous")}) {
        QFile::remove(para + s);
        if (QFile::exists(de + s) && !QFile::copy(de + s, para + s)) return false;
    }
    return true;
}

inline void exec(sqlite3* h, const QString& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", err);
        std::exit(1);
    }
}

// The rows through the raw C API, into a demo database made by another version (whose
// schema the layer must not touch).
inline void materiaisBrutos(const QString& arquivo)
{
    sqlite3* h = nullptr;
    sqlite3_open(QFile::encodeName(arquivo).constData(), &h);
    // The rule triggers of such a file call the layer's functions; these rows are valid, so
    // the functions may let them pass as they are.
    auto mesmo = [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        if (argc > 0 && argc < 4) sqlite3_result_value(ctx, argv[0]);
        else sqlite3_result_null(ctx);
    };
    sqlite3_create_function(h, "ORA_TEXT_FITS", -1, SQLITE_UTF8, nullptr, mesmo, nullptr, nullptr);
    for (const char* f : {"ORA_NUMBER_IN", "ORA_DATE_IN"})
        sqlite3_create_function(h, f, -1, SQLITE_UTF8, nullptr, mesmo, nullptr, nullptr);
    exec(h, QStringLiteral("BEGIN"));
    for (int i = 1; i <= 500; ++i) {
        const int m = 60000 + i;
        exec(h, QStringLiteral("INSERT INTO \"korva_mat.material\" (codigo_material, descricao, nome, codigo_unidade_medida,"
                               " unidade_compra, id_classificacao_fiscal, tipo_material, situacao, codigo_almoxarifado,"
                               " aplicacao_direta) VALUES (%1, 'MATERIAL DE EMBALAGEM %2', 'MATERIAL DE EMBALAGEM %2', 'KG',"
                               " 'KG', 2, 'M', 'D', 1, 0);"
                               "INSERT INTO \"korva_mat.estoque\" (codigo_material, codigo_almoxarifado, ativo) VALUES (%1, 1, '1');"
                               "INSERT INTO \"korva_mat.material_fornecedor\" (codigo_material, codigo_fornecedor,"
                               " codigo_material_fornecedor) VALUES (%1, 101, 'BEN-%2')").arg(m).arg(i));
    }
    exec(h, QStringLiteral("COMMIT"));
    sqlite3_close(h);
}

// The unseen import maps with the category of the supplier's last imported invoice: the
// packaging one, whose entry-tax rules cover the materials.
inline void categoriaDasImportadas(const QString& arquivo)
{
    sqlite3* h = nullptr;
    sqlite3_open(QFile::encodeName(arquivo).constData(), &h);
    auto mesmo = [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        if (argc > 0 && argc < 4) sqlite3_result_value(ctx, argv[0]);
        else sqlite3_result_null(ctx);
    };
    for (const char* f : {"ORA_TEXT_FITS", "ORA_NUMBER_IN", "ORA_DATE_IN"})
        sqlite3_create_function(h, f, -1, SQLITE_UTF8, nullptr, mesmo, nullptr, nullptr);
    exec(h, QStringLiteral("UPDATE \"korva_mat.nota_entrada\" SET sequencial_categoria_entrada = 2"
                           " WHERE codigo_fornecedor = 101 AND importada = 1; ANALYZE"));
    sqlite3_close(h);
}

// The demo database with 500 more materials of supplier 101, each linked under its own code
// and stocked in warehouse 1. KORVA_BENCH_DEMO names a demo database to start from instead
// (one built by another version, to compare versions; KORVA_BENCH_PASSWORD is then the
// password of its user KORVA).
inline void preparaModelo(const QString& arquivo)
{
    for (const char* s : {"", ".autonomous", "-wal", "-shm", ".autonomous-wal", ".autonomous-shm"})
        QFile::remove(arquivo + QLatin1String(s));
    const QString base = qEnvironmentVariable("KORVA_BENCH_DEMO");
    if (!base.isEmpty()) {
        if (!copia(base, arquivo)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(base));
            std::exit(1);
        }
        materiaisBrutos(arquivo);
        categoriaDasImportadas(arquivo);
        return;
    }
    bizdb::createDemoDatabase(arquivo, {QStringLiteral("bench-k"), QStringLiteral("bench-o"),
                                        QStringLiteral("PAPEL0DE0BENCH0KORVA0000000"), QStringLiteral("bench-s")});
    auto conn = bizdb::open(arquivo);
    conn->session().user = QStringLiteral("KORVA");
    cadastraMateriaisDoBenchmark(*conn);
    conn.reset();
    categoriaDasImportadas(arquivo);
}

// The raw importer's database: the tables it writes and reads, as the demo database defines
// them (with their indexes, without triggers), and the supplier and the material links.
inline void preparaBruto(const QString& modelo, const QString& arquivo)
{
    for (const char* s : {"", "-wal", "-shm"})
        QFile::remove(arquivo + QLatin1String(s));
    sqlite3* h = nullptr;
    sqlite3_open(QFile::encodeName(arquivo).constData(), &h);
    exec(h, QStringLiteral("PRAGMA journal_mode=WAL"));
    const QByteArray anexo = "ATTACH DATABASE '" + QFile::encodeName(modelo).replace('\'', "''") + "' AS modelo";
    exec(h, QString::fromUtf8(anexo));
    const char* tabelas = "('korva_mat.nota_entrada', 'korva_mat.item_entrada', 'korva_mat.tributacao_entrada',"
                          " 'korva_fin.titulo_pagar', 'korva_mat.fornecedor', 'korva_mat.material_fornecedor')";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, (QByteArray("SELECT sql FROM modelo.sqlite_master WHERE type IN ('table', 'index') AND sql IS NOT NULL"
                                      " AND tbl_name IN ") + tabelas + " ORDER BY type DESC").constData(), -1, &st, nullptr);
    QStringList ddl;
    while (sqlite3_step(st) == SQLITE_ROW) ddl << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    exec(h, QStringLiteral("BEGIN"));
    for (const QString& s : ddl) exec(h, s);
    exec(h, QStringLiteral("INSERT INTO \"korva_mat.fornecedor\" SELECT * FROM modelo.\"korva_mat.fornecedor\";"
                           "INSERT INTO \"korva_mat.material_fornecedor\" SELECT * FROM modelo.\"korva_mat.material_fornecedor\";"
                           "COMMIT; DETACH DATABASE modelo; ANALYZE"));
    sqlite3_close(h);
}

} // namespace processo_bench
