// The demo's supervisor: an office user who may do everything in the incoming-invoice
// list of both companies, so that a new user can try every button
// (korva-host with the installation setting USER_NAME=SUPERVISOR).
#include "bizdb/demo/Demo.h"

#include "bizdb/BizDb.h"

namespace bizdb::demo {

void supervisor(platform::db::Connection& c, const platform::db::PasswordDigest& digest)
{
    const char* const rows[] = {
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, uf, cidade, ativa) VALUES"
        " (90, 'JOAO CARLOS PEREIRA', 'F', '39053344705', 'MS', 'CAMPO GRANDE', 1)",
        "INSERT INTO korva_rh.funcionario (codigo_funcionario, nome, username, id_entidade, codigo_empresa, ativo,"
        " cte_permitir_faturar, permite_cliente_dev_romaneio, permite_excluir_distrib_fin, alterar_distribuicao)"
        " VALUES (90, 'JOAO CARLOS PEREIRA', 'SUPERVISOR', 90, 1, 1, 1, 1, 1, 1)",
        "INSERT INTO korva.usuario_empresa (username, codigo_empresa) VALUES ('SUPERVISOR', 1)",
        "INSERT INTO korva.usuario_empresa (username, codigo_empresa) VALUES ('SUPERVISOR', 2)",
        "INSERT INTO korva.permissao_janela (username, janela, no_insert, no_update, no_delete) VALUES"
        " ('SUPERVISOR', 'TF_Nota_Entrada_Novo', 0, 0, 0)",
    };
    for (const char* r : rows) c.execute(QString::fromUtf8(r));
    createUser(c, QStringLiteral("SUPERVISOR"), 3, digest);
}

} // namespace bizdb::demo
