// NF-e 4.00 reader, read as the supplier import reads it.
#include "fiscal_documents/procNFe_v400/procNFe_v400.h"
#include "tests/fiscal_documents/support/ReaderFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace procNFe_v400;

// Binds the shared Processed fixture to GetnfeProc. The inherited constructor takes the document's
// text, activates it and leaves nodeAutoCreate as it stands unless an Opening says otherwise, so
// reading an absent member can add it to the tree. The document is a member of this object, so
// keep the Nfe alive while using pointers taken from it.
struct Nfe : readerfixture::Processed<&GetnfeProc> {
    using Processed::Processed;
    // Goes through the typed getters, so a missing NFe or infNFe is created on the way instead of
    // ending in a null pointer.
    IXMLInfNFe* inf() { return root->Get_NFe()->Get_infNFe(); }
};

using readerfixture::childNames;
using readerfixture::errorOf;

// The ICMS situation of an item the way the mapping window finds it: the first situation
// whose code reads non-empty, ICMSSN900 when none does; CST situations give orig + CST.
std::string icmsSituation(IXMLICMS* icms)
{
    // The probe has a side effect: absent groups it asks for are appended to icms with an empty
    // code, up to the group that answers. Tests that check child names afterwards depend on this.
    const auto [name, code] = readerfixture::firstIcmsSituation(icms);
    // rfind with position 0 is a prefix test. Simples Nacional groups return here without orig,
    // for example "ICMSSN102:102", and so does the ICMSSN900 fallback, whose code may be empty.
    if (name.rfind("ICMSSN", 0) == 0)
        return name + ":" + code;
    // Only CST groups get this far, and the probe has just read a non-empty CST from the group, so
    // FindNode has a node to return. With orig 0 and CST 60 the result is "ICMS60:060".
    fiscal::TXMLNode* group = icms->ChildNodes().FindNode(name);
    return name + ":" + group->ChildNodes()["orig"]->Text() + code;
}

TEST(NFe400, HeaderAndPartiesAsTheImportReadsThem)
{
    Nfe n(readerfixture::load("fixtures", "nfe400_completa.xml"));
    auto* inf = n.inf();
    EXPECT_EQ(n.root->Get_versao(), "4.00");
    // The 44 digits after "NFe" are the access key and repeat values checked below: CNPJ
    // 11222333000181, model 55, series 001 and number 000001234. Changing one of them in the
    // fixture means changing the key as well.
    EXPECT_EQ(inf->Get_Id(), "NFe41241111222333000181550010000012341123456784");
    EXPECT_EQ(inf->Get_ide()->Get_nNF(), "1234");
    EXPECT_EQ(inf->Get_ide()->Get_serie(), "1");
    EXPECT_EQ(inf->Get_ide()->Get_mod(), "55");
    EXPECT_EQ(inf->Get_ide()->Get_dhEmi(), "2024-11-05T10:15:30-03:00");
    // A date with no value reads as an empty string, not as an error, so callers have to test for
    // emptiness before parsing it.
    EXPECT_EQ(inf->Get_ide()->Get_dhSaiEnt(), "");
    EXPECT_EQ(inf->Get_emit()->Get_CNPJ(), "11222333000181");
    EXPECT_EQ(inf->Get_emit()->Get_enderEmit()->Get_xMun(), "Curitiba");
    EXPECT_EQ(inf->Get_dest()->Get_CNPJ(), "44555666000181");
    // The expected text holds a plain ampersand. XML does not allow a bare one in character data,
    // so this also checks that the reader returns decoded text.
    EXPECT_EQ(inf->Get_dest()->Get_xNome(), "Carnes & Derivados Vale Verde S/A");
    EXPECT_EQ(inf->Get_autXML()->Get_CNPJ(), "13579246000101");   // the first of two
    auto* refs = inf->Get_ide()->Get_NFref();
    // ASSERT rather than EXPECT: with a wrong count the test stops here, before the indexed reads
    // below raise an out-of-bounds error.
    ASSERT_EQ(refs->Count(), 2);
    EXPECT_EQ(refs->Get_Item(0)->Get_refNFe(), "41241011222333000181550010000011111000011110");
    EXPECT_EQ(refs->Get_Item(1)->Get_refNFP()->Get_CPF(), "12345678909");
    // The second reference identifies its document through refNFP, so its refNFe reads empty. The
    // kind of a reference is recognised by which member has a value.
    EXPECT_EQ(refs->Get_Item(1)->Get_refNFe(), "");
}

TEST(NFe400, ItemsInDocumentOrderWithTheirProductValuesUnchanged)
{
    Nfe n(readerfixture::load("fixtures", "nfe400_completa.xml"));
    auto* det = n.inf()->Get_det();
    ASSERT_EQ(det->Count(), 3);
    EXPECT_EQ(det->Get_Item(0)->Get_nItem(), "1");
    EXPECT_EQ(det->Get_Item(1)->Get_nItem(), "3");   // document order, not nItem order
    EXPECT_EQ(det->Get_Item(2)->Get_nItem(), "2");
    auto* p0 = det->Get_Item(0)->Get_prod();
    EXPECT_EQ(p0->Get_cProd(), "BOV-001");
    // Quantities and prices are compared as strings. Four decimals here and ten in the unit price
    // must survive, which a conversion to a number and back would lose.
    EXPECT_EQ(p0->Get_qCom(), "1250.5000");
    EXPECT_EQ(p0->Get_vUnCom(), "18.9000000000");
    EXPECT_EQ(p0->Get_vFrete(), "150.00");
    EXPECT_EQ(p0->Get_xPed(), "PC-4471");
    EXPECT_EQ(p0->Get_CFOP(), "5101");
    // The blanks at both ends are part of the expected value: the reader does not trim text.
    EXPECT_EQ(det->Get_Item(0)->Get_infAdProd(), "  Lote conforme SIF 1234  ");
    auto* p1 = det->Get_Item(1)->Get_prod();
    EXPECT_EQ(p1->Get_xProd(), "PERNIL SUINO <CONGELADO>");   // CDATA
    EXPECT_EQ(p1->Get_xPed(), "");
    EXPECT_EQ(p1->Get_vFrete(), "");
    EXPECT_EQ(det->Get_Item(2)->Get_prod()->Get_vOutro(), "12.30");
    // Indexes start at 0, so with three items the valid ones are 0 to 2, and 3 is the first to
    // fail. errorOf returns the technical text, which carries the rejected index.
    EXPECT_EQ(errorOf([&] { det->Get_Item(3); }), "List index out of bounds (3)");
}

TEST(NFe400, ProductGroupsListsAndFirstOccurrences)
{
    Nfe n(readerfixture::load("fixtures", "nfe400_completa.xml"));
    auto* prod = n.inf()->Get_det()->Get_Item(0)->Get_prod();
    auto* nve = prod->Get_NVE();
    ASSERT_EQ(nve->Count(), 2);
    // This list yields strings directly, unlike rastro below, whose items are nodes with members
    // of their own.
    EXPECT_EQ(nve->Get_Item(1), "AB0002");
    auto* rastro = prod->Get_rastro();
    ASSERT_EQ(rastro->Count(), 3);
    EXPECT_EQ(rastro->Get_Item(2)->Get_nLote(), "L003");
    EXPECT_EQ(rastro->Get_Item(2)->Get_qLote(), "250.500");
    EXPECT_EQ(rastro->Get_Item(0)->Get_dVal(), "2024-12-20");
    EXPECT_EQ(prod->Get_DI()->Get_nDI(), "2401234567");              // first of two DI
    EXPECT_EQ(prod->Get_DI()->Get_adi()->Get_cFabricante(), "FAB01");  // first of two adi
    EXPECT_EQ(prod->Get_comb()->Get_encerrante()->Get_vEncIni(), "");  // not a fuel item
    // An absent repeated group gives a list with Count 0, not a null pointer, so callers can loop
    // over it without a check.
    EXPECT_EQ(prod->Get_arma()->Count(), 0);
    EXPECT_EQ(n.inf()->Get_det()->Get_Item(1)->Get_prod()->Get_NVE()->Count(), 0);
}

TEST(NFe400, IcmsSituationOfEachItemAsTheMappingWindowProbesIt)
{
    Nfe n(readerfixture::load("fixtures", "nfe400_completa.xml"));
    auto* det = n.inf()->Get_det();
    // The digits after the colon are orig followed by CST: orig 0 and CST 00 give "000", and item
    // 2 below gives "060" from orig 0 and CST 60. The ICMSSN102 item shows its CSOSN alone.
    EXPECT_EQ(icmsSituation(det->Get_Item(0)->Get_imposto()->Get_ICMS()), "ICMS00:000");
    EXPECT_EQ(icmsSituation(det->Get_Item(1)->Get_imposto()->Get_ICMS()), "ICMSSN102:102");
    EXPECT_EQ(icmsSituation(det->Get_Item(2)->Get_imposto()->Get_ICMS()), "ICMS60:060");
    // These reads come after the probe on purpose: the empty groups it appended must not hide the
    // values the document carries.
    auto* icms00 = det->Get_Item(0)->Get_imposto()->Get_ICMS()->Get_ICMS00();
    EXPECT_EQ(icms00->Get_vBC(), "23750.00");
    EXPECT_EQ(icms00->Get_pICMS(), "12.00");
    EXPECT_EQ(det->Get_Item(2)->Get_imposto()->Get_ICMS()->Get_ICMS60()->Get_vICMSSTRet(), "22.50");
}

TEST(NFe400, ProbingAnItemAppendsTheProbedSituationsEmptyAndLeavesTheCarriedOne)
{
    // The item carries ICMSSN500, the last group tested before the ICMSSN900 fallback, so thirteen
    // absent groups are probed before one answers.
    const std::string text = R"(<nfeProc xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><NFe><infNFe><det nItem="1"><imposto><ICMS><ICMSSN500><orig>0</orig><CSOSN>500</CSOSN><vBCSTRet>10.00</vBCSTRet><vICMSSTRet>1.80</vICMSSTRet></ICMSSN500></ICMS></imposto></det></infNFe></NFe></nfeProc>)";
    Nfe n(text);
    auto* icms = n.inf()->Get_det()->Get_Item(0)->Get_imposto()->Get_ICMS();
    EXPECT_EQ(icmsSituation(icms), "ICMSSN500:500");
    EXPECT_EQ(icms->Get_ICMSSN500()->Get_vICMSSTRet(), "1.80");
    // The carried group keeps its place and the thirteen probed ones follow in probe order, nine
    // with CST and four with CSOSN. ICMSSN900 is missing from the list because the probe stopped
    // at ICMSSN500.
    EXPECT_EQ(childNames(icms), "ICMSSN500 ICMS00 ICMS10 ICMS20 ICMS30 ICMS40 ICMS51 ICMS60 ICMS70 ICMS90 "
                                "ICMSSN101 ICMSSN102 ICMSSN201 ICMSSN202 ");
    // A probed group gains just the member that was asked for. The getter finds the group the
    // probe added, so this check does not add another.
    EXPECT_EQ(childNames(icms->Get_ICMS40()), "CST ");
    EXPECT_EQ(childNames(icms->Get_ICMSSN101()), "CSOSN ");
    // LoadedXML keeps the source text, so growth of the tree cannot be seen there. Compare XML(),
    // which writes out the current tree.
    EXPECT_EQ(n.doc.LoadedXML(), text);

    // ICMSPart is never probed: the window falls through to an empty ICMSSN900
    Nfe part(R"(<nfeProc xmlns="http://www.portalfiscal.inf.br/nfe"><NFe><infNFe><det><imposto><ICMS><ICMSPart><orig>0</orig><CST>10</CST></ICMSPart></ICMS></imposto></det></infNFe></NFe></nfeProc>)");
    // Nothing follows the colon because the fallback's CSOSN is returned without a test for
    // emptiness. The 10 inside ICMSPart has no influence on the result.
    EXPECT_EQ(icmsSituation(part.inf()->Get_det()->Get_Item(0)->Get_imposto()->Get_ICMS()), "ICMSSN900:");
}

// The Simples Nacional supplier's other situation (ICMSSN900), the last one probed: every
// member reads as written, four-decimal rates and trailing zeros included, and the fourteen
// situations probed before it are appended empty after it.
TEST(NFe400, OtherSimplesNacionalSituationReadsEveryMemberAsWritten)
{
    // The order of this table matters: it is the order of elements in the document, of the getters
    // in read[] and of the members in classInfo. A new member has to go into the same position in
    // all of them.
    const std::string members[][2] = {
        {"orig", "1"},         {"CSOSN", "900"},     {"modBC", "3"},        {"vBC", "250.00"},       {"pRedBC", "20.0000"},
        {"pICMS", "4.0000"},   {"vICMS", "8.00"},    {"modBCST", "4"},      {"pMVAST", "40.0000"},   {"pRedBCST", "10.0000"},
        {"vBCST", "315.00"},   {"pICMSST", "17.00"}, {"vICMSST", "45.55"},  {"vBCFCPST", "315.00"},  {"pFCPST", "2.0000"},
        {"vFCPST", "6.30"},    {"pCredSN", "2.5600"}, {"vCredICMSSN", "6.40"}};
    std::string group;
    // Builds the group's content from the table, beginning with
    // "<orig>1</orig><CSOSN>900</CSOSN>", so document and expectations cannot drift apart.
    for (const auto& [tag, value] : members)
        group += "<" + tag + ">" + value + "</" + tag + ">";
    const std::string text = readerfixture::nfeDocument(
        "4.00", "<det nItem=\"1\"><imposto><ICMS><ICMSSN900>" + group + "</ICMSSN900></ICMS></imposto></det>");
    Nfe n(text);
    auto* icms = n.inf()->Get_det()->Get_Item(0)->Get_imposto()->Get_ICMS();
    EXPECT_EQ(icmsSituation(icms), "ICMSSN900:900");
    EXPECT_EQ(childNames(icms), "ICMSSN900 ICMS00 ICMS10 ICMS20 ICMS30 ICMS40 ICMS51 ICMS60 ICMS70 ICMS90 "
                                "ICMSSN101 ICMSSN102 ICMSSN201 ICMSSN202 ICMSSN500 ");
    auto* g = icms->Get_ICMSSN900();
    // Must hold as many entries as members, now eighteen, because the loop below takes its limit
    // from members and indexes both arrays.
    const std::string read[] = {g->Get_orig(),    g->Get_CSOSN(),   g->Get_modBC(),    g->Get_vBC(),      g->Get_pRedBC(),
                                g->Get_pICMS(),   g->Get_vICMS(),   g->Get_modBCST(),  g->Get_pMVAST(),   g->Get_pRedBCST(),
                                g->Get_vBCST(),   g->Get_pICMSST(), g->Get_vICMSST(),  g->Get_vBCFCPST(), g->Get_pFCPST(),
                                g->Get_vFCPST(),  g->Get_pCredSN(), g->Get_vCredICMSSN()};
    std::string slotOrder;   // the members in the interface's slot order
    for (const fiscal::MemberInfo& m : g->classInfo()->members)
        slotOrder += std::string(m.tag) + " ";
    std::string written;
    for (size_t i = 0; i < std::size(members); ++i) {
        EXPECT_EQ(read[i], members[i][1]) << members[i][0];
        written += members[i][0] + " ";
    }
    // Compares the registration order of the interface with the table. Two swapped members of the
    // class would still read correctly by name and fail only here.
    EXPECT_EQ(slotOrder, written);
    // Same eighteen names as in the document: reading members that are present adds nothing to the
    // group.
    EXPECT_EQ(childNames(g), "orig CSOSN modBC vBC pRedBC pICMS vICMS modBCST pMVAST pRedBCST vBCST pICMSST vICMSST "
                             "vBCFCPST pFCPST vFCPST pCredSN vCredICMSSN ");

    // A situation whose CSOSN is present but empty is passed over, down to an empty ICMSSN900;
    // ICMSSN201 keeps its credit in its last two members.
    const struct {
        // The ICMS content to wrap in an item, and the text icmsSituation must return for it.
        std::string icms, situation;
    } cases[] = {
        {"<ICMSSN101><orig>0</orig><CSOSN></CSOSN><pCredSN>1.00</pCredSN></ICMSSN101>", "ICMSSN900:"},
        {"<ICMSSN201><orig>0</orig><CSOSN>201</CSOSN><vBCST>10.00</vBCST><pCredSN>1.2500</pCredSN>"
         "<vCredICMSSN>0.13</vCredICMSSN></ICMSSN201>",
         "ICMSSN201:201"},
    };
    for (const auto& c : cases) {
        Nfe d(readerfixture::nfeDocument("4.00", "<det nItem=\"1\"><imposto><ICMS>" + c.icms + "</ICMS></imposto></det>"));
        auto* i = d.inf()->Get_det()->Get_Item(0)->Get_imposto()->Get_ICMS();
        EXPECT_EQ(icmsSituation(i), c.situation) << c.icms;
    }
    // Uses the second case by position, so cases[1] has to remain the ICMSSN201 one. A fresh
    // document keeps these reads apart from the loop's probing.
    Nfe sn201(readerfixture::nfeDocument(
        "4.00", "<det nItem=\"1\"><imposto><ICMS>" + cases[1].icms + "</ICMS></imposto></det>"));
    auto* credit = sn201.inf()->Get_det()->Get_Item(0)->Get_imposto()->Get_ICMS()->Get_ICMSSN201();
    EXPECT_EQ(credit->Get_pCredSN(), "1.2500");
    EXPECT_EQ(credit->Get_vCredICMSSN(), "0.13");
}

// ICMS groups against the layout, as the mapping window's probe finds them: a service item
// without ICMS, two situations in one item (the probe's order decides, not the document's),
// a situation given twice, and a member the reader does not know.
TEST(NFe400, IcmsGroupsAgainstTheLayoutAsTheProbeFindsThem)
{
    // imposto is the whole content of the item's imposto element, so a case can leave ICMS out
    // altogether. In situation, "ICMS00:100" means orig 1 and CST 00.
    const struct {
        const char* what;
        std::string imposto, situation, base;   // base: vBC of ICMS00
    } cases[] = {
        {"service item", "<ISSQN><vBC>100.00</vBC><cListServ>14.01</cListServ></ISSQN>", "ICMSSN900:", ""},
        {"two situations", "<ICMS><ICMS60><orig>0</orig><CST>60</CST></ICMS60><ICMS00><orig>1</orig><CST>00</CST>"
                           "<vBC>10.00</vBC></ICMS00></ICMS>", "ICMS00:100", "10.00"},
        {"given twice", "<ICMS><ICMS00><orig>0</orig><CST>00</CST><vBC>20.00</vBC></ICMS00><ICMS00><orig>0</orig>"
                        "<CST>00</CST><vBC>30.00</vBC></ICMS00></ICMS>", "ICMS00:000", "20.00"},
        {"unknown member", "<ICMS><ICMS00><orig>0</orig><CST>00</CST><xExtra>a</xExtra><vBC>40.00</vBC></ICMS00></ICMS>",
         "ICMS00:000", "40.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = readerfixture::nfeDocument("4.00", "<det nItem=\"1\"><imposto>" + c.imposto + "</imposto></det>");
        Nfe n(text);
        auto* imposto = n.inf()->Get_det()->Get_Item(0)->Get_imposto();
        // With ICMS60 written before ICMS00, ICMS00 still wins because it is probed first. When
        // one group appears twice, the first occurrence is read, hence base 20.00 and not 30.00.
        EXPECT_EQ(icmsSituation(imposto->Get_ICMS()), c.situation);
        // For the service item both ICMS and ICMS00 are absent from the source, yet the chain of
        // getters holds and vBC reads empty. The vBC of 100.00 inside ISSQN is not picked up.
        EXPECT_EQ(imposto->Get_ICMS()->Get_ICMS00()->Get_vBC(), c.base);
        EXPECT_EQ(n.doc.LoadedXML(), text);
    }
    // Takes the unknown member case by position. It is opened again without a probe so that the
    // children of ICMS00 reflect these reads alone.
    Nfe extra(readerfixture::nfeDocument("4.00", "<det nItem=\"1\"><imposto>" + cases[3].imposto + "</imposto></det>"));
    auto* icms00 = extra.inf()->Get_det()->Get_Item(0)->Get_imposto()->Get_ICMS()->Get_ICMS00();
    EXPECT_EQ(icms00->Get_vBC(), "40.00");
    EXPECT_EQ(childNames(icms00), "orig CST xExtra vBC ");   // the unknown member stays, unread

    // A write appends the absent element to the tree in memory; the loaded text stays.
    const std::string service = readerfixture::nfeDocument("4.00", "<det nItem=\"1\"><imposto>" + cases[0].imposto + "</imposto></det>");
    // A new document is needed here: reading Get_ICMS, as the loop does, would have added ICMS to
    // imposto and changed the child list checked below.
    Nfe written(service);
    auto* imposto = written.inf()->Get_det()->Get_Item(0)->Get_imposto();
    imposto->Set_vTotTrib("3.50");
    EXPECT_EQ(imposto->Get_vTotTrib(), "3.50");
    EXPECT_EQ(childNames(imposto), "ISSQN vTotTrib ");
    EXPECT_EQ(written.doc.LoadedXML(), service);
}

TEST(NFe400, IpiPisAndCofinsAlternatives)
{
    Nfe n(readerfixture::load("fixtures", "nfe400_completa.xml"));
    auto* det = n.inf()->Get_det();
    auto* imp0 = det->Get_Item(0)->Get_imposto();
    // The IPI alternatives are told apart like the ICMS ones: the group that is not in the
    // document reads an empty CST, and the one that is gives its code.
    EXPECT_EQ(imp0->Get_IPI()->Get_IPINT()->Get_CST(), "");          // probed first, absent
    EXPECT_EQ(imp0->Get_IPI()->Get_IPITrib()->Get_CST(), "50");
    EXPECT_EQ(imp0->Get_IPI()->Get_IPITrib()->Get_pIPI(), "5.0000");
    EXPECT_EQ(imp0->Get_PIS()->Get_PISAliq()->Get_vPIS(), "389.97");
    EXPECT_EQ(imp0->Get_COFINS()->Get_COFINSAliq()->Get_pCOFINS(), "7.6000");
    auto* imp1 = det->Get_Item(1)->Get_imposto();
    EXPECT_EQ(imp1->Get_IPI()->Get_IPINT()->Get_CST(), "53");
    EXPECT_EQ(imp1->Get_PIS()->Get_PISNT()->Get_CST(), "07");
    auto* imp2 = det->Get_Item(2)->Get_imposto();
    // This item is taxed by quantity, so PISAliq reads empty while PISQtde carries the amount. A
    // caller that looked at PISAliq alone would miss the 10.00.
    EXPECT_EQ(imp2->Get_PIS()->Get_PISAliq()->Get_CST(), "");
    EXPECT_EQ(imp2->Get_PIS()->Get_PISQtde()->Get_vPIS(), "10.00");
    EXPECT_EQ(imp2->Get_COFINS()->Get_COFINSOutr()->Get_vCOFINS(), "13.50");
    // one tag, two classes: the parent's registration decides
    EXPECT_EQ(std::string(imp2->Get_IPI()->classInfo()->name), "TXMLTIpi");
    // Both parents have a child tag IPI, but the node bound under impostoDevol has another class
    // than the one under imposto. Looking the class up by tag name alone would mix them up.
    EXPECT_EQ(std::string(det->Get_Item(2)->Get_impostoDevol()->Get_IPI()->classInfo()->name), "TXMLIPI");
    EXPECT_EQ(det->Get_Item(2)->Get_impostoDevol()->Get_IPI()->Get_vIPIDevol(), "");
}

TEST(NFe400, TotalsTransportBillingAndPayment)
{
    Nfe n(readerfixture::load("fixtures", "nfe400_completa.xml"));
    auto* inf = n.inf();
    auto* tot = inf->Get_total()->Get_ICMSTot();
    EXPECT_EQ(tot->Get_vNF(), "35394.02");
    EXPECT_EQ(tot->Get_vProd(), "34084.45");
    EXPECT_EQ(tot->Get_vIPI(), "1181.72");
    EXPECT_EQ(tot->Get_vTotTrib(), "");
    // vOutro exists in both totals groups. The 12.30 belongs to ICMSTot and must not show up when
    // the absent ISSQNtot is read.
    EXPECT_EQ(inf->Get_total()->Get_ISSQNtot()->Get_vOutro(), "");
    EXPECT_EQ(tot->Get_vOutro(), "12.30");

    auto* transp = inf->Get_transp();
    EXPECT_EQ(transp->Get_modFrete(), "0");
    EXPECT_EQ(transp->Get_transporta()->Get_UF(), "SC");
    EXPECT_EQ(transp->Get_veicTransp()->Get_placa(), "ABC1D23");
    ASSERT_EQ(transp->Get_reboque()->Count(), 2);
    EXPECT_EQ(transp->Get_reboque()->Get_Item(1)->Get_placa(), "REB2B22");
    auto* vol = transp->Get_vol();
    ASSERT_EQ(vol->Count(), 3);
    EXPECT_EQ(vol->Get_Item(0)->Get_pesoB(), "1300.000");
    EXPECT_EQ(vol->Get_Item(2)->Get_esp(), "PALETE");
    // Seals are counted per volume: two in the first and none in the second, so a volume's list
    // does not take in its neighbour's.
    EXPECT_EQ(vol->Get_Item(0)->Get_lacres()->Count(), 2);
    EXPECT_EQ(vol->Get_Item(1)->Get_lacres()->Count(), 0);

    // instalments: the import walks the child list of cobr from the first dup
    auto* cobr = inf->Get_cobr();
    std::string dups;
    // FindNode gives the first dup and NextSibling moves on from there. The loop filters by node
    // kind, which skips whitespace between elements, and not by name, so it relies on nothing but
    // dup elements following the first.
    for (fiscal::TXMLNode* d = cobr->ChildNodes().FindNode("dup"); d; d = d->NextSibling())
        if (d->GetNodeType() == fiscal::NodeType::Element)
            dups += d->ChildNodes()["nDup"]->Text() + "=" + d->ChildNodes()["vDup"]->Text() + " ";
    // The three instalments add up to the invoice: 11798.00 + 11798.00 + 11798.02 = 35394.02, the
    // same as vLiq and vNF. The odd cents sit in the last one.
    EXPECT_EQ(dups, "001=11798.00 002=11798.00 003=11798.02 ");
    EXPECT_EQ(cobr->Get_dup()->Get_dVenc(), "2024-12-05");   // the member gives the first
    EXPECT_EQ(cobr->Get_fat()->Get_vLiq(), "35394.02");
    EXPECT_EQ(inf->Get_pag()->Get_detPag()->Get_tPag(), "15");
    EXPECT_EQ(inf->Get_pag()->Get_detPag()->Get_card()->Get_tBand(), "");
    EXPECT_EQ(inf->Get_infAdic()->Get_obsCont()->Get_xCampo(), "Vendedor");
}

TEST(NFe400, SignatureAndProtocol)
{
    Nfe n(readerfixture::load("fixtures", "nfe400_completa.xml"));
    auto* sig = n.root->Get_NFe()->Get_Signature();
    EXPECT_EQ(sig->Get_SignedInfo()->Get_Reference()->Get_DigestValue(), "c2VycmEtYXp1bC1kaWdlc3Q=");
    auto* transforms = sig->Get_SignedInfo()->Get_Reference()->Get_Transforms();
    ASSERT_EQ(transforms->Count(), 2);
    EXPECT_EQ(transforms->Get_Transform(0)->Get_Algorithm(), "http://www.w3.org/2000/09/xmldsig#enveloped-signature");
    // Here Count is the number of XPath entries in the transform, two in this one and none in the
    // first. An entry without text still counts and reads empty.
    EXPECT_EQ(transforms->Get_Transform(1)->Count(), 2);
    EXPECT_EQ(transforms->Get_Transform(1)->Get_XPath(1), "");
    EXPECT_EQ(transforms->Get_Transform(0)->Count(), 0);
    EXPECT_EQ(sig->Get_SignatureValue()->Text(), "QXNzaW5hdHVyYSBmaWN0aWNpYQ==");
    auto* prot = n.root->Get_protNFe()->Get_infProt();
    EXPECT_EQ(prot->Get_cStat(), "100");
    EXPECT_EQ(prot->Get_nProt(), "141240000012345");
    // The protocol's Id is "ID" followed by nProt, so both change together in the fixture.
    EXPECT_EQ(prot->Get_Id(), "ID141240000012345");
    // nothing was added for the signature: it was found in its own namespace
    EXPECT_EQ(childNames(n.root->Get_NFe()), "infNFe Signature ");
}

TEST(NFe400, AbsentGroupsReadEmptyAndGrowOnlyTheTreeInMemory)
{
    const std::string text = R"(<nfeProc xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><NFe><infNFe Id="NFe1"><emit><CPF>12345678909</CPF></emit></infNFe></NFe></nfeProc>)";
    Nfe n(text);
    auto* inf = n.inf();
    // CNPJ is read although the issuer has a CPF. This read appends the empty CNPJ after CPF that
    // the serialised text is checked for at the end of the test.
    EXPECT_EQ(inf->Get_emit()->Get_CNPJ(), "");
    EXPECT_EQ(inf->Get_emit()->Get_CPF(), "12345678909");
    EXPECT_EQ(inf->Get_dest()->Get_CNPJ(), "");       // consumer invoice: no dest
    EXPECT_EQ(inf->Get_dest()->Get_CPF(), "");
    EXPECT_EQ(inf->Get_det()->Count(), 0);
    EXPECT_EQ(inf->Get_ide()->Get_NFref()->Count(), 0);
    EXPECT_EQ(inf->Get_transp()->Get_vol()->Count(), 0);
    // FindNode looks without creating, so an absent dup gives nullptr. Get_dup would have added
    // one instead.
    EXPECT_EQ(inf->Get_cobr()->ChildNodes().FindNode("dup"), nullptr);
    // Reading an absent attribute adds it empty as well, which is why versao="" appears after Id
    // in the output below.
    EXPECT_EQ(inf->Get_versao(), "");
    EXPECT_EQ(n.root->Get_protNFe()->Get_infProt()->Get_cStat(), "");
    EXPECT_EQ(n.doc.LoadedXML(), text);
    // Taken after all the reads, since XML() writes the tree as it stands now. It is also streamed
    // into the failure messages to show what was really there.
    const std::string now = n.doc.XML();
    EXPECT_NE(now.find(R"(<infNFe Id="NFe1" versao="">)"), std::string::npos) << now;
    EXPECT_NE(now.find("<emit><CPF>12345678909</CPF><CNPJ></CNPJ></emit>"), std::string::npos) << now;
}

TEST(NFe400, OtherLayoutOfTheSameRootBindsAndOtherDocumentsAreRefused)
{
    // A 3.10 document binds to the 4.00 reader because the versao value takes no part in accepting
    // the root. Its indPag is read through the child list further down.
    Nfe v310(R"(<nfeProc xmlns="http://www.portalfiscal.inf.br/nfe" versao="3.10"><NFe><infNFe versao="3.10"><ide><indPag>0</indPag><nNF>9</nNF></ide></infNFe></NFe></nfeProc>)");
    EXPECT_EQ(v310.root->Get_versao(), "3.10");
    EXPECT_EQ(v310.inf()->Get_ide()->Get_nNF(), "9");
    EXPECT_EQ(v310.inf()->Get_ide()->ChildNodes().FindNode("indPag")->Text(), "0");
    EXPECT_EQ(v310.root->Get_NFe()->Get_infNFeSupl()->Get_qrCode(), "");

    // Three ways to be refused: a bare NFe without its nfeProc, another document's root and
    // namespace, and the right root name without a namespace. Name and namespace both have to
    // match.
    for (const char* other : {R"(<NFe xmlns="http://www.portalfiscal.inf.br/nfe"/>)",
                              R"(<cteProc xmlns="http://www.portalfiscal.inf.br/cte" versao="3.00"/>)",
                              R"(<nfeProc versao="4.00"/>)"}) {
        fiscal::TXMLDocument d(other);
        EXPECT_EQ(errorOf([&] { GetnfeProc(d); }), "Interface not supported") << other;
    }
    // A document with no content is accepted, unlike one with the wrong root: the root is created
    // and the whole chain reads empty.
    fiscal::TXMLDocument empty;
    EXPECT_EQ(GetnfeProc(empty)->Get_NFe()->Get_infNFe()->Get_Id(), "");
}

// Totals, transport, billing, payment and additional information, each on a document made
// for the case: what the member reads and, where reading adds to the tree, the children of
// the group afterwards (a later walk of the instalments finds the dup a read of the member
// added, so the import walks without reading it).
struct GroupCase {
    // Becomes the test's name through CaseName, so it has to be unique in the suite and made of
    // letters and digits, without blanks.
    const char* what;
    std::string content;                                  // children of infNFe
    std::function<std::string(IXMLInfNFe*)> read;
    std::string expected;
    // May be left out, as in the comma case: an empty std::function makes the test skip the check
    // of children.
    std::function<fiscal::TXMLNode*(IXMLInfNFe*)> group;  // whose children are checked after
    std::string children;
};

// Adds nothing to the gtest base; it gives the cases below a suite to be instantiated on.
class GroupRead : public testing::TestWithParam<GroupCase> {};

TEST_P(GroupRead, ReadsAsWrittenAndAddsOnlyWhatItAskedFor)
{
    const GroupCase& c = GetParam();
    const std::string text = readerfixture::nfeDocument("4.00", c.content);
    Nfe n(text);
    // The read has to run before the child check, because the children listed in a case include
    // what this read adds.
    EXPECT_EQ(c.read(n.inf()), c.expected);
    if (c.group)
        EXPECT_EQ(childNames(c.group(n.inf())), c.children);
    EXPECT_EQ(n.doc.LoadedXML(), text);
}

// Reads joined by "|", read in the order given (a braced list is evaluated in order).
std::string join(std::initializer_list<std::string> reads)
{
    std::string r;
    // The separator is left out for the first element only, recognised by its address and not just
    // by r being empty. An empty first read therefore still shows: "" and "VG-77" give "|VG-77",
    // and two empty reads give "|".
    for (const std::string& v : reads)
        r += (r.empty() && &v == reads.begin() ? "" : "|") + v;
    return r;
}

std::string firstWalkedDup(IXMLInfNFe* i)
{
    // Looks without creating a dup, so "none" means there is no such element, while "dup:" with
    // nothing after it means one exists without a number.
    fiscal::TXMLNode* d = i->Get_cobr()->ChildNodes().FindNode("dup");
    return d ? "dup:" + d->ChildNodes()["nDup"]->Text() : "none";
}

// Added elements appear after the existing ones in the order they were read, as in "ICMSTot
// ISSQNtot retTrib ". Counting an absent list adds nothing: "ferry" reads reboque and its transp
// still ends with balsa. The two cases on the same cobr differ in one read: with Get_dup the later
// walk finds an empty dup, without it the walk finds none.
INSTANTIATE_TEST_SUITE_P(NFe400, GroupRead, testing::Values(
    GroupCase{"amountWithComma", "<total><ICMSTot><vNF>1500,00</vNF></ICMSTot></total>",
              [](IXMLInfNFe* i) { return i->Get_total()->Get_ICMSTot()->Get_vNF(); }, "1500,00"},
    GroupCase{"goodsOnlyTotals", "<total><ICMSTot><vNF>10.00</vNF></ICMSTot></total>",
              [](IXMLInfNFe* i) { return join({i->Get_total()->Get_ISSQNtot()->Get_vServ(), i->Get_total()->Get_retTrib()->Get_vRetPIS()}); },
              "|", [](IXMLInfNFe* i) { return i->Get_total(); }, "ICMSTot ISSQNtot retTrib "},
    GroupCase{"railWagon", "<transp><modFrete>9</modFrete><vagao>VG-77</vagao></transp>",
              [](IXMLInfNFe* i) { return join({i->Get_transp()->Get_veicTransp()->Get_placa(), i->Get_transp()->Get_vagao()}); },
              "|VG-77", [](IXMLInfNFe* i) { return i->Get_transp(); }, "modFrete vagao veicTransp "},
    GroupCase{"ferry", "<transp><modFrete>1</modFrete><balsa>BALSA 3</balsa></transp>",
              [](IXMLInfNFe* i) { return join({i->Get_transp()->Get_balsa(), std::to_string(i->Get_transp()->Get_reboque()->Count())}); },
              "BALSA 3|0", [](IXMLInfNFe* i) { return i->Get_transp(); }, "modFrete balsa "},
    GroupCase{"noTransport", "",
              [](IXMLInfNFe* i) { return join({i->Get_transp()->Get_modFrete(), i->Get_transp()->Get_transporta()->Get_UF(),
                                               std::to_string(i->Get_transp()->Get_vol()->Count())}); },
              "||0", [](IXMLInfNFe* i) { return i->Get_transp(); }, "modFrete transporta "},
    GroupCase{"billingWithoutInstalments", "<cobr><fat><nFat>77</nFat></fat></cobr>",
              [](IXMLInfNFe* i) { return join({i->Get_cobr()->Get_fat()->Get_nFat(), firstWalkedDup(i)}); }, "77|none"},
    GroupCase{"instalmentMemberAddsADup", "<cobr><fat><nFat>77</nFat></fat></cobr>",
              [](IXMLInfNFe* i) { return join({i->Get_cobr()->Get_dup()->Get_vDup(), firstWalkedDup(i)}); }, "|dup:",
              [](IXMLInfNFe* i) { return i->Get_cobr(); }, "fat dup "},
    GroupCase{"instalmentWithoutValue", "<cobr><dup><nDup>001</nDup><dVenc>2024-12-05</dVenc></dup></cobr>",
              [](IXMLInfNFe* i) {
                  // Used without a null check, so the case's content must contain a dup.
                  fiscal::TXMLNode* d = i->Get_cobr()->ChildNodes().FindNode("dup");
                  // Indexing the child list by name tolerates an absent element: vDup is not in
                  // the document and reads empty, which leaves the trailing "|" in the expected
                  // text.
                  return join({d->ChildNodes()["nDup"]->Text(), d->ChildNodes()["dVenc"]->Text(), d->ChildNodes()["vDup"]->Text()});
              },
              "001|2024-12-05|"},
    GroupCase{"twoPayments", "<pag><detPag><tPag>01</tPag><vPag>5.00</vPag></detPag><detPag><tPag>15</tPag><vPag>9.00</vPag></detPag></pag>",
              [](IXMLInfNFe* i) { return join({i->Get_pag()->Get_detPag()->Get_tPag(), i->Get_pag()->Get_detPag()->Get_vPag()}); }, "01|5.00",
              [](IXMLInfNFe* i) { return i->Get_pag(); }, "detPag detPag "},
    GroupCase{"paymentWithoutCard", "<pag><detPag><tPag>01</tPag><vPag>5.00</vPag></detPag></pag>",
              [](IXMLInfNFe* i) { return i->Get_pag()->Get_detPag()->Get_card()->Get_tBand(); }, "",
              [](IXMLInfNFe* i) { return i->Get_pag()->Get_detPag(); }, "tPag vPag card "},
    GroupCase{"observationWithoutField", "<infAdic><obsCont><xTexto>Lote 9</xTexto></obsCont></infAdic>",
              [](IXMLInfNFe* i) {
                  auto* o = i->Get_infAdic()->Get_obsCont();
                  // Copied before the write, so the first field of the result shows the state in
                  // which xCampo was still absent.
                  const std::string before = o->Get_xCampo();
                  o->Set_xCampo("Lote");
                  // xCampo is an attribute: the value set through the member is also returned by
                  // GetAttribute, and the child list of obsCont remains "xTexto ".
                  return join({before, o->Get_xCampo(), o->GetAttribute("xCampo"), o->Get_xTexto()});
              },
              "|Lote|Lote|Lote 9", [](IXMLInfNFe* i) { return i->Get_infAdic()->Get_obsCont(); }, "xTexto "},
    GroupCase{"noAdditionalInformation", "",
              [](IXMLInfNFe* i) { return join({i->Get_infAdic()->Get_infAdFisco(), i->Get_infAdic()->Get_infCpl()}); }, "|",
              [](IXMLInfNFe* i) { return i->Get_infAdic(); }, "infAdFisco infCpl "}),
    readerfixture::CaseName());

} // namespace
