// The fuelling orders of the trips of the ticked CT-e: one half-sheet page per order, with
// the issuer, the station, the truck, the first driver, the quantity and the fuel, and the
// driver's and the manager's signatures.
#include "edoc/cte/PaginaCTe.h"

#include "edoc/gerenciador/Moldura.h"
#include "edoc/gerenciador/PaginaEDocApoio.h"
#include "edoc/cte/PaginaCTePrivate.h"

#include "shell/U_KORVA.h"
#include "shell/U_Preview.h"

#include "platform/db/Query.h"
#include "platform/report/DatasetPipeline.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"

using namespace edoc::janela;
namespace ui = platform::ui;
namespace rp = platform::report;

namespace edoc {

namespace {

// The orders of the trips of the CT-e under key 5 whose CT-e category is not a manual
// document, neither cancelled nor paid by an incoming invoice yet; the trip's first driver
// is its driver row of the lowest id.
const QString kSqlViagemAbastecimento = QStringLiteral(
    "SELECT E.NOME RAZAO_SOCIAL_EMITENTE, E.CPF_CNPJ CNPJ_EMITENTE, E.INSCRICAO_ESTADUAL INSCRICAO_EMITENTE,"
    "       E.ENDERECO LOGRADOURO_EMITENTE, E.NUMERO NUMERO_EMITENTE, E.BAIRRO BAIRRO_EMITENTE, E.CIDADE CIDADE_EMITENTE,"
    "       E.UF UF_EMITENTE, E.FONE FONE_EMITENTE, E.TIPO_PESSOA TIPO_EMITENTE,"
    "       F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR, F.CIDADE CIDADE_FORNECEDOR, F.UF UF_FORNECEDOR, EQ.NUMERO_PLACA,"
    "       NVL(EM.NOME, FM.NOME) NOME_MOTORISTA, KORVA.FORMATA_CNPJ(EM.CPF_CNPJ) CPF_MOTORISTA, VA.CODIGO_ORDEM_ABASTECIMENTO,"
    "       CASE WHEN VA.COMPLETAR_TANQUE = 1 THEN 'COMPLETAR O TANQUE' ELSE TO_CHAR(VA.QUANTIDADE) || ' LITROS' END QUANTIDADE,"
    "       M.NOME DESCRICAO_COMBUSTIVEL, G.NOME NOME_GERENTE,"
    "       'CNPJ: ' || KORVA.FORMATA_CNPJ(E.CPF_CNPJ) || ' ' || 'Insc. Estadual: '"
    "         || KORVA.FORMATA_RG_INSCRICAO(E.INSCRICAO_ESTADUAL, E.TIPO_PESSOA, E.UF) P_CNPJ_INSCRICAO_EMITENTE,"
    "       E.ENDERECO || CASE WHEN E.NUMERO IS NOT NULL THEN ', ' || E.NUMERO END || ', ' || E.BAIRRO || ', ' || E.CIDADE"
    "         || ' - ' || E.UF || '.' P_ENDERECO_EMITENTE,"
    "       'Fone: ' || E.FONE P_FONE_EMITENTE, F.CIDADE || ' - ' || F.UF CIDADE_UF_FORNECEDOR,"
    "       'CPF: ' || KORVA.FORMATA_CNPJ(EM.CPF_CNPJ) DESC_CPF_MOTORISTA, 'Motorista: ' || NVL(EM.NOME, FM.NOME) DESC_NOME_MOTORISTA,"
    "       SYSDATE DATA"
    "  FROM KORVA_FIS.CTE_VIAGEM_ABASTECIMENTO VA"
    "  JOIN KORVA_FIS.CTE_VIAGEM V ON V.ID_CTE_VIAGEM = VA.ID_CTE_VIAGEM"
    "  JOIN KORVA_FRO.EQUIPAMENTO EQ ON EQ.CODIGO_EQUIPAMENTO = V.CODIGO_VEICULO"
    "  LEFT JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = EQ.CODIGO_MATERIAL"
    "  JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = VA.CODIGO_FORNECEDOR"
    "  JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = V.ID_EMITENTE"
    "  LEFT JOIN KORVA_VEN.ENTIDADE G ON G.ID_ENTIDADE = VA.ID_ENTIDADE_GERENTE"
    "  LEFT JOIN KORVA_FIS.CTE_VIAGEM_MOTORISTA VM ON VM.ID_CTE_VIAGEM_MOTORISTA ="
    "       (SELECT MIN(X.ID_CTE_VIAGEM_MOTORISTA) FROM KORVA_FIS.CTE_VIAGEM_MOTORISTA X WHERE X.ID_CTE_VIAGEM = V.ID_CTE_VIAGEM)"
    "  LEFT JOIN KORVA_RH.FUNCIONARIO FM ON FM.CODIGO_FUNCIONARIO = VM.CODIGO_FUNCIONARIO"
    "  LEFT JOIN KORVA_VEN.ENTIDADE EM ON EM.ID_ENTIDADE = FM.ID_ENTIDADE"
    " WHERE EXISTS (SELECT 1 FROM KORVA_FIS.CTE_VIAGEM_PEDIDO VP JOIN KORVA_FIS.CTE C ON C.ID_CTE = VP.ID_CTE"
    "               JOIN KORVA_FIS.CATEGORIA_CTE K ON K.ID_CATEGORIA_CTE = C.ID_CATEGORIA_CTE"
    "        WHERE VP.ID_CTE_VIAGEM = V.ID_CTE_VIAGEM AND K.DOCUMENTO_MANUAL = 0"
    "          AND VP.ID_CTE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 5))"
    "   AND VA.DATA_CANCELAMENTO IS NULL AND VA.USUARIO_CANCELAMENTO IS NULL AND VA.SEQUENCIAL_NOTA_ENTRADA IS NULL"
    " ORDER BY VA.CODIGO_ORDEM_ABASTECIMENTO");

// Sets size, bold and italic and leaves the rest of the font as rp::Font creates it, so the family
// is whatever the report uses by default.
rp::Font fonte(double pontos, bool negrito = false, bool italico = false)
{
    rp::Font f;
    f.pointSize = pontos;
    f.bold = negrito;
    f.italic = italico;
    return f;
}

// A label of the form, right-aligned ending at `fim` mm.
void rotulo(rp::Band& b, const char* nome, const char* texto, double top, double fim = 25.4, double largura = 24.0)
{
    // The left edge comes from the right one: with the defaults the label starts at 25.4 - 24.0 =
    // 1.4 mm, and with fim 159.5 at 135.5. The values of the form start at 26.7 and 161.1, just
    // past those ends, so a new row keeps its gap by reusing the same pairs. The caption goes
    // through fromUtf8 because some carry accents; the element names are plain ASCII.
    rp::Element& e = b.add(rp::Element::label(QLatin1String(nome), QString::fromUtf8(texto), {fim - largura, top, largura, 4.5}));
    e.font = fonte(9);
    e.align = rp::Align::Right;
}

// The field's name serves both as the element's name and as the column it reads, so a column
// printed a second time needs another element name, as the signatures at the foot of the page do.
// The element is returned so that the caller can replace the 9 point bold font or the alignment.
rp::Element& valor(rp::Band& b, const char* campo, QRectF mm, const QString& formato = {})
{
    rp::Element& e = b.add(rp::Element::dataText(QLatin1String(campo), QLatin1String(campo), mm, formato));
    e.font = fonte(9, true);
    return e;
}

// The rectangle is the line's extent: zero height for a horizontal line, zero width for a vertical
// one. The default direction is horizontal, so a vertical line has to pass its own direction
// besides the zero width.
void linha(rp::Band& b, const char* nome, QRectF mm, rp::LineDirection direcao = rp::LineDirection::Horizontal)
{
    b.add(rp::Element::line(QLatin1String(nome), mm, direcao));
}

// The order's page: a 210 x 148.5 mm sheet, one detail band per order.
void montaOrdemAbastecimento(rp::Report& r, rp::Pipeline* pipeline, const QImage& logotipo)
{
    r.name = QStringLiteral("ppRViagemAbastecimento");
    // Half an A4 sheet, 297 / 2 = 148.5 mm high. The margins take 6.35 mm at both ends, which
    // leaves 148.5 - 12.7 = 135.8 mm, exactly the height given to the detail band below. That is
    // what puts one order on each page; changing the margins or the band's height means
    // recalculating the other.
    r.page = rp::PageSetup::custom(210, 148.5);
    r.page.setMargins(6.35);
    r.onEmpty = rp::OnEmpty::NoPages;
    // The name registered here and the one set on r.data.pipeline must be the same text, since the
    // detail band finds its rows through that name.
    r.setPipeline(QStringLiteral("ppBDEPipeline1"), pipeline);
    r.data.pipeline = QStringLiteral("ppBDEPipeline1");
    rp::Band& b = r.data.detail;
    b.name = QStringLiteral("ppDetailBand12");
    b.height = 135.8;
    const double largura = 196.3;

    // The frame: three full-width lines close the header at 24.3 and the station block at 54.8,
    // and the two vertical lines run down to the base line at 128.6. Moving the base line means
    // changing the length of both verticals too.
    linha(b, "LinhaTopo", {0, 0, largura, 0});
    linha(b, "LinhaCabecalho", {0, 24.3, largura, 0});
    linha(b, "LinhaPosto", {0, 54.8, largura, 0});
    linha(b, "LinhaBase", {0, 128.6, largura, 0});
    linha(b, "LinhaEsquerda", {0, 0, 0, 128.6}, rp::LineDirection::Vertical);
    linha(b, "LinhaDireita", {largura, 0, 0, 128.6}, rp::LineDirection::Vertical);

    // The picture may receive an empty image, which is what the caller passes when the company's
    // logo could not be read; the order is still laid out.
    rp::Element& logo = b.add(rp::Element::picture(QStringLiteral("ppImage1"), {0.8, 2.4, 63.0, 20.6}, rp::ImageFit::KeepAspect));
    logo.image = logotipo;
    rp::Element& emitente = valor(b, "RAZAO_SOCIAL_EMITENTE", {77.8, 2.9, 116.9, 7});
    emitente.font = fonte(18, true);
    emitente.align = rp::Align::Center;
    // These three lines arrive ready composed from the query, captions and punctuation included,
    // so the layout only centres them under the issuer's name, 4.2 mm apart.
    const struct {
        const char* campo;
        double top;
    } emitenteLinhas[] = {{"P_CNPJ_INSCRICAO_EMITENTE", 10.1}, {"P_ENDERECO_EMITENTE", 14.3}, {"P_FONE_EMITENTE", 18.5}};
    for (const auto& l : emitenteLinhas) {
        rp::Element& e = valor(b, l.campo, {77.8, l.top, 116.9, 4});
        e.font = fonte(9, true, true);
        e.align = rp::Align::Center;
    }

    b.add(rp::Element::label(QStringLiteral("L_Titulo"), QStringLiteral("ORDEM DE ABASTECIMENTO"), {6.4, 30.7, 100, 6})).font =
        fonte(14, true, true);
    b.add(rp::Element::rect(QStringLiteral("QuadroNumero"), {154.5, 30.2, 40.2, 7.5}));
    b.add(rp::Element::label(QStringLiteral("L_Numero"), QStringLiteral("Nº"), {156.6, 31.5, 8, 5})).font = fonte(9);
    rp::Element& numero = valor(b, "CODIGO_ORDEM_ABASTECIMENTO", {170.9, 30.9, 22.5, 6}, QStringLiteral("#00000"));
    numero.font = fonte(14, true);
    numero.align = rp::Align::Right;

    rotulo(b, "L_Posto", "POSTO:", 43.1);
    valor(b, "RAZAO_SOCIAL_FORNECEDOR", {26.7, 43.1, 120, 4.5});
    rotulo(b, "L_Local", "LOCAL:", 49.7);
    valor(b, "CIDADE_UF_FORNECEDOR", {26.7, 49.7, 100, 4.5});
    rotulo(b, "L_Data", "DATA:", 49.7, 159.5);
    // DATA is the query's SYSDATE, so the page shows the day of the printing and not a date stored
    // with the order.
    valor(b, "DATA", {161.1, 49.7, 33, 4.5}, QStringLiteral("dd/mm/yyyy"));
    rotulo(b, "L_Placas", "PLACAS:", 58.2);
    valor(b, "NUMERO_PLACA", {26.7, 58.2, 100, 4.5});
    rotulo(b, "L_Motorista", "MOTORISTA:", 65.1);
    valor(b, "NOME_MOTORISTA", {26.7, 65.1, 105, 4.5});
    rotulo(b, "L_Cpf", "CPF:", 65.1, 159.5);
    valor(b, "CPF_MOTORISTA", {161.1, 65.1, 33, 4.5});
    rotulo(b, "L_Quantidade", "QUANTIDADE:", 72.0);
    // This is text and takes no number format: the query gives "COMPLETAR O TANQUE" when the order
    // asks for a full tank, and otherwise the amount with its unit, as in "200 LITROS".
    valor(b, "QUANTIDADE", {26.7, 72.0, 120, 4.5});
    rotulo(b, "L_Combustivel", "COMBUSTÍVEL:", 79.4);
    valor(b, "DESCRICAO_COMBUSTIVEL", {26.7, 79.4, 120, 4.5});
    // The one label with no value beside it: nothing is placed between it and the signature lines
    // at 121.2, so that space prints blank.
    rotulo(b, "L_Observacao", "Observação:", 90.2);

    linha(b, "AssinaturaMotorista", {2.6, 121.2, 90.8, 0});
    linha(b, "AssinaturaEmitente", {103.5, 121.2, 86.2, 0});
    const struct {
        const char* campo;
        double left, top, width;
    } assinaturas[] = {{"DESC_NOME_MOTORISTA", 2.6, 123.3, 90.8}, {"DESC_CPF_MOTORISTA", 2.6, 127.3, 90.8},
                       {"RAZAO_SOCIAL_EMITENTE", 103.5, 123.3, 86.2}, {"NOME_GERENTE", 103.5, 127.3, 86.2}};
    for (const auto& a : assinaturas) {
        // The "_Assinatura" suffix keeps the element names apart, because RAZAO_SOCIAL_EMITENTE
        // already stands in the header under its own name. The data field itself is passed without
        // the suffix.
        rp::Element& e = b.add(rp::Element::dataText(QLatin1String(a.campo) + QStringLiteral("_Assinatura"), QLatin1String(a.campo),
                                                     {a.left, a.top, a.width, 3.8}));
        e.font = fonte(8, true);
        e.align = rp::Align::Center;
    }

    // The cut between two orders: after the first, third, fifth ... order (PAG_PAR_IMPAR 1).
    rp::Element& divisoria = b.add(rp::Element::line(QStringLiteral("Divisoria"), {0, 133.9, largura, 0}));
    // The handler set below keeps a reference to this element after the function returns, so it
    // must stay in the band for as long as the report can run. A printCount of 0 gives 1 % 2 = 1
    // and shows the line, 1 gives 0 and hides it, 2 shows it again.
    divisoria.dashed = true;
    b.beforePrint = [&divisoria](rp::Band& banda) { divisoria.visible = (banda.printCount() + 1) % 2 == 1; };
}

} // namespace

// Copies the ticked CT-e to key 5, reads their orders through that key and sends one report either
// to the printer or to the preview. Finding no order ends in a warning before the window's buttons
// are touched.
void PaginaCTe::previewAbastecimentoViagem(bool p_imprimir)
{
    // The selection is stored before the orders are read: a selection that fails stops here,
    // rather than printing whatever key 5 held before.
    LimpaClausulaIn(5);
    db::Query& sel = selecionarCTe();
    for (sel.first(); !sel.eof(); sel.next())
        InsereClausulaIn(5, sel.fieldByName(QStringLiteral("ID_CTE")).asFloat());

    // Opened only after the loop has filled key 5, because the statement reads KORVA.CLAUSULA_IN
    // when it runs; opened earlier it would find the key still empty.
    db::Query ordens(kSqlViagemAbastecimento);
    ordens.open();
    if (ordens.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Não foi Encontrado Dados para a Impressão!"));
        return;
    }
    // The company's logo, read the first time the orders print in this window.
    if (!m->logoAbastecimentoLido) {
        // Raised before the attempt, so a logo that fails to load is not tried again at the next
        // printing; the empty image set in the handler then stays for the life of the window.
        m->logoAbastecimentoLido = true;
        try {
            m->logoAbastecimento = LogotipoEmpresa();
        } catch (const std::exception&) {
            m->logoAbastecimento = QImage();
        }
    }
    // The query, the pipeline and the report are locals in this order because each one uses the
    // one before; C++ destroys them in reverse, so the report goes first.
    rp::DatasetPipeline pipeline(ordens);
    rp::Report r;
    montaOrdemAbastecimento(r, &pipeline, m->logoAbastecimento);
    if (p_imprimir) {
        // When this hook is set it receives the report instead of the printer. Printing returns
        // here and leaves the buttons as they are, since only the preview disables them.
        if (imprimeAbastecimentoNaImpressora)
            imprimeAbastecimentoNaImpressora(r);
        else
            rp::print(r.run(), rp::PrintOptions{});
        return;
    }
    // The destructor enables the buttons again however the function is left, an exception
    // included. It is declared before they are disabled, and before the preview form, so it runs
    // after that form is gone.
    struct Reabilita {
        TF_eDoc* j;
        ~Reabilita() { j->habilitaBotoesNFe(true, false); }
    } reabilita{&g()};
    g().habilitaBotoesNFe(false, false);
    if (previewAbastecimento) {
        previewAbastecimento(r);
        return;
    }
    TF_Preview preview(&g());
    preview.Execute(r);
}

} // namespace edoc
