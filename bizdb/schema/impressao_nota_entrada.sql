-- What the prints of an incoming invoice read besides the invoice (docs/printing.md): the
-- entities' and carriers' addresses and inscriptions, the rural properties' description
-- and district, the cooperative's rural properties, the setting that names the print
-- layout, the counted quantity of an item, the approval levels of the purchase orders the
-- materials receipt names, and the invoice-form layouts with their order categories.

ALTER TABLE korva_ven.entidade ADD (
  endereco        VARCHAR2(100),
  numero          VARCHAR2(10),
  bairro          VARCHAR2(60),
  cep             VARCHAR2(9),
  rg_inscricao    VARCHAR2(20),
  regime_especial VARCHAR2(20));

ALTER TABLE korva_ven.transportadora ADD (
  cgc                VARCHAR2(18),
  inscricao_estadual VARCHAR2(20),
  endereco           VARCHAR2(100),
  numero             VARCHAR2(10),
  bairro             VARCHAR2(60),
  cidade             VARCHAR2(60),
  uf                 VARCHAR2(2));

ALTER TABLE korva_pec.propriedade_rural ADD (descricao VARCHAR2(100), bairro VARCHAR2(60));

-- The rural properties of the cooperative's members, as the print options offer them
-- with the billing method METODO_A.
CREATE TABLE korva_coop.propriedade_rural (
  id_propriedade_rural NUMBER(10) PRIMARY KEY,
  id_entidade          NUMBER(10),
  endereco             VARCHAR2(100));

-- The species and series of the invoices a company numbers by its sales parameters (the
-- Tarunel CP form's next number when CONTROLA_NUMERACAO_NOTA is 1).
ALTER TABLE korva_ven.parametros ADD (especie VARCHAR2(10), serie VARCHAR2(5));

-- The export of this library that "Imprimir nota" runs (ex_imprime_nota_entrada_velmora ...).
ALTER TABLE korva.config_korva ADD (imprime_nota_entrada VARCHAR2(100));

-- The quantity counted on receipt, beside the invoiced one.
ALTER TABLE korva_mat.item_entrada ADD (quantidade_conferida NUMBER(15,4));

-- Who typed a purchase item, and the approval level of an order (ALCADA_ESPECIAL 1: the
-- special level's users approve it).
ALTER TABLE korva_mat.item_compra ADD (usuario VARCHAR2(30));
ALTER TABLE korva_mat.ordem_compra ADD (id_alcada NUMBER(10), alcada_especial NUMBER(1) DEFAULT 0);

-- The users of an approval level, normal and special.
CREATE TABLE korva_mat.usuario_alcada (
  id_alcada NUMBER(10) NOT NULL,
  usuario   VARCHAR2(30) NOT NULL,
  PRIMARY KEY (id_alcada, usuario));
CREATE TABLE korva_mat.usuario_alcada_especial (
  id_alcada NUMBER(10) NOT NULL,
  usuario   VARCHAR2(30) NOT NULL,
  PRIMARY KEY (id_alcada, usuario));

-- The database's users, as Oracle's dictionary view lists them.
CREATE VIEW all_users AS SELECT UPPER(name) username, user_id FROM ora_user;

-- The invoice-form layouts: a report template (our JSON format, platform/report) per kind
-- of pre-printed form, found by its description, which is unique.
CREATE TABLE korva_fis.layout_nota_fiscal (
  id_layout_nota_fiscal NUMBER(10) PRIMARY KEY,
  descricao             VARCHAR2(40) NOT NULL,
  layout                BLOB);
CREATE UNIQUE INDEX korva_fis.ux_layout_nota_fiscal_descricao ON korva_fis.layout_nota_fiscal (descricao);
CREATE SEQUENCE korva_fis.sq_layout_nota_fiscal START WITH 1 INCREMENT BY 1;

ALTER TABLE korva_ven.categoria_pedido ADD (id_layout_nota_fiscal NUMBER(10));

-- The trade name the print options' client search shows ("Fantasia").
ALTER TABLE korva_fin.cliente ADD (nome_fantazia VARCHAR2(60));

-- The outgoing-invoice number sequence of a company (one row per series; the Sorvelha and
-- Fennaldo forms number an unprinted invoice with the greatest SEQUENCIA_NOTA plus 1 and
-- set every row of the company to it).
CREATE TABLE korva_mat.nota_saida_sequencia (
  codigo_empresa NUMBER(5) NOT NULL,
  serie          VARCHAR2(5) NOT NULL,
  sequencia_nota NUMBER(10) DEFAULT 0 NOT NULL,
  PRIMARY KEY (codigo_empresa, serie));

-- The stock-account rows of a material's lot (SEQUENCIAL_MATERIAL, as the invoice's items
-- name it) and the document number written on them when the invoice is numbered.
ALTER TABLE korva_mat.conta_corrente_estoque ADD (sequencial_material NUMBER(10), documento NUMBER(10));
ALTER TABLE korva_mat.item_entrada ADD (sequencial_material NUMBER(10));

-- Whether the Trevisco form crosses its entry box (2 or 3).
ALTER TABLE korva_ven.parametros ADD (imprime_tipo_nota NUMBER(1) DEFAULT 0);

-- The classification code printed beside the item (company 3's form, Trelvinor, Castrevo).
ALTER TABLE korva_fis.classificacao_fiscal ADD (codigo_classificacao VARCHAR2(10));

-- The customer's telephone, on the forms whose sender is a customer record.
ALTER TABLE korva_fin.cliente ADD (fone VARCHAR2(20));

-- The cooperative's rural properties: the address block the Sorvelha form prints in place
-- of the sender's.
ALTER TABLE korva_coop.propriedade_rural ADD (
  bairro             VARCHAR2(60),
  cidade             VARCHAR2(60),
  uf                 VARCHAR2(2),
  cep                VARCHAR2(9),
  cnpj               VARCHAR2(18),
  inscricao_estadual VARCHAR2(20),
  inscricao_produtor VARCHAR2(20));

-- The installation's fiscal post (999-9), printed on the Sorvelha form's footer.
ALTER TABLE korva.config_korva ADD (codigo_posto_fiscal VARCHAR2(5));
