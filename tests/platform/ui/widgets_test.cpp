/*
 * Exercises the platform's widgets and text services through their public calls: paging, coloured
 * output, window languages, caption files, rendering to an image and Qt's own translations. The
 * tests build their own objects and temporary files, so they don't lean on each other. The
 * translation test at the end is different, as it changes the texts of the whole application and
 * has to unload them again. Handlers are lambdas that count or record into locals of the test.
 */
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Language.h"
#include "platform/ui/Localizer.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ResultPanel.h"
#include "platform/ui/Screenshot.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextBlock>
#include <QVBoxLayout>

using namespace platform::ui;

TEST(PageControl, TheActivePageMayBeOneWhoseTabIsHidden)
{
    PageControl pc(nullptr, QStringLiteral("pgPrincipal"));
    TabSheet* notas = pc.addPage(QStringLiteral("tsNotasEntrada"), QStringLiteral("Notas de Entrada"));
    TabSheet* xml = pc.addPage(QStringLiteral("tsImportacaoXML"), QStringLiteral("Importação XML"));
    TabSheet* multi = pc.addPage(QStringLiteral("tsMultiCte"), QStringLiteral("Multi CTe"));
    int multiShown = 0;
    // Set before the page is activated, so that the count covers that activation.
    multi->OnShow = [&] { ++multiShown; };

    // The first page added becomes active without a call.
    EXPECT_EQ(pc.activePage(), notas);
    pc.setActivePage(multi);
    // Hiding the tab of the active page must neither move to another page nor run OnShow again.
    // The index stays 2, since hidden tabs keep their place in the count.
    multi->setTabVisible(false);
    EXPECT_EQ(pc.activePage(), multi);
    EXPECT_EQ(pc.activePageIndex(), 2);
    EXPECT_FALSE(pc.tabBar()->isTabVisible(2));
    EXPECT_EQ(multiShown, 1);
    EXPECT_EQ(multi->pageControl(), &pc);

    pc.setActivePage(xml);
    EXPECT_EQ(pc.activePage(), xml);
    EXPECT_EQ(pc.tabBar()->currentIndex(), 1);
}

// With every tab hidden no page shows, whichever page was active and in whatever order the
// tabs went; the first tab shown again brings its page back.
TEST(PageControl, EveryTabHiddenShowsNoPage)
{
    // ativa is the page active at the start, ordem the order in which the tabs are hidden, and
    // volta the page whose tab is shown again. All are indexes from 0.
    struct Caso { const char* nome; int ativa; std::vector<int> ordem; int volta; };
    const Caso casos[] = {
        {"the active one last", 2, {0, 1, 2}, 1},
        {"the active one first", 2, {2, 1, 0}, 2},
        {"the first page active", 0, {0, 2, 1}, 0},
    };
    // The orders differ in when the active page loses its tab. In the first row pages 0 and 1 go
    // while 2 is still active, so the last step has no visible tab to move to; in the second the
    // active tab goes first, while two others could still take its place.
    for (const Caso& c : casos) {
        QWidget janela;
        auto* layout = new QVBoxLayout(&janela);
        auto* pc = new PageControl(&janela, QStringLiteral("PageControl1"));
        layout->addWidget(pc);
        std::vector<TabSheet*> folhas;
        for (int i = 0; i < 3; ++i)
            folhas.push_back(pc->addPage(QStringLiteral("TabSheet%1").arg(i + 1), QStringLiteral("Aba %1").arg(i + 1)));
        // The window must be shown: in a hidden window isVisible is false for each page, and the
        // checks below would pass whatever the control did.
        janela.show();
        pc->setActivePage(folhas[size_t(c.ativa)]);
        for (int i : c.ordem)
            folhas[size_t(i)]->setTabVisible(false);
        for (TabSheet* f : folhas)
            EXPECT_FALSE(f->isVisible()) << c.nome << ": " << f->objectName().toStdString();
        // What is shown and what is active part ways here: no page is visible, but activePage
        // still answers with the old one.
        EXPECT_EQ(pc->activePage(), folhas[size_t(c.ativa)]) << c.nome << ": the active page stays for the code";

        folhas[size_t(c.volta)]->setTabVisible(true);
        pc->setActivePage(folhas[size_t(c.volta)]);
        EXPECT_TRUE(folhas[size_t(c.volta)]->isVisible()) << c.nome;
    }
}

TEST(PageControl, OnChangeFollowsTheUserAndOnChangingMayRefuse)
{
    PageControl pc;
    pc.addPage(QStringLiteral("TabSheet1"), QStringLiteral("Um"));
    TabSheet* two = pc.addPage(QStringLiteral("TabSheet2"), QStringLiteral("Dois"));
    bool allow = false;
    int changes = 0;
    // allow is captured by reference, so the same handler refuses the first change and lets the
    // second through.
    pc.OnChanging = [&](bool& a) { a = allow; };
    pc.OnChange = [&] { ++changes; };

    pc.tabBar()->setCurrentIndex(1);              // the user clicks "Dois": refused
    EXPECT_EQ(pc.activePageIndex(), 0);
    // The bar has to go back as well, or it would mark "Dois" while the page of "Um" shows.
    EXPECT_EQ(pc.tabBar()->currentIndex(), 0);
    allow = true;
    pc.tabBar()->setCurrentIndex(1);
    EXPECT_EQ(pc.activePage(), two);
    // One change for two attempts: the refused one doesn't reach OnChange.
    EXPECT_EQ(changes, 1);
    pc.setActivePageIndex(0);                     // by code: no OnChange
    EXPECT_EQ(changes, 1);
}

TEST(ResultPanel, AppendsColouredLinesInOrder)
{
    ResultPanel panel(nullptr, QStringLiteral("redtResultado"));
    panel.appendLine(QStringLiteral("Chave: 123"));
    panel.appendLine(QStringLiteral("Enviando MDe a Sefaz..."), ResultColor::Blue);
    panel.appendLine(QStringLiteral("Operação executada com sucesso!"), ResultColor::Green);
    EXPECT_TRUE(panel.isReadOnly());
    // The lines are joined by line breaks, with none after the last.
    EXPECT_EQ(panel.toPlainText(),
              QStringLiteral("Chave: 123\nEnviando MDe a Sefaz...\nOperação executada com sucesso!"));
    // An assertion that stops the test, because the next check indexes into the list.
    ASSERT_EQ(panel.lines().size(), 3u);
    EXPECT_EQ(panel.lines()[1].color, ResultColor::Blue);
    // charFormat tells the format of the character before the cursor, so the cursor steps one to
    // the right, behind the first letter of the third line.
    QTextCursor c(panel.document()->findBlockByNumber(2));
    c.movePosition(QTextCursor::Right);
    EXPECT_EQ(c.charFormat().foreground().color(), toColor(ResultColor::Green));
    panel.clearLines();
    EXPECT_TRUE(panel.lines().empty());
    EXPECT_TRUE(panel.toPlainText().isEmpty());
}

TEST(Language, WindowsFollowTheDispatcherAndFallBackToPortuguese)
{
    // Language numbers used below: 1 is the Portuguese text, 2 the Spanish, 3 the English, in the
    // order in which setText and setString take them. A text left out falls back to the Portuguese
    // one.
    LanguageDispatcher dispatcher;
    auto* form = new Form(nullptr, QStringLiteral("F_DetailGrid5"));
    auto* grava = new SpeedButton(form, QStringLiteral("B_Grava"));
    auto* table = new LanguageTable(form, QStringLiteral("siLang_F_DetailGrid5"), dispatcher);
    // The first argument is the object name of the control, or of the form itself, and the second
    // the property to write.
    table->setText(QStringLiteral("B_Grava"), QStringLiteral("Caption"), QStringLiteral("&Grava"),
                   QStringLiteral("&Graba"), QStringLiteral("&Save"));
    table->setText(QStringLiteral("B_Grava"), QStringLiteral("Hint"), QStringLiteral("Gravar e fechar a tela"));
    table->setText(QStringLiteral("F_DetailGrid5"), QStringLiteral("Caption"), QStringLiteral("Detalhe"),
                   QStringLiteral("Detalle"));
    table->setString(1, QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                     QStringLiteral("Desea gravar el registro?"), QStringLiteral("Do you save record?"));
    QString columnCaption;
    table->setText(QStringLiteral("view"), QStringLiteral("Emissao.Caption"), QStringLiteral("Emissão"),
                   QStringLiteral("Emisión"), QStringLiteral("Issued"));
    // "view" names no control of this form, so the text is handed to a function instead. It writes
    // to a local, which has to outlive the table.
    table->setApplier(QStringLiteral("view"), QStringLiteral("Emissao.Caption"),
                      [&](const QString& t) { columnCaption = t; });

    // No language has been set yet: the Portuguese texts are applied as soon as they are
    // registered.
    EXPECT_EQ(grava->text(), QStringLiteral("&Grava"));
    EXPECT_EQ(columnCaption, QStringLiteral("Emissão"));

    dispatcher.setLanguage(2);
    EXPECT_EQ(grava->text(), QStringLiteral("&Graba"));
    EXPECT_EQ(grava->toolTip(), QStringLiteral("Gravar e fechar a tela"));   // no Spanish hint
    EXPECT_EQ(form->caption(), QStringLiteral("Detalle"));
    EXPECT_EQ(table->string(1), QStringLiteral("Desea gravar el registro?"));
    EXPECT_EQ(columnCaption, QStringLiteral("Emisión"));

    dispatcher.setLanguage(3);
    EXPECT_EQ(grava->text(), QStringLiteral("&Save"));
    EXPECT_EQ(form->caption(), QStringLiteral("Detalhe"));                    // no English caption
    EXPECT_EQ(table->string(1), QStringLiteral("Do you save record?"));
    // A number without a registered message gives an empty text.
    EXPECT_TRUE(table->string(7).isEmpty());

    dispatcher.setLanguage(9);   // not a language: Portuguese
    EXPECT_EQ(dispatcher.language(), Language::Portuguese);
    EXPECT_EQ(grava->text(), QStringLiteral("&Grava"));

    // The dispatcher outlives the table here. The call after the delete checks that the table has
    // left it, since a table still listed would be reached after its memory was freed.
    delete form;                 // the table goes with its window
    dispatcher.setLanguage(2);
}

TEST(Localizer, ReadsSectionsAndKeysInEitherEncoding)
{
    korva::test::TempDir dir;
    const QString utf8 = dir.file(QStringLiteral("traducaodevexpress.ini"));
    {
        // The block closes the file, so its contents are on disk before loadIni reads them.
        QFile f(utf8);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A comment line, spaces around the equals sign, a line without one, and a backslash
        // followed by n that has to become a line break. Four entries count: NoData, filterall,
        // DateToday and TwoLines.
        f.write("; legendas da grade\n[Grid]\nNoData = <Não há dados>\nfilterall=(Todos)\n"
                "[Editors]\nDateToday=Hoje\nBroken line without equals\nTwoLines=Um\\nDois\n");
    }
    const QString latin1 = dir.file(QStringLiteral("latin1.ini"));
    {
        QFile f(latin1);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // In Latin-1 the accented letters are single bytes that don't form valid UTF-8, which lets
        // the two encodings be told apart.
        f.write(QStringLiteral("[grid]\nNoData=Sem informações\n").toLatin1());
    }
    Localizer l;
    ASSERT_TRUE(l.loadIni(utf8));
    EXPECT_EQ(l.text(QStringLiteral("Grid"), QStringLiteral("NODATA"), {}), QStringLiteral("<Não há dados>"));
    EXPECT_EQ(l.text(QStringLiteral("grid"), QStringLiteral("FilterAll"), {}), QStringLiteral("(Todos)"));
    EXPECT_EQ(l.text(QStringLiteral("Editors"), QStringLiteral("TwoLines"), {}), QStringLiteral("Um\nDois"));
    EXPECT_EQ(l.text(QStringLiteral("Grid"), QStringLiteral("Missing"), QStringLiteral("padrão")), QStringLiteral("padrão"));
    EXPECT_EQ(l.size(), 4);

    // A second file is laid over the first: NoData is replaced although its section is written
    // [grid], and DateToday stays.
    ASSERT_TRUE(l.loadIni(latin1));
    EXPECT_EQ(l.text(QStringLiteral("Grid"), QStringLiteral("NoData"), {}), QStringLiteral("Sem informações"));
    EXPECT_EQ(l.text(QStringLiteral("Editors"), QStringLiteral("DateToday"), {}), QStringLiteral("Hoje"));

    QString error;
    // A failed load names the file in the error and leaves the entries as they were.
    EXPECT_FALSE(l.loadIni(dir.file(QStringLiteral("nao_existe.ini")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("nao_existe.ini")));
    EXPECT_EQ(l.size(), 4);
}

TEST(Screenshot, RendersAWindowNeverShownToPng)
{
    korva::test::TempDir dir;
    Form f(nullptr, QStringLiteral("F_Imagem"));
    auto* layout = new QVBoxLayout(&f);
    layout->addWidget(new Label(&f, QStringLiteral("Label1"), QStringLiteral("Notas de Entrada")));
    layout->addWidget(new Edit(&f, QStringLiteral("Edit1")));
    const QString file = dir.file(QStringLiteral("janela.png"));
    renderToPng(&f, file);
    // Read back from disk, so the check covers the written file and not just the call.
    QImage image(file);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 10);
    EXPECT_GT(image.height(), 10);
    EXPECT_FALSE(f.isVisible());
    // The folder doesn't exist in the new temporary directory, and the failed write must throw.
    EXPECT_THROW(renderToPng(&f, dir.file(QStringLiteral("nao/existe/x.png"))), std::runtime_error);
}

// Qt's own texts (standard buttons, the file dialog, the text boxes' context menu) come
// in the session's language from Qt's installed translations; English is Qt's own.
TEST(Language, QtOwnTextsFollowTheLanguage)
{
    struct Case { Language language; const char* context; const char* source; const char* shown; };
    const Case cases[] = {
        {Language::Portuguese, "QPlatformTheme", "Cancel", "Cancelar"},
        {Language::Portuguese, "QFileDialog", "Look in:", "Procurar em:"},
        {Language::Portuguese, "QLineEdit", "&Copy", "&Copiar"},
        {Language::Spanish, "QPlatformTheme", "Cancel", "Cancelar"},
        {Language::Spanish, "QLineEdit", "&Copy", "&Copiar"},
        {Language::English, "QPlatformTheme", "Cancel", "Cancel"},
        {Language::English, "QFileDialog", "Look in:", "Look in:"},
    };
    // The order matters: English comes after Spanish, so its rows also check that the translations
    // loaded before are gone.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.context) + " " + c.source + " in " + std::to_string(int(c.language)));
        ASSERT_TRUE(loadQtTranslations(c.language)) << "Qt's translations are installed (qt6-translations-l10n)";
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source), QString::fromUtf8(c.shown));
    }
    // Portuguese is loaded again so that there is something to unload; the source text must then
    // come back, and later tests find Qt's own texts.
    loadQtTranslations(Language::Portuguese);
    unloadQtTranslations();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}
