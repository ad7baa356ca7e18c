// korva-host --import-xml of a 500-item NF-e 4.00 cut short at many moments: the process
// killed (SIGKILL) on the file and on the server, the connection killed on the server
// (pg_terminate_backend, the server still up). Afterwards the document is absent or whole and
// closed (as an import that was never cut leaves it), a run that exits 0 left it whole, and a
// second run of the same document finishes it. Each engine's cuts run a few at a time, each
// on a copy of one prepared database. The server's part needs KORVA_PG_URL.
// KORVA_FAULT_HOST names another korva-host to cut (a build of another version).
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/bizdb/ServerDb.h"
#include "tests/support/xml_import/DocumentosFiscais.h"
#include "bench/xml_import/MateriaisBench.h"

#include "platform/db/Server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>
#include <sys/types.h>
#include <unistd.h>

namespace {


constexpr int kNumero = 70500;

QString hostExe()
{
    const QString outro = qEnvironmentVariable("KORVA_FAULT_HOST");
    return outro.isEmpty() ? QStringLiteral(KORVA_HOST_EXE) : outro;
}

// The document's invoice as its tables hold it: empty when there is none; its status, its
// items with the sum of their unit costs (the close's refresh), its tax rows and titles.
// SQLite's own check of a file after a cut ("ok" when whole; a server has no such check).
QString integridadeAposCorte(platform::db::Connection& c)
{
    sqlite3* h = c.handle();
    if (!h) return QStringLiteral("ok");
    sqlite3_stmt* st = nullptr;
    QString r = QStringLiteral("sem resposta");
    if (sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        r = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return r;
}

QString estado(platform::db::Connection& c)
{
    const QString nota = QStringLiteral(" FROM korva_mat.nota_entrada WHERE nota_entrada = %1 AND codigo_fornecedor = 101").arg(kNumero);
    const int notas = c.scalar(QStringLiteral("SELECT COUNT(*)") + nota).toInt();
    if (notas == 0) return {};
    if (notas > 1) return QStringLiteral("%1 notas").arg(notas);
    const QString where = QStringLiteral(" WHERE sequencial_nota_entrada = (SELECT sequencial_nota_entrada") + nota + u')';
    return c.scalar(QStringLiteral("SELECT situacao || ';' || TO_CHAR(valor_total, 'FM9999999990.00') FROM korva_mat.nota_entrada") + where)
               .toString()
           + u';'
           + c.scalar(QStringLiteral("SELECT COUNT(*) || ';' || TO_CHAR(SUM(valor_unitario), 'FM9999999990.000000')"
                                     " || ';' || TO_CHAR(SUM(valor_total), 'FM9999999990.00') FROM korva_mat.item_entrada")
                      + where)
                 .toString()
           + u';' + c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.tributacao_entrada") + where).toString() + u';'
           + c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fin.titulo_pagar") + where).toString();
}

// One engine: fresh copies of a database holding the demo rows and the 500 materials of
// supplier 101, whose imported invoices name the packaging category.
class Banco {
public:
    virtual ~Banco() = default;
    virtual QString copia(int n) = 0;                                       // its address or file
    virtual std::unique_ptr<platform::db::Connection> abre(const QString& copia) = 0;
    virtual void cortaConexoes(const QString&) {}
    virtual bool servidor() const { return false; }
};

void prepara(platform::db::Connection& c)
{
    c.session().user = QStringLiteral("KORVA");
    cadastraMateriaisDoBenchmark(c);
    c.execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET sequencial_categoria_entrada = 2"
                             " WHERE codigo_fornecedor = 101 AND importada = 1"));
}

class BancoArquivo : public Banco {
public:
    BancoArquivo()
    {
        prepara(m_base.connection());
    }
    QString copia(int n) override
    {
        const QString f = m_dir.file(QStringLiteral("copia%1.db").arg(n < 0 ? QStringLiteral("i%1").arg(-n) : QString::number(n)));
        // The base's connection writes nothing more: the file and its logs as they are.
        for (const char* s : {"", "-wal", ".autonomous", ".autonomous-wal"}) {
            QFile::remove(f + QLatin1String(s));
            if (QFile::exists(m_base.file() + QLatin1String(s))) QFile::copy(m_base.file() + QLatin1String(s), f + QLatin1String(s));
        }
        return f;
    }
    std::unique_ptr<platform::db::Connection> abre(const QString& copia) override
    {
        auto c = bizdb::open(copia);
        c->session().user = QStringLiteral("KORVA");
        return c;
    }

private:
    korva::test::BizDb m_base;
    korva::test::TempDir m_dir;
};

class BancoServidor : public Banco {
public:
    BancoServidor() : m_admin(platform::db::openServer(qEnvironmentVariable("KORVA_PG_URL"), korva::test::ServerDb::password()))
    {
        auto c = m_base.open();
        prepara(*c);
    }
    ~BancoServidor() override
    {
        for (const QString& n : m_copias) {
            try {
                platform::db::runServerScript(*m_admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(n));
            } catch (...) {
            }
        }
    }
    QString copia(int n) override
    {
        const QString base = m_base.address().mid(m_base.address().lastIndexOf(u'/') + 1);
        const QString nome = QStringLiteral("%1_corte%2").arg(base).arg(n < 0 ? QStringLiteral("i%1").arg(-n) : QString::number(n));
        platform::db::runServerScript(*m_admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(nome));
        platform::db::runServerScript(*m_admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(nome, base));
        m_copias << nome;
        return m_base.address().left(m_base.address().lastIndexOf(u'/') + 1) + nome;
    }
    std::unique_ptr<platform::db::Connection> abre(const QString& copia) override
    {
        auto c = bizdb::openServer(copia, korva::test::ServerDb::password());
        c->session().user = QStringLiteral("KORVA");
        return c;
    }
    void cortaConexoes(const QString& copia) override
    {
        const QString nome = copia.mid(copia.lastIndexOf(u'/') + 1);
        platform::db::runServerScript(*m_admin, QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                                               " WHERE datname = '%1' AND pid <> pg_backend_pid()")
                                                    .arg(nome));
    }
    bool servidor() const override { return true; }
    // The server processes of the copy's connections (those inside a transaction only).
    std::vector<pid_t> processos(const QString& copia, bool emTransacao)
    {
        const QString nome = copia.mid(copia.lastIndexOf(u'/') + 1);
        auto st = m_admin->prepare(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = :1 AND pid <> pg_backend_pid()")
                                   + (emTransacao ? QStringLiteral(" AND xact_start IS NOT NULL") : QString()));
        st->bind(0, nome);
        st->execute();
        std::vector<pid_t> pids;
        while (st->next()) pids.push_back(pid_t(st->asInt64(0)));
        return pids;
    }

private:
    korva::test::ServerDb m_base;
    std::unique_ptr<platform::db::Connection> m_admin;
    QStringList m_copias;
};

enum class Corte { Nenhum, Processo, Conexao, Servidor };

struct ImportacaoCortada {
    QString banco;
    Corte corte = Corte::Nenhum;
    double aos = 0;   // ms after the start
    int saida = -1;
    bool morto = false;
    bool preso = false;   // still running after two minutes
    QString texto;
    double ms = 0;
};

// Runs the imports side by side, each cut at its moment; every one ends within two minutes.
void roda(std::vector<ImportacaoCortada*> execucoes, Banco& banco, const QString& documento, const QStringList& ambiente = {})
{
    korva::test::TempDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& a : ambiente) env.insert(a.section(u'=', 0, 0), a.section(u'=', 1));
    env.insert("KORVA_CONFIG", config.file("korva.ini"));
    if (banco.servidor() && !korva::test::ServerDb::password().isEmpty())
        env.insert("KORVA_DATABASE_PASSWORD", korva::test::ServerDb::password());
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    std::vector<std::unique_ptr<QProcess>> ps;
    std::vector<bool> cortado(execucoes.size(), false);
    QElapsedTimer relogio;
    relogio.start();
    for (ImportacaoCortada* e : execucoes) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(hostExe(), {"--database", e->banco, "--import-xml", documento});
        ps.push_back(std::move(p));
    }
    for (bool algum = true; algum;) {
        algum = false;
        for (size_t i = 0; i < ps.size(); ++i) {
            QProcess& p = *ps[i];
            ImportacaoCortada& e = *execucoes[i];
            if (p.state() == QProcess::NotRunning) continue;
            algum = true;
            if (!cortado[i] && e.corte != Corte::Nenhum && e.corte != Corte::Servidor && relogio.elapsed() >= e.aos) {
                cortado[i] = true;
                if (e.corte == Corte::Processo) ::kill(pid_t(p.processId()), SIGKILL);
                else banco.cortaConexoes(e.banco);
            }
            if (relogio.elapsed() > (qEnvironmentVariableIsSet("KORVA_FAULT_GDB") ? 20000 : 120000) && !e.preso) {
                e.preso = true;
                if (qEnvironmentVariableIsSet("KORVA_FAULT_GDB")) {
                    QProcess gdb;
                    gdb.start(QStringLiteral("gdb"), {"-p", QString::number(p.processId()), "-batch", "-ex", "thread apply all bt 20"});
                    gdb.waitForFinished(60000);
                    std::printf("%s\n", gdb.readAllStandardOutput().constData());
                }
                ::kill(pid_t(p.processId()), SIGKILL);
            }
            if (p.waitForFinished(5)) e.ms = double(relogio.elapsed());
        }
    }
    for (size_t i = 0; i < ps.size(); ++i) {
        ImportacaoCortada& e = *execucoes[i];
        e.morto = ps[i]->exitStatus() == QProcess::CrashExit;
        e.saida = e.morto ? -1 : ps[i]->exitCode();
        e.texto = QString::fromUtf8(ps[i]->readAll()).trimmed();
    }
}

// Cuts one engine's imports at moments spread over the time an uncut import takes.
void cortaImportacoes(Banco& banco, const char* nome, const std::vector<Corte>& cortes, const std::vector<double>& fracoes)
{
    korva::test::TempDir dir;
    const QString documento = dir.file(QStringLiteral("nfe-500.xml"));
    {
        QFile f(documento);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(documentoDoBenchmark(500).toUtf8());
    }
    // Three imports never cut, side by side as the cut ones run: the document whole and
    // closed, and the time the moments are spread over (their median).
    std::vector<ImportacaoCortada> inteiras{{banco.copia(-1)}, {banco.copia(-2)}, {banco.copia(-3)}};
    roda({&inteiras[0], &inteiras[1], &inteiras[2]}, banco, documento);
    const QString inteiro = estado(*banco.abre(inteiras[0].banco));
    for (const ImportacaoCortada& e : inteiras) {
        ASSERT_EQ(e.saida, 0) << e.texto.toStdString();
        ASSERT_EQ(estado(*banco.abre(e.banco)).toStdString(), inteiro.toStdString());
    }
    ASSERT_TRUE(inteiro.startsWith(u"F;") || inteiro.startsWith(u"V;") || inteiro.startsWith(u"D;")) << inteiro.toStdString();
    std::vector<double> tempos{inteiras[0].ms, inteiras[1].ms, inteiras[2].ms};
    std::sort(tempos.begin(), tempos.end());
    const ImportacaoCortada referencia{QString(), Corte::Nenhum, 0, 0, false, false, QString(), tempos[1]};
    std::printf("[%s] importação inteira: %.0f ms (%.0f a %.0f), %s\n", nome, tempos[1], tempos[0], tempos[2], qPrintable(inteiro));

    std::vector<ImportacaoCortada> execucoes;
    int n = 0;
    for (Corte c : cortes)
        for (double f : fracoes) execucoes.push_back({banco.copia(++n), c, f * referencia.ms});
    // Three at a time: the moments stay near those of an import alone.
    for (size_t i = 0; i < execucoes.size(); i += 3) {
        std::vector<ImportacaoCortada*> lote;
        for (size_t j = i; j < std::min(execucoes.size(), i + 3); ++j) lote.push_back(&execucoes[j]);
        roda(lote, banco, documento);
    }
    int ausentes = 0, inteiros = 0, partidos = 0, sucessoPartido = 0, terminados = 0;
    std::vector<ImportacaoCortada> segundas;
    for (const ImportacaoCortada& e : execucoes) {
        QString depois;
        {
            auto c = banco.abre(e.banco);
            EXPECT_EQ(integridadeAposCorte(*c).toStdString(), "ok") << e.aos << " ms";
            depois = estado(*c);
        }
        const bool ausente = depois.isEmpty(), todo = depois == inteiro;
        ausentes += ausente;
        inteiros += todo;
        partidos += !ausente && !todo;
        if (e.saida == 0 && !todo) ++sucessoPartido;
        std::printf("[%s] %s aos %5.0f ms: saída %d, %s%s%s\n", nome, e.corte == Corte::Processo ? "processo morto " : "conexão cortada",
                    e.aos, e.saida, ausente ? "ausente" : todo ? "inteira e fechada" : qPrintable(QStringLiteral("PARTIDA ") + depois),
                    e.texto.isEmpty() || e.morto ? "" : "\n      ", e.morto ? "" : qPrintable(e.texto.left(400)));
        EXPECT_FALSE(e.preso) << e.aos << " ms: the import did not end";
        EXPECT_TRUE(ausente || todo) << e.aos << " ms: " << depois.toStdString() << "\n" << e.texto.toStdString();
        if (e.saida == 0) EXPECT_TRUE(todo) << e.aos << " ms: " << depois.toStdString();
        if (e.saida != 0 && !e.morto)
            EXPECT_FALSE(e.texto.contains(u"Não foi possível reconectar")) << e.texto.toStdString();
        segundas.push_back({e.banco});
    }
    for (size_t i = 0; i < segundas.size(); i += 3) {
        std::vector<ImportacaoCortada*> lote;
        for (size_t j = i; j < std::min(segundas.size(), i + 3); ++j) lote.push_back(&segundas[j]);
        roda(lote, banco, documento);
    }
    for (size_t i = 0; i < segundas.size(); ++i) {
        const QString depois = estado(*banco.abre(segundas[i].banco));
        terminados += depois == inteiro;
        EXPECT_EQ(depois.toStdString(), inteiro.toStdString()) << "segunda importação após o corte aos " << execucoes[i].aos
                                                               << " ms:\n" << segundas[i].texto.toStdString();
    }
    std::printf("[%s] %zu cortes: %d ausentes, %d inteiras e fechadas, %d partidas (%d delas com saída 0); "
                "a segunda importação terminou %d de %zu\n",
                nome, execucoes.size(), ausentes, inteiros, partidos, sucessoPartido, terminados, segundas.size());
}

} // namespace

TEST(HostProgram, AnImportCutShortOnTheFileLeavesTheDocumentAbsentOrWholeAndARerunFinishesIt)
{
    BancoArquivo banco;
    cortaImportacoes(banco, "arquivo", {Corte::Processo}, {0.08, 0.2, 0.32, 0.44, 0.56, 0.68, 0.8, 0.92});
}

TEST(HostProgram, AnImportCutShortOnTheServerLeavesTheDocumentAbsentOrWholeAndARerunFinishesIt)
{
    if (!korva::test::ServerDb::available()) GTEST_SKIP() << korva::test::ServerDb::skipReason();
    BancoServidor banco;
    // Fewer moments than on the file: every run that leaves the document absent imports it
    // again, a second or more each on a server.
    cortaImportacoes(banco, "servidor", {Corte::Processo, Corte::Conexao}, {0.1, 0.26, 0.42, 0.58, 0.74, 0.9});
}

// A server whose processes stop answering in the middle of the import (stopped, as a hung
// server or a network gone): the import gives up within its time limit
// (DATABASE_STATEMENT_TIMEOUT, 2 s here) and says so; once the server goes on, the document
// is absent and a second run imports it.
TEST(HostProgram, AServerThatStopsAnsweringFailsTheImportWithinItsTimeLimit)
{
    if (!korva::test::ServerDb::available()) GTEST_SKIP() << korva::test::ServerDb::skipReason();
    BancoServidor banco;
    korva::test::TempDir dir;
    const QString documento = dir.file(QStringLiteral("nfe-500.xml"));
    {
        QFile f(documento);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(documentoDoBenchmark(500).toUtf8());
    }
    ImportacaoCortada e{banco.copia(1), Corte::Servidor};
    std::vector<pid_t> parados;
    std::thread parador([&] {
        // Once the import's transaction is open: every process of its connections stopped.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000 && banco.processos(e.banco, true).empty()) QThread::msleep(20);
        QThread::msleep(300);
        parados = banco.processos(e.banco, false);
        for (pid_t p : parados) ::kill(p, SIGSTOP);
    });
    roda({&e}, banco, documento, {QStringLiteral("KORVA_DATABASE_STATEMENT_TIMEOUT=2")});
    parador.join();
    const double parado = e.ms;
    for (pid_t p : parados) ::kill(p, SIGCONT);
    std::printf("[servidor parado] %zu processos parados; a importação terminou aos %.0f ms, saída %d:\n%s\n", parados.size(),
                parado, e.saida, qPrintable(e.texto));
    ASSERT_FALSE(parados.empty());
    EXPECT_EQ(e.saida, 1) << e.texto.toStdString();
    EXPECT_TRUE(e.texto.contains(QStringLiteral("não respondeu em"))) << e.texto.toStdString();
    // Stopped before the import's unit of work the layer says it; within it the import too.
    EXPECT_TRUE(e.texto.contains(QStringLiteral("nada foi gravado"), Qt::CaseInsensitive)) << e.texto.toStdString();
    EXPECT_FALSE(e.texto.contains(QStringLiteral("não se sabe se o servidor a gravou"))) << e.texto.toStdString();
    EXPECT_LT(parado, 30000);
    // The stopped processes end their transactions once they go on and find the import gone.
    QElapsedTimer espera;
    espera.start();
    while (espera.elapsed() < 20000 && !banco.processos(e.banco, false).empty()) QThread::msleep(50);
    EXPECT_EQ(estado(*banco.abre(e.banco)).toStdString(), "");
    ImportacaoCortada segunda{e.banco};
    roda({&segunda}, banco, documento);
    EXPECT_EQ(segunda.saida, 0) << segunda.texto.toStdString();
    EXPECT_TRUE(estado(*banco.abre(e.banco)).startsWith(u"F;"));
}
