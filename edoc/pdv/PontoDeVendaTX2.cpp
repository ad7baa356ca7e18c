// The TX2 text of a point-of-sale coupon (NFC-e, or the NF-e a point of sale issues for a
// coupon): the batch number, the tag queries whose column names are the field names, and
// the groups in their order.
#include "edoc/pdv/PontoDeVendaPrivate.h"

#include "edoc/TX2NFe.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "shell/U_KORVA.h"

#include <QDateTime>

namespace edoc {

namespace db = platform::db;
using platform::ui::ResultColor;

namespace {

// The ICMS situation sets of the fields.
const char* const kPdvSetT = "'000','010','020','051','070','090','100','110','120','151','170','190','200','210','220','251','270','290','900'";
// Situations with tax substitution, used for VBCST_W05 in the totals and for the _N18 to _N23
// fields of an item. Two kinds of code mix here: in '010' or '270' the last two digits are the
// situation, while '201', '202' and '900' are whole CSOSN codes.
const char* const kPdvSetS = "'010','030','070','090','110','130','170','190','201','202','210','230','270','290','900'";
// Situations for which an item states its origin (ORIG_N11). It is the union of kPdvSetN and the
// CSOSN codes 101, 102, 201, 202, 500 and 900, so a code added to either side has to be added here
// as well or the item loses its origin.
const char* const kPdvSetO = "'000','010','020','030','040','041','050','051','060','070','090','100','101','102','110','120','130','140',"
                             "'141','150','151','160','170','190','200','201','202','210','220','230','240','241','250','251','260',"
                             "'270','290','500','900'";
// Situations written as a two-digit CST: '260' gives '60' in CST_N12. It shares no code with the
// list behind CSOSN_N12A, so an item carries a CST or a CSOSN and not both; keep the two lists
// disjoint.
const char* const kPdvSetN = "'000','010','020','030','040','041','050','051','060','070','090','100','110','120','130','140',"
                             "'141','150','151','160','170','190','200','210','220','230','240','241','250','251','260',"
                             "'270','290'";
// Situations that may carry a relieved ICMS value (VICMSDESON_N28A). Membership is not enough
// there: the layout must not be 3 and the value must be above zero.
const char* const kPdvSetD = "'020','030','040','041','050','070','090','120','130','140','141','150','170','190','220','230','240',"
                             "'241','250','270','290'";
// Situations that may carry a base reduction (PREDBC_N14); the item query also asks for a
// reduction other than zero.
const char* const kPdvReducao = "'020','051','070','090','120','151','170','190','220','251','270','290','900'";

// One row serves two tests, first equality with nome and then the pattern. bandeiraCartao runs
// them in C++ and sqlBandeiraPdv writes them as SQL, so a brand added to the table reaches both.
struct BandeiraPdv {
    const char* nome;     // the brand's name as an operator is called
    // The pattern has to work as an SQL LIKE and in contemPadraoPdv, which knows % but gives _ no
    // special meaning. Keep a % at both ends, because contemPadraoPdv accepts text before and
    // after the parts in any case.
    const char* padrao;   // the pattern a longer name contains
    // The value of TBAND_YA06; a name no row matches gets '99'.
    const char* codigo;
};
// In the order of the tests; a name that contains ALELO is an ALELO card, never ELO.
const BandeiraPdv kBandeirasPdv[] = {
    {"VISA", "%VISA%", "01"},           {"MASTERCARD", "%MASTERCARD%", "02"}, {"AMERICAN EXPRESS", "%AMERICAN%EXPRESS%", "03"},
    {"SOROCRED", "%SOROCRED%", "04"},   {"DINERS CLUB", "%DINERS%CLUB%", "05"}, {"ALELO", "%ALELO%", "10"},
    {"ELO", "%ELO%", "06"},             {"HIPERCARD", "%HIPERCARD%", "07"},   {"AURA", "%AURA%", "08"},
    {"CABAL", "%CABAL%", "09"},         {"BANES CARD", "%BANES CARD%", "11"}, {"CALCARD", "%CALCARD%", "12"},
    {"CREDZ", "%CREDZ%", "13"},         {"DISCOVER", "%DISCOVER%", "14"},     {"GOODCARD", "%GOODCARD%", "15"},
    {"GREENCARD", "%GREENCARD%", "16"}, {"HIPER", "%HIPER%", "17"},           {"JCB", "%JCB%", "18"},
    {"MAIS", "%MAIS%", "19"},           {"MAXVAN", "%MAXVAN%", "20"},         {"POLICARD", "%POLICARD%", "21"},
    {"REDECOMPRAS", "%REDECOMPRAS%", "22"}, {"SODEXO", "%SODEXO%", "23"},     {"VALECARD", "%VALECARD%", "24"},
    {"VEROCHEQUE", "%VEROCHEQUE%", "25"}, {"VR", "%VR%", "26"},               {"TICKET", "%TICKET%", "27"},
};

// Repeats in C++ what LIKE does with the table's patterns. The comparison is case-sensitive, so
// the caller passes an upper-case name.
bool contemPadraoPdv(const QString& nome, const QString& padrao)
{
    // "%A%B%": the parts in order.
    qsizetype de = 0;
    // Skipping empty parts drops the pieces outside the first and last %. A pattern without any
    // part would match every name.
    for (const QString& parte : padrao.split(u'%', Qt::SkipEmptyParts)) {
        const qsizetype p = nome.indexOf(parte, de);
        if (p < 0)
            return false;
        // The next part is searched after the end of this one, which enforces order without
        // overlap. For %AMERICAN%EXPRESS%, "AMERICAN EXPRESS" finds AMERICAN at 0, moves to 8 and
        // finds EXPRESS at 9; "EXPRESS AMERICAN" finds AMERICAN at 8, moves to 16 and fails.
        de = p + parte.size();
    }
    return true;
}

// The brand of an upper-case name, as SQL.
QString sqlBandeiraPdv(const QString& expr)
{
    // CASE stops at the first WHEN that holds, so the order of the table decides. A null name
    // makes each comparison unknown and falls to ELSE '99'.
    QString s = QStringLiteral("CASE");
    for (const BandeiraPdv& b : kBandeirasPdv)
        s += QStringLiteral(" WHEN %1 = '%2' THEN '%3'").arg(expr, QLatin1String(b.nome), QLatin1String(b.codigo));
    // The patterns come after the whole equality pass, as in bandeiraCartao. Within them HIPERCARD
    // stands before HIPER, so "HIPERCARD GOLD" becomes '07' and not '17'.
    for (const BandeiraPdv& b : kBandeirasPdv)
        s += QStringLiteral(" WHEN %1 LIKE '%2' THEN '%3'").arg(expr, QLatin1String(b.padrao), QLatin1String(b.codigo));
    return s + QStringLiteral(" ELSE '99' END");
}

// Both arguments are pasted into the SQL as they are, so they must be constants of the program and
// not data. The set already brings its own quotes and commas.
QString emConjunto(const char* campo, const char* conjunto)
{
    return QStringLiteral("%1 IN (%2)").arg(QLatin1String(campo), QLatin1String(conjunto));
}

// A technical note in force at the database's date.
QString notaVigente(const char* versao)
{
    // The condition brings the binds EMPRESA, MODELO_DOC and AMBIENTE into the query that uses it;
    // comum in gerarNFCe fills them. A null model counts as '65'. If the function returns null the
    // comparison is unknown, and a CASE treats the note as not in force.
    return QStringLiteral("(TRUNC(SYSDATE) >= korva_pdv.datavigencianotatecnica('2020.006', :EMPRESA, NVL(:MODELO_DOC, '65'), '%1', :AMBIENTE))")
        .arg(QLatin1String(versao));
}

// One row for the coupon's header, issuer, recipient and technical contact. The column aliases
// become field names, so renaming one changes the text sent. Company is an inner join, while
// settings, cities, customer, property and category are left joins: a missing record there leaves
// nulls and does not lose the coupon. NATOP_B04 takes the operation with the largest summed gross
// value among the items, and on a tie the smallest code.
QString sqlTagsNFCe()
{
    // True for an NFC-e whatever its version, and for an NF-e in 3.10 or 4.00. It chooses between
    // DHEMI_B09 and DEMI_B09, so the two dates are never both filled, and it switches on IDDEST,
    // INDFINAL and INDPRES.
    const QString moderno = QStringLiteral("(:PTIPO_ENVIO = 'NFCE' OR :PVERSAO_XML_NFE IN ('3.10', '4.00'))");
    // The recipient fields are held back when this matches. With a null CPF the comparison is
    // unknown and so is its NOT, which is why the address columns add OR C.CPF IS NULL; without it
    // a customer registered without a document on the coupon would lose the address.
    const QString zeros = QStringLiteral("C.CPF = '00000000000'");
    // The choice hangs on the property's id and not on each column, so an address comes whole from
    // the rural property or whole from the customer. A property with an empty district gives a
    // null district, not the customer's.
    auto end = [](const char* pr, const char* cli) {
        return QStringLiteral("CASE WHEN C.ID_PROPRIEDADE IS NOT NULL THEN %1 ELSE %2 END").arg(QLatin1String(pr), QLatin1String(cli));
    };
    // CNPJ_E02 and CPF_E03 exclude each other: a property's CNPJ wins if the coupon has a
    // document, otherwise a length of 14 goes to the first and a shorter one to the second, and
    // state 'EX' gets neither. Phones are padded to 12 digits and lose the first, leaving 11:
    // 1122223333 becomes 001122223333 and then 01122223333. The postal code is joined as stored
    // and loses its hyphen only in the output, so the two tables must write it alike.
    return QStringLiteral(
               "SELECT CASE WHEN :PTIPO_ENVIO = 'NFCE' THEN 'NFCE' ELSE 'NFE' END || C.CHAVE_ACESSO ID_A03,"
               " CASE WHEN :PTIPO_ENVIO = 'NFE' THEN P.VERSAO_XML ELSE P.VERSAO_XML_NFCE END VERSAO_A02,"
               " SUBSTR(TO_CHAR(CIE.CODIGO_IBGE), 1, 2) CUF_B02,"
               " NVL(C.SENHA_CHAVE_ACESSO, TO_CHAR(C.ID_CUPOM)) CNF_B03,"
               " (SELECT SUBSTR(N.CODIGO_NATUREZA_OPERACAO || ' ' || N.DESCRICAO, 1, 60) FROM korva_pdv.natureza_operacao N"
               "   WHERE N.CODIGO_NATUREZA_OPERACAO = (SELECT I.CODIGO_NATUREZA_OPERACAO FROM korva_pdv.cupom_item I"
               "     WHERE I.ID_CUPOM = C.ID_CUPOM GROUP BY I.CODIGO_NATUREZA_OPERACAO"
               "     ORDER BY SUM(I.VALOR_BRUTO) DESC, I.CODIGO_NATUREZA_OPERACAO FETCH FIRST 1 ROWS ONLY)) NATOP_B04,"
               " CASE WHEN :PVERSAO_XML_NFE = '3.10' THEN korva_pdv.retorna_forma_pgto_nfce(C.ID_CUPOM) END INDPAG_B05,"
               " C.CODIGO_MODELO_DOCUMENTO MOD_B06,"
               " CASE WHEN :PTIPO_ENVIO = 'NFCE' THEN C.SERIE ELSE C.SERIE_NFE END SERIE_B07,"
               " TO_CHAR(CASE WHEN :PTIPO_ENVIO = 'NFCE' THEN C.NUMERO_CUPOM ELSE C.NUMERO_DOCUMENTO END) NNF_B08,"
               " CASE WHEN %1 THEN korva_pdv.format_date_nfce(C.DATA_EMISSAO) END DHEMI_B09,"
               " CASE WHEN NOT %1 THEN TO_CHAR(C.DATA_EMISSAO, 'YYYY-MM-DD') || 'T' || TO_CHAR(C.DATA_EMISSAO, 'HH24:MI:SS') END DEMI_B09,"
               " '1' TPNF_B11,"
               " CASE WHEN %1 THEN '1' END IDDEST_B11A,"
               " TO_CHAR(CIE.CODIGO_IBGE) CMUNFG_B12,"
               " CASE WHEN :PTIPO_ENVIO = 'NFCE' THEN '4' ELSE '1' END TPIMP_B21,"
               " TO_CHAR(C.TIPO_EMISSAO_NFCE) TPEMIS_B22,"
               " SUBSTR(C.CHAVE_ACESSO, 44, 1) CDV_B23,"
               " TO_CHAR(P.IDENTIFICACAO_AMBIENTE_NFCE) TPAMB_B24,"
               " '1' FINNFE_B25,"
               " CASE WHEN %1 THEN '1' END INDFINAL_B25A,"
               " CASE WHEN %1 THEN '1' END INDPRES_B25B,"
               " CASE WHEN %1 AND %4 THEN TO_CHAR(NVL(CAT.UTILIZA_INTERMEDIADOR, 0)) END INDINTERMED_B25C,"
               " '0' PROCEMI_B26,"
               " 0 VERPROC_B27,"
               " LPAD(korva_pdv.so_numero(E.CGC), 14, '0') CNPJ_C02,"
               " E.RAZAO_SOCIAL XNOME_C03, E.NOME_FANTASIA XFANT_C04,"
               " TRIM(E.ENDERECO) XLGR_C06, NVL(TRIM(E.NUMERO), 'SN') NRO_C07, TRIM(E.BAIRRO) XBAIRRO_C09,"
               " TO_CHAR(CIE.CODIGO_IBGE) CMUN_C10, TRIM(E.CIDADE) XMUN_C11, E.UF UF_C12, REPLACE(E.CEP, '-', '') CEP_C13,"
               " '1058' CPAIS_C14, 'BRASIL' XPAIS_C15,"
               " SUBSTR(LPAD(korva_pdv.so_numero(E.FONE), 12, '0'), 2, 11) FONE_C16,"
               " korva_pdv.so_numero(E.INSCRICAO_ESTADUAL) IE_C17,"
               " TO_CHAR(E.REGIME_TRIBUTARIO) CRT_C21,"
               " CASE WHEN PR.CNPJ_PROPRIEDADE IS NOT NULL THEN CASE WHEN C.CPF IS NOT NULL THEN korva_pdv.so_numero(PR.CNPJ_PROPRIEDADE) END"
               "      WHEN LENGTH(C.CPF) = 14 AND NOT %2 AND NVL(CIC.UF, ' ') <> 'EX' THEN C.CPF END CNPJ_E02,"
               " CASE WHEN PR.CNPJ_PROPRIEDADE IS NULL AND LENGTH(C.CPF) < 14 AND NOT %2 AND NVL(CIC.UF, ' ') <> 'EX' THEN C.CPF END CPF_E03,"
               " CASE WHEN %2 THEN NULL"
               "      WHEN P.IDENTIFICACAO_AMBIENTE_NFCE = 2 AND C.CPF IS NOT NULL THEN 'NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL'"
               "      ELSE CLI.RAZAO_SOCIAL END XNOME_E04,"
               " CASE WHEN NOT %2 OR C.CPF IS NULL THEN TRIM(%3) END XLGR_E06,"
               " CASE WHEN NOT %2 OR C.CPF IS NULL THEN NVL(TRIM(%5), 'S/N') END NRO_E07,"
               " CASE WHEN NOT %2 OR C.CPF IS NULL THEN TRIM(%6) END XBAIRRO_E09,"
               " CASE WHEN NOT %2 OR C.CPF IS NULL THEN TO_CHAR(CIC.CODIGO_IBGE) END CMUN_E10,"
               " CASE WHEN NOT %2 OR C.CPF IS NULL THEN INITCAP(TRIM(CIC.NOME)) END XMUN_E11,"
               " CASE WHEN NOT %2 OR C.CPF IS NULL THEN CIC.UF END UF_E12,"
               " CASE WHEN NOT %2 OR C.CPF IS NULL THEN REPLACE(%7, '-', '') END CEP_E13,"
               " CASE WHEN NOT %2 OR C.CPF IS NULL THEN '1058' END CPAIS_E14,"
               " CASE WHEN NOT %2 OR C.CPF IS NULL THEN 'BRASIL' END XPAIS_E15,"
               " CASE WHEN NOT %2 OR C.CPF IS NULL THEN SUBSTR(LPAD(korva_pdv.so_numero(%8), 12, '0'), 2, 11) END FONE_E16,"
               " CASE WHEN :PTIPO_ENVIO = 'NFCE' THEN CASE WHEN :PVERSAO_XML <> '3.00' THEN '9' END"
               "      WHEN :PVERSAO_XML_NFE IN ('3.10', '4.00') THEN"
               "        CASE WHEN CLI.TIPO_PESSOA IN ('E', 'F') OR CLI.NAO_CONTRIBUINTE_ICMS = 1 THEN '9'"
               "             WHEN korva_pdv.so_numero(NVL(C.INSCRICAO_ESTADUAL, CLI.INSCRICAO_ESTADUAL)) IS NULL THEN '2' ELSE '1' END"
               " END INDIEDEST_E16A,"
               " CASE WHEN :PTIPO_ENVIO <> 'NFCE' THEN korva_pdv.so_numero(NVL(C.INSCRICAO_ESTADUAL, CLI.INSCRICAO_ESTADUAL)) END IE_E17,"
               " CASE WHEN NOT %2 OR C.CPF IS NULL THEN CLI.SUFRAMA END ISUF_E18,"
               " C.OBSERVACOES INFCPL_Z03,"
               " P.CNPJ_RESP_TECNICO CNPJ_ZD02, P.NOME_RESP_TECNICO XCONTATO_ZD04, P.EMAIL_RESP_TECNICO EMAIL_ZD05,"
               " P.FONE_RESP_TECNICO FONE_ZD06,"
               " C.ID_CUPOM"
               "  FROM korva_pdv.cupom C"
               "  JOIN korva_pdv.empresa E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
               "  LEFT JOIN korva_pdv.parametros P ON P.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
               "  LEFT JOIN korva_pdv.cep CEE ON CEE.CEP = E.CEP"
               "  LEFT JOIN korva_pdv.cidade CIE ON CIE.CODIGO_IBGE = CEE.CODIGO_IBGE"
               "  LEFT JOIN korva_pdv.cliente CLI ON CLI.ID_CLIENTE = C.ID_CLIENTE"
               "  LEFT JOIN korva_pdv.propriedade_rural PR ON PR.ID_PROPRIEDADE = C.ID_PROPRIEDADE"
               "  LEFT JOIN korva_pdv.cep CEC ON CEC.CEP = %7"
               "  LEFT JOIN korva_pdv.cidade CIC ON CIC.CODIGO_IBGE = CEC.CODIGO_IBGE"
               "  LEFT JOIN korva_pdv.categoria_pedido CAT ON CAT.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO"
               " WHERE C.ID_CUPOM = :P_ID_CUPOM")
        .arg(moderno, zeros, end("PR.ENDERECO", "CLI.ENDERECO"), notaVigente("1.10"), end("PR.NUMERO", "CLI.NUMERO"),
             end("PR.BAIRRO", "CLI.BAIRRO"), end("PR.CEP", "CLI.CEP"), end("PR.FONE", "CLI.FONE"));
}

// Sums the items into a single row. Having no GROUP BY, the query returns one row even when
// nothing matches, so an empty result can't reveal a missing coupon; gerarNFCe tests that on the
// tags query. MAX around the regime and the id is there because an aggregate query takes no bare
// columns.
QString sqlTotaisNFCe()
{
    const QString v = QStringLiteral("korva_pdv.format_valor_nfce(%1, 2)");
    // NVL stands outside SUM, so a coupon without items, or without one in the set, gives a
    // formatted zero and not null.
    auto soma = [&](const QString& expr) { return v.arg(QStringLiteral("NVL(SUM(%1), 0)").arg(expr)); };
    const QString emT = emConjunto("I.ICMS_CST", kPdvSetT), emS = emConjunto("I.ICMS_CST", kPdvSetS);
    // VBC_W03 is forced to '0.00' for tax regime 1 unless an item has situation 900, which arrives
    // in PEXISTECST900. VNF_W16 is gross less both discounts plus substitution, both surcharges
    // and IPI: 100.00 - 10.00 - 5.00 + 3.00 + 2.00 + 0.00 + 4.00 = 94.00. Each term has its own
    // NVL, since a single null would make the item's result null and SUM would skip the item. The
    // first arg call fills %1 to %9 and the second %10 to %13, each taking the lowest markers
    // left, so an inserted argument shifts those after it.
    return QStringLiteral(
               "SELECT CASE WHEN NVL(SUM(I.ICMS_BASE_CALCULO), 0) = 0 OR (MAX(E.REGIME_TRIBUTARIO) = 1 AND :PEXISTECST900 = 0)"
               "            THEN '0.00' ELSE %1 END VBC_W03,"
               " %2 VICMS_W04,"
               " %3 VICMSDESON_W04A,"
               " CASE WHEN :PVERSAO_XML_NFE <> '3.10' THEN '0.00' END VFCP_W04H,"
               " %4 VBCST_W05,"
               " %5 VST_W06,"
               " CASE WHEN :PVERSAO_XML_NFE <> '3.10' THEN '0.00' END VFCPST_W06A,"
               " CASE WHEN :PVERSAO_XML_NFE <> '3.10' THEN '0.00' END VFCPSTRET_W06B,"
               " %6 VPROD_W07,"
               " '0.00' VFRETE_W08, '0.00' VSEG_W09,"
               " %7 VDESC_W10,"
               " '0.00' VII_W11,"
               " %8 VIPI_W12,"
               " CASE WHEN :PVERSAO_XML_NFE <> '3.10' THEN '0.00' END VIPIDEVOL_W12A,"
               " %9 VPIS_W13,"
               " %10 VCOFINS_W14,"
               " %11 VOUTRO_W15,"
               " %12 VNF_W16,"
               " %13 VTOTTRIB_W16A,"
               " '9' MODFRETE_X02,"
               " MAX(C.ID_CUPOM) ID_CUPOM"
               "  FROM korva_pdv.cupom C"
               "  JOIN korva_pdv.empresa E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
               "  LEFT JOIN korva_pdv.cupom_item I ON I.ID_CUPOM = C.ID_CUPOM"
               " WHERE C.ID_CUPOM = :P_ID_CUPOM")
        .arg(soma(QStringLiteral("CASE WHEN %1 THEN I.ICMS_BASE_CALCULO END").arg(emT)),
             soma(QStringLiteral("CASE WHEN %1 THEN I.ICMS_VALOR END").arg(emT)), soma(QStringLiteral("I.VALOR_DESONERACAO_BENEFICIO")),
             soma(QStringLiteral("CASE WHEN %1 THEN I.ICMS_ST_BASE_CALCULO END").arg(emS)), soma(QStringLiteral("I.ICMS_ST_VALOR")),
             soma(QStringLiteral("I.VALOR_BRUTO")), soma(QStringLiteral("NVL(I.VALOR_DESCONTO, 0) + NVL(I.VALOR_DESCONTO_VENDA, 0)")),
             soma(QStringLiteral("I.IPI_VALOR")), soma(QStringLiteral("I.PIS_VALOR")))
        .arg(soma(QStringLiteral("I.COFINS_VALOR")), soma(QStringLiteral("NVL(I.VALOR_ACRESCIMO, 0) + NVL(I.VALOR_ACRESCIMO_VENDA, 0)")),
             soma(QStringLiteral("NVL(I.VALOR_BRUTO, 0) - NVL(I.VALOR_DESCONTO, 0) - NVL(I.VALOR_DESCONTO_VENDA, 0) + NVL(I.ICMS_ST_VALOR, 0)"
                                 " + NVL(I.VALOR_ACRESCIMO, 0) + NVL(I.VALOR_ACRESCIMO_VENDA, 0) + NVL(I.IPI_VALOR, 0)")),
             soma(QStringLiteral("CASE WHEN I.VALOR_APROXIMADO_TRIBUTOS > 0 THEN I.VALOR_APROXIMADO_TRIBUTOS ELSE I.VALOR_TOTAL_TRIBUTOS END")));
}

// One row per item, in order of insertion. Fields that don't apply to an item's situation come out
// null, decided column by column by the sets above. gerarNFCe binds LAYOUT3 and P_ID_CUPOM.
QString sqlItensNFCe()
{
    const QString v2 = QStringLiteral("korva_pdv.format_valor_nfce(%1, 2)");
    auto f2 = [&](const char* c) { return v2.arg(QLatin1String(c)); };
    // PIS and COFINS situations with a rule of their own. A code outside the list, such as '49',
    // is handled like '01' in the two conditions below.
    const QString pisLista = QStringLiteral("('01', '02', '03', '04', '06', '07', '08', '09')");
    // Taxed by a percentage over a base: '01', '02' or a code outside the list. '03' is left out
    // because it goes by quantity, and '04' to '09' get no base or rate. A null code makes both
    // tests unknown, so the fields stay null.
    auto base = [&](const char* cst) {
        return QStringLiteral("(%1 IN ('01', '02') OR %1 NOT IN %2)").arg(QLatin1String(cst), pisLista);
    };
    // The same as base plus '03', which has a tax value though it has no percentage base.
    auto valorImposto = [&](const char* cst) {
        return QStringLiteral("(%1 IN ('01', '02', '03') OR %1 NOT IN %2)").arg(QLatin1String(cst), pisLista);
    };
    // NITEM_H02 counts the items up to this one, so gaps in the sequence don't show: 3, 7 and 9
    // become 1, 2 and 3. In environment 2 the first item's description gives way to the fixed test
    // text. NCM loses its dots and is padded to 8 digits ("101.21.00" gives "01012100"), except
    // '99', which stays as it is. The IPI fields depend on the coupon's TIPO_NOTA, not on the type
    // being sent. The four arg calls fill %1-%9, %10-%18, %19-%27 and %28-%29 in turn; keep each
    // argument in its place.
    return QStringLiteral(
               "SELECT TO_CHAR((SELECT COUNT(*) FROM korva_pdv.cupom_item I2 WHERE I2.ID_CUPOM = I.ID_CUPOM"
               "   AND I2.SEQUENCIAL_INS <= I.SEQUENCIAL_INS)) NITEM_H02,"
               " PRD.CODIGO_PRODUTO CPROD_I02,"
               " CASE WHEN :LAYOUT3 = 1 THEN ' ' ELSE I.CODIGO_BARRA END CEAN_I03,"
               " CASE WHEN P.IDENTIFICACAO_AMBIENTE_NFCE = 2 AND I.SEQUENCIAL_INS = (SELECT MIN(I3.SEQUENCIAL_INS)"
               "   FROM korva_pdv.cupom_item I3 WHERE I3.ID_CUPOM = I.ID_CUPOM)"
               "   THEN 'NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL' ELSE PRD.DESCRICAO END XPROD_I04,"
               " CASE WHEN TRIM(CF.CODIGO_NCM) = '99' THEN '99' ELSE LPAD(TRIM(REPLACE(CF.CODIGO_NCM, '.', '')), 8, '0') END NCM_I05,"
               " LPAD(REPLACE(CF.CODIGO_CEST, '.', ''), 7, '0') CEST_I05C,"
               " CASE WHEN :LAYOUT3 = 0 THEN I.CODIGO_BENEFICIO_ICMS END CBENEF_I05F,"
               " I.CODIGO_NATUREZA_OPERACAO CFOP_I08,"
               " PRD.CODIGO_UNIDADE_MEDIDA UCOM_I09,"
               " korva_pdv.format_valor_nfce(I.QUANTIDADE, 4) QCOM_I10,"
               " %1 VUNCOM_I10A,"
               " %2 VPROD_I11,"
               " CASE WHEN :LAYOUT3 = 0 THEN I.CODIGO_BARRA END CEANTRIB_I12,"
               " PRD.CODIGO_UNIDADE_MEDIDA UTRIB_I13,"
               " korva_pdv.format_valor_nfce(I.QUANTIDADE, 4) QTRIB_I14,"
               " %1 VUNTRIB_I14A,"
               " CASE WHEN %3 THEN CASE WHEN I.ORIGEM = 9 THEN '0' ELSE TO_CHAR(I.ORIGEM) END END ORIG_N11,"
               " CASE WHEN %4 THEN SUBSTR(I.ICMS_CST, 2, 2) END CST_N12,"
               " CASE WHEN %5 THEN TO_CHAR(I.ORIGEM) END MODBC_N13,"
               " CASE WHEN %6 AND NVL(I.ICMS_ALIQUOTA_REDUCAO, 0) <> 0 THEN %7 END PREDBC_N14,"
               " CASE WHEN %5 THEN %8 END VBC_N15,"
               " CASE WHEN %5 THEN %9 END PICMS_N16,"
               " CASE WHEN %5 THEN %10 END VICMS_N17,"
               " CASE WHEN %11 AND I.ICMS_CST <> '090' THEN TO_CHAR(I.ICMS_MODALIDADE) END MODBCST_N18,"
               " CASE WHEN I.ICMS_CST IN ('201', '202') THEN %12 END PMVAST_N19,"
               " CASE WHEN %11 AND I.ICMS_CST <> '090' THEN %13 END VBCST_N21,"
               " CASE WHEN %11 AND I.ICMS_CST <> '090' THEN %9 END PICMSST_N22,"
               " CASE WHEN %11 AND I.ICMS_CST <> '090' THEN %14 END VICMSST_N23,"
               " CASE WHEN :LAYOUT3 = 0 AND %15 AND I.VALOR_DESONERACAO_BENEFICIO > 0 THEN %16 END VICMSDESON_N28A,"
               " CASE WHEN :LAYOUT3 = 0 AND ((SUBSTR(I.ICMS_CST, 2, 2) IN ('30', '40', '41', '51') AND SUBSTR(I.ICMS_CST, 1, 1) BETWEEN '0' AND '8'"
               "        AND I.VALOR_DESONERACAO_BENEFICIO IS NOT NULL)"
               "   OR (I.CODIGO_BENEFICIO_ICMS IS NOT NULL AND I.VALOR_DESONERACAO_BENEFICIO IS NOT NULL AND I.ICMS_MODALIDADE IS NOT NULL))"
               "   THEN TO_CHAR(I.ICMS_MODALIDADE) END MOTDESICMS_N28,"
               " CASE WHEN I.ICMS_CST IN ('101', '102', '201', '202', '500', '900') THEN I.ICMS_CST END CSOSN_N12A,"
               " CASE WHEN I.ICMS_CST IN ('101', '201', '900') AND NVL(I.ICMS_ALIQUOTA, 0) <> 0 THEN %9 END PCREDSN_N29,"
               " CASE WHEN I.ICMS_CST IN ('101', '201', '900') AND NVL(I.ICMS_VALOR, 0) <> 0 THEN %10 END VCREDICMSSN_N30,"
               " CASE WHEN C.TIPO_NOTA <> 'NFCE' THEN '999' END CENQ_O06,"
               " CASE WHEN C.TIPO_NOTA <> 'NFCE' AND I.IPI_VALOR > 0 THEN SUBSTR(I.IPI_CST, -2) END CST_O09,"
               " CASE WHEN C.TIPO_NOTA <> 'NFCE' THEN %17 END VBC_O10,"
               " CASE WHEN C.TIPO_NOTA <> 'NFCE' THEN %18 END PIPI_O13,"
               " CASE WHEN C.TIPO_NOTA <> 'NFCE' THEN %19 END VIPI_O14,"
               " I.PIS_CST CST_Q06,"
               " CASE WHEN %20 THEN %21 END VBC_Q07,"
               " CASE WHEN %20 THEN %22 END PPIS_Q08,"
               " CASE WHEN %23 THEN %24 END VPIS_Q09,"
               " CASE WHEN I.PIS_CST = '03' THEN TO_CHAR(I.QUANTIDADE) END QBCPROD_Q10,"
               " CASE WHEN I.PIS_CST = '03' THEN %24 END VALIQPROD_Q11,"
               " I.COFINS_CST CST_S06,"
               " CASE WHEN %25 THEN %26 END VBC_S07,"
               " CASE WHEN %25 THEN %27 END PCOFINS_S08,"
               " CASE WHEN I.COFINS_CST = '03' THEN korva_pdv.format_valor_nfce(I.QUANTIDADE, 2) END QBCPROD_S09,"
               " CASE WHEN I.COFINS_CST = '03' THEN %28 END VALIQPROD_S10,"
               " CASE WHEN %29 THEN %28 END VCOFINS_S11,"
               " CASE WHEN NVL(I.VALOR_DESCONTO, 0) <> 0 OR NVL(I.VALOR_DESCONTO_VENDA, 0) <> 0"
               "   THEN korva_pdv.format_valor_nfce(NVL(I.VALOR_DESCONTO, 0) + NVL(I.VALOR_DESCONTO_VENDA, 0), 2) END VDESC_I17,"
               " CASE WHEN NVL(I.VALOR_ACRESCIMO, 0) <> 0 OR NVL(I.VALOR_ACRESCIMO_VENDA, 0) <> 0"
               "   THEN korva_pdv.format_valor_nfce(NVL(I.VALOR_ACRESCIMO, 0) + NVL(I.VALOR_ACRESCIMO_VENDA, 0), 2) END VOUTRO_I17A,"
               " '1' INDTOT_I17B,"
               " korva_pdv.format_valor_nfce(CASE WHEN I.VALOR_APROXIMADO_TRIBUTOS > 0 THEN I.VALOR_APROXIMADO_TRIBUTOS"
               "   ELSE I.VALOR_TOTAL_TRIBUTOS END, 2) VTOTTRIB_M02,"
               " I.ID_CUPOM"
               "  FROM korva_pdv.cupom_item I"
               "  JOIN korva_pdv.cupom C ON C.ID_CUPOM = I.ID_CUPOM"
               "  LEFT JOIN korva_pdv.parametros P ON P.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
               "  LEFT JOIN korva_pdv.produto PRD ON PRD.ID_PRODUTO = I.ID_PRODUTO"
               "  LEFT JOIN korva_pdv.classificacao_fiscal CF ON CF.ID_CLASSIFICACAO_FISCAL = PRD.ID_CLASSIFICACAO_FISCAL"
               " WHERE I.ID_CUPOM = :P_ID_CUPOM"
               " ORDER BY I.SEQUENCIAL_INS")
        .arg(f2("I.VALOR_UNITARIO"), f2("I.VALOR_BRUTO"), emConjunto("I.ICMS_CST", kPdvSetO), emConjunto("I.ICMS_CST", kPdvSetN),
             emConjunto("I.ICMS_CST", kPdvSetT), emConjunto("I.ICMS_CST", kPdvReducao), f2("I.ICMS_ALIQUOTA_REDUCAO"),
             f2("I.ICMS_BASE_CALCULO"), f2("I.ICMS_ALIQUOTA"))
        .arg(f2("I.ICMS_VALOR"), emConjunto("I.ICMS_CST", kPdvSetS), f2("I.ICMS_ST_MARGEM_LUCRO"), f2("I.ICMS_ST_BASE_CALCULO"),
             f2("I.ICMS_ST_VALOR"), emConjunto("I.ICMS_CST", kPdvSetD), f2("I.VALOR_DESONERACAO_BENEFICIO"), f2("I.IPI_BASE_CALCULO"),
             f2("I.IPI_ALIQUOTA"))
        .arg(f2("I.IPI_VALOR"), base("I.PIS_CST"), f2("I.PIS_BASE_CALCULO"), f2("I.PIS_ALIQUOTA"), valorImposto("I.PIS_CST"),
             f2("I.PIS_VALOR"), base("I.COFINS_CST"), f2("I.COFINS_BASE_CALCULO"), f2("I.COFINS_ALIQUOTA"))
        .arg(f2("I.COFINS_VALOR"), valorImposto("I.COFINS_CST"));
}

// Builds the payments from two halves, card payments through TEF and payments entered by hand,
// that share their columns and source. It needs the binds PVERSAO_XML, ENVIOU_B25C and
// CNPJ_INTERMED besides those of comum.
QString sqlPagamentosNFCe()
{
    // The registered operator's description comes first and the name on the receipt is the
    // fallback. Upper case is needed because the brand table is in upper case.
    const QString nome = QStringLiteral("UPPER(NVL(OP.DESCRICAO, R.NOME_ADM_CARTAO))");
    // Outside layout 3 a cash payment ('01') is stated as the amount handed over: a receipt of
    // 80.00 with 20.00 of change gives 100.00, and VTROCO_YA09 states the 20.00. The coupon's own
    // description is used for code '99' only once note 1.20 is in force. The text ends in a comma
    // because another column follows it in both halves.
    const QString linha = QStringLiteral(
        " FP.CODIGO_FORMA_PGTO_SEFAZ TPAG_YA02,"
        " CASE WHEN FP.CODIGO_FORMA_PGTO_SEFAZ = '99' AND %1 THEN NVL(C.DESC_MEIO_PAGAMENTO_SEFAZ, FP.DESC_MEIO_PAGAMENTO_SEFAZ)"
        "   ELSE FP.DESC_MEIO_PAGAMENTO_SEFAZ END XPAG_YA02A,"
        " korva_pdv.format_valor_nfce(CASE WHEN SUBSTR(:PVERSAO_XML, 1, 1) = '3' THEN R.VALOR"
        "   WHEN FP.CODIGO_FORMA_PGTO_SEFAZ = '01' THEN R.VALOR + NVL(C.VALOR_TROCO, 0) ELSE R.VALOR END, 2) VPAG_YA03,")
                              .arg(notaVigente("1.20"));
    // Must follow the same rule as VPAG_YA03, since the change is stated exactly where it was
    // added to the amount. The receipt's id is carried along for the final ordering.
    const QString troco = QStringLiteral(
        " CASE WHEN SUBSTR(:PVERSAO_XML, 1, 1) <> '3' AND FP.CODIGO_FORMA_PGTO_SEFAZ = '01'"
        "   THEN korva_pdv.format_valor_nfce(NVL(C.VALOR_TROCO, 0), 2) END VTROCO_YA09,"
        " C.ID_CUPOM, R.ID_CUPOM_RECEBIMENTO");
    // The card operator's document: its entity's CPF/CNPJ (or the operator's own CNPJ); failing
    // that (no operator, or one without either), the largest entity of the network's operators
    // whose description holds the card's name; else the network's operator of the largest id.
    const QString documento = QStringLiteral(
        "NVL((SELECT EN.CPF_CNPJ FROM korva_ven.entidade EN WHERE EN.ID_ENTIDADE = %1.ID_ENTIDADE), %1.CNPJ)");
    // The IS NOT NULL test matters: Oracle joins a null as empty text, so the pattern would become
    // '%%' and match any operator of the network that has a description. COALESCE moves to the
    // next source only when the one before gives null.
    const QString documentoOperadora =
        QStringLiteral("COALESCE(%1,"
                       " (SELECT EN.CPF_CNPJ FROM korva_ven.entidade EN WHERE EN.ID_ENTIDADE ="
                       "   (SELECT MAX(O2.ID_ENTIDADE) FROM korva_pdv.operadora_cartao O2 WHERE O2.REDE_CARTAO = R.REDE_CARTAO"
                       "     AND R.NOME_ADM_CARTAO IS NOT NULL AND UPPER(O2.DESCRICAO) LIKE '%' || UPPER(R.NOME_ADM_CARTAO) || '%')),"
                       " (SELECT %2 FROM korva_pdv.operadora_cartao O3 WHERE O3.ID_OPERADORA_CARTAO ="
                       "   (SELECT MAX(O4.ID_OPERADORA_CARTAO) FROM korva_pdv.operadora_cartao O4 WHERE O4.REDE_CARTAO = R.REDE_CARTAO)))")
            .arg(documento.arg(QStringLiteral("OP")), documento.arg(QStringLiteral("O3")));
    // Ends inside the WHERE so that each half can append its own conditions with AND.
    const QString origem = QStringLiteral(
        "  FROM korva_pdv.cupom_recebimento R"
        "  JOIN korva_pdv.cupom C ON C.ID_CUPOM = R.ID_CUPOM"
        "  JOIN korva_pdv.forma_pagamento FP ON FP.ID_FORMA_PAGAMENTO = R.ID_FORMA_PAGAMENTO"
        "  LEFT JOIN korva_pdv.operadora_cartao OP ON OP.ID_OPERADORA_CARTAO = R.ID_OPERADORA_CARTAO"
        " WHERE R.ID_CUPOM = :P_ID_CUPOM");
    // A TEF receipt enters only with a 'CRT' operation and without a 'CNC' one; failing that it is
    // in neither half, as the second takes origin 'M' or null. TPINTEGRA is '1' for TEF and '2'
    // for manual payments of code 03 or 04. With an intermediary declared, its CNPJ replaces the
    // operator's. The outer SELECT names its columns to keep ORDEM and the receipt's id from
    // becoming fields. The six texts go in through a single arg call, so the % signs of the brand
    // patterns are not scanned again.
    return QStringLiteral(
               "SELECT TPAG_YA02, XPAG_YA02A, VPAG_YA03, TPINTEGRA_YA04A, CNPJ_YA05, TBAND_YA06, CAUT_YA07, VTROCO_YA09, ID_CUPOM FROM ("
               "SELECT 1 ORDEM, %1 '1' TPINTEGRA_YA04A,"
               " CASE WHEN %2 THEN CASE WHEN :ENVIOU_B25C = '1' THEN korva_pdv.so_numero(:CNPJ_INTERMED)"
               "   ELSE korva_pdv.so_numero(%6) END END CNPJ_YA05,"
               " %3 TBAND_YA06, R.PROTOCOLO_AUTORIZACAO CAUT_YA07, %4"
               " %5 AND R.ORIGEM = 'T'"
               "   AND EXISTS (SELECT 1 FROM korva_pdv.tef_operacao T WHERE T.ID_CUPOM_RECEBIMENTO = R.ID_CUPOM_RECEBIMENTO AND T.TIPO = 'CRT')"
               "   AND NOT EXISTS (SELECT 1 FROM korva_pdv.tef_operacao T WHERE T.ID_CUPOM_RECEBIMENTO = R.ID_CUPOM_RECEBIMENTO AND T.TIPO = 'CNC')"
               " UNION ALL "
               "SELECT 2 ORDEM, %1 CASE WHEN FP.CODIGO_FORMA_PGTO_SEFAZ IN ('03', '04') THEN '2' END TPINTEGRA_YA04A,"
               " CASE WHEN %2 AND :ENVIOU_B25C = '1' THEN korva_pdv.so_numero(:CNPJ_INTERMED) END CNPJ_YA05,"
               " NULL TBAND_YA06, NULL CAUT_YA07, %4"
               " %5 AND NVL(R.ORIGEM, 'M') = 'M'"
               ") ORDER BY ORDEM, ID_CUPOM_RECEBIMENTO")
        .arg(linha, notaVigente("1.10"), sqlBandeiraPdv(nome), troco, origem, documentoOperadora);
}

} // namespace

// The variant's type decides the reading, so callers needn't know how the driver delivers a date.
// What can't be read comes back as an invalid QDateTime, and callers must test isValid before
// comparing.
QDateTime dataDoBancoPdv(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    // A date without a time means the start of that day.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
        const double dias = v.toDouble();
        // The fraction is the time of day, and adding 0.5 rounds to the nearest millisecond where
        // the conversion alone would cut off. 1.5 gives 129600000 ms, which is 31/12/1899 at
        // 12:00.
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(qint64(dias * 86400000.0 + 0.5));
    }
    const QString t = v.toString().trimmed();
    // fromString needs the whole text to fit the format, so a text with a time is not taken for a
    // bare date and loses nothing. Day-first and year-first texts can't be confused either, as the
    // separators differ.
    for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "dd/MM/yyyy HH:mm:ss", "yyyy-MM-dd", "dd/MM/yyyy"}) {
        const QDateTime d = QDateTime::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    return {};
}

// Gives in C++ the code that sqlBandeiraPdv gives in the database; change the order of the tests
// in both or the same card gets two codes. An empty name matches nothing and returns "99".
QString bandeiraCartao(const QString& nome)
{
    const QString n = nome.trimmed().toUpper();
    for (const BandeiraPdv& b : kBandeirasPdv)
        if (n == QLatin1String(b.nome))
            return QString::fromLatin1(b.codigo);
    // Reached only when no name is equal. "ALELO REFEICAO" contains ELO too, but the ALELO row
    // comes first and gives "10".
    for (const BandeiraPdv& b : kBandeirasPdv)
        if (contemPadraoPdv(n, QString::fromLatin1(b.padrao)))
            return QString::fromLatin1(b.codigo);
    return QStringLiteral("99");
}

// Any type other than teNFCE draws from the NF-e sequence.
double OperacoesPDV::GerarNFCeNumeroLote(TTipoEnvioNFCe TipoEnvio)
{
    // Both batch numbers are drawn from their sequences (NEXTVAL), so two sends never share one.
    const QString seq = TipoEnvio == TTipoEnvioNFCe::teNFCE ? QStringLiteral("KORVA_PDV.SQ_NUMERO_LOTE_NFCE")
                                                            : QStringLiteral("KORVA_PDV.SQ_NUMERO_LOTE_NFE");
    // A drawn number is spent: an Oracle sequence does not go back on a rollback, so a send that
    // fails leaves a gap. The double holds whole numbers exactly up to 2^53.
    return d->valor(QStringLiteral("SELECT %1.NEXTVAL\n  FROM DUAL ").arg(seq)).toDouble();
}

// Stores the lines as they stand in rNFCe, so it has to run after gerarNFCe has finished filling
// them.
void OperacoesPDV::gravarTX2Cupom(const TNFCe& rNFCe)
{
    try {
        // The list becomes one text with CRLF between the lines and none after the last.
        d->executa(QStringLiteral("UPDATE KORVA_PDV.CUPOM SET TXT2 = :1 WHERE ID_CUPOM = :2"),
                   {rNFCe.NFCe.join(QStringLiteral("\r\n")), rNFCe.id_NFCe});
    } catch (const std::exception&) {
        // The stored copy is a convenience: the send goes on without it.
    }
}

// Fills rNFCe.NFCe from the coupon's id and the type of send: header and totals, items, payments,
// intermediary, printer and e-mail. It throws db::Error when the coupon isn't found and
// AbortoSilencioso when a payment code is not valid yet. Since the lines go straight into rNFCe,
// an exception leaves a partial text there, without its SALVAR, that must not be sent.
void OperacoesPDV::gerarNFCe(TNFCe& rNFCe, FitaCupom* mmFita)
{
    // Clearing first lets the same record be generated again without doubling its lines.
    rNFCe.NFCe.clear();
    QStringList& l = rNFCe.NFCe;
    l << QStringLiteral("INCLUIR");
    const QString ambiente = d->letraAmbiente();
    // Company, model and environment are read once here because the dates of the technical notes
    // depend on the three, both in the queries through comum and in the direct call further down.
    const QVariant empresa = d->valor(QStringLiteral("SELECT CODIGO_EMPRESA FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = :1"), {rNFCe.id_NFCe});
    const QVariant modelo = d->valor(QStringLiteral("SELECT M.CODIGO FROM KORVA_PDV.CUPOM C JOIN KORVA_PDV.MODELO_DOCUMENTO_EFD M"
                                                    " ON M.ID_MODELO_DOCUMENTO_EFD = C.ID_MODELO_DOCUMENTO_EFD WHERE C.ID_CUPOM = :1"),
                                     {rNFCe.id_NFCe});
    // MAX without GROUP BY returns a row in any case, null when no item has situation 900, so the
    // null test answers whether one exists.
    const bool existe900 = !d->valor(QStringLiteral("SELECT MAX(ID_CUPOM) EXISTE FROM KORVA_PDV.CUPOM_ITEM WHERE ID_CUPOM = :1"
                                                    " AND ICMS_CST = '900'"),
                                     {rNFCe.id_NFCe})
                                .isNull();
    // Both versions are needed whatever the type: the tags query binds the two, and the totals and
    // the lines at the end look at the NF-e's.
    const QString versaoNFCe = parametro(QStringLiteral("VERSAO_XML_NFCE")), versaoNFe = parametro(QStringLiteral("VERSAO_XML"));
    const QString tipo = rNFCe.TipoEnvio == TTipoEnvioNFCe::teNFCE ? QStringLiteral("NFCE") : QStringLiteral("NFE");
    // Binds what the tags and payments queries share. The findParam test lets it serve a query
    // that lacks some of the three note parameters, but P_ID_CUPOM must be there.
    auto comum = [&](db::Query& q) {
        // The value is picked by the name's first letter: E takes the company, M the model and
        // anything else the environment. A new name starting with E or M would silently get the
        // wrong value.
        for (const char* nome : {"EMPRESA", "MODELO_DOC", "AMBIENTE"})
            if (q.params().findParam(QString::fromLatin1(nome)))
                q.paramByName(QString::fromLatin1(nome)).setValue(nome[0] == 'E' ? empresa : nome[0] == 'M' ? modelo : QVariant(ambiente));
        q.paramByName(QStringLiteral("P_ID_CUPOM")).setAsFloat(rNFCe.id_NFCe);
    };

    auto tags = d->consulta(sqlTagsNFCe());
    tags->paramByName(QStringLiteral("PVERSAO_XML")).setAsString(versaoNFCe);
    tags->paramByName(QStringLiteral("PVERSAO_XML_NFE")).setAsString(versaoNFe);
    tags->paramByName(QStringLiteral("PTIPO_ENVIO")).setAsString(tipo);
    comum(*tags);
    tags->open();
    // Checked before the totals, whose query returns a row even for an id that doesn't exist. The
    // id is printed without decimals because it is kept as a floating-point number.
    if (tags->isEmpty())
        throw db::Error(QStringLiteral("Cupom %1 não encontrado.").arg(rNFCe.id_NFCe, 0, 'f', 0));
    auto totais = d->consulta(sqlTotaisNFCe());
    totais->paramByName(QStringLiteral("PVERSAO_XML_NFE")).setAsString(versaoNFe);
    totais->paramByName(QStringLiteral("PEXISTECST900")).setAsInteger(existe900 ? 1 : 0);
    totais->paramByName(QStringLiteral("P_ID_CUPOM")).setAsFloat(rNFCe.id_NFCe);
    totais->open();
    // The header has to be in the list before the payments are built, because they search it for
    // the indIntermed_B25c line.
    escreverTagsTX2(l, *tags);
    escreverTagsTX2(l, *totais);

    // Items.
    {
        auto itens = d->consulta(sqlItensNFCe());
        // LAYOUT3 follows the version of the document being sent, unlike the tags query, which
        // receives both versions.
        const QString versaoItem = rNFCe.TipoEnvio == TTipoEnvioNFCe::teNFCE ? versaoNFCe : versaoNFe;
        // "3.00" and "3.10" give 1; "4.00", and an empty setting too, give 0.
        itens->paramByName(QStringLiteral("LAYOUT3")).setAsInteger(versaoItem.startsWith(u'3') ? 1 : 0);
        itens->paramByName(QStringLiteral("P_ID_CUPOM")).setAsFloat(rNFCe.id_NFCe);
        itens->open();
        for (itens->first(); !itens->eof(); itens->next()) {
            // Each item is enclosed in its own INCLUIRITEM and SALVARITEM, so its fields don't mix
            // with those of the next.
            l << QStringLiteral("INCLUIRITEM");
            escreverTagsTX2(l, *itens);
            l << QStringLiteral("SALVARITEM");
        }
    }

    // Payments: always for an NFC-e, for an NF-e only in layout 4.00.
    if (rNFCe.TipoEnvio == TTipoEnvioNFCe::teNFCE || (rNFCe.TipoEnvio == TTipoEnvioNFCe::TeNFE && versaoNFe == u"4.00")) {
        // Records what the text really declares about the intermediary. The payments query and the
        // YB group go by this and not by the category's settings, so that the parts of the
        // document agree.
        QString enviouB25c = QStringLiteral("0");
        qsizetype linhaIntermed = -1;
        // The name before the first = is compared without regard to case, since the column alias
        // and the tag may differ in it. For "indIntermed_B25c=1" the part after the = is "1" and
        // the flag turns on; with "=0" just the position is kept.
        for (qsizetype i = 0; i < l.size(); ++i)
            if (l[i].section(u'=', 0, 0).compare(QLatin1String("indIntermed_B25c"), Qt::CaseInsensitive) == 0) {
                linhaIntermed = i;
                if (l[i].section(u'=', 1).trimmed() == u"1")
                    enviouB25c = QStringLiteral("1");
            }
        // A coupon without a category gives null here; the two lookups below then match no row,
        // and the CNPJ and the profile stay empty.
        const QVariant categoria = d->valor(QStringLiteral("SELECT SEQUENCIAL_CATEGORIA_PEDIDO FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = :1"),
                                            {rNFCe.id_NFCe});
        const QString cnpjIntermed = d->valor(QStringLiteral("SELECT CNPJ_INTERMEDIADOR FROM KORVA_PDV.CATEGORIA_PEDIDO"
                                                             " WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :1"),
                                              {categoria})
                                         .toString();
        const QString perfil = d->valor(QStringLiteral("SELECT IDENTIFICACAO_PERFIL FROM KORVA_PDV.CATEGORIA_PEDIDO"
                                                       " WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :1"),
                                        {categoria})
                                   .toString();
        // Asks for version '1.00' of the note with the same company, model and environment as the
        // queries, and the same '65' for a null model. The result passes through dataDoBancoPdv
        // because a routine's date may arrive as a day count.
        const QDateTime vigencia = dataDoBancoPdv(d->valor(QStringLiteral("SELECT korva_pdv.datavigencianotatecnica('2020.006', :1, NVL(:2, '65'), '1.00', :3)"
                                                           " FROM DUAL"),
                                            {empresa, modelo, ambiente}));
        // The database's clock is used, as in notaVigente, so a wrong clock on the till doesn't
        // change the rules applied.
        const QDateTime agora = dataDoBancoPdv(d->valor(QStringLiteral("SELECT SYSDATE FROM DUAL")));
        // An invalid date, or one up to 01/01/2021, counts as not in force. With 05/04/2021 at
        // midnight the result is false until that moment and true from it on.
        const bool vigente = vigencia.isValid() && vigencia.date() > QDate(2021, 1, 1) && agora >= vigencia;
        // The position found above still holds because nothing was added to or removed from the
        // list since. The flag is reset together with the line; otherwise the payments would carry
        // the CNPJ of an intermediary the header no longer declares.
        if (!vigente && linhaIntermed >= 0) {
            l.removeAt(linhaIntermed);
            enviouB25c = QStringLiteral("0");
        }
        auto pagamentos = d->consulta(sqlPagamentosNFCe());
        pagamentos->paramByName(QStringLiteral("PVERSAO_XML")).setAsString(versaoNFCe);
        pagamentos->paramByName(QStringLiteral("ENVIOU_B25C")).setAsString(enviouB25c);
        // Passed as stored, punctuation included; the query reduces it to digits.
        pagamentos->paramByName(QStringLiteral("CNPJ_INTERMED")).setAsString(cnpjIntermed);
        comum(*pagamentos);
        pagamentos->open();
        if (!pagamentos->isEmpty()) {
            // Read right after open, before a YA group is written, so a refusal comes ahead of the
            // payment lines.
            const QString codigo = pagamentos->fieldByName(QStringLiteral("TPAG_YA02")).asString().trimmed();
            // Compares days and not times, so on the day the note takes effect these codes already
            // pass. An invalid date blocks nothing.
            if ((codigo == u"16" || codigo == u"17" || codigo == u"18" || codigo == u"19") && vigencia.isValid()
                && agora.date() < vigencia.date()) {
                const QString texto = QStringLiteral("Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos a "
                                                     "partir do dia %1 para o ambiente de %2.")
                                          .arg(vigencia.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), d->textoAmbiente());
                d->exibe(texto, ResultColor::Red);
                // The colour stays for the lines that follow, so it is set just before this one
                // and put back before the throw, after which nothing here would restore it.
                // Without a tape cores changes nothing.
                d->cores(mmFita, ResultColor::Red, true);
                d->linha(QStringLiteral("   ") + texto, mmFita, 0);
                d->cores(mmFita, ResultColor::Black, false);
                // The message has already been shown and written to the tape at this point, so the
                // exception carries no text of its own.
                throw AbortoSilencioso();
            }
        }
        // Each receipt becomes a YA group of its own, in the order of the query, TEF first. A
        // coupon without receipts writes none.
        for (pagamentos->first(); !pagamentos->eof(); pagamentos->next()) {
            l << QStringLiteral("INCLUIRPARTE=YA");
            escreverTagsTX2(l, *pagamentos);
            l << QStringLiteral("SALVARPARTE=YA");
        }
        // Follows the YA groups and depends on the flag after the check of the note's date. CNPJ
        // and profile are written only if they have content, so the group can be opened and closed
        // with neither.
        if (enviouB25c == u"1") {
            l << QStringLiteral("INCLUIRPARTE=YB");
            if (!SomenteNumeros(cnpjIntermed).isEmpty())
                l << QStringLiteral("CNPJ_YB02=") + SomenteNumeros(cnpjIntermed);
            if (!perfil.trimmed().isEmpty())
                l << QStringLiteral("IDCADINTTRAN_YB03=") + perfil.trimmed();
            l << QStringLiteral("SALVARPARTE=YB");
        }
    }

    // The printer line goes out only for an NFC-e, with the print mode set to E and a printer
    // configured. It must stand before SALVAR, which closes the document.
    if (rNFCe.TipoEnvio == TTipoEnvioNFCe::teNFCE && parametro(QStringLiteral("FORMA_IMPRESSAO")) == u"E"
        && !parametro(QStringLiteral("NFCE_IMPRESSORA")).isEmpty())
        l << QStringLiteral("Impressora=") + parametro(QStringLiteral("NFCE_IMPRESSORA"));

    // E-mail.
    const QString email = d->valor(QStringLiteral("SELECT EMAIL FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = :1"), {rNFCe.id_NFCe}).toString().trimmed();
    // Without an address the four lines are left out together. The subject and the text follow the
    // type being sent, with NF-e for anything that isn't teNFCE.
    if (!email.isEmpty()) {
        const bool nfe = rNFCe.TipoEnvio != TTipoEnvioNFCe::teNFCE;
        l << QStringLiteral("EmailDestinatario=") + email
          << (nfe ? QStringLiteral("Assunto= Você recebeu uma NF-e!") : QStringLiteral("Assunto= Você recebeu uma NFC-e!"))
          << (nfe ? QStringLiteral("Texto=Segue em anexo o XML e o PDF da NF-e") : QStringLiteral("Texto=Segue em anexo o XML e o PDF da NFC-e"))
          << QStringLiteral("AnexaPDF=1");
    }
    // Closes the document opened by INCLUIR; the fields that belong to it have to be in the list
    // by now.
    l << QStringLiteral("SALVAR");
    // Goes by the NF-e's version setting alone, whatever is being sent, and adds the change after
    // SALVAR, outside the document. In the other versions the change travels in VTROCO_YA09 of the
    // cash payment, if the payments are written. A null amount adds no line.
    if (versaoNFe == u"3.10") {
        const QVariant troco = d->valor(QStringLiteral("SELECT korva_pdv.format_valor_nfce(VALOR_TROCO, 2) FROM KORVA_PDV.CUPOM"
                                                       " WHERE ID_CUPOM = :1"),
                                        {rNFCe.id_NFCe});
        if (!troco.isNull())
            l << QStringLiteral("VALORTROCO=") + troco.toString();
    }
}

} // namespace edoc
