-- KORVA_GER: the company's budget structure: cost objects and commitments (expense
-- budget lines; under the unified chart the commitment code is an accounting account number).

CREATE TABLE korva_ger.objeto_custo (
  codigo_objeto_custo  NUMBER(10) PRIMARY KEY,
  descricao            VARCHAR2(100) NOT NULL,
  ativo                NUMBER(1) DEFAULT 1
);

CREATE TABLE korva_ger.empenho (
  codigo_empenho           VARCHAR2(30) PRIMARY KEY,
  descricao                VARCHAR2(100) NOT NULL,
  ativo                    NUMBER(1) DEFAULT 1,
  tipo_empenho_financeiro  NUMBER(1) DEFAULT 1,
  codigo_grupo_empenho     NUMBER(10),
  codigo_conta_contabil    NUMBER(10)
);

-- ============================================================ nota_entrada_editor
-- What the invoice editor reads besides the list: the flags of an entry category, the
-- defaults of a document model, the company's numbering parameters, the operation codes
-- with their state type, the accounting accounts of the unified chart and the settings
-- that shape the header.

-- Approval workflow groups; ID_TABELA_BASE 1 is the divergence approval of invoices.
CREATE TABLE korva_ger.grupo_workflow (
  id_grupo_workflow NUMBER(10) PRIMARY KEY,
  id_tabela_base    NUMBER(10) NOT NULL,
  descricao         VARCHAR2(100),
  ativo             NUMBER(1) DEFAULT 1
);

-- ============================================================ titulo_pagar_janelas
-- What the payable-title list and editor and the titles of an invoice read besides the
-- title itself: defaults of new titles, the species an invoice's title takes, the settings
-- that shape the windows, the advances and instalments already offset against an invoice,
-- the withheld taxes of an invoice and the carriers' instalment rules.

-- The cost lines of a title: the commitments of a company open to a cost object, the
-- cost objects of each employee, the commitment groups ('D' expenses, 'I' non-operational)
-- and the accounting history texts; a cost line may carry a remark.
CREATE TABLE korva_ger.empenho_conta (
  codigo_empenho       VARCHAR2(30) NOT NULL,
  codigo_empresa       NUMBER(5) NOT NULL,
  codigo_objeto_custo  NUMBER(10) NOT NULL,
  -- The account (its number in the company's chart) a cost line of the commitment on that
  -- cost object is proposed with, when the commitment has no account of its own.
  codigo_conta_contabil NUMBER(10),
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

CREATE TABLE korva_ger.tabela_rateio (
  id_tabela_rateio NUMBER(10) PRIMARY KEY,
  descricao        VARCHAR2(100) NOT NULL
);

CREATE TABLE korva_ger.tabela_rateio_item (
  id_tabela_rateio_item NUMBER(10) PRIMARY KEY,
  id_tabela_rateio      NUMBER(10) NOT NULL,
  codigo_objeto_custo   NUMBER(10),
  codigo_empenho        VARCHAR2(30),
  percentual            NUMBER(7,4) NOT NULL
);

CREATE INDEX korva_ger.ix_tabela_rateio_item ON korva_ger.tabela_rateio_item (id_tabela_rateio);

-- ============================================================ nota_entrada_fechamento
-- Closing and reopening an incoming invoice: the divergence rows the validation writes, the
-- settlement workflow, the settings of the close, and the rows its refusals read (physical
-- reception of a return, return invoices and lots, finished
-- inventories, closed tax periods, approved titles, composite items).

CREATE TABLE korva_ger.tipo_alcada (
  id_tipo_alcada NUMBER(10) PRIMARY KEY,
  descricao      VARCHAR2(60)
);

CREATE TABLE korva_ger.alcada (
  id_alcada      NUMBER(10) PRIMARY KEY,
  id_tipo_alcada NUMBER(10) NOT NULL
);

CREATE TABLE korva_ger.alcada_hierarquia (
  id_alcada_hierarquia NUMBER(10) PRIMARY KEY,
  id_alcada            NUMBER(10) NOT NULL,
  codigo_funcionario   NUMBER(10) NOT NULL,
  tipo                 VARCHAR2(1) NOT NULL
);

-- ============================================================ payables_historico
-- The payment history of a payable title besides its direct payments (korva_fin.pagamento_titulo):
-- the bank movements of payments and reversals, statement payments, statement payments still
-- waiting for approval, and reversed payments.

-- A statement payment passing through the approval workflow. SITUACAO 'P' waiting,
-- 'A' approved (then written as a korva_fin.pagamento_fatura row), 'R' refused.
CREATE TABLE korva_ger.pagamento_fatura_wf (
  id_pagamento_fatura_wf   NUMBER(10) PRIMARY KEY,
  sequencial_titulo_pagar  NUMBER(10) NOT NULL,
  data_pagamento           DATE NOT NULL,
  valor                    NUMBER(15,2) NOT NULL,
  juros                    NUMBER(15,2) DEFAULT 0,
  desconto                 NUMBER(15,2) DEFAULT 0,
  codigo_tipo_baixa        NUMBER(5),
  usuario                  VARCHAR2(30),
  data_criacao             DATE,
  observacao               VARCHAR2(255),
  situacao                 VARCHAR2(1) DEFAULT 'P'
);

CREATE INDEX korva_ger.ix_pagamento_fatura_wf ON korva_ger.pagamento_fatura_wf (sequencial_titulo_pagar);

CREATE SEQUENCE korva_ger.sq_pagamento_fatura_wf START WITH 1000;
