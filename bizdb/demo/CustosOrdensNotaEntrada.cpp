// Demo rows of an invoice's financial distribution, its commission and freight closings,
// and the orders it delivers.
//
// Roads:
// - Distribution: invoice 4148 (company 1) holds a typed row of 100.00 to account 3101 (its
//   only cost object 10 comes with it) and the 300.00 its gloves' distribution gave account
//   3102 (origin 'A': neither changed nor deleted on the invoice). The user KORVA may change
//   and delete rows; OPERADOR may change but not delete them.
// - Closings: representative 11 belongs to the entity of supplier 101 and has the sales
//   closing 1 (calculated, after the start of the process) and 2 (not calculated); the
//   entity of supplier 101 has the purchase-commission closing 11 and the purchase-freight
//   closing 12, supplier 102's entity the commission closing 13; closing 14 is of a species
//   that makes its own title. Categories 40 (sales commission), 41 (purchase commission)
//   and 42 (purchase freight) show the links.
// - Purchase orders of supplier 101 (company 1, sent and approved): OC-2026-501 (gloves 1008
//   and detergent 1004 with 4 of 10 received; a discount of 50.00 carried into the invoice,
//   a surcharge of 20.00; term "28 DDL" from its quotation), OC-2026-502 (maintenance service
//   1011 only; its payment forms "30 DIAS / 60 DIAS"), OC-2026-503 (issued in five days),
//   OC-2026-505 (already delivered to invoice 4151, open with divergences); OC-2026-504 belongs to
//   supplier 102. Saving an order on an invoice generates its items (GERAR_ITEM_ENTRADA 1).
// - Cattle order 701 (48,500.00) can be paid by an invoice; 702 has no value.
// - Fuelling orders of supplier 101: 1201 free, 1202 cancelled, 1204 paid by invoice 4151;
//   1203 belongs to supplier 102.
// - Trip 501's expenses of supplier 101: the toll to account 3101 (its commitment 3101, cost
//   object 10) and the driver's daily to account 4203, which no commitment carries.
// - Freight letter 1 (the subcontracted 3,150.00 of CT-e 9001, series 1, number 7788) is paid
//   by invoice 4151.
// - Accounts of related documents: invoice 14 is charged to account 4203, so freight invoice
//   42, which relates it, may use only account 4203 in its distribution; a client's return
//   relating an outgoing invoice may use the stock-expense account of its items' groups
//   (family 10 group 1, personal protection: account 3101 at company 1).
// - Directly applied gloves 1008 (family 10 group 1) may be charged to accounts 3101 and 3102.
#include "bizdb/demo/Demo.h"

namespace bizdb::demo {

void custosOrdensNotaEntrada(platform::db::Connection& c)
{
    static const char* const rows[] = {
        // ---- distribution
        "UPDATE korva_ger.empenho SET codigo_grupo_empenho = 1 WHERE codigo_grupo_empenho IS NULL",
        // The accounts of the chart take the group of the commitment of their number.
        "UPDATE korva_fis.conta_contabil CC SET codigo_grupo_empenho = (SELECT E.codigo_grupo_empenho FROM korva_ger.empenho E"
        " WHERE E.codigo_empenho = CC.conta)",
        "INSERT INTO korva_mat.nota_entrada_custo (id_nota_entrada_custo, sequencial_nota_entrada, codigo_empenho,"
        " codigo_objeto_custo, codigo_conta_contabil, valor, origem) SELECT korva_mat.sq_nota_entrada_custo.NEXTVAL,"
        " sequencial_nota_entrada, '3101', 10, '3101', 100, 'M' FROM korva_mat.nota_entrada"
        " WHERE codigo_empresa = 1 AND nota_entrada = 4148",
        "INSERT INTO korva_mat.nota_entrada_custo (id_nota_entrada_custo, sequencial_nota_entrada, codigo_empenho,"
        " codigo_objeto_custo, codigo_conta_contabil, valor, origem) SELECT korva_mat.sq_nota_entrada_custo.NEXTVAL,"
        " sequencial_nota_entrada, '3102', 10, '3102', 300, 'A' FROM korva_mat.nota_entrada"
        " WHERE codigo_empresa = 1 AND nota_entrada = 4148",
        // ---- closings
        "UPDATE korva.config_korva SET inicio_fechamento_comissao = TRUNC(SYSDATE) - 90 + 8 / 24,"
        " ini_fechamento_comissao_compra = TRUNC(SYSDATE) - 90 + 8 / 24",
        "UPDATE korva_fin.representante SET id_entidade = 3, nome_fantasia = 'REP. PAULISTA' WHERE codigo_representante = 11",
        "INSERT INTO korva_fin.conta_corrente_agente (id_conta_corrente_agente, codigo_representante, valor, data_criacao,"
        " id_historico_calculo_comissao) VALUES (1, 11, 1850.4, TRUNC(SYSDATE) - 10, 501)",
        "INSERT INTO korva_fin.conta_corrente_agente (id_conta_corrente_agente, codigo_representante, valor, data_criacao,"
        " id_historico_calculo_comissao) VALUES (2, 11, 920, TRUNC(SYSDATE) - 5, NULL)",
        "INSERT INTO korva_fin.especie_comissao (sequencial_especie_comissao, descricao, gerar_titulo) VALUES"
        " (1, 'COMISSAO POR NOTA', 0)",
        "INSERT INTO korva_fin.especie_comissao (sequencial_especie_comissao, descricao, gerar_titulo) VALUES"
        " (2, 'COMISSAO COM TITULO PROPRIO', 1)",
        "INSERT INTO korva_ven.conta_corrente_entidade (id_conta_corrente_entidade, id_entidade, valor, tipo, origem,"
        " data_criacao, sequencial_especie_comissao, id_historico_comissao_entidade) VALUES"
        " (11, 3, 640, 'CG', 'C', TRUNC(SYSDATE) - 7, 1, 601)",
        "INSERT INTO korva_ven.conta_corrente_entidade (id_conta_corrente_entidade, id_entidade, valor, tipo, origem,"
        " data_criacao, sequencial_especie_comissao, id_historico_comissao_entidade) VALUES"
        " (12, 3, 2300, 'FG', 'E', TRUNC(SYSDATE) - 7, 1, NULL)",
        "INSERT INTO korva_ven.conta_corrente_entidade (id_conta_corrente_entidade, id_entidade, valor, tipo, origem,"
        " data_criacao, sequencial_especie_comissao, id_historico_comissao_entidade) VALUES"
        " (13, 5, 410, 'CG', 'C', TRUNC(SYSDATE) - 7, 1, 602)",
        "INSERT INTO korva_ven.conta_corrente_entidade (id_conta_corrente_entidade, id_entidade, valor, tipo, origem,"
        " data_criacao, sequencial_especie_comissao, id_historico_comissao_entidade) VALUES"
        " (14, 3, 75, 'CG', 'C', TRUNC(SYSDATE) - 7, 2, 603)",
        "INSERT INTO korva_mat.categoria_nota_entrada (sequencial_categoria_entrada, nome_categoria, ativa, valida_comissao)"
        " VALUES (40, 'COMISSAO DE REPRESENTANTE', 1, 1)",
        "INSERT INTO korva_mat.categoria_nota_entrada (sequencial_categoria_entrada, nome_categoria, ativa,"
        " valida_comissao_compra) VALUES (41, 'COMISSAO DE COMPRA', 1, 1)",
        "INSERT INTO korva_mat.categoria_nota_entrada (sequencial_categoria_entrada, nome_categoria, ativa,"
        " valida_fechamento_frete_compra) VALUES (42, 'FRETE DE COMPRA', 1, 1)",
        // ---- purchase orders
        "UPDATE korva.config_korva SET gerar_item_entrada = 1",
        "UPDATE korva_mat.parametro_materiais SET considera_desc_oc_ne = 1 WHERE codigo_empresa = 1",
        "INSERT INTO korva_mat.material (codigo_material, descricao, nome, codigo_unidade_medida, unidade_compra,"
        " id_classificacao_fiscal, tipo_material, situacao, codigo_almoxarifado) VALUES (1011,"
        " 'SERVICO DE MANUTENCAO DE CAMARA FRIA', 'SERVICO DE MANUTENCAO DE CAMARA FRIA', 'UN', 'UN', 2, 'S', 'D', 1)",
        "INSERT INTO korva_mat.condicao_pagamento_compra (id_condicao_pagamento_compra, descricao) VALUES (1, '28 DDL')",
        "INSERT INTO korva_mat.cotacao_compra (ano_processo, numero_processo) VALUES (2026, 31)",
        "INSERT INTO korva_mat.cotacao_compra_fornecedor (ano_processo, numero_processo, codigo_fornecedor,"
        " id_condicao_pagamento_compra) VALUES (2026, 31, 101, 1)",
        "INSERT INTO korva_mat.forma_pagamento (id_forma_pagamento, descricao, dias) VALUES (901, '30 DIAS', 30)",
        "INSERT INTO korva_mat.forma_pagamento (id_forma_pagamento, descricao, dias) VALUES (902, '60 DIAS', 60)",
        "INSERT INTO korva_mat.pagamento_compra (id_pagamento_compra, ano_processo, numero_processo, codigo_fornecedor,"
        " id_forma_pagamento, data_vencimento) VALUES (901, 2026, 32, 101, 901, TRUNC(SYSDATE) + 30)",
        "INSERT INTO korva_mat.pagamento_compra (id_pagamento_compra, ano_processo, numero_processo, codigo_fornecedor,"
        " id_forma_pagamento, data_vencimento) VALUES (902, 2026, 32, 101, 902, TRUNC(SYSDATE) + 60)",
        "INSERT INTO korva_mat.ordem_compra (numero_ordem_compra, ano_ordem_compra, numero_ordem, data_emissao, codigo_empresa,"
        " codigo_fornecedor, codigo_indice, codigo_empenho, valor_total, valor_descontos, ipi, valor_acrescimos, previsao_entrega,"
        " enviada, aprovado, ano_processo, numero_processo) VALUES (501, 2026, 'OC-2026-501', TRUNC(SYSDATE) - 20, 1, 101, 1,"
        " '3101', 1850, 50, 0, 20, TRUNC(SYSDATE) - 3, 1, 'S', 2026, 31)",
        "INSERT INTO korva_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material, quantidade,"
        " quantidade_recebida, valor_unitario, valor_total, aprovado) VALUES (5011, 2026, 501, 1008, 20, 0, 50, 1000, 1)",
        "INSERT INTO korva_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material, quantidade,"
        " quantidade_recebida, valor_unitario, valor_total, aprovado) VALUES (5012, 2026, 501, 1004, 10, 4, 85, 850, 1)",
        "INSERT INTO korva_mat.ordem_compra (numero_ordem_compra, ano_ordem_compra, numero_ordem, data_emissao, codigo_empresa,"
        " codigo_fornecedor, codigo_indice, codigo_empenho, valor_total, valor_descontos, valor_acrescimos, previsao_entrega,"
        " enviada, aprovado, ano_processo, numero_processo) VALUES (502, 2026, 'OC-2026-502', TRUNC(SYSDATE) - 15, 1, 101, 1,"
        " '4203', 1200, 100, 30, TRUNC(SYSDATE) + 10, 1, 'S', 2026, 32)",
        "INSERT INTO korva_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material, quantidade,"
        " quantidade_recebida, valor_unitario, valor_total, aprovado) VALUES (5021, 2026, 502, 1011, 1, 0, 1200, 1200, 1)",
        "INSERT INTO korva_mat.ordem_compra (numero_ordem_compra, ano_ordem_compra, numero_ordem, data_emissao, codigo_empresa,"
        " codigo_fornecedor, codigo_indice, codigo_empenho, valor_total, enviada, aprovado) VALUES (503, 2026, 'OC-2026-503',"
        " TRUNC(SYSDATE) + 5, 1, 101, 1, '3101', 500, 1, 'S')",
        "INSERT INTO korva_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material, quantidade,"
        " quantidade_recebida, valor_unitario, valor_total, aprovado) VALUES (5031, 2026, 503, 1008, 10, 0, 50, 500, 1)",
        "INSERT INTO korva_mat.ordem_compra (numero_ordem_compra, ano_ordem_compra, numero_ordem, data_emissao, codigo_empresa,"
        " codigo_fornecedor, codigo_indice, codigo_empenho, valor_total, enviada, aprovado) VALUES (504, 2026, 'OC-2026-504',"
        " TRUNC(SYSDATE) - 9, 1, 102, 1, '3101', 300, 1, 'S')",
        "INSERT INTO korva_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material, quantidade,"
        " quantidade_recebida, valor_unitario, valor_total, aprovado) VALUES (5041, 2026, 504, 1002, 100, 0, 3, 300, 1)",
        "INSERT INTO korva_mat.ordem_compra (numero_ordem_compra, ano_ordem_compra, numero_ordem, data_emissao, codigo_empresa,"
        " codigo_fornecedor, codigo_indice, codigo_empenho, valor_total, enviada, aprovado) VALUES (505, 2026, 'OC-2026-505',"
        " TRUNC(SYSDATE) - 30, 1, 101, 1, '3101', 250, 1, 'S')",
        "INSERT INTO korva_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material, quantidade,"
        " quantidade_recebida, valor_unitario, valor_total, aprovado) VALUES (5051, 2026, 505, 1008, 5, 0, 50, 250, 1)",
        "INSERT INTO korva_mat.ordem_compra_entregue (id_ordem_compra_entregue, sequencial_nota_entrada, ano_ordem_compra,"
        " numero_ordem_compra) SELECT korva_mat.sq_ordem_compra_entregue.NEXTVAL, sequencial_nota_entrada, 2026, 505"
        " FROM korva_mat.nota_entrada WHERE codigo_empresa = 1 AND nota_entrada = 4151",
        // ---- cattle orders
        "UPDATE korva_pec.ordem_compra_gado SET valor_total = 48500, data_emissao = TRUNC(SYSDATE) - 12"
        " WHERE id_ordem_compra_gado = 701",
        "INSERT INTO korva_pec.ordem_compra_gado (id_ordem_compra_gado, id_propriedade_rural, id_entidade_proprietario,"
        " valor_total, data_emissao) VALUES (702, 10, 3, 0, TRUNC(SYSDATE) - 2)",
        // ---- trips, fuelling orders and expenses
        "INSERT INTO korva_fis.cte_viagem (id_cte_viagem, data_emissao) VALUES (501, TRUNC(SYSDATE) - 6)",
        "INSERT INTO korva_fis.cte_viagem (id_cte_viagem, data_emissao) VALUES (502, TRUNC(SYSDATE) - 4)",
        "INSERT INTO korva_fis.cte_viagem_abastecimento (id_cte_viagem_abastecimento, codigo_ordem_abastecimento, id_cte_viagem,"
        " codigo_fornecedor) VALUES (1, 1201, 501, 101)",
        "INSERT INTO korva_fis.cte_viagem_abastecimento (id_cte_viagem_abastecimento, codigo_ordem_abastecimento, id_cte_viagem,"
        " codigo_fornecedor, data_cancelamento) VALUES (2, 1202, 501, 101, TRUNC(SYSDATE) - 5)",
        "INSERT INTO korva_fis.cte_viagem_abastecimento (id_cte_viagem_abastecimento, codigo_ordem_abastecimento, id_cte_viagem,"
        " codigo_fornecedor) VALUES (3, 1203, 502, 102)",
        "INSERT INTO korva_fis.cte_viagem_abastecimento (id_cte_viagem_abastecimento, codigo_ordem_abastecimento, id_cte_viagem,"
        " codigo_fornecedor, sequencial_nota_entrada) SELECT 4, 1204, 502, 101, sequencial_nota_entrada"
        " FROM korva_mat.nota_entrada WHERE codigo_empresa = 1 AND nota_entrada = 4151",
        "UPDATE korva_ger.empenho SET codigo_conta_contabil = 3101 WHERE codigo_empenho = '3101'",
        "UPDATE korva_fis.cte_viagem_despesa SET codigo_conta_contabil = '3101', codigo_objeto_custo = 10, quantidade = 1"
        " WHERE id_cte_viagem_despesa = 1",
        "UPDATE korva_fis.cte_viagem_despesa SET codigo_conta_contabil = '4203', quantidade = 1 WHERE id_cte_viagem_despesa = 2",
        // ---- accounts of material groups and of related documents
        "UPDATE korva_mat.material SET codigo_familia = 10, codigo_grupo = 1 WHERE codigo_material = 1008",
        "INSERT INTO korva_mat.grupo (codigo_familia, codigo_grupo, descricao, permite_todas_contas_consumo)"
        " VALUES (10, 1, 'EQUIPAMENTOS DE PROTECAO', 0)",
        "INSERT INTO korva_mat.grupo_objeto_empenho (codigo_familia, codigo_grupo, codigo_empenho) VALUES (10, 1, '3101')",
        "INSERT INTO korva_mat.grupo_objeto_empenho (codigo_familia, codigo_grupo, codigo_empenho) VALUES (10, 1, '3102')",
        "INSERT INTO korva_mat.grupo_conta_contabil (codigo_empresa, codigo_familia, codigo_grupo, conta_despesa_estoque)"
        " VALUES (1, 10, 1, '3101')",
        "INSERT INTO korva_mat.nota_entrada_custo (id_nota_entrada_custo, sequencial_nota_entrada, codigo_empenho,"
        " codigo_conta_contabil, valor, origem) VALUES (korva_mat.sq_nota_entrada_custo.NEXTVAL, 14, '4203', '4203', 1000, 'M')",
        // ---- freight letter
        "INSERT INTO korva_fis.cte (id_cte, codigo_empresa, serie, numero_documento, data_emissao, valor_prestacao_servico_total)"
        " VALUES (9001, 1, 1, 7788, TRUNC(SYSDATE) - 8, 4500)",
        "INSERT INTO korva_fis.cte_carta_frete (sequencial_carta_frete, id_cte, valor_subcontratacao) VALUES (1, 9001, 3150)",
        "UPDATE korva_mat.nota_entrada SET sequencial_carta_frete = 1 WHERE codigo_empresa = 1 AND nota_entrada = 4151",
    };
    for (const char* r : rows)
        c.execute(QString::fromUtf8(r));
}

} // namespace bizdb::demo
