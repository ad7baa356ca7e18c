// In the NF-e 2.00 reader an Insert whose position lies past the last child node appends
// the new item; the current readers refuse such a position.
#include "fiscal_documents/procNFe_v200/procNFe_v200.h"
#include "tests/fiscal_documents/support/ReaderFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace procNFe_v200;

constexpr const char* kTransporte =
    R"(<nfeProc xmlns="http://www.portalfiscal.inf.br/nfe" versao="2.00"><NFe><infNFe versao="2.00">)"
    R"(<transp><modFrete>0</modFrete><vol><qVol>1</qVol></vol></transp>)"
    R"(</infNFe></NFe></nfeProc>)";

struct NfeInserida : readerfixture::Processed<&GetnfeProc> {
    using Processed::Processed;
    IXMLVolList* volumes() { return root->Get_NFe()->Get_infNFe()->Get_transp()->Get_vol(); }
};

TEST(NFe200Insert, PositionPastTheLastChildAppends)
{
    NfeInserida n(kTransporte);
    auto* vol = n.volumes();
    ASSERT_EQ(vol->Count(), 1);
    auto* added = vol->Insert(9);
    added->Set_qVol("2");
    ASSERT_EQ(vol->Count(), 2);
    EXPECT_EQ(vol->Get_Item(1), added);
    EXPECT_EQ(readerfixture::childNames(&vol->Host()), "modFrete vol vol ");
    EXPECT_EQ(readerfixture::errorOf([&] { vol->Insert(-2); }), "Argument out of range");
}

} // namespace
