#pragma once
// Roundings of amounts, each named for its rule. Amounts are binary doubles; every rule
// works on the decimal text of the double with 15 significant digits, so 1.005 rounds as
// the 1.005 the user typed, not as the 1.00499999999999989 the machine holds, and the
// result is the double nearest to the rounded decimal.
namespace platform::text {

// Ties go to the even digit: 2.665 -> 2.66, 2.675 -> 2.68, 2.6651 -> 2.67.
double roundHalfEven(double value, int decimals);

// Half to even on the binary double, as the formula Round(value * 10^n) / 10^n computes it
// in extended precision: the product rounds to the nearest integer, ties to the even one.
// The tie is decided on the bits the double holds, so 2.675 (held as 2.67499999...) gives
// 2.67 and 2.665 (held as 2.66500000...04) gives 2.67, where roundHalfEven gives 2.68 and
// 2.66. Use it where a rule is written as that formula.
double roundHalfEvenBinary(double value, int decimals);

// Ties go away from zero: 2.665 -> 2.67, -2.665 -> -2.67.
double roundHalfAwayFromZero(double value, int decimals);

// Drops the digits after `decimals`, towards zero: 1.159 -> 1.15, -1.159 -> -1.15;
// 1.15 stays 1.15 (where trunc(1.15 * 100) / 100 gives 1.14).
double truncateDecimals(double value, int decimals);

// truncateDecimals(value, 2).
inline double truncateCents(double value) { return truncateDecimals(value, 2); }

} // namespace platform::text
