#pragma once
// Entry-tax rules: whether automatic entry taxation is on, and the lookup of the ICMS, IPI
// and PIS/COFINS rule that applies to an invoice item. Plain routines on the "Data_Base"
// connection: nothing is cached, so a rule changed in the database applies to the next
// lookup. Database errors reach the caller.
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>

// The answer of a lookup: one value per returned column (null stays null), in the column
// order of RegraICMS, RegraIPI or RegraPISCOFINS; exactly [0] when no rule applies.
using TRetornaRegra = QVariantList;

// Positions of the columns of each answer.
namespace RegraICMS {
enum : int {
    id_parametro_imp_ent_icms, sequencial_categoria_entrada, uf_origem, uf_destino,
    natureza_estabelecimento, enquadramento_estabelecimento, data_inicial, data_final,
    codigo_natureza_operacao, codigo_situacao_tributaria, aliquota, aliquota_reducao,
    perc_st_interno, perc_st_mva, perc_st_reducao, aliquota_diferimento, usuario_criacao,
    data_criacao, usuario_alteracao, data_alteracao, id_classificacao_fiscal,
    aliquota_diferencial, credita_icms, credita_icms_st, credita_diferencial_aliquota,
    formato_icms_st_retido, aliquota_origem, aliquota_icms_interno, Colunas
};
}
namespace RegraIPI {
enum : int {
    id_parametro_imp_ent_ipi, sequencial_categoria_entrada, id_entidade, data_inicial,
    data_final, codigo_situacao_tributaria, aliquota, usuario_criacao, data_criacao,
    usuario_alteracao, data_alteracao, id_classificacao_fiscal, credita_ipi, debita_ipi, Colunas
};
}
namespace RegraPISCOFINS {
enum : int {
    id_parametro_imp_ent_piscofins, sequencial_categoria_entrada, enquadramento_estabelecimento,
    id_entidade, data_inicial, data_final, codigo_base_credito, codigo_tipo_credito,
    codigo_situacao_tributaria, aliquota_pis, aliquota_cofins, credito_presumido,
    usuario_criacao, data_criacao, usuario_alteracao, data_alteracao, id_classificacao_fiscal,
    credita_pis, credita_cofins, Colunas
};
}

// True when the settings row has inicio_imposto_entrada_auto; false when it is null or the
// settings table is empty.
bool ImpostoEntradaAutomaticoAtivo();
// inicio_imposto_entrada_auto as a date-time; null when the settings table is empty.
QVariant InicioImpostoEntradaAutomatico();
// Automatic entry taxation applies to a document of that date: it is on and the day of the
// date is not before the start day (both taken as whole days). An empty date never applies.
bool ImpostoEntradaAutomaticoAplicavel(const QDateTime& DataDocumento);

// How the invoice's party is classified for the rules, read from the party itself so that a
// header not stored yet answers as the stored one: natureza is the supplier's establishment
// nature (0 when none); enquadramento, for a return category, 2 when the customer's entity
// is in the Simples Nacional, else 1 for a final consumer, else 0, and for any other
// category 2 when the supplier's entity is in the Simples Nacional, else 0.
struct ClassificacaoParte {
    int natureza = 0;
    int enquadramento = 0;
};
ClassificacaoParte ClassificacaoParteNota(double Categoria, double CodigoFornecedor, double CodigoCliente);

// True when the answer holds a rule (its first element, the rule's id, is above 0).
bool RegraEncontrada(const TRetornaRegra& Regra);

// The most specific rule valid on the entry day (whole days; a null bound is open; an
// empty entry date matches only rules without bounds). Among rules of the same best
// priority level the one with the lowest id wins.
TRetornaRegra BuscaRegraICMS(int Categoria, const QString& UfOrigem, const QString& UfDestino,
                             int NaturezaEstabelecimento, int EnquadramentoEstabelecimento,
                             int IdClassificacaoFiscal, const QDateTime& DataEntrada);
TRetornaRegra BuscaRegraIPI(int Categoria, int IdClassificacaoFiscal, int IdEntidade,
                            const QDateTime& DataEntrada);
TRetornaRegra BuscaRegraPISCOFINS(int Categoria, int IdClassificacaoFiscal,
                                  int EnquadramentoEstabelecimento, int IdEntidade,
                                  const QDateTime& DataEntrada);
