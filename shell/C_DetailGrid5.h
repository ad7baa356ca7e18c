#pragma once
// TF_DetailGrid5: the variant-5 record editor. The same save protocol, rights and consult
// mode as TF_DetailGrid2, with these differences: Novo and Grava are plain operations;
// the pending exit of the active control (any control) runs in "&Novo", "&Grava" and the
// close, not inside Grava; ExcluiRegistro asks only when Pergunta is set (else it goes on
// when Retorno is Yes); the questions follow the user-interface language.
#include "platform/ui/Form.h"
#include "shell/C_Comum.h"

#include <functional>

class QMenu;
namespace platform::db {
class Query;
}
namespace platform::ui {
class GridColumn;
class LanguageTable;
} // namespace platform::ui

class TF_DetailGrid5 : public platform::ui::Form {
public:
    explicit TF_DetailGrid5(QWidget* owner = nullptr, const QString& name = QStringLiteral("F_DetailGrid5"));
    ~TF_DetailGrid5() override;

    void NovoRegistro(platform::db::Query& MTable);
    void AlteraRegistro(platform::db::Query& MTable);
    void ExcluiRegistro(platform::db::Query& MTable, bool Pergunta = true,
                        platform::ui::ModalResult Retorno = platform::ui::ModalResult::None);
    void ConsultaRegistro(platform::db::Query& MTable);

    void Novo();
    void Altera();
    void Grava();
    void Cancela();
    void ExecutaOnExit();
    void CliqueTitulo(platform::ui::GridColumn& Column);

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
    platform::ui::LanguageTable* siLang_F_DetailGrid5 = nullptr;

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
