// The restricted condition of the filter dialog: what it accepts and rebuilds, and that no
// input makes it do anything but answer or refuse.
#include "shell/U_FiltroCriterio.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// "NOME COMPLETO" contains a space, so a condition can name it only in double quotes. SENHA is not
// in the list, which the message test relies on.
const QStringList Colunas = {"ID", "NOME", "VALOR", "DATA", "NOME COMPLETO"};

// One accepted condition: the text typed, the SQL rebuilt from it and the number of values moved
// out into parameters.
struct Aceito {
    const char* criterio;
    const char* sql;
    int parametros;
};

class CriterioAceito : public ::testing::TestWithParam<Aceito> {};

TEST_P(CriterioAceito, ReconstroiComOsLiteraisComoParametros)
{
    const CriterioSeguro c = AnalisaCriterio(QString::fromUtf8(GetParam().criterio), Colunas);
    EXPECT_EQ(c.Sql, QString::fromUtf8(GetParam().sql));
    EXPECT_EQ(int(c.Parametros.size()), GetParam().parametros);
}

INSTANTIATE_TEST_SUITE_P(
    Formas, CriterioAceito,
    ::testing::Values(
        Aceito{"", "", 0},
        Aceito{"nome = 'a'", "\"NOME\" = :PFILTRO_1", 1},
        Aceito{"\"NOME COMPLETO\" != 'a''b'", "\"NOME COMPLETO\" <> :PFILTRO_1", 1},
        Aceito{"upper(trim(nome)) like '%A%' and valor * 2 + 1 >= -3.5", 
               "UPPER( TRIM( \"NOME\" ) ) LIKE :PFILTRO_1 AND \"VALOR\" * :PFILTRO_2 + :PFILTRO_3 >= - :PFILTRO_4", 4},
        Aceito{"id not in (1, 2) or valor is not null", "\"ID\" NOT IN ( :PFILTRO_1, :PFILTRO_2 ) OR \"VALOR\" IS NOT NULL", 2},
        Aceito{"not (data between to_date('01/02/2026','DD/MM/YYYY') and to_date('28-02-2026', 'DD-MM-YYYY'))",
               "NOT ( \"DATA\" BETWEEN :PFILTRO_1 AND :PFILTRO_2 )", 2},
        Aceito{"nvl(valor, 0) = 0 and nome || 'x' not like 'y%'",
               "NVL( \"VALOR\", :PFILTRO_1 ) = :PFILTRO_2 AND \"NOME\" || :PFILTRO_3 NOT LIKE :PFILTRO_4", 4}));

TEST(Criterio, DataInvalidaERecusada)
{
    // The syntax and the mask are fine; the refusal comes from 31 February not being a date.
    EXPECT_THROW(AnalisaCriterio("DATA = TO_DATE('31/02/2026', 'DD/MM/YYYY')", Colunas), ErroCriterio);
}

TEST(Criterio, MensagemDizOndeParou)
{
    try {
        AnalisaCriterio("NOME = 'a' AND SENHA = 'b'", Colunas);
        FAIL();
    } catch (const ErroCriterio& e) {
        // The position counts from 1: "NOME = 'a' AND " takes 15 characters, so SENHA starts at
        // 16.
        EXPECT_EQ(e.mensagem(), "Critério de seleção inválido: o campo \"SENHA\" (posição 16) não pertence à consulta.");
    }
}

// Random texts over the grammar's own pieces: each either answers or refuses, and what it
// answers holds no quote of any literal.
TEST(Criterio, TextoQualquerRespondeOuRecusaSemQuebrar)
{
    const QStringList pecas = {"NOME", "\"VALOR\"", "'x'", "'a''", "1", "2.5", "(", ")", "=", "<>", "AND", "OR",
                               "NOT", "LIKE", "IN", "BETWEEN", "IS", "NULL", ",", "UPPER", "SELECT", ";", "--",
                               "/*", ":p", "+", "||", "TO_DATE", "'01/01/2026'", "\"", "'", "é", "\t"};
    // The fixed seed makes every run build the same texts, so a failure can be repeated.
    QRandomGenerator gerador(20261215);
    for (int i = 0; i < 3000; ++i) {
        QString texto;
        // The upper bound is exclusive, so a text has 1 to 13 pieces.
        const int n = int(gerador.bounded(1, 14));
        for (int k = 0; k < n; ++k)
            texto += pecas[int(gerador.bounded(int(pecas.size())))] + QLatin1Char(' ');
        try {
            // ErroCriterio is the one exception caught below; another type would escape and fail
            // the test.
            const CriterioSeguro c = AnalisaCriterio(texto, Colunas);
            // Lone quotes among the pieces can pair up around others, as in NOME = ' ; '. Such a
            // literal has to leave as a parameter value, so neither its quotes nor its semicolon
            // may show in the SQL.
            EXPECT_FALSE(c.Sql.contains(u'\'')) << texto.toStdString();
            EXPECT_FALSE(c.Sql.contains(u';')) << texto.toStdString();
        } catch (const ErroCriterio&) {
        }
    }
    // Deep nesting is refused, not recursed without end.
    EXPECT_THROW(AnalisaCriterio(QString(5000, u'(') + "ID = 1", Colunas), ErroCriterio);
    // Signs nest without any closing partner, so this depth is reached by another route than the
    // parentheses above.
    EXPECT_THROW(AnalisaCriterio(QString(5000, u'-') + "1 = ID", Colunas), ErroCriterio);
}

} // namespace
