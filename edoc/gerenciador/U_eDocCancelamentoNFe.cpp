// The cancellation's shared side: the reason dialog over the window and the data it hands
// back, the per-document hook that goes to the visible page's kind, and the NF-e's database
// side that the NF-e kind, the printed invoices and the NFS-e run inside their transactions.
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
        dialogo.setImprime(d->vImprimeCancelamento);
        dialogo.showModal();
        return vDadosCancelamento;
    };
    cancelarNFe = [this](const QString& chave, double id) {
        if (edoc::PaginaEDoc* k = paginaDaBarra())
            k->cancelar(chave, id);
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

bool TF_eDoc::podeCancelarAutorizada(double id_nota_fiscal, const QString& situacao)
{
    if (situacao != QLatin1String("A")) {
        ui::dialogs().warning(QStringLiteral("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Autorizada\"!"));
        return false;
    }
    QString mdfe;
    if (existeMDFeAtivo(0, id_nota_fiscal, &mdfe)) {
        ui::dialogs().warning(QStringLiteral("Atenção! A Nota Fiscal não poderá ser cancelada pois está ligada a um MDFe que está com a situação \"")
                              + mdfe + QStringLiteral("\"!"));
        return false;
    }
    d->mensagemCancelamento.clear();
    return vDadosCancelamento.confirmado;
}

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

void edoc::janela::mostraErroCancelamentoNFe(db::Query& parametrosVendas, const QString& mensagem)
{
    const bool utilizaNFe = parametrosVendas.active() && !parametrosVendas.isEmpty()
                            && parametrosVendas.fieldByName(QStringLiteral("UTILIZA_NFE")).asInteger() != 0;
    ui::dialogs().error(utilizaNFe ? QStringLiteral("Ocorreu um erro durante o cancelamento da NFe.\rVerifique a mensagem destacada em "
                                                    "vermelho no campo \"Progresso\" !")
                                   : QStringLiteral("Ocorreu um erro durante o cancelamento da NFe.\rSegue abaixo o erro retornado.\r")
                                         + mensagem);
}
