#pragma once
// Page control with tabs that can be hidden: the active page may be one whose tab is
// hidden (its content shows, no tab is offered for it); with every tab hidden no page
// shows. Changing the active page by code runs the page's OnShow but not the control's
// OnChange, which follows the user's clicks.
#include <QWidget>
#include <functional>
#include <vector>

class QTabBar;
class QStackedWidget;

namespace platform::ui {

class PageControl;

class TabSheet : public QWidget {
public:
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    bool tabVisible() const { return m_tabVisible; }
    void setTabVisible(bool on);
    PageControl* pageControl() const { return m_control; }
    int pageIndex() const;

    std::function<void()> OnShow;

private:
    friend class PageControl;
    TabSheet(PageControl* control, QWidget* stack, const QString& name, const QString& caption);
    PageControl* m_control;
    QString m_caption;
    bool m_tabVisible = true;
};

class PageControl : public QWidget {
public:
    explicit PageControl(QWidget* parent = nullptr, const QString& name = {});

    TabSheet* addPage(const QString& name, const QString& caption);
    int pageCount() const { return int(m_pages.size()); }
    TabSheet* page(int index) const;
    TabSheet* page(const QString& name) const;

    TabSheet* activePage() const { return m_active; }
    int activePageIndex() const { return m_active ? m_active->pageIndex() : -1; }
    void setActivePage(TabSheet* page);
    void setActivePageIndex(int index) { setActivePage(page(index)); }

    QTabBar* tabBar() const { return m_bar; }

    // OnChanging may refuse the user's change of page; OnChange runs after it.
    std::function<void(bool& allow)> OnChanging;
    std::function<void()> OnChange;

private:
    friend class TabSheet;
    void syncTab(TabSheet* page);
    void userSelected(int index);

    QTabBar* m_bar;
    QStackedWidget* m_stack;
    std::vector<TabSheet*> m_pages;
    TabSheet* m_active = nullptr;
    bool m_syncing = false;
};

} // namespace platform::ui
