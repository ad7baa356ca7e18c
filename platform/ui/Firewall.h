#pragma once
// The exception firewall around every handler called from Qt.
//
// A handler never lets an exception cross the Qt event loop: the silent abort
// (platform::db::Abort) is swallowed, any other exception goes to the application's
// exception handler, which the shell replaces by its error dialog. An import that shows
// its errors in a log of its own swaps the handler for the time it runs and puts the
// previous one back (ScopedExceptionHandler).
#include "platform/db/Errors.h"

#include <QString>
#include <exception>
#include <functional>

namespace platform::ui {

using ExceptionHandler = std::function<void(std::exception_ptr)>;

// The handler in force; the default shows the message through the dialog service.
ExceptionHandler exceptionHandler();
// Installs a handler (an empty one restores the default) and returns the previous one.
ExceptionHandler setExceptionHandler(ExceptionHandler handler);

// Sends one exception to the handler in force. The handler itself never throws out:
// a failure inside it is written to the log.
void handleException(std::exception_ptr error) noexcept;

// The text of an exception for users and logs (db::Error message, what(), or a fixed text).
QString exceptionMessage(std::exception_ptr error);
// The texts of the exceptions nested in it (std::throw_with_nested), outermost first, one a
// line: the technical words a layer kept beside its message for the user; empty when none.
QString nestedExceptionDetails(std::exception_ptr error);

// Runs f; returns true when it ended normally, false after an abort or an error.
template <class F>
bool firewall(F&& f) noexcept
{
    try {
        f();
        return true;
    } catch (const platform::db::Abort&) {
        return false;
    } catch (...) {
        handleException(std::current_exception());
        return false;
    }
}

// Replaces the handler for the life of the object and restores the previous one after.
class ScopedExceptionHandler {
public:
    explicit ScopedExceptionHandler(ExceptionHandler handler);
    ~ScopedExceptionHandler();
    ScopedExceptionHandler(const ScopedExceptionHandler&) = delete;
    ScopedExceptionHandler& operator=(const ScopedExceptionHandler&) = delete;

private:
    ExceptionHandler m_previous;
};

} // namespace platform::ui
