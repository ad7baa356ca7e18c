#pragma once
// The invoice and item queries the invoice-form layouts are drawn against and printed with
// (the document manager's print panel and the layout editor use these two texts): one NF-e
// of korva_nfe.nota_fiscal by the parameter id_nota_fiscal, outgoing or incoming, with the
// columns the stored layouts name and the layout of its order category, and its items of
// korva_nfe.item_nota. The layouts reach them through the
// pipelines named below.
#include <QString>

namespace impressao {

inline const QString PipelineNotaFiscal = QStringLiteral("RBpp_NotaFiscal");
inline const QString PipelineItemNota = QStringLiteral("RBpp_ItemNota");
// A VAT-withholding receipt (korva_fis.comprovante_retencao_iva by the parameter
// ID_RELACIONAMENTO_RETENCAO_IVA), the third source a layout may print.
inline const QString PipelineComprovanteRetencao = QStringLiteral("RBpp_Imprime_Comprovante_Retencao");

QString SqlNotaFiscalFormulario();
QString SqlItemNotaFormulario();
QString SqlComprovanteRetencaoFormulario();

} // namespace impressao
