/*
 * Rounds doubles to a number of decimals, on their 15-digit decimal text through roundWith or, in
 * roundHalfEvenBinary, on the binary value itself. The two ways can differ: 1.015 at 2 decimals
 * gives 1.02 half-even on the text but 1.01 in binary, as the stored double lies just below the
 * tie.
 */
#include "platform/text/Rounding.h"

#include "platform/text/Decimal.h"

#include <cmath>

namespace platform::text {

namespace {
double roundWith(double value, int decimals, detail::RoundMode mode)
{
    // decimalOf would turn these into zero.
    if (!std::isfinite(value))
        return value;
    detail::Decimal d = detail::decimalOf(value);
    detail::roundDecimal(d, decimals, mode);
    return detail::toDouble(d);
}
} // namespace

double roundHalfEven(double value, int decimals)
{
    return roundWith(value, decimals, detail::RoundMode::HalfEven);
}

double roundHalfEvenBinary(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const long double scale = std::pow(10.0L, decimals);
    const long double scaled = static_cast<long double>(value) * scale;
    // A zero scale, from very negative decimals, would otherwise be divided by below.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 0x1p63L || scale == 0)
        return value;   // no digits below that place, or none above it: nothing to round
    // Adding 0.0 turns a negative zero, as from -0.3 at 0 decimals, into plain zero.
    return static_cast<double>(std::nearbyint(scaled) / scale) + 0.0;   // nearest, ties to even
}

double roundHalfAwayFromZero(double value, int decimals)
{
    return roundWith(value, decimals, detail::RoundMode::HalfAwayFromZero);
}

double truncateDecimals(double value, int decimals)
{
    // Cuts toward zero: -2.99 gives -2. Working on the text, 0.29 * 100, stored as
    // 28.999999999999996, gives 29.
    return roundWith(value, decimals, detail::RoundMode::Truncate);
}

} // namespace platform::text
