#include "bizdb/demo/Demo.h"

namespace bizdb::demo {

// A supplier still active in purchasing whose entity was deactivated in the entity
// register: the title editor refuses it on its supplier exit and when a title is stored.
//
// Title HIST-0031 of the packaging supplier (1,500.00, open) shows every kind of row of the
// payment history: a direct payment by a reconciled bank transfer (200.00), a statement
// payment (150.00), a statement payment given by a return invoice (80.00, "DEV-NF: 4471"),
// a statement payment waiting for approval (100.00; a refused one is not shown) and a
// payment of 250.00 that was reversed the next day. Open: 1,070.00.
//
// Import IMP-0032 of the Paraguayan supplier in euros (EUR 3,000.00) paid EUR 1,000.00 in
// euros: its history shows the "Liquidado (EUR) " row and the quotation and foreign panels;
// its first tab shows the day's euro quotation and its exchange closing (6.2010, the day
// of the payment). The euro is quoted on the emission date, the payment date and today.
void titulosPagarHistorico(platform::db::Connection& c)
{
    const char* const rows[] = {
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, uf, cidade, ativa) VALUES"
        " (160, 'CURTUME VALE DO TAQUARI LTDA', 'J', '04252011000110', 'MS', 'COXIM', 0)",
        "INSERT INTO korva_mat.fornecedor (codigo_fornecedor, razao_social, cgc, uf, id_entidade, situacao) VALUES"
        " (160, 'CURTUME VALE DO TAQUARI LTDA', '04.252.011/0001-10', 'MS', 160, 'A')",

        "INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local,"
        " codigo_fornecedor, numero_titulo, data_emissao, data_vencimento_original, data_vencimento, valor,"
        " sequencial_especie_titulo, origem, codigo_indice, numero_titulo_banco, situacao_aprovacao, usuario_criacao,"
        " codigo_usuario) VALUES (korva_fin.sq_titulo_pagar.NEXTVAL, 1, 1, 102, 'HIST-0031', TRUNC(SYSDATE) - 20,"
        " TRUNC(SYSDATE) + 10, TRUNC(SYSDATE) + 10, 1500, 1, 'D', 1, '.', 'N', 'KORVA', 1)",
        // The transfer that paid 200.00, reconciled; the transfer of 250.00 and the credit that reversed it.
        "INSERT INTO korva_fin.movimento_bancario (sequencial_movimento, sequencial_conta_corrente, codigo_especie_movimento,"
        " data_movimento, valor, documento, situacao) VALUES (1001, 1, 2, TRUNC(SYSDATE) - 9, 200, 'TED 90412', 'C')",
        "INSERT INTO korva_fin.movimento_bancario (sequencial_movimento, sequencial_conta_corrente, codigo_especie_movimento,"
        " data_movimento, valor, documento, situacao) VALUES (1002, 1, 2, TRUNC(SYSDATE) - 5, 250, 'TED 90533', 'A')",
        "INSERT INTO korva_fin.movimento_bancario (sequencial_movimento, sequencial_conta_corrente, codigo_especie_movimento,"
        " data_movimento, valor, documento, situacao) VALUES (1003, 1, 1, TRUNC(SYSDATE) - 4, 250, 'EST 90533', 'A')",
        "INSERT INTO korva_fin.pagamento_titulo (id_pagamento_titulo, sequencial_titulo_pagar, data_pagamento, valor, documento,"
        " sequencial_movimento, codigo_tipo_baixa, usuario, data_criacao) VALUES (korva_fin.sq_pagamento_titulo.NEXTVAL,"
        " korva_fin.sq_titulo_pagar.CURRVAL, TRUNC(SYSDATE) - 9, 200, 'TED 90412', 1001, 1, 'KORVA', SYSDATE - 9)",
        "INSERT INTO korva_fin.pagamento_fatura (id_pagamento_fatura, sequencial_titulo_pagar, data_pagamento, valor,"
        " codigo_tipo_baixa, usuario, data_criacao, observacao) VALUES (1001, korva_fin.sq_titulo_pagar.CURRVAL,"
        " TRUNC(SYSDATE) - 7, 150, 1, 'KORVA', SYSDATE - 7, 'FATURA 2026/044 DO FORNECEDOR')",
        "INSERT INTO korva_fin.pagamento_fatura (id_pagamento_fatura, sequencial_titulo_pagar, data_pagamento, valor,"
        " codigo_tipo_baixa, usuario, data_criacao, observacao) VALUES (1002, korva_fin.sq_titulo_pagar.CURRVAL,"
        " TRUNC(SYSDATE) - 6, 80, 1, 'KORVA', SYSDATE - 6, 'CAIXAS AVARIADAS DEVOLVIDAS')",
        "INSERT INTO korva_mat.nota_devolucao_abatimento (id_nota_devolucao_abatimento, id_pagamento_fatura, numero_nota)"
        " VALUES (1, 1002, '4471')",
        "INSERT INTO korva_ger.pagamento_fatura_wf (id_pagamento_fatura_wf, sequencial_titulo_pagar, data_pagamento, valor,"
        " codigo_tipo_baixa, usuario, data_criacao, situacao) VALUES (1001, korva_fin.sq_titulo_pagar.CURRVAL,"
        " TRUNC(SYSDATE) - 2, 100, 1, 'KORVA', SYSDATE - 2, 'P')",
        "INSERT INTO korva_ger.pagamento_fatura_wf (id_pagamento_fatura_wf, sequencial_titulo_pagar, data_pagamento, valor,"
        " codigo_tipo_baixa, usuario, data_criacao, situacao) VALUES (1002, korva_fin.sq_titulo_pagar.CURRVAL,"
        " TRUNC(SYSDATE) - 3, 60, 1, 'KORVA', SYSDATE - 3, 'R')",
        "INSERT INTO korva_fin.estorno_pagamento_titulo (id_estorno_pagamento_titulo, sequencial_titulo_pagar, data_pagamento,"
        " valor, codigo_tipo_baixa, sequencial_movimento, sequencial_movimento_estorno, data_estorno, usuario, data_criacao,"
        " observacao) VALUES (1001, korva_fin.sq_titulo_pagar.CURRVAL, TRUNC(SYSDATE) - 5, 250, 1, 1002, 1003,"
        " TRUNC(SYSDATE) - 4, 'KORVA', SYSDATE - 4, 'PAGO EM DUPLICIDADE')",

        "INSERT INTO korva_fin.indice (codigo_indice, descricao, mascara, cifra) VALUES (3, 'EURO', ',0.00', 'EUR')",
        "INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local,"
        " codigo_fornecedor, numero_titulo, data_emissao, data_vencimento_original, data_vencimento, valor,"
        " sequencial_especie_titulo, origem, codigo_indice, numero_titulo_banco, situacao_aprovacao, usuario_criacao,"
        " codigo_usuario) VALUES (korva_fin.sq_titulo_pagar.NEXTVAL, 1, 1, 105, 'IMP-0032', TRUNC(SYSDATE) - 30,"
        " TRUNC(SYSDATE) + 15, TRUNC(SYSDATE) + 15, 3000, 1, 'D', 3, '.', 'N', 'KORVA', 1)",
        "INSERT INTO korva_fin.pagamento_titulo (id_pagamento_titulo, sequencial_titulo_pagar, data_pagamento, valor, documento,"
        " codigo_indice, codigo_tipo_baixa, usuario, data_criacao) VALUES (korva_fin.sq_pagamento_titulo.NEXTVAL,"
        " korva_fin.sq_titulo_pagar.CURRVAL, TRUNC(SYSDATE) - 10, 1000, 'SWIFT 7781', 3, 1, 'KORVA', SYSDATE - 10)",
        "UPDATE korva_fin.titulo_pagar SET data_fechamento_cambio = TRUNC(SYSDATE) - 10, valor_fechamento_cambio = 6.2010"
        " WHERE numero_titulo = 'IMP-0032'",
        "INSERT INTO korva_fin.indice_valor (codigo_indice, data, valor) VALUES (3, TRUNC(SYSDATE) - 30, 6.1250)",
        "INSERT INTO korva_fin.indice_valor (codigo_indice, data, valor) VALUES (3, TRUNC(SYSDATE) - 10, 6.2010)",
        "INSERT INTO korva_fin.indice_valor (codigo_indice, data, valor) VALUES (3, TRUNC(SYSDATE), 6.3460)",
    };
    for (const char* sql : rows) c.execute(QString::fromUtf8(sql));
}

} // namespace bizdb::demo
