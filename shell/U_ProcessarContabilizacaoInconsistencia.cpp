#include "shell/U_ProcessarContabilizacaoInconsistencia.h"

#include "shell/U_KORVA.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/DatasetPipeline.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "platform/text/Format.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

struct Coluna {
    const char* campo;
    const char* titulo;
};
// Columns of the list, in order.
constexpr Coluna colunas[] = {
    {"CODIGO_EMPRESA", "Empresa"}, {"DATA", "Data"},           {"CHAVE", "Chave"},
    {"ESPECIE", "Espécie"},        {"DOCUMENTO", "Documento"}, {"DESCRICAO", "Descrição"},
};

} // namespace

struct TF_ProcessarContabilizacaoInconsistencia::Private {
    QString sEmpresaContabil;
    QString sPeriodoContabil;
    platform::db::Query Q_Inconsistencia;
    platform::report::Report Relatorio;
    std::unique_ptr<platform::report::DatasetPipeline> pipeline;
    platform::ui::SpeedButton* B_Imprime = nullptr;
    platform::db::DataSource DS_Inconsistencia{&Q_Inconsistencia};
    platform::ui::Grid* cxGrid1 = nullptr;
};

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* owner)
    : TF_Single_Form5(owner, QStringLiteral("F_ProcessarContabilizacaoInconsistencia")), d(std::make_unique<Private>())
{
    using namespace platform::ui;
    setCaption(QStringLiteral("Inconsistências Contábeis"));
    setSizeGripEnabled(true);
    resize(900, 480);

    d->Q_Inconsistencia.sql().add(QStringLiteral("SELECT I.*, SUBSTR(I.DESCRICAO_ERRO, 1, 250) DESCRICAO"));
    d->Q_Inconsistencia.sql().add(QStringLiteral("  FROM KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO I"));
    d->Q_Inconsistencia.sql().add(QStringLiteral(" ORDER BY I.DATA, I.ESPECIE"));

    d->B_Imprime = BotaoBarra(barra(), QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o relatório"));

    d->cxGrid1 = new Grid(Cliente(), QStringLiteral("cxGrid1"));
    d->cxGrid1->setDataSource(&d->DS_Inconsistencia);
    for (const Coluna& c : colunas) {
        GridColumn* coluna = d->cxGrid1->addColumn(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo));
        if (coluna->fieldName == QLatin1String("DATA"))
            coluna->displayFormat = QStringLiteral("dd/mm/yyyy");
    }
    d->cxGrid1->column(QStringLiteral("CODIGO_EMPRESA"))->footer = {GridSummary::Count, QStringLiteral("Total:,0")};
    d->cxGrid1->column(QStringLiteral("DESCRICAO"))->width = 400;
    d->cxGrid1->columnsChanged();
    d->cxGrid1->setFooterVisible(true);

    Cliente()->layout()->addWidget(d->cxGrid1);

    MontaRelatorio();

    AoClicar(d->B_Imprime, this, [this] { B_ImprimeClick(); });
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    finishCreate();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia()
{
    if (F_ProcessarContabilizacaoInconsistencia == this)
        F_ProcessarContabilizacaoInconsistencia = nullptr;
}

platform::db::Query& TF_ProcessarContabilizacaoInconsistencia::Q_Inconsistencia() { return d->Q_Inconsistencia; }
platform::report::Report& TF_ProcessarContabilizacaoInconsistencia::Relatorio() { return d->Relatorio; }
platform::ui::Grid* TF_ProcessarContabilizacaoInconsistencia::cxGrid1() const { return d->cxGrid1; }
const QString& TF_ProcessarContabilizacaoInconsistencia::sEmpresaContabil() const { return d->sEmpresaContabil; }
const QString& TF_ProcessarContabilizacaoInconsistencia::sPeriodoContabil() const { return d->sPeriodoContabil; }

void TF_ProcessarContabilizacaoInconsistencia::FormCreate()
{
    TF_Single_Form5::FormCreate();
    d->sEmpresaContabil = RazaoSocialEmpresa(EmpresaAtual().toDouble());
    const QString dia = platform::text::FormatDateTime(platform::text::formatSettings().shortDateFormat, DataHoraServidor());
    d->sPeriodoContabil = dia + QStringLiteral(" a ") + dia;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow()
{
    TF_Single_Form5::FormShow();
}

void TF_ProcessarContabilizacaoInconsistencia::MontaRelatorio()
{
    using namespace platform::report;
    Report& r = d->Relatorio;
    r.name = QStringLiteral("Relatorio");
    r.page = PageSetup::a4();
    d->pipeline = std::make_unique<DatasetPipeline>(d->Q_Inconsistencia);
    r.setPipeline(QStringLiteral("Q_Inconsistencia"), d->pipeline.get());
    r.data.pipeline = QStringLiteral("Q_Inconsistencia");

    Font titulo;
    titulo.pointSize = 12;
    titulo.bold = true;
    Font negrito;
    negrito.bold = true;

    r.pageHeader.height = 24;
    Element t = Element::label(QStringLiteral("ppLabel1"), QStringLiteral("Relação Inconsistências Contabilização"), {0, 0, 190, 7});
    t.font = titulo;
    t.align = Align::Center;
    r.pageHeader.add(t);
    r.pageHeader.add(Element::label(QStringLiteral("ppLabel2"), QStringLiteral("Empresa:"), {0, 9, 18, 5})).font = negrito;
    r.pageHeader.add(Element::label(QStringLiteral("pplbEmpresa"), {}, {19, 9, 120, 5}));
    r.pageHeader.add(Element::label(QStringLiteral("ppLabel3"), QStringLiteral("Período:"), {0, 14, 18, 5})).font = negrito;
    r.pageHeader.add(Element::label(QStringLiteral("pplbPeriodo"), {}, {19, 14, 80, 5}));
    const struct { const char* texto; double x, w; } cabecalhos[] = {
        {"Empresa", 0, 16}, {"Espécie", 17, 16}, {"Documento", 34, 24}, {"Descrição", 59, 88}, {"Data", 148, 18}, {"Chave", 167, 23},
    };
    for (const auto& c : cabecalhos)
        r.pageHeader.add(Element::label(QStringLiteral("ppLabel_") + QString::fromUtf8(c.texto), QString::fromUtf8(c.texto), {c.x, 19, c.w, 5}))
            .font = negrito;

    Band& detalhe = r.data.detail;
    detalhe.height = 5;
    detalhe.add(Element::dataText(QStringLiteral("ppDBText1"), QStringLiteral("CODIGO_EMPRESA"), {0, 0, 16, 5}));
    detalhe.add(Element::dataText(QStringLiteral("ppDBText2"), QStringLiteral("ESPECIE"), {17, 0, 16, 5}));
    detalhe.add(Element::dataText(QStringLiteral("ppDBText3"), QStringLiteral("DOCUMENTO"), {34, 0, 24, 5}));
    Element descricao = Element::memo(QStringLiteral("ppDBMemo1"), QStringLiteral("DESCRICAO_ERRO"), {59, 0, 88, 5});
    descricao.stretch = true;
    detalhe.add(descricao);
    detalhe.add(Element::dataText(QStringLiteral("ppDBText4"), QStringLiteral("DATA"), {148, 0, 18, 5}, QStringLiteral("dd/mm/yyyy")));
    detalhe.add(Element::dataText(QStringLiteral("ppDBText5"), QStringLiteral("CHAVE"), {167, 0, 23, 5}));

    r.pageFooter.height = 6;
    r.pageFooter.borderTop = true;
    r.pageFooter.add(Element::label(QStringLiteral("ppLabel10"), QStringLiteral("Korva - Sistemas Corporativos - RB"), {0, 1, 70, 5}));
    r.pageFooter.add(Element::label(QStringLiteral("ppLabel11"), QStringLiteral("Emissão:"), {90, 1, 15, 5}));
    r.pageFooter.add(Element::systemValue(QStringLiteral("ppSystemVariable1"), SystemValue::PrintDate, {106, 1, 25, 5}, QStringLiteral("dd/mm/yyyy")));
    r.pageFooter.add(Element::label(QStringLiteral("ppLabel12"), QStringLiteral("Pag.:"), {165, 1, 10, 5}));
    r.pageFooter.add(Element::systemValue(QStringLiteral("ppSystemVariable2"), SystemValue::PageNumber, {176, 1, 14, 5}));

    r.beforePrint = [this](Report&) { RelatorioBeforePrint(); };
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint()
{
    if (auto* e = d->Relatorio.findElement(QStringLiteral("pplbEmpresa")))
        e->text = d->sEmpresaContabil;
    if (auto* e = d->Relatorio.findElement(QStringLiteral("pplbPeriodo")))
        e->text = d->sPeriodoContabil;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
    // Straight to the printer, without preview.
    platform::report::print(d->Relatorio.run(), platform::report::PrintOptions{});
}
