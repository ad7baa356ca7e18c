-- Version 16, from version 15: the item columns of a customer return that its NF-e writes: the returned weight, the unit
-- price, the operation and the ICMS, IPI, PIS and COFINS of each returned product
-- (korva_ven.devolucao_cliente_item); the milk identifier of a members' milk entry item
-- (korva_mat.item_entrada); the country of a rural property (korva_pec.propriedade_rural);
-- the cattle species of each producer invoice (korva_pec.nfp_ordem_compra_especie); a
-- supplier's agricultural registration and address (korva_mat.fornecedor); a returned
-- livestock line's description, unit, prices and taxes (korva_pec.item_nota_devolucao).
-- Described in their schema files.

ALTER TABLE korva_ven.devolucao_cliente_item ADD (peso NUMBER(15,3));
ALTER TABLE korva_ven.devolucao_cliente_item ADD (valor_unitario NUMBER(15,4));
ALTER TABLE korva_ven.devolucao_cliente_item ADD (codigo_natureza_operacao NUMBER(10));
ALTER TABLE korva_ven.devolucao_cliente_item ADD (situacao_tributaria VARCHAR2(3));
ALTER TABLE korva_ven.devolucao_cliente_item ADD (modalidade_base_icms NUMBER(1));
ALTER TABLE korva_ven.devolucao_cliente_item ADD (base_icms NUMBER(15,2));
ALTER TABLE korva_ven.devolucao_cliente_item ADD (aliquota_icms NUMBER(7,4));
ALTER TABLE korva_ven.devolucao_cliente_item ADD (valor_icms NUMBER(15,2));
ALTER TABLE korva_ven.devolucao_cliente_item ADD (reducao_icms NUMBER(7,4));
ALTER TABLE korva_ven.devolucao_cliente_item ADD (modalidade_base_icms_st NUMBER(1));
ALTER TABLE korva_ven.devolucao_cliente_item ADD (base_icms_st NUMBER(15,2));
ALTER TABLE korva_ven.devolucao_cliente_item ADD (aliquota_icms_st NUMBER(7,4));
ALTER TABLE korva_ven.devolucao_cliente_item ADD (valor_icms_st NUMBER(15,2));
ALTER TABLE korva_ven.devolucao_cliente_item ADD (situacao_tributaria_ipi VARCHAR2(3));
ALTER TABLE korva_ven.devolucao_cliente_item ADD (base_ipi NUMBER(15,2));
ALTER TABLE korva_ven.devolucao_cliente_item ADD (aliquota_ipi NUMBER(7,4));
ALTER TABLE korva_ven.devolucao_cliente_item ADD (valor_ipi NUMBER(15,2));
ALTER TABLE korva_ven.devolucao_cliente_item ADD (situacao_tributaria_pis VARCHAR2(3));
ALTER TABLE korva_ven.devolucao_cliente_item ADD (base_pis NUMBER(15,2));
ALTER TABLE korva_ven.devolucao_cliente_item ADD (aliquota_pis NUMBER(7,4));
ALTER TABLE korva_ven.devolucao_cliente_item ADD (valor_pis NUMBER(15,2));
ALTER TABLE korva_ven.devolucao_cliente_item ADD (situacao_tributaria_cofins VARCHAR2(3));
ALTER TABLE korva_ven.devolucao_cliente_item ADD (base_cofins NUMBER(15,2));
ALTER TABLE korva_ven.devolucao_cliente_item ADD (aliquota_cofins NUMBER(7,4));
ALTER TABLE korva_ven.devolucao_cliente_item ADD (valor_cofins NUMBER(15,2));
ALTER TABLE korva_mat.item_entrada ADD (identificador_leite VARCHAR2(20));
ALTER TABLE korva_pec.propriedade_rural ADD (codigo_pais NUMBER(5));
CREATE TABLE korva_pec.nfp_ordem_compra_especie (
  id_nota_fiscal_produtor NUMBER(10) NOT NULL,
  id_especie_gado         NUMBER(10) NOT NULL,
  PRIMARY KEY (id_nota_fiscal_produtor, id_especie_gado)
);
ALTER TABLE korva_mat.fornecedor ADD (inscricao_agricola VARCHAR2(20));
ALTER TABLE korva_mat.fornecedor ADD (endereco_agricola VARCHAR2(100));
ALTER TABLE korva_mat.fornecedor ADD (numero_agricola VARCHAR2(10));
ALTER TABLE korva_mat.fornecedor ADD (bairro_agricola VARCHAR2(60));
ALTER TABLE korva_mat.fornecedor ADD (cep_agricola VARCHAR2(8));
ALTER TABLE korva_mat.fornecedor ADD (fone_agricola VARCHAR2(20));
ALTER TABLE korva_pec.item_nota_devolucao ADD (descricao VARCHAR2(120));
ALTER TABLE korva_pec.item_nota_devolucao ADD (codigo_unidade_medida VARCHAR2(6));
ALTER TABLE korva_pec.item_nota_devolucao ADD (valor_unitario NUMBER(15,4));
ALTER TABLE korva_pec.item_nota_devolucao ADD (valor_total NUMBER(15,2));
ALTER TABLE korva_pec.item_nota_devolucao ADD (situacao_tributaria VARCHAR2(3));
ALTER TABLE korva_pec.item_nota_devolucao ADD (modalidade_base_icms NUMBER(1));
ALTER TABLE korva_pec.item_nota_devolucao ADD (base_icms NUMBER(15,2));
ALTER TABLE korva_pec.item_nota_devolucao ADD (aliquota_icms NUMBER(7,4));
ALTER TABLE korva_pec.item_nota_devolucao ADD (valor_icms NUMBER(15,2));
ALTER TABLE korva_pec.item_nota_devolucao ADD (reducao_icms NUMBER(7,4));
ALTER TABLE korva_pec.item_nota_devolucao ADD (modalidade_base_icms_st NUMBER(1));
ALTER TABLE korva_pec.item_nota_devolucao ADD (base_icms_st NUMBER(15,2));
ALTER TABLE korva_pec.item_nota_devolucao ADD (aliquota_icms_st NUMBER(7,4));
ALTER TABLE korva_pec.item_nota_devolucao ADD (valor_icms_st NUMBER(15,2));
ALTER TABLE korva_pec.item_nota_devolucao ADD (situacao_tributaria_ipi VARCHAR2(3));
ALTER TABLE korva_pec.item_nota_devolucao ADD (base_ipi NUMBER(15,2));
ALTER TABLE korva_pec.item_nota_devolucao ADD (aliquota_ipi NUMBER(7,4));
ALTER TABLE korva_pec.item_nota_devolucao ADD (valor_ipi NUMBER(15,2));
ALTER TABLE korva_pec.item_nota_devolucao ADD (situacao_tributaria_pis VARCHAR2(3));
ALTER TABLE korva_pec.item_nota_devolucao ADD (base_pis NUMBER(15,2));
ALTER TABLE korva_pec.item_nota_devolucao ADD (aliquota_pis NUMBER(7,4));
ALTER TABLE korva_pec.item_nota_devolucao ADD (valor_pis NUMBER(15,2));
ALTER TABLE korva_pec.item_nota_devolucao ADD (situacao_tributaria_cofins VARCHAR2(3));
ALTER TABLE korva_pec.item_nota_devolucao ADD (base_cofins NUMBER(15,2));
ALTER TABLE korva_pec.item_nota_devolucao ADD (aliquota_cofins NUMBER(7,4));
ALTER TABLE korva_pec.item_nota_devolucao ADD (valor_cofins NUMBER(15,2));
