-- What the third mapping window (NF-e 4.00, CT-e 3.00 and 4.00) writes and reads besides the
-- tables of the invoice editor and of the import's mapping tables (importacao_xml.sql).

-- Establishment nature of a supplier for the entry-tax rules: 0 none, 1 distributor,
-- 2 manufacturer, 3 logistics operator, 4 importer.
ALTER TABLE korva_mat.fornecedor ADD (natureza_estabelecimento NUMBER(2) DEFAULT 0);

-- Header columns an imported invoice is written with. ARQUIVO_XML: the processed document
-- exactly as received from the supplier.
ALTER TABLE korva_mat.nota_entrada ADD (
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
  arquivo_xml                    CLOB);

-- Item columns of the import: the document's rates, the values added or discounted.
ALTER TABLE korva_mat.item_entrada ADD (
  percentual_acrescimo      NUMBER(7,4) DEFAULT 0,
  valor_desconto            NUMBER(15,2) DEFAULT 0,
  valor_acrescimo           NUMBER(15,2) DEFAULT 0,
  situacao_tributaria_icms  VARCHAR2(3),
  aliquota_icms_nfe         NUMBER(7,4),
  aliquota_ipi_nfe          NUMBER(7,4));

-- Category flags the import reads: SERVICOS 1 a service category (the document's total is
-- the invoice's service value).
ALTER TABLE korva_mat.categoria_nota_entrada ADD (servicos NUMBER(1) DEFAULT 0);

-- ICMS situations: how the base reduction is typed (TIPO_TRIBUTACAO_ICMS 1 taxed;
-- TIPO_REDUCAO_ICMS other than 0: the "% Redução" column is offered).
ALTER TABLE korva_fis.situacao_tributaria ADD (tipo_tributacao_icms NUMBER(1), tipo_reducao_icms NUMBER(1) DEFAULT 0);

-- Outgoing documents of the company a CT-e may refer to.
ALTER TABLE korva_nfe.nota_fiscal ADD (data_emissao DATE, serie VARCHAR2(5), numero_documento NUMBER(10));

-- Lists of keys of one window: every mapping window draws its own keys for the key table.
CREATE SEQUENCE korva.sq_chave_clausula_in START WITH 1000;

-- Order categories of outgoing invoices: REMESSA_ARMAZENAGEM 1 a remittance for storage,
-- whose return an incoming invoice's item records.
CREATE TABLE korva_ven.categoria_pedido (
  sequencial_categoria_pedido  NUMBER(10) PRIMARY KEY,
  descricao                    VARCHAR2(60) NOT NULL,
  remessa_armazenagem          NUMBER(1) DEFAULT 0);
ALTER TABLE korva_mat.nota_saida ADD (sequencial_categoria_pedido NUMBER(10));


-- From this date on the closing of an invoice writes its purchase orders off; before it
-- (or without a date) the import does it when it records the delivered orders.
ALTER TABLE korva.config_korva ADD (inicio_baixa_oc_fechamento DATE);
