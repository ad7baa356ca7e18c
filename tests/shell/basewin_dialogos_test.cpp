// The multi-select search dialog, the parameter dialog bases, the print guard and the
// exports of the print base.
#include "tests/shell/basewin_fixture.h"
#include "tests/support/TestSupport.h"

#include "shell/C_Filter.h"
#include "shell/C_Filter5.h"
#include "shell/C_Print_Form.h"
#include "shell/C_Print_Form5.h"
#include "shell/C_PesquisaGlobal5Report.h"
#include "shell/U_Listagem.h"
#include "shell/U_RelatorioExportar.h"

#include "platform/db/DataSource.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Grid.h"

#include <QComboBox>
#include <QFile>
#include <QLayout>
#include <QRegularExpression>
#include <QLineEdit>
#include <QProcess>
#include <gtest/gtest.h>

using platform::ui::DialogKind;
using platform::ui::Form;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
namespace tui = korva::test::ui;

namespace {

// Each test gets its own dialog w, so parameters, search text and check boxes carry over between
// two openings inside one test but not from one test to the next.
class Relatorio5 : public BaseJanelas {
protected:
    // The handler must be registered before Open, which runs acao while the dialog is up and takes
    // its return value as the modal result. A null list means the dialog was not accepted; an
    // empty list means it was accepted with nothing chosen.
    std::unique_ptr<QStringList> abre(const std::function<ModalResult()>& acao)
    {
        tui::modal().when("F_PesquisaGlobal5Report", [&](Form&) { return acao(); });
        return w.Open();
    }
    // Walks the query itself and leaves it past the last row, so a test that depends on the
    // current row has to locate it again afterwards.
    QStringList textos(platform::db::Query& q, const char* campo)
    {
        QStringList l;
        for (q.first(); !q.eof(); q.next())
            l << q.fieldByName(campo).asString();
        return l;
    }
    TF_PesquisaGlobal5Report w;
};

TEST_F(Relatorio5, SoOSqlDaSelecaoSimplesSegundaColunaEContendo)
{
    // With neither the multiple selection flag nor an ATIVO column, both optional panels stay
    // hidden. No field is set either, so the search starts on the second column, NOME, and the
    // result comes from the first, ID.
    w.parametrosPesquisa().Sql = QStringLiteral("SELECT ID, NOME, VALOR FROM korva.teste_registro");
    auto lista = abre([&] {
        EXPECT_FALSE(platform::ui::visibleFlag(w.findChild<platform::ui::Panel*>(QStringLiteral("pnlMultiplasSelecao"))));
        EXPECT_FALSE(platform::ui::visibleFlag(w.findChild<platform::ui::Panel*>(QStringLiteral("pnlAtivo"))));
        EXPECT_EQ(w.ComboBox1->currentText(), "NOME");
        EXPECT_EQ(w.ComboBox2->currentText(), "Contendo");
        // Single selection returns the row the cursor is on, so this locate is what makes the
        // result "3".
        w.Query().locate("ID", 3);
        w.B_OKClick();
        return ModalResult::Ok;
    });
    ASSERT_TRUE(lista);
    EXPECT_EQ(*lista, QStringList{"3"});
    // Open empties Sql on the way out, so a caller has to set it again before every use.
    EXPECT_TRUE(w.parametrosPesquisa().Sql.isEmpty());
}

TEST_F(Relatorio5, MultiplaSelecaoDevolveOsMarcadosDaColunaDepoisDeSel)
{
    // The constant SEL column holds the ticks, and the search combo does not offer it. With SEL in
    // front, ResultField 2 picks NOME, so names come back instead of IDs.
    w.parametrosPesquisa().Sql = QStringLiteral("SELECT 0 SEL, ID, NOME FROM korva.teste_registro ORDER BY ID");
    w.parametrosPesquisa().utilizaMultiplasSelecao = true;
    w.parametrosPesquisa().ResultField = 2;
    auto lista = abre([&] {
        EXPECT_EQ(w.ComboBox1->findText("SEL"), -1);
        // The ticks go from all four rows to 1, 3 and 4 once row 2 is cleared, then to 2 alone,
        // then back to 1, 3 and 4. The double inversion therefore keeps the selection and shows
        // that the cursor stays on row 2.
        w.b_SelecionarTodosClick();
        w.Query().locate("ID", 2);
        w.Query().edit();
        w.Query().fieldByName("SEL").setAsInteger(0);
        w.Query().post();
        w.b_InverterSelecaoClick();
        w.b_InverterSelecaoClick();
        EXPECT_EQ(w.Query().fieldByName("ID").asInteger(), 2);   // back on the remembered row
        w.B_OKClick();
        return ModalResult::Ok;
    });
    ASSERT_TRUE(lista);
    EXPECT_EQ(*lista, (QStringList{"ALFA LTDA", "gama minúscula", "DELTA ALFA"}));
    EXPECT_EQ(linhas(), 4);   // ticks never reach the table
}

TEST_F(Relatorio5, MultiplaComUmaLinhaDevolveMesmoSemMarcaEComVariasNenhuma)
{
    const QString sql = QStringLiteral("SELECT 0 SEL, ID, NOME FROM korva.teste_registro");
    w.parametrosPesquisa().Sql = sql;
    w.parametrosPesquisa().utilizaMultiplasSelecao = true;
    auto uma = abre([&] {
        w.ComboBox1->setCurrentText("NOME");
        w.Word_Search->setText("beta");
        w.B_LocalizaClick();   // one row: accepted at once
        // The search has already accepted the dialog, so this Cancel does not count and the
        // unticked row 2 is still returned.
        return ModalResult::Cancel;
    });
    ASSERT_TRUE(uma);
    EXPECT_EQ(*uma, QStringList{"2"});

    w.parametrosPesquisa().Sql = sql;
    w.parametrosPesquisa().utilizaMultiplasSelecao = true;
    auto nenhuma = abre([&] {
        // The text of the search box survives between uses: the first search found "beta".
        EXPECT_EQ(w.Query().recordCount(), 1);
        w.Word_Search->clear();
        w.B_LocalizaClick();
        EXPECT_EQ(w.Query().recordCount(), 4);
        // Four rows and no tick: OK accepts but does not fall back to the current row, so the list
        // exists and is empty.
        w.B_OKClick();
        return ModalResult::Ok;
    });
    ASSERT_TRUE(nenhuma);
    EXPECT_TRUE(nenhuma->isEmpty());
}

TEST_F(Relatorio5, FiltroDeAtivosPelasCaixas)
{
    // Having ATIVO in the statement is enough to show the panel with the two check boxes, and it
    // also keeps ATIVO out of the searchable columns.
    w.parametrosPesquisa().Sql = QStringLiteral("SELECT ID, NOME, ATIVO FROM korva.teste_registro ORDER BY ID");
    auto lista = abre([&] {
        EXPECT_TRUE(platform::ui::visibleFlag(w.findChild<platform::ui::Panel*>(QStringLiteral("pnlAtivo"))));
        EXPECT_EQ(w.ComboBox1->findText("ATIVO"), -1);
        EXPECT_EQ(textos(w.Query(), "ID"), (QStringList{"1", "3", "4"}));   // the first search: active only
        w.findChild<platform::ui::CheckBox*>(QStringLiteral("chkInativos"))->setChecked(true);
        w.B_LocalizaClick();
        EXPECT_EQ(w.Query().recordCount(), 4);
        w.findChild<platform::ui::CheckBox*>(QStringLiteral("chkAtivos"))->setChecked(false);
        w.findChild<platform::ui::CheckBox*>(QStringLiteral("chkInativos"))->setChecked(false);
        // With both boxes cleared the search stops at this message before touching the query,
        // which is why the four rows of the previous search remain. The expectation has to be in
        // place before the click that raises it.
        tui::dialogs().expect(MsgKind::Information, "Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
        w.B_LocalizaClick();
        EXPECT_EQ(w.Query().recordCount(), 4);   // unchanged
        w.findChild<platform::ui::CheckBox*>(QStringLiteral("chkInativos"))->setChecked(true);
        w.Word_Search->setText("");
        w.B_LocalizaClick();   // the only inactive row: accepted
        return ModalResult::Cancel;
    });
    ASSERT_TRUE(lista);
    EXPECT_EQ(*lista, QStringList{"2"});
}

TEST_F(Relatorio5, CancelarOuFalharNaoDevolveListaERestauraOsPadroes)
{
    w.parametrosPesquisa().Sql = QStringLiteral("SELECT ID, NOME FROM korva.teste_registro");
    // A value other than the default, so that the check after the cancelled use can tell a reset
    // to 2 from a value merely left alone.
    w.parametrosPesquisa().DefaultField = 1;
    EXPECT_FALSE(abre([] { return ModalResult::Cancel; }));
    EXPECT_EQ(w.parametrosPesquisa().DefaultField.toInt(), 2);

    // The statement fails before any form appears, so Open is called directly, with no modal
    // handler. The outcome matches a cancel: null list and Sql emptied.
    w.parametrosPesquisa().Sql = QStringLiteral("SELECT ID, NOME FROM korva.tabela_que_nao_existe");
    EXPECT_FALSE(w.Open());   // nothing shown
    EXPECT_TRUE(w.parametrosPesquisa().Sql.isEmpty());
}

// ---- parameter dialogs

class Dialogo5 : public TFilter5 {
public:
    // The query belongs to the caller and is only pointed to, so it must outlive the dialog.
    // finishCreate comes last, once the edit is bound and its exit handler is set.
    explicit Dialogo5(platform::db::Query& q) : TFilter5(nullptr, QStringLiteral("F_Dialogo5"))
    {
        ds.setDataset(&q);
        E_Nome = new platform::ui::DBEdit(Cliente(), QStringLiteral("E_Nome"));
        E_Nome->setDataSource(&ds);
        E_Nome->setDataField("NOME");
        Cliente()->layout()->addWidget(E_Nome);
        E_Nome->OnExit = [this] { ++saidas; };
        finishCreate();
    }
    platform::db::DataSource ds;
    platform::ui::DBEdit* E_Nome;
    int saidas = 0;
};

TEST_F(BaseJanelas, Filter5CancelaAindaRodaASaidaDoCampoFocado)
{
    Dialogo5 d(q);
    // The exit handler depends on the edit really having the focus, so the dialog is shown and
    // activated before setFocus.
    tui::showActive(&d);
    d.E_Nome->setFocus();
    tui::typeText(d.E_Nome, "Z");
    d.SpeedButton1Click();
    EXPECT_EQ(d.saidas, 1);
    // Cancelling leaves the field first, which writes the typed text to the dataset: "ALFA LTDA"
    // plus "Z". Cancel is only the modal result and does not take the edit back.
    EXPECT_EQ(q.fieldByName("NOME").asString(), "ALFA LTDAZ");
    EXPECT_EQ(d.modalResult(), ModalResult::Cancel);
    d.hide();
}

// ---- print bases

class Impressao : public TF_Print_Form5 {
public:
    Impressao()
    {
        // One handler for both buttons, told apart by the sender.
        auto h = [this](QObject* s) {
            // The name is recorded before the nested click, so a second action that got through
            // would show up as an extra entry in the list.
            remetentes << s->objectName();
            if (repete)
                B_Imprime()->click();   // a second click while the first action runs
        };
        EventoVisualizaFilho = h;
        EventoImprimeFilho = h;
        finishCreate();
    }
    QStringList remetentes;
    bool repete = false;
};

TEST(Impressao, GuardaPassaOBotaoClicadoEIgnoraOSegundoClique)
{
    Impressao w;
    w.B_Visualiza()->click();
    w.B_Imprime()->click();
    EXPECT_EQ(w.remetentes, (QStringList{"B_Visualiza", "B_Imprime"}));
    // Two names are recorded so far. The next click adds one, not two, because the nested click on
    // B_Imprime is dropped while the first action runs.
    w.repete = true;
    w.B_Visualiza()->click();
    EXPECT_EQ(w.remetentes.size(), 3);
    w.repete = false;
    w.B_Imprime()->click();
    EXPECT_EQ(w.remetentes.size(), 4);   // the guard was cleared
}

// An xlsx file is a zip archive, and unzip -p prints one entry to standard output. This needs
// unzip on the path; if it cannot run, the result is an empty string and the checks on the sheet
// fail.
QString folhaDaPlanilha(const QString& arquivo)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), arquivo, QStringLiteral("xl/worksheets/sheet1.xml")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(BaseJanelas, ExportacaoParaPlanilhaDataComoDataHoraEDecimalComoTexto)
{
    korva::test::TempDir dir;
    const QString arquivo = dir.file("registros.xlsx");
    TF_Print_Form5 w;
    // Answering No ends the export without opening the finished sheet.
    tui::dialogs().expect(MsgKind::Confirmation, "Deseja visualizar a planilha?").answer(ModalResult::No);
    w.exportar_excel2(q, arquivo);
    ASSERT_TRUE(QFile::exists(arquivo));
    const QString folha = folhaDaPlanilha(arquivo);
    // Row 2: ID a number, VALOR (a decimal column) a shared string, DATA a styled number.
    EXPECT_TRUE(folha.contains(QStringLiteral("<c r=\"A2\"><v>1</v></c>"))) << folha.toStdString();
    // A cell with t="s" holds an index into the shared string table, not the text, so only the
    // cell type is checked here.
    EXPECT_TRUE(folha.contains(QRegularExpression(QStringLiteral("<c r=\"C2\" t=\"s\">"))));
    // 46054 is the spreadsheet day number of 1 February 2026: 46023 for 1 January plus 31. There
    // is no fraction because the time is midnight. The style index is matched loosely, as its
    // value does not matter.
    EXPECT_TRUE(folha.contains(QRegularExpression(QStringLiteral("<c r=\"D2\" s=\"\\d+\"><v>46054</v></c>"))));
}

// The spreadsheet through automation writes a value as a number only when its text reads as
// one with the decimal comma; a code with dots ("0102.21.10", "1.234") stays text as typed.
TEST_F(BaseJanelas, ExportacaoPorAutomacaoSoEscreveNumeroOQueSeLeComoNumero)
{
    korva::test::TempDir dir;
    const QString arquivo = dir.file("codigos.xlsx");
    // The content decides, not the column type: QUANTIDADE is text, yet "7" ends up as a number,
    // while the dotted NUMERO stays text. VALOR also becomes a number here, unlike in
    // exportar_excel2.
    platform::db::Query c(QStringLiteral("SELECT '0102.21.10' CODIGO, '1.234' NUMERO, 10.5 VALOR, '7' QUANTIDADE FROM DUAL"));
    c.open();
    TF_Print_Form5 w;
    tui::dialogs().expect(MsgKind::Information, "Relatório exportado com sucesso");
    w.exportar_excel(c, arquivo, 0);
    const QString folha = folhaDaPlanilha(arquivo);
    EXPECT_TRUE(folha.contains(QRegularExpression(QStringLiteral("<c r=\"A2\" t=\"s\">")))) << folha.toStdString();
    EXPECT_TRUE(folha.contains(QRegularExpression(QStringLiteral("<c r=\"B2\" t=\"s\">")))) << folha.toStdString();
    EXPECT_TRUE(folha.contains(QStringLiteral("<c r=\"C2\"><v>10.5</v></c>"))) << folha.toStdString();
    EXPECT_TRUE(folha.contains(QStringLiteral("<c r=\"D2\"><v>7</v></c>"))) << folha.toStdString();
}

TEST_F(BaseJanelas, ExportarPdfAcrescentaExtensaoEPerguntaAntesDeSobrescrever)
{
    korva::test::TempDir dir;
    // The export dialog keeps a pointer to this report, so the listing is declared first and
    // destroyed last.
    TF_Listagem5 listagem;
    TF_RelatorioExportar e;
    e.setPpRelatorio(&listagem.Relatorio());
    e.findChild<QComboBox*>(QStringLiteral("cxComboFormaExportar"))->setCurrentText("PDF");
    // The extension is added even when the typed name already ends in it, hence saida.pdf.pdf
    // below.
    e.findChild<QLineEdit*>(QStringLiteral("caminho"))->setText(dir.file("saida.pdf"));
    tui::dialogs().expect(MsgKind::Information, "Relatório exportado com sucesso");
    e.B_SalvarClick();
    EXPECT_TRUE(QFile::exists(dir.file("saida.pdf.pdf")));
    // The path is unchanged, so it leads to the file just written and the question comes up. After
    // No, no success message is expected.
    tui::dialogs().expect(MsgKind::Warning, "Deseja sobrescrever").answer(ModalResult::No);
    e.B_SalvarClick();

    // An empty path is refused with a message of its own.
    e.findChild<QLineEdit*>(QStringLiteral("caminho"))->clear();
    tui::dialogs().expect(MsgKind::Information, "Não foi informado o caminho");
    e.B_SalvarClick();
}

} // namespace
