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

struct TF_Preview::Private {
    platform::report::ReportViewer* ppViewer1 = nullptr;
    platform::ui::Label* L_Status = nullptr;
    platform::ui::SpeedButton* B_Sair = nullptr;
    platform::ui::SpeedButton* B_Imprime = nullptr;
    platform::ui::SpeedButton* B_SalvaPdf = nullptr;
    platform::ui::SpeedButton* B_Primeira = nullptr;
    platform::ui::SpeedButton* B_Anterior = nullptr;
    platform::ui::SpeedButton* B_Proxima = nullptr;
    platform::ui::SpeedButton* B_Ultima = nullptr;
    platform::ui::TNumEdit* NumEdit1 = nullptr;
    QComboBox* AdrockComboBox1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    platform::ui::MenuItem* Imprime1 = nullptr;
    platform::ui::MenuItem* IrParaPagina1 = nullptr;
    platform::ui::MenuItem* Zoom1 = nullptr;
    platform::ui::MenuItem* Sair1 = nullptr;
};

TF_Preview::TF_Preview(QWidget* owner) : Form(owner, QStringLiteral("F_Preview")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Visualização"));
    setKeyPreview(true);
    const BarraJanela barra = MontaBarra(this);
    d->B_Sair = BotaoBarra(barra, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    d->B_Imprime = BotaoBarra(barra, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                           QStringLiteral("Imprimir o relatório"));
    d->B_SalvaPdf = BotaoBarra(barra, QStringLiteral("B_SalvaPdf"), QStringLiteral("Salvar PDF"),
                            QStringLiteral("Salvar o relatório num arquivo PDF"));
    d->B_Primeira = BotaoBarra(barra, QStringLiteral("B_Primeira"), QStringLiteral("|<"), QStringLiteral("Primeira página"));
    d->B_Anterior = BotaoBarra(barra, QStringLiteral("B_Anterior"), QStringLiteral("<"), QStringLiteral("Página anterior"));
    d->B_Proxima = BotaoBarra(barra, QStringLiteral("B_Proxima"), QStringLiteral(">"), QStringLiteral("Próxima página"));
    d->B_Ultima = BotaoBarra(barra, QStringLiteral("B_Ultima"), QStringLiteral(">|"), QStringLiteral("Última página"));
    barra.ToolBar1->layout()->addWidget(new ui::Label(barra.ToolBar1, QStringLiteral("Label1"), QStringLiteral("Paginação")));
    d->NumEdit1 = new ui::TNumEdit(barra.ToolBar1, QStringLiteral("NumEdit1"));
    d->NumEdit1->setDecimals(0);
    d->NumEdit1->setAlignmentProperty(Qt::AlignHCenter);
    d->NumEdit1->setValue(1);
    d->NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    barra.ToolBar1->layout()->addWidget(d->NumEdit1);
    barra.ToolBar1->layout()->addWidget(new ui::Label(barra.ToolBar1, QStringLiteral("Label2"), QStringLiteral("Zoom")));
    d->AdrockComboBox1 = new QComboBox(barra.ToolBar1);
    d->AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    d->AdrockComboBox1->addItems({QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                               QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
                               QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                               QStringLiteral("150%")});
    barra.ToolBar1->layout()->addWidget(d->AdrockComboBox1);

    d->ppViewer1 = new platform::report::ReportViewer(barra.Cliente);
    d->ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    d->ppViewer1->setZoomMode(ZoomMode::PageWidth);
    barra.Cliente->layout()->addWidget(d->ppViewer1);
    d->L_Status = new ui::Label(barra.Cliente, QStringLiteral("L_Status"));
    barra.Cliente->layout()->addWidget(d->L_Status);

    d->PopupMenu1 = MenuJanela(this, QStringLiteral("PopupMenu1"));
    d->Imprime1 = ItemMenu(this, d->PopupMenu1, QStringLiteral("Imprime1"), QStringLiteral("Imprime"),
                        QKeySequence(Qt::CTRL | Qt::Key_P));
    d->IrParaPagina1 = ItemMenu(this, d->PopupMenu1, QStringLiteral("IrParaPagina1"), QStringLiteral("Ir para página ..."),
                             QKeySequence(Qt::CTRL | Qt::Key_G));
    d->Zoom1 = ItemMenu(this, d->PopupMenu1, QStringLiteral("Zoom1"), QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    d->Sair1 = ItemMenu(this, d->PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));

    AoClicar(d->B_Sair, this, [this] { B_SairClick(); });
    AoClicar(d->B_Imprime, this, [this] { B_ImprimeClick(); });
    AoClicar(d->B_SalvaPdf, this, [this] { B_SalvaPdfClick(); });
    AoClicar(d->B_Primeira, this, [this] { d->ppViewer1->firstPage(); });
    AoClicar(d->B_Anterior, this, [this] { d->ppViewer1->priorPage(); });
    AoClicar(d->B_Proxima, this, [this] { d->ppViewer1->nextPage(); });
    AoClicar(d->B_Ultima, this, [this] { d->ppViewer1->lastPage(); });
    AoClicar(d->Imprime1, this, [this] { B_ImprimeClick(); });
    AoClicar(d->IrParaPagina1, this, [this] { d->NumEdit1->setFocus(); });
    AoClicar(d->Zoom1, this, [this] { d->AdrockComboBox1->setFocus(); });
    AoClicar(d->Sair1, this, [this] { B_SairClick(); });
    connect(d->AdrockComboBox1, &QComboBox::activated, this, [this] { ui::firewall([&] { AdrockComboBox1Change(); }); });
    d->NumEdit1->OnEnter = [this] { ui::firewall([&] { NumEdit1Enter(); }); };
    d->NumEdit1->OnExit = [this] { ui::firewall([&] { NumEdit1Exit(); }); };
    d->ppViewer1->pageChanged = [this](int pagina) { d->NumEdit1->setValue(pagina); };
    d->ppViewer1->statusChanged = [this](const QString& s) { d->L_Status->setText(s); };
    OnShow = [this] { FormShow(); };
    OnKeyDown = [this](int& key, Qt::KeyboardModifiers mods) {
        if (focusWidget() == d->NumEdit1)
            NumEdit1KeyDown(key, mods);
    };
    finishCreate();
}

TF_Preview::~TF_Preview() = default;

void TF_Preview::Execute(platform::report::Report& Report)
{
    d->ppViewer1->setReport(&Report);
    setWindowState(windowState() | Qt::WindowMaximized);
    showModal();
}

void TF_Preview::FormShow()
{
    m_executed = false;
    d->AdrockComboBox1->setCurrentIndex(0);
    d->ppViewer1->setZoomMode(ZoomMode::PageWidth);
    d->NumEdit1->setFocus();
}

void TF_Preview::NumEdit1Enter()
{
    if (m_executed)
        return;
    m_executed = true;
    d->ppViewer1->generate();
}

void TF_Preview::vaiParaPaginaDigitada()
{
    d->ppViewer1->gotoPage(int(d->NumEdit1->Value()));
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
        d->ppViewer1->stepUp(10);
        break;
    case Qt::Key_PageDown:
        d->ppViewer1->stepDown(10);
        break;
    case Qt::Key_Home:
        ctrl ? d->ppViewer1->firstPage() : d->ppViewer1->scrollToTop();
        break;
    case Qt::Key_End:
        ctrl ? d->ppViewer1->lastPage() : d->ppViewer1->scrollToBottom();
        break;
    case Qt::Key_Left:
        d->ppViewer1->scrollBySteps(0, -1);
        break;
    case Qt::Key_Right:
        d->ppViewer1->scrollBySteps(0, 1);
        break;
    case Qt::Key_Up:
        d->ppViewer1->scrollBySteps(-1, 0);
        break;
    case Qt::Key_Down:
        d->ppViewer1->scrollBySteps(1, 0);
        break;
    default:
        return;
    }
    key = 0;
}

void TF_Preview::AdrockComboBox1Change()
{
    const QString z = d->AdrockComboBox1->currentText();
    if (z == QLatin1String("Largura da Página"))
        d->ppViewer1->setZoomMode(ZoomMode::PageWidth);
    else if (z == QLatin1String("Página Inteira"))
        d->ppViewer1->setZoomMode(ZoomMode::WholePage);
    else if (z == QLatin1String("Tamanho Normal"))
        d->ppViewer1->setZoomPercent(100);
    else
        d->ppViewer1->setZoomPercent(QString(z).remove(QLatin1Char('%')).toInt());
    d->NumEdit1->setFocus();
}

void TF_Preview::B_ImprimeClick()
{
    d->ppViewer1->print();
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
        d->ppViewer1->generate();
    }
    platform::report::writePdf(d->ppViewer1->document(), arquivo);
    return true;
}

void TF_Preview::B_SairClick()
{
    closeForm();
}
