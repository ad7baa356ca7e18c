// CT-e 1.04 reader: the groups the first mapping window does not read (the other taker's
// address, the parties' addresses and places, the fiscal note, the delivery period and
// time groups, the ICMS of another state and of the simplified regime, a signature written
// in the CT-e namespace), each read through its typed members on a document that has it.
#include "fiscal_documents/procCTe_v104/procCTe_v104.h"
#include "tests/fiscal_documents/support/ReaderFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace procCTe_v104;

// A processed CT-e 1.04 whose CTe holds an infCte with `content`, then `after`.
std::string document(const std::string& content, const std::string& after = "")
{
    // The adjacent raw literals merge at compile time, so the first + already joins a literal to a
    // std::string. `content` ends up inside infCte and `after` beside it, still inside CTe. With
    // `content` empty, infCte is written with no children, which is how the signature cases use
    // it.
    return R"(<cteProc xmlns="http://www.portalfiscal.inf.br/cte" versao="1.04"><CTe>)"
           R"(<infCte versao="1.04" Id="CTe35250277888999000181570020000987651112233441">)" +
           content + "</infCte>" + after + "</CTe></cteProc>";
}

using Case = readerfixture::MemberCase<IXMLCteProc>;

// Each case reads from the root of a processed CT-e 1.04 built from its fragments.
class CTe104Members : public readerfixture::Members<IXMLCteProc> {};

// Runs once for each Case of the instantiation below. The document is built anew from the case's
// two fragments, so elements that a getter adds while reading cannot reach another case.
TEST_P(CTe104Members, ReadAsWritten)
{
    // A named local keeps the document alive while expectRead follows pointers from its root;
    // GetcteProc, given as the template argument, does the binding.
    readerfixture::Processed<&GetcteProc> c(document(GetParam().content, GetParam().after));
    expectRead(c.root);
}

// One infCte content shared by the party, address and delivery cases. Some of them rest on what it
// holds or leaves out: Entrega has comHora but no semHora, so the absent-hour case must read an
// empty text, and ObsFisco comes twice, so the fiscal note cases show that the getter gives the
// first ("Regime", "Primeira") and not the second. Changing a value here means changing the
// expected text of the case that reads it.
const std::string kParties =
    "<ide><cUF>35</cUF><toma4><toma>4</toma><CNPJ>13579246000101</CNPJ>"
    "<enderToma><xLgr>Avenida das Industrias</xLgr><nro>900</nro><CEP>81000000</CEP><UF>PR</UF></enderToma></toma4></ide>"
    "<compl><Entrega><noPeriodo><tpPer>4</tpPer><dIni>2012-05-02</dIni><dFim>2012-05-04</dFim></noPeriodo>"
    "<comHora><tpHor>2</tpHor><hProg>09:30:00</hProg></comHora></Entrega>"
    "<ObsFisco xCampo=\"Regime\"><xTexto>Primeira</xTexto></ObsFisco><ObsFisco xCampo=\"Outro\"><xTexto>Segunda</xTexto></ObsFisco></compl>"
    "<rem><CNPJ>24681357000140</CNPJ><enderReme><xLgr>Rua do Leite</xLgr><xMun>SAO PAULO</xMun></enderReme>"
    "<infNF><nDoc>5501</nDoc><locRet><CNPJ>24681357000140</CNPJ><xMun>CAMPINAS</xMun></locRet></infNF></rem>"
    "<exped><CPF>12345678909</CPF><enderExped><xLgr>Rua Um</xLgr><nro>1</nro></enderExped></exped>"
    "<receb><CNPJ>11222333000181</CNPJ><enderReceb><xLgr>Rua Dois</xLgr><UF>PR</UF></enderReceb></receb>"
    "<dest><CNPJ>13579246000101</CNPJ><locEnt><CNPJ>11222333000181</CNPJ><xNome>Camara Fria 3</xNome></locEnt></dest>";

// The amounts agree with each other: 12.00 percent of 900.00 is 108.00. The five values also
// differ, so a getter that read a neighbouring field would give another text and fail its case.
const std::string kOtherState =
    "<imp><ICMS><ICMSOutraUF><CST>90</CST><pRedBCOutraUF>10.00</pRedBCOutraUF><vBCOutraUF>900.00</vBCOutraUF>"
    "<pICMSOutraUF>12.00</pICMSOutraUF><vICMSOutraUF>108.00</vICMSOutraUF></ICMSOutraUF></ICMS></imp>";
// The simplified-regime group stands alone in ICMS, so this case does not depend on the
// other-state group being present.
const std::string kSimplified = "<imp><ICMS><ICMSSN><indSN>1</indSN></ICMSSN></ICMS></imp>";

// A signature written, against the published layout, in the CT-e namespace: reached.
const std::string kSignature =
    "<Signature Id=\"S1\"><SignedInfo><CanonicalizationMethod Algorithm=\"c14n\"/><SignatureMethod Algorithm=\"rsa-sha1\"/>"
    "<Reference URI=\"#CTe1\"><Transforms><Transform Algorithm=\"env\"/><Transform Algorithm=\"c14n\"/></Transforms>"
    "<DigestMethod Algorithm=\"sha1\"/><DigestValue>ZGc=</DigestValue></Reference></SignedInfo>"
    "<SignatureValue Id=\"V1\">c2c=</SignatureValue><KeyInfo><X509Data><X509Certificate>Q0VSVA==</X509Certificate></X509Data></KeyInfo></Signature>";

// Shortens the getter chains of the cases that read below infCte. The signature cases start from
// Get_CTe() instead, because Signature is a sibling of infCte and not a child of it.
IXMLInfCte* inf(IXMLCteProc* r) { return r->Get_CTe()->Get_infCte(); }

// Each Case gives its name, the reading lambda, the expected text, then the fragment for infCte
// and, where needed, the one that follows it. The signature cases therefore pass an empty content
// before kSignature; without that argument the signature would land inside infCte and
// Get_CTe()->Get_Signature() would not find it. Indexes start at zero: Get_Transform(1) is the
// second Transform, "c14n", after "env". CaseName() supplies the test names, which GoogleTest
// needs to be unique within the instantiation and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(CTe104, CTe104Members, testing::Values(
    Case{"other_taker_address", [](IXMLCteProc* r) { return inf(r)->Get_ide()->Get_toma4()->Get_enderToma()->Get_CEP(); }, "81000000", kParties},
    Case{"delivery_period_end", [](IXMLCteProc* r) { return inf(r)->Get_compl()->Get_Entrega()->Get_noPeriodo()->Get_dFim(); }, "2012-05-04", kParties},
    Case{"delivery_hour", [](IXMLCteProc* r) { return inf(r)->Get_compl()->Get_Entrega()->Get_comHora()->Get_hProg(); }, "09:30:00", kParties},
    Case{"delivery_no_hour_absent", [](IXMLCteProc* r) { return inf(r)->Get_compl()->Get_Entrega()->Get_semHora()->Get_tpHor(); }, "", kParties},
    Case{"first_fiscal_note_field", [](IXMLCteProc* r) { return inf(r)->Get_compl()->Get_ObsFisco()->Get_xCampo(); }, "Regime", kParties},
    Case{"first_fiscal_note_text", [](IXMLCteProc* r) { return inf(r)->Get_compl()->Get_ObsFisco()->Get_xTexto(); }, "Primeira", kParties},
    Case{"sender_address", [](IXMLCteProc* r) { return inf(r)->Get_rem()->Get_enderReme()->Get_xMun(); }, "SAO PAULO", kParties},
    Case{"paper_invoice_pickup", [](IXMLCteProc* r) { return inf(r)->Get_rem()->Get_infNF()->Get_Item(0)->Get_locRet()->Get_xMun(); }, "CAMPINAS", kParties},
    Case{"dispatcher_address", [](IXMLCteProc* r) { return inf(r)->Get_exped()->Get_enderExped()->Get_nro(); }, "1", kParties},
    Case{"receiver_address", [](IXMLCteProc* r) { return inf(r)->Get_receb()->Get_enderReceb()->Get_UF(); }, "PR", kParties},
    Case{"delivery_place", [](IXMLCteProc* r) { return inf(r)->Get_dest()->Get_locEnt()->Get_xNome(); }, "Camara Fria 3", kParties},
    Case{"icms_other_state", [](IXMLCteProc* r) { return inf(r)->Get_imp()->Get_ICMS()->Get_ICMSOutraUF()->Get_vICMSOutraUF(); }, "108.00", kOtherState},
    Case{"icms_other_state_reduction", [](IXMLCteProc* r) { return inf(r)->Get_imp()->Get_ICMS()->Get_ICMSOutraUF()->Get_pRedBCOutraUF(); }, "10.00", kOtherState},
    Case{"icms_simplified", [](IXMLCteProc* r) { return inf(r)->Get_imp()->Get_ICMS()->Get_ICMSSN()->Get_indSN(); }, "1", kSimplified},
    Case{"signature_canonicalization", [](IXMLCteProc* r) { return r->Get_CTe()->Get_Signature()->Get_SignedInfo()->Get_CanonicalizationMethod()->Get_Algorithm(); }, "c14n", "", kSignature},
    Case{"signature_method", [](IXMLCteProc* r) { return r->Get_CTe()->Get_Signature()->Get_SignedInfo()->Get_SignatureMethod()->Get_Algorithm(); }, "rsa-sha1", "", kSignature},
    Case{"signature_transforms", [](IXMLCteProc* r) { return r->Get_CTe()->Get_Signature()->Get_SignedInfo()->Get_Reference()->Get_Transforms()->Get_Transform(1)->Get_Algorithm(); }, "c14n", "", kSignature},
    Case{"signature_digest_method", [](IXMLCteProc* r) { return r->Get_CTe()->Get_Signature()->Get_SignedInfo()->Get_Reference()->Get_DigestMethod()->Get_Algorithm(); }, "sha1", "", kSignature},
    Case{"signature_value_id", [](IXMLCteProc* r) { return r->Get_CTe()->Get_Signature()->Get_SignatureValue()->Get_Id(); }, "V1", "", kSignature},
    Case{"signature_value_text", [](IXMLCteProc* r) { return r->Get_CTe()->Get_Signature()->Get_SignatureValue()->Text(); }, "c2c=", "", kSignature},
    Case{"signature_certificate", [](IXMLCteProc* r) { return r->Get_CTe()->Get_Signature()->Get_KeyInfo()->Get_X509Data()->Get_X509Certificate(); }, "Q0VSVA==", "", kSignature}),
    readerfixture::CaseName());

} // namespace
