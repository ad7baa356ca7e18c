#pragma once
// PDF files shown and printed by the program itself (Qt PDF), so that no outside viewer
// has to be installed: PdfViewer shows a file page by page, sendToPrinter sends a file to a
// CUPS queue and reports a refusal in Portuguese.
#include "platform/report/Report.h"

#include <QWidget>

class QPdfDocument;
class QPdfView;

namespace platform::report {

class PdfViewer : public QWidget {
public:
    explicit PdfViewer(QWidget* parent = nullptr);
    ~PdfViewer() override;

    // Loads the file and shows its first page; throws Error ("O arquivo ... não pôde ser
    // aberto como PDF: ...") for a missing, damaged or protected file.
    void load(const QString& file);
    QString file() const { return m_file; }

    int pageCount() const;
    int currentPage() const;         // from 1; 0 without a document
    void gotoPage(int page);         // clamped to the pages there are
    void nextPage() { gotoPage(currentPage() + 1); }
    void priorPage() { gotoPage(currentPage() - 1); }
    void setFitToWidth(bool on);     // off: the whole page

    QPdfDocument* document() const { return m_document; }
    QPdfView* view() const { return m_view; }

private:
    QPdfDocument* m_document = nullptr;
    QPdfView* m_view = nullptr;
    QString m_file;
};

// Sends a file (a PDF, or anything CUPS prints) to the queue printer (the default
// destination when empty) with `lp [-d printer] [-n copies] -- file` (no shell) and waits
// for lp's answer. A refusal (no default printer, an unknown queue, lp missing or silent)
// throws Error in Portuguese with lp's own words after it.
void sendToPrinter(const QString& file, const QString& printer = {}, int copies = 1);

// The Portuguese text for lp's refusal (exposed for tests).
QString lpRefusalMessage(const QString& printer, const QString& lpMessage);

} // namespace platform::report
