/*
 * Checks the text forms of numbers and dates, which follow Delphi's rules with fixed Brazilian
 * separators, and the rounding beneath them. Formatting and parsing are tested with tables of
 * input and expected result, and each parser also with text it must refuse: the plain function
 * throws ConversionError where its Def twin returns the default. Rounding comes in two families,
 * one working on the decimal a double is written as and one on its exact binary value, and they
 * give different cents for the same input. Two tests change the process locale or time zone and
 * put it back, since both are shared by the whole process.
 */
#include "platform/text/Format.h"
#include "platform/text/Rounding.h"

#include <gtest/gtest.h>

#include <clocale>
#include <ctime>

using namespace platform::text;

namespace {

// The mask uses Delphi's notation, with a point for decimals and a comma for thousands, while the
// expected text has them the other way round.
struct FloatCase {
    const char* format;
    double value;
    const char* expected;
};

class FormatFloatCases : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FormatFloatCases, GivesTheDelphiTextWithBrazilianSeparators)
{
    const FloatCase& c = GetParam();
    EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected))
        << c.format << " " << c.value;
}

// A 0 in the mask forces a digit and a # shows one only if it is there: 0.5 in "#.##" gives ",5"
// and 0 gives nothing. Semicolons split the mask into positive, negative and zero sections. An
// empty negative section falls back to the first one with a minus, which stands before any
// literal, as in "-R$ 5,00". The section follows the rounded value, so -0.004 with two decimals
// counts as zero. Spare digits go before the first placeholder: 12345 in "00-000" gives "12-345".
INSTANTIATE_TEST_SUITE_P(
    Masks, FormatFloatCases,
    ::testing::Values(
        // Delphi's own reference table, in Brazilian separators.
        FloatCase{"", 1234, "1234"}, FloatCase{"", -1234, "-1234"}, FloatCase{"", 0.5, "0,5"},
        FloatCase{"", 0, "0"}, FloatCase{"0", 1234, "1234"}, FloatCase{"0", -1234, "-1234"},
        FloatCase{"0", 0.5, "1"}, FloatCase{"0", 0, "0"}, FloatCase{"0.00", 1234, "1234,00"},
        FloatCase{"0.00", -1234, "-1234,00"}, FloatCase{"0.00", 0.5, "0,50"}, FloatCase{"0.00", 0, "0,00"},
        FloatCase{"#.##", 1234, "1234"}, FloatCase{"#.##", -1234, "-1234"}, FloatCase{"#.##", 0.5, ",5"},
        FloatCase{"#.##", 0, ""}, FloatCase{"#,##0.00", 1234, "1.234,00"},
        FloatCase{"#,##0.00", -1234, "-1.234,00"}, FloatCase{"#,##0.00", 0.5, "0,50"},
        FloatCase{"#,##0.00", 0, "0,00"}, FloatCase{"#,##0.00;(#,##0.00)", 1234, "1.234,00"},
        FloatCase{"#,##0.00;(#,##0.00)", -1234, "(1.234,00)"}, FloatCase{"#,##0.00;(#,##0.00)", 0.5, "0,50"},
        FloatCase{"#,##0.00;;Zero", -1234, "-1.234,00"}, FloatCase{"#,##0.00;;Zero", 0, "Zero"},
        // Masks the screens and layouts use.
        FloatCase{"###,###,##0.00", 1234567.891, "1.234.567,89"},
        FloatCase{"#,0.00;-#,0.00", -1234.5, "-1.234,50"}, FloatCase{"#,##0", 1234567, "1.234.567"},
        FloatCase{"00000000", 123, "00000123"}, FloatCase{"00-000", 12345, "12-345"},
        FloatCase{"R$ #,##0.00", 5, "R$ 5,00"}, FloatCase{"'R$' #,##0.00", -5, "-R$ 5,00"},
        FloatCase{"0.00 '%'", 12.5, "12,50 %"}, FloatCase{"0.##", 1, "1"}, FloatCase{"0.###", 1.2345, "1,235"},
        // Rounding is half away from zero on the decimal the user meant.
        FloatCase{"0.00", 1.005, "1,01"}, FloatCase{"0.00", 2.675, "2,68"}, FloatCase{"0.00", -2.675, "-2,68"},
        FloatCase{"0.00", 999.995, "1000,00"}, FloatCase{"#,##0.00", 999999.995, "1.000.000,00"},
        // A value that rounds to zero has no sign and takes the zero section.
        FloatCase{"0.00", -0.004, "0,00"}, FloatCase{"0.00;(0.00);zero", -0.004, "zero"},
        FloatCase{"0.00;(0.00)", -0.004, "0,00"}));

// Fifteen digits hide the binary error: 0.1 + 0.2 is slightly more than 0.3 but prints as 0,3. The
// exponent form starts at 1E15 for large values, so a number of 15 digits is still written out.
// For small ones, 0.00001 is plain and 0.000001 is not.
TEST(FloatToStr, FifteenSignificantDigitsWithDecimalComma)
{
    const std::pair<double, const char*> cases[] = {
        {0, "0"},         {1.5, "1,5"},          {-1234.5, "-1234,5"}, {0.1 + 0.2, "0,3"},
        {1.0 / 3, "0,333333333333333"},          {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},   {1234567890123456.0, "1,23456789012346E15"}, {0.00001, "0,00001"},
        {0.000001, "1E-6"}, {-0.0000015, "-1,5E-6"}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(FloatToStr(value), QString::fromUtf8(expected)) << value;
}

TEST(FormatSettings, IgnoreTheProcessLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale returns a pointer to storage that a later call may overwrite, so the name is
    // copied before the locale changes.
    const std::string saved = previous ? previous : "C";
    // Wherever the machine's locale writes its decimals, ours stay fixed.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "pt_BR.UTF-8")) {
        // Runs only where one of the two locales is installed. Elsewhere the test checks just the
        // fixed settings below.
        EXPECT_EQ(FormatFloat("#,##0.00", 1234.5), "1.234,50");
        EXPECT_EQ(StrToFloat("1234,5"), 1234.5);
    }
    // The locale belongs to the whole process; left changed, it would reach the tests that run
    // afterwards.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(formatSettings().shortDateFormat, "dd/mm/yyyy");
    EXPECT_EQ(formatSettings().decimalSeparator, u',');
    EXPECT_EQ(formatSettings().thousandSeparator, u'.');
}

// Spaces at the ends are dropped, and digits may be missing on one side of the comma. A point is
// refused even as a thousands separator, so "1.234,56" fails instead of being read as some other
// amount.
TEST(StrToFloat, ReadsTheDecimalCommaAndRefusesPointsAndThousands)
{
    const std::pair<const char*, double> good[] = {
        {"1234,56", 1234.56}, {" -0,5 ", -0.5}, {"1,5E3", 1500}, {"+7", 7}, {",5", 0.5}, {"10,", 10}};
    for (const auto& [text, value] : good) {
        EXPECT_DOUBLE_EQ(StrToFloat(text), value) << text;
        EXPECT_DOUBLE_EQ(StrToFloatDef(text, -99), value) << text;
    }
    // Each text is tried with both functions, so they cannot drift apart on what counts as a
    // number. The default -99 is not the value of any of these texts.
    for (const char* bad : {"1.234,56", "1.5", "", "  ", "abc", "1,2,3", "1e", "--1", "1 2"}) {
        EXPECT_THROW(StrToFloat(bad), ConversionError) << bad;
        EXPECT_EQ(StrToFloatDef(bad, -99), -99) << bad;
    }
    try {
        StrToFloat("1.5");
        FAIL();
    } catch (const ConversionError& e) {
        // The message quotes the text as it was given, so the user can see which input was
        // refused.
        EXPECT_EQ(e.message(), "'1.5' não é um valor de ponto flutuante válido");
    }
}

// XML amounts use a decimal point, which StrToFloat refuses, so the text is changed first and then
// goes through the same strict rules. Text without a point, such as "15", is read as it stands.
TEST(XmlAmountToFloat, TurnsEveryPointIntoACommaBeforeConverting)
{
    EXPECT_DOUBLE_EQ(XmlAmountToFloat("1234.56"), 1234.56);
    EXPECT_DOUBLE_EQ(XmlAmountToFloat("0.10"), 0.1);
    EXPECT_DOUBLE_EQ(XmlAmountToFloat("15"), 15);
    // "1.234.5" becomes "1,234,5", which is no number.
    EXPECT_THROW(XmlAmountToFloat("1.234.5"), ConversionError);
    EXPECT_THROW(XmlAmountToFloat(""), ConversionError);
    EXPECT_EQ(XmlAmountToFloatDef("x", 3), 3);
}

TEST(StrToInt, DecimalAndHexWithinRange)
{
    EXPECT_EQ(StrToInt("42"), 42);
    EXPECT_EQ(StrToInt(" -7 "), -7);
    // A dollar sign marks hexadecimal, as in Delphi: FF is 15 * 16 + 15 = 255. On its own, with no
    // digits after it, it is refused below.
    EXPECT_EQ(StrToInt("$FF"), 255);
    // The largest 32-bit value is accepted. One more is refused in the list below and does not
    // wrap round to a negative number.
    EXPECT_EQ(StrToInt("2147483647"), 2147483647);
    for (const char* bad : {"2147483648", "1,0", "12a", "", "$", "0,5"})
        EXPECT_THROW(StrToInt(bad), ConversionError) << bad;
    EXPECT_EQ(StrToIntDef("abc", 9), 9);
    EXPECT_EQ(StrToInt64("9000000000"), 9000000000LL);
    EXPECT_EQ(StrToInt64Def("9x", 1), 1);
}

// A value, the decimals to keep and the result under each of three rules. Negative decimals round
// to the left of the point: -1 means tens, so 1234.5 becomes 1230.
struct RoundCase {
    double value;
    int decimals;
    double halfEven, halfAway, truncated;
};

// These rules see the decimal that the double is written as, not its bits. So 2.665 is a true tie:
// half-even gives 2.66, half-away 2.67 and truncation 2.66. The double for 1.15 lies just below
// it, and multiplying by 100 and cutting would give 1.14; here truncation must leave it at 1.15.
TEST(Rounding, EachRuleOnTheDecimalOfTheDouble)
{
    const RoundCase cases[] = {
        {2.665, 2, 2.66, 2.67, 2.66},     {2.675, 2, 2.68, 2.68, 2.67},  {1.005, 2, 1.0, 1.01, 1.0},
        {1.15, 2, 1.15, 1.15, 1.15},      {-2.665, 2, -2.66, -2.67, -2.66}, {2.6651, 2, 2.67, 2.67, 2.66},
        {0.125, 2, 0.12, 0.13, 0.12},     {0.5, 0, 0, 1, 0},             {1.5, 0, 2, 2, 1},
        {2.5, 0, 2, 3, 2},                {0.005, 2, 0, 0.01, 0},        {9.995, 2, 10, 10, 9.99},
        {1234.5, -1, 1230, 1230, 1230},   {0.05, 1, 0, 0.1, 0},          {0.0049, 1, 0, 0, 0},
        {0.95, 1, 1.0, 1.0, 0.9},         {-0.95, 1, -1.0, -1.0, -0.9},  {0, 2, 0, 0, 0},
        {1.159, 2, 1.16, 1.16, 1.15},     {123456.785, 2, 123456.78, 123456.79, 123456.78}};
    for (const RoundCase& c : cases) {
        EXPECT_DOUBLE_EQ(roundHalfEven(c.value, c.decimals), c.halfEven) << c.value << " " << c.decimals;
        EXPECT_DOUBLE_EQ(roundHalfAwayFromZero(c.value, c.decimals), c.halfAway) << c.value << " " << c.decimals;
        EXPECT_DOUBLE_EQ(truncateDecimals(c.value, c.decimals), c.truncated) << c.value << " " << c.decimals;
    }
    // The shorthand for two decimals: it cuts, so 1.159 does not become 1.16.
    EXPECT_DOUBLE_EQ(truncateCents(1.159), 1.15);
}

// Here the exact binary value decides. The double for 2.675 lies just below the tie and gives
// 2.67, and the one for 2.665 lies just above and also gives 2.67. Only values that binary holds
// exactly are real ties and go to the even cent: 0.125 gives 0.12 and 0.375 gives 0.38.
TEST(Rounding, HalfEvenOnTheBinaryDoubleDecidesTiesOnItsBits)
{
    const std::pair<double, double> toCents[] = {
        {2.675, 2.67},   {2.665, 2.67},   {1.115, 1.11},   {0.125, 0.12},   {0.375, 0.38},
        {-2.675, -2.67}, {1.005, 1.0},    {10.235, 10.23}, {1.455, 1.46},   {123456.785, 123456.79},
        {-0.001, 0.0},   {0, 0}};
    for (const auto& [value, expected] : toCents)
        EXPECT_DOUBLE_EQ(roundHalfEvenBinary(value, 2), expected) << value;
    EXPECT_DOUBLE_EQ(roundHalfEvenBinary(2.5, 0), 2);
    EXPECT_DOUBLE_EQ(roundHalfEvenBinary(3.5, 0), 4);
    EXPECT_DOUBLE_EQ(roundHalfEvenBinary(1234.5, -1), 1230);
    // Needs its own check, because EXPECT_DOUBLE_EQ takes -0.0 and 0.0 as equal. A negative zero
    // could later show up as "-0".
    EXPECT_FALSE(std::signbit(roundHalfEvenBinary(-0.001, 2)));
    EXPECT_DOUBLE_EQ(roundHalfEvenBinary(0.1, 255), 0.1);      // more places than a double holds
    // A double this large has no fraction, so rounding must return it unchanged.
    EXPECT_DOUBLE_EQ(roundHalfEvenBinary(1e300, 5), 1e300);
}

TEST(FormatDateTime, DelphiTokensInPortuguese)
{
    // Day, month, minute and second all have one digit, so padded and unpadded tokens give
    // different text.
    const QDateTime t(QDate(2026, 3, 5), QTime(14, 7, 9, 45));   // a Thursday
    // mm means the month, except after an hour token, where it means minutes: compare "mm/yyyy"
    // with "hh:mm". An am/pm marker switches the hours before it to the 12-hour clock and is
    // written in the case the mask uses. Other tokens ignore case, and quoted text is copied as it
    // is.
    const std::pair<const char*, const char*> cases[] = {
        {"dd/mm/yyyy", "05/03/2026"},
        {"d/m/yy", "5/3/26"},
        {"dddd, d 'de' mmmm 'de' yyyy", "quinta-feira, 5 de março de 2026"},
        {"ddd mmm", "qui mar"},
        {"hh:nn:ss", "14:07:09"},
        {"hh:mm", "14:07"},
        {"h:mm am/pm", "2:07 pm"},
        {"hh:nn AM/PM", "02:07 PM"},
        {"h a/p", "2 p"},
        {"zzz", "045"},
        {"z", "45"},
        {"yyyymmdd", "20260305"},
        {"c", "05/03/2026 14:07:09"},
        {"ddddd", "05/03/2026"},
        {"\"Data:\" dd/mm", "Data: 05/03"},
        {"mm/yyyy", "03/2026"},
        {"DD/MM/YYYY HH:NN", "05/03/2026 14:07"},
        {"tt", "14:07:09"},
    };
    for (const auto& [format, expected] : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(format), t), QString::fromUtf8(expected)) << format;
    // At exactly midnight, "c" leaves out the time and gives only the date.
    EXPECT_EQ(FormatDateTime("c", QDateTime(QDate(2026, 3, 5), QTime(0, 0))), "05/03/2026");
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy", QDate(2026, 12, 31)), "31/12/2026");
    EXPECT_EQ(FormatDateTime("h:nn", QDateTime(QDate(2026, 1, 1), QTime(0, 5))), "0:05");
    // Hour 0 is 12 on the 12-hour clock, while the line above shows that it stays 0 on the 24-hour
    // one.
    EXPECT_EQ(FormatDateTime("hh am/pm", QDateTime(QDate(2026, 1, 1), QTime(0, 5))), "12 am");
    // An invalid date gives empty text, so an unset field prints as blank.
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy", QDateTime()), "");
}

// A day whose midnight the zone skips (daylight saving starting at 00:00) has no local
// date-time at midnight; its text is still the day's.
TEST(FormatDateTime, ADayWhoseMidnightTheZoneSkips)
{
    // The value and whether it was set are saved separately, because an unset TZ and an empty one
    // mean different things and qgetenv returns an empty array for both.
    const QByteArray zone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "America/Sao_Paulo");
    // Makes the C library read TZ again; changing the variable alone may not take effect.
    tzset();
    // Only the text is produced under the changed zone. It is compared after the old zone is back.
    const QString texto = FormatDateTime("yyyymmdd dd/mm/yyyy", QDate(2018, 11, 4));
    if (hadZone)
        qputenv("TZ", zone);
    else
        qunsetenv("TZ");
    tzset();
    EXPECT_EQ(texto, "20181104 04/11/2018");
}

TEST(StrToDate, ShortDateFormatAndTwoDigitYears)
{
    EXPECT_EQ(StrToDate("05/03/2026"), QDate(2026, 3, 5));
    EXPECT_EQ(StrToDate(" 5/3/2026 "), QDate(2026, 3, 5));
    // Uses the current year, so the test holds in whatever year it runs: in 2026 it reads "1/1/26"
    // and expects 2026. The padding in arg keeps two digits for years such as 2105.
    const int yy = QDate::currentDate().year() % 100;
    EXPECT_EQ(StrToDate(QStringLiteral("1/1/%1").arg(yy, 2, 10, QChar(u'0'))).year(), QDate::currentDate().year());
    EXPECT_EQ(StrToDate("29/02/2024"), QDate(2024, 2, 29));
    EXPECT_EQ(StrToDateTime("29/02/2024"), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    // Covers wrong separators, missing parts, stray letters and days that do not exist, such as 29
    // February in a year that is not a leap year. A date followed by a time is refused here too,
    // although StrToDateTime reads that form below.
    for (const char* bad : {"31/02/2026", "2026-03-05", "", "05/03", "05/03/2026 10:00", "aa/bb/cccc", "29/02/2025",
                            "00/01/2026", "01/13/2026", "01/00/2026", "0a/01/2026", "01-01-2026"}) {
        EXPECT_THROW(StrToDate(bad), ConversionError) << bad;
        EXPECT_EQ(StrToDateDef(bad, QDate(2000, 1, 1)), QDate(2000, 1, 1)) << bad;
    }
    EXPECT_EQ(StrToDateTime("05/03/2026 14:07"), QDateTime(QDate(2026, 3, 5), QTime(14, 7)));
    EXPECT_EQ(StrToDateTime("05/03/2026 14:07:09"), QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
    // With no time in the text, the result is midnight of that day.
    EXPECT_EQ(StrToDateTime("05/03/2026"), QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
    EXPECT_THROW(StrToDateTime("05/03/2026 25:00"), ConversionError);
    // The default is returned as given, even when it is itself an invalid date-time, so callers
    // can use that to detect bad input.
    EXPECT_FALSE(StrToDateTimeDef("x", QDateTime()).isValid());
}

} // namespace
