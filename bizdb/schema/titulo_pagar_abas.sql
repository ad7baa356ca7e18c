-- What the title editor's tabs and sub-dialogs read and write besides the title itself:
-- occurrence kinds with a complement and who may use them, the employees' right to delete
-- occurrences, logistics occurrences, invoice attachments, the minimum term by commitment,
-- conversions, titles paid with advances, cancelled electronic payments and cancelled
-- settlements, the favoured party of a supplier's bank account.

-- COMPLEMENTO 1: the occurrence takes a complement (typed, a date, or taken from the title).
ALTER TABLE korva_fin.ocorrencia_pagar ADD (complemento NUMBER(1) DEFAULT 1);

-- An occurrence kind a user may not record (korva_fin.pkg_ocorrencia_pagar.permissao_usuario
-- gives 0 for a kind listed here with the user).
CREATE TABLE korva_fin.ocorrencia_pagar_restrita (
  id_ocorrencia_pagar  NUMBER(10) NOT NULL,
  usuario              VARCHAR2(30) NOT NULL,
  PRIMARY KEY (id_ocorrencia_pagar, usuario)
);

-- PERMITE_EXCLUIR_OCORRENCIA 1: the employee may delete occurrences of payable titles.
ALTER TABLE korva_rh.funcionario ADD (permite_excluir_ocorrencia NUMBER(1) DEFAULT 0);

-- ORIGEM 'A' and SEQUENCIAL_NOTA_ENTRADA: an occurrence written by an invoice's due-date rule.
ALTER TABLE korva_fin.historico_ocorrencia ADD (origem VARCHAR2(1), sequencial_nota_entrada NUMBER(10));

-- Logistics occurrences that recorded an occurrence of a payable title; such an occurrence is
-- deleted through the logistics window only.
CREATE TABLE korva_fin.ocorrencia_logistica (
  id_ocorrencia_logistica  NUMBER(10) PRIMARY KEY,
  id_historico_ocorrencia  NUMBER(10),
  descricao                VARCHAR2(100)
);

-- Files attached to an incoming invoice; ARQUIVO holds the file's bytes.
CREATE TABLE korva_mat.nota_entrada_anexos (
  id_nota_entrada_anexos   NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada  NUMBER(10) NOT NULL,
  descricao                VARCHAR2(250),
  nome_arquivo             VARCHAR2(255) NOT NULL,
  arquivo                  BLOB
);
CREATE INDEX korva_mat.ix_nota_entrada_anexos ON korva_mat.nota_entrada_anexos (sequencial_nota_entrada);
CREATE SEQUENCE korva_mat.sq_nota_entrada_anexos;

-- The shortest term (days from emission to due date) of a title charged to a commitment.
CREATE TABLE korva_fin.parametros_empenho (
  codigo_empresa          NUMBER(5) NOT NULL,
  codigo_empenho          VARCHAR2(20) NOT NULL,
  dias_minimo_vencimento  NUMBER(5) DEFAULT 0,
  PRIMARY KEY (codigo_empresa, codigo_empenho)
);

-- Conversions: origin titles replaced by destination titles (a renegotiation).
CREATE TABLE korva_fin.conversao_pagar (
  sequencial_conversao  NUMBER(10) PRIMARY KEY,
  data                  DATE NOT NULL,
  valor                 NUMBER(15,2) NOT NULL,
  usuario               VARCHAR2(30)
);
CREATE TABLE korva_fin.item_conversao_pagar (
  id_item_conversao_pagar    NUMBER(10) PRIMARY KEY,
  sequencial_conversao       NUMBER(10) NOT NULL,
  sequencial_titulo_origem   NUMBER(10),
  sequencial_titulo_destino  NUMBER(10),
  valor                      NUMBER(15,2) DEFAULT 0
);
CREATE INDEX korva_fin.ix_item_conversao_origem ON korva_fin.item_conversao_pagar (sequencial_titulo_origem);
CREATE INDEX korva_fin.ix_item_conversao_destino ON korva_fin.item_conversao_pagar (sequencial_titulo_destino);

-- Settlements of a title paid (partly) with an advance title.
CREATE TABLE korva_fin.pagamento_tit_com_adiantamento (
  id_pagamento_tit_com_adiantamento  NUMBER(10) PRIMARY KEY,
  sequencial_titulo_pagar            NUMBER(10) NOT NULL,
  sequencial_titulo_adiantamento     NUMBER(10) NOT NULL,
  data_baixa                         DATE NOT NULL,
  valor_pago                         NUMBER(15,2) NOT NULL
);

-- Electronic payments of a title that were cancelled (RETORNO E sent, O ok, R rejected,
-- F finished, at the time of the cancellation).
CREATE TABLE korva_fin.historico_cancelamento_pagfor (
  id_historico_cancelamento_pagfor  NUMBER(10) PRIMARY KEY,
  sequencial_titulo_pagar           NUMBER(10) NOT NULL,
  numero_pagamento                  NUMBER(10),
  data_pagamento                    DATE,
  modalidade_pagamento              VARCHAR2(5),
  retorno                           VARCHAR2(1),
  data_baixa                        DATE,
  usuario                           VARCHAR2(30),
  data                              DATE
);

-- Cancelled settlements of titles (TIPO 'P' payable, 'R' receivable; ID_DOCUMENTO the title).
CREATE TABLE korva_fin.historico_cancelamento_liquida (
  id_historico_cancelamento_liquida  NUMBER(10) PRIMARY KEY,
  tipo                               VARCHAR2(1) NOT NULL,
  id_documento                       NUMBER(10) NOT NULL,
  data                               DATE,
  usuario                            VARCHAR2(30),
  valor                              NUMBER(15,2),
  data_criacao                       DATE
);

-- A supplier's bank account may be registered for a favoured party (another supplier's
-- entity) that receives the payments of the owner's titles.
ALTER TABLE korva_fin.conta_corrente_entidade ADD (id_entidade_favorecido NUMBER(10), tipo_pessoa_favorecido VARCHAR2(1));

-- The payment of a title through one of its payment instructions.
ALTER TABLE korva_fin.pagamento_titulo ADD (id_titulo_pagar_modalidade NUMBER(10), usuario VARCHAR2(30), data_criacao DATE,
  codigo_tipo_baixa NUMBER(5), observacao VARCHAR2(255));

-- Edit masks of CNPJ and CPF numbers shown by the windows (null: shown as stored).
ALTER TABLE korva.config_korva ADD (mascara_cnpj VARCHAR2(30), mascara_cpf VARCHAR2(30));

-- Payment receipts: IMPRIME_RECIBO_PAGAR names the layout (LAYOUT_B to LAYOUT_F; anything
-- else prints one receipt per title); the addresses and phones they print.
ALTER TABLE korva.config_korva ADD (imprime_recibo_pagar VARCHAR2(20));
ALTER TABLE korva_mat.fornecedor ADD (endereco VARCHAR2(100), numero VARCHAR2(10), cidade VARCHAR2(60), fone VARCHAR2(20));
ALTER TABLE korva_fis.empresa ADD (endereco VARCHAR2(100), numero VARCHAR2(10), cep VARCHAR2(9), fone VARCHAR2(20));

-- Kinds of settlement; PAGAR 1 for payable titles; TIPO 'B' settlement, 'C' cheque, 'D' debit.
CREATE TABLE korva_fin.tipo_baixa (
  codigo_tipo_baixa  NUMBER(5) PRIMARY KEY,
  descricao          VARCHAR2(60) NOT NULL,
  pagar              NUMBER(1) DEFAULT 1,
  tipo               VARCHAR2(1)
);
ALTER TABLE korva_fin.pagamento_titulo ADD (codigo_banco NUMBER(5));
