// The support tool: dump, get and the refusal of unsupported documents.
#include "fiscal_documents/binding/Walk.h"
#include "fiscal_documents/FiscalDoc.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace {

// Drives the fiscal document tool through its command entry point, with its output and errors
// captured in memory, on XML fixtures and on small documents written to a temporary folder. Every
// test but the one on side effects goes through run(), which turns arguments into a status and two
// texts. Status 0 means the result was printed, 2 that the document was refused as unsupported,
// and 1 covers wrong usage, an unreadable file, an unknown path or an unreadable value.
std::string fixture(const std::string& name)
{
    return korva::test::sourceDir().toStdString() + "/tests/fiscal_documents/fixtures/" + name;
}

// Binary mode keeps the bytes as stored, so dumps compare exactly. A file that cannot be opened
// yields an empty string, not a failure.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Outcome {
    int status;
    std::string out, err;
};

Outcome run(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    const int status = fiscaldoc::run(args, out, err);
    return {status, out.str(), err.str()};
}

class FiscalDoc : public testing::Test {
protected:
    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = dir.file(QString::fromStdString(name)).toStdString();
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the tool opens the path.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    korva::test::TempDir dir;
};

TEST_F(FiscalDoc, DumpListsEveryValueReachedThroughTheTypedTree)
{
    for (const char* name : {"nfe400_completa", "cte300"}) {
        const Outcome r = run({"dump", fixture(std::string(name) + ".xml")});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, slurp(fixture(std::string(name) + ".dump"))) << name;
    }
}

TEST_F(FiscalDoc, DumpPlantsNothingInTheDocument)
{
    fiscal::TXMLDocument doc(slurp(fixture("nfe400_completa.xml")));
    doc.SetActive(true);
    // Taken after parsing, not from the file, so differences the parser itself makes in the text
    // do not count.
    const std::string before = doc.XML();
    const fiscal::ReaderInfo* reader = fiscaldoc::readerFor(doc);
    ASSERT_NE(reader, nullptr);
    int lines = 0;
    fiscal::DumpTree(*reader->bind(doc), [&](const std::string&, const std::string&) { ++lines; });
    // A walk that reached almost nothing would leave the document unchanged and pass the
    // comparison below.
    EXPECT_GT(lines, 200);
    // Reading an empty element gives it an empty text node, which serializes as <a></a>:
    // compare with empty elements written one way; no element or attribute may appear.
    const auto same = [](std::string xml) {
        // Group 2 holds the attributes and may not end in a slash, so a self-closed tag is never
        // taken for an opening one: <a x="1"></a> becomes <a x="1"/>.
        static const std::regex empty(R"(<([\w:]+)([^<>]*[^/<>])?></\1>)");
        return std::regex_replace(xml, empty, "<$1$2/>");
    };
    EXPECT_EQ(same(doc.XML()), same(before));
}

TEST_F(FiscalDoc, GetPrintsOneLinePerPathEmptyWhenAbsent)
{
    // Paths start below the root and count from zero, so det[1] is the second item and @versao
    // belongs to the root. Absent values still print an empty line, keeping seven lines for seven
    // paths.
    const Outcome r = run({"get", fixture("nfe400_completa.xml"), "NFe/infNFe/@Id", "NFe/infNFe/det[1]/prod/xProd",
                       "NFe/infNFe/det[7]/prod/xProd", "NFe/infNFe/dest/CPF", "NFe/infNFe/det[0]/prod/NVE[1]",
                       "@versao", "NFe/Signature/SignedInfo/Reference/Transforms/Transform[1]/XPath[0]"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "NFe41241111222333000181550010000012341123456784\nPERNIL SUINO <CONGELADO>\n\n\nAB0002\n"
                     "4.00\n/nfeProc\n");
    const Outcome c = run({"get", fixture("cte400.xml"), "CTe/infCte/dest/CPF", "CTe/infCte/vPrest/Comp[0]/vComp"});
    EXPECT_EQ(c.out, "12345678909\n\n");
}

TEST_F(FiscalDoc, PathThatNamesNoMemberIsAnError)
{
    // In order: an unknown name, a list without its index, a group instead of a value, a step
    // below an attribute, and an empty step.
    for (const char* path : {"NFe/infNFe/nada", "NFe/infNFe/det/prod", "NFe/infNFe/ide", "NFe/infNFe/@Id/x", "NFe//infNFe"}) {
        const Outcome r = run({"get", fixture("nfe400_completa.xml"), path});
        EXPECT_EQ(r.status, 1) << path;
        EXPECT_NE(r.err.find("não corresponde a nenhum membro"), std::string::npos) << r.err;
    }
}

struct Unsupported {
    const char* name;
    std::string text;
    const char* mention;
};

class FiscalDocRefuses : public FiscalDoc, public testing::WithParamInterface<Unsupported> {};

TEST_P(FiscalDocRefuses, WithStatus2AndAClearMessage)
{
    const Outcome r = run({"dump", write("doc.xml", GetParam().text)});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(GetParam().mention), std::string::npos) << r.err;
}

// Each name becomes the test's suffix, so it must be unique and alphanumeric. A missing version is
// reported as an empty one.
INSTANTIATE_TEST_SUITE_P(FiscalDoc, FiscalDocRefuses, testing::Values(
    Unsupported{"nfeOtherVersion", R"(<nfeProc xmlns="http://www.portalfiscal.inf.br/nfe" versao="9.99"/>)", "versão \"9.99\""},
    Unsupported{"cteOtherVersion", R"(<cteProc xmlns="http://www.portalfiscal.inf.br/cte" versao="0.01"/>)", "versão \"0.01\""},
    Unsupported{"nfeWithoutVersion", R"(<nfeProc xmlns="http://www.portalfiscal.inf.br/nfe"/>)", "versão \"\""},
    Unsupported{"bareNFe", R"(<NFe xmlns="http://www.portalfiscal.inf.br/nfe"/>)", "elemento raiz \"NFe\""},
    Unsupported{"noNamespace", R"(<nfeProc versao="4.00"/>)", "não é uma NF-e ou um CT-e processado"},
    Unsupported{"notXml", "isto nao e XML", "não é um XML válido"},
    Unsupported{"empty", "", "não é uma NF-e ou um CT-e processado"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FiscalDoc, UsageAndUnreadableFile)
{
    EXPECT_EQ(run({}).status, 1);
    EXPECT_EQ(run({"dump"}).status, 1);
    EXPECT_EQ(run({"list", "x"}).status, 1);
    const Outcome r = run({"dump", dir.file("nao-existe.xml").toStdString()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("não foi possível ler"), std::string::npos);
}

TEST_F(FiscalDoc, ValueThatCannotBeReadStopsTheDumpWithTheReason)
{
    // The XML is well formed and its version supported, but nNF holds both text and a child
    // element, so the failure comes from reading the value: status 1, not 2.
    const Outcome r = run({"dump", write("doc.xml", R"(<nfeProc xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><NFe><infNFe><ide><nNF>1<b/></nNF></ide></infNFe></NFe></nfeProc>)")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Element \"nNF\" does not contain a single text node"), std::string::npos) << r.err;
}

} // namespace
