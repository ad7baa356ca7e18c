/*
 * Turns the category of an incoming invoice into writes on the header row, values in the editor's
 * shared state and calls on its window. When the category is left, Executa reads the category
 * once, fills the state through LeFlags, lets AplicaGrupos and NumeraNotaPropria work from that
 * state and the row, and ends with AtualizaPaineis. The order matters, because several steps write
 * the same species, series and number fields and the last write stands. PreparacaoNota covers an
 * invoice being prepared for edit: it reads the category again, makes no window calls and decides
 * the requester with the same WorkflowAtivo and PedeSolicitante.
 */
#include "incoming_invoice/NotaEntradaCategoriaNota.h"

#include "shell/CamposRegistro.h"
#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"

using namespace platform;

namespace nota_entrada {

int WorkflowAtivo(db::Connection& c)
{
    // MAX without a GROUP BY returns one row even when no group matches, and NVL turns its null
    // into 0. With several groups for the table, the highest ATIVO decides.
    return c.scalar(QStringLiteral("SELECT NVL(MAX(ATIVO), 0) FROM KORVA_GER.GRUPO_WORKFLOW WHERE ID_TABELA_BASE = 1")).toInt();
}

bool PedeSolicitante(int workflowAtivo, int obrigaOrdemCompra, int contratoDespesa)
{
    return workflowAtivo == 1 && obrigaOrdemCompra == 0 && contratoDespesa == 0;
}

bool CustoSeAplicaNaEntrada(const db::Dataset* h)
{
    const QVariant inicio = LeConfiguracao(QStringLiteral("DATA_SISTEMA_CUSTO_NE"));
    const QVariant entrada = registro::valor(h, "DATA_ENTRADA");
    // Date and time both count: with a start at 10:00, an entry at 09:00 of the same day is
    // outside and one at exactly 10:00 is inside. A blank on either side means the cost system
    // does not apply.
    return !db::isBlank(inicio) && !db::isBlank(entrada) && inicio.toDateTime() <= entrada.toDateTime();
}

bool UsaNovaDevolucaoFinanceira(const QVariant& entrada)
{
    const QVariant inicio = LeConfiguracao(QStringLiteral("INICIO_NOVA_DEV_FINANCEIRA"));
    // Only the days are compared, so with a start at 10:00 an entry at 09:00 of the same day
    // already counts, unlike in CustoSeAplicaNaEntrada.
    return !db::isBlank(inicio) && !db::isBlank(entrada) && entrada.toDateTime().date() >= inicio.toDateTime().date();
}

// ---------------------------------------------------------------- the category's exit

SaidaCategoria::SaidaCategoria(db::Connection& c, db::Dataset& h, EstadoCategoria& e, TelaCategoria& t, Contexto ctx)
    : m_c(c), m_h(h), m_e(e), m_t(t), m_ctx(ctx)
{
}

void SaidaCategoria::Executa()
{
    db::Dataset* h = &m_h;
    if (!h->active())
        return;
    const double sequencial = registro::numero(h, "SEQUENCIAL_CATEGORIA_ENTRADA");
    const std::optional<CategoriaEntrada> cat = LeCategoria(sequencial);
    // In any state
    if (cat) {
        // A null column reads as 0 here, so it sets atualizaBoletim just as a stored 0 does. With
        // an unknown category these three flags keep their earlier values.
        m_e.atualizaBoletim = cat->inteiro("IMPRIME_NOTA_DEVOLUCAO") == 0;
        m_e.transferenciaIcms = cat->liga("NOTA_TRANSFERENCIA_ICMS");
        m_e.estorno = cat->liga("NFE_ESTORNO");
    }
    // A row that is only being viewed stops here, since what follows writes to the header fields.
    if (!h->isEditing())
        return;
    const bool insere = h->state() == db::DatasetState::Insert;
    // Hidden before the category is applied, so a tab shown for the previous category does not
    // stay when the new one is unknown and AplicaGrupos is skipped.
    m_t.EscondeDocumentosRelacionados();
    // Description of a new or changed category, only when active and permitted
    const db::Field* fc = registro::campo(h, "SEQUENCIAL_CATEGORIA_ENTRADA");
    // An insert always takes this path; an existing invoice takes it only when the key differs
    // from the field's old value, so leaving the field unchanged keeps the stored name.
    if (insere || (fc && fc->oldValue().toDouble() != sequencial)) {
        if (cat && CategoriaPermitida(sequencial)) {
            registro::define(h, "NOME_CATEGORIA", cat->valor("NOME_CATEGORIA"));
            registro::define(h, "CATEGORIA_NOTA_COMPLEMENTO", cat->valor("NOTA_COMPLEMENTO"));
        } else {
            // The name is blanked for an unknown category and for one refused by
            // CategoriaPermitida. In the second case cat is still set, so its flags and groups are
            // applied below.
            registro::define(h, "NOME_CATEGORIA", QString());
            registro::define(h, "CATEGORIA_NOTA_COMPLEMENTO", QVariant());
        }
    }
    // The condition groups as (metodoM && cat), so cat is read only when it holds a category;
    // otherwise the flag returns to 0.
    m_e.informarQtdeAuxMovEstoque = m_ctx.metodoM && cat ? cat->inteiro("INFORMAR_QTDE_AUX_MOV_ESTOQUE") : 0;
    if (cat) {
        // Must come before AplicaGrupos: NumeraNotaPropria chooses the series and the kind of
        // number from the produtorRural set here.
        LeFlags(*cat);
        // Runs before AplicaGrupos, which reads CODIGO_MODELO_DOCUMENTO back from the row to
        // decide the groups.
        DefineCabecalhoDaCategoria(m_h, *cat, insere);
        if (insere)
            m_e.modeloAnterior = cat->texto("CODIGO_MODELO_DOCUMENTO_EFD");
        m_e.creditoIcmsAtivoPermanente = cat->inteiro("CREDITO_ICMS_ATIVO_PERMANENTE");
        DefineEspecieProdutorRural(m_h, *cat);
        AplicaGrupos(*cat, insere);
    }
    // Also runs for an unknown category, so the panels, the model's rules and categoriaAnterior
    // follow the key now in the row.
    AtualizaPaineis(insere, sequencial);
}

// The category's flags the editor's other rules read.
void SaidaCategoria::LeFlags(const CategoriaEntrada& c)
{
    m_e.produtorRural = c.inteiro("NFE_PRODUTOR_RURAL");
    m_e.registroC100 = c.inteiro("EFD_REGISTROC100");
    m_e.obrigatorioTituloPagar = c.inteiro("OBRIGATORIO_TITULO_PAGAR");
    m_e.apontamentoRetornoRemessa = c.inteiro("REALIZAR_APONTAMENTO_RET_REM");
    m_e.quantidadeCaixa = c.inteiro("UTILIZA_QUANTIDADE_CAIXA");
    m_e.solicitarBoletim = c.inteiro("SOLICITAR_BOLETIM_OCORRENCIA");
    m_e.validaComissao = c.liga("VALIDA_COMISSAO");
    m_e.validaComissaoCompra = c.liga("VALIDA_COMISSAO_COMPRA");
    m_e.validaFechamentoFreteCompra = c.liga("VALIDA_FECHAMENTO_FRETE_COMPRA");
}

// The values locked by the category, its groups and party, and the numbering of the invoice.
void SaidaCategoria::AplicaGrupos(const CategoriaEntrada& c, bool insere)
{
    db::Dataset* h = &m_h;
    // Values locked at 0 by the fixed-asset ICMS credit
    ContextoCategoria ctx;
    // The context is taken from the row as the earlier steps left it, not from the category's own
    // columns.
    ctx.modelo = registro::texto(h, "CODIGO_MODELO_DOCUMENTO");
    ctx.utilizaObjetoCustoEntrada = LeConfiguracao(QStringLiteral("UTILIZA_OBJETO_CUSTO_ENTRADA")).toInt() == 1;
    ctx.novaDevolucaoFinanceira = UsaNovaDevolucaoFinanceira(registro::valor(h, "DATA_ENTRADA"));
    const GruposCategoria g = GruposDaCategoria(c, ctx);
    // The amounts are zeroed as well as closed. The other branch reopens them, which undoes the
    // lock of a category chosen before, but does not bring the old amounts back.
    if (g.valoresTravados) {
        for (const char* f : {"TOTAL_PRODUTOS", "DESCONTOS", "DESPESAS_ACESSORIAS", "VALOR_SERVICO", "VALOR_TOTAL"})
            registro::define(h, f, 0);
        m_t.ValoresEditaveis(false);
    } else {
        m_t.ValoresEditaveis(true);
    }
    // Stock
    m_e.estoque = c.liga("ESTOQUE");
    // Tabs and groups of the category
    m_t.EscondeFrete();
    // Only a freight category keeps a destination state, so switching from freight to another
    // category clears it.
    if (!g.ufDestino && h->isEditing())
        registro::define(h, "UF_DESTINO", QVariant());
    m_t.AplicaGrupos(g);
    // The party of a return is the client
    m_t.ParteDaNota(g.cliente);
    // Just one party stays filled: a return clears the supplier, any other category clears the
    // client.
    registro::define(h, g.cliente ? "CODIGO_FORNECEDOR" : "CODIGO_CLIENTE", QVariant());
    // A return numbered by the company
    const bool imprime = c.liga("IMPRIME_NOTA_DEVOLUCAO");
    // Comes before the generator branch below, so on a new return with utilizaNfe on,
    // NumeraNotaPropria writes series, species and number after it and its values stand.
    if (g.cliente && insere && imprime)
        NumeraDevolucaoDaEmpresa(m_h);
    // A hidden origin invoice has no value
    if (!g.origemVisivel) {
        registro::define(h, "NOTA_COMPLEMENTO", QVariant());
        registro::define(h, "SERIE_COMPLEMENTO", QVariant());
    }
    // Own numbering through the NF-e number generator, or typed numbers
    if (m_ctx.utilizaNfe && imprime) {
        NumeraNotaPropria(g.cliente);
    } else {
        // Typed numbers: the origin M and the default species go only into a new invoice, while
        // the number fields open for an existing one too. An empty ESPECIE_PADRAO leaves the
        // species already in the row.
        if (insere)
            registro::define(h, "ORIGEM", QStringLiteral("M"));
        m_t.CamposDoNumero(true);
        if (registro::texto(h, "SITUACAO") != QLatin1String("F") && insere) {
            if (!c.texto("ESPECIE_PADRAO").isEmpty())
                registro::define(h, "ESPECIE", c.valor("ESPECIE_PADRAO"));
        }
    }
    // Import invoice under CAT 108
    m_e.importacaoCat108 = c.liga("IMPORTACAO") && c.liga("PORTARIA_CAT108_2013");
    // A blank column keeps the value already in the state, whereas LeRegrasDaCategoria reads null
    // as 1. AtualizaPaineis uses the result to decide the requester panel.
    if (!db::isBlank(c.valor("OBRIGATORIO_ORDEM_COMPRA")))
        m_e.obrigaOrdemCompra = c.inteiro("OBRIGATORIO_ORDEM_COMPRA");
}

// A new invoice the company numbers: the series and species of its kind in the sales
// parameters, the next NF-e number, origin D; the number's fields closed either way.
void SaidaCategoria::NumeraNotaPropria(bool devolucao)
{
    db::Dataset* h = &m_h;
    // Reads one column of the company's sales parameters. The column name goes into the SQL text
    // because a bind cannot stand for an identifier, so pass only fixed names; the company is
    // bound.
    auto parametro = [&](const char* coluna) {
        return m_c.scalar(QStringLiteral("SELECT %1 FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :1").arg(QString::fromLatin1(coluna)),
                          {registro::numero(h, "CODIGO_EMPRESA")});
    };
    // Only an insert draws a number; an invoice being changed keeps its own number, series,
    // species and origin.
    if (h->state() == db::DatasetState::Insert) {
        // The rural producer is tested before the return. With produtorRural 1 and devolucao true,
        // the row gets the rural species and series, and TipoNotaNumeracao ranks the two flags the
        // same way, giving NEP rather than DS.
        if (m_e.produtorRural == 1) {
            registro::define(h, "ESPECIE", parametro("ESPECIE_NFE_ENT_PRODUTOR_RURAL"));
            registro::define(h, "SERIE", parametro("SERIE_NFE_ENT_PRODUTOR_RURAL"));
        } else if (devolucao) {
            registro::define(h, "SERIE", parametro("SERIE_DEVOLUCAO_SAIDA"));
            registro::define(h, "ESPECIE", parametro("ESPECIE_DEVOLUCAO_SAIDA"));
        } else {
            registro::define(h, "SERIE", parametro("SERIE_MATERIA_PRIMA"));
            registro::define(h, "ESPECIE", parametro("ESPECIE_MATERIA_PRIMA"));
        }
        registro::define(h, "NOTA_ENTRADA", NumeroNFe(registro::numero(h, "CODIGO_EMPRESA"), TipoNotaNumeracao(devolucao, m_e.produtorRural == 1)));
        registro::define(h, "ORIGEM", QStringLiteral("D"));
    }
    m_t.CamposDoNumero(false);
}

// The requester of the workflow, the header's panels, the model's rules and the access key.
void SaidaCategoria::AtualizaPaineis(bool insere, double sequencial)
{
    db::Dataset* h = &m_h;
    const int workflow = WorkflowAtivo(m_c);
    // Needs the state AplicaGrupos has just set, so it cannot move ahead of it. The NFe species
    // written next replaces any species chosen earlier for a new invoice of model 55.
    m_t.PaineisDaCategoria(workflow, PedeSolicitante(workflow, m_e.obrigaOrdemCompra, m_e.contratoDespesa));
    // An NF-e of a new invoice
    if (registro::texto(h, "CODIGO_MODELO_DOCUMENTO") == QLatin1String("55") && insere)
        registro::define(h, "ESPECIE", QStringLiteral("NFe"));
    m_t.AplicaModelo();
    // Recorded last, so until this point the state still holds the category of the previous exit.
    m_e.categoriaAnterior = sequencial;
    m_t.MostraChaveAcesso();
}

// ---------------------------------------------------------------- preparing for edit

PreparacaoNota::PreparacaoNota(db::Connection& c, db::Dataset& h, EstadoCategoria& e) : m_c(c), m_h(h), m_e(e) {}

bool PreparacaoNota::CustoSeAplica(bool insere) const
{
    // A new invoice is judged by the setting alone; its entry date is not looked at.
    if (insere)
        return !db::isBlank(LeConfiguracao(QStringLiteral("DATA_SISTEMA_CUSTO_NE")));
    return CustoSeAplicaNaEntrada(&m_h);
}

PreparacaoNota::Regras PreparacaoNota::LeRegrasDaCategoria()
{
    if (const auto c = LeCategoria(registro::numero(m_h, "SEQUENCIAL_CATEGORIA_ENTRADA"))) {
        // Null means purchase orders are required, so PedeSolicitante answers false for such a
        // category even under an active workflow.
        m_e.obrigaOrdemCompra = c->inteiro("OBRIGATORIO_ORDEM_COMPRA", 1);
        m_e.contratoDespesa = c->inteiro("CONTRATO_DESPESA");
        m_e.validaComissao = c->liga("VALIDA_COMISSAO");
        m_e.validaComissaoCompra = c->liga("VALIDA_COMISSAO_COMPRA");
        m_e.validaFechamentoFreteCompra = c->liga("VALIDA_FECHAMENTO_FRETE_COMPRA");
        m_e.solicitaBoletimOcorrencia = c->inteiro("SOLICITAR_BOLETIM_OCORRENCIA");
        m_e.exigeOrdemAbastecimento = c->inteiro("EXIGE_ORDEM_ABASTECIMENTO");
        m_e.registroC100 = c->inteiro("EFD_REGISTROC100");
        m_e.obrigatorioTituloPagar = c->inteiro("OBRIGATORIO_TITULO_PAGAR");
        m_e.apontamentoRetornoRemessa = c->inteiro("REALIZAR_APONTAMENTO_RET_REM");
    } else {
        // No category row: every flag as a null column reads.
        m_e.obrigaOrdemCompra = 1;
        m_e.contratoDespesa = m_e.solicitaBoletimOcorrencia = m_e.exigeOrdemAbastecimento = 0;
        m_e.validaComissao = m_e.validaComissaoCompra = m_e.validaFechamentoFreteCompra = false;
    }
    Regras r;
    // Edit state only: on an insert the bulletin stays closed even when the category asks for it.
    r.boletim = m_h.state() == db::DatasetState::Edit && m_e.solicitaBoletimOcorrencia == 1;
    r.workflow = WorkflowAtivo(m_c);
    r.solicitante = PedeSolicitante(r.workflow, m_e.obrigaOrdemCompra, m_e.contratoDespesa);
    return r;
}

// The flags are tried in order and the first one set wins: with validaComissao and
// validaFechamentoFreteCompra both true, the panel is ContaCorrente.
PainelComissao PainelDeComissao(const EstadoCategoria& e)
{
    if (e.validaComissao)
        return PainelComissao::ContaCorrente;
    if (e.validaComissaoCompra)
        return PainelComissao::FechamentoComissaoCompra;
    if (e.validaFechamentoFreteCompra)
        return PainelComissao::FechamentoFreteCompra;
    return PainelComissao::Nenhum;
}

void PreparacaoNota::NumeroDeEntidadeEstrangeira()
{
    if (registro::texto(m_h, "TIPO_ENTIDADE") == QLatin1String("E"))
        if (db::Field* f = registro::campo(m_h, "NOTA_ENTRADA")) {
            // Both are cleared because one formats the number for display and the other constrains
            // typing. Nothing here puts them back for another entity type.
            f->displayFormat.clear();
            f->editMask.clear();
        }
}

} // namespace nota_entrada
