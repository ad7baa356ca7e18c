-- Accounts payable: the full payable title, its species, currency quotes, cost distribution,
-- visas and approvals, payments, occurrences, attachments, exchange contracts and the
-- finance parameters of each company.

-- The national currency of the installation (an index of korva_fin.indice);
-- APROVACAO_PAGAMENTO 1: titles are visaed and approved before payment.
ALTER TABLE korva.config_korva ADD (moeda_nacional NUMBER(5), aprovacao_pagamento NUMBER(1) DEFAULT 0);

ALTER TABLE korva_fin.indice ADD (mascara VARCHAR2(30), cifra VARCHAR2(5));

-- Quotes of an index by day; the value of an index on a date is its latest quote on or
-- before that date (korva_fin.valor_indice).
CREATE TABLE korva_fin.indice_valor (
  codigo_indice  NUMBER(5) NOT NULL,
  data           DATE NOT NULL,
  valor          NUMBER(15,6) NOT NULL,
  PRIMARY KEY (codigo_indice, data)
);

-- Species of payable titles (duplicata, boleto, advance, ...); OBRIGATORIO_RATEIO_CUSTO_PAGAR 1:
-- the cost distribution of a title of the species must add up to its value.
CREATE TABLE korva_fin.especie_titulo (
  sequencial_especie_titulo  NUMBER(10) PRIMARY KEY,
  codigo_especie             VARCHAR2(10) NOT NULL,
  descricao                  VARCHAR2(60) NOT NULL,
  adiantamento               NUMBER(1) DEFAULT 0,
  obrigatorio_rateio_custo_pagar NUMBER(1) DEFAULT 0
);

-- Species a user may see in the title list.
CREATE TABLE korva_fin.especie_titulo_usuario (
  id_especie_titulo  NUMBER(10) NOT NULL,
  usuario            VARCHAR2(30) NOT NULL,
  PRIMARY KEY (id_especie_titulo, usuario)
);

-- Finance parameters per company: ALTERA_TITULO_PAGAR 1 lets a visaed or approved title be
-- changed; CODIGO_EMPRESA_LOCAL_TIT_PAGAR is the default collecting place of new titles;
-- DIAS_VENCIMENTO_FUTURO_PAGAR limits the days between emission and due date of a title
-- with cost rows (0: no limit).
CREATE TABLE korva_fin.parametros (
  codigo_empresa                  NUMBER(5) PRIMARY KEY,
  altera_titulo_pagar             NUMBER(1) DEFAULT 0,
  codigo_empresa_local_tit_pagar  NUMBER(5),
  dias_vencimento_futuro_pagar    NUMBER(5) DEFAULT 0
);

ALTER TABLE korva_fin.titulo_pagar ADD (
  codigo_objeto_custo           NUMBER(10),
  codigo_empenho                VARCHAR2(20),
  data_vencimento_original      DATE,
  multa                         NUMBER(15,2) DEFAULT 0,
  mora_diaria                   NUMBER(15,2) DEFAULT 0,
  desconto                      NUMBER(15,2) DEFAULT 0,
  data_desconto                 DATE,
  valor_pago                    NUMBER(15,2),
  sequencial_especie_titulo     NUMBER(10),
  origem                        VARCHAR2(1),
  justificativa                 VARCHAR2(255),
  usuario_baixa                 VARCHAR2(30),
  abatimento                    NUMBER(15,2) DEFAULT 0,
  despesas                      NUMBER(15,2) DEFAULT 0,
  codigo_indice                 NUMBER(5),
  numero_titulo_banco           VARCHAR2(30),
  codigo_tipo_baixa             NUMBER(5),
  numero_recno_dataflex         NUMBER(10),
  codigo_usuario                NUMBER(10),
  codigo_banco                  NUMBER(5),
  desconto_diario               NUMBER(15,2) DEFAULT 0,
  juros_multa                   NUMBER(15,2) DEFAULT 0,
  juros_mora                    NUMBER(15,2) DEFAULT 0,
  finalidade_cheque             VARCHAR2(100),
  observacao                    VARCHAR2(2000),
  finalidade_titulo             VARCHAR2(100),
  codigo_representante          NUMBER(10),
  codigo_cliente                NUMBER(10),
  pedido_cheque                 NUMBER(1) DEFAULT 0,
  codigo_banco_fornecedor       NUMBER(5),
  codigo_agencia_fornecedor     VARCHAR2(10),
  digito_agencia_fornecedor     VARCHAR2(2),
  conta_corrente_fornecedor     VARCHAR2(20),
  digito_conta_fornecedor       VARCHAR2(2),
  nosso_numero                  VARCHAR2(30),
  ano_nosso_numero              NUMBER(4),
  status_pagfor                 VARCHAR2(2),
  data_baixa_pagfor             DATE,
  carteira                      VARCHAR2(5),
  valor_documento               NUMBER(15,2) DEFAULT 0,
  fator_vencimento              NUMBER(5),
  modalidade_pagamento          VARCHAR2(5),
  campo_livre                   VARCHAR2(30),
  finalidade_doc                VARCHAR2(5),
  digito_codigo_barra           VARCHAR2(1),
  tipo_documento                VARCHAR2(5),
  usuario_aprovacao_pagto       VARCHAR2(30),
  data_aprovacao_pagto          DATE,
  instrucao                     VARCHAR2(200),
  valor_juros                   NUMBER(15,2) DEFAULT 0,
  situacao_aprovacao            VARCHAR2(1) DEFAULT 'N',
  documento                     VARCHAR2(30),
  usuario_criacao               VARCHAR2(30),
  codigo_empresa_local          NUMBER(5),
  tipo_conta                    VARCHAR2(1),
  usuario_redirecionamento      VARCHAR2(30),
  data_integracao               DATE,
  data_envio                    DATE,
  data_criacao                  DATE,
  razao_social_favorecido       VARCHAR2(100),
  tipo_pessoa_favorecido        VARCHAR2(1),
  cnpj_cpf_favorecido           VARCHAR2(18),
  valor_carteira                NUMBER(15,2),
  excluir_fluxo_caixa           NUMBER(1) DEFAULT 0,
  data_redirecionamento         DATE,
  taxa_boleto                   NUMBER(15,2),
  tipo_desconto                 VARCHAR2(1),
  data_fechamento_cambio        DATE,
  valor_fechamento_cambio       NUMBER(15,6) DEFAULT 0,
  compra_gado_aprovada          NUMBER(1),
  id_integracao_contabil        NUMBER(10),
  id_boletim_ocorrencia_dev     NUMBER(10),
  id_boletim_ocorrencia_gnre    NUMBER(10),
  sequencial_tributacao_entrada NUMBER(10),
  codigo_favorecido             NUMBER(10),
  id_cte_viagem                 NUMBER(10),
  titulo_icms_frete             NUMBER(1) DEFAULT 0,
  id_adiantamento_fornecedor    NUMBER(10),
  pagamento_antecipado_liberado NUMBER(1) DEFAULT 0,
  sequencial_romaneio           NUMBER(10),
  observacao_pagfor             VARCHAR2(255),
  id_conta_corrente_entidade    NUMBER(10));
CREATE INDEX korva_fin.ix_titulo_pagar_numero ON korva_fin.titulo_pagar (numero_titulo, codigo_empresa);

-- Cost distribution of a title: its value spread over cost objects and commitments.
CREATE TABLE korva_fin.custo_titulo_pagar (
  id_custo_titulo_pagar    NUMBER(10) PRIMARY KEY,
  sequencial_titulo_pagar  NUMBER(10) NOT NULL,
  codigo_objeto_custo      NUMBER(10),
  valor                    NUMBER(15,2) NOT NULL,
  codigo_empenho           VARCHAR2(20),
  origem                   VARCHAR2(1),
  id_historico             NUMBER(10)
);
CREATE INDEX korva_fin.ix_custo_titulo_pagar ON korva_fin.custo_titulo_pagar (sequencial_titulo_pagar);
CREATE SEQUENCE korva_fin.sq_custo_titulo_pagar;

-- Visas (TIPO 'V') and approvals (TIPO 'A') of a title.
CREATE TABLE korva_fin.titulo_pagar_aprovacao (
  id_titulo_pagar_aprovacao  NUMBER(10) PRIMARY KEY,
  sequencial_titulo_pagar    NUMBER(10) NOT NULL,
  tipo                       VARCHAR2(1) NOT NULL,
  usuario                    VARCHAR2(30) NOT NULL,
  data                       DATE NOT NULL
);
CREATE INDEX korva_fin.ix_titulo_pagar_aprovacao ON korva_fin.titulo_pagar_aprovacao (sequencial_titulo_pagar);
CREATE SEQUENCE korva_fin.sq_titulo_pagar_aprovacao;

-- Payments of a title, in the title's currency; the liquidated value is their sum.
CREATE TABLE korva_fin.pagamento_titulo (
  id_pagamento_titulo      NUMBER(10) PRIMARY KEY,
  sequencial_titulo_pagar  NUMBER(10) NOT NULL,
  data_pagamento           DATE NOT NULL,
  valor                    NUMBER(15,2) NOT NULL,
  juros                    NUMBER(15,2) DEFAULT 0,
  desconto                 NUMBER(15,2) DEFAULT 0,
  sequencial_movimento     NUMBER(10),
  documento                VARCHAR2(30)
);
CREATE INDEX korva_fin.ix_pagamento_titulo ON korva_fin.pagamento_titulo (sequencial_titulo_pagar);
CREATE SEQUENCE korva_fin.sq_pagamento_titulo;

-- Occurrence types of payable titles. ATUALIZA_TITULO 1: recording the occurrence changes the
-- title; CAMPO_MODIFICACAO names the field ('A' abatement, 'V' due date, ...),
-- TIPO_COMPLEMENTO the kind of the complement ('N' number, 'D' date, 'T' text) and
-- TIPO_MODIFICACAO how it changes ('A' adds up, 'S' replaces).
CREATE TABLE korva_fin.ocorrencia_pagar (
  id_ocorrencia_pagar  NUMBER(10) PRIMARY KEY,
  descricao            VARCHAR2(60) NOT NULL,
  campo_modificacao    VARCHAR2(1),
  tipo_complemento     VARCHAR2(1),
  tipo_modificacao     VARCHAR2(1),
  atualiza_titulo      NUMBER(1) DEFAULT 0
);

-- Occurrence history of a title; COMPLEMENTO holds the occurrence's value as text.
CREATE TABLE korva_fin.historico_ocorrencia (
  id_historico_ocorrencia  NUMBER(10) PRIMARY KEY,
  id_ocorrencia_pagar      NUMBER(10) NOT NULL,
  sequencial_titulo_pagar  NUMBER(10) NOT NULL,
  data                     DATE NOT NULL,
  usuario                  VARCHAR2(30),
  complemento              VARCHAR2(100),
  observacao               VARCHAR2(1024),
  data_criacao             DATE
);
CREATE INDEX korva_fin.ix_historico_ocorrencia ON korva_fin.historico_ocorrencia (sequencial_titulo_pagar);
CREATE SEQUENCE korva_fin.sq_historico_ocorrencia;

-- Files attached to a title; ARQUIVO holds the file's bytes.
CREATE TABLE korva_fin.titulo_pagar_anexos (
  id_titulo_pagar_anexos   NUMBER(10) PRIMARY KEY,
  sequencial_titulo_pagar  NUMBER(10) NOT NULL,
  descricao                VARCHAR2(250),
  nome_arquivo             VARCHAR2(255) NOT NULL,
  arquivo                  BLOB
);
CREATE INDEX korva_fin.ix_titulo_pagar_anexos ON korva_fin.titulo_pagar_anexos (sequencial_titulo_pagar);
CREATE SEQUENCE korva_fin.sq_titulo_pagar_anexos;

-- Exchange contracts closing a foreign-currency title at a rate.
CREATE TABLE korva_fin.contrato_cambio (
  id_contrato_cambio       NUMBER(10) PRIMARY KEY,
  sequencial_titulo_pagar  NUMBER(10) NOT NULL,
  numero_contrato          VARCHAR2(30),
  valor_cambio             NUMBER(15,6) NOT NULL
);
CREATE INDEX korva_fin.ix_contrato_cambio ON korva_fin.contrato_cambio (sequencial_titulo_pagar);
