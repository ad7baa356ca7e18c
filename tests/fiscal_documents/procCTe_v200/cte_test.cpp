// CT-e reader (layout 2.00 tree) on CT-e 3.00 and 4.00 documents.
#include "fiscal_documents/procCTe_v200/procCTe_v200.h"
#include "tests/fiscal_documents/support/ReaderFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace procCTe_v200;

// Binds a text on construction and keeps the document (doc) and its cteProc element (root)
// together for the length of a test. Tests that expect the binding itself to fail call GetcteProc
// directly instead.
struct Cte : readerfixture::Processed<&GetcteProc> {
    // Not activated: the list window leaves activation to the binding.
    explicit Cte(std::string text) : Processed(std::move(text), {.activate = false}) {}
    // The chain needs no null checks: a group the document lacks comes back as an empty element,
    // as the empty-document test at the end of this file shows.
    IXMLInfCte* inf() { return root->Get_CTe()->Get_infCte(); }
};

using readerfixture::errorOf;

// One fixture file and the texts expected from it. They are compared as strings, so leading zeros,
// decimals and time zone offsets must match the file exactly.
struct PathCase {
    std::string fixture;
    // The rows fill these fields by position and they share one type, so two swapped values still
    // compile; keep the rows in this order. Of destCnpj and destCpf, each row leaves empty the one
    // its document does not carry.
    std::string version, key, nCT, serie, dhEmi, cfop, cMunIni, ufIni, cMunFim, ufFim, emitCnpj, destCnpj, destCpf, vTPrest;
};

// Carries no state of its own; each test loads its document from the row.
class CteHeader : public testing::TestWithParam<PathCase> {};

// Checks the header fields against a row, for a recipient identified by CNPJ in one and by CPF in
// the other.
TEST_P(CteHeader, ReadsThePathsOfTheImport)
{
    const PathCase& c = GetParam();
    Cte t(readerfixture::load("fixtures", c.fixture));   // the list window leaves activation to the binding
    auto* inf = t.inf();
    EXPECT_EQ(t.root->Get_versao(), c.version);
    EXPECT_EQ(inf->Get_Id(), c.key);
    // The Id is the prefix "CTe" (3 characters) followed by the 44 digits of the key, which makes
    // 47.
    EXPECT_EQ(inf->Get_Id().size(), 47u);
    // The number comes back as ide writes it, without padding: "98765", while the key of the same
    // document carries it as 000098765 and series 2 as 002.
    EXPECT_EQ(inf->Get_ide()->Get_nCT(), c.nCT);
    EXPECT_EQ(inf->Get_ide()->Get_serie(), c.serie);
    EXPECT_EQ(inf->Get_ide()->Get_dhEmi(), c.dhEmi);
    EXPECT_EQ(inf->Get_ide()->Get_CFOP(), c.cfop);
    EXPECT_EQ(inf->Get_ide()->Get_cMunIni(), c.cMunIni);
    EXPECT_EQ(inf->Get_ide()->Get_UFIni(), c.ufIni);
    EXPECT_EQ(inf->Get_ide()->Get_cMunFim(), c.cMunFim);
    EXPECT_EQ(inf->Get_ide()->Get_UFFim(), c.ufFim);
    EXPECT_EQ(inf->Get_emit()->Get_CNPJ(), c.emitCnpj);
    EXPECT_EQ(inf->Get_dest()->Get_CNPJ(), c.destCnpj);
    // The alternative a document does not use must read as an empty text and not fail: the CPF in
    // the 3.00 row, the CNPJ in the 4.00 row.
    EXPECT_EQ(inf->Get_dest()->Get_CPF(), c.destCpf);
    EXPECT_EQ(inf->Get_vPrest()->Get_vTPrest(), c.vTPrest);
    EXPECT_EQ(inf->Get_ide()->Get_toma03()->Get_toma(), "");   // toma3 in the newer layouts
}

// The test name is the first six characters of the file name, such as "cte300", which drops the
// dot that GoogleTest does not accept. A further fixture needs a different six-character start, or
// two tests would share a name.
INSTANTIATE_TEST_SUITE_P(CTe, CteHeader, testing::Values(
    PathCase{"cte300.xml", "3.00", "CTe35250277888999000181570020000987651112233441", "98765", "2",
             "2025-02-10T08:30:00-03:00", "6352", "3550308", "SP", "4106902", "PR", "77888999000181",
             "11222333000181", "", "3250.00"},
    PathCase{"cte400.xml", "4.00", "CTe41241177888999000181570010000043211876543216", "4321", "1",
             "2024-11-20T14:00:00-03:00", "5353", "4106902", "PR", "4119905", "PR", "77888999000181",
             "", "12345678909", "480.50"}),
    [](const auto& info) { return info.param.fixture.substr(0, 6); });

TEST(CTe, ComponentsIcmsAndTakerOfTheLayout300Document)
{
    Cte t(readerfixture::load("fixtures", "cte300.xml"));
    auto* inf = t.inf();
    auto* comp = inf->Get_vPrest()->Get_Comp();
    // Stops the test on a wrong count, since the reads below index up to 2 and an index past the
    // end raises an error.
    ASSERT_EQ(comp->Count(), 3);
    EXPECT_EQ(comp->Get_Item(0)->Get_xNome(), "FRETE PESO");
    EXPECT_EQ(comp->Get_Item(2)->Get_vComp(), "300.00");
    auto* icms = inf->Get_imp()->Get_ICMS();
    // ICMS00 is not the group in this document, so its CST is empty; the code "20" comes from
    // ICMS20, the group that is present.
    EXPECT_EQ(icms->Get_ICMS00()->Get_CST(), "");
    EXPECT_EQ(icms->Get_ICMS20()->Get_CST(), "20");
    EXPECT_EQ(icms->Get_ICMS20()->Get_pRedBC(), "20.00");
    EXPECT_EQ(icms->Get_ICMS20()->Get_vICMS(), "312.00");
    // Get_toma03 looks for another tag, so toma3 is reached by its node name through the untyped
    // child list.
    EXPECT_EQ(inf->Get_ide()->ChildNodes().FindNode("toma3")->ChildNodes()["toma"]->Text(), "3");
    EXPECT_EQ(inf->Get_compl()->Get_ObsCont()->Get_xTexto(), "-18C");
}

TEST(CTe, TransportedDocumentsBillingAndPreviousDocuments)
{
    Cte t(readerfixture::load("fixtures", "cte300.xml"));
    auto* norm = t.inf()->Get_infCTeNorm();
    auto* infDoc = norm->Get_infDoc();
    // the import walks infDoc by name from the first infNF and from the first infNFe
    fiscal::TXMLNode* nf = infDoc->ChildNodes().FindNode("infNF");
    // FindNode gives null when no child has the name, and the lines below dereference the result.
    ASSERT_NE(nf, nullptr);
    EXPECT_EQ(nf->ChildNodes()["nDoc"]->Text(), "5501");
    EXPECT_EQ(nf->ChildNodes()["vNF"]->Text(), "8000.00");
    std::string keys;
    // NextSibling moves to the following node whatever its name. The exact text expected below,
    // with a space after each key, thus also shows that nothing but the two infNFe nodes follows
    // the first one.
    for (fiscal::TXMLNode* n = infDoc->ChildNodes().FindNode("infNFe"); n; n = n->NextSibling())
        keys += n->ChildNodes()["chave"]->Text() + " ";
    EXPECT_EQ(keys, "35250224681357000140550010000005551555544447 35250224681357000140550010000005561555544440 ");
    // The typed list must agree with the walk by name, and must not count the infNF that shares
    // the same parent.
    EXPECT_EQ(infDoc->Get_infNFe()->Count(), 2);
    EXPECT_EQ(infDoc->Get_infNF()->Get_Item(0)->Get_dEmi(), "2025-02-09");

    EXPECT_EQ(norm->Get_cobr()->Get_fat()->Get_vOrig(), "3250.00");
    ASSERT_EQ(norm->Get_cobr()->Get_dup()->Count(), 2);
    EXPECT_EQ(norm->Get_cobr()->Get_dup()->Get_Item(1)->Get_dVenc(), "2025-04-10");

    auto* docAnt = norm->Get_docAnt();
    // docAnt acts as the list itself: it has Count() and an indexed Get_emiDocAnt, with no
    // separate list object in between.
    ASSERT_EQ(docAnt->Count(), 2);
    EXPECT_EQ(docAnt->Get_emiDocAnt(1)->Get_xNome(), "Carnes e Derivados Vale Verde S/A");
    // Three nested zero-based lists: first issuer, first idDocAnt, first electronic document. The
    // second issuer, read below, has a paper document instead, so both kinds are covered.
    EXPECT_EQ(docAnt->Get_emiDocAnt(0)->Get_idDocAnt()->Get_Item(0)->Get_idDocAntEle()->Get_Item(0)->Get_chave(),
              "35250213579246000101570010000000011000000010");
    EXPECT_EQ(docAnt->Get_emiDocAnt(1)->Get_idDocAnt()->Get_Item(0)->Get_idDocAntPap()->Get_Item(0)->Get_nDoc(), "88");
    // With two issuers the valid indexes are 0 and 1, so 2 is the first one refused, and the
    // message names the index.
    EXPECT_EQ(errorOf([&] { docAnt->Get_emiDocAnt(2); }), "List index out of bounds (2)");

    EXPECT_EQ(norm->Get_infModal()->Get_versaoModal(), "3.00");
    EXPECT_EQ(norm->Get_infCarga()->Get_infQ()->Get_Item(0)->Get_qCarga(), "4200.0000");
    // Both groups are read from infCte, beside infCTeNorm, and this document has neither, so their
    // fields are empty.
    EXPECT_EQ(t.inf()->Get_infCteComp()->Get_chave(), "");
    EXPECT_EQ(t.inf()->Get_infCteAnu()->Get_chCte(), "");
}

TEST(CTe, ProtocolAndSignature)
{
    Cte t(readerfixture::load("fixtures", "cte300.xml"));
    auto* prot = t.root->Get_protCTe();
    EXPECT_EQ(prot->Get_versao(), "3.00");
    EXPECT_EQ(prot->Get_infProt()->Get_cStat(), "100");
    EXPECT_EQ(prot->Get_infProt()->Get_nProt(), "135250000098765");
    // The protocol holds the bare 44 digits, without the "CTe" prefix that the Id of infCte
    // carries.
    EXPECT_EQ(prot->Get_infProt()->Get_chCTe(), "35250277888999000181570020000987651112233441");
    EXPECT_EQ(prot->Get_infProt()->Get_dhRecbto(), "2025-02-10T08:31:12-03:00");
    EXPECT_EQ(prot->Get_infProt()->Get_xMotivo(), "Autorizado o uso do CT-e");
    auto* sig = t.root->Get_CTe()->Get_Signature();
    EXPECT_EQ(sig->Get_KeyInfo()->Get_X509Data()->Get_X509Certificate(), "Q2VydGlmaWNhZG9DVEU=");
    EXPECT_EQ(sig->Get_SignedInfo()->Get_Reference()->Get_Transforms()->Count(), 2);
}

TEST(CTe, PrefixedLayout400WithoutComponentsAndWithTheNewTaker)
{
    Cte t(readerfixture::load("fixtures", "cte400.xml"));
    auto* inf = t.inf();
    EXPECT_EQ(inf->Get_vPrest()->Get_Comp()->Count(), 0);
    EXPECT_EQ(inf->Get_ide()->Get_toma4()->Get_CNPJ(), "13579246000101");
    EXPECT_EQ(inf->Get_imp()->Get_ICMS()->Get_ICMS00()->Get_pICMS(), "19.50");
    EXPECT_EQ(inf->Get_infCTeNorm()->Get_infDoc()->Get_infNFe()->Get_Item(0)->Get_chave(),
              "41241111222333000181550010000012341123456784");
    // a created element takes the prefix of its parent
    inf->Get_dest()->Get_IE();
    // Get_IE() above is called for its effect: dest has no IE, so reading it adds an empty one
    // after xNome. The search covers the two existing neighbours as well, which fixes the place of
    // the new element along with its prefix.
    EXPECT_NE(t.doc.XML().find("<cte:CPF>12345678909</cte:CPF><cte:xNome>Joao da Silva</cte:xNome><cte:IE></cte:IE>"),
              std::string::npos);
}

TEST(CTe, OnlyAProcessedCteBinds)
{
    // Near misses of the expected root: the right namespace on a bare CTe, another name and
    // namespace, and the right name with no namespace. Name and namespace must therefore both
    // match.
    for (const char* other : {R"(<CTe xmlns="http://www.portalfiscal.inf.br/cte"><infCte/></CTe>)",
                              R"(<nfeProc xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"/>)",
                              R"(<cteProc versao="3.00"/>)"}) {
        fiscal::TXMLDocument d(other);
        EXPECT_EQ(errorOf([&] { GetcteProc(d); }), "Interface not supported") << other;
    }
    // A document with no text is accepted, unlike one with a wrong root: binding creates the
    // cteProc in the CT-e namespace, and the getters below it answer with empty texts and a count
    // of 0.
    fiscal::TXMLDocument empty;
    auto* root = GetcteProc(empty);
    EXPECT_EQ(root->Get_versao(), "");
    EXPECT_EQ(root->NamespaceURI(), "http://www.portalfiscal.inf.br/cte");
    EXPECT_EQ(root->Get_CTe()->Get_infCte()->Get_vPrest()->Get_Comp()->Count(), 0);
    // The text leaves both elements open, yet constructing the document stands outside
    // EXPECT_THROW: the parse error is expected from the binding, not from the constructor.
    fiscal::TXMLDocument broken("<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\"><CTe>");
    EXPECT_THROW(GetcteProc(broken), fiscal::XmlParseError);
}

} // namespace
