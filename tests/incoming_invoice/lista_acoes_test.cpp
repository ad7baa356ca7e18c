// The list's tool bar and menu as each user sees them (rights of the session package,
// permitted companies), and the buttons and entries that follow the active tab and the
// current invoice.
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include "incoming_invoice/U_Nota_Entrada_Novo.h"

#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/PageControl.h"

#include <QCoreApplication>
#include <QMenu>
#include <memory>

namespace ui = platform::ui;

namespace {

// Opens the invoice list as several users on the test database and checks what the tool bar and
// popup menu offer, then drives "Cancelar nota" through its outcomes. The session user is set
// before the window is built, and the helpers read the menu back as lists of object names, so a
// comparison covers the order too. Dialog answers are queued before the action that raises them.
// Results are read from the tables with conn(), not from the list.
class AcoesDaLista : public korva::test::BizDbTest {
protected:
    // The user goes into the session before the window is constructed, so whatever the window
    // reads while opening is read as that user. Events queued by showing it are run before the
    // caller looks at any control. The caller owns the window, and letting go of the pointer
    // destroys it.
    std::unique_ptr<TF_Nota_Entrada_Novo> abreComo(const QString& usuario)
    {
        conn().session().user = usuario;
        auto janela = std::make_unique<TF_Nota_Entrada_Novo>(nullptr);
        janela->showForm();
        QCoreApplication::processEvents();
        return janela;
    }
    // Walks the menu in its own order and skips separators, so comparing the result checks both
    // which entries show and their sequence.
    static QStringList entradasVisiveis(const TF_Nota_Entrada_Novo& j)
    {
        QStringList nomes;
        for (const QAction* a : j.PopupMenu1->actions())
            if (!a->isSeparator() && a->isVisible())
                nomes << a->objectName();
        return nomes;
    }
    // Narrows the visible entries to the enabled ones; an entry that is enabled but hidden is left
    // out.
    static QStringList entradasLigadas(const TF_Nota_Entrada_Novo& j)
    {
        QStringList nomes;
        for (const QAction* a : j.PopupMenu1->actions())
            if (!a->isSeparator() && a->isVisible() && a->isEnabled())
                nomes << a->objectName();
        return nomes;
    }
};

} // namespace

// Each user of the demo, and one refused everything: what the tool bar and the menu show.
// New follows the insert right; alter opens the editor (in consult mode without the update right).
TEST_F(AcoesDaLista, BotoesDicasEEntradasSeguemOsDireitosDoUsuario)
{
    // The flags are refusals, so a 1 takes the right away: this user can neither insert, update
    // nor delete in this window.
    conn().execute("INSERT INTO korva.permissao_janela (username, janela, no_insert, no_update, no_delete)"
                   " VALUES ('CONSULTA', 'TF_Nota_Entrada_Novo', 1, 1, 1)");
    // The only permitted company of this user is 2, which is why its expected combo holds that one
    // company and "<Todas>".
    conn().execute("INSERT INTO korva.usuario_empresa (username, codigo_empresa) VALUES ('CONSULTA', 2)");
    // The caption of the alter button is part of the case because the button stays enabled for all
    // four users; only its text tells altering from consulting.
    struct Caso {
        const char* usuario;
        const char* altera;
        bool exclui;
        QStringList empresas;
    };
    const Caso casos[] = {
        {"KORVA", "&Altera", true, {"( 01) FRIGORIFICO VALE VERDE LTDA", "( 02) VALE VERDE CARNES E DERIVADOS S/A",
                                    "( 03) VALE VERDE ALIMENTOS DOURADOS LTDA", "( 04) VALE VERDE ALIMENTOS IBIUNA LTDA",
                                    "( 05) VALE VERDE ALIMENTOS ITAJAI LTDA", "<Todas>"}},
        {"OPERADOR", "&Altera", false, {"( 01) FRIGORIFICO VALE VERDE LTDA", "<Todas>"}},
        {"SUPERVISOR", "&Altera", true, {"( 01) FRIGORIFICO VALE VERDE LTDA", "( 02) VALE VERDE CARNES E DERIVADOS S/A", "<Todas>"}},
        {"CONSULTA", "&Visualiza", false, {"( 02) VALE VERDE CARNES E DERIVADOS S/A", "<Todas>"}},
    };
    // One window per user, built and destroyed inside the loop, so no button state carries over
    // from one user to the next.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.usuario);
        // The session company must be one the user may see. CONSULTA has only company 2, so the
        // session moves there before the window opens; the end of the loop puts it back to 1.
        if (QByteArray(c.usuario) == "CONSULTA")
            conn().execute("BEGIN korva.pkg_korva.set_empresa(2); END;");
        auto j = abreComo(QString::fromLatin1(c.usuario));
        EXPECT_EQ(j->B_Altera->text(), QString::fromUtf8(c.altera));
        EXPECT_EQ(j->B_Exclui->isEnabled(), c.exclui);
        // Only CONSULTA has the insert right refused. OPERADOR loses the delete button alone, so
        // the two rights are checked apart.
        EXPECT_EQ(j->B_Novo->isEnabled(), QByteArray(c.usuario) != "CONSULTA");
        EXPECT_TRUE(j->B_Altera->isEnabled());
        EXPECT_TRUE(j->B_Filtro->isEnabled());
        const std::pair<platform::ui::SpeedButton*, const char*> dicas[] = {
            {j->B_Novo, "Cria um novo registro"},   {j->B_Altera, "Altera o registro corrente"},
            {j->B_Exclui, "Exclui o registro corrente"}, {j->B_Filtro, "Filtra os dados"},
            {j->B_Sair, "Fechar a tela"},           {j->component<ui::SpeedButton>("BtneDoc"), "Abrir gerenciador eDoc"},
        };
        for (const auto& [botao, dica] : dicas)
            EXPECT_EQ(botao->toolTip(), QString::fromUtf8(dica)) << botao->objectName().toStdString();
        // The visible entries are the same for every user: a missing right greys an entry out and
        // does not hide it.
        EXPECT_EQ(entradasVisiveis(*j), (QStringList{"Novo1", "Altera1", "Exclui1", "Filtro1", "Sair1", "eDoc1", "ImportaXML1",
                                                     "Impressao1", "CancelaNota1"}));
        // The expected list is assembled in menu order. Exclui1, Altera1 and Novo1 are each put at
        // the front, last one first: for OPERADOR, who may not delete, this gives Novo1, Altera1,
        // Filtro1, Sair1, and then the rest.
        QStringList ligadas{"Filtro1", "Sair1", "ImportaXML1", "Impressao1"};
        if (QByteArray(c.usuario) != "CONSULTA")
            ligadas << "CancelaNota1";   // cancelling changes the invoice: the update right
        if (c.exclui)
            ligadas.insert(0, "Exclui1");
        ligadas.insert(0, "Altera1");
        if (j->B_Novo->isEnabled())
            ligadas.insert(0, "Novo1");
        // Whether eDoc is enabled is taken from its button, so this pins only that entry and
        // button agree. Its place in the menu is right behind Sair1, hence the index plus one.
        if (j->component<ui::SpeedButton>("BtneDoc")->isEnabled())
            ligadas.insert(ligadas.indexOf("Sair1") + 1, "eDoc1");
        EXPECT_EQ(entradasLigadas(*j), ligadas);
        QStringList empresas;
        for (int i = 0; i < j->component<ui::ComboBox>("Combo_Empresa")->count(); ++i)
            empresas << j->component<ui::ComboBox>("Combo_Empresa")->itemText(i);
        EXPECT_EQ(empresas, c.empresas);
        // The window goes away before the session company changes, so it does not see the company
        // move under it.
        j.reset();
        conn().execute("BEGIN korva.pkg_korva.set_empresa(1); END;");
    }
}

// The menu's entries follow their buttons when the tab changes; eDoc works on every row of
// the invoices tab, the stored-XML export is not part of the module.
TEST_F(AcoesDaLista, EntradasDoMenuSeguemAAbaEEDocALinha)
{
    auto j = abreComo(QStringLiteral("SUPERVISOR"));
    platform::db::Query& q = j->Q_Nota_Entrada();
    // A null QVariant finds a row whose NF-e id is NULL, which makes an invoice without NF-e the
    // current one for the next two checks.
    ASSERT_TRUE(q.locate(QStringLiteral("ID_NOTA_FISCAL"), QVariant()));
    EXPECT_TRUE(j->component<ui::SpeedButton>("BtneDoc")->isEnabled()) << "without an NF-e eDoc says so";
    EXPECT_TRUE(j->component<ui::MenuItem>("eDoc1")->isEnabled());
    // There is no fixed id to locate here, so the loop walks until a row has one. Leaving with
    // break keeps the cursor on that row, and the checks below depend on it being current.
    bool comNFe = false;
    for (q.first(); !q.eof(); q.next())
        if (!q.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).isNull()) {
            comNFe = true;
            break;
        }
    ASSERT_TRUE(comNFe) << "the demo lists an invoice with its NF-e";
    EXPECT_TRUE(j->component<ui::SpeedButton>("BtneDoc")->isEnabled()) << "eDoc opens the document manager on it";
    EXPECT_TRUE(j->component<ui::MenuItem>("eDoc1")->isEnabled());
    EXPECT_EQ(j->component<ui::SpeedButton>("BtneDoc")->toolTip(), QStringLiteral("Abrir gerenciador eDoc"));
    q.first();

    // Both other tabs must switch off the entries and buttons that act on the current invoice. The
    // change handler is called by hand after the page is set, as the test acts on the window's
    // code and not through a click on the tab.
    for (platform::ui::TabSheet* aba : {j->component<ui::TabSheet>("tsImportacaoXML"), j->component<ui::TabSheet>("tsMultiCte")}) {
        SCOPED_TRACE(aba->objectName().toStdString());
        j->component<ui::PageControl>("pgPrincipal")->setActivePage(aba);
        j->pgPrincipalChange();
        for (QAction* a : std::initializer_list<QAction*>{j->Exclui1, j->Filtro1, j->component<ui::MenuItem>("eDoc1"), j->Novo1, j->Altera1, j->component<ui::MenuItem>("CancelaNota1")})
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        for (QWidget* b : std::initializer_list<QWidget*>{j->B_Exclui, j->B_Filtro, j->component<ui::SpeedButton>("BtneDoc")})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        // Importing XML does not depend on the invoice list, so it stays available on these tabs.
        EXPECT_TRUE(j->component<ui::MenuItem>("ImportaXML1")->isEnabled());
    }
    EXPECT_FALSE(j->component<ui::SpeedButton>("b_Exporta_Xml")->isEnabled());
    EXPECT_EQ(j->component<ui::SpeedButton>("b_Exporta_Xml")->toolTip(), QStringLiteral("Exportar XML em pasta local"));

    // Going back must undo the switching off; a handler that only disabled would pass the loop
    // above and fail here.
    j->component<ui::PageControl>("pgPrincipal")->setActivePage(j->component<ui::TabSheet>("tsNotasEntrada"));
    j->pgPrincipalChange();
    for (QAction* a : std::initializer_list<QAction*>{j->Exclui1, j->Filtro1})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    // Entry and button are compared with each other, so the check holds whichever state the
    // current row gives them.
    EXPECT_EQ(j->component<ui::MenuItem>("eDoc1")->isEnabled(), j->component<ui::SpeedButton>("BtneDoc")->isEnabled());
    // findChild returns nullptr for a name that does not exist, so this fails as soon as an entry
    // of that name is added to the window.
    EXPECT_EQ(j->findChild<QAction*>("ExecutaConsulta1"), nullptr) << "no entry that does nothing";
}

// "Cancelar nota": after the question the invoice is cancelled (status C, committed); "No"
// leaves it as it was; an NF-e the company issued in production through the Korva emitter
// is sent there instead, without the question; with another emitter it is cancelled here.
TEST_F(AcoesDaLista, CancelarNotaPerguntaECancelaOuMandaAoEmissor)
{
    // Reads the status from the table itself, so the checks do not depend on the list having been
    // reopened after the action.
    const auto situacao = [&](double k) {
        return conn().scalar("SELECT situacao FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1", {k}).toString();
    };
    auto j = abreComo(QStringLiteral("KORVA"));
    platform::db::Query& q = j->Q_Nota_Entrada();
    ASSERT_TRUE(q.locate(QStringLiteral("SITUACAO"), QStringLiteral("A")));
    // The key is kept before the first action, so that all later checks look at the same invoice
    // wherever the list's cursor ends up.
    const double nota = q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat();
    ASSERT_TRUE(j->component<ui::MenuItem>("CancelaNota1")->isEnabled());
    j->setUtiliza_nfe(0);   // a company without NF-e

    // The question is answered while trigger() is still running, so the expectation has to be
    // queued first. The blank at the end of the text belongs to the expected message.
    korva::test::ui::dialogs().expect(platform::ui::MsgKind::Confirmation, "Confirma o cancelamento da Nota de Entrada? ")
        .answer(platform::ui::ModalResult::No);
    j->component<ui::MenuItem>("CancelaNota1")->trigger();
    EXPECT_EQ(situacao(nota), QStringLiteral("A"));

    // The company issued this NF-e itself, in production, through the Korva emitter.
    conn().execute("INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, sequencial_nota, emitente)"
                   " VALUES (99001, :1, 0)", {nota});
    // Together with the inserted row, whose emitente is 0, these three values make the invoice one
    // that must be cancelled in the emitter. Only the emitter type changes in the last part, so
    // that value alone decides between the two outcomes.
    j->setUtiliza_nfe(1);
    j->setTipo_ambiente(1);
    j->setTipo_emissor(1);
    korva::test::ui::dialogs()
        .expect(platform::ui::MsgKind::Information, "Para cancelar a(s) nota(s) selecionada(s) utilize o Emissor Korva.")
        .answer(platform::ui::ModalResult::Ok);
    j->component<ui::MenuItem>("CancelaNota1")->trigger();
    // The information message replaces the question and the status must still be A, which the last
    // part needs as its starting point.
    EXPECT_EQ(situacao(nota), QStringLiteral("A"));

    // Another emitter than Korva's: the invoice is cancelled here.
    j->setTipo_emissor(2);
    korva::test::ui::dialogs().expect(platform::ui::MsgKind::Confirmation, "Confirma o cancelamento da Nota de Entrada? ")
        .answer(platform::ui::ModalResult::Yes);
    j->component<ui::MenuItem>("CancelaNota1")->trigger();
    EXPECT_EQ(situacao(nota), QStringLiteral("C"));
    // Reading C through the same connection would also succeed before a commit, so the end of the
    // transaction is checked separately.
    EXPECT_FALSE(conn().inTransaction()) << "the cancellation is committed";
}

// An invoice that still has payable titles is not cancelled: the user is told, the invoice
// and its titles stay as they were; once its titles are gone it is cancelled.
TEST_F(AcoesDaLista, CancelarNotaComTitulosAPagarRecusaENadaMuda)
{
    auto j = abreComo(QStringLiteral("KORVA"));
    platform::db::Query& q = j->Q_Nota_Entrada();
    ASSERT_TRUE(q.locate(QStringLiteral("SITUACAO"), QStringLiteral("A")));
    const double nota = q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat();
    // Without NF-e the emitter plays no part, so the payable titles are the only thing that can
    // stop this cancellation.
    j->setUtiliza_nfe(0);
    // Two titles are tied to the invoice, so the message has to name the number 2. The invoice key
    // is bound to :1 and the title number to :2.
    for (const char* numero : {"1/2", "2/2"})
        conn().execute("INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor,"
                       " sequencial_nota_entrada, numero_titulo, data_emissao, data_vencimento, valor) VALUES"
                       " (korva_fin.sq_titulo_pagar.NEXTVAL, 1, 101, :1, :2, TRUNC(SYSDATE), TRUNC(SYSDATE) + 30, 625)",
                       {nota, QString::fromLatin1(numero)});
    const auto situacao = [&] {
        return conn().scalar("SELECT situacao FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1", {nota}).toString();
    };
    const auto titulos = [&] {
        return conn().scalar("SELECT COUNT(*) FROM korva_fin.titulo_pagar WHERE sequencial_nota_entrada = :1", {nota}).toInt();
    };
    // The question still comes first: the titles are refused only after the user has confirmed.
    korva::test::ui::dialogs().expect(platform::ui::MsgKind::Confirmation, "Confirma o cancelamento da Nota de Entrada? ")
        .answer(platform::ui::ModalResult::Yes);
    j->component<ui::MenuItem>("CancelaNota1")->trigger();
    // The refusal is collected as an error text and compared as a list of exactly one, so a second
    // error would fail here too.
    EXPECT_EQ(korva::test::ui::takeErrors(),
              QStringList{QStringLiteral("A nota possui 2 título(s) a pagar. Exclua os títulos na aba Financeiro da nota"
                                         " antes de cancelá-la; nada foi alterado.")});
    // Status, number of titles and transaction are checked together, because the message promises
    // that nothing was changed.
    EXPECT_EQ(situacao(), QStringLiteral("A"));
    EXPECT_EQ(titulos(), 2);
    EXPECT_FALSE(conn().inTransaction());

    // The same invoice, window and answer are used again with only the titles removed, which shows
    // that they alone caused the refusal.
    conn().execute("DELETE FROM korva_fin.titulo_pagar WHERE sequencial_nota_entrada = :1", {nota});
    korva::test::ui::dialogs().expect(platform::ui::MsgKind::Confirmation, "Confirma o cancelamento da Nota de Entrada? ")
        .answer(platform::ui::ModalResult::Yes);
    j->component<ui::MenuItem>("CancelaNota1")->trigger();
    EXPECT_EQ(situacao(), QStringLiteral("C"));
}
