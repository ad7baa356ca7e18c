-- The financial distribution of an incoming-invoice item: the fleet and maintenance columns
-- of a distribution row, distribution tables (how a value is split by percentage over cost
-- objects and commitments), and the supplier's trip expenses that rows are made from.
ALTER TABLE korva_mat.objeto_custo_item_entrada ADD (
  quantidade_combustivel       NUMBER(15,4),
  km_atual                     NUMBER(10),
  num_os_manutencao_industrial NUMBER(10),
  num_os_frotas                NUMBER(10));

CREATE TABLE korva_ger.tabela_rateio (
  id_tabela_rateio NUMBER(10) PRIMARY KEY,
  descricao        VARCHAR2(100) NOT NULL
);
CREATE TABLE korva_ger.tabela_rateio_item (
  id_tabela_rateio_item NUMBER(10) PRIMARY KEY,
  id_tabela_rateio      NUMBER(10) NOT NULL,
  codigo_objeto_custo   NUMBER(10),
  codigo_empenho        VARCHAR2(30),
  percentual            NUMBER(7,4) NOT NULL
);
CREATE INDEX korva_ger.ix_tabela_rateio_item ON korva_ger.tabela_rateio_item (id_tabela_rateio);

CREATE TABLE korva_fis.cte_viagem_despesa (
  id_cte_viagem_despesa        NUMBER(10) PRIMARY KEY,
  id_cte_viagem                NUMBER(10) NOT NULL,
  codigo_empresa               NUMBER(5),
  codigo_fornecedor            NUMBER(10),
  descricao                    VARCHAR2(100),
  valor                        NUMBER(15,2),
  id_objeto_custo_item_entrada NUMBER(10)
);
CREATE INDEX korva_fis.ix_cte_viagem_despesa_obj ON korva_fis.cte_viagem_despesa (id_objeto_custo_item_entrada);
