#pragma once
// TF_Global_Form5: the variant-5 plain window (tool bar with Panel_Separator_1), no
// behaviour of its own.
#include "shell/C_Global_Form.h"

class TF_Global_Form5 : public TF_Global_Form {
public:
    explicit TF_Global_Form5(QWidget* owner = nullptr, const QString& name = QStringLiteral("F_Global_Form5"));
    ~TF_Global_Form5() override;
};
