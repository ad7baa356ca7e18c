-- Schema KORVA_MAT: materials and purchasing; here the operation natures and the
-- registry of outside-service interfaces.

CREATE TABLE korva_mat.natureza_operacao (
  codigo_natureza_operacao NUMBER(10) PRIMARY KEY,
  descricao                VARCHAR2(100) NOT NULL,
  tipo_natureza            NUMBER(2),
  cfop                     VARCHAR2(5),
  operacao_st_dief         VARCHAR2(10),
  operacao_st_dief_sem     VARCHAR2(10)
);

CREATE TABLE korva_mat.integracao_api (
  id_integracao_api  NUMBER(10) PRIMARY KEY,
  nome               VARCHAR2(100) NOT NULL,
  url                VARCHAR2(500),
  ativa              NUMBER(1) DEFAULT 1
);

CREATE TABLE korva_mat.integracao_recurso (
  id_integracao_recurso NUMBER(10) PRIMARY KEY,
  id_integracao_api     NUMBER(10) NOT NULL,
  nome_recurso          VARCHAR2(100) NOT NULL,
  stored_procedure      VARCHAR2(200),
  metodo                VARCHAR2(10),
  endpoint              VARCHAR2(500)
);

CREATE INDEX korva_mat.ix_integracao_recurso_api ON korva_mat.integracao_recurso (id_integracao_api);

CREATE SEQUENCE korva_mat.sq_integracao_api;
CREATE SEQUENCE korva_mat.sq_integracao_recurso;
