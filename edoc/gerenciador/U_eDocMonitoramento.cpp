// Trip monitoring and traceability of the NF-e the document manager sent: the trip of each
// load (korva_ven.romaneio) whose invoices are all done goes to the trip-monitoring service,
// and is cancelled there once no issued invoice is left on it; each load of issued invoices
// to traceability clients goes to the traceability service. Every load is tried; the
// outcome of each is a line of the progress log.
#include "edoc/gerenciador/U_eDocPrivate.h"

#include "connectors/U_IntegracaoMonitoramento.h"
#include "connectors/U_IntegracaoSafeTrace.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"

namespace db = platform::db;
namespace ui = platform::ui;
using platform::ui::ResultColor;

namespace {

// The loads of the outgoing invoices of the NF-e under key 1 with their carrier's
// monitoring flag, the load a transshipment reports under (its master), the counts of
// pending ('G' or no situation) and issued ('I') invoices, and the monitoring state.
const QString kSqlRomaneioEnvioXMLMonitoramento = QStringLiteral(
    "SELECT R.SEQUENCIAL_ROMANEIO ROMANEIO, NVL(T.UTILIZA_SISTEMA_MONITORAMENTO, 0) UTILIZA_SISTEMA_MONITORAMENTO,"
    "       CASE WHEN NVL(R.TRANSBORDO_CARGA, 0) = 1 AND R.SEQUENCIAL_ROMANEIO_MESTRE IS NOT NULL"
    "            THEN R.SEQUENCIAL_ROMANEIO_MESTRE ELSE R.SEQUENCIAL_ROMANEIO END SEQUENCIAL_ROMANEIO,"
    "       NVL(R.POSSUI_ROMANEIO_TRANSBORDO, 0) POSSUI_ROMANEIO_TRANSBORDO,"
    "       (SELECT COUNT(*) FROM KORVA_MAT.NOTA_SAIDA S WHERE S.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO"
    "           AND (S.SITUACAO = 'G' OR S.SITUACAO IS NULL)) POSSUI_NOTA_PENDENTES,"
    "       (SELECT COUNT(*) FROM KORVA_MAT.NOTA_SAIDA S WHERE S.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO"
    "           AND S.SITUACAO = 'I') POSSUI_NOTA_APROVADAS,"
    "       NVL(R.STATUS_MONITORAMENTO, 'P') STATUS_MONITORAMENTO, R.PROTOCOLO_ENVIO_MONI"
    "  FROM KORVA_VEN.ROMANEIO R"
    "  LEFT JOIN KORVA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA"
    " WHERE R.SEQUENCIAL_ROMANEIO IN (SELECT S.SEQUENCIAL_ROMANEIO FROM KORVA_MAT.NOTA_SAIDA S"
    "                                   JOIN KORVA_NFE.NOTA_FISCAL N ON N.SEQUENCIAL_NOTA = S.SEQUENCIAL_NOTA_SAIDA"
    "                                  WHERE NVL(N.TIPO_DOCUMENTO, 1) = 1"
    "                                    AND N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1))"
    " ORDER BY R.SEQUENCIAL_ROMANEIO");

// The loads of the issued outgoing invoices of the NF-e under key 1 to traceability clients
// (the invoice's client, else its order's).
const QString kSqlRomaneioXMLSafeTrace = QStringLiteral(
    "SELECT DISTINCT S.SEQUENCIAL_ROMANEIO"
    "  FROM KORVA_MAT.NOTA_SAIDA S"
    "  JOIN KORVA_NFE.NOTA_FISCAL N ON N.SEQUENCIAL_NOTA = S.SEQUENCIAL_NOTA_SAIDA AND NVL(N.TIPO_DOCUMENTO, 1) = 1"
    "  LEFT JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO"
    "  JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = NVL(S.CODIGO_CLIENTE, P.CODIGO_CLIENTE)"
    " WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)"
    "   AND S.SITUACAO = 'I' AND NVL(C.ATIVO_SAFE_TRACE, 0) = 1 AND S.SEQUENCIAL_ROMANEIO IS NOT NULL"
    " ORDER BY S.SEQUENCIAL_ROMANEIO");

QString textoRomaneioMonitoramento(const db::Field& f)
{
    return QString::number(f.asFloat(), 'f', 0);
}

} // namespace

namespace {

// The company of the current row of the active page's list.
double empresaMonitoramento(TF_eDoc& janela)
{
    db::Query& ativa = janela.retornaQueryAtiva();
    if (!ativa.active() || ativa.isEmpty())
        return 0;
    return ativa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
}

} // namespace

int TF_eDoc::enviarXMLViagemMonitoramento()
{
    const double empresa = empresaMonitoramento(*this);
    db::Query q(kSqlRomaneioEnvioXMLMonitoramento);
    q.open();
    int tentados = 0;
    for (q.first(); !q.eof(); q.next()) {
        if (q.fieldByName(QStringLiteral("UTILIZA_SISTEMA_MONITORAMENTO")).asInteger() != 1
            || q.fieldByName(QStringLiteral("POSSUI_NOTA_PENDENTES")).asInteger() > 0
            || q.fieldByName(QStringLiteral("STATUS_MONITORAMENTO")).asString() != QLatin1String("P"))
            continue;
        ++tentados;
        const QString romaneio = textoRomaneioMonitoramento(q.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")));
        try {
            exibirLog(QString());
            exibirLog(QStringLiteral("Iniciando o envio do XML da Viagem... Romaneio: ") + romaneio);
            QString envio, retorno, mensagem;
            int protocolo = -1;
            U_IntegracaoMonitoramento::EnviaViagemMonitoramento(empresa, romaneio.toDouble(), true, envio, retorno, protocolo,
                                                                mensagem);
            if (protocolo > 0) {
                exibirLog(QStringLiteral("Envio do XML Concluído!"), ResultColor::Green);
                exibirLog(mensagem, ResultColor::Green);
            } else {
                exibirLog(QStringLiteral("Erro: ") + mensagem, ResultColor::Red);
            }
        } catch (const db::Abort&) {
            throw;
        } catch (const std::exception& e) {
            exibirLog(QStringLiteral("Falha ao enviar o XML da Viagem Monitoramento do Romaneio: ") + romaneio
                          + QStringLiteral(". Erro: ") + QString::fromUtf8(e.what()),
                      ResultColor::Red);
        }
    }
    return tentados;
}

void TF_eDoc::cancelarIntegracaoViagem()
{
    const double empresa = empresaMonitoramento(*this);
    db::Query q(kSqlRomaneioEnvioXMLMonitoramento);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const QString status = q.fieldByName(QStringLiteral("STATUS_MONITORAMENTO")).asString();
        if (q.fieldByName(QStringLiteral("UTILIZA_SISTEMA_MONITORAMENTO")).asInteger() != 1
            || q.fieldByName(QStringLiteral("POSSUI_NOTA_PENDENTES")).asInteger() > 0
            || (status != QLatin1String("A") && status != QLatin1String("M"))
            || q.fieldByName(QStringLiteral("POSSUI_NOTA_APROVADAS")).asInteger() > 0)
            continue;
        const QString romaneio = textoRomaneioMonitoramento(q.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")));
        try {
            exibirLog(QString());
            exibirLog(QStringLiteral("Iniciando o cancelamento da Integração da Viagem..."));
            QString retorno, mensagem;
            int resultado = -1;
            U_IntegracaoMonitoramento::CancelaViagemMonitoramento(
                int(q.fieldByName(QStringLiteral("PROTOCOLO_ENVIO_MONI")).asInteger()), romaneio, QString(), empresa, true, retorno,
                resultado, mensagem);
            if (resultado > 0) {
                exibirLog(QStringLiteral("Integração Viagem Cancelada! ") + mensagem, ResultColor::Green);
                exibirLog(mensagem, ResultColor::Green);
            } else {
                exibirLog(QStringLiteral("Erro: ") + mensagem, ResultColor::Red);
            }
        } catch (const db::Abort&) {
            throw;
        } catch (const std::exception& e) {
            exibirLog(QStringLiteral("Falha ao enviar o XML da Viagem Monitoramento do Romaneio: ") + romaneio
                          + QStringLiteral(". Erro: ") + QString::fromUtf8(e.what()),
                      ResultColor::Red);
        }
    }
}

void TF_eDoc::enviarRomaneiosSafeTrace()
{
    const double empresa = empresaMonitoramento(*this);
    db::Query q(kSqlRomaneioXMLSafeTrace);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const QString romaneio = textoRomaneioMonitoramento(q.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")));
        try {
            exibirLog(QString());
            exibirLog(QStringLiteral("Iniciando o envio do XML da Safe Trace... Romaneio: ") + romaneio);
            QString resposta;
            U_IntegracaoSafeTrace::EnviaRomaneioSafeTrace(resposta, true, empresa, romaneio.toDouble());
            exibirLog(QStringLiteral("Envio do XML Concluído!"), ResultColor::Green);
        } catch (const db::Abort&) {
            throw;
        } catch (const std::exception& e) {
            // The connector has marked the load pending and queued the e-mail; the user sees why.
            exibirLog(QStringLiteral("Falha ao enviar o XML da Safe Trace do Romaneio: ") + romaneio + QStringLiteral(". Erro: ")
                          + QString::fromUtf8(e.what()),
                      ResultColor::Red);
        }
    }
}

void TF_eDoc::BtnMonitoramentoClick()
{
    if (!d->BtnMonitoramento->isEnabled())
        return;
    if (ui::dialogs().confirm(QStringLiteral("Confirma o envio do XML Viagem para Monitoramento?"), ui::Buttons::YesNo)
        != ui::ModalResult::Yes)
        return;
    // The user asked: a selection without a load to send says so instead of doing nothing.
    if (enviarXMLViagemMonitoramento() == 0)
        ui::dialogs().information(QStringLiteral("Nenhuma viagem a enviar para o Monitoramento: as notas selecionadas não têm romaneio "
                                                 "de transportadora monitorada com todas as notas emitidas e viagem ainda não enviada."));
}
