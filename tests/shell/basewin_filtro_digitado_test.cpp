// Filter dialogs against what a user may type or paste: look-alike characters, digits of
// other scripts, nested groupings, and criteria rows naming what the browse query does not
// have. Each either reads as the user meant or is refused with nothing executed.
#include "tests/shell/basewin_fixture.h"

#include "shell/C_FiltroGlobal.h"
#include "shell/C_FiltroGlobal2.h"
#include "shell/U_FiltroCriterio.h"

#include "platform/db/MemTable.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"

#include <QListWidget>

#include <gtest/gtest.h>

using platform::ui::Form;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
namespace tui = korva::test::ui;

namespace {

const QStringList Colunas = {"ID", "NOME", "VALOR", "DATA"};

// Texts the reader must refuse, and a piece of the message that tells the user why.
struct Recusado {
    const char* criterio;
    const char* motivo;
};

class CriterioRecusado : public ::testing::TestWithParam<Recusado> {};

TEST_P(CriterioRecusado, RecusaComMensagemQueDizOMotivo)
{
    try {
        const CriterioSeguro c = AnalisaCriterio(QString::fromUtf8(GetParam().criterio), Colunas);
        FAIL() << "accepted as: " << c.Sql.toStdString();
    } catch (const ErroCriterio& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Critério de seleção inválido: "))) << e.mensagem().toStdString();
        EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(GetParam().motivo))) << e.mensagem().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tentativas, CriterioRecusado,
    ::testing::Values(
        // Digits of other scripts are not numbers of the criterion (they would read as 0).
        Recusado{"ID = \u0663", "posição 6"},
        Recusado{"ID = \uFF11", "posição 6"},
        Recusado{"VALOR > 1\u0660", "número mal formado na posição 9"},
        // Quotes and separators that only look like the ASCII ones.
        Recusado{"NOME = \u2019x\u2019", "caractere não permitido"},
        Recusado{"NOME = 'x' \uFF1B DELETE FROM t", "caractere não permitido"},
        Recusado{"NOME = \uFF07x\uFF07", "caractere não permitido"},
        // Names: other tables, pseudo-columns, qualified names, functions off the list.
        Recusado{"teste_registro.ID = 1", "caractere não permitido"},
        Recusado{"ROWNUM < 2", "não pertence à consulta"},
        Recusado{"SYSDATE > DATA", "não pertence à consulta"},
        Recusado{"SENHA = 'x'", "não pertence à consulta"},
        Recusado{"sqlite_version() = '3'", "não é permitida"},
        Recusado{"EXISTS (SELECT 1 FROM dual)", "não é permitida"},
        Recusado{"ID = (SELECT MAX(ID) FROM teste_registro)", "sub-consultas"},
        Recusado{"ID = (SELECT MAX(ID) FROM korva.teste_registro)", "caractere não permitido \".\""},
        Recusado{"NOME LIKE 'a%' ESCAPE '\\'", "texto inesperado"},
        Recusado{"NOME = ?", "caractere não permitido"},
        Recusado{"NOME = @x", "caractere não permitido"},
        Recusado{"NOME = 'a' # x", "caractere não permitido"},
        Recusado{"ID = 1e5", "número mal formado"}));

TEST(LeituraDoCriterio, GruposDeExpressaoEDeCondicaoSaoLidosAmbos)
{
    struct Caso {
        const char* criterio;
        const char* sql;
    };
    const Caso casos[] = {
        {"(VALOR + 1) * 2 > 3", "( \"VALOR\" + :PFILTRO_1 ) * :PFILTRO_2 > :PFILTRO_3"},
        {"(ID) = 1", "( \"ID\" ) = :PFILTRO_1"},
        {"((ID = 1) OR (ID = 2))", "( ( \"ID\" = :PFILTRO_1 ) OR ( \"ID\" = :PFILTRO_2 ) )"},
        {"((VALOR)) between 1 and (2 + 3)", "( ( \"VALOR\" ) ) BETWEEN :PFILTRO_1 AND ( :PFILTRO_2 + :PFILTRO_3 )"},
        {"( NOME like 'A%' OR (VALOR - 1) >= 0 )",
         "( \"NOME\" LIKE :PFILTRO_1 OR ( \"VALOR\" - :PFILTRO_2 ) >= :PFILTRO_3 )"},
    };
    for (const Caso& c : casos) {
        try {
            EXPECT_EQ(AnalisaCriterio(QString::fromUtf8(c.criterio), Colunas).Sql, QString::fromUtf8(c.sql)) << c.criterio;
        } catch (const ErroCriterio& e) {
            ADD_FAILURE() << c.criterio << ": " << e.mensagem().toStdString();
        }
    }
    // A grouping left open, or a sub-query hidden in one, is still refused.
    EXPECT_THROW(AnalisaCriterio("(VALOR + 1 > 3", Colunas), ErroCriterio);
    EXPECT_THROW(AnalisaCriterio("((SELECT 1) + 1) > 3", Colunas), ErroCriterio);
    EXPECT_THROW(AnalisaCriterio(QString(5000, u'(') + "VALOR" + QString(5000, u')') + " = 1", Colunas), ErroCriterio);
}

// A very long criterion, well within the grammar, reads in one pass; a long literal stays
// one parameter.
TEST(LeituraDoCriterio, TextoLongoLidoOuRecusadoSemQuebrar)
{
    QStringList partes;
    for (int i = 0; i < 20000; ++i)
        partes << QStringLiteral("ID = %1").arg(i);
    const CriterioSeguro c = AnalisaCriterio(partes.join(QStringLiteral(" OR ")), Colunas);
    EXPECT_EQ(c.Parametros.size(), 20000u);
    const QString longo(100000, u'x');
    const CriterioSeguro l = AnalisaCriterio(QStringLiteral("NOME = '") + longo + QStringLiteral("'"), Colunas);
    ASSERT_EQ(l.Parametros.size(), 1u);
    EXPECT_EQ(l.Parametros[0].Valor.toString(), longo);
    EXPECT_EQ(l.Sql, "\"NOME\" = :PFILTRO_1");
    // Refused, the message quotes only the start of a long piece.
    for (const QString& ruim : {QStringLiteral("NOME = 'a' '") + longo + QStringLiteral("'"),
                                QString(longo).replace(0, 1, u'Z') + QStringLiteral(" = 1"),
                                QStringLiteral("F") + longo + QStringLiteral("(1) = 1")}) {
        try {
            AnalisaCriterio(ruim, Colunas);
            ADD_FAILURE();
        } catch (const ErroCriterio& e) {
            EXPECT_LT(e.mensagem().size(), 160) << e.mensagem().left(200).toStdString();
            EXPECT_TRUE(e.mensagem().contains(QStringLiteral("..."))) << e.mensagem().left(200).toStdString();
        }
    }
}

// ---- the criteria grid

class GradeDeCriterios : public BaseJanelas {
protected:
    void SetUp() override
    {
        BaseJanelas::SetUp();
        q.close();
        q.sql().setLines({"SELECT ID, NOME, VALOR, DATA FROM korva.teste_registro t", "/* Clausula WHERE */",
                          "/* Clausula ORDER BY */", "ORDER BY ID"});
        q.open();
    }
    // Runs the dialog on one row, answering OK; whether the filter was applied.
    bool filtra(const char* conector, const char* campo, const char* operador, const char* valor1)
    {
        TF_FiltroGlobal2 f;
        f.Q_Criterio().append();
        f.Q_Criterio().fieldByName("CONECTOR").setAsString(QString::fromUtf8(conector));
        f.Q_Criterio().fieldByName("CAMPO").setAsString(QString::fromUtf8(campo));
        f.Q_Criterio().fieldByName("OPERADOR").setAsString(QString::fromUtf8(operador));
        f.Q_Criterio().fieldByName("VALOR1").setAsString(QString::fromUtf8(valor1));
        f.Q_Criterio().post();
        tui::modal().when("F_FiltroGlobal2", [&](Form&) {
            f.B_OKClick();
            return ModalResult::Ok;
        });
        f.Filtro(q);
        return f.OK();
    }
};

// The field, the operator and the connector come from the dialog's lists; a row naming
// anything else (a column of the table the browse query does not show, a typo of an
// operator) is refused with the criteria message and the browse query stays as it was.
TEST_F(GradeDeCriterios, LinhaForaDasListasERecusadaSemMudarAConsulta)
{
    struct Caso {
        const char* conector;
        const char* campo;
        const char* operador;
        const char* valor1;
    };
    const Caso casos[] = {
        {"E", "ATIVO", "IGUAL", "1"},           // in the table, not in the browse query
        {"E", "t\".\"ATIVO", "IGUAL", "1"},
        {"E", "NOME", "IGUAL ", "x"},            // not one of the operators
        {"E", "NOME", "LIKE", "%"},
        {"E", "ID", "IGUAL", "1"},               // a good row, after the refusals
    };
    const QStringList antes = q.sql().lines();
    for (size_t i = 0; i + 1 < std::size(casos); ++i) {
        const Caso& c = casos[i];
        tui::dialogs().expect(MsgKind::Error, "Erro no Critério de Seleção!");
        EXPECT_FALSE(filtra(c.conector, c.campo, c.operador, c.valor1)) << c.campo << " " << c.operador;
        EXPECT_EQ(q.sql().lines(), antes);
        EXPECT_EQ(q.recordCount(), 4);
    }
    // The field is found whatever its letter case, and written as the query names it.
    EXPECT_TRUE(filtra("OU", "id", "IGUAL", "1"));
    EXPECT_TRUE(q.sql().text().contains(QStringLiteral("\"ID\" = :CRITERIO_1")));
    EXPECT_EQ(q.recordCount(), 1);
}

} // namespace

namespace {

// Typing into the criteria grid: the list columns take an entry of their list (in its own
// spelling) and refuse anything else; the values follow the operator.
TEST_F(GradeDeCriterios, GradeAceitaSoOQueAsListasOferecem)
{
    TF_FiltroGlobal2 f;
    f.setCamposDisponiveis(q.fieldNames());
    f.Q_Criterio().insert();
    platform::ui::Grid& g = *f.findChild<platform::ui::Grid*>(QStringLiteral("DBCtrlGrid1"));
    auto celula = [&](const char* campo) {
        for (int i = 0; i < g.model()->columnCount(); ++i)
            if (g.model()->columnAt(i)->fieldName == QLatin1String(campo))
                return g.model()->index(0, i);
        return QModelIndex();
    };
    auto escreve = [&](const char* campo, const char* texto) {
        return g.model()->setData(celula(campo), QString::fromUtf8(texto), Qt::EditRole);
    };
    auto valor = [&](const char* campo) { return f.Q_Criterio().fieldByName(campo).asString(); };

    EXPECT_TRUE(escreve("CAMPO", " nome "));
    EXPECT_EQ(valor("CAMPO"), "NOME");
    EXPECT_TRUE(escreve("OPERADOR", "maior igual"));
    EXPECT_EQ(valor("OPERADOR"), "MAIOR IGUAL");
    EXPECT_TRUE(escreve("CONECTOR", "ou"));
    EXPECT_EQ(valor("CONECTOR"), "OU");
    EXPECT_FALSE(escreve("CAMPO", "SENHA"));
    EXPECT_FALSE(escreve("OPERADOR", "LIKE"));
    EXPECT_FALSE(escreve("CONECTOR", "AND"));
    EXPECT_EQ(tui::takeErrors(), (QStringList{"O campo \"SENHA\" não pertence à consulta.",
                                              "O operador \"LIKE\" não é válido.",
                                              "O conector \"AND\" não é válido."}));
    EXPECT_EQ(valor("CAMPO"), "NOME");
    EXPECT_EQ(valor("OPERADOR"), "MAIOR IGUAL");

    // VALOR2 only under ENTRE; nothing under NULO.
    EXPECT_FALSE(escreve("VALOR2", "9"));
    EXPECT_TRUE(escreve("VALOR1", "5"));
    EXPECT_TRUE(escreve("OPERADOR", "ENTRE"));
    EXPECT_TRUE(escreve("VALOR2", "9"));
    EXPECT_EQ(valor("VALOR2"), "9");
    EXPECT_TRUE(escreve("OPERADOR", "NULO"));
    EXPECT_EQ(valor("VALOR1"), "");
    EXPECT_EQ(valor("VALOR2"), "");
    EXPECT_FALSE(escreve("VALOR1", "5"));
    EXPECT_EQ(valor("VALOR1"), "");
    EXPECT_TRUE(tui::takeErrors().isEmpty());
    f.Q_Criterio().cancel();
}

} // namespace

namespace {

// A comparison button on a numeric field: a number is written as typed, anything else as
// one quoted value (one text parameter, which the database refuses as a number), never as
// more of the criterion.
TEST_F(BaseJanelas, ValorDeComparacaoNumericaNaoViraCriterio)
{
    struct Caso {
        const char* valor;
        const char* criterio;
        int linhas;   // -1: not a number, the parameter holds the whole text
    };
    const Caso casos[] = {
        {"15", " \"VALOR\" > 15", 2},
        {" 10.5 ", " \"VALOR\" > 10.5", 2},
        {"-1", " \"VALOR\" > -1", 3},
        {"1 OR 1 = 1", " \"VALOR\" > '1 OR 1 = 1'", -1},
        {"0) OR (1 = 1", " \"VALOR\" > '0) OR (1 = 1'", -1},
        {"ID", " \"VALOR\" > 'ID'", -1},
    };
    for (const Caso& c : casos) {
        TF_FiltroGlobal f;
        f.setSQL_MAINTABLE(q.sql().text());
        tui::modal().when("F_FiltroGlobal", [&](Form&) {
            QListWidget* campos = f.findChild<QListWidget*>(QStringLiteral("ListFieldWhere"));
            campos->setCurrentItem(campos->findItems("VALOR", Qt::MatchExactly).value(0));
            tui::dialogs().expect(platform::ui::DialogKind::Input).answerText(QString::fromUtf8(c.valor));
            f.BotaoCriterio(QStringLiteral("B_Maior"));
            EXPECT_EQ(f.Criterio(), QString::fromUtf8(c.criterio));
            f.findChild<platform::ui::Button*>(QStringLiteral("B_OK"))->click();
            return ModalResult::Ok;
        });
        const QString sql = f.Filtro(q, false);
        ASSERT_TRUE(f.Aceito()) << c.valor;
        ASSERT_EQ(f.ParametersValues().size(), 1u);
        if (c.linhas < 0) {
            EXPECT_TRUE(sql.endsWith(QStringLiteral("X where (\"VALOR\" > :PFILTRO_1)"))) << sql.toStdString();
            EXPECT_EQ(f.ParametersValues()[0].Valor.toString(), QString::fromUtf8(c.valor));
            EXPECT_EQ(f.ParametersValues()[0].Tipo, platform::db::FieldKind::Text);
            continue;
        }
        platform::db::Query r(sql);
        r.paramByName("PFILTRO_1").setKind(f.ParametersValues()[0].Tipo);
        r.paramByName("PFILTRO_1").setValue(f.ParametersValues()[0].Valor);
        r.open();
        EXPECT_EQ(r.recordCount(), c.linhas) << c.valor;
    }
}

} // namespace

namespace {

// A criterion that passes the empty proof but fails on the rows (a text compared with a
// number column) is a refusal too: the browse query is back on its statement and rows.
TEST_F(GradeDeCriterios, FalhaAoReabrirVoltaAConsultaAnterior)
{
    const QStringList antes = q.sql().lines();
    tui::dialogs().expect(MsgKind::Error, "Erro no Critério de Seleção!");
    EXPECT_FALSE(filtra("E", "VALOR", "IGUAL", "abc"));
    EXPECT_EQ(q.sql().lines(), antes);
    EXPECT_TRUE(q.active());
    EXPECT_EQ(q.recordCount(), 4);
    EXPECT_TRUE(tui::takeErrors().isEmpty());
}

} // namespace

namespace {

// The functions the criterion allows run on the database with their arguments bound.
TEST_F(BaseJanelas, FuncoesPermitidasRodamComArgumentosLigados)
{
    struct Caso {
        const char* criterio;
        int linhas;
    };
    const Caso casos[] = {
        {"UPPER(NOME) LIKE '%MINÚSCULA'", 1},
        {"LOWER(TRIM(NOME)) = 'alfa ltda'", 1},
        {"NVL(VALOR, 0) = 0", 1},
        {"SUBSTR(NOME, 1, 4) = 'BETA'", 1},
        {"LENGTH(NOME) > 9", 3},
        {"ROUND(VALOR, 0) = 11 OR TRUNC(VALOR) = 20", 2},
        {"ABS(-VALOR) >= 20", 2},
        {"TO_CHAR(DATA, 'DD/MM/YYYY') = '15/02/2026'", 1},
        {"TO_NUMBER('30') = VALOR", 1},
        {"DATA < TO_DATE('10/02/2026', 'DD/MM/YYYY')", 1},
        {"(VALOR + 10) * 2 > 50 AND NOT (ID IN (1, 2))", 1},
    };
    for (const Caso& c : casos) {
        TF_FiltroGlobal f;
        f.setSQL_MAINTABLE(q.sql().text());
        f.DefineCriterio(QString::fromUtf8(c.criterio));
        tui::modal().when("F_FiltroGlobal", [&](Form&) {
            f.findChild<platform::ui::Button*>(QStringLiteral("B_OK"))->click();
            return ModalResult::Ok;
        });
        const QString sql = f.Filtro(q, false);
        EXPECT_TRUE(f.Aceito()) << c.criterio << ": " << tui::dialogs().messages().join(" | ").toStdString();
        if (!f.Aceito())
            continue;
        platform::db::Query r(sql);
        for (const TParametroFiltro& p : f.ParametersValues())
            if (auto* alvo = r.params().findParam(p.Nome)) {
                alvo->setKind(p.Tipo);
                alvo->setValue(p.Valor);
            }
        r.open();
        EXPECT_EQ(r.recordCount(), c.linhas) << c.criterio;
    }
}

} // namespace
