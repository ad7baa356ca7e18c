-- Version 15, from version 14: the ICMS substitution of a sale's product line and its discount
-- percentage (korva_ven.item_saida_produto), the modalities of an incoming item's ICMS and
-- ST bases (korva_mat.item_entrada), and the plate's state and the seal of a load
-- (korva_ven.romaneio), and the NF-e payment indicator of a sales payment condition
-- (korva_ven.condicao_pagamento). Described in their schema files.

ALTER TABLE korva_ven.item_saida_produto ADD (modalidade_base_icms_st NUMBER(1));
ALTER TABLE korva_ven.item_saida_produto ADD (reducao_icms_st NUMBER(7,4));
ALTER TABLE korva_ven.item_saida_produto ADD (base_icms_st NUMBER(15,2));
ALTER TABLE korva_ven.item_saida_produto ADD (aliquota_icms_st NUMBER(7,4));
ALTER TABLE korva_ven.item_saida_produto ADD (valor_icms_st NUMBER(15,2));
ALTER TABLE korva_ven.item_saida_produto ADD (percentual_desconto NUMBER(7,4));
ALTER TABLE korva_mat.item_entrada ADD (modalidade_base_icms NUMBER(1));
ALTER TABLE korva_mat.item_entrada ADD (modalidade_base_icms_st NUMBER(1));
ALTER TABLE korva_ven.romaneio ADD (uf_placa VARCHAR2(2));
ALTER TABLE korva_ven.romaneio ADD (numero_lacre VARCHAR2(30));
ALTER TABLE korva_ven.condicao_pagamento ADD (tipo_condicao NUMBER(1));
