#pragma once
// What the base windows share: the tool bar furniture, the rights of the current window,
// the consult-mode table of the record editors, the wait cursor and the SQL-text helpers
// of the markers "/* Clausula WHERE */" and "/* Clausula ORDER BY */".
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class QMenu;
class QObject;
class QWidget;
class QKeySequence;

namespace platform::db {
class Query;
}
namespace platform::ui {
class Form;
class MenuItem;
class Panel;
class SpeedButton;
} // namespace platform::ui

inline const QString MarcadorWhere = QStringLiteral("/* Clausula WHERE */");
inline const QString MarcadorOrderBy = QStringLiteral("/* Clausula ORDER BY */");

// The rights of the current window from the session package (null counts as 0; 1 denies).
struct DireitosJanela {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};
DireitosJanela LeDireitosJanela();
// Makes `janela` the window whose rights the session package answers.
void DefineJanelaDireitos(const QString& janela);

// Messages of the actions refused for lack of a right (warning, then the silent abort).
[[noreturn]] void RecusaSemDireito(const QString& acao);

// Tool bar at the top of a window: Panel_ToolBar holding Panel_TopToolBar, ToolBar1 and
// Bevel_Panel; below it the client area where derived windows put their controls.
struct BarraJanela {
    platform::ui::Panel* Panel_ToolBar = nullptr;
    platform::ui::Panel* Panel_TopToolBar = nullptr;
    platform::ui::Panel* ToolBar1 = nullptr;
    QWidget* Bevel_Panel = nullptr;
    QWidget* Cliente = nullptr;
};
BarraJanela MontaBarra(platform::ui::Form* janela);
platform::ui::SpeedButton* BotaoBarra(const BarraJanela& barra, const QString& nome, const QString& titulo,
                                      const QString& dica);
// A separator of the tool bar (a ToolButtonN of the original).
void SeparadorBarra(const BarraJanela& barra, const QString& nome);
// A menu entry owned by the window, in `menu`, with its shortcut active on the window.
platform::ui::MenuItem* ItemMenu(platform::ui::Form* janela, QMenu* menu, const QString& nome,
                                 const QString& titulo, const QKeySequence& atalho);
QMenu* MenuJanela(platform::ui::Form* janela, const QString& nome);
// Connects a click behind the firewall.
void AoClicar(platform::ui::SpeedButton* botao, QObject* contexto, std::function<void()> f);
void AoClicar(platform::ui::MenuItem* item, QObject* contexto, std::function<void()> f);
// Esc anywhere in the dialog runs cancela (behind the firewall), as its cancel button.
void EscCancela(platform::ui::Form* dialogo, std::function<void()> cancela);

// The hourglass for the time of a scope (restored also on failure).
class CursorEspera {
public:
    CursorEspera();
    ~CursorEspera();
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

// ---- consult mode of the record editors

struct TSavedObject {
    QObject* SavedObject = nullptr;
    QString SavedClass;
    bool Enabled = false;
    bool ReadOnly = false;
    std::function<void()> OnShow;   // entry 0: the window's show handler
};
using TSavedObjects = std::array<TSavedObject, 513>;

// Locks every "TSpeedButton" (except B_Sair), "TMenuItem" (except Sair1) and "TDBGrid" of
// the window, recording each from entry `inicio` on; returns the entries in use. A window
// with more than 512 such controls keeps the rest unlocked and unrecorded.
int AplicaModoConsulta(platform::ui::Form& janela, TSavedObjects& salvos, int inicio);
// Puts back the recorded states of entries 1 .. count - 1.
void RestauraModoConsulta(TSavedObjects& salvos, int count);

// ---- SQL text

// A name as a double-quoted identifier, inner double quotes doubled.
QString NomeEntreAspas(const QString& nome);
// The text of the lines up to (not including) the last line holding `marcador`; -1 when
// there is none.
int UltimaLinhaCom(const QStringList& linhas, const QString& marcador);
int PrimeiraLinhaCom(const QStringList& linhas, const QString& marcador);

// Title-click sort of the variant-5 windows: the last ORDER BY marker line and what follows
// go; a WHERE marker line is added when the rule asks for it; then the marker and
// "ORDER BY" + the quoted field (+ " " + direcao when given); the query is opened.
enum class RegraMarcadorWhere {
    SemMarcadorOrdem,   // added when the statement had no ORDER BY marker
    SemMarcadorWhere    // added when the statement holds no WHERE marker anywhere
};
void OrdenaPeloTitulo5(platform::db::Query& q, const QString& campo, RegraMarcadorWhere regra,
                       const QString& direcao = {});
// The query behind a grid (its data source's dataset), nullptr when it is not a query.
platform::db::Query* ConsultaDaGrade(const QWidget* grade);
