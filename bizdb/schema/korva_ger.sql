-- KORVA_GER: the company's budget structure: cost objects and commitments (expense
-- budget lines; under the unified chart the commitment code is an accounting account number).
CREATE TABLE korva_ger.objeto_custo (
  codigo_objeto_custo  NUMBER(10) PRIMARY KEY,
  descricao            VARCHAR2(100) NOT NULL,
  ativo                NUMBER(1) DEFAULT 1
);

CREATE TABLE korva_ger.empenho (
  codigo_empenho           VARCHAR2(30) PRIMARY KEY,
  descricao                VARCHAR2(100) NOT NULL,
  ativo                    NUMBER(1) DEFAULT 1,
  tipo_empenho_financeiro  NUMBER(1) DEFAULT 1,
  codigo_grupo_empenho     NUMBER(10),
  codigo_conta_contabil    NUMBER(10)
);
