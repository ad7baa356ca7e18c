// Demo rows of the electronic payment of payable titles: the banks the group works with,
// barcode types and their field layout, the launch forms and purposes of the banks whose
// lists come from the database, suppliers' accounts and PIX keys, INSS payment codes, one
// payment instruction of the open title and the barcode reader of a workstation.
#include "bizdb/demo/Demo.h"

namespace bizdb::demo {

// Loads the demo data of electronic payments in three passes over the caller's connection. The
// first list inserts banks and barcode types, the nested loops then generate the field positions
// of each barcode type, and the last list adds launch forms, purposes, accounts, INSS codes, one
// payment instruction and the reader. The passes rely on each other through literal codes, mainly
// the barcode type ids 1 to 5 and the bank codes, so those must be changed together. Suppliers 101
// and 102 and the title '2026/03' have to exist beforehand, since their statements simply affect
// no row otherwise.
void pagamentos(platform::db::Connection& c)
{
    // Banks come before the barcode types that carry their codes (1, 237, 341, 756). The
    // tipo_codbar inserts name no columns, so their values must follow the table's own column
    // order and count. Their first value is the id that the layout loop below counts through, so
    // the ids have to stay consecutive from 1.
    const char* const rows[] = {
        // Banks: the ones with a layout receive payment files; 104 is a bank of the payees only.
        "INSERT INTO korva_fin.banco (codigo_banco, nome, leiaute_pagfor, remessa_pagamento_eletronico) VALUES (1, 'BANCO DO BRASIL S.A.', 'CNAB 240', 1)",
        "INSERT INTO korva_fin.banco (codigo_banco, nome, leiaute_pagfor, remessa_pagamento_eletronico) VALUES (33, 'BANCO SANTANDER (BRASIL) S.A.', 'CNAB 240', 1)",
        "INSERT INTO korva_fin.banco (codigo_banco, nome, leiaute_pagfor, remessa_pagamento_eletronico) VALUES (41, 'BANCO DO ESTADO DO RIO GRANDE DO SUL S.A.', 'CNAB 240', 1)",
        "INSERT INTO korva_fin.banco (codigo_banco, nome, leiaute_pagfor, remessa_pagamento_eletronico) VALUES (237, 'BANCO BRADESCO S.A.', 'CNAB 240', 1)",
        "INSERT INTO korva_fin.banco (codigo_banco, nome, leiaute_pagfor, remessa_pagamento_eletronico) VALUES (341, 'ITAU UNIBANCO S.A.', 'CNAB 240', 1)",
        "INSERT INTO korva_fin.banco (codigo_banco, nome, leiaute_pagfor, remessa_pagamento_eletronico) VALUES (356, 'BANCO REAL S.A.', 'CNAB 240', 1)",
        "INSERT INTO korva_fin.banco (codigo_banco, nome, leiaute_pagfor, remessa_pagamento_eletronico) VALUES (399, 'HSBC BANK BRASIL S.A.', 'CNAB 240', 1)",
        "INSERT INTO korva_fin.banco (codigo_banco, nome, leiaute_pagfor, remessa_pagamento_eletronico) VALUES (409, 'UNIBANCO S.A.', 'CNAB 240', 1)",
        "INSERT INTO korva_fin.banco (codigo_banco, nome, leiaute_pagfor, remessa_pagamento_eletronico) VALUES (637, 'BANCO SOFISA S.A.', 'CNAB 240', 1)",
        "INSERT INTO korva_fin.banco (codigo_banco, nome, leiaute_pagfor, remessa_pagamento_eletronico) VALUES (745, 'BANCO CITIBANK S.A.', 'CNAB 240', 1)",
        "INSERT INTO korva_fin.banco (codigo_banco, nome, leiaute_pagfor, remessa_pagamento_eletronico) VALUES (756, 'BANCO COOPERATIVO SICOOB S.A.', 'CNAB 240', 1)",
        "INSERT INTO korva_fin.banco (codigo_banco, nome, leiaute_pagfor, remessa_pagamento_eletronico) VALUES (104, 'CAIXA ECONOMICA FEDERAL', NULL, NULL)",

        // Barcode types with the FEBRABAN layout of a boleto: barcode (TIPO 0) and typed line (TIPO 1).
        "INSERT INTO korva_fin.tipo_codbar VALUES (1, 1, 'BOLETO PADRAO FEBRABAN - BANCO DO BRASIL', 1)",
        "INSERT INTO korva_fin.tipo_codbar VALUES (2, 237, 'BOLETO PADRAO FEBRABAN - BRADESCO', 1)",
        "INSERT INTO korva_fin.tipo_codbar VALUES (3, 341, 'BOLETO PADRAO FEBRABAN - ITAU', 1)",
        "INSERT INTO korva_fin.tipo_codbar VALUES (4, 756, 'BOLETO PADRAO FEBRABAN - SICOOB', 1)",
        "INSERT INTO korva_fin.tipo_codbar VALUES (5, 237, 'BOLETO BRADESCO CARTEIRA 09', 0)",
    };
    // Has to finish before the layout rows are written, because those refer to the type ids
    // inserted here.
    for (const char* r : rows) c.execute(QString::fromUtf8(r));

    // The same field layout for every type: bank, currency, check digit, factor, value, free field.
    struct Campo {
        // Goes into nome_campo and is decoded as Latin-1, so it must stay plain ASCII.
        const char* nome;
        // Decoded as UTF-8, unlike the name, because it may hold accents, as in "Dígito
        // Verificador".
        const char* descricao;
        // Positions count from 1, as in the FEBRABAN layout. One length serves both layouts, so
        // only fields that are unbroken in the typed line fit this struct.
        int posBarra, posLinha, tamanho;
    };
    // In the barcode the five fields cover positions 1 to 19 without a gap: 3 + 1 + 1 + 4 + 10. In
    // the typed line the first two stay at the front while the check digit, factor and value move
    // to the end, positions 33 to 47. The free field is missing here because the typed line splits
    // it.
    const Campo campos[] = {
        {"CODIGO_BANCO", "Banco", 1, 1, 3},
        {"MOEDA", "Moeda", 4, 4, 1},
        {"DIGITO_CODIGO_BARRA", "Dígito Verificador", 5, 33, 1},
        {"FATOR_VENCIMENTO", "Fator de Vencimento", 6, 34, 4},
        {"VALOR_DOCUMENTO", "Valor do Documento", 10, 38, 10},
    };
    // Shared head of the three inserts below, each of which appends its own VALUES list with eight
    // values in this column order. The column tipo holds the layout, 0 or 1, whereas the C++
    // variable tipo goes into id_tipo_codbar.
    const QString campo = QStringLiteral("INSERT INTO korva_fin.config_boleto"
                                         " (sequencial_config_boleto, id_tipo_codbar, tipo, nome_campo, descricao, posicao, tamanho, ordem) VALUES ");
    // Runs on across the types and never restarts, so each row gets its own key. A type takes 14
    // rows: ten for the plain fields, one for the free field in the barcode and three in the typed
    // line. Type 2 therefore starts at 15 and the last id is 70.
    int id = 1;
    // The upper bound repeats the number of tipo_codbar rows above; a sixth type would get no
    // layout until it is raised. Type 5 gets its rows too, although its last column is 0.
    for (int tipo = 1; tipo <= 5; ++tipo) {
        // Restarts for each type, so the numbering of fields is the same in all of them.
        int ordem = 1;
        for (const Campo& f : campos) {
            // The loop value is stored as the layout and also picks the position. The due date
            // factor, for example, gives one row with position 6 for layout 0 and one with
            // position 34 for layout 1, both of length 4.
            for (int layout = 0; layout < 2; ++layout)
                c.execute(campo + QStringLiteral("(:1, :2, :3, :4, :5, :6, :7, :8)"),
                          {id++, tipo, layout, QString::fromLatin1(f.nome), QString::fromUtf8(f.descricao),
                           layout == 0 ? f.posBarra : f.posLinha, f.tamanho, ordem});
            // Advanced only after both layouts are written, so a field has the same number in the
            // barcode and in the typed line. After the five fields it stands at 6, which the free
            // field takes over.
            ++ordem;
        }
        // The free field (nosso número) is positions 20-44 of the barcode; in the typed line
        // it comes in three pieces joined in order.
        c.execute(campo + QStringLiteral("(:1, :2, 0, 'NOSSO_NUMERO', 'Campo Livre', 20, 25, :3)"),
                  {id++, tipo, ordem});
        // Pairs of position and length in the typed line. The lengths 5 + 10 + 10 add up to the 25
        // of the barcode: barcode positions 20-24 are found at 5-9, 25-34 at 11-20 and 35-44 at
        // 22-31. The skipped positions 10, 21 and 32 hold the check digits of the typed line's own
        // blocks, which are not part of the free field.
        const int pedacos[3][2] = {{5, 5}, {11, 10}, {22, 10}};
        // The three rows share one field name and differ in ordem, which runs 6, 7, 8 and is what
        // tells the pieces apart in sequence. The barcode row above used 6 without advancing it,
        // so both layouts begin the free field at the same number.
        for (const auto& p : pedacos)
            c.execute(campo + QStringLiteral("(:1, :2, 1, 'NOSSO_NUMERO', 'Campo Livre', :3, :4, :5)"),
                      {id++, tipo, p[0], p[1], ordem++});
    }

    // The instruction near the end repeats values from earlier rows as literals: form '41' of bank
    // 756, purpose '20', and account 0045678-9 at branch 0123-4 of bank 237, as set on supplier
    // 101. Change them together. Being an INSERT with SELECT, it adds one row for each title
    // numbered '2026/03', or none without an error, and takes its key from a sequence rather than
    // a fixed number. Account and branch codes are quoted so that their leading zeros survive.
    const char* const listas[] = {
        // Banrisul
        "INSERT INTO korva_fin.modalidade_pagamento_banco VALUES (41, '01', 'Crédito em Conta Corrente', 'CC', 1)",
        "INSERT INTO korva_fin.modalidade_pagamento_banco VALUES (41, '03', 'DOC', 'CC', 1)",
        "INSERT INTO korva_fin.modalidade_pagamento_banco VALUES (41, '41', 'TED - Outra Titularidade', 'CC', 1)",
        "INSERT INTO korva_fin.modalidade_pagamento_banco VALUES (41, '45', 'Transferências via PIX', 'PIX', 0)",
        "INSERT INTO korva_fin.modalidade_pagamento_banco VALUES (41, '30', 'Liquidação de Títulos do Próprio Banco', 'TT', 0)",
        "INSERT INTO korva_fin.modalidade_pagamento_banco VALUES (41, '31', 'Pagamento de Títulos de Outros Bancos', 'TT', 0)",
        "INSERT INTO korva_fin.modalidade_pagamento_banco VALUES (41, '11', 'Pagamento de Contas e Tributos com Código de Barras', 'CB', 0)",
        "INSERT INTO korva_fin.modalidade_pagamento_banco VALUES (41, '16', 'Tributo - DARF Normal', 'TR', 0)",
        // Sofisa
        "INSERT INTO korva_fin.modalidade_pagamento_banco VALUES (637, '01', 'Crédito em Conta Corrente', 'CC', 1)",
        "INSERT INTO korva_fin.modalidade_pagamento_banco VALUES (637, '03', 'DOC/TED', 'CC', 1)",
        "INSERT INTO korva_fin.modalidade_pagamento_banco VALUES (637, '31', 'Pagamento de Títulos de Outros Bancos', 'TT', 0)",
        "INSERT INTO korva_fin.modalidade_pagamento_banco VALUES (637, '11', 'Pagamento de Contas e Tributos com Código de Barras', 'CB', 0)",
        "INSERT INTO korva_fin.modalidade_pagamento_banco VALUES (637, '17', 'Tributo - GPS', 'TR', 0)",
        "INSERT INTO korva_fin.modalidade_pagamento_banco VALUES (637, '45', 'Pix Transferência', 'PIX', 0)",
        "INSERT INTO korva_fin.modalidade_pagamento_banco VALUES (637, '47', 'Pix QR-Code', 'PIX', 0)",
        // Sicoob
        "INSERT INTO korva_fin.modalidade_pagamento_banco VALUES (756, '01', 'Crédito em Conta Corrente', 'CC', 1)",
        "INSERT INTO korva_fin.modalidade_pagamento_banco VALUES (756, '41', 'TED - Outra Titularidade', 'CC', 1)",
        "INSERT INTO korva_fin.modalidade_pagamento_banco VALUES (756, '30', 'Liquidação de Títulos do Próprio Banco', 'TT', 0)",
        "INSERT INTO korva_fin.modalidade_pagamento_banco VALUES (756, '31', 'Pagamento de Títulos de Outros Bancos', 'TT', 0)",
        "INSERT INTO korva_fin.modalidade_pagamento_banco VALUES (756, '11', 'Pagamento de Contas e Tributos com Código de Barras', 'CB', 0)",
        "INSERT INTO korva_fin.modalidade_pagamento_banco VALUES (756, '16', 'Tributo - DARF Normal', 'TR', 0)",
        "INSERT INTO korva_fin.finalidade_doc_pagto VALUES (41, '01', 'Crédito em Conta Corrente')",
        "INSERT INTO korva_fin.finalidade_doc_pagto VALUES (41, '20', 'Pagamento a Fornecedores')",
        "INSERT INTO korva_fin.finalidade_doc_pagto VALUES (637, '20', 'Pagamento a Fornecedores')",
        "INSERT INTO korva_fin.finalidade_doc_pagto VALUES (756, '20', 'Pagamento a Fornecedores')",
        "INSERT INTO korva_fin.finalidade_doc_pagto VALUES (756, '3', 'Pagamento de Duplicatas/Títulos')",
        "INSERT INTO korva_fin.comp_tipo_servico_pagto VALUES (41, '01', 'Crédito em Conta')",
        "INSERT INTO korva_fin.comp_tipo_servico_pagto VALUES (637, '01', 'Crédito em Conta')",
        "INSERT INTO korva_fin.comp_tipo_servico_pagto VALUES (756, '01', 'Crédito em Conta')",
        "INSERT INTO korva_fin.finalidade_ted_pagto VALUES (41, '5', 'Pagamento a Fornecedores')",
        "INSERT INTO korva_fin.finalidade_ted_pagto VALUES (637, '5', 'Pagamento a Fornecedores')",
        "INSERT INTO korva_fin.finalidade_ted_pagto VALUES (756, '5', 'Pagamento a Fornecedores')",

        // Suppliers' accounts (leading zeros kept) and PIX keys.
        "UPDATE korva_mat.fornecedor SET codigo_banco = 237, codigo_agencia = '0123', digito_agencia = '4',"
        " conta_corrente_fornecedor = '0045678', digito_conta_corrente = '9', tipo_conta = '1',"
        " tipo_chave = '02', chave_pix = 'Financeiro@BoaEsperanca.com.br' WHERE codigo_fornecedor = 101",
        "UPDATE korva_mat.fornecedor SET tipo_chave = '03', chave_pix = '33444555000172', tipo_conta = '1'"
        " WHERE codigo_fornecedor = 102",
        "INSERT INTO korva_fin.conta_corrente_entidade (id_conta_corrente_entidade, id_entidade, codigo_banco, codigo_agencia,"
        " digito_agencia, conta_corrente, digito_conta, ativa) VALUES (1, 6, 756, '0001', NULL, '00098765', '0', 1)",
        "INSERT INTO korva_fin.conta_corrente_entidade (id_conta_corrente_entidade, id_entidade, codigo_banco, codigo_agencia,"
        " digito_agencia, conta_corrente, digito_conta, ativa) VALUES (2, 6, 1, '3456', '7', '12345', '8', 0)",

        "INSERT INTO korva_rh.parametro_pagamento_inss VALUES (1, 2100, 'Empresas em Geral CNPJ')",
        "INSERT INTO korva_rh.parametro_pagamento_inss VALUES (2, 2631,"
        " 'Contribuição retida sobre a NF/Fatura da Empresa Prestadora de Serviço CNPJ')",
        "INSERT INTO korva_rh.parametro_pagamento_inss VALUES (3, 1007,"
        " 'Contribuinte Individual - Recolhimento Mensal - NIT/PIS/PASEP')",

        // One instruction of the open title: a TED through Sicoob to the supplier's Bradesco account.
        "INSERT INTO korva_fin.titulo_pagar_modalidade (id_titulo_pagar_modalidade, sequencial_titulo_pagar, valor,"
        " codigo_banco_modalidade, modalidade_pagamento, descricao_modalidade, codigo_banco_fornecedor,"
        " codigo_agencia_fornecedor, digito_agencia_fornecedor, conta_corrente_fornecedor, digito_conta_fornecedor,"
        " tipo_conta, razao_social_favorecido, tipo_pessoa_favorecido, cnpj_cpf_favorecido, finalidade_doc,"
        " codigo_compensacao, codigo_indice, codigo_empresa_local)"
        " SELECT korva_fin.sq_titulo_pagar_modalidade.NEXTVAL, sequencial_titulo_pagar, valor, 756, '41',"
        " 'TED - Outra Titularidade', 237, '0123', '4', '0045678', '9', '1', 'AGROPECUARIA BOA ESPERANCA LTDA', 'J',"
        " '11222333000181', '20', '018', 1, codigo_empresa FROM korva_fin.titulo_pagar WHERE numero_titulo = '2026/03'",

        // The barcode reader of the office workstation.
        "INSERT INTO korva_pcp.parametro_balanca VALUES (1, 'FINANCEIRO01', '/dev/ttyUSB0', 9600, 8, 1, 'Nenhum', 'Nenhum')",
    };
    // The descriptions here contain accents, so the source must be kept in UTF-8 for fromUtf8 to
    // read them correctly.
    for (const char* r : listas) c.execute(QString::fromUtf8(r));
}

} // namespace bizdb::demo
