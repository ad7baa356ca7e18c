// What follows the authorisation of a point-of-sale document (cancel, void, print, preview,
// e-mail, XML), the emission modes and service status, and the CF-e SAT operations.
#include "edoc/pdv/PontoDeVendaPrivate.h"

#include "edoc/pdv/U_SAT.h"
#include "edoc/gerenciador/U_eDoc.h"

#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"
#include "shell/Rotinas.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringConverter>

namespace edoc {

namespace db = platform::db;
using platform::ui::ResultColor;

namespace {

// Reads what() as UTF-8, so the accented Portuguese messages raised in these operations reach the
// tape and the boxes intact.
QString textoErroPosAut(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

// ---- cancellation

bool OperacoesPDV::caixaFechado(double idCupom)
{
    // A closing counts when its date is at or after the coupon's creation on the same point of
    // sale. For a coupon created at 10:00, a closing at 08:00 that day is ignored and one at 22:00
    // blocks the cancellation. An unknown coupon joins to nothing, so the count is 0 and the
    // answer is false.
    return d->valor(QStringLiteral("SELECT COUNT(*) FROM KORVA_PDV.FECHAMENTO F JOIN KORVA_PDV.CUPOM C ON C.SEQUENCIAL_PDV = F.SEQUENCIAL_PDV"
                                   " WHERE C.ID_CUPOM = :1 AND F.DATA_FECHAMENTO >= C.CRIACAO_DATA"),
                    {idCupom})
               .toInt()
           > 0;
}

// Takes the time from the database, not from the workstation, so cancellation stamps do not depend
// on the till's clock. The text format must stay in step with the TO_DATE mask in
// setarSituacaoNFCeCancelada. Any failure is replaced by one fixed message, and the original cause
// is lost.
QString OperacoesPDV::fDataServidor()
{
    try {
        return dataDoBancoPdv(d->valor(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"))).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    } catch (const std::exception&) {
        throw db::Error(QStringLiteral("Erro ao buscar a Data Servidor"));
    }
}

void OperacoesPDV::setarSituacaoNFCeCancelada(const QString& data, const QString& motivo, const QString& usuario, double idCupom)
{
    // "dd/MM/yyyy HH:mm:ss" is exactly 19 characters, so the cut drops anything after the seconds,
    // such as fractions, which the TO_DATE mask below would refuse. A blank date means now, by the
    // database's clock.
    const QString quando = data.trimmed().isEmpty() ? fDataServidor() : data.trimmed().left(19);
    d->executa(QStringLiteral("UPDATE KORVA_PDV.CUPOM SET SITUACAO = 'C', CANCELAMENTO_DATA = TO_DATE(:1, 'DD/MM/YYYY HH24:MI:ss'),"
                              " CANCELAMENTO_MOTIVO = :2, CANCELAMENTO_USER = :3, SITUACAO_WS_OFFLINE = 'P' WHERE ID_CUPOM = :4"),
               {quando, motivo, usuario, idCupom});
    // The EXISTS is not tied to the coupon's own payments: one active payment form with SEFAZ code
    // '05' is enough to mark all of this coupon's receipts as not sent, and without one they stay
    // untouched.
    d->executa(QStringLiteral("UPDATE KORVA_PDV.CUPOM_RECEBIMENTO SET RECEBIMENTO_ENVIADO = 0 WHERE ID_CUPOM = :1 AND EXISTS (SELECT 1"
                              " FROM KORVA_PDV.FORMA_PAGAMENTO WHERE CODIGO_FORMA_PGTO_SEFAZ = '05' AND ATIVO = 1)"),
               {idCupom});
}

// Marks the coupon cancelled locally, asks the manager to cancel, then consults the document and
// commits only if it is really in situation C. A refusal by situation ends normally with a red
// tape line, so the caller learns of it from the tape or the coupon. An exception inside the
// transaction ends in AbortoSilencioso.
void OperacoesPDV::CancelarNFCe(double id_Cupom, const QString& chave_Acesso, const QString& Justificativa, FitaCupom* mmFita,
                                const QString& UserName, TTipoEnvioNFCe TipoEnvio)
{
    const QString sigla = d->sigla(TipoEnvio);
    d->separador(mmFita, id_Cupom);
    d->linha(QStringLiteral("Cancelando %1...").arg(sigla), mmFita, id_Cupom);
    // Shared by the early return, the failure path and the normal end, so that the tape goes back
    // to black and gets its closing separator each time. It must run before the throw in the
    // catch.
    auto fecha = [&] {
        d->cores(mmFita, ResultColor::Black, false);
        d->separador(mmFita, id_Cupom);
    };
    auto q = d->consulta(QStringLiteral("SELECT CANCELAMENTO_DATA, SITUACAO, CANCELAMENTO_MOTIVO, NUMERO_CUPOM, DATA_EMISSAO, CHAVE_ACESSO,"
                                        " ID_CUPOM FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = :P_ID_CUPOM"));
    q->paramByName(QStringLiteral("P_ID_CUPOM")).setAsFloat(id_Cupom);
    q->open();
    if (q->fieldByName(QStringLiteral("SITUACAO")).asString() != u"A") {
        aviso(QStringLiteral("Atenção! Somente é permitido cancelar uma nota fiscal de consumidor eletrônica na situação \"Autorizada\"!"));
        fecha();
        return;
    }
    // The cancel request carries the key stored on the coupon. The caller's key serves only the
    // consultation afterwards, and when it is empty this one takes its place.
    const QString chaveCupom = q->fieldByName(QStringLiteral("CHAVE_ACESSO")).asString().trimmed();
    db::Database& banco = d->banco();
    try {
        // Opened before the cash-closing check and the local update, so both belong to the same
        // unit of work as the commit further down.
        db::TransactionIfNone tx(banco);
        if (caixaFechado(id_Cupom))
            throw db::Error(QStringLiteral("Fechamento de caixa já realizado."));
        // Done before the manager is called: if the coupon row cannot be updated, the exception
        // stops the operation while the fiscal document is still untouched.
        setarSituacaoNFCeCancelada(QString(), Justificativa, UserName, id_Cupom);
        TRetornoManager r;
        const QString resposta = d->post(QStringLiteral("/ManagerAPIWeb/%1/cancela").arg(d->segmento(TipoEnvio)),
                                         {{QStringLiteral("ChaveNota"), chaveCupom},
                                          {QStringLiteral("Justificativa"), Justificativa},
                                          {QStringLiteral("CNPJ"), parametro(QStringLiteral("CNPJ"))},
                                          {QStringLiteral("Grupo"), parametro(QStringLiteral("EDOC_GRUPO"))}});
        validaException(resposta, delimitador());
        const QString dl = delimitador();
        // The reply is protocol, code, description. With "|" as the delimiter, "77|101|Feito|ok"
        // gives "77", "101" and "Feito|ok": the last section has no end, so delimiters inside the
        // description are kept.
        r.protocoloCancelamento = resposta.section(dl, 0, 0);
        r.codigoRetorno = resposta.section(dl, 1, 1);
        r.descricaoRetorno = resposta.section(dl, 2);
        // Kept aside because the consultation below overwrites r. The reason is what the tape
        // shows on a refusal, and the protocol is the fallback when the consultation brings none.
        const QString motivo = r.descricaoRetorno;
        const QString protocolo = r.protocoloCancelamento;
        if (TipoEnvio != TTipoEnvioNFCe::TeCFE)
            r = consultarDocumentoPorChave(chave_Acesso.isEmpty() ? chaveCupom : chave_Acesso, id_Cupom, TipoEnvio);
        // The situation in r decides, not the return code of the cancel reply. Anything but C
        // leaves the block without reaching the commit.
        if (r.situacao != u"C") {
            d->cores(mmFita, ResultColor::Red, true);
            d->linha(QStringLiteral("   ") + motivo, mmFita, id_Cupom);
        } else {
            // This inner catch only adds context to the message. The new error is caught again by
            // the outer one, which shows it and aborts, so the commit below is skipped.
            try {
                d->executa(QStringLiteral("UPDATE KORVA_PDV.CUPOM SET CANCELAMENTO_PROTOCOLO = :1 WHERE ID_CUPOM = :2"),
                           {r.protocoloCancelamento.isEmpty() ? protocolo : r.protocoloCancelamento, id_Cupom});
            } catch (const std::exception& e) {
                throw db::Error(QStringLiteral("Ocorreu o seguinte erro ao atualizar no banco de dados o XML de cancelamento: ")
                                + textoErroPosAut(e));
            }
            tx.commit();
            d->cores(mmFita, ResultColor::Green, true);
            d->linha(QStringLiteral("   Evento Registrado e Vinculado a %1!").arg(sigla), mmFita, id_Cupom);
        }
    } catch (const std::exception& e) {
        const QString texto = textoErroPosAut(e);
        // The user is told here, by box and by red line. AbortoSilencioso then stops the caller
        // without a second message, so callers should not display its text.
        erro(QStringLiteral("Ocorreu um erro durante o cancelamento do Cupom! ") + texto);
        d->cores(mmFita, ResultColor::Red, true);
        d->linha(QStringLiteral("   ") + texto, mmFita, id_Cupom);
        fecha();
        throw AbortoSilencioso();
    }
    fecha();
}

// ---- void

TRetornoManager OperacoesPDV::InutilizarNFCe(const QString& Serie, const QString& NotaIni, const QString& NotaFin, const QString& motivo,
                                             bool MostrarExcecao, TTipoEnvioNFCe TipoEnvio)
{
    // The void is filed under the two-digit year of the database's clock, for example "25" in
    // 2025. A range left over from the previous year would therefore go out with the current one.
    const QString ano = d->valor(QStringLiteral("SELECT TO_CHAR(SYSDATE, 'YY') FROM DUAL")).toString();
    const QString resposta = d->post(QStringLiteral("/ManagerAPIWeb/%1/inutiliza").arg(d->segmento(TipoEnvio)),
                                     {{QStringLiteral("Ano"), ano},
                                      {QStringLiteral("Serie"), Serie},
                                      {QStringLiteral("NFIni"), NotaIni},
                                      {QStringLiteral("NFFin"), NotaFin},
                                      {QStringLiteral("CNPJ"), parametro(QStringLiteral("CNPJ"))},
                                      {QStringLiteral("Justificativa"), motivo}});
    const QString dl = delimitador();
    // The reply is split as in the cancellation: two single fields, then the rest as description.
    // The full text is kept too. Unlike most requests here, it does not pass through
    // validaException, so with MostrarExcecao false an error reply comes back as an ordinary
    // result for the caller to examine.
    TRetornoManager r;
    r.protocolo = resposta.section(dl, 0, 0);
    r.codigoRetorno = resposta.section(dl, 1, 1);
    r.descricaoRetorno = resposta.section(dl, 2);
    r.retorno_completo = resposta;
    // Both spellings of the refusal are needed, since ignoring case does not make "REJEICAO" match
    // "Rejeição": the ç and ã are different letters. The error shows the third section onwards, or
    // the whole reply when that part is blank.
    if (MostrarExcecao) {
        // An approved void (102) is a result, not an error.
        const bool recusa = resposta.contains(QLatin1String("EXCEPTION"), Qt::CaseInsensitive)
                            || resposta.contains(QLatin1String("REJEICAO"), Qt::CaseInsensitive)
                            || resposta.contains(QStringLiteral("Rejeição"), Qt::CaseInsensitive);
        if (recusa)
            throw db::Error(resposta.section(dl, 2).trimmed().isEmpty() ? resposta.trimmed() : resposta.section(dl, 2).trimmed());
    }
    return r;
}

// ---- print, preview, e-mail, XML

QString OperacoesPDV::ImprimirNFe_NFCeManagerEdoc(const QString& ID_CUPOM, const QString& chave_acesso, TTipoEnvioNFCe TipoEnvio,
                                                  const QString& TipoImpressao)
{
    Q_UNUSED(ID_CUPOM);
    // Cleared before anything can return or fail, so that afterwards it names a file only if this
    // very call downloaded a PDF and could not print it.
    d->pdfNaoImpresso.clear();
    const QString chave = chave_acesso.trimmed();
    if (chave.isEmpty())
        return {};
    // The print mode and TipoImpressao together choose the route for a coupon that is not an NF-e:
    // E and P act only on a reprint ("R"), L on both kinds. Other pairs, such as E with "I", ask
    // nothing of the manager and return an empty text.
    const QString modo = parametro(QStringLiteral("FORMA_IMPRESSAO"));
    const QString impressora = parametro(QStringLiteral("NFCE_IMPRESSORA"));
    // The encoded key is for the query strings. The plain key is still used to name the PDF and as
    // a form field, so the two must not be swapped.
    const QString k = QString::fromLatin1(CodificaValor(chave));
    // An NF-e ignores the configured print mode: it is fetched as a PDF and printed from this
    // machine. Success returns an empty text, not the address.
    if (TipoEnvio == TTipoEnvioNFCe::TeNFE) {
        const QString endereco = d->get(QStringLiteral("/ManagerAPIWeb/nfe/imprime?chavenota=%1&url=1&ModoImpressao=PDF").arg(k));
        // With url=1 the reply is used as the address of the PDF, so it must be checked before
        // baixaPdf, which would otherwise be handed an error text as an address.
        validaException(endereco, delimitador());
        const QString arquivo = d->baixaPdf(endereco, chave);
        // The DANFE goes out without a window: here, straight to the printer.
        if (!d->previa && imprimirArquivo && !imprimirArquivo(arquivo)) {
            // Stored before the throw: the document itself was downloaded, and this path lets the
            // code handling the failure still find the file.
            d->pdfNaoImpresso = arquivo;
            throw db::Error(QStringLiteral("Não foi possível imprimir o arquivo %1.").arg(arquivo));
        }
        return {};
    }
    if (modo == u"E" && TipoImpressao == u"R") {
        QString caminho = QStringLiteral("/ManagerAPIWeb/nfce/imprime?ChaveNota=%1&Url=0&ModoImpressao=impressora").arg(k);
        if (!impressora.trimmed().isEmpty())
            caminho += QStringLiteral("&Impressora=") + QString::fromLatin1(CodificaValor(impressora.trimmed()));
        // Added by concatenation, after the call to arg(). Inside a pattern, "%20" is also a place
        // marker, number 20, and a further arg() would write its value over it.
        caminho += QStringLiteral("&quantidade=1&TextoLivre=SEGUNDA%20VIA");
        const QString r = d->get(caminho);
        validaException(r, delimitador());
        return r;
    }
    // The manager supplies the PDF and this machine prints it. First print and reprint share the
    // route; only the reprint carries the "SEGUNDA VIA" text. With no imprimirArquivo set, the
    // download alone counts as success.
    if (modo == u"L") {
        QString caminho = QStringLiteral("/ManagerAPIWeb/nfce/imprime?chavenota=%1&url=1").arg(k);
        if (TipoImpressao == u"R")
            caminho += QStringLiteral("&TextoLivre=SEGUNDA%20VIA");
        const QString endereco = d->get(caminho);
        validaException(endereco, delimitador());
        const QString arquivo = d->baixaPdf(endereco, chave);
        if (imprimirArquivo && !imprimirArquivo(arquivo)) {
            d->pdfNaoImpresso = arquivo;
            throw db::Error(QStringLiteral("Não foi possível imprimir o arquivo %1.").arg(arquivo));
        }
        return endereco;
    }
    if (modo == u"P" && TipoImpressao == u"R") {
        const QString r = d->post(QStringLiteral("/ManagerAPIWeb/printmanager"), {{QStringLiteral("chave"), chave},
                                                                                  {QStringLiteral("Visao"), QStringLiteral("TspdNFCe")},
                                                                                  {QStringLiteral("sincronizadopm"), QStringLiteral("0")},
                                                                                  {QStringLiteral("cnpj"), parametro(QStringLiteral("CNPJ"))},
                                                                                  {QStringLiteral("grupo"), parametro(QStringLiteral("EDOC_GRUPO"))}});
        validaException(r, delimitador());
        return r;
    }
    return {};
}

// Always asks for a reprint ("R"), so in modes E and L the paper carries "SEGUNDA VIA". The mode
// is read from the settings, and failures reach the caller as exceptions.
void OperacoesPDV::ImprimirNFCe(const QString& chave_acesso, FitaCupom* mmFita)
{
    Q_UNUSED(mmFita);
    ImprimirNFe_NFCeManagerEdoc(QString(), chave_acesso, TTipoEnvioNFCe::teNFCE, QStringLiteral("R"));
}

void OperacoesPDV::PreviewNFCe(const QString& chave_acesso, FitaCupom* mmFita)
{
    // The preview is given a key and no coupon number, so its lines are registered under coupon 0.
    d->separador(mmFita, 0);
    d->linha(QStringLiteral("  Gerando PDF..."), mmFita, 0);
    {
        // The preview downloads the PDF the print would, without sending it to the printer.
        d->previa = true;
        // Lowers the flag when the block ends, even by an exception. Left raised after a failed
        // download, it would make later NF-e prints fetch the PDF without sending it to the
        // printer.
        struct Fim {
            bool& b;
            ~Fim() { b = false; }
        } fim{d->previa};
        // TeNFE is passed on purpose of the route: that branch downloads the PDF whatever
        // FORMA_IMPRESSAO says, and it is the one that honours the preview flag.
        ImprimirNFe_NFCeManagerEdoc(QString(), chave_acesso, TTipoEnvioNFCe::TeNFE, QStringLiteral("I"));
    }
    // The path is rebuilt here, because the print call does not return it. Folder and name, the
    // trimmed key plus ".pdf", have to agree with what baixaPdf writes.
    const QString pasta = pastaTemporaria.isEmpty() ? TF_eDoc::GetNomeDiretorioTemp() : pastaTemporaria;
    if (abrirArquivo)
        abrirArquivo(QDir(pasta).filePath(chave_acesso.trimmed() + QStringLiteral(".pdf")));
    d->separador(mmFita, 0);
}

void OperacoesPDV::EnviarEmailNFCe(double idCupom, const QString& Emails, const QString& Chave_Acesso, FitaCupom* mmFita,
                                   TTipoEnvioNFCe TipoEnvio)
{
    Q_UNUSED(idCupom);
    if (Emails.isEmpty())
        return;
    d->separador(mmFita, 0);
    d->linha(QStringLiteral("Enviando e-mail..."), mmFita, 0);
    QString resposta;
    // Captures resposta by reference, so it prints the reply as it stands when called, not the
    // empty text it holds here. If the request itself throws, that line has no reply in it.
    auto fecha = [&] {
        d->linha(QStringLiteral("   ") + resposta, mmFita, 0);
        d->linha(QStringLiteral("   E-mail enviado para: ") + Emails, mmFita, 0);
        d->separador(mmFita, 0);
    };
    try {
        resposta = d->post(QStringLiteral("/ManagerAPIWeb/%1/email").arg(d->segmento(TipoEnvio)),
                           {{QStringLiteral("EmailDestinatario"), Emails}, {QStringLiteral("ChaveNota"), Chave_Acesso}});
        validaException(resposta, delimitador());
    } catch (...) {
        // Closes the tape block first, then rethrows the same exception with its type unchanged,
        // leaving the report to the caller.
        fecha();
        throw;
    }
    fecha();
}

void OperacoesPDV::RecuperarXMLNFCe(const QString& chave_acesso, FitaCupom* mmFita, double id_Cupom, TTipoEnvioNFCe TipoEnvio)
{
    const QString chave = chave_acesso.trimmed();
    if (chave.isEmpty())
        return;
    d->separador(mmFita, 0);
    d->linha(QStringLiteral("Recuperando o xml..."), mmFita, 0);
    // The filter accepts authorised documents only. All three values go into a single arg() call:
    // it fills %1 to %3 in one pass, so percent signs inside a value are not read as markers, and
    // the "%20" of the ordering survives.
    const QString resposta = d->get(QStringLiteral("/ManagerAPIWeb/%1/consulta?&Campos=xmldestinatario&Visao=%2&Filtro=chave=%3+and+situacao=AUTORIZADA"
                                                   "&Limite=100&Inicio=0&Ordem=handle%20desc")
                                        .arg(d->segmento(TipoEnvio), TipoEnvio == TTipoEnvioNFCe::TeNFE ? QStringLiteral("TspdNFe")
                                                                                                       : QStringLiteral("TspdNFCe"),
                                             QString::fromLatin1(CodificaValor(chave))));
    validaException(resposta, delimitador());
    const QString xml = limparCDataXml(resposta);
    if (!xml.trimmed().isEmpty()) {
        // The key becomes a file name, so it may hold digits only; a slash or a dot in it could
        // point outside the folder. The check comes after the request, when there is something to
        // write.
        if (SomenteNumeros(chave) != chave)
            throw db::Error(QStringLiteral("Chave de acesso inválida: %1").arg(chave));
        const QString pasta = pastaTemporaria.isEmpty() ? TF_eDoc::GetNomeDiretorioTemp() : pastaTemporaria;
        const QString arquivo = QDir(pasta).filePath(chave + QStringLiteral(".xml"));
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw db::Error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo));
        // Written as Latin-1, one byte per character. Characters outside that set cannot be
        // represented in the file.
        auto codificador = QStringEncoder(QStringConverter::Latin1);
        f.write(codificador.encode(xml));
        // Closed before the file is offered for viewing, so that the buffered bytes are on disk
        // when another program opens it.
        f.close();
        d->linha(QStringLiteral("   Arquivo xml gerado em: ") + arquivo, mmFita, 0);
        // The 'f', 0 format keeps the number whole: coupon 1234567 would otherwise print as
        // 1.23457e+06. Without a pergunta callback nothing is opened.
        if (pergunta && pergunta(QStringLiteral("Deseja visualizar o arquivo XML referente ao cupom nº %1?").arg(id_Cupom, 0, 'f', 0))
            && abrirArquivo)
            abrirArquivo(arquivo);
    } else {
        d->linha(QStringLiteral("  Não foi possível recuperar o xml."), mmFita, 0);
    }
    d->separador(mmFita, 0);
}

// ---- status and modes

TStatusNFCe OperacoesPDV::ValidarStatusNFCe(const QString& retorno) { return lerStatusNFCe(retorno); }

TStatusNFCe OperacoesPDV::ValidarStatusNFeParametros(const QString& retorno) { return lerStatusNFeParametros(retorno); }

// The reply goes straight to the reader, without validaException, and is shown raw on the tape.
// avisoCertificado is not touched, so it still reflects the latest NF-e status query.
TStatusNFCe OperacoesPDV::ConsultarStatusNFCe(FitaCupom* mmFita)
{
    d->linha(QStringLiteral("Consultando Status do Serviço..."), mmFita, 0);
    const QString r = d->get(QStringLiteral("/ManagerAPIWeb/nfce/status"));
    const TStatusNFCe s = ValidarStatusNFCe(r);
    d->linha(QStringLiteral("   ") + r, mmFita, 0);
    return s;
}

TStatusNFCe OperacoesPDV::ConsultarStatusNFe(FitaCupom* mmFita)
{
    const QString r = d->get(QStringLiteral("/ManagerAPIWeb/nfe/status"));
    // An expired certificate is a notice, not an exception: validation is skipped and a default
    // status is returned. Callers have to look at avisoCertificado before relying on the result.
    avisoCertificado = avisoCertificadoVencido(r);
    TStatusNFCe s;
    if (avisoCertificado.isEmpty()) {
        validaException(r, delimitador());
        s = ValidarStatusNFeParametros(r);
    }
    d->linha(QStringLiteral("   ") + r, mmFita, 0);
    return s;
}

// Returns the raw reply, in the form ValidarStatusNFeParametros reads. An empty result together
// with a filled avisoCertificado means the certificate has expired; other refusals are raised.
QString OperacoesPDV::ConsultarStatusNFeParametros()
{
    const QString r = d->get(QStringLiteral("/ManagerAPIWeb/nfe/status"));
    avisoCertificado = avisoCertificadoVencido(r);
    if (!avisoCertificado.isEmpty())
        return {};
    validaException(r, delimitador());
    return r;
}

bool OperacoesPDV::verificarManagerAtivoNFCe()
{
    // The manager counts as active when its reply does not contain "EXCEPTION", whatever mode it
    // names. An exception raised by the request itself is not caught here.
    return !d->get(QStringLiteral("/ManagerAPIWeb/nfce/modo")).contains(QLatin1String("EXCEPTION"), Qt::CaseInsensitive);
}

QString OperacoesPDV::ConsultaFormaEmissaoNFCE() { return d->get(QStringLiteral("/ManagerAPIWeb/nfce/modo?GetConfig=1")); }
QString OperacoesPDV::ConsultaFormaEmissaoNFE() { return d->get(QStringLiteral("/ManagerAPIWeb/nfe/modo?GetConfig=1")); }

void OperacoesPDV::SetarModoManagerNFCe(const QString& modo)
{
    // Translates the point of sale's emission code into the manager's mode name: "1" stays "1",
    // "5" becomes "FSDA" and "9" becomes "10".
    const QString valor = modo == u"1" ? QStringLiteral("1") : modo == u"5" ? QStringLiteral("FSDA") : modo == u"9" ? QStringLiteral("10") : QString();
    try {
        const QString r = d->get(QStringLiteral("/ManagerAPIWeb/nfce/modo?modo=") + QString::fromLatin1(CodificaValor(valor)));
        // The manager's answer decides: a refusal is reported like any failure.
        validaException(r, delimitador());
    } catch (const std::exception& e) {
        // The failure ends in this box and is not rethrown, so a caller cannot tell from the call
        // whether the mode changed.
        erro(QStringLiteral("Problemas ao alterar Modo!\r") + textoErroPosAut(e));
    }
}

void OperacoesPDV::AlterarModoNFeParametros(const QString& modo)
{
    if (modo.trimmed().isEmpty())
        return;
    // Only the label "FS-DA" differs from the name the manager takes. Other modes go out as typed,
    // while the messages below keep the caller's spelling.
    const QString valor = modo == u"FS-DA" ? QStringLiteral("FSDA") : modo;
    try {
        const QString r = d->get(QStringLiteral("/ManagerAPIWeb/nfe/modo?Modo=") + QString::fromLatin1(CodificaValor(valor)));
        validaException(r, delimitador());
        informacao(modo.toUpper() != u"NORMAL" ? QStringLiteral("Modo de Emissão alterado com sucesso para Contingência ") + modo + u'\r'
                                              : QStringLiteral("Modo de Emissão alterado com sucesso para ") + modo);
    } catch (const std::exception& e) {
        erro(QStringLiteral("Problemas ao alterar Modo!\r") + textoErroPosAut(e));
    }
}

void OperacoesPDV::AtualizarTipoEmissaoPDVs(const QString& TipoEmissao, TTipoConexao TipoConexao, double Codigo_Empresa,
                                            const QString& Motivo_Contingencia, const QDateTime& Data_Contingencia)
{
    // The connection follows this call's own argument, not the type chosen in
    // setarParametrosEDocNFCe, so the main database can be updated while the operations work on
    // the point of sale's.
    db::Connection& c = TipoConexao == TTipoConexao::tcBDE ? db::mainConnection() : d->conexao();
    // Changes all active points of sale of the company at once. An invalid date, or one in 1899 or
    // earlier, is taken as no date and stored as NULL; InserirLogTipoEmissao then falls back to
    // the current time.
    c.execute(QStringLiteral("UPDATE KORVA_PDV.PDV SET TIPO_EMISSAO = :1, CONTINGENCIA_DATA = :2, CONTINGENCIA_MOTIVO = :3"
                             " WHERE CODIGO_EMPRESA = :4 AND ATIVO = 1"),
              {TipoEmissao, Data_Contingencia.isValid() && Data_Contingencia.date().year() > 1899 ? QVariant(Data_Contingencia) : QVariant(),
               Motivo_Contingencia, Codigo_Empresa});
}

// Writes one log row for each active ONLINE point of sale of the company. The row of SequencialPDV
// gets the plain reason and the others get a text naming who made the change. The date is read
// from the PDV row, so AtualizarTipoEmissaoPDVs has to run first for the log to carry the new
// contingency date.
void OperacoesPDV::InserirLogTipoEmissao(double SequencialPDV, double TipoEmissao, double IdUsuario, double CodigoEmpresa,
                                         const QString& Motivo, const QString& Usuario, const QString& ContingenciaForma,
                                         TTipoConexao TipoConexao)
{
    db::Connection& c = TipoConexao == TTipoConexao::tcBDE ? db::mainConnection() : d->conexao();
    // For point of sale 3 and reason "Sem internet" the other rows read "Tipo Emissão Alterado
    // pelo PDV:  3 Motivo: Sem internet". The cut at 256 characters applies to this text, not to
    // the plain reason.
    const QString outro = QStringLiteral("Tipo Emissão Alterado pelo PDV:  %1 Motivo: %2").arg(SequencialPDV, 0, 'f', 0).arg(Motivo).left(256);
    // Each row draws its key from the sequence.
    c.execute(QStringLiteral("INSERT INTO KORVA_PDV.PDV_LOG_TIPO_EMISSAO (ID_PDV_LOG_TIPO_EMISSAO, SEQUENCIAL_PDV, DATA, MOTIVO, TIPO_EMISSAO,"
                             " USUARIO, ID_USUARIO, CONTINGENCIA_FORMA)"
                             " SELECT KORVA_PDV.SQ_PDV_LOG_TIPO_EMISSAO.NEXTVAL, SEQUENCIAL_PDV, NVL(CONTINGENCIA_DATA, CURRENT_TIMESTAMP),"
                             " CASE WHEN SEQUENCIAL_PDV = :1 THEN :2 ELSE :3 END, :4, :5, :6, :7"
                             "   FROM KORVA_PDV.PDV WHERE CODIGO_EMPRESA = :8 AND ATIVO = 1 AND MODO_INTEGRACAO = 'ONLINE'"),
              {SequencialPDV, Motivo, outro, TipoEmissao, Usuario, IdUsuario, ContingenciaForma, CodigoEmpresa});
}

void OperacoesPDV::CarregarMotivosContingenciaNFCe(QComboBox* Combo)
{
    if (!Combo)
        return;
    // Blank pieces are skipped, so "A; ;B" adds A and B. Items are appended to what the box
    // already holds, so filling it twice repeats them.
    for (const QString& m : parametro(QStringLiteral("EDOC_MOTIVOS_CONTINGENCIA")).split(u';'))
        if (!m.trimmed().isEmpty())
            Combo->addItem(m.trimmed());
    // Qt selects the first item added to an empty box. Clearing the selection makes the user
    // choose a reason instead of accepting the first by default.
    Combo->setCurrentIndex(-1);
}

// ---- CF-e SAT

void OperacoesPDV::EnviarCFeSAT(FitaCupom* mmFita, const TFormaEmissao& forma, TRetornoManager& retorno, TTipoEnvioNFCe TipoEnvio,
                                double id_Cupom)
{
    Q_UNUSED(TipoEnvio);
    std::unique_ptr<TSAT> sat;
    d->linha(QString(), mmFita, id_Cupom);
    d->separador(mmFita, id_Cupom);
    d->linha(QStringLiteral("Início do Envio da CFe ao SAT"), mmFita, id_Cupom);
    d->linha(QStringLiteral(" "), mmFita, id_Cupom);
    try {
        // Built inside the try, so a failure to set up the SAT is reported on the tape like a
        // failed send.
        sat = std::make_unique<TSAT>(d->tipoConexao, id_Cupom, conexaoPDV);
        // Set before the send. The catch below looks for this same situation, P, to decide whether
        // the coupon goes back to typing.
        setarSituacaoNFCeProcessamento(id_Cupom);
        // MAX without GROUP BY returns one row in every case, holding NULL when no item has CST
        // 900. The test is therefore for NULL, not for an empty result.
        const bool existe900 = !d->valor(QStringLiteral("SELECT MAX(ID_CUPOM) EXISTE FROM KORVA_PDV.CUPOM_ITEM WHERE ID_CUPOM = :1"
                                                        " AND ICMS_CST = '900'"),
                                         {id_Cupom})
                                    .isNull();
        d->linha(QStringLiteral("   Enviando arquivo..."), mmFita, id_Cupom);
        TNFCe cfe;
        cfe.id_NFCe = id_Cupom;
        cfe.TipoEnvio = TTipoEnvioNFCe::TeCFE;
        retorno = sat->enviarCFESat(existe900, cfe, parametro(QStringLiteral("FORMA_IMPRESSAO")), parametro(QStringLiteral("NFCE_IMPRESSORA")),
                                    mmFita);
        d->linha(QStringLiteral("   Aguardando retorno do SAT..."), mmFita, id_Cupom);
        d->linha(QStringLiteral("   Processando retorno do SAT..."), mmFita, id_Cupom);
        // An authorisation is green. Otherwise the line is red under emission form 1 or when the
        // situation is not R, A or C. So an R under form 9 shows green, and the same R under form
        // 1 shows red.
        if (retorno.situacao == u"A") {
            d->cores(mmFita, ResultColor::Green, true);
            d->linha(QStringLiteral("   Autorizado o uso da CFe"), mmFita, id_Cupom);
        } else if (forma.codigo == 1 || (retorno.situacao != u"R" && retorno.situacao != u"A" && retorno.situacao != u"C")) {
            d->cores(mmFita, ResultColor::Red, true);
            d->linha(QStringLiteral("   ") + retorno.descricaoRetorno, mmFita, id_Cupom);
        } else {
            d->cores(mmFita, ResultColor::Green, true);
            d->linha(QStringLiteral("   ") + retorno.descricaoRetorno, mmFita, id_Cupom);
        }
        // A print failure is reported apart from the send: retorno keeps its situation, so an
        // authorised coupon remains authorised.
        if (sat->falhaImpressao().size()) {
            d->cores(mmFita, ResultColor::Red, true);
            d->linha(QStringLiteral("   Falha na impressão da CFe: ") + sat->falhaImpressao(), mmFita, id_Cupom);
        }
        d->cores(mmFita, ResultColor::Black, false);
    } catch (const std::exception& e) {
        const QString texto = textoErroPosAut(e);
        d->cores(mmFita, ResultColor::Red, true);
        // Writing a tape line also writes the coupon's log to the database, which may be the very
        // thing that failed. Swallowing a second error here lets the coupon's situation still be
        // put right below.
        try {
            d->linha(QStringLiteral("   ") + texto, mmFita, id_Cupom);
        } catch (const std::exception&) {
        }
        // The exception stops here. The caller finds the reason in retorno and must judge the
        // outcome by its situacao, which keeps the value passed in if the send never returned.
        retorno.descricaoRetorno = texto;
        // The coupon is consulted before it is stored: a send that never reached the SAT
        // leaves it in typing.
        if (d->situacaoCupom(id_Cupom) == u"P")
            setarSituacaoNFCeDigitacao(id_Cupom);
    }
    d->cores(mmFita, ResultColor::Black, false);
    d->linha(QStringLiteral(" "), mmFita, id_Cupom);
    d->linha(QStringLiteral("Término do Envio da CFe ao SAT"), mmFita, id_Cupom);
    d->separador(mmFita, id_Cupom);
}

// Consults the SAT before sending, so that a coupon already authorised or cancelled is not issued
// a second time. Returns true in both of those cases, but after a new send only when it is
// authorised.
bool OperacoesPDV::ReenviarCFe(FitaCupom* mmFita, const TFormaEmissao& forma, TTipoEnvioNFCe TipoEnvio, const QString& UserName,
                               double idCupom)
{
    Q_UNUSED(UserName);
    Q_UNUSED(TipoEnvio);
    TRetornoManager r;
    {
        // The inner block destroys this TSAT before EnviarCFeSAT creates its own for the same
        // coupon.
        TSAT sat(d->tipoConexao, idCupom, conexaoPDV);
        try {
            r = sat.ConsultarCFeSAT();
        } catch (const TRegistroNaoEncontrado&) {
            // Not found means there is nothing to recover, so the empty result leads on to a new
            // send. Other exceptions leave the method, and nothing is sent while the coupon's
            // state is unknown.
            r = TRetornoManager{};
        }
    }
    if (r.situacao == u"A" || r.situacao == u"C") {
        d->linha(QStringLiteral("Atualização realizada!"), mmFita, idCupom);
        d->linha(r.descricaoRetorno, mmFita, idCupom);
        return true;
    }
    // A coupon left in processing by an interrupted send returns to typing before the new attempt.
    if (d->situacaoCupom(idCupom) == u"P")
        setarSituacaoNFCeDigitacao(idCupom);
    TRetornoManager envio;
    EnviarCFeSAT(mmFita, forma, envio, TTipoEnvioNFCe::TeCFE, idCupom);
    return envio.situacao == u"A";
}

// Follows the order of CancelarNFCe, with the SAT in the manager's place: local mark, request, and
// commit only on C. The SAT's own answer decides, with no separate consultation. A refusal ends
// normally, an exception in AbortoSilencioso.
void OperacoesPDV::CancelarCFe(const QString& chave_Acesso, const QString& Justificativa, TTipoEnvioNFCe TipoEnvio, const QString& UserName,
                               FitaCupom* mmFita, double id_Cupom)
{
    Q_UNUSED(TipoEnvio);
    d->separador(mmFita, id_Cupom);
    d->linha(QStringLiteral("Cancelando CFe..."), mmFita, id_Cupom);
    auto fecha = [&] {
        d->cores(mmFita, ResultColor::Black, false);
        d->separador(mmFita, id_Cupom);
    };
    if (d->situacaoCupom(id_Cupom) != u"A") {
        aviso(QStringLiteral("Atenção! Somente é permitido cancelar um CFe-SAT na situação \"Autorizada\"!"));
        fecha();
        return;
    }
    db::Database& banco = d->banco();
    try {
        db::TransactionIfNone tx(banco);
        TSAT sat(d->tipoConexao, id_Cupom, conexaoPDV);
        if (caixaFechado(id_Cupom))
            throw db::Error(QStringLiteral("Fechamento de caixa já realizado."));
        setarSituacaoNFCeCancelada(QString(), Justificativa, UserName, id_Cupom);
        // The SAT receives this fixed text. The user's Justificativa is kept only on the coupon,
        // by the update above.
        const TRetornoManager r = sat.CancelarCFESAT(chave_Acesso, QStringLiteral("Cancelamento da CFe."));
        if (r.situacao != u"C") {
            d->cores(mmFita, ResultColor::Red, true);
            d->linha(QStringLiteral("   ") + r.descricaoRetorno, mmFita, id_Cupom);
        } else {
            // The one commit of this method. On a refusal the block ends without it, so the
            // cancelled mark written above is not confirmed here.
            tx.commit();
            d->cores(mmFita, ResultColor::Green, true);
            d->linha(QStringLiteral("   Evento Registrado e Vinculado a CFe!"), mmFita, id_Cupom);
        }
    } catch (const std::exception& e) {
        const QString texto = textoErroPosAut(e);
        erro(QStringLiteral("Ocorreu um erro durante o cancelamento do Cupom! ") + texto);
        d->cores(mmFita, ResultColor::Red, true);
        d->linha(QStringLiteral("   ") + texto, mmFita, id_Cupom);
        fecha();
        throw AbortoSilencioso();
    }
    fecha();
}

} // namespace edoc
