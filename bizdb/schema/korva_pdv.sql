-- Schema KORVA_PDV: the points of sale.

-- ============================================================ edoc_nfe
-- What the fiscal-document manager reads and writes of the NF-e the companies issue: the
-- document's header, transmission and cancellation columns, its items with their import
-- declarations, the referenced documents, instalments and taxpayer observations its TX2
-- groups are written from, the batch sequence, the users' print preferences, the technical
-- notes' dates of force and the manager settings of korva_nfe.parametros.

-- The dates from which the fields of a technical note are in force, per environment.
CREATE TABLE korva_pdv.nota_tecnica_vigencia (
  nota_tecnica      VARCHAR2(20) NOT NULL,
  versao            VARCHAR2(10) NOT NULL,
  modelo            VARCHAR2(2) DEFAULT '55' NOT NULL,
  data_producao     DATE,
  data_homologacao  DATE
);

-- ============================================================ point of sale
-- The point of sale (schema korva_pdv): the companies as the point of sale knows them, its
-- settings, the points of sale with their manager, print and SAT settings, customers and
-- rural properties, products with their fiscal classification, payment forms, card
-- operators, the coupons with their items, receipts and card-terminal operations, the
-- cash-register closings, order categories, the emission-type log and the batch sequences
-- of the NFC-e and NF-e a point of sale sends through the fiscal-document manager.

CREATE TABLE korva_pdv.empresa (
  codigo_empresa      NUMBER(5) PRIMARY KEY,
  razao_social        VARCHAR2(100) NOT NULL,
  nome_fantasia       VARCHAR2(60),
  cgc                 VARCHAR2(18),
  inscricao_estadual  VARCHAR2(20),
  endereco            VARCHAR2(100),
  numero              VARCHAR2(10),
  bairro              VARCHAR2(60),
  cidade              VARCHAR2(60),
  uf                  VARCHAR2(2),
  cep                 VARCHAR2(9),
  fone                VARCHAR2(20),
  regime_tributario   NUMBER(1) DEFAULT 3
);

-- Cities by IBGE code and the postal codes that name them.
CREATE TABLE korva_pdv.cidade (
  codigo_ibge  NUMBER(7) PRIMARY KEY,
  nome         VARCHAR2(60) NOT NULL,
  uf           VARCHAR2(2) NOT NULL
);
CREATE TABLE korva_pdv.cep (
  cep          VARCHAR2(9) PRIMARY KEY,
  codigo_ibge  NUMBER(7) NOT NULL
);

-- The company's point-of-sale settings. edoc_senha holds the name of the installation
-- setting that keeps the manager password, never the password.
CREATE TABLE korva_pdv.parametros (
  codigo_empresa               NUMBER(5) PRIMARY KEY,
  edoc_usuario                 VARCHAR2(60),
  edoc_host                    VARCHAR2(100),
  edoc_porta                   VARCHAR2(10),
  edoc_grupo                   VARCHAR2(60),
  edoc_senha                   VARCHAR2(60),
  edoc_serie_scan              VARCHAR2(5),
  edoc_motivos_contingencia    VARCHAR2(2000),
  edoc_delimitador             VARCHAR2(5),
  versao_xml_nfce              VARCHAR2(5) DEFAULT '4.00',
  versao_xml                   VARCHAR2(5) DEFAULT '4.00',
  impressoras_edoc             VARCHAR2(1000),
  identificacao_ambiente_nfce  NUMBER(1) DEFAULT 2,
  sat_delimitador              VARCHAR2(5),
  cnpj_software_house          VARCHAR2(18),
  cnpj_resp_tecnico            VARCHAR2(18),
  nome_resp_tecnico            VARCHAR2(60),
  email_resp_tecnico           VARCHAR2(100),
  fone_resp_tecnico            VARCHAR2(20)
);

CREATE TABLE korva_pdv.parametro_empresa (
  codigo_empresa            NUMBER(5) PRIMARY KEY,
  sat_id_modelo_documento   NUMBER(10)
);

CREATE TABLE korva_pdv.parametros_venda (
  codigo_empresa  NUMBER(5) PRIMARY KEY,
  serie           VARCHAR2(5)
);

-- A point of sale. forma_impressao: E the manager prints on the point of sale's printer,
-- L the PDF prints here, P the manager's print service. tipo_emissao: 1 normal, 5 FS-DA,
-- 9 offline contingency.
CREATE TABLE korva_pdv.pdv (
  sequencial_pdv              NUMBER(5) PRIMARY KEY,
  codigo_empresa              NUMBER(5) NOT NULL,
  descricao                   VARCHAR2(60),
  ativo                       NUMBER(1) DEFAULT 1,
  modo_integracao             VARCHAR2(10) DEFAULT 'ONLINE',
  tipo_emissao                NUMBER(2) DEFAULT 1,
  contingencia_data           DATE,
  contingencia_motivo         VARCHAR2(256),
  contingencia_forma          VARCHAR2(20),
  tipo_emissao_contingencia   NUMBER(2),
  nfce_impressora             VARCHAR2(200),
  forma_impressao             VARCHAR2(1) DEFAULT 'L',
  serie_nota                  VARCHAR2(5),
  sat_porta                   VARCHAR2(10),
  sat_ip                      VARCHAR2(100),
  sat_serie                   VARCHAR2(10),
  sat_versao                  VARCHAR2(10),
  sat_sign_ac                 VARCHAR2(400),
  -- The SAT client's credentials (its cookie); sat_senha names the installation setting
  -- that holds the password.
  sat_cnpj                    VARCHAR2(14),
  sat_grupo                   VARCHAR2(60),
  sat_usuario                 VARCHAR2(60),
  sat_senha                   VARCHAR2(60)
);

CREATE TABLE korva_pdv.pdv_log_tipo_emissao (
  id_pdv_log_tipo_emissao  NUMBER(10) PRIMARY KEY,
  sequencial_pdv           NUMBER(5) NOT NULL,
  data                     DATE,
  motivo                   VARCHAR2(256),
  tipo_emissao             NUMBER(2),
  usuario                  VARCHAR2(30),
  id_usuario               NUMBER(10),
  contingencia_forma       VARCHAR2(20)
);
CREATE SEQUENCE korva_pdv.sq_pdv_log_tipo_emissao;

CREATE TABLE korva_pdv.cliente (
  id_cliente           NUMBER(10) PRIMARY KEY,
  razao_social         VARCHAR2(100) NOT NULL,
  cpf_cnpj             VARCHAR2(14),
  tipo_pessoa          VARCHAR2(1) DEFAULT 'F',
  endereco             VARCHAR2(100),
  numero               VARCHAR2(10),
  bairro               VARCHAR2(60),
  cep                  VARCHAR2(9),
  fone                 VARCHAR2(20),
  inscricao_estadual   VARCHAR2(20),
  suframa              VARCHAR2(20),
  nao_contribuinte_icms NUMBER(1) DEFAULT 0
);

CREATE TABLE korva_pdv.propriedade_rural (
  id_propriedade     NUMBER(10) PRIMARY KEY,
  nome               VARCHAR2(100),
  cnpj_propriedade   VARCHAR2(18),
  endereco           VARCHAR2(100),
  numero             VARCHAR2(10),
  bairro             VARCHAR2(60),
  cep                VARCHAR2(9),
  fone               VARCHAR2(20)
);

CREATE TABLE korva_pdv.classificacao_fiscal (
  id_classificacao_fiscal  NUMBER(10) PRIMARY KEY,
  codigo_ncm               VARCHAR2(12),
  codigo_cest              VARCHAR2(10)
);

CREATE TABLE korva_pdv.produto (
  id_produto               NUMBER(10) PRIMARY KEY,
  codigo_produto           VARCHAR2(30) NOT NULL,
  descricao                VARCHAR2(120) NOT NULL,
  codigo_unidade_medida    VARCHAR2(6),
  id_classificacao_fiscal  NUMBER(10)
);

CREATE TABLE korva_pdv.natureza_operacao (
  codigo_natureza_operacao  VARCHAR2(4) PRIMARY KEY,
  descricao                 VARCHAR2(100)
);

CREATE TABLE korva_pdv.modelo_documento_efd (
  id_modelo_documento_efd  NUMBER(10) PRIMARY KEY,
  codigo                   VARCHAR2(2) NOT NULL,
  descricao                VARCHAR2(60)
);

CREATE TABLE korva_pdv.categoria_pedido (
  sequencial_categoria_pedido  NUMBER(10) PRIMARY KEY,
  descricao                    VARCHAR2(60),
  utiliza_intermediador        NUMBER(1) DEFAULT 0,
  cnpj_intermediador           VARCHAR2(18),
  identificacao_perfil         VARCHAR2(60)
);

CREATE TABLE korva_pdv.forma_pagamento (
  id_forma_pagamento          NUMBER(10) PRIMARY KEY,
  descricao                   VARCHAR2(60) NOT NULL,
  codigo_forma_pgto_sefaz     VARCHAR2(2),
  desc_meio_pagamento_sefaz   VARCHAR2(60),
  ativo                       NUMBER(1) DEFAULT 1
);

CREATE TABLE korva_pdv.operadora_cartao (
  id_operadora_cartao  NUMBER(10) PRIMARY KEY,
  descricao            VARCHAR2(60) NOT NULL,
  rede_cartao          VARCHAR2(60),
  cnpj                 VARCHAR2(18),
  -- The operator's entity (korva_ven.entidade): its CPF/CNPJ goes on the card payments of a
  -- coupon before the operator's own CNPJ.
  id_entidade          NUMBER(10)
);

-- A coupon. situacao: D typing, P processing, A authorised, G denied, C cancelled.
-- tipo_nota NFCE or NFE (the NF-e a point of sale issues for the coupon).
CREATE TABLE korva_pdv.cupom (
  id_cupom                       NUMBER(10) PRIMARY KEY,
  codigo_empresa                 NUMBER(5) NOT NULL,
  sequencial_pdv                 NUMBER(5) NOT NULL,
  numero_cupom                   NUMBER(10),
  serie                          VARCHAR2(5),
  serie_nfe                      VARCHAR2(10),
  numero_documento               NUMBER(10),
  chave_acesso                   VARCHAR2(44),
  senha_chave_acesso             VARCHAR2(8),
  situacao                       VARCHAR2(1) DEFAULT 'D',
  tipo_nota                      VARCHAR2(4) DEFAULT 'NFCE',
  tipo_emissao_nfce              NUMBER(2) DEFAULT 1,
  id_transmitido                 NUMBER(10),
  id_modelo_documento_efd        NUMBER(10),
  codigo_modelo_documento        VARCHAR2(2) DEFAULT '65',
  data_emissao                   DATE,
  data_autorizacao               DATE,
  numero_protocolo               VARCHAR2(20),
  criacao_user                   VARCHAR2(30),
  criacao_data                   DATE,
  cpf                            VARCHAR2(14),
  id_cliente                     NUMBER(10),
  id_propriedade                 NUMBER(10),
  inscricao_estadual             VARCHAR2(20),
  sequencial_categoria_pedido    NUMBER(10),
  valor_troco                    NUMBER(15,2),
  valor_aproximado_tributos      NUMBER(15,2),
  valor_total_tributos           NUMBER(15,2),
  observacoes                    VARCHAR2(2000),
  email                          VARCHAR2(200),
  desc_meio_pagamento_sefaz      VARCHAR2(60),
  txt2                           CLOB,
  log_operacao_venda             CLOB,
  log_operacao_envio             VARCHAR2(4000),
  xml_sefaz                      CLOB,
  retorno_sefaz                  CLOB,
  resolver_contingencia_offline  NUMBER(1) DEFAULT 0,
  cancelamento_data              DATE,
  cancelamento_motivo            VARCHAR2(256),
  cancelamento_user              VARCHAR2(30),
  cancelamento_protocolo         VARCHAR2(20),
  situacao_ws_offline            VARCHAR2(1)
);
CREATE SEQUENCE korva_pdv.sq_cupom START WITH 1000;
CREATE INDEX korva_pdv.ix_cupom_chave ON korva_pdv.cupom (chave_acesso);

CREATE TABLE korva_pdv.cupom_item (
  id_cupom_item                NUMBER(10) PRIMARY KEY,
  id_cupom                     NUMBER(10) NOT NULL,
  sequencial_ins               NUMBER(5) NOT NULL,
  id_produto                   NUMBER(10) NOT NULL,
  codigo_barra                 VARCHAR2(14),
  codigo_natureza_operacao     VARCHAR2(4),
  quantidade                   NUMBER(15,4) DEFAULT 0,
  valor_unitario               NUMBER(15,4) DEFAULT 0,
  valor_bruto                  NUMBER(15,2) DEFAULT 0,
  valor_desconto               NUMBER(15,2),
  valor_desconto_venda         NUMBER(15,2),
  valor_acrescimo              NUMBER(15,2),
  valor_acrescimo_venda        NUMBER(15,2),
  origem                       NUMBER(1) DEFAULT 0,
  icms_cst                     VARCHAR2(3),
  icms_base_calculo            NUMBER(15,2) DEFAULT 0,
  icms_aliquota                NUMBER(7,4) DEFAULT 0,
  icms_valor                   NUMBER(15,2) DEFAULT 0,
  icms_aliquota_reducao        NUMBER(7,4) DEFAULT 0,
  icms_modalidade              NUMBER(2),
  icms_st_base_calculo         NUMBER(15,2) DEFAULT 0,
  icms_st_valor                NUMBER(15,2) DEFAULT 0,
  icms_st_margem_lucro         NUMBER(7,4) DEFAULT 0,
  ipi_cst                      VARCHAR2(2),
  ipi_base_calculo             NUMBER(15,2) DEFAULT 0,
  ipi_aliquota                 NUMBER(7,4) DEFAULT 0,
  ipi_valor                    NUMBER(15,2) DEFAULT 0,
  pis_cst                      VARCHAR2(2),
  pis_base_calculo             NUMBER(15,2) DEFAULT 0,
  pis_aliquota                 NUMBER(7,4) DEFAULT 0,
  pis_valor                    NUMBER(15,2) DEFAULT 0,
  cofins_cst                   VARCHAR2(2),
  cofins_base_calculo          NUMBER(15,2) DEFAULT 0,
  cofins_aliquota              NUMBER(7,4) DEFAULT 0,
  cofins_valor                 NUMBER(15,2) DEFAULT 0,
  valor_aproximado_tributos    NUMBER(15,2) DEFAULT 0,
  valor_total_tributos         NUMBER(15,2) DEFAULT 0,
  valor_desoneracao_beneficio  NUMBER(15,2),
  codigo_beneficio_icms        VARCHAR2(10)
);
CREATE INDEX korva_pdv.ix_cupom_item_cupom ON korva_pdv.cupom_item (id_cupom, sequencial_ins);
CREATE SEQUENCE korva_pdv.sq_cupom_item START WITH 1000;

-- A receipt of a coupon: origem T through the card terminal, M (or none) typed.
CREATE TABLE korva_pdv.cupom_recebimento (
  id_cupom_recebimento    NUMBER(10) PRIMARY KEY,
  id_cupom                NUMBER(10) NOT NULL,
  id_forma_pagamento      NUMBER(10) NOT NULL,
  valor                   NUMBER(15,2) DEFAULT 0,
  origem                  VARCHAR2(1),
  id_operadora_cartao     NUMBER(10),
  nome_adm_cartao         VARCHAR2(60),
  rede_cartao             VARCHAR2(60),
  protocolo_autorizacao   VARCHAR2(40),
  recebimento_enviado     NUMBER(1) DEFAULT 1
);
CREATE INDEX korva_pdv.ix_cupom_receb_cupom ON korva_pdv.cupom_recebimento (id_cupom);
CREATE SEQUENCE korva_pdv.sq_cupom_recebimento START WITH 1000;

-- The card-terminal operations of a receipt: CRT a sale, CNC its cancellation.
CREATE TABLE korva_pdv.tef_operacao (
  id_tef_operacao         NUMBER(10) PRIMARY KEY,
  id_cupom_recebimento    NUMBER(10) NOT NULL,
  tipo                    VARCHAR2(3) NOT NULL
);

CREATE TABLE korva_pdv.fechamento (
  id_fechamento     NUMBER(10) PRIMARY KEY,
  sequencial_pdv    NUMBER(5) NOT NULL,
  data_fechamento   DATE NOT NULL
);
CREATE SEQUENCE korva_pdv.sq_fechamento START WITH 1000;

CREATE SEQUENCE korva_pdv.sq_numero_lote_nfce START WITH 5000;
CREATE SEQUENCE korva_pdv.sq_numero_lote_nfe START WITH 7000;
