-- Schema KORVA_MAT: materials and purchasing; here the operation natures and the
-- sequences of the outside-service interfaces.

CREATE TABLE korva_mat.natureza_operacao (
  codigo_natureza_operacao NUMBER(10) PRIMARY KEY,
  descricao                VARCHAR2(100) NOT NULL,
  tipo_natureza            VARCHAR2(2),
  cfop                     VARCHAR2(5),
  operacao_st_dief         VARCHAR2(10),
  operacao_st_dief_sem     VARCHAR2(10),
  -- Direction of an operation nature: 'E' entry, 'S' exit.
  operacao VARCHAR2(1) DEFAULT 'E',
  -- Operation codes (OPERACAO, the impostos_entrada section: 'E' entry, 'S' exit): their name;
  -- TIPO_NATUREZA 'DE' inside the state, 'FE' from another state, 'EI' import.
  nome VARCHAR2(100),
  -- The IPI tax situation an entry of this operation takes unless told otherwise.
  cst_padrao_ipi VARCHAR2(3)
);

-- The integration APIs, their resources and the call log live in the side file
-- (autonomous.sql): the connectors write them while a screen's transaction is open.
CREATE SEQUENCE korva_mat.sq_integracao_api;

CREATE SEQUENCE korva_mat.sq_integracao_recurso;

CREATE SEQUENCE korva_mat.sq_integracao_log;

-- ---------------------------------------------------------------- incoming invoices

-- States and their SEFAZ office codes (access-key check).
CREATE TABLE korva_mat.estado (
  uf                 VARCHAR2(2) PRIMARY KEY,
  nome               VARCHAR2(60) NOT NULL,
  codigo_orgao_sefaz NUMBER(2),
  -- Time zone of the state ("-04:00"), sent with manifestation events.
  fuso_horario VARCHAR2(6),
  -- The region of a state (N, NE, CO, SE, S) the ICMS groups' observations are kept by.
  regiao VARCHAR2(2)
);

CREATE TABLE korva_mat.fornecedor (
  codigo_fornecedor   NUMBER(10) PRIMARY KEY,
  razao_social        VARCHAR2(100) NOT NULL,
  cgc                 VARCHAR2(18),
  uf                  VARCHAR2(2),
  id_entidade         NUMBER(10),
  situacao            VARCHAR2(1) DEFAULT 'A',
  forma_calculo_difal VARCHAR2(10),
  codigo_banco NUMBER(5), codigo_agencia VARCHAR2(10), digito_agencia VARCHAR2(2),
  conta_corrente_fornecedor VARCHAR2(20), digito_conta_corrente VARCHAR2(2), tipo_conta VARCHAR2(1),
  tipo_chave VARCHAR2(2), chave_pix VARCHAR2(77),
  nome_fantasia VARCHAR2(60),
  -- The head office of a supplier's CNPJ (advances of the same group are offset).
  cgc_matriz VARCHAR2(18),
  -- 'J' a company, 'F' a person: what a payable title and its payment instruction send the
  -- bank as the payee's kind.
  tipo_pessoa VARCHAR2(1) DEFAULT 'J',
  -- The expense account an invoice title of the supplier is proposed with.
  codigo_empenho VARCHAR2(20),
  endereco VARCHAR2(100), numero VARCHAR2(10), cidade VARCHAR2(60), fone VARCHAR2(20),
  -- A supplier's court order excluding the ICMS from the PIS/COFINS base; a supplier that
  -- contributes to social security on its gross revenue (CPRB).
  liminar_excluir_icms_base_pis NUMBER(1), previdencia_sobre_receita_bru NUMBER(1),
  -- The rest of a supplier's address (street, number and city are in the titulo_pagar_abas section)
  -- and its salesperson, as the payment protocol prints them.
  cep VARCHAR2(8), bairro VARCHAR2(60), estado VARCHAR2(2), nome_vendedor VARCHAR2(60),
  -- Establishment nature of a supplier for the entry-tax rules: 0 none, 1 distributor,
  -- 2 manufacturer, 3 logistics operator, 4 importer.
  natureza_estabelecimento NUMBER(2) DEFAULT 0,
  -- 1 while the supplier is blocked: no title may name it (korva_mat.situacao_fornecedor 'B').
  bloqueado NUMBER(1) DEFAULT 0,
  -- A rural supplier's agricultural registration and the address of its agricultural
  -- activity, which a return to the supplier is addressed to (with a street; else the
  -- entity's address).
  inscricao_agricola VARCHAR2(20), endereco_agricola VARCHAR2(100), numero_agricola VARCHAR2(10),
  bairro_agricola VARCHAR2(60), cep_agricola VARCHAR2(8), fone_agricola VARCHAR2(20)
);

-- Entry categories: what an invoice of the category books, prints and requires.
CREATE TABLE korva_mat.categoria_nota_entrada (
  sequencial_categoria_entrada NUMBER(10) PRIMARY KEY,
  nome_categoria               VARCHAR2(100) NOT NULL,
  ativa                        NUMBER(1) DEFAULT 1,
  utiliza_permissao_usuario    NUMBER(1) DEFAULT 0,
  devolucao                    NUMBER(1) DEFAULT 0,
  nota_complemento             NUMBER(1) DEFAULT 0,
  imprime_nota_devolucao       NUMBER(1) DEFAULT 0,
  obrigatorio_titulo_pagar     NUMBER(1) DEFAULT 0,
  eh_frete                     NUMBER(1) DEFAULT 0,
  livro_fiscal                 NUMBER(1) DEFAULT 1,
  contabilizar                 NUMBER(1) DEFAULT 1,
  importacao                   NUMBER(1) DEFAULT 0,
  exige_ordem_compra_animais   NUMBER(1) DEFAULT 0,
  atualiza_estoque_entrada     VARCHAR2(1) DEFAULT 'S',
  solicita_numero_recepcao     NUMBER(1) DEFAULT 0,
  possui_recepcao_fisica       NUMBER(1) DEFAULT 0,
  id_modelo_documento_efd      NUMBER(10),
  -- 1: the category books an ST refund; the ICMS rate and value warnings are not given.
  ressarcimento_st NUMBER(1) DEFAULT 0,
  -- Entry category flags (1 switches the behaviour on). The category's description is
  -- NOME_CATEGORIA and its freight flag EH_FRETE (this file).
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
  permitir_digitacao_manual      NUMBER(1) DEFAULT 1,
  -- Entry category settings the item editor reads: credit flags an item starts with, asset
  -- control, per-item cost distribution and the special regime.
  credita_icms                   NUMBER(1) DEFAULT 1,
  credita_ipi                    NUMBER(1) DEFAULT 0,
  credita_diferencial_aliquota   NUMBER(1) DEFAULT 0,
  controle_patrimonial           NUMBER(1) DEFAULT 0,
  operacao_controle_patrimonial  VARCHAR2(1),
  objeto_custo_item_nota_entrada NUMBER(1) DEFAULT 0,
  possui_regime_especial         NUMBER(1) DEFAULT 0,
  -- The species of the titles of an invoice of the category.
  sequencial_especie_titulo NUMBER(10),
  -- FRETE 1: a freight category, whose CT-e titles follow the carrier's instalment plan when
  -- the freight closing is on.
  frete NUMBER(1) DEFAULT 0,
  -- Category flags the import reads: SERVICOS 1 a service category (the document's total is
  -- the invoice's service value).
  servicos NUMBER(1) DEFAULT 0,
  -- TIPO_OS_APLICACAO_DIRETA: with EXIGE_OS_MNT_APLICACAO_DIRETA 1, the kind of maintenance
  -- order a directly applied item's distribution names: 'M' industrial, 'F' fleet.
  tipo_os_aplicacao_direta VARCHAR2(1),
  -- The movement type that reverses an entry of a category that does not update stock.
  tipo_movimentacao_estorno NUMBER(10),
  -- An entry category whose invoices the company prints as its own NF-e.
  imprime_nfe NUMBER(1) DEFAULT 0,
  -- The category's description, the same text as nome_categoria (computed from it, never
  -- written): the statements that read the category's DESCRICAO and those reading its name
  -- see one value.
  descricao VARCHAR2(100) GENERATED ALWAYS AS (nome_categoria) VIRTUAL
);

-- Users allowed in a category whose utiliza_permissao_usuario is 1.
CREATE TABLE korva_mat.categoria_entrada_usuario (
  sequencial_categoria_entrada NUMBER(10) NOT NULL,
  username                     VARCHAR2(30) NOT NULL,
  PRIMARY KEY (sequencial_categoria_entrada, username)
);

-- Invoice settings per company.
CREATE TABLE korva_mat.nota_entrada_parametros (
  codigo_empresa                NUMBER(5) PRIMARY KEY,
  mascara_numero_documento      VARCHAR2(30),
  permite_varias_ordens_compra  NUMBER(1) DEFAULT 0,
  utiliza_console_divergencia   NUMBER(1) DEFAULT 0,
  -- FORMA_BAIXAR_DIVERGENCIA 0: warnings are settled directly with a justification; other
  -- values: through the workflow. PERMITE_BAIXAR_DIVERGENCIA_NE 1: settling asks for a
  -- confirmed login of a user listed in parametro_materiais_usuario_cp.
  forma_baixar_divergencia NUMBER(1) DEFAULT 0,
  -- 1: the access key typed into an NF-e is checked against SEFAZ in the invoice editor.
  consulta_chave_acesso_sefaz NUMBER(1) DEFAULT 0
);

-- One row per incoming invoice. SITUACAO: A open, D divergences, V warnings, F closed,
-- O awaiting analysis (SITUACAO_ANTERIOR keeps the previous one), L analysed,
-- C cancelled, R denied.
CREATE TABLE korva_mat.nota_entrada (
  sequencial_nota_entrada      NUMBER(10) PRIMARY KEY,
  codigo_empresa               NUMBER(5) NOT NULL,
  codigo_fornecedor            NUMBER(10),
  codigo_cliente               NUMBER(10),
  nota_entrada                 NUMBER(10),
  serie                        VARCHAR2(5),
  especie                      VARCHAR2(10),
  data_emissao                 DATE,
  data_entrada                 DATE,
  despesas_acessorias          NUMBER(15,2),
  valor_total                  NUMBER(15,2),
  descontos                    NUMBER(15,2),
  total_produtos               NUMBER(15,2),
  senha                        NUMBER(10),
  nota_saida                   NUMBER(10),
  origem                       VARCHAR2(1),
  conferida                    VARCHAR2(1),
  valor_ipi                    NUMBER(15,2),
  observacoes                  VARCHAR2(4000),
  frete                        NUMBER(15,2),
  situacao                     VARCHAR2(1),
  situacao_anterior            VARCHAR2(1),
  sequencial_categoria_entrada NUMBER(10),
  codigo_objeto_custo          NUMBER(10),
  codigo_empenho               VARCHAR2(30),
  documento                    VARCHAR2(30),
  substituicao_icms            NUMBER(15,2),
  valor_servico                NUMBER(15,2),
  numero_complemento           NUMBER(10),
  codigo_indice                NUMBER(5),
  id_propriedade_rural         NUMBER(10),
  uf_destino                   VARCHAR2(2),
  nota_complemento             NUMBER(10),
  serie_complemento            VARCHAR2(5),
  codigo_funcionario           NUMBER(10),
  chave_acesso_nfe             VARCHAR2(44),
  id_boletim_ocorrencia_dev    NUMBER(10),
  placa_veiculo                VARCHAR2(8),
  uf_placa                     VARCHAR2(2),
  tipo_frete                   VARCHAR2(1),
  id_recepcao_produto          NUMBER(10),
  id_modalidade_transporte     NUMBER(5),
  id_conta_corrente_agente     NUMBER(10),
  peso_bruto                   NUMBER(15,3),
  peso_liquido                 NUMBER(15,3),
  id_ordem_compra_animal       NUMBER(10),
  valor_imposto_importacao     NUMBER(15,2),
  id_modelo_documento_efd      NUMBER(10),
  especie_volumes              VARCHAR2(30),
  quantidade_volumes           NUMBER(15,3),
  id_controle_timbrado         NUMBER(10),
  forma_pagamento              NUMBER(2),
  importada                    NUMBER(1) DEFAULT 0,
  tipo_documentos_relacionados VARCHAR2(3),
  rateio_manual                NUMBER(1) DEFAULT 0,
  id_contrato                  NUMBER(10),
  sequencial_titulo_pagar      NUMBER(10),
  vencimento_parcela           DATE,
  codigo_tipo_ligacao          NUMBER(5),
  codigo_grupo_tensao          NUMBER(5),
  id_conta_corrente_entidade   NUMBER(10),
  voucher                      NUMBER(1) DEFAULT 0,
  voucher_utilizado            NUMBER(1) DEFAULT 0,
  origem_frete                 NUMBER(10),
  destino_frete                NUMBER(10),
  regra_financeira_devolucao   VARCHAR2(1),
  usuario_baixa_divergencia    VARCHAR2(30),
  data_baixa_divergencia       DATE,
  justificativa_baixa_divergen VARCHAR2(4000),
  id_nota_fiscal               NUMBER(10),
  sequencial_transportadora    NUMBER(10),
  importacao_brivanto_api      NUMBER(1),
  forma_calculo_difal          VARCHAR2(10),
  uso_interno                  VARCHAR2(1),
  -- When the invoice row was created (left empty by rows typed before it was kept): a reopen
  -- compares it with the end of a finished inventory's count.
  data_criacao DATE,
  sequencial_carta_frete NUMBER(10),
  -- Header columns an imported invoice is written with. ARQUIVO_XML: the processed document
  -- exactly as received from the supplier.
  base_icms                      NUMBER(15,2) DEFAULT 0,
  aliquota_icms                  NUMBER(7,4) DEFAULT 0,
  valor_icms                     NUMBER(15,2) DEFAULT 0,
  isentos_icms                   NUMBER(15,2) DEFAULT 0,
  outras_icms                    NUMBER(15,2) DEFAULT 0,
  base_ipi                       NUMBER(15,2) DEFAULT 0,
  aliquota_ipi                   NUMBER(7,4) DEFAULT 0,
  isentos_ipi                    NUMBER(15,2) DEFAULT 0,
  outras_ipi                     NUMBER(15,2) DEFAULT 0,
  valor_transferido              NUMBER(15,2) DEFAULT 0,
  usuario                        VARCHAR2(30),
  data_livro                     DATE,
  uf                             VARCHAR2(2),
  complemento                    NUMBER(1) DEFAULT 0,
  impressao_base_icms            NUMBER(1) DEFAULT 0,
  necessita_ajuste_manual        NUMBER(1) DEFAULT 0,
  acerto_pessoa_juridica         NUMBER(1) DEFAULT 0,
  sequencial_condicao_pagamento  NUMBER(10),
  arquivo_xml                    CLOB,
  -- The invoice keeps its category's demand for maintenance orders as it was when the invoice
  -- was entered.
  exige_os_mnt_aplicacao_direta NUMBER(1) DEFAULT 0,
  -- Cattle purchases: the settlement of an entry and the producer invoices of an order.
  id_acerto NUMBER(10),
  -- The additional observations the document manager edits on the invoice's NF-e.
  observacoes_adicionais VARCHAR2(2000)
);

-- The list's filters: company and entry period, access key, status.
CREATE INDEX korva_mat.ix_nota_entrada_empresa_entrada ON korva_mat.nota_entrada (codigo_empresa, data_entrada);

CREATE INDEX korva_mat.ix_nota_entrada_chave ON korva_mat.nota_entrada (chave_acesso_nfe);

CREATE INDEX korva_mat.ix_nota_entrada_situacao ON korva_mat.nota_entrada (situacao);

CREATE INDEX korva_mat.ix_nota_entrada_entrada ON korva_mat.nota_entrada (data_entrada);

-- The duplicate and complement-origin lookups.
CREATE INDEX korva_mat.ix_nota_entrada_numero ON korva_mat.nota_entrada (nota_entrada, serie);

CREATE SEQUENCE korva_mat.sq_nota_entrada;

CREATE SEQUENCE korva_mat.sq_senha_nota;

-- Transfers between the group's companies booked by an incoming invoice.
CREATE TABLE korva_mat.entrada_transferencia (
  id_entrada_transferencia NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada  NUMBER(10) NOT NULL
);

CREATE INDEX korva_mat.ix_entrada_transferencia_nota ON korva_mat.entrada_transferencia (sequencial_nota_entrada);

-- Purchase orders delivered by an incoming invoice, by invoice, order year and number; a row
-- inserted without its own key gets the next of korva_mat.sq_ordem_compra_entregue (a
-- trigger of bizdb::installWriteTriggers).
CREATE TABLE korva_mat.ordem_compra_entregue (
  id_ordem_compra_entregue NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada  NUMBER(10) NOT NULL,
  numero_ordem_compra      NUMBER(10),
  data_emissao             DATE,
  -- The orders an invoice delivers, by year and number, and what the invoice shows of them.
  ano_ordem_compra NUMBER(4)
);

CREATE INDEX korva_mat.ix_ordem_compra_entregue_nota ON korva_mat.ordem_compra_entregue (sequencial_nota_entrada);

-- Transport modalities of an invoice's freight (road, rail, ...); UTILIZA_PLACA 1 asks for
-- the vehicle plate.
CREATE TABLE korva_mat.modalidade_transporte (
  id_modalidade_transporte      NUMBER(5) PRIMARY KEY,
  codigo_modalidade_transporte  VARCHAR2(5) NOT NULL,
  descricao                     VARCHAR2(60) NOT NULL,
  utiliza_placa                 NUMBER(1) DEFAULT 0
);

-- ============================================================ impostos_entrada
-- Entry taxation of invoice items: the entry-tax rules per tax, the tax situation codes of
-- IPI and PIS/COFINS, the PIS/COFINS credit types and bases allowed per CFOP, fiscal
-- classifications, materials with their purchase units, and the item rows of incoming
-- invoices as the item cost reads them.

-- ---------------------------------------------------------------- materials
CREATE TABLE korva_mat.material (
  codigo_material         NUMBER(10) PRIMARY KEY,
  descricao               VARCHAR2(200) NOT NULL,
  codigo_unidade_medida   VARCHAR2(6),      -- stock unit
  unidade_compra          VARCHAR2(6),      -- usual purchase unit
  id_classificacao_fiscal NUMBER(10),
  tipo_material           VARCHAR2(1),      -- 'S' a service
  ativo                   NUMBER(1) DEFAULT 1,
  -- NOME is the name an item shows; SITUACAO 'B' blocked, 'D' unblocked; TIPO_MATERIAL
  -- (the impostos_entrada section) 'P' product, 'M' material, 'S' service; APLICACAO_DIRETA 1: the
  -- material is consumed at once; UTILIZA_LOTE_VALIDADE 'S': entries carry batches; the IVA
  -- columns are the parameters of the value-added tax of country 5860.
  nome                          VARCHAR2(200),
  situacao                      VARCHAR2(1) DEFAULT 'D',
  destaca_ipi_base_calculo_icms NUMBER(1) DEFAULT 0,
  codigo_almoxarifado           NUMBER(10),
  aplicacao_direta              NUMBER(1) DEFAULT 0,
  utiliza_lote_validade         VARCHAR2(1) DEFAULT 'N',
  codigo_grupo                  NUMBER(5),
  codigo_familia                NUMBER(5),
  iva_codigo_cfop               NUMBER(10),
  iva_rubro                     VARCHAR2(3),
  iva_inciso                    VARCHAR2(10),
  iva_caixa                     VARCHAR2(10),
  iva_aliquota                  NUMBER(7,4),
  codigo_tipo_item_efd VARCHAR2(2),
  composicao_virtual NUMBER(1) DEFAULT 0
);

-- How many stock units one purchase unit of a material holds.
CREATE TABLE korva_mat.material_unidade_compra (
  codigo_material       NUMBER(10) NOT NULL,
  codigo_unidade_medida VARCHAR2(6) NOT NULL,
  fator_conversao       NUMBER(15,6) NOT NULL,
  -- 1 for the unit a material is bought in by default; a unit learnt from a document is not.
  unidade_default       NUMBER(1) DEFAULT 0,
  PRIMARY KEY (codigo_material, codigo_unidade_medida)
);

-- ---------------------------------------------------------------- invoice items
CREATE TABLE korva_mat.item_entrada (
  sequencial_item_entrada        NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada        NUMBER(10) NOT NULL,
  codigo_material                NUMBER(10) NOT NULL,
  codigo_almoxarifado            NUMBER(10),
  codigo_empresa                 NUMBER(5),
  codigo_unidade_medida          VARCHAR2(6),
  quantidade_conversao           NUMBER(15,4),   -- purchase quantity
  quantidade_und                 NUMBER(15,4),   -- stock quantity
  valor_unitario_item            NUMBER(17,6),   -- unit price
  percentual_desconto_item       NUMBER(7,4),
  valor_desconto_item            NUMBER(15,2),
  valor_mercadoria               NUMBER(15,2),   -- goods value, net of the item discount
  valor_total                    NUMBER(15,2),
  valor_frete                    NUMBER(15,2),
  desconto_nota                  NUMBER(15,2),   -- share of the invoice discount
  despesas_acessorias            NUMBER(15,2),   -- share of the invoice expenses
  valor_unitario                 NUMBER(17,6),   -- unit cost
  id_classificacao_fiscal        NUMBER(10),
  codigo_natureza_operacao       NUMBER(10),
  codigo_situacao_tributaria     VARCHAR2(3),
  situacao_tributaria_ipi        VARCHAR2(3),
  situacao_tributaria_pis        VARCHAR2(3),
  situacao_tributaria_cofins     VARCHAR2(3),
  icms                           NUMBER(7,4),
  reducao_icms                   NUMBER(7,4),
  base_calculo_icms              NUMBER(15,2),
  valor_icms_nfe                 NUMBER(15,2),
  ipi                            NUMBER(7,4),
  valor_ipi                      NUMBER(15,2),
  valor_ipi_nfe                  NUMBER(15,2),
  aliquota_percentual_pis        NUMBER(7,4),
  aliquota_percentual_cofins     NUMBER(7,4),
  valor_pis_nfe                  NUMBER(15,2),
  valor_cofins_nfe               NUMBER(15,2),
  valor_icms_st                  NUMBER(15,2),
  valor_icms_st_retido           NUMBER(15,2),
  diferencial_aliquota           NUMBER(7,4),
  valor_diferencial_aliquota     NUMBER(15,2),
  base_diferencial_aliquota      NUMBER(15,2),
  aliquota_estado_origem         NUMBER(7,4),
  aliquota_icms_interno          NUMBER(7,4),
  forma_calculo_difal            VARCHAR2(1),
  credita_icms                   NUMBER(1),
  credita_ipi                    NUMBER(1),
  credita_pis                    NUMBER(1),
  credita_cofins                 NUMBER(1),
  credita_icms_st                NUMBER(1),
  credita_diferencial_aliquota   NUMBER(1),
  valor_base_depreciacao_bem     NUMBER(15,2),
  valor_base_ciap_bem            NUMBER(15,2),
  id_parametro_imp_ent_icms      NUMBER(10),
  id_parametro_imp_ent_ipi       NUMBER(10),
  id_parametro_imp_ent_piscofins NUMBER(10),
  -- Every item column the editor binds besides those of the impostos_entrada section. The LIBERADO_*
  -- and LIBERA_* flags are 1 while the user types the computed value himself.
  unidade_entrada                VARCHAR2(6),
  quantidade_caixa               NUMBER(15,4),
  codigo_ncm                     VARCHAR2(10),
  ncm                            VARCHAR2(10),
  destaca_ipi_base_calculo_icms  NUMBER(1),
  aplicacao_direta               NUMBER(1) DEFAULT 0,
  percentual_desconto            NUMBER(7,4),   -- automatic cost discount
  nota_remessa                   NUMBER(10),
  sequencial_nota_saida          NUMBER(10),
  detalhes                       VARCHAR2(4000),
  utilizacao                     VARCHAR2(1),
  codigo_tipo_tributacao         NUMBER(2),
  icms_diferido                  NUMBER(7,4),
  aliquota_desoneracao           NUMBER(7,4),
  valor_desoneracao              NUMBER(15,2),
  valor_icms_destacado_nfe       NUMBER(15,2),
  imprime_obs_livros             NUMBER(1),
  nao_considera_desconto         NUMBER(1),
  base_calculo_icms_st           NUMBER(15,2),
  aliquota_icms_st               NUMBER(7,4),
  aliquota_reducao_icms_st       NUMBER(7,4),
  formato_icms_st_retido         NUMBER(2),
  base_calculo_ipi               NUMBER(15,2),
  codigo_base_credito            NUMBER(5),
  codigo_tipo_credito            NUMBER(5),
  base_calculo_pis               NUMBER(15,2),
  base_calculo_cofins            NUMBER(15,2),
  credito_presumido_pis_cofins   NUMBER(7,4),
  base_calculo_iss               NUMBER(15,2),
  aliquota_iss                   NUMBER(7,4),
  valor_iss                      NUMBER(15,2),
  iva_inciso                     VARCHAR2(10),
  iva_caixa                      VARCHAR2(10),
  prev_possui_contribuicao       NUMBER(1),
  codigo_tipo_imposto            NUMBER(5),
  codigo_tipo_servico            NUMBER(5),
  libera_retencao_principal      NUMBER(1),
  libera_retencao_adicional      NUMBER(1),
  liberado_valor_icms_nfe        NUMBER(1),
  liberado_valor_ipi_nfe         NUMBER(1),
  liberado_valor_pis_nfe         NUMBER(1),
  liberado_valor_cofins_nfe      NUMBER(1),
  liberado_valor_iss             NUMBER(1),
  libera_valor_desoneracao       NUMBER(1),
  tributacao_alterada_manual     NUMBER(1),
  libera_base_dif_aliquota       NUMBER(1),
  vida_util_bem                  NUMBER(5),
  taxa_depreciacao_bem           NUMBER(7,4),
  valor_depreciacao_acumulada    NUMBER(15,2),
  valor_original_ciap_bem        NUMBER(15,2),
  gerar_ciap_bem                 NUMBER(1),
  numero_parcela_ciap_bem        NUMBER(3),
  calcular_depreciacao           NUMBER(1),
  codigo_bem_inicial             VARCHAR2(30),
  codigo_bem                     VARCHAR2(30),
  tipo_di                        NUMBER(1),
  tpvia_transporte_intermediario NUMBER(2),
  import_tipo_intermediador      NUMBER(1),
  import_valor_adicional_renov   NUMBER(15,2),
  import_id_entidade_inter       NUMBER(10),
  base_calculo_importacao        NUMBER(15,2),
  valor_imposto_importacao       NUMBER(15,2),
  despesas_aduaneiras            NUMBER(15,2),
  iof                            NUMBER(15,2),
  uf_desembaraco                 VARCHAR2(2),
  base_calculo_icms_st_retido    NUMBER(15,2),
  aliquota_icms_st_retido        NUMBER(7,4),
  aliquota_red_icms_st_retido    NUMBER(7,4),
  possui_excecao_base_pis_cofins NUMBER(1),
  deduz_icms_base_pis            NUMBER(1),
  deduz_icms_base_cofins         NUMBER(1),
  deduz_fecp_base_pis            NUMBER(1),
  deduz_fecp_base_cofins         NUMBER(1),
  aliquota_pis                   NUMBER(7,4),
  aliquota_cofins                NUMBER(7,4),
  imprime_obs_cst_icms_nota      VARCHAR2(3),
  imprime_obs_aliquota_icms      NUMBER(7,4),
  imprime_obs_aliquota_reducao   NUMBER(7,4),
  imprime_obs_base_calculo_icms  NUMBER(15,2),
  imprime_obs_valor_icms         NUMBER(15,2),
  difal_base_icms_destino        NUMBER(15,2),
  difal_aliquota_icms_destino    NUMBER(7,4),
  difal_aliquota_reducao_destino NUMBER(7,4),
  difal_percentual_partilha      NUMBER(7,4),
  difal_aliquota_interestadual   NUMBER(7,4),
  difal_valor_icms_inicio        NUMBER(15,2),
  difal_valor_icms_destino       NUMBER(15,2),
  difal_percentual_pobreza       NUMBER(7,4),
  difal_valor_combate_pobreza    NUMBER(15,2),
  prev_base_calculo              NUMBER(15,2),
  prev_aliquota                  NUMBER(7,4),
  prev_retencao_principal        NUMBER(15,2),
  prev_retencao_subcontratado    NUMBER(15,2) DEFAULT 0,
  prev_base_15_anos              NUMBER(15,2),
  prev_base_20_anos              NUMBER(15,2),
  prev_base_25_anos              NUMBER(15,2),
  prev_aliquota_15_anos          NUMBER(7,4),
  prev_aliquota_20_anos          NUMBER(7,4),
  prev_aliquota_25_anos          NUMBER(7,4),
  prev_retencao_adicional        NUMBER(15,2),
  id_bem                       NUMBER(10),
  descricao_bem                VARCHAR2(200),
  complemento_bem              VARCHAR2(4000),
  id_categoria_bem             NUMBER(10),
  id_marca_bem                 NUMBER(10),
  id_modelo_bem                NUMBER(10),
  numero_serie_bem             VARCHAR2(60),
  codigo_objeto_custo_bem      NUMBER(10),
  id_local_bem                 NUMBER(10),
  responsavel_bem              VARCHAR2(20),
  observacao_local_bem         VARCHAR2(4000),
  codigo_agregado              VARCHAR2(30),
  id_agregado                  NUMBER(10),
  numero_di                    VARCHAR2(20),
  numero_acdraw                VARCHAR2(20),
  data_registro_di             DATE,
  local_desembaraco            VARCHAR2(60),
  data_desembaraco             DATE,
  codigo_fornecedor_exportador NUMBER(10),
  id_entidade_exportador       NUMBER(10),
  -- ACRESCIMO_NOTA: the item's share of the invoice's accessory expenses.
  acrescimo_nota NUMBER(15,2) DEFAULT 0,
  -- The stock quantity an item's checks settle before the item is written, and the DIEF
  -- operation of its CFOP.
  quantidade NUMBER(15,4), operacao_st_dief VARCHAR2(10),
  -- The order item an invoice item was generated from.
  id_item_compra NUMBER(10),
  -- Item columns of the import: the document's rates, the values added or discounted.
  percentual_acrescimo      NUMBER(7,4) DEFAULT 0,
  valor_desconto            NUMBER(15,2) DEFAULT 0,
  valor_acrescimo           NUMBER(15,2) DEFAULT 0,
  situacao_tributaria_icms  VARCHAR2(3),
  aliquota_icms_nfe         NUMBER(7,4),
  aliquota_ipi_nfe          NUMBER(7,4),
  -- The quantity counted on receipt, beside the invoiced one.
  quantidade_conferida NUMBER(15,4),
  sequencial_material NUMBER(10),
  -- The modality of the item's ICMS base and of its ICMS substitution base, as the NF-e
  -- writes them (NULL: none given; without an ST modality the item has no ST).
  modalidade_base_icms    NUMBER(1),
  modalidade_base_icms_st NUMBER(1),
  -- The identifier of the milk a member's milk entry item is for (the NF-e's product code).
  identificador_leite VARCHAR2(20)
);

CREATE INDEX korva_mat.ix_item_entrada_nota ON korva_mat.item_entrada (sequencial_nota_entrada, codigo_material);

CREATE SEQUENCE korva_mat.sq_item_entrada START WITH 1000;

-- The complement chain: an invoice whose nota_complemento and serie_complemento name
-- another invoice of the company complements it.
CREATE INDEX korva_mat.ix_nota_entrada_complemento ON korva_mat.nota_entrada (nota_complemento, serie_complemento);

-- ============================================================ nota_entrada_editor
-- What the invoice editor reads besides the list: the flags of an entry category, the
-- defaults of a document model, the company's numbering parameters, the operation codes
-- with their state type, the accounting accounts of the unified chart and the settings
-- that shape the header.

-- Outgoing invoices of the company: only what the numbering of its own returns reads.
CREATE TABLE korva_mat.nota_saida (
  sequencial_nota_saida NUMBER(10) PRIMARY KEY,
  codigo_empresa        NUMBER(5) NOT NULL,
  nota_saida            NUMBER(10),
  serie                 VARCHAR2(5),
  especie               VARCHAR2(10),
  -- Outgoing invoices of the loads.
  sequencial_pedido      NUMBER(10),
  sequencial_romaneio    NUMBER(10),
  situacao               VARCHAR2(1),
  data_saida             DATE,
  peso_bruto             NUMBER(15,3),
  peso_liquido           NUMBER(15,3),
  valor_total            NUMBER(15,2),
  observacoes_corpo      VARCHAR2(2000),
  observacoes_adicionais VARCHAR2(2000),
  situacao_aprovacao VARCHAR2(1),
  -- The client, issue date and NF-e of an outgoing invoice (its romaneio is in the conectores section).
  codigo_cliente NUMBER(10), data_emissao DATE, id_nota_fiscal NUMBER(10),
  sequencial_categoria_pedido NUMBER(10),
  marca VARCHAR2(30),
  -- Outgoing invoices: what the NF-e text reads (the supplier of a purchase return, the
  -- operation, freight and carrier, totals, volumes and seal).
  codigo_fornecedor         NUMBER(10),
  codigo_natureza_operacao  NUMBER(10),
  tipo_frete                VARCHAR2(1),
  sequencial_transportadora NUMBER(10),
  frete                     NUMBER(15,2),
  descontos                 NUMBER(15,2),
  total_produtos            NUMBER(15,2),
  valor_ipi                 NUMBER(15,2),
  despesas_acessorias       NUMBER(15,2),
  quantidade_volumes        NUMBER(15,3),
  especie_volumes           VARCHAR2(30),
  numero_lacre              VARCHAR2(30),
  placa_veiculo             VARCHAR2(10),
  uf_placa                  VARCHAR2(2),
  tipo_condicao             NUMBER(1),
  -- An outgoing invoice's rural property (the recipient's farm: an agricultural company's NF-e
  -- is addressed to it), its fiscal seal and the ICMS rate of its freight.
  id_propriedade_rural NUMBER(10),
  selo_fiscal VARCHAR2(20),
  aliquota_icms_frete NUMBER(7,2),
  -- The sales order an outgoing invoice billed (set by the billing, cleared when it is undone).
  sequencial_pedido_faturado NUMBER(10),
  -- The collection species of an outgoing invoice (korva_fin.especie_cobranca): an invoice or
  -- order of a card species (TIPO 'CA') gets no boleto after its NF-e is sent.
  id_especie_cobranca NUMBER(10),
  -- The municipal activity code of the invoice's service (NFS-e).
  codigo_atividade_servico VARCHAR2(20),
  -- When the signed delivery stub of the outgoing invoice came back (empty: still out).
  data_retorno_canhoto DATE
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
  codigo_grupo_tensao NUMBER(5),
  -- Automatic cost discount of a company's entries.
  desconto_automatico_custo NUMBER(1) DEFAULT 0,
  percentual_desconto_custo NUMBER(7,4) DEFAULT 0,
  -- The company's default title species; COMPLEMENTO_TITULO 1: an invoice's title number
  -- carries the invoice's complement ("123 a 125").
  sequencial_especie_default NUMBER(10), complemento_titulo NUMBER(1) DEFAULT 0,
  -- GERA_DESC_TIT_ACORDO_COMERCIAL 1: an invoice's title takes the contractual discount of the
  -- orders of its occurrence bulletin.
  gera_desc_tit_acordo_comercial NUMBER(1) DEFAULT 0,
  -- 1: the box "DIF (+)" is ticked by itself when an item has a rate difference.
  marcar_auto_nota_entrada_difal NUMBER(1),
  -- The product's APURACAO_QUANTIDADE_EXPEDIDA (1: its stock quantity already is its weight)
  -- comes from the reclassificacao section, its net weight and packaging from the conectores section.
  -- 1: the DIFAL payable titles of an invoice go with its last item.
  gerar_titulo_pagar_difal NUMBER(1) DEFAULT 0,
  permite_baixar_divergencia_ne NUMBER(1) DEFAULT 0,
  -- 1: the order's discount is carried into the invoice that delivers it.
  considera_desc_oc_ne NUMBER(1) DEFAULT 0
);

-- ============================================================ item_entrada_editor
-- What the item editor of an incoming invoice reads and writes besides the entry-tax
-- tables: the material's own data, units and their conversion, warehouses with the stock
-- rows that open a material in them, the suppliers' codes of a material, products and
-- their compositions, batches, and every column of an invoice item the editor binds.

CREATE TABLE korva_mat.unidade_medida (
  codigo_unidade_medida VARCHAR2(6) PRIMARY KEY,
  descricao             VARCHAR2(60) NOT NULL
);

-- The units a material may be bought in, with their factor into the stock unit: the
-- purchase units of korva_mat.material_unidade_compra and the stock unit itself (factor 1,
-- not a default purchase unit). Written as a table: an insert adds a purchase unit and an
-- update of fator_conversao changes a purchase unit's factor (the stock unit's stays 1), by
-- the triggers bizdb::installWriteTriggers makes on each engine.
-- The rows of a UNION, written as UNION ALL without the purchase unit that repeats the stock
-- unit's row: each part has no repeated rows of its own (one stock unit per material, one
-- row per material and purchase unit), and a lookup of one material and unit then reads
-- that material's rows by their keys instead of building the whole union each time.
CREATE VIEW korva_mat.conversao_unidade AS
  SELECT m.codigo_material, m.codigo_unidade_medida unidade_medida_conversao, 1 fator_conversao, 0 unidade_default
    FROM korva_mat.material m
   WHERE m.codigo_unidade_medida IS NOT NULL
  UNION ALL
  SELECT u.codigo_material, u.codigo_unidade_medida unidade_medida_conversao, u.fator_conversao, u.unidade_default
    FROM korva_mat.material_unidade_compra u
   WHERE NOT EXISTS (SELECT 1 FROM korva_mat.material r
                      WHERE r.codigo_material = u.codigo_material
                        AND r.codigo_unidade_medida = u.codigo_unidade_medida AND u.fator_conversao = 1);

-- The supplier's own code of a material.
CREATE TABLE korva_mat.material_fornecedor (
  codigo_material            NUMBER(10) NOT NULL,
  codigo_fornecedor          NUMBER(10) NOT NULL,
  codigo_material_fornecedor VARCHAR2(60) NOT NULL,
  -- The link's own key (korva_mat.sq_material_fornecedor); empty on links written without one.
  sequencial_material_fornecedor NUMBER(10),
  -- The material's description and its unit when the link was learnt from a document.
  descricao                  VARCHAR2(100),
  codigo_unidade_medida      VARCHAR2(6),
  PRIMARY KEY (codigo_fornecedor, codigo_material_fornecedor)
);

CREATE SEQUENCE korva_mat.sq_material_fornecedor;

CREATE INDEX korva_mat.ix_material_fornecedor_mat ON korva_mat.material_fornecedor (codigo_material, codigo_fornecedor);

-- ---------------------------------------------------------------- warehouses and stock
-- CODIGO_EMPRESA null: a warehouse every company uses.
CREATE TABLE korva_mat.almoxarifado (
  codigo_almoxarifado NUMBER(10) PRIMARY KEY,
  nome                VARCHAR2(50) NOT NULL,
  codigo_empresa      NUMBER(5),
  ativo               NUMBER(1) DEFAULT 1
);

CREATE VIEW korva_mat.v_almoxarifado AS
  SELECT a.codigo_almoxarifado, a.nome, a.codigo_empresa
    FROM korva_mat.almoxarifado a
   WHERE NVL(a.ativo, 1) = 1;

-- A material kept in a warehouse; ATIVO '0' closes the warehouse to the material.
CREATE TABLE korva_mat.estoque (
  codigo_material     NUMBER(10) NOT NULL,
  codigo_almoxarifado NUMBER(10) NOT NULL,
  ativo               VARCHAR2(1) DEFAULT '1',
  quantidade          NUMBER(15,4) DEFAULT 0,
  PRIMARY KEY (codigo_material, codigo_almoxarifado)
);

-- Batches of an item, in the item's stock unit.
CREATE TABLE korva_mat.lote_validade (
  id_lote_validade        NUMBER(10) PRIMARY KEY,
  sequencial_item_entrada NUMBER(10) NOT NULL,
  numero_lote_fabrica     VARCHAR2(30),
  data_validade           DATE,
  quantidade              NUMBER(15,4) DEFAULT 0,
  etiqueta_impressa       NUMBER(1) DEFAULT 0,
  sequencial_produto        NUMBER(10),
  documento                 VARCHAR2(30),
  referencia                VARCHAR2(30),
  referencia2               VARCHAR2(30),
  id_item_compra            NUMBER(10),
  id_devolucao_cliente_item NUMBER(10)
);

CREATE INDEX korva_mat.ix_lote_validade_item ON korva_mat.lote_validade (sequencial_item_entrada);

-- The item list of an invoice and the latest item of an invoice are read by the invoice key.
CREATE INDEX korva_mat.ix_item_entrada_nota_seq ON korva_mat.item_entrada (sequencial_nota_entrada, sequencial_item_entrada);

CREATE INDEX korva_mat.ix_item_entrada_material ON korva_mat.item_entrada (codigo_material);

-- ---------------------------------------------------------------- what an item carries
-- The cost destinations of an item: rows of the item's invoice, material and warehouse.
CREATE TABLE korva_mat.objeto_custo_item_entrada (
  id_objeto_custo_item_entrada NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada      NUMBER(10) NOT NULL,
  codigo_material              NUMBER(10) NOT NULL,
  codigo_almoxarifado          NUMBER(10) NOT NULL,
  codigo_objeto_custo          NUMBER(10),
  codigo_empenho               VARCHAR2(30),
  valor                        NUMBER(15,2) DEFAULT 0,
  id_bem                       NUMBER(10),
  quantidade_os_manutencao     NUMBER(15,4),
  -- The financial distribution of an incoming-invoice item: the fleet and maintenance columns
  -- of a distribution row, distribution tables (how a value is split by percentage over cost
  -- objects and commitments), and the supplier's trip expenses that rows are made from.
  quantidade_combustivel       NUMBER(15,4),
  km_atual                     NUMBER(10),
  num_os_manutencao_industrial NUMBER(10),
  num_os_frotas                NUMBER(10)
);

CREATE INDEX korva_mat.ix_objeto_custo_item_nota ON korva_mat.objeto_custo_item_entrada
  (sequencial_nota_entrada, codigo_material, codigo_almoxarifado);

CREATE SEQUENCE korva_mat.sq_objeto_custo_item_entrada;

CREATE TABLE korva_mat.item_entrada_serie_placa (
  id_item_entrada_serie_placa NUMBER(10) PRIMARY KEY,
  sequencial_item_entrada     NUMBER(10) NOT NULL,
  numero_serie                VARCHAR2(60),
  placa                       VARCHAR2(8)
);

CREATE INDEX korva_mat.ix_item_serie_placa_item ON korva_mat.item_entrada_serie_placa (sequencial_item_entrada);

-- ============================================================ titulo_pagar_janelas
-- What the payable-title list and editor and the titles of an invoice read besides the
-- title itself: defaults of new titles, the species an invoice's title takes, the settings
-- that shape the windows, the advances and instalments already offset against an invoice,
-- the withheld taxes of an invoice and the carriers' instalment rules.

-- Titles of other origins (advances, contracts) offset against an invoice: VALOR_PAGO is
-- the part of the title that pays the invoice.
CREATE TABLE korva_mat.vencimentos_nota (
  id_vencimentos_nota      NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada  NUMBER(10) NOT NULL,
  sequencial_titulo_pagar  NUMBER(10) NOT NULL,
  codigo_fornecedor        NUMBER(10),
  valor_pago               NUMBER(15,2) NOT NULL
);

CREATE INDEX korva_mat.ix_vencimentos_nota ON korva_mat.vencimentos_nota (sequencial_nota_entrada);

CREATE SEQUENCE korva_mat.sq_vencimentos_nota;

-- Taxes of an invoice (the amount credited or withheld).
CREATE TABLE korva_mat.tributacao_entrada (
  sequencial_tributacao_entrada  NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada        NUMBER(10) NOT NULL,
  codigo_tipo_imposto            NUMBER(5) NOT NULL,
  imposto_creditado              NUMBER(15,2) DEFAULT 0,
  -- CODIGO_TIPO_TRIBUTACAO: 1 taxed, 2 exempt, 3 other, 4 difference, 5 substitution.
  -- ORIGEM 'A': rebuilt from the items by korva_mat.pkg_tributacao_entrada; 'M': typed.
  -- DESTACADO 0: a tax withheld at source; LIBERADO_IMPOSTO_CREDITADO 1: value typed by hand.
  codigo_tipo_tributacao       NUMBER(2) DEFAULT 1,
  codigo_natureza_operacao     NUMBER(10),
  base_calculo                 NUMBER(15,2) DEFAULT 0,
  aliquota                     NUMBER(11,4) DEFAULT 0,
  reducao_base_icms            NUMBER(7,4) DEFAULT 0,
  imposto_calculado            NUMBER(15,2) DEFAULT 0,
  id_tributacao_base           NUMBER(10),
  aliquota_icms_corresp        NUMBER(7,4),
  observacoes                  VARCHAR2(4000),
  origem                       VARCHAR2(1) DEFAULT 'A',
  destacado                    NUMBER(1) DEFAULT 1,
  id_tipo_retencao_irrf        NUMBER(10),
  liberado_imposto_creditado   NUMBER(1) DEFAULT 0,
  diferencial_aliquota         NUMBER(7,4)
);

CREATE INDEX korva_mat.ix_tributacao_entrada_nota ON korva_mat.tributacao_entrada (sequencial_nota_entrada);

-- Purchase orders and their payment schedule: the due dates an invoice's title is proposed
-- with, and the expense account and total of the order delivered by the invoice.
CREATE TABLE korva_mat.ordem_compra (
  numero_ordem_compra  NUMBER(10) PRIMARY KEY,
  ano_processo         NUMBER(4),
  numero_processo      NUMBER(10),
  codigo_fornecedor    NUMBER(10),
  codigo_empenho       VARCHAR2(20),
  valor_total          NUMBER(15,2) DEFAULT 0,
  codigo_indice        NUMBER(5) DEFAULT 1,
  -- (korva.config_korva: INICIO_FECHAMENTO_COMISSAO and INI_FECHAMENTO_COMISSAO_COMPRA, when the
  -- closing processes started; earlier closings are not invoiced.)
  -- Purchase orders of the purchasing module, identified by year and number, and their
  -- items. APROVADO 'S' approved; ENVIADA 1 sent to the supplier; DATA_BAIXA written off by
  -- hand. Amounts are in the order's currency index.
  ano_ordem_compra  NUMBER(4),
  numero_ordem      VARCHAR2(20),
  data_emissao      DATE,
  codigo_empresa    NUMBER(5),
  valor_descontos   NUMBER(15,2) DEFAULT 0,
  ipi               NUMBER(15,2) DEFAULT 0,
  valor_acrescimos  NUMBER(15,2) DEFAULT 0,
  previsao_entrega  DATE,
  id_integracao     VARCHAR2(30),
  enviada           NUMBER(1) DEFAULT 0,
  aprovado          VARCHAR2(1) DEFAULT 'N',
  data_baixa        DATE,
  -- Purchase orders as the import reads them: DIRETA 1 a direct order (its items carry their
  -- own cost lines); a request of the purchase process (TIPO 2 a direct-application request)
  -- with the warehouse, commitment and cost object it was made for; the cost lines of an
  -- order item.
  direta NUMBER(1) DEFAULT 0,
  -- Freight of a purchase order (the related incoming invoices show what their orders paid)
  -- and the freight a sales order pays (shown for related outgoing invoices).
  frete NUMBER(15,2) DEFAULT 0,
  id_alcada NUMBER(10), alcada_especial NUMBER(1) DEFAULT 0
);

-- Payment forms of purchases: DIAS after the invoice's emission.
CREATE TABLE korva_mat.forma_pagamento (
  id_forma_pagamento  NUMBER(10) PRIMARY KEY,
  descricao           VARCHAR2(60) NOT NULL,
  dias                NUMBER(5) DEFAULT 0
);

CREATE TABLE korva_mat.pagamento_compra (
  id_pagamento_compra  NUMBER(10) PRIMARY KEY,
  ano_processo         NUMBER(4) NOT NULL,
  numero_processo      NUMBER(10) NOT NULL,
  codigo_fornecedor    NUMBER(10) NOT NULL,
  id_forma_pagamento   NUMBER(10) NOT NULL,
  data_vencimento      DATE
);

-- ============================================================ titulo_pagar_abas
-- What the title editor's tabs and sub-dialogs read and write besides the title itself:
-- occurrence kinds with a complement and who may use them, the employees' right to delete
-- occurrences, logistics occurrences, invoice attachments, the minimum term by commitment,
-- conversions, titles paid with advances, cancelled electronic payments and cancelled
-- settlements, the favoured party of a supplier's bank account.

-- Files attached to an incoming invoice; ARQUIVO holds the file's bytes.
CREATE TABLE korva_mat.nota_entrada_anexos (
  id_nota_entrada_anexos   NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada  NUMBER(10) NOT NULL,
  descricao                VARCHAR2(250),
  nome_arquivo             VARCHAR2(255) NOT NULL,
  arquivo                  BLOB
);

CREATE INDEX korva_mat.ix_nota_entrada_anexos ON korva_mat.nota_entrada_anexos (sequencial_nota_entrada);

CREATE SEQUENCE korva_mat.sq_nota_entrada_anexos;

-- ============================================================ tributacao_item
-- What the item editor's tax tabs read and write besides the entry-tax tables: the
-- consequences of each tax situation, the PIS/COFINS default rates and base exceptions,
-- the company's and the supplier's PIS/COFINS settings, the ST retained formats, the
-- operation natures' tax observations, the DIFAL and withholding columns of an item, and
-- the withholding tax types, service classifications and processes.

-- Tax observations of an operation nature: the rate of a tax type (3 PIS, 4 COFINS) for a
-- company, or for every company when CODIGO_EMPRESA is null.
CREATE TABLE korva_mat.observacao_imposto (
  id_observacao_imposto         NUMBER(10) PRIMARY KEY,
  sequencial_natureza_operacao  NUMBER(10) NOT NULL,
  codigo_tipo_imposto           NUMBER(5) NOT NULL,
  codigo_empresa                NUMBER(5),
  aliquota                      NUMBER(7,4),
  -- Default observation of a tax row by operation nature, tax kind, taxation type and,
  -- when given, company (the table's rates are in the tributacao_item section).
  codigo_tipo_tributacao NUMBER(2), observacao VARCHAR2(4000)
);

CREATE INDEX korva_mat.ix_observacao_imposto_natureza ON korva_mat.observacao_imposto
  (sequencial_natureza_operacao, codigo_tipo_imposto);

-- The amounts of an item not withheld because of a process: "P" principal, "A" additional.
CREATE TABLE korva_mat.item_entrada_processo (
  id_item_entrada_processo    NUMBER(10) PRIMARY KEY,
  sequencial_item_entrada     NUMBER(10) NOT NULL,
  tipo                        VARCHAR2(1) NOT NULL,
  id_reinf_processo_suspensao NUMBER(10),
  valor                       NUMBER(15,2) DEFAULT 0
);

CREATE INDEX korva_mat.ix_item_entrada_processo_item ON korva_mat.item_entrada_processo (sequencial_item_entrada, tipo);

CREATE SEQUENCE korva_mat.sq_item_entrada_processo;

-- ============================================================ item_entrada_bem_lote
-- What the item editor keeps beside the item row: batches and validity of the stock that
-- enters (with the batches transferred to an item), the fixed assets made from an item with
-- their series and plates, locations by cost object and CIAP instalments, and the import
-- declaration data with its additions.

CREATE SEQUENCE korva_mat.sq_lote_validade START WITH 1000;

-- A batch moved (in part) to another item: the quantity the receiving item holds of it.
CREATE TABLE korva_mat.lote_validade_transferencia (
  id_lote_validade_transferencia NUMBER(10) PRIMARY KEY,
  id_lote_validade               NUMBER(10) NOT NULL,
  sequencial_item_entrada        NUMBER(10) NOT NULL,
  quantidade                     NUMBER(15,4) DEFAULT 0
);

CREATE INDEX korva_mat.ix_lote_transf_item ON korva_mat.lote_validade_transferencia (sequencial_item_entrada);

CREATE INDEX korva_mat.ix_lote_transf_lote ON korva_mat.lote_validade_transferencia (id_lote_validade);

-- Series and plates of the assets of an item: one row per asset unit of the item.
CREATE TABLE korva_mat.item_entrada_bem (
  id_item_entrada_bem     NUMBER(10) PRIMARY KEY,
  sequencial_item_entrada NUMBER(10) NOT NULL,
  id_bem                  NUMBER(10),
  numero_serie            VARCHAR2(60),
  numero_placa_registro   VARCHAR2(20)
);

CREATE INDEX korva_mat.ix_item_entrada_bem_item ON korva_mat.item_entrada_bem (sequencial_item_entrada);

CREATE SEQUENCE korva_mat.sq_item_entrada_bem START WITH 1000;

-- CIAP: the ICMS credit of an asset item in monthly instalments.
CREATE TABLE korva_mat.item_entrada_bem_ciap (
  id_item_entrada_bem_ciap NUMBER(10) PRIMARY KEY,
  sequencial_item_entrada  NUMBER(10) NOT NULL,
  numero_parcela           NUMBER(3) NOT NULL,
  valor                    NUMBER(17,4) DEFAULT 0
);

CREATE INDEX korva_mat.ix_item_bem_ciap_item ON korva_mat.item_entrada_bem_ciap (sequencial_item_entrada, numero_parcela);

CREATE SEQUENCE korva_mat.sq_item_entrada_bem_ciap START WITH 1000;

-- ---- import declaration additions
CREATE TABLE korva_mat.item_entrada_adicao (
  id_item_entrada_adicao  NUMBER(10) PRIMARY KEY,
  sequencial_item_entrada NUMBER(10) NOT NULL,
  numero_adicao           VARCHAR2(3),
  codigo_fabricante       NUMBER(10),
  desconto                NUMBER(15,2) DEFAULT 0
);

CREATE INDEX korva_mat.ix_item_entrada_adicao_item ON korva_mat.item_entrada_adicao (sequencial_item_entrada);

CREATE SEQUENCE korva_mat.sq_item_entrada_adicao START WITH 1000;

-- ============================================================ documentos_nota_entrada
-- What the invoice editor's document tabs read and write (the invoice's attached files
-- are in the titulo_pagar_abas section): the notes an invoice leaves in the history of an asset,
-- the goods invoices a freight invoice carries, the documents related to an invoice (incoming and outgoing invoices,
-- romaneios, CT-e), the stored supplier XML with the company's export folder, and the view
-- of payable titles the payment protocol prints.
-- A note an invoice leaves in the history of an asset it charged.
CREATE TABLE korva_mat.historico_nota_equipamento (
  id_historico_nota_equipamento NUMBER(10) PRIMARY KEY,
  id_bem                        NUMBER(10) NOT NULL,
  sequencial_nota_entrada       NUMBER(10) NOT NULL,
  observacoes                   VARCHAR2(512)
);

CREATE INDEX korva_mat.ix_historico_nota_equip ON korva_mat.historico_nota_equipamento (sequencial_nota_entrada);

CREATE SEQUENCE korva_mat.sq_historico_nota_equipamento;

-- Goods invoices whose freight a freight invoice carries.
CREATE TABLE korva_mat.frete_nota_entrada (
  sequencial_frete_nota_entrada NUMBER(10) PRIMARY KEY,
  sequencial_nota_frete         NUMBER(10) NOT NULL,
  sequencial_nota_entrada       NUMBER(10)
);

CREATE INDEX korva_mat.ix_frete_nota_entrada ON korva_mat.frete_nota_entrada (sequencial_nota_frete);

CREATE SEQUENCE korva_mat.sq_frete_nota_entrada;

CREATE INDEX korva_mat.ix_nota_saida_romaneio ON korva_mat.nota_saida (sequencial_romaneio);

-- One row per document related to an incoming invoice. TIPO: E incoming invoice, S outgoing
-- invoice, R cattle receipt or its producer note, P producer note typed by hand, C CT-e,
-- I a document an imported XML names that was not found (MODELO .. CHAVE_ACESSO describe it).
CREATE TABLE korva_mat.nota_entrada_documentos (
  id_nota_entrada_documentos      NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada         NUMBER(10) NOT NULL,
  nota_entrada_relacionada        NUMBER(10),
  nota_saida_relacionada          NUMBER(10),
  id_nota_fiscal_produtor         NUMBER(10),
  id_recebimento_gado             NUMBER(10),
  tipo                            VARCHAR2(1),
  valor_rateio                    NUMBER(15,2),
  sequencial_romaneio             NUMBER(10),
  np_modelo_documento_fiscal      NUMBER(2),
  np_especie                      VARCHAR2(10),
  np_chave_acesso                 VARCHAR2(44),
  np_numero_nota_fiscal_produtor  NUMBER(10),
  np_serie                        VARCHAR2(5),
  np_id_propriedade_rural         NUMBER(10),
  np_id_entidade                  NUMBER(10),
  np_data_emissao                 DATE,
  id_cte                          NUMBER(10),
  modelo                          VARCHAR2(5),
  serie                           VARCHAR2(5),
  numero_documento                NUMBER(10),
  data_emissao                    DATE,
  chave_acesso                    VARCHAR2(44)
);

CREATE INDEX korva_mat.ix_nota_entrada_documentos ON korva_mat.nota_entrada_documentos (sequencial_nota_entrada);

CREATE SEQUENCE korva_mat.sq_nota_entrada_documentos;

-- ============================================================ tributacao_entrada
-- The tax rows of an incoming invoice and what the editor's taxes and invoices tabs read:
-- the rows' own columns (origin 'A' built from the items, 'M' typed by the user), the tax
-- kinds' entry and withholding settings, kinds allowed per country and per category,
-- withholding codes, title parameters, default observation texts, the links of an
-- invoice to sales-side invoices, and the item columns the invoice shares write.

CREATE SEQUENCE korva_mat.sq_tributacao_entrada START WITH 1000;

-- Texts of the taxation types, as the grids show them.
CREATE VIEW korva_mat.v_tributacao_entrada AS
SELECT t.*,
       n.descricao descricao_natureza_operacao,
       CASE t.codigo_tipo_tributacao WHEN 1 THEN 'Tributado' WHEN 2 THEN 'Isentas' WHEN 3 THEN 'Outras'
            WHEN 4 THEN 'Diferença' WHEN 5 THEN 'Substituição Tributária' END tributacao,
       r.codigo_retencao, r.descricao descricao_codigo_retencao
  FROM korva_mat.tributacao_entrada t
  LEFT JOIN korva_mat.natureza_operacao n ON n.codigo_natureza_operacao = t.codigo_natureza_operacao
  LEFT JOIN korva_fis.tipo_retencao_irrf r ON r.id_tipo_retencao_irrf = t.id_tipo_retencao_irrf;

-- What an item carries besides its row (deleted with it): the import additions, assets and
-- asset locations of the item_entrada_bem_lote section, and the physical-reception adjustments of its
-- material in the invoice.
CREATE TABLE korva_mat.conta_corrente_estoque_ajuste (
  id_conta_corrente_estoque_ajuste NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada  NUMBER(10) NOT NULL,
  codigo_material          NUMBER(10) NOT NULL,
  quantidade               NUMBER(15,4),
  -- The kind of the physical-reception adjustment: 'E' a stock entry, 'S' a stock exit; its
  -- weight (QUANTIDADE is in pieces), both read by the reception comparison of the invoice.
  tipo_ajuste              VARCHAR2(1),
  peso                     NUMBER(15,3)
);

-- The incoming invoices that re-invoice the goods of an invoice (SEQUENCIAL_NOTA_REFATURAMENTO
-- re-invoices SEQUENCIAL_NOTA_ENTRADA): the reception comparison of the invoice counts their
-- items with its own.
CREATE TABLE korva_mat.nota_entrada_refaturamento (
  id_nota_entrada_refaturamento NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada       NUMBER(10) NOT NULL,
  sequencial_nota_refaturamento NUMBER(10) NOT NULL
);

CREATE INDEX korva_mat.ix_nota_entrada_refaturamento ON korva_mat.nota_entrada_refaturamento (sequencial_nota_entrada);

CREATE TABLE korva_mat.nota_entrada_invoice (
  id_nota_entrada_invoice  NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada  NUMBER(10) NOT NULL,
  id_invoice               NUMBER(10),
  valor                    NUMBER(15,2)
);

CREATE INDEX korva_mat.ix_nota_entrada_invoice_nota ON korva_mat.nota_entrada_invoice (sequencial_nota_entrada);

CREATE SEQUENCE korva_mat.sq_nota_entrada_invoice;

-- ============================================================ nota_entrada_fechamento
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

CREATE TABLE korva_mat.parametro_materiais_usuario_cp (
  codigo_empresa NUMBER(5) NOT NULL,
  usuario        VARCHAR2(30) NOT NULL,
  PRIMARY KEY (codigo_empresa, usuario)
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

CREATE TABLE korva_mat.conta_corrente_estoque (
  sequencial_estoque  NUMBER(10) PRIMARY KEY,
  codigo_material     NUMBER(10) NOT NULL,
  codigo_almoxarifado NUMBER(10),
  -- The stock-account rows of a material's lot (SEQUENCIAL_MATERIAL, as the invoice's items
  -- name it) and the document number written on them when the invoice is numbered.
  sequencial_material NUMBER(10), documento NUMBER(10)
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

-- ============================================================ custos_ordens_nota_entrada
-- What an incoming invoice is charged to and what it fulfils: the financial distribution of
-- its value over commitments, cost objects and accounts; the commission and freight
-- closings a third party invoices with it; the purchase, cattle and fuelling orders it
-- delivers or pays.
-- The invoice's financial distribution. CODIGO_CONTA_CONTABIL is the account's number in
-- the chart of the invoice's company (or of the company it is a branch of). ORIGEM 'M'
-- typed on the invoice, 'A' made from the items' distribution.
CREATE TABLE korva_mat.nota_entrada_custo (
  id_nota_entrada_custo    NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada  NUMBER(10) NOT NULL,
  codigo_empenho           VARCHAR2(30),
  codigo_objeto_custo      NUMBER(10),
  codigo_conta_contabil    VARCHAR2(30),
  valor                    NUMBER(15,2) DEFAULT 0,
  origem                   VARCHAR2(1) DEFAULT 'M'
);

CREATE INDEX korva_mat.ix_nota_entrada_custo_nota ON korva_mat.nota_entrada_custo (sequencial_nota_entrada);

CREATE SEQUENCE korva_mat.sq_nota_entrada_custo;

CREATE TABLE korva_mat.item_compra (
  id_item_compra       NUMBER(10) PRIMARY KEY,
  ano_ordem_compra     NUMBER(4),
  numero_ordem_compra  NUMBER(10) NOT NULL,
  codigo_material      NUMBER(10) NOT NULL,
  quantidade           NUMBER(15,4) DEFAULT 0,
  quantidade_recebida  NUMBER(15,4) DEFAULT 0,
  valor_unitario       NUMBER(15,6) DEFAULT 0,
  valor_total          NUMBER(15,2) DEFAULT 0,
  aprovado             NUMBER(1) DEFAULT 1,
  frete                NUMBER(15,2) DEFAULT 0,
  valor_icms_st        NUMBER(15,2) DEFAULT 0,
  valor_ipi            NUMBER(15,2) DEFAULT 0,
  desconto_valor       NUMBER(15,2) DEFAULT 0,
  acrescimo_valor      NUMBER(15,2) DEFAULT 0,
  -- How an order item is applied when it arrives: 'A' direct application (consumed where it
  -- was bought for), 'E' stocked; empty when the order item leaves it to the material.
  tipo_aplicacao VARCHAR2(1),
  -- Who typed a purchase item, and the approval level of an order (ALCADA_ESPECIAL 1: the
  -- special level's users approve it).
  usuario VARCHAR2(30)
);

CREATE INDEX korva_mat.ix_item_compra_ordem ON korva_mat.item_compra (numero_ordem_compra);

-- Quotations of a purchase process: the payment condition each supplier offered.
CREATE TABLE korva_mat.condicao_pagamento_compra (
  id_condicao_pagamento_compra  NUMBER(10) PRIMARY KEY,
  descricao                     VARCHAR2(60) NOT NULL
);

CREATE TABLE korva_mat.cotacao_compra (
  ano_processo     NUMBER(4) NOT NULL,
  numero_processo  NUMBER(10) NOT NULL,
  PRIMARY KEY (ano_processo, numero_processo)
);

CREATE TABLE korva_mat.cotacao_compra_fornecedor (
  ano_processo                  NUMBER(4) NOT NULL,
  numero_processo               NUMBER(10) NOT NULL,
  codigo_fornecedor             NUMBER(10) NOT NULL,
  id_condicao_pagamento_compra  NUMBER(10),
  PRIMARY KEY (ano_processo, numero_processo, codigo_fornecedor)
);

CREATE SEQUENCE korva_mat.sq_ordem_compra_entregue START WITH 1000;

CREATE VIEW korva_mat.v_ordem_compra_entregue AS
  SELECT o.id_ordem_compra_entregue, o.sequencial_nota_entrada, o.ano_ordem_compra, o.numero_ordem_compra,
         oc.numero_ordem, oc.codigo_empenho, oc.valor_total, NVL(oc.data_emissao, o.data_emissao) data_emissao
    FROM korva_mat.ordem_compra_entregue o
    LEFT JOIN korva_mat.ordem_compra oc ON oc.numero_ordem_compra = o.numero_ordem_compra;

CREATE TABLE korva_mat.nota_entrada_ordem_compra_gado (
  id_nota_entrada_ord_comp_gado  NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada        NUMBER(10) NOT NULL,
  id_ordem_compra_gado           NUMBER(10) NOT NULL
);

CREATE INDEX korva_mat.ix_ne_ordem_compra_gado ON korva_mat.nota_entrada_ordem_compra_gado (sequencial_nota_entrada);

CREATE SEQUENCE korva_mat.sq_nota_entrada_ord_comp_gado;

-- Accounts of a material's family and group. GRUPO: the group's own commitment
-- (CODIGO_EMPENHO; with the unified chart an account number) and PERMITE_TODAS_CONTAS_CONSUMO
-- 1 when a directly applied item of the group may be charged to any commitment;
-- GRUPO_OBJETO_EMPENHO: the commitments allowed for a family and group without a commitment
-- of its own; GRUPO_CONTA_CONTABIL: per company, the account number of the group's stock
-- expense (CONTA_DESPESA_ESTOQUE).
CREATE TABLE korva_mat.grupo (
  codigo_familia                NUMBER(5) NOT NULL,
  codigo_grupo                  NUMBER(5) NOT NULL,
  descricao                     VARCHAR2(60),
  codigo_empenho                VARCHAR2(30),
  permite_todas_contas_consumo  NUMBER(1) DEFAULT 0,
  PRIMARY KEY (codigo_familia, codigo_grupo)
);

CREATE TABLE korva_mat.grupo_objeto_empenho (
  codigo_familia  NUMBER(5) NOT NULL,
  codigo_grupo    NUMBER(5) NOT NULL,
  codigo_empenho  VARCHAR2(30) NOT NULL,
  PRIMARY KEY (codigo_familia, codigo_grupo, codigo_empenho)
);

CREATE TABLE korva_mat.grupo_conta_contabil (
  codigo_empresa         NUMBER(5) NOT NULL,
  codigo_familia         NUMBER(5) NOT NULL,
  codigo_grupo           NUMBER(5) NOT NULL,
  conta_despesa_estoque  VARCHAR2(30),
  PRIMARY KEY (codigo_empresa, codigo_familia, codigo_grupo)
);

-- ============================================================ importacao_xml
-- Supplier XML import: what the mapping window reads to turn a supplier's NF-e or CT-e into
-- the company's terms, and what it learns on saving.
-- The company's code for a supplier's code, per entry category ("DE" -> "PARA"): the
-- operation code (CFOP) and the ICMS, IPI and PIS/COFINS situations.
CREATE TABLE korva_mat.depara_natureza_operacao (
  sequencial_categoria_entrada   NUMBER(10) NOT NULL,
  codigo_natureza_operacao_de    NUMBER(10) NOT NULL,
  codigo_natureza_operacao_para  NUMBER(10) NOT NULL,
  -- The row's own key (korva_mat.sq_depara_natureza_operacao); empty on rows written without one.
  id_depara_natureza_operacao    NUMBER(10),
  PRIMARY KEY (sequencial_categoria_entrada, codigo_natureza_operacao_de)
);

CREATE SEQUENCE korva_mat.sq_depara_natureza_operacao;

CREATE TABLE korva_mat.depara_situacao_tributaria (
  sequencial_categoria_entrada  NUMBER(10) NOT NULL,
  codigo_st_de                  VARCHAR2(3) NOT NULL,
  codigo_st_para                VARCHAR2(3) NOT NULL,
  -- The row's own key (korva_mat.sq_depara_situacao_tributaria); empty on rows written without one.
  id_depara_st                  NUMBER(10),
  PRIMARY KEY (sequencial_categoria_entrada, codigo_st_de)
);

CREATE SEQUENCE korva_mat.sq_depara_situacao_tributaria;

CREATE TABLE korva_mat.depara_situacao_tributaria_ipi (
  sequencial_categoria_entrada  NUMBER(10) NOT NULL,
  codigo_situacao_ipi_de        VARCHAR2(3) NOT NULL,
  codigo_situacao_ipi_para      VARCHAR2(3) NOT NULL,
  -- The row's own key (korva_mat.sq_depara_st_ipi); empty on rows written without one.
  id_depara_st_ipi              NUMBER(10),
  PRIMARY KEY (sequencial_categoria_entrada, codigo_situacao_ipi_de)
);

CREATE SEQUENCE korva_mat.sq_depara_st_ipi;

CREATE TABLE korva_mat.depara_st_pis_cofins (
  sequencial_categoria_entrada  NUMBER(10) NOT NULL,
  codigo_st_pis_cofins_de       VARCHAR2(3) NOT NULL,
  codigo_st_pis_cofins_para     VARCHAR2(3) NOT NULL,
  -- The row's own key (korva_mat.sq_depara_st_pis_cofins); empty on rows written without one.
  id_depara_st_pis_cofins       NUMBER(10),
  PRIMARY KEY (sequencial_categoria_entrada, codigo_st_pis_cofins_de)
);

CREATE SEQUENCE korva_mat.sq_depara_st_pis_cofins;

-- Per entry category and upper-cased service description of a CT-e component: the
-- material, unit, situations and rates its next CT-e takes.
CREATE TABLE korva_mat.parametro_import_xml_cte (
  id_parametro_import_xml_cte   NUMBER(10) PRIMARY KEY,
  sequencial_categoria_entrada  NUMBER(10) NOT NULL,
  material_descricao_de         VARCHAR2(100) NOT NULL,
  codigo_material               NUMBER(10) NOT NULL,
  unidade_medida                VARCHAR2(6),
  cst_icms                      VARCHAR2(3),
  aliquota_icms                 NUMBER(7,4) DEFAULT 0,
  cst_ipi                       VARCHAR2(3),
  aliquota_ipi                  NUMBER(7,4) DEFAULT 0,
  cst_pis_cofins                VARCHAR2(3),
  aliquota_pis                  NUMBER(7,4) DEFAULT 0,
  aliquota_cofins               NUMBER(7,4) DEFAULT 0
);

CREATE UNIQUE INDEX korva_mat.ux_parametro_import_xml_cte
  ON korva_mat.parametro_import_xml_cte (sequencial_categoria_entrada, material_descricao_de);

CREATE SEQUENCE korva_mat.sq_parametro_import_xml_cte;

-- Materials as the window lists and checks them: SITUACAO 'D' free, anything else blocked.
CREATE VIEW korva_mat.v_material AS
  SELECT m.codigo_material, NVL(m.nome, m.descricao) nome, m.situacao, m.codigo_unidade_medida,
         m.aplicacao_direta, m.codigo_almoxarifado, m.id_classificacao_fiscal, m.codigo_grupo
    FROM korva_mat.material m
   WHERE NVL(m.ativo, 1) = 1;

-- The registered conversions of a material (its own unit with factor 1 and its purchase units).
CREATE VIEW korva_mat.v_conversao_unidade AS
  SELECT c.codigo_material, c.unidade_medida_conversao, c.fator_conversao
    FROM korva_mat.conversao_unidade c;

CREATE TABLE korva_mat.solicitacao_compra (
  id_solicitacao_compra  NUMBER(10) PRIMARY KEY,
  id_item_compra         NUMBER(10),
  ano_processo           NUMBER(4),
  numero_processo        NUMBER(10),
  codigo_material        NUMBER(10),
  tipo                   NUMBER(1) DEFAULT 1,
  codigo_almoxarifado    NUMBER(10),
  codigo_empenho         VARCHAR2(30),
  codigo_objeto_custo    NUMBER(10),
  -- A purchase request raised for an industrial maintenance order.
  sequencial_ordem_servico NUMBER(10)
);

CREATE INDEX korva_mat.ix_solicitacao_compra_item ON korva_mat.solicitacao_compra (id_item_compra);

CREATE TABLE korva_mat.item_compra_custo (
  id_item_compra_custo  NUMBER(10) PRIMARY KEY,
  id_item_compra        NUMBER(10) NOT NULL,
  codigo_empenho        VARCHAR2(30),
  codigo_objeto_custo   NUMBER(10),
  valor                 NUMBER(15,2) DEFAULT 0
);

CREATE INDEX korva_mat.ix_item_compra_custo_item ON korva_mat.item_compra_custo (id_item_compra);

-- Divergences found while supplier XML files were imported: the answer code the tax
-- authority's service gave for the access key, with the import day and the user; the
-- codes' descriptions.
CREATE TABLE korva_mat.divergencias_sefaz (
  codigo_retorno_sefaz  NUMBER(5) PRIMARY KEY,
  descricao_sefaz       VARCHAR2(255)
);

CREATE TABLE korva_mat.divergencia_xml (
  id_divergencia_xml    NUMBER(10) PRIMARY KEY,
  data_importacao       DATE NOT NULL,
  usuario_importacao    VARCHAR2(30),
  chave_nfe             VARCHAR2(44),
  codigo_empresa        NUMBER(5) NOT NULL,
  codigo_retorno_sefaz  NUMBER(5)
);

CREATE INDEX korva_mat.ix_divergencia_xml_dia ON korva_mat.divergencia_xml (codigo_empresa, data_importacao);

-- One incoming invoice per access key in a company: a second import of the same document,
-- however close in time to the first, fails at its insert. Invoices without a key are not
-- indexed (the company column is null for them).
CREATE UNIQUE INDEX korva_mat.ux_nota_entrada_chave ON korva_mat.nota_entrada (
  CASE WHEN chave_acesso_nfe IS NOT NULL THEN codigo_empresa END, chave_acesso_nfe);

-- ============================================================ payables_historico
-- The payment history of a payable title besides its direct payments (korva_fin.pagamento_titulo):
-- the bank movements of payments and reversals, statement payments, statement payments still
-- waiting for approval, and reversed payments.

-- A return invoice that abated a supplier's titles: the statement payment (approved or
-- waiting) it gave rise to, and the return invoice's number.
CREATE TABLE korva_mat.nota_devolucao_abatimento (
  id_nota_devolucao_abatimento  NUMBER(10) PRIMARY KEY,
  id_pagamento_fatura           NUMBER(10),
  id_pagamento_fatura_wf        NUMBER(10),
  numero_nota                   VARCHAR2(20) NOT NULL
);

-- ============================================================ frotas_manutencao
-- Fleet and maintenance data an incoming-invoice item's distribution points to: the fuel
-- family and group of a company's fleet, the fleet's equipment and maintenance orders, the
-- plant's industrial objects and their maintenance orders, and the purchase requests raised
-- for a maintenance order.

-- A purchase process (year and number): the requests it gathers and the orders it gave.
CREATE TABLE korva_mat.processo_compra (
  ano_processo     NUMBER(4) NOT NULL,
  numero_processo  NUMBER(10) NOT NULL,
  data_abertura    DATE,
  PRIMARY KEY (ano_processo, numero_processo)
);

CREATE INDEX korva_mat.ix_solicitacao_compra_processo ON korva_mat.solicitacao_compra (ano_processo, numero_processo);

-- ============================================================ documentos_modelo
-- Document models (report templates and word-processor files with <<FIELD>> markers), their
-- queries and typed parameters, the document groups that let a user see them; the CT-e
-- transport documents (contract and carrier declaration models, trips, subcontracting) and
-- the transit guides and sanitary certificates of outgoing invoices (items, products'
-- certificate texts, the companies' certificate parameters and the installation's routines).

-- Items of an outgoing invoice, as the transit guides and certificates read them.
CREATE TABLE korva_mat.item_nota_servico (
  sequencial_item_nota_servico NUMBER(10) PRIMARY KEY,
  sequencial_nota_saida        NUMBER(10) NOT NULL,
  codigo_produto               NUMBER(10),
  descricao                    VARCHAR2(200),
  unidade                      VARCHAR2(6),
  quantidade                   NUMBER(15,3) DEFAULT 0,
  peso                         NUMBER(15,3) DEFAULT 0,
  -- What a service item gives the service invoice (NFS-e): its NF-e item, price and total,
  -- the bases and rates of PIS and COFINS, the rates of CSLL, IRRF and INSS over the total,
  -- the ISS rate and the operation's nature.
  id_item_nota NUMBER(10),
  valor_unitario NUMBER(21,10) DEFAULT 0,
  valor_total NUMBER(15,2) DEFAULT 0,
  base_pis NUMBER(15,2) DEFAULT 0,
  aliquota_pis NUMBER(7,4) DEFAULT 0,
  base_cofins NUMBER(15,2) DEFAULT 0,
  aliquota_cofins NUMBER(7,4) DEFAULT 0,
  csll NUMBER(7,4) DEFAULT 0,
  irrf NUMBER(7,4) DEFAULT 0,
  inss NUMBER(7,4) DEFAULT 0,
  aliquota_issqn_nfe NUMBER(7,4) DEFAULT 0,
  codigo_natureza_operacao NUMBER(10)
);

CREATE INDEX korva_mat.ix_item_nota_servico ON korva_mat.item_nota_servico (sequencial_nota_saida);

-- ============================================================ impressao_nota_entrada
-- What the prints of an incoming invoice read besides the invoice (docs/printing.md): the
-- entities' and carriers' addresses and inscriptions, the rural properties' description
-- and district, the cooperative's rural properties, the setting that names the print
-- layout, the counted quantity of an item, the approval levels of the purchase orders the
-- materials receipt names, and the invoice-form layouts with their order categories.

-- The users of an approval level, normal and special.
CREATE TABLE korva_mat.usuario_alcada (
  id_alcada NUMBER(10) NOT NULL,
  usuario   VARCHAR2(30) NOT NULL,
  PRIMARY KEY (id_alcada, usuario));

CREATE TABLE korva_mat.usuario_alcada_especial (
  id_alcada NUMBER(10) NOT NULL,
  usuario   VARCHAR2(30) NOT NULL,
  PRIMARY KEY (id_alcada, usuario));

-- The outgoing-invoice number sequence of a company (one row per series; the Sorvelha and
-- Fennaldo forms number an unprinted invoice with the greatest SEQUENCIA_NOTA plus 1 and
-- set every row of the company to it).
CREATE TABLE korva_mat.nota_saida_sequencia (
  codigo_empresa NUMBER(5) NOT NULL,
  serie          VARCHAR2(5) NOT NULL,
  sequencia_nota NUMBER(10) DEFAULT 0 NOT NULL,
  PRIMARY KEY (codigo_empresa, serie));

-- ============================================================ edoc_exportacao
-- Customers' shipping-file layouts and the NF-e text-layout export.

-- The NF-e text of each invoice as last written, replaced by every run.
CREATE TABLE korva_mat.arquivo_texto_nfe (
  sequencial_nota_saida NUMBER(10) PRIMARY KEY,
  nfe                   CLOB,
  data_criacao          DATE,
  usuario_criacao       VARCHAR2(30)
);

CREATE TABLE korva_mat.arquivo_texto_nfe_entrada (
  sequencial_nota_entrada NUMBER(10) PRIMARY KEY,
  nfe                     CLOB,
  data_criacao            DATE,
  usuario_criacao         VARCHAR2(30)
);

-- Invoices an outgoing invoice refers to: TIPO 'C' the invoice a complement completes
-- (SEQUENCIAL_NOTA_SAIDA_REF), 'D' an incoming invoice it returns (SEQUENCIAL_NOTA_ENTRADA).
CREATE TABLE korva_mat.nota_saida_referencia (
  sequencial_nota_saida     NUMBER(10) NOT NULL,
  tipo                      VARCHAR2(1) NOT NULL,
  sequencial_nota_entrada   NUMBER(10),
  sequencial_nota_saida_ref NUMBER(10)
);

CREATE INDEX korva_mat.ix_nota_saida_referencia ON korva_mat.nota_saida_referencia (sequencial_nota_saida);

-- The cattle species items of a cattle purchase the company invoices (its NF-e lists them
-- before the entry's own items): heads of one species, the quantity and price they are paid
-- by, and their ICMS.
CREATE TABLE korva_mat.item_especie_nota_entrada (
  id_item_especie_nota_entrada NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada      NUMBER(10) NOT NULL,
  id_especie_gado              NUMBER(10) NOT NULL,
  quantidade_cabecas           NUMBER(10) DEFAULT 0,
  codigo_unidade_medida        VARCHAR2(6),
  quantidade                   NUMBER(15,4),
  valor_unitario               NUMBER(15,6),
  valor_total                  NUMBER(15,2),
  codigo_situacao_tributaria   VARCHAR2(3),
  base_calculo_icms            NUMBER(15,2),
  aliquota_icms                NUMBER(7,2),
  valor_icms                   NUMBER(15,2),
  reducao_icms                 NUMBER(7,4)
);

CREATE INDEX korva_mat.ix_item_especie_nota_entrada ON korva_mat.item_especie_nota_entrada (sequencial_nota_entrada);
-- The ranges of NF-e numbers a company voided at the tax authority through the
-- fiscal-document manager, each with the authority's protocol (written only once the
-- manager confirmed the voiding).
CREATE TABLE korva_mat.inutilizacao_nfe (
  id_inutilizacao_nfe NUMBER(10) PRIMARY KEY,
  codigo_empresa      NUMBER(5) NOT NULL,
  serie               VARCHAR2(5) NOT NULL,
  numero_inicial      NUMBER(10) NOT NULL,
  numero_final        NUMBER(10) NOT NULL,
  motivo              VARCHAR2(255),
  numero_protocolo    VARCHAR2(30),
  indicador_operacao  NUMBER(1) DEFAULT 1,
  data_criacao        DATE,
  usuario_criacao     VARCHAR2(30)
);

CREATE SEQUENCE korva_mat.sq_inutilizacao_nfe;

-- ============================================================ reclassificacao_producao
-- Stock movement types: classificacao 'R' a reclassification (a product leaving as another).
CREATE TABLE korva_mat.tipo_movimentacao (
  codigo_tipo_movimentacao NUMBER(10) PRIMARY KEY,
  descricao                VARCHAR2(60),
  classificacao            VARCHAR2(1)
);

