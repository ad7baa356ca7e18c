// The category's rules of the invoice editor with no window: leaving the category field on the
// list's header row (its name, the values it locks, the party, the numbering and species, the
// steps asked of the window in their order) and preparing a header row for edit (the cost
// distribution, the category's flags of the show, the commission panel, the foreign number).
#include "incoming_invoice/NotaEntradaCategoriaNota.h"
#include "incoming_invoice/NotaEntradaPesquisa.h"

#include "tests/support/bizdb/BizDbFixture.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QDateTime>
#include <QStringList>

using namespace nota_entrada;

namespace {

// The editor's members the rules set, as values.
struct Membros {
    bool atualizaBoletim = false, transferenciaIcms = false, estorno = false;
    int informarQtdeAux = -1, produtorRural = -1, registroC100 = -1, obrigatorioTitulo = -1, apontamento = -1,
        quantidadeCaixa = -1, solicitarBoletim = -1;
    bool validaComissao = false, validaComissaoCompra = false, validaFreteCompra = false;
    QString modeloAnterior = QStringLiteral("?");
    int creditoIcms = -1;
    bool estoque = false, cat108 = false;
    int obrigaOrdemCompra = -1, contratoDespesa = -1, solicitaBoletim = -1, exigeAbastecimento = -1;
    double categoriaAnterior = -1;

    EstadoCategoria estado()
    {
        return {atualizaBoletim, transferenciaIcms, estorno,        informarQtdeAux, produtorRural,   registroC100,
                obrigatorioTitulo, apontamento,     quantidadeCaixa, solicitarBoletim, validaComissao, validaComissaoCompra,
                validaFreteCompra, modeloAnterior,  creditoIcms,     estoque,          cat108,         obrigaOrdemCompra,
                contratoDespesa,   solicitaBoletim, exigeAbastecimento, categoriaAnterior};
    }
};

// The window's steps, written down in their order with what they were given.
struct TelaGravada : TelaCategoria {
    QStringList passos;
    void EscondeDocumentosRelacionados() override { passos << QStringLiteral("EscondeDocumentosRelacionados"); }
    void ValoresEditaveis(bool e) override { passos << QStringLiteral("ValoresEditaveis(%1)").arg(int(e)); }
    void EscondeFrete() override { passos << QStringLiteral("EscondeFrete"); }
    void AplicaGrupos(const GruposCategoria& g) override { passos << QStringLiteral("AplicaGrupos(cliente=%1)").arg(int(g.cliente)); }
    void ParteDaNota(bool cliente) override { passos << QStringLiteral("ParteDaNota(%1)").arg(int(cliente)); }
    void CamposDoNumero(bool abertos) override { passos << QStringLiteral("CamposDoNumero(%1)").arg(int(abertos)); }
    void PaineisDaCategoria(int workflow, bool solicitante) override
    {
        passos << QStringLiteral("PaineisDaCategoria(%1,%2)").arg(workflow).arg(int(solicitante));
    }
    void AplicaModelo() override { passos << QStringLiteral("AplicaModelo"); }
    void MostraChaveAcesso() override { passos << QStringLiteral("MostraChaveAcesso"); }
};

class CategoriaDaNota : public korva::test::BizDbTest {
protected:
    // The list's statement on invoice 9 (company 1, category 1), as the editor edits it.
    void SetUp() override
    {
        q.setSql(SQLNotaEntrada());
        for (const auto& [nome, valor] : ParametrosSituacao({}, true))
            q.paramByName(nome).setAsString(valor);
        q.paramByName("CODIGO_EMPRESA").setAsFloat(0);
        q.paramByName("CHAVE").setAsFloat(0);
        q.paramByName("ELIMINAR_FILTRO_DATA").setAsFloat(1);
        q.paramByName("DATA_INICIAL").setAsDateTime(QDateTime(QDate(2000, 1, 1), QTime()));
        q.paramByName("DATA_FINAL").setAsDateTime(QDateTime(QDate(2000, 1, 1), QTime()));
        q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(9);
        q.setCachedUpdates(true);
        q.open();
        ASSERT_EQ(q.recordCount(), 1);
    }
    platform::db::Field& f(const char* nome) { return q.fieldByName(QString::fromLatin1(nome)); }
    // A new invoice of company 1 in the category.
    void nova(double categoria)
    {
        q.append();
        f("CODIGO_EMPRESA").setAsFloat(1);
        f("SITUACAO").setAsString(QStringLiteral("A"));
        f("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(categoria);
    }
    void muda(double categoria)
    {
        q.edit();
        f("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(categoria);
    }
    void sai(SaidaCategoria::Contexto ctx = {})
    {
        EstadoCategoria e = m.estado();
        SaidaCategoria(conn(), q, e, tela, ctx).Executa();
    }

    platform::db::Query q;
    Membros m;
    TelaGravada tela;
};

TEST_F(CategoriaDaNota, NovaNFeTomaNomeModeloEEspecieNFeComOsPassosDaJanelaNaOrdem)
{
    nova(1);
    f("CODIGO_CLIENTE").setAsFloat(7);   // the party of a purchase is the supplier
    sai();
    EXPECT_EQ(f("NOME_CATEGORIA").asString(), QStringLiteral("COMPRA DE GADO PARA ABATE"));
    EXPECT_EQ(f("CODIGO_MODELO_DOCUMENTO").asString(), QStringLiteral("55"));
    // The model's default species first, then the species of a new NF-e over it.
    EXPECT_EQ(f("ESPECIE").asString(), QStringLiteral("NFe"));
    EXPECT_EQ(f("ORIGEM").asString(), QStringLiteral("M"));
    EXPECT_TRUE(f("CODIGO_CLIENTE").isNull());
    EXPECT_EQ(tela.passos, (QStringList{"EscondeDocumentosRelacionados", "ValoresEditaveis(1)", "EscondeFrete",
                                        "AplicaGrupos(cliente=0)", "ParteDaNota(0)", "CamposDoNumero(1)",
                                        "PaineisDaCategoria(0,0)", "AplicaModelo", "MostraChaveAcesso"}));
    EXPECT_EQ(m.modeloAnterior, QStringLiteral("55"));
    EXPECT_EQ(m.categoriaAnterior, 1);
    EXPECT_TRUE(m.estoque);
    EXPECT_EQ(m.obrigaOrdemCompra, 0);
    EXPECT_EQ(m.creditoIcms, 0);
}

TEST_F(CategoriaDaNota, DevolucaoFazDoClienteAParteEApagaOFornecedor)
{
    ASSERT_FALSE(f("CODIGO_FORNECEDOR").isNull());
    muda(4);
    sai();
    EXPECT_EQ(f("NOME_CATEGORIA").asString(), QStringLiteral("DEVOLUCAO DE VENDA"));
    EXPECT_TRUE(f("CODIGO_FORNECEDOR").isNull());
    EXPECT_TRUE(tela.passos.contains(QStringLiteral("AplicaGrupos(cliente=1)")));
    EXPECT_TRUE(tela.passos.contains(QStringLiteral("ParteDaNota(1)")));
    // Kept for a stored invoice: the model the next model's exit compares with comes from the show.
    EXPECT_EQ(m.modeloAnterior, QStringLiteral("?"));
    EXPECT_EQ(m.categoriaAnterior, 4);
}

TEST_F(CategoriaDaNota, CreditoDoAtivoPermanenteZeraEFechaOsValores)
{
    f("TOTAL_PRODUTOS");   // the columns exist
    muda(7);
    f("TOTAL_PRODUTOS").setAsFloat(100);
    f("VALOR_TOTAL").setAsFloat(100);
    sai();
    for (const char* c : {"TOTAL_PRODUTOS", "DESCONTOS", "DESPESAS_ACESSORIAS", "VALOR_SERVICO", "VALOR_TOTAL"})
        EXPECT_EQ(f(c).asFloat(), 0) << c;
    EXPECT_EQ(tela.passos.value(1), QStringLiteral("ValoresEditaveis(0)"));
    EXPECT_EQ(m.creditoIcms, 1);
}

TEST_F(CategoriaDaNota, SoCategoriaNovaOuTrocadaAtivaEPermitidaDaNome)
{
    // The category left as it was: the name stays as the row has it.
    q.edit();
    f("NOME_CATEGORIA").setAsString(QStringLiteral("COMO ESTAVA"));
    sai();
    EXPECT_EQ(f("NOME_CATEGORIA").asString(), QStringLiteral("COMO ESTAVA"));
    // An inactive one: no name, no complement flag.
    f("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(9);
    sai();
    EXPECT_EQ(f("NOME_CATEGORIA").asString(), QString());
    EXPECT_TRUE(f("CATEGORIA_NOTA_COMPLEMENTO").isNull());
    // A key of no category: no name, and none of the category's steps but the panels'.
    tela.passos.clear();
    f("NOME_CATEGORIA").setAsString(QStringLiteral("X"));
    f("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(999);
    sai();
    EXPECT_EQ(f("NOME_CATEGORIA").asString(), QString());
    EXPECT_EQ(tela.passos, (QStringList{"EscondeDocumentosRelacionados", "PaineisDaCategoria(0,0)", "AplicaModelo",
                                        "MostraChaveAcesso"}));
}

TEST_F(CategoriaDaNota, ForaDeEdicaoSoLeAsMarcasDeIcmsEDevolucao)
{
    conn().execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET nota_transferencia_icms = 1, nfe_estorno = 1"
                                  " WHERE sequencial_categoria_entrada = 1"));
    sai();
    EXPECT_TRUE(m.atualizaBoletim);      // IMPRIME_NOTA_DEVOLUCAO 0
    EXPECT_TRUE(m.transferenciaIcms);
    EXPECT_TRUE(m.estorno);
    EXPECT_TRUE(tela.passos.isEmpty());
    EXPECT_EQ(m.obrigaOrdemCompra, -1);
    EXPECT_EQ(m.categoriaAnterior, -1);
    EXPECT_FALSE(q.isEditing());
}

// A return the company issues: numbered by the NF-e generator with the return's series of the
// sales parameters (origin D, the number's fields closed), or typed (origin M, fields open).
struct CasoNumeracao {
    const char* nome;
    bool utilizaNfe;
    const char* origem;
    const char* camposDoNumero;
    const char* serie;
};

class NumeracaoDaDevolucao : public CategoriaDaNota, public ::testing::WithParamInterface<CasoNumeracao> {};

TEST_P(NumeracaoDaDevolucao, PeloGeradorDaNFeOuDigitada)
{
    const CasoNumeracao& c = GetParam();
    nova(6);
    sai({false, c.utilizaNfe});
    EXPECT_EQ(f("ORIGEM").asString(), QString::fromLatin1(c.origem));
    EXPECT_TRUE(tela.passos.contains(QString::fromLatin1(c.camposDoNumero))) << tela.passos.join(u' ').toStdString();
    EXPECT_EQ(f("SERIE").asString(), QString::fromLatin1(c.serie));
    EXPECT_TRUE(tela.passos.contains(QStringLiteral("ParteDaNota(1)")));
    EXPECT_EQ(f("ESPECIE").asString(), QStringLiteral("NFe"));
}

INSTANTIATE_TEST_SUITE_P(Casos, NumeracaoDaDevolucao,
                         ::testing::Values(CasoNumeracao{"Gerador", true, "D", "CamposDoNumero(0)", "3"},
                                           CasoNumeracao{"Digitada", false, "M", "CamposDoNumero(1)", "1"}),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST_F(CategoriaDaNota, QuantidadeAuxiliarSoNoFaturamentoPorMetodoM)
{
    conn().execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET informar_qtde_aux_mov_estoque = 1"
                                  " WHERE sequencial_categoria_entrada = 2"));
    muda(2);
    sai({true, false});
    EXPECT_EQ(m.informarQtdeAux, 1);
    sai({false, false});
    EXPECT_EQ(m.informarQtdeAux, 0);
}

// ---------------------------------------------------------------- preparing for edit

TEST_F(CategoriaDaNota, DistribuicaoDeCustoPelaDataDeInicioDoSistema)
{
    EstadoCategoria e = m.estado();
    PreparacaoNota p(conn(), q, e);
    // No start date: never.
    EXPECT_FALSE(p.CustoSeAplica(true));
    EXPECT_FALSE(p.CustoSeAplica(false));
    const QDateTime entrada = f("DATA_ENTRADA").asDateTime();
    ASSERT_TRUE(entrada.isValid());
    const struct {
        QDateTime inicio;
        bool nova, guardada;
    } casos[] = {
        {entrada.addDays(-1), true, true},
        {entrada, true, true},
        {entrada.addDays(1), true, false},   // a stored invoice entered before the start
    };
    for (const auto& c : casos) {
        conn().execute(QStringLiteral("UPDATE korva.config_korva SET data_sistema_custo_ne = :1"), {c.inicio});
        EXPECT_EQ(p.CustoSeAplica(true), c.nova) << c.inicio.toString().toStdString();
        EXPECT_EQ(p.CustoSeAplica(false), c.guardada) << c.inicio.toString().toStdString();
    }
}

TEST_F(CategoriaDaNota, MarcasDaCategoriaNaPreparacaoBoletimESolicitante)
{
    conn().execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET solicitar_boletim_ocorrencia = 1,"
                                  " exige_ordem_abastecimento = 1 WHERE sequencial_categoria_entrada = 1"));
    EstadoCategoria e = m.estado();
    PreparacaoNota p(conn(), q, e);
    // Shown, not in edit: no bulletin buttons; no active workflow: no requester.
    PreparacaoNota::Regras r = p.LeRegrasDaCategoria();
    EXPECT_FALSE(r.boletim);
    EXPECT_EQ(r.workflow, 0);
    EXPECT_FALSE(r.solicitante);
    EXPECT_EQ(m.solicitaBoletim, 1);
    EXPECT_EQ(m.exigeAbastecimento, 1);
    EXPECT_EQ(m.obrigaOrdemCompra, 0);
    // In edit under an active workflow.
    conn().execute(QStringLiteral("UPDATE korva_ger.grupo_workflow SET ativo = 1 WHERE id_tabela_base = 1"));
    q.edit();
    r = p.LeRegrasDaCategoria();
    EXPECT_TRUE(r.boletim);
    EXPECT_EQ(r.workflow, 1);
    EXPECT_TRUE(r.solicitante);
    // An expense-contract category has no requester, even without purchase orders.
    conn().execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET obrigatorio_ordem_compra = 0"
                                  " WHERE sequencial_categoria_entrada = 8"));
    f("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(8);
    EXPECT_FALSE(p.LeRegrasDaCategoria().solicitante);
    EXPECT_EQ(m.contratoDespesa, 1);
    EXPECT_EQ(m.obrigaOrdemCompra, 0);
    // A key of no category reads as a category of null columns: purchase orders required.
    f("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(999);
    m.validaComissao = true;
    r = p.LeRegrasDaCategoria();
    EXPECT_EQ(m.obrigaOrdemCompra, 1);
    EXPECT_EQ(m.contratoDespesa, 0);
    EXPECT_EQ(m.solicitaBoletim, 0);
    EXPECT_FALSE(m.validaComissao);
    EXPECT_FALSE(r.boletim);
    EXPECT_FALSE(r.solicitante);
}

TEST_F(CategoriaDaNota, PainelDeComissaoPelaCategoria)
{
    const struct {
        double categoria;
        PainelComissao painel;
    } casos[] = {
        {1, PainelComissao::Nenhum},
        {40, PainelComissao::ContaCorrente},
        {41, PainelComissao::FechamentoComissaoCompra},
        {42, PainelComissao::FechamentoFreteCompra},
    };
    q.edit();
    for (const auto& c : casos) {
        f("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(c.categoria);
        EstadoCategoria e = m.estado();
        PreparacaoNota(conn(), q, e).LeRegrasDaCategoria();
        EXPECT_EQ(PainelDeComissao(e), c.painel) << c.categoria;
    }
    // The sales commission wins over the purchase's.
    m.validaComissao = m.validaComissaoCompra = m.validaFreteCompra = true;
    EXPECT_EQ(PainelDeComissao(m.estado()), PainelComissao::ContaCorrente);
    m.validaComissao = false;
    EXPECT_EQ(PainelDeComissao(m.estado()), PainelComissao::FechamentoComissaoCompra);
}

TEST_F(CategoriaDaNota, NumeroDeEntidadeEstrangeiraSemMascara)
{
    for (const char* tipo : {"J", "E", ""}) {
        // A header row with the entity's type (the list's statement has none: the mask stays).
        platform::db::Query h(QStringLiteral("SELECT n.nota_entrada, :tipo tipo_entidade FROM korva_mat.nota_entrada n"
                                             " WHERE n.sequencial_nota_entrada = 9"));
        h.paramByName("tipo").setAsString(QString::fromLatin1(tipo));
        platform::db::Dataset& linha = *tipo ? static_cast<platform::db::Dataset&>(h) : q;
        if (*tipo)
            h.open();
        platform::db::Field& numero = linha.fieldByName(QStringLiteral("NOTA_ENTRADA"));
        numero.displayFormat = QStringLiteral("000.000");
        numero.editMask = QStringLiteral("000.000;0");
        EstadoCategoria e = m.estado();
        PreparacaoNota(conn(), linha, e).NumeroDeEntidadeEstrangeira();
        const bool estrangeira = QLatin1String(tipo) == QLatin1String("E");
        EXPECT_EQ(numero.displayFormat.isEmpty(), estrangeira) << tipo;
        EXPECT_EQ(numero.editMask.isEmpty(), estrangeira) << tipo;
    }
}

} // namespace

namespace {

// The list's row gives the party's entity type: a foreign supplier's invoice ('E') has its
// number without the company's mask, a national one keeps it.
TEST_F(CategoriaDaNota, LinhaDaListaTrazOTipoDaEntidadeDoFornecedor)
{
    struct Caso {
        double fornecedor;
        const char* tipo;
    };
    for (const Caso& c : {Caso{105, "E"}, Caso{106, "J"}}) {
        conn().execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET codigo_fornecedor = :1 WHERE sequencial_nota_entrada = 9"),
                       {c.fornecedor});
        q.close();
        q.open();
        ASSERT_EQ(q.recordCount(), 1);
        EXPECT_EQ(f("TIPO_ENTIDADE").asString(), QString::fromLatin1(c.tipo)) << c.fornecedor;
        platform::db::Field& numero = f("NOTA_ENTRADA");
        numero.displayFormat = QStringLiteral("000.000");
        numero.editMask = QStringLiteral("000.000;0");
        EstadoCategoria e = m.estado();
        PreparacaoNota(conn(), q, e).NumeroDeEntidadeEstrangeira();
        EXPECT_EQ(numero.editMask.isEmpty(), c.fornecedor == 105) << c.fornecedor;
    }
}

} // namespace
