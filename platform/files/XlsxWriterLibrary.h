#pragma once
// libxlsxwriter, opened the first time a workbook is written (SharedLibrary.h) rather than
// linked: a process that never exports a spreadsheet never loads it. The header declares
// libxlsxwriter's types; its functions are called through libxlsxwriter().
#include <xlsxwriter.h>

namespace platform::files {

// The functions of libxlsxwriter the spreadsheet writers call, under their own names.
struct LibXlsxWriter {
    decltype(&::workbook_new) workbook_new;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet;
    decltype(&::workbook_add_format) workbook_add_format;
    decltype(&::workbook_close) workbook_close;
    decltype(&::format_set_bold) format_set_bold;
    decltype(&::format_set_num_format) format_set_num_format;
    decltype(&::worksheet_write_string) worksheet_write_string;
    decltype(&::worksheet_write_number) worksheet_write_number;
    decltype(&::worksheet_write_datetime) worksheet_write_datetime;
    decltype(&::worksheet_set_column) worksheet_set_column;
    decltype(&::lxw_strerror) lxw_strerror;
};

// libxlsxwriter's functions, the library loaded on the first call; throws std::runtime_error
// ("Não foi possível carregar libxlsxwriter.so.4 (a biblioteca de planilhas XLSX): ...
// Instale o pacote libxlsxwriter4.") when the library or a function is missing.
const LibXlsxWriter& libxlsxwriter();

} // namespace platform::files
