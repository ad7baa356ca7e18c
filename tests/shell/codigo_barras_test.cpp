// The FEBRABAN rules of boletos and collection documents, on public sample codes.
#include "shell/CodigoBarras.h"

#include <gtest/gtest.h>

using namespace CodBar;

namespace {

// Banco do Brasil's published sample, and two boletos built for 2024 and 2026.
const QString kLinhaBB = QStringLiteral("00190500954014481606906809350314337370000000100");
// A boleto barcode holds bank (1-3), currency (4), general check digit (5), due-date factor (6-9),
// value in cents (10-19) and free field (20-44). Here that reads 001, 9, 3, 3737 and 0000000100,
// that is 1.00. The cases below change digits by these positions.
const QString kCodigoBB = QStringLiteral("00193373700000001000500940144816060680935031");
const QString kCodigo2026 = QStringLiteral("23793138100001500001234567890123456789012345");
// The same boleto as a typed line of 47 digits: positions 1-10, 11-21 and 22-32 are fields closed
// by a modulus 10 digit of their own (4, 7 and 7 here), 33 is the general digit and 34-47 are
// factor and value.
const QString kLinha2026 = QStringLiteral("23791234546789012345767890123457313810000150000");
const QString kCodigo2024 = QStringLiteral("34196994700000123450000000000000000000000001");

// Positions count from 1, so posicao1 must lie between 1 and the size of the text. The text comes
// by value, which leaves the shared samples unchanged.
QString troca(QString s, int posicao1, QChar c)
{
    s[posicao1 - 1] = c;
    return s;
}
// Raises one digit by one, with 9 going back to 0: the text stays numeric and keeps its size, so
// the cases built with it reach the check digits. The position must hold a digit.
QString somaUm(const QString& s, int posicao1)
{
    const int d = (s.at(posicao1 - 1).unicode() - '0' + 1) % 10;
    return troca(s, posicao1, QChar(u'0' + d));
}

} // namespace

// ---------------------------------------------------------------- due-date factor

struct CasoFator {
    QDate data;
    int fator;
};
class FatorVencimentoTest : public ::testing::TestWithParam<CasoFator> {};
TEST_P(FatorVencimentoTest, FatorDaData) { EXPECT_EQ(FatorVencimento(GetParam().data), GetParam().fator); }
// The factor runs from 1000 on 03/07/2000 to 9999 on 21/02/2025 and starts again at 1000 the next
// day; 07/07/2026 is 500 days after that restart, hence 1500. A date before the first window, or
// an invalid one, gives 0.
INSTANTIATE_TEST_SUITE_P(Janelas, FatorVencimentoTest,
                         ::testing::Values(CasoFator{QDate(2000, 7, 3), 1000}, CasoFator{QDate(2025, 2, 21), 9999},
                                           CasoFator{QDate(2025, 2, 22), 1000}, CasoFator{QDate(2026, 7, 7), 1500},
                                           CasoFator{QDate(2000, 7, 2), 0}, CasoFator{QDate(), 0}));

struct CasoVencimento {
    int fator;
    QDate referencia;
    QDate esperado;
};
class VencimentoDoFatorTest : public ::testing::TestWithParam<CasoVencimento> {};
TEST_P(VencimentoDoFatorTest, LidoNaJanelaDaReferencia)
{
    EXPECT_EQ(VencimentoDoFator(GetParam().fator, GetParam().referencia), GetParam().esperado);
}
// A factor repeats every 9000 days, and the reference decides which date is meant. Seen from
// 01/05/2026, 1500 is either 8933 days back or 67 days ahead, and the near one is taken. The
// factors 0 and 10000 lie outside 1000-9999 and give an invalid date.
INSTANTIATE_TEST_SUITE_P(
    AntesEDepoisDe22022025, VencimentoDoFatorTest,
    ::testing::Values(CasoVencimento{9999, QDate(2025, 1, 10), QDate(2025, 2, 21)},
                      CasoVencimento{1000, QDate(2025, 3, 1), QDate(2025, 2, 22)},
                      CasoVencimento{1000, QDate(2001, 1, 1), QDate(2000, 7, 3)},
                      CasoVencimento{1500, QDate(2026, 5, 1), QDate(2026, 7, 7)},   // not 15/11/2001
                      CasoVencimento{1500, QDate(2001, 6, 1), QDate(2001, 11, 15)},
                      CasoVencimento{9500, QDate(2024, 12, 1), QDate(2023, 10, 11)},   // a late boleto stays old
                      CasoVencimento{0, QDate(2026, 1, 1), QDate()}, CasoVencimento{10000, QDate(2026, 1, 1), QDate()}));

TEST(FatorVencimento, IdaEVoltaNaJanelaDeHoje)
{
    const QDate ref(2026, 12, 15);
    // The range spans less than the 9000-day cycle, so no two dates in it share a factor and the
    // round trip must be exact. It also crosses the restart of 22/02/2025.
    for (QDate d = ref.addDays(-2999); d < ref.addDays(5999); d = d.addDays(97))
        EXPECT_EQ(VencimentoDoFator(FatorVencimento(d), ref), d) << d.toString(Qt::ISODate).toStdString();
}

// ---------------------------------------------------------------- boleto

struct CasoTexto {
    const char* nome;
    QString texto;
    QString mensagem;   // empty: accepted
};
// gtest prints a failing case through this operator, so the report shows its name and not raw
// bytes.
std::ostream& operator<<(std::ostream& os, const CasoTexto& c) { return os << c.nome; }

class CodigoBarrasBoletoTest : public ::testing::TestWithParam<CasoTexto> {};
TEST_P(CodigoBarrasBoletoTest, Verifica) { EXPECT_EQ(VerificaCodigoBarras(GetParam().texto), GetParam().mensagem); }
// In "valorTrocado" the last cents digit goes from 0 to 1 while the general digit stays 3. With
// weights 2 to 9 from the right, the sum goes from 745 (remainder 8, digit 11 - 8 = 3) to 748, a
// multiple of 11, so 3 no longer fits. A leading blank is not trimmed but refused as non-numeric.
INSTANTIATE_TEST_SUITE_P(
    Casos, CodigoBarrasBoletoTest,
    ::testing::Values(CasoTexto{"bb", kCodigoBB, {}}, CasoTexto{"de2026", kCodigo2026, {}}, CasoTexto{"de2024", kCodigo2024, {}},
                      CasoTexto{"digitoGeral", somaUm(kCodigoBB, 5), MsgCodigoBarraDigito()},
                      CasoTexto{"valorTrocado", somaUm(kCodigo2026, 19), MsgCodigoBarraDigito()},
                      CasoTexto{"curto", kCodigoBB.left(43), MsgQuantidadeCodigoBarra()},
                      CasoTexto{"longo", kCodigoBB + u'0', MsgQuantidadeCodigoBarra()},
                      CasoTexto{"vazio", QString(), MsgQuantidadeCodigoBarra()},
                      CasoTexto{"letra", troca(kCodigoBB, 30, u'A'), MsgCodigoBarraNaoNumerico()},
                      CasoTexto{"espaco", troca(kCodigoBB, 1, u' '), MsgCodigoBarraNaoNumerico()}));

class LinhaDigitavelBoletoTest : public ::testing::TestWithParam<CasoTexto> {};
TEST_P(LinhaDigitavelBoletoTest, Verifica) { EXPECT_EQ(VerificaLinhaDigitavel(GetParam().texto), GetParam().mensagem); }
// Positions 10, 21 and 32 are the digits of the three fields. Position 47, the last cents digit,
// belongs to none of them, so its change shows through the general digit alone. A 44-digit barcode
// is refused here for its size, though DecompoeBoleto takes both forms.
INSTANTIATE_TEST_SUITE_P(
    Casos, LinhaDigitavelBoletoTest,
    ::testing::Values(CasoTexto{"bb", kLinhaBB, {}}, CasoTexto{"de2026", kLinha2026, {}},
                      CasoTexto{"campo1", somaUm(kLinhaBB, 10), MsgLinhaDigitavelDigito()},
                      CasoTexto{"campo2", somaUm(kLinhaBB, 21), MsgLinhaDigitavelDigito()},
                      CasoTexto{"campo3", somaUm(kLinhaBB, 32), MsgLinhaDigitavelDigito()},
                      CasoTexto{"digitoGeral33", somaUm(kLinhaBB, 33), MsgLinhaDigitavelDigito()},
                      CasoTexto{"valor", somaUm(kLinhaBB, 47), MsgLinhaDigitavelDigito()},
                      CasoTexto{"curta", kLinhaBB.left(46), MsgQuantidadeLinhaDigitavel()},
                      CasoTexto{"comCodigoDeBarras", kCodigoBB, MsgQuantidadeLinhaDigitavel()},
                      CasoTexto{"letra", troca(kLinhaBB, 40, u'x'), MsgLinhaDigitavelNaoNumerica()}));

TEST(LinhaDigitavel, ConverteNosDoisSentidos)
{
    EXPECT_EQ(LinhaDigitavelParaCodBarra(kLinhaBB), kCodigoBB);
    EXPECT_EQ(CodBarraParaLinhaDigitavel(kCodigoBB), kLinhaBB);
    EXPECT_EQ(LinhaDigitavelParaCodBarra(kLinha2026), kCodigo2026);
    EXPECT_EQ(CodBarraParaLinhaDigitavel(kCodigo2026), kLinha2026);
    // A shorter text is rearranged as it stands, without error: a shorter result.
    EXPECT_EQ(LinhaDigitavelParaCodBarra(kLinhaBB.left(40)), kLinhaBB.left(4) + kLinhaBB.mid(32, 8) + kLinhaBB.mid(4, 5)
                                                               + kLinhaBB.mid(10, 10) + kLinhaBB.mid(21, 10));
    // This direction has to compute the three field digits that the barcode lacks, which a letter
    // prevents: the result is empty, not a partial line.
    EXPECT_EQ(CodBarraParaLinhaDigitavel(troca(kCodigoBB, 7, u'A')), QString());
}

TEST(DecompoeBoleto, LePartesEVencimentoDeUmBoletoDe2026)
{
    // Both forms must fill the same record, with codigoBarras in barcode form even when the typed
    // line was given.
    for (const QString& texto : {kCodigo2026, kLinha2026}) {
        Boleto b;
        ASSERT_EQ(DecompoeBoleto(texto, QDate(2026, 3, 1), b), QString());
        EXPECT_EQ(b.codigoBarras, kCodigo2026);
        EXPECT_EQ(b.banco, "237");
        EXPECT_EQ(b.moeda, "9");
        EXPECT_EQ(b.fator, 1381);
        EXPECT_DOUBLE_EQ(b.valor, 1500.00);
        EXPECT_EQ(b.campoLivre, "1234567890123456789012345");
        // Factor 1381 is 381 days after 22/02/2025.
        EXPECT_EQ(b.vencimento, QDate(2026, 3, 10));
    }
}

TEST(DecompoeBoleto, RecusadoNaoPreencheNada)
{
    Boleto b;
    // A leftover value shows that a refused text empties the record and does not merely leave it
    // alone.
    b.banco = "999";
    EXPECT_EQ(DecompoeBoleto(somaUm(kLinha2026, 33), QDate(2026, 3, 1), b), MsgLinhaDigitavelDigito());
    EXPECT_TRUE(b.codigoBarras.isEmpty());
    EXPECT_TRUE(b.banco.isEmpty());
}

// ---------------------------------------------------------------- collection documents

namespace {
// Segment 2 (sanitation), value identifier 6 (modulus 10), due 15/03/2026.
const QString kArrec10 = QStringLiteral("82640000000567800012026031512345678901234567");
// Each block is 11 digits of the barcode plus a check digit. For 82640000000 the weights 2, 1, 2,
// 1 give 7 + 2 + 3 + 4 = 16 (16 and 12 counted as 1 + 6 and 1 + 2), so the digit is 4.
const QString kBlocos10[4] = {"826400000004", "567800012021", "603151234565", "789012345672"};
// Segment 5, identifier 8 (modulus 11), due 01/04/2026.
const QString kArrec11 = QStringLiteral("85850000012345600012026040199999999999999999");
// Under modulus 11 the block 85850000012 sums to 115, which leaves 5, so its digit is 11 - 5 = 6.
const QString kBlocos11[4] = {"858500000126", "345600012025", "604019999993", "999999999997"};
// Segment 6, identifier 7: the free field starts at position 24, due 20/05/2026.
const QString kArrecSeg6 = QStringLiteral("86710000001000012345678202605201234567890123");
} // namespace

TEST(DecompoeCodBarFEBRABAN, BlocosValorEVencimentoPorModulo)
{
    struct Caso {
        QString codigo;
        const QString* blocos;
        double valor;
        QDate vencimento;
    };
    for (const Caso& c : {Caso{kArrec10, kBlocos10, 56.78, QDate(2026, 3, 15)},
                          Caso{kArrec11, kBlocos11, 1234.56, QDate(2026, 4, 1)}}) {
        TCodBarFEBRABAN r;
        ASSERT_EQ(DecompoeCodBarFEBRABAN(c.codigo, QDate(2026, 1, 10), r), QString()) << c.codigo.toStdString();
        EXPECT_EQ(r.codigoBarra, c.codigo);
        EXPECT_EQ(r.linhaDigitavelBloco1, c.blocos[0]);
        EXPECT_EQ(r.linhaDigitavelBloco2, c.blocos[1]);
        EXPECT_EQ(r.linhaDigitavelBloco3, c.blocos[2]);
        EXPECT_EQ(r.linhaDigitavelBloco4, c.blocos[3]);
        EXPECT_EQ(r.linhaDigitavel().size(), 48);
        // The value is read from positions 5-15 in cents: 00000005678 is 56.78.
        EXPECT_DOUBLE_EQ(r.Valor, c.valor);
        EXPECT_EQ(r.DataVencimento, c.vencimento);
    }
}

// A code that does not start with "8" (here a boleto barcode whose general digit was made
// right under modulus 11) is decomposed by the same rules.
TEST(DecompoeCodBarFEBRABAN, PrimeiroDigitoNaoETestado)
{
    TCodBarFEBRABAN r;
    ASSERT_EQ(DecompoeCodBarFEBRABAN(QStringLiteral("00123373700000001000500940144816060680935031"), QDate(2026, 1, 10), r), QString());
    EXPECT_EQ(r.linhaDigitavel(), QStringLiteral("001233737004000001000500094014481608606809350316"));
    EXPECT_DOUBLE_EQ(r.Valor, 337370000.0);
}

TEST(DecompoeCodBarFEBRABAN, VencimentoDoCampoLivreConformeSegmentoEEmissao)
{
    // One record serves both calls, so the second must clear the date left by the first. A due
    // date before the issue is dropped without refusing the code: the message stays empty.
    TCodBarFEBRABAN r;
    ASSERT_EQ(DecompoeCodBarFEBRABAN(kArrecSeg6, QDate(2026, 5, 20), r), QString());
    EXPECT_EQ(r.DataVencimento, QDate(2026, 5, 20));   // the issue date itself is taken
    ASSERT_EQ(DecompoeCodBarFEBRABAN(kArrecSeg6, QDate(2026, 5, 21), r), QString());
    EXPECT_FALSE(r.DataVencimento.isValid());          // before the issue: no due date
}

class ArrecadacaoRecusadaTest : public ::testing::TestWithParam<CasoTexto> {};
TEST_P(ArrecadacaoRecusadaTest, MensagemENadaPreenchido)
{
    TCodBarFEBRABAN r;
    // Set beforehand so that the check for 0 proves a refusal resets the number too.
    r.Valor = 9;
    EXPECT_EQ(DecompoeCodBarFEBRABAN(GetParam().texto, QDate(2026, 1, 1), r), GetParam().mensagem);
    EXPECT_TRUE(r.codigoBarra.isEmpty());
    EXPECT_TRUE(r.linhaDigitavelBloco1.isEmpty());
    EXPECT_EQ(r.Valor, 0);
}
INSTANTIATE_TEST_SUITE_P(
    Casos, ArrecadacaoRecusadaTest,
    ::testing::Values(CasoTexto{"digitoMod10", somaUm(kArrec10, 4), MsgArrecadacaoDigito()},
                      CasoTexto{"digitoMod11", somaUm(kArrec11, 4), MsgArrecadacaoDigito()},
                      CasoTexto{"valorTrocado", somaUm(kArrec11, 15), MsgArrecadacaoDigito()},
                      // the first digit is not tested: a boleto barcode is checked as any other,
                      // its value identifier "1" choosing modulus 11
                      CasoTexto{"boletoDigitoModulo11", kCodigoBB, MsgArrecadacaoDigito()},
                      // an identifier other than 6 or 7 is checked under modulus 11, not refused
                      CasoTexto{"identificador5", troca(kArrec10, 3, u'5'), MsgArrecadacaoDigito()},
                      CasoTexto{"identificador8", troca(kArrec10, 3, u'8'), MsgArrecadacaoDigito()},
                      CasoTexto{"curto", kArrec10.left(43), MsgQuantidadeCodigoBarra()},
                      CasoTexto{"longo", kArrec10 + u'1', MsgQuantidadeCodigoBarra()},
                      CasoTexto{"letra", troca(kArrec10, 20, u'Z'), MsgCodigoBarraNaoNumerico()}));

struct CasoBloco {
    const char* nome;
    // The third digit of bloco1 chooses the modulus for the later blocks; with primeiro set, the
    // block under test supplies it and bloco1 may be empty.
    QString bloco, bloco1;
    bool primeiro;
    QString mensagem;
};
std::ostream& operator<<(std::ostream& os, const CasoBloco& c) { return os << c.nome; }
class BlocoArrecadacaoTest : public ::testing::TestWithParam<CasoBloco> {};
TEST_P(BlocoArrecadacaoTest, Verifica)
{
    EXPECT_EQ(VerificaBlocoArrecadacao(GetParam().bloco, GetParam().bloco1, GetParam().primeiro), GetParam().mensagem);
}
// In "comecaCom1" the digits 1, 2, 6, 4 give 2 + 2 + 3 + 4 = 11, so the check digit is 9 and the
// block passes; the same block still ending in 4 is refused. In "bloco1Incompleto" the block
// itself is right and the first block is what refuses it.
INSTANTIATE_TEST_SUITE_P(
    Casos, BlocoArrecadacaoTest,
    ::testing::Values(CasoBloco{"primeiro", kBlocos10[0], {}, true, {}},
                      CasoBloco{"quartoMod11", kBlocos11[3], kBlocos11[0], false, {}},
                      CasoBloco{"digito", somaUm(kBlocos10[2], 12), kBlocos10[0], false, MsgBlocoDigito()},
                      CasoBloco{"onzeDigitos", kBlocos10[1].left(11), kBlocos10[0], false, MsgBlocoTamanho()},
                      CasoBloco{"bloco1Incompleto", kBlocos10[2], kBlocos10[0].left(11), false, MsgBlocoPrimeiro()},
                      CasoBloco{"letra", troca(kBlocos10[1], 5, u'a'), kBlocos10[0], false, MsgBlocoNaoNumerico()},
                      // the first digit is not tested
                      CasoBloco{"comecaCom1", QStringLiteral("126400000009"), {}, true, {}},
                      CasoBloco{"comecaCom1Digito", troca(kBlocos10[0], 1, u'1'), {}, true, MsgBlocoDigito()}));

TEST(CodBarDosBlocos, JuntaOsOnzePrimeirosDigitos)
{
    EXPECT_EQ(CodBarDosBlocos(kBlocos10[0], kBlocos10[1], kBlocos10[2], kBlocos10[3]), kArrec10);
    // The missing twelfth digit would not enter the barcode, yet without it the result is empty.
    EXPECT_EQ(CodBarDosBlocos(kBlocos10[0], kBlocos10[1], kBlocos10[2], kBlocos10[3].left(11)), QString());
}

struct CasoVencCod {
    const char* nome;
    QString codigo;
    QDate emissao;
    bool esperado;
};
std::ostream& operator<<(std::ostream& os, const CasoVencCod& c) { return os << c.nome; }
class VencimentoNoCodBarraTest : public ::testing::TestWithParam<CasoVencCod> {};
TEST_P(VencimentoNoCodBarraTest, Responde)
{
    EXPECT_EQ(VencimentoNoCodBarra(GetParam().codigo, GetParam().emissao), GetParam().esperado);
}
// The issue day itself counts as a due date. In "mesInvalido" position 24 is the tens digit of the
// month, so 20260315 becomes 20263315, month 33.
INSTANTIATE_TEST_SUITE_P(
    Casos, VencimentoNoCodBarraTest,
    ::testing::Values(CasoVencCod{"depoisDaEmissao", kArrec10, QDate(2026, 1, 1), true},
                      CasoVencCod{"igualEmissao", kArrec10, QDate(2026, 3, 15), true},
                      CasoVencCod{"antesDaEmissao", kArrec10, QDate(2026, 3, 16), false},
                      CasoVencCod{"segmento6", kArrecSeg6, QDate(2026, 1, 1), true},
                      CasoVencCod{"43caracteres", kArrec10.left(43), QDate(2026, 1, 1), false},
                      CasoVencCod{"mesInvalido", troca(kArrec10, 24, u'3'), QDate(2026, 1, 1), false}));
