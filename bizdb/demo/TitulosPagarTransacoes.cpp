/*
 * Loads one supplier with four payable titles, each inserted as already settled, so that payment
 * runs, a reimbursed advance and a compensated advance have rows to work on. The supplier's entity
 * goes in first, then the supplier that refers to it, then each title followed by the rows that
 * hang on it. Titles get their keys from a sequence, while the supplier, the advance, the
 * receivable title and the runs use fixed ids that later statements repeat as literals. The order
 * of the statements is therefore part of the data. Dates are offsets from the database's current
 * day, so the titles keep their age whenever the rows are loaded.
 */
#include "bizdb/demo/Demo.h"

namespace bizdb::demo {

// The feed supplier NUTRIVET (161) and its titles:
// - Payment run 501 paid TRX-0041 (800.00) and the first 500.00 of TRX-0042 (1,200.00); run
//   502 paid the other 700.00 of TRX-0042 by PIX. The runs' liquid values are in
//   korva_fin.temp_transacao_titulo_pagar: a receipt of run 501 states 800.00 and 500.00, one
//   per title.
// - Advance ADT-0043 (2,000.00, cost line on commitment 3101): receivable title RES-0043
//   (800.00, received) was raised to get part of it back: reimbursed 800.00, balance 1,200.00.
// - Advance ADT-0044 (1,500.00, cost line on commitment 3101) carries the company's
//   advance-compensation occurrence (kind 6): compensated 1,500.00, balance 0.00.
void titulosPagarTransacoes(platform::db::Connection& c)
{
    // Each title insert draws NEXTVAL, and the payments, run values, cost lines and occurrence
    // after it find their title through CURRVAL, so they must stay ahead of the next title insert
    // or they would attach to the wrong title. Amounts must agree across rows: TRX-0042 has
    // valor_pago 1200, its payments are 500 and 700, its run rows repeat 500 for 501 and 700 for
    // 502, and data_baixa is the day of the later payment. ADT-0043 reaches receivable 4301
    // through advance id 43, whereas ADT-0044 has no advance id and its occurrence row, which
    // holds no amount, points at the title itself.
    const char* const rows[] = {
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, uf, cidade, ativa) VALUES"
        " (161, 'NUTRIVET RACOES E SUPLEMENTOS LTDA', 'J', '07328114000152', 'MS', 'DOURADOS', 1)",
        "INSERT INTO korva_mat.fornecedor (codigo_fornecedor, razao_social, cgc, uf, id_entidade, situacao) VALUES"
        " (161, 'NUTRIVET RACOES E SUPLEMENTOS LTDA', '07.328.114/0001-52', 'MS', 161, 'A')",
        "UPDATE korva_mat.fornecedor SET endereco = 'AV. MARCELINO PIRES', numero = '4120', cidade = 'DOURADOS',"
        " fone = '(67) 3422-1870' WHERE codigo_fornecedor = 161",

        // Two titles paid by payment runs 501 and 502.
        "INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local,"
        " codigo_fornecedor, numero_titulo, data_emissao, data_vencimento_original, data_vencimento, valor,"
        " sequencial_especie_titulo, origem, codigo_indice, numero_titulo_banco, situacao_aprovacao, usuario_criacao,"
        " codigo_usuario, data_baixa, valor_pago, usuario_baixa) VALUES (korva_fin.sq_titulo_pagar.NEXTVAL, 1, 1, 161,"
        " 'TRX-0041', TRUNC(SYSDATE) - 25, TRUNC(SYSDATE) - 3, TRUNC(SYSDATE) - 3, 800, 2, 'D', 1, '.', 'N', 'KORVA', 1,"
        " TRUNC(SYSDATE) - 3, 800, 'KORVA')",
        "INSERT INTO korva_fin.pagamento_titulo (id_pagamento_titulo, sequencial_titulo_pagar, data_pagamento, valor,"
        " documento, codigo_tipo_baixa, usuario, data_criacao, id_transacao) VALUES (korva_fin.sq_pagamento_titulo.NEXTVAL,"
        " korva_fin.sq_titulo_pagar.CURRVAL, TRUNC(SYSDATE) - 3, 800, 'TED 91001', 1, 'KORVA', SYSDATE - 3, 501)",
        "INSERT INTO korva_fin.temp_transacao_titulo_pagar (id_transacao, sequencial_titulo_pagar, valor_liquido)"
        " VALUES (501, korva_fin.sq_titulo_pagar.CURRVAL, 800)",
        "INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local,"
        " codigo_fornecedor, numero_titulo, data_emissao, data_vencimento_original, data_vencimento, valor,"
        " sequencial_especie_titulo, origem, codigo_indice, numero_titulo_banco, situacao_aprovacao, usuario_criacao,"
        " codigo_usuario, data_baixa, valor_pago, usuario_baixa) VALUES (korva_fin.sq_titulo_pagar.NEXTVAL, 1, 1, 161,"
        " 'TRX-0042', TRUNC(SYSDATE) - 25, TRUNC(SYSDATE) - 1, TRUNC(SYSDATE) - 1, 1200, 2, 'D', 1, '.', 'N', 'KORVA', 1,"
        " TRUNC(SYSDATE) - 1, 1200, 'KORVA')",
        "INSERT INTO korva_fin.pagamento_titulo (id_pagamento_titulo, sequencial_titulo_pagar, data_pagamento, valor,"
        " documento, codigo_tipo_baixa, usuario, data_criacao, id_transacao) VALUES (korva_fin.sq_pagamento_titulo.NEXTVAL,"
        " korva_fin.sq_titulo_pagar.CURRVAL, TRUNC(SYSDATE) - 3, 500, 'TED 91001', 1, 'KORVA', SYSDATE - 3, 501)",
        "INSERT INTO korva_fin.pagamento_titulo (id_pagamento_titulo, sequencial_titulo_pagar, data_pagamento, valor,"
        " documento, codigo_tipo_baixa, usuario, data_criacao, id_transacao) VALUES (korva_fin.sq_pagamento_titulo.NEXTVAL,"
        " korva_fin.sq_titulo_pagar.CURRVAL, TRUNC(SYSDATE) - 1, 700, 'PIX 7730', 29, 'KORVA', SYSDATE - 1, 502)",
        "INSERT INTO korva_fin.temp_transacao_titulo_pagar (id_transacao, sequencial_titulo_pagar, valor_liquido)"
        " VALUES (501, korva_fin.sq_titulo_pagar.CURRVAL, 500)",
        "INSERT INTO korva_fin.temp_transacao_titulo_pagar (id_transacao, sequencial_titulo_pagar, valor_liquido)"
        " VALUES (502, korva_fin.sq_titulo_pagar.CURRVAL, 700)",

        // The advance-compensation occurrence kind of company 1.
        "INSERT INTO korva_fin.ocorrencia_pagar (id_ocorrencia_pagar, descricao, complemento, atualiza_titulo)"
        " VALUES (6, 'COMPENSACAO DE ADIANTAMENTO', 0, 0)",
        "UPDATE korva_fin.parametros SET ocorrencia_adiantamento = 6 WHERE codigo_empresa = 1",

        // ADT-0043, partly reimbursed through a receivable title.
        "INSERT INTO korva_fin.adiantamento_fornecedor (id_adiantamento_fornecedor, codigo_empresa, codigo_fornecedor, data, valor,"
        " observacao) VALUES (43, 1, 161, TRUNC(SYSDATE) - 40, 2000, 'ADIANTAMENTO SAFRA DE RACAO')",
        "INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local,"
        " codigo_fornecedor, numero_titulo, data_emissao, data_vencimento_original, data_vencimento, valor,"
        " sequencial_especie_titulo, origem, codigo_indice, numero_titulo_banco, situacao_aprovacao, usuario_criacao,"
        " codigo_usuario, data_baixa, valor_pago, usuario_baixa, id_adiantamento_fornecedor, codigo_objeto_custo, codigo_empenho)"
        " VALUES (korva_fin.sq_titulo_pagar.NEXTVAL, 1, 1, 161, 'ADT-0043', TRUNC(SYSDATE) - 40, TRUNC(SYSDATE) - 40,"
        " TRUNC(SYSDATE) - 40, 2000, 3, 'A', 1, '.', 'A', 'KORVA', 1, TRUNC(SYSDATE) - 40, 2000, 'KORVA', 43, 10, '3101')",
        "INSERT INTO korva_fin.pagamento_titulo (id_pagamento_titulo, sequencial_titulo_pagar, data_pagamento, valor, documento)"
        " VALUES (korva_fin.sq_pagamento_titulo.NEXTVAL, korva_fin.sq_titulo_pagar.CURRVAL, TRUNC(SYSDATE) - 40, 2000, 'TED 90043')",
        "INSERT INTO korva_fin.custo_titulo_pagar (id_custo_titulo_pagar, sequencial_titulo_pagar, codigo_objeto_custo, valor,"
        " codigo_empenho, origem) VALUES (korva_fin.sq_custo_titulo_pagar.NEXTVAL, korva_fin.sq_titulo_pagar.CURRVAL, 10, 2000,"
        " '3101', 'A')",
        "INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente, numero_titulo, parcela,"
        " data_emissao, data_vencimento, valor, codigo_indice, data_baixa) VALUES (4301, 1, 211, 'RES-0043', '001',"
        " TRUNC(SYSDATE) - 20, TRUNC(SYSDATE) - 10, 800, 1, TRUNC(SYSDATE) - 10)",
        "INSERT INTO korva_fin.adiantamento_resarcimento (id_adiantamento_resarcimento, id_adiantamento_fornecedor,"
        " sequencial_titulo_receber) VALUES (1, 43, 4301)",

        // ADT-0044, compensated by occurrence.
        "INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local,"
        " codigo_fornecedor, numero_titulo, data_emissao, data_vencimento_original, data_vencimento, valor,"
        " sequencial_especie_titulo, origem, codigo_indice, numero_titulo_banco, situacao_aprovacao, usuario_criacao,"
        " codigo_usuario, data_baixa, valor_pago, usuario_baixa, codigo_objeto_custo, codigo_empenho)"
        " VALUES (korva_fin.sq_titulo_pagar.NEXTVAL, 1, 1, 161, 'ADT-0044', TRUNC(SYSDATE) - 30, TRUNC(SYSDATE) - 30,"
        " TRUNC(SYSDATE) - 30, 1500, 3, 'A', 1, '.', 'A', 'KORVA', 1, TRUNC(SYSDATE) - 30, 1500, 'KORVA', 10, '3101')",
        "INSERT INTO korva_fin.pagamento_titulo (id_pagamento_titulo, sequencial_titulo_pagar, data_pagamento, valor, documento)"
        " VALUES (korva_fin.sq_pagamento_titulo.NEXTVAL, korva_fin.sq_titulo_pagar.CURRVAL, TRUNC(SYSDATE) - 30, 1500, 'TED 90044')",
        "INSERT INTO korva_fin.custo_titulo_pagar (id_custo_titulo_pagar, sequencial_titulo_pagar, codigo_objeto_custo, valor,"
        " codigo_empenho, origem) VALUES (korva_fin.sq_custo_titulo_pagar.NEXTVAL, korva_fin.sq_titulo_pagar.CURRVAL, 10, 1500,"
        " '3101', 'A')",
        "INSERT INTO korva_fin.historico_ocorrencia (id_historico_ocorrencia, id_ocorrencia_pagar, sequencial_titulo_pagar,"
        " data, usuario, observacao, data_criacao) VALUES (korva_fin.sq_historico_ocorrencia.NEXTVAL, 6,"
        " korva_fin.sq_titulo_pagar.CURRVAL, TRUNC(SYSDATE) - 5, 'KORVA', 'COMPENSADO NO ACERTO DE CONTAS DA SAFRA', SYSDATE - 5)",
    };
    // Runs the statements one by one in array order on the same connection, which the CURRVAL
    // references need: Oracle keeps that value per session and defines it only after a NEXTVAL
    // there. Adjacent literals join into one string, so the comma after a literal is what ends a
    // statement; dropping one would send two statements as a single text. SYSDATE is read anew by
    // each statement, so equal offsets match only while the load stays within one day. The loop
    // issues no commit of its own, and the fixed ids mean a second run would insert the same keys
    // again.
    for (const char* r : rows) c.execute(QString::fromUtf8(r));
}

} // namespace bizdb::demo
