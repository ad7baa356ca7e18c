-- Schema KORVA_COOP: the cooperative (its members' rural properties).

-- ============================================================ impressao_nota_entrada
-- What the prints of an incoming invoice read besides the invoice (docs/printing.md): the
-- entities' and carriers' addresses and inscriptions, the rural properties' description
-- and district, the cooperative's rural properties, the setting that names the print
-- layout, the counted quantity of an item, the approval levels of the purchase orders the
-- materials receipt names, and the invoice-form layouts with their order categories.

-- The rural properties of the cooperative's members, as the print options offer them
-- with the billing method METODO_A.
CREATE TABLE korva_coop.propriedade_rural (
  id_propriedade_rural NUMBER(10) PRIMARY KEY,
  id_entidade          NUMBER(10),
  endereco             VARCHAR2(100),
  -- The cooperative's rural properties: the address block the Sorvelha form prints in place
  -- of the sender's.
  bairro             VARCHAR2(60),
  cidade             VARCHAR2(60),
  uf                 VARCHAR2(2),
  cep                VARCHAR2(9),
  cnpj               VARCHAR2(18),
  inscricao_estadual VARCHAR2(20),
  inscricao_produtor VARCHAR2(20)
);
