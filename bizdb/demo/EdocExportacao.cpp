// Demo rows of the NF-e text-layout export and the customers' shipping files: company 2 on
// the text emitter (folder "nfe-texto" under the user's data folder), a supply category
// that prints its invoices as the company's NF-e, one invoice of every document type, the
// cases the result window lists (a supplier without postal code, an unknown tax code) and a
// shipping-file layout of each text kind.
#include "bizdb/demo/Demo.h"

#include "platform/db/Connection.h"

namespace bizdb::demo {
namespace {

// Company 2 on the text emitter, its city, postal code and producer establishment, and the
// supply category that prints its invoices as the company's NF-e.
void exportacaoEmitenteEmpresa2(platform::db::Connection& c)
{
    // The UPDATE statements change rows that must already exist: company 2 in empresa and in
    // parametros. An UPDATE that matches nothing raises no error, so without those rows the
    // company would silently keep no emitter settings. The city goes in before the postal code
    // that names it. Category 96 is the one given to every entrada() call in exportacaoEntradas,
    // so its number must change in both places. The company's sif '4321' differs from the '2222'
    // and '1111' of the shipped boxes, which lets a result show where its number came from.
    executaLinhas(c, {
        "UPDATE korva_fis.empresa SET endereco = 'AV. DAS TORRES', numero = '1200', bairro = 'DISTRITO INDUSTRIAL', cep = '78005-000',"
        " fone = '(65) 3322-4455', inscricao_municipal = '44556', cnae = '4634601' WHERE codigo_empresa = 2",
        "UPDATE korva_ven.parametros SET tipo_emissor = 2, pasta_destino_nfe = 'nfe-texto', identificacao_ambiente_nfe = 2,"
        " versao_processo_emissao_nfe = 'KORVA 1.0', formato_impressao_danfe = 1 WHERE codigo_empresa = 2",
        "INSERT INTO korva_fin.cidade (codigo_cidade, nome, uf, codigo_ibge) VALUES (3550308, 'SAO PAULO', 'SP', 3550308)",
        "INSERT INTO korva_fin.cep (cep, codigo_cidade, logradouro) VALUES ('01310100', 3550308, 'AVENIDA PAULISTA')",
        "INSERT INTO korva_ven.estabelecimento_produtor (cnpj, razao_social_texto) VALUES ('98765432000198', NULL)",
        "UPDATE korva_fis.empresa SET sif = '4321' WHERE codigo_empresa = 2",
        "INSERT INTO korva_mat.categoria_nota_entrada (sequencial_categoria_entrada, nome_categoria, ativa, devolucao, nota_complemento,"
        " imprime_nfe) VALUES (96, 'SUPRIMENTOS COM NF-E PROPRIA', 1, 0, 0, 1)",
    });
}

// The parties: a supplier with its entity, one whose entity has no postal code, a customer of
// São Paulo and one abroad, and the load's carrier.
void exportacaoPartes(platform::db::Connection& c)
{
    // The number 9601 is a separate key in each table here: entity, supplier, customer and carrier
    // 9601 are four different records. The suppliers reach their entity through id_entidade, while
    // the two customers are inserted without one and carry their address on their own row. The
    // agricultural address is an UPDATE, so it has to follow the insert of supplier 9601. Customer
    // 9602 has no cgc, state 'EX' and a country code and name, and is billed by invoice 9603.
    executaLinhas(c, {
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, inscricao_estadual, uf, cidade, ativa, endereco, numero,"
        " bairro, cep, fone) VALUES (9601, 'DISTRIBUIDORA DE INSUMOS PAULISTA LTDA', 'J', '45.987.321/0001-10', '110.042.490.114', 'SP',"
        " 'SAO PAULO', 1, 'AVENIDA PAULISTA', '900', 'BELA VISTA', '01310-100', '+55 (11) 98765-4321')",
        "INSERT INTO korva_mat.fornecedor (codigo_fornecedor, razao_social, cgc, uf, id_entidade, situacao) VALUES"
        " (9601, 'DISTRIBUIDORA DE INSUMOS PAULISTA LTDA', '45.987.321/0001-10', 'SP', 9601, 'A')",
        // Its agricultural activity, which a return to it is addressed to.
        "UPDATE korva_mat.fornecedor SET inscricao_agricola = '110.042.490.119', endereco_agricola = 'RODOVIA SP-270 KM 32',"
        " numero_agricola = NULL, bairro_agricola = 'ZONA RURAL', cep_agricola = '01310100', fone_agricola = '(11) 4455-1200' WHERE codigo_fornecedor = 9601",
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, inscricao_estadual, uf, cidade, ativa, endereco, numero)"
        " VALUES (9602, 'SERRARIA SEM CADASTRO DE CEP', 'J', '51.222.111/0001-05', NULL, 'MT', 'CUIABA', 1, 'ESTRADA VELHA', NULL)",
        "INSERT INTO korva_mat.fornecedor (codigo_fornecedor, razao_social, cgc, uf, id_entidade, situacao) VALUES"
        " (9602, 'SERRARIA SEM CADASTRO DE CEP', '51.222.111/0001-05', 'MT', 9602, 'A')",
        "INSERT INTO korva_fin.cliente (codigo_cliente, razao_social, cgc, uf, tipo_pessoa, cep, endereco, numero, bairro, cidade,"
        " inscricao_estadual, fone_nfe, codigo_representante) VALUES (9601, 'MERCADO CENTRAL DE CARNES LTDA', '61.585.865/0001-51', 'SP', 'J',"
        " '01310-100', 'AVENIDA PAULISTA', '1500', 'BELA VISTA', 'SAO PAULO', '110.042.490.115', '(11) 3030-4040', 1)",
        "INSERT INTO korva_fin.cliente (codigo_cliente, razao_social, cgc, uf, tipo_pessoa, endereco, numero, cidade, codigo_pais_bacen,"
        " nome_pais) VALUES (9602, 'FRIGORIFICO DEL ESTE S.A.', NULL, 'EX', 'E', 'RUTA 2 KM 12', '45', 'ASUNCION', 5860, 'Paraguai')",
        "INSERT INTO korva_ven.transportadora (sequencial_transportadora, razao_social, cgc, inscricao_estadual, endereco, numero, cidade, uf)"
        " VALUES (9601, 'TRANSPORTES CERRADO LTDA', '33.111.222/0001-44', 'ISENTO', 'RUA DOS CAMINHOES', '77', 'CUIABA', 'MT')",
    });
}

// The materials, products and operation natures of the invoices.
void exportacaoMateriais(platform::db::Connection& c)
{
    // A nature's key is 9 followed by the digits of its CFOP: 95101 holds '5.101' and 91556 holds
    // '1.556'. The CFOP's first digit agrees with tipo_natureza, 1 for an entry (E) and 5 or 6 for
    // an exit (S); keep the three in step when adding one. Material 9603 has no fiscal
    // classification, unlike the other two, and the escaped quotes in material 9602 end up in its
    // stored description.
    executaLinhas(c, {
        "INSERT INTO korva_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_ncm, descricao) VALUES (9601, '0201.30.00', 'CARNES DESOSSADAS')",
        "INSERT INTO korva_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_ncm, descricao) VALUES (9602, '3923.21.90', 'SACOS PLASTICOS')",
        "INSERT INTO korva_mat.material (codigo_material, descricao, codigo_unidade_medida, unidade_compra, id_classificacao_fiscal, ativo)"
        " VALUES (9601, 'SACO PLÁSTICO TERMOENCOLHÍVEL 40X60', 'UN', 'CX', 9602, 1)",
        "INSERT INTO korva_mat.material (codigo_material, descricao, codigo_unidade_medida, unidade_compra, id_classificacao_fiscal, ativo)"
        " VALUES (9602, 'FITA ADESIVA \"GOMADA\" 48MM', 'UN', 'UN', 9602, 1)",
        "INSERT INTO korva_mat.material (codigo_material, descricao, codigo_unidade_medida, unidade_compra, ativo)"
        " VALUES (9603, 'LEITE CRU REFRIGERADO', 'LT', 'LT', 1)",
        "INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_unidade_medida, id_classificacao_fiscal)"
        " VALUES (9601, 1101, 'PICANHA BOVINA RESFRIADA', 'KG', 9601)",
        "INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_unidade_medida, id_classificacao_fiscal)"
        " VALUES (9602, 1102, 'CONTRAFILÉ BOVINO RESFRIADO', 'KG', 9601)",
        "INSERT INTO korva_mat.natureza_operacao (codigo_natureza_operacao, descricao, tipo_natureza, cfop) VALUES (95101, 'VENDA DE PRODUCAO DO ESTABELECIMENTO', 'S', '5.101')",
        "INSERT INTO korva_mat.natureza_operacao (codigo_natureza_operacao, descricao, tipo_natureza, cfop) VALUES (96101, 'VENDA DE PRODUCAO FORA DO ESTADO', 'S', '6.101')",
        "INSERT INTO korva_mat.natureza_operacao (codigo_natureza_operacao, descricao, tipo_natureza, cfop) VALUES (91556, 'COMPRA DE MATERIAL DE USO E CONSUMO', 'E', '1.556')",
        "INSERT INTO korva_mat.natureza_operacao (codigo_natureza_operacao, descricao, tipo_natureza, cfop) VALUES (95202, 'DEVOLUCAO DE COMPRA', 'S', '5.202')",
        "INSERT INTO korva_mat.natureza_operacao (codigo_natureza_operacao, descricao, tipo_natureza, cfop) VALUES (91202, 'DEVOLUCAO DE VENDA', 'E', '1.202')",
    });
}

// A load of company 2 with its order, carrier and three sale invoices (F); the titles of the
// first sale: two with the representative, one without.
void exportacaoVendasDoRomaneio(platform::db::Connection& c)
{
    // A line's value is weight times unit price, not quantity times price: item 96011 is 30.5 x
    // 25.90 = 789.95 although its quantity is 3. Its taxes follow from that base: ICMS at 12% is
    // 94.79, PIS at 1.65% is 13.03 and COFINS at 7.6% is 60.04. Item 96012 has a reduced base,
    // 311.35, and 12% of it gives 37.36. The two titles of representative 1 add up to the first
    // invoice, 600 + 634.50 = 1234.50; the title without a representative is 50 on top.
    executaLinhas(c, {
        "INSERT INTO korva_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio, sequencial_transportadora, placa_veiculo)"
        " VALUES (9601, 2, DATE '2026-12-01', 9601, 'QBA-1D23')",
        "INSERT INTO korva_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, sequencial_romaneio, ordem_carregamento,"
        " data_emissao, situacao) VALUES (9601, 5001, 2, 9601, 9601, 1, DATE '2026-11-28', 'F')",
        "INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie, situacao, data_emissao,"
        " data_saida, codigo_cliente, sequencial_pedido, sequencial_romaneio, codigo_natureza_operacao, tipo_frete, total_produtos,"
        " valor_total, peso_bruto, peso_liquido, quantidade_volumes, especie_volumes, marca, numero_lacre, uf_placa, tipo_condicao,"
        " observacoes_corpo, observacoes_adicionais) VALUES"
        " (9601, 2, 7101, '1', 'NFE', 'F', DATE '2026-12-01', DATE '2026-12-01', 9601, 9601, 9601, 96101, 'C', 1234.50, 1234.50, 52.4, 50,"
        " 5, 'CAIXAS', 'VV', 'L-0091', 'MT', 1, 'Mercadoria resfriada', 'Manter entre 0 e 4 graus')",
        "INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie, situacao, data_emissao,"
        " data_saida, codigo_cliente, sequencial_pedido, sequencial_romaneio, codigo_natureza_operacao, tipo_frete, total_produtos,"
        " valor_total, quantidade_volumes, especie_volumes, tipo_condicao) VALUES"
        " (9602, 2, 7102, '1', 'NFE', 'F', DATE '2026-12-01', DATE '2026-12-01', 9601, 9601, 9601, 96101, 'F', 300, 300, 1, 'CAIXA', 0)",
        "INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie, situacao, data_emissao,"
        " data_saida, codigo_cliente, sequencial_pedido, sequencial_romaneio, codigo_natureza_operacao, tipo_frete, total_produtos,"
        " valor_total, quantidade_volumes, especie_volumes) VALUES"
        " (9603, 2, 7103, '1', 'NFE', 'F', DATE '2026-12-01', DATE '2026-12-01', 9602, 9601, 9601, 96101, 'C', 980, 980, 2, 'CAIXAS')",
        "INSERT INTO korva_ven.item_saida_produto (id_item_saida_produto, sequencial_nota_saida, sequencial_produto, codigo_unidade_medida,"
        " quantidade, peso, valor_unitario, codigo_natureza_operacao, situacao_tributaria, situacao_tributaria_ipi, situacao_tributaria_pis,"
        " situacao_tributaria_cofins, base_icms, aliquota_icms, valor_icms, base_pis, aliquota_pis, valor_pis, base_cofins, aliquota_cofins,"
        " valor_cofins, valor_total) VALUES (96011, 9601, 9601, 'KG', 3, 30.5, 25.9, 96101, '000', '53', '01', '01', 789.95, 12, 94.79,"
        " 789.95, 1.65, 13.03, 789.95, 7.6, 60.04, 789.95)",
        "INSERT INTO korva_ven.item_saida_produto (id_item_saida_produto, sequencial_nota_saida, sequencial_produto, codigo_unidade_medida,"
        " quantidade, peso, valor_unitario, codigo_natureza_operacao, situacao_tributaria, situacao_tributaria_ipi, situacao_tributaria_pis,"
        " situacao_tributaria_cofins, base_icms, aliquota_icms, valor_icms, reducao_icms, valor_total) VALUES"
        " (96012, 9601, 9602, 'KG', 2, 19.9, 22.35, 96101, '020', '53', '06', '06', 311.35, 12, 37.36, 30, 444.77)",
        "INSERT INTO korva_ven.item_saida_produto (id_item_saida_produto, sequencial_nota_saida, sequencial_produto, codigo_unidade_medida,"
        " quantidade, peso, valor_unitario, codigo_natureza_operacao, situacao_tributaria, situacao_tributaria_pis, situacao_tributaria_cofins,"
        " valor_total) VALUES (96021, 9602, 9601, 'KG', 1, 10, 30, 96101, '041', '07', '07', 300)",
        "INSERT INTO korva_ven.item_saida_produto (id_item_saida_produto, sequencial_nota_saida, sequencial_produto, codigo_unidade_medida,"
        " quantidade, peso, valor_unitario, codigo_natureza_operacao, situacao_tributaria, situacao_tributaria_pis, situacao_tributaria_cofins,"
        " valor_total) VALUES (96031, 9603, 9602, 'KG', 2, 40, 24.5, 96101, '041', '08', '08', 980)",
        "INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente, codigo_representante, numero_titulo,"
        " data_emissao, data_vencimento, valor, desconto) VALUES (9601, 2, 9601, 1, '7101-1', DATE '2026-12-01', DATE '2026-12-31', 600, 0)",
        "INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente, codigo_representante, numero_titulo,"
        " data_emissao, data_vencimento, valor, desconto) VALUES (9602, 2, 9601, 1, '7101-2', DATE '2026-12-01', DATE '2027-01-30', 634.5, 0)",
        "INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente, numero_titulo,"
        " data_emissao, data_vencimento, valor, desconto) VALUES (9603, 2, 9601, '7101-T', DATE '2026-12-01', DATE '2026-12-15', 50, 0)",
        "INSERT INTO korva_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida) VALUES (9601, 9601)",
        "INSERT INTO korva_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida) VALUES (9602, 9601)",
        "INSERT INTO korva_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida) VALUES (9603, 9601)",
    });
}

// A stand-alone invoice (A) with a discount, and a return to a supplier (DE) of a line bought
// with ICMS substitution.
void exportacaoVendaAvulsaEDevolucao(platform::db::Connection& c)
{
    // Invoice 9611 names no order or load, so its plate and plate state stand on the invoice
    // itself. Its total is 150 - 10 = 140, yet PIS is taken on the full 150: 1.65% gives 2.475,
    // stored as 2.48. Invoice 9612 is addressed through codigo_fornecedor and leaves
    // codigo_cliente unset. Its total adds the substitution tax to the goods: 18% of 80 is 14.40,
    // so 80 + 14.40 = 94.40.
    executaLinhas(c, {
        "INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie, situacao, data_emissao,"
        " data_saida, codigo_cliente, codigo_natureza_operacao, tipo_frete, total_produtos, descontos, valor_total, marca, placa_veiculo,"
        " uf_placa, observacoes_corpo) VALUES (9611, 2, 7111, '1', 'NFE', 'F', DATE '2026-12-02', DATE '2026-12-02', 9601, 95101, 'F', 150,"
        " 10, 140, 'VV', 'QBA1D23', 'MT', 'Venda avulsa de balcão')",
        "INSERT INTO korva_ven.item_saida_produto (id_item_saida_produto, sequencial_nota_saida, sequencial_produto, codigo_unidade_medida,"
        " quantidade, peso, valor_unitario, codigo_natureza_operacao, situacao_tributaria, situacao_tributaria_pis, situacao_tributaria_cofins,"
        " valor_total, valor_desconto, valor_pis, base_pis, aliquota_pis, valor_cofins) VALUES (96111, 9611, 9601, 'KG', 1, 5, 30, 95101, '040', '99', '03', 150, 10,"
        " 2.48, 150, 1.65, 11.4)",
        "INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie, situacao, data_emissao,"
        " data_saida, codigo_fornecedor, codigo_natureza_operacao, tipo_frete, total_produtos, valor_total, sequencial_transportadora,"
        " observacoes_corpo, observacoes_adicionais) VALUES (9612, 2, 7112, '1', 'NFE', 'F', DATE '2026-12-03', DATE '2026-12-03', 9601, 95202,"
        " 'C', 80, 94.4, 9601, 'Devolução de sacos com defeito', 'Conforme laudo 12')",
        // The returned line was bought with ICMS substitution: base modality 4, its ST.
        "INSERT INTO korva_ven.item_saida_produto (id_item_saida_produto, sequencial_nota_saida, sequencial_produto, codigo_unidade_medida,"
        " quantidade, valor_unitario, codigo_natureza_operacao, situacao_tributaria, situacao_tributaria_pis, situacao_tributaria_cofins,"
        " valor_total, modalidade_base_icms_st, base_icms_st, aliquota_icms_st, valor_icms_st)"
        " VALUES (96121, 9612, 9601, 'UN', 100, 0.8, 95202, '090', '07', '07', 80, 4, 80, 18, 14.4)",
    });
}

// Incoming invoices of company 2 under the invoice sequence, so the next invoice keeps it: a
// supply entry of each case the result window lists, a customer return, a cattle purchase and
// the members' milk.
void exportacaoEntradas(platform::db::Connection& c)
{
    // Inserts one entry header of company 2. A fornecedor of 0 and an empty cliente both become
    // NULL, so a customer return passes 0 and a customer code, and the other entries do the
    // reverse. The argument outros is SQL text with exactly five values in column order:
    // total_produtos, valor_total, nota_saida, id_acerto, descontos. For entry 8805, "5000, 4950,
    // NULL, 9601, 50" means goods 5000, total 4950, no sale number, settlement 9601 and discount
    // 50.
    auto entrada = [&](int numero, int fornecedor, const QString& cliente, int categoria, const char* outros, const QString& obs) {
        // Only outros is pasted into the statement, through %1, so it must stay a constant written
        // in this function. The observation is bound as :5, which is why the "|" and the quotes of
        // entry 8801 need no escaping. The key comes from NEXTVAL and is not returned: later
        // statements reach the entry through CURRVAL or by company and invoice number.
        c.execute(QStringLiteral(
                      "INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, codigo_cliente, nota_entrada,"
                      " serie, especie, data_emissao, data_entrada, sequencial_categoria_entrada, situacao, tipo_frete, total_produtos,"
                      " valor_total, nota_saida, id_acerto, descontos, observacoes)"
                      " VALUES (korva_mat.sq_nota_entrada.NEXTVAL, 2, :1, :2, :3, '1', 'NFE', DATE '2026-12-04', DATE '2026-12-05', :4, 'F', 'C', %1, :5)")
                      .arg(QString::fromLatin1(outros)),
                  {fornecedor == 0 ? QVariant() : QVariant(fornecedor), cliente.isEmpty() ? QVariant() : QVariant(cliente.toInt()), numero,
                   categoria, obs});
    };
    // Adds an item to the entry inserted last, so each call must come after its own entrada() and
    // before the next one. The same pis code is stored for PIS and COFINS. Only code "01" gets a
    // PIS base and the 1.65 rate; with another code both are 0 and the computed PIS value is 0
    // too.
    auto item = [&](int material, double qtd, double unit, int natureza, const char* cst, const char* pis, double base, double aliq) {
        // CURRVAL gives the number that the latest NEXTVAL of this session drew, so a further
        // NEXTVAL on sq_nota_entrada in between would attach the item to the wrong entry. The
        // placeholders are numbered and some appear several times, for instance :2 and :4 in both
        // ROUND calls, so the list holds eleven values, one per number. The stock quantity :3 is
        // ten times the purchase quantity: 10 boxes are stored as 100 units.
        c.execute(QStringLiteral(
                      "INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material, codigo_almoxarifado, codigo_empresa,"
                      " codigo_unidade_medida, quantidade_conversao, quantidade_und, valor_unitario_item, valor_mercadoria, valor_total, codigo_natureza_operacao,"
                      " codigo_situacao_tributaria, situacao_tributaria_ipi, situacao_tributaria_pis, situacao_tributaria_cofins,"
                      " base_calculo_icms, icms, valor_icms_nfe, base_calculo_pis, aliquota_percentual_pis, valor_pis_nfe)"
                      " VALUES (korva_mat.sq_item_entrada.NEXTVAL, korva_mat.sq_nota_entrada.CURRVAL, :1, 2, 2, 'CX', :2, :3, :4, ROUND(:2 * :4, 2), ROUND(:2 * :4, 2), :5,"
                      " :6, '003', :7, :7, :8, :9, ROUND(:8 * :9 / 100, 2), :10, :11, ROUND(:10 * :11 / 100, 2))"),
                  {material, qtd, qtd * 10, unit, natureza, QString::fromLatin1(cst), QString::fromLatin1(pis), base, aliq,
                   QString::fromLatin1(pis) == QLatin1String("01") ? base : 0.0, QString::fromLatin1(pis) == QLatin1String("01") ? 1.65 : 0.0});
    };
    // ES: a supply entry whose observation holds a "|", two items.
    entrada(8801, 9601, {}, 96, "250, 250, NULL, NULL, 0",
            QStringLiteral("Entrega na doca 2 | conferida por \"Joao\""));
    // 10 x 20 = 200 of goods. ICMS at 18% is 36.00 and, because the code is "01", PIS is 1.65% of
    // 200 = 3.30, the same amount exportacaoPisCofins credits on this entry's tax line.
    item(9601, 10, 20, 91556, "000", "01", 200, 18);
    // 5 x 10 = 50, which with the 200 of the item above makes the 250 in the header. Code "07"
    // leaves PIS at zero. When an item changes, the header's totals have to be changed by hand,
    // since nothing here adds them up.
    item(9602, 5, 10, 91556, "040", "07", 0, 0);
    // ES: the supplier's entity has no postal code, so the NF-e lacks its recipient's city.
    entrada(8802, 9602, {}, 96, "40, 40, NULL, NULL, 0", {});
    // 4 x 10 = 40, the header's total. The item has ordinary codes, the same as the second item of
    // entry 8801, so the supplier's missing postal code is what sets this entry apart.
    item(9602, 4, 10, 91556, "040", "07", 0, 0);
    // ES: an item whose ICMS code has no group in the layout.
    entrada(8803, 9601, {}, 96, "30, 30, NULL, NULL, 0", {});
    // 1 x 30 = 30, the header's total. Supplier 9601 has a complete address, so code "045" remains
    // the only special case of this entry.
    item(9601, 1, 30, 91556, "045", "07", 0, 0);
    // DS: a customer returns part of the first sale.
    entrada(8804, 0, QStringLiteral("9601"), 96, "100, 100, 7101, NULL, 0", QStringLiteral("Devolucao parcial por avaria"));
    // 2 x 50 = 100, with ICMS of 12.00 and PIS of 1.65. The returned product inserted next repeats
    // these amounts from the weight side, 4 x 25 = 100, so both descriptions of the return must be
    // changed together. The 7101 in the header is the printed number of the first sale, not its
    // key 9601. The next block also uses CURRVAL and therefore has to stay ahead of entry 8805.
    item(9601, 2, 50, 91202, "000", "01", 100, 12);
    // Its returned product: 4 kg of the picanha at 25.00.
    executaLinhas(c, {
        "INSERT INTO korva_ven.devolucao_cliente (id_devolucao_cliente, sequencial_nota_entrada) VALUES (8804, korva_mat.sq_nota_entrada.CURRVAL)",
        "INSERT INTO korva_ven.devolucao_cliente_item (id_devolucao_cliente_item, id_devolucao_cliente, sequencial_produto, quantidade, peso,"
        " valor_unitario, codigo_natureza_operacao, situacao_tributaria, modalidade_base_icms, base_icms, aliquota_icms, valor_icms,"
        " situacao_tributaria_ipi, situacao_tributaria_pis, base_pis, aliquota_pis, valor_pis, situacao_tributaria_cofins, base_cofins,"
        " aliquota_cofins, valor_cofins) VALUES (88041, 8804, 9601, 1, 4, 25, 91202, '000', 3, 100, 12, 12, '003', '01', 100, 1.65, 1.65,"
        " '01', 100, 7.6, 7.6)",
    });
    // FE: a cattle purchase the company issues, with its settlement and producer invoices.
    entrada(8805, 9601, {}, 96, "5000, 4950, NULL, 9601, 50", QStringLiteral("Compra de gado para abate"));
    // 5 x 1000 = 5000, the header's goods value; the discount of 50 brings the total to 4950. Code
    // "99" is not "01", so no PIS is stored, and the zero base leaves ICMS at zero.
    // exportacaoCompraDeGado later adds the animals of this entry as a row of their own in another
    // table.
    item(9601, 5, 1000, 91556, "090", "99", 0, 0);
    // EC: members' milk.
    entrada(8806, 9601, {}, 96, "900, 900, NULL, NULL, 0", QStringLiteral("Leite do mes de novembro"));
    // 1000 x 0.90 = 900, the header's total. This is the only item that uses material 9603, the
    // one without a fiscal classification.
    item(9603, 1000, 0.9, 91556, "040", "07", 0, 0);
    // The milk identifier is not among the columns item() fills, so it is set afterwards. The
    // entry is found by company and number because its key came from the sequence. The UPDATE
    // reaches every item of entry 8806, which is a single one here; a second item would receive
    // the same identifier. The subquery is compared with "=", so the number 8806 must occur only
    // once in company 2.
    c.execute(QStringLiteral("UPDATE korva_mat.item_entrada SET identificador_leite = 'LT-2611-07' WHERE sequencial_nota_entrada ="
                             " (SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada WHERE codigo_empresa = 2 AND nota_entrada = 8806)"));
}

// The producer invoices and the settlement's instalments of the cattle purchase, and the entry
// the return to a supplier refers to.
void exportacaoNotasProdutorEReferencia(platform::db::Connection& c)
{
    // The amounts tie in with entry 8805: two producer invoices of 2500 make its goods value of
    // 5000, and two instalments of 2475 make its total of 4950 after the discount. The entries are
    // looked up by company and number, so exportacaoEntradas must have run. If it had not, the
    // UPDATEs would change nothing and the INSERT ... SELECT would insert no row, both without an
    // error. The last statement links return 9612 to supply entry 8801.
    executaLinhas(c, {
        "INSERT INTO korva_pec.nfp_ordem_compra (id_nota_fiscal_produtor, id_ordem_compra_animal, numero, data_emissao, valor_total)"
        " VALUES (9601, 9601, 301, DATE '2026-12-03', 2500)",
        "INSERT INTO korva_pec.nfp_ordem_compra (id_nota_fiscal_produtor, id_ordem_compra_animal, numero, data_emissao, valor_total)"
        " VALUES (9602, 9601, 302, DATE '2026-12-03', 2500)",
        "INSERT INTO korva_pec.pagamento_acerto (id_pagamento_acerto, id_acerto, data_vencimento, valor) VALUES (9601, 9601, DATE '2026-12-20', 2475)",
        "INSERT INTO korva_pec.pagamento_acerto (id_pagamento_acerto, id_acerto, data_vencimento, valor) VALUES (9602, 9601, DATE '2027-01-20', 2475)",
        "UPDATE korva_mat.nota_entrada SET id_ordem_compra_animal = 9601 WHERE codigo_empresa = 2 AND nota_entrada = 8805",
        // The additional observations the document manager keeps on the supply entry, the
        // customer return and the cattle purchase.
        "UPDATE korva_mat.nota_entrada SET observacoes_adicionais = 'Conferir o lacre na descarga' WHERE codigo_empresa = 2 AND nota_entrada = 8801",
        "UPDATE korva_mat.nota_entrada SET observacoes_adicionais = 'Devolucao autorizada pelo comercial' WHERE codigo_empresa = 2 AND nota_entrada = 8804",
        "UPDATE korva_mat.nota_entrada SET observacoes_adicionais = 'Lote 12 do curral 3' WHERE codigo_empresa = 2 AND nota_entrada = 8805",
        "INSERT INTO korva_mat.nota_saida_referencia (sequencial_nota_saida, tipo, sequencial_nota_entrada)"
        " SELECT 9612, 'D', sequencial_nota_entrada FROM korva_mat.nota_entrada WHERE codigo_empresa = 2 AND nota_entrada = 8801",
    });
}

// Shipping-file layouts, one per text kind, over the fields a layout may name.
void exportacaoLayoutsTexto(platform::db::Connection& c)
{
    // These are only the layout headers and the list of fields; exportacaoCamposLayout gives each
    // layout its columns. The ids 1 to 3 are fixed because the loops in edocExportacao count
    // through them, and exportacaoClientesExpedicao uses the same numbers to give each customer a
    // layout. The three field names must match those in exportacaoCamposLayout letter for letter.
    executaLinhas(c, {
        "INSERT INTO korva_ven.exp_expedicao_campos (campo, descricao, permite_edicao) VALUES ('NUMERO_CAIXA', 'Caixa', 0)",
        "INSERT INTO korva_ven.exp_expedicao_campos (campo, descricao, permite_edicao) VALUES ('PESO', 'Peso', 1)",
        "INSERT INTO korva_ven.exp_expedicao_campos (campo, descricao, permite_edicao) VALUES ('DATA_PRODUCAO', 'Data Producao', 1)",
        "INSERT INTO korva_ven.layout_arquivo_exp_rec (id_layout_arquivo_exp_rec, descricao, formato) VALUES (1, 'MERCADO CENTRAL - VIRGULAS', 'T')",
        "INSERT INTO korva_ven.layout_arquivo_exp_rec (id_layout_arquivo_exp_rec, descricao, formato) VALUES (2, 'MERCADO CENTRAL - PONTO E VIRGULA', 'P')",
        "INSERT INTO korva_ven.layout_arquivo_exp_rec (id_layout_arquivo_exp_rec, descricao, formato) VALUES (3, 'MERCADO CENTRAL - POSICIONAL', 'F')",
    });
}

// A layout's fields: box number, weight and production date.
void exportacaoCamposLayout(platform::db::Connection& c, int layout)
{
    // The row's key is the layout number times ten plus the position, so layout 3 gets 31, 32 and
    // 33. Keys stay unique as long as a layout has at most nine fields; a tenth field of layout 1
    // would take key 20, and an eleventh would collide with 21 of layout 2. The last value, ordem,
    // sets the field's place in the layout.
    c.execute(QStringLiteral("INSERT INTO korva_ven.layout_exp_rec_campos (id_layout_exp_rec_campos, id_layout_arquivo_exp_rec, campo, formato, ordem)"
                             " VALUES (:1, :2, 'NUMERO_CAIXA', 'XXXXXXXXXX', 1)"), {layout * 10 + 1, layout});
    // The weight's mask has seven integer places, a decimal comma and three decimals. The same
    // mask is stored for each layout kind, including the one described as separated by commas.
    c.execute(QStringLiteral("INSERT INTO korva_ven.layout_exp_rec_campos (id_layout_exp_rec_campos, id_layout_arquivo_exp_rec, campo, formato, ordem)"
                             " VALUES (:1, :2, 'PESO', '0000000,000', 2)"), {layout * 10 + 2, layout});
    // The mask is stored as text in the layout's own notation. In Qt's date formats "mm" means
    // minutes and the month is "MM", so this string can't be handed to QDate::toString as it
    // stands.
    c.execute(QStringLiteral("INSERT INTO korva_ven.layout_exp_rec_campos (id_layout_exp_rec_campos, id_layout_arquivo_exp_rec, campo, formato, ordem)"
                             " VALUES (:1, :2, 'DATA_PRODUCAO', 'yyyymmdd', 3)"), {layout * 10 + 3, layout});
}

// Shipped boxes: order 9611 (billed, its NF-e to be cancelled) with three boxes of two
// products, its replacement 9612 holding both products, and 9613 whose item is a
// composed product (a kit of picanha) shipped as boxes of its component.
void exportacaoCaixasExpedidas(platform::db::Connection& c)
{
    // The weights of the boxes add up to their items: 20.5 + 20.5 = 41 for item 96111 and 19.5 for
    // 96112. Order 9612 asks for the same quantities with weight 0 and expedido 0, so it can take
    // over the boxes. Box 000960004 names product 9601 while its item names kit 9603; the
    // composition row connects the two. Shipped boxes and production batches share only
    // numero_caixa. Product 9601 has its own sif in the production table, and 9602 has no row
    // there, so only the batch's '1111' is left for it.
    executaLinhas(c, {
        "INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_unidade_medida, romaneio_composicao)"
        " VALUES (9603, 1103, 'KIT CHURRASCO PICANHA', 'KG', 1)",
        "INSERT INTO korva_ven.composicao (id_composicao, sequencial_produto, sequencial_produto_composicao, quantidade) VALUES (9601, 9603, 9601, 2)",
        "INSERT INTO korva_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, data_emissao, situacao)"
        " VALUES (9611, 5011, 2, 9601, DATE '2026-12-05', 'F')",
        "INSERT INTO korva_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, data_emissao, situacao)"
        " VALUES (9612, 5012, 2, 9601, DATE '2026-12-06', 'A')",
        "INSERT INTO korva_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, data_emissao, situacao)"
        " VALUES (9613, 5013, 2, 9601, DATE '2026-12-06', 'F')",
        "INSERT INTO korva_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade, quantidade_peso, expedido)"
        " VALUES (96111, 9611, 9601, 2, 41, 1)",
        "INSERT INTO korva_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade, quantidade_peso, expedido)"
        " VALUES (96112, 9611, 9602, 1, 19.5, 1)",
        "INSERT INTO korva_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade, quantidade_peso, expedido)"
        " VALUES (96121, 9612, 9601, 2, 0, 0)",
        "INSERT INTO korva_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade, quantidade_peso, expedido)"
        " VALUES (96122, 9612, 9602, 1, 0, 0)",
        "INSERT INTO korva_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade, quantidade_peso, expedido)"
        " VALUES (96131, 9613, 9603, 1, 20, 1)",
        "INSERT INTO korva_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, peso, numero_caixa, sequencial_produto, data_producao,"
        " quantidade, liberado) VALUES (96111, 96111, 20.5, '000960001', 9601, DATE '2026-12-04', 1, 1)",
        "INSERT INTO korva_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, peso, numero_caixa, sequencial_produto, data_producao,"
        " quantidade, liberado) VALUES (96112, 96111, 20.5, '000960002', 9601, DATE '2026-12-04', 1, 1)",
        "INSERT INTO korva_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, peso, numero_caixa, sequencial_produto, data_producao,"
        " quantidade, liberado) VALUES (96113, 96112, 19.5, '000960003', 9602, DATE '2026-12-04', 1, 1)",
        "INSERT INTO korva_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, peso, numero_caixa, sequencial_produto, data_producao,"
        " quantidade, liberado) VALUES (96131, 96131, 20, '000960004', 9601, DATE '2026-12-04', 1, 1)",
        // The boxes' production: the table's picanha under its own inspection number, the
        // contrafilé's entry batch with the batch's.
        "INSERT INTO korva_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, data_criacao) VALUES (9601, 2, DATE '2026-12-04')",
        "INSERT INTO korva_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, sif) VALUES (9601, 9601, 9601, '2222')",
        "INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, sequencial_produto, numero_caixa, data_producao, codigo_sif)"
        " VALUES (96101, 9601, 9601, '000960001', DATE '2026-12-04', '1111')",
        "INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, sequencial_produto, numero_caixa, data_producao, codigo_sif)"
        " VALUES (96103, 9601, 9602, '000960003', DATE '2026-12-04', '1111')",
    });
}

// What the sale invoices' NF-e text reads besides the invoice: the load's driver, plate state
// and seal, the order's payment condition (on term) and delivery place, two batches of the first sale's picanha (sold without
// a discount percentage), the tax-guide price the contrafilé is sold below, a freight with its
// ICMS on the second sale and a fiscal seal on the third; the supply entry's items give the
// modality of their ICMS base.
void exportacaoCargaEPrecos(platform::db::Connection& c)
{
    // The two batches make up the weight of item 96011, 15.2 + 15.3 = 30.5. Table 9601 is the
    // configured price guide: picanha is sold at 25.90, above its 21, and contrafilé at 22.35,
    // below both 23.90 and 24. The price of 99 belongs to table 9602 and shows up if a query
    // forgets to filter by table. Invoice 9602 was inserted with a total of 300 and rises to 345
    // with the freight of 45. The UPDATE of config_korva has no WHERE and changes every row of
    // that table.
    executaLinhas(c, {
        "INSERT INTO korva_ven.motorista (codigo_motorista, nome, rg, endereco)"
        " VALUES (9601, 'JOSE CARLOS DE MORAES', '23.456.789-0', 'RUA DOS CAMINHONEIROS, 45 - CUIABA/MT')",
        "UPDATE korva_ven.romaneio SET codigo_motorista = 9601, uf_placa = 'MT', numero_lacre = 'L-0091' WHERE sequencial_romaneio = 9601",
        "INSERT INTO korva_ven.marca_veiculo (id_marca_veiculo, descricao) VALUES (9601, 'CARRETAS SERRANAS')",
        "UPDATE korva_ven.romaneio SET id_marca_veiculo = 9601, ponto_partida = 'CUIABA - MT', ponto_chegada = 'SAO PAULO - SP'"
        " WHERE sequencial_romaneio = 9601",
        "INSERT INTO korva_ven.condicao_pagamento (id_condicao_pagamento, descricao, tipo_condicao) VALUES (9601, 'A PRAZO 30/45 DIAS', 1)",
        "UPDATE korva_ven.pedido SET id_condicao_pagamento = 9601 WHERE sequencial_pedido = 9601",
        "UPDATE korva_ven.item_saida_produto SET percentual_desconto = 0 WHERE sequencial_nota_saida = 9601",
        "UPDATE korva_mat.item_entrada SET modalidade_base_icms = 3 WHERE sequencial_nota_entrada IN"
        " (SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada WHERE codigo_empresa = 2 AND nota_entrada = 8801)",
        "INSERT INTO korva_fin.local_entrega (sequencial_local_entrega, codigo_cliente, codigo_local, endereco, numero, bairro, cidade, cep)"
        " VALUES (9601, 9601, 'CD-01', 'RUA DOS FRIGORIFICOS', '300', 'BRAS', 'SAO PAULO', '01310-100')",
        "UPDATE korva_ven.pedido SET sequencial_local_entrega = 9601 WHERE sequencial_pedido = 9601",
        "INSERT INTO korva_ven.item_saida_produto_lote (id_item_saida_produto_lote, id_item_saida_produto, numero_lote, peso) VALUES (96011, 96011, 'L2611-01', 15.2)",
        "INSERT INTO korva_ven.item_saida_produto_lote (id_item_saida_produto_lote, id_item_saida_produto, numero_lote, peso) VALUES (96012, 96011, 'L2611-02', 15.3)",
        "UPDATE korva.config_korva SET tabela_pauta = 9601",
        "INSERT INTO korva_ven.item_tabela_preco (id_item_tabela_preco, id_tabela_preco, sequencial_produto, preco) VALUES (96011, 9601, 9601, 21)",
        "INSERT INTO korva_ven.item_tabela_preco (id_item_tabela_preco, id_tabela_preco, sequencial_produto, preco) VALUES (96012, 9601, 9602, 23.9)",
        "INSERT INTO korva_ven.item_tabela_preco (id_item_tabela_preco, id_tabela_preco, sequencial_produto, preco) VALUES (96013, 9601, 9602, 24)",
        "INSERT INTO korva_ven.item_tabela_preco (id_item_tabela_preco, id_tabela_preco, sequencial_produto, preco) VALUES (96014, 9602, 9602, 99)",
        "UPDATE korva_ven.parametros SET imprime_icms_frete_nota = 1, utiliza_selo_fiscal = 1 WHERE codigo_empresa = 2",
        "UPDATE korva_mat.nota_saida SET frete = 45, aliquota_icms_frete = 12, valor_total = 345 WHERE sequencial_nota_saida = 9602",
        "UPDATE korva_mat.nota_saida SET selo_fiscal = 'SF-0042871' WHERE sequencial_nota_saida = 9603",
    });
}

// Tax lines: ICMS and PIS of the first sale (debited), a COFINS line not debited; the
// stand-alone sale's ICMS; the order category and the ICMS-group observations by region.
void exportacaoImpostosEObservacoes(platform::db::Connection& c)
{
    // The ICMS line of the first sale sums its two items: base 789.95 + 311.35 = 1101.30 and tax
    // 94.79 + 37.36 = 132.15. Applying 12% to the summed base would give 132.16, so the value
    // follows the items' rounded amounts. The two observations share group and category and differ
    // only in region, so the state's regiao decides between them: 'SE' for the São Paulo customer.
    // The products point to ICMS group 9601 here, while the group's own row is inserted later by
    // exportacaoGruposIcmsEGado.
    executaLinhas(c, {
        "INSERT INTO korva_ven.imposto_nota_saida (id_imposto_nota_saida, sequencial_nota_saida, codigo_tipo_imposto, codigo_natureza_operacao,"
        " tratamento, base, aliquota, valor, observacao) VALUES (96011, 9601, 1, 96101, 1, 1101.30, 12, 132.15, 'ICMS PROPRIO DA OPERACAO INTERESTADUAL')",
        "INSERT INTO korva_ven.imposto_nota_saida (id_imposto_nota_saida, sequencial_nota_saida, codigo_tipo_imposto, codigo_natureza_operacao,"
        " tratamento, base, aliquota, valor, observacao) VALUES (96012, 9601, 3, 96101, 1, 789.95, 1.65, 13.03, NULL)",
        "INSERT INTO korva_ven.imposto_nota_saida (id_imposto_nota_saida, sequencial_nota_saida, codigo_tipo_imposto, codigo_natureza_operacao,"
        " tratamento, base, aliquota, valor, observacao) VALUES (96013, 9601, 4, 96101, 2, 789.95, 7.6, 60.04, NULL)",
        "INSERT INTO korva_ven.imposto_nota_saida (id_imposto_nota_saida, sequencial_nota_saida, codigo_tipo_imposto, codigo_natureza_operacao,"
        " tratamento, base, aliquota, valor, observacao) VALUES (96111, 9611, 1, 95101, 1, 0, 0, 0, 'ISENTO')",
        "INSERT INTO korva_ven.categoria_pedido (sequencial_categoria_pedido, descricao) VALUES (9601, 'VENDA DE CARNES COM NF-E')",
        "UPDATE korva_mat.nota_saida SET sequencial_categoria_pedido = 9601 WHERE sequencial_nota_saida IN (9601, 9602, 9603, 9611)",
        "UPDATE korva_mat.estado SET regiao = 'SE' WHERE uf = 'SP'",
        "UPDATE korva_mat.estado SET regiao = 'CO' WHERE uf IN ('MT', 'MS', 'GO')",
        "UPDATE korva_ven.produto SET id_grupo_icms = 9601 WHERE sequencial_produto IN (9601, 9602)",
        "INSERT INTO korva_ven.grupo_icms_observacao (id_grupo_icms_observacao, id_grupo_icms, sequencial_categoria_pedido, regiao, observacao)"
        " VALUES (96011, 9601, 9601, 'SE', 'Carne bovina: ICMS conforme protocolo do Sudeste')",
        "INSERT INTO korva_ven.grupo_icms_observacao (id_grupo_icms_observacao, id_grupo_icms, sequencial_categoria_pedido, regiao, observacao)"
        " VALUES (96012, 9601, 9601, 'CO', 'Carne bovina: ICMS conforme protocolo do Centro-Oeste')",
    });
}

// Titles: representative 9601 works on a commission type of composition 'R' (its title is left
// out); title 7101-2 is of a species that prints the initial due date.
void exportacaoTitulosComissao(platform::db::Connection& c)
{
    // Title 9604 is linked to invoice 9601 just like the three earlier titles, so only its
    // representative's commission type can keep it out. Title 9602 now has two due dates,
    // 2027-01-30 and the original 2027-01-15; its species with 'O' calls for the original one.
    // That UPDATE needs the title that exportacaoVendasDoRomaneio inserts.
    executaLinhas(c, {
        "INSERT INTO korva_fin.especie_comissao (sequencial_especie_comissao, descricao, composicao) VALUES (9601, 'COMISSAO POR RECEBIMENTO', 'R')",
        "INSERT INTO korva_fin.representante (codigo_representante, razao_social, sequencial_especie_comissao) VALUES (9601, 'AGENCIA RECEBE COMERCIAL', 9601)",
        "INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente, codigo_representante, numero_titulo,"
        " data_emissao, data_vencimento, valor, desconto) VALUES (9604, 2, 9601, 9601, '7101-R', DATE '2026-12-01', DATE '2027-02-28', 80, 0)",
        "INSERT INTO korva_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida) VALUES (9604, 9601)",
        "INSERT INTO korva_fin.especie_cobranca (id_especie_cobranca, descricao, tipo, impressao_vencimento_fat) VALUES (9601, 'DUPLICATA VENCIMENTO ORIGINAL', 'DP', 'O')",
        "UPDATE korva_fin.titulo_receber SET id_especie_cobranca = 9601, data_vencimento_original = DATE '2027-01-15' WHERE sequencial_titulo_receber = 9602",
    });
}

// The members' milk comes from a farm with its producer registration; the return to a supplier
// debits its ICMS on a tax line of its return nature.
void exportacaoLeiteEDevolucao(platform::db::Connection& c)
{
    // Entry 8806 keeps supplier 9601 and gains the farm as a second party, with its own address
    // and registration. The return's tax line is 12% of 80 = 9.60 and carries nature 95202, the
    // same as the invoice and its item. This is the return's own ICMS, separate from the 14.40 of
    // substitution tax already on the item.
    executaLinhas(c, {
        "INSERT INTO korva_pec.propriedade_rural (id_propriedade_rural, nome, cidade, uf, cep, inscricao_produtor, endereco, numero_endereco, telefone, bairro,"
        " codigo_pais) VALUES (9601, 'SITIO BOA ESPERANCA', 'SAO PAULO', 'SP', '01310100', 'PR-135.778.221', 'ESTRADA DO LEITE KM 4', '12', '(11) 4455-6677',"
        " 'ZONA RURAL', 1058)",
        "UPDATE korva_mat.nota_entrada SET id_propriedade_rural = 9601 WHERE codigo_empresa = 2 AND nota_entrada = 8806",
        "INSERT INTO korva_ven.imposto_nota_saida (id_imposto_nota_saida, sequencial_nota_saida, codigo_tipo_imposto, codigo_natureza_operacao,"
        " tratamento, base, aliquota, valor) VALUES (96121, 9612, 1, 95202, 1, 80, 12, 9.6)",
    });
}

// The cattle purchase (entry 8805): ten Nelore steers before its own item, its tax
// lines (ICMS of the purchase nature, INSS withheld), and a settlement with an
// advance and ICMS paid at origin, added as an accessory-expense item at the
// producer invoices' highest rate.
// The purchase's cattle were slaughtered in one whole batch, which the settlement settles.
void exportacaoCompraDeGado(platform::db::Connection& c)
{
    // The species row is worth 10 x 480 = 4800 and comes on top of the entry's own item of 5000.
    // The withheld INSS is 1.5% of 5000 = 75. The producer invoices get different rates, 12 and 7,
    // so that the highest, 12, can be told from the other. Their UPDATEs depend on the rows from
    // exportacaoNotasProdutorEReferencia. The tax lines use nature 91101, inserted at the top of
    // this block, while the entry's item keeps 91556.
    executaLinhas(c, {
        "INSERT INTO korva_mat.natureza_operacao (codigo_natureza_operacao, descricao, tipo_natureza, cfop) VALUES (91101, 'COMPRA DE GADO PARA ABATE', 'E', '1.101')",
        "INSERT INTO korva_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_ncm, descricao) VALUES (9603, '0102.29.90', 'BOVINOS VIVOS')",
        "INSERT INTO korva_pec.especie_gado (id_especie_gado, id_grupo_especie, descricao, id_classificacao_fiscal) VALUES (9601, 1, 'BOI GORDO NELORE', 9603)",
        "INSERT INTO korva_mat.item_especie_nota_entrada (id_item_especie_nota_entrada, sequencial_nota_entrada, id_especie_gado, quantidade_cabecas,"
        " codigo_unidade_medida, quantidade, valor_unitario, valor_total, codigo_situacao_tributaria, base_calculo_icms, aliquota_icms, valor_icms)"
        " SELECT 9601, sequencial_nota_entrada, 9601, 10, NULL, 10, 480, 4800, '041', 0, 0, 0 FROM korva_mat.nota_entrada WHERE codigo_empresa = 2 AND nota_entrada = 8805",
        "INSERT INTO korva_mat.tributacao_entrada (sequencial_tributacao_entrada, sequencial_nota_entrada, codigo_tipo_imposto, codigo_tipo_tributacao,"
        " codigo_natureza_operacao, base_calculo, aliquota, imposto_creditado, origem)"
        " SELECT 96051, sequencial_nota_entrada, 1, 2, 91101, 0, 0, 0, 'M' FROM korva_mat.nota_entrada WHERE codigo_empresa = 2 AND nota_entrada = 8805",
        "INSERT INTO korva_mat.tributacao_entrada (sequencial_tributacao_entrada, sequencial_nota_entrada, codigo_tipo_imposto, codigo_tipo_tributacao,"
        " codigo_natureza_operacao, base_calculo, aliquota, imposto_creditado, origem, destacado)"
        " SELECT 96052, sequencial_nota_entrada, 6, 1, 91101, 5000, 1.5, 75, 'M', 0 FROM korva_mat.nota_entrada WHERE codigo_empresa = 2 AND nota_entrada = 8805",
        "INSERT INTO korva_pec.acerto (id_acerto, data_acerto, id_ordem_compra_gado, valor_adiantamento, valor_icms_origem)"
        " VALUES (9601, DATE '2026-12-05', 9601, 500, 120)",
        "INSERT INTO korva_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data, sequencia, lote_inteiro)"
        " VALUES (9601, 9601, DATE '2026-12-04', 1, 1)",
        "INSERT INTO korva_pec.acerto_lote_abate (id_acerto, id_lote_abate) VALUES (9601, 9601)",
        "UPDATE korva_pec.nfp_ordem_compra SET aliquota_icms = 12 WHERE id_nota_fiscal_produtor = 9601",
        "UPDATE korva_pec.nfp_ordem_compra SET aliquota_icms = 7 WHERE id_nota_fiscal_produtor = 9602",
        // Both producer invoices hold the purchase's Nelore steers.
        "INSERT INTO korva_pec.nfp_ordem_compra_especie (id_nota_fiscal_produtor, id_especie_gado) VALUES (9601, 9601)",
        "INSERT INTO korva_pec.nfp_ordem_compra_especie (id_nota_fiscal_produtor, id_especie_gado) VALUES (9602, 9601)",
    });
}

// The PIS and COFINS of the stand-alone sale, the PIS credited on the supply entry and
// the PIS and COFINS of the customer return, as their tax lines.
void exportacaoPisCofins(platform::db::Connection& c)
{
    // Each line repeats the amount its invoice's items already hold: 1.65% of 150 = 2.48 and 7.6%
    // of 150 = 11.40 for the stand-alone sale, 1.65% of 200 = 3.30 for the supply entry, and 1.65
    // and 7.60 on 100 for the customer return. Change an item and its line together. The keys
    // continue those of exportacaoImpostosEObservacoes (96111) and exportacaoCompraDeGado (96051
    // and 96052), so a new line needs a number free in both functions.
    executaLinhas(c, {
        "INSERT INTO korva_ven.imposto_nota_saida (id_imposto_nota_saida, sequencial_nota_saida, codigo_tipo_imposto, codigo_natureza_operacao,"
        " tratamento, base, aliquota, valor) VALUES (96112, 9611, 3, 95101, 1, 150, 1.65, 2.48)",
        "INSERT INTO korva_ven.imposto_nota_saida (id_imposto_nota_saida, sequencial_nota_saida, codigo_tipo_imposto, codigo_natureza_operacao,"
        " tratamento, base, aliquota, valor) VALUES (96113, 9611, 4, 95101, 1, 150, 7.6, 11.4)",
        "INSERT INTO korva_mat.tributacao_entrada (sequencial_tributacao_entrada, sequencial_nota_entrada, codigo_tipo_imposto, codigo_tipo_tributacao,"
        " codigo_natureza_operacao, base_calculo, aliquota, imposto_creditado, origem)"
        " SELECT 96053, sequencial_nota_entrada, 3, 1, 91556, 200, 1.65, 3.30, 'A' FROM korva_mat.nota_entrada WHERE codigo_empresa = 2 AND nota_entrada = 8801",
        "INSERT INTO korva_mat.tributacao_entrada (sequencial_tributacao_entrada, sequencial_nota_entrada, codigo_tipo_imposto, codigo_tipo_tributacao,"
        " codigo_natureza_operacao, base_calculo, aliquota, imposto_creditado, origem)"
        " SELECT 96054, sequencial_nota_entrada, 3, 1, 91202, 100, 1.65, 1.65, 'A' FROM korva_mat.nota_entrada WHERE codigo_empresa = 2 AND nota_entrada = 8804",
        "INSERT INTO korva_mat.tributacao_entrada (sequencial_tributacao_entrada, sequencial_nota_entrada, codigo_tipo_imposto, codigo_tipo_tributacao,"
        " codigo_natureza_operacao, base_calculo, aliquota, imposto_creditado, origem)"
        " SELECT 96056, sequencial_nota_entrada, 4, 1, 91202, 100, 7.6, 7.60, 'A' FROM korva_mat.nota_entrada WHERE codigo_empresa = 2 AND nota_entrada = 8804",
    });
}

// ICMS groups: the beef of the sales, and the live cattle the company's cattle
// parameters name for the purchase nature; the FUNRURAL text of company 2.
// The cattle arrived on one truck of the load's carrier, weighed at the gate.
void exportacaoGruposIcmsEGado(platform::db::Connection& c)
{
    // Group 9602 holds its observation on its own row, while group 9601 has none here and takes
    // its texts by region from grupo_icms_observacao. The FUNRURAL rate of 1.5 matches the INSS
    // line of entry 8805, and the purchase order's 5000 matches that entry's goods value. Nature
    // 91101 leads to group 9602 through the company's parameters. The truck's net weight is 18420
    // - 13180 = 5240.
    executaLinhas(c, {
        "INSERT INTO korva_ven.grupo_icms (id_grupo_icms, descricao) VALUES (9601, 'CARNES BOVINAS')",
        "INSERT INTO korva_ven.grupo_icms (id_grupo_icms, descricao, observacao) VALUES (9602, 'GADO EM PE', 'ICMS diferido na compra de gado para abate')",
        "INSERT INTO korva_pec.parametros_gado (codigo_empresa, descricao_funrural, funrural_pessoa_fisica) VALUES (2, 'FUNRURAL', 1.5)",
        "INSERT INTO korva_pec.parametro_ordem_compra_gado (codigo_empresa, informar_guia_recolhimento) VALUES (2, 1)",
        "INSERT INTO korva_pec.parametros_gado_natureza (codigo_empresa, codigo_natureza_operacao, id_grupo_icms) VALUES (2, 91101, 9602)",
        "INSERT INTO korva_pec.ordem_compra_gado (id_ordem_compra_gado, valor_total, data_emissao) VALUES (9601, 5000, DATE '2026-12-02')",
        "INSERT INTO korva_pec.pesagem (id_pesagem, peso_bruto, peso_tara) VALUES (9601, 18420, 13180)",
        "INSERT INTO korva_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, data_emissao, forma_pagamento,"
        " sequencial_transportadora, placa_veiculo, uf_placa, id_pesagem) VALUES (9601, 9601, DATE '2026-12-04', 1, 9601, 'QBB-2E45', 'MT', 9601)",
    });
}

// The shipping files by e-mail: layouts of the JSON and CSV kinds beside the three text
// ones, a reception layout and an inactive one, process 7 with company 2's text.
void exportacaoEnvioPorEmail(platform::db::Connection& c)
{
    // Layouts 6 and 7 have the same format 'T' as layout 1, so only tipo 'R' and ativo 0 set them
    // apart; the other layouts leave both columns unset. The text is inserted before company 2's
    // parameters point to it by its key 9681. <NUMERO_PEDIDO> is stored as it stands, to be
    // replaced when the message is written.
    executaLinhas(c, {
        "INSERT INTO korva_ven.layout_arquivo_exp_rec (id_layout_arquivo_exp_rec, descricao, formato) VALUES (4, 'MERCADO CENTRAL - JSON', 'J')",
        "INSERT INTO korva_ven.layout_arquivo_exp_rec (id_layout_arquivo_exp_rec, descricao, formato) VALUES (5, 'MERCADO CENTRAL - CSV', 'E')",
        "INSERT INTO korva_ven.layout_arquivo_exp_rec (id_layout_arquivo_exp_rec, descricao, formato, tipo) VALUES (6, 'RECEPCAO DE CAIXAS', 'T', 'R')",
        "INSERT INTO korva_ven.layout_arquivo_exp_rec (id_layout_arquivo_exp_rec, descricao, formato, ativo) VALUES (7, 'LAYOUT DESATIVADO', 'T', 0)",
        "INSERT INTO korva.processo_notificacao (id_processo_notificacao, descricao, remetente_default) VALUES"
        " (7, 'ARQUIVO EXPEDICAO', 'expedicao@valeverde.com.br')",
        "INSERT INTO korva.auto_texto (id_auto_texto, id_processo_notificacao, assunto, mensagem) VALUES (9681, 7,"
        " 'Arquivo da expedição do pedido <NUMERO_PEDIDO>', 'Segue em anexo o arquivo da expedição do pedido <NUMERO_PEDIDO>.')",
        "UPDATE korva_ven.parametros SET id_auto_texto_exped_fat_email = 9681 WHERE codigo_empresa = 2",
    });
}

// One customer of company 2 per layout kind with a billing address.
void exportacaoClientesExpedicao(platform::db::Connection& c)
{
    // The position in this list chooses the layout: the first name gets layout 1 and the fifth
    // gets layout 5. Reordering the names would give a customer the wrong kind of file for its
    // name.
    const char* const clientesExpedicao[] = {"ACOUGUE VIRGULA LTDA", "ACOUGUE PONTO E VIRGULA LTDA", "ACOUGUE POSICIONAL LTDA",
                                             "ACOUGUE JSON LTDA", "ACOUGUE CSV LTDA"};
    // k is both the layout's id and the customer's running number, so it starts at 1 and the list
    // is read at k - 1. The limit of 5 is written out and must change along with the list; a
    // higher limit alone would read past its end.
    for (int k = 1; k <= 5; ++k) {
        // The ids run from 9681 to 9685, clear of the parties 9601 and 9602. One id serves as key
        // of the entity, the customer and the e-mail row, which are separate tables.
        const int id = 9680 + k;
        // fromLatin1 is enough because these names are plain ASCII. A name with an accent, in a
        // source file saved as UTF-8, would need fromUtf8 or its accented letters would be stored
        // garbled.
        const QString nome = QString::fromLatin1(clientesExpedicao[k - 1]);
        // The entity goes in first, since both the customer and the e-mail address refer to it by
        // this id.
        c.execute(QStringLiteral("INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, uf, cidade, ativa) VALUES (:1, :2, 'J', 'MT', 'CUIABA', 1)"),
                  {id, nome});
        // :1 stands twice in this statement, as customer code and as entity id, so the two are
        // equal by construction. The literal 1 switches on sending the shipping file by e-mail,
        // and k assigns the layout.
        c.execute(QStringLiteral("INSERT INTO korva_fin.cliente (codigo_cliente, razao_social, uf, id_entidade, enviar_arquivo_expedicao_email,"
                                 " id_layout_arquivo_exp_rec) VALUES (:1, :2, 'MT', :1, 1, :3)"),
                  {id, nome, k});
        // Here the id is passed twice, for :1 and :2, because the row's key and its entity have
        // separate placeholders. Each customer gets its own address, expedicao1 to expedicao5, so
        // a queued message shows which layout it belongs to.
        c.execute(QStringLiteral("INSERT INTO korva_ven.entidade_email (id_entidade_email, id_entidade, tipo_mail, email) VALUES (:1, :2, 'FA', :3)"),
                  {id, id, QStringLiteral("expedicao%1@cliente.com.br").arg(k)});
    }
}

} // namespace

// Runs the blocks on one connection, which the entries need because CURRVAL belongs to the
// session. Most keys are fixed numbers, so a second run on the same database would insert the same
// keys again. It builds on rows that must be there beforehand, such as company 2, its parameters
// and the states that the blocks only update. The order below matters: many later blocks update or
// look up rows of earlier ones, and a missing row mostly goes unnoticed because the UPDATE simply
// changes nothing.
void edocExportacao(platform::db::Connection& c)
{
    // Comes first because the entries are filed under the category it inserts and the parties live
    // in the city and postal code it adds.
    exportacaoEmitenteEmpresa2(c);
    exportacaoPartes(c);
    exportacaoMateriais(c);
    // Needs the customers, the carrier, the products and the natures of the two calls above. Its
    // load, order, invoices and titles are later completed by exportacaoCargaEPrecos,
    // exportacaoImpostosEObservacoes and exportacaoTitulosComissao.
    exportacaoVendasDoRomaneio(c);
    exportacaoVendaAvulsaEDevolucao(c);
    // Draws the keys of the incoming entries from the sequence, in the order 8801 to 8806. From
    // here on, the other blocks find an entry by its number.
    exportacaoEntradas(c);
    // Joins both sides: it needs return 9612 from the stand-alone block and entry 8801 from the
    // one just above.
    exportacaoNotasProdutorEReferencia(c);
    exportacaoLayoutsTexto(c);
    exportacaoCaixasExpedidas(c);
    // Has to follow the sales, because it raises invoice 9602 to its total with freight and fills
    // in the load, and the entries, because it sets the ICMS base modality on the items of 8801.
    exportacaoCargaEPrecos(c);
    exportacaoImpostosEObservacoes(c);
    exportacaoTitulosComissao(c);
    exportacaoLeiteEDevolucao(c);
    // Must come after exportacaoNotasProdutorEReferencia, whose two producer invoices receive
    // their rates here. The purchase order 9601 that it mentions gets its row only in
    // exportacaoGruposIcmsEGado.
    exportacaoCompraDeGado(c);
    exportacaoPisCofins(c);
    exportacaoGruposIcmsEGado(c);
    // Layouts 1 to 3 were inserted by exportacaoLayoutsTexto, and each gets the same three fields.
    for (int layout = 1; layout <= 3; ++layout)
        exportacaoCamposLayout(c, layout);
    // Inserts layouts 4 to 7, so it stands between the two loops: the second one adds fields to
    // layouts that don't exist before this call.
    exportacaoEnvioPorEmail(c);
    // Stops at 5 on purpose of the data: the reception layout 6 and the inactive layout 7 have
    // headers but no fields.
    for (int layout = 4; layout <= 5; ++layout)
        exportacaoCamposLayout(c, layout);
    // Runs last because its customers refer to layouts 1 to 5, which by now have both their
    // headers and their fields.
    exportacaoClientesExpedicao(c);
}

} // namespace bizdb::demo
