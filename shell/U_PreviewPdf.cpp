#include "shell/U_PreviewPdf.h"

#include "platform/db/Errors.h"
#include "platform/files/PartialFile.h"
#include "platform/report/PdfViewer.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "shell/C_Comum.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLayout>

namespace ui = platform::ui;

struct TF_PreviewPdf::Private {
    ui::SpeedButton* B_Sair = nullptr;
    ui::SpeedButton* B_Imprime = nullptr;
    ui::SpeedButton* B_Salva = nullptr;
    ui::SpeedButton* B_Anterior = nullptr;
    ui::SpeedButton* B_Proxima = nullptr;
    ui::Label* L_Pagina = nullptr;
    platform::report::PdfViewer* Visualizador = nullptr;
};

TF_PreviewPdf::TF_PreviewPdf(QWidget* owner)
    : Form(owner, QStringLiteral("F_PreviewPdf")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Visualização"));
    setKeyPreview(true);
    setEscCloses(true);
    setDefaultCloseAction(ui::CloseAction::Free);
    const BarraJanela barra = MontaBarra(this);
    d->B_Sair = BotaoBarra(barra, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    d->B_Imprime = BotaoBarra(barra, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o documento"));
    d->B_Salva = BotaoBarra(barra, QStringLiteral("B_Salva"), QStringLiteral("S&alva"),
                            QStringLiteral("Salvar uma cópia do documento"));
    d->B_Anterior = BotaoBarra(barra, QStringLiteral("B_Anterior"), QStringLiteral("<"), QStringLiteral("Página anterior"));
    d->B_Proxima = BotaoBarra(barra, QStringLiteral("B_Proxima"), QStringLiteral(">"), QStringLiteral("Próxima página"));
    d->L_Pagina = new ui::Label(barra.ToolBar1, QStringLiteral("L_Pagina"));
    barra.ToolBar1->layout()->addWidget(d->L_Pagina);
    d->Visualizador = new platform::report::PdfViewer(barra.Cliente);
    d->Visualizador->setObjectName(QStringLiteral("Visualizador"));
    barra.Cliente->layout()->addWidget(d->Visualizador);
    resize(900, 680);   // a notebook's 1366×768 screen holds it whole
    ligaEventos();
    finishCreate();
}

TF_PreviewPdf::~TF_PreviewPdf() = default;

void TF_PreviewPdf::ligaEventos()
{
    AoClicar(d->B_Sair, this, [this] { B_SairClick(); });
    AoClicar(d->B_Imprime, this, [this] { B_ImprimeClick(); });
    AoClicar(d->B_Salva, this, [this] { B_SalvaClick(); });
    AoClicar(d->B_Anterior, this, [this] { d->Visualizador->priorPage(); });
    AoClicar(d->B_Proxima, this, [this] { d->Visualizador->nextPage(); });
    d->Visualizador->setPageChanged([this] { mostraPagina(); });
}

void TF_PreviewPdf::Carrega(const QString& Arquivo)
{
    d->Visualizador->load(Arquivo);
    setCaption(QStringLiteral("Visualização - ") + QFileInfo(Arquivo).fileName());
    mostraPagina();
}

QString TF_PreviewPdf::Arquivo() const { return d->Visualizador->file(); }
int TF_PreviewPdf::Paginas() const { return d->Visualizador->pageCount(); }
int TF_PreviewPdf::PaginaAtual() const { return d->Visualizador->currentPage(); }

void TF_PreviewPdf::mostraPagina()
{
    d->L_Pagina->setText(QStringLiteral("Página %1 de %2").arg(PaginaAtual()).arg(Paginas()));
}

void TF_PreviewPdf::B_ImprimeClick()
{
    if (Arquivo().isEmpty())
        return;
    const QString impressora = ui::dialogs().printer(QStringLiteral("Imprimir"));
    if (impressora.isEmpty())
        return;
    CursorEspera espera;
    platform::report::sendToPrinter(Arquivo(), impressora);
}

void TF_PreviewPdf::B_SalvaClick()
{
    if (Arquivo().isEmpty())
        return;
    QString destino = ui::dialogs().saveFile(QStringLiteral("Salvar PDF"), QFileInfo(Arquivo()).fileName(),
                                             QStringLiteral("PDF (*.pdf)"));
    if (destino.isEmpty())
        return;
    if (QFileInfo(destino).suffix().isEmpty())
        destino += QStringLiteral(".pdf");
    if (QFileInfo(destino).absoluteFilePath() == QFileInfo(Arquivo()).absoluteFilePath())
        return;
    if (QFileInfo::exists(destino)
        && ui::dialogs().confirm(QStringLiteral("Arquivo já existe. Deseja substituí-lo?")) != ui::ModalResult::Yes)
        return;
    platform::files::PartialFile parcial(destino);
    QFile::remove(parcial.path());
    if (!QFile::copy(Arquivo(), parcial.path()))
        throw platform::db::Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(destino));
    parcial.commit();
    ui::dialogs().information(QStringLiteral("Arquivo salvo em \"%1\".").arg(destino));
}

void TF_PreviewPdf::B_SairClick()
{
    closeForm();
}

TF_PreviewPdf* MostraPdf(const QString& Arquivo)
{
    QWidget* dono = QApplication::activeModalWidget();
    if (!dono)
        dono = QApplication::activeWindow();
    auto* janela = new TF_PreviewPdf(dono);
    try {
        janela->Carrega(Arquivo);
    } catch (...) {
        delete janela;
        throw;
    }
    janela->showForm();
    return janela;
}
