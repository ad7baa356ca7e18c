#pragma once
// What the manager window offers the kinds of document it hosts (edoc/gerenciador/PaginaEDoc.h),
// by what a kind does with it, not by the window's controls: the manager client, the settings
// of a company, the progress log, the page control that holds the kinds' pages, the operations
// panel, the mode combo, the status line and the window's shared steps. A kind reaches it from
// its page:
//
//     PaginaMDFe::PaginaMDFe(TF_eDoc& gerenciador) : PaginaEDoc(gerenciador)
//     {
//         m_aba = moldura().adicionaPagina(QStringLiteral("TabSheetMDFe"), QStringLiteral("MDFe"));
//     }
//
// The window implements it over its own controls; nothing here names a kind.
#include "platform/ui/ResultPanel.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
namespace platform::db { class Query; }
namespace platform::ui { class TabSheet; }

namespace edoc {

class ClienteManager;
struct ParametrosManager;

class Moldura {
public:
    virtual ~Moldura() = default;

    // ---- the manager client and the delimiter of its replies
    virtual ClienteManager& cliente() = 0;
    virtual QString delimitador() const = 0;

    // ---- the settings of a company: the manager's (edoc::ParametrosManager), read by
    // abreParametros (0: of the current row of the visible list), and the sales settings
    // (korva_ven.parametros) of the company whose documents are handled.
    virtual ParametrosManager& parametros() = 0;
    virtual void abreParametros(double empresa) = 0;
    virtual bool parametrosAbertos() const = 0;
    virtual platform::db::Query& parametrosVendas() = 0;
    // The user's printing preferences (korva.usuario_preferencias of the user).
    virtual platform::db::Query& preferenciasUsuario() = 0;
    // The index of the manager printer chosen in the window's printer list (0: none chosen).
    virtual int indiceImpressoraEDoc() const = 0;

    // ---- the progress log: one line (black regular, other colours bold; an empty text is a
    // separator line), and the log cleared.
    virtual void exibirLog(const QString& texto, platform::ui::ResultColor cor = platform::ui::ResultColor::Black) = 0;
    virtual void limpaLog() = 0;

    // ---- the page host. A kind adds its pages to the window's page control (after the
    // window's own: NF-e, purchase order, load list), each hidden until shown.
    virtual platform::ui::TabSheet* adicionaPagina(const QString& nome, const QString& titulo) = 0;
    // The page alone: every other page hidden, this one shown and made the current one.
    virtual void exibePaginaSozinha(platform::ui::TabSheet* aba) = 0;
    // The page shown or hidden beside the others, the current page unchanged.
    virtual void exibePaginaAoLado(platform::ui::TabSheet* aba, bool exibir) = 0;
    // The page is the current one (shown or not).
    virtual bool paginaCorrente(const platform::ui::TabSheet* aba) const = 0;
    // The page is shown and is the current one: the one the toolbar works on.
    virtual bool paginaVisivel(const platform::ui::TabSheet* aba) const = 0;
    // The window's load list is shown (the load road: a kind's page beside it).
    virtual bool romaneioVisivel() const = 0;

    // ---- the operations panel: the shared buttons a page shows or enables, the print
    // label and the order of the print buttons, the panels.
    enum class Botao {
        Envia, Resolve, Cancela, Imprime, Preview, Reenvia, Exporta, Inutiliza, Documentos, Certificados,
        Comprovante, Encerra, TermoCompromisso, ExportaRomaneioExcel, CancelaFormulario
    };
    virtual void exibeBotao(Botao botao, bool exibir) = 0;
    virtual void habilitaBotao(Botao botao, bool habilitar) = 0;
    // A click on the shared button runs `acao` (its failures said to the user, as every
    // button of the window).
    virtual void ligaBotao(Botao botao, std::function<void()> acao) = 0;
    // The label before the print buttons ("DANFE", "DACTE", "DAMDFE").
    virtual void rotuloImpressao(const QString& texto) = 0;
    // "Imprime" then "Preview", or "Preview" first.
    virtual void ordenaBotoesImpressao(bool previewPrimeiro) = 0;
    enum class Painel {
        Operacoes,      // the operations row
        Selecao,        // the selection buttons
        Impressao,      // the invoice-form print panel of a company without e-documents
        Gerenciador,    // the manager's status and modes
    };
    virtual void exibePainel(Painel painel, bool exibir) = 0;
    virtual int alturaPainel(Painel painel) const = 0;

    // ---- the mode combo: the modes of the page's kind, the one chosen and the one the
    // manager confirmed (the combo goes back to it when a change is refused), the box of the
    // contingency reason.
    // Fills the combo (no change signalled), the first mode chosen and confirmed.
    virtual void preencheModos(const QStringList& modos) = 0;
    virtual int modoAtual() const = 0;
    virtual void escolheModo(int indice) = 0;
    virtual void habilitaModos(bool habilitar) = 0;
    // The mode the manager last confirmed (0 before any).
    virtual int modoConfirmado() const = 0;
    // The chosen mode is now the confirmed one.
    virtual void confirmaModo() = 0;
    // The manager's mode: chosen and confirmed at once.
    void defineModoConfirmado(int indice)
    {
        escolheModo(indice);
        confirmaModo();
    }
    virtual void exibeMotivoContingencia(bool exibir) = 0;

    // ---- the status line: the environment, the SEFAZ and the SCAN services, the
    // certificate's line.
    virtual void exibeAmbiente(const QString& texto) = 0;
    virtual QString ambiente() const = 0;
    virtual void exibeSefaz(const QString& texto) = 0;
    virtual void exibeScan(const QString& texto) = 0;
    virtual void exibeInfoCertificado(const QString& texto) = 0;

    // ---- the status button's cool-down: after a status consult the button stays disabled
    // until the cool-down ends (the window's timer), so that the manager is not asked again
    // meanwhile.
    virtual bool statusLiberado() const = 0;
    virtual void bloqueiaStatus() = 0;
    virtual void iniciaEsperaStatus() = 0;
    virtual void encerraEsperaStatus() = 0;
    // A kind's status consult under the cool-down: nothing while the button cools down
    // (false); else the button disabled, `consulta` run, and the cool-down started however
    // it ended (its failure goes on to the caller).
    bool consultaStatus(const std::function<void()>& consulta);

    // ---- the window's shared steps
    // The manager set up for the company of `cnpj` (empty: of the window's settings).
    virtual void configurarParametrosEDoc(const QString& cnpj = {}) = 0;
    // The certificate line of the kind ("nfe", "cte", "mdfe").
    virtual void verificaVencimentoCertificado(const QString& tipo) = 0;
    // True (and said) when the manager's reply tells the certificate expired.
    virtual bool verificaCertificadoVencido(const QString& retorno) = 0;
    virtual void carregarMotivosContingencia(const QString& lista) = 0;
    virtual QString motivoContingenciaSelecionado() = 0;
    // Raises when the manager's reply to a change of mode is not a success.
    virtual void validarModo(const QString& retorno) = 0;
    // The operation buttons disabled while a batch runs, and back (with "Documentos").
    virtual void habilitaBotoes(bool habilitar, bool reabilitarDocumentos = false) = 0;
    // The manager printer the user chose, empty for the manager's default.
    virtual QString impressoraEDocSelecionada() = 0;
    virtual void reabreParametrosVendasCancelamento() = 0;
    // The window itself: the owner of a kind's dialogs and the context of its connections.
    virtual QWidget* janela() = 0;
    virtual void resize(int largura, int altura) = 0;
    virtual int largura() const = 0;
    // The window shown modally, until the user closes it.
    virtual void showModal() = 0;

protected:
    Moldura() = default;
    Moldura(const Moldura&) = delete;
    Moldura& operator=(const Moldura&) = delete;
};

} // namespace edoc
