#include "platform/files/PdfMerge.h"

#include "platform/files/PartialFile.h"

#include <QFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <memory>
#include <vector>

namespace platform::files {

void mergePdf(const QStringList& inputs, const QString& output)
{
    PartialFile partial(output);
    {
        std::vector<std::unique_ptr<QPDF>> sources;   // the pages' sources live until written
        QPDF merged;
        merged.emptyPDF();
        QPDFPageDocumentHelper pages(merged);
        for (const QString& input : inputs) {
            auto source = std::make_unique<QPDF>();
            source->processFile(QFile::encodeName(input).constData());
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*source).getAllPages())
                pages.addPage(page, false);
            sources.push_back(std::move(source));
        }
        QPDFWriter writer(merged, QFile::encodeName(partial.path()).constData());
        writer.write();
    }
    partial.commit();
}

} // namespace platform::files
