// The digit masks a layout compiles when it is loaded print what FormatFloat prints, and a
// field's right alignment is EspacosEsquerda's.
#include "printing/ImpressaoNotaEntrada.h"
#include "printing/MascaraNumerica.h"
#include "printing/PaginasProprias.h"
#include "shell/Rotinas.h"

#include "platform/text/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

// compila must accept every mask in this list, because the comparison test asserts that before it
// prints a value. A mask that compila refuses belongs in the list of
// OutrasMascarasFicamComFormatFloat instead.
const char* const kMascarasDosLeiautes[] = {
    "###,###,##0.00", "##,###,##0.00", "000000", "00#.###", "#0.0", ",##0.0000", "##0.00",
    "0", "#", "000,000", "0.##0", "#.#", "0.0.0", "#,#0,0.00", "0.", "##0.000000", "0.000000000000000000000000",
};

// Values where rounding, carrying, grouping and the sign are decided.
const double kValores[] = {
    0.0, -0.0, 0.004, 0.005, -0.005, 0.0049999, 0.05, 0.5, 1.5, 2.5, -2.5, 1.005, 2.675, 1.0005, 0.125,
    9.995, 99.995, 999.9999, 999999.995, 9999999.9999, 12.0, 100.5, 20135.5, 2412.0, -1234.5, -0.4,
    123456789.125, 1e15, 999999999999999.0, 123456789012345678.0, 1e20, 1e-7, 5e-5, 0.00050000001,
    1.0 / 3.0, 2.0 / 3.0, 0.1 + 0.2, 1e300, -1e300, std::numeric_limits<double>::denorm_min(),
    std::numeric_limits<double>::max(), 9999999999999.99, 99999999999999.9, 10000000000000.01, 4503599627370495.5,
    0.1, 0.7, 1.15, 1.25, 1.35, 8.325, 1234567.8949999999,
};

} // namespace

TEST(MascaraNumerica, ImprimeOQueFormatFloatImprime)
{
    // The fixed seed repeats the same values on every run with the same standard library, so a
    // reported mismatch can be reproduced.
    std::mt19937_64 sorteio(51);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> expoente(-8, 16);
    std::uniform_int_distribution<long long> centavos(-99999999999LL, 99999999999LL);
    std::vector<double> valores(std::begin(kValores), std::end(kValores));
    for (int i = 0; i < 4000; ++i) {
        // The exponent is drawn apart from the mantissa so that small and large magnitudes come up
        // equally often; a single uniform range would yield almost only large numbers.
        valores.push_back(mantissa(sorteio) * std::pow(10.0, expoente(sorteio)));
        valores.push_back(double(centavos(sorteio)) / 100.0);          // amounts as stored
        // A draw of 1234 becomes 1.2345, a tie in decimal that binary can seldom hold exactly, so
        // both sides must decide the rounding alike.
        valores.push_back(double(centavos(sorteio)) / 1000.0 + 0.0005); // on the half of the third decimal
    }
    for (const char* m : kMascarasDosLeiautes) {
        const QString mascara = QString::fromLatin1(m);
        const auto compilada = impressao::MascaraNumerica::compila(mascara);
        // Must be ASSERT, since compilada is dereferenced below; a refused mask ends the whole
        // test, and the masks after it are not tried.
        ASSERT_TRUE(compilada) << m;
        int diferentes = 0;
        for (const double v : valores) {
            const QString esperado = platform::text::FormatFloat(mascara, v);
            // The increment runs only after a mismatch, so diferentes counts them all while just
            // the first five are written out.
            if (compilada->formata(v) != esperado && ++diferentes <= 5)
                ADD_FAILURE() << m << " " << v << ": " << compilada->formata(v).toStdString() << " instead of "
                              << esperado.toStdString();
        }
        EXPECT_EQ(diferentes, 0) << m;
        // Appended after what the text already holds (a field's prefix).
        QString comPrefixo = QStringLiteral("R$ ");
        // This overload appends to the string it is given. The negative value shows that the sign
        // lands after the prefix and not in front of it.
        compilada->formata(-1234.5, comPrefixo);
        EXPECT_EQ(comPrefixo, QStringLiteral("R$ ") + platform::text::FormatFloat(mascara, -1234.5)) << m;
    }
}

TEST(MascaraNumerica, ValoresQueNaoSaoNumerosComoFormatFloat)
{
    const auto m = impressao::MascaraNumerica::compila(QStringLiteral("###,###,##0.00"));
    ASSERT_TRUE(m);
    // The texts are compared rather than the numbers, as NaN is not equal even to itself.
    for (const double v : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
        EXPECT_EQ(m->formata(v), platform::text::FormatFloat(QStringLiteral("###,###,##0.00"), v));
}

// Masks with literals, sections or no integer placeholder stay with FormatFloat.
TEST(MascaraNumerica, OutrasMascarasFicamComFormatFloat)
{
    // Length counts too: the long run of decimals here is refused, while the shorter long mask in
    // kMascarasDosLeiautes compiles.
    for (const char* m : {"", "'R$' #,##0.00", "0.0000000000000000000000000000000", "\"R$\"0.00", "0.00;(0.00)", "0;-0;zero", ".00", "0%", "#0.0 kg", "00-000"})
        EXPECT_FALSE(impressao::MascaraNumerica::compila(QString::fromLatin1(m))) << m;
}

// A loaded field with a width prints as EspacosEsquerda aligns, blanks of the value included.
TEST(MascaraNumerica, LarguraDoCampoComoEspacosEsquerda)
{
    impressao::Campo c;
    c.valor = QStringLiteral("V");
    // The widths put the same text on both sides of the limit: "  a b  " has 7 characters, too
    // long for 4 and short of 10.
    for (const int largura : {1, 4, 10}) {
        c.largura = largura;
        for (const char* t : {"", " ", "ab", " ab", "ab  ", "  a b  ", "abcdefghijkl", "  abcdefghijkl  "}) {
            const QString texto = QString::fromLatin1(t);
            EXPECT_EQ(impressao::TextoDoCampo(c, {{QStringLiteral("V"), texto}}), EspacosEsquerda(texto, largura))
                << '"' << t << "\" " << largura;
        }
    }
    c.largura = 10;
    c.formato = QStringLiteral("###,###,##0.00");
    // This field is built by hand and not loaded from a layout, so its mask has to be compiled
    // here.
    c.mascara = impressao::MascaraNumerica::compila(c.formato);
    // 20.135,50 takes 9 characters, so a width of 10 adds one blank on the left. The mask's comma
    // and point come out as point and comma.
    EXPECT_EQ(impressao::TextoDoCampo(c, {{QStringLiteral("V"), 20135.5}}), QStringLiteral(" 20.135,50"));
    // The 14 characters exceed the width of 10 and are printed whole: a width pads but does not
    // cut.
    EXPECT_EQ(impressao::TextoDoCampo(c, {{QStringLiteral("V"), 123456789.0}}), QStringLiteral("123.456.789,00"));
}
