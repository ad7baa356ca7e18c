#include "printing/MascaraNumerica.h"

#include "platform/text/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace impressao {

namespace {
constexpr int kMaximoInteirosMascara = 40;
constexpr int kMaximoDecimaisMascara = 30;
}

std::optional<MascaraNumerica> MascaraNumerica::compila(const QString& mascara)
{
    MascaraNumerica m;
    bool ponto = false;
    int inteiros = 0;
    int primeiroZero = -1;   // the placeholder index of the first '0' of the integer part
    int decimais = 0;
    for (const QChar ch : mascara) {
        switch (ch.unicode()) {
        case u'0':
        case u'#':
            if (!ponto) {
                if (ch == u'0' && primeiroZero < 0)
                    primeiroZero = inteiros;
                ++inteiros;
            } else {
                ++decimais;
                m.m_maximoDecimais = decimais;
                if (ch == u'0')
                    m.m_minimoDecimais = decimais;
            }
            break;
        case u'.':
            // A second point is no placeholder for FormatFloat either.
            ponto = true;
            break;
        case u',':
            if (!ponto)
                m.m_milhares = true;
            break;
        default:
            return std::nullopt;
        }
    }
    // Masks of more places than any form has room for are left to FormatFloat.
    if (inteiros == 0 || inteiros > kMaximoInteirosMascara || m.m_maximoDecimais > kMaximoDecimaisMascara)
        return std::nullopt;
    m.m_minimoInteiros = primeiroZero < 0 ? 0 : inteiros - primeiroZero;
    return m;
}

namespace {

// The 15 significant digits of |valor| (0.d1d2...dn x 10^expoente, no trailing zeros): those
// of the scaled integer when |valor| x 10^decimais is a whole number below 10^15 (its
// distance to valor is then far below half a unit of the 15th digit, so the correctly rounded
// 15 digits are that integer's), else those std::to_chars rounds to.
int digitosSignificativosDoValor(double valor, int decimais, char* digitos, int& expoente)
{
    static constexpr double potencias[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const double absoluto = std::fabs(valor);
    int quantos = 0;
    if (decimais < int(std::size(potencias))) {
        const double escalado = absoluto * potencias[decimais];
        if (escalado < 1e15 && escalado == std::trunc(escalado)) {
            auto inteiro = static_cast<unsigned long long>(escalado);
            if (inteiro == 0) {
                expoente = 0;
                return 0;
            }
            char invertidos[20];
            while (inteiro > 0) {
                invertidos[quantos++] = char('0' + inteiro % 10);
                inteiro /= 10;
            }
            for (int i = 0; i < quantos; ++i)
                digitos[i] = invertidos[quantos - 1 - i];
            expoente = quantos - decimais;
            while (quantos > 0 && digitos[quantos - 1] == '0')
                --quantos;
            return quantos;
        }
    }
    char texto[40];
    const auto fim = std::to_chars(texto, texto + sizeof texto, absoluto, std::chars_format::scientific, 14).ptr;
    const char* p = texto;
    for (; p < fim && *p != 'e'; ++p)
        if (*p != '.')
            digitos[quantos++] = *p;
    int e = 0;
    if (p < fim)
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), fim, e);
    expoente = e + 1;
    while (quantos > 0 && digitos[quantos - 1] == '0')
        --quantos;
    return quantos;
}

} // namespace

void MascaraNumerica::formata(double valor, QString& saida) const
{
    if (!std::isfinite(valor)) {
        saida += platform::text::FormatFloat(QStringLiteral("0"), valor);
        return;
    }
    char digitos[32];
    int expoente = 0;
    int quantos = valor == 0.0 ? 0 : digitosSignificativosDoValor(valor, m_maximoDecimais, digitos, expoente);
    // Rounded half away from zero to the mask's decimals.
    const int mantidos = expoente + m_maximoDecimais;
    if (quantos > 0 && mantidos < quantos) {
        if (mantidos < 0) {
            quantos = 0;
        } else {
            const bool sobe = digitos[mantidos] >= '5';
            quantos = mantidos;
            if (sobe) {
                int i = quantos - 1;
                while (i >= 0 && digitos[i] == '9')
                    --i;
                if (i < 0) {
                    // All nines (or nothing kept): one unit of the next place up.
                    digitos[0] = '1';
                    quantos = 1;
                    ++expoente;
                } else {
                    ++digitos[i];
                    quantos = i + 1;
                }
            }
            while (quantos > 0 && digitos[quantos - 1] == '0')
                --quantos;
        }
    }
    const platform::text::FormatSettings& fs = platform::text::formatSettings();
    const int inteiros = quantos > 0 && expoente > 0 ? expoente : 0;
    const int largura = std::max(inteiros, m_minimoInteiros);
    // The sign, the integer digits with their dots (a double has at most 309 integer
    // digits, more than the mask's zeros), the comma and the decimals.
    QChar texto[1 + 309 + 103 + 1 + kMaximoDecimaisMascara];
    int n = 0;
    // A value that rounds to zero prints without its sign.
    if (valor < 0 && quantos > 0)
        texto[n++] = u'-';
    for (int pos = largura - 1; pos >= 0; --pos) {
        const int indice = inteiros - 1 - pos;   // digit index; negative for the mask's leading zeros
        texto[n++] = QChar::fromLatin1(indice >= 0 && indice < quantos ? digitos[indice] : '0');
        if (m_milhares && pos > 0 && pos % 3 == 0)
            texto[n++] = fs.thousandSeparator;
    }
    auto digitoDecimal = [&](int casa) {
        const int indice = expoente + casa;
        return quantos > 0 && indice >= 0 && indice < quantos ? digitos[indice] : '0';
    };
    int decimais = m_maximoDecimais;
    while (decimais > m_minimoDecimais && digitoDecimal(decimais - 1) == '0')
        --decimais;
    if (decimais > 0) {
        texto[n++] = fs.decimalSeparator;
        for (int casa = 0; casa < decimais; ++casa)
            texto[n++] = QChar::fromLatin1(digitoDecimal(casa));
    }
    saida.append(texto, n);
}

QString MascaraNumerica::formata(double valor) const
{
    QString saida;
    saida.reserve(24);
    formata(valor, saida);
    return saida;
}

} // namespace impressao
