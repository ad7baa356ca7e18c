-- Version 14, from version 13: an integration API is called whenever it has an address. The APIs
-- an earlier version kept switched off (ativa = 0) lose their address, so that they stay
-- uncalled until an administrator gives them one again. What the traceability of a shipped
-- load reads of the plants: the units and their database links (korva.unidade), the company and
-- reception item a received box came from (korva_ven.consistencia_item_recepcao) and the
-- city's key and IBGE code as the traceability and trip statements name them
-- (korva_fin.cidade.codigo and codigo_municipio_ibge, computed from codigo_cidade and
-- codigo_ibge; its name, descricao, came with version 10).
-- Described in their schema files.

UPDATE korva_mat.integracao_api SET url = NULL WHERE ativa = 0;
CREATE TABLE korva.unidade (
  codigo_unidade NUMBER(10) PRIMARY KEY,
  descricao      VARCHAR2(100),
  codigo_empresa NUMBER(10),
  dblink         VARCHAR2(128)
);
ALTER TABLE korva_ven.consistencia_item_recepcao ADD (codigo_empresa_origem NUMBER(10));
ALTER TABLE korva_ven.consistencia_item_recepcao ADD (id_item_recepcao_produto NUMBER(10));
ALTER TABLE korva_fin.cidade ADD (codigo NUMBER(10) GENERATED ALWAYS AS (codigo_cidade) VIRTUAL);
ALTER TABLE korva_fin.cidade ADD (codigo_municipio_ibge NUMBER(7) GENERATED ALWAYS AS (codigo_ibge) VIRTUAL);
