// The boleto layout component: free field per bank, barcode and typed line with their check
// digits, the due-date factor on both sides of its restart, refused data, and the page read
// back from its PDF (text and barcode bars).
#include "boletos/gbBoleto.h"
#include "shell/CodigoBarras.h"
#include "tests/boletos/BoletoPdf.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using gb::TgbTitulo;

namespace {

// Builds a title that is complete enough for the barcode and the page; only the bank data vary by
// argument. The due date and the amount are repeated as literals in the bank tests, so changing
// them here means changing those checks too.
TgbTitulo titulo(const char* banco, const char* agencia, const char* conta, const char* carteira, const char* nossoNumero)
{
    TgbTitulo t;
    t.Cedente.ContaBancaria.Banco.Codigo = QString::fromLatin1(banco);
    t.Cedente.ContaBancaria.CodigoAgencia = QString::fromLatin1(agencia);
    t.Cedente.ContaBancaria.NumeroConta = QString::fromLatin1(conta);
    t.Carteira = QString::fromLatin1(carteira);
    t.NossoNumero = QString::fromLatin1(nossoNumero);
    t.DataVencimento = QDate(2026, 3, 10);
    t.ValorDocumento = 1500.00;
    t.Cedente.Nome = QStringLiteral("FRIGORIFICO VALE VERDE LTDA");
    t.Sacado.Nome = QStringLiteral("MERCADO CENTRAL DE CARNES LTDA");
    t.NumeroDocumento = QStringLiteral("5001-1");
    t.DataDocumento = QDate(2026, 2, 8);
    return t;
}

// The cases are filled by position, and since all members are strings the compiler would not
// notice two of them swapped.
struct CasoBanco {
    const char* nome;
    const char* banco;
    const char* agencia;
    const char* conta;
    const char* carteira;
    const char* nossoNumero;
    const char* campoLivre;
};

class BoletoPorBanco : public ::testing::TestWithParam<CasoBanco> {};

// Checks the whole chain for one bank: free field, then barcode, then typed line, and back again
// from the typed line to the barcode and to its separate parts.
TEST_P(BoletoPorBanco, CampoLivreCodigoDeBarrasELinhaDigitavelConferem)
{
    const CasoBanco& c = GetParam();
    const TgbTitulo t = titulo(c.banco, c.agencia, c.conta, c.carteira, c.nossoNumero);
    EXPECT_EQ(t.CampoLivre(), QString::fromLatin1(c.campoLivre));
    const QString codigo = t.CodigoBarras();
    // The checks below work on a full barcode, so a wrong length ends the test here.
    ASSERT_EQ(codigo.size(), 44);
    // The CodBar checks return an error message, so an empty string means that the code was
    // accepted.
    EXPECT_EQ(CodBar::VerificaCodigoBarras(codigo), QString());
    const QString linha = t.LinhaDigitavel();
    EXPECT_EQ(CodBar::VerificaLinhaDigitavel(linha), QString());
    EXPECT_EQ(CodBar::LinhaDigitavelParaCodBarra(linha), codigo);

    CodBar::Boleto b;
    // The date passed along decides which cycle the due-date factor belongs to. Factor 1381 is
    // 10/03/2026 counted from the restart, but 19/07/2001 in the first cycle.
    ASSERT_EQ(CodBar::DecompoeBoleto(linha, QDate(2026, 2, 8), b), QString());
    // A bank may be given as "1", while the barcode holds three digits, so the expected code is
    // padded to "001".
    EXPECT_EQ(b.banco, QString::fromLatin1(c.banco).rightJustified(3, u'0').right(3));
    EXPECT_EQ(b.moeda, QStringLiteral("9"));
    EXPECT_DOUBLE_EQ(b.valor, 1500.00);
    EXPECT_EQ(b.vencimento, QDate(2026, 3, 10));
    EXPECT_EQ(b.campoLivre, QString::fromLatin1(c.campoLivre));
}

// Each free field has 25 digits. Bradesco joins agency 0452, wallet 09, number 00000000001,
// account 0098765 and a final 0. Itau's second DAC is a modulus 10: 005712345 with weights 2 and 1
// from the right, adding the digits of each product, sums 23, which gives 7. The last case has no
// layout of its own: agency 3069, account 00001234 and number 0000000098765, without the wallet.
// The lambda turns nome into the test name, so it must be unique and purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Bancos, BoletoPorBanco,
    ::testing::Values(
        // Agreement of 7 digits: zeros, the 17-digit own number and the wallet.
        CasoBanco{"BancoDoBrasilConvenio7", "001", "3456", "00123456", "17", "12345670000000001", "0000001234567000000000117"},
        // Agreement of 6: the 11-digit own number, agency, account and wallet.
        CasoBanco{"BancoDoBrasilConvenio6", "1", "3456", "123456", "18", "12345600001", "1234560000134560012345618"},
        CasoBanco{"Bradesco", "237", "0452", "0098765", "09", "1", "0452090000000000100987650"},
        // Wallet, own number, DAC(agency+account+wallet+own number), agency, account, DAC(agency+account), 000.
        CasoBanco{"Itau", "341", "0057", "12345", "109", "12345678", "1091234567800057123457000"},
        CasoBanco{"OutroBanco", "756", "3069", "1234", "1", "98765", "3069000012340000000098765"}),
    [](const ::testing::TestParamInfo<CasoBanco>& i) { return std::string(i.param.nome); });

// The bank's digit printed beside its number (modulus 11, weights 2 to 9, 10 and 11 giving
// 0) and Bradesco's own number with its digit (weights 2 to 7 over wallet and number, a
// remainder of 1 printed "P" and of 0 printed "0").
TEST(BoletoLayout, DigitoDoBancoENossoNumeroBradescoSeguemSeusModulos11)
{
    // For 237 the sum is 7x2 + 3x3 + 2x4 = 31, remainder 9, and 11 - 9 gives 2. The zeros come
    // from both special cases: 104 sums 12, remainder 1, which would give 10; 756 sums 55,
    // remainder 0, which would give 11.
    const struct {
        const char* banco;
        int digito;
    } bancos[] = {{"001", 9}, {"33", 7}, {"104", 0}, {"237", 2}, {"341", 7}, {"756", 0}};
    for (const auto& b : bancos) {
        gb::TBanco banco;
        banco.Codigo = QString::fromLatin1(b.banco);
        EXPECT_EQ(banco.Digito(), b.digito) << b.banco;
    }

    // The number is padded to 11 digits before the sum. In the first case 65 leaves remainder 10,
    // and 11 - 10 gives the digit 1.
    const struct {
        const char* nossoNumero;
        const char* impresso;
    } bradesco[] = {
        {"1", "09/00000000001-1"},   // sum 65: the 9 of the wallet weighs 7, not 5 as under weights 2 to 9
        {"2", "09/00000000002-P"},   // sum 67, remainder 1
        {"7", "09/00000000007-0"},   // sum 77, remainder 0
    };
    for (const auto& c : bradesco)
        EXPECT_EQ(titulo("237", "0452", "0098765", "09", c.nossoNumero).NossoNumeroImpresso(), QString::fromLatin1(c.impresso))
            << c.nossoNumero;
}

TEST(BoletoLayout, OFatorDeVencimentoRecomecaEm1000Em22DeFevereiroDe2025)
{
    // The second and third dates are neighbours: 9999 is the last factor of the first cycle and
    // the next day starts again at 1000. The last one is 381 days after the restart, hence 1381.
    struct {
        QDate vencimento;
        const char* fator;
    } casos[] = {
        {QDate(2000, 7, 3), "1000"},
        {QDate(2025, 2, 21), "9999"},
        {QDate(2025, 2, 22), "1000"},
        {QDate(2026, 3, 10), "1381"},
    };
    for (const auto& c : casos) {
        TgbTitulo t = titulo("237", "0452", "0098765", "09", "1");
        t.DataVencimento = c.vencimento;
        const QString codigo = t.CodigoBarras();
        // The factor follows the bank (3 digits), the currency (1) and the general check digit
        // (1), so it starts at index 5.
        EXPECT_EQ(codigo.mid(5, 4), QString::fromLatin1(c.fator)) << c.vencimento.toString(Qt::ISODate).toStdString();
        CodBar::Boleto b;
        // Factor 1000 occurs twice in the table, for 2000 and for 2025, and only the reference
        // date tells them apart. This call passes the 44-digit barcode, where the bank test passes
        // the typed line.
        ASSERT_EQ(CodBar::DecompoeBoleto(codigo, c.vencimento, b), QString());
        EXPECT_EQ(b.vencimento, c.vencimento);
    }
}

TEST(BoletoLayout, DadosQueNaoCabemOuFaltamSaoRecusadosComMensagem)
{
    struct {
        const char* caso;
        // Each case spoils one field of a title that is otherwise valid, so the refusal can only
        // come from that field. The high amount has 11 digits in centavos, one more than the
        // barcode's 10; the date of 1999 lies before 03/07/2000, the day of factor 1000.
        std::function<void(TgbTitulo&)> muda;
        const char* mensagem;
    } casos[] = {
        {"conta longa", [](TgbTitulo& t) { t.Cedente.ContaBancaria.NumeroConta = QStringLiteral("123456789"); },
         "Conta (123456789) tem mais de 7 dígitos"},
        {"sem agência", [](TgbTitulo& t) { t.Cedente.ContaBancaria.CodigoAgencia.clear(); }, "Agência não informado"},
        {"sem vencimento", [](TgbTitulo& t) { t.DataVencimento = QDate(); }, "data de vencimento não informada"},
        {"antes dos fatores", [](TgbTitulo& t) { t.DataVencimento = QDate(1999, 1, 1); }, "fora dos fatores"},
        {"valor alto", [](TgbTitulo& t) { t.ValorDocumento = 123456789.00; }, "valor do documento fora do limite"},
    };
    for (const auto& c : casos) {
        TgbTitulo t = titulo("237", "0452", "0098765", "09", "1");
        c.muda(t);
        try {
            t.CodigoBarras();
            // Reached only when CodigoBarras accepted the spoiled title; without this line a
            // missing refusal would pass unnoticed.
            ADD_FAILURE() << c.caso;
        } catch (const gb::ErroLayout& e) {
            // Only a part of the message is compared, so the wording around it may change.
            EXPECT_TRUE(e.texto().contains(QString::fromUtf8(c.mensagem))) << c.caso << ": " << e.texto().toStdString();
        }
    }
}

TEST(BoletoLayout, LimpaVoltaAosPadroesSemGuardarNadaDoTituloAnterior)
{
    TgbTitulo t = titulo("237", "0452", "0098765", "09", "1");
    // These fields are given values other than their defaults first; otherwise the checks after
    // Limpa would also pass if it did nothing.
    t.EspecieDocumento = gb::TEspecieDocumento::edFatura;
    t.SacadoAvalista.Nome = QStringLiteral("AVALISTA");
    t.Instrucoes << QStringLiteral("instrução");
    t.ValorDesconto = 10;
    t.Limpa();
    EXPECT_EQ(t.EspecieDocumento, gb::TEspecieDocumento::edRecibo);
    EXPECT_TRUE(t.SacadoAvalista.Nome.isEmpty());
    EXPECT_TRUE(t.Instrucoes.isEmpty());
    EXPECT_EQ(t.ValorDesconto, 0);
    EXPECT_EQ(t.LocalPagamento, QStringLiteral("PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO"));
    EXPECT_EQ(t.TipoIdentificadorBoleto, 4);
    EXPECT_EQ(t.CobrancaRegistrada, 1);
}

TEST(BoletoLayout, APaginaLidaDoPdfTrazLinhaDigitavelVencimentoValorEAsBarras)
{
    korva::test::TempDir dir;
    for (const char* banco : {"001", "237"}) {
        // The two banks use different free field layouts. The comparison goes through std::string
        // because == on two char pointers would compare addresses, not text.
        TgbTitulo t = std::string(banco) == "001" ? titulo("001", "3456", "00123456", "17", "12345670000000001")
                                                  : titulo("237", "0452", "0098765", "09", "42");
        // Replaces the helper's 1500.00 with an amount that has centavos, so the page must show
        // the decimals as "980,55".
        t.ValorDocumento = 980.55;
        t.Instrucoes << QStringLiteral("Multa de 2,00% após o vencimento.");
        const QString pdf = dir.file(QStringLiteral("boleto%1.pdf").arg(QLatin1String(banco)));
        t.GravaPdf(pdf);
        // The temporary ".parcial" name must be gone once GravaPdf returns, leaving only the final
        // file.
        ASSERT_FALSE(QFile::exists(pdf + QStringLiteral(".parcial")));
        const QString texto = korva::test::textoPdf(pdf);
        const QString linha = t.LinhaDigitavel();
        // Rebuilds the printed grouping from the 47 digits: 5.5, 5.6 and 5.6 for the three fields
        // with their check digits, then the general check digit alone at index 32, then the 14
        // digits of factor and amount.
        const QString formatada = linha.mid(0, 5) + u'.' + linha.mid(5, 5) + u' ' + linha.mid(10, 5) + u'.' + linha.mid(15, 6) + u' '
            + linha.mid(21, 5) + u'.' + linha.mid(26, 6) + u' ' + linha.mid(32, 1) + u' ' + linha.mid(33);
        EXPECT_TRUE(texto.contains(formatada)) << banco;
        EXPECT_TRUE(texto.contains(QStringLiteral("10/03/2026"))) << banco;
        EXPECT_TRUE(texto.contains(QStringLiteral("980,55"))) << banco;
        EXPECT_TRUE(texto.contains(QStringLiteral("Multa de 2,00% após o vencimento."))) << banco;
        // Compares the bars themselves: the text checks above would still pass with a wrong or
        // missing barcode.
        EXPECT_EQ(korva::test::codigoBarrasPdf(pdf), t.CodigoBarras()) << banco;
    }
}

// The barcode drawn on the page reads, with a reader of its own, as the 44 digits of the
// boleto, for each layout of free field.
TEST(BoletoLayout, OLeitorIndependenteLeOCodigoDeBarrasDaPagina)
{
    // The reader is an external program, so a machine without it skips the test instead of
    // failing.
    if (!korva::test::temZbarimg()) GTEST_SKIP() << "zbarimg (zbar-tools) não instalado";
    korva::test::TempDir dir;
    // The free field stays empty because this test never reads it; the expected value is the
    // title's own barcode. The names also become file names.
    const CasoBanco casos[] = {{"BB7", "001", "3456", "00123456", "17", "12345670000000001", ""},
                               {"BB6", "1", "3456", "123456", "18", "12345600001", ""},
                               {"Bradesco", "237", "0452", "0098765", "09", "1", ""},
                               {"Itau", "341", "0057", "12345", "109", "12345678", ""},
                               {"Sicoob", "756", "3069", "1234", "1", "98765", ""}};
    for (const CasoBanco& c : casos) {
        SCOPED_TRACE(c.nome);
        TgbTitulo t = titulo(c.banco, c.agencia, c.conta, c.carteira, c.nossoNumero);
        const QString pdf = dir.file(QStringLiteral("%1.pdf").arg(QLatin1String(c.nome)));
        t.GravaPdf(pdf);
        // Comparing with a list of one element also demands that the page holds exactly one
        // readable code.
        EXPECT_EQ(korva::test::codigosZbar(pdf), QStringList{t.CodigoBarras()});
    }
}

} // namespace

// The page prints the payer's and the guarantor's CNPJ or CPF formatted, not the digits padded
// for the remittance (a CNPJ of 15 digits).
TEST(BoletoLayout, InscricaoDoPagadorSaiFormatadaNaPagina)
{
    korva::test::TempDir dir;
    struct Caso {
        gb::TTipoInscricao tipo;
        const char* guardado;
        const char* impresso;
    };
    // The stored CNPJ has a padding zero in front, 15 digits, and the page must drop it:
    // 045678901000175 becomes 45.678.901/0001-75. The CPF is stored with its own 11 digits and
    // only gains punctuation.
    const Caso casos[] = {
        {gb::TTipoInscricao::tiPessoaJuridica, "045678901000175", "45.678.901/0001-75"},
        {gb::TTipoInscricao::tiPessoaFisica, "12345678909", "123.456.789-09"},
    };
    for (const Caso& c : casos) {
        TgbTitulo t = titulo("001", "3456", "00123456", "17", "12345670000000001");
        t.Sacado.TipoInscricao = c.tipo;
        t.Sacado.NumeroCPFCGC = QString::fromLatin1(c.guardado);
        t.SacadoAvalista.Nome = QStringLiteral("COOPERATIVA SERRANA");
        // No registration type is set for the guarantor, so this also checks that the default type
        // prints a padded number as a CNPJ.
        t.SacadoAvalista.NumeroCPFCGC = QStringLiteral("011222333000181");
        const QString pdf = dir.file(QStringLiteral("boleto%1.pdf").arg(QLatin1String(c.guardado)));
        t.GravaPdf(pdf);
        const QString texto = korva::test::textoPdf(pdf);
        EXPECT_TRUE(texto.contains(QLatin1String(c.impresso))) << c.guardado << "\n" << texto.toStdString();
        // The formatted number alone would not prove enough: the stored digits must not appear
        // anywhere else on the page either.
        EXPECT_FALSE(texto.contains(QLatin1String(c.guardado))) << c.guardado;
        EXPECT_TRUE(texto.contains(QStringLiteral("11.222.333/0001-81"))) << c.guardado;
    }
}
