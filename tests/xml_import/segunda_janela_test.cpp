// The second mapping window (NF-e 3.10, CT-e 2.00) on the demo database: its binding, the
// differences of its mapping pass from the third window's, and its save (one transaction,
// the invoice left open for the editor, the work after the commit).
#include "xml_import/ImportacaoXmlAutomatica.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include "bizdb/demo/Demo.h"
#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"
#include "shell/C_PesquisaGlobal5.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/JanelasConstruidas.h"
#include "tests/support/ui/UiTestSupport.h"
#include "tests/support/xml_import/CabecalhoImportado.h"
#include "tests/support/xml_import/DocumentosReferenciadosGravados.h"
#include "tests/support/xml_import/DocumentosFiscais.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/NumEdit.h"
#include "platform/ui/PageControl.h"

#include <QApplication>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace {

using Janela = TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo;
namespace xt = korva::test::xml;

const QDate antesDasRegras{2023, 6, 1};   // before the demo's automatic entry taxation

QString comoV310(QString texto) { return texto.replace(QStringLiteral("versao=\"4.00\""), QStringLiteral("versao=\"3.10\"")); }
QString comoCTe200(QString texto) { return texto.replace(QStringLiteral("versao=\"3.00\""), QStringLiteral("versao=\"2.00\"")); }

class SegundaJanela : public korva::test::BizDbTest {
protected:
    void SetUp() override { nota_entrada::ReiniciaModos(); }
    void TearDown() override
    {
        nota_entrada::ReiniciaModos();
        if (F_PesquisaGlobal5 == m_pesquisa.get())
            F_PesquisaGlobal5 = nullptr;
    }
    // The global search dialog, answering with the row of the given first column.
    void pesquisaEscolhe(const QString& codigo)
    {
        if (!F_PesquisaGlobal5) {
            m_pesquisa = std::make_unique<TF_PesquisaGlobal5>(nullptr);
            F_PesquisaGlobal5 = m_pesquisa.get();
        }
        korva::test::ui::modal().when(QStringLiteral("F_PesquisaGlobal5"), [codigo](platform::ui::Form& p) {
            auto& s = static_cast<TF_PesquisaGlobal5&>(p);
            for (s.Query().first(); !s.Query().eof(); s.Query().next())
                if (s.Query().field(0).asString() == codigo)
                    return platform::ui::ModalResult::Ok;
            return platform::ui::ModalResult::Cancel;
        });
    }
    std::unique_ptr<TF_PesquisaGlobal5> m_pesquisa;

    // An order of supplier 101 for company 1 ("2026/<numero>" in NUMERO_ORDEM) with one item of
    // the material and its purchase request for direct application on the commitment.
    void ordem(int numero, int material, double total, const char* empenho, QVariant objeto = {})
    {
        const int item = numero * 100 + 1;
        conn().execute(QStringLiteral("INSERT INTO korva_mat.ordem_compra (numero_ordem_compra, ano_ordem_compra, numero_ordem,"
                                      " data_emissao, codigo_empresa, codigo_fornecedor, codigo_indice, valor_total, enviada,"
                                      " aprovado, direta) VALUES (:1, 2026, :2, TRUNC(SYSDATE) - 5, 1, 101, 1, :3, 1, 'S', 0)"),
                       {numero, QStringLiteral("2026/%1").arg(numero), total});
        conn().execute(QStringLiteral("INSERT INTO korva_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra,"
                                      " codigo_material, quantidade, quantidade_recebida, valor_unitario, valor_total, aprovado)"
                                      " VALUES (:1, 2026, :2, :3, 10, 0, :4, :5, 1)"),
                       {item, numero, material, total / 10, total});
        conn().execute(QStringLiteral("INSERT INTO korva_mat.solicitacao_compra (id_solicitacao_compra, id_item_compra,"
                                      " codigo_material, tipo, codigo_almoxarifado, codigo_empenho, codigo_objeto_custo)"
                                      " VALUES (:1, :2, :3, 2, 1, :4, :5)"),
                       {item, item, material, QString::fromLatin1(empenho), objeto});
    }

    // The entry date, when given, is in the window before it is shown: the second window
    // decides there whether the entry-tax rules apply.
    template <class W = Janela>
    std::unique_ptr<W> abre(const QString& texto, const QString& especie, bool automatico = true, const QDate& entrada = {})
    {
        auto w = std::make_unique<W>(nullptr);
        w->setModoAutomatico(automatico);
        w->CodigoEmpresa = 1;
        w->UfEmpresa = QStringLiteral("MS");
        w->nEspecie = especie;
        w->CarregaXML(texto.toUtf8());
        w->ExecutaWS(especie);
        if (entrada.isValid())
            w->DefineDataEntrada(entrada);
        w->FormShow();
        return w;
    }
    template <class W = Janela>
    std::unique_ptr<W> mapeia(const QString& texto, const QString& especie, int categoria, const QDate& entrada,
                              bool automatico = true)
    {
        auto w = abre<W>(texto, especie, automatico, entrada);
        w->DefineCategoria(QString::number(categoria));
        return w;
    }
    QVariant valor(const QString& sql, const std::vector<QVariant>& p = {}) { return conn().scalar(sql, p); }
    int notas() { return valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada")).toInt(); }
};

QString txt(platform::db::Dataset& t, const char* c) { return t[QString::fromLatin1(c)].asString(); }
double num(platform::db::Dataset& t, const char* c) { return t[QString::fromLatin1(c)].asFloat(); }

// The row of an item number.
void vaiPara(platform::db::MemTable& g, int item)
{
    ASSERT_TRUE(g.locate(QStringLiteral("id_item"), std::vector<QVariant>{QVariant(item)})) << item;
}

// The user types values into the rows of the given item numbers (all rows when none).
void digita(platform::db::MemTable& g, const std::vector<std::pair<const char*, QString>>& valores, std::vector<int> itens = {})
{
    if (itens.empty())
        for (g.first(); !g.eof(); g.next())
            itens.push_back(int(g[QStringLiteral("id_item")].asInteger()));
    for (int i : itens) {
        vaiPara(g, i);
        g.edit();
        for (const auto& [coluna, v] : valores)
            g[QString::fromLatin1(coluna)].setAsString(v);
        g.post();
    }
}

// The demo's supplier 101 also sells the packaging and the salt under its own codes.
void fornecedorVendeTresMateriais(platform::db::Connection& c)
{
    c.execute(QStringLiteral("INSERT INTO korva_mat.material_fornecedor (codigo_material, codigo_fornecedor, codigo_material_fornecedor)"
                             " VALUES (1002, 101, 'SUP-7302')"));
    c.execute(QStringLiteral("INSERT INTO korva_mat.material_fornecedor (codigo_material, codigo_fornecedor, codigo_material_fornecedor)"
                             " VALUES (1003, 101, 'SUP-7303')"));
}

std::vector<xt::ItemNFe> tresItens()
{
    xt::ItemNFe boi;
    xt::ItemNFe caixa;
    caixa.cProd = QStringLiteral("SUP-7302");
    caixa.xProd = QStringLiteral("CAIXA DE PAPELAO");
    caixa.uCom = QStringLiteral("UN");
    caixa.qCom = 50;
    caixa.vUnCom = 4;
    caixa.grupoIcms = QStringLiteral("ICMS20");
    caixa.cstIcms = QStringLiteral("20");
    caixa.pRedBC = 10;
    xt::ItemNFe sal;
    sal.cProd = QStringLiteral("SUP-7303");
    sal.xProd = QStringLiteral("SAL MINERAL");
    sal.qCom = 30;
    sal.vUnCom = 3;
    sal.grupoIcms = QStringLiteral("ICMS60");
    sal.cstIcms = QStringLiteral("60");
    return {boi, caixa, sal};
}

TEST_F(SegundaJanela, LeNFe310ERecusaOutrosLayouts)
{
    const QDate hoje = QDate::currentDate();
    const QString texto = comoV310(xt::nfe(9501, tresItens(), {{QStringLiteral("001"), hoje.addDays(30), 1290}}));
    auto w = abre(texto, QStringLiteral("NFE"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Importação de XML CTe 2.00 e NFe 3.10"));
    EXPECT_EQ(EspecieDocumento(), QStringLiteral("NFe"));
    EXPECT_EQ(w->NumeroNota(), QStringLiteral("9501"));
    EXPECT_EQ(w->nNF(), QStringLiteral("9501"));
    EXPECT_EQ(w->ValorTotal(), QStringLiteral("1290.00"));
    EXPECT_EQ(w->CNPJEmitente(), QStringLiteral("11222333000181"));
    EXPECT_EQ(w->codFornec(), 101);
    EXPECT_TRUE(w->ChaveDoDocumento().startsWith(QStringLiteral("NFe")));
    EXPECT_EQ(w->RxMTitulos().recordCount(), 1);
    EXPECT_TRUE(w->Confere());
    // An NF-e 4.00 is the third window's.
    auto outra = std::make_unique<Janela>(nullptr);
    outra->CarregaXML(xt::nfe(9502, tresItens(), {}).toUtf8());
    try {
        outra->ExecutaWS(QStringLiteral("NFE"));
        ADD_FAILURE() << "4.00 aceita";
    } catch (const platform::db::Error& e) {
        EXPECT_EQ(e.message(), Janela::MensagemLayout());
    }
    const struct {
        const char* especie;
        const char* versao;
        bool segunda;
    } layouts[] = {{"NFE", "3.10", true}, {"NFE", "4.00", false}, {"NFE", "2.00", false}, {"CTE", "2.00", true},
                   {"CTE", "1.04", false}, {"CTE", "3.00", false}, {"CTE", "4.00", false}};
    for (const auto& l : layouts)
        EXPECT_EQ(Janela::LeLayout(QString::fromLatin1(l.especie), QString::fromLatin1(l.versao)), l.segunda)
            << l.especie << " " << l.versao;
}

// What the load takes from the document: a CT-e's key without its "CTe" prefix, its referenced
// producer and paper invoices with their species by model; an NF-e's key as read (the save
// drops the prefix) and, without dhEmi, an issue date left for the user.
TEST_F(SegundaJanela, CargaDaChaveDosReferenciadosEDaEmissao)
{
    QString cte = comoCTe200(xt::cte(QStringLiteral("3.00"), 8597, 350, {{QStringLiteral("FRETE"), 350}}));
    const QString infNF = QStringLiteral("<infNF><mod>%1</mod><serie>%2</serie><nDoc>%3</nDoc><dEmi>2025-05-02</dEmi>"
                                         "<vBC>0.00</vBC><vICMS>0.00</vICMS><vBCST>0.00</vBCST><vST>0.00</vST>"
                                         "<vProd>%4</vProd><vNF>%4</vNF><nCFOP>5101</nCFOP></infNF>");
    cte.replace(QStringLiteral("<infDoc></infDoc>"),
                QStringLiteral("<infDoc>") + infNF.arg(QStringLiteral("04"), QStringLiteral("1"), QStringLiteral("455"), QStringLiteral("2300.50"))
                    + infNF.arg(QStringLiteral("01"), QStringLiteral("2"), QStringLiteral("77"), QStringLiteral("10.00"))
                    + infNF.arg(QStringLiteral("55"), QStringLiteral("3"), QStringLiteral("78"), QStringLiteral("20.00"))
                    + QStringLiteral("</infDoc>"));
    auto c = abre(cte, QStringLiteral("CTE"));
    const QRegularExpression id(QStringLiteral("Id=\"CTe(\\d{44})\""));
    const QString chave = id.match(cte).captured(1);
    ASSERT_EQ(chave.size(), 44);
    EXPECT_EQ(c->ChaveAcessoNFe(), chave);
    QStringList referenciados;
    auto& r = c->RxMemoryDocRelacionados();
    for (r.first(); !r.eof(); r.next())
        referenciados << txt(r, "Nota") + u'|' + txt(r, "Mod") + u'|' + txt(r, "especie") + u'|' + txt(r, "serie") + u'|'
                             + txt(r, "DataEmissao") + u'|' + txt(r, "Valor") + u'|' + txt(r, "chaveacesso");
    EXPECT_EQ(referenciados, (QStringList{"455|04|NFP|1|02/05/2025|2300.50|", "77|01|NF|2|02/05/2025|10.00|",
                                          "78|55||3|02/05/2025|20.00|"}));

    QString nfe = comoV310(xt::nfe(9593, {xt::ItemNFe{}}, {}));
    nfe.replace(QRegularExpression(QStringLiteral("<dhEmi>[^<]*</dhEmi>")), QString());
    auto n = abre(nfe, QStringLiteral("NFE"));
    EXPECT_TRUE(n->ChaveAcessoNFe().startsWith(QStringLiteral("NFe"))) << n->ChaveAcessoNFe().toStdString();
    EXPECT_EQ(n->ChaveAcessoNFe().size(), 47);
    auto* emissao = n->component<platform::ui::DateEdit>(QStringLiteral("edt_DataEmi"));
    EXPECT_TRUE(emissao->isEnabled());
    EXPECT_TRUE(emissao->isEmpty());
}


// The same items through the third window (as NF-e 4.00) and the second (as 3.10), mapped by
// the category's tables: the second takes no base reduction or retained ST from the
// document, no default PIS/COFINS rate, and leaves the IPI out of the net value and PIS base.
TEST_F(SegundaJanela, PassagemDifereDaTerceiraNoQueOLayoutNaoTraz)
{
    fornecedorVendeTresMateriais(conn());
    // A default PIS/COFINS rate on the company's code 50 (the demo maps 01 -> 50).
    conn().execute(QStringLiteral("UPDATE korva_fis.situacao_tributaria_pis_cofins SET aliq_pis_nao_cumulativo = 1.65,"
                                  " aliq_cofins_nao_cumulativo = 7.6 WHERE codigo_situacao_pis_cofins = '50'"));
    std::vector<xt::ItemNFe> itens = tresItens();
    itens[0].pPIS = 0;   // the document states no PIS rate on the first item
    QString quatro = xt::nfe(9503, itens, {});
    // The salt carries substitution and the box an IPI value.
    quatro.replace(QStringLiteral("<ICMS60><orig>0</orig><CST>60</CST></ICMS60>"),
                   QStringLiteral("<ICMS10><orig>0</orig><CST>10</CST><modBC>3</modBC><vBC>90.00</vBC><pICMS>12.00</pICMS>"
                                  "<vICMS>10.80</vICMS><modBCST>4</modBCST><vBCST>120.00</vBCST><pICMSST>17.00</pICMSST>"
                                  "<vICMSST>9.60</vICMSST></ICMS10>"));
    const int segundoIpi = quatro.indexOf(QStringLiteral("<IPINT><CST>53</CST></IPINT>"), quatro.indexOf(QStringLiteral("SUP-7302")));
    quatro.replace(segundoIpi, QStringLiteral("<IPINT><CST>53</CST></IPINT>").size(),
                   QStringLiteral("<IPITrib><CST>50</CST><vBC>200.00</vBC><pIPI>5.00</pIPI><vIPI>10.00</vIPI></IPITrib>"));
    auto terceira = mapeia<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo>(quatro, QStringLiteral("NFE"), 2, antesDasRegras);
    auto segunda = mapeia(comoV310(quatro), QStringLiteral("NFE"), 2, antesDasRegras);
    platform::db::MemTable& t3 = terceira->RxMemoryData();
    platform::db::MemTable& t2 = segunda->RxMemoryData();
    ASSERT_EQ(t3.recordCount(), 3);
    ASSERT_EQ(t2.recordCount(), 3);

    // The box: ICMS20 with 10 % reduction and an IPI of 10.00.
    vaiPara(t3, 2);
    vaiPara(t2, 2);
    EXPECT_DOUBLE_EQ(num(t3, "ReducaoIcms"), 10);
    EXPECT_TRUE(t2[QStringLiteral("ReducaoIcms")].isNull());
    EXPECT_DOUBLE_EQ(num(t3, "ProdutoValorLiquido"), 210);
    EXPECT_DOUBLE_EQ(num(t2, "ProdutoValorLiquido"), 200);
    EXPECT_DOUBLE_EQ(num(t2, "ValorIPI"), 10);
    EXPECT_DOUBLE_EQ(num(t3, "BaseCalculoPIS"), 210);
    EXPECT_DOUBLE_EQ(num(t2, "BaseCalculoPIS"), 200);
    EXPECT_EQ(txt(t2, "IpiDe"), QStringLiteral("50"));

    // The salt: substitution kept as the item's ST, never as retained ST.
    vaiPara(t3, 3);
    vaiPara(t2, 3);
    EXPECT_DOUBLE_EQ(num(t3, "VALOR_ICMS_ST_RETIDO"), 9.6);
    EXPECT_DOUBLE_EQ(num(t3, "FORMATO_ICMS_ST_RETIDO"), 1);
    EXPECT_DOUBLE_EQ(num(t2, "ValorIcmsST"), 9.6);
    EXPECT_TRUE(t2[QStringLiteral("VALOR_ICMS_ST_RETIDO")].isNull());
    EXPECT_TRUE(t2[QStringLiteral("FORMATO_ICMS_ST_RETIDO")].isNull());

    // The cattle: no PIS rate in the document; the third window takes the code's default.
    vaiPara(t3, 1);
    vaiPara(t2, 1);
    EXPECT_EQ(txt(t2, "CofinsPara"), QStringLiteral("50"));
    EXPECT_DOUBLE_EQ(num(t3, "AliquotaPis"), 1.65);
    EXPECT_DOUBLE_EQ(num(t2, "AliquotaPis"), 0);
    EXPECT_FALSE(segunda->permiteAlterarAliqPISCOFINS());
}

// The ICMS groups the NF-e 3.10 reader takes last. With no group before it that has a code,
// ICMSSN900 is taken without its CSOSN: its rate, base and value reach the row, the code stays
// empty for the user (in the third window alike). A Simples Nacional supplier's
// retained ST (ICMSSN500) is the item's substitution base and value in both windows, never
// its own ICMS base.
TEST_F(SegundaJanela, GruposSimplesNacionalDoFimDaLista)
{
    fornecedorVendeTresMateriais(conn());
    QString quatro = xt::nfe(9505, tresItens(), {});
    quatro.replace(QRegularExpression(QStringLiteral("<ICMS20>.*</ICMS20>"), QRegularExpression::InvertedGreedinessOption),
                   QStringLiteral("<ICMSSN900><orig>0</orig><modBC>3</modBC><vBC>200.00</vBC><pICMS>4.00</pICMS>"
                                  "<vICMS>8.00</vICMS></ICMSSN900>"));
    quatro.replace(QStringLiteral("<ICMS60><orig>0</orig><CST>60</CST></ICMS60>"),
                   QStringLiteral("<ICMSSN500><orig>0</orig><CSOSN>500</CSOSN><vBCSTRet>90.00</vBCSTRet>"
                                  "<vICMSSTRet>16.20</vICMSSTRet></ICMSSN500>"));
    auto terceira = mapeia<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo>(quatro, QStringLiteral("NFE"), 2, antesDasRegras);
    auto segunda = mapeia(comoV310(quatro), QStringLiteral("NFE"), 2, antesDasRegras);
    platform::db::MemTable& t3 = terceira->RxMemoryData();
    platform::db::MemTable& t2 = segunda->RxMemoryData();
    ASSERT_EQ(t2.recordCount(), 3);

    vaiPara(t2, 2);
    vaiPara(t3, 2);
    EXPECT_EQ(txt(t2, "IcmsDe"), QString());
    EXPECT_DOUBLE_EQ(num(t2, "AliquotaIcms"), 4);
    EXPECT_DOUBLE_EQ(num(t2, "BaseCalculoIcms"), 200);
    EXPECT_DOUBLE_EQ(num(t2, "ValorIcms"), 8);
    EXPECT_EQ(txt(t3, "IcmsDe"), QString());
    EXPECT_DOUBLE_EQ(num(t3, "BaseCalculoIcms"), 200);
    EXPECT_DOUBLE_EQ(num(t3, "ValorIcms"), 8);

    vaiPara(t2, 3);
    EXPECT_EQ(txt(t2, "IcmsDe"), QStringLiteral("500"));
    EXPECT_DOUBLE_EQ(num(t2, "BaseCalculoIcms"), 0);
    EXPECT_DOUBLE_EQ(num(t2, "BaseCalculoIcmsST"), 90);
    EXPECT_DOUBLE_EQ(num(t2, "ValorIcmsST"), 16.2);
}

// The PIS/COFINS mapping of the second window is keyed by category and supplier's code only:
// it maps the code for a company the fiscal register does not hold, where the third window's,
// which reads the company's incidence for the default rates, finds no row.
TEST_F(SegundaJanela, MapeamentoPisCofinsSemEmpresa)
{
    fornecedorVendeTresMateriais(conn());
    const QString texto = xt::nfe(9506, {tresItens()[1]}, {});
    std::unique_ptr<NucleoDePara> terceira = abre<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo>(texto, QStringLiteral("NFE"), true, antesDasRegras);
    std::unique_ptr<NucleoDePara> segunda = abre(comoV310(texto), QStringLiteral("NFE"), true, antesDasRegras);
    for (auto* w : {terceira.get(), segunda.get()}) {
        w->CodigoEmpresa = 99;
        w->DefineCategoria(QStringLiteral("2"));
        ASSERT_EQ(w->RxMemoryData().recordCount(), 1);
        w->RxMemoryData().first();
    }
    EXPECT_EQ(txt(segunda->RxMemoryData(), "CofinsDe"), QStringLiteral("01"));
    EXPECT_EQ(txt(segunda->RxMemoryData(), "CofinsPara"), QStringLiteral("50"));
    EXPECT_EQ(txt(terceira->RxMemoryData(), "CofinsPara"), QString());
}

// The rule viewer after each tax step of an item: the second window shows it once the ICMS
// rule is in the row and hides it once the category's tables gave the ICMS code, so a pass
// that stops at the IPI step leaves it as the ICMS step set it; the third window sets it
// after the PIS/COFINS step only, and a pass stopped before leaves it as it was.
TEST_F(SegundaJanela, VisualizadorDeRegrasAposCadaImposto)
{
    const QDate hoje = QDate::currentDate();
    const struct {
        const char* nome;
        bool segunda;
        QDate entrada;
        bool ocultoDepois;   // the button was shown before the pass when the tables map, hidden when the rules do
    } casos[] = {
        {"segunda, regras sem a do IPI", true, hoje, false},
        {"terceira, regras sem a do IPI", false, hoje, true},
        {"segunda, tabelas com IPI recusado", true, antesDasRegras, true},
        {"terceira, tabelas com IPI recusado", false, antesDasRegras, false},
    };
    // Neither step of the IPI passes: no rule of category 2, and the table gives a code the
    // company does not have.
    conn().execute(QStringLiteral("DELETE FROM korva_fis.parametro_imp_ent_ipi WHERE sequencial_categoria_entrada = 2"));
    conn().execute(QStringLiteral("UPDATE korva_mat.depara_situacao_tributaria_ipi SET codigo_situacao_ipi_para = '999'"
                                  " WHERE sequencial_categoria_entrada = 2 AND codigo_situacao_ipi_de = '053'"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString texto = xt::nfe(9507, {xt::ItemNFe{}}, {});
        std::unique_ptr<NucleoDePara> w;
        if (c.segunda)
            w = abre(comoV310(texto), QStringLiteral("NFE"), true, c.entrada);
        else
            w = abre<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo>(texto, QStringLiteral("NFE"), true, c.entrada);
        const bool regras = c.entrada == hoje;
        ASSERT_EQ(w->vImpostoEntradaAutomatico(), regras);
        auto* botao = w->component<platform::ui::SpeedButton>(QStringLiteral("btnVisualizaRegrasImpostos"));
        botao->setVisible(!regras);
        w->component<platform::ui::TNumEdit>(QStringLiteral("edt_CategoriaEntrada"))->setValue(2);
        w->setSeqCategoriaEntrada(2);
        try {
            w->buscaDeParaCategoria();
            ADD_FAILURE() << "o IPI passou";
        } catch (const platform::db::Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("IPI"))) << e.message().toStdString();
        }
        // The row being built, unposted, with the ICMS step's code.
        EXPECT_EQ(txt(w->RxMemoryData(), "IcmsPara"), QStringLiteral("000"));
        EXPECT_EQ(botao->isHidden(), c.ocultoDepois);
    }
}

// Rule W's company warehouses, with the material's own warehouse closed (inactive): the
// second window takes the active warehouses for one row's material and any warehouse when it
// refreshes all rows; the third takes any for the direct orders and the active ones without
// orders, on both roads.
TEST_F(SegundaJanela, AlmoxarifadosDaEmpresaPorLinhaEPorTodas)
{
    fornecedorVendeTresMateriais(conn());
    ordem(9661, 1002, 500, "4203");
    conn().execute(QStringLiteral("UPDATE korva_mat.ordem_compra SET direta = 1 WHERE numero_ordem_compra = 9661"));
    // The box's own warehouse 3 is closed; it is stocked in 1 (company 1) and 2 (company 2) too.
    conn().execute(QStringLiteral("UPDATE korva_mat.almoxarifado SET ativo = 0 WHERE codigo_almoxarifado = 3"));
    const struct {
        const char* nome;
        bool segunda;
        QString ordens;
        double linha, todas;   // the warehouse the material step gives, then the refresh of all rows
    } casos[] = {
        {"segunda, sem ordens", true, {}, 1, 3},
        {"terceira, sem ordens", false, {}, 1, 1},
        {"segunda, ordem direta", true, QStringLiteral("2026/9661"), 0, 3},
        {"terceira, ordem direta", false, QStringLiteral("2026/9661"), 3, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString texto = xt::nfe(9508, {tresItens()[1]}, {});
        std::unique_ptr<NucleoDePara> w;
        if (c.segunda)
            w = abre(comoV310(texto), QStringLiteral("NFE"), true, antesDasRegras);
        else
            w = abre<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo>(texto, QStringLiteral("NFE"), true, antesDasRegras);
        w->component<platform::ui::Memo>(QStringLiteral("Memo_OrdemCompra"))->setPlainText(c.ordens);
        w->DefineCategoria(QStringLiteral("2"));
        platform::db::MemTable& g = w->RxMemoryData();
        ASSERT_EQ(g.recordCount(), 1);
        g.first();
        EXPECT_EQ(txt(g, "ProdutoPara"), QStringLiteral("1002"));
        EXPECT_DOUBLE_EQ(num(g, "CodigoAlmoxarifado"), c.linha);
        w->atualizaDadosMateriais();
        EXPECT_DOUBLE_EQ(num(g, "CodigoAlmoxarifado"), c.todas);
    }
}

TEST_F(SegundaJanela, GravaNFe310AbertaComItensTitulosEXmlEDepoisDoCommitMoveOArquivo)
{
    fornecedorVendeTresMateriais(conn());
    const QDate hoje = QDate::currentDate();
    QString texto = comoV310(
        xt::nfe(9510, tresItens(), {{QStringLiteral("002"), hoje.addDays(60), 690}, {QStringLiteral("001"), hoje.addDays(30), 600}}));
    // A document of 5,000 characters or more is stored whole, as received.
    texto.replace(QStringLiteral("<transp>"), QStringLiteral("<transp>") + QString(6000, u' '));
    auto w = mapeia(texto, QStringLiteral("NFE"), 2, hoje);
    ASSERT_EQ(w->RxMemoryData().recordCount(), 3);
    int chamadas = 0;
    bool comprometida = false;
    w->AposGravacao = [&] {
        ++chamadas;
        comprometida = !db().inTransaction() && notas() > 0
                       && valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada WHERE nota_entrada = 9510")).toInt() == 1;
    };
    w->B_GravaClick();
    EXPECT_EQ(chamadas, 1);
    EXPECT_TRUE(comprometida);
    const double s = w->Resultado().sequencial;
    ASSERT_GT(s, 0);
    const QString n = QString::number(qlonglong(s));
    // The invoice stays open for the editor: no close, no tax rows.
    EXPECT_EQ(valor(QStringLiteral("SELECT especie || '/' || situacao || '/' || importada || '/' || total_produtos FROM"
                                   " korva_mat.nota_entrada WHERE sequencial_nota_entrada = ") + n).toString(),
              QStringLiteral("NFe/A/1/1290"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = ") + n).toInt(), 3);
    // The unit costs are those of this invoice's items: the cattle's credited taxes come off
    // its 10.00 a unit.
    EXPECT_TRUE(w->geraCustoMedio());
    const double unitario = valor(QStringLiteral("SELECT valor_unitario FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = ") + n
                                  + QStringLiteral(" AND quantidade_conversao = 100"))
                                .toDouble();
    EXPECT_GT(unitario, 0);
    EXPECT_LT(unitario, 10);
    EXPECT_EQ(valor(QStringLiteral("SELECT arquivo_xml FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = ") + n).toString(),
              texto);
    EXPECT_EQ(valor(QStringLiteral("SELECT numero_titulo FROM korva_fin.titulo_pagar WHERE sequencial_nota_entrada = ") + n
                    + QStringLiteral(" AND valor = 600")).toString(),
              QStringLiteral("9510-1"));
    EXPECT_EQ(valor(QStringLiteral("SELECT numero_titulo FROM korva_fin.titulo_pagar WHERE sequencial_nota_entrada = ") + n
                    + QStringLiteral(" AND valor = 690")).toString(),
              QStringLiteral("9510-2"));
    EXPECT_FALSE(db().inTransaction());
}

// Every memory of a category by its supplier's code: an IPI code padded to three digits, an
// empty IPI or ICMS code under its default, no PIS/COFINS memory without a code; the unit
// conversions of the rows that give a factor.
TEST_F(SegundaJanela, MemoriasEConversoesDaGravacao)
{
    fornecedorVendeTresMateriais(conn());
    std::vector<xt::ItemNFe> itens = tresItens();
    QString texto = comoV310(xt::nfe(9511, itens, {}));
    texto.replace(texto.indexOf(QStringLiteral("<IPINT><CST>53</CST></IPINT>")), 28,
                  QStringLiteral("<IPITrib><CST>50</CST><vBC>1000.00</vBC><pIPI>0.00</pIPI><vIPI>0.00</vIPI></IPITrib>"));
    // The box has no ICMS group and no PIS/COFINS; the salt no IPI group.
    const int caixa = texto.indexOf(QStringLiteral("SUP-7302"));
    const int icmsCaixa = texto.indexOf(QStringLiteral("<ICMS>"), caixa);
    texto.remove(icmsCaixa, texto.indexOf(QStringLiteral("</ICMS>"), icmsCaixa) + 7 - icmsCaixa);
    const int pisCaixa = texto.indexOf(QStringLiteral("<PIS>"), caixa);
    texto.remove(pisCaixa, texto.indexOf(QStringLiteral("</COFINS>"), pisCaixa) + 9 - pisCaixa);
    const int sal = texto.indexOf(QStringLiteral("SUP-7303"));
    const int ipiSal = texto.indexOf(QStringLiteral("<IPI>"), sal);
    texto.remove(ipiSal, texto.indexOf(QStringLiteral("</IPI>"), ipiSal) + 6 - ipiSal);
    auto w = mapeia(texto, QStringLiteral("NFE"), 2, antesDasRegras);
    platform::db::MemTable& g = w->RxMemoryData();
    ASSERT_EQ(g.recordCount(), 3);
    vaiPara(g, 2);
    EXPECT_EQ(txt(g, "IcmsDe"), QString());
    EXPECT_EQ(txt(g, "CofinsDe"), QString());
    vaiPara(g, 3);
    EXPECT_EQ(txt(g, "IpiDe"), QString());
    digita(g, {{"CfopPara", QStringLiteral("1101")}, {"IcmsPara", QStringLiteral("000")}, {"IpiPara", QStringLiteral("003")},
               {"CofinsPara", QStringLiteral("70")}});
    // The cattle's unit "KG" with a factor, the box's "UN" without one.
    vaiPara(g, 1);
    g.edit();
    g[QStringLiteral("FatorConversao")].setAsFloat(1);
    g.post();
    vaiPara(g, 2);
    g.edit();
    g[QStringLiteral("FatorConversao")].clear();
    g.post();
    const int conversoes = valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.material_unidade_compra")).toInt();
    ASSERT_GT(w->Grava().sequencial, 0);
    const auto memoria = [&](const char* tabela, const char* de, const char* para, const QString& codigo) {
        return valor(QStringLiteral("SELECT MAX(%3) FROM korva_mat.%1 WHERE sequencial_categoria_entrada = 2 AND %2 = :1")
                         .arg(QString::fromLatin1(tabela), QString::fromLatin1(de), QString::fromLatin1(para)),
                     {codigo})
            .toString();
    };
    EXPECT_EQ(memoria("depara_situacao_tributaria_ipi", "codigo_situacao_ipi_de", "codigo_situacao_ipi_para", QStringLiteral("050")),
              QStringLiteral("003"));
    EXPECT_EQ(memoria("depara_situacao_tributaria_ipi", "codigo_situacao_ipi_de", "codigo_situacao_ipi_para", QStringLiteral("049")),
              QStringLiteral("003"));
    EXPECT_EQ(memoria("depara_situacao_tributaria", "codigo_st_de", "codigo_st_para", QStringLiteral("000")), QStringLiteral("000"));
    EXPECT_EQ(memoria("depara_st_pis_cofins", "codigo_st_pis_cofins_de", "codigo_st_pis_cofins_para", QStringLiteral("01")),
              QStringLiteral("70"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.depara_st_pis_cofins WHERE sequencial_categoria_entrada = 2"
                                   " AND codigo_st_pis_cofins_de IS NULL OR codigo_st_pis_cofins_de = ''"))
                  .toInt(),
              0);
    // The cattle's KG is its stock unit already (nothing new); the box's UN came without factor.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.material_unidade_compra")).toInt(), conversoes);
}

// Rows of the same document CFOP mapped to different ones: the memory keeps the PARA of the
// row the save walks last (the rows by material).
TEST_F(SegundaJanela, MemoriaDoCfopFicaComOParaDaUltimaLinha)
{
    fornecedorVendeTresMateriais(conn());
    auto w = mapeia(comoV310(xt::nfe(9512, tresItens(), {})), QStringLiteral("NFE"), 2, antesDasRegras);
    platform::db::MemTable& g = w->RxMemoryData();
    ASSERT_EQ(g.recordCount(), 3);
    digita(g, {{"CfopPara", QStringLiteral("1101")}, {"IcmsPara", QStringLiteral("000")}, {"IpiPara", QStringLiteral("003")},
               {"CofinsPara", QStringLiteral("70")}});
    QString ultimo;
    double maior = -1;
    for (g.first(); !g.eof(); g.next())
        if (num(g, "ProdutoPara") > maior) {
            maior = num(g, "ProdutoPara");
            ultimo = QString::number(g[QStringLiteral("id_item")].asInteger());
        }
    digita(g, {{"CfopPara", QStringLiteral("1102")}}, {ultimo.toInt()});
    ASSERT_GT(w->Grava().sequencial, 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT MAX(codigo_natureza_operacao_para) FROM korva_mat.depara_natureza_operacao"
                                   " WHERE sequencial_categoria_entrada = 2 AND codigo_natureza_operacao_de = '5101'"))
                  .toString(),
              QStringLiteral("1102"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.depara_natureza_operacao"
                                   " WHERE sequencial_categoria_entrada = 2 AND codigo_natureza_operacao_de = '5101'"))
                  .toInt(),
              1);
}

// Each item carries its quantity in the material's unit (the box's 2 packs of 25 are 50) and
// the company's ICMS code in both situation columns.
TEST_F(SegundaJanela, ItemGuardaQuantidadeConvertidaESituacaoDoIcms)
{
    fornecedorVendeTresMateriais(conn());
    // The material's flag of IPI in the ICMS base does not reach the item (written as 0).
    conn().execute(QStringLiteral("UPDATE korva_mat.material SET destaca_ipi_base_calculo_icms = 1 WHERE codigo_material = 1002"));
    std::vector<xt::ItemNFe> itens = tresItens();
    itens[1].uCom = QStringLiteral("PCT");
    itens[1].qCom = 2;
    itens[1].vUnCom = 100;
    auto w = mapeia(comoV310(xt::nfe(9512, itens, {})), QStringLiteral("NFE"), 2, antesDasRegras);
    const struct {
        int item, material;
        const char* icms;
        double quantidade;
    } casos[] = {{1, 1001, "000", 100}, {2, 1002, "051", 50}, {3, 1003, "010", 30}};
    for (const auto& c : casos)
        digita(w->RxMemoryData(), {{"IcmsPara", QString::fromLatin1(c.icms)}}, {c.item});
    const double s = w->Grava().sequencial;
    ASSERT_GT(s, 0);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.material);
        const QString coluna = QStringLiteral("SELECT %1 FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"
                                              " AND codigo_material = :2");
        const QVariant quantidade = valor(coluna.arg(QStringLiteral("quantidade")), {s, c.material});
        EXPECT_FALSE(quantidade.isNull());
        EXPECT_DOUBLE_EQ(quantidade.toDouble(), c.quantidade);
        EXPECT_EQ(valor(coluna.arg(QStringLiteral("situacao_tributaria_icms")), {s, c.material}).toString(), QString::fromLatin1(c.icms));
        EXPECT_EQ(valor(coluna.arg(QStringLiteral("destaca_ipi_base_calculo_icms")), {s, c.material}).toInt(), 0);
    }
}

// The "Agrupar Qtde*" box: ticked rows give the item's quantities without adding them and
// no codes; unticked rows add up and give the codes of the last one.
TEST_F(SegundaJanela, AgruparQtdeNaJuncaoDasLinhasDeUmMaterial)
{
    struct Caso {
        const char* nome;
        bool primeiraMarcada, segundaMarcada;
        double quantidade;     // QUANTIDADE_CONVERSAO of the item
        const char* cfop;      // CODIGO_NATUREZA_OPERACAO ("" NULL)
    };
    const Caso casos[] = {
        {"nenhuma marcada", false, false, 100 + 40, "1101"},
        {"so a segunda marcada", false, true, 40, "1101"},
        {"as duas marcadas", true, true, 40, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conn().startTransaction();
        std::vector<xt::ItemNFe> itens(2);
        itens[1].qCom = 40;
        auto w = mapeia(comoV310(xt::nfe(9520, itens, {})), QStringLiteral("NFE"), 1, antesDasRegras);
        platform::db::MemTable& g = w->RxMemoryData();
        ASSERT_EQ(g.recordCount(), 2);
        digita(g, {{"IpiPara", QStringLiteral("002")}});
        vaiPara(g, 1);
        g.edit();
        g[QStringLiteral("AgruparMaterial")].setAsString(c.primeiraMarcada ? QStringLiteral("1") : QStringLiteral("0"));
        g.post();
        vaiPara(g, 2);
        g.edit();
        g[QStringLiteral("AgruparMaterial")].setAsString(c.segundaMarcada ? QStringLiteral("1") : QStringLiteral("0"));
        g.post();
        const double s = w->Grava().sequencial;
        ASSERT_GT(s, 0);
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"), {s}).toInt(), 1);
        EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT quantidade_conversao FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"),
                               {s})
                             .toDouble(),
                         c.quantidade);
        EXPECT_EQ(valor(QStringLiteral("SELECT NVL(TO_CHAR(codigo_natureza_operacao), '') FROM korva_mat.item_entrada"
                                       " WHERE sequencial_nota_entrada = :1"),
                        {s})
                      .toString(),
                  QString::fromLatin1(c.cfop));
        // The value always adds up.
        EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT valor_mercadoria FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"),
                               {s})
                             .toDouble(),
                         1400);
        conn().rollback();
    }
}

// A CT-e 2.00 of two components without import parameter: each item is taxed on its own
// share of the CT-e's ICMS base, not on the whole document's total.
TEST_F(SegundaJanela, CTe200CadaItemComSuaPropriaBase)
{
    const QString texto = comoCTe200(
        xt::cte(QStringLiteral("3.00"), 8501, 400, {{QStringLiteral("FRETE PESO"), 300}, {QStringLiteral("PEDAGIO"), 100}}));
    auto w = mapeia(texto, QStringLiteral("CTE"), 3, antesDasRegras);
    platform::db::MemTable& g = w->RxMemoryData();
    ASSERT_EQ(g.recordCount(), 2);
    vaiPara(g, 0);
    EXPECT_DOUBLE_EQ(num(g, "BaseCalculoIcms"), 300);
    EXPECT_EQ(txt(g, "IpiDe"), QString());     // the first component without parameter: no IPI code yet
    vaiPara(g, 1);
    EXPECT_DOUBLE_EQ(num(g, "BaseCalculoIcms"), 100);
    digita(g, {{"ProdutoPara", QStringLiteral("1010")}, {"CofinsPara", QStringLiteral("50")}, {"IpiPara", QStringLiteral("003")}});
    w->RxMTitulos().first();
    const double s = w->Grava().sequencial;
    ASSERT_GT(s, 0);
    // One material: one item of both components, its base the sum of their shares.
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT SUM(base_calculo_icms) FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"),
                           {s})
                         .toDouble(),
                     400);
    EXPECT_EQ(valor(QStringLiteral("SELECT especie || '/' || total_produtos || '/' || valor_servico FROM korva_mat.nota_entrada"
                                   " WHERE sequencial_nota_entrada = :1"),
                    {s})
                  .toString(),
              QStringLiteral("CTe/0/400"));
}

// A caller's transaction is joined and never committed; a failure before the commit says
// "Importação não realizada!", writes nothing and moves no file.
TEST_F(SegundaJanela, TransacaoDoChamadorEFalhaAntesDoCommit)
{
    fornecedorVendeTresMateriais(conn());
    const int antes = notas();
    db().startTransaction();
    {
        auto w = mapeia(comoV310(xt::nfe(9530, tresItens(), {})), QStringLiteral("NFE"), 2, QDate::currentDate());
        w->B_GravaClick();
        EXPECT_GT(w->Resultado().sequencial, 0);
        EXPECT_TRUE(db().inTransaction());
    }
    db().rollback();
    EXPECT_EQ(notas(), antes);

    conn().execute(QStringLiteral("UPDATE korva_ven.entidade SET ativa = 0 WHERE id_entidade ="
                                  " (SELECT id_entidade FROM korva_mat.fornecedor WHERE codigo_fornecedor = 101)"));
    auto w = mapeia(comoV310(xt::nfe(9531, tresItens(), {})), QStringLiteral("NFE"), 2, QDate::currentDate());
    bool movido = false;
    w->AposGravacao = [&] { movido = true; };
    try {
        w->B_GravaClick();
        ADD_FAILURE() << "gravou com o fornecedor inativo";
    } catch (const platform::db::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Importação não realizada!\r\rAtenção! Esse Fornecedor encontra-se"
                                                          " inativado")))
            << e.message().toStdString();
    }
    EXPECT_FALSE(movido);
    EXPECT_EQ(notas(), antes);
    EXPECT_FALSE(db().inTransaction());
}

// In a window the user sees, a refusal is an information box and a silent stop; the
// Multi-CTe batch raises it and shows nothing.
TEST_F(SegundaJanela, RecusaEmCaixaNaJanelaVistaELevantadaNoLote)
{
    auto vista = mapeia(comoV310(xt::nfe(9540, tresItens(), {})), QStringLiteral("NFE"), 2, QDate::currentDate(), false);
    vista->component<platform::ui::DateEdit>(QStringLiteral("edt_Data"))->clear();
    korva::test::ui::dialogs().expect(platform::ui::MsgKind::Information, QStringLiteral("9540 - Operação não realizada! Data Entrada"));
    EXPECT_THROW(vista->B_GravaClick(), platform::db::Abort);

    auto lote = mapeia(comoCTe200(xt::cte(QStringLiteral("3.00"), 8540, 350, {{QStringLiteral("FRETE"), 350}})),
                       QStringLiteral("CTE"), 3, QDate::currentDate(), false);
    nota_entrada::IniciaMultiCTeEmLote();   // the list starts the batch once the window is made
    lote->component<platform::ui::DateEdit>(QStringLiteral("edt_Data"))->clear();
    try {
        lote->B_GravaClick();
        ADD_FAILURE() << "gravou sem data";
    } catch (const platform::db::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("8540 - Operação não realizada! Data Entrada"))) << e.message().toStdString();
    }
}

TEST_F(SegundaJanela, CategoriaTrocadaDepoisDoMapeamentoERecusada)
{
    fornecedorVendeTresMateriais(conn());
    auto w = mapeia(comoV310(xt::nfe(9550, tresItens(), {})), QStringLiteral("NFE"), 2, QDate::currentDate());
    w->DefineCategoria(QStringLiteral("1"));
    try {
        w->Grava();
        ADD_FAILURE() << "gravou com outra categoria";
    } catch (const platform::db::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Os itens foram mapeados com a Categoria de Entrada 2"))) << e.message().toStdString();
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada WHERE nota_entrada = 9550")).toInt(), 0);
}

// Only the first accepted category maps the document: a later category changes the label
// alone. One that does not exist is not looked up, and one that records returns leaves the
// category the rows were mapped with (and its row) as they were, so the document typed back
// to that category is saved as the ordinary entry it is.
TEST_F(SegundaJanela, CategoriaPosteriorAoMapeamentoSoMudaADescricao)
{
    fornecedorVendeTresMateriais(conn());
    conn().execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET devolucao = 1 WHERE sequencial_categoria_entrada = 1"));
    auto w = mapeia(comoV310(xt::nfe(9551, tresItens(), {})), QStringLiteral("NFE"), 2, QDate::currentDate());
    ASSERT_EQ(w->RxMemoryData().recordCount(), 3);
    auto* descricao = w->component<platform::ui::Label>(QStringLiteral("lblCategoria"));
    EXPECT_NO_THROW(w->DefineCategoria(QStringLiteral("999")));
    EXPECT_TRUE(descricao->text().isEmpty()) << descricao->text().toStdString();
    w->DefineCategoria(QStringLiteral("1"));
    EXPECT_EQ(descricao->text(),
              valor(QStringLiteral("SELECT nome_categoria FROM korva_mat.categoria_nota_entrada WHERE sequencial_categoria_entrada = 1"))
                  .toString());
    EXPECT_EQ(w->SeqCategoriaEntrada().toInt(), 2);
    EXPECT_EQ(w->RxMemoryData().recordCount(), 3);
    w->DefineCategoria(QStringLiteral("2"));
    const double s = w->Grava().sequencial;
    ASSERT_GT(s, 0);
    const QString chave = QString::number(qlonglong(s));
    EXPECT_EQ(valor(QStringLiteral("SELECT sequencial_categoria_entrada FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = ")
                    + chave)
                  .toInt(),
              2);
    EXPECT_FALSE(
        valor(QStringLiteral("SELECT codigo_fornecedor FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = ") + chave).isNull());
    EXPECT_TRUE(valor(QStringLiteral("SELECT codigo_cliente FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = ") + chave).isNull());
}

// The hand-over to the list window the user works in: the list is prepared again as when it
// is shown (back on its first tab), then put on the new invoice under the company chosen in
// it, where the editor opens. An unseen import (the Multi-CTe batch) leaves the list's tab.
TEST_F(SegundaJanela, EntregaNaListaPreparadaComoAoMostrarENaSuaEmpresa)
{
    fornecedorVendeTresMateriais(conn());
    auto lista = std::make_unique<TF_Nota_Entrada_Novo>(nullptr);
    TF_Nota_Entrada_Novo* antes = F_Nota_Entrada_Novo;
    F_Nota_Entrada_Novo = lista.get();
    struct Restaura {
        TF_Nota_Entrada_Novo* antes;
        ~Restaura() { F_Nota_Entrada_Novo = antes; }
    } restaura{antes};
    auto* abas = lista->component<platform::ui::PageControl>("pgPrincipal");
    abas->setActivePage(lista->component<platform::ui::TabSheet>("tsImportacaoXML"));
    ASSERT_NE(abas->activePageIndex(), 0);

    const int aba = abas->activePageIndex();
    auto lote = mapeia(comoCTe200(xt::cte(QStringLiteral("3.00"), 8597, 350, {{QStringLiteral("FRETE"), 350}})),
                       QStringLiteral("CTE"), 3, QDate::currentDate());
    lote->B_GravaClick();
    ASSERT_GT(lote->Resultado().sequencial, 0);
    EXPECT_EQ(abas->activePageIndex(), aba);

    auto w = mapeia(comoV310(xt::nfe(9597, tresItens(), {})), QStringLiteral("NFE"), 2, QDate::currentDate(), false);
    korva::test::ui::dialogs().expect(platform::ui::MsgKind::Information, QStringLiteral("Documento 9597 - Dados Importados com sucesso."));
    platform::db::Query& q = lista->Q_Nota_Entrada();
    double naLista = 0;
    korva::test::ui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](platform::ui::Form&) {
        EXPECT_EQ(abas->activePageIndex(), 0);
        EXPECT_DOUBLE_EQ(q.paramByName(QStringLiteral("CODIGO_EMPRESA")).asFloat(), lista->EmpresaSelecionada());
        EXPECT_EQ(q.recordCount(), 1);
        naLista = q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat();
        return platform::ui::ModalResult::Cancel;
    });
    w->B_GravaClick();
    ASSERT_GT(w->Resultado().sequencial, 0);
    EXPECT_DOUBLE_EQ(naLista, w->Resultado().sequencial);
}

// The window makes its rule viewer once: every click of "Visualizar Regras de Impostos" shows
// that one viewer with the current item's rule ids.
TEST_F(SegundaJanela, UmVisualizadorDeRegrasPorJanela)
{
    auto w = mapeia(comoV310(xt::nfe(9598, {xt::ItemNFe{}}, {})), QStringLiteral("NFE"), 2, antesDasRegras);
    platform::db::MemTable& g = w->RxMemoryData();
    ASSERT_EQ(g.recordCount(), 1);
    QPointer<platform::ui::Form> mostrado;
    int outros = 0;
    std::vector<double> ids;
    const auto regras = [&](double icms, double ipi, double pis) {
        korva::test::ui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Item_RegrasImposto"), [&](platform::ui::Form& f) {
            if (mostrado && mostrado.data() != &f)
                ++outros;
            mostrado = &f;
            const auto& v = static_cast<TF_Nota_Entrada_Detalhe_Item_RegrasImposto&>(f);
            ids.insert(ids.end(), {v.vID_ParametroICMS(), v.vID_ParametroIPI(), v.vID_ParametroPISCOFINS()});
            return platform::ui::ModalResult::Ok;
        });
        g.first();
        g.edit();
        g[QStringLiteral("id_parametro_imp_ent_ICMS")].setAsFloat(icms);
        g[QStringLiteral("id_parametro_imp_ent_IPI")].setAsFloat(ipi);
        g[QStringLiteral("id_parametro_imp_ent_PISCOFINS")].setAsFloat(pis);
        g.post();
        w->btnVisualizaRegrasImpostosClick();
    };
    regras(7, 8, 9);
    ASSERT_FALSE(mostrado.isNull()) << "o visualizador não ficou com a janela";
    regras(11, 12, 13);
    EXPECT_EQ(outros, 0);
    EXPECT_EQ(ids, (std::vector<double>{7, 8, 9, 11, 12, 13}));
}

// The unseen import takes an NF-e 3.10 through this window; the invoice stays open.
// Without a list window there is nobody to take the saved invoice over in the editor: no
// invoice editor is built for it.
TEST_F(SegundaJanela, ImportacaoSemJanelaLevaANFe310AEstaJanela)
{
    fornecedorVendeTresMateriais(conn());
    // Shown before its entry date, as on the window's road, the window maps by the category's
    // tables (no entry-tax rules): the office maps the box's and the salt's ICMS.
    for (const char* cst : {"020", "060"})
        conn().execute(QStringLiteral("INSERT INTO korva_mat.depara_situacao_tributaria (id_depara_st, sequencial_categoria_entrada,"
                                      " codigo_st_de, codigo_st_para) VALUES (korva_mat.sq_depara_situacao_tributaria.NEXTVAL, 2, :1, :1)"),
                       {QString::fromLatin1(cst)});
    korva::test::ui::JanelasConstruidas editores(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"));
    const auto r = xml_import::ImportaDocumento(comoV310(xt::nfe(9560, tresItens(), {})), 1, 2);
    ASSERT_TRUE(r.erros.isEmpty()) << r.erros.join(u'\n').toStdString();
    EXPECT_GT(r.sequencial, 0);
    EXPECT_EQ(r.situacao, QStringLiteral("A"));
    EXPECT_EQ(editores.quantas(), 0);
}

// The demo's documents of xml-demo/ import in full, each with its category.
TEST_F(SegundaJanela, DocumentosDaDemonstracaoImportam)
{
    const auto documentos = bizdb::demo::documentosXmlSegunda(QDate::currentDate().addDays(-1));
    ASSERT_EQ(documentos.size(), 2u);
    for (const auto& [nome, texto] : documentos) {
        SCOPED_TRACE(nome.toStdString());
        const auto r = xml_import::ImportaDocumento(texto, 1, nome.startsWith(QStringLiteral("nfe")) ? 2 : 3);
        ASSERT_TRUE(r.erros.isEmpty()) << r.erros.join(u'\n').toStdString();
        EXPECT_EQ(r.situacao, QStringLiteral("A"));
    }
}

// Where the grid's rules differ: both windows hold a CT-e to the CFOP rule of the first digit
// of its own CFOP; the second takes the document's unit as written.
TEST_F(SegundaJanela, RegraDoCfopDoCTeEUnidadeComoEscrita)
{
    auto segunda = mapeia(comoCTe200(xt::cte(QStringLiteral("3.00"), 8570, 100, {{QStringLiteral("FRETE"), 100}})),
                          QStringLiteral("CTE"), 3, antesDasRegras);
    auto terceira = mapeia<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo>(
        xt::cte(QStringLiteral("3.00"), 8571, 100, {{QStringLiteral("FRETE"), 100}}), QStringLiteral("CTE"), 3, antesDasRegras);
    for (NucleoDePara* w : {static_cast<NucleoDePara*>(segunda.get()), static_cast<NucleoDePara*>(terceira.get())}) {
        ASSERT_EQ(w->RxMemoryData().recordCount(), 1);
        w->RxMemoryData().first();
        w->RxMemoryData().edit();
        w->RxMemoryData()[QStringLiteral("CfopDe")].setAsString(QStringLiteral("6353"));
        w->RxMemoryData().post();
        w->defineRegraCfop();
    }
    EXPECT_TRUE(segunda->ExisteRegraNFE());
    EXPECT_TRUE(segunda->SQLRegraCFOPNFE().contains(QStringLiteral("= '2'"))) << segunda->SQLRegraCFOPNFE().toStdString();
    EXPECT_TRUE(terceira->ExisteRegraNFE());
    EXPECT_TRUE(terceira->SQLRegraCFOPNFE().contains(QStringLiteral("= '2'"))) << terceira->SQLRegraCFOPNFE().toStdString();
    EXPECT_NO_THROW(terceira->validaUnidadeMedida(QStringLiteral("un")));
    EXPECT_NO_THROW(segunda->validaUnidadeMedida(QStringLiteral("UN")));
    EXPECT_THROW(segunda->validaUnidadeMedida(QStringLiteral("un")), platform::db::Error);
}

// "Inclui Titulo" on a CT-e the user sees: the third window goes on in the new title's
// supplier cell; the second adds the title and leaves the focus where it was.
TEST_F(SegundaJanela, IncluiTituloDeixaOFocoOndeEstava)
{
    const QString texto = xt::cte(QStringLiteral("3.00"), 8575, 350, {{QStringLiteral("FRETE"), 350}});
    const struct {
        const char* nome;
        std::unique_ptr<NucleoDePara> w;
        bool focoNoTitulo;
    } casos[] = {
        {"segunda", abre(comoCTe200(texto), QStringLiteral("CTE"), false), false},
        {"terceira", abre<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo>(texto, QStringLiteral("CTE"), false), true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        korva::test::ui::showActive(c.w.get());
        auto* categoria = c.w->component<platform::ui::TNumEdit>(QStringLiteral("edt_CategoriaEntrada"));
        auto* g = c.w->component<platform::ui::Grid>(QStringLiteral("cxGrid2DBTableView1"));
        auto* inclui = c.w->component<platform::ui::SpeedButton>(QStringLiteral("sbInserirTitulo"));
        ASSERT_TRUE(inclui->isEnabled());
        categoria->setFocus();
        const int antes = c.w->RxMTitulos().recordCount();
        inclui->click();
        EXPECT_EQ(c.w->RxMTitulos().recordCount(), antes + 1);
        EXPECT_EQ(txt(c.w->RxMTitulos(), "NumeroDuplicata"), QStringLiteral("0"));
        QWidget* foco = QApplication::focusWidget();
        ASSERT_NE(foco, nullptr);
        if (c.focoNoTitulo) {
            EXPECT_TRUE(foco == g->view() || g->view()->isAncestorOf(foco)) << foco->objectName().toStdString();
            ASSERT_NE(g->focusedColumn(), nullptr);
            EXPECT_EQ(g->focusedColumn()->fieldName, QStringLiteral("Fornecedor"));
        } else {
            EXPECT_TRUE(foco == categoria || categoria->isAncestorOf(foco)) << foco->objectName().toStdString();
        }
        c.w->hide();
    }
}

// A material blocked after the mapping, found by the refresh of all rows: the second window
// tells it in a box "Material" with its number where the user sees it and raises it in any
// unseen import; the third window raises it in the Multi-CTe batch alone. A box clears that
// row's material; a raise leaves the rows as they were.
TEST_F(SegundaJanela, MaterialBloqueadoNaAtualizacaoDeTodasAsLinhas)
{
    fornecedorVendeTresMateriais(conn());
    using Terceira = TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo;
    enum class Modo { Vista, Automatico, Lote };
    const struct {
        const char* nome;
        bool segunda;
        Modo modo;
        bool caixa;
        QString texto;
    } casos[] = {
        {"segunda vista", true, Modo::Vista, true, QStringLiteral("9610 - Material não existe ou está bloqueado!")},
        {"segunda sem janela", true, Modo::Automatico, false, QStringLiteral("9610 - Material não existe ou está bloqueado!")},
        {"segunda no lote", true, Modo::Lote, false, QStringLiteral("9610 - Material não existe ou está bloqueado!")},
        {"terceira vista", false, Modo::Vista, true, QStringLiteral("Material não existe ou está bloqueado!")},
        {"terceira sem janela", false, Modo::Automatico, true, QStringLiteral("Material não existe ou está bloqueado!")},
        {"terceira no lote", false, Modo::Lote, false, QStringLiteral("Material não existe ou está bloqueado!")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        nota_entrada::ReiniciaModos();
        conn().execute(QStringLiteral("UPDATE korva_mat.material SET situacao = 'D' WHERE codigo_material = 1003"));
        const QString texto = xt::nfe(9610, tresItens(), {});
        const bool automatico = c.modo == Modo::Automatico;
        std::unique_ptr<NucleoDePara> w;
        if (c.segunda)
            w = mapeia(comoV310(texto), QStringLiteral("NFE"), 2, QDate::currentDate(), automatico);
        else
            w = mapeia<Terceira>(texto, QStringLiteral("NFE"), 2, QDate::currentDate(), automatico);
        platform::db::MemTable& g = w->RxMemoryData();
        const auto linha = [&g](const char* material) {
            return g.locate(QStringLiteral("ProdutoPara"), std::vector<QVariant>{QVariant(QString::fromLatin1(material))});
        };
        ASSERT_TRUE(linha("1003"));
        ASSERT_TRUE(linha("1002"));
        conn().execute(QStringLiteral("UPDATE korva_mat.material SET situacao = 'B' WHERE codigo_material = 1003"));
        if (c.modo == Modo::Lote)
            nota_entrada::IniciaMultiCTeEmLote();
        if (c.caixa) {
            korva::test::ui::dialogs().expect(platform::ui::MsgKind::Information, c.texto);
            EXPECT_NO_THROW(w->atualizaDadosMateriais());
            ASSERT_FALSE(korva::test::ui::dialogs().calls().empty());
            EXPECT_EQ(korva::test::ui::dialogs().calls().back().caption, QStringLiteral("Material"));
            EXPECT_EQ(txt(g, "ProdutoPara"), QStringLiteral("1002"));   // back on the row it started on
            EXPECT_FALSE(linha("1003"));   // the blocked row's material cleared
        } else {
            try {
                w->atualizaDadosMateriais();
                ADD_FAILURE() << "atualizou com o material bloqueado";
            } catch (const platform::db::Error& e) {
                EXPECT_EQ(e.message(), c.texto);
            }
            EXPECT_TRUE(linha("1003"));
        }
    }
}

// The window's messages as the user sees them: the field checks in a box of their caption
// with the document's number before them; the CFOP's as they are, in a warning.
TEST_F(SegundaJanela, AvisosDosCamposComNumeroNaCaixaDeSeuTitulo)
{
    using platform::ui::MsgKind;
    const QDate hoje = QDate::currentDate();
    auto w = mapeia(comoV310(xt::nfe(9590, {xt::ItemNFe{}}, {{QStringLiteral("001"), hoje.addDays(30), 1000}})),
                    QStringLiteral("NFE"), 2, antesDasRegras, false);
    platform::db::MemTable& g = w->RxMemoryData();
    ASSERT_EQ(g.recordCount(), 1);
    // A category is looked up only until the rows are mapped: the same document shown anew.
    auto semCategoria = abre(comoV310(xt::nfe(9590, {xt::ItemNFe{}}, {{QStringLiteral("001"), hoje.addDays(30), 1000}})),
                             QStringLiteral("NFE"), false, antesDasRegras);
    const auto celula = [](platform::db::MemTable& t, const char* coluna, const QString& v) {
        return [&t, coluna, v] {
            if (t.isEmpty())
                t.append();
            else
                t.edit();
            t[QString::fromLatin1(coluna)].setAsString(v);
        };
    };
    const struct {
        const char* nome;
        std::function<void()> acao;
        MsgKind tipo;
        QString texto, titulo;
    } casos[] = {
        {"ICMS", celula(g, "IcmsPara", QStringLiteral("X9")), MsgKind::Information, QStringLiteral("9590 - ICMS inválido."),
         QStringLiteral("ICMS")},
        {"IPI", celula(g, "IpiPara", QStringLiteral("X9")), MsgKind::Information, QStringLiteral("9590 - IPI inválido."),
         QStringLiteral("IPI")},
        {"PIS/COFINS", celula(g, "CofinsPara", QStringLiteral("X9")), MsgKind::Information,
         QStringLiteral("9590 - PIS/Cofins inválido."), QStringLiteral("PIS/Cofins")},
        {"material", celula(g, "ProdutoPara", QStringLiteral("999999")), MsgKind::Information,
         QStringLiteral("9590 - Material não existe ou está bloqueado!"), QStringLiteral("Material")},
        {"CFOP de outra direção", celula(g, "CfopPara", QStringLiteral("2102")), MsgKind::Warning,
         QStringLiteral("O CFOP informado 2102 está inválido para esta operação! Somente é permitido gravar CFOP de Entrada"
                        " para utilização Dentro do Estado! Por favor, verifique!"),
         QString()},
        {"CFOP não cadastrado", celula(g, "CfopPara", QStringLiteral("1999")), MsgKind::Warning,
         QStringLiteral("CFOP Inválido, ou não cadastrado!"), QString()},
        {"fornecedor do título", celula(w->RxMTitulos(), "Fornecedor", QStringLiteral("999999")), MsgKind::Information,
         QStringLiteral("9590 - Fornecedor não existe!"), QStringLiteral("Títulos")},
        {"conta da distribuição", celula(w->RxMDistribuicaoCusto(), "CodigoContaContabil", QStringLiteral("99999")),
         MsgKind::Information, QStringLiteral("9590 - Conta Contábil não existe!"), QStringLiteral("Distribuição de Custo")},
        {"objeto de custo", celula(w->RxMDistribuicaoCusto(), "CodigoObjetoCusto", QStringLiteral("99999")), MsgKind::Information,
         QStringLiteral("9590 - Objeto de Custo não existe!"), QStringLiteral("Distribuição de Custo")},
        // A distribution row of an account without its value: the text as it is, in an error box.
        {"valor da distribuição",
         [&] {
             platform::db::MemTable& c = w->RxMDistribuicaoCusto();
             c.append();
             c[QStringLiteral("CodigoContaContabil")].setAsFloat(4203);
             c.post();
         },
         MsgKind::Error, QStringLiteral("É necessário informar o Valor! "), QString()},
        {"unidade da gravação", [&] { w->validaUnidadeMedida(QStringLiteral("kg")); }, MsgKind::Information,
         QStringLiteral("9590 - Unidade de Medida informada não existe! Por Favor verifique!"), QStringLiteral("Nota Entrada")},
        {"categoria", [&] { semCategoria->DefineCategoria(QStringLiteral("999")); }, MsgKind::Information,
         QStringLiteral("9590 - Categoria de entrada não cadastrada"), QStringLiteral(".:: Informação ::.")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        korva::test::ui::dialogs().expect(c.tipo, c.texto);
        EXPECT_THROW(c.acao(), platform::db::Abort);
        ASSERT_FALSE(korva::test::ui::dialogs().calls().empty());
        EXPECT_EQ(korva::test::ui::dialogs().calls().back().text, c.texto);
        if (!c.titulo.isEmpty())
            EXPECT_EQ(korva::test::ui::dialogs().calls().back().caption, c.titulo);
        for (platform::db::MemTable* t : {&g, &w->RxMTitulos(), &w->RxMDistribuicaoCusto()})
            if (t->isEditing())
                t->cancel();
    }
    // A missing entry-tax rule: its message in a warning, and the pass stops there.
    auto semRegra = abre(comoV310(xt::nfe(9594, {xt::ItemNFe{}}, {})), QStringLiteral("NFE"), false, QDate::currentDate());
    korva::test::ui::dialogs().expect(MsgKind::Warning,
                                      QStringLiteral("Não foi encontrado uma Regra de impostos de ICMS para entrada desse produto: \r"
                                                     " Produto: "));
    EXPECT_THROW(semRegra->DefineCategoria(QStringLiteral("5")), platform::db::Abort);
}

// The save's messages: the header's checks in a box of ".:: Informação ::." before anything
// is written; a failure inside the transaction raised as "Importação não realizada!" with
// its cause, worded as the window words it.
TEST_F(SegundaJanela, MensagensDaGravacao)
{
    fornecedorVendeTresMateriais(conn());
    const QDate hoje = QDate::currentDate();
    auto w = mapeia(comoV310(xt::nfe(9591, tresItens(), {{QStringLiteral("001"), hoje.addDays(30), 1290}})),
                    QStringLiteral("NFE"), 2, hoje, false);
    w->component<platform::ui::DateEdit>(QStringLiteral("edt_Data"))->clear();
    korva::test::ui::dialogs().expect(platform::ui::MsgKind::Information,
                                      QStringLiteral("9591 - Operação não realizada! Data Entrada deve ser informada"));
    EXPECT_THROW(w->B_GravaClick(), platform::db::Abort);
    EXPECT_EQ(korva::test::ui::dialogs().calls().back().text,
              QStringLiteral("9591 - Operação não realizada! Data Entrada deve ser informada"));
    EXPECT_EQ(korva::test::ui::dialogs().calls().back().caption, QStringLiteral(".:: Informação ::."));
    w->DefineDataEntrada(hoje);

    platform::db::MemTable& g = w->RxMemoryData();
    // The rows in the order of the save's check: a CFOP of three digits on the first one is
    // told before an ICMS left empty on the last one.
    std::vector<std::pair<double, int>> ordem;
    for (g.first(); !g.eof(); g.next())
        ordem.emplace_back(num(g, "ProdutoPara"), int(g[QStringLiteral("id_item")].asInteger()));
    std::sort(ordem.begin(), ordem.end());
    ASSERT_EQ(ordem.size(), 3u);
    vaiPara(g, ordem.front().second);
    const QString cfop = txt(g, "CfopPara");
    vaiPara(g, ordem.back().second);
    const QString icms = txt(g, "IcmsPara");
    const auto semChecagem = [&](const QString& cfopPrimeira, const QString& icmsUltima) {
        w->setConfere(false);
        digita(g, {{"CfopPara", cfopPrimeira}}, {ordem.front().second});
        digita(g, {{"IcmsPara", icmsUltima}}, {ordem.back().second});
        w->setConfere(true);
    };
    const struct {
        const char* nome;
        std::function<void()> prepara, desfaz;
        QString causa;
    } casos[] = {
        {"CFOP de três dígitos, na passagem das linhas",
         [&] { semChecagem(QStringLiteral("110"), QString()); },
         [&] { semChecagem(cfop, icms); },
         QStringLiteral("9591 - O Campo CFOP Para 110 não pode ser menor que 4 dígitos.")},
        {"títulos que não somam o documento",
         [&] { w->RxMTitulos().first(); w->RxMTitulos().edit(); w->RxMTitulos()[QStringLiteral("Valor")].setAsFloat(1289.60); w->RxMTitulos().post(); },
         [&] { w->RxMTitulos().first(); w->RxMTitulos().edit(); w->RxMTitulos()[QStringLiteral("Valor")].setAsFloat(1290); w->RxMTitulos().post(); },
         QStringLiteral("9591 - Valor dos Títulos não confere com os itens da nota.")},
        {"item sem quantidade",
         [&] { digita(g, {{"QuantidadeConvertida", QStringLiteral("0")}}, {2}); },
         [&] { digita(g, {{"QuantidadeConvertida", QStringLiteral("50")}}, {2}); },
         QStringLiteral("9591 - Atenção! Existem itens sem quantidade informada!\r\nPara gravar o item é necessário que a quantidade"
                        " esteja preenchida! Por Favor Verifique os itens!")},
        {"fornecedor inativo",
         [&] { conn().execute(QStringLiteral("UPDATE korva_ven.entidade SET ativa = 0 WHERE id_entidade ="
                                             " (SELECT id_entidade FROM korva_mat.fornecedor WHERE codigo_fornecedor = 101)")); },
         [&] { conn().execute(QStringLiteral("UPDATE korva_ven.entidade SET ativa = 1 WHERE id_entidade ="
                                             " (SELECT id_entidade FROM korva_mat.fornecedor WHERE codigo_fornecedor = 101)")); },
         QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        c.prepara();
        try {
            w->B_GravaClick();
            ADD_FAILURE() << "gravou";
        } catch (const platform::db::Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Importação não realizada!\r\r") + c.causa);
        }
        c.desfaz();
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada WHERE nota_entrada = 9591")).toInt(), 0);
    }
}

// The header's dates are checked in their box before anything is written (an entry date of
// today passes); an issuer whose entity is no supplier stops the save inside it.
TEST_F(SegundaJanela, DatasDoCabecalhoEEntidadeSemFornecedor)
{
    fornecedorVendeTresMateriais(conn());
    const QDate hoje = QDate::currentDate();
    auto w = mapeia(comoV310(xt::nfe(9592, tresItens(), {{QStringLiteral("001"), hoje.addDays(30), 1290}})),
                    QStringLiteral("NFE"), 2, hoje, false);
    auto* entrada = w->component<platform::ui::DateEdit>(QStringLiteral("edt_Data"));
    auto* emissao = w->component<platform::ui::DateEdit>(QStringLiteral("edt_DataEmi"));
    const QDate emitida = emissao->date();
    const struct {
        const char* nome;
        std::function<void()> prepara;
        QString texto;
    } datas[] = {
        {"entrada amanha", [&] { entrada->setDate(hoje.addDays(1)); },
         QStringLiteral("9592 - Operação não realizada! Data Entrada não pode ser superior a data atual.")},
        {"emissao vazia", [&] { entrada->setDate(hoje); emissao->clear(); },
         QStringLiteral("9592 - Operação não realizada! Data Emissão não pode ser superior a data atual ou Data Emissão não informada.")},
        {"emissao amanha", [&] { emissao->setDate(hoje.addDays(1)); },
         QStringLiteral("9592 - Operação não realizada! Data Emissão não pode ser superior a data atual ou Data Emissão não informada.")},
    };
    for (const auto& c : datas) {
        SCOPED_TRACE(c.nome);
        c.prepara();
        korva::test::ui::dialogs().expect(platform::ui::MsgKind::Information, c.texto);
        EXPECT_THROW(w->B_GravaClick(), platform::db::Abort);
        ASSERT_FALSE(korva::test::ui::dialogs().calls().empty());
        EXPECT_EQ(korva::test::ui::dialogs().calls().back().text, c.texto);
        EXPECT_EQ(korva::test::ui::dialogs().calls().back().caption, QStringLiteral(".:: Informação ::."));
    }
    emissao->setDate(emitida);
    const double entidade = w->IdEntidade();
    w->setIdEntidade(999999);
    try {
        w->Grava();
        ADD_FAILURE() << "gravou sem fornecedor";
    } catch (const platform::db::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Importação não realizada!\r\r9592 - Atenção! Para notas de entrada a entidade"
                                              " cadastrada deve ser um Fornecedor."));
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada WHERE nota_entrada = 9592")).toInt(), 0);
    w->setIdEntidade(entidade);   // today's entry date and the supplier's entity: written
    EXPECT_GT(w->Grava().sequencial, 0);
}

// A CT-e without its service value (vTPrest) is not entered.
TEST_F(SegundaJanela, CTeSemValorDoServicoNaoEntra)
{
    QString texto = comoCTe200(xt::cte(QStringLiteral("3.00"), 8596, 400, {{QStringLiteral("FRETE"), 400}}));
    texto.replace(QStringLiteral("<vTPrest>400.00</vTPrest>"), QString());
    auto w = mapeia(texto, QStringLiteral("CTE"), 3, QDate::currentDate());
    ASSERT_EQ(w->RxMemoryData().recordCount(), 1);
    try {
        w->Grava();
        ADD_FAILURE() << "gravou sem vTPrest";
    } catch (const platform::db::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Importação não realizada!\r\rO elemento vTPrest do documento não contém um número válido: \"\""));
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada WHERE nota_entrada = 8596")).toInt(), 0);
}

// One distribution row of account 3102 for the material's first item, then the save: written,
// or refused because the distribution does not add up to the material's rows.
template <class W>
void distribuiEGrava(W& w, const QString& material, double distribuido, bool grava)
{
    platform::db::MemTable& d = w.RxMDistribuicaoCusto();
    d.append();
    d[QStringLiteral("ProdutoPara")].setAsString(material);
    d[QStringLiteral("id_item")].setAsInteger(1);
    d[QStringLiteral("CodigoContaContabil")].setAsFloat(3102);
    d[QStringLiteral("Valor")].setAsFloat(distribuido);
    d.post();
    if (grava) {
        EXPECT_GT(w.Grava().sequencial, 0);
        return;
    }
    try {
        w.Grava();
        ADD_FAILURE() << "gravou";
    } catch (const platform::db::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Importação não realizada!\r\rValor da Distribuição Financeira não confere"
                                              " com os itens da nota. Item:")
                                   + material);
    }
}

// The cost-distribution check in whole units, per direct-application material.
TEST_F(SegundaJanela, DistribuicaoConfereEmUnidadesInteiras)
{
    const struct {
        double distribuido;
        bool grava;
    } casos[] = {{1000.00, true}, {1000.49, true}, {998.00, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.distribuido);
        conn().startTransaction();
        auto w = mapeia(comoV310(xt::nfe(9592, {xt::ItemNFe{}}, {})), QStringLiteral("NFE"), 2, QDate::currentDate());
        platform::db::MemTable& g = w->RxMemoryData();
        ASSERT_EQ(g.recordCount(), 1);
        g.first();
        g.edit();
        g[QStringLiteral("AplicacaoDireta")].setAsInteger(1);
        g[QStringLiteral("ProdutoValorLiquido")].setAsFloat(1000.40);
        g.post();
        distribuiEGrava(*w, txt(g, "ProdutoPara"), c.distribuido, c.grava);
        conn().rollback();
    }
}

// The rows of one material are checked from its first direct-application row on, direct or
// not, as the save merges them into one item: the distribution must cover them all.
TEST_F(SegundaJanela, DistribuicaoConfereComAsLinhasDoMaterialAPartirDaDireta)
{
    const struct {
        int direta1, direta2;
        double distribuido;
        bool grava;
    } casos[] = {{1, 0, 1500.00, true}, {1, 0, 1000.00, false}, {0, 1, 500.00, true}, {0, 1, 1500.00, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.direta1 << c.direta2 << " " << c.distribuido);
        conn().startTransaction();
        auto w = mapeia(comoV310(xt::nfe(9594, {xt::ItemNFe{}, xt::ItemNFe{}}, {})), QStringLiteral("NFE"), 2, QDate::currentDate());
        platform::db::MemTable& g = w->RxMemoryData();
        ASSERT_EQ(g.recordCount(), 2);
        const std::pair<int, double> linhas[] = {{c.direta1, 1000.40}, {c.direta2, 500.00}};
        for (int item = 1; item <= 2; ++item) {
            vaiPara(g, item);
            g.edit();
            g[QStringLiteral("AplicacaoDireta")].setAsInteger(linhas[item - 1].first);
            g[QStringLiteral("ProdutoValorLiquido")].setAsFloat(linhas[item - 1].second);
            g.post();
        }
        distribuiEGrava(*w, txt(g, "ProdutoPara"), c.distribuido, c.grava);
        conn().rollback();
    }
}

// One material written two ways that the sort puts apart ("01001" and "1001" around "01002")
// is checked once, with all its rows from the first direct one on, against its whole
// distribution.
TEST_F(SegundaJanela, DistribuicaoDeUmMaterialEscritoDeDuasFormas)
{
    fornecedorVendeTresMateriais(conn());
    std::vector<xt::ItemNFe> itens = tresItens();
    itens.push_back(xt::ItemNFe{});
    auto w = mapeia(comoV310(xt::nfe(9595, itens, {})), QStringLiteral("NFE"), 2, QDate::currentDate());
    platform::db::MemTable& g = w->RxMemoryData();
    ASSERT_EQ(g.recordCount(), 4);
    const struct {
        const char* material;
        int direta;
        double liquido;
    } linhas[] = {{"01001", 1, 1000.40}, {"01001", 0, 100.00}, {"01002", 0, 200.00}, {"1001", 1, 500.00}};
    for (int item = 1; item <= 4; ++item) {
        digita(g, {{"ProdutoPara", QString::fromLatin1(linhas[item - 1].material)}}, {item});
        vaiPara(g, item);
        ASSERT_EQ(txt(g, "ProdutoPara"), QString::fromLatin1(linhas[item - 1].material));
        g.edit();
        g[QStringLiteral("AplicacaoDireta")].setAsInteger(linhas[item - 1].direta);
        g[QStringLiteral("ProdutoValorLiquido")].setAsFloat(linhas[item - 1].liquido);
        g.post();
    }
    platform::db::MemTable& d = w->RxMDistribuicaoCusto();
    d.append();
    d[QStringLiteral("ProdutoPara")].setAsString(QStringLiteral("1001"));
    d[QStringLiteral("id_item")].setAsInteger(1);
    d[QStringLiteral("CodigoContaContabil")].setAsFloat(3102);
    d[QStringLiteral("Valor")].setAsFloat(1600.40);
    d.post();
    EXPECT_GT(w->Grava().sequencial, 0);
}

// Titles are numbered in due-date order, whatever the order they were typed in; an approved
// one is written approved.
TEST_F(SegundaJanela, TitulosPorVencimentoComAprovacao)
{
    auto w = mapeia(comoCTe200(xt::cte(QStringLiteral("3.00"), 8593, 400, {{QStringLiteral("FRETE"), 400}})), QStringLiteral("CTE"),
                    3, QDate::currentDate());
    platform::db::MemTable& t = w->RxMTitulos();
    t.close();
    t.open();
    const QDate hoje = QDate::currentDate();
    const struct {
        double valor;
        QDate vencimento;
        int aprovado;
    } titulos[] = {{250, hoje.addDays(60), 1}, {150, hoje.addDays(30), 0}};
    for (const auto& ti : titulos) {
        t.append();
        t[QStringLiteral("Fornecedor")].setAsFloat(w->codFornec());
        t[QStringLiteral("Valor")].setAsFloat(ti.valor);
        t[QStringLiteral("DataVencimento")].setAsDateTime(QDateTime(ti.vencimento, QTime()));
        t[QStringLiteral("Aprovado")].setAsInteger(ti.aprovado);
        t.post();
    }
    const double s = w->Grava().sequencial;
    ASSERT_GT(s, 0);
    const auto titulo = [&](double v) {
        return valor(QStringLiteral("SELECT numero_titulo || '/' || NVL(situacao_aprovacao, '-') FROM korva_fin.titulo_pagar"
                                    " WHERE sequencial_nota_entrada = :1 AND valor = :2"),
                     {s, v})
            .toString();
    };
    EXPECT_EQ(titulo(150), QStringLiteral("8593-1/N"));
    EXPECT_EQ(titulo(250), QStringLiteral("8593-2/A"));
}

// The titles' local company: the user's for the company, else the company's default for
// payable titles, else the company itself.
TEST_F(SegundaJanela, EmpresaLocalDosTitulos)
{
    fornecedorVendeTresMateriais(conn());
    const struct {
        const char* nome;
        QVariant doUsuario, padrao;
        int esperada;
    } casos[] = {
        {"nenhuma", {}, {}, 1},
        {"a padrão da empresa", {}, 2, 2},
        {"a do usuário antes da padrão", 1, 2, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        conn().startTransaction();
        conn().execute(QStringLiteral("UPDATE korva_fin.parametros SET codigo_empresa_local_tit_pagar = :1 WHERE codigo_empresa = 1"),
                       {c.padrao});
        if (c.doUsuario.isValid())
            conn().execute(QStringLiteral("INSERT INTO korva_fin.parametro_local_cobranca (usuario, codigo_empresa, codigo_empresa_local)"
                                          " VALUES (USER, 1, :1)"),
                           {c.doUsuario});
        const QDate hoje = QDate::currentDate();
        auto w = mapeia(comoV310(xt::nfe(9595, tresItens(), {{QStringLiteral("001"), hoje.addDays(30), 1290}})), QStringLiteral("NFE"), 2,
                        hoje);
        const double s = w->Grava().sequencial;
        ASSERT_GT(s, 0);
        EXPECT_EQ(valor(QStringLiteral("SELECT codigo_empresa_local FROM korva_fin.titulo_pagar WHERE sequencial_nota_entrada = :1"), {s})
                      .toInt(),
                  c.esperada);
        conn().rollback();
    }
}

// A failure after the commit says that the invoice was imported: it stays written.
TEST_F(SegundaJanela, FalhaDepoisDoCommitDizQueANotaFicou)
{
    fornecedorVendeTresMateriais(conn());
    auto w = mapeia(comoV310(xt::nfe(9580, tresItens(), {})), QStringLiteral("NFE"), 2, QDate::currentDate());
    w->AposGravacao = [] { throw platform::db::Error(QStringLiteral("Não foi possível mover o arquivo x.xml para y.")); };
    try {
        w->B_GravaClick();
        ADD_FAILURE() << "a falha depois da gravação não foi dita";
    } catch (const platform::db::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Documento 9580 importado (nota de entrada ")) &&
                    e.message().endsWith(QStringLiteral("mas: Não foi possível mover o arquivo x.xml para y.")))
            << e.message().toStdString();
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada WHERE nota_entrada = 9580")).toInt(), 1);
}

// The box of an NF-e 3.10 with an IPI of 10.00 and a discount of 10.00, for direct
// application over two orders (300 and 100: shares 0.75 and 0.25). The item's net value
// leaves the IPI out (990.00), and so does its cost split, whether proposed when the orders
// are listed or built by the save from the memo: 742.50 and 247.50, which the save's check
// of the distribution accepts and writes.
TEST_F(SegundaJanela, RateioDasOrdensSemIpiConfereComOValorLiquido)
{
    fornecedorVendeTresMateriais(conn());
    ordem(9621, 1002, 300, "4203");
    ordem(9622, 1002, 100, "3102", 11);
    xt::ItemNFe caixa = tresItens()[1];
    caixa.qCom = 250;
    caixa.vDesc = 10;
    caixa.xPed = QStringLiteral("2026/9621");
    caixa.grupoIcms = QStringLiteral("ICMS00");
    caixa.cstIcms = QStringLiteral("00");
    caixa.pRedBC = 0;
    QString texto = comoV310(xt::nfe(9621, {caixa}, {}));
    texto.replace(QStringLiteral("<IPINT><CST>53</CST></IPINT>"),
                  QStringLiteral("<IPITrib><CST>50</CST><vBC>1000.00</vBC><pIPI>1.00</pIPI><vIPI>10.00</vIPI></IPITrib>"));
    const struct {
        const char* nome;
        bool pelaGravacao;   // the proposal removed: the save shares the memo's orders itself
    } casos[] = {{"proposta das ordens listadas", false}, {"rateio da gravação", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        conn().startTransaction();
        auto w = abre(texto, QStringLiteral("NFE"), true, antesDasRegras);
        w->component<platform::ui::Memo>(QStringLiteral("Memo_OrdemCompra"))->setPlainText(QStringLiteral("2026/9622"));
        w->DefineCategoria(QStringLiteral("2"));
        platform::db::MemTable& g = w->RxMemoryData();
        ASSERT_EQ(g.recordCount(), 1);
        digita(g, {{"IpiPara", QStringLiteral("003")}});   // the category maps no IPI "50"
        ASSERT_EQ(g[QStringLiteral("AplicacaoDireta")].asInteger(), 1);
        EXPECT_DOUBLE_EQ(num(g, "ValorIPI"), 10);
        EXPECT_DOUBLE_EQ(num(g, "ProdutoValorLiquido"), 990);
        platform::db::MemTable& d = w->RxMDistribuicaoCusto();
        d.setFiltered(false);
        if (c.pelaGravacao)
            d.emptyTable();
        QStringList partes;
        for (d.first(); !d.eof(); d.next())
            partes << txt(d, "CodigoContaContabil") + u'|' + QString::number(num(d, "Valor"), 'f', 2);
        partes.sort();
        EXPECT_EQ(partes, c.pelaGravacao ? QStringList() : (QStringList{"3102|247.50", "4203|742.50"}));
        const double s = w->Grava().sequencial;
        ASSERT_GT(s, 0);
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.objeto_custo_item_entrada WHERE sequencial_nota_entrada = :1"
                                       " AND codigo_material = 1002 AND ((codigo_empenho = '4203' AND valor = 742.5)"
                                       " OR (codigo_empenho = '3102' AND codigo_objeto_custo = 11 AND valor = 247.5))"),
                        {s})
                      .toInt(),
                  2);
        conn().rollback();
    }
}

// The material and its unit typed into a row: the third window checks both fields (the
// material's direct application shows its distribution box, a unit not registered for the
// material is refused); the second window has no such checks, the row takes both.
TEST_F(SegundaJanela, MaterialEUnidadeDigitadosSemChecagemDosCampos)
{
    fornecedorVendeTresMateriais(conn());
    const struct {
        const char* nome;
        bool segunda;
    } casos[] = {{"segunda", true}, {"terceira", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString texto = xt::nfe(9631, tresItens(), {});
        std::unique_ptr<NucleoDePara> w;
        if (c.segunda)
            w = mapeia(comoV310(texto), QStringLiteral("NFE"), 2, antesDasRegras);
        else
            w = mapeia<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo>(texto, QStringLiteral("NFE"), 2, antesDasRegras);
        platform::db::MemTable& g = w->RxMemoryData();
        auto* caixaDistribuicao = w->component<platform::ui::GroupBox>(QStringLiteral("GBDistribuicao"));
        vaiPara(g, 2);
        caixaDistribuicao->hide();
        digita(g, {{"ProdutoPara", QStringLiteral("1008")}}, {2});   // the gloves, of direct application
        EXPECT_EQ(txt(g, "ProdutoPara"), QStringLiteral("1008"));
        EXPECT_EQ(g[QStringLiteral("AplicacaoDireta")].asInteger(), 1);
        EXPECT_EQ(caixaDistribuicao->isHidden(), c.segunda);
        g.edit();
        if (c.segunda) {
            EXPECT_NO_THROW(g[QStringLiteral("UnidadeMaterial")].setAsString(QStringLiteral("ZZ")));
            EXPECT_EQ(txt(g, "UnidadeMaterial"), QStringLiteral("ZZ"));
        } else {
            try {
                g[QStringLiteral("UnidadeMaterial")].setAsString(QStringLiteral("ZZ"));
                ADD_FAILURE() << "unidade aceita";
            } catch (const platform::db::Error& e) {
                EXPECT_EQ(e.message(), QStringLiteral("Unidade de Medida não cadastrada para este material!"));
            }
        }
        g.cancel();
    }
}

// Automatic entry taxation: the third window decides it again at every change of the entry
// date and when the category is left; the second decides it once, when it is shown, with the
// entry date it has then (an empty one is before any start).
TEST_F(SegundaJanela, ImpostoAutomaticoDecididoSoAoMostrar)
{
    fornecedorVendeTresMateriais(conn());
    const QDate hoje = QDate::currentDate();
    const struct {
        const char* nome;
        bool segunda;
        QDate aoMostrar, depois;
        bool ligado, mapeia;
    } casos[] = {
        {"segunda, a data depois de mostrar", true, {}, hoje, false, true},
        {"terceira, a data depois de mostrar", false, {}, hoje, true, true},
        {"segunda, a data ao mostrar e apagada depois", true, hoje, {}, true, false},
        {"terceira, a data ao mostrar e apagada depois", false, hoje, {}, false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString texto = xt::nfe(9641, tresItens(), {});
        std::unique_ptr<NucleoDePara> w;
        if (c.segunda)
            w = abre(comoV310(texto), QStringLiteral("NFE"), true, c.aoMostrar);
        else
            w = abre<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo>(texto, QStringLiteral("NFE"), true, c.aoMostrar);
        EXPECT_EQ(w->vImpostoEntradaAutomatico(), c.aoMostrar.isValid());
        w->DefineDataEntrada(c.depois);
        auto* regras = w->component<platform::ui::SpeedButton>(QStringLiteral("btnVisualizaRegrasImpostos"));
        EXPECT_EQ(w->vImpostoEntradaAutomatico(), c.ligado);
        EXPECT_EQ(regras->isHidden(), !c.ligado);
        if (!c.mapeia)
            continue;
        w->DefineCategoria(QStringLiteral("2"));
        ASSERT_EQ(w->RxMemoryData().recordCount(), 3);
        EXPECT_EQ(w->vImpostoEntradaAutomatico(), c.ligado);
        EXPECT_EQ(regras->isHidden(), !c.ligado);
        // The rows come from the entry-tax rules only where the switch is on.
        w->RxMemoryData().first();
        EXPECT_EQ(w->RxMemoryData()[QStringLiteral("id_parametro_imp_ent_ICMS")].asFloat() > 0, c.ligado);
    }
}

// The material button of a row: with the typed orders not yet listed (no item carries one)
// a direct-application material lists them and takes its split over them; the box then
// shows the material's rows, codes compared as whole numbers. A material that has rows
// already keeps them.
TEST_F(SegundaJanela, BotaoDoMaterialRateiaPelasOrdensDoMemo)
{
    fornecedorVendeTresMateriais(conn());
    ordem(9651, 1002, 300, "4203");
    ordem(9652, 1002, 100, "3102", 11);
    conn().execute(QStringLiteral("UPDATE korva_mat.material SET aplicacao_direta = 1 WHERE codigo_material = 1002"));
    xt::ItemNFe caixa = tresItens()[1];
    caixa.qCom = 250;
    caixa.vDesc = 10;
    const struct {
        const char* nome;
        QString digitada;    // a distribution row typed before, under this code, for 990.00
        QStringList partes;  // the rows the box shows afterwards
    } casos[] = {
        {"rateio pelas ordens do memo", {}, {"3102|247.50", "4203|742.50"}},
        {"linha digitada como 01002", QStringLiteral("01002"), {"4203|990.00"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto w = abre(comoV310(xt::nfe(9651, {caixa}, {})), QStringLiteral("NFE"), true, antesDasRegras);
        w->component<platform::ui::Memo>(QStringLiteral("Memo_OrdemCompra"))->setPlainText(QStringLiteral("2026/9651\n2026/9652"));
        w->DefineCategoria(QStringLiteral("2"));
        platform::db::MemTable& g = w->RxMemoryData();
        ASSERT_EQ(g.recordCount(), 1);
        g.first();
        platform::db::MemTable& d = w->RxMDistribuicaoCusto();
        d.setFiltered(false);
        ASSERT_TRUE(w->RxMemoryOrdemCompra().isEmpty());
        ASSERT_TRUE(d.isEmpty());
        if (!c.digitada.isEmpty()) {
            d.append();
            d[QStringLiteral("id_item")].setAsInteger(1);
            d[QStringLiteral("ProdutoPara")].setAsString(c.digitada);
            d[QStringLiteral("CodigoContaContabil")].setAsFloat(4203);
            d[QStringLiteral("Valor")].setAsFloat(990);
            d.post();
        }
        auto* caixaDistribuicao = w->component<platform::ui::GroupBox>(QStringLiteral("GBDistribuicao"));
        caixaDistribuicao->hide();
        pesquisaEscolhe(QStringLiteral("1002"));
        w->cxGrid1DBBandedTableView1Column2PropertiesButtonClick();
        EXPECT_EQ(g[QStringLiteral("AplicacaoDireta")].asInteger(), 1);
        EXPECT_EQ(w->RxMemoryOrdemCompra().recordCount(), 2);
        EXPECT_FALSE(caixaDistribuicao->isHidden());
        QStringList partes;
        for (d.first(); !d.eof(); d.next())
            partes << txt(d, "CodigoContaContabil") + u'|' + QString::number(num(d, "Valor"), 'f', 2);
        partes.sort();
        EXPECT_EQ(partes, c.partes);
        if (g.isEditing())
            g.post();
    }
}

// An issuer without entity is told in a box "Importação XML", without the document's number,
// and stops the show silently; a failure of the lookup itself is no missing entity: it goes on
// as raised, untold.
TEST_F(SegundaJanela, EmitenteSemEntidadeAvisaEFalhaDaConsultaSegue)
{
    namespace tui = korva::test::ui;
    tui::dialogs().expect(platform::ui::MsgKind::Information, QStringLiteral("Entidade não cadastrada"));
    EXPECT_THROW(abre(comoV310(xt::nfe(9660, tresItens(), {}, QDate::currentDate(), QStringLiteral("99888777000166"))),
                      QStringLiteral("NFE"), false),
                 platform::db::Abort);
    ASSERT_FALSE(tui::dialogs().calls().empty());
    EXPECT_EQ(tui::dialogs().calls().back().text, QStringLiteral("Entidade não cadastrada"));
    EXPECT_EQ(tui::dialogs().calls().back().caption, QStringLiteral("Importação XML"));

    conn().execute(QStringLiteral("DROP TABLE korva_fin.cliente"));
    const size_t avisos = tui::dialogs().calls().size();
    try {
        abre(comoV310(xt::nfe(9661, tresItens(), {})), QStringLiteral("NFE"), false);
        ADD_FAILURE() << "carregou sem a consulta da entidade";
    } catch (const platform::db::Abort&) {
        ADD_FAILURE() << "a falha da consulta parou em silêncio";
    } catch (const platform::db::Error& e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("Entidade não cadastrada"))) << e.message().toStdString();
    }
    EXPECT_EQ(tui::dialogs().calls().size(), avisos);
}

// The CFOP list of a row without a first-digit rule: the entry operations of the state
// relation of the supplier whose CNPJ (CGC) is the issuer's, whatever its entity's CNPJ says.
TEST_F(SegundaJanela, ListaDeCfopPeloFornecedorDoCnpjDoEmitente)
{
    fornecedorVendeTresMateriais(conn());
    auto w = mapeia(comoV310(xt::nfe(9662, tresItens(), {})), QStringLiteral("NFE"), 2, antesDasRegras);
    platform::db::MemTable& g = w->RxMemoryData();
    g.first();
    g.edit();
    g[QStringLiteral("CfopDe")].setAsString(QString());
    g.post();
    m_pesquisa = std::make_unique<TF_PesquisaGlobal5>(nullptr);
    F_PesquisaGlobal5 = m_pesquisa.get();
    const auto casos = korva::test::xml::casosFornecedorDaCfop(3, 101);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        conn().startTransaction();
        conn().execute(c.banco);
        QStringList codigos;
        korva::test::ui::modal().when(QStringLiteral("F_PesquisaGlobal5"), [&](platform::ui::Form& p) {
            auto& s = static_cast<TF_PesquisaGlobal5&>(p);
            for (s.Query().first(); !s.Query().eof(); s.Query().next())
                codigos << s.Query().field(0).asString();
            return platform::ui::ModalResult::Cancel;
        });
        EXPECT_TRUE(w->retornaPesquisa(1).isEmpty());
        conn().rollback();
        EXPECT_TRUE(codigos.contains(QString::fromLatin1(c.lista))) << codigos.join(u',').toStdString();
        EXPECT_FALSE(codigos.contains(QString::fromLatin1(c.fora))) << codigos.join(u',').toStdString();
    }
}

// The distribution's accounts (kind 8) and cost objects (kind 9) are listed; remittance
// invoices (kind 10) are no list of this window: no dialog, an empty code.
TEST_F(SegundaJanela, PesquisasDeContaEObjetoMasNaoDeRemessa)
{
    fornecedorVendeTresMateriais(conn());
    auto w = mapeia(comoV310(xt::nfe(9663, tresItens(), {})), QStringLiteral("NFE"), 2, antesDasRegras);
    w->RxMemoryData().first();
    m_pesquisa = std::make_unique<TF_PesquisaGlobal5>(nullptr);
    F_PesquisaGlobal5 = m_pesquisa.get();
    for (int tipo : {8, 9, 10}) {
        SCOPED_TRACE(tipo);
        int listas = 0;
        if (tipo != 10)
            korva::test::ui::modal().when(QStringLiteral("F_PesquisaGlobal5"), [&](platform::ui::Form&) {
                ++listas;
                return platform::ui::ModalResult::Cancel;
            });
        EXPECT_TRUE(w->retornaPesquisa(tipo).isEmpty());
        EXPECT_EQ(listas, tipo != 10 ? 1 : 0);
    }
}

// A category that records remittance returns: the window, which lists no remittance
// invoices, keeps the remittance column hidden whenever the category is left.
TEST_F(SegundaJanela, ColunaDeRemessaFicaOcultaNaCategoriaDeRetorno)
{
    fornecedorVendeTresMateriais(conn());
    conn().execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET realizar_apontamento_ret_rem = 1"
                                  " WHERE sequencial_categoria_entrada = 2"));
    auto w = mapeia(comoV310(xt::nfe(9664, tresItens(), {})), QStringLiteral("NFE"), 2, antesDasRegras);
    EXPECT_EQ(w->vRealizaApontamentoRetornoNotaRemessa(), 1);
    for (int vez = 1; vez <= 2; ++vez) {
        EXPECT_FALSE(w->component<platform::ui::Grid>(QStringLiteral("cxGrid1DBBandedTableView1"))
                         ->column(QStringLiteral("NotaRemessa"))
                         ->visible)
            << vez;
        w->edt_CategoriaEntradaExit();
    }
}

// A category that counts boxes and fixes a transport modality: this window has no box column
// and its header takes no modality from the category (it writes none).
TEST_F(SegundaJanela, CategoriaNaoDaColunaDeCaixasNemModalidade)
{
    fornecedorVendeTresMateriais(conn());
    conn().execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET utiliza_quantidade_caixa = 1,"
                                  " id_modalidade_transporte = 1 WHERE sequencial_categoria_entrada = 2"));
    auto w = mapeia(comoV310(xt::nfe(9665, tresItens(), {})), QStringLiteral("NFE"), 2, QDate::currentDate());
    ASSERT_EQ(w->RxMemoryData().recordCount(), 3);
    EXPECT_FALSE(w->component<platform::ui::Grid>(QStringLiteral("cxGrid1DBBandedTableView1"))->column(QStringLiteral("QtdeCxPc"))->visible);
    const double s = w->Grava().sequencial;
    ASSERT_GT(s, 0);
    const QVariant modalidade =
        valor(QStringLiteral("SELECT id_modalidade_transporte FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"), {s});
    EXPECT_TRUE(modalidade.isNull()) << modalidade.toString().toStdString();
}

// The documents a CT-e refers to, in a category that relates them: a paper invoice of model
// 01 that is no producer invoice stays unresolved with its number, series and date; a document
// without key of another model is written with nothing but its ID and the invoice.
TEST_F(SegundaJanela, DocumentoReferenciadoSemChaveDeOutroModeloSoComAIdentificacao)
{
    QString texto = comoCTe200(xt::cte(QStringLiteral("3.00"), 8664, 400, {{QStringLiteral("FRETE"), 400}}));
    ASSERT_TRUE(texto.contains(QStringLiteral("<infDoc></infDoc>")));
    texto.replace(QStringLiteral("<infDoc></infDoc>"),
                  QStringLiteral("<infDoc><infNF><mod>01</mod><serie>1</serie><nDoc>3120</nDoc><dEmi>2026-01-05</dEmi>"
                                 "<vNF>310.00</vNF></infNF><infNF><mod>02</mod><serie>2</serie><nDoc>77</nDoc>"
                                 "<dEmi>2026-01-06</dEmi><vNF>10.00</vNF></infNF></infDoc>"));
    auto w = mapeia(texto, QStringLiteral("CTE"), 3, QDate::currentDate());   // category 3 relates documents
    ASSERT_EQ(w->RxMemoryDocRelacionados().recordCount(), 2);
    const double s = w->Grava().sequencial;
    ASSERT_GT(s, 0);
    const QStringList linhas = korva::test::xml::documentosReferenciadosGravados(conn(), s);
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("I|NF|3120|1|05/01/2026|-|-"), QStringLiteral("-|-|-|-|-|-|-")}));
}

// A CT-e shown again after its category was accepted looks the carrier's plan up for that
// category, by the load's rule: with criterion "S" the last of three 33.33 % instalments of
// 100.00 takes the remainder and only the first is approved; the load names them after the
// issuer, the category's rebuild after the carrier.
TEST_F(SegundaJanela, NovaExibicaoBuscaOPlanoPelaCategoriaAceita)
{
    conn().execute(QStringLiteral("UPDATE korva.config_korva SET utiliza_fechamento_fin_frete = 1"));
    conn().execute(QStringLiteral("UPDATE korva_ven.transportadora SET criterio_aprovacao_parcelas = 'S',"
                                  " razao_social = 'RIO PARDO FRETES' WHERE sequencial_transportadora = 1"));
    conn().execute(QStringLiteral("DELETE FROM korva_ven.transp_parametros_parcelas WHERE id_transp_parametros_regras = 1"));
    for (int parcela : {1, 2, 3})
        conn().execute(QStringLiteral("INSERT INTO korva_ven.transp_parametros_parcelas (id_transp_parametros_regras, numero,"
                                      " percentual, dias_vencimento) VALUES (1, :1, 33.33, :2)"),
                       {parcela, parcela * 30});
    auto w = abre(comoCTe200(xt::cte(QStringLiteral("3.00"), 8665, 100, {{QStringLiteral("FRETE"), 100}})), QStringLiteral("CTE"),
                  true, QDate::currentDate());
    platform::db::MemTable& t = w->RxMTitulos();
    ASSERT_EQ(t.recordCount(), 1);   // no category yet: the CT-e's bill
    w->DefineCategoria(QStringLiteral("3"));
    ASSERT_EQ(t.recordCount(), 3);
    t.first();
    EXPECT_EQ(txt(t, "RazaoSocial"), QStringLiteral("RIO PARDO FRETES"));
    w->FormShow();
    ASSERT_EQ(t.recordCount(), 3);
    t.setIndexFieldNames(QStringLiteral("DataVencimento"));
    QStringList titulos;
    for (t.first(); !t.eof(); t.next())
        titulos << QString::number(num(t, "Valor"), 'f', 2) + u'|' + txt(t, "Aprovado") + u'|' + txt(t, "RazaoSocial");
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("33.33|1|TRANSPORTES RIO PARDO LTDA"), QStringLiteral("33.33|0|TRANSPORTES RIO PARDO LTDA"),
                                    QStringLiteral("33.34|0|TRANSPORTES RIO PARDO LTDA")}));
    EXPECT_FALSE(w->component<platform::ui::SpeedButton>(QStringLiteral("sbInserirTitulo"))->isEnabled());
}

// The header by the category's DEVOLUCAO and the company's document models. In the second
// window a return is a category of DEVOLUCAO 1 only, as its entity check reads it, and a kind
// without a model of its code writes no model; the third takes any value but 0 as a return in
// the header and writes model 0.
struct CabecalhoDevolucao {
    const char* nome;
    bool terceira;
    int devolucao;
    bool modeloCadastrado;
    bool comoFornecedor;
};

class CabecalhoPelaCategoria : public SegundaJanela, public testing::WithParamInterface<CabecalhoDevolucao> {};

TEST_P(CabecalhoPelaCategoria, DevolucaoEModeloDoDocumento)
{
    const CabecalhoDevolucao& c = GetParam();
    const QVariant modelo = xt::categoriaEModelo(conn(), c.devolucao, c.modeloCadastrado);
    ASSERT_FALSE(modelo.isNull());
    const QString texto = xt::nfe(9530 + c.devolucao, {xt::ItemNFe{}}, {});
    std::unique_ptr<NucleoDePara> w;
    if (c.terceira)
        w = mapeia<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo>(texto, QStringLiteral("NFE"), 2, antesDasRegras);
    else
        w = mapeia(comoV310(texto), QStringLiteral("NFE"), 2, antesDasRegras);
    ASSERT_EQ(w->RxMemoryData().recordCount(), 1);
    const auto [cliente, fornecedor] = xt::partesDoEmitente(conn(), w->IdEntidade(), 9530);
    ASSERT_FALSE(fornecedor.isNull());
    if (!c.modeloCadastrado) {
        // An invoice without its model is one the editor never closes: refused before writing.
        const int notas = valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada")).toInt();
        try {
            w->Grava();
            ADD_FAILURE() << "saved without the document's model";
        } catch (const platform::db::Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("O modelo de documento 55 não está cadastrado"))) << e.message().toStdString();
        }
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada")).toInt(), notas);
        return;
    }
    const double s = w->Grava().sequencial;
    ASSERT_GT(s, 0);
    const QString chave = QString::number(qlonglong(s));
    const auto coluna = [&](const char* nome) {
        return valor(QStringLiteral("SELECT %1 FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = ").arg(QString::fromLatin1(nome))
                     + chave);
    };
    if (c.comoFornecedor) {
        EXPECT_EQ(coluna("codigo_fornecedor").toLongLong(), fornecedor.toLongLong());
        EXPECT_TRUE(coluna("codigo_cliente").isNull()) << coluna("codigo_cliente").toString().toStdString();
    } else {
        EXPECT_TRUE(coluna("codigo_fornecedor").isNull()) << coluna("codigo_fornecedor").toString().toStdString();
        if (c.devolucao == 1) {
            EXPECT_EQ(coluna("codigo_cliente").toLongLong(), cliente.toLongLong());
        }
    }
    EXPECT_EQ(coluna("id_modelo_documento_efd").toLongLong(), modelo.toLongLong());
}

INSTANTIATE_TEST_SUITE_P(SegundaJanela, CabecalhoPelaCategoria,
                         testing::Values(CabecalhoDevolucao{"compra", false, 0, true, true},
                                         CabecalhoDevolucao{"devolucao", false, 1, true, false},
                                         CabecalhoDevolucao{"outroValorSemModelo", false, 2, false, true},
                                         CabecalhoDevolucao{"terceiraOutroValorSemModelo", true, 2, false, false}),
                         [](const auto& info) { return std::string(info.param.nome); });

} // namespace

// A unit the save learns is written into the unit conversions with its factor, and a second
// document with another factor changes it.
TEST_F(SegundaJanela, ConversaoAprendidaGravadaEAlteradaNasConversoes)
{
    fornecedorVendeTresMateriais(conn());
    const auto fator = [&] {
        return valor(QStringLiteral("SELECT MAX(fator_conversao) FROM korva_mat.conversao_unidade WHERE codigo_material = 1002"
                                    " AND unidade_medida_conversao = 'CX'"));
    };
    ASSERT_TRUE(fator().isNull());
    std::vector<xt::ItemNFe> itens = tresItens();
    itens[1].uCom = QStringLiteral("CX");
    int numero = 9521;
    for (double f : {25.0, 30.0}) {
        SCOPED_TRACE(f);
        auto w = mapeia(comoV310(xt::nfe(numero++, itens, {})), QStringLiteral("NFE"), 2, antesDasRegras);
        platform::db::MemTable& g = w->RxMemoryData();
        digita(g, {{"CfopPara", QStringLiteral("1101")}, {"IcmsPara", QStringLiteral("000")}, {"IpiPara", QStringLiteral("003")},
                   {"CofinsPara", QStringLiteral("70")}});
        vaiPara(g, 2);
        g.edit();
        g[QStringLiteral("FatorConversao")].setAsFloat(f);
        g.post();
        ASSERT_GT(w->Grava().sequencial, 0);
        EXPECT_DOUBLE_EQ(fator().toDouble(), f);
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.material_unidade_compra WHERE codigo_material = 1002"
                                       " AND codigo_unidade_medida = 'CX'")).toInt(), 1);
    }
}

// A ticked "Agrupar Qtde*" row records its unit conversion but no DE -> PARA memory: the CFOP
// memory keeps the unticked row's PARA although the ticked one is walked after it.
TEST_F(SegundaJanela, LinhaMarcadaGravaConversaoMasNaoMemoria)
{
    std::vector<xt::ItemNFe> itens(2);
    itens[1].qCom = 40;
    itens[1].uCom = QStringLiteral("CX");
    auto w = mapeia(comoV310(xt::nfe(9531, itens, {})), QStringLiteral("NFE"), 1, antesDasRegras);
    platform::db::MemTable& g = w->RxMemoryData();
    ASSERT_EQ(g.recordCount(), 2);
    digita(g, {{"IpiPara", QStringLiteral("002")}, {"CfopPara", QStringLiteral("1101")}}, {1});
    digita(g, {{"IpiPara", QStringLiteral("002")}, {"CfopPara", QStringLiteral("1102")}, {"AgruparMaterial", QStringLiteral("1")},
               {"FatorConversao", QStringLiteral("12")}}, {2});
    ASSERT_GT(w->Grava().sequencial, 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT MAX(codigo_natureza_operacao_para) FROM korva_mat.depara_natureza_operacao"
                                   " WHERE sequencial_categoria_entrada = 1 AND codigo_natureza_operacao_de = '5101'"))
                  .toString(),
              QStringLiteral("1101"));
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT fator_conversao FROM korva_mat.conversao_unidade WHERE codigo_material = 1001"
                                          " AND unidade_medida_conversao = 'CX'")).toDouble(),
                     12);
}
