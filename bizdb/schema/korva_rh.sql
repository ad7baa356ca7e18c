-- Schema KORVA_RH: employees; per-user rights are columns of the employee found by the
-- database login (USERNAME).

CREATE TABLE korva_rh.funcionario (
  codigo_funcionario            NUMBER(10) PRIMARY KEY,
  nome                          VARCHAR2(100) NOT NULL,
  username                      VARCHAR2(30),
  id_entidade                   NUMBER(10),
  codigo_empresa                NUMBER(5),
  ativo                         NUMBER(1) DEFAULT 1,
  cte_permitir_faturar          NUMBER(1),
  permite_cliente_dev_romaneio  NUMBER(1) DEFAULT 0,
  permite_excluir_distrib_fin   NUMBER(1) DEFAULT 0,
  alterar_distribuicao          NUMBER(1) DEFAULT 0
);

CREATE UNIQUE INDEX korva_rh.ix_funcionario_username ON korva_rh.funcionario (username);

CREATE SEQUENCE korva_rh.sq_funcionario START WITH 100;
