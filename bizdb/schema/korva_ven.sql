-- Schema KORVA_VEN: business entities (suppliers, clients, employees share one entity).

CREATE TABLE korva_ven.entidade (
  id_entidade        NUMBER(10) PRIMARY KEY,
  nome               VARCHAR2(100) NOT NULL,
  tipo_pessoa        VARCHAR2(1) DEFAULT 'J',
  cpf_cnpj           VARCHAR2(18),
  inscricao_estadual VARCHAR2(20),
  email              VARCHAR2(200),
  uf                 VARCHAR2(2),
  cidade             VARCHAR2(60),
  ativa              NUMBER(1) DEFAULT 1
);

CREATE SEQUENCE korva_ven.sq_entidade START WITH 1000;
