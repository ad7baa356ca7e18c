// CT-e reader: the parties, their addresses and places, the delivery groups, the cargo's
// transport units and the substitution data, read through the typed members on a
// document that carries them (each group read where the layout puts it).
#include "fiscal_documents/procCTe_v200/procCTe_v200.h"
#include "tests/fiscal_documents/support/ReaderFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace procCTe_v200;

struct Cte : readerfixture::Processed<&GetcteProc> {
    using Processed::Processed;
    IXMLInfCte* inf() { return root->Get_CTe()->Get_infCte(); }
};

struct MemberCase {
    const char* what;
    std::function<std::string(IXMLInfCte*)> read;
    std::string expected;
};

std::string count(int n) { return std::to_string(n); }

class CteMembers : public testing::TestWithParam<MemberCase> {};

TEST_P(CteMembers, ReadAsWritten)
{
    Cte t(readerfixture::load("procCTe_v200/fixtures", "cte200_partes.xml"));
    EXPECT_EQ(GetParam().read(t.inf()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Parties, CteMembers, testing::Values(
    MemberCase{"toma4_code", [](IXMLInfCte* i) { return i->Get_ide()->Get_toma4()->Get_toma(); }, "4"},
    MemberCase{"toma4_address", [](IXMLInfCte* i) { return i->Get_ide()->Get_toma4()->Get_enderToma()->Get_CEP(); }, "81000000"},
    MemberCase{"toma4_email", [](IXMLInfCte* i) { return i->Get_ide()->Get_toma4()->Get_email(); }, "fiscal@boiforte.example"},
    MemberCase{"rem_address", [](IXMLInfCte* i) { return i->Get_rem()->Get_enderReme()->Get_xLgr(); }, "Rua do Leite"},
    MemberCase{"rem_pickup", [](IXMLInfCte* i) { return i->Get_rem()->Get_locColeta()->Get_xMun(); }, "CAMPINAS"},
    MemberCase{"exped_cpf", [](IXMLInfCte* i) { return i->Get_exped()->Get_CPF(); }, "12345678909"},
    MemberCase{"exped_cnpj_absent", [](IXMLInfCte* i) { return i->Get_exped()->Get_CNPJ(); }, ""},
    MemberCase{"exped_address", [](IXMLInfCte* i) { return i->Get_exped()->Get_enderExped()->Get_nro(); }, "1"},
    MemberCase{"receb_cnpj", [](IXMLInfCte* i) { return i->Get_receb()->Get_CNPJ(); }, "11222333000181"},
    MemberCase{"receb_address", [](IXMLInfCte* i) { return i->Get_receb()->Get_enderReceb()->Get_UF(); }, "PR"},
    MemberCase{"dest_address", [](IXMLInfCte* i) { return i->Get_dest()->Get_enderDest()->Get_nro(); }, "900"},
    MemberCase{"dest_delivery_place", [](IXMLInfCte* i) { return i->Get_dest()->Get_locEnt()->Get_xNome(); }, "Camara Fria 3"}),
    [](const auto& info) { return std::string(info.param.what); });

INSTANTIATE_TEST_SUITE_P(Complement, CteMembers, testing::Values(
    MemberCase{"route_stops", [](IXMLInfCte* i) { return count(i->Get_compl()->Get_fluxo()->Get_pass()->Count()); }, "2"},
    MemberCase{"route_second_stop", [](IXMLInfCte* i) { return i->Get_compl()->Get_fluxo()->Get_pass()->Get_Item(1)->Get_xPass(); }, "JOI"},
    MemberCase{"route_end_after_list", [](IXMLInfCte* i) { return i->Get_compl()->Get_fluxo()->Get_xDest(); }, "FLN"},
    MemberCase{"delivery_date", [](IXMLInfCte* i) { return i->Get_compl()->Get_Entrega()->Get_comData()->Get_dProg(); }, "2025-02-12"},
    MemberCase{"delivery_no_date_group", [](IXMLInfCte* i) { return i->Get_compl()->Get_Entrega()->Get_semData()->Get_tpPer(); }, ""},
    MemberCase{"delivery_interval", [](IXMLInfCte* i) { return i->Get_compl()->Get_Entrega()->Get_noInter()->Get_hFim(); }, "12:00:00"},
    MemberCase{"delivery_period_absent", [](IXMLInfCte* i) { return i->Get_compl()->Get_Entrega()->Get_noPeriodo()->Get_dIni(); }, ""},
    MemberCase{"fiscal_note_field", [](IXMLInfCte* i) { return i->Get_compl()->Get_ObsFisco()->Get_xCampo(); }, "Regime"},
    MemberCase{"fiscal_note_text", [](IXMLInfCte* i) { return i->Get_compl()->Get_ObsFisco()->Get_xTexto(); }, "Substituicao tributaria"},
    MemberCase{"icms_other_state", [](IXMLInfCte* i) { return i->Get_imp()->Get_ICMS()->Get_ICMSOutraUF()->Get_vICMSOutraUF(); }, "162.00"},
    MemberCase{"icms_other_state_rate", [](IXMLInfCte* i) { return i->Get_imp()->Get_ICMS()->Get_ICMSOutraUF()->Get_pICMSOutraUF(); }, "12.00"},
    MemberCase{"icms_simples_absent", [](IXMLInfCte* i) { return i->Get_imp()->Get_ICMS()->Get_ICMSSN()->Get_indSN(); }, ""},
    MemberCase{"icms45_absent", [](IXMLInfCte* i) { return i->Get_imp()->Get_ICMS()->Get_ICMS45()->Get_CST(); }, ""}),
    [](const auto& info) { return std::string(info.param.what); });

INSTANTIATE_TEST_SUITE_P(NormalCte, CteMembers, testing::Values(
    MemberCase{"other_documents", [](IXMLInfCte* i) { return count(i->Get_infCTeNorm()->Get_infDoc()->Get_infOutros()->Count()); }, "1"},
    MemberCase{"other_document_value", [](IXMLInfCte* i) { return i->Get_infCTeNorm()->Get_infDoc()->Get_infOutros()->Get_Item(0)->Get_vDocFisc(); }, "48000.00"},
    MemberCase{"no_paper_invoices", [](IXMLInfCte* i) { return count(i->Get_infCTeNorm()->Get_infDoc()->Get_infNF()->Count()); }, "0"},
    MemberCase{"transport_unit_seals", [](IXMLInfCte* i) {
        return count(i->Get_infCTeNorm()->Get_infDoc()->Get_infOutros()->Get_Item(0)->Get_infUnidTransp()->Get_Item(0)->Get_lacUnidTransp()->Count()); }, "2"},
    MemberCase{"transport_unit_second_seal", [](IXMLInfCte* i) {
        return i->Get_infCTeNorm()->Get_infDoc()->Get_infOutros()->Get_Item(0)->Get_infUnidTransp()->Get_Item(0)->Get_lacUnidTransp()->Get_Item(1)->Get_nLacre(); }, "L-002"},
    MemberCase{"cargo_unit_in_transport_unit", [](IXMLInfCte* i) {
        return i->Get_infCTeNorm()->Get_infDoc()->Get_infOutros()->Get_Item(0)->Get_infUnidTransp()->Get_Item(0)->Get_infUnidCarga()->Get_Item(0)->Get_lacUnidCarga()->Get_Item(0)->Get_nLacre(); }, "C-77"},
    MemberCase{"cargo_units_of_document", [](IXMLInfCte* i) {
        return count(i->Get_infCTeNorm()->Get_infDoc()->Get_infOutros()->Get_Item(0)->Get_infUnidCarga()->Count()); }, "0"},
    MemberCase{"insurances", [](IXMLInfCte* i) { return count(i->Get_infCTeNorm()->Get_seg()->Count()); }, "2"},
    MemberCase{"second_insurer", [](IXMLInfCte* i) { return i->Get_infCTeNorm()->Get_seg()->Get_Item(1)->Get_xSeg(); }, "Seguradora Beta"},
    MemberCase{"dangerous_goods", [](IXMLInfCte* i) { return i->Get_infCTeNorm()->Get_peri()->Get_Item(0)->Get_nONU(); }, "1202"},
    MemberCase{"first_authorised_reader", [](IXMLInfCte* i) { return i->Get_autXML()->Get_CNPJ(); }, "24681357000140"},
    MemberCase{"first_authorised_reader_cpf_absent", [](IXMLInfCte* i) { return i->Get_autXML()->Get_CPF(); }, ""},
    MemberCase{"new_vehicle", [](IXMLInfCte* i) { return i->Get_infCTeNorm()->Get_veicNovos()->Get_Item(0)->Get_chassi(); }, "9BWZZZ377VT004251"},
    MemberCase{"substituted_key", [](IXMLInfCte* i) { return i->Get_infCTeNorm()->Get_infCteSub()->Get_chCte(); }, "35250277888999000181570020000987651112233441"},
    MemberCase{"substitution_invoice", [](IXMLInfCte* i) { return i->Get_infCTeNorm()->Get_infCteSub()->Get_tomaICMS()->Get_refNF()->Get_valor(); }, "1500.00"},
    MemberCase{"substitution_not_taxpayer_absent", [](IXMLInfCte* i) { return i->Get_infCTeNorm()->Get_infCteSub()->Get_tomaNaoICMS()->Get_refCteAnu(); }, ""}),
    [](const auto& info) { return std::string(info.param.what); });

// The groups of one choice stay where the document has them; reading an absent alternative
// adds it after the present ones, and the loaded text is kept as it was.
TEST(CteMembersTree, AbsentAlternativesJoinAfterThePresentOnes)
{
    Cte t(readerfixture::load("procCTe_v200/fixtures", "cte200_partes.xml"));
    const std::string loaded = t.doc.LoadedXML();
    auto* entrega = t.inf()->Get_compl()->Get_Entrega();
    EXPECT_EQ(entrega->Get_semData()->Get_tpPer(), "");
    EXPECT_EQ(entrega->Get_comData()->Get_tpPer(), "2");
    EXPECT_EQ(readerfixture::childNames(entrega), "comData noInter semData ");
    EXPECT_EQ(t.doc.LoadedXML(), loaded);
}

// An ICMS of another state: the groups the import probes (ICMS00, 20, 45, 60, 90) all have
// an empty CST, so the probe passes over them.
TEST(CteMembersTree, OtherStateIcmsLeavesTheProbedCodesEmpty)
{
    Cte t(readerfixture::load("procCTe_v200/fixtures", "cte200_partes.xml"));
    auto* icms = t.inf()->Get_imp()->Get_ICMS();
    for (const std::string& cst : {icms->Get_ICMS00()->Get_CST(), icms->Get_ICMS20()->Get_CST(),
                                   icms->Get_ICMS45()->Get_CST(), icms->Get_ICMS60()->Get_CST(),
                                   icms->Get_ICMS90()->Get_CST()})
        EXPECT_EQ(cst, "");
    EXPECT_EQ(icms->Get_ICMSOutraUF()->Get_CST(), "90");
    EXPECT_EQ(readerfixture::childNames(icms), "ICMSOutraUF ICMS00 ICMS20 ICMS45 ICMS60 ICMS90 ");
}

} // namespace
