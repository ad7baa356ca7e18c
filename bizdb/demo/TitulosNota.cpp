#include "bizdb/demo/Demo.h"

namespace bizdb::demo {

// What the titles of an invoice read: the default species of both companies, withheld-tax
// kinds (IRRF and INSS withheld, the company's own ISS), supplier 101's expense account,
// the carrier's 30/70 instalment rule for its freight titles, and what the cost lines of a
// title check (commitments by cost object, the employees' objects, history texts).
void titulosNota(platform::db::Connection& c)
{
    const char* const rows[] = {
        "UPDATE korva_mat.parametro_materiais SET sequencial_especie_default = 1, complemento_titulo = 0",
        "INSERT INTO korva_mat.parametro_materiais (codigo_empresa, sequencial_especie_default, complemento_titulo)"
        " SELECT e.codigo_empresa, 1, 0 FROM korva_fis.empresa e WHERE NOT EXISTS"
        " (SELECT 1 FROM korva_mat.parametro_materiais m WHERE m.codigo_empresa = e.codigo_empresa)",
        "UPDATE korva_mat.categoria_nota_entrada SET sequencial_especie_titulo = 1 WHERE eh_frete = 1",
        "UPDATE korva_mat.fornecedor SET codigo_empenho = '3101' WHERE codigo_fornecedor = 101",
        "INSERT INTO korva_fis.tipo_imposto (codigo_tipo_imposto, descricao, retencao_fonte, gera_titulo_pagar,"
        " considera_valor_financeiro) VALUES (11, 'IRRF RETIDO', 1, 0, 0)",
        "INSERT INTO korva_fis.tipo_imposto (codigo_tipo_imposto, descricao, retencao_fonte, gera_titulo_pagar,"
        " considera_valor_financeiro) VALUES (12, 'INSS RETIDO', 1, 1, 1)",
        "INSERT INTO korva_fis.tipo_imposto (codigo_tipo_imposto, descricao, retencao_fonte, gera_titulo_pagar,"
        " considera_valor_financeiro) VALUES (13, 'ISS PROPRIO', 0, 0, 0)",
        "UPDATE korva_ven.transportadora SET id_transp_parametros_regras = 1, criterio_aprovacao_parcelas = 'T'"
        " WHERE sequencial_transportadora = 1",
        "INSERT INTO korva_ven.transp_parametros_parcelas (id_transp_parametros_regras, numero, percentual, dias_vencimento)"
        " VALUES (1, 1, 30, 15)",
        "INSERT INTO korva_ven.transp_parametros_parcelas (id_transp_parametros_regras, numero, percentual, dias_vencimento)"
        " VALUES (1, 2, 70, 45)",
        "INSERT INTO korva_ven.tipo_entidade (id_tipo_entidade, codigo_tipo_entidade, descricao) VALUES (1, 1, 'CLIENTE')",
        "INSERT INTO korva_ven.tipo_entidade (id_tipo_entidade, codigo_tipo_entidade, descricao) VALUES (3, 3, 'FORNECEDOR')",
        "INSERT INTO korva_ven.relacionamento_entidade (id_entidade, id_tipo_entidade) VALUES (7, 1)",
        // Cost lines: commitment 3101 of company 1 on the slaughter line and on maintenance,
        // the objects of KORVA and OPERADOR, the expense group, two history texts.
        "INSERT INTO korva_ger.grupo_empenho (codigo_grupo_empenho, descricao, tipo) VALUES (1, 'DESPESAS OPERACIONAIS', 'D')",
        "UPDATE korva_ger.empenho SET codigo_grupo_empenho = 1",
        "INSERT INTO korva_ger.empenho_conta (codigo_empenho, codigo_empresa, codigo_objeto_custo) VALUES ('3101', 1, 10)",
        "INSERT INTO korva_ger.empenho_conta (codigo_empenho, codigo_empresa, codigo_objeto_custo, codigo_conta_contabil)"
        " VALUES ('3101', 1, 11, 3101)",
        "INSERT INTO korva_ger.objeto_custo_funcionario (codigo_objeto_custo, codigo_funcionario) VALUES (10, 1)",
        "INSERT INTO korva_ger.objeto_custo_funcionario (codigo_objeto_custo, codigo_funcionario) VALUES (11, 1)",
        "INSERT INTO korva_ger.objeto_custo_funcionario (codigo_objeto_custo, codigo_funcionario) VALUES (10, 2)",
        "INSERT INTO korva_fis.historico (id_historico, codigo_historico, descricao) VALUES (1, 100, 'PAGAMENTO DE FORNECEDOR')",
        "INSERT INTO korva_fis.historico (id_historico, codigo_historico, descricao) VALUES (2, 200, 'ADIANTAMENTO A FORNECEDOR')",
    };
    for (const char* r : rows)
        c.execute(QString::fromUtf8(r));
}

} // namespace bizdb::demo
