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
  cgc                VARCHAR2(18),
  inscricao_estadual VARCHAR2(20),
  uf                 VARCHAR2(2),
  cidade             VARCHAR2(60),
  codigo_pais        NUMBER(5) DEFAULT 1058,
  ramo_atividade     VARCHAR2(60),
  logotipo           BLOB,
  ativa              NUMBER(1) DEFAULT 1 NOT NULL
);

CREATE TABLE korva_fis.situacao_tributaria (
  codigo_situacao_tributaria VARCHAR2(3) PRIMARY KEY,
  descricao                  VARCHAR2(200) NOT NULL,
  diferimento                NUMBER(1) DEFAULT 0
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
  eletronico               NUMBER(1) DEFAULT 0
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
  situacao               VARCHAR2(1)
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
