/*
 * Appends a separator one pixel high to the tool bar panel, whose layout the base constructor has
 * already built.
 */
#include "shell/C_Global_Form5.h"

#include "platform/ui/Controls.h"

#include <QLayout>

TF_Global_Form5::TF_Global_Form5(QWidget* owner, const QString& name) : TF_Global_Form(owner, name)
{
    auto* sep = new platform::ui::Panel(Panel_ToolBar(), QStringLiteral("Panel_Separator_1"));
    sep->setFixedHeight(1);
    Panel_ToolBar()->layout()->addWidget(sep);
}

TF_Global_Form5::~TF_Global_Form5() = default;
