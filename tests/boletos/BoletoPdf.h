#pragma once
// Reading a boleto back from its PDF: the page's text (pdftotext) and the digits of the
// interleaved 2 of 5 barcode, decoded from the page rasterised by pdftoppm, by our own
// reading of the bars and by an independent reader (zbarimg of zbar-tools).
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace korva::test {

inline QString textoPdf(const QString& pdf, int pagina = 1)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(pagina), QStringLiteral("-l"),
                                          QString::number(pagina), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The barcode digits of a page, "" when no barcode is found. The page is rasterised at
// 400 dpi; the barcode is the lowest row of the page with many dark runs.
inline QString codigoBarrasPdf(const QString& pdf, int pagina = 1)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("pagina"));
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("400"), QStringLiteral("-gray"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), QStringLiteral("-f"), QString::number(pagina),
                                         QStringLiteral("-l"), QString::number(pagina), pdf, base});
    p.waitForFinished(60000);
    const QImage img(base + QStringLiteral(".png"));
    if (img.isNull())
        return {};
    for (int y = img.height() - 1; y >= 0; --y) {
        std::vector<int> runs;
        bool escuro = false;
        int inicio = -1, comprimento = 0;
        for (int x = 0; x < img.width(); ++x) {
            const bool d = qGray(img.pixel(x, y)) < 128;
            if (inicio < 0) {
                if (!d) continue;
                inicio = x;
                escuro = true;
                comprimento = 1;
                continue;
            }
            if (d == escuro) {
                ++comprimento;
            } else {
                runs.push_back(comprimento);
                escuro = d;
                comprimento = 1;
            }
        }
        if (escuro && comprimento > 0)
            runs.push_back(comprimento);
        if (runs.size() < 200)
            continue;
        // Start: four narrow elements; each pair of digits: ten elements; stop: three.
        if ((runs.size() - 7) % 10 != 0)
            continue;
        int menor = 1 << 30, maior = 0;
        for (int r : runs) {
            menor = std::min(menor, r);
            maior = std::max(maior, r);
        }
        const double limite = (menor + maior) / 2.0;
        static const char* const padroes[10] = {"nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw", "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn"};
        auto digito = [&](const QString& p) {
            for (int d = 0; d < 10; ++d)
                if (p == QLatin1String(padroes[d])) return d;
            return -1;
        };
        QString digitos;
        bool ok = true;
        for (size_t i = 4; i + 3 < runs.size(); i += 10) {
            QString barras, espacos;
            for (int k = 0; k < 5; ++k) {
                barras += runs[i + 2 * k] > limite ? u'w' : u'n';
                espacos += runs[i + 2 * k + 1] > limite ? u'w' : u'n';
            }
            const int a = digito(barras), b = digito(espacos);
            if (a < 0 || b < 0) {
                ok = false;
                break;
            }
            digitos += QString::number(a) + QString::number(b);
        }
        if (ok)
            return digitos;
    }
    return {};
}

// Whether the independent barcode reader is installed (with the rasteriser it reads from).
inline bool temZbarimg()
{
    return !QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

// The interleaved 2 of 5 codes zbarimg reads on a page rasterised at 300 dpi.
inline QStringList codigosZbar(const QString& pdf, int pagina = 1)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("pagina"));
    QProcess r;
    r.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), QStringLiteral("-f"), QString::number(pagina),
                                         QStringLiteral("-l"), QString::number(pagina), pdf, base});
    r.waitForFinished(60000);
    QProcess z;
    z.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"),
                                        QStringLiteral("-Si25.enable"), base + QStringLiteral(".png")});
    z.waitForFinished(60000);
    return QString::fromLatin1(z.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace korva::test
