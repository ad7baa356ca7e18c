-- What the invoice editor reads besides the list: the flags of an entry category, the
-- defaults of a document model, the company's numbering parameters, the operation codes
-- with their state type, the accounting accounts of the unified chart and the settings
-- that shape the header.

-- Entry category flags (1 switches the behaviour on). The category's description is
-- NOME_CATEGORIA and its freight flag EH_FRETE (korva_mat.sql).
ALTER TABLE korva_mat.categoria_nota_entrada ADD (
  nota_transferencia_icms        NUMBER(1) DEFAULT 0,
  nfe_estorno                    NUMBER(1) DEFAULT 0,
  estoque                        NUMBER(1) DEFAULT 1,
  conta_debito                   NUMBER(1) DEFAULT 0,
  incluir_esc_pis_cofins         NUMBER(1) DEFAULT 0,
  efd_registroc100               NUMBER(1) DEFAULT 0,
  informar_equipamento_item      NUMBER(1) DEFAULT 0,
  utiliza_invoice                NUMBER(1) DEFAULT 0,
  solicitar_boletim_ocorrencia   NUMBER(1) DEFAULT 0,
  registro_88_grf                NUMBER(1) DEFAULT 0,
  valida_comissao                NUMBER(1) DEFAULT 0,
  valida_comissao_compra         NUMBER(1) DEFAULT 0,
  valida_fechamento_frete_compra NUMBER(1) DEFAULT 0,
  portaria_cat108_2013           NUMBER(1) DEFAULT 0,
  relacionar_documentos          NUMBER(1) DEFAULT 0,
  credito_icms_ativo_permanente  NUMBER(1) DEFAULT 0,
  possui_recepcao_material       NUMBER(1) DEFAULT 0,
  utiliza_quantidade_caixa       NUMBER(1) DEFAULT 0,
  exige_ordem_abastecimento      NUMBER(1) DEFAULT 0,
  credito_ciap                   NUMBER(1) DEFAULT 0,
  contrato_despesa               NUMBER(1) DEFAULT 0,
  exige_os_mnt_aplicacao_direta  NUMBER(1) DEFAULT 0,
  informar_qtde_aux_mov_estoque  NUMBER(1) DEFAULT 0,
  realizar_apontamento_ret_rem   NUMBER(1),
  nfe_produtor_rural             NUMBER(1) DEFAULT 0,
  obrigatorio_ordem_compra       NUMBER(1),
  validar_emissao_ordem_compra   NUMBER(1) DEFAULT 0,
  tipo_frete                     VARCHAR2(1),
  id_modalidade_transporte       NUMBER(5),
  permitir_digitacao_manual      NUMBER(1) DEFAULT 1);

-- Defaults of a document model for a new invoice; FORMATO_SERIE is an Oracle number
-- format applied to a numeric default series.
ALTER TABLE korva_fis.modelo_documento_efd ADD (
  especie_padrao VARCHAR2(10),
  serie_padrao   VARCHAR2(5),
  formato_serie  VARCHAR2(20));

-- Operation codes (OPERACAO, impostos_entrada.sql: 'E' entry, 'S' exit): their name;
-- TIPO_NATUREZA 'DE' inside the state, 'FE' from another state, 'EI' import.
ALTER TABLE korva_mat.natureza_operacao ADD (nome VARCHAR2(100));

-- Country (55 Brazil) and kind of an entity ('E' foreign).
ALTER TABLE korva_ven.entidade ADD (
  codigo_pais   NUMBER(5),
  tipo_entidade VARCHAR2(1));

-- Numbering of the documents the company issues itself, per company.
ALTER TABLE korva_ven.parametros ADD (
  serie_materia_prima            VARCHAR2(5),
  especie_materia_prima          VARCHAR2(10),
  controla_numeracao_nota        NUMBER(1) DEFAULT 0,
  especie_devolucao_saida        VARCHAR2(10),
  serie_devolucao_saida          VARCHAR2(5),
  fechamento_frete_faturamento   NUMBER(1) DEFAULT 0,
  serie_nfe_ent_produtor_rural   VARCHAR2(5),
  especie_nfe_ent_produtor_rural VARCHAR2(10),
  versao_xml_nfe                 VARCHAR2(5) DEFAULT '3.10',
  consulta_chave_acesso_sefaz    NUMBER(1) DEFAULT 0);

-- Settings that shape the invoice header.
ALTER TABLE korva.config_korva ADD (
  gerar_item_entrada            NUMBER(1),
  visualiza_numero_complemento  NUMBER(1),
  documento_nota_entrada        NUMBER(1),
  utiliza_objeto_custo_entrada  NUMBER(1),
  data_sistema_custo_ne         DATE,
  inicio_nova_dev_financeira    DATE);

-- Outgoing invoices of the company: only what the numbering of its own returns reads.
CREATE TABLE korva_mat.nota_saida (
  sequencial_nota_saida NUMBER(10) PRIMARY KEY,
  codigo_empresa        NUMBER(5) NOT NULL,
  nota_saida            NUMBER(10),
  serie                 VARCHAR2(5),
  especie               VARCHAR2(10)
);

-- Next number of the NF-e a company issues, per company and kind of note (NE entry, DS
-- return of a sale, NEP rural producer): the last one given out.
CREATE TABLE korva_mat.numeracao_nfe (
  codigo_empresa NUMBER(5) NOT NULL,
  tipo_nota      VARCHAR2(3) NOT NULL,
  ultimo_numero  NUMBER(10) DEFAULT 0,
  PRIMARY KEY (codigo_empresa, tipo_nota)
);

-- Default energy connection type and voltage group of a company.
CREATE TABLE korva_mat.parametro_materiais (
  codigo_empresa      NUMBER(5) PRIMARY KEY,
  codigo_tipo_ligacao NUMBER(5),
  codigo_grupo_tensao NUMBER(5)
);

-- Approval workflow groups; ID_TABELA_BASE 1 is the divergence approval of invoices.
CREATE TABLE korva_ger.grupo_workflow (
  id_grupo_workflow NUMBER(10) PRIMARY KEY,
  id_tabela_base    NUMBER(10) NOT NULL,
  descricao         VARCHAR2(100),
  ativo             NUMBER(1) DEFAULT 1
);

-- Branches: a company whose accounts a branch uses.
CREATE TABLE korva_fis.filial (
  codigo_empresa        NUMBER(5) NOT NULL,
  codigo_empresa_filial NUMBER(5) NOT NULL,
  PRIMARY KEY (codigo_empresa, codigo_empresa_filial)
);

-- The chart of accounts per company. CONTA is the number a commitment (korva_ger.empenho)
-- shares with its account; children are accounts whose number starts with CONTA || '.'.
CREATE TABLE korva_fis.conta_contabil (
  codigo_empresa      NUMBER(5) NOT NULL,
  conta               VARCHAR2(30) NOT NULL,
  descricao           VARCHAR2(100) NOT NULL,
  possui_centro_custo NUMBER(1) DEFAULT 0,
  PRIMARY KEY (codigo_empresa, conta)
);

-- Cost objects an account may be charged to (its apportionment table).
CREATE TABLE korva_fis.conta_contabil_objeto_custo (
  codigo_empresa      NUMBER(5) NOT NULL,
  conta               VARCHAR2(30) NOT NULL,
  codigo_objeto_custo NUMBER(10) NOT NULL,
  PRIMARY KEY (codigo_empresa, conta, codigo_objeto_custo)
);

-- The packing list (romaneio) of a goods reception, shown by the editor's reception search.
ALTER TABLE korva_ven.recepcao_produto ADD (numero_romaneio VARCHAR2(20));
