-- Schema KORVA_ACAD: the academic module's rows that the invoices and titles read.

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
