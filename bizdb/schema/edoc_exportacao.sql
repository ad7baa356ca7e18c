-- Customers' shipping-file layouts and the NF-e text-layout export.

-- A customer's shipping-file layout. FORMATO: T comma-separated, P semicolon-separated,
-- F fixed width, J JSON, E CSV.
CREATE TABLE korva_ven.layout_arquivo_exp_rec (
  id_layout_arquivo_exp_rec NUMBER(10) PRIMARY KEY,
  descricao                 VARCHAR2(100),
  formato                   VARCHAR2(1) NOT NULL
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

-- ---------------------------------------------------------------- NF-e text-layout export

-- The company's NF-e emitter: TIPO_EMISSOR 1 the web emitter at IP_NFE:PORTA_NFE, 2 the text
-- emitter reading PASTA_DESTINO_NFE; the check print after a run; what the records show.
ALTER TABLE korva_ven.parametros ADD (
  pasta_destino_nfe            VARCHAR2(500),
  ip_nfe                       VARCHAR2(100),
  porta_nfe                    NUMBER(6),
  imprime_danfe_conferencia    NUMBER(1) DEFAULT 0,
  versao_processo_emissao_nfe  VARCHAR2(20),
  formato_impressao_danfe      NUMBER(1),
  exibe_valor_frete_nfe        NUMBER(1) DEFAULT 1,
  exibe_peso_nfe_saida         NUMBER(1) DEFAULT 1,
  exibe_peso_nfe_entrada       NUMBER(1) DEFAULT 1,
  casa_decimal_peso_nfe        NUMBER(1) DEFAULT 3);

-- An entry category whose invoices the company prints as its own NF-e.
ALTER TABLE korva_mat.categoria_nota_entrada ADD (imprime_nfe NUMBER(1) DEFAULT 0);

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

-- Establishments whose goods carry "MERCADORIA PRODUZIDA POR" with their S.I.F. in the
-- sale invoices; RAZAO_SOCIAL_TEXTO, when set, is the firm name written instead of the
-- company's.
CREATE TABLE korva_ven.estabelecimento_produtor (
  cnpj               VARCHAR2(14) PRIMARY KEY,
  razao_social_texto VARCHAR2(100)
);

-- What the records read of the parties besides their registration.
ALTER TABLE korva_fis.empresa ADD (inscricao_municipal VARCHAR2(20), cnae VARCHAR2(10));
ALTER TABLE korva_fin.cliente ADD (fone_nfe VARCHAR2(20), codigo_pais_bacen NUMBER(5), nome_pais VARCHAR2(60),
  suframa VARCHAR2(20));
ALTER TABLE korva_ven.entidade ADD (cidade_nfe VARCHAR2(60));

-- Outgoing invoices: what the NF-e text reads (the supplier of a purchase return, the
-- operation, freight and carrier, totals, volumes and seal).
ALTER TABLE korva_mat.nota_saida ADD (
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
  tipo_condicao             NUMBER(1));

-- Tax lines of an outgoing invoice's products.
ALTER TABLE korva_ven.item_saida_produto ADD (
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
  valor_total              NUMBER(15,2));

-- IPI recovered by the company: the NF-e items carry their IPI group.
ALTER TABLE korva.config_korva ADD (recupera_ipi NUMBER(1) DEFAULT 0);
-- Order categories of sales to public bodies and of documents without fiscal value.
ALTER TABLE korva_ven.categoria_pedido ADD (venda_orgao_publico NUMBER(1) DEFAULT 0,
  gera_doc_sem_validade_fiscal NUMBER(1) DEFAULT 0);

-- Invoices an outgoing invoice refers to: TIPO 'C' the invoice a complement completes
-- (SEQUENCIAL_NOTA_SAIDA_REF), 'D' an incoming invoice it returns (SEQUENCIAL_NOTA_ENTRADA).
CREATE TABLE korva_mat.nota_saida_referencia (
  sequencial_nota_saida     NUMBER(10) NOT NULL,
  tipo                      VARCHAR2(1) NOT NULL,
  sequencial_nota_entrada   NUMBER(10),
  sequencial_nota_saida_ref NUMBER(10)
);
CREATE INDEX korva_mat.ix_nota_saida_referencia ON korva_mat.nota_saida_referencia (sequencial_nota_saida);

-- Cattle purchases: the settlement of an entry and the producer invoices of an order.
ALTER TABLE korva_mat.nota_entrada ADD (id_acerto NUMBER(10));
CREATE TABLE korva_pec.nfp_ordem_compra (
  id_nota_fiscal_produtor NUMBER(10) PRIMARY KEY,
  id_ordem_compra_animal  NUMBER(10),
  id_propriedade_rural    NUMBER(10),
  numero                  NUMBER(10),
  data_emissao            DATE,
  valor_total             NUMBER(15,2)
);
CREATE TABLE korva_pec.pagamento_acerto (
  id_pagamento_acerto NUMBER(10) PRIMARY KEY,
  id_acerto           NUMBER(10) NOT NULL,
  data_vencimento     DATE,
  valor               NUMBER(15,2)
);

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
       n.modalidade_frete, n.informacoes_complementares, ' ' informacoes_adicionais_fisco
  FROM korva_nfe.nota_fiscal n
  JOIN korva_fis.empresa e ON e.codigo_empresa = n.codigo_empresa;

CREATE VIEW korva_nfe.vw_item_nfe2 AS
SELECT i.id_nota_fiscal, i.numero_item, i.codigo_produto, i.descricao, i.ncm, i.cst_icms, i.cfop, i.unidade unidade_medida,
       i.quantidade, TO_CHAR(i.valor_unitario, 'FM9999999990.0000') valor_unitario, i.valor_unitario valor_unitario_numero,
       i.valor_total total_item, i.base_icms base_calculo_icms, i.valor_icms, 0 valor_ipi, i.aliquota_icms, 0 aliquota_ipi
  FROM korva_nfe.item_nota i;

-- ---------------------------------------------------------------- shipped-box transfer

-- A shipped box of an order item: its label, product, weight and dates, and the columns a
-- copy between databases carries or empties.
ALTER TABLE korva_ven.item_pedido_lote ADD (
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
  conta_corrente_cancelada  NUMBER(1));
CREATE SEQUENCE korva_ven.sq_item_pedido_lote START WITH 10000;
-- (korva_ven.item_pedido.expedido: checkout_cartao.sql)
ALTER TABLE korva_ven.pedido ADD (sequencial_categoria_pedido NUMBER(10));
ALTER TABLE korva_ven.categoria_pedido ADD (gera_consistencia_entrada NUMBER(1) DEFAULT 0);
ALTER TABLE korva_mat.material ADD (composicao_virtual NUMBER(1) DEFAULT 0);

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
  id_item_pedido_lote           NUMBER(10)
);
