/*
 * Loads libxlsxwriter on the first call and hands out a table of its functions. The outcome, table
 * or error text, is kept in a static pair, so later calls neither load nor resolve again.
 */
#include "platform/files/XlsxWriterLibrary.h"

#include "platform/files/SharedLibrary.h"

#include <stdexcept>
#include <utility>

namespace platform::files {

const LibXlsxWriter& libxlsxwriter()
{
    // Loaded once for the process (a function-local static: one thread loads, the others wait).
    static const std::pair<LibXlsxWriter, QString> loaded = [] {
        // Value-initialised: the pointers start null and the error text empty.
        std::pair<LibXlsxWriter, QString> out{};
        SharedLibrary lib(KORVA_XLSXWRITER_SONAME, QStringLiteral("a biblioteca de planilhas XLSX"),
                          QStringLiteral(KORVA_XLSXWRITER_PACKAGE));
        LibXlsxWriter& f = out.first;
#define KORVA_XLSXWRITER_FUNCTION(name) lib.resolve(f.name, #name)
        // The macro uses one name for both the table's member and the exported symbol, so the two
        // cannot drift apart.
        KORVA_XLSXWRITER_FUNCTION(workbook_new);
        KORVA_XLSXWRITER_FUNCTION(workbook_add_worksheet);
        KORVA_XLSXWRITER_FUNCTION(workbook_add_format);
        KORVA_XLSXWRITER_FUNCTION(workbook_close);
        KORVA_XLSXWRITER_FUNCTION(format_set_bold);
        KORVA_XLSXWRITER_FUNCTION(format_set_num_format);
        KORVA_XLSXWRITER_FUNCTION(worksheet_write_string);
        KORVA_XLSXWRITER_FUNCTION(worksheet_write_number);
        KORVA_XLSXWRITER_FUNCTION(worksheet_write_datetime);
        KORVA_XLSXWRITER_FUNCTION(worksheet_set_column);
        KORVA_XLSXWRITER_FUNCTION(lxw_strerror);
#undef KORVA_XLSXWRITER_FUNCTION
        out.second = lib.error();
        return out;
    }();
    // Thrown outside the initialiser on purpose: a throw inside it would leave the static unset
    // and the next call would load again. As it is, a failure repeats the same message until the
    // process ends.
    if (!loaded.second.isEmpty())
        throw std::runtime_error(loaded.second.toStdString());
    return loaded.first;
}

} // namespace platform::files
