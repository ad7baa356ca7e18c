-- What the related documents of an incoming invoice and the occurrence bulletins of a
-- return invoice read besides documentos_nota_entrada.sql: the freight of purchase and
-- sales orders, the producer notes and receipts of cattle purchases, the details of a
-- rural property the producer-note searches show, and the bulletins with their items.

-- Freight of a purchase order (the related incoming invoices show what their orders paid)
-- and the freight a sales order pays (shown for related outgoing invoices).
ALTER TABLE korva_mat.ordem_compra ADD (frete NUMBER(15,2) DEFAULT 0);
ALTER TABLE korva_ven.pedido ADD (valor_frete_pagar NUMBER(15,2));

-- The receipt a producer note of a cattle purchase came with (the note's species, series,
-- date and value are in importacao_xml.sql): its date and freight. The note's order is the
-- receipt's, its issuer the order's owner.
ALTER TABLE korva_pec.recebimento_gado ADD (data_emissao DATE, valor_frete NUMBER(15,2) DEFAULT 0);

-- The producer registration, address and telephone of a rural property.
ALTER TABLE korva_pec.propriedade_rural ADD (
  inscricao_produtor VARCHAR2(20),
  endereco           VARCHAR2(100),
  numero_endereco    VARCHAR2(10),
  telefone           VARCHAR2(20)
);

-- An occurrence bulletin of a client's return: its company, client, date, sales order and
-- (for a return the invoice itself documents, OPCAO_DEVOLUCAO 'C' or 'N') sales invoice;
-- OPERACAO 'I' whole return, 'P' partial, 'R' rejected; the incoming invoice it is linked
-- to, with NOTA_ENTRADA 1 once an invoice of the company's own numbering took it.
ALTER TABLE korva_ven.boletim_ocorrencia_dev ADD (
  codigo_empresa           NUMBER(5),
  codigo_cliente           NUMBER(10),
  data                     DATE,
  sequencial_nota_saida    NUMBER(10),
  nota_entrada             NUMBER(1) DEFAULT 0,
  operacao                 VARCHAR2(1),
  opcao_devolucao          VARCHAR2(1)
);
-- Its invoice, sales order and reception flag come from nota_entrada_fechamento.sql.
CREATE INDEX korva_ven.ix_boletim_ocorrencia_nota ON korva_ven.boletim_ocorrencia_dev (sequencial_nota_entrada);

-- What a bulletin's returned product (tributacao_entrada.sql) is worth: weight or quantity
-- (by the item's unit, KG when empty) at the unit price of the sale.
ALTER TABLE korva_ven.boletim_ocorrencia_dev_item ADD (
  codigo_unidade_medida  VARCHAR2(6),
  peso                   NUMBER(15,3),
  quantidade             NUMBER(15,3),
  valor_unitario         NUMBER(15,4)
);
CREATE INDEX korva_ven.ix_boletim_ocorrencia_item ON korva_ven.boletim_ocorrencia_dev_item (id_boletim_ocorrencia_dev);
