-- Version 3, from version 2: a supplier's own person type (the payable titles and the
-- payment instructions send it to the bank; it was guessed from the length of the CGC, which
-- made a formatted CPF a company). Stored suppliers get it from the digits of their CGC.
-- Each column is described in its schema file.

ALTER TABLE korva_mat.fornecedor ADD (tipo_pessoa VARCHAR2(1) DEFAULT 'J');
UPDATE korva_mat.fornecedor SET tipo_pessoa = 'F'
 WHERE LENGTH(REPLACE(REPLACE(REPLACE(REPLACE(cgc, '.', ''), '-', ''), '/', ''), ' ', '')) = 11;
