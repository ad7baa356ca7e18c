// Demo rows of an item's financial distribution.
//
// Roads: invoice 4148 (company 1) carries 10 boxes of nitrile gloves 1008 for direct
// application (500.00) with one row of 300.00 to the cutting room's account 3102 and cost
// object 10, so 200.00 is left to distribute; distribution table 1 splits 60/40 over cost
// objects 10 and 11 of account 3102, table 2 adds up to 120 % and is refused; the gloves'
// supplier has two trip expenses of company 1 not yet charged.
#include "bizdb/demo/Demo.h"

namespace bizdb::demo {

void distribuicaoItemEntrada(platform::db::Connection& c)
{
    static const char* const rows[] = {
        "INSERT INTO korva_mat.material (codigo_material, descricao, nome, codigo_unidade_medida, unidade_compra,"
        " id_classificacao_fiscal, tipo_material, situacao, codigo_almoxarifado, aplicacao_direta)"
        " VALUES (1008, 'LUVA NITRILICA CAIXA 100 UN', 'LUVA NITRILICA CAIXA 100 UN', 'CX', 'CX', 2, 'M', 'D', 1, 1)",
        "INSERT INTO korva_mat.estoque (codigo_material, codigo_almoxarifado, ativo) VALUES (1008, 1, '1')",
        "INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
        " codigo_almoxarifado, codigo_empresa, codigo_unidade_medida, unidade_entrada, quantidade_conversao, quantidade_und,"
        " valor_unitario_item, valor_mercadoria, valor_total, id_classificacao_fiscal, codigo_natureza_operacao,"
        " codigo_situacao_tributaria, credita_icms, credita_ipi, credita_pis, credita_cofins, valor_unitario, utilizacao,"
        " aplicacao_direta)"
        " SELECT korva_mat.sq_item_entrada.NEXTVAL, sequencial_nota_entrada, 1008, 1, 1, 'CX', 'CX', 10, 10, 50, 500, 500, 2,"
        " 1101, '000', 0, 0, 0, 0, 50, 'C', 1 FROM korva_mat.nota_entrada WHERE codigo_empresa = 1 AND nota_entrada = 4148",
        "INSERT INTO korva_mat.objeto_custo_item_entrada (id_objeto_custo_item_entrada, sequencial_nota_entrada,"
        " codigo_material, codigo_almoxarifado, codigo_objeto_custo, codigo_empenho, valor)"
        " SELECT korva_mat.sq_objeto_custo_item_entrada.NEXTVAL, sequencial_nota_entrada, 1008, 1, 10, '3102', 300"
        " FROM korva_mat.nota_entrada WHERE codigo_empresa = 1 AND nota_entrada = 4148",
        "INSERT INTO korva_ger.tabela_rateio VALUES (1, 'MANUTENCAO 60/40')",
        "INSERT INTO korva_ger.tabela_rateio_item VALUES (1, 1, 10, '3102', 60)",
        "INSERT INTO korva_ger.tabela_rateio_item VALUES (2, 1, 11, '3102', 40)",
        "INSERT INTO korva_ger.tabela_rateio VALUES (2, 'TABELA COM 120 POR CENTO')",
        "INSERT INTO korva_ger.tabela_rateio_item VALUES (3, 2, 10, '3102', 70)",
        "INSERT INTO korva_ger.tabela_rateio_item VALUES (4, 2, 11, '3102', 50)",
        "INSERT INTO korva_fis.cte_viagem_despesa (id_cte_viagem_despesa, id_cte_viagem, codigo_empresa, codigo_fornecedor,"
        " descricao, valor) VALUES (1, 501, 1, 101, 'PEDAGIO BR-163', 84.6)",
        "INSERT INTO korva_fis.cte_viagem_despesa (id_cte_viagem_despesa, id_cte_viagem, codigo_empresa, codigo_fornecedor,"
        " descricao, valor) VALUES (2, 501, 1, 101, 'DIARIA DE MOTORISTA', 120)",
    };
    for (const char* r : rows) c.execute(QString::fromUtf8(r));
}

} // namespace bizdb::demo
