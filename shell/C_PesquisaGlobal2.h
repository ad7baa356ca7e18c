#pragma once
// TF_PesquisaGlobal2 (and, in C_PesquisaGlobal5.h, TF_PesquisaGlobal5): search dialogs that
// wrap the caller's statement as
//   SELECT * FROM ( / <SQL> / ) / "/* Clausula WHERE */" / "/* Clausula ORDER BY */"
// and narrow it by column, operator, case mode and value. The column is one of the
// statement's own fields (as a quoted name) and the value always travels as the bound
// parameter VALOR_PESQUISA. Open returns the value of column ResultField (1-based) of the
// chosen row, or a null QVariant on cancel.
//
// The caller's statement may carry parameters of its own (":codigo_empresa"): Open takes
// their values by name and binds them at every open of the dialog's query (the first one,
// each search of the bar and each sort by a title), so a value of the caller never goes
// into the SQL text. A parameter of the statement given no value, or a value given for a
// parameter the statement lacks, fails the search with the database layer's error.
#include "shell/SobDemanda.h"
#include "platform/ui/Form.h"
#include "shell/C_PesquisaComum.h"

#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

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

// The values of the named parameters of a search's own statement, by name (without ':').
using ParametrosPesquisa = std::vector<std::pair<QString, QVariant>>;

// What the search dialogs by column share: the bar, the wrapped statement, the search
// between the markers and the title-click sort.
class TPesquisaPorColuna : public platform::ui::Form, public PainelPorColuna {
public:
    ~TPesquisaPorColuna() override;

    void Pesquisa();                          // the search of the bar
    void CliqueTitulo(platform::ui::GridColumn& Column);
    void B_OKClick();
    void B_CancelaClick();
    void FormShow();

    platform::db::Query& Query();
    platform::ui::Grid* DBGrid1() const;   // the rows found, for a caller that paints them

protected:
    TPesquisaPorColuna(QWidget* owner, const QString& name, const QStringList& operadores);
    // Wraps the statement, opens it and prepares the bar; the dialog then runs modally.
    QVariant abre(const QString& sql, int resultField, int defaultField, int defaultOperator, pgStyle style,
                  const QString& orderField, bool ocultaRowid, const ParametrosPesquisa& parametros = {});
    // After a search: variant 5 closes on exactly one row.
    virtual void depoisDaPesquisa() {}
    void montaColunas();
    bool aceito() const { return m_ok; }
    platform::ui::SpeedButton* B_OK() const;

    QWidget* m_cliente = nullptr;
    bool m_ocultaRowid = false;

private:
    // The statement's text put in place with the caller's values bound and VALOR_PESQUISA's
    // when the bar searches.
    void poeTexto(const QStringList& linhas, const QString* valorPesquisa);
    ParametrosPesquisa m_parametros;
    bool m_ok = false;
    struct Private;
    std::unique_ptr<Private> d;
};

class TF_PesquisaGlobal2 : public TPesquisaPorColuna {
public:
    explicit TF_PesquisaGlobal2(QWidget* owner = nullptr);
    ~TF_PesquisaGlobal2() override;

    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);
    // The same on a statement with parameters of its own, bound to Parametros.
    QVariant Open(const QString& SQL, const ParametrosPesquisa& Parametros, int ResultField, int DefaultField,
                  int DefaultOperator, pgStyle Style);
    void B_PesquisaClick() { Pesquisa(); }

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Built the first time a search runs (shell/SobDemanda.h).
extern SobDemanda<TF_PesquisaGlobal2> F_PesquisaGlobal2;
