// Demo rows of the item editor: units, warehouses with the stock rows that open the
// materials in them (one closed), the materials' names, default warehouses and suppliers'
// codes, a blocked material, and the categories' credit flags.
//
// Roads: invoice 4103 (packaging, Embalagens Pantanal, company 1) finds every rule for the
// boxes 1002; invoice 4100 (cattle category) finds no ICMS nor PIS/COFINS rule for the salt
// 1003, so the rule-not-found window lists them; material 1004 is blocked; the salt is
// closed in the packaging warehouse 3.
#include "bizdb/demo/Demo.h"

namespace bizdb::demo {

void itemEntradaEditor(platform::db::Connection& c)
{
    static const char* const rows[] = {
        "INSERT INTO korva_mat.unidade_medida VALUES ('KG', 'QUILOGRAMA')",
        "INSERT INTO korva_mat.unidade_medida VALUES ('CB', 'CABECA')",
        "INSERT INTO korva_mat.unidade_medida VALUES ('UN', 'UNIDADE')",
        "INSERT INTO korva_mat.unidade_medida VALUES ('PCT', 'PACOTE COM 25')",
        "INSERT INTO korva_mat.unidade_medida VALUES ('SC', 'SACO DE 30 KG')",

        "INSERT INTO korva_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) VALUES (1, 'ALMOXARIFADO CENTRAL', 1)",
        "INSERT INTO korva_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) VALUES (2, 'ALMOXARIFADO CUIABA', 2)",
        "INSERT INTO korva_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) VALUES (3, 'ALMOXARIFADO DE EMBALAGENS', 1)",
        "INSERT INTO korva_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) VALUES (4, 'CURRAL DE RECEPCAO', 1)",

        "UPDATE korva_mat.material SET nome = descricao, situacao = 'D'",
        "UPDATE korva_mat.material SET codigo_almoxarifado = 4 WHERE codigo_material = 1001",
        "UPDATE korva_mat.material SET codigo_almoxarifado = 3 WHERE codigo_material = 1002",
        "UPDATE korva_mat.material SET codigo_almoxarifado = 1 WHERE codigo_material = 1003",
        "INSERT INTO korva_mat.material (codigo_material, descricao, nome, codigo_unidade_medida, unidade_compra,"
        " id_classificacao_fiscal, tipo_material, situacao, codigo_almoxarifado)"
        " VALUES (1004, 'DETERGENTE ALCALINO CLORADO 5 L', 'DETERGENTE ALCALINO CLORADO 5 L', 'UN', 'UN', 2, 'M', 'B', 1)",

        "INSERT INTO korva_mat.estoque (codigo_material, codigo_almoxarifado, ativo) VALUES (1001, 4, '1')",
        "INSERT INTO korva_mat.estoque (codigo_material, codigo_almoxarifado, ativo) VALUES (1002, 1, '1')",
        "INSERT INTO korva_mat.estoque (codigo_material, codigo_almoxarifado, ativo) VALUES (1002, 3, '1')",
        "INSERT INTO korva_mat.estoque (codigo_material, codigo_almoxarifado, ativo) VALUES (1002, 2, '1')",
        "INSERT INTO korva_mat.estoque (codigo_material, codigo_almoxarifado, ativo) VALUES (1003, 1, '1')",
        "INSERT INTO korva_mat.estoque (codigo_material, codigo_almoxarifado, ativo) VALUES (1003, 3, '0')",
        "INSERT INTO korva_mat.estoque (codigo_material, codigo_almoxarifado, ativo) VALUES (1004, 1, '1')",

        "INSERT INTO korva_mat.material_fornecedor (sequencial_material_fornecedor, codigo_material, codigo_fornecedor,"
        " descricao, codigo_unidade_medida, codigo_material_fornecedor) SELECT korva_mat.sq_material_fornecedor.NEXTVAL,"
        " m.codigo_material, 102, NVL(m.nome, m.descricao), m.codigo_unidade_medida, 'CX-PAP-20' FROM korva_mat.material m"
        " WHERE m.codigo_material = 1002",
        "INSERT INTO korva_mat.material_fornecedor (sequencial_material_fornecedor, codigo_material, codigo_fornecedor,"
        " descricao, codigo_unidade_medida, codigo_material_fornecedor) SELECT korva_mat.sq_material_fornecedor.NEXTVAL,"
        " m.codigo_material, 103, NVL(m.nome, m.descricao), m.codigo_unidade_medida, 'SAL-MIN-30' FROM korva_mat.material m"
        " WHERE m.codigo_material = 1003",

        "UPDATE korva_mat.categoria_nota_entrada SET credita_icms = 0, credita_ipi = 0 WHERE sequencial_categoria_entrada = 1",
        "UPDATE korva_mat.categoria_nota_entrada SET credita_icms = 1, credita_ipi = 1 WHERE sequencial_categoria_entrada = 2",

        "UPDATE korva_mat.item_entrada SET unidade_entrada = (SELECT m.codigo_unidade_medida FROM korva_mat.material m"
        " WHERE m.codigo_material = korva_mat.item_entrada.codigo_material), utilizacao = 'C'",
    };
    for (const char* r : rows) c.execute(QString::fromUtf8(r));
}

} // namespace bizdb::demo
