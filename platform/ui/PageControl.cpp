/*
 * Couples a QTabBar to a QStackedWidget, with m_active as the page in force and tab i standing for
 * m_pages[i]. Code changes the page through setActivePage; a user's choice moves the bar first,
 * reaches userSelected through currentChanged and may be turned back there. Where the control
 * itself adds, hides or selects tabs it raises m_syncing, so that the bar's signal is not taken
 * for the user's choice.
 */
#include "platform/ui/PageControl.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Firewall.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace platform::ui {

TabSheet::TabSheet(PageControl* control, QWidget* stack, const QString& name, const QString& caption)
    : QWidget(stack), m_control(control), m_caption(caption)
{
    setObjectName(name);
    setClassIdentity(this, "TTabSheet");
}

void TabSheet::setCaption(const QString& caption)
{
    m_caption = caption;
    m_control->syncTab(this);
}

void TabSheet::setTabVisible(bool on)
{
    m_tabVisible = on;
    m_control->syncTab(this);
}

int TabSheet::pageIndex() const
{
    const auto& pages = m_control->m_pages;
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i] == this)
            return int(i);
    return -1;
}

PageControl::PageControl(QWidget* parent, const QString& name)
    : QWidget(parent), m_bar(new QTabBar(this)), m_stack(new QStackedWidget(this))
{
    if (!name.isEmpty())
        setObjectName(name);
    setClassIdentity(this, "TPageControl");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_stack, 1);
    // The tabs are a stop of the Tab key (the arrows then change the page); a click on a
    // tab leaves the focus where it is.
    m_bar->setFocusPolicy(Qt::TabFocus);
    connect(m_bar, &QTabBar::currentChanged, this, [this](int i) { userSelected(i); });
}

TabSheet* PageControl::addPage(const QString& name, const QString& caption)
{
    auto* sheet = new TabSheet(this, m_stack, name, caption);
    // The sheet must be in m_pages before setActivePage runs, which finds its tab through
    // pageIndex().
    m_pages.push_back(sheet);
    m_stack->addWidget(sheet);
    m_syncing = true;
    m_bar->addTab(caption);
    m_syncing = false;
    // The first page becomes active by itself. No OnShow runs then, as the caller does not have
    // the sheet yet to set one.
    if (!m_active)
        setActivePage(sheet);
    return sheet;
}

TabSheet* PageControl::page(int index) const
{
    return index >= 0 && index < pageCount() ? m_pages[size_t(index)] : nullptr;
}

TabSheet* PageControl::page(const QString& name) const
{
    for (TabSheet* p : m_pages)
        if (p->objectName() == name)
            return p;
    return nullptr;
}

void PageControl::setActivePage(TabSheet* sheet)
{
    if (!sheet || sheet->m_control != this)
        return;
    const bool changed = sheet != m_active;
    m_active = sheet;
    m_stack->setCurrentWidget(sheet);
    // A page with a hidden tab is shown by the stack alone; the bar's current tab is left as it
    // was.
    if (sheet->tabVisible()) {
        m_syncing = true;
        m_bar->setCurrentIndex(sheet->pageIndex());
        m_syncing = false;
    }
    if (changed && sheet->OnShow)
        firewall([&] { sheet->OnShow(); });
}

void PageControl::syncTab(TabSheet* sheet)
{
    const int i = sheet->pageIndex();
    if (i < 0)
        return;
    m_syncing = true;
    m_bar->setTabText(i, sheet->caption());
    // Hiding the current tab makes the bar choose another; m_active does not follow, and its tab
    // is selected again below if it is visible.
    m_bar->setTabVisible(i, sheet->tabVisible());
    if (m_active && m_active->tabVisible())
        m_bar->setCurrentIndex(m_active->pageIndex());
    m_syncing = false;
    // With every tab hidden the control offers no page: none of them shows.
    const bool algumaAba = std::any_of(m_pages.begin(), m_pages.end(), [](const TabSheet* p) { return p->tabVisible(); });
    m_stack->setHidden(!algumaAba);
}

void PageControl::userSelected(int index)
{
    if (m_syncing)
        return;
    TabSheet* target = page(index);
    if (!target || target == m_active)
        return;
    bool allow = true;
    // A false result from firewall counts as a refusal, whatever allow holds.
    if (OnChanging && !firewall([&] { OnChanging(allow); }))
        allow = false;
    if (!allow) {
        // The bar has already moved when its signal arrives, so a refusal has to set it back.
        m_syncing = true;
        if (m_active && m_active->tabVisible())
            m_bar->setCurrentIndex(m_active->pageIndex());
        m_syncing = false;
        return;
    }
    setActivePage(target);
    if (OnChange)
        firewall([&] { OnChange(); });
}

} // namespace platform::ui
