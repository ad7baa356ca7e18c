/*
 * Fills the demo database with one delivery that can be followed from the invoice back to the
 * farm, plus the settings its monitoring, traceability and e-mail need. The rows are plain SQL
 * texts joined by fixed ids: an order line's batch leads to a box lot, the lot's production table
 * to its production order, that order's deboning weighing to the animal, and the animal's
 * slaughter batch to the cattle purchase. The statements run in list order on the caller's
 * connection. Several are updates that create nothing, so company 1, client 201, city 5002704 and
 * farm 10 must be in the tables beforehand; otherwise those updates change no row and raise no SQL
 * error.
 */
#include "bizdb/demo/Demo.h"

namespace bizdb::demo {

// Load 5001 of company 1: driver MARIA (employee 2), carrier 1, weighing 9001 (18.750 kg
// gross), sales region 3 "GRANDE SAO PAULO". Order 7001 of client 201 goes to its delivery
// place 61; order 7002 of client 202 (traceability on) has no place and is delivered at the
// client. Each order has one invoice (8001, 8002) with one product line and one box batch;
// the boxes come from production table 301, whose deboning weighed quarter batch 401 of
// animal 501 (slaughter batch 601, purchase order 701 from farm 10 "FAZENDA SANTA RITA" of
// AGROPECUARIA BOA ESPERANCA). Company 1 has trip monitoring (layout "R") and traceability
// switched on, with demo addresses that answer nothing; processes 1 (finance) and 2
// (purchasing) have a default sender and ready-made texts, text 3 being the traceability
// failure e-mail.
void conectores(platform::db::Connection& c)
{
    const char* const rows[] = {
        // e-mail queue: processes, ready-made texts, entities' addresses
        "INSERT INTO korva.processo_notificacao (id_processo_notificacao, descricao, remetente_default) VALUES"
        " (1, 'FINANCEIRO', 'financeiro@valeverde.com.br')",
        "INSERT INTO korva.processo_notificacao (id_processo_notificacao, descricao, remetente_default) VALUES"
        " (2, 'COMPRAS', 'compras@valeverde.com.br')",
        "INSERT INTO korva.auto_texto (id_auto_texto, id_processo_notificacao, assunto, mensagem) VALUES"
        " (1, 1, 'Boleto <EMPRESA_RAZAO_SOCIAL>', 'Prezado cliente, segue o boleto em anexo: <LISTA_ANEXO>.')",
        "INSERT INTO korva.auto_texto (id_auto_texto, id_processo_notificacao, assunto, mensagem) VALUES"
        " (2, 2, 'Pedido de compra', 'Prezado fornecedor, segue o pedido de compra.')",
        "INSERT INTO korva.auto_texto (id_auto_texto, id_processo_notificacao, assunto, mensagem) VALUES"
        " (3, 1, 'Falha Safe Trace', 'O romaneio <SEQUENCIAL_ROMANEIO> não foi aceito pela rastreabilidade. Resposta: ')",
        "UPDATE korva_ven.entidade SET codigo_entidade = id_entidade",
        "INSERT INTO korva_ven.entidade_email (id_entidade_email, id_entidade, tipo_mail, email) VALUES"
        " (1, 7, 'FI', 'financeiro@friospaulista.com.br')",
        "INSERT INTO korva_ven.entidade_email (id_entidade_email, id_entidade, tipo_mail, email) VALUES"
        " (2, 7, 'FI', 'contas@friospaulista.com.br')",
        "INSERT INTO korva_ven.entidade_email (id_entidade_email, id_entidade, tipo_mail, email) VALUES"
        " (3, 7, 'CO', 'comercial@friospaulista.com.br')",
        "INSERT INTO korva_ven.entidade_email (id_entidade_email, id_entidade, tipo_mail, email) VALUES"
        " (4, 3, 'CP', 'vendas@boaesperanca.agr.br')",
        "INSERT INTO korva_ven.entidade_email (id_entidade_email, id_entidade, tipo_mail, email) VALUES"
        " (5, 2, 'PE', 'maria.santos@valeverde.com.br')",

        // company settings
        "UPDATE korva_fis.empresa SET cep = '79002000', sif = '1234' WHERE codigo_empresa = 1",
        "UPDATE korva_fin.cidade SET latitude = '-20.4697', longitude = '-54.6201' WHERE codigo_cidade = 5002704",
        "UPDATE korva_ven.parametros SET utiliza_monitoramento_viagem = 1, layout_integracao = 'R',"
        " web_service_url = 'https://monitoramento.exemplo.com.br/sivirafull/Service.asmx',"
        " web_service_usuario = 'VALEVERDE', web_service_senha = 'demonstracao', codigo_cancelamento = '99',"
        " tipo_monitoramento = 'REFRIGERADO', temperatura_minima = -2, temperatura_maxima = 4,"
        " integra_safe_trace = 1, url_safe_trace = 'https://rastreio.exemplo.com.br/leitor',"
        " usuario_safe_trace = 'VALEVERDE', senha_safe_trace = 'demonstracao',"
        " destinatario_safe_trace = 'qualidade@valeverde.com.br', id_auto_texto_safe_trace = 3"
        " WHERE codigo_empresa = 1",

        // clients, region, delivery place, sales representative
        "UPDATE korva_fin.cliente SET cgc = '07.526.557/0001-00', endereco = 'AV. DO ESTADO', numero = '5500',"
        " bairro = 'CAMBUCI', cidade = 'SAO PAULO', latitude = -23.5689, longitude = -46.6192, ativo_safe_trace = 0"
        " WHERE codigo_cliente = 201",
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, uf, cidade, ativa, codigo_entidade) VALUES"
        " (20, 'CASA DE CARNES PAULISTA LTDA', 'J', '07526557000291', 'SP', 'SAO PAULO', 1, 20)",
        "INSERT INTO korva_fin.cliente (codigo_cliente, razao_social, cgc, uf, id_entidade, consumidor_final, endereco,"
        " numero, bairro, cidade, latitude, longitude, cgc_matriz, ativo_safe_trace) VALUES (202,"
        " 'CASA DE CARNES PAULISTA LTDA', '07.526.557/0002-91', 'SP', 20, 0, 'RUA DA MOOCA', '120', 'MOOCA',"
        " 'SAO PAULO', -23.5580, -46.5950, '07.526.557/0001-00', 1)",
        "INSERT INTO korva_fin.regiao_venda (sequencial_regiao_venda, nome) VALUES (3, 'GRANDE SAO PAULO')",
        "INSERT INTO korva_fin.local_entrega (sequencial_local_entrega, codigo_cliente, codigo_local, endereco, numero,"
        " bairro, cidade, latitude, longitude) VALUES (61, 201, 'CD-SUL', 'RUA DOS AUTONOMISTAS', '900', 'VILA YARA',"
        " 'OSASCO', -23.5320, -46.7920)",
        "INSERT INTO korva_fin.representante (codigo_representante, razao_social, fone, e_mail) VALUES"
        " (11, 'REPRESENTACOES PAULISTA LTDA', '1133334444', 'vendas@reppaulista.com.br')",

        // the load, its weighing, orders and invoices
        "INSERT INTO korva_pec.pesagem (id_pesagem, peso_bruto, peso_tara) VALUES (9001, 18750, 9200)",
        "INSERT INTO korva_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio, sequencial_regiao_venda,"
        " sequencial_transportadora, codigo_motorista, placa_veiculo, id_pesagem, possui_romaneio_transbordo)"
        " VALUES (5001, 1, DATE '2024-03-04', 3, 1, 2, 'HTK2B45', 9001, 0)",
        "INSERT INTO korva_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, codigo_representante,"
        " sequencial_romaneio, sequencial_local_entrega, ordem_carregamento, data_emissao, data_entrega, situacao)"
        " VALUES (7001, 7001, 1, 201, 11, 5001, 61, 1, DATE '2024-03-01', DATE '2024-03-06', 'F')",
        "INSERT INTO korva_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, codigo_representante,"
        " sequencial_romaneio, sequencial_local_entrega, ordem_carregamento, data_emissao, data_entrega, situacao)"
        " VALUES (7002, 7002, 1, 202, 11, 5001, NULL, 2, DATE '2024-03-01', DATE '2024-03-05', 'F')",
        "INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie,"
        " sequencial_pedido, sequencial_romaneio, situacao, data_saida, peso_bruto, peso_liquido, valor_total,"
        " observacoes_corpo, observacoes_adicionais) VALUES (8001, 1, 15001, '1', 'NFE', 7001, 5001, 'I',"
        " DATE '2024-03-04', 10250.46, 10000, 285000.55, 'PRODUTO RESFRIADO', 'MANTER ENTRE -2 E 4 GRAUS')",
        "INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie,"
        " sequencial_pedido, sequencial_romaneio, situacao, data_saida, peso_bruto, peso_liquido, valor_total,"
        " observacoes_corpo, observacoes_adicionais) VALUES (8002, 1, 15002, '1', 'NFE', 7002, 5001, 'I',"
        " DATE '2024-03-04', 412.3, 400, 11200, 'PRODUTO RESFRIADO', '')",

        // products, packaging, EAN, invoice lines, order lines and their batches
        "INSERT INTO korva_ven.embalagem (id_embalagem, descricao, peso) VALUES (1, 'CAIXA PAPELAO 30KG', 1.2)",
        "INSERT INTO korva_ven.produto (sequencial_produto, codigo_unidade_medida, codigo_produto, descricao, codigo_barra,"
        " tipo_classificacao, id_embalagem, embalagem_individual, quantidade_embalagem, embalagem_coletiva, tara_producao,"
        " peso_liquido) VALUES (9101, 'KG', 1101, 'CONTRA FILE BOVINO RESFRIADO', '7891234567895', 'CAR', 1, 0.02,"
        " 10, 0.5, 0.1, 25)",
        "INSERT INTO korva_ven.produto_ean (sequencial_produto, codigo_empresa, padrao, ean) VALUES"
        " (9101, 1, '13', '7899876543210')",
        "INSERT INTO korva_ven.item_saida_produto (id_item_saida_produto, sequencial_nota_saida, sequencial_produto,"
        " codigo_unidade_medida, quantidade, peso, valor_unitario) VALUES (1, 8001, 9101, 'KG', 10000, 10000, 28.5)",
        "INSERT INTO korva_ven.item_saida_produto (id_item_saida_produto, sequencial_nota_saida, sequencial_produto,"
        " codigo_unidade_medida, quantidade, peso, valor_unitario) VALUES (2, 8002, 9101, 'KG', 400, 400, 28)",
        "INSERT INTO korva_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,"
        " quantidade_peso, quantidade_peso_bruto, quantidade_faturar, modo_embarque) VALUES (1, 7001, 9101, 10000,"
        " 10000, 10250.46, 10000, 'B')",
        "INSERT INTO korva_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,"
        " quantidade_peso, quantidade_peso_bruto, quantidade_faturar, modo_embarque) VALUES (2, 7002, 9101, 400, 400,"
        " 412.3, 16, 'C')",
        "INSERT INTO korva_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, peso) VALUES (1, 1, 10000)",
        "INSERT INTO korva_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, peso) VALUES (2, 2, 400)",

        // production: the boxes of table 301 and the quarter weighed into its deboning
        "INSERT INTO korva_pcp.familia (id_familia, descricao) VALUES (1, 'TRASEIRO')",
        "INSERT INTO korva_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_familia, data_criacao) VALUES"
        " (301, 1, 1, DATE '2024-03-02')",
        "INSERT INTO korva_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, data_abate, sif) VALUES"
        " (311, 301, DATE '2024-03-01', '1234')",
        "INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_pedido_lote, sequencial_produto,"
        " numero_caixa, data_producao, data_validade, data_abate, codigo_sif, id_pallet_expedicao, tara_total, quantidade)"
        " VALUES (321, 301, 1, 9101, '000321000001', TO_DATE('02/03/2024 14:30:00', 'DD/MM/YYYY HH24:MI:SS'),"
        " DATE '2024-04-01', DATE '2024-03-01', '1234', 'PL-77', 250.46, 400)",
        "INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_pedido_lote, sequencial_produto,"
        " numero_caixa, data_producao, data_validade, data_abate, codigo_sif, id_pallet_expedicao, tara_total, quantidade)"
        " VALUES (322, 301, 2, 9101, '000321000002', TO_DATE('02/03/2024 14:35:00', 'DD/MM/YYYY HH24:MI:SS'),"
        " DATE '2024-04-01', DATE '2024-03-01', '1234', 'PL-78', 12.3, 16)",
        "INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, sequencial_produto, data_producao,"
        " codigo_sif) VALUES (401, 300, 9101, DATE '2024-03-01', '1234')",
        "INSERT INTO korva_pcp.quarteio (id_quarteio, id_lote_entrada, id_registro_abate, banda) VALUES (1, 401, 501, 1)",

        // livestock: the farm, the cattle purchase and the slaughtered animal
        "UPDATE korva_pec.propriedade_rural SET id_entidade = 3, nirf = '12345678', numero_car = 'MS-5003207-ABCD',"
        " descricao = nome WHERE id_propriedade_rural = 10",
        // the plants: company 2 is another plant, whose database this one reaches by its link
        "INSERT INTO korva.unidade (codigo_unidade, descricao, codigo_empresa, dblink) VALUES (1, 'MATRIZ', 1, NULL)",
        "INSERT INTO korva.unidade (codigo_unidade, descricao, codigo_empresa, dblink) VALUES (2, 'FILIAL', 2, 'PLANTA2')",
        "INSERT INTO korva_pec.ordem_compra_gado (id_ordem_compra_gado, id_propriedade_rural, id_entidade_proprietario)"
        " VALUES (701, 10, 3)",
        "INSERT INTO korva_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado) VALUES (711, 701)",
        "INSERT INTO korva_pec.nota_fiscal_produtor (id_nota_fiscal_produtor, id_recebimento_gado,"
        " numero_nota_fiscal_produtor) VALUES (1, 711, '4521')",
        "INSERT INTO korva_pec.gta (id_gta, id_recebimento_gado, numero_gta) VALUES (1, 711, 'MS-889911')",
        "INSERT INTO korva_pec.grupo_especie (id_grupo_especie, descricao) VALUES (1, 'BOVINO')",
        "INSERT INTO korva_pec.especie_gado (id_especie_gado, id_grupo_especie, descricao) VALUES (1, 1, 'NELORE')",
        "INSERT INTO korva_pec.item_recebimento_gado (id_item_recebimento_gado, id_recebimento_gado, id_especie_gado)"
        " VALUES (1, 711, 1)",
        "INSERT INTO korva_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data, sequencia) VALUES"
        " (601, 701, TO_DATE('01/03/2024 06:10:00', 'DD/MM/YYYY HH24:MI:SS'), 12)",
        "INSERT INTO korva_pec.qualidade_carcaca (id_qualidade_carcaca, descricao) VALUES (2, 'MEDIANO')",
        "INSERT INTO korva_pec.carcaca_pesagem (id_carcaca_pesagem, id_qualidade_carcaca, peso1, peso2) VALUES"
        " (551, 2, 142.35, 140.8)",
        "INSERT INTO korva_pec.registro_abate (id_registro_abate, codigo_empresa, id_lote_abate, id_carcaca_pesagem,"
        " sequencia_abate, sexo, numero_dentes) VALUES (501, 1, 601, 551, 3, 'M', 4)",
        "INSERT INTO korva_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, id_lote_entrada, id_registro_abate,"
        " data_movimento) VALUES (331, 311, 401, 501, TO_DATE('02/03/2024 08:00:00', 'DD/MM/YYYY HH24:MI:SS'))",
    };
    // Order counts here: a statement sees what the earlier ones wrote, so an update placed before
    // the insert of its row would silently miss it. Each array element is sent as one statement
    // with nothing bound, which is why values stand in the text, dates as DATE literals or TO_DATE
    // with an explicit format that does not depend on the session's date settings. A comma ends an
    // element; without it, C++ joins two neighbouring statements into one invalid text. The texts
    // are decoded as UTF-8 to keep accents such as the one in "não" of ready-made text 3. The
    // function itself issues no commit or rollback.
    for (const char* sql : rows)
        c.execute(QString::fromUtf8(sql));
}

} // namespace bizdb::demo
