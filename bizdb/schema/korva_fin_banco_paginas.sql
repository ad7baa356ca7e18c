-- The bank register's cheque layout and statement history codes, and the numbering of the
-- barcode types and their field layout (korva_fin_pagamento.sql holds those tables).

-- Where each field of a cheque prints on the bank's form (text-printer lines and columns);
-- the _CHEQUE2/_CHEQUE3 columns place the second and third cheque of a sheet.
ALTER TABLE korva_fin.banco ADD (
  digito_impressora_cheque   NUMBER(5) DEFAULT 0,
  linha_valor                NUMBER(5) DEFAULT 0,
  coluna_valor               NUMBER(5) DEFAULT 0,
  linha_extenso1             NUMBER(5) DEFAULT 0,
  coluna_extenso1            NUMBER(5) DEFAULT 0,
  linha_extenso2             NUMBER(5) DEFAULT 0,
  coluna_extenso2            NUMBER(5) DEFAULT 0,
  linha_nominal              NUMBER(5) DEFAULT 0,
  coluna_nominal             NUMBER(5) DEFAULT 0,
  linha_data                 NUMBER(5) DEFAULT 0,
  coluna_data                NUMBER(5) DEFAULT 0,
  linha_ano                  NUMBER(5) DEFAULT 0,
  coluna_ano                 NUMBER(5) DEFAULT 0,
  linha_vencimento           NUMBER(5) DEFAULT 0,
  coluna_vencimento          NUMBER(5) DEFAULT 0,
  coluna_valor_cheque2       NUMBER(5) DEFAULT 0,
  coluna_extenso1_cheque2    NUMBER(5) DEFAULT 0,
  coluna_extenso2_cheque2    NUMBER(5) DEFAULT 0,
  coluna_nominal_cheque2     NUMBER(5) DEFAULT 0,
  coluna_data_cheque2        NUMBER(5) DEFAULT 0,
  coluna_ano_cheque2         NUMBER(5) DEFAULT 0,
  coluna_valor_cheque3       NUMBER(5) DEFAULT 0,
  coluna_extenso1_cheque3    NUMBER(5) DEFAULT 0,
  coluna_extenso2_cheque3    NUMBER(5) DEFAULT 0,
  coluna_nominal_cheque3     NUMBER(5) DEFAULT 0,
  coluna_data_cheque3        NUMBER(5) DEFAULT 0,
  coluna_ano_cheque3         NUMBER(5) DEFAULT 0);

CREATE SEQUENCE korva_fin.sq_tipo_codbar START WITH 100;
CREATE SEQUENCE korva_fin.sq_config_boleto START WITH 1000;

-- Kinds of bank movement: TIPO 'C' credit, 'D' debit.
CREATE TABLE korva_fin.especie_movimento (
  codigo_especie_movimento  NUMBER(5) PRIMARY KEY,
  descricao                 VARCHAR2(60) NOT NULL,
  tipo                      VARCHAR2(1) NOT NULL CHECK (tipo IN ('C', 'D'))
);

-- Bank-history codes of the bank movements, each of one movement kind.
CREATE TABLE korva_fin.historico_bancario (
  codigo_historico_bancario  NUMBER(10) PRIMARY KEY,
  descricao                  VARCHAR2(100) NOT NULL,
  codigo_especie_movimento   NUMBER(5) NOT NULL
);

-- A bank's statement text and the bank-history codes a statement line with that text stands
-- for (credit and debit). FORMA_BUSCA_HIST_BANCARIO: 0 the exact text, 1 a text starting so.
CREATE TABLE korva_fin.historico_conciliacao_extrato (
  id_histor_conciliacao_extrato  NUMBER(10) PRIMARY KEY,
  codigo_banco                   NUMBER(5) NOT NULL,
  historico_correspondente       VARCHAR2(100) NOT NULL,
  codigo_historico_bancario      NUMBER(10),
  codigo_historico_bancario_deb  NUMBER(10),
  atualiza_extrato               NUMBER(1) DEFAULT 1,
  forma_busca_hist_bancario      NUMBER(1) DEFAULT 0
);
CREATE INDEX korva_fin.ix_histor_conciliacao_extrato ON korva_fin.historico_conciliacao_extrato (codigo_banco);
CREATE SEQUENCE korva_fin.sq_histor_conciliacao_extrato START WITH 100;

-- The columns of the business tables, by owner and table, as the data dictionary lists them
-- (the field editor of the boleto layout offers and checks the columns of
-- korva_fin.titulo_pagar_modalidade through it).
CREATE VIEW all_tab_columns AS
  SELECT UPPER(SUBSTR(m.name, 1, INSTR(m.name, '.') - 1)) owner, UPPER(SUBSTR(m.name, INSTR(m.name, '.') + 1)) table_name,
         UPPER(p.name) column_name, p.cid + 1 column_id
    FROM sqlite_master m, pragma_table_info(m.name) p
   WHERE m.type = 'table' AND INSTR(m.name, '.') > 0;
