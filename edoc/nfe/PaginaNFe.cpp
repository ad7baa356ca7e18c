// The NF-e kind of the manager window: its page (the NF-e, purchase-order and load lists of
// the window), the toolbar's answers there, the NF-e emission modes and the pending EPEC list.
#include "edoc/nfe/PaginaNFe.h"
#include "edoc/nfe/PaginaNFePrivate.h"
#include "edoc/nfe/U_eDocContingenciaEPEC.h"

#include "edoc/gerenciador/Moldura.h"
#include "edoc/gerenciador/PaginaEDocApoio.h"

#include "edoc/ManagerAPIWeb.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"

#include "shell/U_KORVA.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"

using namespace edoc::janela;
namespace ui = platform::ui;
using platform::ui::ResultColor;

// The pending-EPEC list over the manager window: its company, log, selection and NF-e resolve.
TF_eDocContingenciaEPEC::TF_eDocContingenciaEPEC(TF_eDoc* gerenciador)
    : TF_eDocContingenciaEPEC(GerenciadorContingenciaEPEC{
          gerenciador,
          [gerenciador]() -> int {
              if (!gerenciador)
                  return 0;
              if (gerenciador->vCodigoEmpresa() != 0)
                  return gerenciador->vCodigoEmpresa();
              db::Query& ativa = gerenciador->retornaQueryAtiva();
              return ativa.active() && !ativa.isEmpty() ? int(ativa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger()) : 0;
          },
          [gerenciador]() -> ui::ResultPanel* { return gerenciador ? gerenciador->RichProgresso() : nullptr; },
          [gerenciador]() -> db::Query& { return gerenciador->Q_NFeSelecionada(); },
          [gerenciador](db::Query& notas) { edoc::nfe(*gerenciador).resolverNFeFacade(notas); }})
{
}

namespace edoc {

PaginaNFe::PaginaNFe(TF_eDoc& gerenciador) : PaginaEDoc(gerenciador), m(std::make_unique<Estado>()) {}

PaginaNFe::~PaginaNFe() = default;

bool PaginaNFe::ativa()
{
    // The NF-e, purchase-order or load page on view, its list opened by the entry operation.
    Moldura& mo = moldura();
    return (mo.paginaVisivel(g().TabSheetNFe()) && g().Q_NFe().active())
           || (mo.paginaVisivel(g().TabSheetOrdemCompra()) && g().Q_OrdemCompra().active())
           || (mo.paginaVisivel(g().TabSheetRomaneio()) && g().Q_Romaneio().active());
}

db::Query& PaginaNFe::selecionar()
{
    return g().selecionarNFe();
}

void PaginaNFe::enviar()
{
    enviarNFeFacade(g().selecionarNFe());
}

void PaginaNFe::resolver()
{
    db::Query& notas = g().selecionarNFe();
    resolverNFeFacade(notas);
}

bool PaginaNFe::alteraModo()
{
    alterarModoManagerNFe(g().formaEmissaoSelecionada().descricao);
    g().HabilitarControleContingenciaEPEC(true);
    return true;
}

void PaginaNFe::marcarTodos(int valor)
{
    g().marcarLista(valor);
}

bool PaginaNFe::imprime(bool visualiza)
{
    if (visualiza)
        previewNFe();
    else
        imprimirNFe();
    return true;
}

bool PaginaNFe::consulta(const QString& chave, double id, TRetornoManager& retorno)
{
    retorno = consultarNFePorChave(chave, id);
    return true;
}

bool PaginaNFe::contingenciaEPEC()
{
    TF_eDocContingenciaEPEC lista(&gerenciador());
    lista.showModal();
    return true;
}

void PaginaNFe::alterarModoManagerNFe(const QString& modo)
{
    Moldura& mo = moldura();
    try {
        g().limpaLog();
        g().exibirLog(QStringLiteral("Solicitando alteração de modo ..."));
        const QString r = mo.cliente().get(QStringLiteral("/ManagerAPIWeb/nfe/modo?Modo=") + edoc::palavraServidor(modo));
        g().exibirLog(QStringLiteral("recuperando retorno ..."));
        edoc::validaException(r, mo.delimitador());
        g().validarModo(r);
        if (modo.toUpper() != QLatin1String("NORMAL")) {
            mo.exibeMotivoContingencia(true);
            ui::dialogs().information(QStringLiteral("Modo de Emissão alterado com sucesso para Contingência ") + modo + kCr
                                      + QStringLiteral("Informe o Motivo da Contingência."));
        } else {
            mo.exibeMotivoContingencia(false);
            ui::dialogs().information(QStringLiteral("Modo de Emissão alterado com sucesso para ") + modo);
        }
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        ui::dialogs().error(QStringLiteral("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!") + kCr
                            + QString::fromUtf8(e.what()));
        try {
            consultarStatusServico();
        } catch (const std::exception& s) {
            g().exibirLog(QString::fromUtf8(s.what()), ResultColor::Red);
        }
    }
}

void PaginaNFe::carregarModosNFe()
{
    Moldura& mo = moldura();
    // The contingency service's name comes with the company's settings, read after the
    // combo already offers the two modes every company has; the mode the manager confirmed
    // stays until the full list is in (settings that cannot be read leave it as it was).
    const QStringList modos{QStringLiteral("Normal"), QStringLiteral("FS-DA")};
    mo.preencheModos(modos, false);
    db::Query& ativa = g().retornaQueryAtiva();
    mo.abreParametros(ativa.active() && !ativa.isEmpty() ? ativa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat() : 0);
    mo.preencheModos(modos + QStringList{mo.parametros().svc.isEmpty() ? QStringLiteral("SVC-RS") : mo.parametros().svc,
                                         QStringLiteral("EPEC")});
    g().desabilitarItemCombo(1, true);
}

void PaginaNFe::setarFormaEmissaoNota(int id_nota, int forma, const QString&)
{
    // The reason is the one on screen now, whatever the caller read before.
    const QString motivo = g().motivoContingenciaSelecionado();
    try {
        db::mainConnection().execute(
            QStringLiteral("BEGIN korva_nfe.pkg_nota_fiscal.setarformaemissao(:p_id_nota, :p_forma_emissao, :p_justificativa); COMMIT; END;"),
            {id_nota, forma, motivo.isEmpty() ? QVariant() : QVariant(motivo)});
    } catch (const db::Error& e) {
        throw db::Error(QStringLiteral("Problemas ao setar a forma de Emissão para Contingência! ") + e.message());
    }
}

void PaginaNFe::atualizarFormaEmissaoNFe(TNFe& nfe)
{
    const TFormaEmissao f = g().formaEmissaoSelecionada();
    nfe.descricaoFormaEmissao = f.descricao;
    setarFormaEmissaoNota(nfe.id_nota, f.codigo, g().motivoContingenciaSelecionado());
}

void RegistraNFe()
{
    RegistraPaginaEDoc(QStringLiteral("nfe"), [](TF_eDoc& f) { return std::make_unique<PaginaNFe>(f); });
}

PaginaNFe& nfe(TF_eDoc& gerenciador)
{
    RegistraNFe();
    return static_cast<PaginaNFe&>(*gerenciador.pagina(QStringLiteral("nfe")));
}

} // namespace edoc
