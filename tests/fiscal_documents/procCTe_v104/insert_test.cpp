// In the CT-e 1.04 reader an Insert whose position lies past the last child node appends
// the new item; the current readers refuse such a position.
#include "fiscal_documents/procCTe_v104/procCTe_v104.h"
#include "tests/fiscal_documents/support/ReaderFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace procCTe_v104;

constexpr const char* kCargo =
    R"(<cteProc xmlns="http://www.portalfiscal.inf.br/cte" versao="1.04"><CTe><infCte versao="1.04">)"
    R"(<infCTeNorm><infCarga><vCarga>100.00</vCarga><infQ><cUnid>01</cUnid></infQ></infCarga></infCTeNorm>)"
    R"(</infCte></CTe></cteProc>)";

struct CteInserida : readerfixture::Processed<&GetcteProc> {
    using Processed::Processed;
    IXMLInfQList* quantidades() { return root->Get_CTe()->Get_infCte()->Get_infCTeNorm()->Get_infCarga()->Get_infQ(); }
};

TEST(CTe104Insert, PositionPastTheLastChildAppends)
{
    CteInserida c(kCargo);
    auto* infQ = c.quantidades();
    ASSERT_EQ(infQ->Count(), 1);
    // infCarga holds two child nodes (vCarga, infQ): 2 appends as always, 5 appends here.
    auto* added = infQ->Insert(5);
    added->Set_cUnid("03");
    ASSERT_EQ(infQ->Count(), 2);
    EXPECT_EQ(infQ->Get_Item(1), added);
    EXPECT_EQ(readerfixture::childNames(&infQ->Host()), "vCarga infQ infQ ");
    EXPECT_EQ(infQ->Get_Item(1)->Get_cUnid(), "03");
}

TEST(CTe104Insert, PositionsInsideTheChildrenAndBelowMinusOneKeepTheirRules)
{
    CteInserida c(kCargo);
    auto* infQ = c.quantidades();
    auto* first = infQ->Insert(0);   // before vCarga
    EXPECT_EQ(readerfixture::childNames(&infQ->Host()), "infQ vCarga infQ ");
    EXPECT_EQ(infQ->Get_Item(0), first);
    EXPECT_EQ(readerfixture::errorOf([&] { infQ->Insert(-2); }), "Argument out of range");
    EXPECT_EQ(infQ->Count(), 2);
}

} // namespace
