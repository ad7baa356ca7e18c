#pragma once
// Registration of the stored routines, one function per package (routines/*.cpp).
#include "platform/db/Connection.h"

#include <functional>

namespace bizdb::routines {

void registerKorva(platform::db::Connection& conn);                // korva.*
void registerInconsistenciaContabil(platform::db::Connection& conn);   // korva_fis.pkg_inconsistencia_contabil
void registerNotaEntrada(platform::db::Connection& conn);   // korva_nfe wordings, korva_mat.pkg_nota_entrada
void registerItemEntrada(platform::db::Connection& conn);   // korva_mat.pkg_item_entrada, purchase units
void registerNotaEntradaEditor(platform::db::Connection& conn);   // korva_mat.gerar_numero_nfe, korva_fis.pkg_conta_contabil
void registerTituloPagar(platform::db::Connection& conn);   // korva_fin.pkg_titulo_pagar, valor_indice
void registerTitulosNota(platform::db::Connection& conn);   // korva_fin.complemento_titulo, advance offsets
void registerTituloPagarAbas(platform::db::Connection& conn);   // korva_fin.pkg_ocorrencia_pagar
void registerBemLoteItemEntrada(platform::db::Connection& conn);   // batches, assets and CIAP of an item
void registerDistribuicaoItemEntrada(platform::db::Connection& conn);   // korva_ger.pkg_tabela_rateio_item
void registerCustosOrdensNotaEntrada(platform::db::Connection& conn);   // pkg_item_entrada.gera_item_entrada, pkg_ordem_compra
void registerTituloPagarRateio(platform::db::Connection& conn);   // a title's lines from a distribution table
void registerBoletos(platform::db::Connection& conn);       // korva_fin.pkg_titulo_receber, pkg_remessa
void registerManifestacao(platform::db::Connection& conn);   // korva_fis.pkg_mde
void registerTributacaoEntrada(platform::db::Connection& conn);   // korva_mat.pkg_tributacao_entrada, custo_medio, ...
void registerCheckoutCartao(platform::db::Connection& conn);   // korva_ven.pkg_pedido (card checkout)
void registerNotaEntradaFechamento(platform::db::Connection& conn);   // validar_nota, ppl_divergencia_nota, titles' observation
void registerImportacaoXml(platform::db::Connection& conn);   // korva_pcp.pkg_ordem_transferencia, AtualizaOrdemCompra
void registerImpressaoNotaEntrada(platform::db::Connection& conn);   // the invoice prints: natures, ICMS, IPI, approval levels
void registerEdocNFe(platform::db::Connection& conn);   // korva_nfe.pkg_nota_fiscal, korva_pdv.datavigencianotatecnica
void registerEdocExportacao(platform::db::Connection& conn);
void registerEdocCTe(platform::db::Connection& conn);   // korva_fis.pkg_cte
void registerEdocMDFe(platform::db::Connection& conn);   // korva_fis.pkg_mdfe, the freight letters' incoming invoices
void registerEdocFaturamento(platform::db::Connection& conn);   // undo billing: pkg_nota_saida, pkg_cte.desfaturar_cte
void registerPdv(platform::db::Connection& conn);   // korva_pdv: TX2 amounts and dates, situations, payment indicator
void registerSupplierPay(platform::db::Connection& conn);   // korva_ven.pkg_supplier_pay (the financing scheme's steps)
void registerItemPedidoLote(platform::db::Connection& conn);   // korva_ven.pkg_item_pedido_lote, korva_mat.composicao_virtual   // the NF-e text export's key, state, registration, natures, ICMS

// Helpers shared by the routines.
QVariant arg(const platform::db::RoutineCall& call, size_t i);
// A value that carries nothing: invalid, null or a text of blanks only.
bool vazio(const QVariant& v);
// The value as a number: 0 for an empty value and for a text that is no number; a text
// may carry a decimal comma ("1,5") or blanks around it.
double numero(const QVariant& v);
// The value as text without the blanks around it; "" for null.
QString texto(const QVariant& v);

// Splits a value by distribution table `tabela` (korva_ger.tabela_rateio_item, in line order):
// a table whose percentages add up to more than 100 % is refused; then `base()` is split, each
// line's share rounded to the cent and the rounding residue on the last line when the table
// adds up to 100 %; `grava` receives each line's cost object, commitment and value. Nothing
// is written for a table without lines or a base that is not above 0.
void reparteTabelaRateio(platform::db::Connection& cn, const QVariant& tabela, const std::function<double()>& base,
                         const std::function<void(const QVariant& objeto, const QVariant& empenho, double valor)>& grava);

} // namespace bizdb::routines
