// What the manager window offers the kinds of document it hosts (edoc/gerenciador/Moldura.h),
// over the window's controls and datasets.
#include "edoc/gerenciador/Moldura.h"

#include "edoc/gerenciador/PaginaEDoc.h"
#include "edoc/gerenciador/U_eDocPrivate.h"

#include "platform/ui/Firewall.h"

using namespace edoc::janela;

namespace edoc {

// Runs a status query at most once per waiting period, with the refresh button's enabled state as
// the lock. If the button is already disabled, returns false and consulta is not run. Otherwise it
// disables the button, runs consulta and returns true, and the waiting timer starts on the way
// out.
bool Moldura::consultaStatus(const std::function<void()>& consulta)
{
    if (!statusLiberado())
        return false;
    // Starts the timer from a destructor so that it also starts when consulta throws. A plain call
    // after consulta() would be skipped by the exception, leaving the button disabled with no
    // timer running.
    struct Espera {
        Moldura& m;
        ~Espera() { m.iniciaEsperaStatus(); }
    } espera{*this};
    bloqueiaStatus();
    consulta();
    return true;
}

// Asks the window each time instead of keeping a pointer. The window builds the object on first
// use, so all its pages share one Moldura.
Moldura& PaginaEDoc::moldura() const { return m_gerenciador.moldura(); }

// An empty nome matches the first list, which makes that the default. When no name matches, or the
// page has no lists, the result is a default-constructed Lista, so callers must be ready for one.
// The result is returned by value.
PaginaEDoc::Lista PaginaEDoc::lista(const QString& nome)
{
    for (const Lista& l : listas())
        if (nome.isEmpty() || l.nome == nome)
            return l;
    return {};
}

namespace {

// Forwards the requests of the hosted document kinds to the window j and its private controls and
// datasets p. It holds nothing but those two references: even the confirmed mode and the status
// lock live in the widgets, so code that touches the widgets directly changes what these methods
// answer.
class MolduraGerenciador final : public Moldura {
public:
    MolduraGerenciador(TF_eDoc& janela, TF_eDoc::Private& p) : j(janela), p(p) {}

    ClienteManager& cliente() override { return p.IdHTTP1; }
    QString delimitador() const override { return p.delimitador; }

    ParametrosManager& parametros() override { return p.Q_Parametros; }
    void abreParametros(double empresa) override { p.abreParametros(empresa); }
    bool parametrosAbertos() const override { return p.parametrosAbertos; }
    db::Query& parametrosVendas() override { return p.Q_ParametrosVendas; }
    db::Query& preferenciasUsuario() override { return p.Q_UsuarioPreferencias; }
    // Index 0 is the manager's default printer, put first by carregarImpressorasEDoc, and named
    // printers start at 1. An emptied combo gives -1, so test for a value above 0 before using a
    // name.
    int indiceImpressoraEDoc() const override { return p.ComboBoxImpressoras->currentIndex(); }

    void exibirLog(const QString& texto, ui::ResultColor cor) override { j.exibirLog(texto, cor); }
    void limpaLog() override { j.limpaLog(); }

    ui::TabSheet* adicionaPagina(const QString& nome, const QString& titulo) override { return p.PageControl1->addPage(nome, titulo); }
    // Hides every other tab, then shows aba and makes it the active page. The tab is made visible
    // before it is activated. aba is dereferenced without a test, so it must not be null.
    void exibePaginaSozinha(ui::TabSheet* aba) override
    {
        for (int i = 0; i < p.PageControl1->pageCount(); ++i)
            if (ui::TabSheet* t = p.PageControl1->page(i); t != aba)
                t->setTabVisible(false);
        aba->setTabVisible(true);
        p.PageControl1->setActivePage(aba);
    }
    // Changes the visibility of this one tab and leaves the other tabs and the active page as they
    // are.
    void exibePaginaAoLado(ui::TabSheet* aba, bool exibir) override { aba->setTabVisible(exibir); }
    bool paginaCorrente(const ui::TabSheet* aba) const override { return aba && p.PageControl1->activePage() == aba; }
    // Needs both conditions: the tab is shown and it is the active page. Null gives false, because
    // aba is tested before it is used.
    bool paginaVisivel(const ui::TabSheet* aba) const override { return aba && aba->tabVisible() && paginaCorrente(aba); }
    bool romaneioVisivel() const override { return p.TabSheetRomaneio->tabVisible(); }

    // Maps each Botao to its widget. The callers below dereference the result at once, so a new
    // enumerator needs its case here before it is used; without one the function falls through to
    // nullptr.
    ui::SpeedButton* botao(Botao b) const
    {
        switch (b) {
        case Botao::Envia: return p.btnEnvia;
        case Botao::Resolve: return p.btnResolve;
        case Botao::Cancela: return p.btnCancela;
        case Botao::Imprime: return p.btnImprime;
        case Botao::Preview: return p.btnPreview;
        case Botao::Reenvia: return p.btnReenvia;
        case Botao::Exporta: return p.btnExporta;
        case Botao::Inutiliza: return p.btnInutiliza;
        case Botao::Documentos: return p.btnDocumentos;
        case Botao::Certificados: return p.BtnCertificados;
        case Botao::Comprovante: return p.btnComprovante;
        case Botao::Encerra: return p.btnEncerra;
        case Botao::TermoCompromisso: return p.btnTermoCompromisso;
        case Botao::ExportaRomaneioExcel: return p.btnExportaRomaneioExcel;
        case Botao::CancelaFormulario: return p.BtnCancelaFormulario;
        }
        return nullptr;
    }
    void exibeBotao(Botao b, bool exibir) override { botao(b)->setVisible(exibir); }
    void habilitaBotao(Botao b, bool habilitar) override { botao(b)->setEnabled(habilitar); }
    // Each call adds a connection and removes none, so linking the same button twice runs both
    // actions on one click. With the window as context object, Qt drops the connection when the
    // window is destroyed. The action runs inside ui::firewall.
    void ligaBotao(Botao b, std::function<void()> acao) override
    {
        QObject::connect(botao(b), &QAbstractButton::clicked, &j, [acao = std::move(acao)] { ui::firewall([&] { acao(); }); });
    }
    void rotuloImpressao(const QString& texto) override { p.LblDanfeDacte->setText(texto); }
    void ordenaBotoesImpressao(bool previewPrimeiro) override { p.ordenaBotoesImpressao(previewPrimeiro); }
    // Same rule as botao(): exibePainel and alturaPainel use the pointer unchecked, so each Painel
    // value needs a case.
    ui::Panel* painel(Painel q) const
    {
        switch (q) {
        case Painel::Operacoes: return p.Panel1;
        case Painel::Selecao: return p.Panel4;
        case Painel::Impressao: return p.Pnl_Impressao;
        case Painel::Gerenciador: return p.pnlGerenciador;
        }
        return nullptr;
    }
    void exibePainel(Painel q, bool exibir) override { painel(q)->setVisible(exibir); }
    int alturaPainel(Painel q) const override { return painel(q)->height(); }

    // Replaces the list of modes and starts again from the first, which becomes both the selected
    // and the confirmed one.
    void preencheModos(const QStringList& modos) override
    {
        ui::ComboBox* c = p.comboModo;
        // Keeps the combo silent while it is emptied and refilled. Otherwise clear(), addItems()
        // and setCurrentIndex() could each announce a mode change the user did not make.
        const QSignalBlocker bloqueio(c);
        c->clear();
        c->addItems(modos);
        c->setCurrentIndex(0);
        c->setProperty("indiceConfirmado", 0);
        ui::setTag(c, 0);
    }
    int modoAtual() const override { return p.comboModo->currentIndex(); }
    // Signals are not blocked here, unlike in preencheModos, so a change of index reaches the
    // combo's listeners.
    void escolheModo(int indice) override { p.comboModo->setCurrentIndex(indice); }
    void habilitaModos(bool habilitar) override { p.comboModo->setEnabled(habilitar); }
    // The last mode accepted, as opposed to the one now shown. If mode 0 is confirmed and the user
    // picks 2, modoAtual() gives 2 and this still gives 0 until confirmaModo() copies the 2.
    // Before anything has been stored the property is invalid and 0 is returned.
    int modoConfirmado() const override
    {
        const QVariant v = p.comboModo->property("indiceConfirmado");
        return v.isValid() ? v.toInt() : 0;
    }
    void confirmaModo() override { p.comboModo->setProperty("indiceConfirmado", p.comboModo->currentIndex()); }
    void exibeMotivoContingencia(bool exibir) override { p.GroupBoxMotivoContingencia->setVisible(exibir); }

    void exibeAmbiente(const QString& texto) override { p.lblAmbiente->setText(texto); }
    QString ambiente() const override { return p.lblAmbiente->text(); }
    void exibeSefaz(const QString& texto) override { p.lblSefaz->setText(texto); }
    void exibeScan(const QString& texto) override { p.lblScan->setText(texto); }
    void exibeInfoCertificado(const QString& texto) override { p.lblInfoCertificado->setText(texto); }

    // The enabled state of the button is the only record of the lock. Anything that enables or
    // disables btnAtualizaStatus elsewhere also opens or closes the way for consultaStatus.
    bool statusLiberado() const override { return p.btnAtualizaStatus->isEnabled(); }
    void bloqueiaStatus() override { p.btnAtualizaStatus->setEnabled(false); }
    void iniciaEsperaStatus() override { p.TimerAtualizaStatus->start(); }
    // Stops the timer only; the button stays as it was, enabled or not.
    void encerraEsperaStatus() override { p.TimerAtualizaStatus->stop(); }

    void configurarParametrosEDoc(const QString& cnpj) override { j.configurarParametrosEDoc(cnpj); }
    void verificaVencimentoCertificado(const QString& tipo) override { j.VerificaVencimentoCertificado(tipo); }
    bool verificaCertificadoVencido(const QString& retorno) override { return j.verificaCertificadoVencido(retorno); }
    void carregarMotivosContingencia(const QString& lista) override { j.carregarMotivosContingencia(lista); }
    QString motivoContingenciaSelecionado() override { return j.motivoContingenciaSelecionado(); }
    void validarModo(const QString& retorno) override { j.validarModo(retorno); }
    void habilitaBotoes(bool habilitar, bool reabilitarDocumentos) override { j.habilitaBotoesNFe(habilitar, reabilitarDocumentos); }
    QString impressoraEDocSelecionada() override { return j.impressoraEDocSelecionada(); }
    void reabreParametrosVendasCancelamento() override { j.reabreParametrosVendasCancelamento(); }
    QWidget* janela() override { return &j; }
    void resize(int largura, int altura) override { j.resize(largura, altura); }
    int largura() const override { return j.width(); }
    void showModal() override { j.showModal(); }

private:
    // Neither reference is owned. The window owns this object through m_moldura, so it must not be
    // used once the window is gone.
    TF_eDoc& j;
    TF_eDoc::Private& p;
};

} // namespace

} // namespace edoc

// Builds the object on the first call and returns the same one afterwards. The private data d is
// dereferenced here, so it must exist before the first call.
edoc::Moldura& TF_eDoc::moldura()
{
    if (!m_moldura)
        m_moldura = std::make_unique<edoc::MolduraGerenciador>(*this, *d);
    return *m_moldura;
}
