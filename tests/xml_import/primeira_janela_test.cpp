// The first mapping window (NF-e 2.00 and CT-e 1.04) on the demo database: binding and load,
// the mapping pass by entry category, the save through the mapping windows' core, and the
// unseen import that picks the window by layout.
#include "xml_import/ImportacaoXmlAutomatica.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos.h"

#include "incoming_invoice/ModosImportacao.h"
#include "shell/C_PesquisaGlobal.h"
#include "shell/C_PesquisaGlobal5.h"
#include "shell/U_KORVA.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"
#include "tests/support/xml_import/CabecalhoImportado.h"
#include "tests/support/xml_import/DocumentosReferenciadosGravados.h"
#include "tests/support/xml_import/DocumentosV1.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Document.h"
#include "platform/report/Report.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/NumEdit.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QLayout>
#include <QRegularExpression>
#include <algorithm>

#include <functional>
#include <numeric>
#include <tuple>

#include <gtest/gtest.h>

namespace {

using Janela = TF_Nota_Entrada_DE_PARA_Produtos;
namespace x1 = korva::test::xml1;
namespace xt = korva::test::xml;

class PrimeiraJanela : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        nota_entrada::ReiniciaModos();
        // The supplier's IPI 50 of packaging is credited (the demo maps only its 99 and 53).
        conn().execute(QStringLiteral("INSERT INTO korva_mat.depara_situacao_tributaria_ipi (sequencial_categoria_entrada,"
                                      " codigo_situacao_ipi_de, codigo_situacao_ipi_para) VALUES (2, '050', '000')"));
    }
    void TearDown() override { nota_entrada::ReiniciaModos(); }

    std::unique_ptr<Janela> abre(const QString& texto, const QString& especie)
    {
        auto w = std::make_unique<Janela>(nullptr);
        w->setModoAutomatico(true);
        w->CodigoEmpresa = 1;
        w->UfEmpresa = QStringLiteral("MS");
        w->nEspecie = especie;
        w->CarregaXML(texto.toUtf8());
        w->ExecutaWS(especie);
        w->FormShow();
        return w;
    }
    std::unique_ptr<Janela> mapeia(const QString& texto, const QString& especie, int categoria)
    {
        auto w = abre(texto, especie);
        w->DefineDataEntrada(QDate::currentDate());
        w->DefineCategoria(QString::number(categoria));
        return w;
    }
    QVariant valor(const QString& sql, const std::vector<QVariant>& p = {}) { return conn().scalar(sql, p); }
    // The first row of a statement, columns by their upper-case names.
    QVariantMap linha(const QString& sql, const std::vector<QVariant>& p)
    {
        auto st = conn().prepare(sql);
        for (size_t i = 0; i < p.size(); ++i)
            st->bind(int(i), p[i]);
        st->execute();
        QVariantMap m;
        if (st->next())
            for (int i = 0; i < st->columnCount(); ++i)
                m.insert(st->columnName(i).toUpper(), st->value(i));
        return m;
    }
    int notas() { return valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada")).toInt(); }
    // The box 1002 in a material group of its own (the demo leaves it without one): the
    // pending-order search lists the orders of materials of a known group.
    void caixaNumGrupo()
    {
        conn().execute(QStringLiteral("INSERT INTO korva_mat.grupo (codigo_familia, codigo_grupo, descricao) VALUES (77, 1, 'EMBALAGENS')"));
        conn().execute(QStringLiteral("UPDATE korva_mat.material SET codigo_familia = 77, codigo_grupo = 1 WHERE codigo_material = 1002"));
    }
};

QString txt(platform::db::Dataset& t, const char* c) { return t[QString::fromLatin1(c)].asString(); }

// The user types a value into a column of every item row (rows found by their item number:
// a row may move in the grid's order when it is stored).
void digitaEmTodas(platform::db::MemTable& g, const std::vector<std::pair<const char*, QString>>& valores)
{
    std::vector<qint64> itens;
    for (g.first(); !g.eof(); g.next())
        itens.push_back(g[QStringLiteral("id_item")].asInteger());
    for (qint64 i : itens) {
        ASSERT_TRUE(g.locate(QStringLiteral("id_item"), std::vector<QVariant>{QVariant(i)}));
        g.edit();
        for (const auto& [coluna, valor] : valores)
            g[QString::fromLatin1(coluna)].setAsString(valor);
        g.post();
    }
}
double num(platform::db::Dataset& t, const char* c) { return t[QString::fromLatin1(c)].asFloat(); }

// The next search list the window opens returns the row whose first column is `codigo`
// (none there: the user cancels).
void escolheNaPesquisa(const QString& codigo)
{
    korva::test::ui::modal().when(QStringLiteral("F_PesquisaGlobal5"), [codigo](platform::ui::Form& p) {
        auto& s = static_cast<TF_PesquisaGlobal5&>(p);
        for (s.Query().first(); !s.Query().eof(); s.Query().next())
            if (s.Query().field(0).asString() == codigo)
                return platform::ui::ModalResult::Ok;
        return platform::ui::ModalResult::Cancel;
    });
}

// Three items, two of the box 1002 (one in packs of 25 under an accented code), gloves 1008
// with IPI 50; freight on the first; two instalments of the whole total.
x1::NFe notaDeTresItens(int numero)
{
    x1::NFe n;
    n.numero = numero;
    x1::Item caixa;
    caixa.qCom = 100;
    caixa.vUnCom = 4.5;
    caixa.vFrete = 30;
    x1::Item pacote;
    pacote.cProd = QStringLiteral("CX-PAPELÃO-40");
    pacote.xProd = QStringLiteral("CAIXA DE PAPELÃO (PACOTE 25)");
    pacote.uCom = QStringLiteral("PCT");
    pacote.qCom = 4;
    pacote.vUnCom = 110;
    x1::Item luva;
    luva.cProd = QStringLiteral("LUVA-NITRÍLICA");
    luva.xProd = QStringLiteral("LUVA NITRÍLICA");
    luva.uCom = QStringLiteral("CX");
    luva.qCom = 20;
    luva.vUnCom = 35;
    luva.ipi = QStringLiteral("<IPITrib><CST>50</CST><vBC>700.00</vBC><pIPI>5.00</pIPI><vIPI>35.00</vIPI></IPITrib>");
    luva.cstCofins = QStringLiteral("02");
    n.itens = {caixa, pacote, luva};
    n.vIPI = 35;
    n.volumes = {{QStringLiteral("FARDO"), 180, 186.5}, {QStringLiteral("CAIXA"), 24, 26}};
    const double total = x1::totalNFe(n);   // 1655.00
    n.duplicatas = {{QStringLiteral("2"), QDate::currentDate().addDays(60), total / 2},
                    {QStringLiteral("1"), QDate::currentDate().addDays(30), total / 2}};
    return n;
}

TEST_F(PrimeiraJanela, NFe200CarregaDataDeDEmiPesosSomadosEDuplicatasPeloNome)
{
    x1::NFe n = notaDeTresItens(7411);
    n.emissao = QDate::currentDate().addDays(-3);
    QString texto = x1::nfe200(n);
    // Text and a comment between the instalments are no instalments.
    texto.replace(QStringLiteral("</dup><dup>"), QStringLiteral("</dup>\n  <!-- segunda -->\n  <dup>"));
    auto w = abre(texto, QStringLiteral("NFE"));
    EXPECT_EQ(w->DataEmissao(), n.emissao.toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(w->component<platform::ui::DateEdit>(QStringLiteral("edt_DataEmi"))->date(), n.emissao);
    EXPECT_FALSE(w->component<platform::ui::DateEdit>(QStringLiteral("edt_DataEmi"))->isEnabled());
    EXPECT_DOUBLE_EQ(w->PesoBruto().toDouble(), 212.5);   // both volumes
    EXPECT_DOUBLE_EQ(w->PesoLiquido().toDouble(), 204);
    EXPECT_EQ(w->EspVol(), QStringLiteral("CAIXA"));
    EXPECT_EQ(w->ModalidadeFrete(), QStringLiteral("0"));
    EXPECT_TRUE(w->ChaveAcessoNFe().startsWith(QStringLiteral("NFe")));
    EXPECT_EQ(w->ChaveAcessoNFe().size(), 47);
    EXPECT_EQ(w->CNPJDestinatario(), QStringLiteral("12345678000195"));
    EXPECT_EQ(w->codFornec(), 102);
    ASSERT_EQ(w->RxMTitulos().recordCount(), 2);
    w->RxMTitulos().first();
    EXPECT_DOUBLE_EQ(num(w->RxMTitulos(), "Valor"), 827.5);
    EXPECT_EQ(txt(w->RxMTitulos(), "RazaoSocial"), QStringLiteral("EMBALAGENS PANTANAL LTDA"));
    EXPECT_TRUE(w->RxMemoryData().isEmpty());   // until the category is entered

    // The kind is the last volume's, also when that one names none.
    n.volumes.back().esp.clear();
    EXPECT_EQ(abre(x1::nfe200(n), QStringLiteral("NFE"))->EspVol(), QString());
}

// An issuer without entity is told in a box "Importação XML" and stops the show silently; a
// failure of the lookup itself is no missing entity: it goes on to the error dialog, untold.
TEST_F(PrimeiraJanela, EmitenteSemEntidadeAvisaEFalhaDaConsultaSegue)
{
    namespace tui = korva::test::ui;
    const auto mostra = [](const x1::NFe& n) {
        Janela w(nullptr);
        w.CodigoEmpresa = 1;
        w.UfEmpresa = QStringLiteral("MS");
        w.nEspecie = QStringLiteral("NFE");
        w.CarregaXML(x1::nfe200(n).toUtf8());
        w.ExecutaWS(QStringLiteral("NFE"));
        w.FormShow();
    };
    x1::NFe desconhecido;
    desconhecido.emitente = QStringLiteral("99888777000166");
    tui::dialogs().expect(platform::ui::MsgKind::Information, QStringLiteral("Entidade não cadastrada"));
    EXPECT_THROW(mostra(desconhecido), platform::db::Abort);
    ASSERT_FALSE(tui::dialogs().calls().empty());
    EXPECT_EQ(tui::dialogs().calls().back().caption, QStringLiteral("Importação XML"));

    conn().execute(QStringLiteral("DROP TABLE korva_fin.cliente"));
    const size_t avisos = tui::dialogs().calls().size();
    try {
        mostra(x1::NFe{});
        ADD_FAILURE() << "carregou sem a consulta da entidade";
    } catch (const platform::db::Abort&) {
        ADD_FAILURE() << "a falha da consulta parou em silêncio";
    } catch (const platform::db::Error& e) {
        EXPECT_NE(e.message(), QStringLiteral("Entidade não cadastrada"));
    }
    EXPECT_EQ(tui::dialogs().calls().size(), avisos);
}

// An NF-e issued under a CPF (a producer) finds its issuer by that CPF.
TEST_F(PrimeiraJanela, EmitentePeloCpfQuandoNaoTemCnpj)
{
    const QString cpf = QStringLiteral("52998224725");
    conn().execute(QStringLiteral("UPDATE korva_ven.entidade SET cpf_cnpj = :1 WHERE cpf_cnpj = '33444555000172'"), {cpf});
    QString texto = x1::nfe200(x1::NFe{});
    ASSERT_TRUE(texto.contains(QStringLiteral("<emit><CNPJ>33444555000172</CNPJ>")));
    texto.replace(QStringLiteral("<emit><CNPJ>33444555000172</CNPJ>"), QStringLiteral("<emit><CPF>%1</CPF>").arg(cpf));
    auto w = abre(texto, QStringLiteral("NFE"));
    EXPECT_EQ(w->CNPJEmitente(), cpf);
    EXPECT_EQ(valor(QStringLiteral("SELECT cpf_cnpj FROM korva_ven.entidade WHERE id_entidade = :1"), {w->IdEntidade()}).toString(), cpf);
    EXPECT_GT(w->codFornec(), 0);
}

// An instalment of an NF-e without vDup, or a CT-e's bill without vOrig, is no number: the
// show stops naming the element instead of giving a title without value.
TEST_F(PrimeiraJanela, TituloSemValorRecusadoNaCarga)
{
    x1::CTe d;
    d.componentes = {{QStringLiteral("FRETE PESO"), 100}};
    const struct {
        const char* caso;
        QString texto, especie;
        const char* elemento;
    } casos[] = {
        {"duplicata da NF-e", x1::nfe200(notaDeTresItens(7413)), QStringLiteral("NFE"), "vDup"},
        {"fatura do CT-e", x1::cte104(d), QStringLiteral("CTE"), "vOrig"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString elemento = QString::fromLatin1(c.elemento);
        QString texto = c.texto;
        texto.replace(QRegularExpression(QStringLiteral("<%1>[^<]*</%1>").arg(elemento)), QStringLiteral("<%1></%1>").arg(elemento));
        ASSERT_TRUE(texto.contains(QStringLiteral("<%1></%1>").arg(elemento)));
        try {
            abre(texto, c.especie);
            ADD_FAILURE() << "carregou um título sem valor";
        } catch (const platform::db::Error& e) {
            EXPECT_TRUE(e.message().contains(elemento) && e.message().contains(QStringLiteral("\"\""))) << e.message().toStdString();
        }
    }
}

TEST_F(PrimeiraJanela, TextoDeOutroLeiauteERecusadoSemEscreverNada)
{
    const int antes = notas();
    const struct {
        const char* caso;
        QString texto, especie;
    } casos[] = {
        {"NF-e 4.00", xt::nfe(9901, {xt::ItemNFe{}}, {}), QStringLiteral("NFE")},
        {"CT-e 3.00 como CT-e", xt::cte(QStringLiteral("3.00"), 9902, 100, {{QStringLiteral("FRETE"), 100}}), QStringLiteral("CTE")},
        {"CT-e 1.04 como NF-e", x1::cte104({}), QStringLiteral("NFE")},
        {"outro XML", QStringLiteral("<pedido><numero>1</numero></pedido>"), QStringLiteral("NFE")},
    };
    for (const auto& c : casos) {
        Janela w(nullptr);
        w.CarregaXML(c.texto.toUtf8());
        try {
            w.ExecutaWS(c.especie);
            ADD_FAILURE() << c.caso << ": aceito";
        } catch (const platform::db::Error& e) {
            EXPECT_EQ(e.message(), Janela::MensagemLayout()) << c.caso;
        }
    }
    EXPECT_EQ(notas(), antes);
}

TEST_F(PrimeiraJanela, TomadorDoCTe104PeloToma03OuPeloToma3)
{
    const struct {
        const char* tomador;
        const char* cnpj;
        const char* papel;
    } casos[] = {
        {"<toma03><toma>0</toma></toma03>", "33444555000172", "Remetente"},
        {"<toma03><toma>1</toma></toma03>", "60701190000104", "Expedidor"},
        {"<toma3><toma>2</toma></toma3>", "11222333000181", "Recebedor"},
        {"<toma3><toma>3</toma></toma3>", "12345678000195", "Destinatario"},
        {"<toma4><toma>4</toma><CNPJ>07526557000100</CNPJ></toma4>", "07526557000100", "Tomador"},
        {"<toma03><toma>7</toma></toma03>", "33444555000172", "Remetente"},
        {"", "33444555000172", "Remetente"},
    };
    for (const auto& c : casos) {
        x1::CTe d;
        d.tomador = QString::fromLatin1(c.tomador);
        d.componentes = {{QStringLiteral("FRETE PESO"), 100}};
        Janela w(nullptr);
        w.CarregaXML(x1::cte104(d).toUtf8());
        w.ExecutaWS(QStringLiteral("CTE"));
        EXPECT_EQ(w.CNPJEmitenteCTe(), QString::fromLatin1(c.cnpj)) << c.tomador;
        EXPECT_EQ(w.CNPJTipoCTe(), QString::fromLatin1(c.papel)) << c.tomador;
    }
}

TEST_F(PrimeiraJanela, CTe104CarregaChaveTitulosDasDuplicatasEDocumentosDoRemetente)
{
    x1::CTe d;
    d.componentes = {{QStringLiteral("FRETE VALOR"), 420}, {QStringLiteral("TAXA PEDAGIO"), 60}};
    d.duplicatas = {{QStringLiteral("1"), QDate::currentDate().addDays(15), 240}, {QStringLiteral("2"), QDate::currentDate().addDays(45), 240}};
    d.infNF = QStringLiteral("<infNF><mod>01</mod><serie>1</serie><nDoc>3120</nDoc><dEmi>2026-01-05</dEmi><vNF>310.00</vNF></infNF>"
                             "<infNF><mod>55</mod><serie>2</serie><nDoc>77</nDoc><dEmi>2026-01-06</dEmi><vNF>10.00</vNF></infNF>");
    d.chavesNFe = {QStringLiteral("50260133444555000172550010000074011400074011")};
    auto w = abre(x1::cte104(d), QStringLiteral("CTE"));
    EXPECT_EQ(w->ChaveAcessoNFe().size(), 44);   // the 44 digits of the 47-character Id
    EXPECT_EQ(w->Especie(), QStringLiteral("57"));
    EXPECT_EQ(w->ValorTotal(), QStringLiteral("480.00"));
    EXPECT_TRUE(w->component<platform::ui::Panel>(QStringLiteral("pTituloPagar"))->isVisibleTo(w.get()));
    // The bill's instalments, not one title of the bill and a failing one per dup.
    ASSERT_EQ(w->RxMTitulos().recordCount(), 2);
    double soma = 0;
    for (w->RxMTitulos().first(); !w->RxMTitulos().eof(); w->RxMTitulos().next())
        soma += num(w->RxMTitulos(), "Valor");
    EXPECT_DOUBLE_EQ(soma, 480);
    ASSERT_EQ(w->RxMemoryDocRelacionados().recordCount(), 3);
    w->RxMemoryDocRelacionados().first();
    EXPECT_EQ(txt(w->RxMemoryDocRelacionados(), "especie"), QStringLiteral("NF"));
    EXPECT_EQ(txt(w->RxMemoryDocRelacionados(), "DataEmissao"), QStringLiteral("05/01/2026"));
    w->RxMemoryDocRelacionados().next();
    EXPECT_EQ(txt(w->RxMemoryDocRelacionados(), "especie"), QString());   // model 55 on paper: no kind
    w->RxMemoryDocRelacionados().next();
    EXPECT_EQ(txt(w->RxMemoryDocRelacionados(), "especie"), QStringLiteral("NFe"));
    EXPECT_EQ(txt(w->RxMemoryDocRelacionados(), "chaveacesso"), d.chavesNFe.front());

    // Without instalments, one title of the bill, due on the issue date.
    d.duplicatas.clear();
    auto so = abre(x1::cte104(d), QStringLiteral("CTE"));
    ASSERT_EQ(so->RxMTitulos().recordCount(), 1);
    so->RxMTitulos().first();
    EXPECT_DOUBLE_EQ(num(so->RxMTitulos(), "Valor"), 480);
    EXPECT_EQ(so->RxMTitulos()[QStringLiteral("DataVencimento")].asDateTime().date(), d.emissao);
}

// The carrier's plan, locked in the grid, always adds up to the document's total: the last
// instalment takes the remainder whatever the criterion, only "S" approves the first of
// several, and a rule without instalment rows gives one title of the whole total due on the
// issue date. Each plan is saved as built.
TEST_F(PrimeiraJanela, PlanoDoTransportadorFechaNoTotalAprovaPeloCriterioEGrava)
{
    conn().execute(QStringLiteral("UPDATE korva.config_korva SET utiliza_fechamento_fin_frete = 1"));
    conn().execute(QStringLiteral("UPDATE korva_ven.transportadora SET id_transp_parametros_regras = 30 WHERE sequencial_transportadora = 30"));
    struct Parcela {
        int numero;
        double percentual;
        int dias;
    };
    const std::vector<Parcela> quarenta30e30{{1, 40, 30}, {2, 30, 60}, {3, 30, 90}};
    const std::vector<Parcela> quarenta35e25{{1, 40, 30}, {2, 35, 60}, {3, 25, 90}};
    const struct {
        const char* criterio;
        std::vector<Parcela> parcelas;
        double total;
        std::vector<double> valores;
        std::vector<int> aprovados;
        std::vector<int> dias;
    } casos[] = {
        {"S", quarenta30e30, 99.99, {40.00, 30.00, 29.99}, {1, 0, 0}, {30, 60, 90}},
        // "T" gave each instalment its share (40.00 + 30.00 + 30.00 = 100.00 for 99.99).
        {"T", quarenta30e30, 99.99, {40.00, 30.00, 29.99}, {0, 0, 0}, {30, 60, 90}},
        {"T", quarenta30e30, 100.01, {40.00, 30.00, 30.01}, {0, 0, 0}, {30, 60, 90}},
        {"S", quarenta35e25, 99.99, {40.00, 35.00, 24.99}, {1, 0, 0}, {30, 60, 90}},
        {"T", quarenta35e25, 99.99, {40.00, 35.00, 24.99}, {0, 0, 0}, {30, 60, 90}},
        {"S", {{1, 100, 30}}, 99.99, {99.99}, {0}, {30}},
        // Shares above the total: the last instalment has nothing left and is no title.
        {"S", {{1, 60, 30}, {2, 50, 60}, {3, 10, 90}}, 100, {60.00, 50.00}, {1, 0}, {30, 60}},
        // A rule without instalment rows gave no title.
        {"T", {}, 99.99, {99.99}, {0}, {0}},
        {"S", {}, 99.99, {99.99}, {0}, {0}},
    };
    int numeroCTe = 8230;
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.criterio << " " << c.parcelas.size() << " parcelas de " << c.total);
        conn().execute(QStringLiteral("DELETE FROM korva_ven.transp_parametros_parcelas WHERE id_transp_parametros_regras = 30"));
        for (const Parcela& p : c.parcelas)
            conn().execute(QStringLiteral("INSERT INTO korva_ven.transp_parametros_parcelas (id_transp_parametros_regras, numero,"
                                          " percentual, dias_vencimento) VALUES (30, :1, :2, :3)"),
                           {p.numero, p.percentual, p.dias});
        conn().execute(QStringLiteral("UPDATE korva_ven.transportadora SET criterio_aprovacao_parcelas = :1"
                                      " WHERE sequencial_transportadora = 30"),
                       {QString::fromLatin1(c.criterio)});
        x1::CTe d;
        d.numero = ++numeroCTe;
        d.componentes = {{QStringLiteral("FRETE PESO"), c.total}};
        auto w = mapeia(x1::cte104(d), QStringLiteral("CTE"), 3);   // category 3 asks for the plan
        ASSERT_EQ(w->RxMTitulos().recordCount(), int(c.valores.size()));
        w->RxMTitulos().setIndexFieldNames(QStringLiteral("DataVencimento"));
        size_t i = 0;
        for (w->RxMTitulos().first(); !w->RxMTitulos().eof(); w->RxMTitulos().next(), ++i) {
            EXPECT_DOUBLE_EQ(num(w->RxMTitulos(), "Valor"), c.valores[i]) << i;
            EXPECT_EQ(w->RxMTitulos()[QStringLiteral("Aprovado")].asInteger(), c.aprovados[i]) << i;
            EXPECT_EQ(w->RxMTitulos()[QStringLiteral("DataVencimento")].asDateTime().date(), d.emissao.addDays(c.dias[i])) << i;
            EXPECT_EQ(txt(w->RxMTitulos(), "RazaoSocial"), QStringLiteral("TRANSPORTADORA CAMPO BELO LTDA"));
        }
        // The plan is locked: the grid's pop-up adds and removes nothing.
        EXPECT_FALSE(w->component<platform::ui::SpeedButton>(QStringLiteral("sbInserirTitulo"))->isEnabled());
        for (QAction* a : w->findChildren<QAction*>())
            if (a->objectName() == QStringLiteral("Adiciona1") || a->objectName() == QStringLiteral("Exclui1"))
                a->trigger();
        EXPECT_EQ(w->RxMTitulos().recordCount(), int(c.valores.size()));

        // The save takes the plan as built (the material step stores the row it writes).
        digitaEmTodas(w->RxMemoryData(), {{"ProdutoPara", QStringLiteral("1010")}});
        digitaEmTodas(w->RxMemoryData(), {{"CofinsPara", QStringLiteral("50")}});
        // A plan whose shares pass the total cannot be saved: the titles do not match.
        if (std::abs(std::accumulate(c.valores.begin(), c.valores.end(), 0.0) - c.total) > 0.001) {
            EXPECT_THROW(w->B_GravaClick(), platform::db::Error);
            EXPECT_EQ(w->SequencialNota(), 0);
            continue;
        }
        try {
            w->B_GravaClick();
        } catch (const platform::db::Error& e) {
            ADD_FAILURE() << "recusou o plano: " << e.message().toStdString();
            continue;
        }
        ASSERT_GT(w->SequencialNota(), 0);
        const auto titulos = linha(QStringLiteral("SELECT COUNT(*) quantos, SUM(valor) soma, SUM(CASE WHEN situacao_aprovacao = 'A' THEN 1 ELSE 0 END) aprovados"
                                                  " FROM korva_fin.titulo_pagar WHERE sequencial_nota_entrada = :1"),
                                   {w->SequencialNota()});
        EXPECT_EQ(titulos.value(QStringLiteral("QUANTOS")).toInt(), int(c.valores.size()));
        EXPECT_NEAR(titulos.value(QStringLiteral("SOMA")).toDouble(), c.total, 0.001);
        EXPECT_EQ(titulos.value(QStringLiteral("APROVADOS")).toInt(), c.aprovados.front());
    }
}

// The category's rebuild of the titles is a CT-e's: an NF-e's instalments stay those of the
// load, also while the document kind is unknown.
TEST_F(PrimeiraJanela, SoUmCTeTemOsTitulosRefeitos)
{
    auto w = abre(x1::nfe200(notaDeTresItens(7419)), QStringLiteral("NFE"));
    ASSERT_EQ(w->RxMTitulos().recordCount(), 2);
    for (const char* especie : {"NFe", ""}) {
        EspecieDocumento() = QString::fromLatin1(especie);
        w->geraTitulosAutomaticos();
        EXPECT_EQ(w->RxMTitulos().recordCount(), 2) << especie;
    }
    EspecieDocumento() = QStringLiteral("NFe");
}

// A CT-e's own bill and instalments are named after the issuer when the window loads, after
// the carrier when the category rebuilds them, and after nobody when the supplier is no carrier.
TEST_F(PrimeiraJanela, TitulosDaCargaPeloEmitenteDaCategoriaPeloTransportador)
{
    const struct {
        const char* caso;
        const char* banco;
        const char* nome;   // after the category
    } casos[] = {
        {"transportador", "UPDATE korva_ven.transportadora SET razao_social = 'CAMPO BELO FRETES' WHERE sequencial_transportadora = 30",
         "CAMPO BELO FRETES"},
        {"sem transportador", "DELETE FROM korva_ven.transportadora WHERE sequencial_transportadora = 30", ""},
    };
    int numero = 8250;
    for (const auto& c : casos) {
        conn().execute(QString::fromLatin1(c.banco));
        for (bool parcelas : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.caso << (parcelas ? ", duplicatas" : ", fatura"));
            x1::CTe d;
            d.numero = ++numero;
            d.componentes = {{QStringLiteral("FRETE PESO"), 100}};
            if (parcelas)
                d.duplicatas = {{QStringLiteral("1"), QDate::currentDate().addDays(15), 60},
                                {QStringLiteral("2"), QDate::currentDate().addDays(45), 40}};
            auto w = abre(x1::cte104(d), QStringLiteral("CTE"));
            platform::db::MemTable& t = w->RxMTitulos();
            ASSERT_EQ(t.recordCount(), parcelas ? 2 : 1);
            for (t.first(); !t.eof(); t.next())
                EXPECT_EQ(txt(t, "RazaoSocial"), QStringLiteral("TRANSPORTADORA CAMPO BELO LTDA"));
            w->DefineDataEntrada(QDate::currentDate());
            w->DefineCategoria(QStringLiteral("3"));
            ASSERT_EQ(t.recordCount(), parcelas ? 2 : 1);
            // The category's titles are numbered from 0.
            int sequencial = 0;
            for (t.first(); !t.eof(); t.next()) {
                EXPECT_EQ(txt(t, "RazaoSocial"), QString::fromLatin1(c.nome));
                EXPECT_EQ(t[QStringLiteral("Sequencial")].asInteger(), sequencial++);
            }
        }
    }
}

// Showing the window again looks the carrier's plan up for the category the window last
// took: the titles stay the plan, locked, and do not fall back to the CT-e's bill.
TEST_F(PrimeiraJanela, NovaExibicaoBuscaOPlanoPelaCategoriaDaJanela)
{
    conn().execute(QStringLiteral("UPDATE korva.config_korva SET utiliza_fechamento_fin_frete = 1"));
    conn().execute(QStringLiteral("UPDATE korva_ven.transportadora SET id_transp_parametros_regras = 30 WHERE sequencial_transportadora = 30"));
    conn().execute(QStringLiteral("DELETE FROM korva_ven.transp_parametros_parcelas WHERE id_transp_parametros_regras = 30"));
    for (const auto& [parcela, percentual, dias] : {std::tuple{1, 40, 30}, std::tuple{2, 60, 60}})
        conn().execute(QStringLiteral("INSERT INTO korva_ven.transp_parametros_parcelas (id_transp_parametros_regras, numero,"
                                      " percentual, dias_vencimento) VALUES (30, :1, :2, :3)"),
                       {parcela, percentual, dias});
    x1::CTe d;
    d.numero = 8260;
    d.componentes = {{QStringLiteral("FRETE PESO"), 250}};
    auto w = abre(x1::cte104(d), QStringLiteral("CTE"));
    ASSERT_EQ(w->RxMTitulos().recordCount(), 1);   // no category yet: the CT-e's bill
    w->DefineDataEntrada(QDate::currentDate());
    w->DefineCategoria(QStringLiteral("3"));
    ASSERT_EQ(w->RxMTitulos().recordCount(), 2);
    w->FormShow();
    platform::db::MemTable& t = w->RxMTitulos();
    ASSERT_EQ(t.recordCount(), 2);
    t.setIndexFieldNames(QStringLiteral("DataVencimento"));
    const double valores[] = {100, 150};
    int i = 0;
    for (t.first(); !t.eof(); t.next(), ++i)
        EXPECT_DOUBLE_EQ(num(t, "Valor"), valores[i]) << i;
    EXPECT_FALSE(w->component<platform::ui::SpeedButton>(QStringLiteral("sbInserirTitulo"))->isEnabled());
    // The show emptied the items: the category entered again maps them again.
    EXPECT_EQ(w->RxMemoryData().recordCount(), 0);
    w->DefineCategoria(QStringLiteral("3"));
    EXPECT_EQ(w->RxMemoryData().recordCount(), 1);
}

// The titles grid's pop-up menu "PopupMenu2": "&Adiciona" on Insert and "&Exclui" on
// Ctrl+Del, keys of the titles grid (not of the items grid), "&Modifica" hidden; each entry
// clicks its button. The buttons' hints name what they do.
TEST_F(PrimeiraJanela, MenuDosTitulosComAtalhosDaGradeEDicasDosBotoes)
{
    x1::CTe d;
    d.componentes = {{QStringLiteral("FRETE PESO"), 100}};
    auto w = abre(x1::cte104(d), QStringLiteral("CTE"));
    auto* menu = w->findChild<QMenu*>(QStringLiteral("PopupMenu2"));
    ASSERT_NE(menu, nullptr);
    auto* grade = w->component<platform::ui::Grid>(QStringLiteral("cxGrid2DBTableView1"));
    const struct {
        const char* item;
        const char* titulo;
        QKeySequence atalho;
        bool visivel;
        int titulosDepois;   // a CT-e's title of its bill, then one added, then one deleted
    } casos[] = {
        {"Adiciona1", "&Adiciona", QKeySequence(Qt::Key_Insert), true, 2},
        {"Exclui1", "&Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete), true, 1},
        {"Modifica1", "&Modifica", QKeySequence(), false, 1},
    };
    ASSERT_EQ(w->RxMTitulos().recordCount(), 1);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.item);
        QAction* a = w->findChild<QAction*>(QString::fromLatin1(c.item));
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(menu->actions().contains(a));
        EXPECT_EQ(a->text(), QString::fromLatin1(c.titulo));
        if (!c.atalho.isEmpty())
            EXPECT_EQ(a->shortcut(), c.atalho);
        EXPECT_EQ(a->isVisible(), c.visivel);
        EXPECT_EQ(a->shortcutContext(), Qt::WidgetWithChildrenShortcut);
        EXPECT_TRUE(grade->actions().contains(a));
        EXPECT_FALSE(w->actions().contains(a));
        if (c.visivel)
            a->trigger();
        EXPECT_EQ(w->RxMTitulos().recordCount(), c.titulosDepois);
    }
    EXPECT_EQ(w->findChild<QMenu*>(QStringLiteral("PopupMenuTitulos")), nullptr);
    EXPECT_EQ(w->findChild<QAction*>(QStringLiteral("AdicionaTitulo1")), nullptr);
    EXPECT_EQ(w->component<platform::ui::SpeedButton>(QStringLiteral("sbInserirTitulo"))->toolTip(), QStringLiteral("Inclui Titulo"));
    EXPECT_EQ(w->component<platform::ui::SpeedButton>(QStringLiteral("sbExcluirTitulo"))->toolTip(), QStringLiteral("Exclui Titulo"));
}

// A referenced document's number typed in the grid checks the current title's supplier, as a
// change of the title's supplier does: its current name is written, a supplier gone refuses
// the number with the box "Fornecedor não existe!" (caption "Títulos").
TEST_F(PrimeiraJanela, NumeroDoDocumentoReferenciadoConfereOFornecedorDoTitulo)
{
    namespace tui = korva::test::ui;
    x1::CTe d;
    d.componentes = {{QStringLiteral("FRETE PESO"), 100}};
    d.infNF = QStringLiteral("<infNF><mod>01</mod><serie>1</serie><nDoc>3120</nDoc><dEmi>2026-01-05</dEmi><vNF>310.00</vNF></infNF>");
    auto w = abre(x1::cte104(d), QStringLiteral("CTE"));
    w->setModoAutomatico(false);
    conn().execute(QStringLiteral("INSERT INTO korva_mat.fornecedor (codigo_fornecedor, razao_social) VALUES (9130, 'FRETES DO TESTE')"));
    platform::db::MemTable& t = w->RxMTitulos();
    ASSERT_EQ(t.recordCount(), 1);
    t.first();
    t.edit();
    t[QStringLiteral("Fornecedor")].setAsFloat(9130);
    t.post();
    ASSERT_EQ(txt(t, "RazaoSocial"), QStringLiteral("FRETES DO TESTE"));
    platform::db::MemTable& r = w->RxMemoryDocRelacionados();
    ASSERT_EQ(r.recordCount(), 1);
    const struct {
        const char* caso;
        const char* banco;       // what changed in the supplier meanwhile
        double nota;             // typed
        bool recusa;
        double fica;             // the row's number afterwards
        const char* nome;        // the title's name afterwards
    } casos[] = {
        {"renomeado", "UPDATE korva_mat.fornecedor SET razao_social = 'FRETES DO TESTE LTDA' WHERE codigo_fornecedor = 9130", 3121,
         false, 3121, "FRETES DO TESTE LTDA"},
        {"excluído", "DELETE FROM korva_mat.fornecedor WHERE codigo_fornecedor = 9130", 3122, true, 3121, "FRETES DO TESTE LTDA"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        conn().execute(QString::fromLatin1(c.banco));
        if (c.recusa)
            tui::dialogs().expect(platform::ui::MsgKind::Information, QStringLiteral("Fornecedor não existe!"));
        const size_t avisos = tui::dialogs().calls().size();
        r.first();
        r.edit();
        if (c.recusa) {
            EXPECT_THROW(r[QStringLiteral("Nota")].setAsFloat(c.nota), platform::db::Abort);
            ASSERT_EQ(tui::dialogs().calls().size(), avisos + 1);
            EXPECT_EQ(tui::dialogs().calls().back().caption, QStringLiteral("Títulos"));
        } else {
            EXPECT_NO_THROW(r[QStringLiteral("Nota")].setAsFloat(c.nota));
            EXPECT_EQ(tui::dialogs().calls().size(), avisos);
        }
        r.post();
        if (t.isEditing())
            t.post();
        EXPECT_DOUBLE_EQ(num(r, "Nota"), c.fica);
        EXPECT_EQ(txt(t, "RazaoSocial"), QString::fromUtf8(c.nome));
    }
}

TEST_F(PrimeiraJanela, NFe200MapeiaMaterialDoVinculoCodigosDaCategoriaEGruposEmSeusCampos)
{
    auto w = mapeia(x1::nfe200(notaDeTresItens(7412)), QStringLiteral("NFE"), 2);
    platform::db::MemTable& g = w->RxMemoryData();
    ASSERT_EQ(g.recordCount(), 3);
    std::map<QString, int> linha;
    for (g.first(); !g.eof(); g.next())
        linha[txt(g, "ProdutoDe")] = g.recNo();
    // The accented code is the one the supplier gave and finds its link.
    ASSERT_TRUE(linha.count(QStringLiteral("CX-PAPELÃO-40")));
    g.setRecNo(linha[QStringLiteral("CX-PAPELÃO-40")]);
    EXPECT_EQ(txt(g, "ProdutoPara"), QStringLiteral("1002"));
    EXPECT_DOUBLE_EQ(num(g, "QuantidadeConvertida"), 100);   // 4 packs of 25
    EXPECT_EQ(txt(g, "CfopPara"), QStringLiteral("1101"));
    EXPECT_EQ(txt(g, "IcmsDe"), QStringLiteral("000"));
    EXPECT_EQ(txt(g, "IcmsPara"), QStringLiteral("000"));
    EXPECT_EQ(txt(g, "IpiDe"), QStringLiteral("53"));
    EXPECT_EQ(txt(g, "IpiPara"), QStringLiteral("003"));   // 53 looked up as 053
    // IPI 50 as 050; PIS 01 and COFINS 02 each with its own code, COFINS mapped by 02.
    g.setRecNo(linha[QStringLiteral("LUVA-NITRÍLICA")]);
    EXPECT_EQ(txt(g, "ProdutoPara"), QStringLiteral("1008"));
    EXPECT_EQ(txt(g, "IpiDe"), QStringLiteral("50"));
    EXPECT_EQ(txt(g, "IpiPara"), QStringLiteral("000"));
    EXPECT_DOUBLE_EQ(num(g, "AliquotaIPI"), 5);
    EXPECT_DOUBLE_EQ(num(g, "ValorIPI"), 35);
    EXPECT_EQ(txt(g, "PisDe"), QStringLiteral("01"));
    EXPECT_EQ(txt(g, "CofinsDe"), QStringLiteral("02"));
    EXPECT_EQ(txt(g, "CofinsPara"), QStringLiteral("50"));
    EXPECT_EQ(txt(g, "PisPara"), QStringLiteral("50"));
    g.setRecNo(linha[QStringLiteral("SUP-7302")]);
    EXPECT_DOUBLE_EQ(num(g, "ValorFrete"), 30);
    EXPECT_TRUE(g[QStringLiteral("DescontoItem")].isNull());   // no vDesc: left empty
}

TEST_F(PrimeiraJanela, GruposDeIcmsDoItemCadaValorEmSeuCampo)
{
    const struct {
        const char* grupo;
        const char* icmsDe;
        double aliquota, base, valor, reducao, aliquotaST, baseST, valorST;
    } casos[] = {
        {"<ICMS20><orig>0</orig><CST>20</CST><modBC>3</modBC><pRedBC>10.00</pRedBC><vBC>45.00</vBC><pICMS>12.00</pICMS>"
         "<vICMS>5.40</vICMS></ICMS20>", "020", 12, 45, 5.4, 10, 0, 0, 0},
        {"<ICMS90><orig>0</orig><CST>90</CST><modBC>3</modBC><vBC>50.00</vBC><pICMS>17.00</pICMS><vICMS>8.50</vICMS>"
         "<modBCST>4</modBCST><vBCST>60.00</vBCST><pICMSST>17.00</pICMSST><vICMSST>1.70</vICMSST></ICMS90>",
         "090", 17, 50, 8.5, 0, 17, 60, 1.7},
        {"<ICMSPart><orig>0</orig><CST>10</CST><modBC>3</modBC><vBC>50.00</vBC><pICMS>12.00</pICMS><vICMS>6.00</vICMS>"
         "<modBCST>4</modBCST><vBCST>55.00</vBCST><pICMSST>18.00</pICMSST><vICMSST>3.90</vICMSST><pBCOp>100.00</pBCOp>"
         "<UFST>MT</UFST></ICMSPart>", "010", 12, 50, 6, 0, 18, 55, 3.9},
        {"<ICMSST><orig>0</orig><CST>41</CST><vBCSTRet>48.00</vBCSTRet><vICMSSTRet>4.80</vICMSSTRet><vBCSTDest>0.00</vBCSTDest>"
         "<vICMSSTDest>0.00</vICMSSTDest></ICMSST>", "041", 0, 0, 0, 0, 0, 48, 4.8},
        {"<ICMSSN101><orig>0</orig><CSOSN>101</CSOSN><pCredSN>2.50</pCredSN><vCredICMSSN>1.25</vCredICMSSN></ICMSSN101>",
         "101", 2.5, 0, 1.25, 0, 0, 0, 0},
        {"<ICMSSN500><orig>0</orig><CSOSN>500</CSOSN><vBCSTRet>40.00</vBCSTRet><vICMSSTRet>4.00</vICMSSTRet></ICMSSN500>",
         "500", 0, 0, 0, 0, 0, 40, 4},
        {"<ICMS40><orig>0</orig><CST>40</CST><vICMS>3.00</vICMS><motDesICMS>9</motDesICMS></ICMS40>", "040", 0, 0, 3, 0, 0, 0, 0},
        // The Simples Nacional's other situation is the last group: taken with its CSOSN, and
        // without one too (its values, the code left to the user).
        {"<ICMSSN900><orig>0</orig><CSOSN>900</CSOSN><modBC>3</modBC><vBC>70.00</vBC><pICMS>4.00</pICMS><vICMS>2.80</vICMS>"
         "<modBCST>4</modBCST><vBCST>90.00</vBCST><pICMSST>17.00</pICMSST><vICMSST>12.50</vICMSST></ICMSSN900>",
         "900", 4, 70, 2.8, 0, 17, 90, 12.5},
        {"<ICMSSN900><orig>0</orig><modBC>3</modBC><vBC>80.00</vBC><pICMS>3.00</pICMS><vICMS>2.40</vICMS></ICMSSN900>",
         "", 3, 80, 2.4, 0, 0, 0, 0},
    };
    for (const auto& c : casos) {
        x1::NFe n;
        n.itens.front().icms = QString::fromLatin1(c.grupo);
        auto w = mapeia(x1::nfe200(n), QStringLiteral("NFE"), 2);
        platform::db::MemTable& g = w->RxMemoryData();
        ASSERT_EQ(g.recordCount(), 1) << c.grupo;
        g.first();
        EXPECT_EQ(txt(g, "IcmsDe"), QString::fromLatin1(c.icmsDe)) << c.grupo;
        EXPECT_DOUBLE_EQ(num(g, "AliquotaIcms"), c.aliquota) << c.grupo;
        EXPECT_DOUBLE_EQ(num(g, "BaseCalculoIcms"), c.base) << c.grupo;
        EXPECT_DOUBLE_EQ(num(g, "ValorIcms"), c.valor) << c.grupo;
        EXPECT_DOUBLE_EQ(num(g, "ReducaoIcms"), c.reducao) << c.grupo;
        EXPECT_DOUBLE_EQ(num(g, "AliquotaIcmsST"), c.aliquotaST) << c.grupo;
        EXPECT_DOUBLE_EQ(num(g, "BaseCalculoIcmsST"), c.baseST) << c.grupo;
        EXPECT_DOUBLE_EQ(num(g, "ValorIcmsST"), c.valorST) << c.grupo;
    }
}

// A category of no number maps nothing (the next one does); a document without items gives
// no row, a CT-e without components one "FRETE" of the whole service.
TEST_F(PrimeiraJanela, CategoriaSemNumeroNaoMapeiaEDocumentoSemLinhas)
{
    for (const char* categoria : {"0", "", "-3"}) {
        SCOPED_TRACE(categoria);
        auto w = abre(x1::nfe200(notaDeTresItens(7460)), QStringLiteral("NFE"));
        w->DefineCategoria(QString::fromLatin1(categoria));
        EXPECT_EQ(w->RxMemoryData().recordCount(), 0);
        EXPECT_FALSE(w->SeqCategoriaEntrada().isValid());
        w->DefineCategoria(QStringLiteral("2"));
        EXPECT_EQ(w->RxMemoryData().recordCount(), 3);
    }

    x1::NFe semItens;
    semItens.numero = 7461;
    semItens.itens.clear();
    EXPECT_EQ(mapeia(x1::nfe200(semItens), QStringLiteral("NFE"), 2)->RxMemoryData().recordCount(), 0);

    x1::CTe semComponentes;
    semComponentes.total = 150;
    auto c = mapeia(x1::cte104(semComponentes), QStringLiteral("CTE"), 3);
    platform::db::MemTable& g = c->RxMemoryData();
    ASSERT_EQ(g.recordCount(), 1);
    g.first();
    EXPECT_EQ(txt(g, "ProdutoDescricao"), QStringLiteral("FRETE"));
    EXPECT_DOUBLE_EQ(num(g, "ProdutoQtde"), 1);
    EXPECT_DOUBLE_EQ(num(g, "ProdutoUnitario"), 150);
    EXPECT_DOUBLE_EQ(num(g, "ProdutoValor"), 150);
}

TEST_F(PrimeiraJanela, CTe104ParametroPrimeiroSemEle053EIcmsDeCadaGrupo)
{
    // "FRETE VALOR" has the demo's parameter; "SEGURO" none.
    x1::CTe d;
    d.componentes = {{QStringLiteral("frete valor"), 300}, {QStringLiteral("SEGURO"), 100}};
    d.icms = QStringLiteral("<ICMS90><CST>90</CST><pRedBC>20.00</pRedBC><vBC>320.00</vBC><pICMS>12.00</pICMS>"
                            "<vICMS>38.40</vICMS><vCred>5.00</vCred></ICMS90>");
    auto w = mapeia(x1::cte104(d), QStringLiteral("CTE"), 3);
    platform::db::MemTable& g = w->RxMemoryData();
    ASSERT_EQ(g.recordCount(), 2);
    g.setIndexFieldNames(QStringLiteral("id_item"));
    g.first();
    EXPECT_EQ(txt(g, "ProdutoPara"), QStringLiteral("1010"));   // the parameter, found whatever the case
    EXPECT_EQ(txt(g, "IcmsPara"), QStringLiteral("000"));
    EXPECT_EQ(txt(g, "IpiPara"), QStringLiteral("003"));
    EXPECT_EQ(txt(g, "CofinsPara"), QStringLiteral("50"));
    EXPECT_DOUBLE_EQ(num(g, "AliquotaIcms"), 12);
    EXPECT_DOUBLE_EQ(num(g, "ProdutoQtde"), 1);
    g.next();
    EXPECT_TRUE(txt(g, "ProdutoPara").isEmpty());
    EXPECT_EQ(txt(g, "IpiDe"), QStringLiteral("053"));
    EXPECT_EQ(txt(g, "IpiPara"), QStringLiteral("003"));
    EXPECT_TRUE(txt(g, "CofinsDe").isEmpty());
    EXPECT_TRUE(txt(g, "CofinsPara").isEmpty());
    EXPECT_EQ(txt(g, "IcmsDe"), QStringLiteral("90"));
    // ICMS90 in its own fields, the component's share of the base (100 of 400) and no ST.
    EXPECT_DOUBLE_EQ(num(g, "AliquotaIcms"), 12);
    EXPECT_DOUBLE_EQ(num(g, "ReducaoIcms"), 20);
    EXPECT_DOUBLE_EQ(num(g, "BaseCalculoIcms"), 80);
    EXPECT_DOUBLE_EQ(num(g, "ValorIcms"), 9.6);
    EXPECT_DOUBLE_EQ(num(g, "AliquotaIcmsST"), 0);
    EXPECT_DOUBLE_EQ(num(g, "ValorIcmsST"), 0);

    // ICMSOutraUF and ICMSSN are read too.
    d.componentes = {{QStringLiteral("SEGURO"), 100}};
    d.icms = QStringLiteral("<ICMSOutraUF><CST>90</CST><pRedBCOutraUF>0.00</pRedBCOutraUF><vBCOutraUF>100.00</vBCOutraUF>"
                            "<pICMSOutraUF>7.00</pICMSOutraUF><vICMSOutraUF>7.00</vICMSOutraUF></ICMSOutraUF>");
    auto o = mapeia(x1::cte104(d), QStringLiteral("CTE"), 3);
    o->RxMemoryData().first();
    EXPECT_DOUBLE_EQ(num(o->RxMemoryData(), "ValorIcms"), 7);
    d.icms = QStringLiteral("<ICMSSN><CST>90</CST><indSN>1</indSN></ICMSSN>");
    auto s = mapeia(x1::cte104(d), QStringLiteral("CTE"), 3);
    s->RxMemoryData().first();
    EXPECT_EQ(txt(s->RxMemoryData(), "IcmsDe"), QStringLiteral("90"));
}

TEST_F(PrimeiraJanela, UmaPassagemQueFalhaPodeSerRefeitaEOutraCategoriaDepoisERecusadaNaGravacao)
{
    // A mapping to a CFOP that is no entry operation stops the pass.
    conn().execute(QStringLiteral("UPDATE korva_mat.depara_natureza_operacao SET codigo_natureza_operacao_para = 9999"
                                  " WHERE sequencial_categoria_entrada = 2 AND codigo_natureza_operacao_de = 5101"));
    auto w = abre(x1::nfe200(notaDeTresItens(7413)), QStringLiteral("NFE"));
    w->DefineDataEntrada(QDate::currentDate());
    EXPECT_THROW(w->DefineCategoria(QStringLiteral("2")), std::exception);
    EXPECT_TRUE(w->RxMemoryData().isEmpty());
    conn().execute(QStringLiteral("UPDATE korva_mat.depara_natureza_operacao SET codigo_natureza_operacao_para = 1101"
                                  " WHERE sequencial_categoria_entrada = 2 AND codigo_natureza_operacao_de = 5101"));
    w->DefineCategoria(QStringLiteral("2"));
    EXPECT_EQ(w->RxMemoryData().recordCount(), 3);

    // The rows were mapped with 2: a later 1 is not saved with them.
    const int antes = notas();
    w->DefineCategoria(QStringLiteral("1"));
    try {
        w->B_GravaClick();
        ADD_FAILURE() << "gravou com outra categoria";
    } catch (const platform::db::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("mapeados com a Categoria de Entrada 2"))) << e.message().toStdString();
    }
    EXPECT_EQ(notas(), antes);
}

TEST_F(PrimeiraJanela, NFe200DeTresItensViraNotaComItensImpostosTitulosEMapeamentos)
{
    conn().execute(QStringLiteral("DELETE FROM korva_mat.depara_natureza_operacao WHERE sequencial_categoria_entrada = 2"
                                  " AND codigo_natureza_operacao_de = 5101"));
    auto w = abre(x1::nfe200(notaDeTresItens(7414)), QStringLiteral("NFE"));
    w->DefineDataEntrada(QDate::currentDate());
    w->DefineCategoria(QStringLiteral("2"));
    // Without the CFOP mapping the user gives it; the save learns it.
    digitaEmTodas(w->RxMemoryData(), {{"CfopPara", QStringLiteral("1101")}});
    w->B_GravaClick();
    const double s = w->SequencialNota();
    ASSERT_GT(s, 0);
    const auto nota = linha(
        QStringLiteral("SELECT especie, data_emissao, valor_total, total_produtos, valor_servico, frete, valor_ipi, peso_bruto,"
                       " peso_liquido, tipo_frete, chave_acesso_nfe, situacao, importada, codigo_fornecedor"
                       " FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"),
        {s});
    EXPECT_EQ(nota.value(QStringLiteral("ESPECIE")).toString(), QStringLiteral("NFe"));
    EXPECT_DOUBLE_EQ(nota.value(QStringLiteral("VALOR_TOTAL")).toDouble(), 1655);
    EXPECT_DOUBLE_EQ(nota.value(QStringLiteral("TOTAL_PRODUTOS")).toDouble(), 1590);
    EXPECT_DOUBLE_EQ(nota.value(QStringLiteral("FRETE")).toDouble(), 30);
    EXPECT_DOUBLE_EQ(nota.value(QStringLiteral("VALOR_IPI")).toDouble(), 35);
    EXPECT_DOUBLE_EQ(nota.value(QStringLiteral("PESO_BRUTO")).toDouble(), 212.5);
    EXPECT_EQ(nota.value(QStringLiteral("TIPO_FRETE")).toString(), QStringLiteral("C"));
    EXPECT_EQ(nota.value(QStringLiteral("CHAVE_ACESSO_NFE")).toString().size(), 44);
    EXPECT_EQ(nota.value(QStringLiteral("SITUACAO")).toString(), QStringLiteral("A"));   // no editor's close here
    EXPECT_EQ(nota.value(QStringLiteral("CODIGO_FORNECEDOR")).toInt(), 102);
    // Two items: the box merged (100 + 4 packs of 25), the gloves.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"), {s}).toInt(), 2);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT quantidade_und FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"
                                          " AND codigo_material = 1002"), {s}).toDouble(), 200);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT valor_mercadoria FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"
                                          " AND codigo_material = 1002"), {s}).toDouble(), 890);
    EXPECT_EQ(valor(QStringLiteral("SELECT credita_ipi FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"
                                   " AND codigo_material = 1008"), {s}).toInt(), 1);
    // The average cost, from the items read by the invoice's key: the credited ICMS, PIS and
    // COFINS come off the box's gross 4.45 a unit (890.00 for 200), its freight goes on.
    const double custo = valor(QStringLiteral("SELECT valor_unitario FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"
                                              " AND codigo_material = 1002"), {s}).toDouble();
    EXPECT_GT(custo, 0);
    EXPECT_LT(custo, 4.45);
    // The database generated the items' tax rows.
    EXPECT_GT(valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.tributacao_entrada WHERE sequencial_nota_entrada = :1"), {s})
                  .toInt(),
              0);
    // Titles numbered by due date, adding up to the document.
    EXPECT_EQ(valor(QStringLiteral("SELECT numero_titulo FROM korva_fin.titulo_pagar WHERE sequencial_nota_entrada = :1"
                                   " ORDER BY data_vencimento FETCH FIRST 1 ROWS ONLY"), {s}).toString(),
              QStringLiteral("7414-1"));
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT SUM(valor) FROM korva_fin.titulo_pagar WHERE sequencial_nota_entrada = :1"), {s})
                         .toDouble(),
                     1655);
    // The CFOP mapping learnt for the category.
    EXPECT_EQ(valor(QStringLiteral("SELECT codigo_natureza_operacao_para FROM korva_mat.depara_natureza_operacao"
                                   " WHERE sequencial_categoria_entrada = 2 AND codigo_natureza_operacao_de = 5101")).toInt(),
              1101);
    EXPECT_TRUE(w->ItensAplicacaoDireta());   // the gloves
}

// Which taxes an item credits, by the company's situations (looked up with zeros in front up
// to three characters): one item of 10 x 5.00 with freight 5 and expenses 2, ICMS 17 % on
// 50, IPI 10 % without a base in the document, PIS 1.65 % and COFINS 7.6 %.
TEST_F(PrimeiraJanela, CreditosDoItemPelasSituacoesDaEmpresa)
{
    const struct {
        const char* caso;
        const char *ipi, *icms, *pisCofins;
        int creditaIpi;
        double aliquotaIpi, baseIpi;
        int creditaIcms;
        double aliquotaIcms, valorIcms;
        int creditaSt, creditaPisCofins;
        double aliquotaPis, valorCofins;
    } casos[] = {
        // Taxed situations: every tax credited; the IPI base is value + expenses + freight.
        {"tributadas", "001", "010", "50", 1, 10, 57, 1, 17, 8.5, 1, 1, 1.65, 3.8},
        // Situations of another kind, PIS/COFINS taxed at rate zero: nothing credited.
        {"sem crédito", "002", "040", "73", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        // The company's deferral of the ICMS is no credit, beside an IPI that is.
        {"icms diferida", "000", "051", "70", 1, 10, 57, 0, 0, 0, 0, 0, 0, 0},
        // The company's ICMS taxed in full is a credit, beside an IPI that is not.
        {"icms tributada", "003", "000", "50", 0, 0, 0, 1, 17, 8.5, 0, 1, 1.65, 3.8},
    };
    int numero = 7430;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        x1::NFe n;
        n.numero = ++numero;
        n.itens.front().vFrete = 5;
        n.itens.front().vOutro = 2;
        n.itens.front().ipi = QStringLiteral("<IPITrib><CST>50</CST><pIPI>10.00</pIPI><vIPI>5.70</vIPI></IPITrib>");
        n.vIPI = 5.7;
        auto w = mapeia(x1::nfe200(n), QStringLiteral("NFE"), 2);
        digitaEmTodas(w->RxMemoryData(), {{"IpiPara", QString::fromLatin1(c.ipi)},
                                        {"IcmsPara", QString::fromLatin1(c.icms)},
                                        {"CofinsPara", QString::fromLatin1(c.pisCofins)},
                                        {"PisPara", QString::fromLatin1(c.pisCofins)}});
        w->B_GravaClick();
        ASSERT_GT(w->SequencialNota(), 0);
        const auto i = linha(QStringLiteral("SELECT credita_ipi, aliquota_ipi_nfe, base_calculo_ipi, credita_icms, icms,"
                                            " aliquota_icms_nfe, valor_icms_nfe, credita_icms_st, credita_pis, credita_cofins,"
                                            " aliquota_pis, aliquota_percentual_pis, valor_cofins_nfe, valor_total, valor_mercadoria"
                                            " FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"),
                             {w->SequencialNota()});
        EXPECT_EQ(i.value(QStringLiteral("CREDITA_IPI")).toInt(), c.creditaIpi);
        EXPECT_DOUBLE_EQ(i.value(QStringLiteral("ALIQUOTA_IPI_NFE")).toDouble(), c.aliquotaIpi);
        if (c.creditaIpi)
            EXPECT_DOUBLE_EQ(i.value(QStringLiteral("BASE_CALCULO_IPI")).toDouble(), c.baseIpi);
        EXPECT_EQ(i.value(QStringLiteral("CREDITA_ICMS")).toInt(), c.creditaIcms);
        EXPECT_DOUBLE_EQ(i.value(QStringLiteral("ICMS")).toDouble(), c.aliquotaIcms);
        EXPECT_DOUBLE_EQ(i.value(QStringLiteral("ALIQUOTA_ICMS_NFE")).toDouble(), c.aliquotaIcms);
        EXPECT_DOUBLE_EQ(i.value(QStringLiteral("VALOR_ICMS_NFE")).toDouble(), c.valorIcms);
        EXPECT_EQ(i.value(QStringLiteral("CREDITA_ICMS_ST")).toInt(), c.creditaSt);
        EXPECT_EQ(i.value(QStringLiteral("CREDITA_PIS")).toInt(), c.creditaPisCofins);
        EXPECT_EQ(i.value(QStringLiteral("CREDITA_COFINS")).toInt(), c.creditaPisCofins);
        EXPECT_DOUBLE_EQ(i.value(QStringLiteral("ALIQUOTA_PIS")).toDouble(), c.aliquotaPis);
        EXPECT_DOUBLE_EQ(i.value(QStringLiteral("ALIQUOTA_PERCENTUAL_PIS")).toDouble(), c.aliquotaPis);
        EXPECT_NEAR(i.value(QStringLiteral("VALOR_COFINS_NFE")).toDouble(), c.valorCofins, 0.005);
        // The item's total is its value less its discount, the IPI apart.
        EXPECT_DOUBLE_EQ(i.value(QStringLiteral("VALOR_TOTAL")).toDouble(), 50);
        EXPECT_DOUBLE_EQ(i.value(QStringLiteral("VALOR_MERCADORIA")).toDouble(), 50);
    }
}

// The columns this window's items carry of their own: the converted quantity, the ICMS code
// twice, no IPI value beside a credited IPI, the document's IPI, PIS and COFINS values, the
// PIS base deciding both bases, the value less the discount for any base still empty, the
// unit the row records as entry unit and no IPI in the ICMS base. The NF-e's item: 2 packs
// of 25 boxes at 25.00, discount 1, expenses 2, freight 5 (computed base 56, net value 49),
// IPI 10 % of 5.00 without its base, PIS 0.83 and COFINS 3.80 on a base of 50.
TEST_F(PrimeiraJanela, ItemGuardaQuantidadeValoresDoDocumentoEBasesPadrao)
{
    conn().execute(QStringLiteral("UPDATE korva_mat.material SET destaca_ipi_base_calculo_icms = 1 WHERE codigo_material = 1002"));
    x1::NFe n;
    x1::Item& pacote = n.itens.front();
    pacote.cProd = QStringLiteral("CX-PAPELÃO-40");
    pacote.uCom = QStringLiteral("PCT");
    pacote.qCom = 2;
    pacote.vUnCom = 25;
    pacote.vDesc = 1;
    pacote.vOutro = 2;
    pacote.vFrete = 5;
    pacote.ipi = QStringLiteral("<IPITrib><CST>50</CST><pIPI>10.00</pIPI><vIPI>5.00</vIPI></IPITrib>");
    n.vIPI = 5;
    // The document with the PIS base, the COFINS base or both written as 0.00.
    const QString basePis = QStringLiteral("<vBC>50.00</vBC><pPIS>"), baseCofins = QStringLiteral("<vBC>50.00</vBC><pCOFINS>");
    const auto nfe = [&n](int numero, std::initializer_list<QString> semBase) {
        n.numero = numero;
        QString texto = x1::nfe200(n);
        for (const QString& b : semBase)
            texto.replace(b, QString(b).replace(QStringLiteral("50.00"), QStringLiteral("0.00")));
        return texto;
    };
    x1::CTe frete;
    frete.numero = 8221;
    frete.componentes = {{QStringLiteral("FRETE VALOR"), 300}};
    const struct {
        const char* caso;
        QString texto, especie;
        int categoria;
        const char* ipi;     // the company's IPI code typed into the NF-e's row
        std::vector<std::pair<const char*, QVariant>> colunas;
    } casos[] = {
        {"IPI creditado, PIS e COFINS sem base", nfe(7481, {basePis, baseCofins}), QStringLiteral("NFE"), 2, "001",
         {{"QUANTIDADE", 50}, {"SITUACAO_TRIBUTARIA_ICMS", QStringLiteral("000")}, {"VALOR_IPI", 5}, {"CREDITA_IPI", 1},
          {"VALOR_IPI_NFE", 5},
          {"VALOR_PIS_NFE", 0.83}, {"VALOR_COFINS_NFE", 3.8}, {"BASE_CALCULO_ICMS_ST", 49}, {"DESTACA_IPI_BASE_CALCULO_ICMS", 0},
          {"UNIDADE_ENTRADA", QStringLiteral("UN")}}},
        {"IPI sem crédito, só o PIS sem base", nfe(7482, {basePis}), QStringLiteral("NFE"), 2, "003",
         {{"BASE_CALCULO_IPI", 49}, {"BASE_CALCULO_COFINS", 56}}},
        {"só a COFINS sem base", nfe(7483, {baseCofins}), QStringLiteral("NFE"), 2, "003", {{"BASE_CALCULO_COFINS", 49}}},
        // The freight's line of 300 under IPI 003, without PIS and COFINS in the document.
        {"CT-e", x1::cte104(frete), QStringLiteral("CTE"), 3, nullptr,
         {{"QUANTIDADE", 1}, {"SITUACAO_TRIBUTARIA_ICMS", QStringLiteral("000")}, {"BASE_CALCULO_PIS", 300},
          {"BASE_CALCULO_COFINS", 300}, {"BASE_CALCULO_IPI", 300}, {"BASE_CALCULO_ICMS_ST", 300}}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        auto w = mapeia(c.texto, c.especie, c.categoria);
        if (c.ipi)
            digitaEmTodas(w->RxMemoryData(), {{"IpiPara", QString::fromLatin1(c.ipi)},
                                            {"IcmsPara", QStringLiteral("000")},
                                            {"CofinsPara", QStringLiteral("50")},
                                            {"PisPara", QStringLiteral("50")}});
        w->B_GravaClick();
        ASSERT_GT(w->SequencialNota(), 0);
        ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"),
                        {w->SequencialNota()}).toInt(),
                  1);
        for (const auto& [coluna, esperado] : c.colunas) {
            const QVariant v = valor(QStringLiteral("SELECT %1 FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1")
                                         .arg(QString::fromLatin1(coluna)),
                                     {w->SequencialNota()});
            if (esperado.typeId() == QMetaType::QString)
                EXPECT_EQ(v.toString(), esperado.toString()) << coluna;
            else
                EXPECT_TRUE(!v.isNull() && qAbs(v.toDouble() - esperado.toDouble()) < 1e-9)
                    << coluna << ": " << v.toString().toStdString() << ", esperado " << esperado.toDouble();
        }
    }
}

// The divergence report of this window names the importing user right after the date; the
// third window's, last. Each detail value stands under its own column's title.
TEST_F(PrimeiraJanela, RelatorioDeDivergenciasComOUsuarioAposAData)
{
    conn().execute(QStringLiteral("INSERT INTO korva_mat.divergencias_sefaz (codigo_retorno_sefaz, descricao_sefaz) VALUES"
                                  " (993, 'NF-E DENEGADA')"));
    conn().execute(QStringLiteral("INSERT INTO korva_mat.divergencia_xml (id_divergencia_xml, data_importacao, usuario_importacao,"
                                  " chave_nfe, codigo_empresa, codigo_retorno_sefaz) VALUES (9, SYSDATE, 'COMPRAS',"
                                  " '50260511222333000181550010000092951200092955', 1, 993)"));
    x1::NFe n;
    n.numero = 7490;
    auto w = abre(x1::nfe200(n), QStringLiteral("NFE"));
    w->Q_Divergencia().close();
    w->Q_Divergencia().paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(1);
    w->Q_Divergencia().paramByName(QStringLiteral("DATA_IMPORTACAO")).setAsDateTime(QDateTime(QDate::currentDate(), QTime()));
    w->Q_Divergencia().open();
    // Today's divergences alone, a code without description among them.
    conn().execute(QStringLiteral("INSERT INTO korva_mat.divergencia_xml (id_divergencia_xml, data_importacao, usuario_importacao,"
                                  " chave_nfe, codigo_empresa, codigo_retorno_sefaz) VALUES (10, SYSDATE - 1, 'ONTEM',"
                                  " '50260511222333000181550010000092961200092966', 1, 993)"));
    conn().execute(QStringLiteral("INSERT INTO korva_mat.divergencia_xml (id_divergencia_xml, data_importacao, usuario_importacao,"
                                  " chave_nfe, codigo_empresa, codigo_retorno_sefaz) VALUES (11, SYSDATE, 'SEM CODIGO',"
                                  " '50260511222333000181550010000092971200092977', 1, 9999)"));
    w->Q_Divergencia().close();
    w->Q_Divergencia().open();
    QStringList usuarios;
    for (w->Q_Divergencia().first(); !w->Q_Divergencia().eof(); w->Q_Divergencia().next())
        usuarios << w->Q_Divergencia()[QStringLiteral("USUARIO_IMPORTACAO")].asString();
    EXPECT_TRUE(usuarios.contains(QStringLiteral("SEM CODIGO"))) << usuarios.join(u',').toStdString();
    EXPECT_FALSE(usuarios.contains(QStringLiteral("ONTEM"))) << usuarios.join(u',').toStdString();
    conn().execute(QStringLiteral("DELETE FROM korva_mat.divergencia_xml WHERE id_divergencia_xml IN (10, 11)"));
    w->Q_Divergencia().close();
    w->Q_Divergencia().open();
    const platform::report::Document doc = w->ppRDivergencia().run();
    ASSERT_EQ(doc.pages.size(), 1u);
    const platform::report::Page& pagina = doc.pages.front();
    const char* const ordem[][2] = {{"ppLabelData", "ppDBText1"},
                                    {"ppLabelUsuario", "ppDBText5"},
                                    {"ppLabelCodigo", "ppDBText2"},
                                    {"ppLabelDescricao", "ppDBText3"},
                                    {"ppLabelChave", "ppDBText4"}};
    double antes = -1;
    for (const auto& [titulo, texto] : ordem) {
        const platform::report::PageItem* t = pagina.find(QString::fromLatin1(titulo));
        const platform::report::PageItem* v = pagina.find(QString::fromLatin1(texto));
        ASSERT_TRUE(t && v) << titulo;
        EXPECT_GT(t->rect.left(), antes) << titulo;
        EXPECT_DOUBLE_EQ(v->rect.left(), t->rect.left()) << texto;
        antes = t->rect.left();
    }
    EXPECT_EQ(pagina.find(QStringLiteral("ppLabelUsuario"))->text, QStringLiteral("Usuário"));
    EXPECT_TRUE(std::any_of(pagina.items.begin(), pagina.items.end(), [](const platform::report::PageItem& i) {
        return i.element == QLatin1String("ppDBText5") && i.text == QLatin1String("COMPRAS");
    }));
    // Within the page's right margin.
    EXPECT_LE(pagina.find(QStringLiteral("ppLabelChave"))->rect.right(), pagina.width - 6.35 + 1e-9);
    // The footer: "Usuário:" and beside it the label the print fills with the user.
    const platform::report::PageItem* rotulo = pagina.find(QStringLiteral("ppLabelUsuarioRodape"));
    const platform::report::PageItem* usuario = pagina.find(QStringLiteral("ppLabel2"));
    ASSERT_TRUE(rotulo && usuario);
    EXPECT_EQ(rotulo->text, QStringLiteral("Usuário:"));
    EXPECT_EQ(usuario->text, UsuarioAtual());   // once: the caption is the label beside it
    EXPECT_LE(rotulo->rect.right(), usuario->rect.left());
    EXPECT_DOUBLE_EQ(rotulo->rect.top(), usuario->rect.top());
}

// A document unit the material has no conversion for: the factor the user gives is learnt
// with the invoice (the third window refuses such a unit).
TEST_F(PrimeiraJanela, ConversaoDaUnidadeDoDocumentoEAprendidaNaGravacao)
{
    x1::NFe n;
    n.numero = 7440;
    n.itens.front().uCom = QStringLiteral("CX");
    n.itens.front().qCom = 3;
    n.itens.front().vUnCom = 40;
    auto w = mapeia(x1::nfe200(n), QStringLiteral("NFE"), 2);
    w->RxMemoryData().first();
    EXPECT_EQ(txt(w->RxMemoryData(), "ProdutoPara"), QStringLiteral("1002"));
    digitaEmTodas(w->RxMemoryData(), {{"FatorConversao", QStringLiteral("12")}});
    w->RxMemoryData().first();
    EXPECT_DOUBLE_EQ(num(w->RxMemoryData(), "QuantidadeConvertida"), 36);
    w->B_GravaClick();
    ASSERT_GT(w->SequencialNota(), 0);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT fator_conversao FROM korva_mat.conversao_unidade WHERE codigo_material = 1002"
                                          " AND unidade_medida_conversao = 'CX'")).toDouble(),
                     12);
    EXPECT_EQ(valor(QStringLiteral("SELECT unidade_default FROM korva_mat.material_unidade_compra WHERE codigo_material = 1002"
                                   " AND codigo_unidade_medida = 'CX'")).toInt(),
              0);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT quantidade_und FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"),
                           {w->SequencialNota()}).toDouble(),
                     36);
}

// The material step records the material's own unit and brings the factor of the document's
// unit, none when the material does not convert it (the user gives it); a factor stores its
// row with the converted quantity. The unit is checked by the save's items: it must exist.
TEST_F(PrimeiraJanela, MaterialGuardaSuaUnidadeEOFatorDaUnidadeDoDocumento)
{
    const struct {
        const char* unidade;
        double qCom;
        QVariant fator;          // brought by the material step (null: none)
        double convertida;       // after the factor, brought or typed
    } casos[] = {{"PCT", 4, 25.0, 100}, {"CX", 3, QVariant(), 36}};
    int numero = 7470;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.unidade);
        x1::NFe n;
        n.numero = ++numero;
        n.itens.front().uCom = QString::fromLatin1(c.unidade);
        n.itens.front().qCom = c.qCom;
        auto w = mapeia(x1::nfe200(n), QStringLiteral("NFE"), 2);
        platform::db::MemTable& g = w->RxMemoryData();
        g.first();
        ASSERT_EQ(txt(g, "ProdutoPara"), QStringLiteral("1002"));
        EXPECT_EQ(txt(g, "UnidadeMaterial"), QStringLiteral("UN"));
        EXPECT_EQ(g[QStringLiteral("FatorConversao")].isNull(), c.fator.isNull());
        if (c.fator.isNull()) {
            EXPECT_TRUE(g[QStringLiteral("QuantidadeConvertida")].isNull());
            g.edit();
            g[QStringLiteral("FatorConversao")].setAsFloat(12);
        } else {
            EXPECT_DOUBLE_EQ(num(g, "FatorConversao"), c.fator.toDouble());
        }
        EXPECT_FALSE(g.isEditing());
        EXPECT_DOUBLE_EQ(num(g, "QuantidadeConvertida"), c.convertida);
        w->B_GravaClick();
        ASSERT_GT(w->SequencialNota(), 0);
        const auto item = linha(QStringLiteral("SELECT codigo_unidade_medida, unidade_entrada, quantidade FROM korva_mat.item_entrada"
                                               " WHERE sequencial_nota_entrada = :1"),
                                {w->SequencialNota()});
        EXPECT_EQ(item.value(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).toString(), QStringLiteral("UN"));
        EXPECT_EQ(item.value(QStringLiteral("UNIDADE_ENTRADA")).toString(), QStringLiteral("UN"));
        EXPECT_DOUBLE_EQ(item.value(QStringLiteral("QUANTIDADE")).toDouble(), c.convertida);
    }

    // A unit the company does not have is no refusal of the cell; the save's item refuses it.
    x1::NFe n;
    n.numero = 7473;
    auto w = mapeia(x1::nfe200(n), QStringLiteral("NFE"), 2);
    platform::db::MemTable& g = w->RxMemoryData();
    g.first();
    g.edit();
    EXPECT_NO_THROW(g[QStringLiteral("UnidadeMaterial")].setAsString(QStringLiteral("XX")));
    g.post();
    const int antes = notas();
    try {
        w->B_GravaClick();
        ADD_FAILURE() << "gravou com a unidade XX";
    } catch (const platform::db::Error& e) {
        // The failure itself, as the check gives it.
        EXPECT_EQ(e.message(), QStringLiteral("Unidade de Medida informada não existe! Por Favor verifique!"));
    }
    EXPECT_EQ(notas(), antes);
}

// The document's unit is looked up as written: "pct" is no unit the box converts (its packs
// are "PCT"), so the row waits for the user's factor.
TEST_F(PrimeiraJanela, UnidadeDoDocumentoProcuradaComoEscrita)
{
    x1::NFe n;
    n.numero = 7474;
    n.itens.front().uCom = QStringLiteral("pct");
    n.itens.front().qCom = 4;
    auto w = mapeia(x1::nfe200(n), QStringLiteral("NFE"), 2);
    platform::db::MemTable& g = w->RxMemoryData();
    g.first();
    ASSERT_EQ(txt(g, "ProdutoPara"), QStringLiteral("1002"));
    EXPECT_EQ(txt(g, "UnidadeMedida"), QStringLiteral("pct"));
    EXPECT_TRUE(g[QStringLiteral("FatorConversao")].isNull());
    EXPECT_TRUE(g[QStringLiteral("QuantidadeConvertida")].isNull());
}

// The "Und" button of the material writes the unit chosen and nothing else: the factor stays
// the document unit's, which the save records for that unit (a pack of 25 stays 25 boxes).
TEST_F(PrimeiraJanela, UnidadeDoMaterialPeloBotaoDeixaOFatorDaUnidadeDoDocumento)
{
    x1::NFe n;
    n.numero = 7475;
    n.itens.front().uCom = QStringLiteral("PCT");
    n.itens.front().qCom = 4;
    auto w = mapeia(x1::nfe200(n), QStringLiteral("NFE"), 2);
    platform::db::MemTable& g = w->RxMemoryData();
    g.first();
    ASSERT_EQ(txt(g, "ProdutoPara"), QStringLiteral("1002"));
    ASSERT_DOUBLE_EQ(num(g, "FatorConversao"), 25);
    TF_PesquisaGlobal5 pesquisa(nullptr);
    F_PesquisaGlobal5 = &pesquisa;
    // The material's own unit, whose factor (1) is that of a quantity in UN.
    escolheNaPesquisa(QStringLiteral("UN"));
    w->cxGrid1DBBandedTableView1UnidadeMaterialPropertiesButtonClick();
    F_PesquisaGlobal5 = nullptr;
    EXPECT_FALSE(g.isEditing());
    EXPECT_EQ(txt(g, "UnidadeMaterial"), QStringLiteral("UN"));
    EXPECT_DOUBLE_EQ(num(g, "FatorConversao"), 25);
    EXPECT_DOUBLE_EQ(num(g, "QuantidadeConvertida"), 100);
    w->B_GravaClick();
    ASSERT_GT(w->SequencialNota(), 0);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT quantidade FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"),
                           {w->SequencialNota()}).toDouble(),
                     100);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT fator_conversao FROM korva_mat.material_unidade_compra"
                                          " WHERE codigo_material = 1002 AND codigo_unidade_medida = 'PCT'"))
                         .toDouble(),
                     25);
}

// The window has no "Agrupar Qtde*" column, nor its note beside the issue date.
TEST_F(PrimeiraJanela, SemANotaDaColunaQueNaoTem)
{
    auto w = abre(x1::nfe200(x1::NFe{}), QStringLiteral("NFE"));
    auto* nota = w->component<platform::ui::Label>(QStringLiteral("lbAgruparQtde"));
    ASSERT_NE(nota, nullptr);
    EXPECT_TRUE(nota->isHidden());
    EXPECT_FALSE(w->component<platform::ui::Grid>(QStringLiteral("cxGrid1DBBandedTableView1"))
                     ->column(QStringLiteral("AgruparMaterial"))
                     ->visible);
}

// The grid's rates are the document's (or the CT-e parameter's): their cells take no typing,
// and a company code without tax neither clears nor opens them. The document's unit and the
// factor are the cells the user may type beside the codes.
TEST_F(PrimeiraJanela, AliquotasDaGradeSaoAsDoDocumento)
{
    x1::CTe d;
    d.componentes = {{QStringLiteral("FRETE VALOR"), 300}};
    const struct {
        const char* caso;
        QString texto, especie;
        int categoria;
        const char *coluna, *codigo;   // a code of no tax typed into the row
        const char* aliquota;          // the rate it leaves as it was
    } casos[] = {
        {"NF-e, COFINS sem crédito", x1::nfe200(notaDeTresItens(7476)), QStringLiteral("NFE"), 2, "CofinsPara", "70",
         "AliquotaCofins"},
        {"NF-e, PIS sem crédito", x1::nfe200(notaDeTresItens(7477)), QStringLiteral("NFE"), 2, "PisPara", "70", "AliquotaPis"},
        {"CT-e, ICMS isento", x1::cte104(d), QStringLiteral("CTE"), 3, "IcmsPara", "040", "AliquotaIcms"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        auto w = mapeia(c.texto, c.especie, c.categoria);
        auto* grade = w->component<platform::ui::Grid>(QStringLiteral("cxGrid1DBBandedTableView1"));
        for (const char* coluna : {"AliquotaIcms", "ReducaoIcms", "AliquotaIPI", "AliquotaPis", "AliquotaCofins"})
            EXPECT_TRUE(grade->column(QString::fromLatin1(coluna))->readOnly) << coluna;
        for (const char* coluna : {"UnidadeMedida", "FatorConversao"})
            EXPECT_FALSE(grade->column(QString::fromLatin1(coluna))->readOnly) << coluna;
        platform::db::MemTable& g = w->RxMemoryData();
        g.first();
        const double antes = num(g, c.aliquota);
        ASSERT_GT(antes, 0);
        g.edit();
        g[QString::fromLatin1(c.coluna)].setAsString(QString::fromLatin1(c.codigo));
        g.post();
        EXPECT_EQ(txt(g, c.coluna), QString::fromLatin1(c.codigo));
        EXPECT_DOUBLE_EQ(num(g, c.aliquota), antes);
        for (const char* coluna : {"AliquotaIcms", "AliquotaIPI", "AliquotaPis", "AliquotaCofins"})
            EXPECT_TRUE(grade->column(QString::fromLatin1(coluna))->readOnly) << coluna;
    }
}

// What the save writes beside the items: a supplier's new code linked under a key of its own
// with the material's description and unit, the mappings it learns under their own keys, and
// nothing for the transfer orders' boxes.
TEST_F(PrimeiraJanela, GravacaoVinculaComDescricaoEChavesENaoContaCaixasDeTransferencia)
{
    int caixas = 0;
    conn().registerRoutine({QStringLiteral("korva_pcp.pkg_ordem_transferencia.atualiza_qtde_cx_nota_entrada"), {}, false, false},
                           [&caixas](platform::db::RoutineCall&) {
                               ++caixas;
                               return QVariant();
                           });
    conn().execute(QStringLiteral("DELETE FROM korva_mat.depara_natureza_operacao WHERE sequencial_categoria_entrada = 2"
                                  " AND codigo_natureza_operacao_de = 5101"));
    x1::NFe n;
    n.numero = 7453;
    n.itens.front().cProd = QStringLiteral("SAL-GROSSO-30");
    n.itens.front().xProd = QStringLiteral("SAL GROSSO SACO 30 KG");
    n.itens.front().uCom = QStringLiteral("SC");
    n.itens.front().qCom = 2;
    auto w = mapeia(x1::nfe200(n), QStringLiteral("NFE"), 2);
    platform::db::MemTable& g = w->RxMemoryData();
    g.first();
    EXPECT_TRUE(txt(g, "ProdutoPara").isEmpty());
    // The material step stores the row: the CFOP is typed after it.
    digitaEmTodas(g, {{"ProdutoPara", QStringLiteral("1003")}});
    digitaEmTodas(g, {{"CfopPara", QStringLiteral("1101")}});
    g.first();
    EXPECT_EQ(txt(g, "UnidadeMaterial"), QStringLiteral("KG"));
    EXPECT_DOUBLE_EQ(num(g, "QuantidadeConvertida"), 60);   // 2 bags of 30
    w->B_GravaClick();
    ASSERT_GT(w->SequencialNota(), 0);
    const auto vinculo = linha(QStringLiteral("SELECT codigo_material, sequencial_material_fornecedor, descricao, codigo_unidade_medida"
                                              " FROM korva_mat.material_fornecedor WHERE codigo_fornecedor = 102"
                                              " AND codigo_material_fornecedor = 'SAL-GROSSO-30'"),
                               {});
    EXPECT_EQ(vinculo.value(QStringLiteral("CODIGO_MATERIAL")).toInt(), 1003);
    EXPECT_GT(vinculo.value(QStringLiteral("SEQUENCIAL_MATERIAL_FORNECEDOR")).toDouble(), 0);
    EXPECT_EQ(vinculo.value(QStringLiteral("DESCRICAO")).toString(),
              valor(QStringLiteral("SELECT nome FROM korva_mat.v_material WHERE codigo_material = 1003")).toString());
    EXPECT_EQ(vinculo.value(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).toString(), QStringLiteral("KG"));
    EXPECT_GT(valor(QStringLiteral("SELECT id_depara_natureza_operacao FROM korva_mat.depara_natureza_operacao"
                                   " WHERE sequencial_categoria_entrada = 2 AND codigo_natureza_operacao_de = 5101"))
                  .toDouble(),
              0);
    EXPECT_EQ(caixas, 0);
}

// The rows of one material are one item, the material read as a number; a direct-application
// item splits its summed value, discount, expenses and freight over the memo's orders once
// (its IPI apart, as the item's value leaves it).
TEST_F(PrimeiraJanela, LinhasDeUmMaterialSaoUmItemComUmRateioPelasOrdens)
{
    x1::NFe n;
    n.numero = 7454;
    x1::Item caixa;
    caixa.vFrete = 3.33;
    caixa.ipi = QStringLiteral("<IPITrib><CST>50</CST><vBC>50.00</vBC><pIPI>10.00</pIPI><vIPI>5.00</vIPI></IPITrib>");
    x1::Item outra = caixa;
    outra.cProd = QStringLiteral("SUP-7307");
    outra.qCom = 20;
    outra.vDesc = 1.11;
    outra.ipi = QStringLiteral("<IPITrib><CST>50</CST><vBC>100.00</vBC><pIPI>10.00</pIPI><vIPI>10.00</vIPI></IPITrib>");
    n.itens = {caixa, outra};
    n.vIPI = 15;
    auto w = abre(x1::nfe200(n), QStringLiteral("NFE"));
    w->component<platform::ui::Memo>(QStringLiteral("Memo_OrdemCompra"))->setPlainText(QStringLiteral("2026/7320"));
    w->DefineDataEntrada(QDate::currentDate());
    w->DefineCategoria(QStringLiteral("2"));
    platform::db::MemTable& g = w->RxMemoryData();
    ASSERT_EQ(g.recordCount(), 2);
    for (g.first(); !g.eof(); g.next())
        EXPECT_EQ(g[QStringLiteral("AplicacaoDireta")].asInteger(), 1);   // the order's request: direct
    // The second row's material typed with a zero in front: the same material.
    ASSERT_TRUE(g.locate(QStringLiteral("id_item"), std::vector<QVariant>{QVariant(2)}));
    g.edit();
    g[QStringLiteral("ProdutoPara")].setAsString(QStringLiteral("01002"));
    g.post();
    w->B_GravaClick();
    const double s = w->SequencialNota();
    ASSERT_GT(s, 0);
    const auto item = linha(QStringLiteral("SELECT COUNT(*) itens, SUM(quantidade_und) quantidade, SUM(valor_mercadoria) valor"
                                           " FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"),
                            {s});
    EXPECT_EQ(item.value(QStringLiteral("ITENS")).toInt(), 1);
    EXPECT_DOUBLE_EQ(item.value(QStringLiteral("QUANTIDADE")).toDouble(), 30);
    EXPECT_DOUBLE_EQ(item.value(QStringLiteral("VALOR")).toDouble(), 148.89);
    const auto rateio = linha(QStringLiteral("SELECT COUNT(*) linhas, SUM(valor) valor FROM korva_mat.objeto_custo_item_entrada"
                                             " WHERE sequencial_nota_entrada = :1"),
                              {s});
    EXPECT_EQ(rateio.value(QStringLiteral("LINHAS")).toInt(), 1);
    EXPECT_DOUBLE_EQ(rateio.value(QStringLiteral("VALOR")).toDouble(), 150 - 1.11 + 6.66);
}

// Once the rows are mapped, a later category changes the label alone: the category's row and
// key stay the first's (a category that does not exist is not even looked up).
TEST_F(PrimeiraJanela, CategoriaPosteriorDeixaALinhaDaPrimeira)
{
    x1::NFe n;
    n.numero = 7455;
    auto w = mapeia(x1::nfe200(n), QStringLiteral("NFE"), 2);
    EXPECT_NO_THROW(w->DefineCategoria(QStringLiteral("987")));
    EXPECT_EQ(w->q_CategoriaEntrada().field(0).asInteger(), 2);
    EXPECT_EQ(w->SeqCategoriaEntrada().toInt(), 2);
    w->DefineCategoria(QStringLiteral("1"));
    EXPECT_EQ(w->q_CategoriaEntrada().field(0).asInteger(), 2);
    w->DefineCategoria(QStringLiteral("2"));
    w->B_GravaClick();
    ASSERT_GT(w->SequencialNota(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT sequencial_categoria_entrada FROM korva_mat.nota_entrada"
                                   " WHERE sequencial_nota_entrada = :1"),
                    {w->SequencialNota()})
                  .toInt(),
              2);
}

// A CT-e line finds the parameter of its description whatever its material: a material gone
// is told and left empty, the parameter's unit, description and codes stay.
TEST_F(PrimeiraJanela, CTe104ParametroDeMaterialAusenteAindaEOParametro)
{
    conn().execute(QStringLiteral(
        "INSERT INTO korva_mat.parametro_import_xml_cte (id_parametro_import_xml_cte, sequencial_categoria_entrada,"
        " material_descricao_de, codigo_material, unidade_medida, cst_icms, aliquota_icms, cst_ipi, aliquota_ipi,"
        " cst_pis_cofins, aliquota_pis, aliquota_cofins) VALUES (korva_mat.sq_parametro_import_xml_cte.NEXTVAL, 3, 'SEGURO',"
        " 9999, 'UN', '000', 12, '049', 0, '50', 1.65, 7.6)"));
    x1::CTe d;
    d.componentes = {{QStringLiteral("SEGURO"), 100}};
    auto w = mapeia(x1::cte104(d), QStringLiteral("CTE"), 3);
    platform::db::MemTable& g = w->RxMemoryData();
    ASSERT_EQ(g.recordCount(), 1);
    g.first();
    EXPECT_TRUE(txt(g, "ProdutoPara").isEmpty());
    EXPECT_EQ(txt(g, "DescricaoProdutoPara"), QStringLiteral("SEGURO"));
    EXPECT_EQ(txt(g, "UnidadeMedida"), QStringLiteral("UN"));
    EXPECT_EQ(txt(g, "IpiPara"), QStringLiteral("049"));
    EXPECT_TRUE(txt(g, "IpiDe").isEmpty());
    EXPECT_EQ(txt(g, "CofinsPara"), QStringLiteral("50"));
    EXPECT_DOUBLE_EQ(num(g, "AliquotaCofins"), 7.6);
}

// In a window the user sees, each check tells in an information box captioned with its
// subject and stops silently: the cell keeps its value, the save writes nothing.
TEST_F(PrimeiraJanela, ChecagensDaJanelaVistaAvisamComSeuAssuntoEParamEmSilencio)
{
    namespace tui = korva::test::ui;
    using platform::ui::MsgKind;
    auto w = mapeia(x1::nfe200(notaDeTresItens(7450)), QStringLiteral("NFE"), 2);
    w->setModoAutomatico(false);
    platform::db::MemTable& g = w->RxMemoryData();
    g.setIndexFieldNames(QStringLiteral("id_item"));
    const auto digita = [&](const char* coluna, const char* valor) {
        return [&g, coluna, valor] {
            g.first();
            g.edit();
            g[QString::fromLatin1(coluna)].setAsString(QString::fromLatin1(valor));
            g.post();
        };
    };
    const int antes = notas();
    const struct {
        const char* caso;
        std::function<void()> acao;
        const char *texto, *titulo;
        bool para;               // a silent abort
        const char* coluna;      // the cell afterwards
        const char* fica;
    } casos[] = {
        // 2101 is an operation from another state; the supplier is of the company's state.
        {"CFOP de fora", digita("CfopPara", "2101"), "CFOP inválido.", "CFOP", true, "CfopPara", "1101"},
        {"ICMS", digita("IcmsPara", "77"), "ICMS inválido.", "ICMS", true, "IcmsPara", "000"},
        {"IPI", digita("IpiPara", "77"), "IPI inválido.", "IPI", true, "IpiPara", "003"},
        {"PIS/COFINS", digita("CofinsPara", "77"), "PIS/Cofins inválido.", "PIS/Cofins", true, "CofinsPara", "50"},
        // A material that does not exist is told and cleared, not refused.
        {"material", digita("ProdutoPara", "999999"), "Material não existe ou está bloqueado!", "Material", false, "ProdutoPara", ""},
        {"títulos", [&] {
             digita("ProdutoPara", "1002")();
             w->RxMTitulos().first();
             w->RxMTitulos().edit();
             w->RxMTitulos()[QStringLiteral("Valor")].setAsFloat(w->RxMTitulos()[QStringLiteral("Valor")].asFloat() - 0.01);
             w->RxMTitulos().post();
             w->B_GravaClick();
         },
         "Valor dos Títulos não confere com os itens da nota.", "Informação", true, "ProdutoPara", "1002"},
        // Before the rows are mapped (a later category is not looked up).
        {"categoria", [&] {
             auto v = abre(x1::nfe200(notaDeTresItens(7452)), QStringLiteral("NFE"));
             v->setModoAutomatico(false);
             v->DefineCategoria(QStringLiteral("999"));
         },
         "Categoria de entrada não cadastrada", ".:: Informação ::.", true, "ProdutoPara", "1002"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        tui::dialogs().expect(MsgKind::Information, QString::fromUtf8(c.texto));
        if (c.para)
            EXPECT_THROW(c.acao(), platform::db::Abort);
        else
            EXPECT_NO_THROW(c.acao());
        if (g.isEditing())
            g.cancel();
        ASSERT_FALSE(tui::dialogs().calls().empty());
        EXPECT_EQ(tui::dialogs().calls().back().caption, QString::fromUtf8(c.titulo));
        g.first();
        EXPECT_EQ(txt(g, c.coluna), QString::fromLatin1(c.fica));
    }
    EXPECT_EQ(notas(), antes);

    // An inactive issuer: the error dialog, nothing written.
    auto i = mapeia(x1::nfe200(notaDeTresItens(7451)), QStringLiteral("NFE"), 2);
    i->setModoAutomatico(false);
    conn().execute(QStringLiteral("UPDATE korva_ven.entidade SET ativa = 0 WHERE id_entidade = :1"), {i->IdEntidade()});
    tui::dialogs().expect(MsgKind::Error,
                          QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
    EXPECT_THROW(i->B_GravaClick(), platform::db::Abort);
    EXPECT_EQ(notas(), antes);
}

// An operation's default IPI situation comes with its CFOP: a typed CFOP brings it; in the
// mapping pass an NF-e item's IPI mapping comes after it, a CT-e line's parameter before.
// An emptied "Para" cell is always taken; the converted quantity is the quantity times the
// factor, to three decimals.
TEST_F(PrimeiraJanela, ParaVazioAceitoEQuantidadeConvertidaComTresDecimais)
{
    auto w = mapeia(x1::nfe200(notaDeTresItens(7462)), QStringLiteral("NFE"), 2);
    platform::db::MemTable& g = w->RxMemoryData();
    g.first();
    for (const char* coluna : {"CfopPara", "IcmsPara", "IpiPara", "CofinsPara"}) {
        SCOPED_TRACE(coluna);
        g.edit();
        EXPECT_NO_THROW(g[QString::fromLatin1(coluna)].setAsString(QString()));
        g.post();
        EXPECT_TRUE(txt(g, coluna).isEmpty());
    }
    const struct {
        double qtde, fator, convertida;
    } casos[] = {{2.5, 12, 30}, {1.5, 0.3333, 0.5}, {3, 0.3333, 1}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.fator);
        g.edit();
        g[QStringLiteral("ProdutoQtde")].setAsFloat(c.qtde);
        g[QStringLiteral("FatorConversao")].setAsFloat(c.fator);
        if (g.isEditing())
            g.post();
        EXPECT_DOUBLE_EQ(num(g, "QuantidadeConvertida"), c.convertida);
    }
}

TEST_F(PrimeiraJanela, CfopComIpiPadraoTrazOIpiDaOperacao)
{
    conn().execute(QStringLiteral("UPDATE korva_mat.natureza_operacao SET cst_padrao_ipi = '049' WHERE codigo_natureza_operacao = 1101"));
    auto w = mapeia(x1::nfe200(notaDeTresItens(7460)), QStringLiteral("NFE"), 2);
    platform::db::MemTable& g = w->RxMemoryData();
    g.setIndexFieldNames(QStringLiteral("id_item"));
    g.first();
    EXPECT_EQ(txt(g, "CfopPara"), QStringLiteral("1101"));
    EXPECT_EQ(txt(g, "IpiPara"), QStringLiteral("003"));   // the item's IPI mapping
    g.edit();
    g[QStringLiteral("CfopPara")].setAsString(QStringLiteral("1101"));
    g.post();
    EXPECT_EQ(txt(g, "IpiPara"), QStringLiteral("049"));

    // The CT-e's CFOP (5352, mapped to 1352) with a default: the parameter's IPI gives way.
    conn().execute(QStringLiteral("UPDATE korva_mat.natureza_operacao SET cst_padrao_ipi = '049' WHERE codigo_natureza_operacao = 1352"));
    x1::CTe d;
    d.componentes = {{QStringLiteral("FRETE VALOR"), 300}};
    auto c = mapeia(x1::cte104(d), QStringLiteral("CTE"), 3);
    c->RxMemoryData().first();
    EXPECT_EQ(txt(c->RxMemoryData(), "ProdutoPara"), QStringLiteral("1010"));
    EXPECT_EQ(txt(c->RxMemoryData(), "IpiPara"), QStringLiteral("049"));
}

// The CFOP list of an item is the entry operations of the supplier's state relation to the
// company's, whatever the first digit of the supplier's CFOP.
TEST_F(PrimeiraJanela, ListaDeCfopPelaRelacaoDosEstados)
{
    conn().execute(QStringLiteral("INSERT INTO korva_mat.natureza_operacao (codigo_natureza_operacao, descricao, tipo_natureza,"
                                  " cfop, operacao) VALUES (1949, 'OUTRA ENTRADA DE OUTRO ESTADO', 'FE', '1949', 'E')"));
    auto w = mapeia(x1::nfe200(notaDeTresItens(7465)), QStringLiteral("NFE"), 2);
    w->RxMemoryData().first();
    TF_PesquisaGlobal5 pesquisa(nullptr);
    F_PesquisaGlobal5 = &pesquisa;
    QStringList codigos;
    const auto lista = [&] {
        korva::test::ui::modal().when(QStringLiteral("F_PesquisaGlobal5"), [&](platform::ui::Form& p) {
            auto& s = static_cast<TF_PesquisaGlobal5&>(p);
            for (s.Query().first(); !s.Query().eof(); s.Query().next())
                codigos << s.Query().field(0).asString();
            return platform::ui::ModalResult::Cancel;
        });
        EXPECT_TRUE(w->retornaPesquisa(1).isEmpty());
    };
    lista();
    EXPECT_TRUE(codigos.contains(QStringLiteral("1101"))) << codigos.join(u',').toStdString();
    EXPECT_FALSE(codigos.contains(QStringLiteral("1949"))) << codigos.join(u',').toStdString();
    EXPECT_FALSE(codigos.contains(QStringLiteral("2101"))) << codigos.join(u',').toStdString();

    // The supplier is the one whose CNPJ is the issuer's, whatever its entity's CNPJ says.
    const auto casos = korva::test::xml::casosFornecedorDaCfop(5, 102);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        conn().startTransaction();
        conn().execute(c.banco);
        codigos.clear();
        lista();
        conn().rollback();
        EXPECT_TRUE(codigos.contains(QString::fromLatin1(c.lista))) << codigos.join(u',').toStdString();
        EXPECT_FALSE(codigos.contains(QString::fromLatin1(c.fora))) << codigos.join(u',').toStdString();
    }
    F_PesquisaGlobal5 = nullptr;
}

// The first window lists no accounts, cost objects or remittance invoices: those kinds open
// no list (a list shown would be a modal window nobody scripted) and give no code.
TEST_F(PrimeiraJanela, PesquisasDeRateioERemessaNaoAbremLista)
{
    auto w = mapeia(x1::nfe200(notaDeTresItens(7466)), QStringLiteral("NFE"), 2);
    w->RxMemoryData().first();
    TF_PesquisaGlobal5 pesquisa(nullptr);
    F_PesquisaGlobal5 = &pesquisa;
    for (int tipo : {8, 9, 10})
        EXPECT_TRUE(w->retornaPesquisa(tipo).isEmpty()) << tipo;
    F_PesquisaGlobal5 = nullptr;
}

// The material's name in an item row holds 40 characters.
TEST_F(PrimeiraJanela, NomeDoMaterialNaLinhaComQuarentaCaracteres)
{
    const QString nome = QStringLiteral("CAIXA DE PAPELAO ONDULADO PARA CORTES BOVINOS RESFRIADOS");
    ASSERT_GT(nome.size(), 40);
    conn().execute(QStringLiteral("UPDATE korva_mat.material SET nome = :1 WHERE codigo_material = 1002"), {nome});
    auto w = mapeia(x1::nfe200(x1::NFe{}), QStringLiteral("NFE"), 2);
    w->RxMemoryData().first();
    ASSERT_EQ(txt(w->RxMemoryData(), "ProdutoPara"), QStringLiteral("1002"));
    EXPECT_EQ(txt(w->RxMemoryData(), "DescricaoProdutoPara"), nome.left(40));
}

// F3 in a cell with a list opens it in an NF-e's rows; in a CT-e's rows it does nothing.
TEST_F(PrimeiraJanela, F3AbreAListaSoNasLinhasDaNFe)
{
    TF_PesquisaGlobal5 pesquisa(nullptr);
    F_PesquisaGlobal5 = &pesquisa;
    const struct {
        const char* especie;
        QString texto;
        int categoria;
        bool abre;
    } casos[] = {{"NFE", x1::nfe200(notaDeTresItens(7470)), 2, true}, {"CTE", x1::cte104({}), 3, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.especie);
        auto w = mapeia(c.texto, QString::fromLatin1(c.especie), c.categoria);
        w->RxMemoryData().first();
        auto* g = w->component<platform::ui::Grid>(QStringLiteral("cxGrid1DBBandedTableView1"));
        g->setFocusedColumn(g->column(QStringLiteral("CfopPara")));
        bool aberta = false;
        if (c.abre)
            korva::test::ui::modal().when(QStringLiteral("F_PesquisaGlobal5"), [&](platform::ui::Form&) {
                aberta = true;
                return platform::ui::ModalResult::Cancel;
            });
        QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
        QCoreApplication::sendEvent(g->view(), &f3);
        EXPECT_EQ(aberta, c.abre);
    }
    F_PesquisaGlobal5 = nullptr;
}

TEST_F(PrimeiraJanela, TitulosConferemEmCentavosComOTotalDoDocumento)
{
    x1::NFe n = notaDeTresItens(7415);
    n.duplicatas.front().valor -= 0.01;
    const int antes = notas();
    auto w = mapeia(x1::nfe200(n), QStringLiteral("NFE"), 2);
    try {
        w->B_GravaClick();
        ADD_FAILURE() << "gravou títulos que não somam o documento";
    } catch (const platform::db::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Valor dos Títulos não confere com os itens da nota."))) << e.message().toStdString();
    }
    EXPECT_EQ(notas(), antes);
}

TEST_F(PrimeiraJanela, CTe104DeDoisComponentesAprendeUmParametroCada)
{
    x1::CTe d;
    d.numero = 8211;
    d.componentes = {{QStringLiteral("Taxa de Coleta"), 80}, {QStringLiteral("Taxa de Entrega"), 70}};
    auto w = mapeia(x1::cte104(d), QStringLiteral("CTE"), 3);
    digitaEmTodas(w->RxMemoryData(), {{"ProdutoPara", QStringLiteral("1010")}});
    digitaEmTodas(w->RxMemoryData(), {{"CofinsPara", QStringLiteral("50")}});
    w->B_GravaClick();
    ASSERT_GT(w->SequencialNota(), 0);
    for (const char* desc : {"TAXA DE COLETA", "TAXA DE ENTREGA"})
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.parametro_import_xml_cte WHERE sequencial_categoria_entrada = 3"
                                       " AND material_descricao_de = :1 AND codigo_material = 1010"),
                        {QString::fromLatin1(desc)})
                      .toInt(),
                  1)
            << desc;
    const auto nota = linha(QStringLiteral("SELECT especie, total_produtos, valor_servico FROM korva_mat.nota_entrada"
                                                     " WHERE sequencial_nota_entrada = :1"),
                                      {w->SequencialNota()});
    EXPECT_EQ(nota.value(QStringLiteral("ESPECIE")).toString(), QStringLiteral("CTe"));
    EXPECT_DOUBLE_EQ(nota.value(QStringLiteral("TOTAL_PRODUTOS")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(nota.value(QStringLiteral("VALOR_SERVICO")).toDouble(), 150);

    // The next CT-e of those components finds its parameters.
    d.numero = 8212;
    auto outro = mapeia(x1::cte104(d), QStringLiteral("CTE"), 3);
    for (outro->RxMemoryData().first(); !outro->RxMemoryData().eof(); outro->RxMemoryData().next())
        EXPECT_EQ(txt(outro->RxMemoryData(), "ProdutoPara"), QStringLiteral("1010"));
}

// The documents a CT-e refers to, in a category that relates them: a paper invoice of model
// 01 that is no producer invoice stays unresolved with its number, series and date; a document
// without key of another model is written with nothing but its ID and the invoice.
TEST_F(PrimeiraJanela, DocumentoReferenciadoSemChaveDeOutroModeloSoComAIdentificacao)
{
    x1::CTe d;
    d.numero = 8270;
    d.componentes = {{QStringLiteral("FRETE PESO"), 100}};
    d.infNF = QStringLiteral("<infNF><mod>01</mod><serie>1</serie><nDoc>3120</nDoc><dEmi>2026-01-05</dEmi><vNF>310.00</vNF></infNF>"
                             "<infNF><mod>02</mod><serie>2</serie><nDoc>77</nDoc><dEmi>2026-01-06</dEmi><vNF>10.00</vNF></infNF>");
    auto w = mapeia(x1::cte104(d), QStringLiteral("CTE"), 3);   // category 3 relates documents
    digitaEmTodas(w->RxMemoryData(), {{"ProdutoPara", QStringLiteral("1010")}});
    digitaEmTodas(w->RxMemoryData(), {{"CofinsPara", QStringLiteral("50")}});
    w->B_GravaClick();
    ASSERT_GT(w->SequencialNota(), 0);
    const QStringList linhas = korva::test::xml::documentosReferenciadosGravados(conn(), w->SequencialNota());
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("I|NF|3120|1|05/01/2026|-|-"), QStringLiteral("-|-|-|-|-|-|-")}));
}

// A category that counts boxes and names a transport modality: the window has neither a box
// column nor the modality in its header, whenever the category is left.
TEST_F(PrimeiraJanela, CategoriaNaoDaColunaDeCaixasNemModalidade)
{
    conn().execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET utiliza_quantidade_caixa = 1,"
                                  " id_modalidade_transporte = 1 WHERE sequencial_categoria_entrada = 2"));
    auto w = mapeia(x1::nfe200(notaDeTresItens(7418)), QStringLiteral("NFE"), 2);
    auto* grade = w->component<platform::ui::Grid>(QStringLiteral("cxGrid1DBBandedTableView1"));
    for (int vez = 1; vez <= 2; ++vez) {
        EXPECT_FALSE(grade->column(QStringLiteral("QtdeCxPc"))->visible) << vez;
        w->edt_CategoriaEntradaExit();
    }
    w->B_GravaClick();
    ASSERT_GT(w->SequencialNota(), 0);
    const QVariant modalidade = valor(
        QStringLiteral("SELECT id_modalidade_transporte FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"),
        {w->SequencialNota()});
    EXPECT_TRUE(modalidade.isNull()) << modalidade.toString().toStdString();
}

TEST_F(PrimeiraJanela, GravacaoGuardaOTextoRecebidoEEntraNaTransacaoDeQuemChama)
{
    x1::NFe n = notaDeTresItens(7416);
    QString texto = x1::nfe200(n);
    // Over 6,000 characters: an infAdic-free document padded with white space between elements.
    texto.replace(QStringLiteral("</det><det"), QStringLiteral("</det>") + QString(2200, u' ') + QStringLiteral("<det"));
    ASSERT_GT(texto.size(), 6000);
    platform::db::Database& banco = db();
    banco.startTransaction();
    auto w = mapeia(texto, QStringLiteral("NFE"), 2);
    w->B_GravaClick();
    const double s = w->SequencialNota();
    EXPECT_TRUE(banco.inTransaction());   // joined, never committed
    EXPECT_EQ(valor(QStringLiteral("SELECT arquivo_xml FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"), {s})
                  .toString(),
              texto);
    banco.rollback();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"), {s}).toInt(), 0);
}

TEST_F(PrimeiraJanela, ValorQueNaoENumeroENomeadoENadaEGravado)
{
    x1::NFe n;
    QString texto = x1::nfe200(n);
    texto.replace(QStringLiteral("<qCom>10.0000</qCom>"), QStringLiteral("<qCom>10,5x</qCom>"));
    const int antes = notas();
    auto w = abre(texto, QStringLiteral("NFE"));
    w->DefineDataEntrada(QDate::currentDate());
    try {
        w->DefineCategoria(QStringLiteral("2"));
        ADD_FAILURE() << "aceitou a quantidade";
    } catch (const platform::db::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("det nItem=\"1\" / prod / qCom"))) << e.message().toStdString();
    }
    EXPECT_EQ(notas(), antes);
}

TEST_F(PrimeiraJanela, ImportacaoSemJanelaEscolheAPrimeiraPeloLeiaute)
{
    const auto r = xml_import::ImportaDocumento(x1::nfe200(notaDeTresItens(7417)), 1);   // the supplier's category: 2
    ASSERT_TRUE(r.erros.isEmpty()) << r.erros.join(u'\n').toStdString();
    ASSERT_GT(r.sequencial, 0);
    EXPECT_EQ(r.numero, QStringLiteral("7417"));
    EXPECT_EQ(r.situacao, QStringLiteral("A"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"), {r.sequencial})
                  .toInt(),
              2);
    // The carrier's CT-e 1.04 by the category of its last import (3), its components by their parameters.
    x1::CTe d;
    d.numero = 8213;
    d.componentes = {{QStringLiteral("FRETE VALOR"), 420}, {QStringLiteral("TAXA PEDAGIO"), 60}};
    const auto c = xml_import::ImportaDocumento(x1::cte104(d), 1);
    ASSERT_TRUE(c.erros.isEmpty()) << c.erros.join(u'\n').toStdString();
    EXPECT_GT(c.sequencial, 0);
}

TEST_F(PrimeiraJanela, OrdemPendenteDoFornecedorEntraNoMemoEMostraSeusItens)
{
    auto w = mapeia(x1::nfe200(notaDeTresItens(7418)), QStringLiteral("NFE"), 2);
    EXPECT_EQ(w->component<platform::ui::TabSheet>(QStringLiteral("tabItensCompra"))->caption(), QStringLiteral("Itens Compra"));
    QStringList ordens;
    korva::test::ui::modal().when(QStringLiteral("F_PesquisaGlobal"), [&](platform::ui::Form& f) {
        auto& p = static_cast<TF_PesquisaGlobal&>(f);
        for (p.Query().first(); !p.Query().eof(); p.Query().next())
            ordens << p.Query().field(1).asString();
        EXPECT_TRUE(p.Query().locate(QStringLiteral("Documento"), QStringLiteral("2026/7320")));
        return platform::ui::ModalResult::Ok;
    });
    w->B_OrdemCompraClick();
    EXPECT_TRUE(ordens.contains(QStringLiteral("2026/7320"))) << ordens.join(u',').toStdString();
    EXPECT_EQ(w->component<platform::ui::Memo>(QStringLiteral("Memo_OrdemCompra"))->toPlainText(), QStringLiteral("2026/7320"));
    ASSERT_EQ(w->qryItensCompra().recordCount(), 1);
    EXPECT_EQ(w->qryItensCompra()[QStringLiteral("CODIGO_MATERIAL")].asString(), QStringLiteral("1002"));
    EXPECT_DOUBLE_EQ(w->qryItensCompra()[QStringLiteral("QUANTIDADE")].asFloat(), 100);
    w->B_LimpaOCClick();
    EXPECT_TRUE(w->component<platform::ui::Memo>(QStringLiteral("Memo_OrdemCompra"))->toPlainText().isEmpty());
    EXPECT_EQ(w->qryItensCompra().recordCount(), 0);
}

// An order chosen twice is listed twice and its items shown once; a line of blanks is no order.
TEST_F(PrimeiraJanela, OrdemEscolhidaDuasVezesMostraSeusItensUmaVez)
{
    auto w = mapeia(x1::nfe200(notaDeTresItens(7419)), QStringLiteral("NFE"), 2);
    for (int vez = 0; vez < 2; ++vez) {
        korva::test::ui::modal().when(QStringLiteral("F_PesquisaGlobal"), [&](platform::ui::Form& f) {
            auto& p = static_cast<TF_PesquisaGlobal&>(f);
            EXPECT_TRUE(p.Query().locate(QStringLiteral("Documento"), QStringLiteral("2026/7320")));
            return platform::ui::ModalResult::Ok;
        });
        w->B_OrdemCompraClick();
    }
    auto* memo = w->component<platform::ui::Memo>(QStringLiteral("Memo_OrdemCompra"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("2026/7320\n2026/7320"));
    EXPECT_EQ(w->qryItensCompra().recordCount(), 1);
    memo->setPlainText(QStringLiteral("   \n 2026/7320 \n\t"));
    w->atualizaItensCompra();
    EXPECT_EQ(w->qryItensCompra().recordCount(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva.clausula_in WHERE TRIM(caracter) IS NULL OR caracter <> TRIM(caracter)"))
                  .toInt(),
              0);
}

// The pending-order search shows its amounts in the mask '999G999G999G999D99', lists an order
// whatever its index and its materials' group, and names the purchase process only when it
// exists.
TEST_F(PrimeiraJanela, OrdensPendentesComValoresFormatadosIndiceGrupoEProcesso)
{
    caixaNumGrupo();
    conn().execute(QStringLiteral("INSERT INTO korva_mat.processo_compra (ano_processo, numero_processo) VALUES (2026, 55)"));
    conn().execute(QStringLiteral("UPDATE korva_mat.item_compra SET quantidade_recebida = 40 WHERE id_item_compra = 73201"));
    const struct {
        const char* caso;
        const char* alteracao;
        bool listada;
        const char* processo;
        bool indiceNomeado;
    } casos[] = {
        {"ordem do índice 1 sem processo",
         "UPDATE korva_mat.ordem_compra SET codigo_indice = 1, valor_total = 1234567.89 WHERE numero_ordem_compra = 7320", true, "",
         true},
        {"processo cadastrado",
         "UPDATE korva_mat.ordem_compra SET ano_processo = 2026, numero_processo = 55 WHERE numero_ordem_compra = 7320", true, "2026/55",
         true},
        {"processo que não existe", "UPDATE korva_mat.ordem_compra SET numero_processo = 56 WHERE numero_ordem_compra = 7320", true, "",
         true},
        // An order pending all the same: without an index it is listed with none named.
        {"índice que não existe", "UPDATE korva_mat.ordem_compra SET codigo_indice = 99 WHERE numero_ordem_compra = 7320", true, "",
         false},
        {"índice vazio", "UPDATE korva_mat.ordem_compra SET codigo_indice = NULL WHERE numero_ordem_compra = 7320", true, "", false},
        {"material sem grupo", "UPDATE korva_mat.material SET codigo_grupo = NULL WHERE codigo_material = 1002", true, "", false},
    };
    auto w = mapeia(x1::nfe200(notaDeTresItens(7420)), QStringLiteral("NFE"), 2);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        conn().execute(QString::fromUtf8(c.alteracao));
        QVariantMap achada;
        korva::test::ui::modal().when(QStringLiteral("F_PesquisaGlobal"), [&](platform::ui::Form& f) {
            auto& p = static_cast<TF_PesquisaGlobal&>(f);
            if (p.Query().locate(QStringLiteral("Documento"), QStringLiteral("2026/7320")))
                for (const char* coluna : {"Processo Compra", "Valor", "Vr.Pendente", "Índice", "Valor Índice"})
                    achada.insert(QString::fromUtf8(coluna), p.Query().fieldByName(QString::fromUtf8(coluna)).asString());
            return platform::ui::ModalResult::Cancel;
        });
        w->B_OrdemCompraClick();
        ASSERT_EQ(!achada.isEmpty(), c.listada);
        if (!c.listada)
            continue;
        EXPECT_EQ(achada.value(QStringLiteral("Processo Compra")).toString(), QString::fromUtf8(c.processo));
        // 19 characters: the sign's place and the mask's 18.
        EXPECT_EQ(achada.value(QStringLiteral("Valor")).toString(), QStringLiteral("       1.234.567,89"));
        EXPECT_EQ(achada.value(QStringLiteral("Vr.Pendente")).toString(), QStringLiteral("             300,00"));
        EXPECT_EQ(achada.value(QStringLiteral("Valor Índice")).toString(), QStringLiteral("       1.234.567,89"));
        EXPECT_EQ(!achada.value(QStringLiteral("Índice")).toString().isEmpty(), c.indiceNomeado);
    }
}

// The header by the category's DEVOLUCAO and the company's document models: only a category
// of DEVOLUCAO 1 is a return (the issuer written as client), any other value writes the
// supplier; a kind without a model of its code is refused before anything is written.
struct Cabecalho {
    const char* nome;
    int devolucao;
    bool modeloCadastrado;
    bool comoFornecedor;
};

class CabecalhoDaPrimeira : public PrimeiraJanela, public testing::WithParamInterface<Cabecalho> {};

TEST_P(CabecalhoDaPrimeira, DevolucaoSoComUmEModeloAusenteNulo)
{
    const Cabecalho& c = GetParam();
    const QVariant modelo = korva::test::xml::categoriaEModelo(conn(), c.devolucao, c.modeloCadastrado);
    ASSERT_FALSE(modelo.isNull());
    x1::NFe n;
    n.numero = 7480 + c.devolucao;
    auto w = mapeia(x1::nfe200(n), QStringLiteral("NFE"), 2);
    const auto [cliente, fornecedor] = korva::test::xml::partesDoEmitente(conn(), w->IdEntidade(), 9480);
    ASSERT_FALSE(fornecedor.isNull());
    if (!c.modeloCadastrado) {
        // An invoice without its model is one the editor never closes: refused before writing.
        const int notas = linha(QStringLiteral("SELECT COUNT(*) N FROM korva_mat.nota_entrada"), {}).value(QStringLiteral("N")).toInt();
        try {
            w->B_GravaClick();
            ADD_FAILURE() << "saved without the document's model";
        } catch (const platform::db::Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("O modelo de documento 55 não está cadastrado"))) << e.message().toStdString();
        }
        EXPECT_EQ(linha(QStringLiteral("SELECT COUNT(*) N FROM korva_mat.nota_entrada"), {}).value(QStringLiteral("N")).toInt(), notas);
        return;
    }
    w->B_GravaClick();
    ASSERT_GT(w->SequencialNota(), 0);
    const QVariantMap cab = linha(QStringLiteral("SELECT codigo_fornecedor, codigo_cliente, id_modelo_documento_efd"
                                                 " FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"),
                                  {w->SequencialNota()});
    if (c.comoFornecedor) {
        EXPECT_EQ(cab.value(QStringLiteral("CODIGO_FORNECEDOR")).toLongLong(), fornecedor.toLongLong());
        EXPECT_TRUE(cab.value(QStringLiteral("CODIGO_CLIENTE")).isNull()) << cab.value(QStringLiteral("CODIGO_CLIENTE")).toString().toStdString();
    } else {
        EXPECT_TRUE(cab.value(QStringLiteral("CODIGO_FORNECEDOR")).isNull());
        EXPECT_EQ(cab.value(QStringLiteral("CODIGO_CLIENTE")).toLongLong(), cliente.toLongLong());
    }
    EXPECT_EQ(cab.value(QStringLiteral("ID_MODELO_DOCUMENTO_EFD")).toLongLong(), modelo.toLongLong());
}

INSTANTIATE_TEST_SUITE_P(PrimeiraJanela, CabecalhoDaPrimeira,
                         testing::Values(Cabecalho{"compra", 0, true, true}, Cabecalho{"devolucao", 1, true, false},
                                         Cabecalho{"outroValorSemModelo", 2, false, true}),
                         [](const auto& info) { return std::string(info.param.nome); });

// The "Código" button of the material only writes the material: its direct application is
// the material step's, by the typed orders' requests, not the material's own flag.
struct BotaoMaterial {
    const char* nome;
    int tipoSolicitacao;
    int aplicacaoDoMaterial;
    int aplicacaoDireta;
};

class BotaoMaterialDaPrimeira : public PrimeiraJanela, public testing::WithParamInterface<BotaoMaterial> {};

TEST_P(BotaoMaterialDaPrimeira, AplicacaoDiretaDaOrdemDigitada)
{
    const BotaoMaterial& c = GetParam();
    conn().execute(QStringLiteral("UPDATE korva_mat.solicitacao_compra SET tipo = :1 WHERE id_solicitacao_compra = 73201"),
                   {c.tipoSolicitacao});
    conn().execute(QStringLiteral("UPDATE korva_mat.material SET aplicacao_direta = :1 WHERE codigo_material = 1002"),
                   {c.aplicacaoDoMaterial});
    x1::NFe n;
    n.numero = 7490 + c.tipoSolicitacao;
    auto w = mapeia(x1::nfe200(n), QStringLiteral("NFE"), 2);
    platform::db::MemTable& g = w->RxMemoryData();
    g.first();
    ASSERT_EQ(txt(g, "ProdutoPara"), QStringLiteral("1002"));
    w->component<platform::ui::Memo>(QStringLiteral("Memo_OrdemCompra"))->setPlainText(QStringLiteral("2026/7320"));
    g.edit();
    g[QStringLiteral("ProdutoPara")].clear();
    g.post();
    TF_PesquisaGlobal5 pesquisa(nullptr);
    F_PesquisaGlobal5 = &pesquisa;
    escolheNaPesquisa(QStringLiteral("1002"));
    w->cxGrid1DBBandedTableView1Column2PropertiesButtonClick();
    F_PesquisaGlobal5 = nullptr;
    EXPECT_EQ(txt(g, "ProdutoPara"), QStringLiteral("1002"));
    EXPECT_FALSE(txt(g, "DescricaoProdutoPara").isEmpty());
    EXPECT_EQ(g[QStringLiteral("AplicacaoDireta")].asInteger(), c.aplicacaoDireta);
}

INSTANTIATE_TEST_SUITE_P(PrimeiraJanela, BotaoMaterialDaPrimeira,
                         testing::Values(BotaoMaterial{"pedidoDeAplicacaoDireta", 2, 0, 1},
                                         BotaoMaterial{"pedidoDeEstoque", 1, 1, 0}),
                         [](const auto& info) { return std::string(info.param.nome); });

// A direct-application item's cost split keeps the commitment of the order's request as the
// request has it: one that is no account of the company, or none at all, is written so (the
// cost split goes straight from the orders to the invoice, with no account to check).
struct EmpenhoDoRateio {
    const char* nome;
    const char* empenho;   // nullptr: the request has none
    int numero;
};

class EmpenhoDoRateioDaPrimeira : public PrimeiraJanela, public testing::WithParamInterface<EmpenhoDoRateio> {};

TEST_P(EmpenhoDoRateioDaPrimeira, GravadoComoNaSolicitacao)
{
    const EmpenhoDoRateio& c = GetParam();
    conn().execute(QStringLiteral("UPDATE korva_mat.solicitacao_compra SET codigo_empenho = :1 WHERE id_solicitacao_compra = 73201"),
                   {c.empenho ? QVariant(QString::fromLatin1(c.empenho)) : QVariant()});
    x1::NFe n;
    n.numero = c.numero;
    auto w = abre(x1::nfe200(n), QStringLiteral("NFE"));
    w->component<platform::ui::Memo>(QStringLiteral("Memo_OrdemCompra"))->setPlainText(QStringLiteral("2026/7320"));
    w->DefineDataEntrada(QDate::currentDate());
    w->DefineCategoria(QStringLiteral("2"));
    platform::db::MemTable& g = w->RxMemoryData();
    g.first();
    ASSERT_EQ(txt(g, "ProdutoPara"), QStringLiteral("1002"));
    ASSERT_EQ(g[QStringLiteral("AplicacaoDireta")].asInteger(), 1);
    w->B_GravaClick();
    ASSERT_GT(w->SequencialNota(), 0);
    auto st = conn().prepare(QStringLiteral("SELECT codigo_empenho, valor FROM korva_mat.objeto_custo_item_entrada"
                                            " WHERE sequencial_nota_entrada = :1"));
    st->bind(0, w->SequencialNota());
    st->execute();
    ASSERT_TRUE(st->next());
    if (c.empenho)
        EXPECT_EQ(st->value(0).toString(), QString::fromLatin1(c.empenho));
    else
        EXPECT_TRUE(st->value(0).isNull()) << st->value(0).toString().toStdString();
    EXPECT_GT(st->value(1).toDouble(), 0);
    EXPECT_FALSE(st->next());
}

INSTANTIATE_TEST_SUITE_P(PrimeiraJanela, EmpenhoDoRateioDaPrimeira,
                         testing::Values(EmpenhoDoRateio{"contaDaEmpresa", "4203", 7551},
                                         EmpenhoDoRateio{"empenhoSemConta", "9902", 7552},
                                         EmpenhoDoRateio{"empenhoDeLetras", "OBRA-12", 7553},
                                         EmpenhoDoRateio{"semEmpenho", nullptr, 7554}),
                         [](const auto& info) { return std::string(info.param.nome); });

// An empty quantity, unit price or value of an NF-e item, or an empty value of a CT-e line, is
// no number: the pass stops naming the element, as for any other text that is no number.
struct ValorVazio {
    const char* nome;
    bool cte;
    const char* elemento;
    const char* membro;
};

class ValorVazioDaPrimeira : public PrimeiraJanela, public testing::WithParamInterface<ValorVazio> {};

TEST_P(ValorVazioDaPrimeira, PassagemParaNomeandoOElemento)
{
    const ValorVazio& c = GetParam();
    QString texto;
    if (c.cte) {
        x1::CTe d;
        if (QByteArray(c.elemento) == "vComp")
            d.componentes = {{QStringLiteral("FRETE VALOR"), 300}, {QStringLiteral("SEGURO"), 100}};
        texto = x1::cte104(d);
    } else {
        texto = x1::nfe200(x1::NFe{});
    }
    const QString marca = QStringLiteral("<%1>").arg(QString::fromLatin1(c.elemento));
    const qsizetype inicio = texto.indexOf(marca);
    ASSERT_GE(inicio, 0);
    const qsizetype fim = texto.indexOf(QStringLiteral("</%1>").arg(QString::fromLatin1(c.elemento)), inicio);
    texto.remove(inicio + marca.size(), fim - inicio - marca.size());
    auto w = abre(texto, c.cte ? QStringLiteral("CTE") : QStringLiteral("NFE"));
    w->DefineDataEntrada(QDate::currentDate());
    try {
        w->DefineCategoria(c.cte ? QStringLiteral("3") : QStringLiteral("2"));
        ADD_FAILURE() << "aceitou o valor vazio";
    } catch (const platform::db::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Documento inválido: o valor \"\" de %1 não é um número.").arg(QString::fromUtf8(c.membro)))
            << e.message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(PrimeiraJanela, ValorVazioDaPrimeira,
                         testing::Values(ValorVazio{"quantidade", false, "qCom", "det nItem=\"1\" / prod / qCom"},
                                         ValorVazio{"valorUnitario", false, "vUnCom", "det nItem=\"1\" / prod / vUnCom"},
                                         ValorVazio{"valorDoItem", false, "vProd", "det nItem=\"1\" / prod / vProd"},
                                         ValorVazio{"componente", true, "vComp", "vPrest / Comp 1 / vComp"},
                                         ValorVazio{"prestacao", true, "vTPrest", "vPrest / vTPrest"}),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST(PrimeiraJanelaDanfe, EnderecoSoDoServidorEArquivoSoPdf)
{
    const struct {
        const char* endereco;
        bool aceito;
    } casos[] = {
        {"http://manager.local:8080/danfe/123.pdf", true},
        {"https://MANAGER.local/danfe/123.pdf", true},
        {"http://outro.local/danfe/123.pdf", false},
        {"file:///etc/passwd", false},
        {"http://usuario:senha@manager.local/x.pdf", false},
        {"", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(NucleoDePara::EnderecoDanfeAceito(QString::fromLatin1(c.endereco), QStringLiteral("http://manager.local:8080")),
                  c.aceito)
            << c.endereco;
    EXPECT_TRUE(NucleoDePara::ConteudoEhPdf("%PDF-1.4\n..."));
    EXPECT_FALSE(NucleoDePara::ConteudoEhPdf("<html>erro</html>"));
}

} // namespace

// The window opens maximised: its smallest size must fit a 1366×768 screen (a panel takes
// 40 pixels), or the window manager leaves it at that size, its titles below the screen.
TEST_F(PrimeiraJanela, NFe200CabeNumaTelaDe1366)
{
    const QRect tela(0, 0, 1366, 728);
    platform::ui::Form::setScreenAreaOverride(tela);
    auto w = abre(x1::nfe200(notaDeTresItens(7411)), QStringLiteral("NFE"));
    w->showForm();
    QCoreApplication::processEvents();
    platform::ui::Form::setScreenAreaOverride(QRect());
    EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
    const QSize m = w->minimumSizeHint();
    EXPECT_LE(m.width(), tela.width() - 8);
    EXPECT_LE(m.height(), tela.height() - 32) << "title bar and borders";
    w->closeForm();
}
