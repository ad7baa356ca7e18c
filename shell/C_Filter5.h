/*
 * Declares a modal dialog base whose two buttons close through the same private step and differ
 * only in the modal result; derived dialogs can reach the client area and the OK button.
 */
#pragma once
// TFilter5: see C_Filter.h.
#include "platform/ui/Form.h"

#include <memory>

namespace platform::ui {
class SpeedButton;
}

class TFilter5 : public platform::ui::Form {
public:
    explicit TFilter5(QWidget* owner = nullptr, const QString& name = QStringLiteral("Filter5"));
    ~TFilter5() override;

    void SpeedButton2Click();   // OK
    void SpeedButton1Click();   // Cancel
    QWidget* Cliente() const { return m_cliente; }

private:
    void fecha(platform::ui::ModalResult resultado);
    QWidget* m_cliente = nullptr;
protected:
    platform::ui::SpeedButton* SpeedButton2() const;
private:
    struct Private;
    std::unique_ptr<Private> d;
};
