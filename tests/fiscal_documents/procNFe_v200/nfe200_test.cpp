// NF-e 2.00 reader, read as the first supplier-import window reads it.
#include "fiscal_documents/FiscalDoc.h"
#include "fiscal_documents/procNFe_v200/procNFe_v200.h"
#include "tests/fiscal_documents/support/ReaderFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

using namespace procNFe_v200;

// The reader accepts a root only in this namespace, so every document built here has to declare
// it. The signature test also compares an element's namespace with it.
const char* const kNs = "http://www.portalfiscal.inf.br/nfe";

std::string fixture(const std::string& name)
{
    return readerfixture::load("procNFe_v200/fixtures", name);
}

// A compact processed NF-e 2.00 whose infNFe holds body.
std::string nfe(const std::string& body)
{
    // The body lands directly inside infNFe, and an empty body is valid. No protNFe is written, so
    // these documents also serve as processed notes without a protocol.
    return std::string(R"(<nfeProc xmlns=")") + kNs + R"(" versao="2.00"><NFe><infNFe versao="2.00" Id="NFe41120310203040000194550010000005551246813570">)"
        + body + "</infNFe></NFe></nfeProc>";
}

// Adds the options and the shortcut that the tests below share. With auto-creation on, which is
// the default here, a member the document lacks reads as empty text; with it off, the same read
// raises an error that names the node.
struct Nfe : readerfixture::Processed<&GetnfeProc> {
    explicit Nfe(std::string text, bool autoCreate = true)
        : Processed(std::move(text), {.activate = true, .autoCreate = autoCreate})
    {
    }
    IXMLInfNFe* inf() { return root->Get_NFe()->Get_infNFe(); }
};

using readerfixture::childNames;
using readerfixture::errorOf;

// The ICMS of an item as the import reads it: the first group whose code reads, in the
// window's test order; the code is orig + CST, or CSOSN alone; ICMSSN900 without a test.
// Result: "group:code rate/stRate/base/stBase/value/stValue".
std::string icmsTaken(IXMLICMS* icms)
{
    // An empty value keeps its slash, so the position of a value tells which column it is. A group
    // without amounts therefore ends in " /////".
    auto cols = [](std::string r, std::string sr, std::string b, std::string sb, std::string v, std::string sv) {
        return " " + r + "/" + sr + "/" + b + "/" + sb + "/" + v + "/" + sv;
    };
    // Asking for a group the item lacks is harmless under auto-creation: it yields an element
    // whose CST reads empty, and the search moves on. With auto-creation off, the first absent
    // group would end the search with an error.
    if (auto* g = icms->Get_ICMS00(); !g->Get_CST().empty())
        return "ICMS00:" + g->Get_orig() + g->Get_CST() + cols(g->Get_pICMS(), "", g->Get_vBC(), "", g->Get_vICMS(), "");
    if (auto* g = icms->Get_ICMS10(); !g->Get_CST().empty())
        return "ICMS10:" + g->Get_orig() + g->Get_CST()
            + cols(g->Get_pICMS(), g->Get_pICMSST(), g->Get_vBC(), g->Get_vBCST(), g->Get_vICMS(), g->Get_vICMSST());
    if (auto* g = icms->Get_ICMS20(); !g->Get_CST().empty())
        return "ICMS20:" + g->Get_orig() + g->Get_CST() + cols(g->Get_pICMS(), "", g->Get_vBC(), "", g->Get_vICMS(), "");
    // This group contributes only substitution amounts, so just the second column of each pair is
    // filled.
    if (auto* g = icms->Get_ICMS30(); !g->Get_CST().empty())
        return "ICMS30:" + g->Get_orig() + g->Get_CST() + cols("", g->Get_pICMSST(), "", g->Get_vBCST(), "", g->Get_vICMSST());
    // Of the amounts only vICMS is taken; rates and bases stay empty. When the document omits
    // vICMS as well, all six columns are empty.
    if (auto* g = icms->Get_ICMS40(); !g->Get_CST().empty())
        return "ICMS40:" + g->Get_orig() + g->Get_CST() + cols("", "", "", "", g->Get_vICMS(), "");
    if (auto* g = icms->Get_ICMS51(); !g->Get_CST().empty())
        return "ICMS51:" + g->Get_orig() + g->Get_CST() + cols(g->Get_pICMS(), "", g->Get_vBC(), "", g->Get_vICMS(), "");
    if (auto* g = icms->Get_ICMS60(); !g->Get_CST().empty())
        return "ICMS60:" + g->Get_orig() + g->Get_CST() + cols("", "", "", "", "", "");
    if (auto* g = icms->Get_ICMS70(); !g->Get_CST().empty())
        return "ICMS70:" + g->Get_orig() + g->Get_CST()
            + cols(g->Get_pICMS(), g->Get_pICMSST(), g->Get_vBC(), g->Get_vBCST(), g->Get_vICMS(), g->Get_vICMSST());
    if (auto* g = icms->Get_ICMS90(); !g->Get_CST().empty())
        return "ICMS90:" + g->Get_orig() + g->Get_CST()
            + cols(g->Get_pICMS(), g->Get_pICMSST(), g->Get_vBC(), g->Get_vBCST(), g->Get_vICMS(), g->Get_vICMSST());
    // From here on the code is CSOSN alone, without orig in front. The credit rate and credit
    // value take the ordinary rate and value columns: 2.56 and 8.96 give "2.56////8.96/".
    if (auto* g = icms->Get_ICMSSN101(); !g->Get_CSOSN().empty())
        return "ICMSSN101:" + g->Get_CSOSN() + cols(g->Get_pCredSN(), "", "", "", g->Get_vCredICMSSN(), "");
    if (auto* g = icms->Get_ICMSSN102(); !g->Get_CSOSN().empty())
        return "ICMSSN102:" + g->Get_CSOSN() + cols("", "", "", "", "", "");
    if (auto* g = icms->Get_ICMSSN201(); !g->Get_CSOSN().empty())
        return "ICMSSN201:" + g->Get_CSOSN() + cols(g->Get_pCredSN(), "", "", "", g->Get_vCredICMSSN(), "");
    if (auto* g = icms->Get_ICMSSN202(); !g->Get_CSOSN().empty())
        return "ICMSSN202:" + g->Get_CSOSN() + cols("", "", "", "", "", "");
    if (auto* g = icms->Get_ICMSSN500(); !g->Get_CSOSN().empty())
        return "ICMSSN500:" + g->Get_CSOSN() + cols("", "", g->Get_vBCSTRet(), g->Get_vICMSSTRet(), "", "");
    // The last group is returned without testing its code, so the function never returns an empty
    // string. An item with no ICMS at all comes out as "ICMSSN900: /////".
    auto* g = icms->Get_ICMSSN900();
    return "ICMSSN900:" + g->Get_CSOSN()
        + cols(g->Get_pICMS(), g->Get_pICMSST(), g->Get_vBC(), g->Get_vBCST(), g->Get_vICMS(), g->Get_vICMSST());
}

// Unlike the ICMS search, this one tests both groups and returns an empty string when neither has
// a code, which is how an item without IPI appears.
std::string ipiTaken(IXMLIPI* ipi)
{
    if (std::string c = ipi->Get_IPINT()->Get_CST(); !c.empty())
        return "IPINT:" + c;
    // The order is rate, base, value. An IPI charged by quantity has no rate or base, so only the
    // last column is filled, as in "IPITrib:50 //50.00".
    auto* t = ipi->Get_IPITrib();
    if (std::string c = t->Get_CST(); !c.empty())
        return "IPITrib:" + c + " " + t->Get_pIPI() + "/" + t->Get_vBC() + "/" + t->Get_vIPI();
    return "";
}

// Takes the first group whose CST reads non-empty and returns an empty string if none does. The
// order of the tests decides the result only if an item carries more than one group.
std::string pisTaken(IXMLPIS* pis)
{
    if (auto* g = pis->Get_PISAliq(); !g->Get_CST().empty())
        return "PISAliq:" + g->Get_CST() + " " + g->Get_pPIS() + "/" + g->Get_vBC() + "/" + g->Get_vPIS();
    if (auto* g = pis->Get_PISNT(); !g->Get_CST().empty())
        return "PISNT:" + g->Get_CST();
    if (auto* g = pis->Get_PISOutr(); !g->Get_CST().empty())
        return "PISOutr:" + g->Get_CST() + " " + g->Get_pPIS() + "/" + g->Get_vBC() + "/" + g->Get_vPIS();
    // For the quantity group only the code and the value are shown, with no slashes, because the
    // percentage and base columns are not read from it.
    if (auto* g = pis->Get_PISQtde(); !g->Get_CST().empty())
        return "PISQtde:" + g->Get_CST() + " " + g->Get_vPIS();
    return "";
}

// Follows the same order and the same text shapes as pisTaken, so the expected PIS and COFINS
// values of a case can be compared directly.
std::string cofinsTaken(IXMLCOFINS* cofins)
{
    if (auto* g = cofins->Get_COFINSAliq(); !g->Get_CST().empty())
        return "COFINSAliq:" + g->Get_CST() + " " + g->Get_pCOFINS() + "/" + g->Get_vBC() + "/" + g->Get_vCOFINS();
    if (auto* g = cofins->Get_COFINSNT(); !g->Get_CST().empty())
        return "COFINSNT:" + g->Get_CST();
    if (auto* g = cofins->Get_COFINSOutr(); !g->Get_CST().empty())
        return "COFINSOutr:" + g->Get_CST() + " " + g->Get_pCOFINS() + "/" + g->Get_vBC() + "/" + g->Get_vCOFINS();
    if (auto* g = cofins->Get_COFINSQtde(); !g->Get_CST().empty())
        return "COFINSQtde:" + g->Get_CST() + " " + g->Get_vCOFINS();
    return "";
}

// --- header, parties and totals --------------------------------------------------------

TEST(NFe200, HeaderAndTotalsAsTheImportShowsThem)
{
    Nfe n(fixture("nfe200_completa.xml"));
    auto* inf = n.inf();
    EXPECT_EQ(n.root->Get_versao(), "2.00");
    // The Id keeps its "NFe" prefix. The protocol's chNFe holds the same key without it, so
    // comparing the two means dropping three characters first.
    EXPECT_EQ(inf->Get_Id(), "NFe41120310203040000194550010000005551246813570");   // whole
    auto* ide = inf->Get_ide();
    EXPECT_EQ(ide->Get_nNF(), "555");
    EXPECT_EQ(ide->Get_serie(), "1");
    EXPECT_EQ(ide->Get_mod(), "55");
    EXPECT_EQ(ide->Get_indPag(), "1");
    EXPECT_EQ(ide->Get_hSaiEnt(), "07:45:00");
    auto* tot = inf->Get_total()->Get_ICMSTot();
    EXPECT_EQ(tot->Get_vOutro(), "5.50");
    // The fixture's totals agree with each other: 8290.00 products + 50.00 IPI + 80.00 freight +
    // 5.50 other - 10.00 discount + 0.00 substitution = 8415.50. Changing one of them in the
    // fixture calls for changing vNF too.
    EXPECT_EQ(tot->Get_vNF(), "8415.50");
    EXPECT_EQ(tot->Get_vDesc(), "10.00");
    EXPECT_EQ(tot->Get_vProd(), "8290.00");
    EXPECT_EQ(tot->Get_vIPI(), "50.00");
    EXPECT_EQ(tot->Get_vFrete(), "80.00");
    EXPECT_EQ(tot->Get_vST(), "0.00");
    EXPECT_EQ(inf->Get_exporta()->Get_UFEmbarq(), "PR");
    EXPECT_EQ(inf->Get_exporta()->Get_xLocEmbarq(), "Porto de Paranagua");
}

// The fragment is followed by the expected dhEmi and dEmi. An empty expectation means that the
// document lacks that spelling.
struct IssueDateCase {
    const char* name;
    std::string ide;
    std::string dhEmi, dEmi;
};

class IssueDate : public testing::TestWithParam<IssueDateCase> {};

TEST_P(IssueDate, ReadsTheSpellingTheDocumentCarries)
{
    const IssueDateCase& c = GetParam();
    // The same fragment goes into both ide and avulsa, because each group has its own pair of date
    // members and both pairs have to behave alike.
    Nfe n(nfe("<ide>" + c.ide + "</ide><avulsa>" + c.ide + "</avulsa>"));
    // dhEmi is asked for first, so the later read of dEmi also shows that looking for an absent
    // spelling does not disturb the one that is present.
    EXPECT_EQ(n.inf()->Get_ide()->Get_dhEmi(), c.dhEmi);
    EXPECT_EQ(n.inf()->Get_ide()->Get_dEmi(), c.dEmi);
    EXPECT_EQ(n.inf()->Get_avulsa()->Get_dhEmi(), c.dhEmi);
    EXPECT_EQ(n.inf()->Get_avulsa()->Get_dEmi(), c.dEmi);
}

// The last case has a group with some other child and no date at all, where both members must read
// empty and not fail.
INSTANTIATE_TEST_SUITE_P(NFe200, IssueDate, testing::Values(
    IssueDateCase{"dateOfThisLayout", "<dEmi>2012-03-14</dEmi>", "", "2012-03-14"},
    IssueDateCase{"dateAndTimeOfLaterLayouts", "<dhEmi>2012-03-14T10:00:00-03:00</dhEmi>", "2012-03-14T10:00:00-03:00", ""},
    IssueDateCase{"none", "<nNF>1</nNF>", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NFe200, IssueDateOfThisLayoutWithoutAutoCreationNamesTheMissingNode)
{
    // Auto-creation is off here, the one setting in which an absent member can be told from an
    // empty one.
    Nfe n(fixture("nfe200_completa.xml"), false);
    auto* ide = n.inf()->Get_ide();
    EXPECT_EQ(ide->Get_dEmi(), "2012-03-14");
    EXPECT_EQ(errorOf([&] { ide->Get_dhEmi(); }), "Node \"dhEmi\" not found");
    // Reading dEmi again shows that the failed lookup left the group usable, so a caller may try
    // one spelling, catch the error and go on with the other.
    EXPECT_EQ(ide->Get_dEmi(), "2012-03-14");
}

TEST(NFe200, PartiesAsTheImportIdentifiesThem)
{
    Nfe n(fixture("nfe200_completa.xml"));
    EXPECT_EQ(n.inf()->Get_emit()->Get_CNPJ(), "10203040000194");
    EXPECT_EQ(n.inf()->Get_dest()->Get_CNPJ(), "50403020000181");
    EXPECT_EQ(n.inf()->Get_emit()->Get_enderEmit()->Get_CEP(), "81000000");

    // Both parties are identified by CPF only. CNPJ must then read empty and not raise an error,
    // so that a caller can test it and fall back to CPF.
    Nfe byCpf(nfe("<emit><CPF>12345678909</CPF><xNome>Produtor</xNome></emit>"
                  "<dest><CPF>98765432100</CPF></dest>"));
    EXPECT_EQ(byCpf.inf()->Get_emit()->Get_CNPJ(), "");
    EXPECT_EQ(byCpf.inf()->Get_emit()->Get_CPF(), "12345678909");
    EXPECT_EQ(byCpf.inf()->Get_dest()->Get_CNPJ(), "");
    EXPECT_EQ(byCpf.inf()->Get_dest()->Get_CPF(), "98765432100");
}

TEST(NFe200, ReferencedDocumentsInDocumentOrder)
{
    Nfe n(fixture("nfe200_completa.xml"));
    auto* refs = n.inf()->Get_ide()->Get_NFref();
    // The count is asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(refs->Count(), 2);
    EXPECT_EQ(refs->Get_Item(0)->Get_refNFe(), "41120210203040000194550010000005001135724682");
    EXPECT_EQ(refs->Get_Item(0)->Get_refNF()->Get_nNF(), "");   // the alternative it lacks
    // Items and Get_Item are two ways to the same zero-based access, and each is exercised once.
    EXPECT_EQ(refs->Items(1)->Get_refNFP()->Get_CPF(), "12345678909");
    EXPECT_EQ(refs->Items(1)->Get_refNFP()->Get_mod(), "04");
    // With two references the valid indexes are 0 and 1, so 2 is the first one refused. Lists do
    // not create entries on a read, even with auto-creation on.
    EXPECT_EQ(errorOf([&] { refs->Get_Item(2); }), "List index out of bounds (2)");
}

// --- items -------------------------------------------------------------------------------

TEST(NFe200, ItemsWithTheProductValuesTheImportReads)
{
    Nfe n(fixture("nfe200_completa.xml"));
    auto* det = n.inf()->Get_det();
    ASSERT_EQ(det->Count(), 3);
    // nItem is the document's own numbering and starts at 1, while the list index starts at 0.
    EXPECT_EQ(det->Get_Item(2)->Get_nItem(), "3");
    auto* p = det->Get_Item(0)->Get_prod();
    EXPECT_EQ(p->Get_cProd(), "CHQ-01");
    EXPECT_EQ(p->Get_xProd(), "CHARQUE BOVINO PONTA DE AGULHA");
    EXPECT_EQ(p->Get_qCom(), "500.0000");
    EXPECT_EQ(p->Get_uCom(), "KG");
    EXPECT_EQ(p->Get_vUnCom(), "14.2000");
    EXPECT_EQ(p->Get_vProd(), "7100.00");
    EXPECT_EQ(p->Get_CFOP(), "5102");
    EXPECT_EQ(p->Get_vFrete(), "80.00");
    EXPECT_EQ(p->Get_vDesc(), "10.00");
    // The first item has no vOutro, and the member reads as empty text, not as "0.00". Code that
    // converts these values to numbers has to handle the empty string.
    EXPECT_EQ(p->Get_vOutro(), "");
    EXPECT_EQ(det->Get_Item(1)->Get_prod()->Get_vOutro(), "5.50");
    // The spaces around the text are part of the expected value: the reader does not trim content.
    EXPECT_EQ(det->Get_Item(0)->Get_infAdProd(), " Produto sob SIF 0077 ");
}

TEST(NFe200, ImportDeclarationGivesTheFirstAndMedicinesAreAList)
{
    Nfe n(fixture("nfe200_completa.xml"));
    auto* det = n.inf()->Get_det();
    // DI and adi are reached without an index: the member leads straight to the first one.
    auto* di = det->Get_Item(0)->Get_prod()->Get_DI();
    EXPECT_EQ(di->Get_nDI(), "1201112223");
    EXPECT_EQ(di->Get_adi()->Get_cFabricante(), "FAB-X");
    EXPECT_EQ(det->Get_Item(1)->Get_prod()->Get_DI()->Get_nDI(), "");   // an empty DI node

    auto* med = det->Get_Item(2)->Get_prod()->Get_med();
    ASSERT_EQ(med->Count(), 2);
    EXPECT_EQ(med->Get_Item(1)->Get_nLote(), "AF-1202");
    EXPECT_EQ(med->Get_Item(1)->Get_dVal(), "2013-01-05");
    // A list member for an absent group gives a list with no entries, whereas the single DI member
    // above gives an empty element.
    EXPECT_EQ(det->Get_Item(2)->Get_prod()->Get_arma()->Count(), 0);
    EXPECT_EQ(det->Get_Item(0)->Get_prod()->Get_med()->Count(), 0);
}

// The item index counts from zero, and the four texts are in the formats built by the helper
// functions above. An empty text means that no group of that tax was found.
struct ItemTaxCase {
    const char* name;
    int item;
    std::string icms, ipi, pis, cofins;
};

class ItemTaxes : public testing::TestWithParam<ItemTaxCase> {};

TEST_P(ItemTaxes, AsTheImportReadsThem)
{
    const ItemTaxCase& c = GetParam();
    Nfe n(fixture("nfe200_completa.xml"));
    // The document is parsed anew for each case, since the helpers probe absent groups and
    // auto-creation may add elements while they do so.
    auto* imposto = n.inf()->Get_det()->Get_Item(c.item)->Get_imposto();
    EXPECT_EQ(icmsTaken(imposto->Get_ICMS()), c.icms);
    EXPECT_EQ(ipiTaken(imposto->Get_IPI()), c.ipi);
    EXPECT_EQ(pisTaken(imposto->Get_PIS()), c.pis);
    EXPECT_EQ(cofinsTaken(imposto->Get_COFINS()), c.cofins);
}

INSTANTIATE_TEST_SUITE_P(NFe200, ItemTaxes, testing::Values(
    // IPI by quantity: the rate and base it lacks read empty
    ItemTaxCase{"taxed", 0, "ICMS00:000 12.00//7170.00//860.40/", "IPITrib:50 //50.00",
                "PISAliq:01 1.65/7100.00/117.15", "COFINSAliq:01 7.60/7100.00/539.60"},
    ItemTaxCase{"simplifiedRegime", 1, "ICMSSN101:101 2.56////8.96/", "IPINT:53", "PISNT:07", "COFINSNT:07"},
    // ICMS40 with only orig and CST; an item without IPI
    ItemTaxCase{"exemptWithoutIpi", 2, "ICMS40:040 /////", "", "PISQtde:03 10.00", "COFINSOutr:99 3.00/840.00/25.20"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NFe200, SubstitutionPisBesideTheGroupAndTotalTaxOutOfReach)
{
    Nfe n(fixture("nfe200_completa.xml"));
    auto* det = n.inf()->Get_det();
    // PISST is a sibling of PIS inside imposto, so pisTaken does not see it and it has to be read
    // by its own member.
    EXPECT_EQ(det->Get_Item(0)->Get_imposto()->Get_PISST()->Get_vPIS(), "1.65");
    EXPECT_EQ(det->Get_Item(0)->Get_imposto()->Get_IPI()->Get_IPITrib()->Get_qUnid(), "500.0000");
    // vTotTrib has no member; it stays first in imposto, unread
    auto* imposto = det->Get_Item(1)->Get_imposto();
    EXPECT_EQ(icmsTaken(imposto->Get_ICMS()), "ICMSSN101:101 2.56////8.96/");
    // Searching backwards from position 0 makes this a test of the beginning only. Whatever
    // follows COFINS is left open, and the actual names are printed if the test fails.
    EXPECT_EQ(childNames(imposto).rfind("vTotTrib ICMS IPI PIS COFINS", 0), 0u) << childNames(imposto);
}

TEST(NFe200, ServiceItemCarriesIssqnAndNoIcms)
{
    // The ISSQN group takes the place of ICMS. Its amounts fit together: 5.00% of 100.00 is 5.00.
    Nfe n(nfe(R"(<det nItem="1"><imposto><ISSQN><vBC>100.00</vBC><vAliq>5.00</vAliq><vISSQN>5.00</vISSQN>)"
              R"(<cMunFG>4106902</cMunFG><cListServ>1401</cListServ><cSitTrib>N</cSitTrib></ISSQN></imposto></det>)"));
    auto* imposto = n.inf()->Get_det()->Get_Item(0)->Get_imposto();
    EXPECT_EQ(imposto->Get_ISSQN()->Get_cSitTrib(), "N");
    EXPECT_EQ(imposto->Get_ISSQN()->Get_vAliq(), "5.00");
    // With every ICMS code empty, the search ends at its untested last group with nothing filled
    // in. A caller recognises a service item by that empty code.
    EXPECT_EQ(icmsTaken(imposto->Get_ICMS()), "ICMSSN900: /////");
}

// --- transport, billing, additional information --------------------------------------------

TEST(NFe200, TransportAsTheImportReadsItTheLastVolumeWinning)
{
    Nfe n(fixture("nfe200_completa.xml"));
    auto* transp = n.inf()->Get_transp();
    std::string pesoB, pesoL, esp;
    auto* vol = transp->Get_vol();
    // Each pass overwrites the values of the one before, so the last volume remains and nothing is
    // added up. Without any volume the three texts would stay empty.
    for (int i = 0; i < vol->Count(); ++i) {
        pesoB = vol->Get_Item(i)->Get_pesoB();
        pesoL = vol->Get_Item(i)->Get_pesoL();
        esp = vol->Get_Item(i)->Get_esp();
    }
    EXPECT_EQ(vol->Count(), 2);
    EXPECT_EQ(pesoB + " " + pesoL + " " + esp, "65.500 60.000 CAIXA");
    EXPECT_EQ(vol->Get_Item(0)->Get_lacres()->Count(), 2);
    // The second volume has no seals, and its list is empty instead of borrowing the two from the
    // first.
    EXPECT_EQ(vol->Get_Item(1)->Get_lacres()->Count(), 0);
    EXPECT_EQ(transp->Get_veicTransp()->Get_placa(), "AAA0101");
    EXPECT_EQ(transp->Get_transporta()->Get_UF(), "PR");
    ASSERT_EQ(transp->Get_reboque()->Count(), 2);
    EXPECT_EQ(transp->Get_reboque()->Get_Item(1)->Get_UF(), "SC");
}

TEST(NFe200, InstalmentsThroughTheFirstMemberAndTheChildWalk)
{
    Nfe n(fixture("nfe200_completa.xml"));
    auto* cobr = n.inf()->Get_cobr();
    // Get_dup offers the first instalment and no index, so the others are reached by walking the
    // child nodes below.
    EXPECT_EQ(cobr->Get_dup()->Get_nDup(), "555/1");
    EXPECT_EQ(cobr->Get_dup()->Get_vDup(), "2805.17");
    std::string walked;
    // NextSibling steps through every kind of node, including whitespace text between elements,
    // hence the element check. Names are not compared after the first dup, so the walk relies on
    // only dup elements following it.
    for (fiscal::TXMLNode* dup = cobr->ChildNodes().FindNode("dup"); dup; dup = dup->NextSibling())
        if (dup->GetNodeType() == fiscal::NodeType::Element)
            walked += dup->ChildNodes()["nDup"]->Text() + "/" + dup->ChildNodes()["dVenc"]->Text() + "/"
                + dup->ChildNodes()["vDup"]->Text() + " ";
    EXPECT_EQ(walked, "555/1/2012-04-13/2805.17 555/2/2012-05-13/2805.17 555/3/2012-06-12/2805.16 ");
    // The three instalments add up to the net amount of the invoice: 2805.17 + 2805.17 + 2805.16 =
    // 8415.50.
    EXPECT_EQ(cobr->Get_fat()->Get_vLiq(), "8415.50");
}

TEST(NFe200, ReferencedProcessesAreAListAndObservationsGiveTheFirst)
{
    Nfe n(fixture("nfe200_completa.xml"));
    auto* adic = n.inf()->Get_infAdic();
    auto* procs = adic->Get_procRef();
    ASSERT_EQ(procs->Count(), 2);
    EXPECT_EQ(procs->Get_Item(0)->Get_nProc(), "0005566-11.2011");
    EXPECT_EQ(procs->Get_Item(1)->Get_indProc(), "0");
    // Unlike procRef, obsCont has no index, so only the first observation is within reach of the
    // typed member. obsFisco works the same way and reads empty here.
    EXPECT_EQ(adic->Get_obsCont()->Get_xCampo(), "Pedido");
    EXPECT_EQ(adic->Get_obsCont()->Get_xTexto(), "OC-2012/77");
    EXPECT_EQ(adic->Get_obsFisco()->Get_xTexto(), "");
}

// --- signature, protocol and root --------------------------------------------------------

TEST(NFe200, SignatureIsLookedUpInTheNFeNamespace)
{
    Nfe n(fixture("nfe200_completa.xml"));
    // the document signs in the XML-signature namespace: the member reads an absent element
    auto* sig = n.root->Get_NFe()->Get_Signature();
    // The element returned is one made by auto-creation, in the NF-e namespace, which is why its
    // digest reads empty although the document is signed.
    EXPECT_EQ(sig->NamespaceURI(), kNs);
    EXPECT_EQ(sig->Get_SignedInfo()->Get_Reference()->Get_DigestValue(), "");
    // The second Signature is the element created by the read above, so this check depends on
    // coming after it.
    EXPECT_EQ(childNames(n.root->Get_NFe()), "infNFe Signature Signature ");
    // The document's own signature is still there unchanged. It can be found in the XML text, just
    // not through the typed member.
    EXPECT_NE(n.doc.XML().find("<DigestValue>cmlvLXZlcmRlLWRpZ2VzdA==</DigestValue>"), std::string::npos);

    // Here the signature inherits the NF-e namespace from the root, so the member finds it. The
    // text is written out in full because Signature belongs beside infNFe, where the helper's body
    // cannot put it.
    Nfe inNFeNs(std::string(R"(<nfeProc xmlns=")") + kNs + R"("><NFe><Signature Id="S1"><SignedInfo><Reference URI="#x">)"
                R"(<Transforms><Transform Algorithm="a"><XPath>/p</XPath><XPath/></Transform></Transforms>)"
                R"(<DigestValue>ZGc=</DigestValue></Reference></SignedInfo><SignatureValue>c2c=</SignatureValue></Signature></NFe></nfeProc>)");
    auto* s = inNFeNs.root->Get_NFe()->Get_Signature();
    EXPECT_EQ(s->Get_Id(), "S1");
    auto* ref = s->Get_SignedInfo()->Get_Reference();
    EXPECT_EQ(ref->Get_DigestValue(), "ZGc=");
    auto* transform = ref->Get_Transforms()->Get_Transform(0);
    EXPECT_EQ(transform->Get_Algorithm(), "a");
    // The transform acts as the list of its own XPath entries. The empty <XPath/> counts as well,
    // giving two entries of which the second reads as empty text.
    ASSERT_EQ(transform->Count(), 2);
    EXPECT_EQ(transform->Get_XPath(0), "/p");
    EXPECT_EQ(transform->Get_XPath(1), "");
    EXPECT_EQ(s->Get_SignatureValue()->Text(), "c2c=");
}

TEST(NFe200, AuthorisationProtocolAndADocumentWithoutIt)
{
    Nfe n(fixture("nfe200_completa.xml"));
    auto* prot = n.root->Get_protNFe()->Get_infProt();
    EXPECT_EQ(prot->Get_cStat(), "100");
    EXPECT_EQ(prot->Get_nProt(), "141120000005551");
    EXPECT_EQ(prot->Get_chNFe(), "41120310203040000194550010000005551246813570");
    EXPECT_EQ(prot->Get_dhRecbto(), "2012-03-14T09:10:11");

    // Without protNFe the whole chain down to cStat still reads empty. An unauthorised note
    // therefore shows up as an empty status, not as an error.
    Nfe bare(nfe(""));
    EXPECT_EQ(bare.root->Get_protNFe()->Get_versao(), "");
    EXPECT_EQ(bare.root->Get_protNFe()->Get_infProt()->Get_cStat(), "");
}

TEST(NFe200, RootOtherThanAProcessedNFeIsRefused)
{
    // Each text breaks the root rule in its own way: another name and namespace, a bare NFe
    // without the processed wrapper, and the right name with no namespace.
    const std::string texts[] = {
        R"(<cteProc xmlns="http://www.portalfiscal.inf.br/cte" versao="1.04"><CTe/></cteProc>)",
        std::string(R"(<NFe xmlns=")") + kNs + R"("><infNFe versao="2.00"/></NFe>)",
        R"(<nfeProc versao="2.00"><NFe/></nfeProc>)",
    };
    for (const std::string& text : texts) {
        fiscal::TXMLDocument doc(text);
        // All three are well-formed and open normally; the refusal comes from GetnfeProc, when it
        // checks the root.
        doc.SetActive(true);
        EXPECT_EQ(errorOf([&] { GetnfeProc(doc); }), "Interface not supported") << text;
    }
}

// --- fiscal-doc ----------------------------------------------------------------------------

TEST(NFe200, FiscalDocReadsThisLayout)
{
    korva::test::TempDir dir;
    const std::string file = dir.path().toStdString() + "/nfe200.xml";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the run below opens the file. Binary mode keeps the fixture's bytes as they are.
    std::ofstream(file, std::ios::binary) << fixture("nfe200_completa.xml");
    std::ostringstream out, err;
    ASSERT_EQ(fiscaldoc::run({"dump", file}, out, err), 0) << err.str();
    EXPECT_EQ(out.str().rfind("layout=NF-e 2.00\n", 0), 0u);
    EXPECT_NE(out.str().find("NFe/infNFe/ide/dEmi=2012-03-14\n"), std::string::npos);
    // Paths start below the root element and their indexes count from zero, so procRef[1] is the
    // second process.
    EXPECT_NE(out.str().find("NFe/infNFe/infAdic/procRef[1]/nProc=ADM-778\n"), std::string::npos);

    std::ostringstream got, err2;
    ASSERT_EQ(fiscaldoc::run({"get", file, "NFe/infNFe/ide/dEmi", "NFe/infNFe/ide/dhEmi", "NFe/infNFe/det[2]/prod/med[1]/nLote"},
                             got, err2), 0) << err2.str();
    // One line is printed per path, in the order asked. The absent dhEmi gives an empty line and
    // the exit status stays 0, so callers can match lines to paths by position.
    EXPECT_EQ(got.str(), "2012-03-14\n\nAF-1202\n");

    fiscal::TXMLDocument doc(fixture("nfe200_completa.xml"));
    doc.SetActive(true);
    // This is asserted because the next line dereferences the result.
    ASSERT_NE(fiscaldoc::readerFor(doc), nullptr);
    EXPECT_STREQ(fiscaldoc::readerFor(doc)->unit, "procNFe_v200");
}

} // namespace
