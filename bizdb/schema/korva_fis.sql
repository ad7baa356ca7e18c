-- Schema KORVA_FIS: companies, countries, tax situations and the accounting inconsistencies.

CREATE TABLE korva_fis.pais (
  codigo_pais        NUMBER(5) PRIMARY KEY,
  nome               VARCHAR2(60) NOT NULL,
  sigla              VARCHAR2(3)
);

CREATE TABLE korva_fis.empresa (
  codigo_empresa     NUMBER(5) PRIMARY KEY,
  razao_social       VARCHAR2(100) NOT NULL,
  nome_fantasia      VARCHAR2(60),
  -- The complement of the company's address (its CT-e's issuer xCpl).
  complemento        VARCHAR2(60),
  cgc                VARCHAR2(18),
  inscricao_estadual VARCHAR2(20),
  uf                 VARCHAR2(2),
  cidade             VARCHAR2(60),
  codigo_pais        NUMBER(5) DEFAULT 1058,
  ramo_atividade     VARCHAR2(60),
  logotipo           BLOB,
  ativa              NUMBER(1) DEFAULT 1 NOT NULL,
  -- The currency a company's titles are kept in (an index of korva_fin.indice).
  codigo_indice NUMBER(5) DEFAULT 1,
  -- The cost object an automatic title's cost row is charged to.
  codigo_objeto_custo NUMBER(10),
  endereco VARCHAR2(100), numero VARCHAR2(10), cep VARCHAR2(9), fone VARCHAR2(20),
  sif VARCHAR2(10),
  -- The company's PIS/COFINS regime (1 or null non-cumulative) and what a supplier's court
  -- order takes out of the PIS/COFINS bases when the situation has no exception of its own.
  incidencia_trib_pis_cofins NUMBER(1),
  deduz_icms_pis             NUMBER(1),
  deduz_icms_cofins          NUMBER(1),
  deduz_fecp_base_pis        NUMBER(1),
  deduz_fecp_base_cofins     NUMBER(1),
  -- (The company's street and postal code, and the client's street, district and city, come
  -- with the payment receipts and the connectors.)
  bairro             VARCHAR2(60),
  email_financeiro   VARCHAR2(200),
  estabelecimento_origem VARCHAR2(100),
  tipo_pessoa VARCHAR2(1) DEFAULT 'J',
  -- What the records read of the parties besides their registration.
  inscricao_municipal VARCHAR2(20), cnae VARCHAR2(10),
  -- The company's outgoing-billing address: the sender of the carriers' load e-mails.
  mail_faturamento_saida VARCHAR2(200)
);

CREATE TABLE korva_fis.situacao_tributaria (
  codigo_situacao_tributaria VARCHAR2(3) PRIMARY KEY,
  descricao                  VARCHAR2(200) NOT NULL,
  diferimento                NUMBER(1) DEFAULT 0,
  -- Tax type of an ICMS situation (1 taxed, 2 exempt or not taxed, 3 other, 4 or more
  -- special cases) and its kind of deferral.
  codigo_tipo_tributacao NUMBER(2), codigo_tipo_diferimento NUMBER(2),
  -- ICMS: CODIGO_TIPO_REDUCAO 0 allows no base reduction; SUBSTITUICAO_TRIBUTARIA 1 is a tax
  -- substitution (the ST credited group opens).
  codigo_tipo_reducao NUMBER(2) DEFAULT 0,
  substituicao_tributaria NUMBER(1) DEFAULT 0,
  -- ICMS situations: how the base reduction is typed (TIPO_TRIBUTACAO_ICMS 1 taxed;
  -- TIPO_REDUCAO_ICMS other than 0: the "% Redução" column is offered).
  tipo_tributacao_icms NUMBER(1), tipo_reducao_icms NUMBER(1) DEFAULT 0
);

CREATE TABLE korva_fis.inconsistencia_contabilizacao (
  codigo_empresa     NUMBER(5),
  data               DATE,
  chave              VARCHAR2(60),
  especie            VARCHAR2(30),
  documento          VARCHAR2(60),
  descricao_erro     VARCHAR2(4000),
  usuario            VARCHAR2(30)
);

-- Document models of the fiscal bookkeeping (55 NF-e, 57 CT-e, 01 paper invoice, ...).
CREATE TABLE korva_fis.modelo_documento_efd (
  id_modelo_documento_efd  NUMBER(10) PRIMARY KEY,
  codigo_modelo_documento  VARCHAR2(2) NOT NULL,
  descricao                VARCHAR2(100) NOT NULL,
  eletronico               NUMBER(1) DEFAULT 0,
  -- Defaults of a document model for a new invoice; FORMATO_SERIE is an Oracle number
  -- format applied to a numeric default series.
  especie_padrao VARCHAR2(10),
  serie_padrao   VARCHAR2(5),
  formato_serie  VARCHAR2(20)
);

-- Documents addressed to a company as the tax authority lists them (recipient manifestation).
CREATE TABLE korva_fis.mde_consultaretorno (
  id_mde_consultaretorno NUMBER(10) PRIMARY KEY,
  codigo_empresa         NUMBER(5),
  chave                  VARCHAR2(44) NOT NULL,
  nnf                    NUMBER(10),
  serie                  VARCHAR2(3),
  cnpj_emitente          VARCHAR2(14),
  nome_emitente          VARCHAR2(100),
  data_emissao           DATE,
  valor_total            NUMBER(15,2),
  situacao               VARCHAR2(1),
  -- A document addressed to the company: its SEFAZ situation, kind (NFE or CTE), whether
  -- its XML was downloaded and exported, whether the stored file is invalid, and whether the
  -- company sent its manifestation (ciência) for it. DATA_EMISSAO is the issue date (dhEmi).
  situacao_nfe               VARCHAR2(30),
  tipo_consulta              VARCHAR2(3) DEFAULT 'NFE',
  handle                     NUMBER(10),
  xml_download               VARCHAR2(1) DEFAULT 'N',
  xml_exportado              VARCHAR2(1) DEFAULT 'N',
  arquivo_xml_invalido       VARCHAR2(1) DEFAULT 'N',
  cienciaoperacao_confirmada VARCHAR2(1) DEFAULT 'N'
);

CREATE INDEX korva_fis.ix_mde_consultaretorno_chave ON korva_fis.mde_consultaretorno (chave);

-- Letterhead (timbrado) numbers of the suppliers of companies in Paraguay, with their validity.
CREATE TABLE korva_fis.controle_timbrado (
  id_controle_timbrado NUMBER(10) PRIMARY KEY,
  codigo_fornecedor    NUMBER(10) NOT NULL,
  numero_timbrado      VARCHAR2(20) NOT NULL,
  data_validade        DATE
);

CREATE INDEX korva_fis.ix_controle_timbrado_numero ON korva_fis.controle_timbrado (numero_timbrado);

-- Electricity invoices: connection types and voltage groups, read through their views.
CREATE TABLE korva_fis.tipo_ligacao (
  codigo_tipo_ligacao  NUMBER(5) PRIMARY KEY,
  descricao            VARCHAR2(60) NOT NULL
);

CREATE TABLE korva_fis.grupo_tensao (
  codigo_grupo_tensao  NUMBER(5) PRIMARY KEY,
  descricao            VARCHAR2(60) NOT NULL
);

CREATE VIEW korva_fis.v_tipo_ligacao AS
  SELECT t.codigo_tipo_ligacao codigo, t.descricao FROM korva_fis.tipo_ligacao t;

CREATE VIEW korva_fis.v_grupo_tensao AS
  SELECT g.codigo_grupo_tensao codigo, g.descricao FROM korva_fis.grupo_tensao g;

-- ============================================================ impostos_entrada
-- Entry taxation of invoice items: the entry-tax rules per tax, the tax situation codes of
-- IPI and PIS/COFINS, the PIS/COFINS credit types and bases allowed per CFOP, fiscal
-- classifications, materials with their purchase units, and the item rows of incoming
-- invoices as the item cost reads them.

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
  permite_pessoa_fisica      NUMBER(1) DEFAULT 1,       -- 0: refused for a natural-person supplier
  -- PIS/COFINS: INCIDE_CUSTO_MEDIO 1 credits the taxes in the item cost; the default rates by
  -- regime (non-cumulative, cumulative); the base exception flags copied to the item.
  incide_custo_medio             NUMBER(1) DEFAULT 0,
  aliq_pis_nao_cumulativo        NUMBER(7,4),
  aliq_pis_cumulativo            NUMBER(7,4),
  aliq_cofins_nao_cumulativo     NUMBER(7,4),
  aliq_cofins_cumulativo         NUMBER(7,4),
  possui_excecao_base_pis_cofins NUMBER(1) DEFAULT 0,
  deduz_icms_base_pis            NUMBER(1) DEFAULT 0,
  deduz_icms_base_cofins         NUMBER(1) DEFAULT 0,
  deduz_fecp_base_pis            NUMBER(1) DEFAULT 0,
  deduz_fecp_base_cofins         NUMBER(1) DEFAULT 0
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
  possui_excecao_regra_difal NUMBER(1) DEFAULT 0,
  -- Presumed PIS/COFINS credit of a classification, in per cent; a product's own classification.
  credito_presumido_pis_cofins NUMBER(7,4),
  -- The classification code printed beside the item (company 3's form, Trelvinor, Castrevo).
  codigo_classificacao VARCHAR2(10)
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

-- ============================================================ nota_entrada_editor
-- What the invoice editor reads besides the list: the flags of an entry category, the
-- defaults of a document model, the company's numbering parameters, the operation codes
-- with their state type, the accounting accounts of the unified chart and the settings
-- that shape the header.

-- Branches: a company whose accounts a branch uses.
CREATE TABLE korva_fis.filial (
  codigo_empresa        NUMBER(5) NOT NULL,
  codigo_empresa_filial NUMBER(5) NOT NULL,
  -- A branch of another company that is not an affiliate (COLIGADA 0) shares its processes.
  coligada NUMBER(1) DEFAULT 0,
  PRIMARY KEY (codigo_empresa, codigo_empresa_filial)
);

-- The chart of accounts per company. CONTA is the number a commitment (korva_ger.empenho)
-- shares with its account; children are accounts whose number starts with CONTA || '.'.
CREATE TABLE korva_fis.conta_contabil (
  codigo_empresa      NUMBER(5) NOT NULL,
  conta               VARCHAR2(30) NOT NULL,
  descricao           VARCHAR2(100) NOT NULL,
  possui_centro_custo NUMBER(1) DEFAULT 0,
  -- Accounts: active or not, and where the account stands in the chart (its classification).
  ativa NUMBER(1) DEFAULT 1, classificacao VARCHAR2(30),
  -- The commitment group (korva_ger.grupo_empenho) of the account: an invoice item's cost line
  -- takes the account only for a commitment of that group; NULL (the accounts stored before the
  -- column) restricts nothing.
  codigo_grupo_empenho NUMBER(10),
  -- The account's code as the statements that read CODIGO_CONTA_CONTABIL name it: its number
  -- (computed from CONTA, never written), as the cost rows' codigo_conta_contabil hold it.
  codigo_conta_contabil VARCHAR2(30) GENERATED ALWAYS AS (conta) VIRTUAL,
  PRIMARY KEY (codigo_empresa, conta)
);

-- Cost objects an account may be charged to (its apportionment table).
CREATE TABLE korva_fis.conta_contabil_objeto_custo (
  codigo_empresa      NUMBER(5) NOT NULL,
  conta               VARCHAR2(30) NOT NULL,
  codigo_objeto_custo NUMBER(10) NOT NULL,
  PRIMARY KEY (codigo_empresa, conta, codigo_objeto_custo)
);

-- ============================================================ item_entrada_editor
-- What the item editor of an incoming invoice reads and writes besides the entry-tax
-- tables: the material's own data, units and their conversion, warehouses with the stock
-- rows that open a material in them, the suppliers' codes of a material, products and
-- their compositions, batches, and every column of an invoice item the editor binds.

-- Fixed assets and the series and plates of an item's assets.
CREATE TABLE korva_fis.bem (
  id_bem              NUMBER(10) PRIMARY KEY,
  codigo_bem          VARCHAR2(30) NOT NULL,
  descricao           VARCHAR2(200),
  codigo_objeto_custo NUMBER(10),
  codigo_empresa              NUMBER(5),
  sequencial_item_entrada     NUMBER(10),
  sequencial_nota_entrada     NUMBER(10),
  complemento                 VARCHAR2(4000),
  id_categoria                NUMBER(10),
  id_marca_bem                NUMBER(10),
  id_modelo_bem               NUMBER(10),
  numero_serie                VARCHAR2(60),
  valor_aquisicao             NUMBER(17,6),
  valor_base_depreciacao      NUMBER(17,6),
  vida_util                   NUMBER(9,4),
  taxa_depreciacao            NUMBER(7,4),
  valor_depreciacao_acumulada NUMBER(15,2),
  id_local                    NUMBER(10),
  responsavel                 VARCHAR2(20),
  observacao_local            VARCHAR2(4000),
  valor_base_ciap             NUMBER(15,2),
  credita_pis                 NUMBER(1),
  aliquota_pis                NUMBER(7,4),
  credita_cofins              NUMBER(1),
  aliquota_cofins             NUMBER(7,4),
  id_agregado                 NUMBER(10),
  numero_parcela_ciap         NUMBER(3),
  valor_original_ciap         NUMBER(15,2),
  data_baixa                  DATE
);

CREATE INDEX korva_fis.ix_bem_codigo ON korva_fis.bem (codigo_bem);

-- ============================================================ titulo_pagar_janelas
-- What the payable-title list and editor and the titles of an invoice read besides the
-- title itself: defaults of new titles, the species an invoice's title takes, the settings
-- that shape the windows, the advances and instalments already offset against an invoice,
-- the withheld taxes of an invoice and the carriers' instalment rules.

-- Named numeric accounting parameters ("p$dias_emissao_titulo_avulso": days back a manual
-- title may be dated).
CREATE TABLE korva_fis.parametro_contabil (
  nome     VARCHAR2(60) PRIMARY KEY,
  valor_n  NUMBER(15,4)
);

-- Kinds of tax; RETENCAO_FONTE 1: withheld by the payer; GERA_TITULO_PAGAR 1: the tax is
-- paid by a title of its own; CONSIDERA_VALOR_FINANCEIRO 1: that title counts against the
-- supplier's amount.
CREATE TABLE korva_fis.tipo_imposto (
  codigo_tipo_imposto         NUMBER(5) PRIMARY KEY,
  descricao                   VARCHAR2(60) NOT NULL,
  retencao_fonte              NUMBER(1) DEFAULT 0,
  gera_titulo_pagar           NUMBER(1) DEFAULT 0,
  considera_valor_financeiro  NUMBER(1) DEFAULT 0,
  -- Tax types of an entry with withholding (REINF): the rates they bring and whether they
  -- may be typed; PERMITIR_TODAS_CATEGORIAS 0 limits a type to the categories listed.
  entrada                       NUMBER(1) DEFAULT 0,
  reinf_retencao_previdenciaria NUMBER(1) DEFAULT 0,
  permitir_todas_categorias     NUMBER(1),
  reinf_aliquota_principal      NUMBER(7,4),
  reinf_aliquota_cprb           NUMBER(7,4),
  reinf_aliquota_15_anos        NUMBER(7,4),
  reinf_aliquota_20_anos        NUMBER(7,4),
  reinf_aliquota_25_anos        NUMBER(7,4),
  permitir_aliquotas_diversas   NUMBER(1) DEFAULT 0,
  -- (ENTRADA, PERMITIR_TODAS_CATEGORIAS and the categories of a kind are in
  -- the tributacao_item section.) BASE_CALCULO_CUMULATIVA 1: the base may pass the invoice total;
  -- INCLUIR_DIRF 1: asks for the withholding code; TIPO_ALIQUOTA_IMP_RETENCAO 'F': the rate
  -- is ALIQUOTA_FIXA_IMP_RETENCAO.
  base_calculo_cumulativa     NUMBER(1) DEFAULT 0,
  incluir_dirf                NUMBER(1) DEFAULT 0,
  tipo_aliquota_imp_retencao  VARCHAR2(1),
  aliquota_fixa_imp_retencao  NUMBER(7,4)
);

CREATE TABLE korva_fis.historico (
  id_historico      NUMBER(10) PRIMARY KEY,
  codigo_historico  NUMBER(10) NOT NULL,
  descricao         VARCHAR2(200) NOT NULL
);

-- ============================================================ tributacao_item
-- What the item editor's tax tabs read and write besides the entry-tax tables: the
-- consequences of each tax situation, the PIS/COFINS default rates and base exceptions,
-- the company's and the supplier's PIS/COFINS settings, the ST retained formats, the
-- operation natures' tax observations, the DIFAL and withholding columns of an item, and
-- the withholding tax types, service classifications and processes.

-- Formats of ICMS ST retained by the supplier; 1 and 2 carry typed retained figures.
CREATE TABLE korva_fis.formato_icms_st_retido (
  codigo    NUMBER(2) PRIMARY KEY,
  descricao VARCHAR2(100) NOT NULL
);

CREATE VIEW korva_fis.vw_formato_icms_st_retido AS SELECT codigo, descricao FROM korva_fis.formato_icms_st_retido;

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

-- ============================================================ item_entrada_bem_lote
-- What the item editor keeps beside the item row: batches and validity of the stock that
-- enters (with the batches transferred to an item), the fixed assets made from an item with
-- their series and plates, locations by cost object and CIAP instalments, and the import
-- declaration data with its additions.

-- ---- fixed assets
CREATE TABLE korva_fis.categoria (
  id_categoria         NUMBER(10) PRIMARY KEY,
  descricao            VARCHAR2(100) NOT NULL,
  calcular_depreciacao NUMBER(1) DEFAULT 1,
  taxa_depreciacao     NUMBER(7,4) DEFAULT 0,
  vida_util            NUMBER(5)
);

CREATE TABLE korva_fis.marca_bem (
  id_marca_bem     NUMBER(10) PRIMARY KEY,
  codigo_marca_bem VARCHAR2(10) NOT NULL,
  descricao        VARCHAR2(100) NOT NULL
);

CREATE TABLE korva_fis.modelo_bem (
  id_modelo_bem     NUMBER(10) PRIMARY KEY,
  id_marca_bem      NUMBER(10) NOT NULL,
  codigo_modelo_bem VARCHAR2(10) NOT NULL,
  descricao         VARCHAR2(100) NOT NULL
);

-- Places; a place of a cost object or (null) of any.
CREATE TABLE korva_fis.local (
  id_local            NUMBER(10) PRIMARY KEY,
  descricao           VARCHAR2(100) NOT NULL,
  codigo_objeto_custo NUMBER(10)
);

-- An asset code belongs to one asset of a company.
CREATE UNIQUE INDEX korva_fis.ux_bem_empresa_codigo ON korva_fis.bem (codigo_empresa, codigo_bem);

CREATE INDEX korva_fis.ix_bem_item ON korva_fis.bem (sequencial_item_entrada);

CREATE SEQUENCE korva_fis.sq_bem START WITH 1000;

-- How many of an item's assets go to each cost object.
CREATE TABLE korva_fis.localizacao_bem (
  id_localizacao_bem      NUMBER(10) PRIMARY KEY,
  sequencial_item_entrada NUMBER(10) NOT NULL,
  codigo_objeto_custo     NUMBER(10),
  quantidade              NUMBER(15,4) DEFAULT 0
);

CREATE INDEX korva_fis.ix_localizacao_bem_item ON korva_fis.localizacao_bem (sequencial_item_entrada);

CREATE SEQUENCE korva_fis.sq_localizacao_bem START WITH 1000;

CREATE TABLE korva_fis.cte_viagem_despesa (
  id_cte_viagem_despesa        NUMBER(10) PRIMARY KEY,
  id_cte_viagem                NUMBER(10) NOT NULL,
  codigo_empresa               NUMBER(5),
  codigo_fornecedor            NUMBER(10),
  descricao                    VARCHAR2(100),
  valor                        NUMBER(15,2),
  id_objeto_custo_item_entrada NUMBER(10),
  quantidade NUMBER(15,4), id_bem NUMBER(10),
  codigo_conta_contabil VARCHAR2(30), codigo_objeto_custo NUMBER(10)
);

CREATE INDEX korva_fis.ix_cte_viagem_despesa_obj ON korva_fis.cte_viagem_despesa (id_objeto_custo_item_entrada);

-- ============================================================ manifestacao
-- Recipient manifestation, the documents addressed to a company and the Multi-CTe
-- integration, as the manifestation package (korva_fis.pkg_mde) leaves them.

-- The document store: each document as the tax authority delivered it (one text per key).
CREATE TABLE korva_fis.mde_xmlnfe (
  id_mde_xmlnfe     NUMBER(10) PRIMARY KEY,
  codigo_empresa    NUMBER(5),
  chave             VARCHAR2(44) NOT NULL,
  arquivo_zip_nome  VARCHAR2(100),
  arquivo_xml       CLOB,
  data_recebimento  DATE
);

CREATE INDEX korva_fis.ix_mde_xmlnfe_chave ON korva_fis.mde_xmlnfe (chave);

CREATE SEQUENCE korva_fis.sq_mde_xmlnfe;

CREATE SEQUENCE korva_fis.sq_mde_consultaretorno START WITH 100;

-- ============================================================ documentos_nota_entrada
-- What the invoice editor's document tabs read and write (the invoice's attached files
-- are in the titulo_pagar_abas section): the notes an invoice leaves in the history of an asset,
-- the goods invoices a freight invoice carries, the documents related to an invoice (incoming and outgoing invoices,
-- romaneios, CT-e), the stored supplier XML with the company's export folder, and the view
-- of payable titles the payment protocol prints.

-- Freight modalities of the NF-e layout (0 by the sender, 1 by the recipient, ... 9 none).
CREATE TABLE korva_fis.modalidade_frete_nfe (
  codigo     NUMBER(2) PRIMARY KEY,
  descricao  VARCHAR2(200) NOT NULL
);

-- CT-e known to the company; the parties are entities (korva_ven.entidade).
CREATE TABLE korva_fis.cte (
  id_cte                          NUMBER(10) PRIMARY KEY,
  codigo_empresa                  NUMBER(5),
  especie                         VARCHAR2(10) DEFAULT 'CTE',
  serie                           NUMBER(5),
  numero_documento                NUMBER(10),
  data_emissao                    DATE,
  chave_acesso                    VARCHAR2(44),
  valor_prestacao_servico_total   NUMBER(15,2),
  situacao                        VARCHAR2(1) DEFAULT 'A',
  id_entidade_emitente            NUMBER(10),
  id_entidade_remetente           NUMBER(10),
  id_entidade_destinatario        NUMBER(10),
  id_entidade_tomador             NUMBER(10),
  id_entidade_expedidor           NUMBER(10),
  -- CT-e: type (0 normal, 1 complement, 2 annulment, 3 substitute), emission form (1 normal),
  -- the taker's role (0 sender, 1 shipper, 2 receiver, 3 recipient, 4 another taker), the CT-e
  -- it replaces.
  tipo_cte               NUMBER(1) DEFAULT 0,
  forma_emissao          NUMBER(1) DEFAULT 1,
  tomador_papel          NUMBER(1) DEFAULT 0,
  id_entidade_recebedor  NUMBER(10),
  id_cte_substituido     NUMBER(10),
  -- A CT-e as it is typed and sent: closed (FECHADO 1) when ready to send; VERSAO_MODAL the
  -- layout ("4.00", "3.00", any other the older one); the service (TIPO_SERVICO 0 normal ..
  -- 4 multimodal), its start and end cities, the ICMS group (ICMS_CST with base, reduction,
  -- rate and value), the manager's answers (protocols, dates, XML) and the TX2 sent.
  fechado                        NUMBER(1) DEFAULT 0,
  versao_modal                   VARCHAR2(10),
  id_categoria_cte               NUMBER(10),
  cct                            VARCHAR2(8),
  cfop                           VARCHAR2(5),
  natureza_operacao              VARCHAR2(60),
  forma_pagamento                NUMBER(1),
  tipo_impressao                 NUMBER(1) DEFAULT 1,
  tipo_ambiente                  NUMBER(1) DEFAULT 2,
  modal                          VARCHAR2(2) DEFAULT '01',
  tipo_servico                   NUMBER(1) DEFAULT 0,
  retira                         NUMBER(1) DEFAULT 1,
  cidade_inicio                  VARCHAR2(60),
  uf_inicio                      VARCHAR2(2),
  cidade_fim                     VARCHAR2(60),
  uf_fim                         VARCHAR2(2),
  valor_prestacao_serv_receber   NUMBER(15,2),
  valor_total_carga              NUMBER(15,2),
  produto_predominante           VARCHAR2(60),
  observacoes_gerais             VARCHAR2(2000),
  observacoes_fisco              VARCHAR2(2000),
  icms_simples_nacional          NUMBER(1) DEFAULT 0,
  icms_cst                       VARCHAR2(2),
  icms_base_calculo              NUMBER(15,2),
  icms_aliquota                  NUMBER(7,2),
  icms_aliquota_reducao          NUMBER(7,2),
  icms_valor                     NUMBER(15,2),
  mrodo_rntrc                    VARCHAR2(8),
  chave_acesso_complemento       VARCHAR2(44),
  ctesub_ch_acesso_cte_original  VARCHAR2(44),
  cteanu_ch_acesso_anulada       VARCHAR2(44),
  emissor_doc_anterior_papel     NUMBER(1),
  id_cte_viagem_pedido           NUMBER(10),
  usuario_transmissao            VARCHAR2(30),
  contingencia_data              DATE,
  contingencia_justificativa     VARCHAR2(256),
  data_autorizacao               DATE,
  numero_protocolo               VARCHAR2(20),
  numero_protocolo_cancelamento  VARCHAR2(20),
  justificativa_cancelamento     VARCHAR2(256),
  usuario_cancelamento           VARCHAR2(30),
  xml_cancelamento               CLOB,
  data_cancelamento              DATE,
  arquivo_cte                    CLOB,
  arquivo_tx2                    CLOB,
  -- The CT-e it refers to, the pick-up place when it is not the sender's (RETIRADA_DIFERENTE
  -- 1, an entity), the payer's documents of a substitute CT-e (CTESUB_: whether the payer is an
  -- ICMS contributor, which of its keys or paper documents it issued), the annulment's date of
  -- the non-contributor declaration, the road data (delivery forecast, full load, CIOT, driver)
  -- and the destination state's ICMS share (DIFA_; the rate kept as text, "." decimals).
  chave_acesso_referenciado      VARCHAR2(44),
  retirada_diferente             NUMBER(1) DEFAULT 0,
  id_entidade_retirada           NUMBER(10),
  ctesub_tomador_icms            NUMBER(1),
  ctesub_chv_nfe_emitido_tomador NUMBER(1),
  ctesub_chv_cte_emitido_tomador NUMBER(1),
  ctesub_inf_nfe_cte_tomador     NUMBER(1),
  ctesub_ch_acesso_nfe_tomador   VARCHAR2(44),
  ctesub_ch_acesso_cte_tomador   VARCHAR2(44),
  ctesub_cnpj_documento          VARCHAR2(18),
  ctesub_modelo_documento        VARCHAR2(2),
  ctesub_serie_documento         VARCHAR2(3),
  ctesub_numero_documento        VARCHAR2(20),
  ctesub_valor_documento         NUMBER(15,2),
  ctesub_data_emissao            DATE,
  ctesub_ch_acesso_anulacao      VARCHAR2(44),
  cteanu_data_declara_nao_icms   DATE,
  mrodo_data_previsao_entrega    DATE,
  mrodo_lotacao                  NUMBER(1),
  registro_ciot                  VARCHAR2(12),
  mrodo_motorista_nome           VARCHAR2(100),
  mrodo_cpf                      VARCHAR2(14),
  difa_valor_bc_uf_destino       NUMBER(15,2),
  difa_aliquota_uf_destino       VARCHAR2(10),
  difa_aliquota_interestadual    NUMBER(7,2),
  difa_perc_partilha             NUMBER(7,2),
  difa_valor_icms_uf_destino     NUMBER(15,2),
  difa_valor_icms_uf_inicio      NUMBER(15,2),
  difa_perc_fcp_uf_destino       NUMBER(7,2),
  difa_valor_fcp_uf_destino      NUMBER(15,2),
  -- A CT-e issued for a trip without one of the trip's orders names the trip itself
  -- (ID_CTE_VIAGEM); the trip page lists only the trip's CT-e of a company with the CNPJ of
  -- the trip's issuer (korva_fis.cte_viagem.id_emitente).
  id_cte_viagem NUMBER(10)
);

-- (korva_fis.mde_xmlnfe, the supplier XML of a document addressed to the company by its key,
-- comes with the manifestation tables.)

-- Fiscal-book parameters of a company; CAMINHO_BASE is the folder stored XML is exported to.
CREATE TABLE korva_fis.parametro_livros (
  codigo_empresa  NUMBER(5) PRIMARY KEY,
  caminho_base    VARCHAR2(260)
);

-- ============================================================ tributacao_entrada
-- The tax rows of an incoming invoice and what the editor's taxes and invoices tabs read:
-- the rows' own columns (origin 'A' built from the items, 'M' typed by the user), the tax
-- kinds' entry and withholding settings, kinds allowed per country and per category,
-- withholding codes, title parameters, default observation texts, the links of an
-- invoice to sales-side invoices, and the item columns the invoice shares write.

-- Withholding codes (income tax and the like) and the ones each tax kind may use.
CREATE TABLE korva_fis.tipo_retencao_irrf (
  id_tipo_retencao_irrf NUMBER(10) PRIMARY KEY,
  codigo_retencao       NUMBER(10) NOT NULL,
  descricao             VARCHAR2(200) NOT NULL
);

CREATE TABLE korva_fis.tipo_imposto_ret_permitido (
  codigo_tipo_imposto   NUMBER(5) NOT NULL,
  id_tipo_retencao_irrf NUMBER(10) NOT NULL,
  PRIMARY KEY (codigo_tipo_imposto, id_tipo_retencao_irrf)
);

CREATE TABLE korva_fis.pais_tipo_imposto (
  codigo_pais          NUMBER(5) NOT NULL,
  codigo_tipo_imposto  NUMBER(5) NOT NULL,
  PRIMARY KEY (codigo_pais, codigo_tipo_imposto)
);

-- Title parameters of a withheld tax per company (a row: titles can be generated).
CREATE TABLE korva_fis.tipo_imposto_titulo (
  codigo_tipo_imposto  NUMBER(5) NOT NULL,
  codigo_empresa       NUMBER(5) NOT NULL,
  codigo_fornecedor    NUMBER(10),
  dias_vencimento      NUMBER(5),
  PRIMARY KEY (codigo_tipo_imposto, codigo_empresa)
);

-- ============================================================ nota_entrada_fechamento
-- Closing and reopening an incoming invoice: the divergence rows the validation writes, the
-- settlement workflow, the settings of the close, and the rows its refusals read (physical
-- reception of a return, return invoices and lots, finished
-- inventories, closed tax periods, approved titles, composite items).

-- Tax periods of the company; a period with DATA_FECHAMENTO is closed.
CREATE TABLE korva_fis.apuracao_icms (
  id_apuracao_icms NUMBER(10) PRIMARY KEY,
  codigo_empresa   NUMBER(5) NOT NULL,
  data_inicial     DATE NOT NULL,
  data_final       DATE NOT NULL,
  data_fechamento  DATE
);

CREATE TABLE korva_fis.apuracao_pis_cofins (
  id_apuracao_pis_cofins NUMBER(10) PRIMARY KEY,
  codigo_empresa         NUMBER(5) NOT NULL,
  data_inicial           DATE NOT NULL,
  data_final             DATE NOT NULL,
  data_fechamento        DATE
);

-- The items of the invoices as the tax books read them, with their book values (plain
-- joins, so that a query by invoice or by item reads only the rows it needs).
-- ICMS and IPI: the item's book value (goods, IPI, freight and expenses less its discount
-- share) beyond its tax base is "exempt" when its situation's taxation type is 2 (Isentas)
-- and "other" when it is 3 (Outras); a taxed item has neither.
CREATE VIEW korva_fis.v_nota_entrada_icms AS
  SELECT i.sequencial_item_entrada id_item_nota, n.sequencial_nota_entrada, n.codigo_empresa, n.data_entrada,
         CASE WHEN si.codigo_tipo_tributacao = 2
               AND (NVL(i.valor_mercadoria, 0) + NVL(i.valor_ipi, 0) + NVL(i.valor_frete, 0) + NVL(i.despesas_acessorias, 0)
                - NVL(i.desconto_nota, 0)) - NVL(i.base_calculo_icms, 0) > 0
              THEN (NVL(i.valor_mercadoria, 0) + NVL(i.valor_ipi, 0) + NVL(i.valor_frete, 0) + NVL(i.despesas_acessorias, 0)
                - NVL(i.desconto_nota, 0)) - NVL(i.base_calculo_icms, 0) ELSE 0 END valor_icms_isentas,
         CASE WHEN si.codigo_tipo_tributacao = 3
               AND (NVL(i.valor_mercadoria, 0) + NVL(i.valor_ipi, 0) + NVL(i.valor_frete, 0) + NVL(i.despesas_acessorias, 0)
                - NVL(i.desconto_nota, 0)) - NVL(i.base_calculo_icms, 0) > 0
              THEN (NVL(i.valor_mercadoria, 0) + NVL(i.valor_ipi, 0) + NVL(i.valor_frete, 0) + NVL(i.despesas_acessorias, 0)
                - NVL(i.desconto_nota, 0)) - NVL(i.base_calculo_icms, 0) ELSE 0 END valor_icms_outras,
         CASE WHEN sp.codigo_tipo_tributacao = 2
               AND (NVL(i.valor_mercadoria, 0) + NVL(i.valor_ipi, 0) + NVL(i.valor_frete, 0) + NVL(i.despesas_acessorias, 0)
                - NVL(i.desconto_nota, 0)) - NVL(i.base_calculo_ipi, 0) > 0
              THEN (NVL(i.valor_mercadoria, 0) + NVL(i.valor_ipi, 0) + NVL(i.valor_frete, 0) + NVL(i.despesas_acessorias, 0)
                - NVL(i.desconto_nota, 0)) - NVL(i.base_calculo_ipi, 0) ELSE 0 END valor_ipi_isentas,
         CASE WHEN sp.codigo_tipo_tributacao = 3
               AND (NVL(i.valor_mercadoria, 0) + NVL(i.valor_ipi, 0) + NVL(i.valor_frete, 0) + NVL(i.despesas_acessorias, 0)
                - NVL(i.desconto_nota, 0)) - NVL(i.base_calculo_ipi, 0) > 0
              THEN (NVL(i.valor_mercadoria, 0) + NVL(i.valor_ipi, 0) + NVL(i.valor_frete, 0) + NVL(i.despesas_acessorias, 0)
                - NVL(i.desconto_nota, 0)) - NVL(i.base_calculo_ipi, 0) ELSE 0 END valor_ipi_outras
    FROM korva_mat.item_entrada i JOIN korva_mat.nota_entrada n ON n.sequencial_nota_entrada = i.sequencial_nota_entrada
    LEFT JOIN korva_fis.situacao_tributaria si ON si.codigo_situacao_tributaria = i.codigo_situacao_tributaria
    LEFT JOIN korva_fis.situacao_tributaria_ipi sp ON sp.codigo_situacao_ipi = i.situacao_tributaria_ipi;

-- PIS and COFINS: the item's bases and values by the group of its credit type (first digit of
-- the code: 1 revenue taxed in the home market MI, 2 not taxed there NT, 3 exports EX), and the
-- credit taken: base and value of an item that credits the tax.
CREATE VIEW korva_fis.v_nota_entrada_pis_cofins AS
  SELECT i.sequencial_item_entrada id_item_nota, n.sequencial_nota_entrada, n.codigo_empresa, n.data_entrada,
         CASE WHEN TRUNC(NVL(i.codigo_tipo_credito, 0) / 100) = 1 THEN NVL(i.base_calculo_pis, 0) ELSE 0 END base_pis_mi,
         CASE WHEN TRUNC(NVL(i.codigo_tipo_credito, 0) / 100) = 1 THEN NVL(i.valor_pis_nfe, 0) ELSE 0 END valor_pis_mi,
         CASE WHEN TRUNC(NVL(i.codigo_tipo_credito, 0) / 100) = 2 THEN NVL(i.base_calculo_pis, 0) ELSE 0 END base_pis_nt,
         CASE WHEN TRUNC(NVL(i.codigo_tipo_credito, 0) / 100) = 2 THEN NVL(i.valor_pis_nfe, 0) ELSE 0 END valor_pis_nt,
         CASE WHEN TRUNC(NVL(i.codigo_tipo_credito, 0) / 100) = 3 THEN NVL(i.base_calculo_pis, 0) ELSE 0 END base_pis_ex,
         CASE WHEN TRUNC(NVL(i.codigo_tipo_credito, 0) / 100) = 3 THEN NVL(i.valor_pis_nfe, 0) ELSE 0 END valor_pis_ex,
         CASE WHEN TRUNC(NVL(i.codigo_tipo_credito, 0) / 100) = 1 THEN NVL(i.base_calculo_cofins, 0) ELSE 0 END base_cofins_mi,
         CASE WHEN TRUNC(NVL(i.codigo_tipo_credito, 0) / 100) = 1 THEN NVL(i.valor_cofins_nfe, 0) ELSE 0 END valor_cofins_mi,
         CASE WHEN TRUNC(NVL(i.codigo_tipo_credito, 0) / 100) = 2 THEN NVL(i.base_calculo_cofins, 0) ELSE 0 END base_cofins_nt,
         CASE WHEN TRUNC(NVL(i.codigo_tipo_credito, 0) / 100) = 2 THEN NVL(i.valor_cofins_nfe, 0) ELSE 0 END valor_cofins_nt,
         CASE WHEN TRUNC(NVL(i.codigo_tipo_credito, 0) / 100) = 3 THEN NVL(i.base_calculo_cofins, 0) ELSE 0 END base_cofins_ex,
         CASE WHEN TRUNC(NVL(i.codigo_tipo_credito, 0) / 100) = 3 THEN NVL(i.valor_cofins_nfe, 0) ELSE 0 END valor_cofins_ex,
         CASE WHEN NVL(i.credita_pis, 0) = 1 THEN NVL(i.base_calculo_pis, 0) ELSE 0 END base_credito_pis,
         CASE WHEN NVL(i.credita_pis, 0) = 1 THEN NVL(i.valor_pis_nfe, 0) ELSE 0 END valor_credito_pis,
         CASE WHEN NVL(i.credita_cofins, 0) = 1 THEN NVL(i.base_calculo_cofins, 0) ELSE 0 END base_credito_cofins,
         CASE WHEN NVL(i.credita_cofins, 0) = 1 THEN NVL(i.valor_cofins_nfe, 0) ELSE 0 END valor_credito_cofins
    FROM korva_mat.item_entrada i JOIN korva_mat.nota_entrada n ON n.sequencial_nota_entrada = i.sequencial_nota_entrada;

-- The composite rows of an invoice item: the item's material received as other materials
-- (each with its stock account), posted to the reclassification webhook.
CREATE TABLE korva_fis.tipo_item_efd (
  codigo_tipo_item_efd VARCHAR2(2) PRIMARY KEY,
  descricao            VARCHAR2(60)
);

-- ============================================================ custos_ordens_nota_entrada
-- What an incoming invoice is charged to and what it fulfils: the financial distribution of
-- its value over commitments, cost objects and accounts; the commission and freight
-- closings a third party invoices with it; the purchase, cattle and fuelling orders it
-- delivers or pays.

-- CT-e trips, their fuelling orders (paid by the supplier's invoice) and what a trip
-- expense carries: the vehicle's asset, the quantity, the account and the cost object.
CREATE TABLE korva_fis.cte_viagem (
  id_cte_viagem  NUMBER(10) PRIMARY KEY,
  data_emissao   DATE,
  -- A trip subcontracted to a carrier (an entity with a carrier record).
  subcontratacao            NUMBER(1) DEFAULT 0,
  subcontratado_id_entidade NUMBER(10),
  -- The truck (korva_fro.equipamento) and the issuing entity the fuelling orders name.
  codigo_veiculo            NUMBER(10),
  id_emitente               NUMBER(10)
);

-- A fuelling order: the station fills QUANTIDADE litres, or the whole tank when
-- COMPLETAR_TANQUE is 1; the manager who authorises it signs the printed order.
CREATE TABLE korva_fis.cte_viagem_abastecimento (
  id_cte_viagem_abastecimento  NUMBER(10) PRIMARY KEY,
  codigo_ordem_abastecimento   NUMBER(10) NOT NULL,
  id_cte_viagem                NUMBER(10),
  codigo_fornecedor            NUMBER(10),
  data_cancelamento            DATE,
  sequencial_nota_entrada      NUMBER(10),
  usuario_cancelamento         VARCHAR2(30),
  quantidade                   NUMBER(15,3),
  completar_tanque             NUMBER(1) DEFAULT 0,
  id_entidade_gerente          NUMBER(10)
);

-- The drivers of a trip (employees of korva_rh.funcionario); the first row is the main one.
CREATE TABLE korva_fis.cte_viagem_motorista (
  id_cte_viagem_motorista NUMBER(10) PRIMARY KEY,
  id_cte_viagem           NUMBER(10) NOT NULL,
  codigo_funcionario      NUMBER(10)
);

-- The freight letter an invoice pays: the subcontracted part of a CT-e.
CREATE TABLE korva_fis.cte_carta_frete (
  sequencial_carta_frete  NUMBER(10) PRIMARY KEY,
  id_cte                  NUMBER(10) NOT NULL,
  valor_subcontratacao    NUMBER(15,2) DEFAULT 0,
  -- What the letter withholds from the subcontractor and the toll it carries.
  valor_pedagio           NUMBER(15,2),
  valor_inss              NUMBER(15,2),
  valor_sest_senat        NUMBER(15,2),
  valor_irrf              NUMBER(15,2),
  -- The advance a freight letter pays the hired driver, which its balance to receive deducts.
  valor_adiantamento NUMBER(15,2)
);

-- ============================================================ documentos_modelo
-- Document models (report templates and word-processor files with <<FIELD>> markers), their
-- queries and typed parameters, the document groups that let a user see them; the CT-e
-- transport documents (contract and carrier declaration models, trips, subcontracting) and
-- the transit guides and sanitary certificates of outgoing invoices (items, products'
-- certificate texts, the companies' certificate parameters and the installation's routines).

CREATE TABLE korva_fis.cte_viagem_pedido (
  id_cte_viagem_pedido NUMBER(10) PRIMARY KEY,
  id_cte_viagem        NUMBER(10) NOT NULL,
  id_cte               NUMBER(10) NOT NULL,
  -- The party that issued the order's previous documents (0 sender .. 4 payer).
  emissor_doc_anterior_papel NUMBER(1)
);

-- ============================================================ impressao_nota_entrada
-- What the prints of an incoming invoice read besides the invoice (docs/printing.md): the
-- entities' and carriers' addresses and inscriptions, the rural properties' description
-- and district, the cooperative's rural properties, the setting that names the print
-- layout, the counted quantity of an item, the approval levels of the purchase orders the
-- materials receipt names, and the invoice-form layouts with their order categories.

-- The invoice-form layouts: a report template (our JSON format, platform/report) per kind
-- of pre-printed form, found by its description, which is unique.
CREATE TABLE korva_fis.layout_nota_fiscal (
  id_layout_nota_fiscal NUMBER(10) PRIMARY KEY,
  descricao             VARCHAR2(40) NOT NULL,
  layout                BLOB);

CREATE UNIQUE INDEX korva_fis.ux_layout_nota_fiscal_descricao ON korva_fis.layout_nota_fiscal (descricao);

CREATE SEQUENCE korva_fis.sq_layout_nota_fiscal START WITH 1 INCREMENT BY 1;

-- VAT-withholding receipts (IVA, the Paraguayan companies): one receipt per relationship of
-- a supplier's payable titles whose VAT the company withholds, with the titles' amount, their
-- VAT at 5 % and 10 % and the values withheld of each; the titles it covers; and the
-- company's receipt parameters (the stamp number and its validity, establishment and
-- point of issue). The form layouts print them through "RBpp_Imprime_Comprovante_Retencao".
CREATE TABLE korva_fis.comprovante_retencao_iva (
  id_relacionamento_retencao_iva NUMBER(10) PRIMARY KEY,
  codigo_empresa                 NUMBER(5) NOT NULL,
  codigo_fornecedor              NUMBER(10) NOT NULL,
  numero_comprovante             VARCHAR2(20),
  data_emissao                   DATE,
  valor_total                    NUMBER(15,2) DEFAULT 0,
  valor_iva_5                    NUMBER(15,2) DEFAULT 0,
  valor_iva_10                   NUMBER(15,2) DEFAULT 0,
  percentual_retencao            NUMBER(5,2) DEFAULT 0,
  valor_retido_5                 NUMBER(15,2) DEFAULT 0,
  valor_retido_10                NUMBER(15,2) DEFAULT 0);

CREATE TABLE korva_fis.comprovante_retencao_iva_tit (
  id_relacionamento_retencao_iva NUMBER(10) NOT NULL,
  sequencial_titulo_pagar        NUMBER(10) NOT NULL,
  PRIMARY KEY (id_relacionamento_retencao_iva, sequencial_titulo_pagar));

CREATE TABLE korva_fis.parametro_comprovante_retencao (
  codigo_empresa      NUMBER(5) PRIMARY KEY,
  numero_timbrado     VARCHAR2(20),
  inicio_vigencia     DATE,
  fim_vigencia        DATE,
  estabelecimento     VARCHAR2(3),
  ponto_expedicao     VARCHAR2(3));

-- ============================================================ edoc_cte
-- The company's own CT-e in the fiscal-document manager: what the TX2 builder reads, what
-- the send, resolve and cancellation write, the document groups, the insurance and its
-- endorsement, the CT-e categories and the freight letter's print records.

CREATE SEQUENCE korva_fis.sq_cte_numero_lote START WITH 1;

-- CT-e categories: DOCUMENTO_MANUAL 1 for a paper document typed after the fact (species
-- "CT", never sent), DOCUMENTO_EMITIDO_FORA_SISTEMA 1 when another system issued it.
CREATE TABLE korva_fis.categoria_cte (
  id_categoria_cte                NUMBER(10) PRIMARY KEY,
  descricao                       VARCHAR2(60) NOT NULL,
  documento_manual                NUMBER(1) DEFAULT 0,
  documento_emitido_fora_sistema  NUMBER(1) DEFAULT 0
);

-- The documents a CT-e carries: MODELO 55 an NF-e (its key), 1 and 4 paper invoices,
-- 0, 10 and 99 other documents.
CREATE TABLE korva_fis.cte_documento (
  id_cte_documento   NUMBER(10) PRIMARY KEY,
  id_cte             NUMBER(10) NOT NULL,
  modelo             NUMBER(2),
  nfe_chave_acesso   VARCHAR2(44),
  pin_suframa        VARCHAR2(9),
  serie              VARCHAR2(3),
  numero             VARCHAR2(20),
  data_emissao       DATE,
  valor_base_icms    NUMBER(15,2),
  valor_icms         NUMBER(15,2),
  valor_base_icms_st NUMBER(15,2),
  valor_icms_st      NUMBER(15,2),
  valor_produtos     NUMBER(15,2),
  valor_nota         NUMBER(15,2),
  cfop               VARCHAR2(5),
  descricao_outros   VARCHAR2(100),
  data_prevista      DATE
);

CREATE INDEX korva_fis.ix_cte_documento ON korva_fis.cte_documento (id_cte);

CREATE SEQUENCE korva_fis.sq_cte_documento START WITH 1000;

-- Components of the service value, each a material (its name is the component's).
CREATE TABLE korva_fis.cte_componente_transporte (
  id_cte_componente_transporte NUMBER(10) PRIMARY KEY,
  codigo_material              NUMBER(10) NOT NULL
);

CREATE TABLE korva_fis.cte_servico_componente (
  id_cte_servico_componente    NUMBER(10) PRIMARY KEY,
  id_cte                       NUMBER(10) NOT NULL,
  id_cte_componente_transporte NUMBER(10) NOT NULL,
  valor                        NUMBER(15,2)
);

CREATE TABLE korva_fis.cte_carga (
  id_cte_carga   NUMBER(10) PRIMARY KEY,
  id_cte         NUMBER(10) NOT NULL,
  codigo_unidade VARCHAR2(2),
  tipo_medida    VARCHAR2(20),
  quantidade     NUMBER(15,4)
);

-- The measure type of a cargo unit.
CREATE VIEW korva_fis.v_cte_tipo_medida AS
SELECT '00' codigo_unidade, 'M3' tipo_medida FROM dual UNION ALL
SELECT '01', 'PESO BRUTO' FROM dual UNION ALL
SELECT '03', 'UNIDADE' FROM dual;

-- Complemented CT-e keys (a CT-e of type 1) with their components.
CREATE TABLE korva_fis.cte_complemento (
  id_cte_complemento NUMBER(10) PRIMARY KEY,
  id_cte             NUMBER(10) NOT NULL,
  chave_acesso       VARCHAR2(44)
);

CREATE TABLE korva_fis.cte_complemento_componente (
  id_cte_complemento_componente NUMBER(10) PRIMARY KEY,
  id_cte_complemento            NUMBER(10) NOT NULL,
  codigo_material               NUMBER(10),
  valor                         NUMBER(15,2)
);

CREATE TABLE korva_fis.cte_vale_pedagio (
  id_cte_vale_pedagio NUMBER(10) PRIMARY KEY,
  id_cte              NUMBER(10) NOT NULL,
  cnpj_fornecedor     VARCHAR2(18),
  numero_compra       VARCHAR2(20),
  cnpj_pagador        VARCHAR2(18)
);

-- Vehicles: TIPO_PROPRIEDADE_VEICULO 'P' own, 'T' of another owner (its data);
-- TIPO_RODADO '00' marks a tractor unit.
CREATE TABLE korva_fis.cte_veiculo (
  id_cte_veiculo            NUMBER(10) PRIMARY KEY,
  id_cte                    NUMBER(10) NOT NULL,
  codigo_interno            VARCHAR2(10),
  renavam                   VARCHAR2(11),
  placa                     VARCHAR2(8),
  tara                      NUMBER(10),
  capacidade_kg             VARCHAR2(10),
  capacidade_m3             NUMBER(10),
  tipo_propriedade_veiculo  VARCHAR2(1) DEFAULT 'P',
  tipo_rodado               VARCHAR2(2),
  tipo_carroceria           VARCHAR2(2),
  uf                        VARCHAR2(2),
  proprietario_tipo_pessoa  VARCHAR2(1),
  proprietario_cpf_cnpj     VARCHAR2(18),
  proprietario_rntrc        VARCHAR2(8),
  proprietario_nome         VARCHAR2(100),
  proprietario_ie           VARCHAR2(20),
  proprietario_uf           VARCHAR2(2)
);

CREATE TABLE korva_fis.cte_motorista (
  id_cte_motorista NUMBER(10) PRIMARY KEY,
  id_cte           NUMBER(10) NOT NULL,
  nome             VARCHAR2(100),
  cpf              VARCHAR2(14)
);

CREATE TABLE korva_fis.cte_docanterior (
  id_cte_docanterior NUMBER(10) PRIMARY KEY,
  id_cte             NUMBER(10) NOT NULL,
  chave_acesso       VARCHAR2(44)
);

-- The previous documents of a trip order: a CT-e made from the order
-- (korva_fis.cte.id_cte_viagem_pedido) carries these instead of its own.
CREATE TABLE korva_fis.viagem_pedido_docanterior (
  id_viagem_pedido_docanterior NUMBER(10) PRIMARY KEY,
  id_cte_viagem_pedido         NUMBER(10) NOT NULL,
  chave_acesso                 VARCHAR2(44)
);

-- Insurers: BO_ENVIAR_AVERBACAO_PENDENTE 1 resends pending endorsement cancellations for
-- NUMERO_DIA_ENVIO days; the endorsement service's login (its password is the name of an
-- installation setting, never the password).
CREATE TABLE korva_fis.seguradora (
  id_seguradora                 NUMBER(10) PRIMARY KEY,
  nome                          VARCHAR2(100) NOT NULL,
  cnpj                          VARCHAR2(18),
  utiliza_webservice            NUMBER(1) DEFAULT 0,
  usuario_webservice            VARCHAR2(60),
  senha_webservice              VARCHAR2(60),
  codigo_atm                    VARCHAR2(20),
  endereco_webservice           VARCHAR2(200),
  bo_enviar_averbacao_pendente  NUMBER(1) DEFAULT 0,
  numero_dia_envio              NUMBER(5) DEFAULT 0,
  -- The web-service flag, user and password setting as the endorsement's statement names
  -- them: the columns above (computed from them, never written).
  utiliza_web_service NUMBER(1) GENERATED ALWAYS AS (utiliza_webservice) VIRTUAL,
  usuario_web_service VARCHAR2(60) GENERATED ALWAYS AS (usuario_webservice) VIRTUAL,
  senha_web_service   VARCHAR2(60) GENERATED ALWAYS AS (senha_webservice) VIRTUAL
);

-- The cargo insurance of a CT-e (RESPONSAVEL_SEGURO 4: the carrier) and its endorsement:
-- SITUACAO_AVERBACAO 'P' pending, 'A' endorsed, 'T' endorsed in the insurer's test mode,
-- 'C' cancelled.
CREATE TABLE korva_fis.cte_seguro (
  id_cte_seguro             NUMBER(10) PRIMARY KEY,
  id_cte                    NUMBER(10) NOT NULL,
  id_seguradora             NUMBER(10),
  responsavel_seguro        NUMBER(1) DEFAULT 4,
  numero_apolice            VARCHAR2(20),
  numero_averbacao          VARCHAR2(40),
  valor_carga               NUMBER(15,2),
  situacao_averbacao        VARCHAR2(1) DEFAULT 'P',
  origem_averbacao          VARCHAR2(1),
  xml_retorno_averbacao     CLOB,
  xml_retorno_cancelamento  CLOB,
  usuario_averbacao         VARCHAR2(30),
  data_averbacao            DATE,
  usuario_cancelamento      VARCHAR2(30),
  data_cancelamento         DATE
);

CREATE INDEX korva_fis.ix_cte_seguro ON korva_fis.cte_seguro (id_cte);

CREATE SEQUENCE korva_fis.sq_cte_seguro START WITH 1000;

-- The database users allowed a counted second copy of a freight letter, one row each.
CREATE TABLE korva_fis.parametros_usuario_2via (
  usuario VARCHAR2(30) PRIMARY KEY
);

-- A freight letter's print: written once it has printed; a second copy needs the user's
-- right (KORVA_FIS.PARAMETROS_USUARIO_2VIA).
CREATE TABLE korva_fis.cte_carta_frete_emissao (
  id_cte_carta_frete_emissao NUMBER(10) PRIMARY KEY,
  -- The letter and the print's date as the first version kept them; ID_CTE_CARTA_FRETE and
  -- DATA hold the same, under the names the print records are read by (both written).
  sequencial_carta_frete     NUMBER(10) NOT NULL,
  usuario                    VARCHAR2(30),
  data_emissao               DATE,
  id_cte_carta_frete         NUMBER(10),
  data                       DATE
);

CREATE SEQUENCE korva_fis.sq_cte_carta_frete_emissao START WITH 1000;

-- The CT-e an MDF-e carries and the endorsement numbers of its insurance.
CREATE TABLE korva_fis.mdfe_documento (
  id_mdfe_documento NUMBER(10) PRIMARY KEY,
  id_mdfe           NUMBER(10) NOT NULL,
  id_cte            NUMBER(10),
  -- The documents carried, each with its unloading city (korva_fin.cidade): MODELO_TIPO 1 a
  -- CT-e (ID_CTE or its key), 2 a paper CT, 3 an NF-e (ID_NOTA_FISCAL or its key), 4 a paper
  -- invoice; the recipient of a document that is neither CT-e nor NF-e.
  modelo_tipo                   NUMBER(1),
  id_nota_fiscal                NUMBER(10),
  chave_acesso                  VARCHAR2(44),
  municipio_descarregamento_id  NUMBER(10),
  numero_documento              VARCHAR2(20),
  serie                         VARCHAR2(3),
  data_emissao                  DATE,
  valor_total_carga             NUMBER(15,2),
  emitente_cnpj                 VARCHAR2(14),
  emitente_pin_suframa          VARCHAR2(9),
  id_entidade_destinatario      NUMBER(10)
);

CREATE TABLE korva_fis.mdfe_seguro (
  id_mdfe_seguro NUMBER(10) PRIMARY KEY,
  id_mdfe        NUMBER(10) NOT NULL,
  -- The cargo insurance: RESPONSAVEL_SEGURO 1 the issuer, 2 the contracting party (4 and 5,
  -- the CT-e's codes of the same parties, are written as 1 and 2).
  responsavel_seguro  NUMBER(1),
  cnpj_responsavel    VARCHAR2(14),
  nome_seguradora     VARCHAR2(100),
  cnpj_seguradora     VARCHAR2(14),
  numero_apolice      VARCHAR2(20)
);

CREATE TABLE korva_fis.mdfe_seguro_averbacao (
  id_mdfe_seguro_averbacao NUMBER(10) PRIMARY KEY,
  id_mdfe_seguro           NUMBER(10) NOT NULL,
  numero_averbacao         VARCHAR2(40)
);

CREATE SEQUENCE korva_fis.sq_mdfe_seguro_averbacao START WITH 1000;

-- One row per CT-e with its issuer and parties resolved (entities and their cities).
CREATE VIEW korva_fis.v_cte AS
SELECT c.id_cte, c.codigo_empresa, c.chave_acesso, c.versao_modal, c.tipo_cte, c.tipo_servico, c.modal,
       SUBSTR(c.chave_acesso, 44, 1) chave_acesso_dv, c.cct, c.cfop, c.natureza_operacao cfop_descricao,
       c.forma_pagamento, '57' modelo_documento_fiscal, c.serie, c.numero_documento,
       TO_CHAR(c.data_emissao, 'YYYY-MM-DD') || 'T' || TO_CHAR(c.data_emissao, 'HH24:MI:SS') data_emissao_formatada,
       NVL(es.fuso_horario, '-04:00') fuso_horario, c.tipo_impressao, NVL(c.forma_emissao, 1) forma_emissao,
       c.tipo_ambiente, '0' processo_emissao_cte, 'KORVA 1.0' processo_emissao_cte_versao, c.retira,
       c.tomador_papel, c.cidade_inicio, c.uf_inicio, c.cidade_fim, c.uf_fim,
       (SELECT MAX(ci.codigo_ibge) FROM korva_fin.cidade ci WHERE ci.nome = c.cidade_inicio AND ci.uf = c.uf_inicio) cidade_inicio_ibge,
       (SELECT MAX(ci.codigo_ibge) FROM korva_fin.cidade ci WHERE ci.nome = c.cidade_fim AND ci.uf = c.uf_fim) cidade_fim_ibge,
       TO_CHAR(c.contingencia_data, 'YYYY-MM-DD') || 'T' || TO_CHAR(c.contingencia_data, 'HH24:MI:SS') contingencia_data,
       c.contingencia_justificativa, c.observacoes_gerais, c.observacoes_fisco,
       KORVA.SO_NUMERO(em.cgc) emitente_cnpj, em.inscricao_estadual emitente_ie, em.razao_social emitente_nome,
       em.nome_fantasia emitente_fantasia, em.cidade emitente_cidade, em.uf emitente_uf,
       (SELECT MAX(ci.codigo_ibge) FROM korva_fin.cidade ci WHERE ci.nome = em.cidade AND ci.uf = em.uf) emitente_cidade_ibge,
       CASE em.uf WHEN 'MS' THEN '50' WHEN 'MT' THEN '51' WHEN 'SP' THEN '35' WHEN 'GO' THEN '52' WHEN 'PR' THEN '41' END
         emitente_uf_codigo_ibge,
       CASE WHEN re.tipo_pessoa = 'J' THEN KORVA.SO_NUMERO(re.cpf_cnpj) END remetente_cnpj,
       CASE WHEN re.tipo_pessoa = 'F' THEN KORVA.SO_NUMERO(re.cpf_cnpj) END remetente_cpf,
       re.inscricao_estadual remetente_ie, re.nome remetente_nome, re.endereco remetente_endereco, re.numero remetente_numero,
       re.bairro remetente_bairro, re.cidade remetente_cidade, re.uf remetente_uf, re.cep remetente_cep,
       CASE WHEN de.tipo_pessoa = 'J' THEN KORVA.SO_NUMERO(de.cpf_cnpj) END destinatario_cnpj,
       CASE WHEN de.tipo_pessoa = 'F' THEN KORVA.SO_NUMERO(de.cpf_cnpj) END destinatario_cpf,
       de.inscricao_estadual destinatario_ie, de.nome destinatario_nome, de.endereco destinatario_endereco,
       de.numero destinatario_numero, de.bairro destinatario_bairro, de.cidade destinatario_cidade, de.uf destinatario_uf,
       de.cep destinatario_cep,
       CASE WHEN ex.tipo_pessoa = 'J' THEN KORVA.SO_NUMERO(ex.cpf_cnpj) END expedidor_cnpj,
       CASE WHEN ex.tipo_pessoa = 'F' THEN KORVA.SO_NUMERO(ex.cpf_cnpj) END expedidor_cpf,
       ex.nome expedidor_nome, ex.endereco expedidor_endereco, ex.cidade expedidor_cidade, ex.uf expedidor_uf,
       CASE WHEN rc.tipo_pessoa = 'J' THEN KORVA.SO_NUMERO(rc.cpf_cnpj) END recebedor_cnpj,
       CASE WHEN rc.tipo_pessoa = 'F' THEN KORVA.SO_NUMERO(rc.cpf_cnpj) END recebedor_cpf,
       rc.nome recebedor_nome, rc.endereco recebedor_endereco, rc.cidade recebedor_cidade, rc.uf recebedor_uf,
       CASE WHEN tm.tipo_pessoa = 'J' THEN KORVA.SO_NUMERO(tm.cpf_cnpj) END tomador_cnpj,
       CASE WHEN tm.tipo_pessoa = 'F' THEN KORVA.SO_NUMERO(tm.cpf_cnpj) END tomador_cpf,
       tm.inscricao_estadual tomador_ie, tm.nome tomador_nome, tm.cidade tomador_cidade, tm.uf tomador_uf,
       CASE c.tomador_papel WHEN 0 THEN re.inscricao_estadual WHEN 1 THEN ex.inscricao_estadual
            WHEN 2 THEN rc.inscricao_estadual WHEN 3 THEN de.inscricao_estadual ELSE tm.inscricao_estadual END tomador_papel_ie,
       c.valor_prestacao_servico_total, NVL(c.valor_prestacao_serv_receber, c.valor_prestacao_servico_total)
         valor_prestacao_serv_receber,
       c.icms_simples_nacional, c.icms_cst, c.icms_base_calculo, c.icms_aliquota, c.icms_aliquota_reducao, c.icms_valor,
       c.valor_total_carga, c.produto_predominante, c.mrodo_rntrc, c.chave_acesso_complemento,
       c.ctesub_ch_acesso_cte_original, c.cteanu_ch_acesso_anulada, 3 regime_tributario,
       em.endereco emitente_endereco, em.numero emitente_numero, em.bairro emitente_bairro, em.cep emitente_cep,
       em.fone emitente_fone,
       re.fone remetente_fone, re.email remetente_email, (SELECT MAX(ci.codigo_ibge) FROM korva_fin.cidade ci WHERE ci.nome = re.cidade AND ci.uf = re.uf) remetente_cidade_ibge,
       CASE WHEN NVL(re.codigo_pais, 55) IN (55, 1058) THEN '1058' ELSE TO_CHAR(re.codigo_pais) END remetente_pais_codigo,
       CASE WHEN NVL(re.codigo_pais, 55) IN (55, 1058) THEN 'BRASIL' END remetente_pais,
       ex.inscricao_estadual expedidor_ie, ex.fone expedidor_fone, ex.numero expedidor_numero, ex.bairro expedidor_bairro,
       ex.cep expedidor_cep, (SELECT MAX(ci.codigo_ibge) FROM korva_fin.cidade ci WHERE ci.nome = ex.cidade AND ci.uf = ex.uf) expedidor_cidade_ibge,
       CASE WHEN NVL(ex.codigo_pais, 55) IN (55, 1058) THEN '1058' ELSE TO_CHAR(ex.codigo_pais) END expedidor_pais_codigo,
       CASE WHEN NVL(ex.codigo_pais, 55) IN (55, 1058) THEN 'BRASIL' END expedidor_pais,
       rc.inscricao_estadual recebedor_ie, rc.fone recebedor_fone, rc.numero recebedor_numero, rc.bairro recebedor_bairro,
       rc.cep recebedor_cep, (SELECT MAX(ci.codigo_ibge) FROM korva_fin.cidade ci WHERE ci.nome = rc.cidade AND ci.uf = rc.uf) recebedor_cidade_ibge,
       CASE WHEN NVL(rc.codigo_pais, 55) IN (55, 1058) THEN '1058' ELSE TO_CHAR(rc.codigo_pais) END recebedor_pais_codigo,
       CASE WHEN NVL(rc.codigo_pais, 55) IN (55, 1058) THEN 'BRASIL' END recebedor_pais,
       de.fone destinatario_fone, de.email destinatario_email, (SELECT MAX(ci.codigo_ibge) FROM korva_fin.cidade ci WHERE ci.nome = de.cidade AND ci.uf = de.uf) destinatario_cidade_ibge,
       CASE WHEN NVL(de.codigo_pais, 55) IN (55, 1058) THEN '1058' ELSE TO_CHAR(de.codigo_pais) END destinatario_pais_codigo,
       CASE WHEN NVL(de.codigo_pais, 55) IN (55, 1058) THEN 'BRASIL' END destinatario_pais,
       tm.fone tomador_fone, tm.email tomador_email, tm.endereco tomador_endereco, tm.numero tomador_numero,
       tm.bairro tomador_bairro, tm.cep tomador_cep, (SELECT MAX(ci.codigo_ibge) FROM korva_fin.cidade ci WHERE ci.nome = tm.cidade AND ci.uf = tm.uf) tomador_cidade_ibge,
       CASE WHEN NVL(tm.codigo_pais, 55) IN (55, 1058) THEN '1058' ELSE TO_CHAR(tm.codigo_pais) END tomador_pais_codigo,
       CASE WHEN NVL(tm.codigo_pais, 55) IN (55, 1058) THEN 'BRASIL' END tomador_pais,
       NVL(c.retirada_diferente, 0) retirada_diferente, KORVA.SO_NUMERO(rt.cpf_cnpj) retirada_cnpj, rt.nome retirada_nome,
       rt.endereco retirada_endereco, rt.numero retirada_numero, rt.bairro retirada_bairro, rt.cidade retirada_cidade,
       rt.uf retirada_uf, (SELECT MAX(ci.codigo_ibge) FROM korva_fin.cidade ci WHERE ci.nome = rt.cidade AND ci.uf = rt.uf) retirada_cidade_ibge,
       c.chave_acesso_referenciado, c.ctesub_tomador_icms, c.ctesub_chv_nfe_emitido_tomador, c.ctesub_chv_cte_emitido_tomador,
       c.ctesub_inf_nfe_cte_tomador, c.ctesub_ch_acesso_nfe_tomador, c.ctesub_ch_acesso_cte_tomador,
       KORVA.SO_NUMERO(c.ctesub_cnpj_documento) ctesub_cnpj_documento, c.ctesub_modelo_documento, c.ctesub_serie_documento,
       c.ctesub_numero_documento, c.ctesub_valor_documento, c.ctesub_data_emissao, c.ctesub_ch_acesso_anulacao,
       c.cteanu_data_declara_nao_icms, c.mrodo_data_previsao_entrega, c.mrodo_lotacao, c.registro_ciot,
       c.mrodo_motorista_nome, KORVA.SO_NUMERO(c.mrodo_cpf) mrodo_cpf,
       c.difa_valor_bc_uf_destino, c.difa_aliquota_uf_destino, c.difa_aliquota_interestadual, c.difa_perc_partilha,
       c.difa_valor_icms_uf_destino, c.difa_valor_icms_uf_inicio, c.difa_perc_fcp_uf_destino, c.difa_valor_fcp_uf_destino,
       em.complemento emitente_complemento, re.nome_fantasia remetente_fantasia, re.complemento remetente_complemento,
       ex.complemento expedidor_complemento, rc.complemento recebedor_complemento,
       de.complemento destinatario_complemento, KORVA.SO_NUMERO(de.inscricao_suframa) destinatario_suframa,
       tm.nome_fantasia tomador_fantasia, tm.complemento tomador_complemento,
       re.naocontribuinte_icms rem_naocontribuinte_icms, ex.naocontribuinte_icms exp_naocontribuinte_icms,
       rc.naocontribuinte_icms rec_naocontribuinte_icms, de.naocontribuinte_icms dest_naocontribuinte_icms,
       tm.naocontribuinte_icms tom_naocontribuinte_icms
  FROM korva_fis.cte c
  LEFT JOIN korva_fis.empresa em ON em.codigo_empresa = c.codigo_empresa
  LEFT JOIN korva_mat.estado es ON es.uf = em.uf
  LEFT JOIN korva_ven.entidade re ON re.id_entidade = c.id_entidade_remetente
  LEFT JOIN korva_ven.entidade de ON de.id_entidade = c.id_entidade_destinatario
  LEFT JOIN korva_ven.entidade ex ON ex.id_entidade = c.id_entidade_expedidor
  LEFT JOIN korva_ven.entidade rc ON rc.id_entidade = c.id_entidade_recebedor
  LEFT JOIN korva_ven.entidade tm ON tm.id_entidade = c.id_entidade_tomador
  LEFT JOIN korva_ven.entidade rt ON rt.id_entidade = c.id_entidade_retirada;

-- ============================================================ edoc_mdfe

-- The company's own electronic cargo manifests (MDF-e, layout 3.00) in the fiscal-document
-- manager: the manifest with its situation, transmission, cancellation and closing columns,
-- the loading places, the states on the way, the documents carried per unloading city, the
-- seals, drivers, vehicles, toll vouchers, CIOT, contracting parties, insurance, freight
-- payments with their components and instalments, and the view the TX2 builder and the list
-- read. SITUACAO_MDFE: D typing (the only state that may be sent), P processing, A
-- authorised, G denied, C cancelled, E closed; SITUACAO_FECHAMENTO 'F' once the manifest is
-- closed for typing (only those are managed).

CREATE TABLE korva_fis.mdfe (
  id_mdfe                        NUMBER(10) PRIMARY KEY,
  codigo_empresa                 NUMBER(5) NOT NULL,
  numero_mdfe                    NUMBER(10),
  serie                          NUMBER(3),
  -- Model 58; the 44-digit access key (its last digit is CHAVE_ACESSO_DIGITO).
  modelo_codigo_documento        VARCHAR2(2) DEFAULT '58',
  chave_acesso                   VARCHAR2(44),
  situacao_mdfe                  VARCHAR2(1) DEFAULT 'D',
  situacao_fechamento            VARCHAR2(1),
  -- The issuer as an entity (the e-mail's recipients include it).
  emitente_id_entidade           NUMBER(10),
  -- TIPO_AMBIENTE 1 production, 2 homologation; TIPO_EMITENTE 1 transport service provider,
  -- 2 own cargo, 3 global CT-e; TIPO_TRANSPORTADOR ETC, TAC or CTC; MODALIDADE_TRANSPORTE 1 road.
  tipo_ambiente                  NUMBER(1) DEFAULT 2,
  tipo_emitente                  NUMBER(1) DEFAULT 2,
  tipo_transportador             VARCHAR2(3),
  modalidade_transporte          NUMBER(1) DEFAULT 1,
  data_emissao                   DATE,
  -- FORMA_EMISSAO 1 normal, 2 contingency (with the date and reason of the contingency).
  forma_emissao                  NUMBER(1) DEFAULT 1,
  contingencia_data              DATE,
  contingencia_justificativa     VARCHAR2(256),
  processo_emissao               NUMBER(1) DEFAULT 0,
  processo_emissao_versao        VARCHAR2(20) DEFAULT '3.00',
  uf_carregamento_inicial        VARCHAR2(2),
  uf_descarregamento_final       VARCHAR2(2),
  -- The counts of the documents carried, the cargo's value, unit (01 KG, 02 TON) and gross
  -- weight, as the manifest was closed.
  total_quantidade_cte           NUMBER(5) DEFAULT 0,
  total_quantidade_ct            NUMBER(5) DEFAULT 0,
  total_quantidade_nfe           NUMBER(5) DEFAULT 0,
  total_quantidade_nf            NUMBER(5) DEFAULT 0,
  total_valor_mercadoria_transp  NUMBER(15,2) DEFAULT 0,
  total_unidade_medida_carga     VARCHAR2(2) DEFAULT '01',
  total_peso_bruto_carga         NUMBER(15,4) DEFAULT 0,
  informacao_fisco               VARCHAR2(2000),
  informacao_complementar        VARCHAR2(4000),
  -- The predominant product: cargo type (01 to 11), description, EAN, fiscal
  -- classification (its NCM) and the loading and unloading postal codes.
  tipo_carga                     NUMBER(2),
  produto_predominante           VARCHAR2(120),
  cean                           VARCHAR2(14),
  id_classificacao_fiscal        NUMBER(10),
  cep_inicial                    VARCHAR2(10),
  cep_final                      VARCHAR2(10),
  -- The carrier's national road-cargo registration.
  rntrc                          VARCHAR2(8),
  -- The load or the trip the manifest was made for.
  sequencial_romaneio            NUMBER(10),
  id_cte_viagem                  NUMBER(10),
  usuario_criacao                VARCHAR2(30),
  data_criacao                   DATE,
  usuario_transmissao            VARCHAR2(30),
  data_autorizacao               DATE,
  numero_protocolo               VARCHAR2(20),
  arquivo_tx2                    CLOB,
  arquivo_mdfe                   CLOB,
  usuario_cancelamento           VARCHAR2(30),
  data_cancelamento              DATE,
  justificativa_cancelamento     VARCHAR2(256),
  numero_protocolo_cancelamento  VARCHAR2(20),
  xml_cancelamento               CLOB,
  data_encerramento              DATE,
  numero_protocolo_encerramento  VARCHAR2(20),
  usuario_encerramento           VARCHAR2(30)
);

CREATE INDEX korva_fis.ix_mdfe_romaneio ON korva_fis.mdfe (sequencial_romaneio);

CREATE SEQUENCE korva_fis.sq_mdfe START WITH 1000;

CREATE SEQUENCE korva_fis.sq_mdfe_numero_lote START WITH 1;

CREATE TABLE korva_fis.mdfe_local_carregamento (
  id_mdfe_local_carregamento NUMBER(10) PRIMARY KEY,
  id_mdfe                    NUMBER(10) NOT NULL,
  municipio_codigo           NUMBER(7),
  municipio_nome             VARCHAR2(60)
);

-- The states the vehicle crosses between loading and unloading, in their order.
CREATE TABLE korva_fis.mdfe_uf_percurso (
  id_mdfe_uf_percurso NUMBER(10) PRIMARY KEY,
  id_mdfe             NUMBER(10) NOT NULL,
  uf                  VARCHAR2(2)
);

CREATE INDEX korva_fis.ix_mdfe_documento ON korva_fis.mdfe_documento (id_mdfe);

CREATE INDEX korva_fis.ix_mdfe_documento_nfe ON korva_fis.mdfe_documento (id_nota_fiscal);

CREATE SEQUENCE korva_fis.sq_mdfe_documento START WITH 1000;

CREATE TABLE korva_fis.mdfe_lacre (
  id_mdfe_lacre NUMBER(10) PRIMARY KEY,
  id_mdfe       NUMBER(10) NOT NULL,
  lacre         VARCHAR2(20)
);

-- The drivers; one added after the authorisation is an accepted driver-inclusion event,
-- numbered by SEQUENCIA_EVENTO (1, 2, ... per manifest; null for the drivers typed before).
CREATE TABLE korva_fis.mdfe_motorista (
  id_mdfe_motorista NUMBER(10) PRIMARY KEY,
  id_mdfe           NUMBER(10) NOT NULL,
  id_entidade       NUMBER(10),
  nome              VARCHAR2(100),
  cpf               VARCHAR2(14),
  sequencia_evento  NUMBER(3)
);

CREATE SEQUENCE korva_fis.sq_mdfe_motorista START WITH 1000;

-- The vehicles: ORDEM 1 the traction unit, 2 to 4 the trailers. OUTRO_PROPRIETARIO 1 when
-- another owner (PROPRIETARIO_TIPO 'F' or 'J') holds it.
CREATE TABLE korva_fis.mdfe_veiculo (
  id_mdfe_veiculo         NUMBER(10) PRIMARY KEY,
  id_mdfe                 NUMBER(10) NOT NULL,
  ordem                   NUMBER(1) NOT NULL,
  codigo                  VARCHAR2(10),
  placa                   VARCHAR2(8),
  tara                    NUMBER(10),
  capacidade_kg           NUMBER(10),
  capacidade_m3           NUMBER(10),
  outro_proprietario      NUMBER(1) DEFAULT 0,
  proprietario_tipo       VARCHAR2(1),
  proprietario_cpf_cnpj   VARCHAR2(14),
  proprietario_rntc       VARCHAR2(8),
  proprietario_nome       VARCHAR2(100),
  proprietario_ie         VARCHAR2(20),
  proprietario_uf         VARCHAR2(2),
  tipo_rodado             VARCHAR2(2),
  tipo_carroceria         VARCHAR2(2),
  uf                      VARCHAR2(2)
);

CREATE TABLE korva_fis.mdfe_vale_pedagio (
  id_mdfe_vale_pedagio          NUMBER(10) PRIMARY KEY,
  id_mdfe                       NUMBER(10) NOT NULL,
  vale_pedagio_fornecedor_cnpj  VARCHAR2(14),
  vale_pedagio_responsavel_cnpj VARCHAR2(14),
  vale_pedagio_num_comprovante  VARCHAR2(20),
  valor                         NUMBER(15,2),
  -- The voucher type (01 tag, 02 card, ...) and the vehicle combination's category.
  tipo                          VARCHAR2(2),
  combinacao_veicular           NUMBER(2)
);

CREATE TABLE korva_fis.mdfe_ciot (
  id_mdfe_ciot           NUMBER(10) PRIMARY KEY,
  id_mdfe                NUMBER(10) NOT NULL,
  registro_ciot          VARCHAR2(12),
  cnpj_responsavel_ciot  VARCHAR2(14)
);

CREATE TABLE korva_fis.mdfe_contratante (
  id_mdfe_contratante    NUMBER(10) PRIMARY KEY,
  id_mdfe                NUMBER(10) NOT NULL,
  cpf_contratante        VARCHAR2(11),
  cnpj_contratante       VARCHAR2(14),
  nome_contratante       VARCHAR2(100),
  id_estrangeiro         VARCHAR2(20),
  numero_contrato        VARCHAR2(20),
  valor_global_contrato  NUMBER(15,2)
);

-- The freight payments (payer: an entity), their components and instalments (TIPO_PAGAMENTO
-- 0 in cash, 1 in instalments); the bank or the PIX key the payment goes to.
CREATE TABLE korva_fis.mdfe_pagamento_frete (
  id_mdfe_pagamento_frete         NUMBER(10) PRIMARY KEY,
  id_mdfe                         NUMBER(10) NOT NULL,
  id_responsavel_pagamento        NUMBER(10),
  valor_contrato                  NUMBER(15,2),
  transporte_alto_desempenho      NUMBER(1),
  tipo_pagamento                  NUMBER(1),
  chave_pix                       VARCHAR2(60),
  codigo_banco                    VARCHAR2(5),
  agencia                         VARCHAR2(10),
  digito_agencia                  VARCHAR2(2),
  cnpj_epef                       VARCHAR2(14),
  valor_adiantamento              NUMBER(15,2),
  permite_antecipar_adiantamento  NUMBER(1),
  antecipacao_parcela             NUMBER(1)
);

CREATE TABLE korva_fis.mdfe_componentes_pag_frete (
  id_mdfe_componentes_pag_frete NUMBER(10) PRIMARY KEY,
  id_mdfe_pagamento_frete       NUMBER(10) NOT NULL,
  tipo_componente               NUMBER(2),
  valor_componente              NUMBER(15,2),
  descricao                     VARCHAR2(100)
);

CREATE TABLE korva_fis.mdfe_pagamento_prazo (
  id_mdfe_pagamento_prazo NUMBER(10) PRIMARY KEY,
  id_mdfe_pagamento_frete NUMBER(10) NOT NULL,
  data_vencimento         DATE,
  valor_contrato          NUMBER(15,2)
);

-- The freight components a payment may list (01 toll vouchers, 02 taxes, 03 expenses, 99 other).
CREATE VIEW korva_fis.v_tipo_componente_frete AS
SELECT 1 tipo_componente, 'Vale Pedágio' descricao FROM dual UNION ALL
SELECT 2, 'Impostos, taxas e contribuições' FROM dual UNION ALL
SELECT 3, 'Despesas (bancárias, meios de pagamento, outras)' FROM dual UNION ALL
SELECT 99, 'Outros' FROM dual;

-- One row per manifest: its columns, the issuer (the company, its city and state with the
-- state's time zone), the four vehicles and the fiscal classification's NCM.
CREATE VIEW korva_fis.v_mdfe AS
SELECT m.*, SUBSTR(m.chave_acesso, 44, 1) chave_acesso_digito,
       KORVA.SO_NUMERO(em.cgc) emitente_cnpj, em.inscricao_estadual emitente_inscricao_estadual,
       em.razao_social emitente_razao_social, em.nome_fantasia emitente_nome_fantasia, em.endereco emitente_endereco,
       em.numero emitente_endereco_numero, NULL emitente_complemento, em.bairro emitente_bairro,
       (SELECT MAX(ci.codigo_ibge) FROM korva_fin.cidade ci WHERE ci.nome = em.cidade AND ci.uf = em.uf) emitente_municipio_codigo,
       em.cidade emitente_municipio_nome, em.cep emitente_cep, em.uf emitente_uf, KORVA.SO_NUMERO(em.fone) emitente_fone,
       em.email_financeiro emitente_email, es.codigo_orgao_sefaz emitente_uf_codigo_ibge,
       NVL(es.fuso_horario, '-03:00') emitente_fuso_horario,
       en.nome emitente_nome,
       cf.codigo_ncm,
       v1.codigo veiculo1_codigo, v1.placa veiculo1_placa, v1.tara veiculo1_tara, v1.capacidade_kg veiculo1_capacidadekg,
       v1.capacidade_m3 veiculo1_capacidadem3, NVL(v1.outro_proprietario, 0) veiculo1_outro_proprietario,
       v1.proprietario_tipo veiculo1_proprietario_tipo, v1.proprietario_cpf_cnpj veiculo1_proprietario_cpf_cnpj,
       v1.proprietario_rntc veiculo1_proprietario_rntc, v1.proprietario_nome veiculo1_proprietario_nome,
       v1.proprietario_ie veiculo1_proprietario_ie, v1.proprietario_uf veiculo1_proprietario_uf,
       v1.tipo_rodado veiculo1_tipo_rodado, v1.tipo_carroceria veiculo1_tipo_carroceria, v1.uf veiculo1_uf,
       v2.codigo veiculo2_codigo, v2.placa veiculo2_placa, v2.tara veiculo2_tara, v2.capacidade_kg veiculo2_capacidadekg,
       v2.capacidade_m3 veiculo2_capacidadem3, NVL(v2.outro_proprietario, 0) veiculo2_outro_proprietario,
       v2.proprietario_tipo veiculo2_proprietario_tipo, v2.proprietario_cpf_cnpj veiculo2_proprietario_cpf_cnpj,
       v2.proprietario_rntc veiculo2_proprietario_rntc, v2.proprietario_nome veiculo2_proprietario_nome,
       v2.proprietario_ie veiculo2_proprietario_ie, v2.proprietario_uf veiculo2_proprietario_uf,
       v2.tipo_carroceria veiculo2_tipo_carroceria, v2.uf veiculo2_uf,
       v3.codigo veiculo3_codigo, v3.placa veiculo3_placa, v3.tara veiculo3_tara, v3.capacidade_kg veiculo3_capacidadekg,
       v3.capacidade_m3 veiculo3_capacidadem3, NVL(v3.outro_proprietario, 0) veiculo3_outro_proprietario,
       v3.proprietario_tipo veiculo3_proprietario_tipo, v3.proprietario_cpf_cnpj veiculo3_proprietario_cpf_cnpj,
       v3.proprietario_rntc veiculo3_proprietario_rntc, v3.proprietario_nome veiculo3_proprietario_nome,
       v3.proprietario_ie veiculo3_proprietario_ie, v3.proprietario_uf veiculo3_proprietario_uf,
       v3.tipo_carroceria veiculo3_tipo_carroceria, v3.uf veiculo3_uf,
       v4.codigo veiculo4_codigo, v4.placa veiculo4_placa, v4.tara veiculo4_tara, v4.capacidade_kg veiculo4_capacidadekg,
       v4.capacidade_m3 veiculo4_capacidadem3, NVL(v4.outro_proprietario, 0) veiculo4_outro_proprietario,
       v4.proprietario_tipo veiculo4_proprietario_tipo, v4.proprietario_cpf_cnpj veiculo4_proprietario_cpf_cnpj,
       v4.proprietario_rntc veiculo4_proprietario_rntc, v4.proprietario_nome veiculo4_proprietario_nome,
       v4.proprietario_ie veiculo4_proprietario_ie, v4.proprietario_uf veiculo4_proprietario_uf,
       v4.tipo_carroceria veiculo4_tipo_carroceria, v4.uf veiculo4_uf
  FROM korva_fis.mdfe m
  LEFT JOIN korva_fis.empresa em ON em.codigo_empresa = m.codigo_empresa
  LEFT JOIN korva_mat.estado es ON es.uf = em.uf
  LEFT JOIN korva_ven.entidade en ON en.id_entidade = m.emitente_id_entidade
  LEFT JOIN korva_fis.classificacao_fiscal cf ON cf.id_classificacao_fiscal = m.id_classificacao_fiscal
  LEFT JOIN korva_fis.mdfe_veiculo v1 ON v1.id_mdfe = m.id_mdfe AND v1.ordem = 1
  LEFT JOIN korva_fis.mdfe_veiculo v2 ON v2.id_mdfe = m.id_mdfe AND v2.ordem = 2
  LEFT JOIN korva_fis.mdfe_veiculo v3 ON v3.id_mdfe = m.id_mdfe AND v3.ordem = 3
  LEFT JOIN korva_fis.mdfe_veiculo v4 ON v4.id_mdfe = m.id_mdfe AND v4.ordem = 4;

-- ============================================================ edoc_data_faturamento
-- The billing-date control: a company's billing days, opened and closed on the sales side.
-- The document manager sends, resolves and cancels the NF-e of a shipment only on an open
-- day that is the invoices' exit date (when its caller switches the check on).
CREATE TABLE korva_fis.controle_data_faturamento (
  -- The billing day (no time part).
  data_faturamento DATE NOT NULL,
  codigo_empresa   NUMBER(5) NOT NULL,
  -- 'P' not opened yet, 'F' closed, any other value open ('A').
  situacao         VARCHAR2(1),
  PRIMARY KEY (codigo_empresa, data_faturamento)
);

-- ============================================================ edoc_faturamento
-- The receivable titles of a CT-e's freight: a settled one (DATA_BAIXA) keeps the CT-e from
-- being cancelled.
CREATE TABLE korva_fis.cte_titulo_receber (
  id_cte                    NUMBER(10) NOT NULL,
  sequencial_titulo_receber NUMBER(10) NOT NULL,
  PRIMARY KEY (id_cte, sequencial_titulo_receber)
);

-- A voided range of CT-e numbers of an issuing carrier (the company's own entity), stored
-- once the manager confirms it with the authority's protocol.
CREATE TABLE korva_fis.cte_inutilizacao (
  id_cte_inutilizacao NUMBER(10) PRIMARY KEY,
  codigo_empresa      NUMBER(5),
  id_entidade_emit    NUMBER(10) NOT NULL,
  serie               VARCHAR2(5),
  numero_inicial      NUMBER(10),
  numero_final        NUMBER(10),
  motivo              VARCHAR2(255),
  numero_protocolo    VARCHAR2(30),
  data_criacao        DATE,
  usuario_criacao     VARCHAR2(30)
);

CREATE SEQUENCE korva_fis.sq_cte_inutilizacao START WITH 1000;
