#pragma once
// The pages of a PDF file on screen, as the PDF-pages plugin (platform/report/pdfpages/,
// Qt PDF) builds them for PdfViewer. This header is the whole boundary between the two and
// includes no Qt PDF header: a process loads Qt PDF, and the network and image libraries it
// brings, only when the plugin is loaded, the first time a PDF is viewed.
#include <QString>

#include <functional>

class QWidget;

namespace platform::report {

class PdfPages {
public:
    virtual ~PdfPages() = default;

    // The pages' widget, a child of the parent given to the plugin, which frees it.
    virtual QWidget* widget() = 0;
    // Loads the file and shows its first page. Empty when the file has pages; otherwise why
    // it cannot be shown ("o arquivo não existe", "o conteúdo não é um PDF válido", ...) and
    // no document is left open.
    virtual QString load(const QString& file) = 0;
    virtual int pageCount() const = 0;            // 0 without a document
    virtual int currentPage() const = 0;          // from 0
    virtual void jump(int page) = 0;              // from 0, within the pages there are
    virtual void setFitToWidth(bool on) = 0;      // off: the whole page
    // Called whenever the current page changes; an empty function stops the calls.
    virtual void setPageChanged(std::function<void()> changed) = 0;
};

// The plugin's one entry point, found by the name kCreatePdfPages.
using CreatePdfPages = PdfPages* (*)(QWidget* parent);
inline constexpr const char* kCreatePdfPages = "korva_create_pdf_pages";

} // namespace platform::report
