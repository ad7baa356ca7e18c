/*
 * Exercises the window, file, PDF and spreadsheet routines on real widgets, temporary files and
 * scripted dialogs. The widget tests build small trees of controls, call a routine on the root or
 * on one control, and read back the enabled, read-only and tab-stop flags. The file tests work
 * through state shared by the whole process or user, such as PATH, ClientName and the private
 * folder, so what they set or create there is undone at their end. The export tests share a
 * three-row table in memory and must script the save dialog before they call the export, because
 * the routine itself asks for the file name.
 */
#include "shell/U_KORVA.h"

#include "tests/shell/BancoRotinas.h"
#include "tests/platform/files/PdfFiles.h"

#include "platform/db/Errors.h"
#include "platform/db/MemTable.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// HabilitaEdicao takes 0 to lock and 1 to unlock. Locking works differently by kind: an edit turns
// read-only and leaves the tab order, while a button is disabled. Both have to be undone by the
// second call.
TEST(HabilitaEdicao, APanelOfTwoEditsIsWalkedAPanelOfOneIsNot)
{
    QWidget janela;
    auto* dois = new platform::ui::Panel(&janela, u"Panel1"_s);
    auto* e1 = new platform::ui::Edit(dois, u"Edit1"_s);
    auto* e2 = new platform::ui::Edit(dois, u"Edit2"_s);
    auto* um = new platform::ui::Panel(&janela, u"Panel2"_s);
    auto* sozinho = new platform::ui::Edit(um, u"Edit3"_s);
    auto* botao = new platform::ui::Button(&janela, u"B_Grava"_s);

    HabilitaEdicao(&janela, 0);
    EXPECT_TRUE(e1->isReadOnly());
    EXPECT_TRUE(e2->isReadOnly());
    EXPECT_FALSE(platform::ui::tabStop(e1));
    EXPECT_FALSE(sozinho->isReadOnly());   // a container of one control is left as it is
    EXPECT_FALSE(platform::ui::enabledFlag(botao));
    EXPECT_TRUE(platform::ui::enabledFlag(e1));   // locking does not disable edits

    HabilitaEdicao(&janela, 1);
    EXPECT_FALSE(e1->isReadOnly());
    EXPECT_TRUE(platform::ui::tabStop(e1));
    EXPECT_TRUE(platform::ui::enabledFlag(botao));
    // Unlocking also sets the background to white. Base is the palette role a Qt line edit fills
    // its text area with.
    EXPECT_EQ(e1->palette().color(QPalette::Base), QColor(Qt::white));
}

TEST(HabilitaEdicao, MemosKeepTheirTabStopWhenLocked)
{
    QWidget janela;
    auto* memo = new platform::ui::Memo(&janela, u"Memo1"_s);
    auto* edit = new platform::ui::Edit(&janela, u"Edit1"_s);
    // These two routines act on the one control they are given, with no walk over the form. A
    // locked memo can still be reached with Tab, a locked edit cannot.
    HabilitaEdicaoControle(memo, 0);
    HabilitaEdicaoCampo(edit, 0);
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_TRUE(platform::ui::tabStop(memo));
    EXPECT_FALSE(platform::ui::tabStop(edit));
    // Classes outside the list are left alone.
    auto* combo = new platform::ui::ComboBox(&janela, u"Combo"_s);
    HabilitaEdicaoControle(combo, 0);
    EXPECT_TRUE(platform::ui::enabledFlag(combo));
}

TEST(HabilitaControles, EditsTurnReadOnlyOtherControlsDisabledInsideContainers)
{
    QWidget janela;
    auto* painel = new platform::ui::Panel(&janela, u"Panel1"_s);
    auto* edit = new platform::ui::Edit(painel, u"Edit1"_s);
    auto* memo = new platform::ui::Memo(painel, u"Memo1"_s);
    auto* caixa = new platform::ui::CheckBox(painel, u"CheckBox1"_s);
    auto* combo = new platform::ui::ComboBox(&janela, u"ComboBox1"_s);
    // Unlike HabilitaEdicao, this routine disables a memo instead of making it read-only; only the
    // edit stays enabled and read-only.
    HabilitaControles(&janela, false);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(platform::ui::enabledFlag(edit));
    EXPECT_FALSE(platform::ui::enabledFlag(memo));
    EXPECT_FALSE(platform::ui::enabledFlag(caixa));
    EXPECT_TRUE(platform::ui::enabledFlag(combo));   // not a kind the routine switches
    HabilitaControles(&janela, true);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_TRUE(platform::ui::enabledFlag(memo));
    EXPECT_TRUE(platform::ui::enabledFlag(caixa));
}

// A locked container keeps none of its fields open: the data-aware radio groups and combo
// boxes, nested or not, are switched with the rest; the plain combo stays as it was.
TEST(HabilitaControles, DataAwareGroupsAndCombosFollowTheLock)
{
    QWidget janela;
    auto* painel = new platform::ui::Panel(&janela, u"Panel1"_s);
    auto* interno = new platform::ui::Panel(painel, u"Panel2"_s);
    // Every entry must be switched, at whichever depth it sits: one lies directly in the window,
    // one in the outer panel and two in the inner panel. The plain RadioGroup shows that groups
    // need not be data-aware to follow the lock.
    QWidget* dados[] = {new platform::ui::DBRadioGroup(painel, u"DBRadioGroup1"_s, u"Tipo"_s),
                        new platform::ui::DBComboBox(interno, u"DBComboBox1"_s),
                        new platform::ui::DBLookupComboBox(interno, u"DBLookupComboBox1"_s),
                        new platform::ui::RadioGroup(&janela, u"RadioGroup1"_s, u"Modo"_s)};
    auto* combo = new platform::ui::ComboBox(interno, u"ComboBox1"_s);
    // Locking comes first because new controls start enabled; a first pass with true would pass
    // even if the routine did nothing.
    for (const bool habilita : {false, true}) {
        HabilitaControles(&janela, habilita);
        for (QWidget* w : dados) EXPECT_EQ(platform::ui::enabledFlag(w), habilita) << w->objectName().toStdString();
        EXPECT_TRUE(platform::ui::enabledFlag(combo));
    }
}

// A control of a kind the routines know is switched as one: what it holds is not walked,
// while a container of no known kind is, whatever its depth, and an empty one is left as it is.
TEST(HabilitaControles, KnownControlsAreNotWalkedIntoOtherContainersAre)
{
    QWidget janela;
    auto* grupo = new platform::ui::DBRadioGroup(&janela, u"DBRadioGroup1"_s, u"Tipo"_s);
    auto* dentroDoGrupo = new platform::ui::CheckBox(grupo, u"CheckBox1"_s);
    auto* vazio = new platform::ui::Panel(&janela, u"Panel1"_s);
    auto* externo = new platform::ui::Panel(&janela, u"Panel2"_s);
    auto* meio = new platform::ui::Panel(externo, u"Panel3"_s);
    // CheckBox2 lies under Panel2, Panel3 and Panel4. Panel2 and Panel4 each hold a single control
    // and are still walked, whereas HabilitaEdicao skips a container of one.
    auto* fundo = new platform::ui::CheckBox(new platform::ui::Panel(meio, u"Panel4"_s), u"CheckBox2"_s);
    auto* editFundo = new platform::ui::Edit(meio, u"Edit1"_s);
    HabilitaControles(&janela, false);
    EXPECT_FALSE(platform::ui::enabledFlag(grupo));
    // The group is disabled, so Qt's effective state for this child would be disabled as well. The
    // flag read here is therefore the child's own, which shows that the routine never reached it.
    EXPECT_TRUE(platform::ui::enabledFlag(dentroDoGrupo));
    EXPECT_TRUE(platform::ui::enabledFlag(vazio));
    EXPECT_TRUE(platform::ui::enabledFlag(externo));
    EXPECT_FALSE(platform::ui::enabledFlag(fundo));
    EXPECT_TRUE(editFundo->isReadOnly());
    HabilitaControles(&janela, true);
    EXPECT_TRUE(platform::ui::enabledFlag(grupo));
    EXPECT_TRUE(platform::ui::enabledFlag(fundo));
    EXPECT_FALSE(editFundo->isReadOnly());
}

TEST(OrganizaBotoesBarra, VisibleButtonsSideBySideInTagOrder)
{
    QWidget barra;
    auto* b2 = new platform::ui::SpeedButton(&barra, u"B2"_s);
    auto* b0 = new platform::ui::SpeedButton(&barra, u"B0"_s);
    auto* b1 = new platform::ui::SpeedButton(&barra, u"B1"_s);
    auto* b3 = new platform::ui::SpeedButton(&barra, u"B3"_s);
    // The tags go 2, 0, 1, 3 to B2, B0, B1, B3, so creation order differs from tag order. The
    // width is 30 plus the tag (B0 30, B1 31, B2 32, B3 33), which makes each position reveal
    // which buttons came before it.
    int tag = 2;
    for (auto* b : {b2, b0, b1, b3}) {
        b->setGeometry(500, 3, 30 + tag, 20);
        DefineTag(b, tag);
        tag = tag == 2 ? 0 : tag == 0 ? 1 : 3;
    }
    // The bar is never shown, so QWidget::isVisible() is false for all four buttons; this explicit
    // hide() is what sets B1 apart.
    b1->hide();
    OrganizaBotoesBarra(&barra);
    EXPECT_EQ(b0->x(), 0);
    EXPECT_EQ(b2->x(), 30);   // the hidden b1 leaves no gap
    // 62 is B0's 30 plus B2's 32. If B1 were counted, B3 would start at 93.
    EXPECT_EQ(b3->x(), 30 + 32);
    EXPECT_EQ(b2->y(), 3);
    // The hidden button is not moved at all and keeps the x it was given.
    EXPECT_EQ(b1->x(), 500);
}

TEST(FocaControle, ActivatesTheTabSheetsOnTheWay)
{
    QWidget janela;
    auto* paginas = new platform::ui::PageControl(&janela, u"PageControl1"_s);
    paginas->addPage(u"TabSheet1"_s, u"Um"_s);
    platform::ui::TabSheet* segunda = paginas->addPage(u"TabSheet2"_s, u"Dois"_s);
    auto* edit = new platform::ui::Edit(segunda, u"Edit1"_s);
    // The edit starts on the page that is not showing, so the routine has to climb from the edit
    // to its sheet and activate it. The check is on the page and not on the focus, which in Qt
    // also needs an active window.
    paginas->setActivePageIndex(0);
    janela.show();
    FocaControle(edit);
    EXPECT_EQ(paginas->activePage(), segunda);
}

TEST(NomeEstacao, ClientNameOrTheComputerName)
{
    // The expected fallback is built the way the routine must build it: at most 15 characters, in
    // capitals.
    const QString maquina = QSysInfo::machineHostName().left(15).toUpper();
    // A usable client name is trimmed and put in capitals, so "  caixa1  " gives CAIXA1. The names
    // "abc" and "Console", an empty one and one holding "?" all fall back to the computer name.
    const std::pair<const char*, QString> casos[] = {
        {"estacao-07", u"ESTACAO-07"_s}, {"  caixa1  ", u"CAIXA1"_s}, {"abc", maquina},
        {"Console", maquina},            {"", maquina},               {"est?cao", maquina}};
    for (const auto& [cliente, esperado] : casos) {
        qputenv("ClientName", cliente);
        EXPECT_EQ(NomeEstacao(), esperado) << cliente;
    }
    // A variable that is absent is a different case from the empty one in the table, and it must
    // give the computer name too.
    qunsetenv("ClientName");
    EXPECT_EQ(NomeEstacao(), maquina);
}

TEST(HabilitaDiferimento, LooksUpTheFlagAndLocksTheField)
{
    BancoRotinas banco;
    banco.exec(u"INSERT INTO korva_fis.situacao_tributaria VALUES ('051', 1)"_s);
    banco.exec(u"INSERT INTO korva_fis.situacao_tributaria VALUES ('000', 0)"_s);
    platform::db::MemTable item;
    item.addFieldDef(u"ICMS_DIFERIDO"_s, platform::db::FieldKind::Float);
    item.createDataset();
    // The record is not posted, so it stays open for writing while the routine changes its field.
    item.append();
    item.fieldByName(u"ICMS_DIFERIDO"_s).setAsFloat(33);
    QWidget janela;
    auto* edit = new platform::ui::Edit(&janela, u"ICMS_DIFERIDO"_s);
    platform::db::Field* campo = &item.fieldByName(u"ICMS_DIFERIDO"_s);

    HabilitaDiferimento(u"051"_s, edit, campo);
    EXPECT_TRUE(platform::ui::enabledFlag(edit));
    EXPECT_EQ(campo->asFloat(), 33);
    HabilitaDiferimento(u"000"_s, edit, campo);
    EXPECT_FALSE(platform::ui::enabledFlag(edit));
    // Disabling also clears the value, here from 33 to 0; enabling above left the 33 alone.
    EXPECT_EQ(campo->asFloat(), 0);
    // The stored flag of 000 is 0, so an enabled edit proves that the 1 passed in was used.
    HabilitaDiferimento(u"000"_s, edit, campo, 1);   // a flag given is not looked up
    EXPECT_TRUE(platform::ui::enabledFlag(edit));
    // A data-aware edit brings its own field.
    platform::db::DataSource fonte(&item);
    auto* dbEdit = new platform::ui::DBEdit(&janela, u"DBEdit_ICMS_DIFERIDO"_s);
    dbEdit->setDataSource(&fonte);
    dbEdit->setDataField(u"ICMS_DIFERIDO"_s);
    // The earlier lock left 0 in the field. Without a new value, the check for 0 below would prove
    // nothing.
    campo->setAsFloat(12);
    HabilitaDiferimento(u"000"_s, dbEdit);
    EXPECT_FALSE(platform::ui::enabledFlag(dbEdit));
    EXPECT_EQ(campo->asFloat(), 0);
    // No row was inserted for 999, and the failed lookup must raise an exception, not count as a
    // flag of 0.
    EXPECT_THROW(HabilitaDiferimento(u"999"_s, edit, campo), std::exception);
}

// ---------------------------------------------------------------- files

TEST(Arquivos, MissingFilesAreNeitherOpenedNorPrinted)
{
    EXPECT_FALSE(AbreArquivo(u"/nonexistent/arquivo.pdf"_s));
    EXPECT_FALSE(ImprimeArquivo(u"/nonexistent/arquivo.pdf"_s));
}

// Stand-ins for xdg-open and lp that write the arguments they receive, one a line.
class ProgramasDaArea : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the change so that TearDown can put the same value back.
        caminhoAnterior = qgetenv("PATH");
        for (const char* programa : {"xdg-open", "lp"}) {
            QFile script(dir.file(QString::fromLatin1(programa)));
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            // printf repeats its format for each argument, so every argument gets a line of its
            // own. The output goes next to the script: xdg-open writes xdg-open.args in the
            // fixture's folder.
            script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.args'\n")
                             .arg(dir.file(QString::fromLatin1(programa))).toUtf8());
            script.close();
            // Without the execute bit the search through PATH would not run the script.
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", dir.path().toUtf8() + ":" + caminhoAnterior);
    }
    // The environment belongs to the whole process, so later tests would otherwise keep looking in
    // this fixture's folder.
    void TearDown() override { qputenv("PATH", caminhoAnterior); }

    QString argumentos(const char* programa)
    {
        // The program runs detached: wait (up to 5 s) for its whole line.
        const QString arquivo = dir.file(QString::fromLatin1(programa)) + u".args"_s;
        QString texto;
        // The file can exist before it has any content, so reading goes on until the text ends in
        // a line break. After 500 rounds of 10 ms, whatever was read comes back, perhaps nothing,
        // and the caller's comparison fails.
        for (int i = 0; i < 500 && !texto.endsWith(u'\n'); ++i) {
            QThread::msleep(10);
            QFile f(arquivo);
            if (f.open(QIODevice::ReadOnly))
                texto = QString::fromUtf8(f.readAll());
        }
        return texto;
    }

    korva::test::TempDir dir;
    QByteArray caminhoAnterior;
};

TEST_F(ProgramasDaArea, TheFileTravelsAsOneAbsoluteArgument)
{
    // The leading dash, the space, the quote and the shell signs would all change the recorded
    // text if the name were split or run through a shell.
    const QString nome = dir.file(u"-nota 1;$(touch invadido)'.xml"_s);
    QFile arquivo(nome);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    EXPECT_TRUE(AbreArquivo(nome));
    EXPECT_EQ(argumentos("xdg-open"), nome + u'\n');
    EXPECT_TRUE(ImprimeArquivo(nome));
    // By convention "--" ends the options, so what follows is taken as a file name.
    EXPECT_EQ(argumentos("lp"), u"--\n"_s + nome + u'\n');
    EXPECT_FALSE(QFile::exists(dir.file(u"invadido"_s)));
}

TEST(Arquivos, NomeArquivoValidoReplacesForbiddenCharacters)
{
    // Each forbidden character becomes one dash, so the length does not change; spaces, dots and
    // accented letters stay.
    EXPECT_EQ(NomeArquivoValido(u"NF 1/2: ok?"_s), u"NF 1-2- ok-"_s);
    EXPECT_EQ(NomeArquivoValido(u"a\"b*c<d>e\\f|g"_s), u"a-b-c-d-e-f-g"_s);
    EXPECT_EQ(NomeArquivoValido(u"Ação 01.pdf"_s), u"Ação 01.pdf"_s);
}

TEST(Arquivos, PlatformFoldersAndLibraries)
{
    EXPECT_FALSE(PastaDadosComuns().isEmpty());
    // A folder number the routine does not know gives an empty path, not an exception.
    EXPECT_EQ(PastaEspecial(0x7FFF), "");
    EXPECT_EQ(CaminhoRegsvr32(), "");
    EXPECT_FALSE(ExecutaComoAdministrador(u"regsvr32"_s, u"/s x.dll"_s));
    EXPECT_FALSE(DLLCarregavel(u"PDFSplitMerge.DLL"_s));
    // Which of the two libraries is installed depends on the machine, so loading either one is
    // enough.
    EXPECT_TRUE(DLLCarregavel(u"libqpdf.so.29"_s) || DLLCarregavel(u"libsqlite3.so.0"_s));
    // On this platform these Windows set-up calls are only required to return without throwing.
    EXPECT_NO_THROW(InstalaMesclaPDF(false));
    EXPECT_NO_THROW(RegistraDLL({}, u"x.dll"_s, true, true));
}

// The merged PDFs carry customers' data: each merge is a new file of the user's private
// folder (700), mode 600, never a fixed name of the shared temporary folder.
TEST(MesclaPDF, MergesInListOrderIntoANewPrivateFile)
{
    korva::test::TempDir dir;
    const QString a = korva::test::pdfOfPages(dir.file(u"a.pdf"_s), 2);
    const QString b = korva::test::pdfOfPages(dir.file(u"b.pdf"_s), 3);
    const QString saida = MesclaPDF({a, b}, u"Merge.pdf"_s);
    // The same suggested name is passed again on purpose: the routine has to make a new file name
    // from it, of the form Merge_ plus something plus .pdf.
    const QString outra = MesclaPDF({b}, u"Merge.pdf"_s);
    EXPECT_EQ(korva::test::pageCount(saida), 5);
    EXPECT_EQ(korva::test::pageCount(outra), 3);
    EXPECT_NE(saida, outra) << "two runs never share a file";
    EXPECT_NE(QFileInfo(saida).absolutePath(), QDir(QDir::tempPath()).absolutePath());
    EXPECT_EQ(QFileInfo(saida).absolutePath(), PastaArquivosPrivados());
    EXPECT_TRUE(QFileInfo(saida).fileName().startsWith(u"Merge_"_s) && saida.endsWith(u".pdf"_s)) << saida.toStdString();
    constexpr auto dono = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // On Unix, Qt reports the current user's rights in the User bits besides the Owner bits. The
    // User bits are masked out so that the comparison covers owner, group and others: exactly 600.
    for (const QString& f : {saida, outra})
        EXPECT_EQ(QFileInfo(f).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), dono) << f.toStdString();
    // The folder also needs the owner's execute bit, without which its files could not be reached;
    // that makes 700.
    EXPECT_EQ(QFileInfo(PastaArquivosPrivados()).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
              dono | QFileDevice::ExeOwner);
    // A file that is no PDF fails and leaves nothing behind.
    QFile lixo(dir.file(u"lixo.pdf"_s));
    ASSERT_TRUE(lixo.open(QIODevice::WriteOnly));
    lixo.write("not a pdf");
    lixo.close();
    // The folder is shared with other runs and may already hold files, so the count is compared
    // before and after instead of expecting none.
    const int antes = int(QDir(PastaArquivosPrivados()).entryList(QDir::Files).size());
    // The first document is valid, so the merge fails only because of the second, and any output
    // begun by then must be gone.
    EXPECT_ANY_THROW(MesclaPDF({a, lixo.fileName()}, u"Merge.pdf"_s));
    EXPECT_EQ(int(QDir(PastaArquivosPrivados()).entryList(QDir::Files).size()), antes);
    EXPECT_EQ(korva::test::pageCount(saida), 5);
    // The private folder outlives the temporary one of this test, so the results have to be
    // deleted by hand.
    QFile::remove(saida);
    QFile::remove(outra);
}

// Working files of one name are distinct files, created 600 in the private folder.
TEST(ArquivoPrivado, NomesUnicosNaPastaDoUsuario)
{
    const QString a = ArquivoPrivado(u"BoletoLaser12.pdf"_s);
    // The "../" must not lead out of the folder: the file is still expected directly inside the
    // private one.
    const QString b = ArquivoPrivado(u"../BoletoLaser12.pdf"_s);
    EXPECT_NE(a, b);
    for (const QString& f : {a, b}) {
        // The routine creates the file and does not merely choose a name, which is how the name
        // stays reserved for its caller.
        EXPECT_TRUE(QFile::exists(f));
        EXPECT_EQ(QFileInfo(f).absolutePath(), PastaArquivosPrivados()) << f.toStdString();
        EXPECT_EQ(QFileInfo(f).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(f);
    }
}

class Exportacao : public ::testing::Test {
protected:
    void SetUp() override
    {
        dados.addFieldDef(u"CODIGO"_s, platform::db::FieldKind::Integer);
        dados.addFieldDef(u"NOME"_s, platform::db::FieldKind::Text, 40);
        dados.addFieldDef(u"VALOR"_s, platform::db::FieldKind::Float);
        dados.addFieldDef(u"EMISSAO"_s, platform::db::FieldKind::Date);
        dados.createDataset();
        for (int i = 1; i <= 3; ++i) {
            dados.append();
            dados.fieldByName(u"CODIGO"_s).setAsInteger(i);
            dados.fieldByName(u"NOME"_s).setAsString(u"Fornecedor %1"_s.arg(i));
            // Row 2 keeps VALOR null, so the export also meets an empty cell. Rows 1 and 3 hold
            // 1234.5 and 3703.5.
            if (i != 2)
                dados.fieldByName(u"VALOR"_s).setAsFloat(1234.5 * i);
            dados.fieldByName(u"EMISSAO"_s).setAsDateTime(QDateTime(QDate(2026, 3, i), QTime(0, 0)));
            dados.post();
        }
        dados.fieldByName(u"VALOR"_s).displayFormat = u"#,##0.00"_s;
    }
    // Each entry is field, caption and format. NOME comes without a caption, and only EMISSAO
    // brings a format of its own.
    const QList<TColunaExportacao> colunas = {
        {u"CODIGO"_s, u"Código"_s, {}}, {u"NOME"_s, {}, {}}, {u"VALOR"_s, u"Valor"_s, {}},
        {u"EMISSAO"_s, u"Emissão"_s, u"dd/mm/yyyy"_s}};
    platform::db::MemTable dados;
    korva::test::TempDir dir;
};

TEST_F(Exportacao, WritesAWorkbookAndReportsIt)
{
    const QString arquivo = dir.file(u"grid.xlsx"_s);
    platform::ui::ScriptedDialogs dialogos;
    // The expected dialogs are scripted before the call, in the order they open: first the file
    // name, then the closing message. Any mismatch shows up in failures().
    dialogos.expect(platform::ui::DialogKind::SaveFile).answerText(arquivo);
    dialogos.expect(platform::ui::MsgKind::Information, u"Exportação do grid concluída."_s).answer(platform::ui::ModalResult::Ok);
    ExportaGridExcel(dados, colunas);
    EXPECT_TRUE(dialogos.failures().isEmpty()) << dialogos.failures().join(u'\n').toStdString();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(2) == "PK");   // an XLSX is a zip package
    EXPECT_GT(f.size(), 1000);
}

// The sheet's shared strings, read with unzip, to see which captions and texts went in.
QString textosDaPlanilha(const QString& arquivo)
{
    QProcess unzip;
    // The -p option writes the named member to standard output, so nothing is unpacked to disk. If
    // unzip fails, the text comes back empty.
    unzip.start(u"unzip"_s, {u"-p"_s, arquivo, u"xl/sharedStrings.xml"_s});
    unzip.waitForFinished(10000);
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

TEST_F(Exportacao, AGridExportsItsVisibleColumnsOverEveryRow)
{
    if (QStandardPaths::findExecutable(u"unzip"_s).isEmpty())
        GTEST_SKIP() << "unzip is needed to read the workbook back";
    platform::db::DataSource fonte(&dados);
    platform::ui::Grid grade(nullptr, u"cxGrid1"_s);
    grade.setDataSource(&fonte);
    grade.addColumn(u"CODIGO"_s, u"Código"_s);
    grade.addColumn(u"NOME"_s, u"Fornecedor"_s)->visible = false;
    grade.addColumn(u"VALOR"_s, u"Valor Total"_s)->displayFormat = u"#,##0.00"_s;
    // The visible flag and the format were set directly on the columns, so the grid is told here
    // that they changed.
    grade.columnsChanged();
    grade.setColumnFilter(grade.column(u"CODIGO"_s), {u"1"_s});   // the export still takes every row

    const QString arquivo = dir.file(u"grade.xlsx"_s);
    platform::ui::ScriptedDialogs dialogos;
    // This takes care of the closing message, so only the save dialog needs a scripted answer.
    dialogos.setAutoAnswerOk(true);
    dialogos.expect(platform::ui::DialogKind::SaveFile).answerText(arquivo);
    ExportaGridExcel(&grade);
    const QString textos = textosDaPlanilha(arquivo);
    EXPECT_TRUE(textos.contains(u"Código"_s)) << textos.toStdString();
    EXPECT_TRUE(textos.contains(u"Valor Total"_s));
    EXPECT_FALSE(textos.contains(u"Fornecedor"_s));   // the hidden column stays out
    QProcess unzip;
    // Numbers are stored in the sheet itself and not among the shared strings, so the values need
    // this second read.
    unzip.start(u"unzip"_s, {u"-p"_s, arquivo, u"xl/worksheets/sheet1.xml"_s});
    unzip.waitForFinished(10000);
    const QString folha = QString::fromUtf8(unzip.readAllStandardOutput());
    // Row 3 holds 1234.5 * 3 = 3703.5, although the filter shows only the row with code 1.
    EXPECT_TRUE(folha.contains(u"<v>3703.5</v>"_s)) << folha.toStdString();   // row 3, not filtered away
    // The captions take row 1, so the third record is in row 4. VALOR moves to column B because
    // the hidden NOME leaves no gap.
    EXPECT_TRUE(folha.contains(u"r=\"B4\""_s));
}

TEST_F(Exportacao, RefusesANameWithoutASpreadsheetExtension)
{
    platform::ui::ScriptedDialogs dialogos;
    dialogos.expect(platform::ui::DialogKind::SaveFile).answerText(dir.file(u"sem_extensao"_s));
    // The message matters here as well as the type, so the exception is caught and read; FAIL
    // covers the case where none is thrown.
    try {
        ExportaGridExcel(dados, colunas);
        FAIL();
    } catch (const platform::db::Error& e) {
        EXPECT_EQ(e.message(), u"Extensão de arquivo não suportada!"_s);
    }
    EXPECT_FALSE(QFile::exists(dir.file(u"sem_extensao.Null"_s)));
    // A name that has an extension is refused too when it is not a spreadsheet's.
    dialogos.expect(platform::ui::DialogKind::SaveFile).answerText(dir.file(u"dados.csv"_s));
    EXPECT_THROW(ExportaGridExcel(dados, colunas), platform::db::Error);
}

TEST_F(Exportacao, CancelOrRefusingToReplaceEndsSilently)
{
    platform::ui::ScriptedDialogs dialogos;
    // Cancelling is a normal way out: no exception, and no message is scripted for it.
    dialogos.expect(platform::ui::DialogKind::SaveFile).cancel();
    EXPECT_NO_THROW(ExportaGridExcel(dados, colunas));
    const QString existente = dir.file(u"existe.xls"_s);
    QFile f(existente);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    dialogos.expect(platform::ui::DialogKind::SaveFile).answerText(existente);
    // Answering No must leave the file untouched, which is why its old content is read back below.
    dialogos.expect(platform::ui::MsgKind::Confirmation, u"Arquivo já existe. Deseja substituí-lo?"_s)
        .answer(platform::ui::ModalResult::No);
    ExportaGridExcel(dados, colunas);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old");
    EXPECT_TRUE(dialogos.failures().isEmpty()) << dialogos.failures().join(u'\n').toStdString();
}

} // namespace
