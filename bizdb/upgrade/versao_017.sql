-- Version 17, from version 16: a composition row names its child product also as
-- sequencial_produto_filho, the name the business system's statements read (the box transfer's
-- destination items: an item whose product holds the box's product); computed from
-- sequencial_produto_composicao, never written. Described in the schema file.

ALTER TABLE korva_ven.composicao ADD (sequencial_produto_filho NUMBER(10) GENERATED ALWAYS AS (sequencial_produto_composicao) VIRTUAL);
