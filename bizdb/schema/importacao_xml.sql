-- Supplier XML import: what the mapping window reads to turn a supplier's NF-e or CT-e into
-- the company's terms, and what it learns on saving.

-- The company's code for a supplier's code, per entry category ("DE" -> "PARA"): the
-- operation code (CFOP) and the ICMS, IPI and PIS/COFINS situations.
CREATE TABLE korva_mat.depara_natureza_operacao (
  sequencial_categoria_entrada   NUMBER(10) NOT NULL,
  codigo_natureza_operacao_de    NUMBER(10) NOT NULL,
  codigo_natureza_operacao_para  NUMBER(10) NOT NULL,
  PRIMARY KEY (sequencial_categoria_entrada, codigo_natureza_operacao_de)
);
CREATE TABLE korva_mat.depara_situacao_tributaria (
  sequencial_categoria_entrada  NUMBER(10) NOT NULL,
  codigo_st_de                  VARCHAR2(3) NOT NULL,
  codigo_st_para                VARCHAR2(3) NOT NULL,
  PRIMARY KEY (sequencial_categoria_entrada, codigo_st_de)
);
CREATE TABLE korva_mat.depara_situacao_tributaria_ipi (
  sequencial_categoria_entrada  NUMBER(10) NOT NULL,
  codigo_situacao_ipi_de        VARCHAR2(3) NOT NULL,
  codigo_situacao_ipi_para      VARCHAR2(3) NOT NULL,
  PRIMARY KEY (sequencial_categoria_entrada, codigo_situacao_ipi_de)
);
CREATE TABLE korva_mat.depara_st_pis_cofins (
  sequencial_categoria_entrada  NUMBER(10) NOT NULL,
  codigo_st_pis_cofins_de       VARCHAR2(3) NOT NULL,
  codigo_st_pis_cofins_para     VARCHAR2(3) NOT NULL,
  PRIMARY KEY (sequencial_categoria_entrada, codigo_st_pis_cofins_de)
);

-- Per entry category and upper-cased service description of a CT-e component: the
-- material, unit, situations and rates its next CT-e takes.
CREATE TABLE korva_mat.parametro_import_xml_cte (
  id_parametro_import_xml_cte   NUMBER(10) PRIMARY KEY,
  sequencial_categoria_entrada  NUMBER(10) NOT NULL,
  material_descricao_de         VARCHAR2(100) NOT NULL,
  codigo_material               NUMBER(10) NOT NULL,
  unidade_medida                VARCHAR2(6),
  cst_icms                      VARCHAR2(3),
  aliquota_icms                 NUMBER(7,4) DEFAULT 0,
  cst_ipi                       VARCHAR2(3),
  aliquota_ipi                  NUMBER(7,4) DEFAULT 0,
  cst_pis_cofins                VARCHAR2(3),
  aliquota_pis                  NUMBER(7,4) DEFAULT 0,
  aliquota_cofins               NUMBER(7,4) DEFAULT 0
);
CREATE UNIQUE INDEX korva_mat.ux_parametro_import_xml_cte
  ON korva_mat.parametro_import_xml_cte (sequencial_categoria_entrada, material_descricao_de);
CREATE SEQUENCE korva_mat.sq_parametro_import_xml_cte;

-- FRETE 1: a freight category, whose CT-e titles follow the carrier's instalment plan when
-- the freight closing is on.
ALTER TABLE korva_mat.categoria_nota_entrada ADD (frete NUMBER(1) DEFAULT 0);

-- Materials as the window lists and checks them: SITUACAO 'D' free, anything else blocked.
CREATE VIEW korva_mat.v_material AS
  SELECT m.codigo_material, NVL(m.nome, m.descricao) nome, m.situacao, m.codigo_unidade_medida,
         m.aplicacao_direta, m.codigo_almoxarifado, m.id_classificacao_fiscal, m.codigo_grupo
    FROM korva_mat.material m
   WHERE NVL(m.ativo, 1) = 1;

-- The registered conversions of a material (its own unit with factor 1 and its purchase units).
CREATE VIEW korva_mat.v_conversao_unidade AS
  SELECT c.codigo_material, c.unidade_medida_conversao, c.fator_conversao
    FROM korva_mat.conversao_unidade c;

-- NF-e the company issued or received through the electronic-document module:
-- TIPO_DOCUMENTO 1 outgoing, 0 incoming.
ALTER TABLE korva_nfe.nota_fiscal ADD (tipo_documento NUMBER(1) DEFAULT 1);

-- A rural producer's invoice (paper, model 04, or its electronic form) by its data.
ALTER TABLE korva_pec.nota_fiscal_produtor ADD (especie VARCHAR2(7), serie VARCHAR2(5), data_emissao DATE,
  chave_acesso VARCHAR2(44), valor_total NUMBER(15,2));

-- Purchase orders as the import reads them: DIRETA 1 a direct order (its items carry their
-- own cost lines); a request of the purchase process (TIPO 2 a direct-application request)
-- with the warehouse, commitment and cost object it was made for; the cost lines of an
-- order item.
ALTER TABLE korva_mat.ordem_compra ADD (direta NUMBER(1) DEFAULT 0);
CREATE TABLE korva_mat.solicitacao_compra (
  id_solicitacao_compra  NUMBER(10) PRIMARY KEY,
  id_item_compra         NUMBER(10),
  ano_processo           NUMBER(4),
  numero_processo        NUMBER(10),
  codigo_material        NUMBER(10),
  tipo                   NUMBER(1) DEFAULT 1,
  codigo_almoxarifado    NUMBER(10),
  codigo_empenho         VARCHAR2(30),
  codigo_objeto_custo    NUMBER(10)
);
CREATE INDEX korva_mat.ix_solicitacao_compra_item ON korva_mat.solicitacao_compra (id_item_compra);
CREATE TABLE korva_mat.item_compra_custo (
  id_item_compra_custo  NUMBER(10) PRIMARY KEY,
  id_item_compra        NUMBER(10) NOT NULL,
  codigo_empenho        VARCHAR2(30),
  codigo_objeto_custo   NUMBER(10),
  valor                 NUMBER(15,2) DEFAULT 0
);
CREATE INDEX korva_mat.ix_item_compra_custo_item ON korva_mat.item_compra_custo (id_item_compra);
-- How an order item is applied when it arrives: 'A' direct application (consumed where it
-- was bought for), 'E' stocked; empty when the order item leaves it to the material.
ALTER TABLE korva_mat.item_compra ADD (tipo_aplicacao VARCHAR2(1));

-- Divergences found while supplier XML files were imported: the answer code the tax
-- authority's service gave for the access key, with the import day and the user; the
-- codes' descriptions.
CREATE TABLE korva_mat.divergencias_sefaz (
  codigo_retorno_sefaz  NUMBER(5) PRIMARY KEY,
  descricao_sefaz       VARCHAR2(255)
);
CREATE TABLE korva_mat.divergencia_xml (
  id_divergencia_xml    NUMBER(10) PRIMARY KEY,
  data_importacao       DATE NOT NULL,
  usuario_importacao    VARCHAR2(30),
  chave_nfe             VARCHAR2(44),
  codigo_empresa        NUMBER(5) NOT NULL,
  codigo_retorno_sefaz  NUMBER(5)
);
CREATE INDEX korva_mat.ix_divergencia_xml_dia ON korva_mat.divergencia_xml (codigo_empresa, data_importacao);

-- One incoming invoice per access key in a company: a second import of the same document,
-- however close in time to the first, fails at its insert. Invoices without a key are not
-- indexed (the company column is null for them).
CREATE UNIQUE INDEX korva_mat.ux_nota_entrada_chave ON korva_mat.nota_entrada (
  CASE WHEN chave_acesso_nfe IS NOT NULL THEN codigo_empresa END, chave_acesso_nfe);
