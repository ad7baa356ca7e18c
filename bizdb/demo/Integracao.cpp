// The integration APIs of the business system and their resources. They live in the side
// file (written through the autonomous path, so that the connectors can log while a screen
// holds a transaction): the fiscal-document manager on this machine, and the webhook API
// "BrivantoWebhooks" with its resource "Reclassificacao", without an address, so that closing
// an invoice posts nothing until an administrator gives the API the address where a webhook
// listens (http://127.0.0.1:8086/webhooks/ for a test on this machine).
#include "bizdb/demo/Demo.h"

namespace bizdb::demo {

namespace {

qint64 proximo(platform::db::Connection& c, const char* sequencia)
{
    return c.scalar(QStringLiteral("SELECT %1.NEXTVAL FROM dual").arg(QLatin1String(sequencia))).toLongLong();
}

void api(platform::db::Connection& c, const QString& nome, const QVariant& url, const QString& recurso,
         const QString& servico, const QVariant& metodo, const QVariant& endpoint)
{
    const qint64 id = proximo(c, "korva_mat.sq_integracao_api");
    c.executeAutonomous(QStringLiteral("INSERT INTO korva_mat.integracao_api (id_integracao_api, nome, url)"
                                       " VALUES (:1, :2, :3)"),
                        {id, nome, url});
    c.executeAutonomous(QStringLiteral("INSERT INTO korva_mat.integracao_recurso (id_integracao_recurso, id_integracao_api,"
                                       " nome_recurso, stored_procedure, metodo, endpoint, resolve_automatico)"
                                       " VALUES (:1, :2, :3, :4, :5, :6, 0)"),
                        {proximo(c, "korva_mat.sq_integracao_recurso"), id, recurso, servico, metodo, endpoint});
}

} // namespace

void integracao(platform::db::Connection& c)
{
    api(c, QStringLiteral("GERENCIADOR DFE"), QStringLiteral("http://127.0.0.1:8085/dfe"), QStringLiteral("IMPORTAR_XML"),
        QStringLiteral("KORVA_MAT.PKG_NOTA_ENTRADA.IMPORTAR_XML"), QStringLiteral("POST"), QStringLiteral("/importar"));
    api(c, QStringLiteral("BrivantoWebhooks"), QVariant(), QStringLiteral("Reclassificacao"), QStringLiteral("reclassificacao"), QVariant(), QVariant());
}

} // namespace bizdb::demo
