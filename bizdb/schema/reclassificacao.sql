-- Goods received at the gate item by item, and the compositions of products: what the
-- stock reclassification of an incoming invoice posted to the integration webhook reads.

-- One received product of a gate reception (korva_ven.recepcao_produto).
CREATE TABLE korva_ven.item_recepcao_produto (
  id_item_recepcao_produto NUMBER(10) PRIMARY KEY,
  id_recepcao_produto      NUMBER(10) NOT NULL,
  sequencial_produto       NUMBER(10) NOT NULL,
  codigo_almoxarifado      NUMBER(10),
  quantidade               NUMBER(15,4),
  peso                     NUMBER(15,3)
);
CREATE INDEX korva_ven.ix_item_recepcao_produto ON korva_ven.item_recepcao_produto (id_recepcao_produto);

-- A composition row: sequencial_produto is the parent product, sequencial_produto_composicao
-- one child product and quantidade how many of it the parent holds.
ALTER TABLE korva_ven.composicao ADD (
  sequencial_produto_composicao NUMBER(10),
  quantidade                    NUMBER(15,4)
);
CREATE INDEX korva_ven.ix_composicao_filho ON korva_ven.composicao (sequencial_produto_composicao);

-- romaneio_composicao 1: the product is shipped as its composition (its quantity is the sum
-- of the composition's quantities); apuracao_quantidade_expedida 0 or null: it is counted
-- as one piece per received row.
ALTER TABLE korva_ven.produto ADD (
  romaneio_composicao          NUMBER(1) DEFAULT 0,
  apuracao_quantidade_expedida NUMBER(1)
);
