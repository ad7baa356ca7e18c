-- Payment transactions and the compensation of supplier advances.

-- A payment transaction is one run of payments made together (a bank batch, a cashier's
-- closing): every payment it made carries its ID_TRANSACAO. The payment run writes, for each
-- title it paid, one row of korva_fin.temp_transacao_titulo_pagar with the title's liquid
-- value in that run (value plus charges less discounts, the amount the supplier received).
-- A receipt printed for a run (flag "lista valor liquidado" other than "N") reads the runs
-- stored under key 99 of korva.clausula_in for the liquid values and those under key 12 for
-- the payment rows.
CREATE TABLE korva_fin.temp_transacao_titulo_pagar (
  id_transacao             NUMBER(10) NOT NULL,
  sequencial_titulo_pagar  NUMBER(10) NOT NULL,
  valor_liquido            NUMBER(15,2) DEFAULT 0 NOT NULL
);
CREATE INDEX korva_fin.ix_temp_transacao_titulo ON korva_fin.temp_transacao_titulo_pagar (id_transacao);
ALTER TABLE korva_fin.pagamento_titulo ADD (id_transacao NUMBER(10));
ALTER TABLE korva_fin.pagamento_fatura ADD (id_transacao NUMBER(10));

-- A supplier advance (korva_fin.titulo_pagar.id_adiantamento_fornecedor names it) and the
-- receivable titles raised against the supplier to get back what the advance did not cover.
CREATE TABLE korva_fin.adiantamento_fornecedor (
  id_adiantamento_fornecedor  NUMBER(10) PRIMARY KEY,
  codigo_empresa              NUMBER(5) NOT NULL,
  codigo_fornecedor           NUMBER(10) NOT NULL,
  data                        DATE,
  valor                       NUMBER(15,2) DEFAULT 0,
  observacao                  VARCHAR2(255)
);
CREATE TABLE korva_fin.adiantamento_resarcimento (
  id_adiantamento_resarcimento  NUMBER(10) PRIMARY KEY,
  id_adiantamento_fornecedor    NUMBER(10) NOT NULL,
  sequencial_titulo_receber     NUMBER(10) NOT NULL
);
CREATE INDEX korva_fin.ix_adiantamento_resarcimento ON korva_fin.adiantamento_resarcimento (id_adiantamento_fornecedor);

-- The occurrence kind that records, on an advance title, that what invoices did not take of
-- it was compensated otherwise.
ALTER TABLE korva_fin.parametros ADD (ocorrencia_adiantamento NUMBER(10));

-- Trip advances of the sales team: the payable title that paid the driver or salesman. Such
-- an advance is settled with the trip's expenses, not compensated against invoices.
CREATE TABLE korva_ven.adiantamento_viagem (
  id_adiantamento_viagem   NUMBER(10) PRIMARY KEY,
  sequencial_titulo_pagar  NUMBER(10) NOT NULL,
  data                     DATE,
  valor                    NUMBER(15,2) DEFAULT 0,
  descricao                VARCHAR2(100)
);
