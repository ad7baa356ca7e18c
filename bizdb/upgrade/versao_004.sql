-- Version 4, from version 3: a supplier's own person type (the payable titles and the
-- payment instructions send it to the bank; it was guessed from the length of the CGC, which
-- made a formatted CPF a company), stored suppliers getting it from the digits of their CGC;
-- the unit conversions' default flag, so that they are written as the table they stand for
-- (the triggers that write them, and the one that keys a delivered order inserted by invoice,
-- order year and number, come after the steps: bizdb::installWriteTriggers). Each column and
-- view is described in its schema file.

ALTER TABLE korva_mat.fornecedor ADD (tipo_pessoa VARCHAR2(1) DEFAULT 'J');
UPDATE korva_mat.fornecedor SET tipo_pessoa = 'F'
 WHERE LENGTH(REPLACE(REPLACE(REPLACE(REPLACE(cgc, '.', ''), '-', ''), '/', ''), ' ', '')) = 11;

-- The view that reads it goes first and comes back after it.
DROP VIEW korva_mat.v_conversao_unidade;

CREATE OR REPLACE VIEW korva_mat.conversao_unidade AS
  SELECT m.codigo_material, m.codigo_unidade_medida unidade_medida_conversao, 1 fator_conversao, 0 unidade_default
    FROM korva_mat.material m
   WHERE m.codigo_unidade_medida IS NOT NULL
  UNION ALL
  SELECT u.codigo_material, u.codigo_unidade_medida unidade_medida_conversao, u.fator_conversao, u.unidade_default
    FROM korva_mat.material_unidade_compra u
   WHERE NOT EXISTS (SELECT 1 FROM korva_mat.material r
                      WHERE r.codigo_material = u.codigo_material
                        AND r.codigo_unidade_medida = u.codigo_unidade_medida AND u.fator_conversao = 1);

CREATE VIEW korva_mat.v_conversao_unidade AS
  SELECT c.codigo_material, c.unidade_medida_conversao, c.fator_conversao
    FROM korva_mat.conversao_unidade c;
