/*
 * Checks, converts and takes apart the digits of two kinds of payment barcode. For a boleto,
 * DecompoeBoleto verifies the text, turns a typed line into its barcode, cuts the fields by
 * position and dates the factor near a reference date. For a collection document, the third digit
 * selects the modulus, which then serves for the general digit and for the digit of each typed
 * block. The functions share no changing state; the conversions rely on length and digit checks
 * made beforehand.
 */
#include "shell/CodigoBarras.h"

#include "platform/text/AccessKey.h"

#include <cmath>

namespace CodBar {

namespace {

const QDate kDataBaseFator(1997, 10, 7);   // factor 0; 1000 is 03/07/2000
constexpr int kCiclo = 9000;               // 1000 to 9999
// The window thus runs from 3000 days before the reference to 5999 days after it.
constexpr int kJanelaAntes = 3000;

int digito(QChar c) { return c.unicode() - '0'; }

} // namespace

// Example "27": 7 x 2 = 14 adds 1 + 4, 2 x 1 adds 2, the sum 7 gives 3. The outer mod turns the 10
// of a sum ending in 0 into 0.
int DigitoModulo10(const QString& digitos)
{
    int soma = 0;
    int peso = 2;
    for (int i = int(digitos.size()) - 1; i >= 0; --i) {
        const int p = digito(digitos.at(i)) * peso;
        soma += p / 10 + p % 10;
        peso = peso == 2 ? 1 : 2;
    }
    return (10 - soma % 10) % 10;
}

int DigitoGeralBoleto(const QString& digitos)
{
    // Remainder 4 gives 7; remainders 0 and 1 give 11 and 10, which are no single digit and become
    // 1.
    const int d = 11 - platform::text::modulo11Remainder(digitos, 9);
    return (d == 0 || d == 10 || d == 11) ? 1 : d;
}

int DigitoModulo11Arrecadacao(const QString& digitos)
{
    return platform::text::modulo11CheckDigit(digitos, 9);
}

// ---------------------------------------------------------------- factor

int FatorVencimento(const QDate& vencimento)
{
    if (!vencimento.isValid()) return 0;
    const qint64 dias = kDataBaseFator.daysTo(vencimento);
    // Also stops negative day counts, for which the % below would give a factor under 1000.
    if (dias < 1000) return 0;
    // Day 9999 gives 9999; day 10000 (22/02/2025) gives 1000 + 9000 % 9000 = 1000.
    return int(1000 + (dias - 1000) % kCiclo);
}

QDate VencimentoDoFator(int fator, const QDate& referencia)
{
    if (fator < 1000 || fator > 9999) return {};
    const QDate ref = referencia.isValid() ? referencia : QDate::currentDate();
    const qint64 inicio = kDataBaseFator.daysTo(ref) - kJanelaAntes;   // first day of the window
    qint64 ciclos = 0;
    // Rounded up: the fewest whole cycles that bring the factor to the window's start or later.
    // With the reference on day 10000 the window starts on day 7000: factor 1000 needs (6000 +
    // 8999) / 9000 = 1 cycle and falls on day 10000, while factor 7000 needs none and stays on day
    // 7000.
    if (inicio > fator) ciclos = (inicio - fator + kCiclo - 1) / kCiclo;
    return kDataBaseFator.addDays(fator + ciclos * kCiclo);
}

// ---------------------------------------------------------------- boleto

bool SoDigitos(const QString& texto)
{
    if (texto.isEmpty()) return false;
    // Compared with the plain characters because QChar::isDigit also accepts digits of other
    // scripts, which digito cannot convert.
    for (QChar c : texto)
        if (c < u'0' || c > u'9') return false;
    return true;
}

QString MsgQuantidadeCodigoBarra() { return QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra Incorreta!"); }
QString MsgCodigoBarraDigito()
{
    return QStringLiteral("Atenção! Código de Barra Incorreto!\rDígito verificador do Código de Barras não confere!");
}
QString MsgCodigoBarraNaoNumerico() { return QStringLiteral("Atenção! O Código de Barra deve conter somente dígitos!"); }
QString MsgQuantidadeLinhaDigitavel() { return QStringLiteral("Atenção! Quantidade de dígitos da Linha Digitável Incorreta!"); }
QString MsgLinhaDigitavelDigito()
{
    return QStringLiteral("Atenção! Linha Digitável Incorreta!\rDac´s da Linha Digitável não conferem!");
}
QString MsgLinhaDigitavelNaoNumerica() { return QStringLiteral("Atenção! A Linha Digitável deve conter somente dígitos!"); }

QString VerificaCodigoBarras(const QString& texto)
{
    if (texto.size() != 44) return MsgQuantidadeCodigoBarra();
    if (!SoDigitos(texto)) return MsgCodigoBarraNaoNumerico();
    // The general digit is not part of its own sum, so 43 digits remain.
    const QString semDigito = texto.left(4) + texto.mid(5);
    if (DigitoGeralBoleto(semDigito) != digito(texto.at(4))) return MsgCodigoBarraDigito();
    return {};
}

QString VerificaLinhaDigitavel(const QString& texto)
{
    if (texto.size() != 47) return MsgQuantidadeLinhaDigitavel();
    if (!SoDigitos(texto)) return MsgLinhaDigitavelNaoNumerica();
    // Fields: 1-9 with its digit at 10, 11-20 at 21, 22-31 at 32.
    struct Campo { int inicio, tamanho; };
    for (const Campo c : {Campo{0, 9}, Campo{10, 10}, Campo{21, 10}})
        if (DigitoModulo10(texto.mid(c.inicio, c.tamanho)) != digito(texto.at(c.inicio + c.tamanho)))
            return MsgLinhaDigitavelDigito();
    // Position 33 is the general digit of the barcode the line stands for.
    const QString codigo = LinhaDigitavelParaCodBarra(texto);
    // The factor and the value have no field digit of their own; only this general digit covers
    // them.
    if (DigitoGeralBoleto(codigo.left(4) + codigo.mid(5)) != digito(texto.at(32))) return MsgLinhaDigitavelDigito();
    return {};
}

QString LinhaDigitavelParaCodBarra(const QString& linha)
{
    // The text as it stands: its length and digits are the caller's check (VerificaLinhaDigitavel).
    return linha.mid(0, 4) + linha.mid(32, 1) + linha.mid(33, 14) + linha.mid(4, 5) + linha.mid(10, 10)
        + linha.mid(21, 10);
}

QString CodBarraParaLinhaDigitavel(const QString& codigo)
{
    if (codigo.size() != 44 || !SoDigitos(codigo)) return {};
    // The 25-digit free field is split 5 + 10 + 10, its first five digits sharing field 1 with
    // bank and currency. With the three field digits, the general digit and the 14 of factor and
    // value, that makes 10 + 11 + 11 + 1 + 14 = 47.
    const QString c1 = codigo.mid(0, 4) + codigo.mid(19, 5);
    const QString c2 = codigo.mid(24, 10);
    const QString c3 = codigo.mid(34, 10);
    return c1 + QString::number(DigitoModulo10(c1)) + c2 + QString::number(DigitoModulo10(c2)) + c3
        + QString::number(DigitoModulo10(c3)) + codigo.mid(4, 1) + codigo.mid(5, 14);
}

QString DecompoeBoleto(const QString& texto, const QDate& referencia, Boleto& saida)
{
    // Cleared before texto is read, so texto must not refer to a field of saida.
    saida = Boleto{};
    QString codigo;
    if (texto.size() == 47) {
        if (QString erro = VerificaLinhaDigitavel(texto); !erro.isEmpty()) return erro;
        codigo = LinhaDigitavelParaCodBarra(texto);
    } else {
        // Any length other than 47 is taken as a barcode, so a typed line one digit short gets the
        // barcode's quantity message.
        if (QString erro = VerificaCodigoBarras(texto); !erro.isEmpty()) return erro;
        codigo = texto;
    }
    Boleto b;
    b.codigoBarras = codigo;
    b.banco = codigo.mid(0, 3);
    b.moeda = codigo.mid(3, 1);
    b.digito = digito(codigo.at(4));
    b.fator = codigo.mid(5, 4).toInt();
    // Ten digits can exceed an int, hence the long long; "0000012345" becomes 123.45.
    b.valor = codigo.mid(9, 10).toLongLong() / 100.0;
    b.campoLivre = codigo.mid(19);
    // A factor of 0 leaves this date invalid but does not fail the decomposition.
    b.vencimento = VencimentoDoFator(b.fator, referencia);
    saida = b;
    return {};
}

// ---------------------------------------------------------------- collection documents

QString MsgArrecadacaoDigito() { return QStringLiteral("Atenção! Dígito Verificador não confere!"); }
QString MsgBlocoTamanho()
{
    return QStringLiteral("Atenção! O Bloco da Linha digitável deverá conter 12 dígitos. Por favor verifique.");
}
QString MsgBlocoPrimeiro()
{
    return QStringLiteral("Atenção! O Bloco 1 deve ser preenchido antes de preencher os demais blocos. Por favor verifique.");
}
QString MsgBlocoDigito() { return QStringLiteral("Atenção! Dígito Verificardo não confere!"); }
QString MsgBlocoNaoNumerico()
{
    return QStringLiteral("Atenção! O Bloco da Linha digitável deve conter somente dígitos. Por favor verifique.");
}

int ModuloArrecadacao(const QString& codigoOuBloco1)
{
    // A text too short to have a third character counts as '0' and so falls under modulus 11.
    const QChar identificador = codigoOuBloco1.size() >= 3 ? codigoOuBloco1.at(2) : QChar(u'0');
    return identificador == u'6' || identificador == u'7' ? 10 : 11;
}

int DigitoArrecadacao(const QString& digitos, int modulo)
{
    return modulo == 10 ? DigitoModulo10(digitos) : DigitoModulo11Arrecadacao(digitos);
}

QString DecompoeCodBarFEBRABAN(const QString& texto, const QDate& dataEmissao, TCodBarFEBRABAN& saida)
{
    saida = TCodBarFEBRABAN{};
    if (texto.size() != 44) return MsgQuantidadeCodigoBarra();
    if (!SoDigitos(texto)) return MsgCodigoBarraNaoNumerico();
    const int modulo = ModuloArrecadacao(texto);
    // Position 4 holds the digit being checked and is left out of the sum.
    if (DigitoArrecadacao(texto.left(3) + texto.mid(4), modulo) != digito(texto.at(3))) return MsgArrecadacaoDigito();

    TCodBarFEBRABAN r;
    r.codigoBarra = texto;
    QString* blocos[] = {&r.linhaDigitavelBloco1, &r.linhaDigitavelBloco2, &r.linhaDigitavelBloco3,
                         &r.linhaDigitavelBloco4};
    for (int k = 0; k < 4; ++k) {
        // Each 11-digit slice plus its own digit makes a 12-digit block; k = 1 takes positions 12
        // to 22.
        const QString bloco = texto.mid(11 * k, 11);
        *blocos[k] = bloco + QString::number(DigitoArrecadacao(bloco, modulo));
    }
    r.Valor = texto.mid(4, 11).toLongLong() / 100.0;
    if (VencimentoNoCodBarra(texto, dataEmissao)) {
        // The same slice that VencimentoNoCodBarra has just accepted; the two offsets must change
        // together.
        const QString livre = texto.mid(texto.at(1) == u'6' ? 23 : 19, 8);
        r.DataVencimento = QDate(livre.left(4).toInt(), livre.mid(4, 2).toInt(), livre.mid(6, 2).toInt());
    }
    saida = r;
    return {};
}

QString VerificaBlocoArrecadacao(const QString& bloco, const QString& bloco1, bool ehPrimeiro)
{
    if (bloco.size() != 12) return MsgBlocoTamanho();
    if (!SoDigitos(bloco)) return MsgBlocoNaoNumerico();
    // Only block 1 holds the value identifier; the third digit of a later block is ordinary data
    // and must not choose the modulus.
    const QString primeiro = ehPrimeiro ? bloco : bloco1;
    // Block 1 is tested here for length and digits only, not for its own check digit.
    if (!ehPrimeiro && (primeiro.size() != 12 || !SoDigitos(primeiro))) return MsgBlocoPrimeiro();
    const int modulo = ModuloArrecadacao(primeiro);
    if (DigitoArrecadacao(bloco.left(11), modulo) != digito(bloco.at(11))) return MsgBlocoDigito();
    return {};
}

QString CodBarDosBlocos(const QString& b1, const QString& b2, const QString& b3, const QString& b4)
{
    // Only the lengths are tested; digits and check digits must have passed
    // VerificaBlocoArrecadacao before.
    for (const QString* b : {&b1, &b2, &b3, &b4})
        if (b->size() != 12) return {};
    return b1.left(11) + b2.left(11) + b3.left(11) + b4.left(11);
}

bool VencimentoNoCodBarra(const QString& codigo, const QDate& dataEmissao)
{
    if (codigo.size() != 44) return false;
    const QString livre = codigo.mid(codigo.at(1) == u'6' ? 23 : 19, 8);
    if (!SoDigitos(livre)) return false;
    // Eight digits need not be a date: "20240230" gives an invalid QDate and so no due date.
    const QDate d(livre.left(4).toInt(), livre.mid(4, 2).toInt(), livre.mid(6, 2).toInt());
    if (!d.isValid()) return false;
    // A due date equal to the issue date is accepted, and an invalid issue date sets no lower
    // limit.
    return !(dataEmissao.isValid() && dataEmissao > d);
}

} // namespace CodBar
