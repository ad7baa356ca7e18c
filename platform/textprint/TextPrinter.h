#pragma once
// The dot-matrix text printer component that print layouts write to: set the page
// properties, Abrir, Imp/ImpF at a line and column (from 1), Novapagina, Fechar. The job
// goes as ESC/P through a CUPS raw queue (`lp -o raw`), or straight to a device or file,
// or to the preview window first. The component keeps every property, its Tag among them,
// from one report to the next.
//
//   TextPrinter& rd = ...;                 // the host's component
//   rd.FonteTamanhoPadrao = Tamanho::S20cpp;
//   rd.TamanhoQteColunas = 160;
//   rd.TamanhoQteLinhas = 86;
//   rd.TamanhoQteLPP = Linha::Oito;
//   rd.UsaGerenciadorImpr = true;
//   rd.Abrir();
//   rd.ImpF(4, 117, "000123", {TipoFonte::expandido});
//   rd.Imp(16, 1, razaoSocial);
//   rd.Novapagina();
//   if (rd.Tag == 0) { rd.Setup(); rd.Tag = 1; }
//   rd.Fechar();
#include "platform/textprint/EscP.h"
#include "platform/textprint/TextPage.h"

#include <QColor>
#include <QString>
#include <functional>
#include <stdexcept>
#include <vector>

namespace platform::textprint {

// A failure of the component (no report open, the queue refused the job...); the message
// is the user's (Portuguese).
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

struct OpcoesPreview {
    bool Preview = false;   // Fechar shows the preview instead of printing at once
};

// A text the layout placed where the page cannot hold it.
struct MisplacedText {
    enum class Kind { PastWidth, PastLength, BeforeStart };
    Kind kind;
    int page;
    int line;
    int column;
    QString text;
    QString message() const;   // Portuguese, for logs and the preview's status line
};

class TextPrinter {
public:
    TextPrinter();

    // Page properties, read by Abrir.
    int TamanhoQteColunas = 80;
    int TamanhoQteLinhas = 66;
    Linha TamanhoQteLPP = Linha::Seis;
    Tamanho FonteTamanhoPadrao = Tamanho::S10cpp;
    // Output properties, read by Fechar.
    bool UsaGerenciadorImpr = true;   // through the CUPS queue `Impressora`; else to `PortaComunicacao`
    QString Impressora;               // CUPS queue; empty: the default destination
    QString PortaComunicacao;         // device or file path ("LPT1" is /dev/lp0)
    int NumerodeCopias = 1;
    textprint::Acentuacao Acentuacao = textprint::Acentuacao::SemAcento;
    ControlCodes CodigosControle = ControlCodes::epson();
    textprint::OpcoesPreview OpcoesPreview;
    int Tag = 0;                      // free for the caller; kept across reports
    // When set, the job goes to this file instead of the queue or the device: a name
    // ending in ".txt" gets the pages' text (lines right-trimmed, a form feed between
    // pages), any other the ESC/P job. A print-to-file of the host's, not of the layouts.
    QString outputFile;

    // Starts a new report with the properties above; an earlier report left open is
    // discarded. Throws Error for a page size the printer cannot take.
    bool Abrir();
    // Writes the text from that line and column (from 1) in the default pitch / the font
    // set. The colour is accepted for the callers' sake and not printed.
    bool Imp(int Linha, int Coluna, const QString& texto, const QColor& Cor = {});
    bool ImpF(int Linha, int Coluna, const QString& texto, Fonte fonte, const QColor& Cor = {});
    // Ends the current page; the next text starts a new one. A page that is ended before
    // anything is written on it prints blank; the one started by the last Novapagina
    // prints only if something is written on it. Returns the number of the next page.
    int Novapagina();
    // The set-up dialog (printer, copies); false when cancelled.
    bool Setup();
    // Ends the report and sends it (or shows the preview when OpcoesPreview.Preview).
    // Throws Error when the queue or the device refuses the job.
    bool Fechar();
    // Discards the open report: nothing of it is printed. False when none was open.
    bool Abortar();

    // True once the job of the current report was taken by the queue, the device or the
    // file (by Fechar, or by the preview's print button); false after Abrir, after a
    // refusal and after a preview closed without printing. Saving a PDF is no print.
    bool jobAccepted() const { return m_jobAccepted; }

    bool isOpen() const { return m_open; }
    // The page the current report was opened with (the properties may change meanwhile).
    int reportColumns() const { return m_columns; }
    int reportLines() const { return m_lines; }
    Linha reportLinesPerInch() const { return m_lpp; }
    Tamanho reportPitch() const { return m_pitch; }

    // The report's pages, also after Fechar (until the next Abrir).
    const std::vector<TextPage>& pages() const { return m_pages; }
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    // The lines of a page (from 1), right-trimmed, at least TamanhoQteLinhas of them.
    QStringList pageLines(int page) const;
    // Texts placed past the page width or length, or before line or column 1.
    std::vector<MisplacedText> check() const;
    // The ESC/P job of the current pages.
    QByteArray escP() const;
    // Sends the ESC/P job to the queue or the device (Fechar does it; the preview's print
    // button too).
    void send();

    // Replaceable for tests and for the host: the set-up dialog and the preview. The
    // defaults are the component's own windows.
    std::function<bool(TextPrinter&)> setupHandler;
    std::function<void(TextPrinter&)> previewHandler;
    static void setDefaultSetupHandler(std::function<bool(TextPrinter&)> handler);
    static void setDefaultPreviewHandler(std::function<void(TextPrinter&)> handler);

private:
    TextPage& currentPage();
    void sendJob();
    void place(int line, int column, const QString& text, Fonte fonte);

    bool m_open = false;
    bool m_pageEnded = false;
    bool m_jobAccepted = false;
    std::vector<TextPage> m_pages;
    // What the report was opened with; the properties may change while it is open.
    int m_columns = 80;
    int m_lines = 66;
    Linha m_lpp = Linha::Seis;
    Tamanho m_pitch = Tamanho::S10cpp;
    std::vector<MisplacedText> m_misplaced;
};

} // namespace platform::textprint
