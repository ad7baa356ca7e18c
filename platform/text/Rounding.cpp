#include "platform/text/Rounding.h"

#include "platform/text/Decimal.h"

#include <cmath>

namespace platform::text {

namespace {
double roundWith(double value, int decimals, detail::RoundMode mode)
{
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

double roundHalfAwayFromZero(double value, int decimals)
{
    return roundWith(value, decimals, detail::RoundMode::HalfAwayFromZero);
}

double truncateDecimals(double value, int decimals)
{
    return roundWith(value, decimals, detail::RoundMode::Truncate);
}

} // namespace platform::text
