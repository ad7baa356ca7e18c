/*
 * Checks 44-character access keys and compares their fields with a document's values. Validation
 * runs in layers: checkAccessKeyDigit settles length, characters and check digit, and
 * checkAccessKey goes on to state, month and issuer only when that passes. AccessKey::parse builds
 * an object only from a key that passed both, so the field readers can cut at fixed positions
 * without testing again. The modulo-11 functions serve the check digit and also work alone on
 * other lengths and weights.
 */
#include "platform/text/AccessKey.h"

#include "platform/text/TaxIds.h"

namespace platform::text {

namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isCapital(QChar c) { return c >= u'A' && c <= u'Z'; }

// 1-based positions 7 to 18 are the letters-or-digits part of an alphanumeric CNPJ.
bool positionTakes(int index0, QChar c)
{
    // Digits fit every position. Index 6 to 17 is the zero-based form of 7 to 18, so the last two
    // characters of the issuer stay numeric.
    if (isAsciiDigit(c))
        return true;
    return index0 >= 6 && index0 <= 17 && isCapital(c);
}

// IBGE codes of the 26 states and the Federal District.
bool isStateCode(int code)
{
    static const int codes[] = {11, 12, 13, 14, 15, 16, 17, 21, 22, 23, 24, 25, 26, 27,
                                28, 29, 31, 32, 33, 35, 41, 42, 43, 50, 51, 52, 53};
    for (int c : codes)
        if (c == code)
            return true;
    return false;
}

bool isIssuerDocument(const QString& issuer14)
{
    if (isValidCnpj(issuer14))
        return true;
    // A CPF has 11 digits and fills the 14 places behind three zeros, so the CPF test gets what
    // follows them.
    return issuer14.startsWith(QStringLiteral("000")) && isValidCpf(issuer14.mid(3));
}

} // namespace

int modulo11Remainder(QStringView chars, int maxWeight)
{
    int sum = 0;
    int weight = 2;
    // Walks from the right, since the weights start at the last character. For "12" with maxWeight
    // 9 the sum is 2*2 + 1*3 = 7, so the remainder is 7 and the check digit 4. An empty text gives
    // 0.
    for (auto i = chars.size(); i-- > 0;) {
        const QChar c = chars[i];
        if (!isAsciiDigit(c) && !isCapital(c))
            return -1;
        sum += (c.unicode() - 48) * weight;
        weight = weight >= maxWeight ? 2 : weight + 1;
    }
    return sum % 11;
}

int modulo11CheckDigit(QStringView chars, int maxWeight)
{
    const int r = modulo11Remainder(chars, maxWeight);
    if (r < 0)
        return -1;
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become 0.
    return r < 2 ? 0 : 11 - r;
}

QString accessKeyCheckDigit(QStringView first43)
{
    if (first43.size() != 43)
        return {};
    for (int i = 0; i < 43; ++i)
        if (!positionTakes(i, first43[i]))
            return {};
    return QString::number(modulo11CheckDigit(first43, 9));
}

AccessKeyCheck checkAccessKeyDigit(QStringView key)
{
    AccessKeyCheck r;
    if (key.size() != 44) {
        r.fault = AccessKeyFault::Length;
        return r;
    }
    for (int i = 0; i < 44; ++i) {
        if (!positionTakes(i, key[i])) {
            r.fault = AccessKeyFault::Character;
            r.position = i + 1;
            return r;
        }
    }
    // Never empty here: the loop has already accepted the 43 characters it is computed from.
    const QString digit = accessKeyCheckDigit(key.left(43));
    if (key.mid(43) != digit) {
        r.fault = AccessKeyFault::CheckDigit;
        r.expected = digit;
    }
    return r;
}

AccessKeyCheck checkAccessKey(QStringView key)
{
    AccessKeyCheck r = checkAccessKeyDigit(key);
    if (!r)
        return r;
    // The layout check has passed, so these positions hold digits and toInt cannot fail. The first
    // failing test sets the fault.
    if (!isStateCode(key.left(2).toInt()))
        r.fault = AccessKeyFault::State;
    else if (const int month = key.mid(4, 2).toInt(); month < 1 || month > 12)
        r.fault = AccessKeyFault::Month;
    else if (!isIssuerDocument(key.mid(6, 14).toString()))
        r.fault = AccessKeyFault::Issuer;
    return r;
}

std::optional<AccessKey> AccessKey::parse(QStringView key)
{
    if (!checkAccessKey(key))
        return std::nullopt;
    return AccessKey(key.toString());
}

bool AccessKey::issuerIs(const QString& cnpjOrCpf) const
{
    const QString given = normalizeTaxId(cnpjOrCpf);
    // An empty text must stop here, or the padding would turn it into fourteen zeros.
    if (given.isEmpty() || given.size() > 14)
        return false;
    return given.rightJustified(14, u'0') == issuer();
}

bool AccessKey::issuedIn(const QDate& date) const
{
    return date.isValid() && date.year() == year() && date.month() == month();
}

bool AccessKey::sameNumber(const QString& ofKey, const QString& given)
{
    const QString g = given.trimmed();
    // Eighteen digits always fit a qint64. A longer number could overflow, and toLongLong then
    // returns 0, which would match a field of zeros; an empty text would do the same. Signs and
    // inner spaces are refused too.
    if (g.isEmpty() || g.size() > 18 || !std::all_of(g.begin(), g.end(), isAsciiDigit))
        return false;
    return ofKey.toLongLong() == g.toLongLong();
}

QString accessKeyOfId(const QString& id, QStringView prefix)
{
    // Compares the prefix with its case and checks the total length, but not the 44 characters
    // themselves, so the result still has to go through parse or a check.
    if (id.size() != prefix.size() + 44 || !id.startsWith(prefix))
        return {};
    return id.mid(prefix.size());
}

QString describeAccessKeyFault(QStringView key, const AccessKeyCheck& check)
{
    // The check must come from this same key, because the texts quote its characters by position.
    switch (check.fault) {
    case AccessKeyFault::None:
        return {};
    case AccessKeyFault::Length:
        return QStringLiteral("Chave de acesso com %1 caracteres: deve possuir 44 dígitos").arg(key.size());
    case AccessKeyFault::Character:
        return QStringLiteral("Chave de acesso com caractere inválido na posição %1 (\"%2\")")
            .arg(check.position)
            .arg(key.mid(check.position - 1, 1).toString());
    case AccessKeyFault::CheckDigit:
        return QStringLiteral("Chave de acesso com dígito verificador inválido: esperado %1, encontrado %2")
            .arg(check.expected, key.mid(43, 1).toString());
    case AccessKeyFault::State:
        return QStringLiteral("Chave de acesso com código de UF inválido (%1)").arg(key.left(2).toString());
    case AccessKeyFault::Month:
        return QStringLiteral("Chave de acesso com mês de emissão inválido (%1)").arg(key.mid(4, 2).toString());
    case AccessKeyFault::Issuer:
        return QStringLiteral("Chave de acesso com CNPJ/CPF do emitente inválido (%1)")
            .arg(key.mid(6, 14).toString());
    }
    return {};
}

} // namespace platform::text
