/*
 * Gathers the boxes and slaughter records behind the orders of a load, writes them as XML, stores
 * that text and sends it to the Safe Trace service. EnviaRomaneioSafeTrace drives the work order
 * by order: the data are built, stored through GravaXMLSafeTrace and then read back by
 * EnviaXMLSafeTrace, so what goes out is the stored text and not the object in memory. The reading
 * back happens in a separate session, which sees only what the shared connection has committed.
 * The outcome ends in the status of the load's row, and a failure also leaves a notification
 * before the error goes on to the caller.
 */
#include "connectors/U_IntegracaoSafeTrace.h"

#include "shell/instalacao/Instalacao.h"
#include "shell/U_Datamodule_Library.h"
#include "platform/text/Format.h"

#include "connectors/BibliotecaSafeTrace.h"
#include "connectors/U_IntegracaoMonitoramento.h"

#include "shell/U_KORVA.h"

#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>

#include <sstream>

using namespace Qt::StringLiterals;
using platform::db::Query;
using namespace WSIntegracaoSafeTrace;

namespace U_IntegracaoSafeTrace {

// ---------------------------------------------------------------- XML writer

namespace {

// pugixml takes char text as UTF-8, which is the encoding toStdString gives.
std::string utf8(const QString& s)
{
    return s.toStdString();
}

// An empty text leaves the element empty ("<a/>").
void defineTexto(pugi::xml_node elemento, const std::string& texto)
{
    // Setting even an empty string would give the element a text child, and it would then print as
    // an opening and a closing tag.
    if (!texto.empty())
        elemento.text().set(texto.c_str());
}

// Tells which lists are written out item by item. Class and field must both match, so a list field
// outside these three pairs goes out as an empty element whatever it holds.
bool expandeLista(const std::string& classe, const std::string& campo)
{
    return (classe == "romaneio" && campo == "pedidos") || (classe == "pedido" && (campo == "entradas" || campo == "caixas"));
}

} // namespace

// Appends one element named after the object's class and, in the order of allFields, one child per
// field. Objects and expanded lists call it again, so a load nests as romaneio, pedidos, pedido,
// caixas, caixa.
void SerializaObjetoXML(pugi::xml_node Parent, const platform::soap::TRemotable& Obj)
{
    using platform::soap::Kind;
    const platform::soap::ClassInfo& info = Obj.classInfo();
    pugi::xml_node elemento = Parent.append_child(info.name);
    for (const platform::soap::Field* campo : info.allFields()) {
        // The child is created before its value is looked at, so a null object or an empty text
        // still leaves its element in place.
        pugi::xml_node filho = elemento.append_child(campo->name);
        const platform::soap::ValueType* tipo = campo->type;
        const void* valor = campo->get(Obj);
        // A type with an inner type is a wrapper around the real value. Pointer and type have to
        // move inwards together, because the casts in the switch read the memory exactly as the
        // kind says.
        if (tipo->inner) {
            // The writer ignores the specified flag: an unassigned list is an empty list.
            valor = tipo->optValue(valor);
            tipo = tipo->inner;
        }
        switch (tipo->kind) {
        case Kind::String:
            defineTexto(filho, utf8(*static_cast<const QString*>(valor)));
            break;
        case Kind::Integer:
            filho.text().set(std::to_string(*static_cast<const int*>(valor)).c_str());
            break;
        case Kind::Int64:
            filho.text().set(std::to_string(*static_cast<const qint64*>(valor)).c_str());
            break;
        case Kind::Object:
            if (const platform::soap::TRemotable* o = tipo->objGet(valor)) {
                // An object writes itself under its class name, so the placeholder named after the
                // field goes first. The placeholder was the last child, which keeps the field
                // order; a null object leaves it as an empty element.
                elemento.remove_child(filho);
                SerializaObjetoXML(elemento, *o);
            }
            break;
        case Kind::Array:
            // The items go inside the field's element, each under its own class name, and null
            // items are skipped.
            if (expandeLista(info.name, campo->name))
                for (size_t i = 0; i < tipo->arrSize(valor); ++i)
                    if (const platform::soap::TRemotable* o = tipo->item->objGet(tipo->arrAt(valor, i)))
                        SerializaObjetoXML(filho, *o);
            break;
        // A kind without a case here keeps its empty element instead of disappearing from the XML.
        default:
            break;
        }
    }
}

// Builds the text inside an Envelope and a Body, saves that full form when a usable Path is given,
// and returns a shorter form without the wrapper. File and result therefore differ on purpose of
// the code below: only the returned text is cut.
QString GeraXMLRomaneio(const platform::soap::TRemotable& Obj, const QString& Path)
{
    pugi::xml_document doc;
    pugi::xml_node env = doc.append_child("Envelope");
    SerializaObjetoXML(env.append_child("Body"), Obj);
    std::ostringstream raiz;
    // Raw format puts no line breaks or indentation between the tags. The cutting at the end of
    // this method looks for adjacent tags such as "<Envelope><Body>" and would find nothing in
    // indented output. Printing a node writes no XML declaration, hence the one added by hand.
    env.print(raiz, "", pugi::format_raw);
    const QString documento = u"<?xml version=\"1.0\"?>\n"_s + QString::fromStdString(raiz.str()) + u"\n"_s;

    if (!Path.isEmpty()) {
        const QFileInfo fi(Path);
        const bool pasta = fi.isDir();
        // Path may be a folder, which gets a file of fixed name, or a file whose folder exists.
        // With neither, nothing is saved and no error is raised; only a file that cannot be opened
        // throws. An existing file is replaced.
        if (pasta || QFileInfo(fi.absolutePath()).isDir()) {
            const QString destino = pasta ? QDir(Path).filePath(u"XMLEnvioSafeTrace.xml"_s) : Path;
            QFile f(destino);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw platform::db::Error(u"Não foi possível gravar o arquivo %1."_s.arg(destino));
            f.write(documento.toUtf8());
        }
    }

    // The longer pieces come first: were "<Envelope><Body>" removed before them, the pieces with
    // the romaneio tags would no longer match. A load thus keeps only what was inside romaneio,
    // beginning with the declaration and its fields, while a single order keeps its pedido element
    // as root.
    QString texto = documento;
    for (const QString& trecho : {u"<Envelope><Body><romaneio>"_s, u"</romaneio></Body></Envelope>"_s,
                                  u"<Envelope><Body>"_s, u"</Body></Envelope>"_s}) {
        const qsizetype i = texto.indexOf(trecho);
        if (i >= 0)
            texto.remove(i, trecho.size());
    }
    return texto;
}

// ---------------------------------------------------------------- data gathering

namespace {

// Dates the database keeps in the plant's local time, converted before they are marked UTC.
QString dataHoraUtc(const platform::db::Field& f)
{
    // A null date gives an empty text. As an example, 22:30 in a plant at UTC-3 goes out as
    // 01:30:00 UTC of the following day.
    return f.isNull() ? QString() : f.asDateTime().toUTC().toString(u"yyyy-MM-dd HH:mm:ss"_s) + u" UTC"_s;
}

QString dataUtc(const platform::db::Field& f)
{
    // The conversion comes before the time is cut off, so the day itself can move: 22:30 at UTC-3
    // gives the next day, while a date kept as midnight there is 03:00 UTC and stays on its day.
    return f.isNull() ? QString() : f.asDateTime().toUTC().toString(u"yyyy-MM-dd"_s) + u" UTC"_s;
}

// Weights: "," between thousands and "." before three decimals, however large.
QString peso(const platform::db::Field& f)
{
    if (f.isNull())
        return QString();
    // Working in whole thousandths rounds once and keeps the result free of any locale. 1234.5
    // becomes 1234500, split into 1234 and 500, and ends as "1,234.500".
    const qint64 milesimos = qRound64(f.asFloat() * 1000.0);
    const qint64 absoluto = milesimos < 0 ? -milesimos : milesimos;
    QString inteiro = QString::number(absoluto / 1000);
    // Separators go in from the right, so the positions still to come on the left do not shift:
    // "1234567" becomes "1234,567" and then "1,234,567".
    for (qsizetype i = inteiro.size() - 3; i > 0; i -= 3)
        inteiro.insert(i, u',');
    // The sign is taken from the rounded thousandths. So -0.25 gives "-0.250" although its whole
    // part is 0, and -0.0001 rounds to "0.000" without a minus.
    return (milesimos < 0 ? u"-"_s : QString()) + inteiro + u"."_s + u"%1"_s.arg(absoluto % 1000, 3, 10, QChar(u'0'));
}

QString texto(const platform::db::Field& f)
{
    if (f.isNull())
        return QString();
    // Whole numbers go through qint64 so that an id read as floating point comes out as plain
    // digits, 1234567 and not a form with decimals or an exponent. A value such as 12.5 and all
    // other kinds keep the field's own text. Going through a double is exact up to 2 to the power
    // of 53.
    if (f.kind() == platform::db::FieldKind::Integer
        || (f.kind() == platform::db::FieldKind::Float && f.asFloat() == double(qint64(f.asFloat()))))
        return QString::number(qint64(f.asFloat()));
    return f.asString();
}

// The digits of a tax number or code, as the service takes them; anything else stops the
// gathering.
QString digitos(const platform::db::Field& f, const char* nome)
{
    const QString s = f.asString().trimmed();
    // Eighteen digits is the longest length that fits a qint64 whatever the digits are, so
    // inteiro64 cannot overflow. Empty text, signs, dots and slashes are refused, which is why the
    // statements strip tax numbers with SO_NUMERO first.
    bool ok = !s.isEmpty() && s.size() <= 18;
    for (QChar c : s)
        ok = ok && c.isDigit();
    if (!ok)
        throw platform::db::Error(u"'%1' não é um valor inteiro válido (%2)."_s.arg(s, QString::fromLatin1(nome)));
    // The text is returned as it stands, so leading zeros of a tax number survive.
    return s;
}

qint64 inteiro64(const platform::db::Field& f, const char* nome)
{
    // As a number the value loses its leading zeros: "0012" gives 12. Text that is not all digits
    // throws in digitos before any conversion.
    return digitos(f, nome).toLongLong();
}

// The part of the entries statement for one kind of deboning. Part A: the box's production
// table deboned the quarters itself. Part B: the same, with the slaughter side read from the
// plant of the database link `link` (its suffix "@LINK"). Part C: it deboned an intermediate
// batch, itself deboned from the quarters by another production table.
QString parteEntradas(bool intermediario, const QString& tabelas, const QString& link = QString())
{
    // In part C the table id, the deboning date and the deboning batch come from the earlier
    // deboning, the one that took the quarters, and not from the table that made the box. The
    // column NUMERO_PEDIDO carries this production-table id.
    const QString tp = intermediario ? u"OPCMENOR.ID_TABELA_PCP"_s : u"TP.ID_TABELA_PCP"_s;
    const QString pd = intermediario ? u"PDCMENOR"_s : u"PD"_s;
    // a table of the slaughter side, through the link when there is one
    const auto abate = [&](const char* tabela) { return QString::fromLatin1(tabela) + link; };
    // All nine markers are filled by a single arg call, so a "%" inside an inserted piece is not
    // taken for another marker. The MAX subqueries bring invoice, GTA and protein kind down to one
    // value per purchase order; as plain joins they would multiply the rows. A property without
    // its own CNPJ goes out with the name and tax number of the linked entity.
    QString sql =
        u"SELECT 1 CODIGO_ARQUIVO, %1 NUMERO_PEDIDO, LA.DATA DATA_ABATE, LA.SEQUENCIA LOTE_ABATE,"
        " RA.SEQUENCIA_ABATE SEQUENCIAL_ABATE_LOTE, RA.SEXO, Q.BANDA, RA.NUMERO_DENTES QTDE_DENTES,"
        " QC.DESCRICAO ACABAMENTO, CASE WHEN Q.BANDA = 1 THEN CP.PESO1 ELSE CP.PESO2 END PESO_CARCACA_QUENTE,"
        " %2.DATA_MOVIMENTO DATA_DESOSSA, %2.ID_PESAGEM_DESOSSA LOTE_DESOSSA, F.DESCRICAO NOME_QUARTO,"
        " E.SIF SIF_FRIGORIFICO, E.RAZAO_SOCIAL RAZAO_SOCIAL_FRIGORIFICO, KORVA.SO_NUMERO(E.CGC) CNPJ_FRIGORIFICO,"
        " E.UF UF_FRIGORIFICO, E.CIDADE MUNICIPIO_FRIGORIFICO, PRR.DESCRICAO NOME_PROPRIEDADE,"
        " CASE WHEN PRR.CNPJ_PROPRIEDADE IS NULL THEN ET.NOME ELSE PRR.DESCRICAO END RAZAO_SOCIAL_PROPRIEDADE,"
        " KORVA.SO_NUMERO(NVL(PRR.CNPJ_PROPRIEDADE, ET.CPF_CNPJ)) CNPJ_PROPRIEDADE, CD.UF UF_PROPRIEDADE,"
        " PRR.NIRF NIRF_PROPRIEDADE, CD.DESCRICAO MUNICIPIO_PROPRIEDADE, CD.LATITUDE LATITUDE_PROPRIEDADE,"
        " CD.LONGITUDE LONGITUDE_PROPRIEDADE, PRR.NUMERO_CAR CAR, PRR.ID_PROPRIEDADE_RURAL CODIGO_PROPRIEDADE,"
        " (SELECT MAX(NFP.NUMERO_NOTA_FISCAL_PRODUTOR) FROM %4 NFP"
        "    JOIN %5 RG ON RG.ID_RECEBIMENTO_GADO = NFP.ID_RECEBIMENTO_GADO"
        "   WHERE RG.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO) NF_PROPRIEDADE,"
        " (SELECT MAX(G.NUMERO_GTA) FROM %6 G"
        "    JOIN %5 RG ON RG.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO"
        "   WHERE RG.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO) GTA,"
        " %3 SIF_DESOSSA,"
        " (SELECT MAX(GE.DESCRICAO) FROM %7 IRG"
        "    JOIN %5 RG ON RG.ID_RECEBIMENTO_GADO = IRG.ID_RECEBIMENTO_GADO"
        "    JOIN %8 EG ON EG.ID_ESPECIE_GADO = IRG.ID_ESPECIE_GADO"
        "    JOIN %9 GE ON GE.ID_GRUPO_ESPECIE = EG.ID_GRUPO_ESPECIE"
        "   WHERE RG.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO) TIPO_PROTEINA"
        "  FROM KORVA_PCP.TABELA_PCP TP"
        "  JOIN KORVA_PCP.FAMILIA F ON F.ID_FAMILIA = TP.ID_FAMILIA"
        "  JOIN KORVA_PCP.ORDEM_PRODUCAO OP ON OP.ID_TABELA_PCP = TP.ID_TABELA_PCP"
        "  JOIN KORVA_PEC.PESAGEM_DESOSSA PD ON PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO"_s
            .arg(tp, pd,
                 intermediario ? u"(SELECT MAX(LS.CODIGO_SIF) FROM KORVA_PCP.LOTE_ENTRADA LS"
                                 " WHERE LS.ID_TABELA_PCP = TP.ID_TABELA_PCP)"_s
                               : u"LE.CODIGO_SIF"_s,
                 abate("KORVA_PEC.NOTA_FISCAL_PRODUTOR"), abate("KORVA_PEC.RECEBIMENTO_GADO"), abate("KORVA_PEC.GTA"),
                 abate("KORVA_PEC.ITEM_RECEBIMENTO_GADO"), abate("KORVA_PEC.ESPECIE_GADO"),
                 abate("KORVA_PEC.GRUPO_ESPECIE"));
    // Both branches must end with the alias LE standing for the batch of quarters, because the
    // joins after them start from it. In part C the path is PD, its input batch LCMENOR, the table
    // that made that batch, its deboning PDCMENOR, and only then LE. In the other parts PD takes
    // the quarters directly.
    if (intermediario)
        sql += u"  JOIN KORVA_PCP.LOTE_ENTRADA LCMENOR ON LCMENOR.ID_LOTE_ENTRADA = PD.ID_LOTE_ENTRADA"
               "  JOIN KORVA_VEN.PRODUTO PRCMENOR ON PRCMENOR.SEQUENCIAL_PRODUTO = LCMENOR.SEQUENCIAL_PRODUTO"
               "  JOIN KORVA_PCP.ORDEM_PRODUCAO OPCMENOR ON OPCMENOR.ID_TABELA_PCP = LCMENOR.ID_TABELA_PCP"
               "  JOIN KORVA_PEC.PESAGEM_DESOSSA PDCMENOR ON PDCMENOR.ID_ORDEM_PRODUCAO = OPCMENOR.ID_ORDEM_PRODUCAO"
               "  JOIN KORVA_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = PDCMENOR.ID_LOTE_ENTRADA"_s;
    else
        sql += u"  JOIN KORVA_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = PD.ID_LOTE_ENTRADA"_s;
    // Only tables named through abate follow the link: with the suffix "@X" the name becomes
    // KORVA_PEC.REGISTRO_ABATE@X. QUARTEIO and the production tables are read locally in each
    // part, so the ids in the local QUARTEIO are matched against the other plant's slaughter
    // records.
    sql += u"  JOIN KORVA_PCP.QUARTEIO Q ON Q.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA"_s
           + u"  JOIN %1 RA ON RA.ID_REGISTRO_ABATE = Q.ID_REGISTRO_ABATE"_s.arg(abate("KORVA_PEC.REGISTRO_ABATE"))
           + u"  JOIN %1 CP ON CP.ID_CARCACA_PESAGEM = RA.ID_CARCACA_PESAGEM"_s.arg(abate("KORVA_PEC.CARCACA_PESAGEM"))
           + u"  JOIN %1 QC ON QC.ID_QUALIDADE_CARCACA = CP.ID_QUALIDADE_CARCACA"_s.arg(abate("KORVA_PEC.QUALIDADE_CARCACA"))
           + u"  JOIN %1 LA ON LA.ID_LOTE_ABATE = RA.ID_LOTE_ABATE"_s.arg(abate("KORVA_PEC.LOTE_ABATE"))
           + u"  JOIN %1 OC ON OC.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO"_s.arg(abate("KORVA_PEC.ORDEM_COMPRA_GADO"))
           + u"  JOIN %1 PRR ON PRR.ID_PROPRIEDADE_RURAL = OC.ID_PROPRIEDADE_RURAL"_s.arg(abate("KORVA_PEC.PROPRIEDADE_RURAL"));
    // The owner differs by part: part C takes the one named on the purchase order, the others the
    // entity of the property. The joins differ too: a property whose CEP or town is not found
    // drops out of part C, but stays in the others with empty town columns.
    if (intermediario)
        sql += u"  JOIN KORVA_VEN.ENTIDADE ET ON ET.ID_ENTIDADE = OC.ID_ENTIDADE_PROPRIETARIO"
               "  JOIN KORVA_FIN.CEP CEP ON CEP.CEP = PRR.CEP"
               "  JOIN KORVA_FIN.CIDADE CD ON CD.CODIGO_CIDADE = CEP.CODIGO_CIDADE"_s;
    else
        sql += u"  JOIN %1 ET ON ET.ID_ENTIDADE = PRR.ID_ENTIDADE"_s.arg(abate("KORVA_VEN.ENTIDADE"))
               + u"  LEFT JOIN %1 CEP ON CEP.CEP = PRR.CEP"_s.arg(abate("KORVA_FIN.CEP"))
               + u"  LEFT JOIN %1 CD ON CD.CODIGO_CIDADE = CEP.CODIGO_CIDADE"_s.arg(abate("KORVA_FIN.CIDADE"));
    sql += u"  JOIN %1 E ON E.CODIGO_EMPRESA = RA.CODIGO_EMPRESA"_s.arg(abate("KORVA_FIS.EMPRESA"));
    // The null test limits part C to weighings that are not tied to a slaughter record. The table
    // ids are placed in the text of the IN list, so the caller must pass at least one, separated
    // by commas.
    if (intermediario)
        sql += u" WHERE PD.ID_REGISTRO_ABATE IS NULL AND TP.ID_TABELA_PCP IN ("_s + tabelas + u")"_s;
    else
        sql += u" WHERE TP.ID_TABELA_PCP IN ("_s + tabelas + u")"_s;
    return sql;
}

// The database link of the plant that slaughtered the raw material of the order's boxes,
// received from it: the link of the unit of the company the reception came from, reached by a
// two-stage deboning (box, its table's deboning of an intermediate batch, that batch's
// table's deboning of the received batch) or a one-stage one (box, its table's deboning of the
// received quarters).
const QString sqlLinkBanco =
    u"SELECT DISTINCT U.DBLINK"
    "  FROM KORVA.UNIDADE U"
    " WHERE U.DBLINK IS NOT NULL"
    "   AND U.CODIGO_EMPRESA IN ("
    "       SELECT CR.CODIGO_EMPRESA_ORIGEM"
    "         FROM KORVA_VEN.ITEM_PEDIDO IP"
    "         JOIN KORVA_VEN.ITEM_PEDIDO_LOTE IPL ON IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO"
    "         JOIN KORVA_PCP.LOTE_ENTRADA LC ON LC.ID_ITEM_PEDIDO_LOTE = IPL.ID_ITEM_PEDIDO_LOTE"
    "         JOIN KORVA_PCP.TABELA_PCP TP ON TP.ID_TABELA_PCP = LC.ID_TABELA_PCP"
    "         JOIN KORVA_PCP.ORDEM_PRODUCAO OP ON OP.ID_TABELA_PCP = TP.ID_TABELA_PCP"
    "         JOIN KORVA_PEC.PESAGEM_DESOSSA PD ON PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO"
    "         JOIN KORVA_PCP.LOTE_ENTRADA LCMENOR ON LCMENOR.ID_LOTE_ENTRADA = PD.ID_LOTE_ENTRADA"
    "         JOIN KORVA_PCP.TABELA_PCP TPCMENOR ON TPCMENOR.ID_TABELA_PCP = LCMENOR.ID_TABELA_PCP"
    "         JOIN KORVA_PCP.ORDEM_PRODUCAO OPCMENOR ON OPCMENOR.ID_TABELA_PCP = TPCMENOR.ID_TABELA_PCP"
    "         JOIN KORVA_PEC.PESAGEM_DESOSSA PDCMENOR ON PDCMENOR.ID_ORDEM_PRODUCAO = OPCMENOR.ID_ORDEM_PRODUCAO"
    "         JOIN KORVA_PCP.LOTE_ENTRADA LMP ON LMP.ID_LOTE_ENTRADA = PDCMENOR.ID_LOTE_ENTRADA"
    "         JOIN KORVA_VEN.CONSISTENCIA_ITEM_RECEPCAO CR ON CR.ID_ITEM_RECEPCAO_PRODUTO = LMP.ID_ITEM_RECEPCAO_PRODUTO"
    "        WHERE IP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND PD.ID_REGISTRO_ABATE IS NULL"
    "       UNION ALL"
    "       SELECT CR.CODIGO_EMPRESA_ORIGEM"
    "         FROM KORVA_VEN.ITEM_PEDIDO IP"
    "         JOIN KORVA_VEN.ITEM_PEDIDO_LOTE IPL ON IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO"
    "         JOIN KORVA_PCP.LOTE_ENTRADA LC ON LC.ID_ITEM_PEDIDO_LOTE = IPL.ID_ITEM_PEDIDO_LOTE"
    "         JOIN KORVA_PCP.TABELA_PCP TP ON TP.ID_TABELA_PCP = LC.ID_TABELA_PCP"
    "         JOIN KORVA_PCP.FAMILIA F ON F.ID_FAMILIA = TP.ID_FAMILIA"
    "         JOIN KORVA_PCP.ORDEM_PRODUCAO OP ON OP.ID_TABELA_PCP = TP.ID_TABELA_PCP"
    "         JOIN KORVA_PEC.PESAGEM_DESOSSA PD ON PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO"
    "         JOIN KORVA_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = PD.ID_LOTE_ENTRADA"
    "         JOIN KORVA_PCP.QUARTEIO Q ON Q.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA"
    "         JOIN KORVA_PEC.REGISTRO_ABATE RA ON RA.ID_REGISTRO_ABATE = Q.ID_REGISTRO_ABATE"
    "         JOIN KORVA_VEN.CONSISTENCIA_ITEM_RECEPCAO CR ON CR.ID_ITEM_RECEPCAO_PRODUTO = LE.ID_ITEM_RECEPCAO_PRODUTO"
    "        WHERE IP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND PD.ID_REGISTRO_ABATE IS NOT NULL)"_s;

// The suffix "@LINK" of the last plant whose slaughter data were read through its database link.
QString g_sufixoLink;

// The orders of the load whose client group takes part (some client with the same head
// office CNPJ has ATIVO_SAFE_TRACE 1) in a company with the integration on.
const QString sqlPedidos =
    u"SELECT PD.SEQUENCIAL_PEDIDO, P.DESTINATARIO_SAFE_TRACE, E.SIF"
    "  FROM KORVA_VEN.PEDIDO PD"
    "  JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = PD.CODIGO_CLIENTE"
    "  JOIN KORVA_VEN.PARAMETROS P ON P.CODIGO_EMPRESA = PD.CODIGO_EMPRESA"
    "  JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA"
    " WHERE NVL(P.INTEGRA_SAFE_TRACE, 0) = 1"
    "   AND EXISTS (SELECT 1 FROM KORVA_FIN.CLIENTE G WHERE NVL(G.CGC_MATRIZ, G.CGC) = NVL(CL.CGC_MATRIZ, CL.CGC)"
    "                  AND NVL(G.ATIVO_SAFE_TRACE, 0) = 1)"
    "   AND PD.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"
    "   AND (:SEQUENCIAL_PEDIDO = 0 OR PD.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)"
    " ORDER BY PD.SEQUENCIAL_PEDIDO"_s;

// One slaughter record of an order from a row of the entries' statement; the order takes the
// row's protein kind.
std::unique_ptr<entrada> entradaDaLinha(Query& entradas, pedido& p)
{
    auto e = [&](const char* nome) -> platform::db::Field& { return entradas.fieldByName(QString::fromLatin1(nome)); };
    auto en = std::make_unique<entrada>();
    // Marks the record kind: entries carry 1, and GeraDadosSafeTrace gives boxes 2.
    en->codigoArquivo = 1;
    en->numeroPedido = texto(e("NUMERO_PEDIDO"));
    en->dataAbate = dataHoraUtc(e("DATA_ABATE"));
    en->loteAbate = texto(e("LOTE_ABATE"));
    en->sequencialAbateLote = texto(e("SEQUENCIAL_ABATE_LOTE"));
    en->sexo = e("SEXO").asString();
    en->idBanda = texto(e("BANDA"));
    en->qtdeDentes = int(e("QTDE_DENTES").asInteger());
    en->acabamento = e("ACABAMENTO").asString();
    en->pesoCarcacaQuente = peso(e("PESO_CARCACA_QUENTE"));
    en->dataDesossa = dataHoraUtc(e("DATA_DESOSSA"));
    en->loteDesossa = texto(e("LOTE_DESOSSA"));
    en->nomeQuarto = e("NOME_QUARTO").asString();
    en->sifFrigorifico = e("SIF_FRIGORIFICO").asString();
    en->razaosocialFrigorifico = e("RAZAO_SOCIAL_FRIGORIFICO").asString();
    // Both tax numbers in this record must be pure digits. A slaughterhouse or property without
    // one throws here, and with it ends the gathering of the whole load.
    en->cnpjFrigorifico = digitos(e("CNPJ_FRIGORIFICO"), "cnpjFrigorifico");
    en->ufFrigorifico = e("UF_FRIGORIFICO").asString();
    en->municipioFrigorifico = e("MUNICIPIO_FRIGORIFICO").asString();
    en->nomePropriedade = e("NOME_PROPRIEDADE").asString();
    en->razaoSocialPropriedade = e("RAZAO_SOCIAL_PROPRIEDADE").asString();
    en->cnpjPropriedade = digitos(e("CNPJ_PROPRIEDADE"), "cnpjPropriedade");
    en->ufPropriedade = e("UF_PROPRIEDADE").asString();
    en->nirfPropriedade = e("NIRF_PROPRIEDADE").asString();
    en->municipioPropriedade = e("MUNICIPIO_PROPRIEDADE").asString();
    en->latitudePropriedade = e("LATITUDE_PROPRIEDADE").asString();
    en->longitudePropriedade = e("LONGITUDE_PROPRIEDADE").asString();
    en->CAR = e("CAR").asString();
    en->codPropriedade = texto(e("CODIGO_PROPRIEDADE"));
    en->nfPropriedade = e("NF_PROPRIEDADE").asString();
    en->GTA = e("GTA").asString();
    en->sifDesossa = e("SIF_DESOSSA").asString();
    // Each row overwrites the order's value, so the last row in the statement's order decides.
    p.tipoProteina = e("TIPO_PROTEINA").asString();
    return en;
}

} // namespace

// Builds the orders one after another, each with its boxes first, since the production tables
// found on the boxes select the slaughter entries. SequencialPedido 0 takes in each participating
// order of the load, another value only that one.
void GeraDadosSafeTrace(romaneio& Romaneio, double SequencialRomaneio, double SequencialPedido)
{
    // "S": the plant slaughters (it has slaughter records); "N": it debones raw material
    // received from elsewhere, whose slaughter data come with the received batch.
    Query qtde(u" SELECT COUNT(1)QTDE FROM KORVA_PEC.REGISTRO_ABATE "_s);
    qtde.open();
    // Decided once per call from the whole table: a single slaughter record is enough to make the
    // plant count as slaughtering.
    const bool modoAbate = qtde.fieldByName(u"QTDE"_s).asInteger() > 0;

    Query pedidos(sqlPedidos);
    pedidos.paramByName(u"SEQUENCIAL_ROMANEIO"_s).setAsFloat(SequencialRomaneio);
    pedidos.paramByName(u"SEQUENCIAL_PEDIDO"_s).setAsFloat(SequencialPedido);
    pedidos.open();

    // The joins are inner ones, so an order without an outgoing invoice yields no boxes. The
    // product code prefers the EAN marked '13' for the order's company and falls back on the
    // product's bar code, cut to 13 characters.
    Query caixas(
        u"SELECT LE.ID_LOTE_ENTRADA, LE.ID_TABELA_PCP, LE.ID_ITEM_RECEPCAO_PRODUTO, SUBSTR(PD.SEQUENCIAL_PEDIDO, 1, 10) NUMERO_PEDIDO,"
        "       SUBSTR(NVL((SELECT MAX(EAN.EAN) FROM KORVA_VEN.PRODUTO_EAN EAN"
        "                    WHERE EAN.SEQUENCIAL_PRODUTO = PR.SEQUENCIAL_PRODUTO AND EAN.CODIGO_EMPRESA = PD.CODIGO_EMPRESA"
        "                      AND EAN.PADRAO = '13'), PR.CODIGO_BARRA), 1, 13) CODIGO_PRODUTO,"
        "       SUBSTR(PR.DESCRICAO, 1, 25) NOME_PRODUTO, IPL.PESO PESO_LIQUIDO_PRODUTO,"
        "       SUBSTR(LE.NUMERO_CAIXA, 1, 15) ID_CAIXA, LE.DATA_PRODUCAO DATA_DESOSSA, LE.DATA_ABATE,"
        "       LE.CODIGO_SIF, NS.NOTA_SAIDA NUMERO_NOTA, LE.ID_PALLET_EXPEDICAO PALETE,"
        "       KORVA.SO_NUMERO(CL.CGC) CNPJ_DESTINO"
        "  FROM KORVA_PCP.LOTE_ENTRADA LE"
        "  JOIN KORVA_VEN.ITEM_PEDIDO_LOTE IPL ON IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE"
        "  JOIN KORVA_VEN.ITEM_PEDIDO IP ON IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO"
        "  JOIN KORVA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO"
        "  JOIN KORVA_VEN.PEDIDO PD ON PD.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO"
        "  JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = PD.CODIGO_CLIENTE"
        "  JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = PD.SEQUENCIAL_PEDIDO"
        " WHERE PD.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"
        "   AND EXISTS (SELECT 1 FROM KORVA_FIN.CLIENTE G WHERE NVL(G.CGC_MATRIZ, G.CGC) = NVL(CL.CGC_MATRIZ, CL.CGC)"
        "                  AND NVL(G.ATIVO_SAFE_TRACE, 0) = 1)"
        " ORDER BY LE.ID_LOTE_ENTRADA, NS.SEQUENCIAL_NOTA_SAIDA"_s);

    // The slaughter date and plant of a box's raw material: the production order's, else
    // those of the received batch.
    Query materiaPrima(
        u"SELECT NVL(LE.DATA_ABATE, OP.DATA_ABATE) INT_MATERIA_PRIMA, OP.SIF"
        "  FROM KORVA_PCP.ORDEM_PRODUCAO OP"
        "  JOIN KORVA_PCP.TABELA_PCP TP ON TP.ID_TABELA_PCP = OP.ID_TABELA_PCP"
        "  JOIN KORVA_PCP.LOTE_ENTRADA LE ON LE.ID_TABELA_PCP = TP.ID_TABELA_PCP"
        " WHERE LE.ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA AND LE.ID_ITEM_RECEPCAO_PRODUTO IS NULL"
        " ORDER BY OP.ID_ORDEM_PRODUCAO"_s);
    // Used for boxes with a reception item, while materiaPrima excludes them. Both return the same
    // two column names, so the loop can read either through one pointer.
    Query materiaRecebida(
        u"SELECT NVL(LE.DATA_ABATE, IRP.DATA_ABATE) INT_MATERIA_PRIMA, IRP.SIF"
        "  FROM KORVA_PCP.LOTE_ENTRADA LE"
        "  JOIN KORVA_VEN.ITEM_RECEPCAO_PRODUTO IRP ON IRP.ID_ITEM_RECEPCAO_PRODUTO = LE.ID_ITEM_RECEPCAO_PRODUTO"
        " WHERE LE.ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA"_s);

    ArrayOfPedido lista;
    for (; !pedidos.eof(); pedidos.next()) {
        auto p = std::make_unique<pedido>();
        p->numeroPedido = texto(pedidos.fieldByName(u"SEQUENCIAL_PEDIDO"_s));
        p->sifFrigorifico = pedidos.fieldByName(u"SIF"_s).asString();
        p->emailRetorno = pedidos.fieldByName(u"DESTINATARIO_SAFE_TRACE"_s).asString();
        p->siglaWebService = u"SAFETRACE"_s;

        // One query object serves all the orders, so it is closed and given the next key before it
        // is opened again.
        caixas.close();
        caixas.paramByName(u"SEQUENCIAL_PEDIDO"_s).setAsFloat(pedidos.fieldByName(u"SEQUENCIAL_PEDIDO"_s).asFloat());
        caixas.open();
        ArrayOfCaixa listaCaixas;
        QStringList tabelas;
        for (; !caixas.eof(); caixas.next()) {
            auto c = [&](const char* nome) -> platform::db::Field& { return caixas.fieldByName(QString::fromLatin1(nome)); };
            auto cx = std::make_unique<caixa>();
            cx->codigoArquivo = 2;
            cx->numeroPedido = c("NUMERO_PEDIDO").asString();
            // The code travels as a number, so leading zeros of a bar code are lost, and a product
            // with no numeric code stops the gathering.
            cx->codigoProduto = inteiro64(c("CODIGO_PRODUTO"), "codigoProduto");
            cx->nomeProduto = c("NOME_PRODUTO").asString();
            cx->pesoLiquidoProduto = peso(c("PESO_LIQUIDO_PRODUTO"));
            cx->idCaixa = c("ID_CAIXA").asString();
            cx->dataDesossa = dataHoraUtc(c("DATA_DESOSSA"));
            // Created for each box, so the field is never null, even when no raw material row is
            // found and its date stays unset.
            cx->loteDesossa = std::make_unique<loteDesossa>();
            // A slaughtering plant has the slaughter date and SIF on the box's own batch. A
            // deboning plant has to look them up, by the reception item when the box has one and
            // otherwise by the production order.
            if (modoAbate) {
                cx->loteDesossa->inter = dataUtc(c("DATA_ABATE"));
                cx->sifFrigorifico = c("CODIGO_SIF").asString();
            } else {
                Query* origem = &materiaPrima;
                if (!c("ID_ITEM_RECEPCAO_PRODUTO").isNull())
                    origem = &materiaRecebida;
                origem->close();
                origem->paramByName(u"ID_LOTE_ENTRADA"_s).setAsFloat(c("ID_LOTE_ENTRADA").asFloat());
                origem->open();
                // Only the first row counts; for materiaPrima that is the production order with
                // the lowest id. Without a row the box goes out with no slaughter date and no SIF,
                // and no error is raised.
                if (!origem->eof()) {
                    cx->loteDesossa->inter = dataUtc(origem->fieldByName(u"INT_MATERIA_PRIMA"_s));
                    cx->sifFrigorifico = origem->fieldByName(u"SIF"_s).asString();
                }
            }
            cx->numeroNota = texto(c("NUMERO_NOTA"));
            cx->palete = c("PALETE").asString();
            cx->cnpjDestino = digitos(c("CNPJ_DESTINO"), "cnpjDestino");
            // One id is added per box row, so ids repeat; boxes from tables 12, 12 and 15 give
            // "12,12,15", and repeats do not change what an IN list selects. A box without a table
            // adds nothing.
            if (!c("ID_TABELA_PCP").isNull())
                tabelas << QString::number(c("ID_TABELA_PCP").asInteger());
            listaCaixas.push_back(std::move(cx));
        }

        ArrayOfEntrada listaEntradas;
        // Without table ids the IN list would be empty, which is not valid SQL. Such an order
        // keeps an empty list of entries.
        if (!listaCaixas.empty() && !tabelas.isEmpty()) {
            Query links(sqlLinkBanco);
            links.paramByName(u"SEQUENCIAL_PEDIDO"_s).setAsFloat(pedidos.fieldByName(u"SEQUENCIAL_PEDIDO"_s).asFloat());
            links.open();
            QString sufixo;
            // Only the first link returned is used, and the part that reads the other plant is
            // added only when there is one.
            if (!links.eof()) {
                const QString link = links.fieldByName(u"DBLINK"_s).asString().trimmed();
                LigaBancoDoLink(link);
                // The global keeps its value from one order to the next. The statement below is
                // therefore built from the local sufixo, so an order without a link does not pick
                // up the link of the order before it.
                g_sufixoLink = u"@"_s + link;
                sufixo = g_sufixoLink;
            }
            // The production-table ids come from the database as numbers.
            const QString lista = tabelas.join(u","_s);
            // The name lista here hides the list of orders outside this block and means the text
            // of ids. The parts are joined with UNION ALL and the outer DISTINCT removes repeats
            // once, including a row found both locally and through the link.
            QString sql = u"SELECT DISTINCT * FROM ("_s + parteEntradas(false, lista);
            if (!sufixo.isEmpty()) sql += u" UNION ALL "_s + parteEntradas(false, lista, sufixo);
            // The ORDER BY stands outside the union and so uses the output column names. It also
            // fixes which row comes last and gives the order its protein kind.
            sql += u" UNION ALL "_s + parteEntradas(true, lista)
                   + u") X ORDER BY NUMERO_PEDIDO, LOTE_DESOSSA, SEQUENCIAL_ABATE_LOTE, BANDA"_s;
            Query entradas(sql);
            entradas.open();
            for (; !entradas.eof(); entradas.next()) {
                listaEntradas.push_back(entradaDaLinha(entradas, *p));
            }
        }
        p->entradas = std::move(listaEntradas);
        p->caixas = std::move(listaCaixas);
        lista.push_back(std::move(p));
    }
    // The load is changed only here, after the last order is complete. An error on the way leaves
    // Romaneio as it was.
    Romaneio.pedidos = std::move(lista);
}

// The caller owns the result. A database error comes out with a prefix naming the gathering step,
// and the half-built object is released on the way.
std::unique_ptr<romaneio> CriaRomaneioSafeTrace(double SequencialRomaneio, double SequencialPedido)
{
    auto r = std::make_unique<romaneio>();
    try {
        GeraDadosSafeTrace(*r, SequencialRomaneio, SequencialPedido);
    } catch (const platform::db::Error& e) {
        throw platform::db::Error(u"Erro na geração dos dados de Integração Safe Trace: "_s + e.message());
    }
    return r;
}

// ---------------------------------------------------------------- sender

namespace {

// Exists-update-or-insert of one stored XML (the load's or an order's).
void gravaXml(const QString& tabela, const QString& chave, const QString& sequencia, const QVariant& valorChave,
              const QString& xml)
{
    // Names of tables and columns cannot be bound in SQL, so they are joined into the text and
    // must come from the fixed names of the callers. The key and the XML are bound.
    Query existe(u"SELECT 1 FROM "_s + tabela + u" WHERE "_s + chave + u" = :CHAVE"_s);
    existe.paramByName(u"CHAVE"_s).setValue(valorChave);
    existe.open();
    Query grava;
    // An existing row gets new XML, date and user but keeps its SITUACAO and ENVIADO_MANUAL. Only
    // a new row starts with 'E' and 0.
    if (!existe.eof()) {
        grava.sql().add(u"UPDATE "_s + tabela + u" SET XML_REMESSA = :XML, DATA_GERACAO = SYSDATE, USUARIO_GERACAO = USER"
                        " WHERE "_s + chave + u" = :CHAVE"_s);
    } else {
        // The id column follows from the table name: anything other than KORVA_VEN.SAFETRACE is
        // taken to have ID_SAFETRACE_PEDIDO, so a further table would need its own case.
        const QString id = tabela == u"KORVA_VEN.SAFETRACE"_s ? u"ID_SAFETRACE"_s : u"ID_SAFETRACE_PEDIDO"_s;
        grava.sql().add(u"INSERT INTO "_s + tabela + u" ("_s + id + u", "_s + chave
                        + u", XML_REMESSA, DATA_GERACAO, USUARIO_GERACAO, SITUACAO, ENVIADO_MANUAL)"
                          " VALUES ("_s + sequencia + u".NEXTVAL, :CHAVE, :XML, SYSDATE, USER, 'E', 0)"_s);
    }
    // Both statements use the same two parameter names, which lets one piece of code bind either
    // of them.
    grava.paramByName(u"XML"_s).setAsClob(xml);
    grava.paramByName(u"CHAVE"_s).setValue(valorChave);
    grava.execSQL();
}

const QString prefixoGravacao = u"Erro na gravação do XML de Integração Safe Trace "_s;

} // namespace

// Writes the row of the load first and then one row per order. An error stops at the order it
// hits, and its text carries the storing prefix.
void GravaXMLSafeTrace(const romaneio& Romaneio, double SequencialRomaneio)
{
    QString xml;
    try {
        xml = GeraXMLRomaneio(Romaneio);
    } catch (const platform::db::Error& e) {
        throw platform::db::Error(prefixoGravacao + u"- Serialização dos dados - "_s + e.message());
    }
    try {
        gravaXml(u"KORVA_VEN.SAFETRACE"_s, u"SEQUENCIAL_ROMANEIO"_s, u"KORVA_VEN.SQ_SAFETRACE"_s, SequencialRomaneio, xml);
    } catch (const platform::db::Error& e) {
        throw platform::db::Error(prefixoGravacao + e.message());
    }
    for (const auto& p : Romaneio.pedidos.value()) {
        // Serialized on its own, the order loses only the Envelope and Body tags, so the stored
        // text has a single root element, pedido.
        const QString xmlPedido = GeraXMLRomaneio(*p);
        try {
            gravaXml(u"KORVA_VEN.SAFETRACE_PEDIDO"_s, u"SEQUENCIAL_PEDIDO"_s, u"KORVA_VEN.SQ_SAFETRACE_PEDIDO"_s,
                     p->numeroPedido, xmlPedido);
        } catch (const platform::db::Error& e) {
            throw platform::db::Error(prefixoGravacao + e.message());
        }
    }
}

// Returns the service's answers joined with ", ". The result is empty when the order has no stored
// XML or its own client is not active, since then nothing is sent.
QString EnviaXMLSafeTrace(const QString& URL, const QString& Usuario, const QString& Senha, double SequencialRomaneio,
                          double SequencialPedido)
{
    // A session of its own ("SafeTrace"), set up as the shared connection is: the role, the
    // session's language settings and the company of its parameter DEFAULT COMPANY.
    std::unique_ptr<platform::db::Connection> safeTrace = AbreSessaoPropria();
    safeTrace->execute(u"BEGIN KORVA.SET_NLS_PARAMETERS; END;"_s);
    // Without the shared connection, or with a company parameter that is not a number, company 1
    // is set.
    const platform::db::Database* compartilhado = platform::db::Database::byAlias(u"Data_Base"_s);
    const double empresa =
        platform::text::StrToFloatDef(compartilhado ? compartilhado->param(u"DEFAULT COMPANY"_s) : QString(), 1);
    safeTrace->execute(u"BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"_s, {empresa});

    // The stored XML of the order, for a client that takes part itself.
    auto q = safeTrace->prepare(
        u"SELECT SP.XML_REMESSA FROM KORVA_FIN.CLIENTE C, KORVA_VEN.PEDIDO P, KORVA_VEN.SAFETRACE_PEDIDO SP"
        " WHERE C.CODIGO_CLIENTE = P.CODIGO_CLIENTE AND C.ATIVO_SAFE_TRACE = 1"
        "   AND P.SEQUENCIAL_PEDIDO = SP.SEQUENCIAL_PEDIDO AND P.SEQUENCIAL_ROMANEIO = :ROMANEIO"
        "   AND P.SEQUENCIAL_PEDIDO = :PEDIDO AND SP.XML_REMESSA IS NOT NULL"
        " ORDER BY SP.ID_SAFETRACE_PEDIDO"_s);
    // Values are bound by position counted from 0, in the order the markers stand in the
    // statement: first :ROMANEIO, then :PEDIDO. Moving a condition in the text means moving its
    // bind.
    q->bind(0, SequencialRomaneio);
    q->bind(1, SequencialPedido);
    q->execute();
    QStringList respostas;
    while (q->next()) {
        QString xml;
        // Each line is given its line feed back, including the last: "a" followed by a line feed
        // splits into "a" and an empty part and is sent with two line feeds at the end.
        for (const QString& linha : q->asString(0).split(u'\n'))
            xml += linha + u"\n"_s;
        respostas << connectors::bibliotecaSafeTrace().envioXML(URL, xml, Usuario, Senha);
    }
    return respostas.join(u", "_s);
}

// Stamps date and user of the sending along with the status. A load without a stored row is left
// without one, as the update then matches nothing.
void AtualizaEnvioSafeTrace(const QString& Situacao, double SequencialRomaneio)
{
    Query q(u"UPDATE KORVA_VEN.SAFETRACE SET SITUACAO = :SITUACAO, DATA_ENVIO = SYSDATE, USUARIO_ENVIO = USER"
            " WHERE SEQUENCIAL_ROMANEIO = :ROMANEIO"_s);
    q.paramByName(u"SITUACAO"_s).setAsString(Situacao);
    q.paramByName(u"ROMANEIO"_s).setAsFloat(SequencialRomaneio);
    q.execSQL();
}

void AtualizaSituacaoSafeTrace(const QString& Situacao, double SequencialRomaneio)
{
    // Only "E" renews the sending date and user. Another status, such as "P" after a failure,
    // changes SITUACAO alone, so the details of the last successful sending remain readable.
    if (Situacao == u"E"_s) {
        AtualizaEnvioSafeTrace(Situacao, SequencialRomaneio);
        return;
    }
    Query q(u"UPDATE KORVA_VEN.SAFETRACE SET SITUACAO = :SITUACAO WHERE SEQUENCIAL_ROMANEIO = :ROMANEIO"_s);
    q.paramByName(u"SITUACAO"_s).setAsString(Situacao);
    q.paramByName(u"ROMANEIO"_s).setAsFloat(SequencialRomaneio);
    q.execSQL();
}

void NotificaFalhaSafeTrace(const QString& Destinatario, const QString& Resposta, double SequencialRomaneio,
                            double IdAutoTexto, double CodigoEmpresa)
{
    Query autoTexto(u"SELECT PN.REMETENTE_DEFAULT, PN.ID_PROCESSO_NOTIFICACAO, AUT.ASSUNTO, AUT.MENSAGEM"
                "  FROM KORVA.PROCESSO_NOTIFICACAO PN"
                "  JOIN KORVA.AUTO_TEXTO AUT ON AUT.ID_PROCESSO_NOTIFICACAO = PN.ID_PROCESSO_NOTIFICACAO"
                " WHERE AUT.ID_AUTO_TEXTO = :ID"_s);
    autoTexto.paramByName(u"ID"_s).setAsFloat(IdAutoTexto);
    autoTexto.open();
    Query safetrace(u"SELECT ID_SAFETRACE FROM KORVA_VEN.SAFETRACE WHERE SEQUENCIAL_ROMANEIO = :ROMANEIO"_s);
    safetrace.paramByName(u"ROMANEIO"_s).setAsFloat(SequencialRomaneio);
    safetrace.open();

    // Converted through qint64 because QString::number on a double keeps six significant digits
    // and would turn 1234567 into "1.23457e+06".
    const QString numero = QString::number(qint64(SequencialRomaneio));
    QString mensagem = autoTexto.fieldByName(u"MENSAGEM"_s).asString();
    if (mensagem.isEmpty())
        mensagem = u"Falha ao enviar o XML de Integração Safe Trace para o romanenio <SEQUENCIAL_ROMANEIO>."_s;
    // The answer is appended before the marker is replaced, so a marker inside the answer would be
    // replaced as well. The marker is matched without regard to case.
    mensagem += Resposta;
    mensagem.replace(u"<SEQUENCIAL_ROMANEIO>"_s, numero, Qt::CaseInsensitive);
    QString assunto = autoTexto.fieldByName(u"ASSUNTO"_s).asString();
    if (assunto.isEmpty())
        assunto = u"Falha envio/estrutura Integração Safe Trace"_s;

    const double id = ProximoSequencial(u"KORVA.SQ_NOTIFICACAO"_s);
    try {
        // The COMMIT is part of the block because the caller throws right after this method. It
        // ends the session's whole transaction, so other changes still pending there are committed
        // with the notification.
        Query q(u"BEGIN\n"
                "INSERT INTO KORVA.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO,"
                " TIPO, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA)"
                " VALUES (:ID, :PROCESSO, TRUNC(SYSDATE), TRIM(USER), 'E', :REMETENTE, :DESTINATARIO, :ASSUNTO,"
                " :MENSAGEM, 0, 'KORVA_VEN.SAFETRACE', :CHAVE, :EMPRESA);\n"
                "COMMIT;\nEND;"_s);
        q.paramByName(u"ID"_s).setAsFloat(id);
        q.paramByName(u"PROCESSO"_s).setValue(autoTexto.fieldByName(u"ID_PROCESSO_NOTIFICACAO"_s).value());
        q.paramByName(u"REMETENTE"_s).setAsString(autoTexto.fieldByName(u"REMETENTE_DEFAULT"_s).asString());
        q.paramByName(u"DESTINATARIO"_s).setAsString(Destinatario);
        q.paramByName(u"ASSUNTO"_s).setAsString(assunto);
        q.paramByName(u"MENSAGEM"_s).setAsClob(mensagem);
        // CHAVE points to the load's stored row and stays empty when the load has none yet.
        q.paramByName(u"CHAVE"_s).setAsString(safetrace.eof() ? QString() : texto(safetrace.fieldByName(u"ID_SAFETRACE"_s)));
        q.paramByName(u"EMPRESA"_s).setAsFloat(CodigoEmpresa);
        q.execSQL();
    } catch (const platform::db::Error& e) {
        // A failed insert is only shown to the user and not thrown, so the caller can still report
        // the sending error that led here.
        platform::ui::dialogs().error(u"Erro ao gerar Notificação. Erro: "_s + e.message());
    }
}

// Sends the orders of the load one at a time and stops at the first failure. Resposta steers the
// work and does not receive the service's answer: text in it on entry means XML already stored may
// be sent as it is. The local resposta, which differs only in its first letter, holds the answers.
void EnviaRomaneioSafeTrace(QString& Resposta, bool GeraXML, double CodigoEmpresa, double SequencialRomaneio)
{
    Query parametros(u"SELECT INTEGRA_SAFE_TRACE, HOST_SAFE_TRACE, URL_SAFE_TRACE, USUARIO_SAFE_TRACE, SENHA_SAFE_TRACE,"
                     " DESTINATARIO_SAFE_TRACE, ID_AUTO_TEXTO_SAFE_TRACE FROM KORVA_VEN.PARAMETROS"
                     " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"_s);
    parametros.paramByName(u"CODIGO_EMPRESA"_s).setAsFloat(CodigoEmpresa);
    parametros.open();
    // With no settings row or with the integration off, the method ends quietly and leaves
    // Resposta untouched.
    if (parametros.eof() || parametros.fieldByName(u"INTEGRA_SAFE_TRACE"_s).asInteger() != 1)
        return;
    auto p = [&](const char* nome) { return parametros.fieldByName(QString::fromLatin1(nome)).asString(); };
    const QString url = p("URL_SAFE_TRACE"), destinatario = p("DESTINATARIO_SAFE_TRACE");
    // The settings are checked before the try block. A missing one therefore throws its own
    // message, with no change of status and no notification, which would have lacked a recipient
    // in the last case.
    if (url.isEmpty())
        throw platform::db::Error(u"URL do webservice não está parametrizado!"_s);
    if (p("USUARIO_SAFE_TRACE").isEmpty())
        throw platform::db::Error(u"O Usuário do webservice não está parametrizado!"_s);
    if (p("SENHA_SAFE_TRACE").isEmpty())
        throw platform::db::Error(u"A Senha do webservice não está parametrizado!"_s);
    if (destinatario.isEmpty())
        throw platform::db::Error(
            u"O email do destinatário de Notificação em caso de falha de envio/estrutura não está parametrizado!"_s);
    const double idAutoTexto = parametros.fieldByName(u"ID_AUTO_TEXTO_SAFE_TRACE"_s).asFloat();

    QString resposta;   // the last answer received in this call
    try {
        const QString usuario = p("USUARIO_SAFE_TRACE").trimmed();
        const QString senha = p("SENHA_SAFE_TRACE").trimmed();
        // The gathering uses the same statement, so both pick the same orders; 0 stands for all of
        // them.
        Query pedidos(sqlPedidos);
        pedidos.paramByName(u"SEQUENCIAL_ROMANEIO"_s).setAsFloat(SequencialRomaneio);
        pedidos.paramByName(u"SEQUENCIAL_PEDIDO"_s).setAsFloat(0);
        pedidos.open();
        // Finds the order only when its own client is active and no XML is stored for it. An order
        // that takes part only through another client of its group gives no row and does not clear
        // Resposta.
        Query semXml(u"SELECT 1 FROM KORVA_VEN.PEDIDO P JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE"
                     " WHERE C.ATIVO_SAFE_TRACE = 1 AND P.SEQUENCIAL_ROMANEIO = :ROMANEIO AND P.SEQUENCIAL_PEDIDO = :PEDIDO"
                     "   AND NOT EXISTS (SELECT 1 FROM KORVA_VEN.SAFETRACE_PEDIDO SP"
                     "                    WHERE SP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND SP.XML_REMESSA IS NOT NULL)"_s);
        for (; !pedidos.eof(); pedidos.next()) {
            const double pedido = pedidos.fieldByName(u"SEQUENCIAL_PEDIDO"_s).asFloat();
            semXml.close();
            semXml.paramByName(u"ROMANEIO"_s).setAsFloat(SequencialRomaneio);
            semXml.paramByName(u"PEDIDO"_s).setAsFloat(pedido);
            semXml.open();
            // Once cleared, Resposta stays empty for the orders that follow. If it came in with
            // text and only the second of three orders lacks XML, the first goes out as stored,
            // and the second and third are built again.
            if (!semXml.eof())
                Resposta.clear();
            std::unique_ptr<romaneio> registro;
            if (Resposta.isEmpty())
                registro = CriaRomaneioSafeTrace(SequencialRomaneio, pedido);
            // registro is null when the stored XML is to be reused, and then nothing is written.
            // When it is built, it must be stored before the call below, which reads the text from
            // the table.
            if (GeraXML && registro)
                GravaXMLSafeTrace(*registro, SequencialRomaneio);
            resposta = EnviaXMLSafeTrace(url, usuario, senha, SequencialRomaneio, pedido);
            // The answer is judged by its text alone, in any letter case. As several answers come
            // joined, one "Falha" among them is enough to fail the order.
            if (resposta.toUpper().contains(u"FALHA"_s))
                throw platform::db::Error(resposta + u" Pedido: "_s + QString::number(qint64(pedido)));
            // Set after each order, not after the last. Orders sent before a failure are not
            // undone, though the failure then turns the load's status to "P".
            AtualizaEnvioSafeTrace(u"E"_s, SequencialRomaneio);
        }
    } catch (const platform::db::Error& e) {
        // The status is changed before the notification because the notification's block commits,
        // and a pending "P" in the same session is committed with it.
        AtualizaSituacaoSafeTrace(u"P"_s, SequencialRomaneio);
        NotificaFalhaSafeTrace(destinatario, resposta, SequencialRomaneio, idAutoTexto, CodigoEmpresa);
        // The error goes on to the caller after the status and notification are done. Its message
        // holds the answer and the order number when the service refused, or the text of the
        // database error otherwise.
        throw platform::db::Error(u"Falha no envio do XML. Erro: "_s + e.message());
    }
}

void ExibeRetornoSafeTrace(QTextEdit* Edit, const QString& Texto, const QColor& Cor)
{
    // Handing the line to the monitoring sender's function keeps the log panels of both senders
    // alike.
    U_IntegracaoMonitoramento::ExibeRetornoMonitoramento(Edit, Texto, Cor);
}

} // namespace U_IntegracaoSafeTrace
