/*
 * Pins down the text helpers for edit masks, amounts in words, CPF and CNPJ numbers and the 1252
 * code page by comparing their results with fixed expected values. Mask cases go both ways: a raw
 * value is formatted, and the shown text is then stripped back. Amounts run as parameterized cases
 * in three languages, with separate tests for the caller's own currency words and for refused
 * values. The tax id tests start from the check digits and build up to validation, formatting and
 * the choice between the two kinds of number.
 */
#include "platform/text/EditMask.h"
#include "platform/text/Format.h"
#include "platform/text/TaxIds.h"
#include "platform/text/Words.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace platform::text;
using namespace Qt::StringLiterals;

namespace {

// strippedBack differs from raw where the mask changes something for good: upper-casing turns
// abc1234 into ABC1234, and a mask that saves literals gives 05/03/ for 05/03.
struct MaskCase {
    const char* mask;
    const char* raw;
    const char* shown;
    const char* strippedBack;
};

TEST(EditMask, FormatsTheRawValueAndStripsTheShownTextBack)
{
    // A mask has three fields parted by semicolons: the places, whether strip() keeps the literals
    // (1) or drops them (0), and the character shown in empty places. A leading ! fills from the
    // right, so 7 in three places shows as two blanks and a 7. The signs > and < switch the case
    // of the letters after them, and a backslash turns the next character into a literal. An empty
    // mask passes the text through.
    const MaskCase cases[] = {
        {"000.000.000-00;0;_", "12345678909", "123.456.789-09", "12345678909"},
        {"000.000.000-00;0;_", "1234", "123.4__.___-__", "1234"},
        {"00.000-000;0;_", "01310100", "01.310-100", "01310100"},
        {"(99) 9999-9999;0;_", "1133334444", "(11) 3333-4444", "1133334444"},
        {">LLL-0000;0;_", "abc1234", "ABC-1234", "ABC1234"},
        {"<LL>LL;0;_", "AbCd", "abCD", "abCD"},
        {"!999;0; ", "7", "  7", "7"},
        {"00/00/0000;1;_", "05/03/2026", "05/03/2026", "05/03/2026"},
        {"00/00/0000;1;_", "05/03", "05/03/____", "05/03/"},
        {"\\A00;0;_", "12", "A12", "12"},
        {"99:99;0;*", "1230", "12:30", "1230"},
        {"", "free text", "free text", "free text"},
    };
    for (const MaskCase& c : cases) {
        const EditMask mask(QString::fromUtf8(c.mask));
        const QString shown = mask.format(QString::fromUtf8(c.raw));
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.mask;
        EXPECT_EQ(mask.strip(shown), QString::fromUtf8(c.strippedBack)) << c.mask;
        // The free function takes the mask as text and must agree with the class on every case.
        EXPECT_EQ(FormatMaskText(QString::fromUtf8(c.mask), QString::fromUtf8(c.raw)), shown);
    }
}

TEST(EditMask, RequiredPlacesAndAcceptedCharacters)
{
    const EditMask cpf("000.000.000-00;0;_");
    EXPECT_FALSE(cpf.savesLiterals());
    EXPECT_EQ(cpf.blank(), u'_');
    EXPECT_TRUE(cpf.isComplete("123.456.789-09"));
    // A blank left in a required place makes the text incomplete, and so does a character its
    // place would refuse.
    EXPECT_FALSE(cpf.isComplete("123.456.789-0_"));
    EXPECT_FALSE(cpf.isComplete("123.456.789-0x"));
    EXPECT_TRUE(cpf.accepts(0, u'7'));
    EXPECT_FALSE(cpf.accepts(0, u'a'));
    EXPECT_TRUE(cpf.accepts(3, u'.'));   // a literal place takes only its literal
    // A position past the end of the mask is refused, not an error.
    EXPECT_FALSE(cpf.accepts(99, u'1'));

    const EditMask optional("99-LL;1;_");
    EXPECT_TRUE(optional.savesLiterals());
    EXPECT_FALSE(optional.isComplete("__-__"));   // letters are required
    EXPECT_TRUE(optional.isComplete("__-AB"));    // digits are optional

    // The > takes no place of its own, so index 0 is the C, index 2 the A and index 4 the #. C
    // takes any sign, A only letters and digits, and # also a minus.
    const EditMask any(">CcAa#;0;_");
    EXPECT_EQ(any.applyCase(0, u'x'), u'X');
    EXPECT_TRUE(any.accepts(0, u'%'));
    EXPECT_TRUE(any.accepts(2, u'7'));
    EXPECT_FALSE(any.accepts(2, u'%'));
    EXPECT_TRUE(any.accepts(4, u'-'));
}

struct WordsCase {
    double value;
    Language language;
    const char* expected;
};

// The fixture holds nothing: each WordsCase in the list below becomes a test of its own, so one
// wrong spelling doesn't hide the others.
class AmountInWordsCases : public ::testing::TestWithParam<WordsCase> {};

TEST_P(AmountInWordsCases, SpellsTheAmountInItsLanguage)
{
    const WordsCase& c = GetParam();
    EXPECT_EQ(amountInWords(c.value, c.language), QString::fromUtf8(c.expected)) << c.value;
}

constexpr auto PT = Language::Portuguese;
constexpr auto ES = Language::Spanish;
constexpr auto EN = Language::English;

// In Portuguese "e" comes before the last group only when that group is below 100 or a round
// hundred: 1001 is "mil e um" and 1100 "mil e cem", but 1234 is "mil duzentos e trinta e quatro".
// Whole millions take "de" before the currency, while 1000001 does not. Spanish shortens "uno"
// before a noun and counts 2000000000 as "dos mil millones".
INSTANTIATE_TEST_SUITE_P(
    Amounts, AmountInWordsCases,
    ::testing::Values(
        WordsCase{0, PT, "zero reais"}, WordsCase{0.01, PT, "um centavo"},
        WordsCase{0.5, PT, "cinquenta centavos"}, WordsCase{1, PT, "um real"},
        WordsCase{1.01, PT, "um real e um centavo"}, WordsCase{2, PT, "dois reais"},
        WordsCase{14, PT, "quatorze reais"},
        WordsCase{21.35, PT, "vinte e um reais e trinta e cinco centavos"},
        WordsCase{100, PT, "cem reais"}, WordsCase{101, PT, "cento e um reais"},
        WordsCase{1000, PT, "mil reais"}, WordsCase{1001, PT, "mil e um reais"},
        WordsCase{1100, PT, "mil e cem reais"},
        WordsCase{1234, PT, "mil duzentos e trinta e quatro reais"},
        WordsCase{2000, PT, "dois mil reais"}, WordsCase{1000000, PT, "um milhão de reais"},
        WordsCase{2000000, PT, "dois milhões de reais"},
        WordsCase{1500000, PT, "um milhão e quinhentos mil reais"},
        WordsCase{1000001, PT, "um milhão e um reais"},
        WordsCase{1234567.89, PT,
                  "um milhão duzentos e trinta e quatro mil quinhentos e sessenta e sete reais e "
                  "oitenta e nove centavos"},
        WordsCase{1000000000, PT, "um bilhão de reais"},
        WordsCase{0.995, PT, "um real"},   // rounds to the cent first
        WordsCase{-5, PT, "menos cinco reais"},
        WordsCase{1, ES, "un real"}, WordsCase{21, ES, "veintiún reales"},
        WordsCase{100, ES, "cien reales"}, WordsCase{101.01, ES, "ciento un reales con un centavo"},
        WordsCase{21000, ES, "veintiún mil reales"}, WordsCase{1000000, ES, "un millón de reales"},
        WordsCase{1500.5, ES, "mil quinientos reales con cincuenta centavos"},
        WordsCase{2000000000, ES, "dos mil millones de reales"},
        WordsCase{31.16, ES, "treinta y un reales con dieciséis centavos"},
        WordsCase{1, EN, "one real"}, WordsCase{21.5, EN, "twenty-one reais and fifty cents"},
        WordsCase{1000000, EN, "one million reais"},
        WordsCase{1234.01, EN, "one thousand two hundred thirty-four reais and one cent"}));

TEST(AmountInWords, CallerCurrencyWords)
{
    // The words are given in the order singular, plural, cent singular, cent plural; 2.01 uses the
    // second and the third.
    const CurrencyWords dollars{"dólar", "dólares", "centavo", "centavos"};
    EXPECT_EQ(amountInWords(2.01, Language::Spanish, dollars), "dos dólares con un centavo");
    EXPECT_EQ(numberInWords(201), "duzentos e um");
    // With no noun after it the Spanish number keeps its full form, "veintiuno", where an amount
    // says "veintiún reales".
    EXPECT_EQ(numberInWords(21, Language::Spanish), "veintiuno");
    // Larger than the words go: refused, never a text with groups missing.
    EXPECT_THROW(amountInWords(1e15), ConversionError);
    EXPECT_THROW(amountInWords(std::nan("")), ConversionError);
    EXPECT_THROW(amountInWords(-std::numeric_limits<double>::infinity(), Language::English), ConversionError);
    EXPECT_THROW(numberInWords(1'000'000'000'000'000LL), ConversionError);
    // One below the refused limit still has words. Only the first 28 characters are compared,
    // which is the leading 999 with the blank after it.
    EXPECT_EQ(amountInWords(999'999'999'999'999.0).left(28), u"novecentos e noventa e nove "_s);
}

TEST(Cpf, CheckDigitsValidationAndFormat)
{
    // 111444777: 1*10+1*9+1*8+4*7+4*6+4*5+7*4+7*3+7*2 = 162, 162 % 11 = 8, digit 11-8 = 3;
    // then with the 3 and weights 11..2: 204, 204 % 11 = 6, digit 5.
    EXPECT_EQ(cpfCheckDigits("111444777"), "35");
    // 529982247: 295 % 11 = 9 -> 2; 347 % 11 = 6 -> 5.
    EXPECT_EQ(cpfCheckDigits("529982247"), "25");
    // Eight digits instead of nine give an empty result, not an exception.
    EXPECT_EQ(cpfCheckDigits("12345678"), "");
    EXPECT_TRUE(isValidCpf("111.444.777-35"));
    EXPECT_TRUE(isValidCpf("52998224725"));
    EXPECT_FALSE(isValidCpf("111.444.777-36"));
    EXPECT_FALSE(isValidCpf("111.111.111-11"));   // passes the digits, but no CPF is one repeated digit
    // Ten digits are one short, and a letter inside eleven characters is refused rather than
    // skipped.
    EXPECT_FALSE(isValidCpf("1114447773"));
    EXPECT_FALSE(isValidCpf("11144477A35"));
    EXPECT_EQ(formatCpf("11144477735"), "111.444.777-35");
}

TEST(Cnpj, NumericAndAlphanumericCheckDigits)
{
    // Each character counts as its code minus 48: '0'..'9' -> 0..9, 'A' -> 17 ... 'Z' -> 42.
    // 112223330001 with weights 5 4 3 2 9 8 7 6 5 4 3 2: sum 102, 102 % 11 = 3 -> 8;
    // with the 8 and weights 6 5 4 3 2 9 8 7 6 5 4 3 2: sum 120, 120 % 11 = 10 -> 1.
    EXPECT_EQ(cnpjCheckDigits("112223330001"), "81");
    // 12ABC34501DE counts 1 2 17 18 19 3 4 5 0 1 20 21: sum 459, 459 % 11 = 8 -> 3;
    // second sum 424, 424 % 11 = 6 -> 5.
    EXPECT_EQ(cnpjCheckDigits("12ABC34501DE"), "35");
    // AB12CD34EF56 counts 17 18 1 2 19 20 3 4 21 22 5 6: sum 760, 760 % 11 = 1 -> 0;
    // second sum 746, 746 % 11 = 9 -> 2.
    EXPECT_EQ(cnpjCheckDigits("AB12CD34EF56"), "02");
    // Eleven characters are one too few, and the * in the next call is neither digit nor letter;
    // both give an empty result.
    EXPECT_EQ(cnpjCheckDigits("12ABC34501D"), "");
    EXPECT_EQ(cnpjCheckDigits("12ABC34501D*"), "");

    // Punctuation is optional and small letters count as capitals. Twelve ones sum to 58, 58 % 11
    // = 3, digit 8, so the number made only of ones already fails its check digits.
    const std::pair<const char*, bool> cases[] = {
        {"11.222.333/0001-81", true}, {"11222333000181", true}, {"11.222.333/0001-82", false},
        {"12.ABC.345/01DE-35", true}, {"12ABC34501DE35", true}, {"12abc34501de35", true},
        {"AB.12C.D34/EF56-02", true}, {"12.ABC.345/01DE-36", false}, {"12.ABC.345/01DE-3A", false},
        {"00000000000000", false},    {"11111111111111", false},   {"1122233300018", false},
        {"", false}};
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(isValidCnpj(text), valid) << text;
    EXPECT_EQ(formatCnpj("12abc34501de35"), "12.ABC.345/01DE-35");
    EXPECT_EQ(formatCnpj("11222333000181"), "11.222.333/0001-81");
    // A text of the wrong length comes back as it was given, so a half-typed number is not lost.
    EXPECT_EQ(formatCnpj("123"), "123");
    // Outer blanks and punctuation go and letters become capitals, which leaves the bare fourteen
    // characters.
    EXPECT_EQ(normalizeTaxId(" 12.abc.345/01de-35 "), "12ABC34501DE35");
}

TEST(CpfCnpj, ChoosesTheCheckByLength)
{
    EXPECT_TRUE(isValidCpfCnpj("111.444.777-35"));
    EXPECT_TRUE(isValidCpfCnpj("12.ABC.345/01DE-35"));
    // Eleven characters are checked as a CPF and fourteen as a CNPJ; six fit neither.
    EXPECT_FALSE(isValidCpfCnpj("123456"));
    EXPECT_EQ(formatCpfCnpj("11144477735"), "111.444.777-35");
    EXPECT_EQ(formatCpfCnpj("12ABC34501DE35"), "12.ABC.345/01DE-35");
}

} // namespace

#include "platform/text/CodePage.h"

namespace {

// Each character the code page lacks becomes one question mark, so two such characters give two.
TEST(CodePage1252, LettersSignsAndCharactersItLacks)
{
    struct Caso { const char16_t* texto; QByteArray bytes; };
    const Caso casos[] = {
        {u"NOTA FISCAL|1|", "NOTA FISCAL|1|"},
        {u"Ação Café", QByteArray("A\xE7\xE3o Caf\xE9")},
        {u"€ “x” – ™", QByteArray("\x80 \x93x\x94 \x96 \x99")},
        {u"Ω漢", "??"},
        {u"\r", "\r"},
    };
    for (const Caso& c : casos) {
        const QString t = QString::fromUtf16(c.texto);
        EXPECT_EQ(toCp1252(t), c.bytes) << t.toStdString();
        // A replaced character can't be brought back, so the return trip is checked only where no
        // question mark was written.
        if (!c.bytes.contains('?')) {
            EXPECT_EQ(fromCp1252(c.bytes), t);
        }
    }
}

} // namespace
