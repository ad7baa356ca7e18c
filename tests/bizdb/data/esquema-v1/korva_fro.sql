-- Schema KORVA_FRO: the fleet (vehicles and their maintenance) as the invoices read it.

-- ============================================================ frotas_manutencao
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

-- EQUIPAMENTO: a vehicle or machine of the fleet, the asset it is (ID_BEM), its plate,
-- ATIVO_INATIVO 'A' active, 'I' inactive, and the fuel it burns (CODIGO_MATERIAL).
CREATE TABLE korva_fro.equipamento (
  codigo_equipamento  NUMBER(10) PRIMARY KEY,
  id_bem              NUMBER(10),
  numero_placa        VARCHAR2(8),
  ativo_inativo       VARCHAR2(1) DEFAULT 'A',
  codigo_material     NUMBER(10)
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
