// Demo rows of the item editor's tax tabs. Roads:
// - ICMS situations: "00" taxed without reduction, "20" taxed with reduction, "10" taxed
//   with tax substitution (tab "ICMS ST" credited group), "60" retained by the supplier,
//   "40" exempt, "090" for transfer categories; operation natures 1101 inside and 2101
//   outside the state, so the origin checks of the CFOP have their types.
// - PIS/COFINS "50" credits in the cost with the default rates 1.65/7.60 (0.65/3.00
//   cumulative); company 2 is in the cumulative regime.
// - Supplier 102 (Embalagens Pantanal) holds a court order excluding the ICMS from the
//   PIS/COFINS base; company 1 deducts the ICMS from the PIS base only.
// - The observation rates of 1101 (PIS 1.65, COFINS 7.60) and the presumed credit of 60 % of
//   the cattle classification give the PIS/COFINS credit rates.
// - Company 1 ticks "DIF (+)" by itself.
// - Withholding: tax type 1162 (INSS retido, 11 %, CPRB 3.5 %, special 4/3/2 %) for every
//   category, 1163 (rates may be typed) only for category 2; service classifications; one
//   judicial process of company 1 with a suspension.
#include "bizdb/demo/Demo.h"

namespace bizdb::demo {

void tributacaoItem(platform::db::Connection& c)
{
    const char* const rows[] = {
        "UPDATE korva_mat.natureza_operacao SET tipo_natureza = 'DE' WHERE codigo_natureza_operacao = 1101",
        "UPDATE korva_mat.natureza_operacao SET tipo_natureza = 'FE' WHERE codigo_natureza_operacao = 2101",
        "UPDATE korva_fis.situacao_tributaria SET codigo_tipo_reducao = 1 WHERE codigo_situacao_tributaria = '020'",
        "INSERT INTO korva_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, diferimento, codigo_tipo_tributacao,"
        " substituicao_tributaria) VALUES ('010', 'TRIBUTADA E COM COBRANCA DO ICMS POR SUBSTITUICAO TRIBUTARIA', 0, 1, 1)",
        "INSERT INTO korva_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, diferimento, codigo_tipo_tributacao)"
        " VALUES ('060', 'ICMS COBRADO ANTERIORMENTE POR SUBSTITUICAO TRIBUTARIA', 0, 3)",
        "UPDATE korva_fis.situacao_tributaria_pis_cofins SET incide_custo_medio = 1, aliq_pis_nao_cumulativo = 1.65,"
        " aliq_cofins_nao_cumulativo = 7.6, aliq_pis_cumulativo = 0.65, aliq_cofins_cumulativo = 3"
        " WHERE codigo_situacao_pis_cofins = '50'",
        "UPDATE korva_fis.empresa SET incidencia_trib_pis_cofins = 1, deduz_icms_pis = 1, deduz_icms_cofins = 0,"
        " deduz_fecp_base_pis = 0, deduz_fecp_base_cofins = 0 WHERE codigo_empresa = 1",
        "UPDATE korva_fis.empresa SET incidencia_trib_pis_cofins = 2 WHERE codigo_empresa = 2",
        "UPDATE korva_mat.fornecedor SET liminar_excluir_icms_base_pis = 1 WHERE codigo_fornecedor = 102",
        "UPDATE korva_mat.parametro_materiais SET marcar_auto_nota_entrada_difal = 1 WHERE codigo_empresa = 1",
        "UPDATE korva_fis.classificacao_fiscal SET credito_presumido_pis_cofins = 60 WHERE id_classificacao_fiscal = 1",
        "INSERT INTO korva_mat.observacao_imposto (id_observacao_imposto, sequencial_natureza_operacao, codigo_tipo_imposto,"
        " codigo_empresa, aliquota) VALUES (1, 1101, 3, NULL, 1.65)",
        "INSERT INTO korva_mat.observacao_imposto (id_observacao_imposto, sequencial_natureza_operacao, codigo_tipo_imposto,"
        " codigo_empresa, aliquota) VALUES (2, 1101, 4, NULL, 7.6)",
        "INSERT INTO korva_fis.formato_icms_st_retido VALUES (1, 'ST RETIDO INFORMADO NO DOCUMENTO')",
        "INSERT INTO korva_fis.formato_icms_st_retido VALUES (2, 'ST RETIDO CALCULADO PELO DESTINATARIO')",
        "INSERT INTO korva_fis.formato_icms_st_retido VALUES (3, 'SEM INFORMACAO DO ST RETIDO')",
        // the stored items carry the tax type of their ICMS situation
        "UPDATE korva_mat.item_entrada SET codigo_tipo_tributacao = 1 WHERE codigo_situacao_tributaria IN ('000', '010', '020')",
        "UPDATE korva_mat.item_entrada SET codigo_tipo_tributacao = 3 WHERE codigo_situacao_tributaria IN ('051', '060', '090')",
        "UPDATE korva_mat.item_entrada SET codigo_tipo_tributacao = 2 WHERE codigo_situacao_tributaria = '040'",
        // the stored items carry the bases the editor computes from their goods value
        "UPDATE korva_mat.item_entrada SET base_calculo_pis = valor_mercadoria, base_calculo_cofins = valor_mercadoria"
        " WHERE base_calculo_pis IS NULL AND situacao_tributaria_pis IS NOT NULL",
        "UPDATE korva_mat.item_entrada SET base_calculo_ipi = valor_mercadoria"
        " WHERE base_calculo_ipi IS NULL AND situacao_tributaria_ipi IS NOT NULL",
        "UPDATE korva_mat.item_entrada SET base_diferencial_aliquota = valor_mercadoria"
        " WHERE base_diferencial_aliquota IS NULL AND codigo_situacao_tributaria IS NOT NULL",
        // withholding
        "INSERT INTO korva_fis.tipo_imposto (codigo_tipo_imposto, descricao, entrada, reinf_retencao_previdenciaria,"
        " permitir_todas_categorias, reinf_aliquota_principal, reinf_aliquota_cprb, reinf_aliquota_15_anos,"
        " reinf_aliquota_20_anos, reinf_aliquota_25_anos, permitir_aliquotas_diversas)"
        " VALUES (1162, 'INSS RETIDO SOBRE SERVICOS', 1, 1, 1, 11, 3.5, 4, 3, 2, 0)",
        "INSERT INTO korva_fis.tipo_imposto (codigo_tipo_imposto, descricao, entrada, reinf_retencao_previdenciaria,"
        " permitir_todas_categorias, reinf_aliquota_principal, reinf_aliquota_cprb, reinf_aliquota_15_anos,"
        " reinf_aliquota_20_anos, reinf_aliquota_25_anos, permitir_aliquotas_diversas)"
        " VALUES (1163, 'INSS RETIDO - CESSAO DE MAO DE OBRA', 1, 1, 0, 11, 3.5, 4, 3, 2, 1)",
        "INSERT INTO korva_fis.tipo_imposto_categoria_entrada VALUES (2, 1163)",
        "INSERT INTO korva_fis.reinf_classificacao_servico VALUES (100000001, 'LIMPEZA, CONSERVACAO OU ZELADORIA')",
        "INSERT INTO korva_fis.reinf_classificacao_servico VALUES (100000007, 'VIGILANCIA OU SEGURANCA')",
        "INSERT INTO korva_fis.reinf_indicativo_suspensao VALUES ('01', 'LIMINAR EM MANDADO DE SEGURANCA')",
        "INSERT INTO korva_fis.reinf_indicativo_suspensao VALUES ('92', 'SENTENCA EM MANDADO DE SEGURANCA FAVORAVEL')",
        "INSERT INTO korva_fis.reinf_processo VALUES (1, '50012345620244036000', 2, TO_DATE('01/01/2024', 'DD/MM/YYYY'),"
        " NULL, 1)",
        "INSERT INTO korva_fis.reinf_processo_suspensao VALUES (1, 1, '00000000000001', '01', TO_DATE('15/02/2024', 'DD/MM/YYYY'))",
    };
    for (const char* r : rows)
        c.execute(QString::fromUtf8(r));
}

} // namespace bizdb::demo
