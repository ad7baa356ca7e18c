#pragma once
// The module's shared data module: the one connection "Data_Base" every query of the
// module goes through, the language dispatcher the language-aware windows follow, and
// the localizer of the grid and editor captions.
//
// One instance, DataModule_Library, lives from the module's start-up to LibExit. DBSync
// plugs the host's connection into Database1(); before that, the first query that needs
// the connection makes Database1() open the installation's database by itself, and only
// then Database1AfterConnect runs (role, national-language parameters, company).
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace platform::db { class Connection; class Database; }
namespace platform::ui { class LanguageDispatcher; class Localizer; }

// Settings of the installation the data module reads (shell/Instalacao.h: environment
// variable KORVA_<NAME>, else the installation file), never shown or logged:
//   SERVER_NAME, USER_NAME, PASSWORD  the connection the module opens by itself
//   ROLE_PASSWORD                     password of the database role KORVA_USER

class TDataModule_Library : public QObject {
public:
    explicit TDataModule_Library(QObject* owner = nullptr);
    ~TDataModule_Library() override;

    platform::db::Database& Database1();
    // The module's language dispatcher and caption localizer (the ui layer's globals).
    platform::ui::LanguageDispatcher& siLangDispatcher_Main();
    platform::ui::Localizer& cxLocalizer();

    // The parameter list Database1 starts with (the host's rows replace it in DBSync).
    // SERVER NAME, USER NAME and PASSWORD are empty here: their values are settings of
    // the installation, filled in when the data module is created.
    static QStringList ParametrosProjeto();

    // Path of the caption file the localizer reads: "traducaodevexpress.ini" in the
    // folder of the host executable.
    static QString ArquivoTraducao();

    // Makes the given company the session company of the database package.
    void SetEmpresa(double codigo_empresa);

    // Session set-up after the module opened Database1 by itself. Throws
    // platform::db::Error when a step fails; the steps done before stay done.
    void Database1AfterConnect(platform::db::Database& Sender);

private:
    void DataModuleCreate();

    struct Private;
    std::unique_ptr<Private> d;
};

// Enables the role KORVA_USER on the connection with the installation's ROLE_PASSWORD
// (SET ROLE ... IDENTIFIED BY). Throws platform::db::Error when the setting is missing or not
// a plain word, or the database refuses it; the password never travels with the error.
void HabilitaPapelKorvaUser(platform::db::Connection& conexao);

// A session of its own on the business database of Database1 ("Data_Base"), for a module
// whose writes must commit by themselves whatever the shared connection's transaction holds
// (the connectors' call logs): opened with the parameters "SERVER NAME", "USER NAME" and
// "PASSWORD" of Database1 (a server address with the installation's DATABASE_PASSWORD), the
// login proved, the shared connection's schemas and routines registered, the role KORVA_USER
// enabled. Outside a transaction each statement commits by itself. Throws
// platform::db::Error("Não foi possível conectar ao banco de dados.") when there is no
// Database1 or it names no database, and the database's own error when the open or the login
// fails.
std::unique_ptr<platform::db::Connection> AbreSessaoPropria();

// The database link `link` known to the shared connection (docs/db.md, database links), its
// address the installation setting DBLINK_<LINK> (on the file, the other database's file; an
// empty one fails as the layer says); attached once.
void LigaBancoDoLink(const QString& link);

// The instance created at start-up; nullptr before it and after LibExit.
extern TDataModule_Library* DataModule_Library;
