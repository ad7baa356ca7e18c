/*
 * Computes and checks the two trailing digits of CPF and CNPJ numbers and lays out their
 * punctuated forms. The validators and formatters first reduce the text with normalizeTaxId, so
 * their length tests see bare characters. The validators then recompute the check digits from the
 * leading characters and compare them with the last two. The check-digit functions expect a bare
 * base and return an empty string for a malformed one, which the validators take as invalid.
 */
#include "platform/text/TaxIds.h"

namespace platform::text {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isCnpjBaseChar(QChar c) { return isDigit(c) || (c >= u'A' && c <= u'Z'); }

// `weights` needs an entry for every character, as the loop is bounded by the text alone. The CPF
// base 111444777 sums to 162, remainder 8, digit 3.
int modulo11Digit(const QString& chars, const int* weights)
{
    int sum = 0;
    for (int i = 0; i < chars.size(); ++i)
        sum += (chars[i].unicode() - 48) * weights[i];
    const int r = sum % 11;
    // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit.
    return r < 2 ? 0 : 11 - r;
}

bool oneRepeatedDigit(const QString& s)
{
    // Reads s[0], so callers test the length first. The arithmetic alone would accept such
    // numbers: 111111111 yields the check digits 11.
    return isDigit(s[0]) && s.count(s[0]) == s.size();
}

} // namespace

QString normalizeTaxId(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'.' || c == u'-' || c == u'/' || c.isSpace())
            continue;
        out += c.toUpper();
    }
    return out;
}

QString cpfCheckDigits(const QString& base9)
{
    if (base9.size() != 9 || !std::all_of(base9.begin(), base9.end(), isDigit))
        return {};
    static const int w1[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int w2[] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    QString s = base9;
    s += QChar(u'0' + modulo11Digit(s, w1));
    s += QChar(u'0' + modulo11Digit(s, w2));
    return s.right(2);
}

QString cnpjCheckDigits(const QString& base12)
{
    if (base12.size() != 12 || !std::all_of(base12.begin(), base12.end(), isCnpjBaseChar))
        return {};
    static const int w1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int w2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    QString s = base12;
    s += QChar(u'0' + modulo11Digit(s, w1));
    // The second digit also covers the first one, already appended to `s`.
    s += QChar(u'0' + modulo11Digit(s, w2));
    return s.right(2);
}

bool isValidCpf(const QString& text)
{
    const QString s = normalizeTaxId(text);
    if (s.size() != 11 || oneRepeatedDigit(s))
        return false;
    const QString check = cpfCheckDigits(s.left(9));
    return !check.isEmpty() && check == s.right(2);
}

bool isValidCnpj(const QString& text)
{
    const QString s = normalizeTaxId(text);
    if (s.size() != 14 || oneRepeatedDigit(s))
        return false;
    const QString check = cnpjCheckDigits(s.left(12));
    return !check.isEmpty() && check == s.right(2);
}

bool isValidCpfCnpj(const QString& text)
{
    const QString s = normalizeTaxId(text);
    if (s.size() == 11)
        return isValidCpf(s);
    if (s.size() == 14)
        return isValidCnpj(s);
    return false;
}

QString formatCpf(const QString& text)
{
    const QString s = normalizeTaxId(text);
    if (s.size() != 11)
        return s;
    return s.left(3) + u'.' + s.mid(3, 3) + u'.' + s.mid(6, 3) + u'-' + s.right(2);
}

QString formatCnpj(const QString& text)
{
    const QString s = normalizeTaxId(text);
    if (s.size() != 14)
        return s;
    return s.left(2) + u'.' + s.mid(2, 3) + u'.' + s.mid(5, 3) + u'/' + s.mid(8, 4) + u'-' + s.right(2);
}

QString formatCpfCnpj(const QString& text)
{
    const QString s = normalizeTaxId(text);
    return s.size() == 11 ? formatCpf(s) : formatCnpj(s);
}

} // namespace platform::text
