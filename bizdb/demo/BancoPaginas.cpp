// Demo rows of the bank register's pages: the cheque form of Banco do Brasil and of Bradesco,
// the movement kinds and bank-history codes of credits and debits, and Bradesco's statement
// texts with the codes they stand for (one matched by its start).
#include "bizdb/demo/Demo.h"

namespace bizdb::demo {

// Sends a fixed list of SQL statements through the caller's connection, in array order, and keeps
// no state of its own. The first statements only update bank rows, so banks 1 and 237 must already
// be there: an UPDATE that matches no row changes nothing and raises no SQL error. The rest insert
// rows that build on one another, from movement kind to history code to statement text. The keys
// are fixed numbers, so a second run on the same data would insert the same keys again.
void bancoPaginas(platform::db::Connection& c)
{
    // Order matters here. The third UPDATE fills the due-date wording only where it is still NULL,
    // so it leaves the texts just set for banks 1 and 237 alone. A statement text then leads to a
    // kind in two steps: 'TARIFA COBRANCA' has no credit code and debit code 201, and 201 belongs
    // to kind 2, type 'D'. 'DEP DINHEIRO' has both, 101 for a credit and 203 for a debit. Adjacent
    // literals join into one statement, so a continuation needs its leading space, and a lost
    // comma would merge two statements.
    const char* const rows[] = {
        // A single-cheque form of 22 lines, 80 columns.
        "UPDATE korva_fin.banco SET quantidade_linhas = 22, largura = 80, digito_impressora_cheque = 1, quantidade_cheques = 1,"
        " linha_valor = 2, coluna_valor = 60, linha_extenso1 = 4, coluna_extenso1 = 12, linha_extenso2 = 6, coluna_extenso2 = 2,"
        " linha_nominal = 8, coluna_nominal = 6, linha_data = 10, coluna_data = 34, linha_ano = 10, coluna_ano = 62,"
        " linha_vencimento = 12, coluna_vencimento = 6, ano_quantidade_casas = 4, descricao_vencimento = 'BOM PARA '"
        " WHERE codigo_banco = 1",
        // Three cheques a sheet, two-digit year.
        "UPDATE korva_fin.banco SET quantidade_linhas = 66, largura = 132, digito_impressora_cheque = 2, quantidade_cheques = 3,"
        " linha_valor = 3, coluna_valor = 58, linha_extenso1 = 5, coluna_extenso1 = 10, linha_extenso2 = 7, coluna_extenso2 = 2,"
        " linha_nominal = 9, coluna_nominal = 5, linha_data = 11, coluna_data = 30, linha_ano = 11, coluna_ano = 60,"
        " linha_vencimento = 13, coluna_vencimento = 5, ano_quantidade_casas = 2, descricao_vencimento = 'PRE-DATADO PARA ',"
        " coluna_valor_cheque2 = 102, coluna_valor_cheque3 = 146"
        " WHERE codigo_banco = 237",
        "UPDATE korva_fin.banco SET descricao_vencimento = 'BOM PARA ' WHERE descricao_vencimento IS NULL",

        "INSERT INTO korva_fin.especie_movimento (codigo_especie_movimento, descricao, tipo) VALUES (1, 'CRÉDITO EM CONTA', 'C')",
        "INSERT INTO korva_fin.especie_movimento (codigo_especie_movimento, descricao, tipo) VALUES (2, 'DÉBITO EM CONTA', 'D')",
        "INSERT INTO korva_fin.historico_bancario (codigo_historico_bancario, descricao, codigo_especie_movimento) VALUES (101, 'DEPÓSITO', 1)",
        "INSERT INTO korva_fin.historico_bancario (codigo_historico_bancario, descricao, codigo_especie_movimento) VALUES (102, 'TED RECEBIDA', 1)",
        "INSERT INTO korva_fin.historico_bancario (codigo_historico_bancario, descricao, codigo_especie_movimento) VALUES (103, 'LIQUIDAÇÃO DE BOLETO', 1)",
        "INSERT INTO korva_fin.historico_bancario (codigo_historico_bancario, descricao, codigo_especie_movimento) VALUES (201, 'TARIFA BANCÁRIA', 2)",
        "INSERT INTO korva_fin.historico_bancario (codigo_historico_bancario, descricao, codigo_especie_movimento) VALUES (202, 'PAGAMENTO A FORNECEDOR', 2)",
        "INSERT INTO korva_fin.historico_bancario (codigo_historico_bancario, descricao, codigo_especie_movimento) VALUES (203, 'ESTORNO DE DEPÓSITO', 2)",

        "INSERT INTO korva_fin.historico_conciliacao_extrato (id_histor_conciliacao_extrato, codigo_banco, historico_correspondente,"
        " codigo_historico_bancario, codigo_historico_bancario_deb, atualiza_extrato, forma_busca_hist_bancario)"
        " VALUES (1, 237, 'DEP DINHEIRO', 101, 203, 1, 0)",
        "INSERT INTO korva_fin.historico_conciliacao_extrato (id_histor_conciliacao_extrato, codigo_banco, historico_correspondente,"
        " codigo_historico_bancario, codigo_historico_bancario_deb, atualiza_extrato, forma_busca_hist_bancario)"
        " VALUES (2, 237, 'TED', 102, NULL, 1, 1)",
        "INSERT INTO korva_fin.historico_conciliacao_extrato (id_histor_conciliacao_extrato, codigo_banco, historico_correspondente,"
        " codigo_historico_bancario, codigo_historico_bancario_deb, atualiza_extrato, forma_busca_hist_bancario)"
        " VALUES (3, 237, 'TARIFA COBRANCA', NULL, 201, 0, 0)",
    };
    // The accented descriptions, such as 'CRÉDITO EM CONTA', are UTF-8 bytes in the source; read
    // as Latin-1, each accented letter would become two characters.
    for (const char* r : rows) c.execute(QString::fromUtf8(r));
}

} // namespace bizdb::demo
