-- Version 6, from version 5: the columns the business system's statements read by other names,
-- computed from the columns this schema keeps (never written, so they cannot go stale): the
-- entry category's description (korva_mat.categoria_nota_entrada.descricao, its
-- nome_categoria) and the entity's Simples Nacional option (korva_ven.entidade.simples_nacional,
-- its optante_simples). Described in their schema files.

ALTER TABLE korva_mat.categoria_nota_entrada ADD (descricao VARCHAR2(100) GENERATED ALWAYS AS (nome_categoria) VIRTUAL);
ALTER TABLE korva_ven.entidade ADD (simples_nacional NUMBER(1) GENERATED ALWAYS AS (optante_simples) VIRTUAL);
