/*
 * Turns the data of a payment slip into its 44-digit barcode, its typed line and a printable A4
 * page that can be saved as PDF. CampoLivre() builds the bank-specific 25 digits, CodigoBarras()
 * puts the common part and the check digit around them, and both the typed line and the bars
 * derive from that one string, so they agree. Documento() computes the code before it draws
 * anything, so missing or oversized data raises ErroLayout and leaves no half-built page. The
 * methods only read the title's fields and keep no results between calls.
 */
#include "boletos/gbBoleto.h"

#include "shell/CodigoBarras.h"
#include "platform/files/PartialFile.h"
#include "platform/report/Render.h"
#include "platform/text/AccessKey.h"
#include "platform/text/Format.h"
#include "platform/text/TaxIds.h"

namespace gb {

using platform::report::Align;
using platform::report::Band;
using platform::report::Element;
using platform::report::Report;

namespace {

// Drops punctuation and letters, so "1234-5" becomes "12345"; text without digits gives an empty
// string, which campo() treats as missing.
QString digitos(const QString& s)
{
    QString r;
    for (QChar c : s)
        if (c.isDigit()) r += c;
    return r;
}

// The digits of a datum zero-filled to its place; refused when missing or too long.
QString campo(const QString& valor, int tamanho, const QString& nome)
{
    // The length is checked after punctuation is removed. "12-3" in a place of 5 gives "00123",
    // while six digits there are refused rather than cut, since a cut number would point at
    // another account or title.
    const QString d = digitos(valor);
    if (d.isEmpty())
        throw ErroLayout(QStringLiteral("Boleto: %1 não informado.").arg(nome));
    if (d.size() > tamanho)
        throw ErroLayout(QStringLiteral("Boleto: %1 (%2) tem mais de %3 dígitos.").arg(nome, valor).arg(tamanho));
    return d.rightJustified(tamanho, QLatin1Char('0'));
}

QString moeda(double v) { return platform::text::FormatFloat(QStringLiteral("#,##0.00"), v); }

// A CPF or CNPJ as the page prints it: the digits kept for the remittance (a CNPJ padded to
// 15, a CPF to 11 or more) formatted as the document is written; what is neither stays as given.
QString inscricaoImpressa(const QString& numero, bool fisica)
{
    // This local hides the function digitos() above. Unlike that function it keeps letters too, so
    // an identifier containing letters is not shortened.
    QString digitos;
    for (const QChar c : numero)
        if (c.isLetterOrNumber())
            digitos += c;
    const int tamanho = fisica ? 11 : 14;
    // Stripping stops at the document's own length, so zeros that belong to the number survive:
    // fifteen characters starting with "00" lose only the first zero as a CNPJ.
    while (digitos.size() > tamanho && digitos.startsWith(u'0'))
        digitos.remove(0, 1);
    if (digitos.size() != tamanho)
        return numero.trimmed();
    return fisica ? platform::text::formatCpf(digitos) : platform::text::formatCnpj(digitos);
}
// An invalid date prints as an empty cell.
QString data(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// Element widths in modules, one row per digit 0 to 9. Each row has two wide (3) and three narrow
// (1) elements, so every digit takes 9 modules.
const int kPadroes[10][5] = {
    {1, 1, 3, 3, 1}, {3, 1, 1, 1, 3}, {1, 3, 1, 1, 3}, {3, 3, 1, 1, 1}, {1, 1, 3, 1, 3},
    {3, 1, 3, 1, 1}, {1, 3, 3, 1, 1}, {1, 1, 1, 3, 3}, {3, 1, 1, 3, 1}, {1, 3, 1, 3, 1},
};

} // namespace

// Interleaved 2 of 5: digits go in pairs, the first drawn in the bars and the second in the spaces
// between them. The pair "01" gives 1,3,1,1,3,1,3,1,1,3. The input must hold digits only, because
// digitValue() returns -1 for other characters and is used as an index. An odd last digit would be
// left out; the 44-digit barcode is even.
std::vector<int> PadraoI25(const QString& d)
{
    std::vector<int> larguras{1, 1, 1, 1};   // start: narrow bar, space, bar, space
    for (int i = 0; i + 1 < d.size(); i += 2) {
        const int a = d[i].digitValue(), b = d[i + 1].digitValue();
        for (int k = 0; k < 5; ++k) {
            larguras.push_back(kPadroes[a][k]);   // bar of the first digit
            larguras.push_back(kPadroes[b][k]);   // space of the second
        }
    }
    // The start has 4 elements and each pair adds 10, so the stop begins at an even position, and
    // even positions are bars throughout. Documento() relies on this when drawing.
    larguras.insert(larguras.end(), {3, 1, 1});   // stop: wide bar, space, narrow bar
    return larguras;
}

// Going through an integer removes surplus leading zeros before padding, so "1" gives "001" and
// "0341" gives "341". A code without digits gives "000".
QString TBanco::Numero() const
{
    const QString d = digitos(Codigo);
    return QString::number(d.toInt()).rightJustified(3, QLatin1Char('0'));
}

QString TBanco::Nome() const
{
    // Compares the normalised number, so differently padded codes find the same name. An unlisted
    // bank is printed as "Banco " and its padded number.
    switch (Numero().toInt()) {
    case 1: return QStringLiteral("Banco do Brasil S.A.");
    case 33: return QStringLiteral("Santander");
    case 41: return QStringLiteral("Banrisul");
    case 104: return QStringLiteral("CAIXA");
    case 237: return QStringLiteral("Bradesco");
    case 341: return QStringLiteral("Itaú");
    case 399: return QStringLiteral("HSBC");
    case 422: return QStringLiteral("Banco Safra");
    case 453: return QStringLiteral("Banco Rural");
    case 707: return QStringLiteral("Banco Daycoval");
    case 748: return QStringLiteral("Sicredi");
    case 756: return QStringLiteral("Sicoob");
    default: return QStringLiteral("Banco ") + Numero();
    }
}

// For bank 341 the sum is 1×2 + 4×3 + 3×4 = 26, the remainder 4 and the digit 11 - 4 = 7, printed
// as "341-7".
int TBanco::Digito() const
{
    // Modulus 11 with weights 2 to 9 from the right; a remainder giving 10 or 11 is 0.
    return platform::text::modulo11CheckDigit(Numero(), 9);
}

QString TgbTitulo::Especie(TEspecieDocumento e)
{
    // There is no default branch: edRecibo, and a value outside the enumeration, fall through to
    // "RC" after the switch.
    switch (e) {
    case TEspecieDocumento::edDuplicataMercantil: return QStringLiteral("DM");
    case TEspecieDocumento::edDuplicataMercantialIndicacao: return QStringLiteral("DMI");
    case TEspecieDocumento::edFatura: return QStringLiteral("FAT");
    case TEspecieDocumento::edRecibo: break;
    }
    return QStringLiteral("RC");
}

// Every branch must yield exactly 25 digits, because CodigoBarras() adds them without checking the
// length. campo() guarantees each part's width by padding or refusing, so a new bank's layout has
// to add up to 25 as well.
QString TgbTitulo::CampoLivre() const
{
    const TContaBancaria& c = Cedente.ContaBancaria;
    const int banco = c.Banco.Numero().toInt();
    QString livre;
    if (banco == 1) {
        const QString nn = digitos(NossoNumero);
        // A 17-digit own number fills the space by itself: 6 zeros + 17 + 2 = 25, without agency
        // or account. Other lengths take the second layout, 11 + 4 + 8 + 2 = 25, where more than
        // 11 digits are refused.
        if (nn.size() == 17)
            livre = QStringLiteral("000000") + nn + campo(Carteira, 2, QStringLiteral("Carteira"));
        else
            livre = campo(NossoNumero, 11, QStringLiteral("Nosso Número")) + campo(c.CodigoAgencia, 4, QStringLiteral("Agência"))
                + campo(c.NumeroConta, 8, QStringLiteral("Conta")) + campo(Carteira, 2, QStringLiteral("Carteira"));
    } else if (banco == 237) {
        // 4 + 2 + 11 + 7 and the closing zero make 25.
        livre = campo(c.CodigoAgencia, 4, QStringLiteral("Agência")) + campo(Carteira, 2, QStringLiteral("Carteira"))
            + campo(NossoNumero, 11, QStringLiteral("Nosso Número")) + campo(c.NumeroConta, 7, QStringLiteral("Conta"))
            + QStringLiteral("0");
    } else if (banco == 341) {
        // The parts are padded before the check digits are computed, so the digits cover exactly
        // the text that is encoded.
        const QString ag = campo(c.CodigoAgencia, 4, QStringLiteral("Agência"));
        const QString cc = campo(c.NumeroConta, 5, QStringLiteral("Conta"));
        const QString cart = campo(Carteira, 3, QStringLiteral("Carteira"));
        const QString nn = campo(NossoNumero, 8, QStringLiteral("Nosso Número"));
        // 3 + 8 + 1 + 4 + 5 + 1 + 3 = 25. The first check digit covers agency, account, wallet and
        // own number in that order, although the wallet and own number are written first; the
        // second covers agency and account only.
        livre = cart + nn + QString::number(CodBar::DigitoModulo10(ag + cc + cart + nn)) + ag + cc
            + QString::number(CodBar::DigitoModulo10(ag + cc)) + QStringLiteral("000");
    } else {
        // Layout for the remaining banks, 4 + 8 + 13 = 25.
        livre = campo(c.CodigoAgencia, 4, QStringLiteral("Agência")) + campo(c.NumeroConta, 8, QStringLiteral("Conta"))
            + campo(NossoNumero, 13, QStringLiteral("Nosso Número"));
    }
    return livre;
}

QString TgbTitulo::CodigoBarras() const
{
    if (!DataVencimento.isValid())
        throw ErroLayout(QStringLiteral("Boleto: data de vencimento não informada."));
    // A factor of 0 is taken to mean that the date has no due-date factor, and is refused instead
    // of being encoded.
    const int fator = CodBar::FatorVencimento(DataVencimento);
    if (fator == 0)
        throw ErroLayout(QStringLiteral("Boleto: data de vencimento %1 fora dos fatores de vencimento.").arg(data(DataVencimento)));
    // Rounded, not truncated: 0.29 * 100.0 is slightly below 29 in binary floating point and would
    // otherwise lose a cent.
    const qint64 centavos = qRound64(ValorDocumento * 100.0);
    // The amount has ten places, so 99,999,999.99 is the largest that fits. A longer number would
    // shift the digits after it; zero is accepted.
    if (centavos < 0 || centavos > 9999999999LL)
        throw ErroLayout(QStringLiteral("Boleto: valor do documento fora do limite do código de barras."));
    // Bank 3, the fixed "9", factor 4, amount 10 and free field 25 make 43 digits.
    const QString semDigito = Cedente.ContaBancaria.Banco.Numero() + QStringLiteral("9")
        + QString::number(fator).rightJustified(4, QLatin1Char('0'))
        + QString::number(centavos).rightJustified(10, QLatin1Char('0')) + CampoLivre();
    const int dv = CodBar::DigitoGeralBoleto(semDigito);
    // The general check digit is computed over the 43 digits and then inserted as the fifth,
    // giving 44.
    return semDigito.left(4) + QString::number(dv) + semDigito.mid(4);
}

// Converts the finished barcode instead of assembling the fields again, so the two cannot differ.
// The errors of CodigoBarras() pass through to the caller.
QString TgbTitulo::LinhaDigitavel() const
{
    return CodBar::CodBarraParaLinhaDigitavel(CodigoBarras());
}

QString TgbTitulo::NossoNumeroImpresso() const
{
    const TContaBancaria& c = Cedente.ContaBancaria;
    const int banco = c.Banco.Numero().toInt();
    if (banco == 237) {
        // Wallet and own number with their modulus-11 digit (weights 2 to 7; remainder 1 gives "P").
        const QString base = campo(Carteira, 2, QStringLiteral("Carteira")) + campo(NossoNumero, 11, QStringLiteral("Nosso Número"));
        // 11 minus the remainder must fit in one character, so remainder 0 (giving 11) and 1
        // (giving 10) are handled apart. Wallet 9 with own number 1 gives base "0900000000001",
        // sum 9×7 + 1×2 = 65 and remainder 10, so "09/00000000001-1" is printed.
        const int resto = platform::text::modulo11Remainder(base, 7);
        const QString dv = resto == 0 ? QStringLiteral("0") : resto == 1 ? QStringLiteral("P") : QString::number(11 - resto);
        return base.left(2) + QLatin1Char('/') + base.mid(2) + QLatin1Char('-') + dv;
    }
    if (banco == 341) {
        const QString ag = campo(c.CodigoAgencia, 4, QStringLiteral("Agência"));
        const QString cc = campo(c.NumeroConta, 5, QStringLiteral("Conta"));
        const QString cart = campo(Carteira, 3, QStringLiteral("Carteira"));
        const QString nn = campo(NossoNumero, 8, QStringLiteral("Nosso Número"));
        // The digit is computed over the same padded parts as in CampoLivre(), so the printed
        // number carries the digit that is in the barcode. A change to one needs the same change
        // in the other.
        return cart + QLatin1Char('/') + nn + QLatin1Char('-') + QString::number(CodBar::DigitoModulo10(ag + cc + cart + nn));
    }
    // For other banks the number is printed as entered, without padding or a check digit.
    return NossoNumero;
}

namespace {

// Draws on the band with positions relative to y0, so each half of the page can be laid out from
// its own top. Elements added straight to the band must add that offset themselves.
struct Desenho {
    Band& b;
    double y0;
    void label(const QString& nome, const QString& texto, double x, double y, double w, double tamanho = 5.5, bool negrito = false,
               Align a = Align::Left)
    {
        // The box height follows the font size: 8 points give 3.6 units, enough for one line of
        // text.
        Element& e = b.add(Element::label(nome, texto, {x, y0 + y, w, tamanho * 0.45}));
        e.font.pointSize = tamanho;
        e.font.bold = negrito;
        e.align = a;
    }
    // A field: its caption at the top of the cell, its value below.
    void celula(const QString& nome, const QString& titulo, const QString& valor, double x, double y, double w,
                double h = 7.5, Align a = Align::Left, bool negrito = false)
    {
        // The frame, caption and value are separate elements named with the suffixes "Cel" and
        // "Tit" and the plain name. In a cell 7.5 high the caption ends at about 2.65 and the
        // value starts at 3.3, so they do not overlap.
        Element& r = b.add(Element::rect(nome + QStringLiteral("Cel"), {x, y0 + y, w, h}));
        r.frame = true;
        r.penWidth = 0.2;
        label(nome + QStringLiteral("Tit"), titulo, x + 0.8, y + 0.4, w - 1.6, 5.0);
        label(nome, valor, x + 0.8, y + h - 4.2, w - 1.6, 8.0, negrito, a);
    }
    void linha(const QString& nome, double x, double y, double w, bool tracejada = false)
    {
        Element& l = b.add(Element::line(nome, {x, y0 + y, w, 0}));
        l.penWidth = 0.3;
        l.dashed = tracejada;
    }
};

} // namespace

platform::report::Document TgbTitulo::Documento() const
{
    // Computed first because this is where the data is validated; an ErroLayout leaves before the
    // page is begun.
    const QString codigo = CodigoBarras();
    const QString linha = CodBar::CodBarraParaLinhaDigitavel(codigo);
    // Splits the typed line into its printed groups: 5.5, 5.6 and 5.6 digits, then the single
    // general check digit, then the rest.
    const QString linhaFormatada = linha.mid(0, 5) + QLatin1Char('.') + linha.mid(5, 5) + QLatin1Char(' ') + linha.mid(10, 5)
        + QLatin1Char('.') + linha.mid(15, 6) + QLatin1Char(' ') + linha.mid(21, 5) + QLatin1Char('.') + linha.mid(26, 6)
        + QLatin1Char(' ') + linha.mid(32, 1) + QLatin1Char(' ') + linha.mid(33);
    const TContaBancaria& c = Cedente.ContaBancaria;
    const QString bancoDv = c.Banco.Numero() + QLatin1Char('-') + QString::number(c.Banco.Digito());
    // Agency 1234 with digit 5 and code 98765 with digit 0 print as "1234-5 / 98765-0". Without a
    // beneficiary code the account number takes its place, and an empty digit also drops its
    // hyphen.
    const QString agenciaCodigo = c.CodigoAgencia + (c.DigitoAgencia.isEmpty() ? QString() : QLatin1Char('-') + c.DigitoAgencia)
        + QLatin1String(" / ") + (Cedente.CodigoCedente.isEmpty() ? c.NumeroConta : Cedente.CodigoCedente)
        + (Cedente.DigitoCodigoCedente.isEmpty() ? QString() : QLatin1Char('-') + Cedente.DigitoCodigoCedente);
    const QString beneficiario = Cedente.Nome
        + (Cedente.NumeroCPFCGC.isEmpty() ? QString()
                                          : QLatin1String(" - CNPJ ")
                                                + inscricaoImpressa(Cedente.NumeroCPFCGC, false));
    // The deductions are only shown in their own cell; neither the printed document amount nor the
    // barcode is reduced by them.
    const double deducoes = ValorDesconto + ValorAbatimento + DescontoAbatimento;
    // A zero amount leaves the cell blank instead of printing a zero.
    const auto seValor = [](double v) { return v != 0 ? moeda(v) : QString(); };

    Report r;
    r.name = QStringLiteral("Boleto ") + NumeroDocumento;
    r.page = platform::report::PageSetup::a4();
    r.page.setMargins(10);
    Band& b = r.data.detail;
    b.name = QStringLiteral("Boleto");
    // A4 is 210 by 297, so margins of 10 leave 190 by 277. Each row of cells below adds up to the
    // width of 190.
    b.height = 277;

    // Payer's receipt.
    Desenho rec{b, 0};
    rec.label(QStringLiteral("ReciboBanco"), c.Banco.Nome(), 0, 1, 60, 11, true);
    rec.label(QStringLiteral("ReciboBancoNumero"), bancoDv, 62, 0.5, 22, 13, true, Align::Center);
    rec.label(QStringLiteral("ReciboTitulo"), QStringLiteral("Recibo do Pagador"), 120, 2, 70, 9, true, Align::Right);
    rec.linha(QStringLiteral("ReciboTopo"), 0, 7, 190);
    rec.celula(QStringLiteral("ReciboBeneficiario"), QStringLiteral("Beneficiário"), beneficiario, 0, 7.5, 110);
    rec.celula(QStringLiteral("ReciboAgencia"), QStringLiteral("Agência/Código do Beneficiário"), agenciaCodigo, 110, 7.5, 40);
    rec.celula(QStringLiteral("ReciboVencimento"), QStringLiteral("Vencimento"), data(DataVencimento), 150, 7.5, 40, 7.5, Align::Right, true);
    rec.celula(QStringLiteral("ReciboPagador"), QStringLiteral("Pagador"), Sacado.Nome, 0, 15, 110);
    rec.celula(QStringLiteral("ReciboNossoNumero"), QStringLiteral("Nosso Número"), NossoNumeroImpresso(), 110, 15, 40, 7.5, Align::Right);
    rec.celula(QStringLiteral("ReciboValor"), QStringLiteral("(=) Valor do Documento"), moeda(ValorDocumento), 150, 15, 40, 7.5,
               Align::Right, true);
    rec.celula(QStringLiteral("ReciboDocumento"), QStringLiteral("Nº do Documento"), NumeroDocumento, 0, 22.5, 50);
    rec.celula(QStringLiteral("ReciboData"), QStringLiteral("Data do Documento"), data(DataDocumento), 50, 22.5, 30);
    rec.celula(QStringLiteral("ReciboParcela"), QStringLiteral("Parcela"), Parcela, 80, 22.5, 30);
    rec.celula(QStringLiteral("ReciboDescontos"), QStringLiteral("(-) Desconto/Abatimento"), seValor(deducoes), 110, 22.5, 40, 7.5,
               Align::Right);
    rec.celula(QStringLiteral("ReciboCobrado"), QStringLiteral("(=) Valor Cobrado"), QString(), 150, 22.5, 40, 7.5, Align::Right);
    // The typed line is printed on the receipt only when the beneficiary asks for it; the slip
    // below shows it regardless.
    if (Cedente.LinhaDigitavelRecibPagador)
        rec.label(QStringLiteral("ReciboLinhaDigitavel"), linhaFormatada, 0, 31, 190, 9, true);
    if (ImprimeComprovanteEntrega == TSimNao::aSim) {
        rec.label(QStringLiteral("ComprovanteEntrega"), QStringLiteral("Recebi(emos) o bloqueto/título com as características acima."),
                  0, 36, 120, 6.5);
        rec.label(QStringLiteral("ComprovanteAssinatura"), QStringLiteral("Data ____/____/______   Assinatura ______________________"),
                  0, 41, 150, 6.5);
    }
    rec.label(QStringLiteral("ReciboAutenticacao"), QStringLiteral("Autenticação Mecânica"), 150, 46, 40, 5.5, false, Align::Right);
    rec.linha(QStringLiteral("Corte"), 0, 55, 190, true);
    rec.label(QStringLiteral("CorteTexto"), QStringLiteral("Corte na linha pontilhada"), 150, 56, 40, 5, false, Align::Right);

    // Compensation slip.
    Desenho f{b, 62};
    f.label(QStringLiteral("Banco"), c.Banco.Nome(), 0, 1, 60, 11, true);
    f.label(QStringLiteral("BancoNumero"), bancoDv, 62, 0.5, 22, 13, true, Align::Center);
    f.label(QStringLiteral("LinhaDigitavel"), linhaFormatada, 86, 1.5, 104, 10, true, Align::Right);
    f.linha(QStringLiteral("FichaTopo"), 0, 7, 190);
    f.celula(QStringLiteral("LocalPagamento"), QStringLiteral("Local de Pagamento"), LocalPagamento, 0, 7.5, 140);
    f.celula(QStringLiteral("Vencimento"), QStringLiteral("Vencimento"), data(DataVencimento), 140, 7.5, 50, 7.5, Align::Right, true);
    f.celula(QStringLiteral("Beneficiario"), QStringLiteral("Beneficiário"), beneficiario, 0, 15, 140);
    f.celula(QStringLiteral("AgenciaCodigo"), QStringLiteral("Agência/Código do Beneficiário"), agenciaCodigo, 140, 15, 50, 7.5,
             Align::Right);
    f.celula(QStringLiteral("DataDocumento"), QStringLiteral("Data do Documento"), data(DataDocumento), 0, 22.5, 30);
    f.celula(QStringLiteral("NumeroDocumento"), QStringLiteral("Nº do Documento"), NumeroDocumento, 30, 22.5, 35);
    f.celula(QStringLiteral("EspecieDoc"), QStringLiteral("Espécie Doc."), Especie(EspecieDocumento), 65, 22.5, 20);
    f.celula(QStringLiteral("Aceite"), QStringLiteral("Aceite"),
             AceiteDocumento == TAceiteDocumento::adSim ? QStringLiteral("S") : QStringLiteral("N"), 85, 22.5, 15);
    f.celula(QStringLiteral("DataProcessamento"), QStringLiteral("Data do Processamento"), data(DataProcessamento.date()), 100, 22.5, 40);
    f.celula(QStringLiteral("NossoNumero"), QStringLiteral("Nosso Número"), NossoNumeroImpresso(), 140, 22.5, 50, 7.5, Align::Right);
    f.celula(QStringLiteral("UsoBanco"), QStringLiteral("Uso do Banco"), c.UsoBanco, 0, 30, 30);
    f.celula(QStringLiteral("Carteira"), QStringLiteral("Carteira"), Carteira, 30, 30, 20);
    f.celula(QStringLiteral("Moeda"), QStringLiteral("Espécie"), QStringLiteral("R$"), 50, 30, 15);
    f.celula(QStringLiteral("Quantidade"), QStringLiteral("Quantidade"), QString(), 65, 30, 35);
    f.celula(QStringLiteral("ValorMoeda"), QStringLiteral("Valor"), QString(), 100, 30, 40);
    f.celula(QStringLiteral("ValorDocumento"), QStringLiteral("(=) Valor do Documento"), moeda(ValorDocumento), 140, 30, 50, 7.5,
             Align::Right, true);
    // Added directly to the band, so the slip's offset of 62 is written out. Its height of 37.5
    // equals the five amount cells of 7.5 stacked to its right.
    Element& inst = b.add(Element::rect(QStringLiteral("InstrucoesCel"), {0, 62 + 37.5, 140, 37.5}));
    inst.frame = true;
    f.label(QStringLiteral("InstrucoesTit"), QStringLiteral("Instruções (texto de responsabilidade do beneficiário)"), 0.8, 37.9, 138, 5);
    // Ten lines fit: the tenth starts at 41 + 9 × 3.3 = 70.7 and ends before the box does at 75.
    // Further instructions are not printed.
    for (int i = 0; i < Instrucoes.size() && i < 10; ++i)
        f.label(QStringLiteral("Instrucao%1").arg(i + 1), Instrucoes[i], 0.8, 41 + i * 3.3, 138, 7);
    f.celula(QStringLiteral("Desconto"), QStringLiteral("(-) Desconto/Abatimento"), seValor(deducoes), 140, 37.5, 50, 7.5, Align::Right);
    f.celula(QStringLiteral("OutrasDeducoes"), QStringLiteral("(-) Outras Deduções"), QString(), 140, 45, 50, 7.5, Align::Right);
    f.celula(QStringLiteral("MoraMulta"), QStringLiteral("(+) Mora/Multa"), QString(), 140, 52.5, 50, 7.5, Align::Right);
    f.celula(QStringLiteral("OutrosAcrescimos"), QStringLiteral("(+) Outros Acréscimos"), QString(), 140, 60, 50, 7.5, Align::Right);
    f.celula(QStringLiteral("ValorCobrado"), QStringLiteral("(=) Valor Cobrado"), QString(), 140, 67.5, 50, 7.5, Align::Right);
    Element& pag = b.add(Element::rect(QStringLiteral("PagadorCel"), {0, 62 + 75, 190, 20}));
    pag.frame = true;
    // Selects both the caption (CPF or CNPJ) and the length to which the number is trimmed.
    const bool fisica = Sacado.TipoInscricao == TTipoInscricao::tiPessoaFisica;
    f.label(QStringLiteral("PagadorTit"), QStringLiteral("Pagador"), 0.8, 75.4, 30, 5);
    f.label(QStringLiteral("Pagador"), Sacado.Nome + QLatin1String(fisica ? " - CPF " : " - CNPJ ") + inscricaoImpressa(Sacado.NumeroCPFCGC, fisica), 12, 75.6, 170, 8);
    f.label(QStringLiteral("PagadorEndereco"),
            Sacado.Endereco.Rua + (Sacado.Endereco.Bairro.isEmpty() ? QString() : QLatin1String(" - ") + Sacado.Endereco.Bairro), 12, 79.6,
            170, 8);
    f.label(QStringLiteral("PagadorCidade"),
            Sacado.Endereco.CEP + QLatin1String(" - ") + Sacado.Endereco.Cidade + QLatin1String(" - ") + Sacado.Endereco.Estado, 12,
            83.6, 170, 8);
    // The line appears when either the guarantor's name or document number is filled in.
    if (!SacadoAvalista.Nome.isEmpty() || !SacadoAvalista.NumeroCPFCGC.isEmpty())
        f.label(QStringLiteral("Avalista"),
                QStringLiteral("Sacador/Avalista: ") + SacadoAvalista.Nome + QLatin1String(" - ")
                    + inscricaoImpressa(SacadoAvalista.NumeroCPFCGC, SacadoAvalista.TipoInscricao == TTipoInscricao::tiPessoaFisica), 0.8, 88.5,
                185, 7);
    f.label(QStringLiteral("FichaCompensacao"), QStringLiteral("Autenticação Mecânica - Ficha de Compensação"), 110, 95.5, 80, 6,
            false, Align::Right);

    // The barcode: narrow module 0.254 mm, wide 3 modules, 13 mm high, 6 mm of quiet zone.
    const double modulo = 0.254, topo = 62 + 99, altura = 13;
    // Starts after the quiet zone. The 44 digits take 396 modules, the start 4 and the stop 5, so
    // 405 × 0.254 = 102.87 mm, and the bars end near 108.9, just left of the caption that starts
    // at 110.
    double x = 6;
    const std::vector<int> larguras = PadraoI25(codigo);
    for (size_t i = 0; i < larguras.size(); ++i) {
        const double w = larguras[i] * modulo;
        // Only the even positions are drawn, since those are the bars. Spaces still move x
        // forward, which keeps the gaps at their coded width.
        if (i % 2 == 0) {
            Element& barra = b.add(Element::rect(QStringLiteral("Barra"), {x, topo, w, altura}));
            barra.background = Qt::black;
            // No frame, because an outline would thicken the bar and upset the ratio of narrow to
            // wide.
            barra.frame = false;
        }
        x += w;
    }
    platform::report::Document d = r.run();
    d.title = r.name;
    return d;
}

void TgbTitulo::GravaPdf(const QString& caminho) const
{
    // The page is built before the output file is set up, so invalid slip data fails without
    // touching the file.
    const platform::report::Document d = Documento();
    platform::files::PartialFile arquivo(caminho);
    platform::report::writePdf(d, arquivo.path());
    // Reached only if writing the PDF did not throw, so a failed write is never committed.
    arquivo.commit();
}

} // namespace gb
