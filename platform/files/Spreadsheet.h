#pragma once
// Spreadsheet export of a dataset (XLSX, libxlsxwriter).
#include <QList>
#include <QString>

namespace platform::db { class Dataset; }

namespace platform::files {

// One column of the sheet: the field, its title (empty: the field's display name) and a
// Delphi display mask (empty: the field's display format).
struct SpreadsheetColumn {
    QString field;
    QString title;
    QString format;
};

// Writes a bold title row and every row of the dataset (numbers as numbers, dates as
// dates, the rest as text; NULL cells stay empty) into an XLSX workbook at file, replacing
// an older file only once the new one is complete. Throws std::runtime_error with the
// reason when the workbook cannot be written, db::Error for a field the dataset lacks.
void writeSpreadsheet(const QString& file, db::Dataset& data, const QList<SpreadsheetColumn>& columns);

} // namespace platform::files
