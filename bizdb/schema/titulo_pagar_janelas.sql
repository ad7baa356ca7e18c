-- What the payable-title list and editor and the titles of an invoice read besides the
-- title itself: defaults of new titles, the species an invoice's title takes, the settings
-- that shape the windows, the advances and instalments already offset against an invoice,
-- the withheld taxes of an invoice and the carriers' instalment rules.

ALTER TABLE korva_mat.fornecedor ADD (nome_fantasia VARCHAR2(60));
-- The currency a company's titles are kept in (an index of korva_fin.indice).
ALTER TABLE korva_fis.empresa ADD (codigo_indice NUMBER(5) DEFAULT 1);
-- The species of the titles of an invoice of the category.
ALTER TABLE korva_mat.categoria_nota_entrada ADD (sequencial_especie_titulo NUMBER(10));
-- The company's default title species; COMPLEMENTO_TITULO 1: an invoice's title number
-- carries the invoice's complement ("123 a 125").
ALTER TABLE korva_mat.parametro_materiais ADD (sequencial_especie_default NUMBER(10), complemento_titulo NUMBER(1) DEFAULT 0);
-- VISUALIZAR_TITULO_PAGAR 0: the employee sees only the titles he created.
ALTER TABLE korva_rh.funcionario ADD (visualizar_titulo_pagar NUMBER(1) DEFAULT 1);
-- DIAS_MINIMO_VENCIMENTO: the shortest term of a title (also the due date an invoice's title
-- is proposed with).
ALTER TABLE korva_fin.parametros ADD (dias_minimo_vencimento NUMBER(5) DEFAULT 0);
ALTER TABLE korva.config_korva ADD (
  utiliza_academico            NUMBER(1) DEFAULT 0,
  recibo_titulo_pagar          NUMBER(1) DEFAULT 0,
  insere_titulo_automatico_nf  NUMBER(1) DEFAULT 0,
  utiliza_replicacao_dados     NUMBER(1) DEFAULT 0,
  moeda_estrangeira1           NUMBER(5));

-- Named numeric accounting parameters ("p$dias_emissao_titulo_avulso": days back a manual
-- title may be dated).
CREATE TABLE korva_fis.parametro_contabil (
  nome     VARCHAR2(60) PRIMARY KEY,
  valor_n  NUMBER(15,4)
);

-- Collecting place of a database user's titles in a company.
CREATE TABLE korva_fin.parametro_local_cobranca (
  usuario               VARCHAR2(30) NOT NULL,
  codigo_empresa        NUMBER(5) NOT NULL,
  codigo_empresa_local  NUMBER(5) NOT NULL,
  PRIMARY KEY (usuario, codigo_empresa)
);

-- Titles of other origins (advances, contracts) offset against an invoice: VALOR_PAGO is
-- the part of the title that pays the invoice.
CREATE TABLE korva_mat.vencimentos_nota (
  id_vencimentos_nota      NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada  NUMBER(10) NOT NULL,
  sequencial_titulo_pagar  NUMBER(10) NOT NULL,
  codigo_fornecedor        NUMBER(10),
  valor_pago               NUMBER(15,2) NOT NULL
);
CREATE INDEX korva_mat.ix_vencimentos_nota ON korva_mat.vencimentos_nota (sequencial_nota_entrada);
CREATE SEQUENCE korva_mat.sq_vencimentos_nota;

-- Kinds of tax; RETENCAO_FONTE 1: withheld by the payer; GERA_TITULO_PAGAR 1: the tax is
-- paid by a title of its own; CONSIDERA_VALOR_FINANCEIRO 1: that title counts against the
-- supplier's amount.
CREATE TABLE korva_fis.tipo_imposto (
  codigo_tipo_imposto         NUMBER(5) PRIMARY KEY,
  descricao                   VARCHAR2(60) NOT NULL,
  retencao_fonte              NUMBER(1) DEFAULT 0,
  gera_titulo_pagar           NUMBER(1) DEFAULT 0,
  considera_valor_financeiro  NUMBER(1) DEFAULT 0
);

-- Taxes of an invoice (the amount credited or withheld).
CREATE TABLE korva_mat.tributacao_entrada (
  sequencial_tributacao_entrada  NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada        NUMBER(10) NOT NULL,
  codigo_tipo_imposto            NUMBER(5) NOT NULL,
  imposto_creditado              NUMBER(15,2) DEFAULT 0
);
CREATE INDEX korva_mat.ix_tributacao_entrada_nota ON korva_mat.tributacao_entrada (sequencial_nota_entrada);

-- A carrier's instalment rule for its freight titles: share in percent and days after the
-- entry date of each instalment; CRITERIO_APROVACAO_PARCELAS 'S' approves the first one.
ALTER TABLE korva_ven.transportadora ADD (id_transp_parametros_regras NUMBER(10), criterio_aprovacao_parcelas VARCHAR2(1));
CREATE TABLE korva_ven.transp_parametros_parcelas (
  id_transp_parametros_regras  NUMBER(10) NOT NULL,
  numero                       NUMBER(3) NOT NULL,
  percentual                   NUMBER(7,4) NOT NULL,
  dias_vencimento              NUMBER(5) NOT NULL,
  PRIMARY KEY (id_transp_parametros_regras, numero)
);

-- The head office of a supplier's CNPJ (advances of the same group are offset).
ALTER TABLE korva_mat.fornecedor ADD (cgc_matriz VARCHAR2(18));
-- The expense account an invoice title of the supplier is proposed with.
ALTER TABLE korva_mat.fornecedor ADD (codigo_empenho VARCHAR2(20));

-- Kinds of entity (3: supplier) and the kinds each entity has.
CREATE TABLE korva_ven.tipo_entidade (
  id_tipo_entidade      NUMBER(10) PRIMARY KEY,
  codigo_tipo_entidade  NUMBER(5) NOT NULL,
  descricao             VARCHAR2(60) NOT NULL
);
CREATE TABLE korva_ven.relacionamento_entidade (
  id_entidade       NUMBER(10) NOT NULL,
  id_tipo_entidade  NUMBER(10) NOT NULL,
  PRIMARY KEY (id_entidade, id_tipo_entidade)
);

-- The cost lines of a title: the commitments of a company open to a cost object, the
-- cost objects of each employee, the commitment groups ('D' expenses, 'I' non-operational)
-- and the accounting history texts; a cost line may carry a remark.
CREATE TABLE korva_ger.empenho_conta (
  codigo_empenho       VARCHAR2(30) NOT NULL,
  codigo_empresa       NUMBER(5) NOT NULL,
  codigo_objeto_custo  NUMBER(10) NOT NULL,
  PRIMARY KEY (codigo_empenho, codigo_empresa, codigo_objeto_custo)
);
CREATE TABLE korva_ger.objeto_custo_funcionario (
  codigo_objeto_custo  NUMBER(10) NOT NULL,
  codigo_funcionario   NUMBER(10) NOT NULL,
  PRIMARY KEY (codigo_objeto_custo, codigo_funcionario)
);
CREATE TABLE korva_ger.grupo_empenho (
  codigo_grupo_empenho  NUMBER(10) PRIMARY KEY,
  descricao             VARCHAR2(60) NOT NULL,
  tipo                  VARCHAR2(1) NOT NULL
);
CREATE TABLE korva_fis.historico (
  id_historico      NUMBER(10) PRIMARY KEY,
  codigo_historico  NUMBER(10) NOT NULL,
  descricao         VARCHAR2(200) NOT NULL
);
ALTER TABLE korva_fin.custo_titulo_pagar ADD (observacao VARCHAR2(500));

-- Purchase orders and their payment schedule: the due dates an invoice's title is proposed
-- with, and the expense account and total of the order delivered by the invoice.
CREATE TABLE korva_mat.ordem_compra (
  numero_ordem_compra  NUMBER(10) PRIMARY KEY,
  ano_processo         NUMBER(4),
  numero_processo      NUMBER(10),
  codigo_fornecedor    NUMBER(10),
  codigo_empenho       VARCHAR2(20),
  valor_total          NUMBER(15,2) DEFAULT 0,
  codigo_indice        NUMBER(5) DEFAULT 1
);
-- Payment forms of purchases: DIAS after the invoice's emission.
CREATE TABLE korva_mat.forma_pagamento (
  id_forma_pagamento  NUMBER(10) PRIMARY KEY,
  descricao           VARCHAR2(60) NOT NULL,
  dias                NUMBER(5) DEFAULT 0
);
CREATE TABLE korva_mat.pagamento_compra (
  id_pagamento_compra  NUMBER(10) PRIMARY KEY,
  ano_processo         NUMBER(4) NOT NULL,
  numero_processo      NUMBER(10) NOT NULL,
  codigo_fornecedor    NUMBER(10) NOT NULL,
  id_forma_pagamento   NUMBER(10) NOT NULL,
  data_vencimento      DATE
);
-- Payment conditions of sales orders and their instalments (days after the emission).
CREATE TABLE korva_ven.condicao_pagamento (
  id_condicao_pagamento  NUMBER(10) PRIMARY KEY,
  descricao              VARCHAR2(60) NOT NULL
);
CREATE TABLE korva_ven.parcela_condicao (
  id_condicao_pagamento  NUMBER(10) NOT NULL,
  numero_parcela         NUMBER(3) NOT NULL,
  quantidade_dias        NUMBER(5) NOT NULL,
  PRIMARY KEY (id_condicao_pagamento, numero_parcela)
);
-- GERA_DESC_TIT_ACORDO_COMERCIAL 1: an invoice's title takes the contractual discount of the
-- orders of its occurrence bulletin.
ALTER TABLE korva_mat.parametro_materiais ADD (gera_desc_tit_acordo_comercial NUMBER(1) DEFAULT 0);
-- The cost object an automatic title's cost row is charged to.
ALTER TABLE korva_fis.empresa ADD (codigo_objeto_custo NUMBER(10));
