-- Contract types of the payable titles: a contract title (origin T) names a contract whose
-- type is "FO" (supply), "DP" (expense) or "CG" (working capital); the type may name the
-- supplier whose titles it pays when the contract has none.
CREATE TABLE korva_fin.tipo_contrato (
  id_tipo_contrato        NUMBER(5) PRIMARY KEY,
  descricao               VARCHAR2(60) NOT NULL,
  tipo                    VARCHAR2(2) NOT NULL,
  codigo_fornecedor_tit   NUMBER(10)
);

-- What the contract search of the title editor lists.
ALTER TABLE korva_fin.contrato ADD (data_emissao DATE, data_vencimento DATE, valor NUMBER(15,2));
