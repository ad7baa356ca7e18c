-- What the item editor keeps beside the item row: batches and validity of the stock that
-- enters (with the batches transferred to an item), the fixed assets made from an item with
-- their series and plates, locations by cost object and CIAP instalments, and the import
-- declaration data with its additions.

-- ---- batches (a product's code and description are columns of korva_ven.produto)
ALTER TABLE korva_mat.lote_validade ADD (
  sequencial_produto        NUMBER(10),
  documento                 VARCHAR2(30),
  referencia                VARCHAR2(30),
  referencia2               VARCHAR2(30),
  id_item_compra            NUMBER(10),
  id_devolucao_cliente_item NUMBER(10));
CREATE SEQUENCE korva_mat.sq_lote_validade START WITH 1000;

-- A batch moved (in part) to another item: the quantity the receiving item holds of it.
CREATE TABLE korva_mat.lote_validade_transferencia (
  id_lote_validade_transferencia NUMBER(10) PRIMARY KEY,
  id_lote_validade               NUMBER(10) NOT NULL,
  sequencial_item_entrada        NUMBER(10) NOT NULL,
  quantidade                     NUMBER(15,4) DEFAULT 0
);
CREATE INDEX korva_mat.ix_lote_transf_item ON korva_mat.lote_validade_transferencia (sequencial_item_entrada);
CREATE INDEX korva_mat.ix_lote_transf_lote ON korva_mat.lote_validade_transferencia (id_lote_validade);

-- ---- fixed assets
CREATE TABLE korva_fis.categoria (
  id_categoria         NUMBER(10) PRIMARY KEY,
  descricao            VARCHAR2(100) NOT NULL,
  calcular_depreciacao NUMBER(1) DEFAULT 1,
  taxa_depreciacao     NUMBER(7,4) DEFAULT 0,
  vida_util            NUMBER(5)
);
CREATE TABLE korva_fis.marca_bem (
  id_marca_bem     NUMBER(10) PRIMARY KEY,
  codigo_marca_bem VARCHAR2(10) NOT NULL,
  descricao        VARCHAR2(100) NOT NULL
);
CREATE TABLE korva_fis.modelo_bem (
  id_modelo_bem     NUMBER(10) PRIMARY KEY,
  id_marca_bem      NUMBER(10) NOT NULL,
  codigo_modelo_bem VARCHAR2(10) NOT NULL,
  descricao         VARCHAR2(100) NOT NULL
);
-- Places; a place of a cost object or (null) of any.
CREATE TABLE korva_fis.local (
  id_local            NUMBER(10) PRIMARY KEY,
  descricao           VARCHAR2(100) NOT NULL,
  codigo_objeto_custo NUMBER(10)
);

ALTER TABLE korva_fis.bem ADD (
  codigo_empresa              NUMBER(5),
  sequencial_item_entrada     NUMBER(10),
  sequencial_nota_entrada     NUMBER(10),
  complemento                 VARCHAR2(4000),
  id_categoria                NUMBER(10),
  id_marca_bem                NUMBER(10),
  id_modelo_bem               NUMBER(10),
  numero_serie                VARCHAR2(60),
  valor_aquisicao             NUMBER(17,6),
  valor_base_depreciacao      NUMBER(17,6),
  vida_util                   NUMBER(9,4),
  taxa_depreciacao            NUMBER(7,4),
  valor_depreciacao_acumulada NUMBER(15,2),
  id_local                    NUMBER(10),
  responsavel                 VARCHAR2(20),
  observacao_local            VARCHAR2(4000),
  valor_base_ciap             NUMBER(15,2),
  credita_pis                 NUMBER(1),
  aliquota_pis                NUMBER(7,4),
  credita_cofins              NUMBER(1),
  aliquota_cofins             NUMBER(7,4),
  id_agregado                 NUMBER(10),
  numero_parcela_ciap         NUMBER(3),
  valor_original_ciap         NUMBER(15,2),
  data_baixa                  DATE);
-- An asset code belongs to one asset of a company.
CREATE UNIQUE INDEX korva_fis.ux_bem_empresa_codigo ON korva_fis.bem (codigo_empresa, codigo_bem);
CREATE INDEX korva_fis.ix_bem_item ON korva_fis.bem (sequencial_item_entrada);
CREATE SEQUENCE korva_fis.sq_bem START WITH 1000;

-- Series and plates of the assets of an item: one row per asset unit of the item.
CREATE TABLE korva_mat.item_entrada_bem (
  id_item_entrada_bem     NUMBER(10) PRIMARY KEY,
  sequencial_item_entrada NUMBER(10) NOT NULL,
  id_bem                  NUMBER(10),
  numero_serie            VARCHAR2(60),
  numero_placa_registro   VARCHAR2(20)
);
CREATE INDEX korva_mat.ix_item_entrada_bem_item ON korva_mat.item_entrada_bem (sequencial_item_entrada);
CREATE SEQUENCE korva_mat.sq_item_entrada_bem START WITH 1000;

-- How many of an item's assets go to each cost object.
CREATE TABLE korva_fis.localizacao_bem (
  id_localizacao_bem      NUMBER(10) PRIMARY KEY,
  sequencial_item_entrada NUMBER(10) NOT NULL,
  codigo_objeto_custo     NUMBER(10),
  quantidade              NUMBER(15,4) DEFAULT 0
);
CREATE INDEX korva_fis.ix_localizacao_bem_item ON korva_fis.localizacao_bem (sequencial_item_entrada);
CREATE SEQUENCE korva_fis.sq_localizacao_bem START WITH 1000;

-- CIAP: the ICMS credit of an asset item in monthly instalments.
CREATE TABLE korva_mat.item_entrada_bem_ciap (
  id_item_entrada_bem_ciap NUMBER(10) PRIMARY KEY,
  sequencial_item_entrada  NUMBER(10) NOT NULL,
  numero_parcela           NUMBER(3) NOT NULL,
  valor                    NUMBER(17,4) DEFAULT 0
);
CREATE INDEX korva_mat.ix_item_bem_ciap_item ON korva_mat.item_entrada_bem_ciap (sequencial_item_entrada, numero_parcela);
CREATE SEQUENCE korva_mat.sq_item_entrada_bem_ciap START WITH 1000;

-- ---- import declaration additions
CREATE TABLE korva_mat.item_entrada_adicao (
  id_item_entrada_adicao  NUMBER(10) PRIMARY KEY,
  sequencial_item_entrada NUMBER(10) NOT NULL,
  numero_adicao           VARCHAR2(3),
  codigo_fabricante       NUMBER(10),
  desconto                NUMBER(15,2) DEFAULT 0
);
CREATE INDEX korva_mat.ix_item_entrada_adicao_item ON korva_mat.item_entrada_adicao (sequencial_item_entrada);
CREATE SEQUENCE korva_mat.sq_item_entrada_adicao START WITH 1000;

-- ---- item columns of the asset and import tabs
ALTER TABLE korva_mat.item_entrada ADD (
  id_bem                       NUMBER(10),
  descricao_bem                VARCHAR2(200),
  complemento_bem              VARCHAR2(4000),
  id_categoria_bem             NUMBER(10),
  id_marca_bem                 NUMBER(10),
  id_modelo_bem                NUMBER(10),
  numero_serie_bem             VARCHAR2(60),
  codigo_objeto_custo_bem      NUMBER(10),
  id_local_bem                 NUMBER(10),
  responsavel_bem              VARCHAR2(20),
  observacao_local_bem         VARCHAR2(4000),
  codigo_agregado              VARCHAR2(30),
  id_agregado                  NUMBER(10),
  numero_di                    VARCHAR2(20),
  numero_acdraw                VARCHAR2(20),
  data_registro_di             DATE,
  local_desembaraco            VARCHAR2(60),
  data_desembaraco             DATE,
  codigo_fornecedor_exportador NUMBER(10),
  id_entidade_exportador       NUMBER(10));
