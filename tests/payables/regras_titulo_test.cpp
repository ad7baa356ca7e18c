// Checks before a payable title is stored and its delete rules.
#include "payables/titulos/RegrasTituloPagar.h"
#include "tests/support/bizdb/BizDbFixture.h"

#include <QDateTime>
#include <functional>

namespace {

using namespace payables;
using korva::test::BizDbTest;

// Gives the tests a title that passes every check before storing. Each test breaks or completes
// one thing in it, so the message that comes back can be put down to that one change.
class RegrasTitulo : public BizDbTest {
protected:
    // A new title of supplier 101 in company 1, species DUP, due in 30 days.
    QVariantMap novo()
    {
        // Dates are counted from today because the due-date limit is tested by days ahead of it.
        // They are taken at the start of the day, so 120 days means whole days and not a part of
        // one.
        const QDate hoje = QDate::currentDate();
        // The key comes fresh from the sequence, so no stored title answers to it and the rules
        // see a title not stored yet. DESCONTO is 0 because a discount without its limit date is
        // refused.
        return {
            {"SEQUENCIAL_TITULO_PAGAR", conn().scalar(QStringLiteral("SELECT korva_fin.sq_titulo_pagar.NEXTVAL FROM dual"))},
            {"CODIGO_EMPRESA", 1}, {"CODIGO_EMPRESA_LOCAL", 1}, {"CODIGO_FORNECEDOR", 101},
            {"RAZAO_SOCIAL_FORNECEDOR", QStringLiteral("AGROPECUARIA BOA ESPERANCA LTDA")},
            {"CODIGO_ESPECIE", QStringLiteral("DUP")}, {"DATA_EMISSAO", hoje.startOfDay()},
            {"DATA_VENCIMENTO", hoje.addDays(30).startOfDay()}, {"VALOR", 100.0}, {"DESCONTO", 0.0},
            {"ABATIMENTO", 0.0}, {"DESC_TIPO_DESCONTO", QStringLiteral("%")},
        };
    }
};

// The check returns the message of the refusal and an empty text when the title may be stored. It
// also completes the map it is given, which the completion test further down looks at.
TEST_F(RegrasTitulo, ChecagensAntesDeGravarNaOrdemComSuasMensagens)
{
    using Mexe = std::function<void(QVariantMap&, ContextoGravacao&)>;
    // `mexe` receives the title and the context, so a case may change either: the due-date cases
    // turn on the cost lines in the context and move the date in the title.
    struct Caso { const char* nome; Mexe mexe; const char* mensagem; };
    // Supplier 108 keeps the name filled by `novo`, so it gets past the check on the empty name
    // and reaches the one on the inactive supplier. Supplier 999 has its name emptied and is
    // stopped by the first.
    const Caso casos[] = {
        {"titulo certo", [](QVariantMap&, ContextoGravacao&) {}, ""},
        {"fornecedor inexistente", [](QVariantMap& t, ContextoGravacao&) {
             t["CODIGO_FORNECEDOR"] = 999; t["RAZAO_SOCIAL_FORNECEDOR"] = QVariant(); },
         "Fornecedor inexistente ou inativo!"},
        // The supplier's exit fills the name of an active supplier only: no name, no title.
        {"fornecedor existente sem o nome preenchido", [](QVariantMap& t, ContextoGravacao&) { t["RAZAO_SOCIAL_FORNECEDOR"] = QVariant(); },
         "Fornecedor inexistente ou inativo!"},
        // A client's title without a name takes the client's; an unknown client is refused.
        {"cliente sem o nome preenchido", [](QVariantMap& t, ContextoGravacao&) {
             // The supplier's code is emptied with the name, which makes this a client's title;
             // the client's code then gives the name.
             t["RAZAO_SOCIAL_FORNECEDOR"] = QVariant(); t["CODIGO_FORNECEDOR"] = QVariant(); t["CODIGO_CLIENTE"] = 201; }, ""},
        {"cliente inexistente", [](QVariantMap& t, ContextoGravacao&) {
             t["RAZAO_SOCIAL_FORNECEDOR"] = QVariant(); t["CODIGO_FORNECEDOR"] = QVariant(); t["CODIGO_CLIENTE"] = 99999; },
         "Fornecedor inexistente ou inativo!"},
        {"especie inexistente", [](QVariantMap& t, ContextoGravacao&) { t["CODIGO_ESPECIE"] = QStringLiteral("XYZ"); },
         "Espécie de título inexistente!"},
        {"vencimento alem do limite com custos", [](QVariantMap& t, ContextoGravacao& c) {
             // One day past the limit. The flag is needed as well: the same title without cost
             // lines is accepted even at 200 days, two cases below.
             c.temCustos = true; t["DATA_VENCIMENTO"] = QDate::currentDate().addDays(121).startOfDay(); },
         "Data vencimento maior que 120 dias!"},
        {"vencimento no limite com custos", [](QVariantMap& t, ContextoGravacao& c) {
             // Day 120 itself is still accepted, so the comparison is "greater than" and not
             // "equal or greater".
             c.temCustos = true; t["DATA_VENCIMENTO"] = QDate::currentDate().addDays(120).startOfDay(); }, ""},
        {"vencimento alem do limite sem custos", [](QVariantMap& t, ContextoGravacao&) {
             t["DATA_VENCIMENTO"] = QDate::currentDate().addDays(200).startOfDay(); }, ""},
        {"fornecedor inativo", [](QVariantMap& t, ContextoGravacao&) { t["CODIGO_FORNECEDOR"] = 108; },
         "ATENÇÃO: Este fornecedor está inativo !"},
        {"empresa nao permitida", [](QVariantMap& t, ContextoGravacao&) { t["CODIGO_EMPRESA"] = 77; },
         "Empresa não permitida para este usuário! "},
        {"local nao permitido", [](QVariantMap& t, ContextoGravacao&) { t["CODIGO_EMPRESA_LOCAL"] = 77; },
         "Local de Cobrança não permitido para este usuário! "},
        {"desconto sem data limite", [](QVariantMap& t, ContextoGravacao&) { t["DESCONTO"] = 5.0; },
         "Foi informado Desconto para este Título mas não foi informado a Data Limite do Desconto. Por favor, verifique!"},
        {"especie nao permitida ao usuario", [](QVariantMap& t, ContextoGravacao& c) {
             // This replaces the user set in the loop. The name ends in a blank and the refusal is
             // expected all the same.
             t["CODIGO_ESPECIE"] = QStringLiteral("BOL"); c.usuario = QStringLiteral("operador "); },
         "Espécie de título não permitida para o usuário! Por favor, verifique!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QVariantMap t = novo();
        ContextoGravacao ctx;
        // Set before `mexe` runs, so that a case can put another user in its place.
        ctx.usuario = QStringLiteral("KORVA");
        c.mexe(t, ctx);
        EXPECT_EQ(verificaAntesDeGravar(conn(), t, ctx), QString::fromUtf8(c.mensagem));
    }
}

// The supplier must be active, and so must its entity: the supplier's own state is
// checked first; a title of a client, or a supplier without entity, has nothing to check.
TEST_F(RegrasTitulo, FornecedorEEntidadeInativosRecusamAGravacao)
{
    // The closing blank belongs to the message: the comparison is made on the whole text.
    const QString entidadeInativa = QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. "
                                                   "Verificar o Cadastro de Entidades! ");
    // Takes the entity away from supplier 103, so that one of the cases has a supplier without
    // one.
    conn().execute(QStringLiteral("UPDATE korva_mat.fornecedor SET id_entidade = NULL WHERE codigo_fornecedor = 103"));
    struct Caso { const char* nome; QVariant fornecedor, cliente; QString mensagem; };
    // Supplier 108 fails both checks and must get the supplier's message, which shows that its own
    // state is looked at first. Supplier 160 is active and reaches the entity's check.
    const Caso casos[] = {
        {"fornecedor inativo, entidade inativa", 108, {}, QStringLiteral("ATENÇÃO: Este fornecedor está inativo !")},
        {"fornecedor ativo, entidade inativa", 160, {}, entidadeInativa},
        {"fornecedor ativo, entidade ativa", 101, {}, QString()},
        {"fornecedor sem entidade", 103, {}, QString()},
        {"titulo de cliente, sem fornecedor", {}, 201, QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QVariantMap t = novo();
        // A client's title has a null supplier here. The name filled by `novo` stays in the map,
        // so the check on the empty name does not answer in place of the one under test.
        t["CODIGO_FORNECEDOR"] = c.fornecedor;
        t["CODIGO_CLIENTE"] = c.cliente;
        ContextoGravacao ctx;
        ctx.usuario = QStringLiteral("KORVA");
        EXPECT_EQ(verificaAntesDeGravar(conn(), t, ctx), c.mensagem);
    }
    // The check alone: an entity without a row counts as inactive, no entity as nothing to check.
    EXPECT_EQ(verificaEntidadeDoFornecedor(conn(), 9999), entidadeInativa);
    // A null supplier's entity and a missing entity row are different things: null gives an empty
    // message, while 9999 above, which has no row, is refused.
    EXPECT_EQ(verificaEntidadeDoFornecedor(conn(), QVariant()), QString());
    EXPECT_EQ(verificaEntidadeDoFornecedor(conn(), 3), QString());
}

// Checking a title also completes it, so the map changes in the call. Running the check again on
// the same map computes the derived values anew: the abatement goes from the typed 80 to 0, and
// then to 12.5 once an occurrence backs it.
TEST_F(RegrasTitulo, GravacaoCompletaModalidadeEspecieFavorecidoAbatimentoETipoDeDesconto)
{
    QVariantMap t = novo();
    // The sign the user sees; the check turns it into the stored code, expected further down as
    // "V".
    t["DESC_TIPO_DESCONTO"] = QStringLiteral("$");
    t["ABATIMENTO"] = 80.0;                   // typed by hand, no occurrence backs it
    ContextoGravacao ctx;
    ctx.usuario = QStringLiteral("KORVA");
    ASSERT_EQ(verificaAntesDeGravar(conn(), t, ctx), QString());
    EXPECT_EQ(t.value("MODALIDADE_PAGAMENTO").toString(), QStringLiteral("00"));
    EXPECT_EQ(t.value("SEQUENCIAL_ESPECIE_TITULO").toInt(), 1);
    EXPECT_EQ(t.value("RAZAO_SOCIAL_FORNECEDOR").toString(), QStringLiteral("AGROPECUARIA BOA ESPERANCA LTDA"));
    // A title not stored yet has no description; nothing stands in for it.
    EXPECT_TRUE(t.value("FAVORECIDO").toString().isEmpty());
    EXPECT_EQ(t.value("ABATIMENTO").toDouble(), 0.0);
    EXPECT_EQ(t.value("TIPO_DESCONTO").toString(), QStringLiteral("V"));

    // Abatement occurrences of the title make up its abatement.
    conn().execute(QStringLiteral("INSERT INTO korva_fin.historico_ocorrencia (id_historico_ocorrencia, id_ocorrencia_pagar,"
                                  " sequencial_titulo_pagar, data, complemento) VALUES (korva_fin.sq_historico_ocorrencia.NEXTVAL,"
                                  " 2, :1, SYSDATE, '12.5')"), {t.value("SEQUENCIAL_TITULO_PAGAR")});
    // An occurrence of another kind, whose 99 must stay out. If it were added, the abatement would
    // come to 111.5 instead of 12.5.
    conn().execute(QStringLiteral("INSERT INTO korva_fin.historico_ocorrencia (id_historico_ocorrencia, id_ocorrencia_pagar,"
                                  " sequencial_titulo_pagar, data, complemento) VALUES (korva_fin.sq_historico_ocorrencia.NEXTVAL,"
                                  " 1, :1, SYSDATE, '99')"), {t.value("SEQUENCIAL_TITULO_PAGAR")});
    ASSERT_EQ(verificaAntesDeGravar(conn(), t, ctx), QString());
    EXPECT_DOUBLE_EQ(t.value("ABATIMENTO").toDouble(), 12.5);

    // A stored title: the first 40 characters of its description.
    QVariantMap guardado = novo();
    // Any stored title will do, so the lowest key is taken. The other values still come from
    // `novo`; the key alone ties the map to the stored title.
    guardado["SEQUENCIAL_TITULO_PAGAR"] = conn().scalar(QStringLiteral("SELECT MIN(sequencial_titulo_pagar) FROM korva_fin.titulo_pagar"));
    ASSERT_EQ(verificaAntesDeGravar(conn(), guardado, ctx), QString());
    const QString descricao = conn().scalar(QStringLiteral("SELECT korva_fin.descricao_titulo(:1) FROM dual"),
                                            {guardado.value("SEQUENCIAL_TITULO_PAGAR")}).toString();
    // Without this, two empty texts would compare as equal below and the completion would go
    // untested.
    ASSERT_FALSE(descricao.isEmpty());
    EXPECT_EQ(guardado.value("FAVORECIDO").toString(), descricao.left(40));
}

// The origin is checked whatever the approval setting is, while the approval matters once it is
// switched on. The title `visado` is therefore tried before and after the switch, and `livre`
// shows that the switch alone refuses nothing.
TEST_F(RegrasTitulo, ExclusaoPorOrigemEPorAprovacao)
{
    const qint64 visado = conn().scalar(QStringLiteral("SELECT MIN(sequencial_titulo_pagar) FROM korva_fin.titulo_pagar_aprovacao"
                                                       " WHERE tipo = 'V'")).toLongLong();
    const qint64 livre = conn().scalar(QStringLiteral("SELECT sequencial_titulo_pagar FROM korva_fin.titulo_pagar"
                                                      " WHERE numero_titulo = 'PREV-0412'")).toLongLong();
    const QString origem = QStringLiteral("Atenção! Só é permitido excluir Títulos de Origem Notas de Entrada, Contratos, "
                                          "Adiantamentos e Conversão por suas respectivas Telas!");
    EXPECT_EQ(verificaExclusao(conn(), livre, QStringLiteral("M"), false), origem);
    EXPECT_EQ(verificaExclusao(conn(), livre, QStringLiteral("A"), false), origem);
    // The same origin M that was refused two lines above passes when the last argument is true.
    EXPECT_EQ(verificaExclusao(conn(), livre, QStringLiteral("M"), true), QString());
    EXPECT_EQ(verificaExclusao(conn(), livre, QStringLiteral("P"), false), QString());
    EXPECT_EQ(verificaExclusao(conn(), visado, QStringLiteral("D"), false), QString());   // approval not in use
    // Has to come after the first try with `visado`, which counts on the approval being off.
    conn().execute(QStringLiteral("UPDATE korva.config_korva SET aprovacao_pagamento = 1"));
    EXPECT_EQ(verificaExclusao(conn(), visado, QStringLiteral("D"), false),
              QStringLiteral("Atenção! Não é permitido excluir um título já vistado!"));
    EXPECT_EQ(verificaExclusao(conn(), livre, QStringLiteral("D"), false), QString());
}

} // namespace

namespace {

// A limit of 0 days for the collecting place switches the due-date check off, cost lines or
// not.
TEST_F(RegrasTitulo, LimiteDeVencimentoZeroNaoConfere)
{
    // The row of company 1, which is the collecting place `novo` puts in the title.
    conn().execute(QStringLiteral("UPDATE korva_fin.parametros SET dias_vencimento_futuro_pagar = 0 WHERE codigo_empresa = 1"));
    QVariantMap t = novo();
    // 900 days is far past the 120 that refuse a title in the test of the messages, so the zero is
    // the one thing that can let it through.
    t["DATA_VENCIMENTO"] = QDate::currentDate().addDays(900).startOfDay();
    ContextoGravacao ctx;
    ctx.usuario = QStringLiteral("KORVA");
    // Cost lines are needed here: without them the due date is not limited, and the test would
    // pass with no regard to the zero.
    ctx.temCustos = true;
    EXPECT_EQ(verificaAntesDeGravar(conn(), t, ctx), QString());
}

} // namespace
