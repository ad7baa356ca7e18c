// The cost lines of a payable title on the demo database: the checks of the unified chart
// of accounts, the minimum due period of the line's account and the distribution tables.
#include "payables/janelas/U_Titulo_Pagar.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe_Custo.h"
#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScriptedDialogs.h"
#include "shell/C_PesquisaGlobal5.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QApplication>
#include <cmath>
#include <gtest/gtest.h>

using namespace platform;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
namespace tui = korva::test::ui;

namespace {

// The demo's open title of invoice 1 (lines on object 10, account 3101), in change.
class RateioTitulo : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        db();
        lista = std::make_unique<TF_Titulo_Pagar>(nullptr);
        k = conn().scalar("SELECT MIN(t.sequencial_titulo_pagar) FROM korva_fin.titulo_pagar t WHERE t.data_baixa IS NULL"
                          " AND EXISTS (SELECT 1 FROM korva_fin.custo_titulo_pagar c WHERE c.sequencial_titulo_pagar = t.sequencial_titulo_pagar)")
                .toDouble();
        abre(k);
    }
    void TearDown() override
    {
        lista.reset();
        if (F_PesquisaGlobal5 == p5.get()) F_PesquisaGlobal5 = nullptr;
    }
    void abre(double chave)
    {
        lista->AbrePorChave(chave);
        e().setMainTable(&q());
        e().AbreCustos();
        q().edit();
    }
    // Both editors as the unified chart (1) or the commitments by cost object (0) open them.
    void plano(int unificado)
    {
        e().setPlano_contas_unificado(unificado);
        e().component<TF_Titulo_Pagar_Detalhe_Custo>("F_Titulo_Pagar_Detalhe_Custo")->setPlano_contas_unificado(unificado);
    }
    db::Query& q() { return lista->Q_TituloPagar(); }
    db::Query& l() { return e().Q_Custo_Titulo_Pagar(); }
    TF_Titulo_Pagar_Detalhe& e() { return *lista->F_Titulo_Pagar_Detalhe(); }
    double linhasSomam()
    {
        return conn().scalar("SELECT NVL(SUM(valor), 0) FROM korva_fin.custo_titulo_pagar WHERE sequencial_titulo_pagar = :1", {k}).toDouble();
    }
    int linhas() { return conn().scalar("SELECT COUNT(*) FROM korva_fin.custo_titulo_pagar WHERE sequencial_titulo_pagar = :1", {k}).toInt(); }
    // A new line posted with the account and object given.
    void novaLinha(const char* empenho, const QVariant& objeto)
    {
        l().insert();
        l().fieldByName(QStringLiteral("VALOR")).setAsFloat(10);
        l().fieldByName(QStringLiteral("CODIGO_EMPENHO")).setAsString(QString::fromLatin1(empenho));
        l().fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(objeto);
        l().post();
    }

    std::unique_ptr<TF_Titulo_Pagar> lista;
    std::unique_ptr<TF_PesquisaGlobal5> p5;
    double k = 0;
};

TEST_F(RateioTitulo, LinhaDoPlanoUnificadoPelaContaEObjetos)
{
    plano(1);
    // 3102 has two objects (10, 11) and a sub-account; 4203 takes no object; 3101 one (10).
    struct Caso { const char* empenho; QVariant objeto; MsgKind tipo; const char* recusa; QVariant objetoGravado; };
    const Caso casos[] = {
        {"3102", 12, MsgKind::Warning, "Objeto Custo não permitido para o usuário ou Objeto de Custo não configurado para a conta", {}},
        {"3102", QVariant(), MsgKind::Warning, "Conta Contábil não cadastrada ou não permitida para o objeto de custo!", {}},
        {"3102", 10, MsgKind::Error, "Conta Contábil inválida ou não visível no Módulo Financeiro!", {}},
        {"4203", 10, MsgKind::Information, "", QVariant()},
        {"3101", QVariant(), MsgKind::Information, "", 10},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.empenho << " " << c.objeto.toString().toStdString());
        const int antes = l().recordCount();
        if (*c.recusa) {
            tui::dialogs().expect(c.tipo, c.recusa);
            EXPECT_THROW(novaLinha(c.empenho, c.objeto), db::Abort);
            l().cancel();
            EXPECT_EQ(l().recordCount(), antes);
            continue;
        }
        novaLinha(c.empenho, c.objeto);
        EXPECT_EQ(l().recordCount(), antes + 1);
        EXPECT_EQ(l().fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value().toString(), c.objetoGravado.toString());
    }
    // The same line of 3102 on object 12 with commitments by cost object is refused by
    // the commitment's own rule.
    plano(0);
    tui::dialogs().expect(MsgKind::Warning, "Empenho Inexistente ou não permitido para o usuário!");
    EXPECT_THROW(novaLinha("3102", 12), db::Abort);
    l().cancel();
}

// The object a unified-chart line takes must be linked to the ledger account its account
// reads as (the title's company's own): an object linked only to the account of the same
// number of another company is refused, and that other company's objects do not make the
// account one of many objects.
TEST_F(RateioTitulo, ObjetoDaContaDeOutraEmpresaNaoServeParaALinha)
{
    plano(1);
    ASSERT_EQ(q().fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat(), 1);
    // 3101 of company 1 takes objects 10 and 13; company 2 keeps its own 3101 with object 11.
    conn().execute("INSERT INTO korva_ger.objeto_custo (codigo_objeto_custo, descricao, ativo) VALUES (13, 'DESOSSA', 1)");
    conn().execute("INSERT INTO korva_ger.objeto_custo_funcionario (codigo_objeto_custo, codigo_funcionario)"
                   " SELECT 13, codigo_funcionario FROM korva_rh.funcionario WHERE username = 'KORVA'");
    conn().execute("INSERT INTO korva_fis.conta_contabil_objeto_custo (codigo_empresa, conta, codigo_objeto_custo) VALUES (1, '3101', 13)");
    conn().execute("INSERT INTO korva_fis.conta_contabil (codigo_empresa, conta, descricao, possui_centro_custo)"
                   " VALUES (2, '3101', 'COMPRA DE BOVINOS', 1)");
    conn().execute("INSERT INTO korva_fis.conta_contabil_objeto_custo (codigo_empresa, conta, codigo_objeto_custo) VALUES (2, '3101', 11)");
    tui::dialogs().expect(MsgKind::Error, "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! ");
    EXPECT_THROW(novaLinha("3101", 11), db::Abort);
    l().cancel();
    novaLinha("3101", 13);
    EXPECT_EQ(l().fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).asFloat(), 13);
    // A title of company 2 reads its own 3101, of one object: the line takes it, the head
    // office's two objects do not make the account one of many.
    q().fieldByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(2);
    novaLinha("3101", QVariant());
    EXPECT_EQ(l().fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).asFloat(), 11);
}

// A branch's title reads the head office's account (the branch has none of that number): the
// line editor takes and lists that account's objects, not the branch's (it has none).
TEST_F(RateioTitulo, LinhaDeFilialUsaOsObjetosDaContaDaMatriz)
{
    plano(1);
    q().fieldByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(2);   // branch of company 1
    auto* custo = e().component<TF_Titulo_Pagar_Detalhe_Custo>("F_Titulo_Pagar_Detalhe_Custo");
    l().insert();
    l().fieldByName(QStringLiteral("CODIGO_EMPENHO")).setAsString(QStringLiteral("3102"));
    l().fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setAsFloat(10);
    custo->DBEdit2Exit();
    EXPECT_EQ(custo->Q_ContaContabil().codigo_empresa.toInt(), 1);
    EXPECT_EQ(custo->Q_ContaContabil().possui_objeto_custo, 2);
    EXPECT_FALSE(l().fieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).isNull());
    l().fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setAsFloat(12);   // not one of the account's
    tui::dialogs().expect(MsgKind::Warning, "não pertencer a esta conta contábil");
    EXPECT_THROW(custo->DBEdit2Exit(), db::Abort);
    l().cancel();
}

TEST_F(RateioTitulo, MetodoCNaoOlhaAsContasDoUsuarioMasOObjetoDaContaSim)
{
    plano(1);
    // Object 11 is no longer the user's.
    conn().execute("DELETE FROM korva_ger.objeto_custo_funcionario WHERE codigo_objeto_custo = 11");
    tui::dialogs().expect(MsgKind::Warning, "Objeto Custo não permitido para o usuário ou Objeto de Custo não configurado para a conta");
    EXPECT_THROW(novaLinha("3102", 11), db::Abort);
    l().cancel();
    conn().execute("UPDATE korva.config_korva SET calculo_faturamento = 'METODO_C'");
    tui::dialogs().expect(MsgKind::Warning, "Objeto Custo não cadastrado ou não permitido para o usuário!");
    EXPECT_THROW(novaLinha("3102", 11), db::Abort);
    l().cancel();
}

TEST_F(RateioTitulo, PrazoMinimoDaContaDaLinha)
{
    plano(0);
    const QDate hoje = QDate::currentDate();
    q().fieldByName(QStringLiteral("DATA_EMISSAO")).setAsDateTime(hoje.startOfDay());
    // 3101 asks 5 days of its own; the collecting place's parameter is replaced by it.
    struct Caso { QVariant daEmpresa; QVariant daConta; int prazo; bool aceita; };
    const Caso casos[] = {{QVariant(), 5, 4, false}, {QVariant(), 5, 5, true}, {10, 5, 7, true},
                          {10, 0, 1, true}, {10, QVariant(), 9, false}, {10, QVariant(), 10, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.daEmpresa.toString().toStdString() << "/" << c.daConta.toString().toStdString() << " " << c.prazo);
        conn().execute("UPDATE korva_fin.parametros SET dias_minimo_vencimento = :1 WHERE codigo_empresa = 1", {c.daEmpresa});
        conn().execute("DELETE FROM korva_fin.parametros_empenho");
        if (c.daConta.isValid())
            conn().execute("INSERT INTO korva_fin.parametros_empenho (codigo_empresa, codigo_empenho, dias_minimo_vencimento) VALUES (1, '3101', :1)",
                           {c.daConta});
        q().fieldByName(QStringLiteral("DATA_VENCIMENTO")).setAsDateTime(hoje.addDays(c.prazo).startOfDay());
        const int antes = l().recordCount();
        if (c.aceita) {
            novaLinha("3101", 10);
            EXPECT_EQ(l().recordCount(), antes + 1);
        } else {
            const int minimo = c.daConta.isValid() ? c.daConta.toInt() : c.daEmpresa.toInt();
            tui::dialogs().expect(MsgKind::Information, QStringLiteral("O prazo de vencimento deve ser maior que %1 dias!").arg(minimo));
            EXPECT_THROW(novaLinha("3101", 10), db::Abort);
            l().cancel();
        }
    }
}

TEST_F(RateioTitulo, TabelaDeRateioPreencheAsLinhasDoTitulo)
{
    // A title without lines: the 60/40 table splits its whole value.
    const double t = conn().scalar("SELECT sequencial_titulo_pagar FROM korva_fin.titulo_pagar WHERE numero_titulo = 'INV-2026-118'").toDouble();
    k = t;
    q().cancel();
    abre(t);
    ASSERT_EQ(linhas(), 0);
    const double valor = q().fieldByName(QStringLiteral("VALOR")).asFloat();
    // The table's search, and its description on leaving the number.
    p5 = std::make_unique<TF_PesquisaGlobal5>(nullptr);
    F_PesquisaGlobal5 = p5.get();
    tui::modal().when("F_PesquisaGlobal5", [](ui::Form& w) {
        auto& d = static_cast<TF_PesquisaGlobal5&>(w);
        return d.Query().locate(d.Query().field(0).fieldName(), 1) ? ModalResult::Ok : ModalResult::Cancel;
    });
    e().SpeedButton4Click();
    EXPECT_EQ(e().component<platform::ui::Edit>("Edit2")->text(), "1");
    EXPECT_EQ(e().component<platform::ui::Label>("Label44")->text(), "MANUTENCAO 60/40");
    // No: nothing is written.
    tui::dialogs().expect(MsgKind::Confirmation, "Deseja incluir a Distribuição Financeira com base na Tabela MANUTENCAO 60/40?")
        .answer(ModalResult::No);
    e().SpeedButton5Click();
    EXPECT_EQ(linhas(), 0);
    tui::dialogs().expect(MsgKind::Confirmation, "MANUTENCAO 60/40").answer(ModalResult::Yes);
    e().SpeedButton5Click();
    ASSERT_EQ(l().recordCount(), 2);
    auto doObjeto = [&](int objeto) {
        return conn().scalar("SELECT SUM(valor) FROM korva_fin.custo_titulo_pagar WHERE sequencial_titulo_pagar = :1"
                             " AND codigo_objeto_custo = :2", {t, objeto}).toDouble();
    };
    EXPECT_NEAR(doObjeto(10), std::round(valor * 60) / 100, 0.001);
    EXPECT_NEAR(doObjeto(10) + doObjeto(11), valor, 0.001);
    EXPECT_TRUE(q().isEditing());
    // Applied again: nothing left to distribute, nothing added.
    tui::dialogs().expect(MsgKind::Confirmation).answer(ModalResult::Yes);
    e().SpeedButton5Click();
    EXPECT_EQ(linhas(), 2);
    // A table of more than 100 % is refused and writes nothing; a number that is not one is
    // refused before the database sees it; an empty number does nothing.
    conn().execute("DELETE FROM korva_fin.custo_titulo_pagar WHERE sequencial_titulo_pagar = :1", {t});
    e().component<platform::ui::Edit>("Edit2")->setText(QStringLiteral("2"));
    e().Edit2Exit();
    tui::dialogs().expect(MsgKind::Confirmation).answer(ModalResult::Yes);
    EXPECT_THROW(e().SpeedButton5Click(), db::Error);
    EXPECT_EQ(linhas(), 0);
    e().component<platform::ui::Edit>("Edit2")->setText(QStringLiteral("1; DELETE"));
    e().Edit2Exit();
    EXPECT_TRUE(e().component<platform::ui::Label>("Label44")->text().isEmpty());
    EXPECT_THROW(e().SpeedButton5Click(), db::Error);
    e().component<platform::ui::Edit>("Edit2")->clear();
    e().SpeedButton5Click();
    EXPECT_EQ(linhas(), 0);
}

TEST_F(RateioTitulo, PainelDaTabelaEColunaDaContaPeloPlano)
{
    for (int unificado : {1, 0}) {
        SCOPED_TRACE(unificado);
        conn().execute("UPDATE korva.config_korva SET plano_contas_unificado = :1", {unificado});
        e().FormShowTitulo();
        EXPECT_EQ(!e().component<platform::ui::Panel>("Panel12")->isHidden(), unificado == 1);
        EXPECT_EQ(e().component<platform::ui::Grid>("DBGrid2")->column(QStringLiteral("DESCRICAO_EMPENHO"))->caption, unificado ? "Conta Contábil" : "Empenho");
    }
}

} // namespace

namespace {

// The message boxes shown so far whose text holds `parte`.
int mensagens(const char* parte)
{
    int n = 0;
    for (const QString& m : tui::dialogs().messages())
        if (m.contains(QString::fromUtf8(parte))) ++n;
    return n;
}

QString erroDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const db::Abort&) {
        return QStringLiteral("abort");
    } catch (const db::Error& e) {
        return e.message();
    }
    return {};
}

} // namespace

// The lines listed: only those whose account exists, by cost object; the grid shows the
// amount, the object and the account; the totals follow every move in the lines.
TEST_F(RateioTitulo, LinhasListadasPeloObjetoComContaETotaisAoMover)
{
    conn().execute("INSERT INTO korva_fin.custo_titulo_pagar (id_custo_titulo_pagar, sequencial_titulo_pagar, codigo_objeto_custo,"
                   " codigo_empenho, valor) VALUES (korva_fin.sq_custo_titulo_pagar.NEXTVAL, :1, 5, '3101', 1)", {k});
    conn().execute("INSERT INTO korva_fin.custo_titulo_pagar (id_custo_titulo_pagar, sequencial_titulo_pagar, codigo_objeto_custo,"
                   " codigo_empenho, valor) VALUES (korva_fin.sq_custo_titulo_pagar.NEXTVAL, :1, 10, '9999', 2)", {k});
    e().AbreCustos();
    const int comConta = conn().scalar("SELECT COUNT(*) FROM korva_fin.custo_titulo_pagar c JOIN korva_ger.empenho e"
                                       " ON e.codigo_empenho = c.codigo_empenho WHERE c.sequencial_titulo_pagar = :1", {k}).toInt();
    EXPECT_EQ(l().recordCount(), comConta);
    EXPECT_EQ(linhas(), comConta + 1);
    l().first();
    EXPECT_EQ(l().fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).asFloat(), 5);

    auto* grade = e().component<platform::ui::Grid>("DBGrid2");
    QStringList campos;
    for (int i = 0; i < grade->columnCount(); ++i) campos << grade->column(i)->fieldName;
    EXPECT_EQ(campos, (QStringList{"VALOR", "DESCRICAO_OBJETO_CUSTO", "DESCRICAO_EMPENHO"}));
    EXPECT_EQ(grade->column(0)->caption, "Valor");
    EXPECT_EQ(grade->column(1)->caption, "Objeto Custo");
    EXPECT_EQ(e().component<platform::ui::DBText>("DBTextValorTitulo")->dataField(), "VALOR");
    EXPECT_EQ(e().component<platform::ui::DBText>("DBTextDistribuido")->dataField(), "VALOR_DISTRIBUIDO");

    // A line changed elsewhere: the totals are read again on the next move.
    conn().execute("UPDATE korva_fin.custo_titulo_pagar SET valor = valor + 7 WHERE sequencial_titulo_pagar = :1 AND codigo_objeto_custo = 5", {k});
    const double soma = conn().scalar("SELECT SUM(valor) FROM korva_fin.custo_titulo_pagar WHERE sequencial_titulo_pagar = :1", {k}).toDouble();
    l().next();
    EXPECT_NEAR(e().Q_Total_Custo().fieldByName(QStringLiteral("VALOR_DISTRIBUIDO")).asFloat(), soma, 0.001);
}

// A title without stored lines has no totals row: the "A Distribuir" texts of the tab and of
// the cost-line editor show the title's value, and a new line proposes the whole of it.
TEST_F(RateioTitulo, TituloSemLinhasMostraEPropoeOValorDoTitulo)
{
    auto* aba = e().component<platform::ui::DBText>("DBText12");
    auto* editor = e().component<TF_Titulo_Pagar_Detalhe_Custo>("F_Titulo_Pagar_Detalhe_Custo")->component<platform::ui::DBText>("DBText12");
    ASSERT_TRUE(editor);
    EXPECT_EQ(aba->dataField(), "A_DISTRIBUIR");
    EXPECT_EQ(editor->dataField(), "A_DISTRIBUIR");
    conn().execute("DELETE FROM korva_fin.custo_titulo_pagar WHERE sequencial_titulo_pagar = :1", {k});
    e().AbreCustos();
    ASSERT_TRUE(e().Q_Total_Custo().isEmpty());
    for (platform::ui::DBText* t : {aba, editor}) {
        EXPECT_EQ(t->dataField(), "VALOR");
        EXPECT_FALSE(t->text().trimmed().isEmpty());
    }
    l().insert();
    EXPECT_DOUBLE_EQ(l().fieldByName(QStringLiteral("VALOR")).asFloat(), q().fieldByName(QStringLiteral("VALOR")).asFloat());
    l().cancel();
}

// After a deletion the reminder tells what is still to distribute as the plain number
// ("12,5"); nothing when exactly all or more than all is distributed; the title's value
// when no line is left.
TEST_F(RateioTitulo, LembreteDepoisDeExcluirSoQuandoFaltaDistribuir)
{
    struct Caso { const char* nome; QVariant fica; const char* aviso; double valorTitulo = 100.5; };
    const Caso casos[] = {
        {"faltam 12,5", 88.0, "Atenção! Faltam 12,5 a serem distribuídos na apuração dos custos!!!"},
        {"tudo distribuido", 100.5, nullptr},
        {"mais que o titulo", 120.0, nullptr},
        {"ultima linha", QVariant(), "Atenção! Faltam 100,5 a serem distribuídos na apuração dos custos!!!"},
        // Without a line left the reminder tells the title's value, whatever it is.
        {"ultima linha de titulo sem valor", QVariant(), "Atenção! Faltam 0 a serem distribuídos na apuração dos custos!!!", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conn().execute("UPDATE korva_fin.titulo_pagar SET valor = :1 WHERE sequencial_titulo_pagar = :2", {c.valorTitulo, k});
        conn().execute("DELETE FROM korva_fin.custo_titulo_pagar WHERE sequencial_titulo_pagar = :1", {k});
        if (c.fica.isValid())
            conn().execute("INSERT INTO korva_fin.custo_titulo_pagar (id_custo_titulo_pagar, sequencial_titulo_pagar, codigo_objeto_custo,"
                           " codigo_empenho, valor) VALUES (korva_fin.sq_custo_titulo_pagar.NEXTVAL, :1, 10, '3101', :2)", {k, c.fica});
        const double sai = conn().scalar("SELECT korva_fin.sq_custo_titulo_pagar.NEXTVAL FROM dual").toDouble();
        conn().execute("INSERT INTO korva_fin.custo_titulo_pagar (id_custo_titulo_pagar, sequencial_titulo_pagar, codigo_objeto_custo,"
                       " codigo_empenho, valor) VALUES (:1, :2, 10, '3101', 5)", {sai, k});
        q().cancel();
        abre(k);
        ASSERT_TRUE(l().locate(QStringLiteral("ID_CUSTO_TITULO_PAGAR"), sai));
        const int antes = mensagens("a serem distribuídos");
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja excluir registro?").answer(ModalResult::Yes);
        if (c.aviso) tui::dialogs().expect(MsgKind::Warning, QString::fromUtf8(c.aviso));
        e().b_excluiClick();
        EXPECT_EQ(mensagens("a serem distribuídos"), antes + (c.aviso ? 1 : 0));
        EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva_fin.custo_titulo_pagar WHERE id_custo_titulo_pagar = :1", {sai}).toInt(), 0);
    }
}

// The total check runs only for a species that demands it, a title with a value, an editor
// opened for change, and, on an approved title, only with the right to change its lines.
TEST_F(RateioTitulo, ConferenciaDoRateioSoQuandoAEspecieExige)
{
    const QVariant especie = q().fieldByName(QStringLiteral("SEQUENCIAL_ESPECIE_TITULO")).value();
    conn().execute("UPDATE korva_fin.custo_titulo_pagar SET valor = 1 WHERE sequencial_titulo_pagar = :1", {k});
    struct Caso { const char* nome; int obrigatorio; double valor; bool ativa, aprovacao, altera; bool semLinhas; bool recusa; };
    const Caso casos[] = {
        {"especie que exige", 1, 500, true, false, false, false, true},
        {"especie que nao exige", 0, 500, true, false, false, false, false},
        {"titulo sem valor", 1, 0, true, false, false, false, false},
        {"editor so para ver", 1, 500, false, false, false, false, false},
        {"aprovado sem direito de alterar", 1, 500, true, true, false, false, false},
        {"aprovado com direito de alterar", 1, 500, true, true, true, false, true},
        {"sem linha nenhuma", 1, 500, true, false, false, true, true},
        // Compared as texts with two decimals: less than half a cent apart passes.
        {"menos de meio centavo", 1, -0.004, true, false, false, false, false},
        {"um centavo", 1, -0.01, true, false, false, false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conn().execute("UPDATE korva_fin.especie_titulo SET obrigatorio_rateio_custo_pagar = :1 WHERE sequencial_especie_titulo = :2",
                       {c.obrigatorio, especie});
        // A negative value: the lines' sum less that much.
        const double valor = c.valor < 0 ? linhasSomam() + c.valor : c.valor;
        conn().execute("UPDATE korva_fin.titulo_pagar SET valor = :1 WHERE sequencial_titulo_pagar = :2", {valor, k});
        if (c.semLinhas) conn().execute("DELETE FROM korva_fin.custo_titulo_pagar WHERE sequencial_titulo_pagar = :1", {k});
        q().cancel();
        abre(k);
        e().setAtivaOuDesativa(c.ativa);
        e().setAprovacao(c.aprovacao);
        e().setAltera_distribuicao(c.altera);
        if (c.recusa) {
            tui::dialogs().expect(MsgKind::Error, c.semLinhas ? "O total do rateio custo ( 0,00 )" : "O total do rateio custo (");
            EXPECT_THROW(e().Verifica_Rateio(), db::Abort);
        } else {
            EXPECT_NO_THROW(e().Verifica_Rateio());
        }
    }
}

// A title of an incoming invoice whose distribution comes from the invoice: only a line's
// amount may change; with the setting empty, an invoice entered before it or without entry
// date, the lines are free.
TEST_F(RateioTitulo, TituloDeNotaSoMudaOValorDasLinhas)
{
    plano(0);
    const QVariant nota = q().fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value();
    ASSERT_FALSE(nota.isNull());
    conn().execute("UPDATE korva_fin.titulo_pagar SET origem = 'M' WHERE sequencial_titulo_pagar = :1", {k});
    const QString recusa = QStringLiteral("Operação não permitida ! Para ajustar a Distribuição Financeira de Títulos originados de Notas de"
                                          " Entrada, é necessário ajustar a Distribuição Financeira da Nota!");
    struct Regra { const char* nome; const char* sistema; const char* entrada; bool presa; };
    const Regra regras[] = {
        {"nota depois da data do sistema", "2026-01-01", "2026-03-10", true},
        {"nota no dia da data do sistema", "2026-03-10", "2026-03-10", true},
        {"data do sistema vazia", nullptr, "2026-03-10", false},
        {"nota antes da data do sistema", "2026-04-01", "2026-03-10", false},
        {"nota sem data de entrada", "2026-01-01", nullptr, false},
    };
    for (const Regra& r : regras) {
        SCOPED_TRACE(r.nome);
        conn().execute("UPDATE korva.config_korva SET data_sistema_custo_ne = :1",
                       {r.sistema ? QVariant(QDate::fromString(QString::fromLatin1(r.sistema), Qt::ISODate).startOfDay()) : QVariant()});
        conn().execute("UPDATE korva_mat.nota_entrada SET origem = 'M', data_entrada = :1 WHERE sequencial_nota_entrada = :2",
                       {r.entrada ? QVariant(QDate::fromString(QString::fromLatin1(r.entrada), Qt::ISODate).startOfDay()) : QVariant(), nota});
        q().cancel();
        abre(k);
        l().first();
        // The amount alone.
        l().edit();
        l().fieldByName(QStringLiteral("VALOR")).setAsFloat(l().fieldByName(QStringLiteral("VALOR")).asFloat() + 1);
        EXPECT_EQ(erroDe([&] { l().post(); }), QString());
        struct Mexe { const char* nome; std::function<void()> f; };
        const Mexe mexidas[] = {
            {"nova linha", [&] { l().insert(); l().fieldByName(QStringLiteral("CODIGO_EMPENHO")).setAsString(QStringLiteral("3101"));
                                 l().fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setAsFloat(11); l().post(); }},
            {"objeto", [&] { l().first(); l().edit(); l().fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setAsFloat(11); l().post(); }},
            {"exclusao", [&] { l().first(); l().remove(); }},
        };
        for (const Mexe& m : mexidas) {
            SCOPED_TRACE(m.nome);
            const QString erro = erroDe(m.f);
            EXPECT_EQ(erro, r.presa ? recusa : QString());
            if (l().isEditing()) l().cancel();
        }
        l().cancelUpdates();
    }
}

// The rights over the lines: no employee row or no right blocks adding, changing and deleting;
// with payment approval an approved or visaed title needs the right to change its lines,
// unless it is a forecast (origin P).
TEST_F(RateioTitulo, DireitosSobreAsLinhas)
{
    const char* const acoes[] = {"adicionar", "alterar", "excluir"};
    struct Caso { const char* nome; const char* sql; int aprovacaoPagamento; const char* situacao; const char* origem; bool deTitulosAprovados; bool passa; };
    const Caso casos[] = {
        {"sem linha de funcionario", "DELETE FROM korva_rh.funcionario WHERE username = 'KORVA'", 0, "N", "D", false, false},
        {"direito vazio", "UPDATE korva_rh.funcionario SET permite_excluir_distrib_fin = NULL WHERE username = 'KORVA'", 0, "N", "D", false, false},
        {"com direito", "", 0, "N", "D", false, true},
        {"aprovado sem alterar", "UPDATE korva_rh.funcionario SET alterar_distribuicao = 0 WHERE username = 'KORVA'", 1, "A", "D", true, false},
        {"vistado sem alterar", "UPDATE korva_rh.funcionario SET alterar_distribuicao = NULL WHERE username = 'KORVA'", 1, "V", "D", true, false},
        {"previsao aprovada sem alterar", "UPDATE korva_rh.funcionario SET alterar_distribuicao = 0 WHERE username = 'KORVA'", 1, "A", "P", false, true},
        {"aprovado com alterar", "UPDATE korva_rh.funcionario SET alterar_distribuicao = 1 WHERE username = 'KORVA'", 1, "A", "D", false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (*c.sql) conn().execute(QString::fromLatin1(c.sql));
        conn().execute("UPDATE korva.config_korva SET aprovacao_pagamento = :1", {c.aprovacaoPagamento});
        q().fieldByName(QStringLiteral("SITUACAO_APROVACAO")).setAsString(QString::fromLatin1(c.situacao));
        q().fieldByName(QStringLiteral("ORIGEM")).setAsString(QString::fromLatin1(c.origem));
        for (int acao = 0; acao < 3; ++acao) {
            SCOPED_TRACE(acoes[acao]);
            if (c.passa) {
                EXPECT_NO_THROW(e().verificaPermissaoDistribuicao(acao));
                continue;
            }
            tui::dialogs().expect(MsgKind::Information, QStringLiteral("Usuário não possui permissão para %1 a Distribuição Financeira %2")
                                                            .arg(QString::fromLatin1(acoes[acao]),
                                                                 c.deTitulosAprovados ? QStringLiteral("de Títulos Aprovados ou Vistados !")
                                                                                      : QStringLiteral("!")));
            EXPECT_THROW(e().verificaPermissaoDistribuicao(acao), db::Abort);
        }
        if (QString::fromLatin1(c.nome) == QLatin1String("sem linha de funcionario") || QString::fromLatin1(c.nome) == QLatin1String("direito vazio"))
            conn().execute("INSERT INTO korva_rh.funcionario (codigo_funcionario, nome, username, ativo, permite_excluir_distrib_fin,"
                           " alterar_distribuicao) SELECT 91, 'KORVA', 'KORVA', 1, 1, 1 FROM dual"
                           " WHERE NOT EXISTS (SELECT 1 FROM korva_rh.funcionario WHERE username = 'KORVA')");
        conn().execute("UPDATE korva_rh.funcionario SET permite_excluir_distrib_fin = 1 WHERE username = 'KORVA'");
    }
}

// The add button on a stored title whose value is unchanged only puts it in edit: no line
// editor opens.
TEST_F(RateioTitulo, AdicionarEmTituloGravadoSemMudancaSoPoeEmEdicao)
{
    q().cancel();
    ASSERT_EQ(q().state(), db::DatasetState::Browse);
    const int antes = linhas();
    e().b_adicionaClick();
    EXPECT_EQ(q().state(), db::DatasetState::Edit);
    EXPECT_EQ(linhas(), antes);
}

// In the mode without the unified chart, an object of the user's that is no longer active
// still passes the user's check (the account's own rule decides).
TEST_F(RateioTitulo, ObjetoDoUsuarioInativoPassaNaChecagemDoUsuario)
{
    plano(0);
    conn().execute("UPDATE korva_ger.objeto_custo SET ativo = 0 WHERE codigo_objeto_custo = 11");
    const int antes = l().recordCount();
    EXPECT_EQ(erroDe([&] { novaLinha("3101", 11); }), QString());
    EXPECT_EQ(l().recordCount(), antes + 1);
}

// Re-reading the title after an occurrence locks the header of a title shown without the
// invoice editor, the currency button included, and hides the invoices tab.
TEST_F(RateioTitulo, RecarregarTituloTravaOCabecalhoEEscondeAsNotas)
{
    e().recarregaTitulo();
    for (const char* nome : {"RG_Origem", "DBEdit20", "b_Empresa", "DBEdit15", "B_Especie", "DBEdit1", "DBDateEdit2", "DBDateEdit3",
                             "DBEdit4", "b_indice", "DBEdit7", "DBEdit2", "b_Fornecedor"})
        EXPECT_FALSE(e().component<QWidget>(nome)->isEnabled()) << nome;
    EXPECT_FALSE(e().component<platform::ui::TabSheet>("TabSheet6")->tabVisible());
}

// A title of an incoming invoice being inserted gets its lines from the invoice: it is stored
// first, so that no line is left of a title the user cancels.
TEST_F(RateioTitulo, TituloDeNotaSendoInseridoEGravadoEGanhaAsLinhas)
{
    const QVariant nota = conn().scalar("SELECT MIN(sequencial_nota_entrada) FROM korva_mat.objeto_custo_item_entrada"
                                        " WHERE codigo_empenho IS NOT NULL");
    ASSERT_FALSE(nota.isNull());
    conn().execute("UPDATE korva.config_korva SET data_sistema_custo_ne = :1", {QDate::currentDate().addDays(-10).startOfDay()});
    NotaEntradaDoTitulo n;
    n.sequencial = nota;
    n.empresa = 1;
    n.fornecedor = conn().scalar("SELECT codigo_fornecedor FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1", {nota});
    n.valorTotal = 300.0;
    n.numero = QStringLiteral("GERA-1");
    n.flag = QStringLiteral("Adiciona");
    lista->setNotaEntrada(n);
    q().cancel();
    q().insert();
    q().fieldByName(QStringLiteral("DATA_VENCIMENTO")).setAsDateTime(QDate::currentDate().addDays(20).startOfDay());
    const QVariant chave = q().fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).value();
    e().GeraCustoTituloPagar();
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1", {chave}).toInt(), 1);
    EXPECT_GT(conn().scalar("SELECT COUNT(*) FROM korva_fin.custo_titulo_pagar WHERE sequencial_titulo_pagar = :1", {chave}).toInt(), 0);
    EXPECT_EQ(q().state(), db::DatasetState::Edit);
    EXPECT_GT(l().recordCount(), 0);
}

// Leaving the value field for the fine's percent runs its exit before the lines are looked at.
TEST_F(RateioTitulo, GerarLinhasTiraOFocoDoValorParaOPercentualDeMulta)
{
    e().show();
    auto* valor = e().component<QWidget>("DBEdit7");
    auto* multa = e().component<QWidget>("dbMultaPerc");
    valor->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(e().activeControl(), valor);
    e().GeraCustoTituloPagar();
    QApplication::processEvents();
    EXPECT_EQ(e().activeControl(), multa);
    e().hide();
}

// Generating the lines of an invoice's title saves the title before its value is written: a
// value another workstation stored after this one read the title refuses the save, and what
// the other stored stays.
TEST_F(RateioTitulo, GerarLinhasNaoSobrescreveOValorGravadoPorOutraEstacao)
{
    ASSERT_FALSE(q().fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).isNull());
    conn().execute("UPDATE korva.config_korva SET data_sistema_custo_ne = :1", {QDate(2000, 1, 1).startOfDay()});
    q().cancel();
    abre(k);
    const double lido = q().fieldByName(QStringLiteral("VALOR")).asFloat();
    auto outra = bizdb.openAnother();
    outra->execute("UPDATE korva_fin.titulo_pagar SET valor = :1 WHERE sequencial_titulo_pagar = :2", {lido + 11, k});
    q().fieldByName(QStringLiteral("VALOR")).setAsFloat(lido + 5);
    const QString erro = erroDe([&] { e().GeraCustoTituloPagar(); });
    EXPECT_TRUE(erro.contains(QStringLiteral("alterado por outro usuário"))) << erro.toStdString();
    EXPECT_DOUBLE_EQ(conn().scalar("SELECT valor FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1", {k}).toDouble(), lido + 11);
    EXPECT_DOUBLE_EQ(q().fieldByName(QStringLiteral("VALOR")).asFloat(), lido + 5) << "the typing stays on screen";
}
