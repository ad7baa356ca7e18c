-- Schema KORVA: system settings, the session hand-over, the key table, the audit log and
-- the tables behind the session package (rights per window, companies per user, messages).

CREATE TABLE korva.dual (dummy VARCHAR2(1));

INSERT INTO korva.dual (dummy) VALUES ('X');

-- Connection parameters handed over by the host: name "*BDE*" + parameter, in n_value order.
CREATE TABLE korva.korva_session (
  name      VARCHAR2(100) NOT NULL,
  c_value   VARCHAR2(4000),
  n_value   NUMBER
);

-- One row; one column per system-wide switch.
CREATE TABLE korva.config_korva (
  ativa_log_auditoria            NUMBER(1),
  inicio_imposto_entrada_auto    DATE,
  ativa_nota_entrada_unificada   NUMBER(1),
  plano_contas_unificado         NUMBER(1),
  utiliza_fechamento_fin_frete   NUMBER(1),
  inicio_fechamento_comissao     DATE,
  ini_fechamento_comissao_compra DATE,
  -- Country of the installation's companies (5860 Paraguay: own document masks) and the
  -- billing calculation read by the invoice editor.
  codigo_pais_empresa NUMBER(5), calculo_faturamento VARCHAR2(20),
  -- The national currency of the installation (an index of korva_fin.indice);
  -- APROVACAO_PAGAMENTO 1: titles are visaed and approved before payment.
  moeda_nacional NUMBER(5), aprovacao_pagamento NUMBER(1) DEFAULT 0,
  -- Settings that shape the invoice header.
  gerar_item_entrada            NUMBER(1),
  visualiza_numero_complemento  NUMBER(1),
  documento_nota_entrada        NUMBER(1),
  utiliza_objeto_custo_entrada  NUMBER(1),
  data_sistema_custo_ne         DATE,
  inicio_nova_dev_financeira    DATE,
  -- Settings the item editor reads: 1 opens an existing item on its warehouse or quantity
  -- (purchase by grid); 1 lists in the material search only the materials of the supplier.
  compra_grade                NUMBER(1) DEFAULT 0,
  utiliza_material_fornecedor NUMBER(1) DEFAULT 0,
  utiliza_academico            NUMBER(1) DEFAULT 0,
  recibo_titulo_pagar          NUMBER(1) DEFAULT 0,
  insere_titulo_automatico_nf  NUMBER(1) DEFAULT 0,
  utiliza_replicacao_dados     NUMBER(1) DEFAULT 0,
  moeda_estrangeira1           NUMBER(5),
  -- Edit masks of CNPJ and CPF numbers shown by the windows (null: shown as stored).
  mascara_cnpj VARCHAR2(30), mascara_cpf VARCHAR2(30),
  -- Payment receipts: IMPRIME_RECIBO_PAGAR names the layout (LAYOUT_B to LAYOUT_F; anything
  -- else prints one receipt per title); the addresses and phones they print.
  imprime_recibo_pagar VARCHAR2(20),
  -- How the boletos compute interest ('METODO_C': MORA_DIARIA is a percentage of the value a day)
  -- and the fine ('METODO_A': MULTA is a percentage).
  calculo_mora VARCHAR2(20), calculo_multa VARCHAR2(20),
  -- VALIDA_SITUACAO_NE_FECHAMENTO 1: an imported invoice closes only with its key authorised
  -- at SEFAZ. VERSAO_CONTROLE_ESTOQUE 2: physical-reception divergences cannot be settled.
  valida_situacao_ne_fechamento NUMBER(1) DEFAULT 0,
  versao_controle_estoque       NUMBER(1) DEFAULT 1,
  -- From this date on the closing of an invoice writes its purchase orders off; before it
  -- (or without a date) the import does it when it records the delivered orders.
  inicio_baixa_oc_fechamento DATE,
  moeda_estrangeira2 NUMBER(5), conta_moeda_internacional NUMBER(1) DEFAULT 0,
  -- VALIDAR_CNPJ_CPF 1: a payment instruction's favoured party must have a valid CNPJ (legal
  -- person) or CPF before the instruction is stored.
  validar_cnpj_cpf NUMBER(1) DEFAULT 0,
  -- The installation's print routines of transit guides and sanitary certificates.
  imprime_guia_transito        VARCHAR2(100),
  imprime_certificado_inspecao VARCHAR2(100),
  -- The export of this library that "Imprimir nota" runs (ex_imprime_nota_entrada_velmora ...).
  imprime_nota_entrada VARCHAR2(100),
  -- The installation's fiscal post (999-9), printed on the Sorvelha form's footer.
  codigo_posto_fiscal VARCHAR2(5),
  -- IPI recovered by the company: the NF-e items carry their IPI group.
  recupera_ipi NUMBER(1) DEFAULT 0,
  -- The price table (korva_ven.item_tabela_preco) whose prices are the tax-guide ("pauta
  -- fiscal") prices the sale invoices' NF-e text names when an item is sold below them.
  tabela_pauta NUMBER(10),
  -- The employees' function of the drivers (korva_rh.funcionario.codigo_funcao).
  codigo_funcao_motorista NUMBER(5),
  -- The duplicata print of the document manager's "Documentos": 'PADRAO' the boleto window's
  -- duplicata report; the name of an installation's duplicata routine (the manager's table of
  -- registered routines); empty, no duplicata is printed.
  imprime_duplicata VARCHAR2(100)
);

-- The plants of the business system: each unit's company and, for a plant with a database of
-- its own, the name of the database link that reaches it (Oracle's link name; docs/db.md).
CREATE TABLE korva.unidade (
  codigo_unidade NUMBER(10) PRIMARY KEY,
  descricao      VARCHAR2(100),
  codigo_empresa NUMBER(10),
  dblink         VARCHAR2(128)
);

CREATE TABLE korva.parameters (
  name      VARCHAR2(100) NOT NULL,
  value     VARCHAR2(4000)
);

-- Lists of keys handed to one statement: each use has its own CHAVE.
CREATE TABLE korva.clausula_in (
  chave     NUMBER(10) NOT NULL,
  numero    NUMBER,
  data      DATE,
  caracter  VARCHAR2(4000)
);

CREATE INDEX korva.ix_clausula_in_chave ON korva.clausula_in (chave);

CREATE TABLE korva.log_korva (
  usuario    VARCHAR2(30),
  data       DATE,
  form       VARCHAR2(100),
  action     VARCHAR2(30),
  observacao VARCHAR2(4000)
);

-- Insert, update and delete refusals of a user in a window (korva.pkg_korva.get_NO_*).
CREATE TABLE korva.permissao_janela (
  username   VARCHAR2(30) NOT NULL,
  janela     VARCHAR2(100) NOT NULL,
  no_insert  NUMBER(1),
  no_update  NUMBER(1),
  no_delete  NUMBER(1),
  PRIMARY KEY (username, janela)
);

-- Companies a user may work in (korva.permissao_empresa).
CREATE TABLE korva.usuario_empresa (
  username        VARCHAR2(30) NOT NULL,
  codigo_empresa  NUMBER(5) NOT NULL,
  PRIMARY KEY (username, codigo_empresa)
);

-- User wording of database errors: a message that contains TEXTO_ORIGINAL is shown as MENSAGEM.
CREATE TABLE korva.mensagem_erro (
  id_mensagem     NUMBER(10) PRIMARY KEY,
  texto_original  VARCHAR2(400) NOT NULL,
  mensagem        VARCHAR2(4000) NOT NULL
);

CREATE VIEW korva.empresas_permitidas AS
  SELECT e.codigo_empresa, e.razao_social
    FROM korva_fis.empresa e
   WHERE korva.permissao_empresa(e.codigo_empresa) = 1;

-- ============================================================ conectores
-- What the outside-service connectors read and write: the e-mail queue and its processes,
-- the entities' e-mail lists, shipped loads with their orders, outgoing invoices and
-- batches, the trip-monitoring and traceability columns, and the production and livestock
-- rows that trace a shipped box back to the slaughtered animal and its farm.
-- ---------------------------------------------------------------- e-mail queue

-- Notification processes (1 finance, 2 purchasing, ...) with their default sender.
CREATE TABLE korva.processo_notificacao (
  id_processo_notificacao NUMBER(10) PRIMARY KEY,
  descricao               VARCHAR2(100),
  remetente_default       VARCHAR2(200)
);

-- Ready-made subjects and texts per process.
CREATE TABLE korva.auto_texto (
  id_auto_texto           NUMBER(10) PRIMARY KEY,
  id_processo_notificacao NUMBER(10),
  assunto                 VARCHAR2(200),
  mensagem                VARCHAR2(4000)
);

-- One row per e-mail waiting for the outside sender (enviado 0) or sent by it.
CREATE TABLE korva.notificacao (
  id_notificacao          NUMBER(10) PRIMARY KEY,
  id_processo_notificacao NUMBER(10),
  data_criacao            DATE,
  usuario_criacao         VARCHAR2(30),
  tipo                    VARCHAR2(1),
  remetente               VARCHAR2(200),
  destinatario            VARCHAR2(2000),
  assunto                 VARCHAR2(500),
  mensagem                CLOB,
  enviado                 NUMBER(1) DEFAULT 0,
  tabela                  VARCHAR2(60),
  chave                   VARCHAR2(60),
  codigo_empresa          NUMBER(5)
);

CREATE SEQUENCE korva.sq_notificacao;

-- The files attached to an e-mail, whole.
CREATE TABLE korva.notificacao_anexo (
  id_notificacao_anexo NUMBER(10) PRIMARY KEY,
  id_notificacao       NUMBER(10) NOT NULL,
  anexo                BLOB,
  nome_arquivo         VARCHAR2(260)
);

CREATE INDEX korva.ix_notificacao_anexo_notif ON korva.notificacao_anexo (id_notificacao);

CREATE SEQUENCE korva.sq_notificacao_anexo;

-- ============================================================ mapeamento_xml
-- What the third mapping window (NF-e 4.00, CT-e 3.00 and 4.00) writes and reads besides the
-- tables of the invoice editor and of the import's mapping tables (the importacao_xml section).

-- Lists of keys of one window: every mapping window draws its own keys for the key table.
CREATE SEQUENCE korva.sq_chave_clausula_in START WITH 1000;

-- ============================================================ documentos_modelo
-- Document models (report templates and word-processor files with <<FIELD>> markers), their
-- queries and typed parameters, the document groups that let a user see them; the CT-e
-- transport documents (contract and carrier declaration models, trips, subcontracting) and
-- the transit guides and sanitary certificates of outgoing invoices (items, products'
-- certificate texts, the companies' certificate parameters and the installation's routines).

CREATE TABLE korva.grupo_documento_pasta (
  id_grupo_documento_pasta NUMBER(10) PRIMARY KEY,
  id_grupo_documento       NUMBER(10) NOT NULL,
  descricao                VARCHAR2(100)
);

CREATE TABLE korva.grupo_documento_usuario (
  id_grupo_documento NUMBER(10) NOT NULL,
  usuario            VARCHAR2(30) NOT NULL,
  PRIMARY KEY (id_grupo_documento, usuario)
);

-- TIPO 'R': MODELO holds a report template (JSON of platform/report); any other value:
-- MODELO holds the bytes of an ODT or DOCX file named NOME_ARQUIVO.
CREATE TABLE korva.modelo_documento (
  id_modelo_documento      NUMBER(10) PRIMARY KEY,
  descricao                VARCHAR2(100) NOT NULL,
  tipo                     VARCHAR2(1) DEFAULT 'R' NOT NULL,
  nome_arquivo             VARCHAR2(200),
  modelo                   BLOB,
  id_grupo_documento_pasta NUMBER(10)
);

-- PESQUISA 0 or null: a data query (its NOME is the template's pipeline); otherwise the
-- search query of a parameter. ID_QUERY_MASTER: the master of a detail query.
CREATE TABLE korva.modelo_documento_query (
  id_modelo_documento_query NUMBER(10) PRIMARY KEY,
  id_modelo_documento       NUMBER(10) NOT NULL,
  nome                      VARCHAR2(60) NOT NULL,
  comando_sql               CLOB,
  pesquisa                  NUMBER(1) DEFAULT 0,
  id_query_master           NUMBER(10)
);

CREATE INDEX korva.ix_modelo_documento_query ON korva.modelo_documento_query (id_modelo_documento);

-- TIPO: "Caracter", "Numérico", "Data", "Lista de Valores". ORDEM orders the controls and is
-- the key of a list's lines in korva.clausula_in.
CREATE TABLE korva.modelo_documento_parametro (
  id_modelo_documento_parametro NUMBER(10) PRIMARY KEY,
  id_modelo_documento           NUMBER(10) NOT NULL,
  id_modelo_documento_query     NUMBER(10),
  nome                          VARCHAR2(60) NOT NULL,
  label                         VARCHAR2(60),
  tipo                          VARCHAR2(30),
  valor_default                 VARCHAR2(200),
  tamanho                       NUMBER(5) DEFAULT 120,
  ordem                         NUMBER(5),
  pesquisa_descricao            NUMBER(1) DEFAULT 0,
  parametro_interno             NUMBER(1) DEFAULT 0
);

CREATE INDEX korva.ix_modelo_documento_parametro ON korva.modelo_documento_parametro (id_modelo_documento);

CREATE SEQUENCE korva.sq_modelo_documento START WITH 100;

-- ============================================================ edoc_nfe
-- What the fiscal-document manager reads and writes of the NF-e the companies issue: the
-- document's header, transmission and cancellation columns, its items with their import
-- declarations, the referenced documents, instalments and taxpayer observations its TX2
-- groups are written from, the batch sequence, the users' print preferences, the technical
-- notes' dates of force and the manager settings of korva_nfe.parametros.

-- The users' print preferences of the manager.
CREATE TABLE korva.usuario_preferencias (
  usuario                 VARCHAR2(30) PRIMARY KEY,
  utiliza_impressao_edoc  NUMBER(1) DEFAULT 0,
  impressora              VARCHAR2(200)
);

-- ============================================================ edoc_cte
-- The company's own CT-e in the fiscal-document manager: what the TX2 builder reads, what
-- the send, resolve and cancellation write, the document groups, the insurance and its
-- endorsement, the CT-e categories and the freight letter's print records.

-- Kept from the first version, no longer read: the users allowed a counted second copy of a
-- freight letter are korva_fis.parametros_usuario_2via's.
CREATE TABLE korva.parametros_usuario_2via (
  username         VARCHAR2(30) PRIMARY KEY,
  permite_2via_carta_frete NUMBER(1) DEFAULT 0
);


-- ============================================================ versao_esquema
-- The version of the schema the database is at, written by its creation and by each
-- upgrade step (bizdb/upgrade/); a database without the table is at version 1.

CREATE TABLE korva.versao_esquema (
  -- The schema's version (bizdb::schemaVersion()); one row.
  versao       NUMBER(5) NOT NULL,
  -- When the database reached it.
  data_versao  DATE
);
