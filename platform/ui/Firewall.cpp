/*
 * Turns exceptions into text and passes them to one replaceable, process-wide handler, which by
 * default shows an error box through dialogs(). handleException() is the entry point: it calls the
 * handler in force and contains whatever that handler throws. ScopedExceptionHandler swaps the
 * same shared handler for a scope, so such objects must end in the reverse order of their
 * creation.
 */
#include "platform/ui/Firewall.h"

#include <QStringList>

#include "platform/ui/Dialogs.h"

#include <QDebug>

namespace platform::ui {

namespace {

void defaultHandler(std::exception_ptr error)
{
    dialogs().message(MsgKind::Error, exceptionMessage(error), Buttons::Ok);
}

// Never holds an empty function between calls: it starts with the default, and the setter replaces
// an empty one. That is why handleException() calls it without a test.
ExceptionHandler& current()
{
    static ExceptionHandler handler = defaultHandler;
    return handler;
}

} // namespace

ExceptionHandler exceptionHandler()
{
    return current();
}

ExceptionHandler setExceptionHandler(ExceptionHandler handler)
{
    ExceptionHandler previous = std::move(current());
    current() = handler ? std::move(handler) : ExceptionHandler(defaultHandler);
    return previous;
}

// Rethrowing is the way to reach the object behind an exception_ptr. The db::Error clause comes
// first so that its message() is preferred to what(). A null pointer or a type not derived from
// std::exception falls through to the fixed text.
QString exceptionMessage(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const platform::db::Error& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("Erro desconhecido.");
}

namespace {

void collectNested(const std::exception& e, QStringList& out, int depth)
{
    // Bounds the recursion: depths 0 to 8 each add at most one text, so at most nine are
    // collected.
    if (depth > 8)
        return;
    try {
        std::rethrow_if_nested(e);
    } catch (const std::exception& inner) {
        out << QString::fromUtf8(inner.what());
        collectNested(inner, out, depth + 1);
    } catch (...) {
    }
}

} // namespace

// The outer exception's own text is left out, as collecting starts with what is nested in it.
QString nestedExceptionDetails(std::exception_ptr error)
{
    QStringList textos;
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        collectNested(e, textos, 0);
    } catch (...) {
    }
    return textos.join(QLatin1Char('\n'));
}

void handleException(std::exception_ptr error) noexcept
{
    try {
        ExceptionHandler handler = current();   // a copy: the handler may replace itself
        // An Abort thrown by the handler ends quietly; other exceptions are logged together with
        // the original error, so neither text is lost.
        handler(error);
    } catch (const platform::db::Abort&) {
    } catch (...) {
        qWarning().noquote() << "exception handler failed:" << exceptionMessage(std::current_exception())
                             << "while handling:" << exceptionMessage(error);
    }
}

ScopedExceptionHandler::ScopedExceptionHandler(ExceptionHandler handler)
    : m_previous(setExceptionHandler(std::move(handler)))
{
}

ScopedExceptionHandler::~ScopedExceptionHandler()
{
    setExceptionHandler(std::move(m_previous));
}

} // namespace platform::ui
