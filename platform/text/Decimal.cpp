/*
 * Turns a double into a short run of decimal digits, rounds those digits by hand, and turns them
 * back into a double or into digit text. decimalOf builds the form, roundDecimal changes it in
 * place, and the remaining functions only read it. Zero is recognised by empty digits alone, so
 * the first two must leave no outer zeros behind.
 */
#include "platform/text/Decimal.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace platform::text::detail {

namespace {
void trim(Decimal& d)
{
    const auto first = d.digits.find_first_not_of('0');
    if (first == std::string::npos) {
        d = Decimal{};   // zero carries no sign
        return;
    }
    d.digits.erase(0, first);
    // Each dropped leading zero moves the point: 0.0012 * 10^1 becomes 0.12 * 10^-1.
    d.exponent -= static_cast<int>(first);
    d.digits.erase(d.digits.find_last_not_of('0') + 1);
}
} // namespace

Decimal decimalOf(double value, int significantDigits)
{
    Decimal d;
    // NaN and infinity come out as zero too, so a caller that must tell them apart tests before
    // calling.
    if (value == 0.0 || !std::isfinite(value))
        return d;
    d.negative = value < 0;
    char buf[64];
    // Scientific form "d.ddddde+xx" is locale independent with to_chars.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                                   significantDigits - 1);
    const char* p = buf;
    d.digits.reserve(static_cast<size_t>(significantDigits));
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p != '.')
            d.digits.push_back(*p);
    int exponent = 0;
    // from_chars refuses a leading plus, so it is stepped over; a minus is left for it to read.
    if (p < res.ptr)
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, exponent);
    // The text has one digit before the point and Decimal has none, hence the extra one: 1234.5
    // prints with e+03 and becomes 12345 with exponent 4.
    d.exponent = exponent + 1;
    trim(d);
    return d;
}

void roundDecimal(Decimal& d, int decimals, RoundMode mode)
{
    if (d.isZero())
        return;
    // How many leading digits survive: 1234.5 keeps 4 at 0 decimals and 2 at -2.
    const int keep = d.exponent + decimals;
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    if (keep < 0) {   // below half a unit of the last kept place
        d = Decimal{};
        return;
    }
    bool up = false;
    const char next = d.digits[keep];
    switch (mode) {
    case RoundMode::Truncate:
        break;
    case RoundMode::HalfAwayFromZero:
        up = next >= '5';
        break;
    case RoundMode::HalfEven:
        if (next > '5') {
            up = true;
        } else if (next == '5') {
            // An exact tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4, while 2.51 is
            // past the tie and goes up.
            const bool moreAfter = d.digits.find_first_not_of('0', keep + 1) != std::string::npos;
            const bool previousOdd = keep > 0 && ((d.digits[keep - 1] - '0') % 2 == 1);
            up = moreAfter || previousOdd;
        }
        break;
    }
    // No digit survives, so the result is zero or one unit of the last kept place: 0.6 at 0
    // decimals becomes digit 1 with exponent 1.
    if (keep == 0) {
        const bool negative = d.negative;
        const int exponent = d.exponent + 1;
        d = Decimal{};
        if (up) {
            d.negative = negative;
            d.digits = "1";
            d.exponent = exponent;
        }
        return;
    }
    d.digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        // The carry ran through nines only: 9.99 at 1 decimal goes from 99 to 00 to 100, and the
        // raised exponent makes it 10.
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[i];
        }
    }
    trim(d);
}

double toDouble(const Decimal& d)
{
    if (d.isZero())
        return 0.0;
    const std::string text = "0." + d.digits + "e" + std::to_string(d.exponent);
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return d.negative ? -v : v;
}

std::string integerDigits(const Decimal& d)
{
    if (d.exponent <= 0)
        return "0";
    std::string out = d.digits.substr(0, std::min<size_t>(d.exponent, d.digits.size()));
    // 1200 is held as 12 with exponent 4; its zeros come back here.
    out.append(static_cast<size_t>(d.exponent) - out.size(), '0');
    return out;
}

std::string fractionDigits(const Decimal& d, int decimals)
{
    std::string out;
    for (int pos = 0; pos < decimals; ++pos) {
        // Negative for the zeros right after the point: 0.05 is 5 with exponent -1, so places 0
        // and 1 give 0 and 5.
        const int index = d.exponent + pos;   // digit index of the pos-th fraction digit
        out.push_back(index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[index] : '0');
    }
    return out;
}

} // namespace platform::text::detail
