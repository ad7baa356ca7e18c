// The category mapping pass of the third mapping window: item rows of an NF-e and of a
// CT-e, in table mode and with the entry-tax rules, and the documents it refuses.
#include "tests/xml_import/JanelaTeste.h"

#include "xml_import/DeParaV3Comum.h"
#include "xml_import/MateriaisDaPassagem.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace xml_import_teste;
using korva::test::BizDbTest;

QString texto(TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo& w, const char* campo)
{
    return w.RxMemoryData()[QString::fromLatin1(campo)].asString();
}
double numero(TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo& w, const char* campo)
{
    return w.RxMemoryData()[QString::fromLatin1(campo)].asFloat();
}

std::string erroDoPasso(TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo& w)
{
    try {
        w.buscaDeParaCategoria();
    } catch (const platform::db::Error& e) {
        return e.message().toStdString();
    }
    return "(sem erro)";
}

class Mapeamento : public BizDbTest {};

// Table mode: a packaging item of Embalagens Pantanal with discount, expenses, freight, IPI
// and its own PIS and COFINS situations.
TEST_F(Mapeamento, NFeItemByTheCategoryTables)
{
    const std::string imposto = icms00
        + "<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>995.00</vBC><pIPI>5.00</pIPI><vIPI>49.75</vIPI></IPITrib></IPI>"
          "<PIS><PISAliq><CST>01</CST><vBC>995.00</vBC><pPIS>1.65</pPIS><vPIS>16.42</vPIS></PISAliq></PIS>"
          "<COFINS><COFINSAliq><CST>01</CST><vBC>995.00</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>75.62</vCOFINS></COFINSAliq></COFINS>";
    const std::string pisCofinsApart = icms00
        + "<PIS><PISAliq><CST>01</CST><vBC>50.00</vBC><pPIS>1.65</pPIS><vPIS>0.83</vPIS></PISAliq></PIS>"
          "<COFINS><COFINSNT><CST>07</CST></COFINSNT></COFINS>";
    auto w = janela(nfe(det(1, prod("SUP-7302", "1000.00", "<vFrete>7.00</vFrete><vDesc>10.00</vDesc><vOutro>5.00</vOutro>"
                                                           "<xPed>2024/15</xPed>"),
                            imposto)
                        + det(2, prod("SEM-VINCULO", "50.00"), pisCofinsApart)));
    ASSERT_FALSE(w->vImpostoEntradaAutomatico());
    w->buscaDeParaCategoria();
    EXPECT_EQ(w->old_Categoria(), 2);
    ASSERT_EQ(w->RxMemoryData().recordCount(), 2);
    w->RxMemoryData().first();
    EXPECT_EQ(texto(*w, "ProdutoDe"), "SUP-7302");
    EXPECT_EQ(texto(*w, "ProdutoPara"), "1002");
    EXPECT_EQ(texto(*w, "DescricaoProdutoPara"), "CAIXA DE PAPELAO 20 KG");
    EXPECT_EQ(texto(*w, "CfopDe"), "5101");
    EXPECT_EQ(texto(*w, "CfopPara"), "1101");
    EXPECT_EQ(texto(*w, "IcmsDe"), "000");
    EXPECT_EQ(texto(*w, "IcmsPara"), "000");
    EXPECT_EQ(texto(*w, "IpiDe"), "50");
    EXPECT_EQ(texto(*w, "IpiPara"), "");   // looked up as "050": no mapping
    EXPECT_EQ(texto(*w, "CofinsDe"), "01");
    EXPECT_EQ(texto(*w, "CofinsPara"), "50");
    EXPECT_DOUBLE_EQ(numero(*w, "AliquotaCofins"), 7.6);
    EXPECT_DOUBLE_EQ(numero(*w, "ValorFrete"), 7.00);
    EXPECT_DOUBLE_EQ(numero(*w, "ProdutoValorLiquido"), 1000.00 - 10.00 + 5.00 + 49.75);
    EXPECT_DOUBLE_EQ(numero(*w, "AliquotaIcms"), 17);
    EXPECT_DOUBLE_EQ(numero(*w, "ValorIPI"), 49.75);
    // PIS: the mapped code's non-cumulative default rate on the document's base, the base then
    // carrying the IPI.
    EXPECT_DOUBLE_EQ(numero(*w, "AliquotaPis"), 1.65);
    EXPECT_DOUBLE_EQ(numero(*w, "ValorPIS"), 16.42);
    EXPECT_DOUBLE_EQ(numero(*w, "BaseCalculoPIS"), 995.00 + 49.75);
    EXPECT_TRUE(w->RxMemoryData()[QStringLiteral("FORMATO_ICMS_ST_RETIDO")].isNull());
    ASSERT_EQ(w->RxMemoryOrdemCompra().recordCount(), 1);
    EXPECT_EQ(w->RxMemoryOrdemCompra()[QStringLiteral("NUMERO_ORDEM_COMPRA")].asString(), "2024/15");
    w->RxMemoryData().next();
    EXPECT_EQ(texto(*w, "ProdutoPara"), "");
    EXPECT_EQ(texto(*w, "CfopPara"), "1101");
    // PIS and COFINS under different situations: each keeps its own code.
    EXPECT_EQ(texto(*w, "CofinsDe"), "07");
    EXPECT_EQ(texto(*w, "CofinsPara"), "70");
    EXPECT_DOUBLE_EQ(numero(*w, "AliquotaCofins"), 0);
    EXPECT_EQ(texto(*w, "PisDe"), "01");
    EXPECT_EQ(texto(*w, "PisPara"), "50");
    // The COFINS that is not taxed leaves the taxed PIS its own rate.
    EXPECT_DOUBLE_EQ(numero(*w, "AliquotaPis"), 1.65);
    EXPECT_TRUE(w->component<platform::ui::SpeedButton>(QStringLiteral("btnVisualizaRegrasImpostos"))->isHidden());
}

// Table mode on items the document gives less: an item without PIS or COFINS base takes the
// mapped codes' default rates on its net value; texts longer than their columns are cut; an
// order number repeated by two items is listed twice.
TEST_F(Mapeamento, ItemSemBaseDePisCofinsTextosLongosEPedidoRepetido)
{
    const std::string semBase = icms00
        + "<PIS><PISAliq><CST>01</CST><pPIS>0.00</pPIS><vPIS>0.00</vPIS></PISAliq></PIS>"
          "<COFINS><COFINSAliq><CST>01</CST><pCOFINS>0.00</pCOFINS><vCOFINS>0.00</vCOFINS></COFINSAliq></COFINS>";
    const std::string codigoLongo = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    const std::string descricaoLonga = "CAIXA DE PAPELAO ONDULADO PARA CORTES RESFRIADOS 20 KG";
    auto w = janela(nfe(det(1, prod("SUP-7302", "1000.00", "<xPed>2024/15</xPed>"), semBase)
                        + det(2,
                              "<cProd>" + codigoLongo + "</cProd><xProd>" + descricaoLonga
                                  + "</xProd><CFOP>5101</CFOP><uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>5.00</vUnCom>"
                                    "<vProd>5.00</vProd><xPed>2024/15</xPed>",
                              icms00)));
    ASSERT_FALSE(w->vImpostoEntradaAutomatico());
    w->buscaDeParaCategoria();
    ASSERT_EQ(w->RxMemoryData().recordCount(), 2);
    w->RxMemoryData().first();
    EXPECT_DOUBLE_EQ(numero(*w, "ProdutoValorLiquido"), 1000.00);
    struct Caso { const char* aliquota; const char* base; const char* valor; double a, b, v; };
    for (const Caso& k : {Caso{"AliquotaPis", "BaseCalculoPIS", "ValorPIS", 1.65, 1000.00, 16.50},
                          Caso{"AliquotaCofins", "BaseCalculoCofins", "ValorCofins", 7.60, 1000.00, 76.00}}) {
        EXPECT_DOUBLE_EQ(numero(*w, k.aliquota), k.a) << k.aliquota;
        EXPECT_DOUBLE_EQ(numero(*w, k.base), k.b) << k.base;
        EXPECT_DOUBLE_EQ(numero(*w, k.valor), k.v) << k.valor;
    }
    EXPECT_TRUE(w->permiteAlterarAliqPISCOFINS());
    w->RxMemoryData().next();
    EXPECT_EQ(texto(*w, "ProdutoDe").toStdString(), codigoLongo.substr(0, 20));
    EXPECT_EQ(texto(*w, "ProdutoDescricao").toStdString(), descricaoLonga.substr(0, 40));
    ASSERT_EQ(w->RxMemoryOrdemCompra().recordCount(), 2);
    for (w->RxMemoryOrdemCompra().first(); !w->RxMemoryOrdemCompra().eof(); w->RxMemoryOrdemCompra().next())
        EXPECT_EQ(w->RxMemoryOrdemCompra()[QStringLiteral("NUMERO_ORDEM_COMPRA")].asString(), "2024/15");
}

// The supplier's code is looked up exactly as given: a code that only shares its digits
// with a linked one is not linked.
TEST_F(Mapeamento, SupplierCodeAsGiven)
{
    conn().execute(QStringLiteral("INSERT INTO korva_mat.material_fornecedor (codigo_material, codigo_fornecedor,"
                                  " codigo_material_fornecedor) VALUES (1002, 102, 'AB-0012/X')"));
    auto w = janela(nfe(det(1, prod("AB-0012/X", "10.00"), icms00) + det(2, prod("AB0012X", "10.00"), icms00)
                        + det(3, prod("0012", "10.00"), icms00)));
    w->buscaDeParaCategoria();
    w->RxMemoryData().first();
    EXPECT_EQ(texto(*w, "ProdutoPara"), "1002");
    w->RxMemoryData().next();
    EXPECT_EQ(texto(*w, "ProdutoPara"), "");
    w->RxMemoryData().next();
    EXPECT_EQ(texto(*w, "ProdutoPara"), "");
}

TEST_F(Mapeamento, RetainedSubstitutionOfASimplesNacionalSupplier)
{
    auto w = janela(nfe(det(1, prod("SUP-7302", "100.00"),
                            "<ICMS><ICMSSN500><orig>0</orig><CSOSN>500</CSOSN><vBCSTRet>120.00</vBCSTRet><pST>18.00</pST>"
                            "<vICMSSTRet>21.60</vICMSSTRet></ICMSSN500></ICMS>")));
    w->buscaDeParaCategoria();
    w->RxMemoryData().first();
    EXPECT_EQ(texto(*w, "IcmsDe"), "500");
    EXPECT_DOUBLE_EQ(numero(*w, "BaseCalculoIcms"), 0);
    EXPECT_DOUBLE_EQ(numero(*w, "BaseCalculoIcmsST"), 120.00);
    EXPECT_DOUBLE_EQ(numero(*w, "ValorIcmsST"), 21.60);
    EXPECT_DOUBLE_EQ(numero(*w, "BASE_CALCULO_ICMS_ST_RETIDO"), 120.00);
    EXPECT_DOUBLE_EQ(numero(*w, "VALOR_ICMS_ST_RETIDO"), 21.60);
    EXPECT_DOUBLE_EQ(numero(*w, "FORMATO_ICMS_ST_RETIDO"), 1);
}

// A Simples Nacional supplier's other situation (ICMSSN900): the code is the CSOSN alone
// (no origin), the row takes its own rate, base and value and its substitution's rate, base,
// value and base reduction, never the credit nor the own base reduction. It is the last
// situation and is taken without looking at its CSOSN: one written without it still brings
// its values, and the code is left to the user.
TEST_F(Mapeamento, OtherSituationOfASimplesNacionalSupplier)
{
    const std::string sn900 =
        "<ICMS><ICMSSN900><orig>2</orig><CSOSN>900</CSOSN><modBC>3</modBC><vBC>250.00</vBC><pRedBC>20.00</pRedBC>"
        "<pICMS>4.00</pICMS><vICMS>8.00</vICMS><modBCST>4</modBCST><pMVAST>40.00</pMVAST><pRedBCST>10.00</pRedBCST>"
        "<vBCST>315.00</vBCST><pICMSST>17.00</pICMSST><vICMSST>45.55</vICMSST><pCredSN>2.5600</pCredSN>"
        "<vCredICMSSN>6.40</vCredICMSSN></ICMSSN900></ICMS>";
    const std::string semCodigo =
        "<ICMS><ICMSSN900><orig>0</orig><modBC>3</modBC><vBC>80.00</vBC><pICMS>3.00</pICMS><vICMS>2.40</vICMS>"
        "</ICMSSN900></ICMS>";
    auto w = janela(nfe(det(1, prod("SUP-7302", "250.00"), sn900) + det(2, prod("SUP-7310", "80.00"), semCodigo)));
    w->buscaDeParaCategoria();
    ASSERT_EQ(w->RxMemoryData().recordCount(), 2);

    struct Esperado {
        const char* codigo;
        double aliquota, base, valor, aliquotaST, baseST, valorST, reducaoST;
    };
    const Esperado esperados[] = {{"900", 4, 250, 8, 17, 315, 45.55, 10}, {"", 3, 80, 2.4, 0, 0, 0, 0}};
    w->RxMemoryData().first();
    for (const Esperado& e : esperados) {
        SCOPED_TRACE(e.codigo);
        EXPECT_EQ(texto(*w, "IcmsDe"), e.codigo);
        EXPECT_DOUBLE_EQ(numero(*w, "AliquotaIcms"), e.aliquota);
        EXPECT_DOUBLE_EQ(numero(*w, "BaseCalculoIcms"), e.base);
        EXPECT_DOUBLE_EQ(numero(*w, "ValorIcms"), e.valor);
        EXPECT_DOUBLE_EQ(numero(*w, "AliquotaIcmsST"), e.aliquotaST);
        EXPECT_DOUBLE_EQ(numero(*w, "BaseCalculoIcmsST"), e.baseST);
        EXPECT_DOUBLE_EQ(numero(*w, "ValorIcmsST"), e.valorST);
        EXPECT_DOUBLE_EQ(numero(*w, "ALIQUOTA_RED_ICMS_ST_RETIDO"), e.reducaoST);
        EXPECT_DOUBLE_EQ(numero(*w, "ReducaoIcms"), 0);   // pRedBC is not read
        w->RxMemoryData().next();
    }
}

// With automatic entry taxation the rules give codes and rates, and the document's bases
// stay out of the row.
TEST_F(Mapeamento, NFeItemByTheEntryTaxRules)
{
    Abertura a;
    a.entrada = comRegras;
    auto w = janela(nfe(det(1, prod("SUP-7302", "1000.00"), icms00)), a);
    ASSERT_TRUE(w->vImpostoEntradaAutomatico());
    w->buscaDeParaCategoria();
    w->RxMemoryData().first();
    EXPECT_GT(numero(*w, "id_parametro_imp_ent_ICMS"), 0);
    EXPECT_GT(numero(*w, "id_parametro_imp_ent_IPI"), 0);
    EXPECT_GT(numero(*w, "id_parametro_imp_ent_PISCOFINS"), 0);
    EXPECT_EQ(texto(*w, "CfopPara"), "1101");
    EXPECT_EQ(texto(*w, "IcmsPara"), "000");
    EXPECT_DOUBLE_EQ(numero(*w, "AliquotaIcms"), 17);
    EXPECT_EQ(texto(*w, "IpiPara"), "000");
    EXPECT_DOUBLE_EQ(numero(*w, "AliquotaIPI"), 5);
    EXPECT_EQ(texto(*w, "CofinsPara"), "50");
    EXPECT_DOUBLE_EQ(numero(*w, "AliquotaPis"), 1.65);
    EXPECT_DOUBLE_EQ(numero(*w, "AliquotaCofins"), 7.6);
    EXPECT_TRUE(w->RxMemoryData()[QStringLiteral("BaseCalculoIcms")].isNull());
    EXPECT_FALSE(w->component<platform::ui::SpeedButton>(QStringLiteral("btnVisualizaRegrasImpostos"))->isHidden());
}

TEST_F(Mapeamento, MissingIcmsRuleEndsThePass)
{
    Abertura a;
    a.entrada = comRegras;
    a.categoria = 5;   // no entry-tax rules
    auto w = janela(nfe(det(1, prod("SUP-7302", "10.00"), icms00) + det(2, prod("SUP-7310", "10.00"), icms00)), a);
    const std::string erro = erroDoPasso(*w);
    EXPECT_EQ(erro.rfind("Ocorreu um erro ao buscar as Regras de Impostos de ICMS: \r"
                         "Não foi encontrado uma Regra de impostos de ICMS para entrada desse produto: \r"
                         " Produto: 1002 - ITEM SUP-7302\r Categoria: 5 - COMPLEMENTO DE PRECO\r UF Origem: MS\r"
                         " UF Destino: MS\r Natureza: 0\r Enquadramento: Nulo\r Data Entrada: 01/06/2025",
                         0),
              0u)
        << erro;
    EXPECT_LE(w->RxMemoryData().recordCount(), 1);   // the first row stays as far as it got, the second is never built
    EXPECT_EQ(w->old_Categoria(), 5);
}

// The material step of a pass with the materials read up front for the whole document: each
// item gets its own link, material, unit and factor, whatever the other items ask.
std::string prodEm(const std::string& cProd, const std::string& unidade)
{
    return "<cProd>" + cProd + "</cProd><xProd>ITEM " + cProd + "</xProd><CFOP>5101</CFOP><uCom>" + unidade
        + "</uCom><qCom>2.0000</qCom><vUnCom>5.00</vUnCom><vProd>10.00</vProd>";
}

TEST_F(Mapeamento, EachItemTakesItsOwnMaterialAndUnit)
{
    auto w = janela(nfe(det(1, prodEm("SUP-7302", "UN"), icms00) + det(2, prodEm("sup-7302", "UN"), icms00)
                        + det(3, prodEm("SUP-7307", "pct"), icms00) + det(4, prodEm("LUVA-NITRÍLICA", "CX"), icms00)
                        + det(5, prodEm("SEM-VINCULO", "UN"), icms00) + det(6, prodEm("SUP-7310", "SC"), icms00)));
    w->buscaDeParaCategoria();
    struct Esperado {
        const char *produto, *unidade, *descricao;
        double fator, almoxarifado;
        int direta;
    };
    const Esperado esperados[] = {
        {"1002", "UN", "CAIXA DE PAPELAO 20 KG", 1, 3, 0},
        {"", "", "", 0, 0, 0},   // the code only differs in case: no link
        {"1002", "PCT", "CAIXA DE PAPELAO 20 KG", 25, 3, 0},   // the document's unit upper-cased has the conversion
        {"1008", "CX", "LUVA NITRILICA CAIXA 100 UN", 1, 1, 1},
        {"", "", "", 0, 0, 0},
        {"1002", "UN", "CAIXA DE PAPELAO 20 KG", 1, 3, 0},   // no conversion to SC: the material's own unit
    };
    ASSERT_EQ(w->RxMemoryData().recordCount(), 6);
    w->RxMemoryData().first();
    for (const Esperado& e : esperados) {
        SCOPED_TRACE(texto(*w, "ProdutoDe").toStdString());
        EXPECT_EQ(texto(*w, "ProdutoPara"), e.produto);
        EXPECT_EQ(texto(*w, "UnidadeMaterial"), e.unidade);
        EXPECT_EQ(texto(*w, "DescricaoProdutoPara"), e.descricao);
        EXPECT_DOUBLE_EQ(numero(*w, "FatorConversao"), e.fator);
        EXPECT_DOUBLE_EQ(numero(*w, "CodigoAlmoxarifado"), e.almoxarifado);
        EXPECT_EQ(int(numero(*w, "AplicacaoDireta")), e.direta);
        w->RxMemoryData().next();
    }
}

// A blocked material still ends the pass at its own item, with the step's message.
TEST_F(Mapeamento, BlockedMaterialEndsThePassAtItsItem)
{
    conn().execute(QStringLiteral("INSERT INTO korva_mat.material_fornecedor (codigo_material, codigo_fornecedor,"
                                  " codigo_material_fornecedor) VALUES (1004, 102, 'DET-5L')"));
    auto w = janela(nfe(det(1, prodEm("SUP-7302", "UN"), icms00) + det(2, prodEm("DET-5L", "UN"), icms00)
                        + det(3, prodEm("SUP-7307", "UN"), icms00)));
    EXPECT_THAT(erroDoPasso(*w), testing::HasSubstr("Material não existe ou está bloqueado!"));
    EXPECT_LE(w->RxMemoryData().recordCount(), 2);
    w->RxMemoryData().first();
    EXPECT_EQ(texto(*w, "ProdutoPara"), "1002");
}

// What the reading up front answers is what each item's own statement gives, for the keys the
// steps ask; a code two suppliers of the issuer link to different materials is left to its
// own statement, whose first row decides.
TEST_F(Mapeamento, MaterialsReadUpFrontAnswerAsTheItemsOwnStatements)
{
    using namespace xml_import;
    conn().execute(QStringLiteral("INSERT INTO korva_mat.fornecedor (codigo_fornecedor, razao_social, cgc, uf)"
                                  " VALUES (902, 'FILIAL DO TESTE', '33.444.555/0001-72', 'MS')"));
    conn().execute(QStringLiteral("INSERT INTO korva_mat.material_fornecedor (codigo_material, codigo_fornecedor,"
                                  " codigo_material_fornecedor) VALUES (1008, 902, 'SUP-7310')"));
    conn().execute(QStringLiteral("INSERT INTO korva_mat.material_fornecedor (codigo_material, codigo_fornecedor,"
                                  " codigo_material_fornecedor) VALUES (1004, 102, 'DET-5L')"));
    conn().execute(QStringLiteral("INSERT INTO korva_mat.material_fornecedor (codigo_material, codigo_fornecedor,"
                                  " codigo_material_fornecedor) VALUES (1003, 102, 'SAL ')"));
    const std::vector<QVariant> fornecedores{102.0, 902.0};
    const std::vector<MaterialDoItem> itens{{QStringLiteral("SUP-7302"), QStringLiteral("un")},
                                            {QStringLiteral("SUP-7307"), QStringLiteral("PCT")},
                                            {QStringLiteral("sup-7307"), QStringLiteral("PCT")},
                                            {QStringLiteral("SUP-7310"), QStringLiteral("UN")},
                                            {QStringLiteral("DET-5L"), QStringLiteral("UN")},
                                            {QStringLiteral("SAL"), QStringLiteral("KG")},
                                            {QStringLiteral("SAL "), QStringLiteral("SC")},
                                            {QStringLiteral("LUVA-NITRÍLICA"), QStringLiteral("")},
                                            {QStringLiteral("SEM-VINCULO"), QStringLiteral("UN")}};
    RespostasDaPassagem r;
    antecipaMateriais(r, fornecedores, itens, 1, true);

    const auto confere = [&](const QString& sql, const std::vector<QVariant>& valores) {
        const auto lida = r.linhas.find(chaveDaResposta(sql, valores));
        if (lida == r.linhas.end())
            return false;
        const auto propria = primeiraLinha(sql, valores);
        EXPECT_EQ(lida->second.has_value(), propria.has_value()) << chaveDaResposta(sql, valores).toStdString();
        if (lida->second && propria)
            for (auto c = propria->cbegin(); c != propria->cend(); ++c)
                EXPECT_EQ(lida->second->value(c.key()).toString(), c.value().toString())
                    << c.key().toStdString() << " em " << chaveDaResposta(sql, valores).toStdString();
        return true;
    };
    const QString vinculo = sqlVinculoMaterial(2);
    for (const MaterialDoItem& i : itens)
        confere(vinculo, {i.codigo, 102.0, 902.0});
    EXPECT_FALSE(r.linhas.count(chaveDaResposta(vinculo, {QStringLiteral("SUP-7310"), 102.0, 902.0})));
    for (const char* m : {"1002", "1003", "1004", "1008", "1001"}) {
        const QString codigo = QString::fromLatin1(m);
        confere(sqlAplicacaoDireta(), {codigo});
        confere(sqlDestinoMaterial(), {codigo.toDouble(), 1.0});
        for (const char* u : {"UN", "PCT", "KG", "SC", "CX", "un"}) {
            const QString unidade = QString::fromLatin1(u);
            confere(sqlMaterialLivre(), {unidade, codigo});
            confere(sqlFatorConversao(), {codigo, unidade});
            confere(sqlUnidadeDoMaterial(), {codigo, unidade});
        }
    }
    // The linked materials' answers were all read up front.
    EXPECT_TRUE(confere(sqlMaterialLivre(), {QStringLiteral("PCT"), QStringLiteral("1002")}));
    EXPECT_TRUE(confere(sqlFatorConversao(), {QStringLiteral("1002"), QStringLiteral("PCT")}));
    EXPECT_TRUE(confere(sqlMaterialLivre(), {QStringLiteral("UN"), QStringLiteral("1004")}));
    EXPECT_TRUE(confere(sqlDestinoMaterial(), {1008.0, 1.0}));
}

struct Recusa {
    const char* nome;
    std::string dets;
    std::string mensagem;
};

class DocumentoRecusado : public Mapeamento, public testing::WithParamInterface<Recusa> {};

TEST_P(DocumentoRecusado, NamesTheMember)
{
    auto w = janela(nfe(GetParam().dets));
    EXPECT_EQ(erroDoPasso(*w), GetParam().mensagem);
}

INSTANTIATE_TEST_SUITE_P(Mapeamento, DocumentoRecusado, testing::Values(
    Recusa{"valueNotANumber", det(2, prod("SUP-7302", "1O.00"), icms00),
           "Documento inválido: o valor \"1O.00\" de det nItem=\"2\" / prod / vUnCom não é um número."},
    Recusa{"quantityNotANumber",
           det(1, "<cProd>X</cProd><xProd>X</xProd><CFOP>5101</CFOP><uCom>UN</uCom><qCom>dez</qCom>", icms00),
           "Documento inválido: o valor \"dez\" de det nItem=\"1\" / prod / qCom não é um número."}),
    [](const auto& info) { return std::string(info.param.nome); });

// An item without prod, an ICMS group the import does not read and a CFOP that is no
// number are no failure: the row is built with what the document gives (the quantity 0,
// which the save refuses; an empty ICMS situation and an unmapped CFOP for the user to map).
TEST_F(Mapeamento, ItemSemProdGrupoDeIcmsNaoLidoECfopNaoNumericoNaoSaoFalha)
{
    auto w = janela(nfe("<det nItem=\"1\"><imposto>" + icms00 + "</imposto></det>"
                        + det(2, prod("SUP-7302", "1.00"), "<ICMS><ICMS99><orig>0</orig><CST>99</CST></ICMS99></ICMS>")
                        + det(3, prod("SUP-7302", "1.00", "", "51O1"), icms00)));
    w->buscaDeParaCategoria();
    ASSERT_EQ(w->RxMemoryData().recordCount(), 3);
    ASSERT_TRUE(w->RxMemoryData().locate(QStringLiteral("id_item"), 1));
    EXPECT_DOUBLE_EQ(numero(*w, "ProdutoQtde"), 0);
    ASSERT_TRUE(w->RxMemoryData().locate(QStringLiteral("id_item"), 2));
    EXPECT_EQ(texto(*w, "IcmsDe"), "");
    ASSERT_TRUE(w->RxMemoryData().locate(QStringLiteral("id_item"), 3));
    EXPECT_EQ(texto(*w, "CfopDe"), "51O1");
    EXPECT_EQ(texto(*w, "CfopPara"), "");
}

// A CT-e without components is one "FRETE" row; its description has an import parameter
// in the freight category, which gives material and codes.
TEST_F(Mapeamento, CTeFreightByItsImportParameter)
{
    auto w = janela(cte("<vTPrest>1450.00</vTPrest><vRec>1450.00</vRec>",
                        "<ICMS00><CST>00</CST><vBC>1450.00</vBC><pICMS>12.00</pICMS><vICMS>174.00</vICMS></ICMS00>"),
                    freteCte());
    w->buscaDeParaCategoria();
    ASSERT_EQ(w->RxMemoryData().recordCount(), 1);
    w->RxMemoryData().first();
    EXPECT_EQ(texto(*w, "ProdutoDescricao"), "FRETE");
    EXPECT_EQ(w->RxMemoryData()[QStringLiteral("id_item")].asInteger(), 0);
    EXPECT_DOUBLE_EQ(numero(*w, "ProdutoQtde"), 1);
    EXPECT_DOUBLE_EQ(numero(*w, "ProdutoValor"), 1450.00);
    EXPECT_EQ(texto(*w, "ProdutoDe"), "");
    EXPECT_EQ(texto(*w, "ProdutoPara"), "1010");
    EXPECT_EQ(texto(*w, "CfopPara"), "1352");
    EXPECT_EQ(texto(*w, "IcmsDe"), "00");
    EXPECT_EQ(texto(*w, "IcmsPara"), "000");
    EXPECT_EQ(texto(*w, "IpiPara"), "003");
    EXPECT_EQ(texto(*w, "CofinsPara"), "50");
    EXPECT_DOUBLE_EQ(numero(*w, "AliquotaIcms"), 12);
    EXPECT_DOUBLE_EQ(numero(*w, "AliquotaCofins"), 7.6);
    EXPECT_EQ(texto(*w, "UnidadeMedida"), "");
}

// Components without parameter in table mode: each takes its own share of the CT-e's ICMS
// base and value (the rows add up to the document); the reduction of ICMS90 is neither a
// substitution value nor a reduction of the component's own rows (a CT-e row has none).
TEST_F(Mapeamento, CTeComponentsEachTakeTheirOwnBase)
{
    auto w = janela(cte("<vTPrest>1000.01</vTPrest><vRec>1000.01</vRec><Comp><xNome>FRETE PESO</xNome><vComp>600.00</vComp></Comp>"
                        "<Comp><xNome>PEDAGIO</xNome><vComp>300.00</vComp></Comp><Comp><xNome>GRIS</xNome><vComp>100.01</vComp></Comp>",
                        "<ICMS90><CST>90</CST><pRedBC>10.00</pRedBC><vBC>900.01</vBC><pICMS>12.00</pICMS><vICMS>108.00</vICMS>"
                        "<vCred>5.00</vCred></ICMS90>"),
                    freteCte(2));
    w->buscaDeParaCategoria();
    ASSERT_EQ(w->RxMemoryData().recordCount(), 3);
    const double bases[] = {540.00, 270.00, 90.01}, valores[] = {64.80, 32.40, 10.80};
    int i = 0;
    double somaBase = 0;
    for (w->RxMemoryData().first(); !w->RxMemoryData().eof(); w->RxMemoryData().next(), ++i) {
        EXPECT_EQ(w->RxMemoryData()[QStringLiteral("id_item")].asInteger(), i);
        EXPECT_DOUBLE_EQ(numero(*w, "ProdutoQtde"), 1);
        EXPECT_DOUBLE_EQ(numero(*w, "BaseCalculoIcms"), bases[i]);
        EXPECT_DOUBLE_EQ(numero(*w, "ValorIcms"), valores[i]);
        EXPECT_DOUBLE_EQ(numero(*w, "ReducaoIcms"), 0);
        EXPECT_DOUBLE_EQ(numero(*w, "AliquotaIcmsST"), 0);
        EXPECT_DOUBLE_EQ(numero(*w, "BaseCalculoIcmsST"), 0);
        EXPECT_DOUBLE_EQ(numero(*w, "ValorIcmsST"), 0);
        EXPECT_EQ(texto(*w, "IpiDe"), i == 0 ? "" : "053");
        somaBase += numero(*w, "BaseCalculoIcms");
    }
    EXPECT_NEAR(somaBase, 900.01, 1e-9);
}

// The fields of a loop found by the names' addresses: each name finds its own field, row
// after row and past the places the lookups start with; an absent name finds none, and
// another copy of a name finds the same field.
TEST(CamposDoConjunto, CadaNomeAchaSeuCampo)
{
    platform::db::MemTable t;
    std::vector<QByteArray> nomes;   // each name at an address of its own, as literals are
    for (int i = 0; i < 300; ++i)
        nomes.push_back("Campo" + QByteArray::number(i));
    for (const QByteArray& n : nomes)
        t.addFieldDef(QString::fromLatin1(n), platform::db::FieldKind::Integer);
    t.open();
    t.append();
    for (int i = 0; i < int(nomes.size()); ++i)
        t.field(i).setAsInteger(i);
    t.post();
    xml_import::CamposDoConjunto c(t);
    for (int volta = 0; volta < 2; ++volta)
        for (size_t i = 0; i < nomes.size(); ++i) {
            const platform::db::Field* f = c.achado(nomes[i].constData());
            ASSERT_NE(f, nullptr) << nomes[i].constData();
            EXPECT_EQ(f->fieldName(), QString::fromLatin1(nomes[i]));
            EXPECT_EQ(c.num(nomes[i].constData()), double(i));
        }
    const char* ausente = "NaoExiste";
    EXPECT_EQ(c.achado(ausente), nullptr);
    EXPECT_EQ(c.achado(ausente), nullptr);
    EXPECT_THROW(c(ausente), platform::db::Error);
    const QByteArray copia(nomes[7].constData(), nomes[7].size());
    EXPECT_EQ(c.achado(copia.constData()), c.achado(nomes[7].constData()));
}

} // namespace
