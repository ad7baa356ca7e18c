// The wait of the interface thread for an HTTP call: the transfer runs on a worker thread,
// the windows keep painting, a progress window offers the cancel, and the user's input to
// every other window is dropped until the call ends.
#include "platform/net/Transfer.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <chrono>
#include <future>
#include <memory>

namespace platform::net {

namespace {

// The progress window appears only for calls that take longer than this.
constexpr int kProgressDelayMs = 400;

// True for the length of sendInteractively. Meanwhile shouldWaitInteractively answers false, so a
// call begun by an event handler that the wait loop runs does not start a second wait inside the
// first.
bool g_waiting = false;

// Rounds up, so a started kilobyte counts as a whole one: 0 gives 0 KB, 1 and 1024 give 1 KB, 1025
// gives 2 KB.
QString kilobytes(qint64 bytes)
{
    return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
}

// Shows the counters that the worker thread writes and passes the user's cancel back through the
// same TransferControl. It holds that object by reference, so the control must outlive the window.
class ProgressWindow : public QDialog {
public:
    ProgressWindow(QWidget* parent, const QString& text, detail::TransferControl& control, int timeoutMs)
        : QDialog(parent), m_control(control), m_timeoutMs(timeoutMs)
    {
        setObjectName(QStringLiteral("F_ComunicacaoHttp"));
        setWindowTitle(QStringLiteral("Comunicação em andamento"));
        setWindowFlag(Qt::WindowContextHelpButtonHint, false);
        setAttribute(Qt::WA_ShowWithoutActivating);
        auto* layout = new QVBoxLayout(this);
        m_text = new QLabel(text, this);
        m_text->setObjectName(QStringLiteral("L_Texto"));
        m_text->setWordWrap(true);
        m_bar = new QProgressBar(this);
        m_bar->setObjectName(QStringLiteral("ProgressBar1"));
        // An empty range makes the bar a busy indicator; refresh() gives it a real range once the
        // size of the reply is known.
        m_bar->setRange(0, 0);
        m_bar->setTextVisible(false);
        m_detail = new QLabel(this);
        m_detail->setObjectName(QStringLiteral("L_Andamento"));
        m_cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
        m_cancel->setObjectName(QStringLiteral("B_Cancelar"));
        layout->addWidget(m_text);
        layout->addWidget(m_bar);
        layout->addWidget(m_detail);
        layout->addWidget(m_cancel, 0, Qt::AlignRight);
        setMinimumWidth(420);
        connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
    }

    // Only raises the flag and changes the button. The window stays up until the loop in
    // sendInteractively sees the transfer end, so a cancelled call still finishes in the ordinary
    // way.
    void cancel()
    {
        m_control.cancel = true;
        m_cancel->setEnabled(false);
        m_cancel->setText(QStringLiteral("Cancelando..."));
    }

    void refresh(qint64 elapsedMs)
    {
        // Each counter is read once, because the worker may change it at any moment; the bar and
        // the text below then agree on the same numbers.
        const qint64 total = m_control.toReceive, received = m_control.received;
        if (total > 0) {
            m_bar->setRange(0, 1000);
            // The bar counts thousandths: 512000 of 2048000 bytes gives 250. The cap holds it at
            // 1000 if more arrives than was announced.
            m_bar->setValue(int(std::min<qint64>(1000, received * 1000 / total)));
        }
        QString t = QStringLiteral("Enviados %1").arg(kilobytes(m_control.sent));
        t += total > 0 ? QStringLiteral(" · recebidos %1 de %2").arg(kilobytes(received), kilobytes(total))
                       : QStringLiteral(" · recebidos %1").arg(kilobytes(received));
        // Elapsed time is cut down to whole seconds and the limit is rounded up: 1900 ms of 1500
        // ms would read 1 s of 2 s.
        t += QStringLiteral(" · %1 s (limite de %2 s)").arg(elapsedMs / 1000).arg((m_timeoutMs + 999) / 1000);
        m_detail->setText(t);
    }

    // QDialog's own reject() is not called, since it would hide the window while the transfer is
    // still running.
    void reject() override { cancel(); }   // Esc and the title bar's close cancel the call

private:
    detail::TransferControl& m_control;
    int m_timeoutMs;
    QLabel* m_text = nullptr;
    QLabel* m_detail = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
};

// Drops mouse, key and wheel input for every window but the progress window, so that a
// second click cannot start the action again; Esc anywhere cancels the call.
class InputGate : public QObject {
public:
    explicit InputGate(detail::TransferControl& control) : m_control(control) {}
    // Until this is called there is no exempt window: all the filtered input is dropped, and Esc
    // sets the cancel flag directly.
    void setWindow(ProgressWindow* w) { m_window = w; }

protected:
    // Installed on the application, so it sees events before their receivers do. Returning true
    // swallows an event; types not listed, such as paint and timer events, pass through and keep
    // the windows alive.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu:
            break;
        default:
            return false;
        }
        if (insideWindow(o))
            return false;
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            if (m_window)
                m_window->cancel();
            else
                m_control.cancel = true;
        }
        if (e->type() == QEvent::ShortcutOverride)
            e->accept();   // taken as the widget's own key: no shortcut fires
        return true;
    }

private:
    // Qt delivers input first to the native QWindow and then to the widget under it, and the
    // filter sees both. Both forms must be recognised, or the cancel button would never get its
    // click.
    bool insideWindow(QObject* o) const
    {
        if (!m_window)
            return false;
        if (auto* w = qobject_cast<QWidget*>(o))
            return w == m_window || m_window->isAncestorOf(w);
        if (auto* win = qobject_cast<QWindow*>(o))
            return win == m_window->windowHandle();
        return false;
    }

    detail::TransferControl& m_control;
    ProgressWindow* m_window = nullptr;
};

QString defaultProgressText(const HttpRequest& request)
{
    const QString host = QUrl(request.url).host();
    return QStringLiteral("Comunicando com %1...").arg(host.isEmpty() ? QStringLiteral("o servidor") : host);
}

} // namespace

bool interactiveCallRunning() { return g_waiting; }

// The cast yields null without an application or with a plain QCoreApplication, so programs
// without widgets, and threads other than the application's, get false.
bool detail::shouldWaitInteractively()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app && !g_waiting && QThread::currentThread() == app->thread();
}

HttpReply detail::sendInteractively(const HttpRequest& request)
{
    g_waiting = true;
    // Clears the flag on every way out, including an exception rethrown by transfer.get().
    // Declared first among the locals, it is destroyed after all the others.
    struct Done {
        ~Done() { g_waiting = false; }
    } done;
    // Shared with the worker's lambda, which also takes its own copy of the request, so neither
    // depends on this function's locals.
    auto control = std::make_shared<TransferControl>();
    // The async policy is required: a deferred task would never report ready to wait_for, and the
    // loop below would not end.
    std::future<HttpReply> transfer =
        std::async(std::launch::async, [request, control] { return sendBlocking(request, control.get()); });

    InputGate gate(*control);
    qApp->installEventFilter(&gate);
    QPointer<ProgressWindow> window;   // parented to the active window, which might close meanwhile
    bool shown = false;
    QElapsedTimer clock;
    clock.start();
    // Each turn waits up to 10 ms for the transfer, then gives pending events about 20 ms. A
    // finished transfer ends the wait at once.
    while (transfer.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!shown && clock.elapsed() >= kProgressDelayMs) {
            shown = true;
            const QString text = request.progressText.isEmpty() ? defaultProgressText(request) : request.progressText;
            window = new ProgressWindow(QApplication::activeWindow(), text, *control, request.timeoutMs);
            // Esc may have cancelled the call before the window existed; this brings the new
            // window's button into the same state.
            if (control->cancel)
                window->cancel();
            gate.setWindow(window);
            window->show();
        }
        if (window)
            window->refresh(clock.elapsed());
    }
    qApp->removeEventFilter(&gate);
    // The pointer is null if no window was made or its parent has already destroyed it, and
    // deleting null does nothing.
    delete window.data();
    // Returns the worker's reply, or rethrows here an exception that left sendBlocking.
    return transfer.get();
}

} // namespace platform::net
