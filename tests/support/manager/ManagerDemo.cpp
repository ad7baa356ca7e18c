// korva-manager-demo: the loopback fiscal-document manager (FakeManager) serving the demo
// company on 127.0.0.1 (port 8090 unless told otherwise), so that a new user can walk the
// document manager's NF-e road (send, verdict, resolve, mode changes) and the point of
// sale's NFC-e road, with the SAT's local service of point of sale 2 beside it (port 8092).
//
//     KORVA_EDOC_SENHA=... korva-manager-demo [--database ARQUIVO] [--port N] [--port-sat N]
//
// The credentials are the demo company's manager settings (korva_nfe.parametros of company
// 1: CNPJ, group, user, and the installation setting its password column names); the
// password is never built in. A key the server does not hold is looked up in the database
// (DocumentosDoBanco.h). The servers' state is kept beside the database (<file>.manager-demo.json
// and <file>.manager-demo-sat.json), so that a restart goes on with the same documents and
// protocol numbers.
#include "tests/support/manager/DocumentosDoBanco.h"
#include "tests/support/manager/FakeManager.h"
#include "tests/support/manager/FakeManagerMDFe.h"
#include "tests/support/soap/FakeAverbacao.h"

#include "bizdb/BizDb.h"
#include "shell/instalacao/Instalacao.h"

#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <memory>

namespace {

int falha(const QString& texto)
{
    std::fprintf(stderr, "korva-manager-demo: %s\n", qPrintable(texto));
    return 1;
}

QString bancoPadrao()
{
    // The same file korva-host opens by default.
    QCoreApplication::setApplicationName(QStringLiteral("korva-host"));
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QCoreApplication::setApplicationName(QStringLiteral("korva-manager-demo"));
    return QDir(dir).filePath(QStringLiteral("korva.db"));
}

} // namespace

int main(int argc, char** argv)
{
    // The DANFE PDFs the server serves are drawn with fonts: a GUI application without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QString banco;
    int porta = 8090, portaSat = 8092;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--database") && i + 1 < args.size())
            banco = QFileInfo(args[++i]).absoluteFilePath();
        else if (args[i] == QLatin1String("--port") && i + 1 < args.size())
            porta = args[++i].toInt();
        else if (args[i] == QLatin1String("--port-sat") && i + 1 < args.size())
            portaSat = args[++i].toInt();
        else
            return falha(QStringLiteral("uso: korva-manager-demo [--database ARQUIVO] [--port N] [--port-sat N]"));
    }
    if (banco.isEmpty())
        banco = bancoPadrao();
    if (porta <= 0 || porta > 65535 || portaSat <= 0 || portaSat > 65535 || portaSat == porta || portaSat == porta + 1)
        return falha(QStringLiteral("--port-sat precisa de uma porta de 1 a 65535 diferente de --port e da seguinte (a da averbação)"));

    // The demo company's settings, read once the database exists (korva-host creates it at
    // its first start).
    std::unique_ptr<platform::db::Connection> conexao;
    auto abre = [&]() -> platform::db::Connection* {
        if (!conexao && QFileInfo::exists(banco))
            conexao = bizdb::open(banco);
        return conexao.get();
    };
    QString usuario = QStringLiteral("valeverde"), grupo = QStringLiteral("VALEVERDE"), cnpj = QStringLiteral("12345678000195"),
            nomeSenha = QStringLiteral("EDOC_SENHA");
    if (platform::db::Connection* c = abre()) {
        const QString sql = QStringLiteral("SELECT %1 FROM korva_nfe.parametros P JOIN korva_fis.empresa E"
                                           " ON E.codigo_empresa = P.codigo_empresa WHERE P.codigo_empresa = 1");
        usuario = c->scalar(sql.arg(QStringLiteral("P.xml_usuario"))).toString();
        grupo = c->scalar(sql.arg(QStringLiteral("P.xml_grupo"))).toString();
        cnpj = c->scalar(sql.arg(QStringLiteral("korva.so_numero(E.cgc)"))).toString();
        nomeSenha = c->scalar(sql.arg(QStringLiteral("P.xml_senha"))).toString();
    }
    const QString senha = ConfiguracaoInstalacao(nomeSenha);
    if (senha.isEmpty())
        return falha(QStringLiteral("a senha do manager não está configurada: defina KORVA_%1 ou %1 no arquivo da instalação")
                         .arg(nomeSenha.toUpper()));

    std::unique_ptr<korva::test::FakeManager> manager, sat;
    try {
        manager = std::make_unique<korva::test::FakeManager>(porta);
        sat = std::make_unique<korva::test::FakeManager>(portaSat);
    } catch (const std::exception& e) {
        return falha(QString::fromUtf8(e.what()));
    }
    manager->aceita({cnpj, grupo, usuario, senha});
    sat->aceita({cnpj, grupo, usuario, senha});
    // What the user did survives a restart: the documents, RPS and manifests the servers hold
    // and their protocol counters live beside the database.
    manager->persiste(banco + QStringLiteral(".manager-demo.json"));
    sat->persiste(banco + QStringLiteral(".manager-demo-sat.json"));
    manager->documentoDesconhecido = [&](const QString& chave) -> std::optional<korva::test::DocumentoManager> {
        platform::db::Connection* c = abre();
        return c ? korva::test::DocumentoDoBanco(*c, chave) : std::nullopt;
    };
    // A manifest of the company the server does not hold yet: an authorised, closed or
    // cancelled one as the database has it; one in processing as received.
    manager->mdfe().desconhecido = [&](const QString& chave) -> std::optional<korva::test::ManifestoManager> {
        platform::db::Connection* c = abre();
        if (!c)
            return std::nullopt;
        const QString sql = QStringLiteral("SELECT %1 FROM korva_fis.mdfe WHERE chave_acesso = :1");
        const QString situacao = c->scalar(sql.arg(QStringLiteral("situacao_mdfe")), {chave}).toString();
        korva::test::ManifestoManager m;
        m.chave = chave;
        m.numero = c->scalar(sql.arg(QStringLiteral("TO_CHAR(numero_mdfe)")), {chave}).toString();
        m.serie = c->scalar(sql.arg(QStringLiteral("TO_CHAR(serie)")), {chave}).toString();
        m.protocolo = c->scalar(sql.arg(QStringLiteral("numero_protocolo")), {chave}).toString();
        m.dataAutorizacao = c->scalar(sql.arg(QStringLiteral("TO_CHAR(data_autorizacao, 'DD/MM/YYYY HH24:MI:SS')")), {chave}).toString();
        if (situacao == QLatin1String("A") || situacao == QLatin1String("E") || situacao == QLatin1String("C")) {
            m.situacao = situacao == QLatin1String("A") ? QStringLiteral("AUTORIZADA")
                         : situacao == QLatin1String("E") ? QStringLiteral("ENCERRADA") : QStringLiteral("CANCELADA");
            m.xml = c->scalar(sql.arg(QStringLiteral("arquivo_mdfe")), {chave}).toString();
        } else if (situacao == QLatin1String("P")) {
            m.situacao = QStringLiteral("ENVIADA");
            m.cstat = QStringLiteral("103");
            m.motivo = QStringLiteral("Lote recebido com sucesso");
        } else {
            return std::nullopt;
        }
        return m;
    };
    // The insurer's endorsement service beside it, on the next port: korva-host reaches it
    // with KORVA_AVERBACAO_ATM_HOST set to the address printed.
    std::unique_ptr<korva::test::FakeAverbacao> seguradora;
    try {
        seguradora = std::make_unique<korva::test::FakeAverbacao>(porta + 1);
    } catch (const std::exception& e) {
        return falha(QString::fromUtf8(e.what()));
    }
    std::printf("korva-manager-demo: Manager eDoc de demonstração em %s (empresa %s, grupo %s); SAT do PDV 2 em %s\n",
                qPrintable(manager->base()), qPrintable(cnpj), qPrintable(grupo), qPrintable(sat->base()));
    std::printf("korva-manager-demo: averbação de seguro em %s (KORVA_AVERBACAO_ATM_HOST=%s no korva-host)\n",
                qPrintable(seguradora->host()), qPrintable(seguradora->host()));
    std::fflush(stdout);
    return app.exec();
}
