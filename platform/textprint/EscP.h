#pragma once
// ESC/P output of text pages: the printer model's control sequences and the encoder.
#include "platform/textprint/TextPage.h"

#include <QByteArray>
#include <vector>

namespace platform::textprint {

enum class Linha { Seis, Oito };   // lines per inch

// Default pitch of a page, in characters per inch (in the component's order).
enum class Tamanho { S05cpp, S10cpp, S12cpp, S17cpp, S20cpp, S15cpp };

// How letters outside ASCII reach the printer.
enum class Acentuacao {
    SemAcento,     // accents removed ("ação" prints "acao")
    CodePage850    // the printer's PC850 table is selected and letters are sent in it
};

// Control sequences of a printer model. After a text in a font of its own the encoder
// sends `Reset` and the page's pitch again, so every font change starts from plain text.
struct ControlCodes {
    QByteArray Inicializar;    // start of every job
    QByteArray Reset;          // back to 10 cpi, no bold, italic, underline or expanded
    QByteArray AvancaSextos;   // 6 lines per inch
    QByteArray AvancaOitavos;  // 8 lines per inch
    QByteArray TamanhoPagina;  // page length; the number of lines is appended as one byte
    QByteArray SaltoPagina;    // form feed
    QByteArray Normal10;
    QByteArray Comprimir12;
    QByteArray Comprimir15;
    QByteArray Comprimir17;
    QByteArray Comprimir20;
    QByteArray Negrito;
    QByteArray Italico;
    QByteArray Sublinhado;
    QByteArray Expandido;

    static ControlCodes epson();   // standard ESC/P (Epson LX and compatible printers)
};

struct EscPSettings {
    ControlCodes codes = ControlCodes::epson();
    Linha linesPerInch = Linha::Seis;
    Tamanho pitch = Tamanho::S10cpp;
    int pageLines = 66;
    Acentuacao acentuacao = Acentuacao::SemAcento;
};

// The job: initialise, line spacing, page length and pitch; each page's lines from the
// first to the last one in use, each ended by CR LF; a form feed after every page.
QByteArray encodeEscP(const std::vector<TextPage>& pages, const EscPSettings& settings);

// Letters without their accents ("Ç" -> "C", "º" -> "o"); other non-ASCII becomes "?".
QString removeAccents(const QString& text);

} // namespace platform::textprint
