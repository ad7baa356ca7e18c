// NF-e 4.00 reader: the groups the import's main path does not read (loose-invoice issuer,
// pickup and delivery places, referenced paper and fiscal-printer documents, export and
// vehicle details, medicines, fuel, the other taxes, withheld taxes, transport withholding,
// fiscal notes, legal processes, export, purchase and cane supply), read through the typed
// members on a document that carries them.
#include "fiscal_documents/procNFe_v400/procNFe_v400.h"
#include "tests/fiscal_documents/support/ReaderFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace procNFe_v400;

// Same helper as in the 3.10 tests but bound to the 4.00 GetnfeProc; the accessors used below are
// those of procNFe_v400.
struct Nfe : readerfixture::Processed<&GetnfeProc> {
    using Processed::Processed;
    IXMLInfNFe* inf() { return root->Get_NFe()->Get_infNFe(); }
};

// One document serves the whole file, so a change to the fixture can affect both the member tables
// and the tree tests at the end.
std::string load() { return readerfixture::load("procNFe_v400/fixtures", "nfe400_grupos.xml"); }
// The expected value of a case is text, so list counts are converted to be compared in the same
// tables, for example "2" for two export details.
std::string count(int n) { return std::to_string(n); }

using Case = readerfixture::MemberCase<IXMLInfNFe>;

// Each case reads from the infNFe of the fixture that carries every group.
class NfeMembers : public readerfixture::Members<IXMLInfNFe> {};

TEST_P(NfeMembers, ReadAsWritten)
{
    // Loaded again for each case: a read of an absent member may append a node, and a fresh tree
    // keeps that out of the other cases.
    Nfe n(load());
    expectRead(n.inf());
}

// k is the position in the document counted from 0, not nItem. Being at namespace scope, this
// helper and count can be used in the case lambdas without a capture, which keeps those lambdas
// convertible to plain function pointers.
auto item = [](IXMLInfNFe* i, int k) { return i->Get_det()->Get_Item(k); };

// The two NFref entries carry different alternatives: index 0 a refNF, index 1 a refECF.
// ref_printer_no_key asks the second one for an access key it does not hold and expects empty
// text, not an error. Numbers such as "001234" are text and keep their leading zeros.
INSTANTIATE_TEST_SUITE_P(HeaderAndParties, NfeMembers, testing::Values(
    Case{"ref_paper_invoice", [](IXMLInfNFe* i) { return i->Get_ide()->Get_NFref()->Get_Item(0)->Get_refNF()->Get_nNF(); }, "901"},
    Case{"ref_paper_invoice_month", [](IXMLInfNFe* i) { return i->Get_ide()->Get_NFref()->Get_Item(0)->Get_refNF()->Get_AAMM(); }, "2410"},
    Case{"ref_printer_coupon", [](IXMLInfNFe* i) { return i->Get_ide()->Get_NFref()->Get_Item(1)->Get_refECF()->Get_nCOO(); }, "001234"},
    Case{"ref_printer_no_key", [](IXMLInfNFe* i) { return i->Get_ide()->Get_NFref()->Get_Item(1)->Get_refNFe(); }, ""},
    Case{"loose_invoice_office", [](IXMLInfNFe* i) { return i->Get_avulsa()->Get_xOrgao(); }, "SEFA PR"},
    Case{"loose_invoice_date", [](IXMLInfNFe* i) { return i->Get_avulsa()->Get_dEmi(); }, "2024-11-04"},
    Case{"loose_invoice_amount", [](IXMLInfNFe* i) { return i->Get_avulsa()->Get_vDAR(); }, "15.30"},
    Case{"recipient_address", [](IXMLInfNFe* i) { return i->Get_dest()->Get_enderDest()->Get_CEP(); }, "86000000"},
    Case{"recipient_email", [](IXMLInfNFe* i) { return i->Get_dest()->Get_email(); }, "compras@valeverde.example"},
    Case{"pickup_place", [](IXMLInfNFe* i) { return i->Get_retirada()->Get_xLgr(); }, "Rua do Frio"},
    Case{"delivery_place_cpf", [](IXMLInfNFe* i) { return i->Get_entrega()->Get_CPF(); }, "12345678909"},
    Case{"delivery_place_town", [](IXMLInfNFe* i) { return i->Get_entrega()->Get_xMun(); }, "Ponta Grossa"}),
    readerfixture::CaseName());

// Lists and single members look alike in XML but differ here: detExport needs an index, while med
// is one member in this layout, unlike the batch list of the 3.10 reader. The three items split
// the subjects, with export and vehicle at index 0, medicine at 1 and fuel at 2.
// pump_absent_member reads a missing member inside a group that is present.
INSTANTIATE_TEST_SUITE_P(ItemDetails, NfeMembers, testing::Values(
    Case{"export_details", [](IXMLInfNFe* i) { return count(item(i, 0)->Get_prod()->Get_detExport()->Count()); }, "2"},
    Case{"export_drawback", [](IXMLInfNFe* i) { return item(i, 0)->Get_prod()->Get_detExport()->Get_Item(1)->Get_nDraw(); }, "20240002"},
    Case{"export_indirect", [](IXMLInfNFe* i) { return item(i, 0)->Get_prod()->Get_detExport()->Get_Item(0)->Get_exportInd()->Get_nRE(); }, "240000000001"},
    Case{"vehicle_chassis", [](IXMLInfNFe* i) { return item(i, 0)->Get_prod()->Get_veicProd()->Get_chassi(); }, "9BWZZZ377VT004251"},
    Case{"vehicle_last_member", [](IXMLInfNFe* i) { return item(i, 0)->Get_prod()->Get_veicProd()->Get_tpRest(); }, "0"},
    Case{"vehicle_colour_code", [](IXMLInfNFe* i) { return item(i, 0)->Get_prod()->Get_veicProd()->Get_cCorDENATRAN(); }, "12"},
    Case{"medicine_registry", [](IXMLInfNFe* i) { return item(i, 1)->Get_prod()->Get_med()->Get_cProdANVISA(); }, "1234567890123"},
    Case{"medicine_price", [](IXMLInfNFe* i) { return item(i, 1)->Get_prod()->Get_med()->Get_vPMC(); }, "19.90"},
    Case{"fuel_code", [](IXMLInfNFe* i) { return item(i, 2)->Get_prod()->Get_comb()->Get_cProdANP(); }, "820101034"},
    Case{"fuel_cide", [](IXMLInfNFe* i) { return item(i, 2)->Get_prod()->Get_comb()->Get_CIDE()->Get_vCIDE(); }, "10.00"},
    Case{"pump_reading_start", [](IXMLInfNFe* i) { return item(i, 2)->Get_prod()->Get_comb()->Get_encerrante()->Get_vEncIni(); }, "15000.250"},
    Case{"pump_reading_end", [](IXMLInfNFe* i) { return item(i, 2)->Get_prod()->Get_comb()->Get_encerrante()->Get_vEncFin(); }, "15200.250"},
    Case{"pump_absent_member", [](IXMLInfNFe* i) { return item(i, 2)->Get_prod()->Get_comb()->Get_encerrante()->Get_nBomba(); }, ""}),
    readerfixture::CaseName());

// ICMSPart and ICMSST are asked for by name because the situation probe does not visit them; the
// tree test below shows this for the first. Taxes are spread over two items so that different
// alternatives can be read: item 0 has PISOutr and COFINSQtde, item 1 has PISNT and COFINSNT.
INSTANTIATE_TEST_SUITE_P(ItemTaxes, NfeMembers, testing::Values(
    Case{"icms_shared_operation", [](IXMLInfNFe* i) { return item(i, 0)->Get_imposto()->Get_ICMS()->Get_ICMSPart()->Get_pBCOp(); }, "100.00"},
    Case{"icms_shared_state", [](IXMLInfNFe* i) { return item(i, 0)->Get_imposto()->Get_ICMS()->Get_ICMSPart()->Get_UFST(); }, "SP"},
    Case{"icms_shared_code", [](IXMLInfNFe* i) { return item(i, 0)->Get_imposto()->Get_ICMS()->Get_ICMSPart()->Get_CST(); }, "10"},
    Case{"icms_st_repass_dest", [](IXMLInfNFe* i) { return item(i, 1)->Get_imposto()->Get_ICMS()->Get_ICMSST()->Get_vICMSSTDest(); }, "13.20"},
    Case{"icms_st_repass_code", [](IXMLInfNFe* i) { return item(i, 1)->Get_imposto()->Get_ICMS()->Get_ICMSST()->Get_CST(); }, "41"},
    Case{"import_tax", [](IXMLInfNFe* i) { return item(i, 0)->Get_imposto()->Get_II()->Get_vIOF(); }, "3.80"},
    Case{"pis_other", [](IXMLInfNFe* i) { return item(i, 0)->Get_imposto()->Get_PIS()->Get_PISOutr()->Get_pPIS(); }, "1.6500"},
    Case{"pis_st", [](IXMLInfNFe* i) { return item(i, 0)->Get_imposto()->Get_PISST()->Get_vAliqProd(); }, "0.5000"},
    Case{"cofins_quantity", [](IXMLInfNFe* i) { return item(i, 0)->Get_imposto()->Get_COFINS()->Get_COFINSQtde()->Get_vCOFINS(); }, "2.50"},
    Case{"cofins_st", [](IXMLInfNFe* i) { return item(i, 0)->Get_imposto()->Get_COFINSST()->Get_pCOFINS(); }, "7.6000"},
    Case{"dest_state_share", [](IXMLInfNFe* i) { return item(i, 0)->Get_imposto()->Get_ICMSUFDest()->Get_pICMSInterPart(); }, "100.0000"},
    Case{"dest_state_icms", [](IXMLInfNFe* i) { return item(i, 0)->Get_imposto()->Get_ICMSUFDest()->Get_vICMSUFDest(); }, "21000.00"},
    Case{"service_tax", [](IXMLInfNFe* i) { return item(i, 1)->Get_imposto()->Get_ISSQN()->Get_cListServ(); }, "14.01"},
    Case{"service_incentive", [](IXMLInfNFe* i) { return item(i, 1)->Get_imposto()->Get_ISSQN()->Get_indIncentivo(); }, "2"},
    Case{"pis_not_taxed", [](IXMLInfNFe* i) { return item(i, 1)->Get_imposto()->Get_PIS()->Get_PISNT()->Get_CST(); }, "06"},
    Case{"cofins_not_taxed", [](IXMLInfNFe* i) { return item(i, 1)->Get_imposto()->Get_COFINS()->Get_COFINSNT()->Get_CST(); }, "06"}),
    readerfixture::CaseName());

// cane_total_after_list reads a member that follows the repeated forDia elements, so it would fail
// if the list swallowed its later siblings. cane_first_deduction and the fiscal note cases use
// single members over repeated groups and expect the first occurrence, which the last test of the
// file checks against the tree.
INSTANTIATE_TEST_SUITE_P(TotalsTransportAndNotes, NfeMembers, testing::Values(
    Case{"withheld_social_security", [](IXMLInfNFe* i) { return i->Get_total()->Get_retTrib()->Get_vRetPrev(); }, "22.00"},
    Case{"withheld_income_tax", [](IXMLInfNFe* i) { return i->Get_total()->Get_retTrib()->Get_vIRRF(); }, "1.50"},
    Case{"transport_withholding", [](IXMLInfNFe* i) { return i->Get_transp()->Get_retTransp()->Get_vICMSRet(); }, "96.00"},
    Case{"transport_withholding_cfop", [](IXMLInfNFe* i) { return i->Get_transp()->Get_retTransp()->Get_CFOP(); }, "5352"},
    Case{"first_fiscal_note_field", [](IXMLInfNFe* i) { return i->Get_infAdic()->Get_obsFisco()->Get_xCampo(); }, "Regime"},
    Case{"first_fiscal_note_text", [](IXMLInfNFe* i) { return i->Get_infAdic()->Get_obsFisco()->Get_xTexto(); }, "Diferimento parcial"},
    Case{"legal_process", [](IXMLInfNFe* i) { return i->Get_infAdic()->Get_procRef()->Get_nProc(); }, "0001234-56.2024"},
    Case{"export_place", [](IXMLInfNFe* i) { return i->Get_exporta()->Get_xLocExporta(); }, "Porto de Santos"},
    Case{"purchase_order", [](IXMLInfNFe* i) { return i->Get_compra()->Get_xPed(); }, "PED-4455"},
    Case{"purchase_contract", [](IXMLInfNFe* i) { return i->Get_compra()->Get_xCont(); }, "CT-2024-01"},
    Case{"cane_daily_supplies", [](IXMLInfNFe* i) { return count(i->Get_cana()->Get_forDia()->Count()); }, "2"},
    Case{"cane_second_day", [](IXMLInfNFe* i) { return i->Get_cana()->Get_forDia()->Get_Item(1)->Get_dia(); }, "2"},
    Case{"cane_second_quantity", [](IXMLInfNFe* i) { return i->Get_cana()->Get_forDia()->Get_Item(1)->Get_qtde(); }, "120.5000000000"},
    Case{"cane_total_after_list", [](IXMLInfNFe* i) { return i->Get_cana()->Get_qTotGer(); }, "1220.5000000000"},
    Case{"cane_first_deduction", [](IXMLInfNFe* i) { return i->Get_cana()->Get_deduc()->Get_xDed(); }, "TAXA"},
    Case{"cane_net", [](IXMLInfNFe* i) { return i->Get_cana()->Get_vLiqFor(); }, "4970.00"}),
    readerfixture::CaseName());

// The mapping window's probe over an item that carries ICMSPart: no situation it asks for
// has a code, it takes ICMSSN900 (empty), and the carried situation stays as it was.
TEST(NfeMembersTree, SharedOperationSituationFallsThroughToTheLastSimplifiedOne)
{
    Nfe n(load());
    // The item has a situation with a code, CST 10 inside ICMSPart, as the icms_shared_code case
    // reads. It is still not found, because the probe tests a fixed set of situations that does
    // not include this one.
    auto* icms = n.inf()->Get_det()->Get_Item(0)->Get_imposto()->Get_ICMS();
    // No situation the probe asks for has a code: it ends on the simplified regime's last one.
    EXPECT_EQ(readerfixture::firstIcmsSituation(icms), std::make_pair(std::string("ICMSSN900"), std::string()));
    // The node is already in the tree from the probe, so this returns it and adds no second
    // ICMSSN900.
    auto* sn900 = icms->Get_ICMSSN900();
    for (const std::string& v : {sn900->Get_CSOSN(), sn900->Get_vBC(), sn900->Get_pICMS(), sn900->Get_vICMS()})
        EXPECT_EQ(v, "");
    // ICMSPart leads because it came with the document. The fifteen others were appended in
    // probing order, with ICMSSN900 last; ICMSST does not appear because nothing asked for it.
    EXPECT_EQ(readerfixture::childNames(icms),
              "ICMSPart ICMS00 ICMS10 ICMS20 ICMS30 ICMS40 ICMS51 ICMS60 ICMS70 ICMS90 "
              "ICMSSN101 ICMSSN102 ICMSSN201 ICMSSN202 ICMSSN500 ICMSSN900 ");
    EXPECT_EQ(icms->Get_ICMSPart()->Get_vICMS(), "42000.00");
    // Names and order are unchanged: the probe put its empty codes into the situations it created
    // and did not touch this one.
    EXPECT_EQ(readerfixture::childNames(icms->Get_ICMSPart()),
              "orig CST modBC vBC pICMS vICMS modBCST vBCST pICMSST vICMSST pBCOp UFST ");
}

// Repeated groups held as one member give the first; the later ones stay in the document.
TEST(NfeMembersTree, SingleMembersOfRepeatedGroupsGiveTheFirst)
{
    Nfe n(load());
    auto* adic = n.inf()->Get_infAdic();
    EXPECT_EQ(adic->Get_obsFisco()->Get_xTexto(), "Diferimento parcial");
    // The typed member stops at the first obsFisco, so the second is reached through the tree as a
    // plain node.
    fiscal::TXMLNode* second = adic->Get_obsFisco()->NextSibling();
    // Whitespace between elements can be a sibling of its own, so the loop moves on to the next
    // element or to the end.
    while (second && second->GetNodeType() != fiscal::NodeType::Element)
        second = second->NextSibling();
    // Fatal because the next line dereferences the pointer, which is null if no element follows
    // the first note.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->ChildNodes()["xTexto"]->Text(), "Segunda observacao");
    auto* cana = n.inf()->Get_cana();
    // Read through the single member, which gives the first of the two deduc elements listed
    // below.
    EXPECT_EQ(cana->Get_deduc()->Get_vDed(), "10.00");
    // Both forDia and both deduc elements are still present after the read, and no name has been
    // added, since deduc was found in the document.
    EXPECT_EQ(readerfixture::childNames(cana),
              "safra ref forDia forDia qTotMes qTotAnt qTotGer deduc deduc vFor vTotDed vLiqFor ");
}

} // namespace
