#pragma once
// Amounts written out in words, as receipts and invoice forms print them.
#include <QString>

namespace platform::text {

enum class Language { Portuguese = 1, Spanish = 2, English = 3 };

struct CurrencyWords {
    QString singular, plural, centSingular, centPlural;
};
// real/reais/centavo/centavos; Spanish real/reales/centavo/centavos; English
// real/reais/cent/cents.
CurrencyWords defaultCurrencyWords(Language language);

// The amount rounded to the cent (half away from zero), e.g.
// 1234567.89 -> "um milhão duzentos e trinta e quatro mil quinhentos e sessenta e sete
// reais e oitenta e nove centavos"; 1000000 -> "um milhão de reais"; 0.01 -> "um centavo";
// 0 -> "zero reais"; a negative amount starts with "menos " ("menos", "minus").
// Amounts below 10^15; larger ones, NaN and infinities throw ConversionError.
QString amountInWords(double value, Language language = Language::Portuguese);
QString amountInWords(double value, Language language, const CurrencyWords& words);

// A whole number in words ("duzentos e um", "doscientos uno", "two hundred one").
QString numberInWords(qint64 value, Language language = Language::Portuguese);

} // namespace platform::text
