-- The company's own CT-e in the fiscal-document manager: what the TX2 builder reads, what
-- the send, resolve and cancellation write, the document groups, the insurance and its
-- endorsement, the CT-e categories and the freight letter's print records.

-- A CT-e as it is typed and sent: closed (FECHADO 1) when ready to send; VERSAO_MODAL the
-- layout ("4.00", "3.00", any other the older one); the service (TIPO_SERVICO 0 normal ..
-- 4 multimodal), its start and end cities, the ICMS group (ICMS_CST with base, reduction,
-- rate and value), the manager's answers (protocols, dates, XML) and the TX2 sent.
ALTER TABLE korva_fis.cte ADD (
  fechado                        NUMBER(1) DEFAULT 0,
  versao_modal                   VARCHAR2(10),
  id_categoria_cte               NUMBER(10),
  cct                            VARCHAR2(8),
  cfop                           VARCHAR2(5),
  natureza_operacao              VARCHAR2(60),
  forma_pagamento                NUMBER(1),
  tipo_impressao                 NUMBER(1) DEFAULT 1,
  tipo_ambiente                  NUMBER(1) DEFAULT 2,
  modal                          VARCHAR2(2) DEFAULT '01',
  tipo_servico                   NUMBER(1) DEFAULT 0,
  retira                         NUMBER(1) DEFAULT 1,
  cidade_inicio                  VARCHAR2(60),
  uf_inicio                      VARCHAR2(2),
  cidade_fim                     VARCHAR2(60),
  uf_fim                         VARCHAR2(2),
  valor_prestacao_serv_receber   NUMBER(15,2),
  valor_total_carga              NUMBER(15,2),
  produto_predominante           VARCHAR2(60),
  observacoes_gerais             VARCHAR2(2000),
  observacoes_fisco              VARCHAR2(2000),
  icms_simples_nacional          NUMBER(1) DEFAULT 0,
  icms_cst                       VARCHAR2(2),
  icms_base_calculo              NUMBER(15,2),
  icms_aliquota                  NUMBER(7,2),
  icms_aliquota_reducao          NUMBER(7,2),
  icms_valor                     NUMBER(15,2),
  mrodo_rntrc                    VARCHAR2(8),
  chave_acesso_complemento       VARCHAR2(44),
  ctesub_ch_acesso_cte_original  VARCHAR2(44),
  cteanu_ch_acesso_anulada       VARCHAR2(44),
  emissor_doc_anterior_papel     NUMBER(1),
  id_cte_viagem_pedido           NUMBER(10),
  usuario_transmissao            VARCHAR2(30),
  contingencia_data              DATE,
  contingencia_justificativa     VARCHAR2(256),
  data_autorizacao               DATE,
  numero_protocolo               VARCHAR2(20),
  numero_protocolo_cancelamento  VARCHAR2(20),
  justificativa_cancelamento     VARCHAR2(256),
  usuario_cancelamento           VARCHAR2(30),
  xml_cancelamento               CLOB,
  data_cancelamento              DATE,
  arquivo_cte                    CLOB,
  arquivo_tx2                    CLOB
);
CREATE SEQUENCE korva_fis.sq_cte_numero_lote START WITH 1;

-- The technical responsible the CT-e names (the CSRT code itself is an installation setting).
ALTER TABLE korva_nfe.parametros ADD (
  cnpj_resp_tecnico   VARCHAR2(14),
  nome_resp_tecnico   VARCHAR2(60),
  email_resp_tecnico  VARCHAR2(100),
  fone_resp_tecnico   VARCHAR2(14));

-- CT-e categories: DOCUMENTO_MANUAL 1 for a paper document typed after the fact (species
-- "CT", never sent), DOCUMENTO_EMITIDO_FORA_SISTEMA 1 when another system issued it.
CREATE TABLE korva_fis.categoria_cte (
  id_categoria_cte                NUMBER(10) PRIMARY KEY,
  descricao                       VARCHAR2(60) NOT NULL,
  documento_manual                NUMBER(1) DEFAULT 0,
  documento_emitido_fora_sistema  NUMBER(1) DEFAULT 0
);

-- The documents a CT-e carries: MODELO 55 an NF-e (its key), 1 and 4 paper invoices,
-- 0, 10 and 99 other documents.
CREATE TABLE korva_fis.cte_documento (
  id_cte_documento   NUMBER(10) PRIMARY KEY,
  id_cte             NUMBER(10) NOT NULL,
  modelo             NUMBER(2),
  nfe_chave_acesso   VARCHAR2(44),
  pin_suframa        VARCHAR2(9),
  serie              VARCHAR2(3),
  numero             VARCHAR2(20),
  data_emissao       DATE,
  valor_base_icms    NUMBER(15,2),
  valor_icms         NUMBER(15,2),
  valor_base_icms_st NUMBER(15,2),
  valor_icms_st      NUMBER(15,2),
  valor_produtos     NUMBER(15,2),
  valor_nota         NUMBER(15,2),
  cfop               VARCHAR2(5),
  descricao_outros   VARCHAR2(100),
  data_prevista      DATE
);
CREATE INDEX korva_fis.ix_cte_documento ON korva_fis.cte_documento (id_cte);
CREATE SEQUENCE korva_fis.sq_cte_documento START WITH 1000;

-- Components of the service value, each a material (its name is the component's).
CREATE TABLE korva_fis.cte_componente_transporte (
  id_cte_componente_transporte NUMBER(10) PRIMARY KEY,
  codigo_material              NUMBER(10) NOT NULL
);
CREATE TABLE korva_fis.cte_servico_componente (
  id_cte_servico_componente    NUMBER(10) PRIMARY KEY,
  id_cte                       NUMBER(10) NOT NULL,
  id_cte_componente_transporte NUMBER(10) NOT NULL,
  valor                        NUMBER(15,2)
);
CREATE TABLE korva_fis.cte_carga (
  id_cte_carga   NUMBER(10) PRIMARY KEY,
  id_cte         NUMBER(10) NOT NULL,
  codigo_unidade VARCHAR2(2),
  tipo_medida    VARCHAR2(20),
  quantidade     NUMBER(15,4)
);
-- The measure type of a cargo unit.
CREATE VIEW korva_fis.v_cte_tipo_medida AS
SELECT '00' codigo_unidade, 'M3' tipo_medida FROM dual UNION ALL
SELECT '01', 'PESO BRUTO' FROM dual UNION ALL
SELECT '03', 'UNIDADE' FROM dual;

-- Complemented CT-e keys (a CT-e of type 1) with their components.
CREATE TABLE korva_fis.cte_complemento (
  id_cte_complemento NUMBER(10) PRIMARY KEY,
  id_cte             NUMBER(10) NOT NULL,
  chave_acesso       VARCHAR2(44)
);
CREATE TABLE korva_fis.cte_complemento_componente (
  id_cte_complemento_componente NUMBER(10) PRIMARY KEY,
  id_cte_complemento            NUMBER(10) NOT NULL,
  codigo_material               NUMBER(10),
  valor                         NUMBER(15,2)
);
CREATE TABLE korva_fis.cte_vale_pedagio (
  id_cte_vale_pedagio NUMBER(10) PRIMARY KEY,
  id_cte              NUMBER(10) NOT NULL,
  cnpj_fornecedor     VARCHAR2(18),
  numero_compra       VARCHAR2(20),
  cnpj_pagador        VARCHAR2(18)
);
-- Vehicles: TIPO_PROPRIEDADE_VEICULO 'P' own, 'T' of another owner (its data);
-- TIPO_RODADO '00' marks a tractor unit.
CREATE TABLE korva_fis.cte_veiculo (
  id_cte_veiculo            NUMBER(10) PRIMARY KEY,
  id_cte                    NUMBER(10) NOT NULL,
  codigo_interno            VARCHAR2(10),
  renavam                   VARCHAR2(11),
  placa                     VARCHAR2(8),
  tara                      NUMBER(10),
  capacidade_kg             VARCHAR2(10),
  capacidade_m3             NUMBER(10),
  tipo_propriedade_veiculo  VARCHAR2(1) DEFAULT 'P',
  tipo_rodado               VARCHAR2(2),
  tipo_carroceria           VARCHAR2(2),
  uf                        VARCHAR2(2),
  proprietario_tipo_pessoa  VARCHAR2(1),
  proprietario_cpf_cnpj     VARCHAR2(18),
  proprietario_rntrc        VARCHAR2(8),
  proprietario_nome         VARCHAR2(100),
  proprietario_ie           VARCHAR2(20),
  proprietario_uf           VARCHAR2(2)
);
CREATE TABLE korva_fis.cte_motorista (
  id_cte_motorista NUMBER(10) PRIMARY KEY,
  id_cte           NUMBER(10) NOT NULL,
  nome             VARCHAR2(100),
  cpf              VARCHAR2(14)
);
CREATE TABLE korva_fis.cte_docanterior (
  id_cte_docanterior NUMBER(10) PRIMARY KEY,
  id_cte             NUMBER(10) NOT NULL,
  chave_acesso       VARCHAR2(44)
);

-- Insurers: BO_ENVIAR_AVERBACAO_PENDENTE 1 resends pending endorsement cancellations for
-- NUMERO_DIA_ENVIO days; the endorsement service's login (its password is the name of an
-- installation setting, never the password).
CREATE TABLE korva_fis.seguradora (
  id_seguradora                 NUMBER(10) PRIMARY KEY,
  nome                          VARCHAR2(100) NOT NULL,
  cnpj                          VARCHAR2(18),
  utiliza_webservice            NUMBER(1) DEFAULT 0,
  usuario_webservice            VARCHAR2(60),
  senha_webservice              VARCHAR2(60),
  codigo_atm                    VARCHAR2(20),
  endereco_webservice           VARCHAR2(200),
  bo_enviar_averbacao_pendente  NUMBER(1) DEFAULT 0,
  numero_dia_envio              NUMBER(5) DEFAULT 0
);
-- The cargo insurance of a CT-e (RESPONSAVEL_SEGURO 4: the carrier) and its endorsement:
-- SITUACAO_AVERBACAO 'P' pending, 'A' endorsed, 'T' endorsed in the insurer's test mode,
-- 'C' cancelled.
CREATE TABLE korva_fis.cte_seguro (
  id_cte_seguro             NUMBER(10) PRIMARY KEY,
  id_cte                    NUMBER(10) NOT NULL,
  id_seguradora             NUMBER(10),
  responsavel_seguro        NUMBER(1) DEFAULT 4,
  numero_apolice            VARCHAR2(20),
  numero_averbacao          VARCHAR2(40),
  valor_carga               NUMBER(15,2),
  situacao_averbacao        VARCHAR2(1) DEFAULT 'P',
  origem_averbacao          VARCHAR2(1),
  xml_retorno_averbacao     CLOB,
  xml_retorno_cancelamento  CLOB,
  usuario_averbacao         VARCHAR2(30),
  data_averbacao            DATE,
  usuario_cancelamento      VARCHAR2(30),
  data_cancelamento         DATE
);
CREATE INDEX korva_fis.ix_cte_seguro ON korva_fis.cte_seguro (id_cte);
CREATE SEQUENCE korva_fis.sq_cte_seguro START WITH 1000;

-- A freight letter's print: written once it has printed; a second copy needs the user's
-- right (KORVA.PARAMETROS_USUARIO_2VIA).
CREATE TABLE korva_fis.cte_carta_frete_emissao (
  id_cte_carta_frete_emissao NUMBER(10) PRIMARY KEY,
  sequencial_carta_frete     NUMBER(10) NOT NULL,
  usuario                    VARCHAR2(30),
  data_emissao               DATE
);
CREATE SEQUENCE korva_fis.sq_cte_carta_frete_emissao START WITH 1000;
CREATE TABLE korva.parametros_usuario_2via (
  username         VARCHAR2(30) PRIMARY KEY,
  permite_2via_carta_frete NUMBER(1) DEFAULT 0
);

-- The CT-e an MDF-e carries and the endorsement numbers of its insurance.
CREATE TABLE korva_fis.mdfe_documento (
  id_mdfe_documento NUMBER(10) PRIMARY KEY,
  id_mdfe           NUMBER(10) NOT NULL,
  id_cte            NUMBER(10)
);
CREATE TABLE korva_fis.mdfe_seguro (
  id_mdfe_seguro NUMBER(10) PRIMARY KEY,
  id_mdfe        NUMBER(10) NOT NULL
);
CREATE TABLE korva_fis.mdfe_seguro_averbacao (
  id_mdfe_seguro_averbacao NUMBER(10) PRIMARY KEY,
  id_mdfe_seguro           NUMBER(10) NOT NULL,
  numero_averbacao         VARCHAR2(40)
);
CREATE SEQUENCE korva_fis.sq_mdfe_seguro_averbacao START WITH 1000;

-- One row per CT-e with its issuer and parties resolved (entities and their cities).
CREATE VIEW korva_fis.v_cte AS
SELECT c.id_cte, c.codigo_empresa, c.chave_acesso, c.versao_modal, c.tipo_cte, c.tipo_servico, c.modal,
       SUBSTR(c.chave_acesso, 44, 1) chave_acesso_dv, c.cct, c.cfop, c.natureza_operacao cfop_descricao,
       c.forma_pagamento, '57' modelo_documento_fiscal, c.serie, c.numero_documento,
       TO_CHAR(c.data_emissao, 'YYYY-MM-DD') || 'T' || TO_CHAR(c.data_emissao, 'HH24:MI:SS') data_emissao_formatada,
       NVL(es.fuso_horario, '-04:00') fuso_horario, c.tipo_impressao, NVL(c.forma_emissao, 1) forma_emissao,
       c.tipo_ambiente, '0' processo_emissao_cte, 'KORVA 1.0' processo_emissao_cte_versao, c.retira,
       c.tomador_papel, c.cidade_inicio, c.uf_inicio, c.cidade_fim, c.uf_fim,
       (SELECT MAX(ci.codigo_ibge) FROM korva_fin.cidade ci WHERE ci.nome = c.cidade_inicio AND ci.uf = c.uf_inicio) cidade_inicio_ibge,
       (SELECT MAX(ci.codigo_ibge) FROM korva_fin.cidade ci WHERE ci.nome = c.cidade_fim AND ci.uf = c.uf_fim) cidade_fim_ibge,
       TO_CHAR(c.contingencia_data, 'YYYY-MM-DD') || 'T' || TO_CHAR(c.contingencia_data, 'HH24:MI:SS') contingencia_data,
       c.contingencia_justificativa, c.observacoes_gerais, c.observacoes_fisco,
       KORVA.SO_NUMERO(em.cgc) emitente_cnpj, em.inscricao_estadual emitente_ie, em.razao_social emitente_nome,
       em.nome_fantasia emitente_fantasia, em.cidade emitente_cidade, em.uf emitente_uf,
       (SELECT MAX(ci.codigo_ibge) FROM korva_fin.cidade ci WHERE ci.nome = em.cidade AND ci.uf = em.uf) emitente_cidade_ibge,
       CASE em.uf WHEN 'MS' THEN '50' WHEN 'MT' THEN '51' WHEN 'SP' THEN '35' WHEN 'GO' THEN '52' WHEN 'PR' THEN '41' END
         emitente_uf_codigo_ibge,
       CASE WHEN re.tipo_pessoa = 'J' THEN KORVA.SO_NUMERO(re.cpf_cnpj) END remetente_cnpj,
       CASE WHEN re.tipo_pessoa = 'F' THEN KORVA.SO_NUMERO(re.cpf_cnpj) END remetente_cpf,
       re.inscricao_estadual remetente_ie, re.nome remetente_nome, re.endereco remetente_endereco, re.numero remetente_numero,
       re.bairro remetente_bairro, re.cidade remetente_cidade, re.uf remetente_uf, re.cep remetente_cep,
       CASE WHEN de.tipo_pessoa = 'J' THEN KORVA.SO_NUMERO(de.cpf_cnpj) END destinatario_cnpj,
       CASE WHEN de.tipo_pessoa = 'F' THEN KORVA.SO_NUMERO(de.cpf_cnpj) END destinatario_cpf,
       de.inscricao_estadual destinatario_ie, de.nome destinatario_nome, de.endereco destinatario_endereco,
       de.numero destinatario_numero, de.bairro destinatario_bairro, de.cidade destinatario_cidade, de.uf destinatario_uf,
       de.cep destinatario_cep,
       CASE WHEN ex.tipo_pessoa = 'J' THEN KORVA.SO_NUMERO(ex.cpf_cnpj) END expedidor_cnpj,
       CASE WHEN ex.tipo_pessoa = 'F' THEN KORVA.SO_NUMERO(ex.cpf_cnpj) END expedidor_cpf,
       ex.nome expedidor_nome, ex.endereco expedidor_endereco, ex.cidade expedidor_cidade, ex.uf expedidor_uf,
       CASE WHEN rc.tipo_pessoa = 'J' THEN KORVA.SO_NUMERO(rc.cpf_cnpj) END recebedor_cnpj,
       CASE WHEN rc.tipo_pessoa = 'F' THEN KORVA.SO_NUMERO(rc.cpf_cnpj) END recebedor_cpf,
       rc.nome recebedor_nome, rc.endereco recebedor_endereco, rc.cidade recebedor_cidade, rc.uf recebedor_uf,
       CASE WHEN tm.tipo_pessoa = 'J' THEN KORVA.SO_NUMERO(tm.cpf_cnpj) END tomador_cnpj,
       CASE WHEN tm.tipo_pessoa = 'F' THEN KORVA.SO_NUMERO(tm.cpf_cnpj) END tomador_cpf,
       tm.inscricao_estadual tomador_ie, tm.nome tomador_nome, tm.cidade tomador_cidade, tm.uf tomador_uf,
       CASE c.tomador_papel WHEN 0 THEN re.inscricao_estadual WHEN 1 THEN ex.inscricao_estadual
            WHEN 2 THEN rc.inscricao_estadual WHEN 3 THEN de.inscricao_estadual ELSE tm.inscricao_estadual END tomador_papel_ie,
       c.valor_prestacao_servico_total, NVL(c.valor_prestacao_serv_receber, c.valor_prestacao_servico_total)
         valor_prestacao_serv_receber,
       c.icms_simples_nacional, c.icms_cst, c.icms_base_calculo, c.icms_aliquota, c.icms_aliquota_reducao, c.icms_valor,
       c.valor_total_carga, c.produto_predominante, c.mrodo_rntrc, c.chave_acesso_complemento,
       c.ctesub_ch_acesso_cte_original, c.cteanu_ch_acesso_anulada, 3 regime_tributario
  FROM korva_fis.cte c
  LEFT JOIN korva_fis.empresa em ON em.codigo_empresa = c.codigo_empresa
  LEFT JOIN korva_mat.estado es ON es.uf = em.uf
  LEFT JOIN korva_ven.entidade re ON re.id_entidade = c.id_entidade_remetente
  LEFT JOIN korva_ven.entidade de ON de.id_entidade = c.id_entidade_destinatario
  LEFT JOIN korva_ven.entidade ex ON ex.id_entidade = c.id_entidade_expedidor
  LEFT JOIN korva_ven.entidade rc ON rc.id_entidade = c.id_entidade_recebedor
  LEFT JOIN korva_ven.entidade tm ON tm.id_entidade = c.id_entidade_tomador;
