/*
 * Looks a document up by its access key in the database, trying three tables in a fixed order: the
 * point-of-sale coupon, the CT-e, then the NF-e. The first match decides the answer. An NF-e row
 * is mapped by its state, and a key with no usable state there falls through to the XML stored for
 * received documents. When that is missing too, the result is nullopt. Each value comes from its
 * own scalar query, built by putting a column into a shared SELECT text with the key bound as :1.
 */
#include "tests/support/manager/DocumentosDoBanco.h"

#include "platform/db/Connection.h"

namespace korva::test {

std::optional<DocumentoManager> DocumentoDoBanco(platform::db::Connection& c, const QString& chave)
{
    // A point-of-sale coupon authorised before the server started.
    const QString sqlCupom = QStringLiteral("SELECT %1 FROM korva_pdv.cupom WHERE chave_acesso = :1 AND situacao = 'A'");
    // A null id means no authorised coupon. The query filters on 'A', so a coupon in another state
    // is not answered here and the key goes on to the CT-e and NF-e queries.
    if (!c.scalar(sqlCupom.arg(QStringLiteral("id_cupom")), {chave}).isNull()) {
        DocumentoManager d;
        d.chave = chave;
        d.numero = c.scalar(sqlCupom.arg(QStringLiteral("TO_CHAR(numero_cupom)")), {chave}).toString();
        d.serie = c.scalar(sqlCupom.arg(QStringLiteral("serie")), {chave}).toString();
        d.motivo = QStringLiteral("Autorizado o uso da NFC-e");
        d.protocolo = c.scalar(sqlCupom.arg(QStringLiteral("numero_protocolo")), {chave}).toString();
        // The format matches the "dd/MM/yyyy HH:mm:ss" that FakeManager writes for its own
        // authorisations, so both kinds of document show dates alike.
        d.dataAutorizacao = c.scalar(sqlCupom.arg(QStringLiteral("TO_CHAR(data_autorizacao, 'DD/MM/YYYY HH24:MI:SS')")), {chave}).toString();
        return d;
    }
    // A CT-e of the company: authorised with its protocol and XML, else not held.
    const QString sqlCTe = QStringLiteral("SELECT %1 FROM korva_fis.cte WHERE chave_acesso = :1");
    if (c.scalar(sqlCTe.arg(QStringLiteral("situacao")), {chave}).toString() == QLatin1String("A")) {
        DocumentoManager d;
        d.chave = chave;
        d.numero = c.scalar(sqlCTe.arg(QStringLiteral("TO_CHAR(numero_documento)")), {chave}).toString();
        d.serie = c.scalar(sqlCTe.arg(QStringLiteral("TO_CHAR(serie)")), {chave}).toString();
        d.motivo = QStringLiteral("Autorizado o uso do CT-e");
        d.protocolo = c.scalar(sqlCTe.arg(QStringLiteral("numero_protocolo")), {chave}).toString();
        d.dataAutorizacao = c.scalar(sqlCTe.arg(QStringLiteral("TO_CHAR(data_autorizacao, 'DD/MM/YYYY HH24:MI:SS')")), {chave}).toString();
        d.xml = c.scalar(sqlCTe.arg(QStringLiteral("arquivo_cte")), {chave}).toString();
        return d;
    }
    // An NF-e the company issued: in processing as received (a resolve authorises it), an
    // authorised one with its protocol and XML, a cancelled one as cancelled.
    const QString sql = QStringLiteral("SELECT %1 FROM korva_nfe.nota_fiscal WHERE chave_acesso = :1");
    // With no row for the key the state is empty text, which leads to the last branch below.
    const QString situacao = c.scalar(sql.arg(QStringLiteral("situacao")), {chave}).toString();
    DocumentoManager d;
    d.chave = chave;
    d.numero = c.scalar(sql.arg(QStringLiteral("TO_CHAR(numero_documento)")), {chave}).toString();
    d.serie = c.scalar(sql.arg(QStringLiteral("serie")), {chave}).toString();
    if (situacao == QLatin1String("P")) {
        d.situacao = QStringLiteral("RECEBIDA");
        d.cstat = QStringLiteral("103");
        d.motivo = QStringLiteral("Lote recebido com sucesso");
    } else if (situacao == QLatin1String("A")) {
        d.motivo = QStringLiteral("Autorizado o uso da NF-e");
        d.protocolo = c.scalar(sql.arg(QStringLiteral("numero_protocolo")), {chave}).toString();
        d.dataAutorizacao = c.scalar(sql.arg(QStringLiteral("TO_CHAR(data_autorizacao, 'DD/MM/YYYY HH24:MI:SS')")), {chave}).toString();
        d.xml = c.scalar(sql.arg(QStringLiteral("arquivo_nfe")), {chave}).toString();
    } else if (situacao == QLatin1String("C")) {
        d.situacao = QStringLiteral("CANCELADA");
        d.cstat = QStringLiteral("101");
        d.motivo = QStringLiteral("Cancelamento de NF-e homologado");
        d.protocoloCancelamento = c.scalar(sql.arg(QStringLiteral("protocolo_cancelamento")), {chave}).toString();
    } else {
        // A document the company received (manifestation and download), as stored: its
        // latest XML.
        const QVariant xml = c.scalar(QStringLiteral("SELECT arquivo_xml FROM korva_fis.mde_xmlnfe WHERE id_mde_xmlnfe ="
                                                     " (SELECT MAX(id_mde_xmlnfe) FROM korva_fis.mde_xmlnfe WHERE chave = :1)"),
                                      {chave});
        // Only text that starts with "<" after trimming counts as XML; with anything else the key
        // is reported as unknown.
        if (xml.isNull() || !xml.toString().trimmed().startsWith(u'<'))
            return std::nullopt;
        // The number and series come out of the key itself: with "001" at position 22 and
        // "000001234" at position 25 they become "1" and "1234". A number of zero, or one that
        // does not parse, leaves the field empty.
        d.numero = chave.mid(25, 9).toInt() > 0 ? QString::number(chave.mid(25, 9).toInt()) : QString();
        d.serie = QString::number(chave.mid(22, 3).toInt());
        d.motivo = QStringLiteral("Autorizado o uso da NF-e");
        d.xml = xml.toString();
    }
    return d;
}

} // namespace korva::test
