-- Version 6, from version 5: a card operator's entity (korva_pdv.operadora_cartao.id_entidade),
-- whose CPF/CNPJ a coupon's card payment carries. Stored operators keep an empty column and go
-- on with their own CNPJ. Each column is described in its schema file.

ALTER TABLE korva_pdv.operadora_cartao ADD (id_entidade NUMBER(10));
