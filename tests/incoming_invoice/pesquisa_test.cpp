// The search condition of each tab, field and operator, and the status parameters.
#include "incoming_invoice/NotaEntradaPesquisa.h"

#include "tests/support/ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace nota_entrada;

namespace {

// One row of the condition table: the tab, field label, operator and typed text go in, and the SQL
// fragment and bound value must come out. valor is a QVariant because the number fields expect a
// double, such as 4100.0, while the text fields expect a string.
struct Caso {
    Aba aba;
    const char* campo;
    const char* operador;
    const char* texto;
    const char* sql;
    QVariant valor;
};

TEST(CondicaoPesquisa, ColunaOperadorEValorLigadoPorAbaECampo)
{
    // The rows also fix how the typed text is prepared. Numbers are trimmed and converted, so "
    // 4100 " binds 4100.0. Names become upper case before the wildcard is added, so "agro" with
    // Iniciado binds "AGRO%". Access keys and CPF/CNPJ keep their digits only, so "51x" binds
    // "51". Contendo on a number compares TO_CHAR of the column with "%41%".
    const Caso casos[] = {
        {Aba::NotasEntrada, "Documento", "=", " 4100 ", " AND N.NOTA_ENTRADA = :PESQUISA", 4100.0},
        {Aba::NotasEntrada, "Documento", ">=", "12", " AND N.NOTA_ENTRADA >= :PESQUISA", 12.0},
        {Aba::NotasEntrada, "Documento", "Contendo", "41", " AND TO_CHAR(N.NOTA_ENTRADA) LIKE :PESQUISA", "%41%"},
        {Aba::NotasEntrada, "Código Emitente", "<>", "101",
         " AND DECODE(F.CGC, NULL, N.CODIGO_CLIENTE, N.CODIGO_FORNECEDOR) <> :PESQUISA", 101.0},
        {Aba::NotasEntrada, "Nome Emitente", "Iniciado", "agro",
         " AND DECODE(F.CGC, NULL, C.RAZAO_SOCIAL, F.RAZAO_SOCIAL) LIKE :PESQUISA", "AGRO%"},
        {Aba::NotasEntrada, "Nome Emitente", "Finalizado", "LTDA",
         " AND DECODE(F.CGC, NULL, C.RAZAO_SOCIAL, F.RAZAO_SOCIAL) LIKE :PESQUISA", "%LTDA"},
        {Aba::NotasEntrada, "CPF/CNPJ Emitente", "=", "11.222.333/0001-81", " AND C.CGC = :PESQUISA", "11222333000181"},
        {Aba::NotasEntrada, "Chave de Acesso", "=", "5024 1211 2223 3300", " AND N.CHAVE_ACESSO_NFE = :PESQUISA",
         "5024121122233300"},
        {Aba::ImportacaoXML, "Documento", "<", "9", " AND MDE.NNF < :PESQUISA", 9.0},
        {Aba::ImportacaoXML, "Chave de Acesso", "Contendo", "50-24", " AND MDE.CHAVE LIKE :PESQUISA", "%5024%"},
        {Aba::ImportacaoXML, "Código Emitente", "=", "7", " AND NVL(F.CODIGO_FORNECEDOR, C.CODIGO_CLIENTE) = :PESQUISA", 7.0},
        {Aba::ImportacaoXML, "CPF/CNPJ Emitente", "=", "111.444.777-35", " AND MDE.CNPJ_EMITENTE = :PESQUISA", "11144477735"},
        {Aba::ImportacaoXML, "Nome Emitente", "<=", "b", " AND MDE.NOME_EMITENTE <= :PESQUISA", "B"},
        {Aba::MultiCte, "Documento", ">", "3", " AND N.NUMERO_DOCUMENTO > :PESQUISA", 3.0},
        {Aba::MultiCte, "Chave de Acesso", "=", "51x", " AND I.CTE_CHAVE_ACESSO = :PESQUISA", "51"},
        {Aba::MultiCte, "CPF/CNPJ Emitente", "Iniciado", "45.", " AND C.CGC LIKE :PESQUISA", "45%"},
    };
    // The last check of the loop searches the fragment for the typed text in upper case, so a new
    // row needs text that does not occur in its column names: "e" would be found inside
    // NOME_EMITENTE.
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.operador + " " + c.texto);
        const CondicaoPesquisa r = MontaCondicaoPesquisa(c.aba, QString::fromUtf8(c.campo), QString::fromUtf8(c.operador),
                                                         QString::fromUtf8(c.texto));
        EXPECT_TRUE(r.valida);
        EXPECT_EQ(r.sql, QString::fromUtf8(c.sql));
        EXPECT_EQ(r.valor, c.valor);
        EXPECT_EQ(r.pesquisaChave, QString::fromUtf8(c.campo) == QStringLiteral("Chave de Acesso"));
        // The typed text never becomes part of the statement.
        EXPECT_FALSE(r.sql.contains(QString::fromUtf8(c.texto).trimmed().toUpper())) << r.sql.toStdString();
    }
}

TEST(CondicaoPesquisa, NumeroInvalidoRecusaNomeandoOCampo)
{
    // "12A" is refused as a whole instead of being read as 12, and the fragment stays empty so
    // that a caller has no half-built condition to append.
    for (const char* campo : {"Documento", "Código Emitente"}) {
        const CondicaoPesquisa r = MontaCondicaoPesquisa(Aba::NotasEntrada, QString::fromUtf8(campo), "=", "12A");
        EXPECT_FALSE(r.valida);
        EXPECT_EQ(r.mensagem, QStringLiteral("Conteúdo digitado é inválido para pesquisar o campo \"%1\".").arg(QString::fromUtf8(campo)));
        EXPECT_TRUE(r.sql.isEmpty());
    }
}

TEST(CondicaoPesquisa, TextoEmBrancoNaoFiltraNemEliminaDatas)
{
    // Blank text counts as no search at all: the result is valid but has no condition, and
    // pesquisaChave stays false although the field chosen is the access key.
    const CondicaoPesquisa r = MontaCondicaoPesquisa(Aba::NotasEntrada, "Chave de Acesso", "=", "   ");
    EXPECT_TRUE(r.valida);
    EXPECT_TRUE(r.sql.isEmpty());
    EXPECT_FALSE(r.pesquisaChave);
}

TEST(CondicaoPesquisa, ParametrosDeSituacaoSeguemAsCaixasOuTodosNaPesquisaPorChave)
{
    SituacoesMarcadas s;   // the start: open, warnings, divergences, analysis and analysed
    using Lista = std::vector<std::pair<QString, QString>>;
    // The vectors are compared position by position, so the order of the names is part of what is
    // tested; the indexes 5 and 7 used below rely on it.
    EXPECT_EQ(ParametrosSituacao(s, false),
              (Lista{{"ABERTA", "S"}, {"ADVERTENCIA", "S"}, {"DIVERGENTE", "S"}, {"CANCELADA", "N"}, {"DENEGADA", "N"},
                     {"FECHADA", "N"}, {"AG_ANALISE", "S"}, {"ANALISADO", "S"}}));
    s.analisado = false;
    s.fechadas = true;
    const Lista marcadas = ParametrosSituacao(s, false);
    EXPECT_EQ(marcadas[5], (std::pair<QString, QString>{"FECHADA", "S"}));
    EXPECT_EQ(marcadas[7], (std::pair<QString, QString>{"ANALISADO", "N"}));
    // With the second argument true the boxes are ignored: all eight are off here and each
    // parameter still comes out as "S".
    for (const auto& [nome, valor] : ParametrosSituacao(SituacoesMarcadas{false, false, false, false, false, false, false, false}, true))
        EXPECT_EQ(valor, QStringLiteral("S")) << nome.toStdString();
}

} // namespace
