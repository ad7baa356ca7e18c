/*
 * Turns the host's command line into HostOptions and supplies the usage text and the display
 * check. Parsing walks the arguments once, left to right, and stops at the first error, which is
 * returned as text; no text means success. Options read before an error stay in the output, and a
 * repeated option keeps its last value.
 */
#include "host/HostOptions.h"

#include <QStringList>

std::optional<QString> parseHostOptions(const QStringList& args, HostOptions& out)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Takes the argument after the option and moves i onto it, so that the loop does not read
        // it again as an option. `a` still refers to the option itself, which the messages name.
        auto value = [&](QString& into) -> std::optional<QString> {
            if (i + 1 >= args.size())
                return QStringLiteral("%1 needs a value").arg(a);
            into = args[++i];
            return std::nullopt;
        };
        // Writes the target only after the check: "--company 3" stores 3, while "--company 0" or
        // "--company x" returns an error and leaves the old value.
        auto number = [&](int& into) -> std::optional<QString> {
            QString text;
            if (auto err = value(text))
                return err;
            bool ok = false;
            const int n = text.toInt(&ok);
            if (!ok || n <= 0)
                return QStringLiteral("%1 needs a positive number, not \"%2\"").arg(a, text);
            into = n;
            return std::nullopt;
        };
        std::optional<QString> err;
        if (a == "--database") err = value(out.database);
        else if (a == "--screenshot") err = value(out.screenshot);
        else if (a == "--language") err = number(out.language);
        else if (a == "--company") err = number(out.company);
        else if (a == "--invoice") {
            QString text;
            err = value(text);
            bool ok = false;
            const qlonglong n = text.toLongLong(&ok);
            // A missing value is already in err and must not be replaced by the number message.
            // Zero passes here, unlike in number(), because it asks for a new invoice.
            if (!err && (!ok || n < 0))
                err = QStringLiteral("%1 needs a number of 0 or more, not \"%2\"").arg(a, text);
            else if (!err)
                out.invoice = double(n);
        }
        else if (a == "--modeless") out.modeless = true;
        else if (a == "--help" || a == "-h") out.help = true;
        else err = QStringLiteral("unknown option \"%1\"").arg(a);
        if (err)
            return err;
    }
    return std::nullopt;
}

QString hostUsage()
{
    return QStringLiteral(
        "usage: korva-host [--database FILE] [--language N] [--company N] [--modeless]\n"
        "                  [--screenshot FILE.png] [--invoice N]\n"
        "  --database FILE    embedded database (created with demo data when new)\n"
        "  --language N       1 Portuguese, 2 Spanish, 3 English\n"
        "  --company N        default company of the session\n"
        "  --modeless         open the invoice window without waiting for it\n"
        "  --screenshot FILE  render the window off screen into a PNG and exit\n"
        "  --invoice N        open the invoice whose SEQUENCIAL_NOTA_ENTRADA is N in the editor\n"
        "                     (0: a new invoice) instead of the list\n");
}

// Looks only at the environment and tries no connection to a display. A Qt platform chosen
// explicitly counts too, since it may need no screen.
bool displayAvailable()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}
