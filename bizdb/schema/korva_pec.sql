-- Schema KORVA_PEC: cattle owners and their rural properties (issuers of rural producers'
-- invoices).

CREATE TABLE korva_pec.pecuarista (
  codigo_pecuarista  NUMBER(10) PRIMARY KEY,
  nome               VARCHAR2(100) NOT NULL,
  possui_cnpj        NUMBER(1) DEFAULT 0,
  cpf                VARCHAR2(14),
  cnpj               VARCHAR2(18),
  id_entidade        NUMBER(10)
);

CREATE TABLE korva_pec.propriedade_rural (
  id_propriedade_rural NUMBER(10) PRIMARY KEY,
  nome                 VARCHAR2(100) NOT NULL,
  codigo_pecuarista    NUMBER(10),
  cnpj                 VARCHAR2(18),
  cidade               VARCHAR2(60),
  uf                   VARCHAR2(2)
);

-- Postal code of the property (korva_fin.cep): its city gives the property's state.
ALTER TABLE korva_pec.propriedade_rural ADD (cep VARCHAR2(8));
