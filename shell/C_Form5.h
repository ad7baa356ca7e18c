#pragma once
// TF_Single_Form5: the variant-5 single window. "&Sair" and Esc close once; Enter moves to
// the next control and leaves memos their own Enter.
#include "shell/C_Global_Form5.h"

#include <memory>

class QMenu;

class TF_Single_Form5 : public TF_Global_Form5 {
public:
    explicit TF_Single_Form5(QWidget* owner = nullptr, const QString& name = QStringLiteral("F_Single_Form5"));
    ~TF_Single_Form5() override;

    void B_SairClick() override;
    void Sair1Click();
    void FormCreate();
    void FormShow();
    void FormDestroy();

protected:
    platform::ui::SpeedButton* B_Sair() const;
    QMenu* PopupMenu1() const;
    platform::ui::MenuItem* Sair1() const;
private:
    struct Private;
    std::unique_ptr<Private> d;
};
