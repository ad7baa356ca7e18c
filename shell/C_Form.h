#pragma once
// TF_Single_Form: a single window with the exit button B_Sair (its close protocol runs once
// per click), Esc through Sair1, Enter moving through every control (memos included) and
// the current window name kept in NomeFormularioAtual while it is shown.
#include "shell/C_Global_Form.h"

#include <memory>

class QMenu;

class TF_Single_Form : public TF_Global_Form {
public:
    explicit TF_Single_Form(QWidget* owner = nullptr, const QString& name = QStringLiteral("F_Single_Form"));
    ~TF_Single_Form() override;

    void B_SairClick() override;          // the inherited close, then close
    void Sair1Click();
    void FormCreate();
    void FormShow();
    void FormDestroy();

protected:
    platform::ui::SpeedButton* B_Sair() const;
private:
    struct Private;
    std::unique_ptr<Private> d;
};
