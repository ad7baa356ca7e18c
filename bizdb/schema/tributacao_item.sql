-- What the item editor's tax tabs read and write besides the entry-tax tables: the
-- consequences of each tax situation, the PIS/COFINS default rates and base exceptions,
-- the company's and the supplier's PIS/COFINS settings, the ST retained formats, the
-- operation natures' tax observations, the DIFAL and withholding columns of an item, and
-- the withholding tax types, service classifications and processes.

-- ---------------------------------------------------------------- tax situations
-- ICMS: CODIGO_TIPO_REDUCAO 0 allows no base reduction; SUBSTITUICAO_TRIBUTARIA 1 is a tax
-- substitution (the ST credited group opens).
ALTER TABLE korva_fis.situacao_tributaria ADD (codigo_tipo_reducao NUMBER(2) DEFAULT 0,
  substituicao_tributaria NUMBER(1) DEFAULT 0);
-- PIS/COFINS: INCIDE_CUSTO_MEDIO 1 credits the taxes in the item cost; the default rates by
-- regime (non-cumulative, cumulative); the base exception flags copied to the item.
ALTER TABLE korva_fis.situacao_tributaria_pis_cofins ADD (
  incide_custo_medio             NUMBER(1) DEFAULT 0,
  aliq_pis_nao_cumulativo        NUMBER(7,4),
  aliq_pis_cumulativo            NUMBER(7,4),
  aliq_cofins_nao_cumulativo     NUMBER(7,4),
  aliq_cofins_cumulativo         NUMBER(7,4),
  possui_excecao_base_pis_cofins NUMBER(1) DEFAULT 0,
  deduz_icms_base_pis            NUMBER(1) DEFAULT 0,
  deduz_icms_base_cofins         NUMBER(1) DEFAULT 0,
  deduz_fecp_base_pis            NUMBER(1) DEFAULT 0,
  deduz_fecp_base_cofins         NUMBER(1) DEFAULT 0);
-- The company's PIS/COFINS regime (1 or null non-cumulative) and what a supplier's court
-- order takes out of the PIS/COFINS bases when the situation has no exception of its own.
ALTER TABLE korva_fis.empresa ADD (
  incidencia_trib_pis_cofins NUMBER(1),
  deduz_icms_pis             NUMBER(1),
  deduz_icms_cofins          NUMBER(1),
  deduz_fecp_base_pis        NUMBER(1),
  deduz_fecp_base_cofins     NUMBER(1));
-- A supplier's court order excluding the ICMS from the PIS/COFINS base; a supplier that
-- contributes to social security on its gross revenue (CPRB).
ALTER TABLE korva_mat.fornecedor ADD (liminar_excluir_icms_base_pis NUMBER(1), previdencia_sobre_receita_bru NUMBER(1));
-- 1: the box "DIF (+)" is ticked by itself when an item has a rate difference.
ALTER TABLE korva_mat.parametro_materiais ADD (marcar_auto_nota_entrada_difal NUMBER(1));
-- Presumed PIS/COFINS credit of a classification, in per cent; a product's own classification.
ALTER TABLE korva_fis.classificacao_fiscal ADD (credito_presumido_pis_cofins NUMBER(7,4));
ALTER TABLE korva_ven.produto ADD (id_classificacao_fiscal NUMBER(10));

-- Tax observations of an operation nature: the rate of a tax type (3 PIS, 4 COFINS) for a
-- company, or for every company when CODIGO_EMPRESA is null.
CREATE TABLE korva_mat.observacao_imposto (
  id_observacao_imposto         NUMBER(10) PRIMARY KEY,
  sequencial_natureza_operacao  NUMBER(10) NOT NULL,
  codigo_tipo_imposto           NUMBER(5) NOT NULL,
  codigo_empresa                NUMBER(5),
  aliquota                      NUMBER(7,4)
);
CREATE INDEX korva_mat.ix_observacao_imposto_natureza ON korva_mat.observacao_imposto
  (sequencial_natureza_operacao, codigo_tipo_imposto);

-- Formats of ICMS ST retained by the supplier; 1 and 2 carry typed retained figures.
CREATE TABLE korva_fis.formato_icms_st_retido (
  codigo    NUMBER(2) PRIMARY KEY,
  descricao VARCHAR2(100) NOT NULL
);
CREATE VIEW korva_fis.vw_formato_icms_st_retido AS SELECT codigo, descricao FROM korva_fis.formato_icms_st_retido;

-- ---------------------------------------------------------------- item columns
ALTER TABLE korva_mat.item_entrada ADD (
  base_calculo_icms_st_retido    NUMBER(15,2),
  aliquota_icms_st_retido        NUMBER(7,4),
  aliquota_red_icms_st_retido    NUMBER(7,4),
  possui_excecao_base_pis_cofins NUMBER(1),
  deduz_icms_base_pis            NUMBER(1),
  deduz_icms_base_cofins         NUMBER(1),
  deduz_fecp_base_pis            NUMBER(1),
  deduz_fecp_base_cofins         NUMBER(1),
  aliquota_pis                   NUMBER(7,4),
  aliquota_cofins                NUMBER(7,4),
  imprime_obs_cst_icms_nota      VARCHAR2(3),
  imprime_obs_aliquota_icms      NUMBER(7,4),
  imprime_obs_aliquota_reducao   NUMBER(7,4),
  imprime_obs_base_calculo_icms  NUMBER(15,2),
  imprime_obs_valor_icms         NUMBER(15,2),
  difal_base_icms_destino        NUMBER(15,2),
  difal_aliquota_icms_destino    NUMBER(7,4),
  difal_aliquota_reducao_destino NUMBER(7,4),
  difal_percentual_partilha      NUMBER(7,4),
  difal_aliquota_interestadual   NUMBER(7,4),
  difal_valor_icms_inicio        NUMBER(15,2),
  difal_valor_icms_destino       NUMBER(15,2),
  difal_percentual_pobreza       NUMBER(7,4),
  difal_valor_combate_pobreza    NUMBER(15,2),
  prev_base_calculo              NUMBER(15,2),
  prev_aliquota                  NUMBER(7,4),
  prev_retencao_principal        NUMBER(15,2),
  prev_retencao_subcontratado    NUMBER(15,2) DEFAULT 0,
  prev_base_15_anos              NUMBER(15,2),
  prev_base_20_anos              NUMBER(15,2),
  prev_base_25_anos              NUMBER(15,2),
  prev_aliquota_15_anos          NUMBER(7,4),
  prev_aliquota_20_anos          NUMBER(7,4),
  prev_aliquota_25_anos          NUMBER(7,4),
  prev_retencao_adicional        NUMBER(15,2));

-- ---------------------------------------------------------------- social-security withholding
-- Tax types of an entry with withholding (REINF): the rates they bring and whether they
-- may be typed; PERMITIR_TODAS_CATEGORIAS 0 limits a type to the categories listed.
ALTER TABLE korva_fis.tipo_imposto ADD (
  entrada                       NUMBER(1) DEFAULT 0,
  reinf_retencao_previdenciaria NUMBER(1) DEFAULT 0,
  permitir_todas_categorias     NUMBER(1),
  reinf_aliquota_principal      NUMBER(7,4),
  reinf_aliquota_cprb           NUMBER(7,4),
  reinf_aliquota_15_anos        NUMBER(7,4),
  reinf_aliquota_20_anos        NUMBER(7,4),
  reinf_aliquota_25_anos        NUMBER(7,4),
  permitir_aliquotas_diversas   NUMBER(1) DEFAULT 0);
CREATE TABLE korva_fis.tipo_imposto_categoria_entrada (
  sequencial_categoria_entrada NUMBER(10) NOT NULL,
  codigo_tipo_imposto          NUMBER(5) NOT NULL,
  PRIMARY KEY (sequencial_categoria_entrada, codigo_tipo_imposto)
);
CREATE TABLE korva_fis.reinf_classificacao_servico (
  codigo    NUMBER(10) PRIMARY KEY,
  descricao VARCHAR2(200) NOT NULL
);
CREATE VIEW korva_fis.v_reinf_classificacao_servicos AS SELECT codigo, descricao FROM korva_fis.reinf_classificacao_servico;
-- Administrative (1) or judicial (2) processes of a company and their suspensions.
CREATE TABLE korva_fis.reinf_processo (
  id_reinf_processo    NUMBER(10) PRIMARY KEY,
  numero_processo      VARCHAR2(21) NOT NULL,
  codigo_tipo_processo NUMBER(1) NOT NULL,
  inicio_validade      DATE,
  fim_validade         DATE,
  codigo_empresa       NUMBER(5) NOT NULL
);
CREATE TABLE korva_fis.reinf_processo_suspensao (
  id_reinf_processo_suspensao NUMBER(10) PRIMARY KEY,
  id_reinf_processo           NUMBER(10) NOT NULL,
  codigo_suspensao            VARCHAR2(14),
  codigo_indicativo_suspensao VARCHAR2(2),
  data_decisao                DATE
);
CREATE TABLE korva_fis.reinf_indicativo_suspensao (
  codigo    VARCHAR2(2) PRIMARY KEY,
  descricao VARCHAR2(200) NOT NULL
);
CREATE VIEW korva_fis.v_reinf_indicativo_suspensao AS SELECT codigo, descricao FROM korva_fis.reinf_indicativo_suspensao;
CREATE VIEW korva_fis.v_reinf_tipo_processo AS
  SELECT 1 codigo, 'Administrativo' descricao FROM dual UNION ALL SELECT 2, 'Judicial' FROM dual;
-- A branch of another company that is not an affiliate (COLIGADA 0) shares its processes.
ALTER TABLE korva_fis.filial ADD (coligada NUMBER(1) DEFAULT 0);
-- The amounts of an item not withheld because of a process: "P" principal, "A" additional.
CREATE TABLE korva_mat.item_entrada_processo (
  id_item_entrada_processo    NUMBER(10) PRIMARY KEY,
  sequencial_item_entrada     NUMBER(10) NOT NULL,
  tipo                        VARCHAR2(1) NOT NULL,
  id_reinf_processo_suspensao NUMBER(10),
  valor                       NUMBER(15,2) DEFAULT 0
);
CREATE INDEX korva_mat.ix_item_entrada_processo_item ON korva_mat.item_entrada_processo (sequencial_item_entrada, tipo);
CREATE SEQUENCE korva_mat.sq_item_entrada_processo;
