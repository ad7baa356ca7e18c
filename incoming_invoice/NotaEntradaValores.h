#pragma once
// The values of an incoming invoice that follow its items: the invoice total, the ST,
// freight and import-tax totals, the weights, the items' shares of the invoice discount and
// accessory expenses with their ICMS, the rounding residue of the shares, and the rebuild
// of the automatic tax rows. Each routine works on the editor's header row and on the stored
// items; every block that writes items commits on its own, apart from the invoice save.
class TF_Nota_Entrada_Detalhe_Novo;

namespace nota_entrada {

// VALOR_TOTAL := TOTAL_PRODUTOS - DESCONTOS + FRETE + DESPESAS_ACESSORIAS + VALOR_IPI +
// SUBSTITUICAO_ICMS + VALOR_SERVICO (null as 0), the header put into edit first. An import
// invoice whose total is typed (v_nf_importacao_cat108) keeps it. A failure is raised and
// leaves VALOR_TOTAL as it was.
void Valor_Total(TF_Nota_Entrada_Detalhe_Novo& e);

// SUBSTITUICAO_ICMS, FRETE and VALOR_IMPOSTO_IMPORTACAO from the sums of the stored items,
// then the invoice saved (Grava) and put back into edit.
void AtualizaValorNota(TF_Nota_Entrada_Detalhe_Novo& e);

// PESO_LIQUIDO and PESO_BRUTO from the items that have a product (net weight: QUANTIDADE of
// an item in KG, else boxes or quantity times the product's net weight unless the product's
// shipped quantity is its weight; tare: packaging weights). An item without a net weight (no
// quantity, or a product without PESO_LIQUIDO) counts in neither sum. Without such items the
// weights stay.
void PesoNota(TF_Nota_Entrada_Detalhe_Novo& e);

// After a change of the products total, the discount or the accessory expenses of the
// header (the editor's new_/old_ fields): the items' shares and ICMS are to be computed
// again with the header's save (the editor's recalculoItensPendente); nothing is written
// here. Manual taxation of an item is reprocessed only when the user agrees; No puts the
// three header values back.
void RecalculaImpostoItens(TF_Nota_Entrada_Detalhe_Novo& e);
// The pending recalculation written, inside the save's transaction (the editor's Grava):
// the items' shares and ICMS from the header as it stands, the residue settled, the
// automatic tax rows rebuilt. Its blocks' COMMITs are held by the caller's unit of work.
void GravaRecalculoItens(TF_Nota_Entrada_Detalhe_Novo& e);
// The save committed: the pending recalculation is done and the tabs are told.
void RecalculoItensGravado(TF_Nota_Entrada_Detalhe_Novo& e);

// The rounding residue of the shares goes to the item with the largest VALOR_TOTAL, when
// the items add up to the invoice's products and services; then that item's cost
// distribution and, with an invoice discount, every item's unit cost follow. The products
// total and services value are the header's as shown (negative: the stored invoice's);
// descontos is the discount handed on to the items, descontos_nota the invoice's DESCONTOS
// that the unit costs follow (negative: the same as descontos).
void AjustaDiferencaDescontoDespesa(double sequencial_nota_entrada, double despesas_acessorias, double descontos,
                                    double total_produtos = -1, double valor_servico = 0, double descontos_nota = -1);

// Automatic tax rows (ORIGEM 'A') of the invoice deleted and rebuilt from its items by
// korva_mat.pkg_tributacao_entrada.gera_tributacao_item, committed; manual rows stay.
void GeraTributacaoNota(double sequencial_nota_entrada);

// The invoice the editor's tax rows belong to: the one handed over in automatic import mode,
// else the header's.
double ChaveNotaTributacao(const TF_Nota_Entrada_Detalhe_Novo& e);
// The editor's automatic tax rows rebuilt (GeraTributacaoNota of ChaveNotaTributacao) and
// every tab told (TributacaoGerada): the taxes tab's "Processar" and the close of an imported
// invoice.
void GeraTributacaoEditor(TF_Nota_Entrada_Detalhe_Novo& e);

} // namespace nota_entrada
