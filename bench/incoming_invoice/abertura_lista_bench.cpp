// Opening the incoming-invoice list on an existing database, as a user does: the whole
// process `korva-host --modeless --screenshot` (start, login, the module, the list on its
// default filter, its picture) against incoming_invoice_list_minimal, a minimal Qt program
// that runs the list's own SQL (recorded from the list once, with its values) into a
// QTableView and writes its picture. The minimal program selects the same rows: its plain
// functions stand for the layer's, and it fails when its row count differs from what the
// list's statement selects. The database is the demo one with 200,000 invoices (about
// 3,000 in the default filter). Each of at least five paired repetitions runs both
// processes on a fresh copy, in alternating order; it prints the median wall and CPU time
// with the smallest and largest, and the ratio. Target: at most 1.5x; exit 2 when missed.
//
//   incoming_invoice_list_open_bench [REPETITIONS] [INVOICES]
#include "bench/incoming_invoice/GeradorNotas.h"
#include "bizdb/BizDb.h"
#include "bizdb/Session.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

struct Tempo {
    double parede = 0, cpu = 0;   // ms
    int status = -1;
};

Tempo roda(const QStringList& args, const QStringList& ambiente)
{
    std::vector<QByteArray> a, e;
    for (const QString& s : args)
        a.push_back(QFile::encodeName(s));
    for (char** p = environ; *p; ++p)
        e.emplace_back(*p);
    for (const QString& s : ambiente)
        e.push_back(s.toLocal8Bit());
    std::vector<char*> av, ev;
    for (QByteArray& s : a)
        av.push_back(s.data());
    for (QByteArray& s : e)
        ev.push_back(s.data());
    av.push_back(nullptr);
    ev.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    Tempo t;
    pid_t pid = 0;
    const auto t0 = std::chrono::steady_clock::now();
    if (posix_spawn(&pid, av[0], &fa, nullptr, av.data(), ev.data()) != 0)
        return t;
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    t.parede = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    t.cpu = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
    t.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    posix_spawn_file_actions_destroy(&fa);
    return t;
}

bool copia(const QString& de, const QString& para)
{
    for (const char* s : {"", ".autonomous"}) {
        QFile::remove(para + QLatin1String(s));
        for (const char* w : {"-wal", "-shm"})
            QFile::remove(para + QLatin1String(s) + QLatin1String(w));
        if (QFile::exists(de + QLatin1String(s)) && !QFile::copy(de + QLatin1String(s), para + QLatin1String(s)))
            return false;
    }
    return true;
}

struct Medida {
    double mediana, minimo, maximo;
};
Medida mede(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

// The demo database with `notas` invoices in place of the demo ones, and the list's SQL as
// the layer prepared it for the default filter, with its values, and the number of rows it
// selects (the list's own statement run again on the layer's connection).
QByteArray preparaBase(const QString& arquivo, int notas, long& linhas)
{
    bizdb::createDemoDatabase(arquivo, {QStringLiteral("bench-k"), QStringLiteral("bench-o"), QStringLiteral("bench-r"),
                                        QStringLiteral("bench-s")});
    auto conn = bizdb::open(arquivo);
    conn->session().user = QStringLiteral("KORVA");
    conn->session().uid = 1;
    bizdb::setSessionCompany(*conn, 1);
    conn->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
    conn->execute(QStringLiteral("DELETE FROM korva_mat.nota_entrada"));
    bench_nota_entrada::GeraNotasEntrada(*conn, notas, 1250);
    conn->execute(QStringLiteral("ANALYZE"));
    QByteArray sql;
    {
        platform::db::Database db(QStringLiteral("Data_Base"));
        db.adopt(conn.get());
        auto janela = std::make_unique<TF_Nota_Entrada_Novo>(nullptr);
        janela->showForm();
        QCoreApplication::processEvents();
        for (sqlite3_stmt* st = sqlite3_next_stmt(conn->handle(), nullptr); st; st = sqlite3_next_stmt(conn->handle(), st)) {
            const QByteArray texto(sqlite3_sql(st));
            if (texto.contains("DESCRICAO_SITUACAO") && texto.contains("korva_mat.nota_entrada")) {
                char* expandido = sqlite3_expanded_sql(st);
                sql = expandido;
                sqlite3_free(expandido);
                sqlite3_reset(st);
                for (linhas = 0; sqlite3_step(st) == SQLITE_ROW;)
                    ++linhas;
                sqlite3_reset(st);
            }
        }
        janela.reset();
        db.close();
    }
    return sql;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repeticoes = std::max(5, argc > 1 ? std::atoi(argv[1]) : 5);
    const int notas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200000;
    QTemporaryDir temporaria;
    const QDir dir(temporaria.path());
    const QString modelo = dir.filePath(QStringLiteral("modelo.db"));
    long linhas = 0;
    const QByteArray sql = preparaBase(modelo, notas, linhas);
    if (sql.isEmpty() || linhas == 0) {
        std::fprintf(stderr, "the list statement was not found\n");
        return 1;
    }
    const QString arquivoSql = dir.filePath(QStringLiteral("lista.sql"));
    {
        QFile f(arquivoSql);
        f.open(QIODevice::WriteOnly);
        f.write(sql);
    }
    const QStringList ambiente{QStringLiteral("KORVA_USER_NAME=KORVA"), QStringLiteral("KORVA_PASSWORD=bench-k"),
                               QStringLiteral("QT_QPA_PLATFORM=offscreen")};
    const QString copiaBase = dir.filePath(QStringLiteral("korva.db")), foto = dir.filePath(QStringLiteral("lista.png"));
    std::vector<double> host, hostCpu, minimo, minimoCpu;
    for (int rep = 0; rep < repeticoes; ++rep)
        for (int lado = 0; lado < 2; ++lado) {
            copia(modelo, copiaBase);
            QFile::remove(foto);
            const bool hostPrimeiro = rep % 2 == 0;
            if ((lado == 0) == hostPrimeiro) {
                const Tempo t = roda({QStringLiteral(KORVA_HOST), QStringLiteral("--database"), copiaBase,
                                      QStringLiteral("--modeless"), QStringLiteral("--screenshot"), foto},
                                     ambiente);
                if (t.status != 0 || !QFile::exists(foto)) {
                    std::fprintf(stderr, "korva-host --screenshot ended with %d\n", t.status);
                    return 1;
                }
                host.push_back(t.parede);
                hostCpu.push_back(t.cpu);
            } else {
                const Tempo t = roda({QStringLiteral(KORVA_LIST_MINIMAL), copiaBase, arquivoSql, foto,
                                      QString::number(linhas), QStringLiteral("KORVA")},
                                     {});
                if (t.status != 0 || !QFile::exists(foto)) {
                    std::fprintf(stderr, "the minimal Qt program ended with %d\n", t.status);
                    return 1;
                }
                minimo.push_back(t.parede);
                minimoCpu.push_back(t.cpu);
            }
        }
    const Medida h = mede(host), hc = mede(hostCpu), m = mede(minimo), mc = mede(minimoCpu);
    std::printf("%d paired repetitions, whole processes, %d invoices, %ld in the list (ms: median [min - max])\n", repeticoes,
                notas, linhas);
    std::printf("%-40s %26s %26s\n", "", "wall", "CPU (user + system)");
    std::printf("%-40s %8.0f [%6.0f - %6.0f] %8.0f [%6.0f - %6.0f]\n", "korva-host --modeless --screenshot", h.mediana,
                h.minimo, h.maximo, hc.mediana, hc.minimo, hc.maximo);
    std::printf("%-40s %8.0f [%6.0f - %6.0f] %8.0f [%6.0f - %6.0f]\n", "minimal Qt program, same SQL", m.mediana, m.minimo,
                m.maximo, mc.mediana, mc.minimo, mc.maximo);
    const double razao = h.mediana / m.mediana;
    std::printf("target: %.2fx the minimal program's wall time (at most 1.5)\n", razao);
    return razao <= 1.5 ? 0 : 2;
}
