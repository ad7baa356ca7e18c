// The NF-e builder's optional groups: the parties authorised to download the XML, the export
// details of an item, and the payment groups YA and YB with the card data and the payment
// intermediary.
#include "edoc/TX2NFe.h"

#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QDate>

namespace edoc {

namespace db = platform::db;

namespace {

// The card brands as the payment group codes them; the name is compared whole, in upper case.
struct BandeiraNFe {
    // Upper case and without quotes: the lookup compares it with upper-cased text, and
    // sqlBandeiraCartaoNFe pastes it between single quotes.
    const char* nome;
    const char* codigo;
};
// One table feeds both codigoBandeiraCartaoNFe and the CASE of the card query, so a brand added
// here is known to both.
const BandeiraNFe kBandeirasCartaoNFe[] = {
    {"VISA", "01"},         {"MASTERCARD", "02"}, {"AMERICAN EXPRESS", "03"}, {"SOROCRED", "04"}, {"DINERS CLUB", "05"},
    {"ELO", "06"},          {"HIPERCARD", "07"},  {"AURA", "08"},             {"CABAL", "09"},    {"ALELO", "10"},
    {"BANES CARD", "11"},   {"CALCARD", "12"},    {"CREDZ", "13"},            {"DISCOVER", "14"}, {"GOODCARD", "15"},
    {"GREENCARD", "16"},    {"HIPER", "17"},      {"JCB", "18"},              {"MAIS", "19"},     {"MAXVAN", "20"},
    {"POLICARD", "21"},     {"REDECOMPRAS", "22"}, {"SODEXO", "23"},          {"VALECARD", "24"}, {"VEROCHEQUE", "25"},
    {"VR", "26"},           {"TICKET", "27"},
};

// Builds the lookup as SQL: CASE UPPER(TRIM(H.BANDEIRA)) WHEN 'VISA' THEN '01' and so on. A Null
// brand equals no WHEN value and gets '99'.
QString sqlBandeiraCartaoNFe(const QString& expr)
{
    QString s = QStringLiteral("CASE UPPER(TRIM(%1))").arg(expr);
    for (const BandeiraNFe& b : kBandeirasCartaoNFe)
        s += QStringLiteral(" WHEN '%1' THEN '%2'").arg(QLatin1String(b.nome), QLatin1String(b.codigo));
    return s + QStringLiteral(" ELSE '99' END");
}

// A version of the payment technical note in force today for the NF-e's model, company and
// environment (the statement's parameters).
QString sqlNotaPagamentoVigente(const char* versao)
{
    // A statement that takes in this text must also bind :EMPRESA, :MODELO_DOC and :AMBIENTE, as
    // parametrosPagamento does. TRUNC drops the time of day. If the function returns Null the
    // comparison is unknown, and a CASE WHEN treats it as not in force.
    return QStringLiteral("(TRUNC(SYSDATE) >= korva_pdv.datavigencianotatecnica('2020.006', :EMPRESA, NVL(:MODELO_DOC, '55'),"
                          " '%1', :AMBIENTE))")
        .arg(QLatin1String(versao));
}

// The party's own document wins over the one of its entity. With 14 characters it goes to
// CNPJ_GA02, with 11 to CPF_GA03, and the other column stays Null and unwritten. The inner query
// lets DOCUMENTO be filtered by name.
const QString kSqlAutorizaXmlNFe = QStringLiteral(
    "SELECT /*9220*/ CASE WHEN LENGTH(A.DOCUMENTO) = 14 THEN A.DOCUMENTO END CNPJ_GA02,"
    "       CASE WHEN LENGTH(A.DOCUMENTO) < 14 THEN A.DOCUMENTO END CPF_GA03,"
    "       0 chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */"
    "  FROM (SELECT X.ID_NOTA_FISCAL_AUTORIZA_XML ID, korva_pdv.so_numero(NVL(X.DOCUMENTO, E.CPF_CNPJ)) DOCUMENTO"
    "          FROM KORVA_NFE.NOTA_FISCAL_AUTORIZA_XML X LEFT JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = X.ID_ENTIDADE"
    "         WHERE X.ID_NOTA_FISCAL = :id_nota) A"
    " WHERE A.DOCUMENTO IS NOT NULL ORDER BY A.ID");

// Returns a row only when the item has at least one of the two packaging fields. The two NULL
// columns never produce a line, since the writer skips Null.
const QString kSqlItemExportacaoNFe = QStringLiteral(
    "SELECT /*9220*/ I.DRAWBACK_EMBALAGEM nDraw_I51, I.REGISTRO_EXPORTACAO_EMBALAGEM nRE_I53, NULL chNFe_I54, NULL qExport_I55,"
    "       I.ID_ITEM_NOTA id_item_nota /* Chave - Não gera tag - Sempre deixar na ultima coluna */"
    "  FROM KORVA_NFE.ITEM_NOTA I"
    " WHERE I.ID_ITEM_NOTA = :id_item_nota AND (I.DRAWBACK_EMBALAGEM IS NOT NULL OR I.REGISTRO_EXPORTACAO_EMBALAGEM IS NOT NULL)");

// All conditions must hold together: outgoing invoice, origin 'A', sub-operation 'EXP', one of the
// two category flags at 1 and a layout not starting with 2. If one fails there is no row and
// adicionarDetalheExportacao falls back to the drawback alone.
const QString kSqlDetExportIndiretaNFe = QStringLiteral(
    "SELECT /*9220*/ SUBSTR(X.REGISTRO_EXPORTACAO, 1, 12) nRE_I53, X.CHAVE_ACESSO chNFe_I54,"
    "       TO_CHAR(X.QUANTIDADE, 'FM99999999990.0000') qExport_I55,"
    "       X.ID_ITEM_NOTA_EXPORTACAO chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */"
    "  FROM KORVA_NFE.ITEM_NOTA_EXPORTACAO X"
    "  JOIN KORVA_NFE.ITEM_NOTA I ON I.ID_ITEM_NOTA = X.ID_ITEM_NOTA"
    "  JOIN KORVA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL"
    "  JOIN KORVA_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA"
    "  JOIN KORVA_VEN.CATEGORIA_PEDIDO C ON C.SEQUENCIAL_CATEGORIA_PEDIDO = S.SEQUENCIAL_CATEGORIA_PEDIDO"
    " WHERE X.ID_ITEM_NOTA = :id_item_nota AND NVL(N.TIPO_DOCUMENTO, 1) = 1 AND N.ORIGEM = 'A'"
    "   AND C.SUB_OPERACAO = 'EXP' AND (NVL(C.VENDA_EXPORTACAO_INDIRETA, 0) = 1 OR NVL(C.REMESSA_LOTE_EXPORTACAO, 0) = 1)"
    "   AND SUBSTR(NVL(N.VERSAO_LAYOUT, '4.00'), 1, 1) <> '2'"
    " ORDER BY X.ID_ITEM_NOTA_EXPORTACAO");

const QString kSqlDrawbackItemNFe = QStringLiteral(
    "SELECT I.NUMERO_DRAWBACK FROM KORVA_NFE.ITEM_NOTA I WHERE I.ID_ITEM_NOTA = :id_item_nota");

// What the payment groups read of the NF-e: its model, company, kind and the intermediary
// and profile of its order category.
const QString kSqlDadosPagamentoNFe = QStringLiteral(
    "SELECT NVL(M.CODIGO_MODELO_DOCUMENTO, '55') MODELO, N.CODIGO_EMPRESA, NVL(N.TIPO_DOCUMENTO, 1) TIPO_DOCUMENTO,"
    "       korva_pdv.so_numero(C.CNPJ_INTERMEDIADOR) CNPJ_INTERMEDIADOR, C.IDENTIFICACAO_PERFIL"
    "  FROM KORVA_NFE.NOTA_FISCAL N"
    "  LEFT JOIN KORVA_FIS.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = N.ID_MODELO_DOCUMENTO_EFD"
    "  LEFT JOIN KORVA_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA AND NVL(N.TIPO_DOCUMENTO, 1) = 1"
    "  LEFT JOIN KORVA_VEN.CATEGORIA_PEDIDO C ON C.SEQUENCIAL_CATEGORIA_PEDIDO = S.SEQUENCIAL_CATEGORIA_PEDIDO"
    " WHERE N.ID_NOTA_FISCAL = :id_nota");

const QString kSqlVigenciaPagamentoNFe = QStringLiteral(
    "SELECT korva_pdv.datavigencianotatecnica(:CODTECNICO, :EMPRESA, :MODELO_DOCUMENTO, :VERSAO, :AMBIENTE) DATA_VIGENCIA FROM DUAL");

// The card payment of the outgoing invoice's order (collection kind of type CT) with the
// order's latest card transaction.
QString sqlPagamentoCartaoNFe()
{
    // The inner joins make an empty result mean "no card payment": no order, no collection kind
    // 'CT' or no transaction. %1 to %3 are filled in one pass. Once version 1.10 is in force
    // CNPJ_YA05 holds the intermediary's number, and only when ENVIOU_B25C is '1'; before that it
    // holds the number from the collection kind.
    return QStringLiteral(
               "SELECT /*9220*/ NVL(N.FORMA_PAGAMENTO_SEFAZ, '03') TPAG_YA02,"
               "       CASE WHEN NVL(N.FORMA_PAGAMENTO_SEFAZ, '03') = '99' AND %1 THEN N.DESCRICAO_PAGAMENTO_SEFAZ END xPag_YA02a,"
               "       TO_CHAR(NVL(N.VALOR_TOTAL, 0), 'FM999999999999990.00') VPAG_YA03, '1' TPINTEGRA_YA04A,"
               "       CASE WHEN %2 THEN CASE WHEN :ENVIOU_B25C = '1' THEN :CNPJ_INTERMED END"
               "            ELSE korva_pdv.so_numero(E.CNPJ_CREDENCIADORA) END CNPJ_YA05,"
               "       %3 TBAND_YA06, H.CODIGO_AUTORIZACAO CAUT_YA07, '0.00' VTROCO_YA09,"
               "       CASE WHEN :ENVIOU_B25C = '1' THEN :CNPJ_INTERMED END CNPJ_YB02,"
               "       CASE WHEN :ENVIOU_B25C = '1' THEN C.IDENTIFICACAO_PERFIL END idCadIntTran_YB02,"
               "       N.ID_NOTA_FISCAL id_nota /* Chave - Não gera tag - Sempre deixar na ultima coluna */"
               "  FROM KORVA_NFE.NOTA_FISCAL N"
               "  JOIN KORVA_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA"
               "  JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO"
               "  JOIN KORVA_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA AND E.TIPO = 'CT'"
               "  JOIN KORVA_VEN.HISTORICO_TRANSACAO_CARTAO H ON H.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO"
               "   AND H.ID_HISTORICO_TRANSACAO_CARTAO = (SELECT MAX(H2.ID_HISTORICO_TRANSACAO_CARTAO)"
               "                                            FROM KORVA_VEN.HISTORICO_TRANSACAO_CARTAO H2"
               "                                           WHERE H2.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)"
               "  LEFT JOIN KORVA_VEN.CATEGORIA_PEDIDO C ON C.SEQUENCIAL_CATEGORIA_PEDIDO = S.SEQUENCIAL_CATEGORIA_PEDIDO"
               " WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal AND NVL(N.TIPO_DOCUMENTO, 1) = 1")
        .arg(sqlNotaPagamentoVigente("1.20"), sqlNotaPagamentoVigente("1.10"), sqlBandeiraCartaoNFe(QStringLiteral("H.BANDEIRA")));
}

// The payment of an NF-e without card data: its SEFAZ form, else by the outgoing invoice's
// collection kind.
QString sqlPagamentoNFe()
{
    // The inner query settles TPAG_YA02 so that the outer one can use it. With FORMA Null, an
    // outgoing invoice of FINALIDADE 1 and kind 'CO' gets '15' and its full total; FINALIDADE 2
    // gets '90' and 0.00; an entry of FINALIDADE 1 gets '99'. The markers go by number, not
    // position: 1.20 fills %1 inside, 1.10 fills %2 above it.
    return QStringLiteral(
               "SELECT /*9220*/ TPAG_YA02, XPAG_YA02A,"
               "       CASE WHEN TPAG_YA02 = '90' OR FINALIDADE <> 1 THEN '0.00' ELSE TOTAL END VPAG_YA03,"
               "       CASE WHEN TIPO_DOCUMENTO = 1 AND (NVL(FORMA, ' ') IN ('03', '04') OR :ENVIOU_B25C = '1') THEN '1' END"
               "       TPINTEGRA_YA04a,"
               "       CASE WHEN TIPO_DOCUMENTO = 1 AND :ENVIOU_B25C = '1' AND %2 THEN :CNPJ_INTERMED END CNPJ_YA05,"
               "       ID_NOTA_FISCAL id_nota /* Chave - Não gera tag - Sempre deixar na ultima coluna */"
               "  FROM (SELECT N.ID_NOTA_FISCAL, N.FORMA_PAGAMENTO_SEFAZ FORMA, NVL(N.FINALIDADE, 1) FINALIDADE,"
               "               NVL(N.TIPO_DOCUMENTO, 1) TIPO_DOCUMENTO,"
               "               TO_CHAR(NVL(N.VALOR_TOTAL, 0), 'FM999999999999990.00') TOTAL,"
               "               CASE WHEN NVL(N.FINALIDADE, 1) <> 1 THEN NVL(N.FORMA_PAGAMENTO_SEFAZ, '90')"
               "                    WHEN NVL(N.TIPO_DOCUMENTO, 1) = 0 THEN NVL(N.FORMA_PAGAMENTO_SEFAZ, '99')"
               "                    ELSE NVL(N.FORMA_PAGAMENTO_SEFAZ, CASE E.TIPO WHEN 'AV' THEN '01' WHEN 'CH' THEN '02'"
               "                                                     WHEN 'CA' THEN '05' WHEN 'CO' THEN '15' ELSE '99' END) END TPAG_YA02,"
               "               CASE WHEN %1 THEN N.DESCRICAO_PAGAMENTO_SEFAZ END XPAG_YA02A"
               "          FROM KORVA_NFE.NOTA_FISCAL N"
               "          LEFT JOIN KORVA_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA AND NVL(N.TIPO_DOCUMENTO, 1) = 1"
               "          LEFT JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO"
               "          LEFT JOIN KORVA_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA"
               "         WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal AND SUBSTR(NVL(N.VERSAO_LAYOUT, '4.00'), 1, 1) <> '3')")
        .arg(sqlNotaPagamentoVigente("1.20"), sqlNotaPagamentoVigente("1.10"));
}

// DUAL gives one row whatever the parameters. With ENVIOU_B25C at '0' both fields are Null and the
// group would be markers alone, so the caller tests enviou before writing.
const QString kSqlParteYBNFe = QStringLiteral(
    "SELECT /*9220*/ CASE WHEN :ENVIOU_B25C = '1' THEN :CNPJ_INTERMED END CNPJ_YB02,"
    "       CASE WHEN :ENVIOU_B25C = '1' THEN :ID_PERFIL END idCadIntTran_YB03,"
    "       'FIXO' chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */ FROM DUAL");

// Accepts the date as date, number or text. An invalid QDateTime stands for "no date", which the
// callers test with isValid.
QDateTime dataVigenciaGruposNFe(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    // Day count from 30 December 1899: 44197.5 is 1 January 2021 at 12:00. A day has 86400000 ms,
    // and the added 0.5 rounds to the nearest millisecond instead of cutting off.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(qint64(v.toDouble() * 86400000.0 + 0.5));
    const QString t = v.toString().trimmed();
    // fromString needs the whole text to fit, so a date with a time fails the date-only formats.
    // Text that fits none of them ends as "no date".
    for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd", "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy"}) {
        const QDateTime d = QDateTime::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    return {};
}

// Closes a query when the scope ends, on error too.
struct FechaGrupoNFe {
    db::Query& q;
    ~FechaGrupoNFe() { q.close(); }
};

// Leaves the query open for the caller, whose guard, set up beforehand, closes it.
void abreGrupoNFe(db::Query& q, const char* parametro, qint64 id)
{
    q.close();
    q.paramByName(QString::fromLatin1(parametro)).setAsInteger(id);
    q.open();
}

// Every row of the query as a group of its own.
void escreveGruposNFe(QStringList& lista, db::Query& q, const QString& grupo)
{
    // first() goes back to the start, which the payment queries need: the check of the codes has
    // already run them to the end.
    for (q.first(); !q.eof(); q.next()) {
        lista << QStringLiteral("INCLUIRPARTE=") + grupo;
        escreverTagsTX2(lista, q);
        lista << QStringLiteral("SALVARPARTE=") + grupo;
    }
}

// The payment codes that the payment technical note brings (16 to 19).
bool codigoPagamentoNovo(const QString& codigo)
{
    const QString c = codigo.trimmed();
    return c == u"16" || c == u"17" || c == u"18" || c == u"19";
}

// Finds the first line by its name, the part before the first "=". Case is ignored because Oracle
// returns an unquoted alias in upper case, so the line may read INDINTERMED_B25C=1. The result is
// -1 when the header wrote no such line, as for a Null column.
qsizetype linhaIntermediador(const QStringList& lista)
{
    for (qsizetype i = 0; i < lista.size(); ++i)
        if (lista[i].section(u'=', 0, 0).trimmed().compare(QLatin1String("indIntermed_B25c"), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

QString codigoBandeiraCartaoNFe(const QString& bandeira)
{
    // Mirrors the UPPER(TRIM()) of the SQL lookup so both agree: " visa " is "01", while "VISA
    // ELECTRON" matches no whole name and is "99".
    const QString n = bandeira.trimmed().toUpper();
    for (const BandeiraNFe& b : kBandeirasCartaoNFe)
        if (n == QLatin1String(b.nome))
            return QString::fromLatin1(b.codigo);
    return QStringLiteral("99");
}

// Private is defined in TX2NFe.cpp and cannot be reached from here, so these queries have a holder
// of their own.
struct GeradorTX2NFe::Grupos {
    db::Query autorizaXml{kSqlAutorizaXmlNFe}, itemExportacao{kSqlItemExportacaoNFe}, detExportIndireta{kSqlDetExportIndiretaNFe},
        drawback{kSqlDrawbackItemNFe}, dados{kSqlDadosPagamentoNFe}, vigencia{kSqlVigenciaPagamentoNFe},
        cartao{sqlPagamentoCartaoNFe()}, pagamento{sqlPagamentoNFe()}, parteYB{kSqlParteYBNFe};

    // Asks from which date version 1.00 of the payment note applies to a model, company and
    // environment. The value is read before the guard closes the query.
    QDateTime dataNota(const QString& modelo, const QVariant& empresa, const QString& ambiente)
    {
        FechaGrupoNFe f{vigencia};
        vigencia.close();
        vigencia.paramByName(QStringLiteral("CODTECNICO")).setAsString(QStringLiteral("2020.006"));
        vigencia.paramByName(QStringLiteral("VERSAO")).setAsString(QStringLiteral("1.00"));
        vigencia.paramByName(QStringLiteral("EMPRESA")).setValue(empresa);
        vigencia.paramByName(QStringLiteral("MODELO_DOCUMENTO")).setAsString(modelo);
        vigencia.paramByName(QStringLiteral("AMBIENTE")).setAsString(ambiente);
        vigencia.open();
        return vigencia.isEmpty() ? QDateTime() : dataVigenciaGruposNFe(vigencia.fieldByName(QStringLiteral("DATA_VIGENCIA")).value());
    }

    // The card and the general payment statements take the same six parameters, so one routine
    // binds both. enviou must be settled by now, as the rows are computed from it on opening; a
    // later change needs a new call.
    static void parametrosPagamento(db::Query& q, qint64 id, const QString& enviou, const QString& cnpj, const QVariant& empresa,
                                    const QString& modelo, const QString& ambiente)
    {
        q.close();
        q.paramByName(QStringLiteral("id_nota_fiscal")).setAsInteger(id);
        q.paramByName(QStringLiteral("ENVIOU_B25C")).setAsString(enviou);
        q.paramByName(QStringLiteral("CNPJ_INTERMED")).setAsString(cnpj);
        q.paramByName(QStringLiteral("EMPRESA")).setValue(empresa);
        q.paramByName(QStringLiteral("MODELO_DOC")).setAsString(modelo);
        q.paramByName(QStringLiteral("AMBIENTE")).setAsString(ambiente);
        q.open();
    }

    // Opened again on the path without a card, because enviou may have changed and the open row
    // keeps the old values.
    void abreParteYB(const QString& enviou, const QString& cnpj, const QString& perfil)
    {
        parteYB.close();
        parteYB.paramByName(QStringLiteral("ENVIOU_B25C")).setAsString(enviou);
        parteYB.paramByName(QStringLiteral("CNPJ_INTERMED")).setAsString(cnpj);
        parteYB.paramByName(QStringLiteral("ID_PERFIL")).setAsString(perfil);
        parteYB.open();
    }
};

// Grupos is complete only in this source file, while the destructor of GeradorTX2NFe is defined in
// TX2NFe.cpp, where it is merely declared. A deleter defined here lets unique_ptr destroy it
// there; the default deleter would not compile.
void GeradorTX2NFe::ApagaGrupos::operator()(Grupos* grupos) const
{
    delete grupos;
}

GeradorTX2NFe::Grupos& GeradorTX2NFe::grupos()
{
    // Built when a group is first asked for and kept as long as the builder lives.
    if (!g)
        g.reset(new Grupos);
    return *g;
}

void GeradorTX2NFe::adicionarAutorizadosXML(QStringList& lista, qint64 id)
{
    db::Query& q = grupos().autorizaXml;
    FechaGrupoNFe f{q};
    abreGrupoNFe(q, "id_nota", id);
    escreveGruposNFe(lista, q, QStringLiteral("AUTXML"));
}

void GeradorTX2NFe::adicionarTagsItemExportacao(QStringList& lista, qint64 idItem)
{
    db::Query& q = grupos().itemExportacao;
    FechaGrupoNFe f{q};
    abreGrupoNFe(q, "id_item_nota", idItem);
    // Written without markers, so in the builder the call has to fall between "INCLUIRITEM" and
    // "SALVARITEM".
    if (!q.isEmpty())
        escreverTagsTX2(lista, q);
}

void GeradorTX2NFe::adicionarDetalheExportacao(QStringList& lista, qint64 idItem)
{
    Grupos& gr = grupos();
    QString drawback;
    {
        // The number is trimmed, so a blank one counts as none.
        FechaGrupoNFe f{gr.drawback};
        abreGrupoNFe(gr.drawback, "id_item_nota", idItem);
        if (!gr.drawback.isEmpty())
            drawback = gr.drawback.fieldByName(QStringLiteral("NUMERO_DRAWBACK")).asString().trimmed();
    }
    db::Query& q = gr.detExportIndireta;
    FechaGrupoNFe f{q};
    abreGrupoNFe(q, "id_item_nota", idItem);
    // Without indirect export the drawback gets a detExport group of its own; without a drawback
    // either, nothing is written.
    if (q.isEmpty()) {
        if (!drawback.isEmpty())
            lista << QStringLiteral("INCLUIRPARTE=detExport") << QStringLiteral("nDraw_I51=") + drawback
                  << QStringLiteral("SALVARPARTE=detExport");
        return;
    }
    // The drawback is repeated in each group and comes before ExportInd, since it belongs to the
    // outer one. Two rows give two detExport groups with one ExportInd inside each.
    for (q.first(); !q.eof(); q.next()) {
        lista << QStringLiteral("INCLUIRPARTE=detExport");
        if (!drawback.isEmpty())
            lista << QStringLiteral("nDraw_I51=") + drawback;
        lista << QStringLiteral("INCLUIRPARTE=ExportInd");
        escreverTagsTX2(lista, q);
        lista << QStringLiteral("SALVARPARTE=ExportInd") << QStringLiteral("SALVARPARTE=detExport");
    }
}

// Must run after the header lines are in lista, since the indicator is read from there and not
// from the database. Card rows win; without any, the invoice's own payment form is used. Each path
// checks the codes before adding its first YA line, so an abort leaves lista without payment
// groups.
void GeradorTX2NFe::adicionarPagamentoCartao(QStringList& lista, qint64 id, const ParametrosTX2NFe& p)
{
    Grupos& gr = grupos();

    // The intermediary indicator the header wrote.
    const qsizetype linha = linhaIntermediador(lista);
    QString enviou = linha >= 0 && lista[linha].section(u'=', 1).trimmed() == u"1" ? QStringLiteral("1") : QStringLiteral("0");

    // The environment: the window's label, else the manager's NFC-e status, else production.
    QString ambiente = p.ambienteStatusNFCe ? p.ambienteStatusNFCe().trimmed().left(1).toUpper()
                                            : p.ambiente.trimmed().left(1).toUpper();
    // Covers an empty label and an empty answer from the callback. When the callback is set,
    // p.ambiente is not consulted at all.
    if (ambiente.isEmpty())
        ambiente = QStringLiteral("P");

    // These values stand when the invoice is not found: model 55, no company, no intermediary,
    // treated as outgoing.
    QString modelo = QStringLiteral("55"), cnpjIntermediador, perfil;
    QVariant empresa;
    bool saida = true;
    {
        FechaGrupoNFe f{gr.dados};
        abreGrupoNFe(gr.dados, "id_nota", id);
        if (!gr.dados.isEmpty()) {
            modelo = gr.dados.fieldByName(QStringLiteral("MODELO")).asString();
            empresa = gr.dados.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
            saida = gr.dados.fieldByName(QStringLiteral("TIPO_DOCUMENTO")).asInteger() == 1;
            cnpjIntermediador = gr.dados.fieldByName(QStringLiteral("CNPJ_INTERMEDIADOR")).asString();
            perfil = gr.dados.fieldByName(QStringLiteral("IDENTIFICACAO_PERFIL")).asString();
        }
    }
    const QDateTime dataNota = gr.dataNota(modelo, empresa, ambiente);
    const QDate hoje = QDate::currentDate();
    // In force from the day itself. An unknown date counts as not in force here, whereas
    // verificaCodigos lets the codes through when the date is unknown.
    const bool notaEmVigor = dataNota.isValid() && hoje >= dataNota.date();

    // A payment code the note brings, used before the note is in force: the NF-e goes back
    // to typing and nothing is sent.
    auto verificaCodigos = [&](db::Query& q) {
        // With code "17" and a start on 1 April, a run on 31 March warns and aborts, while one on
        // 1 April passes the row.
        for (q.first(); !q.eof(); q.next()) {
            if (!codigoPagamentoNovo(q.fieldByName(QStringLiteral("TPAG_YA02")).asString()) || !dataNota.isValid()
                || hoje >= dataNota.date())
                continue;
            if (alerta)
                alerta(QStringLiteral("Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos a partir do dia ")
                       + dataNota.date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" para o ambiente de ") + ambiente
                       + u'.');
            // The block commits by itself, so situacao = 'D' stands whatever is undone after the
            // abort. The commit also covers other changes pending in the same session.
            db::mainConnection().execute(
                QStringLiteral("BEGIN UPDATE korva_nfe.nota_fiscal SET situacao = 'D' WHERE id_nota_fiscal = :1; COMMIT; END;"), {id});
            db::abort();
        }
    };

    db::Query& cartao = gr.cartao;
    FechaGrupoNFe fc{cartao};
    Grupos::parametrosPagamento(cartao, id, enviou, cnpjIntermediador, empresa, modelo, ambiente);
    verificaCodigos(cartao);
    FechaGrupoNFe fyb{gr.parteYB};
    gr.abreParteYB(enviou, cnpjIntermediador, perfil);

    if (!cartao.isEmpty()) {
        escreveGruposNFe(lista, cartao, QStringLiteral("YA"));
        if (enviou == u"1" && saida && notaEmVigor && !gr.parteYB.isEmpty())
            escreveGruposNFe(lista, gr.parteYB, QStringLiteral("YB"));
        return;
    }

    // No card: the intermediary indicator goes only once its note is in force.
    const QDateTime dataIntermediador = gr.dataNota(modelo, empresa, ambiente);
    // No date, a date up to 1 January 2021 or one still ahead counts as not in force. Date and
    // time are compared, so a start at 08:00 does not count at 07:59.
    const bool intermediadorVigente = dataIntermediador.isValid() && dataIntermediador.date() > QDate(2021, 1, 1)
                                      && dataIntermediador <= DataHoraServidor();
    if (!intermediadorVigente) {
        // Line and flag go together: with the header line gone, enviou drops to "0" so that the
        // queries opened next leave the intermediary out and no YB group follows.
        const qsizetype l = linhaIntermediador(lista);
        if (l >= 0)
            lista.removeAt(l);
        enviou = QStringLiteral("0");
    }
    db::Query& pagamento = gr.pagamento;
    FechaGrupoNFe fp{pagamento};
    Grupos::parametrosPagamento(pagamento, id, enviou, cnpjIntermediador, empresa, modelo, ambiente);
    verificaCodigos(pagamento);
    gr.abreParteYB(enviou, cnpjIntermediador, perfil);
    escreveGruposNFe(lista, pagamento, QStringLiteral("YA"));
    // Unlike the card path this needs no date test: enviou is still "1" here only when
    // intermediadorVigente was true.
    if (enviou == u"1" && saida && !gr.parteYB.isEmpty())
        escreveGruposNFe(lista, gr.parteYB, QStringLiteral("YB"));
}

} // namespace edoc
