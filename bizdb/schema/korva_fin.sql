-- Schema KORVA_FIN: finance; here the boleto homologation per collection species and account.

CREATE TABLE korva_fin.homologacao_boleto (
  id_especie_cobranca       NUMBER(10) NOT NULL,
  sequencial_conta_corrente NUMBER(10) NOT NULL,
  versao_patch              VARCHAR2(20),
  homologado                NUMBER(1),
  chave_boleto              VARCHAR2(4000),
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

-- Postal codes and cities (IBGE code): the state of a rural property comes through its
-- postal code; freight origin and destination are cities.
CREATE TABLE korva_fin.cidade (
  codigo_cidade  NUMBER(10) PRIMARY KEY,
  nome           VARCHAR2(60) NOT NULL,
  uf             VARCHAR2(2) NOT NULL,
  codigo_ibge    NUMBER(7)
);

CREATE TABLE korva_fin.cep (
  cep            VARCHAR2(8) PRIMARY KEY,
  codigo_cidade  NUMBER(10) NOT NULL,
  logradouro     VARCHAR2(100)
);

-- Expense contracts with their suppliers; their instalments are payable titles.
CREATE TABLE korva_fin.contrato (
  id_contrato        NUMBER(10) PRIMARY KEY,
  codigo_empresa     NUMBER(5),
  codigo_fornecedor  NUMBER(10),
  descricao          VARCHAR2(200) NOT NULL,
  tipo_contrato      NUMBER(5)
);

-- Accounts-payable titles; SEQUENCIAL_NOTA_ENTRADA ties a title to the invoice it settles.
CREATE TABLE korva_fin.titulo_pagar (
  sequencial_titulo_pagar  NUMBER(10) PRIMARY KEY,
  codigo_empresa           NUMBER(5),
  codigo_fornecedor        NUMBER(10),
  sequencial_nota_entrada  NUMBER(10),
  id_contrato              NUMBER(10),
  numero_titulo            VARCHAR2(30),
  data_emissao             DATE,
  data_vencimento          DATE,
  valor                    NUMBER(15,2),
  data_baixa               DATE
);
CREATE INDEX korva_fin.ix_titulo_pagar_contrato ON korva_fin.titulo_pagar (id_contrato);
CREATE INDEX korva_fin.ix_titulo_pagar_nota ON korva_fin.titulo_pagar (sequencial_nota_entrada);

CREATE SEQUENCE korva_fin.sq_titulo_pagar;
