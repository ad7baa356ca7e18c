#pragma once
// What the search dialogs (TF_PesquisaGlobal, TF_PesquisaGlobal2/5, TF_PesquisaGlobal5Report)
// share: the tool bar with "&OK", "&Cancela" and the hidden "&Tabela"; the read-only data
// grid whose double click and Enter choose the row; the choice itself; and, for the
// dialogs that search by column, the search bar and the WHERE it writes between the markers.
#include "shell/C_Comum.h"

#include <QStringList>
#include <functional>

class QComboBox;
class QLineEdit;
class QMenu;
namespace platform::db {
class DataSource;
}
namespace platform::ui {
class Form;
class Grid;
class Panel;
class RadioButton;
} // namespace platform::ui

struct BotoesPesquisa {
    BarraJanela barra;
    platform::ui::SpeedButton* B_OK = nullptr;
    platform::ui::SpeedButton* B_Cancela = nullptr;
    platform::ui::SpeedButton* B_Tabela = nullptr;
};

// The bar of a search dialog; aposCancela puts the dialog's own buttons after "&Cancela".
BotoesPesquisa MontaBotoesPesquisa(platform::ui::Form* janela,
                                   const std::function<void(const BarraJanela&)>& aposCancela = {});

// The read-only "TDBGrid" DBGrid1 on fonte, added to cliente's layout; a double click or
// Enter on it runs escolhe.
platform::ui::Grid* MontaGradePesquisa(QWidget* cliente, platform::db::DataSource* fonte,
                                       const std::function<void()>& escolhe);

struct MenuPesquisa {
    QMenu* PopupMenu1 = nullptr;
    platform::ui::MenuItem* Pesquisar1 = nullptr;   // F3: pesquisa
    platform::ui::MenuItem* Cancela1 = nullptr;     // Esc: cancela
};

// The pop-up menu of the search dialogs with a grid of rows.
MenuPesquisa MontaMenuPesquisa(platform::ui::Form* janela, std::function<void()> pesquisa,
                               std::function<void()> cancela);

// Widens every column of the search grid to its title and its longest text (so that the
// descriptions show whole) and the dialog, up to the screen's width, to show them all.
void AjustaColunasPesquisa(platform::ui::Form& janela, platform::ui::Grid& grade);

// OK (aceito) or Cancel: remembers the choice and ends the modal run when there is one.
void EscolhePesquisa(platform::ui::Form& janela, bool& escolhido, bool aceito);

// The search bar by column: field, operator, value and case mode ("&Maiúsculas" checked).
// The dialogs that search by column carry it as a base, so its controls are their members.
struct PainelPorColuna {
    platform::ui::Panel* Panel1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QLineEdit* Word_Search = nullptr;
    platform::ui::RadioButton* RadioMaiuscula = nullptr;
    platform::ui::RadioButton* RadioMinuscula = nullptr;
    platform::ui::RadioButton* RadioIdentico = nullptr;
};

// Builds Panel1 on cliente with the operators in ComboBox2; the caller adds it to the layout.
PainelPorColuna MontaPainelPorColuna(QWidget* cliente, const QStringList& operadores);

// The comparison for an operator name of the bar and a value: "LIKE :VALOR_PESQUISA" or
// "<op> :VALOR_PESQUISA"; *ligado receives the value to bind (patterns made here).
QString Predicado(const QString& operador, const QString& valor, QString* ligado);

// Replaces what stands between the WHERE marker and the ORDER BY marker of linhas (or puts
// it before the ORDER BY marker, else at the end) by the marker and the condition of the
// bar. The comparison is the bar's operator with the bound parameter VALOR_PESQUISA;
// returns the value to bind.
QString CondicaoPorColuna(QStringList& linhas, const PainelPorColuna& painel);
