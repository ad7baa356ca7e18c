#pragma once
// A FormatFloat mask made only of digit placeholders ('0', '#'), the thousands comma and the
// decimal point ("###,###,##0.00", "000000", "00#.###", "#0.0"), read once when a layout is
// loaded and then applied without parsing the mask again or building the intermediate
// texts of the general FormatFloat. The result is FormatFloat's, character for character:
// the value's 15-significant-digit decimal rounded half away from zero to the mask's
// decimals, the integer digits padded to the mask's zeros and grouped by three with dots
// when it has a comma, the decimal comma and the fraction digits down to the mask's zeros.
//
//   const auto m = impressao::MascaraNumerica::compila(QStringLiteral("###,###,##0.00"));
//   m->formata(20135.5);   // "20.135,50"
#include <QString>
#include <optional>

namespace impressao {

class MascaraNumerica {
public:
    // The compiled mask; nullopt for any other mask (literals, quotes, sections, no integer
    // placeholder), which FormatFloat formats itself.
    static std::optional<MascaraNumerica> compila(const QString& mascara);

    // Appends the value as FormatFloat(mask, valor) gives it.
    void formata(double valor, QString& saida) const;
    QString formata(double valor) const;

private:
    int m_minimoInteiros = 0;
    int m_maximoDecimais = 0;
    int m_minimoDecimais = 0;
    bool m_milhares = false;
};

} // namespace impressao
