// Documents as suppliers' systems write them, imported unseen: the totals, lengths, models
// and taxes the tax office authorised are what the invoice keeps.
#include "xml_import/ImportacaoXmlAutomatica.h"
#include "xml_import/mde/VerificacaoDocumentoFiscal.h"

#include "incoming_invoice/ModosImportacao.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/xml_import/DocumentosFiscais.h"

#include "platform/db/Connection.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

namespace xt = korva::test::xml;
using xml_import::ImportaDocumento;

class DocumentoAutorizado : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        nota_entrada::ReiniciaModos();
        conn().execute(QStringLiteral("INSERT INTO korva_mat.material_fornecedor (codigo_material, codigo_fornecedor,"
                                      " codigo_material_fornecedor) VALUES (1002, 101, 'SUP-7302')"));
        conn().execute(QStringLiteral("INSERT INTO korva_mat.material_fornecedor (codigo_material, codigo_fornecedor,"
                                      " codigo_material_fornecedor) VALUES (1003, 101, 'SUP-7303')"));
    }
    void TearDown() override { nota_entrada::ReiniciaModos(); }
    double numero(const QString& sql, double nota) { return conn().scalar(sql.arg(qlonglong(nota))).toDouble(); }
    int notas() { return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada")).toInt(); }
};

// The text with `de` (which must be there) replaced.
QString troca(QString t, const QString& de, const QString& para)
{
    EXPECT_TRUE(t.contains(de)) << de.toStdString();
    return t.replace(de, para);
}

QString trocaExpr(QString t, const QString& de, const QString& para)
{
    const QRegularExpression e(de);
    EXPECT_TRUE(e.match(t).hasMatch()) << de.toStdString();
    return t.replace(e, para);
}

xt::ItemNFe caixas(double quantidade = 125)
{
    xt::ItemNFe c;
    c.cProd = QStringLiteral("SUP-7302");
    c.xProd = QStringLiteral("CAIXA DE PAPELAO");
    c.uCom = QStringLiteral("UN");
    c.qCom = quantidade;
    c.vUnCom = 4;
    return c;
}

QString todos(const xml_import::ResultadoImportacaoXml& r) { return r.erros.join(u'\n'); }

// vNF of the NF-e 4.00 layout: products less discount and deducted exemption, plus ST, FCP
// of ST, freight, insurance, other costs, import tax, IPI, returned IPI and services.
TEST_F(DocumentoAutorizado, TotalDaNotaEOVNFPelaFormulaDoLeiaute)
{
    // Products 500.00 less 50.00, a service item of 90.00 (indTot 0, ISSQN): vNF 540.00.
    xt::ItemNFe produto = caixas();
    produto.vDesc = 50;
    xt::ItemNFe servico = caixas(22.5);
    servico.cProd = QStringLiteral("SUP-7303");
    servico.xProd = QStringLiteral("MONTAGEM DOS PALETES");
    servico.uCom = QStringLiteral("KG");
    QString conjugada = xt::nfe(9501, {produto, servico}, {});
    conjugada = trocaExpr(conjugada, QStringLiteral("(<det nItem=\"2\">.*?)<indTot>1</indTot>"), QStringLiteral("\\1<indTot>0</indTot>"));
    conjugada = trocaExpr(conjugada, QStringLiteral("(<det nItem=\"2\">.*?)<ICMS>.*?</ICMS>"),
                          QStringLiteral("\\1<ISSQN><vBC>90.00</vBC><vAliq>5.00</vAliq><vISSQN>4.50</vISSQN>"
                                         "<cMunFG>5002704</cMunFG><cListServ>14.01</cListServ><indISS>1</indISS></ISSQN>"));
    conjugada = troca(conjugada, QStringLiteral("<vProd>590.00</vProd>"), QStringLiteral("<vProd>500.00</vProd>"));
    conjugada = trocaExpr(conjugada, QStringLiteral("<vNF>[0-9.]+</vNF></ICMSTot>"),
                          QStringLiteral("<vNF>540.00</vNF></ICMSTot><ISSQNtot><vServ>90.00</vServ><vBC>90.00</vBC>"
                                         "<vISS>4.50</vISS><dCompet>2026-01-01</dCompet></ISSQNtot>"));
    // ICMS-ST of 47.95 on the boxes: vNF 547.95.
    QString comSt = xt::nfe(9502, {caixas()}, {});
    comSt = trocaExpr(comSt, QStringLiteral("<ICMS00>.*</ICMS00>"),
                      QStringLiteral("<ICMS10><orig>0</orig><CST>10</CST><modBC>3</modBC><vBC>500.00</vBC><pICMS>12.00</pICMS>"
                                     "<vICMS>60.00</vICMS><modBCST>4</modBCST><pMVAST>30.00</pMVAST><vBCST>650.00</vBCST>"
                                     "<pICMSST>17.00</pICMSST><vICMSST>50.50</vICMSST></ICMS10>"));
    comSt = troca(comSt, QStringLiteral("<vST>0.00</vST>"), QStringLiteral("<vBCST>650.00</vBCST><vST>50.50</vST>"));
    comSt = troca(comSt, QStringLiteral("<vNF>500.00</vNF>"), QStringLiteral("<vNF>550.50</vNF>"));
    // The same ST from a supplier of the Simples Nacional (CSOSN 202).
    QString simples = xt::nfe(9503, {caixas()}, {});
    simples = troca(simples, QStringLiteral("<CRT>3</CRT>"), QStringLiteral("<CRT>1</CRT>"));
    simples = trocaExpr(simples, QStringLiteral("<ICMS00>.*</ICMS00>"),
                        QStringLiteral("<ICMSSN202><orig>0</orig><CSOSN>202</CSOSN><modBCST>4</modBCST><pMVAST>30.00</pMVAST>"
                                       "<vBCST>650.00</vBCST><pICMSST>17.00</pICMSST><vICMSST>50.50</vICMSST></ICMSSN202>"));
    simples = troca(simples, QStringLiteral("<vST>0.00</vST>"), QStringLiteral("<vBCST>650.00</vBCST><vST>50.50</vST>"));
    simples = troca(simples, QStringLiteral("<vNF>500.00</vNF>"), QStringLiteral("<vNF>550.50</vNF>"));
    // Two dets of one material, each with its freight: merged into one item with both.
    xt::ItemNFe primeira = caixas(), segunda = caixas(50);
    primeira.vFrete = 12.5;
    segunda.vFrete = 7.25;
    const QString freteNosItens = xt::nfe(9504, {primeira, segunda}, {});
    xt::ItemNFe comDesconto = caixas();
    comDesconto.vDesc = 50;
    const QString desconto = xt::nfe(9506, {comDesconto}, {});
    // Insurance on the item (vSeg), part of vNF.
    QString seguro = xt::nfe(9505, {caixas()}, {});
    seguro = troca(seguro, QStringLiteral("<indTot>1</indTot>"), QStringLiteral("<vSeg>15.00</vSeg><indTot>1</indTot>"));
    seguro = troca(seguro, QStringLiteral("<vDesc>0.00</vDesc>"), QStringLiteral("<vSeg>15.00</vSeg><vDesc>0.00</vDesc>"));
    seguro = troca(seguro, QStringLiteral("<vNF>500.00</vNF>"), QStringLiteral("<vNF>515.00</vNF>"));
    const struct {
        const char* caso;
        QString texto;
        double vNF;
        int itens;
    } casos[] = {{"seguro", seguro, 515, 1}, {"desconto", desconto, 450, 1},{"produtos e serviços", conjugada, 540, 2},
                 {"ICMS-ST", comSt, 550.5, 1},
                 {"ST do Simples Nacional", simples, 550.5, 1},
                 {"frete em dois itens do mesmo material", freteNosItens, 719.75, 1}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(RecusaDocumentoFiscal(c.texto, QStringLiteral("NFE"), 1), QString());
        const auto r = ImportaDocumento(c.texto, 1, 2);
        ASSERT_GT(r.sequencial, 0) << todos(r).toStdString();
#if KORVA_FECHAMENTO_NOTA
        EXPECT_TRUE(r.erros.isEmpty()) << todos(r).toStdString();
#endif
        EXPECT_DOUBLE_EQ(numero(QStringLiteral("SELECT valor_total FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = %1"),
                                r.sequencial),
                         c.vNF);
        EXPECT_EQ(int(numero(QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = %1"),
                             r.sequencial)),
                  c.itens);
#if KORVA_FECHAMENTO_NOTA
        // Closed without divergence: the items add up to the header's products and services.
        EXPECT_EQ(r.situacao, QStringLiteral("F"))
            << conn()
                   .scalar(QStringLiteral("SELECT MAX(descricao || ' ' || valor_a || '/' || valor_b) FROM korva_mat.nota_entrada_divergencia"
                                          " WHERE sequencial_nota_entrada = :1"),
                           {r.sequencial})
                   .toString()
                   .toStdString();
#endif
    }
}

// Limits count characters, each element's by its own layout: natOp 60, a CT-e's compl/xObs
// 2,000 and its ObsCont/xTexto 160.
TEST_F(DocumentoAutorizado, LimitesDeTamanhoEmCaracteresPeloLeiauteDeCadaElemento)
{
    const QString natOp59 = QStringLiteral("Bonificação de mercadoria sujeita ao regime de Substituição");
    ASSERT_EQ(natOp59.size(), 59);
    const QString nfe = xt::nfe(9511, {caixas()}, {});
    const QString cte = xt::cte(QStringLiteral("4.00"), 8511, 350, {{QStringLiteral("FRETE"), 350}});
    const auto comObs = [&](const QString& compl_) { return troca(cte, QStringLiteral("</ide>"), QStringLiteral("</ide><compl>") + compl_ + QStringLiteral("</compl>")); };
    const struct {
        const char* caso;
        QString texto;
        const char* especie;
        const char* recusa;   // empty: passes
    } casos[] = {
        {"natOp de 59 caracteres e 63 bytes", troca(nfe, QStringLiteral("VENDA DE MERCADORIA"), natOp59), "NFE", ""},
        {"natOp de 61 caracteres", troca(nfe, QStringLiteral("VENDA DE MERCADORIA"), natOp59 + QStringLiteral("ãa")), "NFE",
         "natOp tem 61 caracteres, e o leiaute permite 60"},
        {"xObs de 410 caracteres", comObs(QStringLiteral("<xObs>") + QString(410, u'é') + QStringLiteral("</xObs>")), "CTE", ""},
        {"xObs de 2.001 caracteres", comObs(QStringLiteral("<xObs>") + QString(2001, u'a') + QStringLiteral("</xObs>")), "CTE",
         "xObs tem 2001 caracteres, e o leiaute permite 2000"},
        {"ObsCont/xTexto de 160 caracteres",
         comObs(QStringLiteral("<ObsCont xCampo=\"A\"><xTexto>") + QString(160, u'ç') + QStringLiteral("</xTexto></ObsCont>")), "CTE", ""},
        {"ObsCont/xTexto de 161 caracteres",
         comObs(QStringLiteral("<ObsCont xCampo=\"A\"><xTexto>") + QString(161, u'a') + QStringLiteral("</xTexto></ObsCont>")), "CTE",
         "xTexto tem 161 caracteres, e o leiaute permite 160"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString r = RecusaDocumentoFiscal(c.texto, QString::fromLatin1(c.especie), 1);
        if (*c.recusa)
            EXPECT_TRUE(r.contains(QString::fromUtf8(c.recusa))) << r.toStdString();
        else
            EXPECT_EQ(r, QString());
    }
}

// An NF-e's model that the company has not registered refuses the import before anything is
// written, in Portuguese; registered, the NFC-e imports.
TEST_F(DocumentoAutorizado, NFCeSemModeloCadastradoERecusadaAntesDeGravar)
{
    QString nfce = xt::nfe(9521, {caixas()}, {});
    const QString chave55 = QRegularExpression(QStringLiteral("Id=\"NFe(\\d{44})\"")).match(nfce).captured(1);
    const QString chave65 = xt::chaveAcesso(65, QStringLiteral("11222333000181"), 9521, 20000000 + 9521, QDate::currentDate());
    nfce = troca(troca(nfce, chave55, chave65), QStringLiteral("<mod>55</mod>"), QStringLiteral("<mod>65</mod>"));
    const int antes = notas();
    const auto r = ImportaDocumento(nfce, 1, 2);
    EXPECT_EQ(r.sequencial, 0);
    EXPECT_EQ(notas(), antes);
    EXPECT_TRUE(todos(r).contains(QStringLiteral("modelo de documento 65 não está cadastrado"))) << todos(r).toStdString();
    EXPECT_FALSE(todos(r).contains(QStringLiteral("Operation"))) << todos(r).toStdString();

    conn().execute(QStringLiteral("INSERT INTO korva_fis.modelo_documento_efd (id_modelo_documento_efd, codigo_modelo_documento,"
                                  " descricao, eletronico) VALUES (65, '65', 'NOTA FISCAL DE CONSUMIDOR ELETRONICA', 1)"));
    const auto cadastrado = ImportaDocumento(nfce, 1, 2);
    ASSERT_GT(cadastrado.sequencial, 0) << todos(cadastrado).toStdString();
#if KORVA_FECHAMENTO_NOTA
    EXPECT_TRUE(cadastrado.erros.isEmpty()) << todos(cadastrado).toStdString();
#endif
}

// The IPI the supplier charged is the document's: the entry rule gives the situation and
// the credit, and its rate only where the document states none.
TEST_F(DocumentoAutorizado, IpiDoItemEODoDocumento)
{
    QString texto = xt::nfe(9531, {caixas()}, {});
    texto = troca(texto, QStringLiteral("<IPINT><CST>53</CST></IPINT>"),
                  QStringLiteral("<IPITrib><CST>50</CST><vBC>500.00</vBC><pIPI>6.50</pIPI><vIPI>32.50</vIPI></IPITrib>"));
    texto = troca(texto, QStringLiteral("<vIPI>0.00</vIPI>"), QStringLiteral("<vIPI>32.50</vIPI>"));
    texto = troca(texto, QStringLiteral("<vNF>500.00</vNF>"), QStringLiteral("<vNF>532.50</vNF>"));
    const auto r = ImportaDocumento(texto, 1, 2);
    ASSERT_GT(r.sequencial, 0) << todos(r).toStdString();
#if KORVA_FECHAMENTO_NOTA
    EXPECT_TRUE(r.erros.isEmpty()) << todos(r).toStdString();
#endif
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("SELECT MAX(ipi) FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = %1"), r.sequencial), 6.5);
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("SELECT SUM(valor_ipi) FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = %1"), r.sequencial),
                     32.5);
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("SELECT valor_total FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = %1"), r.sequencial),
                     532.5);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada_divergencia WHERE sequencial_nota_entrada = %1"),
                     r.sequencial),
              0);
}

// The CT-e's own CFOP tells whether the service was inside the state or between states, and
// every layout's road holds the entry CFOP to it: an interstate service mapped to 1352 is
// refused with the rule's message on the 2.00 road and on the 3.00 and 4.00 roads alike.
TEST_F(DocumentoAutorizado, CTeInterestadualDecididoIgualEmCadaLeiaute)
{
    // The 2.00 road maps by the category's tables (its window decides at its show, before the
    // entry date, that the entry-tax rules do not apply): the category books 6352 as 1352.
    conn().execute(QStringLiteral("INSERT INTO korva_mat.depara_natureza_operacao (id_depara_natureza_operacao,"
                                  " sequencial_categoria_entrada, codigo_natureza_operacao_de, codigo_natureza_operacao_para)"
                                  " VALUES (korva_mat.sq_depara_natureza_operacao.NEXTVAL, 3, 6352, 1352)"));
    int n = 8530;
    for (const char* versao : {"2.00", "3.00", "4.00"}) {
        SCOPED_TRACE(versao);
        QString t = xt::cte(QStringLiteral("3.00"), ++n, 350, {{QStringLiteral("FRETE"), 350}});
        t = troca(t, QStringLiteral("<CFOP>5352</CFOP>"), QStringLiteral("<CFOP>6352</CFOP>"));
        t = troca(t, QStringLiteral("<UFIni>MS</UFIni>"), QStringLiteral("<UFIni>SP</UFIni>"));
        t.replace(QStringLiteral("versao=\"3.00\""), QStringLiteral("versao=\"%1\"").arg(QString::fromLatin1(versao)));
        const int antes = notas();
        const auto r = ImportaDocumento(t, 1, 3);
        EXPECT_EQ(r.sequencial, 0);
        EXPECT_EQ(notas(), antes);
        EXPECT_TRUE(todos(r).contains(QStringLiteral("Somente é permitido gravar CFOP de Entrada para utilização Fora do Estado")))
            << todos(r).toStdString();
    }
}

} // namespace
