// The Supplier Pay steps around the NF-e send, resolve and cancellation: the customers whose
// credit analysis runs through the financing scheme (analysis form 2) have the pre-authorisation
// of their orders checked before the send, their authorised NF-e billed and given boletos after
// it, and a cancelled NF-e un-billed; each step is one call of korva_ven.pkg_supplier_pay and
// its lines in the progress log. A billing or un-billing the scheme refuses leaves the NF-e in
// its situation and marks the step pending: the next resolve runs it again.
#include "edoc/nfe/PaginaNFe.h"

#include "shell/U_KORVA.h"

#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace db = platform::db;
using platform::ui::ResultColor;

namespace {

// The NF-e of the selection (key 1), and of `%1` (ids with a pending step), whose outgoing
// invoice belongs to an order of a customer financed by the scheme. :filtrarAutorizada 1 keeps
// the authorised ones, an FS-DA one only when its analysis type does not let FS-DA NF-e be
// billed in processing, and those in processing or authorised in FS-DA when it does.
const QString kSqlSupplierPayClientes = QStringLiteral(
    "SELECT DISTINCT N.ID_NOTA_FISCAL, N.ESPECIE || ' ' || N.NUMERO_DOCUMENTO DOCUMENTO"
    "  FROM KORVA_NFE.NOTA_FISCAL N"
    "  JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL"
    "  JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO"
    "  JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = NVL(NS.CODIGO_CLIENTE, P.CODIGO_CLIENTE)"
    "  JOIN KORVA_FIN.TIPO_ANALISE_CREDITO T ON T.ID_TIPO_ANALISE_CREDITO = C.ID_TIPO_ANALISE_CREDITO"
    " WHERE T.FORMA_ANALISE_CREDITO = 2"
    "   AND (N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1) OR N.ID_NOTA_FISCAL IN (%1))"
    "   AND (:filtrarAutorizada = 0"
    "        OR (N.SITUACAO = 'A' AND NVL(N.FORMA_EMISSAO, 1) <> 5)"
    "        OR (N.SITUACAO = 'A' AND N.FORMA_EMISSAO = 5 AND NVL(T.SUPPLIER_ENVIO_NFE_FSDA, 0) = 0)"
    "        OR (N.SITUACAO IN ('P', 'A') AND N.FORMA_EMISSAO = 5 AND T.SUPPLIER_ENVIO_NFE_FSDA = 1))"
    " ORDER BY N.ID_NOTA_FISCAL");

// The NF-e when the scheme financed its order, it is cancelled and not yet un-billed.
const QString kSqlSupplierNotaCancelamento = QStringLiteral(
    "SELECT N.ID_NOTA_FISCAL, N.ESPECIE || ' ' || N.NUMERO_DOCUMENTO DOCUMENTO"
    "  FROM KORVA_NFE.NOTA_FISCAL N"
    "  JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL"
    "  JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO"
    "  JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = NVL(NS.CODIGO_CLIENTE, P.CODIGO_CLIENTE)"
    "  JOIN KORVA_FIN.TIPO_ANALISE_CREDITO T ON T.ID_TIPO_ANALISE_CREDITO = C.ID_TIPO_ANALISE_CREDITO"
    " WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal AND P.SUPPLIER_CODIGO_TRANSACAO IS NOT NULL"
    "   AND N.DATA_CANCELAMENTO IS NOT NULL AND N.SUPPLIER_PAY_DATA_CANCELADA IS NULL"
    "   AND T.FORMA_ANALISE_CREDITO = 2");

QString listaIdsSupplierPay(const QList<double>& ids)
{
    QStringList l;
    for (double id : ids)
        l << QString::number(qint64(id));   // ids read from the database, never typed text
    return l.isEmpty() ? QStringLiteral("NULL") : l.join(u',');
}

void chamaSupplierPay(const QString& procedimento, double id)
{
    db::mainConnection().execute(QStringLiteral("BEGIN korva_ven.pkg_supplier_pay.") + procedimento
                                     + QStringLiteral("(:p_id_nota_fiscal); END;"),
                                 {id});
}

// The step the scheme refused stays marked on the NF-e ('F' billing, 'C' un-billing; empty
// clears it), committed at once so that a rollback of the caller keeps it.
void marcaPendenciaSupplierPay(double id, const QString& etapa)
{
    db::mainConnection().execute(QStringLiteral("BEGIN UPDATE korva_nfe.nota_fiscal SET supplier_pay_pendente = :1"
                                                " WHERE id_nota_fiscal = :2; COMMIT; END;"),
                                 {etapa.isEmpty() ? QVariant() : QVariant(etapa), id});
}

QString mensagemSupplierPay(const std::exception& e)
{
    return TraduzErroPacote(QString::fromUtf8(e.what()));
}

} // namespace

namespace edoc {

QList<double> PaginaNFe::pendentesSupplierPay(const QString& etapa)
{
    QList<double> ids;
    db::Query& lista = g().retornaQueryAtiva();
    if (!lista.active() || lista.isEmpty() || !lista.findField(QStringLiteral("ID_NOTA_FISCAL")))
        return ids;
    QList<double> naPagina;
    const double atual = lista.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat();
    for (lista.first(); !lista.eof(); lista.next())
        naPagina << lista.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat();
    lista.locate(QStringLiteral("ID_NOTA_FISCAL"), atual);
    db::Query q(QStringLiteral("SELECT ID_NOTA_FISCAL FROM KORVA_NFE.NOTA_FISCAL WHERE SUPPLIER_PAY_PENDENTE = :etapa"
                               " AND ID_NOTA_FISCAL IN (%1) ORDER BY ID_NOTA_FISCAL").arg(listaIdsSupplierPay(naPagina)));
    q.paramByName(QStringLiteral("etapa")).setAsString(etapa);
    q.open();
    for (q.first(); !q.eof(); q.next())
        ids << q.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat();
    return ids;
}

void PaginaNFe::validarPreAutorizacoesSupplierPay()
{
    db::Query clientes(kSqlSupplierPayClientes.arg(listaIdsSupplierPay({})));
    clientes.paramByName(QStringLiteral("filtrarAutorizada")).setAsInteger(0);
    clientes.open();
    for (clientes.first(); !clientes.eof(); clientes.next()) {
        g().exibirLog(QStringLiteral("Supplier Pay - Validando Pré-Autorizações...") + clientes.fieldByName(QStringLiteral("DOCUMENTO")).asString());
        try {
            chamaSupplierPay(QStringLiteral("revalidarpreautorizacao"), clientes.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat());
        } catch (const db::Abort&) {
            throw;
        } catch (const std::exception& e) {
            // Nothing is sent while a pre-authorisation does not hold.
            throw db::Error(mensagemSupplierPay(e));
        }
        g().exibirLog(QString());
        g().exibirLog(QStringLiteral("Supplier Pay - Pré-Autorizações - Ok"), ResultColor::Green);
    }
}

void PaginaNFe::enviarFaturamentoSupplierPay(const QList<double>& pendentes)
{
    db::Query clientes(kSqlSupplierPayClientes.arg(listaIdsSupplierPay(pendentes)));
    clientes.paramByName(QStringLiteral("filtrarAutorizada")).setAsInteger(1);
    clientes.open();
    for (clientes.first(); !clientes.eof(); clientes.next()) {
        const double id = clientes.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat();
        g().exibirLog(QStringLiteral("Supplier Pay - Enviando Faturamento ...") + clientes.fieldByName(QStringLiteral("DOCUMENTO")).asString());
        try {
            chamaSupplierPay(QStringLiteral("enviarfaturamento"), id);
            marcaPendenciaSupplierPay(id, QString());
            g().exibirLog(QStringLiteral("Supplier Pay - Faturamento OK"), ResultColor::Green);
        } catch (const db::Abort&) {
            throw;
        } catch (const std::exception& e) {
            // Authorised at the tax authority, the NF-e keeps its situation; the billing waits
            // for the next resolve.
            const QString mensagem = mensagemSupplierPay(e);
            marcaPendenciaSupplierPay(id, QStringLiteral("F"));
            g().exibirLog(mensagem, ResultColor::Red);
        }
    }
}

void PaginaNFe::solicitarBoletosSupplierPay(const QList<double>& pendentes)
{
    db::Query clientes(kSqlSupplierPayClientes.arg(listaIdsSupplierPay(pendentes)));
    clientes.paramByName(QStringLiteral("filtrarAutorizada")).setAsInteger(1);
    clientes.open();
    for (clientes.first(); !clientes.eof(); clientes.next()) {
        g().exibirLog(QStringLiteral("Supplier Pay - Solicitando Boletos ...") + clientes.fieldByName(QStringLiteral("DOCUMENTO")).asString());
        try {
            chamaSupplierPay(QStringLiteral("solicitarboletos"), clientes.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat());
            g().exibirLog(QStringLiteral("Supplier Pay - Boletos Ok"), ResultColor::Green);
        } catch (const db::Abort&) {
            throw;
        } catch (const std::exception& e) {
            g().exibirLog(mensagemSupplierPay(e), ResultColor::Red);
        }
    }
}

void PaginaNFe::cancelarFaturamentoSupplierPay(double id_nota_fiscal)
{
    db::Query nota(kSqlSupplierNotaCancelamento);
    nota.paramByName(QStringLiteral("id_nota_fiscal")).setAsFloat(id_nota_fiscal);
    nota.open();
    if (nota.isEmpty())
        return;
    g().exibirLog(QStringLiteral("Supplier Pay - Solicitando Cancelamento ..."));
    try {
        db::Database& banco = *db::Database::byAlias(QStringLiteral("Data_Base"));
        db::TransactionIfNone tx(banco);
        chamaSupplierPay(QStringLiteral("cancelarfaturamento"), id_nota_fiscal);
        db::mainConnection().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET supplier_pay_pendente = NULL WHERE id_nota_fiscal = :1"),
                                     {id_nota_fiscal});
        tx.commit();
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        // The NF-e stays cancelled; the un-billing waits for the next resolve.
        const QString mensagem = mensagemSupplierPay(e);
        marcaPendenciaSupplierPay(id_nota_fiscal, QStringLiteral("C"));
        throw db::Error(mensagem);
    }
    nota.close();
    g().exibirLog(QStringLiteral("Supplier Pay - Cancelamento Ok"), ResultColor::Green);
}

} // namespace edoc
