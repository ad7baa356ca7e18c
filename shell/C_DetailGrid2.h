#pragma once
// TF_DetailGrid2: the base of the record editors. A browse window hands it the query whose
// current row is created (NovoRegistro), changed or viewed (AlteraRegistro), deleted
// (ExcluiRegistro) or only viewed (ConsultaRegistro); the editor shows itself modally and
// saves the row through the query's cached updates inside a transaction (Grava):
//   post, apply the cached updates, OnCommit(false), commit, then clear the cached updates;
//   on any error: rollback, the row back in edit with its updates pending, and the error
//   raised again. A transaction the caller opened is committed or rolled back with the row.
// Rights are read at every NovoRegistro, AlteraRegistro and ExcluiRegistro; an action the
// user has no right to is refused with a warning and the silent abort. A user without the
// update right gets the window in consult mode (buttons, menu entries and data grids
// locked) until the next NovoRegistro.
#include "platform/ui/Form.h"
#include "shell/C_Comum.h"

#include <functional>

class QMenu;
namespace platform::db {
class Query;
}

class TF_DetailGrid2 : public platform::ui::Form {
public:
    explicit TF_DetailGrid2(QWidget* owner = nullptr, const QString& name = QStringLiteral("F_DetailGrid2"));
    ~TF_DetailGrid2() override;

    // Entry points; all but ExcluiRegistro show the window modally.
    void NovoRegistro(platform::db::Query& MTable);
    void AlteraRegistro(platform::db::Query& MTable);
    void ExcluiRegistro(platform::db::Query& MTable);
    void ConsultaRegistro(platform::db::Query& MTable);

    virtual void Novo();                 // base: insert a row into MainTable
    void Altera();
    virtual void Grava();                // the save protocol
    void Cancela();                      // discards MainTable's pending cached updates
    void ExecutaOnExit();

    void B_NovoClick();
    void B_GravaClick();
    void B_SairClick();
    void Novo1Click();
    void Grava1Click();
    void Sair1Click();
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose(platform::ui::CloseAction& Action);

    platform::db::Query* MainTable = nullptr;
    platform::ui::ModalResult ButtonResult = platform::ui::ModalResult::None;
    QWidget* FirstTabField = nullptr;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    std::function<void(bool)> OnCommit;
    std::function<void()> OnCancel;
    QString LogKorva;

    int SavedObjectsCount() const { return m_savedCount; }
    bool SaveObjectsNow() const { return m_saveNow; }
    QWidget* Cliente() const { return m_barra.Cliente; }

    platform::ui::SpeedButton* B_Novo = nullptr;
    platform::ui::SpeedButton* B_Grava = nullptr;
    platform::ui::SpeedButton* B_Sair = nullptr;
    QMenu* PopupMenu1 = nullptr;
    platform::ui::MenuItem* Novo1 = nullptr;
    platform::ui::MenuItem* Grava1 = nullptr;
    platform::ui::MenuItem* Sair1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    platform::ui::MenuItem* Adiciona1 = nullptr;
    platform::ui::MenuItem* Modifica1 = nullptr;
    platform::ui::MenuItem* Exclui1 = nullptr;

protected:
    const BarraJanela& barra() const { return m_barra; }

private:
    void leDireitos();
    void cancelaPendente();
    BarraJanela m_barra;
    TSavedObjects m_saved;
    int m_savedCount = 0;
    bool m_saveNow = false;
};
