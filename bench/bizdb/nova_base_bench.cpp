// A new demo database, as the first run of the program builds it: bizdb::createDemoDatabase
// in a process of its own, against the plain way of writing the same database, a process
// that executes through the SQLite C API the very statements the layer ran (recorded once
// with their values, in the order they ran, on each of the two files), in one transaction
// per file. The same work the plain way also derives the four login digests the demo database
// stores (three users and the role), which no statement does: a second raw process replays the
// statements and derives them through libsodium's crypto_pwhash (Argon2id), with the same memory
// and passes, each on a thread of its own as the layer does. Each of at least five paired repetitions runs the
// three processes on new files, in alternating order, and beside them the demo database of a
// first run whose settings name no password (no login digest derived). It prints the median
// CPU and wall time of each with the smallest and largest, and the ratios. Targets: the demo
// database under 3 s of CPU, at most 2x the raw C API doing the same work (statements and
// digests, and without digests at all: the first run whose settings name no password against
// the statements); exit 2 when one is missed.
//
//   bizdb_new_database_bench [REPETITIONS]
#include "bizdb/BizDb.h"
#include "platform/db/PasswordDigest.h"

#include <sodium.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <string>
#include <thread>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

const bizdb::DemoLogins kSenhasBench{QStringLiteral("bench-k"), QStringLiteral("bench-o"),
                                     QStringLiteral("PAPEL0DE0BENCH0KORVA0000000"), QStringLiteral("bench-s")};

// ---------------------------------------------------------------------------------------
// Recording: every statement any connection of this process steps, expanded with its values.

struct Gravado {
    int arquivo;   // 0 the business file, 1 its side file
    QByteArray sql;
};
std::vector<Gravado>* g_gravados = nullptr;

int aoExecutar(unsigned tipo, void*, void* p, void*)
{
    if (tipo != SQLITE_TRACE_STMT || !g_gravados)
        return 0;
    auto* st = static_cast<sqlite3_stmt*>(p);
    const char* nome = sqlite3_db_filename(sqlite3_db_handle(st), "main");
    const bool lateral = nome && QByteArray(nome).endsWith(".autonomous");
    char* sql = sqlite3_expanded_sql(st);
    if (!sql)
        return 0;
    const QByteArray texto(sql);
    sqlite3_free(sql);
    if (!texto.startsWith("--"))   // the lines SQLite reports for trigger programs
        g_gravados->push_back({lateral ? 1 : 0, texto});
    return 0;
}

int aoAbrir(sqlite3* h, const char**, const struct sqlite3_api_routines*)
{
    sqlite3_trace_v2(h, SQLITE_TRACE_STMT, aoExecutar, nullptr);
    return SQLITE_OK;
}

// ---------------------------------------------------------------------------------------
// The raw side: the recorded statements on two plain SQLite handles.

// Stand-ins for the functions the layer registers, enough for the rows to be stored as the
// layer stored them: NVL and COALESCE-like ones give the first value that is not NULL, the
// column rules give the value as it is (the recorded values were valid), the rest the
// first argument.
void primeiroNaoNulo(sqlite3_context* c, int n, sqlite3_value** v)
{
    for (int i = 0; i < n; ++i)
        if (sqlite3_value_type(v[i]) != SQLITE_NULL) {
            sqlite3_result_value(c, v[i]);
            return;
        }
    sqlite3_result_null(c);
}
void primeiro(sqlite3_context* c, int n, sqlite3_value** v)
{
    if (n > 0)
        sqlite3_result_value(c, v[0]);
    else
        sqlite3_result_null(c);
}

// Sequences the plain way, in the side file as the layer keeps them: the statement the
// layer steps for a NEXTVAL (whose recorded copies the replay leaves out).
sqlite3* g_lateral = nullptr;
sqlite3_int64 proximoValor(const char* nome)
{
    static sqlite3_stmt* st = nullptr;
    if (!st)
        sqlite3_prepare_v2(g_lateral, "UPDATE ora_sequence SET value = CASE WHEN started THEN value + increment ELSE value END,"
                                      " started = 1 WHERE name = ?1 RETURNING value", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, nome, -1, SQLITE_TRANSIENT);
    const sqlite3_int64 v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_reset(st);
    return v;
}
void nextval(sqlite3_context* c, int, sqlite3_value** v)
{
    sqlite3_result_int64(c, proximoValor(reinterpret_cast<const char*>(sqlite3_value_text(v[0]))));
}
void currval(sqlite3_context* c, int, sqlite3_value** v)
{
    static sqlite3_stmt* st = nullptr;
    if (!st)
        sqlite3_prepare_v2(g_lateral, "SELECT value FROM ora_sequence WHERE name = ?1", -1, &st, nullptr);
    sqlite3_bind_value(st, 1, v[0]);
    sqlite3_result_int64(c, sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0);
    sqlite3_reset(st);
}
// One value per row however often the row names the sequence.
void rowseq(sqlite3_context* c, int, sqlite3_value** v)
{
    struct Estado {
        sqlite3_int64 valor = 0, tomados = 0;
    };
    static std::map<std::pair<sqlite3_int64, std::string>, Estado> estados;
    const std::string nome(reinterpret_cast<const char*>(sqlite3_value_text(v[0])));
    const sqlite3_int64 mencoes = std::max<sqlite3_int64>(1, sqlite3_value_int64(v[1]));
    Estado& e = estados[{sqlite3_value_int64(v[2]), nome}];
    if (e.tomados % mencoes == 0)
        e.valor = proximoValor(nome.c_str());
    ++e.tomados;
    sqlite3_result_int64(c, e.valor);
}

void sysdate(sqlite3_context* c, int, sqlite3_value**)
{
    sqlite3_result_double(c, double(QDateTime::currentDateTime().toSecsSinceEpoch()) / 86400.0 + 25569.0);
}

void registraFuncao(sqlite3* h, const QByteArray& nome)
{
    if (nome == "ORA_SYSDATE") {
        sqlite3_create_function(h, nome.constData(), -1, SQLITE_UTF8, nullptr, sysdate, nullptr, nullptr);
        return;
    }
    if (nome == "ORA_NEXTVAL" || nome == "ORA_CURRVAL" || nome == "ORA_ROWSEQ") {
        sqlite3_create_function(h, nome.constData(), -1, SQLITE_UTF8, nullptr,
                                nome == "ORA_NEXTVAL" ? nextval : nome == "ORA_CURRVAL" ? currval : rowseq, nullptr, nullptr);
        return;
    }
    const bool nvl = nome.compare("NVL", Qt::CaseInsensitive) == 0;
    sqlite3_create_function(h, nome.constData(), -1, SQLITE_UTF8, nullptr, nvl ? primeiroNaoNulo : primeiro, nullptr, nullptr);
}

// The four login digests the plain way: Argon2id of the bench password with 16 random salt
// bytes, the layer's memory and passes (read from its derivation's text), one thread each.
// False when libsodium fails.
bool derivaSenhasBruto()
{
    unsigned long long memoria = 0, passes = 0;
    if (sodium_init() < 0 || std::sscanf(platform::db::kPasswordDerivation, "argon2id$v=19$m=%llu,t=%llu,p=1", &memoria, &passes) != 2)
        return false;
    bool ok[4] = {false, false, false, false};
    std::vector<std::thread> linhas;
    for (bool& r : ok)
        linhas.emplace_back([&r, memoria, passes] {
            unsigned char sal[crypto_pwhash_SALTBYTES], chave[32];
            const char senha[] = "bench";
            randombytes_buf(sal, sizeof sal);
            r = crypto_pwhash(chave, sizeof chave, senha, sizeof senha - 1, sal, passes, size_t(memoria) * 1024,
                              crypto_pwhash_ALG_ARGON2ID13)
                == 0;
        });
    for (std::thread& t : linhas)
        t.join();
    return ok[0] && ok[1] && ok[2] && ok[3];
}

int executaBruto(const QString& arquivo, const QString& gravacao, bool comSenhas)
{
    // Beside the statements, as the layer derives them while it writes.
    std::thread senhas;
    bool senhasOk = true;
    if (comSenhas)
        senhas = std::thread([&senhasOk] { senhasOk = derivaSenhasBruto(); });
    QFile f(gravacao);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    QDataStream in(&f);
    QString original;
    qint32 n = 0;
    in >> original >> n;
    std::vector<std::pair<qint32, QByteArray>> comandos(static_cast<size_t>(n));
    for (auto& [a, s] : comandos)
        in >> a >> s;
    const QByteArray de = QFile::encodeName(original), para = QFile::encodeName(arquivo);
    sqlite3* h[2] = {nullptr, nullptr};
    sqlite3_open(para.constData(), &h[0]);
    sqlite3_open((para + ".autonomous").constData(), &h[1]);
    g_lateral = h[1];
    bool emTransacao[2] = {false, false};
    int falhas = 0;
    for (auto& [a, s] : comandos) {
        sqlite3* c = h[a];
        const QByteArray cabeca = s.left(12).trimmed().toUpper();
        if (cabeca.startsWith("BEGIN") || cabeca.startsWith("COMMIT") || cabeca.startsWith("ROLLBACK")
            || cabeca.startsWith("END") || cabeca.startsWith("SAVEPOINT") || cabeca.startsWith("RELEASE"))
            continue;
        if (a == 1 && s.startsWith("UPDATE ora_sequence SET value"))
            continue;   // the NEXTVAL the stand-in takes
        if (cabeca.startsWith("ATTACH"))
            s.replace(de, para);
        else if (!emTransacao[a] && !cabeca.startsWith("PRAGMA")) {
            sqlite3_exec(c, "BEGIN", nullptr, nullptr, nullptr);
            emTransacao[a] = true;
        }
        for (int tentativa = 0; tentativa < 8; ++tentativa) {
            char* erro = nullptr;
            if (sqlite3_exec(c, s.constData(), nullptr, nullptr, &erro) == SQLITE_OK)
                break;
            const QByteArray msg(erro ? erro : "");
            sqlite3_free(erro);
            if (msg.startsWith("no such function: ")) {
                registraFuncao(h[0], msg.mid(18));
                registraFuncao(h[1], msg.mid(18));
                continue;
            }
            if (++falhas <= 3)
                std::fprintf(stderr, "raw replay: %s\n  in: %.200s\n", msg.constData(), s.constData());
            break;
        }
    }
    for (int a : {0, 1}) {
        if (emTransacao[a] && sqlite3_exec(h[a], "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            ++falhas;
        sqlite3_close(h[a]);
    }
    if (senhas.joinable())
        senhas.join();
    std::printf("%d\n", falhas);
    return senhasOk ? 0 : 1;
}

// ---------------------------------------------------------------------------------------
// The parent: one recording, then the paired repetitions.

struct Tempo {
    double parede = 0, cpu = 0;   // ms
    int status = -1;
    QByteArray saida;
};

Tempo roda(const QStringList& args)
{
    std::vector<QByteArray> a;
    for (const QString& s : args)
        a.push_back(QFile::encodeName(s));
    std::vector<char*> av;
    for (QByteArray& s : a)
        av.push_back(s.data());
    av.push_back(nullptr);
    int tubo[2];
    if (pipe(tubo) != 0)
        return {};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, tubo[1], 1);
    posix_spawn_file_actions_addclose(&fa, tubo[0]);
    Tempo t;
    pid_t pid = 0;
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = posix_spawn(&pid, av[0], &fa, nullptr, av.data(), environ);
    ::close(tubo[1]);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        ::close(tubo[0]);
        return t;
    }
    char bloco[4096];
    for (ssize_t n; (n = ::read(tubo[0], bloco, sizeof bloco)) > 0;)
        t.saida.append(bloco, n);
    ::close(tubo[0]);
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    t.parede = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    t.cpu = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
    t.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return t;
}

void apaga(const QString& arquivo)
{
    for (const char* s : {"", "-wal", "-shm", ".autonomous", ".autonomous-wal", ".autonomous-shm"})
        QFile::remove(arquivo + QLatin1String(s));
}

struct Medida {
    double mediana, minimo, maximo;
};
Medida mede(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--layer")) {
        bizdb::createDemoDatabase(args[2], kSenhasBench);
        return 0;
    }
    if (args.size() == 3 && args[1] == QLatin1String("--layer-unknown")) {
        // The first run of a host whose settings name no password: no login is derived.
        bizdb::DemoLogins desconhecidas;
        desconhecidas.korvaUnknown = desconhecidas.operadorUnknown = desconhecidas.supervisorUnknown =
            desconhecidas.roleUnknown = true;
        bizdb::createDemoDatabase(args[2], desconhecidas);
        return 0;
    }
    if (args.size() == 4 && args[1] == QLatin1String("--raw"))
        return executaBruto(args[2], args[3], false);
    if (args.size() == 4 && args[1] == QLatin1String("--raw-digests"))
        return executaBruto(args[2], args[3], true);

    const int repeticoes = std::max(5, argc > 1 ? std::atoi(argv[1]) : 5);
    QTemporaryDir temporaria;
    const QDir dir(temporaria.path());
    const QString gravacao = dir.filePath(QStringLiteral("comandos.bin"));
    {
        std::vector<Gravado> gravados;
        g_gravados = &gravados;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(aoAbrir));
        const QString original = dir.filePath(QStringLiteral("gravada.db"));
        bizdb::createDemoDatabase(original, kSenhasBench);
        sqlite3_reset_auto_extension();
        g_gravados = nullptr;
        QFile f(gravacao);
        f.open(QIODevice::WriteOnly);
        QDataStream out(&f);
        out << original << qint32(gravados.size());
        qint64 bytes = 0;
        for (const Gravado& g : gravados) {
            out << qint32(g.arquivo) << g.sql;
            bytes += g.sql.size();
        }
        std::printf("recorded %zu statements (%.1f MB of SQL with their values)\n", gravados.size(), double(bytes) / 1e6);
    }
    const QString eu = QCoreApplication::applicationFilePath();
    const QString camada = dir.filePath(QStringLiteral("camada.db")), bruto = dir.filePath(QStringLiteral("bruto.db"));
    std::vector<double> cpuCamada, paredeCamada, cpuBruto, paredeBruto, cpuSemSenhas, paredeSemSenhas, cpuBrutoSenhas,
        paredeBrutoSenhas;
    int falhas = 0;
    for (int rep = 0; rep < repeticoes; ++rep) {
        {
            apaga(camada);
            const Tempo t = roda({eu, QStringLiteral("--layer-unknown"), camada});
            if (t.status != 0) {
                std::fprintf(stderr, "createDemoDatabase without passwords ended with %d\n", t.status);
                return 1;
            }
            cpuSemSenhas.push_back(t.cpu);
            paredeSemSenhas.push_back(t.parede);
        }
        for (int lado = 0; lado < 3; ++lado) {
            // The three in turn, each repetition starting one further on.
            const int quem = (lado + rep) % 3;
            if (quem == 2) {
                apaga(bruto);
                const Tempo t = roda({eu, QStringLiteral("--raw-digests"), bruto, gravacao});
                if (t.status != 0) {
                    std::fprintf(stderr, "the raw replay with the digests ended with %d\n", t.status);
                    return 1;
                }
                cpuBrutoSenhas.push_back(t.cpu);
                paredeBrutoSenhas.push_back(t.parede);
            } else if (quem == 0) {
                apaga(camada);
                const Tempo t = roda({eu, QStringLiteral("--layer"), camada});
                if (t.status != 0) {
                    std::fprintf(stderr, "createDemoDatabase ended with %d\n", t.status);
                    return 1;
                }
                cpuCamada.push_back(t.cpu);
                paredeCamada.push_back(t.parede);
            } else {
                apaga(bruto);
                const Tempo t = roda({eu, QStringLiteral("--raw"), bruto, gravacao});
                if (t.status != 0) {
                    std::fprintf(stderr, "the raw replay ended with %d\n", t.status);
                    return 1;
                }
                falhas = t.saida.trimmed().toInt();
                cpuBruto.push_back(t.cpu);
                paredeBruto.push_back(t.parede);
            }
        }
    }
    apaga(camada);
    apaga(bruto);
    const Medida cc = mede(cpuCamada), pc = mede(paredeCamada), cb = mede(cpuBruto), pb = mede(paredeBruto);
    std::printf("%d paired repetitions, whole processes (ms: median [min - max])\n", repeticoes);
    std::printf("%-34s %26s %26s\n", "", "CPU (user + system)", "wall");
    std::printf("%-34s %8.0f [%6.0f - %6.0f] %8.0f [%6.0f - %6.0f]\n", "createDemoDatabase", cc.mediana, cc.minimo, cc.maximo,
                pc.mediana, pc.minimo, pc.maximo);
    std::printf("%-34s %8.0f [%6.0f - %6.0f] %8.0f [%6.0f - %6.0f]\n", "same statements, raw C API", cb.mediana, cb.minimo,
                cb.maximo, pb.mediana, pb.minimo, pb.maximo);
    const Medida cbs = mede(cpuBrutoSenhas), pbs = mede(paredeBrutoSenhas);
    std::printf("%-34s %8.0f [%6.0f - %6.0f] %8.0f [%6.0f - %6.0f]\n", "same, and the 4 digests (libsodium)", cbs.mediana,
                cbs.minimo, cbs.maximo, pbs.mediana, pbs.minimo, pbs.maximo);
    const Medida cs = mede(cpuSemSenhas), ps = mede(paredeSemSenhas);
    std::printf("%-34s %8.0f [%6.0f - %6.0f] %8.0f [%6.0f - %6.0f]  %.2fx the raw C API\n", "no password given (first run)",
                cs.mediana, cs.minimo, cs.maximo, ps.mediana, ps.minimo, ps.maximo, cs.mediana / cb.mediana);
    if (falhas > 0)
        std::printf("(%d recorded statements failed in the raw replay, where a stand-in function differs)\n", falhas);
    // What no SQL does: the digests of the three demo users and the role.
    double derivacao = 0;
    {
        timespec t0{}, t1{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t0);
        for (int i = 0; i < 4; ++i)
            platform::db::digestPassword(QStringLiteral("bench"));
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t1);
        derivacao = (t1.tv_sec - t0.tv_sec) * 1e3 + (t1.tv_nsec - t0.tv_nsec) / 1e6;
    }
    std::printf("of which the 4 login digests (%s), which no statement does: %.0f ms of CPU\n",
                platform::db::kPasswordDerivation, derivacao);
    std::printf("createDemoDatabase without them: %.0f ms, %.2fx the raw C API\n", cc.mediana - derivacao,
                (cc.mediana - derivacao) / cb.mediana);
    std::printf("createDemoDatabase against the raw statements alone (the digests on one side only): %.2fx\n",
                cc.mediana / cb.mediana);
    // The layer's own cost is judged where both sides do the same work: without digests (the
    // first run that names no password against the statements) and with them (the demo
    // database against the statements and the digests the plain way).
    const double semSenhas = cs.mediana / cb.mediana, mesmoTrabalho = cc.mediana / cbs.mediana;
    std::printf("targets: %.0f ms of CPU (under 3000); the same work the raw way: %.2fx without digests, %.2fx with them"
                " (at most 2)\n",
                cc.mediana, semSenhas, mesmoTrabalho);
    return cc.mediana < 3000 && semSenhas <= 2 && mesmoTrabalho <= 2 ? 0 : 2;
}
