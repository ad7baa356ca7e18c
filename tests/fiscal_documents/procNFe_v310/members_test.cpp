// NF-e 3.10 reader: the groups the import does not read (export details, the other item
// taxes, service and withheld totals, transport withholding, fiscal notes, the gas mix of
// a fuel), each read through its typed members on a document that carries it.
#include "fiscal_documents/procNFe_v310/procNFe_v310.h"
#include "tests/fiscal_documents/support/ReaderFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace procNFe_v310;

using Case = readerfixture::MemberCase<IXMLInfNFe>;

// Each case reads from the infNFe of a processed NF-e 3.10 built from its fragment.
class NFe310Members : public readerfixture::Members<IXMLInfNFe> {};

// The shape is the same as in the 2.00 tests, but the types come from the 3.10 namespace. The two
// readers have separate interfaces, so a member covered there is not covered here.
TEST_P(NFe310Members, ReadAsWritten)
{
    // The version passed here has to match the reader under test, and the fragment supplies what
    // goes inside infNFe.
    readerfixture::Processed<&GetnfeProc> n(readerfixture::nfeDocument("3.10", GetParam().content));
    expectRead(n.root->Get_NFe()->Get_infNFe());
}

const std::string kItems =
    "<det nItem=\"1\"><prod><cProd>A</cProd><indTot>1</indTot>"
    "<detExport><nDraw>20150001</nDraw><exportInd><nRE>150000000001</nRE>"
    "<chNFe>41241011222333000181550010000011111000011110</chNFe><qExport>2.0000</qExport></exportInd></detExport>"
    "<detExport><nDraw>20150002</nDraw></detExport></prod><imposto>"
    "<ICMS><ICMSPart><orig>0</orig><CST>10</CST><vBC>100.00</vBC><pICMS>12.00</pICMS><vICMS>12.00</vICMS>"
    "<pBCOp>50.00</pBCOp><UFST>RS</UFST></ICMSPart></ICMS>"
    "<II><vBC>500.00</vBC><vDespAdu>20.00</vDespAdu><vII>50.00</vII><vIOF>1.90</vIOF></II>"
    "<PISST><vBC>100.00</vBC><pPIS>0.6500</pPIS><vPIS>0.65</vPIS></PISST>"
    "<COFINSST><qBCProd>5.0000</qBCProd><vAliqProd>0.3000</vAliqProd><vCOFINS>1.50</vCOFINS></COFINSST>"
    "</imposto></det>"
    "<det nItem=\"2\"><prod><cProd>GLP</cProd><comb><cProdANP>210203001</cProdANP><pMixGN>12.5000</pMixGN>"
    "<UFCons>PR</UFCons></comb></prod><imposto><ICMS><ICMSST><orig>0</orig><CST>60</CST>"
    "<vBCSTRet>80.00</vBCSTRet><vICMSSTRet>14.40</vICMSSTRet><vBCSTDest>90.00</vBCSTDest>"
    "<vICMSSTDest>10.80</vICMSSTDest></ICMSST></ICMS></imposto></det>";

// dCompet and cRegTrib sit next to the service amounts in ISSQNtot. The fiscal notes appear twice
// with different contents to show which one the member returns. Each note mixes two forms: xCampo
// is an attribute and xTexto a child element.
const std::string kTotals =
    "<total><ISSQNtot><vServ>300.00</vServ><vBC>300.00</vBC><vISS>15.00</vISS><dCompet>2015-03-31</dCompet>"
    "<cRegTrib>6</cRegTrib></ISSQNtot>"
    "<retTrib><vRetPIS>1.95</vRetPIS><vIRRF>4.50</vIRRF><vRetPrev>33.00</vRetPrev></retTrib></total>"
    "<transp><modFrete>0</modFrete><retTransp><vServ>500.00</vServ><vICMSRet>60.00</vICMSRet>"
    "<CFOP>5352</CFOP></retTransp></transp>"
    "<infAdic><obsFisco xCampo=\"Regime\"><xTexto>Diferimento</xTexto></obsFisco>"
    "<obsFisco xCampo=\"Outro\"><xTexto>Segunda</xTexto></obsFisco></infAdic>";

// Takes a zero-based index, so 0 is the det with nItem="1". It captures nothing and is visible to
// the case lambdas as a namespace-scope variable.
auto item = [](IXMLInfNFe* i, int k) { return i->Get_det()->Get_Item(k); };

// detExport is a list, so its cases count it or pick an entry by index; the second entry is told
// from the first by its nDraw. obsFisco is reached without an index and must give the first note,
// "Diferimento" and "Regime", although a second one follows. Expected values keep the document's
// spelling, so "12.5000" would not match "12.5". A new case needs its own name, since Google Test
// requires the names within a suite to be unique.
INSTANTIATE_TEST_SUITE_P(NFe310, NFe310Members, testing::Values(
    Case{"export_details", [](IXMLInfNFe* i) { return std::to_string(item(i, 0)->Get_prod()->Get_detExport()->Count()); }, "2", kItems},
    Case{"export_second_drawback", [](IXMLInfNFe* i) { return item(i, 0)->Get_prod()->Get_detExport()->Get_Item(1)->Get_nDraw(); }, "20150002", kItems},
    Case{"export_indirect", [](IXMLInfNFe* i) { return item(i, 0)->Get_prod()->Get_detExport()->Get_Item(0)->Get_exportInd()->Get_qExport(); }, "2.0000", kItems},
    Case{"fuel_gas_mix", [](IXMLInfNFe* i) { return item(i, 1)->Get_prod()->Get_comb()->Get_pMixGN(); }, "12.5000", kItems},
    Case{"icms_shared_state", [](IXMLInfNFe* i) { return item(i, 0)->Get_imposto()->Get_ICMS()->Get_ICMSPart()->Get_UFST(); }, "RS", kItems},
    Case{"icms_shared_base", [](IXMLInfNFe* i) { return item(i, 0)->Get_imposto()->Get_ICMS()->Get_ICMSPart()->Get_pBCOp(); }, "50.00", kItems},
    Case{"icms_st_repass", [](IXMLInfNFe* i) { return item(i, 1)->Get_imposto()->Get_ICMS()->Get_ICMSST()->Get_vBCSTDest(); }, "90.00", kItems},
    Case{"import_tax", [](IXMLInfNFe* i) { return item(i, 0)->Get_imposto()->Get_II()->Get_vIOF(); }, "1.90", kItems},
    Case{"pis_st", [](IXMLInfNFe* i) { return item(i, 0)->Get_imposto()->Get_PISST()->Get_pPIS(); }, "0.6500", kItems},
    Case{"cofins_st_by_quantity", [](IXMLInfNFe* i) { return item(i, 0)->Get_imposto()->Get_COFINSST()->Get_vAliqProd(); }, "0.3000", kItems},
    Case{"service_total", [](IXMLInfNFe* i) { return i->Get_total()->Get_ISSQNtot()->Get_dCompet(); }, "2015-03-31", kTotals},
    Case{"service_regime", [](IXMLInfNFe* i) { return i->Get_total()->Get_ISSQNtot()->Get_cRegTrib(); }, "6", kTotals},
    Case{"withheld_income_tax", [](IXMLInfNFe* i) { return i->Get_total()->Get_retTrib()->Get_vIRRF(); }, "4.50", kTotals},
    Case{"transport_withholding", [](IXMLInfNFe* i) { return i->Get_transp()->Get_retTransp()->Get_CFOP(); }, "5352", kTotals},
    Case{"first_fiscal_note", [](IXMLInfNFe* i) { return i->Get_infAdic()->Get_obsFisco()->Get_xTexto(); }, "Diferimento", kTotals},
    Case{"first_fiscal_note_field", [](IXMLInfNFe* i) { return i->Get_infAdic()->Get_obsFisco()->Get_xCampo(); }, "Regime", kTotals}),
    readerfixture::CaseName());

} // namespace
