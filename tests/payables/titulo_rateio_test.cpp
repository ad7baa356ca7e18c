// The cost lines of a payable title on the demo database: the checks of the unified chart
// of accounts, the minimum due period of the line's account and the distribution tables.
#include "payables/janelas/U_Titulo_Pagar.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe_Custo.h"
#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ScriptedDialogs.h"
#include "shell/C_PesquisaGlobal5.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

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
        e().MainTable = &q();
        e().AbreCustos();
        q().edit();
    }
    // Both editors as the unified chart (1) or the commitments by cost object (0) open them.
    void plano(int unificado)
    {
        e().plano_contas_unificado = unificado;
        e().F_Titulo_Pagar_Detalhe_Custo->plano_contas_unificado = unificado;
    }
    db::Query& q() { return lista->Q_TituloPagar; }
    db::Query& l() { return e().Q_Custo_Titulo_Pagar; }
    TF_Titulo_Pagar_Detalhe& e() { return *lista->F_Titulo_Pagar_Detalhe; }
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
        return d.Query->locate(d.Query->field(0).fieldName(), 1) ? ModalResult::Ok : ModalResult::Cancel;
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
        EXPECT_EQ(e().component<platform::ui::Grid>("DBGrid2")->column(QStringLiteral("CODIGO_EMPENHO"))->caption, unificado ? "Conta Contábil" : "Empenho");
    }
}

} // namespace
