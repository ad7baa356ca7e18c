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

namespace platform::db { class Database; }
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

// The instance created at start-up; nullptr before it and after LibExit.
extern TDataModule_Library* DataModule_Library;
