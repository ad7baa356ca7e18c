#include "bizdb/demo/Demo.h"

namespace bizdb::demo {

// Contracts of the payable titles: the cattle supplier's yearly supply contract (type
// "FO"), a packaging contract of another supplier, a freight contract whose type pays the
// carrier and names no supplier of its own, and a lease contract of a type titles may not
// name ("LO"); two enrolments of the academic titles (origin "C", shown with the setting
// utiliza_academico = 1), one at each company.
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
        "INSERT INTO korva_acad.curso (id_curso, descricao, codigo_empresa) VALUES (1, 'TECNICO EM AGROPECUARIA', 1)",
        "INSERT INTO korva_acad.curso (id_curso, descricao, codigo_empresa) VALUES (2, 'BOAS PRATICAS DE ABATE', 2)",
        "INSERT INTO korva_acad.serie (id_serie, id_curso, descricao) VALUES (1, 1, '1o ANO')",
        "INSERT INTO korva_acad.serie (id_serie, id_curso, descricao) VALUES (2, 2, 'MODULO UNICO')",
        "INSERT INTO korva_acad.aluno (codigo_aluno, nome) VALUES (1, 'MARIA APARECIDA DOS SANTOS')",
        "INSERT INTO korva_acad.aluno (codigo_aluno, nome) VALUES (2, 'JOSE CARLOS PEREIRA')",
        "INSERT INTO korva_acad.matricula (id_matricula, id_serie, codigo_aluno, ano, situacao) VALUES (1, 1, 1, 2026, 'ATIVA')",
        "INSERT INTO korva_acad.matricula (id_matricula, id_serie, codigo_aluno, ano, situacao) VALUES (2, 2, 2, 2026, 'ATIVA')",
    };
    for (const char* sql : rows) c.execute(QString::fromUtf8(sql));
}

} // namespace bizdb::demo
