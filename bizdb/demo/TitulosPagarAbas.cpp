/*
 * Adds detail rows to titles that already exist, so titulosPagar has to run first: the statements
 * look for occurrence kind 3, the title of invoice 3 and the advance ADT-0007, all inserted there.
 * One ordered list of SQL runs on the caller's connection, and a last statement with a bound value
 * then fills in the attachment's content. Several UPDATEs have no WHERE and reach whatever rows
 * the tables hold at that moment, so their place in the list decides what they change. Titles are
 * found by invoice or title number, since their ids come from a sequence.
 */
#include "bizdb/demo/Demo.h"

namespace bizdb::demo {

// What the title editor's tabs show on the demo titles: occurrence kinds with and without a
// complement (a protest taken from the title number, a cancellation OPERADOR may not use),
// KORVA's right to delete occurrences, an attachment of invoice 1, the partly paid title of
// invoice 3 converted into two new titles, the title paid partly with the cattle supplier's
// advance, a cancelled electronic payment and a cancelled settlement of that title, a
// minimum term for commitment 3101 and an account of supplier 101 for the favoured
// packaging supplier.
void titulosPagarAbas(platform::db::Connection& c)
{
    // The first UPDATE turns the complement on for the kinds present; kinds 4 and 5 come after it,
    // so 4 keeps its 0. The two converted titles of 500 add up to the conversion's 1000. They
    // leave sequencial_nota_entrada out on purpose of the lookups: were it 3, later SELECTs would
    // find them beside the source title and insert fixed ids such as 2 more than once. The 300
    // paid with the advance has the amount and day of the payment titulosPagar gave that title.
    // Settlement kinds 1 and 29 precede the UPDATE that assigns them: 29 where the document is
    // PIX, otherwise 1.
    const char* const rows[] = {
        "UPDATE korva_fin.ocorrencia_pagar SET complemento = 1",
        "UPDATE korva_fin.ocorrencia_pagar SET complemento = 1, tipo_complemento = 'C', campo_modificacao = 'U'"
        " WHERE id_ocorrencia_pagar = 3",
        "INSERT INTO korva_fin.ocorrencia_pagar (id_ocorrencia_pagar, descricao, complemento, atualiza_titulo)"
        " VALUES (4, 'CONTATO COM O FORNECEDOR', 0, 0)",
        "INSERT INTO korva_fin.ocorrencia_pagar (id_ocorrencia_pagar, descricao, complemento, tipo_complemento, atualiza_titulo)"
        " VALUES (5, 'CANCELAMENTO DE BOLETO', 1, 'T', 0)",
        "INSERT INTO korva_fin.ocorrencia_pagar_restrita (id_ocorrencia_pagar, usuario) VALUES (5, 'OPERADOR')",
        "UPDATE korva_rh.funcionario SET permite_excluir_ocorrencia = 1 WHERE username = 'KORVA'",

        "INSERT INTO korva_mat.nota_entrada_anexos (id_nota_entrada_anexos, sequencial_nota_entrada, descricao, nome_arquivo, arquivo)"
        " VALUES (korva_mat.sq_nota_entrada_anexos.NEXTVAL, 1, 'PEDIDO DE COMPRA ASSINADO', 'pedido-1.txt', NULL)",

        // Invoice 3's title converted into two titles of the same supplier.
        "INSERT INTO korva_fin.conversao_pagar (sequencial_conversao, data, valor, usuario) VALUES (1, TRUNC(SYSDATE) - 1, 1000, 'KORVA')",
        "INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local,"
        " codigo_fornecedor, numero_titulo, data_emissao, data_vencimento_original, data_vencimento, valor,"
        " sequencial_especie_titulo, origem, codigo_indice, numero_titulo_banco, situacao_aprovacao, usuario_criacao,"
        " codigo_usuario) SELECT korva_fin.sq_titulo_pagar.NEXTVAL, codigo_empresa, codigo_empresa_local, codigo_fornecedor,"
        " 'CONV-1-1', TRUNC(SYSDATE) - 1, TRUNC(SYSDATE) + 30, TRUNC(SYSDATE) + 30, 500, 2, 'O', 1, '.', 'N', 'KORVA', 1"
        " FROM korva_fin.titulo_pagar WHERE sequencial_nota_entrada = 3",
        "INSERT INTO korva_fin.item_conversao_pagar (id_item_conversao_pagar, sequencial_conversao, sequencial_titulo_origem,"
        " sequencial_titulo_destino, valor) SELECT 1, 1, t.sequencial_titulo_pagar, korva_fin.sq_titulo_pagar.CURRVAL, 500"
        " FROM korva_fin.titulo_pagar t WHERE t.sequencial_nota_entrada = 3",
        "INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local,"
        " codigo_fornecedor, numero_titulo, data_emissao, data_vencimento_original, data_vencimento, valor,"
        " sequencial_especie_titulo, origem, codigo_indice, numero_titulo_banco, situacao_aprovacao, usuario_criacao,"
        " codigo_usuario) SELECT korva_fin.sq_titulo_pagar.NEXTVAL, codigo_empresa, codigo_empresa_local, codigo_fornecedor,"
        " 'CONV-1-2', TRUNC(SYSDATE) - 1, TRUNC(SYSDATE) + 60, TRUNC(SYSDATE) + 60, 500, 2, 'O', 1, '.', 'N', 'KORVA', 1"
        " FROM korva_fin.titulo_pagar WHERE sequencial_nota_entrada = 3",
        "INSERT INTO korva_fin.item_conversao_pagar (id_item_conversao_pagar, sequencial_conversao, sequencial_titulo_origem,"
        " sequencial_titulo_destino, valor) SELECT 2, 1, t.sequencial_titulo_pagar, korva_fin.sq_titulo_pagar.CURRVAL, 500"
        " FROM korva_fin.titulo_pagar t WHERE t.sequencial_nota_entrada = 3",

        // Invoice 3's title: 300 of it paid with the advance ADT-0007.
        "INSERT INTO korva_fin.pagamento_tit_com_adiantamento (id_pagamento_tit_com_adiantamento, sequencial_titulo_pagar,"
        " sequencial_titulo_adiantamento, data_baixa, valor_pago) SELECT 1, t.sequencial_titulo_pagar, a.sequencial_titulo_pagar,"
        " TRUNC(SYSDATE) - 5, 300 FROM korva_fin.titulo_pagar t, korva_fin.titulo_pagar a"
        " WHERE t.sequencial_nota_entrada = 3 AND a.numero_titulo = 'ADT-0007'",
        "INSERT INTO korva_fin.historico_cancelamento_pagfor (id_historico_cancelamento_pagfor, sequencial_titulo_pagar,"
        " numero_pagamento, data_pagamento, modalidade_pagamento, retorno, data_baixa, usuario, data)"
        " SELECT 1, sequencial_titulo_pagar, 4471, TRUNC(SYSDATE) - 13, '41', 'R', NULL, 'KORVA', SYSDATE - 12"
        " FROM korva_fin.titulo_pagar WHERE sequencial_nota_entrada = 3",
        "INSERT INTO korva_fin.historico_cancelamento_liquida (id_historico_cancelamento_liquida, tipo, id_documento, data,"
        " usuario, valor, data_criacao) SELECT 1, 'P', sequencial_titulo_pagar, TRUNC(SYSDATE) - 8, 'KORVA', 150, SYSDATE - 7"
        " FROM korva_fin.titulo_pagar WHERE sequencial_nota_entrada = 3",

        // Settlement kinds, the payments' kinds and banks, addresses printed by the receipts.
        "INSERT INTO korva_fin.tipo_baixa (codigo_tipo_baixa, descricao, pagar, tipo) VALUES (1, 'TRANSFERENCIA BANCARIA', 1, 'B')",
        "INSERT INTO korva_fin.tipo_baixa (codigo_tipo_baixa, descricao, pagar, tipo) VALUES (29, 'PIX', 1, 'B')",
        "INSERT INTO korva_fin.tipo_baixa (codigo_tipo_baixa, descricao, pagar, tipo) VALUES (40, 'COMPENSACAO DE ADIANTAMENTO', 1, 'A')",
        "UPDATE korva_fin.pagamento_titulo SET codigo_tipo_baixa = CASE WHEN documento = 'PIX' THEN 29 ELSE 1 END, codigo_banco = 237,"
        " usuario = 'KORVA', data_criacao = data_pagamento",
        "UPDATE korva_mat.fornecedor SET endereco = 'ROD. BR-163 KM 12', numero = 'S/N', cidade = 'CAMPO GRANDE', fone = '(67) 3321-4400'"
        " WHERE codigo_fornecedor = 101",
        "UPDATE korva_mat.fornecedor SET endereco = 'AV. DAS INDUSTRIAS', numero = '1200', cidade = 'DOURADOS', fone = '(67) 3422-1010'"
        " WHERE codigo_fornecedor = 102",
        "UPDATE korva_mat.fornecedor SET endereco = 'RUA 7', numero = '85', cidade = 'RIO VERDE', fone = '(64) 3611-2000'"
        " WHERE codigo_fornecedor = 103",
        "UPDATE korva_fis.empresa SET endereco = 'RUA DO FRIGORIFICO', numero = '500', cep = '79100-000', fone = '(67) 3300-9000'",

        // The bank register: Bradesco's agency with a homologated account, financial products.
        "INSERT INTO korva_fin.agencia (sequencial_agencia, codigo_banco, codigo_agencia, nome) VALUES (1, 237, '0456', 'CAMPO GRANDE CENTRO')",
        "INSERT INTO korva_fin.conta_corrente (sequencial_conta_corrente, sequencial_agencia, numero_conta, nome) VALUES (1, 1, '12345-6', 'COBRANCA')",
        "INSERT INTO korva_fin.produto_financeiro (id_produto_financeiro, descricao) VALUES (1, 'COBRANCA REGISTRADA')",
        "INSERT INTO korva_fin.produto_financeiro (id_produto_financeiro, descricao) VALUES (2, 'PAGAMENTO A FORNECEDORES')",
        "INSERT INTO korva_fin.produto_financeiro (id_produto_financeiro, descricao) VALUES (3, 'CAPITAL DE GIRO')",
        "INSERT INTO korva_fin.banco_produto_financeiro (id_banco_produto_financeiro, id_produto_financeiro, codigo_banco)"
        " VALUES (korva_fin.sq_banco_produto_financeiro.NEXTVAL, 2, 237)",
        "UPDATE korva_fin.banco SET numero_inicial_remessa_pagfor = 1, descricao_vencimento = 'BOM PARA '",

        "INSERT INTO korva_fin.parametros_empenho (codigo_empresa, codigo_empenho, dias_minimo_vencimento) VALUES (1, '3101', 5)",
        "INSERT INTO korva_fin.conta_corrente_entidade (id_conta_corrente_entidade, id_entidade, codigo_banco, codigo_agencia,"
        " digito_agencia, conta_corrente, digito_conta, ativa, id_entidade_favorecido, tipo_pessoa_favorecido)"
        " VALUES (3, 3, 237, '0456', '1', '0078901', '2', 1, 5, 'J')",
    };
    // Order and a single connection matter for the conversion. A converted title draws NEXTVAL and
    // the item right behind it reads CURRVAL: if the titles get n and n+1, item 1 points to n and
    // item 2 to n+1. With both titles inserted first, both items would point to n+1. The SELECTs
    // that look for invoice 3's title or the advance insert nothing if they find no row, so an
    // altered title number in titulosPagar would leave tabs empty without an error from the SQL.
    for (const char* sql : rows) c.execute(QString::fromUtf8(sql));
    // Must follow the loop, which inserts the attachment with a NULL arquivo. The content is bound
    // as a QByteArray, so it reaches the statement as bytes and needs no SQL quoting. The row is
    // found by file name because its id came from a sequence; the name here and in the list must
    // stay the same, and another attachment called pedido-1.txt would get this content too.
    c.execute(QStringLiteral("UPDATE korva_mat.nota_entrada_anexos SET arquivo = :1 WHERE nome_arquivo = 'pedido-1.txt'"),
              {QByteArray("PEDIDO DE COMPRA 1 - 200 CAIXAS DE PAPELAO\n")});
}

} // namespace bizdb::demo
