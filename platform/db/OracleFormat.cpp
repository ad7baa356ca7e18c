#include "platform/db/OracleFormat.h"

#include <QLocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform::db {

namespace {

// x as 15 significant decimal digits and the exponent of the first one.
struct Decimal {
    bool negative = false;
    QByteArray digits;   // 15 digits
    int exp = 0;         // value = 0.d1d2... * 10^(exp + 1)
};

Decimal decimalOf(double x)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", x);
    Decimal d;
    const char* p = buf;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    while (*p && *p != 'e') {
        if (*p >= '0' && *p <= '9') d.digits += *p;
        ++p;
    }
    if (*p == 'e') d.exp = std::atoi(p + 1);
    return d;
}

double fromDecimal(const Decimal& d)
{
    QByteArray s = d.negative ? "-0." : "0.";
    s += d.digits;
    s += 'e';
    s += QByteArray::number(d.exp + 1);
    return std::strtod(s.constData(), nullptr);
}

double roundDecimal(double x, int digits, bool away)
{
    if (!std::isfinite(x) || x == 0) return x;
    Decimal d = decimalOf(x);
    const int keep = d.exp + 1 + digits;   // digits kept of the 15
    if (keep >= int(d.digits.size())) return x;
    if (keep < 0) return 0.0;
    const bool up = away && d.digits[keep] >= '5';
    QByteArray kept = d.digits.left(keep);
    if (up) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (kept[i] == '9') {
                kept[i] = '0';
            } else {
                kept[i] = char(kept[i] + 1);
                break;
            }
        }
        if (i < 0) {
            kept.prepend('1');
            ++d.exp;
        }
    }
    if (kept.isEmpty()) return 0.0;
    d.digits = kept.leftJustified(15, '0');
    return fromDecimal(d);
}

const char* const kMonthsShort[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
const char* const kMonthsLong[] = {"JANEIRO", "FEVEREIRO", "MARÇO", "ABRIL", "MAIO", "JUNHO",
                                   "JULHO", "AGOSTO", "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
const char* const kDaysShort[] = {"SEG", "TER", "QUA", "QUI", "SEX", "SÁB", "DOM"};
const char* const kDaysLong[] = {"SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA", "QUINTA-FEIRA",
                                 "SEXTA-FEIRA", "SÁBADO", "DOMINGO"};

// The case of a name follows the mask: "MON" -> JAN, "Mon" -> Jan, "mon" -> jan.
QString caseLike(const QString& name, const QString& maskToken)
{
    if (maskToken.size() >= 2 && maskToken[0].isUpper() && maskToken[1].isUpper()) return name.toUpper();
    if (maskToken[0].isUpper()) return name.left(1).toUpper() + name.mid(1).toLower();
    return name.toLower();
}

} // namespace

double roundHalfAway(double x, int digits) { return roundDecimal(x, digits, true); }
double truncDigits(double x, int digits) { return roundDecimal(x, digits, false); }

QVariant numberVariant(double v)
{
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e15) return QVariant(qlonglong(v));
    return QVariant(v);
}

QString oracleNumberText(double v, QChar decimal)
{
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15) return QString::number(qint64(v));
    QString s = QString::number(v, 'g', 15);
    if (s.contains(u'e')) {
        s = QString::number(v, 'f', 15);
        while (s.contains(u'.') && s.endsWith(u'0')) s.chop(1);
        if (s.endsWith(u'.')) s.chop(1);
    }
    if (s.startsWith(QLatin1String("0."))) s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0."))) s.remove(1, 1);
    s.replace(u'.', decimal);
    return s;
}

QString formatOracleNumber(double v, const QString& maskIn, const SessionState& s)
{
    QString mask = maskIn.toUpper();
    bool fm = false;
    if (mask.startsWith(QLatin1String("FM"))) {
        fm = true;
        mask = mask.mid(2);
    }
    bool signLeading = false, signTrailing = false, dollar = false;
    if (mask.startsWith(u'S')) {
        signLeading = true;
        mask = mask.mid(1);
    }
    if (mask.endsWith(QLatin1String("MI"))) {
        signTrailing = true;
        mask.chop(2);
    }
    if (mask.contains(u'$')) {
        dollar = true;
        mask.remove(u'$');
    }
    int point = -1;
    for (int i = 0; i < mask.size(); ++i)
        if (mask[i] == u'D' || mask[i] == u'.') {
            point = i;
            break;
        }
    const QString intMask = point < 0 ? mask : mask.left(point);
    const QString fracMask = point < 0 ? QString() : mask.mid(point + 1);
    int fracDigits = 0, intDigits = 0;
    for (QChar c : fracMask)
        if (c == u'9' || c == u'0') ++fracDigits;
    for (QChar c : intMask)
        if (c == u'9' || c == u'0') ++intDigits;

    const double r = roundHalfAway(v, fracDigits);
    const bool negative = r < 0;
    QString digits = QString::number(std::fabs(r), 'f', fracDigits);
    QString ip = fracDigits ? digits.section(u'.', 0, 0) : digits;
    const QString fp = fracDigits ? digits.section(u'.', 1, 1) : QString();
    if (ip == QLatin1String("0")) ip.clear();
    if (ip.size() > intDigits) return QString(mask.size() + 1 + (dollar ? 1 : 0), u'#');

    // Integer part, right to left.
    const int firstZero = int(intMask.indexOf(u'0'));
    QString out;
    int di = int(ip.size()) - 1;
    bool anyDigit = false;
    for (int i = int(intMask.size()) - 1; i >= 0; --i) {
        const QChar m = intMask[i];
        if (m == u'9' || m == u'0') {
            if (di >= 0) {
                out.prepend(ip[di--]);
                anyDigit = true;
            } else if (firstZero >= 0 && i >= firstZero) {
                out.prepend(u'0');
                anyDigit = true;
            } else {
                out.prepend(u' ');
            }
        } else if (m == u'G' || m == u',') {
            const bool moreLeft = di >= 0 || (firstZero >= 0 && i > firstZero);
            out.prepend(moreLeft ? (m == u'G' ? s.groupSeparator : u',') : u' ');
        } else {
            out.prepend(m);
        }
    }
    // Zero with no digit shown: Oracle prints one 0 in the last position.
    if (!anyDigit && fracDigits == 0 && !out.isEmpty()) out[out.size() - 1] = u'0';
    if (point >= 0) {
        out += mask[point] == u'D' ? s.decimalSeparator : u'.';
        int fi = 0;
        for (QChar m : fracMask) {
            if (m == u'9' || m == u'0') out += fp[fi++];
            else out += m;
        }
        if (fm) {
            // FM drops the trailing zeros that stand in '9' positions.
            int i = int(fracMask.size()) - 1;
            while (i >= 0 && fracMask[i] == u'9' && out.endsWith(u'0')) {
                out.chop(1);
                --i;
            }
        }
    }
    if (dollar) {
        int k = 0;
        while (k < out.size() && out[k] == u' ') ++k;
        out.insert(k, u'$');
    }
    if (signLeading) {
        int k = 0;
        while (k < out.size() && out[k] == u' ') ++k;
        out.insert(k, negative ? u'-' : u'+');
    } else if (signTrailing) {
        out += negative ? u'-' : u' ';
    } else {
        int k = 0;
        while (k < out.size() && out[k] == u' ') ++k;
        if (negative) out.insert(k, u'-');
        else out.prepend(u' ');
    }
    if (fm) out = out.trimmed();
    return out;
}

double parseOracleNumber(const QString& textIn, const SessionState& s, bool* ok, const QString& mask)
{
    QString t = textIn.trimmed();
    QChar decimal = s.decimalSeparator;
    QChar group = s.groupSeparator;
    if (!mask.isEmpty()) {
        const QString m = mask.toUpper();
        if (!m.contains(u'D') && !m.contains(u'G')) {
            decimal = u'.';
            group = u',';
        }
        t.remove(group);
        t.remove(u'$');
        if (t.endsWith(u'-')) t = u'-' + t.chopped(1);
    }
    if (t.contains(decimal)) t.replace(decimal, u'.');
    else if (decimal != u'.' && t.count(u'.') > 1) {
        *ok = false;
        return 0;
    }
    if (t.startsWith(u'+')) t.remove(0, 1);
    bool good = !t.isEmpty();
    for (QChar c : t)
        if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'e' || c == u'E' || c == u'+')) good = false;
    double v = good ? QLocale::c().toDouble(t, &good) : 0.0;
    *ok = good;
    return good ? v : 0.0;
}

bool isDateMask(const QString& maskIn)
{
    const QString m = maskIn.toUpper();
    static const char* const dateTokens[] = {"YY", "RR", "DD", "MM", "MON", "HH", "MI", "SS", "DY", "DAY", "Q", "J"};
    if (m.contains(u'9') || m.contains(u'0')) {
        for (const char* t : {"YY", "RR", "DD", "MM", "HH", "SS"})
            if (m.contains(QLatin1String(t))) return true;
        return false;
    }
    for (const char* t : dateTokens)
        if (m.contains(QLatin1String(t))) return true;
    return false;
}

QString formatOracleDate(const QDateTime& dt, const QString& mask)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    QString out;
    bool fm = false;
    const QString up = mask.toUpper();
    int i = 0;
    auto pad = [&](int v, int w) { return fm ? QString::number(v) : QString::number(v).rightJustified(w, u'0'); };
    auto take = [&](const char* tok) {
        if (up.mid(i).startsWith(QLatin1String(tok))) {
            i += int(qstrlen(tok));
            return true;
        }
        return false;
    };
    while (i < mask.size()) {
        const int start = i;
        if (mask[i] == u'"') {
            const int end = int(mask.indexOf(u'"', i + 1));
            out += mask.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? int(mask.size()) : end + 1;
            continue;
        }
        if (take("FM")) { fm = !fm; continue; }
        if (take("YYYY") || take("RRRR")) { out += QString::number(d.year()).rightJustified(4, u'0'); continue; }
        if (take("YYY")) { out += QString::number(d.year() % 1000).rightJustified(3, u'0'); continue; }
        if (take("YY") || take("RR")) { out += QString::number(d.year() % 100).rightJustified(2, u'0'); continue; }
        if (take("MONTH")) {
            QString n = caseLike(QString::fromUtf8(kMonthsLong[d.month() - 1]), mask.mid(start, 5));
            out += fm ? n : n.leftJustified(9);
            continue;
        }
        if (take("MON")) { out += caseLike(QString::fromUtf8(kMonthsShort[d.month() - 1]), mask.mid(start, 3)); continue; }
        if (take("MM")) { out += pad(d.month(), 2); continue; }
        if (take("DDD")) { out += pad(d.dayOfYear(), 3); continue; }
        if (take("DAY")) {
            QString n = caseLike(QString::fromUtf8(kDaysLong[d.dayOfWeek() - 1]), mask.mid(start, 3));
            out += fm ? n : n.leftJustified(13);
            continue;
        }
        if (take("DY")) { out += caseLike(QString::fromUtf8(kDaysShort[d.dayOfWeek() - 1]), mask.mid(start, 2)); continue; }
        if (take("DD")) { out += pad(d.day(), 2); continue; }
        if (take("D")) { out += QString::number(d.dayOfWeek() % 7 + 1); continue; }   // Sunday is 1
        if (take("HH24")) { out += pad(t.hour(), 2); continue; }
        if (take("HH12") || take("HH")) { out += pad(t.hour() % 12 == 0 ? 12 : t.hour() % 12, 2); continue; }
        if (take("MI")) { out += pad(t.minute(), 2); continue; }
        if (take("SS")) { out += pad(t.second(), 2); continue; }
        if (take("AM") || take("PM")) { out += t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"); continue; }
        if (take("Q")) { out += QString::number((d.month() - 1) / 3 + 1); continue; }
        if (take("J")) { out += QString::number(d.toJulianDay()); continue; }
        out += mask[i++];
    }
    return out;
}

QDateTime parseOracleDate(const QString& textIn, const QString& maskIn)
{
    const QString text = textIn.trimmed();
    if (maskIn.isEmpty()) {
        static const char* const formats[] = {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy",
                                              "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz",
                                              "yyyy-MM-dd", "d/M/yyyy", "dd/MM/yy"};
        for (const char* f : formats) {
            QDateTime dt = QDateTime::fromString(text, QLatin1String(f));
            if (dt.isValid()) {
                if (QLatin1String(f).endsWith(QLatin1String("yy")) && !QLatin1String(f).endsWith(QLatin1String("yyyy")))
                    dt = dt.addYears(dt.date().year() < 1950 ? 100 : 0);
                return dt;
            }
        }
        return {};
    }
    const QString mask = maskIn.toUpper();
    int year = 1, month = 0, day = 1, hour = 0, minute = 0, second = 0;
    bool pm = false, ampm = false;
    // Without a year or month Oracle takes the current ones.
    const QDate today = QDate::currentDate();
    bool hasYear = false, hasMonth = false;
    int mi = 0, ti = 0;
    auto digits = [&](int maxLen, bool* ok) {
        int v = 0, n = 0;
        while (ti < text.size() && n < maxLen && text[ti].isDigit()) {
            v = v * 10 + text[ti].digitValue();
            ++ti;
            ++n;
        }
        *ok = n > 0;
        return v;
    };
    auto take = [&](const char* tok) {
        if (mask.mid(mi).startsWith(QLatin1String(tok))) {
            mi += int(qstrlen(tok));
            return true;
        }
        return false;
    };
    while (mi < mask.size()) {
        bool ok = true;
        if (take("FM") || take("FX")) continue;
        if (take("YYYY") || take("RRRR")) { year = digits(4, &ok); hasYear = true; }
        else if (take("YY") || take("RR")) {
            year = digits(2, &ok);
            year += year < 50 ? 2000 : 1900;
            hasYear = true;
        }
        else if (take("MONTH") || take("MON")) {
            ok = false;
            for (int m = 0; m < 12 && !ok; ++m) {
                const QString name = QString::fromUtf8(kMonthsShort[m]);
                if (text.mid(ti, 3).toUpper() == name) {
                    month = m + 1;
                    ti += 3;
                    while (ti < text.size() && text[ti].isLetter()) ++ti;
                    ok = true;
                }
            }
            hasMonth = true;
        }
        else if (take("MM")) { month = digits(2, &ok); hasMonth = true; }
        else if (take("DD")) day = digits(2, &ok);
        else if (take("HH24")) hour = digits(2, &ok);
        else if (take("HH12") || take("HH")) hour = digits(2, &ok);
        else if (take("MI")) minute = digits(2, &ok);
        else if (take("SS")) second = digits(2, &ok);
        else if (take("AM") || take("PM")) {
            ampm = true;
            pm = text.mid(ti, 2).toUpper() == QLatin1String("PM");
            ti += 2;
        } else {
            // Separators: any punctuation or blank in the text stands for any in the mask.
            ++mi;
            if (ti < text.size() && !text[ti].isLetterOrNumber()) ++ti;
            continue;
        }
        if (!ok) return {};
    }
    while (ti < text.size() && text[ti].isSpace()) ++ti;
    if (ti != text.size()) return {};
    if (ampm) hour = (hour % 12) + (pm ? 12 : 0);
    if (!hasYear) year = today.year();
    if (!hasMonth) month = today.month();
    const QDate d(year, month, day);
    const QTime t(hour, minute, second);
    if (!d.isValid() || !t.isValid()) return {};
    return QDateTime(d, t);
}

} // namespace platform::db
