// The demo database of a first run: two companies of a meat-packing group, the schema owner
// and one office user, settings and parameters. Later issues add their demo rows here.
#include "bizdb/BizDb.h"

#include <QFile>

namespace bizdb {

using platform::db::Connection;
using platform::db::Error;

namespace {

void demoRows(Connection& c)
{
    const char* const rows[] = {
        "INSERT INTO korva_fis.pais (codigo_pais, nome, sigla) VALUES (1058, 'BRASIL', 'BR')",
        "INSERT INTO korva_fis.pais (codigo_pais, nome, sigla) VALUES (5860, 'PARAGUAI', 'PY')",
        "INSERT INTO korva_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, inscricao_estadual, uf, cidade,"
        " codigo_pais, ramo_atividade) VALUES (1, 'FRIGORIFICO VALE VERDE LTDA', 'VALE VERDE', '12.345.678/0001-95',"
        " '123456789', 'MS', 'CAMPO GRANDE', 1058, 'ABATE DE BOVINOS')",
        "INSERT INTO korva_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, inscricao_estadual, uf, cidade,"
        " codigo_pais, ramo_atividade) VALUES (2, 'VALE VERDE CARNES E DERIVADOS S/A', 'VV CARNES', '98.765.432/0001-98',"
        " '987654321', 'MT', 'CUIABA', 1058, 'COMERCIO DE CARNES')",
        "INSERT INTO korva_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, diferimento) VALUES ('00', 'TRIBUTADA INTEGRALMENTE', 0)",
        "INSERT INTO korva_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, diferimento) VALUES ('20', 'COM REDUÇÃO DE BASE DE CÁLCULO', 0)",
        "INSERT INTO korva_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, diferimento) VALUES ('51', 'DIFERIMENTO', 1)",
        "INSERT INTO korva_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, diferimento) VALUES ('90', 'OUTRAS', 0)",
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, uf, cidade, ativa) VALUES"
        " (1, 'ADMINISTRADOR DO SISTEMA', 'F', '52998224725', 'MS', 'CAMPO GRANDE', 1)",
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, uf, cidade, ativa) VALUES"
        " (2, 'MARIA APARECIDA DOS SANTOS', 'F', '11144477735', 'MS', 'CAMPO GRANDE', 1)",
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, uf, cidade, ativa) VALUES"
        " (3, 'AGROPECUARIA BOA ESPERANCA LTDA', 'J', '11222333000181', 'MS', 'DOURADOS', 1)",
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, uf, cidade, ativa) VALUES"
        " (4, 'TRANSPORTES RIO PARDO LTDA', 'J', '45723174000110', 'MS', 'RIO BRILHANTE', 0)",
        "INSERT INTO korva_rh.funcionario (codigo_funcionario, nome, username, id_entidade, codigo_empresa, ativo,"
        " cte_permitir_faturar, permite_cliente_dev_romaneio, permite_excluir_distrib_fin, alterar_distribuicao)"
        " VALUES (1, 'ADMINISTRADOR DO SISTEMA', 'KORVA', 1, 1, 1, 1, 1, 1, 1)",
        "INSERT INTO korva_rh.funcionario (codigo_funcionario, nome, username, id_entidade, codigo_empresa, ativo,"
        " cte_permitir_faturar, permite_cliente_dev_romaneio, permite_excluir_distrib_fin, alterar_distribuicao)"
        " VALUES (2, 'MARIA APARECIDA DOS SANTOS', 'OPERADOR', 2, 1, 1, NULL, 0, 0, 1)",
        "INSERT INTO korva.usuario_empresa (username, codigo_empresa) VALUES ('OPERADOR', 1)",
        "INSERT INTO korva.permissao_janela (username, janela, no_insert, no_update, no_delete) VALUES"
        " ('OPERADOR', 'TF_Nota_Entrada_Novo', 0, 0, 1)",
        "INSERT INTO korva.config_korva (ativa_log_auditoria, inicio_imposto_entrada_auto, ativa_nota_entrada_unificada,"
        " plano_contas_unificado, utiliza_fechamento_fin_frete) VALUES (0, TO_DATE('01/01/2024','DD/MM/YYYY'), 1, 1, 0)",
        "INSERT INTO korva.parameters (name, value) VALUES ('Vale Verde Demonstração', NULL)",
        "INSERT INTO korva.mensagem_erro (id_mensagem, texto_original, mensagem) VALUES"
        " (1, 'UNIQUE constraint failed', 'Registro já cadastrado.')",
        "INSERT INTO korva.mensagem_erro (id_mensagem, texto_original, mensagem) VALUES"
        " (2, 'FOREIGN KEY constraint failed', 'O registro está sendo usado em outro cadastro.')",
        "INSERT INTO korva.mensagem_erro (id_mensagem, texto_original, mensagem) VALUES"
        " (3, 'ORA-01722', 'Valor numérico inválido.')",
        "INSERT INTO korva_mat.natureza_operacao (codigo_natureza_operacao, descricao, tipo_natureza, cfop,"
        " operacao_st_dief, operacao_st_dief_sem) VALUES (1101, 'COMPRA PARA INDUSTRIALIZACAO', 1, '1101', '101', '100')",
        "INSERT INTO korva_mat.natureza_operacao (codigo_natureza_operacao, descricao, tipo_natureza, cfop,"
        " operacao_st_dief, operacao_st_dief_sem) VALUES (1403, 'COMPRA PARA COMERCIALIZACAO COM ST', 2, '1403', '141', '140')",
        "INSERT INTO korva_mat.integracao_api (id_integracao_api, nome, url, ativa) VALUES"
        " (korva_mat.sq_integracao_api.NEXTVAL, 'GERENCIADOR DFE', 'http://127.0.0.1:8085/dfe', 1)",
        "INSERT INTO korva_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure,"
        " metodo, endpoint) VALUES (korva_mat.sq_integracao_recurso.NEXTVAL, korva_mat.sq_integracao_api.CURRVAL,"
        " 'IMPORTAR_XML', 'KORVA_MAT.PKG_NOTA_ENTRADA.IMPORTAR_XML', 'POST', '/importar')",
        "INSERT INTO korva_fin.homologacao_boleto (id_especie_cobranca, sequencial_conta_corrente, versao_patch, homologado,"
        " chave_boleto) VALUES (1, 1, '2.4.0', 1, 'VV-001')",
    };
    for (const char* r : rows) c.execute(QString::fromUtf8(r));
}

} // namespace

void createDemoDatabase(const QString& path, const DemoLogins& logins)
{
    if (logins.korvaPassword.isEmpty() || logins.operadorPassword.isEmpty() || logins.rolePassword.isEmpty())
        throw Error(QStringLiteral("As senhas do banco de demonstração não foram configuradas"));
    if (QFile::exists(path)) throw Error(QStringLiteral("O banco de dados %1 já existe").arg(path));
    auto conn = create(path);
    conn->startTransaction();
    try {
        demoRows(*conn);
        createUser(*conn, QStringLiteral("KORVA"), 1, logins.korvaPassword);
        createUser(*conn, QStringLiteral("OPERADOR"), 2, logins.operadorPassword);
        conn->setRolePassword(QStringLiteral("KORVA_USER"), logins.rolePassword);
        conn->commit();
    } catch (...) {
        conn->rollback();
        throw;
    }
}

} // namespace bizdb
