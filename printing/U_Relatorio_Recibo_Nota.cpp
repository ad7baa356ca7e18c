/*
 * Lays the receipt out once in the constructor and then fills it for one invoice at a time.
 * Prepara must run before a print: it reloads four queries with the same invoice key and sets the
 * receiver's name. The detail band then takes its rows from Q_Recibo through the pipeline, while
 * the header's beforePrint walks the other three queries and joins their rows into label texts.
 * The label pointers kept in Private are what links the layout to both of these methods.
 */
#include "printing/U_Relatorio_Recibo_Nota.h"

#include "platform/db/Query.h"
#include "platform/report/DatasetPipeline.h"

using namespace platform::report;
namespace db = platform::db;

// Members are destroyed in reverse order, so the pipeline built over Q_Recibo goes before the
// query it reads. Keep the queries declared first.
struct TF_Relatorio_Recibo_Nota::Private {
    db::Query Q_Recibo, Q_Ordem_Compra, Q_Autorizante, Q_Executor;
    std::unique_ptr<DatasetPipeline> ppRecibo;
    // Non-owning pointers to elements held by the header band, taken from the references that
    // add() returns. They are valid only while the band keeps those elements at the same address.
    Element* QRLabelOC = nullptr;
    Element* QRLabelAutorizante = nullptr;
    Element* QRLabelExecutor = nullptr;
    Element* QRLabelReceptor = nullptr;
};

TF_Relatorio_Recibo_Nota::TF_Relatorio_Recibo_Nota() : d(std::make_unique<Private>())
{
    // One row per item, with the invoice's own columns repeated on each. The supplier is a LEFT
    // JOIN, so an invoice without a matching supplier still prints; items and materials are inner
    // joins, so an invoice without items gives no rows at all.
    d->Q_Recibo.setSql(QStringLiteral(
        "SELECT NE.NOTA_ENTRADA, NE.CODIGO_FORNECEDOR, NE.DATA_ENTRADA, F.RAZAO_SOCIAL, I.CODIGO_MATERIAL, M.NOME,\n"
        "  I.UNIDADE_ENTRADA, I.QUANTIDADE_UND, I.QUANTIDADE_CONFERIDA\n"
        "FROM KORVA_MAT.NOTA_ENTRADA NE\n"
        "  LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = NE.CODIGO_FORNECEDOR\n"
        "  JOIN KORVA_MAT.ITEM_ENTRADA I ON I.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA\n"
        "  JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL\n"
        "WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota\n"
        "ORDER BY M.NOME"));
    d->Q_Ordem_Compra.setSql(QStringLiteral(
        "SELECT ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE\n"
        "WHERE SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota ORDER BY ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA"));
    // Each purchase order takes its approvers from one of two tables: type 'E' from
    // USUARIO_ALCADA_ESPECIAL, type 'N' from USUARIO_ALCADA. An order of another type adds nobody.
    // UNION drops a user found in both branches, and the outer select keeps only names present in
    // ALL_USERS.
    d->Q_Autorizante.setSql(QStringLiteral(
        "SELECT DISTINCT AU.USERNAME USUARIO FROM ALL_USERS AU\n"
        "WHERE AU.USERNAME IN (\n"
        "  SELECT UAE.USUARIO FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE OCE\n"
        "    JOIN KORVA_MAT.USUARIO_ALCADA_ESPECIAL UAE\n"
        "      ON UAE.ID_ALCADA = KORVA_MAT.SEQUENCIAL_ALCADA(OCE.ANO_ORDEM_COMPRA, OCE.NUMERO_ORDEM_COMPRA)\n"
        "   WHERE OCE.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota\n"
        "     AND KORVA_MAT.TIPO_ALCADA(OCE.ANO_ORDEM_COMPRA, OCE.NUMERO_ORDEM_COMPRA) = 'E'\n"
        "  UNION\n"
        "  SELECT UA.USUARIO FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE OCE\n"
        "    JOIN KORVA_MAT.USUARIO_ALCADA UA\n"
        "      ON UA.ID_ALCADA = KORVA_MAT.SEQUENCIAL_ALCADA(OCE.ANO_ORDEM_COMPRA, OCE.NUMERO_ORDEM_COMPRA)\n"
        "   WHERE OCE.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota\n"
        "     AND KORVA_MAT.TIPO_ALCADA(OCE.ANO_ORDEM_COMPRA, OCE.NUMERO_ORDEM_COMPRA) = 'N')\n"
        "ORDER BY 1"));
    // Takes the users of all items of the delivered orders, not just of the items on this invoice.
    // Year and number are joined together because an order is identified here by the pair.
    d->Q_Executor.setSql(QStringLiteral(
        "SELECT DISTINCT IC.USUARIO FROM KORVA_MAT.ITEM_COMPRA IC\n"
        "  JOIN KORVA_MAT.ORDEM_COMPRA_ENTREGUE OCE\n"
        "    ON OCE.ANO_ORDEM_COMPRA = IC.ANO_ORDEM_COMPRA AND OCE.NUMERO_ORDEM_COMPRA = IC.NUMERO_ORDEM_COMPRA\n"
        "WHERE OCE.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota AND IC.USUARIO IS NOT NULL\n"
        "ORDER BY 1"));

    Report& r = m_relatorio;
    r.name = QStringLiteral("Recibo Materiais");
    r.page.orientation = Orientation::Landscape;
    r.page.setMargins(10);
    m_titulo->text = QStringLiteral("Recibo Materiais");
    // Read after the orientation and margins are set, since it depends on both. A4 landscape with
    // margins of 10 gives 297 - 20 = 277, which leaves 277 - 206 = 71 for the name labels that
    // start at 206.
    const double largura = r.page.printableWidth();
    // The page header and footer were laid out for portrait: stretched to the landscape width.
    m_titulo->width = largura - m_titulo->left;
    if (Element* linha = r.pageHeader.find(QStringLiteral("QRShape1")))
        linha->width = largura;

    // The report gets a bare pointer and Private stays the owner. The name registered here and the
    // one in data.pipeline must be the same text, or the data band will not find its rows.
    d->ppRecibo = std::make_unique<DatasetPipeline>(d->Q_Recibo);
    r.setPipeline(QStringLiteral("Q_Recibo"), d->ppRecibo.get());
    r.data.pipeline = QStringLiteral("Q_Recibo");

    Band& cab = r.data.header;
    cab.name = QStringLiteral("QRBand1");
    cab.height = 40;
    // Adds a bold caption to the header and returns the stored element, so that a caller can still
    // change it, as the right-aligned captions do.
    auto rotulo = [&](const QString& nome, const QString& texto, QRectF mm) -> Element& {
        Element& e = cab.add(Element::label(nome, texto, mm));
        e.font.bold = true;
        return e;
    };
    rotulo(QStringLiteral("QRLabel2"), QStringLiteral("Nota:"), {0, 2, 25, 5});
    cab.add(Element::dataText(QStringLiteral("QRDBText1"), QStringLiteral("NOTA_ENTRADA"), {26, 2, 25, 5})).align = Align::Right;
    rotulo(QStringLiteral("QRLabel3"), QStringLiteral("Fornecedor:"), {0, 8, 25, 5});
    cab.add(Element::dataText(QStringLiteral("QRDBText2"), QStringLiteral("CODIGO_FORNECEDOR"), {26, 8, 18, 5}));
    cab.add(Element::label(QStringLiteral("QRLabel4b"), QStringLiteral("-"), {45, 8, 3, 5}));
    cab.add(Element::dataText(QStringLiteral("QRDBText3"), QStringLiteral("RAZAO_SOCIAL"), {49, 8, 110, 5}));
    rotulo(QStringLiteral("QRLabel5b"), QStringLiteral("O.C.:"), {0, 14, 25, 5});
    // Starts empty: the text depends on the invoice and is set in QRBand1BeforePrint.
    d->QRLabelOC = &cab.add(Element::label(QStringLiteral("QRLabelOC"), QString(), {26, 14, 135, 5}));
    rotulo(QStringLiteral("QRLabel6b"), QStringLiteral("Dt. Entrada:"), {0, 20, 25, 5});
    cab.add(Element::dataText(QStringLiteral("QRDBText4"), QStringLiteral("DATA_ENTRADA"), {26, 20, 30, 5}, QStringLiteral("dd/mm/yyyy")));
    rotulo(QStringLiteral("QRLabel7"), QStringLiteral("Autorizante Compra:"), {165, 2, 40, 5});
    d->QRLabelAutorizante = &cab.add(Element::label(QStringLiteral("QRLabelAutorizante"), QString(), {206, 2, largura - 206, 5}));
    rotulo(QStringLiteral("QRLabel8"), QStringLiteral("Executor Compra:"), {165, 8, 40, 5});
    d->QRLabelExecutor = &cab.add(Element::label(QStringLiteral("QRLabelExecutor"), QString(), {206, 8, largura - 206, 5}));
    rotulo(QStringLiteral("QRLabel9"), QStringLiteral("Receptor Compra:"), {165, 14, 40, 5});
    d->QRLabelReceptor = &cab.add(Element::label(QStringLiteral("QRLabelReceptor"), QString(), {206, 14, largura - 206, 5}));
    rotulo(QStringLiteral("QRLabel10"), QStringLiteral("Itens"), {0, 27, 30, 5});
    rotulo(QStringLiteral("QRLabel11"), QStringLiteral("Código"), {0, 34, 20, 5}).align = Align::Right;
    rotulo(QStringLiteral("QRLabel12"), QStringLiteral("Material"), {25, 34, 120, 5});
    rotulo(QStringLiteral("QRLabel13"), QStringLiteral("Und."), {150, 34, 20, 5});
    rotulo(QStringLiteral("QRLabel14"), QStringLiteral("Qtd. Nota"), {175, 34, 40, 5}).align = Align::Right;
    rotulo(QStringLiteral("QRLabel15"), QStringLiteral("Qtd. Conferida"), {220, 34, 45, 5}).align = Align::Right;
    cab.beforePrint = [this](Band&) { QRBand1BeforePrint(); };

    // The columns repeat the left edge and width of the header captions. "Qtd. Nota" spans 175 to
    // 215 in both bands, so its right-aligned figures end under the caption; move or resize a
    // column in both places.
    Band& det = r.data.detail;
    det.name = QStringLiteral("QRBand3");
    det.height = 5;
    det.add(Element::dataText(QStringLiteral("QRDBText5"), QStringLiteral("CODIGO_MATERIAL"), {0, 0, 20, 5})).align = Align::Right;
    det.add(Element::dataText(QStringLiteral("QRDBText6"), QStringLiteral("NOME"), {25, 0, 120, 5}));
    det.add(Element::dataText(QStringLiteral("QRDBText7"), QStringLiteral("UNIDADE_ENTRADA"), {150, 0, 20, 5}));
    det.add(Element::dataText(QStringLiteral("QRDBText8"), QStringLiteral("QUANTIDADE_UND"), {175, 0, 40, 5},
                              QStringLiteral("###,###,##0.00"))).align = Align::Right;
    det.add(Element::dataText(QStringLiteral("QRDBText9"), QStringLiteral("QUANTIDADE_CONFERIDA"), {220, 0, 45, 5},
                              QStringLiteral("###,###,##0.00"))).align = Align::Right;
}

// Defined here because unique_ptr needs the complete Private type to delete it, and the header
// only declares it.
TF_Relatorio_Recibo_Nota::~TF_Relatorio_Recibo_Nota() = default;

db::Query& TF_Relatorio_Recibo_Nota::Q_Recibo() { return d->Q_Recibo; }
db::Query& TF_Relatorio_Recibo_Nota::Q_Ordem_Compra() { return d->Q_Ordem_Compra; }
db::Query& TF_Relatorio_Recibo_Nota::Q_Autorizante() { return d->Q_Autorizante; }
db::Query& TF_Relatorio_Recibo_Nota::Q_Executor() { return d->Q_Executor; }

// The key arrives as a double and is cut to a whole number, so 1234.0 is bound as 1234. The form
// can be prepared again for another invoice without being rebuilt.
void TF_Relatorio_Recibo_Nota::Prepara(double sequencialNota, const QString& receptor)
{
    // Cleared before the queries run, so that a failure while opening them does not leave the
    // previous invoice's names on the receipt.
    d->QRLabelOC->text.clear();
    d->QRLabelAutorizante->text.clear();
    d->QRLabelExecutor->text.clear();
    d->QRLabelReceptor->text.clear();
    for (db::Query* q : {&d->Q_Recibo, &d->Q_Ordem_Compra, &d->Q_Executor, &d->Q_Autorizante}) {
        // Closed first so that open() runs the query again with the new key instead of keeping the
        // earlier rows.
        q->close();
        q->paramByName(QStringLiteral("sequencial_nota")).setAsInteger(qint64(sequencialNota));
        q->open();
    }
    d->QRLabelReceptor->text = receptor;
}

// Starts each query from its first row and builds into fresh local strings, so a repeated print
// gives the same text and never a doubled one. Orders 15 and 16 of 2024 give "15/2024; 16/2024; ",
// with the separator also after the last; a query without rows leaves its label empty. The
// receiver's label is not touched here.
void TF_Relatorio_Recibo_Nota::QRBand1BeforePrint()
{
    QString ordens, autorizantes, executores;
    for (d->Q_Ordem_Compra.first(); !d->Q_Ordem_Compra.eof(); d->Q_Ordem_Compra.next())
        ordens += d->Q_Ordem_Compra.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asString() + u'/'
                  + d->Q_Ordem_Compra.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).asString() + QStringLiteral("; ");
    for (d->Q_Autorizante.first(); !d->Q_Autorizante.eof(); d->Q_Autorizante.next())
        autorizantes += d->Q_Autorizante.fieldByName(QStringLiteral("USUARIO")).asString().trimmed() + QStringLiteral("; ");
    for (d->Q_Executor.first(); !d->Q_Executor.eof(); d->Q_Executor.next())
        executores += d->Q_Executor.fieldByName(QStringLiteral("USUARIO")).asString().trimmed() + QStringLiteral("; ");
    d->QRLabelOC->text = ordens;
    d->QRLabelAutorizante->text = autorizantes;
    d->QRLabelExecutor->text = executores;
}
