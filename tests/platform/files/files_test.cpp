/*
 * Exercises the file writers in a temporary folder and checks what they leave on disk: the new
 * content after a success, the older content and no ".parcial" file after a failure. Inputs are
 * made on the spot, plain bytes with write, PDFs with pdfOfPages and a two-row memory table in the
 * fixture's SetUp. Results are read back by independent means: contents for raw bytes, qpdf for
 * page counts and unzip for the parts of a workbook.
 */
#include "platform/db/Errors.h"
#include "platform/db/MemTable.h"
#include "platform/files/PartialFile.h"
#include "platform/files/PdfMerge.h"
#include "platform/files/Spreadsheet.h"
#include "tests/platform/files/PdfFiles.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <stdexcept>

namespace {

using platform::db::FieldKind;
using platform::files::SpreadsheetColumn;

// A file that can't be opened gives a marker text instead of empty bytes, so a failed comparison
// tells a missing file from an empty one.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Returns void because ASSERT_TRUE needs it. A failed open leaves this helper but not the calling
// test, which goes on with the failure recorded. The file is closed on return, so the bytes are on
// disk before the caller reads them.
void write(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

TEST(PartialFile, CommitReplacesTheTargetAndAnUncommittedWriteLeavesItAsItWas)
{
    korva::test::TempDir dir;
    const QString target = dir.file(QStringLiteral("nota.txt"));
    write(target, "old");
    {
        // The braces matter: partial is destroyed at the end of the block, and the checks after it
        // see the folder as the destructor leaves it.
        platform::files::PartialFile partial(target);
        EXPECT_EQ(partial.path(), target + QStringLiteral(".parcial"));
        write(partial.path(), "new");
        EXPECT_EQ(contents(target), "old");   // the target changes only on commit
        partial.commit();
    }
    EXPECT_EQ(contents(target), "new");
    {
        // The same steps without commit: "half" has to vanish with the object, leaving "new" from
        // the block above and no side file.
        platform::files::PartialFile partial(target);
        write(partial.path(), "half");
    }
    EXPECT_EQ(contents(target), "new");
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".parcial")));
}

using korva::test::pageCount;
using korva::test::pdfOfPages;

TEST(MergePdf, WritesThePagesInOrderAndABadInputLeavesTheOlderOutput)
{
    korva::test::TempDir dir;
    const QString two = pdfOfPages(dir.file(QStringLiteral("two.pdf")), 2);
    const QString three = pdfOfPages(dir.file(QStringLiteral("three.pdf")), 3);
    const QString output = dir.file(QStringLiteral("merged.pdf"));
    // The expected count is 3 + 2 + 2 = 7: an input listed twice adds its pages twice.
    platform::files::mergePdf({three, two, two}, output);
    EXPECT_EQ(pageCount(output), 7);

    const QString notPdf = dir.file(QStringLiteral("not.pdf"));
    write(notPdf, "not a pdf");
    // A good file precedes the bad one, so the merge has valid pages in hand when it fails. The 7
    // pages of the first merge must remain; 2 would mean that a half-made result had replaced
    // them.
    for (const QString& bad : {notPdf, dir.file(QStringLiteral("missing.pdf"))}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_ANY_THROW(platform::files::mergePdf({two, bad}, output));
        EXPECT_EQ(pageCount(output), 7);
        EXPECT_FALSE(QFile::exists(output + QStringLiteral(".parcial")));
    }
}

class WriteSpreadsheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        data.addFieldDef(QStringLiteral("NUMERO"), FieldKind::Integer);
        data.addFieldDef(QStringLiteral("EMISSAO"), FieldKind::Date);
        data.addFieldDef(QStringLiteral("ENTRADA"), FieldKind::DateTime);
        data.createDataset();
        // Each row lacks one of its dates: row 1 has EMISSAO but no ENTRADA, row 2 the reverse.
        for (int i = 1; i <= 2; ++i) {
            data.append();
            data.fieldByName(QStringLiteral("NUMERO")).setAsInteger(i);
            if (i == 1)   // the second row's issue date stays NULL
                data.fieldByName(QStringLiteral("EMISSAO")).setAsDateTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
            else
                data.fieldByName(QStringLiteral("ENTRADA")).setAsDateTime(QDateTime(QDate(2026, 3, 2), QTime(7, 30)));
            data.post();
        }
    }

    // One part of the workbook (a zip package), read back with unzip.
    QString part(const QString& file, const QString& name)
    {
        QProcess unzip;
        // The -p option sends the part to standard output, so nothing is unpacked into the folder.
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, name});
        unzip.waitForFinished(10000);
        return QString::fromUtf8(unzip.readAllStandardOutput());
    }

    platform::db::MemTable data;
    korva::test::TempDir dir;
};

TEST_F(WriteSpreadsheet, DateMasksBecomeTheSheetsAndNullCellsStayEmpty)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is needed to read the workbook back";
    const QString file = dir.file(QStringLiteral("notas.xlsx"));
    // ENTRADA gets a mask of its own, while EMISSAO has none set here and is still expected as
    // dd/mm/yyyy.
    data.fieldByName(QStringLiteral("ENTRADA")).displayFormat = QStringLiteral("dd/mm/yyyy hh:nn");
    platform::files::writeSpreadsheet(file, data,
                                      {{QStringLiteral("NUMERO"), QStringLiteral("Nota"), {}},
                                       {QStringLiteral("EMISSAO"), {}, {}},
                                       {QStringLiteral("ENTRADA"), {}, {}}});
    const QString styles = part(file, QStringLiteral("xl/styles.xml"));
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"dd/mm/yyyy\""))) << styles.toStdString();
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"dd/mm/yyyy hh:mm\"")));   // "nn" minutes
    const QString sheet = part(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    // Titles take sheet row 1, so record 1 lies in row 2 and its EMISSAO in B2. Finding B2 also
    // proves that the sheet was read, without which the absence of B3 would mean nothing.
    EXPECT_TRUE(sheet.contains(QStringLiteral("r=\"B2\""))) << sheet.toStdString();
    EXPECT_FALSE(sheet.contains(QStringLiteral("r=\"B3\"")));   // NULL date: no cell
    EXPECT_TRUE(sheet.contains(QStringLiteral("r=\"A3\"")));
    // Text cells hold an index into the shared strings part, so the title is looked for there.
    EXPECT_TRUE(part(file, QStringLiteral("xl/sharedStrings.xml")).contains(QStringLiteral("Nota")));
}

TEST_F(WriteSpreadsheet, AFailedWriteLeavesTheOlderFileAndNoPartialOne)
{
    const QString existing = dir.file(QStringLiteral("existe.xlsx"));
    write(existing, "old");
    const QString inMissingFolder = dir.file(QStringLiteral("nao/existe.xlsx"));
    struct Case {
        const char* name;
        QString file;
        QList<SpreadsheetColumn> columns;
        QString message;   // how the std::runtime_error starts; empty: a db::Error for the field
    };
    const Case cases[] = {
        {"a field the dataset lacks", existing,
         {{QStringLiteral("NUMERO"), {}, {}}, {QStringLiteral("VALOR"), {}, {}}}, {}},
        {"a folder that does not exist", inMissingFolder, {{QStringLiteral("NUMERO"), {}, {}}},
         QStringLiteral("Erro ao gravar a planilha: ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            platform::files::writeSpreadsheet(c.file, data, c.columns);
            ADD_FAILURE() << "written";
        } catch (const platform::db::Error&) {
            // Each handler checks that the right case landed in it: one without an expected
            // message belongs here, one with a message in the handler below.
            EXPECT_TRUE(c.message.isEmpty());
        } catch (const std::runtime_error& e) {
            EXPECT_FALSE(c.message.isEmpty());
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(c.message)) << e.what();
        }
        EXPECT_FALSE(QFile::exists(c.file + QStringLiteral(".parcial")));
    }
    EXPECT_EQ(contents(existing), "old");
}

} // namespace
