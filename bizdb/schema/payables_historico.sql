-- The payment history of a payable title besides its direct payments (korva_fin.pagamento_titulo):
-- the bank movements of payments and reversals, statement payments, statement payments still
-- waiting for approval, and reversed payments.

-- A bank movement: what a payment or a reversal took from or put into a bank account.
-- SITUACAO 'C': reconciled with the bank statement; 'A' open.
CREATE TABLE korva_fin.movimento_bancario (
  sequencial_movimento       NUMBER(10) PRIMARY KEY,
  sequencial_conta_corrente  NUMBER(10) NOT NULL,
  codigo_especie_movimento   NUMBER(5) NOT NULL,
  data_movimento             DATE NOT NULL,
  valor                      NUMBER(15,2) NOT NULL,
  documento                  VARCHAR2(30),
  situacao                   VARCHAR2(1) DEFAULT 'A'
);
CREATE SEQUENCE korva_fin.sq_movimento_bancario START WITH 1000;

-- A payment of a title made through a statement (several titles of a supplier settled
-- together, or abated by a return invoice); it moves no bank account of its own.
CREATE TABLE korva_fin.pagamento_fatura (
  id_pagamento_fatura      NUMBER(10) PRIMARY KEY,
  sequencial_titulo_pagar  NUMBER(10) NOT NULL,
  data_pagamento           DATE NOT NULL,
  valor                    NUMBER(15,2) NOT NULL,
  juros                    NUMBER(15,2) DEFAULT 0,
  desconto                 NUMBER(15,2) DEFAULT 0,
  codigo_tipo_baixa        NUMBER(5),
  usuario                  VARCHAR2(30),
  data_criacao             DATE,
  observacao               VARCHAR2(255)
);
CREATE INDEX korva_fin.ix_pagamento_fatura ON korva_fin.pagamento_fatura (sequencial_titulo_pagar);
CREATE SEQUENCE korva_fin.sq_pagamento_fatura START WITH 1000;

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

-- A return invoice that abated a supplier's titles: the statement payment (approved or
-- waiting) it gave rise to, and the return invoice's number.
CREATE TABLE korva_mat.nota_devolucao_abatimento (
  id_nota_devolucao_abatimento  NUMBER(10) PRIMARY KEY,
  id_pagamento_fatura           NUMBER(10),
  id_pagamento_fatura_wf        NUMBER(10),
  numero_nota                   VARCHAR2(20) NOT NULL
);

-- A payment that was reversed: the payment as it was (its values, date and the bank
-- movement that paid it, SEQUENCIAL_MOVIMENTO) and the bank movement that gave the money
-- back (SEQUENCIAL_MOVIMENTO_ESTORNO, dated DATA_ESTORNO). The payment row itself no
-- longer counts; the history shows both movements.
CREATE TABLE korva_fin.estorno_pagamento_titulo (
  id_estorno_pagamento_titulo   NUMBER(10) PRIMARY KEY,
  sequencial_titulo_pagar       NUMBER(10) NOT NULL,
  data_pagamento                DATE NOT NULL,
  valor                         NUMBER(15,2) NOT NULL,
  juros                         NUMBER(15,2) DEFAULT 0,
  desconto                      NUMBER(15,2) DEFAULT 0,
  codigo_tipo_baixa             NUMBER(5),
  sequencial_movimento          NUMBER(10),
  sequencial_movimento_estorno  NUMBER(10),
  data_estorno                  DATE NOT NULL,
  usuario                       VARCHAR2(30),
  data_criacao                  DATE,
  observacao                    VARCHAR2(255)
);
CREATE INDEX korva_fin.ix_estorno_pagamento_titulo ON korva_fin.estorno_pagamento_titulo (sequencial_titulo_pagar);
CREATE SEQUENCE korva_fin.sq_estorno_pagamento_titulo START WITH 1000;

-- The currency a direct payment was made in (null: the title's own), and the installation's
-- second foreign currency. CONTA_MOEDA_INTERNACIONAL 1: a title's foreign totals always
-- follow the currencies it was paid in; 0: the installation's foreign currencies first.
ALTER TABLE korva_fin.pagamento_titulo ADD (codigo_indice NUMBER(5));
ALTER TABLE korva.config_korva ADD (moeda_estrangeira2 NUMBER(5), conta_moeda_internacional NUMBER(1) DEFAULT 0);

-- VALIDAR_CNPJ_CPF 1: a payment instruction's favoured party must have a valid CNPJ (legal
-- person) or CPF before the instruction is stored.
ALTER TABLE korva.config_korva ADD (validar_cnpj_cpf NUMBER(1) DEFAULT 0);
