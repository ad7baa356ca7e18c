-- Version 13, from version 12: what the invoice forms print of the load's vehicle and road: the
-- vehicle's brand (korva_ven.marca_veiculo, named by korva_ven.romaneio.id_marca_veiculo) and
-- the load's departure and arrival points (korva_ven.romaneio.ponto_partida, ponto_chegada);
-- a company's cattle purchase-order parameters (korva_pec.parametro_ordem_compra_gado), which
-- now keep its collection-guide setting; the users allowed a counted second copy of a freight
-- letter (korva_fis.parametros_usuario_2via, taken from the rights korva.parametros_usuario_2via
-- granted); a freight letter's print records under the names they are read by
-- (korva_fis.cte_carta_frete_emissao.id_cte_carta_frete and data, filled from the letter and
-- date already kept); the daily-interest percentage of a customer that charges its own
-- (korva_fin.cliente.utiliza_mora_diaria, percentual_mora_diaria) and of a collection kind
-- (korva_fin.especie_cobranca.percentual_mora_diaria). Described in their schema files.

CREATE TABLE korva_ven.marca_veiculo (
  id_marca_veiculo NUMBER(10) PRIMARY KEY,
  descricao        VARCHAR2(60) NOT NULL
);
ALTER TABLE korva_ven.romaneio ADD (id_marca_veiculo NUMBER(10));
ALTER TABLE korva_ven.romaneio ADD (ponto_partida VARCHAR2(100));
ALTER TABLE korva_ven.romaneio ADD (ponto_chegada VARCHAR2(100));
CREATE TABLE korva_pec.parametro_ordem_compra_gado (
  codigo_empresa             NUMBER(5) PRIMARY KEY,
  informar_guia_recolhimento NUMBER(1) DEFAULT 0
);
CREATE TABLE korva_fis.parametros_usuario_2via (
  usuario VARCHAR2(30) PRIMARY KEY
);
INSERT INTO korva_fis.parametros_usuario_2via (usuario)
  SELECT username FROM korva.parametros_usuario_2via WHERE permite_2via_carta_frete = 1;
ALTER TABLE korva_fis.cte_carta_frete_emissao ADD (id_cte_carta_frete NUMBER(10));
ALTER TABLE korva_fis.cte_carta_frete_emissao ADD (data DATE);
UPDATE korva_fis.cte_carta_frete_emissao SET id_cte_carta_frete = sequencial_carta_frete, data = data_emissao;
ALTER TABLE korva_fin.cliente ADD (utiliza_mora_diaria NUMBER(1) DEFAULT 0);
ALTER TABLE korva_fin.cliente ADD (percentual_mora_diaria NUMBER(15,4));
ALTER TABLE korva_fin.especie_cobranca ADD (percentual_mora_diaria NUMBER(15,4));
