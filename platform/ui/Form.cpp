#include "platform/ui/Form.h"

#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Keys.h"

#include <QApplication>
#include <QCloseEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace platform::ui {

Form::Form(QWidget* owner, const QString& name) : QDialog(owner)
{
    if (!name.isEmpty())
        setObjectName(name);
    setClassIdentity(this, "TForm");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    if (qApp)
        qApp->installEventFilter(this);
}

Form::~Form()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

QString Form::missingComponent(const QString& name) const
{
    return QStringLiteral("%1 has no component %2 of the expected kind").arg(objectName(), name);
}

void Form::finishCreate()
{
    if (m_created)
        return;
    m_created = true;
    if (OnCreate)
        firewall([&] { OnCreate(); });
}

ModalResult Form::showModal()
{
    finishCreate();
    return modalRunner().runModal(*this);
}

ModalResult Form::execModal()
{
    finishCreate();
    m_modalResult = ModalResult::None;
    m_freeAfterModal = false;
    m_inModal = true;
    setModal(true);
    QDialog::exec();
    m_inModal = false;
    const ModalResult result = m_modalResult;
    if (m_freeAfterModal)
        freeForm();
    return result;
}

void Form::showForm()
{
    finishCreate();
    show();
    raise();
}

bool Form::closeForm()
{
    if (m_closing)
        return false;
    m_closing = true;
    bool canClose = true;
    if (OnCloseQuery && !firewall([&] { OnCloseQuery(canClose); }))
        canClose = false;
    CloseAction action = m_defaultAction;
    if (canClose && OnClose && !firewall([&] { OnClose(action); }))
        action = CloseAction::None;
    m_closing = false;
    if (!canClose || action == CloseAction::None) {
        if (m_inModal)
            m_modalResult = ModalResult::None;
        return false;
    }
    if (action == CloseAction::Minimize) {
        showMinimized();
        return true;
    }
    if (m_inModal) {
        if (m_modalResult == ModalResult::None)
            m_modalResult = ModalResult::Cancel;
        m_freeAfterModal = action == CloseAction::Free;
        QDialog::done(int(m_modalResult));
        return true;
    }
    hide();
    if (action == CloseAction::Free)
        freeForm();
    return true;
}

void Form::runDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    if (OnDestroy)
        firewall([&] { OnDestroy(); });
}

void Form::freeForm()
{
    runDestroy();
    hide();
    deleteLater();
}

void Form::setModalResult(ModalResult result)
{
    m_modalResult = result;
    if (m_inModal && result != ModalResult::None && !closeForm())
        m_modalResult = ModalResult::None;
}

void Form::reject()
{
    closeForm();
}

namespace {

QRect g_screenArea;   // invalid: the screen's own available area

// Room the window manager takes around a window not shown yet (title bar and borders).
QSize assumedFrame(const QWidget* w)
{
    if (w->testAttribute(Qt::WA_WState_Created) && w->frameGeometry().size() != w->size())
        return w->frameGeometry().size() - w->size();
    const int title = w->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    return QSize(8, std::max(title, 24) + 8);
}

} // namespace

void Form::setScreenAreaOverride(const QRect& area)
{
    g_screenArea = area;
}

QRect Form::screenArea(const QWidget* window)
{
    if (g_screenArea.isValid())
        return g_screenArea;
    // Headless runs (tests, renders for --screenshot) have no user's screen to fit: the
    // offscreen platform's screen is a fixed 800×600 of its own.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return {};
    const QScreen* s = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

void Form::setVisible(bool visible)
{
    const bool mostrando = visible && isWindow() && isHidden();
    if (mostrando) {
        // Sized before the show steps, so that the window is placed at the size it opens
        // with; the content goes into a scroll area only when it still does not fit after
        // the show handler chose which controls show (before it, every panel the window may
        // show counts, and the editor of incoming invoices measured 886 pixels high).
        m_semRolagemAinda = true;
        fitToScreen();
        m_semRolagemAinda = false;
        m_ajustarDepoisDoShow = true;
    }
    QDialog::setVisible(visible);
    m_ajustarDepoisDoShow = false;
}

void Form::fitToScreen()
{
    const QRect area = screenArea(this);
    if (!area.isValid() || area.isEmpty())
        return;
    const QSize room = (area.size() - assumedFrame(this)).expandedTo(QSize(200, 150));
    ensurePolished();
    if (QLayout* l = layout())
        l->activate();
    const QSize needed = minimumSizeHint().expandedTo(minimumSize());
    if (!m_scroll && (needed.width() > room.width() || needed.height() > room.height())) {
        if (m_semRolagemAinda)
            return;
        putContentIntoScrollArea();
    }

    // A window set larger than the room (fixed or minimum size) keeps its content reachable
    // through the scroll area and takes the room there is.
    if (minimumWidth() > room.width() || minimumHeight() > room.height())
        setMinimumSize(std::min(minimumWidth(), room.width()), std::min(minimumHeight(), room.height()));

    // The size the window would open with; changed only when it does not fit.
    QSize want = testAttribute(Qt::WA_Resized) ? size() : sizeHint();
    const bool wrappedNow = m_scroll && !testAttribute(Qt::WA_Resized);
    if (wrappedNow && m_scroll->widget()) {
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        want = m_scroll->widget()->sizeHint().expandedTo(m_scroll->widget()->minimumSizeHint()) + QSize(bar + 4, bar + 4);
    }
    if (want.isValid() && !want.isEmpty() && (wrappedNow || want.width() > room.width() || want.height() > room.height()))
        resize(want.boundedTo(room).expandedTo(minimumSize()));

    // A window placed by code keeps its place as far as it stays inside the area.
    if (testAttribute(Qt::WA_Moved)) {
        const QSize frame = assumedFrame(this);
        QPoint p = pos();
        p.setX(std::clamp(p.x(), area.left(), std::max(area.left(), area.right() - width() - frame.width())));
        p.setY(std::clamp(p.y(), area.top(), std::max(area.top(), area.bottom() - height() - frame.height())));
        if (p != pos())
            move(p);
    }
}

void Form::placeFrameInsideScreen()
{
    if (!isWindow() || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    const QRect area = screenArea(this);
    if (!area.isValid() || area.isEmpty())
        return;
    // The frame around the client area: the window manager's once the window has been on
    // screen; before, at least the assumed title bar (on top) and borders, since the frame a
    // platform reports before the window manager decorated the window is none or a guess.
    const QRect cliente = geometry(), janela = frameGeometry();
    QMargins moldura;
    if (janela != cliente && janela.contains(cliente))
        moldura = QMargins(cliente.left() - janela.left(), cliente.top() - janela.top(), janela.right() - cliente.right(),
                           janela.bottom() - cliente.bottom());
    if (!m_jaNaTela) {
        const int borda = 4, titulo = std::max(style()->pixelMetric(QStyle::PM_TitleBarHeight), 24) + borda;
        moldura = QMargins(std::max(moldura.left(), borda), std::max(moldura.top(), titulo), std::max(moldura.right(), borda),
                           std::max(moldura.bottom(), borda));
    }
    QRect quadro = cliente.marginsAdded(moldura);
    // A frame larger than the area keeps its top-left corner (the title bar) inside.
    quadro.moveLeft(std::clamp(quadro.left(), area.left(), std::max(area.left(), area.left() + area.width() - quadro.width())));
    quadro.moveTop(std::clamp(quadro.top(), area.top(), std::max(area.top(), area.top() + area.height() - quadro.height())));
    const QPoint lugar = quadro.topLeft() + QPoint(moldura.left(), moldura.top());
    if (lugar == cliente.topLeft())
        return;
    // The client area's own place (the frame goes around it whatever the window manager's
    // gravity); whether the window counts as placed by code, or sized, stays as it was.
    const bool movida = testAttribute(Qt::WA_Moved), dimensionada = testAttribute(Qt::WA_Resized);
    setGeometry(QRect(lugar, cliente.size()));
    setAttribute(Qt::WA_Moved, movida);
    setAttribute(Qt::WA_Resized, dimensionada);
}

void Form::putContentIntoScrollArea()
{
    // What must survive the move: the tab order and the order of the controls.
    std::vector<QPointer<QWidget>> chain;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (w->focusPolicy() != Qt::NoFocus && isAncestorOf(w) && w->window() == this)
            chain.emplace_back(w);
    std::vector<QPointer<QWidget>> children;
    for (QObject* o : this->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow())
            children.emplace_back(w);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("ConteudoRolavel"));
    if (QLayout* old = layout())
        content->setLayout(old);   // takes the layout and the controls it places
    for (const QPointer<QWidget>& w : children) {
        if (!w || w->parentWidget() != this)
            continue;
        const QRect g = w->geometry();
        const bool hidden = w->isHidden();
        w->setParent(content);
        w->setGeometry(g);
        if (!hidden)
            w->show();
    }
    if (!content->layout())
        content->setMinimumSize(content->childrenRect().bottomRight().x() + 1,
                                content->childrenRect().bottomRight().y() + 1);
    for (const QPointer<QWidget>& w : children)
        if (w && w->parentWidget() == content)
            w->raise();

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollBoxJanela"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(content);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_scroll);

    for (size_t i = 1; i < chain.size(); ++i)
        if (chain[i - 1] && chain[i])
            QWidget::setTabOrder(chain[i - 1], chain[i]);

    // The control that takes the focus is scrolled into view, as the user tabs along.
    connect(qApp, &QApplication::focusChanged, m_scroll, [scroll = m_scroll](QWidget*, QWidget* now) {
        if (now && scroll->widget() && scroll->widget()->isAncestorOf(now))
            scroll->ensureWidgetVisible(now);
    });
}

void Form::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    runShowSteps();
    if (m_ajustarDepoisDoShow) {
        m_ajustarDepoisDoShow = false;
        fitToScreen();
    }
    placeFrameInsideScreen();
    m_jaNaTela = true;
}

void Form::runShowSteps()
{
    finishCreate();
    if (OnShow)
        firewall([&] { OnShow(); });
    m_activated = true;
    if (OnActivate)
        firewall([&] { OnActivate(); });
}

void Form::hideEvent(QHideEvent* e)
{
    QDialog::hideEvent(e);
    if (e->spontaneous())
        return;
    m_activated = false;
    if (OnHide)
        firewall([&] { OnHide(); });
}

void Form::closeEvent(QCloseEvent* e)
{
    // The title bar's close and QWidget::close() run the window's own close protocol.
    e->ignore();
    closeForm();
}

void Form::keyPressEvent(QKeyEvent* e)
{
    // Esc closes only the windows that ask for it.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && !m_escCloses) {
        e->ignore();
        return;
    }
    QDialog::keyPressEvent(e);
}

void Form::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() != QEvent::ActivationChange)
        return;
    if (!isActiveWindow()) {
        // Activation returns to this window later (after a message box, another window).
        if (QApplication::activeWindow() && QApplication::activeWindow() != this)
            m_activated = false;
        return;
    }
    if (!m_activated && isVisible()) {
        m_activated = true;
        if (OnActivate)
            firewall([&] { OnActivate(); });
    }
}

QWidget* Form::activeControl() const
{
    QWidget* f = focusWidget();
    return f && f != this ? f : nullptr;
}

bool Form::moveToNextControl(bool forward)
{
    QWidget* start = activeControl();
    if (!start)
        start = this;
    QWidget* w = start;
    for (int guard = 0; guard < 10000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start)
            break;
        if (w == this || w->isWindow() || w->window() != this || w->focusProxy())
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || qobject_cast<QToolButton*>(w))
            continue;
        if (!w->isVisibleTo(this))
            continue;
        if (!canFocus(w))
            continue;
        w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

static bool isMemo(const QWidget* w)
{
    return qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

// The grid (column navigation) that holds w inside the form, if any.
static ColumnNavigation* enterRuleGridOf(QWidget* w, const QWidget* form)
{
    for (QWidget* p = w; p && p != form; p = p->parentWidget())
        if (auto* grid = dynamic_cast<ColumnNavigation*>(p))
            return grid;
    return nullptr;
}

// Whether the Enter rule takes an Enter sent to w.
static bool enterRuleTakesKey(EnterRule rule, QWidget* w, const QWidget* form)
{
    if (rule == EnterRule::Off)
        return false;
    if (enterRuleGridOf(w, form))
        return true;
    QWidget* memo = w;
    while (memo && memo != form && !isMemo(memo))
        memo = memo->parentWidget();   // the viewport of a memo gets its keys too
    if (memo && memo != form && rule == EnterRule::NextControlExceptMemo)
        return false;
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->view() && combo->view()->isVisible())
        return false;
    return true;
}

bool Form::applyEnterRule(QWidget* w)
{
    if (!enterRuleTakesKey(m_enterRule, w, this))
        return false;
    if (ColumnNavigation* grid = enterRuleGridOf(w, this))
        grid->nextColumnWrapping();
    else
        moveToNextControl(true);
    return true;
}

// The edit-like control that receives a key (a composite control's inner editor included),
// unless the key goes to a grid, which handles its own cells.
static ExitProtocol* keyHandlersOf(QWidget* receiver, const QWidget* form)
{
    for (QWidget* p = receiver; p && p != form; p = p->parentWidget()) {
        if (dynamic_cast<ColumnNavigation*>(p))
            return nullptr;
        if (auto* own = dynamic_cast<ExitProtocol*>(p))
            return own;
    }
    return nullptr;
}

// A control's own key handler: true when it swallowed the key or raised (its error shown).
static bool controlKeyDownSwallows(ExitProtocol* own, int& key, Qt::KeyboardModifiers modifiers)
{
    return own && own->OnKeyDown && (!firewall([&] { own->OnKeyDown(key, modifiers); }) || key == 0);
}

bool Form::previewKey(QWidget* receiver, QKeyEvent* e)
{
    int key = e->key();
    if (m_keyPreview && OnKeyDown) {
        firewall([&] { OnKeyDown(key, e->modifiers()); });
        if (key == 0)
            return true;
    }
    QChar ch = keyChar(e);
    const bool enter = ch == QChar(u'\r') && !(e->modifiers() & (Qt::AltModifier | Qt::ControlModifier))
                       && enterRuleTakesKey(m_enterRule, receiver, this);
    // An Enter the rule will take never reaches the control, so the control's key-down
    // handler sees it here, in the original's order (window key down, control key down,
    // window key press, where the rule takes the key; the control's key press never sees
    // it): a barcode edit splits its code on Enter before the focus moves on, and keeps the
    // focus when it swallows the key or refuses it.
    ExitProtocol* own = enter ? keyHandlersOf(receiver, this) : nullptr;
    if (controlKeyDownSwallows(own, key, e->modifiers()))
        return true;
    if (m_keyPreview && OnKeyPress && !ch.isNull()) {
        firewall([&] { OnKeyPress(ch); });
        if (ch.isNull())
            return true;
    }
    if (enter && applyEnterRule(receiver))
        return true;
    if (ch == QChar(0x1b) && m_escCloses) {
        closeForm();
        return true;
    }
    return false;
}

bool Form::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress || m_passing.count(e))
        return false;
    if (!m_keyPreview && m_enterRule == EnterRule::Off && !m_escCloses)
        return false;
    auto* receiver = qobject_cast<QWidget*>(watched);
    if (!receiver || receiver->window() != this)
        return false;
    auto* ke = static_cast<QKeyEvent*>(e);
    if (previewKey(receiver, ke)) {
        e->accept();
        return true;
    }
    // Deliver a copy ourselves, so that the copy's propagation to the parents does not
    // pass through the preview again.
    QKeyEvent copy(ke->type(), ke->key(), ke->modifiers(), ke->nativeScanCode(), ke->nativeVirtualKey(),
                   ke->nativeModifiers(), ke->text(), ke->isAutoRepeat(), ushort(ke->count()));
    m_passing.insert(&copy);
    QCoreApplication::sendEvent(receiver, &copy);
    m_passing.erase(&copy);
    e->accept();
    return true;
}

} // namespace platform::ui
