// Demo rows of the print panel: company 2 emits no NF-e and prints its invoices on
// pre-printed forms.
//
// Road: company 2's list → the return invoice 8851 → eDoc → the print panel → "Imprime" →
// 8851 typed in "Formulário de Confirmação" → the form of the layout "FORMULARIO EMPRESA 2"
// printed and the invoice "Impressa"; "Integral" cancels it again. The form layout is named
// by the order category of the invoice's occurrence bulletin (order 9851 of category 9851).
#include "bizdb/demo/Demo.h"

namespace bizdb::demo {

// Stores one report layout, then runs a fixed list of inserts and one update that lead from an
// order category to a printable return invoice of company 2. The category points at the layout,
// the order at the category, the bulletin at both the order and the entry invoice, and the fiscal
// document at that same invoice. The entry invoice takes its key from a sequence, so later
// statements find it again by company 2 and number 8851. The statements must therefore run in the
// order written, each after the rows it reads.
void edocFormulario(platform::db::Connection& c)
{
    // The layout goes in first because category 9851 names its id in the next insert. Its JSON is
    // bound as bytes, which keeps its quotes and colons out of the SQL text. The raw string ends
    // at the first closing parenthesis followed by a double quote, so the JSON must not contain
    // that pair. With 5 for each side margin, the 180 wide page leaves 170 across, and the Total
    // column ends exactly there: 140 + 30.
    c.execute(QStringLiteral("INSERT INTO korva_fis.layout_nota_fiscal (id_layout_nota_fiscal, descricao, layout)"
                             " VALUES (9851, 'FORMULARIO EMPRESA 2', :1)"),
              {QByteArray(R"({"format": "korva-report", "version": 1, "name": "FORMULARIO EMPRESA 2",
 "page": {"width": 180, "height": 180, "orientation": "portrait", "margins": {"left": 5, "top": 5, "right": 5, "bottom": 5}},
 "onEmpty": "noPages",
 "bands": {"title": {"name": "Cabecalho", "height": 30, "elements": [
   {"type": "text", "name": "Numero", "pipeline": "RBpp_NotaFiscal", "field": "NUMERO_DOCUMENTO", "left": 130, "top": 2, "width": 35, "height": 6},
   {"type": "text", "name": "Destinatario", "pipeline": "RBpp_NotaFiscal", "field": "NOME_DEST", "left": 0, "top": 12, "width": 120, "height": 5},
   {"type": "text", "name": "Categoria", "pipeline": "RBpp_NotaFiscal", "field": "DESC_CATEGORIA", "left": 0, "top": 20, "width": 120, "height": 5}]}},
 "data": {"pipeline": "RBpp_ItemNota", "detail": {"name": "Itens", "height": 5, "elements": [
   {"type": "text", "name": "Produto", "field": "CODIGO_PRODUTO", "left": 0, "top": 0, "width": 20, "height": 4},
   {"type": "text", "name": "Descricao", "field": "DESCRICAO", "left": 22, "top": 0, "width": 90, "height": 4},
   {"type": "text", "name": "Total", "field": "TOTAL_ITEM", "left": 140, "top": 0, "width": 30, "height": 4, "align": "right"}]}}})")});
    // The amounts have to agree across the rows: the items give 45 x 21.4 = 963 and 5 x 64.3 =
    // 321.5, together the 1284.5 written as products value and total in both the entry invoice and
    // the fiscal document. The link between those two is stored on both sides, sequencial_nota one
    // way and id_nota_fiscal the other, and the update can set the second once document 9851
    // exists. Changing a quantity or price here means changing the totals too.
    const char* const linhas[] = {
        "INSERT INTO korva_ven.categoria_pedido (sequencial_categoria_pedido, descricao, id_layout_nota_fiscal)"
        " VALUES (9851, 'VENDA COM FORMULARIO', 9851)",
        // The order ships under export order 1 (TributacaoEntrada.cpp), whose data and advance
        // the form prints.
        "INSERT INTO korva_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, data_emissao, situacao,"
        " sequencial_categoria_pedido, id_ordem_venda) VALUES (9851, 9851, 2, 201, TRUNC(SYSDATE) - 10, 'F', 9851, 1)",
        // The customer's return invoice, issued by company 2 on its own form.
        "INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_cliente, nota_entrada, serie, especie,"
        " data_emissao, data_entrada, valor_total, total_produtos, descontos, frete, despesas_acessorias, valor_ipi,"
        " substituicao_icms, valor_servico, senha, origem, conferida, situacao, sequencial_categoria_entrada, codigo_indice,"
        " id_modelo_documento_efd, importada, tipo_frete, tipo_documentos_relacionados, rateio_manual, voucher, voucher_utilizado)"
        " VALUES (korva_mat.sq_nota_entrada.NEXTVAL, 2, 201, 8851, '1', 'NF', TRUNC(SYSDATE) - 1, TRUNC(SYSDATE), 1284.5, 1284.5,"
        " 0, 0, 0, 0, 0, 0, korva_mat.sq_senha_nota.NEXTVAL, 'D', 'N', 'D', 4, 1, 3, 0, 'C', 'NE', 0, 0, 0)",
        "INSERT INTO korva_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, numero_pedido, codigo_empresa, codigo_cliente, data,"
        " sequencial_pedido, operacao, sequencial_nota_entrada) SELECT 9851, 9851, 2, 201, TRUNC(SYSDATE) - 1, 9851, 'P',"
        " sequencial_nota_entrada FROM korva_mat.nota_entrada WHERE codigo_empresa = 2 AND nota_entrada = 8851",
        "INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, sequencial_nota, situacao, forma_emissao, emitente,"
        " usuario_criacao, data_criacao, tipo_documento, data_emissao, serie, numero_documento, especie, origem, nome_dest,"
        " uf_dest, cidade_dest, natureza_operacao, data_saida_entrada, id_modelo_documento_efd, valor_produtos, base_icms,"
        " valor_icms, valor_total, modalidade_frete)"
        " SELECT 9851, 2, sequencial_nota_entrada, 'D', 1, 0, 'KORVA', SYSDATE, 0, data_emissao, '1', 8851, 'NF', 'DE',"
        " 'FRIOS E CONGELADOS PAULISTA LTDA', 'SP', 'SAO PAULO', 'DEVOLUCAO DE VENDA', data_entrada, 3, 1284.5, 0, 0, 1284.5, 9"
        " FROM korva_mat.nota_entrada WHERE codigo_empresa = 2 AND nota_entrada = 8851",
        "UPDATE korva_mat.nota_entrada SET id_nota_fiscal = 9851 WHERE codigo_empresa = 2 AND nota_entrada = 8851",
        "INSERT INTO korva_nfe.item_nota (id_item_nota, id_nota_fiscal, numero_item, codigo_produto, descricao, ncm, cfop, unidade,"
        " quantidade, valor_unitario, valor_total, cst_icms) VALUES (korva_nfe.sq_item_nota.NEXTVAL, 9851, 1, '5001',"
        " 'CARNE BOVINA RESFRIADA', '02013000', '1202', 'KG', 45, 21.4, 963, '040')",
        "INSERT INTO korva_nfe.item_nota (id_item_nota, id_nota_fiscal, numero_item, codigo_produto, descricao, ncm, cfop, unidade,"
        " quantidade, valor_unitario, valor_total, cst_icms) VALUES (korva_nfe.sq_item_nota.NEXTVAL, 9851, 2, '5002',"
        " 'EMBALAGEM DE PAPELAO', '48191000', '1202', 'CX', 5, 64.3, 321.5, '040')",
    };
    // Array order is execution order. The bulletin and the fiscal document are INSERT ... SELECT
    // statements on invoice 8851: run before that invoice exists, they would insert no row and
    // raise no SQL error. Exactly one invoice of company 2 may carry the number, since a second
    // match would produce the fixed id 9851 twice.
    for (const char* l : linhas)
        c.execute(QString::fromUtf8(l));
}

} // namespace bizdb::demo
