// Demo rows of the fleet and maintenance destinations of an item's distribution.
//
// Roads:
// - Fleet: company 1's fleet burns the materials of family 20 group 1 (fuels). Invoice 4161
//   (category 60 "COMBUSTIVEL DA FROTA": the asset of every row and fleet maintenance orders)
//   carries 500 litres of diesel 1021 for direct application (3,000.00). The vehicles and
//   machines are assets of company 2, company 1's branch (numbered apart from company 1's
//   numeric asset codes): truck CM-12 (asset 521, cost object 10, plate QAB1C23) is an active
//   vehicle with the open fleet order 8801 and the closed 8802; truck CM-13 (asset 523) is an
//   inactive vehicle with the open order 8803; the cold room's compressor CF-03 (asset 522) is
//   an industrial object of the plant.
//   A row of the diesel asks for the truck, the litres and the odometer, and takes a fleet
//   order of the truck.
// - Industrial maintenance: invoice 4162 (category 61 "MANUTENCAO INDUSTRIAL": industrial
//   maintenance orders demanded) carries 4 bearings 1022 (600.00) for direct application and
//   delivers purchase order OC-2026-506 of process 2026/41, whose purchase request was raised
//   for the open maintenance order 9901; a new row of the bearings starts on order 9901 for
//   the 4 bearings. Order 9902 is open too (but not behind the invoice's orders) and 9903
//   closed.
#include "bizdb/demo/Demo.h"

namespace bizdb::demo {

void frotasManutencao(platform::db::Connection& c)
{
    copiaCabecalhoNota(c, 4148, 4161);
    copiaCabecalhoNota(c, 4148, 4162);
    static const char* const rows[] = {
        "INSERT INTO korva_mat.unidade_medida VALUES ('LT', 'LITRO')",
        "INSERT INTO korva_fro.parametro_empresa (codigo_empresa, codigo_familia_combustivel, codigo_grupo_combustivel)"
        " VALUES (1, 20, 1)",
        "INSERT INTO korva_mat.grupo (codigo_familia, codigo_grupo, descricao, permite_todas_contas_consumo)"
        " VALUES (20, 1, 'COMBUSTIVEIS', 1)",
        "INSERT INTO korva_mat.grupo (codigo_familia, codigo_grupo, descricao, permite_todas_contas_consumo)"
        " VALUES (30, 1, 'PECAS DE MANUTENCAO', 1)",
        "INSERT INTO korva_mat.material (codigo_material, descricao, nome, codigo_unidade_medida, unidade_compra,"
        " id_classificacao_fiscal, tipo_material, situacao, codigo_almoxarifado, aplicacao_direta, codigo_familia, codigo_grupo)"
        " VALUES (1021, 'OLEO DIESEL S10', 'OLEO DIESEL S10', 'LT', 'LT', 2, 'M', 'D', 1, 1, 20, 1)",
        "INSERT INTO korva_mat.material (codigo_material, descricao, nome, codigo_unidade_medida, unidade_compra,"
        " id_classificacao_fiscal, tipo_material, situacao, codigo_almoxarifado, aplicacao_direta, codigo_familia, codigo_grupo)"
        " VALUES (1022, 'ROLAMENTO 6205 2RS', 'ROLAMENTO 6205 2RS', 'UN', 'UN', 2, 'M', 'D', 1, 1, 30, 1)",
        "INSERT INTO korva_mat.estoque (codigo_material, codigo_almoxarifado, ativo) VALUES (1021, 1, '1')",
        "INSERT INTO korva_mat.estoque (codigo_material, codigo_almoxarifado, ativo) VALUES (1022, 1, '1')",
        // ---- the fleet and the plant
        "INSERT INTO korva_fis.bem (id_bem, codigo_bem, descricao, codigo_empresa, codigo_objeto_custo)"
        " VALUES (521, 'CM-12', 'CAMINHAO TRUCK REFRIGERADO 12', 2, 10)",
        "INSERT INTO korva_fis.bem (id_bem, codigo_bem, descricao, codigo_empresa, codigo_objeto_custo)"
        " VALUES (522, 'CF-03', 'COMPRESSOR DA CAMARA FRIA 03', 2, 11)",
        "INSERT INTO korva_fis.bem (id_bem, codigo_bem, descricao, codigo_empresa) VALUES (523, 'CM-13', 'CAMINHAO TOCO 13', 2)",
        "INSERT INTO korva_fro.equipamento (codigo_equipamento, id_bem, numero_placa, ativo_inativo) VALUES (12, 521, 'QAB1C23', 'A')",
        "INSERT INTO korva_fro.equipamento (codigo_equipamento, id_bem, numero_placa, ativo_inativo) VALUES (13, 523, 'HTR4D56', 'I')",
        "INSERT INTO korva_fro.ordem_servico (sequencial_ordem_servico, codigo_equipamento, data_abertura) VALUES"
        " (8801, 12, TRUNC(SYSDATE) - 2)",
        "INSERT INTO korva_fro.ordem_servico (sequencial_ordem_servico, codigo_equipamento, data_abertura, data_encerramento)"
        " VALUES (8802, 12, TRUNC(SYSDATE) - 40, TRUNC(SYSDATE) - 35)",
        "INSERT INTO korva_fro.ordem_servico (sequencial_ordem_servico, codigo_equipamento, data_abertura) VALUES"
        " (8803, 13, TRUNC(SYSDATE) - 5)",
        "INSERT INTO korva_man.objeto_industria (sequencial_objeto_industria, id_bem) VALUES (21, 522)",
        "INSERT INTO korva_man.ordem_servico (sequencial_ordem_servico, descricao_ordem_servico, data_abertura,"
        " sequencial_objeto_industria) VALUES (9901, 'TROCA DE ROLAMENTOS DO COMPRESSOR 2', TRUNC(SYSDATE) - 6, 21)",
        "INSERT INTO korva_man.ordem_servico (sequencial_ordem_servico, descricao_ordem_servico, data_abertura,"
        " sequencial_objeto_industria) VALUES (9902, 'REVISAO DO TUNEL DE CONGELAMENTO', TRUNC(SYSDATE) - 1, 21)",
        "INSERT INTO korva_man.ordem_servico (sequencial_ordem_servico, descricao_ordem_servico, data_abertura,"
        " data_encerramento, sequencial_objeto_industria) VALUES (9903, 'LUBRIFICACAO DA NORIA', TRUNC(SYSDATE) - 50,"
        " TRUNC(SYSDATE) - 48, 21)",
        // ---- the categories and their invoices
        "INSERT INTO korva_mat.categoria_nota_entrada (sequencial_categoria_entrada, nome_categoria, ativa, devolucao,"
        " nota_complemento, id_modelo_documento_efd, informar_equipamento_item, exige_os_mnt_aplicacao_direta,"
        " tipo_os_aplicacao_direta) VALUES (60, 'COMBUSTIVEL DA FROTA', 1, 0, 0, 1, 1, 1, 'F')",
        "INSERT INTO korva_mat.categoria_nota_entrada (sequencial_categoria_entrada, nome_categoria, ativa, devolucao,"
        " nota_complemento, id_modelo_documento_efd, informar_equipamento_item, exige_os_mnt_aplicacao_direta,"
        " tipo_os_aplicacao_direta) VALUES (61, 'MANUTENCAO INDUSTRIAL', 1, 0, 0, 1, 0, 1, 'M')",
        "UPDATE korva_mat.nota_entrada SET sequencial_categoria_entrada = 60, exige_os_mnt_aplicacao_direta = 1,"
        " total_produtos = 3000, valor_total = 3000, descontos = 0 WHERE codigo_empresa = 1 AND nota_entrada = 4161",
        "UPDATE korva_mat.nota_entrada SET sequencial_categoria_entrada = 61, exige_os_mnt_aplicacao_direta = 1,"
        " total_produtos = 600, valor_total = 600, descontos = 0 WHERE codigo_empresa = 1 AND nota_entrada = 4162",
        "INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
        " codigo_almoxarifado, codigo_empresa, codigo_unidade_medida, unidade_entrada, quantidade_conversao, quantidade_und,"
        " valor_unitario_item, valor_mercadoria, valor_total, id_classificacao_fiscal, codigo_natureza_operacao,"
        " codigo_situacao_tributaria, credita_icms, credita_ipi, credita_pis, credita_cofins, valor_unitario, utilizacao,"
        " aplicacao_direta)"
        " SELECT korva_mat.sq_item_entrada.NEXTVAL, sequencial_nota_entrada, 1021, 1, 1, 'LT', 'LT', 500, 500, 6, 3000, 3000, 2,"
        " 1101, '000', 0, 0, 0, 0, 6, 'C', 1 FROM korva_mat.nota_entrada WHERE codigo_empresa = 1 AND nota_entrada = 4161",
        "INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
        " codigo_almoxarifado, codigo_empresa, codigo_unidade_medida, unidade_entrada, quantidade_conversao, quantidade_und,"
        " valor_unitario_item, valor_mercadoria, valor_total, id_classificacao_fiscal, codigo_natureza_operacao,"
        " codigo_situacao_tributaria, credita_icms, credita_ipi, credita_pis, credita_cofins, valor_unitario, utilizacao,"
        " aplicacao_direta)"
        " SELECT korva_mat.sq_item_entrada.NEXTVAL, sequencial_nota_entrada, 1022, 1, 1, 'UN', 'UN', 4, 4, 150, 600, 600, 2,"
        " 1101, '000', 0, 0, 0, 0, 150, 'C', 1 FROM korva_mat.nota_entrada WHERE codigo_empresa = 1 AND nota_entrada = 4162",
        // ---- the purchase behind the bearings
        "INSERT INTO korva_mat.processo_compra (ano_processo, numero_processo, data_abertura) VALUES (2026, 41, TRUNC(SYSDATE) - 6)",
        "INSERT INTO korva_mat.ordem_compra (numero_ordem_compra, ano_ordem_compra, numero_ordem, data_emissao, codigo_empresa,"
        " codigo_fornecedor, codigo_indice, codigo_empenho, valor_total, enviada, aprovado, ano_processo, numero_processo)"
        " VALUES (506, 2026, 'OC-2026-506', TRUNC(SYSDATE) - 5, 1, 101, 1, '3101', 600, 1, 'S', 2026, 41)",
        "INSERT INTO korva_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material, quantidade,"
        " quantidade_recebida, valor_unitario, valor_total, aprovado) VALUES (5061, 2026, 506, 1022, 4, 4, 150, 600, 1)",
        "INSERT INTO korva_mat.solicitacao_compra (id_solicitacao_compra, id_item_compra, ano_processo, numero_processo,"
        " codigo_material, tipo, codigo_almoxarifado, sequencial_ordem_servico) VALUES (5061, 5061, 2026, 41, 1022, 2, 1, 9901)",
        "INSERT INTO korva_mat.ordem_compra_entregue (id_ordem_compra_entregue, sequencial_nota_entrada, ano_ordem_compra,"
        " numero_ordem_compra) SELECT korva_mat.sq_ordem_compra_entregue.NEXTVAL, sequencial_nota_entrada, 2026, 506"
        " FROM korva_mat.nota_entrada WHERE codigo_empresa = 1 AND nota_entrada = 4162",
    };
    for (const char* r : rows) c.execute(QString::fromUtf8(r));
}

} // namespace bizdb::demo
