// The toolbar's dispatchers: each action goes to the road of the visible page's document
// kind (edoc/gerenciador/PaginaEDoc.h: NF-e, CT-e, MDF-e, NFS-e), and a document consulted by
// its key.
#include "edoc/gerenciador/U_eDocPrivate.h"

#include "edoc/gerenciador/PaginaEDoc.h"

#include "edoc/gerenciador/U_Inutilizacao_eDoc.h"

#include "shell/U_KORVA.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"

using namespace edoc::janela;
using platform::ui::ResultColor;

void TF_eDoc::enviarFacade()
{
    if (edoc::PaginaEDoc* k = paginaDaBarra())
        k->enviar();
}

void TF_eDoc::resolverFacade()
{
    if (edoc::PaginaEDoc* k = paginaDaBarra())
        k->resolver();
}

void TF_eDoc::atualizarStatusFacade()
{
    if (LeConfiguracao(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt() == 5860)
        return;
    try {
        if (edoc::PaginaEDoc* k = paginaDaBarra())
            k->atualizarStatus();
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
    }
}

void TF_eDoc::alterarModoFacade()
{
    if (edoc::PaginaEDoc* k = paginaAtiva(); k && k->alteraModo())
        return;
    // A page without modes of its own (the NFS-e's) changes the NF-e's.
    if (edoc::PaginaEDoc* nfe = pagina(QStringLiteral("nfe")))
        nfe->alteraModo();
}

void TF_eDoc::cancelarFacade()
{
    Private& p = *d;
    struct Reabilita {
        TF_eDoc* j;
        ~Reabilita() { j->habilitaBotoesNFe(true); }
    } reabilita{this};
    edoc::PaginaEDoc* k = paginaDaBarra();
    if (!k || k->cancelaSelecao())
        return;
    // The NF-e and the NFS-e page cancel their own selection.
    auto selecao = [this]() -> db::Query& { return paginaDaBarra()->selecionar(); };
    verificaSelecaoCancelamento(selecao());
    if (ui::dialogs().confirm(QStringLiteral("Deseja realmente Cancelar esta(s) NFe(s)?"), ui::Buttons::YesNo) != ui::ModalResult::Yes)
        return;
    try {
        limpaLog();
        habilitaBotoesNFe(false);
        gerenciaCancelamento(selecao());
        // The trips left without issued invoices are cancelled at the monitoring service.
        if (d->utilizaSistemaMonitoramento)
            cancelarIntegracaoViagem();
        if (p.PageControl1->activePage() == p.TabSheetNFe && p.Q_NFe.active() && !p.Q_NFe.isEmpty()
            && p.Q_NFe.fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("C"))
            p.GroupCancelamento->setVisible(true);
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        remarcarSelecao(selecao());
        exibirLog(QString());
        exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
    }
}

void TF_eDoc::reabreParametrosVendasCancelamento()
{
    Private& p = *d;
    db::Query& ativa = retornaQueryAtiva();
    const double empresa = ativa.active() && !ativa.isEmpty() ? ativa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat() : 0;
    if (p.Q_ParametrosVendas.sql().isEmpty())
        p.abreParametros(empresa);
    p.Q_ParametrosVendas.close();
    p.Q_ParametrosVendas.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa);
    p.Q_ParametrosVendas.open();
}

void TF_eDoc::btnInutilizaClick()
{
    limpaLog();
    inutilizarFacade();
}

void TF_eDoc::inutilizarFacade()
{
    if (paginaMDFeAtiva()) {
        ui::dialogs().warning(QStringLiteral("Falta Desenvolver!"));
        return;
    }
    if (edoc::PaginaEDoc* k = paginaAtiva(); k && k->inutiliza())
        return;
    TF_Inutilizacao_eDoc dialogo(this);
    dialogo.setarTipoInutilizacao(paginaNFSeAtiva() ? 1 : 0);
    dialogo.showModal();
}

TRetornoManager TF_eDoc::consultarDocumento(const QString& chave, double id)
{
    TRetornoManager retorno;
    if (edoc::PaginaEDoc* k = paginaAtiva(); k && k->consulta(chave, id, retorno))
        return retorno;
    // A page that does not consult its own (the NFS-e's) asks the NF-e's consult.
    if (edoc::PaginaEDoc* nfe = pagina(QStringLiteral("nfe")))
        nfe->consulta(chave, id, retorno);
    return retorno;
}
