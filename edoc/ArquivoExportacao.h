#pragma once
// The customers' shipping files ("expedição") in the text kinds of their layouts: one line
// per row of the caller's query, one field per column, each shaped by the format of the
// layout field at the same position (korva_ven.layout_exp_rec_campos).
//
//     edoc::ArquivoExportacao arquivo;
//     const QString tipo = edoc::retornaFormatoLayoutArquivo(idLayout);   // "T", "P", "F", ...
//     try {
//         arquivo.gerarArquivoExportacao(dados, tipo, idLayout, caminho);
//     } catch (const platform::db::Error& e) {
//         ... arquivo.colunaAtual() ...   // "3 - Peso", the column being written
//     }
#include <QString>

namespace platform::db { class Dataset; }

namespace edoc {

// FORMATO of korva_ven.layout_arquivo_exp_rec for the layout: "T" comma-separated, "P"
// semicolon-separated, "F" fixed width, "J" JSON and "E" CSV; empty
// for an unknown layout.
QString retornaFormatoLayoutArquivo(double idLayout);

// The value (a single blank when empty) padded with blanks, or cut, to the mask's length.
QString completarComEspacos(const QString& mascara, const QString& valor);

// The number through TO_CHAR with the layout's mask: "," of the mask read as ".", "FM"
// dropped, cut to the mask's length and trimmed; a mask written with a comma gives a comma.
QString formatarNumeroMascara(const QString& mascara, double valor);

// A "dd/mm/yyyy hh:nn:ss" text through TO_CHAR with an Oracle date mask ("," read as ".").
QString formatarDataMascara(const QString& valor, const QString& mascara);

class ArquivoExportacao {
public:
    // Writes the file (replacing it, in the Windows code page, CR LF after every line) for
    // kind "T", "P" or "F", "E" (a header line, then ";"-separated values) or "J" (one JSON
    // array on one line, an object per row keyed by the column headers); any other kind
    // writes an empty file. A column's header is its field's display label, else its name. A database or format error
    // raises with the column's position and name in colunaAtual(); the file is then left
    // incomplete and the caller deletes it.
    void gerarArquivoExportacao(platform::db::Dataset& consulta, const QString& tipo, double idLayout,
                                const QString& nomeArquivo);

    // Position + " - " + name of the column being written (kept after an error).
    const QString& colunaAtual() const { return m_colunaAtual; }

private:
    QString m_colunaAtual;
};

} // namespace edoc
