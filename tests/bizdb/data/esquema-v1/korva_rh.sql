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
  alterar_distribuicao          NUMBER(1) DEFAULT 0,
  -- VISUALIZAR_TITULO_PAGAR 0: the employee sees only the titles he created.
  visualizar_titulo_pagar NUMBER(1) DEFAULT 1,
  -- PERMITE_EXCLUIR_OCORRENCIA 1: the employee may delete occurrences of payable titles.
  permite_excluir_ocorrencia NUMBER(1) DEFAULT 0,
  modo_emissao_documento_edoc VARCHAR2(1),
  -- The employee's function; the drivers a manifest may add are the employees of the
  -- installation's driver function (korva.config_korva.codigo_funcao_motorista).
  codigo_funcao NUMBER(5)
);

CREATE UNIQUE INDEX korva_rh.ix_funcionario_username ON korva_rh.funcionario (username);

CREATE SEQUENCE korva_rh.sq_funcionario START WITH 100;

-- ============================================================ korva_fin_pagamento
-- Electronic payment of payable titles: the banks, the payment instructions of a title, the
-- barcode types and their field layout, the per-bank lists of launch forms and purposes,
-- the current accounts of entities, the INSS payment codes and the workstation's barcode
-- reader. Agencies and accounts are text: their leading zeros belong to them.

-- INSS and federal-tax payment codes.
CREATE TABLE korva_rh.parametro_pagamento_inss (
  id_parametro_pagamento_inss  NUMBER(10) PRIMARY KEY,
  codigo                       NUMBER(6) NOT NULL,
  descricao                    VARCHAR2(400)
);

