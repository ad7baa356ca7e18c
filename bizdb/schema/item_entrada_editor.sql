-- What the item editor of an incoming invoice reads and writes besides the entry-tax
-- tables: the material's own data, units and their conversion, warehouses with the stock
-- rows that open a material in them, the suppliers' codes of a material, products and
-- their compositions, batches, and every column of an invoice item the editor binds.

-- ---------------------------------------------------------------- materials
-- NOME is the name an item shows; SITUACAO 'B' blocked, 'D' unblocked; TIPO_MATERIAL
-- (impostos_entrada.sql) 'P' product, 'M' material, 'S' service; APLICACAO_DIRETA 1: the
-- material is consumed at once; UTILIZA_LOTE_VALIDADE 'S': entries carry batches; the IVA
-- columns are the parameters of the value-added tax of country 5860.
ALTER TABLE korva_mat.material ADD (
  nome                          VARCHAR2(200),
  situacao                      VARCHAR2(1) DEFAULT 'D',
  destaca_ipi_base_calculo_icms NUMBER(1) DEFAULT 0,
  codigo_almoxarifado           NUMBER(10),
  aplicacao_direta              NUMBER(1) DEFAULT 0,
  utiliza_lote_validade         VARCHAR2(1) DEFAULT 'N',
  codigo_grupo                  NUMBER(5),
  codigo_familia                NUMBER(5),
  iva_codigo_cfop               NUMBER(10),
  iva_rubro                     VARCHAR2(3),
  iva_inciso                    VARCHAR2(10),
  iva_caixa                     VARCHAR2(10),
  iva_aliquota                  NUMBER(7,4));

CREATE TABLE korva_mat.unidade_medida (
  codigo_unidade_medida VARCHAR2(6) PRIMARY KEY,
  descricao             VARCHAR2(60) NOT NULL
);

-- The units a material may be bought in, with their factor into the stock unit: the
-- purchase units of korva_mat.material_unidade_compra and the stock unit itself (factor 1).
CREATE VIEW korva_mat.conversao_unidade AS
  SELECT m.codigo_material, m.codigo_unidade_medida unidade_medida_conversao, 1 fator_conversao
    FROM korva_mat.material m
   WHERE m.codigo_unidade_medida IS NOT NULL
  UNION
  SELECT u.codigo_material, u.codigo_unidade_medida unidade_medida_conversao, u.fator_conversao
    FROM korva_mat.material_unidade_compra u;

-- The supplier's own code of a material.
CREATE TABLE korva_mat.material_fornecedor (
  codigo_material            NUMBER(10) NOT NULL,
  codigo_fornecedor          NUMBER(10) NOT NULL,
  codigo_material_fornecedor VARCHAR2(60) NOT NULL,
  PRIMARY KEY (codigo_fornecedor, codigo_material_fornecedor)
);
CREATE INDEX korva_mat.ix_material_fornecedor_mat ON korva_mat.material_fornecedor (codigo_material, codigo_fornecedor);

-- ---------------------------------------------------------------- warehouses and stock
-- CODIGO_EMPRESA null: a warehouse every company uses.
CREATE TABLE korva_mat.almoxarifado (
  codigo_almoxarifado NUMBER(10) PRIMARY KEY,
  nome                VARCHAR2(50) NOT NULL,
  codigo_empresa      NUMBER(5),
  ativo               NUMBER(1) DEFAULT 1
);
CREATE VIEW korva_mat.v_almoxarifado AS
  SELECT a.codigo_almoxarifado, a.nome, a.codigo_empresa
    FROM korva_mat.almoxarifado a
   WHERE NVL(a.ativo, 1) = 1;

-- A material kept in a warehouse; ATIVO '0' closes the warehouse to the material.
CREATE TABLE korva_mat.estoque (
  codigo_material     NUMBER(10) NOT NULL,
  codigo_almoxarifado NUMBER(10) NOT NULL,
  ativo               VARCHAR2(1) DEFAULT '1',
  quantidade          NUMBER(15,4) DEFAULT 0,
  PRIMARY KEY (codigo_material, codigo_almoxarifado)
);

-- Automatic cost discount of a company's entries.
ALTER TABLE korva_mat.parametro_materiais ADD (
  desconto_automatico_custo NUMBER(1) DEFAULT 0,
  percentual_desconto_custo NUMBER(7,4) DEFAULT 0);

-- ---------------------------------------------------------------- products
CREATE TABLE korva_ven.produto (
  sequencial_produto     NUMBER(10) PRIMARY KEY,
  codigo_material        NUMBER(10),
  codigo_unidade_medida  VARCHAR2(6),
  descricao_exportacao   VARCHAR2(200),
  descricao_faturamento  VARCHAR2(200),
  substituicao_pis_cofins NUMBER(1) DEFAULT 0,
  quantidade_caixa       NUMBER(15,4)
);
CREATE INDEX korva_ven.ix_produto_material ON korva_ven.produto (codigo_material);
CREATE TABLE korva_ven.composicao (
  id_composicao      NUMBER(10) PRIMARY KEY,
  sequencial_produto NUMBER(10) NOT NULL
);
CREATE INDEX korva_ven.ix_composicao_produto ON korva_ven.composicao (sequencial_produto);

-- ---------------------------------------------------------------- category and items
-- Entry category settings the item editor reads: credit flags an item starts with, asset
-- control, per-item cost distribution and the special regime.
ALTER TABLE korva_mat.categoria_nota_entrada ADD (
  credita_icms                   NUMBER(1) DEFAULT 1,
  credita_ipi                    NUMBER(1) DEFAULT 0,
  credita_diferencial_aliquota   NUMBER(1) DEFAULT 0,
  controle_patrimonial           NUMBER(1) DEFAULT 0,
  operacao_controle_patrimonial  VARCHAR2(1),
  objeto_custo_item_nota_entrada NUMBER(1) DEFAULT 0,
  possui_regime_especial         NUMBER(1) DEFAULT 0);

-- Batches of an item, in the item's stock unit.
CREATE TABLE korva_mat.lote_validade (
  id_lote_validade        NUMBER(10) PRIMARY KEY,
  sequencial_item_entrada NUMBER(10) NOT NULL,
  numero_lote_fabrica     VARCHAR2(30),
  data_validade           DATE,
  quantidade              NUMBER(15,4) DEFAULT 0,
  etiqueta_impressa       NUMBER(1) DEFAULT 0
);
CREATE INDEX korva_mat.ix_lote_validade_item ON korva_mat.lote_validade (sequencial_item_entrada);

-- Every item column the editor binds besides those of impostos_entrada.sql. The LIBERADO_*
-- and LIBERA_* flags are 1 while the user types the computed value himself.
ALTER TABLE korva_mat.item_entrada ADD (
  unidade_entrada                VARCHAR2(6),
  quantidade_caixa               NUMBER(15,4),
  codigo_ncm                     VARCHAR2(10),
  ncm                            VARCHAR2(10),
  destaca_ipi_base_calculo_icms  NUMBER(1),
  aplicacao_direta               NUMBER(1) DEFAULT 0,
  percentual_desconto            NUMBER(7,4),   -- automatic cost discount
  nota_remessa                   NUMBER(10),
  sequencial_nota_saida          NUMBER(10),
  detalhes                       VARCHAR2(4000),
  utilizacao                     VARCHAR2(1),
  codigo_tipo_tributacao         NUMBER(2),
  icms_diferido                  NUMBER(7,4),
  aliquota_desoneracao           NUMBER(7,4),
  valor_desoneracao              NUMBER(15,2),
  valor_icms_destacado_nfe       NUMBER(15,2),
  imprime_obs_livros             NUMBER(1),
  nao_considera_desconto         NUMBER(1),
  base_calculo_icms_st           NUMBER(15,2),
  aliquota_icms_st               NUMBER(7,4),
  aliquota_reducao_icms_st       NUMBER(7,4),
  formato_icms_st_retido         NUMBER(2),
  base_calculo_ipi               NUMBER(15,2),
  codigo_base_credito            NUMBER(5),
  codigo_tipo_credito            NUMBER(5),
  base_calculo_pis               NUMBER(15,2),
  base_calculo_cofins            NUMBER(15,2),
  credito_presumido_pis_cofins   NUMBER(7,4),
  base_calculo_iss               NUMBER(15,2),
  aliquota_iss                   NUMBER(7,4),
  valor_iss                      NUMBER(15,2),
  iva_inciso                     VARCHAR2(10),
  iva_caixa                      VARCHAR2(10),
  prev_possui_contribuicao       NUMBER(1),
  codigo_tipo_imposto            NUMBER(5),
  codigo_tipo_servico            NUMBER(5),
  libera_retencao_principal      NUMBER(1),
  libera_retencao_adicional      NUMBER(1),
  liberado_valor_icms_nfe        NUMBER(1),
  liberado_valor_ipi_nfe         NUMBER(1),
  liberado_valor_pis_nfe         NUMBER(1),
  liberado_valor_cofins_nfe      NUMBER(1),
  liberado_valor_iss             NUMBER(1),
  libera_valor_desoneracao       NUMBER(1),
  tributacao_alterada_manual     NUMBER(1),
  libera_base_dif_aliquota       NUMBER(1),
  vida_util_bem                  NUMBER(5),
  taxa_depreciacao_bem           NUMBER(7,4),
  valor_depreciacao_acumulada    NUMBER(15,2),
  valor_original_ciap_bem        NUMBER(15,2),
  gerar_ciap_bem                 NUMBER(1),
  numero_parcela_ciap_bem        NUMBER(3),
  calcular_depreciacao           NUMBER(1),
  codigo_bem_inicial             VARCHAR2(30),
  codigo_bem                     VARCHAR2(30),
  tipo_di                        NUMBER(1),
  tpvia_transporte_intermediario NUMBER(2),
  import_tipo_intermediador      NUMBER(1),
  import_valor_adicional_renov   NUMBER(15,2),
  import_id_entidade_inter       NUMBER(10),
  base_calculo_importacao        NUMBER(15,2),
  valor_imposto_importacao       NUMBER(15,2),
  despesas_aduaneiras            NUMBER(15,2),
  iof                            NUMBER(15,2),
  uf_desembaraco                 VARCHAR2(2));
-- The item list of an invoice and the latest item of an invoice are read by the invoice key.
CREATE INDEX korva_mat.ix_item_entrada_nota_seq ON korva_mat.item_entrada (sequencial_nota_entrada, sequencial_item_entrada);
CREATE INDEX korva_mat.ix_item_entrada_material ON korva_mat.item_entrada (codigo_material);

-- ---------------------------------------------------------------- what an item carries
-- The cost destinations of an item: rows of the item's invoice, material and warehouse.
CREATE TABLE korva_mat.objeto_custo_item_entrada (
  id_objeto_custo_item_entrada NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada      NUMBER(10) NOT NULL,
  codigo_material              NUMBER(10) NOT NULL,
  codigo_almoxarifado          NUMBER(10) NOT NULL,
  codigo_objeto_custo          NUMBER(10),
  codigo_empenho               VARCHAR2(30),
  valor                        NUMBER(15,2) DEFAULT 0,
  id_bem                       NUMBER(10),
  quantidade_os_manutencao     NUMBER(15,4)
);
CREATE INDEX korva_mat.ix_objeto_custo_item_nota ON korva_mat.objeto_custo_item_entrada
  (sequencial_nota_entrada, codigo_material, codigo_almoxarifado);
CREATE SEQUENCE korva_mat.sq_objeto_custo_item_entrada;

-- Fixed assets and the series and plates of an item's assets.
CREATE TABLE korva_fis.bem (
  id_bem              NUMBER(10) PRIMARY KEY,
  codigo_bem          VARCHAR2(30) NOT NULL,
  descricao           VARCHAR2(200),
  codigo_objeto_custo NUMBER(10)
);
CREATE INDEX korva_fis.ix_bem_codigo ON korva_fis.bem (codigo_bem);
CREATE TABLE korva_mat.item_entrada_serie_placa (
  id_item_entrada_serie_placa NUMBER(10) PRIMARY KEY,
  sequencial_item_entrada     NUMBER(10) NOT NULL,
  numero_serie                VARCHAR2(60),
  placa                       VARCHAR2(8)
);
CREATE INDEX korva_mat.ix_item_serie_placa_item ON korva_mat.item_entrada_serie_placa (sequencial_item_entrada);

-- Settings the item editor reads: 1 opens an existing item on its warehouse or quantity
-- (purchase by grid); 1 lists in the material search only the materials of the supplier.
ALTER TABLE korva.config_korva ADD (
  compra_grade                NUMBER(1) DEFAULT 0,
  utiliza_material_fornecedor NUMBER(1) DEFAULT 0);

-- Products loaded in the containers of a sales order (an export): a returned product of a
-- bulletin whose order loaded it in a container is described by its export description.
CREATE TABLE korva_ven.container_produto (
  id_container_produto NUMBER(10) PRIMARY KEY,
  numero_pedido        NUMBER(10) NOT NULL,
  sequencial_produto   NUMBER(10) NOT NULL
);
CREATE INDEX korva_ven.ix_container_produto_pedido ON korva_ven.container_produto (numero_pedido, sequencial_produto);
