// Whole documents through the unseen import (korva-host --import-xml's road) on the demo
// database: read, map from the recorded mappings and rules, save, close.
#include "xml_import/ImportacaoXmlAutomatica.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include "incoming_invoice/ModosImportacao.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"
#include "tests/support/xml_import/DocumentosFiscais.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

namespace {

namespace xt = korva::test::xml;
using xml_import::ImportaDocumento;

class ImportacaoDocumento : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        nota_entrada::ReiniciaModos();
        // The demo's supplier 101 also sells the packaging and the salt under its own codes.
        conn().execute(QStringLiteral("INSERT INTO korva_mat.material_fornecedor (codigo_material, codigo_fornecedor,"
                                      " codigo_material_fornecedor) VALUES (1002, 101, 'SUP-7302')"));
        conn().execute(QStringLiteral("INSERT INTO korva_mat.material_fornecedor (codigo_material, codigo_fornecedor,"
                                      " codigo_material_fornecedor) VALUES (1003, 101, 'SUP-7303')"));
    }
    void TearDown() override { nota_entrada::ReiniciaModos(); }
    QVariant valor(const QString& sql) { return conn().scalar(sql); }
    int conta(const QString& sql, double nota)
    {
        return conn().scalar(sql.arg(qlonglong(nota))).toInt();
    }
};

// The invoice the import leaves: closed ('F', or 'D'/'V' with divergence rows) by the
// editor's close; open ('A') with the import marked inconsistent in a build without it.
void esperaFechada(const xml_import::ResultadoImportacaoXml& r)
{
#if KORVA_FECHAMENTO_NOTA
    ASSERT_TRUE(r.erros.isEmpty()) << r.erros.join(u'\n').toStdString();
    EXPECT_TRUE(QStringList({QStringLiteral("F"), QStringLiteral("D"), QStringLiteral("V")}).contains(r.situacao))
        << r.situacao.toStdString();
#else
    EXPECT_EQ(r.situacao, QStringLiteral("A"));
    ASSERT_FALSE(r.erros.isEmpty());
    EXPECT_TRUE(r.erros.first().contains(QStringLiteral("Importado com inconsistências"))) << r.erros.first().toStdString();
#endif
}

std::vector<xt::ItemNFe> tresItens()
{
    xt::ItemNFe boi;
    xt::ItemNFe caixa;
    caixa.cProd = QStringLiteral("SUP-7302");
    caixa.uCom = QStringLiteral("UN");
    caixa.qCom = 50;
    caixa.vUnCom = 4;
    caixa.grupoIcms = QStringLiteral("ICMS20");
    caixa.cstIcms = QStringLiteral("20");
    caixa.pRedBC = 10;
    xt::ItemNFe sal;
    sal.cProd = QStringLiteral("SUP-7303");
    sal.qCom = 30;
    sal.vUnCom = 3;
    sal.grupoIcms = QStringLiteral("ICMS60");
    sal.cstIcms = QStringLiteral("60");
    return {boi, caixa, sal};
}

TEST_F(ImportacaoDocumento, NFeDeTresItensEDuasParcelasViraNotaFechada)
{
    const QDate hoje = QDate::currentDate();
    const QString texto = xt::nfe(9201, tresItens(), {{QStringLiteral("001"), hoje.addDays(30), 600}, {QStringLiteral("002"), hoje.addDays(60), 690}});
    const auto r = ImportaDocumento(texto, 1, 2);
    ASSERT_GT(r.sequencial, 0) << r.erros.join(u'\n').toStdString();
    EXPECT_EQ(r.numero, QStringLiteral("9201"));
    esperaFechada(r);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = %1"), r.sequencial), 3);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM korva_fin.titulo_pagar WHERE sequencial_nota_entrada = %1"), r.sequencial), 2);
    // The three items carry the company's ICMS situations the rules gave.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(DISTINCT codigo_material) FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = %1"),
                    r.sequencial),
              3);
    if (r.situacao == QStringLiteral("D") || r.situacao == QStringLiteral("V")) {
        EXPECT_GT(conta(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada_divergencia WHERE sequencial_nota_entrada = %1"),
                        r.sequencial),
                  0);
    }
}

TEST_F(ImportacaoDocumento, OMesmoDocumentoDuasVezesERecusadoNaSegunda)
{
    const QString texto = xt::nfe(9202, tresItens(), {{QStringLiteral("001"), QDate::currentDate().addDays(30), 1290}});
    const auto primeira = ImportaDocumento(texto, 1, 2);
    ASSERT_GT(primeira.sequencial, 0) << primeira.erros.join(u'\n').toStdString();
    esperaFechada(primeira);
    const int notas = valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada")).toInt();
    // The second time the category comes from the supplier's last import.
    const auto segunda = ImportaDocumento(texto, 1);
    ASSERT_EQ(segunda.erros.size(), 1);
    EXPECT_TRUE(segunda.erros.first().startsWith(QStringLiteral("Uma nota de entrada com esta chave de acesso já existe")));
    EXPECT_EQ(segunda.sequencial, 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada")).toInt(), notas);
}

TEST_F(ImportacaoDocumento, CTeDeCadaLeiauteViraNotaFechada)
{
    // The demo's carrier is an inactive supplier: active here, so that its CT-e can be taken.
    conn().execute(QStringLiteral("UPDATE korva_ven.entidade SET ativa = 1 WHERE id_entidade = 4"));
    conn().execute(QStringLiteral("UPDATE korva_mat.fornecedor SET situacao = 'A' WHERE codigo_fornecedor = 104"));
    for (const QString& versao : {QStringLiteral("3.00"), QStringLiteral("4.00")}) {
        SCOPED_TRACE(versao.toStdString());
        const auto r = ImportaDocumento(xt::cte(versao, versao == QStringLiteral("3.00") ? 8301 : 8302, 350, {{QStringLiteral("FRETE"), 350}}), 1, 3);
        ASSERT_GT(r.sequencial, 0) << r.erros.join(u'\n').toStdString();
        esperaFechada(r);
        EXPECT_EQ(valor(QStringLiteral("SELECT especie FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
                            .arg(qlonglong(r.sequencial)))
                      .toString(),
                  QStringLiteral("CTe"));
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = %1"), r.sequencial), 1);
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM korva_fin.titulo_pagar WHERE sequencial_nota_entrada = %1"), r.sequencial), 1);
    }
}

TEST_F(ImportacaoDocumento, CategoriaSemRegraRecusaComAMensagemDaRegraENaoGravaNada)
{
    // Category 1 (cattle) has no ICMS rule for the packaging.
    const int notas = valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada")).toInt();
    const auto r = ImportaDocumento(xt::nfe(9203, tresItens(), {}), 1, 1);
    ASSERT_FALSE(r.erros.isEmpty());
    EXPECT_TRUE(r.erros.join(u' ').contains(QStringLiteral("Não foi encontrado uma Regra de impostos de ICMS"))) << r.erros.join(u'\n').toStdString();
    EXPECT_EQ(r.sequencial, 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada")).toInt(), notas);
}

TEST_F(ImportacaoDocumento, DocumentosQueNaoSeImportamDizemPorque)
{
    struct Caso {
        QString texto;
        const char* mensagem;
    };
    QString outraEmpresa = xt::nfe(9204, tresItens(), {});
    outraEmpresa.replace(QStringLiteral("<dest><CNPJ>12345678000195</CNPJ>"), QStringLiteral("<dest><CNPJ>98765432000198</CNPJ>"));
    QString v310 = xt::nfe(9205, tresItens(), {});
    v310.replace(QStringLiteral("versao=\"4.00\""), QStringLiteral("versao=\"3.10\""));
    const Caso casos[] = {
        {QStringLiteral("PK\x03\x04 nada"), "não é um arquivo XML"},
        {QStringLiteral("<?xml version=\"1.0\"?><outro/>"), "nem um CT-e processado"},
        {v310, "Versão de XML não suportada"},
        {outraEmpresa, "CNPJ do Destinatário da Nota não confere"},
        {xt::nfe(9206, tresItens(), {}, QDate::currentDate(), QStringLiteral("99888777000166")), "Fornecedor não cadastrado"},
        {xt::cte(QStringLiteral("3.00"), 8399, 100, {}), "Nenhuma nota importada deste fornecedor"},
    };
    for (const Caso& c : casos) {
        const auto r = ImportaDocumento(c.texto, 1);
        ASSERT_FALSE(r.erros.isEmpty()) << c.mensagem;
        EXPECT_TRUE(r.erros.first().contains(QString::fromUtf8(c.mensagem))) << r.erros.first().toStdString();
    }
}

} // namespace
