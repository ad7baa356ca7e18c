#pragma once
// TF_Consult_Form5: the base of consultation windows. "&Localizar" takes the focus away
// from the current control (its exit handler runs); derived windows bind their search to
// the button and call B_LocalizaClick first. CliqueTitulo sorts the grid's query by the
// clicked column between the SQL markers.
#include "shell/C_Form5.h"

#include <memory>

class QPrintDialog;
namespace platform::ui {
class GridColumn;
}

class TF_Consult_Form5 : public TF_Single_Form5 {
public:
    explicit TF_Consult_Form5(QWidget* owner = nullptr, const QString& name = QStringLiteral("F_Consult_Form5"));
    ~TF_Consult_Form5() override;

    void B_LocalizaClick();
    void CliqueTitulo(platform::ui::GridColumn& Column);

protected:
    platform::ui::SpeedButton* B_Localiza() const;
    platform::ui::SpeedButton* b_detalhe() const;
    platform::ui::SpeedButton* b_imprime() const;
private:
    struct Private;
    std::unique_ptr<Private> d;
};
