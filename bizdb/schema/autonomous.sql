-- Tables that live in the side file "<database>.autonomous": rows written there with
-- Connection::executeAutonomous survive a rollback of the screen's open transaction and
-- never wait on its lock (the call logs of the outside-service connectors). They are read
-- through the business connection by their usual names. Oracle DDL, as in the other files;
-- no sequences here (sequences already live in the side file).

-- The business system's integration APIs (base address and basic-authentication login;
-- token and its validity for the APIs that hand out tokens). An API is called whenever it has
-- an address; ativa is kept from earlier versions and read by nothing (version 14 took the
-- address of the APIs it had switched off).
CREATE TABLE korva_mat.integracao_api (
  id_integracao_api  NUMBER(10) PRIMARY KEY,
  nome               VARCHAR2(100) NOT NULL,
  url                VARCHAR2(500),
  usuario            VARCHAR2(100),
  senha              VARCHAR2(200),
  token              VARCHAR2(4000),
  validade_token     DATE,
  ativa              NUMBER(1) DEFAULT 1
);

-- One resource (path) of an API: nome_recurso is the name callers ask for,
-- stored_procedure the path segment after the API's address. ponteiro_integracao and
-- ultima_mensagem tell when and how the resource was last integrated.
CREATE TABLE korva_mat.integracao_recurso (
  id_integracao_recurso NUMBER(10) PRIMARY KEY,
  id_integracao_api     NUMBER(10) NOT NULL,
  nome_recurso          VARCHAR2(100) NOT NULL,
  stored_procedure      VARCHAR2(200),
  metodo                VARCHAR2(10),
  endpoint              VARCHAR2(500),
  frequencia            NUMBER(10),
  id_job                NUMBER(10),
  ponteiro_integracao   DATE,
  ultima_mensagem       VARCHAR2(200),
  resolve_automatico    NUMBER(1) DEFAULT 0
);
CREATE INDEX korva_mat.ix_integracao_recurso_api ON korva_mat.integracao_recurso (id_integracao_api);

-- One call of a resource: the document's key, the operation word, request and reply,
-- the situation of its HTTP status and the pending flag (1 pending, 0 settled; a settled
-- row names the later row that settled it).
CREATE TABLE korva_mat.integracao_log (
  id_integracao_log     NUMBER(12) PRIMARY KEY,
  id_integracao_recurso NUMBER(10) NOT NULL,
  timestamp_log         DATE,
  identificador         VARCHAR2(100),
  chave                 VARCHAR2(100),
  situacao              VARCHAR2(100),
  json_envio            CLOB,
  json_retorno          CLOB,
  mensagem_retorno      CLOB,
  resolve_integracao    NUMBER(1),
  id_resolve_integracao NUMBER(12)
);
CREATE INDEX korva_mat.ix_integracao_log_chave ON korva_mat.integracao_log (id_integracao_recurso, chave, identificador);
