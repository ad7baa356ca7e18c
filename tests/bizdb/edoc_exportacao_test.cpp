// The routines the NF-e text export reads: the access key, the state code, the registration,
// the nature-of-operation texts and the ICMS totals of an outgoing invoice.
#include "tests/support/bizdb/BizDbFixture.h"

#include "platform/text/AccessKey.h"

namespace {

using korva::test::BizDbTest;

TEST_F(BizDbTest, NFeTextRoutinesFollowTheirRules)
{
    const QString chave = conn().scalar(QStringLiteral("SELECT korva_mat.chave_acesso_nfe(9601, 'S') FROM dual")).toString();
    EXPECT_EQ(chave.left(34), QStringLiteral("5126129876543200019855001000007101"));
    EXPECT_EQ(platform::text::checkAccessKey(chave).fault, platform::text::AccessKeyFault::None) << chave.toStdString();
    struct { const char* sql; QVariant esperado; } casos[] = {
        {"SELECT korva.codigo_uf_ibge('mt') FROM dual", 51},
        {"SELECT NVL(korva.codigo_uf_ibge('XX'), -1) FROM dual", -1},
        {"SELECT korva.completar_ie(NULL, 'SP', 'J') FROM dual", QStringLiteral("ISENTO")},
        {"SELECT korva.completar_ie('Isento', 'SP', 'J') FROM dual", QStringLiteral("ISENTO")},
        {"SELECT korva.completar_ie('110.042.490.114', 'SP', 'J') FROM dual", QStringLiteral("110042490114")},
        {"SELECT korva.completar_ie('pr-123.45', 'PR', 'P') FROM dual", QStringLiteral("PR12345")},
        {"SELECT korva_ven.concatena_cfop_saida(9601) FROM dual", QStringLiteral("VENDA DE PRODUCAO FORA DO ESTADO")},
        {"SELECT korva_ven.codigo_natureza(9612) FROM dual", QStringLiteral("5202")},
        {"SELECT NVL(korva_ven.codigo_natureza(-1), 'nenhuma') FROM dual", QStringLiteral("nenhuma")},
        {"SELECT TO_CHAR(korva_fis.base_icms(9601)) || '/' || TO_CHAR(korva_fis.valor_icms(9601)) FROM dual", QStringLiteral("1101,3/132,15")},
        // The cattle purchase's tax lines name 91101; the supply entry has only items (91556).
        {"SELECT korva_mat.natureza_devolucao(sequencial_nota_entrada) FROM korva_mat.nota_entrada WHERE codigo_empresa = 2 AND nota_entrada = 8805", 91101},
        {"SELECT korva_mat.natureza_devolucao(sequencial_nota_entrada) FROM korva_mat.nota_entrada WHERE codigo_empresa = 2 AND nota_entrada = 8801", 91556},
        {"SELECT NVL(korva_mat.natureza_devolucao(-1), -1) FROM dual", -1},
    };
    for (const auto& c : casos)
        EXPECT_EQ(conn().scalar(QString::fromLatin1(c.sql)).toString(), c.esperado.toString()) << c.sql;
}

} // namespace
