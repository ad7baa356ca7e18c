-- What an incoming invoice is charged to and what it fulfils: the financial distribution of
-- its value over commitments, cost objects and accounts; the commission and freight
-- closings a third party invoices with it; the purchase, cattle and fuelling orders it
-- delivers or pays.

-- The invoice's financial distribution. CODIGO_CONTA_CONTABIL is the account's number in
-- the chart of the invoice's company (or of the company it is a branch of). ORIGEM 'M'
-- typed on the invoice, 'A' made from the items' distribution.
CREATE TABLE korva_mat.nota_entrada_custo (
  id_nota_entrada_custo    NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada  NUMBER(10) NOT NULL,
  codigo_empenho           VARCHAR2(30),
  codigo_objeto_custo      NUMBER(10),
  codigo_conta_contabil    VARCHAR2(30),
  valor                    NUMBER(15,2) DEFAULT 0,
  origem                   VARCHAR2(1) DEFAULT 'M'
);
CREATE INDEX korva_mat.ix_nota_entrada_custo_nota ON korva_mat.nota_entrada_custo (sequencial_nota_entrada);
CREATE SEQUENCE korva_mat.sq_nota_entrada_custo;

-- Accounts: active or not, and where the account stands in the chart (its classification).
ALTER TABLE korva_fis.conta_contabil ADD (ativa NUMBER(1) DEFAULT 1, classificacao VARCHAR2(30));

-- Closings of commissions and freight. Sales: the commission of a representative for a
-- period, with its calculation. Purchase: of an entity, TIPO 'CG' purchase commission or
-- 'FG' purchase freight, ORIGEM 'E' typed by hand; a closing whose species generates its
-- own title is paid by that title, not by an invoice.
ALTER TABLE korva_fin.representante ADD (id_entidade NUMBER(10), nome_fantasia VARCHAR2(60));
CREATE TABLE korva_fin.conta_corrente_agente (
  id_conta_corrente_agente       NUMBER(10) PRIMARY KEY,
  codigo_representante           NUMBER(10) NOT NULL,
  valor                          NUMBER(15,2) DEFAULT 0,
  data_criacao                   DATE,
  id_historico_calculo_comissao  NUMBER(10)
);
CREATE TABLE korva_fin.especie_comissao (
  sequencial_especie_comissao  NUMBER(10) PRIMARY KEY,
  descricao                    VARCHAR2(60) NOT NULL,
  gerar_titulo                 NUMBER(1) DEFAULT 0
);
CREATE TABLE korva_ven.conta_corrente_entidade (
  id_conta_corrente_entidade      NUMBER(10) PRIMARY KEY,
  id_entidade                     NUMBER(10) NOT NULL,
  valor                           NUMBER(15,2) DEFAULT 0,
  tipo                            VARCHAR2(2) NOT NULL,
  origem                          VARCHAR2(1),
  data_criacao                    DATE,
  sequencial_titulo_pagar         NUMBER(10),
  sequencial_especie_comissao     NUMBER(10),
  id_historico_comissao_entidade  NUMBER(10)
);
-- (korva.config_korva: INICIO_FECHAMENTO_COMISSAO and INI_FECHAMENTO_COMISSAO_COMPRA, when the
-- closing processes started; earlier closings are not invoiced.)

-- Purchase orders of the purchasing module, identified by year and number, and their
-- items. APROVADO 'S' approved; ENVIADA 1 sent to the supplier; DATA_BAIXA written off by
-- hand. Amounts are in the order's currency index.
ALTER TABLE korva_mat.ordem_compra ADD (
  ano_ordem_compra  NUMBER(4),
  numero_ordem      VARCHAR2(20),
  data_emissao      DATE,
  codigo_empresa    NUMBER(5),
  valor_descontos   NUMBER(15,2) DEFAULT 0,
  ipi               NUMBER(15,2) DEFAULT 0,
  valor_acrescimos  NUMBER(15,2) DEFAULT 0,
  previsao_entrega  DATE,
  id_integracao     VARCHAR2(30),
  enviada           NUMBER(1) DEFAULT 0,
  aprovado          VARCHAR2(1) DEFAULT 'N',
  data_baixa        DATE);
CREATE TABLE korva_mat.item_compra (
  id_item_compra       NUMBER(10) PRIMARY KEY,
  ano_ordem_compra     NUMBER(4),
  numero_ordem_compra  NUMBER(10) NOT NULL,
  codigo_material      NUMBER(10) NOT NULL,
  quantidade           NUMBER(15,4) DEFAULT 0,
  quantidade_recebida  NUMBER(15,4) DEFAULT 0,
  valor_unitario       NUMBER(15,6) DEFAULT 0,
  valor_total          NUMBER(15,2) DEFAULT 0,
  aprovado             NUMBER(1) DEFAULT 1,
  frete                NUMBER(15,2) DEFAULT 0,
  valor_icms_st        NUMBER(15,2) DEFAULT 0,
  valor_ipi            NUMBER(15,2) DEFAULT 0,
  desconto_valor       NUMBER(15,2) DEFAULT 0,
  acrescimo_valor      NUMBER(15,2) DEFAULT 0
);
CREATE INDEX korva_mat.ix_item_compra_ordem ON korva_mat.item_compra (numero_ordem_compra);
-- Quotations of a purchase process: the payment condition each supplier offered.
CREATE TABLE korva_mat.condicao_pagamento_compra (
  id_condicao_pagamento_compra  NUMBER(10) PRIMARY KEY,
  descricao                     VARCHAR2(60) NOT NULL
);
CREATE TABLE korva_mat.cotacao_compra (
  ano_processo     NUMBER(4) NOT NULL,
  numero_processo  NUMBER(10) NOT NULL,
  PRIMARY KEY (ano_processo, numero_processo)
);
CREATE TABLE korva_mat.cotacao_compra_fornecedor (
  ano_processo                  NUMBER(4) NOT NULL,
  numero_processo               NUMBER(10) NOT NULL,
  codigo_fornecedor             NUMBER(10) NOT NULL,
  id_condicao_pagamento_compra  NUMBER(10),
  PRIMARY KEY (ano_processo, numero_processo, codigo_fornecedor)
);
-- 1: the order's discount is carried into the invoice that delivers it.
ALTER TABLE korva_mat.parametro_materiais ADD (considera_desc_oc_ne NUMBER(1) DEFAULT 0);

-- The orders an invoice delivers, by year and number, and what the invoice shows of them.
ALTER TABLE korva_mat.ordem_compra_entregue ADD (ano_ordem_compra NUMBER(4));
CREATE SEQUENCE korva_mat.sq_ordem_compra_entregue START WITH 1000;
DROP VIEW korva_mat.v_ordem_compra_entregue;
CREATE VIEW korva_mat.v_ordem_compra_entregue AS
  SELECT o.id_ordem_compra_entregue, o.sequencial_nota_entrada, o.ano_ordem_compra, o.numero_ordem_compra,
         oc.numero_ordem, oc.codigo_empenho, oc.valor_total, NVL(oc.data_emissao, o.data_emissao) data_emissao
    FROM korva_mat.ordem_compra_entregue o
    LEFT JOIN korva_mat.ordem_compra oc ON oc.numero_ordem_compra = o.numero_ordem_compra;

-- Cattle purchase orders and the invoices that pay them.
ALTER TABLE korva_pec.ordem_compra_gado ADD (valor_total NUMBER(15,2) DEFAULT 0, data_emissao DATE);
CREATE TABLE korva_mat.nota_entrada_ordem_compra_gado (
  id_nota_entrada_ord_comp_gado  NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada        NUMBER(10) NOT NULL,
  id_ordem_compra_gado           NUMBER(10) NOT NULL
);
CREATE INDEX korva_mat.ix_ne_ordem_compra_gado ON korva_mat.nota_entrada_ordem_compra_gado (sequencial_nota_entrada);
CREATE SEQUENCE korva_mat.sq_nota_entrada_ord_comp_gado;

-- CT-e trips, their fuelling orders (paid by the supplier's invoice) and what a trip
-- expense carries: the vehicle's asset, the quantity, the account and the cost object.
CREATE TABLE korva_fis.cte_viagem (
  id_cte_viagem  NUMBER(10) PRIMARY KEY,
  data_emissao   DATE
);
CREATE TABLE korva_fis.cte_viagem_abastecimento (
  id_cte_viagem_abastecimento  NUMBER(10) PRIMARY KEY,
  codigo_ordem_abastecimento   NUMBER(10) NOT NULL,
  id_cte_viagem                NUMBER(10),
  codigo_fornecedor            NUMBER(10),
  data_cancelamento            DATE,
  sequencial_nota_entrada      NUMBER(10)
);
ALTER TABLE korva_fis.cte_viagem_despesa ADD (quantidade NUMBER(15,4), id_bem NUMBER(10),
  codigo_conta_contabil VARCHAR2(30), codigo_objeto_custo NUMBER(10));

-- The order item an invoice item was generated from.
ALTER TABLE korva_mat.item_entrada ADD (id_item_compra NUMBER(10));

-- The freight letter an invoice pays: the subcontracted part of a CT-e.
CREATE TABLE korva_fis.cte_carta_frete (
  sequencial_carta_frete  NUMBER(10) PRIMARY KEY,
  id_cte                  NUMBER(10) NOT NULL,
  valor_subcontratacao    NUMBER(15,2) DEFAULT 0
);
ALTER TABLE korva_mat.nota_entrada ADD (sequencial_carta_frete NUMBER(10));

-- Accounts of a material's family and group. GRUPO: the group's own commitment
-- (CODIGO_EMPENHO; with the unified chart an account number) and PERMITE_TODAS_CONTAS_CONSUMO
-- 1 when a directly applied item of the group may be charged to any commitment;
-- GRUPO_OBJETO_EMPENHO: the commitments allowed for a family and group without a commitment
-- of its own; GRUPO_CONTA_CONTABIL: per company, the account number of the group's stock
-- expense (CONTA_DESPESA_ESTOQUE).
CREATE TABLE korva_mat.grupo (
  codigo_familia                NUMBER(5) NOT NULL,
  codigo_grupo                  NUMBER(5) NOT NULL,
  descricao                     VARCHAR2(60),
  codigo_empenho                VARCHAR2(30),
  permite_todas_contas_consumo  NUMBER(1) DEFAULT 0,
  PRIMARY KEY (codigo_familia, codigo_grupo)
);
CREATE TABLE korva_mat.grupo_objeto_empenho (
  codigo_familia  NUMBER(5) NOT NULL,
  codigo_grupo    NUMBER(5) NOT NULL,
  codigo_empenho  VARCHAR2(30) NOT NULL,
  PRIMARY KEY (codigo_familia, codigo_grupo, codigo_empenho)
);
CREATE TABLE korva_mat.grupo_conta_contabil (
  codigo_empresa         NUMBER(5) NOT NULL,
  codigo_familia         NUMBER(5) NOT NULL,
  codigo_grupo           NUMBER(5) NOT NULL,
  conta_despesa_estoque  VARCHAR2(30),
  PRIMARY KEY (codigo_empresa, codigo_familia, codigo_grupo)
);
