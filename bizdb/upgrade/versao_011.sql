-- Version 11, from version 10: an entity's kind (korva_ven.entidade.tipo_entidade) holds its person
-- type as the business system's statements read it: 'F' natural person, 'J' legal person, 'E'
-- foreign. It held 'N' national or 'E' foreign beside the person type in tipo_pessoa: a foreign
-- entity keeps 'E', every other takes its tipo_pessoa. Whether an entity is foreign moves to a
-- column of its own, computed from the kind ('E' foreign, 'N' otherwise, as every reader took a
-- missing kind), never written. Described in the schema file.

UPDATE korva_ven.entidade SET tipo_entidade = CASE WHEN tipo_entidade = 'E' THEN 'E' ELSE tipo_pessoa END;
ALTER TABLE korva_ven.entidade ADD (nacionalidade VARCHAR2(1) GENERATED ALWAYS AS (CASE WHEN tipo_entidade = 'E' THEN 'E' ELSE 'N' END) VIRTUAL);
