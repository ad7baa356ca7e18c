-- Schema KORVA_MAN: maintenance (work orders) as the invoices read it.

-- ============================================================ frotas_manutencao
-- Fleet and maintenance data an incoming-invoice item's distribution points to: the fuel
-- family and group of a company's fleet, the fleet's equipment and maintenance orders, the
-- plant's industrial objects and their maintenance orders, and the purchase requests raised
-- for a maintenance order.

-- OBJETO_INDUSTRIA: a machine or installation of the plant that maintenance looks after,
-- the asset it is (ID_BEM).
CREATE TABLE korva_man.objeto_industria (
  sequencial_objeto_industria  NUMBER(10) PRIMARY KEY,
  id_bem                       NUMBER(10)
);

CREATE INDEX korva_man.ix_objeto_industria_bem ON korva_man.objeto_industria (id_bem);

-- ORDEM_SERVICO of industrial maintenance: open while DATA_ENCERRAMENTO is null.
CREATE TABLE korva_man.ordem_servico (
  sequencial_ordem_servico     NUMBER(10) PRIMARY KEY,
  descricao_ordem_servico      VARCHAR2(4000),
  data_abertura                DATE,
  data_encerramento            DATE,
  sequencial_objeto_industria  NUMBER(10)
);
