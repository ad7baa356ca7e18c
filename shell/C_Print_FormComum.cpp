#include "shell/C_Print_FormComum.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "shell/C_Comum.h"

#include <QCoreApplication>

namespace ui = platform::ui;

void GuardaBotao::executa(QWidget* janela, QObject* sender, const std::function<void(QObject*)>& f)
{
    if (QWidget* w = janela->focusWidget())
        w->clearFocus();
    if (BotaoClicado)
        return;
    BotaoClicado = true;
    struct Limpa {
        bool& flag;
        ~Limpa() { flag = false; }
    } limpa{BotaoClicado};
    if (f)
        f(sender);
}

TPrintFormComum::TPrintFormComum(QWidget* owner, const QString& name, ui::EnterRule regraEnter) : Form(owner, name)
{
    setCaption(QStringLiteral("Relatorio"));
    setKeyPreview(true);
    setEnterRule(regraEnter);
}

TPrintFormComum::~TPrintFormComum() = default;

void TPrintFormComum::montaBotoes(const VariantePrint& v)
{
    const BarraJanela barra = MontaBarra(this);
    m_cliente = barra.Cliente;
    B_Visualiza = BotaoBarra(barra, QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"), v.dicaVisualiza);
    B_Imprime = BotaoBarra(barra, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), v.dicaImprime);
    if (v.aposImprime)
        v.aposImprime(barra);
    B_Sair = BotaoBarra(barra, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), v.dicaSair);
    AoClicar(B_Visualiza, this, [this] { ExecutaVisualiza(); });
    AoClicar(B_Imprime, this, [this] { ExecutaImprime(); });
    AoClicar(B_Sair, this, [this] { B_SairClick(); });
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
    m_guarda.executa(this, B_Visualiza, EventoVisualizaFilho);
}

void TPrintFormComum::ExecutaImprime()
{
    m_guarda.executa(this, B_Imprime, EventoImprimeFilho);
}
