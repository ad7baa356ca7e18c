#include "shell/U_RelatorioExportar.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "shell/C_Print_Form5.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>

namespace ui = platform::ui;

struct TF_RelatorioExportar::Private {
    QComboBox* cxComboFormaExportar = nullptr;
    QLineEdit* caminho = nullptr;
    platform::ui::Button* b_arquivo = nullptr;

    platform::db::Query* Q_Registro = nullptr;
    platform::report::Report* ppRelatorio = nullptr;
    int NumeroTotalColunas = 0;
};

TF_RelatorioExportar::TF_RelatorioExportar(QWidget* owner) : TF_Consult_Form5(owner, QStringLiteral("F_RelatorioExportar")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Exportar"));
    m_print = std::make_unique<TF_Print_Form5>();
    F_Print_Form5 = m_print.get();
    auto* linha = new QWidget(Cliente());
    auto* l = new QHBoxLayout(linha);
    l->addWidget(new ui::Label(linha, QStringLiteral("Label1"), QStringLiteral("Formato")));
    d->cxComboFormaExportar = new ui::ComboBox(linha, QStringLiteral("cxComboFormaExportar"));
    d->cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    l->addWidget(d->cxComboFormaExportar);
    l->addWidget(new ui::Label(linha, QStringLiteral("Label2"), QStringLiteral("Caminho")));
    d->caminho = new ui::Edit(linha, QStringLiteral("caminho"));
    l->addWidget(d->caminho, 1);
    d->b_arquivo = new ui::Button(linha, QStringLiteral("b_arquivo"), QStringLiteral("..."));
    l->addWidget(d->b_arquivo);
    Cliente()->layout()->addWidget(linha);
    B_Localiza()->setText(QStringLiteral("&Salvar"));
    B_Localiza()->setToolTip(QStringLiteral("Salvar"));
    b_detalhe()->setVisible(false);
    b_imprime()->setVisible(false);
    disconnect(B_Localiza(), nullptr, this, nullptr);
    AoClicar(B_Localiza(), this, [this] { B_SalvarClick(); });
    connect(d->b_arquivo, &QPushButton::clicked, this, [this] { ui::firewall([&] { b_arquivoClick(); }); });
    auto mostra = OnShow;
    OnShow = [this, mostra] {
        if (mostra)
            mostra();
        FormShow5();
    };
}

TF_RelatorioExportar::~TF_RelatorioExportar()
{
    if (F_Print_Form5 == m_print.get())
        F_Print_Form5 = nullptr;
}

void TF_RelatorioExportar::setQ_Registro(platform::db::Query* registro) { d->Q_Registro = registro; }
void TF_RelatorioExportar::setPpRelatorio(platform::report::Report* relatorio) { d->ppRelatorio = relatorio; }
void TF_RelatorioExportar::setNumeroTotalColunas(int colunas) { d->NumeroTotalColunas = colunas; }

void TF_RelatorioExportar::FormShow5()
{
    d->cxComboFormaExportar->setCurrentText(QStringLiteral("Excel"));
}

void TF_RelatorioExportar::b_arquivoClick()
{
    const QString escolhido = ui::dialogs().saveFile(QStringLiteral("Salvar"), QString(),
                                                     QStringLiteral("Planilha (*.xlsx);;PDF (*.pdf)"));
    if (escolhido.isEmpty())
        return;
    // The dialog's default extension: a name chosen without one is a spreadsheet.
    d->caminho->setText(QFileInfo(escolhido).suffix().isEmpty() ? escolhido + QStringLiteral(".xlsx") : escolhido);
}

void TF_RelatorioExportar::B_SalvarClick()
{
    B_LocalizaClick();
    if (d->caminho->text().isEmpty()) {
        ui::dialogs().information(
            QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"));
        d->caminho->setFocus();
        return;
    }
    if (d->cxComboFormaExportar->currentText() == QLatin1String("PDF")) {
        if (d->ppRelatorio)
            m_print->exportar_pdf(*d->ppRelatorio, d->caminho->text() + QStringLiteral(".pdf"));
    } else if (d->Q_Registro) {
        m_print->exportar_excel2(*d->Q_Registro, d->caminho->text());
    }
}
