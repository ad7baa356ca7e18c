// Whole documents through the unseen import (korva-host --import-xml's road) on the demo
// database: read, map from the recorded mappings and rules, save, close.
#include "xml_import/ImportacaoXmlAutomatica.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include "incoming_invoice/AbaNotaEntrada.h"
#include "incoming_invoice/ModosImportacao.h"
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/JanelasConstruidas.h"
#include "tests/support/ui/UiTestSupport.h"
#include "tests/support/xml_import/DocumentosFiscais.h"
#include "tests/support/xml_import/DocumentosV1.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"

#include "platform/db/Errors.h"
#include "platform/db/Server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QWidget>

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <map>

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

// The unseen import builds the invoice editor it saves and closes through, with its items
// tab, and no item editor: mapping, save, show steps and close, the unit-cost refresh with
// the checks of every item among them, read and compute on the rows.
TEST_F(ImportacaoDocumento, ImportacaoSemJanelaNaoConstroiOEditorDoItem)
{
    korva::test::ui::JanelasConstruidas editores(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"));
    korva::test::ui::JanelasConstruidas notas(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"));
    const QDate hoje = QDate::currentDate();
    const auto r = ImportaDocumento(xt::nfe(9203, tresItens(), {{QStringLiteral("001"), hoje.addDays(30), 1290}}), 1, 2);
    ASSERT_GT(r.sequencial, 0) << r.erros.join(u'\n').toStdString();
    esperaFechada(r);
    EXPECT_EQ(notas.quantas(), 1);
    EXPECT_EQ(editores.quantas(), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = %1"
                                   " AND valor_unitario > 0"),
                    r.sequencial),
              3)
        << "every item's unit cost computed";
}

// The import's windows go with their pending polish requests dropped at once; a window
// built outside the import, never shown, is still polished by the next event loop.
TEST_F(ImportacaoDocumento, ImportacaoSemJanelaDeixaOPolimentoDasOutrasJanelas)
{
    QWidget outra;
    auto* filho = new QLabel(QStringLiteral("fora da importação"), &outra);
    const QDate hoje = QDate::currentDate();
    const auto r = ImportaDocumento(xt::nfe(9204, tresItens(), {{QStringLiteral("001"), hoje.addDays(30), 1290}}), 1, 2);
    ASSERT_GT(r.sequencial, 0) << r.erros.join(u'\n').toStdString();
    esperaFechada(r);
    EXPECT_FALSE(outra.testAttribute(Qt::WA_WState_Polished));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
    EXPECT_TRUE(outra.testAttribute(Qt::WA_WState_Polished));
    EXPECT_TRUE(filho->testAttribute(Qt::WA_WState_Polished));
}

// The save reads its materials' warehouses and flags before its first item: each item still
// takes its own material's, and a warehouse one material does not allow refuses the save at
// that item with the check's message, writing nothing.
TEST_F(ImportacaoDocumento, CadaItemGravadoComOsDadosDoSeuMaterial)
{
    conn().execute(QStringLiteral("UPDATE korva_mat.material SET destaca_ipi_base_calculo_icms = 1 WHERE codigo_material = 1002"));
    const QDate hoje = QDate::currentDate();
    const auto r = ImportaDocumento(xt::nfe(9211, tresItens(), {{QStringLiteral("001"), hoje.addDays(30), 600}, {QStringLiteral("002"), hoje.addDays(60), 690}}), 1, 2);
    ASSERT_GT(r.sequencial, 0) << r.erros.join(u'\n').toStdString();
    const QString destaca = QStringLiteral("SELECT destaca_ipi_base_calculo_icms FROM korva_mat.item_entrada"
                                           " WHERE sequencial_nota_entrada = %1 AND codigo_material = %2");
    EXPECT_EQ(conn().scalar(destaca.arg(qlonglong(r.sequencial)).arg(1002)).toInt(), 1);
    EXPECT_EQ(conn().scalar(destaca.arg(qlonglong(r.sequencial)).arg(1003)).toInt(), 0);
    EXPECT_EQ(conn().scalar(destaca.arg(qlonglong(r.sequencial)).arg(1001)).toInt(), 0);
}

TEST_F(ImportacaoDocumento, AlmoxarifadoQueUmDosMateriaisNaoPermiteRecusaAGravacao)
{
    conn().execute(QStringLiteral("DELETE FROM korva_mat.estoque WHERE codigo_material = 1003 AND codigo_almoxarifado = 1"));
    const int notas = valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada")).toInt();
    const QDate hoje = QDate::currentDate();
    const auto r = ImportaDocumento(xt::nfe(9212, tresItens(), {{QStringLiteral("001"), hoje.addDays(30), 600}, {QStringLiteral("002"), hoje.addDays(60), 690}}), 1, 2);
    EXPECT_EQ(r.sequencial, 0);
    EXPECT_TRUE(r.erros.join(u' ').contains(QStringLiteral("O almoxarifado 1 não está permitido para o material/produto 1003!")))
        << r.erros.join(u'\n').toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada")).toInt(), notas);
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

// The IPI situations the mappings learn are the company's own codes: the next document of the
// supplier and category maps to one the check accepts, and the item's credit follows the
// kind of the situation its code names (the document's 53 maps to 003, not taxed: no credit).
TEST_F(ImportacaoDocumento, SegundoDocumentoDoFornecedorECategoriaUsaOIpiAprendido)
{
    xt::ItemNFe caixa;
    caixa.cProd = QStringLiteral("SUP-7302");
    caixa.uCom = QStringLiteral("UN");
    caixa.qCom = 50;
    caixa.vUnCom = 4;
    const struct {
        const char* leiaute;
        std::function<QString(int)> documento;
        const char* ipiDoItem;   // empty: any the company holds
    } casos[] = {
        {"NF-e 2.00", [](int n) { korva::test::xml1::NFe d; d.numero = n; return korva::test::xml1::nfe200(d); }, "003"},
        {"NF-e 4.00", [&](int n) { return xt::nfe(n, {caixa}, {}); }, ""},
    };
    int numero = 9260;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.leiaute);
        for (int vez = 0; vez < 2; ++vez) {
            SCOPED_TRACE(vez);
            const auto r = ImportaDocumento(c.documento(++numero), 1, 2);
            ASSERT_GT(r.sequencial, 0) << r.erros.join(u'\n').toStdString();
            const QString item = QStringLiteral(" FROM korva_mat.item_entrada i LEFT JOIN korva_fis.situacao_tributaria_ipi s"
                                                " ON s.codigo_situacao_ipi = i.situacao_tributaria_ipi"
                                                " WHERE i.sequencial_nota_entrada = %1");
            EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*)") + item + QStringLiteral(" AND s.codigo_situacao_ipi IS NULL"), r.sequencial), 0);
            EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*)") + item
                                + QStringLiteral(" AND i.credita_ipi <> CASE WHEN s.codigo_tipo_tributacao = 1 THEN 1 ELSE 0 END"),
                            r.sequencial),
                      0);
            if (*c.ipiDoItem) {
                EXPECT_EQ(valor(QStringLiteral("SELECT MAX(situacao_tributaria_ipi) FROM korva_mat.item_entrada"
                                               " WHERE sequencial_nota_entrada = %1")
                                    .arg(qlonglong(r.sequencial)))
                              .toString(),
                          QString::fromLatin1(c.ipiDoItem));
            }
        }
        // What was learnt is a code of the company's table.
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.depara_situacao_tributaria_ipi d WHERE NOT EXISTS"
                                       " (SELECT 1 FROM korva_fis.situacao_tributaria_ipi s"
                                       " WHERE s.codigo_situacao_ipi = d.codigo_situacao_ipi_para)"))
                      .toInt(),
                  0);
    }
}

TEST_F(ImportacaoDocumento, CTeDeCadaLeiauteViraNotaFechada)
{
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
        // The header carries the service's total (vTPrest), as its item does.
        EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT valor_total FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
                                   .arg(qlonglong(r.sequencial)))
                             .toDouble(),
                         350);
    }
}

// The demo's CT-e of the manifestation tab (8101 of layout 3.00, 8102 of 4.00), imported by
// their keys as a new user does, with the category of the carrier's last CT-e.
TEST_F(ImportacaoDocumento, CTeDaDemonstracaoImportamSemJanela)
{
    for (const char* numero : {"8101", "8102"}) {
        SCOPED_TRACE(numero);
        const QString chave = valor(QStringLiteral("SELECT chave FROM korva_fis.mde_xmlnfe WHERE SUBSTR(chave, 21, 2) = '57'"
                                                   " AND SUBSTR(chave, 26, 9) = '00000%1'").arg(QLatin1String(numero)))
                                  .toString();
        ASSERT_EQ(chave.size(), 44);
        const auto r = ImportaDocumento(xml_import::TextoDoDocumento(chave), 1);
        ASSERT_GT(r.sequencial, 0) << r.erros.join(u'\n').toStdString();
        esperaFechada(r);
        EXPECT_EQ(valor(QStringLiteral("SELECT codigo_fornecedor || '/' || sequencial_categoria_entrada FROM korva_mat.nota_entrada"
                                       " WHERE sequencial_nota_entrada = %1").arg(qlonglong(r.sequencial)))
                      .toString(),
                  QStringLiteral("104/3"));
    }
}

// A window of the unseen import meets an error its handler catches (a connection lost while
// the editor is built, a missing register): on screen that is the error window, which waits
// for an OK nobody gives. The import ends with the error's text and writes nothing; an
// import after it goes on as any other.
TEST_F(ImportacaoDocumento, ErroNumaJanelaDaImportacaoSemJanelaTerminaAImportacaoComOTexto)
{
    static bool falha = false;
    static bool registrada = false;
    if (!registrada) {
        registrada = true;
        RegistraAbaNotaEntrada([](TF_Nota_Entrada_Detalhe_Novo&) -> std::unique_ptr<AbaNotaEntrada> {
            if (falha)
                throw platform::db::Error(QStringLiteral("A conexão com o servidor de banco de dados foi perdida"));
            return nullptr;
        });
    }
    const int notas = valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada")).toInt();
    falha = true;
    const auto r = ImportaDocumento(xt::nfe(9207, tresItens(), {}), 1, 2);
    falha = false;
    EXPECT_TRUE(r.erros.join(u'\n').contains(QStringLiteral("A conexão com o servidor de banco de dados foi perdida")))
        << r.erros.join(u'\n').toStdString();
    EXPECT_EQ(r.sequencial, 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada")).toInt(), notas);
    esperaFechada(ImportaDocumento(xt::nfe(9207, tresItens(), {}), 1, 2));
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
    QString v500 = xt::nfe(9205, tresItens(), {});
    v500.replace(QStringLiteral("versao=\"4.00\""), QStringLiteral("versao=\"5.00\""));
    const Caso casos[] = {
        {QStringLiteral("PK\x03\x04 nada"), "não é um arquivo XML"},
        {QStringLiteral("<?xml version=\"1.0\"?><outro/>"), "nem um CT-e processado"},
        {QStringLiteral("<?xml version=\"1.0\"?><nfeProcX versao=\"4.00\"/>"), "nem um CT-e processado"},
        {QStringLiteral("<?xml version=\"1.0\"?><nfe:nfeProc xmlns:nfe=\"x\" versao=\"9.99\"/>"), "Versão de XML não suportada"},
        {v500, "Versão de XML não suportada"},
        {outraEmpresa, "CNPJ do Destinatário da Nota não confere"},
        {xt::nfe(9206, tresItens(), {}, QDate::currentDate(), QStringLiteral("99888777000166")), "Fornecedor não cadastrado"},
        {xt::cte(QStringLiteral("3.00"), 8399, 100, {}), "Nenhuma nota importada deste fornecedor"},
    };
    // The carrier's earlier CT-e was typed, not imported: no import gives its category.
    conn().execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET importada = 0 WHERE codigo_fornecedor = 104"));
    for (const Caso& c : casos) {
        const auto r = ImportaDocumento(c.texto, 1);
        ASSERT_FALSE(r.erros.isEmpty()) << c.mensagem;
        EXPECT_TRUE(r.erros.first().contains(QString::fromUtf8(c.mensagem))) << r.erros.first().toStdString();
    }
}


// The demo document 7310, which the company disowned ("Desconhecimento"), makes no invoice
// unseen either, and says why.
TEST_F(ImportacaoDocumento, DocumentoDesconhecidoPelaEmpresaNaoViraNota)
{
    const QString chave = conn().scalar("SELECT chave FROM korva_fis.mde_consultaretorno WHERE nnf = 7310").toString();
    ASSERT_EQ(chave.size(), 44);
    const int antes = conn().scalar("SELECT COUNT(*) FROM korva_mat.nota_entrada").toInt();
    const auto r = ImportaDocumento(xml_import::TextoDoDocumento(chave), 1, 2);
    ASSERT_FALSE(r.erros.isEmpty());
    EXPECT_TRUE(r.erros.first().contains(QStringLiteral("Desconhecimento da Operação"))) << r.erros.first().toStdString();
    EXPECT_EQ(r.sequencial, 0);
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva_mat.nota_entrada").toInt(), antes);
}

// Rows of every table the import writes, to show that a refusal leaves nothing behind.
int linhasEscritas(platform::db::Connection& c)
{
    int total = 0;
    for (const char* t : {"korva_mat.nota_entrada", "korva_mat.item_entrada", "korva_fin.titulo_pagar", "korva_mat.tributacao_entrada",
                          "korva_mat.nota_entrada_divergencia", "korva_mat.objeto_custo_item_entrada", "korva_mat.material_fornecedor",
                          "korva_mat.depara_natureza_operacao", "korva_mat.depara_situacao_tributaria",
                          "korva_mat.depara_situacao_tributaria_ipi", "korva_mat.depara_st_pis_cofins",
                          "korva_mat.ordem_compra_entregue", "korva_mat.nota_entrada_documentos", "korva_mat.parametro_import_xml_cte"})
        total += c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(t))).toInt();
    return total;
}

// Documents no tax office authorised as they stand, each refused naming what is wrong, with
// nothing written; the same document unaltered imports.
TEST_F(ImportacaoDocumento, DocumentosHostisOuNaoAutorizadosSaoRecusadosSemGravarNada)
{
    const int numero = 9401;
    const QString controle = xt::nfe(numero, tresItens(), {});
    const QString chave = QRegularExpression(QStringLiteral("Id=\"NFe(\\d{44})\"")).match(controle).captured(1);
    ASSERT_EQ(chave.size(), 44);
    const auto troca = [&](const QString& de, const QString& para) { return QString(controle).replace(de, para); };
    const QString digitoErrado = chave.left(43) + QString::number((chave.right(1).toInt() + 1) % 10);
    const QString outraChave = xt::chaveAcesso(55, QStringLiteral("11222333000181"), numero + 1, 20000000 + numero + 1, QDate::currentDate());
    QString semProtocolo = controle;
    semProtocolo.remove(QRegularExpression(QStringLiteral("<protNFe.*</protNFe>")));
    QString semItens = controle;
    semItens.remove(QRegularExpression(QStringLiteral("<det .*</det>")));
    QString aninhado = controle;
    aninhado.replace(QStringLiteral("<dest>"), QStringLiteral("<a>").repeated(100000) + QStringLiteral("</a>").repeated(100000)
                                                   + QStringLiteral("<dest>"));
    const struct {
        const char* nome;
        QString texto;
        const char* mensagem;
    } casos[] = {
        {"dígito verificador", QString(controle).replace(chave, digitoErrado), "dígito verificador"},
        {"número da chave", troca(QStringLiteral("<nNF>%1</nNF>").arg(numero), QStringLiteral("<nNF>%1</nNF>").arg(numero + 7)),
         "não confere com o número (nNF)"},
        {"estado da chave", troca(QStringLiteral("<cUF>50</cUF>"), QStringLiteral("<cUF>35</cUF>")), "não confere com o estado (cUF)"},
        {"emitente da chave", troca(QStringLiteral("<emit><CNPJ>11222333000181</CNPJ>"), QStringLiteral("<emit><CNPJ>11222333000262</CNPJ>")),
         "não confere com o CNPJ do emitente"},
        {"protocolo de outra chave", troca(QStringLiteral("<chNFe>%1</chNFe>").arg(chave), QStringLiteral("<chNFe>%1</chNFe>").arg(outraChave)),
         "não da chave do documento"},
        {"sem protocolo", semProtocolo, "não tem o protocolo de autorização"},
        {"denegada", troca(QStringLiteral("<cStat>100</cStat>"), QStringLiteral("<cStat>302</cStat>")), "com uso denegado"},
        {"denegada 110", troca(QStringLiteral("<cStat>100</cStat>"), QStringLiteral("<cStat>110</cStat>")), "com uso denegado"},
        {"cancelada", troca(QStringLiteral("<cStat>100</cStat>"), QStringLiteral("<cStat>101</cStat>")), "cancelada"},
        {"quantidade negativa", troca(QStringLiteral("<qCom>50.0000</qCom>"), QStringLiteral("<qCom>-50.0000</qCom>")),
         "é negativo"},
        {"quantidade negativa após brancos", troca(QStringLiteral("<qCom>50.0000</qCom>"), QStringLiteral("<qCom>\n\t -50.0000</qCom>")),
         "é negativo"},
        {"quantidade negativa após espaço sem quebra",
         troca(QStringLiteral("<qCom>50.0000</qCom>"), QStringLiteral("<qCom>\u00A0-50.0000</qCom>")), "é negativo"},
        {"sem itens", semItens, "não tem itens (det)"},
        {"total longe dos itens", QString(controle).replace(QRegularExpression(QStringLiteral("<vNF>[^<]*</vNF>")),
                                                           QStringLiteral("<vNF>999999.99</vNF>")),
         "valor total declarado (vNF 999999.99)"},
        {"xProd de 10 MB", troca(QStringLiteral("<xProd>BOI GORDO PARA ABATE</xProd>"),
                                 QStringLiteral("<xProd>") + QString(10 * 1024 * 1024, u'X') + QStringLiteral("</xProd>")),
         "xProd tem 10485760 caracteres"},
        {"100 mil elementos aninhados", aninhado, "aninhados em mais de 64 níveis"},
        {"CT-e 1.03", xt::cte(QStringLiteral("1.03"), 8398, 100, {{QStringLiteral("FRETE"), 100}}), "layout do CTe"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const int antes = linhasEscritas(conn());
        const auto r = ImportaDocumento(c.texto, 1, 2);
        ASSERT_FALSE(r.erros.isEmpty()) << "a refused import makes korva-host end with status 1";
        EXPECT_TRUE(r.erros.join(u' ').contains(QString::fromUtf8(c.mensagem))) << r.erros.join(u'\n').left(300).toStdString();
        EXPECT_EQ(r.sequencial, 0);
        EXPECT_EQ(linhasEscritas(conn()), antes);
    }
    // A key the company's list of addressed documents reports cancelled since.
    conn().execute(QStringLiteral("INSERT INTO korva_fis.mde_consultaretorno (id_mde_consultaretorno, codigo_empresa, chave, nnf,"
                                  " situacao_nfe, tipo_consulta) VALUES (9401, 1, :1, 9401, 'CANCELADA', 'NFE')"),
                   {chave});
    auto r = ImportaDocumento(controle, 1, 2);
    ASSERT_FALSE(r.erros.isEmpty());
    EXPECT_TRUE(r.erros.first().contains(QStringLiteral("consta como cancelada"))) << r.erros.first().toStdString();
    conn().execute(QStringLiteral("DELETE FROM korva_fis.mde_consultaretorno WHERE id_mde_consultaretorno = 9401"));

    r = ImportaDocumento(controle, 1, 2);
    EXPECT_GT(r.sequencial, 0) << r.erros.join(u'\n').toStdString();
}

// A document file is read by the encoding it declares: ISO-8859-1 keeps its accents, bytes
// that are no UTF-8 in a UTF-8 document are refused.
TEST_F(ImportacaoDocumento, ArquivoLidoPelaCodificacaoQueDeclara)
{
    const QByteArray latin1 = QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><nfeProc><x>A\xC7\xDA""CAR</x></nfeProc>");
    EXPECT_EQ(xml_import::TextoPelaCodificacao(latin1, QStringLiteral("a.xml")),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><nfeProc><x>AÇÚCAR</x></nfeProc>"));
    const QByteArray utf8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><x>AÇÚCAR</x>").toUtf8();
    EXPECT_EQ(xml_import::TextoPelaCodificacao(utf8, QStringLiteral("b.xml")), QString::fromUtf8(utf8));
    EXPECT_THROW(xml_import::TextoPelaCodificacao(QByteArray("<?xml version=\"1.0\"?><x>A\xC7\xDA""CAR</x>"), QStringLiteral("c.xml")),
                 platform::db::Error);
}

// Every reader of a chosen document path keeps the limits of a document file: what is not
// a regular file, or is larger than any fiscal document, is refused before a byte is kept;
// a small regular file still reads.
TEST_F(ImportacaoDocumento, TextoDoDocumentoLeSoArquivoComumDeTamanhoDeDocumento)
{
    korva::test::TempDir dir;
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file("fila")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(dir.file("pasta")));
    ASSERT_TRUE(QFile::link("/dev/zero", dir.file("zeros.xml")));
    {
        QFile grande(dir.file("grande.xml"));   // sparse: no disk is spent on it
        ASSERT_TRUE(grande.open(QIODevice::WriteOnly));
        ASSERT_TRUE(grande.resize(50 * 1024 * 1024 + 1));
    }
    {
        QFile pequeno(dir.file("nfe.xml"));
        ASSERT_TRUE(pequeno.open(QIODevice::WriteOnly));
        pequeno.write("<?xml version=\"1.0\"?><nfeProc/>");
    }
    const struct {
        QString caminho;
        const char* mensagem;
    } recusados[] = {
        {dir.file("fila"), "não é um arquivo comum (é uma fila (pipe))"},
        {dir.file("pasta"), "não é um arquivo comum (é uma pasta)"},
        {dir.file("zeros.xml"), "não é um arquivo comum (é um dispositivo)"},
        {dir.file("grande.xml"), "tem mais de 50 MB, maior que qualquer documento fiscal"},
    };
    for (const auto& c : recusados) {
        SCOPED_TRACE(c.caminho.toStdString());
        try {
            xml_import::TextoDoDocumento(c.caminho);
            ADD_FAILURE() << "read";
        } catch (const platform::db::Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.mensagem))) << e.message().toStdString();
        }
    }
    EXPECT_EQ(xml_import::TextoDoDocumento(dir.file("nfe.xml")), QStringLiteral("<?xml version=\"1.0\"?><nfeProc/>"));
}

// Two connections importing the same ten documents at once: whichever saves second finds
// the other's invoice inside its own write transaction (or is stopped by the index of the
// keys) and writes nothing; each document becomes one invoice.
TEST_F(ImportacaoDocumento, ADuplaImportacaoDaMesmaChaveGravaUmaNota)
{
    std::unique_ptr<platform::db::Connection> outra = bizdb.openAnother();
    const auto gravaNaOutra = [&](int numero, const QString& chave) {
        outra->execute(QStringLiteral("INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada,"
                                      " chave_acesso_nfe, situacao, data_entrada) VALUES (:1, 1, :2, :3, 'A', SYSDATE)"),
                       {990000 + numero, QString::number(numero), chave});
    };
    for (int i = 0; i < 10; ++i) {
        const int numero = 9500 + i;
        const QString texto = xt::nfe(numero, tresItens(), {});
        const QString chave = QRegularExpression(QStringLiteral("Id=\"NFe(\\d{44})\"")).match(texto).captured(1);
        TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo w(nullptr);
        w.setModoAutomatico(true);
        w.CodigoEmpresa = 1;
        w.UfEmpresa = QStringLiteral("MS");
        w.nEspecie = QStringLiteral("NFE");
        w.CarregaXML(texto.toUtf8());
        w.ExecutaWS(w.nEspecie);
        w.FormShow();
        w.DefineDataEntrada(QDate::currentDate());
        w.DefineCategoria(QStringLiteral("2"));
        const int antes = linhasEscritas(conn());
        if (i % 2 == 0) {
            // The other import saves first, after this one checked the key and mapped the items.
            gravaNaOutra(numero, chave);
            try {
                w.Grava();
                ADD_FAILURE() << "the second save of key " << chave.toStdString() << " went through";
            } catch (const platform::db::Error& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("Uma nota de entrada com esta chave de acesso já existe cadastrada no "
                                                                "sistema - Documento: %1").arg(numero)))
                    << e.message().toStdString();
            }
            EXPECT_EQ(linhasEscritas(conn()), antes + 1) << "only the other's invoice";
        } else {
            // This one saves first; the other's insert of the same key fails at the index.
            EXPECT_GT(w.Grava().sequencial, 0);
            EXPECT_THROW(gravaNaOutra(numero, chave), platform::db::Error);
        }
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada WHERE chave_acesso_nfe = :1"), {chave}).toInt(), 1);
    }
}

} // namespace

// Materials 61001 on, stocked in warehouse 1 and sold by supplier 101 as "EMB-n", and an NF-e
// of the supplier buying the first `itens` of them.
static void cadastraEmbalagens(platform::db::Connection& c, int quantos)
{
    c.startTransaction();
    for (int i = 1; i <= quantos; ++i) {
        const int m = 61000 + i;
        c.execute(QStringLiteral("INSERT INTO korva_mat.material (codigo_material, descricao, nome, codigo_unidade_medida,"
                                 " unidade_compra, id_classificacao_fiscal, tipo_material, situacao, codigo_almoxarifado,"
                                 " aplicacao_direta) VALUES (:1, :2, :2, 'KG', 'KG', 2, 'M', 'D', 1, 0)"),
                  {m, QStringLiteral("EMBALAGEM %1").arg(i)});
        c.execute(QStringLiteral("INSERT INTO korva_mat.estoque (codigo_material, codigo_almoxarifado, ativo) VALUES (:1, 1, '1')"), {m});
        c.execute(QStringLiteral("INSERT INTO korva_mat.material_fornecedor (codigo_material, codigo_fornecedor,"
                                 " codigo_material_fornecedor) VALUES (:1, 101, :2)"),
                  {m, QStringLiteral("EMB-%1").arg(i)});
    }
    c.commit();
}

static QString documentoDeEmbalagens(int numero, int itens)
{
    std::vector<xt::ItemNFe> v(static_cast<size_t>(itens));
    double total = 0;
    for (int i = 0; i < itens; ++i) {
        v[size_t(i)].cProd = QStringLiteral("EMB-%1").arg(i + 1);
        v[size_t(i)].xProd = QStringLiteral("EMBALAGEM %1").arg(i + 1);
        v[size_t(i)].qCom = 10;
        v[size_t(i)].vUnCom = 2 + i % 7;
        total += 10 * (2 + i % 7);
    }
    return xt::nfe(numero, v, {{QStringLiteral("001"), QDate::currentDate().addDays(30), total}});
}

// On a server every round trip costs the office network's delay: an import's round trips
// must not grow with its items (the items' writes and look-ups go in batches). Two imports
// of the same kind, of 10 and of 60 items each with a material of its own, on one
// connection; the second's round trips past the first's are counted per further item.
TEST_F(ImportacaoDocumento, NoServidorAsIdasEVoltasNaoCrescemComOsItens)
{
    if (!korva::test::BizDb::onServer()) GTEST_SKIP() << "as idas e voltas são as do servidor";
    cadastraEmbalagens(conn(), 60);
    // A first import of the kind: the texts prepared, the columns read, the rules cached.
    ASSERT_GT(ImportaDocumento(documentoDeEmbalagens(9301, 5), 1, 2).sequencial, 0);
    std::map<QByteArray, int> enviados;
    // Every statement of the work with its values, for the reads sent twice (and, with
    // KORVA_TEST_STATEMENT_LOG naming a file, the whole list written there).
    std::vector<QByteArray> lidos;
    platform::db::recordServerStatements(conn(), [&](const platform::db::SentStatement& s) {
        if (s.purpose != platform::db::SentStatement::Purpose::Work) return;
        ++enviados[s.sql.left(110)];
        QByteArray linha = s.sql.simplified();
        for (size_t i = 0; i < s.values.size(); ++i) linha += " | " + (s.isNull[i] ? QByteArray("NULL") : s.values[i]);
        lidos.push_back(linha);
    });
    const auto idas = [&](int numero, int itens) {
        const qint64 antes = platform::db::serverRoundTrips(conn());
        const auto r = ImportaDocumento(documentoDeEmbalagens(numero, itens), 1, 2);
        EXPECT_GT(r.sequencial, 0) << r.erros.join(u'\n').toStdString();
        esperaFechada(r);
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = %1"), r.sequencial), itens);
        return platform::db::serverRoundTrips(conn()) - antes;
    };
    const qint64 dez = idas(9302, 10);
    enviados.clear();
    lidos.clear();
    const qint64 sessenta = idas(9303, 60);
    platform::db::recordServerStatements(conn(), {});
    std::map<QByteArray, int> vistos;
    std::string repetidos;
    for (const QByteArray& l : lidos)
        if (l.startsWith("SELECT") && ++vistos[l] == 2) repetidos += l.left(300).toStdString() + "\n";
    if (const QByteArray arquivo = qgetenv("KORVA_TEST_STATEMENT_LOG"); !arquivo.isEmpty()) {
        QFile f(QString::fromLocal8Bit(arquivo));
        if (f.open(QIODevice::WriteOnly))
            for (const QByteArray& l : lidos) f.write(l + '\n');
    }
    const double porItem = double(sessenta - dez) / 50;
    std::string vezes;
    for (const auto& [sql, n] : enviados)
        if (n >= 30) vezes += std::to_string(n) + "x " + sql.toStdString() + "\n";
    EXPECT_LT(porItem, 0.2) << "10 itens: " << dez << " idas e voltas, 60 itens: " << sessenta << "\nos comandos que cresceram:\n" << vezes;
    // The registers the window's and the editor's checks read at each save of the header
    // (supplier, entity, company, category, model, state) are read once per document.
    EXPECT_LE(sessenta, 240) << "60 itens: " << sessenta << " idas e voltas; lidos de novo:\n" << repetidos;
    std::printf("10 itens: %lld idas e voltas, 60 itens: %lld\nlidos de novo:\n%s", qlonglong(dez), qlonglong(sessenta), repetidos.c_str());
}

// An item row the server refuses after the save went on past it (its INSERT travels with a
// later statement): the import fails with the server's own words and leaves no invoice, no
// item and no title of the document.
TEST_F(ImportacaoDocumento, NoServidorUmItemRecusadoDepoisDesfazAImportacaoEDizPorque)
{
    if (!korva::test::BizDb::onServer()) GTEST_SKIP() << "a gravação do item só espera a resposta no servidor";
    cadastraEmbalagens(conn(), 12);
    platform::db::runServerScript(conn(), QStringLiteral(
        "CREATE FUNCTION korva_mat.recusa_item_teste() RETURNS trigger LANGUAGE plpgsql AS $$"
        " BEGIN IF NEW.codigo_material = 61007 THEN RAISE EXCEPTION 'O material 61007 está bloqueado para entradas'; END IF;"
        " RETURN NEW; END $$;"
        " CREATE TRIGGER recusa_item_teste BEFORE INSERT ON korva_mat.item_entrada FOR EACH ROW"
        " EXECUTE FUNCTION korva_mat.recusa_item_teste();"));
    const auto quantas = [&](const char* tabela) {
        return valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(tabela))).toInt();
    };
    const int notas = quantas("korva_mat.nota_entrada"), itens = quantas("korva_mat.item_entrada"),
              titulos = quantas("korva_fin.titulo_pagar");
    const auto r = ImportaDocumento(documentoDeEmbalagens(9310, 12), 1, 2);
    EXPECT_EQ(r.sequencial, 0);
    EXPECT_TRUE(r.erros.join(u' ').contains(QStringLiteral("O material 61007 está bloqueado para entradas"))) << r.erros.join(u'\n').toStdString();
    EXPECT_EQ(quantas("korva_mat.nota_entrada"), notas);
    EXPECT_EQ(quantas("korva_mat.item_entrada"), itens);
    EXPECT_EQ(quantas("korva_fin.titulo_pagar"), titulos);
    EXPECT_FALSE(conn().inTransaction());
}
