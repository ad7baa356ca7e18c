// The integration APIs of the business system and their resources. They live in the side
// file (written through the autonomous path, so that the connectors can log while a screen
// holds a transaction): the fiscal-document manager on this machine, and the webhook API
// "BrivantoWebhooks" with its resource "Reclassificacao", switched off (ativa = 0) so that
// closing an invoice posts nothing until an administrator sets ativa = 1 and a webhook
// listens at its address.
#include "bizdb/demo/Demo.h"

namespace bizdb::demo {

namespace {

qint64 proximo(platform::db::Connection& c, const char* sequencia)
{
    return c.scalar(QStringLiteral("SELECT %1.NEXTVAL FROM dual").arg(QLatin1String(sequencia))).toLongLong();
}

void api(platform::db::Connection& c, const QString& nome, const QString& url, int ativa, const QString& recurso,
         const QString& servico, const QVariant& metodo, const QVariant& endpoint)
{
    const qint64 id = proximo(c, "korva_mat.sq_integracao_api");
    c.executeAutonomous(QStringLiteral("INSERT INTO korva_mat.integracao_api (id_integracao_api, nome, url, ativa)"
                                       " VALUES (:1, :2, :3, :4)"),
                        {id, nome, url, ativa});
    c.executeAutonomous(QStringLiteral("INSERT INTO korva_mat.integracao_recurso (id_integracao_recurso, id_integracao_api,"
                                       " nome_recurso, stored_procedure, metodo, endpoint, resolve_automatico)"
                                       " VALUES (:1, :2, :3, :4, :5, :6, 0)"),
                        {proximo(c, "korva_mat.sq_integracao_recurso"), id, recurso, servico, metodo, endpoint});
}

} // namespace

void integracao(platform::db::Connection& c)
{
    api(c, QStringLiteral("GERENCIADOR DFE"), QStringLiteral("http://127.0.0.1:8085/dfe"), 1, QStringLiteral("IMPORTAR_XML"),
        QStringLiteral("KORVA_MAT.PKG_NOTA_ENTRADA.IMPORTAR_XML"), QStringLiteral("POST"), QStringLiteral("/importar"));
    api(c, QStringLiteral("BrivantoWebhooks"), QStringLiteral("http://127.0.0.1:8086/webhooks/"), 0,
        QStringLiteral("Reclassificacao"), QStringLiteral("reclassificacao"), QVariant(), QVariant());
}

} // namespace bizdb::demo
