// CT-e reader: the parties, their addresses and places, the delivery groups, the cargo's
// transport units and the substitution data, read through the typed members on a
// document that carries them (each group read where the layout puts it).
#include "fiscal_documents/procCTe_v200/procCTe_v200.h"
#include "tests/fiscal_documents/support/ReaderFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace procCTe_v200;

// Inherits the base constructors, so a text given alone binds with the default options of
// Processed.
struct Cte : readerfixture::Processed<&GetcteProc> {
    using Processed::Processed;
    // Starting point of the reads below; the cases take the infCte pointer and not the root.
    IXMLInfCte* inf() { return root->Get_CTe()->Get_infCte(); }
};

using Case = readerfixture::MemberCase<IXMLInfCte>;

// A Case compares texts, so a list length is turned into one, for example 2 into "2".
std::string count(int n) { return std::to_string(n); }

// Each case reads from the infCte of the fixture that carries every group.
class CteMembers : public readerfixture::Members<IXMLInfCte> {};

// Serves the three instantiations below (Parties, Complement, NormalCte), whose names keep their
// cases apart in the test output.
TEST_P(CteMembers, ReadAsWritten)
{
    // The file is loaded again for each case because reading an absent group adds it to the tree.
    // With a shared document, one case could change what another finds.
    Cte t(readerfixture::load("procCTe_v200/fixtures", "cte200_partes.xml"));
    expectRead(t.inf());
}

// The dispatcher covers a choice from both sides: it is identified by CPF, so the CNPJ reads as
// empty. The addresses go through differently named getters (enderToma, enderReme, enderExped,
// enderReceb, enderDest), each checked with one of its fields.
INSTANTIATE_TEST_SUITE_P(Parties, CteMembers, testing::Values(
    Case{"toma4_code", [](IXMLInfCte* i) { return i->Get_ide()->Get_toma4()->Get_toma(); }, "4"},
    Case{"toma4_address", [](IXMLInfCte* i) { return i->Get_ide()->Get_toma4()->Get_enderToma()->Get_CEP(); }, "81000000"},
    Case{"toma4_email", [](IXMLInfCte* i) { return i->Get_ide()->Get_toma4()->Get_email(); }, "fiscal@boiforte.example"},
    Case{"rem_address", [](IXMLInfCte* i) { return i->Get_rem()->Get_enderReme()->Get_xLgr(); }, "Rua do Leite"},
    Case{"rem_pickup", [](IXMLInfCte* i) { return i->Get_rem()->Get_locColeta()->Get_xMun(); }, "CAMPINAS"},
    Case{"exped_cpf", [](IXMLInfCte* i) { return i->Get_exped()->Get_CPF(); }, "12345678909"},
    Case{"exped_cnpj_absent", [](IXMLInfCte* i) { return i->Get_exped()->Get_CNPJ(); }, ""},
    Case{"exped_address", [](IXMLInfCte* i) { return i->Get_exped()->Get_enderExped()->Get_nro(); }, "1"},
    Case{"receb_cnpj", [](IXMLInfCte* i) { return i->Get_receb()->Get_CNPJ(); }, "11222333000181"},
    Case{"receb_address", [](IXMLInfCte* i) { return i->Get_receb()->Get_enderReceb()->Get_UF(); }, "PR"},
    Case{"dest_address", [](IXMLInfCte* i) { return i->Get_dest()->Get_enderDest()->Get_nro(); }, "900"},
    Case{"dest_delivery_place", [](IXMLInfCte* i) { return i->Get_dest()->Get_locEnt()->Get_xNome(); }, "Camara Fria 3"}),
    readerfixture::CaseName());

// The absent cases read two levels down: the group itself is missing (semData, noPeriodo, ICMSSN,
// ICMS45), and its getter must still return an element whose field gives an empty text. The route
// cases check the pass list and then xDest, a plain field of the same parent.
INSTANTIATE_TEST_SUITE_P(Complement, CteMembers, testing::Values(
    Case{"route_stops", [](IXMLInfCte* i) { return count(i->Get_compl()->Get_fluxo()->Get_pass()->Count()); }, "2"},
    Case{"route_second_stop", [](IXMLInfCte* i) { return i->Get_compl()->Get_fluxo()->Get_pass()->Get_Item(1)->Get_xPass(); }, "JOI"},
    Case{"route_end_after_list", [](IXMLInfCte* i) { return i->Get_compl()->Get_fluxo()->Get_xDest(); }, "FLN"},
    Case{"delivery_date", [](IXMLInfCte* i) { return i->Get_compl()->Get_Entrega()->Get_comData()->Get_dProg(); }, "2025-02-12"},
    Case{"delivery_no_date_group", [](IXMLInfCte* i) { return i->Get_compl()->Get_Entrega()->Get_semData()->Get_tpPer(); }, ""},
    Case{"delivery_interval", [](IXMLInfCte* i) { return i->Get_compl()->Get_Entrega()->Get_noInter()->Get_hFim(); }, "12:00:00"},
    Case{"delivery_period_absent", [](IXMLInfCte* i) { return i->Get_compl()->Get_Entrega()->Get_noPeriodo()->Get_dIni(); }, ""},
    Case{"fiscal_note_field", [](IXMLInfCte* i) { return i->Get_compl()->Get_ObsFisco()->Get_xCampo(); }, "Regime"},
    Case{"fiscal_note_text", [](IXMLInfCte* i) { return i->Get_compl()->Get_ObsFisco()->Get_xTexto(); }, "Substituicao tributaria"},
    Case{"icms_other_state", [](IXMLInfCte* i) { return i->Get_imp()->Get_ICMS()->Get_ICMSOutraUF()->Get_vICMSOutraUF(); }, "162.00"},
    Case{"icms_other_state_rate", [](IXMLInfCte* i) { return i->Get_imp()->Get_ICMS()->Get_ICMSOutraUF()->Get_pICMSOutraUF(); }, "12.00"},
    Case{"icms_simples_absent", [](IXMLInfCte* i) { return i->Get_imp()->Get_ICMS()->Get_ICMSSN()->Get_indSN(); }, ""},
    Case{"icms45_absent", [](IXMLInfCte* i) { return i->Get_imp()->Get_ICMS()->Get_ICMS45()->Get_CST(); }, ""}),
    readerfixture::CaseName());

// Mixes list lengths, items at an index and single groups. Where a list is empty, as infNF is
// here, its count must be 0, since the getter returns a list object in that case too. autXML is
// read without an index and gives the first entry.
INSTANTIATE_TEST_SUITE_P(NormalCte, CteMembers, testing::Values(
    Case{"other_documents", [](IXMLInfCte* i) { return count(i->Get_infCTeNorm()->Get_infDoc()->Get_infOutros()->Count()); }, "1"},
    Case{"other_document_value", [](IXMLInfCte* i) { return i->Get_infCTeNorm()->Get_infDoc()->Get_infOutros()->Get_Item(0)->Get_vDocFisc(); }, "48000.00"},
    Case{"no_paper_invoices", [](IXMLInfCte* i) { return count(i->Get_infCTeNorm()->Get_infDoc()->Get_infNF()->Count()); }, "0"},
    Case{"transport_unit_seals", [](IXMLInfCte* i) {
        // Goes down through the first other document and its first transport unit to the seals of
        // that unit; the cargo unit inside it keeps its seals in a separate list, lacUnidCarga.
        return count(i->Get_infCTeNorm()->Get_infDoc()->Get_infOutros()->Get_Item(0)->Get_infUnidTransp()->Get_Item(0)->Get_lacUnidTransp()->Count()); }, "2"},
    Case{"transport_unit_second_seal", [](IXMLInfCte* i) {
        // Index 1 is the second of the two seals counted in the case above.
        return i->Get_infCTeNorm()->Get_infDoc()->Get_infOutros()->Get_Item(0)->Get_infUnidTransp()->Get_Item(0)->Get_lacUnidTransp()->Get_Item(1)->Get_nLacre(); }, "L-002"},
    Case{"cargo_unit_in_transport_unit", [](IXMLInfCte* i) {
        // This cargo unit is nested in the transport unit, and its seal comes from its own list.
        return i->Get_infCTeNorm()->Get_infDoc()->Get_infOutros()->Get_Item(0)->Get_infUnidTransp()->Get_Item(0)->Get_infUnidCarga()->Get_Item(0)->Get_lacUnidCarga()->Get_Item(0)->Get_nLacre(); }, "C-77"},
    Case{"cargo_units_of_document", [](IXMLInfCte* i) {
        // Counts the cargo units placed directly under the document. The one nested in the
        // transport unit must not be included, so the expected count is 0 although that unit
        // exists.
        return count(i->Get_infCTeNorm()->Get_infDoc()->Get_infOutros()->Get_Item(0)->Get_infUnidCarga()->Count()); }, "0"},
    Case{"insurances", [](IXMLInfCte* i) { return count(i->Get_infCTeNorm()->Get_seg()->Count()); }, "2"},
    Case{"second_insurer", [](IXMLInfCte* i) { return i->Get_infCTeNorm()->Get_seg()->Get_Item(1)->Get_xSeg(); }, "Seguradora Beta"},
    Case{"dangerous_goods", [](IXMLInfCte* i) { return i->Get_infCTeNorm()->Get_peri()->Get_Item(0)->Get_nONU(); }, "1202"},
    Case{"first_authorised_reader", [](IXMLInfCte* i) { return i->Get_autXML()->Get_CNPJ(); }, "24681357000140"},
    Case{"first_authorised_reader_cpf_absent", [](IXMLInfCte* i) { return i->Get_autXML()->Get_CPF(); }, ""},
    Case{"new_vehicle", [](IXMLInfCte* i) { return i->Get_infCTeNorm()->Get_veicNovos()->Get_Item(0)->Get_chassi(); }, "9BWZZZ377VT004251"},
    Case{"substituted_key", [](IXMLInfCte* i) { return i->Get_infCTeNorm()->Get_infCteSub()->Get_chCte(); }, "35250277888999000181570020000987651112233441"},
    Case{"substitution_invoice", [](IXMLInfCte* i) { return i->Get_infCTeNorm()->Get_infCteSub()->Get_tomaICMS()->Get_refNF()->Get_valor(); }, "1500.00"},
    Case{"substitution_not_taxpayer_absent", [](IXMLInfCte* i) { return i->Get_infCTeNorm()->Get_infCteSub()->Get_tomaNaoICMS()->Get_refCteAnu(); }, ""}),
    readerfixture::CaseName());

// The groups of one choice stay where the document has them; reading an absent alternative
// adds it after the present ones, and the loaded text is kept as it was.
TEST(CteMembersTree, AbsentAlternativesJoinAfterThePresentOnes)
{
    Cte t(readerfixture::load("procCTe_v200/fixtures", "cte200_partes.xml"));
    // Copied before the first typed read, so the comparison at the end of the test has a text that
    // later changes to the tree cannot touch.
    const std::string loaded = t.doc.LoadedXML();
    auto* entrega = t.inf()->Get_compl()->Get_Entrega();
    // This read is what adds semData to Entrega; the list of names checked below depends on it
    // coming first.
    EXPECT_EQ(entrega->Get_semData()->Get_tpPer(), "");
    // Adding the alternative must leave the group already present with its own value.
    EXPECT_EQ(entrega->Get_comData()->Get_tpPer(), "2");
    // childNames writes a space after each name, hence the one at the end. The two loaded groups
    // keep their places and semData follows them.
    EXPECT_EQ(readerfixture::childNames(entrega), "comData noInter semData ");
    EXPECT_EQ(t.doc.LoadedXML(), loaded);
}

// An ICMS of another state: the groups the import probes (ICMS00, 20, 45, 60, 90) all have
// an empty CST, so the probe passes over them.
TEST(CteMembersTree, OtherStateIcmsLeavesTheProbedCodesEmpty)
{
    Cte t(readerfixture::load("procCTe_v200/fixtures", "cte200_partes.xml"));
    auto* icms = t.inf()->Get_imp()->Get_ICMS();
    // The elements of a braced list are evaluated from left to right, so the missing groups are
    // added in the order 00, 20, 45, 60, 90. The names expected at the end of the test follow that
    // order; reordering the reads changes them.
    for (const std::string& cst : {icms->Get_ICMS00()->Get_CST(), icms->Get_ICMS20()->Get_CST(),
                                   icms->Get_ICMS45()->Get_CST(), icms->Get_ICMS60()->Get_CST(),
                                   icms->Get_ICMS90()->Get_CST()})
        EXPECT_EQ(cst, "");
    // The code is "90" here too, but it belongs to ICMSOutraUF; the CST of ICMS90 stays empty, so
    // the two groups are not mixed up.
    EXPECT_EQ(icms->Get_ICMSOutraUF()->Get_CST(), "90");
    // ICMSOutraUF came with the document and stays first, and reading it above does not add a
    // second one. The five names after it are the groups created by the probe.
    EXPECT_EQ(readerfixture::childNames(icms), "ICMSOutraUF ICMS00 ICMS20 ICMS45 ICMS60 ICMS90 ");
}

} // namespace
