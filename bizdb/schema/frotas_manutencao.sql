-- Fleet and maintenance data an incoming-invoice item's distribution points to: the fuel
-- family and group of a company's fleet, the fleet's equipment and maintenance orders, the
-- plant's industrial objects and their maintenance orders, and the purchase requests raised
-- for a maintenance order.

-- PARAMETRO_EMPRESA: the family and group of the materials a company's fleet burns as fuel.
CREATE TABLE korva_fro.parametro_empresa (
  codigo_empresa              NUMBER(5) PRIMARY KEY,
  codigo_familia_combustivel  NUMBER(5),
  codigo_grupo_combustivel    NUMBER(5)
);
-- EQUIPAMENTO: a vehicle or machine of the fleet, the asset it is (ID_BEM), its plate and
-- ATIVO_INATIVO 'A' active, 'I' inactive.
CREATE TABLE korva_fro.equipamento (
  codigo_equipamento  NUMBER(10) PRIMARY KEY,
  id_bem              NUMBER(10),
  numero_placa        VARCHAR2(8),
  ativo_inativo       VARCHAR2(1) DEFAULT 'A'
);
CREATE INDEX korva_fro.ix_equipamento_bem ON korva_fro.equipamento (id_bem);
-- ORDEM_SERVICO of the fleet: open while DATA_ENCERRAMENTO is null.
CREATE TABLE korva_fro.ordem_servico (
  sequencial_ordem_servico  NUMBER(10) PRIMARY KEY,
  codigo_equipamento        NUMBER(10) NOT NULL,
  data_abertura             DATE,
  data_encerramento         DATE
);
CREATE INDEX korva_fro.ix_ordem_servico_equipamento ON korva_fro.ordem_servico (codigo_equipamento);

-- OBJETO_INDUSTRIA: a machine or installation of the plant that maintenance looks after,
-- the asset it is (ID_BEM).
CREATE TABLE korva_man.objeto_industria (
  sequencial_objeto_industria  NUMBER(10) PRIMARY KEY,
  id_bem                       NUMBER(10)
);
CREATE INDEX korva_man.ix_objeto_industria_bem ON korva_man.objeto_industria (id_bem);
-- ORDEM_SERVICO of industrial maintenance: open while DATA_ENCERRAMENTO is null.
CREATE TABLE korva_man.ordem_servico (
  sequencial_ordem_servico     NUMBER(10) PRIMARY KEY,
  descricao_ordem_servico      VARCHAR2(4000),
  data_abertura                DATE,
  data_encerramento            DATE,
  sequencial_objeto_industria  NUMBER(10)
);

-- A purchase process (year and number): the requests it gathers and the orders it gave.
CREATE TABLE korva_mat.processo_compra (
  ano_processo     NUMBER(4) NOT NULL,
  numero_processo  NUMBER(10) NOT NULL,
  data_abertura    DATE,
  PRIMARY KEY (ano_processo, numero_processo)
);
-- A purchase request raised for an industrial maintenance order.
ALTER TABLE korva_mat.solicitacao_compra ADD (sequencial_ordem_servico NUMBER(10));
CREATE INDEX korva_mat.ix_solicitacao_compra_processo ON korva_mat.solicitacao_compra (ano_processo, numero_processo);

-- TIPO_OS_APLICACAO_DIRETA: with EXIGE_OS_MNT_APLICACAO_DIRETA 1, the kind of maintenance
-- order a directly applied item's distribution names: 'M' industrial, 'F' fleet.
ALTER TABLE korva_mat.categoria_nota_entrada ADD (tipo_os_aplicacao_direta VARCHAR2(1));
-- The invoice keeps its category's demand for maintenance orders as it was when the invoice
-- was entered.
ALTER TABLE korva_mat.nota_entrada ADD (exige_os_mnt_aplicacao_direta NUMBER(1) DEFAULT 0);
