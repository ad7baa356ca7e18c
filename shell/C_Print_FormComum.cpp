/*
 * Builds the button bar of a print window and routes its clicks. A click on the view or print
 * button goes to ExecutaVisualiza or ExecutaImprime, which pass the button and the handler then in
 * place to the guard, and the guard runs it. montaBotoes has to run first: until then the button
 * accessors return null and no default handler is set.
 */
#include "shell/C_Print_FormComum.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "shell/C_Comum.h"

#include <QCoreApplication>

namespace ui = platform::ui;

void GuardaBotao::executa(QWidget* janela, QObject* sender, const std::function<void(QObject*)>& f)
{
    // Done before the flag is tested, so even a click that is then ignored takes the focus away.
    if (QWidget* w = janela->focusWidget())
        w->clearFocus();
    if (BotaoClicado)
        return;
    BotaoClicado = true;
    // Created only after the test above, so a refused nested click returns without clearing the
    // flag of the action still running.
    struct Limpa {
        bool& flag;
        ~Limpa() { flag = false; }
    } limpa{BotaoClicado};
    if (f)
        f(sender);
}

struct TPrintFormComum::Private {
    platform::ui::SpeedButton* B_Visualiza = nullptr;
    platform::ui::SpeedButton* B_Imprime = nullptr;
    platform::ui::SpeedButton* B_Sair = nullptr;
};

TPrintFormComum::TPrintFormComum(QWidget* owner, const QString& name, ui::EnterRule regraEnter) : Form(owner, name), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Relatorio"));
    setKeyPreview(true);
    setEnterRule(regraEnter);
}

TPrintFormComum::~TPrintFormComum() = default;
platform::ui::SpeedButton* TPrintFormComum::B_Visualiza() const { return d->B_Visualiza; }
platform::ui::SpeedButton* TPrintFormComum::B_Imprime() const { return d->B_Imprime; }
platform::ui::SpeedButton* TPrintFormComum::B_Sair() const { return d->B_Sair; }

void TPrintFormComum::montaBotoes(const VariantePrint& v)
{
    const BarraJanela barra = MontaBarra(this);
    m_cliente = barra.Cliente;
    d->B_Visualiza = BotaoBarra(barra, QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"), v.dicaVisualiza);
    d->B_Imprime = BotaoBarra(barra, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), v.dicaImprime);
    if (v.aposImprime)
        v.aposImprime(barra);
    d->B_Sair = BotaoBarra(barra, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), v.dicaSair);
    AoClicar(d->B_Visualiza, this, [this] { ExecutaVisualiza(); });
    AoClicar(d->B_Imprime, this, [this] { ExecutaImprime(); });
    AoClicar(d->B_Sair, this, [this] { B_SairClick(); });
    // The defaults call the virtual methods, so an override is reached without further wiring. A
    // handler assigned before montaBotoes is overwritten here; one assigned later replaces the
    // default.
    EventoVisualizaFilho = [this](QObject* s) { B_VisualizaClick(s); };
    EventoImprimeFilho = [this](QObject* s) { B_ImprimeClick(s); };
    OnCreate = [this] { FormCreate(); };
}

void TPrintFormComum::FormCreate()
{
    QCoreApplication::processEvents();
    m_guarda.BotaoClicado = false;
}

void TPrintFormComum::B_SairClick()
{
    closeForm();
}

void TPrintFormComum::B_ConfiguraClick()
{
    ui::dialogs().printer(QString());
}

void TPrintFormComum::ExecutaVisualiza()
{
    m_guarda.executa(this, d->B_Visualiza, EventoVisualizaFilho);
}

void TPrintFormComum::ExecutaImprime()
{
    m_guarda.executa(this, d->B_Imprime, EventoImprimeFilho);
}
