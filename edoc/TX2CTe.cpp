/*
 * Builds the tag-line text of one CT-e from database queries: groups opened by an "incluir" line
 * and closed by a "salvar" line, with the columns of a row written between them. montarCTe reads
 * the layout version, opens the header query, whose three branches exclude one another by layout,
 * then appends documents, values, vehicles, drivers and e-mails in a fixed order and stores a
 * copy. The query objects live as long as the generator and are shared by building, e-mail lookup
 * and validation, so a query is closed before its parameters change and again when its scope ends.
 * validarTagsCTe reads the same column aliases that montarCTe writes, so renaming one affects
 * both. Free functions around them number the lot, hash the CSRT, check state codes and read
 * replies.
 */
#include "edoc/TX2CTe.h"

#include "edoc/TX2NFe.h"

#include "shell/U_KORVA.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QCryptographicHash>

namespace edoc {

namespace db = platform::db;

namespace {

// The three layout generations of the header query.
enum class GeracaoCTe { Antiga, V300, V400 };

// Written in place of a party's real name outside production. The layouts before 4.00 take this
// text, with the hyphen; the constructor of RamoTagsCTe picks between the two.
const QString kHomologacaoCTe = QStringLiteral("CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
const QString kHomologacaoCTe400 = QStringLiteral("CTE EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");

QString valorCTe(const char* coluna)
{
    return QStringLiteral("TO_CHAR(%1, 'FM999999999999990.00')").arg(QLatin1String(coluna));
}

// One branch of the header query: the same columns in every branch, each branch taking only
// the CT-e of its layout. The columns go group by group of the layout's tags.
class RamoTagsCTe {
public:
    // The homologation text is stored with its SQL quotes already around it, so it can be put
    // straight into a CASE expression. `nova` covers both 3.00 and 4.00; what differs between
    // those two must test `g`.
    explicit RamoTagsCTe(GeracaoCTe geracao)
        : g(geracao),
          nova(geracao != GeracaoCTe::Antiga),
          homolog(QStringLiteral("'") + (geracao == GeracaoCTe::V400 ? kHomologacaoCTe400 : kHomologacaoCTe) + QStringLiteral("'"))
    {
    }

    QString sql() const
    {
        // UNION ALL pairs columns by position and takes the names from the first branch. A group
        // must therefore return the same number of columns, in the same order and of compatible
        // types, for the three generations; a column a layout lacks is sent as NULL under its
        // alias, not left out.
        const QStringList c = identificacao() + tomador() + complemento() + emitente() + remetente() + parte("EXPEDIDOR")
                              + parte("RECEBEDOR") + destinatario() + retirada() + prestacao() + imposto() + carga()
                              + substituicao() + anulacao() + rodoviario() + complementado() + partilhaIcms()
                              + responsavelTecnico()
                              + QStringList{QStringLiteral("V.ID_CTE id_cte /* Chave - Não gera tag - Sempre deixar na ultima coluna */")};
        // The parameters are joined with a LEFT JOIN, so a CT-e whose company has no PARAMETROS
        // row still gives its header, just with empty technical-manager columns.
        return QStringLiteral("SELECT /*9112*/ ") + c.join(QStringLiteral(", ")) + QStringLiteral(
                   " FROM KORVA_FIS.V_CTE V LEFT JOIN KORVA_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = V.CODIGO_EMPRESA"
                   " WHERE V.ID_CTE = :id_cte AND ") + filtro();
    }

private:
    // Keeps the branches apart, so a CT-e matches exactly one of them.
    QString filtro() const
    {
        // The NVL in the last case is needed because NULL NOT IN (...) is not true in SQL: without
        // it a CT-e with no version would match no branch and montarCTe would raise for lack of a
        // key. With it, null becomes ' ' and falls to the old layout, while "4.00 " is trimmed and
        // goes to the newest.
        return g == GeracaoCTe::V400 ? QStringLiteral("TRIM(V.VERSAO_MODAL) = '4.00'")
               : g == GeracaoCTe::V300 ? QStringLiteral("TRIM(V.VERSAO_MODAL) = '3.00'")
                                       : QStringLiteral("NVL(TRIM(V.VERSAO_MODAL), ' ') NOT IN ('3.00', '4.00')");
    }

    // The identification (ide): version, key, operation, model, number, dates, type, process,
    // sending, start and end places, pick-up and the taker's registration indicator.
    QStringList identificacao() const
    {
        // The taker's state-registration indicator (new layouts): 2 exempt, 1 a contributor,
        // 9 without registration.
        // The taker's indicator by the party its role names: 9 a non-contributor, 2 a
        // contributor exempt from registration, 1 a contributor. An entity never told whether it
        // contributes (its flag empty) is read by its registration: none 9, "ISENTO" 2, else 1.
        const QString naoContribuinte = QStringLiteral(
            "CASE V.TOMADOR_PAPEL WHEN 0 THEN V.REM_NAOCONTRIBUINTE_ICMS WHEN 1 THEN V.EXP_NAOCONTRIBUINTE_ICMS"
            " WHEN 2 THEN V.REC_NAOCONTRIBUINTE_ICMS WHEN 3 THEN V.DEST_NAOCONTRIBUINTE_ICMS ELSE V.TOM_NAOCONTRIBUINTE_ICMS END");
        // The order of the tests decides. "ISENTO" is tested before flag 0, so a contributor with
        // that registration gets '2'; flag 0 is tested before the null registration, so a
        // contributor without one gets '1' and not '9'. A null flag fails both comparisons and
        // reaches the last test. The same flag expression replaces %1 in both places.
        const QString indIE = QStringLiteral("CASE WHEN %1 = 1 THEN '9'"
                                             " WHEN UPPER(TRIM(V.TOMADOR_PAPEL_IE)) = 'ISENTO' THEN '2'"
                                             " WHEN %1 = 0 THEN '1'"
                                             " WHEN V.TOMADOR_PAPEL_IE IS NULL THEN '9' ELSE '1' END")
                                  .arg(naoContribuinte);
        // The old layout writes a fixed '2.00' whatever version is stored, and its date has no
        // time-zone suffix. The key carries the prefix 'CTe', which montarCTe strips again from
        // ID_3. In the new layouts a complementary CT-e (type 1) names its original here; the old
        // one does it in complementado().
        return {
            (nova ? QStringLiteral("V.VERSAO_MODAL") : QStringLiteral("'2.00'")) + QStringLiteral(" versao_2"),
            QStringLiteral("'CTe' || V.CHAVE_ACESSO id_3"),
            QStringLiteral("V.EMITENTE_UF_CODIGO_IBGE cUF_5"),
            QStringLiteral("V.CCT cCT_6"),
            QStringLiteral("V.CFOP CFOP_7"),
            QStringLiteral("V.CFOP_DESCRICAO natOp_8"),
            (nova ? QStringLiteral("NULL") : QStringLiteral("TO_CHAR(V.FORMA_PAGAMENTO)")) + QStringLiteral(" forpag_9"),
            QStringLiteral("V.MODELO_DOCUMENTO_FISCAL mod_10"),
            QStringLiteral("TO_CHAR(V.SERIE) serie_11"),
            QStringLiteral("TO_CHAR(V.NUMERO_DOCUMENTO) nCT_12"),
            (nova ? QStringLiteral("V.DATA_EMISSAO_FORMATADA || V.FUSO_HORARIO") : QStringLiteral("V.DATA_EMISSAO_FORMATADA"))
                + QStringLiteral(" dhEmi_13"),
            QStringLiteral("TO_CHAR(V.TIPO_IMPRESSAO) tpImp_14"),
            QStringLiteral("TO_CHAR(V.FORMA_EMISSAO) tpEmis_15"),
            QStringLiteral("V.CHAVE_ACESSO_DV cDV_16"),
            QStringLiteral("TO_CHAR(V.TIPO_AMBIENTE) tpAmb_17"),
            QStringLiteral("TO_CHAR(V.TIPO_CTE) tpCTE_18"),
            (nova ? QStringLiteral("CASE WHEN V.TIPO_CTE = 1 THEN V.CHAVE_ACESSO_COMPLEMENTO END") : QStringLiteral("NULL"))
                + QStringLiteral(" chCTE_1414"),
            QStringLiteral("V.PROCESSO_EMISSAO_CTE procEmi_19"),
            QStringLiteral("V.PROCESSO_EMISSAO_CTE_VERSAO verProc_20"),
            (nova ? QStringLiteral("NULL") : QStringLiteral("V.CHAVE_ACESSO_REFERENCIADO")) + QStringLiteral(" RefCTE_21"),
            QStringLiteral("TO_CHAR(V.EMITENTE_CIDADE_IBGE) cMunEnv_672"),
            QStringLiteral("V.EMITENTE_CIDADE xMunEnv_673"),
            QStringLiteral("V.EMITENTE_UF UFEnv_674"),
            QStringLiteral("V.MODAL modal_25"),
            QStringLiteral("TO_CHAR(V.TIPO_SERVICO) tpServ_26"),
            QStringLiteral("TO_CHAR(V.CIDADE_INICIO_IBGE) cMunIni_27"),
            QStringLiteral("V.CIDADE_INICIO xMunIni_28"),
            QStringLiteral("V.UF_INICIO UFini_29"),
            QStringLiteral("TO_CHAR(V.CIDADE_FIM_IBGE) cMunFim_30"),
            QStringLiteral("V.CIDADE_FIM xMunFim_31"),
            QStringLiteral("V.UF_FIM UFFim_32"),
            QStringLiteral("TO_CHAR(V.RETIRA) retira_33"),
            (nova ? indIE : QStringLiteral("NULL")) + QStringLiteral(" indIEToma_1406"),
        };
    }

    // The taker (toma3, toma4): its role, or the other taker's data.
    QStringList tomador() const
    {
        // Roles 0 to 3 fill toma_36 and role 4 fills toma_38, so the two are never filled
        // together. The remaining columns have a value only for role 4, because for the other
        // roles the taker is a party already written in its own group.
        return {
            QStringLiteral("CASE WHEN V.TOMADOR_PAPEL IN (0, 1, 2, 3) THEN TO_CHAR(V.TOMADOR_PAPEL) END toma_36"),
            QStringLiteral("CASE WHEN V.TOMADOR_PAPEL = 4 THEN '4' END toma_38"),
            tomadorOutro("CNPJ") + QStringLiteral(" cnpj_39"),
            tomadorOutro("CPF") + QStringLiteral(" cpf_40"),
            tomadorOutro("IE") + QStringLiteral(" IE_41"),
            tomadorOutro("NOME") + QStringLiteral(" xNome_42"),
            tomadorOutro("FANTASIA") + QStringLiteral(" xFant_43"),
            QStringLiteral("CASE WHEN V.TOMADOR_PAPEL = 4 THEN KORVA.SO_NUMERO(V.TOMADOR_FONE) END fone_44"),
            tomadorOutro("ENDERECO") + QStringLiteral(" xlgr_46"),
            tomadorOutro("NUMERO") + QStringLiteral(" nro_47"),
            tomadorOutro("COMPLEMENTO") + QStringLiteral(" xcpl_48"),
            tomadorOutro("BAIRRO") + QStringLiteral(" xBairro_49"),
            QStringLiteral("CASE WHEN V.TOMADOR_PAPEL = 4 THEN TO_CHAR(V.TOMADOR_CIDADE_IBGE) END cMun_50"),
            tomadorOutro("CIDADE") + QStringLiteral(" xMun_51"),
            QStringLiteral("CASE WHEN V.TOMADOR_PAPEL = 4 THEN KORVA.SO_NUMERO(V.TOMADOR_CEP) END cep_52"),
            tomadorOutro("UF") + QStringLiteral(" uf_53"),
            tomadorOutro("PAIS_CODIGO") + QStringLiteral(" cPais_54"),
            tomadorOutro("PAIS") + QStringLiteral(" xPais_55"),
            tomadorOutro("EMAIL") + QStringLiteral(" Email_601"),
        };
    }

    // The contingency and the observations (compl).
    QStringList complemento() const
    {
        // With normal emission (1) both contingency columns stay null even if the view still holds
        // a date or a reason. A null emission form also gives null, since the comparison is then
        // not true.
        return {
            QStringLiteral("CASE WHEN V.FORMA_EMISSAO <> 1 THEN V.CONTINGENCIA_DATA END dhCont_602"),
            QStringLiteral("CASE WHEN V.FORMA_EMISSAO <> 1 THEN V.CONTINGENCIA_JUSTIFICATIVA END xJust_603"),
            QStringLiteral("V.OBSERVACOES_GERAIS xObs_87"),
        };
    }

    // The issuer (emit).
    QStringList emitente() const
    {
        // The tax-regime column has a value just for 4.00, so it tests `g` instead of `nova`,
        // which would also let 3.00 through. The other generations still send the alias with NULL
        // to keep the branches aligned.
        return {
            QStringLiteral("V.EMITENTE_CNPJ cnpj_95"),
            QStringLiteral("V.EMITENTE_IE ie_96"),
            nome("EMITENTE_NOME") + QStringLiteral(" xNome_97"),
            QStringLiteral("V.EMITENTE_FANTASIA xFant_98"),
            QStringLiteral("V.EMITENTE_ENDERECO xLgr_100"),
            QStringLiteral("V.EMITENTE_NUMERO nro_101"),
            QStringLiteral("V.EMITENTE_COMPLEMENTO xCpl_102"),
            QStringLiteral("V.EMITENTE_BAIRRO xBairro_103"),
            QStringLiteral("TO_CHAR(V.EMITENTE_CIDADE_IBGE) cMun_104"),
            QStringLiteral("V.EMITENTE_CIDADE xMun_105"),
            QStringLiteral("KORVA.SO_NUMERO(V.EMITENTE_CEP) cep_106"),
            QStringLiteral("V.EMITENTE_UF uf_107"),
            QStringLiteral("KORVA.SO_NUMERO(V.EMITENTE_FONE) fone_110"),
            (g == GeracaoCTe::V400 ? QStringLiteral("TO_CHAR(V.REGIME_TRIBUTARIO)") : QStringLiteral("NULL")) + QStringLiteral(" CRT_1573"),
        };
    }

    // The sender (rem).
    QStringList remetente() const
    {
        // The country depends on the stored name, not on the one written. Outside production
        // xNome_115 holds the homologation text even when the view has no sender name, but the
        // country columns then stay empty.
        return {
            QStringLiteral("V.REMETENTE_CNPJ cnpj_112"),
            QStringLiteral("V.REMETENTE_CPF cpf_113"),
            QStringLiteral("V.REMETENTE_IE ie_114"),
            nome("REMETENTE_NOME") + QStringLiteral(" xNome_115"),
            QStringLiteral("V.REMETENTE_FANTASIA xFant_116"),
            QStringLiteral("KORVA.SO_NUMERO(V.REMETENTE_FONE) fone_117"),
            QStringLiteral("V.REMETENTE_ENDERECO xLgr_119"),
            QStringLiteral("V.REMETENTE_NUMERO nro_120"),
            QStringLiteral("V.REMETENTE_COMPLEMENTO xCpl_121"),
            QStringLiteral("V.REMETENTE_BAIRRO xBairro_122"),
            QStringLiteral("TO_CHAR(V.REMETENTE_CIDADE_IBGE) cMun_123"),
            QStringLiteral("V.REMETENTE_CIDADE xMun_124"),
            QStringLiteral("V.REMETENTE_CEP cep_125"),
            QStringLiteral("V.REMETENTE_UF uf_126"),
            QStringLiteral("CASE WHEN V.REMETENTE_NOME IS NOT NULL THEN V.REMETENTE_PAIS_CODIGO END cPais_127"),
            QStringLiteral("CASE WHEN V.REMETENTE_NOME IS NOT NULL THEN V.REMETENTE_PAIS END xPais_128"),
            QStringLiteral("V.REMETENTE_EMAIL email_604"),
        };
    }

    // The shipper (exped) or the receiver (receb): their data only when the party has a CNPJ
    // or CPF; the tag names of each party.
    QStringList parte(const char* papel) const
    {
        // One row of the table below: the view column without its party prefix, the alias for each
        // of the two parties, and whether the value is passed through KORVA.SO_NUMERO.
        struct Coluna {
            const char* coluna;
            const char* expedidor;
            const char* recebedor;
            bool digitos;
        };
        // Both parties share this table so that their columns keep the same order. The order of
        // the rows is the order of the columns in the query; a new row adds one column to each
        // party in all three branches.
        static constexpr Coluna colunas[] = {
            // view column    shipper       receiver      digits only
            {"CNPJ",          "cnpj_165",    "cnpj_182",    false},
            {"CPF",           "cpf_166",     "cpf_183",     false},
            {"IE",            "ie_167",      "ie_184",      false},
            {"NOME",          "xNome_168",   "xNome_185",   false},
            {"FONE",          "fone_169",    "fone_186",    true},
            {"ENDERECO",      "xLgr_171",    "xLgr_188",    false},
            {"NUMERO",        "nro_172",     "nro_189",     false},
            {"COMPLEMENTO",   "xCpl_173",    "xCpl_190",    false},
            {"BAIRRO",        "xBairro_174", "xBairro_191", false},
            {"CIDADE_IBGE",   "cMun_175",    "cMun_192",    false},
            {"CIDADE",        "xMun_176",    "xMun_193",    false},
            {"CEP",           "CEP_177",     "CEP_194",     true},
            {"UF",            "UF_178",      "UF_195",      false},
            {"PAIS_CODIGO",   "cpais_179",   "cpais_196",   false},
            {"PAIS",          "xPais_180",   "xPais_197",   false},
        };
        // Any other text than "EXPEDIDOR" takes the receiver's aliases, while the view columns are
        // still built from the text as given.
        const bool expedidor = qstrcmp(papel, "EXPEDIDOR") == 0;
        QStringList c;
        for (const Coluna& k : colunas) {
            const char* chave = expedidor ? k.expedidor : k.recebedor;
            // The name goes apart because it must also be replaced outside production; the other
            // columns need just the CNPJ or CPF test. For the shipper's phone dadoParte gives
            // KORVA.SO_NUMERO(V.EXPEDIDOR_FONE) under the alias fone_169.
            if (qstrcmp(k.coluna, "NOME") == 0)
                c << nomeParte(papel) + QStringLiteral(" ") + QLatin1String(chave);
            else
                c << dadoParte(papel, k.coluna, chave, k.digitos);
        }
        return c;
    }

    // The recipient (dest).
    QStringList destinatario() const
    {
        // Follows the sender's rules: the name is replaced outside production, and the country is
        // tied to the stored name, so it is null when the view has no recipient name.
        return {
            QStringLiteral("V.DESTINATARIO_CNPJ cnpj_199"),
            QStringLiteral("V.DESTINATARIO_CPF cpf_200"),
            QStringLiteral("V.DESTINATARIO_IE ie_201"),
            nome("DESTINATARIO_NOME") + QStringLiteral(" xNome_202"),
            QStringLiteral("KORVA.SO_NUMERO(V.DESTINATARIO_FONE) fone_203"),
            QStringLiteral("V.DESTINATARIO_SUFRAMA isuf_204"),
            QStringLiteral("V.DESTINATARIO_ENDERECO xLgr_206"),
            QStringLiteral("V.DESTINATARIO_NUMERO nro_207"),
            QStringLiteral("V.DESTINATARIO_COMPLEMENTO xCpl_208"),
            QStringLiteral("V.DESTINATARIO_BAIRRO xBairro_209"),
            QStringLiteral("TO_CHAR(V.DESTINATARIO_CIDADE_IBGE) cMun_210"),
            QStringLiteral("V.DESTINATARIO_CIDADE xMun_211"),
            QStringLiteral("V.DESTINATARIO_CEP cep_212"),
            QStringLiteral("V.DESTINATARIO_UF uf_213"),
            QStringLiteral("CASE WHEN V.DESTINATARIO_NOME IS NOT NULL THEN V.DESTINATARIO_PAIS_CODIGO END cPais_214"),
            QStringLiteral("CASE WHEN V.DESTINATARIO_NOME IS NOT NULL THEN V.DESTINATARIO_PAIS END xPais_215"),
            QStringLiteral("V.DESTINATARIO_EMAIL email_608"),
        };
    }

    // The pick-up place, older layout only, when it is not the sender's.
    QStringList retirada() const
    {
        // The city code is passed as a whole TO_CHAR expression, while the others are bare column
        // names; localRetirada tells the two forms apart. In the new layouts the eight columns are
        // NULL.
        return {
            localRetirada("RETIRADA_CNPJ") + QStringLiteral(" cnpj_217"),
            localRetirada("RETIRADA_NOME") + QStringLiteral(" xNome_219"),
            localRetirada("RETIRADA_ENDERECO") + QStringLiteral(" xLgr_220"),
            localRetirada("RETIRADA_NUMERO") + QStringLiteral(" nro_221"),
            localRetirada("RETIRADA_BAIRRO") + QStringLiteral(" xBairro_223"),
            localRetirada("TO_CHAR(V.RETIRADA_CIDADE_IBGE)") + QStringLiteral(" cMun_224"),
            localRetirada("RETIRADA_CIDADE") + QStringLiteral(" xMun_225"),
            localRetirada("RETIRADA_UF") + QStringLiteral(" uf_226"),
        };
    }

    // The service's values (vPrest).
    QStringList prestacao() const
    {
        return {
            valorCTe("V.VALOR_PRESTACAO_SERVICO_TOTAL") + QStringLiteral(" vTPrest_228"),
            valorCTe("V.VALOR_PRESTACAO_SERV_RECEBER") + QStringLiteral(" vRec_229"),
        };
    }

    // The ICMS (imp): one group per situation, the 90 of the same state and of another state
    // apart, the Simples Nacional indicator and the text for the tax authority.
    QStringList imposto() const
    {
        // The two suffixes split situation 90 by comparing the starting state with the issuer's.
        // If either state is null neither comparison is true, and both groups of 90 stay empty.
        const QString mesmaUF = QStringLiteral(" AND V.UF_INICIO = V.EMITENTE_UF");
        const QString outraUF = QStringLiteral(" AND V.UF_INICIO <> V.EMITENTE_UF");
        // A row has one ICMS_CST, so at most one group gets values and the others stay null.
        // Simples Nacional wins over the situation: with its flag at 1 the groups are all empty
        // and just indSN_635 is set. Situations 40, 41 and 51 share one column and carry no
        // amounts. validarTagsCTe uses cst_609, cst_613 and cst_619 to know which group is in use.
        return {
            seIcms("00", QStringLiteral("'00'")) + QStringLiteral(" cst_609"),
            seIcms("00", valorCTe("V.ICMS_BASE_CALCULO")) + QStringLiteral(" vBC_610"),
            seIcms("00", valorCTe("V.ICMS_ALIQUOTA")) + QStringLiteral(" pICMS_611"),
            seIcms("00", valorCTe("V.ICMS_VALOR")) + QStringLiteral(" vICMS_612"),
            seIcms("20", QStringLiteral("'20'")) + QStringLiteral(" cst_613"),
            seIcms("20", valorCTe("V.ICMS_ALIQUOTA_REDUCAO")) + QStringLiteral(" pRedBC_614"),
            seIcms("20", valorCTe("V.ICMS_BASE_CALCULO")) + QStringLiteral(" vBC_615"),
            seIcms("20", valorCTe("V.ICMS_ALIQUOTA")) + QStringLiteral(" pICMS_616"),
            seIcms("20", valorCTe("V.ICMS_VALOR")) + QStringLiteral(" vICMS_617"),
            QStringLiteral("CASE WHEN NVL(V.ICMS_SIMPLES_NACIONAL, 0) <> 1 AND V.ICMS_CST IN ('40', '41', '51') THEN V.ICMS_CST END cst_618"),
            seIcms("60", QStringLiteral("'60'")) + QStringLiteral(" cst_619"),
            seIcms("60", valorCTe("V.ICMS_BASE_CALCULO")) + QStringLiteral(" vBCSTRet_620"),
            seIcms("60", valorCTe("V.ICMS_VALOR")) + QStringLiteral(" vICMSSTRet_621"),
            seIcms("60", valorCTe("V.ICMS_ALIQUOTA")) + QStringLiteral(" pICMSSTRet_622"),
            seIcms90(mesmaUF, QStringLiteral("'90'")) + QStringLiteral(" cst_624"),
            seIcms90(mesmaUF, valorCTe("V.ICMS_ALIQUOTA_REDUCAO")) + QStringLiteral(" pRedBC_625"),
            seIcms90(mesmaUF, valorCTe("V.ICMS_BASE_CALCULO")) + QStringLiteral(" vBC_626"),
            seIcms90(mesmaUF, valorCTe("V.ICMS_ALIQUOTA")) + QStringLiteral(" pICMS_627"),
            seIcms90(mesmaUF, valorCTe("V.ICMS_VALOR")) + QStringLiteral(" vICMS_628"),
            seIcms90(outraUF, QStringLiteral("'90'")) + QStringLiteral(" cst_630"),
            seIcms90(outraUF, valorCTe("V.ICMS_ALIQUOTA_REDUCAO")) + QStringLiteral(" pRedBCOutraUF_631"),
            seIcms90(outraUF, valorCTe("V.ICMS_BASE_CALCULO")) + QStringLiteral(" vBCOutraUF_632"),
            seIcms90(outraUF, valorCTe("V.ICMS_ALIQUOTA")) + QStringLiteral(" pICMSOutraUF_633"),
            seIcms90(outraUF, valorCTe("V.ICMS_VALOR")) + QStringLiteral(" vICMSOutraUF_634"),
            QStringLiteral("CASE WHEN V.ICMS_SIMPLES_NACIONAL = 1 THEN '1' END indSN_635"),
            QStringLiteral("V.OBSERVACOES_FISCO infAdFisco_267"),
        };
    }

    // The load and the invoice of a normal or substitute CT-e (infCarga, cobr).
    QStringList carga() const
    {
        // The invoice is derived from the CT-e itself: its number is the document number, and
        // original and net values are both the service total, as no discount is written. A service
        // of 150 gives vOrig 150.00 and vLiq 150.00.
        const QString tipos03 = kTipos03;
        return {
            QStringLiteral("CASE WHEN %1 THEN %2 END vCarga_671").arg(tipos03, valorCTe("V.VALOR_TOTAL_CARGA")),
            QStringLiteral("CASE WHEN %1 THEN V.PRODUTO_PREDOMINANTE END proPred_271").arg(tipos03),
            QStringLiteral("CASE WHEN %1 THEN V.VERSAO_MODAL END versaoModal_636").arg(tipos03),
            QStringLiteral("CASE WHEN %1 THEN TO_CHAR(V.NUMERO_DOCUMENTO) END nfat_637").arg(tipos03),
            QStringLiteral("CASE WHEN %1 THEN %2 END vOrig_638").arg(tipos03, valorCTe("V.VALOR_PRESTACAO_SERVICO_TOTAL")),
            QStringLiteral("NULL vDesc_639"),
            QStringLiteral("CASE WHEN %1 THEN %2 END vLiq_640").arg(tipos03, valorCTe("V.VALOR_PRESTACAO_SERVICO_TOTAL")),
        };
    }

    // The substitute CT-e (infCteSub): the original, and the payer's documents when the payer
    // is an ICMS contributor.
    QStringList substituicao() const
    {
        // The key of the payer's NF-e, the key of the payer's CT-e and the data of another
        // document depend on three separate flags, each also requiring type 3 and a contributing
        // payer. The annulment key is the opposite case: old layout, type 3, and a payer flag of 0
        // or null.
        return {
            QStringLiteral("CASE WHEN V.TIPO_CTE = 3 THEN V.CTESUB_CH_ACESSO_CTE_ORIGINAL END chcte_452"),
            QStringLiteral("CASE WHEN %1 AND V.CTESUB_CHV_NFE_EMITIDO_TOMADOR = 1 THEN V.CTESUB_CH_ACESSO_NFE_TOMADOR END refNFe_454").arg(kContribuinteCTe),
            QStringLiteral("CASE WHEN %1 AND V.CTESUB_CHV_CTE_EMITIDO_TOMADOR = 1 THEN V.CTESUB_CH_ACESSO_CTE_TOMADOR END refCTe_463").arg(kContribuinteCTe),
            docTomador("V.CTESUB_CNPJ_DOCUMENTO") + QStringLiteral(" cnpj_456"),
            docTomador("V.CTESUB_MODELO_DOCUMENTO") + QStringLiteral(" mod_457"),
            docTomador("V.CTESUB_SERIE_DOCUMENTO") + QStringLiteral(" serie_458"),
            docTomador("V.CTESUB_NUMERO_DOCUMENTO") + QStringLiteral(" nro_460"),
            docTomador(valorCTe("V.CTESUB_VALOR_DOCUMENTO")) + QStringLiteral(" valor_461"),
            docTomador("TO_CHAR(V.CTESUB_DATA_EMISSAO, 'YYYY-MM-DD')") + QStringLiteral(" dEmi_462"),
            antiga(QStringLiteral("CASE WHEN V.TIPO_CTE = 3 AND NVL(V.CTESUB_TOMADOR_ICMS, 0) = 0 THEN V.CTESUB_CH_ACESSO_ANULACAO END"))
                + QStringLiteral(" refCTeAnu_465"),
        };
    }

    // The annulment CT-e (infCteAnu), up to layout 3.00.
    QStringList anulacao() const
    {
        // Layout 3.00 still writes these two columns, so the test is on `g`; using antiga() here
        // would empty them for 3.00 as well.
        return {
            (g == GeracaoCTe::V400 ? QStringLiteral("NULL") : QStringLiteral("CASE WHEN V.TIPO_CTE = 2 THEN V.CTEANU_CH_ACESSO_ANULADA END"))
                + QStringLiteral(" chCTe_509"),
            (g == GeracaoCTe::V400 ? QStringLiteral("NULL")
                                   : QStringLiteral("CASE WHEN V.TIPO_CTE = 2 THEN TO_CHAR(V.CTEANU_DATA_DECLARA_NAO_ICMS, 'YYYY-MM-DD') END"))
                + QStringLiteral(" dEmi_510"),
        };
    }

    // The road modal (rodo): RNTRC, delivery forecast, capacity, CIOT and the driver.
    QStringList rodoviario() const
    {
        // The driver's CPF is padded on the left to 11 characters, which restores zeros lost in
        // storage: 1234567890 becomes 01234567890. The forecast, capacity and CIOT columns exist
        // for the old layout alone.
        const QString tipos03 = kTipos03;
        return {
            QStringLiteral("CASE WHEN %1 THEN V.MRODO_RNTRC END rntrc_305").arg(tipos03),
            antiga(QStringLiteral("CASE WHEN %1 THEN TO_CHAR(V.MRODO_DATA_PREVISAO_ENTREGA, 'YYYY-MM-DD') END").arg(tipos03))
                + QStringLiteral(" dPrev_306"),
            antiga(QStringLiteral("CASE WHEN %1 THEN TO_CHAR(V.MRODO_LOTACAO) END").arg(tipos03)) + QStringLiteral(" lota_307"),
            antiga(QStringLiteral("V.REGISTRO_CIOT")) + QStringLiteral(" CIOT_1001"),
            QStringLiteral("V.MRODO_MOTORISTA_NOME xNome_354"),
            QStringLiteral("LPAD(V.MRODO_CPF, 11, '0') cpf_355"),
        };
    }

    // The complemented CT-e (infCteComp), older layout.
    QStringList complementado() const
    {
        // Montar the components of a complementary CT-e is done elsewhere, by kSqlComplemento,
        // which reuses the alias chave_467 for the rows of its own table.
        return {
            antiga(QStringLiteral("V.CHAVE_ACESSO_COMPLEMENTO")) + QStringLiteral(" chave_467"),
        };
    }

    // The destination state's ICMS share (ICMSUFFim).
    QStringList partilhaIcms() const
    {
        // Each column goes through difa(), so the whole group is filled or empty by the
        // destination rate alone. That rate is converted with TO_NUMBER before it is formatted,
        // the same conversion difa() uses to test it.
        return {
            difa(valorCTe("V.DIFA_VALOR_BC_UF_DESTINO")) + QStringLiteral(" vBCUFFim_676"),
            difa(QStringLiteral("TO_CHAR(TO_NUMBER(V.DIFA_ALIQUOTA_UF_DESTINO), 'FM999999999999990.00')")) + QStringLiteral(" pICMSUFFim_677"),
            difa(valorCTe("V.DIFA_ALIQUOTA_INTERESTADUAL")) + QStringLiteral(" pICMSInter_678"),
            difa(valorCTe("V.DIFA_PERC_PARTILHA")) + QStringLiteral(" pICMSInterPart_679"),
            difa(valorCTe("V.DIFA_VALOR_ICMS_UF_DESTINO")) + QStringLiteral(" vICMSUFFim_680"),
            difa(valorCTe("V.DIFA_VALOR_ICMS_UF_INICIO")) + QStringLiteral(" vICMSUFIni_681"),
            difa(valorCTe("V.DIFA_PERC_FCP_UF_DESTINO")) + QStringLiteral(" pFCPUFFim_682"),
            difa(valorCTe("V.DIFA_VALOR_FCP_UF_DESTINO")) + QStringLiteral(" vFCPUFFim_683"),
        };
    }

    // The technical manager (infRespTec); the CSRT hash only when the installation sends it.
    QStringList responsavelTecnico() const
    {
        // NVL also covers a company without a PARAMETROS row: the flag reads as 0 and the
        // identifier and hash stay null. The :hashCSRT parameter stands in each branch of the
        // union, so whoever opens the header query must bind it, even when the hash is not wanted.
        const QString hash = QStringLiteral("NVL(P.ENVIA_HASH_RESP_TECNICO, 0) = 1");
        return {
            QStringLiteral("P.CNPJ_RESP_TECNICO CNPJ_471"),
            QStringLiteral("P.NOME_RESP_TECNICO xContato_472"),
            QStringLiteral("P.EMAIL_RESP_TECNICO email_473"),
            QStringLiteral("P.FONE_RESP_TECNICO fone_474"),
            QStringLiteral("CASE WHEN %1 THEN TO_CHAR(P.ID_CSRT_RESP_TECNICO) END idCSRT_475").arg(hash),
            QStringLiteral("CASE WHEN %1 THEN :hashCSRT END hashCSRT_476").arg(hash),
        };
    }

    // A null environment counts as 2, so the real name appears just when the environment is
    // explicitly 1. `homolog` goes in without added quotes because it already has them.
    QString nome(const char* coluna) const
    {
        return QStringLiteral("CASE WHEN NVL(V.TIPO_AMBIENTE, 2) <> 1 THEN %1 ELSE V.%2 END").arg(homolog, QLatin1String(coluna));
    }

    // Shipper and receiver: no name without a CNPJ or CPF.
    QString nomeParte(const char* papel) const
    {
        // The document test comes before the environment test. In the other order, a CT-e without
        // a shipper would show the homologation text as the shipper's name outside production,
        // creating a party that does not exist.
        const QString p = QLatin1String(papel);
        return QStringLiteral("CASE WHEN V.%1_CNPJ IS NULL AND V.%1_CPF IS NULL THEN NULL WHEN NVL(V.TIPO_AMBIENTE, 2) <> 1 THEN %2"
                              " ELSE V.%1_NOME END")
            .arg(p, homolog);
    }

    // The columns not marked as digits go through TO_CHAR, so numeric ones such as the city code
    // become text like the rest. The value is composed first and placed afterwards, under the same
    // CNPJ-or-CPF condition that nomeParte applies.
    static QString dadoParte(const char* papel, const char* coluna, const char* chave, bool digitos)
    {
        const QString valor = QStringLiteral("V.%1_%2").arg(QLatin1String(papel), QLatin1String(coluna));
        return QStringLiteral("CASE WHEN V.%1_CNPJ IS NOT NULL OR V.%1_CPF IS NOT NULL THEN %2 END %3")
            .arg(QLatin1String(papel), digitos ? QStringLiteral("KORVA.SO_NUMERO(%1)").arg(valor) : QStringLiteral("TO_CHAR(%1)").arg(valor),
                 QLatin1String(chave));
    }

    // kIcmsCst ends in "V.ICMS_CST = ", so the quoted code must follow it directly. For "20" the
    // result is CASE WHEN NVL(V.ICMS_SIMPLES_NACIONAL, 0) <> 1 AND V.ICMS_CST = '20' THEN the
    // value END. `valor` is an SQL expression, so a constant must arrive with its own quotes.
    static QString seIcms(const char* cst, const QString& valor)
    {
        return QStringLiteral("CASE WHEN %1'%2' THEN %3 END").arg(kIcmsCst, QLatin1String(cst), valor);
    }

    // `uf` is added right after '90', so it must begin with a space and AND, as the two suffixes
    // in imposto() do.
    static QString seIcms90(const QString& uf, const QString& valor)
    {
        return QStringLiteral("CASE WHEN %1'90'%2 THEN %3 END").arg(kIcmsCst, uf, valor);
    }

    // Takes the column without its TOMADOR_ prefix. Columns that need a conversion, such as the
    // phone, the postal code and the city code, are written out in tomador() because this helper
    // applies none.
    static QString tomadorOutro(const char* coluna)
    {
        return QStringLiteral("CASE WHEN V.TOMADOR_PAPEL = 4 THEN V.TOMADOR_%1 END").arg(QLatin1String(coluna));
    }

    // Columns only the older layout writes.
    QString antiga(const QString& expr) const { return nova ? QStringLiteral("NULL") : expr; }

    // Accepts a bare view column or a complete expression. Just an expression starting with
    // TO_CHAR is kept as it is; anything else gets "V." in front, so a call to another function
    // would come out wrongly prefixed.
    QString localRetirada(const char* coluna) const
    {
        const QString valor = QLatin1String(coluna).startsWith(QLatin1String("TO_CHAR")) ? QString::fromLatin1(coluna)
                                                                                         : QStringLiteral("V.") + QLatin1String(coluna);
        return antiga(QStringLiteral("CASE WHEN V.RETIRADA_DIFERENTE = 1 THEN %1 END").arg(valor));
    }

    // A substitute CT-e whose payer is an ICMS contributor refers to the payer's documents.
    static QString docTomador(const QString& valor)
    {
        // Used for the columns describing a document that is neither referred to by an NF-e key
        // nor by a CT-e key; those two keys have their own flags in substituicao().
        return QStringLiteral("CASE WHEN %1 AND V.CTESUB_INF_NFE_CTE_TOMADOR = 1 THEN %2 END").arg(kContribuinteCTe, valor);
    }

    // The destination state's ICMS share, when its rate is above zero.
    static QString difa(const QString& valor)
    {
        // NVL turns a missing rate into 0, which fails the test, so a CT-e without a destination
        // rate leaves the group null.
        return QStringLiteral("CASE WHEN NVL(TO_NUMBER(V.DIFA_ALIQUOTA_UF_DESTINO), 0) > 0 THEN %1 END").arg(valor);
    }

    // Types 0 and 3, the normal and the substitute CT-e. The load, invoice and road columns share
    // this condition so that they appear or vanish together.
    inline static const QString kTipos03 = QStringLiteral("V.TIPO_CTE IN (0, 3)");
    // Must keep its open ending, since seIcms and seIcms90 add the quoted code. A null Simples
    // Nacional flag counts as not Simples.
    inline static const QString kIcmsCst = QStringLiteral("NVL(V.ICMS_SIMPLES_NACIONAL, 0) <> 1 AND V.ICMS_CST = ");
    inline static const QString kContribuinteCTe = QStringLiteral("V.TIPO_CTE = 3 AND V.CTESUB_TOMADOR_ICMS = 1");

    // Needed beside `nova` because some columns change between 3.00 and 4.00: the tax regime, the
    // annulment group, the row filter and the homologation text.
    GeracaoCTe g;
    bool nova;
    // An SQL literal, quotes included, not plain text.
    QString homolog;
};

// The filters exclude one another, so UNION ALL needs no duplicate removal and a CT-e comes from a
// single branch. The same id_cte and hashCSRT parameters serve the three of them.
QString sqlTagsCTe()
{
    return RamoTagsCTe(GeracaoCTe::Antiga).sql() + QStringLiteral(" UNION ALL ") + RamoTagsCTe(GeracaoCTe::V300).sql()
           + QStringLiteral(" UNION ALL ") + RamoTagsCTe(GeracaoCTe::V400).sql();
}

// The layout generation of a CT-e, for the groups that differ.
const QString kSqlVersaoCTe = QStringLiteral(
    "SELECT NVL(TRIM(C.VERSAO_MODAL), ' ') VERSAO, NVL(C.TIPO_CTE, 0) TIPO_CTE, NVL(C.TIPO_SERVICO, 0) TIPO_SERVICO,"
    "       C.CHAVE_ACESSO FROM KORVA_FIS.CTE C WHERE C.ID_CTE = :id_cte");

// NF-e (model 55) and paper invoices (1 and 4); documents are read only for CT-e of types
// other than 1 and 2 and services other than 3 and 4.
const QString kSqlInfNFe = QStringLiteral(
    "SELECT CASE WHEN D.MODELO = 55 THEN D.NFE_CHAVE_ACESSO END chave_156, CASE WHEN D.MODELO = 55 THEN D.PIN_SUFRAMA END pin_157,"
    "       CASE WHEN D.MODELO <> 55 THEN LPAD(TO_CHAR(D.MODELO), 2, '0') END mod_605,"
    "       CASE WHEN D.MODELO <> 55 THEN D.SERIE END serie_132, CASE WHEN D.MODELO <> 55 THEN D.NUMERO END nDoc_133,"
    "       CASE WHEN D.MODELO <> 55 THEN TO_CHAR(D.DATA_EMISSAO, 'YYYY-MM-DD') END dEmi_134,"
    "       CASE WHEN D.MODELO <> 55 THEN TO_CHAR(NVL(D.VALOR_BASE_ICMS, 0), 'FM999999999999990.00') END vBC_135,"
    "       CASE WHEN D.MODELO <> 55 THEN TO_CHAR(NVL(D.VALOR_ICMS, 0), 'FM999999999999990.00') END vICMS_136,"
    "       CASE WHEN D.MODELO <> 55 THEN TO_CHAR(NVL(D.VALOR_BASE_ICMS_ST, 0), 'FM999999999999990.00') END vBCST_137,"
    "       CASE WHEN D.MODELO <> 55 THEN TO_CHAR(NVL(D.VALOR_ICMS_ST, 0), 'FM999999999999990.00') END vST_138,"
    "       CASE WHEN D.MODELO <> 55 THEN TO_CHAR(NVL(D.VALOR_PRODUTOS, 0), 'FM999999999999990.00') END vProd_139,"
    "       CASE WHEN D.MODELO <> 55 THEN TO_CHAR(NVL(D.VALOR_NOTA, 0), 'FM999999999999990.00') END vNF_140,"
    "       CASE WHEN D.MODELO <> 55 THEN D.CFOP END nCFOP_141,"
    "       KORVA.SO_NUMERO(RT.CPF_CNPJ) cnpj_145, RT.NOME xNome_147, RT.ENDERECO xLgr_148, RT.NUMERO nro_149,"
    "       RT.BAIRRO xBairro_151, (SELECT TO_CHAR(MAX(CI.CODIGO_IBGE)) FROM KORVA_FIN.CIDADE CI"
    "                               WHERE RT.ID_ENTIDADE IS NOT NULL AND CI.NOME = RT.CIDADE AND CI.UF = RT.UF) cMun_152,"
    "       RT.CIDADE xMun_153, RT.UF uf_154,"
    "       D.ID_CTE_DOCUMENTO chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */"
    "  FROM KORVA_FIS.CTE_DOCUMENTO D JOIN KORVA_FIS.CTE C ON C.ID_CTE = D.ID_CTE"
    // The pick-up place of a paper invoice, older layout only, when it is not the sender's.
    "  LEFT JOIN KORVA_VEN.ENTIDADE RT ON RT.ID_ENTIDADE = C.ID_ENTIDADE_RETIRADA AND D.MODELO <> 55"
    "       AND NVL(C.RETIRADA_DIFERENTE, 0) = 1 AND NVL(TRIM(C.VERSAO_MODAL), ' ') NOT IN ('3.00', '4.00')"
    " WHERE D.ID_CTE = :id_cte AND D.MODELO IN (1, 4, 55) AND NVL(C.TIPO_CTE, 0) NOT IN (1, 2)"
    "   AND NVL(C.TIPO_SERVICO, 0) NOT IN (3, 4) ORDER BY D.ID_CTE_DOCUMENTO");

// Models 0, 10 and 99 do not overlap the 1, 4 and 55 of the invoice query, so a document lands in
// one group at most. An annulment CT-e (type 2) is kept here but left out there. LPAD writes model
// 0 as '00', and just model 99 gets a description, "Outros" when none was typed.
const QString kSqlInfOutros = QStringLiteral(
    "SELECT LPAD(TO_CHAR(D.MODELO), 2, '0') tpDoc_159, CASE WHEN D.MODELO = 99 THEN NVL(D.DESCRICAO_OUTROS, 'Outros') END descOutros_160,"
    "       D.NUMERO nDoc_161, TO_CHAR(D.DATA_EMISSAO, 'YYYY-MM-DD') dEmi_162,"
    "       TO_CHAR(D.VALOR_NOTA, 'FM999999999999990.00') vDocFisc_163, TO_CHAR(D.DATA_PREVISTA, 'YYYY-MM-DD') dPrev_801,"
    "       D.ID_CTE_DOCUMENTO chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */"
    "  FROM KORVA_FIS.CTE_DOCUMENTO D JOIN KORVA_FIS.CTE C ON C.ID_CTE = D.ID_CTE"
    " WHERE D.ID_CTE = :id_cte AND D.MODELO IN (0, 10, 99) AND NVL(C.TIPO_CTE, 0) <> 1"
    "   AND NVL(C.TIPO_SERVICO, 0) NOT IN (3, 4) ORDER BY D.ID_CTE_DOCUMENTO");

// Complementary CT-e are left out because their components come from kSqlComplementoComp. The name
// is cut at 15 characters here, and the inner joins drop a component whose transport component or
// material is not found.
const QString kSqlCompPrest = QStringLiteral(
    "SELECT SUBSTR(M.DESCRICAO, 1, 15) xNome_231, TO_CHAR(S.VALOR, 'FM999999999999990.00') vComp_232,"
    "       S.ID_CTE_SERVICO_COMPONENTE chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */"
    "  FROM KORVA_FIS.CTE_SERVICO_COMPONENTE S"
    "  JOIN KORVA_FIS.CTE_COMPONENTE_TRANSPORTE T ON T.ID_CTE_COMPONENTE_TRANSPORTE = S.ID_CTE_COMPONENTE_TRANSPORTE"
    "  JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = T.CODIGO_MATERIAL"
    "  JOIN KORVA_FIS.CTE C ON C.ID_CTE = S.ID_CTE"
    " WHERE S.ID_CTE = :id_cte AND NVL(C.TIPO_CTE, 0) <> 1 ORDER BY S.ID_CTE_SERVICO_COMPONENTE");

// The measure type registered for the unit in V_CTE_TIPO_MEDIDA wins; the load row's own type is
// used when the view has none. Quantities get four decimals, so 12.5 becomes "12.5000".
const QString kSqlCarga = QStringLiteral(
    "SELECT G.CODIGO_UNIDADE cUnid_274, NVL(TM.TIPO_MEDIDA, G.TIPO_MEDIDA) tpMed_275,"
    "       TO_CHAR(G.QUANTIDADE, 'FM99999999990.0000') qCarga_276,"
    "       G.ID_CTE_CARGA chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */"
    "  FROM KORVA_FIS.CTE_CARGA G JOIN KORVA_FIS.CTE C ON C.ID_CTE = G.ID_CTE"
    "  LEFT JOIN KORVA_FIS.V_CTE_TIPO_MEDIDA TM ON TM.CODIGO_UNIDADE = G.CODIGO_UNIDADE"
    " WHERE G.ID_CTE = :id_cte AND NVL(C.TIPO_CTE, 0) IN (0, 3) ORDER BY G.ID_CTE_CARGA");

// montarCTe uses it for the old layout alone. The endorsement number is written for type 0 but not
// for a substitute CT-e, and a load value of zero or null gives no value at all.
const QString kSqlSeguro = QStringLiteral(
    "SELECT TO_CHAR(S.RESPONSAVEL_SEGURO) respSeg_299, SG.NOME xSeg_300, S.NUMERO_APOLICE nApol_301,"
    "       CASE WHEN NVL(C.TIPO_CTE, 0) = 0 THEN S.NUMERO_AVERBACAO END nAver_302,"
    "       CASE WHEN NVL(S.VALOR_CARGA, 0) <> 0 THEN TO_CHAR(S.VALOR_CARGA, 'FM999999999999990.00') END vCarga_675,"
    "       S.ID_CTE_SEGURO chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */"
    "  FROM KORVA_FIS.CTE_SEGURO S JOIN KORVA_FIS.CTE C ON C.ID_CTE = S.ID_CTE"
    "  LEFT JOIN KORVA_FIS.SEGURADORA SG ON SG.ID_SEGURADORA = S.ID_SEGURADORA"
    " WHERE S.ID_CTE = :id_cte AND NVL(C.TIPO_CTE, 0) IN (0, 3) ORDER BY S.ID_CTE_SEGURO");

// montarCTe reads id_cte_complemento by name to open the component query of each row, so this
// alias is part of the code and not just a label.
const QString kSqlComplemento = QStringLiteral(
    "SELECT X.CHAVE_ACESSO chave_467, X.ID_CTE_COMPLEMENTO id_cte_complemento /* Chave - Não gera tag */"
    "  FROM KORVA_FIS.CTE_COMPLEMENTO X JOIN KORVA_FIS.CTE C ON C.ID_CTE = X.ID_CTE"
    " WHERE X.ID_CTE = :id_cte AND NVL(C.TIPO_CTE, 0) = 1 ORDER BY X.ID_CTE_COMPLEMENTO");

// Takes its own parameter, :id_cte_complemento, not the CT-e's id, which is why abreConsultaCTe
// lets the caller name it. The LEFT JOIN keeps a component whose material is missing, with an
// empty name. The numbers in aliases are not unique between queries: 471 and 472 also occur in
// responsavelTecnico().
const QString kSqlComplementoComp = QStringLiteral(
    "SELECT M.DESCRICAO xNome_471, TO_CHAR(K.VALOR, 'FM999999999999990.00') vComp_472,"
    "       K.ID_CTE_COMPLEMENTO_COMPONENTE chave /* Chave - Não gera tag */"
    "  FROM KORVA_FIS.CTE_COMPLEMENTO_COMPONENTE K LEFT JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = K.CODIGO_MATERIAL"
    " WHERE K.ID_CTE_COMPLEMENTO = :id_cte_complemento ORDER BY K.ID_CTE_COMPLEMENTO_COMPONENTE");

// Both CNPJs are cleaned first and cut at 14 characters afterwards, so punctuation does not use up
// the length.
const QString kSqlValePedagio = QStringLiteral(
    "SELECT SUBSTR(KORVA.SO_NUMERO(P.CNPJ_FORNECEDOR), 1, 14) CNPJForn_1002, P.NUMERO_COMPRA nCompra_1003,"
    "       SUBSTR(KORVA.SO_NUMERO(P.CNPJ_PAGADOR), 1, 14) CNPJPg_1004,"
    "       P.ID_CTE_VALE_PEDAGIO chave /* Chave - Não gera tag */"
    "  FROM KORVA_FIS.CTE_VALE_PEDAGIO P JOIN KORVA_FIS.CTE C ON C.ID_CTE = P.ID_CTE"
    " WHERE P.ID_CTE = :id_cte AND NVL(C.TIPO_CTE, 0) IN (0, 3) ORDER BY P.ID_CTE_VALE_PEDAGIO");

// The previous-document keys of a CT-e: those of its trip order when it was made from one,
// else its own; empty keys are left out.
const QString kDocAnterioresCTe = QStringLiteral(
    "(SELECT D.ID_CTE, D.CHAVE_ACESSO, D.ID_CTE_DOCANTERIOR ORDEM FROM KORVA_FIS.CTE_DOCANTERIOR D"
    "   JOIN KORVA_FIS.CTE X ON X.ID_CTE = D.ID_CTE WHERE D.ID_CTE = :id_cte AND X.ID_CTE_VIAGEM_PEDIDO IS NULL"
    "  UNION ALL SELECT X.ID_CTE, V.CHAVE_ACESSO, V.ID_VIAGEM_PEDIDO_DOCANTERIOR FROM KORVA_FIS.VIAGEM_PEDIDO_DOCANTERIOR V"
    "   JOIN KORVA_FIS.CTE X ON X.ID_CTE_VIAGEM_PEDIDO = V.ID_CTE_VIAGEM_PEDIDO WHERE X.ID_CTE = :id_cte) A");

// The issuer of the previous documents: the party named by EMISSOR_DOC_ANTERIOR_PAPEL (of the
// trip order, or of the CT-e without one), or the CNPJ inside each previous key when no role
// is set (with the entity of that CNPJ).
const QString kSqlDocAnteriorEmissor = QStringLiteral(
    "SELECT DISTINCT CASE WHEN R.PAPEL IS NULL OR R.PAPEL NOT IN (0, 1, 2, 3, 4)"
    "            THEN SUBSTR(A.CHAVE_ACESSO, 7, 14)"
    "            ELSE KORVA.SO_NUMERO(E.CPF_CNPJ) END CNPJ_284,"
    "       NVL(E.INSCRICAO_ESTADUAL, EK.INSCRICAO_ESTADUAL) IE_286, NVL(E.UF, EK.UF) UF_287, NVL(E.NOME, EK.NOME) xNome_288,"
    "       0 chave /* Chave - Não gera tag */"
    "  FROM KORVA_FIS.CTE C JOIN ") + kDocAnterioresCTe + QStringLiteral(" ON A.ID_CTE = C.ID_CTE"
    "  JOIN (SELECT X.ID_CTE, CASE WHEN X.ID_CTE_VIAGEM_PEDIDO IS NULL THEN X.EMISSOR_DOC_ANTERIOR_PAPEL"
    "               ELSE VP.EMISSOR_DOC_ANTERIOR_PAPEL END PAPEL"
    "          FROM KORVA_FIS.CTE X LEFT JOIN KORVA_FIS.CTE_VIAGEM_PEDIDO VP ON VP.ID_CTE_VIAGEM_PEDIDO = X.ID_CTE_VIAGEM_PEDIDO"
    "         WHERE X.ID_CTE = :id_cte) R ON R.ID_CTE = C.ID_CTE"
    "  LEFT JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = CASE R.PAPEL WHEN 0 THEN C.ID_ENTIDADE_REMETENTE"
    "       WHEN 1 THEN C.ID_ENTIDADE_EXPEDIDOR WHEN 2 THEN C.ID_ENTIDADE_RECEBEDOR WHEN 3 THEN C.ID_ENTIDADE_DESTINATARIO"
    "       WHEN 4 THEN C.ID_ENTIDADE_TOMADOR END"
    "  LEFT JOIN KORVA_VEN.ENTIDADE EK ON R.PAPEL IS NULL AND KORVA.SO_NUMERO(EK.CPF_CNPJ) = SUBSTR(A.CHAVE_ACESSO, 7, 14)"
    " WHERE C.ID_CTE = :id_cte AND TRIM(A.CHAVE_ACESSO) IS NOT NULL AND NVL(C.TIPO_SERVICO, 0) NOT IN (3, 4)");

// The service filter here is the same as in the issuer query. montarCTe writes these keys inside
// the issuer's group, so the two conditions must change together or keys would be left without an
// issuer. The text is joined when the program starts, in order of definition, so kDocAnterioresCTe
// has to stay above the queries that use it.
const QString kSqlDocAnterior = QStringLiteral(
    "SELECT A.CHAVE_ACESSO chCTe_1410, A.ORDEM chave /* Chave - Não gera tag */"
    "  FROM KORVA_FIS.CTE C JOIN ") + kDocAnterioresCTe + QStringLiteral(" ON A.ID_CTE = C.ID_CTE"
    " WHERE C.ID_CTE = :id_cte AND TRIM(A.CHAVE_ACESSO) IS NOT NULL AND NVL(C.TIPO_SERVICO, 0) NOT IN (3, 4)"
    " ORDER BY A.ORDEM");

// The counterpart of kSqlDocAnterior for service 4. As that one excludes 3 and 4, the same
// previous key is never written in both groups, and a CT-e of service 3 writes it in neither.
const QString kSqlMultimodal = QStringLiteral(
    "SELECT A.CHAVE_ACESSO ChCTeMultimodal_1415, A.ORDEM chave /* Chave - Não gera tag */"
    "  FROM KORVA_FIS.CTE C JOIN ") + kDocAnterioresCTe + QStringLiteral(" ON A.ID_CTE = C.ID_CTE"
    " WHERE C.ID_CTE = :id_cte AND TRIM(A.CHAVE_ACESSO) IS NOT NULL AND NVL(C.TIPO_SERVICO, 0) = 4"
    " ORDER BY A.ORDEM");

// Vehicles, tractor units first; the old layout writes them whole, the new ones as a
// plate observation. Owner data only for a vehicle of another owner ('T').
QString sqlVeiculosCTe(bool nova)
{
    // Shared by the owner columns, so a vehicle of any other ownership type leaves them null
    // together. That includes the owner's state, which validarTagsCTe then reads as empty and
    // accepts.
    const QString terceiro = QStringLiteral("V.TIPO_PROPRIEDADE_VEICULO = 'T'");
    // Turns an old-layout column into NULL for the new layouts but keeps its alias. Both versions
    // of the query thus have the same columns, and code that reads them by name, such as XCAMPO_89
    // in montarCTe, works with either.
    auto antigo = [&](const QString& expr) { return nova ? QStringLiteral("NULL") : expr; };
    // The owner's document goes to CPF_344 for a person ('F') or CNPJ_345 for a company ('J'),
    // padded with zeros to 11 or 14 digits; any other person type fills neither. The xCampo_89 and
    // xTexto_90 pair has values just in the new layouts, and montarCTe uses that to choose the
    // group name.
    const QStringList c{
        antigo(QStringLiteral("V.CODIGO_INTERNO")) + QStringLiteral(" cInt_332"),
        antigo(QStringLiteral("LPAD(V.RENAVAM, 9, '0')")) + QStringLiteral(" renavam_333"),
        antigo(QStringLiteral("V.PLACA")) + QStringLiteral(" placa_334"),
        antigo(QStringLiteral("TO_CHAR(NVL(V.TARA, 0))")) + QStringLiteral(" tara_335"),
        antigo(QStringLiteral("NVL(V.CAPACIDADE_KG, '0')")) + QStringLiteral(" capKG_336"),
        antigo(QStringLiteral("TO_CHAR(NVL(V.CAPACIDADE_M3, 0))")) + QStringLiteral(" capM3_337"),
        antigo(QStringLiteral("V.TIPO_PROPRIEDADE_VEICULO")) + QStringLiteral(" tpProp_338"),
        QStringLiteral("CASE WHEN NVL(V.TIPO_RODADO, '00') = '00' THEN '1' ELSE '0' END tpVeic_339"),
        antigo(QStringLiteral("NVL(V.TIPO_RODADO, '00')")) + QStringLiteral(" tpRod_340"),
        antigo(QStringLiteral("NVL(V.TIPO_CARROCERIA, '00')")) + QStringLiteral(" tpCar_341"),
        antigo(QStringLiteral("V.UF")) + QStringLiteral(" uf_342"),
        antigo(QStringLiteral("CASE WHEN %1 AND V.PROPRIETARIO_TIPO_PESSOA = 'F' THEN LPAD(KORVA.SO_NUMERO(V.PROPRIETARIO_CPF_CNPJ), 11, '0') END")
                   .arg(terceiro)) + QStringLiteral(" CPF_344"),
        antigo(QStringLiteral("CASE WHEN %1 AND V.PROPRIETARIO_TIPO_PESSOA = 'J' THEN LPAD(KORVA.SO_NUMERO(V.PROPRIETARIO_CPF_CNPJ), 14, '0') END")
                   .arg(terceiro)) + QStringLiteral(" CNPJ_345"),
        antigo(QStringLiteral("CASE WHEN %1 THEN LPAD(V.PROPRIETARIO_RNTRC, 8, '0') END").arg(terceiro)) + QStringLiteral(" RNTRC_346"),
        antigo(QStringLiteral("CASE WHEN %1 THEN V.PROPRIETARIO_NOME END").arg(terceiro)) + QStringLiteral(" xNome_347"),
        antigo(QStringLiteral("CASE WHEN %1 THEN CASE WHEN UPPER(TRIM(V.PROPRIETARIO_IE)) = 'ISENTO' THEN 'ISENTO'"
                              " ELSE KORVA.SO_NUMERO(V.PROPRIETARIO_IE) END END").arg(terceiro)) + QStringLiteral(" IE_348"),
        antigo(QStringLiteral("CASE WHEN %1 THEN V.PROPRIETARIO_UF END").arg(terceiro)) + QStringLiteral(" UF_349"),
        antigo(QStringLiteral("CASE WHEN %1 THEN '2' END").arg(terceiro)) + QStringLiteral(" tpProp_350"),
        (nova ? QStringLiteral("'PLACA'") : QStringLiteral("NULL")) + QStringLiteral(" xCampo_89"),
        (nova ? QStringLiteral("V.PLACA") : QStringLiteral("NULL")) + QStringLiteral(" xTexto_90"),
        QStringLiteral("V.ID_CTE_VEICULO chave /* Chave - Não gera tag */"),
    };
    // montarCTe stops after four vehicles, so this ORDER BY also decides which ones are sent, not
    // merely their sequence. The id at the end makes the choice repeatable between runs.
    return QStringLiteral("SELECT ") + c.join(QStringLiteral(", ")) + QStringLiteral(
               " FROM KORVA_FIS.CTE_VEICULO V JOIN KORVA_FIS.CTE C ON C.ID_CTE = V.ID_CTE"
               " WHERE V.ID_CTE = :id_cte AND NVL(C.TIPO_CTE, 0) IN (0, 3)"
               " ORDER BY CASE WHEN NVL(V.TIPO_RODADO, '00') = '00' THEN 1 ELSE 0 END DESC, V.ID_CTE_VEICULO");
}

// Works like the vehicle query: the aliases are the same for both layouts, and the pair not used
// is NULL.
QString sqlMotoristasCTe(bool nova)
{
    // The old layout fills the name and the CPF; the new ones write the name as the text of an
    // observation called 'MOTORISTA' and no CPF.
    return QStringLiteral(
               "SELECT %1 xNome_354, %2 CPF_355, %3 xCampo_89, %4 xTexto_90, M.ID_CTE_MOTORISTA chave /* Chave - Não gera tag */"
               "  FROM KORVA_FIS.CTE_MOTORISTA M JOIN KORVA_FIS.CTE C ON C.ID_CTE = M.ID_CTE"
               " WHERE M.ID_CTE = :id_cte AND NVL(C.TIPO_CTE, 0) IN (0, 3) ORDER BY M.ID_CTE_MOTORISTA")
        .arg(nova ? QStringLiteral("NULL") : QStringLiteral("M.NOME"),
             nova ? QStringLiteral("NULL") : QStringLiteral("LPAD(KORVA.SO_NUMERO(M.CPF), 11, '0')"),
             nova ? QStringLiteral("'MOTORISTA'") : QStringLiteral("NULL"), nova ? QStringLiteral("M.NOME") : QStringLiteral("NULL"));
}

// One row per party with its billing e-mail (type FA).
const QString kSqlEnvEmail = QStringLiteral(
    "SELECT X.ENTIDADE, X.ID_ENTIDADE, E.NOME,"
    "       (SELECT MIN(M.EMAIL) FROM KORVA_VEN.ENTIDADE_EMAIL M WHERE M.ID_ENTIDADE = X.ID_ENTIDADE AND M.TIPO_MAIL = 'FA') EMAIL"
    "  FROM (SELECT 'Tomador' ENTIDADE, C.ID_ENTIDADE_TOMADOR ID_ENTIDADE, 1 ORDEM FROM KORVA_FIS.CTE C"
    "         WHERE C.ID_CTE = :id_cte AND C.TOMADOR_PAPEL = 4"
    "        UNION ALL SELECT 'Remetente', C.ID_ENTIDADE_REMETENTE, 2 FROM KORVA_FIS.CTE C WHERE C.ID_CTE = :id_cte AND C.TOMADOR_PAPEL = 0"
    "        UNION ALL SELECT 'Destinatario', C.ID_ENTIDADE_DESTINATARIO, 3 FROM KORVA_FIS.CTE C WHERE C.ID_CTE = :id_cte AND C.TOMADOR_PAPEL = 3"
    "        UNION ALL SELECT 'Recebedor', C.ID_ENTIDADE_RECEBEDOR, 4 FROM KORVA_FIS.CTE C WHERE C.ID_CTE = :id_cte AND C.TOMADOR_PAPEL = 2"
    "        UNION ALL SELECT 'Expedidor', C.ID_ENTIDADE_EXPEDIDOR, 5 FROM KORVA_FIS.CTE C WHERE C.ID_CTE = :id_cte AND C.TOMADOR_PAPEL = 1) X"
    "  LEFT JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = X.ID_ENTIDADE"
    " WHERE X.ID_ENTIDADE IS NOT NULL ORDER BY X.ORDEM");

// Closes the query when the scope ends, also when an exception leaves it, so the next use does not
// find it open. It holds a reference, so the query must outlive the guard.
struct FechaCTe {
    db::Query& q;
    ~FechaCTe() { q.close(); }
};

// Every row of the query as one block of the group; the row is written by the generic writer.
void blocosCTe(QStringList& lista, db::Query& q, const QString& grupo)
{
    // The caller opens and closes the query. An empty result writes nothing, not even an empty
    // group.
    for (q.first(); !q.eof(); q.next()) {
        lista << QStringLiteral("incluir") + grupo;
        escreverTagsTX2(lista, q);
        lista << QStringLiteral("salvar") + grupo;
    }
}

// The queries are reused from one document to the next, so the old result is closed before the
// parameter changes. It binds a single parameter; the header query, which has two, is opened by
// hand where it is used.
void abreConsultaCTe(db::Query& q, double id, const char* parametro = "id_cte")
{
    q.close();
    q.paramByName(QString::fromLatin1(parametro)).setAsFloat(id);
    q.open();
}

} // namespace

// Draws the lot number from a sequence on each call, so calling it twice for one lot uses up two
// numbers.
double montarLoteCTe(QStringList& lista, const QString& versaoCTe)
{
    // The number is taken and returned for 4.00 as well, even though no lot group is written for
    // that version.
    const double numero = ProximoSequencial(QStringLiteral("korva_fis.sq_cte_numero_lote"));
    // The version is trimmed for the comparison but written as received. Precision 15 keeps the
    // number in plain digits: 1234567 comes out as "1234567", while the default of 6 would give
    // "1.23457e+06".
    if (versaoCTe.trimmed() != QLatin1String("4.00"))
        lista << QStringLiteral("incluirenviCTe") << QStringLiteral("idLote=") + QString::number(numero, 'g', 15)
              << QStringLiteral("versao=") + versaoCTe << QStringLiteral("salvarenviCTe");
    return numero;
}

// The order matters: the CSRT first, then the access key. The Base64 is taken from the 20 raw
// bytes of the SHA-1, not from its hexadecimal text, so the result has 28 characters.
QString hashCSRTCTe(const QString& csrt, const QString& chave)
{
    return QString::fromLatin1(QCryptographicHash::hash((csrt + chave).toUtf8(), QCryptographicHash::Sha1).toBase64());
}

// Checks a state code by its position in one string of two-letter pairs, without regard to case.
bool validaUF(const QString& uf)
{
    // indexOf returns the first match, so a pair must not appear earlier at an odd position,
    // across two neighbours. The present order respects this: MA stands at 34, before the "MA"
    // formed at 45 by AM and AP. Check it again when adding or moving a pair.
    static const QString pares = QStringLiteral("SPMGRJRSSCPRESDFMTMSGOTOBASEALPBPEMARNCEPIPAAMAPFNACRRRO");
    // An empty state is accepted because the field is optional for the caller: the owner's state
    // is null for a vehicle that is not a third party's.
    if (uf.isEmpty())
        return true;
    // Valid pairs start at even positions: "mg" is found at 2 and passes, while "PM" is found at
    // 1, across SP and MG, and fails. The length test rejects longer or shorter text that also
    // starts at an even position, such as "SPMG" or "S".
    const qsizetype pos = pares.indexOf(uf.toUpper());
    return pos >= 0 && pos % 2 == 0 && uf.size() == 2;
}

// Returns true when the reply says the service is halted and also has code 108 or 109. The result
// does not depend on `log`, which may be empty.
bool verificaServicoParalisado(const QString& resposta, const std::function<void(const QString&)>& log)
{
    // Just this word is compared without regard to case; the codes are looked for anywhere in the
    // reply.
    const bool paralisado = resposta.toUpper().contains(QLatin1String("PARALISADO"));
    // Tested before 109, so a reply containing both is reported as a momentary halt.
    if (paralisado && resposta.contains(QLatin1String("108"))) {
        if (log)
            log(QStringLiteral("SEFAZ: Serviço paralizado Momentaneamente"));
        return true;
    }
    if (paralisado && resposta.contains(QLatin1String("109"))) {
        if (log)
            log(QStringLiteral("SEFAZ: Serviço paralizado sem Previsão"));
        return true;
    }
    // A reply with the word but neither code also ends here and counts as not halted.
    return false;
}

// Returns the text up to and including the first closing tag, after dropping the first nine
// characters. A reply of nine characters or fewer, or one without the tag, gives an empty string,
// so the caller can tell that no event was found.
QString extrairProcEventoCTe(const QString& resposta)
{
    static const QString fim = QStringLiteral("</procEventoCTe>");
    const QString resto = resposta.mid(9);
    const qsizetype pos = resto.indexOf(fim);
    return pos < 0 ? QString() : resto.left(pos + fim.size());
}

// The lines are joined with line feeds and saved in the CT-e's own row, replacing what was stored
// before.
void gravarTX2CTe(double id, const QStringList& linhas)
{
    // Creating the query is inside the try as well, so a failure there is ignored just like one in
    // the update.
    try {
        db::Query q(QStringLiteral("UPDATE korva_fis.cte SET arquivo_tx2 = :arquivo WHERE id_cte = :id"));
        q.paramByName(QStringLiteral("arquivo")).setAsClob(linhas.join(u'\n'));
        q.paramByName(QStringLiteral("id")).setAsFloat(id);
        q.execSQL();
    } catch (const std::exception&) {
        // The stored copy is a convenience: the send goes on without it.
    }
}

// The SQL texts are fixed when the generator is created, before any CT-e's layout is known. That
// is why vehicles and drivers have one query for each layout, and montarCTe picks between them. As
// the objects are shared, one generator must not work on two documents at the same time.
struct GeradorTX2CTe::Private {
    db::Query Q_TagsCTe{sqlTagsCTe()}, Q_Versao{kSqlVersaoCTe}, Q_TagsCTeInfNFe{kSqlInfNFe}, Q_TagsCTeInfOutros{kSqlInfOutros},
        Q_TagsCTeCompPrest{kSqlCompPrest}, Q_TagsCTeCarga{kSqlCarga}, Q_TagsCTeSeguro{kSqlSeguro},
        Q_TagsCTeComplemento{kSqlComplemento}, Q_TagsCTeComplementoCompPrest{kSqlComplementoComp},
        Q_TagsCTeValePedagio{kSqlValePedagio}, Q_CTeDocAnteeriorEmissor{kSqlDocAnteriorEmissor}, Q_CteDocAnterior{kSqlDocAnterior},
        Q_TagsCTeDocMultimodal{kSqlMultimodal}, Q_TagsCTeVeiculosAntigo{sqlVeiculosCTe(false)},
        Q_TagsCTeVeiculosNovo{sqlVeiculosCTe(true)}, Q_TagsCTeMotoristasAntigo{sqlMotoristasCTe(false)},
        Q_TagsCTeMotoristasNovo{sqlMotoristasCTe(true)}, Q_EnvEmail{kSqlEnvEmail};

    // Opens, writes and closes in one step, for groups that need nothing between rows. The query
    // passed must not be in use by the caller, since it is closed and reopened here.
    void grupo(QStringList& lista, db::Query& q, double id, const QString& nome)
    {
        FechaCTe f{q};
        abreConsultaCTe(q, id);
        blocosCTe(lista, q, nome);
    }
};

GeradorTX2CTe::GeradorTX2CTe() : d(std::make_unique<Private>()) {}
// Defined here and not in the class, because unique_ptr needs the full definition of Private to
// destroy it.
GeradorTX2CTe::~GeradorTX2CTe() = default;

// Returns the access key and the complete list of lines. The order of the blocks below is the
// order of the text, so moving one changes what is sent. An exception leaves before the copy is
// stored, and the guards still close the queries.
TX2CTe GeradorTX2CTe::montarCTe(double id, const QString& hashCSRT)
{
    Private& p = *d;
    TX2CTe r;
    QString versao;
    {
        FechaCTe f{p.Q_Versao};
        abreConsultaCTe(p.Q_Versao, id);
        // A CT-e that is not found gives an empty version and is treated as old layout for the
        // moment; the header query then finds no row either and the missing key raises below.
        versao = p.Q_Versao.isEmpty() ? QString() : p.Q_Versao.fieldByName(QStringLiteral("VERSAO")).asString().trimmed();
    }
    // Must agree with the branch filter of the header query, which compares the same two versions
    // after trimming. Otherwise the header would follow one layout and the groups another.
    const bool nova = versao == QLatin1String("3.00") || versao == QLatin1String("4.00");
    {
        FechaCTe f{p.Q_TagsCTe};
        // Opened by hand because it has a second parameter, the hash, which abreConsultaCTe does
        // not bind.
        p.Q_TagsCTe.close();
        p.Q_TagsCTe.paramByName(QStringLiteral("id_cte")).setAsFloat(id);
        p.Q_TagsCTe.paramByName(QStringLiteral("hashCSRT")).setAsString(hashCSRT);
        p.Q_TagsCTe.open();
        // ID_3 is 'CTe' followed by the key, so three characters are skipped and 44 taken. In
        // Oracle, joining 'CTe' to a null key gives just 'CTe', so an absent key leaves an empty
        // text here and is caught by the next test.
        r.chaveAcesso = p.Q_TagsCTe.isEmpty() ? QString() : p.Q_TagsCTe.fieldByName(QStringLiteral("ID_3")).asString().mid(3, 44).trimmed();
        if (r.chaveAcesso.isEmpty())
            throw db::Error(QStringLiteral("Atenção! A Chave de acesso não foi gerada corretamente!"));
        // Nothing is added before the key is checked, so the error leaves no half-written text.
        // The header group is closed before the groups of documents begin.
        r.linhas << QStringLiteral("incluirCTe");
        escreverTagsTX2(r.linhas, p.Q_TagsCTe);
        r.linhas << QStringLiteral("salvarCTe");
    }
    // Documents: an NF-e row has no model code of its own.
    {
        FechaCTe f{p.Q_TagsCTeInfNFe};
        abreConsultaCTe(p.Q_TagsCTeInfNFe, id);
        for (p.Q_TagsCTeInfNFe.first(); !p.Q_TagsCTeInfNFe.eof(); p.Q_TagsCTeInfNFe.next()) {
            // The query leaves MOD_605 null for model 55 and fills it for 1 and 4, so one result
            // feeds two kinds of block in the order of the document ids.
            const QString g = p.Q_TagsCTeInfNFe.fieldByName(QStringLiteral("MOD_605")).isNull() ? QStringLiteral("InfNFe")
                                                                                                 : QStringLiteral("InfNF");
            r.linhas << QStringLiteral("incluir") + g;
            escreverTagsTX2(r.linhas, p.Q_TagsCTeInfNFe);
            r.linhas << QStringLiteral("salvar") + g;
        }
    }
    p.grupo(r.linhas, p.Q_TagsCTeInfOutros, id, QStringLiteral("InfOutros"));
    p.grupo(r.linhas, p.Q_TagsCTeCompPrest, id, QStringLiteral("Comp"));
    p.grupo(r.linhas, p.Q_TagsCTeCarga, id, QStringLiteral("infQ"));
    // Insurance, and the toll vouchers further down, are written just for the old layout.
    if (!nova)
        p.grupo(r.linhas, p.Q_TagsCTeSeguro, id, QStringLiteral("seg"));
    // Previous documents: the first issuer row, then one block per key.
    {
        FechaCTe f{p.Q_CTeDocAnteeriorEmissor};
        abreConsultaCTe(p.Q_CTeDocAnteeriorEmissor, id);
        // The issuer query is DISTINCT but may still return several issuers, when the CNPJ is
        // taken from each key. All the keys go under the first one.
        if (!p.Q_CTeDocAnteeriorEmissor.isEmpty()) {
            p.Q_CTeDocAnteeriorEmissor.first();
            r.linhas << QStringLiteral("incluiremiDocAnt");
            escreverTagsTX2(r.linhas, p.Q_CTeDocAnteeriorEmissor);
            // This group is nested: the keys are written between the issuer's opening and closing
            // lines. It works because the keys come from another query, so the issuer's query can
            // stay open meanwhile.
            p.grupo(r.linhas, p.Q_CteDocAnterior, id, QStringLiteral("idDocAntEle"));
            r.linhas << QStringLiteral("salvaremiDocAnt");
        }
    }
    p.grupo(r.linhas, p.Q_TagsCTeDocMultimodal, id, QStringLiteral("infCTeMultimodal"));
    {
        // Two guards, because the component query is reopened for each row of the outer one and
        // must also be closed if a row fails.
        FechaCTe f{p.Q_TagsCTeComplemento};
        FechaCTe g{p.Q_TagsCTeComplementoCompPrest};
        abreConsultaCTe(p.Q_TagsCTeComplemento, id);
        for (p.Q_TagsCTeComplemento.first(); !p.Q_TagsCTeComplemento.eof(); p.Q_TagsCTeComplemento.next()) {
            r.linhas << QStringLiteral("incluirinfCTeComp");
            escreverTagsTX2(r.linhas, p.Q_TagsCTeComplemento);
            r.linhas << QStringLiteral("salvarinfCTeComp");
            // The components follow the closing line of their complement, unlike the keys of
            // previous documents, which go inside. The outer row's id is read again here, so the
            // outer query must still be on that row.
            abreConsultaCTe(p.Q_TagsCTeComplementoCompPrest,
                    p.Q_TagsCTeComplemento.fieldByName(QStringLiteral("ID_CTE_COMPLEMENTO")).asFloat(), "id_cte_complemento");
            blocosCTe(r.linhas, p.Q_TagsCTeComplementoCompPrest, QStringLiteral("compComp"));
        }
    }
    if (!nova)
        p.grupo(r.linhas, p.Q_TagsCTeValePedagio, id, QStringLiteral("valePed"));
    // Vehicles and drivers: whole blocks in the old layout, plate and name observations in
    // the new ones; at most four vehicles, tractor units first (ordered before they are taken).
    for (db::Query* q : {nova ? &p.Q_TagsCTeVeiculosNovo : &p.Q_TagsCTeVeiculosAntigo,
                         nova ? &p.Q_TagsCTeMotoristasNovo : &p.Q_TagsCTeMotoristasAntigo}) {
        // The two queries share this loop; comparing the pointers tells whether this pass is for
        // vehicles, which have a limit and a different group name.
        const bool veiculos = q == &p.Q_TagsCTeVeiculosNovo || q == &p.Q_TagsCTeVeiculosAntigo;
        FechaCTe f{*q};
        abreConsultaCTe(*q, id);
        int n = 0;
        // The limit holds for vehicles alone: with six of them the loop ends after the fourth,
        // while drivers are written to the end.
        for (q->first(); !q->eof() && (!veiculos || n < 4); q->next(), ++n) {
            // XCAMPO_89 has a value just in the new-layout queries, so there both vehicles and
            // drivers become observations. In the old layout the pass decides between the vehicle
            // and the driver group.
            const QString g = !q->fieldByName(QStringLiteral("XCAMPO_89")).isNull() ? QStringLiteral("ObsCont")
                              : veiculos                                             ? QStringLiteral("veic")
                                                                                     : QStringLiteral("moto");
            r.linhas << QStringLiteral("incluir") + g;
            escreverTagsTX2(r.linhas, *q);
            r.linhas << QStringLiteral("salvar") + g;
        }
    }
    // Added before saving, so the stored copy also contains the address line.
    adicionarEmailsDestinatarioCTe(id, r.linhas);
    gravarTX2CTe(id, r.linhas);
    return r;
}

// The branches of the e-mail query compare the taker's role with different values, so one CT-e
// matches at most one of them: the addressee is the party that takes the service.
void GeradorTX2CTe::adicionarEmailsDestinatarioCTe(double id, QStringList& lista)
{
    Private& p = *d;
    FechaCTe f{p.Q_EnvEmail};
    abreConsultaCTe(p.Q_EnvEmail, id);
    QStringList enderecos;
    for (p.Q_EnvEmail.first(); !p.Q_EnvEmail.eof(); p.Q_EnvEmail.next()) {
        // Trimmed before the test, so an address made of blanks counts as missing.
        const QString email = p.Q_EnvEmail.fieldByName(QStringLiteral("EMAIL")).asString().trimmed();
        const QString papel = p.Q_EnvEmail.fieldByName(QStringLiteral("ENTIDADE")).asString();
        if (!email.isEmpty()) {
            enderecos << email;
        } else if (log) {
            // A missing address does not stop the document. The messages name the party, its id
            // and the registration to complete, and are skipped when there is no log.
            log(QStringLiteral("Email não enviado ao ") + papel, Cor::Vermelho);
            log(QStringLiteral("Informe o email do tipo Faturamento no cadastro de Entidade - Aba \"Email\""), Cor::Vermelho);
            log(papel + QStringLiteral(": ") + p.Q_EnvEmail.fieldByName(QStringLiteral("ID_ENTIDADE")).asString() + QStringLiteral(" - ")
                    + p.Q_EnvEmail.fieldByName(QStringLiteral("NOME")).asString(),
                Cor::Vermelho);
        }
    }
    // Written even when no address was found; the line then ends right after the equals sign.
    lista << QStringLiteral("emaildestinatario=") + enderecos.join(u',');
}

// Runs through the checks without stopping at the first failure, so the log shows the problems
// together. The result is false if at least one went through `erro`.
bool GeradorTX2CTe::validarTagsCTe(const QString& texto, double id)
{
    Private& p = *d;
    bool ok = true;
    bool primeiro = true;
    // Logs an empty line before the first error to set the block apart, and marks the result as
    // failed even when there is no log to write to.
    auto erro = [&](const QString& m) {
        if (log) {
            if (primeiro)
                log(QString(), Cor::Vermelho);
            log(QStringLiteral("ERRO TAG CTe ") + texto + m, Cor::Vermelho);
        }
        primeiro = false;
        ok = false;
    };
    {
        // Uses the old-layout query for every CT-e, because the new one returns NULL for the
        // capacity and the states and there would be nothing to check.
        FechaCTe f{p.Q_TagsCTeVeiculosAntigo};
        abreConsultaCTe(p.Q_TagsCTeVeiculosAntigo, id);
        // This is a notice and does not go through `erro`: a CT-e without a vehicle is logged in
        // black and the result stays true.
        if (p.Q_TagsCTeVeiculosAntigo.isEmpty() && log)
            log(QStringLiteral("ERRO CTE: ") + texto + QStringLiteral(". É necessário informar um veículo."), Cor::Preto);
        // Goes through every vehicle, also those past the four that montarCTe writes.
        for (p.Q_TagsCTeVeiculosAntigo.first(); !p.Q_TagsCTeVeiculosAntigo.eof(); p.Q_TagsCTeVeiculosAntigo.next()) {
            const QString placa = p.Q_TagsCTeVeiculosAntigo.fieldByName(QStringLiteral("PLACA_334")).asString();
            // Counts characters of the text, not the amount: "999999" passes and "1000000" is
            // reported.
            if (p.Q_TagsCTeVeiculosAntigo.fieldByName(QStringLiteral("CAPKG_336")).asString().size() > 6)
                erro(QStringLiteral(".O campo Capacidade (KG) do Veículo ") + placa + QStringLiteral(" ultrapassou 6 caracteres."));
            if (!validaUF(p.Q_TagsCTeVeiculosAntigo.fieldByName(QStringLiteral("UF_342")).asString()))
                erro(QStringLiteral(".O campo UF Placa do Veículo ") + placa + QStringLiteral(" está incorreto."));
            if (!validaUF(p.Q_TagsCTeVeiculosAntigo.fieldByName(QStringLiteral("UF_349")).asString()))
                erro(QStringLiteral(".O campo UF do Proprietário do Veículo ") + placa + QStringLiteral(" está incorreto."));
        }
    }
    FechaCTe f{p.Q_TagsCTe};
    p.Q_TagsCTe.close();
    p.Q_TagsCTe.paramByName(QStringLiteral("id_cte")).setAsFloat(id);
    // The parameter belongs to the query and has to be bound, but no check below reads the hash
    // column.
    p.Q_TagsCTe.paramByName(QStringLiteral("hashCSRT")).setAsString(QString());
    p.Q_TagsCTe.open();
    // Null and blanks count as empty, but "0.00" does not, so a zero base, rate or value passes
    // the plain checks.
    auto vazio = [&](const char* c) { return p.Q_TagsCTe.fieldByName(QString::fromLatin1(c)).asString().trimmed().isEmpty(); };
    const QString base = QStringLiteral(".O campo Base de Cálculo ICMS deverá ser preenchido.");
    const QString aliquota = QStringLiteral(".O campo Alíquota ICMS deverá ser preenchido.");
    const QString valor = QStringLiteral(".O campo Valor Imposto ICMS deverá ser preenchido.");
    // With no header row nothing is checked here, and the result depends on the vehicles alone.
    if (!p.Q_TagsCTe.isEmpty()) {
        // The situation column is filled just for its own group, so it tells which amounts are
        // due. Situations 00, 20 and 60 are checked; 40, 41, 51, 90 and Simples Nacional pass
        // without a test.
        if (!vazio("CST_609")) {
            if (vazio("VBC_610"))
                erro(base);
            if (vazio("PICMS_611"))
                erro(aliquota);
            if (vazio("VICMS_612"))
                erro(valor);
        }
        if (!vazio("CST_613")) {
            // The reduction is the one amount for which zero also counts as missing, compared with
            // the exact text valorCTe gives for it, "0.00".
            if (vazio("PREDBC_614") || p.Q_TagsCTe.fieldByName(QStringLiteral("PREDBC_614")).asString().trimmed() == QLatin1String("0.00"))
                erro(QStringLiteral(".O campo Alíquota Redução ICMS deverá ser preenchido."));
            if (vazio("VBC_615"))
                erro(base);
            if (vazio("PICMS_616"))
                erro(aliquota);
            if (vazio("VICMS_617"))
                erro(valor);
        }
        if (!vazio("CST_619")) {
            if (vazio("VBCSTRET_620"))
                erro(base);
            if (vazio("VICMSSTRET_621"))
                erro(valor);
            if (vazio("PICMSSTRET_622"))
                erro(aliquota);
        }
    }
    return ok;
}

} // namespace edoc
