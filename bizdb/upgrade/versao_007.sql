-- Version 7, from version 6: the columns the business system's statements read by other names,
-- computed from the columns this schema keeps (never written, so they cannot go stale): the
-- entry category's description (korva_mat.categoria_nota_entrada.descricao, its
-- nome_categoria) and the entity's Simples Nacional option (korva_ven.entidade.simples_nacional,
-- its optante_simples); the account's commitment group (korva_fis.conta_contabil.codigo_grupo_empenho,
-- NULL on the accounts already stored: no restriction) and its code as those statements name it
-- (korva_fis.conta_contabil.codigo_conta_contabil, its conta). Described in their schema files.

ALTER TABLE korva_mat.categoria_nota_entrada ADD (descricao VARCHAR2(100) GENERATED ALWAYS AS (nome_categoria) VIRTUAL);
ALTER TABLE korva_ven.entidade ADD (simples_nacional NUMBER(1) GENERATED ALWAYS AS (optante_simples) VIRTUAL);
ALTER TABLE korva_fis.conta_contabil ADD (codigo_grupo_empenho NUMBER(10));
ALTER TABLE korva_fis.conta_contabil ADD (codigo_conta_contabil VARCHAR2(30) GENERATED ALWAYS AS (conta) VIRTUAL);
