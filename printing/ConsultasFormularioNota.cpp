/*
 * Builds the SQL texts behind the printed invoice form, its item lines and the VAT-withholding
 * receipt. The invoice statement joins an outgoing and an incoming branch with UNION ALL; both
 * start from one column template whose %NAME% marks are replaced with the expressions of the
 * branch, which keeps the two column lists equal in number and order. The item statement uses the
 * same kind of marks for expressions it repeats. Nothing is executed here: the functions return
 * text, and the caller binds :id_nota_fiscal for the invoice and its items, or
 * :ID_RELACIONAMENTO_RETENCAO_IVA for the receipt.
 */
#include "printing/ConsultasFormularioNota.h"

namespace impressao {

namespace {

// The columns both branches give after NF.*, each branch naming its own sources: N the
// outgoing or incoming invoice row, P the sales order (of the outgoing invoice, or of the
// return's occurrence bulletin), CP its order category, CL/E the recipient, T the invoice's
// carrier, NOP the nature of operation, VN the NF-e's view (the NF-e's carrier). Amounts as
// text in the layouts' formats; columns a branch has no value for come as NULL, with the
// names the stored layouts use.
QString colunasFormulario(const QString& tipo, const QString& descCategoria, const QString& entrada, const QString& saida,
                          const QString& embarque)
{
    // Only five marks are filled in here; the rest, such as %BASE% or %TRANSP%, are left for
    // SqlNotaFiscalFormulario(). The recipient's number gets a dash before its last character:
    // 800123456 becomes 80012345-6. CONDICAO_VENDA goes by the longest instalment: 0 days, or no
    // instalments, gives CONTADO, while 0 and 30 days give CREDITO. Without a protocol number NVL2
    // drops the date as well, so the column stays NULL instead of showing a lone dash. In the
    // formats, D is the session's decimal character and the 0 before it keeps a leading zero, so
    // 0.5 prints as 0,50 or 0.50.
    return QStringLiteral(
               "SELECT NF.*, 0 SEL,\n"
               "  SUBSTR(KORVA.SO_NUMERO(E.CPF_CNPJ), 1, LENGTH(KORVA.SO_NUMERO(E.CPF_CNPJ)) - 1) || '-' ||\n"
               "  SUBSTR(KORVA.SO_NUMERO(E.CPF_CNPJ), -1) CNPJ_CPF_DEST, E.NOME NOME_DESTINATARIO,\n"
               "  E.CIDADE MUNICIPIO_DEST, E.ENDERECO || ', ' || E.NUMERO ENDERECO_DEST,\n"
               "  TO_CHAR(N.TOTAL_PRODUTOS, 'FM999999990D00') TOTAL_PRODUTOS,\n"
               "  TO_CHAR(%BASE%, 'FM999999990D00') BASE_CALCULO_ICMS,\n"
               "  TO_CHAR(%ICMS%, 'FM999999990D00') VALOR_ICMS,\n"
               "  TO_CHAR(N.FRETE, 'FM999999990D00') VALOR_FRETE, TO_CHAR(N.DESPESAS_ACESSORIAS, 'FM999999990D00') DESPESAS_ACESSORIAS,\n"
               "  TO_CHAR(0, 'FM999999990D00') VALOR_SEGURO, NULL TRANSP_ALIQUOTA_ICMS_RETENCAO, NULL TRANSP_BASE_ICMS_RETENCAO,\n"
               "  NULL TRANSP_VALOR_ICMS_RETENCAO, TO_CHAR(N.PESO_BRUTO, 'FM999990D00') PESO_BRUTO,\n"
               "  TO_CHAR(N.PESO_LIQUIDO, 'FM999990D00') PESO_LIQUIDO, EMP.CGC CNPJ_EMIT, '%TIPO%' TIPO,\n"
               "  SUBSTR(KORVA_NFE.DESCRICAO_SITUACAO(NF.SITUACAO), 1, 100) SITUACAO_NOTA,\n"
               "  SUBSTR(KORVA_NFE.DESCRICAO_FORMA_EMISSAO(NF.FORMA_EMISSAO), 1, 100) MODO,\n"
               "  NF.NUMERO_PROTOCOLO || NVL2(NF.NUMERO_PROTOCOLO, ' - ' || TO_CHAR(NF.DATA_AUTORIZACAO, 'dd/mm/yyyy HH24:MI:SS'), NULL) PROTOCOLO,\n"
               "  NF.PROTOCOLO_CANCELAMENTO || NVL2(NF.PROTOCOLO_CANCELAMENTO, ' - ' || TO_CHAR(NF.DATA_CANCELAMENTO, 'dd/mm/yyyy HH24:MI:SS'), NULL)"
               " PROTOCOLO_CANCELAMENTO,\n"
               "  CP.ID_LAYOUT_NOTA_FISCAL, %DESC_CATEGORIA% DESC_CATEGORIA,\n"
               "  CPG.DESCRICAO FORMA_PAGAMENTO,\n"
               "  CASE WHEN CPG.ID_CONDICAO_PAGAMENTO IS NOT NULL AND NVL((SELECT MAX(PC.QUANTIDADE_DIAS) FROM KORVA_VEN.PARCELA_CONDICAO PC\n"
               "    WHERE PC.ID_CONDICAO_PAGAMENTO = CPG.ID_CONDICAO_PAGAMENTO), 0) = 0 THEN 'CONTADO' ELSE 'CREDITO' END CONDICAO_VENDA,\n"
               "  CPG.ID_CONDICAO_PAGAMENTO SEQUENCIAL_CONDICAO_PAGAMENTO,\n"
               "  (SELECT MAX(PC.QUANTIDADE_DIAS) FROM KORVA_VEN.PARCELA_CONDICAO PC WHERE PC.ID_CONDICAO_PAGAMENTO = CPG.ID_CONDICAO_PAGAMENTO) PRAZO,\n"
               "  KORVA.EXTENSO_ESPANHOL(NF.VALOR_TOTAL) VALOR_TOTAL_EXTENSO,\n"
               "  (SELECT NVL(SUM(IT.VALOR_ICMS), 0) FROM KORVA_NFE.ITEM_NOTA IT WHERE IT.ID_NOTA_FISCAL = NF.ID_NOTA_FISCAL AND IT.ALIQUOTA_ICMS = 5)"
               " VALOR_IVA_5,\n"
               "  (SELECT NVL(SUM(IT.VALOR_ICMS), 0) FROM KORVA_NFE.ITEM_NOTA IT WHERE IT.ID_NOTA_FISCAL = NF.ID_NOTA_FISCAL AND IT.ALIQUOTA_ICMS = 10)"
               " VALOR_IVA_10,\n"
               "  (SELECT NVL(SUM(IT.VALOR_ICMS), 0) FROM KORVA_NFE.ITEM_NOTA IT WHERE IT.ID_NOTA_FISCAL = NF.ID_NOTA_FISCAL\n"
               "    AND IT.ALIQUOTA_ICMS IN (5, 10)) VALOR_IVA,\n"
               "  %DATA_ROMANEIO% DATA_SAIDA_ROMANEIO,\n"
               "  %MARCA_VEICULO% DESC_MARCA_VEICULO, %TRANSP%.RAZAO_SOCIAL RAZAO_SOCIAL_TRANSP, %TRANSP%.CGC CNPJ_TRANSP, %MOTORISTA% NOME_MOTORISTA,\n"
               "  %RG_MOTORISTA% RG_MOTORISTA, %ENDERECO_MOTORISTA% ENDERECO_MOTORISTA, %PONTO_PARTIDA% PONTO_PARTIDA, %PONTO_CHEGADA% PONTO_CHEGADA,\n"
               "  'EMBARQUE No.: ' || %EMBARQUE% || ' Pedido: ' || P.NUMERO_PEDIDO || ' NF: ' || NF.NUMERO_DOCUMENTO RODAPE,\n"
               "  KORVA.EXTENSO_INGLES(NF.VALOR_TOTAL) VALOR_TOTAL_EXTENSO_INGLES,\n"
               "  TO_CHAR(N.VALOR_TOTAL - NVL(OV.VALOR_ADIANTAMENTO, 0), 'FM999999990D00') VALOR_LIQUIDO,\n"
               "  OV.NUMERO_REFERENCIA_FRIGORIFICO, OV.DESCRICAO DESC_ORDEM_VENDA,\n"
               "  OV.VALOR_ADIANTAMENTO, OV.NOME_NAVIO, OV.CODIGO_INCOTERMS, OV.DESC_INCOTERMS, OV.NUMERO_CONTAINER,\n"
               "  (SELECT MIN(INV.NUMERO_INVOICE) FROM KORVA_VEN.INVOICE INV WHERE INV.ID_ORDEM_VENDA = OV.ID_ORDEM_VENDA) NUMERO_INVOICE,\n"
               "  N.OBSERVACOES_CORPO, NOP.NOME NATUREZA_OPERACAO,\n"
               "  SUBSTR(KORVA.SO_NUMERO(NOP.CFOP), 1, 4) CODIGO_NATUREZA_OPERACAO, NOP.NOME DESC_NATUREZA_OPERACAO,\n"
               "  TO_CHAR(SYSDATE, 'HH24:MI:SS') HORA_EMISSAO, VN.XENDER_TRANS, VN.XMUN_TRANS, VN.UF UF_TRANS,\n"
               "  VN.IE_TRANS, VN.CNPJ_TRANS CPF_CNPJ_TRANS, %ENTRADA% ENTRADA, %SAIDA% SAIDA\n")
        .replace(QStringLiteral("%TIPO%"), tipo)
        .replace(QStringLiteral("%DESC_CATEGORIA%"), descCategoria)
        .replace(QStringLiteral("%ENTRADA%"), entrada)
        .replace(QStringLiteral("%SAIDA%"), saida)
        .replace(QStringLiteral("%EMBARQUE%"), embarque);
}

} // namespace

// Two branches by the NF-e's TIPO_DOCUMENTO. Outgoing (1): the outgoing invoice
// (korva_mat.nota_saida) the NF-e was made from, its sales order and the order's category,
// whose ID_LAYOUT_NOTA_FISCAL names the form layout; the romaneio it was loaded on, with its
// exit date, carrier, driver, vehicle brand and departure and arrival points. Incoming
// (0): the incoming invoice the company issues an NF-e for (a return), its category's name
// from korva_mat.categoria_nota_entrada, and the order and order category of the return's
// occurrence bulletin (the first one when the invoice has several).
QString SqlNotaFiscalFormulario()
{
    // The outgoing branch comes first in the UNION ALL, so its column names are the ones the whole
    // result carries. The carrier marks are replaced together with their column, because each
    // column needs an NVL of its own around two aliases; replacing the bare %TRANSP% could put in
    // just one alias. TR, R, M and MV exist only in this branch's FROM. The shipment number goes
    // into the footer: romaneio 77, order 1234 and invoice 500 give "EMBARQUE No.: 77 Pedido: 1234
    // NF: 500". Oracle joins a NULL as empty text, so a missing number leaves a gap, not a NULL
    // footer.
    QString saida = colunasFormulario(QStringLiteral("Saída"), QStringLiteral("CP.DESCRICAO"), QStringLiteral("NULL"),
                                      QStringLiteral("'X'"), QStringLiteral("N.SEQUENCIAL_ROMANEIO"));
    // The load's carrier and driver when the invoice went on a romaneio, else the invoice's carrier.
    saida.replace(QStringLiteral("%TRANSP%.RAZAO_SOCIAL"), QStringLiteral("NVL(TR.RAZAO_SOCIAL, T.RAZAO_SOCIAL)"))
        .replace(QStringLiteral("%TRANSP%.CGC"), QStringLiteral("NVL(TR.CGC, T.CGC)"))
        .replace(QStringLiteral("%MOTORISTA%"), QStringLiteral("M.NOME"))
        .replace(QStringLiteral("%RG_MOTORISTA%"), QStringLiteral("M.RG"))
        .replace(QStringLiteral("%ENDERECO_MOTORISTA%"), QStringLiteral("M.ENDERECO"))
        .replace(QStringLiteral("%BASE%"), QStringLiteral("NF.BASE_ICMS"))
        .replace(QStringLiteral("%ICMS%"), QStringLiteral("NF.VALOR_ICMS"))
        .replace(QStringLiteral("%DATA_ROMANEIO%"), QStringLiteral("R.DATA_ROMANEIO"))
        .replace(QStringLiteral("%MARCA_VEICULO%"), QStringLiteral("MV.DESCRICAO"))
        .replace(QStringLiteral("%PONTO_PARTIDA%"), QStringLiteral("R.PONTO_PARTIDA"))
        .replace(QStringLiteral("%PONTO_CHEGADA%"), QStringLiteral("R.PONTO_CHEGADA"))
        .replace(QStringLiteral("N.OBSERVACOES_CORPO"), QStringLiteral("N.OBSERVACOES_CORPO OBSERVACOES_CORPO"));
    // The incoming branch sets ENTRADA to 'X' and leaves SAIDA NULL, the reverse of the outgoing
    // one. DESC_CATEGORIA is taken from the incoming invoice's own category, CAT, whereas
    // ID_LAYOUT_NOTA_FISCAL still comes from CP in the shared template, that is from the order
    // behind the return; it is NULL when no bulletin leads to an order. The NULL shipment leaves
    // the number in the footer blank, while order and invoice number still follow.
    QString entrada = colunasFormulario(QStringLiteral("Entrada"), QStringLiteral("CAT.NOME_CATEGORIA"), QStringLiteral("'X'"),
                                        QStringLiteral("NULL"), QStringLiteral("NULL"));
    // Here N is NOTA_ENTRADA, so %TRANSP% can simply become T, the tax base and value come from
    // functions called with the entry's key, and the notes are read from OBSERVACOES and renamed
    // to match the other branch. The empty date is cast so that the column is a date in this
    // branch too, as UNION ALL pairs columns by position. A mark added to the template needs a
    // replacement in both chains: one left over would reach Oracle as %NAME%, which it cannot
    // parse.
    entrada.replace(QStringLiteral("%TRANSP%"), QStringLiteral("T"))
        .replace(QStringLiteral("%MOTORISTA%"), QStringLiteral("NULL"))
        .replace(QStringLiteral("%RG_MOTORISTA%"), QStringLiteral("NULL"))
        .replace(QStringLiteral("%ENDERECO_MOTORISTA%"), QStringLiteral("NULL"))
        .replace(QStringLiteral("%BASE%"), QStringLiteral("KORVA_MAT.F_BASE_ICMS(N.SEQUENCIAL_NOTA_ENTRADA)"))
        .replace(QStringLiteral("%ICMS%"), QStringLiteral("KORVA_MAT.F_VALOR_ICMS(N.SEQUENCIAL_NOTA_ENTRADA)"))
        .replace(QStringLiteral("%DATA_ROMANEIO%"), QStringLiteral("CAST(NULL AS DATE)"))
        .replace(QStringLiteral("%MARCA_VEICULO%"), QStringLiteral("NULL"))
        .replace(QStringLiteral("%PONTO_PARTIDA%"), QStringLiteral("NULL"))
        .replace(QStringLiteral("%PONTO_CHEGADA%"), QStringLiteral("NULL"))
        .replace(QStringLiteral("N.OBSERVACOES_CORPO"), QStringLiteral("N.OBSERVACOES OBSERVACOES_CORPO"));
    // SEQUENCIAL_NOTA points to NOTA_SAIDA or NOTA_ENTRADA depending on TIPO_DOCUMENTO, so each
    // branch must test the type; otherwise a number present in both tables would also bring in an
    // unrelated invoice. An NF-e has one type, hence at most one branch yields rows. The invoice,
    // its company and, for entries, the category are inner joins: without them no row comes back.
    // The others are outer joins and leave NULLs. BO reduces the bulletins to one row for each
    // entry: orders 310, 305 and 320 give 305, where a direct join would print the invoice three
    // times.
    return saida
        + QStringLiteral(
              "FROM KORVA_NFE.NOTA_FISCAL NF\n"
              "  LEFT JOIN KORVA_NFE.VW_NFE_CONFERENCIA VN ON VN.ID_NOTA_FISCAL = NF.ID_NOTA_FISCAL\n"
              "  JOIN KORVA_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = NF.SEQUENCIAL_NOTA\n"
              "  JOIN KORVA_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"
              "  LEFT JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO\n"
              "  LEFT JOIN KORVA_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO\n"
              "  LEFT JOIN KORVA_VEN.CONDICAO_PAGAMENTO CPG ON CPG.ID_CONDICAO_PAGAMENTO = P.ID_CONDICAO_PAGAMENTO\n"
              "  LEFT JOIN KORVA_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = P.ID_ORDEM_VENDA\n"
              "  LEFT JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = N.CODIGO_CLIENTE\n"
              "  LEFT JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = CL.ID_ENTIDADE\n"
              "  LEFT JOIN KORVA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = N.SEQUENCIAL_TRANSPORTADORA\n"
              "  LEFT JOIN KORVA_MAT.NATUREZA_OPERACAO NOP ON NOP.CODIGO_NATUREZA_OPERACAO = N.CODIGO_NATUREZA_OPERACAO\n"
              "  LEFT JOIN KORVA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = N.SEQUENCIAL_ROMANEIO\n"
              "  LEFT JOIN KORVA_VEN.TRANSPORTADORA TR ON TR.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA\n"
              "  LEFT JOIN KORVA_VEN.MOTORISTA M ON M.CODIGO_MOTORISTA = R.CODIGO_MOTORISTA\n"
              "  LEFT JOIN KORVA_VEN.MARCA_VEICULO MV ON MV.ID_MARCA_VEICULO = R.ID_MARCA_VEICULO\n"
              "WHERE NF.ID_NOTA_FISCAL = :id_nota_fiscal AND NF.TIPO_DOCUMENTO = 1\n"
              "UNION ALL\n")
        + entrada
        + QStringLiteral(
              "FROM KORVA_NFE.NOTA_FISCAL NF\n"
              "  LEFT JOIN KORVA_NFE.VW_NFE_CONFERENCIA VN ON VN.ID_NOTA_FISCAL = NF.ID_NOTA_FISCAL\n"
              "  JOIN KORVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = NF.SEQUENCIAL_NOTA\n"
              "  JOIN KORVA_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"
              "  JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA CAT ON CAT.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA\n"
              "  LEFT JOIN (SELECT B.SEQUENCIAL_NOTA_ENTRADA, MIN(B.SEQUENCIAL_PEDIDO) SEQUENCIAL_PEDIDO\n"
              "               FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B GROUP BY B.SEQUENCIAL_NOTA_ENTRADA) BO\n"
              "    ON BO.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA\n"
              "  LEFT JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = BO.SEQUENCIAL_PEDIDO\n"
              "  LEFT JOIN KORVA_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO\n"
              "  LEFT JOIN KORVA_VEN.CONDICAO_PAGAMENTO CPG ON CPG.ID_CONDICAO_PAGAMENTO = P.ID_CONDICAO_PAGAMENTO\n"
              "  LEFT JOIN KORVA_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = P.ID_ORDEM_VENDA\n"
              "  LEFT JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = N.CODIGO_CLIENTE\n"
              "  LEFT JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = CL.ID_ENTIDADE\n"
              "  LEFT JOIN KORVA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = N.SEQUENCIAL_TRANSPORTADORA\n"
              "  LEFT JOIN KORVA_MAT.NATUREZA_OPERACAO NOP\n"
              "    ON NOP.CODIGO_NATUREZA_OPERACAO = KORVA_MAT.NATUREZA_DEVOLUCAO(N.SEQUENCIAL_NOTA_ENTRADA)\n"
              "WHERE NF.ID_NOTA_FISCAL = :id_nota_fiscal AND NF.TIPO_DOCUMENTO = 0");
}

// The items with the VAT bases by rate (exempt, 5 % and 10 %: the item's total at that ICMS
// rate) and their totals over the invoice.
QString SqlItemNotaFormulario()
{
    // The marks keep the quantity and weight rules in one place for the columns, the description
    // and the totals. A KG item of 125.5 whose outgoing row has 10 units gives quantity 10, weight
    // 125.5 and "10 UNID. ... 125,5 KG."; without an outgoing row both are 125.5. Another unit
    // without an outgoing row has no weight, and the description ends before the KG part. OVER ()
    // repeats the invoice totals on each row without merging items: 100 at 5 % and 40 exempt show
    // both totals on both rows. A missing rate counts as exempt, and LPAD turns '20' into '020'.
    return QStringLiteral(
        "SELECT I.CODIGO_PRODUTO, %QUANTIDADE% QUANTIDADE, %PESO% PESO, I.QUANTIDADE_TRIBUTAVEL QUANTIDADECOMERCIAL, I.DESCRICAO,\n"
        "  TO_CHAR(I.VALOR_UNITARIO, 'FM999990D00') VALOR_UNITARIO,\n"
        "  CASE WHEN NVL(I.ALIQUOTA_ICMS, 0) = 0 THEN I.VALOR_TOTAL ELSE 0 END BASE_IVA_ISENTAS,\n"
        "  CASE WHEN I.ALIQUOTA_ICMS = 5 THEN I.VALOR_TOTAL ELSE 0 END BASE_IVA_5,\n"
        "  CASE WHEN I.ALIQUOTA_ICMS = 10 THEN I.VALOR_TOTAL ELSE 0 END BASE_IVA_10,\n"
        "  SUM(CASE WHEN NVL(I.ALIQUOTA_ICMS, 0) = 0 THEN I.VALOR_TOTAL ELSE 0 END) OVER () TOTAL_IVA_ISENTAS,\n"
        "  SUM(CASE WHEN I.ALIQUOTA_ICMS = 5 THEN I.VALOR_TOTAL ELSE 0 END) OVER () TOTAL_IVA_5,\n"
        "  SUM(CASE WHEN I.ALIQUOTA_ICMS = 10 THEN I.VALOR_TOTAL ELSE 0 END) OVER () TOTAL_IVA_10,\n"
        "  %QUANTIDADE% || ' UNID. ' || I.DESCRICAO || CASE WHEN %PESO% IS NULL THEN '' ELSE ' ' || REPLACE(TO_CHAR(%PESO%), '.', ',') || ' KG.' END DESC_ITEM,\n"
        "  I.UNIDADE UNIDADE_MEDIDA,\n"
        "  TO_CHAR(I.VALOR_TOTAL, 'FM999990D00000') TOTAL_ITEM, I.NCM CLASSIFICACAO_FISCAL,\n"
        "  LPAD(NVL(I.CST_ICMS, '0'), 3, '0') SITUACAO_TRIBUTARIA, TO_CHAR(I.VALOR_TOTAL, 'FM999990D00000') VALOR_TOTAL_ITEM,\n"
        "  SUM(%QUANTIDADE%) OVER () QUANTIDADE_TOTAL, SUM(%PESO%) OVER () PESO_TOTAL\n"
        "FROM KORVA_NFE.ITEM_NOTA I\n"
        "  LEFT JOIN KORVA_VEN.ITEM_SAIDA_PRODUTO ISP ON ISP.ID_ITEM_SAIDA_PRODUTO = I.ID_ITEM_SAIDA_PRODUTO\n"
        "WHERE I.ID_NOTA_FISCAL = :id_nota_fiscal\n"
        "ORDER BY I.NUMERO_ITEM")
        // An item sold by the kilo is quantified by its weight: its units are the outgoing
        // row's quantity and its weight the NF-e's quantity; any other item keeps the NF-e's
        // quantity and takes the outgoing row's weight.
        .replace(QStringLiteral("%QUANTIDADE%"),
                 QStringLiteral("CASE WHEN UPPER(I.UNIDADE) = 'KG' AND ISP.ID_ITEM_SAIDA_PRODUTO IS NOT NULL THEN ISP.QUANTIDADE"
                                " ELSE I.QUANTIDADE END"))
        .replace(QStringLiteral("%PESO%"),
                 QStringLiteral("CASE WHEN UPPER(I.UNIDADE) = 'KG' THEN I.QUANTIDADE ELSE ISP.PESO END"));
}

// One VAT-withholding receipt with its supplier, the titles it covers, the amounts and
// withheld values, the withheld total in Spanish words and the company's receipt
// parameters (stamp, validity, establishment and point of issue).
QString SqlComprovanteRetencaoFormulario()
{
    // NVL lets a receipt with one rate only have a total: 1500 withheld at 5 % and nothing at 10 %
    // gives 1500, where a plain sum would be NULL. The same sum stands again inside
    // EXTENSO_ESPANHOL, so figures and words agree only if both are changed together. Supplier and
    // company must exist or no row comes back, while a company without receipt parameters still
    // gets its row, with stamp, validity and issue point NULL. The parameters are joined by
    // company alone, so the statement counts on one parameter row for each company; a second would
    // repeat the receipt.
    return QStringLiteral(
        "SELECT C.*, F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR, F.CGC RUC_FORNECEDOR,\n"
        "  KORVA_FIS.PKG_COMPROVANTE_RETENCAO_IVA.RETORNA_TITULOS_COMPROVANTE(C.ID_RELACIONAMENTO_RETENCAO_IVA) TITULOS,\n"
        "  NVL(C.VALOR_RETIDO_5, 0) + NVL(C.VALOR_RETIDO_10, 0) VALOR_TOTAL_RETIDO,\n"
        "  KORVA.EXTENSO_ESPANHOL(NVL(C.VALOR_RETIDO_5, 0) + NVL(C.VALOR_RETIDO_10, 0)) VALOR_TOTAL_EXTENSO,\n"
        "  EMP.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, EMP.CGC RUC_EMPRESA, P.NUMERO_TIMBRADO, P.INICIO_VIGENCIA,\n"
        "  P.FIM_VIGENCIA, P.ESTABELECIMENTO, P.PONTO_EXPEDICAO\n"
        "FROM KORVA_FIS.COMPROVANTE_RETENCAO_IVA C\n"
        "  JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = C.CODIGO_FORNECEDOR\n"
        "  JOIN KORVA_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
        "  LEFT JOIN KORVA_FIS.PARAMETRO_COMPROVANTE_RETENCAO P ON P.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
        "WHERE C.ID_RELACIONAMENTO_RETENCAO_IVA = :ID_RELACIONAMENTO_RETENCAO_IVA");
}

} // namespace impressao
