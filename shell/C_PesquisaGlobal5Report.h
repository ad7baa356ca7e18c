#pragma once
// TF_PesquisaGlobal5Report: the search dialog configured by parametrosPesquisa. Beyond the
// column, operator and value search of TF_PesquisaGlobal5 (the value bound), it can let the
// user tick several rows (the statement then starts with a numeric column SEL) and filter
// by an active flag column (1 active, 0 inactive; the statement's last column). Open
// returns a new list of the chosen values as texts, or nullptr on cancel or on any failure
// inside it (not shown). The parameters go back to their defaults after every Open.
#include "shell/SobDemanda.h"
#include "platform/ui/Form.h"
#include "shell/C_PesquisaComum.h"
#include "shell/C_PesquisaGlobal2.h"

#include <QStringList>
#include <QVariant>
#include <memory>

class QComboBox;
class QLineEdit;
namespace platform::db {
class DataSource;
class Query;
} // namespace platform::db
namespace platform::ui {
class Button;
class CheckBox;
class Grid;
class GridColumn;
class Panel;
class RadioButton;
class SpeedButton;
class MenuItem;
} // namespace platform::ui

struct TParametrosPesquisa {
    QString Sql;
    QVariant ResultField = 1;
    QVariant DefaultField = 2;
    QVariant DefaultOperator = 3;
    QString nomeCampoAtivo;
    pgStyle Style = pgStyle::pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};

class TF_PesquisaGlobal5Report : public platform::ui::Form, public PainelPorColuna {
public:
    explicit TF_PesquisaGlobal5Report(QWidget* owner = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    std::unique_ptr<QStringList> Open();
    void RestauraParametrosPesquisa();
    void MontaConsultaPesquisa();
    void B_LocalizaClick();                 // the search (also F3, Enter, the active boxes)
    void B_OKClick();
    void B_CancelaClick();
    void cxGrid1DblClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();

    TParametrosPesquisa& parametrosPesquisa();

    platform::db::Query& Query();

private:
    void pesquisa(bool mostrando);
    void marca(int modo);
    void AjustaColunas();
    bool m_ok = false;
    bool m_multipla = false;
    bool m_poucasColunas = false;   // up to three columns: fitted to the grid's width
    struct Private;
    std::unique_ptr<Private> d;
};

// Built the first time a search needs it (shell/SobDemanda.h).
extern SobDemanda<TF_PesquisaGlobal5Report> F_PesquisaGlobal5Report;
