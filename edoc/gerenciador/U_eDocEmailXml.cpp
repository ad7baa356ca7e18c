// Mail and XML export of NF-e in the document manager: the selection checks, the loops over
// the selection, the mail request per billing address of the recipient, the XML saved into
// the folder the user chose, and the recipient's cancellation XML of a cancelled NF-e.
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

// The billing addresses ('FA') of an entity, oldest first.
const QString kSqlEmailCobrancaEntidade = QStringLiteral(
    "SELECT ID_ENTIDADE, EMAIL, TIPO_MAIL, ID_ENTIDADE_EMAIL FROM KORVA_VEN.ENTIDADE_EMAIL"
    " WHERE TIPO_MAIL = 'FA' AND ID_ENTIDADE = :id_entidade AND TRIM(EMAIL) IS NOT NULL"
    " GROUP BY ID_ENTIDADE, EMAIL, TIPO_MAIL, ID_ENTIDADE_EMAIL ORDER BY ID_ENTIDADE_EMAIL");

const QString kFimCancelamentoDestinatario = QStringLiteral("</procCancNFe>");

// The numbers of the selected rows neither authorised nor cancelled, and the rows counted;
// the walk starts at the current row, as the loops do after the selection.
void situacoesEmailXml(db::Query& notas, QStringList& recusadas, int& contadas)
{
    recusadas.clear();
    contadas = 0;
    if (!notas.active())
        return;
    for (; !notas.eof(); notas.next()) {
        ++contadas;
        const QString s = notas.fieldByName(QStringLiteral("SITUACAO")).asString();
        if (s != QLatin1String("A") && s != QLatin1String("C"))
            recusadas << notas.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
    }
}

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

void TF_eDoc::verificaSelecaoReenviarEmail(db::Query& notas)
{
    QStringList recusadas;
    int contadas = 0;
    situacoesEmailXml(notas, recusadas, contadas);
    if (!recusadas.isEmpty())
        recusaSelecaoEmailXml(QStringLiteral("Para a(s) nota(s) ") + recusadas.join(u',')
                              + QStringLiteral(" selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de "
                                               "notas fiscais Autorizadas ou Canceladas! "));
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
    if (edoc::PaginaEDoc* k = paginaAtiva()) {
        k->reenviarEmails();
        return;
    }
    BotoesEmailXmlDesabilitados botoes(*this);
    verificaSelecaoReenviarEmail(selecionarNFe());
    if (ui::dialogs().confirm(QStringLiteral("Deseja reenviar o email da nota Fiscal eletrônica?"), ui::Buttons::YesNo)
        == ui::ModalResult::Yes) {
        limpaLog();
        gerenciaReenvioemails(selecionarNFe());
    }
    // The boletos of the NF-e by e-mail again, whatever the answer above, for a company that
    // mails its boletos.
    if (!d->parametrosAbertos)
        d->abreParametros(0);
    if (d->Q_Parametros.enviarEmailBoleto == 1
        && ui::dialogs().confirm(QStringLiteral("Deseja reenviar o email dos boletos das nota Fiscal eletrônica?"), ui::Buttons::YesNo)
               == ui::ModalResult::Yes) {
        limpaLog();
        enviarBoletosNFe(selecionarNFe(), TOperacaoBoleto::opReenviar);
    }
}

void TF_eDoc::gerenciaReenvioemails(db::Query& notas)
{
    for (notas.first(); !notas.eof(); notas.next())
        reenviarEmailNFe(notas.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString(),
                         notas.fieldByName(QStringLiteral("NOME_DEST")).asString(),
                         notas.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString(),
                         notas.fieldByName(QStringLiteral("ID_ENTIDADE_DEST")).asFloat());
}

void TF_eDoc::reenviarEmailNFe(const QString& chave, const QString& nome_destinatario, const QString& numero, double id_entidade)
{
    const QString assunto = QStringLiteral("NOTA FISCAL ELETRÔNICA : ") + numero;
    const QString texto = QStringLiteral("Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica");
    exibirLog(QStringLiteral("Configurando envio de email..."));
    exibirLog(QStringLiteral("Carregando parâmetros..."));
    db::Query email(kSqlEmailCobrancaEntidade);
    email.paramByName(QStringLiteral("id_entidade")).setAsFloat(id_entidade);
    try {
        email.open();
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        habilitaBotoesNFe(true, true);
        exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
        return;
    }
    if (email.isEmpty()) {
        exibirLog(QStringLiteral("Não  existe email cadastrado para destinatário: ") + nome_destinatario + QStringLiteral(", nota :") + numero,
                  ResultColor::Red);
        return;
    }
    enviaEmailPorEndereco(email, QStringLiteral("/ManagerAPIWeb/nfe/email"), chave, assunto, texto, QStringLiteral("Nota"),
                          QStringLiteral("nota"), numero, nome_destinatario, true);
}

void TF_eDoc::enviaEmailPorEndereco(db::Query& email, const QString& caminho, const QString& chave, const QString& assunto,
                                    const QString& texto, const QString& documento, const QString& documentoFalha,
                                    const QString& numero, const QString& nome, bool reabilitarDocumentos)
{
    Private& p = *d;
    for (email.first(); !email.eof(); email.next()) {
        const QString endereco = email.fieldByName(QStringLiteral("EMAIL")).asString().trimmed();
        try {
            exibirLog(QStringLiteral("Enviando email..."));
            const QString resposta = p.IdHTTP1.post(caminho, {{QStringLiteral("EmailDestinatario"), endereco},
                                                              {QStringLiteral("ChaveNota"), chave},
                                                              {QStringLiteral("Assunto"), assunto},
                                                              {QStringLiteral("Texto"), texto},
                                                              {QStringLiteral("AnexaPDF"), QStringLiteral("1")}});
            exibirLog(QStringLiteral("Recuperando retorno..."));
            edoc::validaException(resposta, p.delimitador);
            exibirLog(resposta.trimmed() + QStringLiteral("! ") + documento + QStringLiteral(": ") + numero
                          + QStringLiteral(" ! Destinatário :") + nome,
                      ResultColor::Green);
        } catch (const db::Abort&) {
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
    if (edoc::PaginaEDoc* k = paginaAtiva(); k && k->exportaSelecao())
        return;
    BotoesEmailXmlDesabilitados botoes(*this);
    // The NFS-e page exports its ticked NFS-e.
    edoc::PaginaEDoc* pagina = paginaAtiva();
    auto selecao = [&]() -> db::Query& { return pagina ? pagina->selecionar() : selecionarNFe(); };
    verificaSelecaoExportaXml(selecao());
    if (ui::dialogs().confirm(QStringLiteral("Deseja realmente Exportar o XML?"), ui::Buttons::YesNo) != ui::ModalResult::Yes)
        return;
    const QString pasta = ui::dialogs().folder(QStringLiteral("Selecione a pasta"));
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
    edoc::PaginaEDoc* mdfe = paginaMDFeAtiva() ? paginaAtiva() : nullptr;
    for (notas.first(); !notas.eof(); notas.next()) {
        if (mdfe)
            mdfe->exportarXml(notas.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString().trimmed(), caminho, 0);
        else
            exportarXmlNFe(notas.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString(), caminho,
                           notas.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat());
    }
}

void TF_eDoc::exportarXmlNFe(const QString& chave, const QString& pasta, double id_nota)
{
    Private& p = *d;
    exibirLog(QStringLiteral("Recuperando XML"));
    try {
        if (edoc::PaginaEDoc* k = paginaAtiva()) {
            k->exportarXml(chave, pasta, id_nota);
            return;
        }
        const QString k = chave.trimmed();
        // The key names the file: only a key of digits, so that it cannot leave the folder.
        if (k.isEmpty() || SomenteNumeros(k) != k)
            throw db::Error(QStringLiteral("Chave de acesso inválida: ") + k);
        const QString xml = p.IdHTTP1.get(QStringLiteral("/ManagerAPIWeb/nfe/xml?ChaveNota=") + QString::fromLatin1(edoc::CodificaValor(k)));
        edoc::validaException(xml, p.delimitador);
        if (!QDir(pasta).exists())
            throw db::Error(QStringLiteral("A pasta %1 não existe.").arg(pasta));
        // Written whole under a temporary name: a failure leaves an earlier export untouched.
        QSaveFile arquivo(QDir(pasta).filePath(k + QStringLiteral(".xml")));
        const QByteArray bytes = xml.toUtf8();
        if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(bytes) != bytes.size() || !arquivo.commit())
            throw db::Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo.fileName(), arquivo.errorString()));
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        const QString mensagem = QStringLiteral("Problemas ao exportar XML!") + kCr + QString::fromUtf8(e.what()).trimmed();
        ui::dialogs().error(mensagem);
        habilitaBotoesNFe(true, true);
        throw db::Error(mensagem);
    }
}

bool TF_eDoc::consultarXMLCancelamentoDestinatario(const QString& chave, QString& xml, QString* erro)
{
    Private& p = *d;
    try {
        const QString resposta = p.IdHTTP1.get(QStringLiteral("/ManagerAPIWeb/nfe/consulta?limite=1&Campos=xmlcancdestinatario&Visao=TspdNFe"
                                                              "&Filtro=chave=")
                                               + QString::fromLatin1(edoc::CodificaValor(chave.trimmed())));
        edoc::validaException(resposta, p.delimitador);
        // The field comes wrapped in "<![CDATA[": the element is what lies between it and the
        // end of procCancNFe. A reply without that end holds no cancellation XML.
        const QString corpo = resposta.mid(9);
        const qsizetype fim = corpo.indexOf(kFimCancelamentoDestinatario);
        if (fim < 0)
            throw db::Error(QStringLiteral("O Manager não devolveu o XML de cancelamento da NF-e ") + chave.trimmed() + QStringLiteral("."));
        xml = corpo.left(fim + kFimCancelamentoDestinatario.size());
        return true;
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        if (erro)
            *erro = QString::fromUtf8(e.what()).trimmed();
        return false;
    }
}
