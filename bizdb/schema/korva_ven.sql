-- Schema KORVA_VEN: business entities (suppliers, clients, employees share one entity).

CREATE TABLE korva_ven.entidade (
  id_entidade        NUMBER(10) PRIMARY KEY,
  nome               VARCHAR2(100) NOT NULL,
  tipo_pessoa        VARCHAR2(1) DEFAULT 'J',
  cpf_cnpj           VARCHAR2(18),
  inscricao_estadual VARCHAR2(20),
  email              VARCHAR2(200),
  uf                 VARCHAR2(2),
  cidade             VARCHAR2(60),
  ativa              NUMBER(1) DEFAULT 1
);

CREATE SEQUENCE korva_ven.sq_entidade START WITH 1000;

-- Sales and supply settings per company.
CREATE TABLE korva_ven.parametros (
  codigo_empresa               NUMBER(5) PRIMARY KEY,
  fluxo_entrada                VARCHAR2(2),
  utiliza_nfe                  NUMBER(1) DEFAULT 0,
  identificacao_ambiente_nfe   NUMBER(1) DEFAULT 2,
  tipo_emissor                 NUMBER(1) DEFAULT 0,
  ativar_integracao_multi_cte  NUMBER(1)
);

-- Carriers.
CREATE TABLE korva_ven.transportadora (
  sequencial_transportadora NUMBER(10) PRIMARY KEY,
  razao_social              VARCHAR2(100) NOT NULL,
  id_entidade               NUMBER(10)
);

-- Goods received at the gate, by invoice number, series and the issuer's entity.
CREATE TABLE korva_ven.recepcao_produto (
  id_recepcao_produto NUMBER(10) PRIMARY KEY,
  codigo_empresa      NUMBER(5),
  numero_nota_entrada NUMBER(10),
  serie               VARCHAR2(5),
  id_entidade         NUMBER(10),
  tipo_documento      VARCHAR2(1),
  data_recepcao       DATE
);
CREATE INDEX korva_ven.ix_recepcao_produto_nota ON korva_ven.recepcao_produto (numero_nota_entrada, serie);

-- Client returns: an incoming invoice listed here belongs to the returns screen.
CREATE TABLE korva_ven.devolucao_cliente (
  id_devolucao_cliente    NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada NUMBER(10)
);
CREATE INDEX korva_ven.ix_devolucao_cliente_nota ON korva_ven.devolucao_cliente (sequencial_nota_entrada);

-- Return occurrence bulletins.
CREATE TABLE korva_ven.boletim_ocorrencia_dev (
  id_boletim_ocorrencia_dev NUMBER(10) PRIMARY KEY,
  numero_pedido             NUMBER(10),
  integral                  NUMBER(1),
  situacao                  VARCHAR2(1)
);

-- CT-e of the Multi-CTe integration.
CREATE TABLE korva_ven.item_multicte (
  id_item_multicte   NUMBER(10) PRIMARY KEY,
  codigo_empresa     NUMBER(5),
  cte_chave_acesso   VARCHAR2(44),
  codigo_fornecedor  NUMBER(10),
  codigo_cliente     NUMBER(10),
  numero_documento   NUMBER(10),
  data_emissao       DATE
);
CREATE INDEX korva_ven.ix_item_multicte_chave ON korva_ven.item_multicte (cte_chave_acesso);

-- Tax regime of the entity: 1 when it opted for the simplified regime (Simples Nacional).
ALTER TABLE korva_ven.entidade ADD (optante_simples NUMBER(1) DEFAULT 0);

-- Rural properties as the sales and supply screens read them.
CREATE VIEW korva_ven.v_propriedade_rural AS
  SELECT p.id_propriedade_rural, p.nome descricao, p.codigo_pecuarista, p.cnpj, p.cep
    FROM korva_pec.propriedade_rural p;
