/*
 * Turns one invoice into the "name=value" lines of its TX2 text. gera opens the header query,
 * checks the access key, the entry category and the series, then has the other methods append
 * their groups in turn: references, billing, export data, observations, authorised parties, items
 * and payments. They mostly work alike: bind an id, open a query and let escreverTagsTX2 turn the
 * current row into lines. The queries are kept between calls and each has one position, so a
 * builder cannot run two calls at once. The finished text is stored on the invoice.
 */
#include "edoc/TX2NFe.h"

#include "shell/U_KORVA.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <array>

namespace edoc {

namespace db = platform::db;

// The select list of a query sets both the names and the order of the lines. Values are written as
// asString gives them, which is why the statements below format dates and amounts themselves with
// TO_CHAR.
void escreverTagsTX2(QStringList& lista, const db::Dataset& consulta)
{
    const int n = consulta.fieldCount();
    // i + 1 < n leaves out the last column, the key. With 4 columns it visits 0, 1 and 2; with 0
    // or 1 it visits none.
    for (int i = 0; i + 1 < n; ++i) {
        const db::Field& f = consulta.field(i);
        // Skipping Null lets a statement switch a field off with a CASE that has no ELSE. To get a
        // field written empty the column must hold a blank: NVL(I.EAN, ' ') in the item query
        // leaves the name and "=" after the trim.
        if (f.isNull())
            continue;
        QString valor = f.asString();
        // One entry has to stay one line: a break inside a value would start a line that is no
        // longer part of the field.
        if (valor.contains(u'\n') || valor.contains(u'\r'))
            valor = JuntaLinhas(valor);
        lista << f.fieldName() + u'=' + valor.trimmed();
    }
}

// Each call draws a new number, so call it once per batch and keep the returned value. A drawn
// 1520 gives "NumLote=1520" and returns 1520.
qint64 gerarNumeroLote(QStringList& lista)
{
    const qint64 numero = qint64(ProximoSequencial(QStringLiteral("korva_nfe.sq_numero_lote")));
    lista << QStringLiteral("NumLote=") + QString::number(numero);
    return numero;
}

void validarSeriePessoaFisica(int serie, bool pessoaFisica)
{
    // Both limits are allowed: for a natural person 920 and 969 pass, 919 and 970 raise. gera
    // converts the series with toInt, which gives 0 for text that is no number, so that is refused
    // too.
    if (pessoaFisica && (serie < 920 || serie > 969))
        throw db::Error(QStringLiteral("Atenção! Série %1 não permitida para emitente Pessoa Física. Para este tipo de emitente "
                                       "utilize série entre 920 e 969")
                            .arg(serie));
}

void gravarTX2NFe(qint64 id, const QStringList& linhas)
{
    try {
        db::Query q(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET arquivo_tx2 = :arquivo WHERE id_nota_fiscal = :id"));
        // A line break can separate the entries because escreverTagsTX2 has already joined the
        // lines inside each value it writes.
        q.paramByName(QStringLiteral("arquivo")).setAsClob(linhas.join(u'\n'));
        q.paramByName(QStringLiteral("id")).setAsInteger(id);
        q.execSQL();
    } catch (const std::exception&) {
        // The stored copy is a convenience: the send goes on without it.
    }
}

namespace {

// The header: the document with its issuer, its destination, totals, transport and the
// additional information; only layouts 4 and later.
const QString kSqlTagsNFe = QStringLiteral(
    "SELECT /*9038*/ N.VERSAO_LAYOUT versao_A02, 'NFe' || N.CHAVE_ACESSO ID_A03, TO_CHAR(V.CODIGO_UF_EMIT) cUF_B02,"
    "       SUBSTR(N.CHAVE_ACESSO, 36, 8) cNF_B03, N.NATUREZA_OPERACAO natOp_B04, NVL(M.CODIGO_MODELO_DOCUMENTO, '55') mod_B06,"
    "       N.SERIE serie_B07, TO_CHAR(N.NUMERO_DOCUMENTO) nNF_B08, TO_CHAR(N.DATA_EMISSAO, 'YYYY-MM-DD') dhEmi_B09,"
    "       TO_CHAR(N.DATA_SAIDA_ENTRADA, 'YYYY-MM-DD') dhSaiEnt_B10, TO_CHAR(NVL(N.TIPO_DOCUMENTO, 1)) tpNF_B11,"
    "       CASE WHEN N.UF_DEST = V.UF_EMIT THEN '1' WHEN N.UF_DEST = 'EX' THEN '3' ELSE '2' END idDest_B11a,"
    "       (SELECT TO_CHAR(MAX(C.CODIGO_IBGE)) FROM KORVA_FIN.CIDADE C WHERE C.NOME = V.CIDADE_EMIT AND C.UF = V.UF_EMIT) cMunFG_B12,"
    "       '1' tpImp_B21, TO_CHAR(NVL(N.FORMA_EMISSAO, 1)) tpEmis_B22, SUBSTR(N.CHAVE_ACESSO, 44, 1) cDV_B23,"
    "       CASE WHEN :AMBIENTE = 'P' THEN '1' ELSE '2' END tpAmb_B24, TO_CHAR(NVL(N.FINALIDADE, 1)) finNFe_B25,"
    "       '0' indFinal_B25a, '9' indPres_B25b, TO_CHAR(CP.UTILIZA_INTERMEDIADOR) indIntermed_B25c, '0' procEmi_B26,"
    "       'KORVA 1.0' verProc_B27,"
    "       CASE WHEN NVL(N.FORMA_EMISSAO, 1) <> 1 THEN TO_CHAR(N.DATA_CONTINGENCIA, 'YYYY-MM-DD') END dhCont_B28,"
    "       CASE WHEN NVL(N.FORMA_EMISSAO, 1) <> 1 THEN N.JUSTIFICATIVA_CONTINGENCIA END xJust_B29,"
    "       V.CNPJ_EMIT CNPJ_C02, V.NOME_EMIT xNome_C03, V.CIDADE_EMIT xMun_C11, V.UF_EMIT UF_C12, V.IE_EMIT IE_C17, '3' CRT_C21,"
    "       N.CNPJ_DEST CNPJ_E02, N.NOME_DEST xNome_E04, TO_CHAR(N.CODIGO_IBGE_DEST) cMun_E10, N.CIDADE_DEST xMun_E11,"
    "       N.UF_DEST UF_E12, CASE WHEN N.IE_DEST IS NULL THEN '9' ELSE '1' END indIEDest_E16a, N.IE_DEST IE_E17,"
    "       N.EMAIL_DEST email_E19,"
    "       TO_CHAR(NVL(N.BASE_ICMS, 0), 'FM999999999999990.00') vBC_W03, TO_CHAR(NVL(N.VALOR_ICMS, 0), 'FM999999999999990.00') vICMS_W04,"
    "       TO_CHAR(NVL(N.VALOR_PRODUTOS, 0), 'FM999999999999990.00') vProd_W07, TO_CHAR(NVL(N.VALOR_FRETE, 0), 'FM999999999999990.00') vFrete_W08,"
    "       TO_CHAR(NVL(N.VALOR_DESCONTO, 0), 'FM999999999999990.00') vDesc_W10, TO_CHAR(NVL(N.VALOR_TOTAL, 0), 'FM999999999999990.00') vNF_W16,"
    "       TO_CHAR(NVL(N.MODALIDADE_FRETE, 9)) modFrete_X02,"
    "       CASE WHEN N.SEQUENCIAL_TRANSPORTADORA IS NOT NULL AND NOT (:NAO_ENVIA_TRANSP = 1 AND N.UF_DEST = V.UF_EMIT)"
    "            THEN T.RAZAO_SOCIAL END xNome_X06,"
    "       CASE WHEN :existeCST51 = 1 THEN 'ICMS diferido - CST 51.' END infAdFisco_Z02,"
    "       CASE WHEN :existeCST900 = 1 THEN N.INFORMACOES_COMPLEMENTARES || ' Outras situações tributárias do ICMS - CST 90.'"
    "            ELSE N.INFORMACOES_COMPLEMENTARES END infCpl_Z03,"
    "       CASE WHEN NVL(P.ENVIA_HASH_RESP_TECNICO, 0) = 1"
    "             AND N.DATA_EMISSAO >= korva_pdv.datavigencianotatecnica('2020.005', N.CODIGO_EMPRESA,"
    "                                   NVL(M.CODIGO_MODELO_DOCUMENTO, '55'), '1.20', :AMBIENTE)"
    "            THEN TO_CHAR(P.ID_CSRT_RESP_TECNICO) END idCSRT_ZD08,"
    "       CASE WHEN NVL(P.ENVIA_HASH_RESP_TECNICO, 0) = 1"
    "             AND N.DATA_EMISSAO >= korva_pdv.datavigencianotatecnica('2020.005', N.CODIGO_EMPRESA,"
    "                                   NVL(M.CODIGO_MODELO_DOCUMENTO, '55'), '1.20', :AMBIENTE)"
    "            THEN :hashCSRT END hashCSRT_ZD09,"
    "       :impressora_edoc Impressora,"
    "       N.ID_NOTA_FISCAL id_nota /* Chave - Não gera tag - Sempre deixar na ultima coluna */"
    "  FROM KORVA_NFE.NOTA_FISCAL N"
    "  JOIN KORVA_NFE.VW_NFE2 V ON V.ID_NFE = N.ID_NOTA_FISCAL"
    "  LEFT JOIN KORVA_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
    "  LEFT JOIN KORVA_FIS.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = N.ID_MODELO_DOCUMENTO_EFD"
    "  LEFT JOIN KORVA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = N.SEQUENCIAL_TRANSPORTADORA"
    "  LEFT JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA AND NVL(N.TIPO_DOCUMENTO, 1) = 1"
    "  LEFT JOIN KORVA_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = NS.SEQUENCIAL_CATEGORIA_PEDIDO"
    " WHERE N.ID_NOTA_FISCAL = :id_nota AND SUBSTR(NVL(N.VERSAO_LAYOUT, '4.00'), 1, 1) <> '3'");

// The referenced documents, by kind (korva_nfe.nota_referenciada.tipo_referencia); layouts 4
// write the new identifiers of the groups, older ones the old.
QString sqlReferencia(int tipo)
{
    // A Null layout counts as 4.00. Only the first character is compared, as text: '4.00' gives
    // true, '2.00' false. A field whose name changed is selected twice with opposite conditions,
    // and the writer skips the one left Null.
    const QString novo = QStringLiteral("SUBSTR(NVL(N.VERSAO_LAYOUT, '4.00'), 1, 1) >= '4'");
    QString campos;
    // Types 6 and 8 identify the document by its own fields; every other type uses the access key,
    // so a new type falls into the last branch unless it gets one here.
    if (tipo == 6)
        campos = QStringLiteral("R.MODELO mod_BA21, TO_CHAR(R.NUMERO_ECF) nECF_BA22, TO_CHAR(R.NUMERO_COO) nCOO_BA23");
    else if (tipo == 8)
        campos = QStringLiteral(
                     "CASE WHEN %1 THEN TO_CHAR(R.CODIGO_UF) END cUF_BA11, CASE WHEN NOT %1 THEN TO_CHAR(R.CODIGO_UF) END cUF_B20b,"
                     " R.ANO_MES AAMM_BA12, R.CNPJ CNPJ_BA13, R.CPF CPF_BA14, R.IE IE_BA15, R.MODELO mod_BA16,"
                     " R.SERIE serie_BA17, TO_CHAR(R.NUMERO) nNF_BA18")
                     .arg(novo);
    else
        campos = QStringLiteral("CASE WHEN %1 THEN R.CHAVE_ACESSO END refNFe_BA02, CASE WHEN NOT %1 THEN R.CHAVE_ACESSO END refNFe_B13")
                     .arg(novo);
    // The second arg also scans the text the first one put in. This works because campos holds no
    // % marker by then; a column list with one would take the type number.
    return QStringLiteral("SELECT /*9038*/ %1, R.ID_NOTA_REFERENCIADA chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */"
                          "  FROM KORVA_NFE.NOTA_REFERENCIADA R JOIN KORVA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = R.ID_NOTA_FISCAL"
                          " WHERE R.ID_NOTA_FISCAL = :id_nota AND R.TIPO_REFERENCIA = %2 ORDER BY R.ID_NOTA_REFERENCIADA")
        .arg(campos)
        .arg(tipo);
}

// The mask drops the padding but keeps a zero before the point: 0.5 becomes 0.50. Only the
// discount has an NVL, so a Null original value leaves its line out while a Null discount is
// written as 0.00. The constant 0 just fills the key position that the writer drops.
const QString kSqlFatura = QStringLiteral(
    "SELECT /*9038*/ F.NUMERO_FATURA nFat_Y03,"
    "       TO_CHAR(F.VALOR_ORIGINAL, 'FM999999999999990.00') vOrig_Y04, TO_CHAR(NVL(F.VALOR_DESCONTO, 0), 'FM999999999999990.00') vDesc_Y05,"
    "       TO_CHAR(F.VALOR_LIQUIDO, 'FM999999999999990.00') vLiq_Y06, 0 chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */"
    "  FROM KORVA_NFE.VW_FATURA2 F WHERE F.ID_NOTA_FISCAL = :id_nota");

// LPAD turns number 1 into 001. D.VALOR > 0 removes zero amounts and Null ones too, as a
// comparison with Null is not true.
const QString kSqlDuplicatas = QStringLiteral(
    "SELECT /*9038*/ LPAD(TO_CHAR(D.NUMERO), 3, '0') nDup_Y08, TO_CHAR(D.DATA_VENCIMENTO, 'YYYY-MM-DD') dVenc_Y09,"
    "       TO_CHAR(D.VALOR, 'FM999999999999990.00') vDup_Y10, 0 chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */"
    "  FROM KORVA_NFE.DUPLICATA D WHERE D.ID_NOTA_FISCAL = :id_nota AND D.VALOR > 0"
    " ORDER BY D.NUMERO, D.DATA_VENCIMENTO, D.VALOR");

// UF_EMBARQUE decides whether anything is written: without it there is no row, even when the two
// places are filled in.
const QString kSqlExportacao = QStringLiteral(
    "SELECT /*9038*/ N.UF_EMBARQUE UFSaidaPais_ZA02, N.LOCAL_EMBARQUE xLocExporta_ZA03, N.LOCAL_DESPACHO xLocDespacho_ZA04,"
    "       0 chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */"
    "  FROM KORVA_NFE.NOTA_FISCAL N WHERE N.ID_NOTA_FISCAL = :id_nota AND N.UF_EMBARQUE IS NOT NULL");

const QString kSqlObsCont = QStringLiteral(
    "SELECT /*9038*/ O.CAMPO xCampo_Z05, O.TEXTO xTexto_Z06, 0 chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */"
    "  FROM KORVA_NFE.OBS_CONTRIBUINTE O WHERE O.ID_NOTA_FISCAL = :id_nota ORDER BY O.ORDEM");

// The items; in homologation the first item's description is the one SEFAZ requires there.
const QString kSqlItens = QStringLiteral(
    "SELECT /*9038*/ TO_CHAR(I.NUMERO_ITEM) nItem_H02, I.CODIGO_PRODUTO cProd_I02,"
    "       CASE WHEN :MODELO_DOC = '65' AND I.EAN IS NULL THEN 'SEM GTIN' ELSE NVL(I.EAN, ' ') END cEAN_I03,"
    "       CASE WHEN :AMBIENTE <> 'P' AND I.NUMERO_ITEM = 1"
    "            THEN 'NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL' ELSE I.DESCRICAO END xProd_I04,"
    "       I.NCM NCM_I05, I.CFOP CFOP_I08, I.UNIDADE uCom_I09, TO_CHAR(I.QUANTIDADE, 'FM99999999990.0000') qCom_I10,"
    "       TO_CHAR(I.VALOR_UNITARIO, 'FM99999999990.0000000000') vUnCom_I10a, TO_CHAR(I.VALOR_TOTAL, 'FM999999999999990.00') vProd_I11,"
    "       CASE WHEN :MODELO_DOC = '65' AND I.EAN IS NULL THEN 'SEM GTIN' ELSE NVL(I.EAN, ' ') END cEANTrib_I12,"
    "       NVL(I.UNIDADE_TRIBUTAVEL, I.UNIDADE) uTrib_I13, TO_CHAR(NVL(I.QUANTIDADE_TRIBUTAVEL, I.QUANTIDADE), 'FM99999999990.0000') qTrib_I14,"
    "       TO_CHAR(I.VALOR_TOTAL / NULLIF(NVL(I.QUANTIDADE_TRIBUTAVEL, I.QUANTIDADE), 0), 'FM99999999990.0000000000') vUnTrib_I14a,"
    "       '1' indTot_I17b, TO_CHAR(NVL(I.ORIGEM_MERCADORIA, 0)) orig_N11, SUBSTR(I.CST_ICMS, 2, 2) CST_N12,"
    "       TO_CHAR(NVL(I.BASE_ICMS, 0), 'FM999999999999990.00') vBC_N15, TO_CHAR(NVL(I.ALIQUOTA_ICMS, 0), 'FM990.00') pICMS_N16,"
    "       TO_CHAR(NVL(I.VALOR_ICMS, 0), 'FM999999999999990.00') vICMS_N17, I.CST_PIS CST_Q06, I.CST_COFINS CST_S06,"
    "       I.ID_ITEM_NOTA id_item_nota /* Chave - Não gera tag - Sempre deixar na ultima coluna */"
    "  FROM KORVA_NFE.ITEM_NOTA I WHERE I.ID_NOTA_FISCAL = :id_nota_fiscal ORDER BY I.NUMERO_ITEM");

const QString kSqlDI = QStringLiteral(
    "SELECT /*9038*/ D.NUMERO_DI nDI_I19, TO_CHAR(D.DATA_DI, 'YYYY-MM-DD') dDI_I20, D.LOCAL_DESEMBARACO xLocDesemb_I21,"
    "       D.UF_DESEMBARACO UFDesemb_I22, TO_CHAR(D.DATA_DESEMBARACO, 'YYYY-MM-DD') dDesemb_I23,"
    "       TO_CHAR(D.VIA_TRANSPORTE) tpViaTransp_I23a, TO_CHAR(D.VALOR_AFRMM, 'FM999999999999990.00') vAFRMM_I23b,"
    "       TO_CHAR(D.FORMA_INTERMEDIO) tpIntermedio_I23c, D.CODIGO_EXPORTADOR cExportador_I24,"
    "       D.ID_ITEM_NOTA chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */"
    "  FROM KORVA_NFE.ITEM_NOTA_DI D WHERE D.ID_ITEM_NOTA = :id_item_nota");

// Ordered by addition and then by sequence, so both sequences of addition 1 come before addition
// 2.
const QString kSqlAdicoes = QStringLiteral(
    "SELECT /*9038*/ TO_CHAR(A.NUMERO_ADICAO) nAdicao_I26, TO_CHAR(A.SEQUENCIAL_ADICAO) nSeqAdic_I27,"
    "       A.CODIGO_FABRICANTE cFabricante_I28, TO_CHAR(A.VALOR_DESCONTO, 'FM999999999999990.00') vDescDI_I29,"
    "       0 chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */"
    "  FROM KORVA_NFE.ITEM_NOTA_DI_ADICAO A WHERE A.ID_ITEM_NOTA = :id_item_nota ORDER BY A.NUMERO_ADICAO, A.SEQUENCIAL_ADICAO");

// A row here means refusal: origin 'ES', a category that does not update stock, and no reversal
// movement type. A Null ATUALIZA_ESTOQUE_ENTRADA counts as 'S' and passes, and so does an invoice
// with no entry document or category, because the joins are inner.
const QString kSqlCategoriaEntrada = QStringLiteral(
    "SELECT C.SEQUENCIAL_CATEGORIA_ENTRADA, C.NOME_CATEGORIA"
    "  FROM KORVA_NFE.NOTA_FISCAL N"
    "  JOIN KORVA_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA"
    "  JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = NE.SEQUENCIAL_CATEGORIA_ENTRADA"
    " WHERE N.ID_NOTA_FISCAL = :id_nota AND N.ORIGEM = 'ES' AND NVL(C.ATUALIZA_ESTOQUE_ENTRADA, 'S') = 'N'"
    "   AND C.TIPO_MOVIMENTACAO_ESTORNO IS NULL");

// Closes a query when the scope ends, on error too.
struct Fecha {
    // Borrowed, so the query must outlive the guard. The guards are mostly set up before open(),
    // so a query whose opening fails is closed as well.
    db::Query& q;
    ~Fecha() { q.close(); }
};

// Binds an optional parameter. findParam returns null for a name the statement lacks and the value
// is dropped, so a statement can take the parameter or do without it while the caller stays the
// same.
void defineSeHouver(db::Query& q, const char* nome, const QVariant& v)
{
    if (db::Param* p = q.params().findParam(QString::fromLatin1(nome)))
        p->setValue(v);
}

} // namespace

// Nested work needs separate queries: while itens stands on an item, di and adicoes can be opened
// for it without moving it. Reopening a query from inside its own loop would lose the row.
struct GeradorTX2NFe::Private {
    db::Query tags{kSqlTagsNFe};
    std::array<db::Query, 9> referencias;
    db::Query fatura{kSqlFatura}, duplicatas{kSqlDuplicatas}, exportacao{kSqlExportacao}, obsCont{kSqlObsCont};
    db::Query itens{kSqlItens}, di{kSqlDI}, adicoes{kSqlAdicoes}, categoria{kSqlCategoriaEntrada};
    db::Query cst900{QStringLiteral("SELECT MAX(ID_ITEM_NOTA) ID FROM KORVA_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = :id_nota"
                                    " AND CST_ICMS = '900'")};
    // The item query writes the last two characters of the code, so '051' goes out as CST 51. Just
    // the three listed values set the flag.
    db::Query cst51{QStringLiteral("SELECT MAX(ID_ITEM_NOTA) ID FROM KORVA_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = :id_nota"
                                   " AND CST_ICMS IN ('051', '151', '251')")};
    db::Query modelo{QStringLiteral("SELECT NVL(M.CODIGO_MODELO_DOCUMENTO, '55') CODIGO, N.CODIGO_EMPRESA"
                                    "  FROM KORVA_NFE.NOTA_FISCAL N LEFT JOIN KORVA_FIS.MODELO_DOCUMENTO_EFD M"
                                    "    ON M.ID_MODELO_DOCUMENTO_EFD = N.ID_MODELO_DOCUMENTO_EFD WHERE N.ID_NOTA_FISCAL = :id_nota")};

    Private()
    {
        // The order the groups are written in: complement of entry, indirect export,
        // return, entry documents, outgoing documents, fiscal printer, coupon, producer's
        // invoices, return of an indirect export.
        static const int ordem[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        // Position i gets the statement of type ordem[i], and gerarReferenciasNFe walks the array
        // from the front, so reordering ordem reorders the groups. Position 5 holds type 6 and
        // position 7 type 8, the two with their own columns.
        for (int i = 0; i < 9; ++i)
            referencias[size_t(i)].setSql(sqlReferencia(ordem[i]));
    }

    // MAX without GROUP BY returns one row even when no item matches, with ID Null, so the Null
    // test is enough. The result is worked out before the guard closes the query.
    bool existe(db::Query& q, qint64 id)
    {
        q.close();
        q.paramByName(QStringLiteral("id_nota")).setAsInteger(id);
        q.open();
        Fecha f{q};
        return !q.fieldByName(QStringLiteral("ID")).isNull();
    }
};

GeradorTX2NFe::GeradorTX2NFe() : d(std::make_unique<Private>()) {}
GeradorTX2NFe::~GeradorTX2NFe() = default;

// The order matters. The checks come before the header lines; the payments come after them,
// because adicionarPagamentoCartao looks for a header line in the list and may remove it; the
// store comes last, so it gets the whole text.
TX2NFe GeradorTX2NFe::gera(qint64 id, const ParametrosTX2NFe& p, TX2NFe* parcial)
{
    TX2NFe nfe;
    // Hands over the text built so far when an exception leaves the method. Declared after nfe, it
    // is destroyed before it, while the lines still exist. A refusal by the checks leaves just
    // "INCLUIR"; an abort in the payments leaves the header groups and the items, without
    // "SALVAR".
    struct Devolve {
        TX2NFe& nfe;
        TX2NFe* parcial;
        ~Devolve()
        {
            if (parcial)
                *parcial = nfe;
        }
    } devolve{nfe, parcial};
    nfe.linhas << QStringLiteral("INCLUIR");

    db::Query& tags = d->tags;
    tags.close();
    tags.paramByName(QStringLiteral("id_nota")).setAsInteger(id);
    // existe closes its query again before the header query opens. The flags go in as 1 or 0 and
    // decide the texts in infAdFisco_Z02 and infCpl_Z03.
    tags.paramByName(QStringLiteral("existeCST900")).setAsInteger(d->existe(d->cst900, id) ? 1 : 0);
    tags.paramByName(QStringLiteral("existeCST51")).setAsInteger(d->existe(d->cst51, id) ? 1 : 0);
    tags.paramByName(QStringLiteral("impressora_edoc")).setAsString(p.impressora);
    tags.paramByName(QStringLiteral("NAO_ENVIA_TRANSP")).setAsInteger(p.naoEnviaTransportadora);
    // An empty environment counts as production. The statement maps 'P' to tpAmb 1 and any other
    // text to 2.
    tags.paramByName(QStringLiteral("AMBIENTE")).setAsString(p.ambiente.isEmpty() ? QStringLiteral("P") : p.ambiente);
    tags.paramByName(QStringLiteral("hashCSRT")).setAsString(p.hashCSRT);
    {
        Fecha fecha{tags};
        tags.open();
        // ID_A03 is 'NFe' followed by the key, so mid(3, 44) skips the prefix. In Oracle 'NFe' ||
        // Null is just 'NFe', which leaves an empty key and raises below. The same error comes
        // when there is no row, as for an unknown id or a layout starting with 3.
        nfe.chaveAcesso = tags.isEmpty() ? QString() : tags.fieldByName(QStringLiteral("ID_A03")).asString().mid(3, 44).trimmed();
        if (nfe.chaveAcesso.isEmpty())
            throw db::Error(QStringLiteral("Atenção! A Chave de acesso não foi gerada corretamente!"));
        for (tags.first(); !tags.eof(); tags.next()) {
            const qint64 idNota = tags.fieldByName(QStringLiteral("ID_NOTA")).asInteger();
            // '0' marks an entry document. The statement turned a Null TIPO_DOCUMENTO into 1, so
            // that skips the check.
            if (tags.fieldByName(QStringLiteral("TPNF_B11")).asString() == QLatin1String("0"))
                validarCategoriaNotaEntrada(idNota);
            validarSeriePessoaFisica(tags.fieldByName(QStringLiteral("SERIE_B07")).asString().toInt(),
                                     p.tipoPessoa == QLatin1String("F"));
            escreverTagsTX2(nfe.linhas, tags);
            gerarReferenciasNFe(nfe.linhas, idNota);
            gerarCobrancaNFe(nfe.linhas, idNota, p);
            gerarExportacaoNFe(nfe.linhas, idNota);
            gerarObsContribuinteNFe(nfe.linhas, idNota);
            adicionarAutorizadosXML(nfe.linhas, idNota);
        }
    }
    gerarItensNFe(nfe.linhas, id, p);
    adicionarPagamentoCartao(nfe.linhas, id, p);
    nfe.linhas << QStringLiteral("SALVAR");
    gravarTX2NFe(id, nfe.linhas);
    return nfe;
}

void GeradorTX2NFe::gerarItensNFe(QStringList& lista, qint64 id, const ParametrosTX2NFe& p)
{
    db::Query& m = d->modelo;
    m.close();
    m.paramByName(QStringLiteral("id_nota")).setAsInteger(id);
    m.open();
    // The model matters for items without EAN: '65' writes 'SEM GTIN', any other model leaves the
    // field empty.
    const QString modelo = m.isEmpty() ? QStringLiteral("55") : m.fieldByName(QStringLiteral("CODIGO")).asString();
    const QVariant empresa = m.isEmpty() ? QVariant() : m.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
    m.close();

    db::Query& q = d->itens;
    q.close();
    q.paramByName(QStringLiteral("id_nota_fiscal")).setAsInteger(id);
    q.paramByName(QStringLiteral("MODELO_DOC")).setAsString(modelo);
    q.paramByName(QStringLiteral("AMBIENTE")).setAsString(p.ambiente.isEmpty() ? QStringLiteral("P") : p.ambiente);
    defineSeHouver(q, "EMPRESA", empresa);
    Fecha fecha{q};
    q.open();
    // Taken once and read on each turn, when it shows the row the query stands on. It is the last
    // column, which the writer leaves out and the item's sub-groups need.
    const db::Field& chave = q.field(q.fieldCount() - 1);
    for (q.first(); !q.eof(); q.next()) {
        lista << QStringLiteral("INCLUIRITEM");
        escreverTagsTX2(lista, q);
        const qint64 idItem = chave.asInteger();
        // These three append inside the open item, so they must come before "SALVARITEM". They use
        // other queries, so itens keeps its place.
        gerarDeclaracaoImportacao(lista, idItem);
        adicionarTagsItemExportacao(lista, idItem);
        adicionarDetalheExportacao(lista, idItem);
        lista << QStringLiteral("SALVARITEM");
    }
}

void GeradorTX2NFe::gerarDeclaracaoImportacao(QStringList& lista, qint64 idItem)
{
    db::Query& di = d->di;
    di.close();
    di.paramByName(QStringLiteral("id_item_nota")).setAsInteger(idItem);
    Fecha fecha{di};
    di.open();
    // Without a declaration the additions are not looked up, so additions alone write nothing.
    if (di.isEmpty())
        return;
    lista << QStringLiteral("INCLUIRPARTE=DI");
    escreverTagsTX2(lista, di);
    db::Query& a = d->adicoes;
    a.close();
    a.paramByName(QStringLiteral("id_item_nota")).setAsInteger(idItem);
    // The ADI groups nest inside DI: with two additions both are opened and saved before DI itself
    // is saved. The guards run in reverse order, so the additions close first.
    Fecha fechaAdicoes{a};
    a.open();
    for (a.first(); !a.eof(); a.next()) {
        lista << QStringLiteral("INCLUIRPARTE=ADI");
        escreverTagsTX2(lista, a);
        lista << QStringLiteral("SALVARPARTE=ADI");
    }
    lista << QStringLiteral("SALVARPARTE=DI");
}

void GeradorTX2NFe::gerarReferenciasNFe(QStringList& lista, qint64 id)
{
    for (db::Query& q : d->referencias) {
        q.close();
        q.paramByName(QStringLiteral("id_nota")).setAsInteger(id);
        Fecha fecha{q};
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            lista << QStringLiteral("INCLUIRPARTE=Nref");
            escreverTagsTX2(lista, q);
            lista << QStringLiteral("SALVARPARTE=Nref");
        }
    }
}

void GeradorTX2NFe::gerarCobrancaNFe(QStringList& lista, qint64 id, const ParametrosTX2NFe& p)
{
    db::Query& f = d->fatura;
    f.close();
    f.paramByName(QStringLiteral("id_nota")).setAsInteger(id);
    defineSeHouver(f, "AMBIENTE", p.identificacaoAmbiente);
    Fecha fecha{f};
    f.open();
    // Without a bill the instalments are not read, even if they exist. A bill with two instalments
    // gives three INCLUIRCOBRANCA groups, the bill's first.
    if (f.isEmpty())
        return;
    lista << QStringLiteral("INCLUIRCOBRANCA");
    escreverTagsTX2(lista, f);
    lista << QStringLiteral("SALVARCOBRANCA");
    db::Query& dup = d->duplicatas;
    dup.close();
    dup.paramByName(QStringLiteral("id_nota")).setAsInteger(id);
    Fecha fechaDup{dup};
    dup.open();
    for (dup.first(); !dup.eof(); dup.next()) {
        lista << QStringLiteral("INCLUIRCOBRANCA");
        escreverTagsTX2(lista, dup);
        lista << QStringLiteral("SALVARCOBRANCA");
    }
}

void GeradorTX2NFe::gerarExportacaoNFe(QStringList& lista, qint64 id)
{
    db::Query& q = d->exportacao;
    q.close();
    q.paramByName(QStringLiteral("id_nota")).setAsInteger(id);
    Fecha fecha{q};
    q.open();
    if (!q.isEmpty())
        escreverTagsTX2(lista, q);
}

void GeradorTX2NFe::gerarObsContribuinteNFe(QStringList& lista, qint64 id)
{
    db::Query& q = d->obsCont;
    q.close();
    q.paramByName(QStringLiteral("id_nota")).setAsInteger(id);
    Fecha fecha{q};
    q.open();
    if (!q.isEmpty())
        escreverTagsTX2(lista, q);
}

void GeradorTX2NFe::validarCategoriaNotaEntrada(qint64 id)
{
    if (log)
        log(QStringLiteral("Validando Categoria da Nota de Entrada"));
    db::Query& q = d->categoria;
    q.close();
    q.paramByName(QStringLiteral("id_nota")).setAsInteger(id);
    Fecha fecha{q};
    q.open();
    // The message is put together from the open row before the guard closes the query. The closing
    // log line is reached only when nothing was raised.
    if (!q.isEmpty())
        throw db::Error(QStringLiteral("Atenção! Operação não permitida! É necessário parametrizar o Tipo de Movimentação de "
                                       "Estorno(Saída) na Categoria da Nota!\rCategoria de Entrada: ")
                        + q.fieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).asString() + u'-'
                        + q.fieldByName(QStringLiteral("NOME_CATEGORIA")).asString());
    if (log)
        log(QStringLiteral("Categoria da Nota de Entrada Validada!!"));
}

} // namespace edoc
