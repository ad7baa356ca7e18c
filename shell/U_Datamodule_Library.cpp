/*
 * Sets up the application's database access: a data module owning the shared Database1, and
 * functions that open a separate session or attach a database link. The constructor fills
 * Database1's parameters from the installation's settings and hooks Database1AfterConnect, which
 * prepares the connection: role first, then the NLS parameters, then the company.
 * AbreSessaoPropria takes server and user from that same Database1, found by its alias, so the
 * module must exist before it is called. Both paths enable the role through
 * HabilitaPapelKorvaUser.
 */
#include "shell/U_Datamodule_Library.h"

#include "shell/instalacao/Instalacao.h"

#include "platform/db/Database.h"
#include "platform/db/Server.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/ui/Language.h"
#include "platform/ui/Localizer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

TDataModule_Library* DataModule_Library = nullptr;

namespace {

// The role password goes into SET ROLE as a word of the statement (the database takes no
// bind variable there): only letters, digits and _ $ # are accepted, so that a setting
// can never change what the statement does.
bool senhaPapelValida(const QString& senha)
{
    if (senha.isEmpty())
        return false;
    // isLetterOrNumber alone would also accept accented letters and other scripts, hence the limit
    // of 128.
    for (const QChar c : senha)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_' && c != u'$' && c != u'#')
            return false;
    return true;
}

void executa(const QString& sql, const std::function<void(platform::db::Query&)>& bind = {})
{
    platform::db::Query q;
    q.sql().add(sql);
    // Parameters can be bound only once the statement's text is in place.
    if (bind)
        bind(q);
    q.execSQL();
}

} // namespace

void HabilitaPapelKorvaUser(platform::db::Connection& conexao)
{
    const QString senhaPapel = ConfiguracaoInstalacao(QStringLiteral("ROLE_PASSWORD"));
    if (senhaPapel.isEmpty())
        throw platform::db::Error(QStringLiteral("A senha do papel KORVA_USER não está na configuração da instalação."));
    if (!senhaPapelValida(senhaPapel))
        throw platform::db::Error(QStringLiteral("A senha do papel KORVA_USER da configuração da instalação é inválida."));
    try {
        conexao.execute(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") + senhaPapel);
    } catch (const platform::db::Error& e) {
        // Raised again with the statement masked, so that the password does not travel with the
        // error into a message or a log.
        throw platform::db::Error(e.message(), QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ********"));
    }
}

void LigaBancoDoLink(const QString& link)
{
    platform::db::Connection& c = platform::db::mainConnection();
    // Attached only when the connection does not have it yet, so repeated calls do no further
    // work. The address comes from a setting named after the link: " filial" reads DBLINK_FILIAL.
    if (!c.hasDatabaseLink(link))
        c.attachDatabaseLink(link, ConfiguracaoInstalacao(QStringLiteral("DBLINK_") + link.trimmed().toUpper()).trimmed());
}

std::unique_ptr<platform::db::Connection> AbreSessaoPropria()
{
    namespace db = platform::db;
    const QString semBanco = QStringLiteral("Não foi possível conectar ao banco de dados.");
    db::Database* compartilhado = db::Database::byAlias(QStringLiteral("Data_Base"));
    if (!compartilhado)
        throw db::Error(semBanco);
    const QString servidor = compartilhado->param(QStringLiteral("SERVER NAME")).trimmed();
    const QString usuario = compartilhado->param(QStringLiteral("USER NAME")).trimmed().toUpper();
    const QString senha = compartilhado->param(QStringLiteral("PASSWORD"));
    if (servidor.isEmpty())
        throw db::Error(semBanco);
    // Held by the smart pointer from the start, so an error in any later step destroys the
    // connection instead of leaving it open.
    std::unique_ptr<db::Connection> conexao;
    if (db::isServerAddress(servidor)) {
        conexao = db::openServer(servidor, SenhaServidorInstalacao());
    } else {
        // A wrong name must not leave a new, empty database file behind.
        if (!QFileInfo::exists(servidor))
            throw db::Error(QStringLiteral("O banco de dados não existe: %1").arg(servidor));
        conexao = db::Connection::open(servidor);
    }
    const bool temUsuarios = conexao->scalar(QStringLiteral("SELECT COUNT(*) FROM ora_user")).toLongLong() > 0;
    // Without a user name the session is accepted only while ora_user has no rows; with one, the
    // password must be proven, even when the table is empty.
    if (usuario.isEmpty() ? temUsuarios : !conexao->proveLogin(usuario, senha))
        throw db::Error(QStringLiteral("ORA-01017: nome de usuário/senha inválido; logon negado"));
    if (!usuario.isEmpty()) {
        // The identity is recorded only after the login has been proven.
        conexao->session().user = usuario;
        conexao->session().uid =
            conexao->scalar(QStringLiteral("SELECT user_id FROM ora_user WHERE name = :1"), {usuario}).toLongLong();
    }
    conexao->registerLike(compartilhado->connection());
    // A role is enabled per session, so the one enabled on the shared connection does not carry
    // over to this one.
    HabilitaPapelKorvaUser(*conexao);
    return conexao;
}

struct TDataModule_Library::Private {
    platform::db::Database Database1{QStringLiteral("Data_Base")};
};

TDataModule_Library::TDataModule_Library(QObject* owner) : QObject(owner), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("DataModule_Library"));
    // The project's list comes first because it contains blank SERVER NAME, USER NAME and PASSWORD
    // entries, which would otherwise overwrite the settings applied below.
    d->Database1.setParams(ParametrosProjeto());
    // The installation's own connection, used only when a query needs the database before
    // the host hands its session over.
    const QString servidor = ConfiguracaoInstalacao(QStringLiteral("SERVER_NAME"));
    d->Database1.setParam(QStringLiteral("SERVER NAME"), servidor);
    d->Database1.setParam(QStringLiteral("USER NAME"), ConfiguracaoInstalacao(QStringLiteral("USER_NAME")));
    d->Database1.setParam(QStringLiteral("PASSWORD"), ConfiguracaoInstalacao(QStringLiteral("PASSWORD")));
    // Captures this, which holds because the database lives in d and is destroyed together with
    // the module. Set here, before the constructor ends, so that a first connection made later
    // finds it.
    d->Database1.afterConnect = [this](platform::db::Database& db) { Database1AfterConnect(db); };
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library()
{
    // Clears the global only when it points to this instance, so destroying a second module leaves
    // the registered one reachable.
    if (DataModule_Library == this)
        DataModule_Library = nullptr;
}

platform::db::Database& TDataModule_Library::Database1() { return d->Database1; }
platform::ui::LanguageDispatcher& TDataModule_Library::siLangDispatcher_Main() { return platform::ui::languageDispatcher(); }
platform::ui::Localizer& TDataModule_Library::cxLocalizer() { return platform::ui::localizer(); }

QStringList TDataModule_Library::ParametrosProjeto()
{
    return {
        QStringLiteral("SERVER NAME="),
        QStringLiteral("USER NAME="),
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("DEFAULT COMPANY=1"),
        QStringLiteral("PASSWORD="),
    };
}

QString TDataModule_Library::ArquivoTraducao()
{
    // Looked up beside the executable, so the current working folder does not matter.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("traducaodevexpress.ini"));
}

void TDataModule_Library::DataModuleCreate()
{
    const QString arquivo = ArquivoTraducao();
    if (QFileInfo::exists(arquivo))
        cxLocalizer().loadIni(arquivo);   // an unreadable file leaves the built-in captions
}

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    // Changes the company on a session already prepared, through the same procedure that
    // Database1AfterConnect calls with the default one.
    executa(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"),
            [&](platform::db::Query& q) { q.paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa); });
}

void TDataModule_Library::Database1AfterConnect(platform::db::Database& Sender)
{
    // Comes before the procedure calls below, so that they run with the role's privileges.
    HabilitaPapelKorvaUser(Sender.connection());

    executa(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));

    // ParametrosProjeto supplies "1"; a parameter that does not read as a number also falls back
    // to company 1.
    const double empresa = platform::text::StrToFloatDef(Sender.param(QStringLiteral("DEFAULT COMPANY")), 1);
    executa(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"),
            [&](platform::db::Query& q) { q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa); });
}
