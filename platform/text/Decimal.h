#pragma once
// Decimal digits of a binary double, the ground every rounding and format of this layer
// stands on. Amounts are binary doubles; a double such as 1.005 is stored as
// 1.00499999999999989..., so rounding its exact binary value would surprise every user.
// We decide on the decimal text of the double with 15 significant digits (what the value
// was meant to be) and round that text.
#include <string>

namespace platform::text::detail {

enum class RoundMode { HalfAwayFromZero, HalfEven, Truncate };

// value = (negative ? -1 : 1) * 0.d1d2d3... * 10^exponent; digits hold no leading and no
// trailing zeros; empty digits mean zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;

    bool isZero() const { return digits.empty(); }
};

// The 15-significant-digit decimal of a finite double.
Decimal decimalOf(double value, int significantDigits = 15);

// Rounds in place to `decimals` digits after the point (negative: to tens, hundreds...).
void roundDecimal(Decimal& d, int decimals, RoundMode mode);

// The nearest double to the decimal.
double toDouble(const Decimal& d);

// Integer digits ("0" when none) and fraction digits (exactly `decimals` of them).
std::string integerDigits(const Decimal& d);
std::string fractionDigits(const Decimal& d, int decimals);

} // namespace platform::text::detail
