-- The ranges of NF-e numbers a company voided at the tax authority through the
-- fiscal-document manager, each with the authority's protocol (written only once the
-- manager confirmed the voiding).
CREATE TABLE korva_mat.inutilizacao_nfe (
  id_inutilizacao_nfe NUMBER(10) PRIMARY KEY,
  codigo_empresa      NUMBER(5) NOT NULL,
  serie               VARCHAR2(5) NOT NULL,
  numero_inicial      NUMBER(10) NOT NULL,
  numero_final        NUMBER(10) NOT NULL,
  motivo              VARCHAR2(255),
  numero_protocolo    VARCHAR2(30),
  indicador_operacao  NUMBER(1) DEFAULT 1,
  data_criacao        DATE,
  usuario_criacao     VARCHAR2(30)
);
CREATE SEQUENCE korva_mat.sq_inutilizacao_nfe;
