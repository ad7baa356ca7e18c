-- Schema KORVA_VEN: business entities (suppliers, clients, employees share one entity).

CREATE TABLE korva_ven.entidade (
  id_entidade        NUMBER(10) PRIMARY KEY,
  nome               VARCHAR2(100) NOT NULL,
  tipo_pessoa        VARCHAR2(1) DEFAULT 'J',
  cpf_cnpj           VARCHAR2(18),
  inscricao_estadual VARCHAR2(20),
  email              VARCHAR2(200),
  uf                 VARCHAR2(2),
  cidade             VARCHAR2(60),
  ativa              NUMBER(1) DEFAULT 1,
  -- Tax regime of the entity: 1 when it opted for the simplified regime (Simples Nacional).
  optante_simples NUMBER(1) DEFAULT 0,
  -- Country (55 Brazil) and kind of an entity: its person type as the business system's
  -- statements read it, 'F' natural person, 'J' legal person, 'E' foreign (tipo_pessoa keeps a
  -- foreign entity's F or J).
  codigo_pais   NUMBER(5),
  tipo_entidade VARCHAR2(1),
  -- The code users know an entity by.
  codigo_entidade NUMBER(10), fone VARCHAR2(20),
  endereco        VARCHAR2(100),
  numero          VARCHAR2(10),
  bairro          VARCHAR2(60),
  cep             VARCHAR2(9),
  rg_inscricao    VARCHAR2(20),
  regime_especial VARCHAR2(20),
  cidade_nfe VARCHAR2(60),
  -- The entity's municipal registration, which its service invoices (NFS-e) name.
  inscricao_municipal VARCHAR2(20),
  -- The entity's trade name, the complement of its address and its SUFRAMA registration (the
  -- free-trade-zone number), which its CT-e parties carry.
  nome_fantasia       VARCHAR2(60),
  complemento         VARCHAR2(60),
  inscricao_suframa   VARCHAR2(12),
  -- 1 when the entity is not an ICMS contributor (its CT-e taker indicator is 9), 0 when it is;
  -- empty when never told (entities stored before), read then by its state registration.
  naocontribuinte_icms NUMBER(1),
  -- The entity's Simples Nacional option, the same value as optante_simples (computed from it,
  -- never written), for the statements that read SIMPLES_NACIONAL.
  simples_nacional NUMBER(1) GENERATED ALWAYS AS (optante_simples) VIRTUAL,
  -- Whether the entity is foreign ('E', its kind 'E') or not ('N'), computed from the kind,
  -- never written.
  nacionalidade VARCHAR2(1) GENERATED ALWAYS AS (CASE WHEN tipo_entidade = 'E' THEN 'E' ELSE 'N' END) VIRTUAL
);

CREATE SEQUENCE korva_ven.sq_entidade START WITH 1000;

-- Sales and supply settings per company.
CREATE TABLE korva_ven.parametros (
  codigo_empresa               NUMBER(5) PRIMARY KEY,
  -- The document manager's print: PDFs merged on the workstation (1) or the manager's printer
  -- (0); a cancelled NF-e printed as a conference copy with the cancelled stamp (1).
  imprime_documento_pdf        NUMBER(1) DEFAULT 0,
  nfe_tarja_cancelada          NUMBER(1) DEFAULT 0,
  fluxo_entrada                VARCHAR2(2),
  utiliza_nfe                  NUMBER(1) DEFAULT 0,
  identificacao_ambiente_nfe   NUMBER(1) DEFAULT 2,
  tipo_emissor                 NUMBER(1) DEFAULT 0,
  ativar_integracao_multi_cte  NUMBER(1),
  -- Numbering of the documents the company issues itself, per company.
  serie_materia_prima            VARCHAR2(5),
  especie_materia_prima          VARCHAR2(10),
  controla_numeracao_nota        NUMBER(1) DEFAULT 0,
  especie_devolucao_saida        VARCHAR2(10),
  serie_devolucao_saida          VARCHAR2(5),
  fechamento_frete_faturamento   NUMBER(1) DEFAULT 0,
  serie_nfe_ent_produtor_rural   VARCHAR2(5),
  especie_nfe_ent_produtor_rural VARCHAR2(10),
  versao_xml_nfe                 VARCHAR2(5) DEFAULT '3.10',
  -- Company settings of the trip monitoring and of the traceability service. The passwords
  -- are read from here by the senders and never written anywhere else.
  utiliza_monitoramento_viagem NUMBER(1) DEFAULT 0,
  layout_integracao            VARCHAR2(1),
  web_service_url              VARCHAR2(500),
  web_service_usuario          VARCHAR2(100),
  web_service_senha            VARCHAR2(100),
  codigo_cancelamento          VARCHAR2(20),
  tipo_monitoramento           VARCHAR2(20),
  temperatura_minima           NUMBER(5),
  temperatura_maxima           NUMBER(5),
  integra_safe_trace           NUMBER(1) DEFAULT 0,
  host_safe_trace              VARCHAR2(200),
  url_safe_trace               VARCHAR2(500),
  usuario_safe_trace           VARCHAR2(100),
  senha_safe_trace             VARCHAR2(100),
  destinatario_safe_trace      VARCHAR2(200),
  id_auto_texto_safe_trace     NUMBER(10),
  valor_minimo_boleto         NUMBER(15,2) DEFAULT 0,
  taxa_adicional              NUMBER(15,2) DEFAULT 0,
  desconto_abatimento_boleto  NUMBER(1) DEFAULT 0,
  -- The company's Multi-CTe entry categories (normal and complementary), account and cost object.
  multicte_categoria      NUMBER(10),
  multicte_comp_categoria NUMBER(10),
  multicte_conta_contabil VARCHAR2(30),
  multicte_objeto_custo   NUMBER(10),
  -- (the return reasons, korva_ven.motivo_devolucao_venda, are in the tributacao_entrada section)
  limite_quebra_peso NUMBER(15,4) DEFAULT 0,
  -- The sales parameters of the certificates and of the CT-e contract model.
  id_modelo_documento_contrato NUMBER(10),
  imprime_dados_certificado    NUMBER(1) DEFAULT 0,
  serie_certificado            VARCHAR2(5),
  graus_certificado            VARCHAR2(10),
  vias_certificado             NUMBER(3),
  informar_numero_sif          NUMBER(1) DEFAULT 0,
  -- The company's sales settings read when the manager opens.
  imprime_recibo_pgto_entrega    NUMBER(1) DEFAULT 0,
  nao_enviar_transp_op_intermun  NUMBER(1) DEFAULT 0,
  id_documento_termo_compromisso NUMBER(10),
  permite_contigencia_fsda       NUMBER(1),
  -- The species and series of the invoices a company numbers by its sales parameters (the
  -- Tarunel CP form's next number when CONTROLA_NUMERACAO_NOTA is 1).
  especie VARCHAR2(10), serie VARCHAR2(5),
  -- Whether the Trevisco form crosses its entry box (2 or 3).
  imprime_tipo_nota NUMBER(1) DEFAULT 0,
  -- The company's NF-e emitter: TIPO_EMISSOR 1 the web emitter at IP_NFE:PORTA_NFE, 2 the text
  -- emitter reading PASTA_DESTINO_NFE; the check print after a run; what the records show.
  pasta_destino_nfe            VARCHAR2(500),
  ip_nfe                       VARCHAR2(100),
  porta_nfe                    NUMBER(6),
  imprime_danfe_conferencia    NUMBER(1) DEFAULT 0,
  versao_processo_emissao_nfe  VARCHAR2(20),
  formato_impressao_danfe      NUMBER(1),
  exibe_valor_frete_nfe        NUMBER(1) DEFAULT 1,
  exibe_peso_nfe_saida         NUMBER(1) DEFAULT 1,
  exibe_peso_nfe_entrada       NUMBER(1) DEFAULT 1,
  casa_decimal_peso_nfe        NUMBER(1) DEFAULT 3,
  -- Sales parameters of the NF-e text: IMPRIME_ICMS_FRETE_NOTA 1 writes the freight's ICMS in
  -- the complementary text, UTILIZA_SELO_FISCAL 1 the invoice's fiscal seal.
  imprime_icms_frete_nota NUMBER(1) DEFAULT 0,
  utiliza_selo_fiscal NUMBER(1) DEFAULT 0,
  -- The freight letters of a transport firm's CT-e (the firm is the CT-e's issuer entity,
  -- SEQUENCIAL_TRANSPORTADORA): RETIRAR_CABECALHO_CARTA_FRETE 1 prints the issuer's header only
  -- on the letters that carry a CIOT.
  sequencial_transportadora      NUMBER(10),
  retirar_cabecalho_carta_frete  NUMBER(1) DEFAULT 0,
  -- The physical reception of a cancelled sale's goods: EXIGE_RECEPCAO_CANCELAMENTO 1, the
  -- cancellation of a reader-shipped invoice for "Desistência da Venda" names a closed
  -- reception (TIPO_RECEPCAO 'N', DATA_ENCERRAMENTO) of that outgoing invoice; REALIZA_RECEPCAO_AUTO
  -- 1, the reception is made automatically.
  exige_recepcao_cancelamento NUMBER(1) DEFAULT 0,
  realiza_recepcao_auto       NUMBER(1) DEFAULT 0,
  -- The ready-made e-mail text of the customers' shipping files.
  id_auto_texto_exped_fat_email NUMBER(10),
  -- The days a delivery stub may stay out before "Documentos" lists it (0: never listed).
  dias_retorno_canhoto NUMBER(5) DEFAULT 0,
  -- The series of the company's NFS-e (the voidings of service numbers list only that series).
  serie_nfse VARCHAR2(5)
);

-- Carriers.
CREATE TABLE korva_ven.transportadora (
  sequencial_transportadora NUMBER(10) PRIMARY KEY,
  razao_social              VARCHAR2(100) NOT NULL,
  id_entidade               NUMBER(10),
  -- A carrier's instalment rule for its freight titles: share in percent and days after the
  -- entry date of each instalment; CRITERIO_APROVACAO_PARCELAS 'S' approves the first one.
  id_transp_parametros_regras NUMBER(10), criterio_aprovacao_parcelas VARCHAR2(1),
  -- The vehicle a transporter usually sends, copied to an invoice when it is chosen.
  placa_veiculo VARCHAR2(8), uf_placa VARCHAR2(2),
  cgc                VARCHAR2(18),
  inscricao_estadual VARCHAR2(20),
  endereco           VARCHAR2(100),
  numero             VARCHAR2(10),
  bairro             VARCHAR2(60),
  cidade             VARCHAR2(60),
  uf                 VARCHAR2(2),
  -- A carrier told by e-mail which invoices travel on its truck: ENVIAR_EMAIL_TRANSPORTADORA 1
  -- and the ready-made text (korva.auto_texto) the e-mail is written from.
  enviar_email_transportadora NUMBER(1) DEFAULT 0,
  id_auto_texto               NUMBER(10),
  -- 1: the carrier's trips are reported to the trip-monitoring service.
  utiliza_sistema_monitoramento NUMBER(1) DEFAULT 0,
  -- GERAR_CONHECIMENTO_TRANSPORTE 1: the carrier issues CT-e (the company's own entity as a
  -- carrier); the CT-e voiding dialog offers only these as issuers.
  gerar_conhecimento_transporte NUMBER(1) DEFAULT 0
);

-- Goods received at the gate, by invoice number, series and the issuer's entity.
CREATE TABLE korva_ven.recepcao_produto (
  id_recepcao_produto NUMBER(10) PRIMARY KEY,
  codigo_empresa      NUMBER(5),
  numero_nota_entrada NUMBER(10),
  serie               VARCHAR2(5),
  id_entidade         NUMBER(10),
  tipo_documento      VARCHAR2(1),
  data_recepcao       DATE,
  -- The packing list (romaneio) of a goods reception, shown by the editor's reception search.
  numero_romaneio VARCHAR2(20),
  -- Weights and quantities of the gate reception against the invoice, per material (what
  -- korva_mat.pkg_nota_entrada.ppl_divergencia_nota compares).
  data_fim_processo    DATE,
  usuario_fim_processo VARCHAR2(30),
  -- The reception of a cancelled sale's goods: TIPO_RECEPCAO 'N', closed on DATA_ENCERRAMENTO,
  -- of the outgoing invoice SEQUENCIAL_NOTA_SAIDA.
  tipo_recepcao         VARCHAR2(1),
  data_encerramento     DATE,
  sequencial_nota_saida NUMBER(10)
);

CREATE INDEX korva_ven.ix_recepcao_produto_nota ON korva_ven.recepcao_produto (numero_nota_entrada, serie);

-- Client returns: an incoming invoice listed here belongs to the returns screen.
CREATE TABLE korva_ven.devolucao_cliente (
  id_devolucao_cliente    NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada NUMBER(10)
);

CREATE INDEX korva_ven.ix_devolucao_cliente_nota ON korva_ven.devolucao_cliente (sequencial_nota_entrada);

-- Return occurrence bulletins.
CREATE TABLE korva_ven.boletim_ocorrencia_dev (
  id_boletim_ocorrencia_dev NUMBER(10) PRIMARY KEY,
  numero_pedido             NUMBER(10),
  integral                  NUMBER(1),
  situacao                  VARCHAR2(1),
  -- Physical reception of a return: the bulletin generates no reception, its reason breaks
  -- weight, and the company's weight-break limit.
  sequencial_nota_entrada    NUMBER(10),
  sequencial_pedido          NUMBER(10),
  gera_recepcao_fisica       NUMBER(1) DEFAULT 1,
  id_motivo_devolucao_venda  NUMBER(10),
  -- An occurrence bulletin of a client's return: its company, client, date, sales order and
  -- (for a return the invoice itself documents, OPCAO_DEVOLUCAO 'C' or 'N') sales invoice;
  -- OPERACAO 'I' whole return, 'P' partial, 'R' rejected; the incoming invoice it is linked
  -- to, with NOTA_ENTRADA 1 once an invoice of the company's own numbering took it.
  codigo_empresa           NUMBER(5),
  codigo_cliente           NUMBER(10),
  data                     DATE,
  sequencial_nota_saida    NUMBER(10),
  nota_entrada             NUMBER(1) DEFAULT 0,
  operacao                 VARCHAR2(1),
  opcao_devolucao          VARCHAR2(1)
);

-- CT-e of the Multi-CTe integration.
CREATE TABLE korva_ven.item_multicte (
  id_item_multicte   NUMBER(10) PRIMARY KEY,
  codigo_empresa     NUMBER(5),
  cte_chave_acesso   VARCHAR2(44),
  codigo_fornecedor  NUMBER(10),
  codigo_cliente     NUMBER(10),
  numero_documento   NUMBER(10),
  data_emissao       DATE,
  -- The Multi-CTe integration: each CT-e of a shipped order (NUMERO_DOCUMENTO and
  -- DATA_EMISSAO are the CT-e's number and issue date), its XML, the log of its last import
  -- and whether the integration finished it.
  sequencial_romaneio        NUMBER(10),
  sequencial_pedido          NUMBER(10),
  integrado                  NUMBER(1) DEFAULT 0,
  protocolo_integracao       NUMBER(10),
  protocolo_integracao_carga NUMBER(10),
  token_nf                   VARCHAR2(100),
  cte_serie                  VARCHAR2(3),
  cte_situacao               VARCHAR2(1),
  cte_xml                    CLOB,
  cte_pdf                    VARCHAR2(200),
  cte_log_erros              VARCHAR2(4000),
  cte_finalizado             NUMBER(1) DEFAULT 0
);

CREATE INDEX korva_ven.ix_item_multicte_chave ON korva_ven.item_multicte (cte_chave_acesso);

-- Rural properties as the sales and supply screens read them.
CREATE VIEW korva_ven.v_propriedade_rural AS
  SELECT p.id_propriedade_rural, p.nome descricao, p.codigo_pecuarista, p.cnpj, p.cep
    FROM korva_pec.propriedade_rural p;

-- ============================================================ item_entrada_editor
-- What the item editor of an incoming invoice reads and writes besides the entry-tax
-- tables: the material's own data, units and their conversion, warehouses with the stock
-- rows that open a material in them, the suppliers' codes of a material, products and
-- their compositions, batches, and every column of an invoice item the editor binds.

-- ---------------------------------------------------------------- products
CREATE TABLE korva_ven.produto (
  sequencial_produto     NUMBER(10) PRIMARY KEY,
  codigo_material        NUMBER(10),
  codigo_unidade_medida  VARCHAR2(6),
  descricao_exportacao   VARCHAR2(200),
  descricao_faturamento  VARCHAR2(200),
  substituicao_pis_cofins NUMBER(1) DEFAULT 0,
  quantidade_caixa       NUMBER(15,4),
  -- Products as the loads ship them.
  codigo_produto        NUMBER(10),
  descricao             VARCHAR2(100),
  codigo_barra          VARCHAR2(20),
  tipo_classificacao    VARCHAR2(5),
  id_embalagem          NUMBER(10),
  embalagem_individual  NUMBER(15,3),
  quantidade_embalagem  NUMBER(15,3),
  embalagem_coletiva    NUMBER(15,3),
  tara_producao         NUMBER(15,3),
  peso_liquido          NUMBER(15,3),
  id_classificacao_fiscal NUMBER(10),
  -- romaneio_composicao 1: the product is shipped as its composition (its quantity is the sum
  -- of the composition's quantities); apuracao_quantidade_expedida 0 or null: it is counted
  -- as one piece per received row.
  romaneio_composicao          NUMBER(1) DEFAULT 0,
  apuracao_quantidade_expedida NUMBER(1),
  -- tipo_unidade 'U': sold by the piece; codigo_unidade_peso: the unit its weight is kept in.
  tipo_unidade        VARCHAR2(1),
  codigo_unidade_peso VARCHAR2(6),
  -- Products' texts on certificates: description, kind of volume, edible (1) or not.
  descricao_certificado VARCHAR2(100),
  especie_volume        VARCHAR2(20),
  comestivel            NUMBER(1) DEFAULT 0,
  -- The warehouse the product is stocked in.
  codigo_almoxarifado   NUMBER(10),
  -- A product's ICMS group.
  id_grupo_icms NUMBER(10)
);

CREATE INDEX korva_ven.ix_produto_material ON korva_ven.produto (codigo_material);

CREATE TABLE korva_ven.composicao (
  id_composicao      NUMBER(10) PRIMARY KEY,
  sequencial_produto NUMBER(10) NOT NULL,
  -- A composition row: sequencial_produto is the parent product, sequencial_produto_composicao
  -- one child product and quantidade how many of it the parent holds.
  sequencial_produto_composicao NUMBER(10),
  quantidade                    NUMBER(15,4),
  -- The warehouse the child is taken from.
  codigo_almoxarifado           NUMBER(10),
  -- The child product under the name the business statements read (the box transfer's).
  sequencial_produto_filho      NUMBER(10) GENERATED ALWAYS AS (sequencial_produto_composicao) VIRTUAL
);

CREATE INDEX korva_ven.ix_composicao_produto ON korva_ven.composicao (sequencial_produto);

-- Products loaded in the containers of a sales order (an export): a returned product of a
-- bulletin whose order loaded it in a container is described by its export description.
CREATE TABLE korva_ven.container_produto (
  id_container_produto NUMBER(10) PRIMARY KEY,
  numero_pedido        NUMBER(10) NOT NULL,
  sequencial_produto   NUMBER(10) NOT NULL
);

CREATE INDEX korva_ven.ix_container_produto_pedido ON korva_ven.container_produto (numero_pedido, sequencial_produto);

-- ============================================================ titulo_pagar_janelas
-- What the payable-title list and editor and the titles of an invoice read besides the
-- title itself: defaults of new titles, the species an invoice's title takes, the settings
-- that shape the windows, the advances and instalments already offset against an invoice,
-- the withheld taxes of an invoice and the carriers' instalment rules.

CREATE TABLE korva_ven.transp_parametros_parcelas (
  id_transp_parametros_regras  NUMBER(10) NOT NULL,
  numero                       NUMBER(3) NOT NULL,
  percentual                   NUMBER(7,4) NOT NULL,
  dias_vencimento              NUMBER(5) NOT NULL,
  PRIMARY KEY (id_transp_parametros_regras, numero)
);

-- Kinds of entity (3: supplier) and the kinds each entity has.
CREATE TABLE korva_ven.tipo_entidade (
  id_tipo_entidade      NUMBER(10) PRIMARY KEY,
  codigo_tipo_entidade  NUMBER(5) NOT NULL,
  descricao             VARCHAR2(60) NOT NULL
);

CREATE TABLE korva_ven.relacionamento_entidade (
  id_entidade       NUMBER(10) NOT NULL,
  id_tipo_entidade  NUMBER(10) NOT NULL,
  PRIMARY KEY (id_entidade, id_tipo_entidade)
);

-- Payment conditions of sales orders and their instalments (days after the emission).
CREATE TABLE korva_ven.condicao_pagamento (
  id_condicao_pagamento  NUMBER(10) PRIMARY KEY,
  descricao              VARCHAR2(60) NOT NULL,
  -- tipo_pagamento 'D': a payment condition by emission day; each of its instalments applies
  -- only to orders emitted on a day of the month from dia_emissao_inicial to dia_emissao_final
  -- (an order of the 5th pays the instalments whose range holds 5).
  tipo_pagamento VARCHAR2(1),
  -- The payment indicator the NF-e of an order of this condition carries (0 cash, 1 term,
  -- 2 other; NULL: 0).
  tipo_condicao NUMBER(1)
);

CREATE TABLE korva_ven.parcela_condicao (
  id_condicao_pagamento  NUMBER(10) NOT NULL,
  numero_parcela         NUMBER(3) NOT NULL,
  quantidade_dias        NUMBER(5) NOT NULL,
  dia_emissao_inicial NUMBER(2),
  dia_emissao_final   NUMBER(2),
  PRIMARY KEY (id_condicao_pagamento, numero_parcela)
);

-- ============================================================ conectores
-- What the outside-service connectors read and write: the e-mail queue and its processes,
-- the entities' e-mail lists, shipped loads with their orders, outgoing invoices and
-- batches, the trip-monitoring and traceability columns, and the production and livestock
-- rows that trace a shipped box back to the slaughtered animal and its farm.

-- E-mail addresses of an entity by type (FI finance, FA invoicing, CO commercial,
-- EX export, PE personal, CP purchasing, other: file transfer).
CREATE TABLE korva_ven.entidade_email (
  id_entidade_email NUMBER(10) PRIMARY KEY,
  id_entidade       NUMBER(10) NOT NULL,
  tipo_mail         VARCHAR2(2),
  email             VARCHAR2(200)
);

CREATE INDEX korva_ven.ix_entidade_email_entidade ON korva_ven.entidade_email (id_entidade);

CREATE SEQUENCE korva_ven.sq_entidade_email START WITH 1000;

-- A shipped load, its transshipment split and the trip-monitoring state.
CREATE TABLE korva_ven.romaneio (
  sequencial_romaneio         NUMBER(10) PRIMARY KEY,
  codigo_empresa              NUMBER(5) NOT NULL,
  data_romaneio               DATE,
  sequencial_regiao_venda     NUMBER(10),
  sequencial_transportadora   NUMBER(10),
  codigo_motorista            NUMBER(10),
  placa_veiculo               VARCHAR2(10),
  id_pesagem                  NUMBER(10),
  possui_romaneio_transbordo  NUMBER(1) DEFAULT 0,
  sequencial_romaneio_mestre  NUMBER(10),
  transbordo_carga            NUMBER(1) DEFAULT 0,
  xml_envio_monitoramento     CLOB,
  xml_retorno_monitoramento   CLOB,
  status_monitoramento        VARCHAR2(1),
  data_envio_monitoramento    DATE,
  usuario_envio_monitoramento VARCHAR2(30),
  protocolo_envio_moni        NUMBER(10),
  data_cancelamento_moni      DATE,
  usuario_cancelamento_moni   VARCHAR2(30),
  -- 1 once the load list has shipped (its boxes left the plant)
  expedido                    NUMBER(1) DEFAULT 0,
  -- 'C': the load list is distributed by the customers themselves, whose duplicatas are one
  -- per invoice for its total.
  distribuir VARCHAR2(1),
  -- The vehicle's brand (korva_ven.marca_veiculo) and the places the load leaves from and
  -- goes to, as the invoice forms print them.
  id_marca_veiculo NUMBER(10),
  ponto_partida    VARCHAR2(100),
  ponto_chegada    VARCHAR2(100),
  -- The state of the vehicle's plate and the seal of the load, which its invoices' NF-e carry.
  uf_placa     VARCHAR2(2),
  numero_lacre VARCHAR2(30)
);

-- Brands of the vehicles that carry the loads.
CREATE TABLE korva_ven.marca_veiculo (
  id_marca_veiculo NUMBER(10) PRIMARY KEY,
  descricao        VARCHAR2(60) NOT NULL
);

-- Sales orders.
CREATE TABLE korva_ven.pedido (
  sequencial_pedido        NUMBER(10) PRIMARY KEY,
  numero_pedido            NUMBER(10),
  codigo_empresa           NUMBER(5) NOT NULL,
  codigo_cliente           NUMBER(10),
  codigo_representante     NUMBER(10),
  sequencial_romaneio      NUMBER(10),
  sequencial_local_entrega NUMBER(10),
  ordem_carregamento       NUMBER(5),
  data_emissao             DATE,
  data_entrega             DATE,
  situacao                 VARCHAR2(1),
  -- What an invoice's title reads of the sales orders of its occurrence bulletin: the order's
  -- payment condition and the contractual discount of its items.
  id_condicao_pagamento NUMBER(10),
  -- id_link, url_link: the checkout's payment link of the order; order_number_link: the
  -- checkout's order number once the customer paid. cartao_situacao: P link made and awaiting
  -- payment, A authorised or captured, R refused, C cancelled, expired or voided.
  -- perc_acresc_pre_autorizado: the species' percentage as it stood when the link was made.
  id_especie_cobranca        NUMBER(10),
  id_link                    VARCHAR2(100),
  url_link                   VARCHAR2(500),
  order_number_link          VARCHAR2(100),
  cartao_situacao            VARCHAR2(1),
  data_alteracao             DATE,
  perc_acresc_pre_autorizado NUMBER(7,4),
  valor_frete_pagar NUMBER(15,2),
  -- (korva_ven.item_pedido.expedido: the checkout_cartao section)
  sequencial_categoria_pedido NUMBER(10),
  -- The Supplier Pay financing scheme's transaction of the order, given at its
  -- pre-authorisation; an order without one was never financed.
  supplier_codigo_transacao VARCHAR2(30),
  -- The export order (korva_ven.ordem_venda) the order ships under.
  id_ordem_venda NUMBER(10)
);

CREATE INDEX korva_ven.ix_pedido_romaneio ON korva_ven.pedido (sequencial_romaneio);

CREATE TABLE korva_ven.produto_ean (
  sequencial_produto NUMBER(10) NOT NULL,
  codigo_empresa     NUMBER(5) NOT NULL,
  padrao             VARCHAR2(2),
  ean                VARCHAR2(20)
);

CREATE TABLE korva_ven.embalagem (
  id_embalagem NUMBER(10) PRIMARY KEY,
  descricao    VARCHAR2(60),
  peso         NUMBER(15,3)
);

-- Product lines of an outgoing invoice.
CREATE TABLE korva_ven.item_saida_produto (
  id_item_saida_produto NUMBER(10) PRIMARY KEY,
  sequencial_nota_saida NUMBER(10) NOT NULL,
  sequencial_produto    NUMBER(10) NOT NULL,
  codigo_unidade_medida VARCHAR2(6),
  quantidade            NUMBER(15,3),
  peso                  NUMBER(15,3),
  valor_unitario        NUMBER(15,4),
  -- Tax lines of an outgoing invoice's products.
  codigo_natureza_operacao NUMBER(10),
  situacao_tributaria      VARCHAR2(3),
  situacao_tributaria_ipi  VARCHAR2(3),
  situacao_tributaria_pis  VARCHAR2(3),
  situacao_tributaria_cofins VARCHAR2(3),
  modalidade_base_icms     NUMBER(1),
  base_icms                NUMBER(15,2),
  aliquota_icms            NUMBER(7,4),
  valor_icms               NUMBER(15,2),
  reducao_icms             NUMBER(7,4),
  base_ipi                 NUMBER(15,2),
  aliquota_ipi             NUMBER(7,4),
  valor_ipi                NUMBER(15,2),
  base_pis                 NUMBER(15,2),
  aliquota_pis             NUMBER(7,4),
  valor_pis                NUMBER(15,2),
  base_cofins              NUMBER(15,2),
  aliquota_cofins          NUMBER(7,4),
  valor_cofins             NUMBER(15,2),
  valor_desconto           NUMBER(15,2),
  valor_total              NUMBER(15,2),
  -- The ICMS substitution of a product line: its base modality (NULL: the line has no ST),
  -- the reduction of the ST base, the ST base, rate and value; and the discount percentage
  -- taken off the unit price (the line's NF-e value is the quantity times the price less it).
  modalidade_base_icms_st  NUMBER(1),
  reducao_icms_st          NUMBER(7,4),
  base_icms_st             NUMBER(15,2),
  aliquota_icms_st         NUMBER(7,4),
  valor_icms_st            NUMBER(15,2),
  percentual_desconto      NUMBER(7,4)
);

CREATE INDEX korva_ven.ix_item_saida_produto_nota ON korva_ven.item_saida_produto (sequencial_nota_saida);

-- Lines of a sales order and their shipped batches.
CREATE TABLE korva_ven.item_pedido (
  sequencial_item_pedido NUMBER(10) PRIMARY KEY,
  sequencial_pedido      NUMBER(10) NOT NULL,
  sequencial_produto     NUMBER(10) NOT NULL,
  quantidade             NUMBER(15,3),
  quantidade_peso        NUMBER(15,3),
  quantidade_peso_bruto  NUMBER(15,3),
  quantidade_faturar     NUMBER(15,3),
  modo_embarque          VARCHAR2(1),
  desconto_contratual NUMBER(7,4) DEFAULT 0,
  -- expedido 1: the line has shipped (quantidade_peso and quantidade_expedido are what went);
  -- peso_medio_estoque: the average weight of one piece in stock.
  expedido            NUMBER(1) DEFAULT 0,
  quantidade_expedido NUMBER(15,3),
  peso_medio_estoque  NUMBER(15,3),
  valor_unitario      NUMBER(15,4),
  -- The stock-entry account row (korva_ven.conta_corrente_produto) of the item's product.
  seq_conta_corrente_entrada NUMBER(10)
);

CREATE INDEX korva_ven.ix_item_pedido_pedido ON korva_ven.item_pedido (sequencial_pedido);

CREATE TABLE korva_ven.item_pedido_lote (
  id_item_pedido_lote    NUMBER(10) PRIMARY KEY,
  sequencial_item_pedido NUMBER(10) NOT NULL,
  peso                   NUMBER(15,3),
  -- A shipped box of an order item: its label, product, weight and dates, and the columns a
  -- copy between databases carries or empties.
  numero_caixa              VARCHAR2(30),
  sequencial_produto        NUMBER(10),
  data_producao             DATE,
  quantidade                NUMBER(15,3),
  id_lote                   NUMBER(10),
  data_movimentacao         DATE,
  peso_embalagem            NUMBER(15,3),
  distribuido               NUMBER(1),
  id_lote_validade          NUMBER(10),
  id_item_prateleira        NUMBER(10),
  codigo_almoxarifado       NUMBER(10),
  liberado                  NUMBER(1),
  usuario_criacao           VARCHAR2(30),
  sequencial_conta_corrente NUMBER(10),
  data_devolucao            DATE,
  id_item_recepcao_produto  NUMBER(10),
  id_item_saida_produto     NUMBER(10),
  conta_corrente_cancelada  NUMBER(1)
);

CREATE INDEX korva_ven.ix_item_pedido_lote_item ON korva_ven.item_pedido_lote (sequencial_item_pedido);

-- ---------------------------------------------------------------- traceability rows

CREATE TABLE korva_ven.safetrace (
  id_safetrace        NUMBER(10) PRIMARY KEY,
  sequencial_romaneio NUMBER(10) NOT NULL,
  xml_remessa         CLOB,
  data_geracao        DATE,
  usuario_geracao     VARCHAR2(30),
  situacao            VARCHAR2(1),
  enviado_manual      NUMBER(1) DEFAULT 0,
  data_envio          DATE,
  usuario_envio       VARCHAR2(30)
);

CREATE SEQUENCE korva_ven.sq_safetrace;

CREATE TABLE korva_ven.safetrace_pedido (
  id_safetrace_pedido NUMBER(10) PRIMARY KEY,
  sequencial_pedido   NUMBER(10) NOT NULL,
  xml_remessa         CLOB,
  data_geracao        DATE,
  usuario_geracao     VARCHAR2(30),
  situacao            VARCHAR2(1),
  enviado_manual      NUMBER(1) DEFAULT 0
);

CREATE SEQUENCE korva_ven.sq_safetrace_pedido;

-- ============================================================ reclassificacao
-- Goods received at the gate item by item, and the compositions of products: what the
-- stock reclassification of an incoming invoice posted to the integration webhook reads.
-- One received product of a gate reception (korva_ven.recepcao_produto).
CREATE TABLE korva_ven.item_recepcao_produto (
  id_item_recepcao_produto NUMBER(10) PRIMARY KEY,
  id_recepcao_produto      NUMBER(10) NOT NULL,
  sequencial_produto       NUMBER(10) NOT NULL,
  codigo_almoxarifado      NUMBER(10),
  quantidade               NUMBER(15,4),
  peso                     NUMBER(15,3),
  -- Slaughter date and plant (SIF) of a product received at the gate from another plant: the
  -- traceability report of a plant that debones bought raw material takes them for the boxes
  -- made of that received batch (unless the batch carries its own slaughter date).
  data_abate DATE, sif VARCHAR2(10)
);

CREATE INDEX korva_ven.ix_item_recepcao_produto ON korva_ven.item_recepcao_produto (id_recepcao_produto);

CREATE INDEX korva_ven.ix_composicao_filho ON korva_ven.composicao (sequencial_produto_composicao);

-- ============================================================ manifestacao
-- Recipient manifestation, the documents addressed to a company and the Multi-CTe
-- integration, as the manifestation package (korva_fis.pkg_mde) leaves them.

-- Complementary CT-e of the Multi-CTe integration.
CREATE TABLE korva_ven.multicte_complementar (
  id_multicte_complementar NUMBER(10) PRIMARY KEY,
  codigo_empresa           NUMBER(5),
  cte_chave_acesso         VARCHAR2(44),
  codigo_fornecedor        NUMBER(10),
  codigo_cliente           NUMBER(10),
  numero_documento         NUMBER(10),
  data_emissao             DATE,
  integrado                NUMBER(1) DEFAULT 0,
  protocolo_integracao     NUMBER(10),
  cte_serie                VARCHAR2(3),
  cte_situacao             VARCHAR2(1),
  cte_xml                  CLOB,
  cte_log_erros            VARCHAR2(4000),
  cte_finalizado           NUMBER(1) DEFAULT 0
);

-- ============================================================ tributacao_entrada
-- The tax rows of an incoming invoice and what the editor's taxes and invoices tabs read:
-- the rows' own columns (origin 'A' built from the items, 'M' typed by the user), the tax
-- kinds' entry and withholding settings, kinds allowed per country and per category,
-- withholding codes, title parameters, default observation texts, the links of an
-- invoice to sales-side invoices, and the item columns the invoice shares write.

-- ---------------------------------------------------------------- invoices tab
-- Sales orders and their invoices, to which an incoming invoice gives expense shares.
CREATE TABLE korva_ven.ordem_venda (
  id_ordem_venda  NUMBER(10) PRIMARY KEY,
  descricao       VARCHAR2(200),
  -- An export order: the plant's reference, the advance received (the invoice forms print
  -- the invoice's total less it), the ship, the incoterms and the container.
  numero_referencia_frigorifico VARCHAR2(30),
  valor_adiantamento            NUMBER(15,2),
  nome_navio                    VARCHAR2(100),
  codigo_incoterms              VARCHAR2(10),
  desc_incoterms                VARCHAR2(100),
  numero_container              VARCHAR2(30)
);

CREATE TABLE korva_ven.invoice (
  id_invoice      NUMBER(10) PRIMARY KEY,
  numero_invoice  VARCHAR2(30) NOT NULL,
  id_ordem_venda  NUMBER(10)
);

-- The aggregate asset and the import document the checks before an item's save read are the
-- item columns of the item_entrada_bem_lote section.

-- Return reasons of the occurrence bulletins (QUEBRA_PESO 1: a weight loss) and the
-- bulletins' returned products.
CREATE TABLE korva_ven.motivo_devolucao_venda (
  id_motivo_devolucao_venda  NUMBER(10) PRIMARY KEY,
  descricao                  VARCHAR2(100),
  quebra_peso                NUMBER(1) DEFAULT 0
);

CREATE TABLE korva_ven.boletim_ocorrencia_dev_item (
  id_boletim_ocorrencia_dev_item NUMBER(10) PRIMARY KEY,
  id_boletim_ocorrencia_dev      NUMBER(10) NOT NULL,
  sequencial_produto             NUMBER(10) NOT NULL,
  id_motivo_devolucao_venda      NUMBER(10),
  -- What a bulletin's returned product (the tributacao_entrada section) is worth: weight or quantity
  -- (by the item's unit, KG when empty) at the unit price of the sale.
  codigo_unidade_medida  VARCHAR2(6),
  peso                   NUMBER(15,3),
  quantidade             NUMBER(15,3),
  valor_unitario         NUMBER(15,4)
);

-- ============================================================ checkout_cartao
-- Card payment of sales orders through the checkout service of an integration API: the
-- charge species names the API, the order keeps its payment link and the state of its card
-- transaction, and the history keeps every answer of the service that changed it.

-- One answer of the checkout for an order. operacao: A link made (pre-authorisation),
-- V captured, C cancelled, refused, expired or voided, F paid (checkout-order query),
-- P paid (payment-link query). valor in currency units; status the checkout's status code
-- (1 pending, 2 paid, 3 denied, 4 expired, 5 cancelled, 6 not finished, 7 authorised,
-- 8 chargeback).
CREATE TABLE korva_ven.historico_transacao_cartao (
  id_historico_transacao_cartao NUMBER(12) PRIMARY KEY,
  sequencial_pedido             NUMBER(10) NOT NULL,
  operacao                      VARCHAR2(1),
  data                          DATE,
  data_evento                   DATE,
  vigencia_autorizacao          DATE,
  valor                         NUMBER(15,2),
  status                        NUMBER(2),
  bandeira                      VARCHAR2(30),
  codigo_autorizacao            VARCHAR2(30),
  link_preautorizacao           VARCHAR2(500),
  -- The checkout's reason for the transaction's status (a refusal's or a cancellation's words).
  motivo                        VARCHAR2(500)
);

CREATE INDEX korva_ven.ix_historico_cartao_pedido ON korva_ven.historico_transacao_cartao (sequencial_pedido);

CREATE SEQUENCE korva_ven.sq_historico_transacao_cartao;

-- ============================================================ nota_entrada_fechamento
-- Closing and reopening an incoming invoice: the divergence rows the validation writes, the
-- settlement workflow, the settings of the close, and the rows its refusals read (physical
-- reception of a return, return invoices and lots, finished
-- inventories, closed tax periods, approved titles, composite items).

-- Lots of a returned sale, closed with the invoice and reopened with it.
CREATE TABLE korva_ven.lote_devolucao (
  id_lote_devolucao         NUMBER(10) PRIMARY KEY,
  id_boletim_ocorrencia_dev NUMBER(10) NOT NULL,
  data_fim_processo         DATE,
  usuario_fim_processo      VARCHAR2(30)
);

-- ============================================================ custos_ordens_nota_entrada
-- What an incoming invoice is charged to and what it fulfils: the financial distribution of
-- its value over commitments, cost objects and accounts; the commission and freight
-- closings a third party invoices with it; the purchase, cattle and fuelling orders it
-- delivers or pays.

CREATE TABLE korva_ven.conta_corrente_entidade (
  id_conta_corrente_entidade      NUMBER(10) PRIMARY KEY,
  id_entidade                     NUMBER(10) NOT NULL,
  valor                           NUMBER(15,2) DEFAULT 0,
  tipo                            VARCHAR2(2) NOT NULL,
  origem                          VARCHAR2(1),
  data_criacao                    DATE,
  sequencial_titulo_pagar         NUMBER(10),
  sequencial_especie_comissao     NUMBER(10),
  id_historico_comissao_entidade  NUMBER(10)
);

-- ============================================================ mapeamento_xml
-- What the third mapping window (NF-e 4.00, CT-e 3.00 and 4.00) writes and reads besides the
-- tables of the invoice editor and of the import's mapping tables (the importacao_xml section).

-- Order categories of outgoing invoices: REMESSA_ARMAZENAGEM 1 a remittance for storage,
-- whose return an incoming invoice's item records.
CREATE TABLE korva_ven.categoria_pedido (
  sequencial_categoria_pedido  NUMBER(10) PRIMARY KEY,
  descricao                    VARCHAR2(60) NOT NULL,
  remessa_armazenagem          NUMBER(1) DEFAULT 0,
  id_layout_nota_fiscal NUMBER(10),
  -- Order categories of sales to public bodies and of documents without fiscal value.
  venda_orgao_publico NUMBER(1) DEFAULT 0,
  gera_doc_sem_validade_fiscal NUMBER(1) DEFAULT 0,
  gera_consistencia_entrada NUMBER(1) DEFAULT 0,
  -- Order categories: CALCULA_ICMS_FRETE and CATEGORIA_SEROSA keep the tax lines out of the
  -- NF-e's complementary text; VALIDA_SUFRAMA writes the customer's SUFRAMA registration.
  calcula_icms_frete NUMBER(1) DEFAULT 0,
  categoria_serosa NUMBER(1) DEFAULT 0,
  valida_suframa NUMBER(1) DEFAULT 0,
  -- NOTA_COMPLEMENTO 1: the category's invoices complement another (NF-e purpose 2).
  nota_complemento NUMBER(1) DEFAULT 0,
  -- The payment intermediary of the category's sales (UTILIZA_INTERMEDIADOR the NF-e's
  -- indIntermed, its CNPJ and the registration id at the intermediary) and its exports
  -- (SUB_OPERACAO 'EXP': an indirect-export sale or a batch remittance for export).
  utiliza_intermediador      NUMBER(1),
  cnpj_intermediador         VARCHAR2(18),
  identificacao_perfil       VARCHAR2(60),
  sub_operacao               VARCHAR2(3),
  venda_exportacao_indireta  NUMBER(1) DEFAULT 0,
  remessa_lote_exportacao    NUMBER(1) DEFAULT 0
);

-- ============================================================ documentos_relacionados
-- What the related documents of an incoming invoice and the occurrence bulletins of a
-- return invoice read besides the documentos_nota_entrada section: the freight of purchase and
-- sales orders, the producer notes and receipts of cattle purchases, the details of a
-- rural property the producer-note searches show, and the bulletins with their items.

-- Its invoice, sales order and reception flag come from the nota_entrada_fechamento section.
CREATE INDEX korva_ven.ix_boletim_ocorrencia_nota ON korva_ven.boletim_ocorrencia_dev (sequencial_nota_entrada);

CREATE INDEX korva_ven.ix_boletim_ocorrencia_item ON korva_ven.boletim_ocorrencia_dev_item (id_boletim_ocorrencia_dev);

-- ============================================================ payables_transacoes
-- Payment transactions and the compensation of supplier advances.

-- Trip advances of the sales team: the payable title that paid the driver or salesman. Such
-- an advance is settled with the trip's expenses, not compensated against invoices.
CREATE TABLE korva_ven.adiantamento_viagem (
  id_adiantamento_viagem   NUMBER(10) PRIMARY KEY,
  sequencial_titulo_pagar  NUMBER(10) NOT NULL,
  data                     DATE,
  valor                    NUMBER(15,2) DEFAULT 0,
  descricao                VARCHAR2(100)
);

-- ============================================================ documentos_modelo
-- Document models (report templates and word-processor files with <<FIELD>> markers), their
-- queries and typed parameters, the document groups that let a user see them; the CT-e
-- transport documents (contract and carrier declaration models, trips, subcontracting) and
-- the transit guides and sanitary certificates of outgoing invoices (items, products'
-- certificate texts, the companies' certificate parameters and the installation's routines).

-- The carrier declaration model a service taker asks for, per company.
CREATE TABLE korva_ven.documentos_transportadora (
  id_documentos_transportadora NUMBER(10) PRIMARY KEY,
  codigo_empresa               NUMBER(5) NOT NULL,
  id_entidade                  NUMBER(10) NOT NULL,
  id_modelo_documento          NUMBER(10) NOT NULL
);

-- ============================================================ edoc_exportacao
-- Customers' shipping-file layouts and the NF-e text-layout export.
-- A customer's shipping-file layout. FORMATO: T comma-separated, P semicolon-separated,
-- F fixed width, J JSON, E CSV.
CREATE TABLE korva_ven.layout_arquivo_exp_rec (
  id_layout_arquivo_exp_rec NUMBER(10) PRIMARY KEY,
  descricao                 VARCHAR2(100),
  formato                   VARCHAR2(1) NOT NULL,
  -- Shipping-file layouts: only active layouts of the shipping kind (TIPO 'E'; 'R' reception)
  -- are sent to customers.
  ativo NUMBER(1) DEFAULT 1,
  tipo  VARCHAR2(1) DEFAULT 'E'
);

-- The fields of a layout in ORDEM order: CAMPO names a field of the shipping data, FORMATO
-- its mask (or the fixed text of a "Texto Fixo" column).
CREATE TABLE korva_ven.layout_exp_rec_campos (
  id_layout_exp_rec_campos  NUMBER(10) PRIMARY KEY,
  id_layout_arquivo_exp_rec NUMBER(10) NOT NULL,
  campo                     VARCHAR2(60) NOT NULL,
  formato                   VARCHAR2(200),
  ordem                     NUMBER(5) NOT NULL
);

CREATE INDEX korva_ven.ix_layout_exp_rec_campos ON korva_ven.layout_exp_rec_campos (id_layout_arquivo_exp_rec, ordem);

-- The fields a layout may name, with their headers.
CREATE TABLE korva_ven.exp_expedicao_campos (
  campo          VARCHAR2(60) PRIMARY KEY,
  descricao      VARCHAR2(100) NOT NULL,
  permite_edicao NUMBER(1) DEFAULT 0
);

CREATE VIEW korva_ven.v_exp_expedicao_campos_disp AS
  SELECT campo, descricao, permite_edicao FROM korva_ven.exp_expedicao_campos;

-- Establishments whose goods carry "MERCADORIA PRODUZIDA POR" with their S.I.F. in the
-- sale invoices; RAZAO_SOCIAL_TEXTO, when set, is the firm name written instead of the
-- company's.
CREATE TABLE korva_ven.estabelecimento_produtor (
  cnpj               VARCHAR2(14) PRIMARY KEY,
  razao_social_texto VARCHAR2(100)
);

CREATE SEQUENCE korva_ven.sq_item_pedido_lote START WITH 10000;

-- Moves of labelled boxes between orders; a move back deletes the row of the move out.
CREATE TABLE korva_ven.controle_etiqueta (
  id_controle_etiqueta      NUMBER(10) PRIMARY KEY,
  numero_caixa              VARCHAR2(30) NOT NULL,
  sequencial_pedido_origem  NUMBER(10),
  sequencial_pedido_destino NUMBER(10),
  data_transferencia        DATE,
  usuario_transferencia     VARCHAR2(30)
);

CREATE INDEX korva_ven.ix_controle_etiqueta_caixa ON korva_ven.controle_etiqueta (numero_caixa);

CREATE SEQUENCE korva_ven.sq_controle_etiqueta;

-- Interchangeable products: PRODUTO_SUBSTITUIDO may ship for SEQUENCIAL_PRODUTO.
CREATE TABLE korva_ven.grupo_produto (
  id_grupo_produto    NUMBER(10) PRIMARY KEY,
  sequencial_produto  NUMBER(10) NOT NULL,
  produto_substituido NUMBER(10)
);

-- The reader's check of a box received for an order (categories with
-- GERA_CONSISTENCIA_ENTRADA).
CREATE TABLE korva_ven.consistencia_item_recepcao (
  id_consistencia_item_recepcao NUMBER(10) PRIMARY KEY,
  numero_caixa                  VARCHAR2(30),
  sequencial_pedido             NUMBER(10),
  sequencial_item_pedido        NUMBER(10),
  id_item_pedido_lote           NUMBER(10),
  -- The company the received box came from, and its reception item.
  codigo_empresa_origem         NUMBER(10),
  id_item_recepcao_produto      NUMBER(10)
);

-- What the NF-e text export reads besides the invoice: a sale item's batches (the NF-e has
-- one item per batch, of the batch's weight), the prices of the tax-guide table
-- (korva.config_korva.tabela_pauta), the loads' drivers, the tax lines of an outgoing
-- invoice and the observations of the products' ICMS groups.
CREATE TABLE korva_ven.item_saida_produto_lote (
  id_item_saida_produto_lote NUMBER(10) PRIMARY KEY,
  id_item_saida_produto      NUMBER(10) NOT NULL,
  numero_lote                VARCHAR2(20),
  peso                       NUMBER(15,3)
);

CREATE INDEX korva_ven.ix_item_saida_produto_lote ON korva_ven.item_saida_produto_lote (id_item_saida_produto);

-- A product's price in a price table (ID_TABELA_PRECO); only positive prices count.
CREATE TABLE korva_ven.item_tabela_preco (
  id_item_tabela_preco NUMBER(10) PRIMARY KEY,
  id_tabela_preco      NUMBER(10) NOT NULL,
  sequencial_produto   NUMBER(10) NOT NULL,
  preco                NUMBER(15,4)
);

CREATE INDEX korva_ven.ix_item_tabela_preco ON korva_ven.item_tabela_preco (id_tabela_preco, sequencial_produto);

CREATE TABLE korva_ven.motorista (
  codigo_motorista NUMBER(10) PRIMARY KEY,
  nome             VARCHAR2(100) NOT NULL,
  -- The driver's identity document and address, as the invoice forms print them.
  rg               VARCHAR2(20),
  endereco         VARCHAR2(200)
);

-- The tax lines of an outgoing invoice: CODIGO_TIPO_IMPOSTO 1 ICMS, 3 PIS, 4 COFINS;
-- TRATAMENTO 1 a tax the invoice debits (the others are not written in its NF-e text).
CREATE TABLE korva_ven.imposto_nota_saida (
  id_imposto_nota_saida    NUMBER(10) PRIMARY KEY,
  sequencial_nota_saida    NUMBER(10) NOT NULL,
  codigo_tipo_imposto      NUMBER(5) NOT NULL,
  codigo_natureza_operacao NUMBER(10),
  tratamento               NUMBER(1) DEFAULT 1,
  base                     NUMBER(15,2),
  aliquota                 NUMBER(7,2),
  valor                    NUMBER(15,2),
  observacao               VARCHAR2(255)
);

CREATE INDEX korva_ven.ix_imposto_nota_saida ON korva_ven.imposto_nota_saida (sequencial_nota_saida);

-- ICMS groups of products (korva_ven.produto.id_grupo_icms) and of the cattle purchases
-- (korva_pec.parametros_gado_natureza); OBSERVACAO is the group's own text.
CREATE TABLE korva_ven.grupo_icms (
  id_grupo_icms NUMBER(10) PRIMARY KEY,
  descricao     VARCHAR2(100) NOT NULL,
  observacao    VARCHAR2(255)
);

-- The observation an invoice carries for a product of an ICMS group, by order category and
-- the region of the recipient's state (korva_mat.estado.regiao).
CREATE TABLE korva_ven.grupo_icms_observacao (
  id_grupo_icms_observacao    NUMBER(10) PRIMARY KEY,
  id_grupo_icms               NUMBER(10) NOT NULL,
  sequencial_categoria_pedido NUMBER(10) NOT NULL,
  regiao                      VARCHAR2(2) NOT NULL,
  observacao                  VARCHAR2(255)
);

-- ============================================================ supplier_pay
-- The Supplier Pay financing scheme's side of orders and invoices (korva_ven.pkg_supplier_pay,
-- bizdb/routines/SupplierPay.cpp; the order's korva_ven.pedido.supplier_codigo_transacao).
-- Each step the scheme accepted for an NF-e (ETAPA: the package procedure's name), in order.
CREATE TABLE korva_ven.supplier_pay_etapa (
  id_supplier_pay_etapa  NUMBER(10) PRIMARY KEY,
  id_nota_fiscal         NUMBER(10) NOT NULL,
  etapa                  VARCHAR2(30) NOT NULL,
  data                   DATE
);
CREATE SEQUENCE korva_ven.sq_supplier_pay_etapa;
-- What the scheme refuses: a row makes the step ETAPA (a package procedure's name) of that
-- NF-e fail with MENSAGEM. The scheme itself lives outside; the demo and the tests answer
-- through this table.
CREATE TABLE korva_ven.supplier_pay_recusa (
  id_nota_fiscal  NUMBER(10) NOT NULL,
  etapa           VARCHAR2(30) NOT NULL,
  mensagem        VARCHAR2(400) NOT NULL
);

-- ============================================================ edoc_romaneio
-- What the document manager reads of a load's orders and carriers around an NF-e send: the
-- order category's payment intermediary and export kind, the carrier's trip monitoring and
-- the withheld ICMS-ST units the outgoing invoices used.

-- Which outgoing invoice used how many units of an incoming item with withheld ICMS-ST
-- (korva_mat.item_entrada of the incoming invoice and material, its QUANTIDADE_UND), and how
-- many were still available to the others when it was written. Undoing an outgoing
-- invoice's billing gives its units back to the other invoices' rows and deletes its own.
CREATE TABLE korva_ven.controle_icmsst_retido (
  id_controle_icmsst_retido NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada   NUMBER(10) NOT NULL,
  sequencial_nota_saida     NUMBER(10) NOT NULL,
  codigo_material           NUMBER(10) NOT NULL,
  unidades_utilizadas       NUMBER(15,4) DEFAULT 0,
  unidades_disponiveis      NUMBER(15,4) DEFAULT 0,
  data_controle             DATE
);

CREATE INDEX korva_ven.ix_controle_icmsst_saida ON korva_ven.controle_icmsst_retido (sequencial_nota_saida);

CREATE INDEX korva_ven.ix_controle_icmsst_entrada ON korva_ven.controle_icmsst_retido (sequencial_nota_entrada, codigo_material);

CREATE SEQUENCE korva_ven.sq_controle_icmsst_retido;

-- The stock-entry current account of an order item: the product whose stock the item's
-- shipment came from. An item of a product with an EFD item type and a batch row of that
-- product makes its load's billing need a stock reclassification.
CREATE TABLE korva_ven.conta_corrente_produto (
  seq_conta_corrente  NUMBER(10) PRIMARY KEY,
  sequencial_produto  NUMBER(10) NOT NULL,
  codigo_empresa      NUMBER(5),
  -- A stock movement of the product: the document that moved it (a production table's id),
  -- 'E' entry or 'S' exit, the pieces and the second quantity (the weight), the deboning
  -- weighing it came from and its movement type (korva_mat.tipo_movimentacao).
  documento                NUMBER(10),
  operacao                 VARCHAR2(1),
  quantidade               NUMBER(15,3),
  quantidade2              NUMBER(15,3),
  id_pesagem_desossa       NUMBER(10),
  codigo_tipo_movimentacao NUMBER(10)
);

-- ============================================================ edoc_faturamento
-- An order delivered again on a later load with the outgoing invoice of its first billing
-- (the invoice stays on its own load): the load list shows it as a redelivery ("Sim"), and
-- undoing the billing of such a row takes the order off the later load only.
CREATE TABLE korva_ven.romaneio_reentrega (
  sequencial_romaneio   NUMBER(10) NOT NULL,
  sequencial_pedido     NUMBER(10) NOT NULL,
  sequencial_nota_saida NUMBER(10) NOT NULL,
  data_reentrega        DATE,
  PRIMARY KEY (sequencial_romaneio, sequencial_pedido)
);

-- ============================================================ edoc_regeracao_itens
-- The returned items of a customer return (its entry invoice's NF-e of origin DS).
CREATE TABLE korva_ven.devolucao_cliente_item (
  id_devolucao_cliente_item NUMBER(10) PRIMARY KEY,
  id_devolucao_cliente      NUMBER(10) NOT NULL,
  sequencial_produto        NUMBER(10),
  quantidade                NUMBER(15,3),
  -- What the NF-e of the return writes of the item: the returned weight and the unit price
  -- (its value is weight x price), its operation, and its ICMS (with the modality of the base
  -- and the substitution), IPI, PIS and COFINS as a sale's product line keeps them.
  peso                       NUMBER(15,3),
  valor_unitario             NUMBER(15,4),
  codigo_natureza_operacao   NUMBER(10),
  situacao_tributaria        VARCHAR2(3),
  modalidade_base_icms       NUMBER(1),
  base_icms                  NUMBER(15,2),
  aliquota_icms              NUMBER(7,4),
  valor_icms                 NUMBER(15,2),
  reducao_icms               NUMBER(7,4),
  modalidade_base_icms_st    NUMBER(1),
  base_icms_st               NUMBER(15,2),
  aliquota_icms_st           NUMBER(7,4),
  valor_icms_st              NUMBER(15,2),
  situacao_tributaria_ipi    VARCHAR2(3),
  base_ipi                   NUMBER(15,2),
  aliquota_ipi               NUMBER(7,4),
  valor_ipi                  NUMBER(15,2),
  situacao_tributaria_pis    VARCHAR2(3),
  base_pis                   NUMBER(15,2),
  aliquota_pis               NUMBER(7,4),
  valor_pis                  NUMBER(15,2),
  situacao_tributaria_cofins VARCHAR2(3),
  base_cofins                NUMBER(15,2),
  aliquota_cofins            NUMBER(7,4),
  valor_cofins               NUMBER(15,2)
);
