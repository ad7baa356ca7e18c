#pragma once
// PDF files for the tests of the PDF merge: written with Qt, one drawn number a page, and
// their pages counted with qpdf (link qpdf::libqpdf, define POINTERHOLDER_TRANSITION=4).
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

namespace korva::test {

// Writes a PDF of that many pages at path and returns the path.
inline QString pdfOfPages(const QString& path, int pages)
{
    QPdfWriter pdf(path);
    QPainter p(&pdf);
    for (int i = 0; i < pages; ++i) {
        if (i)
            pdf.newPage();
        p.drawText(100, 100, QString::number(i));
    }
    return path;
}

// The pages of the PDF at path; throws when it is not one.
inline int pageCount(const QString& path)
{
    QPDF pdf;
    pdf.processFile(QFile::encodeName(path).constData());
    return static_cast<int>(QPDFPageDocumentHelper(pdf).getAllPages().size());
}

} // namespace korva::test
