/*
 * Exercises the shell's database routines: lookups, session facts, SQL text switching, item shares
 * and ICMS, audit rows and permissions. Database tests typically put rows in through the fixture's
 * banco, call a free function that receives no connection, and check its result or read the tables
 * back. They share session state such as company, user and clock offset, and the global
 * LogAuditoriaAtivo, which has to be set back to false after use. The tax tests go through
 * calcula, which gathers the in-out arguments of CalculaValoresItem in one Item.
 */
#include "shell/U_KORVA.h"
#include "bizdb/Session.h"

#include "tests/shell/BancoRotinas.h"

#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

using namespace Qt::StringLiterals;
using platform::db::Query;

namespace {

// Accepts both forms of a missing value, an invalid QVariant and a typed one that is null, so the
// tests do not depend on which of them a routine returns.
bool nulo(const QVariant& v) { return !v.isValid() || v.isNull(); }

// GoogleTest builds a new fixture object for each test, so banco is constructed anew each time.
// Tests that expect a table without rows, such as the first check of LeConfiguracao, count on
// that.
class RotinasBanco : public ::testing::Test {
protected:
    BancoRotinas banco;
};

TEST_F(RotinasBanco, BuscaValorGivesTheFirstColumnOrNull)
{
    banco.exec(u"INSERT INTO korva_fis.empresa (codigo_empresa, razao_social, ramo_atividade) VALUES (1, 'Frigorífico Sul', 'FR')"_s);
    EXPECT_EQ(BuscaValor(u"KORVA_FIS.EMPRESA"_s, u"RAZAO_SOCIAL"_s, u"Codigo_Empresa"_s, {}, 1).toString(),
              u"Frigorífico Sul"_s);
    // A key without a row gives null, not an exception.
    EXPECT_TRUE(nulo(BuscaValor(u"KORVA_FIS.EMPRESA"_s, u"RAZAO_SOCIAL"_s, u"Codigo_Empresa"_s, {}, 999)));
    // The extra condition joins the statement as "AND (...)".
    EXPECT_TRUE(nulo(BuscaValor(u"KORVA_FIS.EMPRESA"_s, u"RAZAO_SOCIAL"_s, u"Codigo_Empresa"_s,
                                u"ramo_atividade = 'XX' OR 1 = 0"_s, 1)));
    EXPECT_FALSE(nulo(BuscaValor(u"KORVA_FIS.EMPRESA"_s, u"RAZAO_SOCIAL"_s, u"Codigo_Empresa"_s,
                                 u"ramo_atividade = 'FR'"_s, 1.0)));
    // The row exists but its LOGOTIPO was not filled in. The result is null as for a missing row,
    // so a caller cannot tell the two cases apart by the value.
    EXPECT_TRUE(nulo(BuscaValor(u"KORVA_FIS.EMPRESA"_s, u"LOGOTIPO"_s, u"Codigo_Empresa"_s, {}, 1)));
}

TEST_F(RotinasBanco, BuscaRegistroGivesOneInOutParameterPerColumn)
{
    banco.exec(u"INSERT INTO korva_fis.empresa (codigo_empresa, razao_social) VALUES (3, 'Empresa Três')"_s);
    auto lista = BuscaRegistro(u"korva_fis.empresa"_s, u"codigo_empresa, razao_social, ramo_atividade"_s,
                               u"codigo_empresa"_s, {}, 3);
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->count(), 3);
    // The columns were asked for in lower case, but the parameter names come back in upper case.
    EXPECT_EQ((*lista)[0].name(), "CODIGO_EMPRESA");
    EXPECT_EQ((*lista)[0].value().toString(), "3");
    EXPECT_EQ((*lista)[1].value().toString(), u"Empresa Três"_s);
    // A null column still gets its parameter, and its text reads as an empty string.
    EXPECT_EQ((*lista)[2].value().toString(), "");
    EXPECT_EQ((*lista)[1].direction(), platform::db::ParamDirection::InOut);
    EXPECT_EQ((*lista)[1].kind(), platform::db::FieldKind::Text);
    // Without a matching row the result itself is empty, not a list with no parameters, so callers
    // have to test it before using it.
    EXPECT_FALSE(BuscaRegistro(u"korva_fis.empresa"_s, u"razao_social"_s, u"codigo_empresa"_s, {}, 4));
}

TEST_F(RotinasBanco, LeConfiguracaoNullForANullColumnAndForAnEmptyTable)
{
    EXPECT_TRUE(nulo(LeConfiguracao(u"ativa_log_auditoria"_s)));   // no row
    banco.exec(u"INSERT INTO korva.config_korva (ativa_log_auditoria, texto_livre) VALUES (NULL, 'S')"_s);
    EXPECT_TRUE(nulo(LeConfiguracao(u"ativa_log_auditoria"_s)));
    EXPECT_EQ(LeConfiguracao(u"texto_livre"_s).toString(), "S");
}

TEST_F(RotinasBanco, SessionCompanyUserAndServerClock)
{
    bizdb::setSessionCompany(banco.conn(), 7);
    EXPECT_EQ(EmpresaAtual(), QVariant(7));
    EXPECT_EQ(UsuarioAtual(), "JOAO");
    EXPECT_EQ(CodigoUsuarioAtual(), 42);
    const QDateTime agora = QDateTime::currentDateTime();
    EXPECT_LE(std::abs(DataHoraServidor().secsTo(agora)), 5);
    banco.conn().setClockOffset(1.0);   // read anew: follows the database clock
    // An offset of 1.0 puts the database clock one day ahead. Counting from there back to agora
    // gives minus 86400 seconds, with 5 seconds of slack for the run.
    EXPECT_NEAR(DataHoraServidor().secsTo(agora), -86400, 5);
}

TEST_F(RotinasBanco, ProximoSequencialTrimsTheNameAndKeepsOtherErrorsAsTheyAre)
{
    EXPECT_EQ(ProximoSequencial(u"korva.sq_teste"_s), 10);
    // Each call uses up a number. Getting 11 after 10 shows that the name with blanks around it
    // reached the same sequence.
    EXPECT_EQ(ProximoSequencial(u"  korva.sq_teste  "_s), 11);
    try {
        ProximoSequencial(u" korva.sq_nao_existe "_s);
        FAIL();
    } catch (const platform::db::Error& e) {
        // The message names the sequence without the blanks it was passed with.
        EXPECT_EQ(e.message(), u"Sequence korva.sq_nao_existe não existe!"_s);
    }
    // A statement that fails for another reason reports that reason.
    try {
        ProximoSequencial(u"korva.sq_teste +"_s);
        FAIL();
    } catch (const platform::db::Error& e) {
        EXPECT_FALSE(e.message().contains(u"não existe!"_s)) << e.message().toStdString();
    }
}

TEST_F(RotinasBanco, CompanyAndEntityFacts)
{
    banco.exec(u"INSERT INTO korva.parameters (name) VALUES ('velmora')"_s);
    banco.exec(u"INSERT INTO korva.parameters (name) VALUES ('zeta')"_s);
    // With two rows in the table the answer is the one name "velmora", turned to upper case.
    EXPECT_EQ(NomeInstalacao(), "VELMORA");
    banco.exec(u"INSERT INTO korva_fis.empresa (codigo_empresa, razao_social, ramo_atividade) VALUES (2, 'Abatedouro Leste', 'AB')"_s);
    EXPECT_EQ(RazaoSocialEmpresa(2), "ABATEDOURO LESTE");
    // An unknown company gives an empty text, and so does its line of business below; neither
    // raises an error.
    EXPECT_EQ(RazaoSocialEmpresa(9), "");
    EXPECT_EQ(RamoAtividadeEmpresa(2), "AB");
    EXPECT_EQ(RamoAtividadeEmpresa(9), "");
    banco.exec(u"INSERT INTO korva_ven.entidade (id_entidade, ativa) VALUES (5, 1)"_s);
    banco.exec(u"INSERT INTO korva_ven.entidade (id_entidade, ativa) VALUES (6, NULL)"_s);
    EXPECT_EQ(EntidadeAtiva(5), 1);
    // A null ativa and an entity that does not exist both give 0, so 0 alone does not prove that
    // the entity is there.
    EXPECT_EQ(EntidadeAtiva(6), 0);
    EXPECT_EQ(EntidadeAtiva(7), 0);
}

// This is a plain TEST without banco: codes of zero and below have to be answered before a
// connection is needed.
TEST(RotinasSemBanco, RazaoSocialOfAllCompaniesNeedsNoDatabase)
{
    EXPECT_EQ(RazaoSocialEmpresa(0), "<Todas>");
    EXPECT_EQ(RazaoSocialEmpresa(-1), "<Todas>");
}

TEST_F(RotinasBanco, LogotipoOfTheSessionCompanyOrNothing)
{
    EXPECT_TRUE(LogotipoEmpresa().isNull());   // no row
    QImage logo(4, 3, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    // The PNG is built in memory and passed as a bound value, since binary data cannot be written
    // into the statement text.
    banco.exec(u"INSERT INTO korva_fis.empresa (codigo_empresa, logotipo) VALUES (1, :1)"_s, {png});
    const QImage lido = LogotipoEmpresa();
    ASSERT_FALSE(lido.isNull());
    EXPECT_EQ(lido.size(), QSize(4, 3));
    // The logo stays stored under company 1. Moving the session to company 2 makes it disappear,
    // so the lookup follows the session and keeps no earlier image.
    bizdb::setSessionCompany(banco.conn(), 2);
    EXPECT_TRUE(LogotipoEmpresa().isNull());
    // Dropping the table makes the next lookup fail in the database, a different case from finding
    // no row.
    banco.exec(u"DROP TABLE korva_fis.empresa"_s);
    EXPECT_TRUE(LogotipoEmpresa().isNull());   // an error gives no logo
}

TEST_F(RotinasBanco, TraduzErroPacoteFallsBackToTheText)
{
    EXPECT_EQ(TraduzErroPacote(u"ORA-20001: erro"_s), "Mensagem do pacote");
    EXPECT_EQ(TraduzErroPacote(u"ORA-00001: outro"_s), "ORA-00001: outro");   // blank answer
}

TEST_F(RotinasBanco, RecursoIntegracaoExisteMatchesNameResourceAndUrl)
{
    banco.exec(u"INSERT INTO korva_mat.integracao_api VALUES (1, 'Webhook Reclassificacao', 'http://127.0.0.1/x', 1)"_s);
    banco.exec(u"INSERT INTO korva_mat.integracao_api VALUES (2, 'Sem endereco', NULL, 1)"_s);
    banco.exec(u"INSERT INTO korva_mat.integracao_api VALUES (3, 'Desligada', 'http://127.0.0.1/y', 0)"_s);
    banco.exec(u"INSERT INTO korva_mat.integracao_recurso VALUES (1, 'nota_entrada')"_s);
    banco.exec(u"INSERT INTO korva_mat.integracao_recurso VALUES (2, 'nota_entrada')"_s);
    banco.exec(u"INSERT INTO korva_mat.integracao_recurso VALUES (3, 'nota_entrada')"_s);
    // The name matches by a fragment and without regard to case: "reclassif" finds "Webhook
    // Reclassificacao". The resource also matches in another case, NOTA_ENTRADA for nota_entrada.
    EXPECT_TRUE(RecursoIntegracaoExiste(u"reclassif"_s, u"NOTA_ENTRADA"_s));
    EXPECT_FALSE(RecursoIntegracaoExiste(u"reclassif"_s, u"titulo"_s));
    EXPECT_FALSE(RecursoIntegracaoExiste(u"sem endereco"_s, u"nota_entrada"_s));   // no url
    // an API is on by its address alone: its column ativa is not read
    EXPECT_TRUE(RecursoIntegracaoExiste(u"desligada"_s, u"nota_entrada"_s));
}

TEST_F(RotinasBanco, BuscaOperacaoStDiefChoosesTheColumnByTheTaxValue)
{
    banco.exec(u"INSERT INTO korva_mat.natureza_operacao VALUES ('E', '1102', 'COM', 'SEM')"_s);
    // The first argument is ready SQL list text, so the caller supplies the quotes and commas. A
    // tax value of 0 picks the column holding SEM, and 12.5 below picks the one holding COM.
    EXPECT_EQ(BuscaOperacaoStDief(u"'E','S'"_s, u"1102"_s, 0).toString(), "SEM");
    EXPECT_EQ(BuscaOperacaoStDief(u"'E'"_s, u"1102"_s, 12.5).toString(), "COM");
    // The only row is of type E, so asking for S finds nothing and gives null.
    EXPECT_TRUE(nulo(BuscaOperacaoStDief(u"'S'"_s, u"1102"_s, 1)));
}

TEST_F(RotinasBanco, RegistroAlteradoAndAtualizaMantendoPosicao)
{
    for (int i = 1; i <= 3; ++i)
        banco.exec(u"INSERT INTO korva_ven.entidade (id_entidade, ativa) VALUES (:1, 1)"_s, {i});
    // A null pointer is accepted and counts as unchanged.
    EXPECT_FALSE(RegistroAlterado(nullptr));
    std::unique_ptr<Query> q;
    // The pointer goes in empty and comes back holding an open query, so the caller does not
    // create the Query first.
    AbreConsulta(q, u"SELECT id_entidade, ativa FROM korva_ven.entidade ORDER BY id_entidade"_s);
    ASSERT_TRUE(q && q->active());
    q->setCachedUpdates(true);
    EXPECT_FALSE(RegistroAlterado(q.get()));
    q->append();
    EXPECT_FALSE(RegistroAlterado(q.get()));   // in insert, every field still null
    // Zero counts as a change here because the field was null before: what matters is having a
    // value, not a value other than zero.
    q->fieldByName(u"ATIVA"_s).setAsInteger(0);
    EXPECT_TRUE(RegistroAlterado(q.get()));
    q->cancel();
    q->first();
    q->edit();
    // Entering edit mode is not a change by itself. Only when ATIVA goes from 1 to 0 below does
    // the answer turn true.
    EXPECT_FALSE(RegistroAlterado(q.get()));
    q->fieldByName(u"ATIVA"_s).setAsInteger(0);
    EXPECT_TRUE(RegistroAlterado(q.get()));
    q->cancel();

    q->setCachedUpdates(false);
    q->setRecNo(2);
    // The update goes around the open query, which still holds the old value.
    // AtualizaMantendoPosicao has to read the rows again to see the 9 and then return to record 2.
    banco.exec(u"UPDATE korva_ven.entidade SET ativa = 9 WHERE id_entidade = 2"_s);
    AtualizaMantendoPosicao(*q);
    EXPECT_EQ(q->recNo(), 2);
    EXPECT_EQ(q->fieldByName(u"ATIVA"_s).asInteger(), 9);
}

TEST_F(RotinasBanco, BoletoHomologadoWarnsWhenThePairHasNoRow)
{
    banco.exec(u"INSERT INTO korva_fin.homologacao_boleto VALUES (17, 300, NULL, NULL, NULL)"_s);
    platform::ui::ScriptedDialogs dialogos;
    dialogos.setAutoAnswerOk(true);
    EXPECT_TRUE(BoletoHomologado(u"001-1234"_s, 300, 17));
    // A registered pair stays silent, so the single dialog counted below comes from the second
    // call alone.
    EXPECT_TRUE(dialogos.calls().empty());
    EXPECT_FALSE(BoletoHomologado(u"001-1234"_s, 300, 18));
    ASSERT_EQ(dialogos.calls().size(), 1u);
    EXPECT_EQ(dialogos.calls()[0].kind, platform::ui::MsgKind::Warning);
    EXPECT_EQ(dialogos.calls()[0].caption, u".:: Advertência ::."_s);
    // The charge kind is padded with zeros to five digits: 18 is shown as 00018.
    EXPECT_EQ(dialogos.calls()[0].text,
              u"ATENÇÃO: Não está homologada a impressão de boleto para a conta 001-1234, espécie de cobrança 00018"
              "  e não será possível a emissão do boleto, por favor, contacte o administrador do sistema!"_s);
}

// ---------------------------------------------------------------- SQL text and the key table

TEST(TrechosSQL, SwitchingOffAndOnRoundTrips)
{
    // An active block is ordinary SQL between two short comments, marked (I) and (F). Switching it
    // off drops the inner comment signs and turns both marks into (R), so everything between them
    // becomes one long comment.
    const QString ligado = u"SELECT * FROM T WHERE 1 = 1\n/*CRITERIO-A(I)*/ AND X = :A /*CRITERIO-A(F)*/\nAND Y = :B"_s;
    const QString desligado = AlternaTrechoTexto(ligado, {u"CRITERIO-A"_s}, false);
    // Inside the disabled block :A becomes ::A, which keeps it from being taken for a parameter.
    // :B lies outside the block and stays as it was. Switching on has to undo the doubling, or the
    // round trip below would not give the same text.
    EXPECT_EQ(desligado, u"SELECT * FROM T WHERE 1 = 1\n/*CRITERIO-A(R) AND X = ::A CRITERIO-A(R)*/\nAND Y = :B"_s);
    EXPECT_EQ(AlternaTrechoTexto(desligado, {u"CRITERIO-A"_s}, true), ligado);
    // Already in the requested state, or a name that does not occur: unchanged.
    EXPECT_EQ(AlternaTrechoTexto(ligado, {u"CRITERIO-A"_s}, true), ligado);
    EXPECT_EQ(AlternaTrechoTexto(ligado, {u"OUTRO"_s}, false), ligado);
    // Markers are case-sensitive.
    EXPECT_EQ(AlternaTrechoTexto(ligado, {u"criterio-a"_s}, false), ligado);
}

TEST(TrechosSQL, EveryOccurrenceAndEveryNameIsSwitched)
{
    const QString texto = u"/*B1(I)*/ :P /*B1(F)*/ x /*B1(I)*/ :Q /*B1(F)*/ /*B2(I)*/:R/*B2(F)*/"_s;
    // Both B1 blocks change, not just the first. The B2 block has no blanks inside its marks and
    // gets none: its text becomes ::RB2(R) with nothing in between.
    EXPECT_EQ(AlternaTrechoTexto(texto, {u"B1"_s, u"B2"_s}, false),
              u"/*B1(R) ::P B1(R)*/ x /*B1(R) ::Q B1(R)*/ /*B2(R)::RB2(R)*/"_s);
}

TEST(TrechosSQL, TheQueryLosesTheParametersOfABlockSwitchedOff)
{
    Query q(u"SELECT * FROM DUAL WHERE 1 = 1\n/*CRITERIO-A(I)*/ AND X = :A /*CRITERIO-A(F)*/"_s);
    EXPECT_NE(q.params().findParam(u"A"_s), nullptr);
    AlternaTrechoSQL(q, {u"CRITERIO-A"_s}, false);
    // The parameter list follows the text: while the block is off there is no A to find, so code
    // that sets A must check for it or switch the block on first.
    EXPECT_EQ(q.params().findParam(u"A"_s), nullptr);
    AlternaTrechoSQL(q, {u"CRITERIO-A"_s}, true);
    EXPECT_NE(q.params().findParam(u"A"_s), nullptr);
}

TEST(TextoSQL, SubstituiTextoJuntaLinhasAndSubstituiTextoSQL)
{
    // The replacement contains the searched text, so the search has to go on after what it
    // inserted; starting over would never end.
    EXPECT_EQ(SubstituiTexto(u"a:b:c"_s, u":"_s, u"::"_s), u"a::b::c"_s);   // each once
    EXPECT_EQ(SubstituiTexto(u"AbAb"_s, u"a"_s, u"x"_s), u"AbAb"_s);        // case-sensitive
    // An empty search text leaves the input alone instead of matching at every position.
    EXPECT_EQ(SubstituiTexto(u"abc"_s, QString(), u"x"_s), u"abc"_s);
    // The lines become one and the outer blanks go, but runs of blanks are not all squeezed: two
    // remain between DUAL and WHERE.
    EXPECT_EQ(JuntaLinhas(u"  SELECT *\r\n\tFROM DUAL  \n\nWHERE 1 = 1\n"_s), u"SELECT * FROM DUAL  WHERE 1 = 1"_s);
    Query q(u"SELECT :X\nFROM /*M*/ DUAL"_s);
    SubstituiTextoSQL(q, u"/*M*/"_s, u"korva.x,"_s);
    EXPECT_EQ(q.sql().text(), u"SELECT :X\nFROM korva.x, DUAL"_s);
}

TEST_F(RotinasBanco, ClausulaInPutsEachValueInTheColumnOfItsType)
{
    LimpaClausulaIn(1);
    // Integers and decimals share the column numero, dates go to data and text to caracter. Key 2
    // gets a row of its own so that the clearing at the end can be seen to spare other keys.
    InsereClausulaIn(1, 15);
    InsereClausulaIn(1, 2.5);
    InsereClausulaIn(1, QDate(2023, 12, 31));
    InsereClausulaIn(1, u"A1"_s);
    InsereClausulaIn(2, 99);
    EXPECT_EQ(banco.scalar(u"SELECT COUNT(*) FROM korva.clausula_in WHERE chave = 1 AND numero IN (15, 2.5)"_s).toInt(), 2);
    EXPECT_EQ(banco.scalar(u"SELECT COUNT(*) FROM korva.clausula_in WHERE chave = 1 AND data = TO_DATE('31/12/2023', 'DD/MM/YYYY')"_s).toInt(), 1);
    EXPECT_EQ(banco.scalar(u"SELECT caracter FROM korva.clausula_in WHERE chave = 1 AND caracter IS NOT NULL"_s).toString(), "A1");
    // A statement reads the key's rows.
    EXPECT_EQ(banco.scalar(u"SELECT COUNT(*) FROM korva_ven.entidade WHERE id_entidade IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)"_s).toInt(), 0);

    // Null, boolean, bytes and a list have no column of their own. Each is refused and not
    // converted, even the boolean, which could pass for a number.
    for (const QVariant& invalido : {QVariant(), QVariant(true), QVariant(QByteArray("x")), QVariant(QStringList{"a"})}) {
        try {
            InsereClausulaIn(3, invalido);
            FAIL();
        } catch (const platform::db::Error& e) {
            EXPECT_EQ(e.message(), u"Tipo de dado inválido!"_s);
        }
    }
    // The refusal comes before anything is stored: after four failed calls key 3 has no row.
    EXPECT_EQ(banco.scalar(u"SELECT COUNT(*) FROM korva.clausula_in WHERE chave = 3"_s).toInt(), 0);
    LimpaClausulaIn(1);
    EXPECT_EQ(banco.scalar(u"SELECT COUNT(*) FROM korva.clausula_in"_s).toInt(), 1);   // only key 2 left
}

// ---------------------------------------------------------------- item shares and ICMS

struct Item {
    // valorIcms starts at -1, which no case here computes, so a value left alone can be told apart
    // from a computed 0.
    double icms = 0, reducao = 0, base = 0, desconto = 0, despesas = 0, valorIcms = -1;
};

// Passes rate, reduction and base in through the Item and returns them with the shares and the
// tax, as the routine left them. All parameters are double, so the compiler does not notice two
// swapped arguments. The order also differs from CalculaValoresItem, which takes the invoice
// discount before the item value.
Item calcula(double valorItem, double valorNota, double descontoNota, double despesasNota, double tipo,
             double icms, double reducao, double base = 0, double ajustaResiduo = 0, double naoConsideraDesconto = 0,
             double valorFixo = 0, double diferido = 0, double sequencialItem = 0, double recalcula = 0,
             double calculaValor = 1)
{
    Item i;
    i.icms = icms;
    i.reducao = reducao;
    i.base = base;
    CalculaValoresItem(i.icms, i.reducao, i.base, descontoNota, valorItem, valorNota, despesasNota, 0, 0, tipo,
                       ajustaResiduo, i.desconto, i.despesas, i.valorIcms, recalcula, calculaValor, 1,
                       sequencialItem, naoConsideraDesconto, valorFixo, diferido);
    return i;
}

TEST_F(RotinasBanco, SharesOfDiscountAndExpensesRoundToTheCent)
{
    const Item i = calcula(100, 300, 10, 5, 1, 18, 0);
    // The item is a third of the invoice: 10 * 100 / 300 = 3.333 gives 3.33, and 5 * 100 / 300 =
    // 1.667 gives 1.67.
    EXPECT_DOUBLE_EQ(i.desconto, 3.33);
    EXPECT_DOUBLE_EQ(i.despesas, 1.67);
    // G = 100 + 1.67 - 3.33 = 98.34; ICMS 18 % = 17.7012 -> 17.70.
    EXPECT_DOUBLE_EQ(i.base, 98.34);
    EXPECT_DOUBLE_EQ(i.valorIcms, 17.70);
    // The ignore-discount flag still returns the share, but the base keeps it.
    const Item semDesconto = calcula(100, 300, 10, 0, 1, 18, 0, 0, 0, 1);
    EXPECT_DOUBLE_EQ(semDesconto.desconto, 3.33);
    EXPECT_DOUBLE_EQ(semDesconto.base, 100);
    // An invoice without value shares nothing out.
    const Item semValor = calcula(0, 0, 10, 5, 1, 18, 0);
    // The invoice value is the divisor of the shares, so a total of 0 has to be caught before
    // dividing.
    EXPECT_DOUBLE_EQ(semValor.desconto, 0);
    EXPECT_DOUBLE_EQ(semValor.despesas, 0);
}

TEST_F(RotinasBanco, ResidueGoesToTheLargestItem)
{
    // Three items of 100.00; the first in the database's order is the largest.
    banco.exec(u"INSERT INTO korva_mat.item_entrada VALUES (1, 11, 100, 3.33, 0)"_s);
    banco.exec(u"INSERT INTO korva_mat.item_entrada VALUES (1, 12, 100, 3.33, 0)"_s);
    banco.exec(u"INSERT INTO korva_mat.item_entrada VALUES (1, 13, 100, 3.33, 0)"_s);
    const Item maior = calcula(100, 300, 10, 0, 1, 0, 0, 0, /*residuo*/ 1, 0, 0, 0, /*item*/ 11);
    // Three shares of 3.33 make 9.99, one cent short of the discount of 10.00. Item 11 takes the
    // missing cent and ends at 3.34.
    EXPECT_DOUBLE_EQ(maior.desconto, 3.34);
    // Item 12 has the same value as item 11 but is not the one picked, so it keeps 3.33. If each
    // equal item took the cent, the sum would go past the discount.
    const Item outro = calcula(100, 300, 10, 0, 1, 0, 0, 0, 1, 0, 0, 0, 12);
    EXPECT_DOUBLE_EQ(outro.desconto, 3.33);
    const Item semResiduo = calcula(100, 300, 10, 0, 1, 0, 0, 0, 0, 0, 0, 0, 11);
    EXPECT_DOUBLE_EQ(semResiduo.desconto, 3.33);
}

TEST_F(RotinasBanco, ASingleItemGetsNoCorrection)
{
    banco.exec(u"INSERT INTO korva_mat.item_entrada VALUES (1, 11, 100, 10, 0)"_s);
    double desconto = 10, despesas = 0;
    // The shares are passed by reference and corrected in place, so the result is read from
    // desconto itself.
    AjustaResiduoRateio(desconto, despesas, 100, 10, 0, 11, 1);
    EXPECT_DOUBLE_EQ(desconto, 10);
}

TEST_F(RotinasBanco, IcmsByTaxType)
{
    // Not taxed: rate and reduction cleared, value 0, base the rounded G.
    const Item isento = calcula(100.004, 100.004, 0, 0, 2, 18, 20);
    // Tax type 2 overwrites the 18 and the 20 that were passed in, so a caller gets its own rate
    // and reduction back as zero. The base 100.004 is rounded to 100.00.
    EXPECT_EQ(isento.icms, 0);
    EXPECT_EQ(isento.reducao, 0);
    EXPECT_EQ(isento.valorIcms, 0);
    EXPECT_DOUBLE_EQ(isento.base, 100);
    // Reduction 20 % on G = 100.00: base 80.00, 18 % gives 14.40; 50 % deferred 7.20.
    const Item reduzido = calcula(100, 100, 0, 0, 1, 18, 20);
    EXPECT_DOUBLE_EQ(reduzido.base, 80);
    EXPECT_DOUBLE_EQ(reduzido.valorIcms, 14.40);
    const Item diferido = calcula(100, 100, 0, 0, 1, 18, 20, 0, 0, 0, 0, 50);
    EXPECT_DOUBLE_EQ(diferido.valorIcms, 7.20);
    // A base already there is kept unless asked again.
    const Item mantido = calcula(100, 100, 0, 0, 1, 10, 0, 50);
    // The given base of 50 wins over the item value of 100, and the tax follows it: 10 % of 50 is
    // 5.
    EXPECT_DOUBLE_EQ(mantido.base, 50);
    EXPECT_DOUBLE_EQ(mantido.valorIcms, 5);
    const Item refeito = calcula(100, 100, 0, 0, 1, 10, 0, 50, 0, 0, 0, 0, 0, /*recalcula*/ 1);
    EXPECT_DOUBLE_EQ(refeito.base, 100);
    // Fixed value under another tax type: the given base and rate.
    const Item fixo = calcula(100, 100, 0, 0, 2, 12, 0, 40, 0, 0, /*fixo*/ 1);
    // Type 2 alone would clear the rate and give no tax. With the fixed flag the given figures are
    // used: 12 % of 40 is 4.80.
    EXPECT_DOUBLE_EQ(fixo.valorIcms, 4.80);
    EXPECT_DOUBLE_EQ(fixo.base, 40);
    // Without the compute-value flag the value is left alone.
    const Item semValor = calcula(100, 100, 0, 0, 1, 18, 0, 0, 0, 0, 0, 0, 0, 0, /*calculaValor*/ 0);
    // The base is still worked out without the flag; only the value keeps the -1 it started with.
    EXPECT_EQ(semValor.valorIcms, -1);
    EXPECT_DOUBLE_EQ(semValor.base, 100);
}

TEST_F(RotinasBanco, ParaguayIncludesTheTaxInThePrice)
{
    banco.exec(u"INSERT INTO korva.config_korva (codigo_pais_empresa, moeda_nacional) VALUES (5860, 6)"_s);
    banco.exec(u"INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_indice) VALUES (1, 6)"_s);
    const Item nacional = calcula(110, 110, 0, 0, 1, 10, 0);
    // The price already holds the tax: at 10 %, 110 is 100 plus 10, so the tax is 110 / 11 = 10
    // and the base is what remains. The invoice uses currency 6, the same as the national one.
    EXPECT_DOUBLE_EQ(nacional.valorIcms, 10);
    EXPECT_DOUBLE_EQ(nacional.base, 100);
    // Another currency keeps two decimals: 105.50 / 11 = 9.590909 -> 9.59.
    banco.exec(u"UPDATE korva_mat.nota_entrada SET codigo_indice = 2"_s);
    const Item dolar = calcula(105.5, 105.5, 0, 0, 1, 10, 0);
    EXPECT_DOUBLE_EQ(dolar.valorIcms, 9.59);
    // The base is the price less the rounded tax, 105.50 - 9.59 = 95.91, so both always add up to
    // the price.
    EXPECT_DOUBLE_EQ(dolar.base, 95.91);
    const Item taxaZero = calcula(110, 110, 0, 0, 1, 0, 0);
    EXPECT_EQ(taxaZero.valorIcms, 0);
}

// ---------------------------------------------------------------- audit and permission

struct AuditCase {
    // Zero switches the audit on; 1 and NULL leave it off. The setting is text because it is
    // pasted into the INSERT, where NULL has to stand as a word.
    const char* setting;   // SQL value of ativa_log_auditoria
    const char* user;
    // Goes into the global LogAuditoriaAtivo before the call.
    bool browseCreated;
    bool written;
};

TEST_F(RotinasBanco, AuditRowOnlyWhenSwitchedOnForOthersThanKorva)
{
    // Only the first case meets all the conditions for a row. Each of the others breaks exactly
    // one of them, so a failure points to the condition that was lost.
    const AuditCase cases[] = {
        {"0", "JOAO", true, true},   {"1", "JOAO", true, false},  {"NULL", "JOAO", true, false},
        {"0", "KORVA", true, false}, {"0", "JOAO", false, false},
    };
    for (const AuditCase& c : cases) {
        // Both tables are emptied in each round, so the setting read is the one just inserted and
        // the count is 0 or 1 for this case alone.
        banco.exec(u"DELETE korva.config_korva"_s);
        banco.exec(u"DELETE korva.log_korva"_s);
        banco.exec(u"INSERT INTO korva.config_korva (ativa_log_auditoria) VALUES ("_s + QString::fromUtf8(c.setting) + u')');
        banco.conn().session().user = QString::fromUtf8(c.user);
        LogAuditoriaAtivo = c.browseCreated;
        GravaLogAuditoria(u"(Alteração) Numero Antigo da Nota: 123"_s, u"update"_s, u"F_Nota_Entrada_Detalhe"_s);
        EXPECT_EQ(banco.scalar(u"SELECT COUNT(*) FROM korva.log_korva"_s).toInt(), c.written ? 1 : 0)
            << c.setting << " " << c.user << " " << c.browseCreated;
    }
    // The flag is a global that outlives the fixture; left on, it would let later tests write
    // audit rows.
    LogAuditoriaAtivo = false;
}

TEST_F(RotinasBanco, AuditRowHoldsUserTimeWindowActionTextAndCommits)
{
    banco.exec(u"INSERT INTO korva.config_korva (ativa_log_auditoria) VALUES (0)"_s);
    LogAuditoriaAtivo = true;
    banco.db.startTransaction();
    banco.exec(u"INSERT INTO korva_ven.entidade (id_entidade, ativa) VALUES (77, 1)"_s);
    GravaLogAuditoria(u"(Alteração) Numero Antigo da Nota: 123"_s, u"update"_s, u"F_Nota_Entrada_Detalhe"_s);
    LogAuditoriaAtivo = false;
    EXPECT_FALSE(banco.db.inTransaction());   // the audit commits the session
    // The commit made by the audit also kept entity 77, so this rollback has nothing left to undo.
    // Code that writes an audit row inside a transaction can no longer take back its earlier
    // changes.
    banco.db.rollback();
    EXPECT_EQ(banco.scalar(u"SELECT COUNT(*) FROM korva_ven.entidade WHERE id_entidade = 77"_s).toInt(), 1);
    Query q(u"SELECT usuario, data, form, action, observacao FROM korva.log_korva"_s);
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName(u"USUARIO"_s).asString(), "JOAO");
    EXPECT_LE(std::abs(q.fieldByName(u"DATA"_s).asDateTime().secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_EQ(q.fieldByName(u"FORM"_s).asString(), "F_Nota_Entrada_Detalhe");
    EXPECT_EQ(q.fieldByName(u"ACTION"_s).asString(), "update");
    EXPECT_EQ(q.fieldByName(u"OBSERVACAO"_s).asString(), u"(Alteração) Numero Antigo da Nota: 123"_s);
}

TEST_F(RotinasBanco, AFailedAuditInsertIsSwallowed)
{
    banco.exec(u"INSERT INTO korva.config_korva (ativa_log_auditoria) VALUES (0)"_s);
    // The setting, the user and the flag all allow the row, so the routine does reach the INSERT
    // and fails there for lack of the table.
    banco.exec(u"DROP TABLE korva.log_korva"_s);
    LogAuditoriaAtivo = true;
    EXPECT_NO_THROW(GravaLogAuditoria(u"x"_s, u"update"_s, u"F"_s));
    LogAuditoriaAtivo = false;
    EXPECT_TRUE(VerificaPermissao(u"F_Qualquer"_s, u"imprimir"_s));
}

TEST_F(RotinasBanco, ManifestingACteNeedsTheEmployeeRight)
{
    platform::ui::ScriptedDialogs dialogos;
    dialogos.setAutoAnswerOk(true);
    // No employee record: refused.
    EXPECT_THROW(VerificaPermissaoManifestoCTe(), platform::db::Abort);
    ASSERT_EQ(dialogos.messages().size(), 1);
    EXPECT_TRUE(dialogos.messages()[0].startsWith(u"O seu Usuário não tem Permissão para Manifestar um CTe"_s));
    banco.exec(u"INSERT INTO korva_rh.funcionario VALUES ('JOAO', NULL)"_s);
    EXPECT_NO_THROW(VerificaPermissaoManifestoCTe());   // null counts as allowed
    banco.exec(u"UPDATE korva_rh.funcionario SET cte_permitir_faturar = 0"_s);
    EXPECT_THROW(VerificaPermissaoManifestoCTe(), platform::db::Abort);
    banco.exec(u"UPDATE korva_rh.funcionario SET cte_permitir_faturar = 1"_s);
    EXPECT_NO_THROW(VerificaPermissaoManifestoCTe());
    // Two refusals gave two messages in all; the two allowed calls showed nothing.
    EXPECT_EQ(dialogos.messages().size(), 2);
}

} // namespace
