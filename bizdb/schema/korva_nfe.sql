-- Schema KORVA_NFE: the NF-e the companies emit and the manifestation events of the
-- documents addressed to them.

CREATE TABLE korva_nfe.nota_fiscal (
  id_nota_fiscal     NUMBER(10) PRIMARY KEY,
  codigo_empresa     NUMBER(5),
  sequencial_nota    NUMBER(10),
  chave_acesso       VARCHAR2(44),
  situacao           VARCHAR2(2),
  forma_emissao      NUMBER(1),
  emitente           NUMBER(1) DEFAULT 0,
  usuario_criacao    VARCHAR2(30),
  data_criacao       DATE
);
CREATE INDEX korva_nfe.ix_nota_fiscal_sequencial ON korva_nfe.nota_fiscal (sequencial_nota);

-- Manifestation events of an access key; the highest id is the last one.
CREATE TABLE korva_nfe.historico_manifesto (
  id_historico_manifesto NUMBER(10) PRIMARY KEY,
  chave_acesso           VARCHAR2(44) NOT NULL,
  tipo_evento            VARCHAR2(2) NOT NULL,
  data_evento            DATE,
  usuario                VARCHAR2(30)
);
CREATE INDEX korva_nfe.ix_historico_manifesto_chave ON korva_nfe.historico_manifesto (chave_acesso, id_historico_manifesto);

CREATE SEQUENCE korva_nfe.sq_nota_fiscal;
CREATE SEQUENCE korva_nfe.sq_historico_manifesto;
