-- Schema KORVA_FIN: finance; here the boleto homologation per collection species and account.

CREATE TABLE korva_fin.homologacao_boleto (
  id_especie_cobranca       NUMBER(10) NOT NULL,
  sequencial_conta_corrente NUMBER(10) NOT NULL,
  versao_patch              VARCHAR2(20),
  homologado                NUMBER(1),
  chave_boleto              VARCHAR2(4000),
  -- Homologation of an account's boleto settings: the key is the enciphered snapshot of the
  -- settings recorded while the homologation runs.
  id_homologacao_boleto  NUMBER(10),
  data_chave_boleto      DATE,
  usuario_chave_boleto   VARCHAR2(30),
  versao_chave_boleto    NUMBER(5),
  PRIMARY KEY (id_especie_cobranca, sequencial_conta_corrente)
);

-- Clients (issuers of return invoices).
CREATE TABLE korva_fin.cliente (
  codigo_cliente     NUMBER(10) PRIMARY KEY,
  razao_social       VARCHAR2(100) NOT NULL,
  cgc                VARCHAR2(18),
  uf                 VARCHAR2(2),
  id_entidade        NUMBER(10),
  consumidor_final   NUMBER(1) DEFAULT 0,
  -- Clients: address, position, group (head office CNPJ) and traceability flag.
  endereco         VARCHAR2(100),
  numero           VARCHAR2(10),
  bairro           VARCHAR2(60),
  cidade           VARCHAR2(60),
  latitude         NUMBER(12,8),
  longitude        NUMBER(12,8),
  cgc_matriz       VARCHAR2(18),
  ativo_safe_trace NUMBER(1) DEFAULT 0,
  tipo_pessoa           VARCHAR2(1) DEFAULT 'J',
  cep                   VARCHAR2(9),
  endereco_cobranca     VARCHAR2(100),
  bairro_cobranca       VARCHAR2(60),
  cep_cobranca          VARCHAR2(9),
  cidade_cobranca       VARCHAR2(60),
  uf_cobranca           VARCHAR2(2),
  codigo_representante  NUMBER(10),
  inscricao_estadual    VARCHAR2(20),
  -- The trade name the print options' client search shows ("Fantasia").
  nome_fantazia VARCHAR2(60),
  -- The customer's telephone, on the forms whose sender is a customer record.
  fone VARCHAR2(20),
  fone_nfe VARCHAR2(20), codigo_pais_bacen NUMBER(5), nome_pais VARCHAR2(60),
  suframa VARCHAR2(20),
  -- The validity of the SUFRAMA registration, which the NF-e text export reads.
  validade_suframa DATE,
  -- The customer's credit-analysis type.
  id_tipo_analise_credito NUMBER(10),
  -- Whether the customer gets the shipping file of its invoices by e-mail, and in which layout.
  enviar_arquivo_expedicao_email NUMBER(1) DEFAULT 0,
  id_layout_arquivo_exp_rec      NUMBER(10),
  -- UTILIZA_MORA_DIARIA 1: the customer's boletos charge its own daily-interest percentage
  -- (PERCENTUAL_MORA_DIARIA) instead of its collection kind's.
  utiliza_mora_diaria    NUMBER(1) DEFAULT 0,
  percentual_mora_diaria NUMBER(15,4)
);

-- Currency and correction indices of the amounts (1 Real).
CREATE TABLE korva_fin.indice (
  codigo_indice  NUMBER(5) PRIMARY KEY,
  descricao      VARCHAR2(60) NOT NULL,
  mascara VARCHAR2(30), cifra VARCHAR2(5)
);

-- Postal codes and cities (IBGE code): the state of a rural property comes through its
-- postal code; freight origin and destination are cities.
CREATE TABLE korva_fin.cidade (
  codigo_cidade  NUMBER(10) PRIMARY KEY,
  nome           VARCHAR2(60) NOT NULL,
  uf             VARCHAR2(2) NOT NULL,
  codigo_ibge    NUMBER(7),
  latitude VARCHAR2(20), longitude VARCHAR2(20),
  -- The city's key and name as the incoming-invoice forms' statements name them, and its key
  -- and IBGE code as the traceability and trip statements read them (computed from
  -- codigo_cidade, nome and codigo_ibge, never written).
  id_cidade      NUMBER(10) GENERATED ALWAYS AS (codigo_cidade) VIRTUAL,
  descricao      VARCHAR2(60) GENERATED ALWAYS AS (nome) VIRTUAL,
  codigo         NUMBER(10) GENERATED ALWAYS AS (codigo_cidade) VIRTUAL,
  codigo_municipio_ibge NUMBER(7) GENERATED ALWAYS AS (codigo_ibge) VIRTUAL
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
  tipo_contrato      NUMBER(5),
  -- What the contract search of the title editor lists.
  data_emissao DATE, data_vencimento DATE, valor NUMBER(15,2)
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
  data_baixa               DATE,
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
  id_conta_corrente_entidade    NUMBER(10)
);

CREATE INDEX korva_fin.ix_titulo_pagar_contrato ON korva_fin.titulo_pagar (id_contrato);

CREATE INDEX korva_fin.ix_titulo_pagar_nota ON korva_fin.titulo_pagar (sequencial_nota_entrada);

CREATE SEQUENCE korva_fin.sq_titulo_pagar;

-- ============================================================ korva_fin_pagamento
-- Electronic payment of payable titles: the banks, the payment instructions of a title, the
-- barcode types and their field layout, the per-bank lists of launch forms and purposes,
-- the current accounts of entities, the INSS payment codes and the workstation's barcode
-- reader. Agencies and accounts are text: their leading zeros belong to them.

-- Banks; REMESSA_PAGAMENTO_ELETRONICO is set for the banks the company sends payment files to,
-- LEIAUTE_PAGFOR names the file layout ("CNAB 240" makes Bradesco use its CNAB 240 tab).
CREATE TABLE korva_fin.banco (
  codigo_banco                  NUMBER(5) PRIMARY KEY,
  nome                          VARCHAR2(60) NOT NULL,
  leiaute_pagfor                VARCHAR2(20),
  remessa_pagamento_eletronico  NUMBER(1),
  -- The bank register: a bank's web page, correspondent flag and electronic-payment file
  -- settings; its agencies and current accounts (a boleto homologation on one of them locks
  -- the bank's identity); the financial products it offers.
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
  descricao_vencimento           VARCHAR2(30),
  -- (The bank register adds the banks' page, correspondent flag, numbering type and document
  -- number kind, and the agency and account tables with their keys.)
  local_pagamento            VARCHAR2(200),
  observacao_boleto          VARCHAR2(2000),
  numero_boleto              NUMBER(20) DEFAULT 0,
  codigo_empresa_banco       VARCHAR2(20),
  digito_empresa_banco       VARCHAR2(2),
  sequencial_conta_corrente  NUMBER(10),
  html_boleto_cobrebemx      CLOB,
  -- Where each field of a cheque prints on the bank's form (text-printer lines and columns);
  -- the _CHEQUE2/_CHEQUE3 columns place the second and third cheque of a sheet.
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
  coluna_ano_cheque3         NUMBER(5) DEFAULT 0
);

-- Current accounts of an entity (supplier, customer); the first active one is the default.
CREATE TABLE korva_fin.conta_corrente_entidade (
  id_conta_corrente_entidade  NUMBER(10) PRIMARY KEY,
  id_entidade                 NUMBER(10) NOT NULL,
  codigo_banco                NUMBER(5),
  codigo_agencia              VARCHAR2(10),
  digito_agencia              VARCHAR2(2),
  conta_corrente              VARCHAR2(20),
  digito_conta                VARCHAR2(2),
  ativa                       NUMBER(1) DEFAULT 1,
  -- A supplier's bank account may be registered for a favoured party (another supplier's
  -- entity) that receives the payments of the owner's titles.
  id_entidade_favorecido NUMBER(10), tipo_pessoa_favorecido VARCHAR2(1)
);

CREATE INDEX korva_fin.ix_conta_corrente_entidade ON korva_fin.conta_corrente_entidade (id_entidade);

-- Barcode types of the boletos of a bank; CODIGO_BARRA_PADRAO = 1 marks the bank's default.
CREATE TABLE korva_fin.tipo_codbar (
  id_tipo_codbar       NUMBER(10) PRIMARY KEY,
  codigo_banco         NUMBER(5) NOT NULL,
  descricao            VARCHAR2(100),
  codigo_barra_padrao  NUMBER(1) DEFAULT 0
);

-- Fields of a barcode type: which instruction column takes which characters of the barcode
-- (TIPO 0) or of the typed line (TIPO 1). CODIGO_BANCO is filled by the copy of a type to
-- another bank; rows added in the field editor leave it empty.
CREATE TABLE korva_fin.config_boleto (
  sequencial_config_boleto  NUMBER(10) PRIMARY KEY,
  id_tipo_codbar            NUMBER(10) NOT NULL,
  tipo                      NUMBER(1) NOT NULL,
  nome_campo                VARCHAR2(30) NOT NULL,
  descricao                 VARCHAR2(60),
  posicao                   NUMBER(3) NOT NULL,
  tamanho                   NUMBER(3) NOT NULL,
  ordem                     NUMBER(3) NOT NULL,
  codigo_banco              NUMBER(5)
);

CREATE VIEW korva_fin.v_config_boleto AS
  SELECT sequencial_config_boleto, codigo_banco, id_tipo_codbar, tipo, nome_campo, descricao, posicao, tamanho, ordem,
         CASE tipo WHEN 0 THEN 'Código Barra' WHEN 1 THEN 'Linha Digitável' END descricao_tipo
    FROM korva_fin.config_boleto;

-- Launch forms, purposes, service complements and TED purposes offered per bank (the banks
-- whose lists come from the database: Banrisul, Sofisa, Sicoob).
CREATE TABLE korva_fin.modalidade_pagamento_banco (
  codigo_banco          NUMBER(5) NOT NULL,
  modalidade_pagamento  VARCHAR2(3) NOT NULL,
  descricao_modalidade  VARCHAR2(100) NOT NULL,
  tipo                  VARCHAR2(10),
  eviar_observacao      NUMBER(1) DEFAULT 0
);

CREATE VIEW korva_fin.v_descricao_modalidade_pagto AS
  SELECT modalidade_pagamento, descricao_modalidade, codigo_banco, tipo, eviar_observacao
    FROM korva_fin.modalidade_pagamento_banco;

CREATE TABLE korva_fin.finalidade_doc_pagto (
  codigo_banco              NUMBER(5) NOT NULL,
  finalidade_doc            VARCHAR2(5) NOT NULL,
  descricao_finalidade_doc  VARCHAR2(100)
);

CREATE VIEW korva_fin.v_finalidade_doc_pagto AS
  SELECT finalidade_doc, descricao_finalidade_doc, codigo_banco FROM korva_fin.finalidade_doc_pagto;

CREATE TABLE korva_fin.comp_tipo_servico_pagto (
  codigo_banco                 NUMBER(5) NOT NULL,
  comp_tipo_servico            VARCHAR2(5) NOT NULL,
  descricao_comp_tipo_servico  VARCHAR2(100)
);

CREATE VIEW korva_fin.v_comp_tipo_servico_pagto AS
  SELECT comp_tipo_servico, descricao_comp_tipo_servico, codigo_banco FROM korva_fin.comp_tipo_servico_pagto;

CREATE TABLE korva_fin.finalidade_ted_pagto (
  codigo_banco              NUMBER(5) NOT NULL,
  finalidade_ted            VARCHAR2(5) NOT NULL,
  descricao_finalidade_ted  VARCHAR2(100)
);

CREATE VIEW korva_fin.v_finalidade_ted_pagto AS
  SELECT finalidade_ted, descricao_finalidade_ted, codigo_banco FROM korva_fin.finalidade_ted_pagto;

-- The payment instructions of a payable title: how each part of it is paid by the bank.
CREATE TABLE korva_fin.titulo_pagar_modalidade (
  id_titulo_pagar_modalidade    NUMBER(10) PRIMARY KEY,
  sequencial_titulo_pagar       NUMBER(10) NOT NULL,
  valor                         NUMBER(15,2),
  codigo_banco_modalidade       NUMBER(5),
  modalidade_pagamento          VARCHAR2(3),
  descricao_modalidade          VARCHAR2(100),
  codigo_banco_fornecedor       NUMBER(5),
  codigo_agencia_fornecedor     VARCHAR2(10),
  digito_agencia_fornecedor     VARCHAR2(2),
  conta_corrente_fornecedor     VARCHAR2(20),
  digito_conta_fornecedor       VARCHAR2(2),
  tipo_conta                    VARCHAR2(2),
  razao_social_favorecido       VARCHAR2(100),
  tipo_pessoa_favorecido        VARCHAR2(1),
  cnpj_cpf_favorecido           VARCHAR2(18),
  tipo_documento                VARCHAR2(2),
  campo_livre                   VARCHAR2(25),
  finalidade_doc                VARCHAR2(5),
  instrucao                     VARCHAR2(100),
  hora_consulta_saldo           VARCHAR2(8),
  codigo_compensacao            VARCHAR2(3),
  carteira                      VARCHAR2(3),
  valor_documento               NUMBER(15,2),
  fator_vencimento              VARCHAR2(4),
  codigo_banco                  VARCHAR2(3),
  digito_codigo_barra           VARCHAR2(1),
  nosso_numero                  VARCHAR2(25),
  moeda                         VARCHAR2(1),
  codigo_barra_boleto           VARCHAR2(44),
  linha_digitavel_boleto        VARCHAR2(48),
  id_tipo_codbar                NUMBER(10),
  data_vencimento_boleto        DATE,
  data_pagamento_boleto         DATE,
  codigo_rastreamento           VARCHAR2(30),
  reconhecimento_divida         VARCHAR2(1),
  codigo_motivo_alegacao        VARCHAR2(2),
  id_parametro_pagamento_inss   NUMBER(10),
  tipo_contribuinte             NUMBER(2),
  id_contribuinte               VARCHAR2(18),
  nome_contribuinte             VARCHAR2(100),
  codigo_receita_tributo        VARCHAR2(6),
  numero_referencia_tributo     VARCHAR2(20),
  codigo_divida_ativa           VARCHAR2(20),
  inscricao_estadual            VARCHAR2(20),
  numero_parcela_notificacao    VARCHAR2(13),
  exercicio                     VARCHAR2(8),
  valor_receita_bruta_acumulada NUMBER(15,2),
  valor_outras_entidades        NUMBER(15,2),
  valor_honorario               NUMBER(15,2),
  renavam                       VARCHAR2(11),
  novo_renavam                  VARCHAR2(11),
  unidade_federativa            VARCHAR2(2),
  codigo_municipio              VARCHAR2(7),
  placa                         VARCHAR2(8),
  pagamento_fgts                NUMBER(1) DEFAULT 0,
  id_fgts                       VARCHAR2(16),
  numero_lacre_conect_social    VARCHAR2(9),
  digito_lacre_conect_social    VARCHAR2(2),
  codigo_filial                 VARCHAR2(3),
  razao_social_pagador          VARCHAR2(100),
  tipo_pessoa_pagador           VARCHAR2(1),
  cnpj_cpf_pagador              VARCHAR2(18),
  razao_social_sacador          VARCHAR2(100),
  tipo_pessoa_sacador           VARCHAR2(1),
  cnpj_cpf_sacador              VARCHAR2(18),
  tipo_chave                    VARCHAR2(2),
  chave_pix                     VARCHAR2(77),
  pix_qrcode                    VARCHAR2(1000),
  indicativo_forma_pagamento    VARCHAR2(2),
  comp_tipo_servico             VARCHAR2(5),
  finalidade_ted                VARCHAR2(5),
  codigo_indice                 NUMBER(5) DEFAULT 1,
  codigo_empresa_local          NUMBER(5)
);

CREATE INDEX korva_fin.ix_titulo_pagar_modalidade ON korva_fin.titulo_pagar_modalidade (sequencial_titulo_pagar);

CREATE SEQUENCE korva_fin.sq_titulo_pagar_modalidade;

-- Items of the electronic payment files; RETORNO "O" liquidated, "R" rejected by the bank.
CREATE TABLE korva_fin.item_pagamento_eletronico (
  id_item_pagamento_eletronico  NUMBER(10) PRIMARY KEY,
  id_titulo_pagar_modalidade    NUMBER(10) NOT NULL,
  retorno                       VARCHAR2(1)
);

-- ============================================================ korva_fin_titulo
-- Accounts payable: the full payable title, its species, currency quotes, cost distribution,
-- visas and approvals, payments, occurrences, attachments, exchange contracts and the
-- finance parameters of each company.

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
  obrigatorio_rateio_custo_pagar NUMBER(1) DEFAULT 0,
  -- Approval of payable titles: a species that needs approval, the title's approval state
  -- ('V' endorsed, 'A' approved, 'C' cancelled), the company's rules, and the users' approval
  -- levels ('V' endorse, 'A' approve) by approval type.
  necessita_aprovacao NUMBER(1) DEFAULT 0, id_tipo_alcada NUMBER(10)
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
  dias_vencimento_futuro_pagar    NUMBER(5) DEFAULT 0,
  -- DIAS_MINIMO_VENCIMENTO: the shortest term of a title (also the due date an invoice's title
  -- is proposed with).
  dias_minimo_vencimento NUMBER(5) DEFAULT 0,
  -- Company settings of the boletos.
  imprime_comprovante_entrega  NUMBER(1) DEFAULT 0,
  caminho_imagens_cobrebemx    VARCHAR2(200),
  enviar_email_boleto          NUMBER(1) DEFAULT 0,
  id_auto_texto                NUMBER(10),
  aprova_titulo_fechamento_nota NUMBER(1) DEFAULT 0,
  permite_aprovacao_criador     NUMBER(1) DEFAULT 0,
  -- The occurrence kind that records, on an advance title, that what invoices did not take of
  -- it was compensated otherwise.
  ocorrencia_adiantamento NUMBER(10)
);

CREATE INDEX korva_fin.ix_titulo_pagar_numero ON korva_fin.titulo_pagar (numero_titulo, codigo_empresa);

-- Cost distribution of a title: its value spread over cost objects and commitments.
CREATE TABLE korva_fin.custo_titulo_pagar (
  id_custo_titulo_pagar    NUMBER(10) PRIMARY KEY,
  sequencial_titulo_pagar  NUMBER(10) NOT NULL,
  codigo_objeto_custo      NUMBER(10),
  valor                    NUMBER(15,2) NOT NULL,
  codigo_empenho           VARCHAR2(20),
  origem                   VARCHAR2(1),
  id_historico             NUMBER(10),
  observacao VARCHAR2(500)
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
  documento                VARCHAR2(30),
  -- The payment of a title through one of its payment instructions.
  id_titulo_pagar_modalidade NUMBER(10), usuario VARCHAR2(30), data_criacao DATE,
  codigo_tipo_baixa NUMBER(5), observacao VARCHAR2(255),
  codigo_banco NUMBER(5),
  -- The currency a direct payment was made in (null: the title's own), and the installation's
  -- second foreign currency. CONTA_MOEDA_INTERNACIONAL 1: a title's foreign totals always
  -- follow the currencies it was paid in; 0: the installation's foreign currencies first.
  codigo_indice NUMBER(5),
  id_transacao NUMBER(10)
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
  atualiza_titulo      NUMBER(1) DEFAULT 0,
  -- COMPLEMENTO 1: the occurrence takes a complement (typed, a date, or taken from the title).
  complemento NUMBER(1) DEFAULT 1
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
  data_criacao             DATE,
  -- ORIGEM 'A' and SEQUENCIAL_NOTA_ENTRADA: an occurrence written by an invoice's due-date rule.
  origem VARCHAR2(1), sequencial_nota_entrada NUMBER(10)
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

-- ============================================================ titulo_pagar_janelas
-- What the payable-title list and editor and the titles of an invoice read besides the
-- title itself: defaults of new titles, the species an invoice's title takes, the settings
-- that shape the windows, the advances and instalments already offset against an invoice,
-- the withheld taxes of an invoice and the carriers' instalment rules.

-- Collecting place of a database user's titles in a company.
CREATE TABLE korva_fin.parametro_local_cobranca (
  usuario               VARCHAR2(30) NOT NULL,
  codigo_empresa        NUMBER(5) NOT NULL,
  codigo_empresa_local  NUMBER(5) NOT NULL,
  PRIMARY KEY (usuario, codigo_empresa)
);

-- ============================================================ titulo_pagar_abas
-- What the title editor's tabs and sub-dialogs read and write besides the title itself:
-- occurrence kinds with a complement and who may use them, the employees' right to delete
-- occurrences, logistics occurrences, invoice attachments, the minimum term by commitment,
-- conversions, titles paid with advances, cancelled electronic payments and cancelled
-- settlements, the favoured party of a supplier's bank account.

-- An occurrence kind a user may not record (korva_fin.pkg_ocorrencia_pagar.permissao_usuario
-- gives 0 for a kind listed here with the user).
CREATE TABLE korva_fin.ocorrencia_pagar_restrita (
  id_ocorrencia_pagar  NUMBER(10) NOT NULL,
  usuario              VARCHAR2(30) NOT NULL,
  PRIMARY KEY (id_ocorrencia_pagar, usuario)
);

-- Logistics occurrences that recorded an occurrence of a payable title; such an occurrence is
-- deleted through the logistics window only.
CREATE TABLE korva_fin.ocorrencia_logistica (
  id_ocorrencia_logistica  NUMBER(10) PRIMARY KEY,
  id_historico_ocorrencia  NUMBER(10),
  descricao                VARCHAR2(100)
);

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

-- Kinds of settlement; PAGAR 1 for payable titles; TIPO 'B' settlement, 'C' cheque, 'D' debit.
CREATE TABLE korva_fin.tipo_baixa (
  codigo_tipo_baixa  NUMBER(5) PRIMARY KEY,
  descricao          VARCHAR2(60) NOT NULL,
  pagar              NUMBER(1) DEFAULT 1,
  tipo               VARCHAR2(1)
);
-- Contract types of the payable titles: a contract title (origin T) names a contract whose
-- type is "FO" (supply), "DP" (expense) or "CG" (working capital); the type may name the
-- supplier whose titles it pays when the contract has none.
CREATE TABLE korva_fin.tipo_contrato (
  id_tipo_contrato        NUMBER(5) PRIMARY KEY,
  descricao               VARCHAR2(60) NOT NULL,
  tipo                    VARCHAR2(2) NOT NULL,
  codigo_fornecedor_tit   NUMBER(10)
);

-- ============================================================ conectores
-- What the outside-service connectors read and write: the e-mail queue and its processes,
-- the entities' e-mail lists, shipped loads with their orders, outgoing invoices and
-- batches, the trip-monitoring and traceability columns, and the production and livestock
-- rows that trace a shipped box back to the slaughtered animal and its farm.

CREATE TABLE korva_fin.regiao_venda (
  sequencial_regiao_venda NUMBER(10) PRIMARY KEY,
  nome                    VARCHAR2(60)
);

CREATE TABLE korva_fin.local_entrega (
  sequencial_local_entrega NUMBER(10) PRIMARY KEY,
  codigo_cliente           NUMBER(10),
  codigo_local             VARCHAR2(20),
  endereco                 VARCHAR2(100),
  numero                   VARCHAR2(10),
  bairro                   VARCHAR2(60),
  cidade                   VARCHAR2(60),
  latitude                 NUMBER(12,8),
  longitude                NUMBER(12,8),
  -- The delivery place's postal code, which the NF-e text export reads.
  cep VARCHAR2(9)
);

CREATE TABLE korva_fin.representante (
  codigo_representante NUMBER(10) PRIMARY KEY,
  razao_social         VARCHAR2(100),
  fone                 VARCHAR2(20),
  e_mail               VARCHAR2(200),
  -- Closings of commissions and freight. Sales: the commission of a representative for a
  -- period, with its calculation. Purchase: of an entity, TIPO 'CG' purchase commission or
  -- 'FG' purchase freight, ORIGEM 'E' typed by hand; a closing whose species generates its
  -- own title is paid by that title, not by an invoice.
  id_entidade NUMBER(10), nome_fantasia VARCHAR2(60),
  -- The representative's commission species (korva_fin.especie_comissao), which the NF-e text
  -- export reads.
  sequencial_especie_comissao NUMBER(10),
  -- The representative's commission type; 3: paid by the load list, whose duplicatas come from
  -- the order's payment condition when the invoice has no titles.
  tipo_comissao NUMBER(2)
);

CREATE TABLE korva_fin.agencia (
  sequencial_agencia  NUMBER(10) PRIMARY KEY,
  codigo_banco        NUMBER(5) NOT NULL,
  codigo_agencia      VARCHAR2(10) NOT NULL,
  nome                VARCHAR2(60),
  digito VARCHAR2(2)
);

CREATE TABLE korva_fin.conta_corrente (
  sequencial_conta_corrente  NUMBER(10) PRIMARY KEY,
  sequencial_agencia         NUMBER(10) NOT NULL,
  numero_conta               VARCHAR2(20) NOT NULL,
  nome                       VARCHAR2(60),
  seq_conta_correspondente   NUMBER(10),
  -- A current account of the company with its boleto settings. NUMERO_BOLETO is the last own
  -- number given out when the bank numbers per account (banco.tipo_numeracao_boleto 'C');
  -- NOSSO_NUMERO_INI/FIM is the range the bank handed out.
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

-- ============================================================ boletos
-- Boletos of the receivable titles of outgoing invoices: the banks' and accounts' boleto
-- settings, agencies, wallets and collection species, the receivable titles with their
-- relations to invoices and orders, the stored boletos, the collection instructions, the
-- homologation history and divergences of an account's boleto settings.
-- Agencies, accounts and beneficiary codes are text: their leading zeros belong to them.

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
  nao_emite_boleto_faturamento  NUMBER(1) DEFAULT 0,
  -- tipo_integracao_api 1: orders of this species are paid by card through the checkout of
  -- the API id_integracao_api. prec_acresc_pre_autorizado: percentage added to the order's
  -- amount when the card is pre-authorised (weights may still grow when the order ships).
  prec_acresc_pre_autorizado NUMBER(7,4) DEFAULT 0,
  tipo_integracao_api        NUMBER(2),
  id_integracao_api          NUMBER(10),
  id_auto_texto_integracao   NUMBER(10),
  -- The card acquirer of a collection kind of type CT, whose CNPJ the NF-e's card payment names.
  cnpj_credenciadora VARCHAR2(18),
  -- The daily-interest percentage the kind's boletos charge (a customer may have its own).
  percentual_mora_diaria NUMBER(15,4)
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
  supplier_codigo_autorizacao  VARCHAR2(30),
  -- What the boletos after an NF-e send read besides the boletos section: the card
  -- authorisation of a title paid by card (such a title needs no boleto homologation).
  codigo_autorizacao_cartao VARCHAR2(30)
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

-- ============================================================ documentos_nota_entrada
-- What the invoice editor's document tabs read and write (the invoice's attached files
-- are in the titulo_pagar_abas section): the notes an invoice leaves in the history of an asset,
-- the goods invoices a freight invoice carries, the documents related to an invoice (incoming and outgoing invoices,
-- romaneios, CT-e), the stored supplier XML with the company's export folder, and the view
-- of payable titles the payment protocol prints.

-- Payable titles with their species code and number, as the printed documents read them,
-- and the amounts, currency and tax row that the invoice editor's title list reads.
CREATE VIEW korva_fin.v_titulo_pagar AS
  SELECT t.sequencial_titulo_pagar, t.codigo_empresa, t.codigo_empresa_local, t.codigo_fornecedor, t.codigo_favorecido,
         t.sequencial_nota_entrada, e.codigo_especie, t.numero_titulo titulo, t.data_emissao, t.data_vencimento,
         t.valor valor_titulo, t.codigo_banco, t.numero_titulo_banco, t.observacao, t.origem,
         t.numero_titulo, t.valor, t.valor_pago, t.despesas, t.abatimento, t.desconto, t.multa, t.mora_diaria,
         t.sequencial_tributacao_entrada, t.codigo_indice, t.data_baixa
    FROM korva_fin.titulo_pagar t
    LEFT JOIN korva_fin.especie_titulo e ON e.sequencial_especie_titulo = t.sequencial_especie_titulo;

-- ============================================================ korva_fin_banco_paginas
-- The bank register's cheque layout and statement history codes, and the numbering of the
-- barcode types and their field layout (the korva_fin_pagamento section holds those tables).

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

-- ============================================================ custos_ordens_nota_entrada
-- What an incoming invoice is charged to and what it fulfils: the financial distribution of
-- its value over commitments, cost objects and accounts; the commission and freight
-- closings a third party invoices with it; the purchase, cattle and fuelling orders it
-- delivers or pays.

CREATE TABLE korva_fin.conta_corrente_agente (
  id_conta_corrente_agente       NUMBER(10) PRIMARY KEY,
  codigo_representante           NUMBER(10) NOT NULL,
  valor                          NUMBER(15,2) DEFAULT 0,
  data_criacao                   DATE,
  id_historico_calculo_comissao  NUMBER(10)
);

CREATE TABLE korva_fin.especie_comissao (
  sequencial_especie_comissao  NUMBER(10) PRIMARY KEY,
  descricao                    VARCHAR2(60) NOT NULL,
  gerar_titulo                 NUMBER(1) DEFAULT 0,
  -- COMPOSICAO 'R': the representative's titles are not the invoice's instalments (the NF-e
  -- text export).
  composicao VARCHAR2(1)
);

-- ============================================================ payables_historico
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
  observacao               VARCHAR2(255),
  id_transacao NUMBER(10)
);

CREATE INDEX korva_fin.ix_pagamento_fatura ON korva_fin.pagamento_fatura (sequencial_titulo_pagar);

CREATE SEQUENCE korva_fin.sq_pagamento_fatura START WITH 1000;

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

-- ============================================================ payables_transacoes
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

-- ============================================================ supplier_pay
-- Credit-analysis types of the customers. FORMA_ANALISE_CREDITO 2: the customer's credit runs
-- through the Supplier Pay financing scheme, which pre-authorises, bills, issues the boletos
-- of and un-bills its invoices; SUPPLIER_ENVIO_NFE_FSDA 1 lets an NF-e issued in FS-DA
-- contingency (emission form 5) be billed to the scheme while still in processing.
CREATE TABLE korva_fin.tipo_analise_credito (
  id_tipo_analise_credito  NUMBER(10) PRIMARY KEY,
  descricao                VARCHAR2(60) NOT NULL,
  forma_analise_credito    NUMBER(2),
  supplier_envio_nfe_fsda  NUMBER(1) DEFAULT 0
);

