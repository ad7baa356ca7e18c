/*
 * Builds the payment receipt of the titles selected in the list and shows it in the preview. The
 * list's button stores the selected keys under key 0, reads the layout setting and, for layouts C
 * and D, asks for a payment date in the dialog. The dialog then starts a new report and takes one
 * of two paths: layouts B to F group the titles by supplier or client, while another setting gives
 * one receipt per title. Both paths fill the same row pipeline and draw the detail band over it.
 * Each returns an empty text on success or the refusal that the button shows.
 */
#include "payables/janelas/U_Titulo_Pagar_DataPagamento.h"
#include "payables/ApoioJanelas.h"

#include "payables/janelas/U_Titulo_Pagar_p.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/text/Words.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "shell/U_KORVA.h"
#include "shell/U_Preview.h"

#include <QFormLayout>
#include <QLayout>
#include <algorithm>
#include <map>
#include <optional>
#include <vector>

using namespace platform;
using namespace platform::report;
namespace ui = platform::ui;

namespace {

using payables::apoio::conexao;

// The second section of the mask gives negative amounts a leading minus. Receipt amounts are
// stored in the rows as text already formatted here, so the report does no arithmetic on them.
QString valorTexto(double v) { return text::FormatFloat(QStringLiteral("#,0.00;-#,0.00"), v); }
// The parentheses are part of the row's value, so the memos that print EXTENSO add none of their
// own.
QString extenso(double v) { return QLatin1Char('(') + text::amountInWords(v) + QLatin1Char(')'); }
// A null date becomes an empty text instead of being dropped. The lists in leFornecedores
// therefore still get one entry per title, and a title with no date shows as a gap between two
// commas.
QString dataTexto(const QVariant& v) { return v.isNull() ? QString() : v.toDateTime().toString(QStringLiteral("dd/MM/yyyy")); }

// The selected titles (key 0) of the companies the user may use.
const QString kTitulosEscolhidos = QStringLiteral(
    "T.SEQUENCIAL_TITULO_PAGAR IN (SELECT C.NUMERO FROM korva.clausula_in C WHERE C.CHAVE = 0)"
    " AND T.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM korva.empresas_permitidas EP)");

// With the flag "lista valor liquidado" other than "N" a receipt states what payment runs
// paid: the payments of the runs under key 12 and the titles' liquid values in the runs
// under key 99 (korva_fin.temp_transacao_titulo_pagar), one receipt per title.
const QString kPagamentoDasTransacoes = QStringLiteral(
    " AND P.ID_TRANSACAO IN (SELECT C.NUMERO FROM korva.clausula_in C WHERE C.CHAVE = 12)");
// linha puts the receipt's title keys into %1. With no matching row the sum would be null, and NVL
// makes it 0.
const QString kLiquidoDasTransacoes = QStringLiteral(
    "SELECT NVL(SUM(X.VALOR_LIQUIDO), 0) FROM korva_fin.temp_transacao_titulo_pagar X WHERE X.SEQUENCIAL_TITULO_PAGAR IN (%1)"
    " AND X.ID_TRANSACAO IN (SELECT C.NUMERO FROM korva.clausula_in C WHERE C.CHAVE = 99)");

// Settlement kinds counted as payments of a payable title.
const QString kTiposPagamento = QStringLiteral("TB.PAGAR = 1 AND TB.TIPO IN ('B', 'C', 'D')");

// The payments of a title a receipt states: its direct payments and its statement payments
// (no bank; their document is the title's species and number). A reversed payment left
// korva_fin.pagamento_titulo when it was reversed: the payment and its reversal cancel.
const char* const kTabelasPagamento[] = {"korva_fin.pagamento_titulo", "korva_fin.pagamento_fatura"};

// Texts of the company ready to print. `filial` holds street and number, while `endereco` holds
// city and postal code; `cidade` repeats the city alone for the place-and-date line.
struct Empresa {
    QString razao, filial, endereco, fone, inscricao, cnpj, cidade, uf, cnpjFormatado, inscricaoFormatada;
};

// The title's company (Q_Empresa_Report): its data as stored and, for layout F, its CNPJ (a
// person's CPF) and its state registration formatted by the database's routines.
Empresa leEmpresa(const QVariant& codigo)
{
    db::Query e;
    // A TIPO_PESSOA other than 'J', null included, is formatted as a CPF. The columns are read by
    // position further down, so a new column belongs at the end of the list.
    e.setSql(QStringLiteral("SELECT RAZAO_SOCIAL, ENDERECO, NUMERO, CIDADE, CEP, FONE, INSCRICAO_ESTADUAL, CGC, UF,"
                            " CASE WHEN TIPO_PESSOA = 'J' THEN KORVA.FORMATA_CNPJ(CGC) ELSE KORVA.FORMATA_CPF(CGC) END CGC_FORMATADO,"
                            " KORVA.FORMATA_RG_INSCRICAO(INSCRICAO_ESTADUAL, TIPO_PESSOA, UF) INSCRICAO_ESTADUAL_FORMATADO"
                            " FROM korva_fis.empresa WHERE CODIGO_EMPRESA = :EMPRESA /*PRG #4043*/"));
    e.paramByName(QStringLiteral("EMPRESA")).setValue(codigo);
    e.open();
    Empresa r;
    // With no such company all texts stay empty and the receipt is still laid out, with a blank
    // heading.
    if (e.isEmpty()) return r;
    auto s = [&e](int i) { return e.field(i).asString(); };
    r.razao = s(0);
    // Street "Rua A" with number "120" gives "Rua A, 120"; with no number the comma is left out
    // too. The next line joins city and postal code with a hyphen in the same way.
    r.filial = s(1) + (s(2).isEmpty() ? QString() : QStringLiteral(", ") + s(2));
    r.endereco = s(3) + (s(4).isEmpty() ? QString() : QStringLiteral("-") + s(4));
    r.cidade = s(3);
    r.fone = s(5);
    r.inscricao = s(6);
    r.cnpj = s(7);
    r.uf = s(8);
    r.cnpjFormatado = s(9);
    r.inscricaoFormatada = s(10);
    return r;
}

// One copy of the receipt shared by layouts B to F, `topo` mm down the band.
void copiaDoRecibo(Band& b, const QString& via, double topo, const QString& layout)
{
    // The band can hold two copies, so the offset is added to the element names to keep them
    // apart: the amount is "Valor0" in the first copy and "Valor138" in the second.
    const QString sufixo = QString::number(int(topo));
    // The rectangles are written as if the copy began at 0 and are moved here. The rectangle is
    // taken by value and moveTop keeps its height: the "Via" label at 7 mm lands at 145 mm in the
    // copy that starts at 138.
    auto rotulo = [&](const QString& nome, const QString& texto, QRectF r) -> Element& {
        r.moveTop(r.top() + topo);
        return b.add(Element::label(nome + sufixo, texto, r));
    };
    // The inner `campo` is the name of a pipeline column. It must be one of the names in
    // ReciboPorFornecedor::campos().
    auto campo = [&](const QString& nome, const QString& campo, QRectF r) -> Element& {
        r.moveTop(r.top() + topo);
        return b.add(Element::dataText(nome + sufixo, campo, r));
    };
    // Used for the long values, among them PAGAMENTOS and OBSERVACOES, whose lines linha joins
    // with line breaks.
    auto memo = [&](const QString& nome, const QString& campo, QRectF r) -> Element& {
        r.moveTop(r.top() + topo);
        return b.add(Element::memo(nome + sufixo, campo, r));
    };
    const bool f = layout == QLatin1String("LAYOUT_F");
    Element& logo = b.add(Element::picture(QStringLiteral("Logo") + sufixo, {0, topo, 30, 12}, ImageFit::KeepAspect));
    // The logo is fetched when the element first prints and stays in it, so later receipts of the
    // same report reuse it. After a failure the image is still null, and the next receipt tries
    // again.
    logo.beforePrint = [](Element& e) {
        if (!e.image.isNull()) return;
        try {
            e.image = LogotipoEmpresa();
        } catch (...) {
            // an unreadable logo leaves the picture empty
        }
    };
    rotulo(QStringLiteral("Recibo"), QStringLiteral("  Recibo"), {80, 0, 40, 7}).font.bold = true;
    rotulo(QStringLiteral("Via"), via, {80, 7, 30, 4});
    rotulo(QStringLiteral("ValorRecebido"), QStringLiteral("Valor Recebido"), {140, 0, 30, 4});
    rotulo(QStringLiteral("RS"), QStringLiteral("R$"), {140, 5, 8, 5});
    campo(QStringLiteral("Valor"), QStringLiteral("VALOR_RECEBIDO"), {148, 5, 40, 5}).align = Align::Right;
    rotulo(QStringLiteral("RotEmpresa"), QStringLiteral("Empresa"), {0, 16, 22, 4});
    campo(QStringLiteral("Empresa"), QStringLiteral("EMPRESA"), {24, 16, 150, 4});
    // Layout F has one "Endereço" over the street and city lines; the others name the street
    // line "Filial".
    if (!f) rotulo(QStringLiteral("RotFilial"), QStringLiteral("Filial"), {0, 20, 22, 4});
    campo(QStringLiteral("Filial"), QStringLiteral("FILIAL"), {24, 20, 150, 4});
    rotulo(QStringLiteral("RotEndereco"), QStringLiteral("Endereço"), {0, f ? 20.0 : 24.0, 22, 4});
    campo(QStringLiteral("EnderecoEmpresa"), QStringLiteral("ENDERECO_EMPRESA"), {24, 24, 150, 4});
    rotulo(QStringLiteral("RotFone"), QStringLiteral("Fone/Fax"), {0, 28, 22, 4});
    campo(QStringLiteral("Fone"), QStringLiteral("FONE_EMPRESA"), {24, 28, 50, 4});
    rotulo(QStringLiteral("RotInscricao"), f ? QStringLiteral("Inscrição Estadual") : QStringLiteral("Inscr. Est."), {76, 28, 28, 4});
    campo(QStringLiteral("Inscricao"), QStringLiteral("INSCRICAO_EMPRESA"), {105, 28, 35, 4});
    rotulo(QStringLiteral("RotCnpj"), QStringLiteral("CNPJ"), {142, 28, 10, 4});
    campo(QStringLiteral("Cnpj"), QStringLiteral("CNPJ_EMPRESA"), {153, 28, 40, 4});
    rotulo(QStringLiteral("Declaro"), f ? QStringLiteral("DECLARO, para os devidos fins de direito, ter recebido da empresa ")
                                        : QStringLiteral("DECLARO, para os devidos fins de direito, ter recebido da firma"),
           {0, 36, 110, 4});
    // FIRMA carries the same company name as EMPRESA; the row holds it twice, once for the heading
    // and once for this sentence.
    campo(QStringLiteral("Firma"), QStringLiteral("FIRMA"), {111, 36, 85, 4});
    rotulo(QStringLiteral("Importancia"), QStringLiteral("a importância líquida de R$"), {0, 41, 42, 4});
    campo(QStringLiteral("Liquido"), QStringLiteral("VALOR_RECEBIDO"), {43, 41, 30, 4});
    memo(QStringLiteral("Extenso"), QStringLiteral("EXTENSO"), {74, 41, 122, 8});
    campo(QStringLiteral("Referente"), QStringLiteral("REFERENTE"), {0, 50, 120, 4});
    rotulo(QStringLiteral("RotTitulos"), QStringLiteral("Título(s):"), {0, 55, 22, 4});
    memo(QStringLiteral("Titulos"), QStringLiteral("TITULOS"), {24, 55, 172, 4});
    rotulo(QStringLiteral("RotEmissoes"), f ? QStringLiteral("Data de Emissão:") : QStringLiteral("Emissão(ões):"), {0, 60, 24, 4});
    memo(QStringLiteral("Emissoes"), QStringLiteral("EMISSOES"), {25, 60, 171, 4});
    // The due dates of layout E and the payment forms of C, D and F both start at 65 mm. No layout
    // enters both branches, which a new layout must respect.
    if (layout == QLatin1String("LAYOUT_E")) {
        rotulo(QStringLiteral("RotVencimentos"), QStringLiteral("Vencimento(s):"), {0, 65, 24, 4});
        memo(QStringLiteral("Vencimentos"), QStringLiteral("VENCIMENTOS"), {25, 65, 171, 4});
    }
    // Layouts B and E get the payment lines in their rows as well but do not print them.
    if (layout == QLatin1String("LAYOUT_C") || layout == QLatin1String("LAYOUT_D") || f) {
        rotulo(QStringLiteral("RotFormas"), f ? QStringLiteral("Através das formas de Pagamento:") : QStringLiteral("Através das formas de pagamento:"),
               {0, 65, 60, 4});
        // The block runs from 70 to 86 mm, where the observations begin. A taller block would run
        // into them in layouts C and F.
        memo(QStringLiteral("Pagamentos"), QStringLiteral("PAGAMENTOS"), {0, 70, 196, 16}).font.pointSize = 7;
    }
    if (layout == QLatin1String("LAYOUT_C") || f) memo(QStringLiteral("Observacoes"), QStringLiteral("OBSERVACOES"), {0, 86, 196, 10}).font.pointSize = 7;
    memo(QStringLiteral("Fechamento"), QStringLiteral("FECHAMENTO"), {0, 97, 196, 8});
    campo(QStringLiteral("LocalData"), QStringLiteral("LOCAL_DATA"), {0, 106, 120, 4});
    // The line is added without the helpers, so the offset is added to its top by hand.
    b.add(Element::line(QStringLiteral("LinhaAssinatura") + sufixo, {110, 114 + topo, 86, 0}));
    rotulo(QStringLiteral("Assinatura"), QStringLiteral("Assinatura"), {140, 115, 30, 4});
    rotulo(QStringLiteral("RotNome"), QStringLiteral("Nome"), {0, 120, 16, 4});
    campo(QStringLiteral("Nome"), QStringLiteral("NOME"), {17, 120, 120, 4});
    rotulo(QStringLiteral("RotEnderecoFornecedor"), QStringLiteral("Endereço"), {0, 124, 16, 4});
    campo(QStringLiteral("Endereco"), QStringLiteral("ENDERECO"), {17, 124, 120, 4});
    rotulo(QStringLiteral("RotCidade"), QStringLiteral("Cidade"), {0, 128, 16, 4});
    campo(QStringLiteral("Cidade"), QStringLiteral("CIDADE"), {17, 128, 80, 4});
    rotulo(QStringLiteral("RotDocumento"), QStringLiteral("CPF/CNPJ:"), {100, 128, 18, 4});
    // This last line ends at 132 mm within the copy. montaPorFornecedor relies on that: one copy
    // fits its band of 137 mm, and a second copy starting at 138 ends at 270, within 275.
    campo(QStringLiteral("Documento"), QStringLiteral("DOCUMENTO"), {119, 128, 50, 4});
}

} // namespace

struct TF_Titulo_Pagar_DataPagamento::Private {
    ui::Label* Label2 = nullptr;
    ui::DateEdit* data_pagamento = nullptr;

    double v_valor_titulo = 0;                  // the amount received, layouts C and D
    // The comparison is with exactly "N", case included; another text, even "n", selects the
    // receipts of payment runs.
    QString v_lista_valor_liquidado = QStringLiteral("N");
    // The receipt laid out last, and its rows.
    Report Recibo;
    // MontaRecibo hands its address to each new report, and both builders replace its rows with
    // setRows.
    MemoryPipeline ppRecibo;
};

// Only the receipts of layouts C and D change this value. With several suppliers it is the total
// of the last receipt, and after a refusal or another layout it still holds the earlier amount.
double TF_Titulo_Pagar_DataPagamento::v_valor_titulo() const { return d->v_valor_titulo; }
// The flag stays as set for later receipts, since MontaRecibo does not put it back to "N".
void TF_Titulo_Pagar_DataPagamento::setV_lista_valor_liquidado(const QString& v) { d->v_lista_valor_liquidado = v; }
// The reference stays with the dialog, and the next MontaRecibo replaces the content behind it.
report::Report& TF_Titulo_Pagar_DataPagamento::Recibo() { return d->Recibo; }
report::MemoryPipeline& TF_Titulo_Pagar_DataPagamento::ppRecibo() { return d->ppRecibo; }

TF_Titulo_Pagar_DataPagamento::TF_Titulo_Pagar_DataPagamento(QWidget* owner)
    : TFilter(owner, QStringLiteral("F_Titulo_Pagar_DataPagamento")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Informe a data"));
    auto* f = new QFormLayout;
    Cliente()->layout()->addItem(f);
    d->Label2 = new ui::Label(Cliente(), QStringLiteral("Label2"), QStringLiteral("Data Pagamento"));
    d->data_pagamento = new ui::DateEdit(Cliente(), QStringLiteral("data_pagamento"));
    f->addRow(d->Label2, d->data_pagamento);
    d->v_lista_valor_liquidado = QStringLiteral("N");
    finishCreate();
}

TF_Titulo_Pagar_DataPagamento::~TF_Titulo_Pagar_DataPagamento()
{
    // Called in this destructor's body because `d` is still alive here; the members are destroyed
    // after the body ends.
    runDestroy();
}

// Refuses an empty or unreadable date and keeps the dialog open with the focus on the field. The
// range of years is not checked here but in DataDoRecibo.
void TF_Titulo_Pagar_DataPagamento::B_OKClick()
{
    bool valida = !d->data_pagamento->isEmpty();
    if (valida) {
        try {
            // Reading the date may throw on text that is no date; that counts as invalid input and
            // gives the same message.
            valida = d->data_pagamento->date().isValid();
        } catch (...) {
            valida = false;
        }
    }
    if (!valida) {
        ui::dialogs().error(QStringLiteral("Informe uma data válida !"));
        ui::focusControl(d->data_pagamento);
        return;
    }
    // B_ReciboClick goes on only when showModal gives Ok, so the result is set before the form
    // closes.
    setModalResult(ui::ModalResult::Ok);
    closeForm();
}

// The date for the receipt, or a null date when the field cannot be read or is out of range.
// B_ReciboClick shows the dialog for layouts C and D only; B, E and F take what the field holds at
// that moment. A null date makes the place-and-date line use today, and in layouts C and D it
// matches no payment.
QDate TF_Titulo_Pagar_DataPagamento::DataDoRecibo() const
{
    QDate data;
    try {
        data = d->data_pagamento->date();
    } catch (...) {
        return {};
    }
    // The limits are inclusive: 01/01/1970 and the day 3650 days from today are accepted, the days
    // just outside them are not.
    if (!data.isValid() || data < QDate(1970, 1, 1) || data > QDate::currentDate().addDays(3650)) return {};
    return data;
}

// Fills the field without opening the dialog. The user may still change the date before
// confirming.
void TF_Titulo_Pagar_DataPagamento::propoeData(const QDate& data)
{
    d->data_pagamento->setDate(data);
}

// Chooses the sentence from the number of settlements of the title and from whether the title was
// settled on the payment's date. One settlement on that date is "total", the last of three is
// "final", and a payment that left the title open is "parcial".
QString TF_Titulo_Pagar_DataPagamento::TextoReferencia(int qtdBaixas, bool baixaNaData)
{
    if (qtdBaixas == 1)
        return baixaNaData ? QStringLiteral("referente ao pagamento total do(s):") : QStringLiteral("referente ao pagamento parcial do(s):");
    if (qtdBaixas > 1)
        return baixaNaData ? QStringLiteral("referente ao pagamento final do(s):") : QStringLiteral("referente ao pagamento parcial do(s):");
    // A count of zero gives no sentence, so REFERENTE prints blank.
    return {};
}

// 5 March 2024 becomes "5 de março de 2024", with no leading zero on the day. The month names are
// fixed here, so the system's language has no effect.
QString TF_Titulo_Pagar_DataPagamento::DataPorExtenso(const QDate& data)
{
    static const char* const meses[] = {"janeiro", "fevereiro", "março", "abril", "maio", "junho",
                                        "julho", "agosto", "setembro", "outubro", "novembro", "dezembro"};
    // The check must come before the table is read: an invalid QDate has month 0, which would
    // index position -1.
    if (!data.isValid()) return {};
    return QStringLiteral("%1 de %2 de %3").arg(data.day()).arg(QString::fromUtf8(meses[data.month() - 1])).arg(data.year());
}

// Returns empty when the receipt is ready, else the text to show. The report is cleared before the
// builders run, so after a refusal it has no layout while the pipeline may still hold the rows of
// an earlier receipt; print it only after an empty result.
QString TF_Titulo_Pagar_DataPagamento::MontaRecibo(const QString& layout, double titulo)
{
    // A new report drops the elements of the previous receipt. Without this the builders would add
    // theirs on top of the old ones in the same band.
    d->Recibo = Report();
    d->Recibo.name = QStringLiteral("Recibo");
    d->Recibo.page = PageSetup::a4();
    // The new report knows no pipeline, so it is registered again. The name must equal the one
    // given to the data band on the next line.
    d->Recibo.setPipeline(QStringLiteral("Q_Recibo"), &d->ppRecibo);
    d->Recibo.data.pipeline = QStringLiteral("Q_Recibo");
    // The names are compared exactly, which is why the caller trims the setting and turns it to
    // upper case. A name outside this list, an empty one included, gives the receipt per title.
    static const QStringList porFornecedor = {"LAYOUT_B", "LAYOUT_C", "LAYOUT_D", "LAYOUT_E", "LAYOUT_F"};
    return porFornecedor.contains(layout) ? montaPorFornecedor(layout, titulo) : montaPorTitulo(titulo);
}

namespace {

// The receipts of the chosen titles per supplier or client (per title for payment runs),
// layouts B to F: their rows for the receipt's pipeline, read from the database with no
// window.
class ReciboPorFornecedor {
public:
    // Both modes can be on at once. The day then decides which payments are listed and which
    // amount is stated, while pagoDe still counts the payments of the runs alone.
    ReciboPorFornecedor(db::Connection& c, const QString& layout, const QDate& data, bool porTransacao)
        : m_c(c), m_layout(layout), m_data(data), m_porTransacao(porTransacao),
          m_doDia(layout == QLatin1String("LAYOUT_C") || layout == QLatin1String("LAYOUT_D"))
    {
    }

    // The rows of every receipt; empty when made, else the refusal (the first receipt states
    // no payment).
    QString monta(double titulo);

    static const QStringList& campos()
    {
        // The order must match the list returned by linha, value by value: the names are paired
        // with the rows by position. A new column has to be added at the same place in both.
        static const QStringList c = {"EMPRESA", "FILIAL", "ENDERECO_EMPRESA", "FONE_EMPRESA", "INSCRICAO_EMPRESA", "CNPJ_EMPRESA",
                                      "FIRMA", "VALOR_RECEBIDO", "EXTENSO", "REFERENTE", "TITULOS", "EMISSOES", "VENCIMENTOS",
                                      "PAGAMENTOS", "OBSERVACOES", "FECHAMENTO", "LOCAL_DATA", "NOME", "ENDERECO", "CIDADE",
                                      "DOCUMENTO"};
        return c;
    }

    // One row per receipt, in the order of m_ordem. monta only appends, so an object serves for
    // one call.
    std::vector<QVariantList> linhas;
    std::optional<double> valorDoDia;   // layouts C and D: what the last receipt's day paid

private:
    // The data of one receipt. The four lists grow together, one entry per title.
    struct Fornecedor {
        QString nome, endereco, cidade, cnpj;
        QStringList titulos, emissoes, vencimentos, chaves;
        // Starts true, and one title without a settlement date turns it off for the whole receipt.
        bool liquidada = true;
    };
    // One line of the payment list. `baixa` is the settlement date of the title and `qtd` the
    // number of its settlements on all dates, not just the receipt's day.
    struct Pagamento {
        QDate data, baixa;
        double valor = 0;
        // `documentoForma` is the text for layout F, which names a bank movement by its kind; the
        // other layouts use `documento`.
        QString documento, documentoForma, banco, nomeBanco, descricao, numero, observacao, cifra;
        int tipo = 0, qtd = 0, ordem = 0;
    };

    void leFornecedores();
    double pagoDe(const QString& chaves) const;
    std::vector<Pagamento> pagamentosDe(const QString& chaves) const;
    QVariantList linha(const Fornecedor& f, const QString& chaves, double pago, const std::vector<Pagamento>& lidos);
    // Midnight of the day, to be compared with TRUNC(DATA_PAGAMENTO). Without a valid date the
    // parameter is null, and a comparison with null matches no payment.
    QVariant parametroData() const { return m_data.isValid() ? QVariant(m_data.startOfDay()) : QVariant(); }
    // The occurrences that abated the titles by a number they carry.
    static QString redutoras(const QString& chaves)
    {
        // The text starts at FROM because it serves two selects: pagoDe sums the occurrences and
        // pagamentosDe lists them. Sharing the conditions keeps the sum and the listed lines in
        // agreement.
        return QStringLiteral(
                   " FROM korva_fin.historico_ocorrencia H JOIN korva_fin.ocorrencia_pagar O ON O.ID_OCORRENCIA_PAGAR = H.ID_OCORRENCIA_PAGAR"
                   " WHERE H.SEQUENCIAL_TITULO_PAGAR IN (%1) AND O.COMPLEMENTO = 1 AND O.TIPO_COMPLEMENTO = 'N'"
                   " AND O.ATUALIZA_TITULO = 1 AND O.CAMPO_MODIFICACAO = 'A'")
            .arg(chaves);
    }

    db::Connection& m_c;
    const QString m_layout;
    const QDate m_data;
    const bool m_porTransacao;
    const bool m_doDia;
    Empresa m_empresa;
    std::map<double, Fornecedor> m_fornecedores;
    // The codes in the order the query first gave them. The map alone would sort by its key, which
    // for payment runs is the title, while the query sorts by supplier first.
    std::vector<double> m_ordem;
};

// Reads the company once, from the title current in the list, and uses it as the heading of all
// receipts. That title's number is also the one named in a refusal.
QString ReciboPorFornecedor::monta(double titulo)
{
    m_empresa = leEmpresa(m_c.scalar(QStringLiteral("SELECT CODIGO_EMPRESA FROM korva_fin.titulo_pagar WHERE SEQUENCIAL_TITULO_PAGAR = :1"), {titulo}));
    leFornecedores();
    const QString numeroAtual = m_c.scalar(QStringLiteral("SELECT NUMERO_TITULO FROM korva_fin.titulo_pagar WHERE SEQUENCIAL_TITULO_PAGAR = :1"), {titulo}).toString();
    // No group was made: none of the chosen titles passed the conditions or, in layouts C and D,
    // none has a payment on the chosen day.
    if (m_ordem.empty()) return QStringLiteral("Não existe pagamento para o título %1!").arg(numeroAtual);
    for (double codigo : m_ordem) {
        const Fornecedor& f = m_fornecedores[codigo];
        // A group is created together with its first title, so this list has at least one key and
        // the IN clauses are never empty.
        const QString chaves = f.chaves.join(QLatin1Char(','));   // whole numbers read from the titles
        const double pago = pagoDe(chaves);
        // The first receipt must state a payment; the others print what their titles had.
        if (pago <= 0 && codigo == m_ordem.front()) return QStringLiteral("Não existe pagamento para o título %1!").arg(numeroAtual);
        linhas.push_back(linha(f, chaves, pago, pagamentosDe(chaves)));
    }
    return {};
}

// The chosen titles grouped by supplier (or client), in the order of the query; one group per
// title for the payment runs.
void ReciboPorFornecedor::leFornecedores()
{
    db::Query t;
    // A title may belong to a supplier or to a client, so name and document come from whichever is
    // filled. Street, number and city are read from the supplier's table alone and stay blank for
    // a client. Here a TIPO_PESSOA other than 'F' is formatted as a CNPJ, the opposite default to
    // leEmpresa.
    t.setSql(QStringLiteral(
        "SELECT T.SEQUENCIAL_TITULO_PAGAR, NVL(T.CODIGO_FORNECEDOR, T.CODIGO_CLIENTE) CODIGO, NVL(F.RAZAO_SOCIAL, L.RAZAO_SOCIAL) RAZAO_SOCIAL,"
        " F.ENDERECO, F.NUMERO, F.CIDADE,"
        " CASE WHEN NVL(F.TIPO_PESSOA, L.TIPO_PESSOA) = 'F' THEN KORVA.FORMATA_CPF(NVL(F.CGC, L.CGC))"
        " ELSE KORVA.FORMATA_CNPJ(NVL(F.CGC, L.CGC)) END CNPJ, T.NUMERO_TITULO, T.DATA_EMISSAO, T.DATA_VENCIMENTO, T.DATA_BAIXA, T.VALOR,"
        " T.OBSERVACAO, T.CODIGO_FORNECEDOR FROM korva_fin.titulo_pagar T"
        " LEFT JOIN korva_mat.fornecedor F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR"
        " LEFT JOIN korva_fin.cliente L ON L.CODIGO_CLIENTE = T.CODIGO_CLIENTE WHERE %1%2 ORDER BY 2, 1 /*PRG #4043*/")
                 .arg(kTitulosEscolhidos,
                      m_doDia ? QStringLiteral(" AND (EXISTS (SELECT 1 FROM korva_fin.pagamento_titulo P WHERE P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
                                               " AND TRUNC(P.DATA_PAGAMENTO) = :DATA) OR EXISTS (SELECT 1 FROM korva_fin.pagamento_fatura F"
                                               " WHERE F.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND TRUNC(F.DATA_PAGAMENTO) = :DATA))")
                              : QString()));
    if (m_doDia) t.paramByName(QStringLiteral("DATA")).setValue(parametroData());
    t.open();
    for (t.first(); !t.eof(); t.next()) {
        const double codigo = t.fieldByName(m_porTransacao ? QStringLiteral("SEQUENCIAL_TITULO_PAGAR") : QStringLiteral("CODIGO")).asFloat();
        // The code must be noted before the next line, because operator[] creates the missing
        // entry. In the other order count would find it every time and m_ordem would stay empty.
        if (!m_fornecedores.count(codigo)) m_ordem.push_back(codigo);
        Fornecedor& f = m_fornecedores[codigo];
        f.nome = t.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString();
        const QString numero = t.fieldByName(QStringLiteral("NUMERO")).asString();
        f.endereco = t.fieldByName(QStringLiteral("ENDERECO")).asString() + (numero.isEmpty() ? QString() : QStringLiteral(", ") + numero);
        f.cidade = t.fieldByName(QStringLiteral("CIDADE")).asString();
        f.cnpj = t.fieldByName(QStringLiteral("CNPJ")).asString();
        f.titulos << t.fieldByName(QStringLiteral("NUMERO_TITULO")).asString();
        f.emissoes << dataTexto(t.fieldByName(QStringLiteral("DATA_EMISSAO")).value());
        f.vencimentos << dataTexto(t.fieldByName(QStringLiteral("DATA_VENCIMENTO")).value());
        // The conversion to a whole number keeps all digits. QString::number on a double keeps six
        // significant digits by default, so key 1234567 would come out as 1.23457e+06 and select
        // another title.
        f.chaves << QString::number(qint64(t.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat()));
        if (t.fieldByName(QStringLiteral("DATA_BAIXA")).isNull()) f.liquidada = false;
    }
}

// Paid: the titles' payments (of the runs only, for a run's receipt) and, with the flag "N",
// the abatements their occurrences gave.
double ReciboPorFornecedor::pagoDe(const QString& chaves) const
{
    // Direct payments of 300, statement payments of 200 and abatements of 50 give 550. For a
    // payment run the abatements are left out, and the payments are those of the run. Payments of
    // all settlement kinds count here, unlike the lines of layouts other than F.
    double pago = 0;
    for (const char* tabela : kTabelasPagamento)
        pago += m_c.scalar(QStringLiteral("SELECT NVL(SUM(P.VALOR), 0) FROM %1 P WHERE P.SEQUENCIAL_TITULO_PAGAR IN (%2)%3")
                               .arg(QLatin1String(tabela), chaves, m_porTransacao ? kPagamentoDasTransacoes : QString())).toDouble();
    if (!m_porTransacao) pago += m_c.scalar(QStringLiteral("SELECT NVL(SUM(TO_NUMBER(H.COMPLEMENTO)), 0)") + redutoras(chaves)).toDouble();
    return pago;
}

// The payments of the day (C, D) or all of them (F), one line each, in date order.
std::vector<ReciboPorFornecedor::Pagamento> ReciboPorFornecedor::pagamentosDe(const QString& chaves) const
{
    std::vector<Pagamento> lidos;
    // Counts the settlements of the payment's own title over both tables, whatever their date. A
    // title paid in May and again in June gives 2 on both lines, so a receipt for May alone can
    // still tell that the payment was partial.
    const QString qtdBaixas = QStringLiteral(
        "(SELECT COUNT(*) FROM korva_fin.pagamento_titulo P2 JOIN korva_fin.tipo_baixa TB ON TB.CODIGO_TIPO_BAIXA = P2.CODIGO_TIPO_BAIXA"
        "  WHERE P2.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR AND %1)"
        " + (SELECT COUNT(*) FROM korva_fin.pagamento_fatura F2 JOIN korva_fin.tipo_baixa TB ON TB.CODIGO_TIPO_BAIXA = F2.CODIGO_TIPO_BAIXA"
        "  WHERE F2.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR AND %1) QTD_BAIXAS").arg(kTiposPagamento);
    // 0 reads the direct payments and 1 the statement payments. Both queries return the same
    // column names, so one reading loop serves them.
    for (int fatura = 0; fatura < 2; ++fatura) {
        db::Query p;
        // The ten texts go into one arg call, which replaces all places in a single pass, so
        // nothing inserted is searched for further places. The bank joins exist in the direct
        // query only; the expressions used for statement payments must not name M, AG or B, and
        // typed nulls stand in for the bank columns.
        p.setSql(QStringLiteral(
            "SELECT P.DATA_PAGAMENTO, T.DATA_BAIXA, P.VALOR, %4 DOCUMENTO, %5 CODIGO_BANCO, %6 NOME, TB.CODIGO_TIPO_BAIXA, TB.DESCRICAO,"
            " T.NUMERO_TITULO, P.OBSERVACAO, I.CIFRA, P.SEQUENCIAL_TITULO_PAGAR, %2, %10 DOCUMENTO_FORMA"
            " FROM %7 P JOIN korva_fin.titulo_pagar T ON T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR"
            " JOIN korva_fin.tipo_baixa TB ON TB.CODIGO_TIPO_BAIXA = P.CODIGO_TIPO_BAIXA%8"
            " LEFT JOIN korva_fin.especie_titulo E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO"
            " LEFT JOIN korva_fin.indice I ON I.CODIGO_INDICE = T.CODIGO_INDICE"
            " WHERE P.SEQUENCIAL_TITULO_PAGAR IN (%1) AND %3%9 ORDER BY P.DATA_PAGAMENTO /*PRG #4044*/")
                     .arg(chaves, qtdBaixas,
                          // layout F lists every payment the amount received counts
                          m_layout == QLatin1String("LAYOUT_F") ? QStringLiteral("1 = 1") : kTiposPagamento,
                          fatura ? QStringLiteral("'(' || E.CODIGO_ESPECIE || ') ' || T.NUMERO_TITULO") : QStringLiteral("P.DOCUMENTO"),
                          fatura ? QStringLiteral("CAST(NULL AS NUMBER(5))") : QStringLiteral("NVL(P.CODIGO_BANCO, AG.CODIGO_BANCO)"),
                          fatura ? QStringLiteral("CAST(NULL AS VARCHAR2(60))") : QStringLiteral("B.NOME"),
                          QLatin1String(kTabelasPagamento[fatura]),
                          // a direct payment's bank: its own, else that of the account its bank movement moved
                          fatura ? QString()
                                 : QStringLiteral(" LEFT JOIN korva_fin.movimento_bancario M ON M.SEQUENCIAL_MOVIMENTO = P.SEQUENCIAL_MOVIMENTO"
                                                  " LEFT JOIN korva_fin.conta_corrente CC ON CC.SEQUENCIAL_CONTA_CORRENTE = M.SEQUENCIAL_CONTA_CORRENTE"
                                                  " LEFT JOIN korva_fin.agencia AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA"
                                                  " LEFT JOIN korva_fin.banco B ON B.CODIGO_BANCO = NVL(P.CODIGO_BANCO, AG.CODIGO_BANCO)"),
                          m_doDia ? QStringLiteral(" AND TRUNC(P.DATA_PAGAMENTO) = :DATA")
                                  : m_porTransacao ? kPagamentoDasTransacoes : QString(),
                          // the payment-forms line names a bank movement by its kind and document
                          fatura ? QStringLiteral("'(' || E.CODIGO_ESPECIE || ') ' || T.NUMERO_TITULO")
                                 : QStringLiteral("CASE WHEN M.SEQUENCIAL_MOVIMENTO IS NULL THEN P.DOCUMENTO"
                                                  " ELSE '(' || M.CODIGO_ESPECIE_MOVIMENTO || ') ' || M.DOCUMENTO END")));
        if (m_doDia) p.paramByName(QStringLiteral("DATA")).setValue(parametroData());
        p.open();
        for (p.first(); !p.eof(); p.next()) {
            auto s = [&p](const char* campo) { return p.fieldByName(QString::fromLatin1(campo)).asString(); };
            Pagamento pg;
            pg.data = p.fieldByName(QStringLiteral("DATA_PAGAMENTO")).asDateTime().date();
            pg.baixa = p.fieldByName(QStringLiteral("DATA_BAIXA")).asDateTime().date();
            pg.valor = p.fieldByName(QStringLiteral("VALOR")).asFloat();
            pg.documento = s("DOCUMENTO");
            pg.documentoForma = s("DOCUMENTO_FORMA");
            pg.banco = s("CODIGO_BANCO");
            pg.nomeBanco = s("NOME");
            pg.descricao = s("DESCRICAO");
            pg.numero = s("NUMERO_TITULO");
            pg.observacao = s("OBSERVACAO");
            pg.cifra = s("CIFRA");
            pg.tipo = p.fieldByName(QStringLiteral("CODIGO_TIPO_BAIXA")).asInteger();
            pg.qtd = p.fieldByName(QStringLiteral("QTD_BAIXAS")).asInteger();
            pg.ordem = int(lidos.size());
            lidos.push_back(pg);
        }
    }
    // Layout F's payment forms also list the abatements counted as paid ("(OCOR.)").
    if (m_layout == QLatin1String("LAYOUT_F") && !m_porTransacao) {
        db::Query o;
        // The sum in pagoDe includes these amounts, so listing them lets layout F's lines account
        // for the stated value.
        o.setSql(QStringLiteral("SELECT H.DATA, TO_NUMBER(H.COMPLEMENTO) VALOR, O.DESCRICAO") + redutoras(chaves) + QStringLiteral(" ORDER BY H.DATA"));
        o.open();
        for (o.first(); !o.eof(); o.next()) {
            Pagamento pg;
            pg.data = o.fieldByName(QStringLiteral("DATA")).asDateTime().date();
            pg.valor = o.fieldByName(QStringLiteral("VALOR")).asFloat();
            pg.descricao = o.fieldByName(QStringLiteral("DESCRICAO")).asString();
            // An occurrence has no document of its own, so the fixed mark fills both texts.
            pg.documento = pg.documentoForma = QStringLiteral("(OCOR.)");
            pg.ordem = int(lidos.size());
            lidos.push_back(pg);
        }
    }
    // The queries were sorted one by one, so the joined list needs sorting again. Stable sorting
    // keeps the reading order within a day: direct payments, statement payments, then occurrences.
    // The first line matters, as linha takes the reference sentence from it in layouts C and D.
    std::stable_sort(lidos.begin(), lidos.end(), [](const Pagamento& a, const Pagamento& b) { return a.data < b.data; });
    return lidos;
}

// One receipt's row: the company, the amount and its words, the titles, the payment lines and
// observations, the closing sentence, the place and date, the supplier.
QVariantList ReciboPorFornecedor::linha(const Fornecedor& f, const QString& chaves, double pago, const std::vector<Pagamento>& lidos)
{
    QStringList pagamentos, observacoes;
    // In layouts C and D the sentence depends on the first payment and stays empty when none is
    // listed.
    QString referencia = m_doDia ? QString() : QStringLiteral("referente ao pagamento do(s):");
    double totalDia = 0;
    QString tituloAnterior;
    int n = 0;
    // Layout C prints at most four payment lines. For the others the limit is a number too large
    // to be reached.
    const int limite = m_layout == QLatin1String("LAYOUT_C") ? 4 : 1 << 30;
    for (const Pagamento& pg : lidos) {
        // The first payment decides for the whole receipt, also when it covers several titles.
        if (n == 0 && m_doDia) referencia = TF_Titulo_Pagar_DataPagamento::TextoReferencia(pg.qtd, pg.baixa == pg.data);
        // Added before the line limit is applied: six payments of 100 in layout C print four lines
        // but state 600.
        totalDia += pg.valor;
        // A statement payment moved no bank: its line names none.
        const QString banco = pg.banco.isEmpty() ? QString() : QStringLiteral(" do Banco %1 - %2").arg(pg.banco, pg.nomeBanco);
        QString descricao = pg.descricao + (pg.tipo == 29 ? banco : QStringLiteral(" Nº ") + pg.documento + banco);
        // The amount is written in the line when the title has more than one settlement, counted
        // over all dates.
        if (pg.qtd > 1) descricao += QStringLiteral(" no valor de ") + pg.cifra + text::FormatFloat(QStringLiteral("#,##0.00"), pg.valor);
        // Layout F replaces the text built above with fixed columns. leftJustified pads to 30 and
        // 35 characters but does not cut, so a longer text pushes the rest of its line to the
        // right.
        if (m_layout == QLatin1String("LAYOUT_F"))
            descricao = QStringLiteral("Tipo: %1Documento: %2Data: %3  Valor : %4")
                            .arg(pg.descricao.leftJustified(30), pg.documentoForma.leftJustified(35),
                                 pg.data.toString(QStringLiteral("dd/MM/yyyy")), text::FormatFloat(QStringLiteral("#,##0.00"), pg.valor));
        if (n < limite) pagamentos << descricao;
        // At most four observations are kept, whatever the number of payment lines printed.
        if (!pg.observacao.isEmpty() && observacoes.size() < 4) {
            // The title's number is written when it differs from that of the last observation
            // kept. Observations of titles 10, 10 and 11 print as "Título No. 10: ...", an
            // indented line, and "Título No. 11: ...".
            observacoes << (pg.numero != tituloAnterior ? QStringLiteral("Título No. %1: ").arg(pg.numero) : QStringLiteral("  ")) + pg.observacao;
            tituloAnterior = pg.numero;
        }
        ++n;
    }
    // Overwritten by each receipt, so the last one remains for montaPorFornecedor.
    if (m_doDia) valorDoDia = totalDia;
    // The words spell the amount the receipt states, also when only part of the titles'
    // value was paid; a run's receipt spells the title's liquid value in the runs.
    const double recebido = m_doDia ? totalDia : pago;
    const double porExtenso = m_doDia || !m_porTransacao ? recebido : m_c.scalar(kLiquidoDasTransacoes.arg(chaves)).toDouble();
    // The short sentence without full discharge is used in layout F when at least one title of the
    // receipt is unsettled. The other layouts do not look at `liquidada`.
    const QString fechamento = m_layout == QLatin1String("LAYOUT_F") && !f.liquidada
                                   ? QStringLiteral("Por ser verdade, firmo o presente recibo. ")
                                   : QStringLiteral("Por ser verdade, firmo o presente recibo, dando ampla, geral e irrevogável quitação,"
                                                    " nada mais tendo a receber. ");
    const Empresa& e = m_empresa;
    const QString cidade = m_layout == QLatin1String("LAYOUT_F") ? e.cidade + QStringLiteral(" - ") + e.uf : e.cidade;
    const bool formatada = m_layout == QLatin1String("LAYOUT_F");
    // The 21 values follow the order of campos(); the company's name stands in both the first and
    // the seventh place. Without a valid receipt date the last line of the receipt is dated today.
    return {e.razao, e.filial, e.endereco, e.fone, formatada ? e.inscricaoFormatada : e.inscricao, formatada ? e.cnpjFormatado : e.cnpj, e.razao,
            valorTexto(recebido), extenso(porExtenso), referencia, f.titulos.join(QStringLiteral(", ")),
            f.emissoes.join(QStringLiteral(", ")), f.vencimentos.join(QStringLiteral(", ")), pagamentos.join(QLatin1Char('\n')),
            observacoes.join(QLatin1Char('\n')), fechamento,
            cidade + QStringLiteral(", ") + TF_Titulo_Pagar_DataPagamento::DataPorExtenso(m_data.isValid() ? m_data : QDate::currentDate()),
            f.nome, f.endereco, f.cidade, f.cnpj};
}

} // namespace

// Makes the rows first and draws the band only if they were not refused. The date comes from the
// dialog's field and the mode from the liquid-value flag.
QString TF_Titulo_Pagar_DataPagamento::montaPorFornecedor(const QString& layout, double titulo)
{
    ReciboPorFornecedor recibo(conexao(), layout, DataDoRecibo(), d->v_lista_valor_liquidado != QLatin1String("N"));
    const QString recusa = recibo.monta(titulo);
    // The value exists once a receipt of layout C or D was made. A refusal comes before the first
    // one, so the earlier amount is then left alone.
    if (recibo.valorDoDia) d->v_valor_titulo = *recibo.valorDoDia;
    if (!recusa.isEmpty()) return recusa;
    d->ppRecibo.setRows(ReciboPorFornecedor::campos(), recibo.linhas);
    Band& b = d->Recibo.data.detail;
    const bool duasVias = layout != QLatin1String("LAYOUT_D");
    // Two copies take 275 mm, so on A4, 297 mm tall, a second receipt goes to the next page.
    // Layout D has a single copy in 137 mm and leaves its "Via" label empty.
    b.height = duasVias ? 275 : 137;
    copiaDoRecibo(b, duasVias ? QStringLiteral("1ª Via") : QString(), 0, layout);
    if (duasVias) copiaDoRecibo(b, QStringLiteral("2ª Via"), 138, layout);
    return {};
}

// One receipt per chosen title, stating its value, additions, discounts and updated value, paid or
// not. `titulo` serves only to find the company named in "Recebemos de"; the titles come from the
// keys stored under key 0.
QString TF_Titulo_Pagar_DataPagamento::montaPorTitulo(double titulo)
{
    db::Connection& c = conexao();
    const Empresa empresa = leEmpresa(c.scalar(QStringLiteral("SELECT CODIGO_EMPRESA FROM korva_fin.titulo_pagar WHERE SEQUENCIAL_TITULO_PAGAR = :1"), {titulo}));
    db::Query t;
    // The liquid value is computed by the database for the current moment, while additions and
    // discounts are worked out below from the title's terms. NVL turns missing terms into 0, so
    // they add nothing.
    t.setSql(QStringLiteral(
        "SELECT T.SEQUENCIAL_TITULO_PAGAR, T.NUMERO_TITULO, T.VALOR, T.DATA_VENCIMENTO, T.DATA_VENCIMENTO_ORIGINAL, T.DATA_BAIXA,"
        " NVL(T.MULTA, 0) MULTA, NVL(T.MORA_DIARIA, 0) MORA, NVL(T.VALOR_JUROS, 0) JUROS, NVL(T.DESCONTO, 0) DESCONTO, T.TIPO_DESCONTO,"
        " T.DATA_DESCONTO, NVL(T.ABATIMENTO, 0) ABATIMENTO, NVL(T.DESCONTO_DIARIO, 0) DESCONTO_DIARIO,"
        " korva_fin.pkg_titulo_pagar.valor_atualizado(T.SEQUENCIAL_TITULO_PAGAR, SYSDATE) VALOR_LIQUIDO,"
        " NVL(F.RAZAO_SOCIAL, L.RAZAO_SOCIAL) RAZAO_SOCIAL, F.ENDERECO, F.NUMERO, NVL(F.UF, L.UF) UF, F.CIDADE, NVL(F.CGC, L.CGC) CNPJ, F.FONE,"
        " F.CODIGO_BANCO, F.CODIGO_AGENCIA, F.DIGITO_AGENCIA, F.CONTA_CORRENTE_FORNECEDOR, F.DIGITO_CONTA_CORRENTE"
        " FROM korva_fin.titulo_pagar T LEFT JOIN korva_mat.fornecedor F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR"
        " LEFT JOIN korva_fin.cliente L ON L.CODIGO_CLIENTE = T.CODIGO_CLIENTE WHERE %1 ORDER BY 1 /*PRG #4043*/").arg(kTitulosEscolhidos));
    t.open();
    // Paired by position with the values pushed in the loop, so the two lists must change
    // together.
    const QStringList campos = {"VALOR", "ACRESCIMOS", "DESCONTOS", "LIQUIDO", "EXTENSO", "REFERENTE", "BANCO", "AGENCIA", "CONTA",
                                "NOME", "ENDERECO", "CIDADE", "UF", "CNPJ", "FONE", "RECEBEMOS_DE", "DATA_VENCIMENTO_DESC"};
    std::vector<QVariantList> linhas;
    // Read once, so all receipts of one request count their days to the same date.
    const QDate hoje = QDate::currentDate();
    for (t.first(); !t.eof(); t.next()) {
        auto n = [&t](const char* campo) { return t.fieldByName(QString::fromLatin1(campo)).asFloat(); };
        // Inside the loop this `d` hides the member of the same name, so the window's private data
        // cannot be reached as `d->` here.
        auto d = [&t](const char* campo) { return t.fieldByName(QString::fromLatin1(campo)).asDateTime().date(); };
        auto s = [&t](const char* campo) { return t.fieldByName(QString::fromLatin1(campo)).asString(); };
        const double valor = n("VALOR"), liquido = n("VALOR_LIQUIDO");
        const QDate original = d("DATA_VENCIMENTO_ORIGINAL");
        // A settled title is judged late or entitled to its discount by its settlement date, an
        // open one by today's.
        const QDate referencia = d("DATA_BAIXA").isValid() ? d("DATA_BAIXA") : hoje;
        // Days between the original due date and today, never negative: due on the 10th and
        // printed on the 15th gives 5 days late and 0 early. At most one of the two counts is
        // above 0, and without an original due date both are 0.
        const qint64 atraso = original.isValid() ? std::max<qint64>(0, original.daysTo(hoje)) : 0;
        const qint64 antecipacao = original.isValid() ? std::max<qint64>(0, hoje.daysTo(original)) : 0;
        // The fine is due once when paid after the due date; the discount when paid up to its
        // limit date ("%" of the value, else the amount).
        const bool atrasado = d("DATA_VENCIMENTO").isValid() && d("DATA_VENCIMENTO") < referencia;
        // When the updated value equals the title's value within half a cent, neither fine nor
        // discount is shown.
        const bool ajustado = qAbs(valor - liquido) >= 0.005;
        const double multa = ajustado && atrasado ? n("MULTA") : 0;
        // With type "P" a discount of 2 on a value of 500 gives 10.00; with another type it is
        // 2.00. The limit date itself still grants it.
        const double desconto = ajustado && d("DATA_DESCONTO").isValid() && referencia <= d("DATA_DESCONTO")
                                    ? (s("TIPO_DESCONTO") == QLatin1String("P") ? n("DESCONTO") * valor / 100 : n("DESCONTO"))
                                    : 0;
        // A fine of 10, 5 days at 2.00 and interest of 3 add up to 23.00. The daily fee and the
        // interest are included whether or not the fine applies.
        const double acrescimos = multa + atraso * n("MORA") + n("JUROS");
        const double descontos = desconto + n("ABATIMENTO") + antecipacao * n("DESCONTO_DIARIO");
        // Agency 1234 with check digit 5 gives "1234-5"; without a digit the hyphen is left out.
        const auto junta = [&s](const char* a, const char* b) {
            return s(b).isEmpty() ? s(a) : s(a) + QLatin1Char('-') + s(b);
        };
        const QString numero = s("NUMERO");
        // The words in EXTENSO spell the title's own value, not the liquid one.
        linhas.push_back({valorTexto(valor), valorTexto(acrescimos), valorTexto(descontos), valorTexto(liquido), extenso(valor),
                          s("NUMERO_TITULO"), s("CODIGO_BANCO"), junta("CODIGO_AGENCIA", "DIGITO_AGENCIA"),
                          junta("CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_CORRENTE"), s("RAZAO_SOCIAL"),
                          s("ENDERECO") + (numero.isEmpty() ? QString() : QStringLiteral(", ") + numero), s("CIDADE"), s("UF"), s("CNPJ"),
                          s("FONE"), QStringLiteral("Recebemos de ") + empresa.razao.toUpper(),
                          empresa.cidade.toUpper() + QStringLiteral(", ") + DataPorExtenso(d("DATA_VENCIMENTO"))});
    }
    // Reached when none of the stored keys is a title of a company the user may use.
    if (linhas.empty()) return QStringLiteral("ATENÇÃO: É necessário selecionar o(s) Título(s) !");
    d->ppRecibo.setRows(campos, linhas);
    Band& b = d->Recibo.data.detail;
    b.height = 120;
    auto rotulo = [&b](const char* nome, const QString& texto, QRectF r) -> Element& { return b.add(Element::label(QString::fromLatin1(nome), texto, r)); };
    auto campo = [&b](const char* nome, const char* campo, QRectF r) -> Element& {
        return b.add(Element::dataText(QString::fromLatin1(nome), QString::fromLatin1(campo), r));
    };
    rotulo("Titulo", QStringLiteral("R E C I B O"), {80, 2, 50, 7}).font.bold = true;
    int i = 0;
    // Each pair gives one line of the amounts block, at 14, 19, 24 and 29 mm. The column name also
    // builds the element names, such as "RotVALOR" and "RSVALOR", which keeps them distinct.
    for (const auto& [texto, c] : {std::pair{"VALOR .....................", "VALOR"}, std::pair{"ACRÉSCIMOS..........", "ACRESCIMOS"},
                                   std::pair{"DESCONTOS...........", "DESCONTOS"}, std::pair{"LÍQUIDO...................", "LIQUIDO"}}) {
        const double topo = 14 + 5.0 * i++;
        rotulo((QByteArray("Rot") + c).constData(), QString::fromUtf8(texto), {110, topo, 40, 4});
        rotulo((QByteArray("RS") + c).constData(), QStringLiteral("R$"), {151, topo, 8, 4});
        campo(c, c, {160, topo, 36, 4}).align = Align::Right;
    }
    rotulo("RotImportancia", QStringLiteral("A Importância de :"), {0, 38, 30, 4});
    b.add(Element::memo(QStringLiteral("Extenso"), QStringLiteral("EXTENSO"), {31, 38, 165, 8}));
    rotulo("RotReferente", QStringLiteral("Referente a:"), {0, 48, 30, 4});
    campo("Referente", "REFERENTE", {31, 48, 165, 4});
    rotulo("RotBanco", QStringLiteral("BANCO"), {0, 56, 20, 4});
    campo("Banco", "BANCO", {21, 56, 20, 4});
    rotulo("RotAgencia", QStringLiteral("AGENCIA"), {45, 56, 20, 4});
    campo("Agencia", "AGENCIA", {66, 56, 25, 4});
    rotulo("RotConta", QStringLiteral("C/ CORRENTE"), {95, 56, 25, 4});
    campo("Conta", "CONTA", {121, 56, 40, 4});
    campo("Nome", "NOME", {0, 66, 150, 4});
    campo("Endereco", "ENDERECO", {0, 71, 150, 4});
    campo("Cidade", "CIDADE", {0, 76, 80, 4});
    campo("Uf", "UF", {82, 76, 10, 4});
    rotulo("RotCnpj", QStringLiteral("CNPJ/CPF:"), {0, 81, 18, 4});
    campo("Cnpj", "CNPJ", {19, 81, 50, 4});
    rotulo("RotFone", QStringLiteral("FONE:"), {72, 81, 12, 4});
    campo("FoneFornecedor", "FONE", {85, 81, 40, 4});
    campo("RecebemosDe", "RECEBEMOS_DE", {0, 92, 150, 4});
    campo("DataVencimento", "DATA_VENCIMENTO_DESC", {0, 98, 150, 4});
    // The dashed line sits at 118 of the band's 120 mm, so it closes the receipt of each title.
    b.add(Element::line(QStringLiteral("Corte"), {0, 118, 196, 0})).dashed = true;
    return {};
}

// ------------------------------------------------------------------ the list's receipt button

void TF_Titulo_Pagar::B_ReciboClick()
{
    // A closed or empty list has no current title to read; the click then does nothing.
    if (!d->Q_TituloPagar.active() || d->Q_TituloPagar.isEmpty()) return;
    const std::vector<int> escolhidas = d->DBGrid1->selectedRows();
    // The current row must be among the selected ones, because the company, the proposed date and
    // the refusal text are all taken from it.
    if (escolhidas.empty() || std::find(escolhidas.begin(), escolhidas.end(), d->Q_TituloPagar.currentRow()) == escolhidas.end()) {
        ui::dialogs().information(QStringLiteral("ATENÇÃO: É necessário selecionar o(s) Título(s) !"));
        ui::focusControl(d->DBGrid1);
        return;
    }
    // Key 0 is cleared first; keys left from an earlier selection would otherwise be printed along
    // with the new ones.
    LimpaClausulaIn(0);
    // The lambda reads the dataset's current record, so it depends on the grid placing the dataset
    // on each selected row before the call.
    d->DBGrid1->forEachSelectedRow([&] { InsereClausulaIn(0, d->Q_TituloPagar.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat()); });
    const double titulo = d->Q_TituloPagar.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat();
    // Trimmed and in upper case because MontaRecibo compares the layout names exactly.
    const QString layout = LeConfiguracao(QStringLiteral("IMPRIME_RECIBO_PAGAR")).toString().trimmed().toUpper();
    TF_Titulo_Pagar_DataPagamento& dialogo = *d->F_Titulo_Pagar_DataPagamento;
    if (layout == QLatin1String("LAYOUT_C") || layout == QLatin1String("LAYOUT_D")) {
        // The latest payment date of the current title over both payment tables, offered as the
        // default in the dialog. It counts the same settlement kinds that pagamentosDe lists for
        // layouts C and D.
        QDate ultima;
        for (const char* tabela : kTabelasPagamento) {
            const QVariant data = conexao().scalar(
                QStringLiteral("SELECT MAX(TRUNC(P.DATA_PAGAMENTO)) FROM %1 P JOIN korva_fin.tipo_baixa TB"
                               " ON TB.CODIGO_TIPO_BAIXA = P.CODIGO_TIPO_BAIXA WHERE P.SEQUENCIAL_TITULO_PAGAR = :1 AND ").arg(QLatin1String(tabela))
                    + kTiposPagamento,
                {titulo});
            // MAX gives null for a table without payments of the title, and that table is passed
            // over. A direct payment on 03/05 and a statement payment on 10/05 propose 10/05.
            if (!data.isNull() && data.isValid() && (!ultima.isValid() || data.toDateTime().date() > ultima)) ultima = data.toDateTime().date();
        }
        if (!ultima.isValid()) {
            ui::dialogs().warning(QStringLiteral("Não existe Pagamento nesta data!"));
            return;
        }
        dialogo.propoeData(ultima);
        // The dialog object is kept between clicks and may still hold Ok from the last one, so its
        // result is cleared before it is shown.
        dialogo.setModalResult(ui::ModalResult::None);
        if (dialogo.showModal() != ui::ModalResult::Ok) return;
    }
    const QString recusa = dialogo.MontaRecibo(layout, titulo);
    // A refusal leaves the report without a layout, so it must stop here before the preview.
    if (!recusa.isEmpty()) {
        ui::dialogs().warning(recusa);
        return;
    }
    TF_Preview previa(this);
    // The dialog keeps the report and its rows, so they outlive this local preview window.
    previa.Execute(dialogo.Recibo());
}
