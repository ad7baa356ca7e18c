-- Electronic payment of payable titles: the banks, the payment instructions of a title, the
-- barcode types and their field layout, the per-bank lists of launch forms and purposes,
-- the current accounts of entities, the INSS payment codes and the workstation's barcode
-- reader. Agencies and accounts are text: their leading zeros belong to them.

ALTER TABLE korva_mat.fornecedor ADD (codigo_banco NUMBER(5), codigo_agencia VARCHAR2(10), digito_agencia VARCHAR2(2),
  conta_corrente_fornecedor VARCHAR2(20), digito_conta_corrente VARCHAR2(2), tipo_conta VARCHAR2(1),
  tipo_chave VARCHAR2(2), chave_pix VARCHAR2(77));

-- Banks; REMESSA_PAGAMENTO_ELETRONICO is set for the banks the company sends payment files to,
-- LEIAUTE_PAGFOR names the file layout ("CNAB 240" makes Bradesco use its CNAB 240 tab).
CREATE TABLE korva_fin.banco (
  codigo_banco                  NUMBER(5) PRIMARY KEY,
  nome                          VARCHAR2(60) NOT NULL,
  leiaute_pagfor                VARCHAR2(20),
  remessa_pagamento_eletronico  NUMBER(1)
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
  ativa                       NUMBER(1) DEFAULT 1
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

-- INSS and federal-tax payment codes.
CREATE TABLE korva_rh.parametro_pagamento_inss (
  id_parametro_pagamento_inss  NUMBER(10) PRIMARY KEY,
  codigo                       NUMBER(6) NOT NULL,
  descricao                    VARCHAR2(400)
);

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

-- Peripherals of a workstation (scale and barcode reader), per company and station name.
CREATE TABLE korva_pcp.parametro_balanca (
  codigo_empresa         NUMBER(5) NOT NULL,
  estacao                VARCHAR2(60) NOT NULL,
  porta_leitor           VARCHAR2(60),
  bits_segundos_leitor   NUMBER(6),
  bits_dados_leitor      NUMBER(2),
  bits_parada_leitor     NUMBER(3,1),
  paridade_leitor        VARCHAR2(10),
  controle_fluxo_leitor  VARCHAR2(10)
);
