// Demo rows of the boletos: the company's collection accounts at Banco do Brasil (agreement
// of 7 digits, own numbers per account, an observation with the title's values) and Bradesco
// (own numbers per bank, a short range that warns before its end), their wallets and
// collection species, a customer with billing address, two outgoing invoices of company 1 and
// their open receivable titles, and a rebate instruction on one of them.
#include "bizdb/demo/Demo.h"

namespace bizdb::demo {

// Runs one ordered list of SQL statements on the caller's connection, with fixed ids that tie the
// rows together. A title leads to its species, the species to a wallet, and the title or its bank
// to the account that holds the number range: title 1 goes to species 10, wallet 1 and account 11.
// Due dates count from the day of loading, so the titles start out not yet due. The rows of
// boletosNFe build on agency 12, account 12, wallet 2 and customer 211 from here, so this function
// has to run before it.
void boletos(platform::db::Connection& c)
{
    // Banks and accounts point at each other, so the banks are updated twice: first their
    // settings, then, once agency and account exist, their account. The counter sits where
    // numbering takes place: bank 1 is 'C' and account 11 has numero_boleto 0, while bank 237 is
    // 'B' and holds the 0 itself, with none set on account 12. Title 3 names bank 237 but no
    // account, so only the bank's link leads to account 12. That account's range is 1 to 500 with
    // a warning margin of 20, small enough to reach the warning in a demo.
    const char* const rows[] = {
        // The company's street and postal code are the connectors' demo rows (the load's city comes from it).
        "UPDATE korva_fis.empresa SET bairro = 'DISTRITO INDUSTRIAL', email_financeiro = 'financeiro@valeverde.com.br'"
        " WHERE codigo_empresa = 1",
        "UPDATE korva_fin.banco SET tipo_numeracao_boleto = 'C', numero_documento_boleto = 'N',"
        " local_pagamento = 'PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO' WHERE codigo_banco = 1",
        "UPDATE korva_fin.banco SET tipo_numeracao_boleto = 'B', numero_documento_boleto = 'T', numero_boleto = 0,"
        " observacao_boleto = 'Após o vencimento cobrar multa de R$ <valor multa>. <dias protesto>.' WHERE codigo_banco = 237",

        "INSERT INTO korva_fin.agencia (sequencial_agencia, codigo_banco, codigo_agencia, digito, nome) VALUES"
        " (11, 1, '3456', '7', 'CAMPO GRANDE CENTRO')",
        "INSERT INTO korva_fin.agencia (sequencial_agencia, codigo_banco, codigo_agencia, digito, nome) VALUES"
        " (12, 237, '0452', '9', 'CAMPO GRANDE AFONSO PENA')",

        "INSERT INTO korva_fin.conta_corrente (sequencial_conta_corrente, sequencial_agencia, codigo_empresa, numero_conta, digito,"
        " nome, tipo_conta, codigo_cedente, digito_cedente, codigo_empresa_banco, prefixo_boleto, nosso_numero_ini,"
        " nosso_numero_fim, numero_boleto, quantidade_resta_msg, flag_mensagem, utiliza_observacao_boleto, observacao_boleto,"
        " gerar_obs_padrao_variaveis, aceite_cobranca, tipo_remessa) VALUES"
        " (11, 11, 1, '00123456', '6', 'BB COBRANCA', 'CC', '1234567', '0', '1234567', '1234567', 1, 9999999, 0, 100, 1, 1,"
        " 'Referente a NF <numero nota>. Cliente <codigo cliente>. Multa de <percentual multa>% após o vencimento.<valor abatimento>.',"
        " 1, 'N', 'SM')",
        "INSERT INTO korva_fin.conta_corrente (sequencial_conta_corrente, sequencial_agencia, codigo_empresa, numero_conta, digito,"
        " nome, tipo_conta, codigo_cedente, digito_cedente, codigo_empresa_banco, nosso_numero_ini, nosso_numero_fim,"
        " quantidade_resta_msg, flag_mensagem, aceite_cobranca, tipo_remessa) VALUES"
        " (12, 12, 1, '0098765', '1', 'BRADESCO COBRANCA', 'CC', '0098765', '1', '4466', 1, 500, 20, 1, 'S', 'SM')",
        "UPDATE korva_fin.banco SET sequencial_conta_corrente = 11 WHERE codigo_banco = 1",
        "UPDATE korva_fin.banco SET sequencial_conta_corrente = 12 WHERE codigo_banco = 237",

        "INSERT INTO korva_fin.carteira (codigo_carteira, carteira, carteira_impressao, dias_protesto, tipo_cobranca_carteira)"
        " VALUES (1, '17', NULL, 0, 0)",
        "INSERT INTO korva_fin.carteira (codigo_carteira, carteira, carteira_impressao, dias_protesto, tipo_cobranca_carteira)"
        " VALUES (2, '09', '09', 5, 0)",
        "INSERT INTO korva_fin.especie_cobranca (id_especie_cobranca, descricao, tipo, codigo_carteira, impressao_vencimento_fat,"
        " multa, especie_boleto, tipo_identificador_boleto, cobranca_registrada, nao_emite_boleto_faturamento) VALUES"
        " (10, 'BOLETO BANCO DO BRASIL', 'CO', 1, 'V', 2, 'DM', 4, 1, 0)",
        "INSERT INTO korva_fin.especie_cobranca (id_especie_cobranca, descricao, tipo, codigo_carteira, impressao_vencimento_fat,"
        " multa, especie_boleto, tipo_identificador_boleto, cobranca_registrada, nao_emite_boleto_faturamento) VALUES"
        " (11, 'BOLETO BRADESCO', 'CO', 2, 'V', 2, 'DM', 4, 1, 0)",
        "INSERT INTO korva_fin.especie_cobranca (id_especie_cobranca, descricao, tipo) VALUES (12, 'DEPOSITO EM CONTA', 'DE')",

        "INSERT INTO korva_fin.cliente (codigo_cliente, razao_social, cgc, uf, consumidor_final, tipo_pessoa, endereco, bairro, cep,"
        " cidade, codigo_representante) VALUES (211, 'MERCADO CENTRAL DE CARNES LTDA', '45.678.901/0001-75', 'MS', 0, 'J',"
        " 'RUA 14 DE JULHO, 1520', 'CENTRO', '79002-333', 'CAMPO GRANDE', 7)",
        "INSERT INTO korva_fin.cliente (codigo_cliente, razao_social, cgc, uf, consumidor_final, tipo_pessoa, endereco, bairro, cep,"
        " cidade, endereco_cobranca, bairro_cobranca, cep_cobranca, cidade_cobranca, uf_cobranca) VALUES"
        " (212, 'ACOUGUE SAO JORGE LTDA', '01.347.258/0001-21', 'SP', 0, 'J', 'AV. PAULISTA, 900', 'BELA VISTA', '01310-100',"
        " 'SAO PAULO', 'CAIXA POSTAL 4410', 'CENTRO', '01009-970', 'SAO PAULO', 'SP')",

        "INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie, valor_total) VALUES"
        " (9001, 1, 5001, '1', 'NF-e', 3000)",
        "INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie, valor_total) VALUES"
        " (9002, 1, 5002, '1', 'NF-e', 980.55)",

        "INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente, codigo_representante,"
        " numero_titulo, parcela, data_emissao, data_vencimento, valor, desconto, multa, mora_diaria, percentual_mora_diaria,"
        " codigo_banco, sequencial_conta_corrente, id_especie_cobranca, codigo_indice) VALUES"
        " (1, 1, 211, 7, '5001-1', '001', TRUNC(SYSDATE), TRUNC(SYSDATE) + 30, 1500, 0, 2, 0.5, 0.033, 1, 11, 10, 1)",
        "INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente, codigo_representante,"
        " numero_titulo, parcela, data_emissao, data_vencimento, valor, desconto, multa, mora_diaria, percentual_mora_diaria,"
        " codigo_banco, sequencial_conta_corrente, id_especie_cobranca, codigo_indice) VALUES"
        " (2, 1, 211, 7, '5001-2', '002', TRUNC(SYSDATE), TRUNC(SYSDATE) + 60, 1500, 0, 2, 0.5, 0.033, 1, 11, 10, 1)",
        "INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente, codigo_representante,"
        " numero_titulo, parcela, data_emissao, data_vencimento, valor, desconto, data_desconto, multa, mora_diaria,"
        " percentual_mora_diaria, codigo_banco, id_especie_cobranca, codigo_indice) VALUES"
        " (3, 1, 212, NULL, '5002-1', '001', TRUNC(SYSDATE), TRUNC(SYSDATE) + 28, 980.55, 1.5, TRUNC(SYSDATE) + 20, 2, 0.33, 0.033,"
        " 237, 11, 1)",
        "INSERT INTO korva_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida) VALUES (1, 9001)",
        "INSERT INTO korva_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida) VALUES (2, 9001)",
        "INSERT INTO korva_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida) VALUES (3, 9002)",

        "INSERT INTO korva_fin.instrucao_cobranca (codigo_instrucao, descricao, campo_modificacao, tipo_complemento, tipo_modificacao)"
        " VALUES (1, 'CONCEDER ABATIMENTO', 'A', 'N', 'A')",
        "INSERT INTO korva_fin.instrucao_cobranca (codigo_instrucao, descricao, campo_modificacao, tipo_complemento, tipo_modificacao)"
        " VALUES (2, 'CANCELAR ABATIMENTO', 'A', 'N', 'S')",
        "INSERT INTO korva_fin.instrucao_titulo (sequencial_titulo_receber, codigo_instrucao, complemento) VALUES (1, 1, '25.50')",

        "UPDATE korva_ven.parametros SET valor_minimo_boleto = 10, taxa_adicional = 0, desconto_abatimento_boleto = 1"
        " WHERE codigo_empresa = 1",
        // Company 1 mails its boletos with the finance process's text; the first customer has
        // two finance addresses, the second none.
        "UPDATE korva_fin.parametros SET imprime_comprovante_entrega = 0, enviar_email_boleto = 1, id_auto_texto = 1"
        " WHERE codigo_empresa = 1",
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, uf, cidade, ativa) VALUES"
        " (211, 'MERCADO CENTRAL DE CARNES LTDA', 'J', '45678901000175', 'MS', 'CAMPO GRANDE', 1)",
        "UPDATE korva_fin.cliente SET id_entidade = 211 WHERE codigo_cliente = 211",
        "INSERT INTO korva_ven.entidade_email (id_entidade_email, id_entidade, tipo_mail, email) VALUES"
        " (211, 211, 'FI', 'contas@mercadocentral.com.br')",
        "INSERT INTO korva_ven.entidade_email (id_entidade_email, id_entidade, tipo_mail, email) VALUES"
        " (212, 211, 'FI', 'tesouraria@mercadocentral.com.br')",
    };
    // Texts such as 'PAGÁVEL' need the UTF-8 reading, and marks like <valor multa> are stored as
    // they stand. Amounts should keep matching: titles 1 and 2 make 1500 + 1500 = 3000, the total
    // of invoice 9001, and title 3 equals the 980.55 of 9002. A daily 0.033 % of 1500 is 0.495,
    // stored as 0.5. Customer 211 gets its entity by a late UPDATE because the entity is inserted
    // after it. Equal numbers don't mean equal owners: e-mail row 212 belongs to entity 211, not
    // to customer 212, who has no entity here.
    for (const char* r : rows) c.execute(QString::fromUtf8(r));
}

} // namespace bizdb::demo
