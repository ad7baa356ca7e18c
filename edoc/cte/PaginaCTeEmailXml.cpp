// Mail and XML export of CT-e in the document manager (CT-e and trip pages): the selection
// checks, the mail of each CT-e to the billing addresses of the party that pays for it, and
// the CT-e's XML saved into the folder the user chose.
#include "edoc/cte/PaginaCTe.h"

#include "edoc/gerenciador/Moldura.h"
#include "edoc/gerenciador/PaginaEDocApoio.h"
#include "edoc/cte/PaginaCTePrivate.h"

#include "shell/U_KORVA.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QSaveFile>

#include <iterator>

using namespace edoc::janela;
namespace ui = platform::ui;
using platform::ui::ResultColor;

namespace edoc {

namespace {

// The billing addresses ('FA') of the paying party, oldest first.
const QString kSqlEmailCobrancaTomadorCTe = QStringLiteral(
    "SELECT ID_ENTIDADE, EMAIL, TIPO_MAIL, ID_ENTIDADE_EMAIL FROM KORVA_VEN.ENTIDADE_EMAIL"
    " WHERE TIPO_MAIL = 'FA' AND ID_ENTIDADE = :id_entidade AND TRIM(EMAIL) IS NOT NULL"
    " ORDER BY ID_ENTIDADE_EMAIL");

// The columns of the selection that name the party of each taker role (0 sender, 1 shipper,
// 2 receiver, 3 recipient, 4 another payer).
const char* const kPrefixosTomadorCTe[] = {"REMETENTE_", "EXPEDIDOR_", "RECEBEDOR_", "DESTINATARIO_", "TOMADOR_"};

// The numbers of the selected CT-e neither authorised nor cancelled, and the rows counted.
void situacoesEmailXmlCTe(db::Query& ctes, QStringList& recusadas, int& contadas)
{
    // Both outputs are reset before the early return, so an inactive query gives no refused
    // numbers and a count of 0, which the caller treats as nothing selected.
    recusadas.clear();
    contadas = 0;
    if (!ctes.active())
        return;
    for (ctes.first(); !ctes.eof(); ctes.next()) {
        ++contadas;
        const QString s = ctes.fieldByName(QStringLiteral("SITUACAO")).asString();
        if (s != QLatin1String("A") && s != QLatin1String("C"))
            recusadas << ctes.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
    }
    // Leaves the cursor on the first row again instead of past the last one.
    ctes.first();
}

// Returns normally only when the selection has at least one row and all its rows have situation A
// or C; otherwise it warns and leaves through db::abort(). The caller's two texts wrap the refused
// numbers: with 101 and 105 refused, the export warning begins "A(s) CTe(s) 101,105
// selecionada(s)".
void verificaSelecaoEmailXmlCTe(db::Query& ctes, const QString& inicio, const QString& fim)
{
    QStringList recusadas;
    int contadas = 0;
    situacoesEmailXmlCTe(ctes, recusadas, contadas);
    if (!recusadas.isEmpty()) {
        ui::dialogs().warning(inicio + recusadas.join(u',') + fim);
        db::abort();
    }
    // An empty selection has no refused numbers either, so it passes the test above and has to be
    // caught by the count.
    if (contadas == 0) {
        ui::dialogs().warning(QStringLiteral("Atenção! Selecione uma CTe para prosseguir! "));
        db::abort();
    }
}

} // namespace

void PaginaCTe::verificaSelecaoExportaXMLCTe(db::Query& ctes)
{
    verificaSelecaoEmailXmlCTe(ctes, QStringLiteral("A(s) CTe(s) "),
                               QStringLiteral(" selecionada(s) não podem ser exportadas! Somente é permitido exportar XML de CTes "
                                              "Autorizadas ou Canceladas! "));
}

void PaginaCTe::verificaSelecaoReenviarEmailCTe(db::Query& ctes)
{
    verificaSelecaoEmailXmlCTe(ctes, QStringLiteral("Para a(s) cte(s) "),
                               QStringLiteral(" selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de CTes "
                                              "Autorizadas ou Canceladas! "));
}

// Asks the manager for the XML by access key and writes it to the folder as the key plus ".xml".
// On a failure it shows the error, turns the buttons back on and throws db::Error with the same
// text, which ends the loop of exportaSelecao() at that CT-e.
void PaginaCTe::exportarXmlCTe(const QString& chave, const QString& pasta)
{
    Moldura& mo = moldura();
    g().exibirLog(QStringLiteral("Recuperando XML"));
    try {
        // The parameters are opened on first need, for the company of the active query's current
        // row, or for company 0 when that query is closed or empty. They have to be open before
        // the group and CNPJ are read for the request.
        if (!mo.parametrosAbertos()) {
            db::Query& ativa = g().retornaQueryAtiva();
            mo.abreParametros(ativa.active() && !ativa.isEmpty() ? ativa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat() : 0);
        }
        const QString k = chave.trimmed();
        // The key names the file: only a key of digits, so that it cannot leave the folder.
        if (k.isEmpty() || SomenteNumeros(k) != k)
            throw db::Error(QStringLiteral("Chave de acesso inválida: ") + k);
        // Each value encoded: a group with "&" or "=" cannot add or change a field of the query.
        auto cod = [](const QString& v) { return QString::fromLatin1(edoc::CodificaValor(v)); };
        const QString xml = mo.cliente().get(QStringLiteral("/ManagerAPIWeb/cte/xml?Grupo=") + cod(mo.parametros().grupo) + QStringLiteral("&CNPJ=")
                                          + cod(mo.parametros().cnpj) + QStringLiteral("&chavenota=") + cod(k));
        // The reply is checked before the file is created, so an exception here leaves the folder
        // as it was.
        edoc::validaException(xml, mo.delimitador());
        if (!QDir(pasta).exists())
            throw db::Error(QStringLiteral("A pasta %1 não existe.").arg(pasta));
        // Written whole under a temporary name: a failure leaves an earlier export untouched.
        QSaveFile arquivo(QDir(pasta).filePath(k + QStringLiteral(".xml")));
        const QByteArray bytes = xml.toUtf8();
        // The written count is compared with the UTF-8 byte count, not with the characters of the
        // text, which can be fewer. Without a successful commit() QSaveFile does not put the new
        // content under the final name.
        if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(bytes) != bytes.size() || !arquivo.commit())
            throw db::Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo.fileName(), arquivo.errorString()));
    } catch (const db::Abort&) {
        // An abort passes through unchanged: no error dialog, and no conversion to db::Error.
        throw;
    } catch (const std::exception& e) {
        const QString mensagem = QStringLiteral("Problemas ao exportar XML!") + kCr + QString::fromUtf8(e.what()).trimmed();
        ui::dialogs().error(mensagem);
        g().habilitaBotoesNFe(true);
        throw db::Error(mensagem);
    }
}

// Finds who pays for each CT-e and passes that party on to enviarEmailCTe(). TOMADOR_PAPEL selects
// the column prefix: role 3 reads DESTINATARIO_ID_ENTIDADE and DESTINATARIO_RAZAO_SOCIAL.
void PaginaCTe::gerenciaReenvioEmailsCte(db::Query& ctes)
{
    for (ctes.first(); !ctes.eof(); ctes.next()) {
        const int papel = int(ctes.fieldByName(QStringLiteral("TOMADOR_PAPEL")).asInteger());
        double id_entidade = 0;
        QString nome;
        // The bound comes from the size of the prefix table, so the position of an entry is its
        // role number. A role outside 0 to 4 keeps entity 0 and an empty name, and the address
        // query then runs for entity 0.
        if (papel >= 0 && papel < int(std::size(kPrefixosTomadorCTe))) {
            const QString prefixo = QString::fromLatin1(kPrefixosTomadorCTe[papel]);
            id_entidade = ctes.fieldByName(prefixo + QStringLiteral("ID_ENTIDADE")).asFloat();
            nome = ctes.fieldByName(prefixo + QStringLiteral("RAZAO_SOCIAL")).asString();
        }
        enviarEmailCTe(ctes.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString().trimmed(), nome,
                       ctes.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString(), id_entidade);
    }
}

// Handles one CT-e: a failed address query or a party without addresses is written to the log in
// red and ends this CT-e alone, so the loop of gerenciaReenvioEmailsCte() continues with the next.
// An abort does stop the loop.
void PaginaCTe::enviarEmailCTe(const QString& chave, const QString& nome, const QString& numero, double id_entidade)
{
    const QString assunto = QStringLiteral("Envio de Conhecimento Transporte Eletrônico CT-e: ") + numero;
    const QString texto = QStringLiteral("Segue em anexo o XML e o PDF do Conhecimento Transporte Eletrônico");
    g().exibirLog(QStringLiteral("Configurando envio de email..."));
    g().exibirLog(QStringLiteral("Carregando parâmetros..."));
    db::Query email(kSqlEmailCobrancaTomadorCTe);
    try {
        email.paramByName(QStringLiteral("id_entidade")).setAsFloat(id_entidade);
        email.open();
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        g().habilitaBotoesNFe(true);
        g().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
        return;
    }
    if (email.isEmpty()) {
        g().exibirLog(QStringLiteral("Não existe email cadastrado para destinatário: ") + nome + QStringLiteral(", cte :") + numero, ResultColor::Red);
        return;
    }
    // The open address query itself is handed over, not a single address, and the access key tells
    // the manager's mail route which document is meant.
    g().enviaEmailPorEndereco(email, QStringLiteral("/ManagerAPIWeb/cte/email"), chave, assunto, texto, QStringLiteral("CTe"),
                          QStringLiteral("CTe"), numero, nome, false);
}

namespace {

// The toolbar off while the CT-e's mail or XML runs, back on after.
struct BotoesEmailXmlCTeDesabilitados {
    TF_eDoc& janela;
    // Tying the buttons to the guard's lifetime turns them back on however the method ends: normal
    // return, early return or exception. The window is held by reference and must outlive the
    // guard.
    explicit BotoesEmailXmlCTeDesabilitados(TF_eDoc& j) : janela(j) { janela.habilitaBotoesNFe(false); }
    ~BotoesEmailXmlCTeDesabilitados() { janela.habilitaBotoesNFe(true); }
};

} // namespace

void PaginaCTe::reenviarEmails()
{
    BotoesEmailXmlCTeDesabilitados botoes(g());
    // A refused selection leaves here by exception, before the question is asked; the guard above
    // is already in place and restores the buttons.
    verificaSelecaoReenviarEmailCTe(selecionarCTe());
    if (ui::dialogs().confirm(QStringLiteral("Deseja reenviar o email da CTe?"), ui::Buttons::YesNo) == ui::ModalResult::Yes) {
        g().limpaLog();
        g().habilitaBotoesNFe(false);
        gerenciaReenvioEmailsCte(selecionarCTe());
    }
}

// The CT-e and trip pages export their ticked CT-e.
bool PaginaCTe::exportaSelecao()
{
    // The result is true on each normal return: after an export, after a refused question or
    // folder choice, and after an error that was logged. Only an exception, such as the abort of
    // the selection check, leaves without a result.
    BotoesEmailXmlCTeDesabilitados botoes(g());
    verificaSelecaoExportaXMLCTe(selecionarCTe());
    if (ui::dialogs().confirm(QStringLiteral("Deseja realmente Exportar o XML?"), ui::Buttons::YesNo) != ui::ModalResult::Yes)
        return true;
    const QString pasta = ui::dialogs().folder(QStringLiteral("Selecione a pasta"));
    if (pasta.trimmed().isEmpty())
        return true;
    // One try surrounds the whole loop, so the first CT-e that fails ends the export and the
    // success lines are skipped. Files written before it stay in the folder, and the message
    // already shown in the dialog is repeated in the log.
    try {
        g().limpaLog();
        db::Query& ctes = selecionarCTe();
        for (ctes.first(); !ctes.eof(); ctes.next())
            exportarXmlCTe(ctes.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString(), pasta);
        g().exibirLog(QString(), ResultColor::Green);
        g().exibirLog(QStringLiteral("Xml gerado com Sucesso no caminho: ") + pasta, ResultColor::Green);
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        g().exibirLog(QStringLiteral(" "));
        g().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
    }
    return true;
}

} // namespace edoc
