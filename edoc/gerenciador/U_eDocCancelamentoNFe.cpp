// The cancellation of an authorised NF-e: the reason dialog's data, the request to the
// manager and the recording of the cancellation, all or nothing.
#include "edoc/gerenciador/U_eDocPrivate.h"

#include "edoc/gerenciador/PaginaEDoc.h"

#include "edoc/gerenciador/U_eDocCancelamento.h"

#include "shell/U_KORVA.h"

#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"

using namespace edoc::janela;
using platform::ui::ResultColor;

// The reason dialog over this window: its NF-e selection, its load page, the reason kept here.
TF_eDocCancelamento::TF_eDocCancelamento(TF_eDoc* gerenciador, std::unique_ptr<TransferenciaExpedicao> transferencia)
    : TF_eDocCancelamento(
          gerenciador ? GerenciadorCancelamento{gerenciador, [gerenciador]() -> db::Query* { return &gerenciador->Q_NFeSelecionada(); },
                                                [gerenciador] {
                                                    auto* romaneio = gerenciador->component<ui::TabSheet>(QStringLiteral("TabSheetRomaneio"));
                                                    return romaneio && romaneio->tabVisible();
                                                },
                                                [gerenciador](const DadosCancelamento& dados) { gerenciador->dadosCancelamento(dados); }}
                      : GerenciadorCancelamento{},
          std::move(transferencia))
{
}

void TF_eDoc::ligaCancelamento()
{
    dialogoCancelamento = [this](const QString&) {
        TF_eDocCancelamento dialogo(this);
        dialogo.imprime = vImprimeCancelamento;
        dialogo.showModal();
        return vDadosCancelamento;
    };
    cancelarNFe = [this](const QString& chave, double id) {
        if (edoc::PaginaEDoc* k = paginaAtiva())
            k->cancelar(chave, id);
        else
            cancelarNFeAutorizada(chave, id);
    };
}

void TF_eDoc::dadosCancelamento(const DadosCancelamento& dados)
{
    vDadosCancelamento = dados;
}

namespace {

const QString kJustificativaCancelamentoPadrao = QStringLiteral("Erro na Digitação da Nota Fiscal");

// A blank justification kept by the reason dialog takes the document's own.
void completaJustificativa(QString& justificativa, const QString& sqlPropria, double id)
{
    if (!justificativa.trimmed().isEmpty())
        return;
    const QString propria = db::mainConnection().scalar(sqlPropria, {id}).toString().trimmed();
    justificativa = propria.isEmpty() ? kJustificativaCancelamentoPadrao : propria;
}

// The reception or destination order handed to the package: none when neither the kept value
// nor the document's own is set; the document's own when several documents carry
// reader-shipped boxes, else the kept one.
QVariant valorCancelamentoDocumento(int guardado, int doDocumento, bool variosDocumentos)
{
    if (guardado < 1 && doDocumento < 1)
        return QVariant();
    return variosDocumentos ? doDocumento : guardado;
}

} // namespace

void TF_eDoc::executarCancelamentoNFe(double id_nota_fiscal, const QDateTime& data_cancelamento)
{
    DadosCancelamento& dados = vDadosCancelamento;
    completaJustificativa(
        dados.justificativa, QStringLiteral("SELECT JUSTIFICATIVA FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :1"), id_nota_fiscal);
    const bool variosDocumentos = !dados.documentos.empty();
    DadosCancelamento::PorDocumento doDocumento;
    if (const auto doc = dados.documentos.find(qint64(id_nota_fiscal)); doc != dados.documentos.end())
        doDocumento = doc->second;
    try {
        db::mainConnection().execute(
            QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_USUARIO(USER);"
                           " korva_nfe.pkg_nota_fiscal.cancelar_nfe(:1, :2, :3, :4, :5, :6, :7); END;"),
            {id_nota_fiscal, dados.reimprime, dados.justificativa.trimmed(), data_cancelamento, dados.motivo,
             valorCancelamentoDocumento(dados.id_recepcao_produto, doDocumento.id_recepcao_produto, variosDocumentos),
             valorCancelamentoDocumento(dados.sequencial_pedido_destino, doDocumento.sequencial_pedido_destino, variosDocumentos)});
    } catch (const db::Error& e) {
        throw db::Error(TraduzErroPacote(QString::fromUtf8(e.what())));
    }
}

void TF_eDoc::completaJustificativaCancelamento(const QString& sqlPropria, double id)
{
    completaJustificativa(vDadosCancelamento.justificativa, sqlPropria, id);
}

void TF_eDoc::cancelarNFeAutorizada(const QString& chave, double id)
{
    Private& p = *d;
    db::Query nota(QStringLiteral("SELECT CHAVE_ACESSO, ID_NOTA_FISCAL, NUMERO_DOCUMENTO, SERIE, NVL(SITUACAO, ' ') SITUACAO,"
                                  "       JUSTIFICATIVA, DATA_EMISSAO, NVL(DATA_CANCELAMENTO, SYSDATE) DATA_CANCELAMENTO"
                                  "  FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :id"));
    nota.paramByName(QStringLiteral("id")).setAsFloat(id);
    nota.open();
    if (nota.isEmpty() || nota.fieldByName(QStringLiteral("SITUACAO")).asString() != QLatin1String("A")) {
        ui::dialogs().warning(QStringLiteral("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Autorizada\"!"));
        return;
    }
    // An MDF-e on its way (neither in typing nor cancelled) still carries the NF-e.
    QString mdfe;
    if (existeMDFeAtivo(0, id, &mdfe)) {
        ui::dialogs().warning(QStringLiteral("Atenção! A Nota Fiscal não poderá ser cancelada pois está ligada a um MDFe que está com a situação \"")
                              + mdfe + QStringLiteral("\"!"));
        return;
    }
    mensagemCancelamento.clear();
    if (!vDadosCancelamento.confirmado)
        return;
    const QString numero = nota.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
    exibirLog(QStringLiteral("Configurando Cancelamento..."));
    db::Database& banco = *db::Database::byAlias(QStringLiteral("Data_Base"));
    try {
        // The NF-e stays authorised until the manager reports it cancelled: the database
        // side and the recording of C are one transaction, rolled back on any refusal.
        db::TransactionIfNone tx(banco);
        executarCancelamentoNFe(id, nota.fieldByName(QStringLiteral("DATA_CANCELAMENTO")).asDateTime());
        const QString justificativa = vDadosCancelamento.justificativa.trimmed();
        exibirLog(QStringLiteral("Carregando dados Cancelamento..."));
        exibirLog(QStringLiteral("Recebendo Retorno..."));
        const QString resposta = p.IdHTTP1.post(QStringLiteral("/ManagerAPIWeb/nfe/cancela"),
                                                {{QStringLiteral("ChaveNota"), chave},
                                                 {QStringLiteral("Justificativa"), justificativa},
                                                 {QStringLiteral("CNPJ"), p.Q_Parametros.cnpj},
                                                 {QStringLiteral("Grupo"), p.Q_Parametros.grupo}});
        edoc::validaException(resposta, p.delimitador);
        mensagemCancelamento = resposta.trimmed().section(p.delimitador, 2);
        const TRetornoManager r = consultarNFePorChave(chave, id);
        if (r.situacao != QLatin1String("C")) {
            exibirLog(QString(), ResultColor::Green);
            exibirLog(QStringLiteral("NFe: ") + numero + QStringLiteral(" não foi cancelada; o Manager a consulta como \"")
                          + r.descricaoSituacao + QStringLiteral("\". ") + mensagemCancelamento,
                      ResultColor::Red);
            mensagemCancelamento.clear();
            return;   // the transaction rolls back: the NF-e stays authorised
        }
        // The recipient's cancellation XML goes with the record; the manager has cancelled the
        // NF-e already, so a missing XML is named but does not undo the cancellation.
        QString xmlCancelamento, erroXml;
        if (!consultarXMLCancelamentoDestinatario(chave, xmlCancelamento, &erroXml))
            exibirLog(QStringLiteral("NFe: ") + numero + QStringLiteral(" cancelada sem o XML de cancelamento: ") + erroXml, ResultColor::Red);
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
        exibirLog(QString(), ResultColor::Green);
        // The manager's words; the protocol shows in the page's cancellation group.
        exibirLog(mensagemCancelamento, ResultColor::Green);
        mensagemCancelamento.clear();
        // The cancellation stands; a refused un-billing is a red line left pending for the next resolve.
        try {
            cancelarFaturamentoSupplierPay(id);
        } catch (const db::Abort&) {
            throw;
        } catch (const std::exception& e) {
            exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
        }
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        const QString mensagem = QString::fromUtf8(e.what());
        edoc::janela::mostraErroCancelamentoNFe(p.Q_ParametrosVendas, mensagem);
        throw db::Error(mensagem);
    }
}

void edoc::janela::mostraErroCancelamentoNFe(db::Query& parametrosVendas, const QString& mensagem)
{
    const bool utilizaNFe = parametrosVendas.active() && !parametrosVendas.isEmpty()
                            && parametrosVendas.fieldByName(QStringLiteral("UTILIZA_NFE")).asInteger() != 0;
    ui::dialogs().error(utilizaNFe ? QStringLiteral("Ocorreu um erro durante o cancelamento da NFe.\rVerifique a mensagem destacada em "
                                                    "vermelho no campo \"Progresso\" !")
                                   : QStringLiteral("Ocorreu um erro durante o cancelamento da NFe.\rSegue abaixo o erro retornado.\r")
                                         + mensagem);
}
