// Tax groups of an NF-e item and of a CT-e, as the mapping window reads them.
#include "fiscal_documents/impostos/GruposImposto.h"
#include "tests/fiscal_documents/support/ReaderFixture.h"

#include <gtest/gtest.h>

namespace {

using fiscal::impostos::Icms;
using fiscal::impostos::Tributo;

// Feeds small NF-e and CT-e texts to the tax extractors of fiscal::impostos and compares the
// result as one flat string. A case supplies only the tax fragment; nfe() or cte() wraps it into a
// processed document, Nfe or Cte parses it and walks to the tax node, and icmsText or tributoText
// joins the extracted fields with bars. Because empty fields keep their place between the bars, a
// value that lands in the wrong column fails just as a missing one does. Each case parses a
// document of its own, so nothing carries over between cases.
struct Nfe : readerfixture::Processed<&procNFe_v400::GetnfeProc> {
    using Processed::Processed;
    // The index is the zero-based position among the det elements, not their nItem: the item with
    // nItem 1 is reached with 0.
    procNFe_v400::IXMLImposto* imposto(int i = 0)
    {
        return root->Get_NFe()->Get_infNFe()->Get_det()->Get_Item(i)->Get_imposto();
    }
};

// The fragment is pasted in unescaped, so it must be well-formed XML; an empty string gives an
// item whose imposto has no groups.
std::string nfe(const std::string& imposto)
{
    return R"(<nfeProc xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><NFe><infNFe><det nItem="1"><imposto>)"
        + imposto + "</imposto></det></infNFe></NFe></nfeProc>";
}

// Eleven fields make ten bars, so an Icms with nothing filled reads as ten bars alone. The field
// fcpST is not part of this text and needs a check of its own.
std::string icmsText(const Icms& r)
{
    return r.grupo + "|" + r.cst + "|" + r.aliquota + "|" + r.base + "|" + r.valor + "|" + r.reducao + "|"
        + r.aliquotaST + "|" + r.baseST + "|" + r.valorST + "|" + r.reducaoST + "|" + r.credito;
}

struct IcmsCase {
    // Becomes the last part of the gtest name, so it has to be unique within its suite and hold
    // only letters, digits and underscores.
    const char* name;
    std::string icms;       // children of <ICMS>
    std::string expected;   // grupo|cst|aliq|base|valor|red|aliqST|baseST|valorST|redST|credito
};

// The instances run under Grupos/IcmsNFe, a suite name apart from the plain IcmsNFe of the TESTs
// below, so the two fixture classes do not clash.
class IcmsNFe : public testing::TestWithParam<IcmsCase> {};

TEST_P(IcmsNFe, FirstGroupWithACodeGivesItsValues)
{
    Nfe n(nfe("<ICMS>" + GetParam().icms + "</ICMS>"));
    EXPECT_EQ(icmsText(fiscal::impostos::icmsNFe(n.imposto()->Get_ICMS())), GetParam().expected);
}

// The NF-e cst is orig followed by CST: orig 1 with CST 10 gives 110. A CSOSN stands alone, so
// orig 0 with 101 stays 101. Some columns take values from differently named elements: ICMS40 puts
// vICMSDeson in valor, and ICMSSN101 puts pCredSN in aliquota and vCredICMSSN in valor, leaving
// credito empty. Retained ST fills the ST columns for ICMSST and ICMSSN500 but is dropped for
// ICMS60. A group whose code is empty or absent counts as not there, even when it carries other
// values.
INSTANTIATE_TEST_SUITE_P(Grupos, IcmsNFe, testing::Values(
    IcmsCase{"icms00", "<ICMS00><orig>0</orig><CST>00</CST><vBC>100.00</vBC><pICMS>12.00</pICMS><vICMS>12.00</vICMS></ICMS00>",
             "ICMS00|000|12.00|100.00|12.00||||||"},
    IcmsCase{"icms10", "<ICMS10><orig>1</orig><CST>10</CST><vBC>100.00</vBC><pICMS>12.00</pICMS><vICMS>12.00</vICMS>"
                       "<pRedBCST>10.00</pRedBCST><vBCST>140.00</vBCST><pICMSST>18.00</pICMSST><vICMSST>13.20</vICMSST></ICMS10>",
             "ICMS10|110|12.00|100.00|12.00||18.00|140.00|13.20|10.00|"},
    IcmsCase{"icms20", "<ICMS20><orig>0</orig><CST>20</CST><pRedBC>33.33</pRedBC><vBC>66.67</vBC><pICMS>18.00</pICMS><vICMS>12.00</vICMS></ICMS20>",
             "ICMS20|020|18.00|66.67|12.00|33.33|||||"},
    IcmsCase{"icms40", "<ICMS40><orig>0</orig><CST>40</CST><vICMSDeson>5.00</vICMSDeson></ICMS40>",
             "ICMS40|040|||5.00||||||"},
    IcmsCase{"icms60", "<ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>100.00</vBCSTRet><vICMSSTRet>22.50</vICMSSTRet></ICMS60>",
             "ICMS60|060|||||||||"},
    IcmsCase{"icms90", "<ICMS90><orig>2</orig><CST>90</CST><vBC>50.00</vBC><pICMS>7.00</pICMS><vICMS>3.50</vICMS>"
                       "<pRedBCST>5.00</pRedBCST><vBCST>60.00</vBCST><pICMSST>17.00</pICMSST><vICMSST>6.70</vICMSST></ICMS90>",
             "ICMS90|290|7.00|50.00|3.50||17.00|60.00|6.70|5.00|"},
    // Groups after ICMS90 are probed too: a shared-state and a retained-ST item keep their values.
    IcmsCase{"icmsPart", "<ICMSPart><orig>0</orig><CST>10</CST><vBC>200.00</vBC><pICMS>12.00</pICMS><vICMS>24.00</vICMS>"
                         "<vBCST>260.00</vBCST><pICMSST>18.00</pICMSST><vICMSST>22.80</vICMSST><pBCOp>100.00</pBCOp><UFST>SP</UFST></ICMSPart>",
             "ICMSPart|010|12.00|200.00|24.00||18.00|260.00|22.80||"},
    IcmsCase{"icmsST", "<ICMSST><orig>0</orig><CST>41</CST><vBCSTRet>80.00</vBCSTRet><vICMSSTRet>9.60</vICMSSTRet>"
                       "<vBCSTDest>0.00</vBCSTDest><vICMSSTDest>0.00</vICMSSTDest></ICMSST>",
             "ICMSST|041||||||80.00|9.60||"},
    IcmsCase{"sn101", "<ICMSSN101><orig>0</orig><CSOSN>101</CSOSN><pCredSN>2.50</pCredSN><vCredICMSSN>2.50</vCredICMSSN></ICMSSN101>",
             "ICMSSN101|101|2.50||2.50||||||"},
    IcmsCase{"sn102", "<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>", "ICMSSN102|102|||||||||"},
    // The ST a Simples Nacional supplier charges (part of vST), with the credit of SN201.
    IcmsCase{"sn201", "<ICMSSN201><orig>0</orig><CSOSN>201</CSOSN><modBCST>4</modBCST><pRedBCST>10.00</pRedBCST><vBCST>130.00</vBCST>"
                      "<pICMSST>18.00</pICMSST><vICMSST>11.40</vICMSST><pCredSN>2.50</pCredSN><vCredICMSSN>2.50</vCredICMSSN></ICMSSN201>",
             "ICMSSN201|201|2.50||2.50||18.00|130.00|11.40|10.00|"},
    IcmsCase{"sn202", "<ICMSSN202><orig>0</orig><CSOSN>202</CSOSN><modBCST>4</modBCST><vBCST>130.00</vBCST><pICMSST>18.00</pICMSST>"
                      "<vICMSST>11.40</vICMSST></ICMSSN202>",
             "ICMSSN202|202|||||18.00|130.00|11.40||"},
    // Retained ST of a Simples Nacional supplier: base and value are the substitution's.
    IcmsCase{"sn500", "<ICMSSN500><orig>0</orig><CSOSN>500</CSOSN><vBCSTRet>10.00</vBCSTRet><pST>18.00</pST><vICMSSTRet>1.80</vICMSSTRet></ICMSSN500>",
             "ICMSSN500|500|||||18.00|10.00|1.80||"},
    IcmsCase{"sn900", "<ICMSSN900><orig>0</orig><CSOSN>900</CSOSN><vBC>10.00</vBC><pICMS>4.00</pICMS><vICMS>0.40</vICMS></ICMSSN900>",
             "ICMSSN900|900|4.00|10.00|0.40||||||"},
    IcmsCase{"firstWins", "<ICMS00><orig>0</orig><CST>00</CST><pICMS>12.00</pICMS></ICMS00><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>",
             "ICMS00|000|12.00||||||||"},
    IcmsCase{"emptyCodeSkipped", "<ICMS00><orig>0</orig><CST></CST><pICMS>12.00</pICMS></ICMS00><ICMS40><orig>0</orig><CST>41</CST></ICMS40>",
             "ICMS40|041|||||||||"},
    IcmsCase{"none", "", "||||||||||"},
    IcmsCase{"sn900WithoutCode", "<ICMSSN900><orig>0</orig><vBC>10.00</vBC></ICMSSN900>", "||||||||||"}),
    [](const auto& info) { return std::string(info.param.name); });

// The FCP charged with the ST (vFCPST) comes apart from the ST of every group that charges
// one; a retained ST's FCP (vFCPSTRet) was paid before and is none of this document's.
TEST(IcmsNFe, FcpDaSubstituicaoAParteDaST)
{
    // The first row shows the separation in numbers: 18% of 140.00 less the 12.00 of own ICMS is
    // the 13.20 of vICMSST, and the 2.80 of vFCPST, 2% of 140.00, is not inside it. The ICMS30 row
    // has neither base nor rate for the FCP and still expects 1.40, so the value is read and not
    // worked out.
    const struct {
        std::string icms, fcp;
    } casos[] = {
        {"<ICMS10><orig>0</orig><CST>10</CST><vBC>100.00</vBC><pICMS>12.00</pICMS><vICMS>12.00</vICMS><vBCST>140.00</vBCST>"
         "<pICMSST>18.00</pICMSST><vICMSST>13.20</vICMSST><vBCFCPST>140.00</vBCFCPST><pFCPST>2.00</pFCPST><vFCPST>2.80</vFCPST></ICMS10>",
         "2.80"},
        {"<ICMS30><orig>0</orig><CST>30</CST><vBCST>140.00</vBCST><pICMSST>18.00</pICMSST><vICMSST>25.20</vICMSST>"
         "<vFCPST>1.40</vFCPST></ICMS30>",
         "1.40"},
        {"<ICMSSN202><orig>0</orig><CSOSN>202</CSOSN><vBCST>130.00</vBCST><pICMSST>18.00</pICMSST><vICMSST>11.40</vICMSST>"
         "<vBCFCPST>130.00</vBCFCPST><pFCPST>1.00</pFCPST><vFCPST>1.30</vFCPST></ICMSSN202>",
         "1.30"},
        {"<ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>100.00</vBCSTRet><vICMSSTRet>22.50</vICMSSTRet><vFCPSTRet>2.00</vFCPSTRet></ICMS60>",
         ""},
        {"<ICMS00><orig>0</orig><CST>00</CST><vBC>100.00</vBC><pICMS>12.00</pICMS><vICMS>12.00</vICMS></ICMS00>", ""},
    };
    for (const auto& c : casos) {
        Nfe n(nfe("<ICMS>" + c.icms + "</ICMS>"));
        // The fragment is streamed into the message because a plain loop, unlike a parameterized
        // test, has no case name to show which row failed.
        EXPECT_EQ(fiscal::impostos::icmsNFe(n.imposto()->Get_ICMS()).fcpST, c.fcp) << c.icms;
    }
}

// Taken without testing, ICMSSN900 gives its values with an empty code when no group has one;
// any group with a code before it still wins.
TEST(IcmsNFe, LastGroupWithoutTest)
{
    using fiscal::impostos::UltimoGrupoIcms;
    // With the default mode the first two inputs would give ten bars alone. Here even an empty
    // ICMS element comes back with the group ICMSSN900, so in this mode a filled grupo does not
    // prove that the element is in the document; an empty cst is the sign to look at. In the last
    // row the code 102 is found first and the 10.00 of ICMSSN900 is not taken.
    const struct {
        std::string icms, expected;
    } casos[] = {
        {"<ICMSSN900><orig>0</orig><vBC>10.00</vBC><pICMS>4.00</pICMS><vICMS>0.40</vICMS></ICMSSN900>",
         "ICMSSN900||4.00|10.00|0.40||||||"},
        {"", "ICMSSN900||||||||||"},
        {"<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102><ICMSSN900><orig>0</orig><vBC>10.00</vBC></ICMSSN900>",
         "ICMSSN102|102|||||||||"},
    };
    for (const auto& c : casos) {
        Nfe n(nfe("<ICMS>" + c.icms + "</ICMS>"));
        EXPECT_EQ(icmsText(fiscal::impostos::icmsNFe(n.imposto()->Get_ICMS(), UltimoGrupoIcms::SemTeste)), c.expected) << c.icms;
    }
}

TEST(IcmsNFe, EveryItemStartsEmpty)
{
    // Written out in full because nfe() makes a single item. Only the first item has a reduction,
    // so a value left over from it would be visible in the second.
    Nfe n(R"(<nfeProc xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><NFe><infNFe>)"
          R"(<det nItem="1"><imposto><ICMS><ICMS20><orig>0</orig><CST>20</CST><pRedBC>10.00</pRedBC></ICMS20></ICMS></imposto></det>)"
          R"(<det nItem="2"><imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><vBC>1.00</vBC></ICMS00></ICMS></imposto></det>)"
          R"(</infNFe></NFe></nfeProc>)");
    EXPECT_EQ(fiscal::impostos::icmsNFe(n.imposto(0)->Get_ICMS()).reducao, "10.00");
    // Has to come after the call for item 0: a leftover 10.00 could only show once that item has
    // been read.
    EXPECT_EQ(fiscal::impostos::icmsNFe(n.imposto(1)->Get_ICMS()).reducao, "");
    EXPECT_EQ(n.doc.LoadedXML().find("ICMSPart"), std::string::npos);   // probing leaves the text alone
}

// Five fields make four bars, so a tax that is absent reads as four bars alone.
std::string tributoText(const Tributo& r)
{
    return r.grupo + "|" + r.cst + "|" + r.aliquota + "|" + r.base + "|" + r.valor;
}

// One fragment holds the three taxes together with an expected text for each, so a code read from
// a neighbouring tax shows up.
struct TributoCase {
    const char* name;
    std::string imposto;
    std::string ipi, pis, cofins;
};

class TributosNFe : public testing::TestWithParam<TributoCase> {};

TEST_P(TributosNFe, IpiPisAndCofinsEachKeepTheirOwnCode)
{
    Nfe n(nfe(GetParam().imposto));
    auto* imp = n.imposto();
    // The node getters are called even when the fragment lacks the tax, as in the cases absent and
    // byQuantity; the extractor then returns empty fields, so callers need no test beforehand.
    EXPECT_EQ(tributoText(fiscal::impostos::ipiNFe(imp->Get_IPI())), GetParam().ipi);
    EXPECT_EQ(tributoText(fiscal::impostos::pisNFe(imp->Get_PIS())), GetParam().pis);
    EXPECT_EQ(tributoText(fiscal::impostos::cofinsNFe(imp->Get_COFINS())), GetParam().cofins);
}

// In differentSituations the code 53 of IPINT is taken and the IPITrib after it is not. In
// byQuantity the tax is 10 units at 0.10, which makes 1.00: only valor is filled, and neither the
// quantity nor the unit rate goes into base or aliquota, which hold amounts and percentages in the
// other cases.
INSTANTIATE_TEST_SUITE_P(Grupos, TributosNFe, testing::Values(
    TributoCase{"taxed",
                "<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>100.00</vBC><pIPI>5.00</pIPI><vIPI>5.00</vIPI></IPITrib></IPI>"
                "<PIS><PISAliq><CST>01</CST><vBC>100.00</vBC><pPIS>1.65</pPIS><vPIS>1.65</vPIS></PISAliq></PIS>"
                "<COFINS><COFINSAliq><CST>01</CST><vBC>100.00</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>7.60</vCOFINS></COFINSAliq></COFINS>",
                "IPITrib|50|5.00|100.00|5.00", "PISAliq|01|1.65|100.00|1.65", "COFINSAliq|01|7.60|100.00|7.60"},
    // PIS and COFINS under different situations: neither code replaces the other.
    TributoCase{"differentSituations",
                "<IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT><IPITrib><CST>50</CST></IPITrib></IPI>"
                "<PIS><PISNT><CST>07</CST></PISNT></PIS>"
                "<COFINS><COFINSOutr><CST>99</CST><vBC>10.00</vBC><pCOFINS>3.00</pCOFINS><vCOFINS>0.30</vCOFINS></COFINSOutr></COFINS>",
                "IPINT|53|||", "PISNT|07|||", "COFINSOutr|99|3.00|10.00|0.30"},
    TributoCase{"byQuantity",
                "<PIS><PISQtde><CST>03</CST><qBCProd>10</qBCProd><vAliqProd>0.10</vAliqProd><vPIS>1.00</vPIS></PISQtde></PIS>"
                "<COFINS><COFINSQtde><CST>03</CST><qBCProd>10</qBCProd><vAliqProd>0.40</vAliqProd><vCOFINS>4.00</vCOFINS></COFINSQtde></COFINS>",
                "||||", "PISQtde|03|||1.00", "COFINSQtde|03|||4.00"},
    TributoCase{"absent", "", "||||", "||||", "||||"}),
    [](const auto& info) { return std::string(info.param.name); });

// The text built by cte() says versao 3.00 while the reader is the one for 2.00, so these cases
// count on that reader taking the root all the same.
struct Cte : readerfixture::Processed<&procCTe_v200::GetcteProc> {
    using Processed::Processed;
    // A CT-e has one ICMS node for the whole service, so no item index is needed as it is for the
    // NF-e.
    procCTe_v200::IXMLTImp* icms() { return root->Get_CTe()->Get_infCte()->Get_imp()->Get_ICMS(); }
};

std::string cte(const std::string& icms)
{
    return R"(<cteProc xmlns="http://www.portalfiscal.inf.br/cte" versao="3.00"><CTe><infCte><imp><ICMS>)" + icms
        + "</ICMS></imp></infCte></CTe></cteProc>";
}

// Shares IcmsCase and icmsText with the NF-e suite, so both kinds of document must fill the same
// eleven columns in the same order.
class IcmsCTe : public testing::TestWithParam<IcmsCase> {};

TEST_P(IcmsCTe, FirstGroupWithACodeGivesItsValues)
{
    Cte c(cte(GetParam().icms));
    EXPECT_EQ(icmsText(fiscal::impostos::icmsCTe(c.icms())), GetParam().expected);
}

// A CT-e group has no orig, so cst is the bare two digits: 00 here against 000 for the NF-e.
// ICMS45 gives a literal 0 for rate, base and value, whereas the NF-e's ICMS40 leaves rate and
// base empty. ICMSOutraUF has its own element names, such as pICMSOutraUF, which land in the
// ordinary columns: 7% of 950.00 is the 66.50 in valor. ICMSSN brings nothing but its code.
INSTANTIATE_TEST_SUITE_P(Grupos, IcmsCTe, testing::Values(
    IcmsCase{"icms00", "<ICMS00><CST>00</CST><vBC>1000.00</vBC><pICMS>12.00</pICMS><vICMS>120.00</vICMS></ICMS00>",
             "ICMS00|00|12.00|1000.00|120.00||||||"},
    IcmsCase{"icms20", "<ICMS20><CST>20</CST><pRedBC>20.00</pRedBC><vBC>800.00</vBC><pICMS>12.00</pICMS><vICMS>96.00</vICMS></ICMS20>",
             "ICMS20|20|12.00|800.00|96.00|20.00|||||"},
    IcmsCase{"icms45", "<ICMS45><CST>40</CST></ICMS45>", "ICMS45|40|0|0|0||||||"},
    IcmsCase{"icms60", "<ICMS60><CST>60</CST><vBCSTRet>100.00</vBCSTRet><vICMSSTRet>12.00</vICMSSTRet><pICMSSTRet>12.00</pICMSSTRet></ICMS60>",
             "ICMS60|60|||||||||"},
    // Reduction and credit are their own values, never the substitution's.
    IcmsCase{"icms90", "<ICMS90><CST>90</CST><pRedBC>10.00</pRedBC><vBC>900.00</vBC><pICMS>12.00</pICMS><vICMS>108.00</vICMS><vCred>20.00</vCred></ICMS90>",
             "ICMS90|90|12.00|900.00|108.00|10.00|||||20.00"},
    IcmsCase{"outraUF", "<ICMSOutraUF><CST>90</CST><pRedBCOutraUF>5.00</pRedBCOutraUF><vBCOutraUF>950.00</vBCOutraUF>"
                        "<pICMSOutraUF>7.00</pICMSOutraUF><vICMSOutraUF>66.50</vICMSOutraUF></ICMSOutraUF>",
             "ICMSOutraUF|90|7.00|950.00|66.50|5.00|||||"},
    IcmsCase{"simples", "<ICMSSN><CST>90</CST><indSN>1</indSN></ICMSSN>", "ICMSSN|90|||||||||"},
    IcmsCase{"none", "", "||||||||||"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
