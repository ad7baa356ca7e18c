#pragma once
// TF_Preview: the report preview window ("Visualização"). Execute gives the report to the
// viewer and shows the window modally, maximized; the report is generated once per
// showing, when the page box first takes the focus. Page buttons, the page box (Enter or
// leaving it goes to the page typed), the zoom list and printing act on the viewer.
// The caller owns the report and the window.
#include "platform/ui/Form.h"

#include <memory>

class QComboBox;
class QMenu;
namespace platform::report {
class Report;
class ReportViewer;
} // namespace platform::report
namespace platform::ui {
class Label;
class MenuItem;
class SpeedButton;
class TNumEdit;
} // namespace platform::ui

class TF_Preview : public platform::ui::Form {
public:
    explicit TF_Preview(QWidget* owner = nullptr);
    ~TF_Preview() override;

    void Execute(platform::report::Report& Report);

    void FormShow();
    void NumEdit1Enter();
    void NumEdit1Exit();
    void NumEdit1KeyDown(int& key, Qt::KeyboardModifiers mods);
    void AdrockComboBox1Change();
    void B_ImprimeClick();
    // "Salvar PDF": the pages into the file the save dialog names; false when none is named.
    bool B_SalvaPdfClick();
    void B_SairClick();
    bool Executed() const { return m_executed; }

private:
    void vaiParaPaginaDigitada();
    bool m_executed = false;
    struct Private;
    std::unique_ptr<Private> d;
};
