// Stored routines of the KORVA schema: the session package, the error wording, the
// replication mode, national-language settings and the small text functions.
#include "bizdb/routines/Routines.h"
#include "bizdb/Session.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace bizdb::routines {

using platform::db::Connection;
using platform::db::Error;
using platform::db::ParamDirection;
using platform::db::RoutineCall;
using platform::db::RoutineInfo;

QVariant arg(const RoutineCall& call, size_t i)
{
    return i < call.args.size() ? call.args[i] : QVariant();
}

bool vazio(const QVariant& v) { return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty(); }

double numero(const QVariant& v)
{
    // A number is itself (its text reads back as the same double); other values by their text.
    if (!v.isValid() || v.isNull()) return 0;
    switch (v.typeId()) {
    case QMetaType::Double: {
        const double d = *static_cast<const double*>(v.constData());
        if (std::isfinite(d)) return d;
        break;
    }
    case QMetaType::LongLong: return double(*static_cast<const qlonglong*>(v.constData()));
    case QMetaType::Int: return double(*static_cast<const int*>(v.constData()));
    default: break;
    }
    if (vazio(v)) return 0;
    bool ok = false;
    const double d = v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? d : 0;
}

QString texto(const QVariant& v) { return v.isValid() && !v.isNull() ? v.toString().trimmed() : QString(); }

namespace {

const QString kOwner = QStringLiteral("KORVA");
const QString kReplicationMode = QStringLiteral("korva.pkg_rpl.replication_mode");

RoutineInfo function(const char* name, bool deterministic = false)
{
    return RoutineInfo{QString::fromLatin1(name), {}, true, deterministic};
}

RoutineInfo procedure(const char* name, std::vector<ParamDirection> params = {})
{
    return RoutineInfo{QString::fromLatin1(name), std::move(params), false, false};
}

// Rule: a user's refusal of one action in the current window is the column of
// korva.permissao_janela for (user, window); no row or a null column refuses nothing.
QVariant windowRight(RoutineCall& c, const char* column)
{
    const auto& s = c.connection.session();
    if (s.window.isEmpty()) return QVariant(qlonglong(0));
    const QVariant v = c.connection.scalar(
        QStringLiteral("SELECT NVL(%1, 0) FROM korva.permissao_janela WHERE username = :1 AND UPPER(janela) = UPPER(:2)")
            .arg(QString::fromLatin1(column)),
        {s.user, s.window});
    return QVariant(v.isValid() ? v.toLongLong() : qlonglong(0));
}

// Rule: a package error raised with RAISE_APPLICATION_ERROR reads "ORA-20nnn: text"; the
// user's wording is that text, up to the next Oracle code.
QString applicationText(const QString& message)
{
    static const QRegularExpression re(QStringLiteral("ORA-20\\d{3}:\\s*(.*?)(?:\\s*ORA-\\d{5}|$)"),
                                       QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(message);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// Rule: the first registered wording (lowest id) whose original text occurs in the message.
QString registeredWording(Connection& conn, const QString& message)
{
    if (message.isEmpty()) return {};
    return conn
        .scalar(QStringLiteral("SELECT mensagem FROM korva.mensagem_erro WHERE INSTR(:1, texto_original) > 0 "
                               "ORDER BY id_mensagem FETCH FIRST 1 ROWS ONLY"),
                {message})
        .toString();
}

QString digitsOf(const QString& s)
{
    QString out;
    for (QChar c : s)
        if (c.isDigit()) out += c;
    return out;
}

void registerKorvaFunctions(Connection& conn);

} // namespace

void registerKorva(Connection& conn)
{
    // korva.pkg_korva -----------------------------------------------------------------
    // Rule: the session company is package state of the session, 1 until set.
    conn.registerRoutine(function("korva.pkg_korva.get_empresa"),
                         [](RoutineCall& c) { return QVariant(sessionCompany(c.connection)); });
    conn.registerRoutine(procedure("korva.pkg_korva.set_empresa", {ParamDirection::In}), [](RoutineCall& c) {
        bool ok = false;
        const qint64 company = arg(c, 0).toLongLong(&ok);
        if (!ok) throw Error(QStringLiteral("ORA-20001: Código de empresa inválido"));
        setSessionCompany(c.connection, company);
        return QVariant();
    });
    // Rule: the user the packages record as the author of what they change next (the
    // cancellations' usuario_cancelamento), upper case; an empty name is refused.
    conn.registerRoutine(procedure("korva.pkg_korva.set_usuario", {ParamDirection::In}), [](RoutineCall& c) {
        const QString usuario = arg(c, 0).toString().trimmed().toUpper();
        if (usuario.isEmpty()) throw Error(QStringLiteral("ORA-20002: Usuário não informado"));
        c.connection.session().packageState.insert(QStringLiteral("korva.pkg_korva.usuario"), usuario);
        return QVariant();
    });
    // Rule: the window whose rights get_NO_* answer; the base windows set it when shown.
    conn.registerRoutine(procedure("korva.pkg_korva.set_janela", {ParamDirection::In}), [](RoutineCall& c) {
        c.connection.session().window = arg(c, 0).toString();
        return QVariant();
    });
    conn.registerRoutine(function("korva.pkg_korva.get_no_insert"), [](RoutineCall& c) { return windowRight(c, "no_insert"); });
    conn.registerRoutine(function("korva.pkg_korva.get_no_update"), [](RoutineCall& c) { return windowRight(c, "no_update"); });
    conn.registerRoutine(function("korva.pkg_korva.get_no_delete"), [](RoutineCall& c) { return windowRight(c, "no_delete"); });

    // Rule: the Brazilian settings: decimal comma and dot for thousands.
    conn.registerRoutine(procedure("korva.set_nls_parameters"), [](RoutineCall& c) {
        auto& s = c.connection.session();
        s.decimalSeparator = u',';
        s.groupSeparator = u'.';
        return QVariant();
    });

    // korva.pkg_erro -------------------------------------------------------------------
    // Rule: a package error's own text, else a registered wording, else empty.
    conn.registerRoutine(function("korva.pkg_erro.mensagem_pkg"), [](RoutineCall& c) {
        const QString message = arg(c, 0).toString();
        QString text = applicationText(message);
        if (text.isEmpty()) text = registeredWording(c.connection, message);
        return QVariant(text);
    });
    // Rule: a registered wording, else the package error's own text, else the message itself.
    conn.registerRoutine(function("korva.pkg_erro.mensagem_erro"), [](RoutineCall& c) {
        const QString message = arg(c, 0).toString();
        QString text = registeredWording(c.connection, message);
        if (text.isEmpty()) text = applicationText(message);
        if (text.isEmpty()) text = message;
        return QVariant(text);
    });

    // korva.pkg_rpl --------------------------------------------------------------------
    // Rule: a session flag that the payable-title triggers read to skip their checks while
    // a screen rewrites titles it owns.
    conn.registerRoutine(procedure("korva.pkg_rpl.enable_replication_mode"), [](RoutineCall& c) {
        c.connection.session().packageState.insert(kReplicationMode, 1);
        return QVariant();
    });
    conn.registerRoutine(procedure("korva.pkg_rpl.disable_replication_mode"), [](RoutineCall& c) {
        c.connection.session().packageState.insert(kReplicationMode, 0);
        return QVariant();
    });
    conn.registerRoutine(function("korva.pkg_rpl.replication_mode"), [](RoutineCall& c) {
        return QVariant(c.connection.session().packageState.value(kReplicationMode, 0).toLongLong());
    });
    registerKorvaFunctions(conn);
}

namespace {

// Functions used inside statements ---------------------------------------------------
void registerKorvaFunctions(Connection& conn)
{
    // Rule: 1 when the session user may work in the company: the schema owner in every
    // company, any other user in the companies of korva.usuario_empresa; a session without
    // a user in none.
    conn.registerRoutine(function("korva.permissao_empresa"), [](RoutineCall& c) {
        const QString user = c.connection.session().user;
        if (user.isEmpty()) return QVariant(qlonglong(0));
        if (user == kOwner) return QVariant(qlonglong(1));
        const QVariant n = c.connection.scalar(
            QStringLiteral("SELECT COUNT(*) FROM korva.usuario_empresa WHERE username = :1 AND codigo_empresa = :2"),
            {user, arg(c, 0)});
        return QVariant(qlonglong(n.toLongLong() > 0 ? 1 : 0));
    });
    // Rule: the digits of the text, in order; NULL when there is none.
    conn.registerRoutine(function("korva.so_numero", true), [](RoutineCall& c) {
        const QString d = digitsOf(arg(c, 0).toString());
        return d.isEmpty() ? QVariant() : QVariant(d);
    });
    // Rule: 14 characters (digits, or the alphanumeric CNPJ) as 99.999.999/9999-99, 11 digits
    // as a CPF 999.999.999-99, anything else unchanged.
    conn.registerRoutine(function("korva.formata_cnpj", true), [](RoutineCall& c) {
        const QString raw = arg(c, 0).toString();
        QString s;
        for (QChar ch : raw)
            if (ch.isLetterOrNumber()) s += ch.toUpper();
        if (s.size() == 14)
            return QVariant(QStringLiteral("%1.%2.%3/%4-%5").arg(s.mid(0, 2), s.mid(2, 3), s.mid(5, 3), s.mid(8, 4), s.mid(12, 2)));
        if (s.size() == 11 && digitsOf(s) == s)
            return QVariant(QStringLiteral("%1.%2.%3-%4").arg(s.mid(0, 3), s.mid(3, 3), s.mid(6, 3), s.mid(9, 2)));
        return raw.isEmpty() ? QVariant() : QVariant(raw);
    });
    // Rule: 11 digits (whatever separators they come with) as a CPF 999.999.999-99, anything
    // else unchanged.
    conn.registerRoutine(function("korva.formata_cpf", true), [](RoutineCall& c) {
        const QString raw = arg(c, 0).toString();
        const QString s = digitsOf(raw);
        const bool letras = std::any_of(raw.begin(), raw.end(), [](QChar ch) { return ch.isLetter(); });
        if (s.size() == 11 && !letras)
            return QVariant(QStringLiteral("%1.%2.%3-%4").arg(s.mid(0, 3), s.mid(3, 3), s.mid(6, 3), s.mid(9, 2)));
        return raw.isEmpty() ? QVariant() : QVariant(raw);
    });
    // Rule: (registration, person type, UF) a company's state registration in its state's mask
    // when it has as many digits as the mask; a person's ID card, a text such as "ISENTO", a
    // state without mask or another length stay as stored.
    conn.registerRoutine(function("korva.formata_rg_inscricao", true), [](RoutineCall& c) {
        static const QHash<QString, QString> mascaras = {
        {"AC", "99.999.999/999-99"},
        {"AM", "99.999.999-9"},
        {"BA", "999999-99"},
        {"CE", "99999999-9"},
        {"DF", "99.999999.999-99"},
        {"ES", "99999999-9"},
        {"GO", "99.999.999-9"},
        {"MT", "9999999999-9"},
        {"MS", "99.999.999-9"},
        {"MG", "999.999.999/9999"},
        {"PA", "99-999999-9"},
        {"PB", "99999999-9"},
        {"PR", "99999999-99"},
        {"PE", "9999999-99"},
        {"RJ", "99.999.99-9"},
        {"RN", "99.999.999-9"},
        {"RS", "999/9999999"},
        {"RO", "9999999999999-9"},
        {"RR", "99999999-9"},
        {"SC", "999.999.999"},
        {"SP", "999.999.999.999"},
        {"SE", "99999999-9"}};
        const QString raw = arg(c, 0).toString();
        const QString s = digitsOf(raw);
        const QString mascara = mascaras.value(arg(c, 2).toString().trimmed().toUpper());
        if (arg(c, 1).toString().trimmed().toUpper() == QLatin1String("F") || mascara.isEmpty()
           
            || s.size() != mascara.count(QLatin1Char('9')))
            return raw.trimmed().isEmpty() ? QVariant() : QVariant(raw);
        QString r;
        int i = 0;
        for (QChar m : mascara)
            r += m == u'9' ? s.at(i++) : m;
        return QVariant(r);
    });
}

} // namespace

} // namespace bizdb::routines
