// The NF-e road of the manager: the batch send, the single resend that ignores the server's
// mode, the verdicts written to the database, the resolve and discard of documents in
// processing, and the service status.
#include "edoc/nfe/PaginaNFe.h"
#include "edoc/nfe/PaginaNFePrivate.h"

#include "edoc/gerenciador/Moldura.h"
#include "edoc/gerenciador/PaginaEDocApoio.h"

#include "edoc/ManagerAPIWeb.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"

#include "edoc/EmailDocumento.h"

#include "shell/U_KORVA.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"

#include <QCryptographicHash>

using namespace edoc::janela;
namespace ui = platform::ui;
using platform::ui::ResultColor;

namespace {

// Sends NF-e to the manager over HTTP, turns each answer into a situation in the database and runs
// the boleto, card and monitoring steps that follow. The send builds the text of every selected
// document, marks them all as in processing, posts one batch and then queries the verdicts by
// batch number. The resolve asks the manager about documents one at a time, by access key. Both
// end in atualizarSituacaoNFe, where a situation letter becomes database writes and, in
// contingency, a discard and a second send. Each situation update commits on its own, so a later
// failure does not undo an earlier one.
const QString kCamposLote = QStringLiteral(
    "/ManagerAPIWeb/nfe/consulta?Campos=nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,"
    "nnf,serie,nprotcanc,xmldestinatario&Visao=TspdNFe&Filtro=lote=");
// Single-document form of the query above, limited to one result. It does not request
// xmldestinatario, so an authorised document found this way may arrive without its XML, which
// atualizarSituacaoNFe then downloads.
const QString kCamposChave = QStringLiteral(
    "/ManagerAPIWeb/nfe/consulta?limite=1&Campos=nprotenvio,chave,cstat,motivo,situacao,envemail,email,dtCancelamento,"
    "dtAutorizacao,numero,serie,nprotcanc&Filtro=chave=");

// Splits a reply into its non-blank lines, accepting both line endings: "a\r\n\r\nb\n" gives "a"
// and "b". The kept lines are not trimmed, so leading and trailing spaces still reach the parser.
// An empty reply gives an empty list, which is why callers wanting one line use value(0) and get
// an empty string instead of an out-of-range access.
QStringList linhasResposta(const QString& r)
{
    QStringList linhas = QString(r).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    linhas.removeIf([](const QString& l) { return l.trimmed().isEmpty(); });
    return linhas;
}

// One single-row update committed at once; an error carries its text and the database's.
void blocoNFe(const QString& bloco, const std::vector<QVariant>& valores, const QString& erro)
{
    // The values bind by position, so their order must follow :1, :2, :3 in the block. A COMMIT
    // inside a block closes whatever transaction the connection has open, so these helpers do not
    // belong in the middle of a larger one.
    try {
        db::mainConnection().execute(bloco, valores);
    } catch (const db::Error& e) {
        // The caller's text comes first and the database message on the next line. Exceptions of
        // other types pass through without the prefix.
        throw db::Error(erro + kCr + e.message());
    }
}

QString usuarioBanco()
{
    return UsuarioAtual().trimmed();
}

// Also records the current user as the transmitter, and does so again each time a document is
// confirmed as still in processing, so the column holds whoever last set 'P'.
void setarSituacaoNFeProcessamento(double id)
{
    blocoNFe(QStringLiteral("BEGIN UPDATE korva_nfe.nota_fiscal SET situacao = 'P', usuario_transmissao = :1"
                            " WHERE id_nota_fiscal = :2; COMMIT; END;"),
             {usuarioBanco(), id}, QStringLiteral("Problemas ao setar a NFe em processamento"));
}

// Changes the situation alone: the number, key and transmitting user stay on the row.
void setarSituacaoNFeDigitacao(double id)
{
    blocoNFe(QStringLiteral("BEGIN UPDATE korva_nfe.nota_fiscal SET situacao = 'D' WHERE id_nota_fiscal = :1; COMMIT; END;"),
             {id}, QStringLiteral("Problemas ao setar a NFe em digitação"));
}

// The denial goes through a package procedure instead of a plain UPDATE, with the COMMIT in the
// same block.
void setarSituacaoNFeDenegada(double id)
{
    blocoNFe(QStringLiteral("BEGIN korva_nfe.pkg_nota_fiscal.denegar_nfe_facade(:1); COMMIT; END;"), {id},
             QStringLiteral("Problemas ao setar a situação da NFe para Denegada!"));
}

// An empty protocol is stored as NULL. An empty date is bound as NULL, so TO_DATE yields NULL and
// NVL falls back to the database clock; a filled one must look like "05/03/2024 14:07:09" or the
// update fails.
void setarSituacaoNFeCancelada(double id, const QString& protocolo, const QString& data)
{
    blocoNFe(QStringLiteral("BEGIN UPDATE korva_nfe.nota_fiscal SET situacao = 'C', protocolo_cancelamento = :1,"
                            " data_cancelamento = NVL(TO_DATE(:2, 'dd/MM/YYYY HH24:MI:ss'), SYSDATE)"
                            " WHERE id_nota_fiscal = :3; COMMIT; END;"),
             {protocolo.isEmpty() ? QVariant() : QVariant(protocolo), data.isEmpty() ? QVariant() : QVariant(data), id},
             QStringLiteral("Problemas ao setar a NFe para Cancelada"));
}

// There is no COMMIT in this block, unlike the situation updates. A rule that raises becomes an
// exception here and stops the caller before its next step.
void validarRegraTransportadora(double id)
{
    blocoNFe(QStringLiteral("BEGIN korva_nfe.pkg_nota_fiscal.validaregratransportadora(:1); END;"), {id},
             QStringLiteral("Problemas na Validação"));
}

// Situations a resolve may act on: still at the server, verdict pending.
bool pendente(const QString& s)
{
    // An empty situation counts as pending, so a query that brought no verdict still leads to a
    // resolve. Final letters such as 'A', 'C', 'G' and 'D' are not pending and are written to the
    // database without posting a resolve.
    return s.isEmpty() || s == QLatin1String("P") || s == QLatin1String("REGISTRADA") || s == QLatin1String("ENVIADA")
           || s == QLatin1String("RECEBIDA");
}

} // namespace

namespace edoc {

// The steps that follow an authorisation, for the authorised NF-e of the selection: the
// boletos of their titles (only those without one yet), the trips of their loads and their
// traceability (loads still pending there). Run by the send and by the resolve that finds
// a document authorised.
void PaginaNFe::etapasAposAutorizacao(db::Query& notas)
{
    // A blank line after the documents' results, then the titles' boletos; a failure there is
    // a red line and the other steps go on.
    g().exibirLog(QString(), ResultColor::Black);
    try {
        g().gerarBoletosNFe(notas);
    } catch (const db::Abort&) {
        // Abort is caught before std::exception and passed on, so that it ends the whole operation
        // instead of becoming one more red line in the log. The same pair of handlers recurs
        // through the methods below.
        throw;
    } catch (const std::exception& e) {
        g().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
    }
    g().remarcarSelecao(notas);
    // The loads of the authorised invoices: their trips and their traceability.
    if (g().utilizaSistemaMonitoramento())
        g().enviarXMLViagemMonitoramento();
    if (g().utilizaIntegracaoSafeTrace())
        g().enviarRomaneiosSafeTrace();
}

// Runs the whole send for the selection and turns any failure except Abort into red log lines. An
// exception from the batch skips the billing, the card capture and the steps after authorisation,
// while a single unreadable reply line does not, because enviarLoteNFe handles that itself.
void PaginaNFe::enviarNFeFacade(db::Query& notas)
{
    if (!g().validarSelecaoEnvio(QStringLiteral("E")))
        return;
    try {
        if (!notas.isEmpty())
            consultarStatusServico();
        g().limpaLog();
        // Orders paid by card: checked before the send, captured once authorised.
        const bool romaneio = moldura().paginaCorrente(g().TabSheetRomaneio());
        // The page is tested once and kept in a flag, so the checks before the send and the
        // captures after it always go together.
        if (romaneio) {
            validarPreAutorizacoesSupplierPay();
            retiraRecusadasCartao(notas);
        }
        TRetornoManager retorno;
        // The selection is tested again because the card check just above may have removed
        // documents from it. An empty batch is not posted.
        if (!notas.isEmpty())
            enviarLoteNFe(notas, retorno);
        if (romaneio) {
            enviarFaturamentoSupplierPay();
            solicitarBoletosSupplierPay();
            capturarPagamentoCartao();
        }
        etapasAposAutorizacao(notas);
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        g().remarcarSelecao(notas);
        g().exibirLog(QString(), ResultColor::Red);
        g().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
    }
}

// Builds, posts and reads back one batch. Any failure up to the query of the verdicts throws and
// ends the batch; after that, failures are confined to their own document. On return, retorno
// holds the last document that was handled without error.
void PaginaNFe::enviarLoteNFe(db::Query& notas, TRetornoManager& retorno)
{
    Moldura& mo = moldura();
    // The manager must not number the documents itself: the program does.
    if (g().retornaNumeroAutomatico(QStringLiteral("NFE")) == QLatin1String("1"))
        throw db::Error(QStringLiteral("Atenção! Operação não permitida!\r    O ducumento NF-e está com numeração\r      "
                                           "automática ativa no ManagerEdoc."));
    // On this page outgoing and incoming documents cannot share a batch. TIPO_DOCUMENTO 1 counts
    // as outgoing and any other value as incoming, so types 1, 1, 0 give 2 and 1 and the send is
    // refused before anything is built or posted.
    if (mo.paginaCorrente(g().TabSheetOrdemCompra())) {
        int saidas = 0, entradas = 0;
        for (notas.first(); !notas.eof(); notas.next())
            (notas.fieldByName(QStringLiteral("TIPO_DOCUMENTO")).asInteger() == 1 ? saidas : entradas)++;
        if (saidas > 0 && entradas > 0) {
            ui::dialogs().error(QStringLiteral("Por favor, selecione e envie primeiro a Nota de Entrada e depois a Nota de Devolução!"));
            return;
        }
    }

    g().exibirLog(QStringLiteral("Montando lote de envio NFe..."));
    QStringList lote;
    // The number returned here is the only link between the post and the later query, which
    // filters by it.
    const qint64 numeroLote = edoc::gerarNumeroLote(lote);
    lote << QStringLiteral("Formato=tx2");
    QList<double> ids;
    for (notas.first(); !notas.eof(); notas.next()) {
        TNFe nfe;
        nfe.id_nota = int(notas.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger());
        if (notas.fieldByName(QStringLiteral("FORMA_EMISSAO")).asInteger() == 1)
            atualizarFormaEmissaoNFe(nfe);
        // The carrier rule runs before the text is generated, so a document that breaks it stops
        // the batch while nothing has been posted.
        validarRegraTransportadora(nfe.id_nota);
        // Brings the number, series and key from the database into the selected row. The log line
        // below shows that number, and the reply loop finds the row again by that key.
        atualizarNumeracaoNFe(notas);
        gerarTX2NFe(nfe);
        lote << nfe.NFe;
        ids << nfe.id_nota;
        g().exibirLog(QStringLiteral("NFe ") + notas.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString()
                      + QStringLiteral(" adicionado ao lote."));
    }
    // In processing only once the whole batch is built: a document whose TX2 failed is
    // still in typing, with nothing posted.
    for (double id : ids)
        setarSituacaoNFeProcessamento(id);

    g().exibirLog(QStringLiteral("Enviando Lote...aguardando retorno da SEFAZ"));
    const QString resposta = mo.cliente().post(QStringLiteral("/ManagerAPIWeb/nfe/envia"), {{QStringLiteral("arquivo"), lote.join(u'\n')}});
    // The reply to the post is only checked for an exception. The verdicts come from the query by
    // batch number that follows.
    edoc::validaException(resposta, mo.delimitador());
    g().exibirLog(QStringLiteral("Processando retorno..."));
    const QString consulta = mo.cliente().get(kCamposLote + QString::number(numeroLote));
    edoc::validaException(consulta, mo.delimitador());
    const QString modo = g().formaEmissaoSelecionada().descricao;
    for (const QString& linha : linhasResposta(consulta)) {
        // A line the program cannot read is reported and the other documents go on.
        try {
            // The key is the second field because kCamposLote asks for nprotenvio and then chave;
            // changing that order breaks this lookup. With "|" as delimiter, "135|3524|100" gives
            // "3524".
            const QString chave = linha.section(mo.delimitador(), 1, 1).trimmed();
            // locate also moves the cursor to the matching row, so the ID_NOTA_FISCAL read next
            // belongs to this key. A line without a key, or with one outside the selection, is
            // passed over silently.
            if (chave.isEmpty() || !notas.locate(QStringLiteral("CHAVE_ACESSO"), chave))
                continue;
            const TRetornoManager r = verificarRetornoContingencia(
                int(notas.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger()), chave, false, modo, linha);
            // The true allows one resend in case the document is held under EPEC.
            atualizarSituacaoNFe(r, true);
            g().exibirRetornoDocumento(r, QStringLiteral("NFe"));
            retorno = r;
        } catch (const db::Abort&) {
            throw;
        } catch (const std::exception& e) {
            g().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
        }
    }
}

// Sends one document again with its own batch number. atualizarSituacaoNFe calls it after
// discarding the manager's copy of an EPEC document, and it calls that method back to record the
// new verdict.
TRetornoManager PaginaNFe::reenviarNFeIgnorandoModo(const QString& id, const QString& chave)
{
    Moldura& mo = moldura();
    g().exibirLog(QStringLiteral("Envio NFe..."));
    QStringList lote;
    const qint64 numeroLote = edoc::gerarNumeroLote(lote);
    lote << QStringLiteral("Formato=tx2");
    TNFe nfe;
    nfe.id_nota = id.toInt();
    gerarTX2NFe(nfe);
    // Set only after the text was generated, so a failure in gerarTX2NFe leaves the situation as
    // it was.
    setarSituacaoNFeProcessamento(nfe.id_nota);
    // The flag goes into the batch text after the document's lines, not into the address of the
    // request.
    lote << nfe.NFe << QStringLiteral("ignorarmodo=true");
    g().exibirLog(QStringLiteral("Enviando NFe...aguardando retorno da SEFAZ"));
    const QString resposta = mo.cliente().post(QStringLiteral("/ManagerAPIWeb/nfe/envia"), {{QStringLiteral("arquivo"), lote.join(u'\n')}});
    edoc::validaException(resposta, mo.delimitador());
    g().exibirLog(QStringLiteral("Processando retorno..."));
    const QString consulta = mo.cliente().get(kCamposLote + QString::number(numeroLote));
    edoc::validaException(consulta, mo.delimitador());
    const QStringList linhas = linhasResposta(consulta);
    // One document was sent, so only the first reply line is read. With no line at all, an empty
    // string goes to the parser.
    const TRetornoManager r = verificarRetornoContingencia(nfe.id_nota, chave, false, g().formaEmissaoSelecionada().descricao,
                                                           linhas.value(0));
    // The false breaks the cycle: with true, a document still reported under EPEC would be
    // discarded and sent again without end.
    atualizarSituacaoNFe(r, false);
    g().exibirRetornoDocumento(r, QStringLiteral("NFe"));
    return r;
}

// Turns a reply into a result record. With consultarPelaChave the record comes from a fresh query
// by key, and resposta serves only to detect a contingency registration; otherwise resposta itself
// is parsed. Failures other than Abort gain a common warning text.
TRetornoManager PaginaNFe::verificarRetornoContingencia(int id, const QString& chave, bool consultarPelaChave, const QString& modo,
                                                      const QString& resposta)
{
    try {
        // Worked out from the raw reply before the record is filled, then applied to the finished
        // record, so it holds for both ways of obtaining it.
        const bool registrou = edoc::registroContingencia(modo, resposta);
        TRetornoManager r;
        if (consultarPelaChave)
            r = g().consultarDocumento(chave, id);
        else
            edoc::lerRetornoConsulta(resposta, moldura().delimitador(), id, edoc::AbaRetorno::NFe, r);
        // Set here for both branches, because atualizarSituacaoNFe uses this id to choose the row
        // it updates.
        r.id_documento = id;
        edoc::aplicaRegistroContingencia(r, modo, registrou);
        return r;
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw db::Error(QStringLiteral("Atenção! O Manager eDoc encontrou problemas com esta NFe! Verifique! \r")
                        + QString::fromUtf8(e.what()));
    }
}

// Reads the manager's current view of a document without changing anything in the database.
// resolverNFe uses it both for the first look and for the second one after a refused resolve.
TRetornoManager PaginaNFe::consultarNFePorChave(const QString& chave, double id)
{
    const QString r = moldura().cliente().get(kCamposChave + QString::fromLatin1(edoc::CodificaValor(chave)));
    edoc::validaException(r, moldura().delimitador());
    TRetornoManager retorno;
    edoc::lerRetornoConsulta(linhasResposta(r).value(0), moldura().delimitador(), id, edoc::AbaRetorno::NFe, retorno);
    return retorno;
}

// Applies the manager's verdict to the database according to the situation letter. A letter not
// handled here, or an empty one, changes nothing, so the document keeps its present situation.
// reenviarEPEC says whether an EPEC document in processing may be discarded and sent again.
void PaginaNFe::atualizarSituacaoNFe(const TRetornoManager& r, bool reenviarEPEC)
{
    Moldura& mo = moldura();
    const double id = r.id_documento;
    if (r.situacao == QLatin1String("A")) {
        // The XML first: an exception reply stores nothing, and situation, protocol and XML
        // are written in one transaction.
        QString xml = r.xmlDestinatario;
        // The XML that came with the reply is used when present, which saves a request per
        // document in a batch.
        if (xml.trimmed().isEmpty()) {
            try {
                xml = mo.cliente().get(QStringLiteral("/ManagerAPIWeb/nfe/xml?ChaveNota=") + QString::fromLatin1(edoc::CodificaValor(r.chaveAcesso)));
                edoc::validaException(xml, mo.delimitador());
            } catch (const std::exception& e) {
                throw db::Error(QStringLiteral(" Falha ao obter o XML da NFe!\r") + QString::fromUtf8(e.what()));
            }
        }
        db::Database& banco = *db::Database::byAlias(QStringLiteral("Data_Base"));
        try {
            db::TransactionIfNone tx(banco);
            db::Query q(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'A',"
                                       " data_autorizacao = TO_DATE(:data, 'dd/MM/YYYY HH24:MI:ss'), numero_protocolo = :protocolo,"
                                       " arquivo_nfe = :xml WHERE id_nota_fiscal = :id"));
            q.paramByName(QStringLiteral("data")).setAsString(r.dataAutorizacao);
            q.paramByName(QStringLiteral("protocolo")).setAsString(r.protocolo);
            // The XML is bound as a CLOB because it can exceed the length of an ordinary text
            // parameter.
            q.paramByName(QStringLiteral("xml")).setAsClob(xml);
            q.paramByName(QStringLiteral("id")).setAsFloat(id);
            q.execSQL();
            tx.commit();
        } catch (const db::Error& e) {
            throw db::Error(QStringLiteral("Problemas ao setar a NFe para Autorizada") + kCr + e.message());
        }
    } else if (r.situacao == QLatin1String("G")) {
        setarSituacaoNFeDenegada(id);
    } else if (r.situacao == QLatin1String("C")) {
        setarSituacaoNFeCancelada(id, r.protocoloCancelamento, r.dataCancelamento);
    } else if (r.situacao == QLatin1String("P")) {
        setarSituacaoNFeProcessamento(id);
        validarRegraTransportadora(id);
        if (r.EPEC && reenviarEPEC) {
            // The manager's copy is discarded before the resend. If the discard fails it throws,
            // and the document is not sent a second time.
            descartarNFe(r.chaveAcesso);
            reenviarNFeIgnorandoModo(QString::number(qint64(id)), r.chaveAcesso);
        }
    } else if (r.situacao == QLatin1String("D")) {
        // The discard comes first, so a document the manager would not release does not return to
        // typing. Afterwards the emission form goes back to 1.
        descartarNFe(r.chaveAcesso);
        setarSituacaoNFeDigitacao(id);
        setarFormaEmissaoNota(int(id), 1, QString());
    }
}

// Resolves the selected documents one by one, then settles the financing, the cards and, when one
// turned out authorised, the steps its send could not run. A document's own failure is logged
// inside resolverNFe and does not stop the others.
void PaginaNFe::resolverNFeFacade(db::Query& notas)
{
    try {
        g().limpaLog();
        const TFormaEmissao forma = g().formaEmissaoSelecionada();
        // Only emission codes 1 and 3 are accepted. The check comes before the selection is
        // validated and before any request to the server.
        if (forma.codigo != 1 && forma.codigo != 3) {
            ui::dialogs().warning(QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"));
            return;
        }
        if (!g().validarSelecaoEnvio(QStringLiteral("R")))
            return;
        if (!notas.isEmpty())
            consultarStatusServico();
        bool autorizou = false;
        // There is no first() here, unlike the loop further down: the work starts at the row the
        // cursor is on and runs to the end.
        for (; !notas.eof(); notas.next()) {
            const QString chave = notas.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString().trimmed();
            const int id = int(notas.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger());
            if (!chave.isEmpty()) {
                // resolverNFe stands on the left of the || on purpose. The other way round,
                // short-circuit evaluation would skip every keyed document after the first
                // authorised one.
                autorizou = resolverNFe(id, chave).situacao == QLatin1String("A") || autorizou;
            } else {
                g().exibirLog(QStringLiteral("Resolvendo NFe..."));
                // Without an access key there is nothing to ask the manager about, so the document
                // simply returns to typing.
                setarSituacaoNFeDigitacao(id);
                g().exibirLog(QStringLiteral("NFe Resolvida!!"));
            }
            g().exibirLog(QString());
        }
        g().remarcarSelecao(notas);
        // The financing scheme's steps, with those a refusal left pending on the page, then the
        // card capture.
        const QList<double> pendentes = pendentesSupplierPay(QStringLiteral("F"));
        enviarFaturamentoSupplierPay(pendentes);
        solicitarBoletosSupplierPay(pendentes);
        capturarPagamentoCartao();
        // The cancellation list joins those pending on the page with every selected document,
        // whatever its result, so no choice by outcome is made here. Repeats are not removed:
        // pending 7 and selection 7, 8 give 7, 7, 8.
        QList<double> cancelar = pendentesSupplierPay(QStringLiteral("C"));
        for (notas.first(); !notas.eof(); notas.next())
            cancelar << notas.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat();
        for (double id : cancelar)
            cancelarFaturamentoSupplierPay(id);
        // A document the resolve found authorised missed what its send runs after an
        // authorisation (its reply was lost): it is run now, over the manager's selection
        // (the caller's set may be another list, which must keep its rows and counters).
        if (autorizou) {
            g().exibirLog(QString());
            g().exibirLog(QStringLiteral("NF-e autorizada no Resolve: gerando os boletos e enviando o monitoramento e a rastreabilidade..."));
            etapasAposAutorizacao(g().Q_NFeSelecionada());
        }
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        g().remarcarSelecao(notas);
        g().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
    }
}

// Queries first and posts a resolve only while the verdict is pending. Errors other than Abort go
// to the log in red, and r is returned as far as it was filled, so the caller's loop continues.
TRetornoManager PaginaNFe::resolverNFe(int id, const QString& chave)
{
    Moldura& mo = moldura();
    TRetornoManager r;
    try {
        g().exibirLog(QStringLiteral("Consultando NFe ..."));
        r = consultarNFePorChave(chave, id);
        if (pendente(r.situacao)) {
            g().exibirLog(QStringLiteral("Setando parâmetros ..."));
            g().exibirLog(QStringLiteral("Resolvendo NFe..."));
            QString resposta;
            try {
                resposta = mo.cliente().post(QStringLiteral("/ManagerAPIWeb/nfe/resolve"), {{QStringLiteral("chaveNota"), chave}});
                edoc::validaException(resposta, mo.delimitador());
            } catch (const db::Abort&) {
                throw;
            } catch (const std::exception& e) {
                const QString mensagem = QString::fromUtf8(e.what());
                // The exception name inside the message is the only sign that the manager does not
                // know the document, so the match depends on that exact text. The rethrow reaches
                // the outer handler, which logs it.
                if (mensagem.contains(QLatin1String("EspdManNFeHandleNotFoundException"))) {
                    // The server holds no such document: it was never sent, it is typing again.
                    setarSituacaoNFeDigitacao(id);
                    throw;
                }
                // SEFAZ may have authorised it meanwhile: the situation is asked again and
                // written only when it is known; otherwise it stays in processing.
                g().exibirLog(mensagem, ResultColor::Red);
                r = situacaoAposResolveRecusado(
                    mensagem, [&] { return consultarNFePorChave(chave, id); }, [](const QString& s) { return pendente(s); });
                g().exibirLog(QStringLiteral("Processando retorno..."));
                // This path writes and shows the result itself and returns, so the common ending
                // below does not run a second time.
                atualizarSituacaoNFe(r, true);
                g().exibirRetornoDocumento(r, QStringLiteral("NFe"));
                return r;
            }
            // The reply to the resolve is not taken as the verdict: the true makes the document be
            // queried again by key.
            r = verificarRetornoContingencia(id, chave, true, QString(), resposta);
        }
        g().exibirLog(QStringLiteral("Processando retorno..."));
        atualizarSituacaoNFe(r, true);
        g().exibirRetornoDocumento(r, QStringLiteral("NFe"));
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        g().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
    }
    return r;
}

// Removes the document from the manager and leaves the database alone. A failure throws, which
// keeps callers from going on as if the copy were gone.
void PaginaNFe::descartarNFe(const QString& chave)
{
    try {
        const QString r = moldura().cliente().post(QStringLiteral("/ManagerAPIWeb/nfe/descarta"), {{QStringLiteral("chaveNota"), chave}});
        edoc::validaException(r, moldura().delimitador());
    } catch (const std::exception& e) {
        throw db::Error(QStringLiteral("Problemas ao descartar NFe do Manager e-Doc!") + QString::fromUtf8(e.what()));
    }
}

// Checks the service before a send or a resolve. It does nothing for country code 5860, while the
// status is held back, or in the FS-DA and EPEC modes. Failures are thrown, so the operation that
// asked for the status stops.
void PaginaNFe::consultarStatusServico()
{
    Moldura& mo = moldura();
    const QString modo = g().formaEmissaoSelecionada().descricao;
    if (LeConfiguracao(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt() == 5860 || !mo.statusLiberado()
        || modo == QLatin1String("FS-DA") || modo == QLatin1String("EPEC"))
        return;
    try {
        // Blocked before the request, so a second status cannot start meanwhile. Each way out
        // below then starts the wait or, when the server is in EPEC, ends it; a new exit must do
        // one of the two or the status stays blocked.
        mo.bloqueiaStatus();
        g().exibirLog(QStringLiteral("Consultando Status do Serviço..."));
        const QString r = mo.cliente().get(QStringLiteral("/ManagerAPIWeb/nfe/status"));
        if (g().verificaCertificadoVencido(r)) {
            // The button comes back after the cool-down, as after any status.
            mo.iniciaEsperaStatus();
            return;
        }
        edoc::validaException(r, mo.delimitador());
        carregarModosNFe();
        const QString modoServidor = g().validarStatus(r);
        if (modoServidor != QLatin1String("EPEC"))
            mo.iniciaEsperaStatus();
        else
            mo.encerraEsperaStatus();
        g().limpaLog();
    } catch (const db::Abort&) {
        mo.iniciaEsperaStatus();
        throw;
    } catch (const std::exception& e) {
        mo.iniciaEsperaStatus();
        throw db::Error(QString::fromUtf8(e.what()));
    }
}

// Collects the settings, runs the generator and adds the e-mail addresses. On success nfe holds
// the lines and the access key; on failure it holds the partial lines and the exception goes on.
void PaginaNFe::gerarTX2NFe(TNFe& nfe)
{
    Moldura& mo = moldura();
    edoc::ParametrosTX2NFe par;
    const QString ambiente = mo.ambiente().trimmed();
    // Only the first letter counts, in upper case: "homologacao" gives "H". An empty label gives
    // "P", and the callback set further down covers the payment groups in that case.
    par.ambiente = ambiente.isEmpty() ? QStringLiteral("P") : ambiente.left(1).toUpper();
    mo.preferenciasUsuario().close();
    // Closed and reopened so that preferences changed since the last document are taken into
    // account.
    mo.preferenciasUsuario().open();
    if (!mo.preferenciasUsuario().isEmpty()) {
        const qint64 usa = mo.preferenciasUsuario().fieldByName(QStringLiteral("UTILIZA_IMPRESSAO_EDOC")).asInteger();
        // The printer is passed when the preference is neither 0 nor 1, or is 1 with a printer
        // index other than 0. So 1 with index 0 gives none, 1 with index 2 gives one, and 2 gives
        // one whatever the index.
        if (usa != 0 && (usa != 1 || mo.indiceImpressoraEDoc() != 0))
            par.impressora = mo.preferenciasUsuario().fieldByName(QStringLiteral("IMPRESSORA")).asString();
    }
    if (!mo.parametrosAbertos())
        mo.abreParametros(0);
    mo.parametrosVendas().close();
    mo.parametrosVendas().paramByName(QStringLiteral("codigo_empresa")).setAsFloat(mo.parametros().empresa);
    mo.parametrosVendas().open();
    if (!mo.parametrosVendas().isEmpty()) {
        par.naoEnviaTransportadora = int(mo.parametrosVendas().fieldByName(QStringLiteral("NAO_ENVIAR_TRANSP_OP_INTERMUN")).asInteger());
        par.tipoPessoa = mo.parametrosVendas().fieldByName(QStringLiteral("TIPO_PESSOA")).asString();
    }
    par.identificacaoAmbiente = mo.parametros().ambiente;
    if (mo.parametros().enviaHashRespTecnico == 1) {
        // The responsible's hash: SHA-1 of its identifier and the document's key.
        db::Query k(QStringLiteral("SELECT CHAVE_ACESSO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :id"));
        k.paramByName(QStringLiteral("id")).setAsInteger(nfe.id_nota);
        k.open();
        // A missing row gives an empty key, and the hash then covers the identifier alone.
        const QString chave = k.isEmpty() ? QString() : k.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString();
        par.hashCSRT = QString::fromLatin1(
            QCryptographicHash::hash((mo.parametros().idCsrtRespTecnico + chave).toUtf8(), QCryptographicHash::Sha1).toHex());
    }
    m->gerador.log = [this](const QString& t) { g().exibirLog(t); };
    m->gerador.alerta = [this](const QString& t) { g().exibirLog(t, ResultColor::Red); };
    // The payment groups take the environment the manager's NFC-e status reports when the
    // label is empty.
    if (ambiente.isEmpty())
        par.ambienteStatusNFCe = [this] { return g().ambienteStatusNFCeManager(); };
    // Handed to the generator to be filled as it works, so the lines produced before a failure are
    // still available in the handler below.
    edoc::TX2NFe parcial;
    try {
        const edoc::TX2NFe r = m->gerador.gera(nfe.id_nota, par, &parcial);
        nfe.NFe = r.linhas;
        nfe.chave_acesso = r.chaveAcesso;
        // The billing addresses ride in the document, before its closing SALVAR, so that the
        // manager mails the authorised NF-e.
        const QStringList emails = edoc::camposEmailNFe(nfe.id_nota);
        const qsizetype salvar = nfe.NFe.lastIndexOf(QStringLiteral("SALVAR"));
        if (!emails.isEmpty() && salvar >= 0) {
            // Adding i keeps the addresses in order: with SALVAR at 10 and two entries, they land
            // at 10 and 11 and SALVAR moves to 12. The last SALVAR is used, and it must match a
            // whole line.
            for (qsizetype i = 0; i < emails.size(); ++i)
                nfe.NFe.insert(salvar + i, emails[i]);
            edoc::gravarTX2NFe(nfe.id_nota, nfe.NFe);
        }
    } catch (...) {
        // This also covers a failure while adding the addresses, in which case the generator's
        // partial lines replace those already assigned.
        nfe.NFe = parcial.linhas;
        throw;
    }
}

// Copies number, series and key from the database into the selection and into the list on screen,
// if that is another dataset. A document not found leaves both as they are.
void PaginaNFe::atualizarNumeracaoNFe(db::Query& selecao)
{
    const QVariant id = selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).value();
    db::Query q(QStringLiteral("SELECT NUMERO_DOCUMENTO, SERIE, CHAVE_ACESSO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :id"));
    q.paramByName(QStringLiteral("id")).setValue(id);
    q.open();
    if (q.isEmpty())
        return;
    auto escreve = [&](db::Dataset& alvo) {
        alvo.edit();
        alvo.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).setValue(q.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).value());
        alvo.fieldByName(QStringLiteral("SERIE")).setValue(q.fieldByName(QStringLiteral("SERIE")).value());
        alvo.fieldByName(QStringLiteral("CHAVE_ACESSO")).setValue(q.fieldByName(QStringLiteral("CHAVE_ACESSO")).value());
        alvo.post();
    };
    db::Query& ativa = g().retornaQueryAtiva();
    if (&ativa != &selecao && ativa.active()) {
        // The position is saved because work on the other dataset may move this one, while the
        // caller is looping over it. It must be restored before the last write, which goes to the
        // current row.
        const db::Bookmark marca = selecao.bookmark();
        if (ativa.locate(QStringLiteral("ID_NOTA_FISCAL"), id))
            escreve(ativa);
        if (selecao.bookmarkValid(marca))
            selecao.gotoBookmark(marca);
    }
    escreve(selecao);
    // Lets the screen repaint during a long batch. User input is held back, so a click cannot
    // start another action halfway through the loop.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace edoc
