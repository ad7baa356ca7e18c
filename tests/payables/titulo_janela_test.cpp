// The payable-title list, its editor and the instalment dialog on the demo database,
// driven through their handlers as the invoice editor and a user drive them.
#include "payables/janelas/U_GerarParcelasContasPagar.h"
#include "payables/janelas/U_Titulo_Pagar.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe_Custo.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Errors.h"
#include "platform/report/Document.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ScriptedDialogs.h"
#include "shell/C_PesquisaGlobal2.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/bizdb/ServerDb.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QLabel>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
namespace tui = korva::test::ui;

namespace {

// Holds one title list form for a test and two roads to the same data. q() and f() work on the
// form's own dataset, with its checks and defaults, while conn(), conta() and chaveDe() go
// straight to the database. Tests prepare rows by SQL, act through the form's handlers and then
// read by SQL again, so an expectation about stored data does not rest on what the form holds in
// memory.
class ListaTitulos : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        // The result is dropped because the call stands for what it does before the form is built.
        // The server test at the end of the file keeps the same order: first a Database adopts the
        // connection, then TF_Titulo_Pagar is created.
        db();
        lista = std::make_unique<TF_Titulo_Pagar>(nullptr);
    }
    // Destroys the form as soon as the test body ends, while the fixture still exists. References
    // taken from q(), f() or the form's components must not be used after this point.
    void TearDown() override { lista.reset(); }

    // Gives the list's dataset by reference; the form keeps ownership. The editor and the
    // instalment dialog work on this same dataset once a test passes it to setMainTable().
    db::Query& q() { return lista->Q_TituloPagar(); }
    // Looks the field up by name on each call, so after next(), AbrePorChave() or a reload it
    // speaks of the record that is current then.
    db::Field& f(const char* nome) { return q().fieldByName(QString::fromLatin1(nome)); }
    // Counts titles in the database itself, so a record that is only posted in the list's dataset
    // and not yet applied does not show here. The condition is appended as written and must use
    // the alias T; "1 = 1" counts the whole table.
    int conta(const QString& onde)
    {
        return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fin.titulo_pagar T WHERE ") + onde).toInt();
    }
    // Finds a title's key by its exact number, bound as a value. Keys travel as double throughout
    // these tests, as asFloat() gives them.
    double chaveDe(const char* numero)
    {
        return conn().scalar("SELECT sequencial_titulo_pagar FROM korva_fin.titulo_pagar WHERE numero_titulo = :1",
                             {QString::fromLatin1(numero)}).toDouble();
    }
    // The search with the three state boxes as given, every company.
    int pesquisa(bool abertos, bool liquidados, bool vencidos)
    {
        // The companies are opened and the boxes set before the search handler runs, as the
        // handler builds its result from the state of the form at that moment. The count returned
        // is that of the dataset just opened.
        lista->AbreEmpresas();
        lista->component<ui::CheckBox>("CheckBox1")->setChecked(abertos);
        lista->component<ui::CheckBox>("CheckBox2")->setChecked(liquidados);
        lista->component<ui::CheckBox>("CheckBox3")->setChecked(vencidos);
        // Calls the handler directly instead of clicking, so an exception such as db::Abort
        // reaches the test.
        lista->B_PesquisaClick();
        return q().recordCount();
    }

    // Built in SetUp() and released in TearDown(); the helpers above dereference it without a
    // check, so they work only between the two.
    std::unique_ptr<TF_Titulo_Pagar> lista;
};

// Pairs eight settings of the three boxes with the SQL condition that must describe the resulting
// list, and compares counts. Open plus overdue, for example, joins both halves of the date split
// and leaves just "not paid"; ticking all three, or none, leaves no state condition.
TEST_F(ListaTitulos, CaixasDeSituacaoEscolhemOsTitulosListados)
{
    // KORVA may use every species and every company: the list is the table, by state.
    const QString hoje = QStringLiteral("TRUNC(SYSDATE)");
    struct Caso { bool a, l, v; QString onde; };
    // Paid together with overdue asks only for a due date before today. A title paid ahead of a
    // future due date is therefore outside that list, although "paid" alone would show it.
    const Caso casos[] = {
        {true, false, false, "T.DATA_BAIXA IS NULL AND T.DATA_VENCIMENTO >= " + hoje},
        {true, true, false, "(T.DATA_VENCIMENTO >= " + hoje + " OR T.DATA_BAIXA IS NOT NULL)"},
        {true, false, true, "T.DATA_BAIXA IS NULL"},
        {false, true, false, "T.DATA_BAIXA IS NOT NULL"},
        {false, true, true, "T.DATA_VENCIMENTO < " + hoje},
        {false, false, true, "T.DATA_BAIXA IS NULL AND T.DATA_VENCIMENTO < " + hoje},
        {true, true, true, "1 = 1"},
        {false, false, false, "1 = 1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.onde.toStdString());
        // Titles lacking a species, an index or a local company do not count, because the list
        // does not show them. The conditions are appended with AND, so the case that contains OR
        // carries its own parentheses; without them the additions would bind to its second half
        // alone.
        const int esperado = conta(c.onde + " AND T.SEQUENCIAL_ESPECIE_TITULO IS NOT NULL AND T.CODIGO_INDICE IS NOT NULL"
                                            " AND T.CODIGO_EMPRESA_LOCAL IS NOT NULL");
        // Guards against an empty table, where each comparison would be 0 against 0 and prove
        // nothing.
        EXPECT_GT(conta("1 = 1"), 0);
        EXPECT_EQ(pesquisa(c.a, c.l, c.v), esperado);
    }
    // A key ignores the boxes: the paid title of invoice 2 with "Abertos" alone.
    const double pago = conn().scalar("SELECT sequencial_titulo_pagar FROM korva_fin.titulo_pagar WHERE data_baixa IS NOT NULL"
                                      " AND sequencial_nota_entrada = 2").toDouble();
    lista->AbrePorChave(pago);
    // Stops the test here if the key did not give exactly one record, since the field read next
    // would otherwise have no meaningful row.
    ASSERT_EQ(q().recordCount(), 1);
    EXPECT_EQ(f("SEQUENCIAL_TITULO_PAGAR").asFloat(), pago);
}

// Follows three uses of the field search: which operators a numeric field offers, how a "contains"
// text is bound, and how a value that cannot be a number is refused. Combo positions are used as
// numbers here: 9 is the value field and 0 the title number, so reordering the combo's items
// breaks this test.
TEST_F(ListaTitulos, PesquisaPorCampoComOperadorEValorLigado)
{
    lista->AbreEmpresas();
    // With the three boxes ticked the state does not narrow the list, so what remains out is left
    // out by the field condition.
    lista->component<ui::CheckBox>("CheckBox1")->setChecked(true);
    lista->component<ui::CheckBox>("CheckBox2")->setChecked(true);
    lista->component<ui::CheckBox>("CheckBox3")->setChecked(true);
    // "Valor" offers only comparisons.
    lista->component<ui::ComboBox>("ComboBox1")->setCurrentIndex(9);
    // The change handler refills the operator combo for the chosen field. It has to run before the
    // operators are read, and before one is selected, because the selection must be made among the
    // new field's items.
    lista->ComboBox1Change();
    QStringList ops;
    for (int i = 0; i < lista->component<ui::ComboBox>("ComboBox2")->count(); ++i) ops << lista->component<ui::ComboBox>("ComboBox2")->itemText(i);
    // Compares the whole list in its order, which also shows that the text operator "Contendo" is
    // not offered for a numeric field.
    EXPECT_EQ(ops, (QStringList{"=", "<", "<=", ">", ">=", "<>"}));
    // "Contendo" on the number binds the typed text upper-cased between two "%".
    lista->component<ui::ComboBox>("ComboBox1")->setCurrentIndex(0);
    lista->ComboBox1Change();
    lista->component<ui::ComboBox>("ComboBox2")->setCurrentText(QStringLiteral("Contendo"));
    // Takes a real number ending in "-1" and drops those two characters. A number such as ABC-1
    // would be typed as "abc" with two blanks after it and must be bound as "%ABC%".
    const QString numero = conn().scalar("SELECT MIN(numero_titulo) FROM korva_fin.titulo_pagar WHERE numero_titulo LIKE '%-1'").toString();
    // Lower case and trailing blanks are typed on purpose. Blanks left inside the percent signs
    // would have to occur in the stored number too, and the search would miss it.
    lista->component<ui::Edit>("Word_Search")->setText(numero.left(numero.size() - 2).toLower() + QStringLiteral("  "));
    lista->B_PesquisaClick();
    EXPECT_EQ(q().paramByName(QStringLiteral("NUMERO_TITULO")).asString(), QLatin1Char('%') + numero.left(numero.size() - 2).toUpper() + QLatin1Char('%'));
    // The parameter's name must stand in the statement, which shows that the typed text was bound
    // and not written into the SQL.
    EXPECT_TRUE(q().sql().text().contains(QStringLiteral("T.NUMERO_TITULO LIKE :NUMERO_TITULO")));
    ASSERT_GT(q().recordCount(), 0);
    // Walks through the result from the first record, as the search may have left the cursor
    // elsewhere, and checks that each row really contains the text.
    for (q().first(); !q().eof(); q().next())
        EXPECT_TRUE(f("NUMERO_TITULO").asString().contains(numero.left(numero.size() - 2)));
    // A value that is not a number is refused before the database sees it.
    lista->component<ui::ComboBox>("ComboBox1")->setCurrentIndex(9);
    lista->ComboBox1Change();
    lista->component<ui::Edit>("Word_Search")->setText(QStringLiteral("1; DELETE"));
    // The expected message is queued before the handler runs, because the dialog is answered while
    // the handler is still executing. The text given here is a part of the message. The same order
    // holds for the other dialog and modal expectations in these tests.
    tui::dialogs().expect(MsgKind::Error, "não é um número válido");
    // db::Abort is how a handler stops after it has already told the user why; the message and the
    // exception are therefore checked as a pair.
    EXPECT_THROW(lista->B_PesquisaClick(), db::Abort);
    EXPECT_GT(conta("1 = 1"), 0);
}

// Checks what insert() alone puts in a new record, first without an invoice and then for an
// invoice of a supplier and of a client. Nothing is posted: each record is read right after
// insert() and then cancelled.
TEST_F(ListaTitulos, NovoTituloRecebePadroesSemEComNotaDeEntrada)
{
    // Opens the dataset so that insert() is possible. Which title, if one at all, has this key
    // does not matter to what follows.
    lista->AbrePorChave(1);
    q().insert();
    // The key is already assigned at insert, before post, so the record can be referred to by its
    // key while it is still unsaved.
    EXPECT_GT(f("SEQUENCIAL_TITULO_PAGAR").asFloat(), 0);
    EXPECT_EQ(f("ORIGEM").asString(), "D");
    EXPECT_EQ(f("DATA_EMISSAO").asDateTime().date(), QDate::currentDate());
    EXPECT_EQ(f("CODIGO_EMPRESA").asFloat(), 1);
    EXPECT_EQ(f("CODIGO_EMPRESA_LOCAL").asFloat(), 1);
    EXPECT_EQ(f("MODALIDADE_PAGAMENTO").asString(), "00");
    EXPECT_EQ(f("TIPO_DESCONTO").asString(), "P");
    EXPECT_EQ(f("DESC_TIPO_DESCONTO").asString(), "%");
    EXPECT_EQ(f("CODIGO_ESPECIE").asString(), "DUP");
    EXPECT_EQ(f("CODIGO_INDICE").asFloat(), 1);
    for (const char* z : {"VALOR", "MULTA", "DESCONTO", "ABATIMENTO", "TAXA_BOLETO"}) EXPECT_EQ(f(z).asFloat(), 0) << z;
    q().cancel();

    // An invoice with a supplier: origin M, its value and number; one of a client: the client.
    const QVariant fornecedor = conn().scalar("SELECT codigo_fornecedor FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 3");
    // One of the two codes is set in each case and the other stays an invalid QVariant, which
    // stands for an invoice without that party.
    struct Caso { QVariant fornecedor, cliente; };
    for (const Caso& c : {Caso{fornecedor, QVariant()}, Caso{QVariant(), QVariant(201)}}) {
        NotaEntradaDoTitulo n;
        n.sequencial = 3;
        n.empresa = 1;
        n.fornecedor = c.fornecedor;
        n.cliente = c.cliente;
        n.valorTotal = 1234.56;
        n.numero = QStringLiteral("000456");
        n.flag = QStringLiteral("Adiciona");
        // The invoice has to be handed over before insert(), since the defaults are taken from it
        // while the record is being created.
        lista->setNotaEntrada(n);
        q().insert();
        EXPECT_EQ(f("ORIGEM").asString(), "M");
        EXPECT_EQ(f("SEQUENCIAL_NOTA_ENTRADA").asFloat(), 3);
        EXPECT_DOUBLE_EQ(f("VALOR").asFloat(), 1234.56);
        EXPECT_EQ(f("NUMERO_TITULO").asString(), "000456");
        // The bank's number is the invoice number without its leading zeros: "000456" gives "456",
        // while the title number keeps them.
        EXPECT_EQ(f("NUMERO_TITULO_BANCO").asString(), "456");
        EXPECT_EQ(f("CODIGO_FORNECEDOR").value(), c.fornecedor.isValid() ? f("CODIGO_FORNECEDOR").value() : QVariant());
        // The client code must be null exactly when the invoice has no client, so the supplier
        // case must not carry one over.
        EXPECT_EQ(f("CODIGO_CLIENTE").isNull(), !c.cliente.isValid());
        // For a supplier the name is there at once. For a client it is filled when the title is
        // saved, which the test of the client's invoice further down checks.
        if (c.fornecedor.isValid()) { EXPECT_FALSE(f("RAZAO_SOCIAL_FORNECEDOR").asString().isEmpty()); }
        q().cancel();
    }
}

// Saves a new title through the list's own post and checks how the stored row was completed, then
// tries one that must be refused. Counting before and after shows that exactly one row was written
// by both attempts together.
TEST_F(ListaTitulos, GravarNovoTituloPelaListaOuRecusarSemEscrever)
{
    lista->AbrePorChave(1);
    const int antes = conta("1 = 1");
    q().insert();
    f("CODIGO_FORNECEDOR").setAsFloat(101);
    f("RAZAO_SOCIAL_FORNECEDOR").setAsString(QStringLiteral("AGROPECUARIA"));
    f("NUMERO_TITULO").setAsString(QStringLiteral("NOVO-1"));
    // The time of 15:30 is there to be cut off: the stored due date must read 00:00.
    f("DATA_VENCIMENTO_ORIGINAL").setAsDateTime(QDateTime(QDate::currentDate().addDays(20), QTime(15, 30)));
    f("DATA_VENCIMENTO").setAsDateTime(QDateTime(QDate::currentDate().addDays(20), QTime(15, 30)));
    f("VALOR").setAsFloat(500);
    // insert() has already set the fine to 0, so it is cleared again here together with the bank
    // number. What is found in the table later must then come from the saving itself.
    f("MULTA").clear();
    f("NUMERO_TITULO_BANCO").clear();
    // post() runs the list's checks and completes the record, applyUpdates() sends it to the
    // database and commitUpdates() settles the pending changes. The row can be read through conn()
    // only after this, which is why its key is looked up afterwards.
    q().post();
    q().applyUpdates();
    q().commitUpdates();
    EXPECT_EQ(conta("1 = 1"), antes + 1);
    const double k = chaveDe("NOVO-1");
    // Stored to the day, charges 0, bank number ".", the favoured text completed.
    EXPECT_EQ(conn().scalar("SELECT TO_CHAR(data_vencimento, 'HH24:MI') FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1", {k}).toString(), "00:00");
    EXPECT_EQ(conn().scalar("SELECT multa FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1", {k}).toDouble(), 0);
    EXPECT_EQ(conn().scalar("SELECT numero_titulo_banco FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1", {k}).toString(), ".");

    // A supplier without name: refused with the message, nothing written, still inserting.
    q().insert();
    f("NUMERO_TITULO").setAsString(QStringLiteral("NOVO-2"));
    tui::dialogs().expect(MsgKind::Error, "Fornecedor inexistente ou inativo!");
    EXPECT_THROW(q().post(), db::Abort);
    // A refused post leaves the record in insert, so a user could correct it and try again. The
    // test has to cancel it before the dataset is used for anything else.
    EXPECT_EQ(q().state(), db::DatasetState::Insert);
    q().cancel();
    EXPECT_EQ(conta("1 = 1"), antes + 1);
}

// A supplier whose entity is inactive: the editor's supplier exit and the post through the
// list refuse it with the same message; nothing is written.
TEST_F(ListaTitulos, FornecedorComEntidadeInativaRecusadoNaSaidaENaGravacao)
{
    const char* mensagem = "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ";
    lista->AbrePorChave(1);
    const int antes = conta("1 = 1");
    q().insert();
    f("NUMERO_TITULO").setAsString(QStringLiteral("ENT-INATIVA"));
    f("VALOR").setAsFloat(100);
    f("DATA_VENCIMENTO").setAsDateTime(QDate::currentDate().addDays(10).startOfDay());
    f("CODIGO_FORNECEDOR").setAsFloat(160);
    tui::dialogs().expect(MsgKind::Error, mensagem);
    // The editor form exists without being shown, and its exit handler reads the supplier code
    // from the list's current record.
    EXPECT_THROW(lista->F_Titulo_Pagar_Detalhe()->DBEdit2Exit(), db::Abort);
    // A second expectation is queued because the first was used up by the exit handler; the post
    // shows the message by itself.
    tui::dialogs().expect(MsgKind::Error, mensagem);
    EXPECT_THROW(q().post(), db::Abort);
    EXPECT_EQ(q().state(), db::DatasetState::Insert);
    // The same title with a supplier whose entity is active goes through.
    f("CODIGO_FORNECEDOR").setAsFloat(101);
    // Besides accepting the supplier, this exit fills in its name. The test sets no name itself
    // and the post refuses a title without one, so the call cannot be left out.
    lista->F_Titulo_Pagar_Detalhe()->DBEdit2Exit();
    q().post();
    q().applyUpdates();
    q().commitUpdates();
    EXPECT_EQ(conta("1 = 1"), antes + 1);
}

// Enter walks to the control Tab would reach; in the grid it moves to the next column of
// the same row and wraps from the last to the first.
TEST_F(ListaTitulos, EnterAndaParaOProximoControleENaGradeParaAProximaColuna)
{
    // Keyboard focus needs a shown and active window. The test runs no search, so showing the form
    // must itself have filled the list; the grid part needs at least two records because it stands
    // on the second.
    tui::showActive(lista.get());
    ASSERT_GT(q().recordCount(), 1);
    for (QWidget* inicio : std::initializer_list<QWidget*>{lista->component<ui::Edit>("Word_Search"), lista->component<ui::ComboBox>("ComboBox1"), lista->component<ui::ComboBox>("ComboBox2"), lista->component<ui::CheckBox>("CheckBox1")}) {
        SCOPED_TRACE(inicio->objectName().toStdString());
        inicio->setFocus();
        ASSERT_TRUE(inicio->hasFocus());
        // Tab is pressed first to learn the target, then focus goes back and Enter must reach the
        // same control. The tab order is thus not written into the test and may change without
        // breaking it.
        QTest::keyClick(inicio, Qt::Key_Tab);
        QWidget* porTab = QApplication::focusWidget();
        inicio->setFocus();
        QTest::keyClick(inicio, Qt::Key_Return);
        // Without this check the comparison below would also pass if neither key moved the focus
        // at all.
        EXPECT_NE(QApplication::focusWidget(), inicio);
        EXPECT_EQ(QApplication::focusWidget(), porTab);
    }
    ui::Grid& grade = *lista->component<ui::Grid>("DBGrid1");
    const int ultima = grade.columnCount() - 1;
    struct Caso { int de, para; };
    // The three cases are the first column, one in the middle and the last one, which must wrap to
    // column 0.
    for (const Caso c : {Caso{0, 1}, Caso{4, 5}, Caso{ultima, 0}}) {
        SCOPED_TRACE(c.de);
        grade.view()->setFocus();
        // Record 2 is chosen again in each round, so a grid that treats Enter as "next record"
        // would show a different recNo() below.
        q().setRecNo(2);
        grade.setFocusedColumn(grade.column(c.de));
        QTest::keyClick(grade.view(), Qt::Key_Return);
        EXPECT_EQ(grade.focusedColumn(), grade.column(c.para));
        EXPECT_EQ(q().recNo(), 2);
        EXPECT_TRUE(grade.view()->hasFocus());
    }
}

// The call must show one warning and do nothing else: the number of titles stays the same and the
// dataset remains in browse, with no record started.
TEST_F(ListaTitulos, InserirTituloPagarSoAvisa)
{
    lista->AbrePorChave(chaveDe("PREV-0412"));
    const int antes = conta("1 = 1");
    tui::dialogs().expect(MsgKind::Warning, "Teste").answer(ModalResult::Ok);
    lista->InserirTituloPagar(chaveDe("PREV-0412"));
    EXPECT_EQ(conta("1 = 1"), antes);
    EXPECT_EQ(q().state(), db::DatasetState::Browse);
}

// With the parameter at 5 the window runs from five days ago to today, both ends included. Offsets
// -5 and 0 pass, while -6 and 1 are refused.
TEST_F(ListaTitulos, DataDeEmissaoDeTituloAvulsoDentroDaJanela)
{
    conn().execute("INSERT INTO korva_fis.parametro_contabil (nome, valor_n) VALUES ('p$dias_emissao_titulo_avulso', 5)");
    lista->AbrePorChave(1);
    const QDate hoje = QDate::currentDate();
    struct Caso { int dias; bool passa; };
    for (const Caso& c : {Caso{-5, true}, Caso{0, true}, Caso{-6, false}, Caso{1, false}}) {
        SCOPED_TRACE(c.dias);
        q().insert();
        f("DATA_EMISSAO").setAsDateTime(hoje.addDays(c.dias).startOfDay());
        // The warning is expected for refused dates alone, as validaDataEmissao() shows it itself
        // and answers false instead of throwing.
        if (!c.passa) tui::dialogs().expect(MsgKind::Warning, "Data de Emissão não permitida!");
        EXPECT_EQ(lista->validaDataEmissao(q(), hoje), c.passa);
        q().cancel();
    }
    // A value of 0 switches the window off: an emission date 30 days back, far outside the former
    // limit, is now accepted without a message.
    conn().execute("UPDATE korva_fis.parametro_contabil SET valor_n = 0");
    q().insert();
    f("DATA_EMISSAO").setAsDateTime(hoje.addDays(-30).startOfDay());
    EXPECT_TRUE(lista->validaDataEmissao(q(), hoje));
    q().cancel();
}

// The same title is first refused and then deleted; what differs is the origin mark set on the
// list before each attempt.
TEST_F(ListaTitulos, ExclusaoDeTituloDeNotaSoPeloCaminhoDaNota)
{
    // Picks a title that came from an invoice, is unpaid and has approval state 'N', so the
    // refusal below is due to its origin and not to a payment or an approval.
    const double k = conn().scalar("SELECT MAX(sequencial_titulo_pagar) FROM korva_fin.titulo_pagar WHERE origem = 'M'"
                                   " AND data_baixa IS NULL AND situacao_aprovacao = 'N'").toDouble();
    lista->AbrePorChave(k);
    ASSERT_EQ(q().recordCount(), 1);
    lista->setV_origem(QStringLiteral("T"));   // the list as shown
    tui::dialogs().expect(MsgKind::Information, "Só é permitido excluir Títulos de Origem Notas de Entrada");
    // The refusal sits in the dataset's own remove(), so it holds for a caller that does not pass
    // through the delete button.
    EXPECT_THROW(q().remove(), db::Abort);
    EXPECT_EQ(conta(QStringLiteral("T.SEQUENCIAL_TITULO_PAGAR = %1").arg(k)), 1);
    lista->setV_origem(QStringLiteral("O"));   // the invoice editor's road
    tui::dialogs().expect(MsgKind::Confirmation, "Deseja excluir registro?").answer(ModalResult::Yes);
    // The button asks for confirmation and stores the deletion itself: the test calls no
    // applyUpdates(), yet the row must be gone from the table.
    lista->B_ExcluiClick();
    EXPECT_EQ(conta(QStringLiteral("T.SEQUENCIAL_TITULO_PAGAR = %1").arg(k)), 0);
}

// Makes a series from one title and then tries the very same series again. The first run must add
// every instalment and the second must add none, although the user confirmed both.
TEST_F(ListaTitulos, ParcelasPeloDialogoTodasOuNenhuma)
{
    const double k = conn().scalar("SELECT MIN(sequencial_titulo_pagar) FROM korva_fin.titulo_pagar WHERE origem = 'M'"
                                   " AND data_baixa IS NULL").toDouble();
    // The number is set to 'PARC/1' so that the generated ones can be foretold: the series
    // continues as 'PARC-2' and 'PARC-3', with a dash in place of the slash.
    conn().execute("UPDATE korva_fin.titulo_pagar SET numero_titulo = 'PARC/1' WHERE sequencial_titulo_pagar = :1", {k});
    lista->AbrePorChave(k);
    TF_Titulo_Pagar_Detalhe& e = *lista->F_Titulo_Pagar_Detalhe();
    // The editor, and through it the dialog, works on the list's dataset. This has to be set
    // before Prepara(), which reads the title.
    e.setMainTable(&q());
    q().edit();
    TF_GerarParcelasContasPagar& d = *e.component<TF_GerarParcelasContasPagar>("F_GerarParcelasContasPagar");
    // Prepara(false) is the normal mode and must bring back the starting state: one instalment,
    // the third choice of the radio group and the contract label hidden.
    d.Prepara(false);
    EXPECT_EQ(d.component<ui::Edit>("Edit1")->text(), "1");
    EXPECT_EQ(d.component<ui::RadioGroup>("AdrockRadioGroup1")->itemIndex(), 2);
    EXPECT_FALSE(platform::ui::visibleFlag(d.component<ui::Label>("Label6")));
    const int antes = conta("1 = 1");
    d.component<ui::Edit>("Edit1")->setText(QStringLiteral("2"));
    // Two dialogs are queued in the order they appear, the question first and the success message
    // after it.
    tui::dialogs().expect(MsgKind::Information, "Confirma a criação das parcelas?").answer(ModalResult::Yes);
    tui::dialogs().expect(MsgKind::Information, "Parcelas geradas com sucesso !");
    d.B_OKClick();
    // The count typed is that of new titles, not of the whole series: 2 adds two rows and the
    // original title stays as it was.
    EXPECT_EQ(conta("1 = 1"), antes + 2);
    // After a success the dialog keeps the key of a title it made, which must be higher than the
    // original's. After the refused run below it must be 0, so a caller can tell the two apart.
    EXPECT_GT(d.v_new_sequencial(), k);
    EXPECT_EQ(conta("T.NUMERO_TITULO IN ('PARC-2', 'PARC-3')"), 2);

    // The same series again: the first number exists, nothing more is made.
    q().close();
    lista->AbrePorChave(k);
    q().edit();
    d.Prepara(false);
    d.component<ui::Edit>("Edit1")->setText(QStringLiteral("2"));
    tui::dialogs().expect(MsgKind::Information, "Confirma a criação das parcelas?").answer(ModalResult::Yes);
    // 'PARC-2' already exists, so the dialog warns after the confirmation and stops before a row
    // is added. This refusal does not throw; the handler returns normally.
    tui::dialogs().expect(MsgKind::Warning, "Já existe um título a pagar com este mesmo número");
    d.B_OKClick();
    EXPECT_EQ(conta("1 = 1"), antes + 2);
    EXPECT_EQ(d.v_new_sequencial(), 0);
}

// The instalments check the title's distribution as its editor does: on a title opened for
// change a distribution that does not add up refuses the series (the title left in edit); a
// title opened read-only is not checked. The new titles copy the title's columns, not a
// creation date of their own.
TEST_F(ListaTitulos, ParcelasConferemADistribuicaoComoOEditor)
{
    // The title must have cost lines, because the distribution check needs something to add up. It
    // must also be unpaid and come from an invoice.
    const double k = conn().scalar("SELECT MIN(sequencial_titulo_pagar) FROM korva_fin.titulo_pagar WHERE origem = 'M'"
                                   " AND data_baixa IS NULL AND sequencial_especie_titulo = 1"
                                   " AND EXISTS (SELECT 1 FROM korva_fin.custo_titulo_pagar c"
                                   " WHERE c.sequencial_titulo_pagar = korva_fin.titulo_pagar.sequencial_titulo_pagar)").toDouble();
    ASSERT_GT(k, 0);
    conn().execute("UPDATE korva_fin.titulo_pagar SET numero_titulo = 'RAT/1' WHERE sequencial_titulo_pagar = :1", {k});
    // Each cost line is set to 1, so the lines no longer add up to the title's value. Both cases
    // use this same broken distribution.
    conn().execute("UPDATE korva_fin.custo_titulo_pagar SET valor = 1 WHERE sequencial_titulo_pagar = :1", {k});
    struct Caso { const char* nome; bool paraAlterar; int novos; };
    const Caso casos[] = {{"aberto para alterar", true, 0}, {"aberto so para ver", false, 1}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        lista->AbrePorChave(k);
        TF_Titulo_Pagar_Detalhe& e = *lista->F_Titulo_Pagar_Detalhe();
        e.setMainTable(&q());
        // Tells the editor whether the title was opened for change, which decides if the
        // distribution is checked. Without the check the second case adds its title in spite of
        // the wrong sum.
        e.setAtivaOuDesativa(c.paraAlterar);
        TF_GerarParcelasContasPagar& d = *e.component<TF_GerarParcelasContasPagar>("F_GerarParcelasContasPagar");
        d.Prepara(false);
        const int antes = conta("1 = 1");
        // The question comes before the distribution check, so it is expected in the refused case
        // as well.
        tui::dialogs().expect(MsgKind::Information, "Confirma a criação das parcelas?").answer(ModalResult::Yes);
        if (c.novos == 0) {
            // Just the start of the message is given, as the text goes on after the parenthesis.
            tui::dialogs().expect(MsgKind::Error, "O total do rateio custo (");
            EXPECT_THROW(d.B_OKClick(), db::Abort);
            // The test does not call edit() itself, so the state found here was set on the way to
            // the refusal and must survive it.
            EXPECT_TRUE(q().isEditing());
            EXPECT_EQ(d.v_new_sequencial(), 0);
        } else {
            tui::dialogs().expect(MsgKind::Information, "Parcelas geradas com sucesso !");
            d.B_OKClick();
            // Prepara() proposes one instalment and the test leaves it so, which makes 'RAT-2' the
            // only new number.
            EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva_fin.titulo_pagar WHERE numero_titulo = 'RAT-2' AND data_criacao IS NULL").toInt(), 1);
        }
        EXPECT_EQ(conta("1 = 1"), antes + c.novos);
        // Ends the edit state and closes the dataset so that the next case reads the title from
        // the table again.
        q().cancel();
        q().close();
    }
}

// The forecasts' collecting place is searched by its button or by F3 in its field.
TEST_F(ListaTitulos, ParcelasProcuramOLocalDasPrevisoesPorF3)
{
    TF_PesquisaGlobal2 pesquisa;
    // The search dialog is reached through a global pointer, here set to a local object. It has to
    // be set back to null before the test returns, or it would point at a destroyed form.
    F_PesquisaGlobal2 = &pesquisa;
    lista->AbrePorChave(chaveDe("HIST-0031"));
    TF_Titulo_Pagar_Detalhe& e = *lista->F_Titulo_Pagar_Detalhe();
    e.setMainTable(&q());
    TF_GerarParcelasContasPagar& d = *e.component<TF_GerarParcelasContasPagar>("F_GerarParcelasContasPagar");
    d.Prepara(false);
    d.component<ui::RadioGroup>("cxRadioGroup1")->setItemIndex(1);
    // The click handler is called by hand after the choice is set, so the dialog prepares its
    // forecast fields before the place is looked up.
    d.cxRadioGroup1Click();
    auto* local = d.component<ui::Edit>("EditEmpresaLocal");
    // Emptied so that the "2" found afterwards can only have come from the search.
    local->clear();
    // Plays the user in the search dialog: it moves to the row whose first column is 2 and
    // accepts. If there is no such row it cancels, and the comparison of the field's text then
    // fails.
    tui::modal().when("F_PesquisaGlobal2", [&](platform::ui::Form&) {
        return pesquisa.Query().locate(pesquisa.Query().field(0).fieldName(), 2) ? ModalResult::Ok : ModalResult::Cancel;
    });
    QTest::keyClick(local, Qt::Key_F3);
    EXPECT_EQ(local->text(), "2");
    // Choosing a place must fill its description label as well as the code.
    EXPECT_FALSE(d.component<ui::Label>("Label10")->text().isEmpty());
    F_PesquisaGlobal2 = nullptr;
}

// In contract mode the count is the contract's value over the title's and the total shown
// after the count is the series' total, the last instalment taking the difference.
TEST_F(ListaTitulos, ParcelasDeContratoMostramOTotalDaSerie)
{
    const double k = chaveDe("HIST-0031");   // 1,500.00
    lista->AbrePorChave(k);
    TF_Titulo_Pagar_Detalhe& e = *lista->F_Titulo_Pagar_Detalhe();
    e.setMainTable(&q());
    // The contract's value has to be on the list before Prepara(true), which computes the proposed
    // count from it.
    lista->setV_ValorContrato(4000);
    TF_GerarParcelasContasPagar& d = *e.component<TF_GerarParcelasContasPagar>("F_GerarParcelasContasPagar");
    d.Prepara(true);
    EXPECT_TRUE(platform::ui::visibleFlag(d.component<ui::Label>("Label6")));
    EXPECT_EQ(d.component<ui::RadioGroup>("AdrockRadioGroup1")->itemIndex(), 0);
    EXPECT_EQ(d.component<ui::Edit>("Edit1")->text(), QStringLiteral("3"));
    // Leaving the count field is what refreshes the total, so the exit handler is called before
    // the label is read.
    d.Edit1Exit();
    EXPECT_EQ(d.component<ui::Label>("Label8")->text(), QStringLiteral("4.000,00"));
    d.component<ui::Edit>("Edit1")->setText(QStringLiteral("2"));
    d.Edit1Exit();
    // With two instalments plain multiplication would show 3.000,00. The total stays at the
    // contract's value, the second instalment being 2,500.
    EXPECT_EQ(d.component<ui::Label>("Label8")->text(), QStringLiteral("4.000,00"));
}

// Reloading must bring the stored values into the open record without side effects: no pending
// change in the dataset and no new row in korva.clausula_in.
TEST_F(ListaTitulos, RecarregarTituloNaoEscreveNaTabelaDeChaves)
{
    const double k = conn().scalar("SELECT MIN(sequencial_titulo_pagar) FROM korva_fin.titulo_pagar WHERE data_baixa IS NULL").toDouble();
    lista->AbrePorChave(k);
    TF_Titulo_Pagar_Detalhe& e = *lista->F_Titulo_Pagar_Detalhe();
    e.setMainTable(&q());
    const double valor = f("VALOR").asFloat();
    // Changes the row behind the list's back. The dataset still holds the old value, so the added
    // 10 can be seen only if the reload really reads the table.
    conn().execute("UPDATE korva_fin.titulo_pagar SET valor = valor + 10 WHERE sequencial_titulo_pagar = :1", {k});
    const int chaves = conn().scalar("SELECT COUNT(*) FROM korva.clausula_in").toInt();
    e.recarregaTitulo();
    EXPECT_DOUBLE_EQ(f("VALOR").asFloat(), valor + 10);
    // A reloaded value must not count as an edit, otherwise the next save would write the record
    // back without the user having changed it.
    EXPECT_FALSE(q().updatesPending());
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva.clausula_in").toInt(), chaves);
}

// Runs the same request three times over the same selection: cancelled, failing and printed. The
// mark must be written after the print succeeds, because the second run fails while printing and
// must still leave no title marked.
TEST_F(ListaTitulos, SolicitacaoDeChequeMarcaSoOQueImprimiu)
{
    pesquisa(true, false, true);   // every open title
    ASSERT_GT(q().recordCount(), 1);
    lista->component<ui::Grid>("DBGrid1")->selectAll();
    // The number of selected titles is kept for the last check. The assertion that no title is
    // marked yet makes the final count comparable with it.
    const int n = q().recordCount();
    const QString marcados = QStringLiteral("T.PEDIDO_CHEQUE = 1 AND T.DATA_BAIXA IS NULL");
    ASSERT_EQ(conta(marcados), 0);
    // Cancelling the print dialog prints and marks nothing.
    tui::dialogs().expect(platform::ui::DialogKind::Printer).answerText(QString());
    lista->b_solicitacaoClick();
    EXPECT_EQ(conta(marcados), 0);
    // A request that cannot print marks nothing.
    lista->setSaidaSolicitacaoCheque(QStringLiteral("/nonexistent-folder/solicitacao.pdf"));
    tui::dialogs().expect(platform::ui::DialogKind::Printer).answerText(QStringLiteral("PDF"));
    EXPECT_ANY_THROW(lista->b_solicitacaoClick());
    EXPECT_EQ(conta(marcados), 0);
    // Printed: every selected title is marked.
    const QString arquivo = QDir::temp().filePath(QStringLiteral("solicitacao-cheque-%1.pdf").arg(QCoreApplication::applicationPid()));
    lista->setSaidaSolicitacaoCheque(arquivo);
    tui::dialogs().expect(platform::ui::DialogKind::Printer).answerText(QStringLiteral("PDF"));
    lista->b_solicitacaoClick();
    EXPECT_TRUE(QFileInfo(arquivo).size() > 0);
    QFile::remove(arquivo);
    EXPECT_EQ(conta(marcados), n);
}

// The cheque request lists each title with its late fee (the daily fee times the whole days past
// due, none before the due date) and its discount (DESCONTO per cent of the value).
TEST_F(ListaTitulos, SolicitacaoDeChequeComMoraEDescontoDeCadaTitulo)
{
    const double k = conn().scalar("SELECT MIN(sequencial_titulo_pagar) FROM korva_fin.titulo_pagar WHERE data_baixa IS NULL").toDouble();
    struct Caso {
        int diasVencido;
        double desconto;
        const char* mora;
        const char* valorDesconto;
    };
    const Caso casos[] = {{10, 2, "15,00", "20,00"}, {1, 0, "1,50", "0,00"}, {0, 0, "0,00", "0,00"}, {-5, 10, "0,00", "100,00"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.diasVencido);
        // The due date is today minus the number of days, so the negative case moves it into the
        // future.
        conn().execute("UPDATE korva_fin.titulo_pagar SET valor = 1000, mora_diaria = 1.5, desconto = :1,"
                       " data_vencimento = TRUNC(SYSDATE) - :2 WHERE sequencial_titulo_pagar = :3",
                       {c.desconto, c.diasVencido, k});
        // The key is passed as text. Converting it to qint64 first gives plain digits, where
        // printing the double could end in exponent form.
        const platform::report::Document doc = lista->SolicitacaoCheque({QString::number(qint64(k))});
        ASSERT_EQ(doc.pages.size(), 1u);
        QStringList t = doc.pages.front().texts();
        ASSERT_TRUE(t.contains(QStringLiteral("1.000,00")));
        // The page is read as a flat list of texts. The title's value serves as the landmark, and
        // the fee and the discount must be the next two texts, so a new column between them breaks
        // this test.
        const int valor = t.indexOf(QStringLiteral("1.000,00"));
        // Makes sure that both following positions exist before they are read.
        ASSERT_GE(t.size(), valor + 3);
        EXPECT_EQ(t.at(valor + 1), QString::fromLatin1(c.mora));
        EXPECT_EQ(t.at(valor + 2), QString::fromLatin1(c.valorDesconto));
    }
}

// Shows the cleaning of a typed number by example. Accented vowels lose their accent and a symbol
// such as $, @ or ^ becomes one dot, so "N@º1" gives "N..1". The letters ç and Ñ, blanks, dashes
// and slashes stay as typed.
TEST_F(ListaTitulos, NumeroDoTituloSemSimbolosNemAcentos)
{
    struct Caso { const char* digitado; const char* guardado; };
    const Caso casos[] = {
        {"ÁB$ç-1", "AB.ç-1"}, {"N@º1^2`3~", "N..1.2.3."}, {"ÈÌÒÙ àèìòù", "EIOU aeiou"}, {"Ñ 12/3", "Ñ 12/3"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TF_Titulo_Pagar_Detalhe::LimpaNumero(QString::fromUtf8(c.digitado)), QString::fromUtf8(c.guardado));
}

// A new title is changed in the editor and the window is closed with "No" to saving. The editor
// must report this through nao_gravou(), and no row may remain from the insert that opened it.
TEST_F(ListaTitulos, EditorFechadoSemGravarMarcaNaoGravou)
{
    lista->AbrePorChave(1);
    TF_Titulo_Pagar_Detalhe& e = *lista->F_Titulo_Pagar_Detalhe();
    const int antes = conta("1 = 1");
    // The handler runs in place of the user while B_NovoClick() is waiting on the modal editor.
    // Setting the number makes the record differ, which is what brings up the question when the
    // form closes.
    tui::modal().when("F_Titulo_Pagar_Detalhe", [&](platform::ui::Form& w) {
        f("NUMERO_TITULO").setAsString(QStringLiteral("FECHADO-1"));
        tui::dialogs().expect(MsgKind::Confirmation, "Dados alterados. Deseja gravar o registro?").answer(ModalResult::No);
        w.closeForm();
        return ModalResult::Cancel;
    });
    lista->B_NovoClick();
    EXPECT_TRUE(e.nao_gravou());
    EXPECT_EQ(conta("1 = 1"), antes);
}

} // namespace

namespace {

// Cost lines of the demo's open title of invoice 1 (its lines on object 10, commitment 3101).
class LinhasDeCusto : public ListaTitulos {
protected:
    // Prepares the state the line editor expects: a title with cost lines is opened, the editor is
    // bound to the list's dataset, the lines are opened for that title and the title is put in
    // edit. The base SetUp() has to run first because it creates the form.
    void SetUp() override
    {
        ListaTitulos::SetUp();
        // Takes the lowest key among unpaid titles that have at least one cost line, so the same
        // title is chosen on each run over the same data.
        k = conn().scalar("SELECT MIN(t.sequencial_titulo_pagar) FROM korva_fin.titulo_pagar t WHERE t.data_baixa IS NULL"
                          " AND EXISTS (SELECT 1 FROM korva_fin.custo_titulo_pagar c WHERE c.sequencial_titulo_pagar = t.sequencial_titulo_pagar)")
                .toDouble();
        lista->AbrePorChave(k);
        e().setMainTable(&q());
        e().AbreCustos();
        q().edit();
    }
    // Reaches the editor through the list on each call; the test does not own it.
    TF_Titulo_Pagar_Detalhe& e() { return *lista->F_Titulo_Pagar_Detalhe(); }
    // Counts the lines in the database, so a higher number means that the line was stored and not
    // merely added to the editor's dataset.
    int linhas() { return conn().scalar("SELECT COUNT(*) FROM korva_fin.custo_titulo_pagar WHERE sequencial_titulo_pagar = :1", {k}).toInt(); }
    // Key of the title under test, set in SetUp() and used by the statements that change or count
    // its lines.
    double k = 0;
};

// Opens the line editor three times. Each time the proposed value must be what the existing lines
// leave uncovered, and the commitment and object are then accepted or refused on saving.
TEST_F(LinhasDeCusto, NovaLinhaComOQueFaltaEChecagemDoEmpenho)
{
    // Half of the value goes to another line: the new line proposes the other half.
    conn().execute("UPDATE korva_fin.custo_titulo_pagar SET valor = valor / 2 WHERE sequencial_titulo_pagar = :1", {k});
    const double metade = conn().scalar("SELECT SUM(valor) FROM korva_fin.custo_titulo_pagar WHERE sequencial_titulo_pagar = :1", {k}).toDouble();
    const int antes = linhas();
    struct Caso { const char* empenho; QVariant objeto; const char* recusa; };
    // The accepted case has to stay last. Once its line is stored the title is fully covered, and
    // the proposal would no longer be the missing half that each case checks.
    const Caso casos[] = {
        {"4203", 10, "Empenho Inexistente ou não permitido para o usuário!"},
        {"3101", 12, "Objeto Custo Inexistente ou não permitido para o usuário!"},
        {"3101", 11, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.empenho);
        tui::modal().when("F_Titulo_Pagar_Detalhe_Custo", [&](platform::ui::Form& w) {
            db::Query& l = e().Q_Custo_Titulo_Pagar();
            // A small tolerance is allowed because the halves are sums and differences of
            // floating-point amounts.
            EXPECT_NEAR(l.fieldByName(QStringLiteral("VALOR")).asFloat(), f("VALOR").asFloat() - metade, 0.001);
            l.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setAsString(QString::fromLatin1(c.empenho));
            l.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(c.objeto);
            if (*c.recusa) {
                tui::dialogs().expect(MsgKind::Warning, c.recusa);
                EXPECT_THROW(e().component<TF_Titulo_Pagar_Detalhe_Custo>("F_Titulo_Pagar_Detalhe_Custo")->B_GravaClickCusto(), db::Abort);
                // After a refusal the unsaved line is still in the dataset. It is cancelled before
                // the form closes so that the next case starts with a new line.
                l.cancel();
                w.closeForm();
                return ModalResult::Cancel;
            }
            e().component<TF_Titulo_Pagar_Detalhe_Custo>("F_Titulo_Pagar_Detalhe_Custo")->B_GravaClickCusto();
            return ModalResult::Ok;
        });
        e().b_adicionaClick();
        // An empty refusal text marks the accepted case: one more row there and no change in the
        // others.
        EXPECT_EQ(linhas(), antes + (*c.recusa ? 0 : 1));
    }
}

// The line editor's commitment and cost-object searches narrow their lists by the title's
// company and the line's commitment as bound values: the statement the search dialog runs
// carries neither, a commitment with a quote is looked up as typed, and the chosen code fills
// the line.
TEST_F(LinhasDeCusto, PesquisasDeEmpenhoEObjetoComValoresLigados)
{
    TF_PesquisaGlobal2 pesquisa;
    F_PesquisaGlobal2 = &pesquisa;
    struct Passo {
        const char* botao;
        int unificado;         // plano_contas_unificado
        const char* empenho;   // the line's commitment before the search
        const char* ligados;   // the parameters the statement must carry
    };
    // The commitment search is tried under both settings of the chart of accounts. The object
    // search is tried with an ordinary commitment and with one containing a quote, which would end
    // an SQL literal early if it were written into the statement.
    const Passo passos[] = {{"b_empenho", 1, "3101", ":codigo_empresa"},
                            {"b_empenho", 0, "3101", ":codigo_empresa"},
                            {"b_objeto", 0, "3101", ":codigo_empenho :codigo_empresa"},
                            {"b_objeto", 0, "31'01", ":codigo_empenho :codigo_empresa"}};
    for (const Passo& p : passos) {
        SCOPED_TRACE(std::string(p.botao) + " " + p.empenho + " " + std::to_string(p.unificado));
        conn().execute("UPDATE korva.config_korva SET plano_contas_unificado = :1", {p.unificado});
        QStringList texto;
        // Starts at -1 so that a search dialog that did not open can be told from one that opened
        // with no rows.
        int oferecidos = -1;
        QStringList erros;
        tui::modal().when("F_Titulo_Pagar_Detalhe_Custo", [&](platform::ui::Form& w) {
            db::Query& l = e().Q_Custo_Titulo_Pagar();
            l.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setAsString(QString::fromLatin1(p.empenho));
            // The search handler is registered from inside the line editor's handler, since the
            // search opens on top of that form. It takes a copy of the statement and the row count
            // and then cancels, so the line is left unchanged.
            tui::modal().when("F_PesquisaGlobal2", [&](platform::ui::Form&) {
                texto = pesquisa.Query().sql().lines();
                oferecidos = pesquisa.Query().recordCount();
                return ModalResult::Cancel;
            });
            w.component<platform::ui::SpeedButton>(QString::fromLatin1(p.botao))->click();
            // The button is clicked for real here, so a failure inside its handler is collected
            // with takeErrors() and compared later, instead of being caught as an exception at the
            // call.
            erros = tui::takeErrors();
            l.cancel();
            w.closeForm();
            return ModalResult::Cancel;
        });
        e().b_adicionaClick();
        const QString sql = texto.join(u' ');
        EXPECT_TRUE(erros.isEmpty()) << erros.join(u'|').toStdString();
        // The expected parameters are kept in one string separated by blanks and are checked one
        // by one.
        for (const QString& nome : QString::fromLatin1(p.ligados).split(u' '))
            EXPECT_TRUE(sql.contains(nome)) << sql.toStdString();
        EXPECT_FALSE(sql.contains(QString::fromLatin1(p.empenho))) << sql.toStdString();
        EXPECT_GE(oferecidos, 0) << "the list opened";
        // The quoted commitment must lead to an empty list and not to an SQL error: the value is
        // compared as it was typed, and no commitment has that name.
        if (QByteArray(p.empenho).contains('\''))
            EXPECT_EQ(oferecidos, 0) << "no commitment of that name, nothing offered";
    }
    F_PesquisaGlobal2 = nullptr;
}

// The distribution tab's buttons and the grids' pop-up menus with the items of their tabs'
// buttons: the menu's "A&diciona" opens the line editor as the button does.
TEST_F(LinhasDeCusto, MenusDasGradesDoEditorPressionamSeusBotoes)
{
    EXPECT_EQ(e().component<platform::ui::SpeedButton>("b_adiciona")->text(), QStringLiteral("A&diciona"));
    EXPECT_EQ(e().component<platform::ui::SpeedButton>("b_modifica")->text(), QStringLiteral("M&odifica"));
    EXPECT_EQ(e().component<platform::ui::SpeedButton>("b_exclui")->text(), QStringLiteral("E&xclui"));
    auto* grade = e().findComponent<QWidget>(QStringLiteral("DBGrid2"));
    ASSERT_NE(grade, nullptr);
    QStringList nomes, textos;
    for (QAction* a : grade->actions()) {
        nomes << a->objectName();
        textos << a->text();
    }
    EXPECT_EQ(nomes, (QStringList{"Adiciona1", "Modifica1", "Exclui1"}));
    EXPECT_EQ(textos, (QStringList{"A&diciona", "M&odifica", "E&xclui"}));
    // With this policy Qt builds the context menu from the widget's actions, so the list compared
    // above is the menu the user sees, in the same order.
    EXPECT_EQ(grade->contextMenuPolicy(), Qt::ActionsContextMenu);
    bool aberto = false;
    tui::modal().when("F_Titulo_Pagar_Detalhe_Custo", [&](platform::ui::Form& w) {
        // The state is noted while the line editor is open. Insert shows that the menu item
        // started a new line, as the button does; the line is then cancelled so that the form can
        // close.
        aberto = e().Q_Custo_Titulo_Pagar().state() == db::DatasetState::Insert;
        e().Q_Custo_Titulo_Pagar().cancel();
        w.closeForm();
        return ModalResult::Cancel;
    });
    // The item follows its button's enabled state, so the button is enabled by hand before the
    // item is triggered.
    e().component<platform::ui::SpeedButton>("b_adiciona")->setEnabled(true);
    grade->actions().value(0)->trigger();
    EXPECT_TRUE(aberto);
    // The modality and occurrence grids: their items with the keys; an item of a disabled
    // button does nothing.
    struct Item { const char* grade; const char* nome; QKeySequence atalho; };
    const Item itens[] = {{"DBGrid3", "MenuItem1", QKeySequence(Qt::Key_Insert)},
                          {"DBGrid3", "MenuItem2", QKeySequence(Qt::Key_Return)},
                          {"DBGrid3", "MenuItem3", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
                          {"DBGrid4", "Adiciona2", QKeySequence(Qt::Key_Insert)},
                          {"DBGrid4", "Exclui2", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
                          {"DBGrid1", "MenuItem6", QKeySequence(Qt::CTRL | Qt::Key_P)}};
    // Finds a menu item by its object name within one grid. It returns null when there is none,
    // which the loop below asserts before using the pointer.
    auto acao = [&](const char* grade, const char* nome) -> QAction* {
        for (QAction* a : e().findComponent<QWidget>(QString::fromLatin1(grade))->actions())
            if (a->objectName() == QLatin1String(nome)) return a;
        return nullptr;
    };
    for (const Item& i : itens) {
        QAction* a = acao(i.grade, i.nome);
        ASSERT_NE(a, nullptr) << i.nome;
        EXPECT_EQ(a->shortcut(), i.atalho) << i.nome;
    }
    EXPECT_EQ(acao("DBGrid3", "MenuItem3")->text(), QStringLiteral("Excl&ui"));
    auto* exclui = e().findComponent<QWidget>(QStringLiteral("SpeedButton3"));
    exclui->setEnabled(false);
    acao("DBGrid3", "MenuItem3")->trigger();   // no question asked
    // The payment history's "Imprime" prints through its button: without rows, the refusal.
    e().findComponent<QWidget>(QStringLiteral("b_imprimir"))->setEnabled(true);
    tui::dialogs().expect(MsgKind::Information, "Não há Dados para Imprimir! ");
    acao("DBGrid1", "MenuItem6")->trigger();
    // A dialog that was expected but did not appear would otherwise go unnoticed, since trigger()
    // gives nothing back to check.
    EXPECT_TRUE(tui::dialogs().allAnswered());
    // The daily discount's second label.
    EXPECT_EQ(e().findComponent<QLabel>(QStringLiteral("lblDescontoDiarioAteVencimento"))->text(), QStringLiteral("Até Vencimento"));
}

// The line editor's own exits: a commitment the user may not use, an
// object of another commitment and, with the unified chart, the account deciding the object
// (one object fills and locks it, no cost centre clears and locks it, an account with
// sub-accounts is refused).
TEST_F(LinhasDeCusto, EmpenhoEObjetoDigitadosConferidosPeloPlanoDeContas)
{
    struct Caso {
        int plano;
        const char* empenho;
        const char* objeto;          // typed after the commitment ("" none)
        const char* recusaEmpenho;   // warning on leaving the commitment
        const char* recusaObjeto;    // warning on leaving the object
        QVariant objetoDepois;       // CODIGO_OBJETO_CUSTO afterwards
        bool objetoTravado;          // DBEdit2 read-only, b_objeto disabled
    };
    // For instance 3101 under the unified chart fills object 10 and locks the field, and 4203
    // leaves it empty but locked. Under the other setting 3101 accepts object 11 and refuses 12.
    const Caso casos[] = {
        {0, "4203", "", "Este empenho pode não estar cadastrado ou então não permitido para o usuário", nullptr, QVariant(), false},
        {0, "3101", "12", nullptr, "não pertencer a este empenho! Verifique no cadastro de empenho!", QVariant(), false},
        {0, "3101", "11", nullptr, nullptr, 11, false},
        {1, "3101", "", nullptr, nullptr, 10, true},
        {1, "4203", "", nullptr, nullptr, QVariant(), true},
        {1, "3102", "", "Esta conta contábil pode não estar cadastrada", nullptr, QVariant(), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.plano << " " << c.empenho << " " << c.objeto);
        conn().execute("UPDATE korva.config_korva SET plano_contas_unificado = :1", {c.plano});
        TF_Titulo_Pagar_Detalhe_Custo& custo = *e().component<TF_Titulo_Pagar_Detalhe_Custo>("F_Titulo_Pagar_Detalhe_Custo");
        tui::modal().when("F_Titulo_Pagar_Detalhe_Custo", [&](platform::ui::Form& w) {
            db::Query& l = e().Q_Custo_Titulo_Pagar();
            // The setting changes the caption of the field too. It is read inside the handler, as
            // the form must have picked up the setting by the time it is shown.
            EXPECT_EQ(custo.component<ui::Label>("LabelEmpenho")->text(), c.plano ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
            // The object is emptied first, so a value found afterwards comes from the exit
            // handlers or from this test's own typing.
            l.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).clear();
            l.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setAsString(QString::fromLatin1(c.empenho));
            if (c.recusaEmpenho) {
                tui::dialogs().expect(MsgKind::Warning, QString::fromUtf8(c.recusaEmpenho));
                EXPECT_THROW(custo.DBEdit3Exit(), db::Abort);
                EXPECT_TRUE(tui::dialogs().allAnswered());
            } else {
                custo.DBEdit3Exit();
                // The description begins with the commitment's code in parentheses, such as
                // "(3101) ", followed by its text.
                EXPECT_TRUE(l.fieldByName(QStringLiteral("DESCRICAO_EMPENHO")).asString().startsWith(QStringLiteral("(%1) ").arg(c.empenho)));
                if (*c.objeto) {
                    l.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setAsString(QString::fromLatin1(c.objeto));
                    if (c.recusaObjeto) {
                        tui::dialogs().expect(MsgKind::Warning, QString::fromUtf8(c.recusaObjeto));
                        EXPECT_THROW(custo.DBEdit2Exit(), db::Abort);
                        EXPECT_TRUE(tui::dialogs().allAnswered());
                        // The test empties the field itself. For this case the comparison below
                        // therefore confirms an empty object and says nothing about what the
                        // refusal left there.
                        l.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).clear();
                    } else {
                        custo.DBEdit2Exit();
                        EXPECT_EQ(l.fieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).asString(), QStringLiteral("MANUTENCAO INDUSTRIAL"));
                    }
                }
                // Compared as text, because the object is typed as a string while the expected
                // value in the table is a number; an empty field and an invalid QVariant both give
                // an empty text.
                EXPECT_EQ(l.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value().toString(), c.objetoDepois.toString());
                EXPECT_EQ(platform::ui::isReadOnly(custo.component<ui::DBEdit>("DBEdit2")), c.objetoTravado);
                // The read-only field and the disabled search button belong together: a locked
                // object must not be changeable through the search either.
                EXPECT_EQ(custo.component<ui::SpeedButton>("b_objeto")->isEnabled(), !c.objetoTravado);
            }
            l.cancel();
            w.closeForm();
            return ModalResult::Cancel;
        });
        e().b_adicionaClick();
        // Confirms that the line editor really opened, as the checks above run only inside its
        // handler.
        EXPECT_TRUE(tui::modal().allAnswered());
    }
}

TEST_F(LinhasDeCusto, LinhaDeNotaFechadaFicaTravadaMesmoComObjetoRecusado)
{
    // The stored line's object is no longer the user's: the show warns, and the line of a
    // closed invoice stays locked all the same (commitments by cost object, not the unified chart).
    conn().execute("UPDATE korva.config_korva SET plano_contas_unificado = 0");
    conn().execute("UPDATE korva_fin.custo_titulo_pagar SET codigo_objeto_custo = 12 WHERE sequencial_titulo_pagar = :1", {k});
    // The lines are opened again so that the editor sees object 12, written to the table after
    // SetUp() had read them.
    e().AbreCustos();
    // Marks the title's invoice as closed, which is what must lock the line. It has to be set
    // before the line editor is shown.
    e().setV_nota_entrada_fechado(true);
    TF_Titulo_Pagar_Detalhe_Custo& c = *e().component<TF_Titulo_Pagar_Detalhe_Custo>("F_Titulo_Pagar_Detalhe_Custo");
    bool mostrado = false;
    // The value, the commitment and the object must not be editable and the save button must be
    // disabled, even though the warning about the object came up during the same show.
    tui::modal().when("F_Titulo_Pagar_Detalhe_Custo", [&](platform::ui::Form& w) {
        mostrado = true;
        EXPECT_FALSE(platform::ui::enabledFlag(c.component<ui::DBEdit>("DBEdit1")));
        EXPECT_FALSE(platform::ui::enabledFlag(c.B_Grava()));
        EXPECT_TRUE(platform::ui::isReadOnly(c.component<ui::DBEdit>("DBEdit3")));
        EXPECT_TRUE(platform::ui::isReadOnly(c.component<ui::DBEdit>("DBEdit2")));
        db::Query& l = e().Q_Custo_Titulo_Pagar();
        // Neither the warning nor the locking may alter the line, so closing has nothing to save.
        EXPECT_FALSE(l.recordDiffersFromStored());
        w.closeForm();
        return ModalResult::Cancel;
    });
    tui::dialogs().expect(MsgKind::Warning, "Este objeto de custo pode não estar cadastrado");
    c.AlteraRegistro(e().Q_Custo_Titulo_Pagar());
    // The checks on the locked fields run inside the handler; this one fails if the form did not
    // open and they were skipped.
    EXPECT_TRUE(mostrado);
}

} // namespace

// Amounts are read right-aligned in the title list.
TEST_F(ListaTitulos, ValoresDaListaAlinhadosADireita)
{
    // Tests the alignment by its bit, so a column may combine it with a vertical alignment. The
    // title number serves as the counterexample: as text it must not be aligned right.
    for (const char* c : {"VALOR", "VALOR_ATUALIZADO", "VALOR_PAGO"})
        EXPECT_EQ(lista->component<ui::Grid>("DBGrid1")->column(QString::fromLatin1(c))->alignment & Qt::AlignRight, Qt::AlignRight) << c;
    EXPECT_EQ(lista->component<ui::Grid>("DBGrid1")->column(QStringLiteral("NUMERO_TITULO"))->alignment & Qt::AlignRight, 0);
}

// Where a title was paid: one payment gives its bank, agency, account and "(species) document";
// a second payment through another account of the same bank keeps the bank and turns the
// others into "DIVERSAS"/"DIVERSOS", column by column.
TEST_F(ListaTitulos, ColunasDoPagamentoPelosMovimentosBancarios)
{
    const double k = chaveDe("HIST-0031");
    // Reopens the title on each call. The columns come from the list's query, so a payment added
    // by SQL shows only after a new read.
    auto colunas = [&] {
        lista->AbrePorChave(k);
        QStringList l;
        for (const char* c : {"CODIGO_BANCO_PAGAMENTO", "CODIGO_AGENCIA_PAGAMENTO", "NUMERO_CONTA_PAGAMENTO", "DOCUMENTO_PAGAMENTO"})
            l << f(c).asString();
        return l;
    };
    EXPECT_EQ(colunas(), (QStringList{"237", "0456", "12345-6", "(2) TED 90412"}));
    // The bank movement is inserted first because the payment row below refers to it by its
    // number, 1901. Account 12 is another account of the same bank, so the bank stays 237 while
    // agency, account and document differ.
    conn().execute(QStringLiteral(
        "INSERT INTO korva_fin.movimento_bancario (sequencial_movimento, sequencial_conta_corrente, codigo_especie_movimento,"
        " data_movimento, valor, documento, situacao) VALUES (1901, 12, 2, TRUNC(SYSDATE) - 2, 100, 'TED 91001', 'A')"));
    conn().execute(QStringLiteral(
        "INSERT INTO korva_fin.pagamento_titulo (id_pagamento_titulo, sequencial_titulo_pagar, data_pagamento, valor, documento,"
        " sequencial_movimento, codigo_tipo_baixa, usuario, data_criacao) VALUES (korva_fin.sq_pagamento_titulo.NEXTVAL, :1,"
        " TRUNC(SYSDATE) - 2, 100, 'TED 91001', 1901, 1, 'KORVA', SYSDATE)"), {k});
    EXPECT_EQ(colunas(), (QStringList{"237", "DIVERSAS", "DIVERSAS", "DIVERSOS"}));
    // A title without payments leaves the four empty.
    lista->AbrePorChave(chaveDe("ADT-0007"));
    EXPECT_TRUE(f("CODIGO_BANCO_PAGAMENTO").isNull());
    // The columns must also stand in the grid under these captions. They are searched by caption
    // over all columns, so their position is free.
    for (const char* t : {"Banco Pagamento", "Agência Pagamento", "Conta Corrente Pagamento", "Documento Pagamento"}) {
        bool achou = false;
        for (int i = 0; i < lista->component<ui::Grid>("DBGrid1")->columnCount(); ++i)
            achou = achou || lista->component<ui::Grid>("DBGrid1")->column(i)->caption == QString::fromUtf8(t);
        EXPECT_TRUE(achou) << t;
    }
}

// Saving a title with a favoured party stores the party's account registered under the
// title supplier's entity; a party without such an account, or no party, clears it.
TEST_F(ListaTitulos, ContaDoFavorecidoGravadaComOTitulo)
{
    lista->AbrePorChave(1);
    q().insert();
    f("CODIGO_FORNECEDOR").setAsFloat(101);
    f("RAZAO_SOCIAL_FORNECEDOR").setAsString(QStringLiteral("AGROPECUARIA"));
    f("NUMERO_TITULO").setAsString(QStringLiteral("FAV-1"));
    f("DATA_VENCIMENTO").setAsDateTime(QDate::currentDate().addDays(20).startOfDay());
    f("VALOR").setAsFloat(300);
    struct Caso { double favorecido; QVariant conta; };
    // The order carries meaning: 103 and 0 come after 102 has stored account 3, so they must
    // really clear it, and the last case shows that it can be set again.
    const Caso casos[] = {{102, 3}, {103, QVariant()}, {0, QVariant()}, {102, 3}};
    for (const Caso& c : casos) {
        // In the first round the record is still in insert. After each save the dataset is in
        // browse, and the next change needs edit().
        if (q().state() == db::DatasetState::Browse) q().edit();
        f("CODIGO_FAVORECIDO").setAsFloat(c.favorecido);
        q().post();
        q().applyUpdates();
        q().commitUpdates();
        const QVariant gravada = conn().scalar("SELECT id_conta_corrente_entidade FROM korva_fin.titulo_pagar WHERE numero_titulo = 'FAV-1'");
        // A null result is turned into an invalid QVariant and a number into an int, so the
        // comparison depends on the value and not on the type the database returns.
        EXPECT_EQ(gravada.isNull() ? QVariant() : QVariant(gravada.toInt()), c.conta) << c.favorecido;
    }
}

// Putting a title in edit sets the editor's origin group as a post does: conversion and
// payroll off, the advance by the editor's flag, a conversion title's group off as a whole.
TEST_F(ListaTitulos, GrupoDeOrigemDoEditorAjustadoAoEditar)
{
    TF_Titulo_Pagar_Detalhe& e = *lista->F_Titulo_Pagar_Detalhe();
    auto* g = e.component<platform::ui::DBRadioGroup>("RG_Origem");
    // The positions are looked up by origin letter instead of being fixed, and the assertions that
    // follow stop the test if a letter is missing from the group.
    const int o = e.PosicaoOrigem(QLatin1Char('O')), l = e.PosicaoOrigem(QLatin1Char('L')), a = e.PosicaoOrigem(QLatin1Char('A'));
    ASSERT_GE(o, 0);
    ASSERT_GE(l, 0);
    ASSERT_GE(a, 0);
    for (bool adiantamento : {false, true}) {
        // Everything is enabled first, so whatever is found disabled after edit() was disabled by
        // it and not left over from the previous round.
        g->setEnabled(true);
        for (int i = 0; i < g->count(); ++i) g->setItemEnabled(i, true);
        e.setAdiantamentoFornecedorDetalhe(adiantamento);
        lista->AbrePorChave(chaveDe("HIST-0031"));
        q().edit();
        EXPECT_TRUE(g->isEnabled());
        EXPECT_FALSE(g->itemEnabled(o));
        EXPECT_FALSE(g->itemEnabled(l));
        // The advance is the one item that changes between the two rounds, following the flag set
        // on the editor.
        EXPECT_EQ(g->itemEnabled(a), adiantamento);
        q().cancel();
    }
    conn().execute("UPDATE korva_fin.titulo_pagar SET origem = 'O' WHERE numero_titulo = 'HIST-0031'");
    lista->AbrePorChave(chaveDe("HIST-0031"));
    q().edit();
    EXPECT_FALSE(g->isEnabled());
    q().cancel();
}

// After the editor closes, its advance totals stand on the title that was opened.
TEST_F(ListaTitulos, TotaisDoAdiantamentoReabertosPeloTituloAberto)
{
    const double k = chaveDe("ADT-0007");
    lista->AbrePorChave(k);
    tui::modal().when(QStringLiteral("F_Titulo_Pagar_Detalhe"), [](ui::Form&) { return ModalResult::Cancel; });
    lista->B_AlteraClick();
    EXPECT_TRUE(tui::modal().allAnswered());
    db::Query& total = lista->F_Titulo_Pagar_Detalhe()->Q_Total();
    ASSERT_TRUE(total.active());
    EXPECT_EQ(total.paramByName(QStringLiteral("CHAVE")).value().toDouble(), k);
    ASSERT_FALSE(total.isEmpty());
    EXPECT_EQ(total.fieldByName(QStringLiteral("VALOR_ADIANTAMENTO")).asFloat(),
              conn().scalar("SELECT valor FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1", {k}).toDouble());
}

// A blocked supplier is refused on leaving the supplier field with the warning box, the
// field keeping the focus; the same supplier once unblocked fills its name.
TEST_F(ListaTitulos, FornecedorBloqueadoRecusadoNaSaida)
{
    conn().execute("UPDATE korva_mat.fornecedor SET bloqueado = 1 WHERE codigo_fornecedor = 102");
    lista->AbrePorChave(1);
    q().insert();
    f("CODIGO_FORNECEDOR").setAsFloat(102);
    tui::dialogs().expect(MsgKind::Warning, "Não é possível realizar esta operação com um fornecedor bloqueado");
    EXPECT_THROW(lista->F_Titulo_Pagar_Detalhe()->DBEdit2Exit(), db::Abort);
    EXPECT_TRUE(tui::dialogs().allAnswered());
    EXPECT_EQ(q().state(), db::DatasetState::Insert);
    conn().execute("UPDATE korva_mat.fornecedor SET bloqueado = 0 WHERE codigo_fornecedor = 102");
    // The name is cleared so that the one found after the second exit must have been filled by it.
    f("RAZAO_SOCIAL_FORNECEDOR").clear();
    lista->F_Titulo_Pagar_Detalhe()->DBEdit2Exit();
    EXPECT_EQ(f("RAZAO_SOCIAL_FORNECEDOR").asString(), QStringLiteral("EMBALAGENS PANTANAL LTDA"));
    q().cancel();
}

namespace {

// A new title of supplier 101 filled as the editor fills it, ready to post.
void preencheNovo(db::Query& q, const char* numero)
{
    // The supplier's name is written along with the code because the post refuses a title without
    // it, and these tests do not pass through the editor's exit. The emission date is left to the
    // default of insert().
    q.fieldByName("CODIGO_FORNECEDOR").setAsFloat(101);
    q.fieldByName("RAZAO_SOCIAL_FORNECEDOR").setAsString(QStringLiteral("AGROPECUARIA"));
    q.fieldByName("NUMERO_TITULO").setAsString(QString::fromLatin1(numero));
    q.fieldByName("DATA_VENCIMENTO").setAsDateTime(QDate::currentDate().addDays(20).startOfDay());
    q.fieldByName("VALOR").setAsFloat(250);
}

// An open title of company 1 the list shows.
double umTitulo(db::Connection& c)
{
    // The lowest key gives the same title on each call as long as the rows do not change. The
    // species condition is there because the list leaves out titles without a species.
    return c.scalar("SELECT MIN(sequencial_titulo_pagar) FROM korva_fin.titulo_pagar WHERE data_baixa IS NULL AND codigo_empresa = 1"
                    " AND sequencial_especie_titulo = 1").toDouble();
}

// Saves the current record down to the database. If post() refuses, its exception skips the other
// two calls and nothing is sent.
void grava(db::Query& q)
{
    q.post();
    q.applyUpdates();
    q.commitUpdates();
}

} // namespace

// A new title stored through the list takes the table's defaults of the columns other
// routines maintain (approval pending, no cheque request, in the cash flow), and the list
// shows it "Pendente".
void novoTituloFicaComOsPadroesDaTabelaNasColunasDeOutrasRotinas(db::Connection& c, TF_Titulo_Pagar& lista)
{
    // Takes the connection and the list as arguments so that the fixture test and the server test
    // run the same steps on their own database.
    lista.AbrePorChave(1);
    lista.Q_TituloPagar().insert();
    preencheNovo(lista.Q_TituloPagar(), "PADRAO-1");
    grava(lista.Q_TituloPagar());
    const double k = c.scalar("SELECT sequencial_titulo_pagar FROM korva_fin.titulo_pagar WHERE numero_titulo = 'PADRAO-1'").toDouble();
    // An assertion in a plain function leaves this function only; the caller goes on.
    ASSERT_GT(k, 0);
    EXPECT_EQ(c.scalar("SELECT situacao_aprovacao FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1", {k}).toString(), "N");
    EXPECT_EQ(c.scalar("SELECT pedido_cheque FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1", {k}).toString(), "0");
    EXPECT_EQ(c.scalar("SELECT excluir_fluxo_caixa FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1", {k}).toString(), "0");
    EXPECT_EQ(c.scalar("SELECT titulo_icms_frete FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1", {k}).toString(), "0");
    lista.AbrePorChave(k);
    EXPECT_EQ(lista.Q_TituloPagar().fieldByName("SITUACAO").asString(), "Pendente");

    // A change through the list leaves what the approval wrote.
    c.execute("UPDATE korva_fin.titulo_pagar SET situacao_aprovacao = 'V', pedido_cheque = 1 WHERE sequencial_titulo_pagar = :1", {k});
    // Reads the title again after the SQL update, then changes the value alone. Approval 'V' and
    // the cheque mark 1 must survive the save, so the update must not put the insert defaults back
    // into those columns.
    lista.AbrePorChave(k);
    lista.Q_TituloPagar().edit();
    lista.Q_TituloPagar().fieldByName("VALOR").setAsFloat(260);
    grava(lista.Q_TituloPagar());
    EXPECT_EQ(c.scalar("SELECT situacao_aprovacao FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1", {k}).toString(), "V");
    EXPECT_EQ(c.scalar("SELECT pedido_cheque FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1", {k}).toString(), "1");
    EXPECT_DOUBLE_EQ(c.scalar("SELECT valor FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1", {k}).toDouble(), 260);
}
TEST_F(ListaTitulos, NovoTituloFicaComOsPadroesDaTabelaNasColunasDeOutrasRotinas) { novoTituloFicaComOsPadroesDaTabelaNasColunasDeOutrasRotinas(conn(), *lista); }

// The payee's kind of person is the client's or the supplier's own, whatever the CGC looks
// like: a person's formatted CPF has 14 characters.
void tipoDePessoaDoFornecedorOuClienteDoProprioCadastro(db::Connection& c, TF_Titulo_Pagar& lista)
{
    // The data contradicts a guess by length in both directions: a person's number has 14
    // characters with its punctuation, as many as a CNPJ has digits, and a registered company
    // carries an 11-digit one.
    c.execute("UPDATE korva_mat.fornecedor SET cgc = '529.982.247-25', tipo_pessoa = 'F' WHERE codigo_fornecedor = 103");
    c.execute("UPDATE korva_fin.cliente SET cgc = '390.533.447-05', tipo_pessoa = 'F' WHERE codigo_cliente = 201");
    c.execute("UPDATE korva_mat.fornecedor SET cgc = '52998224725', tipo_pessoa = 'J' WHERE codigo_fornecedor = 102");
    struct Caso { const char* nome; QVariant fornecedor, cliente; const char* tipo; };
    const Caso casos[] = {
        {"pessoa fisica com CPF formatado", 103, QVariant(), "F"},
        {"cliente pessoa fisica", QVariant(), 201, "F"},
        {"empresa pelo cadastro, qualquer que seja o CGC", 102, QVariant(), "J"},
        {"empresa com CNPJ", 101, QVariant(), "J"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const double k = umTitulo(c);
        // Sets one party and nulls the other, so the kind of person can come from one record only.
        c.execute("UPDATE korva_fin.titulo_pagar SET codigo_fornecedor = :1, codigo_cliente = :2 WHERE sequencial_titulo_pagar = :3",
                       {caso.fornecedor, caso.cliente, k});
        lista.AbrePorChave(k);
        ASSERT_EQ(lista.Q_TituloPagar().recordCount(), 1);
        EXPECT_EQ(lista.Q_TituloPagar().fieldByName("TIPO_PESSOA_FORNECEDOR").asString(), QString::fromLatin1(caso.tipo));
    }
}
TEST_F(ListaTitulos, TipoDePessoaDoFornecedorOuClienteDoProprioCadastro)
{
    // The rows changed by the shared steps are still in place, so supplier 103 is a person when
    // the editor's exit is tried next.
    tipoDePessoaDoFornecedorOuClienteDoProprioCadastro(conn(), *lista);
    // The editor's supplier exit takes the same column.
    lista->AbrePorChave(umTitulo(conn()));
    q().edit();
    f("CODIGO_FORNECEDOR").setAsFloat(103);
    lista->F_Titulo_Pagar_Detalhe()->DBEdit2Exit();
    EXPECT_EQ(f("TIPO_PESSOA_FORNECEDOR").asString(), "F");
    q().cancel();
}

// The favoured party's account is the one the title names; without one, each value comes
// from the favoured party's own supplier row.
void contaDoFavorecidoPelaDoTituloOuPeloCadastroDoFavorecido(db::Connection& c, TF_Titulo_Pagar& lista)
{
    // Account 91 is held by the entity of supplier 101, with 102 as its favoured party. It says
    // 'F', while 102's own supplier row is set to 'J' below, so the result shows which source was
    // used.
    c.execute("INSERT INTO korva_fin.conta_corrente_entidade (id_conta_corrente_entidade, id_entidade, codigo_banco, codigo_agencia,"
                   " digito_agencia, conta_corrente, digito_conta, ativa, id_entidade_favorecido, tipo_pessoa_favorecido)"
                   " SELECT 91, ft.id_entidade, 1, '7777', '1', '55555', '2', 1, fv.id_entidade, 'F' FROM korva_mat.fornecedor ft,"
                   " korva_mat.fornecedor fv WHERE ft.codigo_fornecedor = 101 AND fv.codigo_fornecedor = 102");
    // Suppliers 102 and 103 get the same bank data. The first case must ignore them in favour of
    // account 91, and the second, which names no account, must use them in every column.
    c.execute("UPDATE korva_mat.fornecedor SET codigo_banco = 237, codigo_agencia = '0404', digito_agencia = '3',"
                   " conta_corrente_fornecedor = '9090', digito_conta_corrente = '7', tipo_pessoa = 'J' WHERE codigo_fornecedor IN (102, 103)");
    const double k = umTitulo(c);
    // The expected bank text is built from the table, code and name joined by a dash, so the
    // bank's name is not fixed in the test.
    const QString banco237 = c.scalar("SELECT '237-' || nome FROM korva_fin.banco WHERE codigo_banco = 237").toString();
    const QString banco1 = c.scalar("SELECT '1-' || nome FROM korva_fin.banco WHERE codigo_banco = 1").toString();
    struct Caso { const char* nome; QVariant favorecido, conta; const char *banco, *agencia, *contaCorrente, *pessoa; QString bancoFav; };
    const Caso casos[] = {
        {"conta do titulo", 102, 91, "1", "7777", "55555", "F", banco1},
        {"sem conta: o cadastro do favorecido", 103, QVariant(), "237", "0404", "9090", "J", banco237},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        c.execute("UPDATE korva_fin.titulo_pagar SET codigo_fornecedor = 101, codigo_favorecido = :1, id_conta_corrente_entidade = :2"
                       " WHERE sequencial_titulo_pagar = :3", {caso.favorecido, caso.conta, k});
        lista.AbrePorChave(k);
        ASSERT_EQ(lista.Q_TituloPagar().recordCount(), 1);
        EXPECT_EQ(lista.Q_TituloPagar().fieldByName("CODIGO_BANCO_FAVORECIDO_CCE").asString(), QString::fromLatin1(caso.banco));
        EXPECT_EQ(lista.Q_TituloPagar().fieldByName("AGENCIA_FAVORECIDO_CCE").asString(), QString::fromLatin1(caso.agencia));
        EXPECT_EQ(lista.Q_TituloPagar().fieldByName("CONTA_FAVORECIDO_CCE").asString(), QString::fromLatin1(caso.contaCorrente));
        EXPECT_EQ(lista.Q_TituloPagar().fieldByName("TIPO_PESSOA_FAVORECIDO_CCE").asString(), QString::fromLatin1(caso.pessoa));
        EXPECT_EQ(lista.Q_TituloPagar().fieldByName("BANCO_FAV").asString(), caso.bancoFav);
    }
}
TEST_F(ListaTitulos, ContaDoFavorecidoPelaDoTituloOuPeloCadastroDoFavorecido) { contaDoFavorecidoPelaDoTituloOuPeloCadastroDoFavorecido(conn(), *lista); }

// The list reads the first 255 characters of the remark; a longer stored remark survives a
// save that leaves the text read as it was, and a changed text is written.
void observacaoLidaAte255CaracteresSemCortarAGravada(db::Connection& c, TF_Titulo_Pagar& lista)
{
    const double k = umTitulo(c);
    // 600 characters are well over the 255 the list reads, so a save that wrote back the text it
    // had read would shorten the remark visibly.
    const QString longa = QString(600, QLatin1Char('x'));
    c.execute("UPDATE korva_fin.titulo_pagar SET observacao = :1 WHERE sequencial_titulo_pagar = :2", {longa, k});
    lista.AbrePorChave(k);
    EXPECT_EQ(lista.Q_TituloPagar().fieldByName("OBSERVACAO").asString(), longa.left(255));
    lista.Q_TituloPagar().edit();
    // The value is raised by 1 to give the save something to write; the remark itself is not
    // touched.
    lista.Q_TituloPagar().fieldByName("VALOR").setAsFloat(lista.Q_TituloPagar().fieldByName("VALOR").asFloat() + 1);
    grava(lista.Q_TituloPagar());
    EXPECT_EQ(c.scalar("SELECT observacao FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1", {k}).toString(), longa);
    // The same record is edited again without reopening, so the dataset must be able to tell the
    // changed remark from the one it read.
    lista.Q_TituloPagar().edit();
    lista.Q_TituloPagar().fieldByName("OBSERVACAO").setAsString(QStringLiteral("OUTRA"));
    grava(lista.Q_TituloPagar());
    EXPECT_EQ(c.scalar("SELECT observacao FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1", {k}).toString(), "OUTRA");
}
TEST_F(ListaTitulos, ObservacaoLidaAte255CaracteresSemCortarAGravada) { observacaoLidaAte255CaracteresSemCortarAGravada(conn(), *lista); }

// Whatever width the user drags the PagFor column to, releasing the mouse puts it back to 40.
TEST_F(ListaTitulos, ColunaPagForVoltaA40PixelsAoSoltarOMouse)
{
    lista->AbrePorChave(umTitulo(conn()));
    auto* grade = lista->component<ui::Grid>("DBGrid1");
    // The form is shown so that the grid's header and viewport take mouse events as they do for a
    // user.
    lista->show();
    QTableView* v = grade->view();
    const int coluna = 10;
    // Ties the fixed index 10 to the column's field name. If the columns are reordered the test
    // stops here and does not measure another column.
    ASSERT_EQ(grade->column(QStringLiteral("RETORNO")), grade->column(coluna));
    v->setColumnWidth(coluna, 130);
    ASSERT_EQ(v->columnWidth(coluna), 130);
    // The release is sent to the header first and to the grid's body below, because the width must
    // come back in both places. The point is fixed and not computed from the column's position.
    QTest::mouseRelease(v->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(v->columnWidth(coluna), 40);
    v->setColumnWidth(coluna, 90);
    QTest::mouseRelease(v->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(v->columnWidth(coluna), 40);
    lista->hide();
}

// Before storing: a title without the supplier's name is refused even when the code exists
// (the supplier exit fills the name of an active supplier only); the emission-date window is
// checked before the favoured party's account is looked up.
TEST_F(ListaTitulos, AntesDeGravarNomeDoFornecedorEJanelaDeEmissaoAntesDoFavorecido)
{
    // The first part removes the supplier's name from a record that is otherwise complete, so the
    // name alone can be the reason for the refusal.
    lista->AbrePorChave(1);
    q().insert();
    preencheNovo(q(), "ORDEM-1");
    f("RAZAO_SOCIAL_FORNECEDOR").clear();
    tui::dialogs().expect(MsgKind::Error, "Fornecedor inexistente ou inativo!");
    EXPECT_THROW(q().post(), db::Abort);
    q().cancel();

    conn().execute("INSERT INTO korva_fis.parametro_contabil (nome, valor_n) VALUES ('p$dias_emissao_titulo_avulso', 5)");
    q().insert();
    preencheNovo(q(), "ORDEM-2");
    f("CODIGO_FAVORECIDO").setAsFloat(102);
    // Nine days back lies outside the window of 5 set above, while the favoured party 102 does
    // have an account that could be looked up.
    f("DATA_EMISSAO").setAsDateTime(QDate::currentDate().addDays(-9).startOfDay());
    tui::dialogs().expect(MsgKind::Warning, "Data de Emissão não permitida!");
    EXPECT_THROW(q().post(), db::Abort);
    EXPECT_TRUE(f("ID_CONTA_CORRENTE_ENTIDADE").isNull()) << "the favoured party's step runs after the emission date";
    // The refused record is still in insert, so it is corrected and saved as it stands. Now the
    // account is looked up, and 3 is stored with the title.
    f("DATA_EMISSAO").setAsDateTime(QDate::currentDate().startOfDay());
    grava(q());
    EXPECT_EQ(conn().scalar("SELECT id_conta_corrente_entidade FROM korva_fin.titulo_pagar WHERE numero_titulo = 'ORDEM-2'").toInt(), 3);
}

// The same statements on the PostgreSQL server: the list's reading, its insert defaults and
// its update of a long remark.
TEST(ListaTitulosNoServidor, PessoaContaDoFavorecidoPadroesEObservacao)
{
    // Without a reachable server the test is skipped with the reason given, so it does not fail on
    // a machine that has none.
    if (!korva::test::ServerDb::available()) GTEST_SKIP() << korva::test::ServerDb::skipReason();
    korva::test::ServerDb servidor;
    auto c = servidor.open();
    // The forms are given no connection directly. The Database object adopts the server's, and has
    // to exist before the first form is created; c must outlive it, as it is handed over as a
    // plain pointer.
    db::Database principal(QStringLiteral("Data_Base"));
    principal.adopt(c.get());
    {
        SCOPED_TRACE("padroes");
        // Each block has a form of its own, destroyed at the end of the block, so no dataset is
        // left open when the Database is closed. The blocks share one connection and nothing here
        // resets the rows between them.
        TF_Titulo_Pagar lista(nullptr);
        novoTituloFicaComOsPadroesDaTabelaNasColunasDeOutrasRotinas(*c, lista);
    }
    {
        SCOPED_TRACE("pessoa");
        TF_Titulo_Pagar lista(nullptr);
        tipoDePessoaDoFornecedorOuClienteDoProprioCadastro(*c, lista);
    }
    {
        SCOPED_TRACE("favorecido");
        TF_Titulo_Pagar lista(nullptr);
        contaDoFavorecidoPelaDoTituloOuPeloCadastroDoFavorecido(*c, lista);
    }
    {
        SCOPED_TRACE("observacao");
        TF_Titulo_Pagar lista(nullptr);
        observacaoLidaAte255CaracteresSemCortarAGravada(*c, lista);
    }
    principal.close();
}

// A visaed title opens read-only when its company's setting keeps approved titles from being
// changed, and for change when the setting allows it.
TEST_F(ListaTitulos, TituloVistadoAbreSoParaVerOuParaAlterarPeloParametro)
{
    // Picks a title of company 1 that has a 'V' row among its approvals.
    const double visado = conn().scalar("SELECT MIN(a.sequencial_titulo_pagar) FROM korva_fin.titulo_pagar_aprovacao a"
                                        " JOIN korva_fin.titulo_pagar t ON t.sequencial_titulo_pagar = a.sequencial_titulo_pagar"
                                        " WHERE a.tipo = 'V' AND t.codigo_empresa = 1").toDouble();
    ASSERT_GT(visado, 0);
    // Its 'A' rows are removed, so the title has a visa and no approval and the company's setting
    // alone decides how it opens.
    conn().execute("DELETE FROM korva_fin.titulo_pagar_aprovacao WHERE sequencial_titulo_pagar = :1 AND tipo = 'A'", {visado});
    for (int altera : {0, 1}) {
        SCOPED_TRACE(altera);
        conn().execute("UPDATE korva_fin.parametros SET altera_titulo_pagar = :1 WHERE codigo_empresa = 1", {altera});
        lista->AbrePorChave(visado);
        ASSERT_GT(f("EXISTE_VISTO").asFloat(), 0);
        bool abriu = false, paraAlterar = false;
        // The mode is noted while the editor is open. A title opened for change is in edit, so it
        // is cancelled before the form closes.
        tui::modal().when("F_Titulo_Pagar_Detalhe", [&](platform::ui::Form& w) {
            abriu = true;
            paraAlterar = lista->F_Titulo_Pagar_Detalhe()->AtivaOuDesativa();
            if (q().isEditing()) q().cancel();
            w.closeForm();
            return ModalResult::Cancel;
        });
        lista->B_AlteraClick();
        EXPECT_TRUE(abriu);
        EXPECT_EQ(paraAlterar, altera == 1);
    }
}

// The species a new title proposes: DUP before TIT, then another allowed one; none allowed
// gives key 0 and an empty code, and the post is refused by the species check.
TEST_F(ListaTitulos, EspecieDoNovoTituloPelasPermitidasAoUsuario)
{
    // Replaces the user's permitted species with the given ones. The text goes straight into the
    // IN list, so the codes must come with their SQL quotes.
    const auto permitidas = [&](const char* codigos) {
        conn().execute("DELETE FROM korva_fin.especie_titulo_usuario WHERE usuario = 'KORVA'");
        conn().execute(QStringLiteral("INSERT INTO korva_fin.especie_titulo_usuario (id_especie_titulo, usuario)"
                                      " SELECT sequencial_especie_titulo, 'KORVA' FROM korva_fin.especie_titulo WHERE codigo_especie IN (%1)")
                           .arg(QString::fromLatin1(codigos)));
    };
    // A third species is taken from the data, whichever it is, and the test stops if there is
    // none.
    const QString outra = conn().scalar("SELECT MIN(codigo_especie) FROM korva_fin.especie_titulo WHERE codigo_especie NOT IN ('DUP', 'TIT')").toString();
    ASSERT_FALSE(outra.isEmpty());
    lista->AbrePorChave(1);
    struct Caso { QString permitidas; QString esperada; };
    // The first three cases drop the preferred species one after another: with DUP and TIT it is
    // DUP, without DUP it is TIT, and without both it is the remaining one. The last code matches
    // no species, so the user is left with none.
    const Caso casos[] = {{"'DUP', 'TIT'", "DUP"}, {"'TIT', '" + outra + "'", "TIT"}, {"'" + outra + "'", outra}, {"'NENHUMA'", ""}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.permitidas.toStdString());
        // The temporary byte array lives until the end of this statement, which is long enough
        // because the lambda has finished with the pointer by then.
        permitidas(c.permitidas.toLatin1().constData());
        q().insert();
        EXPECT_EQ(f("CODIGO_ESPECIE").asString(), c.esperada);
        if (c.esperada.isEmpty()) {
            EXPECT_EQ(f("SEQUENCIAL_ESPECIE_TITULO").asFloat(), 0);
            // The other required fields are filled so that the missing species is the only cause
            // left for the refusal.
            preencheNovo(q(), "SEM-ESPECIE");
            tui::dialogs().expect(MsgKind::Error, "Espécie de título inexistente!");
            EXPECT_THROW(q().post(), db::Abort);
        }
        q().cancel();
    }
}

// A title of a client's invoice is stored under the client, with the client's name.
TEST_F(ListaTitulos, TituloDaNotaDeUmClienteGravadoComONomeDoCliente)
{
    lista->AbrePorChave(1);
    NotaEntradaDoTitulo n;
    n.sequencial = 3;
    n.empresa = 1;
    // The supplier is left unset, which makes this the invoice of a client.
    n.cliente = 201;
    n.valorTotal = 75.0;
    n.numero = QStringLiteral("000789");
    n.flag = QStringLiteral("Adiciona");
    lista->setNotaEntrada(n);
    q().insert();
    // The due date is the only field the test adds; the number and the value come from the invoice
    // when the record is inserted.
    f("DATA_VENCIMENTO").setAsDateTime(QDate::currentDate().addDays(20).startOfDay());
    // Before saving the name is still empty, so the one found afterwards was filled by the save
    // and not by insert().
    EXPECT_TRUE(f("RAZAO_SOCIAL_FORNECEDOR").isNull());
    grava(q());
    EXPECT_EQ(f("RAZAO_SOCIAL_FORNECEDOR").asString(),
              conn().scalar("SELECT razao_social FROM korva_fin.cliente WHERE codigo_cliente = 201").toString());
    EXPECT_EQ(conn().scalar("SELECT codigo_cliente FROM korva_fin.titulo_pagar WHERE numero_titulo = '000789'").toInt(), 201);
}

// The instalments dialog shows each caption before its value, whole and apart from it.
TEST_F(ListaTitulos, ParcelasMostramCadaTituloAntesDoSeuValor)
{
    const double k = chaveDe("HIST-0031");   // 1,500.00
    lista->AbrePorChave(k);
    TF_Titulo_Pagar_Detalhe& e = *lista->F_Titulo_Pagar_Detalhe();
    e.setMainTable(&q());
    TF_GerarParcelasContasPagar& d = *e.component<TF_GerarParcelasContasPagar>("F_GerarParcelasContasPagar");
    d.Prepara(false);
    d.show();
    // Lets the pending layout and show events run, since widths and positions are measured next
    // and are not final before that.
    QCoreApplication::processEvents();
    struct Par { const char* titulo; QWidget* valor; };
    for (const Par& p : {Par{"Valor Parcela", d.component<ui::Label>("Label7")}, Par{"Parcelas", d.component<ui::Edit>("Edit1")}}) {
        SCOPED_TRACE(p.titulo);
        QLabel* titulo = nullptr;
        // Captions are found by their visible text, because the value's label and the caption's
        // label are separate widgets.
        for (QLabel* l : d.findChildren<QLabel*>())
            if (l->text() == QLatin1String(p.titulo) && l->isVisible())
                titulo = l;
        ASSERT_NE(titulo, nullptr) << "the caption is not shown";
        // A label narrower than its size hint would cut its text.
        EXPECT_GE(titulo->width(), titulo->sizeHint().width()) << "cut";
        // The value must start at least 4 pixels after the caption's last one: a caption ending at
        // 89 needs a value at 93 or later. Both positions are relative to their parents, so the
        // comparison holds for widgets sharing one.
        EXPECT_GE(p.valor->x() - titulo->geometry().right(), 4) << "the caption touches its value";
    }
    d.hide();
}

namespace {

// "&Grava" refuses an empty number and an empty species before any database work.
TEST_F(ListaTitulos, GravarRecusaNumeroOuEspecieVaziosSemEscrever)
{
    struct Caso { const char* campo; const char* mensagem; };
    const Caso casos[] = {
        {"NUMERO_TITULO", "Numero do Titulo Precisa Ser Preenchido !"},
        {"CODIGO_ESPECIE", "Espécie de Título não permitida para o usuário! Por favor, verifique!"},
    };
    const double k = chaveDe("HIST-0031");
    // Number and species are joined into one text, so a single comparison after each refusal shows
    // whether either was changed.
    const QString gravado = conn().scalar("SELECT numero_titulo || '/' || sequencial_especie_titulo FROM korva_fin.titulo_pagar"
                                          " WHERE sequencial_titulo_pagar = :1", {k}).toString();
    TF_Titulo_Pagar_Detalhe& e = *lista->F_Titulo_Pagar_Detalhe();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campo);
        lista->AbrePorChave(k);
        e.setMainTable(&q());
        q().edit();
        // Empties one required field of a title that is otherwise complete, so each message can be
        // traced to its own field.
        f(c.campo).setAsString(QString());
        tui::dialogs().expect(MsgKind::Error, QString::fromUtf8(c.mensagem));
        EXPECT_THROW(e.B_GravaClickTitulo(), db::Abort);
        // The title stays in edit after the refusal, and the user can correct it. The test then
        // drops both the edit and the pending updates before the next case reads the title again.
        EXPECT_TRUE(q().isEditing());
        q().cancel();
        q().cancelUpdates();
        EXPECT_EQ(conn().scalar("SELECT numero_titulo || '/' || sequencial_especie_titulo FROM korva_fin.titulo_pagar"
                                " WHERE sequencial_titulo_pagar = :1", {k}).toString(), gravado);
    }
}

// With payment approval a title opened for change: an approved one keeps only its number,
// an approved forecast its dates, value and number; an integrated title has its origin open;
// the user's right over the distribution is read on every show.
TEST_F(ListaTitulos, AberturaParaAlterarComAprovacaoDePagamento)
{
    struct Caso { const char* nome; const char* situacao; const char* origem; bool integrado; int alteraDistribuicao;
                  bool origemAberta; bool fornecedorAberto; bool valorAberto; bool vencimentoAberto; };
    // The last four values of a row say whether origin, supplier, value and due date are open. An
    // approved title has all four closed, and being integrated opens its origin alone. The
    // forecast keeps its supplier closed, while the pending title is open throughout.
    const Caso casos[] = {
        {"aprovado", "A", "D", false, 0, false, false, false, false},
        {"aprovado integrado", "A", "D", true, 1, true, false, false, false},
        {"previsao vistada", "V", "P", false, 0, true, false, true, true},
        {"pendente", "N", "D", false, 1, true, true, true, true},
    };
    conn().execute("UPDATE korva.config_korva SET aprovacao_pagamento = 1");
    const double k = chaveDe("HIST-0031");
    TF_Titulo_Pagar_Detalhe& e = *lista->F_Titulo_Pagar_Detalhe();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Rewrites the one title for each case. The integration date and the number beside it are
        // set or cleared together.
        conn().execute("UPDATE korva_fin.titulo_pagar SET situacao_aprovacao = :1, origem = :2, data_integracao = :3,"
                       " numero_recno_dataflex = :4 WHERE sequencial_titulo_pagar = :5",
                       {QString::fromLatin1(c.situacao), QString::fromLatin1(c.origem),
                        c.integrado ? QVariant(QDate(2026, 1, 5)) : QVariant(), c.integrado ? 77 : 0, k});
        conn().execute("UPDATE korva_rh.funcionario SET alterar_distribuicao = :1 WHERE username = 'KORVA'", {c.alteraDistribuicao});
        // The flag is first set to the opposite of what the user's right says. It can match inside
        // the editor only if the right is read again on show.
        e.setAltera_distribuicao(c.alteraDistribuicao == 0);
        lista->AbrePorChave(k);
        bool abriu = false;
        tui::modal().when("F_Titulo_Pagar_Detalhe", [&](platform::ui::Form& w) {
            abriu = true;
            EXPECT_TRUE(q().isEditing());
            EXPECT_EQ(e.component<platform::ui::DBRadioGroup>("RG_Origem")->isEnabled(), c.origemAberta);
            EXPECT_EQ(e.component<ui::DBEdit>("DBEdit2")->isEnabled(), c.fornecedorAberto);
            EXPECT_EQ(e.component<ui::DBEdit>("DBEdit7")->isEnabled(), c.valorAberto);
            EXPECT_EQ(e.component<ui::DBDateEdit>("DBDateEdit3")->isEnabled(), c.vencimentoAberto);
            // The title number is checked without a column in the table because it must stay open
            // in every case.
            EXPECT_TRUE(e.component<ui::DBEdit>("DBEdit1")->isEnabled());
            EXPECT_EQ(e.altera_distribuicao(), c.alteraDistribuicao != 0);
            if (q().isEditing()) q().cancel();
            return ModalResult::Cancel;
        });
        // The handler above holds the checks, so abriu confirms afterwards that the editor was
        // shown at all.
        lista->B_AlteraClick();
        EXPECT_TRUE(abriu);
    }
}

} // namespace

namespace {

// On show: a contract title offers no new title; a return title the caller prepared takes the
// return's company, client, name, value and today's emission.
TEST_F(ListaTitulos, AberturaDeTituloDeContratoEDeDevolucao)
{
    // Opens the same title as an ordinary one, as a contract title and as a return, and looks at
    // the "new" button and its menu item together with the values placed in the record.
    TF_Titulo_Pagar_Detalhe& e = *lista->F_Titulo_Pagar_Detalhe();
    const double k = chaveDe("HIST-0031");
    const QString nome = conn().scalar("SELECT razao_social FROM korva_mat.fornecedor WHERE codigo_fornecedor = 101").toString();
    ASSERT_FALSE(nome.isEmpty());
    struct Caso { const char* nome; const char* origem; int devolucao; bool novo; };
    const Caso casos[] = {
        {"outras despesas", "D", 0, true},
        {"contrato", "T", 0, false},
        {"devolucao", "D", 1, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conn().execute("UPDATE korva_fin.titulo_pagar SET origem = :1 WHERE sequencial_titulo_pagar = :2", {QString::fromLatin1(c.origem), k});
        // The return's data is put on the list before the title is opened, since the editor takes
        // it over while it is being shown.
        lista->setUtiliza_devolucao(c.devolucao);
        lista->setV_EmpresaDevolucao(2);
        lista->setV_ClienteDevolucao(101);
        lista->setV_ValorDevolucao(321.5);
        lista->AbrePorChave(k);
        bool abriu = false;
        tui::modal().when("F_Titulo_Pagar_Detalhe", [&](platform::ui::Form&) {
            abriu = true;
            EXPECT_EQ(e.B_Novo()->isEnabled(), c.novo);
            EXPECT_EQ(e.Novo1()->isEnabled(), c.novo);
            if (c.devolucao == 1) {
                EXPECT_EQ(f("CODIGO_EMPRESA").asFloat(), 2);
                // The code handed over as the return's client ends up in the supplier field, and
                // the name expected with it is the one registered for supplier 101.
                EXPECT_EQ(f("CODIGO_FORNECEDOR").asFloat(), 101);
                EXPECT_EQ(f("RAZAO_SOCIAL_FORNECEDOR").asString(), nome);
                EXPECT_DOUBLE_EQ(f("VALOR").asFloat(), 321.5);
                EXPECT_EQ(f("DATA_EMISSAO").asDateTime().date(), QDate::currentDate());
            } else {
                // Outside a return the button and the menu item must be hidden as well as disabled
                // when no new title is offered. For the return the test checks that they are
                // disabled.
                EXPECT_EQ(ui::visibleFlag(e.B_Novo()), c.novo);
                EXPECT_EQ(e.Novo1()->isVisible(), c.novo);
            }
            // The return's values were written into the open record. Cancelling keeps them from
            // being saved and leaves the title ready for the next use.
            if (q().isEditing()) q().cancel();
            return ModalResult::Cancel;
        });
        lista->B_AlteraClick();
        EXPECT_TRUE(abriu);
    }
    lista->setUtiliza_devolucao(0);
}

} // namespace
