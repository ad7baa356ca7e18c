// The CF-e SAT client: the coupon's SAT settings, its TX2 text, the send with its consult,
// the cancel, the print, and the reading of the SAT service's replies.
#include "edoc/pdv/U_SAT.h"

#include "edoc/ManagerAPIWeb.h"
#include "edoc/gerenciador/U_eDoc.h"

#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/net/HttpClient.h"
#include "shell/instalacao/Instalacao.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUrl>

namespace db = platform::db;

namespace edoc {

// Swaps each accented letter found in de for the character at the same position in para, so both
// strings must keep the same length and order when a letter is added. º and ª both become a full
// stop: "São José nº 5" gives "Sao Jose n. 5". A character absent from de passes unchanged.
QString ReplaceCaracteres(const QString& valor)
{
    static const QString de = QStringLiteral("áàâãéèêíìîóòôõúùûçÁÀÂÃÉÈÊËÍÌÎÓÒÔÕÚÙÛÜÇºª");
    static const QString para = QStringLiteral("aaaaeeeiiioooouuucAAAAEEEEIIIOOOOUUUUC..");
    QString r = valor;
    for (QChar& c : r) {
        const qsizetype p = de.indexOf(c);
        if (p >= 0)
            c = para.at(p);
    }
    return r;
}

} // namespace edoc

namespace {

// Read once by the coupon constructor. The joins to PARAMETROS, PARAMETRO_EMPRESA and the client
// tables are LEFT, so a missing row leaves null columns and the constructor can name the setting
// that is absent; the join to PDV is an inner one, so a coupon without its terminal yields no row
// at all. INFORMADO_CLIENTE is 0 for a CPF of eleven zeros, which switches off the address checks.
const QString kSqlSatCupom = QStringLiteral(
    "SELECT PDV.SAT_PORTA, PDV.SAT_IP, PDV.SEQUENCIAL_PDV, PDV.NFCE_IMPRESSORA, PDV.SAT_SERIE, PDV.SAT_VERSAO, PDV.SAT_SIGN_AC,"
    " PDV.FORMA_IMPRESSAO, PDV.SAT_CNPJ, PDV.SAT_GRUPO, PDV.SAT_USUARIO, PDV.SAT_SENHA, C.NUMERO_CUPOM, C.CHAVE_ACESSO, C.SITUACAO,"
    " C.CRIACAO_USER, C.TIPO_EMISSAO_NFCE, P.SAT_DELIMITADOR, P.CNPJ_SOFTWARE_HOUSE, PE.SAT_ID_MODELO_DOCUMENTO,"
    " CASE WHEN C.CPF = '00000000000' THEN 0 ELSE 1 END INFORMADO_CLIENTE,"
    " TRIM(CASE WHEN C.ID_PROPRIEDADE IS NOT NULL THEN PR.ENDERECO ELSE CLI.ENDERECO END) CLI_END,"
    " CASE WHEN C.ID_PROPRIEDADE IS NOT NULL THEN PR.BAIRRO ELSE CLI.BAIRRO END CLI_BAIRRO,"
    " INITCAP(CI.NOME) CLI_MUNI, CI.UF CLI_UF"
    "  FROM KORVA_PDV.CUPOM C"
    "  JOIN KORVA_PDV.PDV PDV ON PDV.SEQUENCIAL_PDV = C.SEQUENCIAL_PDV"
    "  LEFT JOIN KORVA_PDV.PARAMETROS P ON P.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
    "  LEFT JOIN KORVA_PDV.PARAMETRO_EMPRESA PE ON PE.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
    "  LEFT JOIN KORVA_PDV.CLIENTE CLI ON CLI.ID_CLIENTE = C.ID_CLIENTE"
    "  LEFT JOIN KORVA_PDV.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE = C.ID_PROPRIEDADE"
    "  LEFT JOIN KORVA_PDV.CEP CE ON CE.CEP = CASE WHEN C.ID_PROPRIEDADE IS NOT NULL THEN PR.CEP ELSE CLI.CEP END"
    "  LEFT JOIN KORVA_PDV.CIDADE CI ON CI.CODIGO_IBGE = CE.CODIGO_IBGE"
    " WHERE C.ID_CUPOM = :id_cupom");

// Builds the one-row header query. The column aliases are the tag names, because GerarTags writes
// each column as name=value; renaming an alias changes the text sent. A null column writes no tag,
// while ' ' writes the tag with an empty value, so the two are not interchangeable here. The FIM
// column must stay last, since GerarTags stops there. When IDENTIFICACAO_AMBIENTE_NFCE is 2, fixed
// strings replace the stored company numbers.
QString sqlTagsSat()
{
    // The all-zero CPF marks a coupon without an identified customer: the customer number and the
    // address tags are all held back for it. A stored number of 14 characters goes to CNPJ_E02 and
    // a shorter one to CPF_E03, unless the rural property has its own CNPJ, which then takes
    // precedence.
    const QString zeros = QStringLiteral("C.CPF = '00000000000'");
    // Chooses the rural property's column when the coupon refers to a property, else the client's.
    // Street, number, district and CEP all go through it, so the address never mixes the two
    // sources.
    auto end = [](const char* pr, const char* cli) {
        return QStringLiteral("CASE WHEN C.ID_PROPRIEDADE IS NOT NULL THEN %1 ELSE %2 END").arg(QLatin1String(pr), QLatin1String(cli));
    };
    // The texts for %1 to %5 go in through a single arg call, which fills every occurrence of a
    // marker, so %1 can be repeated freely and the inserted SQL is not scanned again for markers.
    return QStringLiteral(
               "SELECT TRIM(PDV.SAT_VERSAO) versaoDadosEnt_A03,"
               " CASE WHEN P.IDENTIFICACAO_AMBIENTE_NFCE = 2 THEN '22222222222222' ELSE korva_pdv.so_numero(P.CNPJ_SOFTWARE_HOUSE) END CNPJ_B11,"
               " TRIM(PDV.SAT_SIGN_AC) signAC_B12,"
               " LPAD(TO_CHAR(C.SEQUENCIAL_PDV), 3, '0') numeroCaixa_B14,"
               " CASE WHEN P.IDENTIFICACAO_AMBIENTE_NFCE = 2 THEN '11111111111111' ELSE LPAD(korva_pdv.so_numero(E.CGC), 14, '0') END CNPJ_C02,"
               " CASE WHEN P.IDENTIFICACAO_AMBIENTE_NFCE = 2 THEN '111111111111' ELSE NVL(korva_pdv.so_numero(E.INSCRICAO_ESTADUAL), ' ') END IE_C12,"
               " ' ' IM_C13, ' ' cRegTribISSQN_C15, 'N' indRatISSQN_C16,"
               " CASE WHEN PR.CNPJ_PROPRIEDADE IS NOT NULL THEN CASE WHEN C.CPF IS NOT NULL THEN korva_pdv.so_numero(PR.CNPJ_PROPRIEDADE) END"
               "      WHEN LENGTH(C.CPF) = 14 AND NOT %1 AND NVL(CI.UF, ' ') <> 'EX' THEN C.CPF ELSE ' ' END CNPJ_E02,"
               " CASE WHEN PR.CNPJ_PROPRIEDADE IS NULL AND LENGTH(C.CPF) < 14 AND NOT %1 AND NVL(CI.UF, ' ') <> 'EX' THEN C.CPF END CPF_E03,"
               " CLI.RAZAO_SOCIAL XNOME_E04,"
               " CASE WHEN %1 THEN NULL ELSE TRIM(%2) END xLgr_G02,"
               " CASE WHEN %1 THEN NULL ELSE NVL(TRIM(%3), 'S/N') END nro_G03,"
               " NULL xCpl_G04,"
               " CASE WHEN %1 THEN NULL ELSE %4 END xBairro_G05,"
               " CASE WHEN %1 THEN NULL ELSE INITCAP(CI.NOME) END xMun_G06,"
               " CASE WHEN %1 THEN NULL ELSE CI.UF END UF_G07,"
               " korva_pdv.format_valor_nfce(CASE WHEN C.VALOR_APROXIMADO_TRIBUTOS > 0 THEN C.VALOR_APROXIMADO_TRIBUTOS"
               "   ELSE C.VALOR_TOTAL_TRIBUTOS END, 2) vCFeLei12741_W22,"
               " '#FIM TAGS#' FIM"
               "  FROM KORVA_PDV.CUPOM C"
               "  JOIN KORVA_PDV.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
               "  JOIN KORVA_PDV.PDV PDV ON PDV.SEQUENCIAL_PDV = C.SEQUENCIAL_PDV"
               "  LEFT JOIN KORVA_PDV.PARAMETROS P ON P.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
               "  LEFT JOIN KORVA_PDV.CLIENTE CLI ON CLI.ID_CLIENTE = C.ID_CLIENTE"
               "  LEFT JOIN KORVA_PDV.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE = C.ID_PROPRIEDADE"
               "  LEFT JOIN KORVA_PDV.CEP CE ON CE.CEP = %5"
               "  LEFT JOIN KORVA_PDV.CIDADE CI ON CI.CODIGO_IBGE = CE.CODIGO_IBGE"
               " WHERE C.ID_CUPOM = :P_ID_CUPOM")
        .arg(zeros, end("PR.ENDERECO", "CLI.ENDERECO"), end("PR.NUMERO", "CLI.NUMERO"), end("PR.BAIRRO", "CLI.BAIRRO"),
             end("PR.CEP", "CLI.CEP"));
}

// Builds the query with one row per coupon item, again with tag names as aliases. nItem_H02 counts
// the items whose SEQUENCIAL_INS is not above the current one, so gaps close up: sequences 3, 7
// and 8 are numbered 1, 2 and 3. This relies on SEQUENCIAL_INS being unique within the coupon and
// on the ORDER BY using the same column.
QString sqlTagsSatItem()
{
    // The three lists decide which ICMS tags an item gets: listaA the origin, listaB the two-digit
    // CST, listaC the rate. For '060' the item has an origin and CST '60' but no rate; for '101'
    // it has an origin and, through the separate CSOSN column, '101', but no CST. A code found in
    // none of them leaves these tags out.
    const char* listaA = "'000','010','020','030','040','041','050','051','060','070','090','100','101','102','110','120','130','140',"
                         "'141','150','151','160','170','190','200','201','202','210','220','230','240','241','250','251','260','270',"
                         "'290','500','900'";
    const char* listaB = "'000','010','020','030','040','041','050','051','060','070','090','100','110','120','130','140',"
                         "'141','150','151','160','170','190','200','210','220','230','240','241','250','251','260','270','290'";
    const char* listaC = "'000','010','020','051','070','090','100','110','120','151','170','190','200','210','220','251','270','290','900'";
    // True for the PIS or COFINS codes that carry a base and a percentage rate. Only 03, 04, 06,
    // 07, 08 and 09 are refused, so '05' and '49' pass and '04' does not; '03' takes the quantity
    // tags instead. A null code makes the test unknown and the CASE then yields null, so no tag is
    // written.
    auto base = [](const char* cst) {
        return QStringLiteral("(%1 IN ('01', '02') OR %1 NOT IN ('01', '02', '03', '04', '06', '07', '08', '09'))").arg(QLatin1String(cst));
    };
    // PIS and COFINS percentages are divided by 100 and formatted with 4 places, so 1.65 is sent
    // as a fraction of 0.0165. Discount and surcharge each add the item's own amount to its share
    // of the sale's, for example 1.50 + 0.50 = 2.00, and become null when both parts are zero or
    // null, so that no zero tag is written.
    return QStringLiteral(
               "SELECT TO_CHAR((SELECT COUNT(*) FROM KORVA_PDV.CUPOM_ITEM I2 WHERE I2.ID_CUPOM = I.ID_CUPOM"
               "   AND I2.SEQUENCIAL_INS <= I.SEQUENCIAL_INS)) nItem_H02,"
               " PRD.CODIGO_PRODUTO cProd_I02, NULL cEAN_I03, PRD.DESCRICAO xProd_I04,"
               " CASE WHEN TRIM(CF.CODIGO_NCM) = '99' THEN '99' ELSE LPAD(REPLACE(TRIM(CF.CODIGO_NCM), '.', ''), 8, '0') END NCM_I05,"
               " LPAD(REPLACE(CF.CODIGO_CEST, '.', ''), 7, '0') CEST_I05C,"
               " I.CODIGO_NATUREZA_OPERACAO CFOP_I06, PRD.CODIGO_UNIDADE_MEDIDA uCom_I07,"
               " korva_pdv.format_valor_nfce(I.QUANTIDADE, 4) qCom_I08, korva_pdv.format_valor_nfce(I.VALOR_UNITARIO, 2) vUnCom_I09,"
               " 'A' indRegra_I11,"
               " CASE WHEN NVL(I.VALOR_DESCONTO, 0) = 0 AND NVL(I.VALOR_DESCONTO_VENDA, 0) = 0 THEN NULL"
               "   ELSE korva_pdv.format_valor_nfce(NVL(I.VALOR_DESCONTO, 0) + NVL(I.VALOR_DESCONTO_VENDA, 0), 2) END vDesc_I12,"
               " CASE WHEN NVL(I.VALOR_ACRESCIMO, 0) = 0 AND NVL(I.VALOR_ACRESCIMO_VENDA, 0) = 0 THEN NULL"
               "   ELSE korva_pdv.format_valor_nfce(NVL(I.VALOR_ACRESCIMO, 0) + NVL(I.VALOR_ACRESCIMO_VENDA, 0), 2) END vOutro_I13,"
               " korva_pdv.format_valor_nfce(CASE WHEN I.VALOR_APROXIMADO_TRIBUTOS > 0 THEN I.VALOR_APROXIMADO_TRIBUTOS"
               "   ELSE I.VALOR_TOTAL_TRIBUTOS END, 2) VITEM12741_M02,"
               " CASE WHEN I.ICMS_CST IN (%1) THEN CASE WHEN I.ORIGEM = 9 THEN '0' ELSE TO_CHAR(I.ORIGEM) END END Orig_N06,"
               " CASE WHEN I.ICMS_CST IN (%2) THEN SUBSTR(I.ICMS_CST, 2, 2) END CST_N07,"
               " CASE WHEN I.ICMS_CST IN (%3) THEN korva_pdv.format_valor_nfce(I.ICMS_ALIQUOTA, 2) END pICMS_N08,"
               " CASE WHEN I.ICMS_CST IN ('101', '102', '201', '202', '500', '900') THEN I.ICMS_CST END CSOSN_N10,"
               " I.PIS_CST CST_Q07,"
               " CASE WHEN %4 THEN korva_pdv.format_valor_nfce(I.PIS_BASE_CALCULO, 2) END vBC_Q08,"
               " CASE WHEN %4 THEN korva_pdv.format_valor_nfce(I.PIS_ALIQUOTA / 100, 4) END pPIS_Q09,"
               " CASE WHEN I.PIS_CST = '03' THEN TO_CHAR(I.QUANTIDADE) END qBCProd_Q11,"
               " CASE WHEN I.PIS_CST = '03' THEN korva_pdv.format_valor_nfce(I.PIS_VALOR, 2) END vAliqProd_Q12,"
               " I.COFINS_CST CST_S07,"
               " CASE WHEN %5 THEN korva_pdv.format_valor_nfce(I.COFINS_BASE_CALCULO, 2) END vBC_S08,"
               " CASE WHEN %5 THEN korva_pdv.format_valor_nfce(I.COFINS_ALIQUOTA / 100, 4) END pCOFINS_S09,"
               " CASE WHEN I.COFINS_CST = '03' THEN korva_pdv.format_valor_nfce(I.QUANTIDADE, 2) END qBCProd_S11,"
               " CASE WHEN I.COFINS_CST = '03' THEN korva_pdv.format_valor_nfce(I.COFINS_VALOR, 2) END vAliqProd_S12,"
               " NULL vDeducISSQN_U02, NULL vAliq_U04, NULL cMunFG_U06, NULL cListServ_U07, NULL cServTribMun_U08, NULL cNatOp_U09,"
               " NULL indIncFisc_U10, NULL infAdProd_V01,"
               " '#FIM TAGS#' FIM"
               "  FROM KORVA_PDV.CUPOM_ITEM I"
               "  LEFT JOIN KORVA_PDV.PRODUTO PRD ON PRD.ID_PRODUTO = I.ID_PRODUTO"
               "  LEFT JOIN KORVA_PDV.CLASSIFICACAO_FISCAL CF ON CF.ID_CLASSIFICACAO_FISCAL = PRD.ID_CLASSIFICACAO_FISCAL"
               " WHERE I.ID_CUPOM = :P_ID_CUPOM ORDER BY I.SEQUENCIAL_INS")
        .arg(QLatin1String(listaA), QLatin1String(listaB), QLatin1String(listaC), base("I.PIS_CST"), base("I.COFINS_CST"));
}

// Lists the payments in three groups: origin 'T' with a 'CRT' operation and no 'CNC' one, then
// manual payments other than code '01', then manual '01'. A null origin counts as manual. The last
// group adds the coupon's change back to the payment: a VALOR of 80 with a change of 20 is sent as
// 100. GRUPO and ORDEM serve the sort alone and are left out of the outer SELECT, otherwise
// GerarTags would write them as tags.
const QString kSqlTagsRecebCupom = QStringLiteral(
    "SELECT cMP_WA03, vMP_WA04, cAdmC_WA05, FIM FROM ("
    "SELECT 1 GRUPO, R.ID_CUPOM_RECEBIMENTO ORDEM, F.CODIGO_FORMA_PGTO_SEFAZ cMP_WA03, korva_pdv.format_valor_nfce(R.VALOR, 2) vMP_WA04,"
    " NULL cAdmC_WA05, '#FIM TAGS#' FIM"
    "  FROM KORVA_PDV.CUPOM_RECEBIMENTO R JOIN KORVA_PDV.FORMA_PAGAMENTO F ON F.ID_FORMA_PAGAMENTO = R.ID_FORMA_PAGAMENTO"
    " WHERE R.ID_CUPOM = :P_ID_CUPOM AND R.ORIGEM = 'T' AND F.CODIGO_FORMA_PGTO_SEFAZ <> '01'"
    "   AND EXISTS (SELECT 1 FROM KORVA_PDV.TEF_OPERACAO T WHERE T.ID_CUPOM_RECEBIMENTO = R.ID_CUPOM_RECEBIMENTO AND T.TIPO = 'CRT')"
    "   AND NOT EXISTS (SELECT 1 FROM KORVA_PDV.TEF_OPERACAO T WHERE T.ID_CUPOM_RECEBIMENTO = R.ID_CUPOM_RECEBIMENTO AND T.TIPO = 'CNC')"
    " UNION ALL "
    "SELECT 2 GRUPO, R.ID_CUPOM_RECEBIMENTO ORDEM, F.CODIGO_FORMA_PGTO_SEFAZ, korva_pdv.format_valor_nfce(R.VALOR, 2), NULL, '#FIM TAGS#'"
    "  FROM KORVA_PDV.CUPOM_RECEBIMENTO R JOIN KORVA_PDV.FORMA_PAGAMENTO F ON F.ID_FORMA_PAGAMENTO = R.ID_FORMA_PAGAMENTO"
    " WHERE R.ID_CUPOM = :P_ID_CUPOM AND NVL(R.ORIGEM, 'M') = 'M' AND F.CODIGO_FORMA_PGTO_SEFAZ <> '01'"
    " UNION ALL "
    "SELECT 3 GRUPO, R.ID_CUPOM_RECEBIMENTO ORDEM, F.CODIGO_FORMA_PGTO_SEFAZ,"
    " korva_pdv.format_valor_nfce(R.VALOR + NVL(C.VALOR_TROCO, 0), 2), NULL, '#FIM TAGS#'"
    "  FROM KORVA_PDV.CUPOM_RECEBIMENTO R JOIN KORVA_PDV.FORMA_PAGAMENTO F ON F.ID_FORMA_PAGAMENTO = R.ID_FORMA_PAGAMENTO"
    "  JOIN KORVA_PDV.CUPOM C ON C.ID_CUPOM = R.ID_CUPOM"
    " WHERE R.ID_CUPOM = :P_ID_CUPOM AND NVL(R.ORIGEM, 'M') = 'M' AND F.CODIGO_FORMA_PGTO_SEFAZ = '01'"
    ") ORDER BY GRUPO, ORDEM");

// Turns a null column into an empty string, so the constructors can test a null setting and a
// blank one with the same isEmpty.
QString valorSat(db::Query& q, const char* campo)
{
    const db::Field& f = q.fieldByName(QString::fromLatin1(campo));
    return f.isNull() ? QString() : f.asString();
}

} // namespace

// The working state of one TSAT: the settings read by a constructor, then the fields of the latest
// reply. Each reply reader overwrites what the previous one stored, so a value has to be read
// before the next operation if the older one is wanted.
struct TSAT::Private {
    QString FPortaSat, FIpSat, FSerie, FIdCupom, FDelimitador, FDescricao, FChave, FNumeroCupom, FProtocolo, FStat,
        FNumeroCupomConsulta, FNomeImpressora, FFormaImpressao, FDataEmissao, FHoraEmissao, falhaImpressao;
    // The coupon id is kept twice: idCupom as the number bound in SQL, and FIdCupom as its text
    // without decimals, which is the integration id sent to the service and later used to find the
    // coupon there. Both must name the same coupon.
    double FSequencialPDV = 0, idCupom = 0;
    QString conexao;
    edoc::ClienteManager cliente;

    // Gives the connection used for the updates of the coupon. The alias is looked up on every
    // call, so no pointer to the database is kept, and an empty or unknown alias ends in an error
    // rather than a null dereference.
    db::Connection& banco() const
    {
        db::Database* b = conexao.isEmpty() ? nullptr : db::Database::byAlias(conexao);
        if (!b)
            throw db::Error(QStringLiteral("A conexão do ponto de venda não foi informada."));
        return b->connection();
    }
    // Returns a query with its alias and SQL set but not yet opened; the caller binds the
    // parameters first and owns the result. The alias is checked here so that a missing connection
    // gives a readable message.
    std::unique_ptr<db::Query> consulta(const QString& sql, const QString& alias) const
    {
        if (!db::Database::byAlias(alias))
            throw db::Error(QStringLiteral("A conexão do ponto de venda não foi informada."));
        auto q = std::make_unique<db::Query>();
        q->setDatabaseName(alias);
        q->setSql(sql);
        return q;
    }
    // Hands the address and credentials to the HTTP client. FIpSat, FPortaSat and FDelimitador are
    // copied at this moment, so they must be filled before the call and a later change to them
    // does not reach the client.
    void configura(const QString& cnpj, const QString& grupo, const QString& usuario, const QString& nomeSenha)
    {
        edoc::ParametrosManager p;
        p.host = FIpSat;
        p.porta = FPortaSat;
        p.cnpj = cnpj;
        p.grupo = grupo;
        p.usuario = usuario;
        // The SAT_SENHA column supplies the name of an installation setting, not the password
        // itself; the password comes from ConfiguracaoInstalacao. A blank name means an empty
        // password and no lookup.
        p.senha = nomeSenha.trimmed().isEmpty() ? QString() : ConfiguracaoInstalacao(nomeSenha.trimmed());
        p.delimitador = FDelimitador;
        cliente.configura(p, edoc::Autenticacao::Cookie);
        cliente.timeoutMs = 60000;
    }
    // Only the empty-reply error is replaced by the caller's message; every other ErroManager is
    // rethrown with its type intact, so callers can still inspect it.
    QString get(const QString& caminho, const QString& vazia)
    {
        try {
            return cliente.get(caminho);
        } catch (const edoc::ErroManager& e) {
            if (e.tipo() == edoc::ErroManager::Tipo::Vazia)
                throw db::Error(vazia);
            throw;
        }
    }

    // The fields of a reply: each one ends at the next delimiter; one that no delimiter
    // follows reads as empty.
    void exigeDelimitador(const QString& r) const
    {
        // The test for an empty delimiter is needed by itself, because contains answers true for
        // an empty string and campo would then cut empty fields without ever advancing.
        if (FDelimitador.isEmpty() || !r.contains(FDelimitador))
            throw db::Error(QStringLiteral("O Delimitador de arquivo, para documentos do tipo CFE, configurado no sitema está diferente do "
                                           "Delimitador configurado no NeverStop, por favor verifique."));
    }
    // Cuts the first field off r, so successive calls walk through the reply. With "," as
    // delimiter, "77,abc,ok" returns "77" and leaves "abc,ok". Without a delimiter r stays as it
    // is, which is why a reader that wants the last piece takes r itself.
    QString campo(QString& r) const
    {
        const qsizetype p = r.indexOf(FDelimitador);
        if (p < 0)
            return {};
        const QString c = r.left(p);
        r.remove(0, p + FDelimitador.size());
        return c;
    }
    // Throws when the reply contains "exception" in any letter case. The first two fields are
    // dropped from a copy, so the message starts at the third: "EXCEPTION,1,no paper" gives " no
    // paper". If the reply has no delimiters nothing is dropped and the whole text is shown. It
    // has to run before the readers, which would take such a reply for ordinary fields.
    void validaExceptionSAT(const QString& r) const
    {
        if (!r.toUpper().contains(QLatin1String("EXCEPTION")))
            return;
        QString resto = r;
        campo(resto);
        campo(resto);
        throw db::Error(QStringLiteral(" ") + resto);
    }
    // The field order is protocol, key, status, and whatever is left becomes the description,
    // delimiters included. A reply cut short after the status, such as "77,123,06000", gives an
    // empty FStat because no delimiter follows it, so the send does not count as authorised.
    QString lerRetornoEnvioSAT(QString r)
    {
        exigeDelimitador(r);
        FProtocolo = campo(r);
        FChave = campo(r);
        FStat = campo(r);
        FDescricao = r;
        return FStat;
    }
    // This reply has no key field: the status comes second, where the send reply has the key, so
    // the two readers cannot be exchanged. FChave keeps its earlier value.
    QString lerRetornoCancelamentoSAT(QString r)
    {
        exigeDelimitador(r);
        FProtocolo = campo(r);
        FStat = campo(r);
        FDescricao = r;
        return FStat;
    }
    // Reads ten fields by position; the bare campo calls skip fields that are not used but must be
    // consumed to keep the rest aligned. The description is the tenth and also needs a delimiter
    // after it. The coupon number in the reply replaces the one loaded by the constructor.
    void lerRetornoConsultaSAT(QString r)
    {
        exigeDelimitador(r);
        FChave = campo(r);
        campo(r);
        FStat = campo(r);
        campo(r);
        const QString data = campo(r).remove(u'-').trimmed();
        // Expects year, month and day once the hyphens are gone: "2024-03-15" becomes "20240315"
        // and then "15/03/2024". Fewer than eight characters give an empty date, which makes the
        // later parse fail and fall back to the current time.
        FDataEmissao = data.size() >= 8 ? data.mid(6, 2) + u'/' + data.mid(4, 2) + u'/' + data.left(4) : QString();
        FHoraEmissao = campo(r).trimmed();
        FNumeroCupomConsulta = campo(r).trimmed();
        FNumeroCupom = FNumeroCupomConsulta;
        campo(r);
        campo(r);
        FDescricao = campo(r);
    }
    // Stores the text that was sent in the coupon's TXT2 column. A failure here stops the send
    // before its reply is read, and the error carries the database's own message.
    void gravarTX2Cupom(const QString& texto)
    {
        try {
            banco().execute(QStringLiteral("UPDATE KORVA_PDV.CUPOM SET TXT2 = :1 WHERE ID_CUPOM = :2"), {texto, idCupom});
        } catch (const std::exception& e) {
            throw db::Error(QStringLiteral("Erro ao atualizar o TX2!\r") + QString::fromUtf8(e.what()));
        }
    }
    // Records a new situation with the key, number and series. An empty situation means that the
    // status was neither authorised nor cancelled, and the row is then left alone. Only 'A'
    // supplies a date; for 'C' the bound date stays null and the stored one is kept.
    void atualizarSituacaoCupom(const QString& situacao)
    {
        if (situacao.isEmpty())
            return;
        try {
            QVariant data;
            if (situacao == u"A") {
                // The time as the SAT writes it, hh:mm:ss or hhmmss; an unreadable one takes
                // the present moment, so the authorised coupon is still recorded.
                const QString hora = FHoraEmissao.trimmed();
                // The two layouts are tried in turn: "14:05:09" matches the first with 8
                // characters, while "140509" fails it and matches the second with 6. Cutting the
                // text with left drops anything that follows the seconds, which would otherwise
                // make the parse fail.
                QDateTime d = QDateTime::fromString(FDataEmissao + u' ' + hora.left(8), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
                if (!d.isValid())
                    d = QDateTime::fromString(FDataEmissao + u' ' + hora.left(6), QStringLiteral("dd/MM/yyyy HHmmss"));
                data = d.isValid() ? QVariant(d) : QVariant(QDateTime::currentDateTime());
            }
            // The last condition skips a coupon that already has this situation, so repeating a
            // consult changes nothing. NVL keeps an authorisation date that is already there. An
            // empty number is bound as null rather than as an empty text.
            banco().execute(QStringLiteral("UPDATE KORVA_PDV.CUPOM SET SITUACAO = :1, CHAVE_ACESSO = :2, NUMERO_DOCUMENTO = :3, SERIE_NFE = :4,"
                                           " DATA_AUTORIZACAO = CASE WHEN :1 = 'A' THEN NVL(DATA_AUTORIZACAO, :5) ELSE DATA_AUTORIZACAO END"
                                           " WHERE ID_CUPOM = :6 AND NVL(SITUACAO, ' ') <> :1"),
                            {situacao, FChave, FNumeroCupomConsulta.isEmpty() ? QVariant() : QVariant(FNumeroCupomConsulta), FSerie, data,
                             idCupom});
        } catch (const std::exception& e) {
            throw db::Error(QStringLiteral("Falha ao atualizar o cupom! ") + QString::fromUtf8(e.what()));
        }
    }
};

// Prepares an object for one coupon and refuses to exist without complete settings, so sending and
// consulting need not check them again. The error names the first missing item in the order of the
// lists below, and the HTTP client is configured only after every check has passed.
TSAT::TSAT(TTipoConexao tipoConexao, double id_cupom, const QString& conexao) : d(std::make_unique<Private>())
{
    imprimirArquivo = [](const QString& a) { return ImprimeArquivo(a); };
    d->conexao = conexao;
    d->idCupom = id_cupom;
    // The connection type affects only this first read: any type but tcDBE takes it from the alias
    // Data_Base. The tag queries and the updates use conexao whatever the type is, so conexao has
    // to be valid in both cases.
    auto q = d->consulta(kSqlSatCupom, tipoConexao == TTipoConexao::tcDBE ? conexao : QStringLiteral("Data_Base"));
    q->paramByName(QStringLiteral("id_cupom")).setAsFloat(id_cupom);
    q->open();
    if (q->isEmpty())
        throw db::Error(QStringLiteral("Cupom %1 não encontrado.").arg(id_cupom, 0, 'f', 0));
    d->FPortaSat = valorSat(*q, "SAT_PORTA").trimmed();
    d->FIpSat = valorSat(*q, "SAT_IP").trimmed();
    d->FSequencialPDV = q->fieldByName(QStringLiteral("SEQUENCIAL_PDV")).asFloat();
    d->FNumeroCupom = valorSat(*q, "NUMERO_CUPOM");
    d->FDelimitador = valorSat(*q, "SAT_DELIMITADOR");
    d->FNomeImpressora = valorSat(*q, "NFCE_IMPRESSORA").trimmed();
    d->FSerie = valorSat(*q, "SAT_SERIE").trimmed();
    d->FFormaImpressao = valorSat(*q, "FORMA_IMPRESSAO").trimmed();
    d->FIdCupom = QString::number(id_cupom, 'f', 0);
    const bool informado = q->fieldByName(QStringLiteral("INFORMADO_CLIENTE")).asInteger() == 1;
    // Port and address share one entry: an empty port yields an empty string, otherwise the
    // address itself is tested, so either one missing gives the same message.
    const std::pair<QString, const char*> exigidos[] = {
        {d->FPortaSat.isEmpty() ? QString() : d->FIpSat, "Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT."},
        {d->FDelimitador, "O delimitador de campo utilizado na leitura do arquivo de retorno não está configurado na korva_pdv.parametros campo sat_delimitador."},
        {valorSat(*q, "CNPJ_SOFTWARE_HOUSE").trimmed(), "O CNPJ da Software House não está parametrizado."},
        {valorSat(*q, "SAT_VERSAO").trimmed(), "A versão do SAT utilizado não está parametrizada."},
        {valorSat(*q, "SAT_ID_MODELO_DOCUMENTO").trimmed(), "O modelo de documento utilizado para o SAT não está parametrizado."},
        {valorSat(*q, "SAT_SIGN_AC").trimmed(), "A assinatura do SAT não está parametrizada."},
    };
    for (const auto& [v, m] : exigidos)
        if (v.isEmpty())
            throw db::Error(QString::fromUtf8(m));
    // The address is demanded only when the coupon identifies a customer. State and city are
    // reached through the CEP, so a CEP that is not registered shows up here as a missing state.
    if (informado) {
        const std::pair<QString, const char*> cliente[] = {
            {valorSat(*q, "CLI_UF").trimmed(), "A UF do cliente não foi informada. Por favor verifique se o CEP do cliente está cadastrado."},
            {valorSat(*q, "CLI_MUNI").trimmed(), "O município do cliente não foi informado. Por favor verifique se o município está informado no cadastro do cliente."},
            {valorSat(*q, "CLI_BAIRRO").trimmed(), "O bairro do cliente não foi informado. Por favor verifique se o bairro está informado no cadastro do cliente."},
            {valorSat(*q, "CLI_END").trimmed(), "O endereço do cliente não foi informado. Por favor verifique se o endereço está informado no cadastro do cliente."},
        };
        for (const auto& [v, m] : cliente)
            if (v.isEmpty())
                throw db::Error(QString::fromUtf8(m));
    }
    d->configura(valorSat(*q, "SAT_CNPJ"), valorSat(*q, "SAT_GRUPO"), valorSat(*q, "SAT_USUARIO"), valorSat(*q, "SAT_SENHA"));
}

// Prepares an object from a terminal alone, with no coupon. FIdCupom and FDelimitador stay empty
// and idCupom stays 0, so it serves ImprimirCFE, which takes a key and parses no fields; the reply
// readers reject an empty delimiter.
TSAT::TSAT(double sequencialPDV, const QString& conexao) : d(std::make_unique<Private>())
{
    imprimirArquivo = [](const QString& a) { return ImprimeArquivo(a); };
    d->conexao = conexao;
    auto q = d->consulta(QStringLiteral("SELECT SAT_PORTA, SAT_IP, SEQUENCIAL_PDV, NFCE_IMPRESSORA, SAT_SERIE, FORMA_IMPRESSAO, SAT_CNPJ,"
                                        " SAT_GRUPO, SAT_USUARIO, SAT_SENHA FROM KORVA_PDV.PDV WHERE SEQUENCIAL_PDV = :sequencial_pdv"),
                         conexao);
    q->paramByName(QStringLiteral("sequencial_pdv")).setAsFloat(sequencialPDV);
    q->open();
    d->FPortaSat = valorSat(*q, "SAT_PORTA").trimmed();
    d->FIpSat = valorSat(*q, "SAT_IP").trimmed();
    d->FSequencialPDV = sequencialPDV;
    d->FNomeImpressora = valorSat(*q, "NFCE_IMPRESSORA").trimmed();
    d->FSerie = valorSat(*q, "SAT_SERIE").trimmed();
    d->FFormaImpressao = valorSat(*q, "FORMA_IMPRESSAO").trimmed();
    if (d->FPortaSat.isEmpty() || d->FIpSat.isEmpty())
        throw db::Error(QStringLiteral("Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT."));
    d->configura(valorSat(*q, "SAT_CNPJ"), valorSat(*q, "SAT_GRUPO"), valorSat(*q, "SAT_USUARIO"), valorSat(*q, "SAT_SENHA"));
}

TSAT::~TSAT() = default;

// These accessors return the current state: reply fields such as the key, protocol and status are
// empty until a send, consult or cancel has read a reply, and then reflect the latest one that
// filled them.
QString TSAT::chave() const { return d->FChave; }
QString TSAT::descricao() const { return d->FDescricao; }
QString TSAT::numeroCupom() const { return d->FNumeroCupom; }
QString TSAT::protocolo() const { return d->FProtocolo; }
QString TSAT::delimitador() const { return d->FDelimitador; }
QString TSAT::Stat() const { return d->FStat; }
QString TSAT::NomeImpressora() const { return d->FNomeImpressora; }
QString TSAT::Serie() const { return d->FSerie; }
QString TSAT::dataEmissao() const { return d->FDataEmissao; }
QString TSAT::falhaImpressao() const { return d->falhaImpressao; }

// Appends one name=value entry for each column of the current row, stopping at FIM. Accents are
// replaced before writing. Each entry later becomes one line of the text, so a value must not
// bring line breaks of its own.
void TSAT::GerarTags(QStringList& arquivo, const db::Dataset& Q_Tags)
{
    for (int i = 0; i < Q_Tags.fieldCount(); ++i) {
        const db::Field& f = Q_Tags.field(i);
        if (f.fieldName().toUpper() == u"FIM")
            break;
        if (f.isNull())
            continue;
        arquivo << f.fieldName() + u'=' + JuntaLinhas(edoc::ReplaceCaracteres(f.asString())).trimmed();
    }
}

void TSAT::GerarTX2Sat(bool vExisteCST900, TNFCe& rCFe, const QString& formaImpressao, const QString& impressora, FitaCupom* mmFita)
{
    Q_UNUSED(vExisteCST900);
    Q_UNUSED(mmFita);
    rCFe.NFCe.clear();
    QStringList& l = rCFe.NFCe;
    l << QStringLiteral("Formato=tx2") << QStringLiteral("IdIntegracao=") + d->FIdCupom << QStringLiteral("INCLUIR");
    auto abre = [&](const QString& sql) {
        auto q = d->consulta(sql, d->conexao);
        // Every parameter gets the coupon id, since the payments query uses :P_ID_CUPOM three
        // times and the number of entries in params may depend on that. A query with any other
        // kind of parameter cannot go through this lambda.
        for (qsizetype i = 0; i < q->params().count(); ++i)
            q->param(int(i)).setAsFloat(rCFe.id_NFCe);
        q->open();
        return q;
    };
    auto cabecalho = abre(sqlTagsSat());
    GerarTags(l, *cabecalho);
    auto itens = abre(sqlTagsSatItem());
    for (itens->first(); !itens->eof(); itens->next()) {
        l << QStringLiteral("INCLUIRITEM");
        GerarTags(l, *itens);
        l << QStringLiteral("SALVARITEM");
    }
    auto pagamentos = abre(kSqlTagsRecebCupom);
    for (pagamentos->first(); !pagamentos->eof(); pagamentos->next()) {
        l << QStringLiteral("INCLUIRPARTE=PAGAMENTO");
        GerarTags(l, *pagamentos);
        l << QStringLiteral("SALVARPARTE=PAGAMENTO");
    }
    // The printer is named in the text only for form "E", the same form in which ImprimirCFE
    // leaves the printing to the service.
    if (formaImpressao.trimmed() == u"E" && !impressora.trimmed().isEmpty())
        l << QStringLiteral("Impressora=") + impressora.trimmed();
    l << QStringLiteral("SALVAR");
}

// Generates the text, posts it, stores it, checks the reply, then consults to obtain the number,
// date and final situation. Any standard exception up to that point is rethrown as a db::Error
// with a common prefix, so its original type is lost to the caller. Printing comes after this
// block and cannot turn an authorised coupon into an error.
TRetornoManager TSAT::enviarCFESat(bool vExisteCST900, TNFCe& rCFe, const QString& formaImpressao, const QString& impressora,
                                   FitaCupom* mmFita)
{
    TRetornoManager r;
    try {
        GerarTX2Sat(vExisteCST900, rCFe, formaImpressao, impressora, mmFita);
        QString texto;
        for (const QString& linha : rCFe.NFCe)
            texto += linha + QStringLiteral("\r\n");
        QString resposta;
        try {
            resposta = d->cliente.postCorpo(QStringLiteral("/ManagerAPIWeb/nfce/envia"), edoc::CodificaValor(texto), "text/html");
        } catch (const edoc::ErroManager& e) {
            // An empty reply is let through on purpose: the text still gets stored and the blank
            // test below raises its own message. Any other client error leaves at once, before the
            // text is stored.
            if (e.tipo() != edoc::ErroManager::Tipo::Vazia)
                throw;
        }
        // Stored before the reply is judged, so a refused coupon also keeps the text that was sent
        // for it.
        d->gravarTX2Cupom(texto);
        d->validaExceptionSAT(resposta);
        if (resposta.trimmed().isEmpty())
            throw db::Error(QStringLiteral("Problema ao Enviar CFe ao SAT: O retorno não foi preenchido pelo SAT"));
        if (d->lerRetornoEnvioSAT(resposta) != u"06000")
            throw db::Error(QStringLiteral("Problema ao Enviar CFe ao SAT: ") + resposta);
        // The send reply has no coupon number or date. The consult reads them, sets the situation
        // on the coupon and fills the result; it also sets FChave again, which is the key printed
        // below.
        r = ConsultarCFeSAT();
    } catch (const std::exception& e) {
        throw db::Error(QStringLiteral("Ocorreu um erro ao enviar o CF-e ao SAT. Segue abaixo o erro retornado.\r") + QString::fromUtf8(e.what()));
    }
    // The coupon is authorised and stored: a print that fails is reported on its own.
    d->falhaImpressao.clear();
    try {
        ImprimirCFE(d->FChave);
    } catch (const std::exception& e) {
        d->falhaImpressao = QString::fromUtf8(e.what());
    }
    return r;
}

// Looks the coupon up by its integration id, so it also works when no send was made through this
// object. It does more than read: the coupon's row is updated with the situation found.
TRetornoManager TSAT::ConsultarCFeSAT()
{
    const QString resposta = d->get(QStringLiteral("/ManagerAPIWeb/nfce/consultaoffline?consulta=sat&filtro=idintegracao=") + d->FIdCupom,
                                    QStringLiteral("Problema ao Consultar CFe no SAT: O retorno não foi preenchido pelo SAT"));
    // Tested before the reply is parsed, because this sentence is not a list of fields. The
    // separate exception type lets a caller tell a coupon unknown to the SAT from a failure.
    if (resposta.contains(QLatin1String("Nenhum registro foi encontrado"), Qt::CaseInsensitive))
        throw TRegistroNaoEncontrado("O Cupom Consultado não foi encontrado no SAT.");
    d->validaExceptionSAT(resposta);
    d->lerRetornoConsultaSAT(resposta);
    TRetornoManager r;
    r.id_documento = d->idCupom;
    r.numero_documento = d->FNumeroCupomConsulta;
    r.chaveAcesso = d->FChave;
    // 06000 maps to situation A with code 100, and 07000 to C with code 101. Any other status
    // leaves all three result fields as they were created, and the update below is then skipped if
    // the situation is empty.
    if (d->FStat == u"06000") {
        r.situacao = QStringLiteral("A");
        r.codigoRetorno = QStringLiteral("100");
        r.descricaoRetorno = QStringLiteral("Autorizado o uso da CFe pelo SAT.");
    } else if (d->FStat == u"07000") {
        r.situacao = QStringLiteral("C");
        r.codigoRetorno = QStringLiteral("101");
        r.descricaoRetorno = QStringLiteral("Cancelamento Homologado pelo SAT.");
    }
    d->atualizarSituacaoCupom(r.situacao);
    return r;
}

// A refusal is returned, not thrown: the caller has to look at situacao, which is 'C' only for
// status 07000, and finds the reason in descricaoRetorno. Communication errors and exception
// replies are thrown. The coupon's row is not updated here; ConsultarCFeSAT does that when it
// reads the cancelled status.
TRetornoManager TSAT::CancelarCFESAT(const QString& Chave_Acesso, const QString& justificativa)
{
    Q_UNUSED(justificativa);
    const QString resposta = d->cliente.postCorpo(QStringLiteral("/ManagerAPIWeb/nfce/cancela"),
                                                  edoc::CodificaValor(QStringLiteral("chavenota=") + Chave_Acesso), "text/html");
    d->validaExceptionSAT(resposta);
    const QString stat = d->lerRetornoCancelamentoSAT(resposta);
    TRetornoManager r;
    r.id_documento = d->idCupom;
    if (stat == u"07000") {
        r.situacao = QStringLiteral("C");
        r.descricaoRetorno = d->FDescricao;
    } else {
        r.descricaoRetorno = QStringLiteral("\r Problema ao Cancelar CFe pelo SAT. \r") + stat + QStringLiteral(": ") + d->FDescricao;
    }
    return r;
}

// With form "E" the service prints by itself and its reply is returned. With any other form the
// service gives the address of a PDF, which is downloaded, saved, printed locally, and whose
// address is returned. The return value therefore means different things in the two cases.
QString TSAT::ImprimirCFE(const QString& chaveAcesso)
{
    const QString k = QString::fromLatin1(edoc::CodificaValor(chaveAcesso));
    if (d->FFormaImpressao == u"E") {
        QString caminho = QStringLiteral("/ManagerAPIWeb/nfce/imprime?ChaveNota=%1&Url=0&ModoImpressao=impressora").arg(k);
        if (!d->FNomeImpressora.isEmpty())
            caminho += QStringLiteral("&Impressora=") + QString::fromLatin1(edoc::CodificaValor(d->FNomeImpressora));
        caminho += QStringLiteral("&quantidade=1");
        return d->cliente.get(caminho);
    }
    const QString endereco = d->cliente.get(QStringLiteral("/ManagerAPIWeb/nfce/imprime?ChaveNota=%1&Url=1&ModoImpressao=PDF").arg(k)).trimmed();
    // The PDF only from the SAT's own host, and only a PDF.
    const QUrl url(endereco);
    // The host must equal that of the configured server, ignoring case, and the scheme must be
    // http or https, so an empty or relative address stops here. The message shows at most 200
    // characters of the address, as the reply could be a whole page.
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https")
        || url.host().compare(QUrl(d->cliente.ServerURL()).host(), Qt::CaseInsensitive) != 0)
        throw db::Error(QStringLiteral("O endereço do PDF informado pelo SAT não pertence ao servidor configurado: %1").arg(endereco.left(200)));
    // The key becomes the file name below, so it may contain digits only; a slash or dots would
    // change the folder. A key with a letter prefix is refused as well.
    if (chaveAcesso.isEmpty() || SomenteNumeros(chaveAcesso) != chaveAcesso)
        throw db::Error(QStringLiteral("Chave de acesso inválida: %1").arg(chaveAcesso));
    platform::net::HttpRequest pedido;
    pedido.url = url.toString();
    const platform::net::HttpReply pdf = platform::net::send(pedido);
    // A success status alone is not enough, since a server can answer 200 with an error page; the
    // body must also begin with the PDF signature.
    if (pdf.status < 200 || pdf.status >= 300 || !pdf.body.startsWith("%PDF-"))
        throw db::Error(QStringLiteral("O arquivo informado pelo SAT não é um PDF."));
    // pastaTemporaria, when set, replaces the default temporary folder. The name depends on the
    // key alone, so printing the same coupon again overwrites its earlier file.
    const QString arquivo = QDir(pastaTemporaria.isEmpty() ? TF_eDoc::GetNomeDiretorioTemp() : pastaTemporaria).filePath(chaveAcesso + QStringLiteral(".pdf"));
    QFile f(arquivo);
    // Comparing the bytes written with the body size also catches a partial write, such as on a
    // full disk, before a truncated file reaches the printer.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(pdf.body) != pdf.body.size())
        throw db::Error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo));
    // Closing flushes the buffered bytes, so the file is complete on disk before its protection is
    // set and another program opens it.
    f.close();
    ProtegeArquivoPrivado(arquivo);
    // An empty imprimirArquivo skips the printing and still counts as success; a function that
    // returns false raises the error, which enviarCFESat keeps in falhaImpressao.
    if (imprimirArquivo && !imprimirArquivo(arquivo))
        throw db::Error(QStringLiteral("Não foi possível imprimir o arquivo %1.").arg(arquivo));
    return endereco;
}
