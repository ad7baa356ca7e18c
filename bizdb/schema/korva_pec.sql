-- Schema KORVA_PEC: cattle owners and their rural properties (issuers of rural producers'
-- invoices).

CREATE TABLE korva_pec.pecuarista (
  codigo_pecuarista  NUMBER(10) PRIMARY KEY,
  nome               VARCHAR2(100) NOT NULL,
  possui_cnpj        NUMBER(1) DEFAULT 0,
  cpf                VARCHAR2(14),
  cnpj               VARCHAR2(18),
  id_entidade        NUMBER(10),
  -- 1: the rancher has the FUNRURAL written on the purchase's NF-e.
  destaca_funrural NUMBER(1) DEFAULT 0
);

CREATE TABLE korva_pec.propriedade_rural (
  id_propriedade_rural NUMBER(10) PRIMARY KEY,
  nome                 VARCHAR2(100) NOT NULL,
  codigo_pecuarista    NUMBER(10),
  cnpj                 VARCHAR2(18),
  cidade               VARCHAR2(60),
  uf                   VARCHAR2(2),
  -- Postal code of the property (korva_fin.cep): its city gives the property's state.
  cep VARCHAR2(8),
  id_entidade      NUMBER(10),
  nirf             VARCHAR2(20),
  numero_car       VARCHAR2(60),
  cnpj_propriedade VARCHAR2(18),
  -- The producer registration, address and telephone of a rural property.
  inscricao_produtor VARCHAR2(20),
  endereco           VARCHAR2(100),
  numero_endereco    VARCHAR2(10),
  telefone           VARCHAR2(20),
  descricao VARCHAR2(100), bairro VARCHAR2(60),
  -- The property's country (korva_fis.pais, its BACEN code; NULL: Brazil), which an NF-e
  -- addressed to the property names.
  codigo_pais NUMBER(5)
);

-- ============================================================ conectores
-- What the outside-service connectors read and write: the e-mail queue and its processes,
-- the entities' e-mail lists, shipped loads with their orders, outgoing invoices and
-- batches, the trip-monitoring and traceability columns, and the production and livestock
-- rows that trace a shipped box back to the slaughtered animal and its farm.

-- Weighings of vehicles at the gate.
CREATE TABLE korva_pec.pesagem (
  id_pesagem  NUMBER(10) PRIMARY KEY,
  peso_bruto  NUMBER(15,3),
  peso_tara   NUMBER(15,3)
);

CREATE TABLE korva_pec.ordem_compra_gado (
  id_ordem_compra_gado     NUMBER(10) PRIMARY KEY,
  id_propriedade_rural     NUMBER(10),
  id_entidade_proprietario NUMBER(10),
  -- Cattle purchase orders and the invoices that pay them.
  valor_total NUMBER(15,2) DEFAULT 0, data_emissao DATE
);

CREATE TABLE korva_pec.recebimento_gado (
  id_recebimento_gado  NUMBER(10) PRIMARY KEY,
  id_ordem_compra_gado NUMBER(10) NOT NULL,
  -- The receipt a producer note of a cattle purchase came with (the note's species, series,
  -- date and value are in the importacao_xml section): its date and freight. The note's order is the
  -- receipt's, its issuer the order's owner.
  data_emissao DATE, valor_frete NUMBER(15,2) DEFAULT 0,
  -- What a cattle receipt gives the purchase's NF-e: the payment indicator (0 cash, 1 term,
  -- 2 other), the carrier with its plate, and the gate weighing of the truck.
  forma_pagamento NUMBER(1),
  sequencial_transportadora NUMBER(10),
  placa_veiculo VARCHAR2(10),
  uf_placa VARCHAR2(2),
  id_pesagem NUMBER(10)
);

CREATE TABLE korva_pec.nota_fiscal_produtor (
  id_nota_fiscal_produtor    NUMBER(10) PRIMARY KEY,
  id_recebimento_gado        NUMBER(10) NOT NULL,
  numero_nota_fiscal_produtor VARCHAR2(20),
  -- A rural producer's invoice (paper, model 04, or its electronic form) by its data.
  especie VARCHAR2(7), serie VARCHAR2(5), data_emissao DATE,
  chave_acesso VARCHAR2(44), valor_total NUMBER(15,2)
);

CREATE TABLE korva_pec.gta (
  id_gta              NUMBER(10) PRIMARY KEY,
  id_recebimento_gado NUMBER(10) NOT NULL,
  numero_gta          VARCHAR2(20)
);

CREATE TABLE korva_pec.grupo_especie (
  id_grupo_especie NUMBER(10) PRIMARY KEY,
  descricao        VARCHAR2(60)
);

CREATE TABLE korva_pec.especie_gado (
  id_especie_gado  NUMBER(10) PRIMARY KEY,
  id_grupo_especie NUMBER(10),
  descricao        VARCHAR2(60),
  -- The species' fiscal classification, which the cattle purchase's NF-e names.
  id_classificacao_fiscal NUMBER(10)
);

CREATE TABLE korva_pec.item_recebimento_gado (
  id_item_recebimento_gado NUMBER(10) PRIMARY KEY,
  id_recebimento_gado      NUMBER(10) NOT NULL,
  id_especie_gado          NUMBER(10)
);

CREATE TABLE korva_pec.lote_abate (
  id_lote_abate        NUMBER(10) PRIMARY KEY,
  id_ordem_compra_gado NUMBER(10),
  data                 DATE,
  sequencia            NUMBER(10),
  -- A batch is whole (1) when it holds all the cattle of its purchase order, not whole (0)
  -- when the order's cattle went to more than one batch. The purchase's NF-e of a settlement
  -- of one batch that is not whole is a partial entry ("ENTRADA PARCIAL").
  lote_inteiro NUMBER(1) DEFAULT 1
);

CREATE TABLE korva_pec.qualidade_carcaca (
  id_qualidade_carcaca NUMBER(10) PRIMARY KEY,
  descricao            VARCHAR2(60)
);

CREATE TABLE korva_pec.carcaca_pesagem (
  id_carcaca_pesagem   NUMBER(10) PRIMARY KEY,
  id_qualidade_carcaca NUMBER(10),
  peso1                NUMBER(15,3),
  peso2                NUMBER(15,3)
);

-- One slaughtered animal.
CREATE TABLE korva_pec.registro_abate (
  id_registro_abate  NUMBER(10) PRIMARY KEY,
  codigo_empresa     NUMBER(5),
  id_lote_abate      NUMBER(10),
  id_carcaca_pesagem NUMBER(10),
  sequencia_abate    NUMBER(10),
  sexo               VARCHAR2(1),
  numero_dentes      NUMBER(2)
);

-- Deboning weighings: a batch (quarter or intermediate cut) weighed into a production order.
CREATE TABLE korva_pec.pesagem_desossa (
  id_pesagem_desossa NUMBER(10) PRIMARY KEY,
  id_ordem_producao  NUMBER(10) NOT NULL,
  id_lote_entrada    NUMBER(10),
  id_registro_abate  NUMBER(10),
  data_movimento     DATE,
  -- The weighed net weight.
  peso               NUMBER(15,3)
);

-- ============================================================ documentos_nota_entrada
-- What the invoice editor's document tabs read and write (the invoice's attached files
-- are in the titulo_pagar_abas section): the notes an invoice leaves in the history of an asset,
-- the goods invoices a freight invoice carries, the documents related to an invoice (incoming and outgoing invoices,
-- romaneios, CT-e), the stored supplier XML with the company's export folder, and the view
-- of payable titles the payment protocol prints.

-- Settlements of cattle purchases: the invoices a settlement closes and the payable titles
-- it pays with.
CREATE TABLE korva_pec.acerto (
  id_acerto     NUMBER(10) PRIMARY KEY,
  data_acerto   DATE,
  -- The settlement's purchase order and the advances it used (the payable title's invoices tab).
  id_ordem_compra_gado NUMBER(10), valor_adiantamento NUMBER(15,2) DEFAULT 0,
  -- The ICMS paid at origin (the cattle purchase's NF-e adds it as an accessory expense item).
  valor_icms_origem NUMBER(15,2) DEFAULT 0,
  -- The settlement's FUNRURAL.
  valor_funrural NUMBER(15,2) DEFAULT 0
);

CREATE TABLE korva_pec.acerto_nota_fiscal (
  id_acerto                NUMBER(10) NOT NULL,
  sequencial_nota_entrada  NUMBER(10) NOT NULL
);

CREATE TABLE korva_pec.acerto_forma_pagamento (
  id_acerto                NUMBER(10) NOT NULL,
  sequencial_titulo_pagar  NUMBER(10) NOT NULL
);

-- ============================================================ edoc_exportacao
-- Customers' shipping-file layouts and the NF-e text-layout export.

CREATE TABLE korva_pec.nfp_ordem_compra (
  id_nota_fiscal_produtor NUMBER(10) PRIMARY KEY,
  id_ordem_compra_animal  NUMBER(10),
  id_propriedade_rural    NUMBER(10),
  numero                  NUMBER(10),
  data_emissao            DATE,
  valor_total             NUMBER(15,2),
  -- The ICMS rate of the producer invoice.
  aliquota_icms NUMBER(7,2)
);

-- The cattle species a producer invoice holds (its lines' species, each once).
CREATE TABLE korva_pec.nfp_ordem_compra_especie (
  id_nota_fiscal_produtor NUMBER(10) NOT NULL,
  id_especie_gado         NUMBER(10) NOT NULL,
  PRIMARY KEY (id_nota_fiscal_produtor, id_especie_gado)
);

CREATE TABLE korva_pec.pagamento_acerto (
  id_pagamento_acerto NUMBER(10) PRIMARY KEY,
  id_acerto           NUMBER(10) NOT NULL,
  data_vencimento     DATE,
  valor               NUMBER(15,2)
);

-- The slaughter batches a settlement settles.
CREATE TABLE korva_pec.acerto_lote_abate (
  id_acerto     NUMBER(10) NOT NULL,
  id_lote_abate NUMBER(10) NOT NULL
);

-- A company's cattle-purchase parameters: the FUNRURAL text and the individuals' rate the
-- NF-e writes with it, and per nature of operation the ICMS group whose observation the
-- purchase's NF-e carries.
CREATE TABLE korva_pec.parametros_gado (
  codigo_empresa         NUMBER(5) PRIMARY KEY,
  descricao_funrural     VARCHAR2(100),
  funrural_pessoa_fisica NUMBER(7,2),
  -- Kept from the first version, no longer read: the collection-guide setting is
  -- korva_pec.parametro_ordem_compra_gado's.
  informar_guia_recolhimento NUMBER(1) DEFAULT 0
);

-- A company's cattle purchase-order parameters. INFORMAR_GUIA_RECOLHIMENTO 1: the company keeps
-- ICMS collection guides of its purchase orders, and an entry NF-e of a settlement whose order
-- has guides is not cancelled while they exist (no row: it keeps none).
CREATE TABLE korva_pec.parametro_ordem_compra_gado (
  codigo_empresa             NUMBER(5) PRIMARY KEY,
  informar_guia_recolhimento NUMBER(1) DEFAULT 0
);

CREATE TABLE korva_pec.parametros_gado_natureza (
  codigo_empresa           NUMBER(5) NOT NULL,
  codigo_natureza_operacao NUMBER(10) NOT NULL,
  id_grupo_icms            NUMBER(10) NOT NULL
);

-- ============================================================ edoc_guia_recolhimento
-- The ICMS collection guides (GNRE/DAE) of a cattle purchase order; the document manager
-- refuses to cancel the settlement's entry NF-e while the order has any and the company's
-- parameters keep them (korva_pec.parametro_ordem_compra_gado.informar_guia_recolhimento).
CREATE TABLE korva_pec.ordem_compra_guia_rec_icms (
  id_ordem_compra_guia_rec_icms NUMBER(10) PRIMARY KEY,
  id_ordem_compra_gado          NUMBER(10) NOT NULL,
  numero_guia                   VARCHAR2(30),
  data_vencimento               DATE,
  valor                         NUMBER(15,2)
);

-- ============================================================ edoc_regeracao_itens
-- The items of a cattle-purchase entry invoice by species (its NF-e of origin FEA or FE) and by
-- description (FEM or FE), and the livestock return notes of an exit invoice with their items
-- (origin DE): what an NF-e regenerated from its origin rebuilds item by item.
CREATE TABLE korva_pec.item_especie_nota (
  id_item_especie_nota    NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada NUMBER(10) NOT NULL,
  sequencial_especie_gado NUMBER(10),
  quantidade              NUMBER(15,3),
  valor_total             NUMBER(15,2)
);
CREATE TABLE korva_pec.item_descricao_nota (
  id_item_descricao_nota  NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada NUMBER(10) NOT NULL,
  descricao               VARCHAR2(120),
  quantidade              NUMBER(15,3),
  valor_total             NUMBER(15,2)
);
CREATE TABLE korva_pec.nota_devolucao (
  id_nota_devolucao      NUMBER(10) PRIMARY KEY,
  sequencial_nota_saida  NUMBER(10) NOT NULL
);
CREATE TABLE korva_pec.item_nota_devolucao (
  id_item_nota_devolucao NUMBER(10) PRIMARY KEY,
  id_nota_devolucao      NUMBER(10) NOT NULL,
  quantidade             NUMBER(15,3),
  -- What the NF-e of the return writes of a returned livestock line: its description, unit,
  -- unit price and total, and its ICMS (with the substitution), IPI, PIS and COFINS as a
  -- sale's product line keeps them.
  descricao                  VARCHAR2(120),
  codigo_unidade_medida      VARCHAR2(6),
  valor_unitario             NUMBER(15,4),
  valor_total                NUMBER(15,2),
  situacao_tributaria        VARCHAR2(3),
  modalidade_base_icms       NUMBER(1),
  base_icms                  NUMBER(15,2),
  aliquota_icms              NUMBER(7,4),
  valor_icms                 NUMBER(15,2),
  reducao_icms               NUMBER(7,4),
  modalidade_base_icms_st    NUMBER(1),
  base_icms_st               NUMBER(15,2),
  aliquota_icms_st           NUMBER(7,4),
  valor_icms_st              NUMBER(15,2),
  situacao_tributaria_ipi    VARCHAR2(3),
  base_ipi                   NUMBER(15,2),
  aliquota_ipi               NUMBER(7,4),
  valor_ipi                  NUMBER(15,2),
  situacao_tributaria_pis    VARCHAR2(3),
  base_pis                   NUMBER(15,2),
  aliquota_pis               NUMBER(7,4),
  valor_pis                  NUMBER(15,2),
  situacao_tributaria_cofins VARCHAR2(3),
  base_cofins                NUMBER(15,2),
  aliquota_cofins            NUMBER(7,4),
  valor_cofins               NUMBER(15,2)
);
