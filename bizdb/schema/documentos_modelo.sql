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

-- The sales parameters of the certificates and of the CT-e contract model.
ALTER TABLE korva_ven.parametros ADD (
  id_modelo_documento_contrato NUMBER(10),
  imprime_dados_certificado    NUMBER(1) DEFAULT 0,
  serie_certificado            VARCHAR2(5),
  graus_certificado            VARCHAR2(10),
  vias_certificado             NUMBER(3),
  informar_numero_sif          NUMBER(1) DEFAULT 0
);

-- The carrier declaration model a service taker asks for, per company.
CREATE TABLE korva_ven.documentos_transportadora (
  id_documentos_transportadora NUMBER(10) PRIMARY KEY,
  codigo_empresa               NUMBER(5) NOT NULL,
  id_entidade                  NUMBER(10) NOT NULL,
  id_modelo_documento          NUMBER(10) NOT NULL
);

-- CT-e: type (0 normal, 1 complement, 2 annulment, 3 substitute), emission form (1 normal),
-- the taker's role (0 sender, 1 shipper, 2 receiver, 3 recipient, 4 another taker), the CT-e
-- it replaces.
ALTER TABLE korva_fis.cte ADD (
  tipo_cte               NUMBER(1) DEFAULT 0,
  forma_emissao          NUMBER(1) DEFAULT 1,
  tomador_papel          NUMBER(1) DEFAULT 0,
  id_entidade_recebedor  NUMBER(10),
  id_cte_substituido     NUMBER(10)
);

-- A trip subcontracted to a carrier (an entity with a carrier record).
ALTER TABLE korva_fis.cte_viagem ADD (
  subcontratacao            NUMBER(1) DEFAULT 0,
  subcontratado_id_entidade NUMBER(10)
);

CREATE TABLE korva_fis.cte_viagem_pedido (
  id_cte_viagem_pedido NUMBER(10) PRIMARY KEY,
  id_cte_viagem        NUMBER(10) NOT NULL,
  id_cte               NUMBER(10) NOT NULL
);

-- Items of an outgoing invoice, as the transit guides and certificates read them.
CREATE TABLE korva_mat.item_nota_servico (
  sequencial_item_nota_servico NUMBER(10) PRIMARY KEY,
  sequencial_nota_saida        NUMBER(10) NOT NULL,
  codigo_produto               NUMBER(10),
  descricao                    VARCHAR2(200),
  unidade                      VARCHAR2(6),
  quantidade                   NUMBER(15,3) DEFAULT 0,
  peso                         NUMBER(15,3) DEFAULT 0
);
CREATE INDEX korva_mat.ix_item_nota_servico ON korva_mat.item_nota_servico (sequencial_nota_saida);

ALTER TABLE korva_mat.nota_saida ADD (marca VARCHAR2(30));

-- Products' texts on certificates: description, kind of volume, edible (1) or not.
ALTER TABLE korva_ven.produto ADD (
  descricao_certificado VARCHAR2(100),
  especie_volume        VARCHAR2(20),
  comestivel            NUMBER(1) DEFAULT 0
);

ALTER TABLE korva_fis.empresa ADD (estabelecimento_origem VARCHAR2(100));

-- The installation's print routines of transit guides and sanitary certificates.
ALTER TABLE korva.config_korva ADD (
  imprime_guia_transito        VARCHAR2(100),
  imprime_certificado_inspecao VARCHAR2(100)
);
