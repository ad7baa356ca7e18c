// The delivery documents of the ticked NF-e ("Comprovantes"): the delivery receipt, two
// copies per page of 13 item lines with the receivable titles and, on the last page of each
// NF-e, its totals, followed by the slaughter traceability of the orders; and the stub list.
// Also the button of the pending EPEC documents (the list is the NF-e page's).
#include "edoc/gerenciador/U_eDocPrivate.h"
#include "edoc/gerenciador/PaginaEDoc.h"
#include "edoc/gerenciador/U_eDoc_Impressao_Comprovantes.h"

#include "shell/U_KORVA.h"
#include "shell/U_Preview.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/report/DatasetPipeline.h"
#include "platform/report/Pipeline.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"

#include <QPrinterInfo>

using namespace edoc::janela;
namespace rp = platform::report;

namespace {

// The pages of each NF-e of key 1: `linhas` item lines a page.
const QString kSqlComprovanteQuebra = QStringLiteral(
    "SELECT X.ID_NOTA_FISCAL, X.QUEBRA, X.QUEBRA_FINAL, X.QUEBRA * :linhas - (:linhas - 1) INICIO_SELECAO,"
    "       X.QUEBRA * :linhas FIM_SELECAO, TO_CHAR(X.ID_NOTA_FISCAL) || '-' || TO_CHAR(X.QUEBRA) PAGINA"
    "  FROM (SELECT DISTINCT I.ID_NOTA_FISCAL,"
    "               TRUNC((ROW_NUMBER() OVER (PARTITION BY I.ID_NOTA_FISCAL ORDER BY I.NUMERO_ITEM, I.ID_ITEM_NOTA) + :linhas - 1)"
    "                     / :linhas) QUEBRA,"
    "               TRUNC((COUNT(*) OVER (PARTITION BY I.ID_NOTA_FISCAL) + 12) / 13) QUEBRA_FINAL"
    "          FROM KORVA_NFE.ITEM_NOTA I WHERE I.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)) X"
    " ORDER BY X.ID_NOTA_FISCAL, X.QUEBRA");

// One page's item lines, with the NF-e's header and its order.
const QString kSqlComprovante = QStringLiteral(
    "SELECT Y.* FROM (SELECT I.NUMERO_ITEM, I.CODIGO_PRODUTO, I.DESCRICAO, I.UNIDADE, I.QUANTIDADE, I.VALOR_UNITARIO,"
    "       I.VALOR_TOTAL, ROW_NUMBER() OVER (ORDER BY I.NUMERO_ITEM, I.ID_ITEM_NOTA) LINHA, N.NUMERO_DOCUMENTO, N.SERIE,"
    "       N.DATA_EMISSAO, N.NOME_DEST, N.CNPJ_DEST, N.CIDADE_DEST || ' - ' || N.UF_DEST CIDADE_DEST, E.RAZAO_SOCIAL EMPRESA,"
    "       (SELECT MAX(NS.SEQUENCIAL_PEDIDO) FROM KORVA_MAT.NOTA_SAIDA NS WHERE NS.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL)"
    "       SEQUENCIAL_PEDIDO"
    "  FROM KORVA_NFE.ITEM_NOTA I JOIN KORVA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL"
    "  LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
    " WHERE I.ID_NOTA_FISCAL = :id_nota_fiscal) Y WHERE Y.LINHA BETWEEN :inicio AND :fim ORDER BY Y.LINHA");

// The path from title to NF-e runs through the outgoing note. The joins are inner, so an NF-e with
// no linked title gives an empty list, and the earliest due date comes first.
const QString kSqlComprovanteTitulos = QStringLiteral(
    "SELECT T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.VALOR FROM KORVA_FIN.TITULO_RECEBER T"
    "  JOIN KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER"
    "  JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA"
    " WHERE NS.ID_NOTA_FISCAL = :id_nota_fiscal ORDER BY T.DATA_VENCIMENTO, T.NUMERO_TITULO");

// The totals, and the receipt sentence with the total written "1.234,56".
const QString kSqlComprovanteTotal = QStringLiteral(
    "SELECT (SELECT COUNT(*) FROM KORVA_NFE.ITEM_NOTA I WHERE I.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL) QTD_ITENS,"
    "       (SELECT SUM(NS.QUANTIDADE_VOLUMES) FROM KORVA_MAT.NOTA_SAIDA NS WHERE NS.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL) VOLUMES,"
    "       (SELECT SUM(NS.PESO_BRUTO) FROM KORVA_MAT.NOTA_SAIDA NS WHERE NS.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL) PESO,"
    "       N.VALOR_TOTAL, N.NUMERO_DOCUMENTO, N.SERIE, N.SITUACAO, N.NOME_DEST, N.CNPJ_DEST, N.CIDADE_DEST || ' - ' || N.UF_DEST CIDADE_DEST,"
    "       (SELECT E.RAZAO_SOCIAL FROM KORVA_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = N.CODIGO_EMPRESA) EMPRESA,"
    "       'Recebemos de ' || N.NOME_DEST || ' (' || N.CNPJ_DEST || ') a importância de R$ '"
    "       || REPLACE(REPLACE(REPLACE(TO_CHAR(N.VALOR_TOTAL, 'FM999,999,999,990.00'), ',', '#'), '.', ','), '#', '.') DADOS_RECIBO"
    "  FROM KORVA_NFE.NOTA_FISCAL N WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal");

// The slaughter traceability of the shipped boxes of the orders in key 13.
const QString kSqlComprovanteRastreabilidade = QStringLiteral(
    "SELECT P.DESCRICAO PRODUTO, L.CODIGO_SIF, L.DATA_ABATE, L.DATA_PRODUCAO, L.DATA_VALIDADE, COUNT(*) CAIXAS,"
    "       SUM(IL.PESO) PESO"
    "  FROM KORVA_VEN.ITEM_PEDIDO IP JOIN KORVA_VEN.ITEM_PEDIDO_LOTE IL ON IL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO"
    "  JOIN KORVA_PCP.LOTE_ENTRADA L ON L.ID_ITEM_PEDIDO_LOTE = IL.ID_ITEM_PEDIDO_LOTE"
    "  LEFT JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO"
    " WHERE IP.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 13)"
    " GROUP BY P.DESCRICAO, L.CODIGO_SIF, L.DATA_ABATE, L.DATA_PRODUCAO, L.DATA_VALIDADE"
    " ORDER BY P.DESCRICAO, L.DATA_ABATE");

// An NF-e may have several outgoing notes; the MAX subquery joins just the highest-numbered one,
// so the note join does not repeat the NF-e. The left joins keep an NF-e that has no order, load
// list or charge type. Key 13 must hold NF-e ids here, whereas the traceability query expects
// order numbers under the same key.
const QString kSqlCanhotos = QStringLiteral(
    "SELECT N.NOME_DEST CLIENTE, N.NUMERO_DOCUMENTO NOTA, N.SERIE, N.DATA_EMISSAO, N.VALOR_TOTAL, NS.PLACA_VEICULO,"
    "       NS.SEQUENCIAL_ROMANEIO ROMANEIO, N.CHAVE_ACESSO, E.RAZAO_SOCIAL EMPRESA, PD.CODIGO_REPRESENTANTE REPRESENTANTE,"
    "       PD.NUMERO_PEDIDO PEDIDO, EC.DESCRICAO ESPECIE_COBRANCA, N.ID_NOTA_FISCAL"
    "  FROM KORVA_NFE.NOTA_FISCAL N LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
    "  LEFT JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA ="
    "       (SELECT MAX(X.SEQUENCIAL_NOTA_SAIDA) FROM KORVA_MAT.NOTA_SAIDA X WHERE X.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL)"
    "  LEFT JOIN KORVA_VEN.PEDIDO PD ON PD.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO"
    "  LEFT JOIN KORVA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = PD.ID_ESPECIE_COBRANCA"
    " WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 13)"
    " ORDER BY NS.SEQUENCIAL_ROMANEIO, N.NUMERO_DOCUMENTO");

// Adds a field-bound element and returns a reference to it, so callers can still change its
// alignment, font or visibility. The name, field and format pass through Latin-1 conversions, so
// they should stay plain ASCII. A null format becomes an empty string.
rp::Element& textoComprovante(rp::Band& b, const char* nome, const char* campo, QRectF r, const char* formato = nullptr)
{
    rp::Element& e = b.add(rp::Element::dataText(QLatin1String(nome), QLatin1String(campo), r,
                                                 formato ? QString::fromLatin1(formato) : QString()));
    e.font.pointSize = 8;
    return e;
}

// The text arrives as a QString, so accents are kept. Callers pass an empty text for labels whose
// content is set while printing, and hold on to the returned reference for that.
rp::Element& rotuloComprovante(rp::Band& b, const char* nome, const QString& texto, QRectF r)
{
    rp::Element& e = b.add(rp::Element::label(QLatin1String(nome), texto, r));
    e.font.pointSize = 7;
    return e;
}

} // namespace

// Returns the flag of the sales category, taken from the order when it has one and otherwise from
// the outgoing note. With several outgoing notes MAX lets one flagged category suffice, and NVL
// turns "no note or no category" into 0, meaning not allowed.
int TF_eDoc::permiteDocSemValidadeFiscal(double id_nota_fiscal)
{
    return db::mainConnection()
        .scalar(QStringLiteral("SELECT NVL(MAX(K.GERA_DOC_SEM_VALIDADE_FISCAL), 0) FROM KORVA_MAT.NOTA_SAIDA NS"
                               "  LEFT JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO"
                               "  JOIN KORVA_VEN.CATEGORIA_PEDIDO K"
                               "    ON K.SEQUENCIAL_CATEGORIA_PEDIDO = NVL(P.SEQUENCIAL_CATEGORIA_PEDIDO, NS.SEQUENCIAL_CATEGORIA_PEDIDO)"
                               " WHERE NS.ID_NOTA_FISCAL = :1"),
                {id_nota_fiscal})
        .toInt();
}

// Sorts the selection into printable and refused documents, narrows it when some are refused, then
// prints what the user picks. The receipts read key 1 and the stub list reads Q_NFeSelecionada, so
// both have to describe the same documents before the choice window opens.
void TF_eDoc::btnComprovanteClick()
{
    Private& p = *d;
    try {
        db::Query& sel = selecionarNFe();
        if (sel.isEmpty()) {
            ui::dialogs().warning(QStringLiteral("Nenhum Documento Selecionado para Impressão do Comprovante!"));
            return;
        }
        QStringList fora, dentro;
        QList<double> elegiveis;
        for (sel.first(); !sel.eof(); sel.next()) {
            const QString s = sel.fieldByName(QStringLiteral("SITUACAO")).asString();
            const double id = sel.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat();
            const QString numero = sel.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
            // "A", "C" and "G" print in any case. Another status is refused only when the emission
            // is form 1 and the category gives no permission: "P" with form 1 and flag 0 is
            // refused, "P" with form 2 is printed. The permission is tested last, so its database
            // query runs just for the documents that need it.
            if (s != QLatin1String("A") && s != QLatin1String("C") && s != QLatin1String("G")
                && sel.fieldByName(QStringLiteral("FORMA_EMISSAO")).asInteger() == 1 && permiteDocSemValidadeFiscal(id) == 0) {
                fora << numero;
            } else {
                dentro << numero;
                elegiveis << id;
            }
        }
        if (!fora.isEmpty()) {
            // Only the eligible documents are printed, and the message names them.
            QString aviso = QStringLiteral("Os Documentos ") + fora.join(QStringLiteral(", "))
                            + QStringLiteral(" não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!");
            // With nothing left to print the warning goes out alone, and key 1 and the selection
            // stay as they were.
            if (elegiveis.isEmpty()) {
                ui::dialogs().warning(aviso);
                return;
            }
            ui::dialogs().warning(aviso + kCr + QStringLiteral("Serão impressos os Documentos ") + dentro.join(QStringLiteral(", ")) + u'.');
            // The page query takes its NF-e from key 1, so the refused ones must leave it or their
            // receipts would still print.
            LimpaClausulaIn(1);
            for (double id : elegiveis)
                InsereClausulaIn(1, id);
            // Reopened after key 1 changed, because the company parameters and the stub list are
            // taken from this query and not from the local list.
            p.Q_NFeSelecionada.close();
            p.Q_NFeSelecionada.open();
        }
        // Printing the receipts adds each page's order to key 13. Orders left from an earlier run
        // would otherwise show up in this run's traceability.
        LimpaClausulaIn(13);
        TF_eDoc_Impressao_Comprovantes escolha(this);
        if (escolha.showModal() != ui::ModalResult::Ok)
            return;
        // This 13 is the number of item lines per page and has nothing to do with key 13. The page
        // query computes the last page with a fixed 13, so another value here would make the page
        // numbers and the last-page test disagree.
        if (escolha.comprovanteEntrega())
            imprimeComprovante(13, escolha.vVisualiza());
        // Runs after the receipts because it empties key 13 and refills it with NF-e ids, which
        // would spoil the order numbers the traceability still needs.
        if (escolha.relacaoCanhotos())
            imprimirRelacaoCanhotos(escolha.vVisualiza());
    } catch (const db::Abort&) {
    } catch (const std::exception& e) {
        // Database, report and other standard exceptions end here with their text. A db::Abort is
        // caught before this and stays silent, since whoever raised it has already told the user.
        ui::dialogs().error(QStringLiteral("Problemas ao imprimir o Comprovante!") + kCr + QString::fromUtf8(e.what()));
    }
}

namespace {

// The delivery receipts of the NF-e under key 1 as a report: a group per page of `linhas`
// item lines, two copies of each page with the NF-e's header, its lines, its receivable
// titles and, on its last page, its totals; the payment receipt at the foot of the pages and
// the printed orders' traceability at the end. The report reads the object's queries while
// it prints, so the object outlives every showing of it.
class ComprovanteEntrega {
public:
    ComprovanteEntrega(int linhas, bool reciboPagamento);
    // The report holds pointers to the pipelines of this object and its handlers capture `this`,
    // so a copy would keep reading the queries of the original.
    ComprovanteEntrega(const ComprovanteEntrega&) = delete;
    ComprovanteEntrega& operator=(const ComprovanteEntrega&) = delete;

    // The reference lives as long as this object; a caller must not keep it longer.
    rp::Report& relatorio() { return r; }

private:
    void pagina();
    rp::DataLevel via();
    void cabecalhoVia(rp::Band& cab);
    // Static because these two levels are pure layout: they name their pipeline and fields and
    // need no handler that reads the object's queries.
    static rp::DataLevel linhasNota();
    static rp::DataLevel titulosNota();
    rp::DataLevel totaisNota();
    void rodapeRecibo();
    void resumoRastreabilidade();

    // `nota` holds the page's NF-e for the copy headers and the page footer (the engine walks
    // `total` to its end).
    db::Query quebra, itens, titulos, total, nota, rastreabilidade;
    // The company's choice to print the payment receipt on the report's last page; the summary
    // reads it when it decides about the footer.
    bool reciboPagamento;
    // True once the logo has been asked for in the current run, so that it is not loaded again
    // each time the summary is prepared.
    bool logoRastreabilidade = false;
    // Declared after the queries because members are initialised in declaration order and each
    // pipeline is built over one of them. The report comes last, so it is destroyed before the
    // pipelines it points to.
    rp::DatasetPipeline pQuebra, pItens, pTitulos, pTotal;
    rp::MemoryPipeline vias;
    rp::Report r;
};

// Opens the page list, registers the pipelines under the names the levels use, then builds the
// layout. The other queries stay closed until a page's header or the summary opens them.
ComprovanteEntrega::ComprovanteEntrega(int linhas, bool recibo)
    : quebra(kSqlComprovanteQuebra), itens(kSqlComprovante), titulos(kSqlComprovanteTitulos), total(kSqlComprovanteTotal),
      nota(kSqlComprovanteTotal), rastreabilidade(kSqlComprovanteRastreabilidade), reciboPagamento(recibo), pQuebra(quebra),
      pItens(itens), pTitulos(titulos), pTotal(total), vias({QStringLiteral("VIA")}, {{1}, {2}})
{
    quebra.paramByName(QStringLiteral("linhas")).setAsInteger(linhas);
    quebra.open();
    r.name = QStringLiteral("ppComprovante");
    r.page = rp::PageSetup::a4();
    r.page.setMargins(8);
    // An empty page list, as for NF-e without item lines, produces no paper at all instead of a
    // blank form.
    r.onEmpty = rp::OnEmpty::NoPages;
    r.setPipeline(QStringLiteral("Q_ComprovanteQuebra"), &pQuebra);
    r.setPipeline(QStringLiteral("VIAS"), &vias);
    r.setPipeline(QStringLiteral("Q_Comprovante"), &pItens);
    r.setPipeline(QStringLiteral("Q_ComprovanteTitulos"), &pTitulos);
    r.setPipeline(QStringLiteral("Q_ComprovanteTotal"), &pTotal);
    r.data.pipeline = QStringLiteral("Q_ComprovanteQuebra");
    // The same report can run twice, for instance in the preview after a failed print, so each run
    // starts with the logo not yet loaded.
    r.beforePrint = [this](rp::Report&) { logoRastreabilidade = false; };
    pagina();
    // The row of the page list prints nothing itself, hence the height of 0; the visible content
    // comes from the copies nested below it.
    r.data.detail = rp::Band(QStringLiteral("ppDetailBand8Linha"), 0);
    r.data.subDetails.push_back(via());
    rodapeRecibo();
    resumoRastreabilidade();
}

// A page of an NF-e: its lines, order, titles and totals.
void ComprovanteEntrega::pagina()
{
    rp::Group pagina;
    // PAGINA joins the NF-e id and the page number, such as "1234-2". The group therefore breaks
    // both between pages of one NF-e and between two NF-e that happen to be on the same page
    // number.
    pagina.field = QStringLiteral("PAGINA");
    pagina.startNewPage = true;
    pagina.header = rp::Band(QStringLiteral("ppDetailBand8"), 0.5);
    // Loads everything the page shows before its copies print: the item lines of this range, the
    // titles and the totals. The levels below only walk what is opened here, so a new query for
    // the page belongs in this handler too.
    pagina.header.beforePrint = [this](rp::Band&) {
        const double idNota = quebra.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat();
        // Closed before the parameters change, so that open() runs the query again for this page
        // instead of keeping the previous page's lines.
        itens.close();
        itens.paramByName(QStringLiteral("id_nota_fiscal")).setAsFloat(idNota);
        itens.paramByName(QStringLiteral("inicio")).setAsInteger(quebra.fieldByName(QStringLiteral("INICIO_SELECAO")).asInteger());
        itens.paramByName(QStringLiteral("fim")).setAsInteger(quebra.fieldByName(QStringLiteral("FIM_SELECAO")).asInteger());
        itens.open();
        r.pageFooter.visible = true;
        // Collects the orders for the traceability while the pages go by. An NF-e of three pages
        // passes the same order three times; the query tests membership with IN, so repeats do not
        // multiply its boxes. An NF-e without an order adds nothing.
        if (!itens.isEmpty() && !itens.fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).isNull())
            InsereClausulaIn(13, itens.fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).asFloat());
        for (db::Query* q : {&titulos, &total, &nota}) {
            q->close();
            q->paramByName(QStringLiteral("id_nota_fiscal")).setAsFloat(idNota);
            q->open();
        }
    };
    r.data.groups.push_back(std::move(pagina));
}

// The copy: the NF-e's header with the copy and page labels, its lines, titles and totals.
rp::DataLevel ComprovanteEntrega::via()
{
    // The two rows of VIAS make the whole block below print twice per page. The levels print in
    // the order they are pushed: items, titles, totals.
    rp::DataLevel via;
    via.pipeline = QStringLiteral("VIAS");
    cabecalhoVia(via.detail);
    via.subDetails.push_back(linhasNota());
    via.subDetails.push_back(titulosNota());
    via.subDetails.push_back(totaisNota());
    return via;
}

// Lays out the labels empty and fills them from `nota` and `quebra` just before each copy prints.
// Positions are in millimetres: A4 is 210 wide and the margins take 8 on each side, which leaves
// 194 to use.
void ComprovanteEntrega::cabecalhoVia(rp::Band& cab)
{
    cab.name = QStringLiteral("ppTitleBand4");
    cab.height = 24;
    rotuloComprovante(cab, "L_Titulo", QStringLiteral("COMPROVANTE DE ENTREGA"), {0, 0, 100, 6}).font = {QStringLiteral("Arial"), 11, true};
    rp::Element& copia = rotuloComprovante(cab, "ppLabelVia", QString(), {110, 0, 25, 5});
    rotuloComprovante(cab, "L_Pagina", QStringLiteral("Página"), {140, 0, 12, 5});
    rp::Element& pag = rotuloComprovante(cab, "ppLabelQuebra", QString(), {152, 0, 10, 5});
    rotuloComprovante(cab, "L_De", QStringLiteral("de"), {162, 0, 6, 5});
    rp::Element& pags = rotuloComprovante(cab, "ppLabelQuebraFinal", QString(), {168, 0, 10, 5});
    rotuloComprovante(cab, "L_NF", QStringLiteral("NF"), {125, 7, 8, 5});
    // A cancelled or denied NF-e is marked on every copy: the receipt is no proof of a sale.
    rp::Element& marcaSituacao = rotuloComprovante(cab, "L_Situacao", QString(), {60, 0, 48, 6});
    marcaSituacao.font = {QStringLiteral("Arial"), 11, true};
    struct CampoCabecalho {
        const char* nome;
        const char* campo;
        QRectF r;
    };
    static const CampoCabecalho campos[] = {
        {"ppDBEmpresa", "EMPRESA", {0, 7, 120, 5}},     {"ppDBNumero", "NUMERO_DOCUMENTO", {133, 7, 25, 5}},
        {"ppDBSerie", "SERIE", {160, 7, 10, 5}},       {"ppDBCliente", "NOME_DEST", {0, 13, 120, 5}},
        {"ppDBCnpj", "CNPJ_DEST", {125, 13, 40, 5}},   {"ppDBCidade", "CIDADE_DEST", {0, 18, 120, 5}},
    };
    // Pairs each label with its field so that one loop can fill them. The field name is stored as
    // a QString, while the elements are held by pointer.
    std::vector<std::pair<rp::Element*, QString>> cabecalho;
    for (const CampoCabecalho& c : campos) {
        rp::Element& e = rotuloComprovante(cab, c.nome, QString(), c.r);
        e.font.pointSize = 8;
        cabecalho.emplace_back(&e, QLatin1String(c.campo));
    }
    // The handler keeps references and pointers to elements of this band, and the band is moved
    // into the report later. This relies on the elements keeping their addresses through later
    // additions and that move.
    cab.beforePrint = [this, cabecalho, &copia, &pag, &pags, &marcaSituacao](rp::Band& b) {
        for (const auto& [e, campo] : cabecalho)
            e->text = nota.fieldByName(campo).asString();
        const QString situacao = nota.fieldByName(QStringLiteral("SITUACAO")).asString().trimmed();
        marcaSituacao.text = situacao == QLatin1String("C")   ? QStringLiteral("NF-e CANCELADA")
                             : situacao == QLatin1String("G") ? QStringLiteral("NF-e DENEGADA")
                                                              : QString();
        // The count runs over the whole report, and each page prints two copies, so even means
        // first copy: 0 and 1 are the first page, 2 and 3 the second. A third row in VIAS would
        // break this alternation.
        copia.text = b.printCount() % 2 == 0 ? QStringLiteral("1a. Via") : QStringLiteral("2a. Via");
        pag.text = quebra.fieldByName(QStringLiteral("QUEBRA")).asString();
        pags.text = quebra.fieldByName(QStringLiteral("QUEBRA_FINAL")).asString();
    };
}

// The last column starts at 171 and is 23 wide, so the lines end at 194, flush with the right
// margin. Quantities show three decimals and amounts two; the numbers align right so that their
// decimals line up.
rp::DataLevel ComprovanteEntrega::linhasNota()
{
    rp::DataLevel linhasNota;
    linhasNota.pipeline = QStringLiteral("Q_Comprovante");
    linhasNota.detail = rp::Band(QStringLiteral("ppDetailBandItem"), 5);
    textoComprovante(linhasNota.detail, "ppDBItem", "NUMERO_ITEM", {0, 0, 10, 5});
    textoComprovante(linhasNota.detail, "ppDBProduto", "CODIGO_PRODUTO", {11, 0, 20, 5});
    textoComprovante(linhasNota.detail, "ppDBDescricao", "DESCRICAO", {32, 0, 85, 5});
    textoComprovante(linhasNota.detail, "ppDBUnidade", "UNIDADE", {118, 0, 10, 5});
    textoComprovante(linhasNota.detail, "ppDBQuantidade", "QUANTIDADE", {129, 0, 20, 5}, "#,0.000").align = rp::Align::Right;
    textoComprovante(linhasNota.detail, "ppDBUnitario", "VALOR_UNITARIO", {150, 0, 20, 5}, "#,0.00").align = rp::Align::Right;
    textoComprovante(linhasNota.detail, "ppDBValor", "VALOR_TOTAL", {171, 0, 23, 5}, "#,0.00").align = rp::Align::Right;
    return linhasNota;
}

rp::DataLevel ComprovanteEntrega::titulosNota()
{
    rp::DataLevel titulosNota;
    titulosNota.pipeline = QStringLiteral("Q_ComprovanteTitulos");
    // The caption belongs to the level's header and not to its detail, so it heads the list once
    // instead of repeating above each title.
    titulosNota.header = rp::Band(QStringLiteral("CabTitulos"), 5);
    rotuloComprovante(titulosNota.header, "L_Titulos", QStringLiteral("Títulos a Receber"), {0, 0, 60, 5}).font.bold = true;
    titulosNota.detail = rp::Band(QStringLiteral("ppDetailBand10"), 5);
    textoComprovante(titulosNota.detail, "ppDBTitulo", "NUMERO_TITULO", {0, 0, 40, 5});
    textoComprovante(titulosNota.detail, "ppDBVencimento", "DATA_VENCIMENTO", {42, 0, 25, 5}, "dd/mm/yyyy");
    textoComprovante(titulosNota.detail, "ppDBValorTitulo", "VALOR", {70, 0, 25, 5}, "#,0.00").align = rp::Align::Right;
    return titulosNota;
}

// The totals on the NF-e's last page; a dotted filler on the others.
rp::DataLevel ComprovanteEntrega::totaisNota()
{
    rp::DataLevel totais;
    totais.pipeline = QStringLiteral("Q_ComprovanteTotal");
    rp::Band& tot = totais.detail;
    tot.name = QStringLiteral("ppGroupFooterBand4");
    tot.height = 12;
    // The filler and the totals share the same strip at the top of the band, so exactly one of the
    // two may be visible; the handler below switches them together.
    rp::Element& pontilhado = rotuloComprovante(tot, "ppLabelPontilhado", QStringLiteral("......................................."
                                                                                         "......................................."), {0, 0, 194, 5});
    rp::Element& lItens = rotuloComprovante(tot, "ppLabelQtdItens", QStringLiteral("Itens:"), {0, 0, 15, 5});
    rp::Element& qItens = textoComprovante(tot, "ppDBQtdItens", "QTD_ITENS", {15, 0, 15, 5});
    rp::Element& lVol = rotuloComprovante(tot, "ppLabelVolumes", QStringLiteral("Volumes:"), {35, 0, 18, 5});
    rp::Element& qVol = textoComprovante(tot, "ppDBVolumes", "VOLUMES", {53, 0, 20, 5}, "#,0.###");
    rp::Element& lPeso = rotuloComprovante(tot, "ppLabelPeso", QStringLiteral("Peso:"), {78, 0, 12, 5});
    rp::Element& qPeso = textoComprovante(tot, "ppDBPeso", "PESO", {90, 0, 25, 5}, "#,0.000");
    rp::Element& lTotal = rotuloComprovante(tot, "ppLabelTotal", QStringLiteral("Valor Total:"), {130, 0, 25, 5});
    rp::Element& qTotal = textoComprovante(tot, "ppDBValorTotalNota", "VALOR_TOTAL", {155, 0, 39, 5}, "#,0.00");
    qTotal.align = rp::Align::Right;
    // Left out of the list of switched elements, so the signature line prints on each page of each
    // copy, last or not.
    rotuloComprovante(tot, "L_Assinatura", QStringLiteral("Recebi(emos) os produtos constantes desta nota: ______________________________"),
                      {0, 6, 194, 5});
    tot.beforePrint = [this, &pontilhado, totaisDaNota = std::vector<rp::Element*>{&lItens, &qItens, &lVol, &qVol, &lPeso, &qPeso, &lTotal, &qTotal}](rp::Band&) {
        // For an NF-e of 30 items the last page is 3: pages 1 and 2 show the dots, page 3 the
        // totals. An NF-e of up to 13 items has its totals on its single page.
        const bool ultima = quebra.fieldByName(QStringLiteral("QUEBRA")).asInteger() == quebra.fieldByName(QStringLiteral("QUEBRA_FINAL")).asInteger();
        pontilhado.visible = !ultima;
        for (rp::Element* e : totaisDaNota)
            e->visible = ultima;
    };
    return totais;
}

// The payment receipt of the delivery, at the foot of the pages.
void ComprovanteEntrega::rodapeRecibo()
{
    rp::Band& rodape = r.pageFooter;
    rodape.name = QStringLiteral("ppFooterBand4");
    rodape.height = 10;
    rp::Element& recibo = rodape.add(rp::Element::label(QStringLiteral("ppDBDadosRecibo"), QString(), {0, 1, 194, 8}));
    recibo.font.pointSize = 8;
    recibo.wordWrap = true;
    // The sentence is read from `nota`, whose single row stays current while the engine walks
    // `total` to its end. The text is blank while no NF-e has been opened yet.
    rodape.beforePrint = [this, &recibo](rp::Band&) { recibo.text = nota.active() ? nota.fieldByName(QStringLiteral("DADOS_RECIBO")).asString() : QString(); };
}

// The traceability of the printed orders, after the receipts.
void ComprovanteEntrega::resumoRastreabilidade()
{
    // Taken by reference because the summary's handler changes the report's own footer; a copied
    // band would have no effect on the printed page.
    rp::Band& rodape = r.pageFooter;
    rp::Band& resumo = r.summary;
    resumo.name = QStringLiteral("ppSummaryBand5");
    resumo.height = 20;
    resumo.newPage = true;   // a page of its own, when there is traceability
    rp::Element& logo = resumo.add(rp::Element::picture(QStringLiteral("ppImage1SbrCompRast"), {0, 0, 30, 12}, rp::ImageFit::KeepAspect));
    rotuloComprovante(resumo, "L_Rastreabilidade", QStringLiteral("RASTREABILIDADE"), {35, 0, 100, 6}).font = {QStringLiteral("Arial"), 10, true};
    rp::Element& lista = resumo.add(rp::Element::label(QStringLiteral("ppMemoRastreabilidade"), QString(), {0, 13, 194, 5}));
    // Turned from a label into a memo that stretches, since the list has one line per product, lot
    // origin and dates and its length is unknown until the query runs.
    lista.kind = rp::ElementKind::Memo;
    lista.stretch = true;
    lista.font.pointSize = 7;
    resumo.beforePrint = [this, &logo, &lista, &rodape](rp::Band& b) {
        // Queried here and not at the start, because key 13 is complete only once the headers of
        // all pages have run. Closing first makes a second run read the key again.
        rastreabilidade.close();
        rastreabilidade.open();
        QStringList linhasRastreio;
        // The seven values go to a single arg() call, which replaces the markers in one pass;
        // chained calls could take a "%2" inside a product name for a marker.
        for (rastreabilidade.first(); !rastreabilidade.eof(); rastreabilidade.next())
            linhasRastreio << QStringLiteral("%1  SIF %2  Abate %3  Produção %4  Validade %5  Caixas %6  Peso %7")
                                  .arg(rastreabilidade.fieldByName(QStringLiteral("PRODUTO")).asString(),
                                       rastreabilidade.fieldByName(QStringLiteral("CODIGO_SIF")).asString(),
                                       rastreabilidade.fieldByName(QStringLiteral("DATA_ABATE")).asString(),
                                       rastreabilidade.fieldByName(QStringLiteral("DATA_PRODUCAO")).asString(),
                                       rastreabilidade.fieldByName(QStringLiteral("DATA_VALIDADE")).asString(),
                                       rastreabilidade.fieldByName(QStringLiteral("CAIXAS")).asString(),
                                       rastreabilidade.fieldByName(QStringLiteral("PESO")).asString());
        // Without shipped boxes the band is hidden, and with it the separate page it would start.
        b.visible = !linhasRastreio.isEmpty();
        lista.text = linhasRastreio.join(u'\n');
        if (b.visible && !logoRastreabilidade) {
            // Set before the load, so a logo that fails is not tried again in this run; the page
            // then prints without a picture.
            logoRastreabilidade = true;
            try {
                logo.image = LogotipoEmpresa();
            } catch (const std::exception&) {
            }
        }
        // The report's last page carries the payment receipt only without traceability and
        // when the company prints it.
        rodape.printOnLastPage = linhasRastreio.isEmpty() && reciboPagamento;
    };
}

} // namespace

// The company of the selection's current row decides the payment receipt for the whole print, even
// when the selection spans several companies. Without a row the parameters are read for company 0.
void TF_eDoc::imprimeComprovante(int linhas, bool Visualiza)
{
    Private& p = *d;
    const double empresa = p.Q_NFeSelecionada.active() && !p.Q_NFeSelecionada.isEmpty()
                               ? p.Q_NFeSelecionada.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat()
                               : 0;
    // Read again on each print, with the company set while the query is closed, so the receipt
    // option follows the documents being printed and not those of an earlier call.
    p.Q_ParametrosVendas.close();
    p.Q_ParametrosVendas.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa);
    p.Q_ParametrosVendas.open();
    const bool reciboPagamento = p.Q_ParametrosVendas.fieldByName(QStringLiteral("IMPRIME_RECIBO_PGTO_ENTREGA")).asInteger() == 1;
    // A local object is enough because the report is shown or printed within the next call, before
    // the queries it reads are destroyed.
    ComprovanteEntrega comprovante(linhas, reciboPagamento);
    exibeRelatorio(comprovante.relatorio(), Visualiza);
}

void TF_eDoc::imprimirRelacaoCanhotos(bool Visualiza)
{
    Private& p = *d;
    // Any order numbers the receipts left in key 13 must go first: the list matches the key
    // against NF-e ids, and a leftover number could bring in an unrelated NF-e.
    LimpaClausulaIn(13);
    for (p.Q_NFeSelecionada.first(); !p.Q_NFeSelecionada.eof(); p.Q_NFeSelecionada.next())
        InsereClausulaIn(13, p.Q_NFeSelecionada.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat());
    db::Query canhotos(kSqlCanhotos);
    canhotos.open();
    // Called by hand for this local query, ahead of the printing, so that the amount column
    // already has its format.
    Q_CanhotosAfterOpen(canhotos);
    // An empty list prints nothing and shows no message.
    if (canhotos.isEmpty())
        return;
    rp::DatasetPipeline pipeline(canhotos);
    rp::Report r;
    r.name = QStringLiteral("ppCanhotos");
    r.page = rp::PageSetup::a4();
    // Landscape A4 is 297 wide, so 8 on each side leaves 281. The access key column starts at 228
    // and takes 53, ending exactly there; a wider column has to take its space from another.
    r.page.orientation = rp::Orientation::Landscape;
    r.page.setMargins(8);
    r.setPipeline(QStringLiteral("Q_Canhotos"), &pipeline);
    r.data.pipeline = QStringLiteral("Q_Canhotos");
    r.title.height = 8;
    rotuloComprovante(r.title, "L_Titulo", QStringLiteral("RELAÇÃO DE CANHOTOS"), {0, 0, 150, 7}).font = {QStringLiteral("Arial"), 11, true};
    struct ColunaCanhoto {
        const char* titulo;
        const char* campo;
        double x, w;
        const char* formato;
    };
    // The null format of "VALOR_TOTAL" leaves its display to the format set on the field itself,
    // while the issue date carries its own.
    static const ColunaCanhoto colunas[] = {
        {"Cliente", "CLIENTE", 0, 60, nullptr},          {"Nota", "NOTA", 61, 18, nullptr},
        {"Série", "SERIE", 80, 10, nullptr},             {"Emissão", "DATA_EMISSAO", 91, 18, "dd/mm/yyyy"},
        {"Valor", "VALOR_TOTAL", 110, 22, nullptr},      {"Placa", "PLACA_VEICULO", 133, 16, nullptr},
        {"Romaneio", "ROMANEIO", 150, 16, nullptr},      {"Pedido", "PEDIDO", 167, 16, nullptr},
        {"Repr.", "REPRESENTANTE", 184, 12, nullptr},   {"Espécie Cobrança", "ESPECIE_COBRANCA", 197, 30, nullptr},
        {"Chave de Acesso", "CHAVE_ACESSO", 228, 53, nullptr},
    };
    r.columnHeader.height = 5;
    r.data.detail = rp::Band(QStringLiteral("ppDetailCanhoto"), 5);
    // Caption and value come from the same entry, with the same left edge and width, so a change
    // in the table moves both. The caption is decoded as UTF-8 because of its accents; the field
    // name also serves as the element's name.
    for (const ColunaCanhoto& c : colunas) {
        rotuloComprovante(r.columnHeader, c.campo, QString::fromUtf8(c.titulo), {c.x, 0, c.w, 5}).font.bold = true;
        textoComprovante(r.data.detail, c.campo, c.campo, {c.x, 0, c.w, 5}, c.formato).font.pointSize = 7;
    }
    exibeRelatorio(r, Visualiza);
}

// The lookup accepts a query without the column, in which case nothing is changed.
void TF_eDoc::Q_CanhotosAfterOpen(db::Dataset& q)
{
    if (db::Field* f = q.findField(QStringLiteral("VALOR_TOTAL")))
        f->displayFormat = QStringLiteral("#,0.00");
}

void TF_eDoc::btnContingenciaClick()
{
    // Compared in upper case, so the spelling of the description does not matter. Any other
    // emission form stops here with a warning, before either way of opening the pending documents.
    if (formaEmissaoSelecionada().descricao.toUpper() != QLatin1String("NORMAL")) {
        ui::dialogs().warning(
            QStringLiteral("A forma de emissão deve estar no Modo Normal para realizar as transmissões. Por Favor Verifique"));
        return;
    }
    // When this hook is set it replaces the page's own list completely; otherwise the NF-e page
    // handles the request, and without that page the button does nothing.
    if (abreContingenciaEPEC) {
        abreContingenciaEPEC(*this);
        return;
    }
    if (edoc::PaginaEDoc* nfe = pagina(QStringLiteral("nfe")))
        nfe->contingenciaEPEC();
}

// A report of the window (the DACTE's, the delivery documents'), to the screen or the printer.
void TF_eDoc::exibeRelatorio(rp::Report& r, bool visualiza)
{
    // A hook set here receives the report for both screen and printer and replaces everything
    // below, including the printer test and the error message.
    if (saidaRelatorio) {
        saidaRelatorio(r, visualiza);
        return;
    }
    // Shared by the requested preview and by the fallback after a failed print. The preview window
    // is local, so it is gone once Execute returns.
    const auto mostra = [&] {
        TF_Preview preview(this);
        preview.Execute(r);
    };
    if (visualiza) {
        mostra();
        return;
    }
    // The hook, when set, answers in place of the system; otherwise Qt's default printer decides,
    // and a null one means there is none.
    const bool impressora = haImpressoraPadrao ? haImpressoraPadrao() : !QPrinterInfo::defaultPrinter().isNull();
    QString falha;
    if (!impressora) {
        falha = QStringLiteral("Não há impressora padrão configurada neste computador.");
    } else {
        try {
            // Building the pages and sending them are both inside the try, so a report error from
            // either leads to the preview. Other exception types pass through to the caller, and
            // for the delivery documents the button's handler reports them.
            rp::print(r.run(), rp::PrintOptions{});
            return;
        } catch (const rp::Error& e) {
            falha = e.message();
        }
    }
    ui::dialogs().error(falha + QStringLiteral(" O relatório não foi impresso: ele é mostrado na visualização, de onde pode ser"
                                               " impresso ou salvo em PDF."));
    // The report is run anew for the screen, so its handlers execute again from the first page and
    // must not depend on what the failed print left behind.
    mostra();
}
