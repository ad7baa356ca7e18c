// Whole processes on a PostgreSQL server against the same on the file, as a user runs them:
// `korva-host --import-xml DOC.xml` of a supplier NF-e 4.00 of 100 and 500 items (the
// documents and the database of xml_import_process_bench: the demo database with the
// benchmark's 500 materials) and `korva-host --modeless --screenshot` (start, login, the
// incoming-invoice list on its default filter) on the server straight (loopback) and through
// bench_delay_proxy, which adds DELAY microseconds to each direction of every byte, as an
// office network does (default 500: a round trip costs 1 ms more). Each repetition runs the
// file, the server and the server through the proxy in turns (the order rotating), each on a
// fresh copy of its database (the server's made with CREATE DATABASE ... TEMPLATE). Printed:
// the median wall time with the smallest and largest, and the ratios to the file. Targets: the
// server at most 1.5x the file on loopback and 3x through the proxy; exit 2 when one is missed.
// Needs KORVA_PG_URL (a server where the benchmark may create and drop databases).
//
//   xml_import_server_process_bench [REPETITIONS] [DELAY-MICROSECONDS] [KORVA-HOST]
#include "bench/xml_import/MateriaisBench.h"
#include "bench/xml_import/ProcessosBench.h"
#include "tests/support/xml_import/DocumentosFiscais.h"

#include "bizdb/BizDb.h"
#include "platform/db/Connection.h"
#include "platform/db/Server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <cmath>
#include <cstdio>
#include <signal.h>
#include <unistd.h>

namespace {

using namespace processo_bench;

const bizdb::DemoLogins kLogins{QStringLiteral("bench-k"), QStringLiteral("bench-o"), QStringLiteral("PAPEL0DE0BENCH0KORVA0000000"),
                                QStringLiteral("bench-s")};

struct Servidor {
    std::unique_ptr<platform::db::Connection> admin;
    QUrl url;
    QString base;
    QString endereco(const QString& nome, int porta) const
    {
        QUrl u = url;
        u.setPath(QLatin1Char('/') + nome);
        u.setPort(porta);
        return u.toString();
    }
    void apaga(const QString& nome) { platform::db::runServerScript(*admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(nome)); }
    void copia(const QString& nome)
    {
        apaga(nome);
        platform::db::runServerScript(*admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(nome, base));
    }
};

// The CPU (ms) of the server processes that ended, as their parent counts them: the backends
// of the runs, on a server of this machine started for the benchmark (-1 elsewhere).
double cpuDosQueAcabaram(int postmaster)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(postmaster));
    if (postmaster <= 0 || !f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray linha = f.readAll();
    const QList<QByteArray> campos = linha.mid(linha.lastIndexOf(')') + 2).split(' ');
    // Fields 16 and 17 of stat (cutime, cstime), counted from the state (field 3).
    if (campos.size() < 15) return -1;
    return (campos[13].toDouble() + campos[14].toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

int paiDe(int pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("PPid:")) return l.mid(5).trimmed().toInt();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int repeticoes = std::max(5, argc > 1 ? std::atoi(argv[1]) : 5);
    const int atraso = argc > 2 ? std::atoi(argv[2]) : 500;
    const QString host = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral(KORVA_HOST);
    Servidor s;
    s.url = QUrl(qEnvironmentVariable("KORVA_PG_URL"));
    if (s.url.isEmpty()) {
        std::printf("PostgreSQL: KORVA_PG_URL not set, nothing to measure\n");
        return 0;
    }
    const QString senha = qEnvironmentVariable("KORVA_PG_PASSWORD");
    s.admin = platform::db::openServer(s.url.toString(), senha);
    s.base = QStringLiteral("korva_procs_%1").arg(getpid());
    const int portaServidor = s.url.port(5432);
    const int postmaster = paiDe(s.admin->scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt());

    QTemporaryDir temporaria;
    const QDir dir(qEnvironmentVariable("KORVA_BENCH_DIR", temporaria.path()));
    const QString modelo = dir.filePath(QStringLiteral("modelo.db"));
    preparaModelo(modelo);
    s.apaga(s.base);
    platform::db::runServerScript(*s.admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(s.base));
    {
        bizdb::createDemoDatabase(s.endereco(s.base, portaServidor), kLogins);
        auto conn = bizdb::openServer(s.endereco(s.base, portaServidor), senha);
        conn->session().user = QStringLiteral("KORVA");
        cadastraMateriaisDoBenchmark(*conn);
        conn->execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET sequencial_categoria_entrada = 2"
                                     " WHERE codigo_fornecedor = 101 AND importada = 1"));
        platform::db::runServerScript(*conn, QStringLiteral("ANALYZE"));
    }

    // The proxy, on a port beside the server's; it ends by itself.
    const int portaProxy = portaServidor + 3;
    int tubo[2];
    if (pipe(tubo) != 0) return 1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, tubo[1], 1);
    posix_spawn_file_actions_addclose(&fa, tubo[0]);
    const QByteArray proxy = QByteArrayLiteral(KORVA_DELAY_PROXY), p1 = QByteArray::number(portaProxy),
                     p2 = QByteArray::number(portaServidor), p3 = QByteArray::number(atraso), p4 = QByteArrayLiteral("1800");
    const QString arquivoContagens = dir.filePath(QStringLiteral("idas.txt"));
    const QByteArray p5 = QFile::encodeName(arquivoContagens);
    char* pav[] = {const_cast<char*>(proxy.constData()), const_cast<char*>(p1.constData()), const_cast<char*>(p2.constData()),
                   const_cast<char*>(p3.constData()), const_cast<char*>(p4.constData()), const_cast<char*>(p5.constData()), nullptr};
    pid_t proxyPid = 0;
    if (posix_spawn(&proxyPid, pav[0], &fa, nullptr, pav, environ) != 0) return 1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(tubo[1]);
    char pronto[16] = {};
    if (::read(tubo[0], pronto, sizeof pronto - 1) <= 0) {
        std::fprintf(stderr, "the delay proxy did not start\n");
        return 1;
    }

    QStringList docs;
    for (int n : {100, 500}) {
        docs << dir.filePath(QStringLiteral("nfe-%1.xml").arg(n));
        QFile f(docs.back());
        f.open(QIODevice::WriteOnly);
        f.write(documentoDoBenchmark(n).toUtf8());
    }
    QStringList ambiente{QStringLiteral("KORVA_USER_NAME=KORVA"), QStringLiteral("KORVA_PASSWORD=bench-k"),
                         QStringLiteral("QT_QPA_PLATFORM=offscreen")};
    if (!senha.isEmpty()) ambiente << QStringLiteral("KORVA_DATABASE_PASSWORD=") + senha;
    const QString copiaArquivo = dir.filePath(QStringLiteral("korva.db")), foto = dir.filePath(QStringLiteral("lista.png"));
    const QString copiaServidor = s.base + QStringLiteral("_copia");

    // The cases: the two imports and the list; the sides: the file, the server, the proxy.
    const char* nomes[] = {"--import-xml, 100 items", "--import-xml, 500 items", "list open (--modeless --screenshot)"};
    std::vector<double> t[3][3], idas[3], cpuServidor[3], cpuHost[3][3];
    int falhou = 0;
    for (int rep = 0; rep < repeticoes && !falhou; ++rep)
        for (int caso = 0; caso < 3 && !falhou; ++caso)
            for (int k = 0; k < 3 && !falhou; ++k) {
                const int lado = (k + rep) % 3;
                QString banco;
                if (lado == 0) {
                    copia(modelo, copiaArquivo);
                    banco = copiaArquivo;
                } else {
                    s.copia(copiaServidor);
                    banco = s.endereco(copiaServidor, lado == 1 ? portaServidor : portaProxy);
                }
                QFile::remove(foto);
                QFile::remove(arquivoContagens);
                const QStringList args = caso < 2 ? QStringList{host, QStringLiteral("--database"), banco, QStringLiteral("--import-xml"), docs[caso]}
                                                  : QStringList{host, QStringLiteral("--database"), banco, QStringLiteral("--modeless"),
                                                                QStringLiteral("--screenshot"), foto};
                const double cpu0 = cpuDosQueAcabaram(postmaster);
                const Tempo r = roda(args, ambiente);
                cpuHost[caso][lado].push_back(r.cpu);
                if (r.status != 0 || (caso == 2 && !QFile::exists(foto))) {
                    std::fprintf(stderr, "%s on %s ended with %d\n", nomes[caso], qPrintable(banco), r.status);
                    falhou = 1;
                }
                t[caso][lado].push_back(r.parede);
                if (lado == 1 && cpu0 >= 0) {
                    // Once the run's two backends ended (only the benchmark's own is left).
                    for (int espera = 0; espera < 50; ++espera) {
                        if (s.admin->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE backend_type = 'client backend'"))
                                .toInt() <= 1)
                            break;
                        usleep(20000);
                    }
                    cpuServidor[caso].push_back(cpuDosQueAcabaram(postmaster) - cpu0);
                }
                if (lado == 2) {
                    // The round trips of the run's connections, as the proxy saw them once they closed.
                    double n = 0;
                    for (int espera = 0; espera < 50; ++espera) {
                        QFile f(arquivoContagens);
                        if (f.open(QIODevice::ReadOnly)) {
                            n = 0;
                            int linhas = 0;
                            for (const QByteArray& l : f.readAll().split('\n'))
                                if (!l.isEmpty()) {
                                    n += l.split(' ').value(0).toDouble();
                                    ++linhas;
                                }
                            if (linhas >= 2) break;   // the main connection and the one of the autonomous writes
                        }
                        usleep(20000);
                    }
                    idas[caso].push_back(n);
                }
            }
    ::kill(proxyPid, SIGTERM);
    waitpid(proxyPid, nullptr, 0);
    s.apaga(copiaServidor);
    s.apaga(s.base);
    if (falhou) return 1;

    std::printf("%d repetitions in turns, whole processes, the proxy adding %d us each way (wall ms: median [min - max])\n",
                repeticoes, atraso);
    std::printf("%-38s %24s %24s %24s %9s %9s %12s\n", "", "file", "server", "server through proxy", "loopback", "proxy", "round trips");
    bool ok = true;
    for (int caso = 0; caso < 3; ++caso) {
        const Medida a = mede(t[caso][0]), b = mede(t[caso][1]), c = mede(t[caso][2]);
        const double rb = b.mediana / a.mediana, rc = c.mediana / a.mediana;
        std::printf("%-38s %8.0f [%5.0f - %5.0f] %8.0f [%5.0f - %5.0f] %8.0f [%5.0f - %5.0f] %8.2fx %8.2fx %12.0f\n", nomes[caso], a.mediana,
                    a.minimo, a.maximo, b.mediana, b.minimo, b.maximo, c.mediana, c.minimo, c.maximo, rb, rc, mede(idas[caso]).mediana);
        ok = ok && rb <= 1.5 && rc <= 3;
    }
    std::printf("CPU ms (median): korva-host on the file / on the server / through the proxy, and the server's backends\n");
    for (int caso = 0; caso < 3; ++caso)
        std::printf("%-38s %8.0f %8.0f %8.0f %10.0f\n", nomes[caso], mede(cpuHost[caso][0]).mediana, mede(cpuHost[caso][1]).mediana,
                    mede(cpuHost[caso][2]).mediana, cpuServidor[caso].empty() ? -1.0 : mede(cpuServidor[caso]).mediana);
    std::printf("targets: the server at most 1.5x the file on loopback, at most 3x through the proxy\n");
    return ok ? 0 : 2;
}
