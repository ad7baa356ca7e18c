/*
 * Lays out and fills a report for one invoice: a block of boxed header values followed by the list
 * of its items. The constructor fixes the bands, columns and queries; the values come in later,
 * when the beforePrint event reads the invoice's current row and opens the item query for it. The
 * destination company is not in the row, so SetEmpresaDestino has to be called before the report
 * runs. A one-row query drives the main level, and the items hang below it as a sub-detail.
 */
#include "printing/U_Relatorio_Nota_Entrada_Unica.h"

#include "platform/db/Query.h"
#include "platform/report/DatasetPipeline.h"
#include "platform/text/Format.h"

using namespace platform::report;
namespace db = platform::db;

// Queries, pipelines and the elements whose text changes with the invoice. The dataset is a
// reference, read each time the report runs, so it must still be on the wanted row then.
struct TF_Relatorio_Nota_Entrada_Unica::Private {
    explicit Private(db::Dataset& n) : nota(n) {}
    db::Dataset& nota;
    db::Query Query1;
    db::Query Q_Item_Entrada;
    // Declared after the queries they wrap, so they are destroyed before them. The report itself
    // holds plain pointers to both.
    std::unique_ptr<DatasetPipeline> ppQuery1;
    std::unique_ptr<DatasetPipeline> ppItens;
    QString FEmpresaDestinoID;
    // These point at elements inside the detail band, set once by the constructor and written
    // before each run. They stay valid only while the band keeps its elements in place.
    Element* NotaEntradaID = nullptr;
    Element* EmpresaOrigemID = nullptr;
    Element* EmpresaDestinoID = nullptr;
    Element* DataEntrada = nullptr;
    Element* DataEmissao = nullptr;
    Element* TotalItens = nullptr;
    Element* TotalGeral = nullptr;
};

TF_Relatorio_Nota_Entrada_Unica::TF_Relatorio_Nota_Entrada_Unica(db::Dataset& nota)
    : d(std::make_unique<Private>(nota))
{
    // Selecting from DUAL gives exactly one row, so the main detail band, with the invoice's boxes
    // and the column headings, prints once.
    d->Query1.setSql(QStringLiteral("SELECT 1 FROM DUAL"));
    // Items without a positive warehouse or material code are left out, and the inner joins also
    // drop those whose code is missing from either table; A is joined for that effect alone, as
    // none of its columns is selected. The average cost is asked for as of SYSDATE, so the same
    // invoice printed on another day can show a different cost.
    d->Q_Item_Entrada.setSql(QStringLiteral(
        "SELECT /*PRG #1922*/ I.SEQUENCIAL_ITEM_ENTRADA, I.CODIGO_MATERIAL, M.NOME NOME_MATERIAL, I.CODIGO_ALMOXARIFADO,\n"
        "  I.QUANTIDADE_UND, I.UNIDADE_ENTRADA, I.VALOR_TOTAL,\n"
        "  KORVA_MAT.CUSTO_MEDIO(I.CODIGO_MATERIAL, SYSDATE, NE.CODIGO_EMPRESA) CUSTO_MEDIO\n"
        "FROM KORVA_MAT.ITEM_ENTRADA I\n"
        "  JOIN KORVA_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA\n"
        "  JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL\n"
        "  JOIN KORVA_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO\n"
        "WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND I.CODIGO_ALMOXARIFADO > 0 AND I.CODIGO_MATERIAL > 0\n"
        "ORDER BY I.SEQUENCIAL_ITEM_ENTRADA"));

    Report& r = m_relatorio;
    r.name = QStringLiteral("Nota de Entrada");
    m_titulo->text = QStringLiteral("Nota de Entrada");
    d->ppQuery1 = std::make_unique<DatasetPipeline>(d->Query1);
    d->ppItens = std::make_unique<DatasetPipeline>(d->Q_Item_Entrada);
    r.setPipeline(QStringLiteral("Query1"), d->ppQuery1.get());
    r.setPipeline(QStringLiteral("Q_Item_Entrada"), d->ppItens.get());
    r.data.pipeline = QStringLiteral("Query1");

    Band& corpo = r.data.detail;
    corpo.name = QStringLiteral("QRBand3");
    corpo.height = 38;
    // The rightmost box and column take what is left of the page width. With 190 mm they get 40
    // and 20 mm; the width has to exceed 170 mm for the last column to exist.
    const double largura = r.page.printableWidth();
    // Draws one box: a frame, a small caption at the top and an empty bold value below it, which
    // is returned so that its text can be set later. For {32, 0, 36, 10} the caption sits at {33,
    // 0.5, 34, 4} and the value at {33, 4.5, 34, 5}, ending half a millimetre above the frame's
    // lower edge.
    auto caixa = [&](const QString& nomeCaixa, const QString& legenda, const QString& nomeValor, QRectF mm) -> Element* {
        Element& moldura = corpo.add(Element::rect(QStringLiteral("Shape") + nomeCaixa, mm));
        moldura.penWidth = 0.3;
        Element& l = corpo.add(Element::label(QStringLiteral("Legenda") + nomeCaixa, legenda, {mm.left() + 1, mm.top() + 0.5, mm.width() - 2, 4}));
        l.font.pointSize = 7;
        Element& v = corpo.add(Element::label(nomeValor, QString(), {mm.left() + 1, mm.top() + 4.5, mm.width() - 2, 5}));
        v.font.bold = true;
        return &v;
    };
    d->NotaEntradaID = caixa(QStringLiteral("1"), QStringLiteral("Número"), QStringLiteral("NotaEntradaID"), {0, 0, 30, 10});
    d->EmpresaOrigemID = caixa(QStringLiteral("2"), QStringLiteral("Empresa Origem"), QStringLiteral("EmpresaOrigemID"), {32, 0, 36, 10});
    d->EmpresaDestinoID = caixa(QStringLiteral("3"), QStringLiteral("Empresa Destino"), QStringLiteral("EmpresaDestinoID"), {70, 0, 36, 10});
    d->DataEntrada = caixa(QStringLiteral("4"), QStringLiteral("Entrada"), QStringLiteral("DataEntrada"), {108, 0, 40, 10});
    d->DataEmissao = caixa(QStringLiteral("5"), QStringLiteral("Emissão"), QStringLiteral("DataEmissao"), {150, 0, largura - 150, 10});
    d->TotalItens = caixa(QStringLiteral("6"), QStringLiteral("Total dos Itens"), QStringLiteral("TotalItens"), {0, 12, 60, 10});
    d->TotalGeral = caixa(QStringLiteral("7"), QStringLiteral("Total da Nota"), QStringLiteral("TotalGeral"), {62, 12, 60, 10});
    d->TotalItens->align = Align::Right;
    d->TotalGeral->align = Align::Right;
    Element& materiais = corpo.add(Element::label(QStringLiteral("QRLabel8"), QStringLiteral("M A T E R I A I S"), {0, 25, largura, 5}));
    materiais.font.bold = true;
    materiais.align = Align::Center;
    // Left edge and width of each heading repeat those of its data column further down, and so
    // does the right alignment; a change here needs the same change there. The headings end at 32
    // + 5 = 37 mm, inside the band's 38.
    const struct { const char* nome; const char* texto; double esquerda, largura; bool direita; } titulos[] = {
        {"QRLabel9", "Item", 0, 18, true},          {"QRLabel10", "Material", 20, 70, false},
        {"QRLabel11", "Almox.", 92, 14, true},      {"QRLabel12", "Qtde.", 108, 24, true},
        {"QRLabel13", "Unid.", 134, 12, false},     {"QRLabel14", "Total", 148, 20, true},
        {"QRLabel15", "C.Médio (R$)", 170, largura - 170, true}};
    for (const auto& t : titulos) {
        // The captions are read as UTF-8 because "C.Médio" has an accented letter; the element
        // names are plain ASCII.
        Element& e = corpo.add(Element::label(QLatin1String(t.nome), QString::fromUtf8(t.texto), {t.esquerda, 32, t.largura, 5}));
        e.font.bold = true;
        if (t.direita)
            e.align = Align::Right;
    }

    DataLevel itens;
    itens.pipeline = QStringLiteral("Q_Item_Entrada");
    itens.detail.name = QStringLiteral("Materiais");
    itens.detail.height = 5;
    Band& m = itens.detail;
    // The masks pad the codes with zeros, so material 42 prints as 00042 and warehouse 7 as 007.
    // Quantities and values get grouped thousands and two decimals.
    m.add(Element::dataText(QStringLiteral("QRDBText1"), QStringLiteral("CODIGO_MATERIAL"), {0, 0, 18, 5}, QStringLiteral("00000"))).align = Align::Right;
    m.add(Element::dataText(QStringLiteral("QRDBText2"), QStringLiteral("NOME_MATERIAL"), {20, 0, 70, 5}));
    m.add(Element::dataText(QStringLiteral("QRDBText3"), QStringLiteral("CODIGO_ALMOXARIFADO"), {92, 0, 14, 5}, QStringLiteral("000"))).align = Align::Right;
    m.add(Element::dataText(QStringLiteral("QRDBText4"), QStringLiteral("QUANTIDADE_UND"), {108, 0, 24, 5}, QStringLiteral("###,##0.00"))).align = Align::Right;
    m.add(Element::dataText(QStringLiteral("QRDBText5"), QStringLiteral("UNIDADE_ENTRADA"), {134, 0, 12, 5}));
    m.add(Element::dataText(QStringLiteral("QRDBText6"), QStringLiteral("VALOR_TOTAL"), {148, 0, 20, 5}, QStringLiteral("###,##0.00"))).align = Align::Right;
    m.add(Element::dataText(QStringLiteral("QRDBText7"), QStringLiteral("CUSTO_MEDIO"), {170, 0, largura - 170, 5}, QStringLiteral("###,##0.00"))).align = Align::Right;
    // The level is moved into the report, so m must not be used after this. Nothing keeps a
    // pointer into it, as the item texts come from the pipeline.
    r.data.subDetails.push_back(std::move(itens));

    // The callbacks capture this, so the report must not be run after this object is gone.
    r.beforePrint = [this](Report&) { F_Relatorio_Nota_Entrada_UnicaBeforePrint(); };
    r.pageHeader.beforePrint = [this](Band&) { QRBand2BeforePrint(); };
}

TF_Relatorio_Nota_Entrada_Unica::~TF_Relatorio_Nota_Entrada_Unica() = default;

db::Query& TF_Relatorio_Nota_Entrada_Unica::Q_Item_Entrada() { return d->Q_Item_Entrada; }

// Stores the text as given, with no check that the company exists; the caller has to confirm it
// first. It reaches the page at the next run, not at once.
void TF_Relatorio_Nota_Entrada_Unica::SetEmpresaDestino(const QString& empresa)
{
    if (d->FEmpresaDestinoID != empresa)
        d->FEmpresaDestinoID = empresa;
}

const QString& TF_Relatorio_Nota_Entrada_Unica::EmpresaDestino() const
{
    return d->FEmpresaDestinoID;
}

// Hides the logo when the page header is about to print, in addition to the start of the report.
void TF_Relatorio_Nota_Entrada_Unica::QRBand2BeforePrint()
{
    m_logo->visible = false;
}

// Runs before the first page and loads everything that depends on the invoice. As it happens on
// each run, a report previewed again shows the row and the items as they are then.
void TF_Relatorio_Nota_Entrada_Unica::F_Relatorio_Nota_Entrada_UnicaBeforePrint()
{
    m_logo->visible = false;
    db::Dataset& n = d->nota;
    // Closed first, so that open() below runs the query again with this invoice's key and does not
    // keep the items of an earlier run.
    d->Q_Item_Entrada.close();
    d->Q_Item_Entrada.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))
        .setAsInteger(n.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asInteger());
    d->Q_Item_Entrada.open();
    // Formats a date column of the invoice without its time; a null or invalid date gives an empty
    // box.
    auto data = [&](const char* campo) {
        const QDateTime v = n.fieldByName(QLatin1String(campo)).asDateTime();
        return v.isValid() ? v.date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
    };
    d->NotaEntradaID->text = n.fieldByName(QStringLiteral("NOTA_ENTRADA")).asString();
    d->EmpresaOrigemID->text = n.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asString();
    d->DataEntrada->text = data("DATA_ENTRADA");
    d->DataEmissao->text = data("DATA_EMISSAO");
    // Both totals are taken from the invoice row and not summed from the items. As the item query
    // leaves some lines out, the printed lines may add up to less than the box says.
    d->TotalItens->text = platform::text::FormatFloat(QStringLiteral("###,##0.00"), n.fieldByName(QStringLiteral("TOTAL_PRODUTOS")).asFloat());
    d->TotalGeral->text = platform::text::FormatFloat(QStringLiteral("###,##0.00"), n.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat());
    // Blank if SetEmpresaDestino was not called, as the report has no other source for it.
    d->EmpresaDestinoID->text = d->FEmpresaDestinoID;
}
