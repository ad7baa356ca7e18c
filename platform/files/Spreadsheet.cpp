/*
 * Exports the rows of a dataset to an XLSX workbook, written under a temporary path that becomes
 * the requested file only at the end. writeSpreadsheet() settles each column's field, kind and
 * cell format once, writes the title row, then walks the rows and picks the cell type by field
 * kind. libxlsxwriter puts the file on disk when the workbook is closed, so the order is fixed:
 * cells, close, error check, commit.
 */
#include "platform/files/Spreadsheet.h"

#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/files/PartialFile.h"
#include "platform/files/XlsxWriterLibrary.h"

#include <QDateTime>
#include <QFile>

#include <stdexcept>
#include <vector>

namespace platform::files {

namespace {

using db::FieldKind;

// Delphi date masks name minutes "nn"; spreadsheets call them "mm" after an hour.
QString sheetFormat(const QString& mask, FieldKind kind)
{
    // Only date masks are translated, and they get a default when empty: "dd/mm/yyyy hh:nn"
    // becomes "dd/mm/yyyy hh:mm".
    if (kind == FieldKind::Date || kind == FieldKind::DateTime) {
        if (mask.isEmpty())
            return kind == FieldKind::Date ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("dd/mm/yyyy hh:mm:ss");
        QString m = mask;
        return m.replace(QStringLiteral("nn"), QStringLiteral("mm"), Qt::CaseInsensitive);
    }
    // An empty mask of another kind stays empty, which the caller takes as "no cell format".
    return mask;
}

// Closes the workbook when an exception leaves writeSpreadsheet() early; workbook_close also frees
// the sheets and formats, so nothing else releases them.
struct Workbook {
    const LibXlsxWriter& x;
    lxw_workbook* book = nullptr;
    ~Workbook()
    {
        if (book)
            x.workbook_close(book);
    }
};

} // namespace

void writeSpreadsheet(const QString& file, db::Dataset& data, const QList<SpreadsheetColumn>& columns)
{
    const LibXlsxWriter& x = libxlsxwriter();
    PartialFile partial(file);
    // Declared after `partial`, so on an exception the workbook is closed before `partial` is
    // destroyed.
    Workbook w{x};
    w.book = x.workbook_new(QFile::encodeName(partial.path()).constData());
    if (!w.book)
        throw std::runtime_error(("Não foi possível criar " + file).toStdString());
    lxw_worksheet* sheet = x.workbook_add_worksheet(w.book, nullptr);
    lxw_format* title = x.workbook_add_format(w.book);
    x.format_set_bold(title);

    struct Column {
        int index;
        FieldKind kind;
        lxw_format* format;
    };
    // Resolved once per column, so the row loop needs no lookup by field name; the position in
    // `cols` is the sheet column.
    std::vector<Column> cols;
    for (int c = 0; c < columns.size(); ++c) {
        const db::Field& field = data.fieldByName(columns[c].field);
        const QString mask =
            sheetFormat(columns[c].format.isEmpty() ? field.displayFormat : columns[c].format, field.kind());
        lxw_format* format = nullptr;
        if (!mask.isEmpty()) {
            format = x.workbook_add_format(w.book);
            x.format_set_num_format(format, mask.toUtf8().constData());
        }
        cols.push_back({field.index(), field.kind(), format});
        const QString caption = columns[c].title.isEmpty() ? field.displayName() : columns[c].title;
        x.worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), caption.toUtf8().constData(), title);
    }
    for (int row = 0; row < data.rowCount(); ++row) {
        // Sheet row 0 holds the titles: dataset row 0 goes to sheet row 1.
        const auto r = static_cast<lxw_row_t>(row + 1);
        for (size_t c = 0; c < cols.size(); ++c) {
            const QVariant v = data.valueAt(row, cols[c].index);
            if (db::isNull(v))
                continue;
            const auto col = static_cast<lxw_col_t>(c);
            switch (cols[c].kind) {
            case FieldKind::Integer:
            case FieldKind::Float:
            case FieldKind::Decimal:
                x.worksheet_write_number(sheet, r, col, v.toDouble(), cols[c].format);
                break;
            case FieldKind::Date:
            case FieldKind::DateTime: {
                // Seconds carry the milliseconds as a fraction: 7 s and 250 ms give 7.25.
                const QDateTime d = v.toDateTime();
                lxw_datetime dt{d.date().year(), d.date().month(), d.date().day(), d.time().hour(),
                                d.time().minute(), d.time().second() + d.time().msec() / 1000.0};
                x.worksheet_write_datetime(sheet, r, col, &dt, cols[c].format);
                break;
            }
            default:
                x.worksheet_write_string(sheet, r, col, db::valueToString(v).toUtf8().constData(), cols[c].format);
                break;
            }
        }
    }
    const lxw_error error = x.workbook_close(w.book);
    // workbook_close frees the workbook even when it reports an error; cleared before the throw,
    // or ~Workbook would close it twice.
    w.book = nullptr;
    if (error != LXW_NO_ERROR)
        throw std::runtime_error(std::string("Erro ao gravar a planilha: ") + x.lxw_strerror(error));
    partial.commit();
}

} // namespace platform::files
