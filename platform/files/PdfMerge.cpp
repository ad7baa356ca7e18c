#include "platform/files/PdfMerge.h"

#include "platform/files/PartialFile.h"
#include "platform/files/SharedLibrary.h"

#include <QFile>

#include <qpdf/qpdf-c.h>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace platform::files {

namespace {

// The functions of qpdf's C interface the merge calls, named without the "qpdf_" prefix.
// qpdf is opened the first time PDFs are merged (SharedLibrary.h) rather than linked: a
// process that never merges never loads it nor the libraries it brings (TLS, its
// arithmetic, IDN, JPEG). Its C interface runs the same reading, page copying and writing
// as its C++ classes, and turns their exceptions into error records with the same text.
struct LibQpdf {
    decltype(&::qpdf_init) init;
    decltype(&::qpdf_cleanup) cleanup;
    decltype(&::qpdf_silence_errors) silence_errors;
    decltype(&::qpdf_has_error) has_error;
    decltype(&::qpdf_get_error) get_error;
    decltype(&::qpdf_get_error_full_text) get_error_full_text;
    decltype(&::qpdf_empty_pdf) empty_pdf;
    decltype(&::qpdf_read) read;
    decltype(&::qpdf_get_num_pages) get_num_pages;
    decltype(&::qpdf_get_page_n) get_page_n;
    decltype(&::qpdf_add_page) add_page;
    decltype(&::qpdf_init_write) init_write;
    decltype(&::qpdf_write) write;
};

// qpdf's functions, the library loaded on the first call; throws std::runtime_error
// ("Não foi possível carregar libqpdf.so.29 (...): ... Instale o pacote libqpdf29.") when the
// library or a function is missing.
const LibQpdf& libqpdf()
{
    static const std::pair<LibQpdf, QString> loaded = [] {
        std::pair<LibQpdf, QString> out{};
        SharedLibrary lib(KORVA_QPDF_SONAME, QStringLiteral("a biblioteca de PDF, para juntar arquivos PDF"),
                          QStringLiteral(KORVA_QPDF_PACKAGE));
        LibQpdf& f = out.first;
#define KORVA_QPDF_FUNCTION(name) lib.resolve(f.name, "qpdf_" #name)
        KORVA_QPDF_FUNCTION(init);
        KORVA_QPDF_FUNCTION(cleanup);
        KORVA_QPDF_FUNCTION(silence_errors);
        KORVA_QPDF_FUNCTION(has_error);
        KORVA_QPDF_FUNCTION(get_error);
        KORVA_QPDF_FUNCTION(get_error_full_text);
        KORVA_QPDF_FUNCTION(empty_pdf);
        KORVA_QPDF_FUNCTION(read);
        KORVA_QPDF_FUNCTION(get_num_pages);
        KORVA_QPDF_FUNCTION(get_page_n);
        KORVA_QPDF_FUNCTION(add_page);
        KORVA_QPDF_FUNCTION(init_write);
        KORVA_QPDF_FUNCTION(write);
#undef KORVA_QPDF_FUNCTION
        out.second = lib.error();
        return out;
    }();
    if (!loaded.second.isEmpty())
        throw std::runtime_error(loaded.second.toStdString());
    return loaded.first;
}

// One qpdf document, freed when it goes out of scope. `check` throws qpdf's message (the
// file, the place in it and the fault) when the last call failed.
class Document {
public:
    explicit Document(const LibQpdf& q) : m_q(q), m_data(q.init())
    {
        m_q.silence_errors(m_data);   // the errors are read here, never printed
    }
    ~Document() { m_q.cleanup(&m_data); }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    qpdf_data data() const { return m_data; }

    void check() const
    {
        if (m_q.has_error(m_data))
            throw std::runtime_error(m_q.get_error_full_text(m_data, m_q.get_error(m_data)));
    }

private:
    const LibQpdf& m_q;
    qpdf_data m_data;
};

} // namespace

void mergePdf(const QStringList& inputs, const QString& output)
{
    const LibQpdf& q = libqpdf();
    PartialFile partial(output);
    {
        std::vector<std::unique_ptr<Document>> sources;   // the pages' sources live until written
        Document merged(q);
        q.empty_pdf(merged.data());
        merged.check();
        // qpdf keeps the file names it is given (it reads the sources and opens the output
        // only at write): each name lives in `names` until then.
        std::vector<QByteArray> names;
        names.reserve(size_t(inputs.size()) + 1);
        for (const QString& input : inputs) {
            auto source = std::make_unique<Document>(q);
            names.push_back(QFile::encodeName(input));
            q.read(source->data(), names.back().constData(), nullptr);
            source->check();
            const int pages = q.get_num_pages(source->data());
            source->check();
            for (int i = 0; i < pages; ++i) {
                const qpdf_oh page = q.get_page_n(source->data(), static_cast<size_t>(i));
                source->check();
                q.add_page(merged.data(), source->data(), page, QPDF_FALSE);
                merged.check();
            }
            sources.push_back(std::move(source));
        }
        names.push_back(QFile::encodeName(partial.path()));
        q.init_write(merged.data(), names.back().constData());
        merged.check();
        q.write(merged.data());
        merged.check();
    }
    partial.commit();
}

} // namespace platform::files
