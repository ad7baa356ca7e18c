#pragma once
// The component's own windows: the preview of the text pages, painted monospaced, and
// the printer set-up dialog.
#include <QDialog>
#include <functional>

class QLabel;
class QSpinBox;
class QComboBox;
class QLineEdit;
class QCheckBox;

namespace platform::textprint {

class TextPrinter;

// One page drawn as the printer's grid: one cell per column, the page width marked, and
// text past it in red.
class TextPageView : public QWidget {
public:
    explicit TextPageView(const TextPrinter& printer, QWidget* parent = nullptr);
    void setPage(int page);   // from 1
    int page() const { return m_page; }
    void setZoom(int percent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont cellFont() const;
    const TextPrinter& m_printer;
    int m_page = 1;
    int m_zoom = 100;
};

class TextPreviewWindow : public QDialog {
public:
    explicit TextPreviewWindow(TextPrinter& printer, QWidget* parent = nullptr);

    void gotoPage(int page);
    int currentPage() const;
    // Sends the job, as the "Imprimir" button does; failures go to onError.
    void printJob();
    // Writes the pages into a PDF file, as "Salvar PDF" does: the file chosen by askPdfFile
    // (nothing when it gives an empty name); failures go to onError. True when written.
    bool savePdf();

    std::function<void(int)> pageChanged;
    std::function<void(const QString&)> onError;   // default: a warning box
    std::function<QString()> askPdfFile;            // default: the save-file dialog

private:
    void refresh();
    TextPrinter& m_printer;
    TextPageView* m_view;
    QLabel* m_pageLabel;
    QLabel* m_status;
};

// The set-up dialog: queue or device, copies.
class TextSetupDialog : public QDialog {
public:
    explicit TextSetupDialog(TextPrinter& printer, QWidget* parent = nullptr);
    void apply();   // writes the choices into the component (OK does it)

private:
    TextPrinter& m_printer;
    QCheckBox* m_spooler;
    QComboBox* m_queue;
    QLineEdit* m_port;
    QSpinBox* m_copies;
};

// The default handlers of TextPrinter: modal windows.
bool runSetupDialog(TextPrinter& printer);
void runPreview(TextPrinter& printer);

} // namespace platform::textprint
