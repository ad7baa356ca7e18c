/*
 * Collects the text of a report into pages of cells and delivers it as a job. Abrir freezes the
 * page properties and clears the old report, Imp and ImpF write through place, and Novapagina ends
 * a page. Fechar then logs misplaced texts and either calls the preview handler or sends. The
 * pages stay in memory after Fechar, so the preview can print or save them later. Delivery goes to
 * outputFile if set, otherwise to the device or to the lp command, and failures are thrown as
 * Error.
 */
#include "platform/textprint/TextPrinter.h"

#include "platform/textprint/TextPreview.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QtDebug>

namespace platform::textprint {

namespace {

// The handler lives in a function-local static, built on first use, so a TextPrinter created
// during static initialisation already finds it.
std::function<bool(TextPrinter&)>& defaultSetup()
{
    static std::function<bool(TextPrinter&)> handler = [](TextPrinter& p) { return runSetupDialog(p); };
    return handler;
}

std::function<void(TextPrinter&)>& defaultPreview()
{
    static std::function<void(TextPrinter&)> handler = [](TextPrinter& p) { runPreview(p); };
    return handler;
}

// "LPT1" names the first parallel port as the host's settings write it.
QString devicePath(const QString& port)
{
    // "LPT1" becomes "/dev/lp0" and "lpt2:" becomes "/dev/lp1"; other values pass through trimmed,
    // as a device or file path.
    static const QRegularExpression lpt(QStringLiteral("^LPT([1-9]):?$"), QRegularExpression::CaseInsensitiveOption);
    const QString trimmed = port.trimmed();
    const auto m = lpt.match(trimmed);
    if (m.hasMatch())
        return QStringLiteral("/dev/lp%1").arg(m.captured(1).toInt() - 1);
    return trimmed;
}

} // namespace

QString MisplacedText::message() const
{
    // The text goes in as the last argument, so a "%1" inside it is not replaced by a later arg
    // call.
    switch (kind) {
    case Kind::PastWidth:
        return QStringLiteral("Texto além da largura da página (página %1, linha %2, coluna %3): \"%4\"")
            .arg(page).arg(line).arg(column).arg(text);
    case Kind::PastLength:
        return QStringLiteral("Texto além do fim da página (página %1, linha %2, coluna %3): \"%4\"")
            .arg(page).arg(line).arg(column).arg(text);
    case Kind::BeforeStart:
        return QStringLiteral("Texto em posição inválida (página %1, linha %2, coluna %3): \"%4\"")
            .arg(page).arg(line).arg(column).arg(text);
    }
    return {};
}

// Copies the defaults current at this moment; changing them later affects printers built
// afterwards, not this one.
TextPrinter::TextPrinter()
    : setupHandler(defaultSetup()), previewHandler(defaultPreview())
{
}

void TextPrinter::setDefaultSetupHandler(std::function<bool(TextPrinter&)> handler)
{
    defaultSetup() = std::move(handler);
}

void TextPrinter::setDefaultPreviewHandler(std::function<void(TextPrinter&)> handler)
{
    defaultPreview() = std::move(handler);
}

bool TextPrinter::Abrir()
{
    // Checked before anything is cleared, so a refused size leaves the previous report as it was.
    if (TamanhoQteLinhas < 1 || TamanhoQteLinhas > 127 || TamanhoQteColunas < 1 || TamanhoQteColunas > 255)
        throw Error(QStringLiteral("Tamanho de página inválido para a impressora: %1 linhas e %2 colunas.")
                        .arg(TamanhoQteLinhas).arg(TamanhoQteColunas));
    m_pages.clear();
    m_misplaced.clear();
    m_columns = TamanhoQteColunas;
    m_lines = TamanhoQteLinhas;
    m_lpp = TamanhoQteLPP;
    m_pitch = FonteTamanhoPadrao;
    m_open = true;
    // No page exists yet: the first text, or a Novapagina, creates it.
    m_pageEnded = true;
    m_jobAccepted = false;
    return true;
}

bool TextPrinter::Abortar()
{
    // Works on an open report only. After Fechar it returns false and the pages stay.
    if (!m_open)
        return false;
    m_open = false;
    m_pages.clear();
    m_misplaced.clear();
    m_jobAccepted = false;
    return true;
}

// Creates a page lazily when the previous one has ended. The reference is good until the next page
// is added, since growing the vector may move its elements.
TextPage& TextPrinter::currentPage()
{
    if (m_pageEnded) {
        m_pages.emplace_back();
        m_pageEnded = false;
    }
    return m_pages.back();
}

void TextPrinter::place(int line, int column, const QString& text, Fonte fonte)
{
    if (!m_open)
        throw Error(QStringLiteral("A impressão não foi aberta."));
    // Runs before the test for empty text, so writing an empty string still brings the page into
    // being.
    TextPage& page = currentPage();
    if (text.isEmpty())
        return;
    if (line < 1 || column < 1) {
        m_misplaced.push_back({MisplacedText::Kind::BeforeStart, pageCount(), line, column, text});
        line = std::max(1, line);
        column = std::max(1, column);
    }
    page.write(line, column, text, fonte);
}

bool TextPrinter::Imp(int Linha, int Coluna, const QString& texto, const QColor&)
{
    place(Linha, Coluna, texto, {});
    return true;
}

bool TextPrinter::ImpF(int Linha, int Coluna, const QString& texto, Fonte fonte, const QColor&)
{
    place(Linha, Coluna, texto, fonte);
    return true;
}

int TextPrinter::Novapagina()
{
    if (!m_open)
        throw Error(QStringLiteral("A impressão não foi aberta."));
    // Still set means nothing was started since the last page end, so a blank page is added. Right
    // after Abrir, two calls leave two blank pages and return 2 and then 3.
    if (m_pageEnded)
        m_pages.emplace_back();
    m_pageEnded = true;
    return pageCount() + 1;
}

bool TextPrinter::Setup()
{
    // Without a handler the set-up counts as accepted.
    return setupHandler ? setupHandler(*this) : true;
}

bool TextPrinter::Fechar()
{
    if (!m_open)
        return false;
    // Closed before delivery: if send throws, the report is no longer open but its pages remain,
    // and send can be called again.
    m_open = false;
    // Misplaced text is logged and does not stop the job.
    for (const MisplacedText& misplaced : check())
        qWarning().noquote() << misplaced.message();
    // The handler decides whether to print, by calling send itself; Fechar returns true either
    // way.
    if (OpcoesPreview.Preview && previewHandler)
        previewHandler(*this);
    else
        send();
    return true;
}

QStringList TextPrinter::pageLines(int page) const
{
    if (page < 1 || page > pageCount())
        return {};
    return m_pages[page - 1].text(m_lines);
}

std::vector<MisplacedText> TextPrinter::check() const
{
    std::vector<MisplacedText> misplaced = m_misplaced;
    for (int p = 1; p <= pageCount(); ++p) {
        const TextPage& page = m_pages[p - 1];
        for (int n = 1; n <= page.lineCount(); ++n) {
            const auto& cells = page.line(n);
            // Past the last line the whole line is misplaced; otherwise just the cells beyond the
            // width. With 80 columns and "ABCDE" in cells 77 to 81, the scan starts at 80 and
            // reports "DE" at column 81.
            const int from = n > m_lines ? 0 : m_columns;
            int first = -1;
            QString text;
            for (int i = from; i < int(cells.size()); ++i) {
                if (!cells[i].written)
                    continue;
                if (first < 0)
                    first = i;
                text += cells[i].ch;
            }
            // Blanks alone are not reported. Separate texts past the edge of one line come out
            // joined, as one entry.
            if (first >= 0 && !text.trimmed().isEmpty())
                misplaced.push_back({n > m_lines ? MisplacedText::Kind::PastLength : MisplacedText::Kind::PastWidth,
                                     p, n, first + 1, text});
        }
    }
    return misplaced;
}

// Page length, spacing and pitch are those fixed by Abrir, while the control codes and accent
// handling are read now and may change until the job is sent.
QByteArray TextPrinter::escP() const
{
    EscPSettings s;
    s.codes = CodigosControle;
    s.linesPerInch = m_lpp;
    s.pitch = m_pitch;
    s.pageLines = m_lines;
    s.acentuacao = Acentuacao;
    return encodeEscP(m_pages, s);
}

void TextPrinter::send()
{
    if (m_pages.empty())
        return;
    sendJob();
    // Reached only when sendJob did not throw; an empty report returns earlier and is not marked
    // as accepted.
    m_jobAccepted = true;
}

void TextPrinter::sendJob()
{
    // Takes precedence over queue and device, and writes one copy whatever NumerodeCopias says.
    if (!outputFile.isEmpty()) {
        QByteArray conteudo;
        if (outputFile.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
            for (int p = 1; p <= pageCount(); ++p) {
                if (p > 1)
                    conteudo += '\f';
                conteudo += pageLines(p).join(u'\n').toUtf8() + '\n';
            }
        } else {
            conteudo = escP();
        }
        QFile out(outputFile);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(conteudo) != conteudo.size())
            throw Error(QStringLiteral("Não foi possível gravar a impressão em \"%1\": %2").arg(outputFile, out.errorString()));
        return;
    }
    const QByteArray job = escP();
    const int copies = std::max(1, NumerodeCopias);
    if (!UsaGerenciadorImpr) {
        const QString path = devicePath(PortaComunicacao);
        if (path.isEmpty())
            throw Error(QStringLiteral("A porta de comunicação da impressora não foi configurada."));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Error(QStringLiteral("Não foi possível enviar a impressão para \"%1\": %2").arg(path, out.errorString()));
        // A device has no spooler to repeat the job, so the bytes are written once per copy; the
        // queue gets the number through -n.
        for (int i = 0; i < copies; ++i)
            if (out.write(job) != job.size())
                throw Error(QStringLiteral("Não foi possível enviar a impressão para \"%1\": %2").arg(path, out.errorString()));
        return;
    }

    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/korva-impressao-XXXXXX.prn"));
    // lp reads the file by name from another process, so the data must be flushed first. The file
    // is removed when this object goes away, which is why the code waits for lp to finish.
    if (!file.open() || file.write(job) != job.size() || !file.flush())
        throw Error(QStringLiteral("Não foi possível gravar o arquivo temporário da impressão: %1").arg(file.errorString()));
    QStringList args;
    const QString queue = Impressora.trimmed();
    if (!queue.isEmpty())
        args << QStringLiteral("-d") << queue;
    // Raw keeps the print system from filtering the ESC/P bytes.
    args << QStringLiteral("-o") << QStringLiteral("raw");
    if (copies > 1)
        args << QStringLiteral("-n") << QString::number(copies);
    args << QStringLiteral("--") << file.fileName();

    const QString queueName = queue.isEmpty() ? QStringLiteral("padrão") : queue;
    QProcess lp;
    lp.start(QStringLiteral("lp"), args);
    if (!lp.waitForStarted(10000))
        throw Error(QStringLiteral("Não foi possível executar o comando lp para a impressora \"%1\": %2")
                        .arg(queueName, lp.errorString()));
    // After a minute lp is killed, with a short wait so that the process has ended before its
    // object is destroyed.
    if (!lp.waitForFinished(60000)) {
        lp.kill();
        lp.waitForFinished(1000);
        throw Error(QStringLiteral("A impressora \"%1\" não respondeu ao comando lp.").arg(queueName));
    }
    // Both tests are needed, as the exit code means nothing after a crash. Success means lp took
    // the job, not that the paper is printed.
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0)
        throw Error(QStringLiteral("A impressora \"%1\" recusou a impressão: %2")
                        .arg(queueName, QString::fromLocal8Bit(lp.readAllStandardError()).trimmed()));
}

} // namespace platform::textprint
