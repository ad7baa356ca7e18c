// Instruction texts of a boleto: placeholders of the observation, the fixed instructions of
// the billing methods and the eight stored lines.
#include "boletos/InstrucoesBoleto.h"
#include "tests/support/bizdb/BizDbFixture.h"

#include <gtest/gtest.h>

using boleto::ContextoInstrucoes;
using boleto::ValoresTitulo;

namespace {

// The tests that use this fixture need the database: the placeholder tests look data up by the
// title's sequential, and the last one calls a database function. The tests of fixed instructions
// and stored lines are plain TESTs because their input is passed in whole.
class Instrucoes : public korva::test::BizDbTest {
protected:
    // gtest runs SetUp before each test body, so db() has been called before SubstituiVariaveis,
    // which receives no connection from the tests.
    void SetUp() override { db(); }
    // The amounts all differ (2, 30, 10 and 5), so a placeholder filled from the wrong field shows
    // up in the text. Invoice 5001, client 211 and agent 7 are not set here: they have to be found
    // through sequential 1. No protest date is set either, which is why that placeholder comes out
    // empty.
    ValoresTitulo titulo1()
    {
        ValoresTitulo v;
        v.SequencialTitulo = 1;
        v.Multa = 2;
        v.ValorMulta = 30;
        v.DescontoAbatimento = 10;
        v.DiasProtesto = 5;
        return v;
    }
};

TEST_F(Instrucoes, OsMarcadoresRecebemOsValoresDoTitulo)
{
    struct {
        const char* texto;
        // With porExtenso a placeholder becomes a whole sentence, without it only the value: 5
        // days give either "Sujeito a Protesto após 5 dias do Vencimento" or "5".
        bool porExtenso;
        // Value 1 drops the rebate sentence but not the bare amount: the same placeholder gives an
        // empty text with porExtenso and "10,00" without it.
        int opcaoValor;
        const char* esperado;
    } casos[] = {
        {"NF <numero nota> cliente <codigo cliente> agente <codigo agente>", false, 0, "NF 5001 cliente 211 agente 7"},
        {"Multa <percentual multa>% até <data protesto>.", false, 0, "Multa 2,00% até ."},
        {"<valor abatimento>", true, 0, " Conceder Abatimento de R$10,00 sobre o Valor do Título"},
        {"<valor abatimento>", true, 1, ""},
        {"<valor abatimento>", false, 1, "10,00"},
        {"<dias protesto>", true, 0, "Sujeito a Protesto após 5 dias do Vencimento"},
        {"<dias protesto>", false, 0, "5"},
        {"R$ <valor_multa> e R$ <valor multa>", false, 0, "R$ 30,00 e R$ 30,00"},
        {"sem marcadores", false, 0, "sem marcadores"},
    };
    for (const auto& c : casos) {
        const boleto::Observacao o = boleto::SubstituiVariaveis(QString::fromUtf8(c.texto), titulo1(), c.porExtenso, c.opcaoValor);
        EXPECT_EQ(o.texto, QString::fromUtf8(c.esperado)) << c.texto;
    }
    // The flags record that the placeholder was found in the text, so a caller can tell a rebate
    // or protest sentence that came from the observation. The title has both values in the last
    // check too, yet a text without placeholders leaves the flag false.
    const boleto::Observacao o = boleto::SubstituiVariaveis(QStringLiteral("<valor abatimento> <dias protesto>"), titulo1(), true, 0);
    EXPECT_TRUE(o.tinhaAbatimento);
    EXPECT_TRUE(o.tinhaDiasProtesto);
    EXPECT_FALSE(boleto::SubstituiVariaveis(QStringLiteral("nada"), titulo1(), true, 0).tinhaAbatimento);
}

TEST_F(Instrucoes, UmaBuscaQueFalhaDeixaOTextoComoVeio)
{
    ValoresTitulo v = titulo1();
    // A key that is not a number makes the lookup itself fail, and the text must keep its
    // placeholder. Key 999 below is the other case: the query runs and finds nothing, so the
    // placeholder is replaced by an empty text.
    v.SequencialTitulo = QStringLiteral("não é número");
    EXPECT_EQ(boleto::SubstituiVariaveis(QStringLiteral("NF <numero nota>."), v, false, 0).texto, QStringLiteral("NF <numero nota>."));
    // A title without invoice: the placeholder becomes empty.
    v.SequencialTitulo = 999;
    EXPECT_EQ(boleto::SubstituiVariaveis(QStringLiteral("NF <numero nota>."), v, false, 0).texto, QStringLiteral("NF ."));
    // The order lookup needs the sales orders; without them the placeholder stays.
    const QString pedido = boleto::SubstituiVariaveis(QStringLiteral("Pedido <numero pedido>"), titulo1(), false, 0).texto;
    // Two results pass, because the outcome depends on whether the sales orders can be queried:
    // the untouched placeholder for a failed lookup, or an empty replacement for one that found no
    // order.
    EXPECT_TRUE(pedido == QStringLiteral("Pedido <numero pedido>") || pedido == QStringLiteral("Pedido ")) << pedido.toStdString();
}

TEST(InstrucoesFixas, OsMetodosDeFaturamentoAcrescentamSuasLinhas)
{
    // The first two cases sit on either side of a limit: 300 still gets 20 days of protest, 300.01
    // gets 5. Without an observation METODO_B also puts two more blank lines before the last one,
    // 8 lines instead of 6. METODO_E varies by bank: 237 gets three lines, 453 two and 1 none,
    // though all three change the document kind; correspondent 320 gets no lines and keeps the
    // kind.
    struct {
        const char* caso;
        ContextoInstrucoes c;
        QStringList esperado;
        gb::TEspecieDocumento especie;
    } casos[] = {
        {"B valor 300", {QStringLiteral("METODO_B"), 1, 237, {}, 300, 2, QStringLiteral("01.234.567/0001-00"), QStringLiteral("202/7"),
                         QStringLiteral("5001"), true},
         {QStringLiteral("  "), QStringLiteral("PROTESTAR APOS 20 DIAS CORRIDOS DO VENCIMENTO"), QStringLiteral("  "),
          QStringLiteral("C.N.P.J./CEDENTE - 01.234.567/0001-00"), QStringLiteral("  "), QStringLiteral("(202/7) (NF: 5001)")},
         gb::TEspecieDocumento::edRecibo},
        {"B valor 300,01 sem observação", {QStringLiteral("METODO_B"), 1, 237, {}, 300.01, 2, QStringLiteral("X"), QStringLiteral("1/2"),
                                             QStringLiteral("7"), false},
         {QStringLiteral("  "), QStringLiteral("PROTESTAR APOS 05 DIAS CORRIDOS DO VENCIMENTO"), QStringLiteral("  "),
          QStringLiteral("C.N.P.J./CEDENTE - X"), QStringLiteral("  "), QStringLiteral("  "), QStringLiteral("  "),
          QStringLiteral("(1/2) (NF: 7)")},
         gb::TEspecieDocumento::edRecibo},
        {"E banco 237", {QStringLiteral("METODO_E"), 1, 237, {}, 100, 2, {}, {}, {}},
         {QStringLiteral("Apos o vencimento cobrar 2%"), QStringLiteral("***Ordem de pagamento nao quita o boleto***"),
          QStringLiteral("Sujeito a protesto apos 03 dias do vencimento")},
         gb::TEspecieDocumento::edFatura},
        {"E banco 1", {QStringLiteral("METODO_E"), 1, 1, {}, 100, 2, {}, {}, {}}, {}, gb::TEspecieDocumento::edFatura},
        {"E banco 453", {QStringLiteral("METODO_E"), 1, 453, {}, 100, 2, {}, {}, {}},
         {QStringLiteral("Apos o vencimento cobrar 2%"), QStringLiteral("Sujeito a protesto apos 05 dias do vencimento")},
         gb::TEspecieDocumento::edFatura},
        {"E correspondente 320", {QStringLiteral("METODO_E"), 1, 237, QStringLiteral("320"), 100, 2, {}, {}, {}}, {}, gb::TEspecieDocumento::edRecibo},
    };
    for (auto& c : casos) {
        QStringList ins;
        // Starting from edRecibo makes a change visible: edFatura at the end can only have been
        // written by the call.
        gb::TEspecieDocumento especie = gb::TEspecieDocumento::edRecibo;
        boleto::AdicionaInstrucoesFixas(c.c, ins, especie);
        EXPECT_EQ(ins, c.esperado) << c.caso;
        EXPECT_EQ(especie, c.especie) << c.caso;
    }
    // The updated value adds its two lines at the end.
    ContextoInstrucoes atualizado;
    // No billing method is set in this context, so both expected lines come from the value option
    // alone.
    atualizado.opcaoValor = 2;
    QStringList ins;
    gb::TEspecieDocumento especie = gb::TEspecieDocumento::edRecibo;
    boleto::AdicionaInstrucoesFixas(atualizado, ins, especie);
    // ASSERT ends the test on a wrong size, before ins[0] is read from a list that may be empty.
    ASSERT_EQ(ins.size(), 2);
    EXPECT_TRUE(ins[0].startsWith(QStringLiteral("ESTE BOLETO DESTINA-SE A PAGAMENTO EXCLUSIVO")));
}

TEST(LinhasGravadas, FrasesDaObservacaoOuAsInstrucoesCortadasEm70)
{
    // Each sentence has 89 characters once its leading space is trimmed (8 of "Frase 1 ", 80 of x
    // and the period), so it must be cut to 70. There are nine of them for eight lines, so the
    // ninth is dropped, as is the tail without a period.
    QString nove;
    for (int i = 1; i <= 9; ++i)
        nove += QStringLiteral(" Frase %1 ").arg(i) + QString(80, u'x') + u'.';
    const QStringList linhas = boleto::LinhasGravadas(nove + QStringLiteral(" resto sem ponto"), {});
    ASSERT_EQ(linhas.size(), 8);
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("Frase 1 ")));
    EXPECT_EQ(linhas[0].size(), 70);
    EXPECT_TRUE(linhas[7].startsWith(QStringLiteral("Frase 8 ")));

    // Only text closed by a period counts as a sentence. Here there is none, and the result still
    // has its eight lines, all empty.
    EXPECT_EQ(boleto::LinhasGravadas(QStringLiteral("sem ponto nenhum\r\n"), {}), QStringList(8, QString()));
    // A blank observation hands over to the instructions. They are cut at 70 but not trimmed: the
    // line of two spaces survives, and empty lines fill the list up to eight.
    const QStringList das = boleto::LinhasGravadas(QStringLiteral("   "), {QStringLiteral("  "), QString(90, u'y')});
    ASSERT_EQ(das.size(), 8);
    EXPECT_EQ(das[0], QStringLiteral("  "));
    EXPECT_EQ(das[1], QString(70, u'y'));
    EXPECT_EQ(das[2], QString());
    // The line break between sentences is removed, "Tres" is dropped for lack of a period, and the
    // list is filled up to the 3 requested.
    EXPECT_EQ(boleto::FrasesObservacao(QStringLiteral("Um.\r\nDois. Tres"), 3), (QStringList{QStringLiteral("Um."), QStringLiteral("Dois."), QString()}));
}

} // namespace

namespace {

TEST_F(Instrucoes, OValorPorExtensoDasDuplicatasECheques)
{
    // The cases cover the joining rules. After the thousands a round hundred takes "e" (1500,
    // 2100), while a longer remainder takes a comma (1234). An exact million needs "de reais", 1
    // and 0.01 take the singular, and amounts below one real name only the centavos.
    struct {
        double valor;
        const char* extenso;
    } casos[] = {
        {1234.78, "mil, duzentos e trinta e quatro reais e setenta e oito centavos"},
        {1500, "mil e quinhentos reais"},
        {2100, "dois mil e cem reais"},
        {101, "cento e um reais"},
        {100, "cem reais"},
        {1, "um real"},
        {0.01, "um centavo"},
        {0.5, "cinquenta centavos"},
        {1000000, "um milhão de reais"},
        {2345678.9, "dois milhões, trezentos e quarenta e cinco mil, seiscentos e setenta e oito reais e noventa centavos"},
        {0, "zero real"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT korva.extenso(:1) FROM dual"), {c.valor}).toString(), QString::fromUtf8(c.extenso))
            << c.valor;
    // NULL must stay NULL and not turn into "zero real", the text of a real zero.
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT korva.extenso(NULL) FROM dual")).isNull());
}

} // namespace
