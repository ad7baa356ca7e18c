#pragma once
// Roundings of amounts, each named for its rule. Amounts are binary doubles; every rule
// works on the decimal text of the double with 15 significant digits, so 1.005 rounds as
// the 1.005 the user typed, not as the 1.00499999999999989 the machine holds, and the
// result is the double nearest to the rounded decimal.
namespace platform::text {

// Ties go to the even digit: 2.665 -> 2.66, 2.675 -> 2.68, 2.6651 -> 2.67.
double roundHalfEven(double value, int decimals);

// Ties go away from zero: 2.665 -> 2.67, -2.665 -> -2.67.
double roundHalfAwayFromZero(double value, int decimals);

// Drops the digits after `decimals`, towards zero: 1.159 -> 1.15, -1.159 -> -1.15;
// 1.15 stays 1.15 (where trunc(1.15 * 100) / 100 gives 1.14).
double truncateDecimals(double value, int decimals);

// truncateDecimals(value, 2).
inline double truncateCents(double value) { return truncateDecimals(value, 2); }

} // namespace platform::text
