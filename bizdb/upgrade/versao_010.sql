-- Version 10, from version 9: the city's key and name as the incoming-invoice forms' header
-- statements name them (korva_fin.cidade.id_cidade and descricao), computed from its
-- codigo_cidade and nome (never written). Described in its schema file.

ALTER TABLE korva_fin.cidade ADD (id_cidade NUMBER(10) GENERATED ALWAYS AS (codigo_cidade) VIRTUAL);
ALTER TABLE korva_fin.cidade ADD (descricao VARCHAR2(60) GENERATED ALWAYS AS (nome) VIRTUAL);
