-- Version 3, from version 2: the physical-reception comparison's documents. The kind and
-- weight of a physical-reception stock adjustment, and the incoming invoices that re-invoice
-- an invoice's goods. Stored adjustments keep an empty kind and count in neither column. Each
-- column and table is described in its schema file.

ALTER TABLE korva_mat.conta_corrente_estoque_ajuste ADD (tipo_ajuste VARCHAR2(1));
ALTER TABLE korva_mat.conta_corrente_estoque_ajuste ADD (peso NUMBER(15,3));

CREATE TABLE korva_mat.nota_entrada_refaturamento (
  id_nota_entrada_refaturamento NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada       NUMBER(10) NOT NULL,
  sequencial_nota_refaturamento NUMBER(10) NOT NULL
);

CREATE INDEX korva_mat.ix_nota_entrada_refaturamento ON korva_mat.nota_entrada_refaturamento (sequencial_nota_entrada);
