// Demo rows of the supplier XML import: what makes the documents addressed to company 1
// (demo/Manifestacao.cpp) map in full in the mapping window, in both of its modes: the
// suppliers' product codes, the mapping tables of the three entry categories, a freight
// service material with its CT-e import parameter and the entry-tax rules of freight.
#include "bizdb/demo/Demo.h"

namespace bizdb::demo {

// Writes its rows one statement at a time over the caller's connection and returns nothing. The
// rows lean on data that must already be there: materials 1001 to 1003, suppliers 101 to 103 and
// the three entry categories. They also lean on each other, since service 1010 and operation 1352
// come first and the stock row, the mappings and the freight rules name them later. The inserts do
// not look for existing rows, so a second run attempts them all again. No transaction is begun,
// committed or rolled back here, which leaves that to the caller.
void importacaoXml(platform::db::Connection& c)
{
    // Each element is one whole statement built from adjacent literals, and the comma after the
    // last piece is what ends it; without it, two statements would join into one string. The
    // supplier codes are inserted by SELECT from the material, so a missing material adds no row
    // and raises no error, and a material without nome is described by its descricao. Traced for
    // category 2: operation 5101 becomes 1101, ICMS 000 stays 000, IPI 000 becomes 003, PIS/COFINS
    // 01 becomes 50 and 07 becomes 70. The order holds 100 boxes at 5, hence 500 in both the item
    // and the header.
    const char* const linhas[] = {
        // The service a freight CT-e is recorded as, and the operation code of freight bought
        // inside the state.
        "INSERT INTO korva_mat.material (codigo_material, descricao, nome, codigo_unidade_medida, unidade_compra,"
        " id_classificacao_fiscal, tipo_material, situacao, codigo_almoxarifado, aplicacao_direta)"
        " VALUES (1010, 'FRETE SOBRE COMPRAS', 'FRETE SOBRE COMPRAS', 'UN', 'UN', 2, 'S', 'D', 1, 0)",
        "INSERT INTO korva_mat.estoque (codigo_material, codigo_almoxarifado, ativo) VALUES (1010, 1, '1')",
        "INSERT INTO korva_mat.natureza_operacao (codigo_natureza_operacao, descricao, nome, tipo_natureza, operacao, cfop)"
        " VALUES (1352, 'AQUISICAO DE SERVICO DE TRANSPORTE', 'AQUISICAO DE SERVICO DE TRANSPORTE', 'DE', 'E', '1352')",

        // The suppliers' codes of the demo documents (cProd SUP-<number>), as they give them.
        "INSERT INTO korva_mat.material_fornecedor (sequencial_material_fornecedor, codigo_material, codigo_fornecedor,"
        " descricao, codigo_unidade_medida, codigo_material_fornecedor) SELECT korva_mat.sq_material_fornecedor.NEXTVAL,"
        " m.codigo_material, 101, NVL(m.nome, m.descricao), m.codigo_unidade_medida, 'SUP-7301' FROM korva_mat.material m"
        " WHERE m.codigo_material = 1001",
        "INSERT INTO korva_mat.material_fornecedor (sequencial_material_fornecedor, codigo_material, codigo_fornecedor,"
        " descricao, codigo_unidade_medida, codigo_material_fornecedor) SELECT korva_mat.sq_material_fornecedor.NEXTVAL,"
        " m.codigo_material, 101, NVL(m.nome, m.descricao), m.codigo_unidade_medida, 'SUP-7306' FROM korva_mat.material m"
        " WHERE m.codigo_material = 1001",
        "INSERT INTO korva_mat.material_fornecedor (sequencial_material_fornecedor, codigo_material, codigo_fornecedor,"
        " descricao, codigo_unidade_medida, codigo_material_fornecedor) SELECT korva_mat.sq_material_fornecedor.NEXTVAL,"
        " m.codigo_material, 102, NVL(m.nome, m.descricao), m.codigo_unidade_medida, 'SUP-7302' FROM korva_mat.material m"
        " WHERE m.codigo_material = 1002",
        "INSERT INTO korva_mat.material_fornecedor (sequencial_material_fornecedor, codigo_material, codigo_fornecedor,"
        " descricao, codigo_unidade_medida, codigo_material_fornecedor) SELECT korva_mat.sq_material_fornecedor.NEXTVAL,"
        " m.codigo_material, 102, NVL(m.nome, m.descricao), m.codigo_unidade_medida, 'SUP-7307' FROM korva_mat.material m"
        " WHERE m.codigo_material = 1002",
        "INSERT INTO korva_mat.material_fornecedor (sequencial_material_fornecedor, codigo_material, codigo_fornecedor,"
        " descricao, codigo_unidade_medida, codigo_material_fornecedor) SELECT korva_mat.sq_material_fornecedor.NEXTVAL,"
        " m.codigo_material, 102, NVL(m.nome, m.descricao), m.codigo_unidade_medida, 'SUP-7310' FROM korva_mat.material m"
        " WHERE m.codigo_material = 1002",
        "INSERT INTO korva_mat.material_fornecedor (sequencial_material_fornecedor, codigo_material, codigo_fornecedor,"
        " descricao, codigo_unidade_medida, codigo_material_fornecedor) SELECT korva_mat.sq_material_fornecedor.NEXTVAL,"
        " m.codigo_material, 103, NVL(m.nome, m.descricao), m.codigo_unidade_medida, 'SUP-7303' FROM korva_mat.material m"
        " WHERE m.codigo_material = 1003",
        "INSERT INTO korva_mat.material_fornecedor (sequencial_material_fornecedor, codigo_material, codigo_fornecedor,"
        " descricao, codigo_unidade_medida, codigo_material_fornecedor) SELECT korva_mat.sq_material_fornecedor.NEXTVAL,"
        " m.codigo_material, 103, NVL(m.nome, m.descricao), m.codigo_unidade_medida, 'SUP-7308' FROM korva_mat.material m"
        " WHERE m.codigo_material = 1003",

        // Mapping tables (used while automatic entry taxation is off, for entry dates before
        // its start): cattle deferred, packaging taxed, freight taxed; no IPI on any of them.
        "INSERT INTO korva_mat.depara_natureza_operacao (id_depara_natureza_operacao, sequencial_categoria_entrada,"
        " codigo_natureza_operacao_de, codigo_natureza_operacao_para)"
        " VALUES (korva_mat.sq_depara_natureza_operacao.NEXTVAL, 1, 5101, 1101)",
        "INSERT INTO korva_mat.depara_natureza_operacao (id_depara_natureza_operacao, sequencial_categoria_entrada,"
        " codigo_natureza_operacao_de, codigo_natureza_operacao_para)"
        " VALUES (korva_mat.sq_depara_natureza_operacao.NEXTVAL, 2, 5101, 1101)",
        "INSERT INTO korva_mat.depara_natureza_operacao (id_depara_natureza_operacao, sequencial_categoria_entrada,"
        " codigo_natureza_operacao_de, codigo_natureza_operacao_para)"
        " VALUES (korva_mat.sq_depara_natureza_operacao.NEXTVAL, 3, 5352, 1352)",
        "INSERT INTO korva_mat.depara_situacao_tributaria (id_depara_st, sequencial_categoria_entrada,"
        " codigo_st_de, codigo_st_para)"
        " VALUES (korva_mat.sq_depara_situacao_tributaria.NEXTVAL, 1, '000', '051')",
        "INSERT INTO korva_mat.depara_situacao_tributaria (id_depara_st, sequencial_categoria_entrada,"
        " codigo_st_de, codigo_st_para)"
        " VALUES (korva_mat.sq_depara_situacao_tributaria.NEXTVAL, 2, '000', '000')",
        "INSERT INTO korva_mat.depara_situacao_tributaria (id_depara_st, sequencial_categoria_entrada,"
        " codigo_st_de, codigo_st_para)"
        " VALUES (korva_mat.sq_depara_situacao_tributaria.NEXTVAL, 3, '00', '000')",
        "INSERT INTO korva_mat.depara_situacao_tributaria_ipi (id_depara_st_ipi, sequencial_categoria_entrada,"
        " codigo_situacao_ipi_de, codigo_situacao_ipi_para)"
        " VALUES (korva_mat.sq_depara_st_ipi.NEXTVAL, 1, '000', '002')",
        "INSERT INTO korva_mat.depara_situacao_tributaria_ipi (id_depara_st_ipi, sequencial_categoria_entrada,"
        " codigo_situacao_ipi_de, codigo_situacao_ipi_para)"
        " VALUES (korva_mat.sq_depara_st_ipi.NEXTVAL, 2, '000', '003')",
        "INSERT INTO korva_mat.depara_situacao_tributaria_ipi (id_depara_st_ipi, sequencial_categoria_entrada,"
        " codigo_situacao_ipi_de, codigo_situacao_ipi_para)"
        " VALUES (korva_mat.sq_depara_st_ipi.NEXTVAL, 3, '000', '003')",
        "INSERT INTO korva_mat.depara_st_pis_cofins (id_depara_st_pis_cofins, sequencial_categoria_entrada,"
        " codigo_st_pis_cofins_de, codigo_st_pis_cofins_para)"
        " VALUES (korva_mat.sq_depara_st_pis_cofins.NEXTVAL, 1, '01', '50')",
        "INSERT INTO korva_mat.depara_st_pis_cofins (id_depara_st_pis_cofins, sequencial_categoria_entrada,"
        " codigo_st_pis_cofins_de, codigo_st_pis_cofins_para)"
        " VALUES (korva_mat.sq_depara_st_pis_cofins.NEXTVAL, 2, '01', '50')",
        "INSERT INTO korva_mat.depara_st_pis_cofins (id_depara_st_pis_cofins, sequencial_categoria_entrada,"
        " codigo_st_pis_cofins_de, codigo_st_pis_cofins_para)"
        " VALUES (korva_mat.sq_depara_st_pis_cofins.NEXTVAL, 2, '07', '70')",
        "INSERT INTO korva_mat.depara_st_pis_cofins (id_depara_st_pis_cofins, sequencial_categoria_entrada,"
        " codigo_st_pis_cofins_de, codigo_st_pis_cofins_para)"
        " VALUES (korva_mat.sq_depara_st_pis_cofins.NEXTVAL, 3, '01', '50')",

        // Freight: the CT-e's service "FRETE" is the freight material, taxed at 12 % with
        // PIS/COFINS credit; the category takes the carrier's instalments when the freight
        // closing is on.
        "INSERT INTO korva_mat.parametro_import_xml_cte (id_parametro_import_xml_cte, sequencial_categoria_entrada,"
        " material_descricao_de, codigo_material, unidade_medida, cst_icms, aliquota_icms, cst_ipi, aliquota_ipi,"
        " cst_pis_cofins, aliquota_pis, aliquota_cofins) VALUES (korva_mat.sq_parametro_import_xml_cte.NEXTVAL, 3, 'FRETE',"
        " 1010, 'UN', '000', 12, '003', 0, '50', 1.65, 7.6)",
        "UPDATE korva_mat.categoria_nota_entrada SET frete = 1 WHERE sequencial_categoria_entrada = 3",
        "INSERT INTO korva_fis.parametro_imp_ent_icms (id_parametro_imp_ent_icms, sequencial_categoria_entrada, uf_origem,"
        " uf_destino, data_inicial, codigo_natureza_operacao, codigo_situacao_tributaria, aliquota, credita_icms,"
        " usuario_criacao, data_criacao) VALUES (korva_fis.sq_parametro_imp_ent_icms.NEXTVAL, 3, 'MS', 'MS',"
        " TO_DATE('01/01/2024', 'DD/MM/YYYY'), 1352, '000', 12, 1, 'KORVA', SYSDATE)",
        "INSERT INTO korva_fis.parametro_imp_ent_ipi (id_parametro_imp_ent_ipi, sequencial_categoria_entrada,"
        " data_inicial, codigo_situacao_tributaria, aliquota, credita_ipi, debita_ipi, usuario_criacao, data_criacao)"
        " VALUES (korva_fis.sq_parametro_imp_ent_ipi.NEXTVAL, 3, TO_DATE('01/01/2024', 'DD/MM/YYYY'), '003', 0, 0, 0,"
        " 'KORVA', SYSDATE)",
        "INSERT INTO korva_fis.parametro_imp_ent_piscofins (id_parametro_imp_ent_piscofins, sequencial_categoria_entrada,"
        " data_inicial, codigo_base_credito, codigo_tipo_credito, codigo_situacao_tributaria, aliquota_pis, aliquota_cofins,"
        " credito_presumido, credita_pis, credita_cofins, usuario_criacao, data_criacao) VALUES"
        " (korva_fis.sq_parametro_imp_ent_piscofins.NEXTVAL, 3, TO_DATE('01/01/2024', 'DD/MM/YYYY'), 2, 101, '50', 1.65,"
        " 7.6, 0, 1, 1, 'KORVA', SYSDATE)",
        // A purchase order of Embalagens Pantanal for the boxes of the stored NF-e 7302, asked
        // for direct application on the administration's account: typed as "2026/7320" in the
        // mapping window's memo it gives the item its warehouse and cost split.
        "INSERT INTO korva_mat.ordem_compra (numero_ordem_compra, ano_ordem_compra, numero_ordem, data_emissao,"
        " codigo_empresa, codigo_fornecedor, codigo_indice, valor_total, enviada, aprovado, direta) VALUES"
        " (7320, 2026, '2026/7320', TRUNC(SYSDATE) - 10, 1, 102, 1, 500, 1, 'S', 0)",
        "INSERT INTO korva_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material,"
        " quantidade, quantidade_recebida, valor_unitario, valor_total, aprovado) VALUES (73201, 2026, 7320, 1002, 100, 0,"
        " 5, 500, 1)",
        "INSERT INTO korva_mat.solicitacao_compra (id_solicitacao_compra, id_item_compra, codigo_material, tipo,"
        " codigo_almoxarifado, codigo_empenho) VALUES (73201, 73201, 1002, 2, 1, '4203')",
        // The tax authority's answers the import records as divergences, and one of today.
        "INSERT INTO korva_mat.divergencias_sefaz (codigo_retorno_sefaz, descricao_sefaz) VALUES"
        " (217, 'NF-E NAO CONSTA NA BASE DE DADOS DA SEFAZ')",
        "INSERT INTO korva_mat.divergencias_sefaz (codigo_retorno_sefaz, descricao_sefaz) VALUES"
        " (539, 'DUPLICIDADE DE NF-E COM DIFERENCA NA CHAVE DE ACESSO')",
        "INSERT INTO korva_mat.divergencia_xml (id_divergencia_xml, data_importacao, usuario_importacao, chave_nfe,"
        " codigo_empresa, codigo_retorno_sefaz) VALUES (1, SYSDATE, 'KORVA', '50250533444555000172550010000073021000073025', 1,"
        " 217)",
    };
    // Runs the statements strictly in array order, which the rows count on: material 1010 before
    // its stock row, operation 1352 before the mapping that leads to it, order 7320 before item
    // 73201 and the item before its request, answer 217 before the divergence that quotes it. Keys
    // taken with NEXTVAL also follow this order, so a row inserted in the middle shifts the
    // numbers of the later rows of the same sequence. There is no handler in the loop: an
    // exception from execute skips the remaining statements, and nothing here undoes the ones
    // already run.
    for (const char* l : linhas)
        c.execute(QString::fromUtf8(l));
}

} // namespace bizdb::demo
