#pragma once
// TF_DetailGrid5: the variant-5 record editor. The same save protocol, rights and consult
// mode as TF_DetailGrid2 (TF_DetailGridComum), with these differences: Novo and Grava are
// plain operations; the pending exit of the active control (any control) runs in "&Novo",
// "&Grava" and the close, not inside Grava; ExcluiRegistro asks only when Pergunta is set
// (else it goes on when Retorno is Yes); the questions follow the user-interface language.
#include "shell/C_DetailGridComum.h"

namespace platform::ui {
class GridColumn;
class LanguageTable;
} // namespace platform::ui

class TF_DetailGrid5 : public TF_DetailGridComum {
public:
    explicit TF_DetailGrid5(QWidget* owner = nullptr, const QString& name = QStringLiteral("F_DetailGrid5"));
    ~TF_DetailGrid5() override;

    void ExcluiRegistro(platform::db::Query& MTable, bool Pergunta = true,
                        platform::ui::ModalResult Retorno = platform::ui::ModalResult::None);

    void Novo();
    void Grava();
    void CliqueTitulo(platform::ui::GridColumn& Column);

protected:
    void novoDaVariante() final { TF_DetailGrid5::Novo(); }
    void gravaDaVariante() final { TF_DetailGrid5::Grava(); }
    QString perguntaGravar() const final;

private:
    platform::ui::LanguageTable* siLang_F_DetailGrid5 = nullptr;
};
