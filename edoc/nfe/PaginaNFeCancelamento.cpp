// The cancellation of an authorised NF-e: the request to the manager and the recording of
// the cancellation, with the window's database side, all or nothing; the recipient's
// cancellation XML kept with the record.
#include "edoc/nfe/PaginaNFe.h"

#include "edoc/gerenciador/Moldura.h"
#include "edoc/gerenciador/PaginaEDocApoio.h"

#include "edoc/ManagerAPIWeb.h"

#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"

using namespace edoc::janela;
namespace ui = platform::ui;
using platform::ui::ResultColor;

namespace {

const QString kFimCancelamentoDestinatario = QStringLiteral("</procCancNFe>");

} // namespace

namespace edoc {

void PaginaNFe::cancelarNFeAutorizada(const QString& chave, double id)
{
    Moldura& mo = moldura();
    db::Query nota(QStringLiteral("SELECT CHAVE_ACESSO, ID_NOTA_FISCAL, NUMERO_DOCUMENTO, SERIE, NVL(SITUACAO, ' ') SITUACAO,"
                                  "       JUSTIFICATIVA, DATA_EMISSAO, NVL(DATA_CANCELAMENTO, SYSDATE) DATA_CANCELAMENTO"
                                  "  FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :id"));
    nota.paramByName(QStringLiteral("id")).setAsFloat(id);
    nota.open();
    if (!g().podeCancelarAutorizada(id, nota.isEmpty() ? QString() : nota.fieldByName(QStringLiteral("SITUACAO")).asString()))
        return;
    const QString numero = nota.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
    g().exibirLog(QStringLiteral("Configurando Cancelamento..."));
    db::Database& banco = *db::Database::byAlias(QStringLiteral("Data_Base"));
    try {
        // The NF-e stays authorised until the manager reports it cancelled: the database
        // side and the recording of C are one transaction, rolled back on any refusal.
        db::TransactionIfNone tx(banco);
        g().executarCancelamentoNFe(id, nota.fieldByName(QStringLiteral("DATA_CANCELAMENTO")).asDateTime());
        const QString justificativa = g().cancelamento().justificativa.trimmed();
        g().exibirLog(QStringLiteral("Carregando dados Cancelamento..."));
        g().exibirLog(QStringLiteral("Recebendo Retorno..."));
        const QString resposta = mo.cliente().post(QStringLiteral("/ManagerAPIWeb/nfe/cancela"),
                                                {{QStringLiteral("ChaveNota"), chave},
                                                 {QStringLiteral("Justificativa"), justificativa},
                                                 {QStringLiteral("CNPJ"), mo.parametros().cnpj},
                                                 {QStringLiteral("Grupo"), mo.parametros().grupo}});
        edoc::validaException(resposta, mo.delimitador());
        g().setMensagemCancelamento(resposta.trimmed().section(mo.delimitador(), 2));
        const TRetornoManager r = consultarNFePorChave(chave, id);
        if (r.situacao != QLatin1String("C")) {
            g().exibirLog(QString(), ResultColor::Green);
            g().exibirLog(QStringLiteral("NFe: ") + numero + QStringLiteral(" não foi cancelada; o Manager a consulta como \"")
                              + r.descricaoSituacao + QStringLiteral("\". ") + g().mensagemCancelamento(),
                          ResultColor::Red);
            g().setMensagemCancelamento({});
            return;   // the transaction rolls back: the NF-e stays authorised
        }
        // The recipient's cancellation XML goes with the record; the manager has cancelled the
        // NF-e already, so a missing XML is named but does not undo the cancellation.
        QString xmlCancelamento, erroXml;
        if (!consultarXMLCancelamentoDestinatario(chave, xmlCancelamento, &erroXml))
            g().exibirLog(QStringLiteral("NFe: ") + numero + QStringLiteral(" cancelada sem o XML de cancelamento: ") + erroXml, ResultColor::Red);
        db::Query grava(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'C', protocolo_cancelamento = :protocolo,"
                                       " data_cancelamento = NVL(TO_DATE(:data, 'dd/MM/YYYY HH24:MI:ss'), data_cancelamento),"
                                       " usuario_cancelamento = :usuario, xml_cancelamento = :xml WHERE id_nota_fiscal = :id"));
        grava.paramByName(QStringLiteral("protocolo")).setAsString(r.protocoloCancelamento);
        if (xmlCancelamento.isEmpty())
            grava.paramByName(QStringLiteral("xml")).clear();
        else
            grava.paramByName(QStringLiteral("xml")).setAsString(xmlCancelamento);
        grava.paramByName(QStringLiteral("data")).setAsString(r.dataCancelamento);
        grava.paramByName(QStringLiteral("usuario")).setAsString(UsuarioAtual().trimmed());
        grava.paramByName(QStringLiteral("id")).setAsFloat(id);
        grava.execSQL();
        tx.commit();
        g().exibirLog(QString(), ResultColor::Green);
        // The manager's words; the protocol shows in the page's cancellation group.
        g().exibirLog(g().mensagemCancelamento(), ResultColor::Green);
        g().setMensagemCancelamento({});
        // The cancellation stands; a refused un-billing is a red line left pending for the next resolve.
        try {
            cancelarFaturamentoSupplierPay(id);
        } catch (const db::Abort&) {
            throw;
        } catch (const std::exception& e) {
            g().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
        }
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        const QString mensagem = QString::fromUtf8(e.what());
        edoc::janela::mostraErroCancelamentoNFe(mo.parametrosVendas(), mensagem);
        throw db::Error(mensagem);
    }
}

bool PaginaNFe::consultarXMLCancelamentoDestinatario(const QString& chave, QString& xml, QString* erro)
{
    Moldura& mo = moldura();
    try {
        const QString resposta = mo.cliente().get(QStringLiteral("/ManagerAPIWeb/nfe/consulta?limite=1&Campos=xmlcancdestinatario&Visao=TspdNFe"
                                                              "&Filtro=chave=")
                                               + QString::fromLatin1(edoc::CodificaValor(chave.trimmed())));
        edoc::validaException(resposta, mo.delimitador());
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

} // namespace edoc
