#include "bizdb/demo/Demo.h"

namespace bizdb::demo {

// What the related documents of an invoice show and let a user walk:
// - freight invoices (category 3) and cattle purchases (category 1) relate documents;
// - transporter 2 belongs to supplier 102's entity and carried romaneio 70 (three open
//   outgoing invoices to client 201 and a cancelled one) and romaneio 71 (one invoice);
//   freight invoice 6 relates outgoing invoices ('NS') and already relates romaneio 71's;
// - freight invoice 42 relates incoming invoices ('NE') by hand apportionment: invoice 14
//   takes 20,000.00 of its 31,929.25, and its XML named a document that was not found;
// - freight invoice 18 relates CT-e ('CT'): CT-e 1 of supplier 102 is free to relate;
// - cattle invoice 9 relates cattle receipts ('RG'): producer note 1 of receipt 711 (order
//   701 of entity 3) with its freight, and a second receipt 712 of the same order;
// - cattle invoice 17 relates producer notes typed by hand ('NP'): entity 3 is a cattle
//   farmer (entity type 5) owning property 10, FAZENDA SANTA RITA in Cuiabá (MT);
// - return invoice 11 (category 4, client 201) takes occurrence bulletins: 301 (order 7001,
//   partial, 2,360.35) and 302 (order 7070 paid by card, whole, 1,250.00: refunded) are
//   free, 303 has no items, and returns since a year ago choose their financial rule.
void documentosRelacionados(platform::db::Connection& c)
{
    const char* const rows[] = {
        "UPDATE korva_mat.categoria_nota_entrada SET relacionar_documentos = 1 WHERE sequencial_categoria_entrada IN (1, 3)",
        "INSERT INTO korva_ven.transportadora (sequencial_transportadora, razao_social, id_entidade, placa_veiculo, uf_placa)"
        " VALUES (2, 'EMBALAGENS PANTANAL LTDA', 5, 'NRT4C12', 'MS')",
        "INSERT INTO korva_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio, sequencial_transportadora, placa_veiculo)"
        " VALUES (70, 1, TRUNC(SYSDATE) - 3, 2, 'NRT4C12')",
        "INSERT INTO korva_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio, sequencial_transportadora, placa_veiculo)"
        " VALUES (71, 1, TRUNC(SYSDATE) - 2, 2, 'NRT4C12')",
        "INSERT INTO korva_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, sequencial_romaneio,"
        " data_emissao, situacao, valor_frete_pagar) VALUES (7070, 7070, 1, 201, 70, TRUNC(SYSDATE) - 4, 'F', 380)",
        "INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie, codigo_cliente,"
        " sequencial_romaneio, sequencial_pedido, situacao, data_emissao, valor_total)"
        " VALUES (8101, 1, 900, '1', 'NFE', 201, 70, 7070, 'A', TRUNC(SYSDATE) - 3, 15200)",
        "INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie, codigo_cliente,"
        " sequencial_romaneio, situacao, data_emissao, valor_total) VALUES (8102, 1, 901, '1', 'NFE', 201, 70, 'A', TRUNC(SYSDATE) - 3, 9800)",
        "INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie, codigo_cliente,"
        " sequencial_romaneio, situacao, data_emissao, valor_total) VALUES (8103, 1, 902, '1', 'NFE', 201, 70, 'A', TRUNC(SYSDATE) - 3, 4100)",
        "INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie, codigo_cliente,"
        " sequencial_romaneio, situacao, data_emissao, valor_total) VALUES (8104, 1, 903, '1', 'NFE', 201, 70, 'C', TRUNC(SYSDATE) - 3, 700)",
        "INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie, codigo_cliente,"
        " sequencial_romaneio, situacao, data_emissao, valor_total) VALUES (8105, 1, 910, '1', 'NFE', 201, 71, 'A', TRUNC(SYSDATE) - 2, 5300)",
        "UPDATE korva_mat.nota_entrada SET tipo_documentos_relacionados = 'NS' WHERE sequencial_nota_entrada = 6",
        "INSERT INTO korva_mat.nota_entrada_documentos (id_nota_entrada_documentos, sequencial_nota_entrada, nota_saida_relacionada,"
        " tipo, sequencial_romaneio) VALUES (korva_mat.sq_nota_entrada_documentos.NEXTVAL, 6, 8105, 'S', 71)",

        "UPDATE korva_mat.nota_entrada SET tipo_documentos_relacionados = 'NE', rateio_manual = 1 WHERE sequencial_nota_entrada = 42",
        "INSERT INTO korva_mat.nota_entrada_documentos (id_nota_entrada_documentos, sequencial_nota_entrada, nota_entrada_relacionada,"
        " tipo, valor_rateio) VALUES (korva_mat.sq_nota_entrada_documentos.NEXTVAL, 42, 14, 'E', 20000)",
        "INSERT INTO korva_mat.nota_entrada_documentos (id_nota_entrada_documentos, sequencial_nota_entrada, tipo, modelo, serie,"
        " numero_documento, data_emissao, chave_acesso) VALUES (korva_mat.sq_nota_entrada_documentos.NEXTVAL, 42, 'I', '55', '1', 777,"
        " TRUNC(SYSDATE) - 10, '50261233444555000172550010000007771000007770')",
        "INSERT INTO korva_mat.ordem_compra (numero_ordem_compra, codigo_fornecedor, valor_total, frete) VALUES (9140, 102, 6000, 150)",
        "INSERT INTO korva_mat.ordem_compra_entregue (id_ordem_compra_entregue, sequencial_nota_entrada, numero_ordem_compra)"
        " VALUES (9140, 14, 9140)",

        "UPDATE korva_mat.nota_entrada SET tipo_documentos_relacionados = 'CT' WHERE sequencial_nota_entrada = 18",
        "INSERT INTO korva_fis.cte (id_cte, codigo_empresa, serie, numero_documento, data_emissao, chave_acesso,"
        " valor_prestacao_servico_total, situacao, id_entidade_emitente, id_entidade_tomador) VALUES (1, 1, 1, 3301, TRUNC(SYSDATE) - 1,"
        " '50261233444555000172570010000033011000033019', 350, 'A', 5, 3)",
        "INSERT INTO korva_fis.cte (id_cte, codigo_empresa, serie, numero_documento, data_emissao, chave_acesso,"
        " valor_prestacao_servico_total, situacao, id_entidade_emitente) VALUES (2, 1, 1, 3302, TRUNC(SYSDATE) - 1,"
        " '50261233444555000172570010000033021000033024', 410, 'C', 5)",

        "UPDATE korva_mat.nota_entrada SET tipo_documentos_relacionados = 'RG' WHERE sequencial_nota_entrada = 9",
        "UPDATE korva_pec.nota_fiscal_produtor SET data_emissao = TRUNC(SYSDATE) - 6, especie = 'NFP', serie = '1', valor_total = 48250"
        " WHERE id_nota_fiscal_produtor = 1",
        "UPDATE korva_pec.recebimento_gado SET data_emissao = TRUNC(SYSDATE) - 6, valor_frete = 1200 WHERE id_recebimento_gado = 711",
        "INSERT INTO korva_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, data_emissao, valor_frete)"
        " VALUES (712, 701, TRUNC(SYSDATE) - 5, 800)",

        "UPDATE korva_mat.nota_entrada SET tipo_documentos_relacionados = 'NP' WHERE sequencial_nota_entrada = 17",
        "INSERT INTO korva_ven.tipo_entidade (id_tipo_entidade, codigo_tipo_entidade, descricao) VALUES (5, 5, 'PECUARISTA')",
        "INSERT INTO korva_ven.relacionamento_entidade (id_entidade, id_tipo_entidade) VALUES (3, 5)",
        "UPDATE korva_pec.propriedade_rural SET inscricao_produtor = '283945710', endereco = 'RODOVIA MT-251 KM 18',"
        " numero_endereco = 'S/N', telefone = '6533221100' WHERE id_propriedade_rural = 10",

        "UPDATE korva.config_korva SET inicio_nova_dev_financeira = ADD_MONTHS(TRUNC(SYSDATE), -12)",
        "INSERT INTO korva_fin.especie_cobranca (id_especie_cobranca, descricao, tipo) VALUES (15, 'CARTAO DE DEBITO', 'CT')",
        "UPDATE korva_ven.pedido SET id_especie_cobranca = 15 WHERE sequencial_pedido = 7070",
        "INSERT INTO korva_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, numero_pedido, codigo_empresa, codigo_cliente, data,"
        " sequencial_pedido, operacao, gera_recepcao_fisica) VALUES (301, 7001, 1, 201, TRUNC(SYSDATE) - 2, 7001, 'P', 1)",
        "INSERT INTO korva_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, numero_pedido, codigo_empresa, codigo_cliente, data,"
        " sequencial_pedido, operacao, gera_recepcao_fisica) VALUES (302, 7070, 1, 201, TRUNC(SYSDATE) - 1, 7070, 'I', 0)",
        "INSERT INTO korva_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, numero_pedido, codigo_empresa, codigo_cliente, data,"
        " sequencial_pedido, operacao) VALUES (303, 7001, 1, 201, TRUNC(SYSDATE), 7001, 'P')",
        "INSERT INTO korva_ven.boletim_ocorrencia_dev_item (id_boletim_ocorrencia_dev_item, id_boletim_ocorrencia_dev, sequencial_produto,"
        " codigo_unidade_medida, peso, quantidade, valor_unitario) VALUES (1, 301, 5001, 'KG', 85.5, 3, 21.4)",
        "INSERT INTO korva_ven.boletim_ocorrencia_dev_item (id_boletim_ocorrencia_dev_item, id_boletim_ocorrencia_dev, sequencial_produto,"
        " codigo_unidade_medida, peso, quantidade, valor_unitario) VALUES (2, 301, 5002, 'CX', 40, 5, 106.13)",
        "INSERT INTO korva_ven.boletim_ocorrencia_dev_item (id_boletim_ocorrencia_dev_item, id_boletim_ocorrencia_dev, sequencial_produto,"
        " codigo_unidade_medida, peso, quantidade, valor_unitario) VALUES (3, 302, 5001, NULL, 50, 2, 25)",
    };
    for (const char* r : rows) c.execute(QString::fromUtf8(r));
}

} // namespace bizdb::demo
