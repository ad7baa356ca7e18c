/*
 * Runs whole reports over open datasets and compares the texts of the finished pages in order, so
 * a detail row under the wrong master shows up. Two ways of tying details to a master are covered:
 * a query whose parameter follows the master through a DataSource, and a memory table narrowed by
 * linkToMaster. In both, the datasets are opened, wrapped in a DatasetPipeline and registered in
 * the Report under the names its data levels use.
 */
#include "platform/db/Database.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/report/DatasetPipeline.h"
#include "platform/report/Report.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace platform::report;
namespace db = platform::db;

namespace {

// Joins the texts of all pages into one list, so the expected values don't depend on where a page
// breaks.
QStringList pipelineTexts(const Document& doc)
{
    QStringList out;
    for (const Page& p : doc.pages)
        out << p.texts();
    return out;
}

// Invoices with their items: the detail query reopens for each invoice through its data
// source, as the print windows bind them.
class ReportOnDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->setFile(dir.file("dados.db"));
        // The queries are given no database, so this one must be open before the first of them
        // runs.
        database->open();
        // Written with Oracle's types and TO_DATE, which the database layer has to translate for
        // SQLite. Invoice 1 gets two items and invoice 2 one, so a detail that failed to reopen
        // would show.
        for (const char* sql : {
                 "CREATE TABLE nota (SEQ NUMBER(10), NOTA VARCHAR2(10), VALOR NUMBER(15,2), ENTRADA DATE)",
                 "CREATE TABLE item (SEQ NUMBER(10), DESCRICAO VARCHAR2(40))",
                 "INSERT INTO nota VALUES (1, '000123', 1500.5, TO_DATE('10/02/2026', 'DD/MM/YYYY'))",
                 "INSERT INTO nota VALUES (2, '000124', 80, TO_DATE('11/02/2026', 'DD/MM/YYYY'))",
                 "INSERT INTO item VALUES (1, 'Boi gordo')",
                 "INSERT INTO item VALUES (1, 'Vaca gorda')",
                 "INSERT INTO item VALUES (2, 'Sal mineral')"})
            db::Query(QString::fromUtf8(sql)).execSQL();
    }

    // Declared before database so that it is destroyed after it: the database goes first, then the
    // folder that holds its file.
    korva::test::TempDir dir;
    std::unique_ptr<db::Database> database;
};

} // namespace

TEST_F(ReportOnDatabase, MasterAndDetailQueriesFeedTheBands)
{
    db::Query notas("SELECT SEQ, NOTA, VALOR, ENTRADA FROM nota ORDER BY SEQ");
    notas.open();
    // The mask uses a comma for thousands and a point for decimals, but the output follows
    // Brazilian usage: 1500.5 prints as 1.500,50 and 80 as 80,00.
    notas.fieldByName("VALOR").displayFormat = "###,###,##0.00";
    db::DataSource dsNotas(&notas);
    db::Query itens("SELECT DESCRICAO FROM item WHERE SEQ = :SEQ ORDER BY DESCRICAO");
    // The :SEQ parameter takes its value from the master's field of the same name, so moving to
    // invoice 2 brings its items.
    itens.setDataSource(&dsNotas);
    itens.open();

    DatasetPipeline pNotas(notas);
    DatasetPipeline pItens(itens);
    Report r;
    // The report receives pointers, so the pipelines and the datasets beneath them must outlive
    // run.
    r.setPipeline("Q_Nota", &pNotas);
    r.setPipeline("Q_Item", &pItens);
    r.data.pipeline = "Q_Nota";
    r.data.detail.height = 6;
    r.data.detail.add(Element::dataText("Nota", "NOTA", {0, 0, 30, 5}));
    r.data.detail.add(Element::dataText("Valor", "VALOR", {35, 0, 30, 5}));   // the field's format
    r.data.detail.add(Element::dataText("Entrada", "ENTRADA", {70, 0, 30, 5}));
    DataLevel sub;
    sub.pipeline = "Q_Item";
    sub.detail.height = 5;
    sub.detail.add(Element::dataText("Item", "DESCRICAO", {10, 0, 60, 4}));
    r.data.subDetails.push_back(std::move(sub));

    EXPECT_EQ(pipelineTexts(r.run()), (QStringList{"000123", "1.500,50", "10/02/2026", "Boi gordo", "Vaca gorda",
                                             "000124", "80,00", "11/02/2026", "Sal mineral"}));
}

TEST(DatasetPipelineLink, MemoryTableDetailFollowsItsMasterByFilter)
{
    db::MemTable master;
    master.addFieldDef("CODIGO", db::FieldKind::Integer);
    master.addFieldDef("NOME", db::FieldKind::Text, 30);
    master.open();
    db::MemTable detail;
    detail.addFieldDef("CODIGO", db::FieldKind::Integer);
    detail.addFieldDef("TITULO", db::FieldKind::Text, 30);
    detail.open();
    for (auto [code, name] : {std::pair{1, "Alfa"}, std::pair{2, "Beta"}}) {
        master.append();
        master["CODIGO"].setAsInteger(code);
        master["NOME"].setAsString(name);
        master.post();
    }
    // The rows go in as 2, 1, 2, out of master order, so the right grouping can't come from their
    // position.
    for (auto [code, title] : {std::pair{2, "T-20"}, std::pair{1, "T-10"}, std::pair{2, "T-21"}}) {
        detail.append();
        detail["CODIGO"].setAsInteger(code);
        detail["TITULO"].setAsString(title);
        detail.post();
    }
    DatasetPipeline pMaster(master);
    DatasetPipeline pDetail(detail);
    // Ties the tables by CODIGO: Alfa, code 1, prints T-10, and Beta, code 2, prints T-20 and T-21
    // in the order they were added.
    pDetail.linkToMaster("CODIGO", "CODIGO");
    Report r;
    r.setPipeline("Fornecedor", &pMaster);
    r.setPipeline("Titulo", &pDetail);
    r.data.pipeline = "Fornecedor";
    r.data.detail.height = 5;
    r.data.detail.add(Element::dataText("Nome", "NOME", {0, 0, 30, 4}));
    DataLevel sub;
    sub.pipeline = "Titulo";
    sub.detail.height = 5;
    sub.detail.add(Element::dataText("Titulo", "TITULO", {10, 0, 30, 4}));
    r.data.subDetails.push_back(std::move(sub));
    EXPECT_EQ(pipelineTexts(r.run()), (QStringList{"Alfa", "T-10", "Beta", "T-20", "T-21"}));
}
