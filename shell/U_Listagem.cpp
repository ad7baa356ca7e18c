/*
 * Turns a grid's columns into a printable listing on top of a report template. The constructor
 * sizes the heading and detail bands, cria connects the dataset, and AdicionaColuna then places a
 * heading and a data element for one column after another, widening the page or dropping the
 * column when space runs out. All of them work on the inherited m_relatorio. Nothing is cleared
 * between calls, so a second run on the same object would add its columns after the first ones.
 */
#include "shell/U_Listagem.h"

#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/report/DatasetPipeline.h"
#include "platform/ui/Grid.h"

using namespace platform::report;
using platform::db::FieldKind;

namespace {
// The report, its data band and each data element refer to the pipeline by this one name, so the
// three must stay equal.
const QString NomePipeline = QStringLiteral("Listagem");
constexpr double Distancia = 10;    // units between the elements of a band
constexpr double DeslocaRodape = 328;
} // namespace

TF_Listagem::TF_Listagem() : TF_Listagem(false) {}

TF_Listagem::TF_Listagem(bool variante5) : TF_Relatorio_Default(variante5), m_variante5(variante5)
{
    Report& r = m_relatorio;
    r.columnHeader.name = QStringLiteral("ColumnHeaderBand1");
    // The elements take their heights from these two bands, so the bands must be sized before the
    // first column is added.
    r.columnHeader.height = UnidadesParaMm(variante5 ? 20 : 18);
    r.columnHeader.background = QColor(192, 192, 192);
    r.data.detail.name = QStringLiteral("DetailBand1");
    r.data.detail.height = UnidadesParaMm(variante5 ? 17 : 14);
    r.data.detail.background = Qt::white;
}

TF_Listagem::~TF_Listagem() = default;

bool TF_Listagem::Paisagem() const
{
    return m_relatorio.page.orientation == Orientation::Landscape;
}

void TF_Listagem::CriaRelatorio(platform::ui::Grid& Grid)
{
    cria(Grid, VisaoGrade::Plana);
}

void TF_Listagem::cria(platform::ui::Grid& grade, VisaoGrade visao)
{
    platform::db::Dataset* dados = grade.dataset();
    if (!dados)
        return;
    // The report is handed a bare pointer while m_pipeline keeps ownership, so this object must
    // outlive any use of the report.
    m_pipeline = std::make_unique<DatasetPipeline>(*dados);
    m_relatorio.setPipeline(NomePipeline, m_pipeline.get());
    m_relatorio.data.pipeline = NomePipeline;
    const bool soVisiveis = m_variante5 ? visao == VisaoGrade::Bandas : true;
    for (int i = 0; i < grade.columnCount(); ++i) {
        const platform::ui::GridColumn* c = grade.column(i);
        if (soVisiveis && !c->visible)
            continue;
        AdicionaColuna(grade, *c, visao);
    }
}

void TF_Listagem::AdicionaColuna(const platform::ui::Grid& grade, const platform::ui::GridColumn& coluna,
                                 VisaoGrade visao)
{
    Report& r = m_relatorio;
    const QString n = QString::number(++m_seq);
    const double largura = UnidadesParaMm(coluna.width);
    const double altura = r.columnHeader.height;
    // The element is created at left 0 and the band gives it its real position. The data element
    // then copies rotulo.left, which keeps the two in line, so the heading has to be added first.
    Element& rotulo = r.columnHeader.addRightOf(
        Element::label(QStringLiteral("QRLabelColuna") + n, coluna.caption, {0, 0, largura, altura}),
        UnidadesParaMm(Distancia));
    rotulo.font.bold = true;
    Element& dado = r.data.detail.add(Element::dataText(QStringLiteral("QRDBTextColuna") + n, coluna.fieldName,
                                                        {rotulo.left, 0, largura, r.data.detail.height}));
    dado.pipeline = NomePipeline;

    if (!m_variante5) {
        const Qt::Alignment alinhamento = coluna.shownAlignment();
        const Align a = alinhamento & Qt::AlignRight ? Align::Right
                        : alinhamento & Qt::AlignHCenter ? Align::Center
                                                         : Align::Left;
        // The heading takes its title's alignment, which a grid column keeps at the left.
        rotulo.align = Align::Left;
        dado.align = a;
    } else {
        // Stays Unknown when the dataset lacks the field, and the column is then aligned to the
        // left.
        FieldKind tipo = FieldKind::Unknown;
        if (platform::db::Dataset* d = grade.dataset())
            if (platform::db::Field* f = d->findField(coluna.fieldName))
                tipo = f->kind();
        bool direita = tipo == FieldKind::Integer || tipo == FieldKind::Float || tipo == FieldKind::Decimal;
        if (visao != VisaoGrade::Plana)
            direita = direita || tipo == FieldKind::Text || tipo == FieldKind::Date || tipo == FieldKind::DateTime;
        rotulo.align = direita ? Align::Right : Align::Left;
        dado.align = rotulo.align;
    }

    // Absorbs rounding from the conversion to millimetres, so a column ending exactly at the
    // margin still fits.
    constexpr double folga = 1e-6;
    // If portrait offers 190 mm, a column ending at 200 turns the page. The orientation test lets
    // this happen once, so the footer elements are not shifted twice.
    if (dado.left + dado.width > r.page.printableWidth() + folga && r.page.orientation == Orientation::Portrait) {
        r.page.orientation = Orientation::Landscape;
        for (const char* nome : {"QRLabel5", "QRSysData1", "QRLabel6", "QRSysData2"})
            if (Element* e = r.pageFooter.find(QString::fromLatin1(nome)))
                e->left += UnidadesParaMm(DeslocaRodape);
    }
    // Measured again, now against the landscape width if the page has just turned. A dropped
    // column leaves no element behind, so a narrower one after it may still fit.
    if (dado.left + dado.width > r.page.printableWidth() + folga) {
        m_omitidas << (coluna.caption.isEmpty() ? coluna.fieldName : coluna.caption);
        r.data.detail.remove(&dado);
        r.columnHeader.remove(&rotulo);
    }
}
