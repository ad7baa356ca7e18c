/*
 * Builds the tool bar, menus and shortcuts of the base windows, reads the current window's rights,
 * locks and unlocks controls, and rewrites SQL text for title-click sorting. MontaBarra has to run
 * first, because BotaoBarra and SeparadorBarra append to the layout it installs in ToolBar1.
 * AplicaModoConsulta fills the caller's table with control states and RestauraModoConsulta replays
 * it, so both need the same table and the count the first one returned. Rights live in the
 * database session, where DefineJanelaDireitos chooses the window that LeDireitosJanela asks
 * about.
 */
#include "shell/C_Comum.h"

#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

using namespace platform;

// The query carries no window name, so the last DefineJanelaDireitos of the session decides whose
// rights come back. Each flag is compared with exactly 1; any other number leaves the action
// allowed.
DireitosJanela LeDireitosJanela()
{
    db::Query q;
    q.sql().add(QStringLiteral("SELECT NVL(korva.pkg_korva.get_NO_INSERT,0) NO_INSERT, "
                               "NVL(korva.pkg_korva.get_NO_UPDATE,0) NO_UPDATE, "
                               "NVL(korva.pkg_korva.get_NO_DELETE,0) NO_DELETE from DUAL"));
    q.open();
    DireitosJanela d;
    d.NO_Insert = q.fieldByName(QStringLiteral("NO_INSERT")).asInteger() == 1;
    d.NO_Update = q.fieldByName(QStringLiteral("NO_UPDATE")).asInteger() == 1;
    d.NO_Delete = q.fieldByName(QStringLiteral("NO_DELETE")).asInteger() == 1;
    return d;
}

void DefineJanelaDireitos(const QString& janela)
{
    db::Query q;
    q.sql().add(QStringLiteral("BEGIN korva.pkg_korva.set_janela(:janela); END;"));
    q.paramByName(QStringLiteral("janela")).setAsString(janela);
    q.execSQL();
}

// acao is an infinitive that completes the sentence: "incluir" gives "Usuário sem permissão para
// incluir registros nesta tela!". Control does not come back, so callers write their next step
// directly after the test of the right.
void RecusaSemDireito(const QString& acao)
{
    ui::dialogs().warning(QStringLiteral("Usuário sem permissão para %1 registros nesta tela!").arg(acao));
    db::abort();
}

BarraJanela MontaBarra(ui::Form* janela)
{
    BarraJanela b;
    auto* raiz = new QVBoxLayout(janela);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    b.Panel_ToolBar = new ui::Panel(janela, QStringLiteral("Panel_ToolBar"));
    b.Panel_ToolBar->setAutoFillBackground(true);
    ui::setBackground(b.Panel_ToolBar, Qt::white);
    auto* lp = new QVBoxLayout(b.Panel_ToolBar);
    lp->setContentsMargins(0, 0, 0, 0);
    lp->setSpacing(0);
    b.Panel_TopToolBar = new ui::Panel(b.Panel_ToolBar, QStringLiteral("Panel_TopToolBar"));
    b.ToolBar1 = new ui::Panel(b.Panel_TopToolBar, QStringLiteral("ToolBar1"));
    auto* lt = new QHBoxLayout(b.Panel_TopToolBar);
    lt->setContentsMargins(2, 2, 2, 2);
    lt->addWidget(b.ToolBar1);
    // The stretch takes the spare width, which keeps ToolBar1 and its buttons at the left edge.
    lt->addStretch();
    auto* lb = new QHBoxLayout(b.ToolBar1);
    lb->setContentsMargins(0, 0, 0, 0);
    lb->setSpacing(0);
    lp->addWidget(b.Panel_TopToolBar);
    auto* bevel = new QFrame(b.Panel_ToolBar);
    bevel->setObjectName(QStringLiteral("Bevel_Panel"));
    bevel->setFrameShape(QFrame::HLine);
    b.Bevel_Panel = bevel;
    lp->addWidget(bevel);
    raiz->addWidget(b.Panel_ToolBar);
    b.Cliente = new QWidget(janela);
    b.Cliente->setObjectName(QStringLiteral("Cliente"));
    // Installed as the layout of Cliente, so it is reached later through Cliente->layout().
    new QVBoxLayout(b.Cliente);
    // Stretch 1 against the tool bar's 0: extra window height goes to the client area.
    raiz->addWidget(b.Cliente, 1);
    return b;
}

ui::SpeedButton* BotaoBarra(const BarraJanela& barra, const QString& nome, const QString& titulo,
                            const QString& dica)
{
    auto* botao = new ui::SpeedButton(barra.ToolBar1, nome, titulo);
    botao->setToolTip(dica);
    botao->setMinimumSize(70, 26);
    // Tab reaches the tool bar (Space presses the button); a click leaves the focus where
    // it is, and the window's Enter rule passes over it.
    botao->setFocusPolicy(Qt::TabFocus);
    barra.ToolBar1->layout()->addWidget(botao);
    return botao;
}

void SeparadorBarra(const BarraJanela& barra, const QString& nome)
{
    auto* s = new QFrame(barra.ToolBar1);
    s->setObjectName(nome);
    s->setFrameShape(QFrame::VLine);
    barra.ToolBar1->layout()->addWidget(s);
}

QMenu* MenuJanela(ui::Form* janela, const QString& nome)
{
    auto* m = new QMenu(janela);
    m->setObjectName(nome);
    return m;
}

// The entry is added to the menu and to the window itself. The second is what makes the shortcut
// work while the popup menu is closed; removing it with removeAction leaves the entry in the menu
// only. A null menu gives an entry that acts by shortcut alone.
ui::MenuItem* ItemMenu(ui::Form* janela, QMenu* menu, const QString& nome, const QString& titulo,
                       const QKeySequence& atalho)
{
    auto* item = new ui::MenuItem(janela, nome, titulo, atalho);
    item->setShortcutContext(Qt::WindowShortcut);
    if (menu)
        menu->addAction(item);
    janela->addAction(item);
    return item;
}

// contexto bounds the life of the connection: once it is destroyed, Qt no longer calls f, so f may
// capture it by pointer.
void AoClicar(ui::SpeedButton* botao, QObject* contexto, std::function<void()> f)
{
    QObject::connect(botao, &QToolButton::clicked, contexto, [f = std::move(f)] { ui::firewall([&] { f(); }); });
}

void AoClicar(ui::MenuItem* item, QObject* contexto, std::function<void()> f)
{
    QObject::connect(item, &QAction::triggered, contexto, [f = std::move(f)] { ui::firewall([&] { f(); }); });
}

void EscCancela(ui::Form* dialogo, std::function<void()> cancela)
{
    auto* esc = new QAction(dialogo);
    esc->setObjectName(QStringLiteral("EscCancela"));
    esc->setShortcut(QKeySequence(Qt::Key_Escape));
    esc->setShortcutContext(Qt::WindowShortcut);
    dialogo->addAction(esc);
    QObject::connect(esc, &QAction::triggered, dialogo, [f = std::move(cancela)] { ui::firewall([&] { f(); }); });
}

// Qt stacks override cursors, so nested instances each remove just their own and the hourglass
// stays until the outermost scope ends.
CursorEspera::CursorEspera()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

CursorEspera::~CursorEspera()
{
    QApplication::restoreOverrideCursor();
}

// The result is one past the last entry written: with inicio 1 and three controls found, entries 1
// to 3 are filled and 4 is returned, which is the count RestauraModoConsulta expects.
int AplicaModoConsulta(ui::Form& janela, TSavedObjects& salvos, int inicio)
{
    int n = inicio;
    for (QObject* c : ui::components(&janela)) {
        const QString classe = ui::classIdentity(c);
        const bool botao = classe == QLatin1String("TSpeedButton") && c->objectName() != QLatin1String("B_Sair");
        const bool item = classe == QLatin1String("TMenuItem") && c->objectName() != QLatin1String("Sair1");
        const bool grade = classe == QLatin1String("TDBGrid");
        if (!botao && !item && !grade)
            continue;
        if (n >= int(salvos.size()))
            break;
        TSavedObject& s = salvos[size_t(n)];
        // Clears what an earlier use left, since only one of Enabled and ReadOnly is written
        // below.
        s = TSavedObject{};
        s.SavedObject = c;
        s.SavedClass = classe;
        if (botao) {
            auto* w = static_cast<QWidget*>(c);
            s.Enabled = ui::enabledFlag(w);
            w->setEnabled(false);
        } else if (item) {
            auto* a = static_cast<QAction*>(c);
            s.Enabled = a->isEnabled();
            a->setEnabled(false);
        } else {
            auto* w = static_cast<QWidget*>(c);
            s.ReadOnly = ui::isReadOnly(w);
            ui::setReadOnly(w, true);
        }
        ++n;
    }
    return n;
}

// Starts at 1 because entry 0 carries the show handler, which the caller restores. The table holds
// plain pointers, so the controls must still exist. Each entry is emptied once replayed, so a
// second call with the same table skips it.
void RestauraModoConsulta(TSavedObjects& salvos, int count)
{
    for (int i = 1; i < count && i < int(salvos.size()); ++i) {
        TSavedObject& s = salvos[size_t(i)];
        if (!s.SavedObject)
            continue;
        if (s.SavedClass == QLatin1String("TSpeedButton"))
            static_cast<QWidget*>(s.SavedObject)->setEnabled(s.Enabled);
        else if (s.SavedClass == QLatin1String("TMenuItem"))
            static_cast<QAction*>(s.SavedObject)->setEnabled(s.Enabled);
        else if (s.SavedClass == QLatin1String("TDBGrid"))
            ui::setReadOnly(static_cast<QWidget*>(s.SavedObject), s.ReadOnly);
        s = TSavedObject{};
    }
}

// For example, A"B becomes "A""B". Oracle matches a quoted name by exact case, so the field name
// must be spelled as the result column is.
QString NomeEntreAspas(const QString& nome)
{
    QString n = nome;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Gives the index of the line, not its text. A marker inside a longer line counts too.
int UltimaLinhaCom(const QStringList& linhas, const QString& marcador)
{
    for (int i = int(linhas.size()) - 1; i >= 0; --i)
        if (linhas[i].contains(marcador))
            return i;
    return -1;
}

int PrimeiraLinhaCom(const QStringList& linhas, const QString& marcador)
{
    for (int i = 0; i < int(linhas.size()); ++i)
        if (linhas[i].contains(marcador))
            return i;
    return -1;
}

// A statement without markers, sorted by NOME, gains the WHERE marker, the ORDER BY marker and
// ORDER BY "NOME". Sorting it next by PESO cuts from the ORDER BY marker on, keeps the WHERE
// marker and appends the new pair, so repeated clicks do not pile up clauses.
void OrdenaPeloTitulo5(db::Query& q, const QString& campo, RegraMarcadorWhere regra, const QString& direcao)
{
    CursorEspera espera;
    QStringList linhas = q.sql().lines();
    const int ordem = UltimaLinhaCom(linhas, MarcadorOrderBy);
    // The whole marker line and all lines below it go, so nothing the statement still needs may
    // stand there.
    if (ordem >= 0)
        linhas = linhas.mid(0, ordem);
    // ordem still tells whether the statement had an ORDER BY marker before the cut, while the
    // other rule looks for the WHERE marker only in the lines that were kept.
    const bool poeWhere = regra == RegraMarcadorWhere::SemMarcadorOrdem
                              ? ordem < 0
                              : PrimeiraLinhaCom(linhas, MarcadorWhere) < 0;
    if (poeWhere)
        linhas << MarcadorWhere;
    linhas << MarcadorOrderBy;
    linhas << QStringLiteral("ORDER BY ") + NomeEntreAspas(campo) + (direcao.isEmpty() ? QString() : QLatin1Char(' ') + direcao);
    q.sql().setLines(linhas);
    q.open();
}

// A null pointer, a widget that is not a ui::Grid and a grid without a dataset give nullptr as
// well, so one test by the caller covers these cases.
db::Query* ConsultaDaGrade(const QWidget* grade)
{
    auto* g = dynamic_cast<const ui::Grid*>(grade);
    if (!g || !g->dataset())
        return nullptr;
    return dynamic_cast<db::Query*>(g->dataset());
}
