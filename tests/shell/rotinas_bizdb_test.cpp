// The routines' statements against the business database as the system ships it
// (schema, stored routines and demo data of bizdb).
#include "shell/U_KORVA.h"

#include "tests/support/bizdb/BizDbFixture.h"

#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ScriptedDialogs.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using RotinasNoBancoDoSistema = korva::test::BizDbTest;

TEST_F(RotinasNoBancoDoSistema, SessionAndCompanyAnswers)
{
    // These answers come from the session and the demo rows: the test user is KORVA, code 1,
    // working in company 1.
    EXPECT_EQ(EmpresaAtual(), QVariant(1));
    EXPECT_EQ(UsuarioAtual(), "KORVA");
    EXPECT_EQ(CodigoUsuarioAtual(), 1);
    EXPECT_EQ(RazaoSocialEmpresa(1), "FRIGORIFICO VALE VERDE LTDA");
    EXPECT_EQ(RamoAtividadeEmpresa(2), "COMERCIO DE CARNES");
    EXPECT_EQ(NomeInstalacao(), u"Vale Verde Demonstração"_s.toUpper());
    EXPECT_EQ(EntidadeAtiva(3), 1);
    // Entity 3 above covers the active case. Entity 4 is switched off through the test's own
    // connection, and EntidadeAtiva has to see that change.
    conn().execute(u"UPDATE korva_ven.entidade SET ativa = 0 WHERE id_entidade = 4"_s);
    EXPECT_EQ(EntidadeAtiva(4), 0);
    EXPECT_EQ(LeConfiguracao(u"ativa_nota_entrada_unificada"_s).toInt(), 1);
    // The arguments run table, column wanted, key column, extra condition, key value: the cgc of
    // the company whose code is 2 and whose uf is MT.
    EXPECT_EQ(BuscaValor(u"korva_fis.empresa"_s, u"cgc"_s, u"codigo_empresa"_s, u"uf = 'MT'"_s, 2).toString(),
              u"98.765.432/0001-98"_s);
    // The next sequence value depends on earlier draws, so only a lower bound is checked.
    EXPECT_GE(ProximoSequencial(u"korva_ven.sq_entidade"_s), 1000);
    EXPECT_EQ(TraduzErroPacote(u"texto sem tradução registrada"_s), u"texto sem tradução registrada"_s);
}

TEST_F(RotinasNoBancoDoSistema, LookupsOfTheDemoData)
{
    EXPECT_TRUE(RecursoIntegracaoExiste(u"dfe"_s, u"importar_xml"_s));
    EXPECT_FALSE(RecursoIntegracaoExiste(u"dfe"_s, u"outro"_s));
    // 1101 is an operation inside the state ("DE")
    EXPECT_EQ(BuscaOperacaoStDief(u"'DE', 'FE'"_s, u"1101"_s, 0).toString(), "100");
    // With the same operation, the last argument alone moves the answer from 100 to 101.
    EXPECT_EQ(BuscaOperacaoStDief(u"'DE', 'FE'"_s, u"1101"_s, 5).toString(), "101");
    platform::ui::ScriptedDialogs dialogos;
    // Automatic answers keep an unexpected dialog from blocking the test; the empty call list
    // below then proves that none was opened.
    dialogos.setAutoAnswerOk(true);
    EXPECT_TRUE(BoletoHomologado(u"1"_s, 1, 1));
    EXPECT_NO_THROW(VerificaPermissaoManifestoCTe());
    EXPECT_TRUE(dialogos.calls().empty());
    QWidget janela;
    auto* edit = new platform::ui::Edit(&janela, u"ICMS_DIFERIDO"_s);
    HabilitaDiferimento(u"051"_s, edit, nullptr);
    EXPECT_TRUE(platform::ui::enabledFlag(edit));
    HabilitaDiferimento(u"000"_s, edit, nullptr);
    EXPECT_FALSE(platform::ui::enabledFlag(edit));
}

TEST_F(RotinasNoBancoDoSistema, KeyTableFeedsAStatement)
{
    LimpaClausulaIn(10);
    // Whole and fractional numbers both land in NUMERO, text in CARACTER and dates in DATA. Key 10
    // therefore holds 3 and 4, which match two entities.
    InsereClausulaIn(10, 3);
    InsereClausulaIn(10, 4.0);
    InsereClausulaIn(11, u"KORVA"_s);
    InsereClausulaIn(12, QDate(2024, 1, 1));
    EXPECT_EQ(conn().scalar(u"SELECT COUNT(*) FROM korva_ven.entidade WHERE id_entidade IN "
                            "(SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 10)"_s).toInt(), 2);
    EXPECT_EQ(conn().scalar(u"SELECT COUNT(*) FROM korva_rh.funcionario WHERE username IN "
                            "(SELECT CARACTER FROM KORVA.CLAUSULA_IN WHERE CHAVE = 11)"_s).toInt(), 1);
    EXPECT_EQ(conn().scalar(u"SELECT COUNT(*) FROM korva.config_korva WHERE inicio_imposto_entrada_auto IN "
                            "(SELECT DATA FROM KORVA.CLAUSULA_IN WHERE CHAVE = 12)"_s).toInt(), 1);
    LimpaClausulaIn(10);
    EXPECT_EQ(conn().scalar(u"SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 10"_s).toInt(), 0);
}

TEST_F(RotinasNoBancoDoSistema, AuditSkipsTheOwnerAndLogsOtherUsers)
{
    // The switch is a global, so it goes back to false below; otherwise later tests would write
    // audit rows too.
    LogAuditoriaAtivo = true;
    GravaLogAuditoria(u"(Alteração) Numero Antigo da Nota: 1"_s, u"update"_s, u"F_Nota_Entrada_Detalhe"_s);
    EXPECT_EQ(conn().scalar(u"SELECT COUNT(*) FROM korva.log_korva"_s).toInt(), 0);   // KORVA is not logged
    // Only the session's user changes between the two identical calls, so the single row read
    // below must come from the second one.
    conn().session().user = u"OPERADOR"_s;
    GravaLogAuditoria(u"(Alteração) Numero Antigo da Nota: 1"_s, u"update"_s, u"F_Nota_Entrada_Detalhe"_s);
    LogAuditoriaAtivo = false;
    EXPECT_EQ(conn().scalar(u"SELECT usuario FROM korva.log_korva"_s).toString(), "OPERADOR");
}

} // namespace
