-- Recipient manifestation, the documents addressed to a company and the Multi-CTe
-- integration, as the manifestation package (korva_fis.pkg_mde) leaves them.

-- A document addressed to the company: its SEFAZ situation, kind (NFE or CTE), whether
-- its XML was downloaded and exported, whether the stored file is invalid, and whether the
-- company sent its manifestation (ciência) for it. DATA_EMISSAO is the issue date (dhEmi).
ALTER TABLE korva_fis.mde_consultaretorno ADD (
  situacao_nfe               VARCHAR2(30),
  tipo_consulta              VARCHAR2(3) DEFAULT 'NFE',
  handle                     NUMBER(10),
  xml_download               VARCHAR2(1) DEFAULT 'N',
  xml_exportado              VARCHAR2(1) DEFAULT 'N',
  arquivo_xml_invalido       VARCHAR2(1) DEFAULT 'N',
  cienciaoperacao_confirmada VARCHAR2(1) DEFAULT 'N');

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

-- Each event row keeps the reply of the tax authority's web service and the justification.
ALTER TABLE korva_nfe.historico_manifesto ADD (
  codigo_empresa      NUMBER(5),
  justificativa       VARCHAR2(1000),
  webservice_retorno  VARCHAR2(4000));

-- The company's settings of the fiscal-document manager server. XML_SENHA names the
-- installation setting that holds the manager password (never the password itself).
CREATE TABLE korva_nfe.parametros (
  codigo_empresa             NUMBER(5) PRIMARY KEY,
  xml_usuario                VARCHAR2(60),
  xml_host                   VARCHAR2(200),
  xml_porta                  VARCHAR2(10),
  xml_grupo                  VARCHAR2(60),
  xml_senha                  VARCHAR2(60),
  edoc_serie_scan            VARCHAR2(10),
  edoc_motivos_contingencia  VARCHAR2(1000),
  edoc_delimitador           VARCHAR2(5),
  identificacao_ambiente_nfe NUMBER(1) DEFAULT 2
);

-- Time zone of the state ("-04:00"), sent with manifestation events.
ALTER TABLE korva_mat.estado ADD (fuso_horario VARCHAR2(6));

-- The Multi-CTe integration: each CT-e of a shipped order (NUMERO_DOCUMENTO and
-- DATA_EMISSAO are the CT-e's number and issue date), its XML, the log of its last import
-- and whether the integration finished it.
ALTER TABLE korva_ven.item_multicte ADD (
  sequencial_romaneio        NUMBER(10),
  sequencial_pedido          NUMBER(10),
  integrado                  NUMBER(1) DEFAULT 0,
  protocolo_integracao       NUMBER(10),
  protocolo_integracao_carga NUMBER(10),
  token_nf                   VARCHAR2(100),
  cte_serie                  VARCHAR2(3),
  cte_situacao               VARCHAR2(1),
  cte_xml                    CLOB,
  cte_pdf                    VARCHAR2(200),
  cte_log_erros              VARCHAR2(4000),
  cte_finalizado             NUMBER(1) DEFAULT 0);

-- Complementary CT-e of the Multi-CTe integration.
CREATE TABLE korva_ven.multicte_complementar (
  id_multicte_complementar NUMBER(10) PRIMARY KEY,
  codigo_empresa           NUMBER(5),
  cte_chave_acesso         VARCHAR2(44),
  codigo_fornecedor        NUMBER(10),
  codigo_cliente           NUMBER(10),
  numero_documento         NUMBER(10),
  data_emissao             DATE,
  integrado                NUMBER(1) DEFAULT 0,
  protocolo_integracao     NUMBER(10),
  cte_serie                VARCHAR2(3),
  cte_situacao             VARCHAR2(1),
  cte_xml                  CLOB,
  cte_log_erros            VARCHAR2(4000),
  cte_finalizado           NUMBER(1) DEFAULT 0
);

-- The company's Multi-CTe entry categories (normal and complementary), account and cost object.
ALTER TABLE korva_ven.parametros ADD (
  multicte_categoria      NUMBER(10),
  multicte_comp_categoria NUMBER(10),
  multicte_conta_contabil VARCHAR2(30),
  multicte_objeto_custo   NUMBER(10));
