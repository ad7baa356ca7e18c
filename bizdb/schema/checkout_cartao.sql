-- Card payment of sales orders through the checkout service of an integration API: the
-- charge species names the API, the order keeps its payment link and the state of its card
-- transaction, and the history keeps every answer of the service that changed it.

-- tipo_integracao_api 1: orders of this species are paid by card through the checkout of
-- the API id_integracao_api. prec_acresc_pre_autorizado: percentage added to the order's
-- amount when the card is pre-authorised (weights may still grow when the order ships).
ALTER TABLE korva_fin.especie_cobranca ADD (
  prec_acresc_pre_autorizado NUMBER(7,4) DEFAULT 0,
  tipo_integracao_api        NUMBER(2),
  id_integracao_api          NUMBER(10),
  id_auto_texto_integracao   NUMBER(10)
);

-- id_link, url_link: the checkout's payment link of the order; order_number_link: the
-- checkout's order number once the customer paid. cartao_situacao: P link made and awaiting
-- payment, A authorised or captured, R refused, C cancelled, expired or voided.
-- perc_acresc_pre_autorizado: the species' percentage as it stood when the link was made.
ALTER TABLE korva_ven.pedido ADD (
  id_especie_cobranca        NUMBER(10),
  id_link                    VARCHAR2(100),
  url_link                   VARCHAR2(500),
  order_number_link          VARCHAR2(100),
  cartao_situacao            VARCHAR2(1),
  data_alteracao             DATE,
  perc_acresc_pre_autorizado NUMBER(7,4)
);

-- expedido 1: the line has shipped (quantidade_peso and quantidade_expedido are what went);
-- peso_medio_estoque: the average weight of one piece in stock.
ALTER TABLE korva_ven.item_pedido ADD (
  expedido            NUMBER(1) DEFAULT 0,
  quantidade_expedido NUMBER(15,3),
  peso_medio_estoque  NUMBER(15,3),
  valor_unitario      NUMBER(15,4)
);

-- tipo_unidade 'U': sold by the piece; codigo_unidade_peso: the unit its weight is kept in.
ALTER TABLE korva_ven.produto ADD (
  tipo_unidade        VARCHAR2(1),
  codigo_unidade_peso VARCHAR2(6)
);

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
  link_preautorizacao           VARCHAR2(500)
);
CREATE INDEX korva_ven.ix_historico_cartao_pedido ON korva_ven.historico_transacao_cartao (sequencial_pedido);
CREATE SEQUENCE korva_ven.sq_historico_transacao_cartao;

-- tipo_pagamento 'D': a payment condition by emission day; each of its instalments applies
-- only to orders emitted on a day of the month from dia_emissao_inicial to dia_emissao_final
-- (an order of the 5th pays the instalments whose range holds 5).
ALTER TABLE korva_ven.condicao_pagamento ADD (tipo_pagamento VARCHAR2(1));
ALTER TABLE korva_ven.parcela_condicao ADD (
  dia_emissao_inicial NUMBER(2),
  dia_emissao_final   NUMBER(2)
);
