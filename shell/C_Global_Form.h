#pragma once
// TF_Global_Form: the plainest window, a white tool bar at the top (Panel_ToolBar with
// Panel_TopToolBar, ToolBar1 and Bevel_Panel) over the client area of the derived window.
#include "platform/ui/Form.h"
#include "shell/C_Comum.h"

class TF_Global_Form : public platform::ui::Form {
public:
    explicit TF_Global_Form(QWidget* owner = nullptr, const QString& name = QStringLiteral("F_Global_Form"));
    ~TF_Global_Form() override;

    virtual void B_SairClick();          // closes the window

    platform::ui::Panel* Panel_ToolBar() const { return m_barra.Panel_ToolBar; }
    platform::ui::Panel* ToolBar1() const { return m_barra.ToolBar1; }
    // Where derived windows put their controls (it has a vertical layout).
    QWidget* Cliente() const { return m_barra.Cliente; }

protected:
    const BarraJanela& barra() const { return m_barra; }
    // Set by B_SairClick once it ran the close protocol, so that a derived exit that also
    // closes does not ask the window's close questions a second time.
    bool m_fechamentoTentado = false;

private:
    BarraJanela m_barra;
};
