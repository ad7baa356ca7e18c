// CT-e 1.04 reader, read as the first supplier-import window reads it.
#include "fiscal_documents/FiscalDoc.h"
#include "fiscal_documents/procCTe_v104/procCTe_v104.h"
#include "tests/fiscal_documents/support/ReaderFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

using namespace procCTe_v104;

// Checks the typed getters of the CT-e 1.04 reader on a stored fixture and on small texts built by
// cte(). Cte parses a text and the tests walk down from its root, while takerCnpj and icmsTaken
// repeat the choices of an import, so the order of probing is tested along with the fields. Asking
// for a missing element gives an empty one and adds it to the live tree, so checks on child names
// depend on the calls made before them. The last test goes through fiscaldoc, which picks the
// reader by version and answers path queries on a file.
const char* const kNs = "http://www.portalfiscal.inf.br/cte";

std::string fixture(const std::string& name)
{
    return readerfixture::load("procCTe_v104/fixtures", name);
}

// A compact processed CT-e 1.04 whose infCte holds body.
std::string cte(const std::string& body)
{
    // The first literal is turned into a std::string because kNs is a bare pointer, and two
    // pointers cannot be joined with a plus. The body goes in unescaped, so it must be
    // well-formed.
    return std::string(R"(<cteProc xmlns=")") + kNs + R"(" versao="1.04"><CTe><infCte versao="1.04" Id="CTe41120466778899000186570010000012341112233441">)"
        + body + "</infCte></CTe></cteProc>";
}

// GetcteProc comes from procCTe_v104 through the using directive above, which ties this wrapper to
// the 1.04 reader.
struct Cte : readerfixture::Processed<&GetcteProc> {
    using Processed::Processed;
    IXMLInfCte* inf() { return root->Get_CTe()->Get_infCte(); }
};

using readerfixture::childNames;
using readerfixture::errorOf;

// The taker as the import finds it: a toma3 of the later layouts is first copied into
// toma03 through the reader's one write, then toma03/toma chooses the party.
std::string takerCnpj(IXMLInfCte* inf, std::string* kind)
{
    auto* ide = inf->Get_ide();
    // FindNode gives null for a missing child instead of creating it, so a document without toma3
    // passes here unchanged.
    if (fiscal::TXMLNode* toma3 = ide->ChildNodes().FindNode("toma3")) {
        // An empty code is not copied, since it would wipe out a code that toma03 may already
        // hold.
        if (fiscal::TXMLNode* toma = toma3->ChildNodes().FindNode("toma"); toma && !toma->Text().empty())
            ide->Get_toma03()->Set_toma(toma->Text());
    }
    // Read only after the copy, so a toma3 code takes the place of the one in toma03: toma3 with 2
    // makes this 2 and leads to the receiver.
    const std::string toma = ide->Get_toma03()->Get_toma();
    // The assignment binds tighter than the comma: kind is set first and the CNPJ is what gets
    // returned. The same form is used in each branch, so kind must not be null.
    if (toma == "1")
        return *kind = "Expedidor", inf->Get_exped()->Get_CNPJ();
    if (toma == "2")
        return *kind = "Recebedor", inf->Get_receb()->Get_CNPJ();
    if (toma == "3")
        return *kind = "Destinatario", inf->Get_dest()->Get_CNPJ();
    // This taker is described inside ide itself and not by one of the parties of infCte.
    if (toma == "4")
        return *kind = "Tomador", ide->Get_toma4()->Get_CNPJ();
    // Code 0, an empty code and an unknown one such as 9 all end here, so the sender is the
    // default.
    return *kind = "Remetente", inf->Get_rem()->Get_CNPJ();
}

// The ICMS of imp as the import reads it: "group:CST rate/stRate/base/stBase/value/stValue".
std::string icmsTaken(IXMLTImp* icms)
{
    // Six columns, each rate, base and value followed by its ST partner; unused ones stay empty
    // but keep their slash, as in 12.00//100.00//12.00/ for ICMS00.
    auto cols = [](std::string r, std::string sr, std::string b, std::string sb, std::string v, std::string sv) {
        return " " + r + "/" + sr + "/" + b + "/" + sb + "/" + v + "/" + sv;
    };
    // The first group with a CST wins, so the order of these tests matters. No null check is
    // needed because the getter of an absent group returns an empty node; the price is that each
    // probe leaves that node in the tree.
    if (auto* g = icms->Get_ICMS00(); !g->Get_CST().empty())
        return "ICMS00:" + g->Get_CST() + cols(g->Get_pICMS(), "", g->Get_vBC(), "", g->Get_vICMS(), "");
    if (auto* g = icms->Get_ICMS20(); !g->Get_CST().empty())
        return "ICMS20:" + g->Get_CST() + cols(g->Get_pICMS(), "", g->Get_vBC(), "", g->Get_vICMS(), "");
    // The zeros are literals: this group is reported as zero rate, base and value, not as blanks.
    if (auto* g = icms->Get_ICMS45(); !g->Get_CST().empty())
        return "ICMS45:" + g->Get_CST() + cols("0", "", "0", "", "0", "");
    if (auto* g = icms->Get_ICMS60(); !g->Get_CST().empty())
        return "ICMS60:" + g->Get_CST() + cols("", "", "", "", "", "");
    // Here the partner columns are filled too: pRedBC stands in the second rate, vBC is repeated
    // as the second base, and vCred is the second value. The expected text of the fixture relies
    // on this layout.
    if (auto* g = icms->Get_ICMS90(); !g->Get_CST().empty())
        return "ICMS90:" + g->Get_CST() + cols(g->Get_pICMS(), g->Get_pRedBC(), g->Get_vBC(), g->Get_vBC(), g->Get_vICMS(), g->Get_vCred());
    // Reached when no probed group has a CST. ICMSSN is not probed, so a service taxed only there
    // gives an empty text.
    return "";
}

// --- header, parties, taker --------------------------------------------------------------

TEST(CTe104, HeaderAndServiceValueAsTheImportShowsThem)
{
    Cte c(fixture("cte104_completo.xml"));
    auto* inf = c.inf();
    EXPECT_EQ(c.root->Get_versao(), "1.04");
    EXPECT_EQ(inf->Get_versao(), "1.04");
    const std::string id = inf->Get_Id();
    EXPECT_EQ(id, "CTe41120466778899000186570010000012341112233441");   // the prefix included
    // Skips the three letters CTe and keeps the 44 digits of the access key, the form in which the
    // protocol repeats it in chCTe.
    EXPECT_EQ(id.substr(3, 44), "41120466778899000186570010000012341112233441");
    auto* ide = inf->Get_ide();
    EXPECT_EQ(ide->Get_dhEmi(), "2012-04-20T16:05:00");
    EXPECT_EQ(ide->Get_nCT(), "1234");
    EXPECT_EQ(ide->Get_serie(), "1");
    EXPECT_EQ(ide->Get_mod(), "57");
    EXPECT_EQ(ide->Get_CFOP(), "6352");
    EXPECT_EQ(inf->Get_vPrest()->Get_vTPrest(), "1850.00");
    EXPECT_EQ(inf->Get_vPrest()->Get_vRec(), "1850.00");
    EXPECT_EQ(inf->Get_emit()->Get_CNPJ(), "66778899000186");
    EXPECT_EQ(inf->Get_emit()->Get_enderEmit()->Get_fone(), "4133221100");
    EXPECT_EQ(inf->Get_dest()->Get_CNPJ(), "50403020000181");
    EXPECT_EQ(inf->Get_dest()->Get_enderDest()->Get_CEP(), "01516000");
}

TEST(CTe104, ServiceComponentsInDocumentOrder)
{
    Cte c(fixture("cte104_completo.xml"));
    auto* comp = c.inf()->Get_vPrest()->Get_Comp();
    // An ASSERT and not an EXPECT, because the indexed reads below would throw on a shorter list.
    ASSERT_EQ(comp->Count(), 3);
    EXPECT_EQ(comp->Get_Item(0)->Get_xNome(), "FRETE PESO");
    EXPECT_EQ(comp->Items(2)->Get_xNome(), "GRIS");
    EXPECT_EQ(comp->Items(2)->Get_vComp(), "200.00");
    // Indexes start at 0, so with three components 3 is the first one out of range. The message is
    // compared in full, with the index in it.
    EXPECT_EQ(errorOf([&] { comp->Get_Item(3); }), "List index out of bounds (3)");
}

struct TakerCase {
    // Ends up in the gtest name, so it must be unique and free of spaces and punctuation.
    const char* name;
    std::string ide;   // taker groups of ide
    std::string cnpj, kind;
};

// The four parties have different CNPJs and are present in each case, so a wrong choice shows as
// another party's number and not as a blank.
const std::string kParties = "<rem><CNPJ>10203040000194</CNPJ></rem><exped><CNPJ>12131415000183</CNPJ></exped>"
                             "<receb><CNPJ>16171819000151</CNPJ></receb><dest><CNPJ>50403020000181</CNPJ></dest>";

class Taker : public testing::TestWithParam<TakerCase> {};

TEST_P(Taker, ChosenByTheCodeOfToma03)
{
    Cte c(cte("<ide><nCT>1</nCT>" + GetParam().ide + "</ide>" + kParties));
    std::string kind;
    EXPECT_EQ(takerCnpj(c.inf(), &kind), GetParam().cnpj);
    EXPECT_EQ(kind, GetParam().kind);
}

// The code 2 is tried under both names: directly in toma03, and in toma3, where it must be copied
// first. Both have to reach 16171819000151. An unknown code and a missing group both fall back to
// the sender.
INSTANTIATE_TEST_SUITE_P(CTe104, Taker, testing::Values(
    TakerCase{"sender", "<toma03><toma>0</toma></toma03>", "10203040000194", "Remetente"},
    TakerCase{"dispatcher", "<toma03><toma>1</toma></toma03>", "12131415000183", "Expedidor"},
    TakerCase{"receiver", "<toma03><toma>2</toma></toma03>", "16171819000151", "Recebedor"},
    TakerCase{"recipient", "<toma03><toma>3</toma></toma03>", "50403020000181", "Destinatario"},
    TakerCase{"laterLayoutName", "<toma3><toma>2</toma></toma3>", "16171819000151", "Recebedor"},
    TakerCase{"unknownCode", "<toma03><toma>9</toma></toma03>", "10203040000194", "Remetente"},
    TakerCase{"none", "", "10203040000194", "Remetente"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CTe104, TakerOfTheLaterLayoutIsReachedOnlyThroughTheCopy)
{
    // Kept in a variable so that the loaded text can be compared with it after the tree has been
    // changed.
    const std::string text = cte("<ide><nCT>1</nCT><toma3><toma>1</toma></toma3></ide>");
    Cte c(text);
    auto* ide = c.inf()->Get_ide();
    EXPECT_EQ(ide->Get_toma03()->Get_toma(), "");   // toma3 is not toma03
    // Writes to the node that the getter call above already put in place; the child list below
    // shows one toma03, not two.
    ide->Get_toma03()->Set_toma("1");
    EXPECT_EQ(ide->Get_toma03()->Get_toma(), "1");
    EXPECT_EQ(childNames(ide), "nCT toma3 toma03 ");
    // XML() reflects the live tree with the added toma03, whereas LoadedXML() below must still
    // equal the input. The new element comes after toma3, at the end of ide.
    EXPECT_NE(c.doc.XML().find("<toma3><toma>1</toma></toma3><toma03><toma>1</toma></toma03>"), std::string::npos)
        << c.doc.XML();
    EXPECT_EQ(c.doc.LoadedXML(), text);   // the stored text stays as loaded
}

TEST(CTe104, RecipientByCpfAndTakerOfTheFourthKind)
{
    Cte c(cte("<ide><toma4><toma>4</toma><CPF>12345678909</CPF><xNome>Pessoa</xNome></toma4></ide>"
              "<dest><CPF>98765432100</CPF></dest>"));
    // A person has a CPF in place of a CNPJ, and the missing number reads as an empty string, so a
    // caller has to look at both fields.
    EXPECT_EQ(c.inf()->Get_dest()->Get_CNPJ(), "");
    EXPECT_EQ(c.inf()->Get_dest()->Get_CPF(), "98765432100");
    auto* toma4 = c.inf()->Get_ide()->Get_toma4();
    EXPECT_EQ(toma4->Get_toma(), "4");
    EXPECT_EQ(toma4->Get_CPF(), "12345678909");
    // The code inside toma4 does not show through toma03; the two groups are read separately.
    EXPECT_EQ(c.inf()->Get_ide()->Get_toma03()->Get_toma(), "");
}

TEST(CTe104, ComplementaryDataFlowDeliveryAndTheFirstObservation)
{
    Cte c(fixture("cte104_completo.xml"));
    // The trailing underscore is needed because compl is a reserved word in C++, an alternative
    // spelling of the tilde operator.
    auto* compl_ = c.inf()->Get_compl();
    auto* pass = compl_->Get_fluxo()->Get_pass();
    ASSERT_EQ(pass->Count(), 2);
    EXPECT_EQ(pass->Get_Item(1)->Get_xPass(), "REG");
    EXPECT_EQ(compl_->Get_fluxo()->Get_xDest(), "SAO");
    EXPECT_EQ(compl_->Get_Entrega()->Get_comData()->Get_dProg(), "2012-04-22");
    EXPECT_EQ(compl_->Get_Entrega()->Get_noInter()->Get_hFim(), "12:00:00");
    EXPECT_EQ(compl_->Get_Entrega()->Get_semData()->Get_tpPer(), "");
    // Get_ObsCont returns a single node, not a list, so it offers no index for reaching the second
    // observation.
    EXPECT_EQ(compl_->Get_ObsCont()->Get_xCampo(), "Pedido");   // the first of two
    EXPECT_EQ(compl_->Get_ObsCont()->Get_xTexto(), "OC-88");
}

// --- the sender's documents and previous documents ---------------------------------------

TEST(CTe104, SenderDocumentsInTheirThreeLists)
{
    Cte c(fixture("cte104_completo.xml"));
    auto* rem = c.inf()->Get_rem();
    // The three kinds of document are siblings under rem, yet each list counts only the elements
    // of its own name.
    ASSERT_EQ(rem->Get_infNF()->Count(), 1);
    auto* nf = rem->Get_infNF()->Get_Item(0);
    EXPECT_EQ(nf->Get_mod(), "01");
    EXPECT_EQ(nf->Get_nDoc(), "7781");
    EXPECT_EQ(nf->Get_dEmi(), "2012-04-18");
    EXPECT_EQ(nf->Get_vNF(), "1200.00");
    EXPECT_EQ(nf->Get_locRet()->Get_xNome(), "Deposito Rio Verde");
    ASSERT_EQ(rem->Get_infNFe()->Count(), 2);
    EXPECT_EQ(rem->Get_infNFe()->Get_Item(0)->Get_chave(), "41120410203040000194550010000006011100000017");
    EXPECT_EQ(rem->Get_infNFe()->Get_Item(1)->Get_PIN(), "123456");
    ASSERT_EQ(rem->Get_infOutros()->Count(), 1);
    EXPECT_EQ(rem->Get_infOutros()->Get_Item(0)->Get_descOutros(), "ROMANEIO");

    // the import walks the siblings from the first infNFe itself
    std::string keys;
    // NextSibling steps over every kind of node, including text and elements of other names, hence
    // the two tests. From position 34 the last ten of the 44 digits remain; substr would throw on
    // a key shorter than 34.
    for (fiscal::TXMLNode* n = rem->ChildNodes().FindNode("infNFe"); n; n = n->NextSibling())
        if (n->GetNodeType() == fiscal::NodeType::Element && n->LocalName() == "infNFe")
            keys += n->ChildNodes()["chave"]->Text().substr(34) + " ";
    EXPECT_EQ(keys, "1100000017 1100000022 ");
}

TEST(CTe104, SenderWithNFeOnlyHasEmptyPaperAndOtherLists)
{
    Cte c(cte("<rem><CNPJ>10203040000194</CNPJ><infNFe><chave>1</chave></infNFe><infNFe><chave>2</chave></infNFe></rem>"));
    auto* rem = c.inf()->Get_rem();
    // A list without elements is still returned, with a count of 0, so callers can loop without a
    // null check.
    EXPECT_EQ(rem->Get_infNF()->Count(), 0);
    EXPECT_EQ(rem->Get_infOutros()->Count(), 0);
    ASSERT_EQ(rem->Get_infNFe()->Count(), 2);
    EXPECT_EQ(rem->Get_infNFe()->Get_Item(1)->Get_chave(), "2");
}

TEST(CTe104, PreviousDocumentsElementIsItsOwnList)
{
    Cte c(fixture("cte104_completo.xml"));
    auto* docAnt = c.inf()->Get_infCTeNorm()->Get_docAnt();
    // docAnt is both the element and the list of its emiDocAnt children, so it is counted and
    // indexed directly; idDocAnt, one level down, is a list reached through a getter.
    ASSERT_EQ(docAnt->Count(), 3);
    auto* first = docAnt->Get_emiDocAnt(0);
    EXPECT_EQ(first->Get_CNPJ(), "12131415000183");
    ASSERT_EQ(first->Get_idDocAnt()->Count(), 1);
    auto* id = first->Get_idDocAnt()->Get_Item(0);
    // Paper and electronic documents are separate lists under the same idDocAnt: this one has no
    // paper and two electronic entries, while the second issuer has one on paper.
    EXPECT_EQ(id->Get_idDocAntPap()->Count(), 0);
    ASSERT_EQ(id->Get_idDocAntEle()->Count(), 2);
    EXPECT_EQ(id->Get_idDocAntEle()->Get_Item(1)->Get_chave(), "41120312131415000183570010000000891200000024");
    auto* second = docAnt->Get_emiDocAnt(1);
    EXPECT_EQ(second->Get_CNPJ(), "");
    EXPECT_EQ(second->Get_CPF(), "98765432100");
    auto* pap = second->Get_idDocAnt()->Get_Item(0)->Get_idDocAntPap();
    ASSERT_EQ(pap->Count(), 1);
    EXPECT_EQ(pap->Get_Item(0)->Get_subser(), "1");
    EXPECT_EQ(docAnt->Get_emiDocAnt(2)->Get_idDocAnt()->Count(), 0);
    EXPECT_EQ(errorOf([&] { docAnt->Get_emiDocAnt(3); }), "List index out of bounds (3)");

    // Add appends to the live tree, so this has to follow the check above, which needs index 3 to
    // be out of range.
    auto* added = docAnt->Add();
    EXPECT_EQ(added->NodeName(), "emiDocAnt");
    EXPECT_EQ(docAnt->Count(), 4);
    // Compares pointers: the list must hand back the very object that Add returned, not a second
    // wrapper for the same element.
    EXPECT_EQ(docAnt->Get_emiDocAnt(3), added);
}

// --- taxes, cargo and billing --------------------------------------------------------------

TEST(CTe104, IcmsOfTheServiceAsTheImportReadsIt)
{
    Cte c(fixture("cte104_completo.xml"));
    auto* icms = c.inf()->Get_imp()->Get_ICMS();
    // The figures agree with each other: 12% of 1480.00 is 177.60, and 20% of that is the 35.52 of
    // the last column.
    EXPECT_EQ(icmsTaken(icms), "ICMS90:90 12.00/20.00/1480.00/1480.00/177.60/35.52");
    EXPECT_EQ(icms->Get_ICMS00()->Get_vBC(), "");   // probed before: empty nodes
    // Depends on icmsTaken having run. ICMS90 comes from the document and stays first, and the
    // four empty groups follow in the order in which they were probed.
    EXPECT_EQ(childNames(icms), "ICMS90 ICMS00 ICMS20 ICMS45 ICMS60 ");

    const std::pair<std::string, std::string> cases[] = {
        {"<ICMS00><CST>00</CST><vBC>100.00</vBC><pICMS>12.00</pICMS><vICMS>12.00</vICMS></ICMS00>", "ICMS00:00 12.00//100.00//12.00/"},
        {"<ICMS45><CST>40</CST></ICMS45>", "ICMS45:40 0//0//0/"},
        {"<ICMSSN><indSN>1</indSN></ICMSSN>", ""},
    };
    for (const auto& [group, taken] : cases) {
        // Each group needs a fresh document, as probing adds nodes to the one it reads.
        Cte one(cte("<imp><ICMS>" + group + "</ICMS></imp>"));
        EXPECT_EQ(icmsTaken(one.inf()->Get_imp()->Get_ICMS()), taken) << group;
    }
}

TEST(CTe104, ComplementOffersTheSameIcmsGroups)
{
    Cte c(cte("<infCteComp><chave>41120466778899000186570010000012341112233441</chave>"
              "<vPresComp><vTPrest>90.00</vTPrest><compComp><xNome>PEDAGIO</xNome><vComp>90.00</vComp></compComp></vPresComp>"
              "<impComp><ICMSComp><ICMS20><CST>20</CST><pRedBC>10.00</pRedBC><vBC>81.00</vBC><pICMS>12.00</pICMS>"
              "<vICMS>9.72</vICMS></ICMS20></ICMSComp></impComp></infCteComp>"));
    auto* comp = c.inf()->Get_infCteComp();
    // ICMSComp is read by the same helper as ICMS. The value is 12% of 81.00, which is 9.72; the
    // 10.00 of pRedBC does not appear, because the helper gives ICMS20 no reduction column.
    EXPECT_EQ(icmsTaken(comp->Get_impComp()->Get_ICMSComp()), "ICMS20:20 12.00//81.00//9.72/");
    ASSERT_EQ(comp->Get_vPresComp()->Get_compComp()->Count(), 1);
    EXPECT_EQ(comp->Get_vPresComp()->Get_compComp()->Get_Item(0)->Get_vComp(), "90.00");
}

TEST(CTe104, CargoContainersModalAndBilling)
{
    Cte c(fixture("cte104_completo.xml"));
    auto* norm = c.inf()->Get_infCTeNorm();
    ASSERT_EQ(norm->Get_infCarga()->Get_infQ()->Count(), 2);
    EXPECT_EQ(norm->Get_infCarga()->Get_infQ()->Get_Item(0)->Get_qCarga(), "2050.0000");
    ASSERT_EQ(norm->Get_contQt()->Count(), 1);
    EXPECT_EQ(norm->Get_contQt()->Get_Item(0)->Get_lacContQt()->Count(), 2);
    EXPECT_EQ(norm->Get_contQt()->Get_Item(0)->Get_dPrev(), "2012-04-22");
    EXPECT_EQ(norm->Get_seg()->Count(), 1);
    EXPECT_EQ(norm->Get_peri()->Count(), 0);
    EXPECT_EQ(norm->Get_veicNovos()->Count(), 0);
    // the modal group has no class: generic node access only
    auto* modal = norm->Get_infModal();
    EXPECT_EQ(modal->Get_versaoModal(), "1.04");
    // The result of FindNode is used at once, so this line needs a fixture whose modal group has a
    // rodo element.
    EXPECT_EQ(modal->ChildNodes().FindNode("rodo")->ChildNodes()["RNTRC"]->Text(), "12345678");

    auto* cobr = norm->Get_cobr();
    EXPECT_EQ(cobr->Get_fat()->Get_vOrig(), "1850.00");
    auto* dup = cobr->Get_dup();
    ASSERT_EQ(dup->Count(), 3);
    EXPECT_EQ(dup->Get_Item(2)->Get_nDup(), "1234-3");
    // The total of 1850.00 does not split evenly into three: two parts of 616.67 leave 616.66.
    EXPECT_EQ(dup->Get_Item(2)->Get_vDup(), "616.66");
    EXPECT_EQ(dup->Get_Item(0)->Get_dVenc(), "2012-05-20");
}

TEST(CTe104, SubstitutionReferencesByCnpjOnly)
{
    Cte c(cte("<infCTeNorm><infCteSub><chCte>41120466778899000186570010000012341112233441</chCte>"
              "<tomaICMS><refNF><CPF>12345678909</CPF><mod>01</mod><subserie>2</subserie></refNF></tomaICMS>"
              "</infCteSub></infCTeNorm>"));
    auto* sub = c.inf()->Get_infCTeNorm()->Get_infCteSub();
    EXPECT_EQ(sub->Get_chCte(), "41120466778899000186570010000012341112233441");
    auto* refNF = sub->Get_tomaICMS()->Get_refNF();
    // The reference carries a CPF, and that number must not turn up in the CNPJ field.
    EXPECT_EQ(refNF->Get_CNPJ(), "");
    EXPECT_EQ(refNF->Get_subserie(), "2");
    // Both tomaNaoICMS and the field inside it are absent, yet the chain of getters can be
    // followed to an empty string.
    EXPECT_EQ(sub->Get_tomaNaoICMS()->Get_refCteAnu(), "");
}

TEST(CTe104, ElementNamesMatchWithTheirCase)
{
    Cte c(cte("<infCteNorm><cobr><dup><nDup>1</nDup></dup></cobr></infCteNorm>"
              "<infCteAnu><chCte>41120466778899000186570010000012341112233441</chCte><dEmi>2012-05-01</dEmi></infCteAnu>"));
    // The getter passes over the differently cased element and works on an empty infCTeNorm, so
    // the dup in the text is not counted.
    EXPECT_EQ(c.inf()->Get_infCTeNorm()->Get_cobr()->Get_dup()->Count(), 0);   // infCteNorm is not infCTeNorm
    EXPECT_EQ(c.inf()->Get_infCteAnu()->Get_dEmi(), "2012-05-01");
}

// --- signature, protocol and root --------------------------------------------------------

TEST(CTe104, SignatureInTheXmlSignatureNamespaceIsNotReached)
{
    Cte c(fixture("cte104_completo.xml"));
    auto* sig = c.root->Get_CTe()->Get_Signature();
    // The getter looks for a Signature in the CT-e namespace, does not match the document's own,
    // and returns a new empty one.
    EXPECT_EQ(sig->NamespaceURI(), kNs);
    EXPECT_EQ(sig->Get_SignedInfo()->Get_Reference()->Get_DigestValue(), "");
    // The second Signature is the one added by the getter above, so this list holds only after
    // that call.
    EXPECT_EQ(childNames(c.root->Get_CTe()), "infCte Signature Signature ");
    EXPECT_NE(c.doc.XML().find("<DigestValue>ZnJpby1zdWwtZGlnZXN0</DigestValue>"), std::string::npos);

    auto* prot = c.root->Get_protCTe();
    EXPECT_EQ(prot->Get_versao(), "1.04");
    EXPECT_EQ(prot->Get_infProt()->Get_chCTe(), "41120466778899000186570010000012341112233441");
    EXPECT_EQ(prot->Get_infProt()->Get_cStat(), "100");
    EXPECT_EQ(prot->Get_infProt()->Get_nProt(), "141120000012341");
}

TEST(CTe104, RootOtherThanAProcessedCTeIsRefused)
{
    // Each text fails in its own way: another root name and namespace, a bare CTe without its
    // cteProc wrapper, and the right root name without the namespace.
    const std::string texts[] = {
        R"(<nfeProc xmlns="http://www.portalfiscal.inf.br/nfe" versao="2.00"><NFe/></nfeProc>)",
        std::string(R"(<CTe xmlns=")") + kNs + R"("><infCte/></CTe>)",
        R"(<cteProc versao="1.04"><CTe/></cteProc>)",
    };
    for (const std::string& text : texts) {
        fiscal::TXMLDocument doc(text);
        doc.SetActive(true);
        EXPECT_EQ(errorOf([&] { GetcteProc(doc); }), "Interface not supported") << text;
    }
}

// --- fiscal-doc ----------------------------------------------------------------------------

TEST(CTe104, FiscalDocChoosesThisReaderForLayout104)
{
    // Two versions have a reader and 1.03 has none, which is written as an empty unit.
    const std::pair<std::string, std::string> cases[] = {{"1.04", "procCTe_v104"}, {"2.00", "procCTe_v200"}, {"1.03", ""}};
    for (const auto& [version, unit] : cases) {
        fiscal::TXMLDocument doc(std::string(R"(<cteProc xmlns=")") + kNs + R"(" versao=")" + version + R"("><CTe/></cteProc>)");
        doc.SetActive(true);
        const fiscal::ReaderInfo* r = fiscaldoc::readerFor(doc);
        // readerFor returns null for a version it has no reader for, so the pointer is tested
        // before unit is read.
        EXPECT_EQ(r ? std::string(r->unit) : std::string(), unit) << version;
    }

    korva::test::TempDir dir;
    const std::string file = dir.path().toStdString() + "/cte104.xml";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // run opens it. Binary mode keeps the bytes of the fixture unchanged on every platform.
    std::ofstream(file, std::ios::binary) << fixture("cte104_completo.xml");
    std::ostringstream out, err;
    // Indexes in a path start at 0, so emiDocAnt[1] is the second issuer, the one with a CPF, and
    // infNFe[1] the second NF-e. Paths begin below the root element.
    ASSERT_EQ(fiscaldoc::run({"get", file, "CTe/infCte/ide/toma03/toma", "CTe/infCte/infCTeNorm/docAnt/emiDocAnt[1]/CPF",
                              "CTe/infCte/rem/infNFe[1]/chave"}, out, err), 0) << err.str();
    // One line for each path, in the order of the arguments.
    EXPECT_EQ(out.str(), "3\n98765432100\n41120410203040000194550010000006021100000022\n");
    std::ostringstream dump, err2;
    ASSERT_EQ(fiscaldoc::run({"dump", file}, dump, err2), 0) << err2.str();
    // rfind with position 0 can match only at the start, so this pins the first line of the dump
    // and leaves the rest open.
    EXPECT_EQ(dump.str().rfind("layout=CT-e 1.04\n", 0), 0u);
}

} // namespace
