/*
 * Finds the billing addresses of a document's recipient and carrier and turns them into the
 * name=value mail lines of the TX2 text. The two camposEmail functions share linhasEmail and
 * differ only in its flag, which selects the separator, the wording and the PDF line. Each call
 * runs the query again, and no state is kept between calls.
 */
#include "edoc/EmailDocumento.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace db = platform::db;

namespace edoc {

namespace {

// The order puts 'D' rows before 'T' and then follows the address id, which keeps the lists in a
// stable order. The inner joins give no row without an address, so the document's number is then
// not found either.
const QString kSqlEmailsDocumento = QStringLiteral(
    "SELECT E.EMAIL, 'D' TIPO, N.NUMERO_DOCUMENTO, E.ID_ENTIDADE_EMAIL FROM KORVA_NFE.NOTA_FISCAL N"
    "  JOIN KORVA_VEN.ENTIDADE_EMAIL E ON E.ID_ENTIDADE = N.ID_ENTIDADE_DEST AND E.TIPO_MAIL = 'FA'"
    " WHERE N.ID_NOTA_FISCAL = :id_nota"
    " UNION ALL"
    " SELECT E.EMAIL, 'T' TIPO, N.NUMERO_DOCUMENTO, E.ID_ENTIDADE_EMAIL FROM KORVA_NFE.NOTA_FISCAL N"
    "  JOIN KORVA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = N.SEQUENCIAL_TRANSPORTADORA"
    "  JOIN KORVA_VEN.ENTIDADE_EMAIL E ON E.ID_ENTIDADE = T.ID_ENTIDADE AND E.TIPO_MAIL = 'FA'"
    " WHERE N.ID_NOTA_FISCAL = :id_nota"
    " ORDER BY 2, 4");

// With "a" in the list, the value " b\r\n" gives "a,b".
void acrescentaEmail(QString& lista, QString email)
{
    email.remove(u'\r');
    email.remove(u'\n');
    email = email.trimmed();
    // Leaves before the comma is added, so a blank address makes no empty entry.
    if (email.isEmpty())
        return;
    if (!lista.trimmed().isEmpty())
        lista = lista.trimmed() + u',';
    lista += email;
}

QStringList linhasEmail(double id, bool nfse)
{
    EmailsDocumento e = buscarEmailsDestinatarios(id);
    if (nfse) {
        // Done on the joined lists, so a comma inside one stored value changes as well.
        e.destinatarios.replace(u',', u';');
        e.transportadora.replace(u',', u';');
    }
    const bool dest = !e.destinatarios.trimmed().isEmpty(), transp = !e.transportadora.trimmed().isEmpty();
    if (!dest && !transp)
        return {};
    QStringList l;
    // With only a carrier its addresses move up to the main line, and no EmailCCo follows, so they
    // are not listed twice.
    l << QStringLiteral("EmailDestinatario=") + (dest ? e.destinatarios : e.transportadora);
    if (dest && transp)
        l << QStringLiteral("EmailCCo=") + e.transportadora;
    if (nfse) {
        l << QStringLiteral("Assunto=NOTA FISCAL DE SERVICO ELETRONICA : ") + e.numero
          << QStringLiteral("Texto=Segue em anexo o XML e o PDF da Nota Fiscal de Serviço Eletrônica ");
    } else {
        l << QStringLiteral("Assunto=NOTA FISCAL ELETRÔNICA : ") + e.numero
          << QStringLiteral("Texto=Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica ") << QStringLiteral("AnexaPDF=1");
    }
    return l;
}

} // namespace

EmailsDocumento buscarEmailsDestinatarios(double id_nota)
{
    db::Query q(kSqlEmailsDocumento);
    q.paramByName(QStringLiteral("id_nota")).setAsFloat(id_nota);
    q.open();
    EmailsDocumento r;
    for (q.first(); !q.eof(); q.next()) {
        acrescentaEmail(q.fieldByName(QStringLiteral("TIPO")).asString() == QLatin1String("D") ? r.destinatarios : r.transportadora,
                        q.fieldByName(QStringLiteral("EMAIL")).asString());
        // Every row repeats the same document's number, so overwriting it is harmless.
        r.numero = q.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
    }
    return r;
}

QStringList camposEmailNFe(double id_nota)
{
    return linhasEmail(id_nota, false);
}

QStringList camposEmailNFSe(double id_nota)
{
    return linhasEmail(id_nota, true);
}

} // namespace edoc
