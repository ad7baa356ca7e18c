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

-- Academic enrolments a title of origin C ("Acadêmico") names in its DOCUMENTO: a course of a
-- company, its series, the enrolled student.
CREATE TABLE korva_acad.curso (
  id_curso         NUMBER(10) PRIMARY KEY,
  descricao        VARCHAR2(100) NOT NULL,
  codigo_empresa   NUMBER(5) NOT NULL
);
CREATE TABLE korva_acad.serie (
  id_serie         NUMBER(10) PRIMARY KEY,
  id_curso         NUMBER(10) NOT NULL,
  descricao        VARCHAR2(60) NOT NULL
);
CREATE TABLE korva_acad.aluno (
  codigo_aluno     NUMBER(10) PRIMARY KEY,
  nome             VARCHAR2(100) NOT NULL
);
CREATE TABLE korva_acad.matricula (
  id_matricula     NUMBER(10) PRIMARY KEY,
  id_serie         NUMBER(10) NOT NULL,
  codigo_aluno     NUMBER(10) NOT NULL,
  ano              NUMBER(4),
  situacao         VARCHAR2(20)
);
