-- Closing and reopening an incoming invoice: the divergence rows the validation writes, the
-- settlement workflow, the settings of the close, and the rows its refusals read (physical
-- reception of a return, return invoices and lots, finished
-- inventories, closed tax periods, approved titles, composite items).

-- What korva_mat.pkg_nota_entrada.validar_nota found on an invoice: TIPO 'O' obligatory
-- divergence, 'A' warning; SITUACAO 'P' pending, 'R' resolved; TIPO_DIVERGENCIA the rule
-- ('RF' physical reception, 'VL' values, 'IT' items, 'CH' access key, 'DT' dates).
CREATE TABLE korva_mat.nota_entrada_divergencia (
  id_nota_entrada_divergencia NUMBER(12) PRIMARY KEY,
  sequencial_nota_entrada     NUMBER(10) NOT NULL,
  tipo                        VARCHAR2(1) NOT NULL,
  situacao                    VARCHAR2(1) DEFAULT 'P',
  tipo_divergencia            VARCHAR2(2),
  descricao                   VARCHAR2(400),
  valor_a                     VARCHAR2(100),
  valor_b                     VARCHAR2(100)
);
CREATE INDEX korva_mat.ix_nota_entrada_divergencia ON korva_mat.nota_entrada_divergencia (sequencial_nota_entrada);
CREATE SEQUENCE korva_mat.sq_nota_entrada_divergencia;

-- The purchasing divergence console (read here): the kinds of occurrence purchasing
-- handles, the occurrences of an invoice (SITUACAO 'P' pending, 'A' awaiting approval,
-- 'R' resolved) and the divergences sent to them (TIPO_DIVERGENCIA 'NO' invoice against
-- purchase order, 'NF' invoice against the physical reception; SITUACAO 'P' pending, 'N'
-- awaiting approval, 'A' approved, 'R' rejected), with the buyer's justification and the
-- approver's decision.
CREATE TABLE korva_mat.ocorrencias_compras (
  id_ocorrencias_compras  NUMBER(10) PRIMARY KEY,
  descricao               VARCHAR2(100) NOT NULL,
  necessita_justificativa NUMBER(1) DEFAULT 0,
  necessita_aprovacao     NUMBER(1) DEFAULT 0,
  operacao                VARCHAR2(2)
);
CREATE TABLE korva_mat.nota_entrada_ocorrencia (
  id_nota_entrada_ocorrencia NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada    NUMBER(10) NOT NULL,
  id_ocorrencias_compras     NUMBER(10),
  situacao                   VARCHAR2(1) DEFAULT 'P'
);
CREATE TABLE korva_mat.nota_entrada_ocorr_item (
  id_nota_entrada_ocorr_item  NUMBER(10) PRIMARY KEY,
  id_nota_entrada_ocorrencia  NUMBER(10) NOT NULL,
  id_nota_entrada_divergencia NUMBER(12) NOT NULL,
  tipo_divergencia            VARCHAR2(2),
  situacao                    VARCHAR2(1) DEFAULT 'P',
  justificativa               VARCHAR2(400),
  usuario_justificativa       VARCHAR2(30),
  data_justificativa          DATE,
  usuario_aprovacao           VARCHAR2(30),
  data_aprovacao              DATE,
  justificativa_aprovacao     VARCHAR2(400)
);
CREATE INDEX korva_mat.ix_nota_entrada_ocorr_item ON korva_mat.nota_entrada_ocorr_item (id_nota_entrada_divergencia);

-- Settlement of warnings through the approval workflow: 'P' pending (inserted by the
-- editor), 'R' rejected, 'A' approved, 'V' endorsed.
CREATE TABLE korva_mat.aprovacao_divergencia_workflow (
  id_aprovacao_diverg_workflow NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada      NUMBER(10) NOT NULL,
  data                         DATE,
  usuario                      VARCHAR2(30),
  situacao                     VARCHAR2(1) DEFAULT 'P',
  justificativa                VARCHAR2(250)
);
CREATE INDEX korva_mat.ix_aprovacao_diverg_workflow ON korva_mat.aprovacao_divergencia_workflow (sequencial_nota_entrada);
CREATE SEQUENCE korva_mat.sq_aprovacao_diverg_workflow;

-- FORMA_BAIXAR_DIVERGENCIA 0: warnings are settled directly with a justification; other
-- values: through the workflow. PERMITE_BAIXAR_DIVERGENCIA_NE 1: settling asks for a
-- confirmed login of a user listed in parametro_materiais_usuario_cp.
ALTER TABLE korva_mat.nota_entrada_parametros ADD (forma_baixar_divergencia NUMBER(1) DEFAULT 0);
ALTER TABLE korva_mat.parametro_materiais ADD (permite_baixar_divergencia_ne NUMBER(1) DEFAULT 0);
CREATE TABLE korva_mat.parametro_materiais_usuario_cp (
  codigo_empresa NUMBER(5) NOT NULL,
  usuario        VARCHAR2(30) NOT NULL,
  PRIMARY KEY (codigo_empresa, usuario)
);

-- VALIDA_SITUACAO_NE_FECHAMENTO 1: an imported invoice closes only with its key authorised
-- at SEFAZ. VERSAO_CONTROLE_ESTOQUE 2: physical-reception divergences cannot be settled.
ALTER TABLE korva.config_korva ADD (
  valida_situacao_ne_fechamento NUMBER(1) DEFAULT 0,
  versao_controle_estoque       NUMBER(1) DEFAULT 1
);

-- Physical reception of a return: the bulletin generates no reception, its reason breaks
-- weight, and the company's weight-break limit.
ALTER TABLE korva_ven.boletim_ocorrencia_dev ADD (
  sequencial_nota_entrada    NUMBER(10),
  sequencial_pedido          NUMBER(10),
  gera_recepcao_fisica       NUMBER(1) DEFAULT 1,
  id_motivo_devolucao_venda  NUMBER(10)
);
-- (the return reasons, korva_ven.motivo_devolucao_venda, are in tributacao_entrada.sql)
ALTER TABLE korva_ven.parametros ADD (limite_quebra_peso NUMBER(15,4) DEFAULT 0);
-- Weights and quantities of the gate reception against the invoice, per material (what
-- korva_mat.pkg_nota_entrada.ppl_divergencia_nota compares).
ALTER TABLE korva_ven.recepcao_produto ADD (
  data_fim_processo    DATE,
  usuario_fim_processo VARCHAR2(30)
);

-- Lots of a returned sale, closed with the invoice and reopened with it.
CREATE TABLE korva_ven.lote_devolucao (
  id_lote_devolucao         NUMBER(10) PRIMARY KEY,
  id_boletim_ocorrencia_dev NUMBER(10) NOT NULL,
  data_fim_processo         DATE,
  usuario_fim_processo      VARCHAR2(30)
);

-- A return note of an outgoing invoice, and the incoming invoices entered for it.
CREATE TABLE korva_mat.nota_devolucao (
  id_nota_devolucao     NUMBER(10) PRIMARY KEY,
  sequencial_nota_saida NUMBER(10) NOT NULL
);
CREATE TABLE korva_mat.entrada_nota_devolucao (
  id_entrada_nota_devolucao NUMBER(10) PRIMARY KEY,
  id_nota_devolucao         NUMBER(10) NOT NULL,
  sequencial_nota_entrada   NUMBER(10) NOT NULL
);

-- When the invoice row was created (left empty by rows typed before it was kept): a reopen
-- compares it with the end of a finished inventory's count.
ALTER TABLE korva_mat.nota_entrada ADD (data_criacao DATE);

-- Inventories of the production planning: a finished one (SITUACAO 2) fixes the stock of
-- its warehouse up to its base date (or the end of its count).
CREATE TABLE korva_pcp.parametros (
  codigo_empresa                NUMBER(5) PRIMARY KEY,
  utiliza_data_base_inventario  NUMBER(1) DEFAULT 0
);
CREATE TABLE korva_pcp.inventario (
  id_inventario       NUMBER(10) PRIMARY KEY,
  codigo_almoxarifado NUMBER(10) NOT NULL,
  situacao            NUMBER(1) DEFAULT 1,
  data_base_estoque   DATE,
  data_fim_contagem   DATE
);
CREATE TABLE korva_pcp.inventario_produto (
  id_inventario      NUMBER(10) NOT NULL,
  sequencial_produto NUMBER(10) NOT NULL
);

-- Tax periods of the company; a period with DATA_FECHAMENTO is closed.
CREATE TABLE korva_fis.apuracao_icms (
  id_apuracao_icms NUMBER(10) PRIMARY KEY,
  codigo_empresa   NUMBER(5) NOT NULL,
  data_inicial     DATE NOT NULL,
  data_final       DATE NOT NULL,
  data_fechamento  DATE
);
CREATE TABLE korva_fis.apuracao_pis_cofins (
  id_apuracao_pis_cofins NUMBER(10) PRIMARY KEY,
  codigo_empresa         NUMBER(5) NOT NULL,
  data_inicial           DATE NOT NULL,
  data_final             DATE NOT NULL,
  data_fechamento        DATE
);
-- The items of the invoices as the tax books read them, with their book values (plain
-- joins, so that a query by invoice or by item reads only the rows it needs).
-- ICMS and IPI: the item's book value (goods, IPI, freight and expenses less its discount
-- share) beyond its tax base is "exempt" when its situation's taxation type is 2 (Isentas)
-- and "other" when it is 3 (Outras); a taxed item has neither.
CREATE VIEW korva_fis.v_nota_entrada_icms AS
  SELECT i.sequencial_item_entrada id_item_nota, n.sequencial_nota_entrada, n.codigo_empresa, n.data_entrada,
         CASE WHEN si.codigo_tipo_tributacao = 2
               AND (NVL(i.valor_mercadoria, 0) + NVL(i.valor_ipi, 0) + NVL(i.valor_frete, 0) + NVL(i.despesas_acessorias, 0)
                - NVL(i.desconto_nota, 0)) - NVL(i.base_calculo_icms, 0) > 0
              THEN (NVL(i.valor_mercadoria, 0) + NVL(i.valor_ipi, 0) + NVL(i.valor_frete, 0) + NVL(i.despesas_acessorias, 0)
                - NVL(i.desconto_nota, 0)) - NVL(i.base_calculo_icms, 0) ELSE 0 END valor_icms_isentas,
         CASE WHEN si.codigo_tipo_tributacao = 3
               AND (NVL(i.valor_mercadoria, 0) + NVL(i.valor_ipi, 0) + NVL(i.valor_frete, 0) + NVL(i.despesas_acessorias, 0)
                - NVL(i.desconto_nota, 0)) - NVL(i.base_calculo_icms, 0) > 0
              THEN (NVL(i.valor_mercadoria, 0) + NVL(i.valor_ipi, 0) + NVL(i.valor_frete, 0) + NVL(i.despesas_acessorias, 0)
                - NVL(i.desconto_nota, 0)) - NVL(i.base_calculo_icms, 0) ELSE 0 END valor_icms_outras,
         CASE WHEN sp.codigo_tipo_tributacao = 2
               AND (NVL(i.valor_mercadoria, 0) + NVL(i.valor_ipi, 0) + NVL(i.valor_frete, 0) + NVL(i.despesas_acessorias, 0)
                - NVL(i.desconto_nota, 0)) - NVL(i.base_calculo_ipi, 0) > 0
              THEN (NVL(i.valor_mercadoria, 0) + NVL(i.valor_ipi, 0) + NVL(i.valor_frete, 0) + NVL(i.despesas_acessorias, 0)
                - NVL(i.desconto_nota, 0)) - NVL(i.base_calculo_ipi, 0) ELSE 0 END valor_ipi_isentas,
         CASE WHEN sp.codigo_tipo_tributacao = 3
               AND (NVL(i.valor_mercadoria, 0) + NVL(i.valor_ipi, 0) + NVL(i.valor_frete, 0) + NVL(i.despesas_acessorias, 0)
                - NVL(i.desconto_nota, 0)) - NVL(i.base_calculo_ipi, 0) > 0
              THEN (NVL(i.valor_mercadoria, 0) + NVL(i.valor_ipi, 0) + NVL(i.valor_frete, 0) + NVL(i.despesas_acessorias, 0)
                - NVL(i.desconto_nota, 0)) - NVL(i.base_calculo_ipi, 0) ELSE 0 END valor_ipi_outras
    FROM korva_mat.item_entrada i JOIN korva_mat.nota_entrada n ON n.sequencial_nota_entrada = i.sequencial_nota_entrada
    LEFT JOIN korva_fis.situacao_tributaria si ON si.codigo_situacao_tributaria = i.codigo_situacao_tributaria
    LEFT JOIN korva_fis.situacao_tributaria_ipi sp ON sp.codigo_situacao_ipi = i.situacao_tributaria_ipi;
-- PIS and COFINS: the item's bases and values by the group of its credit type (first digit of
-- the code: 1 revenue taxed in the home market MI, 2 not taxed there NT, 3 exports EX), and the
-- credit taken: base and value of an item that credits the tax.
CREATE VIEW korva_fis.v_nota_entrada_pis_cofins AS
  SELECT i.sequencial_item_entrada id_item_nota, n.sequencial_nota_entrada, n.codigo_empresa, n.data_entrada,
         CASE WHEN TRUNC(NVL(i.codigo_tipo_credito, 0) / 100) = 1 THEN NVL(i.base_calculo_pis, 0) ELSE 0 END base_pis_mi,
         CASE WHEN TRUNC(NVL(i.codigo_tipo_credito, 0) / 100) = 1 THEN NVL(i.valor_pis_nfe, 0) ELSE 0 END valor_pis_mi,
         CASE WHEN TRUNC(NVL(i.codigo_tipo_credito, 0) / 100) = 2 THEN NVL(i.base_calculo_pis, 0) ELSE 0 END base_pis_nt,
         CASE WHEN TRUNC(NVL(i.codigo_tipo_credito, 0) / 100) = 2 THEN NVL(i.valor_pis_nfe, 0) ELSE 0 END valor_pis_nt,
         CASE WHEN TRUNC(NVL(i.codigo_tipo_credito, 0) / 100) = 3 THEN NVL(i.base_calculo_pis, 0) ELSE 0 END base_pis_ex,
         CASE WHEN TRUNC(NVL(i.codigo_tipo_credito, 0) / 100) = 3 THEN NVL(i.valor_pis_nfe, 0) ELSE 0 END valor_pis_ex,
         CASE WHEN TRUNC(NVL(i.codigo_tipo_credito, 0) / 100) = 1 THEN NVL(i.base_calculo_cofins, 0) ELSE 0 END base_cofins_mi,
         CASE WHEN TRUNC(NVL(i.codigo_tipo_credito, 0) / 100) = 1 THEN NVL(i.valor_cofins_nfe, 0) ELSE 0 END valor_cofins_mi,
         CASE WHEN TRUNC(NVL(i.codigo_tipo_credito, 0) / 100) = 2 THEN NVL(i.base_calculo_cofins, 0) ELSE 0 END base_cofins_nt,
         CASE WHEN TRUNC(NVL(i.codigo_tipo_credito, 0) / 100) = 2 THEN NVL(i.valor_cofins_nfe, 0) ELSE 0 END valor_cofins_nt,
         CASE WHEN TRUNC(NVL(i.codigo_tipo_credito, 0) / 100) = 3 THEN NVL(i.base_calculo_cofins, 0) ELSE 0 END base_cofins_ex,
         CASE WHEN TRUNC(NVL(i.codigo_tipo_credito, 0) / 100) = 3 THEN NVL(i.valor_cofins_nfe, 0) ELSE 0 END valor_cofins_ex,
         CASE WHEN NVL(i.credita_pis, 0) = 1 THEN NVL(i.base_calculo_pis, 0) ELSE 0 END base_credito_pis,
         CASE WHEN NVL(i.credita_pis, 0) = 1 THEN NVL(i.valor_pis_nfe, 0) ELSE 0 END valor_credito_pis,
         CASE WHEN NVL(i.credita_cofins, 0) = 1 THEN NVL(i.base_calculo_cofins, 0) ELSE 0 END base_credito_cofins,
         CASE WHEN NVL(i.credita_cofins, 0) = 1 THEN NVL(i.valor_cofins_nfe, 0) ELSE 0 END valor_credito_cofins
    FROM korva_mat.item_entrada i JOIN korva_mat.nota_entrada n ON n.sequencial_nota_entrada = i.sequencial_nota_entrada;

-- Approval of payable titles: a species that needs approval, the title's approval state
-- ('V' endorsed, 'A' approved, 'C' cancelled), the company's rules, and the users' approval
-- levels ('V' endorse, 'A' approve) by approval type.
ALTER TABLE korva_fin.especie_titulo ADD (necessita_aprovacao NUMBER(1) DEFAULT 0, id_tipo_alcada NUMBER(10));
ALTER TABLE korva_fin.parametros ADD (
  aprova_titulo_fechamento_nota NUMBER(1) DEFAULT 0,
  permite_aprovacao_criador     NUMBER(1) DEFAULT 0
);
CREATE TABLE korva_ger.tipo_alcada (
  id_tipo_alcada NUMBER(10) PRIMARY KEY,
  descricao      VARCHAR2(60)
);
CREATE TABLE korva_ger.alcada (
  id_alcada      NUMBER(10) PRIMARY KEY,
  id_tipo_alcada NUMBER(10) NOT NULL
);
CREATE TABLE korva_ger.alcada_hierarquia (
  id_alcada_hierarquia NUMBER(10) PRIMARY KEY,
  id_alcada            NUMBER(10) NOT NULL,
  codigo_funcionario   NUMBER(10) NOT NULL,
  tipo                 VARCHAR2(1) NOT NULL
);

-- The composite rows of an invoice item: the item's material received as other materials
-- (each with its stock account), posted to the reclassification webhook.
CREATE TABLE korva_fis.tipo_item_efd (
  codigo_tipo_item_efd VARCHAR2(2) PRIMARY KEY,
  descricao            VARCHAR2(60)
);
ALTER TABLE korva_mat.material ADD (codigo_tipo_item_efd VARCHAR2(2));
CREATE TABLE korva_mat.conta_corrente_estoque (
  sequencial_estoque  NUMBER(10) PRIMARY KEY,
  codigo_material     NUMBER(10) NOT NULL,
  codigo_almoxarifado NUMBER(10)
);
CREATE TABLE korva_mat.item_entrada_composto (
  id_item_entrada_composto NUMBER(10) PRIMARY KEY,
  sequencial_item_entrada  NUMBER(10) NOT NULL,
  sequencial_nota_entrada  NUMBER(10) NOT NULL,
  codigo_material          NUMBER(10) NOT NULL,
  sequencial_material      NUMBER(10),
  quantidade               NUMBER(15,4),
  peso                     NUMBER(15,3)
);
CREATE INDEX korva_mat.ix_item_entrada_composto ON korva_mat.item_entrada_composto (sequencial_nota_entrada);
