// The list window on the demo database: refusal by the setting, showing with its state,
// the searches of the first tab through the widgets, drawing and the tab switching.
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "shell/C_PesquisaGlobal5Report.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <memory>

namespace tui = korva::test::ui;
namespace ui = platform::ui;
using platform::ui::ModalResult;
using platform::ui::MsgKind;

namespace {

// Runs the list window against the demo database of company 1: opening, searching, colouring,
// exporting, deleting and the jumps to other windows. Most tests set the widgets and then call the
// window's handlers directly, so the outcome does not depend on focus or mouse. What the list
// shows is compared with counts taken by separate SQL, or with invoices known by their key.
// Settings that the window reads on opening are changed before abre(), and dialogs are scripted
// before the call that raises them.
class ListaNotas : public korva::test::BizDbTest {
protected:
    // The window comes back shown and with its queued events handled. A window refused by the
    // setting is returned too, so callers can inspect its state.
    std::unique_ptr<TF_Nota_Entrada_Novo> abre()
    {
        auto janela = std::make_unique<TF_Nota_Entrada_Novo>(nullptr);
        janela->showForm();
        QCoreApplication::processEvents();
        return janela;
    }
    // Counts straight from the table for company 1 only, with no period of its own. The condition
    // is appended as SQL text after an AND and names the table N, so one containing OR needs its
    // own parentheses.
    int contaNaLista(const QString& condicao)
    {
        return conn()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada N WHERE N.codigo_empresa = 1 AND ") + condicao)
            .toInt();
    }
    // Gives each status once and sorted, so the result does not depend on the order of the rows.
    // The query is left at its end.
    QStringList situacoesListadas(TF_Nota_Entrada_Novo& j)
    {
        QStringList s;
        platform::db::Query& q = j.Q_Nota_Entrada();
        for (q.first(); !q.eof(); q.next())
            if (!s.contains(q.fieldByName(QStringLiteral("SITUACAO")).asString()))
                s << q.fieldByName(QStringLiteral("SITUACAO")).asString();
        s.sort();
        return s;
    }
};

} // namespace

TEST_F(ListaNotas, AbreNaEmpresaDaSessaoComOsUltimos60Dias)
{
    auto j = abre();
    ASSERT_TRUE(j->vAtivaCadNotaEntrada());
    EXPECT_EQ(j->component<ui::ComboBox>("Combo_Empresa")->currentText(), QStringLiteral("( 01) FRIGORIFICO VALE VERDE LTDA"));
    // Today is the database's date, not the one of the machine running the test; the two can
    // differ around midnight or between time zones.
    const QDate hoje = conn().now().date();
    EXPECT_EQ(j->component<ui::DateEdit>("DataInicialEd")->date(), hoje.addDays(-60));
    EXPECT_EQ(j->component<ui::DateEdit>("DataFinalEd")->date(), hoje);
    // This date box belongs to another search and starts on today, not 60 days back.
    EXPECT_EQ(j->component<ui::DateEdit>("cxDataInicial")->date(), hoje);
    EXPECT_EQ(j->component<ui::ComboBox>("ComboCampo")->currentText(), QStringLiteral("Documento"));
    EXPECT_EQ(j->component<ui::ComboBox>("ComboOperador")->currentText(), QStringLiteral("="));
}

TEST_F(ListaNotas, ListaAsSituacoesPadrao)
{
    auto j = abre();
    EXPECT_EQ(situacoesListadas(*j), (QStringList{"A", "D", "L", "O", "V"}));
    // The count has no date condition, while the list opens on a period of 60 days. The two agree
    // only as long as the demo's invoices in these statuses lie inside that period.
    EXPECT_EQ(j->Q_Nota_Entrada().recordCount(), contaNaLista(QStringLiteral("N.situacao IN ('A','D','L','O','V')")));
}

// The window's state that the invoice editor and the mapping windows read.
TEST_F(ListaNotas, GuardaOEstadoQueOEditorEAsTelasDeMapeamentoLeem)
{
    // The values come from the demo's settings. Other windows read them through these accessors,
    // so a change of default here shows up there.
    auto j = abre();
    EXPECT_EQ(j->vFluxoEntrada(), QStringLiteral("EN"));
    EXPECT_EQ(j->vCalculoFaturamento(), QStringLiteral("N"));
    EXPECT_EQ(j->utiliza_nfe(), 1);
    EXPECT_EQ(j->tipo_ambiente(), 2);
    EXPECT_FALSE(j->v_AprovacaoTituloPagar());
    EXPECT_TRUE(j->component<ui::TabSheet>("tsMultiCte")->tabVisible());
}

TEST_F(ListaNotas, MarcaANotaDeSuprimentoEnquantoAberta)
{
    // The flag is read with the fixture's own connection after each step: 1 while the window
    // exists, 0 once it is destroyed.
    const QString nota = QStringLiteral("SELECT korva_mat.pkg_nota_entrada.get_nota_suprimento FROM dual");
    auto j = abre();
    EXPECT_EQ(conn().scalar(nota).toInt(), 1);
    // Destroying the window is what clears the flag, so the test releases it here instead of
    // leaving that to the end of the scope.
    j.reset();
    EXPECT_EQ(conn().scalar(nota).toInt(), 0);
}

TEST_F(ListaNotas, LegendasECoresVemDoBanco)
{
    auto j = abre();
    EXPECT_EQ(j->component<ui::CheckBox>("CkbAbertas")->text(), QStringLiteral("* Abertas"));
    EXPECT_EQ(j->component<ui::CheckBox>("ChkAnalisado")->text(), QStringLiteral("* Analisado"));
    // The colour is read from the box's palette, the same place that the test on row colours uses
    // as its reference.
    EXPECT_EQ(j->component<ui::CheckBox>("CkbDivergentes")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(platform::ui::visibleFlag(j->component<ui::CheckBox>("ChkAgAnalise")));   // company 1 uses the divergence console
    EXPECT_GT(j->component<ui::CheckBox>("CkbFechadas")->x(), j->component<ui::CheckBox>("ChkAnalisado")->x()) << "\"Fechadas\" comes last";
}

TEST_F(ListaNotas, NovoAlteraEExcluiFicamDisponiveis)
{
    // No user is set here, so the three buttons reflect the rights of the session the fixture
    // provides.
    auto j = abre();
    EXPECT_TRUE(j->B_Novo->isEnabled());
    EXPECT_TRUE(j->B_Altera->isEnabled());
    EXPECT_TRUE(j->B_Exclui->isEnabled());
}

TEST_F(ListaNotas, ConfiguracaoZeroRecusaATelaEOutrosValoresAbrem)
{
    // The value is kept as SQL text because one of the cases is NULL, which is spliced into the
    // UPDATE like the numbers.
    struct Caso { const char* valor; bool abre; };
    // Only an explicit 0 refuses the window. NULL and 2 open it, so the setting must not be tested
    // for being equal to 1.
    for (const Caso c : {Caso{"0", false}, Caso{"NULL", true}, Caso{"2", true}}) {
        SCOPED_TRACE(c.valor);
        conn().execute(QStringLiteral("UPDATE korva.config_korva SET ativa_nota_entrada_unificada = %1")
                           .arg(QString::fromLatin1(c.valor)));
        if (!c.abre)
            tui::dialogs().expect(MsgKind::Error, QStringLiteral("É necessário configurar o sistema para ativar a utilização "
                                                                 "da tela! Ative o parâmetro \"Ativa Nota de Entrada "
                                                                 "Unificada\" nas Configurações do Sistema! "));
        auto j = abre();
        EXPECT_EQ(j->vAtivaCadNotaEntrada(), c.abre);
        // A refused window must not have run its list query either.
        EXPECT_EQ(j->Q_Nota_Entrada().active(), c.abre);
        // Events run once more before visibility is read, so that a close still waiting in the
        // queue would have taken effect.
        QCoreApplication::processEvents();
        EXPECT_EQ(j->isVisible(), c.abre);
    }
    // A missing row counts like NULL: with no settings at all the window still opens.
    conn().execute(QStringLiteral("DELETE FROM korva.config_korva"));
    auto semLinha = abre();
    EXPECT_TRUE(semLinha->vAtivaCadNotaEntrada());
}

TEST_F(ListaNotas, PesquisaPorChaveListaANotaEmQualquerSituacaoEData)
{
    // a cancelled invoice without entry date: outside any period and the default statuses
    conn().execute("UPDATE korva_mat.nota_entrada SET situacao = 'C', data_entrada = NULL"
                   " WHERE sequencial_nota_entrada = 6");
    const QString chave =
        conn().scalar("SELECT chave_acesso_nfe FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 6").toString();
    auto j = abre();
    // Shows that the opening list lacks the invoice, so finding it later is the work of the key
    // search.
    ASSERT_FALSE(j->Q_Nota_Entrada().locate("SEQUENCIAL_NOTA_ENTRADA", 6.0));
    j->component<ui::ComboBox>("ComboCampo")->setCurrentText("Chave de Acesso");
    j->ComboCampoCloseUp();
    // The key is typed with a dash after its second character; the search has to ignore it, since
    // the stored key is compared whole.
    tui::typeText(j->component<ui::Edit>("Word_Search"), chave.left(2) + "-" + chave.mid(2));
    EXPECT_FALSE(j->component<ui::CheckBox>("CkbAbertas")->isEnabled()) << "a key search switches the status and period filters off";
    EXPECT_FALSE(j->component<ui::DateEdit>("DataInicialEd")->isEnabled());
    // This box stays usable during a key search, unlike the other status box checked here.
    EXPECT_TRUE(j->component<ui::CheckBox>("ChkAnalisado")->isEnabled());
    j->btnLocalizaClick();
    // Exactly one row, although the invoice is cancelled and has no entry date: the key search
    // leaves out both the status and the period condition.
    ASSERT_EQ(j->Q_Nota_Entrada().recordCount(), 1);
    EXPECT_EQ(j->Q_Nota_Entrada().fieldByName("SEQUENCIAL_NOTA_ENTRADA").asInteger(), 6);

    // a new search without text lists the period again
    j->component<ui::Edit>("Word_Search")->clear();
    // clear() is followed by the change handler by hand, which switches the status and period
    // filters back on.
    j->Word_SearchChange();
    EXPECT_TRUE(j->component<ui::CheckBox>("CkbAbertas")->isEnabled());
    j->btnLocalizaClick();
    EXPECT_FALSE(j->Q_Nota_Entrada().locate("SEQUENCIAL_NOTA_ENTRADA", 6.0));
}

TEST_F(ListaNotas, DocumentoComLetraRecusaECnpjPesquisaSoOsDigitos)
{
    auto j = abre();
    // The count before the search shows that the list had rows, so the closed query below is the
    // result of the refusal.
    const int antes = j->Q_Nota_Entrada().recordCount();
    tui::dialogs().expect(MsgKind::Information, "Conteúdo digitado é inválido para pesquisar o campo \"Documento\".");
    // Documento is a number, so one letter is enough for the whole text to be refused instead of
    // being searched as 41.
    j->component<ui::Edit>("Word_Search")->setText("41A");
    j->btnLocalizaClick();
    EXPECT_FALSE(j->Q_Nota_Entrada().active()) << "the search stops before opening";
    EXPECT_GT(antes, 0);

    // the client of the returns: its CNPJ typed with points, slash and dash
    conn().execute("UPDATE korva_fin.cliente SET cgc = '07526557000100' WHERE codigo_cliente = 201");
    j->component<ui::ComboBox>("ComboCampo")->setCurrentText("CPF/CNPJ Emitente");
    j->ComboCampoCloseUp();
    j->component<ui::Edit>("Word_Search")->setText("07.526.557/0001-00");
    // These three boxes are added to the ones checked on opening, because the count used for
    // comparison has no condition on the status.
    j->component<ui::CheckBox>("CkbCanceladas")->setChecked(true);
    j->component<ui::CheckBox>("CkbDenegadas")->setChecked(true);
    j->component<ui::CheckBox>("CkbFechadas")->setChecked(true);
    j->btnLocalizaClick();
    // The expected count repeats the opening period in SQL: entry date from 60 days before today
    // onwards.
    EXPECT_EQ(j->Q_Nota_Entrada().recordCount(), contaNaLista("N.codigo_cliente = 201 AND N.data_entrada >= TRUNC(SYSDATE) - 60"));
    // Without this the comparison would also hold with zero on both sides.
    EXPECT_GT(j->Q_Nota_Entrada().recordCount(), 0);
}

TEST_F(ListaNotas, TodasAsEmpresasNaPrimeiraAbaERecusadasNasOutras)
{
    auto j = abre();
    ASSERT_EQ(j->component<ui::ComboBox>("Combo_Empresa")->itemText(j->component<ui::ComboBox>("Combo_Empresa")->count() - 1), "<Todas>");
    // "<Todas>" is the last entry of the combo, hence the count minus one.
    j->component<ui::ComboBox>("Combo_Empresa")->setCurrentIndex(j->component<ui::ComboBox>("Combo_Empresa")->count() - 1);
    j->Combo_EmpresaCloseUp();
    // A set is enough here: it matters that each of the five companies occurs, not how many
    // invoices it has.
    QSet<qint64> empresas;
    for (j->Q_Nota_Entrada().first(); !j->Q_Nota_Entrada().eof(); j->Q_Nota_Entrada().next())
        empresas.insert(j->Q_Nota_Entrada().fieldByName("CODIGO_EMPRESA").asInteger());
    EXPECT_EQ(empresas, (QSet<qint64>{1, 2, 3, 4, 5}));

    // "<Todas>" is chosen again in each round because the refused search puts the combo back on
    // the session's company.
    for (platform::ui::TabSheet* aba : {j->component<ui::TabSheet>("tsImportacaoXML"), j->component<ui::TabSheet>("tsMultiCte")}) {
        j->component<ui::ComboBox>("Combo_Empresa")->setCurrentIndex(j->component<ui::ComboBox>("Combo_Empresa")->count() - 1);
        j->component<ui::PageControl>("pgPrincipal")->setActivePage(aba);
        tui::dialogs().expect(MsgKind::Information, "Empresa não foi selecionada.");
        j->btnLocalizaClick();
        EXPECT_EQ(j->EmpresaSelecionada(), 1) << "back on the session company";
    }
}

TEST_F(ListaNotas, AnalisadoSoComACaixaEBaixaDeDivergenciaComoFechada)
{
    auto j = abre();
    platform::db::Query& q = j->Q_Nota_Entrada();
    // The analysed status must be listed first, otherwise its absence after clearing the box would
    // mean nothing.
    ASSERT_TRUE(q.locate("SITUACAO", "L"));
    j->component<ui::CheckBox>("ChkAnalisado")->setChecked(false);
    j->btnLocalizaClick();
    EXPECT_FALSE(q.locate("SITUACAO", "L"));

    // invoice 18 has its divergences written off: "FECHADA", listed under closed ones
    ASSERT_TRUE(q.locate("SEQUENCIAL_NOTA_ENTRADA", 18.0));
    // The displayed status is not the stored one: written-off divergences make the row read as
    // closed.
    EXPECT_EQ(q.fieldByName("DESCRICAO_SITUACAO").asString(), "FECHADA");
    // The box for analysed invoices is still off from above, so after these four and the next line
    // the closed ones are what the search asks for.
    for (platform::ui::CheckBox* c : {j->component<ui::CheckBox>("CkbAbertas"), j->component<ui::CheckBox>("CkbAdvertencia"), j->component<ui::CheckBox>("CkbDivergentes"), j->component<ui::CheckBox>("ChkAgAnalise")})
        c->setChecked(false);
    j->component<ui::CheckBox>("CkbFechadas")->setChecked(true);
    j->btnLocalizaClick();
    EXPECT_TRUE(q.locate("SEQUENCIAL_NOTA_ENTRADA", 18.0));
    // Finding invoice 18 is not enough; every other row listed must read as closed too.
    for (q.first(); !q.eof(); q.next())
        EXPECT_EQ(q.fieldByName("DESCRICAO_SITUACAO").asString(), "FECHADA");
}

TEST_F(ListaNotas, GradeColoreAsLinhasPelaSituacaoEAbasLigamOsBotoes)
{
    auto j = abre();
    platform::ui::Grid* g = j->component<ui::Grid>("view_NotasEntrada");
    ASSERT_TRUE(g->onCustomDrawCell);
    platform::db::Query& q = j->Q_Nota_Entrada();
    for (const char* situacao : {"A", "D", "V", "O", "L"}) {
        ASSERT_TRUE(q.locate("SITUACAO", situacao)) << situacao;
        // recNo counts from 1 and the grid's rows from 0, so the first record is row 0.
        const int linha = q.recNo() - 1;
        platform::ui::CellStyle estilo;
        // The drawing handler is called directly with an empty style, so the colours are checked
        // without painting anything.
        g->onCustomDrawCell(platform::ui::GridRow(q, linha), *g->column(0), estilo);
        // Pairs each status with the box that stands for it, because the row's colour must be the
        // one its box shows as legend.
        const char* caixa = QByteArray(situacao) == "A" ? "CkbAbertas" : QByteArray(situacao) == "D" ? "CkbDivergentes"
                            : QByteArray(situacao) == "V" ? "CkbAdvertencia" : QByteArray(situacao) == "O" ? "ChkAgAnalise"
                                                                                                   : "ChkAnalisado";
        EXPECT_EQ(estilo.text, j->component<platform::ui::CheckBox>(caixa)->palette().color(QPalette::WindowText)) << situacao;
        // The same style object is reused with the status colour already in it, so the handler has
        // to overwrite it: white on dark blue wins over the status.
        estilo.selected = true;
        g->onCustomDrawCell(platform::ui::GridRow(q, linha), *g->column(0), estilo);
        EXPECT_EQ(estilo.text, QColor(Qt::white));
        EXPECT_EQ(estilo.background, QColor(0, 0, 128));
    }
    EXPECT_EQ(g->column("ULTIMO_EVENTO")->caption, "MDe");
    EXPECT_FALSE(g->column("MDE")->visible);

    // Index 0 is a single company. The XML tab refuses to search with "<Todas>", so a real one is
    // chosen before changing to it.
    j->component<ui::ComboBox>("Combo_Empresa")->setCurrentIndex(0);
    j->component<ui::PageControl>("pgPrincipal")->setActivePage(j->component<ui::TabSheet>("tsImportacaoXML"));
    j->pgPrincipalChange();
    EXPECT_FALSE(j->B_Exclui->isEnabled());
    EXPECT_FALSE(j->component<ui::SpeedButton>("BtneDoc")->isEnabled());
    // Changing to the tab is enough to open its query; no search is clicked.
    EXPECT_TRUE(j->Q_ImportaXML().active());
    j->component<ui::PageControl>("pgPrincipal")->setActivePage(j->component<ui::TabSheet>("tsNotasEntrada"));
    j->pgPrincipalChange();
    EXPECT_TRUE(j->B_Exclui->isEnabled());
    EXPECT_TRUE(j->component<ui::SpeedButton>("BtneDoc")->isEnabled());
}

TEST_F(ListaNotas, CodigoDoEmitenteMostraORemetenteAoSair)
{
    auto j = abre();
    j->component<ui::ComboBox>("ComboCampo")->setCurrentText("Código Emitente");
    j->ComboCampoCloseUp();
    EXPECT_TRUE(platform::ui::visibleFlag(j->component<ui::Label>("lbEmitente")));
    // The text box is narrow for a code, which leaves room for the name beside it, and goes back
    // to 280 for a search by name.
    EXPECT_EQ(j->component<ui::Edit>("Word_Search")->width(), 50);
    EXPECT_EQ(j->component<ui::ComboBox>("ComboOperador")->currentText(), "=");
    j->component<ui::Edit>("Word_Search")->setText("102");
    // The name is looked up when the text box is left, so the exit handler is called after each
    // text.
    j->Word_SearchExit();
    EXPECT_EQ(j->component<ui::Label>("lbEmitente")->text(), "EMBALAGENS PANTANAL LTDA");
    j->component<ui::Edit>("Word_Search")->setText("555");
    j->Word_SearchExit();
    // An unknown code must clear the label; otherwise the name found for 102 would stand beside
    // 555.
    EXPECT_TRUE(j->component<ui::Label>("lbEmitente")->text().isEmpty());
    j->component<ui::ComboBox>("ComboCampo")->setCurrentText("Nome Emitente");
    j->ComboCampoCloseUp();
    // The operator follows the field: a code is compared exactly, a name by a part of it.
    EXPECT_EQ(j->component<ui::ComboBox>("ComboOperador")->currentText(), "Contendo");
    EXPECT_FALSE(platform::ui::visibleFlag(j->component<ui::Label>("lbEmitente")));
    EXPECT_EQ(j->component<ui::Edit>("Word_Search")->width(), 280);
}

TEST_F(ListaNotas, EDocSemNFeAvisa)
{
    auto j = abre();
    // Locating a null value moves to a row without NF-e, which is the case the message is about.
    ASSERT_TRUE(j->Q_Nota_Entrada().locate("ID_NOTA_FISCAL", QVariant()));
    tui::dialogs().expect(MsgKind::Information, "Nenhum Documento Selecionado ou Documento Não Possui Uma NFe Correspondente!");
    j->BtneDocClick();
}

// eDoc opens the document manager on the row's NF-e and reopens the list on the same row
// afterwards (the demo manager is not running here: the manager says so and opens anyway).
TEST_F(ListaNotas, EDocAbreOGerenciadorNaNFeDaLinhaEReabreALista)
{
    auto j = abre();
    platform::db::Query& q = j->Q_Nota_Entrada();
    // MIN makes the choice repeatable when several NF-e have this status.
    const QVariant nfe = conn().scalar("SELECT MIN(id_nota_fiscal) FROM korva_nfe.nota_fiscal WHERE situacao = 'D'");
    ASSERT_TRUE(q.locate("ID_NOTA_FISCAL", nfe));
    // Kept before the click, because the list is closed and opened again and the row must be found
    // by its key.
    const QVariant sequencial = q.fieldByName("SEQUENCIAL_NOTA_ENTRADA").value();
    conn().execute("UPDATE korva_nfe.parametros SET xml_porta = '1' WHERE codigo_empresa = 1");
    tui::dialogs().setAutoAnswerOk(true);
    QString pagina;
    // The number shown is read while the document manager is open. If the label is not there the
    // text stays empty and the comparison below fails.
    tui::modal().when("F_eDoc", [&](platform::ui::Form& f) {
        pagina = f.findChild<QWidget*>("DBText1") ? f.findChild<QLabel*>("DBText1")->text() : QString();
        return platform::ui::ModalResult::Cancel;
    });
    j->BtneDocClick();
    EXPECT_EQ(pagina, nfe.toString()) << "the NF-e page shows the row's NF-e";
    EXPECT_EQ(q.fieldByName("SEQUENCIAL_NOTA_ENTRADA").value(), sequencial);
}

TEST_F(ListaNotas, PesquisaDoEmitentePoeOCodigoEscolhidoNoTextoEMostraONome)
{
    // The search dialog is a global object that the window expects to exist. The test creates it
    // and has to delete it itself.
    F_PesquisaGlobal5Report = new TF_PesquisaGlobal5Report(nullptr);
    auto j = abre();
    j->component<ui::ComboBox>("ComboCampo")->setCurrentText("Código Emitente");
    j->ComboCampoCloseUp();
    tui::modal().when("F_PesquisaGlobal5Report", [](platform::ui::Form& f) {
        auto& pesquisa = static_cast<TF_PesquisaGlobal5Report&>(f);
        // The first field of the search result is taken by position, whatever it is called, to
        // pick supplier 103 before confirming.
        EXPECT_TRUE(pesquisa.Query().locate(pesquisa.Query().field(0).fieldName(), 103.0));
        return ModalResult::Ok;
    });
    j->btnPesquisaEmitenteClick();
    EXPECT_EQ(j->component<ui::Edit>("Word_Search")->text(), "103");
    EXPECT_EQ(j->component<ui::Label>("lbEmitente")->text(), "SAL MINERAL CERRADO S/A");
    // cancelled: the text stays
    tui::modal().when("F_PesquisaGlobal5Report", [](platform::ui::Form&) { return ModalResult::Cancel; });
    j->btnPesquisaEmitenteClick();
    EXPECT_EQ(j->component<ui::Edit>("Word_Search")->text(), "103");
    // The pointer is reset after the delete, so a later test does not find the address of a
    // destroyed dialog.
    delete F_PesquisaGlobal5Report;
    F_PesquisaGlobal5Report = nullptr;
}

TEST_F(ListaNotas, PesquisaDepoisDeUmaNotaSoListaTodasDeNovo)
{
    auto j = abre();
    const int todas = j->Q_Nota_Entrada().recordCount();
    // a mapping window reopens the list on the invoice it wrote
    platform::db::Query& q = j->Q_Nota_Entrada();
    // The parameter only takes effect on the next open, so the query is closed, narrowed to
    // invoice 1 and opened again.
    q.close();
    q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(1);
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    // A search has to drop that parameter; if it stayed set, the list would remain on the single
    // invoice.
    j->btnLocalizaClick();
    EXPECT_EQ(q.recordCount(), todas);
}

TEST_F(ListaNotas, ExportaAListaParaPlanilha)
{
    // Declared before the window, so the folder is removed only after the window has been
    // destroyed.
    korva::test::TempDir dir;
    auto j = abre();
    // The two dialogs come in this order: first the file name, then the message once the export is
    // done.
    tui::dialogs().expect(platform::ui::DialogKind::SaveFile).answerText(dir.file("notas.xlsx"));
    tui::dialogs().expect(MsgKind::Information, "Exportação do grid concluída.");
    j->btn_ExportaExcelNotaEntradaClick();
    // QFileInfo gives size 0 for a file that does not exist, so this covers a missing file as well
    // as an empty one.
    EXPECT_GT(QFileInfo(dir.file("notas.xlsx")).size(), 0);
}

TEST_F(ListaNotas, ExcluiComAPerguntaERecusaComOrdemDeCompra)
{
    // Ties a purchase order to invoice 2 only; invoice 1 has none and serves as the one that can
    // be deleted.
    conn().execute("INSERT INTO korva_mat.ordem_compra_entregue (id_ordem_compra_entregue, sequencial_nota_entrada, numero_ordem_compra, data_emissao) VALUES (1, 2, 77, SYSDATE)");
    auto j = abre();
    platform::db::Query& q = j->Q_Nota_Entrada();
    // Asks the table and not the list, so a row that merely vanished from the screen would not
    // pass as deleted.
    auto existe = [&](int seq) {
        return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
                                 .arg(seq))
                   .toInt() == 1;
    };
    ASSERT_TRUE(q.locate("SEQUENCIAL_NOTA_ENTRADA", 1.0));
    // Answering No first proves that the handler waits for the answer; the cursor stays on invoice
    // 1 for the second attempt.
    tui::dialogs().expect(MsgKind::Confirmation, "Deseja excluir registro?").answer(ModalResult::No);
    j->B_ExcluiClick();
    EXPECT_TRUE(existe(1));
    tui::dialogs().expect(MsgKind::Confirmation, "Deseja excluir registro?").answer(ModalResult::Yes);
    j->B_ExcluiClick();
    EXPECT_FALSE(existe(1));

    ASSERT_TRUE(q.locate("SEQUENCIAL_NOTA_ENTRADA", 2.0));
    // Two dialogs follow one another here: the question, and after the Yes the refusal.
    tui::dialogs().expect(MsgKind::Confirmation, "Deseja excluir registro?").answer(ModalResult::Yes);
    tui::dialogs().expect(MsgKind::Error, "NÃO FOI POSSÍVEL EXCLUIR A NOTA PORQUE POSSUI ORDEM DE COMPRA.");
    // The refusal ends in an Abort after its message. The handler is called directly, so the
    // exception reaches the test and must be expected.
    EXPECT_THROW(j->B_ExcluiClick(), platform::db::Abort);
    EXPECT_TRUE(existe(2));
    EXPECT_TRUE(q.locate("SEQUENCIAL_NOTA_ENTRADA", 2.0)) << "the row stays in the list";
}

TEST_F(ListaNotas, SemConsoleDeDivergenciaEscondeAnaliseEFechadasVoltaParaOLugar)
{
    // The parameter is changed before the window opens, since the boxes are arranged during
    // opening.
    conn().execute("UPDATE korva_mat.nota_entrada_parametros SET utiliza_console_divergencia = 0 WHERE codigo_empresa = 1");
    auto j = abre();
    EXPECT_FALSE(platform::ui::visibleFlag(j->component<ui::CheckBox>("ChkAgAnalise")));
    EXPECT_FALSE(platform::ui::visibleFlag(j->component<ui::CheckBox>("ChkAnalisado")));
    EXPECT_GT(j->component<ui::CheckBox>("CkbFechadas")->x(), j->component<ui::CheckBox>("CkbDenegadas")->x());
    // "Fechadas" must close the gap left by the hidden boxes. With "Denegadas" at 500 and 100
    // wide, its left edge has to lie between 501 and 699.
    EXPECT_LT(j->component<ui::CheckBox>("CkbFechadas")->x(), j->component<ui::CheckBox>("CkbDenegadas")->x() + 2 * j->component<ui::CheckBox>("CkbDenegadas")->width()) << "right after \"Denegadas\"";
}

TEST_F(ListaNotas, ListaTrazAsReferenciasDoCabecalhoEUmaLinhaPorChaveManifestada)
{
    // The key is listed twice by the tax authority: the invoice still comes once, with the
    // latest manifestation row.
    conn().execute(QStringLiteral(
        "INSERT INTO korva_fis.mde_consultaretorno (id_mde_consultaretorno, codigo_empresa, chave, nnf, serie, situacao)"
        " SELECT 8, 1, chave_acesso_nfe, nota_entrada, serie, 'C' FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 9"));
    auto j = abre();
    platform::db::Query& q = j->Q_Nota_Entrada();
    int vezes = 0;
    // The comparison adds 1 for a matching row and 0 otherwise, so a join that doubled the invoice
    // would give 2.
    for (q.first(); !q.eof(); q.next())
        vezes += q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asInteger() == 9;
    EXPECT_EQ(vezes, 1);
    ASSERT_TRUE(q.locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), 9.0));
    // Fields that come from other tables than the invoice, each with the value the demo holds for
    // invoice 9. The manifestation row must be number 8, the one inserted above.
    const std::pair<const char*, QVariant> esperados[] = {
        {"DESCRICAO_OBJETO_CUSTO", QStringLiteral("ABATE E DESOSSA")},
        {"DESCRICAO_EMPENHO", QStringLiteral("COMPRA DE BOVINOS")},
        {"DESC_PROPRIEDADE_RURAL", QStringLiteral("FAZENDA SANTA RITA")},
        // the property's state comes through its postal code's city, ahead of the supplier's MS
        {"UF_CLIENTE_FORNECEDOR", QStringLiteral("MT")},
        {"CODIGO_MODALIDADE_TRANSPORTE", QStringLiteral("01")},
        {"DESCRICAO_MODALIDADE_TRANSP", QStringLiteral("RODOVIARIO")},
        {"UTILIZA_PLACA", 1},
        {"NUMERO_TITULO", QStringLiteral("2026/03")},
        {"VALOR_TITULO", 1250.0},
        {"DESCRICAO_CONTRATO", QStringLiteral("FORNECIMENTO ANUAL DE BOVINOS")},
        {"DESCRICAO_TIPO_LIGACAO", QStringLiteral("TRIFASICO")},
        {"DESCRICAO_GRUPO_TENSAO", QStringLiteral("A4 - 2,3 A 25 KV")},
        {"CIDADE_ORIGEM_FRETE", QStringLiteral("CORUMBA")},
        {"CIDADE_DESTINO_FRETE", QStringLiteral("CAMPO GRANDE")},
        {"UF_DESTINO_FRETE", QStringLiteral("MS")},
        {"ID_MDE_CONSULTARETORNO", 8},
        {"SITUACAO_MDE", QStringLiteral("C")},
    };
    for (const auto& [campo, valor] : esperados) {
        SCOPED_TRACE(campo);
        const platform::db::Field& f = q.fieldByName(QString::fromLatin1(campo));
        // Text is compared as text and every other value as a number, so the integers and the
        // amounts in the table share one branch.
        if (valor.typeId() == QMetaType::QString)
            EXPECT_EQ(f.asString(), valor.toString());
        else
            EXPECT_DOUBLE_EQ(f.asFloat(), valor.toDouble());
    }
    // The shown text has a point for thousands and a comma for decimals, whereas the value itself
    // is the plain number 1250.
    EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR_TITULO")).displayText(), QStringLiteral("1.250,00"));
    // an invoice without references lists them empty
    ASSERT_TRUE(q.locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), 1.0));
    // Invoice 1 lacks these references and is still listed, so the joins must keep rows without a
    // match and give NULL.
    EXPECT_TRUE(q.fieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).isNull());
    EXPECT_TRUE(q.fieldByName(QStringLiteral("ID_MDE_CONSULTARETORNO")).isNull());
    // Without a rural property the state falls back to the supplier's, MS, where invoice 9 showed
    // the property's MT.
    EXPECT_EQ(q.fieldByName(QStringLiteral("UF_CLIENTE_FORNECEDOR")).asString(), QStringLiteral("MS"));
}
