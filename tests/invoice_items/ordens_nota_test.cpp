// The orders of an invoice on the demo database: items generated from a purchase order and
// the invoice totals and weights taken from its orders, the checks of an order row (supplier group,
// another open invoice, issue date, one order per invoice), the order search, the item
// generation routine, the cattle and fuelling orders, and the purchase divergences the
// company's console setting filters.
#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/fechamento/NotaEntradaDivergencias.h"
#include "invoice_items/ordens/NotaEntradaOrdens.h"
#include "incoming_invoice/NotaEntradaPesquisa.h"
#include "incoming_invoice/EditorSemTela.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoice_items/ordens/U_Nota_Entrada_Detalhe_OC_Novo.h"
#include "invoice_items/ordens/U_Nota_Entrada_Detalhe_Ordem_Novo.h"
#include "invoice_items/ItensNotaEntrada.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"
#include "shell/C_PesquisaGlobal.h"
#include "shell/C_PesquisaGlobal5.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/incoming_invoice/EditorDaLista.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace tui = korva::test::ui;
using platform::ui::Form;
using platform::ui::ModalResult;
using platform::ui::MsgKind;

namespace {

// Fixture for one invoice, `k`, which SetUp reduces to a known state. A test adds its own rows by
// SQL first, then calls `editor()` to open the invoice and get its orders tab, so the editor sees
// data that is already changed. Results are checked in two places: `itens()` reads the database
// and `cabecalho()` the header dataset of the open editor.
class OrdensDaNota : public korva::test::EditorDaLista {
protected:
    // Registers the orders and items tabs through the base fixture's hook; the tests later fetch
    // them from an editor with `AbaOrdensNota::DoEditor` and `ItensNotaEntrada::De`.
    void antesDaLista() override
    {
        AbaOrdensNota::Registra();
        RegistraItensNotaEntrada();
    }
    void SetUp() override
    {
        // A fatal failure inside the base SetUp returns only from that function. The macro makes
        // this SetUp return as well, so the statements below do not run on a fixture that was not
        // built.
        ASSERT_NO_FATAL_FAILURE(EditorDaLista::SetUp());
        // The comma keeps both the creation and the assignment under the `if`. When a search form
        // already exists, it is used as it is and `p5` stays null, which TearDown relies on; the
        // same holds for `p1`.
        if (!F_PesquisaGlobal5)
            p5 = std::make_unique<TF_PesquisaGlobal5>(nullptr), F_PesquisaGlobal5 = p5.get();
        if (!F_PesquisaGlobal)
            p1 = std::make_unique<TF_PesquisaGlobal>(nullptr), F_PesquisaGlobal = p1.get();
        // An open invoice of supplier 101 without items or orders, that the header save accepts.
        k = conn().scalar("SELECT MIN(sequencial_nota_entrada) FROM korva_mat.nota_entrada WHERE codigo_empresa = 1"
                          " AND situacao = 'A' AND importada = 0 AND data_baixa_divergencia IS NULL")
                .toLongLong();
        // Items and delivered orders left on `k` would show up in `itens()` and in the row counts,
        // which the tests compare as exact values.
        conn().execute("DELETE FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1", {k});
        conn().execute("DELETE FROM korva_mat.ordem_compra_entregue WHERE sequencial_nota_entrada = :1", {k});
        // Supplier 101 decides which orders are accepted: order 504, for example, is refused as
        // another supplier's. The issue date is yesterday at midnight, and the issue-date check of
        // the order row is tested against it.
        conn().execute("UPDATE korva_mat.nota_entrada SET codigo_fornecedor = 101, chave_acesso_nfe = NULL,"
                       " id_modelo_documento_efd = 3, data_emissao = TRUNC(SYSDATE) - 1 WHERE sequencial_nota_entrada = :1", {k});
    }
    void TearDown() override
    {
        // The base is torn down while the search forms still exist. The globals are then cleared,
        // because the forms die with the fixture object and the pointers would dangle in the next
        // test. Comparing with the owned pointer leaves a form created elsewhere in place.
        EditorDaLista::TearDown();
        if (F_PesquisaGlobal5 == p5.get()) F_PesquisaGlobal5 = nullptr;
        if (F_PesquisaGlobal == p1.get()) F_PesquisaGlobal = nullptr;
    }
    // Narrows the list to invoice `k`, opens it for editing and returns the orders tab of that
    // editor. Header, order and parameter changes made by SQL belong before this call.
    AbaOrdensNota& editor()
    {
        platform::db::Query& q = lista->Q_Nota_Entrada();
        EXPECT_EQ(korva::test::abreSoANota(q, double(k)), 1);
        TF_Nota_Entrada_Detalhe_Novo& e = korva::test::editaNotaDaLista(q);
        AbaOrdensNota* a = AbaOrdensNota::DoEditor(e);
        // A non-fatal check, since the ASSERT macros of GoogleTest can only be used in functions
        // that return void and this one returns a reference.
        EXPECT_NE(a, nullptr);
        a->FormShow();
        a->ativaDesativaTela(true);
        // The add button and the items sheet are switched on by hand, so each test starts with
        // both available whatever state the calls above left them in.
        e.component<platform::ui::SpeedButton>("b_add_ordem")->setEnabled(true);
        e.component<platform::ui::TabSheet>("TabSheetItens")->setTabVisible(true);
        return *a;
    }
    // Stored items of `k` as material:quantity:value, in the order of their keys and separated by
    // spaces: 20 units of 1008 worth 1000 followed by 6 of 1004 worth 510 read "1008:20:1000
    // 1004:6:510". With no items LISTAGG gives null and the result is an empty string.
    QString itens()
    {
        return conn().scalar("SELECT LISTAGG(codigo_material || ':' || quantidade_und || ':' || valor_mercadoria, ' ')"
                             " WITHIN GROUP (ORDER BY sequencial_item_entrada) FROM korva_mat.item_entrada"
                             " WHERE sequencial_nota_entrada = :1", {k}).toString();
    }
    // The next search (F_PesquisaGlobal5) answered with its first row; the first column of
    // every row it offered goes to `oferecidas`.
    void escolhePrimeira(QStringList& oferecidas)
    {
        // The handler must be set before the click that opens the search, and it keeps a reference
        // to the list, so the list has to live until the search has been answered. After the loop
        // the query stands past its last row; going back to the first makes that row the one Ok
        // selects.
        tui::modal().when(QStringLiteral("F_PesquisaGlobal5"), [&oferecidas](Form& p) {
            auto& d = static_cast<TF_PesquisaGlobal5&>(p);
            for (d.Query().first(); !d.Query().eof(); d.Query().next()) oferecidas << d.Query().field(0).asString();
            d.Query().first();
            return ModalResult::Ok;
        });
    }
    // Reads the header dataset of the open editor through the global pointer, so it sees values
    // not yet saved to the invoice row. An editor must be open.
    double cabecalho(const char* campo)
    {
        return F_Nota_Entrada_Detalhe_Novo->Cabecalho()->fieldByName(QString::fromLatin1(campo)).asFloat();
    }
    // Set only when SetUp had to create the search forms itself; the global pointers merely borrow
    // them.
    std::unique_ptr<TF_PesquisaGlobal5> p5;
    std::unique_ptr<TF_PesquisaGlobal> p1;
    qint64 k = 0;
};

} // namespace

// The editor an unseen import builds has no order groups' buttons or grids, nor their lists'
// rows, until it is shown; shown, it has them with their menus, its orders and the history
// button of its current item as the list's editor shows them.
TEST_F(OrdensDaNota, EditorSemTelaMontaOsGruposAoSerMostrado)
{
    // The order is attached by SQL, without the order dialog, and its items are generated next.
    // The invoice then has a current item whose material is on a delivered order, which is what
    // the history button depends on.
    conn().execute("INSERT INTO korva_mat.ordem_compra_entregue (id_ordem_compra_entregue, sequencial_nota_entrada,"
                   " ano_ordem_compra, numero_ordem_compra) VALUES (98, :1, 2026, 501)", {k});
    TF_Nota_Entrada_Detalhe_Ordem_Novo::ExecutaGeracao(k, 2026, 501);
    platform::db::Query& q = lista->Q_Nota_Entrada();
    ASSERT_EQ(korva::test::abreSoANota(q, double(k)), 1);
    // What one shown editor offers, so the editor built unseen can be compared with an ordinary
    // one value by value.
    struct Grupos {
        int ordens = 0;
        bool historico = false, menu = false;
    };
    // Shows an editor on the list's dataset and records its state. Pending events are processed
    // before reading, so work queued by the show is done, and the editor is hidden again before
    // the values are returned.
    const auto mostra = [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        e.setMainTable(&q);
        e.show();
        QCoreApplication::processEvents();
        AbaOrdensNota& a = *AbaOrdensNota::DoEditor(e);
        Grupos g;
        g.ordens = a.Q_Ordem_Compra_Entregue.recordCount();
        g.historico = platform::ui::visibleFlag(a.b_Historico_OC);
        g.menu = e.findChild<platform::ui::MenuItem*>(QStringLiteral("MenuItemExcluiOrdem")) != nullptr;
        e.hide();
        return g;
    };
    // The ordinary editor gives the expected values and is destroyed before the unseen one is
    // built, so the two never stand on the invoice together.
    auto naTela = std::make_unique<TF_Nota_Entrada_Detalhe_Novo>(nullptr, &lista->DS_Nota_Entrada());
    const Grupos esperados = mostra(*naTela);
    naTela.reset();
    // Without these checks the comparison at the end could pass on two empty results, 0 orders
    // against 0 and no menu against no menu.
    ASSERT_EQ(esperados.ordens, 1);
    ASSERT_TRUE(esperados.menu);

    std::unique_ptr<TF_Nota_Entrada_Detalhe_Novo> semTela = korva::test::editorSemTelaNaNota(*lista, q);
    AbaOrdensNota& a = *AbaOrdensNota::DoEditor(*semTela);
    EXPECT_EQ(a.b_Historico_OC, nullptr);
    EXPECT_EQ(a.view_Ordem_Compra, nullptr);
    // Its show steps read none of the lists only the groups show.
    for (const platform::db::Query* l : {&a.Q_Ordem_Compra_Entregue, &a.qryOrdCompAnimais, &a.Q_OrdemAbastecimento})
        EXPECT_FALSE(l->active());
    // The same editor object is now shown, so the groups missing above have to be built at this
    // point, not when the editor was constructed.
    const Grupos mostrados = mostra(*semTela);
    EXPECT_EQ(mostrados.ordens, esperados.ordens);
    EXPECT_EQ(mostrados.historico, esperados.historico);
    EXPECT_EQ(mostrados.menu, esperados.menu);
}

TEST_F(OrdensDaNota, ItensGeradosDaOrdemETotaisDaNota)
{
    // One order with the results expected of it. `ordem` is the code as typed in the dialog,
    // `itens` has the format of `itens()`, and the amounts are header fields after the order is
    // saved.
    struct Caso {
        const char* ordem;
        const char* itens;
        double produtos, servicos, descontos, despesas;
        const char* prazo;
        double total, pesoLiquido, pesoBruto;
    };
    // The header takes the whole order although fewer items come: 1000 + 10 x 85 = 1850 in
    // products, against 510 for the 6 detergents generated. The total is 1850 - 50 + 20 = 1820,
    // and for the services 1200 - 100 + 30 = 1130. Net weight is 6 x 5.2 = 31.2; gross weight adds
    // the packaging once, 31.2 + 0.3 = 31.5.
    const Caso casos[] = {
        // 4 of the 10 detergents were received: 6 x 85.00 come; the totals are the order's;
        // the detergent weighs 5.2 a unit and its packaging 0.3
        {"OC-2026-501", "1008:20:1000 1004:6:510", 1850, 0, 50, 20, "28 DDL", 1820, 31.2, 31.5},
        // services only: VALOR_SERVICO, no products, discount and surcharge still copied;
        // the services value makes the invoice total too; no weighed item, no weight
        {"OC-2026-502", "1011:1:1200", 0, 1200, 100, 30, "30 DIAS / 60 DIAS", 1130, 0, 0},
    };
    // Gives material 1004 its unit weight and packaging. The expected weights come from this item
    // alone, so the 20 units of 1008 add nothing.
    conn().execute("INSERT INTO korva_ven.produto (sequencial_produto, codigo_material, codigo_unidade_medida, peso_liquido,"
                   " embalagem_individual) VALUES (91004, 1004, 'UN', 5.2, 0.3)");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ordem);
        // The previous case leaves its items on the invoice, as removing an order does not remove
        // them, so every case clears items and orders again.
        conn().execute("DELETE FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1", {k});
        conn().execute("DELETE FROM korva_mat.ordem_compra_entregue WHERE sequencial_nota_entrada = :1", {k});
        // Freight, taxes, total and weights start at zero, so what the header shows afterwards
        // comes from the order of this case and not from demo values or the case before.
        conn().execute("UPDATE korva_mat.nota_entrada SET frete = 0, substituicao_icms = 0, valor_ipi = 0, valor_total = 0,"
                       " peso_liquido = 0, peso_bruto = 0 WHERE sequencial_nota_entrada = :1", {k});
        AbaOrdensNota& a = editor();
        // The answer has to be registered before `b_add_ordemClick`, which opens the dialog and
        // waits for it. The handler plays the user: it types the order, leaves the field so the
        // order is looked up, and saves before it closes with Ok.
        tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Ordem_Novo"), [&](Form& f) {
            auto& dlg = static_cast<TF_Nota_Entrada_Detalhe_Ordem_Novo&>(f);
            dlg.FormShow();
            a.Q_Ordem_Compra_Entregue.fieldByName(QStringLiteral("NUMERO_ORDEM")).setAsString(QString::fromLatin1(c.ordem));
            dlg.DBEdit1Exit();
            EXPECT_FALSE(dlg.component<platform::ui::Label>("Edit1")->text().isEmpty());
            // The caption check looks at the laid-out form, so the dialog is shown and its events
            // processed first.
            dlg.show();
            QCoreApplication::processEvents();
            EXPECT_EQ(tui::captionFaults(dlg), QStringList()) << "captions whole and apart from their values";
            dlg.B_GravaClick();
            return ModalResult::Ok;
        });
        a.b_add_ordemClick();
        EXPECT_EQ(itens(), QString::fromLatin1(c.itens));
        // EXPECT_DOUBLE_EQ allows a few units in the last place. That matters for results such as
        // 6 x 5.2, which binary floating point cannot hold exactly.
        EXPECT_DOUBLE_EQ(cabecalho("TOTAL_PRODUTOS"), c.produtos);
        EXPECT_DOUBLE_EQ(cabecalho("VALOR_SERVICO"), c.servicos);
        EXPECT_DOUBLE_EQ(cabecalho("DESCONTOS"), c.descontos);
        EXPECT_DOUBLE_EQ(cabecalho("DESPESAS_ACESSORIAS"), c.despesas);
        EXPECT_DOUBLE_EQ(cabecalho("VALOR_TOTAL"), c.total);
        EXPECT_DOUBLE_EQ(cabecalho("PESO_LIQUIDO"), c.pesoLiquido);
        EXPECT_DOUBLE_EQ(cabecalho("PESO_BRUTO"), c.pesoBruto);
        a.AbreOrdens();
        ASSERT_EQ(a.Q_Ordem_Compra_Entregue.recordCount(), 1);
        EXPECT_EQ(a.Q_Ordem_Compra_Entregue.fieldByName(QStringLiteral("PRAZO_PAGAMENTO")).asString(), QString::fromLatin1(c.prazo));
        // removing the order leaves its items on the invoice
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja excluir registro?").answer(ModalResult::Yes);
        a.b_exclui_ordemClick();
        EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva_mat.ordem_compra_entregue WHERE sequencial_nota_entrada = :1", {k}).toInt(), 0);
        EXPECT_EQ(itens(), QString::fromLatin1(c.itens));
        EXPECT_TRUE(tui::dialogs().allAnswered());
        // Drops what is still unsaved in the header before the next case updates the same invoice
        // row by SQL and opens it again.
        F_Nota_Entrada_Detalhe_Novo->Cabecalho()->cancel();
    }
}

// Posts order rows straight on the tab's query, without the dialog, so the checks are proved to
// belong to the post itself. A refused row must raise an error message and abort; an accepted one
// must be stored exactly once.
TEST_F(OrdensDaNota, ChecagensDaOrdemAntesDeGravar)
{
    // Invoice 4151 is the open invoice that already holds order 505. Its key is looked up so that
    // a case can close it.
    const qint64 nota4151 = conn().scalar("SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada WHERE codigo_empresa = 1"
                                          " AND nota_entrada = 4151").toLongLong();
    struct Caso {
        const char* nome;
        const char* ordem;
        std::function<void()> prepara;
        const char* erro;   // empty: stored
    };
    // The sequence of the cases matters, because changes made by `prepara` stay for those after
    // it. Invoice 4151 is closed only after the case that needs it open, and the issue-date check
    // is switched on only after the case that needs it off.
    const Caso casos[] = {
        {"ordem de outro fornecedor", "OC-2026-504", [] {}, "Ordem compra inexistente ou não pertence ao mesmo fornecedor da nota !"},
        {"ordem inexistente", "NAO-EXISTE", [] {}, "Ordem compra inexistente ou não pertence ao mesmo fornecedor da nota !"},
        // the search does not offer it, but typed it is accepted
        {"ordem em outra nota aberta", "OC-2026-505", [] {}, ""},
        {"ordem em outra nota ja fechada", "OC-2026-505",
         [&] { conn().execute("UPDATE korva_mat.nota_entrada SET situacao = 'F' WHERE sequencial_nota_entrada = :1", {nota4151}); },
         ""},
        {"emitida depois da nota, categoria sem a checagem", "OC-2026-503", [] {}, ""},
        {"emitida depois da nota, categoria com a checagem", "OC-2026-503",
         [&] { conn().execute("UPDATE korva_mat.categoria_nota_entrada SET validar_emissao_ordem_compra = 1"); },
         "A emissão da ordem compra ("},
        {"segunda ordem sem varias ordens", "OC-2026-501",
         [&] {
             // Turns off the issue-date check the previous case switched on, so that only the rule
             // of one order per invoice can refuse here. Order 502 is then stored directly, which
             // makes the typed 501 the second order.
             conn().execute("UPDATE korva_mat.categoria_nota_entrada SET validar_emissao_ordem_compra = 0");
             conn().execute("UPDATE korva_mat.nota_entrada_parametros SET permite_varias_ordens_compra = 0");
             conn().execute("INSERT INTO korva_mat.ordem_compra_entregue (id_ordem_compra_entregue, sequencial_nota_entrada,"
                            " ano_ordem_compra, numero_ordem_compra) VALUES (99, :1, 2026, 502)", {k});
         },
         "Operação não permitida! Está configurado nos Parâmetros Nota Entrada que não permite Várias Ordens de Compra"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The clearing comes before `prepara`, since the last case inserts an order row of its own
        // that must still be there when the new one is posted.
        conn().execute("DELETE FROM korva_mat.ordem_compra_entregue WHERE sequencial_nota_entrada = :1", {k});
        c.prepara();
        AbaOrdensNota& a = editor();
        platform::db::Query& q = a.Q_Ordem_Compra_Entregue;
        q.append();
        q.fieldByName(QStringLiteral("NUMERO_ORDEM")).setAsString(QString::fromLatin1(c.ordem));
        // A first character of zero means an empty text, that is, no error is expected.
        if (*c.erro == 0) {
            EXPECT_NO_THROW(q.post());
            EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva_mat.ordem_compra_entregue WHERE sequencial_nota_entrada = :1",
                                    {k}).toInt(), 1);
        } else {
            // For the issue-date case the expected text is only the start of the message, up to
            // the opening parenthesis.
            tui::dialogs().expect(MsgKind::Error, c.erro);
            // After the abort the row is still pending in the dataset, so it is cancelled before
            // the case ends.
            EXPECT_THROW(q.post(), platform::db::Abort);
            q.cancel();
        }
        EXPECT_TRUE(tui::dialogs().allAnswered());
        F_Nota_Entrada_Detalhe_Novo->Cabecalho()->cancel();
    }
}

// An invoice's delivered order is written by the invoice, the order's year and its number:
// the row's own key (given by the database to a row inserted without it) and the order's
// issue date (read from the order) are written by no statement of the tab. Added, changed to
// another order and removed, the stored row follows; a row changed again without a reread of
// the list is still its own row (its stored key is the one it was given), also for the check
// of one order per invoice.
TEST_F(OrdensDaNota, OrdemEntregueGravadaPelaNotaAnoENumeroDaOrdem)
{
    AbaOrdensNota& a = editor();
    for (const QString& sql : {a.Upd_Ordem_Compra_Entregue.insertSQL().text(), a.Upd_Ordem_Compra_Entregue.modifySQL().text(),
                               a.Upd_Ordem_Compra_Entregue.deleteSQL().text()}) {
        SCOPED_TRACE(sql.toStdString());
        EXPECT_FALSE(sql.contains(QLatin1String("ID_ORDEM_COMPRA_ENTREGUE"), Qt::CaseInsensitive));
        EXPECT_FALSE(sql.contains(QLatin1String("DATA_EMISSAO"), Qt::CaseInsensitive));
    }
    // The row must be found by the values it had before the edit. When order 501 is changed to
    // 502, a WHERE on the new number would look for 502 while the table still holds 501, and
    // nothing would be updated.
    for (const QString& sql : {a.Upd_Ordem_Compra_Entregue.modifySQL().text(), a.Upd_Ordem_Compra_Entregue.deleteSQL().text()})
        for (const char* old : {":OLD_SEQUENCIAL_NOTA_ENTRADA", ":OLD_ANO_ORDEM_COMPRA", ":OLD_NUMERO_ORDEM_COMPRA"})
            EXPECT_TRUE(sql.contains(QLatin1String(old), Qt::CaseInsensitive)) << sql.toStdString() << " " << old;

    // Stored orders of `k` as year/number, for example "2026/501", with " sem chave" added when
    // the row has no key. The exact comparisons below therefore also prove that the database gave
    // each inserted row its key.
    const auto guardadas = [&] {
        QStringList out;
        auto st = conn().prepare("SELECT ano_ordem_compra, numero_ordem_compra, id_ordem_compra_entregue"
                                 " FROM korva_mat.ordem_compra_entregue WHERE sequencial_nota_entrada = :1 ORDER BY 2");
        st->bind(0, k);
        st->execute();
        while (st->next()) out << st->asString(0) + u'/' + st->asString(1) + (st->isNull(2) ? QStringLiteral(" sem chave") : QString());
        return out.join(u' ');
    };
    platform::db::Query& q = a.Q_Ordem_Compra_Entregue;
    q.append();
    q.fieldByName(QStringLiteral("NUMERO_ORDEM")).setAsString(QStringLiteral("OC-2026-501"));
    ASSERT_NO_THROW(q.post());
    EXPECT_EQ(guardadas(), QStringLiteral("2026/501"));
    // Edited straight after the insert, with no reopening of the list, so the update has to work
    // from what the dataset already holds.
    q.edit();
    q.fieldByName(QStringLiteral("NUMERO_ORDEM")).setAsString(QStringLiteral("OC-2026-502"));
    ASSERT_NO_THROW(q.post());
    EXPECT_EQ(guardadas(), QStringLiteral("2026/502"));
    // From here one order per invoice is the rule. The stored row holds 502 and is being changed
    // to 501; counting it as another order would refuse the change.
    conn().execute("UPDATE korva_mat.nota_entrada_parametros SET permite_varias_ordens_compra = 0");
    q.edit();
    q.fieldByName(QStringLiteral("NUMERO_ORDEM")).setAsString(QStringLiteral("OC-2026-501"));
    ASSERT_NO_THROW(q.post()) << "its own stored row is not a second order";
    EXPECT_EQ(guardadas(), QStringLiteral("2026/501"));
    EXPECT_TRUE(tui::dialogs().allAnswered());
    // A new row, unlike the edit above, really is a second order beside 501 and must be refused.
    q.append();
    q.fieldByName(QStringLiteral("NUMERO_ORDEM")).setAsString(QStringLiteral("OC-2026-502"));
    tui::dialogs().expect(MsgKind::Error, "Operação não permitida! Está configurado nos Parâmetros Nota Entrada que não permite Várias Ordens de Compra");
    EXPECT_THROW(q.post(), platform::db::Abort);
    q.cancel();
    // With the refused row cancelled, the stored order is the only row left and is the one
    // removed.
    q.first();
    q.remove();
    EXPECT_EQ(guardadas(), QString());
    EXPECT_TRUE(tui::dialogs().allAnswered());
    F_Nota_Entrada_Detalhe_Novo->Cabecalho()->cancel();
}

TEST_F(OrdensDaNota, PesquisaOfereceAsOrdensQueAindaPodemSerEntregues)
{
    AbaOrdensNota& a = editor();
    // The search fills in the order row being entered, so a row must be in insert state before it
    // is opened.
    a.Q_Ordem_Compra_Entregue.append();
    QStringList oferecidas, prazos;
    // This search uses `F_PesquisaGlobal`, so `escolhePrimeira`, which answers the other form,
    // does not fit. The order code is in the second column here, and the payment term is read by
    // its column title.
    tui::modal().when(QStringLiteral("F_PesquisaGlobal"), [&](Form& p) {
        auto& d = static_cast<TF_PesquisaGlobal&>(p);
        for (d.Query().first(); !d.Query().eof(); d.Query().next()) {
            oferecidas << d.Query().field(1).asString();
            prazos << d.Query().fieldByName(QStringLiteral("Prazo Pagamento")).asString();
        }
        d.Query().first();
        return ModalResult::Ok;
    });
    a.Detalhe().setMainTable(&a.Q_Ordem_Compra_Entregue);
    a.Detalhe().b_pesquisaClick();
    // 504 is another supplier's, 505 is on the open invoice 4151
    EXPECT_EQ(oferecidas, (QStringList{"OC-2026-501", "OC-2026-502", "OC-2026-503"}));
    // the payment term as the grid shows it: 501's quotation condition, else the order's forms
    ASSERT_EQ(prazos.size(), 3);
    // The terms are checked by position and rely on the sequence of orders checked above: index 0
    // is order 501 and index 1 is 502.
    EXPECT_EQ(prazos[0], QStringLiteral("28 DDL"));
    EXPECT_EQ(prazos[1], QStringLiteral("30 DIAS / 60 DIAS"));
    // Choosing the first row, code "OC-2026-501", must put the numeric order number 501 in the row
    // being entered.
    EXPECT_EQ(a.Q_Ordem_Compra_Entregue.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asInteger(), 501);
    a.Q_Ordem_Compra_Entregue.cancel();
}

TEST_F(OrdensDaNota, GeracaoDeItensNaoRepeteEFalhaNaoDeixaNada)
{
    const auto gera = [&](const QVariant& nota) {
        TF_Nota_Entrada_Detalhe_Ordem_Novo::ExecutaGeracao(nota, 2026, 501);
    };
    gera(k);
    EXPECT_EQ(itens(), QStringLiteral("1008:20:1000 1004:6:510"));
    // The second run must find nothing more to add: same two items, same quantities, no
    // duplicates.
    gera(k);
    EXPECT_EQ(itens(), QStringLiteral("1008:20:1000 1004:6:510"));
    // Counts the whole table and not just the items of `k`, because the failing run is for another
    // invoice and `itens()` would not see rows left under it.
    const int antes = conn().scalar("SELECT COUNT(*) FROM korva_mat.item_entrada").toInt();
    // The key 987654 stands for an invoice that does not exist. The error must reach the caller,
    // and the routine must have closed its transaction by then; otherwise later statements on this
    // connection would join it.
    EXPECT_THROW(gera(987654), platform::db::Error);
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva_mat.item_entrada").toInt(), antes);
}

TEST_F(OrdensDaNota, OrdensDeAbastecimentoDoFornecedor)
{
    // another supplier's order under the same code is never paid by this invoice
    conn().execute("INSERT INTO korva_fis.cte_viagem_abastecimento (id_cte_viagem_abastecimento, codigo_ordem_abastecimento,"
                   " id_cte_viagem, codigo_fornecedor) VALUES (9, 1201, 502, 102)");
    AbaOrdensNota& a = editor();
    QStringList oferecidas;
    escolhePrimeira(oferecidas);
    a.btnAdicionaOrdemAbastecimentoClick();
    // 1202 is cancelled, 1203 another supplier's, 1204 paid by invoice 4151
    EXPECT_EQ(oferecidas, QStringList{"1201"});
    ASSERT_EQ(a.Q_OrdemAbastecimento.recordCount(), 1);
    EXPECT_EQ(a.Q_OrdemAbastecimento.fieldByName(QStringLiteral("CODIGO_ORDEM_ABASTECIMENTO")).asInteger(), 1201);
    // Row 9 has the same order code, 1201, but belongs to supplier 102. Linking by code alone
    // would have given it this invoice too.
    EXPECT_TRUE(conn().scalar("SELECT sequencial_nota_entrada FROM korva_fis.cte_viagem_abastecimento WHERE id_cte_viagem_abastecimento = 9").isNull());
    // a locked invoice keeps its orders: the button and its menu item are off
    a.ativaDesativaTela(false);
    EXPECT_FALSE(a.btnExcluiOrdemAbastecimento->isEnabled());
    EXPECT_FALSE(a.MenuItem15->isEnabled());
    // Unlocked again, so that the removals below run with the button and menu item enabled.
    a.ativaDesativaTela(true);
    // No keeps the order; yes frees it for another invoice
    tui::dialogs().expect(MsgKind::Confirmation, "Deseja remover a Ordem de Abastecimento selecionada?").answer(ModalResult::No);
    // The menu item and the button must ask the same question; here one is tried with No and the
    // other with Yes.
    a.MenuItem15->trigger();
    EXPECT_EQ(a.Q_OrdemAbastecimento.recordCount(), 1);
    tui::dialogs().expect(MsgKind::Confirmation, "Deseja remover a Ordem de Abastecimento selecionada?").answer(ModalResult::Yes);
    a.btnExcluiOrdemAbastecimentoClick();
    EXPECT_EQ(a.Q_OrdemAbastecimento.recordCount(), 0);
    EXPECT_TRUE(conn().scalar("SELECT sequencial_nota_entrada FROM korva_fis.cte_viagem_abastecimento WHERE id_cte_viagem_abastecimento = 1").isNull());
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

TEST_F(OrdensDaNota, OrdensDeCompraDeAnimais)
{
    AbaOrdensNota& a = editor();
    QStringList oferecidas;
    escolhePrimeira(oferecidas);
    a.btnAdicionaOcClick();
    // The cattle order check of the editor passes once an order is attached.
    EXPECT_TRUE(F_Nota_Entrada_Detalhe_Novo->valida_ordem_compra_animais());
    // 702 has no value; the other valued orders of the demo may be offered beside 701
    ASSERT_FALSE(oferecidas.isEmpty());
    // The handler picks the first row offered, so 701 has to come first for the value of 48500
    // checked below.
    EXPECT_EQ(oferecidas.first(), QStringLiteral("701"));
    EXPECT_FALSE(oferecidas.contains(QStringLiteral("702")));
    ASSERT_EQ(a.qryOrdCompAnimais.recordCount(), 1);
    EXPECT_DOUBLE_EQ(a.qryOrdCompAnimais.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat(), 48500);
    tui::dialogs().expect(MsgKind::Confirmation, "Deseja excluir registro?").answer(ModalResult::Yes);
    a.btnExcluiOcClick();
    // Counted in the link table, which shows that the removal reached the database and not only
    // the list on screen.
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva_mat.nota_entrada_ordem_compra_gado WHERE sequencial_nota_entrada = :1", {k}).toInt(), 0);
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

TEST_F(OrdensDaNota, HistoricoDaOrdemSoParaMaterialDasOrdens)
{
    conn().execute("INSERT INTO korva_mat.ordem_compra_entregue (id_ordem_compra_entregue, sequencial_nota_entrada,"
                   " ano_ordem_compra, numero_ordem_compra) VALUES (98, :1, 2026, 501)", {k});
    TF_Nota_Entrada_Detalhe_Ordem_Novo::ExecutaGeracao(k, 2026, 501);
    // an item whose material no delivered order has
    conn().execute("INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
                   " codigo_almoxarifado, codigo_empresa, quantidade_und, valor_total) VALUES (korva_mat.sq_item_entrada.NEXTVAL,"
                   " :1, 1005, 1, 1, 2, 30)", {k});
    AbaOrdensNota& a = editor();
    ItensNotaEntrada* itens = ItensNotaEntrada::De(a.Editor());
    ASSERT_NE(itens, nullptr);
    platform::db::Query& q = itens->Q_Item_Entrada();
    // Opened only if the editor has not done so already.
    if (!q.active()) itens->AbreItens();
    struct Caso {
        int material;
        bool visivel;
    };
    // Order 501 has materials 1008 and 1004 but not 1005. Going on, off and on again shows that
    // the button follows each move of the cursor and does not merely keep its first state.
    for (const Caso& c : {Caso{1008, true}, Caso{1005, false}, Caso{1004, true}}) {
        SCOPED_TRACE(c.material);
        ASSERT_TRUE(q.locate(QStringLiteral("CODIGO_MATERIAL"), c.material));
        EXPECT_EQ(platform::ui::visibleFlag(a.b_Historico_OC), c.visivel);
    }
    // The loop ended on 1004, so the cursor goes back to the item whose history the dialog is
    // expected to show.
    ASSERT_TRUE(q.locate(QStringLiteral("CODIGO_MATERIAL"), 1008));
    tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_OC_Novo"), [&](Form& f) {
        auto& v = static_cast<TF_Nota_Entrada_Detalhe_OC_Novo&>(f);
        EXPECT_EQ(v.component<platform::ui::Label>("lbMaterial")->text(), QStringLiteral("1008 - LUVA NITRILICA CAIXA 100 UN"));
        // One invoice is listed, open and with 20 units, which matches the item generated above
        // for this invoice.
        EXPECT_EQ(v.Q_Notas().recordCount(), 1);
        EXPECT_EQ(v.Q_Notas().fieldByName(QStringLiteral("SITUACAO")).asString(), QStringLiteral("ABERTA"));
        EXPECT_DOUBLE_EQ(v.Q_Notas().fieldByName(QStringLiteral("QUANTIDADE")).asFloat(), 20);
        return ModalResult::Ok;
    });
    a.b_Historico_OCClick();
    EXPECT_DOUBLE_EQ(a.Q_ItensOrdemCompra.fieldByName(QStringLiteral("QUANTIDADE_SALDO")).asFloat(), 20);
}

// Under each item the items grid shows the items of the invoice's delivered orders with its
// material; collapsing the item hides "Histórico OC", opening it again shows nothing more, and
// a move to another item collapses every item and brings the button back as the item asks.
TEST_F(OrdensDaNota, ItemAbertoNaGradeMostraOsItensDaOrdemEFecharEscondeOHistorico)
{
    conn().execute("INSERT INTO korva_mat.ordem_compra_entregue (id_ordem_compra_entregue, sequencial_nota_entrada,"
                   " ano_ordem_compra, numero_ordem_compra) VALUES (98, :1, 2026, 501)", {k});
    TF_Nota_Entrada_Detalhe_Ordem_Novo::ExecutaGeracao(k, 2026, 501);
    AbaOrdensNota& a = editor();
    ItensNotaEntrada* itens = ItensNotaEntrada::De(a.Editor());
    ASSERT_NE(itens, nullptr);
    platform::db::Query& q = itens->Q_Item_Entrada();
    if (!q.active()) itens->AbreItens();
    platform::ui::Grid& grade = *itens->view_ItensEntrada;
    ASSERT_NE(grade.detailGrid(), nullptr) << "the items grid has a level of order items";
    ASSERT_TRUE(q.locate(QStringLiteral("CODIGO_MATERIAL"), 1008));
    ASSERT_TRUE(platform::ui::visibleFlag(a.b_Historico_OC));
    const auto tecla = [&](Qt::Key t) { QTest::keyClick(grade.view(), t); };
    // The detail grid is a widget set on the view row just below the item's own row. The row is
    // worked out again at each call, so it follows the current item; the result is null when no
    // detail grid is there.
    const auto nivelAberto = [&]() -> platform::ui::Grid* {
        const int linha = grade.model()->viewRow(q.currentRow());
        return dynamic_cast<platform::ui::Grid*>(grade.view()->indexWidget(grade.model()->index(linha + 1, 0)));
    };

    tecla(Qt::Key_Plus);
    ASSERT_TRUE(grade.isExpanded(q.currentRow()));
    platform::ui::Grid* nivel = nivelAberto();
    ASSERT_NE(nivel, nullptr);
    ASSERT_EQ(nivel->shownRowCount(), 1);
    EXPECT_EQ(nivel->cellText(0, nivel->column(QStringLiteral("ANO_NUMERO_ORDEM_COMPRA"))), QStringLiteral("2026/501"));
    EXPECT_TRUE(platform::ui::visibleFlag(a.b_Historico_OC)) << "opening changes nothing";

    tecla(Qt::Key_Minus);
    EXPECT_FALSE(grade.isExpanded(q.currentRow()));
    EXPECT_FALSE(platform::ui::visibleFlag(a.b_Historico_OC)) << "collapsing hides the history";
    tecla(Qt::Key_Plus);
    // Only a move to another item brings the button back, as the next step shows.
    EXPECT_FALSE(platform::ui::visibleFlag(a.b_Historico_OC)) << "opening again does not bring it back";

    ASSERT_TRUE(q.locate(QStringLiteral("CODIGO_MATERIAL"), 1004));
    // Covers every row of the items, including 1008, which was left expanded by the last key
    // press.
    for (int r = 0; r < q.recordCount(); ++r)
        EXPECT_FALSE(grade.isExpanded(r)) << r;
    EXPECT_TRUE(platform::ui::visibleFlag(a.b_Historico_OC));
    tecla(Qt::Key_Plus);
    nivel = nivelAberto();
    ASSERT_NE(nivel, nullptr);
    ASSERT_EQ(nivel->shownRowCount(), 1);
    // Of the 10 detergents ordered, 4 had been received, so 6 remain. The text has the decimal
    // comma and the unit the grid adds.
    EXPECT_EQ(nivel->cellText(0, nivel->column(QStringLiteral("QUANTIDADE_SALDO"))), QStringLiteral("6,0000 UN"))
        << "the order item of the other material";
}

// The unit-cost refresh walks the items from the first: the history button and the item
// editor's supplier code then follow the item the refresh stopped on, as after a scroll onto
// it (here the last, which the checks refuse for its CFOP).
TEST_F(OrdensDaNota, HistoricoECodigoDoFornecedorSeguemOItemEmQueARenovacaoPara)
{
    // Gives each of the three materials its own code for supplier 101, such as FORN-1004, so the
    // text in the item editor tells which item it was filled for.
    for (const int material : {1004, 1005, 1008})
        conn().execute("INSERT INTO korva_mat.material_fornecedor (codigo_material, codigo_fornecedor,"
                       " codigo_material_fornecedor) VALUES (:1, 101, 'FORN-' || :1)", {material});
    conn().execute("INSERT INTO korva_mat.ordem_compra_entregue (id_ordem_compra_entregue, sequencial_nota_entrada,"
                   " ano_ordem_compra, numero_ordem_compra) VALUES (98, :1, 2026, 501)", {k});
    TF_Nota_Entrada_Detalhe_Ordem_Novo::ExecutaGeracao(k, 2026, 501);
    // Inserted after the generation, so its key from the sequence comes later than those of 1008
    // and 1004 and the refresh reaches it last.
    conn().execute("INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
                   " codigo_almoxarifado, codigo_empresa, quantidade_und, valor_total) VALUES (korva_mat.sq_item_entrada.NEXTVAL,"
                   " :1, 1005, 1, 1, 2, 30)", {k});
    // the taxes of a demo item the checks accept; the last item without its CFOP
    conn().execute("UPDATE korva_mat.item_entrada SET situacao_tributaria_ipi = '003', codigo_situacao_tributaria = '000', valor_icms_nfe = 16.43,"
                   " base_calculo_icms = 96.66, situacao_tributaria_pis = '50', situacao_tributaria_cofins = '50', icms = 17,"
                   " aliquota_percentual_pis = 1.65, aliquota_percentual_cofins = 7.6, valor_pis_nfe = 1.59,"
                   " valor_cofins_nfe = 7.35, credita_pis = 1, credita_cofins = 1, utilizacao = 'C', codigo_tipo_tributacao = 1,"
                   " codigo_natureza_operacao = CASE WHEN codigo_material = 1005 THEN NULL ELSE 1102 END"
                   " WHERE sequencial_nota_entrada = :1", {k});
    AbaOrdensNota& a = editor();
    ItensNotaEntrada* itens = ItensNotaEntrada::De(a.Editor());
    ASSERT_NE(itens, nullptr);
    platform::db::Query& q = itens->Q_Item_Entrada();
    if (!q.active()) itens->AbreItens();
    // Starts on 1008, with the button shown and FORN-1008 in the field. Both must differ at the
    // end, so an update that never happened cannot pass.
    ASSERT_TRUE(q.locate(QStringLiteral("CODIGO_MATERIAL"), 1008));
    ASSERT_TRUE(platform::ui::visibleFlag(a.b_Historico_OC));
    platform::ui::Edit* codigoFornecedor = itens->ItemEditor().component<platform::ui::Edit>("Edit1");
    ASSERT_EQ(codigoFornecedor->text(), QStringLiteral("FORN-1008"));
    tui::dialogs().expect(MsgKind::Error, QStringLiteral("É necessário informar um CFOP válido! Por favor verifique!"));
    EXPECT_THROW(itens->atualizaDadosCustoMedioUnitario(), platform::db::Abort);
    EXPECT_TRUE(tui::dialogs().allAnswered());
    // The refresh may stop with the item still in edit; cancelling leaves the cursor on that item
    // without the pending changes.
    if (q.isEditing())
        q.cancel();
    EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asInteger(), 1005) << "the refresh stopped on the last item";
    // Material 1005 is on no delivered order, so the button must be hidden, while the supplier
    // code must be that of 1005.
    EXPECT_FALSE(platform::ui::visibleFlag(a.b_Historico_OC));
    EXPECT_EQ(codigoFornecedor->text(), QStringLiteral("FORN-1005"));
}

TEST_F(OrdensDaNota, CartaFreteDaNota)
{
    // The link to the freight letter is set before the editor opens, as its group is expected to
    // be visible and its query open from the start.
    conn().execute("UPDATE korva_mat.nota_entrada SET sequencial_carta_frete = 1 WHERE sequencial_nota_entrada = :1", {k});
    AbaOrdensNota& a = editor();
    EXPECT_TRUE(platform::ui::visibleFlag(a.Editor().component<platform::ui::GroupBox>("gbCartaFrete")));
    ASSERT_TRUE(a.Q_CartaFrete.active());
    EXPECT_EQ(a.Q_CartaFrete.fieldByName(QStringLiteral("NUMERO_CARTA_FRETE")).asInteger(), 17788);
    // Compares the displayed text, with a point for thousands and a comma for decimals, and not
    // the number.
    EXPECT_EQ(a.Q_CartaFrete.fieldByName(QStringLiteral("VALOR_SUBCONTRATACAO")).displayText(), QStringLiteral("3.150,00"));
    EXPECT_TRUE(a.Q_CartaFrete.fieldByName(QStringLiteral("EMPRESA")).asString().startsWith(QStringLiteral("1 - ")));
}

TEST_F(OrdensDaNota, DivergenciasDeCompraSeguemOConsoleDaEmpresa)
{
    // Two purchase divergences of the invoice; the second went to the purchasing console.
    for (int i : {1, 2})
        conn().execute("INSERT INTO korva_mat.nota_entrada_divergencia (id_nota_entrada_divergencia, sequencial_nota_entrada,"
                       " tipo, descricao) VALUES (:1, :2, 'A', 'PRECO DIVERGENTE')", {990000 + i, k});
    // Links only divergence 990002 to an occurrence item; 990001 stays without one, which is the
    // difference the console setting filters on.
    conn().execute("INSERT INTO korva_mat.nota_entrada_ocorr_item (id_nota_entrada_ocorr_item, id_nota_entrada_ocorrencia,"
                   " id_nota_entrada_divergencia) VALUES (990001, 990001, 990002)");
    struct Caso {
        int console;
        int linhas;
    };
    // With the setting at 0 both divergences are listed; at 1 only one remains.
    const Caso casos[] = {{0, 2}, {1, 1}};
    // Called for its effect: it opens the invoice, and the tab on the next line is built on the
    // editor it leaves in the global pointer.
    editor();
    AbaConferencia aba(*F_Nota_Entrada_Detalhe_Novo);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.console);
        // The setting changes while the tab already exists, so a value read once at construction
        // would give the wrong count in the second case.
        conn().execute("UPDATE korva_mat.nota_entrada_parametros SET utiliza_console_divergencia = :1 WHERE codigo_empresa = 1",
                       {c.console});
        // whoever opens the list, the flag is bound before it opens
        platform::db::Query& q = aba.Q_Compra();
        // Closed first so that the open below runs the query again with the setting of this case.
        q.close();
        q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(double(k));
        q.open();
        EXPECT_EQ(q.recordCount(), c.linhas);
        // The tab's own reopening is the second way to the list and must give the same count as
        // opening the query directly.
        aba.Reabre();
        EXPECT_EQ(q.recordCount(), c.linhas);
    }
}
