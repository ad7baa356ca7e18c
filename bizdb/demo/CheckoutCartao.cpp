// Card payment of a sales order: the checkout API "Checkout Cielo" with its resources,
// without an address (so nothing is sent) until an administrator points it at the service; the charge species 13
// "CARTAO DE CREDITO" paid through it (10% surcharge on pre-authorisation, ready-made text 4
// for the link e-mail); and order 7101 of client 201 (100 kg at 28.00), whose customer paid
// the link (R$ 3,080.00 pre-authorised) and whose invoice title 7101 is R$ 2,800.00, so that
// capturing it sends only the invoice's amount. The order's payment condition 72 goes by
// emission day: orders of the 1st to the 15th pay at 30 and 45 days, later ones at 30, so the
// order of 01/03/2024 has two instalments.
#include "bizdb/demo/Demo.h"

namespace bizdb::demo {

void checkoutCartao(platform::db::Connection& c)
{
    const qint64 api = c.scalar(QStringLiteral("SELECT korva_mat.sq_integracao_api.NEXTVAL FROM dual")).toLongLong();
    c.executeAutonomous(QStringLiteral("INSERT INTO korva_mat.integracao_api (id_integracao_api, nome, url, usuario, senha)"
                                       " VALUES (:1, 'Checkout Cielo', NULL, 'VALEVERDE', 'demonstracao')"),
                        {api});
    const char* const recursos[][2] = {
        {"Token", "public/v2/token"},
        {"CriarLinkPagamento", "public/v1/products"},
        {"AtualizarLinkPagamento", "public/v1/products"},
        {"ConsultarLinkPagamento", "public/v1/products"},
        {"ExcluirLinkPagamento", "public/v1/products"},
        {"ConsultarPagamentoIDLink", "public/v1/products"},
        {"ConsultarPagamentoCheckoutOrderNumber", "public/v2/orders"},
        {"CapturarTransacao", "public/v2/orders"},
        {"CancelarTransacao", "public/v2/orders"},
    };
    for (const auto& r : recursos)
        c.executeAutonomous(QStringLiteral("INSERT INTO korva_mat.integracao_recurso (id_integracao_recurso, id_integracao_api,"
                                           " nome_recurso, stored_procedure, resolve_automatico)"
                                           " VALUES (korva_mat.sq_integracao_recurso.NEXTVAL, :1, :2, :3, 0)"),
                            {api, QString::fromLatin1(r[0]), QString::fromLatin1(r[1])});

    c.execute(QStringLiteral("INSERT INTO korva_fin.especie_cobranca (id_especie_cobranca, descricao, tipo,"
                             " prec_acresc_pre_autorizado, tipo_integracao_api, id_integracao_api, id_auto_texto_integracao)"
                             " VALUES (13, 'CARTAO DE CREDITO', 'CT', 10, 1, :1, 4)"),
              {api});
    const char* const rows[] = {
        "INSERT INTO korva.auto_texto (id_auto_texto, id_processo_notificacao, assunto, mensagem) VALUES"
        " (4, 1, 'Pagamento do pedido <NUMERO_PEDIDO>',"
        " 'Prezado cliente, pague o pedido <NUMERO_PEDIDO> com cartão de crédito em <LINK_PAGAMENTO>.')",
        "INSERT INTO korva_ven.condicao_pagamento (id_condicao_pagamento, descricao, tipo_pagamento)"
        " VALUES (72, 'QUINZENA DA EMISSAO', 'D')",
        "INSERT INTO korva_ven.parcela_condicao (id_condicao_pagamento, numero_parcela, quantidade_dias,"
        " dia_emissao_inicial, dia_emissao_final) VALUES (72, 1, 30, 1, 15)",
        "INSERT INTO korva_ven.parcela_condicao (id_condicao_pagamento, numero_parcela, quantidade_dias,"
        " dia_emissao_inicial, dia_emissao_final) VALUES (72, 2, 45, 1, 15)",
        "INSERT INTO korva_ven.parcela_condicao (id_condicao_pagamento, numero_parcela, quantidade_dias,"
        " dia_emissao_inicial, dia_emissao_final) VALUES (72, 3, 30, 16, 31)",
        "INSERT INTO korva_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, data_emissao,"
        " data_entrega, situacao, id_especie_cobranca, id_link, url_link, order_number_link, cartao_situacao,"
        " perc_acresc_pre_autorizado, id_condicao_pagamento) VALUES (7101, 7101, 1, 201, DATE '2024-03-01',"
        " DATE '2024-03-08', 'A', 13, 'b1d7e0c2-7101', 'https://cielolink.com.br/demo7101', 'a9f3c771', 'A', 10, 72)",
        "INSERT INTO korva_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,"
        " quantidade_peso, modo_embarque, expedido, valor_unitario) VALUES (11, 7101, 9101, 100, 100, 'L', 1, 28)",
        "INSERT INTO korva_ven.historico_transacao_cartao (id_historico_transacao_cartao, sequencial_pedido, operacao, data,"
        " data_evento, vigencia_autorizacao, valor, status, link_preautorizacao, motivo) VALUES"
        " (korva_ven.sq_historico_transacao_cartao.NEXTVAL, 7101, 'A', DATE '2024-03-01', DATE '2024-03-01',"
        " DATE '2024-03-16', 3080, 1, 'https://cielolink.com.br/demo7101', 'Aguardando o pagamento pelo link')",
        "INSERT INTO korva_ven.historico_transacao_cartao (id_historico_transacao_cartao, sequencial_pedido, operacao, data,"
        " data_evento, vigencia_autorizacao, valor, status, bandeira, codigo_autorizacao) VALUES"
        " (korva_ven.sq_historico_transacao_cartao.NEXTVAL, 7101, 'P', DATE '2024-03-01', DATE '2024-03-01',"
        " DATE '2024-03-16', 3080, 7, 'Visa', '004217')",
        "INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente, numero_titulo, parcela,"
        " data_emissao, data_vencimento, valor, id_especie_cobranca) VALUES (7101, 1, 201, '7101', '1', DATE '2024-03-06',"
        " DATE '2024-03-06', 2800, 13)",
        "INSERT INTO korva_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_pedido) VALUES (7101, 7101)",
    };
    for (const char* sql : rows)
        c.execute(QString::fromUtf8(sql));
}

} // namespace bizdb::demo
