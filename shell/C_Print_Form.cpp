#include "shell/C_Print_Form.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "shell/C_Comum.h"
#include "shell/U_KORVA.h"

#include <QCoreApplication>
#include <QMenu>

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

TF_Print_Form::TF_Print_Form(QWidget* owner, const QString& name) : Form(owner, name)
{
    setCaption(QStringLiteral("Relatorio"));
    setKeyPreview(true);
    setEnterRule(ui::EnterRule::NextControl);
    const BarraJanela barra = MontaBarra(this);
    m_cliente = barra.Cliente;
    B_Visualiza = BotaoBarra(barra, QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                             QStringLiteral("Exibe o relatório no vídeo"));
    B_Imprime = BotaoBarra(barra, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprime o relatório"));
    B_Sair = BotaoBarra(barra, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fecha a tela"));
    PopupMenu1 = MenuJanela(this, QStringLiteral("PopupMenu1"));
    ItemMenu(this, PopupMenu1, QStringLiteral("Visualiza1"), QStringLiteral("&Visualiza"), QKeySequence(Qt::CTRL | Qt::Key_L));
    ItemMenu(this, PopupMenu1, QStringLiteral("Imprime1"), QStringLiteral("&Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P));
    ItemMenu(this, PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape));
    AoClicar(B_Visualiza, this, [this] { ExecutaVisualiza(); });
    AoClicar(B_Imprime, this, [this] { ExecutaImprime(); });
    AoClicar(B_Sair, this, [this] { B_SairClick(); });
    EventoVisualizaFilho = [this](QObject* s) { B_VisualizaClick(s); };
    EventoImprimeFilho = [this](QObject* s) { B_ImprimeClick(s); };
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
}

TF_Print_Form::~TF_Print_Form() = default;

void TF_Print_Form::FormCreate()
{
    QCoreApplication::processEvents();
    m_guarda.BotaoClicado = false;
}

void TF_Print_Form::FormShow()
{
    const bool pode = VerificaPermissao(name(), QStringLiteral("print"));
    B_Imprime->setEnabled(pode);
    B_Visualiza->setEnabled(pode);
}

void TF_Print_Form::B_SairClick()
{
    closeForm();
}

void TF_Print_Form::B_ConfiguraClick()
{
    ui::dialogs().printer(QString());
}

void TF_Print_Form::ExecutaVisualiza()
{
    m_guarda.executa(this, B_Visualiza, EventoVisualizaFilho);
}

void TF_Print_Form::ExecutaImprime()
{
    m_guarda.executa(this, B_Imprime, EventoImprimeFilho);
}
