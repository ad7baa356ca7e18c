// The PDF-pages plugin: PdfViewer's pages drawn by Qt PDF. It is a library of its own, loaded
// the first time a PDF is viewed (PdfViewer.cpp), so that processes that never show one do
// not load Qt PDF.
#include "platform/report/PdfPages.h"

#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPointF>
#include <QVBoxLayout>
#include <QWidget>

#include <utility>

namespace {

using platform::report::PdfPages;

QString pdfLoadFailure(QPdfDocument::Error e)
{
    switch (e) {
    case QPdfDocument::Error::FileNotFound:
        return QStringLiteral("o arquivo não existe");
    case QPdfDocument::Error::InvalidFileFormat:
        return QStringLiteral("o conteúdo não é um PDF válido");
    case QPdfDocument::Error::IncorrectPassword:
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return QStringLiteral("o arquivo é protegido por senha");
    default:
        return QStringLiteral("erro desconhecido");
    }
}

class Pages final : public QWidget, public PdfPages {
public:
    explicit Pages(QWidget* parent) : QWidget(parent)
    {
        m_document = new QPdfDocument(this);
        m_view = new QPdfView(this);
        m_view->setObjectName(QStringLiteral("pdfView"));
        m_view->setDocument(m_document);
        m_view->setPageMode(QPdfView::PageMode::MultiPage);
        m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
        connect(m_view->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, [this](int) {
            if (m_changed)
                m_changed();
        });
    }

    ~Pages() override
    {
        // The document announces its closing to the view and the view its page to whoever
        // listens: neither may reach widgets that are being destroyed.
        m_changed = nullptr;
        m_view->pageNavigator()->disconnect();
        m_view->setDocument(nullptr);
        m_document->disconnect();
    }

    QWidget* widget() override { return this; }

    QString load(const QString& file) override
    {
        const QPdfDocument::Error e = m_document->load(file);
        if (e == QPdfDocument::Error::None && m_document->pageCount() > 0)
            return {};
        m_document->close();
        return e == QPdfDocument::Error::None ? QStringLiteral("o arquivo não tem páginas") : pdfLoadFailure(e);
    }

    int pageCount() const override
    {
        return m_document->status() == QPdfDocument::Status::Ready ? m_document->pageCount() : 0;
    }

    int currentPage() const override { return m_view->pageNavigator()->currentPage(); }
    void jump(int page) override { m_view->pageNavigator()->jump(page, QPointF(), 0); }

    void setFitToWidth(bool on) override
    {
        m_view->setZoomMode(on ? QPdfView::ZoomMode::FitToWidth : QPdfView::ZoomMode::FitInView);
    }

    void setPageChanged(std::function<void()> changed) override { m_changed = std::move(changed); }

private:
    QPdfDocument* m_document = nullptr;
    QPdfView* m_view = nullptr;
    std::function<void()> m_changed;
};

} // namespace

extern "C" __attribute__((visibility("default"))) PdfPages* korva_create_pdf_pages(QWidget* parent)
{
    return new Pages(parent);
}
