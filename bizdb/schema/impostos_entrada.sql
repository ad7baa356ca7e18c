-- Entry taxation of invoice items: the entry-tax rules per tax, the tax situation codes of
-- IPI and PIS/COFINS, the PIS/COFINS credit types and bases allowed per CFOP, fiscal
-- classifications, materials with their purchase units, and the item rows of incoming
-- invoices as the item cost reads them.

-- ---------------------------------------------------------------- columns of shared tables
-- Direction of an operation nature: 'E' entry, 'S' exit.
ALTER TABLE korva_mat.natureza_operacao ADD (operacao VARCHAR2(1) DEFAULT 'E');
-- 1: the category books an ST refund; the ICMS rate and value warnings are not given.
ALTER TABLE korva_mat.categoria_nota_entrada ADD (ressarcimento_st NUMBER(1) DEFAULT 0);
-- Tax type of an ICMS situation (1 taxed, 2 exempt or not taxed, 3 other, 4 or more
-- special cases) and its kind of deferral.
ALTER TABLE korva_fis.situacao_tributaria ADD (codigo_tipo_tributacao NUMBER(2), codigo_tipo_diferimento NUMBER(2));

-- ---------------------------------------------------------------- tax situation codes
CREATE TABLE korva_fis.situacao_tributaria_ipi (
  codigo_situacao_ipi     VARCHAR2(3) PRIMARY KEY,
  descricao               VARCHAR2(200) NOT NULL,
  operacao                VARCHAR2(1) NOT NULL,        -- 'E' entry, 'S' exit
  codigo_tipo_tributacao  NUMBER(2),                   -- 1 taxed
  tributado_aliquota_zero NUMBER(1) DEFAULT 0
);

CREATE TABLE korva_fis.situacao_tributaria_pis_cofins (
  codigo_situacao_pis_cofins VARCHAR2(3) PRIMARY KEY,
  descricao                  VARCHAR2(200) NOT NULL,
  operacao                   VARCHAR2(1) NOT NULL,     -- 'E' entry, 'S' exit
  codigo_tipo_tributacao     NUMBER(2),                -- 1 taxed, 2 not taxed, 3 other
  tributado_aliquota_zero    NUMBER(1) DEFAULT 0,
  permite_pessoa_fisica      NUMBER(1) DEFAULT 1       -- 0: refused for a natural-person supplier
);

-- PIS/COFINS credit types and credit bases, and the ones each CFOP allows.
CREATE TABLE korva_fis.tipo_credito_pis_cofins (
  codigo_credito NUMBER(5) PRIMARY KEY,
  descricao      VARCHAR2(200) NOT NULL
);
CREATE TABLE korva_fis.tipo_credito_cfop (
  codigo_tipo_credito      NUMBER(5) NOT NULL,
  codigo_natureza_operacao NUMBER(10) NOT NULL,
  PRIMARY KEY (codigo_natureza_operacao, codigo_tipo_credito)
);
CREATE TABLE korva_fis.base_credito_pis_cofins (
  codigo_credito NUMBER(5) PRIMARY KEY,
  descricao      VARCHAR2(200) NOT NULL
);
CREATE TABLE korva_fis.base_credito_cfop (
  codigo_base_credito      NUMBER(5) NOT NULL,
  codigo_natureza_operacao NUMBER(10) NOT NULL,
  PRIMARY KEY (codigo_natureza_operacao, codigo_base_credito)
);

-- Fiscal classifications (NCM). possui_excecao_regra_difal 1: the classification's own
-- DIFAL form applies when no entry-tax rule gives one.
CREATE TABLE korva_fis.classificacao_fiscal (
  id_classificacao_fiscal    NUMBER(10) PRIMARY KEY,
  codigo_ncm                 VARCHAR2(10) NOT NULL,
  descricao                  VARCHAR2(200),
  forma_calculo_difal        VARCHAR2(1),
  possui_excecao_regra_difal NUMBER(1) DEFAULT 0
);

-- ---------------------------------------------------------------- entry-tax rules
-- One rule per row. id_classificacao_fiscal, natureza_estabelecimento and
-- enquadramento_estabelecimento null or 0 leave the key open; data_inicial and data_final
-- null leave the validity open on that side.
CREATE TABLE korva_fis.parametro_imp_ent_icms (
  id_parametro_imp_ent_icms     NUMBER(10) PRIMARY KEY,
  sequencial_categoria_entrada  NUMBER(10) NOT NULL,
  uf_origem                     VARCHAR2(2) NOT NULL,
  uf_destino                    VARCHAR2(2) NOT NULL,
  natureza_estabelecimento      NUMBER(2),    -- 1 distributor, 2 manufacturer, 3 logistics operator, 4 importer
  enquadramento_estabelecimento NUMBER(2),    -- 1 consumer, 2 Simples Nacional
  data_inicial                  DATE,
  data_final                    DATE,
  codigo_natureza_operacao      NUMBER(10),
  codigo_situacao_tributaria    VARCHAR2(3),
  aliquota                      NUMBER(7,4),
  aliquota_reducao              NUMBER(7,4),
  perc_st_interno               NUMBER(7,4),
  perc_st_mva                   NUMBER(7,4),
  perc_st_reducao               NUMBER(7,4),
  aliquota_diferimento          NUMBER(7,4),
  usuario_criacao               VARCHAR2(30),
  data_criacao                  DATE,
  usuario_alteracao             VARCHAR2(30),
  data_alteracao                DATE,
  id_classificacao_fiscal       NUMBER(10),
  aliquota_diferencial          NUMBER(7,4),
  credita_icms                  NUMBER(1),
  credita_icms_st               NUMBER(1),
  credita_diferencial_aliquota  NUMBER(1),
  formato_icms_st_retido        NUMBER(2),
  aliquota_origem               NUMBER(7,4),
  aliquota_icms_interno         NUMBER(7,4),
  difal_forma_calculo           VARCHAR2(1)   -- 'D' double base, otherwise single base
);
-- The lookup seeks each priority level by its keys: the classification is part of the key.
CREATE INDEX korva_fis.ix_param_imp_ent_icms_chave ON korva_fis.parametro_imp_ent_icms
  (sequencial_categoria_entrada, uf_origem, uf_destino, id_classificacao_fiscal);
CREATE SEQUENCE korva_fis.sq_parametro_imp_ent_icms;

CREATE TABLE korva_fis.parametro_imp_ent_ipi (
  id_parametro_imp_ent_ipi      NUMBER(10) PRIMARY KEY,
  sequencial_categoria_entrada  NUMBER(10) NOT NULL,
  id_entidade                   NUMBER(10),
  data_inicial                  DATE,
  data_final                    DATE,
  codigo_situacao_tributaria    VARCHAR2(3),
  aliquota                      NUMBER(7,4),
  usuario_criacao               VARCHAR2(30),
  data_criacao                  DATE,
  usuario_alteracao             VARCHAR2(30),
  data_alteracao                DATE,
  id_classificacao_fiscal       NUMBER(10),
  credita_ipi                   NUMBER(1),
  debita_ipi                    NUMBER(1)
);
CREATE INDEX korva_fis.ix_param_imp_ent_ipi_chave ON korva_fis.parametro_imp_ent_ipi
  (sequencial_categoria_entrada, id_classificacao_fiscal, id_entidade);
CREATE SEQUENCE korva_fis.sq_parametro_imp_ent_ipi;

CREATE TABLE korva_fis.parametro_imp_ent_piscofins (
  id_parametro_imp_ent_piscofins NUMBER(10) PRIMARY KEY,
  sequencial_categoria_entrada   NUMBER(10) NOT NULL,
  enquadramento_estabelecimento  NUMBER(2),    -- 1 legal person, 2 natural person, 3 final consumer
  id_entidade                    NUMBER(10),
  data_inicial                   DATE,
  data_final                     DATE,
  codigo_base_credito            NUMBER(5),
  codigo_tipo_credito            NUMBER(5),
  codigo_situacao_tributaria     VARCHAR2(3),
  aliquota_pis                   NUMBER(7,4),
  aliquota_cofins                NUMBER(7,4),
  credito_presumido              NUMBER(1),
  usuario_criacao                VARCHAR2(30),
  data_criacao                   DATE,
  usuario_alteracao              VARCHAR2(30),
  data_alteracao                 DATE,
  id_classificacao_fiscal        NUMBER(10),
  credita_pis                    NUMBER(1),
  credita_cofins                 NUMBER(1)
);
CREATE INDEX korva_fis.ix_param_imp_ent_pc_chave ON korva_fis.parametro_imp_ent_piscofins
  (sequencial_categoria_entrada, id_classificacao_fiscal, id_entidade);
CREATE SEQUENCE korva_fis.sq_parametro_imp_ent_piscofins;

-- ---------------------------------------------------------------- materials
CREATE TABLE korva_mat.material (
  codigo_material         NUMBER(10) PRIMARY KEY,
  descricao               VARCHAR2(200) NOT NULL,
  codigo_unidade_medida   VARCHAR2(6),      -- stock unit
  unidade_compra          VARCHAR2(6),      -- usual purchase unit
  id_classificacao_fiscal NUMBER(10),
  tipo_material           VARCHAR2(1),      -- 'S' a service
  ativo                   NUMBER(1) DEFAULT 1
);

-- How many stock units one purchase unit of a material holds.
CREATE TABLE korva_mat.material_unidade_compra (
  codigo_material       NUMBER(10) NOT NULL,
  codigo_unidade_medida VARCHAR2(6) NOT NULL,
  fator_conversao       NUMBER(15,6) NOT NULL,
  PRIMARY KEY (codigo_material, codigo_unidade_medida)
);

-- ---------------------------------------------------------------- invoice items
CREATE TABLE korva_mat.item_entrada (
  sequencial_item_entrada        NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada        NUMBER(10) NOT NULL,
  codigo_material                NUMBER(10) NOT NULL,
  codigo_almoxarifado            NUMBER(10),
  codigo_empresa                 NUMBER(5),
  codigo_unidade_medida          VARCHAR2(6),
  quantidade_conversao           NUMBER(15,4),   -- purchase quantity
  quantidade_und                 NUMBER(15,4),   -- stock quantity
  valor_unitario_item            NUMBER(17,6),   -- unit price
  percentual_desconto_item       NUMBER(7,4),
  valor_desconto_item            NUMBER(15,2),
  valor_mercadoria               NUMBER(15,2),   -- goods value, net of the item discount
  valor_total                    NUMBER(15,2),
  valor_frete                    NUMBER(15,2),
  desconto_nota                  NUMBER(15,2),   -- share of the invoice discount
  despesas_acessorias            NUMBER(15,2),   -- share of the invoice expenses
  valor_unitario                 NUMBER(17,6),   -- unit cost
  id_classificacao_fiscal        NUMBER(10),
  codigo_natureza_operacao       NUMBER(10),
  codigo_situacao_tributaria     VARCHAR2(3),
  situacao_tributaria_ipi        VARCHAR2(3),
  situacao_tributaria_pis        VARCHAR2(3),
  situacao_tributaria_cofins     VARCHAR2(3),
  icms                           NUMBER(7,4),
  reducao_icms                   NUMBER(7,4),
  base_calculo_icms              NUMBER(15,2),
  valor_icms_nfe                 NUMBER(15,2),
  ipi                            NUMBER(7,4),
  valor_ipi                      NUMBER(15,2),
  valor_ipi_nfe                  NUMBER(15,2),
  aliquota_percentual_pis        NUMBER(7,4),
  aliquota_percentual_cofins     NUMBER(7,4),
  valor_pis_nfe                  NUMBER(15,2),
  valor_cofins_nfe               NUMBER(15,2),
  valor_icms_st                  NUMBER(15,2),
  valor_icms_st_retido           NUMBER(15,2),
  diferencial_aliquota           NUMBER(7,4),
  valor_diferencial_aliquota     NUMBER(15,2),
  base_diferencial_aliquota      NUMBER(15,2),
  aliquota_estado_origem         NUMBER(7,4),
  aliquota_icms_interno          NUMBER(7,4),
  forma_calculo_difal            VARCHAR2(1),
  credita_icms                   NUMBER(1),
  credita_ipi                    NUMBER(1),
  credita_pis                    NUMBER(1),
  credita_cofins                 NUMBER(1),
  credita_icms_st                NUMBER(1),
  credita_diferencial_aliquota   NUMBER(1),
  valor_base_depreciacao_bem     NUMBER(15,2),
  valor_base_ciap_bem            NUMBER(15,2),
  id_parametro_imp_ent_icms      NUMBER(10),
  id_parametro_imp_ent_ipi       NUMBER(10),
  id_parametro_imp_ent_piscofins NUMBER(10)
);
CREATE INDEX korva_mat.ix_item_entrada_nota ON korva_mat.item_entrada (sequencial_nota_entrada, codigo_material);
CREATE SEQUENCE korva_mat.sq_item_entrada START WITH 1000;

-- The complement chain: an invoice whose nota_complemento and serie_complemento name
-- another invoice of the company complements it.
CREATE INDEX korva_mat.ix_nota_entrada_complemento ON korva_mat.nota_entrada (nota_complemento, serie_complemento);
