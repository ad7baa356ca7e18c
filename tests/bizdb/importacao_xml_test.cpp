// Routines and demo rows of the supplier XML import.
#include "tests/support/bizdb/BizDbFixture.h"

#include "platform/db/Errors.h"

#include <QRegularExpression>

namespace {

using korva::test::BizDbTest;

TEST_F(BizDbTest, TransferBoxCountOfAnImportedInvoiceChecksTheInvoice)
{
    const QVariant nota = conn().scalar(QStringLiteral("SELECT MIN(sequencial_nota_entrada) FROM korva_mat.nota_entrada"));
    ASSERT_FALSE(nota.isNull());
    EXPECT_NO_THROW(conn().execute(QStringLiteral("BEGIN korva_pcp.pkg_ordem_transferencia.atualiza_qtde_cx_nota_entrada(:1); END;"),
                                   {nota}));
    try {
        conn().execute(QStringLiteral("BEGIN korva_pcp.pkg_ordem_transferencia.atualiza_qtde_cx_nota_entrada(:1); END;"), {-5});
        FAIL() << "an unknown invoice passed";
    } catch (const platform::db::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("ORA-20001: Nota de entrada -5 não encontrada."))) << e.message().toStdString();
    }
}

// Every item of the demo documents addressed to company 1 from a registered supplier finds
// its own material through the supplier's code as given, and every CT-e's service its
// import parameter: the mapping window fills them all.
TEST_F(BizDbTest, DemoDocumentsOfCompanyOneMapInFull)
{
    auto docs = conn().prepare(QStringLiteral(
        "SELECT r.chave, r.tipo_consulta, x.arquivo_xml FROM korva_fis.mde_consultaretorno r"
        "  JOIN korva_fis.mde_xmlnfe x ON x.chave = r.chave"
        " WHERE r.codigo_empresa = 1 AND r.situacao_nfe = 'AUTORIZADA'"
        "   AND EXISTS (SELECT 1 FROM korva_mat.fornecedor f WHERE korva.so_numero(f.cgc) = r.cnpj_emitente)"));
    docs->execute();
    int nfe = 0, cte = 0;
    while (docs->next()) {
        const QString xml = docs->asString(2);
        if (!xml.startsWith(QStringLiteral("<?xml")))
            continue;   // the stored file that is no XML
        const QString emitente = QRegularExpression(QStringLiteral("<emit><CNPJ>(\\d+)</CNPJ>")).match(xml).captured(1);
        if (docs->asString(1) == QStringLiteral("CTE")) {
            ++cte;
            EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.parametro_import_xml_cte p"
                                                   " JOIN korva_mat.material m ON m.codigo_material = p.codigo_material"
                                                   " WHERE p.sequencial_categoria_entrada = 3 AND p.material_descricao_de = 'FRETE'")).toInt(),
                      1);
            continue;
        }
        ++nfe;
        auto it = QRegularExpression(QStringLiteral("<cProd>([^<]*)</cProd>")).globalMatch(xml);
        while (it.hasNext()) {
            const QString codigo = it.next().captured(1);
            const QVariant material = conn().scalar(
                QStringLiteral("SELECT mf.codigo_material FROM korva_mat.material_fornecedor mf"
                               "  JOIN korva_mat.material m ON m.codigo_material = mf.codigo_material"
                               "  JOIN korva_mat.fornecedor f ON f.codigo_fornecedor = mf.codigo_fornecedor"
                               " WHERE mf.codigo_material_fornecedor = :1 AND korva.so_numero(f.cgc) = :2"),
                {codigo, emitente});
            EXPECT_FALSE(material.isNull()) << docs->asString(0).toStdString() << " " << codigo.toStdString();
        }
    }
    EXPECT_GE(nfe, 3);
    EXPECT_GE(cte, 2);
}

// The database functions the import and the payables call from their statements: the digits
// of a code, and the account an expense item is booked to (none for an item without one, an
// unknown item or an empty argument).
TEST_F(BizDbTest, FuncoesChamadasPelaImportacaoEPelosTitulos)
{
    struct Caso {
        const char* sql;
        std::vector<QVariant> valores;
        QVariant esperado;
    };
    const std::vector<Caso> casos{
        {"SELECT korva.so_numero(:1) FROM DUAL", {QStringLiteral("45.723.174/0001-10")}, QStringLiteral("45723174000110")},
        {"SELECT korva.so_numero(:1) FROM DUAL", {QStringLiteral("AB-0012/X")}, QStringLiteral("0012")},
        {"SELECT korva_fin.procura_conta_empenho(:1, :2, :3) FROM DUAL", {QStringLiteral("3101"), 1, 10}, QStringLiteral("3101")},
        {"SELECT korva_fin.procura_conta_empenho(:1, :2, :3) FROM DUAL", {QStringLiteral("4203"), 1, 10}, QVariant()},
        {"SELECT korva_fin.procura_conta_empenho(:1, :2, :3) FROM DUAL", {QStringLiteral("9999"), 1, 10}, QVariant()},
    };
    for (const Caso& c : casos) {
        const QVariant v = conn().scalar(QString::fromLatin1(c.sql), c.valores);
        if (c.esperado.isNull())
            EXPECT_TRUE(v.isNull() || !v.isValid()) << c.sql << " " << c.valores.front().toString().toStdString();
        else
            EXPECT_EQ(v.toString(), c.esperado.toString()) << c.sql;
    }
}

} // namespace
