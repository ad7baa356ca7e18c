/*
 * Checks the 44-character access key of Brazilian fiscal documents: finding its faults, wording
 * them, and reading its fields. checkAccessKey reports the fault, describeAccessKeyFault turns
 * that into the text for the user, and AccessKey::parse gives a value only for a key with no
 * fault, so the three are checked together for each row. The faulty keys are mostly made from the
 * valid ones below by changing one character. The later tests read and compare the fields, and try
 * the check digit functions on their own.
 */
#include "platform/text/AccessKey.h"

#include <gtest/gtest.h>

using namespace platform::text;
using namespace Qt::StringLiterals;

namespace {

// State 35, March 2026, issuer 11222333000181, model 55, series 001, number 000001234,
// emission 1, code 12345678: the 43 characters weighted 2..9 from the right sum 512,
// 512 % 11 = 6, check digit 11 - 6 = 5.
const QString numerica = u"35260311222333000181550010000012341123456785"_s;
// Issuer 12ABC34501DE35 (letters count as code - 48): sum 852, 852 % 11 = 5, digit 6.
const QString alfanumerica = u"35260312ABC34501DE35550010000012341123456786"_s;
// Issuer a CPF (123.456.789-09) zero-filled to 14, state 50, CT-e model 57.
const QString produtorCpf = u"50260300012345678909570010000000771123456784"_s;

// what describes the row and, stripped down, also becomes its test name. The message is compared
// whole, so it must match the user's text to the letter.
struct KeyCase {
    const char16_t* what;
    QString key;
    AccessKeyFault fault;
    int position;          // for Character
    const char16_t* message;
};

class AccessKeyCases : public ::testing::TestWithParam<KeyCase> {};

TEST_P(AccessKeyCases, FaultAndItsMessage)
{
    const KeyCase& c = GetParam();
    const AccessKeyCheck check = checkAccessKey(c.key);
    EXPECT_EQ(check.fault, c.fault);
    // The position has a meaning only for a wrong character; the other rows hold 0 there as a
    // filler.
    if (c.fault == AccessKeyFault::Character) {
        EXPECT_EQ(check.position, c.position);
    }
    EXPECT_EQ(describeAccessKeyFault(c.key, check), QString::fromUtf16(c.message));
    // parse and the check have to agree: a key object exists exactly when there is no fault.
    EXPECT_EQ(AccessKey::parse(c.key).has_value(), c.fault == AccessKeyFault::None);
}

// Takes the key by value, so the shared constants stay as they are. The position counts from 1, as
// in the messages, and must lie inside the key.
QString with(QString key, int position1, QChar c)
{
    key[position1 - 1] = c;
    return key;
}

// Must stay below the keys it uses, since globals in one file are initialised in order. In the
// last four rows the check digit is worked out anew, so the field is the only fault: state 99 adds
// 6 * 4 + 4 * 3 to 512, and 548 % 11 = 9 gives digit 2. In the row with one digit changed, a 0 of
// weight 7 becomes 9: 512 + 63 = 575, 575 % 11 = 3, so 8 is expected and the old 5 is found.
const KeyCase keyCases[] = {
    {u"numeric", numerica, AccessKeyFault::None, 0, u""},
    {u"alphanumeric CNPJ", alfanumerica, AccessKeyFault::None, 0, u""},
    {u"CPF issuer", produtorCpf, AccessKeyFault::None, 0, u""},
    {u"43 characters", numerica.left(43), AccessKeyFault::Length, 0,
     u"Chave de acesso com 43 caracteres: deve possuir 44 dígitos"},
    {u"45 characters", numerica + u'0', AccessKeyFault::Length, 0,
     u"Chave de acesso com 45 caracteres: deve possuir 44 dígitos"},
    {u"empty", QString(), AccessKeyFault::Length, 0, u"Chave de acesso com 0 caracteres: deve possuir 44 dígitos"},
    {u"wrong check digit", with(numerica, 44, u'4'), AccessKeyFault::CheckDigit, 0,
     u"Chave de acesso com dígito verificador inválido: esperado 5, encontrado 4"},
    {u"one digit changed", with(numerica, 30, u'9'), AccessKeyFault::CheckDigit, 0,
     u"Chave de acesso com dígito verificador inválido: esperado 8, encontrado 5"},
    {u"letter in the state", with(numerica, 1, u'A'), AccessKeyFault::Character, 1,
     u"Chave de acesso com caractere inválido na posição 1 (\"A\")"},
    {u"letter in the CNPJ check digits", with(alfanumerica, 19, u'A'), AccessKeyFault::Character, 19,
     u"Chave de acesso com caractere inválido na posição 19 (\"A\")"},
    {u"small letter in the CNPJ", with(alfanumerica, 9, u'b'), AccessKeyFault::Character, 9,
     u"Chave de acesso com caractere inválido na posição 9 (\"b\")"},
    {u"letter in the number", with(numerica, 30, u'Z'), AccessKeyFault::Character, 30,
     u"Chave de acesso com caractere inválido na posição 30 (\"Z\")"},
    {u"blank", with(numerica, 44, u' '), AccessKeyFault::Character, 44,
     u"Chave de acesso com caractere inválido na posição 44 (\" \")"},
    {u"Arabic-Indic digit", with(numerica, 10, QChar(0x0663)), AccessKeyFault::Character, 10,
     u"Chave de acesso com caractere inválido na posição 10 (\"\u0663\")"},
    {u"state 99", u"99260311222333000181550010000012341123456782"_s, AccessKeyFault::State, 0,
     u"Chave de acesso com código de UF inválido (99)"},
    {u"month 13", u"35261311222333000181550010000012341123456788"_s, AccessKeyFault::Month, 0,
     u"Chave de acesso com mês de emissão inválido (13)"},
    {u"month 00", u"35260011222333000181550010000012341123456784"_s, AccessKeyFault::Month, 0,
     u"Chave de acesso com mês de emissão inválido (00)"},
    {u"issuer with a wrong CNPJ digit", u"35260311222333000180550010000012341123456783"_s,
     AccessKeyFault::Issuer, 0, u"Chave de acesso com CNPJ/CPF do emitente inválido (11222333000180)"},
};

// GoogleTest wants unique names made of ASCII letters, digits or underscores, so spaces and
// hyphens are dropped: "43 characters" becomes 43characters. The test for < 128 is needed because
// isLetterOrNumber also accepts letters of other scripts.
INSTANTIATE_TEST_SUITE_P(Table, AccessKeyCases, ::testing::ValuesIn(keyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& i) {
                             QString n;
                             for (QChar ch : QString::fromUtf16(i.param.what))
                                 if (ch.isLetterOrNumber() && ch.unicode() < 128)
                                     n += ch;
                             return n.toStdString();
                         });

// The fields keep their leading zeros when read as text. The comparisons are looser, to suit
// values written another way in the document, but empty or malformed input never matches.
TEST(AccessKey, FieldsReadAsTheDocumentWritesThem)
{
    const auto k = AccessKey::parse(numerica);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->state(), "35");
    EXPECT_EQ(k->stateCode(), 35);
    EXPECT_EQ(k->yearMonth(), "2603");
    // The key holds only two digits of the year; 26 is read as 2026.
    EXPECT_EQ(k->year(), 2026);
    EXPECT_EQ(k->month(), 3);
    EXPECT_EQ(k->issuer(), "11222333000181");
    EXPECT_EQ(k->model(), "55");
    EXPECT_EQ(k->series(), "001");
    EXPECT_EQ(k->number(), "000001234");
    EXPECT_EQ(k->emissionType(), "1");
    EXPECT_EQ(k->numericCode(), "12345678");
    EXPECT_EQ(k->checkDigit(), "5");

    EXPECT_TRUE(k->stateIs("35"));
    EXPECT_FALSE(k->stateIs("50"));
    // Series and number are compared by value: "1" and "001" both match 001, and "1234" matches
    // 000001234.
    EXPECT_TRUE(k->seriesIs("1"));
    EXPECT_TRUE(k->seriesIs("001"));
    EXPECT_FALSE(k->seriesIs("2"));
    EXPECT_FALSE(k->seriesIs("A"));
    EXPECT_FALSE(k->seriesIs(""));
    EXPECT_TRUE(k->numberIs("1234"));
    EXPECT_FALSE(k->numberIs("12345"));
    EXPECT_TRUE(k->modelIs("55"));
    EXPECT_FALSE(k->modelIs("57"));
    EXPECT_TRUE(k->emissionTypeIs("1"));
    // Only year and month count, so the last day of March matches. The same month ten years
    // earlier does not, nor does an invalid date.
    EXPECT_TRUE(k->issuedIn(QDate(2026, 3, 31)));
    EXPECT_FALSE(k->issuedIn(QDate(2026, 4, 1)));
    EXPECT_FALSE(k->issuedIn(QDate(2016, 3, 1)));
    EXPECT_FALSE(k->issuedIn(QDate()));
    // Punctuation is ignored, but every digit counts: a different last digit is refused.
    EXPECT_TRUE(k->issuerIs("11.222.333/0001-81"));
    EXPECT_FALSE(k->issuerIs("11.222.333/0001-82"));
    EXPECT_FALSE(k->issuerIs(""));
}

// The key has 14 places for the issuer. Letters may stand in the first twelve, and in the key
// itself they must be capitals, although issuerIs accepts small ones in the text it compares.
TEST(AccessKey, IssuerMayBeAlphanumericOrACpf)
{
    const auto a = AccessKey::parse(alfanumerica);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->issuer(), "12ABC34501DE35");
    EXPECT_TRUE(a->issuerIs("12.abc.345/01de-35"));   // letters in any case
    EXPECT_FALSE(a->issuerIs("12.ABC.345/01DF-35"));

    const auto c = AccessKey::parse(produtorCpf);
    ASSERT_TRUE(c);
    // The CPF has 11 digits and the key holds 00012345678909, so the comparison has to allow for
    // the three zeros in front.
    EXPECT_TRUE(c->issuerIs("123.456.789-09"));
    EXPECT_EQ(c->model(), "57");
    EXPECT_EQ(c->stateCode(), 50);
}

TEST(AccessKey, CheckDigitOfTheFirst43AndTheKeyOfAnId)
{
    EXPECT_EQ(accessKeyCheckDigit(QStringView(numerica).left(43)), "5");
    EXPECT_EQ(accessKeyCheckDigit(QStringView(alfanumerica).left(43)), "6");
    // The input must be exactly 43 characters long; anything else gives an empty text rather than
    // a digit for the wrong span.
    EXPECT_EQ(accessKeyCheckDigit(QStringView(numerica).left(42)), "");
    // The view points into the temporary that with() returns, which lives until the end of the
    // full expression. Storing the view in a variable first would leave it dangling.
    EXPECT_EQ(accessKeyCheckDigit(QStringView(with(numerica, 1, u'A')).left(43)), "");
    // A digit sum whose remainder is 0 or 1 gives 0.
    EXPECT_EQ(modulo11CheckDigit(u"0", 9), 0);
    // Weights 2 to 7 from the right: 3*2 + 3*3 + 5*4 + 1*5 + 6*6 + 2*7 = 90, and 90 % 11 = 2. The
    // digit is then 11 - 2 = 9.
    EXPECT_EQ(modulo11Remainder(u"261533", 9), 2);
    EXPECT_EQ(modulo11CheckDigit(u"261533", 9), 9);
    // Remainders run from 0 to 10, so -1 can only mean text that could not be summed.
    EXPECT_EQ(modulo11Remainder(u"12a", 9), -1);

    // The digit alone, whatever the fields hold: state 99 has the right digit.
    EXPECT_TRUE(checkAccessKeyDigit(u"99260311222333000181550010000012341123456782"));

    // Returns the key only if the prefix matches and exactly 44 characters follow. A wrong prefix,
    // no prefix or one character too many gives an empty text, not a part of the id.
    EXPECT_EQ(accessKeyOfId(u"NFe"_s + numerica, u"NFe"), numerica);
    EXPECT_EQ(accessKeyOfId(u"CTe"_s + numerica, u"NFe"), "");
    EXPECT_EQ(accessKeyOfId(numerica, u"NFe"), "");
    EXPECT_EQ(accessKeyOfId(u"NFe"_s + numerica + u'1', u"NFe"), "");
}

} // namespace
