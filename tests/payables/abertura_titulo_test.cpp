// What a payable title's state makes of its opening, with no window: the approval lock, the
// invoice tab, the origins that may be chosen, contract and invoice titles, the locks of a
// closed invoice or an entry-tax rule, and what the opening writes into the title.
#include "payables/janelas/AberturaTitulo.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "tests/support/bizdb/BizDbFixture.h"

#include <QDate>
#include <gtest/gtest.h>

#include <functional>

using payables::AberturaTitulo;
using payables::EstadoAberturaTitulo;
using platform::db::FieldKind;
using platform::db::MemTable;

namespace {

using Mexe = std::function<void(EstadoAberturaTitulo&)>;

// Builds the state the cases start from: an existing title open for editing, with origin "D". Each
// case changes only what it is about.
EstadoAberturaTitulo estado(const Mexe& mexe)
{
    EstadoAberturaTitulo e;
    e.edicao = true;
    e.editando = true;
    e.origem = QStringLiteral("D");
    // Applied last, so a case can override any of the values above, such as turning the edit into
    // an insertion.
    mexe(e);
    return e;
}

TEST(AberturaTitulo, AprovacaoTravaOAprovadoOuVistadoMenosAPrevisao)
{
    using A = AberturaTitulo::Aprovacao;
    struct Caso { const char* nome; Mexe mexe; A esperada; };
    // Status "A" locks nothing while aprovacaoPagamento is off, nor on a title being inserted.
    // With the rule on, "A" and "V" both lock, except that an approved title of origin "P" gets a
    // state of its own. The last case leaves the status unset and must count as pending.
    const Caso casos[] = {
        {"sem a regra de aprovacao", [](EstadoAberturaTitulo& e) { e.situacaoAprovacao = "A"; }, A::SemRegra},
        {"titulo novo", [](EstadoAberturaTitulo& e) { e.edicao = false; e.insercao = true; e.aprovacaoPagamento = true; e.situacaoAprovacao = "A"; },
         A::SemRegra},
        {"aprovado", [](EstadoAberturaTitulo& e) { e.aprovacaoPagamento = true; e.situacaoAprovacao = "A"; }, A::Travado},
        {"vistado", [](EstadoAberturaTitulo& e) { e.aprovacaoPagamento = true; e.situacaoAprovacao = "V"; }, A::Travado},
        {"previsao aprovada", [](EstadoAberturaTitulo& e) { e.aprovacaoPagamento = true; e.situacaoAprovacao = "A"; e.origem = "P"; },
         A::PrevisaoAprovada},
        {"pendente", [](EstadoAberturaTitulo& e) { e.aprovacaoPagamento = true; e.situacaoAprovacao = "N"; }, A::Livre},
        {"previsao pendente", [](EstadoAberturaTitulo& e) { e.aprovacaoPagamento = true; e.origem = "P"; }, A::Livre},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(AberturaTitulo(estado(c.mexe)).aprovacao(), c.esperada);
    }
}

TEST(AberturaTitulo, OrigemDecideAbaNovoTituloEmpresaEOrigensLivres)
{
    struct Caso {
        const char* origem; bool contrato;
        // The expected answers, in the order in which the loop checks them; conversao is compared
        // with origemTravada().
        bool abaNota, origemLivre, semNovo, travaEmpresa, adiantamento, conversao;
    };
    // The contract flag makes no difference for "T", but for "P" it takes away the free origin and
    // the new title. Only "M" locks company and supplier. "O" expects both origemLivre() and
    // origemTravada() to be true, so neither can be worked out as the opposite of the other.
    const Caso casos[] = {
        {"M", false, true, true, false, true, false, false},
        {"T", false, true, true, true, false, false, false},
        {"T", true, true, true, true, false, false, false},
        {"A", false, true, true, false, false, true, false},
        {"D", false, false, true, false, false, false, false},
        {"P", false, false, true, false, false, false, false},
        {"P", true, false, false, true, false, false, false},   // a forecast of the contract register
        {"O", false, false, true, false, false, false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.origem) + (c.contrato ? " do cadastro de contratos" : ""));
        const AberturaTitulo a(estado([&](EstadoAberturaTitulo& e) { e.origem = c.origem; e.cadastroContrato = c.contrato; }));
        EXPECT_EQ(a.abaNotaEntrada(), c.abaNota);
        EXPECT_EQ(a.origemLivre(), c.origemLivre);
        EXPECT_EQ(a.semNovoTitulo(), c.semNovo);
        EXPECT_EQ(a.travaEmpresaEFornecedor(), c.travaEmpresa);
        EXPECT_EQ(a.adiantamento(), c.adiantamento);
        EXPECT_EQ(a.origemTravada(), c.conversao);
    }
    // The integration's titles choose their origin again, not when the invoice editor opens them.
    EXPECT_TRUE(AberturaTitulo(estado([](EstadoAberturaTitulo& e) { e.integrado = true; })).origemEscolhidaDeNovo());
    // daNota outweighs integrado: the same integrated title gives true without it and false with
    // it.
    EXPECT_FALSE(AberturaTitulo(estado([](EstadoAberturaTitulo& e) { e.integrado = true; e.daNota = true; })).origemEscolhidaDeNovo());
    EXPECT_FALSE(AberturaTitulo(estado([](EstadoAberturaTitulo&) {})).origemEscolhidaDeNovo());
    // An opened title without an origin takes "M"; one with an origin, or only browsed, none.
    EXPECT_EQ(AberturaTitulo(estado([](EstadoAberturaTitulo& e) { e.origem.clear(); })).origemPadrao(), QStringLiteral("M"));
    // No value is expected here, which is different from an empty origin: a caller must test the
    // result before writing it into the title.
    EXPECT_FALSE(AberturaTitulo(estado([](EstadoAberturaTitulo& e) { e.origem.clear(); e.editando = false; })).origemPadrao());
    EXPECT_FALSE(AberturaTitulo(estado([](EstadoAberturaTitulo&) {})).origemPadrao());
}

TEST(AberturaTitulo, NotaFechadaTravaTudoETributoDeEntradaDeixaObservacoesEOcorrencias)
{
    using T = AberturaTitulo::TravaNota;
    struct Caso { const char* nome; bool fechada, tributo; T esperada; };
    // The third case settles the precedence: with both conditions present the closed invoice wins.
    const Caso casos[] = {
        {"titulo livre", false, false, T::Nenhuma},
        {"nota fechada", true, false, T::NotaFechada},
        {"nota fechada com tributo de entrada", true, true, T::NotaFechada},
        {"tributo de entrada", false, true, T::TributoEntrada},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(AberturaTitulo(estado([&](EstadoAberturaTitulo& e) { e.notaFechada = c.fechada; e.tributacaoEntrada = c.tributo; })).travaNota(),
                  c.esperada);
    }
}

// The invoice editor's new title: the due dates are typed unless a payment condition
// proposed them; the place and company exits run for a title being added.
TEST(AberturaTitulo, TituloDaNotaLimpaOVencimentoSemCondicaoDePagamento)
{
    struct Caso { const char* flag; bool proposto; bool limpa; bool saidas; };
    // Dates are cleared only for "Adiciona" without a proposed due date. "AdicionaImpostoRetido"
    // keeps them even though none was proposed, yet still asks for the exits, so clearing and
    // exits must not be tied to one condition.
    const Caso casos[] = {
        {"Adiciona", false, true, true},
        {"Adiciona", true, false, true},
        {"AdicionaImpostoRetido", false, false, true},
        {"Modifica", false, false, false},
    };
    const QDateTime vencimento = QDate(2026, 12, 30).startOfDay();
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.flag) + (c.proposto ? " com vencimento proposto" : ""));
        MemTable t;
        t.addFieldDef(QStringLiteral("DATA_VENCIMENTO_ORIGINAL"), FieldKind::DateTime);
        t.addFieldDef(QStringLiteral("DATA_VENCIMENTO"), FieldKind::DateTime);
        t.open();
        t.append();
        // Both dates are filled beforehand, so a null after the call can only mean that the call
        // cleared them.
        t.fieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL")).setValue(vencimento);
        t.fieldByName(QStringLiteral("DATA_VENCIMENTO")).setValue(vencimento);
        // The call changes the row and also answers whether the exits are to run; the lines below
        // check that the two dates are cleared or kept together.
        EXPECT_EQ(payables::preparaTituloDaNota(t, QString::fromLatin1(c.flag), c.proposto), c.saidas);
        EXPECT_EQ(t.fieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL")).isNull(), c.limpa);
        EXPECT_EQ(t.fieldByName(QStringLiteral("DATA_VENCIMENTO")).isNull(), c.limpa);
    }
}

class AberturaTituloNoBanco : public korva::test::BizDbTest {
protected:
    void SetUp() override { db(); }
};

TEST_F(AberturaTituloNoBanco, TituloDevolucaoComONomeDoCadastro)
{
    MemTable t;
    for (const char* c : {"CODIGO_EMPRESA", "CODIGO_FORNECEDOR", "VALOR"}) t.addFieldDef(QString::fromLatin1(c), FieldKind::Float);
    t.addFieldDef(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"), FieldKind::Text, 60);
    t.addFieldDef(QStringLiteral("DATA_EMISSAO"), FieldKind::DateTime);
    t.open();
    t.append();
    // One hour past the start of the day, so the comparison at the end also shows that the issue
    // date keeps its time of day.
    const QDateTime agora = QDate::currentDate().startOfDay().addSecs(3600);
    // Company, supplier and value. The supplier's name is not passed and has to be looked up.
    payables::preencheTituloDevolucao(t, {1, 101, 250.5}, agora);
    EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat(), 1);
    EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asFloat(), 101);
    EXPECT_EQ(t.fieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")).asString(),
              conn().scalar("SELECT razao_social FROM korva_mat.fornecedor WHERE codigo_fornecedor = 101").toString());
    // Needed besides the comparison above, which would also hold if both the field and the query
    // gave an empty text.
    EXPECT_FALSE(t.fieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")).asString().isEmpty());
    EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("VALOR")).asFloat(), 250.5);
    EXPECT_EQ(t.fieldByName(QStringLiteral("DATA_EMISSAO")).asDateTime(), agora);
}

TEST_F(AberturaTituloNoBanco, PedidoDeChequeEDireitoDeAlterarADistribuicao)
{
    // Any existing title will do; the lowest key is taken so that the test depends on no
    // particular number. The flag is written before each question, so its stored value does not
    // matter.
    const double k = conn().scalar("SELECT MIN(sequencial_titulo_pagar) FROM korva_fin.titulo_pagar").toDouble();
    conn().execute("UPDATE korva_fin.titulo_pagar SET pedido_cheque = 0 WHERE sequencial_titulo_pagar = :1", {k});
    EXPECT_FALSE(payables::chequeJaPedido(k));
    conn().execute("UPDATE korva_fin.titulo_pagar SET pedido_cheque = 1 WHERE sequencial_titulo_pagar = :1", {k});
    EXPECT_TRUE(payables::chequeJaPedido(k));

    struct Caso { QVariant valor; bool altera; };
    // A null right counts as refused, the same as 0.
    for (const Caso& c : {Caso{1, true}, Caso{0, false}, Caso{QVariant(), false}}) {
        SCOPED_TRACE(c.valor.toString().toStdString());
        conn().execute("UPDATE korva_rh.funcionario SET alterar_distribuicao = :1 WHERE username = 'KORVA'", {c.valor});
        // The answer must hold a value in all three cases, even for null, because the employee row
        // exists.
        EXPECT_EQ(payables::permiteAlterarDistribuicao(), std::optional<bool>(c.altera));
    }
    // Without the row the answer is empty and not false, so a caller can tell a refused right from
    // one that could not be read.
    conn().execute("DELETE FROM korva_rh.funcionario WHERE username = 'KORVA'");
    EXPECT_EQ(payables::permiteAlterarDistribuicao(), std::nullopt) << "no employee row: the right is not read";
}

} // namespace
