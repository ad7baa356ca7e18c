-- What the outside-service connectors read and write: the e-mail queue and its processes,
-- the entities' e-mail lists, shipped loads with their orders, outgoing invoices and
-- batches, the trip-monitoring and traceability columns, and the production and livestock
-- rows that trace a shipped box back to the slaughtered animal and its farm.

-- ---------------------------------------------------------------- e-mail queue

-- Notification processes (1 finance, 2 purchasing, ...) with their default sender.
CREATE TABLE korva.processo_notificacao (
  id_processo_notificacao NUMBER(10) PRIMARY KEY,
  descricao               VARCHAR2(100),
  remetente_default       VARCHAR2(200)
);

-- Ready-made subjects and texts per process.
CREATE TABLE korva.auto_texto (
  id_auto_texto           NUMBER(10) PRIMARY KEY,
  id_processo_notificacao NUMBER(10),
  assunto                 VARCHAR2(200),
  mensagem                VARCHAR2(4000)
);

-- One row per e-mail waiting for the outside sender (enviado 0) or sent by it.
CREATE TABLE korva.notificacao (
  id_notificacao          NUMBER(10) PRIMARY KEY,
  id_processo_notificacao NUMBER(10),
  data_criacao            DATE,
  usuario_criacao         VARCHAR2(30),
  tipo                    VARCHAR2(1),
  remetente               VARCHAR2(200),
  destinatario            VARCHAR2(2000),
  assunto                 VARCHAR2(500),
  mensagem                CLOB,
  enviado                 NUMBER(1) DEFAULT 0,
  tabela                  VARCHAR2(60),
  chave                   VARCHAR2(60),
  codigo_empresa          NUMBER(5)
);
CREATE SEQUENCE korva.sq_notificacao;

-- The files attached to an e-mail, whole.
CREATE TABLE korva.notificacao_anexo (
  id_notificacao_anexo NUMBER(10) PRIMARY KEY,
  id_notificacao       NUMBER(10) NOT NULL,
  anexo                BLOB,
  nome_arquivo         VARCHAR2(260)
);
CREATE INDEX korva.ix_notificacao_anexo_notif ON korva.notificacao_anexo (id_notificacao);
CREATE SEQUENCE korva.sq_notificacao_anexo;

-- E-mail addresses of an entity by type (FI finance, FA invoicing, CO commercial,
-- EX export, PE personal, CP purchasing, other: file transfer).
CREATE TABLE korva_ven.entidade_email (
  id_entidade_email NUMBER(10) PRIMARY KEY,
  id_entidade       NUMBER(10) NOT NULL,
  tipo_mail         VARCHAR2(2),
  email             VARCHAR2(200)
);
CREATE INDEX korva_ven.ix_entidade_email_entidade ON korva_ven.entidade_email (id_entidade);
CREATE SEQUENCE korva_ven.sq_entidade_email START WITH 1000;

-- The code users know an entity by.
ALTER TABLE korva_ven.entidade ADD (codigo_entidade NUMBER(10), fone VARCHAR2(20));

-- ---------------------------------------------------------------- shipped loads

-- Company settings of the trip monitoring and of the traceability service. The passwords
-- are read from here by the senders and never written anywhere else.
ALTER TABLE korva_ven.parametros ADD (
  utiliza_monitoramento_viagem NUMBER(1) DEFAULT 0,
  layout_integracao            VARCHAR2(1),
  web_service_url              VARCHAR2(500),
  web_service_usuario          VARCHAR2(100),
  web_service_senha            VARCHAR2(100),
  codigo_cancelamento          VARCHAR2(20),
  tipo_monitoramento           VARCHAR2(20),
  temperatura_minima           NUMBER(5),
  temperatura_maxima           NUMBER(5),
  integra_safe_trace           NUMBER(1) DEFAULT 0,
  host_safe_trace              VARCHAR2(200),
  url_safe_trace               VARCHAR2(500),
  usuario_safe_trace           VARCHAR2(100),
  senha_safe_trace             VARCHAR2(100),
  destinatario_safe_trace      VARCHAR2(200),
  id_auto_texto_safe_trace     NUMBER(10)
);

ALTER TABLE korva_fis.empresa ADD (sif VARCHAR2(10));

ALTER TABLE korva_fin.cidade ADD (latitude VARCHAR2(20), longitude VARCHAR2(20));

-- Clients: address, position, group (head office CNPJ) and traceability flag.
ALTER TABLE korva_fin.cliente ADD (
  endereco         VARCHAR2(100),
  numero           VARCHAR2(10),
  bairro           VARCHAR2(60),
  cidade           VARCHAR2(60),
  latitude         NUMBER(12,8),
  longitude        NUMBER(12,8),
  cgc_matriz       VARCHAR2(18),
  ativo_safe_trace NUMBER(1) DEFAULT 0
);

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
  longitude                NUMBER(12,8)
);

CREATE TABLE korva_fin.representante (
  codigo_representante NUMBER(10) PRIMARY KEY,
  razao_social         VARCHAR2(100),
  fone                 VARCHAR2(20),
  e_mail               VARCHAR2(200)
);

-- Weighings of vehicles at the gate.
CREATE TABLE korva_pec.pesagem (
  id_pesagem  NUMBER(10) PRIMARY KEY,
  peso_bruto  NUMBER(15,3),
  peso_tara   NUMBER(15,3)
);

-- A shipped load, its transshipment split and the trip-monitoring state.
CREATE TABLE korva_ven.romaneio (
  sequencial_romaneio         NUMBER(10) PRIMARY KEY,
  codigo_empresa              NUMBER(5) NOT NULL,
  data_romaneio               DATE,
  sequencial_regiao_venda     NUMBER(10),
  sequencial_transportadora   NUMBER(10),
  codigo_motorista            NUMBER(10),
  placa_veiculo               VARCHAR2(10),
  id_pesagem                  NUMBER(10),
  possui_romaneio_transbordo  NUMBER(1) DEFAULT 0,
  sequencial_romaneio_mestre  NUMBER(10),
  transbordo_carga            NUMBER(1) DEFAULT 0,
  xml_envio_monitoramento     CLOB,
  xml_retorno_monitoramento   CLOB,
  status_monitoramento        VARCHAR2(1),
  data_envio_monitoramento    DATE,
  usuario_envio_monitoramento VARCHAR2(30),
  protocolo_envio_moni        NUMBER(10),
  data_cancelamento_moni      DATE,
  usuario_cancelamento_moni   VARCHAR2(30)
);

-- Sales orders.
CREATE TABLE korva_ven.pedido (
  sequencial_pedido        NUMBER(10) PRIMARY KEY,
  numero_pedido            NUMBER(10),
  codigo_empresa           NUMBER(5) NOT NULL,
  codigo_cliente           NUMBER(10),
  codigo_representante     NUMBER(10),
  sequencial_romaneio      NUMBER(10),
  sequencial_local_entrega NUMBER(10),
  ordem_carregamento       NUMBER(5),
  data_emissao             DATE,
  data_entrega             DATE,
  situacao                 VARCHAR2(1)
);
CREATE INDEX korva_ven.ix_pedido_romaneio ON korva_ven.pedido (sequencial_romaneio);

-- Outgoing invoices of the loads.
ALTER TABLE korva_mat.nota_saida ADD (
  sequencial_pedido      NUMBER(10),
  sequencial_romaneio    NUMBER(10),
  situacao               VARCHAR2(1),
  data_saida             DATE,
  peso_bruto             NUMBER(15,3),
  peso_liquido           NUMBER(15,3),
  valor_total            NUMBER(15,2),
  observacoes_corpo      VARCHAR2(2000),
  observacoes_adicionais VARCHAR2(2000)
);

-- Products as the loads ship them.
ALTER TABLE korva_ven.produto ADD (
  codigo_produto        NUMBER(10),
  descricao             VARCHAR2(100),
  codigo_barra          VARCHAR2(20),
  tipo_classificacao    VARCHAR2(5),
  id_embalagem          NUMBER(10),
  embalagem_individual  NUMBER(15,3),
  quantidade_embalagem  NUMBER(15,3),
  embalagem_coletiva    NUMBER(15,3),
  tara_producao         NUMBER(15,3),
  peso_liquido          NUMBER(15,3)
);

CREATE TABLE korva_ven.produto_ean (
  sequencial_produto NUMBER(10) NOT NULL,
  codigo_empresa     NUMBER(5) NOT NULL,
  padrao             VARCHAR2(2),
  ean                VARCHAR2(20)
);

CREATE TABLE korva_ven.embalagem (
  id_embalagem NUMBER(10) PRIMARY KEY,
  descricao    VARCHAR2(60),
  peso         NUMBER(15,3)
);

-- Product lines of an outgoing invoice.
CREATE TABLE korva_ven.item_saida_produto (
  id_item_saida_produto NUMBER(10) PRIMARY KEY,
  sequencial_nota_saida NUMBER(10) NOT NULL,
  sequencial_produto    NUMBER(10) NOT NULL,
  codigo_unidade_medida VARCHAR2(6),
  quantidade            NUMBER(15,3),
  peso                  NUMBER(15,3),
  valor_unitario        NUMBER(15,4)
);
CREATE INDEX korva_ven.ix_item_saida_produto_nota ON korva_ven.item_saida_produto (sequencial_nota_saida);

-- Lines of a sales order and their shipped batches.
CREATE TABLE korva_ven.item_pedido (
  sequencial_item_pedido NUMBER(10) PRIMARY KEY,
  sequencial_pedido      NUMBER(10) NOT NULL,
  sequencial_produto     NUMBER(10) NOT NULL,
  quantidade             NUMBER(15,3),
  quantidade_peso        NUMBER(15,3),
  quantidade_peso_bruto  NUMBER(15,3),
  quantidade_faturar     NUMBER(15,3),
  modo_embarque          VARCHAR2(1)
);
CREATE INDEX korva_ven.ix_item_pedido_pedido ON korva_ven.item_pedido (sequencial_pedido);

CREATE TABLE korva_ven.item_pedido_lote (
  id_item_pedido_lote    NUMBER(10) PRIMARY KEY,
  sequencial_item_pedido NUMBER(10) NOT NULL,
  peso                   NUMBER(15,3)
);
CREATE INDEX korva_ven.ix_item_pedido_lote_item ON korva_ven.item_pedido_lote (sequencial_item_pedido);

-- ---------------------------------------------------------------- production

CREATE TABLE korva_pcp.familia (
  id_familia NUMBER(10) PRIMARY KEY,
  descricao  VARCHAR2(60)
);

-- Production tables (one deboning or processing run) and their production orders.
CREATE TABLE korva_pcp.tabela_pcp (
  id_tabela_pcp  NUMBER(10) PRIMARY KEY,
  codigo_empresa NUMBER(5),
  id_familia     NUMBER(10),
  data_criacao   DATE
);

CREATE TABLE korva_pcp.ordem_producao (
  id_ordem_producao NUMBER(10) PRIMARY KEY,
  id_tabela_pcp     NUMBER(10) NOT NULL,
  data_abate        DATE,
  sif               VARCHAR2(10)
);

-- Batches: a box made by a production table, or a quarter that entered a deboning.
CREATE TABLE korva_pcp.lote_entrada (
  id_lote_entrada          NUMBER(10) PRIMARY KEY,
  id_tabela_pcp            NUMBER(10),
  id_item_pedido_lote      NUMBER(10),
  id_item_recepcao_produto NUMBER(10),
  sequencial_produto       NUMBER(10),
  numero_caixa             VARCHAR2(30),
  data_producao            DATE,
  data_validade            DATE,
  data_abate               DATE,
  codigo_sif               VARCHAR2(10),
  id_pallet_expedicao      VARCHAR2(20),
  tara_total               NUMBER(15,3),
  quantidade               NUMBER(15,3)
);
CREATE INDEX korva_pcp.ix_lote_entrada_item_lote ON korva_pcp.lote_entrada (id_item_pedido_lote);
CREATE INDEX korva_pcp.ix_lote_entrada_tabela ON korva_pcp.lote_entrada (id_tabela_pcp);

-- A carcass quarter (band 1 or 2) of a slaughtered animal, as a batch.
CREATE TABLE korva_pcp.quarteio (
  id_quarteio        NUMBER(10) PRIMARY KEY,
  id_lote_entrada    NUMBER(10) NOT NULL,
  id_registro_abate  NUMBER(10),
  banda              NUMBER(1)
);

-- ---------------------------------------------------------------- livestock

ALTER TABLE korva_pec.propriedade_rural ADD (
  id_entidade      NUMBER(10),
  nirf             VARCHAR2(20),
  numero_car       VARCHAR2(60),
  cnpj_propriedade VARCHAR2(18)
);

CREATE TABLE korva_pec.ordem_compra_gado (
  id_ordem_compra_gado     NUMBER(10) PRIMARY KEY,
  id_propriedade_rural     NUMBER(10),
  id_entidade_proprietario NUMBER(10)
);

CREATE TABLE korva_pec.recebimento_gado (
  id_recebimento_gado  NUMBER(10) PRIMARY KEY,
  id_ordem_compra_gado NUMBER(10) NOT NULL
);

CREATE TABLE korva_pec.nota_fiscal_produtor (
  id_nota_fiscal_produtor    NUMBER(10) PRIMARY KEY,
  id_recebimento_gado        NUMBER(10) NOT NULL,
  numero_nota_fiscal_produtor VARCHAR2(20)
);

CREATE TABLE korva_pec.gta (
  id_gta              NUMBER(10) PRIMARY KEY,
  id_recebimento_gado NUMBER(10) NOT NULL,
  numero_gta          VARCHAR2(20)
);

CREATE TABLE korva_pec.grupo_especie (
  id_grupo_especie NUMBER(10) PRIMARY KEY,
  descricao        VARCHAR2(60)
);

CREATE TABLE korva_pec.especie_gado (
  id_especie_gado  NUMBER(10) PRIMARY KEY,
  id_grupo_especie NUMBER(10),
  descricao        VARCHAR2(60)
);

CREATE TABLE korva_pec.item_recebimento_gado (
  id_item_recebimento_gado NUMBER(10) PRIMARY KEY,
  id_recebimento_gado      NUMBER(10) NOT NULL,
  id_especie_gado          NUMBER(10)
);

CREATE TABLE korva_pec.lote_abate (
  id_lote_abate        NUMBER(10) PRIMARY KEY,
  id_ordem_compra_gado NUMBER(10),
  data                 DATE,
  sequencia            NUMBER(10)
);

CREATE TABLE korva_pec.qualidade_carcaca (
  id_qualidade_carcaca NUMBER(10) PRIMARY KEY,
  descricao            VARCHAR2(60)
);

CREATE TABLE korva_pec.carcaca_pesagem (
  id_carcaca_pesagem   NUMBER(10) PRIMARY KEY,
  id_qualidade_carcaca NUMBER(10),
  peso1                NUMBER(15,3),
  peso2                NUMBER(15,3)
);

-- One slaughtered animal.
CREATE TABLE korva_pec.registro_abate (
  id_registro_abate  NUMBER(10) PRIMARY KEY,
  codigo_empresa     NUMBER(5),
  id_lote_abate      NUMBER(10),
  id_carcaca_pesagem NUMBER(10),
  sequencia_abate    NUMBER(10),
  sexo               VARCHAR2(1),
  numero_dentes      NUMBER(2)
);

-- Deboning weighings: a batch (quarter or intermediate cut) weighed into a production order.
CREATE TABLE korva_pec.pesagem_desossa (
  id_pesagem_desossa NUMBER(10) PRIMARY KEY,
  id_ordem_producao  NUMBER(10) NOT NULL,
  id_lote_entrada    NUMBER(10),
  id_registro_abate  NUMBER(10),
  data_movimento     DATE
);

-- ---------------------------------------------------------------- traceability rows

CREATE TABLE korva_ven.safetrace (
  id_safetrace        NUMBER(10) PRIMARY KEY,
  sequencial_romaneio NUMBER(10) NOT NULL,
  xml_remessa         CLOB,
  data_geracao        DATE,
  usuario_geracao     VARCHAR2(30),
  situacao            VARCHAR2(1),
  enviado_manual      NUMBER(1) DEFAULT 0,
  data_envio          DATE,
  usuario_envio       VARCHAR2(30)
);
CREATE SEQUENCE korva_ven.sq_safetrace;

CREATE TABLE korva_ven.safetrace_pedido (
  id_safetrace_pedido NUMBER(10) PRIMARY KEY,
  sequencial_pedido   NUMBER(10) NOT NULL,
  xml_remessa         CLOB,
  data_geracao        DATE,
  usuario_geracao     VARCHAR2(30),
  situacao            VARCHAR2(1),
  enviado_manual      NUMBER(1) DEFAULT 0
);
CREATE SEQUENCE korva_ven.sq_safetrace_pedido;
