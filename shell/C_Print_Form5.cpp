/*
 * Gives print dialogs their preview and their export to spreadsheet and PDF. Both spreadsheet
 * exports walk the caller's query from first to last row and write through Planilha, which owns
 * the workbook. They differ in how a cell gets its type: exportar_excel2 goes by the field's kind,
 * while exportar_excel tries the text as a number and then as a date. They leave the query at its
 * end, so a caller that needs its position must restore it.
 */
#include "shell/C_Print_Form5.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/files/XlsxWriterLibrary.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Language.h"
#include "shell/C_Comum.h"
#include "shell/U_KORVA.h"
#include "shell/U_Preview.h"
#include "shell/U_RelatorioExportar.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

namespace ui = platform::ui;
using platform::db::FieldKind;

TF_Print_Form5* F_Print_Form5 = nullptr;

namespace {

const QString Sobrescrever =
    QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");

lxw_datetime dataPlanilha(const QDateTime& d)
{
    return lxw_datetime{d.date().year(), d.date().month(), d.date().day(), d.time().hour(), d.time().minute(),
                        double(d.time().second())};
}

// A spreadsheet file written whole: closed (and saved) when it goes out of scope.
struct Planilha {
    explicit Planilha(const QString& caminho) : x(platform::files::libxlsxwriter())
    {
        // Kept in a variable so that the bytes stay alive while workbook_new reads the pointer.
        const QByteArray c = caminho.toLocal8Bit();
        livro = x.workbook_new(c.constData());
        if (!livro)
            throw std::runtime_error("workbook_new");
        folha = x.workbook_add_worksheet(livro, "Relatório");
        // Spreadsheets store a date as a plain number, so without this format a date cell would
        // show just that number.
        data = x.workbook_add_format(livro);
        x.format_set_num_format(data, "dd/mm/yyyy hh:mm:ss");
    }
    // Covers the case where an exception leaves the scope before fecha. The result of closing is
    // dropped here, so a writer that must know whether the file was saved has to call fecha.
    ~Planilha()
    {
        if (livro)
            x.workbook_close(livro);
    }
    void fecha()
    {
        // livro is cleared before the close, because workbook_close frees the workbook even when
        // it reports an error. The destructor then finds null and does not close it a second time.
        lxw_workbook* l = livro;
        livro = nullptr;
        if (x.workbook_close(l) != LXW_NO_ERROR)
            throw std::runtime_error("workbook_close");
    }
    const platform::files::LibXlsxWriter& x;
    lxw_workbook* livro = nullptr;
    lxw_worksheet* folha = nullptr;
    lxw_format* data = nullptr;
};

} // namespace

struct TF_Print_Form5::Private {
    platform::ui::SpeedButton* B_Exportar = nullptr;
    platform::ui::SpeedButton* B_Envia = nullptr;

    platform::db::Query* MainTable = nullptr;
    platform::report::Report* ppRelatorio = nullptr;
    int QuantidadeColunas = 0;
    int forma_exportar = 0;
    QString caminho;
};

TF_Print_Form5::TF_Print_Form5(QWidget* owner, const QString& name)
    : TPrintFormComum(owner, name, ui::EnterRule::NextControlExceptMemo), d(std::make_unique<Private>())
{
    VariantePrint v;
    v.dicaVisualiza = QStringLiteral("Exibir o relatório em vídeo");
    v.dicaImprime = QStringLiteral("Imprimir o relatório");
    v.dicaSair = QStringLiteral("Fechar a janela");
    // Runs while the base builds its buttons, so it must be set before montaBotoes. Both extra
    // buttons start hidden.
    v.aposImprime = [this](const BarraJanela& barra) {
        d->B_Exportar = BotaoBarra(barra, QStringLiteral("B_Exportar"), QStringLiteral("E&xportar"), QStringLiteral("Exportar"));
        d->B_Exportar->setVisible(false);
        d->B_Envia = BotaoBarra(barra, QStringLiteral("B_Envia"), QStringLiteral("&Envia"), QStringLiteral("Enviar E-mail"));
        d->B_Envia->setVisible(false);
    };
    montaBotoes(v);
    new ui::LanguageTable(this, QStringLiteral("siLang_F_Print_Form5"));
}

TF_Print_Form5::~TF_Print_Form5() = default;

void TF_Print_Form5::Preview(QObject*, platform::report::Report& Report)
{
    TF_Preview F_Preview;
    F_Preview.Execute(Report);
}

void TF_Print_Form5::exportar_relatorio(platform::db::Query* Q_Registro, platform::report::Report* relatorio,
                                        int NumeroTotalColunas)
{
    // The export window lives on the stack, and showModal holds this method until it closes, so
    // the query and report pointers need to stay valid just that long.
    TF_RelatorioExportar exportar;
    exportar.setQ_Registro(Q_Registro);
    exportar.setPpRelatorio(relatorio);
    exportar.setNumeroTotalColunas(NumeroTotalColunas);
    exportar.showModal();
}

// Writes all fields with a cell type taken from the field's kind, then offers to open the file.
// Any standard exception on the way, from the query as well as from the library, ends in the one
// error message.
void TF_Print_Form5::exportar_excel2(platform::db::Query& Q_Registro, const QString& arquivo)
{
    try {
        Planilha p(arquivo);
        for (int c = 0; c < Q_Registro.fieldCount(); ++c)
            p.x.worksheet_write_string(p.folha, 0, lxw_col_t(c), Q_Registro.field(c).displayName().toUtf8().constData(), nullptr);
        // Row 0 holds the titles, so data starts at row 1.
        lxw_row_t linha = 1;
        for (Q_Registro.first(); !Q_Registro.eof(); Q_Registro.next(), ++linha) {
            for (int c = 0; c < Q_Registro.fieldCount(); ++c) {
                const platform::db::Field& f = Q_Registro.field(c);
                const lxw_col_t col = lxw_col_t(c);
                // A null leaves its cell blank; the column number comes from the field index, so
                // the values after it stay under their titles.
                if (f.isNull())
                    continue;
                switch (f.kind()) {
                case FieldKind::Float:
                    p.x.worksheet_write_number(p.folha, linha, col, f.asFloat(), nullptr);
                    break;
                case FieldKind::Integer:
                    // Spreadsheet numbers are doubles, which hold integers exactly up to 2 to the
                    // power of 53.
                    p.x.worksheet_write_number(p.folha, linha, col, double(f.asInteger()), nullptr);
                    break;
                case FieldKind::Date:
                case FieldKind::DateTime: {
                    lxw_datetime d = dataPlanilha(f.asDateTime());
                    p.x.worksheet_write_datetime(p.folha, linha, col, &d, p.data);
                    break;
                }
                default:
                    p.x.worksheet_write_string(p.folha, linha, col, f.displayText().toUtf8().constData(), nullptr);
                    break;
                }
            }
        }
        // Closed inside the try, so that a failure to save is reported as an error instead of
        // being followed by the success question.
        p.fecha();
    } catch (const std::exception&) {
        ui::dialogs().information(QStringLiteral(
            "Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice."));
        return;
    }
    if (ui::dialogs().message(ui::MsgKind::Confirmation,
                              QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?"),
                              ui::Buttons::YesNo, QStringLiteral(".:: Processo Concluído ::.")) == ui::ModalResult::Yes)
        AbrePlanilha(arquivo);
}

// Asks before overwriting, then writes the first columns with widths fitted to their content.
// There is no catch here: exceptions reach the caller, and the success message is skipped.
void TF_Print_Form5::exportar_excel(platform::db::Query& Q_Registro, const QString& arquivo, int NumeroTotalColunas)
{
    if (QFileInfo::exists(arquivo) &&
        ui::dialogs().message(ui::MsgKind::Warning, Sobrescrever, ui::Buttons::YesNo) != ui::ModalResult::Yes)
        return;
    // Zero means every field; otherwise the smaller number wins, so asking for 12 columns of an
    // 8-field query gives 8.
    const int colunas = NumeroTotalColunas == 0 ? Q_Registro.fieldCount()
                                                : std::min(NumeroTotalColunas, Q_Registro.fieldCount());
    {
        // The inner block ends the wait cursor and the sheet before the closing message appears.
        CursorEspera espera;
        Planilha p(arquivo);
        std::vector<int> larguras(size_t(colunas), 0);
        for (int c = 0; c < colunas; ++c) {
            const QString nome = Q_Registro.field(c).displayName();
            p.x.worksheet_write_string(p.folha, 0, lxw_col_t(c), nome.toUtf8().constData(), nullptr);
            // Widths are in characters, with some room added: a four-letter title starts at 7, and
            // a value of ten characters raises the column to 15.
            larguras[size_t(c)] = int(nome.size()) + 3;
        }
        lxw_row_t linha = 1;
        for (Q_Registro.first(); !Q_Registro.eof(); Q_Registro.next(), ++linha) {
            for (int c = 0; c < colunas; ++c) {
                const platform::db::Field& f = Q_Registro.field(c);
                if (f.isNull())
                    continue;
                const QString texto = f.asString();
                larguras[size_t(c)] = std::max(larguras[size_t(c)], int(texto.size()) + 5);
                // A number as the Brazilian settings read one (decimal comma, no thousands dot).
                bool numero = true;
                double v = 0;
                try {
                    // The content decides, not the field's kind: a text field that holds 1,5 is
                    // written as the number 1.5. The exception is the normal way to learn that a
                    // text is no number.
                    v = platform::text::StrToFloat(texto);
                } catch (const platform::text::ConversionError&) {
                    numero = false;
                }
                if (numero) {
                    p.x.worksheet_write_number(p.folha, linha, lxw_col_t(c), v, nullptr);
                    continue;
                }
                // Date fields give their value directly; other texts must match dd/MM/yyyy in
                // full, so 05/03/2024 becomes 5 March at midnight. Anything else yields an invalid
                // date and is written as text.
                const QDateTime d = f.kind() == FieldKind::Date || f.kind() == FieldKind::DateTime
                                        ? f.asDateTime()
                                        : QDateTime(QDate::fromString(texto, QStringLiteral("dd/MM/yyyy")), QTime(0, 0));
                if (d.isValid()) {
                    lxw_datetime x = dataPlanilha(d);
                    p.x.worksheet_write_datetime(p.folha, linha, lxw_col_t(c), &x, p.data);
                } else {
                    p.x.worksheet_write_string(p.folha, linha, lxw_col_t(c), texto.toUtf8().constData(), nullptr);
                }
            }
        }
        // Done after the last row, since any row can still widen a column.
        for (int c = 0; c < colunas; ++c)
            p.x.worksheet_set_column(p.folha, lxw_col_t(c), lxw_col_t(c), larguras[size_t(c)], nullptr);
        p.fecha();
    }
    ui::dialogs().information(QStringLiteral("Relatório exportado com sucesso"));
}

void TF_Print_Form5::exportar_pdf(platform::report::Report& relatorio, const QString& arquivo)
{
    // Asked before the report runs, so a refusal costs no report run and leaves the file as it is.
    if (QFileInfo::exists(arquivo) &&
        ui::dialogs().message(ui::MsgKind::Warning, Sobrescrever, ui::Buttons::YesNo) != ui::ModalResult::Yes)
        return;
    platform::report::writePdf(relatorio.run(), arquivo);
    ui::dialogs().information(QStringLiteral("Relatório exportado com sucesso"));
}

void TF_Print_Form5::AbrePlanilha(const QString& arquivo)
{
    // A false result from AbreArquivo is shown as a warning; the file already written stays where
    // it is.
    if (!AbreArquivo(arquivo))
        ui::dialogs().warning(QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\n"
                                             "Verifique se algum destes softwares estão instalado!"),
                              QStringLiteral(".:: Advertência ::."));
}
