-- Schema KORVA_PCP: production planning and control (transfer orders of boxes, production
-- orders, the boxes produced).

-- ============================================================ korva_fin_pagamento
-- Electronic payment of payable titles: the banks, the payment instructions of a title, the
-- barcode types and their field layout, the per-bank lists of launch forms and purposes,
-- the current accounts of entities, the INSS payment codes and the workstation's barcode
-- reader. Agencies and accounts are text: their leading zeros belong to them.

-- Peripherals of a workstation (scale and barcode reader), per company and station name.
CREATE TABLE korva_pcp.parametro_balanca (
  codigo_empresa         NUMBER(5) NOT NULL,
  estacao                VARCHAR2(60) NOT NULL,
  porta_leitor           VARCHAR2(60),
  bits_segundos_leitor   NUMBER(6),
  bits_dados_leitor      NUMBER(2),
  bits_parada_leitor     NUMBER(3,1),
  paridade_leitor        VARCHAR2(10),
  controle_fluxo_leitor  VARCHAR2(10)
);

-- ============================================================ conectores
-- What the outside-service connectors read and write: the e-mail queue and its processes,
-- the entities' e-mail lists, shipped loads with their orders, outgoing invoices and
-- batches, the trip-monitoring and traceability columns, and the production and livestock
-- rows that trace a shipped box back to the slaughtered animal and its farm.

-- ---------------------------------------------------------------- production

CREATE TABLE korva_pcp.familia (
  id_familia NUMBER(10) PRIMARY KEY,
  descricao  VARCHAR2(60)
);

-- Production tables (one deboning or processing run) and their production orders.
CREATE TABLE korva_pcp.tabela_pcp (
  id_tabela_pcp  NUMBER(10) PRIMARY KEY,
  codigo_empresa NUMBER(5),
  id_familia     NUMBER(10),
  data_criacao   DATE,
  -- The table's operation: 'C' a reclassification (its batches leave as other products).
  operacao       VARCHAR2(1)
);

CREATE TABLE korva_pcp.ordem_producao (
  id_ordem_producao NUMBER(10) PRIMARY KEY,
  id_tabela_pcp     NUMBER(10) NOT NULL,
  data_abate        DATE,
  sif               VARCHAR2(10),
  -- The product the order makes (korva_ven.produto).
  sequencial_produto NUMBER(10)
);

-- Batches: a box made by a production table, or a quarter that entered a deboning.
CREATE TABLE korva_pcp.lote_entrada (
  id_lote_entrada          NUMBER(10) PRIMARY KEY,
  id_tabela_pcp            NUMBER(10),
  id_item_pedido_lote      NUMBER(10),
  id_item_recepcao_produto NUMBER(10),
  sequencial_produto       NUMBER(10),
  numero_caixa             VARCHAR2(30),
  data_producao            DATE,
  data_validade            DATE,
  data_abate               DATE,
  codigo_sif               VARCHAR2(10),
  id_pallet_expedicao      VARCHAR2(20),
  tara_total               NUMBER(15,3),
  quantidade               NUMBER(15,3),
  -- The batch's net weight and the warehouse it lies in.
  peso                     NUMBER(15,3),
  codigo_almoxarifado      NUMBER(10)
);

CREATE INDEX korva_pcp.ix_lote_entrada_item_lote ON korva_pcp.lote_entrada (id_item_pedido_lote);

CREATE INDEX korva_pcp.ix_lote_entrada_tabela ON korva_pcp.lote_entrada (id_tabela_pcp);

-- A carcass quarter (band 1 or 2) of a slaughtered animal, as a batch.
CREATE TABLE korva_pcp.quarteio (
  id_quarteio        NUMBER(10) PRIMARY KEY,
  id_lote_entrada    NUMBER(10) NOT NULL,
  id_registro_abate  NUMBER(10),
  banda              NUMBER(1)
);

-- ============================================================ nota_entrada_fechamento
-- Closing and reopening an incoming invoice: the divergence rows the validation writes, the
-- settlement workflow, the settings of the close, and the rows its refusals read (physical
-- reception of a return, return invoices and lots, finished
-- inventories, closed tax periods, approved titles, composite items).

-- Inventories of the production planning: a finished one (SITUACAO 2) fixes the stock of
-- its warehouse up to its base date (or the end of its count).
CREATE TABLE korva_pcp.parametros (
  codigo_empresa                NUMBER(5) PRIMARY KEY,
  utiliza_data_base_inventario  NUMBER(1) DEFAULT 0
);

CREATE TABLE korva_pcp.inventario (
  id_inventario       NUMBER(10) PRIMARY KEY,
  codigo_almoxarifado NUMBER(10) NOT NULL,
  situacao            NUMBER(1) DEFAULT 1,
  data_base_estoque   DATE,
  data_fim_contagem   DATE
);

CREATE TABLE korva_pcp.inventario_produto (
  id_inventario      NUMBER(10) NOT NULL,
  sequencial_produto NUMBER(10) NOT NULL
);

-- ============================================================ edoc_romaneio
-- The SIGSIF slaughter apuration of a day and the slaughter batches it counts: closed once
-- it has a closing date and a situation other than 'A' (open).
CREATE TABLE korva_pcp.sigsif_apuracao_abate (
  id_sigsif_apuracao_abate NUMBER(10) PRIMARY KEY,
  codigo_empresa           NUMBER(5),
  data_abate               DATE NOT NULL,
  data_fechamento          DATE,
  situacao                 VARCHAR2(1) DEFAULT 'A'
);

CREATE TABLE korva_pcp.sigsif_apuracao_abate_lote (
  id_sigsif_apuracao_abate NUMBER(10) NOT NULL,
  id_lote_abate            NUMBER(10) NOT NULL
);

-- ============================================================ reclassificacao_producao
-- The products a production table plans to make (its items); a reclassification table
-- (operacao 'C') turns the batches of those products into the product of its order.
CREATE TABLE korva_pcp.item_tabela_pcp (
  id_item_tabela_pcp NUMBER(10) PRIMARY KEY,
  id_tabela_pcp      NUMBER(10) NOT NULL,
  sequencial_produto NUMBER(10) NOT NULL,
  -- The inspection (S.I.F.) number the table's product is produced under; a box of the table
  -- shows it before its entry batch's own codigo_sif.
  sif                VARCHAR2(10)
);

CREATE INDEX korva_pcp.ix_item_tabela_pcp_tabela ON korva_pcp.item_tabela_pcp (id_tabela_pcp);
