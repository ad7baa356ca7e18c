-- Schema KORVA_FIN: finance; here the boleto homologation per collection species and account.

CREATE TABLE korva_fin.homologacao_boleto (
  id_especie_cobranca       NUMBER(10) NOT NULL,
  sequencial_conta_corrente NUMBER(10) NOT NULL,
  versao_patch              VARCHAR2(20),
  homologado                NUMBER(1),
  chave_boleto              VARCHAR2(100),
  PRIMARY KEY (id_especie_cobranca, sequencial_conta_corrente)
);
