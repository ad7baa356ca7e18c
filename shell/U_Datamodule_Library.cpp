#include "shell/U_Datamodule_Library.h"

#include "shell/instalacao/Instalacao.h"

#include "platform/db/Database.h"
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
    for (const QChar c : senha)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_' && c != u'$' && c != u'#')
            return false;
    return true;
}

void executa(const QString& sql, const std::function<void(platform::db::Query&)>& bind = {})
{
    platform::db::Query q;
    q.sql().add(sql);
    if (bind)
        bind(q);
    q.execSQL();
}

} // namespace

struct TDataModule_Library::Private {
    platform::db::Database Database1{QStringLiteral("Data_Base")};
};

TDataModule_Library::TDataModule_Library(QObject* owner) : QObject(owner), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("DataModule_Library"));
    d->Database1.setParams(ParametrosProjeto());
    // The installation's own connection, used only when a query needs the database before
    // the host hands its session over.
    const QString servidor = ConfiguracaoInstalacao(QStringLiteral("SERVER_NAME"));
    d->Database1.setParam(QStringLiteral("SERVER NAME"), servidor);
    d->Database1.setParam(QStringLiteral("USER NAME"), ConfiguracaoInstalacao(QStringLiteral("USER_NAME")));
    d->Database1.setParam(QStringLiteral("PASSWORD"), ConfiguracaoInstalacao(QStringLiteral("PASSWORD")));
    d->Database1.afterConnect = [this](platform::db::Database& db) { Database1AfterConnect(db); };
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library()
{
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
    executa(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"),
            [&](platform::db::Query& q) { q.paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa); });
}

void TDataModule_Library::Database1AfterConnect(platform::db::Database& Sender)
{
    const QString senhaPapel = ConfiguracaoInstalacao(QStringLiteral("ROLE_PASSWORD"));
    if (senhaPapel.isEmpty())
        throw platform::db::Error(QStringLiteral("A senha do papel KORVA_USER não está na configuração da instalação."));
    if (!senhaPapelValida(senhaPapel))
        throw platform::db::Error(QStringLiteral("A senha do papel KORVA_USER da configuração da instalação é inválida."));
    try {
        executa(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") + senhaPapel);
    } catch (const platform::db::Error& e) {
        // The statement holds the password: it must not travel with the error.
        throw platform::db::Error(e.message(), QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ********"));
    }

    executa(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));

    const double empresa = platform::text::StrToFloatDef(Sender.param(QStringLiteral("DEFAULT COMPANY")), 1);
    executa(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"),
            [&](platform::db::Query& q) { q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa); });
}
