/*
 * Loads the tax side of the incoming-invoice demo through one ordered list of SQL statements, run
 * one by one on the caller's connection. The list goes from code tables to materials and their
 * purchase units, then to the ICMS, IPI and PIS/COFINS rules that refer to them, and ends with
 * items for two invoices that must already be in the database. The codes typed in the early rows
 * are the links the later ones use, so a changed code has to be followed down the list. Nothing is
 * deleted or tested for beforehand, so the load is meant to run once per database.
 */
#include "bizdb/demo/Demo.h"

namespace bizdb::demo {

// Company 1 (MS) buys cattle (category 1) and packaging (category 2) in its state and salt
// from Goiás; company 2 (MT) buys packaging from Mato Grosso do Sul. The rules give each
// road of the lookup a case: a rule for the classification, open rules of the category,
// a rule for Simples Nacional suppliers, an interstate rule with its rate difference.
void impostosEntrada(platform::db::Connection& c)
{
    // Order matters: the first UPDATE has no WHERE and marks every existing operation as 'E', so
    // 5101 must be inserted after it to remain 'S'. Inserts without a column list depend on the
    // table's column order. Columns a rule leaves out are its open criteria. Some values are
    // derived by hand: the salt's 5 is 17 - 12, and the cattle's 0.5775 and 2.66 are 35 % of 1.65
    // and 7.6. On invoice 4103, 4 packs x 25 = 100 boxes, costing (1000 + 200 - 170 - 16.50 - 76)
    // / 100 = 9.375 each, with the credited IPI left out.
    const char* const rows[] = {
        "UPDATE korva_mat.natureza_operacao SET operacao = 'E'",
        "INSERT INTO korva_mat.natureza_operacao (codigo_natureza_operacao, descricao, tipo_natureza, cfop, operacao)"
        " VALUES (2101, 'COMPRA PARA INDUSTRIALIZACAO DE OUTRO ESTADO', 1, '2101', 'E')",
        "INSERT INTO korva_mat.natureza_operacao (codigo_natureza_operacao, descricao, tipo_natureza, cfop, operacao)"
        " VALUES (5101, 'VENDA DE PRODUCAO DO ESTABELECIMENTO', 1, '5101', 'S')",

        "UPDATE korva_fis.situacao_tributaria SET codigo_tipo_tributacao = 1 WHERE codigo_situacao_tributaria IN ('000', '020')",
        "UPDATE korva_fis.situacao_tributaria SET codigo_tipo_tributacao = 3, codigo_tipo_diferimento = 1"
        " WHERE codigo_situacao_tributaria = '051'",
        "UPDATE korva_fis.situacao_tributaria SET codigo_tipo_tributacao = 3 WHERE codigo_situacao_tributaria = '090'",
        "INSERT INTO korva_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, diferimento, codigo_tipo_tributacao)"
        " VALUES ('040', 'ISENTA', 0, 2)",

        "INSERT INTO korva_fis.situacao_tributaria_ipi VALUES ('000', 'ENTRADA COM RECUPERACAO DE CREDITO', 'E', 1, 0)",
        "INSERT INTO korva_fis.situacao_tributaria_ipi VALUES ('001', 'ENTRADA TRIBUTADA COM ALIQUOTA ZERO', 'E', 1, 1)",
        "INSERT INTO korva_fis.situacao_tributaria_ipi VALUES ('002', 'ENTRADA ISENTA', 'E', 2, 0)",
        "INSERT INTO korva_fis.situacao_tributaria_ipi VALUES ('003', 'ENTRADA NAO TRIBUTADA', 'E', 2, 0)",
        "INSERT INTO korva_fis.situacao_tributaria_ipi VALUES ('049', 'OUTRAS ENTRADAS', 'E', 3, 0)",
        "INSERT INTO korva_fis.situacao_tributaria_ipi VALUES ('050', 'SAIDA TRIBUTADA', 'S', 1, 0)",

        "INSERT INTO korva_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao, operacao, codigo_tipo_tributacao, tributado_aliquota_zero, permite_pessoa_fisica) VALUES ('50', 'OPERACAO COM DIREITO A CREDITO', 'E', 1, 0, 0)",
        "INSERT INTO korva_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao, operacao, codigo_tipo_tributacao, tributado_aliquota_zero, permite_pessoa_fisica) VALUES ('70', 'AQUISICAO SEM DIREITO A CREDITO', 'E', 2, 0, 1)",
        "INSERT INTO korva_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao, operacao, codigo_tipo_tributacao, tributado_aliquota_zero, permite_pessoa_fisica) VALUES ('73', 'AQUISICAO A ALIQUOTA ZERO', 'E', 1, 1, 1)",
        "INSERT INTO korva_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao, operacao, codigo_tipo_tributacao, tributado_aliquota_zero, permite_pessoa_fisica) VALUES ('98', 'OUTRAS OPERACOES DE ENTRADA', 'E', 3, 0, 1)",
        "INSERT INTO korva_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao, operacao, codigo_tipo_tributacao, tributado_aliquota_zero, permite_pessoa_fisica) VALUES ('01', 'OPERACAO TRIBUTAVEL', 'S', 1, 0, 1)",

        "INSERT INTO korva_fis.tipo_credito_pis_cofins VALUES (101, 'RECEITA TRIBUTADA NO MERCADO INTERNO - ALIQUOTA BASICA')",
        "INSERT INTO korva_fis.tipo_credito_pis_cofins VALUES (106, 'RECEITA TRIBUTADA NO MERCADO INTERNO - PRESUMIDO AGROINDUSTRIA')",
        "INSERT INTO korva_fis.base_credito_pis_cofins VALUES (1, 'AQUISICAO DE BENS PARA REVENDA')",
        "INSERT INTO korva_fis.base_credito_pis_cofins VALUES (2, 'AQUISICAO DE BENS UTILIZADOS COMO INSUMO')",
        "INSERT INTO korva_fis.tipo_credito_cfop VALUES (101, 1101)",
        "INSERT INTO korva_fis.tipo_credito_cfop VALUES (106, 1101)",
        "INSERT INTO korva_fis.tipo_credito_cfop VALUES (101, 2101)",
        "INSERT INTO korva_fis.base_credito_cfop VALUES (2, 1101)",
        "INSERT INTO korva_fis.base_credito_cfop VALUES (2, 2101)",
        "INSERT INTO korva_fis.base_credito_cfop VALUES (1, 1403)",

        "INSERT INTO korva_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_ncm, descricao, forma_calculo_difal, possui_excecao_regra_difal) VALUES (1, '01022990', 'BOVINOS VIVOS', NULL, 0)",
        "INSERT INTO korva_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_ncm, descricao, forma_calculo_difal, possui_excecao_regra_difal) VALUES (2, '48191000', 'CAIXAS DE PAPEL OU CARTAO CANELADO', NULL, 0)",
        "INSERT INTO korva_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_ncm, descricao, forma_calculo_difal, possui_excecao_regra_difal) VALUES (3, '25010090', 'SAL MINERAL', 'D', 1)",
        "INSERT INTO korva_mat.material (codigo_material, descricao, codigo_unidade_medida, unidade_compra,"
        " id_classificacao_fiscal, tipo_material) VALUES (1001, 'BOI GORDO PARA ABATE', 'KG', 'CB', 1, 'M')",
        "INSERT INTO korva_mat.material (codigo_material, descricao, codigo_unidade_medida, unidade_compra,"
        " id_classificacao_fiscal, tipo_material) VALUES (1002, 'CAIXA DE PAPELAO 20 KG', 'UN', 'PCT', 2, 'M')",
        "INSERT INTO korva_mat.material (codigo_material, descricao, codigo_unidade_medida, unidade_compra,"
        " id_classificacao_fiscal, tipo_material) VALUES (1003, 'SAL MINERAL PARA BOVINOS', 'KG', 'SC', 3, 'M')",
        "INSERT INTO korva_mat.material_unidade_compra (codigo_material, codigo_unidade_medida, fator_conversao, unidade_default)"
        " VALUES (1001, 'CB', 540, 1)",
        "INSERT INTO korva_mat.material_unidade_compra (codigo_material, codigo_unidade_medida, fator_conversao, unidade_default)"
        " VALUES (1002, 'PCT', 25, 1)",
        "INSERT INTO korva_mat.material_unidade_compra (codigo_material, codigo_unidade_medida, fator_conversao, unidade_default)"
        " VALUES (1003, 'SC', 30, 1)",

        // ICMS: cattle in MS deferred; packaging in MS taxed at 17 % with credit, not taxed
        // from a Simples Nacional supplier; salt from GO at 12 % with the difference to 17 %
        // on the double base; packaging of company 2 (MT) from MS at 12 %.
        "INSERT INTO korva_fis.parametro_imp_ent_icms (id_parametro_imp_ent_icms, sequencial_categoria_entrada, uf_origem,"
        " uf_destino, id_classificacao_fiscal, data_inicial, codigo_natureza_operacao, codigo_situacao_tributaria, aliquota,"
        " credita_icms, usuario_criacao, data_criacao) VALUES (korva_fis.sq_parametro_imp_ent_icms.NEXTVAL, 1, 'MS', 'MS', 1,"
        " TO_DATE('01/01/2024', 'DD/MM/YYYY'), 1101, '051', 0, 0, 'KORVA', SYSDATE)",
        "INSERT INTO korva_fis.parametro_imp_ent_icms (id_parametro_imp_ent_icms, sequencial_categoria_entrada, uf_origem,"
        " uf_destino, data_inicial, codigo_natureza_operacao, codigo_situacao_tributaria, aliquota, credita_icms,"
        " usuario_criacao, data_criacao) VALUES (korva_fis.sq_parametro_imp_ent_icms.NEXTVAL, 2, 'MS', 'MS',"
        " TO_DATE('01/01/2024', 'DD/MM/YYYY'), 1101, '000', 17, 1, 'KORVA', SYSDATE)",
        "INSERT INTO korva_fis.parametro_imp_ent_icms (id_parametro_imp_ent_icms, sequencial_categoria_entrada, uf_origem,"
        " uf_destino, enquadramento_estabelecimento, data_inicial, codigo_natureza_operacao, codigo_situacao_tributaria,"
        " aliquota, credita_icms, usuario_criacao, data_criacao) VALUES (korva_fis.sq_parametro_imp_ent_icms.NEXTVAL, 2,"
        " 'MS', 'MS', 2, TO_DATE('01/01/2024', 'DD/MM/YYYY'), 1101, '090', 0, 0, 'KORVA', SYSDATE)",
        "INSERT INTO korva_fis.parametro_imp_ent_icms (id_parametro_imp_ent_icms, sequencial_categoria_entrada, uf_origem,"
        " uf_destino, id_classificacao_fiscal, data_inicial, codigo_natureza_operacao, codigo_situacao_tributaria, aliquota,"
        " credita_icms, aliquota_diferencial, credita_diferencial_aliquota, aliquota_origem, aliquota_icms_interno,"
        " difal_forma_calculo, usuario_criacao, data_criacao) VALUES (korva_fis.sq_parametro_imp_ent_icms.NEXTVAL, 2, 'GO',"
        " 'MS', 3, TO_DATE('01/01/2024', 'DD/MM/YYYY'), 2101, '000', 12, 1, 5, 0, 12, 17, 'D', 'KORVA', SYSDATE)",
        "INSERT INTO korva_fis.parametro_imp_ent_icms (id_parametro_imp_ent_icms, sequencial_categoria_entrada, uf_origem,"
        " uf_destino, data_inicial, codigo_natureza_operacao, codigo_situacao_tributaria, aliquota, credita_icms,"
        " usuario_criacao, data_criacao) VALUES (korva_fis.sq_parametro_imp_ent_icms.NEXTVAL, 2, 'MS', 'MT',"
        " TO_DATE('01/01/2024', 'DD/MM/YYYY'), 2101, '000', 12, 1, 'KORVA', SYSDATE)",

        // IPI: packaging taxed at 5 % with credit (the rule of Embalagens Pantanal also
        // serves the other suppliers of packaging); salt and other goods not taxed.
        "INSERT INTO korva_fis.parametro_imp_ent_ipi (id_parametro_imp_ent_ipi, sequencial_categoria_entrada, id_entidade,"
        " id_classificacao_fiscal, data_inicial, codigo_situacao_tributaria, aliquota, credita_ipi, debita_ipi,"
        " usuario_criacao, data_criacao) VALUES (korva_fis.sq_parametro_imp_ent_ipi.NEXTVAL, 2, 5, 2,"
        " TO_DATE('01/01/2024', 'DD/MM/YYYY'), '000', 5, 1, 0, 'KORVA', SYSDATE)",
        "INSERT INTO korva_fis.parametro_imp_ent_ipi (id_parametro_imp_ent_ipi, sequencial_categoria_entrada,"
        " data_inicial, codigo_situacao_tributaria, aliquota, credita_ipi, debita_ipi, usuario_criacao, data_criacao)"
        " VALUES (korva_fis.sq_parametro_imp_ent_ipi.NEXTVAL, 2, TO_DATE('01/01/2024', 'DD/MM/YYYY'), '003', 0, 0, 0,"
        " 'KORVA', SYSDATE)",
        "INSERT INTO korva_fis.parametro_imp_ent_ipi (id_parametro_imp_ent_ipi, sequencial_categoria_entrada,"
        " data_inicial, codigo_situacao_tributaria, aliquota, credita_ipi, debita_ipi, usuario_criacao, data_criacao)"
        " VALUES (korva_fis.sq_parametro_imp_ent_ipi.NEXTVAL, 1, TO_DATE('01/01/2024', 'DD/MM/YYYY'), '002', 0, 0, 0,"
        " 'KORVA', SYSDATE)",

        // PIS/COFINS: packaging from legal persons with credit (1,65 % and 7,6 %); cattle
        // with the presumed credit of the meat industry; anything else without credit.
        "INSERT INTO korva_fis.parametro_imp_ent_piscofins (id_parametro_imp_ent_piscofins, sequencial_categoria_entrada,"
        " enquadramento_estabelecimento, id_classificacao_fiscal, data_inicial, codigo_base_credito, codigo_tipo_credito,"
        " codigo_situacao_tributaria, aliquota_pis, aliquota_cofins, credito_presumido, credita_pis, credita_cofins,"
        " usuario_criacao, data_criacao) VALUES (korva_fis.sq_parametro_imp_ent_piscofins.NEXTVAL, 2, 0, 2,"
        " TO_DATE('01/01/2024', 'DD/MM/YYYY'), 2, 101, '50', 1.65, 7.6, 0, 1, 1, 'KORVA', SYSDATE)",
        "INSERT INTO korva_fis.parametro_imp_ent_piscofins (id_parametro_imp_ent_piscofins, sequencial_categoria_entrada,"
        " id_classificacao_fiscal, data_inicial, codigo_base_credito, codigo_tipo_credito, codigo_situacao_tributaria,"
        " aliquota_pis, aliquota_cofins, credito_presumido, credita_pis, credita_cofins, usuario_criacao, data_criacao)"
        " VALUES (korva_fis.sq_parametro_imp_ent_piscofins.NEXTVAL, 1, 1, TO_DATE('01/01/2024', 'DD/MM/YYYY'), 2, 106,"
        " '50', 0.5775, 2.66, 1, 1, 1, 'KORVA', SYSDATE)",
        "INSERT INTO korva_fis.parametro_imp_ent_piscofins (id_parametro_imp_ent_piscofins, sequencial_categoria_entrada,"
        " data_inicial, codigo_situacao_tributaria, aliquota_pis, aliquota_cofins, credito_presumido, credita_pis,"
        " credita_cofins, usuario_criacao, data_criacao) VALUES (korva_fis.sq_parametro_imp_ent_piscofins.NEXTVAL, 2,"
        " TO_DATE('01/01/2024', 'DD/MM/YYYY'), '70', 0, 0, 0, 0, 0, 'KORVA', SYSDATE)",

        // Invoice 4103 of Embalagens Pantanal (company 1) carries 100 boxes with their taxes
        // credited; invoice 4139 of the same supplier is its price complement (200.00 more
        // on the same boxes), so the boxes' unit cost adds both invoices.
        "INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
        " codigo_almoxarifado, codigo_empresa, codigo_unidade_medida, quantidade_conversao, quantidade_und,"
        " valor_unitario_item, valor_mercadoria, valor_total, id_classificacao_fiscal, codigo_natureza_operacao,"
        " codigo_situacao_tributaria, situacao_tributaria_ipi, situacao_tributaria_pis, situacao_tributaria_cofins, icms,"
        " base_calculo_icms, valor_icms_nfe, ipi, valor_ipi, valor_ipi_nfe, aliquota_percentual_pis,"
        " aliquota_percentual_cofins, valor_pis_nfe, valor_cofins_nfe, credita_icms, credita_ipi, credita_pis,"
        " credita_cofins, valor_unitario)"
        " SELECT korva_mat.sq_item_entrada.NEXTVAL, sequencial_nota_entrada, 1002, 1, 1, 'PCT', 4, 100, 250, 1000, 1000, 2,"
        " 1101, '000', '000', '50', '50', 17, 1000, 170, 5, 50, 50, 1.65, 7.6, 16.5, 76, 1, 1, 1, 1, 9.375"
        " FROM korva_mat.nota_entrada WHERE codigo_empresa = 1 AND nota_entrada = 4103",
        "UPDATE korva_mat.nota_entrada SET nota_complemento = 4103, serie_complemento = '1'"
        " WHERE codigo_empresa = 1 AND nota_entrada = 4139",
        "INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
        " codigo_almoxarifado, codigo_empresa, codigo_unidade_medida, quantidade_conversao, quantidade_und,"
        " valor_unitario_item, valor_mercadoria, valor_total, id_classificacao_fiscal, codigo_natureza_operacao,"
        " codigo_situacao_tributaria, credita_icms, credita_ipi, credita_pis, credita_cofins)"
        " SELECT korva_mat.sq_item_entrada.NEXTVAL, sequencial_nota_entrada, 1002, 1, 1, 'PCT', 0, 0, 0, 200, 200, 2,"
        " 1101, '090', 0, 0, 0, 0 FROM korva_mat.nota_entrada WHERE codigo_empresa = 1 AND nota_entrada = 4139",
    };
    // Each array element is one statement without a closing semicolon; adjacent literals are
    // joined by the compiler, so a comma lost between two elements would merge two statements into
    // one. fromUtf8 keeps accented text right if a row ever carries it. The loop issues no commit,
    // leaving the transaction to the caller. The last three statements find invoices 4103 and 4139
    // by company and number: if either is absent, its INSERT ... SELECT or UPDATE touches no row
    // and raises no SQL error, so those invoices have to be loaded first. The complement's item
    // has quantity 0, so its 200.00 adds value without adding boxes.
    for (const char* r : rows) c.execute(QString::fromUtf8(r));
}

} // namespace bizdb::demo
