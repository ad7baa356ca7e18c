// TF_Titulo_Pagar: the listing of the titles on the list, the PagFor column's pictures and
// the window's audit row writer.
#include "payables/janelas/U_Titulo_Pagar_p.h"

#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"
#include "shell/C_Comum.h"
#include "shell/U_KORVA.h"
#include "shell/U_Preview.h"

#include <QPainter>
#include <QPixmap>

using namespace platform::report;
namespace db = platform::db;
namespace ui = platform::ui;

namespace {

// A 16-pixel round mark in the colour given (the PagFor column's pictures).
QIcon marca(const QColor& cor)
{
    // A new QPixmap holds undefined pixels, so the transparent fill must come before the painter
    // starts. The 12-pixel circle at offset 2 leaves a 2-pixel rim inside the 16, which keeps the
    // smoothed outline from being cut at the edge.
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(cor.darker(150));
    g.setBrush(cor);
    g.drawEllipse(QRectF(2, 2, 12, 12));
    return QIcon(p);
}

// Shared by the detail amounts and the summary totals, so a column and its sum print with the same
// mask.
const char* const kValor = "##,##0.00";

} // namespace

// DBGrid1 must already hold its RETORNO column, since the pointer is used directly. Both pictures
// are made here, before the cell callback or IconePagFor can hand them out.
void TF_Titulo_Pagar::montaIconesPagFor()
{
    d->Image1 = marca(QColor(0x2e, 0x8b, 0x57));   // nothing awaiting the bank's return
    d->Image2 = marca(QColor(0xff, 0xa5, 0x00));   // an electronic payment awaiting its return
    ui::GridColumn* pagfor = d->DBGrid1->column(QStringLiteral("RETORNO"));
    pagfor->alignment = Qt::AlignCenter;
    pagfor->width = 40;
    pagfor->onGetCellIcon = [this](const ui::GridRow& r) {
        // Any value other than zero counts as awaiting: 0 gives Image1, while 1 or 3 gives Image2.
        return r.value(QStringLiteral("RETORNO")).toDouble() != 0 ? d->Image2 : d->Image1;
    };
    d->DBGrid1->columnsChanged();
    d->DBGrid1->onMouseUp = [this] { DBGrid1MouseUp(); };
}

// The PagFor column keeps its 40 pixels whatever the user dragged it to.
void TF_Titulo_Pagar::DBGrid1MouseUp()
{
    // This runs on each mouse release over the grid, so it leaves at once when the width is still
    // 40 and the columns are refreshed only after a real drag.
    ui::GridColumn* pagfor = d->DBGrid1->column(QStringLiteral("RETORNO"));
    if (!pagfor || pagfor->width == 40) return;
    pagfor->width = 40;
    d->DBGrid1->columnsChanged();
}

// Builds the fixed layout by adding elements to the bands, so a second call would double them;
// B_PrintClick guards against that. The element names are a contract with ppRelatorioBeforePrint,
// which looks them up by name to fill in what changes between printings.
void TF_Titulo_Pagar::montaListagem()
{
    platform::report::Report& r = d->ppRelatorio;
    r.name = QStringLiteral("Listagem de Títulos a Pagar");
    r.page = PageSetup::a4();
    r.page.orientation = Orientation::Landscape;
    // Landscape A4 is 297 mm wide, so margins of 8 leave 281, the width that the header line and
    // the columns are laid out to fill.
    r.page.setMargins(8);
    r.onEmpty = OnEmpty::PageWithBands;
    r.setPipeline(QStringLiteral("ppBDEPipeline1"), &d->ppBDEPipeline1);
    r.setPipeline(QStringLiteral("ppBDEPipeline2"), &d->ppBDEPipeline2);
    r.data.pipeline = QStringLiteral("ppBDEPipeline1");

    Band& cab = r.pageHeader;
    cab.height = 26;
    cab.add(Element::picture(QStringLiteral("ppImage1"), {0, 0, 30, 14}, ImageFit::KeepAspect));
    cab.add(Element::label(QStringLiteral("ppTitulo"), QStringLiteral("Listagem de Títulos a Pagar"), {60, 2, 160, 7})).font = {"Arial", 13, true};
    // The four state boxes as they stood on the list.
    const char* caixas[] = {"Abertos", "Liquidados", "Vencidos", "PagFor"};
    for (int i = 0; i < 4; ++i) {
        // Boxes start at 60, 92, 124 and 156. In the first, the square ends at 63.5 and the
        // caption runs from 65 to 90, leaving 2 before the next box.
        const double x = 60 + 32.0 * i;
        const QString nome = QString::fromLatin1(caixas[i]);
        cab.add(Element::rect(QStringLiteral("ppCaixa") + nome, {x, 11, 3.5, 3.5}));
        Element& marcado = cab.add(Element::label(QStringLiteral("ppMarca") + nome, QStringLiteral("X"), {x + 0.6, 10.8, 3, 4}));
        marcado.font.pointSize = 7;
        cab.add(Element::label(QStringLiteral("ppRotulo") + nome, nome, {x + 5, 10.8, 25, 4}));
    }
    cab.add(Element::label(QStringLiteral("ppRotuloEmpresa"), QStringLiteral("Empresa:"), {60, 16.5, 18, 4})).font.bold = true;
    cab.add(Element::label(QStringLiteral("ppEmpresa"), QString(), {79, 16.5, 180, 4}));
    cab.add(Element::line(QStringLiteral("ppLinhaCabecalho"), {0, 25, 281, 0}));

    struct Coluna { const char* titulo; const char* campo; double x, w; bool valor; };
    // Each column starts 1 after the previous one ends: 178 + 25 + 1 = 204 for VALOR_ABERTO, and
    // the last ends at 256 + 25 = 281. Widening one means shifting those to its right. The field
    // name also serves as the suffix of the element names.
    const Coluna colunas[] = {{"Emp.", "CODIGO_EMPRESA", 0, 10, false},      {"Chave", "SEQUENCIAL_TITULO_PAGAR", 11, 16, false},
                              {"Esp.", "CODIGO_ESPECIE", 28, 10, false},     {"Número", "NUMERO_TITULO", 39, 28, false},
                              {"Favorecido", "RAZAO_SOCIAL_FORNECEDOR", 68, 70, false},
                              {"Emissão", "DATA_EMISSAO", 139, 18, false},   {"Vencimento", "DATA_VENCIMENTO", 158, 19, false},
                              {"Vr. Original", "VALOR", 178, 25, true},      {"Vr. Aberto", "VALOR_ABERTO", 204, 25, true},
                              {"Vr. Atualizado", "VALOR_ATUALIZADO", 230, 25, true}, {"Vr.Pago", "VALOR_PAGO", 256, 25, true}};
    r.columnHeader.height = 6;
    r.data.detail.height = 4.5;
    r.summary.height = 8;
    // The rule starts at 178, where the first amount column begins, and its 103 reaches the right
    // edge at 281, so it covers just the four summed columns.
    r.summary.add(Element::line(QStringLiteral("ppLinhaTotal"), {178, 0.5, 103, 0}));
    r.summary.add(Element::label(QStringLiteral("ppRotuloTotal"), QStringLiteral("Total"), {139, 1.5, 30, 4})).font.bold = true;
    for (const Coluna& c : colunas) {
        const QString campo = QString::fromLatin1(c.campo);
        Element& t = r.columnHeader.add(Element::label(QStringLiteral("ppCab_") + campo, QString::fromUtf8(c.titulo), {c.x, 1, c.w, 4}));
        t.font.bold = true;
        Element& det = r.data.detail.add(Element::dataText(QStringLiteral("ppDet_") + campo, campo, {c.x, 0.2, c.w, 4},
                                                         c.valor ? QString::fromLatin1(kValor) : QString()));
        det.font.pointSize = 7;
        // Only amount columns go on to right alignment and a total label. The columns flagged here
        // must stay the same four that ppRelatorioBeforePrint sums, because it writes to each
        // ppTotal_ label without checking that it was found.
        if (!c.valor) continue;
        t.align = det.align = Align::Right;
        Element& s = r.summary.add(Element::label(QStringLiteral("ppTotal_") + campo, QString(), {c.x, 1.5, c.w, 4}));
        s.align = Align::Right;
        s.font.bold = true;
    }

    r.pageFooter.height = 8;
    r.pageFooter.borderTop = true;
    r.pageFooter.add(Element::label(QStringLiteral("ppRodape"), QStringLiteral("KORVA - Sistemas Corporativos"), {0, 2, 70, 4}));
    r.pageFooter.add(Element::label(QStringLiteral("ppRotuloEmissao"), QStringLiteral("Emissão:"), {90, 2, 16, 4}));
    r.pageFooter.add(Element::systemValue(QStringLiteral("ppEmissao"), SystemValue::PrintDateTime, {107, 2, 40, 4},
                                          QStringLiteral("mm/dd/yyyy h:nn:ss")));
    r.pageFooter.add(Element::label(QStringLiteral("ppUsuario"), QString(), {160, 2, 60, 4}));
    r.pageFooter.add(Element::systemValue(QStringLiteral("ppPagina"), SystemValue::PageNumberOfCount, {250, 2, 31, 4})).align = Align::Right;

    r.beforePrint = [this](platform::report::Report&) { ppRelatorioBeforePrint(); };
}

// Refreshes whatever depends on the window's state at printing time: user, state marks, company
// and totals. The layout is kept between printings, so each of these texts is overwritten on every
// run.
void TF_Titulo_Pagar::ppRelatorioBeforePrint()
{
    platform::report::Report& r = d->ppRelatorio;
    // The company logo goes into the header once; a picture that cannot be read stays out.
    Element* logo = r.findElement(QStringLiteral("ppImage1"));
    // The flag is set before the load is tried, so a logo that fails is not asked for again on
    // later printings.
    if (logo && logo->visible && logo->image.isNull() && !d->m_logoPosto) {
        d->m_logoPosto = true;
        try {
            logo->image = LogotipoEmpresa();
        } catch (const db::Error&) {
        }
    }
    r.findElement(QStringLiteral("ppUsuario"))->text = QStringLiteral("Usuário: ") + UsuarioAtual();

    const std::pair<const char*, ui::CheckBox*> caixas[] = {{"Abertos", d->CheckBox1}, {"Liquidados", d->CheckBox2},
                                                           {"Vencidos", d->CheckBox3}, {"PagFor", d->CheckBox4}};
    for (const auto& [nome, caixa] : caixas)
        r.findElement(QStringLiteral("ppMarca") + QString::fromLatin1(nome))->visible = caixa->isChecked();
    const double empresa = EmpresaCombo();
    QString razao;
    // When the query is closed or the company is not found, razao stays empty, which also wipes
    // the name left by an earlier printing.
    if (d->Q_Empresa.active() && d->Q_Empresa.locate(QStringLiteral("CODIGO_EMPRESA"), empresa))
        razao = d->Q_Empresa.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString();
    r.findElement(QStringLiteral("ppEmpresa"))->text = razao;

    // The summary: the sums of the four amounts over the rows listed.
    for (const char* campo : {"VALOR", "VALOR_ABERTO", "VALOR_ATUALIZADO", "VALOR_PAGO"}) {
        const QString nome = QString::fromLatin1(campo);
        double soma = 0;
        // Rows are read by index, so the list's current record does not move. Amounts of 100.00
        // and 50.50 total 150.50; a closed query or an absent field leaves the sum at zero.
        if (d->Q_TituloPagar.active())
            if (const db::Field* f = d->Q_TituloPagar.findField(nome))
                for (int i = 0; i < d->Q_TituloPagar.recordCount(); ++i) soma += d->Q_TituloPagar.valueAt(i, f->index()).toDouble();
        r.findElement(QStringLiteral("ppTotal_") + nome)->text = platform::text::FormatFloat(QString::fromLatin1(kValor), soma);
    }
}

// Returns the window's own report without building its layout, so the reference is valid only
// while the window's data lives.
platform::report::Report& TF_Titulo_Pagar::Listagem()
{
    return d->ppRelatorio;
}

// Gives the same pictures the grid column shows, so montaIconesPagFor must have run first.
const QIcon& TF_Titulo_Pagar::IconePagFor(bool retornoPendente) const
{
    return retornoPendente ? d->Image2 : d->Image1;
}

void TF_Titulo_Pagar::B_PrintClick()
{
    // An empty detail band means the layout was not built yet, so it is built on the first
    // printing and reused afterwards.
    if (d->ppRelatorio.data.detail.elements().empty()) montaListagem();
    // The bound controls are held still while the report walks the same query that feeds the list.
    // Both ways out enable them again, and an exception is passed on after that.
    d->Q_TituloPagar.disableControls();
    try {
        TF_Preview F_Preview(this);
        F_Preview.Execute(d->ppRelatorio);
    } catch (...) {
        d->Q_TituloPagar.enableControls();
        throw;
    }
    d->Q_TituloPagar.enableControls();
}

void TF_Titulo_Pagar::Registra_Log_Korva(QString& log, const QString& action, const QString& form)
{
    const QVariant ativa = LeConfiguracao(QStringLiteral("ativa_log_auditoria"));
    bool numero = false;
    const double valor = ativa.toString().toDouble(&numero);
    if (numero && valor == 0) {
        db::Query q;
        q.sql().add(QStringLiteral("BEGIN"));
        q.sql().add(QStringLiteral("  INSERT INTO KORVA.LOG_KORVA (USUARIO, DATA, FORM, ACTION, OBSERVACAO)"));
        q.sql().add(QStringLiteral("  VALUES (:USUARIO, :DATA, :FORM, :ACTION, :OBSERVACAO);"));
        // The commit belongs to the block itself, so it ends the session's transaction, and
        // changes still pending on that same connection are committed with the row.
        q.sql().add(QStringLiteral("  COMMIT;"));
        q.sql().add(QStringLiteral("END;"));
        q.paramByName(QStringLiteral("USUARIO")).setAsString(UsuarioAtual());
        q.paramByName(QStringLiteral("DATA")).setAsDateTime(DataHoraServidor());
        q.paramByName(QStringLiteral("FORM")).setAsString(form);
        q.paramByName(QStringLiteral("ACTION")).setAsString(action);
        q.paramByName(QStringLiteral("OBSERVACAO")).setAsString(log);
        try {
            q.execSQL();
        } catch (const db::Error&) {
            // The audit row never stops the user's work.
        }
    }
    // The caller's text is emptied whether the row was written, skipped or refused by the
    // database, so the next action starts with a blank log.
    log.clear();
}

void TF_Titulo_Pagar::InserirTituloPagar(double /*Id_Titulo_Pagar*/)
{
    ui::dialogs().warning(QStringLiteral("Teste"));
}
