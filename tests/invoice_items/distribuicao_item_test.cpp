// The item editor's financial distribution on the demo database: what is left to
// distribute, a new row taking the remainder, the ceiling of a row, the unified chart's
// account and cost-object rules, a distribution table (and one over 100 %), and the deletion
// of a row made from a trip expense, the accounts of a directly applied material's group and
// of the related documents, and the rows following the item's discount and expenses shares.
#include "tests/invoice_items/EditorItemFixture.h"

#include "invoice_items/DistribuicaoItem.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Despesa_Novo.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo.h"
#include "shell/C_PesquisaGlobal2.h"

#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Grid.h"

#include <QComboBox>
#include <QTest>

namespace {

// The tests work on one item, the entry of material 1008, which holds 500.00 with a single
// distribution row of 300.00. Apart from the last test, they reach it through naLuva, so a
// database change made before that call is what the freshly opened editor reads, and a change made
// inside the steps meets an editor that is already loaded.
class DistribuicaoDoItem : public EditorItem {
protected:
    // Takes the highest key among the entries of material 1008. The entry that a test adds to the
    // invoice is of material 1003, so it does not move this answer.
    QVariant luvas()
    {
        return conn().scalar(QStringLiteral("SELECT MAX(sequencial_item_entrada) FROM korva_mat.item_entrada"
                                            " WHERE codigo_material = 1008"));
    }
    // Reads the rows back from the database, so edits still pending in the dataset do not show.
    // Each row prints as cost object, colon, value, in key order, which puts later inserts last. A
    // null cost object leaves nothing before the colon, as in ":100", and no rows at all give an
    // empty string. The filter is the material alone, neither the invoice nor the warehouse.
    QString linhas()
    {
        return conn()
            .scalar(QStringLiteral("SELECT LISTAGG(codigo_objeto_custo || ':' || valor, ' ') WITHIN GROUP"
                                   " (ORDER BY id_objeto_custo_item_entrada) FROM korva_mat.objeto_custo_item_entrada"
                                   " WHERE codigo_material = 1008"))
            .toString();
    }
    // The item editor on the gloves, with the steps run inside it.
    void naLuva(const std::function<void(Janela&, DistribuicaoItem&)>& passos)
    {
        abreNota(numeroNota(4148));
        // A failed ASSERT returns from this helper only: the steps are skipped, the failure is
        // recorded and the calling test goes on with its remaining lines.
        ASSERT_TRUE(item().locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), luvas()));
        // semMudancas runs after the steps while the window is still open. An exception that
        // leaves the steps would skip it, so a test that provokes one catches it inside its own
        // lambda.
        naJanela(false, [&](Janela& j) { passos(j, j.Distribuicao()); semMudancas(j); }, std::nullopt);
    }
    // Opens the totals again before reading them, so the answer counts the rows stored up to this
    // call and not those of an earlier opening.
    double aDistribuir(DistribuicaoItem& dist)
    {
        dist.AbreTotal();
        return dist.Q_Total_Custo().fieldByName(QStringLiteral("A_DISTRIBUIR")).asFloat();
    }
};

} // namespace

// What is left is the item's 500.00 less its part of the invoice discount less the 300.00 already
// distributed. With a discount of 50.00 that is 500 - 25 - 300 = 175.
TEST_F(DistribuicaoDoItem, ValorAindaADistribuirDescontaAParteDoDescontoDaNota)
{
    struct Caso {
        const char* nome;
        // The first value is the discount in the invoice header; the second is a discount given on
        // the other item, not on the gloves. A discount on any one item is enough to stop the
        // header's from being shared out, which is why the third case goes back to 200.
        double descontosNota, descontoOutroItem;
        double esperado;
    };
    const Caso casos[] = {
        {"sem desconto", 0, 0, 200},
        // 50 x (500 x 100 / 1000) / 100 = 25 of the invoice discount is the item's
        {"desconto da nota", 50, 0, 175},
        {"desconto nos itens: nada da nota", 50, 10, 200},
    };
    const QVariant nota = conn().scalar(QStringLiteral("SELECT sequencial_nota_entrada FROM korva_mat.item_entrada"
                                                       " WHERE sequencial_item_entrada = :1"), {luvas()});
    // Fixes the base of the proportion: products of 1000.00 and no services make the gloves'
    // 500.00 exactly half of the invoice.
    conn().execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET total_produtos = 1000, valor_servico = 0"
                                  " WHERE sequencial_nota_entrada = :1"), {nota});
    // The second item brings the other 500.00 of the 1000.00 total and is the one that carries the
    // per-item discount of the third case.
    conn().execute(QStringLiteral("INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada,"
                                  " codigo_material, codigo_almoxarifado, codigo_empresa, valor_mercadoria, valor_total)"
                                  " VALUES (korva_mat.sq_item_entrada.NEXTVAL, :1, 1003, 1, 1, 500, 500)"), {nota});
    // Both discounts are written before naLuva opens the invoice, and both are set again in each
    // case, so nothing is left over from the case before.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conn().execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET descontos = :1 WHERE sequencial_nota_entrada = :2"),
                       {c.descontosNota, nota});
        conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET valor_desconto_item = :1"
                                      " WHERE sequencial_nota_entrada = :2 AND codigo_material = 1003"),
                       {c.descontoOutroItem, nota});
        naLuva([&](Janela&, DistribuicaoItem& dist) {
            EXPECT_DOUBLE_EQ(aDistribuir(dist), c.esperado);
            // The distributed sum stays at 300.00 in all three cases: a discount moves the
            // remainder, not the rows.
            EXPECT_DOUBLE_EQ(dist.Q_Total_Custo().fieldByName(QStringLiteral("VALOR_DISTRIBUIDO")).asFloat(), 300);
        });
    }
}

TEST_F(DistribuicaoDoItem, NovaLinhaTomaORestanteEDepoisNaoHaSaldo)
{
    naLuva([&](Janela& j, DistribuicaoItem& dist) {
        EXPECT_TRUE(j.component<platform::ui::TabSheet>("TS_DistribuicaoFinanceira")->tabVisible());
        EXPECT_FALSE(j.component<platform::ui::DBEdit>("DBEdit1")->isEnabled());   // the item has rows: its material stays
        // The answer to the dialog has to be registered before the click that opens it, because
        // the click returns only after the handler has run and the dialog has closed.
        tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo"), [&](Form& f) {
            auto& dlg = static_cast<TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo&>(f);
            tui::showActive(&dlg);
            platform::db::Query& q = dist.Q_Objeto_Custo_Empenho();
            // The new row already proposes the whole remainder, 500.00 - 300.00, before anything
            // is typed.
            EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("VALOR")).asFloat(), 200);
            // The account's only cost object comes with it and cannot be changed.
            q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setAsString(QStringLiteral("3101"));
            // The account was set through the field and not typed, so the exit handler is called
            // by hand. It is the step that looks up the account and brings its cost object, and
            // the checks below depend on it.
            dlg.DBEdit2Exit();
            EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).asInteger(), 10);
            EXPECT_TRUE(dlg.component<platform::ui::DBEdit>("DBEdit1")->isReadOnly());
            dlg.B_GravaClick();
            return ModalResult::Ok;
        });
        dist.b_add_obj_custo_empenhoClick();
        EXPECT_EQ(linhas(), QStringLiteral("10:300 10:200"));
        // The two rows now add up to 500.00, so nothing is left. The warning comes with an Abort
        // before a dialog is opened, and the expectation must be in place before the call that
        // raises it.
        tui::dialogs().expect(MsgKind::Warning, "Não há mais Saldo a ser Distribuído!!!");
        EXPECT_THROW(dist.b_add_obj_custo_empenhoClick(), platform::db::Abort);
    });
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

TEST_F(DistribuicaoDoItem, LinhaAcimaDoSaldoDoItemRecusada)
{
    struct Caso {
        double valor;
        bool aceito;
    };
    // The item holds 500.00; the row is its only one: 500.00 fits, a cent more does not,
    // and less than half a cent more is the same amount in cents.
    const Caso casos[] = {{500, true}, {500.01, false}, {500.004, true}, {650, false}};
    naLuva([&](Janela&, DistribuicaoItem& dist) {
        platform::db::Query& q = dist.Q_Objeto_Custo_Empenho();
        // The cases edit the same row one after another. 500.004 is accepted although the row
        // already holds 500 from the first case, so a row's own earlier value does not count
        // against its ceiling.
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.valor);
            q.edit();
            q.fieldByName(QStringLiteral("VALOR")).setAsFloat(c.valor);
            if (c.aceito) {
                EXPECT_NO_THROW(q.post());
            } else {
                tui::dialogs().expect(MsgKind::Warning, "Valor maior que saldo a ser Distribuído!!!");
                EXPECT_THROW(q.post(), platform::db::Abort);
                // A refused post leaves the row in edit, so the edit is dropped before the next
                // case begins its own.
                q.cancel();
            }
        }
        // Discards the accepted posts, which are still pending, so the editor closes on the row as
        // it was stored.
        q.cancelUpdates();
    });
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

// Rows of the invoice and material in another warehouse count in what is distributed, not in
// the ceiling of the item's rows; a row whose commitment is not registered is not listed but
// counts in both.
TEST_F(DistribuicaoDoItem, OutroAlmoxarifadoEEmpenhoInexistenteNasSomas)
{
    // The second element is SQL text appended to the warehouse column: "+ 1" stores the row under
    // the next warehouse number, an empty text keeps the item's own. It goes in through arg()
    // because a bind variable can carry a value but not a piece of an expression; the other values
    // are bound.
    for (const auto& [id, almoxarifado, empenho, valor] :
         {std::tuple{9001, "+ 1", "3101", 50.0}, std::tuple{9002, "", "9999", 20.0}})
        conn().execute(QStringLiteral("INSERT INTO korva_mat.objeto_custo_item_entrada (id_objeto_custo_item_entrada,"
                                      " sequencial_nota_entrada, codigo_material, codigo_almoxarifado, codigo_empenho, valor)"
                                      " SELECT :1, sequencial_nota_entrada, codigo_material, codigo_almoxarifado %1, :2, :3"
                                      " FROM korva_mat.item_entrada WHERE sequencial_item_entrada = :4")
                           .arg(QString::fromLatin1(almoxarifado)),
                       {id, QString::fromLatin1(empenho), valor, luvas()});
    naLuva([&](Janela&, DistribuicaoItem& dist) {
        platform::db::Query& q = dist.Q_Objeto_Custo_Empenho();
        // Neither added row is listed: one belongs to another warehouse, the other has a
        // commitment that is not registered. The sums below therefore cannot be worked out from
        // the visible rows.
        EXPECT_EQ(q.recordCount(), 1);
        dist.AbreTotal();
        // 300.00 listed, 50.00 from the other warehouse and 20.00 with the unknown commitment make
        // 370.00, which leaves 500.00 - 370.00 = 130.00.
        EXPECT_DOUBLE_EQ(dist.Q_Total_Custo().fieldByName(QStringLiteral("VALOR_DISTRIBUIDO")).asFloat(), 370);
        EXPECT_DOUBLE_EQ(aDistribuir(dist), 130);
        struct Caso {
            double valor;
            bool aceito;
        };
        // Had the other warehouse's 50.00 counted as well, the ceiling would be 430.00 and the
        // first case would be refused.
        for (const Caso& c : {Caso{480, true}, Caso{480.01, false}}) {   // 500.00 less the unlisted 20.00
            SCOPED_TRACE(c.valor);
            q.edit();
            q.fieldByName(QStringLiteral("VALOR")).setAsFloat(c.valor);
            if (c.aceito) {
                EXPECT_NO_THROW(q.post());
            } else {
                tui::dialogs().expect(MsgKind::Warning, "Valor maior que saldo a ser Distribuído!!!");
                EXPECT_THROW(q.post(), platform::db::Abort);
                q.cancel();
            }
        }
        q.cancelUpdates();
    });
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

TEST_F(DistribuicaoDoItem, ContaDoPlanoUnificadoDecideOObjetoDeCusto)
{
    // Sets up one account per rule: 3109 has no cost centre and no commitment group, 3103 allows
    // the cost objects 10 and 11, and 3104 sits in group 2 while its commitment is in group 1. The
    // statements run in order, since the update of 3103 needs its row and 3104 names the group
    // inserted just before it.
    static const char* const contas[] = {
        "INSERT INTO korva_ger.empenho (codigo_empenho, descricao, ativo, tipo_empenho_financeiro, codigo_grupo_empenho)"
        " VALUES ('3109', 'SEM CENTRO DE CUSTO', 1, 1, 1)",
        "INSERT INTO korva_fis.conta_contabil (codigo_empresa, conta, descricao, possui_centro_custo)"
        " VALUES (1, '3109', 'SEM CENTRO DE CUSTO', 0)",
        "INSERT INTO korva_ger.empenho (codigo_empenho, descricao, ativo, tipo_empenho_financeiro, codigo_grupo_empenho)"
        " VALUES ('3103', 'MANUTENCAO', 1, 1, 1)",
        "INSERT INTO korva_fis.conta_contabil (codigo_empresa, conta, descricao, possui_centro_custo)"
        " VALUES (1, '3103', 'MANUTENCAO', 1)",
        "INSERT INTO korva_fis.conta_contabil_objeto_custo (codigo_empresa, conta, codigo_objeto_custo) VALUES (1, '3103', 10)",
        "INSERT INTO korva_fis.conta_contabil_objeto_custo (codigo_empresa, conta, codigo_objeto_custo) VALUES (1, '3103', 11)",
        "UPDATE korva_fis.conta_contabil SET codigo_grupo_empenho = 1 WHERE conta = '3103'",
        // An account of another commitment group than its commitment's.
        "INSERT INTO korva_ger.grupo_empenho (codigo_grupo_empenho, descricao, tipo) VALUES (2, 'INVESTIMENTOS', 'I')",
        "INSERT INTO korva_ger.empenho (codigo_empenho, descricao, ativo, tipo_empenho_financeiro, codigo_grupo_empenho)"
        " VALUES ('3104', 'FERRAMENTAS', 1, 1, 1)",
        "INSERT INTO korva_fis.conta_contabil (codigo_empresa, conta, descricao, possui_centro_custo, codigo_grupo_empenho)"
        " VALUES (1, '3104', 'FERRAMENTAS', 0, 2)",
    };
    for (const char* c : contas)
        conn().execute(QString::fromLatin1(c));
    struct Caso {
        const char* nome;
        const char* conta;
        // The cost object set by the user, against the one expected after the post in
        // objetoGravado. They differ where the account decides: 3101 turns 11 into its own 10, and
        // 3109 turns 10 into null.
        QVariant objeto;
        const char* mensagem;   // empty: stored
        QVariant objetoGravado;
    };
    const Caso casos[] = {
        {"objeto da conta", "3103", 11, "", 11},
        {"objeto fora da conta", "3103", 12, "Objeto de Custo não permitido para esta Conta Contábil!", {}},
        {"conta de um só objeto impõe o objeto", "3101", 11, "", 10},
        {"conta sem centro de custo limpa o objeto", "3109", 10, "", QVariant()},
        {"conta com contas filhas", "3102", 10, "Conta Contábil inválida, não pertencente á empresa", {}},
        {"conta que não existe", "9999", 10, "Conta Contábil inválida, não pertencente á empresa", {}},
        // the account's commitment group must be its commitment's; an account without a group
        // (3109, stored before accounts had one) is not refused for it
        {"conta de outro grupo de empenho", "3104", 10, "Conta Contábil inválida, não pertencente á empresa", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        naLuva([&](Janela&, DistribuicaoItem& dist) {
            platform::db::Query& q = dist.Q_Objeto_Custo_Empenho();
            // The detail dialog is not shown here. Switching it to the unified chart and handing
            // it the dataset is enough for the post below to apply the account rules, so both come
            // before the edit.
            dist.Detalhe().setPlano_contas_unificado(1);
            dist.Detalhe().setMainTable(&q);
            q.edit();
            // 100.00 is well under the item's 500.00, so the ceiling of the row cannot be the
            // reason for a refusal here.
            q.fieldByName(QStringLiteral("VALOR")).setAsFloat(100);
            q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setAsString(QString::fromLatin1(c.conta));
            q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(c.objeto);
            if (*c.mensagem) {
                tui::dialogs().expect(MsgKind::Error, c.mensagem);
                EXPECT_THROW(q.post(), platform::db::Abort);
                q.cancel();
            } else {
                q.post();
                // Null is compared before the number, so that an object that was cleared is not
                // taken for an object numbered 0.
                EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).isNull(), c.objetoGravado.isNull());
                if (!c.objetoGravado.isNull()) {
                    EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).asInteger(), c.objetoGravado.toInt());
                }
            }
            // Drops the accepted post, so the stored row stays as it was and the next case, which
            // opens the editor again, starts from the same data.
            q.cancelUpdates();
        });
    }
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

TEST_F(DistribuicaoDoItem, TabelaDeRateioIncluiLinhasETabelaAcimaDeCemPorCentoERecusada)
{
    naLuva([&](Janela&, DistribuicaoItem& dist) {
        dist.Edit2->setText(QStringLiteral("2"));
        // Leaving the field is what loads the table's description, which the confirmation question
        // then quotes, so it has to run before the button.
        dist.Edit2Exit();
        EXPECT_EQ(dist.Label29->text(), QStringLiteral("TABELA COM 120 POR CENTO"));
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja incluir a Distribuição Financeira com base na Tabela TABELA COM 120"
                                                     " POR CENTO?").answer(ModalResult::Yes);
        // The question is asked and answered first and the table is refused afterwards. The check
        // on the stored rows that follows proves that no part of the 120 % was left behind.
        EXPECT_THROW(dist.SpeedButton2Click(), platform::db::Error);
        EXPECT_EQ(linhas(), QStringLiteral("10:300"));
        dist.Edit2->setText(QStringLiteral("1"));
        dist.Edit2Exit();
        tui::dialogs().expect(MsgKind::Confirmation, "MANUTENCAO 60/40?").answer(ModalResult::Yes);
        dist.SpeedButton2Click();
        // 60 % and 40 % of the 200.00 left
        EXPECT_EQ(linhas(), QStringLiteral("10:300 10:120 11:80"));
        // The list on the screen has the two new rows too, not just the database.
        EXPECT_EQ(dist.Q_Objeto_Custo_Empenho().recordCount(), 3);
    });
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

// F3 in "Tabela" opens the list of distribution tables; the choice shows its description.
TEST_F(DistribuicaoDoItem, F3NaTabelaAbreAsTabelasDeRateio)
{
    naLuva([&](Janela&, DistribuicaoItem& dist) {
        // The key press goes to a focused control, so the window must be shown and active before
        // the focus is set.
        tui::showActive(dist.Edit2->window());
        dist.Edit2->setFocus();
        // Starts at -1 so that a search window that never opened is not confused with one that
        // opened on an empty list.
        int linhas = -1;
        tui::modal().when(QStringLiteral("F_PesquisaGlobal2"), [&](Form& janela) {
            platform::db::Query& q = static_cast<TF_PesquisaGlobal2&>(janela).Query();
            linhas = q.recordCount();
            EXPECT_TRUE(q.locate(QStringLiteral("Tabela"), 1));
            return ModalResult::Ok;
        });
        // The key click returns after the search window has closed, so the chosen table and its
        // description can be checked straight away.
        QTest::keyClick(dist.Edit2, Qt::Key_F3);
        EXPECT_EQ(linhas, 2);
        EXPECT_EQ(dist.Edit2->text(), QStringLiteral("1"));
        EXPECT_FALSE(dist.Label29->text().isEmpty());
    });
}

// A trip-expense dialog that fails still leaves the item's rows read again.
TEST_F(DistribuicaoDoItem, FalhaNoDialogoDeDespesasReabreALista)
{
    naLuva([&](Janela&, DistribuicaoItem& dist) {
        // The return type is written out because the body only throws: with no return statement it
        // would be deduced as void and would not fit the handler.
        tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Despesa_Novo"), [&](Form&) -> ModalResult {
            // The list is closed first on purpose. Otherwise it would still be open after the
            // failure, and the check that it is active would prove nothing about its being read
            // again.
            dist.Q_Objeto_Custo_Empenho().close();
            throw platform::db::Error(QStringLiteral("falha de teste"));
        });
        // The error still reaches the caller: reopening the list does not swallow it.
        EXPECT_THROW(dist.btnDespesaClick(), platform::db::Error);
        EXPECT_TRUE(dist.Q_Objeto_Custo_Empenho().active());
        EXPECT_EQ(dist.Q_Objeto_Custo_Empenho().recordCount(), 1);
    });
}

// A row made from a trip expense opens with its destination, value and fleet data locked;
// "Novo" on an item fully distributed warns and keeps the row.
TEST_F(DistribuicaoDoItem, LinhaDeDespesaAbreTravadaENovoSemSaldoRecusado)
{
    // Pointing an expense at the gloves' row is what makes that row one made from a trip expense.
    // It is done before the editor opens, so the row is read with the link in place.
    conn().execute(QStringLiteral("UPDATE korva_fis.cte_viagem_despesa SET id_objeto_custo_item_entrada = (SELECT"
                                  " MAX(id_objeto_custo_item_entrada) FROM korva_mat.objeto_custo_item_entrada"
                                  " WHERE codigo_material = 1008) WHERE id_cte_viagem_despesa = 1"));
    // A second row of 200.00 brings the distribution to the full 500.00, so that "Novo" finds
    // nothing left to distribute.
    conn().execute(QStringLiteral("INSERT INTO korva_mat.objeto_custo_item_entrada (id_objeto_custo_item_entrada,"
                                  " sequencial_nota_entrada, codigo_material, codigo_almoxarifado, codigo_empenho, valor)"
                                  " SELECT 9003, sequencial_nota_entrada, codigo_material, codigo_almoxarifado, '3101', 200"
                                  " FROM korva_mat.item_entrada WHERE sequencial_item_entrada = :1"),
                   {luvas()});
    naLuva([&](Janela&, DistribuicaoItem& dist) {
        platform::db::Query& q = dist.Q_Objeto_Custo_Empenho();
        // There are two rows now, and only the one of 300.00 is linked to the expense. The dialog
        // opens on the current row, so the position decides whether the fields come up locked.
        ASSERT_TRUE(q.locate(QStringLiteral("VALOR"), 300));
        tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo"), [&](Form& f) {
            auto& dlg = static_cast<TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo&>(f);
            tui::showActive(&dlg);
            for (const char* nome : {"DBEdit2", "DBEdit1", "DBEdit3"})
                EXPECT_FALSE(dlg.component<platform::ui::DBEdit>(nome)->isEnabled()) << nome;
            EXPECT_FALSE(dlg.component<platform::ui::SpeedButton>("b_empenho")->isEnabled());
            tui::dialogs().expect(MsgKind::Warning, "Não há mais Saldo a ser Distribuído!!!");
            EXPECT_THROW(dlg.B_NovoClick(), platform::db::Abort);
            // The refusal must come before the dataset leaves the row: it is still in edit and
            // still holds 300.00, so "Novo" neither stored it nor began a new one.
            EXPECT_EQ(q.state(), platform::db::DatasetState::Edit);
            EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("VALOR")).asFloat(), 300);
            q.cancel();
            dlg.hide();
            return ModalResult::Cancel;
        });
        dist.b_modify_obj_custo_empenhoClick();
    });
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

TEST_F(DistribuicaoDoItem, ExcluirLinhaDeDespesaDevolveADespesaELiberaOMaterial)
{
    conn().execute(QStringLiteral("UPDATE korva_fis.cte_viagem_despesa SET id_objeto_custo_item_entrada = (SELECT"
                                  " MAX(id_objeto_custo_item_entrada) FROM korva_mat.objeto_custo_item_entrada"
                                  " WHERE codigo_material = 1008) WHERE id_cte_viagem_despesa = 1"));
    naLuva([&](Janela& j, DistribuicaoItem& dist) {
        // Confirms the starting point: the current row is recognised as coming from an expense, so
        // the deletion below also has a link to undo.
        EXPECT_TRUE(dist.LinhaDeDespesa());
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja excluir registro?").answer(ModalResult::Yes);
        dist.b_exc_obj_custo_empenhoClick();
        // The material was locked because the item had rows. This was its only one, so deleting it
        // opens the field again without closing the editor.
        EXPECT_TRUE(j.component<platform::ui::DBEdit>("DBEdit1")->isEnabled());
    });
    EXPECT_EQ(linhas(), QString());
    // The expense itself stays and loses just its link to the deleted row.
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT id_objeto_custo_item_entrada FROM korva_fis.cte_viagem_despesa"
                                             " WHERE id_cte_viagem_despesa = 1")).isNull());
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

namespace {
// Prints each trip expense as its key, the value of the row it is linked to and that row's
// commitment. The left join keeps unlinked expenses, shown as "1>-/-", while "2>100/-" is an
// expense linked to a row of 100 that has no commitment.
QString vinculos(platform::db::Connection& c)
{
    return c.scalar(QStringLiteral("SELECT LISTAGG(id_cte_viagem_despesa || '>' || NVL(TO_CHAR(o.valor), '-') || '/'"
                                   " || NVL(o.codigo_empenho, '-'), ' ') WITHIN GROUP (ORDER BY id_cte_viagem_despesa)"
                                   " FROM korva_fis.cte_viagem_despesa d LEFT JOIN korva_mat.objeto_custo_item_entrada o"
                                   " ON o.id_objeto_custo_item_entrada = d.id_objeto_custo_item_entrada"))
        .toString();
}
} // namespace

TEST_F(DistribuicaoDoItem, DespesasMarcadasViramLinhasDoItem)
{
    struct Caso {
        const char* nome;
        bool marca;
        // The total shown before saving, then the stored rows in the form given by linhas(), then
        // the links in the form given by vinculos().
        QString total, linhas, vinculos;
    };
    // The toll (84.60, account 3101: commitment 3101, cost object 10) and the driver's daily
    // (120.00, account 4203, which no commitment carries) charged at 100.00.
    const Caso casos[] = {
        {"nada marcado", false, QStringLiteral("0.000.000.000,00"), QStringLiteral("10:300"), QStringLiteral("1>-/- 2>-/-")},
        {"as duas", true, QStringLiteral("00.000.184,60"), QStringLiteral("10:300 10:84,6 :100"),
         QStringLiteral("1>84,6/3101 2>100/-")},
    };
    // The order of the cases matters: the first one saves with nothing ticked and must store
    // nothing, so the second still starts from the single row of 300.00.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        naLuva([&](Janela&, DistribuicaoItem& dist) {
            tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Despesa_Novo"), [&](Form& f) {
                auto& d = static_cast<TF_Nota_Entrada_Detalhe_Item_Despesa_Novo&>(f);
                // The handler takes the place of showing the dialog, so FormShow is called by hand
                // to fill the list before it is used.
                d.FormShow();
                platform::db::Query& q = d.Q_ViagemDespesa();
                EXPECT_EQ(q.recordCount(), 2);
                EXPECT_EQ(d.component<QComboBox>("ComboCampo")->currentText(), QStringLiteral("Cód. Veiculo"));
                if (c.marca) {
                    d.btnMarcarTodosImportarClick();
                    // Ticking all adds both expenses at their own values, 84.60 + 120.00.
                    EXPECT_EQ(d.component<platform::ui::Label>("lblTotal")->text(), QStringLiteral("00.000.204,60"));
                    EXPECT_TRUE(q.locate(QStringLiteral("ID_CTE_VIAGEM_DESPESA"), 2));
                    q.edit();
                    q.fieldByName(QStringLiteral("DESPESA_VALOR")).setAsFloat(100);
                    // Posting the changed value brings the total to 84.60 + 100.00 = 184.60, which
                    // the check below expects. What is charged may thus differ from the value of
                    // the expense.
                    q.post();
                }
                EXPECT_EQ(d.component<platform::ui::Label>("lblTotal")->text(), c.total);
                d.btnGravarClick();
                return ModalResult::Ok;
            });
            dist.btnDespesaClick();
            EXPECT_EQ(dist.Q_Objeto_Custo_Empenho().recordCount(), 1 + (c.marca ? 1 : 0));   // the row without commitment is not listed
        });
        EXPECT_EQ(linhas(), c.linhas);
        EXPECT_EQ(vinculos(conn()), c.vinculos);
        // the expense keeps its own value
        EXPECT_DOUBLE_EQ(conn().scalar(QStringLiteral("SELECT valor FROM korva_fis.cte_viagem_despesa WHERE id_cte_viagem_despesa = 2")).toDouble(), 120);
    }
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

TEST_F(DistribuicaoDoItem, FalhaAoGravarDespesasNaoCobraNenhuma)
{
    // The second row's key is taken already: its insert fails after the first one.
    const qint64 proxima = conn().scalar(QStringLiteral("SELECT korva_mat.sq_objeto_custo_item_entrada.NEXTVAL FROM dual")).toLongLong();
    // Reading NEXTVAL used up the number in proxima, so the first expense row will get proxima + 1
    // and the second will collide at proxima + 2. The blocking row has another invoice and
    // material, so linhas() does not see it.
    conn().execute(QStringLiteral("INSERT INTO korva_mat.objeto_custo_item_entrada (id_objeto_custo_item_entrada,"
                                  " sequencial_nota_entrada, codigo_material, codigo_almoxarifado, valor) VALUES (:1, 0, 1, 1, 0)"),
                   {proxima + 2});
    const QString antes = linhas();
    naLuva([&](Janela&, DistribuicaoItem& dist) {
        tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Despesa_Novo"), [&](Form& f) {
            auto& d = static_cast<TF_Nota_Entrada_Detalhe_Item_Despesa_Novo&>(f);
            d.FormShow();
            d.btnMarcarTodosImportarClick();
            // The error surfaces inside the dialog's own save, and the handler catches it there so
            // that the dialog can still close normally.
            EXPECT_THROW(d.btnGravarClick(), platform::db::Error);
            return ModalResult::Ok;
        });
        dist.btnDespesaClick();
    });
    // The first expense's row had been inserted before the failure. Finding the same rows, no
    // links and no open transaction shows that both expenses were undone together.
    EXPECT_EQ(linhas(), antes);
    EXPECT_EQ(vinculos(conn()), QStringLiteral("1>-/- 2>-/-"));
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(DistribuicaoDoItem, PesquisaDeDespesasPorColuna)
{
    naLuva([&](Janela&, DistribuicaoItem& dist) {
        tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Despesa_Novo"), [&](Form& f) {
            auto& d = static_cast<TF_Nota_Entrada_Detalhe_Item_Despesa_Novo&>(f);
            d.FormShow();
            struct Caso {
                const char* campo;
                const char* operador;
                const char* valor;
                int linhas;
            };
            // The list holds two expenses of trip 501, on accounts 3101 and 4203. "Iniciado" with
            // 31 therefore finds just the first, the trip number finds both, and an empty value
            // sets no criterion, so both come back.
            const Caso casos[] = {
                {"Conta", "Iniciado", "31", 1},
                {"Descrição Conta", "Contendo", "administr", 1},
                {"Viagem", "=", "501", 2},
                {"Valor Despesa", "=", "120", 1},
                {"Viagem", "=", "", 2},
            };
            for (const Caso& c : casos) {
                SCOPED_TRACE(c.campo);
                d.component<QComboBox>("ComboCampo")->setCurrentText(QString::fromUtf8(c.campo));
                d.component<QComboBox>("ComboBox2")->setCurrentText(QString::fromLatin1(c.operador));
                d.component<platform::ui::Edit>("edPesquisa")->setText(QString::fromUtf8(c.valor));
                d.btnLocalizarClick();
                EXPECT_EQ(d.Q_ViagemDespesa().recordCount(), c.linhas);
            }
            // a number column takes numbers only
            d.component<QComboBox>("ComboCampo")->setCurrentText(QStringLiteral("Viagem"));
            d.component<platform::ui::Edit>("edPesquisa")->setText(QStringLiteral("5x"));
            // The refused search leaves the list as the previous one left it, with its two rows.
            tui::dialogs().expect(MsgKind::Error, "Valor Inválido!");
            d.btnLocalizarClick();
            EXPECT_EQ(d.Q_ViagemDespesa().recordCount(), 2);
            // the same search again keeps the ticks; another one reads the list again unticked
            const auto marcadas = [&] {
                // Adds up the tick column, where a ticked row counts 1. It walks the dataset to
                // its end, so the current row is lost after each call.
                int n = 0;
                for (d.Q_ViagemDespesa().first(); !d.Q_ViagemDespesa().eof(); d.Q_ViagemDespesa().next())
                    n += d.Q_ViagemDespesa().fieldByName(QStringLiteral("SELECIONADO")).asInteger();
                return n;
            };
            d.component<QComboBox>("ComboCampo")->setCurrentText(QStringLiteral("Viagem"));
            d.component<QComboBox>("ComboBox2")->setCurrentText(QStringLiteral("="));
            d.component<platform::ui::Edit>("edPesquisa")->setText(QStringLiteral("501"));
            d.btnLocalizarClick();
            d.btnMarcarTodosImportarClick();
            // The criterion is the same as two steps before, so the list is not read again and the
            // two ticks survive. Clearing the text further down changes the criterion, and the
            // ticks go with the old rows.
            d.btnLocalizarClick();
            EXPECT_EQ(marcadas(), 2);
            d.component<platform::ui::Edit>("edPesquisa")->clear();
            d.btnLocalizarClick();
            EXPECT_EQ(marcadas(), 0);
            // the search runs through the list's filter: its last criterion stays in force
            d.setULTIMO_CRITERIO_Filtro(QStringLiteral("DESPESA_VALOR = 120"));
            d.component<platform::ui::Edit>("edPesquisa")->setText(QStringLiteral("501"));
            // Trip 501 alone would give two rows. With the filter on the value 120 still in force,
            // just the driver's daily passes both conditions.
            d.btnLocalizarClick();
            EXPECT_EQ(d.Q_ViagemDespesa().recordCount(), 1);
            // The typed text is not part of the condition: it stands as a parameter, and the
            // condition names only the column and the operator.
            EXPECT_EQ(d.ULTIMA_CONDICAO_EXTRA(), QStringLiteral("UPPER(X.ID_CTE_VIAGEM) = :VALOR_PESQUISA"));
            return ModalResult::Cancel;
        });
        dist.btnDespesaClick();
    });
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

TEST_F(DistribuicaoDoItem, ContasDaAplicacaoDiretaSaoAsDoGrupoDoMaterial)
{
    // The gloves (family 10, group 1) are applied directly: their group allows 3101 and 3102.
    struct Caso {
        const char* nome;
        const char* grupo;        // the group's settings before the check
        int referenciada;          // the invoice editor's answer for the related documents
        const char* conta;
        bool aceita;
    };
    // Puts the groups back to having neither an account of their own nor permission for all
    // accounts, so that the list of accounts allowed to the group decides.
    const char* const semConta = "UPDATE korva_mat.grupo SET codigo_empenho = NULL, permite_todas_contas_consumo = 0";
    const Caso casos[] = {
        {"conta permitida ao grupo", semConta, 0, "3101", true},
        {"conta do grupo com contas filhas", semConta, 0, "3102", true},
        {"conta fora do grupo", semConta, 0, "4203", false},
        {"grupo que aceita todas as contas", "UPDATE korva_mat.grupo SET permite_todas_contas_consumo = 1", 0, "4203", true},
        {"grupo com conta propria: so ela",
         "UPDATE korva_mat.grupo SET codigo_empenho = '4203', permite_todas_contas_consumo = 0", 0, "3101", false},
        {"grupo com conta propria", "UPDATE korva_mat.grupo SET codigo_empenho = '4203', permite_todas_contas_consumo = 0", 0,
         "4203", true},
        // a return: only the group's stock-expense account (3101 at company 1)
        {"devolucao: conta de despesa do estoque", semConta, 2, "3101", true},
        {"devolucao: outra conta do grupo", semConta, 2, "3102", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The statements have no WHERE, so they change every group, and the result lasts into the
        // next case. The case that accepts all accounts sets just that flag and relies on the case
        // before it having cleared the group's own account.
        conn().execute(QString::fromLatin1(c.grupo));
        naLuva([&](Janela& j, DistribuicaoItem& dist) {
            // Forced after the window is open, because showing the invoice sets this value from
            // its related documents and would overwrite an earlier one.
            j.Itens().Editor.setReferenciada(c.referenciada);
            TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo& dlg = dist.Detalhe();
            platform::db::Query& q = dist.Q_Objeto_Custo_Empenho();
            dlg.setMainTable(&q);
            dlg.setPlano_contas_unificado(0);   // the group's lists, not the chart's, decide
            q.edit();
            q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setAsString(QString::fromLatin1(c.conta));
            if (c.aceita) {
                // The rule is checked on leaving the account field, so the exit handler is called
                // directly and no post is needed. The edit is cancelled afterwards whatever the
                // outcome.
                EXPECT_NO_THROW(dlg.DBEdit2Exit());
            } else {
                tui::dialogs().expect(MsgKind::Warning, "Esta conta contábil pode não estar cadastrada, pode não estar ativa ou"
                                                        " pode não estar no grupo famila deste material!");
                EXPECT_THROW(dlg.DBEdit2Exit(), platform::db::Abort);
            }
            q.cancel();
            j.Itens().Editor.setReferenciada(0);
        });
    }
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

TEST_F(DistribuicaoDoItem, ContaDoPlanoUnificadoNaNotaQueRelacionaOutraNota)
{
    // The invoice relates invoice 14, charged to account 4203: only that account is open.
    struct Caso {
        int referenciada;
        const char* conta;
        bool aceita;
    };
    // The related invoice is in place in all four cases and only the forced answer varies. With 0
    // the relation is ignored and 3101 passes; with 1 the account must be the 4203 of the related
    // invoice; with 2 that same 4203 is refused.
    const Caso casos[] = {{0, "3101", true}, {1, "3101", false}, {1, "4203", true}, {2, "4203", false}};
    const QVariant nota = conn().scalar(QStringLiteral("SELECT sequencial_nota_entrada FROM korva_mat.item_entrada"
                                                       " WHERE sequencial_item_entrada = :1"), {luvas()});
    // Inserted before the editor is opened, since the relation is read when the invoice is shown.
    // The first check inside the steps confirms that it was found.
    conn().execute(QStringLiteral("INSERT INTO korva_mat.nota_entrada_documentos (id_nota_entrada_documentos,"
                                  " sequencial_nota_entrada, nota_entrada_relacionada, tipo)"
                                  " VALUES (korva_mat.sq_nota_entrada_documentos.NEXTVAL, :1, 14, 'E')"), {nota});
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.referenciada).arg(QString::fromLatin1(c.conta)).toStdString());
        naLuva([&](Janela& j, DistribuicaoItem& dist) {
            EXPECT_EQ(j.Itens().Editor.referenciada(), 1);   // read when the invoice was shown
            j.Itens().Editor.setReferenciada(c.referenciada);
            platform::db::Query& q = dist.Q_Objeto_Custo_Empenho();
            dist.Detalhe().setPlano_contas_unificado(1);
            dist.Detalhe().setMainTable(&q);
            q.edit();
            q.fieldByName(QStringLiteral("VALOR")).setAsFloat(100);
            q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setAsString(QString::fromLatin1(c.conta));
            // The cost object starts out empty, so an object left from the stored row cannot
            // influence the outcome.
            q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).clear();
            if (c.aceita) {
                EXPECT_NO_THROW(q.post());
            } else {
                tui::dialogs().expect(MsgKind::Error, "Conta Contábil inválida, não pertencente á empresa");
                EXPECT_THROW(q.post(), platform::db::Abort);
                q.cancel();
            }
            q.cancelUpdates();
            j.Itens().Editor.setReferenciada(0);
        });
    }
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

TEST_F(DistribuicaoDoItem, DistribuicaoSegueAsPartesDoDescontoEDasDespesasDoItem)
{
    // The gloves' row of 300.00 (their only row) follows the item's shares: the saved item
    // has neither an invoice discount nor expenses (the invoice has none), so from a discount
    // of 10.00 and expenses of 40.00 the row loses 30.00; from the saved shares nothing changes.
    struct Caso {
        double descontoAnterior, despesasAnteriores;
        const char* linhas;
    };
    // The row moves by the change in expenses less the change in discount, and the cases add up on
    // the same row. From 300: (0 - 40) - (0 - 10) = -30 gives 270, no change keeps 270, and then a
    // discount falling from 25 to 0 gives back 25, making 295.
    const Caso casos[] = {{10, 40, "10:270"}, {0, 0, "10:270"}, {25, 0, "10:295"}};
    naLuva([&](Janela& j, DistribuicaoItem& dist) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.linhas);
            // The arguments are the shares before the change; the new ones are read from the item
            // itself, whose discount share is 0 as checked next.
            j.AtualizarDistribuicaoFinanceira(c.descontoAnterior, c.despesasAnteriores);
            EXPECT_DOUBLE_EQ(j.Item().fieldByName(QStringLiteral("DESCONTO_NOTA")).asFloat(), 0);
            EXPECT_EQ(linhas(), QString::fromLatin1(c.linhas));
            // the list is read again
            EXPECT_EQ(QString::number(dist.Q_Objeto_Custo_Empenho().fieldByName(QStringLiteral("VALOR")).asFloat()),
                      QString::fromLatin1(c.linhas).mid(3));
        }
    });
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

// The list's menu presses the buttons with the keys of the original: "Modifica" opens the
// detail dialog on the current row; with the buttons disabled (a closed invoice) it does nothing.
TEST_F(DistribuicaoDoItem, MenuDaListaPressionaOsBotoes)
{
    naLuva([&](Janela&, DistribuicaoItem& dist) {
        ASSERT_NE(dist.Modifica1, nullptr);
        EXPECT_EQ(dist.Adiciona1->shortcut(), QKeySequence(Qt::Key_Insert));
        EXPECT_EQ(dist.Modifica1->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Return));
        EXPECT_EQ(dist.Exclui1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
        EXPECT_EQ(dist.Despesa1->text(), QStringLiteral("Despesa"));
        // The casts give the list a single element type, which a braced list in a range-for needs.
        for (QAction* a : {static_cast<QAction*>(dist.Adiciona1), static_cast<QAction*>(dist.Modifica1),
                           static_cast<QAction*>(dist.Exclui1), static_cast<QAction*>(dist.Despesa1)})
            EXPECT_TRUE(dist.cxGridDistribuicaoDBTableView1->actions().contains(a));
        int aberturas = 0;
        double valor = 0;
        tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo"), [&](Form&) {
            ++aberturas;
            // Read while the dialog is open, to show that it stands on the stored row and not on a
            // new one.
            valor = dist.Q_Objeto_Custo_Empenho().fieldByName(QStringLiteral("VALOR")).asFloat();
            return ModalResult::Cancel;
        });
        dist.Modifica1->trigger();
        EXPECT_EQ(aberturas, 1);
        EXPECT_DOUBLE_EQ(valor, 300) << "the stored row";
        // Only the button is disabled, not the menu entry. Triggering the entry must then open
        // nothing, so the count stays at 1.
        dist.b_modify_obj_custo_empenho->setEnabled(false);
        dist.Modifica1->trigger();
        EXPECT_EQ(aberturas, 1);
    });
}

// With the unified chart of accounts the commitment of a row is an accounting account, and the
// list says so; trip expenses are charged while rows can be deleted.
TEST_F(DistribuicaoDoItem, ColunaDoEmpenhoPeloPlanoDeContas)
{
    for (int unificado : {1, 0}) {
        // Written before the editor is opened, so that each pass opens it under its own setting.
        conn().execute(QStringLiteral("UPDATE korva.config_korva SET plano_contas_unificado = :1"), {unificado});
        naLuva([&](Janela&, DistribuicaoItem& dist) {
            EXPECT_EQ(dist.cxGridDistribuicaoDBTableView1->column(QStringLiteral("CODIGO_EMPENHO"))->caption,
                      unificado == 1 ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
            EXPECT_TRUE(dist.btnDespesa->isEnabled());
            EXPECT_EQ(dist.btnDespesa->isEnabled(), dist.b_exc_obj_custo_empenho->isEnabled());
        });
    }
}

// Closing without saving a changed item of direct application: its distribution rows are
// stored already, so the distribution is checked against the item before the changes go
// (the gloves hold 500.00 and one row of 300.00).
TEST_F(DistribuicaoDoItem, FecharSemGravarConfereADistribuicao)
{
    // Opens the window without naLuva because that helper runs semMudancas before closing, and
    // this test needs the change still pending when the window closes.
    abreNota(numeroNota(4148));
    ASSERT_TRUE(item().locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), luvas()));
    naJanela(false, [&](Janela&) {
        f("VALOR_FRETE").setAsFloat(5);   // a change the user then drops
        // Both messages are registered in the steps but appear when the window closes after them:
        // first the question about the changes, answered No, then the warning that the 300,00
        // distributed does not match the item.
        tui::dialogs().expect(MsgKind::Confirmation, "Dados alterados").answer(ModalResult::No);
        tui::dialogs().expect(MsgKind::Warning, "O total do rateio custo ( 300,00 ) não confere").answer(ModalResult::Ok);
    }, std::nullopt);
    EXPECT_TRUE(tui::dialogs().allAnswered());
    // The freight is back at 0: answering No dropped the change even though the distribution
    // warning came up as well.
    EXPECT_DOUBLE_EQ(f("VALOR_FRETE").asFloat(), 0);
}
