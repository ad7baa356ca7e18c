#pragma once
// TFilter and TFilter5: bases of the modal dialogs that ask a few parameters before an
// action. TFilter: OK and Cancel only close (a derived dialog that must know which was
// chosen binds its own OK handler); Enter moves to the next control and leaves memos
// their Enter. TFilter5 (C_Filter5.h): OK and Cancel first run the exit of the focused
// control, then close with the result OK or Cancel; Enter moves on, memos included.
#include "platform/ui/Form.h"

#include <memory>

namespace platform::ui {
class SpeedButton;
}

class TFilter : public platform::ui::Form {
public:
    explicit TFilter(QWidget* owner = nullptr, const QString& name = QStringLiteral("Filter"));
    ~TFilter() override;

    virtual void B_OKClick();
    virtual void B_CancelaClick();
    QWidget* Cliente() const { return m_cliente; }

private:
    QWidget* m_cliente = nullptr;
    struct Private;
    std::unique_ptr<Private> d;
};
