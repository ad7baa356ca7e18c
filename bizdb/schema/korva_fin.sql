-- Schema KORVA_FIN: finance; here the boleto homologation per collection species and account.

CREATE TABLE korva_fin.homologacao_boleto (
  id_especie_cobranca       NUMBER(10) NOT NULL,
  sequencial_conta_corrente NUMBER(10) NOT NULL,
  versao_patch              VARCHAR2(20),
  homologado                NUMBER(1),
  chave_boleto              VARCHAR2(100),
  PRIMARY KEY (id_especie_cobranca, sequencial_conta_corrente)
);

-- Clients (issuers of return invoices).
CREATE TABLE korva_fin.cliente (
  codigo_cliente     NUMBER(10) PRIMARY KEY,
  razao_social       VARCHAR2(100) NOT NULL,
  cgc                VARCHAR2(18),
  uf                 VARCHAR2(2),
  id_entidade        NUMBER(10),
  consumidor_final   NUMBER(1) DEFAULT 0
);

-- Currency and correction indices of the amounts (1 Real).
CREATE TABLE korva_fin.indice (
  codigo_indice  NUMBER(5) PRIMARY KEY,
  descricao      VARCHAR2(60) NOT NULL
);
