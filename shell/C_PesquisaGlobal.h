#pragma once
// TF_PesquisaGlobal: the search dialog on the caller's own statement. The caller fills
// Query's SQL (and its parameters), sets ResultField (1-based) and WordSearch, and calls
// Open: the value of that column of the chosen row, or a null QVariant on cancel. With
// WordSearch the statement must hold a text parameter named WordSearch in a LIKE
// condition; the search bar fills it with the upper-cased pattern of the chosen mode.
// Title clicks sort the statement (toggling ascending and descending).
#include "shell/SobDemanda.h"
#include "platform/ui/Form.h"

#include <QVariant>
#include <memory>
#include <vector>

class QMenu;
namespace platform::db {
class DataSource;
class Query;
} // namespace platform::db
namespace platform::ui {
class Button;
class Grid;
class GridColumn;
class MenuItem;
class Panel;
class RadioButton;
class SpeedButton;
} // namespace platform::ui
class QLineEdit;

class TF_PesquisaGlobal : public platform::ui::Form {
public:
    explicit TF_PesquisaGlobal(QWidget* owner = nullptr);
    ~TF_PesquisaGlobal() override;

    QVariant Open();
    QVariant GetResults(int index) const;   // 1-based column of the last row chosen with OK

    void B_PesquisaClick();
    void B_OKClick();
    void B_CancelaClick();
    void OrdenaConsultaGrid(platform::ui::GridColumn& Column);

    void setResultField(int campo);
    void setWordSearch(bool palavra);

    platform::db::Query& Query();

private:
    void montaColunas();
    std::vector<QVariant> m_results;
    bool m_ok = false;
    struct Private;
    std::unique_ptr<Private> d;
};

// Built the first time a search runs (shell/SobDemanda.h).
extern SobDemanda<TF_PesquisaGlobal> F_PesquisaGlobal;
