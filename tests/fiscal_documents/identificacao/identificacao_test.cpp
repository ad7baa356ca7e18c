// What a stored document is before a reader takes it.
#include "fiscal_documents/identificacao/IdentificacaoDocumento.h"

#include <gtest/gtest.h>

namespace {

// Runs a table of stored texts through VersaoDocumento, which takes a text and the kind expected
// of it, then checks two inputs that must throw.
TEST(IdentificacaoDocumento, VersaoDoDocumento)
{
    // An inner 4.00 outranks a root 3.10, yet an inner 3.10 leaves a root 2.00 standing, so the
    // result is neither simply the root's version nor the highest one found.
    const struct {
        const char *texto, *especie, *versao;
    } casos[] = {
        {"<nfeProc versao=\"4.00\"><NFe><infNFe versao=\"4.00\"/></NFe></nfeProc>", "NFE", "4.00"},
        {"<nfeProc versao=\"3.10\"/>", "NFE", "3.10"},
        {"<nfeProc versao=\"2.00\"><x versao=\"3.10\"/></nfeProc>", "NFE", "2.00"},
        {"<nfeProc versao=\"3.10\"><x versao=\"4.00\"/></nfeProc>", "NFE", "4.00"},
        {"<nfeProc/>", "NFE", ""},
        {"<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\"><CTe/></cteProc>", "CTE", "3.00"},
        {"<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"2.00\"><CTe/></cteProc>", "CTE", "2.00"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(VersaoDocumento(QString::fromUtf8(c.texto), QString::fromLatin1(c.especie)), QString::fromLatin1(c.versao))
            << c.texto;
    // Asked for as NFE, this same text gives an empty version; asked for as CTE it throws.
    EXPECT_ANY_THROW(VersaoDocumento(QStringLiteral("<nfeProc/>"), QStringLiteral("CTE")));
    EXPECT_ANY_THROW(VersaoDocumento(QStringLiteral("PK\x03 zip"), QStringLiteral("CTE")));
}

} // namespace
