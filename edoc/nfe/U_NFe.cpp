/*
 * Runs the generation of the NF-e text file behind a small progress window and prints the
 * conference copy of the notes. The report is built once, with the window, as a tree of bands
 * whose events reopen the queries: the main one before each print, the instalments and items for
 * each NF-e. gerarNFe drives the rest in order: generator, messages, list of notes not generated,
 * conference preview, offer to transmit. The main query finds its notes through the ids under key
 * 2, so that key must stay filled until the preview is over and is cleared as the last step.
 */
#include "edoc/nfe/U_NFe.h"

#include "edoc/NFeTexto.h"
#include "edoc/nfe/U_NFe_Msg.h"

#include "shell/U_KORVA.h"
#include "shell/U_Preview.h"

#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/report/DatasetPipeline.h"
#include "platform/report/Report.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QVBoxLayout>

namespace db = platform::db;
namespace rp = platform::report;
namespace ui = platform::ui;

// The shared window, when there is one. gerarNFe shows and hides this instance in preference to
// its own, and the destructor resets the pointer.
TF_NFe* F_NFe = nullptr;

namespace {

// Does the conversions the printed form needs, so that the layout only places fields.
// TIPO_DOCUMENTO 0 becomes 2, matching the caption "Entrada: 2", and any other value becomes 1;
// MODALIDADE_FRETE 0 and 1 become 1 and 2 in the same way. The order by ID_NOTA_FISCAL has to
// stay, because the report starts a new group when that field changes.
const QString kSqlRelatorio = QStringLiteral(
    "SELECT V.*, CASE WHEN V.TIPO_DOCUMENTO = 0 THEN 2 ELSE 1 END TIPO_NOTA, LPAD(V.ID_NOTA_FISCAL, 8, '0') NOTA_SAIDA,"
    " 'FONE: ' || V.FONE_EMIT FONE_EMITENTE, KORVA.FORMATA_CNPJ(V.CNPJ_EMIT) CNPJ_EMITENTE,"
    " KORVA.FORMATA_CNPJ(V.CNPJ_DEST) CNPJ_CPF_DESTINATARIO,"
    " V.CEP_EMIT || ' ' || V.MUNICIPIO_EMIT || ' ' || V.UF_EMIT ENDERECO_MUNICIPIO,"
    " V.ENDERECO_EMIT || ', ' || V.NUMERO_EMIT || '  ' || V.BAIRRO_EMIT ENDERECO_REMETENTE,"
    " V.ENDERECO_DEST || ',' || V.NUMERO_DEST ENDERECO_DESTINATARIO, KORVA.FORMATA_CNPJ(V.CNPJ_TRANS) CPF_CNPJ_TRANSPORTADORA,"
    " TO_CHAR(SYSDATE, 'HH24:MI') HORA_SAIDA,"
    " CASE V.FORMA_PAGAMENTO WHEN 0 THEN 'PAGAMENTO A VISTA' WHEN 1 THEN 'PAGAMENTO A PRAZO' ELSE 'OUTROS' END DESCRICAO_FATURAMENTO,"
    " CASE WHEN V.MODALIDADE_FRETE = 0 THEN 1 WHEN V.MODALIDADE_FRETE = 1 THEN 2 ELSE V.MODALIDADE_FRETE END MODALIDADE_FRETES"
    " FROM korva_nfe.vw_nfe_conferencia V WHERE V.ID_NOTA IN (SELECT NUMERO FROM korva.clausula_in WHERE CHAVE = 2)"
    " ORDER BY V.ID_NOTA_FISCAL");
// The alias VALOR_UNITARIO_NUMERICO is the field name the unit price column of itensConferencia
// asks for. The :nota parameter here and in the instalments query is filled by reabreDetalhe.
const QString kSqlItens = QStringLiteral(
    "SELECT I.*, I.VALOR_UNITARIO_NUMERO VALOR_UNITARIO_NUMERICO FROM korva_nfe.vw_item_nfe2 I WHERE I.ID_NOTA_FISCAL = :nota"
    " ORDER BY I.NUMERO_ITEM");
// The instalments of one NF-e (korva_nfe.vw_fatura2 holds the invoice, not its instalments).
const QString kSqlFatura = QStringLiteral(
    "SELECT D.NUMERO NDUP, D.DATA_VENCIMENTO, D.VALOR VDUP FROM korva_nfe.duplicata D WHERE D.ID_NOTA_FISCAL = :nota"
    " ORDER BY D.DATA_VENCIMENTO, D.NUMERO");

} // namespace

// The declaration order matters: the pipelines are built on the queries and the report keeps
// pointers to the pipelines, so each must be created after, and destroyed before, what it refers
// to. The report's events also capture this object's address, so it must not be copied or moved.
struct TF_NFe::Private {
    ui::Label* lblBuscandoNFs = nullptr;
    ui::Label* lblMontandoNFe = nullptr;
    ui::Label* lblGravandoNFe = nullptr;
    ui::ProgressBar* GaugeProgressao = nullptr;

    db::Query Q_Relatorio{kSqlRelatorio};
    db::Query Q_RelatorioItens{kSqlItens};
    db::Query Q_RelatorioFatura{kSqlFatura};
    rp::DatasetPipeline ppRelatorio{Q_Relatorio};
    rp::DatasetPipeline ppItens{Q_RelatorioItens};
    rp::DatasetPipeline ppFatura{Q_RelatorioFatura};
    rp::Report Relatorio;
    int imagemCarregada = 0;   // the logo's tag
    // Rows of the main query at its last count. The report's beforePrint sets it,
    // mostrarConferencia sets it again after the preview, and gerarNFe uses it to decide whether
    // to offer the transmission.
    int linhas = 0;

    static void negrito(ui::Label* l, bool on)
    {
        QFont f = l->font();
        f.setBold(on);
        l->setFont(f);
    }
    // The generator keeps the thread busy, so without this call the labels and the bar would not
    // repaint until it returned.
    void repinta() { QCoreApplication::processEvents(); }
    void montaRelatorio();
    // Binds a detail query to the NF-e on which Q_Relatorio stands, so it may only run while the
    // main query is open and on the right row. The close comes first because the new parameter
    // value takes effect on the next open.
    void reabreDetalhe(db::Query& q)
    {
        q.close();
        q.paramByName(QStringLiteral("nota")).setAsFloat(Q_Relatorio.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat());
        q.open();
    }
};

namespace {

// A framed box: its caption in small letters over the field's text.
void caixaNFe(rp::Band& b, const QString& nome, const QString& titulo, const QString& campo, QRectF mm, const QString& formato = {})
{
    // The box and caption take suffixed names while the text keeps the bare one. For a box at {0,
    // 4, 120, 7} the caption lies at 0.8, 4.3 and the text at 0.8, 7, both 118.4 wide; the text
    // ends at 10.5, inside the box edge at 11.
    b.add(rp::Element::rect(nome + QStringLiteral("_Caixa"), mm));
    b.add(rp::Element::label(nome + QStringLiteral("_Titulo"), titulo, {mm.x() + 0.8, mm.y() + 0.3, mm.width() - 1.6, 2.5})).font.pointSize = 5;
    b.add(rp::Element::dataText(nome, campo, {mm.x() + 0.8, mm.y() + 3, mm.width() - 1.6, 3.5}, formato)).font.pointSize = 7;
}

// The page header: the issuer's logo, name and address, the direction, number and series.
void cabecalhoPaginaConferencia(rp::Band& cab)
{
    cab.height = 34;
    // Added without an image. mostrarConferencia looks this element up by name and fills it, so
    // the two names must change together.
    cab.add(rp::Element::picture(QStringLiteral("ppImage2"), {0, 2, 30, 22}));
    cab.add(rp::Element::dataText(QStringLiteral("FANTASIA_EMIT"), QStringLiteral("FANTASIA_EMIT"), {32, 2, 110, 6})).font = {QStringLiteral("Arial"), 12, true};
    cab.add(rp::Element::dataText(QStringLiteral("ENDERECO_REMETENTE"), QStringLiteral("ENDERECO_REMETENTE"), {32, 9, 110, 5})).font.pointSize = 10;
    cab.add(rp::Element::dataText(QStringLiteral("MUNICIPIO_EMIT"), QStringLiteral("ENDERECO_MUNICIPIO"), {32, 14, 110, 5})).font.pointSize = 10;
    cab.add(rp::Element::dataText(QStringLiteral("FONE_EMITENTE"), QStringLiteral("FONE_EMITENTE"), {32, 19, 110, 5})).font.pointSize = 10;
    // The lookup goes by element name, not by field: MUNICIPIO_EMIT is the element that prints
    // ENDERECO_MUNICIPIO. The result is used unchecked, so each name in this list must exist in
    // the band.
    for (const char* nome : {"FANTASIA_EMIT", "ENDERECO_REMETENTE", "MUNICIPIO_EMIT", "FONE_EMITENTE"})
        cab.find(QString::fromLatin1(nome))->align = rp::Align::Center;
    cab.add(rp::Element::label(QStringLiteral("L_Saida"), QStringLiteral("Saída: 1"), {146, 2, 25, 4}));
    cab.add(rp::Element::label(QStringLiteral("L_Entrada"), QStringLiteral("Entrada: 2"), {146, 7, 25, 4}));
    cab.add(rp::Element::dataText(QStringLiteral("TIPO_NOTA"), QStringLiteral("TIPO_NOTA"), {172, 4, 8, 5}));
    cab.add(rp::Element::label(QStringLiteral("L_No"), QStringLiteral("No."), {146, 14, 8, 4}));
    cab.add(rp::Element::dataText(QStringLiteral("NUMERO_DOCUMENTO"), QStringLiteral("NUMERO_DOCUMENTO"), {155, 14, 40, 4}));
    cab.add(rp::Element::label(QStringLiteral("L_Serie"), QStringLiteral("Série:"), {146, 19, 10, 4}));
    cab.add(rp::Element::dataText(QStringLiteral("SERIE"), QStringLiteral("SERIE"), {157, 19, 20, 4}));
}

// The recipient or sender.
void destinatarioConferencia(rp::Band& gh)
{
    gh.add(rp::Element::label(QStringLiteral("L_Dest"), QStringLiteral("Destinatário/Remetente"), {0, 0, 80, 4})).font.bold = true;
    // Positions count from the top of the group header, which this block shares with the taxes and
    // the carrier. The rows of boxes start at 4, 11 and 18, each 7 high, and reach 197 across.
    caixaNFe(gh, QStringLiteral("NOME_DEST"), QStringLiteral("NOME/RAZÂO SOCIAL"), QStringLiteral("NOME_DEST"), {0, 4, 120, 7});
    caixaNFe(gh, QStringLiteral("CNPJ_CPF_DESTINATARIO"), QStringLiteral("CNPJ/CPF"), QStringLiteral("CNPJ_CPF_DESTINATARIO"), {120, 4, 45, 7});
    caixaNFe(gh, QStringLiteral("DATA_EMISSAO_NOTA"), QStringLiteral("DATA DA EMISSÂO"), QStringLiteral("DATA_EMISSAO_NOTA"), {165, 4, 32, 7}, QStringLiteral("dd/mm/yyyy"));
    caixaNFe(gh, QStringLiteral("ENDERECO_DESTINATARIO"), QStringLiteral("ENDEREÇO"), QStringLiteral("ENDERECO_DESTINATARIO"), {0, 11, 90, 7});
    caixaNFe(gh, QStringLiteral("BAIRRO_DEST"), QStringLiteral("BAIRRO/ DISTRITO"), QStringLiteral("BAIRRO_DEST"), {90, 11, 45, 7});
    caixaNFe(gh, QStringLiteral("CEP_DEST"), QStringLiteral("CEP"), QStringLiteral("CEP_DEST"), {135, 11, 30, 7});
    caixaNFe(gh, QStringLiteral("DATA_SAIDA_ENTRADA_NOTA"), QStringLiteral("DATA DE SAÍDA/ENTRADA"), QStringLiteral("DATA_SAIDA_ENTRADA_NOTA"), {165, 11, 32, 7}, QStringLiteral("dd/mm/yyyy"));
    caixaNFe(gh, QStringLiteral("MUNICIPIO_DEST"), QStringLiteral("MINICIPIO"), QStringLiteral("MUNICIPIO_DEST"), {0, 18, 70, 7});
    caixaNFe(gh, QStringLiteral("TELEFONE_DEST"), QStringLiteral("FONE/FAX"), QStringLiteral("TELEFONE_DEST"), {70, 18, 35, 7});
    caixaNFe(gh, QStringLiteral("UF_DEST"), QStringLiteral("UF"), QStringLiteral("UF_DEST"), {105, 18, 12, 7});
    caixaNFe(gh, QStringLiteral("INSCRICAO_ESTADUAL_DEST"), QStringLiteral("INSCRIÇÃO ESTADUAL"), QStringLiteral("INSCRICAO_ESTADUAL_DEST"), {117, 18, 48, 7});
    caixaNFe(gh, QStringLiteral("HORA_SAIDA"), QStringLiteral("HORA DE SAÍDA"), QStringLiteral("HORA_SAIDA"), {165, 18, 32, 7});
    gh.add(rp::Element::dataText(QStringLiteral("DESCRICAO_FATURAMENTO"), QStringLiteral("DESCRICAO_FATURAMENTO"), {0, 26, 60, 4})).font.pointSize = 7;
    // Sits one row lower, from 25 to 32, which leaves the tax title free to start at 33.
    caixaNFe(gh, QStringLiteral("IEST"), QStringLiteral("INSCRIÇÃO ESTADUAL DO SUBST. TRIBUTÁRIO"), QStringLiteral("IEST"), {117, 25, 80, 7});
}

// The tax calculation: ICMS, substitution, products, freight, insurance, discount, other
// expenses, IPI and the total, six boxes a line.
void impostosConferencia(rp::Band& gh)
{
    gh.add(rp::Element::label(QStringLiteral("L_Imposto"), QStringLiteral("Cálculo do Imposto"), {0, 33, 80, 4})).font.bold = true;
    // Each row holds the element name, the caption and the field, in printing order.
    const char* const impostos[][3] = {
        {"BASE_CALCULO_ICMS", "BASE DE CALCULO ICMS", "BASE_CALCULO_ICMS"}, {"VALOR_ICMS", "VALOR DO ICMS", "VALOR_ICMS"},
        {"BASE_CALCULO_ICMS_ST", "BASE DE CALCULO DE ICMS SUBSTITUIÇÂO", "BASE_CALCULO_ICMS_ST"},
        {"VALOR_ICMS_ST", "VALOR DO ICMS SUBSTITUIÇÂO", "VALOR_ICMS_ST"}, {"TOTAL_PRODUTOS", "VALOR TOTAL DOS PRODUTOS", "TOTAL_PRODUTOS"},
        {"VALOR_FRETE", "VALOR DO FRETE", "VALOR_FRETE"}, {"VALOR_SEGURO", "VALOR DO SEGURO", "VALOR_SEGURO"},
        {"VALOR_DESCONTO", "DESCONTO", "VALOR_DESCONTO"}, {"DESPESAS_ACESSORIAS", "OUTRAS DESPESAS ACESSORIAS", "DESPESAS_ACESSORIAS"},
        {"VALOR_IPI", "VALOR IPI", "VALOR_IPI"}, {"VALOR_TOTAL", "VALOR TOTAL DA NOTA", "VALOR_TOTAL"}};
    // The bound is the number of rows in the table above, so a new tax needs both changed. Column
    // and line come from the index: i = 7, the discount, gives 7 % 6 = 1 and 7 / 6 = 1, so its box
    // starts at 32.8, 44. Six boxes of 32.8 take 196.8 of the width.
    for (int i = 0; i < 11; ++i)
        caixaNFe(gh, QString::fromUtf8(impostos[i][0]), QString::fromUtf8(impostos[i][1]), QString::fromUtf8(impostos[i][2]),
              {double(i % 6) * 32.8, 37.0 + double(i / 6) * 7, 32.8, 7}, QStringLiteral("#,##0.00"));
}

// The carrier and the volumes carried; the ANTT code has its box and caption only.
void transporteConferencia(rp::Band& gh)
{
    gh.add(rp::Element::label(QStringLiteral("L_Transp"), QStringLiteral("Transportador / Volumes Transportados"), {0, 52, 80, 4})).font.bold = true;
    struct Caixa { const char* nome; const char* titulo; const char* campo; double x, y, w; const char* formato; };
    // An empty field name asks for the box and caption alone; an empty format prints the value as
    // the field gives it. Each of the three lines of boxes adds up to a width of 197.
    const Caixa transporte[] = {
        {"XNOME_TRANS", "RAZÂO SOCIAL", "XNOME_TRANS", 0, 56, 70, ""},
        {"MODALIDADE_FRETES", "FRETE POR CONTA  1-Emitente  2-Destinatario", "MODALIDADE_FRETES", 70, 56, 40, ""},
        {"CODIGO_ANTT", "CODIGO ANTT", "", 110, 56, 20, ""},
        {"PLACA", "PLACA DO VEICULO", "PLACA", 130, 56, 22, ""},
        {"UF_PLACA", "UF", "UF_PLACA", 152, 56, 10, ""},
        {"CPF_CNPJ_TRANSPORTADORA", "CNPJ / CPF", "CPF_CNPJ_TRANSPORTADORA", 162, 56, 35, ""},
        {"XENDER_TRANS", "ENDEREÇO", "XENDER_TRANS", 0, 63, 80, ""},
        {"XMUN_TRANS", "", "XMUN_TRANS", 80, 63, 60, ""},
        {"UF", "UF", "UF", 140, 63, 12, ""},
        {"IE_TRANS", "INSCRIÇÂO ESTADUAL", "IE_TRANS", 152, 63, 45, ""},
        {"QUANTIDADE_VOLUMES", "QUANTIDADE", "QUANTIDADE_VOLUMES", 0, 70, 30, "#,##0"},
        {"ESPECIE_VOLUMES", "ESPECIE", "ESPECIE_VOLUMES", 30, 70, 35, ""},
        {"MARCA", "MARCA", "MARCA", 65, 70, 35, ""},
        {"NUMERACAO", "NUMERAÇÂO", "NUMERO_DOCUMENTO", 100, 70, 33, ""},
        {"PESO_BRUTO", "PESO BRUTO", "PESO_BRUTO", 133, 70, 32, "#,##0.000"},
        {"PESO_LIQUIDO", "PESO LIQUIDO", "PESO_LIQUIDO", 165, 70, 32, "#,##0.000"}};
    for (const Caixa& c : transporte) {
        const QRectF mm{c.x, c.y, c.w, 7};
        // Tests the first character, so an empty field name takes the other branch and no text is
        // bound to a field that does not exist.
        if (*c.campo)
            caixaNFe(gh, QString::fromLatin1(c.nome), QString::fromUtf8(c.titulo), QString::fromLatin1(c.campo), mm, QString::fromLatin1(c.formato));
        else {   // a box with its caption only
            gh.add(rp::Element::rect(QString::fromLatin1(c.nome) + QStringLiteral("_Caixa"), mm));
            gh.add(rp::Element::label(QString::fromLatin1(c.nome) + QStringLiteral("_Titulo"), QString::fromUtf8(c.titulo),
                                      {mm.x() + 0.8, mm.y() + 0.3, mm.width() - 1.6, 2.5})).font.pointSize = 5;
        }
    }
}

// The instalments of the NF-e.
rp::DataLevel faturaConferencia()
{
    rp::DataLevel fatura;
    // Must be the very name under which montaRelatorio registers the pipeline, since the level
    // finds its rows through it.
    fatura.pipeline = QStringLiteral("Q_RelatorioFatura");
    fatura.header.height = 4;
    fatura.header.add(rp::Element::label(QStringLiteral("L_NDUP"), QStringLiteral("Fatura"), {0, 0, 30, 4})).font.pointSize = 5;
    fatura.header.add(rp::Element::label(QStringLiteral("L_DATA_VENCIMENTO"), QStringLiteral("Data Vencimento"), {32, 0, 25, 4})).font.pointSize = 5;
    fatura.header.add(rp::Element::label(QStringLiteral("L_VDUP"), QStringLiteral("Valor"), {60, 0, 30, 4})).font.pointSize = 5;
    fatura.detail.height = 4;
    // Each text repeats the x and width of its caption in the header, which keeps the columns
    // aligned; move them in pairs.
    fatura.detail.add(rp::Element::dataText(QStringLiteral("NDUP"), QStringLiteral("NDUP"), {0, 0, 30, 4})).font.pointSize = 7;
    fatura.detail.add(rp::Element::dataText(QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("DATA_VENCIMENTO"), {32, 0, 25, 4}, QStringLiteral("dd/mm/yyyy"))).font.pointSize = 7;
    fatura.detail.add(rp::Element::dataText(QStringLiteral("VDUP"), QStringLiteral("VDUP"), {60, 0, 30, 4}, QStringLiteral("#,##0.00"))).font.pointSize = 7;
    return fatura;
}

// The items: one column a field, its caption above.
rp::DataLevel itensConferencia()
{
    rp::DataLevel itens;
    itens.pipeline = QStringLiteral("Q_RelatorioItens");
    itens.header.height = 8;
    itens.header.add(rp::Element::label(QStringLiteral("L_Produtos"), QStringLiteral("Dados do Produto/Serviço"), {0, 0, 80, 4})).font.bold = true;
    itens.header.add(rp::Element::label(QStringLiteral("L_Servico"), QStringLiteral("Serviço"), {150, 0, 47, 4})).font.bold = true;
    struct Coluna { const char* titulo; const char* campo; double x, w; const char* formato; };
    // Each x is the previous x plus its width, from 0 up to 190 + 7 = 197, so widening one column
    // means shifting those after it.
    const Coluna colunas[] = {
        {"Cod. Prod.", "CODIGO_PRODUTO", 0, 16, ""}, {"Descriçao do Produto/Serviço", "DESCRICAO", 16, 50, ""}, {"NCM/SH", "NCM", 66, 14, ""},
        {"CST", "CST_ICMS", 80, 7, ""}, {"CFOP", "CFOP", 87, 8, ""}, {"Unid.", "UNIDADE_MEDIDA", 95, 8, ""},
        {"Qtd.", "QUANTIDADE", 103, 14, "#,##0.0000"}, {"Vlr. Unit.", "VALOR_UNITARIO_NUMERICO", 117, 15, "#,####0.0000"},
        {"Vlr. Total", "TOTAL_ITEM", 132, 15, "#,##0.00"}, {"BC. ICMS", "BASE_CALCULO_ICMS", 147, 14, "#,##0.00"},
        {"Vlr. ICMS", "VALOR_ICMS", 161, 12, "#,##0.00"}, {"Vlr. IPI", "VALOR_IPI", 173, 10, "#,##0.00"},
        {"Aliq.\nICMS", "ALIQUOTA_ICMS", 183, 7, "#,##0.00"}, {"Aliq.\nIPI", "ALIQUOTA_IPI", 190, 7, "#,##0.00"}};
    itens.detail.height = 4;
    for (const Coluna& c : colunas) {
        // A caption of two lines ("Aliq." over the tax) is two labels, one above the other.
        const QStringList linhas = QString::fromUtf8(c.titulo).split(u'\n');
        // The caption area is 4 high and shared by the lines. "Aliq.\nICMS" gives two labels 2
        // high, at 4 and 6, named L_ALIQUOTA_ICMS and L_ALIQUOTA_ICMS_2; a single line keeps the
        // full 4 and the plain name.
        const double altura = 4.0 / linhas.size();
        for (int k = 0; k < linhas.size(); ++k)
            itens.header.add(rp::Element::label(QStringLiteral("L_") + QString::fromLatin1(c.campo) + (k ? QStringLiteral("_%1").arg(k + 1) : QString()),
                                                linhas[k], {c.x, 4 + k * altura, c.w, altura})).font.pointSize = 5;
        // Taken from the same table row as the caption, so both always share their position and
        // width.
        itens.detail.add(rp::Element::dataText(QString::fromLatin1(c.campo), QString::fromLatin1(c.campo), {c.x, 0, c.w, 4},
                                               QString::fromLatin1(c.formato))).font.pointSize = 7;
    }
    return itens;
}

// The additional data at the foot of each NF-e: complementary text and the tax authority's.
void dadosAdicionaisConferencia(rp::Band& rodape)
{
    rodape.height = 24;
    rodape.add(rp::Element::label(QStringLiteral("L_Adicionais"), QStringLiteral("Dados Adicionais"), {0, 0, 80, 4})).font.bold = true;
    rodape.add(rp::Element::label(QStringLiteral("L_Compl"), QStringLiteral("INFORMAÇÔES COMPLEMENTARES"), {0, 4, 130, 3})).font.pointSize = 5;
    // The memos start at 7 and are 16 high, so they end at 23, within the band's 24.
    rodape.add(rp::Element::memo(QStringLiteral("INFORMACOES_COMPLEMENTARES"), QStringLiteral("INFORMACOES_COMPLEMENTARES"), {0, 7, 130, 16})).font.pointSize = 7;
    rodape.add(rp::Element::label(QStringLiteral("L_Fisco"), QStringLiteral("RESERVADO AO FISCO"), {132, 4, 65, 3})).font.pointSize = 5;
    rodape.add(rp::Element::memo(QStringLiteral("INFORMACOES_ADICIONAIS_FISCO"), QStringLiteral("INFORMACOES_ADICIONAIS_FISCO"), {132, 7, 65, 16})).font.pointSize = 7;
}

} // namespace

// Builds the whole layout once; later prints change only the data. The helpers fill the bands, and
// this method adds the pipelines, the grouping and the events that tie the detail queries to the
// current NF-e.
void TF_NFe::Private::montaRelatorio()
{
    rp::Report& r = Relatorio;
    r.name = QStringLiteral("Relatorio");
    r.page = rp::PageSetup::a4();
    // Leaves 210 - 12.7 = 197.3 of the A4 width, just enough for rows of boxes that reach 197.
    r.page.setMargins(6.35);
    // With no row under key 2 the report yields no pages instead of an empty form.
    r.onEmpty = rp::OnEmpty::NoPages;
    r.setPipeline(QStringLiteral("Q_Relatorio"), &ppRelatorio);
    r.setPipeline(QStringLiteral("Q_RelatorioItens"), &ppItens);
    r.setPipeline(QStringLiteral("Q_RelatorioFatura"), &ppFatura);
    r.data.pipeline = QStringLiteral("Q_Relatorio");
    // RelatorioBeforePrint: each preview reads the current rows of key 2.
    r.beforePrint = [this](rp::Report&) {
        // An open query would keep the rows of the previous print, so it is closed before being
        // opened again.
        Q_Relatorio.close();
        Q_Relatorio.open();
        linhas = Q_Relatorio.recordCount();
    };

    cabecalhoPaginaConferencia(r.pageHeader);

    rp::Group g;
    g.field = QStringLiteral("ID_NOTA_FISCAL");
    // Each NF-e begins on a page of its own.
    g.startNewPage = true;
    rp::Band& gh = g.header;
    // Has to hold the fixed positions of all the blocks below: the carrier's boxes end at 77 and
    // the instalments title at 83.
    gh.height = 88;
    destinatarioConferencia(gh);
    impostosConferencia(gh);
    transporteConferencia(gh);
    gh.add(rp::Element::label(QStringLiteral("L_Fatura"), QStringLiteral("Fatura"), {0, 79, 30, 4})).font.bold = true;
    // ppGroupHeaderBand2BeforePrint: the instalments of this NF-e.
    gh.beforePrint = [this](rp::Band&) { reabreDetalhe(Q_RelatorioFatura); };
    // The group is moved into the report here, so gh must not be used past this point; the footer
    // is therefore filled through r.data.groups.front().
    r.data.groups.push_back(std::move(g));

    // ppDetailBand2BeforePrint: the items of this NF-e.
    r.data.detail.height = 0.1;
    // The band prints nothing and is only 0.1 high: it is there for this event, which loads the
    // items before the sub-details print them.
    r.data.detail.beforePrint = [this](rp::Band&) { reabreDetalhe(Q_RelatorioItens); };
    // The order of these two calls sets the order on paper: instalments first, then items.
    r.data.subDetails.push_back(faturaConferencia());
    r.data.subDetails.push_back(itensConferencia());
    dadosAdicionaisConferencia(r.data.groups.front().footer);
}

TF_NFe::TF_NFe(QWidget* owner) : Form(owner, QStringLiteral("F_NFe")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral(" Nota Fiscal Eletrônica"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(263, 114);
    auto* layout = new QVBoxLayout(this);
    d->lblBuscandoNFs = new ui::Label(this, QStringLiteral("lblBuscandoNFs"), QStringLiteral("Buscando dados das Notas Fiscais"));
    d->lblMontandoNFe = new ui::Label(this, QStringLiteral("lblMontandoNFe"), QStringLiteral("Montando estrutura do arquivo NFe"));
    d->lblGravandoNFe = new ui::Label(this, QStringLiteral("lblGravandoNFe"), QStringLiteral("Gravando arquivo NFe"));
    d->GaugeProgressao = new ui::ProgressBar(this, QStringLiteral("GaugeProgressao"));
    d->GaugeProgressao->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: blue; }"));
    // The casts give the list a single element type; labels and progress bar are different classes
    // and would not deduce one.
    for (QWidget* w : {static_cast<QWidget*>(d->lblBuscandoNFs), static_cast<QWidget*>(d->lblMontandoNFe),
                       static_cast<QWidget*>(d->lblGravandoNFe), static_cast<QWidget*>(d->GaugeProgressao)})
        layout->addWidget(w);
    // The stage labels start hidden and appear one by one as gerarNFe reaches each stage.
    d->lblBuscandoNFs->hide();
    d->lblMontandoNFe->hide();
    d->lblGravandoNFe->hide();
    d->montaRelatorio();
    finishCreate();
}

TF_NFe::~TF_NFe()
{
    // Only the shared instance clears the pointer, so destroying another window leaves F_NFe
    // valid.
    if (F_NFe == this)
        F_NFe = nullptr;
}

// The report belongs to this window, so the reference must not be kept beyond the window's life.
rp::Report& TF_NFe::Relatorio() { return d->Relatorio; }
int TF_NFe::linhasRelatorio() const { return d->linhas; }

void TF_NFe::mostrarConferencia()
{
    auto* logo = d->Relatorio.pageHeader.find(QStringLiteral("ppImage2"));
    if (logo && logo->visible && d->imagemCarregada == 0) {
        // Marked before the attempt, so a logo that fails to load is not tried again at each
        // preview of this window.
        d->imagemCarregada = 1;
        try {
            logo->image = LogotipoEmpresa();
        } catch (const std::exception&) {
            // a missing logo leaves the picture empty
        }
    }
    TF_Preview preview(this);
    preview.Execute(d->Relatorio);
    // The transmit question reads the rows the preview showed.
    if (!d->Q_Relatorio.active())
        d->Q_Relatorio.open();
    // Counted again here because the preview may have left the query closed, in which case it was
    // just reopened.
    d->linhas = d->Q_Relatorio.recordCount();
}

void TF_NFe::gerarNFe(const TNronf& nronf, int count, const QString& tpnf, double nfini, int funcaoEmissor)
{
    // The array has a fixed size, so a larger count is refused before the copy below could read
    // past its end.
    if (count > int(nronf.size()))
        throw db::Error(QStringLiteral("No máximo %1 notas fiscais podem ser geradas de uma vez; foram informadas %2.").arg(nronf.size()).arg(count));
    // Copies only the first count entries. A negative count is taken as zero and gives an empty
    // list.
    std::vector<qint64> notas(nronf.begin(), nronf.begin() + std::max(count, 0));
    // The maximum is kept at 1 or more, because Qt draws a bar with the range 0 to 0 as a busy
    // indicator.
    d->GaugeProgressao->setMaximum(std::max(count, 1));
    d->GaugeProgressao->setValue(0);
    d->lblBuscandoNFs->setText(count <= 1 ? QStringLiteral("Buscando dados da Nota Fiscal") : QStringLiteral("Buscando dados das Notas Fiscais"));
    d->lblBuscandoNFs->hide();
    d->lblMontandoNFe->hide();
    d->lblGravandoNFe->hide();
    const edoc::ParametrosNFeTexto p = edoc::leParametrosNFeTexto(EmpresaAtual());
    // Decides only which window is shown and hidden; the labels and the bar updated below are
    // those of this object.
    TF_NFe* janela = F_NFe ? F_NFe : this;

    edoc::GeradorNFeTexto gerador;
    // Called by the generator at each stage while gera runs. The function captures local variables
    // by reference, which holds only because the generator is local to this method too.
    gerador.etapa = [&](edoc::EtapaNFeTexto e) {
        switch (e) {
        case edoc::EtapaNFeTexto::Buscando:
            d->lblBuscandoNFs->show();
            Private::negrito(d->lblBuscandoNFs, true);
            break;
        case edoc::EtapaNFeTexto::Montando:
            // The window appears only for this value of funcaoEmissor; otherwise the stages pass
            // without it being shown here.
            if (funcaoEmissor == 1)
                janela->show();
            // Bold marks the stage in progress. A finished one goes back to normal type but stays
            // visible, so the window ends up listing the stages passed.
            Private::negrito(d->lblBuscandoNFs, false);
            d->lblMontandoNFe->show();
            Private::negrito(d->lblMontandoNFe, true);
            break;
        case edoc::EtapaNFeTexto::Gravando:
            Private::negrito(d->lblMontandoNFe, false);
            d->lblGravandoNFe->show();
            Private::negrito(d->lblGravandoNFe, true);
            break;
        case edoc::EtapaNFeTexto::Concluida:
            Private::negrito(d->lblGravandoNFe, false);
            break;
        }
        d->repinta();
    };
    // The bar's maximum is already the number of notes asked for, so the second argument is left
    // unused.
    gerador.progresso = [&](int feitas, int) {
        d->GaugeProgressao->setValue(feitas);
        d->repinta();
    };
    const edoc::ResultadoNFeTexto r = gerador.gera(notas, tpnf, nfini);

    // An empty file name means there is no file to announce. The list of notes not generated is
    // checked separately, so one run can show both messages.
    if (!r.nomeArquivo.isEmpty())
        ui::dialogs().information(QStringLiteral("Arquivo ") + r.nomeArquivo + QStringLiteral(" gerado com sucesso!\nSalvo em: ") + r.pasta);
    if (!r.naoGeradas.empty()) {
        // The grid takes an array of fixed size: filling stops at its capacity, and n tells how
        // many rows hold data.
        TMnota linhas{};
        int n = 0;
        for (const edoc::NotaNaoGerada& g : r.naoGeradas)
            if (n < int(linhas.size()))
                linhas[size_t(n++)] = {g.sequencial, g.nota, g.serie, g.destinatario};
        // Created without an owner, so this method has to delete it once the modal call returns.
        F_NFe_Msg = new TF_NFe_Msg(nullptr);
        F_NFe_Msg->preencher_grid(linhas, n);
        F_NFe_Msg->showModal();
        delete F_NFe_Msg;
    }
    janela->hide();
    if (funcaoEmissor == 1 && p.imprimeConferencia == 1) {
        mostrarConferencia();
        // The conditions are tested from left to right, so the question is asked only for this
        // tipoEmissor and when the conference had rows; the browser opens only on Yes.
        if (p.tipoEmissor == 1 && d->linhas > 0
            && ui::dialogs().confirm(QStringLiteral("NF-e(s) gerada(s) com sucesso!\nDeseja transmití-la(s)?"), ui::Buttons::YesNo)
                   == ui::ModalResult::Yes)
            QDesktopServices::openUrl(QUrl(QStringLiteral("http://") + p.ip + u':' + p.porta + QStringLiteral("/korva-nfe/")));
    }
    // Must follow the preview: the main query reads key 2 each time it opens, and clearing it
    // earlier would leave the conference without rows.
    LimpaClausulaIn(2);
}
