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
  data_criacao       DATE,
  -- NF-e the company issued or received through the electronic-document module:
  -- TIPO_DOCUMENTO 1 outgoing, 0 incoming.
  tipo_documento NUMBER(1) DEFAULT 1,
  -- Outgoing documents of the company a CT-e may refer to.
  data_emissao DATE, serie VARCHAR2(5), numero_documento NUMBER(10),
  especie                    VARCHAR2(10),
  origem                     VARCHAR2(3),   -- the invoice it came from: F, A, ES, FEA, FEM, FE, DS, DE
  id_entidade_dest           NUMBER(10),
  nome_dest                  VARCHAR2(100),
  cnpj_dest                  VARCHAR2(14),
  ie_dest                    VARCHAR2(20),
  uf_dest                    VARCHAR2(2),
  cidade_dest                VARCHAR2(60),
  codigo_ibge_dest           NUMBER(7),
  email_dest                 VARCHAR2(200),
  natureza_operacao          VARCHAR2(60),
  finalidade                 NUMBER(1) DEFAULT 1,
  data_saida_entrada         DATE,
  versao_layout              VARCHAR2(5) DEFAULT '4.00',
  id_modelo_documento_efd    NUMBER(10),
  valor_produtos             NUMBER(15,2) DEFAULT 0,
  base_icms                  NUMBER(15,2) DEFAULT 0,
  valor_icms                 NUMBER(15,2) DEFAULT 0,
  valor_frete                NUMBER(15,2) DEFAULT 0,
  valor_desconto             NUMBER(15,2) DEFAULT 0,
  valor_total                NUMBER(15,2) DEFAULT 0,
  modalidade_frete           NUMBER(1) DEFAULT 9,
  informacoes_complementares VARCHAR2(4000),
  uf_embarque                VARCHAR2(2),
  local_embarque             VARCHAR2(60),
  local_despacho             VARCHAR2(60),
  justificativa_contingencia VARCHAR2(256),
  data_contingencia          DATE,
  usuario_transmissao        VARCHAR2(30),
  data_autorizacao           DATE,
  numero_protocolo           VARCHAR2(20),
  arquivo_tx2                CLOB,
  arquivo_nfe                CLOB,
  data_cancelamento          DATE,
  protocolo_cancelamento     VARCHAR2(20),
  usuario_cancelamento       VARCHAR2(30),
  justificativa              VARCHAR2(256),
  sequencial_transportadora  NUMBER(10),
  -- The recipient's cancellation XML (procCancNFe) the manager returns once it is cancelled.
  xml_cancelamento           CLOB,
  -- The security barcode of an NF-e printed in FS-DA contingency (FORMA_EMISSAO 5), which a
  -- manifest that carries it names.
  chave_acesso_contingencia VARCHAR2(36),
  -- The Supplier Pay side of an NF-e: SUPPLIER_PAY_DATA_CANCELADA when the scheme un-billed it;
  -- SUPPLIER_PAY_PENDENTE the step the scheme refused and the next resolve runs again ('F'
  -- billing, 'C' cancellation; empty: nothing pending).
  supplier_pay_data_cancelada DATE,
  supplier_pay_pendente VARCHAR2(1),
  -- The NF-e's payment form as SEFAZ codes it (01 cash, 03 credit card, 15 boleto, 99 other ...;
  -- empty: by the invoice's collection kind) and the description of form 99.
  forma_pagamento_sefaz      VARCHAR2(2),
  descricao_pagamento_sefaz  VARCHAR2(60)
);

CREATE INDEX korva_nfe.ix_nota_fiscal_sequencial ON korva_nfe.nota_fiscal (sequencial_nota);

-- Manifestation events of an access key; the highest id is the last one.
CREATE TABLE korva_nfe.historico_manifesto (
  id_historico_manifesto NUMBER(10) PRIMARY KEY,
  chave_acesso           VARCHAR2(44) NOT NULL,
  tipo_evento            VARCHAR2(2) NOT NULL,
  data_evento            DATE,
  usuario                VARCHAR2(30),
  -- Each event row keeps the reply of the tax authority's web service and the justification.
  codigo_empresa      NUMBER(5),
  justificativa       VARCHAR2(1000),
  webservice_retorno  VARCHAR2(4000)
);

CREATE INDEX korva_nfe.ix_historico_manifesto_chave ON korva_nfe.historico_manifesto (chave_acesso, id_historico_manifesto);

CREATE SEQUENCE korva_nfe.sq_nota_fiscal;

CREATE SEQUENCE korva_nfe.sq_historico_manifesto;

-- ============================================================ manifestacao
-- Recipient manifestation, the documents addressed to a company and the Multi-CTe
-- integration, as the manifestation package (korva_fis.pkg_mde) leaves them.

-- The company's settings of the fiscal-document manager server. XML_SENHA names the
-- installation setting that holds the manager password (never the password itself).
CREATE TABLE korva_nfe.parametros (
  codigo_empresa             NUMBER(5) PRIMARY KEY,
  xml_usuario                VARCHAR2(60),
  xml_host                   VARCHAR2(200),
  xml_porta                  VARCHAR2(10),
  xml_grupo                  VARCHAR2(60),
  xml_senha                  VARCHAR2(60),
  edoc_serie_scan            VARCHAR2(10),
  edoc_motivos_contingencia  VARCHAR2(1000),
  edoc_delimitador           VARCHAR2(5),
  identificacao_ambiente_nfe NUMBER(1) DEFAULT 2,
  -- The manager settings the document manager needs besides those of the list and editor.
  qtd_dias_notificacao     NUMBER(5) DEFAULT 50,
  impressoras_edoc         VARCHAR2(1000),
  versao_cte_modal         VARCHAR2(10),
  id_csrt_resp_tecnico     NUMBER(5),
  envia_hash_resp_tecnico  NUMBER(1) DEFAULT 0,
  ativa_controle_epec      NUMBER(1) DEFAULT 0,
  controle_epec_intervalo  NUMBER(5) DEFAULT 0,
  -- The technical responsible the CT-e names (the CSRT code itself is an installation setting).
  cnpj_resp_tecnico   VARCHAR2(14),
  nome_resp_tecnico   VARCHAR2(60),
  email_resp_tecnico  VARCHAR2(100),
  fone_resp_tecnico   VARCHAR2(14),
  -- The manager's host, port, group, user and password setting as the document manager's
  -- statements name them: the xml_ columns above (computed from them, never written).
  edoc_host    VARCHAR2(200) GENERATED ALWAYS AS (xml_host) VIRTUAL,
  edoc_porta   VARCHAR2(10) GENERATED ALWAYS AS (xml_porta) VIRTUAL,
  edoc_grupo   VARCHAR2(60) GENERATED ALWAYS AS (xml_grupo) VIRTUAL,
  edoc_usuario VARCHAR2(60) GENERATED ALWAYS AS (xml_usuario) VIRTUAL,
  edoc_senha   VARCHAR2(60) GENERATED ALWAYS AS (xml_senha) VIRTUAL
);

-- ============================================================ edoc_nfe
-- What the fiscal-document manager reads and writes of the NF-e the companies issue: the
-- document's header, transmission and cancellation columns, its items with their import
-- declarations, the referenced documents, instalments and taxpayer observations its TX2
-- groups are written from, the batch sequence, the users' print preferences, the technical
-- notes' dates of force and the manager settings of korva_nfe.parametros.

-- The items of an NF-e, numbered from 1.
CREATE TABLE korva_nfe.item_nota (
  id_item_nota        NUMBER(10) PRIMARY KEY,
  id_nota_fiscal      NUMBER(10) NOT NULL,
  numero_item         NUMBER(5) NOT NULL,
  codigo_produto      VARCHAR2(60) NOT NULL,
  ean                 VARCHAR2(14),
  descricao           VARCHAR2(120) NOT NULL,
  ncm                 VARCHAR2(8),
  cfop                VARCHAR2(4),
  unidade             VARCHAR2(6),
  quantidade          NUMBER(15,4) DEFAULT 0,
  valor_unitario      NUMBER(21,10) DEFAULT 0,
  valor_total         NUMBER(15,2) DEFAULT 0,
  unidade_tributavel  VARCHAR2(6),
  quantidade_tributavel NUMBER(15,4),
  origem_mercadoria   NUMBER(1) DEFAULT 0,
  cst_icms            VARCHAR2(3),
  base_icms           NUMBER(15,2) DEFAULT 0,
  aliquota_icms       NUMBER(7,4) DEFAULT 0,
  valor_icms          NUMBER(15,2) DEFAULT 0,
  cst_pis             VARCHAR2(2),
  cst_cofins          VARCHAR2(2),
  -- An item's drawback act (NUMERO_DRAWBACK, from its service or order item), and the drawback
  -- and export registration of its container product.
  numero_drawback                VARCHAR2(20),
  drawback_embalagem             VARCHAR2(20),
  registro_exportacao_embalagem  VARCHAR2(20),
  -- The outgoing item row (korva_ven.item_saida_produto) the item was made from.
  id_item_saida_produto          NUMBER(10)
);

CREATE INDEX korva_nfe.ix_item_nota_nota ON korva_nfe.item_nota (id_nota_fiscal, numero_item);

CREATE SEQUENCE korva_nfe.sq_item_nota;

-- The import declaration of an item and its additions.
CREATE TABLE korva_nfe.item_nota_di (
  id_item_nota        NUMBER(10) PRIMARY KEY,
  numero_di           VARCHAR2(15) NOT NULL,
  data_di             DATE,
  local_desembaraco   VARCHAR2(60),
  uf_desembaraco      VARCHAR2(2),
  data_desembaraco    DATE,
  via_transporte      NUMBER(2),
  valor_afrmm         NUMBER(15,2),
  forma_intermedio    NUMBER(1),
  codigo_exportador   VARCHAR2(60)
);

CREATE TABLE korva_nfe.item_nota_di_adicao (
  id_item_nota        NUMBER(10) NOT NULL,
  numero_adicao       NUMBER(3) NOT NULL,
  sequencial_adicao   NUMBER(3) NOT NULL,
  codigo_fabricante   VARCHAR2(60),
  valor_desconto      NUMBER(15,2)
);

-- Documents an NF-e refers to. The kind says which group of the document writes it:
-- 1 complement of an entry, 2 indirect export, 3 return, 4 entry documents, 5 outgoing
-- documents, 6 fiscal printer, 7 consumer coupon, 8 producer's invoices, 9 return of an
-- indirect export.
CREATE TABLE korva_nfe.nota_referenciada (
  id_nota_referenciada NUMBER(10) PRIMARY KEY,
  id_nota_fiscal       NUMBER(10) NOT NULL,
  tipo_referencia      NUMBER(1) NOT NULL,
  chave_acesso         VARCHAR2(44),
  codigo_uf            NUMBER(2),
  ano_mes              VARCHAR2(4),
  cnpj                 VARCHAR2(14),
  cpf                  VARCHAR2(11),
  ie                   VARCHAR2(20),
  modelo               VARCHAR2(2),
  serie                VARCHAR2(3),
  numero               NUMBER(10),
  numero_ecf           NUMBER(3),
  numero_coo           NUMBER(6)
);

CREATE INDEX korva_nfe.ix_nota_referenciada ON korva_nfe.nota_referenciada (id_nota_fiscal, tipo_referencia);

-- The instalments of an NF-e's invoice (numbered "001", "002"... by the tag query).
CREATE TABLE korva_nfe.duplicata (
  id_duplicata     NUMBER(10) PRIMARY KEY,
  id_nota_fiscal   NUMBER(10) NOT NULL,
  numero           NUMBER(3) NOT NULL,
  data_vencimento  DATE NOT NULL,
  valor            NUMBER(15,2) NOT NULL
);

CREATE INDEX korva_nfe.ix_duplicata_nota ON korva_nfe.duplicata (id_nota_fiscal);

-- Observations for the taxpayer (field name and text), in order.
CREATE TABLE korva_nfe.obs_contribuinte (
  id_nota_fiscal NUMBER(10) NOT NULL,
  ordem          NUMBER(3) NOT NULL,
  campo          VARCHAR2(20) NOT NULL,
  texto          VARCHAR2(60) NOT NULL
);

CREATE SEQUENCE korva_nfe.sq_numero_lote;

CREATE SEQUENCE korva_nfe.sq_nota_referenciada;

CREATE SEQUENCE korva_nfe.sq_duplicata;

-- The invoice of an NF-e: number, original, discount and net value; a document without
-- instalments has none.
CREATE VIEW korva_nfe.vw_fatura2 AS
SELECT n.id_nota_fiscal, TO_CHAR(n.numero_documento) numero_fatura,
       n.valor_produtos + n.valor_frete valor_original, n.valor_desconto,
       n.valor_total valor_liquido
  FROM korva_nfe.nota_fiscal n
 WHERE EXISTS (SELECT 1 FROM korva_nfe.duplicata d WHERE d.id_nota_fiscal = n.id_nota_fiscal AND d.valor > 0);

-- The NF-e as the manager shows and writes it: the document with its issuer. visualizar is
-- 1 for the documents the company issues itself (emitente 0).
CREATE VIEW korva_nfe.vw_nfe2 AS
SELECT n.id_nota_fiscal id_nfe, CASE WHEN NVL(n.emitente, 0) = 0 THEN 1 ELSE 0 END visualizar,
       KORVA.SO_NUMERO(e.cgc) cnpj_emit, e.razao_social nome_emit, e.inscricao_estadual ie_emit,
       e.uf uf_emit, e.cidade cidade_emit,
       CASE e.uf WHEN 'MS' THEN 50 WHEN 'MT' THEN 51 WHEN 'SP' THEN 35 WHEN 'GO' THEN 52 WHEN 'PR' THEN 41 ELSE 50 END codigo_uf_emit
  FROM korva_nfe.nota_fiscal n
  JOIN korva_fis.empresa e ON e.codigo_empresa = n.codigo_empresa;

-- ============================================================ edoc_exportacao
-- Customers' shipping-file layouts and the NF-e text-layout export.

-- The check print of the NF-e marked for the emitter: the document with its issuer, its
-- items and its instalments.
CREATE VIEW korva_nfe.vw_nfe_conferencia AS
SELECT n.id_nota_fiscal id_nota, n.id_nota_fiscal, NVL(n.tipo_documento, 1) tipo_documento, n.numero_documento, n.serie,
       e.nome_fantasia fantasia_emit, e.endereco endereco_emit, e.numero numero_emit, e.bairro bairro_emit,
       e.cidade municipio_emit, e.uf uf_emit, e.cep cep_emit, e.fone fone_emit, KORVA.SO_NUMERO(e.cgc) cnpj_emit,
       n.nome_dest, n.cnpj_dest, n.ie_dest inscricao_estadual_dest, n.uf_dest, n.cidade_dest municipio_dest,
       n.data_emissao data_emissao_nota, n.data_saida_entrada data_saida_entrada_nota, n.natureza_operacao,
       n.base_icms base_calculo_icms, n.valor_icms, 0 base_calculo_icms_st, 0 valor_icms_st, n.valor_produtos total_produtos,
       n.valor_frete, 0 valor_seguro, n.valor_desconto, 0 despesas_acessorias, 0 valor_ipi, n.valor_total,
       n.modalidade_frete, n.informacoes_complementares, ' ' informacoes_adicionais_fisco,
       -- The recipient's address (its entity), the payment form of the outgoing invoice
       -- (0 cash, 1 instalments, 2 other), the carrier and the volumes of the invoice the
       -- NF-e was issued for (korva_mat.nota_saida for an outgoing NF-e, nota_entrada else).
       ed.endereco endereco_dest, ed.numero numero_dest, ed.bairro bairro_dest, ed.cep cep_dest, ed.fone telefone_dest,
       ' ' iest, NVL(s.tipo_condicao, 0) forma_pagamento,
       t.razao_social xnome_trans, KORVA.SO_NUMERO(t.cgc) cnpj_trans, t.inscricao_estadual ie_trans,
       t.endereco xender_trans, t.cidade xmun_trans, t.uf,
       NVL(s.placa_veiculo, ne.placa_veiculo) placa, NVL(s.uf_placa, ne.uf_placa) uf_placa,
       NVL(s.quantidade_volumes, ne.quantidade_volumes) quantidade_volumes, NVL(s.especie_volumes, ne.especie_volumes) especie_volumes,
       s.marca, NVL(s.peso_bruto, ne.peso_bruto) peso_bruto, NVL(s.peso_liquido, ne.peso_liquido) peso_liquido
  FROM korva_nfe.nota_fiscal n
  JOIN korva_fis.empresa e ON e.codigo_empresa = n.codigo_empresa
  LEFT JOIN korva_ven.entidade ed ON ed.id_entidade = n.id_entidade_dest
  LEFT JOIN korva_ven.transportadora t ON t.sequencial_transportadora = n.sequencial_transportadora
  LEFT JOIN korva_mat.nota_saida s ON s.sequencial_nota_saida = n.sequencial_nota AND NVL(n.tipo_documento, 1) = 1
  LEFT JOIN korva_mat.nota_entrada ne ON ne.sequencial_nota_entrada = n.sequencial_nota AND n.tipo_documento = 0;

CREATE VIEW korva_nfe.vw_item_nfe2 AS
SELECT i.id_nota_fiscal, i.numero_item, i.codigo_produto, i.descricao, i.ncm, i.cst_icms, i.cfop, i.unidade unidade_medida,
       i.quantidade, TO_CHAR(i.valor_unitario, 'FM9999999990.0000') valor_unitario, i.valor_unitario valor_unitario_numero,
       i.valor_total total_item, i.base_icms base_calculo_icms, i.valor_icms, 0 valor_ipi, i.aliquota_icms, 0 aliquota_ipi
  FROM korva_nfe.item_nota i;

-- ============================================================ edoc_grupos_nfe
-- What the NF-e's optional TX2 groups read: the parties authorised to download its XML, the
-- export details of its items and the payment form it declares to SEFAZ.

-- The parties authorised to download an NF-e's XML: a document (CNPJ of 14 digits or CPF)
-- typed, or that of an entity.
CREATE TABLE korva_nfe.nota_fiscal_autoriza_xml (
  id_nota_fiscal_autoriza_xml NUMBER(10) PRIMARY KEY,
  id_nota_fiscal              NUMBER(10) NOT NULL,
  id_entidade                 NUMBER(10),
  documento                   VARCHAR2(18)
);

CREATE INDEX korva_nfe.ix_nota_fiscal_autoriza_xml ON korva_nfe.nota_fiscal_autoriza_xml (id_nota_fiscal);

CREATE SEQUENCE korva_nfe.sq_nota_fiscal_autoriza_xml;

-- The indirect export of an item: the export registration, the access key of the incoming
-- invoice (or of the batch's outgoing invoice) the exported quantity came from, and that
-- quantity.
CREATE TABLE korva_nfe.item_nota_exportacao (
  id_item_nota_exportacao NUMBER(10) PRIMARY KEY,
  id_item_nota            NUMBER(10) NOT NULL,
  registro_exportacao     VARCHAR2(20),
  chave_acesso            VARCHAR2(44),
  quantidade              NUMBER(15,4)
);

CREATE INDEX korva_nfe.ix_item_nota_exportacao_item ON korva_nfe.item_nota_exportacao (id_item_nota);

CREATE SEQUENCE korva_nfe.sq_item_nota_exportacao;

-- The shipping data of an NF-e for the customers' shipping files: one row per box read for
-- the order of its outgoing invoice, with the invoice's and the order's own data. Every
-- column but ID_NOTA_FISCAL is a field a layout may name.
CREATE VIEW korva_ven.v_dados_layout_arquivo_exp_rec AS
  SELECT nf.id_nota_fiscal, l.numero_caixa, l.peso, l.peso_embalagem, l.quantidade, l.data_producao,
         l.data_movimentacao, pr.codigo_produto, pr.descricao descricao_produto, pr.codigo_unidade_medida unidade,
         nf.numero_documento numero_nota, nf.serie, nf.data_emissao, nf.chave_acesso, pe.numero_pedido,
         ns.sequencial_romaneio, nf.codigo_empresa, nf.nome_dest nome_destinatario, nf.cnpj_dest cnpj_destinatario,
         ns.peso_bruto peso_bruto_nota, nf.valor_total valor_total_nota
    FROM korva_nfe.nota_fiscal nf
    JOIN korva_mat.nota_saida ns ON ns.id_nota_fiscal = nf.id_nota_fiscal
    JOIN korva_ven.pedido pe ON pe.sequencial_pedido = ns.sequencial_pedido
    JOIN korva_ven.item_pedido ip ON ip.sequencial_pedido = pe.sequencial_pedido
    JOIN korva_ven.item_pedido_lote l ON l.sequencial_item_pedido = ip.sequencial_item_pedido
    LEFT JOIN korva_ven.produto pr ON pr.sequencial_produto = NVL(l.sequencial_produto, ip.sequencial_produto);
