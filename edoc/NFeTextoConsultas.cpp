// The statements of the NF-e text-layout export, one set per document type: every column
// is a field of the records, already written as the layout wants it (texts, a blank for a
// missing value, money with two decimals and a point, dates year-month-day).
#include "edoc/NFeTextoConsultas.h"

namespace edoc {

namespace {

// Wraps a number expression so that it comes out as text with two decimals and a fixed point: the
// "." of the format doesn't follow the session's decimal separator, as D would. Null counts as
// zero, so null gives "0.00" and 1234.5 gives "1234.50". FM drops the padding, and TO_CHAR rounds
// to the decimals of the format. A subquery may be passed as long as it brings its own brackets.
QString dinheiro(const QString& e)
{
    return QStringLiteral("TO_CHAR(NVL(%1, 0), 'FM999999999999990.00')").arg(e);
}

QString taxa(const QString& e)
{
    return QStringLiteral("TO_CHAR(NVL(%1, 0), 'FM99990.00')").arg(e);
}

// Four decimals for quantities and unit prices: 12.5 gives "12.5000". The extra places matter for
// small prices, since 0.0375 would be printed as 0.04 by dinheiro.
QString quatro(const QString& e)
{
    return QStringLiteral("TO_CHAR(NVL(%1, 0), 'FM9999999999990.0000')").arg(e);
}

// The digits of a telephone, 10 or 11 of them; a longer number keeps its last 11 (the
// country prefix dropped).
QString fone(const QString& e)
{
    const QString d = QStringLiteral("KORVA.SO_NUMERO(%1)").arg(e);
    // With the country prefix, 5511000000000 has 13 digits, so SUBSTR starts at 13 - 10 = 3 and
    // leaves 11000000000. Up to 11 digits pass unchanged. A null number makes the length test
    // neither true nor false, falls to ELSE and ends as a blank through NVL.
    return QStringLiteral("NVL(CASE WHEN LENGTH(%1) > 11 THEN SUBSTR(%1, LENGTH(%1) - 10) ELSE %1 END, ' ')").arg(d);
}

// A tax situation code: the stored one padded to three, its last two.
QString cst(const QString& e, const char* padrao)
{
    // "40" is padded to "040" and gives "40"; "140" also gives "40", its first digit being
    // dropped. A null code takes padrao, so a default of "040" ends as "40" as well. The result is
    // two-character text, which the CASE expressions and the tests in itens compare with.
    return QStringLiteral("SUBSTR(LPAD(NVL(%1, '%2'), 3, '0'), 2, 2)").arg(e, QString::fromLatin1(padrao));
}

// Picks the two digits that itens in NFeTexto.cpp puts after Q or S: code 01 gives Q02, 03 gives
// Q03, 99 gives Q05 and the others Q04. The comparison is with two-character text, so c must be a
// result of cst() or a literal of that form. A code for which itens has no group, such as 49, also
// gets 04 here, but itens refuses it before the tag is used.
QString tagPisCofins(const QString& c)
{
    return QStringLiteral("CASE WHEN %1 IN ('01', '02') THEN '02' WHEN %1 = '03' THEN '03' WHEN %1 = '99' THEN '05' ELSE '04' END").arg(c);
}

// The highest operation code (CFOP digits) among the invoice's tax lines: the item CFOP of a
// return to a supplier and of a cattle purchase.
// A return to a supplier's items: its returned livestock lines, then its material lines (the
// invoice's product lines), each with the columns the item statement reads.
QString itensDevolucaoFornecedor()
{
    // Two sources under one set of columns. The union takes its names from the first SELECT, so
    // both lists must keep the same order, and the typed nulls give the livestock lines the
    // product columns they lack. GRUPO puts livestock before products and ORDEM keeps the order
    // inside each group. For livestock the quantity also serves as PESO, because the item's
    // quantity expression reads PESO when the unit is KG.
    return QStringLiteral(
        "SELECT 1 GRUPO, IND.ID_ITEM_NOTA_DEVOLUCAO ORDEM, ND.SEQUENCIAL_NOTA_SAIDA, CAST(NULL AS NUMBER(10)) SEQUENCIAL_PRODUTO,"
        " CAST(NULL AS NUMBER(10)) CODIGO_NATUREZA_OPERACAO, IND.DESCRICAO, IND.CODIGO_UNIDADE_MEDIDA, IND.QUANTIDADE, IND.QUANTIDADE PESO, IND.VALOR_UNITARIO, IND.VALOR_TOTAL, IND.SITUACAO_TRIBUTARIA, IND.MODALIDADE_BASE_ICMS, IND.BASE_ICMS, IND.ALIQUOTA_ICMS, IND.VALOR_ICMS, IND.REDUCAO_ICMS, IND.MODALIDADE_BASE_ICMS_ST, IND.BASE_ICMS_ST, IND.ALIQUOTA_ICMS_ST, IND.VALOR_ICMS_ST, IND.SITUACAO_TRIBUTARIA_IPI, IND.BASE_IPI, IND.ALIQUOTA_IPI, IND.VALOR_IPI, IND.SITUACAO_TRIBUTARIA_PIS, IND.BASE_PIS, IND.ALIQUOTA_PIS, IND.VALOR_PIS, IND.SITUACAO_TRIBUTARIA_COFINS, IND.BASE_COFINS, IND.ALIQUOTA_COFINS, IND.VALOR_COFINS"
        " FROM korva_pec.item_nota_devolucao IND JOIN korva_pec.nota_devolucao ND ON ND.ID_NOTA_DEVOLUCAO = IND.ID_NOTA_DEVOLUCAO"
        " WHERE ND.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA"
        " UNION ALL SELECT 2 GRUPO, IS2.ID_ITEM_SAIDA_PRODUTO ORDEM, IS2.SEQUENCIAL_NOTA_SAIDA, IS2.SEQUENCIAL_PRODUTO, IS2.CODIGO_NATUREZA_OPERACAO, NVL(PR.DESCRICAO, ' ') DESCRICAO, IS2.CODIGO_UNIDADE_MEDIDA, IS2.QUANTIDADE, IS2.PESO, IS2.VALOR_UNITARIO, IS2.VALOR_TOTAL, IS2.SITUACAO_TRIBUTARIA, IS2.MODALIDADE_BASE_ICMS, IS2.BASE_ICMS, IS2.ALIQUOTA_ICMS, IS2.VALOR_ICMS, IS2.REDUCAO_ICMS, IS2.MODALIDADE_BASE_ICMS_ST, IS2.BASE_ICMS_ST, IS2.ALIQUOTA_ICMS_ST, IS2.VALOR_ICMS_ST, IS2.SITUACAO_TRIBUTARIA_IPI, IS2.BASE_IPI, IS2.ALIQUOTA_IPI, IS2.VALOR_IPI, IS2.SITUACAO_TRIBUTARIA_PIS, IS2.BASE_PIS, IS2.ALIQUOTA_PIS, IS2.VALOR_PIS, IS2.SITUACAO_TRIBUTARIA_COFINS, IS2.BASE_COFINS, IS2.ALIQUOTA_COFINS, IS2.VALOR_COFINS"
        " FROM korva_ven.item_saida_produto IS2 LEFT JOIN korva_ven.produto PR ON PR.SEQUENCIAL_PRODUTO = IS2.SEQUENCIAL_PRODUTO"
        " WHERE IS2.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA");
}

// Gives one operation code for all items of an invoice. The codes are compared as text, which for
// four digits gives the same order as numbers: of 5202 and 5411 the result is 5411. The subquery
// refers to N, so the statement around it must have joined the invoice under that alias. An
// invoice without tax lines gives a blank.
QString maiorCfop(TipoNFeTexto t)
{
    if (t == TipoNFeTexto::DE)
        return QStringLiteral("NVL((SELECT MAX(SUBSTR(KORVA.SO_NUMERO(NT.CFOP), 1, 4)) FROM korva_ven.imposto_nota_saida IM"
                              " JOIN korva_mat.natureza_operacao NT ON NT.CODIGO_NATUREZA_OPERACAO = IM.CODIGO_NATUREZA_OPERACAO"
                              " WHERE IM.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA), ' ')");
    // Reached for FE, the other type that produto sends here: entries keep their tax lines in
    // tributacao_entrada, under the entry's key.
    return QStringLiteral("NVL((SELECT MAX(SUBSTR(KORVA.SO_NUMERO(NT.CFOP), 1, 4)) FROM korva_mat.tributacao_entrada TE"
                          " JOIN korva_mat.natureza_operacao NT ON NT.CODIGO_NATUREZA_OPERACAO = TE.CODIGO_NATUREZA_OPERACAO"
                          " WHERE TE.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA), ' ')");
}

// The items of a cattle purchase's NF-e, in this order: the cattle species items, the
// entry's own (description) items and, when its settlement has ICMS paid at origin, one
// accessory-expense item of that ICMS at the producer invoices' highest rate. Columns are
// named as korva_mat.item_entrada's; CPROD and XPROD are the code and description written.
QString itensCompraGado()
{
    // The same lookup as in maiorCfop, but tied to NE, because the accessory-expense SELECT knows
    // the entry by that alias and has no N. The result completes the item's code, the word CFOP
    // followed by the four digits.
    const QString cfop = QStringLiteral("(SELECT MAX(SUBSTR(KORVA.SO_NUMERO(NT.CFOP), 1, 4)) FROM korva_mat.tributacao_entrada TE"
                                        " JOIN korva_mat.natureza_operacao NT ON NT.CODIGO_NATUREZA_OPERACAO = TE.CODIGO_NATUREZA_OPERACAO"
                                        " WHERE TE.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA)");
    // Pasted in twice below, once as the item's rate and once to compute its ICMS, so both columns
    // rest on the same figure.
    const QString aliquota = QStringLiteral("(SELECT MAX(NP.ALIQUOTA_ICMS) FROM korva_pec.nfp_ordem_compra NP WHERE NP.ID_ORDEM_COMPRA_ANIMAL = NE.ID_ORDEM_COMPRA_ANIMAL)");
    // The three SELECTs share the column names of the first, so a column added to one needs a
    // counterpart at the same position in the other two. In the third, an ICMS at origin of
    // 1200.00 and a highest rate of 12 give an item worth 1200.00 with ICMS ROUND(1200 * 12 / 100,
    // 2) = 144.00; without a rate the ICMS is 0. Its code 000 leads to CST 00, and grupoIcms
    // recognises it by GRUPO 3. A null or zero amount at origin gives no such row.
    return QStringLiteral(
               "SELECT 1 GRUPO, S.ID_ITEM_ESPECIE_NOTA_ENTRADA ORDEM, TO_CHAR(S.ID_ESPECIE_GADO) CPROD, EG.DESCRICAO XPROD,"
               " EG.ID_CLASSIFICACAO_FISCAL ID_CLASSIFICACAO_FISCAL, S.CODIGO_UNIDADE_MEDIDA CODIGO_UNIDADE_MEDIDA,"
               " S.QUANTIDADE QUANTIDADE_CONVERSAO, S.VALOR_UNITARIO VALOR_UNITARIO_ITEM, S.VALOR_TOTAL VALOR_TOTAL,"
               " S.CODIGO_SITUACAO_TRIBUTARIA CODIGO_SITUACAO_TRIBUTARIA, CAST(NULL AS VARCHAR2(3)) SITUACAO_TRIBUTARIA_IPI,"
               " CAST(NULL AS VARCHAR2(3)) SITUACAO_TRIBUTARIA_PIS, CAST(NULL AS VARCHAR2(3)) SITUACAO_TRIBUTARIA_COFINS,"
               " S.BASE_CALCULO_ICMS BASE_CALCULO_ICMS, S.ALIQUOTA_ICMS ICMS, S.VALOR_ICMS VALOR_ICMS_NFE, S.REDUCAO_ICMS REDUCAO_ICMS,"
               " 0 VALOR_IPI_NFE, 0 BASE_CALCULO_IPI, 0 IPI, 0 BASE_CALCULO_PIS, 0 ALIQUOTA_PERCENTUAL_PIS, 0 VALOR_PIS_NFE,"
               " 0 BASE_CALCULO_COFINS, 0 ALIQUOTA_PERCENTUAL_COFINS, 0 VALOR_COFINS_NFE, S.SEQUENCIAL_NOTA_ENTRADA SEQUENCIAL_NOTA_ENTRADA,"
               " CAST(NULL AS NUMBER(1)) MODALIDADE_BASE_ICMS, CAST(NULL AS NUMBER(1)) MODALIDADE_BASE_ICMS_ST, CAST(NULL AS NUMBER(15,2)) BASE_CALCULO_ICMS_ST,"
               " CAST(NULL AS NUMBER(7,4)) ALIQUOTA_ICMS_ST, CAST(NULL AS NUMBER(15,2)) VALOR_ICMS_ST"
               " FROM korva_mat.item_especie_nota_entrada S LEFT JOIN korva_pec.especie_gado EG ON EG.ID_ESPECIE_GADO = S.ID_ESPECIE_GADO"
               " WHERE S.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA"
               " UNION ALL "
               "SELECT 2, IE.SEQUENCIAL_ITEM_ENTRADA, TO_CHAR(IE.CODIGO_MATERIAL), MA.DESCRICAO, NVL(IE.ID_CLASSIFICACAO_FISCAL, MA.ID_CLASSIFICACAO_FISCAL),"
               " NVL(IE.CODIGO_UNIDADE_MEDIDA, MA.UNIDADE_COMPRA), IE.QUANTIDADE_CONVERSAO, IE.VALOR_UNITARIO_ITEM, IE.VALOR_TOTAL,"
               " IE.CODIGO_SITUACAO_TRIBUTARIA, IE.SITUACAO_TRIBUTARIA_IPI, IE.SITUACAO_TRIBUTARIA_PIS, IE.SITUACAO_TRIBUTARIA_COFINS,"
               " IE.BASE_CALCULO_ICMS, IE.ICMS, IE.VALOR_ICMS_NFE, IE.REDUCAO_ICMS, IE.VALOR_IPI_NFE, IE.BASE_CALCULO_IPI, IE.IPI,"
               " IE.BASE_CALCULO_PIS, IE.ALIQUOTA_PERCENTUAL_PIS, IE.VALOR_PIS_NFE, IE.BASE_CALCULO_COFINS, IE.ALIQUOTA_PERCENTUAL_COFINS,"
               " IE.VALOR_COFINS_NFE, IE.SEQUENCIAL_NOTA_ENTRADA, IE.MODALIDADE_BASE_ICMS, IE.MODALIDADE_BASE_ICMS_ST, IE.BASE_CALCULO_ICMS_ST,"
               " IE.ALIQUOTA_ICMS_ST, IE.VALOR_ICMS_ST"
               " FROM korva_mat.item_entrada IE LEFT JOIN korva_mat.material MA ON MA.CODIGO_MATERIAL = IE.CODIGO_MATERIAL"
               " WHERE IE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA"
               " UNION ALL "
               "SELECT 3, 0, 'CFOP' || %1, 'DESPESAS ACESSORIAS-ADICIONAL DE CUSTO', NULL, 'UN', 1, AC.VALOR_ICMS_ORIGEM, AC.VALOR_ICMS_ORIGEM,"
               " '000', NULL, NULL, NULL, AC.VALOR_ICMS_ORIGEM, NVL(%2, 0), ROUND(AC.VALOR_ICMS_ORIGEM * NVL(%2, 0) / 100, 2), 0,"
               " 0, 0, 0, 0, 0, 0, 0, 0, 0, NE.SEQUENCIAL_NOTA_ENTRADA, 3, NULL, NULL, NULL, NULL"
               " FROM korva_mat.nota_entrada NE JOIN korva_pec.acerto AC ON AC.ID_ACERTO = NE.ID_ACERTO"
               " WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA AND NVL(AC.VALOR_ICMS_ORIGEM, 0) > 0")
        .arg(cfop, aliquota);
}

// Divides the types by table: F, A and DE are read from nota_saida, the others from nota_entrada.
// The key column, the joins and the table of the stored copies follow this one test, so a new
// outgoing type has to be added here first.
bool saida(TipoNFeTexto t)
{
    return t == TipoNFeTexto::F || t == TipoNFeTexto::A || t == TipoNFeTexto::DE;
}

} // namespace

// Exact, case-sensitive match: "F" is found, "f" and " F" are not. An unknown code gives nullopt,
// which validaPedidoNFeTexto turns into an error. The code as typed is later bound as :TPNF in
// consultaInfCpl, so the literals there must match this table.
std::optional<TipoNFeTexto> tipoNFeTexto(const QString& codigo)
{
    static const std::pair<const char*, TipoNFeTexto> tipos[] = {
        {"F", TipoNFeTexto::F},   {"A", TipoNFeTexto::A},   {"DE", TipoNFeTexto::DE}, {"DS", TipoNFeTexto::DS},
        {"FE", TipoNFeTexto::FE}, {"ES", TipoNFeTexto::ES}, {"EC", TipoNFeTexto::EC}};
    for (const auto& [c, t] : tipos)
        if (codigo == QLatin1String(c))
            return t;
    return std::nullopt;
}

// Offers the test above to callers outside; gravaCopiasNFeTexto chooses the table and key column
// of the stored copies by it.
bool ehSaida(TipoNFeTexto t)
{
    return saida(t);
}

// Fetches what the list of invoices not generated shows, one invoice per execution. The recipient
// is joined with LEFT JOIN and no city is demanded, so an invoice that the header statement
// filters out is still found here. That difference is what allows the list to name it.
QString consultaIdentificacao(TipoNFeTexto t)
{
    if (saida(t)) {
        // A return to a supplier goes to a supplier, the other outgoing types to a customer. Both
        // are joined as D with a RAZAO_SOCIAL column, so the SELECT below differs just in the code
        // column.
        const QString dest = t == TipoNFeTexto::DE
            ? QStringLiteral("LEFT JOIN korva_mat.fornecedor D ON D.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR")
            : QStringLiteral("LEFT JOIN korva_fin.cliente D ON D.CODIGO_CLIENTE = N.CODIGO_CLIENTE");
        const QString codigo = t == TipoNFeTexto::DE ? QStringLiteral("D.CODIGO_FORNECEDOR") : QStringLiteral("D.CODIGO_CLIENTE");
        // arg with two texts fills %1 with the join and %2 with the code column, whatever their
        // order in the SQL. Number 1234 is shown as 000001234, and the recipient, code and name
        // together, is cut to 40 characters.
        return QStringLiteral("SELECT /*PRG #8110*/ LPAD(N.NOTA_SAIDA, 9, '0') NUMERO, LPAD(N.SERIE, 3, '0') SERIE,"
                              " SUBSTR(%2 || ' - ' || D.RAZAO_SOCIAL, 1, 40) DESTINATARIO"
                              " FROM korva_mat.nota_saida N %1 WHERE N.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL")
            .arg(dest, codigo);
    }
    // A customer return is an entry by its table but has a customer as recipient, so it fits
    // neither the outgoing form above nor the supplier form below.
    if (t == TipoNFeTexto::DS)
        return QStringLiteral("SELECT /*PRG #8110*/ LPAD(N.NOTA_ENTRADA, 9, '0') NUMERO, LPAD(N.SERIE, 3, '0') SERIE,"
                              " SUBSTR(D.CODIGO_CLIENTE || ' - ' || D.RAZAO_SOCIAL, 1, 40) DESTINATARIO"
                              " FROM korva_mat.nota_entrada N LEFT JOIN korva_fin.cliente D ON D.CODIGO_CLIENTE = N.CODIGO_CLIENTE"
                              " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL");
    // For the remaining entries the name of the supplier's entity goes before the supplier's own,
    // the same preference that the header statement has for entries.
    return QStringLiteral("SELECT /*PRG #8110*/ LPAD(N.NOTA_ENTRADA, 9, '0') NUMERO, LPAD(N.SERIE, 3, '0') SERIE,"
                          " SUBSTR(F.CODIGO_FORNECEDOR || ' - ' || NVL(EN.NOME, F.RAZAO_SOCIAL), 1, 40) DESTINATARIO"
                          " FROM korva_mat.nota_entrada N LEFT JOIN korva_mat.fornecedor F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"
                          " LEFT JOIN korva_ven.entidade EN ON EN.ID_ENTIDADE = F.ID_ENTIDADE"
                          " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL");
}

namespace {

// What the blocks of the header statement share: the document type, the invoice's table and
// key, its access key, and the conditions of a foreign recipient and of a purchase from abroad.
struct CabecalhoNFe {
    // Members are initialised in the order of their declaration, and chave is built from seq, so
    // seq must stay declared before chave. The second argument of the key function is S for
    // outgoing invoices, EG for the cattle purchase and E for the other entries.
    explicit CabecalhoNFe(TipoNFeTexto tipo)
        : t(tipo),
          s(saida(tipo)),
          cliente(tipo == TipoNFeTexto::F || tipo == TipoNFeTexto::A || tipo == TipoNFeTexto::DS),
          fazendaComoEmpresa(tipo == TipoNFeTexto::F || tipo == TipoNFeTexto::DS),
          seq(s ? QStringLiteral("N.SEQUENCIAL_NOTA_SAIDA") : QStringLiteral("N.SEQUENCIAL_NOTA_ENTRADA")),
          chave(QStringLiteral("KORVA_MAT.CHAVE_ACESSO_NFE(%1, %2)")
                    .arg(seq, s ? QStringLiteral("'S'") : tipo == TipoNFeTexto::FE ? QStringLiteral("'EG'") : QStringLiteral("'E'"))),
          numero(s ? QStringLiteral("N.NOTA_SAIDA") : QStringLiteral("N.NOTA_ENTRADA"))
    {
    }
    TipoNFeTexto t;
    bool s;                    // outgoing: korva_mat.nota_saida
    bool cliente;              // the recipient is a customer (F, A, DS), else the supplier's entity
    bool fazendaComoEmpresa;   // F, DS: a rural property only when the company is agricultural
    QString seq;               // the invoice's key column
    QString chave;             // its access key
    QString numero;            // its number column
    // SQL text to be pasted into CASE expressions. It relies on the recipient being joined as D,
    // where origem has already replaced a null person type by J.
    QString estrangeiro = QStringLiteral("D.TIPO_PESSOA = 'E'");
    // FE decides by the state on the entry itself. NVL makes a missing state count as domestic,
    // where a bare comparison with null would be neither true nor false.
    QString compraExterior = QStringLiteral("NVL(N.UF, ' ') = 'EX'");

    // The columns of each group of the document, in the layout's order.
    void identificacao(QStringList& c) const;
    void emitente(QStringList& c) const;
    void destinatario(QStringList& c) const;
    void entrega(QStringList& c) const;
    void totais(QStringList& c) const;
    void transportador(QStringList& c) const;
    void volumes(QStringList& c) const;
    void informacoes(QStringList& c) const;
    void chaves(QStringList& c) const;
    QString infCpl() const;
    QString origem() const;   // FROM and joins
    QString filtro() const;   // WHERE and ORDER BY
};

// The identification (ide): version, access key, nature of the operation, payment, model,
// number, dates, type and purpose.
void CabecalhoNFe::identificacao(QStringList& c) const
{
    // Each entry pairs an expression with the alias by which the records read it, so the alias is
    // the contract and the position is free. cNF is the invoice's internal key padded to nine
    // digits, not its number: key 9601 gives 000009601. The access key gets the prefix NFe to form
    // id.
    c << QStringLiteral("NVL(TRIM(P.VERSAO_XML_NFE), ' ') versao")
      << QStringLiteral("'NFe' || %1 id").arg(chave)
      << QStringLiteral("NVL(TO_CHAR(KORVA.CODIGO_UF_IBGE(E.UF)), ' ') cUF")
      << QStringLiteral("LPAD(%1, 9, '0') cNF").arg(seq);
    // The nature of the operation is cut to 60 characters whatever its source, and null becomes a
    // blank. For FE, MAX runs over code and description joined in one text, so the description
    // written is that of the highest code.
    if (s)
        c << QStringLiteral("NVL(SUBSTR(KORVA_VEN.CONCATENA_CFOP_SAIDA(%1), 1, 60), ' ') natOp").arg(seq);
    else
        c << (t == TipoNFeTexto::FE
                  // The highest operation code and its name among the purchase's tax lines.
                  ? QStringLiteral("NVL(SUBSTR((SELECT MAX(SUBSTR(KORVA.SO_NUMERO(NT.CFOP), 1, 4) || ' ' || NT.DESCRICAO) FROM korva_mat.tributacao_entrada TE"
                                   " JOIN korva_mat.natureza_operacao NT ON NT.CODIGO_NATUREZA_OPERACAO = TE.CODIGO_NATUREZA_OPERACAO"
                                   " WHERE TE.SEQUENCIAL_NOTA_ENTRADA = %1), 1, 60), ' ') natOp").arg(seq)
                  : QStringLiteral("NVL(SUBSTR(KORVA_MAT.CONCATENA_CFOP_ENTRADA(%1), 1, 60), ' ') natOp").arg(seq));
    // A missing payment condition falls back to 0, but a cattle purchase without a receipt falls
    // back to 2. CPG is joined in origem for F and RG for FE, so the tests here must agree with
    // the joins there, or the statement would name an unknown alias.
    if (t == TipoNFeTexto::F)   // the type of the order's payment condition
        c << QStringLiteral("NVL(TO_CHAR(CPG.TIPO_CONDICAO), '0') indPag");
    else if (t == TipoNFeTexto::A)   // the invoice's own
        c << QStringLiteral("NVL(TO_CHAR(N.TIPO_CONDICAO), '0') indPag");
    else if (t == TipoNFeTexto::FE)
        c << QStringLiteral("NVL(TO_CHAR(RG.FORMA_PAGAMENTO), '2') indPag");   // of the cattle receipt
    else
        c << QStringLiteral("'0' indPag");
    // These two entry types may carry a document model of their own, found through their entry
    // category, with 55 as the fallback; the others write 55 outright. CAT is among the joins that
    // origem adds for entries.
    if (t == TipoNFeTexto::ES || t == TipoNFeTexto::EC)
        c << QStringLiteral("NVL((SELECT M.CODIGO_MODELO_DOCUMENTO FROM korva_fis.modelo_documento_efd M"
                            " WHERE M.ID_MODELO_DOCUMENTO_EFD = CAT.ID_MODELO_DOCUMENTO_EFD), '55') mod");
    else
        c << QStringLiteral("'55' mod");
    // The number is left unpadded, unlike in consultaIdentificacao, because monta reads it as an
    // integer. tpNF is 1 for an outgoing invoice and 0 for an entry. cDV is the last of the 44
    // characters of the access key, its check digit. Without a parameter row the environment falls
    // back to 2, homologation, so a company not yet set up doesn't write production invoices.
    c << QStringLiteral("NVL(KORVA.SO_NUMERO(N.SERIE), '1') serie")
      << QStringLiteral("%1 nNF").arg(numero)
      << QStringLiteral("NVL(TO_CHAR(N.DATA_EMISSAO, 'YYYY-MM-DD'), ' ') dEmi")
      << QStringLiteral("NVL(TO_CHAR(%1, 'YYYY-MM-DD'), ' ') dSaiEnt").arg(s ? QStringLiteral("N.DATA_SAIDA") : QStringLiteral("N.DATA_ENTRADA"))
      << QStringLiteral("'%1' tpNF").arg(s ? u'1' : u'0')
      << QStringLiteral("NVL(TO_CHAR(CE.CODIGO_IBGE), ' ') cMunFG")
      << QStringLiteral("NVL(TO_CHAR(P.FORMATO_IMPRESSAO_DANFE), '1') tpImp")
      << QStringLiteral("'1' tpEmis")
      << QStringLiteral("NVL(SUBSTR(%1, 44, 1), ' ') cDV").arg(chave)
      << QStringLiteral("NVL(TO_CHAR(P.IDENTIFICACAO_AMBIENTE_NFE), '2') tpAmb");
    // Purpose 2 marks a complementary invoice and 1 a normal one. A missing category counts as no
    // complement. CP is joined for F as well, but the question is put for A alone.
    if (t == TipoNFeTexto::A)   // a complementary invoice: its order category is a complement category
        c << QStringLiteral("CASE WHEN NVL(CP.NOTA_COMPLEMENTO, 0) = 1 THEN '2' ELSE '1' END finNFe");
    else
        c << QStringLiteral("'1' finNFe");
    c << QStringLiteral("'3' procEmi")
      << QStringLiteral("NVL(TRIM(P.VERSAO_PROCESSO_EMISSAO_NFE), ' ') verProc");
}

// The issuer (emit): the company.
void CabecalhoNFe::emitente(QStringList& c) const
{
    // The issuer is the company joined as E, and its city is CE, found through the company's
    // postal code. A missing number becomes SN, the usual mark for an address without one, while a
    // missing street or district becomes a blank, which keeps the field in the record.
    c << QStringLiteral("TRIM(E.RAZAO_SOCIAL) xNome")
      << QStringLiteral("NVL(E.NOME_FANTASIA, ' ') xFant")
      << QStringLiteral("KORVA.COMPLETAR_IE(E.INSCRICAO_ESTADUAL, E.UF, E.TIPO_PESSOA) IE")
      << QStringLiteral("' ' IEST");
    // Outside FE, CNAE goes together with the municipal registration: without IM it is a blank
    // even if the company has a CNAE.
    if (t == TipoNFeTexto::FE)
        c << QStringLiteral("' ' IM") << QStringLiteral("' ' CNAE");
    else
        c << QStringLiteral("NVL(E.INSCRICAO_MUNICIPAL, ' ') IM")
          << QStringLiteral("CASE WHEN E.INSCRICAO_MUNICIPAL IS NULL THEN ' ' ELSE NVL(E.CNAE, ' ') END CNAE");
    // The CNPJ is reduced to its digits and padded to 14, which puts back a lost leading zero; a
    // missing one ends as fourteen zeros. The country is fixed as 1058, BRASIL, because the issuer
    // is the company itself.
    c << QStringLiteral("LPAD(NVL(KORVA.SO_NUMERO(E.CGC), '0'), 14, '0') CNPJ")
      << QStringLiteral("NVL(E.ENDERECO, ' ') xLgr")
      << QStringLiteral("NVL(E.NUMERO, 'SN') nro")
      << QStringLiteral("' ' xCpl")
      << QStringLiteral("NVL(E.BAIRRO, ' ') xBairro")
      << QStringLiteral("NVL(TO_CHAR(CE.CODIGO_IBGE), ' ') cMun")
      << QStringLiteral("NVL(INITCAP(CE.NOME), ' ') xMun")
      << QStringLiteral("NVL(E.UF, ' ') UF")
      << QStringLiteral("NVL(REPLACE(E.CEP, '-', ''), ' ') CEP")
      << QStringLiteral("'1058' cPais")
      << QStringLiteral("'BRASIL' xPais")
      << QStringLiteral("%1 fone").arg(fone(QStringLiteral("E.FONE")));
}

// The recipient (dest): a customer (F, A, DS) or the supplier's entity; an invoice naming a
// rural property (for F and DS only when the company is agricultural) is addressed to the
// property (PRP, joined only then).
void CabecalhoNFe::destinatario(QStringList& c) const
{
    // Chooses between the property's value and the recipient's. The test is on the property's key
    // and not on the value, so a property without a street gives an empty street instead of
    // borrowing the recipient's. That way the address isn't put together from two places.
    const auto fazenda = [](const QString& propriedade, const QString& outro) {
        return QStringLiteral("CASE WHEN PRP.ID_PROPRIEDADE_RURAL IS NOT NULL THEN %1 ELSE %2 END").arg(propriedade, outro);
    };
    // The name remains the recipient's even when the address is the property's. ES and EC cut it
    // to 60 characters, the other types write it whole.
    if (t == TipoNFeTexto::ES || t == TipoNFeTexto::EC)
        c << QStringLiteral("NVL(SUBSTR(D.NOME, 1, 60), ' ') xNomedest");
    else
        c << QStringLiteral("NVL(D.NOME, ' ') xNomedest");
    // A property's registration is completed as that of a J person for F and DS and as that of a P
    // person otherwise; its state falls back to the recipient's. TAG_E02_03 completes the record's
    // name, E02 for a CNPJ and E03 for a CPF. For EC a property with a CNPJ is enough to choose
    // E02, whatever the person type of the recipient.
    c << QStringLiteral("%1 IEdest").arg(fazenda(fazendaComoEmpresa ? QStringLiteral("KORVA.COMPLETAR_IE(PRP.INSCRICAO_PRODUTOR, NVL(PRP.UF, D.UF), 'J')")
                                                                    : QStringLiteral("KORVA.COMPLETAR_IE(PRP.INSCRICAO_PRODUTOR, NVL(PRP.UF, D.UF), 'P')"),
                                                 QStringLiteral("KORVA.COMPLETAR_IE(D.IE, D.UF, D.TIPO_PESSOA)")))
      << QStringLiteral("%1 ISUF").arg(cliente && t != TipoNFeTexto::F ? QStringLiteral("NVL(SUBSTR(D.SUFRAMA, 1, 9), ' ')")
                                       : t == TipoNFeTexto::F ? QStringLiteral("NVL(SUBSTR(D.SUFRAMA, 1, 9), ' ')") : QStringLiteral("' '"))
      << (t == TipoNFeTexto::EC   ? QStringLiteral("CASE WHEN PRP.CNPJ IS NOT NULL OR D.TIPO_PESSOA = 'J' THEN '02' ELSE '03' END TAG_E02_03")
          : t == TipoNFeTexto::FE ? QStringLiteral("CASE WHEN D.TIPO_PESSOA = 'J' OR NVL(PEC.POSSUI_CNPJ, 0) = 1 THEN '02' ELSE '03' END TAG_E02_03")
                                  : QStringLiteral("CASE WHEN D.TIPO_PESSOA = 'J' THEN '02' ELSE '03' END TAG_E02_03"));
    // F and DS leave the number blank for a foreign recipient, the other types write the digits it
    // has. A company is padded to 14 digits and a person to 11. The conditions particular to EC
    // and FE stand at the front of the CASE because the first true one wins: for EC the property's
    // CNPJ goes before the recipient's own number.
    if (t == TipoNFeTexto::F || t == TipoNFeTexto::DS)
        c << QStringLiteral("CASE WHEN %1 THEN ' ' WHEN D.TIPO_PESSOA = 'J' THEN LPAD(NVL(KORVA.SO_NUMERO(D.DOC), '0'), 14, '0')"
                            " ELSE LPAD(NVL(KORVA.SO_NUMERO(D.DOC), '0'), 11, '0') END CNPJdest").arg(estrangeiro);
    else
        c << QStringLiteral("CASE %1WHEN D.TIPO_PESSOA = 'J' THEN LPAD(NVL(KORVA.SO_NUMERO(D.DOC), '0'), 14, '0')"
                            " WHEN D.TIPO_PESSOA = 'E' THEN NVL(KORVA.SO_NUMERO(D.DOC), ' ')"
                            " ELSE LPAD(NVL(KORVA.SO_NUMERO(D.DOC), '0'), 11, '0') END CNPJdest")
                 .arg(t == TipoNFeTexto::EC   ? QStringLiteral("WHEN PRP.CNPJ IS NOT NULL THEN LPAD(KORVA.SO_NUMERO(PRP.CNPJ), 14, '0') ")
                      : t == TipoNFeTexto::FE ? QStringLiteral("WHEN NVL(PEC.POSSUI_CNPJ, 0) = 1 AND PEC.CNPJ IS NOT NULL THEN LPAD(KORVA.SO_NUMERO(PEC.CNPJ), 14, '0')"
                                               " WHEN PEC.CPF IS NOT NULL THEN LPAD(KORVA.SO_NUMERO(PEC.CPF), 11, '0') ")
                                              : QString());
    // For F and DS the number and district of a property are the fixed texts SN and Sem bairro.
    // The city needs no such choice here, because CD is already joined through the property's
    // postal code when there is a property. A foreign recipient gets 9999999, EXTERIOR and EX in
    // place of the city, code and state; FE tests the entry's state instead and keeps the state of
    // the supplier.
    c << QStringLiteral("NVL(%1, ' ') xLgrdest").arg(fazenda(QStringLiteral("PRP.ENDERECO"), QStringLiteral("D.ENDERECO")))
      << QStringLiteral("NVL(%1, 'SN') nrodest").arg(fazenda(fazendaComoEmpresa ? QStringLiteral("'SN'") : QStringLiteral("PRP.NUMERO_ENDERECO"),
                                                             QStringLiteral("D.NUMERO")))
      << QStringLiteral("' ' xCpldest")
      << QStringLiteral("NVL(%1, ' ') xBairrodest").arg(fazenda(fazendaComoEmpresa ? QStringLiteral("'Sem bairro'") : QStringLiteral("PRP.BAIRRO"),
                                                                QStringLiteral("D.BAIRRO")))
      << QStringLiteral("CASE WHEN %1 THEN '9999999' ELSE NVL(TO_CHAR(CD.CODIGO_IBGE), ' ') END cMundest").arg(t == TipoNFeTexto::FE ? compraExterior : estrangeiro)
      << (t == TipoNFeTexto::FE
              // A purchase from abroad (the entry's state "EX"): "EXTERIOR" and the supplier's state.
              ? QStringLiteral("CASE WHEN %1 THEN 'EXTERIOR' ELSE NVL(INITCAP(NVL(CD.NOME, D.CIDADE)), ' ') END xMundest").arg(compraExterior)
              : QStringLiteral("CASE WHEN %1 THEN INITCAP('EXTERIOR') ELSE NVL(INITCAP(NVL(CD.NOME, D.CIDADE)), ' ') END xMundest").arg(estrangeiro))
      << (t == TipoNFeTexto::FE ? QStringLiteral("CASE WHEN %1 THEN NVL(D.UF, ' ') ELSE NVL(NVL(CD.UF, D.UF), ' ') END UFdest").arg(compraExterior)
                                : QStringLiteral("CASE WHEN %1 THEN 'EX' ELSE NVL(NVL(CD.UF, D.UF), ' ') END UFdest").arg(estrangeiro))
      << QStringLiteral("NVL(REPLACE(%1, '-', ''), ' ') CEPdest").arg(fazenda(QStringLiteral("PRP.CEP"), QStringLiteral("D.CEP")));
    if (t == TipoNFeTexto::F || t == TipoNFeTexto::DS) {
        // The customer's country, or the property's when the invoice is addressed to it.
        const QString pais = fazenda(QStringLiteral("PRP.CODIGO_PAIS"), QStringLiteral("D.PAIS"));
        const QString nome = fazenda(QStringLiteral("(SELECT PA.NOME FROM korva_fis.pais PA WHERE PA.CODIGO_PAIS = PRP.CODIGO_PAIS)"),
                                     QStringLiteral("D.NOME_PAIS"));
        // Code and name use the same test, so they fall back to 1058 and BRASIL together when no
        // country is stored. The CASE made by fazenda is pasted in twice, once for the test and
        // once for the value.
        c << QStringLiteral("CASE WHEN NVL(%1, -1) = -1 THEN '1058' ELSE TO_CHAR(%1) END cPaisdest").arg(pais)
          << QStringLiteral("CASE WHEN NVL(%1, -1) = -1 THEN 'BRASIL' ELSE NVL(UPPER(%2), ' ') END xPaisdest").arg(pais, nome);
    }
    else if (t == TipoNFeTexto::FE)
        c << QStringLiteral("CASE WHEN %1 THEN NVL(TO_CHAR(D.PAIS), ' ') ELSE '1058' END cPaisdest").arg(compraExterior)
          << QStringLiteral("CASE WHEN %1 THEN NVL(UPPER(D.NOME_PAIS), ' ') ELSE 'BRASIL' END xPaisdest").arg(compraExterior);
    else
        c << QStringLiteral("'1058' cPaisdest") << QStringLiteral("'BRASIL' xPaisdest");
    // The choice between property and recipient sits inside the telephone expression, so it is
    // made before the digits are counted.
    c << QStringLiteral("%1 fonedest").arg(fone(fazenda(QStringLiteral("PRP.TELEFONE"), QStringLiteral("D.FONE"))));
}

// The delivery place (entrega) of a sale: its order's delivery address.
void CabecalhoNFe::entrega(QStringList& c) const
{
    // The other types have none of these columns, which is why nota tests for F before it reads
    // sequencial_local_entrega. A reader added elsewhere needs the same guard.
    if (t == TipoNFeTexto::F) {
        // The key of the delivery address is passed on as it is, without a blank in place of null:
        // nota trims it and writes no G record when nothing is left. CNPJentr is the customer's
        // number, while the street comes from LE and the city from CLE. A foreign customer gets
        // the same three substitutes as in the recipient's address.
        c << QStringLiteral("PD.SEQUENCIAL_LOCAL_ENTREGA sequencial_local_entrega")
          << QStringLiteral("CASE WHEN D.TIPO_PESSOA = 'J' THEN LPAD(NVL(KORVA.SO_NUMERO(D.DOC), '0'), 14, '0')"
                            " ELSE LPAD(NVL(KORVA.SO_NUMERO(D.DOC), '0'), 11, '0') END CNPJentr")
          << QStringLiteral("NVL(LE.ENDERECO, ' ') xLgrentr") << QStringLiteral("NVL(LE.NUMERO, 'SN') nroentr")
          << QStringLiteral("' ' xCplentr") << QStringLiteral("NVL(LE.BAIRRO, ' ') xBairroentr")
          << QStringLiteral("CASE WHEN %1 THEN '9999999' ELSE NVL(TO_CHAR(CLE.CODIGO_IBGE), ' ') END cMunentr").arg(estrangeiro)
          << QStringLiteral("CASE WHEN %1 THEN INITCAP('EXTERIOR') ELSE NVL(INITCAP(NVL(CLE.NOME, LE.CIDADE)), ' ') END xMunentr").arg(estrangeiro)
          << QStringLiteral("CASE WHEN %1 THEN 'EX' ELSE NVL(CLE.UF, ' ') END UFentr").arg(estrangeiro);
    }
}

// The totals (total): ICMS, products, freight, discount, IPI, PIS, COFINS, other expenses.
void CabecalhoNFe::totais(QStringList& c) const
{
    // Outgoing invoices and entries have separate database functions for their ICMS totals, and
    // both take just a key. The key must come from the table the function belongs to, since the
    // number alone doesn't tell which kind of invoice is meant.
    if (s) {
        c << QStringLiteral("%1 vBC_ICMS").arg(dinheiro(QStringLiteral("KORVA_FIS.BASE_ICMS(%1)").arg(seq)))
          << QStringLiteral("%1 vICMS").arg(dinheiro(QStringLiteral("KORVA_FIS.VALOR_ICMS(%1)").arg(seq)))
          << QStringLiteral("%1 vBCST_ICMS").arg(dinheiro(QStringLiteral("KORVA_FIS.BASE_ICMS_SUBSTITUICAO(%1)").arg(seq)))
          << QStringLiteral("%1 vST").arg(dinheiro(QStringLiteral("KORVA_FIS.VALOR_ICMS_SUBSTITUICAO(%1)").arg(seq)));
    } else {
        c << QStringLiteral("%1 vBC_ICMS").arg(dinheiro(QStringLiteral("KORVA_MAT.F_BASE_ICMS(%1)").arg(seq)))
          << QStringLiteral("%1 vICMS").arg(dinheiro(QStringLiteral("KORVA_MAT.F_VALOR_ICMS(%1)").arg(seq)))
          << QStringLiteral("%1 vBCST_ICMS").arg(dinheiro(QStringLiteral("KORVA_FIS.BASE_ICMS_SUBSTITUICAO_ENTR(%1)").arg(seq)))
          << QStringLiteral("%1 vST").arg(dinheiro(QStringLiteral("KORVA_FIS.VALOR_ICMS_SUBSTITUICAO_ENTR(%1)").arg(seq)));
    }
    // A hidden freight and a zero freight differ: with EXIBE_VALOR_FRETE_NFE at 0 the field is a
    // blank, otherwise a null freight gives 0.00. A missing setting counts as 1, so the freight is
    // shown by default.
    c << QStringLiteral("%1 vProd").arg(dinheiro(QStringLiteral("N.TOTAL_PRODUTOS")))
      << QStringLiteral("CASE WHEN NVL(P.EXIBE_VALOR_FRETE_NFE, 1) = 0 THEN ' ' ELSE %1 END vFrete").arg(dinheiro(QStringLiteral("N.FRETE")))
      << QStringLiteral("' ' vSeg")
      // A stand-alone invoice's discount is the sum of its items' (each written on its item).
      << QStringLiteral("%1 vDesc").arg(dinheiro(t == TipoNFeTexto::A ? QStringLiteral("(SELECT SUM(ID.VALOR_DESCONTO) FROM korva_ven.item_saida_produto ID"
                                                                                       " WHERE ID.SEQUENCIAL_NOTA_SAIDA = %1)").arg(seq)
                                                                      : QStringLiteral("N.DESCONTOS")))
      << QStringLiteral("' ' vII");
    // PIS and COFINS are the tax its tax lines of types 3 and 4 debit (outgoing) or credit
    // (incoming); the IPI of a supply or milk entry is the IPI its lines of type 2 credit.
    if (s) {
        // A template with two markers filled by chained arg calls: the first call replaces the
        // lowest marker, %1, with the key column, the next one %2 with the tax type. Two lines of
        // type 3 with 10.00 and 2.50 give a vPIS of 12.50; no line gives 0.00 through dinheiro.
        const QString linhas = QStringLiteral("(SELECT SUM(IM.VALOR) FROM korva_ven.imposto_nota_saida IM WHERE IM.SEQUENCIAL_NOTA_SAIDA = %1 AND IM.CODIGO_TIPO_IMPOSTO = %2)");
        c << QStringLiteral("%1 vIPI").arg(dinheiro(QStringLiteral("N.VALOR_IPI")))
          << QStringLiteral("%1 vPIS").arg(dinheiro(linhas.arg(seq).arg(3)))
          << QStringLiteral("%1 vCOFINS").arg(dinheiro(linhas.arg(seq).arg(4)));
    } else {
        // Entries sum the credited tax and not the line's value, so a line on which nothing was
        // credited adds nothing to the totals.
        const QString linhas = QStringLiteral("(SELECT SUM(TE.IMPOSTO_CREDITADO) FROM korva_mat.tributacao_entrada TE WHERE TE.SEQUENCIAL_NOTA_ENTRADA = %1 AND TE.CODIGO_TIPO_IMPOSTO = %2)");
        c << QStringLiteral("%1 vIPI").arg(dinheiro(t == TipoNFeTexto::ES || t == TipoNFeTexto::EC ? linhas.arg(seq).arg(2) : QStringLiteral("N.VALOR_IPI")))
          << QStringLiteral("%1 vPIS").arg(dinheiro(linhas.arg(seq).arg(3)))
          << QStringLiteral("%1 vCOFINS").arg(dinheiro(linhas.arg(seq).arg(4)));
    }
    // Both are stored on the invoice and not worked out from the totals above, so vNF is whatever
    // VALOR_TOTAL holds.
    c << QStringLiteral("%1 vOutro").arg(dinheiro(QStringLiteral("N.DESPESAS_ACESSORIAS")))
      << QStringLiteral("%1 vNF").arg(dinheiro(QStringLiteral("N.VALOR_TOTAL")));
}

// The carrier (transp): freight modality, carrier and vehicle.
void CabecalhoNFe::transportador(QStringList& c) const
{
    // Freight type C gives 0; any other value, null included, gives 1.
    c << QStringLiteral("CASE WHEN N.TIPO_FRETE = 'C' THEN '0' ELSE '1' END modFrete");
    // The carrier; for the sale and return types a carrier whose number is empty or zero is
    // replaced, number, name, registration and address, by the customer (freight "F") or
    // the company (any other freight).
    const QString docTransp = QStringLiteral("KORVA.SO_NUMERO(T.CGC)");
    // The types for which a carrier without a number is replaced. For ES, EC and FE troca hands
    // back the carrier's own expression.
    const bool substitui = t == TipoNFeTexto::F || t == TipoNFeTexto::A || t == TipoNFeTexto::DE || t == TipoNFeTexto::DS;
    // Both halves are needed. Without the first, an invoice with no carrier at all would count as
    // one with an unnumbered carrier and receive the customer's or the company's data. NVL covers
    // a carrier whose number is null.
    const QString semNumero = QStringLiteral("T.SEQUENCIAL_TRANSPORTADORA IS NOT NULL AND NVL(TO_NUMBER(%1), 0) = 0").arg(docTransp);
    // A CPF has 11 digits, so a longer number is a CNPJ and the carrier a company.
    const QString empresaTransp = QStringLiteral("LENGTH(%1) > 11").arg(docTransp);
    // Builds the same three-way choice for one column after another. Since the conditions are
    // shared, name, registration, address, city and state change over together.
    const auto troca = [&](const QString& transportadora, const QString& cliente, const QString& empresa) {
        if (!substitui)
            return transportadora;
        return QStringLiteral("CASE WHEN %1 AND N.TIPO_FRETE = 'F' THEN %2 WHEN %1 THEN %3 ELSE %4 END").arg(semNumero, cliente, empresa, transportadora);
    };
    // The text carries the record's name besides the number, X04 for a CNPJ and X05 for a CPF,
    // because nota copies it as one piece and adds the closing "|". More than 11 digits are padded
    // to 14, a shorter positive number to 11. This first form still lacks its END: the branch for
    // ES and EC adds it, the other two replace the whole text.
    QString numeroTransp = QStringLiteral("CASE WHEN T.SEQUENCIAL_TRANSPORTADORA IS NULL THEN 'X05|'"
                                          " WHEN LENGTH(%1) > 11 THEN 'X04|' || LPAD(%1, 14, '0')"
                                          " WHEN NVL(TO_NUMBER(%1), 0) > 0 THEN 'X05|' || LPAD(%1, 11, '0')").arg(docTransp);
    if (t == TipoNFeTexto::FE)   // a purchase without carrier data: "X05| "
        numeroTransp = QStringLiteral("CASE WHEN LENGTH(%1) > 11 THEN 'X04|' || LPAD(%1, 14, '0')"
                                      " WHEN NVL(TO_NUMBER(%1), 0) > 0 THEN 'X05|' || LPAD(%1, 11, '0') ELSE 'X05| ' END").arg(docTransp);
    else if (t == TipoNFeTexto::ES || t == TipoNFeTexto::EC)
        numeroTransp += QStringLiteral(" ELSE 'X05|' END");
    else
        numeroTransp = QStringLiteral("CASE WHEN %1 AND N.TIPO_FRETE = 'F' AND D.TIPO_PESSOA = 'J' THEN 'X04|' || LPAD(NVL(KORVA.SO_NUMERO(D.DOC), '0'), 14, '0')"
                                      " WHEN %1 AND N.TIPO_FRETE = 'F' THEN 'X05|' || LPAD(NVL(KORVA.SO_NUMERO(D.DOC), '0'), 11, '0')"
                                      " WHEN %1 THEN 'X04|' || LPAD(NVL(KORVA.SO_NUMERO(E.CGC), '0'), 14, '0')"
                                      " WHEN T.SEQUENCIAL_TRANSPORTADORA IS NULL THEN 'X05|'"
                                      " WHEN LENGTH(%2) > 11 THEN 'X04|' || LPAD(%2, 14, '0') ELSE 'X05|' || LPAD(%2, 11, '0') END")
                           .arg(semNumero, docTransp);
    // The state registration is written for a company and left blank for a person, both for the
    // carrier and for a customer who takes its place; the issuing company's is taken without that
    // test. Street and number are joined with a blank between them, and TRIM removes it again when
    // the number is missing.
    c << QStringLiteral("%1 CPF_CNPJ_TRANS").arg(numeroTransp)
      << QStringLiteral("NVL(%1, ' ') xNome_TRANS").arg(troca(QStringLiteral("T.RAZAO_SOCIAL"), QStringLiteral("D.NOME"), QStringLiteral("TRIM(E.RAZAO_SOCIAL)")))
      << QStringLiteral("%1 IE_TRANS")
             .arg(troca(QStringLiteral("CASE WHEN %1 THEN KORVA.COMPLETAR_IE(T.INSCRICAO_ESTADUAL, T.UF, 'J') ELSE ' ' END").arg(empresaTransp),
                        QStringLiteral("CASE WHEN D.TIPO_PESSOA = 'J' THEN KORVA.COMPLETAR_IE(D.IE, D.UF, 'J') ELSE ' ' END"),
                        QStringLiteral("KORVA.COMPLETAR_IE(E.INSCRICAO_ESTADUAL, E.UF, E.TIPO_PESSOA)")))
      << QStringLiteral("NVL(%1, ' ') xEnder_TRANS").arg(troca(QStringLiteral("TRIM(T.ENDERECO || ' ' || T.NUMERO)"), QStringLiteral("TRIM(D.ENDERECO || ' ' || D.NUMERO)"),
                                                               QStringLiteral("TRIM(E.ENDERECO || ' ' || E.NUMERO)")))
      << QStringLiteral("NVL(%1, ' ') xMun_TRANS").arg(troca(QStringLiteral("INITCAP(T.CIDADE)"), QStringLiteral("INITCAP(D.CIDADE)"), QStringLiteral("INITCAP(CE.NOME)")))
      << QStringLiteral("NVL(%1, ' ') UF_TRANS").arg(troca(QStringLiteral("T.UF"), QStringLiteral("D.UF"), QStringLiteral("E.UF")));
    // TRANSLATE maps A to A and deletes hyphen, blank and point, so ABC-1234 becomes ABC1234. The
    // A is there because Oracle takes an empty replacement text for null and would then return
    // null. The plate comes from the shipping list for F, the cattle receipt for FE and the
    // invoice for A and DE; for ES the carrier's plate goes before the entry's.
    if (t == TipoNFeTexto::F)
        c << QStringLiteral("NVL(TRANSLATE(R.PLACA_VEICULO, 'A- .', 'A'), ' ') placa") << QStringLiteral("NVL(R.UF_PLACA, ' ') UF_placa");
    else if (t == TipoNFeTexto::DS || t == TipoNFeTexto::EC)
        c << QStringLiteral("' ' placa") << QStringLiteral("' ' UF_placa");
    else if (t == TipoNFeTexto::ES)
        c << QStringLiteral("NVL(TRANSLATE(NVL(T.PLACA_VEICULO, N.PLACA_VEICULO), 'A- .', 'A'), ' ') placa")
          << QStringLiteral("NVL(NVL(T.UF_PLACA, N.UF_PLACA), ' ') UF_placa");
    else if (t == TipoNFeTexto::FE)
        c << QStringLiteral("NVL(TRANSLATE(RG.PLACA_VEICULO, 'A- .', 'A'), ' ') placa") << QStringLiteral("NVL(RG.UF_PLACA, ' ') UF_placa");
    else
        c << QStringLiteral("NVL(TRANSLATE(N.PLACA_VEICULO, 'A- .', 'A'), ' ') placa") << QStringLiteral("NVL(N.UF_PLACA, ' ') UF_placa");
    c << QStringLiteral("' ' RNTC");
}

// The volumes (vol): count, kind, brand, weights and seal.
void CabecalhoNFe::volumes(QStringList& c) const
{
    c << QStringLiteral("' ' nVol");
    // The count is taken from where the type keeps it: units of the items for ES and EC, converted
    // quantities for DS, heads for FE, a column of the invoice for the outgoing types. TRUNC drops
    // the fraction, so 12.7 is written as 12, and nothing to add up gives 0.
    if (t == TipoNFeTexto::ES || t == TipoNFeTexto::EC)
        c << QStringLiteral("TO_CHAR(TRUNC(NVL((SELECT SUM(I.QUANTIDADE_UND) FROM korva_mat.item_entrada I WHERE I.SEQUENCIAL_NOTA_ENTRADA = %1), 0))) qVol").arg(seq);
    else if (t == TipoNFeTexto::DS)
        c << QStringLiteral("TO_CHAR(TRUNC(NVL((SELECT SUM(I.QUANTIDADE_CONVERSAO) FROM korva_mat.item_entrada I WHERE I.SEQUENCIAL_NOTA_ENTRADA = %1), 0))) qVol").arg(seq);
    else if (t == TipoNFeTexto::FE)
        // The heads of the species items, else the units of the entry's own items; the kind
        // is the species' group.
        c << QStringLiteral("TO_CHAR(TRUNC(NVL((SELECT SUM(S.QUANTIDADE_CABECAS) FROM korva_mat.item_especie_nota_entrada S WHERE S.SEQUENCIAL_NOTA_ENTRADA = %1),"
                            " NVL((SELECT SUM(I.QUANTIDADE_UND) FROM korva_mat.item_entrada I WHERE I.SEQUENCIAL_NOTA_ENTRADA = %1), 0)))) qVol").arg(seq);
    else
        c << QStringLiteral("TO_CHAR(TRUNC(NVL(N.QUANTIDADE_VOLUMES, 0))) qVol");
    // With species of several groups on one entry, MIN settles on the alphabetically first group
    // name, so the subquery returns one value and not several rows. An entry without species items
    // gives a blank.
    if (t == TipoNFeTexto::FE)
        c << QStringLiteral("NVL((SELECT MIN(GE.DESCRICAO) FROM korva_mat.item_especie_nota_entrada S JOIN korva_pec.especie_gado EG ON EG.ID_ESPECIE_GADO = S.ID_ESPECIE_GADO"
                            " JOIN korva_pec.grupo_especie GE ON GE.ID_GRUPO_ESPECIE = EG.ID_GRUPO_ESPECIE WHERE S.SEQUENCIAL_NOTA_ENTRADA = %1), ' ') esp").arg(seq);
    else
        c << QStringLiteral("NVL(N.ESPECIE_VOLUMES, ' ') esp");
    c
      << QStringLiteral("%1 marca").arg(s && t != TipoNFeTexto::DE ? QStringLiteral("NVL(N.MARCA, ' ')") : QStringLiteral("' '"));
    // Outgoing invoices and entries have separate switches. An explicit 0 hides the weights; a
    // missing setting counts as 1 in the loop below.
    const QString exibePeso = s ? QStringLiteral("P.EXIBE_PESO_NFE_SAIDA") : QStringLiteral("P.EXIBE_PESO_NFE_ENTRADA");
    // A cattle purchase weighs by its receipts' gate weighings (net: gross less tare), else by
    // the entry's weights.
    const QString pesagens = QStringLiteral("(SELECT SUM(%2) FROM korva_pec.recebimento_gado RW JOIN korva_pec.pesagem PW ON PW.ID_PESAGEM = RW.ID_PESAGEM"
                                            " WHERE RW.ID_ORDEM_COMPRA_GADO = N.ID_ORDEM_COMPRA_ANIMAL)");
    // pesagens holds just the marker %2, and arg replaces the lowest-numbered marker it finds, so
    // one call is enough. Receipts of 15000 gross with 6000 tare and 14000 gross with 5500 tare
    // give 9000 + 8500 = 17500 net. Without weighings the sum is null and NVL falls back to the
    // entry's weight.
    const QString pesoLiquido = t == TipoNFeTexto::FE ? QStringLiteral("NVL(%1, N.PESO_LIQUIDO)").arg(pesagens.arg(QStringLiteral("PW.PESO_BRUTO - NVL(PW.PESO_TARA, 0)")))
                                                      : QStringLiteral("N.PESO_LIQUIDO");
    const QString pesoBruto = t == TipoNFeTexto::FE ? QStringLiteral("NVL(%1, N.PESO_BRUTO)").arg(pesagens.arg(QStringLiteral("PW.PESO_BRUTO")))
                                                    : QStringLiteral("N.PESO_BRUTO");
    // Both weights are treated alike: hidden or null gives a blank, otherwise the value is rounded
    // to the configured number of decimals, 3 by default, and printed with three. With the setting
    // at 1, a weight of 120.456 becomes 120.5 and is written as 120.500.
    for (const auto& [col, nome] : {std::pair{pesoLiquido, "pesoL"}, std::pair{pesoBruto, "pesoB"}})
        c << QStringLiteral("CASE WHEN NVL(%1, 1) = 0 OR %2 IS NULL THEN ' ' ELSE TO_CHAR(ROUND(%2, NVL(P.CASA_DECIMAL_PESO_NFE, 3)), 'FM999999999990.000') END %3")
                 .arg(exibePeso, col, QString::fromLatin1(nome));
    c << QStringLiteral("%1 nLacre").arg(t == TipoNFeTexto::F ? QStringLiteral("NVL(R.NUMERO_LACRE, ' ')") : QStringLiteral("' '"));   // the load's seal
}

// A sale's: the producing establishment, the shipping list, order, driver, freight, seal,
// observations, SUFRAMA registration and fiscal seal.
QString infCplVenda()
{
    // One long concatenation whose parts each end in a point and a blank. Oracle ignores null when
    // it joins texts, and '' is null to it, so an absent part leaves the rest intact. A freight of
    // 200.00 at 12 percent gives an ICMS on freight of 24.00. CHR(13) and CHR(10) are removed from
    // the observations because a carriage return ends a record in the layout. The aliases PD, R,
    // MO and CP are those origem joins for F.
    return QStringLiteral(
        "NVL((SELECT 'MERCADORIA PRODUZIDA POR ' || NVL(EP.RAZAO_SOCIAL_TEXTO, TRIM(E.RAZAO_SOCIAL)) || ' SIF ' || E.SIF || '. '"
        "       FROM korva_ven.estabelecimento_produtor EP WHERE EP.CNPJ = KORVA.SO_NUMERO(E.CGC) AND E.SIF IS NOT NULL), '')"
        " || CASE WHEN D.TIPO_PESSOA = 'E' THEN 'País destino: ' || NVL(UPPER(D.NOME_PAIS), 'EXTERIOR') || '. ' ELSE '' END"
        " || 'Romaneio: ' || N.SEQUENCIAL_ROMANEIO || '. '"
        " || CASE WHEN PD.NUMERO_PEDIDO IS NOT NULL THEN 'Nro pedido: ' || PD.NUMERO_PEDIDO || '. ' ELSE '' END"
        " || CASE WHEN PD.ORDEM_CARREGAMENTO IS NOT NULL THEN 'Seq.: ' || PD.ORDEM_CARREGAMENTO || '. ' ELSE '' END"
        " || CASE WHEN MO.NOME IS NOT NULL THEN 'Motorista: ' || TRIM(MO.NOME) || '. ' ELSE '' END"
        " || CASE WHEN NVL(N.FRETE, 0) > 0 AND NVL(P.EXIBE_VALOR_FRETE_NFE, 1) = 1 THEN 'Valor frete: ' || TO_CHAR(N.FRETE, 'FM999G999G999G990D00') || '. ' ELSE '' END"
        " || CASE WHEN NVL(N.FRETE, 0) > 0 AND NVL(P.IMPRIME_ICMS_FRETE_NOTA, 0) = 1 THEN ' Base Cálculo Frete: ' || TO_CHAR(N.FRETE, 'FM999G999G999G990D00')"
        "         || ' Valor ICMS frete: ' || TO_CHAR(ROUND(N.FRETE * NVL(N.ALIQUOTA_ICMS_FRETE, 0) / 100, 2), 'FM999G999G999G990D00')"
        "         || ' Aliq.: ' || TO_CHAR(NVL(N.ALIQUOTA_ICMS_FRETE, 0), 'FM999G990D00') || '. ' ELSE '' END"
        " || CASE WHEN R.NUMERO_LACRE IS NOT NULL THEN 'Nro lacre: ' || R.NUMERO_LACRE || '. ' ELSE '' END"
        " || CASE WHEN N.OBSERVACOES_CORPO IS NOT NULL THEN REPLACE(REPLACE(N.OBSERVACOES_CORPO, CHR(13), ''), CHR(10), '') || '. ' ELSE '' END"
        " || CASE WHEN NVL(CP.VALIDA_SUFRAMA, 0) = 1 AND D.SUFRAMA IS NOT NULL AND D.VALIDADE_SUFRAMA >= TRUNC(N.DATA_EMISSAO)"
        "         THEN 'Cadastro SUFRAMA nro: ' || D.SUFRAMA || ' Validade: ' || TO_CHAR(D.VALIDADE_SUFRAMA, 'DD/MM/YYYY') || '. ' ELSE '' END"
        " || CASE WHEN NVL(P.UTILIZA_SELO_FISCAL, 0) = 1 AND N.SELO_FISCAL IS NOT NULL THEN 'Esta NF-e acompanha selo fiscal nro. ' || N.SELO_FISCAL || '. ' ELSE '' END"
        " || CASE WHEN N.OBSERVACOES_ADICIONAIS IS NOT NULL THEN REPLACE(REPLACE(N.OBSERVACOES_ADICIONAIS, CHR(13), ''), CHR(10), '') || '. ' ELSE '' END infCpl");;
}

QString infCplCompraGado(const QString& seq)
{
    // The settlement's ICMS at origin and advance, the withholdings credited on the tax
    // lines (5 IRRF, 6 INSS, 11 CSLL), the producer invoices of the purchase ("NFP n. 301
    // e 302 de 03/12/2026; ", " ENTRADA PARCIAL" before the "; " when the settlement settles
    // a single slaughter batch that is not whole) and the observations.
    const auto retencao = [&](const char* nome, int tipo) {
        // The credited sum of one tax type on the entry. It is pasted in twice below, for the test
        // and for the amount.
        const QString soma = QStringLiteral("(SELECT SUM(TE.IMPOSTO_CREDITADO) FROM korva_mat.tributacao_entrada TE WHERE TE.SEQUENCIAL_NOTA_ENTRADA = %1"
                                            " AND TE.CODIGO_TIPO_IMPOSTO = %2)").arg(seq).arg(tipo);
        // The text begins with the concatenation sign so that the calls can be strung together
        // after a first expression. A sum that is null or zero adds nothing; a positive one adds
        // the name, the amount with the session's separators and a point.
        return QStringLiteral(" || CASE WHEN NVL(%1, 0) > 0 THEN '%2: ' || TO_CHAR(%1, 'FM999G999G999G990D00') || '. ' ELSE '' END")
            .arg(soma, QString::fromLatin1(nome));
    };
    // The pieces are joined here in C++, so each one after the first must begin with ||. The
    // producer invoices are named by their count: 301 alone, 301 and 302 as "301 e 302", and 301,
    // 303 and 305 as "301 a 305", with the latest issue date. An aggregate without GROUP BY
    // returns a row even for no invoices; HAVING COUNT(*) > 0 removes it, so no empty "NFP n."
    // appears.
    return QStringLiteral("CASE WHEN NVL(N.DESCONTOS, 0) > 0 THEN 'Desconto: ' || TO_CHAR(N.DESCONTOS, 'FM999G999G999G990D00') || '. ' ELSE '' END"
                        " || CASE WHEN NVL(PEC.DESTACA_FUNRURAL, 0) = 1 AND NVL(AC.VALOR_FUNRURAL, 0) > 0 THEN PG.DESCRICAO_FUNRURAL || ' '"
                        "         || TO_CHAR(NVL(PG.FUNRURAL_PESSOA_FISICA, 0), 'FM990D00') || '% : ' || TO_CHAR(AC.VALOR_FUNRURAL, 'FM999G999G999G990D00') || '. ' ELSE '' END"
                        " || CASE WHEN NVL(AC.VALOR_ICMS_ORIGEM, 0) > 0 THEN 'ICMS rec. na origem: ' || TO_CHAR(AC.VALOR_ICMS_ORIGEM, 'FM999G999G999G990D00') || '. ' ELSE '' END"
                        " || CASE WHEN NVL(AC.VALOR_ADIANTAMENTO, 0) > 0 THEN 'Adiantamento: ' || TO_CHAR(AC.VALOR_ADIANTAMENTO, 'FM999G999G999G990D00') || '. ' ELSE '' END")
             + retencao("IRRF", 5) + retencao("INSS", 6) + retencao("CSLL", 11)
             + QStringLiteral(
                   " || NVL((SELECT 'NFP n. ' || CASE WHEN COUNT(*) = 1 THEN TO_CHAR(MIN(NP.NUMERO))"
                   "                                  WHEN COUNT(*) = 2 THEN MIN(NP.NUMERO) || ' e ' || MAX(NP.NUMERO)"
                   "                                  ELSE MIN(NP.NUMERO) || ' a ' || MAX(NP.NUMERO) END"
                   "          || ' de ' || TO_CHAR(MAX(NP.DATA_EMISSAO), 'DD/MM/YYYY')"
                   "          || NVL((SELECT CASE WHEN COUNT(*) = 1 AND MIN(NVL(LA.LOTE_INTEIRO, 1)) = 0 THEN ' ENTRADA PARCIAL' END"
                   "                    FROM korva_pec.acerto_lote_abate AL LEFT JOIN korva_pec.lote_abate LA ON LA.ID_LOTE_ABATE = AL.ID_LOTE_ABATE"
                   "                   WHERE AL.ID_ACERTO = N.ID_ACERTO), '') || '; '"
                   "     FROM korva_pec.nfp_ordem_compra NP WHERE NP.ID_ORDEM_COMPRA_ANIMAL = N.ID_ORDEM_COMPRA_ANIMAL"
                   "      AND (N.ID_PROPRIEDADE_RURAL IS NULL OR NP.ID_PROPRIEDADE_RURAL = N.ID_PROPRIEDADE_RURAL) HAVING COUNT(*) > 0), '')"
                   " || CASE WHEN N.OBSERVACOES_ADICIONAIS IS NOT NULL THEN TRIM(N.OBSERVACOES_ADICIONAIS) || '. ' ELSE '' END infCpl");
}

// The complementary information (infCpl) each type writes.
QString CabecalhoNFe::infCpl() const
{
    // Whatever a case returns must end in the alias infCpl, which nota reads and follows with the
    // text collected by complemento. ES and EC leave the switch and share the entry form after it.
    switch (t) {
    case TipoNFeTexto::F:
        return infCplVenda();
    case TipoNFeTexto::A:
        // The x at the front of TRANSLATE stands for itself; carriage return, line feed and tab
        // have no counterpart and are deleted in a single call. Without that leading character the
        // replacement would be empty, which is null to Oracle.
        return QStringLiteral(
            "CASE WHEN NVL(N.FRETE, 0) > 0 AND NVL(P.EXIBE_VALOR_FRETE_NFE, 1) = 1 THEN 'Vlr frete: ' || TO_CHAR(N.FRETE, 'FM999G999G999G990D00') || '. ' ELSE '' END"
            " || CASE WHEN N.OBSERVACOES_CORPO IS NOT NULL THEN TRANSLATE(N.OBSERVACOES_CORPO, 'x' || CHR(13) || CHR(10) || CHR(9), 'x') || '. ' ELSE '' END"
            " || CASE WHEN N.OBSERVACOES_ADICIONAIS IS NOT NULL THEN TRANSLATE(N.OBSERVACOES_ADICIONAIS, 'x' || CHR(13) || CHR(10) || CHR(9), 'x') || '. ' ELSE '' END infCpl");
    case TipoNFeTexto::DE:
        return QStringLiteral("TRIM(N.OBSERVACOES_CORPO) || '. ' || TRIM(N.OBSERVACOES_ADICIONAIS) || '.' infCpl");
    case TipoNFeTexto::DS:
        return QStringLiteral("TRIM(N.OBSERVACOES_ADICIONAIS) infCpl");
    case TipoNFeTexto::FE:
        return infCplCompraGado(seq);
    case TipoNFeTexto::ES:
    case TipoNFeTexto::EC:
        break;
    }
    // An entry's additional observations (the document manager's), then its own observations.
    return QStringLiteral("TRIM(CASE WHEN N.OBSERVACOES_ADICIONAIS IS NOT NULL THEN TRIM(N.OBSERVACOES_ADICIONAIS) || '. ' ELSE '' END"
                          " || SUBSTR(N.OBSERVACOES, 1, 255)) infCpl");
}

// The additional information (infAdic): for the tax authority and complementary.
void CabecalhoNFe::informacoes(QStringList& c) const
{
    const QString obs = s ? QStringLiteral("N.OBSERVACOES_CORPO") : QStringLiteral("N.OBSERVACOES");
    // Observations of ES and EC entries already appear in infCpl, and this field is a blank for
    // them. For the others a carriage return is removed and a line feed becomes a blank before the
    // cut to 255 characters, so a line break in the text can't split the record.
    if (t == TipoNFeTexto::ES || t == TipoNFeTexto::EC)
        c << QStringLiteral("' ' infAdFisco");
    else
        c << QStringLiteral("TRIM(SUBSTR(REPLACE(REPLACE(%1, CHR(13), ''), CHR(10), ' '), 1, 255)) infAdFisco").arg(obs);   // empty without observations
    c << infCpl();
}

// The keys the records read (no tag): invoice, company, shipping list, purchase.
void CabecalhoNFe::chaves(QStringList& c) const
{
    // ID_NOTA_FISCAL is passed on with its nulls, because monta tests it with isNull before it
    // marks the invoice. The alias SEQUENCIAL_NOTA gives the keys of both tables one name, so the
    // pass over the headers needn't know which table it reads.
    c << QStringLiteral("N.ID_NOTA_FISCAL ID_NOTA_FISCAL")
      << QStringLiteral("N.CODIGO_EMPRESA CODIGO_EMPRESA")
      << QStringLiteral("%1 SEQUENCIAL_NOTA").arg(seq);
    // monta puts this into the name of the file and asks for it for F alone.
    if (t == TipoNFeTexto::F)
        c << QStringLiteral("N.SEQUENCIAL_ROMANEIO SEQUENCIAL_ROMANEIO");
    // complemento binds these three to the statements of the producer invoices and the payments.
    // The order's column is called ID_ORDEM_COMPRA_ANIMAL on the entry and is renamed here, so
    // ID_ORDEM_COMPRA_GADO is the name to ask for.
    if (t == TipoNFeTexto::FE)
        c << QStringLiteral("N.ID_PROPRIEDADE_RURAL ID_PROPRIEDADE_RURAL") << QStringLiteral("N.ID_ORDEM_COMPRA_ANIMAL ID_ORDEM_COMPRA_GADO")
          << QStringLiteral("N.ID_ACERTO ID_ACERTO");
}

// The tables: the invoice, the company and its city, the recipient and its city, the carrier;
// per type the order, shipping list, category and cattle settlement.
QString CabecalhoNFe::origem() const
{
    QString from;
    // Whoever the recipient is, the subquery offers the same column names as D, with typed nulls
    // where a supplier has no SUFRAMA registration, so the column blocks needn't know the source.
    // Each variant turns a null person type into J. The LEFT JOIN keeps an invoice without a
    // recipient at this stage; filtro decides whether it stays.
    const QString destino = cliente
        ? QStringLiteral("LEFT JOIN (SELECT C.CODIGO_CLIENTE CODIGO, C.RAZAO_SOCIAL NOME, NVL(C.TIPO_PESSOA, 'J') TIPO_PESSOA, C.CGC DOC,"
                         " C.INSCRICAO_ESTADUAL IE, C.ENDERECO, C.NUMERO, C.BAIRRO, C.CEP, C.FONE_NFE FONE, C.UF, C.CIDADE,"
                         " C.CODIGO_PAIS_BACEN PAIS, C.NOME_PAIS, C.SUFRAMA, C.VALIDADE_SUFRAMA, C.ID_ENTIDADE FROM korva_fin.cliente C) D ON D.CODIGO = N.CODIGO_CLIENTE")
        // A return to a supplier names the supplier (its name, number and person type), the
        // entries the supplier's entity.
        : (t == TipoNFeTexto::DE ? QStringLiteral("LEFT JOIN (SELECT F.CODIGO_FORNECEDOR CODIGO, NVL(F.RAZAO_SOCIAL, EN.NOME) NOME,"
                                                  " NVL(F.TIPO_PESSOA, NVL(EN.TIPO_PESSOA, 'J')) TIPO_PESSOA, NVL(F.CGC, EN.CPF_CNPJ) DOC,")
                                 : QStringLiteral("LEFT JOIN (SELECT F.CODIGO_FORNECEDOR CODIGO, NVL(EN.NOME, F.RAZAO_SOCIAL) NOME, NVL(EN.TIPO_PESSOA, 'J') TIPO_PESSOA,"
                                                  " NVL(EN.CPF_CNPJ, F.CGC) DOC,"))
          // A return to a supplier: its agricultural registration and, when it has a street,
          // its agricultural address.
          + (t == TipoNFeTexto::DE ? QStringLiteral(" NVL(F.INSCRICAO_AGRICOLA, EN.INSCRICAO_ESTADUAL) IE,"
                                                    " CASE WHEN F.ENDERECO_AGRICOLA IS NULL THEN EN.ENDERECO ELSE F.ENDERECO_AGRICOLA END ENDERECO,"
                                                    " CASE WHEN F.ENDERECO_AGRICOLA IS NULL THEN EN.NUMERO ELSE F.NUMERO_AGRICOLA END NUMERO,"
                                                    " CASE WHEN F.ENDERECO_AGRICOLA IS NULL THEN EN.BAIRRO ELSE F.BAIRRO_AGRICOLA END BAIRRO,"
                                                    " CASE WHEN F.ENDERECO_AGRICOLA IS NULL THEN EN.CEP ELSE F.CEP_AGRICOLA END CEP,"
                                                    " CASE WHEN F.ENDERECO_AGRICOLA IS NULL THEN EN.FONE ELSE F.FONE_AGRICOLA END FONE,")
                                   : QStringLiteral(" EN.INSCRICAO_ESTADUAL IE, EN.ENDERECO, EN.NUMERO, EN.BAIRRO, EN.CEP, EN.FONE,"))
          + QStringLiteral(" NVL(EN.UF, F.UF) UF, NVL(EN.CIDADE_NFE, EN.CIDADE) CIDADE, EN.CODIGO_PAIS PAIS,"
                         " (SELECT PA.NOME FROM korva_fis.pais PA WHERE PA.CODIGO_PAIS = EN.CODIGO_PAIS) NOME_PAIS,"
                         " CAST(NULL AS VARCHAR2(20)) SUFRAMA, CAST(NULL AS DATE) VALIDADE_SUFRAMA, F.ID_ENTIDADE"
                         " FROM korva_mat.fornecedor F LEFT JOIN korva_ven.entidade EN ON EN.ID_ENTIDADE = F.ID_ENTIDADE) D ON D.CODIGO = N.CODIGO_FORNECEDOR");
    // %1 takes the recipient's join and %2 an extra condition on the rural property. That
    // condition has to stand in the ON clause: in WHERE it would drop invoices instead of leaving
    // PRP empty. The order of the joins counts too, because CPD refers to both PRP and D. Postal
    // codes are compared without their hyphen, and the city is reached through the postal code
    // table, so an unknown code means no city.
    const QString comum = QStringLiteral(
        " JOIN korva_fis.empresa E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
        " LEFT JOIN korva_ven.parametros P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
        " LEFT JOIN korva_fin.cep CPE ON CPE.CEP = REPLACE(E.CEP, '-', '')"
        " LEFT JOIN korva_fin.cidade CE ON CE.CODIGO_CIDADE = CPE.CODIGO_CIDADE "
        "%1"
        " LEFT JOIN korva_pec.propriedade_rural PRP ON PRP.ID_PROPRIEDADE_RURAL = N.ID_PROPRIEDADE_RURAL%2"
        " LEFT JOIN korva_fin.cep CPD ON CPD.CEP = REPLACE(CASE WHEN PRP.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PRP.CEP ELSE D.CEP END, '-', '')"
        " LEFT JOIN korva_fin.cidade CD ON CD.CODIGO_CIDADE = CPD.CODIGO_CIDADE")
        .arg(destino, fazendaComoEmpresa     ? QStringLiteral(" AND E.RAMO_ATIVIDADE = 'AGRI'")
                      : t == TipoNFeTexto::FE ? QStringLiteral(" AND NVL(N.UF, ' ') <> 'EX'")
                                              : QString());
    if (s) {
        from = QStringLiteral(" FROM korva_mat.nota_saida N") + comum;
        // The shipping list's carrier goes before the invoice's, so R must be joined before T. In
        // the same way MO depends on R, and CPG and LE on the order PD. They are LEFT JOINs, so a
        // sale without an order or shipping list keeps its row.
        if (t == TipoNFeTexto::F)
            from += QStringLiteral(" LEFT JOIN korva_ven.pedido PD ON PD.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO"
                                   " LEFT JOIN korva_ven.condicao_pagamento CPG ON CPG.ID_CONDICAO_PAGAMENTO = PD.ID_CONDICAO_PAGAMENTO"
                                   " LEFT JOIN korva_ven.romaneio R ON R.SEQUENCIAL_ROMANEIO = N.SEQUENCIAL_ROMANEIO"
                                   " LEFT JOIN korva_ven.motorista MO ON MO.CODIGO_MOTORISTA = R.CODIGO_MOTORISTA"
                                   " LEFT JOIN korva_fin.local_entrega LE ON LE.SEQUENCIAL_LOCAL_ENTREGA = PD.SEQUENCIAL_LOCAL_ENTREGA"
                                   " LEFT JOIN korva_fin.cep CPLE ON CPLE.CEP = REPLACE(LE.CEP, '-', '')"
                                   " LEFT JOIN korva_fin.cidade CLE ON CLE.CODIGO_CIDADE = CPLE.CODIGO_CIDADE"
                                   " LEFT JOIN korva_ven.categoria_pedido CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = N.SEQUENCIAL_CATEGORIA_PEDIDO"
                                   " LEFT JOIN korva_ven.transportadora T ON T.SEQUENCIAL_TRANSPORTADORA = NVL(R.SEQUENCIAL_TRANSPORTADORA, N.SEQUENCIAL_TRANSPORTADORA)");
        else if (t == TipoNFeTexto::A)
            from += QStringLiteral(" LEFT JOIN korva_ven.categoria_pedido CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = N.SEQUENCIAL_CATEGORIA_PEDIDO"
                                   " LEFT JOIN korva_ven.transportadora T ON T.SEQUENCIAL_TRANSPORTADORA = N.SEQUENCIAL_TRANSPORTADORA");
        else
            from += QStringLiteral(" LEFT JOIN korva_ven.transportadora T ON T.SEQUENCIAL_TRANSPORTADORA = N.SEQUENCIAL_TRANSPORTADORA");
    } else {
        // The settlement, the rancher, the cattle parameters and the receipt are joined for FE
        // alone. RG is tied to the lowest receipt id of the purchase order, so an order with
        // several receipts doesn't repeat the header once per receipt. The carrier of FE comes
        // from that receipt, for the other entries from the entry itself, which is why T is joined
        // last.
        from = QStringLiteral(" FROM korva_mat.nota_entrada N") + comum
            + (t == TipoNFeTexto::FE ? QStringLiteral(" LEFT JOIN korva_pec.acerto AC ON AC.ID_ACERTO = N.ID_ACERTO"
                                                      " LEFT JOIN korva_pec.pecuarista PEC ON PEC.ID_ENTIDADE = D.ID_ENTIDADE"
                                                      " LEFT JOIN korva_pec.parametros_gado PG ON PG.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
                                                      // the purchase order's first cattle receipt: payment, carrier, plate
                                                      " LEFT JOIN korva_pec.recebimento_gado RG ON RG.ID_RECEBIMENTO_GADO = (SELECT MIN(R1.ID_RECEBIMENTO_GADO)"
                                                      "   FROM korva_pec.recebimento_gado R1 WHERE R1.ID_ORDEM_COMPRA_GADO = N.ID_ORDEM_COMPRA_ANIMAL)")
                                     : QString())
            + QStringLiteral(" LEFT JOIN korva_mat.categoria_nota_entrada CAT ON CAT.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA"
                             " LEFT JOIN korva_ven.transportadora T ON T.SEQUENCIAL_TRANSPORTADORA = %1")
                  .arg(t == TipoNFeTexto::FE ? QStringLiteral("RG.SEQUENCIAL_TRANSPORTADORA") : QStringLiteral("N.SEQUENCIAL_TRANSPORTADORA"));
    }
    return from;
}

QString CabecalhoNFe::filtro() const
{
    // An invoice whose company or recipient has no city (its postal code names none) has
    // no NF-e: the result window lists it.
    QString where = QStringLiteral(" WHERE %1 IN (SELECT NUMERO FROM korva.clausula_in WHERE CHAVE = 1)"
                                   " AND CE.CODIGO_CIDADE IS NOT NULL AND (D.TIPO_PESSOA = 'E' OR CD.CODIGO_CIDADE IS NOT NULL%2)")
                        .arg(seq, t == TipoNFeTexto::FE ? QStringLiteral(" OR ") + compraExterior : QString());
    // In homologation a sale of any category passes; elsewhere one whose category makes documents
    // without fiscal validity is left out. A missing setting counts as homologation and a missing
    // category as valid. An invoice dropped here was still found by consultaIdentificacao and is
    // listed as not generated.
    if (t == TipoNFeTexto::F)
        where += QStringLiteral(" AND (NVL(P.IDENTIFICACAO_AMBIENTE_NFE, 2) = 2 OR NVL(CP.GERA_DOC_SEM_VALIDADE_FISCAL, 0) = 0)");
    // The order of the headers is the order of the texts in the file. For F it also decides which
    // invoice receives which number when monta counts up from nfini. A and DE ask for no order.
    QString ordem;
    if (t == TipoNFeTexto::F)
        ordem = QStringLiteral(" ORDER BY N.NOTA_SAIDA");
    else if (!s)
        ordem = QStringLiteral(" ORDER BY N.NOTA_ENTRADA");
    return where + ordem;
}

} // namespace

// Puts the column blocks, the joins and the filter together. The blocks append to one list and the
// commas come from join, so a block may add nothing, as entrega does for types other than F.
// Fields are read by alias, so the sequence of the calls can change without touching the records.
// The statement has no parameters: the invoices come from key 1 of korva.clausula_in, which
// pedidas fills beforehand.
QString consultaCabecalho(TipoNFeTexto t)
{
    const CabecalhoNFe h(t);
    QStringList c;
    h.identificacao(c);
    h.emitente(c);
    h.destinatario(c);
    h.entrega(c);
    h.totais(c);
    h.transportador(c);
    h.volumes(c);
    h.informacoes(c);
    h.chaves(c);
    return QStringLiteral("SELECT /*PRG #8110*/ ") + c.join(QStringLiteral(",\n ")) + h.origem() + h.filtro();
}

namespace {

// What the blocks of the item statement share: the document type, the quantities, unit,
// unit price and value written, and the tax situation codes of the item.
struct ItemNFeTexto {
    explicit ItemNFeTexto(TipoNFeTexto tipo);
    TipoNFeTexto t;
    bool s;       // outgoing: korva_ven.item_saida_produto
    bool ec;      // members' milk: no taxes written
    bool venda;   // F: one NF-e item per batch
    bool gado;    // FE: the species, own and ICMS-at-origin items
    // Decides between two sets of column names for the taxes: BASE_ICMS and its like on product
    // lines and returned products, BASE_CALCULO_ICMS and its like on entry items. The three tax
    // blocks ask it instead of testing types.
    bool dev;     // DS: the returned products, korva_ven.devolucao_cliente_item
    // The item's taxes are kept as a sale's product line keeps them (outgoing, DS).
    bool colunasDeProduto() const { return s || dev; }
    // SQL expressions, not values, over the aliases that origem joins for the type. quantidade
    // ends up as qTrib, quantidadeComercial as qCom and quantidadeBase as qBCProd; unitario and
    // valor become the unit prices and vProd.
    QString quantidade, quantidadeComercial, quantidadeBase, unidade, unitario, valor;
    QString icms, ipi, pis, cofins;   // the situation codes written

    // The columns of each group of the item, in the layout's order.
    void identificacao(QStringList& c) const;
    void produto(QStringList& c) const;
    void grupoIcms(QStringList& c) const;
    void grupoIpi(QStringList& c) const;
    void grupoPisCofins(QStringList& c) const;
    QString origem() const;   // FROM, joins, WHERE and ORDER BY
};

// Fills the expressions in three families that follow the tables: outgoing items, returned
// products and entry items. The column blocks paste them in and ask for the type again just where
// it has a rule of its own. s, ec, venda, gado and dev are set before the body runs, so it can
// rely on them.
ItemNFeTexto::ItemNFeTexto(TipoNFeTexto tipo)
    : t(tipo), s(saida(tipo)), ec(tipo == TipoNFeTexto::EC), venda(tipo == TipoNFeTexto::F), gado(tipo == TipoNFeTexto::FE),
      dev(tipo == TipoNFeTexto::DS)
{
    QString cstIcms, cstIpi, cstPis, cstCofins;
    if (s) {
        // A product sold by the piece (TIPO_UNIDADE 'U') counts its pieces; a sale item with
        // batches is one NF-e item per batch, its commercial quantity the batch's weight.
        quantidade = venda ? QStringLiteral("CASE WHEN PR.TIPO_UNIDADE = 'U' THEN I.QUANTIDADE WHEN I.CODIGO_UNIDADE_MEDIDA = 'KG' THEN I.PESO ELSE I.QUANTIDADE END")
                           : QStringLiteral("CASE WHEN I.CODIGO_UNIDADE_MEDIDA = 'KG' THEN I.PESO ELSE I.QUANTIDADE END");
        // The sequence of the conditions counts. The piece test stands first, so a product sold by
        // the piece keeps its pieces even when the item has batches. Then come the weight of the
        // batch, the weight of the item for KG, and finally the quantity.
        quantidadeComercial = venda ? QStringLiteral("CASE WHEN PR.TIPO_UNIDADE = 'U' THEN I.QUANTIDADE WHEN L.ID_ITEM_SAIDA_PRODUTO_LOTE IS NOT NULL THEN L.PESO"
                                                     " WHEN I.CODIGO_UNIDADE_MEDIDA = 'KG' THEN I.PESO ELSE I.QUANTIDADE END")
                                    : quantidade;
        // Looks at the product's kind of unit and not at the unit of the item: P takes the weight,
        // the others the quantity.
        quantidadeBase = venda ? QStringLiteral("CASE WHEN PR.TIPO_UNIDADE = 'P' THEN I.PESO ELSE I.QUANTIDADE END") : quantidade;
        // A prefers the product's weight unit, F the unit on the item with the product's as
        // fallback. DE has the item's unit or a blank, since its statement joins no product under
        // the alias PR.
        unidade = t == TipoNFeTexto::A ? QStringLiteral("NVL(PR.CODIGO_UNIDADE_PESO, NVL(I.CODIGO_UNIDADE_MEDIDA, 'UN'))")
                : venda ? QStringLiteral("NVL(I.CODIGO_UNIDADE_MEDIDA, NVL(PR.CODIGO_UNIDADE_MEDIDA, ' '))")
                        : QStringLiteral("NVL(I.CODIGO_UNIDADE_MEDIDA, ' ')");
        unitario = QStringLiteral("I.VALOR_UNITARIO");
        // A multiplies quantity and unit price. F first takes the percentage discount off the
        // price: 10 at 5.00 with 10 percent gives 10 * 4.50 = 45.00. DE uses the stored total and
        // multiplies when that is null. The brackets around %1 keep the CASE of the quantity
        // together.
        valor = t == TipoNFeTexto::A ? QStringLiteral("ROUND((%1) * I.VALOR_UNITARIO, 2)").arg(quantidade)
              : venda ? QStringLiteral("ROUND((%1) * (I.VALOR_UNITARIO - I.VALOR_UNITARIO * NVL(I.PERCENTUAL_DESCONTO, 0) / 100), 2)").arg(quantidade)
                      : QStringLiteral("NVL(I.VALOR_TOTAL, ROUND((%1) * I.VALOR_UNITARIO, 2))").arg(quantidade);
        cstIcms = QStringLiteral("I.SITUACAO_TRIBUTARIA");
        cstIpi = QStringLiteral("I.SITUACAO_TRIBUTARIA_IPI");
        cstPis = QStringLiteral("I.SITUACAO_TRIBUTARIA_PIS");
        cstCofins = QStringLiteral("I.SITUACAO_TRIBUTARIA_COFINS");
    } else if (dev) {
        // A returned product counts its returned weight, at its unit price.
        quantidade = quantidadeComercial = quantidadeBase = QStringLiteral("I.PESO");
        unidade = QStringLiteral("NVL(PR.CODIGO_UNIDADE_MEDIDA, ' ')");
        unitario = QStringLiteral("I.VALOR_UNITARIO");
        valor = QStringLiteral("ROUND(I.PESO * I.VALOR_UNITARIO, 2)");
        cstIcms = QStringLiteral("I.SITUACAO_TRIBUTARIA");
        cstIpi = QStringLiteral("I.SITUACAO_TRIBUTARIA_IPI");
        cstPis = QStringLiteral("I.SITUACAO_TRIBUTARIA_PIS");
        cstCofins = QStringLiteral("I.SITUACAO_TRIBUTARIA_COFINS");
    } else {
        // Entries have a single quantity, the converted one, and use it for the commercial, the
        // taxed and the base quantity alike.
        quantidade = QStringLiteral("I.QUANTIDADE_CONVERSAO");
        quantidadeComercial = quantidadeBase = quantidade;
        // The cattle statement already falls back to the material's unit inside its union and
        // joins no M outside it, so naming M here would fail for FE; its last resort is CB.
        unidade = gado ? QStringLiteral("NVL(I.CODIGO_UNIDADE_MEDIDA, 'CB')") : QStringLiteral("NVL(I.CODIGO_UNIDADE_MEDIDA, NVL(M.UNIDADE_COMPRA, ' '))");
        unitario = QStringLiteral("I.VALOR_UNITARIO_ITEM");
        // Milk is valued on the quantity rounded to whole units: 1234.6 at 2.00 gives 1235 * 2.00
        // = 2470.00. The other entries take the stored total.
        valor = ec ? QStringLiteral("ROUND(ROUND(I.QUANTIDADE_CONVERSAO, 0) * I.VALOR_UNITARIO_ITEM, 2)") : QStringLiteral("I.VALOR_TOTAL");
        cstIcms = QStringLiteral("I.CODIGO_SITUACAO_TRIBUTARIA");
        cstIpi = QStringLiteral("I.SITUACAO_TRIBUTARIA_IPI");
        cstPis = QStringLiteral("I.SITUACAO_TRIBUTARIA_PIS");
        cstCofins = QStringLiteral("I.SITUACAO_TRIBUTARIA_COFINS");
    }
    // Milk gets fixed codes, the same that cst() gives the other types when an item has none
    // stored: 40 for ICMS, 52 for IPI and 07 for PIS and COFINS. They are written as quoted SQL
    // literals because they are pasted into the same places as the expressions.
    icms = ec ? QStringLiteral("'40'") : cst(cstIcms, "040");
    ipi = ec ? QStringLiteral("'52'") : cst(cstIpi, "052");
    pis = ec ? QStringLiteral("'07'") : cst(cstPis, "007");
    cofins = ec ? QStringLiteral("'07'") : cst(cstCofins, "007");
}

// The product (prod) as the document names it: item number, additional text, code,
// description and NCM.
void ItemNFeTexto::identificacao(QStringList& c) const
{
    if (s) {
        // The window order must equal the ORDER BY that origem uses for the same type; otherwise
        // the rows would arrive with their item numbers out of sequence. For F the batch belongs
        // to it, as each batch is numbered as an item.
        const QString ordem = venda                   ? QStringLiteral("I.ID_ITEM_SAIDA_PRODUTO, L.ID_ITEM_SAIDA_PRODUTO_LOTE")
                            : t == TipoNFeTexto::DE ? QStringLiteral("I.GRUPO, I.ORDEM")
                                                    : QStringLiteral("I.ID_ITEM_SAIDA_PRODUTO");
        // The tax-guide price: the product's highest positive price in the table the
        // installation names; a sale below it names it.
        const QString pauta = QStringLiteral("(SELECT MAX(TP.PRECO) FROM korva_ven.item_tabela_preco TP WHERE TP.ID_TABELA_PRECO = CK.TABELA_PAUTA"
                                             " AND TP.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO AND TP.PRECO > 0)");
        // An export sale takes the export description and a domestic one the invoicing
        // description; both fall back to the plain one. CL is joined for F alone, so the test on
        // the person type can't be used for A or DE.
        const QString descricao = venda ? QStringLiteral("CASE WHEN CL.TIPO_PESSOA = 'E' THEN NVL(PR.DESCRICAO_EXPORTACAO, PR.DESCRICAO)"
                                                         " ELSE NVL(PR.DESCRICAO_FATURAMENTO, PR.DESCRICAO) END")
                                        : QStringLiteral("PR.DESCRICAO");
        // The guide-price note is written when the unit price is below the guide: 9.50 against
        // 10.00 names 10.00. Without a guide price the subquery is null, the comparison isn't true
        // and a blank results. F and A add the item's quantity in brackets to the description. The
        // NCM loses its points and is padded to eight digits, so 1234.56.78 gives 12345678; DE
        // joins no classification and leaves it blank.
        c << QStringLiteral("ROW_NUMBER() OVER (ORDER BY %1) nItem").arg(ordem)
          << (venda ? QStringLiteral("CASE WHEN I.VALOR_UNITARIO < %1 THEN 'Pauta Fiscal: Prod.: ' || PR.CODIGO_PRODUTO || ' Valor Pauta: '"
                                     " || TO_CHAR(%1, 'FM999999999990.00') || '.' ELSE ' ' END infAdProd").arg(pauta)
                    : QStringLiteral("' ' infAdProd"))
          << (t == TipoNFeTexto::DE  ? QStringLiteral("'CFOP' || KORVA_VEN.CODIGO_NATUREZA(N.SEQUENCIAL_NOTA_SAIDA) cProd")   // the invoice's operation
              : t == TipoNFeTexto::A ? QStringLiteral("NVL(TO_CHAR(PR.CODIGO_PRODUTO), 'CFOP' || KORVA_VEN.CODIGO_NATUREZA(N.SEQUENCIAL_NOTA_SAIDA)) cProd")
                                     : QStringLiteral("NVL(TO_CHAR(PR.CODIGO_PRODUTO), ' ') cProd"))
          << QStringLiteral("' ' cEAN")
          << (t == TipoNFeTexto::DE ? QStringLiteral("SUBSTR(NVL(I.DESCRICAO, ' '), 1, 120) xProd")   // a returned item: its description alone
                                    : QStringLiteral("SUBSTR(NVL(%1, ' ') || ' (' || TO_CHAR(NVL(I.QUANTIDADE, 0)) || ')', 1, 120) xProd").arg(descricao))
          << (t == TipoNFeTexto::DE ? QStringLiteral("' ' NCM") : QStringLiteral("NVL(LPAD(REPLACE(CF.CODIGO_NCM, '.', ''), 8, '0'), ' ') NCM"));
    } else if (dev) {
        // Returned products are written with the plain description, without a quantity. The
        // statement for DS joins no classification, hence the blank NCM. The numbering follows the
        // item's key, like the ORDER BY in origem.
        c << QStringLiteral("ROW_NUMBER() OVER (ORDER BY I.ID_DEVOLUCAO_CLIENTE_ITEM) nItem") << QStringLiteral("' ' infAdProd")
          << QStringLiteral("NVL(TO_CHAR(PR.CODIGO_PRODUTO), ' ') cProd") << QStringLiteral("' ' cEAN")
          << QStringLiteral("NVL(PR.DESCRICAO, ' ') xProd") << QStringLiteral("' ' NCM");
    } else {
        // For cattle the code and description are the ones the union prepared, so species, own
        // items and the ICMS at origin need no distinction here. The numbering follows GRUPO and
        // ORDEM there and the item's key for the other entries, as origem sorts them.
        c << QStringLiteral("ROW_NUMBER() OVER (ORDER BY %1) nItem").arg(gado ? QStringLiteral("I.GRUPO, I.ORDEM") : QStringLiteral("I.SEQUENCIAL_ITEM_ENTRADA"))
          << QStringLiteral("' ' infAdProd")
          << (gado ? QStringLiteral("NVL(I.CPROD, ' ') cProd")
              // Members' milk: the milk's identifier; an item without one keeps its material's code.
              : ec ? QStringLiteral("NVL(I.IDENTIFICADOR_LEITE, TO_CHAR(I.CODIGO_MATERIAL)) cProd")
                   : QStringLiteral("TO_CHAR(I.CODIGO_MATERIAL) cProd"))
          << QStringLiteral("' ' cEAN")
          << (gado                     ? QStringLiteral("SUBSTR(NVL(I.XPROD, ' '), 1, 120) xProd")
              : t == TipoNFeTexto::ES ? QStringLiteral("SUBSTR(NVL(I.DETALHES, NVL(M.DESCRICAO, ' ')), 1, 120) xProd")   // the item's details first
                                      : QStringLiteral("SUBSTR(NVL(M.DESCRICAO, ' '), 1, 120) xProd"))
          << QStringLiteral("%1 NCM").arg(t == TipoNFeTexto::DS || ec ? QStringLiteral("' '")
                                                                 : QStringLiteral("NVL(LPAD(REPLACE(CF.CODIGO_NCM, '.', ''), 8, '0'), ' ')"));
    }
}

// The product's operation, quantities, prices and value, and the ICMS group's situation.
void ItemNFeTexto::produto(QStringList& c) const
{
    const QString branco = QStringLiteral("' '");
    // DE and FE take the highest code of the tax lines because their statements join no NO; the
    // other types read the item's operation, which for F and A falls back to the invoice's in that
    // join. TAG_N completes the record's name and has to agree with the field lists in itens: 00
    // gives N02, 20 gives N04, 90 gives N10, while 41 and 50 fall to ELSE and share N06 with 40. A
    // alone writes a discount on the item, a blank when it is zero.
    c << QStringLiteral("' ' EX_TIPI") << QStringLiteral("' ' genero")
      << QStringLiteral("%1 CFOP").arg(t == TipoNFeTexto::DE || gado ? maiorCfop(t) : QStringLiteral("NVL(SUBSTR(KORVA.SO_NUMERO(NO.CFOP), 1, 4), ' ')"))
      << QStringLiteral("%1 uCom").arg(ec ? QStringLiteral("'LT'") : unidade)
      << QStringLiteral("%1 qCom").arg(quatro(quantidadeComercial))
      << QStringLiteral("%1 vUnCom").arg(quatro(unitario))
      << QStringLiteral("%1 vProd").arg(dinheiro(valor))
      << QStringLiteral("' ' cEANtrib")
      << QStringLiteral("%1 uTrib").arg(ec ? QStringLiteral("'LT'") : unidade)
      << QStringLiteral("%1 qTrib").arg(quatro(quantidade))
      << QStringLiteral("%1 vUnTrib").arg(quatro(unitario))
      << QStringLiteral("' ' vFrete") << QStringLiteral("' ' vSeg")
      << QStringLiteral("%1 vDesc").arg(t == TipoNFeTexto::A ? QStringLiteral("CASE WHEN NVL(I.VALOR_DESCONTO, 0) = 0 THEN ' ' ELSE %1 END").arg(dinheiro(QStringLiteral("I.VALOR_DESCONTO"))) : branco)
      << QStringLiteral("CASE %1 WHEN '00' THEN '02' WHEN '10' THEN '03' WHEN '20' THEN '04' WHEN '30' THEN '05' WHEN '40' THEN '06'"
                        " WHEN '51' THEN '07' WHEN '60' THEN '08' WHEN '70' THEN '09' WHEN '90' THEN '10' ELSE '06' END TAG_N").arg(icms)
      << QStringLiteral("'0' orig")
      << QStringLiteral("%1 CST").arg(icms);
}

// The ICMS (N): base, rate, value, reduction, and the substitution fields.
void ItemNFeTexto::grupoIcms(QStringList& c) const
{
    // Product lines and entry items hold the same figures under different names. On entry items
    // the rate is the column called ICMS, not an amount.
    const bool p = colunasDeProduto();
    const QString base = p ? QStringLiteral("I.BASE_ICMS") : QStringLiteral("I.BASE_CALCULO_ICMS");
    const QString aliq = p ? QStringLiteral("I.ALIQUOTA_ICMS") : QStringLiteral("I.ICMS");
    const QString vicms = p ? QStringLiteral("I.VALOR_ICMS") : QStringLiteral("I.VALOR_ICMS_NFE");
    // Milk's CST 40 leads to an N record with the code alone, so these columns aren't written.
    // They are still selected, as blanks, which gives the statement the same aliases for each
    // type.
    if (ec) {
        c << QStringLiteral("'3' modBC");
        for (const char* n : {"vBC", "pICMS", "vICMS", "pRedBC", "modBCST", "pMVast", "pRedBCST", "vBCST", "pICMSST", "vICMSST"})
            c << QStringLiteral("' ' %1").arg(QString::fromLatin1(n));
    } else {
        // An invoice without ICMS (its ICMS total; the stand-alone one's and the entries' base
        // total) writes no item base, except the cattle purchase's item of the ICMS paid at
        // origin, whose base is that ICMS.
        const QString total = t == TipoNFeTexto::F || t == TipoNFeTexto::DE ? QStringLiteral("KORVA_FIS.VALOR_ICMS(N.SEQUENCIAL_NOTA_SAIDA)")
                            : t == TipoNFeTexto::A                          ? QStringLiteral("KORVA_FIS.BASE_ICMS(N.SEQUENCIAL_NOTA_SAIDA)")
                                                                            : QStringLiteral("KORVA_MAT.F_BASE_ICMS(N.SEQUENCIAL_NOTA_ENTRADA)");
        // The total is looked at for the whole invoice: if it is zero or null, the item's base is
        // written as 0.00 even when the item has one stored. For FE the added condition on GRUPO
        // exempts the item of the ICMS at origin. A missing modality is written as 3. Rate and
        // value are taken from the item without that test.
        c << QStringLiteral("NVL(TO_CHAR(I.MODALIDADE_BASE_ICMS), '3') modBC")
          << QStringLiteral("CASE WHEN NVL(%1, 0) = 0%3 THEN '0.00' ELSE %2 END vBC")
                 .arg(total, dinheiro(base), gado ? QStringLiteral(" AND I.GRUPO <> 3") : QString())
          << QStringLiteral("%1 pICMS").arg(taxa(aliq))
          << QStringLiteral("%1 vICMS").arg(dinheiro(vicms));
        // Whether a zero reduction becomes a blank depends on the type: for F and A in
        // homologation or under CST 90, for DE and DS under CST 90, for the other entries in each
        // case. Where none of this applies, zero is written as 0.00.
        if (t == TipoNFeTexto::F || t == TipoNFeTexto::A)
            c << QStringLiteral("CASE WHEN NVL(I.REDUCAO_ICMS, 0) = 0 AND (NVL(P.IDENTIFICACAO_AMBIENTE_NFE, 2) = 2 OR %1 = '90') THEN ' ' ELSE %2 END pRedBC")
                     .arg(icms, taxa(QStringLiteral("I.REDUCAO_ICMS")));
        else if (t == TipoNFeTexto::DE || t == TipoNFeTexto::DS)
            c << QStringLiteral("CASE WHEN NVL(I.REDUCAO_ICMS, 0) = 0 AND %1 = '90' THEN ' ' ELSE %2 END pRedBC").arg(icms, taxa(QStringLiteral("I.REDUCAO_ICMS")));
        else
            c << QStringLiteral("CASE WHEN NVL(I.REDUCAO_ICMS, 0) = 0 THEN ' ' ELSE %1 END pRedBC").arg(taxa(QStringLiteral("I.REDUCAO_ICMS")));
        if (t == TipoNFeTexto::ES) {
            // Supply entries write the substitution fields without asking for a modality: it is
            // fixed as 3, a zero reduction becomes a blank, and null base, rate or value become
            // 0.00.
            c << QStringLiteral("'3' modBCST") << QStringLiteral("' ' pMVast")
              << QStringLiteral("CASE WHEN NVL(I.ALIQUOTA_REDUCAO_ICMS_ST, 0) = 0 THEN ' ' ELSE %1 END pRedBCST").arg(taxa(QStringLiteral("I.ALIQUOTA_REDUCAO_ICMS_ST")))
              << QStringLiteral("%1 vBCST").arg(dinheiro(QStringLiteral("I.BASE_CALCULO_ICMS_ST")))
              << QStringLiteral("%1 pICMSST").arg(taxa(QStringLiteral("I.ALIQUOTA_ICMS_ST")))
              << QStringLiteral("%1 vICMSST").arg(dinheiro(QStringLiteral("I.VALOR_ICMS_ST")));
        } else {
            // Only an item with an ST modality writes the substitution: its modality, the
            // reduction (a sale's: its base reduction, blank when zero; a stand-alone
            // sale's: its ST reduction; the returns and the cattle purchase: none) and the
            // ST base, rate and value.
            const QString modalidade = QStringLiteral("I.MODALIDADE_BASE_ICMS_ST");
            // The test is wrapped around the finished text because dinheiro and taxa turn null
            // into 0.00: afterwards an item without substitution could no longer be told from one
            // with zero values.
            const auto comSt = [&](const QString& e) {
                return QStringLiteral("CASE WHEN %1 IS NULL THEN ' ' ELSE %2 END").arg(modalidade, e);
            };
            const QString reducao = t == TipoNFeTexto::F ? QStringLiteral("CASE WHEN NVL(I.REDUCAO_ICMS, 0) = 0 THEN ' ' ELSE %1 END").arg(taxa(QStringLiteral("I.REDUCAO_ICMS")))
                                  : t == TipoNFeTexto::A ? taxa(QStringLiteral("I.REDUCAO_ICMS_ST"))
                                                         : QStringLiteral("' '");
            // The modality is converted to text because the other branch of the CASE is a blank,
            // and both branches must have one type.
            c << QStringLiteral("%1 modBCST").arg(comSt(QStringLiteral("TO_CHAR(%1)").arg(modalidade)))
              << QStringLiteral("' ' pMVast")
              << QStringLiteral("%1 pRedBCST").arg(comSt(reducao))
              << QStringLiteral("%1 vBCST").arg(comSt(dinheiro(p ? QStringLiteral("I.BASE_ICMS_ST") : QStringLiteral("I.BASE_CALCULO_ICMS_ST"))))
              << QStringLiteral("%1 pICMSST").arg(comSt(taxa(QStringLiteral("I.ALIQUOTA_ICMS_ST"))))
              << QStringLiteral("%1 vICMSST").arg(comSt(dinheiro(QStringLiteral("I.VALOR_ICMS_ST"))));
        }
    }
}

// The IPI (O).
void ItemNFeTexto::grupoIpi(QStringList& c) const
{
    // Whether the group is written at all comes from the configuration CK and not from the item.
    // The four codes sent to O07 are the ones for which itens adds vIPI and the record O10; a code
    // added here and not there would give an O07 record without its value. %1 is replaced by the
    // whole expression of the code, so tag and code rest on the same value.
    c << QStringLiteral("CASE WHEN NVL(CK.RECUPERA_IPI, 0) = 1 THEN 'SIM' ELSE 'NAO' END CRIA_TAG_O")
      << QStringLiteral("' ' clEnq") << QStringLiteral("' ' CNPJProd") << QStringLiteral("' ' cSelo") << QStringLiteral("' ' qSelo")
      << QStringLiteral("'999' cEnq")
      << QStringLiteral("CASE WHEN %1 IN ('00', '49', '50', '99') THEN '07' ELSE '08' END TAG_O07_O08").arg(ipi)
      << QStringLiteral("%1 CST_IPI").arg(ipi);
    // Milk's fixed code 52 leads to O08, which holds the code alone, so the amounts stay blank.
    if (ec) {
        for (const char* n : {"vIPI", "vBCIPI", "pIPI"})
            c << QStringLiteral("' ' %1").arg(QString::fromLatin1(n));
    } else if (colunasDeProduto()) {
        c << QStringLiteral("%1 vIPI").arg(dinheiro(QStringLiteral("I.VALOR_IPI")))
          << QStringLiteral("%1 vBCIPI").arg(dinheiro(QStringLiteral("I.BASE_IPI")))
          << QStringLiteral("%1 pIPI").arg(taxa(QStringLiteral("I.ALIQUOTA_IPI")));
    } else {
        // On entry items the IPI rate is the column called IPI; the amount is VALOR_IPI_NFE.
        c << QStringLiteral("%1 vIPI").arg(dinheiro(QStringLiteral("I.VALOR_IPI_NFE")))
          << QStringLiteral("%1 vBCIPI").arg(dinheiro(QStringLiteral("I.BASE_CALCULO_IPI")))
          << QStringLiteral("%1 pIPI").arg(taxa(QStringLiteral("I.IPI")));
    }
}

// PIS (Q) and COFINS (S).
void ItemNFeTexto::grupoPisCofins(QStringList& c) const
{
    // Tag and code are built from the same expression, so they can't drift apart. The alias
    // CST_CONFINS is spelled the same way in itens; a change has to be made in both places.
    c << QStringLiteral("%1 TAG_Q").arg(tagPisCofins(pis)) << QStringLiteral("%1 CST_PIS").arg(pis)
      << QStringLiteral("%1 TAG_S").arg(tagPisCofins(cofins)) << QStringLiteral("%1 CST_CONFINS").arg(cofins);
    // Milk's code 07 leads to Q04 and S04, which hold the code alone. The amounts are selected as
    // blanks, so that the aliases itens may ask for exist.
    if (ec) {
        for (const char* n : {"vBC_PIS", "pPIS", "vPIS", "qBCProd", "vAliqProd", "vBC_COFINS", "pCOFINS", "vCOFINS", "qBCProd_COFINS", "vAliqProd_COFINS"})
            c << QStringLiteral("' ' %1").arg(QString::fromLatin1(n));
    } else {
        // The same choice between two sets of column names as in grupoIcms. On entry items the
        // rate is the percentage column.
        const bool p = colunasDeProduto();
        const QString bp = p ? QStringLiteral("I.BASE_PIS") : QStringLiteral("I.BASE_CALCULO_PIS");
        const QString ap = p ? QStringLiteral("I.ALIQUOTA_PIS") : QStringLiteral("I.ALIQUOTA_PERCENTUAL_PIS");
        const QString vp = p ? QStringLiteral("I.VALOR_PIS") : QStringLiteral("I.VALOR_PIS_NFE");
        const QString bc = p ? QStringLiteral("I.BASE_COFINS") : QStringLiteral("I.BASE_CALCULO_COFINS");
        const QString ac = p ? QStringLiteral("I.ALIQUOTA_COFINS") : QStringLiteral("I.ALIQUOTA_PERCENTUAL_COFINS");
        const QString vc = p ? QStringLiteral("I.VALOR_COFINS") : QStringLiteral("I.VALOR_COFINS_NFE");
        // Base, rate and value are taken as stored and merely formatted: a base of 100.00 with a
        // rate of 1.65 is written as 100.00 and 1.65, and the value isn't worked out from them.
        // Null gives 0.00.
        c << QStringLiteral("%1 vBC_PIS").arg(dinheiro(bp)) << QStringLiteral("%1 pPIS").arg(taxa(ap))
          << QStringLiteral("%1 vPIS").arg(dinheiro(vp)) << QStringLiteral("%1 qBCProd").arg(quatro(quantidadeBase))
          << QStringLiteral("%1 vAliqProd").arg(quatro(vp))
          << QStringLiteral("%1 vBC_COFINS").arg(dinheiro(bc)) << QStringLiteral("%1 pCOFINS").arg(taxa(ac))
          << QStringLiteral("%1 vCOFINS").arg(dinheiro(vc))
          << QStringLiteral("%1 qBCProd_COFINS").arg(quatro(venda || dev ? QStringLiteral("I.QUANTIDADE") : quantidade))   // a sale's, a returned product's: its quantity
          << QStringLiteral("%1 vAliqProd_COFINS").arg(quatro(vc));
    }
}

// The tables of each type's items, in the items' order.
QString ItemNFeTexto::origem() const
{
    QString from;
    // The LEFT JOIN on the batches gives one row per batch and still one row, with L empty, for an
    // item without any. The parameters P are needed for the environment test of the ICMS
    // reduction, CL for the export description.
    if (venda)
        from = QStringLiteral(" FROM korva_ven.item_saida_produto I"
                              " JOIN korva_mat.nota_saida N ON N.SEQUENCIAL_NOTA_SAIDA = I.SEQUENCIAL_NOTA_SAIDA"
                              " LEFT JOIN korva_ven.item_saida_produto_lote L ON L.ID_ITEM_SAIDA_PRODUTO = I.ID_ITEM_SAIDA_PRODUTO"
                              " LEFT JOIN korva_fin.cliente CL ON CL.CODIGO_CLIENTE = N.CODIGO_CLIENTE"
                              " LEFT JOIN korva_ven.produto PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
                              " LEFT JOIN korva_fis.classificacao_fiscal CF ON CF.ID_CLASSIFICACAO_FISCAL = PR.ID_CLASSIFICACAO_FISCAL"
                              " LEFT JOIN korva_mat.natureza_operacao NO ON NO.CODIGO_NATUREZA_OPERACAO = NVL(I.CODIGO_NATUREZA_OPERACAO, N.CODIGO_NATUREZA_OPERACAO)"
                              " LEFT JOIN korva_ven.parametros P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
                              " LEFT JOIN korva.config_korva CK ON 1 = 1"
                              " WHERE I.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA ORDER BY I.ID_ITEM_SAIDA_PRODUTO, L.ID_ITEM_SAIDA_PRODUTO_LOTE");
    else if (t == TipoNFeTexto::DE)
        from = QStringLiteral(" FROM (") + itensDevolucaoFornecedor()
            + QStringLiteral(") I"
                             " JOIN korva_mat.nota_saida N ON N.SEQUENCIAL_NOTA_SAIDA = I.SEQUENCIAL_NOTA_SAIDA"
                             " LEFT JOIN korva_ven.parametros P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
                             " LEFT JOIN korva.config_korva CK ON 1 = 1"
                             " ORDER BY I.GRUPO, I.ORDEM");
    else if (s)
        from = QStringLiteral(" FROM korva_ven.item_saida_produto I"
                              " JOIN korva_mat.nota_saida N ON N.SEQUENCIAL_NOTA_SAIDA = I.SEQUENCIAL_NOTA_SAIDA"
                              " LEFT JOIN korva_ven.produto PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
                              " LEFT JOIN korva_fis.classificacao_fiscal CF ON CF.ID_CLASSIFICACAO_FISCAL = PR.ID_CLASSIFICACAO_FISCAL"
                              " LEFT JOIN korva_mat.natureza_operacao NO ON NO.CODIGO_NATUREZA_OPERACAO = NVL(I.CODIGO_NATUREZA_OPERACAO, N.CODIGO_NATUREZA_OPERACAO)"
                              " LEFT JOIN korva_ven.parametros P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
                              " LEFT JOIN korva.config_korva CK ON 1 = 1"
                              " WHERE I.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA ORDER BY I.ID_ITEM_SAIDA_PRODUTO");
    else if (dev)
        from = QStringLiteral(" FROM korva_ven.devolucao_cliente_item I"
                              " JOIN korva_ven.devolucao_cliente D ON D.ID_DEVOLUCAO_CLIENTE = I.ID_DEVOLUCAO_CLIENTE"
                              " JOIN korva_mat.nota_entrada N ON N.SEQUENCIAL_NOTA_ENTRADA = D.SEQUENCIAL_NOTA_ENTRADA"
                              " LEFT JOIN korva_ven.produto PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
                              " LEFT JOIN korva_mat.natureza_operacao NO ON NO.CODIGO_NATUREZA_OPERACAO = I.CODIGO_NATUREZA_OPERACAO"
                              " LEFT JOIN korva_ven.parametros P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
                              " LEFT JOIN korva.config_korva CK ON 1 = 1"
                              " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA ORDER BY I.ID_DEVOLUCAO_CLIENTE_ITEM");
    else if (gado)
        from = QStringLiteral(" FROM (") + itensCompraGado()
            + QStringLiteral(") I"
                             " JOIN korva_mat.nota_entrada N ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"
                             " LEFT JOIN korva_fis.classificacao_fiscal CF ON CF.ID_CLASSIFICACAO_FISCAL = I.ID_CLASSIFICACAO_FISCAL"
                             " LEFT JOIN korva_ven.parametros P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
                             " LEFT JOIN korva.config_korva CK ON 1 = 1"
                             " ORDER BY I.GRUPO, I.ORDEM");
    else
        from = QStringLiteral(" FROM korva_mat.item_entrada I"
                              " JOIN korva_mat.nota_entrada N ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"
                              " LEFT JOIN korva_mat.material M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
                              " LEFT JOIN korva_fis.classificacao_fiscal CF ON CF.ID_CLASSIFICACAO_FISCAL = NVL(I.ID_CLASSIFICACAO_FISCAL, M.ID_CLASSIFICACAO_FISCAL)"
                              " LEFT JOIN korva_mat.natureza_operacao NO ON NO.CODIGO_NATUREZA_OPERACAO = I.CODIGO_NATUREZA_OPERACAO"
                              " LEFT JOIN korva_ven.parametros P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
                              " LEFT JOIN korva.config_korva CK ON 1 = 1"
                              " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA ORDER BY I.SEQUENCIAL_ITEM_ENTRADA");
    return from;
}

} // namespace

// Put together like the header statement. origem already ends in ORDER BY, so nothing can be
// appended after it. The result has :SEQUENCIAL_NOTA as its parameter, which itens binds for each
// invoice.
QString consultaItens(TipoNFeTexto t)
{
    const ItemNFeTexto i(t);
    QStringList c;
    i.identificacao(c);
    i.produto(c);
    i.grupoIcms(c);
    i.grupoIpi(c);
    i.grupoPisCofins(c);
    return QStringLiteral("SELECT /*PRG #8110*/ ") + c.join(QStringLiteral(",\n ")) + i.origem();
}

// Each row describes one invoice referred to: its access key, the data that identify it when it
// has none, and, for A and DS, a sentence for the complementary text. referenciaEComplemento
// writes B13 when the key is filled and B14 otherwise, so the other columns must be given in
// either case.
QString consultaReferenciadas(TipoNFeTexto t)
{
    // Referenced entries. The text stops right after its condition, so that the callers can append
    // AND and the TIPO they want. AAMM is the issue date as two-digit year and month.
    const QString entrada = QStringLiteral(
        "SELECT NE.CHAVE_ACESSO_NFE refNFe, NVL(TO_CHAR(KORVA.CODIGO_UF_IBGE(NVL(NE.UF, E.UF))), ' ') cUF,"
        " NVL(TO_CHAR(NE.DATA_EMISSAO, 'YYMM'), ' ') AAMM, LPAD(NVL(KORVA.SO_NUMERO(E.CGC), '0'), 14, '0') CNPJ, '01' mod,"
        " NVL(KORVA.SO_NUMERO(NE.SERIE), '1') serie, TO_CHAR(NE.NOTA_ENTRADA) nNF,"
        " ' Nota fiscal Nro. ' || NE.NOTA_ENTRADA || ' emitida em: ' || TO_CHAR(NE.DATA_EMISSAO, 'DD/MM/YYYY') observacao,"
        " NE.ID_NOTA_FISCAL ID_NOTA_FISCAL, R.TIPO TIPO"
        " FROM korva_mat.nota_saida_referencia R JOIN korva_mat.nota_entrada NE ON NE.SEQUENCIAL_NOTA_ENTRADA = R.SEQUENCIAL_NOTA_ENTRADA"
        " JOIN korva_fis.empresa E ON E.CODIGO_EMPRESA = NE.CODIGO_EMPRESA WHERE R.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA");
    // Referenced outgoing invoices, as a select list without FROM; A and DS supply their own. %1
    // is the CNPJ, %2 the series and %3 the TIPO literal. observacao begins with a blank, which
    // separates the sentences when several are strung together.
    const QString saidaRef = QStringLiteral(
        "SELECT KORVA_MAT.CHAVE_ACESSO_NFE(NS.SEQUENCIAL_NOTA_SAIDA, 'S') refNFe, NVL(TO_CHAR(KORVA.CODIGO_UF_IBGE(E.UF)), ' ') cUF,"
        " NVL(TO_CHAR(NS.DATA_EMISSAO, 'YYMM'), ' ') AAMM, %1 CNPJ, '01' mod,"
        " %2 serie, TO_CHAR(NS.NOTA_SAIDA) nNF,"
        " ' Nota fiscal Nro. ' || NS.NOTA_SAIDA || ' emitida em: ' || TO_CHAR(NS.DATA_EMISSAO, 'DD/MM/YYYY') observacao,"
        " NS.ID_NOTA_FISCAL ID_NOTA_FISCAL, '%3' TIPO");
    switch (t) {
    case TipoNFeTexto::A:
        // UNION ALL pairs columns by position, so saidaRef and entrada must list theirs in the
        // same order. Outgoing invoices are taken as complements (C) and entries as returns (D),
        // both through the reference table.
        return QStringLiteral("SELECT /*PRG #8110*/ * FROM (") + saidaRef.arg(QStringLiteral("LPAD(NVL(KORVA.SO_NUMERO(E.CGC), '0'), 14, '0')"),
                                                                     QStringLiteral("NVL(KORVA.SO_NUMERO(NS.SERIE), '1')"), QStringLiteral("C"))
            + QStringLiteral(" FROM korva_mat.nota_saida_referencia R JOIN korva_mat.nota_saida NS ON NS.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA_REF"
                             " JOIN korva_fis.empresa E ON E.CODIGO_EMPRESA = NS.CODIGO_EMPRESA"
                             " WHERE R.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA AND R.TIPO = 'C' UNION ALL ")
            + entrada + QStringLiteral(" AND R.TIPO = 'D') X");
    case TipoNFeTexto::DE:
        // The columns are named here because observacao is left out; referenciaEComplemento
        // doesn't read it for DE.
        return QStringLiteral("SELECT /*PRG #8110*/ refNFe, cUF, AAMM, CNPJ, mod, serie, nNF, ID_NOTA_FISCAL, TIPO FROM (") + entrada
            + QStringLiteral(" AND R.TIPO = 'D') X");
    case TipoNFeTexto::DS:
        // The returned sale is found through the company and the invoice number kept on the entry,
        // not through the reference table. The series loses hyphens and the letter U: "U-1" gives
        // 1, and "U" alone leaves nothing, which Oracle treats as null, so NVL gives 1.
        return QStringLiteral("SELECT /*PRG #8110*/ * FROM (")
            + saidaRef.arg(QStringLiteral("CASE WHEN CLR.TIPO_PESSOA = 'J' THEN LPAD(NVL(KORVA.SO_NUMERO(CLR.CGC), '0'), 14, '0')"
                                          " ELSE LPAD(NVL(KORVA.SO_NUMERO(E.CGC), '0'), 14, '0') END"),
                           QStringLiteral("NVL(REPLACE(REPLACE(NS.SERIE, '-', ''), 'U', ''), '1')"), QStringLiteral("D"))
            + QStringLiteral(" FROM korva_mat.nota_entrada N JOIN korva_mat.nota_saida NS ON NS.CODIGO_EMPRESA = N.CODIGO_EMPRESA AND NS.NOTA_SAIDA = N.NOTA_SAIDA"
                             " LEFT JOIN korva_fin.cliente CLR ON CLR.CODIGO_CLIENTE = NS.CODIGO_CLIENTE"
                             " JOIN korva_fis.empresa E ON E.CODIGO_EMPRESA = NS.CODIGO_EMPRESA WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA) X");
    default:
        // F, FE, ES and EC get no statement. GeradorNFeTexto::Private::referencias names the same
        // three types as the cases above, and nota opens the statement for those alone.
        return {};
    }
}

// One statement for all types: each branch tests :TPNF, so the branches for other types return no
// rows. ORIGEM sorts the lines: the public body's discount, then the tax lines, the group
// observations and the cattle observation, and complemento joins them in that order. For a public
// body, a base of 1000 with a reduction of 20 and a rate of 12 gives ROUND(1000 - 200, 2) = 800
// and an ICMS of 96.00. HAVING removes the row that a SUM over no items would return.
QString consultaInfCpl()
{
    // G and D take the separators of the session, unlike dinheiro with its fixed point. The marker
    // is left open here and filled below with base, value and rate in turn.
    const QString br = QStringLiteral("TO_CHAR(NVL(%1, 0), 'FM999G999G999G990D00')");
    // The observations of the ICMS groups of an outgoing invoice's products, for its order
    // category and the region of its recipient's state.
    const auto gruposIcms = [](const QString& nota, const QString& condicao) {
        // %1 is the condition on :TPNF and %2 what follows the key, either "=" or "IN", so arg
        // receives condicao before nota. DISTINCT gives an observation once when several products
        // share a group. The recipient may be a customer or a supplier, so the state is taken from
        // CL and otherwise from FO; the joins on state and region leave out observations meant for
        // other regions.
        return QStringLiteral(
                   "SELECT DISTINCT 3 ORIGEM, GO.OBSERVACAO OBSERVACAO"
                   "  FROM korva_ven.item_saida_produto I JOIN korva_mat.nota_saida NG ON NG.SEQUENCIAL_NOTA_SAIDA = I.SEQUENCIAL_NOTA_SAIDA"
                   "  JOIN korva_ven.produto PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
                   "  JOIN korva_ven.grupo_icms_observacao GO ON GO.ID_GRUPO_ICMS = PR.ID_GRUPO_ICMS AND GO.SEQUENCIAL_CATEGORIA_PEDIDO = NG.SEQUENCIAL_CATEGORIA_PEDIDO"
                   "  LEFT JOIN korva_fin.cliente CL ON CL.CODIGO_CLIENTE = NG.CODIGO_CLIENTE"
                   "  LEFT JOIN korva_mat.fornecedor FO ON FO.CODIGO_FORNECEDOR = NG.CODIGO_FORNECEDOR"
                   "  JOIN korva_mat.estado UF ON UF.UF = NVL(CL.UF, FO.UF) AND UF.REGIAO = GO.REGIAO"
                   " WHERE %1 AND NG.SEQUENCIAL_NOTA_SAIDA %2 AND GO.OBSERVACAO IS NOT NULL")
            .arg(condicao, nota);
    };
    // Sales to public bodies: the ICMS the body does not pay, item by item. The debited tax
    // lines of ICMS, PIS and COFINS, unless the order category computes ICMS on freight or
    // is a "serosa" category. The ICMS groups' observations of the invoice, or for a
    // customer return of the sale it returns.
    return QStringLiteral("SELECT /*PRG #8110*/ OBSERVACAO FROM (")
        + QStringLiteral(
              "SELECT 1 ORIGEM, 'VALOR DO ICMS DESCONTADO R$ ' || TO_CHAR(SUM(ROUND(ROUND(NVL(I.BASE_ICMS, 0) - NVL(I.BASE_ICMS, 0) * NVL(I.REDUCAO_ICMS, 0) / 100, 2)"
              "        * NVL(I.ALIQUOTA_ICMS, 0) / 100, 2)), 'FM999G999G999G990D00') OBSERVACAO"
              "  FROM korva_ven.item_saida_produto I JOIN korva_mat.nota_saida N ON N.SEQUENCIAL_NOTA_SAIDA = I.SEQUENCIAL_NOTA_SAIDA"
              "  JOIN korva_ven.categoria_pedido CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = N.SEQUENCIAL_CATEGORIA_PEDIDO"
              " WHERE :TPNF = 'F' AND N.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA AND N.CODIGO_EMPRESA = :CODIGO_EMPRESA AND NVL(CP.VENDA_ORGAO_PUBLICO, 0) = 1"
              " HAVING SUM(I.BASE_ICMS) IS NOT NULL"
              " UNION ALL "
              "SELECT DISTINCT 2 ORIGEM, 'Nat. Op.: ' || SUBSTR(KORVA.SO_NUMERO(NO.CFOP), 1, 4) || ' Base Calc. Prod.: ' || %1"
              "       || ' Valor ' || CASE IM.CODIGO_TIPO_IMPOSTO WHEN 1 THEN 'ICMS' WHEN 3 THEN 'PIS' ELSE 'COFINS' END || ' Prod.: ' || %2"
              "       || ' Aliq.: ' || %3 || ' ' || SUBSTR(IM.OBSERVACAO, 1, 20) || '; ' OBSERVACAO"
              "  FROM korva_ven.imposto_nota_saida IM JOIN korva_mat.nota_saida N ON N.SEQUENCIAL_NOTA_SAIDA = IM.SEQUENCIAL_NOTA_SAIDA"
              "  LEFT JOIN korva_ven.categoria_pedido CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = N.SEQUENCIAL_CATEGORIA_PEDIDO"
              "  LEFT JOIN korva_mat.natureza_operacao NO ON NO.CODIGO_NATUREZA_OPERACAO = IM.CODIGO_NATUREZA_OPERACAO"
              " WHERE :TPNF IN ('F', 'A') AND IM.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA AND IM.CODIGO_TIPO_IMPOSTO IN (1, 3, 4)"
              "   AND NVL(IM.TRATAMENTO, 1) = 1 AND NVL(CP.CALCULA_ICMS_FRETE, 0) = 0 AND NVL(CP.CATEGORIA_SEROSA, 0) = 0"
              " UNION ALL ")
              .arg(br.arg(QStringLiteral("IM.BASE")), br.arg(QStringLiteral("IM.VALOR")), br.arg(QStringLiteral("IM.ALIQUOTA")))
        + gruposIcms(QStringLiteral("= :SEQUENCIAL_NOTA"), QStringLiteral(":TPNF IN ('F', 'A', 'DE')"))
        + QStringLiteral(" UNION ALL ")
        + gruposIcms(QStringLiteral("IN (SELECT NS.SEQUENCIAL_NOTA_SAIDA FROM korva_mat.nota_entrada NE JOIN korva_mat.nota_saida NS"
                                    " ON NS.CODIGO_EMPRESA = NE.CODIGO_EMPRESA AND NS.NOTA_SAIDA = NE.NOTA_SAIDA WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA)"),
                     QStringLiteral(":TPNF = 'DS'"))
        // A cattle purchase: the observation of the ICMS group its company's cattle
        // parameters name for the nature it is returned under.
        + QStringLiteral(" UNION ALL SELECT 4 ORIGEM, GI.OBSERVACAO || '; ' OBSERVACAO FROM korva_mat.nota_entrada NE"
                         " JOIN korva_pec.parametros_gado_natureza PN ON PN.CODIGO_EMPRESA = NE.CODIGO_EMPRESA"
                         "  AND PN.CODIGO_NATUREZA_OPERACAO = KORVA_MAT.NATUREZA_DEVOLUCAO(NE.SEQUENCIAL_NOTA_ENTRADA)"
                         " JOIN korva_ven.grupo_icms GI ON GI.ID_GRUPO_ICMS = PN.ID_GRUPO_ICMS"
                         " WHERE :TPNF = 'FE' AND NE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA AND GI.OBSERVACAO IS NOT NULL")
        + QStringLiteral(") X ORDER BY ORIGEM, OBSERVACAO");
}

// Invoices of 1000.00 and 500.00 give one row with their sum of 1500.00. EXISTS is used instead of
// a join so that an invoice sharing two species with the entry is added once. HAVING COUNT(*) > 0
// removes the row that an aggregate over nothing would return, so complemento finds the statement
// empty and adds no text.
QString consultaTotalNFP()
{
    return QStringLiteral(
        "SELECT /*PRG #8110*/ 'Total NFP.: ' || TO_CHAR(SUM(P.VALOR_TOTAL), 'FM999G999G999G990D00') || ';' NFP_VALOR_TOTAL"
        "  FROM korva_pec.nfp_ordem_compra P"
        " WHERE P.ID_ORDEM_COMPRA_ANIMAL = :ID_ORDEM_COMPRA_GADO AND P.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL"
        // The producer invoices holding a species of the entry's items, each once; one
        // whose species were never kept counts.
        "   AND (EXISTS (SELECT 1 FROM korva_pec.nfp_ordem_compra_especie PE JOIN korva_mat.item_especie_nota_entrada S"
        "                ON S.ID_ESPECIE_GADO = PE.ID_ESPECIE_GADO"
        "               WHERE PE.ID_NOTA_FISCAL_PRODUTOR = P.ID_NOTA_FISCAL_PRODUTOR AND S.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA)"
        "        OR NOT EXISTS (SELECT 1 FROM korva_pec.nfp_ordem_compra_especie PE WHERE PE.ID_NOTA_FISCAL_PRODUTOR = P.ID_NOTA_FISCAL_PRODUTOR))"
        " HAVING COUNT(*) > 0");
}

// Gives one finished piece per payment of the settlement, in order of due date. The leading blank
// parts it from the piece before and the semicolon closes it, so complemento can string them
// together as they are. A null ID_ACERTO matches no row, and then the heading isn't written
// either.
QString consultaNPR()
{
    return QStringLiteral(
        "SELECT /*PRG #8110*/ ' Vlr.: ' || TO_CHAR(P.VALOR, 'FM999G999G999G990D00') || ' Venc.: ' || TO_CHAR(P.DATA_VENCIMENTO, 'DD/MM/YYYY') || ';' NPR"
        "  FROM korva_pec.pagamento_acerto P WHERE P.ID_ACERTO = :ID_ACERTO ORDER BY P.DATA_VENCIMENTO");
}

// SUM with OVER () adds up all rows of X without merging them, so each title also carries the
// invoice's totals: titles of 600.00 and 400.00 without discount give VOrig and VLiq 1000.00 on
// both rows, a blank VDesc, and VDup 600.00 and 400.00. nota takes Y02 from the first row and a
// Y07 from each. :NFAT merely returns the number bound to it. The IN list keeps a title linked
// both to the invoice and to its order from appearing twice. An index without a value counts as 1.
QString consultaTitulo()
{
    // The titles linked to the invoice or its order that have a representative whose
    // commission type is not of composition 'R'; the original, discount and net values are
    // taken over the same titles. The due date is the initial one (before any extension)
    // when the title's collection species prints it ('O').
    return QStringLiteral(
        "SELECT /*PRG #8110*/ TO_CHAR(:NFAT) NFAT,"
        " TO_CHAR(SUM(X.VALOR) OVER (), 'FM999999999999990.00') VOrig,"
        " CASE WHEN ROUND(SUM(X.VALOR) OVER () * SUM(X.DESCONTO) OVER () / 100, 2) = 0 THEN ' '"
        "      ELSE TO_CHAR(ROUND(SUM(X.VALOR) OVER () * SUM(X.DESCONTO) OVER () / 100, 2), 'FM999999999999990.00') END VDesc,"
        " TO_CHAR(SUM(X.VALOR) OVER () - ROUND(SUM(X.VALOR) OVER () * SUM(X.DESCONTO) OVER () / 100, 2), 'FM999999999999990.00') VLiq,"
        " X.NUMERO_TITULO NDup, TO_CHAR(X.VENCIMENTO, 'YYYY-MM-DD') DVenc, TO_CHAR(X.VALOR, 'FM999999999999990.00') VDup"
        " FROM (SELECT T.NUMERO_TITULO,"
        "              CASE WHEN EC.IMPRESSAO_VENCIMENTO_FAT = 'O' THEN NVL(T.DATA_VENCIMENTO_ORIGINAL, T.DATA_VENCIMENTO)"
        "                   ELSE T.DATA_VENCIMENTO END VENCIMENTO,"
        "              ROUND(T.VALOR * NVL(KORVA_FIN.VALOR_INDICE(T.CODIGO_INDICE, N.DATA_EMISSAO), 1), 2) VALOR, NVL(T.DESCONTO, 0) DESCONTO"
        "         FROM korva_fin.titulo_receber T"
        "         JOIN korva_mat.nota_saida N ON N.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA"
        "         LEFT JOIN korva_fin.representante RP ON RP.CODIGO_REPRESENTANTE = T.CODIGO_REPRESENTANTE"
        "         LEFT JOIN korva_fin.especie_comissao TC ON TC.SEQUENCIAL_ESPECIE_COMISSAO = RP.SEQUENCIAL_ESPECIE_COMISSAO"
        "         LEFT JOIN korva_fin.especie_cobranca EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA"
        "        WHERE T.CODIGO_REPRESENTANTE IS NOT NULL AND NVL(TC.COMPOSICAO, ' ') <> 'R'"
        "          AND T.SEQUENCIAL_TITULO_RECEBER IN (SELECT R.SEQUENCIAL_TITULO_RECEBER FROM korva_fin.relacionamento_titulo_receber R"
        "                                              WHERE R.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA"
        "                                                 OR (R.SEQUENCIAL_PEDIDO IS NOT NULL AND R.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO))) X"
        " ORDER BY X.VENCIMENTO, X.NUMERO_TITULO");
}

} // namespace edoc
