// Demo rows of the item editor's batch, asset and import tabs.
//
// Roads: invoice 4148 (company 1) carries 100 KG of the batch-controlled seasoning 1005 in
// two batches (6 boxes of 10 KG and 40 KG loose) that add up to the item's stock quantity;
// invoice 4196 (supplier 103, Goiás) is an asset acquisition (category 31, operation "A") of two truck scales 1006
// with their assets 1 and 2, series rows and 48 CIAP instalments of 1,200.00; invoice 4220
// is an import (category 33) of an electric motor 1007 with its declaration, exporter and two
// additions. Category 32 transfers assets (operation "T").
#include "bizdb/demo/Demo.h"

#include <QRegularExpression>

namespace bizdb::demo {

// Fills three existing incoming invoices with items, in two passes of fixed SQL with a computed
// stage between them. The first pass inserts master data and the items of invoices 4148 and 4196.
// The middle stage reads back the generated ids of 4196, rewrites its access key and calls stored
// procedures for its assets and instalments, so it can't move ahead of the first pass. The last
// pass handles invoice 4220 and uses the supplier, entity and material of the first. Invoices
// 4148, 4196 and 4220 and supplier 103 must exist beforehand.
void bemLoteItemEntrada(platform::db::Connection& c)
{
    // Parents come before the rows that name them: unit 'CX' before product 5002, state 'EX'
    // before entity 21, entity 21 before supplier 107. Items are inserted by a SELECT on the
    // invoice, so a missing invoice adds no item and raises no SQL error. The batch rows find
    // their item by material 1005 alone, so a second item of that material would get batches too.
    // Quantities must agree: 6 boxes of 10 plus 40 of 1 give the 100 KG, and 100 x 18.5 gives
    // 1850. The inserts without a column list depend on the table's column order.
    static const char* const rows[] = {
        "INSERT INTO korva_mat.unidade_medida VALUES ('CX', 'CAIXA')",
        "INSERT INTO korva_mat.estado (uf, nome, codigo_orgao_sefaz) VALUES ('EX', 'EXTERIOR', 99)",
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, uf, cidade, ativa) VALUES"
        " (21, 'MASCHINENBAU BAVARIA GMBH', 'J', NULL, 'EX', 'MUNIQUE', 1)",
        "INSERT INTO korva_mat.fornecedor (codigo_fornecedor, razao_social, cgc, uf, id_entidade, situacao) VALUES"
        " (107, 'MASCHINENBAU BAVARIA GMBH', NULL, 'EX', 21, 'A')",

        // ---- batches
        "INSERT INTO korva_mat.material (codigo_material, descricao, nome, codigo_unidade_medida, unidade_compra,"
        " id_classificacao_fiscal, tipo_material, situacao, codigo_almoxarifado, utiliza_lote_validade)"
        " VALUES (1005, 'TEMPERO PARA LINGUICA TOSCANA', 'TEMPERO PARA LINGUICA TOSCANA', 'KG', 'KG', 3, 'M', 'D', 1, 'S')",
        "INSERT INTO korva_mat.estoque (codigo_material, codigo_almoxarifado, ativo) VALUES (1005, 1, '1')",
        "INSERT INTO korva_ven.produto (sequencial_produto, codigo_material, codigo_unidade_medida, quantidade_caixa,"
        " codigo_produto, descricao) VALUES (5001, 1005, 'KG', 1, 10051, 'TEMPERO TOSCANA A GRANEL')",
        "INSERT INTO korva_ven.produto (sequencial_produto, codigo_material, codigo_unidade_medida, quantidade_caixa,"
        " codigo_produto, descricao) VALUES (5002, 1005, 'CX', 10, 10052, 'TEMPERO TOSCANA CAIXA 10 KG')",
        "INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
        " codigo_almoxarifado, codigo_empresa, codigo_unidade_medida, unidade_entrada, quantidade_conversao, quantidade_und,"
        " valor_unitario_item, valor_mercadoria, valor_total, id_classificacao_fiscal, codigo_natureza_operacao,"
        " codigo_situacao_tributaria, credita_icms, credita_ipi, credita_pis, credita_cofins, valor_unitario, utilizacao)"
        " SELECT korva_mat.sq_item_entrada.NEXTVAL, sequencial_nota_entrada, 1005, 1, 1, 'KG', 'KG', 100, 100, 18.5, 1850,"
        " 1850, 3, 1101, '000', 0, 0, 0, 0, 18.5, 'C' FROM korva_mat.nota_entrada WHERE codigo_empresa = 1 AND nota_entrada = 4148",
        "INSERT INTO korva_mat.lote_validade (id_lote_validade, sequencial_item_entrada, sequencial_produto, quantidade,"
        " data_validade, numero_lote_fabrica, documento) SELECT korva_mat.sq_lote_validade.NEXTVAL, i.sequencial_item_entrada,"
        " 5002, 6, TRUNC(SYSDATE) + 180, 'TT-2291', 'CERT-88' FROM korva_mat.item_entrada i WHERE i.codigo_material = 1005",
        "INSERT INTO korva_mat.lote_validade (id_lote_validade, sequencial_item_entrada, sequencial_produto, quantidade,"
        " data_validade, numero_lote_fabrica) SELECT korva_mat.sq_lote_validade.NEXTVAL, i.sequencial_item_entrada,"
        " 5001, 40, TRUNC(SYSDATE) + 120, 'TT-2304' FROM korva_mat.item_entrada i WHERE i.codigo_material = 1005",

        // ---- assets
        "INSERT INTO korva_fis.categoria VALUES (1, 'MAQUINAS E EQUIPAMENTOS', 1, 10, 10)",
        "INSERT INTO korva_fis.categoria VALUES (2, 'VEICULOS', 1, 20, 5)",
        "INSERT INTO korva_fis.categoria VALUES (3, 'TERRENOS', 0, 0, NULL)",
        "INSERT INTO korva_fis.categoria VALUES (4, 'FERRAMENTAS', 1, 0, NULL)",
        "INSERT INTO korva_fis.marca_bem VALUES (1, 'TOL', 'TOLEDO')",
        "INSERT INTO korva_fis.marca_bem VALUES (2, 'WEG', 'WEG')",
        "INSERT INTO korva_fis.modelo_bem VALUES (1, 1, '2090', 'BALANCA RODOVIARIA 2090')",
        "INSERT INTO korva_fis.modelo_bem VALUES (2, 2, 'W22', 'MOTOR TRIFASICO W22')",
        "INSERT INTO korva_fis.local VALUES (1, 'SALA DE MAQUINAS', 11)",
        "INSERT INTO korva_fis.local VALUES (2, 'PATIO DE CARGA', NULL)",
        "INSERT INTO korva_fis.local VALUES (3, 'SALA DE DESOSSA', 10)",
        "INSERT INTO korva_mat.categoria_nota_entrada (sequencial_categoria_entrada, nome_categoria, ativa, devolucao,"
        " nota_complemento, id_modelo_documento_efd, controle_patrimonial, operacao_controle_patrimonial)"
        " VALUES (31, 'AQUISICAO DE IMOBILIZADO', 1, 0, 0, 1, 1, 'A')",
        "INSERT INTO korva_mat.categoria_nota_entrada (sequencial_categoria_entrada, nome_categoria, ativa, devolucao,"
        " nota_complemento, id_modelo_documento_efd, controle_patrimonial, operacao_controle_patrimonial)"
        " VALUES (32, 'TRANSFERENCIA DE IMOBILIZADO', 1, 0, 0, 1, 1, 'T')",
        "INSERT INTO korva_mat.categoria_nota_entrada (sequencial_categoria_entrada, nome_categoria, ativa, devolucao,"
        " nota_complemento, id_modelo_documento_efd, importacao) VALUES (33, 'IMPORTACAO DE EQUIPAMENTOS', 1, 0, 0, 1, 1)",
        "INSERT INTO korva_mat.material (codigo_material, descricao, nome, codigo_unidade_medida, unidade_compra,"
        " id_classificacao_fiscal, tipo_material, situacao, codigo_almoxarifado)"
        " VALUES (1006, 'BALANCA RODOVIARIA 80 T', 'BALANCA RODOVIARIA 80 T', 'UN', 'UN', 2, 'M', 'D', 1)",
        "INSERT INTO korva_mat.material (codigo_material, descricao, nome, codigo_unidade_medida, unidade_compra,"
        " id_classificacao_fiscal, tipo_material, situacao, codigo_almoxarifado)"
        " VALUES (1007, 'MOTOR ELETRICO 75 CV', 'MOTOR ELETRICO 75 CV', 'UN', 'UN', 2, 'M', 'D', 1)",
        "INSERT INTO korva_mat.estoque (codigo_material, codigo_almoxarifado, ativo) VALUES (1006, 1, '1')",
        "INSERT INTO korva_mat.estoque (codigo_material, codigo_almoxarifado, ativo) VALUES (1007, 1, '1')",
        "UPDATE korva_mat.nota_entrada SET sequencial_categoria_entrada = 31, origem = 'M', codigo_cliente = NULL,"
        " codigo_fornecedor = 103 WHERE codigo_empresa = 1 AND nota_entrada = 4196",
        "INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
        " codigo_almoxarifado, codigo_empresa, codigo_unidade_medida, unidade_entrada, quantidade_conversao, quantidade_und,"
        " valor_unitario_item, valor_mercadoria, valor_total, id_classificacao_fiscal, codigo_natureza_operacao,"
        " codigo_situacao_tributaria, credita_icms, credita_ipi, credita_pis, credita_cofins, valor_unitario, utilizacao,"
        " codigo_bem_inicial, descricao_bem, id_categoria_bem, id_marca_bem, id_modelo_bem, calcular_depreciacao,"
        " taxa_depreciacao_bem, vida_util_bem, valor_base_depreciacao_bem, gerar_ciap_bem, valor_base_ciap_bem,"
        " numero_parcela_ciap_bem, valor_original_ciap_bem)"
        " SELECT korva_mat.sq_item_entrada.NEXTVAL, sequencial_nota_entrada, 1006, 1, 1, 'UN', 'UN', 2, 2, 15000, 30000,"
        " 30000, 2, 1101, '000', 1, 0, 0, 0, 15000, 'C', '1', 'BALANCA RODOVIARIA 80 T', 1, 1, 1, 1, 10, 10, 13800, 1, 1200,"
        " 48, 1200 FROM korva_mat.nota_entrada WHERE codigo_empresa = 1 AND nota_entrada = 4196",
    };
    // This pass has to finish before the lookups below, because the item ids come from a sequence
    // and are known only once the rows exist. It also moves invoice 4196 to supplier 103 and
    // clears its customer, which the new access key relies on.
    for (const char* r : rows) c.execute(QString::fromUtf8(r));

    // The id was drawn from a sequence inside the INSERT, so it is read back here. With several
    // items of material 1006, MAX takes the highest id, which is the newest while the sequence
    // ascends. With none, MAX still returns one row, holding NULL, and the calls below would be
    // given that NULL as their item.
    const QVariant item = c.scalar(QStringLiteral("SELECT MAX(sequencial_item_entrada) FROM korva_mat.item_entrada"
                                                  " WHERE codigo_material = 1006"));
    // The invoice number is looked up together with its company, as in the statements above. The
    // internal id found here addresses the same invoice in the key update and in the asset call,
    // so both work on the row that the first pass changed.
    const QVariant nota = c.scalar(QStringLiteral("SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada"
                                                  " WHERE codigo_empresa = 1 AND nota_entrada = 4196"));
    // Its supplier 103 is in Goiás: the access key carries that state (52) and its CNPJ.
    const QString chave = c.scalar(QStringLiteral("SELECT chave_acesso_nfe FROM korva_mat.nota_entrada WHERE"
                                                  " sequencial_nota_entrada = :1"), {nota}).toString();
    // The supplier code 103 is written out here and in the UPDATE that assigned it to invoice
    // 4196. Change both together, or the access key would carry the CNPJ of a supplier other than
    // the invoice's.
    QString cnpj = c.scalar(QStringLiteral("SELECT cgc FROM korva_mat.fornecedor WHERE codigo_fornecedor = 103")).toString();
    // A tax number may be stored with punctuation, while the access key has room for digits only.
    // For example, '45.678.901/0001-75' has 18 characters and becomes the 14 digits
    // 45678901000175. A NULL number gives an empty string, which the length test below turns away.
    cnpj.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    // The cuts below are by position and fit only a 44-character key: 0-1 state, 2-5 year and
    // month, 6-19 CNPJ, 20-42 model to numeric code, 43 check digit. The new key takes 2 + 4 + 14
    // + 23 = 43 characters. The old check digit is left out because it depends on the digits that
    // change. A CNPJ of another length would shift the fields behind it, so if either length is
    // wrong the stored key stays as it was.
    if (chave.size() == 44 && cnpj.size() == 14)
        c.execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET chave_acesso_nfe = :1 WHERE sequencial_nota_entrada = :2"),
                  {completaChaveAcesso(QStringLiteral("52") + chave.mid(2, 4) + cnpj + chave.mid(20, 23)), nota});
    // The 2 repeats the item's quantity, one asset for each scale. This call comes before the
    // serial numbers because the next statement only updates rows of item_entrada_bem, and no
    // INSERT in this function creates them. As a PL/SQL block, the text needs its closing
    // semicolon, unlike the plain statements around it.
    c.execute(QStringLiteral("BEGIN korva_mat.pkg_item_entrada.gera_item_entrada_bem(:1, 2); END;"), {item});
    // One statement numbers the item's assets together. The row's own id makes the serial differ
    // from asset to asset: a row with id 7 gets 'TOL-80-7'. Without rows for this item it would
    // change nothing and raise no SQL error.
    c.execute(QStringLiteral("UPDATE korva_mat.item_entrada_bem SET numero_serie = 'TOL-80-' || id_item_entrada_bem"
                             " WHERE sequencial_item_entrada = :1"), {item});
    // A single row places both scales at cost object 10, so its quantity is 2 and has to follow
    // the item's quantity if that changes. The item is the only bound value; the row's own id
    // comes from the sequence.
    c.execute(QStringLiteral("INSERT INTO korva_fis.localizacao_bem (id_localizacao_bem, sequencial_item_entrada,"
                             " codigo_objeto_custo, quantidade) VALUES (korva_fis.sq_localizacao_bem.NEXTVAL, :1, 10, 2)"),
              {item});
    // The arguments are positional, so the NULLs and zeros must stay to keep the later values in
    // their places. The bound list follows the order in which the names appear, invoice first and
    // item second; swapping them would pass each id as the other. The amounts repeat the item row:
    // unit value 15000, depreciation base 13800, CIAP value 1200 and 48 instalments, where 13800 +
    // 1200 = 15000. A change to one of them belongs in both places.
    c.execute(QStringLiteral("BEGIN korva_mat.pkg_item_entrada.incluir_bem(:nota, 2, :item, 'BALANCA RODOVIARIA 80 T', NULL,"
                             " 1, 1, 1, 15000, 13800, 10, 10, 0, 10, 3, NULL, NULL, NULL, '1', 1200, 0, 0, 0, 0, NULL, 48,"
                             " 1200); END;"),
              {nota, item});
    // The count 48 and the value 1200 are the same as in the item row and in the call above, so
    // the instalments agree with what the item states. This is the last step for invoice 4196;
    // what follows touches only invoice 4220.
    c.execute(QStringLiteral("BEGIN korva_mat.pkg_item_entrada_bem_ciap.gerar_parcela_item_entrada(:1, 48, 1200, 0); END;"),
              {item});

    // ---- import
    static const char* const importacao[] = {
        "UPDATE korva_mat.nota_entrada SET sequencial_categoria_entrada = 33 WHERE codigo_empresa = 1 AND nota_entrada = 4220",
        "INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
        " codigo_almoxarifado, codigo_empresa, codigo_unidade_medida, unidade_entrada, quantidade_conversao, quantidade_und,"
        " valor_unitario_item, valor_mercadoria, valor_total, id_classificacao_fiscal, codigo_natureza_operacao,"
        " codigo_situacao_tributaria, codigo_tipo_tributacao, icms, base_calculo_icms, valor_icms_nfe, situacao_tributaria_ipi,"
        " situacao_tributaria_pis, situacao_tributaria_cofins, aliquota_percentual_pis, aliquota_percentual_cofins,"
        " base_calculo_pis, base_calculo_cofins, valor_pis_nfe, valor_cofins_nfe,"
        " credita_icms, credita_ipi, credita_pis, credita_cofins, valor_unitario, utilizacao,"
        " tipo_di, numero_di, data_registro_di, uf_desembaraco, local_desembaraco, data_desembaraco,"
        " codigo_fornecedor_exportador, id_entidade_exportador, base_calculo_importacao, despesas_aduaneiras,"
        " valor_imposto_importacao, iof, import_tipo_intermediador, tpvia_transporte_intermediario,"
        " import_valor_adicional_renov)"
        " SELECT korva_mat.sq_item_entrada.NEXTVAL, sequencial_nota_entrada, 1007, 1, 1, 'UN', 'UN', 1, 1, 42000, 42000,"
        " 42000, 2, 1101, '000', 1, 18, 42000, 7560, '003', '50', '50', 1.65, 7.6, 42000, 42000, 693, 3192, 1, 0, 0, 0, 42000, 'C', 0, '24/1234567-8', TRUNC(SYSDATE) - 12, 'SP', 'PORTO DE SANTOS',"
        " TRUNC(SYSDATE) - 10, 107, 21, 42000, 1850, 5880, 0, 1, 1, 1050"
        " FROM korva_mat.nota_entrada WHERE codigo_empresa = 1 AND nota_entrada = 4220",
        "INSERT INTO korva_mat.item_entrada_adicao (id_item_entrada_adicao, sequencial_item_entrada, numero_adicao,"
        " codigo_fabricante, desconto) SELECT korva_mat.sq_item_entrada_adicao.NEXTVAL, MAX(sequencial_item_entrada), '001',"
        " 21, 0 FROM korva_mat.item_entrada WHERE codigo_material = 1007",
        "INSERT INTO korva_mat.item_entrada_adicao (id_item_entrada_adicao, sequencial_item_entrada, numero_adicao,"
        " codigo_fabricante, desconto) SELECT korva_mat.sq_item_entrada_adicao.NEXTVAL, MAX(sequencial_item_entrada), '002',"
        " 21, 150 FROM korva_mat.item_entrada WHERE codigo_material = 1007",
    };
    // The motor's item must go in before its two additions, which find it as the highest item id
    // of material 1007. It also needs supplier 107 and entity 21 from the first pass, as exporter
    // and manufacturer. The taxes follow from the base of 42000: 18 % ICMS is 7560, 1.65 % PIS is
    // 693 and 7.6 % COFINS is 3192, so a new base means new amounts. The declaration is registered
    // 12 days before today and cleared 10 days before, which keeps the two dates in order whenever
    // the rows are loaded.
    for (const char* r : importacao) c.execute(QString::fromUtf8(r));
}

} // namespace bizdb::demo
