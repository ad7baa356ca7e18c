-- Schema KORVA: system settings, the session hand-over, the key table, the audit log and
-- the tables behind the session package (rights per window, companies per user, messages).

CREATE TABLE korva.dual (dummy VARCHAR2(1));
INSERT INTO korva.dual (dummy) VALUES ('X');

-- Connection parameters handed over by the host: name "*BDE*" + parameter, in n_value order.
CREATE TABLE korva.korva_session (
  name      VARCHAR2(100) NOT NULL,
  c_value   VARCHAR2(4000),
  n_value   NUMBER
);

-- One row; one column per system-wide switch.
CREATE TABLE korva.config_korva (
  ativa_log_auditoria            NUMBER(1),
  inicio_imposto_entrada_auto    DATE,
  ativa_nota_entrada_unificada   NUMBER(1),
  plano_contas_unificado         NUMBER(1),
  utiliza_fechamento_fin_frete   NUMBER(1),
  inicio_fechamento_comissao     DATE,
  ini_fechamento_comissao_compra DATE
);

CREATE TABLE korva.parameters (
  name      VARCHAR2(100) NOT NULL,
  value     VARCHAR2(4000)
);

-- Lists of keys handed to one statement: each use has its own CHAVE.
CREATE TABLE korva.clausula_in (
  chave     NUMBER(10) NOT NULL,
  numero    NUMBER,
  data      DATE,
  caracter  VARCHAR2(4000)
);
CREATE INDEX korva.ix_clausula_in_chave ON korva.clausula_in (chave);

CREATE TABLE korva.log_korva (
  usuario    VARCHAR2(30),
  data       DATE,
  form       VARCHAR2(100),
  action     VARCHAR2(30),
  observacao VARCHAR2(4000)
);

-- Insert, update and delete refusals of a user in a window (korva.pkg_korva.get_NO_*).
CREATE TABLE korva.permissao_janela (
  username   VARCHAR2(30) NOT NULL,
  janela     VARCHAR2(100) NOT NULL,
  no_insert  NUMBER(1),
  no_update  NUMBER(1),
  no_delete  NUMBER(1),
  PRIMARY KEY (username, janela)
);

-- Companies a user may work in (korva.permissao_empresa).
CREATE TABLE korva.usuario_empresa (
  username        VARCHAR2(30) NOT NULL,
  codigo_empresa  NUMBER(5) NOT NULL,
  PRIMARY KEY (username, codigo_empresa)
);

-- User wording of database errors: a message that contains TEXTO_ORIGINAL is shown as MENSAGEM.
CREATE TABLE korva.mensagem_erro (
  id_mensagem     NUMBER(10) PRIMARY KEY,
  texto_original  VARCHAR2(400) NOT NULL,
  mensagem        VARCHAR2(4000) NOT NULL
);

CREATE VIEW korva.empresas_permitidas AS
  SELECT e.codigo_empresa, e.razao_social
    FROM korva_fis.empresa e
   WHERE korva.permissao_empresa(e.codigo_empresa) = 1;

-- Country of the installation's companies (5860 Paraguay: own document masks) and the
-- billing calculation read by the invoice editor.
ALTER TABLE korva.config_korva ADD (codigo_pais_empresa NUMBER(5), calculo_faturamento VARCHAR2(20));
