// Mail and XML export in the document manager: the selection checks, the dispatch to the
// visible page's kind (the NF-e's: edoc/nfe/PaginaNFeEmailXml.cpp), the mail request per
// billing address that the kinds share, and the XML export's loop over the selection.
#include "edoc/gerenciador/U_eDocPrivate.h"

#include "edoc/gerenciador/PaginaEDoc.h"

#include "boletos/U_EdocImpressaoBoleto.h"

#include "shell/U_KORVA.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QSaveFile>
#include <QUrl>

using namespace edoc::janela;
using platform::ui::ResultColor;

namespace {

// The numbers of the selected rows neither authorised nor cancelled, and the rows counted;
// the walk starts at the current row, as the loops do after the selection.
void situacoesEmailXml(db::Query& notas, QStringList& recusadas, int& contadas)
{
    recusadas.clear();
    contadas = 0;
    // An inactive query leaves the count at zero and the list empty, so the callers end up at
    // their "select a note" warning.
    if (!notas.active())
        return;
    // There is no rewind after the walk: the query is left at its end, and whoever loops over the
    // same rows next has to call first() itself, as gerenciaExportacao does.
    for (; !notas.eof(); notas.next()) {
        ++contadas;
        const QString s = notas.fieldByName(QStringLiteral("SITUACAO")).asString();
        // Rows with situations A, D and C give a count of 3 and one refused number, that of the D
        // row.
        if (s != QLatin1String("A") && s != QLatin1String("C"))
            recusadas << notas.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
    }
}

// The callers have no return after this call; they rely on db::abort() to leave them, and the
// db::Abort handlers below pass the abort on instead of logging it.
void recusaSelecaoEmailXml(const QString& mensagem)
{
    ui::dialogs().warning(mensagem);
    db::abort();
}

// Buttons off while a loop runs, back on however it ends.
struct BotoesEmailXmlDesabilitados {
    TF_eDoc& janela;
    explicit BotoesEmailXmlDesabilitados(TF_eDoc& j) : janela(j) { janela.habilitaBotoesNFe(false); }
    ~BotoesEmailXmlDesabilitados() { janela.habilitaBotoesNFe(true); }
};

} // namespace

// An exception that leaves the resend also skips the carrier's mail and the dispatch file. The
// selection is asked for anew for each of the two calls, so neither depends on where the other
// left the rows.
void TF_eDoc::btnReenviaClick()
{
    reenviarEmailFacade();
    if (d->TabSheetRomaneio->tabVisible()) {
        EnviarEmailTransportadora(selecionarNFe());
        enviarArquivoExpedicao(selecionarNFe());
    }
}

void TF_eDoc::btnExportaClick()
{
    exportarXmlFacade();
}

// One refused row blocks the whole selection, even when the others are authorised. Refused rows
// are tested before the empty selection, so each case gets its own message.
void TF_eDoc::verificaSelecaoReenviarEmail(db::Query& notas)
{
    QStringList recusadas;
    int contadas = 0;
    situacoesEmailXml(notas, recusadas, contadas);
    if (!recusadas.isEmpty())
        recusaSelecaoEmailXml(QStringLiteral("Para a(s) nota(s) ") + recusadas.join(u',')
                              + QStringLiteral(" selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de "
                                               "notas fiscais Autorizadas ou Canceladas! "));
    // Zero covers both a query that is not active and one with no rows left to walk.
    if (contadas == 0)
        recusaSelecaoEmailXml(QStringLiteral("Atenção! Selecione uma nota para prosseguir! "));
}

void TF_eDoc::verificaSelecaoExportaXml(db::Query& notas)
{
    QStringList recusadas;
    int contadas = 0;
    situacoesEmailXml(notas, recusadas, contadas);
    if (!recusadas.isEmpty())
        recusaSelecaoEmailXml(QStringLiteral("A(s) nota(s) ") + recusadas.join(u',')
                              + QStringLiteral(" selecionada(s) não podem ser exportadas! Somente é permitido exportar XML de notas "
                                               "fiscais Autorizadas ou Canceladas! "));
    if (contadas == 0)
        recusaSelecaoEmailXml(QStringLiteral("Atenção! Selecione uma nota para prosseguir! "));
}

void TF_eDoc::reenviarEmailFacade()
{
    if (edoc::PaginaEDoc* k = paginaDaBarra())
        k->reenviarEmails();
}

// Sends one POST per row of the address query and logs each outcome. The document's wording comes
// in twice because the success line and the failure line phrase it differently.
void TF_eDoc::enviaEmailPorEndereco(db::Query& email, const QString& caminho, const QString& chave, const QString& assunto,
                                    const QString& texto, const QString& documento, const QString& documentoFalha,
                                    const QString& numero, const QString& nome, bool reabilitarDocumentos)
{
    Private& p = *d;
    for (email.first(); !email.eof(); email.next()) {
        const QString endereco = email.fieldByName(QStringLiteral("EMAIL")).asString().trimmed();
        // The try sits inside the loop so that a failure at one address is logged and the next
        // address is still attempted.
        try {
            exibirLog(QStringLiteral("Enviando email..."));
            const QString resposta = p.IdHTTP1.post(caminho, {{QStringLiteral("EmailDestinatario"), endereco},
                                                              {QStringLiteral("ChaveNota"), chave},
                                                              {QStringLiteral("Assunto"), assunto},
                                                              {QStringLiteral("Texto"), texto},
                                                              {QStringLiteral("AnexaPDF"), QStringLiteral("1")}});
            exibirLog(QStringLiteral("Recuperando retorno..."));
            // The reply is checked before the green line is written; an exception raised here is
            // logged in red as a failed address.
            edoc::validaException(resposta, p.delimitador);
            exibirLog(resposta.trimmed() + QStringLiteral("! ") + documento + QStringLiteral(": ") + numero
                          + QStringLiteral(" ! Destinatário :") + nome,
                      ResultColor::Green);
        } catch (const db::Abort&) {
            // Caught ahead of the general handler so that an abort ends the whole loop and is not
            // logged as one address that failed.
            throw;
        } catch (const std::exception& e) {
            habilitaBotoesNFe(true, reabilitarDocumentos);
            exibirLog(QStringLiteral("E-mail da ") + documentoFalha + u' ' + numero + QStringLiteral(" para ") + endereco
                          + QStringLiteral(" não enviado: ") + QString::fromUtf8(e.what()).trimmed(),
                      ResultColor::Red);
        }
    }
}

void TF_eDoc::exportarXmlFacade()
{
    // A true result means the page has dealt with the export itself, so the common path below must
    // not run as well.
    if (edoc::PaginaEDoc* k = paginaDaBarra(); k && k->exportaSelecao())
        return;
    // The NF-e and the NFS-e page export their ticked documents.
    edoc::PaginaEDoc* pagina = paginaDaBarra();
    if (!pagina)
        return;
    // Declared before the checks, so a refused selection, a "no" or an empty folder also gives the
    // buttons back.
    BotoesEmailXmlDesabilitados botoes(*this);
    // Asked once for the check and again for the export, because the check consumes the rows up to
    // the end.
    auto selecao = [&]() -> db::Query& { return pagina->selecionar(); };
    verificaSelecaoExportaXml(selecao());
    if (ui::dialogs().confirm(QStringLiteral("Deseja realmente Exportar o XML?"), ui::Buttons::YesNo) != ui::ModalResult::Yes)
        return;
    const QString pasta = ui::dialogs().folder(QStringLiteral("Selecione a pasta"));
    // Leaving here keeps the previous log, which is cleared only once a folder is known.
    if (pasta.trimmed().isEmpty())
        return;
    try {
        limpaLog();
        gerenciaExportacao(selecao(), pasta);
        exibirLog(QString(), ResultColor::Green);
        exibirLog(QStringLiteral("Xml gerado com Sucesso no caminho: ") + pasta, ResultColor::Green);
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        exibirLog(QStringLiteral(" "));
        exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
    }
}

void TF_eDoc::gerenciaExportacao(db::Query& notas, const QString& caminho)
{
    // Chosen once for the whole loop. The MDF-e page is called directly, with 0 as the document
    // id, so its errors go to the facade's log without the dialog that exportarXmlDocumento shows.
    edoc::PaginaEDoc* mdfe = paginaMDFeAtiva() ? paginaAtiva() : nullptr;
    for (notas.first(); !notas.eof(); notas.next()) {
        if (mdfe)
            mdfe->exportarXml(notas.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString().trimmed(), caminho, 0);
        else
            exportarXmlDocumento(notas.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString(), caminho,
                                 notas.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat());
    }
}

// Shows a failure at once in a dialog, then throws it on, which stops the loop at that document;
// the rows after it are not exported.
void TF_eDoc::exportarXmlDocumento(const QString& chave, const QString& pasta, double id_nota)
{
    exibirLog(QStringLiteral("Recuperando XML"));
    try {
        if (edoc::PaginaEDoc* k = paginaDaBarra())
            k->exportarXml(chave, pasta, id_nota);
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        // A failure reading "timeout" becomes "Problemas ao exportar XML!", kCr and "timeout"; the
        // same text serves the dialog and the new exception.
        const QString mensagem = QStringLiteral("Problemas ao exportar XML!") + kCr + QString::fromUtf8(e.what()).trimmed();
        ui::dialogs().error(mensagem);
        habilitaBotoesNFe(true, true);
        throw db::Error(mensagem);
    }
}

