#include "bizdb/demo/Demo.h"

namespace bizdb::demo {

// Contracts of the payable titles: the cattle supplier's yearly supply contract (type
// "FO"), a packaging contract of another supplier, a freight contract whose type pays the
// carrier and names no supplier of its own, and a lease contract of a type titles may not
// name ("LO").
void titulosPagarCabecalho(platform::db::Connection& c)
{
    const char* const rows[] = {
        "INSERT INTO korva_fin.tipo_contrato (id_tipo_contrato, descricao, tipo) VALUES (1, 'FORNECIMENTO', 'FO')",
        "INSERT INTO korva_fin.tipo_contrato (id_tipo_contrato, descricao, tipo, codigo_fornecedor_tit) VALUES (2, 'DESPESA DE FRETE', 'DP', 104)",
        "INSERT INTO korva_fin.tipo_contrato (id_tipo_contrato, descricao, tipo) VALUES (3, 'LOCACAO', 'LO')",
        "UPDATE korva_fin.contrato SET data_emissao = TRUNC(SYSDATE) - 60, data_vencimento = TRUNC(SYSDATE) + 305, valor = 15000"
        " WHERE id_contrato = 1",
        "INSERT INTO korva_fin.contrato (id_contrato, codigo_empresa, codigo_fornecedor, descricao, tipo_contrato, data_emissao,"
        " data_vencimento, valor) VALUES (2, 1, 102, 'CAIXAS DE PAPELAO 2026', 1, TRUNC(SYSDATE) - 10, TRUNC(SYSDATE) + 355, 4800)",
        "INSERT INTO korva_fin.contrato (id_contrato, codigo_empresa, codigo_fornecedor, descricao, tipo_contrato, data_emissao,"
        " data_vencimento, valor) VALUES (3, 1, NULL, 'FRETES DE GADO EM PE', 2, TRUNC(SYSDATE) - 30, TRUNC(SYSDATE) + 335, 9000)",
        "INSERT INTO korva_fin.contrato (id_contrato, codigo_empresa, codigo_fornecedor, descricao, tipo_contrato, data_emissao,"
        " data_vencimento, valor) VALUES (4, 1, 101, 'LOCACAO DE PASTO', 3, TRUNC(SYSDATE) - 30, TRUNC(SYSDATE) + 335, 3000)",
    };
    for (const char* sql : rows) c.execute(QString::fromUtf8(sql));
}

} // namespace bizdb::demo
