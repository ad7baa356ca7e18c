-- What the invoice editor's document tabs read and write (the invoice's attached files
-- are in titulo_pagar_abas.sql): the notes an invoice leaves in the history of an asset,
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

-- Freight modalities of the NF-e layout (0 by the sender, 1 by the recipient, ... 9 none).
CREATE TABLE korva_fis.modalidade_frete_nfe (
  codigo     NUMBER(2) PRIMARY KEY,
  descricao  VARCHAR2(200) NOT NULL
);

-- The client, issue date and NF-e of an outgoing invoice (its romaneio is in conectores.sql).
ALTER TABLE korva_mat.nota_saida ADD (codigo_cliente NUMBER(10), data_emissao DATE, id_nota_fiscal NUMBER(10));
CREATE INDEX korva_mat.ix_nota_saida_romaneio ON korva_mat.nota_saida (sequencial_romaneio);

-- CT-e known to the company; the parties are entities (korva_ven.entidade).
CREATE TABLE korva_fis.cte (
  id_cte                          NUMBER(10) PRIMARY KEY,
  codigo_empresa                  NUMBER(5),
  especie                         VARCHAR2(10) DEFAULT 'CTE',
  serie                           NUMBER(5),
  numero_documento                NUMBER(10),
  data_emissao                    DATE,
  chave_acesso                    VARCHAR2(44),
  valor_prestacao_servico_total   NUMBER(15,2),
  situacao                        VARCHAR2(1) DEFAULT 'A',
  id_entidade_emitente            NUMBER(10),
  id_entidade_remetente           NUMBER(10),
  id_entidade_destinatario        NUMBER(10),
  id_entidade_tomador             NUMBER(10),
  id_entidade_expedidor           NUMBER(10)
);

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

-- (korva_fis.mde_xmlnfe, the supplier XML of a document addressed to the company by its key,
-- comes with the manifestation tables.)

-- Fiscal-book parameters of a company; CAMINHO_BASE is the folder stored XML is exported to.
CREATE TABLE korva_fis.parametro_livros (
  codigo_empresa  NUMBER(5) PRIMARY KEY,
  caminho_base    VARCHAR2(260)
);

-- The rest of a supplier's address (street, number and city are in titulo_pagar_abas.sql)
-- and its salesperson, as the payment protocol prints them.
ALTER TABLE korva_mat.fornecedor ADD (cep VARCHAR2(8), bairro VARCHAR2(60), estado VARCHAR2(2), nome_vendedor VARCHAR2(60));

-- Payable titles with their species code and number, as the printed documents read them,
-- and the amounts, currency and tax row that the invoice editor's title list reads.
CREATE VIEW korva_fin.v_titulo_pagar AS
  SELECT t.sequencial_titulo_pagar, t.codigo_empresa, t.codigo_empresa_local, t.codigo_fornecedor, t.codigo_favorecido,
         t.sequencial_nota_entrada, e.codigo_especie, t.numero_titulo titulo, t.data_emissao, t.data_vencimento,
         t.valor valor_titulo, t.codigo_banco, t.numero_titulo_banco, t.observacao, t.origem,
         t.numero_titulo, t.valor, t.valor_pago, t.despesas, t.abatimento, t.desconto, t.multa, t.mora_diaria,
         t.sequencial_tributacao_entrada, t.codigo_indice, t.data_baixa
    FROM korva_fin.titulo_pagar t
    LEFT JOIN korva_fin.especie_titulo e ON e.sequencial_especie_titulo = t.sequencial_especie_titulo;

-- Settlements of cattle purchases: the invoices a settlement closes and the payable titles
-- it pays with.
CREATE TABLE korva_pec.acerto (
  id_acerto     NUMBER(10) PRIMARY KEY,
  data_acerto   DATE
);
CREATE TABLE korva_pec.acerto_nota_fiscal (
  id_acerto                NUMBER(10) NOT NULL,
  sequencial_nota_entrada  NUMBER(10) NOT NULL
);
CREATE TABLE korva_pec.acerto_forma_pagamento (
  id_acerto                NUMBER(10) NOT NULL,
  sequencial_titulo_pagar  NUMBER(10) NOT NULL
);
-- The settlement's purchase order and the advances it used (the payable title's invoices tab).
ALTER TABLE korva_pec.acerto ADD (id_ordem_compra_gado NUMBER(10), valor_adiantamento NUMBER(15,2) DEFAULT 0);

-- The vehicle a transporter usually sends, copied to an invoice when it is chosen.
ALTER TABLE korva_ven.transportadora ADD (placa_veiculo VARCHAR2(8), uf_placa VARCHAR2(2));
