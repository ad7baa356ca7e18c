// Re-mail and XML export of NF-e: the loop over the selection, the mail request per billing
// address of the recipient, the XML saved into the folder the user chose.
#include "edoc/nfe/PaginaNFe.h"

#include "edoc/gerenciador/Moldura.h"
#include "edoc/gerenciador/PaginaEDocApoio.h"

#include "edoc/ManagerAPIWeb.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"

#include "boletos/U_EdocImpressaoBoleto.h"

#include "shell/U_KORVA.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QSaveFile>

using namespace edoc::janela;
namespace ui = platform::ui;
using platform::ui::ResultColor;

namespace {

// The billing addresses ('FA') of an entity, oldest first.
const QString kSqlEmailCobrancaEntidade = QStringLiteral(
    "SELECT ID_ENTIDADE, EMAIL, TIPO_MAIL, ID_ENTIDADE_EMAIL FROM KORVA_VEN.ENTIDADE_EMAIL"
    " WHERE TIPO_MAIL = 'FA' AND ID_ENTIDADE = :id_entidade AND TRIM(EMAIL) IS NOT NULL"
    " GROUP BY ID_ENTIDADE, EMAIL, TIPO_MAIL, ID_ENTIDADE_EMAIL ORDER BY ID_ENTIDADE_EMAIL");

// Buttons off while a loop runs, back on however it ends.
struct BotoesEmailXmlDesabilitados {
    TF_eDoc& janela;
    explicit BotoesEmailXmlDesabilitados(TF_eDoc& j) : janela(j) { janela.habilitaBotoesNFe(false); }
    ~BotoesEmailXmlDesabilitados() { janela.habilitaBotoesNFe(true); }
};

} // namespace

namespace edoc {

void PaginaNFe::reenviarEmails()
{
    BotoesEmailXmlDesabilitados botoes(g());
    g().verificaSelecaoReenviarEmail(g().selecionarNFe());
    if (ui::dialogs().confirm(QStringLiteral("Deseja reenviar o email da nota Fiscal eletrônica?"), ui::Buttons::YesNo)
        == ui::ModalResult::Yes) {
        g().limpaLog();
        gerenciaReenvioemails(g().selecionarNFe());
    }
    // The boletos of the NF-e by e-mail again, whatever the answer above, for a company that
    // mails its boletos.
    if (!moldura().parametrosAbertos())
        moldura().abreParametros(0);
    if (moldura().parametros().enviarEmailBoleto == 1
        && ui::dialogs().confirm(QStringLiteral("Deseja reenviar o email dos boletos das nota Fiscal eletrônica?"), ui::Buttons::YesNo)
               == ui::ModalResult::Yes) {
        g().limpaLog();
        g().enviarBoletosNFe(g().selecionarNFe(), TOperacaoBoleto::opReenviar);
    }
}

void PaginaNFe::gerenciaReenvioemails(db::Query& notas)
{
    for (notas.first(); !notas.eof(); notas.next())
        reenviarEmailNFe(notas.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString(),
                         notas.fieldByName(QStringLiteral("NOME_DEST")).asString(),
                         notas.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString(),
                         notas.fieldByName(QStringLiteral("ID_ENTIDADE_DEST")).asFloat());
}

void PaginaNFe::reenviarEmailNFe(const QString& chave, const QString& nome_destinatario, const QString& numero, double id_entidade)
{
    const QString assunto = QStringLiteral("NOTA FISCAL ELETRÔNICA : ") + numero;
    const QString texto = QStringLiteral("Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica");
    g().exibirLog(QStringLiteral("Configurando envio de email..."));
    g().exibirLog(QStringLiteral("Carregando parâmetros..."));
    db::Query email(kSqlEmailCobrancaEntidade);
    email.paramByName(QStringLiteral("id_entidade")).setAsFloat(id_entidade);
    try {
        email.open();
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        g().habilitaBotoesNFe(true, true);
        g().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
        return;
    }
    if (email.isEmpty()) {
        g().exibirLog(QStringLiteral("Não  existe email cadastrado para destinatário: ") + nome_destinatario + QStringLiteral(", nota :") + numero,
                      ResultColor::Red);
        return;
    }
    g().enviaEmailPorEndereco(email, QStringLiteral("/ManagerAPIWeb/nfe/email"), chave, assunto, texto, QStringLiteral("Nota"),
                              QStringLiteral("nota"), numero, nome_destinatario, true);
}

void PaginaNFe::exportarXmlNFe(const QString& chave, const QString& pasta)
{
    Moldura& mo = moldura();
    const QString k = chave.trimmed();
    // The key names the file: only a key of digits, so that it cannot leave the folder.
    if (k.isEmpty() || SomenteNumeros(k) != k)
        throw db::Error(QStringLiteral("Chave de acesso inválida: ") + k);
    const QString xml = mo.cliente().get(QStringLiteral("/ManagerAPIWeb/nfe/xml?ChaveNota=") + QString::fromLatin1(edoc::CodificaValor(k)));
    edoc::validaException(xml, mo.delimitador());
    if (!QDir(pasta).exists())
        throw db::Error(QStringLiteral("A pasta %1 não existe.").arg(pasta));
    // Written whole under a temporary name: a failure leaves an earlier export untouched.
    QSaveFile arquivo(QDir(pasta).filePath(k + QStringLiteral(".xml")));
    const QByteArray bytes = xml.toUtf8();
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(bytes) != bytes.size() || !arquivo.commit())
        throw db::Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo.fileName(), arquivo.errorString()));
}

} // namespace edoc
