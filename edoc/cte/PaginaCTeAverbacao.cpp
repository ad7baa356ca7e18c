// The cargo-insurance endorsement of the ticked CT-e at the insurer's service, and of the
// cancelled CT-e whose endorsement cancellation is still pending, with the outcome kept on
// the CT-e's insurance row.
#include "edoc/cte/PaginaCTe.h"

#include "edoc/gerenciador/Moldura.h"
#include "edoc/gerenciador/PaginaEDocApoio.h"
#include "edoc/cte/PaginaCTePrivate.h"

#include "edoc/AverbacaoSeguro.h"

#include "connectors/U_AverbacaoSeguroATM.h"

#include "shell/instalacao/Instalacao.h"
#include "shell/U_KORVA.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"

using namespace edoc::janela;
namespace ui = platform::ui;
using platform::ui::ResultColor;

namespace edoc {

namespace {

// The carrier's insurance of a normal CT-e (type 0) with its insurer's service, while its
// endorsement is not cancelled.
const QString kSqlDadosAverbacaoCTe = QStringLiteral(
    "SELECT S.ID_CTE_SEGURO, NVL(G.UTILIZA_WEB_SERVICE, 0) UTILIZA_WEB_SERVICE, G.USUARIO_WEB_SERVICE, G.SENHA_WEB_SERVICE,"
    "       G.CODIGO_ATM, G.ENDERECO_WEBSERVICE, C.ARQUIVO_CTE, C.XML_CANCELAMENTO"
    "  FROM KORVA_FIS.CTE C JOIN KORVA_FIS.CTE_SEGURO S ON S.ID_CTE = C.ID_CTE AND S.RESPONSAVEL_SEGURO = 4"
    "  JOIN KORVA_FIS.SEGURADORA G ON G.ID_SEGURADORA = S.ID_SEGURADORA"
    " WHERE C.ID_CTE = :id_cte AND NVL(C.TIPO_CTE, 0) = 0 AND NVL(S.SITUACAO_AVERBACAO, 'P') <> 'C'"
    " ORDER BY S.ID_CTE_SEGURO");

// Cancelled CT-e whose endorsement cancellation is still pending, for insurers that resend
// them, within their days.
const QString kSqlCTePendenteAverbacao = QStringLiteral(
    "SELECT C.ID_CTE FROM KORVA_FIS.CTE C"
    "  JOIN KORVA_FIS.CTE_SEGURO S ON S.ID_CTE_SEGURO = (SELECT MIN(S2.ID_CTE_SEGURO) FROM KORVA_FIS.CTE_SEGURO S2"
    "       WHERE S2.ID_CTE = C.ID_CTE AND S2.RESPONSAVEL_SEGURO = 4)"
    "  JOIN KORVA_FIS.SEGURADORA G ON G.ID_SEGURADORA = S.ID_SEGURADORA"
    " WHERE C.SITUACAO = 'C' AND S.SITUACAO_AVERBACAO = 'P' AND S.XML_RETORNO_AVERBACAO IS NOT NULL"
    "   AND G.BO_ENVIAR_AVERBACAO_PENDENTE = 1 AND TRUNC(SYSDATE) - TRUNC(C.DATA_EMISSAO) <= NVL(G.NUMERO_DIA_ENVIO, 0)");

} // namespace

// Sends one CT-e to its insurer and returns the outcome, writing nothing to the database. Two
// outcomes are settled without calling the service; a failing call or an unreadable reply leaves
// as an exception, which processarAverbacaoCTe turns into a log line. Where several insurance rows
// match, the one with the lowest ID_CTE_SEGURO is used.
TXMLAverbacao PaginaCTe::averbarDocumentoCTe(bool cancelando, double id_cte)
{
    TXMLAverbacao r;
    db::Query q(kSqlDadosAverbacaoCTe);
    q.paramByName(QStringLiteral("id_cte")).setAsFloat(id_cte);
    q.open();
    // No row means that the CT-e is not of type 0, has no insurance under responsible 4 with a
    // registered insurer, or has its endorsement already cancelled. The last case keeps a
    // cancellation from being sent twice.
    if (q.isEmpty()) {
        r.tipoRetorno = TTipoRetorno::trNaoPossuiSeguradora;
        return r;
    }
    // The query turns a null flag into 0, so an insurer that was never configured takes this way
    // out too.
    if (q.fieldByName(QStringLiteral("UTILIZA_WEB_SERVICE")).asInteger() != 1) {
        r.tipoRetorno = TTipoRetorno::trNaoUtilizaWebService;
        return r;
    }
    // The insurer's password is the name of an installation setting, never the password.
    const QString senha = ConfiguracaoInstalacao(q.fieldByName(QStringLiteral("SENHA_WEB_SERVICE")).asString().trimmed());
    auto servico = U_AverbacaoSeguroATM::GetATMWebSvrPortType(false, q.fieldByName(QStringLiteral("ENDERECO_WEBSERVICE")).asString().trimmed());
    // The same operation carries both an endorsement and its cancellation; what differs is the
    // document sent, the CT-e's own XML or the XML of its cancellation.
    const QString resposta = servico->averbaCTe(q.fieldByName(QStringLiteral("USUARIO_WEB_SERVICE")).asString(), senha,
                                                q.fieldByName(QStringLiteral("CODIGO_ATM")).asString(),
                                                q.fieldByName(cancelando ? QStringLiteral("XML_CANCELAMENTO") : QStringLiteral("ARQUIVO_CTE")).asString());
    return edoc::lerRetornoAverbacao(resposta);
}

// Turns the outcome into a one-letter state and stores it on the CT-e's insurance row, then brings
// the copies of the number at the MDF-e into line: removed on a cancellation, added otherwise. The
// insertion skips an MDF-e insurance that already holds the number, so repeating an endorsement
// with the same protocol adds no second copy.
void PaginaCTe::gravarRetornoAverbacao(const TXMLAverbacao& r, bool cancelando, double id_cte)
{
    // Tested before the direction, so a failed cancellation becomes 'P' and not 'C'. With
    // trAverbado the direction decides: 'C' when cancelling, 'A' when endorsing.
    const bool pendente = r.tipoRetorno == TTipoRetorno::trErroAverbacao || r.tipoRetorno == TTipoRetorno::trNaoUtilizaWebService
                          || r.tipoRetorno == TTipoRetorno::trNaoPossuiSeguradora;
    // A reply of the insurer's test mode is kept as such, never as an endorsement.
    const QString estado = pendente ? QStringLiteral("P") : cancelando ? QStringLiteral("C")
                           : r.tipoRetorno == TTipoRetorno::trTeste ? QStringLiteral("T")
                                                                     : QStringLiteral("A");
    db::Connection& c = db::mainConnection();
    // Without a date in the reply the server's clock is used. Otherwise Oracle parses the day and
    // the hour, joined by one space, and text it rejects raises an error here, before the
    // transaction opens and before anything is written.
    const QVariant data = r.DataAverbacao.trimmed().isEmpty()
                              ? QVariant(DataHoraServidor())
                              : c.scalar(QStringLiteral("SELECT TO_DATE(:1, 'DD/MM/YYYY HH24:MI:SS') FROM dual"),
                                         {r.DataAverbacao.trimmed() + u' ' + r.HoraAverbacao.trimmed()});
    // Shared by the statements below, each of which replaces :id with :1; that is why id_cte comes
    // first in their value lists. MIN narrows the filter to one row even if the CT-e has several
    // insurances under responsible 4.
    const QString filtro = QStringLiteral(" WHERE id_cte_seguro = (SELECT MIN(id_cte_seguro) FROM korva_fis.cte_seguro"
                                          " WHERE id_cte = :id AND responsavel_seguro = 4)");
    db::Database& banco = *db::Database::byAlias(QStringLiteral("Data_Base"));
    // The insurance row and the copies at the MDF-e are changed under the same transaction, so
    // that one is not stored without the other.
    db::TransactionIfNone tx(banco);
    if (estado == QLatin1String("P")) {
        // Only the state changes; the reply, number and date of an earlier endorsement stay. This
        // matters for a failed cancellation: with XML_RETORNO_AVERBACAO still filled,
        // kSqlCTePendenteAverbacao can find the CT-e and send it again.
        c.execute(QStringLiteral("UPDATE korva_fis.cte_seguro SET situacao_averbacao = 'P'") + QString(filtro).replace(QStringLiteral(":id"), QStringLiteral(":1")),
                  {id_cte});
    } else if (cancelando) {
        // The endorsement keeps its own number (the MDF-e's copy of it goes); the
        // cancellation's protocol lives in its reply.
        const QVariant averbacao = c.scalar(QStringLiteral("SELECT numero_averbacao FROM korva_fis.cte_seguro")
                                                + QString(filtro).replace(QStringLiteral(":id"), QStringLiteral(":1")),
                                            {id_cte});
        // The values go by the number of the placeholder and not by its place in the text: :1
        // stands last in the statement but first in the list.
        c.execute(QStringLiteral("UPDATE korva_fis.cte_seguro SET xml_retorno_cancelamento = :2,"
                                 " usuario_cancelamento = :3, data_cancelamento = :4, situacao_averbacao = :5")
                      + QString(filtro).replace(QStringLiteral(":id"), QStringLiteral(":1")),
                  {id_cte, r.XML, UsuarioAtual().trimmed(), data, estado});
        // The number alone is not enough to delete by: the subquery limits the deletion to
        // insurances of MDF-e that carry this CT-e. If no number had been stored, the comparison
        // with null matches no row and nothing is deleted.
        c.execute(QStringLiteral("DELETE FROM korva_fis.mdfe_seguro_averbacao WHERE numero_averbacao = :1 AND id_mdfe_seguro IN"
                                 " (SELECT S.ID_MDFE_SEGURO FROM KORVA_FIS.MDFE_SEGURO S JOIN KORVA_FIS.MDFE_DOCUMENTO D"
                                 " ON D.ID_MDFE = S.ID_MDFE WHERE D.ID_CTE = :2)"),
                  {averbacao, id_cte});
    } else {
        // Takes both a real endorsement and a test reply; the state bound as :6, 'A' or 'T', is
        // what tells them apart afterwards.
        c.execute(QStringLiteral("UPDATE korva_fis.cte_seguro SET origem_averbacao = 'A', xml_retorno_averbacao = :2,"
                                 " numero_averbacao = :3, usuario_averbacao = :4, data_averbacao = :5, situacao_averbacao = :6")
                      + QString(filtro).replace(QStringLiteral(":id"), QStringLiteral(":1")),
                  {id_cte, r.XML, r.ProtocoloAverbacao, UsuarioAtual().trimmed(), data, estado});
        // The number bound twice, once a value and once compared with the column: a server
        // gives one parameter one type, and took it for a text there and a VARCHAR2 here.
        c.execute(QStringLiteral("INSERT INTO korva_fis.mdfe_seguro_averbacao (id_mdfe_seguro_averbacao, id_mdfe_seguro, numero_averbacao)"
                                 " SELECT korva_fis.sq_mdfe_seguro_averbacao.NEXTVAL, S.ID_MDFE_SEGURO, :1"
                                 "   FROM KORVA_FIS.MDFE_SEGURO S JOIN KORVA_FIS.MDFE_DOCUMENTO D ON D.ID_MDFE = S.ID_MDFE"
                                 "  WHERE D.ID_CTE = :2 AND NOT EXISTS (SELECT 1 FROM KORVA_FIS.MDFE_SEGURO_AVERBACAO A"
                                 "        WHERE A.ID_MDFE_SEGURO = S.ID_MDFE_SEGURO AND A.NUMERO_AVERBACAO = :3)"),
                  {r.ProtocoloAverbacao, id_cte, r.ProtocoloAverbacao});
    }
    tx.commit();
}

// Goes through the query given and sends each CT-e on its own, the direction taken from the row's
// SITUACAO. Both the ticked CT-e and the pending cancellations come through here, so the query
// must bring ID_CTE, SITUACAO and NUMERO_DOCUMENTO.
void PaginaCTe::processarAverbacaoCTe(db::Query& ctes)
{
    for (ctes.first(); !ctes.eof(); ctes.next()) {
        const double id = ctes.fieldByName(QStringLiteral("ID_CTE")).asFloat();
        const bool cancelando = ctes.fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("C");
        const QString acao = cancelando ? QStringLiteral("Cancelamento Averbação") : QStringLiteral("Averbado");
        const QString numero = ctes.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
        // One CT-e's failure (a reply that cannot be read, the service down) is its own red
        // line; its insurance row keeps its state and the others go on.
        try {
            const TXMLAverbacao r = averbarDocumentoCTe(cancelando, id);
            switch (r.tipoRetorno) {
            case TTipoRetorno::trAverbado:
                g().exibirLog(QString(), ResultColor::Green);
                // Stored before the message is written, so the log announces success only for an
                // outcome already in the database. If storing fails, the handler below writes a
                // red line instead.
                gravarRetornoAverbacao(r, cancelando, id);
                g().exibirLog(QStringLiteral("Averbação Seguro. CTe ") + numero + u' ' + acao + QStringLiteral(" com Sucesso! Protocolo Averbação: ")
                              + r.ProtocoloAverbacao,
                          ResultColor::Green);
                break;
            case TTipoRetorno::trErroAverbacao:
                g().exibirLog(QString(), ResultColor::Red);
                // The error is stored as well, as state 'P'; the insurer's code and description go
                // only to the log.
                gravarRetornoAverbacao(r, cancelando, id);
                g().exibirLog(QStringLiteral("Averbação Seguro. CTe ") + numero + QStringLiteral(". Erro: ") + r.CodigoErro + QStringLiteral(" | ")
                              + r.DescCompletaErro,
                          ResultColor::Red);
                break;
            case TTipoRetorno::trTeste:
                g().exibirLog(QString(), ResultColor::Green);
                gravarRetornoAverbacao(r, cancelando, id);
                g().exibirLog(QStringLiteral("Averbação Seguro. CTe ") + numero + QStringLiteral(" Averbado com Sucesso! Protocolo Averbação: ")
                              + r.ProtocoloAverbacao + QStringLiteral(" (ambiente de teste da seguradora)"),
                          ResultColor::Green);
                break;
            // A CT-e with no insurer, or whose insurer has no web service, is passed over without
            // a log line and without touching its insurance row.
            default:
                break;
            }
        } catch (const db::Abort&) {
            // Caught ahead of the general handler so that an abort does not become one CT-e's red
            // line: it leaves the loop, and the remaining CT-e are not sent.
            throw;
        } catch (const std::exception& e) {
            g().exibirLog(QString(), ResultColor::Red);
            g().exibirLog(QStringLiteral("Averbação Seguro. CTe ") + numero + QStringLiteral(". Erro: ") + QString::fromUtf8(e.what()),
                      ResultColor::Red);
        }
    }
}

// Replaces the contents of key 1 with the pending cancellations and reopens the shared selection
// query over them. The user's own selection is gone from key 1 afterwards, so the caller must have
// saved it first and must put it back. With nothing pending, key 1 is left empty.
db::Query& PaginaCTe::selecionarCTeAverbacaoPendente()
{
    LimpaClausulaIn(1);
    db::Query q(kSqlCTePendenteAverbacao);
    q.open();
    for (q.first(); !q.eof(); q.next())
        InsereClausulaIn(1, q.fieldByName(QStringLiteral("ID_CTE")).asFloat());
    // An open query keeps the rows it has already read; closing and opening it is what makes it
    // follow the new contents of key 1.
    m->Q_CTeSelecionado.close();
    m->Q_CTeSelecionado.open();
    return m->Q_CTeSelecionado;
}

// Runs two passes, first over the ticked CT-e and then over the pending cancellations, and finally
// restores the selection that the second pass replaced.
void PaginaCTe::averbarSeguroCTe(db::Query& ctes)
{
    // The ticked CT-e are kept apart: the pending ones reuse the selection query.
    QList<double> ids;
    // Read before anything else, since both the shared query and key 1 are overwritten further
    // down.
    for (ctes.first(); !ctes.eof(); ctes.next())
        ids << ctes.fieldByName(QStringLiteral("ID_CTE")).asFloat();
    // Rebuilds key 1 from the saved ids, reopens the query and ticks the rows again. It is called
    // at the end of a normal run and again from the general handler, so an ordinary error halfway
    // does not leave the pending CT-e as the user's selection.
    auto retica = [&] {
        LimpaClausulaIn(1);
        for (double id : ids)
            InsereClausulaIn(1, id);
        m->Q_CTeSelecionado.close();
        m->Q_CTeSelecionado.open();
        remarcarSelecaoCTe(m->Q_CTeSelecionado);
    };
    try {
        if (!ids.isEmpty()) {
            try {
                // Asked only when something is ticked. An ordinary failure of this check is
                // dropped and the endorsement goes ahead, while an abort still ends the run.
                consultarStatusServicoCTe();
            } catch (const db::Abort&) {
                throw;
            } catch (const std::exception&) {
            }
        }
        {
            // A query of its own with the same SQL, opened after the status check so that it reads
            // the rows as they stand by then. Its block closes before key 1 is refilled for the
            // pending ones.
            db::Query selecao(m->Q_CTeSelecionado.sql().text());
            selecao.open();
            processarAverbacaoCTe(selecao);
        }
        // The pending CT-e have SITUACAO 'C', so they go out as cancellations. One cancelled
        // successfully in the first pass now has state 'C' and is not selected again; one that
        // failed there is back to 'P' and may be tried a second time in the same run.
        processarAverbacaoCTe(selecionarCTeAverbacaoPendente());
        retica();
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        retica();
        g().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
    }
}

void PaginaCTe::btnAverbarSeguroClick()
{
    // Without control of the process nothing is sent: the abort comes before the log is cleared,
    // so the lines of the previous run stay on the screen.
    if (g().FSemControle()) {
        ui::dialogs().warning(QStringLiteral("Atenção! \"Não poder ser efetuada a Averbação do Documento Fiscal\"! Processo sem Controle."));
        db::abort();
    }
    g().limpaLog();
    g().exibirLog(QStringLiteral("Iniciando processo de Averbação Seguro CTe..."));
    // Errors of the run are red lines of the log, never dropped.
    try {
        // The selection is made inside the try, so a failure in reading the ticked CT-e also
        // reaches the log.
        averbarSeguroCTe(selecionarCTe());
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        g().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
    }
}

} // namespace edoc
