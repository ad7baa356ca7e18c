#include "shell/U_Preview.h"

#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/NumEdit.h"
#include "shell/C_Comum.h"

#include <QLayout>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>

namespace ui = platform::ui;
using platform::report::ZoomMode;

TF_Preview::TF_Preview(QWidget* owner) : Form(owner, QStringLiteral("F_Preview"))
{
    setCaption(QStringLiteral("Visualização"));
    setKeyPreview(true);
    const BarraJanela barra = MontaBarra(this);
    B_Sair = BotaoBarra(barra, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    B_Imprime = BotaoBarra(barra, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                           QStringLiteral("Imprimir o relatório"));
    B_SalvaPdf = BotaoBarra(barra, QStringLiteral("B_SalvaPdf"), QStringLiteral("Salvar PDF"),
                            QStringLiteral("Salvar o relatório num arquivo PDF"));
    B_Primeira = BotaoBarra(barra, QStringLiteral("B_Primeira"), QStringLiteral("|<"), QStringLiteral("Primeira página"));
    B_Anterior = BotaoBarra(barra, QStringLiteral("B_Anterior"), QStringLiteral("<"), QStringLiteral("Página anterior"));
    B_Proxima = BotaoBarra(barra, QStringLiteral("B_Proxima"), QStringLiteral(">"), QStringLiteral("Próxima página"));
    B_Ultima = BotaoBarra(barra, QStringLiteral("B_Ultima"), QStringLiteral(">|"), QStringLiteral("Última página"));
    barra.ToolBar1->layout()->addWidget(new ui::Label(barra.ToolBar1, QStringLiteral("Label1"), QStringLiteral("Paginação")));
    NumEdit1 = new ui::TNumEdit(barra.ToolBar1, QStringLiteral("NumEdit1"));
    NumEdit1->setDecimals(0);
    NumEdit1->setAlignmentProperty(Qt::AlignHCenter);
    NumEdit1->setValue(1);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    barra.ToolBar1->layout()->addWidget(NumEdit1);
    barra.ToolBar1->layout()->addWidget(new ui::Label(barra.ToolBar1, QStringLiteral("Label2"), QStringLiteral("Zoom")));
    AdrockComboBox1 = new QComboBox(barra.ToolBar1);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->addItems({QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                               QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
                               QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                               QStringLiteral("150%")});
    barra.ToolBar1->layout()->addWidget(AdrockComboBox1);

    ppViewer1 = new platform::report::ReportViewer(barra.Cliente);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setZoomMode(ZoomMode::PageWidth);
    barra.Cliente->layout()->addWidget(ppViewer1);
    L_Status = new ui::Label(barra.Cliente, QStringLiteral("L_Status"));
    barra.Cliente->layout()->addWidget(L_Status);

    PopupMenu1 = MenuJanela(this, QStringLiteral("PopupMenu1"));
    Imprime1 = ItemMenu(this, PopupMenu1, QStringLiteral("Imprime1"), QStringLiteral("Imprime"),
                        QKeySequence(Qt::CTRL | Qt::Key_P));
    IrParaPagina1 = ItemMenu(this, PopupMenu1, QStringLiteral("IrParaPagina1"), QStringLiteral("Ir para página ..."),
                             QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = ItemMenu(this, PopupMenu1, QStringLiteral("Zoom1"), QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    Sair1 = ItemMenu(this, PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));

    AoClicar(B_Sair, this, [this] { B_SairClick(); });
    AoClicar(B_Imprime, this, [this] { B_ImprimeClick(); });
    AoClicar(B_SalvaPdf, this, [this] { B_SalvaPdfClick(); });
    AoClicar(B_Primeira, this, [this] { ppViewer1->firstPage(); });
    AoClicar(B_Anterior, this, [this] { ppViewer1->priorPage(); });
    AoClicar(B_Proxima, this, [this] { ppViewer1->nextPage(); });
    AoClicar(B_Ultima, this, [this] { ppViewer1->lastPage(); });
    AoClicar(Imprime1, this, [this] { B_ImprimeClick(); });
    AoClicar(IrParaPagina1, this, [this] { NumEdit1->setFocus(); });
    AoClicar(Zoom1, this, [this] { AdrockComboBox1->setFocus(); });
    AoClicar(Sair1, this, [this] { B_SairClick(); });
    connect(AdrockComboBox1, &QComboBox::activated, this, [this] { ui::firewall([&] { AdrockComboBox1Change(); }); });
    NumEdit1->OnEnter = [this] { ui::firewall([&] { NumEdit1Enter(); }); };
    NumEdit1->OnExit = [this] { ui::firewall([&] { NumEdit1Exit(); }); };
    ppViewer1->pageChanged = [this](int pagina) { NumEdit1->setValue(pagina); };
    ppViewer1->statusChanged = [this](const QString& s) { L_Status->setText(s); };
    OnShow = [this] { FormShow(); };
    OnKeyDown = [this](int& key, Qt::KeyboardModifiers mods) {
        if (focusWidget() == NumEdit1)
            NumEdit1KeyDown(key, mods);
    };
    finishCreate();
}

TF_Preview::~TF_Preview() = default;

void TF_Preview::Execute(platform::report::Report& Report)
{
    ppViewer1->setReport(&Report);
    setWindowState(windowState() | Qt::WindowMaximized);
    showModal();
}

void TF_Preview::FormShow()
{
    m_executed = false;
    AdrockComboBox1->setCurrentIndex(0);
    ppViewer1->setZoomMode(ZoomMode::PageWidth);
    NumEdit1->setFocus();
}

void TF_Preview::NumEdit1Enter()
{
    if (m_executed)
        return;
    m_executed = true;
    ppViewer1->generate();
}

void TF_Preview::vaiParaPaginaDigitada()
{
    ppViewer1->gotoPage(int(NumEdit1->Value()));
}

void TF_Preview::NumEdit1Exit()
{
    vaiParaPaginaDigitada();
}

void TF_Preview::NumEdit1KeyDown(int& key, Qt::KeyboardModifiers mods)
{
    const bool ctrl = mods & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        vaiParaPaginaDigitada();
        break;
    case Qt::Key_PageUp:
        ppViewer1->stepUp(10);
        break;
    case Qt::Key_PageDown:
        ppViewer1->stepDown(10);
        break;
    case Qt::Key_Home:
        ctrl ? ppViewer1->firstPage() : ppViewer1->scrollToTop();
        break;
    case Qt::Key_End:
        ctrl ? ppViewer1->lastPage() : ppViewer1->scrollToBottom();
        break;
    case Qt::Key_Left:
        ppViewer1->scrollBySteps(0, -1);
        break;
    case Qt::Key_Right:
        ppViewer1->scrollBySteps(0, 1);
        break;
    case Qt::Key_Up:
        ppViewer1->scrollBySteps(-1, 0);
        break;
    case Qt::Key_Down:
        ppViewer1->scrollBySteps(1, 0);
        break;
    default:
        return;
    }
    key = 0;
}

void TF_Preview::AdrockComboBox1Change()
{
    const QString z = AdrockComboBox1->currentText();
    if (z == QLatin1String("Largura da Página"))
        ppViewer1->setZoomMode(ZoomMode::PageWidth);
    else if (z == QLatin1String("Página Inteira"))
        ppViewer1->setZoomMode(ZoomMode::WholePage);
    else if (z == QLatin1String("Tamanho Normal"))
        ppViewer1->setZoomPercent(100);
    else
        ppViewer1->setZoomPercent(QString(z).remove(QLatin1Char('%')).toInt());
    NumEdit1->setFocus();
}

void TF_Preview::B_ImprimeClick()
{
    ppViewer1->print();
}

bool TF_Preview::B_SalvaPdfClick()
{
    QString arquivo = ui::dialogs().saveFile(QStringLiteral("Salvar PDF"), QString(), QStringLiteral("PDF (*.pdf)"));
    if (arquivo.trimmed().isEmpty())
        return false;
    if (!arquivo.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        arquivo += QStringLiteral(".pdf");
    if (!m_executed) {
        m_executed = true;
        ppViewer1->generate();
    }
    platform::report::writePdf(ppViewer1->document(), arquivo);
    return true;
}

void TF_Preview::B_SairClick()
{
    closeForm();
}
