/*
 * Builds the TX2 text of one cargo manifest by running a fixed set of SQL queries whose column
 * aliases serve as TX2 field names. gerarMDFe first writes the manifest's own block, then walks
 * the groups in sequence, appending to one line list and finally handing it to setarTX2MDFe. The
 * queries live in Private, are built once per generator and are bound and reopened on each call,
 * with FechaMDFe closing them on the way out. Technical-note dates, looked up with the environment
 * letter in ambiente, become 1/0 parameters that switch the newer columns on or off inside the
 * SQL.
 */
#include "edoc/TX2MDFe.h"

#include "edoc/TX2NFe.h"

#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace edoc {

namespace db = platform::db;

namespace {

// An amount: two decimals, no group separator, a point as decimal separator.
QString valorMDFe(const QString& coluna)
{
    // The zeros in the mask force a digit before the point and two after it, so 0.5 gives 0.50 and
    // 1234.5 gives 1234.50. FM drops the padding blanks. The mask has room for nine digits before
    // the point, and a null amount stays null.
    return QStringLiteral("TRIM(REPLACE(TO_CHAR(%1, 'FM999999990.00'), ',', '.'))").arg(coluna);
}

// A document count: left out when 0.
QString quantidadeMDFe(const char* coluna)
{
    // NVL makes a null count behave like 0, and the CASE has no ELSE, so both come out as null.
    // Both %1 markers are filled by the single arg call.
    return QStringLiteral("CASE WHEN NVL(V.%1, 0) <> 0 THEN REPLACE(TO_CHAR(V.%1), ',', '.') END").arg(QLatin1String(coluna));
}

// The manifest's own block: the row of V_MDFE with the company's technical responsible.
QString sqlTagsMDFe()
{
    // NVL also covers the company without a parameter row, where the outer join leaves P null: the
    // condition is then false and both CSRT columns stay null.
    const QString hash = QStringLiteral("NVL(P.ENVIA_HASH_RESP_TECNICO, 0) = 1");
    // Each alias is the field name that ends up in the text, so renaming one changes the output.
    // The key column has to stay last, as in the other row queries here, so a new field goes in
    // before it.
    const QStringList c{
        QStringLiteral("'3.00' versao_2"),
        QStringLiteral("'MDFe' || V.CHAVE_ACESSO id_3"),
        QStringLiteral("LPAD(TO_CHAR(V.EMITENTE_UF_CODIGO_IBGE), 2, '0') cUF_5"),
        QStringLiteral("TO_CHAR(V.TIPO_AMBIENTE) tpAmb_6"),
        QStringLiteral("TO_CHAR(V.TIPO_EMITENTE) tpEmit_7"),
        QStringLiteral("CASE V.TIPO_TRANSPORTADOR WHEN 'ETC' THEN '1' WHEN 'TAC' THEN '2' WHEN 'CTC' THEN '3' END tpTransp_20"),
        QStringLiteral("LPAD(V.MODELO_CODIGO_DOCUMENTO, 2, '0') mod_8"),
        QStringLiteral("TO_CHAR(V.SERIE) serie_9"),
        QStringLiteral("TO_CHAR(V.NUMERO_MDFE) nMDF_10"),
        QStringLiteral("LPAD(TO_CHAR(V.ID_MDFE), 8, '0') cMDF_11"),
        QStringLiteral("V.CHAVE_ACESSO_DIGITO cDV_12"),
        QStringLiteral("TO_CHAR(V.MODALIDADE_TRANSPORTE) modal_13"),
        // The issuer state's zone (korva_mat.estado), not the connection's.
        QStringLiteral("TO_CHAR(V.DATA_EMISSAO, 'YYYY-MM-DD') || 'T' || TO_CHAR(V.DATA_EMISSAO, 'HH24:MI:SS') || V.EMITENTE_FUSO_HORARIO dhEmi_14"),
        QStringLiteral("TO_CHAR(V.FORMA_EMISSAO) tpEmis_15"),
        QStringLiteral("TO_CHAR(V.PROCESSO_EMISSAO) procEmi_16"),
        QStringLiteral("V.PROCESSO_EMISSAO_VERSAO verProc_17"),
        QStringLiteral("V.UF_CARREGAMENTO_INICIAL UFIni_18"),
        QStringLiteral("V.UF_DESCARREGAMENTO_FINAL UFFim_19"),
        QStringLiteral("V.EMITENTE_CNPJ CNPJ_26"),
        QStringLiteral("V.EMITENTE_INSCRICAO_ESTADUAL IE_27"),
        QStringLiteral("V.EMITENTE_RAZAO_SOCIAL xNome_28"),
        QStringLiteral("V.EMITENTE_NOME_FANTASIA xFant_29"),
        QStringLiteral("V.EMITENTE_ENDERECO xLgr_31"),
        QStringLiteral("V.EMITENTE_ENDERECO_NUMERO nro_32"),
        QStringLiteral("V.EMITENTE_COMPLEMENTO xCpl_33"),
        QStringLiteral("V.EMITENTE_BAIRRO xBairro_34"),
        QStringLiteral("LPAD(TO_CHAR(V.EMITENTE_MUNICIPIO_CODIGO), 7, '0') cMun_35"),
        QStringLiteral("V.EMITENTE_MUNICIPIO_NOME xMun_36"),
        QStringLiteral("KORVA.SO_NUMERO(V.EMITENTE_CEP) CEP_37"),
        QStringLiteral("V.EMITENTE_UF UF_38"),
        QStringLiteral("V.EMITENTE_FONE fone_39"),
        QStringLiteral("V.EMITENTE_EMAIL email_40"),
        QStringLiteral("V.PROCESSO_EMISSAO_VERSAO versaoModal_42"),
        quantidadeMDFe("TOTAL_QUANTIDADE_CTE") + QStringLiteral(" qCTe_69"),
        quantidadeMDFe("TOTAL_QUANTIDADE_CT") + QStringLiteral(" qCT_70"),
        quantidadeMDFe("TOTAL_QUANTIDADE_NFE") + QStringLiteral(" qNFe_71"),
        quantidadeMDFe("TOTAL_QUANTIDADE_NF") + QStringLiteral(" qNF_72"),
        valorMDFe(QStringLiteral("V.TOTAL_VALOR_MERCADORIA_TRANSP")) + QStringLiteral(" vCarga_73"),
        QStringLiteral("V.TOTAL_UNIDADE_MEDIDA_CARGA cUnid_74"),
        // The gross weight as stored, with four decimals.
        QStringLiteral("TRIM(REPLACE(TO_CHAR(V.TOTAL_PESO_BRUTO_CARGA, 'FM999999990.0000'), ',', '.')) qCarga_75"),
        QStringLiteral("V.INFORMACAO_FISCO infAdFisco_79"),
        QStringLiteral("V.INFORMACAO_COMPLEMENTAR infCpl_80"),
        QStringLiteral("LPAD(TO_CHAR(V.TIPO_CARGA), 2, '0') tpCarga_200"),
        QStringLiteral("V.PRODUTO_PREDOMINANTE xProd_201"),
        QStringLiteral("V.CEAN cEAN_202"),
        QStringLiteral("KORVA.SO_NUMERO(V.CODIGO_NCM) NCM_203"),
        QStringLiteral("KORVA.SO_NUMERO(V.CEP_INICIAL) CEP_204"),
        QStringLiteral("KORVA.SO_NUMERO(V.CEP_FINAL) CEP_207"),
        QStringLiteral("P.CNPJ_RESP_TECNICO CNPJ_179"),
        QStringLiteral("P.NOME_RESP_TECNICO XCONTATO_180"),
        QStringLiteral("P.EMAIL_RESP_TECNICO EMAIL_181"),
        QStringLiteral("P.FONE_RESP_TECNICO FONE_182"),
        QStringLiteral("CASE WHEN %1 THEN TO_CHAR(P.ID_CSRT_RESP_TECNICO) END idCSRT_183").arg(hash),
        QStringLiteral("CASE WHEN %1 THEN :hashCSRT END hashCSRT_184").arg(hash),
        QStringLiteral("V.ID_MDFE id_mdfe /* campo chave sempre na ultima posicao */"),
    };
    // The outer join keeps the manifest when its company has no parameter row. With an inner join
    // such a manifest would return no row, and gerarMDFe would report it as having no access key.
    return QStringLiteral("SELECT ") + c.join(QStringLiteral(", "))
           + QStringLiteral(" FROM KORVA_FIS.V_MDFE V LEFT JOIN KORVA_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = V.CODIGO_EMPRESA"
                            " WHERE V.ID_MDFE = :ID_MDFE");
}

// The grouping folds repeated rows of one city into a single loading block. It works on the full
// name, while the 60-character cut applies only to the value written.
const QString kSqlMunicipioCarregamento = QStringLiteral(
    "SELECT LPAD(TO_CHAR(L.MUNICIPIO_CODIGO), 7, '0') cMunCarrega_21, SUBSTR(L.MUNICIPIO_NOME, 1, 60) xMunCarrega_22,"
    "       L.MUNICIPIO_CODIGO chave"
    "  FROM KORVA_FIS.MDFE_LOCAL_CARREGAMENTO L WHERE L.ID_MDFE = :ID_MDFE"
    " GROUP BY L.MUNICIPIO_CODIGO, L.MUNICIPIO_NOME ORDER BY L.MUNICIPIO_CODIGO, L.MUNICIPIO_NOME");

const QString kSqlPercurso = QStringLiteral(
    "SELECT U.UF UFPer_24, U.ID_MDFE_UF_PERCURSO chave FROM KORVA_FIS.MDFE_UF_PERCURSO U WHERE U.ID_MDFE = :ID_MDFE"
    " ORDER BY U.ID_MDFE_UF_PERCURSO");

// The unloading cities are derived from the manifest's documents, so a city without documents gets
// no block. Cities sharing one CODIGO_IBGE merge into one row, with MAX picking one of their
// names. The last column is what gerarMDFe binds to the document queries to fetch this city's
// documents.
const QString kSqlMunicipioDescarga = QStringLiteral(
    "SELECT TO_CHAR(C.CODIGO_IBGE) cMunDescarga_46, MAX(C.NOME) xMunDescarga_47, C.CODIGO_IBGE codigo_ibge"
    "  FROM KORVA_FIS.MDFE_DOCUMENTO D JOIN KORVA_FIN.CIDADE C ON C.CODIGO_CIDADE = D.MUNICIPIO_DESCARREGAMENTO_ID"
    " WHERE D.ID_MDFE = :ID_MDFE GROUP BY C.CODIGO_IBGE ORDER BY C.CODIGO_IBGE");

// The documents of one unloading city of one kind.
QString sqlDocumentosDescarga(const QString& colunas, const QString& juncoes, int modelo)
{
    // The city join repeats the one in kSqlMunicipioDescarga, so both sides agree on which city a
    // document belongs to. The caller's columns come without a trailing comma and its join starts
    // with a blank. The arg call acts on the last literal only, so text passed in colunas or
    // juncoes is not searched for markers.
    return QStringLiteral("SELECT ") + colunas + QStringLiteral(", D.ID_MDFE_DOCUMENTO chave"
                                                               "  FROM KORVA_FIS.MDFE_DOCUMENTO D"
                                                               "  JOIN KORVA_FIN.CIDADE C ON C.CODIGO_CIDADE = D.MUNICIPIO_DESCARREGAMENTO_ID")
           + juncoes
           + QStringLiteral(" WHERE D.ID_MDFE = :ID_MDFE AND C.CODIGO_IBGE = :CODIGO_IBGE AND D.MODELO_TIPO = %1 ORDER BY D.ID_MDFE_DOCUMENTO")
                 .arg(modelo);
}

// The key of the linked CT-e wins, and the key typed on the document row is the fallback. The
// outer join is what keeps documents that have no linked CT-e.
const QString kSqlCTe = sqlDocumentosDescarga(QStringLiteral("NVL(CT.CHAVE_ACESSO, D.CHAVE_ACESSO) chCTe_49"),
                                              QStringLiteral(" LEFT JOIN KORVA_FIS.CTE CT ON CT.ID_CTE = D.ID_CTE"), 1);
// The value is converted without a mask, so the decimal separator follows the session, and REPLACE
// turns a comma into a point. Unlike valorMDFe, this does not force two decimals.
const QString kSqlCT = sqlDocumentosDescarga(
    QStringLiteral("D.NUMERO_DOCUMENTO nCT_52, D.SERIE serie_53, TO_CHAR(D.DATA_EMISSAO, 'YYYY-MM-DD') dEmi_55,"
                   " REPLACE(TO_CHAR(D.VALOR_TOTAL_CARGA), ',', '.') vCarga_56"),
    QString(), 2);
// Works like the CT-e query, with the note's own key first. SegCodBarra_59 is filled only when the
// linked note has FORMA_EMISSAO 5, so a document without a linked note leaves it null.
const QString kSqlMdfeNFe = sqlDocumentosDescarga(
    QStringLiteral("NVL(N.CHAVE_ACESSO, D.CHAVE_ACESSO) chNFe_58,"
                   " CASE WHEN N.FORMA_EMISSAO = 5 THEN N.CHAVE_ACESSO_CONTINGENCIA END SegCodBarra_59"),
    QStringLiteral(" LEFT JOIN KORVA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = D.ID_NOTA_FISCAL"), 3);
// Every value comes from the document row except UF_62, which is read through alias C, the
// unloading city joined in sqlDocumentosDescarga.
const QString kSqlNF = sqlDocumentosDescarga(
    QStringLiteral("D.EMITENTE_CNPJ CNPJ_61, C.UF UF_62, D.NUMERO_DOCUMENTO nNF_63, D.SERIE serie_64,"
                   " TO_CHAR(D.DATA_EMISSAO, 'YYYY-MM-DD') dEmi_65, REPLACE(TO_CHAR(D.VALOR_TOTAL_CARGA), ',', '.') vNF_66,"
                   " D.EMITENTE_PIN_SUFRAMA PIN_67"),
    QString(), 4);

const QString kSqlLacre = QStringLiteral(
    "SELECT L.LACRE nLacre_77, L.ID_MDFE_LACRE chave FROM KORVA_FIS.MDFE_LACRE L WHERE L.ID_MDFE = :ID_MDFE ORDER BY L.ID_MDFE_LACRE");

// The owner fields of vehicle n, written only for a vehicle of another owner.
QString proprietarioMDFe(int n, const char* cpf, const char* cnpj, const char* rntrc, const char* nome, const char* ie,
                         const char* uf, const char* tpProp)
{
    // The prefix carries both the view alias and the vehicle number, for instance V.VEICULO2_ for
    // n = 2, and each column name is appended to it directly.
    const QString v = QStringLiteral("V.VEICULO%1_").arg(n);
    // A null flag makes this comparison unknown rather than true, so such a vehicle is treated
    // like one with flag 0 and its owner columns stay null.
    const QString outro = QStringLiteral("%1OUTRO_PROPRIETARIO <> 0").arg(v);
    // The result is seven columns without a trailing comma, a count that the ORDER BY position in
    // sqlReboque depends on. The owner type sends the one stored document to either the CPF or the
    // CNPJ column, so at most one of them is filled. For n = 2 the first column reads
    // V.VEICULO2_PROPRIETARIO_CPF_CNPJ and is named CPF_rodo_37.
    return QStringLiteral("CASE WHEN %1 AND %2PROPRIETARIO_TIPO = 'F' THEN %2PROPRIETARIO_CPF_CNPJ END %3,"
                          " CASE WHEN %1 AND %2PROPRIETARIO_TIPO = 'J' THEN %2PROPRIETARIO_CPF_CNPJ END %4,"
                          " CASE WHEN %1 THEN LPAD(%2PROPRIETARIO_RNTC, 8, '0') END %5,"
                          " CASE WHEN %1 THEN %2PROPRIETARIO_NOME END %6,"
                          " CASE WHEN %1 THEN %2PROPRIETARIO_IE END %7,"
                          " CASE WHEN %1 THEN %2PROPRIETARIO_UF END %8,"
                          " CASE WHEN %1 THEN '2' END %9")
        .arg(outro, v, QLatin1String(cpf), QLatin1String(cnpj), QLatin1String(rntrc), QLatin1String(nome), QLatin1String(ie),
             QLatin1String(uf), QLatin1String(tpProp));
}

QString sqlModalRodoviario()
{
    // Vehicle 1 and its owner come straight from the manifest's row, so this yields at most one
    // block per row of the view. The vehicle category sits on the toll vouchers, of which there
    // may be several: MAX reduces them to one value, since a scalar subquery returning more rows
    // would fail. Without vouchers, or with NT_2021_001 at 0, the category is null.
    return QStringLiteral("SELECT LPAD(V.RNTRC, 8, '0') RNTRC_rodo_2, V.VEICULO1_CODIGO cInt_rodo_5, V.VEICULO1_PLACA placa_rodo_6,"
                          " TO_CHAR(V.VEICULO1_TARA) tara_rodo_7, TO_CHAR(V.VEICULO1_CAPACIDADEKG) capKG_rodo_8,"
                          " TO_CHAR(V.VEICULO1_CAPACIDADEM3) capM3_rodo_9, ")
           + proprietarioMDFe(1, "CPF_rodo_28", "CNPJ_rodo_29", "RNTRC_rodo_11", "xNome_rodo_30", "IE_rodo_31", "UF_rodo_32", "tpProp_33")
           + QStringLiteral(", V.VEICULO1_TIPO_RODADO tpRod_rodo_34, V.VEICULO1_TIPO_CARROCERIA tpCar_rodo_35, V.VEICULO1_UF UF_rodo_36,"
                            " CASE WHEN :NT_2021_001 = 1 THEN (SELECT LPAD(TO_CHAR(MAX(P.COMBINACAO_VEICULAR)), 2, '0')"
                            "   FROM KORVA_FIS.MDFE_VALE_PEDAGIO P WHERE P.ID_MDFE = V.ID_MDFE) END CATEGCOMBVEIC_RODO_213,"
                            " V.ID_MDFE chave FROM KORVA_FIS.V_MDFE V WHERE V.ID_MDFE = :ID_MDFE");
}

// A CIOT counts only with both its registration and the responsible's CNPJ.
const QString kCiotPreenchido = QStringLiteral("TRIM(C.REGISTRO_CIOT) IS NOT NULL AND TRIM(C.CNPJ_RESPONSAVEL_CIOT) IS NOT NULL");

// This text is assembled at start-up from kCiotPreenchido, so it must stay below that constant:
// within one source file such objects are initialised in the order they are defined.
// kSqlContratante uses the same condition, so the two agree on what counts as a filled CIOT.
const QString kSqlCiot = QStringLiteral(
    "SELECT LPAD(C.REGISTRO_CIOT, 12, '0') CIOT_rodo_3, C.CNPJ_RESPONSAVEL_CIOT CNPJ_rodo_161, C.ID_MDFE_CIOT chave"
    "  FROM KORVA_FIS.MDFE_CIOT C WHERE C.ID_MDFE = :ID_MDFE AND ") + kCiotPreenchido + QStringLiteral(" ORDER BY C.ID_MDFE_CIOT");

const QString kSqlCondutor = QStringLiteral(
    "SELECT M.NOME xNome_rodo_13, M.CPF CPF_rodo_14, M.ID_MDFE_MOTORISTA chave FROM KORVA_FIS.MDFE_MOTORISTA M"
    " WHERE M.ID_MDFE = :ID_MDFE ORDER BY M.ID_MDFE_MOTORISTA");

// Trailers 2, 3 and 4, each only when it has a code.
QString sqlReboque()
{
    // Each trailer is a set of columns in the same view row, so one SELECT per trailer turns them
    // into separate rows. The branches must keep the same columns in the same order for the union
    // to work.
    QStringList ramos;
    // Vehicle 1 is left out because sqlModalRodoviario already writes it.
    for (int n = 2; n <= 4; ++n) {
        const QString v = QStringLiteral("V.VEICULO%1_").arg(n);
        // The chained arg calls after the second literal fill %1 with the prefix first and then %2
        // with the trailer number, which becomes the sorting column ordem.
        ramos << QStringLiteral("SELECT %1CODIGO cInt_rodo_16, %1PLACA placa_rodo_17, TO_CHAR(%1TARA) tara_rodo_18,"
                                " TO_CHAR(%1CAPACIDADEKG) capKG_rodo_19, TO_CHAR(%1CAPACIDADEM3) capM3_rodo_20, ")
                         .arg(v)
                     + proprietarioMDFe(n, "CPF_rodo_37", "CNPJ_rodo_38", "RNTRC_rodo_22", "xNome_rodo_39", "IE_rodo_40", "UF_rodo_41",
                                        "tpProp_42")
                     + QStringLiteral(", %1TIPO_CARROCERIA tpCar_rodo_43, %1UF UF_rodo_44, %2 ordem"
                                      " FROM KORVA_FIS.V_MDFE V WHERE V.ID_MDFE = :ID_MDFE AND TRIM(%1CODIGO) IS NOT NULL")
                           .arg(v)
                           .arg(n);
    }
    // Position 15 is ordem: five vehicle columns, seven from proprietarioMDFe, then body type,
    // state and ordem. UNION ALL by itself promises no order, so the sort is what keeps trailers
    // 2, 3 and 4 in sequence. Adding or removing a column before ordem means changing this number.
    return ramos.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 15");
}

// The voucher type is switched inside the SQL, so with the parameter at 0 the row is still
// returned and only tpValePed_rodo_212 is null.
const QString kSqlMdfeValePedagio = QStringLiteral(
    "SELECT P.VALE_PEDAGIO_FORNECEDOR_CNPJ CNPJForn_rodo_25, P.VALE_PEDAGIO_RESPONSAVEL_CNPJ CNPJPg_rodo_26,"
    "       P.VALE_PEDAGIO_NUM_COMPROVANTE nCompra_rodo_27, ") + valorMDFe(QStringLiteral("P.VALOR")) + QStringLiteral(" vValePed_rodo_71,"
    "       CASE WHEN :NT_2021_001 = 1 THEN P.TIPO END tpValePed_rodo_212, P.ID_MDFE_VALE_PEDAGIO chave"
    "  FROM KORVA_FIS.MDFE_VALE_PEDAGIO P WHERE P.ID_MDFE = :ID_MDFE ORDER BY P.ID_MDFE_VALE_PEDAGIO");

// Contracting parties, only for a manifest without a filled CIOT and without toll vouchers.
const QString kSqlContratante = QStringLiteral(
    "SELECT K.CPF_CONTRATANTE CPF_rodo_172, K.CNPJ_CONTRATANTE CNPJ_rodo_173, K.NOME_CONTRATANTE xNome_210,"
    "       K.ID_ESTRANGEIRO idEstrangeiro_211, CASE WHEN :NT_2022_001 = 1 THEN K.NUMERO_CONTRATO END NroContrato_219,"
    "       CASE WHEN :NT_2022_001 = 1 THEN ") + valorMDFe(QStringLiteral("K.VALOR_GLOBAL_CONTRATO")) + QStringLiteral(" END vContratoGlobal_220,"
    "       K.ID_MDFE_CONTRATANTE chave"
    "  FROM KORVA_FIS.MDFE_CONTRATANTE K WHERE K.ID_MDFE = :ID_MDFE"
    "   AND NOT EXISTS (SELECT 1 FROM KORVA_FIS.MDFE_CIOT C WHERE C.ID_MDFE = K.ID_MDFE AND ") + kCiotPreenchido + QStringLiteral(")"
    "   AND NOT EXISTS (SELECT 1 FROM KORVA_FIS.MDFE_VALE_PEDAGIO P WHERE P.ID_MDFE = K.ID_MDFE)"
    " ORDER BY K.ID_MDFE_CONTRATANTE");

// Stored values 4 and 5 are written as 1 and 2, and other values pass unchanged. The last column,
// id_mdfe_seguro, is read back by gerarMDFe to fetch the endorsements of this insurance.
const QString kSqlMdfeSeguro = QStringLiteral(
    "SELECT CASE S.RESPONSAVEL_SEGURO WHEN 4 THEN '1' WHEN 5 THEN '2' ELSE TO_CHAR(S.RESPONSAVEL_SEGURO) END respSeg_153,"
    "       S.CNPJ_RESPONSAVEL CNPJ_154, S.NOME_SEGURADORA xSeg_156, S.CNPJ_SEGURADORA CNPJ_157, S.NUMERO_APOLICE nApol_158,"
    "       S.ID_MDFE_SEGURO id_mdfe_seguro"
    "  FROM KORVA_FIS.MDFE_SEGURO S WHERE S.ID_MDFE = :ID_MDFE ORDER BY S.ID_MDFE_SEGURO");

// This query is bound to an insurance, not to the manifest, so it cannot be opened through
// Private::abre. Blank numbers are filtered out here because blocos would otherwise write a block
// for each of them.
const QString kSqlAverbacao = QStringLiteral(
    "SELECT TRIM(A.NUMERO_AVERBACAO) nAver_159, A.ID_MDFE_SEGURO_AVERBACAO chave FROM KORVA_FIS.MDFE_SEGURO_AVERBACAO A"
    " WHERE A.ID_MDFE_SEGURO = :ID_MDFE_SEGURO AND TRIM(A.NUMERO_AVERBACAO) IS NOT NULL ORDER BY A.ID_MDFE_SEGURO_AVERBACAO");

// Freight payments. The payer's document goes to the field of its kind (TIPO_ENTIDADE): 'F'
// its CPF, 'J' its CNPJ, 'E' (foreign) its foreign id.
QString sqlInfPag()
{
    // True only when the note is in force and a PIX key is stored. It then suppresses bank, branch
    // and CNPJIPEF, so a payment carries either the key or the bank details.
    const QString pix = QStringLiteral(":NT_2021_001 = 1 AND TRIM(F.CHAVE_PIX) IS NOT NULL");
    // With the note not in force, a stored PIX key is ignored and the bank details are written:
    // bank 1 becomes 001, and branch 1234 with digit 5 becomes 12345. The outer join keeps a
    // payment whose payer is not found, with empty payer fields. The advance appears only for
    // TIPO_PAGAMENTO 1 under NT_2021_002, where a null advance reads 0.00. The final arg call
    // covers the last literal only, filling %1 in three places and %2 in one.
    return QStringLiteral("SELECT E.NOME xnome_185,"
                          " CASE WHEN E.TIPO_ENTIDADE = 'F' THEN KORVA.SO_NUMERO(E.CPF_CNPJ) END CPF_186,"
                          " CASE WHEN E.TIPO_ENTIDADE = 'J' THEN KORVA.SO_NUMERO(E.CPF_CNPJ) END CNPJ_187,"
                          " CASE WHEN E.TIPO_ENTIDADE = 'E' THEN E.CPF_CNPJ END idEstrangeiro_188, ")
           + valorMDFe(QStringLiteral("NVL(F.VALOR_CONTRATO, 0)"))
           + QStringLiteral(" vContrato_189,"
                            " CASE WHEN :NT_2021_001 = 1 AND F.TRANSPORTE_ALTO_DESEMPENHO = 1 THEN '1' END indAltoDesemp_214,"
                            " TO_CHAR(F.TIPO_PAGAMENTO) indPag_190,"
                            " CASE WHEN :NT_2021_001 = 1 THEN TRIM(F.CHAVE_PIX) END PIX_215,"
                            " CASE WHEN %1 THEN NULL ELSE LPAD(F.CODIGO_BANCO, 3, '0') END codBanco_191,"
                            " CASE WHEN %1 OR F.AGENCIA IS NULL THEN NULL ELSE F.AGENCIA || NVL(F.DIGITO_AGENCIA, '') END codAgencia_192,"
                            " CASE WHEN %1 THEN NULL ELSE F.CNPJ_EPEF END CNPJIPEF_193,"
                            " CASE WHEN :NT_2021_002 = 1 AND F.TIPO_PAGAMENTO = 1 THEN %2 END vAdiant_216,"
                            " CASE WHEN :NT_2022_001 = 1 AND F.PERMITE_ANTECIPAR_ADIANTAMENTO > 0 THEN TO_CHAR(F.PERMITE_ANTECIPAR_ADIANTAMENTO)"
                            "      END indAntecipaAdiant_217,"
                            " CASE WHEN :NT_2022_001 = 1 THEN TO_CHAR(NVL(F.ANTECIPACAO_PARCELA, 0)) END tpAntecip_218,"
                            " F.ID_MDFE_PAGAMENTO_FRETE chave"
                            " FROM KORVA_FIS.MDFE_PAGAMENTO_FRETE F LEFT JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_RESPONSAVEL_PAGAMENTO"
                            " WHERE F.ID_MDFE = :ID_MDFE ORDER BY F.ID_MDFE_PAGAMENTO_FRETE")
                 .arg(pix, valorMDFe(QStringLiteral("NVL(F.VALOR_ADIANTAMENTO, 0)")));
}

// The join to the payment is there to reach the manifest's id, so one opening returns the
// components of all its payments, payment by payment. Components whose type is absent from
// V_TIPO_COMPONENTE_FRETE are dropped.
const QString kSqlComp = QStringLiteral(
    "SELECT LPAD(TO_CHAR(K.TIPO_COMPONENTE), 2, '0') tpComp_194, ") + valorMDFe(QStringLiteral("K.VALOR_COMPONENTE"))
    + QStringLiteral(" vComp_195, SUBSTR(K.DESCRICAO, 1, 60) xComp_196, K.ID_MDFE_COMPONENTES_PAG_FRETE chave"
                     "  FROM KORVA_FIS.MDFE_COMPONENTES_PAG_FRETE K"
                     "  JOIN KORVA_FIS.MDFE_PAGAMENTO_FRETE F ON F.ID_MDFE_PAGAMENTO_FRETE = K.ID_MDFE_PAGAMENTO_FRETE"
                     " WHERE F.ID_MDFE = :ID_MDFE AND K.TIPO_COMPONENTE IN (SELECT T.TIPO_COMPONENTE FROM KORVA_FIS.V_TIPO_COMPONENTE_FRETE T)"
                     " ORDER BY F.ID_MDFE_PAGAMENTO_FRETE, K.ID_MDFE_COMPONENTES_PAG_FRETE");

// Instalments of the payments in instalments; their number is written before these fields.
const QString kSqlInfPrazo = QStringLiteral(
    "SELECT TO_CHAR(P.DATA_VENCIMENTO, 'YYYY-MM-DD') dVenc_198, ") + valorMDFe(QStringLiteral("P.VALOR_CONTRATO"))
    + QStringLiteral(" vParcela_199, P.ID_MDFE_PAGAMENTO_PRAZO chave"
                     "  FROM KORVA_FIS.MDFE_PAGAMENTO_PRAZO P"
                     "  JOIN KORVA_FIS.MDFE_PAGAMENTO_FRETE F ON F.ID_MDFE_PAGAMENTO_FRETE = P.ID_MDFE_PAGAMENTO_FRETE"
                     " WHERE F.ID_MDFE = :ID_MDFE AND F.TIPO_PAGAMENTO = 1 ORDER BY P.DATA_VENCIMENTO, P.ID_MDFE_PAGAMENTO_PRAZO");

// Closes the query when the scope ends, including by an early return or an exception, so a query
// that is kept for later calls is not left open. It holds only a reference, so the query must
// outlive it.
struct FechaMDFe {
    db::Query& q;
    ~FechaMDFe() { q.close(); }
};

// Turns whatever type the database function's result arrives in into a date and time. A null or
// unreadable value gives an invalid QDateTime, which retornaVigenciaNotaTecnicaMDFe replaces with
// its default date.
QDateTime dataVigenciaMDFe(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    // A plain date counts from the start of that day, so a note is in force for the whole of its
    // first day.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    // Numbers are read as days counted from 30/12/1899, with the fraction as part of a day. Adding
    // 0.5 rounds to the nearest millisecond, since the cast alone would cut: 1.5 days gives
    // 129600000 ms.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(qint64(v.toDouble() * 86400000.0 + 0.5));
    const QString t = v.toString().trimmed();
    // fromString has to match the whole text, so a value with a time is not taken by a date-only
    // pattern and year-first text cannot pass as day-first.
    for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd", "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy"}) {
        const QDateTime d = QDateTime::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    return {};
}

} // namespace

// The number is a double from here on. It reaches the text through gerarMDFe's lote argument,
// which prints it without decimals.
double proximoLoteMDFe()
{
    return ProximoSequencial(QStringLiteral("korva_fis.sq_mdfe_numero_lote"));
}

// Called by gerarMDFe as its last step, after every block has been built. An id that matches no
// manifest updates nothing and raises no error.
void setarTX2MDFe(double id, const QStringList& linhas)
{
    try {
        // Fetching the connection inside the try means that a failure to get one is swallowed as
        // well.
        db::Connection& c = db::mainConnection();
        // The COMMIT belongs to the same block as the update, so it also makes permanent any other
        // change still pending in the main connection's transaction. Callers should not hold work
        // there that they may want to roll back.
        c.execute(QStringLiteral("BEGIN UPDATE korva_fis.mdfe SET arquivo_tx2 = :1 WHERE id_mdfe = :2; COMMIT; END;"),
                  {linhas.join(u'\n'), id});
    } catch (const std::exception&) {
        // The stored copy is a convenience: the send goes on without it.
    }
}

// Keeps one query object per group, because the nested groups need an outer query to stay open
// while the inner ones are opened and closed.
struct GeradorTX2MDFe::Private {
    // The SQL texts are copied from this file's constants when a generator is built. Those
    // constants are filled during start-up, so a generator must not be created as a global object
    // in another source file, where they could still be empty.
    db::Query Q_TagsMDFe{sqlTagsMDFe()}, Q_TagsMDFeMunicipioCarregamento{kSqlMunicipioCarregamento},
        Q_TagsMDFePercurso{kSqlPercurso}, Q_TagsMunicipioDescarga{kSqlMunicipioDescarga}, Q_TagsMDFeCTe{kSqlCTe},
        Q_TagsMDFeCT{kSqlCT}, Q_TagsMDFeNFe{kSqlMdfeNFe}, Q_TagsMDFeNF{kSqlNF}, Q_TagsMDFeLacre{kSqlLacre},
        Q_TagsMDFeModalRodoviario{sqlModalRodoviario()}, Q_TagsMDFeCiotRodoviario{kSqlCiot}, Q_TagsMDFeCondutor{kSqlCondutor},
        Q_TagsMDFeReboque{sqlReboque()}, Q_TagsMDFeValePedagio{kSqlMdfeValePedagio}, Q_TagsMDFeContratante{kSqlContratante},
        Q_TagsMDFeSeguro{kSqlMdfeSeguro}, Q_TagsMDFeAverbacao{kSqlAverbacao}, Q_TagsMDFeInfPag{sqlInfPag()}, Q_TagsMDFeComp{kSqlComp},
        Q_TagsMDFeInfPrazo{kSqlInfPrazo},
        Q_EmpresaModeloMDFe{QStringLiteral("SELECT CODIGO_EMPRESA, NVL(MODELO_CODIGO_DOCUMENTO, '58') MODELO FROM KORVA_FIS.MDFE WHERE ID_MDFE = :ID_MDFE")},
        // The note's date for the company's model in the environment (production 'P').
        Q_VigenciaNotaTecnicaMDFe{QStringLiteral("SELECT korva_pdv.datavigencianotatecnica(:CODTECNICO, :EMPRESA, :MODELO_DOCUMENTO,"
                                                 " :VERSAO, :AMBIENTE) AS DATA_VIGENCIA FROM DUAL")};

    // Every row of the query as one block.
    static void blocos(QStringList& lista, db::Query& q, const QString& abre, const QString& fecha)
    {
        // The query must already be open. It is rewound first and left at its end, and an empty
        // result adds no lines at all, not even the opening and closing markers.
        for (q.first(); !q.eof(); q.next()) {
            lista << abre;
            escreverTagsTX2(lista, q);
            lista << fecha;
        }
    }

    // Prepares a query for one manifest: it needs an ID_MDFE parameter, and each name in outros
    // must also occur in its SQL. It leaves the query open, so the caller holds a FechaMDFe for
    // it.
    static void abre(db::Query& q, double id, const QList<std::pair<const char*, QVariant>>& outros = {})
    {
        // The same objects serve one call after another, so a result from earlier use is dropped
        // before new values are bound. Without the close and reopen, rows of the previous manifest
        // or city could be read.
        q.close();
        q.paramByName(QStringLiteral("ID_MDFE")).setAsFloat(id);
        for (const auto& [nome, valor] : outros)
            q.paramByName(QString::fromLatin1(nome)).setValue(valor);
        q.open();
    }

    void grupo(QStringList& lista, db::Query& q, double id, const char* nome, const QList<std::pair<const char*, QVariant>>& outros = {})
    {
        // The guard is set up before the opening, so the query is also closed when binding or
        // opening throws.
        FechaMDFe f{q};
        abre(q, id, outros);
        const QString n = QString::fromLatin1(nome);
        // The markers are built from the group name: infCTe gives incluirinfCTe and salvarinfCTe.
        // Groups whose markers are in capitals therefore call blocos themselves.
        blocos(lista, q, QStringLiteral("incluir") + n, QStringLiteral("salvar") + n);
    }
};

// Constructor and destructor are defined here because Private is only declared in the header, and
// unique_ptr needs the complete type to delete it.
GeradorTX2MDFe::GeradorTX2MDFe() : d(std::make_unique<Private>()) {}
GeradorTX2MDFe::~GeradorTX2MDFe() = default;

// Works in two steps: the manifest's row gives company and model, and these, with the note's code,
// version and environment, go to the database function that returns the date.
QDateTime GeradorTX2MDFe::retornaVigenciaNotaTecnicaMDFe(const QString& codigo, const QString& versao, double id)
{
    // This default doubles as the mark for a note that is not in force, because
    // notaTecnicaVigenteMDFe accepts only later dates. The two places must keep the same value.
    const QDateTime inicio(QDate(2021, 1, 1), QTime(0, 0));
    db::Query& q = d->Q_EmpresaModeloMDFe;
    FechaMDFe f{q};
    q.close();
    q.paramByName(QStringLiteral("ID_MDFE")).setAsFloat(id);
    q.open();
    if (q.isEmpty())
        return inicio;
    // Only the first character is used, so a full environment label works as well as the bare
    // letter. ambiente has to be set before gerarMDFe, which asks for the note dates while it
    // runs.
    const QString letra = ambiente.isEmpty() ? QStringLiteral("P") : ambiente.left(1);
    db::Query& v = d->Q_VigenciaNotaTecnicaMDFe;
    // The first query is still open at this point because its fields supply the parameters below.
    // Both guards close their queries on return.
    FechaMDFe g{v};
    v.close();
    v.paramByName(QStringLiteral("CODTECNICO")).setAsString(codigo);
    v.paramByName(QStringLiteral("VERSAO")).setAsString(versao);
    v.paramByName(QStringLiteral("EMPRESA")).setValue(q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
    v.paramByName(QStringLiteral("MODELO_DOCUMENTO")).setAsString(q.fieldByName(QStringLiteral("MODELO")).asString());
    v.paramByName(QStringLiteral("AMBIENTE")).setAsString(letra);
    v.open();
    // A missing row and a null date both end as an invalid value, and the return line turns either
    // into the default.
    const QDateTime data = v.isEmpty() ? QDateTime() : dataVigenciaMDFe(v.fieldByName(QStringLiteral("DATA_VIGENCIA")).value());
    return data.isValid() ? data : inicio;
}

bool GeradorTX2MDFe::notaTecnicaVigenteMDFe(const QString& codigo, const QString& versao, double id)
{
    const QDateTime data = retornaVigenciaNotaTecnicaMDFe(codigo, versao, id);
    // The first comparison is strict, so the default date of an unknown note or manifest gives
    // false, and the server's clock is then not consulted.
    return data > QDateTime(QDate(2021, 1, 1), QTime(0, 0)) && data <= DataHoraServidor();
}

// Appends every block to r.linhas in a fixed sequence, so the order of the statements is the order
// of the text. Groups without rows leave no trace. An exception ends the call before the result is
// stored or returned.
TX2MDFe GeradorTX2MDFe::gerarMDFe(double id, double lote, const QString& hashCSRT)
{
    Private& p = *d;
    TX2MDFe r;
    {
        // The inner scope closes the main query before the groups are read.
        FechaMDFe f{p.Q_TagsMDFe};
        p.Q_TagsMDFe.close();
        p.Q_TagsMDFe.paramByName(QStringLiteral("ID_MDFE")).setAsFloat(id);
        p.Q_TagsMDFe.paramByName(QStringLiteral("hashCSRT")).setAsString(hashCSRT);
        p.Q_TagsMDFe.open();
        // The first four characters are the fixed prefix MDFe, so the key starts at index 4.
        // Concatenating a null key in Oracle leaves just the prefix, and mid then returns an empty
        // text.
        r.chaveAcesso = p.Q_TagsMDFe.isEmpty() ? QString() : p.Q_TagsMDFe.fieldByName(QStringLiteral("ID_3")).asString().mid(4, 44);
        // A manifest that does not exist and one without a key both end here, while r.linhas is
        // still empty and nothing has been stored.
        if (r.chaveAcesso.trimmed().isEmpty())
            throw db::Error(QStringLiteral("Atenção! A Chave de acesso não foi gerada corretamente!"));
        // The batch number is printed in fixed notation because the default format would turn
        // 1234567 into 1.23457e+06.
        r.linhas << QStringLiteral("incluirenviMDFe") << QStringLiteral("idLote=") + QString::number(lote, 'f', 0)
                 << QStringLiteral("versao=3.00");
        // Writes the current row directly rather than through blocos, since the batch lines above
        // must come between the opening marker and the fields.
        escreverTagsTX2(r.linhas, p.Q_TagsMDFe);
        r.linhas << QStringLiteral("salvarenviMDFe");
    }
    // Looked up once and shared by the road modal, the toll vouchers and the payments, so all
    // three follow the same answer. It is an integer because the SQL compares the parameter with
    // 1.
    const int nt2021001 = notaTecnicaVigenteMDFe(QStringLiteral("2021.001"), QStringLiteral("1.01"), id) ? 1 : 0;
    p.grupo(r.linhas, p.Q_TagsMDFeMunicipioCarregamento, id, "infMunCarrega");
    p.grupo(r.linhas, p.Q_TagsMDFePercurso, id, "infPercurso");
    // Each unloading city with its documents of the four kinds inside its block.
    {
        FechaMDFe f{p.Q_TagsMunicipioDescarga};
        Private::abre(p.Q_TagsMunicipioDescarga, id);
        // The loop relies on the query standing on its first row after opening. blocos cannot be
        // used here because the document groups must be written before the city's closing marker.
        for (db::Query& q = p.Q_TagsMunicipioDescarga; !q.eof(); q.next()) {
            r.linhas << QStringLiteral("incluirinfMunDescarga");
            escreverTagsTX2(r.linhas, q);
            // The city code ties the four document queries to this row. Each is closed and
            // reopened for every city, while the city query stays open.
            const QVariant ibge = q.fieldByName(QStringLiteral("CODIGO_IBGE")).value();
            p.grupo(r.linhas, p.Q_TagsMDFeCTe, id, "infCTe", {{"CODIGO_IBGE", ibge}});
            p.grupo(r.linhas, p.Q_TagsMDFeCT, id, "infCT", {{"CODIGO_IBGE", ibge}});
            p.grupo(r.linhas, p.Q_TagsMDFeNFe, id, "infNFe", {{"CODIGO_IBGE", ibge}});
            p.grupo(r.linhas, p.Q_TagsMDFeNF, id, "infNF", {{"CODIGO_IBGE", ibge}});
            r.linhas << QStringLiteral("salvarinfMunDescarga");
        }
    }
    p.grupo(r.linhas, p.Q_TagsMDFeLacre, id, "lacres");
    // NT_2021_001 must be bound here because the query's vehicle-category column refers to it.
    p.grupo(r.linhas, p.Q_TagsMDFeModalRodoviario, id, "Rodo", {{"NT_2021_001", nt2021001}});
    {
        // Spelled out instead of calling grupo because the markers of this group are in capitals.
        FechaMDFe f{p.Q_TagsMDFeCiotRodoviario};
        Private::abre(p.Q_TagsMDFeCiotRodoviario, id);
        Private::blocos(r.linhas, p.Q_TagsMDFeCiotRodoviario, QStringLiteral("INCLUIRINFCIOT"), QStringLiteral("SALVARINFCIOT"));
    }
    p.grupo(r.linhas, p.Q_TagsMDFeCondutor, id, "condutor");
    p.grupo(r.linhas, p.Q_TagsMDFeReboque, id, "veicReboque");
    p.grupo(r.linhas, p.Q_TagsMDFeValePedagio, id, "disp", {{"NT_2021_001", nt2021001}});
    // Used by the contracting parties here and again by the payments further down.
    const int nt2022001 = notaTecnicaVigenteMDFe(QStringLiteral("2022.001"), QStringLiteral("1"), id) ? 1 : 0;
    {
        FechaMDFe f{p.Q_TagsMDFeContratante};
        Private::abre(p.Q_TagsMDFeContratante, id, {{"NT_2022_001", nt2022001}});
        Private::blocos(r.linhas, p.Q_TagsMDFeContratante, QStringLiteral("INCLUIRINFCONTRATANTE"), QStringLiteral("SALVARINFCONTRATANTE"));
    }
    // Each insurance with its endorsements inside its block.
    {
        FechaMDFe f{p.Q_TagsMDFeSeguro};
        // The endorsement query is reopened for every insurance, so a single guard outside the
        // loop is enough to close it at the end or on an exception.
        FechaMDFe g{p.Q_TagsMDFeAverbacao};
        Private::abre(p.Q_TagsMDFeSeguro, id);
        for (db::Query& q = p.Q_TagsMDFeSeguro; !q.eof(); q.next()) {
            r.linhas << QStringLiteral("incluirseg");
            escreverTagsTX2(r.linhas, q);
            db::Query& a = p.Q_TagsMDFeAverbacao;
            a.close();
            // The parameter is the insurance's own id, so each block receives only its own
            // endorsements. An insurance without any still gets its block.
            a.paramByName(QStringLiteral("ID_MDFE_SEGURO")).setValue(q.fieldByName(QStringLiteral("ID_MDFE_SEGURO")).value());
            a.open();
            Private::blocos(r.linhas, a, QStringLiteral("INCLUIRNAVER"), QStringLiteral("SALVARNAVER"));
            r.linhas << QStringLiteral("salvarseg");
        }
    }
    const int nt2021002 = notaTecnicaVigenteMDFe(QStringLiteral("2021.002"), QStringLiteral("1.02"), id) ? 1 : 0;
    // All three switches must be passed, since the payment query refers to each of them.
    p.grupo(r.linhas, p.Q_TagsMDFeInfPag, id, "infPag",
            {{"NT_2021_001", nt2021001}, {"NT_2021_002", nt2021002}, {"NT_2022_001", nt2022001}});
    p.grupo(r.linhas, p.Q_TagsMDFeComp, id, "Comp");
    {
        FechaMDFe f{p.Q_TagsMDFeInfPrazo};
        Private::abre(p.Q_TagsMDFeInfPrazo, id);
        // The counter runs over all instalments of the manifest, in the due-date order of
        // kSqlInfPrazo, and does not restart for another payment.
        int n = 0;
        for (db::Query& q = p.Q_TagsMDFeInfPrazo; !q.eof(); q.next()) {
            // The number is not a column of the query, so it is written by hand ahead of the row's
            // fields, padded to three digits: the first instalment gives NPARCELA_197=001.
            r.linhas << QStringLiteral("incluirinfPrazo") << QStringLiteral("NPARCELA_197=%1").arg(++n, 3, 10, QLatin1Char('0'));
            escreverTagsTX2(r.linhas, q);
            r.linhas << QStringLiteral("salvarinfPrazo");
        }
    }
    // Storing comes last, so an error in an earlier query leaves the previously stored text as it
    // was. The result is returned whether or not the update succeeds.
    setarTX2MDFe(id, r.linhas);
    return r;
}

} // namespace edoc
