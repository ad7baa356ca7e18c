#pragma once
// TF_DetailGridComum: what the record editors TF_DetailGrid2 and TF_DetailGrid5 share. A
// browse window hands the editor the query whose current row is created (NovoRegistro),
// changed or viewed (AlteraRegistro), deleted (ExcluiRegistro) or only viewed
// (ConsultaRegistro); the editor shows itself modally and saves the row through the query's
// cached updates inside a transaction:
//   post, apply the cached updates, OnCommit(false), commit, then clear the cached updates;
//   on any error: rollback, the row back in edit with its updates pending, and the error
//   raised again. A transaction the caller opened is committed or rolled back with the row.
// Rights are read at every NovoRegistro, AlteraRegistro and ExcluiRegistro; an action the
// user has no right to is refused with a warning and the silent abort. A user without the
// update right gets the window in consult mode (buttons, menu entries and data grids
// locked) until the next NovoRegistro.
// Where the two editors differ, VarianteDetalhe names the difference; the questions and
// the variant's own Novo and Grava come through the hooks below.
#include "platform/ui/Form.h"
#include "shell/C_Comum.h"

#include <QKeySequence>
#include <QStringList>
#include <functional>
#include <memory>

class QMenu;
namespace platform::db {
class Query;
}

struct VarianteDetalhe {
    // Tool-bar hints of "&Novo", "&Grava" and "&Sair".
    QString dicaNovo;
    QString dicaGrava;
    QString dicaSair;
    bool separadoresBarra = false;        // Template_Separator1/2 between the buttons
    bool separadorAntesSair = false;      // a separator before "&Sair" in the pop-up menu
    QKeySequence atalhoModifica;          // "&Modifica" of the detail-grid menu
    // The pending exit of the active control: in "&Novo", "&Grava" and the close (true),
    // or inside the save itself (false).
    bool saidaPendenteNasAcoes = false;
    // ExecutaOnExit takes the focus from any control (true) or gives it back only to a
    // data-aware edit box (false).
    bool saidaDeQualquerControle = false;
    // After ConsultaRegistro: save and new back to their earlier state (true) or enabled.
    bool consultaRestauraEstado = false;
    // NovoRegistro takes the query before the rights are read (true) or after.
    bool tabelaAntesDosDireitos = false;
    // FirstTabField: the active control at creation, focused when it can take the focus
    // (true); or set by the derived window, focused when enabled, errors swallowed (false).
    bool primeiroCampoAtivo = false;
};

class TF_DetailGridComum : public platform::ui::Form {
public:
    ~TF_DetailGridComum() override;

    // Entry points; NovoRegistro, AlteraRegistro and ConsultaRegistro show the window modally.
    void NovoRegistro(platform::db::Query& MTable);
    void AlteraRegistro(platform::db::Query& MTable);
    void ConsultaRegistro(platform::db::Query& MTable);

    void Altera();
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

    platform::db::Query* MainTable() const;
    void setMainTable(platform::db::Query* tabela);
    bool NO_Insert() const;
    bool NO_Update() const;
    std::function<void(bool)> OnCommit;
    std::function<void()> OnCancel;

    int SavedObjectsCount() const { return m_savedCount; }
    QWidget* Cliente() const { return m_barra.Cliente; }

    // "&Novo", "&Grava", "&Sair" of the tool bar and "&Novo" of its menu: the tabs and the
    // close rules of an editor lock and unlock them.
    platform::ui::SpeedButton* B_Novo() const;
    platform::ui::SpeedButton* B_Grava() const;
    platform::ui::SpeedButton* B_Sair() const;
    platform::ui::MenuItem* Novo1() const;

    // The window showed another record while on screen (its "Novo" ran the show handler
    // again): what the record holds now is what it shows, as the first activation of a
    // showing records it; closing asks only about what the user changes after.
    void RegistroMostradoAgora();

protected:
    TF_DetailGridComum(QWidget* owner, const QString& name, VarianteDetalhe variante);

    // The tool bar's pop-up menu (PopupMenu1) and the detail grids' menu (PopupMenu2).
    QMenu* PopupMenu1() const;
    platform::ui::MenuItem* Grava1() const;
    platform::ui::MenuItem* Sair1() const;
    QMenu* PopupMenu2() const;
    platform::ui::MenuItem* Adiciona1() const;
    platform::ui::MenuItem* Modifica1() const;
    platform::ui::MenuItem* Exclui1() const;
    // The control focused when the window shows (VarianteDetalhe::primeiroCampoAtivo).
    QWidget* FirstTabField() const;
    void setFirstTabField(QWidget* campo);

    const BarraJanela& barra() const { return m_barra; }
    bool saveObjectsNow() const { return m_saveNow; }

    // The save of MainTable (rights, transaction, cached updates) as described above.
    void gravaRegistro();
    // The delete of MTable's current row once the rights allow it and resposta() is Yes.
    void excluiRegistro(platform::db::Query& MTable, const std::function<platform::ui::ModalResult()>& resposta);

    // The variant's Novo and Grava, as the buttons and entry points call them.
    virtual void novoDaVariante() = 0;
    virtual void gravaDaVariante() = 0;
    // The close question "save the changed row?".
    virtual QString perguntaGravar() const = 0;
    // MainTable in edit holds what the window showed (after every show step): a window with
    // a close of its own asks only about what the user changed since.
    bool registroComoMostrado() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
    void leDireitos();
    void cancelaPendente();
    // The row as the window showed it (after every show step), so that closing asks only
    // about what the user changed since.
    void guardaRegistroMostrado();
    bool m_guardarAoAtivar = false;
    bool m_temRegistroMostrado = false;
    QStringList m_registroMostrado;
    VarianteDetalhe m_variante;
    BarraJanela m_barra;
    TSavedObjects m_saved;
    int m_savedCount = 0;
    bool m_saveNow = false;
};
