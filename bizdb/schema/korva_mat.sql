-- Schema KORVA_MAT: materials and purchasing; here the operation natures and the
-- sequences of the outside-service interfaces.

CREATE TABLE korva_mat.natureza_operacao (
  codigo_natureza_operacao NUMBER(10) PRIMARY KEY,
  descricao                VARCHAR2(100) NOT NULL,
  tipo_natureza            VARCHAR2(2),
  cfop                     VARCHAR2(5),
  operacao_st_dief         VARCHAR2(10),
  operacao_st_dief_sem     VARCHAR2(10)
);

-- The integration APIs, their resources and the call log live in the side file
-- (autonomous.sql): the connectors write them while a screen's transaction is open.
CREATE SEQUENCE korva_mat.sq_integracao_api;
CREATE SEQUENCE korva_mat.sq_integracao_recurso;
CREATE SEQUENCE korva_mat.sq_integracao_log;

-- ---------------------------------------------------------------- incoming invoices

-- States and their SEFAZ office codes (access-key check).
CREATE TABLE korva_mat.estado (
  uf                 VARCHAR2(2) PRIMARY KEY,
  nome               VARCHAR2(60) NOT NULL,
  codigo_orgao_sefaz NUMBER(2)
);

CREATE TABLE korva_mat.fornecedor (
  codigo_fornecedor   NUMBER(10) PRIMARY KEY,
  razao_social        VARCHAR2(100) NOT NULL,
  cgc                 VARCHAR2(18),
  uf                  VARCHAR2(2),
  id_entidade         NUMBER(10),
  situacao            VARCHAR2(1) DEFAULT 'A',
  forma_calculo_difal VARCHAR2(10)
);

-- Entry categories: what an invoice of the category books, prints and requires.
CREATE TABLE korva_mat.categoria_nota_entrada (
  sequencial_categoria_entrada NUMBER(10) PRIMARY KEY,
  nome_categoria               VARCHAR2(100) NOT NULL,
  ativa                        NUMBER(1) DEFAULT 1,
  utiliza_permissao_usuario    NUMBER(1) DEFAULT 0,
  devolucao                    NUMBER(1) DEFAULT 0,
  nota_complemento             NUMBER(1) DEFAULT 0,
  imprime_nota_devolucao       NUMBER(1) DEFAULT 0,
  obrigatorio_titulo_pagar     NUMBER(1) DEFAULT 0,
  eh_frete                     NUMBER(1) DEFAULT 0,
  livro_fiscal                 NUMBER(1) DEFAULT 1,
  contabilizar                 NUMBER(1) DEFAULT 1,
  importacao                   NUMBER(1) DEFAULT 0,
  exige_ordem_compra_animais   NUMBER(1) DEFAULT 0,
  atualiza_estoque_entrada     VARCHAR2(1) DEFAULT 'S',
  solicita_numero_recepcao     NUMBER(1) DEFAULT 0,
  possui_recepcao_fisica       NUMBER(1) DEFAULT 0,
  id_modelo_documento_efd      NUMBER(10)
);

-- Users allowed in a category whose utiliza_permissao_usuario is 1.
CREATE TABLE korva_mat.categoria_entrada_usuario (
  sequencial_categoria_entrada NUMBER(10) NOT NULL,
  username                     VARCHAR2(30) NOT NULL,
  PRIMARY KEY (sequencial_categoria_entrada, username)
);

-- Invoice settings per company.
CREATE TABLE korva_mat.nota_entrada_parametros (
  codigo_empresa                NUMBER(5) PRIMARY KEY,
  mascara_numero_documento      VARCHAR2(30),
  permite_varias_ordens_compra  NUMBER(1) DEFAULT 0,
  utiliza_console_divergencia   NUMBER(1) DEFAULT 0
);

-- One row per incoming invoice. SITUACAO: A open, D divergences, V warnings, F closed,
-- O awaiting analysis (SITUACAO_ANTERIOR keeps the previous one), L analysed,
-- C cancelled, R denied.
CREATE TABLE korva_mat.nota_entrada (
  sequencial_nota_entrada      NUMBER(10) PRIMARY KEY,
  codigo_empresa               NUMBER(5) NOT NULL,
  codigo_fornecedor            NUMBER(10),
  codigo_cliente               NUMBER(10),
  nota_entrada                 NUMBER(10),
  serie                        VARCHAR2(5),
  especie                      VARCHAR2(10),
  data_emissao                 DATE,
  data_entrada                 DATE,
  despesas_acessorias          NUMBER(15,2),
  valor_total                  NUMBER(15,2),
  descontos                    NUMBER(15,2),
  total_produtos               NUMBER(15,2),
  senha                        NUMBER(10),
  nota_saida                   NUMBER(10),
  origem                       VARCHAR2(1),
  conferida                    VARCHAR2(1),
  valor_ipi                    NUMBER(15,2),
  observacoes                  VARCHAR2(4000),
  frete                        NUMBER(15,2),
  situacao                     VARCHAR2(1),
  situacao_anterior            VARCHAR2(1),
  sequencial_categoria_entrada NUMBER(10),
  codigo_objeto_custo          NUMBER(10),
  codigo_empenho               VARCHAR2(30),
  documento                    VARCHAR2(30),
  substituicao_icms            NUMBER(15,2),
  valor_servico                NUMBER(15,2),
  numero_complemento           NUMBER(10),
  codigo_indice                NUMBER(5),
  id_propriedade_rural         NUMBER(10),
  uf_destino                   VARCHAR2(2),
  nota_complemento             NUMBER(10),
  serie_complemento            VARCHAR2(5),
  codigo_funcionario           NUMBER(10),
  chave_acesso_nfe             VARCHAR2(44),
  id_boletim_ocorrencia_dev    NUMBER(10),
  placa_veiculo                VARCHAR2(8),
  uf_placa                     VARCHAR2(2),
  tipo_frete                   VARCHAR2(1),
  id_recepcao_produto          NUMBER(10),
  id_modalidade_transporte     NUMBER(5),
  id_conta_corrente_agente     NUMBER(10),
  peso_bruto                   NUMBER(15,3),
  peso_liquido                 NUMBER(15,3),
  id_ordem_compra_animal       NUMBER(10),
  valor_imposto_importacao     NUMBER(15,2),
  id_modelo_documento_efd      NUMBER(10),
  especie_volumes              VARCHAR2(30),
  quantidade_volumes           NUMBER(15,3),
  id_controle_timbrado         NUMBER(10),
  forma_pagamento              NUMBER(2),
  importada                    NUMBER(1) DEFAULT 0,
  tipo_documentos_relacionados VARCHAR2(3),
  rateio_manual                NUMBER(1) DEFAULT 0,
  id_contrato                  NUMBER(10),
  sequencial_titulo_pagar      NUMBER(10),
  vencimento_parcela           DATE,
  codigo_tipo_ligacao          NUMBER(5),
  codigo_grupo_tensao          NUMBER(5),
  id_conta_corrente_entidade   NUMBER(10),
  voucher                      NUMBER(1) DEFAULT 0,
  voucher_utilizado            NUMBER(1) DEFAULT 0,
  origem_frete                 NUMBER(10),
  destino_frete                NUMBER(10),
  regra_financeira_devolucao   VARCHAR2(1),
  usuario_baixa_divergencia    VARCHAR2(30),
  data_baixa_divergencia       DATE,
  justificativa_baixa_divergen VARCHAR2(4000),
  id_nota_fiscal               NUMBER(10),
  sequencial_transportadora    NUMBER(10),
  importacao_brivanto_api      NUMBER(1),
  forma_calculo_difal          VARCHAR2(10),
  uso_interno                  VARCHAR2(1)
);
-- The list's filters: company and entry period, access key, status.
CREATE INDEX korva_mat.ix_nota_entrada_empresa_entrada ON korva_mat.nota_entrada (codigo_empresa, data_entrada);
CREATE INDEX korva_mat.ix_nota_entrada_chave ON korva_mat.nota_entrada (chave_acesso_nfe);
CREATE INDEX korva_mat.ix_nota_entrada_situacao ON korva_mat.nota_entrada (situacao);
CREATE INDEX korva_mat.ix_nota_entrada_entrada ON korva_mat.nota_entrada (data_entrada);
-- The duplicate and complement-origin lookups.
CREATE INDEX korva_mat.ix_nota_entrada_numero ON korva_mat.nota_entrada (nota_entrada, serie);

CREATE SEQUENCE korva_mat.sq_nota_entrada;
CREATE SEQUENCE korva_mat.sq_senha_nota;

-- Transfers between the group's companies booked by an incoming invoice.
CREATE TABLE korva_mat.entrada_transferencia (
  id_entrada_transferencia NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada  NUMBER(10) NOT NULL
);
CREATE INDEX korva_mat.ix_entrada_transferencia_nota ON korva_mat.entrada_transferencia (sequencial_nota_entrada);

-- Purchase orders delivered by an incoming invoice.
CREATE TABLE korva_mat.ordem_compra_entregue (
  id_ordem_compra_entregue NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada  NUMBER(10) NOT NULL,
  numero_ordem_compra      NUMBER(10),
  data_emissao             DATE
);
CREATE INDEX korva_mat.ix_ordem_compra_entregue_nota ON korva_mat.ordem_compra_entregue (sequencial_nota_entrada);

CREATE VIEW korva_mat.v_ordem_compra_entregue AS
  SELECT o.sequencial_nota_entrada, o.numero_ordem_compra, o.data_emissao
    FROM korva_mat.ordem_compra_entregue o;

-- Transport modalities of an invoice's freight (road, rail, ...); UTILIZA_PLACA 1 asks for
-- the vehicle plate.
CREATE TABLE korva_mat.modalidade_transporte (
  id_modalidade_transporte      NUMBER(5) PRIMARY KEY,
  codigo_modalidade_transporte  VARCHAR2(5) NOT NULL,
  descricao                     VARCHAR2(60) NOT NULL,
  utiliza_placa                 NUMBER(1) DEFAULT 0
);
