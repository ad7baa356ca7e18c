#include "shell/U_Relatorio_Default.h"

#include "shell/U_KORVA.h"

using namespace platform::report;

TF_Relatorio_Default::TF_Relatorio_Default(bool variante5)
{
    Report& r = m_relatorio;
    r.page = PageSetup::a4();
    r.page.setMargins(10);
    r.onEmpty = variante5 ? OnEmpty::PageWithBands : OnEmpty::NoPages;
    const double largura = r.page.printableWidth();

    r.pageHeader.height = 20;
    m_logo = &r.pageHeader.add(Element::picture(QStringLiteral("QRImage1"), {0, 0, 30, 15}, ImageFit::Stretch));
    m_titulo = &r.pageHeader.add(Element::label(QStringLiteral("QRLabel1"), QStringLiteral("Título do Relatório"),
                                                {40, 4, largura - 40, 8}));
    m_titulo->align = Align::Right;
    m_titulo->font.pointSize = 14;
    r.pageHeader.add(Element::line(QStringLiteral("QRShape1"), {0, 18, largura, 0}));

    r.pageFooter.height = 8;
    r.pageFooter.borderTop = true;
    r.pageFooter.add(Element::label(QStringLiteral("QRLabel4"),
                                    variante5 ? QStringLiteral(" KORVA - Sistemas Corporativos")
                                              : QStringLiteral("KORVA - Sistemas Corporativos"),
                                    {0, 2, 70, 4}));
    r.pageFooter.add(Element::label(QStringLiteral("QRLabel5"), QStringLiteral("Emissão:"), {95, 2, 15, 4}));
    r.pageFooter.add(Element::systemValue(QStringLiteral("QRSysData1"), SystemValue::PrintDateTime, {110, 2, 35, 4}));
    r.pageFooter.add(Element::label(QStringLiteral("QRLabel6"), QStringLiteral("Página:"), {160, 2, 14, 4}));
    r.pageFooter.add(Element::systemValue(QStringLiteral("QRSysData2"), SystemValue::PageNumber, {174, 2, 16, 4}));

    r.beforePrint = [this](Report&) { CarregaLogotipo(); };
    if (variante5)
        r.pageHeader.beforePrint = [this](Band&) { CarregaLogotipo(); };
}

TF_Relatorio_Default::~TF_Relatorio_Default() = default;

void TF_Relatorio_Default::CarregaLogotipo()
{
    if (!m_logo || !m_logo->visible || m_logoCarregado)
        return;
    m_logoCarregado = true;
    try {
        m_logo->image = LogotipoEmpresa();
    } catch (...) {
        m_logo->image = QImage();
    }
}
