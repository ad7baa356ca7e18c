/*
 * Prints payment receipts for the payable titles of the invoice open in the editor, one receipt
 * for each row of a single query. A click on the button or the menu item runs btnProtocoloClick,
 * which binds the invoice number, warns and stops when no title is found, and otherwise passes the
 * open query through a pipeline to MontaProtocolo. That function lays out one detail band,
 * repeated for each row, and the preview shows the result. The column aliases in SqlProtocolo are
 * the field names the layout reads, so a renamed alias must be changed in both. Query and pipeline
 * must stay alive for as long as the report is used.
 */
#include "incoming_invoice/documentos/NotaEntradaProtocolo.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "incoming_invoice/AbasNotaEntrada.h"

#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "shell/C_Comum.h"
#include "shell/U_Preview.h"

#include <QSignalBlocker>

using namespace platform;
namespace ui = platform::ui;
namespace rpt = platform::report;

namespace nota_entrada {

// Collects titles in two ways: those that carry the invoice number themselves and have no row in
// vencimentos_nota, and those that vencimentos_nota links to the invoice. The link wins: a title
// that carries invoice 10 but is linked to 11 prints for 11 only. UNION also drops a title linked
// twice. The payee (FAV) is the title's CODIGO_FAVORECIDO, or its supplier when that is null, and
// BANCO_FAV stays null for bank 0 or none. NVL on ORIGEM keeps titles without an origin, which a
// plain comparison with 'A' would lose.
QString SqlProtocolo()
{
    return QStringLiteral(R"(SELECT T.SEQUENCIAL_TITULO_PAGAR CHAVE, T.CODIGO_ESPECIE, T.TITULO, T.DATA_VENCIMENTO, T.DATA_EMISSAO,
       T.CODIGO_EMPRESA, T.CODIGO_EMPRESA_LOCAL, T.CODIGO_BANCO, T.NUMERO_TITULO_BANCO,
       korva.formata_cnpj(F.CGC) CNPJ_FORNECEDOR,
       F.CODIGO_FORNECEDOR || ' - ' || F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR, F.NOME_FANTASIA FANTASIA_FORNECEDOR,
       F.ENDERECO || ', ' || F.NUMERO ENDERECO_FORNECEDOR1,
       'CEP ' || F.CEP || ' - ' || F.BAIRRO || ' - ' || F.CIDADE || ' - ' || F.ESTADO ENDERECO_FORNECEDOR2,
       N.ESPECIE, N.NOTA_ENTRADA, N.DATA_ENTRADA DATA_ENTRADA_NOTA,
       C.SEQUENCIAL_CATEGORIA_ENTRADA || ' - ' || C.NOME_CATEGORIA CATEGORIA_NOTA,
       T.VALOR_TITULO, N.VALOR_TOTAL VALOR_NOTA, T.OBSERVACAO, FAV.NOME_VENDEDOR NOME_VENDEDOR_FAV,
       CASE WHEN NVL(FAV.CODIGO_BANCO, 0) <> 0 THEN FAV.CODIGO_BANCO || ' - ' || B.NOME END BANCO_FAV,
       FAV.CODIGO_AGENCIA CODIGO_AGENCIA_FAV, FAV.DIGITO_AGENCIA DIGITO_AGENCIA_FAV,
       FAV.CONTA_CORRENTE_FORNECEDOR CONTA_CORRENTE_FORNECEDOR_FAV, FAV.DIGITO_CONTA_CORRENTE DIGITO_CONTA_CORRENTE_FAV
  FROM (SELECT V.* FROM korva_fin.v_titulo_pagar V
         WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
           AND NOT EXISTS (SELECT 1 FROM korva_mat.vencimentos_nota VN WHERE VN.SEQUENCIAL_TITULO_PAGAR = V.SEQUENCIAL_TITULO_PAGAR)
        UNION
        SELECT V.* FROM korva_fin.v_titulo_pagar V
          JOIN korva_mat.vencimentos_nota VN ON VN.SEQUENCIAL_TITULO_PAGAR = V.SEQUENCIAL_TITULO_PAGAR
         WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA) T
  JOIN korva_mat.nota_entrada N ON N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
  LEFT JOIN korva_mat.categoria_nota_entrada C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA
  LEFT JOIN korva_mat.fornecedor F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR
  LEFT JOIN korva_mat.fornecedor FAV ON FAV.CODIGO_FORNECEDOR = NVL(T.CODIGO_FAVORECIDO, T.CODIGO_FORNECEDOR)
  LEFT JOIN korva_fin.banco B ON B.CODIGO_BANCO = FAV.CODIGO_BANCO
 WHERE NVL(T.ORIGEM, ' ') <> 'A'
 ORDER BY T.DATA_VENCIMENTO, T.SEQUENCIAL_TITULO_PAGAR)");
}

// Builds the layout without reading a row. The report keeps a reference to the pipeline, also
// inside beforePrint, so the caller must keep ppBDEProtocolo alive until printing is over.
rpt::Report MontaProtocolo(rpt::DatasetPipeline& ppBDEProtocolo, int PaisEmpresa)
{
    rpt::Report r;
    r.name = QStringLiteral("Protocolo de Pagamento");
    r.page = rpt::PageSetup::a4();
    // Margins of 6.35 mm leave 197.3 by 284.3 mm of an A4 sheet, which is why the frame and the
    // cut line are 197 wide.
    r.page.setMargins(6.35);
    r.onEmpty = rpt::OnEmpty::NoPages;
    r.setPipeline(QStringLiteral("Q_Protocolo"), &ppBDEProtocolo);
    // Must be the same name as the one registered with setPipeline, since the band finds its rows
    // through it.
    r.data.pipeline = QStringLiteral("Q_Protocolo");
    rpt::Band& d = r.data.detail;
    d.name = QStringLiteral("ppDetailBand1");
    // Three bands take 3 x 94.742 = 284.226 mm, just under the 284.3 mm available. A higher band
    // would leave room for only two receipts on a page.
    d.height = 94.742;

    const rpt::Font grande{QStringLiteral("Arial"), 11, true};
    const rpt::Font negrito{QStringLiteral("Arial"), 8, true};
    // Adds a caption 4.5 mm high and returns the element itself, so a caller can go on to set its
    // font or alignment. The text is read as UTF-8 because captions have accents, while the names
    // are plain ASCII.
    auto rotulo = [&](const char* nome, const char* texto, double x, double y, double w) -> rpt::Element& {
        return d.add(rpt::Element::label(QString::fromLatin1(nome), QString::fromUtf8(texto), {x, y, w, 4.5}));
    };
    // The same for a field of the current row: nome is what beforePrint and findElement search
    // for, campo is the column alias, and an empty formato sets no display format.
    auto valor = [&](const char* nome, const char* campo, double x, double y, double w, const QString& formato = {}) -> rpt::Element& {
        return d.add(rpt::Element::dataText(QString::fromLatin1(nome), QString::fromLatin1(campo), {x, y, w, 4.5}, formato));
    };
    // The frame ends at 1 + 88 = 89 mm, above the cut line at 92.
    d.add(rpt::Element::rect(QStringLiteral("Moldura"), {0, 1, 197, 88}));
    // line 1: title and the boxes of key, species and number, due date
    rotulo("lbTitulo", "Protocolo de Pagamento", 2, 3, 60).font = grande;
    // Each box holds its label and its value side by side: the due date in 11 pt bold
    // needs about 24 mm after its label.
    d.add(rpt::Element::rect(QStringLiteral("CaixaChave"), {66, 2, 38, 7}));
    rotulo("lbChave", "Chave:", 67, 3, 11);
    valor("CHAVE", "CHAVE", 79, 3, 24);
    d.add(rpt::Element::rect(QStringLiteral("CaixaTitulo"), {106, 2, 40, 7}));
    valor("CODIGO_ESPECIE", "CODIGO_ESPECIE", 107, 3, 11).font = negrito;
    valor("TITULO", "TITULO", 119, 3, 26).font = negrito;
    d.add(rpt::Element::rect(QStringLiteral("CaixaVencimento"), {148, 2, 48, 7}));
    rotulo("lbVencimento", "Vencimento:", 149, 3, 17);
    valor("DATA_VENCIMENTO", "DATA_VENCIMENTO", 167, 3, 28).font = grande;
    // lines 2 to 10, left and right parts
    const double y0 = 11, p = 5.2;
    rotulo("lbCnpj", "CNPJ:", 2, y0, 16);
    valor("CNPJ_FORNECEDOR", "CNPJ_FORNECEDOR", 18, y0, 60);
    rotulo("lbEmissao", "Emissão:", 130, y0, 22);
    valor("DATA_EMISSAO", "DATA_EMISSAO", 152, y0, 40);
    rotulo("lbFornecedor", "Fornecedor:", 2, y0 + p, 16);
    valor("RAZAO_SOCIAL_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR", 18, y0 + p, 108);
    rotulo("lbEmpresa", "Empresa:", 130, y0 + p, 22);
    valor("CODIGO_EMPRESA", "CODIGO_EMPRESA", 152, y0 + p, 40);
    valor("FANTASIA_FORNECEDOR", "FANTASIA_FORNECEDOR", 18, y0 + 2 * p, 108);
    rotulo("lbEmpresaLocal", "Empresa Local", 130, y0 + 2 * p, 22);
    valor("CODIGO_EMPRESA_LOCAL", "CODIGO_EMPRESA_LOCAL", 152, y0 + 2 * p, 40);
    valor("ENDERECO_FORNECEDOR1", "ENDERECO_FORNECEDOR1", 18, y0 + 3 * p, 108);
    rotulo("lbBanco", "Banco:", 130, y0 + 3 * p, 22);
    valor("CODIGO_BANCO", "CODIGO_BANCO", 152, y0 + 3 * p, 40);
    valor("ENDERECO_FORNECEDOR2", "ENDERECO_FORNECEDOR2", 18, y0 + 4 * p, 108);
    rotulo("lbNumeroBoleto", "Número Boleto:", 130, y0 + 4 * p, 22);
    valor("NUMERO_TITULO_BANCO", "NUMERO_TITULO_BANCO", 152, y0 + 4 * p, 40);
    rotulo("lbNotaEntrada", "Nota Entrada:", 2, y0 + 5 * p, 20);
    valor("ESPECIE", "ESPECIE", 22, y0 + 5 * p, 12);
    valor("NOTA_ENTRADA", "NOTA_ENTRADA", 34, y0 + 5 * p, 40);
    rotulo("lbDataEntrada", "Data Entrada:", 2, y0 + 6 * p, 20);
    valor("DATA_ENTRADA_NOTA", "DATA_ENTRADA_NOTA", 22, y0 + 6 * p, 40);
    // Starts 1 mm above its text line and is 7 high, from 41.2 to 48.2 mm, so that it encloses the
    // amount printed at 42.2.
    d.add(rpt::Element::rect(QStringLiteral("CaixaValor"), {150, y0 + 6 * p - 1, 46, 7}));
    // The second part of the format serves negative amounts, which print in parentheses and
    // without a minus sign.
    rpt::Element& valorTitulo = valor("VALOR_TITULO", "VALOR_TITULO", 151, y0 + 6 * p, 44, QStringLiteral("#,0.00;(#,0.00)"));
    valorTitulo.font = grande;
    valorTitulo.align = rpt::Align::Right;
    rotulo("lbCategoria", "Categoria:", 2, y0 + 7 * p, 20);
    valor("CATEGORIA_NOTA", "CATEGORIA_NOTA", 22, y0 + 7 * p, 104);
    rotulo("lbValorNota", "Valor Nota:", 2, y0 + 8 * p, 20);
    valor("VALOR_NOTA", "VALOR_NOTA", 22, y0 + 8 * p, 40, QStringLiteral("#,0.00;(#,0.00)"));
    // line 11: observations; salesperson and the payee's bank
    const double y11 = y0 + 9 * p + 1;
    // y11 is 11 + 46.8 + 1 = 58.8, so the box ends at 74.8 mm, clear of the signature lines at 80.
    d.add(rpt::Element::rect(QStringLiteral("CaixaObservacoes"), {2, y11, 110, 16}));
    rotulo("lbObservacoes", "Observações", 3, y11 + 0.5, 30).font.italic = true;
    // A memo, unlike the one-line fields, can hold text of several lines; its 10 mm of height end
    // inside the box.
    rpt::Element& obs = d.add(rpt::Element::memo(QStringLiteral("OBSERVACAO"), QStringLiteral("OBSERVACAO"), {3, y11 + 5, 108, 10}));
    obs.font.pointSize = 7;
    rotulo("lbVendedor", "Vendedor:", 116, y11, 16);
    valor("NOME_VENDEDOR_FAV", "NOME_VENDEDOR_FAV", 132, y11, 64);
    rotulo("lbBancoFav", "Banco:", 116, y11 + p, 16);
    valor("BANCO_FAV", "BANCO_FAV", 132, y11 + p, 64);
    rotulo("lbAgencia", "Agência:", 116, y11 + 2 * p, 16);
    valor("CODIGO_AGENCIA_FAV", "CODIGO_AGENCIA_FAV", 132, y11 + 2 * p, 24);
    rotulo("lbDigitoAgencia", "Dígito:", 158, y11 + 2 * p, 12);
    valor("DIGITO_AGENCIA_FAV", "DIGITO_AGENCIA_FAV", 170, y11 + 2 * p, 20);
    // The last bank line starts at 58.8 + 15.6 = 74.4 and ends at 78.9 mm, so one more line here
    // would run into the signatures.
    rotulo("lbConta", "Conta:", 116, y11 + 3 * p, 16);
    valor("CONTA_CORRENTE_FORNECEDOR_FAV", "CONTA_CORRENTE_FORNECEDOR_FAV", 132, y11 + 3 * p, 24);
    rotulo("lbDigitoConta", "Dígito:", 158, y11 + 3 * p, 12);
    valor("DIGITO_CONTA_CORRENTE_FAV", "DIGITO_CONTA_CORRENTE_FAV", 170, y11 + 3 * p, 20);
    // line 12: the three signatures
    const double y12 = 80;
    // The first text of each pair goes into element names and stays ASCII; the second is printed
    // and may have accents.
    const char* const assinaturas[][2] = {{"Recepcao", "Recepção"}, {"Conferencia", "Conferência"}, {"Autorizacao", "Autorização"}};
    for (int i = 0; i < 3; ++i) {
        // The lines start at 6, 70 and 134 mm and are 56 long, so the last one ends at 190, inside
        // the frame.
        const double x = 6 + i * 64;
        d.add(rpt::Element::line(QStringLiteral("Assinatura") + QString::fromLatin1(assinaturas[i][0]), {x, y12, 56, 0}));
        rpt::Element& l = rotulo(assinaturas[i][0], assinaturas[i][1], x, y12 + 1, 56);
        l.align = rpt::Align::Center;
    }
    // line 13: the cut line between receipts
    d.add(rpt::Element::line(QStringLiteral("Corte"), {0, 92, 197, 0})).dashed = true;

    // Before each receipt: no cut line under the third receipt of a page; the salesperson
    // and the payee's bank only when the payee has them.
    d.beforePrint = [&ppBDEProtocolo](rpt::Band& b) {
        // Read at print time, when the dataset stands on the row of the receipt about to be
        // printed.
        db::Dataset& q = ppBDEProtocolo.dataset();
        // Sets visibility both ways. The same elements serve all receipts, so one hidden for a
        // payee without a bank must be shown again for the next payee that has one.
        auto mostra = [&b](std::initializer_list<const char*> nomes, bool visivel) {
            for (const auto& e : b.elements())
                for (const char* n : nomes)
                    if (e->name == QLatin1String(n)) e->visible = visivel;
        };
        // The count is of receipts already printed on the page, so it is 0, 1 and 2 for the three
        // that fit.
        mostra({"Corte"}, b.printCountOnPage() != 2);
        mostra({"lbVendedor", "NOME_VENDEDOR_FAV"}, !q.fieldByName(QStringLiteral("NOME_VENDEDOR_FAV")).asString().trimmed().isEmpty());
        // BANCO_FAV decides for the whole bank block: without a bank, branch and account stay
        // hidden even if the payee has them filled in.
        mostra({"lbBancoFav", "BANCO_FAV", "lbAgencia", "CODIGO_AGENCIA_FAV", "lbDigitoAgencia", "DIGITO_AGENCIA_FAV", "lbConta",
                "CONTA_CORRENTE_FORNECEDOR_FAV", "lbDigitoConta", "DIGITO_CONTA_CORRENTE_FAV"},
               !q.fieldByName(QStringLiteral("BANCO_FAV")).asString().trimmed().isEmpty());
    };
    if (PaisEmpresa == 5860) {
        // The elements are found by the names given to valor above and used without a null test,
        // so renaming one there requires the same change here.
        r.findElement(QStringLiteral("NOTA_ENTRADA"))->displayFormat = QStringLiteral("000-###-#######;0;_");
        r.findElement(QStringLiteral("TITULO"))->displayFormat = QStringLiteral("000-###-#######-#;0;");
    }
    // Other countries print the title number as stored: the one-position mask "#;0;" would
    // keep only its first character.
    return r;
}

} // namespace nota_entrada

void AbaProtocolo::Registra() { RegistraAbaUmaVez<AbaProtocolo>(); }

AbaProtocolo* AbaProtocolo::DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e) { return AbasPorEditor<AbaProtocolo>::Do(e); }

// The button and the menu item must already exist in the editor, since b_protocolo is used at
// once. Both lead to the same handler.
AbaProtocolo::AbaProtocolo(TF_Nota_Entrada_Detalhe_Novo& e) : m_e(e)
{
    AbasPorEditor<AbaProtocolo>::Entra(e, this);
    Q_Protocolo.setSql(nota_entrada::SqlProtocolo());
    e.component<platform::ui::SpeedButton>("b_protocolo")->setToolTip(QStringLiteral("Imprime Protocolo de Pagamento"));
    AoClicar(e.component<platform::ui::SpeedButton>("b_protocolo"), &e, [this] { btnProtocoloClick(); });
    AoClicar(e.component<platform::ui::MenuItem>("Protocolo1"), &e, [this] { btnProtocoloClick(); });
}

AbaProtocolo::~AbaProtocolo()
{
    // Ends the registry entry made in the constructor, so that DoEditor does not return a
    // destroyed tab.
    AbasPorEditor<AbaProtocolo>::Sai(m_e);
}

// Prints what the database holds for the invoice number in the header; nothing is saved here
// first. Without a header there is no number to print for, and the click does nothing.
void AbaProtocolo::btnProtocoloClick()
{
    db::Dataset* h = m_e.Cabecalho();
    if (!h) return;
    Q_Protocolo.close();
    Q_Protocolo.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(h->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat());
    Q_Protocolo.open();
    // Runs to the last row and back, which leaves the cursor on the first row for the report.
    Q_Protocolo.last();
    Q_Protocolo.first();
    // Closes the query on every way out from here: the warning, an exception or the normal end. It
    // is declared before the pipeline and the report, and locals are destroyed in reverse order,
    // so the query is closed only after both are gone.
    struct Fecha {
        db::Query& q;
        ~Fecha() { q.close(); }
    } fecha{Q_Protocolo};
    if (Q_Protocolo.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Não existe Protocolo a ser impresso!"));
        return;
    }
    db::Query config(QStringLiteral("SELECT CODIGO_PAIS_EMPRESA FROM korva.config_korva"));
    config.open();
    // Without a configuration row the country is 0, and the numbers print without the special
    // masks.
    const int pais = config.isEmpty() ? 0 : int(config.fieldByName(QStringLiteral("CODIGO_PAIS_EMPRESA")).asInteger());
    rpt::DatasetPipeline ppBDEProtocolo(Q_Protocolo);
    rpt::Report ppProtocolo = nota_entrada::MontaProtocolo(ppBDEProtocolo, pais);
    auto preview = std::make_unique<TF_Preview>(&m_e);
    // Pipeline and report are locals of this method, so the preview must be finished with them
    // when Execute returns.
    preview->Execute(ppProtocolo);
}
