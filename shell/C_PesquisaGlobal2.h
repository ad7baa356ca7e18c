#pragma once
// TF_PesquisaGlobal2 (and, in C_PesquisaGlobal5.h, TF_PesquisaGlobal5): search dialogs that
// wrap the caller's statement as
//   SELECT * FROM ( / <SQL> / ) / "/* Clausula WHERE */" / "/* Clausula ORDER BY */"
// and narrow it by column, operator, case mode and value. The column is one of the
// statement's own fields (as a quoted name) and the value always travels as the bound
// parameter VALOR_PESQUISA. Open returns the value of column ResultField (1-based) of the
// chosen row, or a null QVariant on cancel.
#include "platform/ui/Form.h"
#include "shell/C_PesquisaComum.h"

#include <QVariant>
#include <memory>

class QComboBox;
class QLineEdit;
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

enum class pgStyle { pgSingle, pgWordSearch };

// What the search dialogs by column share: the bar, the wrapped statement, the search
// between the markers and the title-click sort.
class TPesquisaPorColuna : public platform::ui::Form, public PainelPorColuna {
public:
    ~TPesquisaPorColuna() override;

    // The comparison for an operator name and a value: "LIKE :VALOR_PESQUISA" or
    // "<op> :VALOR_PESQUISA"; *ligado receives the value to bind (patterns made here).
    static QString Predicado(const QString& operador, const QString& valor, QString* ligado);

    void Pesquisa();                          // the search of the bar
    void CliqueTitulo(platform::ui::GridColumn& Column);
    void B_OKClick();
    void B_CancelaClick();
    void FormShow();

    int ResultField = 1;
    bool WordSearch = false;
    QWidget* TableForm = nullptr;

    std::unique_ptr<platform::db::Query> Query;
    platform::ui::Grid* DBGrid1 = nullptr;
    platform::ui::SpeedButton* B_OK = nullptr;
    platform::ui::SpeedButton* B_Cancela = nullptr;
    platform::ui::SpeedButton* B_Tabela = nullptr;
    QMenu* PopupMenu1 = nullptr;
    platform::ui::MenuItem* Pesquisar1 = nullptr;
    platform::ui::MenuItem* Cancela1 = nullptr;

protected:
    TPesquisaPorColuna(QWidget* owner, const QString& name, const QStringList& operadores);
    // Wraps the statement, opens it and prepares the bar; the dialog then runs modally.
    QVariant abre(const QString& sql, int resultField, int defaultField, int defaultOperator, pgStyle style,
                  const QString& orderField, bool ocultaRowid);
    // After a search: variant 5 closes on exactly one row.
    virtual void depoisDaPesquisa() {}
    void montaColunas();
    bool aceito() const { return m_ok; }

    QWidget* m_cliente = nullptr;
    bool m_ocultaRowid = false;

private:
    std::unique_ptr<platform::db::DataSource> m_ds;
    bool m_ok = false;
};

class TF_PesquisaGlobal2 : public TPesquisaPorColuna {
public:
    explicit TF_PesquisaGlobal2(QWidget* owner = nullptr);
    ~TF_PesquisaGlobal2() override;

    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);
    void B_PesquisaClick() { Pesquisa(); }

    platform::ui::Button* B_Pesquisa = nullptr;
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
