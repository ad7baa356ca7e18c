// NF-e 2.00 reader: the groups the first mapping window does not read (places, referenced
// printer coupons, vehicle and fuel details, the other item taxes, service and withheld
// totals, transport withholding, purchase and cane supply), each read through its typed
// members on a document that carries it.
#include "fiscal_documents/procNFe_v200/procNFe_v200.h"
#include "tests/fiscal_documents/support/ReaderFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace procNFe_v200;

using Case = readerfixture::MemberCase<IXMLInfNFe>;

// Each case reads from the infNFe of a processed NF-e 2.00 built from its fragment.
class NFe200Members : public readerfixture::Members<IXMLInfNFe> {};

// One body serves every case. Google Test runs it once for each entry of the list below, so a new
// member is covered by adding an entry and, if needed, a fragment that carries it.
TEST_P(NFe200Members, ReadAsWritten)
{
    // The reader is opened on the case's own fragment, so cases that name the same string still
    // work on separate documents. A change made by one read cannot reach another case.
    readerfixture::Processed<&GetnfeProc> n(readerfixture::nfeDocument("2.00", GetParam().content));
    // The case's getter starts at infNFe, which is why each fragment holds children of infNFe and
    // none of the elements around it.
    expectRead(n.root->Get_NFe()->Get_infNFe());
}

// Two items are needed because each carries a different ICMS group: ICMSPart in the first, ICMSST
// in the second. Tags such as vBC recur in several groups, so the cases pick values that tell the
// groups apart. For instance, vICMSSTDest is 10.80 (12% of 90.00) while vICMSSTRet beside it is
// 14.40.
const std::string kItemTaxes =
    "<det nItem=\"1\"><prod><cProd>A</cProd></prod><imposto>"
    "<ICMS><ICMSPart><orig>0</orig><CST>90</CST><vBC>100.00</vBC><pICMS>12.00</pICMS><vICMS>12.00</vICMS>"
    "<pBCOp>60.00</pBCOp><UFST>SC</UFST></ICMSPart></ICMS>"
    "<II><vBC>500.00</vBC><vDespAdu>20.00</vDespAdu><vII>50.00</vII><vIOF>1.90</vIOF></II>"
    "<COFINSST><vBC>100.00</vBC><pCOFINS>7.6000</pCOFINS><vCOFINS>7.60</vCOFINS></COFINSST>"
    "</imposto></det>"
    "<det nItem=\"2\"><prod><cProd>B</cProd></prod><imposto><ICMS><ICMSST><orig>0</orig><CST>41</CST>"
    "<vBCSTRet>80.00</vBCSTRet><vICMSSTRet>14.40</vICMSSTRet><vBCSTDest>90.00</vBCSTDest>"
    "<vICMSSTDest>10.80</vICMSSTDest></ICMSST></ICMS></imposto></det>";

// The first item is a vehicle and the second a fuel, each with only its own detail group. In CIDE,
// 100.0000 at 0.0700 gives 7.00; the rate is expected as "0.0700", so the reader has to hand back
// the text and not a reformatted number.
const std::string kProducts =
    "<det nItem=\"1\"><prod><cProd>VEIC</cProd><indTot>1</indTot><veicProd><tpOp>1</tpOp>"
    "<chassi>9BWZZZ377VT004251</chassi><cCor>01</cCor><anoMod>2012</anoMod><tpRest>0</tpRest></veicProd></prod></det>"
    "<det nItem=\"2\"><prod><cProd>DIESEL</cProd><comb><cProdANP>820101001</cProdANP><CODIF>77</CODIF>"
    "<UFCons>PR</UFCons><CIDE><qBCProd>100.0000</qBCProd><vAliqProd>0.0700</vAliqProd><vCIDE>7.00</vCIDE></CIDE>"
    "</comb></prod></det>";

// The pickup place is identified by CNPJ and the delivery place by CPF, and their streets differ,
// so reading one group in place of the other fails the case. The coupon number 000456 also shows
// that leading zeros survive.
const std::string kPlaces =
    "<ide><NFref><refECF><mod>2C</mod><nECF>003</nECF><nCOO>000456</nCOO></refECF></NFref></ide>"
    "<retirada><CNPJ>11222333000181</CNPJ><xLgr>Rua do Frio</xLgr><xMun>Curitiba</xMun><UF>PR</UF></retirada>"
    "<entrega><CPF>12345678909</CPF><xLgr>Estrada Velha</xLgr><xMun>Ponta Grossa</xMun><UF>PR</UF></entrega>";

// vServ stands in both ISSQNtot (300.00) and retTransp (500.00), and their tax values differ too,
// 15.00 against 60.00. The cane group has two forDia and two deduc elements, so that a list member
// and a first-only member can be compared; the days add up to the month, 10 + 12.5 = 22.5.
const std::string kTotals =
    "<total><ISSQNtot><vServ>300.00</vServ><vBC>300.00</vBC><vISS>15.00</vISS></ISSQNtot>"
    "<retTrib><vRetPIS>1.95</vRetPIS><vIRRF>4.50</vIRRF><vRetPrev>33.00</vRetPrev></retTrib></total>"
    "<transp><modFrete>0</modFrete><retTransp><vServ>500.00</vServ><vICMSRet>60.00</vICMSRet>"
    "<CFOP>5352</CFOP></retTransp></transp>"
    "<compra><xNEmp>NE-7</xNEmp><xPed>PED-77</xPed><xCont>CT-9</xCont></compra>"
    "<cana><safra>2011/2012</safra><ref>10/2011</ref><forDia dia=\"1\"><qtde>10.0000000000</qtde></forDia>"
    "<forDia dia=\"15\"><qtde>12.5000000000</qtde></forDia><qTotMes>22.5000000000</qTotMes>"
    "<deduc><xDed>TAXA</xDed><vDed>1.00</vDed></deduc><deduc><xDed>FRETE</xDed><vDed>2.00</vDed></deduc>"
    "<vLiqFor>97.00</vLiqFor></cana>";

// The index counts from zero, so item(i, 1) is the det with nItem="2". As a namespace-scope
// variable it can be used inside the case lambdas without being captured.
auto item = [](IXMLInfNFe* i, int k) { return i->Get_det()->Get_Item(k); };

// Each entry gives a name, a getter, the expected text and the fragment to read. Getters return
// text, so the cane day count goes through to_string. Both forDia and deduc repeat in the
// fragment, but forDia is read as a list by index, while Get_deduc leads straight to the first
// deduction, hence 1.00 and not 2.00.
INSTANTIATE_TEST_SUITE_P(NFe200, NFe200Members, testing::Values(
    Case{"printer_coupon", [](IXMLInfNFe* i) { return i->Get_ide()->Get_NFref()->Get_Item(0)->Get_refECF()->Get_nCOO(); }, "000456", kPlaces},
    Case{"pickup_place", [](IXMLInfNFe* i) { return i->Get_retirada()->Get_xLgr(); }, "Rua do Frio", kPlaces},
    Case{"delivery_place", [](IXMLInfNFe* i) { return i->Get_entrega()->Get_CPF(); }, "12345678909", kPlaces},
    Case{"vehicle_chassis", [](IXMLInfNFe* i) { return item(i, 0)->Get_prod()->Get_veicProd()->Get_chassi(); }, "9BWZZZ377VT004251", kProducts},
    Case{"vehicle_model_year", [](IXMLInfNFe* i) { return item(i, 0)->Get_prod()->Get_veicProd()->Get_anoMod(); }, "2012", kProducts},
    Case{"fuel_code", [](IXMLInfNFe* i) { return item(i, 1)->Get_prod()->Get_comb()->Get_CODIF(); }, "77", kProducts},
    Case{"fuel_cide", [](IXMLInfNFe* i) { return item(i, 1)->Get_prod()->Get_comb()->Get_CIDE()->Get_vAliqProd(); }, "0.0700", kProducts},
    Case{"icms_shared_state", [](IXMLInfNFe* i) { return item(i, 0)->Get_imposto()->Get_ICMS()->Get_ICMSPart()->Get_UFST(); }, "SC", kItemTaxes},
    Case{"icms_shared_base", [](IXMLInfNFe* i) { return item(i, 0)->Get_imposto()->Get_ICMS()->Get_ICMSPart()->Get_pBCOp(); }, "60.00", kItemTaxes},
    Case{"icms_st_repass", [](IXMLInfNFe* i) { return item(i, 1)->Get_imposto()->Get_ICMS()->Get_ICMSST()->Get_vICMSSTDest(); }, "10.80", kItemTaxes},
    Case{"import_tax", [](IXMLInfNFe* i) { return item(i, 0)->Get_imposto()->Get_II()->Get_vII(); }, "50.00", kItemTaxes},
    Case{"cofins_st", [](IXMLInfNFe* i) { return item(i, 0)->Get_imposto()->Get_COFINSST()->Get_vCOFINS(); }, "7.60", kItemTaxes},
    Case{"service_total", [](IXMLInfNFe* i) { return i->Get_total()->Get_ISSQNtot()->Get_vISS(); }, "15.00", kTotals},
    Case{"withheld_social_security", [](IXMLInfNFe* i) { return i->Get_total()->Get_retTrib()->Get_vRetPrev(); }, "33.00", kTotals},
    Case{"transport_withholding", [](IXMLInfNFe* i) { return i->Get_transp()->Get_retTransp()->Get_vICMSRet(); }, "60.00", kTotals},
    Case{"purchase_order", [](IXMLInfNFe* i) { return i->Get_compra()->Get_xPed(); }, "PED-77", kTotals},
    Case{"cane_days", [](IXMLInfNFe* i) { return std::to_string(i->Get_cana()->Get_forDia()->Count()); }, "2", kTotals},
    Case{"cane_second_day", [](IXMLInfNFe* i) { return i->Get_cana()->Get_forDia()->Get_Item(1)->Get_dia(); }, "15", kTotals},
    Case{"cane_first_deduction", [](IXMLInfNFe* i) { return i->Get_cana()->Get_deduc()->Get_vDed(); }, "1.00", kTotals},
    Case{"cane_net_after_deductions", [](IXMLInfNFe* i) { return i->Get_cana()->Get_vLiqFor(); }, "97.00", kTotals}),
    readerfixture::CaseName());

} // namespace
