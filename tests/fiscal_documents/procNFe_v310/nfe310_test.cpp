// NF-e 3.10 reader, read as the second-generation supplier import reads it.
#include "fiscal_documents/FiscalDoc.h"
#include "fiscal_documents/procNFe_v310/procNFe_v310.h"
#include "fiscal_documents/procNFe_v400/procNFe_v400.h"
#include "tests/fiscal_documents/support/ReaderFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <type_traits>

namespace {

using namespace procNFe_v310;

// Builders below splice this namespace into their documents, and
// EmptyDocumentBindsToANewProcessedNFe compares a newly made root with it. RefusedRoot shows the
// binding depends on it: an nfeProc under another namespace, or under none, is not accepted.
const char* const kNs = "http://www.portalfiscal.inf.br/nfe";

std::string fixture(const std::string& name)
{
    return readerfixture::load("procNFe_v310/fixtures", name);
}

// A compact processed NF-e 3.10 whose infNFe holds body.
std::string nfe(const std::string& body)
{
    // The quote before the closing bracket of the first raw literal opens the xmlns value, and the
    // quote at the start of the second closes it, so kNs lands between them. body goes straight
    // under infNFe with no whitespace around it, and groups it leaves out are absent, which lets
    // childNames comparisons start from exactly what the caller wrote.
    return std::string(R"(<nfeProc xmlns=")") + kNs + R"(" versao="3.10"><NFe><infNFe versao="3.10" Id="NFe35150676543210000198550020000043211876543216">)"
        + body + "</infNFe></NFe></nfeProc>";
}

// The fixture base is bound to this reader's GetnfeProc, so root has the 3.10 type. The inherited
// constructors take the XML text, and the tests reach the document behind the tree as doc.
struct Nfe : readerfixture::Processed<&GetnfeProc> {
    using Processed::Processed;
    // Goes through the typed accessors from the root each time, so a test can call it repeatedly
    // instead of keeping the pointer.
    IXMLInfNFe* inf() { return root->Get_NFe()->Get_infNFe(); }
};

using readerfixture::childNames;
using readerfixture::errorOf;

// The ICMS situation of an item as the import finds it: the first situation whose code
// reads non-empty, in its fixed order, ICMSSN900 without a test when none does.
std::string icmsSituation(IXMLICMS* icms)
{
    // Probing changes the tree: situations asked for and not found are appended to icms. Call this
    // before a childNames check that expects them. The code may be empty, so an item without a
    // situation gives "ICMSSN900:" with nothing after the colon.
    const auto [name, code] = readerfixture::firstIcmsSituation(icms);
    return name + ":" + code;
}

// --- header and parties ------------------------------------------------------------------

TEST(NFe310, HeaderWithPaymentIndicatorAndReferencedDocuments)
{
    Nfe n(fixture("nfe310_completa.xml"));
    auto* inf = n.inf();
    EXPECT_EQ(n.root->Get_versao(), "3.10");
    EXPECT_EQ(inf->Get_versao(), "3.10");
    EXPECT_EQ(inf->Get_Id(), "NFe35150676543210000198550020000043211876543216");
    auto* ide = inf->Get_ide();
    EXPECT_EQ(ide->Get_indPag(), "1");
    EXPECT_EQ(ide->Get_mod(), "55");
    EXPECT_EQ(ide->Get_serie(), "2");
    EXPECT_EQ(ide->Get_nNF(), "4321");
    EXPECT_EQ(ide->Get_dhEmi(), "2015-06-18T08:30:00-03:00");   // date, time and offset together
    EXPECT_EQ(ide->Get_dhSaiEnt(), "2015-06-18T14:00:00-03:00");
    EXPECT_EQ(ide->Get_dhCont(), "");

    auto* refs = ide->Get_NFref();
    // A fatal check, because Get_Item throws for an index past the end and the lines below index
    // up to 2.
    ASSERT_EQ(refs->Count(), 3);
    EXPECT_EQ(refs->Get_Item(0)->Get_refNFe(), "35150576543210000198550020000041001112233448");
    EXPECT_EQ(refs->Get_Item(1)->Get_refNF()->Get_mod(), "01");   // each class reads its own mod
    EXPECT_EQ(refs->Get_Item(1)->Get_refNF()->Get_AAMM(), "1504");
    EXPECT_EQ(refs->Get_Item(2)->Get_refECF()->Get_mod(), "2D");
    EXPECT_EQ(refs->Get_Item(2)->Get_refECF()->Get_nCOO(), "000123");
    // the alternatives an item does not carry read empty and are added to it in memory
    auto* first = refs->Get_Item(0);
    EXPECT_EQ(first->Get_refCTe(), "");
    EXPECT_EQ(first->Get_refNFP()->Get_CPF(), "");
    // refNFe comes from the document; refCTe and refNFP follow in the order the two reads above
    // asked for them. refNF and refECF are missing because nobody asked this item for them, and
    // the CPF created by the second read sits under refNFP, not here.
    EXPECT_EQ(childNames(first), "refNFe refCTe refNFP ");
    // The appended nodes went inside the first item, so the list of NFref elements has not grown.
    EXPECT_EQ(refs->Count(), 3);
    // Valid indices run from 0 to 2, so 3 is the first one past the end; the message carries the
    // index that was asked for.
    EXPECT_EQ(errorOf([&] { refs->Get_Item(3); }), "List index out of bounds (3)");
}

TEST(NFe310, PartiesPlacesAndTheFirstAuthorisedReader)
{
    Nfe n(fixture("nfe310_completa.xml"));
    auto* inf = n.inf();
    EXPECT_EQ(inf->Get_emit()->Get_CNPJ(), "76543210000198");
    EXPECT_EQ(inf->Get_emit()->Get_enderEmit()->Get_fone(), "1133334444");
    EXPECT_EQ(inf->Get_emit()->Get_enderEmit()->Get_CEP(), "01001000");   // leading zero kept
    EXPECT_EQ(inf->Get_dest()->Get_CNPJ(), "22334455000186");
    EXPECT_EQ(inf->Get_dest()->Get_enderDest()->Get_xMun(), "Curitiba");
    EXPECT_EQ(inf->Get_retirada()->Get_xMun(), "Santos");
    EXPECT_EQ(inf->Get_entrega()->Get_xMun(), "");            // absent: an empty node of the same class
    EXPECT_EQ(inf->Get_autXML()->Get_CNPJ(), "99887766000105");   // the first of two
    EXPECT_EQ(inf->Get_avulsa()->Get_xOrgao(), "");
}

// One way of identifying the recipient per case: one of the three expected readings is filled and
// the other two are empty.
struct PartyCase {
    const char* name;
    std::string dest;
    std::string cnpj, cpf, estrangeiro;
    // The test also reads idEstrangeiro before it compares, which is why that tag closes the list
    // in the first two cases.
    std::string childrenAfter;   // element children of dest after reading CNPJ then CPF
};

class Party : public testing::TestWithParam<PartyCase> {};

TEST_P(Party, CnpjThenCpfAsTheImportReadsThem)
{
    const PartyCase& c = GetParam();
    Nfe n(nfe("<dest>" + c.dest + "</dest>"));
    auto* dest = n.inf()->Get_dest();
    // The order of these three reads decides the order of the appended nodes. For byCpf the group
    // starts as CPF xNome; reading CNPJ appends it, reading CPF finds the one present, and reading
    // idEstrangeiro appends it, giving "CPF xNome CNPJ idEstrangeiro ".
    EXPECT_EQ(dest->Get_CNPJ(), c.cnpj);
    EXPECT_EQ(dest->Get_CPF(), c.cpf);
    EXPECT_EQ(dest->Get_idEstrangeiro(), c.estrangeiro);
    EXPECT_EQ(childNames(dest), c.childrenAfter);
}

// The lambda at the end turns the name field into the test name suffix, so names must be unique
// within the suite and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(NFe310, Party, testing::Values(
    PartyCase{"byCnpj", "<CNPJ>22334455000186</CNPJ><xNome>A</xNome>", "22334455000186", "", "",
              "CNPJ xNome CPF idEstrangeiro "},
    PartyCase{"byCpf", "<CPF>98765432100</CPF><xNome>B</xNome>", "", "98765432100", "",
              "CPF xNome CNPJ idEstrangeiro "},
    PartyCase{"foreign", "<idEstrangeiro>PY-88112</idEstrangeiro><xNome>C</xNome>", "", "", "PY-88112",
              "idEstrangeiro xNome CNPJ CPF "}),
    [](const auto& info) { return std::string(info.param.name); });

// --- items ---------------------------------------------------------------------------------

TEST(NFe310, ItemsInDocumentOrderWithProductValuesUnchanged)
{
    Nfe n(fixture("nfe310_completa.xml"));
    auto* det = n.inf()->Get_det();
    ASSERT_EQ(det->Count(), 3);
    // Get_Item takes a position counted from 0, while nItem is the number written in the document.
    // Position 1 therefore holds the item numbered 3, and later tests that say Get_Item(2) mean
    // the item numbered 2.
    EXPECT_EQ(det->Get_Item(0)->Get_nItem(), "1");
    EXPECT_EQ(det->Get_Item(1)->Get_nItem(), "3");   // document order, not nItem order
    EXPECT_EQ(det->Get_Item(2)->Get_nItem(), "2");
    auto* p0 = det->Get_Item(0)->Get_prod();
    EXPECT_EQ(p0->Get_cProd(), "BOV-210");
    EXPECT_EQ(p0->Get_xProd(), "CARNE BOVINA TRASEIRO RESFRIADO");
    EXPECT_EQ(p0->Get_CFOP(), "6101");
    EXPECT_EQ(p0->Get_uCom(), "KG");
    // Values are compared as text, so trailing zeros count: "980.25" would fail here. The figures
    // agree with one another, as 980.2500 times 21.4000000000 is 20977.35, but the test compares
    // them separately and calculates nothing.
    EXPECT_EQ(p0->Get_qCom(), "980.2500");
    EXPECT_EQ(p0->Get_vUnCom(), "21.4000000000");
    EXPECT_EQ(p0->Get_vProd(), "20977.35");
    EXPECT_EQ(p0->Get_vFrete(), "210.00");
    EXPECT_EQ(p0->Get_vDesc(), "77.35");
    // A written zero stays "0.00", whereas the freight of the next item reads as empty text. Code
    // that converts these strings to numbers has to handle both.
    EXPECT_EQ(p0->Get_vOutro(), "0.00");
    EXPECT_EQ(p0->Get_xPed(), "PED-9034");
    EXPECT_EQ(p0->Get_cEAN(), "");
    // The two spaces at either end belong to the expected value: the reader does not trim text.
    EXPECT_EQ(det->Get_Item(0)->Get_infAdProd(), "  Produto inspecionado SIF 0042  ");
    auto* p1 = det->Get_Item(1)->Get_prod();
    EXPECT_EQ(p1->Get_xProd(), "CAIXA PAPELAO <REFORCADA>");   // CDATA
    EXPECT_EQ(p1->Get_vFrete(), "");
    EXPECT_EQ(p1->Get_xPed(), "");
    EXPECT_EQ(det->Get_Item(2)->Get_prod()->Get_vOutro(), "12.30");
}

TEST(NFe310, MedicineBatchesAndNveCodesAreListsInDocumentOrder)
{
    Nfe n(fixture("nfe310_completa.xml"));
    auto* prod = n.inf()->Get_det()->Get_Item(0)->Get_prod();
    auto* med = prod->Get_med();
    // Batches are a list in this layout, so they are reached by index after a fatal count check,
    // while the import declaration of the same product is a single member.
    ASSERT_EQ(med->Count(), 3);
    EXPECT_EQ(med->Get_Item(0)->Get_nLote(), "VET-01");
    EXPECT_EQ(med->Get_Item(2)->Get_nLote(), "VET-03");
    EXPECT_EQ(med->Get_Item(2)->Get_qLote(), "5.500");
    EXPECT_EQ(med->Get_Item(2)->Get_dVal(), "2016-03-10");
    EXPECT_EQ(med->Get_Item(1)->Get_vPMC(), "35.90");
    // This compares pointers, not contents: asking again must give back the existing list and not
    // build a second one over the same elements.
    EXPECT_EQ(prod->Get_med(), med);   // the same list object at every read
    auto* nve = prod->Get_NVE();
    ASSERT_EQ(nve->Count(), 2);
    // Items of this list are the code texts themselves; there is no node with accessors in between
    // as there is for a batch.
    EXPECT_EQ(nve->Get_Item(0), "AA0001");
    EXPECT_EQ(nve->Get_Item(1), "AB0002");

    auto* other = n.inf()->Get_det()->Get_Item(1)->Get_prod();
    // A product without batches still gives a list object, with a count of 0, so callers can loop
    // without a null check. Indexing it fails even at 0, as the check below shows.
    EXPECT_EQ(other->Get_med()->Count(), 0);
    EXPECT_EQ(other->Get_NVE()->Count(), 0);
    EXPECT_EQ(errorOf([&] { other->Get_med()->Get_Item(0); }), "List index out of bounds (0)");

    // an empty NVE code reads as empty text, like an empty text member
    Nfe empty(nfe(R"(<det nItem="1"><prod><NVE/><NVE>AC0003</NVE></prod></det>)"));
    auto* codes = empty.inf()->Get_det()->Get_Item(0)->Get_prod()->Get_NVE();
    // The empty element keeps its place in the list. If it were skipped, AC0003 would move to
    // index 0 and the count would be 1.
    ASSERT_EQ(codes->Count(), 2);
    EXPECT_EQ(codes->Get_Item(0), "");
    EXPECT_EQ(codes->Get_Item(1), "AC0003");
}

TEST(NFe310, ImportDeclarationGivesTheFirstDeclarationAndItsFirstAddition)
{
    Nfe n(fixture("nfe310_completa.xml"));
    // Both DI and adi are single members here, so no index appears in the chain; further
    // declarations or additions cannot be reached through these two accessors.
    auto* di = n.inf()->Get_det()->Get_Item(0)->Get_prod()->Get_DI();
    EXPECT_EQ(di->Get_nDI(), "1501234567");
    EXPECT_EQ(di->Get_vAFRMM(), "130.00");
    EXPECT_EQ(di->Get_adi()->Get_cFabricante(), "FAB-A");
}

TEST(NFe310, VehicleProductLeavesTheOtherProductGroupsEmpty)
{
    Nfe n(fixture("nfe310_completa.xml"));
    auto* prod = n.inf()->Get_det()->Get_Item(2)->Get_prod();
    EXPECT_EQ(prod->Get_veicProd()->Get_chassi(), "9BWZZZ377VT004251");
    EXPECT_EQ(prod->Get_veicProd()->Get_pesoB(), "8000.0000");
    // Chains through groups the item does not have work because the accessors hand back an empty
    // node instead of null; the leaf then reads as empty text.
    EXPECT_EQ(prod->Get_comb()->Get_cProdANP(), "");
    EXPECT_EQ(prod->Get_comb()->Get_CIDE()->Get_vCIDE(), "");   // fuel without CIDE: an empty node
    EXPECT_EQ(prod->Get_med()->Count(), 0);
    EXPECT_EQ(prod->Get_arma()->Count(), 0);
    EXPECT_EQ(prod->Get_nRECOPI(), "");
}

// --- item taxes ----------------------------------------------------------------------------

TEST(NFe310, IcmsSituationOfEachItemAsTheImportProbesIt)
{
    Nfe n(fixture("nfe310_completa.xml"));
    auto* det = n.inf()->Get_det();
    auto* icms0 = det->Get_Item(0)->Get_imposto()->Get_ICMS();
    EXPECT_EQ(icmsSituation(icms0), "ICMS00:00");
    // The base matches the product values read earlier: 20977.35 plus freight 210.00 less discount
    // 77.35 is 21110.00, and 12.00 percent of that is 2533.20.
    EXPECT_EQ(icms0->Get_ICMS00()->Get_vBC(), "21110.00");
    EXPECT_EQ(icms0->Get_ICMS00()->Get_pICMS(), "12.00");
    EXPECT_EQ(icms0->Get_ICMS00()->Get_vICMS(), "2533.20");

    auto* icms2 = det->Get_Item(2)->Get_imposto()->Get_ICMS();
    // The part before the colon is the group's tag and the part after it is the CST inside, and
    // the two can differ: here group ICMS40 carries code 41.
    EXPECT_EQ(icmsSituation(icms2), "ICMS40:41");
    EXPECT_EQ(icms2->Get_ICMS40()->Get_vICMSDeson(), "30000.00");
    // ICMS40 was in the document, and the four situations probed before it were appended. The
    // probe stopped at ICMS40, so ICMS51 and those after it were not created.
    EXPECT_EQ(childNames(icms2), "ICMS40 ICMS00 ICMS10 ICMS20 ICMS30 ");

    // Simplified regime: every situation probed before ICMSSN500 is appended, empty,
    // with its empty code; ICMSPart, ICMSST and ICMSSN900 are never asked for.
    auto* icms1 = det->Get_Item(1)->Get_imposto()->Get_ICMS();
    EXPECT_EQ(icmsSituation(icms1), "ICMSSN500:500");
    EXPECT_EQ(childNames(icms1), "ICMSSN500 ICMS00 ICMS10 ICMS20 ICMS30 ICMS40 ICMS51 ICMS60 ICMS70 ICMS90 "
                                 "ICMSSN101 ICMSSN102 ICMSSN201 ICMSSN202 ");
    // An appended situation holds just the code the probe read: CST in the ordinary groups, CSOSN
    // in the simplified ones. Asking for ICMS00 again returns that node, so the names checked
    // above stay valid.
    EXPECT_EQ(childNames(icms1->Get_ICMS00()), "CST ");
    EXPECT_EQ(childNames(icms1->Get_ICMSSN202()), "CSOSN ");
    auto* sn500 = icms1->Get_ICMSSN500();
    EXPECT_EQ(sn500->Get_vBCSTRet(), "700.00");
    EXPECT_EQ(sn500->Get_vICMSSTRet(), "84.00");
    // Reading members that exist adds nothing, so the group keeps its four children in their
    // order.
    EXPECT_EQ(childNames(sn500), "orig CSOSN vBCSTRet vICMSSTRet ");
}

TEST(NFe310, ItemWithoutIcmsFallsThroughToAnEmptySimplifiedSituation)
{
    // The imposto group carries ISSQN and no ICMS, so Get_ICMS supplies an empty node and the
    // probe runs through it without finding a code.
    Nfe n(nfe(R"(<det nItem="1"><prod><cProd>S1</cProd></prod><imposto><ISSQN><vBC>10.00</vBC></ISSQN></imposto></det>)"));
    auto* imposto = n.inf()->Get_det()->Get_Item(0)->Get_imposto();
    EXPECT_EQ(icmsSituation(imposto->Get_ICMS()), "ICMSSN900:");
    // Read after the probe on purpose: creating the ICMS group and its situations must leave the
    // neighbouring tax as it was.
    EXPECT_EQ(imposto->Get_ISSQN()->Get_vBC(), "10.00");
}

TEST(NFe310, LaterLayoutMembersStayInTheDocumentUnread)
{
    Nfe n(nfe(R"(<det nItem="1"><imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC>)"
              R"(<vBC>100.00</vBC><pICMS>18.00</pICMS><vICMS>18.00</vICMS><pFCP>2.00</pFCP><vFCP>2.00</vFCP>)"
              R"(</ICMS00></ICMS><ICMSUFDest><vBCUFDest>100.00</vBCUFDest></ICMSUFDest></imposto></det>)"
              R"(<total><ICMSTot><vBC>100.00</vBC><vFCP>2.00</vFCP><vNF>120.00</vNF><vIPIDevol>0.00</vIPIDevol></ICMSTot></total>)"));
    auto* imposto = n.inf()->Get_det()->Get_Item(0)->Get_imposto();
    auto* icms00 = imposto->Get_ICMS()->Get_ICMS00();
    EXPECT_EQ(icms00->Get_vICMS(), "18.00");
    // pFCP and vFCP remain after the members read here, neither dropped nor moved, and reading
    // vICMS adds no node since it is present.
    EXPECT_EQ(childNames(icms00), "orig CST modBC vBC pICMS vICMS pFCP vFCP ");
    // The interface check returns the very same pointer, so the extra children have not changed
    // the type the node was given.
    EXPECT_EQ(fiscal::Supports<IXMLICMS00>(icms00), icms00);
    EXPECT_EQ(childNames(imposto), "ICMS ICMSUFDest ");
    auto* tot = n.inf()->Get_total()->Get_ICMSTot();
    EXPECT_EQ(tot->Get_vBC(), "100.00");
    // vNF stands after vFCP in this document, so a correct value shows that members are found by
    // name and not by position.
    EXPECT_EQ(tot->Get_vNF(), "120.00");
}

struct AlternativeCase {
    const char* name;
    // Position for Get_Item, counted from 0, not the nItem value: 1 selects the item numbered 3 in
    // the fixture.
    int item;
    std::string ipi, pis, cofins;   // "alternative:CST values" as the import takes them
};

// IPI: IPINT, then IPITrib. PIS and COFINS: Aliq, NT, Outr, Qtde; the first whose CST reads.
std::string ipiTaken(IXMLTIpi* ipi)
{
    // The test for a code is on text, so an alternative that is absent and one whose CST is empty
    // are passed over alike. Asking also appends the missing alternative: an item that carries
    // IPITrib ends up with an empty IPINT as well.
    if (std::string c = ipi->Get_IPINT()->Get_CST(); !c.empty())
        return "IPINT:" + c;
    auto* t = ipi->Get_IPITrib();
    if (std::string c = t->Get_CST(); !c.empty())
        return "IPITrib:" + c + " " + t->Get_vBC() + " " + t->Get_pIPI() + " " + t->Get_vIPI();
    // Reached when neither alternative has a code, and matched by the empty ipi text of the
    // otherAndQuantity case.
    return "";
}

std::string pisTaken(IXMLPIS* pis)
{
    // Order matters when more than one alternative has a code, as the first hit returns and later
    // ones are not asked for. A taxed item gives "PISAliq:01 20977.35 1.6500 346.13": code, base,
    // rate and amount.
    if (std::string c = pis->Get_PISAliq()->Get_CST(); !c.empty())
        return "PISAliq:" + c + " " + pis->Get_PISAliq()->Get_vBC() + " " + pis->Get_PISAliq()->Get_pPIS() + " " + pis->Get_PISAliq()->Get_vPIS();
    if (std::string c = pis->Get_PISNT()->Get_CST(); !c.empty())
        return "PISNT:" + c;
    if (std::string c = pis->Get_PISOutr()->Get_CST(); !c.empty())
        return "PISOutr:" + c + " " + pis->Get_PISOutr()->Get_vBC() + " " + pis->Get_PISOutr()->Get_pPIS() + " " + pis->Get_PISOutr()->Get_vPIS();
    // The quantity alternative reports its code and amount and leaves out base and rate, so its
    // text is shorter than that of Aliq or Outr.
    if (std::string c = pis->Get_PISQtde()->Get_CST(); !c.empty())
        return "PISQtde:" + c + " " + pis->Get_PISQtde()->Get_vPIS();
    return "";
}

std::string cofinsTaken(IXMLCOFINS* cofins)
{
    // Same order as pisTaken, but the result holds the code and the amount without base or rate,
    // for example "COFINSAliq:01 1594.28".
    if (std::string c = cofins->Get_COFINSAliq()->Get_CST(); !c.empty())
        return "COFINSAliq:" + c + " " + cofins->Get_COFINSAliq()->Get_vCOFINS();
    if (std::string c = cofins->Get_COFINSNT()->Get_CST(); !c.empty())
        return "COFINSNT:" + c;
    if (std::string c = cofins->Get_COFINSOutr()->Get_CST(); !c.empty())
        return "COFINSOutr:" + c + " " + cofins->Get_COFINSOutr()->Get_vCOFINS();
    if (std::string c = cofins->Get_COFINSQtde()->Get_CST(); !c.empty())
        return "COFINSQtde:" + c + " " + cofins->Get_COFINSQtde()->Get_vCOFINS();
    return "";
}

class TaxAlternatives : public testing::TestWithParam<AlternativeCase> {};

TEST_P(TaxAlternatives, FirstAlternativeWithACodeIsTaken)
{
    const AlternativeCase& c = GetParam();
    // The fixture is loaded again for each case, so nodes appended while probing one item cannot
    // affect another case.
    Nfe n(fixture("nfe310_completa.xml"));
    auto* imposto = n.inf()->Get_det()->Get_Item(c.item)->Get_imposto();
    EXPECT_EQ(ipiTaken(imposto->Get_IPI()), c.ipi);
    EXPECT_EQ(pisTaken(imposto->Get_PIS()), c.pis);
    EXPECT_EQ(cofinsTaken(imposto->Get_COFINS()), c.cofins);
}

INSTANTIATE_TEST_SUITE_P(NFe310, TaxAlternatives, testing::Values(
    AlternativeCase{"taxed", 0, "IPITrib:50 20977.35 5.0000 1048.87", "PISAliq:01 20977.35 1.6500 346.13",
                    "COFINSAliq:01 1594.28"},
    AlternativeCase{"notTaxed", 1, "IPINT:53", "PISNT:07", "COFINSNT:07"},
    AlternativeCase{"otherAndQuantity", 2, "", "PISOutr:99 250000.00 0.6500 1625.00", "COFINSQtde:03 10.00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NFe310, IpiGroupOpensWithItsFrameworkClassAndProbedAlternativesAreAppended)
{
    Nfe n(fixture("nfe310_completa.xml"));
    auto* det = n.inf()->Get_det();
    auto* ipi = det->Get_Item(0)->Get_imposto()->Get_IPI();
    EXPECT_EQ(ipi->Get_clEnq(), "AB123");
    EXPECT_EQ(ipi->Get_cEnq(), "999");
    EXPECT_EQ(ipiTaken(ipi), "IPITrib:50 20977.35 5.0000 1048.87");
    // The probe has to run before this check. IPINT is asked for first yet stands last, because
    // IPITrib was already in the document and new nodes go to the end.
    EXPECT_EQ(childNames(ipi), "clEnq cEnq IPITrib IPINT ");
    EXPECT_EQ(det->Get_Item(1)->Get_imposto()->Get_IPI()->Get_clEnq(), "");
}

TEST(NFe310, IpiTagIsTheTaxUnderImpostoAndTheReturnedTaxUnderImpostoDevol)
{
    Nfe n(fixture("nfe310_completa.xml"));
    auto* item = n.inf()->Get_det()->Get_Item(2);
    // Held as the base node type so that Supports has to decide from the node's own type at run
    // time, not from the static type of the accessor.
    fiscal::TXMLNode* devolIpi = item->Get_impostoDevol()->Get_IPI();
    EXPECT_EQ(item->Get_impostoDevol()->Get_pDevol(), "100.00");
    EXPECT_EQ(fiscal::Supports<IXMLIPI>(devolIpi)->Get_vIPIDevol(), "0.00");
    // Both groups use the tag IPI, and the parent decides which type the node gets. Asking for the
    // wrong one throws instead of returning null.
    EXPECT_EQ(errorOf([&] { fiscal::Supports<IXMLTIpi>(devolIpi); }), "Interface not supported");
    fiscal::TXMLNode* taxIpi = item->Get_imposto()->Get_IPI();   // absent here: created as TXMLTIpi
    EXPECT_EQ(errorOf([&] { fiscal::Supports<IXMLIPI>(taxIpi); }), "Interface not supported");

    // An item without returned tax: two missing levels are passed through and the leaf still reads
    // empty.
    auto* none = n.inf()->Get_det()->Get_Item(0)->Get_impostoDevol();
    EXPECT_EQ(none->Get_pDevol(), "");
    EXPECT_EQ(none->Get_IPI()->Get_vIPIDevol(), "");
}

TEST(NFe310, NodesAreTypesOfThisReaderNotOfTheCurrentLayout)
{
    // These two checks happen at compile time: the readers share tag and interface names, yet
    // neither is ICMS00 the same type in both nor is the 3.10 item derived from the 4.00 one. The
    // checks below repeat the separation at run time on a real node.
    static_assert(!std::is_same_v<procNFe_v310::IXMLICMS00, procNFe_v400::IXMLICMS00>);
    static_assert(!std::is_base_of_v<procNFe_v400::IXMLDet, procNFe_v310::IXMLDet>);
    Nfe n(fixture("nfe310_completa.xml"));
    fiscal::TXMLNode* det = n.inf()->Get_det()->Get_Item(0);
    EXPECT_EQ(errorOf([&] { fiscal::Supports<procNFe_v400::IXMLDet>(det); }), "Interface not supported");
    EXPECT_NE(fiscal::Supports<procNFe_v310::IXMLDet>(det), nullptr);
}

// --- totals and transport ------------------------------------------------------------------

TEST(NFe310, TotalsAsTheImportReadsThem)
{
    Nfe n(fixture("nfe310_completa.xml"));
    auto* tot = n.inf()->Get_total()->Get_ICMSTot();
    // The totals agree with each other: 271727.35 less 77.35, plus 210.00, 12.30 and 1048.87,
    // gives 272921.17. The test does not add them up; it expects the text as written.
    EXPECT_EQ(tot->Get_vNF(), "272921.17");
    EXPECT_EQ(tot->Get_vProd(), "271727.35");
    EXPECT_EQ(tot->Get_vDesc(), "77.35");
    EXPECT_EQ(tot->Get_vFrete(), "210.00");
    EXPECT_EQ(tot->Get_vOutro(), "12.30");
    EXPECT_EQ(tot->Get_vIPI(), "1048.87");
    EXPECT_EQ(tot->Get_vST(), "0.00");
    EXPECT_EQ(tot->Get_vTotTrib(), "5100.00");
}

TEST(NFe310, TransportWithTrailersAndVolumesWithTheirOwnSeals)
{
    Nfe n(fixture("nfe310_completa.xml"));
    auto* transp = n.inf()->Get_transp();
    EXPECT_EQ(transp->Get_modFrete(), "0");
    EXPECT_EQ(transp->Get_transporta()->Get_UF(), "SP");
    EXPECT_EQ(transp->Get_veicTransp()->Get_placa(), "ABC1234");
    ASSERT_EQ(transp->Get_reboque()->Count(), 2);
    EXPECT_EQ(transp->Get_reboque()->Get_Item(1)->Get_UF(), "MG");
    auto* vol = transp->Get_vol();
    ASSERT_EQ(vol->Count(), 3);
    EXPECT_EQ(vol->Get_Item(0)->Get_esp(), "CAIXA");
    EXPECT_EQ(vol->Get_Item(0)->Get_pesoB(), "1010.500");   // three decimals kept
    EXPECT_EQ(vol->Get_Item(2)->Get_pesoL(), "7500.000");
    // The counts 2, 0 and 1 show that seals are looked up under their own volume. A search over
    // the whole transport group would give 3 for each of them.
    EXPECT_EQ(vol->Get_Item(0)->Get_lacres()->Count(), 2);
    EXPECT_EQ(vol->Get_Item(1)->Get_lacres()->Count(), 0);
    ASSERT_EQ(vol->Get_Item(2)->Get_lacres()->Count(), 1);
    EXPECT_EQ(vol->Get_Item(2)->Get_lacres()->Get_Item(0)->Get_nLacre(), "L-200");
}

TEST(NFe310, FerryInsteadOfVehicleAndDocumentWithoutTotals)
{
    Nfe n(nfe("<transp><modFrete>1</modFrete><balsa>BALSA-7</balsa></transp>"));
    auto* transp = n.inf()->Get_transp();
    EXPECT_EQ(transp->Get_balsa(), "BALSA-7");
    EXPECT_EQ(transp->Get_reboque()->Count(), 0);
    EXPECT_EQ(transp->Get_vol()->Count(), 0);
    EXPECT_EQ(transp->Get_veicTransp()->Get_placa(), "");
    // The list accessors for reboque and vol were called too but left no node behind, unlike the
    // single member veicTransp, which was appended by the read. Asking for a list's count does not
    // change the document tree.
    EXPECT_EQ(childNames(transp), "modFrete balsa veicTransp ");
    // total, ICMSTot and vNF are all missing from this body, and the chain still ends in empty
    // text.
    EXPECT_EQ(n.inf()->Get_total()->Get_ICMSTot()->Get_vNF(), "");
}

// --- billing, payment, additional information ----------------------------------------------

TEST(NFe310, InstalmentsThroughTheFirstMemberAndTheChildWalk)
{
    Nfe n(fixture("nfe310_completa.xml"));
    auto* cobr = n.inf()->Get_cobr();
    EXPECT_EQ(cobr->Get_fat()->Get_vLiq(), "272921.17");
    EXPECT_EQ(cobr->Get_dup()->Get_nDup(), "001");
    std::string walked;
    // cobr offers dup as a single member, so later instalments are reached by walking siblings
    // from the first one. The loop does not look at the tag: it takes the elements after the first
    // dup as instalments, which holds as long as nothing else follows them in cobr.
    for (fiscal::TXMLNode* dup = cobr->ChildNodes().FindNode("dup"); dup; dup = dup->NextSibling()) {
        // Siblings may also be text, such as the line breaks between elements, and those have no
        // nDup to read.
        if (dup->GetNodeType() != fiscal::NodeType::Element)
            continue;
        walked += dup->ChildNodes()["nDup"]->Text() + "/" + dup->ChildNodes()["dVenc"]->Text() + "/"
            + dup->ChildNodes()["vDup"]->Text() + " ";
    }
    // The three amounts add up to the net value checked above: 90973.72 twice and 90973.73 make
    // 272921.17, with the odd cent in the last one.
    EXPECT_EQ(walked, "001/2015-07-18/90973.72 002/2015-08-18/90973.72 003/2015-09-18/90973.73 ");
}

TEST(NFe310, PaymentGroupHoldsTypeAmountAndCardDirectly)
{
    Nfe n(fixture("nfe310_completa.xml"));
    auto* pag = n.inf()->Get_pag();   // the first of two payment groups
    EXPECT_EQ(pag->Get_tPag(), "03");
    EXPECT_EQ(pag->Get_vPag(), "100000.00");
    EXPECT_EQ(pag->Get_card()->Get_CNPJ(), "55667788000186");
    EXPECT_EQ(pag->Get_card()->Get_tBand(), "01");
    EXPECT_EQ(pag->Get_card()->Get_cAut(), "AUT778899");
}

struct PagCase {
    const char* name;
    // The complete pag element, not its content, so that an empty string can stand for a document
    // without the group.
    std::string pag;
    std::string tPag, vPag, cardCnpj;
};

class Payment : public testing::TestWithParam<PagCase> {};

TEST_P(Payment, ReadsWhatIsAChildOfPag)
{
    const PagCase& c = GetParam();
    Nfe n(nfe(c.pag));
    auto* pag = n.inf()->Get_pag();
    EXPECT_EQ(pag->Get_tPag(), c.tPag);
    EXPECT_EQ(pag->Get_vPag(), c.vPag);
    EXPECT_EQ(pag->Get_card()->Get_CNPJ(), c.cardCnpj);
    // No case supplies a card, so this is a fixed expectation rather than a field of PagCase.
    EXPECT_EQ(pag->Get_card()->Get_tBand(), "");
}

INSTANTIATE_TEST_SUITE_P(NFe310, Payment, testing::Values(
    PagCase{"withoutCard", "<pag><tPag>01</tPag><vPag>50.00</vPag></pag>", "01", "50.00", ""},
    // a 4.00-style group: its payment lies one level down, out of this reader's reach
    PagCase{"detPagOfTheNewerLayout", "<pag><detPag><tPag>01</tPag><vPag>50.00</vPag></detPag></pag>", "", "", ""},
    PagCase{"absent", "", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NFe310, AdditionalInformationPurchaseAndCaneSupply)
{
    Nfe n(fixture("nfe310_completa.xml"));
    auto* inf = n.inf();
    EXPECT_EQ(inf->Get_infAdic()->Get_obsCont()->Get_xCampo(), "Pedido");   // the first of two
    EXPECT_EQ(inf->Get_infAdic()->Get_obsCont()->Get_xTexto(), "PED-9034");
    EXPECT_EQ(inf->Get_infAdic()->Get_procRef()->Get_nProc(), "0001234-55.2015");
    EXPECT_EQ(inf->Get_compra()->Get_xPed(), "PED-9034");
    auto* cana = inf->Get_cana();
    // Daily supplies form a list, whereas deduc is a single member and needs no index.
    ASSERT_EQ(cana->Get_forDia()->Count(), 2);
    EXPECT_EQ(cana->Get_forDia()->Get_Item(1)->Get_dia(), "2");
    EXPECT_EQ(cana->Get_forDia()->Get_Item(1)->Get_qtde(), "1625.5000000000");
    EXPECT_EQ(cana->Get_deduc()->Get_xDed(), "FRETE");
    EXPECT_EQ(cana->Get_vLiqFor(), "8850.00");
    EXPECT_EQ(inf->Get_exporta()->Get_UFSaidaPais(), "");
}

// --- signature and protocol ----------------------------------------------------------------

TEST(NFe310, SignatureInItsOwnNamespaceAndTheAuthorisationProtocol)
{
    Nfe n(fixture("nfe310_completa.xml"));
    auto* sig = n.root->Get_NFe()->Get_Signature();
    // The signature sits under a parent in the NF-e namespace but has a different one, so its
    // accessor has to find it by that other namespace.
    EXPECT_EQ(sig->NamespaceURI(), "http://www.w3.org/2000/09/xmldsig#");
    auto* ref = sig->Get_SignedInfo()->Get_Reference();
    // The reference is the Id of infNFe with a hash sign in front, the same Id the header test
    // reads.
    EXPECT_EQ(ref->Get_URI(), "#NFe35150676543210000198550020000043211876543216");
    auto* transforms = ref->Get_Transforms();
    ASSERT_EQ(transforms->Count(), 2);
    EXPECT_EQ(transforms->Get_Transform(1)->Get_XPath(0), "/nfeProc");
    // Count on a transform is the number of its XPath entries; the first transform has none, the
    // second has the one read above.
    EXPECT_EQ(transforms->Get_Transform(0)->Count(), 0);
    EXPECT_EQ(sig->Get_SignatureValue()->Text(), "QXNzaW5hdHVyYSBkZSB0ZXN0ZQ==");
    EXPECT_EQ(sig->Get_KeyInfo()->Get_X509Data()->Get_X509Certificate(), "Q2VydGlmaWNhZG9EZVRlc3Rl");
    auto* prot = n.root->Get_protNFe();
    EXPECT_EQ(prot->Get_versao(), "3.10");
    EXPECT_EQ(prot->Get_infProt()->Get_cStat(), "100");
    EXPECT_EQ(prot->Get_infProt()->Get_nProt(), "135150000098765");
    EXPECT_EQ(prot->Get_infProt()->Get_Id(), "ID135150000098765");
    // Checked last, after signature and protocol have been read: a signature not found under its
    // own namespace would have been appended here as an extra child.
    EXPECT_EQ(childNames(n.root->Get_NFe()), "infNFe Signature ");   // nothing added
}

// --- binding the root ----------------------------------------------------------------------

struct RootCase {
    const char* name;
    std::string text;
};

class RefusedRoot : public testing::TestWithParam<RootCase> {};

TEST_P(RefusedRoot, IsNotAProcessedNFe)
{
    fiscal::TXMLDocument doc(GetParam().text);
    // Activated outside errorOf, so that the expected message can come from GetnfeProc alone and
    // not from loading the text.
    doc.SetActive(true);
    EXPECT_EQ(errorOf([&] { GetnfeProc(doc); }), "Interface not supported");
}

// Between them the cases vary tag and namespace: the right namespace with a bare NFe root, the
// right tag with no namespace or a foreign one, and both wrong. Binding therefore needs the two to
// match together.
INSTANTIATE_TEST_SUITE_P(NFe310, RefusedRoot, testing::Values(
    RootCase{"bareNFe", std::string(R"(<NFe xmlns=")") + kNs + R"("><infNFe versao="3.10"/></NFe>)"},
    RootCase{"processedCTe", R"(<cteProc xmlns="http://www.portalfiscal.inf.br/cte" versao="3.00"><CTe/></cteProc>)"},
    RootCase{"withoutNamespace", R"(<nfeProc versao="3.10"><NFe/></nfeProc>)"},
    RootCase{"otherNamespace", R"(<nfeProc xmlns="urn:outro" versao="3.10"><NFe/></nfeProc>)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NFe310, EmptyDocumentBindsToANewProcessedNFe)
{
    fiscal::TXMLDocument doc;
    // With no text loaded there is no root to refuse, so binding creates one with the tag and
    // namespace of this layout, and the accessors work on it from there.
    auto* root = GetnfeProc(doc);
    EXPECT_EQ(root->NodeName(), "nfeProc");
    EXPECT_EQ(root->NamespaceURI(), kNs);
    EXPECT_EQ(root->Get_NFe()->Get_infNFe()->Get_ide()->Get_nNF(), "");
    EXPECT_EQ(root->Get_NFe()->Get_infNFe()->Get_det()->Count(), 0);
}

TEST(NFe310, DocumentOfTheCurrentLayoutBindsAndKeepsItsNewGroupsOutOfReach)
{
    // Kept in a variable because the last check compares the loaded text with it character by
    // character.
    const std::string text = std::string(R"(<nfeProc xmlns=")") + kNs + R"(" versao="4.00"><NFe><infNFe versao="4.00" Id="">)"
        R"(<ide><nNF>9</nNF></ide><pag><detPag><tPag>01</tPag></detPag><vTroco>0.00</vTroco></pag></infNFe>)"
        R"(<infNFeSupl><qrCode>x</qrCode></infNFeSupl></NFe></nfeProc>)";
    Nfe n(text);
    // Binding goes by tag and namespace and does not look at versao; choosing a reader by version
    // is the job of readerFor, tested further down.
    EXPECT_EQ(n.root->Get_versao(), "4.00");
    EXPECT_EQ(n.inf()->Get_ide()->Get_nNF(), "9");
    EXPECT_EQ(n.inf()->Get_ide()->Get_indPag(), "");
    EXPECT_EQ(n.inf()->Get_pag()->Get_tPag(), "");
    EXPECT_EQ(n.inf()->Get_Id(), "");
    // The empty reads above may append nodes to the tree, but LoadedXML still returns the text as
    // it came in.
    EXPECT_EQ(n.doc.LoadedXML(), text);
}

TEST(NFe310, MissingIdReadsEmptyAndLeavesAnEmptyAttribute)
{
    // Built by hand because nfe() always writes an Id, and this test needs infNFe without one.
    fiscal::TXMLDocument doc(std::string(R"(<nfeProc xmlns=")") + kNs + R"("><NFe><infNFe versao="3.10"/></NFe></nfeProc>)");
    auto* inf = GetnfeProc(doc)->Get_NFe()->Get_infNFe();
    EXPECT_EQ(inf->Get_Id(), "");
    // Has to follow the Get_Id call, since it is the read that creates the attribute. Missing
    // attributes are thus treated like missing child elements.
    EXPECT_TRUE(inf->HasAttribute("Id"));
    // XML() gives the current tree, with the new attribute in it, in contrast to LoadedXML().
    EXPECT_NE(doc.XML().find(R"(<infNFe versao="3.10" Id=""/>)"), std::string::npos) << doc.XML();
}

TEST(NFe310, WriteAccessorAppendsInMemoryOnly)
{
    const std::string text = nfe(R"(<det nItem="1"><imposto><ICMS/></imposto></det>)");
    Nfe n(text);
    auto* imposto = n.inf()->Get_det()->Get_Item(0)->Get_imposto();
    // Setting a member the document lacks creates its element at the end of imposto. The change is
    // visible to later reads, while the loaded text stays the same.
    imposto->Set_vTotTrib("12.50");
    EXPECT_EQ(imposto->Get_vTotTrib(), "12.50");
    EXPECT_EQ(childNames(imposto), "ICMS vTotTrib ");
    EXPECT_EQ(n.doc.LoadedXML(), text);
}

// --- fiscal-doc ----------------------------------------------------------------------------

TEST(NFe310, VersionDispatchChoosesTheReaderByLayoutVersion)
{
    // Pairs of layout version and expected reader unit; an empty unit stands for no reader at all,
    // as for 1.10.
    const std::pair<std::string, std::string> cases[] = {
        {"3.10", "procNFe_v310"}, {"4.00", "procNFe_v400"}, {"1.10", ""}};
    for (const auto& [version, unit] : cases) {
        fiscal::TXMLDocument doc(std::string(R"(<nfeProc xmlns=")") + kNs + R"(" versao=")" + version + R"("><NFe/></nfeProc>)");
        doc.SetActive(true);
        const fiscal::ReaderInfo* r = fiscaldoc::readerFor(doc);
        // readerFor gives a null pointer for a version without a reader, so it is turned into
        // empty text before comparing. The version is printed on failure because the loop shares
        // one assertion.
        EXPECT_EQ(r ? std::string(r->unit) : std::string(), unit) << version;
    }
}

TEST(NFe310, FiscalDocDumpsAndReadsPathsOfA310Document)
{
    korva::test::TempDir dir;
    const std::string file = dir.path().toStdString() + "/nfe310.xml";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before run opens it. Binary mode keeps line endings as they are in the fixture.
    std::ofstream(file, std::ios::binary) << fixture("nfe310_completa.xml");

    std::ostringstream out, err;
    ASSERT_EQ(fiscaldoc::run({"dump", file}, out, err), 0) << err.str();
    const std::string dump = out.str();
    // rfind with position 0 can match at the very start and nowhere else, so this asserts that the
    // dump begins with the layout line.
    EXPECT_EQ(dump.rfind("layout=NF-e 3.10\n", 0), 0u) << dump.substr(0, 80);
    EXPECT_NE(dump.find("NFe/infNFe/ide/indPag=1\n"), std::string::npos);
    // Lists appear with an index counted from 0, so med[2] is the third batch, while single
    // members such as pag have no brackets in their path.
    EXPECT_NE(dump.find("NFe/infNFe/det[0]/prod/med[2]/nLote=VET-03\n"), std::string::npos);
    EXPECT_NE(dump.find("NFe/infNFe/pag/card/cAut=AUT778899\n"), std::string::npos);

    std::ostringstream got, err2;
    ASSERT_EQ(fiscaldoc::run({"get", file, "NFe/infNFe/pag/tPag", "NFe/infNFe/det[0]/imposto/IPI/clEnq",
                              "NFe/infNFe/ide/dhCont"}, got, err2), 0) << err2.str();
    // One line per requested path, in the order given. dhCont has no value and still gets its own
    // blank line, so callers can match lines to paths by position, and the run still returns 0.
    EXPECT_EQ(got.str(), "03\nAB123\n\n");
}

} // namespace
