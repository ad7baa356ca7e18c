// The model printer's parameters: one control per kind, the values the queries receive,
// lists in the key table of this connection only, searches and refusals.
#include "Fixtures.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Firewall.h"
#include "printing/documentos/CamposParametro.h"
#include "printing/documentos/MesclaDocumento.h"
#include "printing/documentos/U_ImprimeDocumento.h"
#include "platform/report/Document.h"
#include "platform/report/ReportViewer.h"
#include "shell/C_PesquisaGlobal5.h"
#include "shell/U_Preview.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QFile>
#include <QPointer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace korva::test::documentos;
using documentos::ModeloTexto;
using platform::ui::MsgKind;
namespace tui = korva::test::ui;
namespace ui = platform::ui;

namespace {

// The fixture stores model 910, whose document prints one column of its query per parameter. A
// test opens the model with abreModelo, fills the controls found by controle, clicks, and reads
// with documento what the queries received. Tests that produce a document hold a ComGravador,
// declared before the window so that it is in place for the click and outlives the window.
class ParametrosDoModelo : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        BizDbTest::SetUp();
        // The escaped signs are the double angle brackets around a column name, so the body reads
        // T=<<T>> and so on. The merge puts the query's columns there.
        insereModelo(conn(), 910, QStringLiteral("W"), QStringLiteral("parametros.odt"),
                     odt({QStringLiteral("T=&lt;&lt;T&gt;&gt; N=&lt;&lt;N&gt;&gt; D=&lt;&lt;D&gt;&gt; L=&lt;&lt;QTD&gt;&gt;"
                                         " I=&lt;&lt;I&gt;&gt;")}));
        // The expressions show the type a value arrived with, not just its text: the number is
        // doubled and the date formatted. QTD counts the list's rows, and NVL makes a null
        // visible.
        insereConsulta(conn(), 9101, 910, QStringLiteral("DADOS"),
                       QStringLiteral("SELECT :P_TEXTO T, TO_CHAR(:P_NUMERO * 2) N, TO_CHAR(:P_DATA, 'DD/MM/YYYY') D,"
                                      " (SELECT COUNT(*) FROM korva.clausula_in WHERE chave = 40) QTD,"
                                      " NVL(:P_INTERNO, 'vazio') I FROM DUAL"));
        // The closing 1 marks a search, which fills a control or its description, so its rows
        // don't go into the document.
        insereConsulta(conn(), 9102, 910, QStringLiteral("PESQ_FORNECEDOR"),
                       QStringLiteral("SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL FROM korva_mat.fornecedor"), 1);
        insereParametro(conn(), 9101, 910, QStringLiteral("P_TEXTO"), QStringLiteral("Caracter"), 10, 100, 0, 0, 0,
                        QStringLiteral("padrão"));
        // P_NUMERO and P_DATA share search 9102 on purpose, so a description written to the wrong
        // label shows up.
        insereParametro(conn(), 9102, 910, QStringLiteral("P_NUMERO"), QStringLiteral("Numérico"), 20, 80, 9102, 1);
        insereParametro(conn(), 9103, 910, QStringLiteral("P_DATA"), QStringLiteral("Data"), 30, 110, 9102, 1);
        // The order, 40, is also the key under which the list's lines go into clausula_in.
        // Changing it means changing the 40 in the DADOS query and in the tests.
        insereParametro(conn(), 9104, 910, QStringLiteral("P_LISTA"), QStringLiteral("Lista de Valores"), 40, 150);
        insereParametro(conn(), 9105, 910, QStringLiteral("P_OUTRO"), QStringLiteral("Booleano"), 50);
        // The parameter is internal and has a default that must reach neither the screen nor the
        // query: the document has to show "vazio", not "nunca".
        insereParametro(conn(), 9106, 910, QStringLiteral("P_INTERNO"), QStringLiteral("Caracter"), 60, 100, 0, 0, 1,
                        QStringLiteral("nunca"));
    }
    // Controls carry the parameter's name. The prefixes lbl, psq and lblPsq give the caption, the
    // search button and the search's description. The result is null when there is no such
    // control.
    QWidget* controle(TF_ImprimeDocumento& w, const char* nome)
    {
        return w.findChild<QWidget*>(QString::fromLatin1(nome));
    }
    // Reads the first document opened. If none was opened the name is empty, the open fails and
    // the result is an empty string, so the caller's comparison fails.
    QString documento(const ComGravador& g)
    {
        QFile f(g.p.abertos.value(0));
        return f.open(QIODevice::ReadOnly) ? ModeloTexto::textoDocumento(f.readAll()) : QString();
    }
    // Setting the text doesn't move the focus, so the exit handler, which loads the model and
    // builds its controls, is called by hand.
    void abreModelo(TF_ImprimeDocumento& w, const QString& numero)
    {
        auto* e = w.findChild<QLineEdit*>(QStringLiteral("edtDocumento"));
        e->setText(numero);
        w.edtDocumentoExit();
    }
};

// What one parameter should look like on screen. ordem is compared just when there is a control to
// carry it.
struct CasoControle {
    const char* nome;
    const char* identidade;   // empty: no control
    int ordem;
};

} // namespace

TEST_F(ParametrosDoModelo, CadaTipoTemSeuControleEInternosNenhum)
{
    TF_ImprimeDocumento w;
    abreModelo(w, QStringLiteral("910"));
    const CasoControle casos[] = {
        {"P_TEXTO", "TEdit", 10}, {"P_NUMERO", "TEdit", 20}, {"P_DATA", "TcxDateEdit", 30},
        {"P_LISTA", "TMemo", 40}, {"P_OUTRO", "", 50},       {"P_INTERNO", "", 60},
    };
    for (const CasoControle& c : casos) {
        SCOPED_TRACE(c.nome);
        QWidget* w1 = controle(w, c.nome);
        if (!*c.identidade) {
            EXPECT_EQ(w1, nullptr);
            continue;
        }
        ASSERT_NE(w1, nullptr);
        EXPECT_EQ(ui::classIdentity(w1), QString::fromLatin1(c.identidade));
        // The control's tag carries the parameter's order.
        EXPECT_EQ(ui::tag(w1), c.ordem);
    }
    EXPECT_NE(controle(w, "lblP_OUTRO"), nullptr);      // a kind without control keeps its caption
    EXPECT_EQ(controle(w, "lblP_INTERNO"), nullptr);
    EXPECT_EQ(static_cast<QLineEdit*>(controle(w, "P_TEXTO"))->text(), QStringLiteral("padrão"));
    EXPECT_EQ(controle(w, "P_LISTA")->height(), 50);
    // A date parameter without a default starts at today.
    EXPECT_EQ(static_cast<ui::DateEdit*>(controle(w, "P_DATA"))->date(), QDate::currentDate());
    EXPECT_NE(controle(w, "psqP_NUMERO"), nullptr);
    EXPECT_NE(controle(w, "lblPsqP_DATA"), nullptr);
}

TEST_F(ParametrosDoModelo, OsControlesDaoSeusValoresAsConsultasETresLinhasTresChaves)
{
    ComGravador g;
    TF_ImprimeDocumento w;
    abreModelo(w, QStringLiteral("910"));
    static_cast<QLineEdit*>(controle(w, "P_TEXTO"))->setText(QStringLiteral("ABC"));
    static_cast<QLineEdit*>(controle(w, "P_NUMERO"))->setText(QStringLiteral("21"));
    static_cast<ui::DateEdit*>(controle(w, "P_DATA"))->setDate(QDate(2026, 3, 9));
    // Three lines must become three rows, which the document shows as L=3.
    static_cast<QPlainTextEdit*>(controle(w, "P_LISTA"))->setPlainText(QStringLiteral("1\n2\n3"));
    // Another user's rows under the same key are never read by this run.
    auto outra = bizdb.openAnother();
    outra->execute(QStringLiteral("INSERT INTO korva.clausula_in (chave, caracter) VALUES (40, 'de outro')"));
    tui::dialogs().expect(MsgKind::Information, QStringLiteral("Processo Concluído!"));
    w.B_VisualizaClick(w.B_Visualiza());
    // 21 doubled gives N=42. L is 3 and not 4, so the other connection's row under key 40 wasn't
    // counted. I=vazio shows that the internal parameter arrived as null.
    EXPECT_EQ(documento(g), QStringLiteral("T=ABC N=42 D=09/03/2026 L=3 I=vazio"));
    // The run's rows stay its own: the other connection keeps its row and never sees the run's.
    EXPECT_EQ(outra->scalar(QStringLiteral("SELECT caracter FROM korva.clausula_in WHERE chave = 40")).toString(),
              QStringLiteral("de outro"));
    // The one row left is the other connection's; the run's three are not visible here.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva.clausula_in WHERE chave = 40")).toInt(), 1);
}

TEST_F(ParametrosDoModelo, ListaVaziaLimpaAChaveENaoGravaNada)
{
    ComGravador g;
    TF_ImprimeDocumento w;
    abreModelo(w, QStringLiteral("910"));
    // The old row stands under the list's own key, so it would be counted if the run didn't start
    // that key afresh.
    conn().execute(QStringLiteral("INSERT INTO korva.clausula_in (chave, caracter) VALUES (40, 'antigo')"));
    tui::dialogs().expect(MsgKind::Information, QStringLiteral("Processo Concluído!"));
    w.B_VisualizaClick(w.B_Visualiza());
    // An empty memo gives no row at all, not one blank row. The test looks at this part alone
    // because the date in the document is today's.
    EXPECT_TRUE(documento(g).contains(QStringLiteral("L=0")));
}

TEST_F(ParametrosDoModelo, OMesmoNumeroDuasVezesMontaUmaVezOutroNumeroRemonta)
{
    TF_ImprimeDocumento w;
    abreModelo(w, QStringLiteral("910"));
    // A QPointer becomes null when its widget is destroyed, which tells a rebuilt form from one
    // left as it was.
    QPointer<QWidget> primeiro = controle(w, "P_TEXTO");
    abreModelo(w, QStringLiteral("910"));
    EXPECT_EQ(primeiro.data(), controle(w, "P_TEXTO"));
    abreModelo(w, QStringLiteral("2"));
    // Pending events get their turn before the check that the old control is gone.
    QCoreApplication::processEvents();
    EXPECT_TRUE(primeiro.isNull());
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lblDocumento"))->text(), QStringLiteral("DECLARAÇÃO DE FORNECIMENTO"));
}

TEST_F(ParametrosDoModelo, ParametrosSemTelaPreenchemOsControlesDeMesmoNome)
{
    ComGravador g;
    TF_ImprimeDocumento w;
    platform::db::Params p;
    p.add(QStringLiteral("P_TEXTO")).setAsString(QStringLiteral("de fora"));
    // A Windows line break must separate the two values just as a plain one does, giving L=2.
    p.add(QStringLiteral("P_LISTA")).setAsString(QStringLiteral("7\r\n8"));
    // A name that no control has is passed over and doesn't stop the run.
    p.add(QStringLiteral("SEM_CONTROLE")).setAsString(QStringLiteral("x"));
    tui::dialogs().expect(MsgKind::Information, QStringLiteral("Processo Concluído!"));
    // abreModelo isn't called first: this call loads model 910 itself, fills the controls from p
    // and then runs as the button would.
    w.VisualizaDocumentoSemTela(910, p, w.B_Visualiza());
    EXPECT_TRUE(documento(g).startsWith(QStringLiteral("T=de fora ")));
    EXPECT_TRUE(documento(g).contains(QStringLiteral("L=2")));
}

TEST_F(ParametrosDoModelo, DescricaoDaPesquisaSegueOProprioControle)
{
    TF_ImprimeDocumento w;
    abreModelo(w, QStringLiteral("910"));
    auto* numero = dynamic_cast<documentos::CampoTexto*>(controle(w, "P_NUMERO"));
    auto* data = dynamic_cast<ui::DateEdit*>(controle(w, "P_DATA"));
    // The handlers are called directly below, so the test stops here if a control has the wrong
    // class or no exit handler.
    ASSERT_TRUE(numero && data && numero->OnExit && data->OnExit);
    numero->setText(QStringLiteral("101"));
    numero->OnExit();
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lblPsqP_NUMERO"))->text(), QStringLiteral("AGROPECUARIA BOA ESPERANCA LTDA"));
    // A code that finds nobody must clear the label. Otherwise the name of 101 would stay beside
    // 999.
    numero->setText(QStringLiteral("999"));
    numero->OnExit();
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lblPsqP_NUMERO"))->text(), QString());
    // The date's own exit fills its own description (none found for a date), not the number's.
    numero->setText(QStringLiteral("101"));
    numero->OnExit();
    data->OnExit();
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lblPsqP_NUMERO"))->text(), QStringLiteral("AGROPECUARIA BOA ESPERANCA LTDA"));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lblPsqP_DATA"))->text(), QString());
}

TEST_F(ParametrosDoModelo, ModeloDesconhecidoOuDeOutroGrupoNaoEhLocalizado)
{
    // A number that can't be used and text that is no number get the same answer.
    for (const char* numero : {"5", "4242", "abc"}) {
        SCOPED_TRACE(numero);
        TF_ImprimeDocumento w;
        tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Atenção! Documento não localizado. Por favor verifique."));
        auto* e = w.findChild<QLineEdit*>(QStringLiteral("edtDocumento"));
        e->setText(QString::fromLatin1(numero));
        // abreModelo isn't used because the refusal leaves the exit handler as an exception. The
        // firewall catches it and returns false, and no control may have been built.
        EXPECT_FALSE(ui::firewall([&] { w.edtDocumentoExit(); }));
        EXPECT_EQ(ui::childControls(w.findChild<QWidget*>(QStringLiteral("gbParametros"))).size(), 0u);
    }
}

TEST_F(ParametrosDoModelo, SemModeloOuModeloIlegivelNaoSegueParaOProcessador)
{
    ComGravador g;
    TF_ImprimeDocumento w;
    tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Informe um modelo antes !!!"));
    w.B_VisualizaClick(w.B_Visualiza());
    abreModelo(w, QStringLiteral("910"));
    // The model is deleted after the window has loaded it, so the controls are there but the click
    // finds no model to fetch.
    conn().execute(QStringLiteral("DELETE FROM korva.modelo_documento WHERE id_modelo_documento = 910"));
    tui::dialogs().expect(MsgKind::Error, QStringLiteral("Problemas ao buscar o modelo. Verifique o cadastro de modelos!"));
    w.B_VisualizaClick(w.B_Visualiza());
    EXPECT_TRUE(g.p.abertos.isEmpty());
}

// The report-template road: MODELO holds a report template whose pipeline is the query's
// NOME; dates, the supplier and a list of categories reach the query.
TEST_F(ParametrosDoModelo, ModeloDeRelatorioMostraAsLinhasDosParametros)
{
    // The category comes from the data, so the test doesn't depend on a fixed code. The expected
    // count uses the same supplier and category.
    const QVariant categoria = conn().scalar(QStringLiteral(
        "SELECT MIN(sequencial_categoria_entrada) FROM korva_mat.nota_entrada WHERE codigo_fornecedor = 101"));
    const int esperadas = conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada WHERE codigo_fornecedor = 101"
                                                       " AND sequencial_categoria_entrada = :1"),
                                        {categoria}).toInt();
    // With no matching entry the comparison of line counts would prove nothing, so the test stops
    // here.
    ASSERT_GT(esperadas, 0);
    TF_ImprimeDocumento w;
    abreModelo(w, QStringLiteral("1"));
    // The expected count has no date filter, so the range is made wide enough to leave no entry
    // out.
    static_cast<ui::DateEdit*>(controle(w, "DATA_INICIAL"))->setDate(QDate(2000, 1, 1));
    static_cast<ui::DateEdit*>(controle(w, "DATA_FINAL"))->setDate(QDate(2099, 12, 31));
    static_cast<QLineEdit*>(controle(w, "CODIGO_FORNECEDOR"))->setText(QStringLiteral("101"));
    static_cast<QPlainTextEdit*>(controle(w, "CATEGORIAS"))->setPlainText(categoria.toString());
    // Starts at -1, which no count can equal, so a preview that never opens fails the test.
    int linhas = -1;
    QStringList textos;
    // The callback runs in place of the modal preview: it reads the pages while the form exists
    // and then closes it with Cancel.
    tui::modal().when("F_Preview", [&](ui::Form& f) {
        auto& p = dynamic_cast<TF_Preview&>(f);
        p.NumEdit1Enter();
        textos.clear();
        for (const auto& pagina : p.findChild<platform::report::ReportViewer*>(QStringLiteral("ppViewer1"))->document().pages)
            textos << pagina.texts();
        // The supplier's name is printed once per entry, so counting the texts that contain it
        // counts the lines.
        linhas = int(textos.filter(QStringLiteral("AGROPECUARIA BOA ESPERANCA LTDA")).size());
        return ui::ModalResult::Cancel;
    });
    w.B_VisualizaClick(w.B_Visualiza());
    EXPECT_TRUE(textos.contains(QStringLiteral("Notas de Entrada por Fornecedor")));
    EXPECT_EQ(linhas, esperadas);
    EXPECT_TRUE(textos.filter(QStringLiteral("EMBALAGENS PANTANAL")).isEmpty());
}

TEST_F(ParametrosDoModelo, ModeloDeRelatorioComTemplateInvalidoNaoAbrePreview)
{
    // The template is readable JSON whose format isn't accepted, so the refusal comes from its
    // content. It ends in a message and no exception leaves the call.
    conn().execute(QStringLiteral("UPDATE korva.modelo_documento SET modelo = :1 WHERE id_modelo_documento = 1"),
                   {QByteArray("{\"format\": \"outro\"}")});
    TF_ImprimeDocumento w;
    tui::dialogs().expect(MsgKind::Error, QStringLiteral("Modelo de relatório inválido"));
    w.VisualizaDocumentoSemTela(1, {}, w.B_Visualiza());
}

// A list's search whose statement names other parameters of the window: it runs on their
// current values (the text of a field, the date of a date field) and on the lists' rows.
TEST_F(ParametrosDoModelo, PesquisaDaListaUsaOsValoresDosOutrosControles)
{
    insereModelo(conn(), 912, QStringLiteral("W"), QStringLiteral("dependente.odt"), odt({QStringLiteral("x")}));
    // The first condition needs both the text field and a date. The second reads the rows under
    // key 20, the order of P_OUTRA, so that list has to be written to the table before the search
    // runs.
    insereConsulta(conn(), 9121, 912, QStringLiteral("PESQ_DEPENDENTE"),
                   QStringLiteral("SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL FROM korva_mat.fornecedor"
                                  " WHERE (TO_CHAR(CODIGO_FORNECEDOR) = :P_FORN AND :P_DIA IS NOT NULL)"
                                  " OR TO_CHAR(CODIGO_FORNECEDOR) IN (SELECT caracter FROM korva.clausula_in"
                                  " WHERE chave = 20)"),
                   1);
    insereParametro(conn(), 9121, 912, QStringLiteral("P_FORN"), QStringLiteral("Caracter"), 10, 80);
    insereParametro(conn(), 9122, 912, QStringLiteral("P_OUTRA"), QStringLiteral("Lista de Valores"), 20, 80);
    insereParametro(conn(), 9123, 912, QStringLiteral("P_LISTA"), QStringLiteral("Lista de Valores"), 30, 150, 9121, 1);
    // P_DIA comes after the list that owns the search, so the search can't rely on just the
    // controls above it.
    insereParametro(conn(), 9124, 912, QStringLiteral("P_DIA"), QStringLiteral("Data"), 40, 110);
    // A supplier other than 101 keeps the two conditions from finding the same row, so each adds
    // one to the count.
    const QString outro = conn().scalar(QStringLiteral("SELECT MAX(codigo_fornecedor) FROM korva_mat.fornecedor"
                                                       " WHERE codigo_fornecedor <> 101")).toString();
    ASSERT_FALSE(outro.isEmpty());
    TF_ImprimeDocumento w;
    abreModelo(w, QStringLiteral("912"));
    static_cast<QLineEdit*>(controle(w, "P_FORN"))->setText(QStringLiteral("101"));
    static_cast<QPlainTextEdit*>(controle(w, "P_OUTRA"))->setPlainText(outro);
    auto* botao = w.findChild<QToolButton*>(QStringLiteral("psqP_LISTA"));
    ASSERT_NE(botao, nullptr);
    TF_PesquisaGlobal5 pesquisa;
    F_PesquisaGlobal5 = &pesquisa;
    // Clears the global pointer however the test ends. It is declared after pesquisa and so runs
    // before that object is destroyed.
    struct Solta {
        ~Solta() { F_PesquisaGlobal5 = nullptr; }
    } solta;
    QList<int> linhas;
    // Notes how many rows the search found, then takes the first and confirms, as a user would.
    auto escolhe = [&](ui::Form&) {
        linhas << pesquisa.Query().recordCount();
        pesquisa.Query().first();
        pesquisa.B_OKClick();
        return ui::ModalResult::Ok;
    };
    tui::modal().when("F_PesquisaGlobal5", escolhe);
    botao->click();
    // Supplier 101 by the field and the other supplier by the other list's row.
    EXPECT_EQ(linhas, (QList<int>{2}));
    EXPECT_EQ(static_cast<QPlainTextEdit*>(controle(w, "P_LISTA"))->toPlainText().split(u'\n').size(), 1);
    // A date left empty is given as a null date: the field's supplier drops out.
    static_cast<ui::DateEdit*>(controle(w, "P_DIA"))->setDate(QDate());
    tui::modal().when("F_PesquisaGlobal5", escolhe);
    botao->click();
    // The counts add up in one list: 2 from the first click, then 1 when the null date leaves just
    // the supplier of P_OUTRA.
    EXPECT_EQ(linhas, (QList<int>{2, 1}));
}

// Many parameters: the group grows 25 pixels a row (a list 28 more), the window with it until
// it would pass the screen's height less 70.
TEST_F(ParametrosDoModelo, JanelaCresceComOsParametrosAteATelaMenos70)
{
    insereModelo(conn(), 913, QStringLiteral("W"), QStringLiteral("muitos.odt"), odt({QStringLiteral("x")}));
    const int linhas = 40;
    // Parameter 1 is the list and the other 39 are text fields, with ids from 9131 to 9170.
    for (int i = 1; i <= linhas; ++i)
        insereParametro(conn(), 9130 + i, 913, QStringLiteral("P_%1").arg(i), i == 1 ? QStringLiteral("Lista de Valores") : QStringLiteral("Caracter"),
                        i, 80);
    // The screen is fixed before the window is built, so the limit doesn't depend on the machine.
    // The guard below puts the real screen back even when the test stops early.
    ui::Form::setScreenAreaOverride(QRect(0, 0, 1366, 768));
    struct Solta {
        ~Solta() { ui::Form::setScreenAreaOverride(QRect()); }
    } solta;
    TF_ImprimeDocumento w;
    const int altura = w.height();
    abreModelo(w, QStringLiteral("913"));
    const int limite = 768 - 70;
    // 25 + 40 * 25 + 28 = 1053, well past the window's limit of 698, so the group keeps its full
    // height while the window stops growing.
    EXPECT_EQ(w.findChild<QWidget*>(QStringLiteral("gbParametros"))->height(), 25 + linhas * 25 + 28);
    EXPECT_GT(w.height(), altura);
    EXPECT_LE(w.height(), limite);
    // Together with the check above, the height must lie between 671 and 698, so a window that
    // stopped growing much too early fails as well.
    EXPECT_GT(w.height() + 28, limite) << "the window grew up to the limit";
}
