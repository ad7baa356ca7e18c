-- Version 8, from version 7: what the invoice-form layouts print of an export and of the
-- load's driver. The driver's identity document and address (korva_ven.motorista); the export
-- order's reference, advance, ship, incoterms and container (korva_ven.ordem_venda) and the
-- sales order's export order (korva_ven.pedido.id_ordem_venda); the outgoing item row an NF-e
-- item was made from (korva_nfe.item_nota.id_item_saida_produto), whose quantity and weight
-- the form prints. Described in their schema files.

ALTER TABLE korva_ven.motorista ADD (rg VARCHAR2(20));
ALTER TABLE korva_ven.motorista ADD (endereco VARCHAR2(200));
ALTER TABLE korva_ven.ordem_venda ADD (numero_referencia_frigorifico VARCHAR2(30));
ALTER TABLE korva_ven.ordem_venda ADD (valor_adiantamento NUMBER(15,2));
ALTER TABLE korva_ven.ordem_venda ADD (nome_navio VARCHAR2(100));
ALTER TABLE korva_ven.ordem_venda ADD (codigo_incoterms VARCHAR2(10));
ALTER TABLE korva_ven.ordem_venda ADD (desc_incoterms VARCHAR2(100));
ALTER TABLE korva_ven.ordem_venda ADD (numero_container VARCHAR2(30));
ALTER TABLE korva_ven.pedido ADD (id_ordem_venda NUMBER(10));
ALTER TABLE korva_nfe.item_nota ADD (id_item_saida_produto NUMBER(10));
