-- The tax rows of an incoming invoice and what the editor's taxes and invoices tabs read:
-- the rows' own columns (origin 'A' built from the items, 'M' typed by the user), the tax
-- kinds' entry and withholding settings, kinds allowed per country and per category,
-- withholding codes, title parameters, default observation texts, the links of an
-- invoice to sales-side invoices, and the item columns the invoice shares write.

-- ---------------------------------------------------------------- tax rows
-- CODIGO_TIPO_TRIBUTACAO: 1 taxed, 2 exempt, 3 other, 4 difference, 5 substitution.
-- ORIGEM 'A': rebuilt from the items by korva_mat.pkg_tributacao_entrada; 'M': typed.
-- DESTACADO 0: a tax withheld at source; LIBERADO_IMPOSTO_CREDITADO 1: value typed by hand.
ALTER TABLE korva_mat.tributacao_entrada ADD (
  codigo_tipo_tributacao       NUMBER(2) DEFAULT 1,
  codigo_natureza_operacao     NUMBER(10),
  base_calculo                 NUMBER(15,2) DEFAULT 0,
  aliquota                     NUMBER(11,4) DEFAULT 0,
  reducao_base_icms            NUMBER(7,4) DEFAULT 0,
  imposto_calculado            NUMBER(15,2) DEFAULT 0,
  id_tributacao_base           NUMBER(10),
  aliquota_icms_corresp        NUMBER(7,4),
  observacoes                  VARCHAR2(4000),
  origem                       VARCHAR2(1) DEFAULT 'A',
  destacado                    NUMBER(1) DEFAULT 1,
  id_tipo_retencao_irrf        NUMBER(10),
  liberado_imposto_creditado   NUMBER(1) DEFAULT 0,
  diferencial_aliquota         NUMBER(7,4));
CREATE SEQUENCE korva_mat.sq_tributacao_entrada START WITH 1000;

-- Withholding codes (income tax and the like) and the ones each tax kind may use.
CREATE TABLE korva_fis.tipo_retencao_irrf (
  id_tipo_retencao_irrf NUMBER(10) PRIMARY KEY,
  codigo_retencao       NUMBER(10) NOT NULL,
  descricao             VARCHAR2(200) NOT NULL
);
CREATE TABLE korva_fis.tipo_imposto_ret_permitido (
  codigo_tipo_imposto   NUMBER(5) NOT NULL,
  id_tipo_retencao_irrf NUMBER(10) NOT NULL,
  PRIMARY KEY (codigo_tipo_imposto, id_tipo_retencao_irrf)
);

-- Texts of the taxation types, as the grids show them.
CREATE VIEW korva_mat.v_tributacao_entrada AS
SELECT t.*,
       n.descricao descricao_natureza_operacao,
       CASE t.codigo_tipo_tributacao WHEN 1 THEN 'Tributado' WHEN 2 THEN 'Isentas' WHEN 3 THEN 'Outras'
            WHEN 4 THEN 'Diferença' WHEN 5 THEN 'Substituição Tributária' END tributacao,
       r.codigo_retencao, r.descricao descricao_codigo_retencao
  FROM korva_mat.tributacao_entrada t
  LEFT JOIN korva_mat.natureza_operacao n ON n.codigo_natureza_operacao = t.codigo_natureza_operacao
  LEFT JOIN korva_fis.tipo_retencao_irrf r ON r.id_tipo_retencao_irrf = t.id_tipo_retencao_irrf;

-- Default observation of a tax row by operation nature, tax kind, taxation type and,
-- when given, company (the table's rates are in tributacao_item.sql).
ALTER TABLE korva_mat.observacao_imposto ADD (codigo_tipo_tributacao NUMBER(2), observacao VARCHAR2(4000));

-- ---------------------------------------------------------------- tax kinds
-- (ENTRADA, PERMITIR_TODAS_CATEGORIAS and the categories of a kind are in
-- tributacao_item.sql.) BASE_CALCULO_CUMULATIVA 1: the base may pass the invoice total;
-- INCLUIR_DIRF 1: asks for the withholding code; TIPO_ALIQUOTA_IMP_RETENCAO 'F': the rate
-- is ALIQUOTA_FIXA_IMP_RETENCAO.
ALTER TABLE korva_fis.tipo_imposto ADD (
  base_calculo_cumulativa     NUMBER(1) DEFAULT 0,
  incluir_dirf                NUMBER(1) DEFAULT 0,
  tipo_aliquota_imp_retencao  VARCHAR2(1),
  aliquota_fixa_imp_retencao  NUMBER(7,4));
CREATE TABLE korva_fis.pais_tipo_imposto (
  codigo_pais          NUMBER(5) NOT NULL,
  codigo_tipo_imposto  NUMBER(5) NOT NULL,
  PRIMARY KEY (codigo_pais, codigo_tipo_imposto)
);
-- Title parameters of a withheld tax per company (a row: titles can be generated).
CREATE TABLE korva_fis.tipo_imposto_titulo (
  codigo_tipo_imposto  NUMBER(5) NOT NULL,
  codigo_empresa       NUMBER(5) NOT NULL,
  codigo_fornecedor    NUMBER(10),
  dias_vencimento      NUMBER(5),
  PRIMARY KEY (codigo_tipo_imposto, codigo_empresa)
);

-- ---------------------------------------------------------------- item shares and weights
-- ACRESCIMO_NOTA: the item's share of the invoice's accessory expenses.
ALTER TABLE korva_mat.item_entrada ADD (acrescimo_nota NUMBER(15,2) DEFAULT 0);
-- The product's APURACAO_QUANTIDADE_EXPEDIDA (1: its stock quantity already is its weight)
-- comes from reclassificacao.sql, its net weight and packaging from conectores.sql.
-- 1: the DIFAL payable titles of an invoice go with its last item.
ALTER TABLE korva_mat.parametro_materiais ADD (gerar_titulo_pagar_difal NUMBER(1) DEFAULT 0);

-- What an item carries besides its row (deleted with it): the import additions, assets and
-- asset locations of item_entrada_bem_lote.sql, and the physical-reception adjustments of its
-- material in the invoice.
CREATE TABLE korva_mat.conta_corrente_estoque_ajuste (
  id_conta_corrente_estoque_ajuste NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada  NUMBER(10) NOT NULL,
  codigo_material          NUMBER(10) NOT NULL,
  quantidade               NUMBER(15,4)
);

-- ---------------------------------------------------------------- invoices tab
-- Sales orders and their invoices, to which an incoming invoice gives expense shares.
CREATE TABLE korva_ven.ordem_venda (
  id_ordem_venda  NUMBER(10) PRIMARY KEY,
  descricao       VARCHAR2(200)
);
CREATE TABLE korva_ven.invoice (
  id_invoice      NUMBER(10) PRIMARY KEY,
  numero_invoice  VARCHAR2(30) NOT NULL,
  id_ordem_venda  NUMBER(10)
);
CREATE TABLE korva_mat.nota_entrada_invoice (
  id_nota_entrada_invoice  NUMBER(10) PRIMARY KEY,
  sequencial_nota_entrada  NUMBER(10) NOT NULL,
  id_invoice               NUMBER(10),
  valor                    NUMBER(15,2)
);
CREATE INDEX korva_mat.ix_nota_entrada_invoice_nota ON korva_mat.nota_entrada_invoice (sequencial_nota_entrada);
CREATE SEQUENCE korva_mat.sq_nota_entrada_invoice;

-- The stock quantity an item's checks settle before the item is written, and the DIEF
-- operation of its CFOP.
ALTER TABLE korva_mat.item_entrada ADD (quantidade NUMBER(15,4), operacao_st_dief VARCHAR2(10));

-- The aggregate asset and the import document the checks before an item's save read are the
-- item columns of item_entrada_bem_lote.sql.

-- Return reasons of the occurrence bulletins (QUEBRA_PESO 1: a weight loss) and the
-- bulletins' returned products.
CREATE TABLE korva_ven.motivo_devolucao_venda (
  id_motivo_devolucao_venda  NUMBER(10) PRIMARY KEY,
  descricao                  VARCHAR2(100),
  quebra_peso                NUMBER(1) DEFAULT 0
);
CREATE TABLE korva_ven.boletim_ocorrencia_dev_item (
  id_boletim_ocorrencia_dev_item NUMBER(10) PRIMARY KEY,
  id_boletim_ocorrencia_dev      NUMBER(10) NOT NULL,
  sequencial_produto             NUMBER(10) NOT NULL,
  id_motivo_devolucao_venda      NUMBER(10)
);
