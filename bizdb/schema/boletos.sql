-- Boletos of the receivable titles of outgoing invoices: the banks' and accounts' boleto
-- settings, agencies, wallets and collection species, the receivable titles with their
-- relations to invoices and orders, the stored boletos, the collection instructions, the
-- homologation history and divergences of an account's boleto settings.
-- Agencies, accounts and beneficiary codes are text: their leading zeros belong to them.

-- (The bank register adds the banks' page, correspondent flag, numbering type and document
-- number kind, and the agency and account tables with their keys.)
ALTER TABLE korva_fin.banco ADD (
  local_pagamento            VARCHAR2(200),
  observacao_boleto          VARCHAR2(2000),
  numero_boleto              NUMBER(20) DEFAULT 0,
  codigo_empresa_banco       VARCHAR2(20),
  digito_empresa_banco       VARCHAR2(2),
  sequencial_conta_corrente  NUMBER(10),
  html_boleto_cobrebemx      CLOB
);

ALTER TABLE korva_fin.agencia ADD (digito VARCHAR2(2));

-- A current account of the company with its boleto settings. NUMERO_BOLETO is the last own
-- number given out when the bank numbers per account (banco.tipo_numeracao_boleto 'C');
-- NOSSO_NUMERO_INI/FIM is the range the bank handed out.
ALTER TABLE korva_fin.conta_corrente ADD (
  codigo_empresa                  NUMBER(5),
  digito                          VARCHAR2(2),
  tipo_conta                      VARCHAR2(2),
  posto_agencia                   VARCHAR2(5),
  codigo_cedente                  VARCHAR2(20),
  digito_cedente                  VARCHAR2(2),
  codigo_empresa_banco            VARCHAR2(20),
  identificacao_empresa_cobranca  VARCHAR2(20),
  uso_banco_cobranca              VARCHAR2(20),
  imprime_digito_verificador      NUMBER(1) DEFAULT 1,
  nosso_numero_regra_padrao       NUMBER(1) DEFAULT 1,
  aceite_cobranca                 VARCHAR2(1) DEFAULT 'N',
  cip                             VARCHAR2(3),
  boleto_responsabilidade         VARCHAR2(1),
  codigo_convenio_pagamento       VARCHAR2(20),
  linha_digitavel_recib_pagador   NUMBER(1) DEFAULT 0,
  utiliza_cobrebemx               NUMBER(1) DEFAULT 0,
  nosso_numero_ini                NUMBER(20),
  nosso_numero_fim                NUMBER(20),
  numero_boleto                   NUMBER(20) DEFAULT 0,
  prefixo_boleto                  VARCHAR2(20),
  quantidade_resta_msg            NUMBER(10) DEFAULT 0,
  flag_mensagem                   NUMBER(1) DEFAULT 0,
  utiliza_observacao_boleto       NUMBER(1) DEFAULT 0,
  observacao_boleto               VARCHAR2(2000),
  gerar_obs_padrao_variaveis      NUMBER(1) DEFAULT 0,
  nome_cedente                    VARCHAR2(100),
  imprime_endereco_cedente        NUMBER(1) DEFAULT 0,
  endereco_cedente                VARCHAR2(200),
  complemento_cedente             VARCHAR2(60),
  imprime_sacador_avalista        NUMBER(1) DEFAULT 0,
  sacador_avalista                VARCHAR2(100),
  sacador_avalista_cnpj           VARCHAR2(18),
  nome_beneficiario               VARCHAR2(100),
  tipo_remessa                    VARCHAR2(2),
  operacao_daycoval               VARCHAR2(20),
  codigo_cedente_daycoval         VARCHAR2(20),
  digito_cedente_daycoval         VARCHAR2(2)
);
CREATE SEQUENCE korva_fin.sq_conta_corrente START WITH 100;

-- Collection parameters kept per account apart from it: bank 707's operation and beneficiary
-- code, read by the boleto text of the document manager's invoice tabs.
CREATE TABLE korva_fin.parametros_cobranca (
  sequencial_conta_corrente  NUMBER(10) PRIMARY KEY,
  operacao_daycoval          VARCHAR2(20),
  codigo_cedente_daycoval    VARCHAR2(20),
  digito_cedente_daycoval    VARCHAR2(2)
);

CREATE TABLE korva_fin.carteira (
  codigo_carteira         NUMBER(10) PRIMARY KEY,
  carteira                VARCHAR2(5) NOT NULL,
  carteira_impressao      VARCHAR2(10),
  dias_protesto           NUMBER(5) DEFAULT 0,
  tipo_cobranca_carteira  NUMBER(1)
);

-- Collection species of receivable titles; TIPO 'CO' are the ones collected by boleto.
CREATE TABLE korva_fin.especie_cobranca (
  id_especie_cobranca           NUMBER(10) PRIMARY KEY,
  descricao                     VARCHAR2(60) NOT NULL,
  tipo                          VARCHAR2(2),
  codigo_carteira               NUMBER(10),
  impressao_vencimento_fat      VARCHAR2(1),
  multa                         NUMBER(15,2) DEFAULT 0,
  especie_boleto                VARCHAR2(5),
  tipo_identificador_boleto     NUMBER(2),
  cobranca_registrada           NUMBER(1),
  nao_emite_boleto_faturamento  NUMBER(1) DEFAULT 0
);

-- Receivable titles. NUMERO_TITULO_BANCO is the own number (nosso número) of its boleto.
CREATE TABLE korva_fin.titulo_receber (
  sequencial_titulo_receber    NUMBER(10) PRIMARY KEY,
  codigo_empresa               NUMBER(5) NOT NULL,
  codigo_cliente               NUMBER(10) NOT NULL,
  codigo_representante         NUMBER(10),
  numero_titulo                VARCHAR2(30),
  parcela                      VARCHAR2(3),
  numero_titulo_banco          VARCHAR2(30),
  data_emissao                 DATE,
  data_vencimento              DATE,
  data_vencimento_original     DATE,
  valor                        NUMBER(15,2) NOT NULL,
  desconto                     NUMBER(15,4) DEFAULT 0,
  data_desconto                DATE,
  multa                        NUMBER(15,4) DEFAULT 0,
  mora_diaria                  NUMBER(15,4) DEFAULT 0,
  percentual_mora_diaria       NUMBER(15,4) DEFAULT 0,
  codigo_banco                 NUMBER(5),
  sequencial_conta_corrente    NUMBER(10),
  id_especie_cobranca          NUMBER(10),
  codigo_indice                NUMBER(5),
  data_baixa                   DATE,
  linha_digitavel_boleto       VARCHAR2(60),
  id_integracao_plugboleto     VARCHAR2(60),
  tipo_remessa                 VARCHAR2(2),
  supplier_codigo_autorizacao  VARCHAR2(30)
);
CREATE SEQUENCE korva_fin.sq_titulo_receber START WITH 1000;

CREATE TABLE korva_fin.relacionamento_titulo_receber (
  sequencial_titulo_receber  NUMBER(10) NOT NULL,
  sequencial_nota_saida      NUMBER(10),
  sequencial_pedido          NUMBER(10)
);
CREATE INDEX korva_fin.ix_relac_titulo_receber ON korva_fin.relacionamento_titulo_receber (sequencial_titulo_receber);

-- The boletos stored for a title; the newest (DATA_CRIACAO) is the current one.
CREATE TABLE korva_fin.titulo_receber_boleto (
  id_titulo_receber_boleto   NUMBER(10) PRIMARY KEY,
  sequencial_titulo_receber  NUMBER(10) NOT NULL,
  nome_arquivo               VARCHAR2(200),
  boleto_impresso            BLOB,
  usuario_criacao            VARCHAR2(30),
  data_criacao               DATE,
  origem                     VARCHAR2(1),
  valor_boleto               NUMBER(15,2),
  linha_instrucao_1          VARCHAR2(70),
  linha_instrucao_2          VARCHAR2(70),
  linha_instrucao_3          VARCHAR2(70),
  linha_instrucao_4          VARCHAR2(70),
  linha_instrucao_5          VARCHAR2(70),
  linha_instrucao_6          VARCHAR2(70),
  linha_instrucao_7          VARCHAR2(70),
  linha_instrucao_8          VARCHAR2(70),
  local_pagamento            VARCHAR2(70),
  linha_digitavel            VARCHAR2(60),
  mensagem_completa          VARCHAR2(4000),
  justificativa              VARCHAR2(400)
);
CREATE SEQUENCE korva_fin.sq_titulo_receber_boleto;
CREATE INDEX korva_fin.ix_titulo_receber_boleto ON korva_fin.titulo_receber_boleto (sequencial_titulo_receber);

-- Collection instructions. CAMPO_MODIFICACAO 'A' with TIPO_COMPLEMENTO 'N' is a rebate (or, with
-- TIPO_MODIFICACAO 'S', a deduction from it) whose amount is the title instruction's complement.
CREATE TABLE korva_fin.instrucao_cobranca (
  codigo_instrucao   NUMBER(5) PRIMARY KEY,
  descricao          VARCHAR2(100) NOT NULL,
  campo_modificacao  VARCHAR2(1),
  tipo_complemento   VARCHAR2(1),
  tipo_modificacao   VARCHAR2(1)
);
CREATE TABLE korva_fin.instrucao_titulo (
  sequencial_titulo_receber  NUMBER(10) NOT NULL,
  codigo_instrucao           NUMBER(5) NOT NULL,
  complemento                VARCHAR2(60)
);
CREATE TABLE korva_fin.instrucao_banco (
  codigo_banco      NUMBER(5) NOT NULL,
  codigo_instrucao  NUMBER(5) NOT NULL,
  nao_enviar        NUMBER(1) DEFAULT 0
);

-- Homologation of an account's boleto settings: the key is the enciphered snapshot of the
-- settings recorded while the homologation runs.
ALTER TABLE korva_fin.homologacao_boleto ADD (
  id_homologacao_boleto  NUMBER(10),
  data_chave_boleto      DATE,
  usuario_chave_boleto   VARCHAR2(30),
  versao_chave_boleto    NUMBER(5)
);
CREATE SEQUENCE korva_fin.sq_homologacao_boleto START WITH 10;

CREATE TABLE korva_fin.historico_homologacao (
  id_historico_homologacao   NUMBER(10) PRIMARY KEY,
  sequencial_conta_corrente  NUMBER(10),
  id_especie_cobranca        NUMBER(10),
  tipo                       VARCHAR2(1),
  sequencial_titulo_receber  NUMBER(10),
  usuario                    VARCHAR2(30),
  data                       DATE
);
CREATE SEQUENCE korva_fin.sq_historico_homologacao;

CREATE TABLE korva_fin.divergencia_homologacao_boleto (
  sequencial_conta_corrente  NUMBER(10),
  id_especie_cobranca        NUMBER(10),
  sequencial_titulo_receber  NUMBER(10),
  campo_alterado             VARCHAR2(100),
  valor_antigo               VARCHAR2(4000),
  valor_novo                 VARCHAR2(4000)
);

-- Company settings of the boletos.
ALTER TABLE korva_fin.parametros ADD (
  imprime_comprovante_entrega  NUMBER(1) DEFAULT 0,
  caminho_imagens_cobrebemx    VARCHAR2(200),
  enviar_email_boleto          NUMBER(1) DEFAULT 0,
  id_auto_texto                NUMBER(10)
);
ALTER TABLE korva_ven.parametros ADD (
  valor_minimo_boleto         NUMBER(15,2) DEFAULT 0,
  taxa_adicional              NUMBER(15,2) DEFAULT 0,
  desconto_abatimento_boleto  NUMBER(1) DEFAULT 0
);
ALTER TABLE korva_rh.funcionario ADD (modo_emissao_documento_edoc VARCHAR2(1));
-- (The company's street and postal code, and the client's street, district and city, come
-- with the payment receipts and the connectors.)
ALTER TABLE korva_fis.empresa ADD (
  bairro             VARCHAR2(60),
  email_financeiro   VARCHAR2(200)
);
ALTER TABLE korva_fin.cliente ADD (
  tipo_pessoa           VARCHAR2(1) DEFAULT 'J',
  cep                   VARCHAR2(9),
  endereco_cobranca     VARCHAR2(100),
  bairro_cobranca       VARCHAR2(60),
  cep_cobranca          VARCHAR2(9),
  cidade_cobranca       VARCHAR2(60),
  uf_cobranca           VARCHAR2(2),
  codigo_representante  NUMBER(10),
  inscricao_estadual    VARCHAR2(20)
);
ALTER TABLE korva_mat.nota_saida ADD (situacao_aprovacao VARCHAR2(1));
-- How the boletos compute interest ('METODO_C': MORA_DIARIA is a percentage of the value a day)
-- and the fine ('METODO_A': MULTA is a percentage).
ALTER TABLE korva.config_korva ADD (calculo_mora VARCHAR2(20), calculo_multa VARCHAR2(20));
