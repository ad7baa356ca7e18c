// The invoice editor's financial distribution and its commission and freight closing links,
// on the demo database: a new row takes what is left, the invoice's value is a ceiling, the
// unified and separate chart rules, the rights to change and delete rows (also with
// approved titles), rows made from the items, the accounts the related documents leave
// open, and the closings a supplier may invoice.
#include "incoming_invoice/titulos/AbaTitulosPagar.h"
#include "incoming_invoice/EditorSemTela.h"
#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/titulos/NotaEntradaComissao.h"
#include "incoming_invoice/NotaEntradaContasReferenciadas.h"
#include "incoming_invoice/titulos/NotaEntradaCusto.h"
#include "incoming_invoice/NotaEntradaPesquisa.h"
#include "incoming_invoice/titulos/U_Nota_Entrada_Detalhe_Custo_Novo.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"
#include "shell/C_PesquisaGlobal.h"
#include "shell/C_PesquisaGlobal2.h"
#include "shell/C_PesquisaGlobal5.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/incoming_invoice/EditorDaLista.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace tui = korva::test::ui;
using platform::ui::Form;
using platform::ui::ModalResult;
using platform::ui::MsgKind;

namespace {

// Fixture for the tests on the editor's distribution, titles and commission tabs. It adds to the
// list fixture the tab registrations, a search window for the lookups and the name of the
// session's user, and its helpers go from an invoice number to a key, from the key to an open
// editor, and from the editor to its cost tab.
class EditorFinanceiro : public korva::test::EditorDaLista {
protected:
    // The tabs have to be registered before an editor exists, because the tests later ask each
    // editor for its own tab through DoEditor.
    void antesDaLista() override
    {
        AbaTitulosPagar::Registra();
        AbaCustoNota::Registra();
        AbaComissaoNota::Registra();
    }
    void SetUp() override
    {
        // A fatal failure in the base set-up ends this one here, so the window and the user are
        // not prepared on a fixture that was left half built.
        ASSERT_NO_FATAL_FAILURE(EditorDaLista::SetUp());
        // The window is made only when the global pointer is empty, and both assignments hang on
        // the same condition through the comma. A window that someone else put there is used as it
        // is and stays that owner's.
        if (!F_PesquisaGlobal5)
            pesquisa = std::make_unique<TF_PesquisaGlobal5>(nullptr), F_PesquisaGlobal5 = pesquisa.get();
        // USER is the name the session is logged in under; direitos() finds the employee row by
        // it, so the rights a test sets are those of the user the editor runs as.
        usuario = conn().scalar("SELECT USER FROM dual").toString();
    }
    void TearDown() override
    {
        // The base goes down first, while the search window still exists. The global is then
        // cleared only if it points to this fixture's window, since that window dies with the
        // fixture object and the pointer would be left dangling for the next test.
        EditorDaLista::TearDown();
        if (F_PesquisaGlobal5 == pesquisa.get())
            F_PesquisaGlobal5 = nullptr;
    }
    // Tests name invoices by their number in company 1, while the helpers and the SQL work by key;
    // the result of this lookup is what naNota() and linhas() expect.
    qint64 chave(int numero)
    {
        return conn().scalar("SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada WHERE codigo_empresa = 1"
                             " AND nota_entrada = :1", {numero}).toLongLong();
    }
    TF_Nota_Entrada_Detalhe_Novo& naNota(qint64 k) { return editorNaNota(k); }
    // Tests reach the tab through here rather than by DoEditor so that ativaDesativaTela(true) has
    // already run on it when they click its handlers.
    AbaCustoNota& custo(TF_Nota_Entrada_Detalhe_Novo& e)
    {
        AbaCustoNota* a = AbaCustoNota::DoEditor(e);
        EXPECT_NE(a, nullptr);
        a->ativaDesativaTela(true);
        return *a;
    }
    // Writes the stored rows as "commitment/cost object:value", in the order of their ids, so one
    // string comparison covers count, order and content. A row of 600 on 4203 without cost object
    // reads "4203/-:600"; the NVL dash keeps a null visible. It reads the table, so rows still
    // pending in the editor's query do not show.
    QString linhas(qint64 k)
    {
        return conn().scalar("SELECT LISTAGG(NVL(codigo_empenho, '-') || '/' || NVL(TO_CHAR(codigo_objeto_custo), '-') || ':' || valor, ' ')"
                             " WITHIN GROUP (ORDER BY id_nota_entrada_custo) FROM korva_mat.nota_entrada_custo"
                             " WHERE sequencial_nota_entrada = :1", {k}).toString();
    }
    // Commitment and account 3103 of company 1, open to cost objects 10 and 12 (inactive).
    void contaDeDoisObjetos()
    {
        conn().execute("INSERT INTO korva_ger.empenho (codigo_empenho, descricao, ativo, tipo_empenho_financeiro, codigo_grupo_empenho)"
                       " VALUES ('3103', 'FRETES SOBRE COMPRAS', 1, 1, 1)");
        conn().execute("INSERT INTO korva_fis.conta_contabil (codigo_empresa, conta, descricao, possui_centro_custo)"
                       " VALUES (1, '3103', 'FRETES SOBRE COMPRAS', 1)");
        // Two links, not one, are what matters here: an account open to a single cost object
        // imposes that object on the row, while one open to two has to check the object the row
        // brings.
        conn().execute("INSERT INTO korva_fis.conta_contabil_objeto_custo (codigo_empresa, conta, codigo_objeto_custo) VALUES (1, '3103', 10)");
        conn().execute("INSERT INTO korva_fis.conta_contabil_objeto_custo (codigo_empresa, conta, codigo_objeto_custo) VALUES (1, '3103', 12)");
    }
    // Each right is 1 to grant and 0 to deny, written on the employee row of the session's user.
    // The rights test calls this before it opens the editor for the case.
    void direitos(int alterar, int excluir)
    {
        conn().execute("UPDATE korva_rh.funcionario SET alterar_distribuicao = :1, permite_excluir_distrib_fin = :2"
                       " WHERE username = :3", {alterar, excluir, usuario});
    }
    // Holds a window only when SetUp found the global empty; otherwise it stays null and TearDown
    // leaves the foreign window in place.
    std::unique_ptr<TF_PesquisaGlobal5> pesquisa;
    QString usuario;
};

} // namespace

// Follows one added row from the button to the table: the dialog is opened with the remainder
// filled in, the script acts as the user inside it, and a second click finds nothing left to share
// out.
TEST_F(EditorFinanceiro, NovaLinhaTomaORestanteDaNota)
{
    const qint64 k = chave(4148);
    // The invoice already holds rows of 100 and 300, so a total of 1000 leaves the 600 that the
    // new row must propose.
    conn().execute("UPDATE korva_mat.nota_entrada SET valor_total = 1000 WHERE sequencial_nota_entrada = :1", {k});
    TF_Nota_Entrada_Detalhe_Novo& e = naNota(k);
    AbaCustoNota& a = custo(e);
    EXPECT_EQ(a.Q_DistribuicaoCusto.recordCount(), 2);
    EXPECT_DOUBLE_EQ(a.Q_Total_Custo.fieldByName(QStringLiteral("A_DISTRIBUIR")).asFloat(), 600);
    // The script has to be in place before the button is clicked, because the click opens the
    // dialog and the script runs inside that call. Its return value is the dialog's modal result.
    tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Custo_Novo"), [&](Form& f) {
        auto& dlg = static_cast<TF_Nota_Entrada_Detalhe_Custo_Novo&>(f);
        dlg.FormShow();
        dlg.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(tui::captionFaults(dlg), QStringList()) << "captions whole and apart from their values";
        platform::db::Query& q = a.Q_DistribuicaoCusto;
        EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("VALOR")).asFloat(), 600);
        EXPECT_EQ(q.fieldByName(QStringLiteral("ORIGEM")).asString(), QStringLiteral("M"));
        // unified chart: the account without cost centre takes no cost object
        EXPECT_EQ(dlg.component<platform::ui::Label>(QStringLiteral("lbEmpenho"))->text(), QStringLiteral("Conta Contábil"));
        // isVisibleTo asks whether the panel would show within the dialog, so the answer depends
        // on the panel's own state and that of its parents below the dialog, not on the dialog
        // being on screen.
        EXPECT_FALSE(dlg.component<platform::ui::Panel>(QStringLiteral("Panel1"))->isVisibleTo(&dlg));
        q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setAsString(QStringLiteral("4203"));
        // The exit handler is called directly, as if the user had left the commitment box. Account
        // 4203 has no cost centre, so the cost object must end up null and its search button off.
        dlg.DBEdit2Exit();
        EXPECT_TRUE(q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).isNull());
        EXPECT_FALSE(dlg.component<platform::ui::SpeedButton>(QStringLiteral("b_ObjetoCusto"))->isEnabled());
        dlg.B_GravaClick();
        return ModalResult::Ok;
    });
    a.b_AdicionaCustoClick();
    // The new row comes last because linhas() orders by id, and 100 + 300 + 600 closes the total
    // of 1000, which is why the amount left to distribute is zero on the next check.
    EXPECT_EQ(linhas(k), QStringLiteral("3101/10:100 3102/10:300 4203/-:600"));
    EXPECT_DOUBLE_EQ(a.Q_Total_Custo.fieldByName(QStringLiteral("A_DISTRIBUIR")).asFloat(), 0);
    // With nothing left, the button warns and then raises Abort instead of opening the dialog. The
    // expected warning is queued first, since it is answered while the click is still running.
    tui::dialogs().expect(MsgKind::Warning, "Não há mais Saldo a ser Distribuído!!!");
    EXPECT_THROW(a.b_AdicionaCustoClick(), platform::db::Abort);
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

// An editor nobody sees reads the distribution and its total only when it is shown; once
// shown it looks like the editor built on screen (the rows, the total, the grid's columns and
// the titles' buttons the total decides).
TEST_F(EditorFinanceiro, EditorSemTelaLeADistribuicaoAoSerMostrado)
{
    // A snapshot of what the distribution shows, kept as plain values so that it can be compared
    // after the first editor has given way to the second.
    struct Tela {
        QStringList linhas;
        QString aDistribuir;
        QString colunaEmpenho;
        QList<bool> botoes;   // distribution add, delete; titles add, delete
    };
    auto tela = [](TF_Nota_Entrada_Detalhe_Novo& e) {
        Tela t;
        AbaCustoNota& a = *AbaCustoNota::DoEditor(e);
        platform::db::Query& q = a.Q_DistribuicaoCusto;
        // An unread query is marked with a text of its own, so it cannot be mistaken for a
        // distribution that was read and has no rows.
        if (!q.active()) t.linhas << QStringLiteral("(not read)");
        else for (q.first(); !q.eof(); q.next()) t.linhas << q.fieldByName(QStringLiteral("VALOR")).asString();
        t.aDistribuir = a.Q_Total_Custo.active() ? a.Q_Total_Custo.fieldByName(QStringLiteral("A_DISTRIBUIR")).asString()
                                                 : QStringLiteral("(not read)");
        t.colunaEmpenho = a.view_DistribuicaoCusto->column(QStringLiteral("DESCRICAO_EMPENHO"))->caption;
        AbaTitulosPagar& titulos = *AbaTitulosPagar::DoEditor(e);
        t.botoes = {a.b_AdicionaCusto->isEnabled(), a.b_ExcluiCusto->isEnabled(), titulos.b_add_vencimento->isEnabled(),
                    titulos.b_exclui_vencimento->isEnabled()};
        return t;
    };
    // Events are processed between showing and reading, so that work the first show has left in
    // the event queue is done before the snapshot is taken. The editor is hidden again but not
    // closed.
    auto mostra = [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        e.show();
        QCoreApplication::processEvents();
        const Tela t = tela(e);
        e.hide();
        return t;
    };
    const qint64 k = chave(4148);
    // The editor built on screen comes first and gives the reference. The size check after it
    // keeps the comparison from passing because both editors are empty.
    const Tela esperada = mostra(naNota(k));
    ASSERT_EQ(esperada.linhas.size(), 2);

    platform::db::Query& q = lista->Q_Nota_Entrada();
    // The list's header query is narrowed to the one invoice; the unseen editor is then built on
    // that same query, and a result other than 1 stops the test before it does so.
    ASSERT_EQ(korva::test::abreSoANota(q, double(k)), 1);
    std::unique_ptr<TF_Nota_Entrada_Detalhe_Novo> e = korva::test::editorSemTelaNaNota(*lista, q);
    // Before the first show neither query is open and the group's widgets do not exist, so the
    // view and button pointers are still null.
    EXPECT_FALSE(AbaCustoNota::DoEditor(*e)->Q_DistribuicaoCusto.active());
    EXPECT_FALSE(AbaCustoNota::DoEditor(*e)->Q_Total_Custo.active());
    EXPECT_EQ(AbaCustoNota::DoEditor(*e)->view_DistribuicaoCusto, nullptr) << "the group is built at the first show";
    EXPECT_EQ(AbaCustoNota::DoEditor(*e)->b_AdicionaCusto, nullptr);
    // Both calls must cope with the null widgets. No dialog is scripted at this point, so the add
    // button's handler has to return without opening one.
    AbaCustoNota::DoEditor(*e)->ativaDesativaTela(true);
    AbaCustoNota::DoEditor(*e)->b_AdicionaCustoClick();   // nothing to click yet: no dialog

    const Tela mostrada = mostra(*e);
    EXPECT_EQ(mostrada.linhas, esperada.linhas);
    EXPECT_EQ(mostrada.aDistribuir, esperada.aDistribuir);
    EXPECT_EQ(mostrada.colunaEmpenho, esperada.colunaEmpenho);
    EXPECT_EQ(mostrada.botoes, esperada.botoes);
    // The editor was made on the list's own query, so it is destroyed first, and an edit still
    // open on that query is cancelled afterwards. The list then goes to TearDown out of edit
    // state.
    e.reset();
    if (q.isEditing()) q.cancel();
}

// An editor nobody sees, once shown, shows what an editor built on screen shows on the same
// invoice: every widget in its place, enabled or not, with its text.
TEST_F(EditorFinanceiro, EditorSemTelaMostradoComoOConstruidoNaTela)
{
    // Only the distribution's group box is described, after the events of the first show have run.
    // The description is a list of texts, so it survives the editor being hidden and replaced.
    const auto mostra = [](TF_Nota_Entrada_Detalhe_Novo& e) {
        e.show();
        QCoreApplication::processEvents();
        const QStringList t = korva::test::telaDaJanela(*e.component<platform::ui::GroupBox>("GrCusto"));
        e.hide();
        return t;
    };
    const qint64 k = chave(4148);
    const QStringList esperada = mostra(naNota(k));
    // Guards the two loops below: with an almost empty reference they would have little to compare
    // and could pass without showing anything.
    ASSERT_GT(esperada.size(), 20);
    platform::db::Query& q = lista->Q_Nota_Entrada();
    ASSERT_EQ(korva::test::abreSoANota(q, double(k)), 1);
    std::unique_ptr<TF_Nota_Entrada_Detalhe_Novo> e = korva::test::editorSemTelaNaNota(*lista, q);
    const QStringList mostrada = mostra(*e);
    // The lists are compared in both directions so that a failure names the widget line that is
    // missing or extra. Order and repeated lines play no part in the comparison.
    for (const QString& l : esperada)
        EXPECT_TRUE(mostrada.contains(l)) << "missing: " << l.toStdString();
    for (const QString& l : mostrada)
        EXPECT_TRUE(esperada.contains(l)) << "extra: " << l.toStdString();
    e.reset();
    if (q.isEditing()) q.cancel();
}

// The distribution grid by the chart of accounts: under the unified chart the commitment
// column reads "Conta Contábil" and the account columns hide; otherwise "Empenho" and they show.
TEST_F(EditorFinanceiro, ColunasDaDistribuicaoPeloPlanoDeContas)
{
    const qint64 k = chave(4148);
    for (int unificado : {1, 0}) {
        SCOPED_TRACE(unificado);
        // The chart setting is changed before the editor is opened on the invoice, so each round
        // builds its grid under the setting it is to check.
        conn().execute("UPDATE korva.config_korva SET plano_contas_unificado = :1", {unificado});
        AbaCustoNota& a = custo(naNota(k));
        const platform::ui::GridColumn* empenho = a.view_DistribuicaoCusto->column(QStringLiteral("DESCRICAO_EMPENHO"));
        EXPECT_EQ(empenho->caption, unificado ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
        for (const char* campo : {"CONTA", "DESCRICAO_CONTA_CONTABIL"})
            EXPECT_EQ(a.view_DistribuicaoCusto->column(QString::fromLatin1(campo))->visible, unificado == 0) << campo;
        // Ends the header's edit before the next round changes the setting and opens the editor on
        // the same invoice again.
        F_Nota_Entrada_Detalhe_Novo->Cabecalho()->cancel();
    }
}

TEST_F(EditorFinanceiro, DistribuicaoAcimaDoValorDaNotaAceitaETitulosFicamTravados)
{
    // The invoice is worth 1000.00 and holds 400.00 already. Each row is accepted on its own,
    // whatever the sum: what is left to distribute goes below zero and, with the cost system
    // in force, the title buttons stay off until the rows sum to the invoice's value again.
    struct Caso {
        double valor;
        double aDistribuir;   // after the row is stored
    };
    // The amounts left run on from one case to the next, because the rows stay stored: 1000 - 400
    // - 600 = 0, then 0 - 0.01 = -0.01, then -0.01 - 1000 = -1000.01. Reordering the cases changes
    // the expected values.
    const Caso casos[] = {{600, 0}, {0.01, -0.01}, {1000, -1000.01}};
    const qint64 k = chave(4148);
    conn().execute("UPDATE korva_mat.nota_entrada SET valor_total = 1000 WHERE sequencial_nota_entrada = :1", {k});
    // A start date 400 days back puts the cost system in force, without which the title buttons
    // would not depend on the amount left.
    conn().execute("UPDATE korva.config_korva SET data_sistema_custo_ne = TRUNC(SYSDATE) - 400");
    TF_Nota_Entrada_Detalhe_Novo& e = naNota(k);
    AbaCustoNota& a = custo(e);
    AbaTitulosPagar* t = AbaTitulosPagar::DoEditor(e);
    ASSERT_NE(t, nullptr);
    platform::db::Query& q = a.Q_DistribuicaoCusto;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        q.append();
        q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setAsString(QStringLiteral("4203"));
        q.fieldByName(QStringLiteral("CONTA")).setAsString(QStringLiteral("4203"));
        q.fieldByName(QStringLiteral("VALOR")).setAsFloat(c.valor);
        ASSERT_NO_THROW(q.post());
        // The row is posted into the query, written to the table and then marked as committed.
        // AbreTotal comes after that because the total is read from what the table holds, not from
        // pending rows.
        q.applyUpdates();
        q.commitUpdates();
        a.AbreTotal();
        // The sums involve 0.01, which has no exact binary form, so the amount is compared within
        // a tolerance. The button check below can use plain equality because it tests the literal
        // in the case table.
        EXPECT_NEAR(a.Q_Total_Custo.fieldByName(QStringLiteral("A_DISTRIBUIR")).asFloat(), c.aDistribuir, 0.001);
        // Two conditions switch the button on: nothing left to distribute, and no ICMS credit for
        // permanent assets on the invoice. The second is read from the editor so that the test
        // does not assume it.
        EXPECT_EQ(t->b_add_vencimento->isEnabled(), c.aDistribuir == 0 && e.v_credito_icms_ativo_permanente() == 0);
    }
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

// The row dialog's three searches (separate charts) are searches by column with the field and
// operator bar: each offers the rows of the invoice's company and user and writes the choice
// into its field.
TEST_F(EditorFinanceiro, PesquisasDaLinhaPorColunaGravamOEscolhido)
{
    // Each case holds the click as a pointer to member, so one loop can drive the three searches
    // and compare the picked value with the field that search is meant to fill.
    struct Caso {
        const char* nome;
        void (TF_Nota_Entrada_Detalhe_Custo_Novo::*clique)();
        const char* campo;
        const char* marca;      // the screen tag of the statement, when it has one
        const char* escolhido;  // the value the first row gives
    };
    const Caso casos[] = {
        {"empenho", &TF_Nota_Entrada_Detalhe_Custo_Novo::b_empenhoClick, "CODIGO_EMPENHO", "/*PRG# 7093*/", nullptr},
        {"objeto de custo", &TF_Nota_Entrada_Detalhe_Custo_Novo::b_ObjetoCustoClick, "CODIGO_OBJETO_CUSTO", "", nullptr},
        {"conta contabil", &TF_Nota_Entrada_Detalhe_Custo_Novo::b_ContaContabilClick, "CONTA", "", nullptr},
    };
    std::unique_ptr<TF_PesquisaGlobal2> p;
    if (!F_PesquisaGlobal2) p = std::make_unique<TF_PesquisaGlobal2>(nullptr), F_PesquisaGlobal2 = p.get();
    const qint64 k = chave(4148);
    TF_Nota_Entrada_Detalhe_Novo& e = naNota(k);
    AbaCustoNota& a = custo(e);
    TF_Nota_Entrada_Detalhe_Custo_Novo& dlg = a.Detalhe();
    // The chart mode is set on the dialog itself and does not depend on the configuration of the
    // demo database; the account search belongs to separate charts.
    dlg.setPlano_contas_unificado(0);
    dlg.setVchecaFormShow(false);   // the exits after a choice are not under test here
    platform::db::Query& q = a.Q_DistribuicaoCusto;
    q.append();
    // The pending row gets a commitment before the searches run, so each one starts from a row on
    // 3101.
    q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setAsString(QStringLiteral("3101"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        bool aberta = false;
        QString primeiro;
        tui::modal().when(QStringLiteral("F_PesquisaGlobal2"), [&](Form& f) {
            auto& d = static_cast<TF_PesquisaGlobal2&>(f);
            aberta = true;
            EXPECT_TRUE(d.findChild<platform::ui::Button*>(QStringLiteral("B_Pesquisa"))->isVisibleTo(&d)) << "the bar's search button";
            EXPECT_TRUE(d.Query().sql().text().contains(QString::fromLatin1(c.marca)));
            // first() leaves the cursor on the first offered row, and answering Ok takes the row
            // under the cursor. That is why the script notes the value from this position.
            d.Query().first();
            EXPECT_FALSE(d.Query().eof()) << "rows offered";
            // The value to be written sits in the first column of the account search and in the
            // second column of the other two.
            primeiro = d.Query().field(c.clique == &TF_Nota_Entrada_Detalhe_Custo_Novo::b_ContaContabilClick ? 0 : 1).asString();
            return ModalResult::Ok;
        });
        (dlg.*c.clique)();
        EXPECT_TRUE(aberta);
        // An empty choice would equal an empty field and let the next check pass although nothing
        // had been written, so the noted value must not be empty.
        EXPECT_FALSE(primeiro.isEmpty());
        EXPECT_EQ(q.fieldByName(QString::fromLatin1(c.campo)).asString(), primeiro);
        // The commitment search overwrites the row's commitment with whatever came first. It is
        // put back to 3101 so that the later searches start from the same row whatever the first
        // one picked.
        if (q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).asString() != QLatin1String("3101"))
            q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setAsString(QStringLiteral("3101"));
    }
    q.cancel();
    // The window belongs to this function and dies at its end, so the global must let go of it
    // first, unless it was pointing to another window all along.
    if (F_PesquisaGlobal2 == p.get()) F_PesquisaGlobal2 = nullptr;
}

// Posts one row per case straight into the query, without showing the dialog, and looks at what
// the checks on posting do: store the row, correct its cost object, or refuse it with a message.
TEST_F(EditorFinanceiro, RegrasDoPlanoUnificadoEDoSeparado)
{
    struct Caso {
        const char* nome;
        int unificado;
        const char* empenho;
        QVariant objeto;
        MsgKind tipo;
        const char* mensagem;   // empty: the row is stored with `guardado` as its cost object
        QVariant guardado;
    };
    // Under the unified chart the account decides: 3101 is open to object 10 alone, so a row that
    // brings 11 is stored with 10, and 4203 has no cost centre, so its object is cleared. 3103 has
    // two objects, neither of them 11, so nothing can be imposed and the row is refused. Under
    // separate charts the pair of commitment and object must itself be allowed.
    const Caso casos[] = {
        {"unificado: objeto da conta", 1, "3101", 10, MsgKind::Information, "", 10},
        {"unificado: conta de um so objeto impoe o seu", 1, "3101", 11, MsgKind::Information, "", 10},
        {"unificado: conta sem centro de custo limpa o objeto", 1, "4203", 10, MsgKind::Information, "", QVariant()},
        {"unificado: objeto fora da conta", 1, "3103", 11, MsgKind::Error,
         "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! ", {}},
        {"unificado: conta com filhas", 1, "3102", QVariant(), MsgKind::Error, "Conta Contábil não é do último nível !", {}},
        {"separado: objeto do empenho", 0, "3101", 10, MsgKind::Information, "", 10},
        {"separado: objeto fora do empenho", 0, "4203", 10, MsgKind::Warning,
         "Objeto Custo e Empenho não cadastrados ou não permitido para o usuário!", {}},
        {"grupo que nao e de despesas", 0, "9001", QVariant(), MsgKind::Error,
         "O empenho deve pertencer a um grupo de empenho do tipo 'Despesas' ou 'Não Operacionais' !", {}},
    };
    // The existing commitments do not serve for the last case, so it gets a group of type 'R' and
    // a commitment 9001 in it, which the rule on expense and non-operating groups must refuse.
    conn().execute("INSERT INTO korva_ger.grupo_empenho (codigo_grupo_empenho, descricao, tipo) VALUES (9, 'RECEITAS', 'R')");
    conn().execute("INSERT INTO korva_ger.empenho (codigo_empenho, descricao, ativo, tipo_empenho_financeiro, codigo_grupo_empenho)"
                   " VALUES ('9001', 'VENDA DE SEBO', 1, 1, 9)");
    // an account open to two cost objects, neither of them 11
    contaDeDoisObjetos();
    const qint64 k = chave(4148);
    conn().execute("UPDATE korva_mat.nota_entrada SET valor_total = 10000 WHERE sequencial_nota_entrada = :1", {k});
    TF_Nota_Entrada_Detalhe_Novo& e = naNota(k);
    AbaCustoNota& a = custo(e);
    platform::db::Query& q = a.Q_DistribuicaoCusto;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The checks that run on posting follow the mode held by the dialog object, even though
        // the dialog is never shown here. Setting it per case switches the rules without opening
        // the editor again.
        a.Detalhe().setPlano_contas_unificado(c.unificado);
        q.append();
        q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setAsString(QString::fromLatin1(c.empenho));
        // Under the unified chart commitment and account share one code, so the row carries it
        // twice. Under separate charts the account is left blank.
        if (c.unificado == 1) q.fieldByName(QStringLiteral("CONTA")).setAsString(QString::fromLatin1(c.empenho));
        q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(c.objeto);
        q.fieldByName(QStringLiteral("VALOR")).setAsFloat(10);
        if (*c.mensagem == 0) {
            EXPECT_NO_THROW(q.post());
            // Both sides are compared as text, so a null cost object and the null expected for
            // 4203 both become empty strings and match.
            EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value().toString(), c.guardado.toString());
        } else {
            tui::dialogs().expect(c.tipo, c.mensagem);
            // The refusal shows its message and raises Abort out of post(), which leaves the new
            // row in edit. The cancel that follows discards it.
            EXPECT_THROW(q.post(), platform::db::Abort);
            q.cancel();
        }
        // Drops the row that was accepted but not yet written, so no case leaves anything in the
        // table and each starts from the invoice's stored rows.
        q.cancelUpdates();
        EXPECT_TRUE(tui::dialogs().allAnswered());
    }
}

TEST_F(EditorFinanceiro, ObjetoForaDoUsuarioSegueAContaLidaDoCabecalho)
{
    // Account 3103 is open to cost objects 10 and 12 (12 inactive, none of the user's): a row
    // on it with object 12 is refused by the header account's rule as the editor's account
    // check last read it, not by the header's commitment read again.
    contaDeDoisObjetos();
    struct Caso {
        const char* nome;
        const char* lida;   // the header commitment the editor's account check read last
        MsgKind tipo;
        const char* mensagem;
    };
    // Both cases post the same row, 3103 with object 12, under the same header commitment 3103;
    // they differ in the account the editor checked last. If the header were read again on
    // posting, the second case would give the first one's message.
    const Caso casos[] = {
        {"conta lida com dois objetos", "3103", MsgKind::Warning,
         "Objeto Custo e Conta Contábil não cadastrados ou não permitido para o usuário!"},
        // the row passes the user's step and meets the account's own rule
        {"conta lida com um so objeto", "3101", MsgKind::Error, "Objeto de Custo não permitido para esta Conta Contábil!"},
    };
    const qint64 k = chave(4148);
    conn().execute("UPDATE korva_mat.nota_entrada SET valor_total = 10000, codigo_empenho = '3103' WHERE sequencial_nota_entrada = :1",
                   {k});
    TF_Nota_Entrada_Detalhe_Novo& e = naNota(k);
    AbaCustoNota& a = custo(e);
    platform::db::Query& q = a.Q_DistribuicaoCusto;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        a.Detalhe().setPlano_contas_unificado(1);
        // Leaves the account data in the editor as the user's last check would. The count of cost
        // objects it finds, 2 for 3103 and 1 for 3101, is what the row's check goes by.
        e.verifica_conta_contabil(QString::fromLatin1(c.lida));
        EXPECT_EQ(e.Q_ContaContabil().possui_objeto_custo, QLatin1String(c.lida) == QLatin1String("3103") ? 2 : 1);
        q.append();
        q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setAsString(QStringLiteral("3103"));
        q.fieldByName(QStringLiteral("CONTA")).setAsString(QStringLiteral("3103"));
        q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setAsFloat(12);
        q.fieldByName(QStringLiteral("VALOR")).setAsFloat(10);
        tui::dialogs().expect(c.tipo, c.mensagem);
        EXPECT_THROW(q.post(), platform::db::Abort);
        q.cancel();
        q.cancelUpdates();
        EXPECT_TRUE(tui::dialogs().allAnswered());
    }
}

// Checks changing and deleting under one set of rights per case. The rows and titles are rebuilt
// each time, because a case that may delete really does remove its row.
TEST_F(EditorFinanceiro, DireitosDeAlterarEExcluirComTitulosAprovados)
{
    struct Caso {
        const char* nome;
        int alterar, excluir;
        bool aprovacao;
        const char* aprovado;   // approval state of the invoice's second title (the first is open)
        const char* origem;
        const char* naAlteracao;   // empty: the dialog opens
        const char* naExclusao;    // empty: the row is deleted
    };
    // The first case and the one with the approved title differ in the change right alone: with
    // the distribution right in both, it is that right which lifts the lock of approved or
    // endorsed titles. Without the distribution right neither action is allowed, even when the
    // change right is granted.
    const Caso casos[] = {
        {"pode tudo", 1, 1, true, "A", "M", "", ""},
        // the distribution right (PERMITE_EXCLUIR_DISTRIB_FIN) allows changing as deleting
        {"alterar com o direito da distribuicao", 0, 1, false, "N", "M", "", ""},
        {"sem o direito da distribuicao", 1, 0, false, "N", "M",
         "Usuário não possui permissão para alterar a Distribuição Financeira !",
         "Usuário não possui permissão para excluir a Distribuição Financeira !"},
        {"titulo aprovado que nao e o corrente", 0, 1, true, "A", "M",
         "Usuário não possui permissão para alterar a Distribuição Financeira de Títulos Aprovados ou Vistados !",
         "Usuário não possui permissão para excluir a Distribuição Financeira de Títulos Aprovados ou Vistados !"},
        {"titulo vistado", 0, 1, true, "V", "M",
         "Usuário não possui permissão para alterar a Distribuição Financeira de Títulos Aprovados ou Vistados !",
         "Usuário não possui permissão para excluir a Distribuição Financeira de Títulos Aprovados ou Vistados !"},
        {"titulo de origem P nao bloqueia", 0, 1, true, "A", "P", "", ""},
        {"sem aprovacao de pagamento", 0, 1, false, "A", "M", "", ""},
    };
    const qint64 k = chave(4148);
    conn().execute("UPDATE korva_mat.nota_entrada SET valor_total = 1000 WHERE sequencial_nota_entrada = :1", {k});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conn().execute("DELETE FROM korva_fin.titulo_pagar WHERE sequencial_nota_entrada = :1", {k});
        // Rows typed by hand go, including what an earlier case left behind; the item row
        // 3102/10:300 has another origin and stays. With the 50 on 4203 added next, each case
        // begins with exactly those two rows.
        conn().execute("DELETE FROM korva_mat.nota_entrada_custo WHERE sequencial_nota_entrada = :1 AND origem = 'M'", {k});
        conn().execute("INSERT INTO korva_mat.nota_entrada_custo (id_nota_entrada_custo, sequencial_nota_entrada, codigo_empenho,"
                       " codigo_conta_contabil, valor, origem) VALUES (korva_mat.sq_nota_entrada_custo.NEXTVAL, :1, '4203', '4203', 50, 'M')",
                       {k});
        // The first title always stays at 'N' and the second takes the state of the case, so a
        // check that looked at one title only would miss the approval.
        for (int t = 0; t < 2; ++t)
            conn().execute("INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor,"
                           " sequencial_nota_entrada, numero_titulo, data_emissao, data_vencimento, valor, situacao_aprovacao, origem)"
                           " VALUES (korva_fin.sq_titulo_pagar.NEXTVAL, 1, 101, :1, :2, TRUNC(SYSDATE), TRUNC(SYSDATE) + 30, 100, :3, :4)",
                           {k, QStringLiteral("T%1").arg(t), t == 0 ? QStringLiteral("N") : QString::fromLatin1(c.aprovado),
                            QString::fromLatin1(c.origem)});
        conn().execute("UPDATE korva.config_korva SET aprovacao_pagamento = :1", {c.aprovacao ? 1 : 0});
        // Rights and approval setting are both stored before the editor is opened, so the editor
        // works from the values of this case.
        direitos(c.alterar, c.excluir);
        TF_Nota_Entrada_Detalhe_Novo& e = naNota(k);
        AbaCustoNota& a = custo(e);
        platform::db::Query& q = a.Q_DistribuicaoCusto;
        ASSERT_TRUE(q.locate(QStringLiteral("CODIGO_EMPENHO"), QStringLiteral("4203")));
        bool abriu = false;
        if (*c.naAlteracao == 0) {
            tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Custo_Novo"), [&](Form&) {
                abriu = true;
                // Cancel closes the dialog without a change, so the deletion below meets the same
                // row.
                return ModalResult::Cancel;
            });
            a.b_ModificaCustoClick();
            EXPECT_TRUE(abriu);
        } else {
            tui::dialogs().expect(MsgKind::Information, c.naAlteracao);
            EXPECT_THROW(a.b_ModificaCustoClick(), platform::db::Abort);
            EXPECT_FALSE(abriu);
        }
        // The row is looked up again because the attempt to change it may have moved the cursor,
        // and the scroll handler is called by hand so that the tab's state follows the row found.
        ASSERT_TRUE(q.locate(QStringLiteral("CODIGO_EMPENHO"), QStringLiteral("4203")));
        a.Q_DistribuicaoCustoAfterScroll();
        if (*c.naExclusao == 0) {
            tui::dialogs().expect(MsgKind::Confirmation, "Deseja excluir registro?").answer(ModalResult::Yes);
            a.b_ExcluiCustoClick();
            EXPECT_EQ(linhas(k), QStringLiteral("3102/10:300"));
        } else {
            // A refusal is an information message followed by Abort, and the row must still be in
            // the table afterwards. The deletion that is allowed asks for confirmation first.
            tui::dialogs().expect(MsgKind::Information, c.naExclusao);
            EXPECT_THROW(a.b_ExcluiCustoClick(), platform::db::Abort);
            EXPECT_EQ(linhas(k), QStringLiteral("3102/10:300 4203/-:50"));
        }
        EXPECT_TRUE(tui::dialogs().allAnswered());
        e.MainTable()->cancel();
    }
}

// Rows that come from the items are locked in the invoice, with one of two messages: one sends the
// user to the item's distribution, the other to the material's settings when no item uses the
// row's commitment.
TEST_F(EditorFinanceiro, LinhasDaDistribuicaoDosItensNaoSaoAlteradasNaNota)
{
    const qint64 k = chave(4148);
    TF_Nota_Entrada_Detalhe_Novo& e = naNota(k);
    AbaCustoNota& a = custo(e);
    platform::db::Query& q = a.Q_DistribuicaoCusto;
    // the typed row to account 3101: no item row uses it
    ASSERT_TRUE(q.locate(QStringLiteral("CODIGO_EMPENHO"), QStringLiteral("3101")));
    // locate() places the cursor and the scroll handler then sets the buttons for that row, so it
    // has to run before they are checked.
    a.Q_DistribuicaoCustoAfterScroll();
    EXPECT_TRUE(a.b_ExcluiCusto->isEnabled());
    // the gloves' row to account 3102 comes from the items: neither changed nor deleted
    ASSERT_TRUE(q.locate(QStringLiteral("CODIGO_EMPENHO"), QStringLiteral("3102")));
    a.Q_DistribuicaoCustoAfterScroll();
    // The delete button and the menu entry are both off for an item row, but the change handler is
    // still called directly below, because it has to refuse on its own.
    EXPECT_FALSE(a.b_ExcluiCusto->isEnabled());
    EXPECT_FALSE(a.MenuItem5->isEnabled());
    tui::dialogs().expect(MsgKind::Information, "Não é permitido alterar esta Distribuição Financeira pois ela é proveniente da"
                                                " distribuição do item. Por favor, altere a distribuição pelo item !");
    EXPECT_THROW(a.b_ModificaCustoClick(), platform::db::Abort);
    // origin 'A' with a commitment the items do not use
    conn().execute("UPDATE korva_mat.nota_entrada_custo SET codigo_empenho = '4203', codigo_objeto_custo = NULL"
                   " WHERE sequencial_nota_entrada = :1 AND origem = 'A'", {k});
    // The row was changed by SQL behind the editor's back, so the distribution is opened again
    // before the new commitment can be found in it.
    a.AbreDistribuicao();
    ASSERT_TRUE(q.locate(QStringLiteral("CODIGO_EMPENHO"), QStringLiteral("4203")));
    tui::dialogs().expect(MsgKind::Information, "Não é permitido alterar esta Distribuição Financeira pois ela é proveniente da"
                                                " distribuição do item.\rCaso deseje alterá-lo, verifique as configurações de"
                                                " Conta Contábil e Objeto de Custo do Material!");
    EXPECT_THROW(a.b_ModificaCustoClick(), platform::db::Abort);
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

// With the cost system in force, titles can be added only once the rows add up to the invoice: 100
// + 300 leaves 600 open and the button off, and raising the item row to 900 makes 100 + 900 =
// 1000.
TEST_F(EditorFinanceiro, TitulosSoDepoisDeDistribuirTudoNoSistemaDeCusto)
{
    const qint64 k = chave(4148);
    conn().execute("UPDATE korva_mat.nota_entrada SET valor_total = 1000 WHERE sequencial_nota_entrada = :1", {k});
    conn().execute("UPDATE korva.config_korva SET data_sistema_custo_ne = TRUNC(SYSDATE) - 400");
    TF_Nota_Entrada_Detalhe_Novo& e = naNota(k);
    AbaCustoNota& a = custo(e);
    AbaTitulosPagar* t = AbaTitulosPagar::DoEditor(e);
    ASSERT_NE(t, nullptr);
    a.AbreTotal();
    EXPECT_FALSE(t->b_add_vencimento->isEnabled());
    conn().execute("UPDATE korva_mat.nota_entrada_custo SET valor = 900 WHERE sequencial_nota_entrada = :1 AND origem = 'A'", {k});
    // The table was changed by SQL, so the total is read again; this call is also what updates the
    // title button.
    a.AbreTotal();
    EXPECT_EQ(t->b_add_vencimento->isEnabled(), e.v_credito_icms_ativo_permanente() == 0);
}

// ------------------------------------------------------------------ closings

namespace {

// The freight invoice's distribution from the goods it carries (routine
// korva_mat.pkg_nota_entrada_custo.gera_custo_nota_frete): freight invoice 4151 (key 18)
// carries invoice 4124 (key 9). Its total shares the goods' rows by their proportion, the
// residue on the last row; an invoice that has rows, or is no freight invoice, gets nothing.
class CustoDoFrete : public korva::test::BizDbTest {
protected:
    // These tests need the demo database and no editor, since the routine is called and checked
    // purely through SQL.
    void SetUp() override { db(); }
    // Commitment and account get the same code through the bind :2, used twice, and the cost
    // object is fixed at 10. Two calls with the same code therefore give two rows with the same
    // destination.
    void custo(double nota, const char* empenho, double valor)
    {
        conn().execute("INSERT INTO korva_mat.nota_entrada_custo (id_nota_entrada_custo, sequencial_nota_entrada, codigo_empenho,"
                       " codigo_objeto_custo, codigo_conta_contabil, valor, origem) VALUES (korva_mat.sq_nota_entrada_custo.NEXTVAL,"
                       " :1, :2, 10, :2, :3, 'M')",
                       {nota, QString::fromLatin1(empenho), valor});
    }
    // Ordered by commitment and written with two decimals, so the residue of a cent is visible. D
    // in the format is the session's decimal separator, which is the comma in the expected texts.
    QString linhas(double nota)
    {
        return conn().scalar("SELECT LISTAGG(codigo_empenho || '=' || TO_CHAR(valor, 'FM999990D00'), ' ') WITHIN GROUP"
                             " (ORDER BY codigo_empenho) FROM korva_mat.nota_entrada_custo WHERE sequencial_nota_entrada = :1",
                             {nota}).toString();
    }
    void gera(double nota)
    {
        conn().execute("BEGIN korva_mat.pkg_nota_entrada_custo.gera_custo_nota_frete(:1); END;", {nota});
    }
};

TEST_F(CustoDoFrete, TotalDoFreteRepartidoComoAsMercadorias)
{
    conn().execute("DELETE FROM korva_mat.nota_entrada_custo WHERE sequencial_nota_entrada IN (9, 18)");
    conn().execute("UPDATE korva_mat.nota_entrada SET valor_total = 100 WHERE sequencial_nota_entrada = 18");
    custo(9, "3101", 100);
    custo(9, "3101", 100);   // the same destination twice counts once, with both values
    custo(9, "3102", 100);
    custo(9, "4203", 100);
    gera(18);
    // The goods' rows make 200 on 3101, 100 on 3102 and 100 on 4203, 400 in all. A freight of 100
    // is shared as 100 * 200 / 400 = 50 and twice 100 * 100 / 400 = 25.
    EXPECT_EQ(linhas(18), QStringLiteral("3101=50,00 3102=25,00 4203=25,00"));
    conn().execute("UPDATE korva_mat.nota_entrada SET valor_total = 100.01 WHERE sequencial_nota_entrada = 18");
    // The rows of the first run must go before the second, because an invoice that already has
    // rows is left alone.
    conn().execute("DELETE FROM korva_mat.nota_entrada_custo WHERE sequencial_nota_entrada = 18");
    conn().execute("DELETE FROM korva_mat.nota_entrada_custo WHERE sequencial_nota_entrada = 9 AND codigo_empenho = '3101'");
    custo(9, "3101", 100);
    gera(18);
    // Three equal shares of 100.01 are 33.3366..., rounded to 33.34. The last row takes what
    // remains, 100.01 - 33.34 - 33.34 = 33.33, so the sum checked next matches the freight
    // exactly.
    EXPECT_EQ(linhas(18), QStringLiteral("3101=33,34 3102=33,34 4203=33,33")) << "the last row takes the residue";
    EXPECT_DOUBLE_EQ(conn().scalar("SELECT SUM(valor) FROM korva_mat.nota_entrada_custo WHERE sequencial_nota_entrada = 18")
                         .toDouble(),
                     100.01);
}

// Three situations in which the routine must write nothing: the freight invoice already has a row,
// the invoice is linked as a carrier but is no freight invoice, and the goods have no distribution
// to share by.
TEST_F(CustoDoFrete, NadaParaQuemTemLinhasOuNaoEhFrete)
{
    conn().execute("DELETE FROM korva_mat.nota_entrada_custo WHERE sequencial_nota_entrada IN (9, 18)");
    custo(9, "3101", 100);
    custo(18, "4203", 5);
    gera(18);
    EXPECT_EQ(linhas(18), QStringLiteral("4203=5,00")) << "the user's rows stay as they are";
    // Invoice 9 is no freight invoice: its goods' rows are not copied anywhere.
    conn().execute("INSERT INTO korva_mat.frete_nota_entrada (sequencial_frete_nota_entrada, sequencial_nota_frete,"
                   " sequencial_nota_entrada) VALUES (korva_mat.sq_frete_nota_entrada.NEXTVAL, 17, 9)");
    // Invoice 17 has just been linked as the carrier of invoice 9, and its own rows are removed
    // here. Neither a missing link nor existing rows can then explain the empty result.
    conn().execute("DELETE FROM korva_mat.nota_entrada_custo WHERE sequencial_nota_entrada = 17");
    gera(17);
    EXPECT_EQ(linhas(17), QString());
    // A freight invoice whose goods have no distribution gets none.
    conn().execute("DELETE FROM korva_mat.nota_entrada_custo");
    // The table is empty by now, so invoice 18 has no rows of its own to stop the routine; nothing
    // is written because invoice 9 has none either.
    gera(18);
    EXPECT_EQ(linhas(18), QString());
}

// Adds to the editor fixture an invoice set up with a category and a supplier, and a way to read
// which closings a search offers. The category decides which kind of closing the invoice may take.
class FechamentosDaNota : public EditorFinanceiro {
protected:
    // Invoice 4148 of `fornecedor` in `categoria`, shown in the editor.
    TF_Nota_Entrada_Detalhe_Novo& nota(int categoria, double fornecedor = 101)
    {
        k = chave(4148);
        // Category and supplier are written before the editor opens, so it loads the invoice with
        // both in place. The member k keeps the key for the SQL the tests run later.
        conn().execute("UPDATE korva_mat.nota_entrada SET sequencial_categoria_entrada = :1, codigo_fornecedor = :2"
                       " WHERE sequencial_nota_entrada = :3", {categoria, fornecedor, k});
        return naNota(k);
    }
    // The closings the search offers (their ids).
    QStringList oferecidos(const std::function<void()>& busca)
    {
        QStringList ids;
        // Collects the ids from the fourth column of the search and then cancels, so looking at
        // the offer never writes a closing into the header. Tests can therefore call this before
        // setting the field themselves.
        tui::modal().when(QStringLiteral("F_PesquisaGlobal5"), [&](Form& p) {
            auto& d = static_cast<TF_PesquisaGlobal5&>(p);
            for (d.Query().first(); !d.Query().eof(); d.Query().next()) ids << d.Query().field(3).asString();
            return ModalResult::Cancel;
        });
        busca();
        return ids;
    }
    // Filled by nota(), which a test must call before it uses the key in its own SQL.
    qint64 k = 0;
};

} // namespace

TEST_F(FechamentosDaNota, ComissaoDeVendaDoRepresentanteDoFornecedor)
{
    TF_Nota_Entrada_Detalhe_Novo& e = nota(40);
    AbaComissaoNota& c = *AbaComissaoNota::DoEditor(e);
    EXPECT_TRUE(e.valida_comissao());
    EXPECT_EQ(oferecidos([&] { c.SbtContaCorrenteClick(); }), QStringList{"1"});
    struct Caso {
        const char* nome;
        int id;
        const char* aviso;   // empty: accepted
    };
    // A closing without calculation and one that does not exist get the same message, so the
    // warning does not tell the user which of the two it was.
    const Caso casos[] = {
        {"fechamento calculado", 1, ""},
        {"sem calculo", 2, "Comissão de Fechamento inválida ou não foi fechada a comissão!"},
        {"inexistente", 99, "Comissão de Fechamento inválida ou não foi fechada a comissão!"},
    };
    for (const Caso& cs : casos) {
        SCOPED_TRACE(cs.nome);
        platform::db::Dataset& h = *e.Cabecalho();
        // The id is put into the field and the exit handler called, as if the user had typed it
        // and left the box. This path does not go through the search, so it has to check the
        // closing by itself.
        h.fieldByName(QStringLiteral("ID_CONTA_CORRENTE_AGENTE")).setAsFloat(cs.id);
        if (*cs.aviso == 0) {
            EXPECT_NO_THROW(c.DBContaCorrenteExit());
            EXPECT_EQ(h.fieldByName(QStringLiteral("ID_CONTA_CORRENTE_AGENTE")).asInteger(), cs.id);
        } else {
            tui::dialogs().expect(MsgKind::Warning, cs.aviso);
            EXPECT_THROW(c.DBContaCorrenteExit(), platform::db::Abort);
            // A refusal warns, empties the field and raises Abort, so the refused id does not stay
            // in the header.
            EXPECT_TRUE(h.fieldByName(QStringLiteral("ID_CONTA_CORRENTE_AGENTE")).isNull());
        }
    }
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

// Search and exit check are tried side by side on closing 1 in three states: held by another
// invoice, held by this one, and created too early. They agree on the first two and differ on the
// third.
TEST_F(FechamentosDaNota, FechamentoDeOutraNotaNemOferecidoNemAceito)
{
    TF_Nota_Entrada_Detalhe_Novo& e = nota(40);
    AbaComissaoNota& c = *AbaComissaoNota::DoEditor(e);
    platform::db::Dataset& h = *e.Cabecalho();
    // another invoice holds closing 1
    conn().execute("UPDATE korva_mat.nota_entrada SET id_conta_corrente_agente = 1 WHERE sequencial_nota_entrada ="
                   " (SELECT MIN(sequencial_nota_entrada) FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada <> :1)", {k});
    EXPECT_TRUE(oferecidos([&] { c.SbtContaCorrenteClick(); }).isEmpty());
    h.fieldByName(QStringLiteral("ID_CONTA_CORRENTE_AGENTE")).setAsFloat(1);
    tui::dialogs().expect(MsgKind::Warning, "Comissão de Fechamento inválida ou não foi fechada a comissão!");
    EXPECT_THROW(c.DBContaCorrenteExit(), platform::db::Abort);
    // the invoice that holds it keeps it
    conn().execute("UPDATE korva_mat.nota_entrada SET id_conta_corrente_agente = NULL WHERE sequencial_nota_entrada <> :1", {k});
    conn().execute("UPDATE korva_mat.nota_entrada SET id_conta_corrente_agente = 1 WHERE sequencial_nota_entrada = :1", {k});
    // The closing is now stored on the invoice being edited. The rule against a closing in use
    // must leave out the invoice itself, or it could not be left unchanged.
    EXPECT_EQ(oferecidos([&] { c.SbtContaCorrenteClick(); }), QStringList{"1"});
    h.fieldByName(QStringLiteral("ID_CONTA_CORRENTE_AGENTE")).setAsFloat(1);
    EXPECT_NO_THROW(c.DBContaCorrenteExit());
    // created on the start day, before the start time: offered, then refused
    conn().execute("UPDATE korva_fin.conta_corrente_agente SET data_criacao = TRUNC(SYSDATE) - 90 + 2 / 24 WHERE id_conta_corrente_agente = 1");
    // Creation is set to two in the morning (2/24 of a day) of the day 90 days back. The search
    // still offers it, as its limit goes by the day, while the exit check also looks at the time
    // and refuses it.
    EXPECT_EQ(oferecidos([&] { c.SbtContaCorrenteClick(); }), QStringList{"1"});
    tui::dialogs().expect(MsgKind::Warning, "Comissão de Fechamento inválida ou não foi fechada a comissão!");
    EXPECT_THROW(c.DBContaCorrenteExit(), platform::db::Abort);
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

TEST_F(FechamentosDaNota, FechamentoDeOutroFornecedorEsvaziaOCampo)
{
    // The invoice goes to supplier 102, whereas closing 1 is the one offered to supplier 101. The
    // search is then empty, and typing the id gives the message on the differing representative
    // rather than the one for an invalid closing.
    TF_Nota_Entrada_Detalhe_Novo& e = nota(40, 102);
    AbaComissaoNota& c = *AbaComissaoNota::DoEditor(e);
    EXPECT_TRUE(oferecidos([&] { c.SbtContaCorrenteClick(); }).isEmpty());
    platform::db::Dataset& h = *e.Cabecalho();
    h.fieldByName(QStringLiteral("ID_CONTA_CORRENTE_AGENTE")).setAsFloat(1);
    tui::dialogs().expect(MsgKind::Warning,
                          "Fornecedor informado na nota diferente do representante informado no fechamento da comissão!");
    EXPECT_THROW(c.DBContaCorrenteExit(), platform::db::Abort);
    EXPECT_TRUE(h.fieldByName(QStringLiteral("ID_CONTA_CORRENTE_AGENTE")).isNull());
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

TEST_F(FechamentosDaNota, ComissaoEFreteDeCompraPeloTipoDaCategoria)
{
    // The same text serves both kinds of closing: %1 takes the clause on what should have been
    // closed and %2 the name of the process whose start date may be missing.
    const QString naoLocalizado = QStringLiteral("Código de Fechamento não Localizado!\nVerifique se %1\nSe este fechamento já foi"
                                                 " relacionado a um outra Nota Entrada ou \nSe está setado a Data de Início do"
                                                 " Processo de Fechamento de %2 no Config do Sistema ou \nSe a Espécie de"
                                                 " Comissão de Fechamento está configurada para gerar título a pagar!");
    const QString comissao = naoLocalizado.arg(QStringLiteral("a Comissão Compra foi fechada ou "), QStringLiteral("Comissão de Compra"));
    const QString frete = naoLocalizado.arg(QStringLiteral("o Frete Compra foi fechado ou "), QStringLiteral("Frete Compra"));
    struct Caso {
        const char* nome;
        int categoria;
        bool freteTambem;
        QStringList oferta;
        int id;
        QString aviso;
    };
    // Closing 11 is of purchase commission, 12 of purchase freight, 13 of another supplier, and 14
    // has a kind that fails the check. When a category has both switches on, commission wins, so
    // 12 stays refused.
    const Caso casos[] = {
        {"comissao de compra", 41, false, {"11"}, 11, {}},
        {"frete nao vale na comissao", 41, false, {"11"}, 12, comissao},
        {"comissao mesmo com o frete ligado", 41, true, {"11"}, 12, comissao},
        {"especie que gera titulo", 41, false, {"11"}, 14, comissao},
        {"frete de compra", 42, false, {"12"}, 12, {}},
        {"comissao nao vale no frete", 42, false, {"12"}, 11, frete},
        {"outro fornecedor", 41, false, {"11"}, 13,
         QStringLiteral("Fornecedor informado na nota diferente da entidade informada no fechamento da comissão!")},
    };
    for (const Caso& cs : casos) {
        SCOPED_TRACE(cs.nome);
        // The switch is stored on category 41 and nothing in the loop turns it off again, so the
        // cases of that category further down the table run with freight on as well. The order of
        // the cases matters for this reason.
        if (cs.freteTambem)
            conn().execute("UPDATE korva_mat.categoria_nota_entrada SET valida_fechamento_frete_compra = 1"
                           " WHERE sequencial_categoria_entrada = 41");
        TF_Nota_Entrada_Detalhe_Novo& e = nota(cs.categoria);
        AbaComissaoNota& c = *AbaComissaoNota::DoEditor(e);
        EXPECT_EQ(oferecidos([&] { c.b_comissaoentidadeClick(); }), cs.oferta);
        platform::db::Dataset& h = *e.Cabecalho();
        h.fieldByName(QStringLiteral("ID_CONTA_CORRENTE_ENTIDADE")).setAsFloat(cs.id);
        if (cs.aviso.isEmpty()) {
            EXPECT_NO_THROW(c.DBE_ComissaoEntidadeExit());
        } else {
            tui::dialogs().expect(MsgKind::Warning, cs.aviso);
            EXPECT_THROW(c.DBE_ComissaoEntidadeExit(), platform::db::Abort);
            EXPECT_TRUE(h.fieldByName(QStringLiteral("ID_CONTA_CORRENTE_ENTIDADE")).isNull());
        }
        EXPECT_TRUE(tui::dialogs().allAnswered());
        // Ends the header's edit, so the next case can change the invoice's category and open the
        // editor on it afresh.
        h.cancel();
    }
}

TEST_F(FechamentosDaNota, SemFornecedorPedeOFornecedor)
{
    TF_Nota_Entrada_Detalhe_Novo& e = nota(40);
    // The supplier is cleared in the open header and not in the table, as a user would do it. The
    // handler must go by the header's current value.
    e.Cabecalho()->fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).clear();
    // the warning and no search (an unscripted search window would fail the test)
    tui::dialogs().expect(MsgKind::Warning, "Informe o Fornecedor!");
    // Unlike the exit checks, this handler returns normally after its warning, so no Abort is
    // expected here.
    AbaComissaoNota::DoEditor(e)->SbtContaCorrenteClick();
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

TEST_F(EditorFinanceiro, PesquisaDoEmpenhoDoCabecalhoNoPlanoUnificado)
{
    TF_Nota_Entrada_Detalhe_Novo& e = naNota(chave(4148));
    // The accounts expected below hold for the unified chart alone, so the test stops here if the
    // demo configuration has another one.
    ASSERT_EQ(e.plano_contas_unificado(), 1);
    std::unique_ptr<TF_PesquisaGlobal> p;
    if (!F_PesquisaGlobal) p = std::make_unique<TF_PesquisaGlobal>(nullptr), F_PesquisaGlobal = p.get();
    QStringList oferecidos;
    tui::modal().when(QStringLiteral("F_PesquisaGlobal"), [&](Form& f) {
        auto& d = static_cast<TF_PesquisaGlobal&>(f);
        for (d.Query().first(); !d.Query().eof(); d.Query().next()) oferecidos << d.Query().field(1).asString();
        // The search is cancelled after its rows have been noted, so the header keeps its
        // commitment.
        return ModalResult::Cancel;
    });
    custo(e).b_empenhoClick();
    // 3102 has a child account: only last-level accounts are commitments here
    oferecidos.sort();
    EXPECT_EQ(oferecidos, (QStringList{"3101", "4203"}));
    if (F_PesquisaGlobal == p.get()) F_PesquisaGlobal = nullptr;
}

// First the rule that tells where the accounts of an invoice come from is walked through as
// documents are added; then its result is set by hand to check that the row check and the header's
// search keep to the same accounts.
TEST_F(EditorFinanceiro, DocumentosRelacionadosLimitamAsContas)
{
    const qint64 k = chave(4148);
    // The first argument names two columns, the related document and the type; the value fills the
    // first of them and the fixed 'E' the second.
    const auto relaciona = [&](const char* colunas, const QVariant& valor) {
        conn().execute(QStringLiteral("INSERT INTO korva_mat.nota_entrada_documentos (id_nota_entrada_documentos,"
                                      " sequencial_nota_entrada, %1) VALUES (korva_mat.sq_nota_entrada_documentos.NEXTVAL, :1, :2, 'E')")
                           .arg(QString::fromLatin1(colunas)),
                       {k, valor});
    };
    const qint64 semCusto = chave(4151);
    // Where the accounts come from, as the documents are related.
    struct Passo {
        const char* nome;
        std::function<void()> faz;
        int referenciada;
    };
    // The steps build on each other, since no relation is removed. The outgoing invoice added in
    // the third step counts for nothing until the fourth gives the invoice a customer, which turns
    // the result into 2. The distributed invoice 14 then takes precedence with 1, although the
    // sale is still related.
    const Passo passos[] = {
        {"sem documentos", [] {}, 0},
        {"nota relacionada sem distribuicao", [&] { relaciona("nota_entrada_relacionada, tipo", semCusto); }, 0},
        {"nota de saida numa nota de fornecedor",
         [&] { relaciona("nota_saida_relacionada, tipo", 8105); }, 0},
        {"devolucao de cliente que relaciona a venda",
         [&] { conn().execute("UPDATE korva_mat.nota_entrada SET codigo_cliente = 201 WHERE sequencial_nota_entrada = :1", {k}); }, 2},
        {"nota relacionada distribuida vale mais", [&] { relaciona("nota_entrada_relacionada, tipo", 14); }, 1},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.nome);
        p.faz();
        EXPECT_EQ(nota_entrada::VerificaNotaReferenciada(k), p.referenciada);
    }
    // A null key and a key of no invoice both give 0, the same as an invoice without related
    // documents, so callers need no check of their own.
    EXPECT_EQ(nota_entrada::VerificaNotaReferenciada(QVariant()), 0);
    EXPECT_EQ(nota_entrada::VerificaNotaReferenciada(999999), 0);

    // The rows and searches of the unified chart keep to the accounts left open: invoice
    // 14's account 4203, or the stock-expense account 3101 of the gloves' group.
    conn().execute("UPDATE korva_mat.nota_entrada SET valor_total = 10000 WHERE sequencial_nota_entrada = :1", {k});
    struct Caso {
        int referenciada;
        const char* empenho;
        bool aceito;
    };
    // With 1 the account must be one of invoice 14's, with 2 the stock-expense account of the
    // goods' group, so 4203 and 3101 swap places between the two. With 0 the related documents set
    // no limit.
    const Caso casos[] = {{1, "4203", true}, {1, "3101", false}, {2, "3101", true}, {2, "4203", false}, {0, "4203", true}};
    TF_Nota_Entrada_Detalhe_Novo& e = naNota(k);
    EXPECT_EQ(e.referenciada(), 1);
    AbaCustoNota& a = custo(e);
    platform::db::Query& q = a.Q_DistribuicaoCusto;
    std::unique_ptr<TF_PesquisaGlobal> p;
    if (!F_PesquisaGlobal) p = std::make_unique<TF_PesquisaGlobal>(nullptr), F_PesquisaGlobal = p.get();
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.referenciada).arg(QString::fromLatin1(c.empenho)).toStdString());
        // The editor worked out 1 when it opened. The value is overridden per case, while both
        // relations stay in the table so that either source has accounts to give.
        e.setReferenciada(c.referenciada);
        a.Detalhe().setPlano_contas_unificado(1);
        q.append();
        q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setAsString(QString::fromLatin1(c.empenho));
        q.fieldByName(QStringLiteral("CONTA")).setAsString(QString::fromLatin1(c.empenho));
        q.fieldByName(QStringLiteral("VALOR")).setAsFloat(10);
        if (c.aceito) {
            EXPECT_NO_THROW(q.post());
        } else {
            tui::dialogs().expect(MsgKind::Error, "Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo"
                                                  " Financeiro!");
            EXPECT_THROW(q.post(), platform::db::Abort);
            q.cancel();
        }
        q.cancelUpdates();
        // the header's commitment search offers the same accounts
        QStringList oferecidos;
        tui::modal().when(QStringLiteral("F_PesquisaGlobal"), [&](Form& f) {
            auto& d = static_cast<TF_PesquisaGlobal&>(f);
            for (d.Query().first(); !d.Query().eof(); d.Query().next()) oferecidos << d.Query().field(1).asString();
            return ModalResult::Cancel;
        });
        a.b_empenhoClick();
        // Search and row check must agree: an account that a row would be refused for may not be
        // offered, and one that is accepted has to appear.
        EXPECT_EQ(oferecidos.contains(QString::fromLatin1(c.empenho)), c.aceito) << oferecidos.join(u',').toStdString();
        EXPECT_TRUE(tui::dialogs().allAnswered());
    }
    if (F_PesquisaGlobal == p.get()) F_PesquisaGlobal = nullptr;
}

TEST_F(EditorFinanceiro, PropostaDaContaComDocumentosRelacionados)
{
    // Separate charts: commitment 3101 proposes its own account 3101, unless the related
    // documents shown on the tab leave only invoice 14's account 4203 open.
    const qint64 k = chave(4148);
    conn().execute("INSERT INTO korva_mat.nota_entrada_documentos (id_nota_entrada_documentos, sequencial_nota_entrada,"
                   " nota_entrada_relacionada, tipo) VALUES (korva_mat.sq_nota_entrada_documentos.NEXTVAL, :1, 14, 'E')", {k});
    struct Caso {
        bool abaVisivel;
        const char* conta;   // the proposal; empty: none
    };
    // The relation to invoice 14 is stored in both cases; what changes is whether its tab is
    // shown. With the tab hidden the relation has no effect and 3101 is proposed, with the tab
    // visible 3101 is closed and the account stays empty.
    const Caso casos[] = {{false, "3101"}, {true, ""}};
    TF_Nota_Entrada_Detalhe_Novo& e = naNota(k);
    AbaCustoNota& a = custo(e);
    platform::db::Query& q = a.Q_DistribuicaoCusto;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.abaVisivel);
        e.component<platform::ui::TabSheet>("tsDocumentosRelacionados")->setTabVisible(c.abaVisivel);
        TF_Nota_Entrada_Detalhe_Custo_Novo& dlg = a.Detalhe();
        dlg.setPlano_contas_unificado(0);
        // The exit handler does its checks and proposals with this flag on; the test of the
        // searches turns it off to keep them out.
        dlg.setVchecaFormShow(true);
        q.append();
        q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setAsString(QStringLiteral("3101"));
        dlg.DBEdit2Exit();
        EXPECT_EQ(q.fieldByName(QStringLiteral("CONTA")).asString(), QString::fromLatin1(c.conta));
        q.cancel();
        q.cancelUpdates();
    }
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

// Separate charts: a commitment without an account of its own proposes the account of its
// cost line for the company and the row's cost object; one with its own account keeps it.
TEST_F(EditorFinanceiro, PropostaDaContaPelaLinhaDoEmpenhoNoObjetoDeCusto)
{
    conn().execute("INSERT INTO korva_ger.empenho (codigo_empenho, descricao, ativo, tipo_empenho_financeiro, codigo_grupo_empenho)"
                   " VALUES ('9103', 'MANUTENCAO DE FROTA', 1, 1, 1)");
    // This line is the one source of an account for 9103: company 1 with cost object 10 gives
    // 4203. A row with another cost object would not match it.
    conn().execute("INSERT INTO korva_ger.empenho_conta (codigo_empenho, codigo_empresa, codigo_objeto_custo, codigo_conta_contabil)"
                   " VALUES ('9103', 1, 10, 4203)");
    struct Caso {
        const char* empenho;
        const char* conta;
    };
    const Caso casos[] = {{"9103", "4203"}, {"3101", "3101"}};
    const qint64 k = chave(4148);
    TF_Nota_Entrada_Detalhe_Novo& e = naNota(k);
    AbaCustoNota& a = custo(e);
    platform::db::Query& q = a.Q_DistribuicaoCusto;
    TF_Nota_Entrada_Detalhe_Custo_Novo& dlg = a.Detalhe();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.empenho);
        dlg.setPlano_contas_unificado(0);
        dlg.setVchecaFormShow(true);
        q.append();
        // The cost object is set before the commitment's exit runs, because the handler looks up
        // the cost line by company and cost object at that moment.
        q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setAsInteger(10);
        q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setAsString(QString::fromLatin1(c.empenho));
        dlg.DBEdit2Exit();
        // 9103 takes 4203 from its cost line, while 3101 keeps its own account although the row
        // has the same cost object.
        EXPECT_EQ(q.fieldByName(QStringLiteral("CONTA")).asString(), QString::fromLatin1(c.conta));
        q.cancel();
        q.cancelUpdates();
    }
    EXPECT_TRUE(tui::dialogs().allAnswered());
}
