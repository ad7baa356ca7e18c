#include "printing/MascaraNumerica.h"

#include "platform/text/Format.h"

#include <charconv>
#include <cmath>

namespace impressao {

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
    if (inteiros == 0)
        return std::nullopt;
    m.m_minimoInteiros = primeiroZero < 0 ? 0 : inteiros - primeiroZero;
    return m;
}

void MascaraNumerica::formata(double valor, QString& saida) const
{
    if (!std::isfinite(valor)) {
        saida += platform::text::FormatFloat(QStringLiteral("0"), valor);
        return;
    }
    // The 15 significant digits of |valor|: 0.d1d2...d15 x 10^expoente.
    char digitos[32];
    int quantos = 0;
    int expoente = 0;
    if (valor != 0.0) {
        char texto[40];
        const auto fim = std::to_chars(texto, texto + sizeof texto, std::fabs(valor), std::chars_format::scientific, 14).ptr;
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
    }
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
    // A value that rounds to zero prints without its sign.
    if (valor < 0 && quantos > 0)
        saida += u'-';
    const int inteiros = quantos > 0 && expoente > 0 ? expoente : 0;
    const int largura = std::max(inteiros, m_minimoInteiros);
    for (int pos = largura - 1; pos >= 0; --pos) {
        const int indice = inteiros - 1 - pos;   // digit index; negative for the mask's leading zeros
        saida += QChar::fromLatin1(indice >= 0 && indice < quantos ? digitos[indice] : '0');
        if (m_milhares && pos > 0 && pos % 3 == 0)
            saida += fs.thousandSeparator;
    }
    int decimais = m_maximoDecimais;
    auto digitoDecimal = [&](int casa) {
        const int indice = expoente + casa;
        return quantos > 0 && indice >= 0 && indice < quantos ? digitos[indice] : '0';
    };
    while (decimais > m_minimoDecimais && digitoDecimal(decimais - 1) == '0')
        --decimais;
    if (decimais > 0) {
        saida += fs.decimalSeparator;
        for (int casa = 0; casa < decimais; ++casa)
            saida += QChar::fromLatin1(digitoDecimal(casa));
    }
}

QString MascaraNumerica::formata(double valor) const
{
    QString saida;
    saida.reserve(24);
    formata(valor, saida);
    return saida;
}

} // namespace impressao
