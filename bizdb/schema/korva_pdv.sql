-- Schema KORVA_PDV: the points of sale.

-- ============================================================ edoc_nfe
-- What the fiscal-document manager reads and writes of the NF-e the companies issue: the
-- document's header, transmission and cancellation columns, its items with their import
-- declarations, the referenced documents, instalments and taxpayer observations its TX2
-- groups are written from, the batch sequence, the users' print preferences, the technical
-- notes' dates of force and the manager settings of korva_nfe.parametros.

-- The dates from which the fields of a technical note are in force, per environment.
CREATE TABLE korva_pdv.nota_tecnica_vigencia (
  nota_tecnica      VARCHAR2(20) NOT NULL,
  versao            VARCHAR2(10) NOT NULL,
  modelo            VARCHAR2(2) DEFAULT '55' NOT NULL,
  data_producao     DATE,
  data_homologacao  DATE
);
