-- Version 2, from version 1 (a database made before the schema kept its version): the
-- version table itself; the supplier links' own key, description and unit; the category
-- mappings' own keys; a purchase unit's default flag. Stored rows keep empty columns, which
-- the screens read as before. Each column and table is described in its schema file.

CREATE TABLE korva.versao_esquema (
  versao       NUMBER(5) NOT NULL,
  data_versao  DATE
);

ALTER TABLE korva_mat.material_unidade_compra ADD (unidade_default NUMBER(1) DEFAULT 0);

ALTER TABLE korva_mat.material_fornecedor ADD (sequencial_material_fornecedor NUMBER(10));
ALTER TABLE korva_mat.material_fornecedor ADD (descricao VARCHAR2(100));
ALTER TABLE korva_mat.material_fornecedor ADD (codigo_unidade_medida VARCHAR2(6));
CREATE SEQUENCE korva_mat.sq_material_fornecedor;

ALTER TABLE korva_mat.depara_natureza_operacao ADD (id_depara_natureza_operacao NUMBER(10));
CREATE SEQUENCE korva_mat.sq_depara_natureza_operacao;

ALTER TABLE korva_mat.depara_situacao_tributaria ADD (id_depara_st NUMBER(10));
CREATE SEQUENCE korva_mat.sq_depara_situacao_tributaria;

ALTER TABLE korva_mat.depara_situacao_tributaria_ipi ADD (id_depara_st_ipi NUMBER(10));
CREATE SEQUENCE korva_mat.sq_depara_st_ipi;

ALTER TABLE korva_mat.depara_st_pis_cofins ADD (id_depara_st_pis_cofins NUMBER(10));
CREATE SEQUENCE korva_mat.sq_depara_st_pis_cofins;
