// Demo rows of the invoice editor: the defaults of the document models, the flags of the
// entry categories (a return the company issues itself, a category that locks the values,
// a category of an energy bill), the operation codes of entries by state, the accounts of
// the unified chart with their cost objects, the entities' countries and a supplier that
// shares its CNPJ with another one, the product receptions of a category that asks for
// them, so that a new user can open "Novo", pick a supplier, a
// category and a model and save the header.
#include "bizdb/demo/Demo.h"

namespace bizdb::demo {

using platform::db::Connection;

// Fills the database with demo rows for the invoice editor by running one fixed list of SQL
// statements, in list order, on the caller's connection. The list mixes updates of rows that must
// already exist with inserts that use fixed keys, and it reads nothing back. An update whose WHERE
// matches nothing changes nothing and raises no SQL error, so the base demo rows have to be loaded
// first. The same goes for entity 3 and cost object 10, which are referred to but not inserted
// here. Nothing here opens or commits a transaction, so that stays with the caller.
void notaEntradaEditor(Connection& c)
{
    // Order matters. The updates without WHERE touch whatever rows exist at that moment, so they
    // stand before the inserts of the same table: run later, the one on categoria_nota_entrada
    // would turn livro_fiscal of categories 8 and 9 from 0 to 1, and the one on entidade would
    // overwrite country 5860 and type 'E' of entity 8 with 55 and 'J'. Parents also precede the
    // rows that name them: document model 4 before category 8, entities 8 and 9 before suppliers
    // 105 and 106, cost object 11 and account 3102 before their link.
    const char* const rows[] = {
        "UPDATE korva_fis.modelo_documento_efd SET especie_padrao = 'NFE', serie_padrao = '1', formato_serie = NULL"
        " WHERE codigo_modelo_documento = '55'",
        "UPDATE korva_fis.modelo_documento_efd SET especie_padrao = 'CTE', serie_padrao = '1', formato_serie = '000'"
        " WHERE codigo_modelo_documento = '57'",
        "UPDATE korva_fis.modelo_documento_efd SET especie_padrao = 'NF', serie_padrao = NULL WHERE codigo_modelo_documento = '01'",
        "INSERT INTO korva_fis.modelo_documento_efd (id_modelo_documento_efd, codigo_modelo_documento, descricao, eletronico,"
        " especie_padrao, serie_padrao) VALUES (4, '06', 'NOTA FISCAL/CONTA DE ENERGIA ELETRICA', 0, 'NFEE', '1')",
        "UPDATE korva_mat.categoria_nota_entrada SET livro_fiscal = 1, conta_debito = 1, obrigatorio_ordem_compra = 0",
        "UPDATE korva_mat.categoria_nota_entrada SET solicitar_boletim_ocorrencia = 1, relacionar_documentos = 1"
        " WHERE sequencial_categoria_entrada = 4",
        "UPDATE korva_mat.categoria_nota_entrada SET tipo_frete = 'C' WHERE sequencial_categoria_entrada = 3",
        "INSERT INTO korva_mat.categoria_nota_entrada (sequencial_categoria_entrada, nome_categoria, ativa, devolucao,"
        " nota_complemento, imprime_nota_devolucao, id_modelo_documento_efd, livro_fiscal, conta_debito)"
        " VALUES (6, 'DEVOLUCAO DE VENDA EMITIDA PELA EMPRESA', 1, 1, 0, 1, 1, 1, 0)",
        "INSERT INTO korva_mat.categoria_nota_entrada (sequencial_categoria_entrada, nome_categoria, ativa, devolucao,"
        " nota_complemento, id_modelo_documento_efd, livro_fiscal, conta_debito, credito_icms_ativo_permanente,"
        " informar_equipamento_item) VALUES (7, 'CREDITO DE ICMS DO ATIVO PERMANENTE', 1, 0, 0, 3, 1, 0, 1, 1)",
        "INSERT INTO korva_mat.categoria_nota_entrada (sequencial_categoria_entrada, nome_categoria, ativa, devolucao,"
        " nota_complemento, id_modelo_documento_efd, livro_fiscal, conta_debito, contrato_despesa)"
        " VALUES (8, 'CONTA DE ENERGIA ELETRICA', 1, 0, 0, 4, 0, 1, 1)",
        "INSERT INTO korva_mat.categoria_nota_entrada (sequencial_categoria_entrada, nome_categoria, ativa, devolucao,"
        " nota_complemento, id_modelo_documento_efd, livro_fiscal, conta_debito) VALUES (9, 'CATEGORIA DESATIVADA', 0, 0, 0, 1, 0, 0)",
        "UPDATE korva_ven.parametros SET serie_materia_prima = '2', especie_materia_prima = 'NFE', controla_numeracao_nota = 0,"
        " especie_devolucao_saida = 'NFE', serie_devolucao_saida = '3', serie_nfe_ent_produtor_rural = '920',"
        " especie_nfe_ent_produtor_rural = 'NFP'",
        "UPDATE korva_mat.natureza_operacao SET nome = descricao",
        "INSERT INTO korva_mat.natureza_operacao (codigo_natureza_operacao, descricao, nome, tipo_natureza, operacao, cfop)"
        " VALUES (1102, 'COMPRA PARA COMERCIALIZACAO', 'COMPRA PARA COMERCIALIZACAO', 'DE', 'E', '1102')",
        "INSERT INTO korva_mat.natureza_operacao (codigo_natureza_operacao, descricao, nome, tipo_natureza, operacao, cfop)"
        " VALUES (2102, 'COMPRA PARA COMERCIALIZACAO DE OUTRO ESTADO', 'COMPRA PARA COMERCIALIZACAO DE OUTRO ESTADO', 'FE', 'E',"
        " '2102')",
        "INSERT INTO korva_mat.natureza_operacao (codigo_natureza_operacao, descricao, nome, tipo_natureza, operacao, cfop)"
        " VALUES (3102, 'COMPRA PARA COMERCIALIZACAO DO EXTERIOR', 'COMPRA PARA COMERCIALIZACAO DO EXTERIOR', 'EI', 'E', '3102')",
        "INSERT INTO korva_mat.natureza_operacao (codigo_natureza_operacao, descricao, nome, tipo_natureza, operacao, cfop)"
        " VALUES (5102, 'VENDA DE MERCADORIA', 'VENDA DE MERCADORIA', 'DE', 'S', '5102')",
        "UPDATE korva_ven.entidade SET codigo_pais = 55, tipo_entidade = tipo_pessoa",
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, uf, cidade, ativa, codigo_pais, tipo_entidade)"
        " VALUES (8, 'FRIGORIFICO DEL CHACO S.A.', 'J', NULL, 'EX', 'ASUNCION', 1, 5860, 'E')",
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, uf, cidade, ativa, codigo_pais, tipo_entidade)"
        " VALUES (9, 'AGROPECUARIA BOA ESPERANCA LTDA - FILIAL', 'J', '11222333000181', 'MT', 'CUIABA', 1, 55, 'J')",
        "INSERT INTO korva_mat.fornecedor (codigo_fornecedor, razao_social, cgc, uf, id_entidade, situacao) VALUES"
        " (105, 'FRIGORIFICO DEL CHACO S.A.', NULL, 'EX', 8, 'A')",
        "INSERT INTO korva_mat.fornecedor (codigo_fornecedor, razao_social, cgc, uf, id_entidade, situacao) VALUES"
        " (106, 'AGROPECUARIA BOA ESPERANCA LTDA - FILIAL', '11.222.333/0001-81', 'MT', 9, 'A')",
        "INSERT INTO korva_mat.parametro_materiais (codigo_empresa, codigo_tipo_ligacao, codigo_grupo_tensao) VALUES (1, 1, 1)",
        "INSERT INTO korva_ger.grupo_workflow (id_grupo_workflow, id_tabela_base, descricao, ativo)"
        " VALUES (1, 1, 'APROVACAO DE DIVERGENCIAS', 0)",
        "INSERT INTO korva_fis.filial (codigo_empresa, codigo_empresa_filial) VALUES (1, 2)",
        "INSERT INTO korva_ger.empenho (codigo_empenho, descricao, ativo, tipo_empenho_financeiro) VALUES"
        " ('4203', 'DESPESAS ADMINISTRATIVAS', 1, 1)",
        "INSERT INTO korva_ger.empenho (codigo_empenho, descricao, ativo, tipo_empenho_financeiro) VALUES"
        " ('3102', 'CUSTOS DE PRODUCAO', 1, 1)",
        // Accounts that an invoice may not take: one switched off, one closed to the financial side.
        "INSERT INTO korva_ger.empenho (codigo_empenho, descricao, ativo, tipo_empenho_financeiro) VALUES"
        " ('9901', 'ANTIGA CONTA DE FRETES', 0, 1)",
        "INSERT INTO korva_ger.empenho (codigo_empenho, descricao, ativo, tipo_empenho_financeiro) VALUES"
        " ('9902', 'PROVISAO CONTABIL', 1, 0)",
        "INSERT INTO korva_ger.objeto_custo (codigo_objeto_custo, descricao, ativo) VALUES (11, 'MANUTENCAO INDUSTRIAL', 1)",
        "INSERT INTO korva_ger.objeto_custo (codigo_objeto_custo, descricao, ativo) VALUES (12, 'ANTIGA GRAXARIA', 0)",
        "INSERT INTO korva_fis.conta_contabil (codigo_empresa, conta, descricao, possui_centro_custo)"
        " VALUES (1, '3101', 'COMPRA DE BOVINOS', 1)",
        "INSERT INTO korva_fis.conta_contabil_objeto_custo (codigo_empresa, conta, codigo_objeto_custo) VALUES (1, '3101', 10)",
        "INSERT INTO korva_fis.conta_contabil (codigo_empresa, conta, descricao, possui_centro_custo)"
        " VALUES (1, '3102', 'CUSTOS DE PRODUCAO', 1)",
        "INSERT INTO korva_fis.conta_contabil (codigo_empresa, conta, descricao, possui_centro_custo)"
        " VALUES (1, '3102.01', 'EMBALAGENS', 1)",
        "INSERT INTO korva_fis.conta_contabil_objeto_custo (codigo_empresa, conta, codigo_objeto_custo) VALUES (1, '3102', 10)",
        "INSERT INTO korva_fis.conta_contabil_objeto_custo (codigo_empresa, conta, codigo_objeto_custo) VALUES (1, '3102', 11)",
        "INSERT INTO korva_fis.conta_contabil (codigo_empresa, conta, descricao, possui_centro_custo)"
        " VALUES (1, '4203', 'DESPESAS ADMINISTRATIVAS', 0)",
        // Cattle bought at the gate: the category asks for the product reception; the
        // receptions of Agropecuária Boa Esperança at company 1 whose invoices are still to be
        // entered (4501, 4502), and one of company 2 that company 1 never offers.
        "INSERT INTO korva_mat.categoria_nota_entrada (sequencial_categoria_entrada, nome_categoria, ativa, devolucao,"
        " nota_complemento, id_modelo_documento_efd, livro_fiscal, conta_debito, solicita_numero_recepcao)"
        " VALUES (10, 'COMPRA DE BOVINOS COM RECEPCAO', 1, 0, 0, 1, 1, 0, 1)",
        "INSERT INTO korva_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, numero_nota_entrada, serie, id_entidade,"
        " tipo_documento, data_recepcao, numero_romaneio) VALUES (501, 1, 4501, '1', 3, 'N', TRUNC(SYSDATE) - 1, 'R-2026-0501')",
        "INSERT INTO korva_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, numero_nota_entrada, serie, id_entidade,"
        " tipo_documento, data_recepcao, numero_romaneio) VALUES (502, 1, 4502, '1', 3, 'N', TRUNC(SYSDATE), 'R-2026-0502')",
        "INSERT INTO korva_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, numero_nota_entrada, serie, id_entidade,"
        " tipo_documento, data_recepcao, numero_romaneio) VALUES (503, 2, 4503, '1', 3, 'N', TRUNC(SYSDATE), 'R-2026-0503')",
    };
    // One statement per call, in array order. The loop takes its length from the array, so a new
    // row needs no count, but it does need its trailing comma: neighbouring literals are joined by
    // the compiler, and a lost comma would fuse two statements into one invalid text. For the same
    // reason the continuation pieces begin with a space. The keys are fixed numbers, so a second
    // run on the same database would try to add the same rows again. Only the reception dates
    // move, because TRUNC(SYSDATE) - 1 gives midnight of the day before the run.
    for (const char* r : rows)
        c.execute(QString::fromUtf8(r));
}

} // namespace bizdb::demo
