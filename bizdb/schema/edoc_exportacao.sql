-- Customers' shipping-file layouts and the NF-e text-layout export.

-- A customer's shipping-file layout. FORMATO: T comma-separated, P semicolon-separated,
-- F fixed width, J JSON, E CSV.
CREATE TABLE korva_ven.layout_arquivo_exp_rec (
  id_layout_arquivo_exp_rec NUMBER(10) PRIMARY KEY,
  descricao                 VARCHAR2(100),
  formato                   VARCHAR2(1) NOT NULL
);

-- The fields of a layout in ORDEM order: CAMPO names a field of the shipping data, FORMATO
-- its mask (or the fixed text of a "Texto Fixo" column).
CREATE TABLE korva_ven.layout_exp_rec_campos (
  id_layout_exp_rec_campos  NUMBER(10) PRIMARY KEY,
  id_layout_arquivo_exp_rec NUMBER(10) NOT NULL,
  campo                     VARCHAR2(60) NOT NULL,
  formato                   VARCHAR2(200),
  ordem                     NUMBER(5) NOT NULL
);
CREATE INDEX korva_ven.ix_layout_exp_rec_campos ON korva_ven.layout_exp_rec_campos (id_layout_arquivo_exp_rec, ordem);

-- The fields a layout may name, with their headers.
CREATE TABLE korva_ven.exp_expedicao_campos (
  campo          VARCHAR2(60) PRIMARY KEY,
  descricao      VARCHAR2(100) NOT NULL,
  permite_edicao NUMBER(1) DEFAULT 0
);
CREATE VIEW korva_ven.v_exp_expedicao_campos_disp AS
  SELECT campo, descricao, permite_edicao FROM korva_ven.exp_expedicao_campos;
