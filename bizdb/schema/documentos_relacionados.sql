-- What the related documents of an incoming invoice and the occurrence bulletins of a
-- return invoice read besides documentos_nota_entrada.sql: the freight of purchase and
-- sales orders, the producer notes and receipts of cattle purchases, and the details of a
-- rural property the producer-note searches show.

-- Freight of a purchase order (the related incoming invoices show what their orders paid)
-- and the freight a sales order pays (shown for related outgoing invoices).
ALTER TABLE korva_mat.ordem_compra ADD (frete NUMBER(15,2) DEFAULT 0);
ALTER TABLE korva_ven.pedido ADD (valor_frete_pagar NUMBER(15,2));

-- A producer note of a cattle purchase and the receipt it came with: its order is the
-- receipt's (korva_pec.recebimento_gado), its issuer the order's owner.
ALTER TABLE korva_pec.nota_fiscal_produtor ADD (
  data_emissao  DATE,
  especie       VARCHAR2(10) DEFAULT 'NFP',
  serie         VARCHAR2(5),
  valor_total   NUMBER(15,2)
);
ALTER TABLE korva_pec.recebimento_gado ADD (data_emissao DATE, valor_frete NUMBER(15,2) DEFAULT 0);

-- The producer registration, address and telephone of a rural property.
ALTER TABLE korva_pec.propriedade_rural ADD (
  inscricao_produtor VARCHAR2(20),
  endereco           VARCHAR2(100),
  numero_endereco    VARCHAR2(10),
  telefone           VARCHAR2(20)
);
