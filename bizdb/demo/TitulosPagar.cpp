/*
 * Fills the payables side of the demo finance schema by running one ordered list of SQL statements
 * on the caller's connection. Registers come first, then the titles, and a title's cost, payment,
 * approval, occurrence or contract rows follow directly behind it. Those followers find their
 * title through the current value of the title sequence, so position in the list is what ties them
 * together. Invoices 1, 2 and 3 must already be in korva_mat.nota_entrada, because their titles
 * copy company, supplier, number and total from there. Dates count from today's SYSDATE, so a
 * title stays open or overdue whenever the demo is built.
 */
#include "bizdb/demo/Demo.h"

namespace bizdb::demo {

// Title species, the dollar with a week of quotes, finance parameters of both companies and
// payable titles in each state: invoice 1 split in two open instalments (1/2 with its cost
// rows and a visa), invoice 2 paid in full, invoice 3 partly paid and overdue with fine and
// daily interest, an advance to the cattle supplier, a dollar title with its exchange
// contract and a forecast.
void titulosPagar(platform::db::Connection& c)
{
    // The UPDATE of titulo_pagar without a WHERE must stay ahead of the title inserts: later it
    // would reset species, origin, currency and approval of the titles made here. KORVA's species
    // rights are copied from the table, so the four species must be in by then. CURRVAL means the
    // last title inserted, so a new title must not come between another and its followers. The
    // second instalment is the total less the rounded half, so no cent is lost: 100.01 splits into
    // 50.01 and 50.00. Invoice 3's postponement repeats its dates: due 15 days ago, moved 3 days
    // to 12 days ago.
    const char* const rows[] = {
        "UPDATE korva.config_korva SET moeda_nacional = 1",
        "UPDATE korva_fin.indice SET mascara = ',0.00', cifra = 'R$' WHERE codigo_indice = 1",
        "INSERT INTO korva_fin.indice (codigo_indice, descricao, mascara, cifra) VALUES (2, 'DOLAR COMERCIAL', ',0.00', 'US$')",
        "INSERT INTO korva_fin.indice_valor (codigo_indice, data, valor) VALUES (2, TRUNC(SYSDATE) - 7, 5.3120)",
        "INSERT INTO korva_fin.indice_valor (codigo_indice, data, valor) VALUES (2, TRUNC(SYSDATE) - 3, 5.3480)",
        "INSERT INTO korva_fin.indice_valor (codigo_indice, data, valor) VALUES (2, TRUNC(SYSDATE), 5.4015)",

        "INSERT INTO korva_fin.especie_titulo (sequencial_especie_titulo, codigo_especie, descricao, adiantamento)"
         " VALUES (1, 'DUP', 'DUPLICATA', 0)",
        "UPDATE korva_fin.especie_titulo SET obrigatorio_rateio_custo_pagar = 1 WHERE sequencial_especie_titulo = 1",
        "INSERT INTO korva_fin.especie_titulo (sequencial_especie_titulo, codigo_especie, descricao, adiantamento)"
        " VALUES (2, 'BOL', 'BOLETO BANCARIO', 0)",
        "INSERT INTO korva_fin.especie_titulo (sequencial_especie_titulo, codigo_especie, descricao, adiantamento)"
        " VALUES (3, 'ADT', 'ADIANTAMENTO A FORNECEDOR', 1)",
        "INSERT INTO korva_fin.especie_titulo (sequencial_especie_titulo, codigo_especie, descricao, adiantamento)"
        " VALUES (4, 'CAM', 'CAMBIO IMPORTACAO', 0)",
        "INSERT INTO korva_fin.parametros (codigo_empresa, altera_titulo_pagar, codigo_empresa_local_tit_pagar,"
        " dias_vencimento_futuro_pagar) VALUES (1, 0, 1, 120)",
        "INSERT INTO korva_fin.parametros (codigo_empresa, altera_titulo_pagar, codigo_empresa_local_tit_pagar,"
        " dias_vencimento_futuro_pagar) VALUES (2, 1, NULL, 0)",
        "INSERT INTO korva_fin.especie_titulo_usuario (id_especie_titulo, usuario) SELECT sequencial_especie_titulo, 'KORVA'"
        " FROM korva_fin.especie_titulo",
        "INSERT INTO korva_fin.especie_titulo_usuario (id_especie_titulo, usuario) VALUES (1, 'OPERADOR')",
        "INSERT INTO korva_fin.ocorrencia_pagar (id_ocorrencia_pagar, descricao, campo_modificacao, tipo_complemento,"
        " tipo_modificacao, atualiza_titulo) VALUES (1, 'PRORROGACAO DE VENCIMENTO', 'V', 'D', 'S', 1)",
        "INSERT INTO korva_fin.ocorrencia_pagar (id_ocorrencia_pagar, descricao, campo_modificacao, tipo_complemento,"
        " tipo_modificacao, atualiza_titulo) VALUES (2, 'ABATIMENTO CONCEDIDO', 'A', 'N', 'A', 1)",
        "INSERT INTO korva_fin.ocorrencia_pagar (id_ocorrencia_pagar, descricao, atualiza_titulo) VALUES (3, 'PROTESTO', 0)",

        "UPDATE korva_fin.titulo_pagar SET sequencial_especie_titulo = 1, origem = 'T', codigo_indice = 1,"
        " data_vencimento_original = data_vencimento, codigo_empresa_local = 1, usuario_criacao = 'KORVA',"
        " situacao_aprovacao = 'N', numero_titulo_banco = '.'",

        // Invoice 1: two open instalments; the first with its cost rows and a visa.
        "INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local,"
        " codigo_fornecedor, sequencial_nota_entrada, numero_titulo, data_emissao, data_vencimento_original,"
        " data_vencimento, valor, sequencial_especie_titulo, origem, codigo_indice, numero_titulo_banco,"
        " situacao_aprovacao, usuario_criacao, codigo_usuario, codigo_objeto_custo, codigo_empenho, multa, mora_diaria)"
        " SELECT korva_fin.sq_titulo_pagar.NEXTVAL, codigo_empresa, codigo_empresa, codigo_fornecedor,"
        " sequencial_nota_entrada, nota_entrada || '-1', data_emissao, TRUNC(SYSDATE) + 10, TRUNC(SYSDATE) + 10,"
        " ROUND(valor_total / 2, 2), 1, 'M', 1, '.', 'V', 'KORVA', 1, 10, '3101', 2, 0.5"
        " FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 1",
        "INSERT INTO korva_fin.custo_titulo_pagar (id_custo_titulo_pagar, sequencial_titulo_pagar, codigo_objeto_custo,"
        " valor, codigo_empenho, origem) SELECT korva_fin.sq_custo_titulo_pagar.NEXTVAL, sequencial_titulo_pagar, 10,"
        " valor, '3101', 'M' FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = korva_fin.sq_titulo_pagar.CURRVAL",
        "INSERT INTO korva_fin.titulo_pagar_aprovacao (id_titulo_pagar_aprovacao, sequencial_titulo_pagar, tipo, usuario, data)"
        " VALUES (korva_fin.sq_titulo_pagar_aprovacao.NEXTVAL, korva_fin.sq_titulo_pagar.CURRVAL, 'V', 'KORVA', SYSDATE)",
        "INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local,"
        " codigo_fornecedor, sequencial_nota_entrada, numero_titulo, data_emissao, data_vencimento_original,"
        " data_vencimento, valor, sequencial_especie_titulo, origem, codigo_indice, numero_titulo_banco,"
        " situacao_aprovacao, usuario_criacao, codigo_usuario)"
        " SELECT korva_fin.sq_titulo_pagar.NEXTVAL, codigo_empresa, codigo_empresa, codigo_fornecedor,"
        " sequencial_nota_entrada, nota_entrada || '-2', data_emissao, TRUNC(SYSDATE) + 40, TRUNC(SYSDATE) + 40,"
        " valor_total - ROUND(valor_total / 2, 2), 1, 'M', 1, '.', 'N', 'KORVA', 1"
        " FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 1",
        "INSERT INTO korva_fin.custo_titulo_pagar (id_custo_titulo_pagar, sequencial_titulo_pagar, codigo_objeto_custo,"
        " valor, codigo_empenho, origem) SELECT korva_fin.sq_custo_titulo_pagar.NEXTVAL, sequencial_titulo_pagar, 10,"
        " valor, '3101', 'M' FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = korva_fin.sq_titulo_pagar.CURRVAL",

        // Invoice 2: one title, paid in full.
        "INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local,"
        " codigo_fornecedor, sequencial_nota_entrada, numero_titulo, data_emissao, data_vencimento_original,"
        " data_vencimento, valor, sequencial_especie_titulo, origem, codigo_indice, numero_titulo_banco,"
        " situacao_aprovacao, usuario_criacao, codigo_usuario, data_baixa, valor_pago, usuario_baixa)"
        " SELECT korva_fin.sq_titulo_pagar.NEXTVAL, codigo_empresa, codigo_empresa, codigo_fornecedor,"
        " sequencial_nota_entrada, nota_entrada || '-1', data_emissao, TRUNC(SYSDATE) - 2, TRUNC(SYSDATE) - 2,"
        " valor_total, 2, 'M', 1, '.', 'A', 'KORVA', 1, TRUNC(SYSDATE) - 2, valor_total, 'KORVA'"
        " FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 2",
        "INSERT INTO korva_fin.pagamento_titulo (id_pagamento_titulo, sequencial_titulo_pagar, data_pagamento, valor, documento)"
        " SELECT korva_fin.sq_pagamento_titulo.NEXTVAL, sequencial_titulo_pagar, data_baixa, valor, 'TED 88213'"
        " FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = korva_fin.sq_titulo_pagar.CURRVAL",
        "INSERT INTO korva_fin.titulo_pagar_aprovacao (id_titulo_pagar_aprovacao, sequencial_titulo_pagar, tipo, usuario, data)"
        " VALUES (korva_fin.sq_titulo_pagar_aprovacao.NEXTVAL, korva_fin.sq_titulo_pagar.CURRVAL, 'A', 'KORVA', SYSDATE - 3)",

        // Invoice 3: overdue by 12 days, 300.00 paid, fine and daily interest; a postponement.
        "INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local,"
        " codigo_fornecedor, sequencial_nota_entrada, numero_titulo, data_emissao, data_vencimento_original,"
        " data_vencimento, valor, sequencial_especie_titulo, origem, codigo_indice, numero_titulo_banco,"
        " situacao_aprovacao, usuario_criacao, codigo_usuario, multa, mora_diaria)"
        " SELECT korva_fin.sq_titulo_pagar.NEXTVAL, codigo_empresa, codigo_empresa, codigo_fornecedor,"
        " sequencial_nota_entrada, nota_entrada || '/1', data_emissao, TRUNC(SYSDATE) - 15, TRUNC(SYSDATE) - 12,"
        " valor_total, 2, 'M', 1, '.', 'N', 'KORVA', 1, 25, 1.5"
        " FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 3",
        "INSERT INTO korva_fin.pagamento_titulo (id_pagamento_titulo, sequencial_titulo_pagar, data_pagamento, valor, documento)"
        " VALUES (korva_fin.sq_pagamento_titulo.NEXTVAL, korva_fin.sq_titulo_pagar.CURRVAL, TRUNC(SYSDATE) - 5, 300, 'PIX')",
        "INSERT INTO korva_fin.historico_ocorrencia (id_historico_ocorrencia, id_ocorrencia_pagar, sequencial_titulo_pagar,"
        " data, usuario, complemento, observacao, data_criacao) VALUES (korva_fin.sq_historico_ocorrencia.NEXTVAL, 1,"
        " korva_fin.sq_titulo_pagar.CURRVAL, TRUNC(SYSDATE) - 16, 'KORVA', TO_CHAR(TRUNC(SYSDATE) - 12, 'DD/MM/YYYY'),"
        " 'PRORROGADO 3 DIAS A PEDIDO DO FORNECEDOR', SYSDATE - 16)",

        // An advance to the cattle supplier, paid, waiting for its invoice.
        "INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local,"
        " codigo_fornecedor, numero_titulo, data_emissao, data_vencimento_original, data_vencimento, valor,"
        " sequencial_especie_titulo, origem, codigo_indice, numero_titulo_banco, situacao_aprovacao, usuario_criacao,"
        " codigo_usuario, data_baixa, valor_pago, usuario_baixa, id_adiantamento_fornecedor, pagamento_antecipado_liberado)"
        " VALUES (korva_fin.sq_titulo_pagar.NEXTVAL, 1, 1, 101, 'ADT-0007', TRUNC(SYSDATE) - 20, TRUNC(SYSDATE) - 20,"
        " TRUNC(SYSDATE) - 20, 5000, 3, 'A', 1, '.', 'A', 'KORVA', 1, TRUNC(SYSDATE) - 20, 5000, 'KORVA', 7, 1)",
        "INSERT INTO korva_fin.pagamento_titulo (id_pagamento_titulo, sequencial_titulo_pagar, data_pagamento, valor, documento)"
        " VALUES (korva_fin.sq_pagamento_titulo.NEXTVAL, korva_fin.sq_titulo_pagar.CURRVAL, TRUNC(SYSDATE) - 20, 5000, 'TED 88101')",

        // An import in dollars with its exchange contract.
        "INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local,"
        " codigo_fornecedor, numero_titulo, data_emissao, data_vencimento_original, data_vencimento, valor,"
        " sequencial_especie_titulo, origem, codigo_indice, numero_titulo_banco, situacao_aprovacao, usuario_criacao,"
        " codigo_usuario, data_fechamento_cambio, valor_fechamento_cambio) VALUES (korva_fin.sq_titulo_pagar.NEXTVAL,"
        " 1, 1, 103, 'INV-2026-118', TRUNC(SYSDATE) - 7, TRUNC(SYSDATE) + 23, TRUNC(SYSDATE) + 23, 2400, 4, 'T', 2,"
        " '.', 'N', 'KORVA', 1, TRUNC(SYSDATE) - 3, 5.3480)",
        "INSERT INTO korva_fin.contrato_cambio (id_contrato_cambio, sequencial_titulo_pagar, numero_contrato, valor_cambio)"
        " VALUES (1, korva_fin.sq_titulo_pagar.CURRVAL, '000118/26', 5.3480)",

        // A forecast of the packaging supplier for company 2.
        "INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local,"
        " codigo_fornecedor, numero_titulo, data_emissao, data_vencimento_original, data_vencimento, valor,"
        " sequencial_especie_titulo, origem, codigo_indice, numero_titulo_banco, situacao_aprovacao, usuario_criacao,"
        " codigo_usuario) VALUES (korva_fin.sq_titulo_pagar.NEXTVAL, 2, 2, 102, 'PREV-0412', TRUNC(SYSDATE),"
        " TRUNC(SYSDATE) + 60, TRUNC(SYSDATE) + 60, 3200, 1, 'P', 1, '.', 'N', 'KORVA', 1)",
    };
    // The loop keeps the order of the list and stays on one connection, and both are needed: in
    // Oracle CURRVAL belongs to the session and exists only after a NEXTVAL in it. An INSERT fed
    // by a SELECT adds nothing, and raises no error, when its invoice is not there; the sequence
    // then doesn't move, and the rows behind it would attach to the title before. The dollar
    // title's closing rate of 5.3480 and its date three days ago match the quote inserted near the
    // top, so change them together.
    for (const char* sql : rows) c.execute(QString::fromUtf8(sql));
}

} // namespace bizdb::demo
