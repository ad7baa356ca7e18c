-- The bank register: a bank's web page, correspondent flag and electronic-payment file
-- settings; its agencies and current accounts (a boleto homologation on one of them locks
-- the bank's identity); the financial products it offers.
ALTER TABLE korva_fin.banco ADD (
  home_page                      VARCHAR2(100),
  banco_correspondente           NUMBER(1) DEFAULT 0,
  retorno_pagamento_eletronico   VARCHAR2(60),
  codigo_ispb                    VARCHAR2(8),
  versao_leiaute_arquivo_pagfor  VARCHAR2(3),
  densidade_gravacao_pagfor      VARCHAR2(5),
  numero_inicial_remessa_pagfor  NUMBER(5) DEFAULT 1,
  tipo_numeracao_boleto          VARCHAR2(1) DEFAULT 'B',
  numero_documento_boleto        VARCHAR2(1) DEFAULT 'T',
  quantidade_linhas              NUMBER(5) DEFAULT 0,
  largura                        NUMBER(5) DEFAULT 0,
  impressao_oitavos              NUMBER(5) DEFAULT 0,
  quantidade_cheques             NUMBER(5) DEFAULT 0,
  ano_quantidade_casas           NUMBER(1) DEFAULT 4,
  descricao_vencimento           VARCHAR2(30));

CREATE TABLE korva_fin.agencia (
  sequencial_agencia  NUMBER(10) PRIMARY KEY,
  codigo_banco        NUMBER(5) NOT NULL,
  codigo_agencia      VARCHAR2(10) NOT NULL,
  nome                VARCHAR2(60)
);

CREATE TABLE korva_fin.conta_corrente (
  sequencial_conta_corrente  NUMBER(10) PRIMARY KEY,
  sequencial_agencia         NUMBER(10) NOT NULL,
  numero_conta               VARCHAR2(20) NOT NULL,
  nome                       VARCHAR2(60),
  seq_conta_correspondente   NUMBER(10)
);

CREATE TABLE korva_fin.produto_financeiro (
  id_produto_financeiro  NUMBER(10) PRIMARY KEY,
  descricao              VARCHAR2(100) NOT NULL
);

CREATE TABLE korva_fin.banco_produto_financeiro (
  id_banco_produto_financeiro  NUMBER(10) PRIMARY KEY,
  id_produto_financeiro        NUMBER(10) NOT NULL,
  codigo_banco                 NUMBER(5) NOT NULL
);
CREATE SEQUENCE korva_fin.sq_banco_produto_financeiro;
