/*
 * Merges a row's values into ODT and DOCX models: it opens the zip in memory, parses the XML parts
 * that hold text, and records which text nodes each "<<NAME>>" marker touches. The constructor
 * does that analysis once and keeps the parsed parts, the marker names and the original bytes.
 * mescla then rebuilds the touched nodes from the recorded pieces, serialises those parts and has
 * ArquivoZip put them into a fresh copy of the archive. Since mescla writes into the parsed
 * documents that the object keeps, calls on one object must not overlap. textoDocumento goes
 * through the same paragraph and text helpers, but only reads.
 */
#include "printing/documentos/MesclaDocumento.h"

#include "platform/files/SharedLibrary.h"

#include <pugixml.hpp>
#include <zip.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace documentos {

namespace {

// The functions of libzip the archive calls, named without the "zip_" prefix. libzip is
// opened the first time a model is read (platform/files/SharedLibrary.h) rather than linked:
// a process that never merges a document never loads it.
struct LibZip {
    // decltype takes just the prototype from zip.h. The operand is never evaluated, so naming the
    // function here creates no symbol for the linker to find.
    decltype(&::zip_error_init) error_init;
    decltype(&::zip_error_strerror) error_strerror;
    decltype(&::zip_error_fini) error_fini;
    decltype(&::zip_source_buffer_create) source_buffer_create;
    decltype(&::zip_source_keep) source_keep;
    decltype(&::zip_source_free) source_free;
    decltype(&::zip_source_buffer) source_buffer;
    decltype(&::zip_source_open) source_open;
    decltype(&::zip_source_seek) source_seek;
    decltype(&::zip_source_tell) source_tell;
    decltype(&::zip_source_read) source_read;
    decltype(&::zip_source_close) source_close;
    decltype(&::zip_open_from_source) open_from_source;
    decltype(&::zip_discard) discard;
    decltype(&::zip_close) close;
    decltype(&::zip_strerror) strerror;
    decltype(&::zip_name_locate) name_locate;
    decltype(&::zip_get_num_entries) get_num_entries;
    decltype(&::zip_get_name) get_name;
    decltype(&::zip_stat_index) stat_index;
    decltype(&::zip_fopen_index) fopen_index;
    decltype(&::zip_fread) fread;
    decltype(&::zip_fclose) fclose;
    decltype(&::zip_file_replace) file_replace;
};

// libzip's functions, the library loaded on the first call; throws std::runtime_error
// ("Não foi possível carregar libzip.so.4 (...): ... Instale o pacote libzip4.") when the
// library or a function is missing: no model is at fault then.
const LibZip& libzip()
{
    // A failure is stored as text beside the functions instead of being thrown inside the
    // initializer. The static therefore counts as initialised, and later calls throw the same
    // message without trying the library again.
    static const std::pair<LibZip, QString> loaded = [] {
        std::pair<LibZip, QString> out{};
        platform::files::SharedLibrary lib(KORVA_LIBZIP_SONAME,
                                           QStringLiteral("a biblioteca de arquivos zip, para os modelos ODT e DOCX"),
                                           QStringLiteral(KORVA_LIBZIP_PACKAGE));
        LibZip& f = out.first;
// The name serves twice: KORVA_LIBZIP_FUNCTION(fread) becomes lib.resolve(f.fread, "zip_fread"). A
// function added to LibZip needs its line below too, or its pointer stays null from the
// value-initialised pair.
#define KORVA_LIBZIP_FUNCTION(name) lib.resolve(f.name, "zip_" #name)
        KORVA_LIBZIP_FUNCTION(error_init);
        KORVA_LIBZIP_FUNCTION(error_strerror);
        KORVA_LIBZIP_FUNCTION(error_fini);
        KORVA_LIBZIP_FUNCTION(source_buffer_create);
        KORVA_LIBZIP_FUNCTION(source_keep);
        KORVA_LIBZIP_FUNCTION(source_free);
        KORVA_LIBZIP_FUNCTION(source_buffer);
        KORVA_LIBZIP_FUNCTION(source_open);
        KORVA_LIBZIP_FUNCTION(source_seek);
        KORVA_LIBZIP_FUNCTION(source_tell);
        KORVA_LIBZIP_FUNCTION(source_read);
        KORVA_LIBZIP_FUNCTION(source_close);
        KORVA_LIBZIP_FUNCTION(open_from_source);
        KORVA_LIBZIP_FUNCTION(discard);
        KORVA_LIBZIP_FUNCTION(close);
        KORVA_LIBZIP_FUNCTION(strerror);
        KORVA_LIBZIP_FUNCTION(name_locate);
        KORVA_LIBZIP_FUNCTION(get_num_entries);
        KORVA_LIBZIP_FUNCTION(get_name);
        KORVA_LIBZIP_FUNCTION(stat_index);
        KORVA_LIBZIP_FUNCTION(fopen_index);
        KORVA_LIBZIP_FUNCTION(fread);
        KORVA_LIBZIP_FUNCTION(fclose);
        KORVA_LIBZIP_FUNCTION(file_replace);
#undef KORVA_LIBZIP_FUNCTION
        out.second = lib.error();
        return out;
    }();
    if (!loaded.second.isEmpty())
        throw std::runtime_error(loaded.second.toStdString());
    return loaded.first;
}

// A zip archive read from memory; the bytes must outlive it.
class ArquivoZip {
public:
    // With verifica, libzip also runs its consistency checks on the archive's structure while
    // opening. The model's constructor asks for them; mescla reopens the same bytes without them.
    explicit ArquivoZip(const QByteArray& bytes, bool verifica = false) : z(libzip())
    {
        zip_error_t erro;
        z.error_init(&erro);
        // The 0 tells libzip not to take over the buffer: it reads straight from bytes, which is
        // why they have to outlive this object.
        m_fonte = z.source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &erro);
        if (m_fonte) {
            // Opening hands one reference of the source to the archive. The extra one taken here
            // keeps m_fonte usable after zip_close, when regrava reads the result back from it.
            z.source_keep(m_fonte);
            m_zip = z.open_from_source(m_fonte, verifica ? ZIP_CHECKCONS : 0, &erro);
        }
        // The text belongs to erro, so it is copied into a QString before error_fini releases it.
        const QString motivo = QString::fromUtf8(z.error_strerror(&erro));
        z.error_fini(&erro);
        if (!m_zip) {
            if (m_fonte)
                z.source_free(m_fonte);
            m_fonte = nullptr;
            throw ModeloInvalido(QStringLiteral("o arquivo não é um pacote zip (%1)").arg(motivo));
        }
    }
    // Discarding closes the archive without writing any change, which is right for plain reading
    // and for a regrava that threw before its close succeeded. The object's own reference to the
    // source goes after it.
    ~ArquivoZip()
    {
        if (m_zip)
            z.discard(m_zip);
        if (m_fonte)
            z.source_free(m_fonte);
    }
    ArquivoZip(const ArquivoZip&) = delete;
    ArquivoZip& operator=(const ArquivoZip&) = delete;

    // Gives a negative number when the archive has no such entry. With flags 0 the full path is
    // compared, case included.
    zip_int64_t indice(const char* nome) const { return z.name_locate(m_zip, nome, 0); }
    zip_int64_t quantidade() const { return z.get_num_entries(m_zip, 0); }
    QString nome(zip_int64_t i) const { return QString::fromUtf8(z.get_name(m_zip, zip_uint64_t(i), 0)); }

    // Reads a whole entry uncompressed. The buffer takes its size from the entry's stat, and a
    // read that returns any other length counts as an unreadable part, so no caller receives
    // truncated XML.
    QByteArray le(zip_int64_t i) const
    {
        zip_stat_t st;
        if (z.stat_index(m_zip, zip_uint64_t(i), 0, &st) != 0)
            throw ModeloInvalido(QStringLiteral("parte %1 ilegível").arg(nome(i)));
        zip_file_t* f = z.fopen_index(m_zip, zip_uint64_t(i), 0);
        if (!f)
            throw ModeloInvalido(QStringLiteral("parte %1 ilegível").arg(nome(i)));
        QByteArray dados(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t lidos = z.fread(f, dados.data(), st.size);
        z.fclose(f);
        if (lidos != zip_int64_t(st.size))
            throw ModeloInvalido(QStringLiteral("parte %1 ilegível").arg(nome(i)));
        return dados;
    }

    // Replaces the parts and gives the new archive's bytes; the archive is spent.
    QByteArray regrava(const std::vector<std::pair<zip_int64_t, QByteArray>>& partes)
    {
        for (const auto& [i, dados] : partes) {
            // libzip neither copies nor frees this buffer, and reads it only when the archive is
            // closed. The vector partes must therefore stay alive and unchanged until the close
            // below.
            zip_source_t* s = z.source_buffer(m_zip, dados.constData(), zip_uint64_t(dados.size()), 0);
            // Once file_replace succeeds the archive owns s. Only when it fails is s still ours to
            // free.
            if (!s || z.file_replace(m_zip, zip_uint64_t(i), s, 0) != 0) {
                if (s)
                    z.source_free(s);
                throw std::runtime_error(z.strerror(m_zip));
            }
        }
        // The close writes the new archive into m_fonte: replaced parts are compressed now, the
        // others copied. On failure the handle stays valid, which is why m_zip is cleared only
        // after success and the destructor can still discard it.
        if (z.close(m_zip) != 0)
            throw std::runtime_error(z.strerror(m_zip));
        m_zip = nullptr;
        QByteArray saida;
        if (z.source_open(m_fonte) != 0)
            throw std::runtime_error("zip_source_open");
        // A source opened for reading has its length found by seeking to the end and asking for
        // the position; the second seek goes back to the start for the read.
        z.source_seek(m_fonte, 0, SEEK_END);
        const zip_int64_t tamanho = z.source_tell(m_fonte);
        z.source_seek(m_fonte, 0, SEEK_SET);
        saida.resize(qsizetype(tamanho));
        const zip_int64_t lidos = z.source_read(m_fonte, saida.data(), zip_uint64_t(tamanho));
        z.source_close(m_fonte);
        if (lidos != tamanho)
            throw std::runtime_error("zip_source_read");
        return saida;
    }

private:
    const LibZip& z;
    zip_source_t* m_fonte = nullptr;
    zip_t* m_zip = nullptr;
};

// Compares the prefixed names literally, without resolving namespaces. ODT has two paragraph
// elements, since headings are text:h.
bool ehParagrafo(const pugi::xml_node& n, FormatoTexto f)
{
    const char* nome = n.name();
    if (f == FormatoTexto::Odt)
        return std::strcmp(nome, "text:p") == 0 || std::strcmp(nome, "text:h") == 0;
    return std::strcmp(nome, "w:p") == 0;
}

// The text nodes of one paragraph in order, without those of paragraphs nested in it.
void textosDoParagrafo(const pugi::xml_node& n, FormatoTexto f, bool dentroDeTexto,
                       std::vector<pugi::xml_node>& saida)
{
    // Walks the runs recursively but stops at a nested paragraph, such as one in a text box, which
    // paragrafos lists separately. In DOCX only text below a w:t counts, so white space between
    // elements and field instructions stay out; in ODT any text inside the paragraph counts.
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            if (f == FormatoTexto::Odt || dentroDeTexto)
                saida.push_back(c);
        } else if (c.type() == pugi::node_element && !ehParagrafo(c, f)) {
            textosDoParagrafo(c, f, dentroDeTexto || std::strcmp(c.name(), "w:t") == 0, saida);
        }
    }
}

// Lists paragraphs in document order and also descends into the ones it has found. A nested
// paragraph thus gets its own entry, and its text is not joined to that of the outer one.
void paragrafos(const pugi::xml_node& n, FormatoTexto f, std::vector<pugi::xml_node>& saida)
{
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        if (ehParagrafo(c, f))
            saida.push_back(c);
        paragrafos(c, f, saida);
    }
}

// Changes ASCII letters only, so the bytes of multi-byte UTF-8 characters pass through intact.
// Marker names and field names both go through here, which makes them comparable.
std::string maiusculas(std::string s)
{
    for (char& ch : s)
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
    return s;
}

struct Marcador {
    size_t inicio, fim;   // in the paragraph's joined text, "<<" to ">>" inclusive
    int campo;            // index into the part's names
};

// One piece of a text node's new value: its own text, or its share of a marker.
struct Pedaco {
    std::string texto;    // the node's own text, or the marker's original share
    int campo = -1;       // -1: plain text
    bool primeiro = false;   // the share where the marker starts takes the value
};

// The pieces, put together in order, give back the node's original text. mescla can therefore
// start from them on each call, whatever value the previous call left in the node.
struct NoAfetado {
    pugi::xml_node no;
    std::vector<Pedaco> pedacos;
};

// One XML part of the archive with the text nodes its markers touch.
struct Parte {
    zip_int64_t indice = -1;
    // The handles in nos point into this tree, so the two must live together. Parts are held by
    // unique_ptr, and the document does not move when the vector of parts grows.
    pugi::xml_document doc;
    std::vector<NoAfetado> nos;
};

// pugixml delivers the output in several chunks, hence the append.
struct EscritorTexto : pugi::xml_writer {
    std::string& saida;
    explicit EscritorTexto(std::string& s) : saida(s) {}
    void write(const void* data, size_t size) override { saida.append(static_cast<const char*>(data), size); }
};

// parse_ws_pcdata keeps text nodes made only of white space, such as a run with a single space
// between two words, which pugixml drops by default. The remaining flags keep the declaration,
// doctype, instructions and comments, so that they reach the saved part.
constexpr unsigned kParse = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration
    | pugi::parse_doctype | pugi::parse_pi | pugi::parse_comments;
// Raw output adds no indentation, which could show up as text in the document.
// format_no_declaration only stops pugixml from adding a default declaration; one that was parsed
// is still written.
constexpr unsigned kFormat = pugi::format_raw | pugi::format_no_declaration;

void carregaXml(pugi::xml_document& doc, const QByteArray& dados, const QString& nome)
{
    const pugi::xml_parse_result r = doc.load_buffer(dados.constData(), size_t(dados.size()), kParse, pugi::encoding_utf8);
    if (!r)
        throw ModeloInvalido(QStringLiteral("%1: XML inválido na posição %2 (%3)")
                                 .arg(nome).arg(qlonglong(r.offset)).arg(QString::fromUtf8(r.description())));
}

// Finds the markers of every paragraph and keeps, for each text node they touch, the
// pieces its value is made of.
void analisa(Parte& p, FormatoTexto f, std::vector<std::string>& nomes,
             std::unordered_map<std::string, int>& indiceNome)
{
    std::vector<pugi::xml_node> pars;
    paragrafos(p.doc, f, pars);
    std::vector<pugi::xml_node> textos;
    for (const pugi::xml_node& par : pars) {
        textos.clear();
        textosDoParagrafo(par, f, false, textos);
        std::string junto;
        // The offset of each text node in the joined text, used below to map a marker back onto
        // the nodes it spans.
        std::vector<size_t> inicios;
        for (const pugi::xml_node& t : textos) {
            inicios.push_back(junto.size());
            junto += t.value();
        }
        if (junto.find("<<") == std::string::npos)
            continue;
        std::vector<Marcador> marcas;
        size_t pos = 0;
        while ((pos = junto.find("<<", pos)) != std::string::npos) {
            size_t nomeInicio = pos + 2;
            while (nomeInicio < junto.size() && junto[nomeInicio] == '<') {   // "<<<X>>": the marker is the last "<<"
                ++pos;
                ++nomeInicio;
            }
            // With no ">>" after this point no later "<<" can be closed either, so the search
            // ends.
            const size_t fim = junto.find(">>", nomeInicio);
            if (fim == std::string::npos)
                break;
            const std::string nome = junto.substr(nomeInicio, fim - nomeInicio);
            // Resumes just after the "<<" instead of after the ">>", so that a real marker inside
            // the rejected stretch is still found: in "<<A <<B>>" the name "A <<B" is refused and
            // B is found next.
            if (nome.empty() || nome.find_first_of("<>") != std::string::npos) {
                pos = nomeInicio;
                continue;
            }
            const std::string chave = maiusculas(nome);
            // indiceNome is shared by all parts of the model, so a name used in both the body and
            // a header gets one index, and its value is looked up once per merge.
            auto it = indiceNome.find(chave);
            int campo;
            if (it == indiceNome.end()) {
                campo = int(nomes.size());
                nomes.push_back(chave);
                indiceNome.emplace(chave, campo);
            } else {
                campo = it->second;
            }
            marcas.push_back({pos, fim + 2, campo});
            pos = fim + 2;
        }
        if (marcas.empty())
            continue;
        // Cuts each node along the markers' borders. With nodes "Sr. <<NO" (0 to 8) and "ME>>, "
        // (8 to 14) the marker covers 4 to 12: the first node gives "Sr. " and the marker share
        // "<<NO", the second the share "ME>>" and ", ". Merged with "Ana" they become "Sr. Ana"
        // and ", ".
        for (size_t i = 0; i < textos.size(); ++i) {
            const size_t ini = inicios[i];
            const std::string valor = textos[i].value();
            const size_t fimNo = ini + valor.size();
            NoAfetado afetado{textos[i], {}};
            size_t cursor = ini;
            for (const Marcador& m : marcas) {
                if (m.fim <= ini || m.inicio >= fimNo)
                    continue;
                const size_t a = std::max(m.inicio, ini);
                const size_t b = std::min(m.fim, fimNo);
                if (a > cursor)
                    afetado.pedacos.push_back({valor.substr(cursor - ini, a - cursor), -1, false});
                // The marker overlaps this node, so a start at or after the node's own start means
                // it begins here. Exactly one node gets the flag, and the value is written once.
                afetado.pedacos.push_back({valor.substr(a - ini, b - a), m.campo, m.inicio >= ini});
                cursor = b;
            }
            if (afetado.pedacos.empty())
                continue;
            if (cursor < fimNo)
                afetado.pedacos.push_back({valor.substr(cursor - ini), -1, false});
            p.nos.push_back(std::move(afetado));
        }
    }
}

} // namespace

struct ModeloTexto::Private {
    // Kept for every merge: the entry indices in partes refer to this archive, and mescla starts
    // from it each time.
    QByteArray bytes;
    FormatoTexto formato = FormatoTexto::Odt;
    std::vector<std::unique_ptr<Parte>> partes;   // only those with markers
    std::vector<std::string> nomes;               // upper-cased names of the markers
};

ModeloTexto::ModeloTexto(const QByteArray& bytes) : d(std::make_unique<Private>())
{
    d->bytes = bytes;
    ArquivoZip zip(d->bytes, true);
    QStringList nomesPartes;
    // The entries present decide the format, with no file name involved. In ODT, headers and
    // footers are in styles.xml; in DOCX each is a part of its own, such as word/header1.xml, so
    // the entries are listed.
    if (zip.indice("content.xml") >= 0) {
        d->formato = FormatoTexto::Odt;
        nomesPartes << QStringLiteral("content.xml") << QStringLiteral("styles.xml");
    } else if (zip.indice("word/document.xml") >= 0) {
        d->formato = FormatoTexto::Docx;
        for (zip_int64_t i = 0; i < zip.quantidade(); ++i) {
            const QString n = zip.nome(i);
            if (n == u"word/document.xml" || n == u"word/footnotes.xml" || n == u"word/endnotes.xml"
                || ((n.startsWith(u"word/header") || n.startsWith(u"word/footer")) && n.endsWith(u".xml")))
                nomesPartes << n;
        }
    } else {
        throw ModeloInvalido(QStringLiteral("sem content.xml nem word/document.xml"));
    }
    std::unordered_map<std::string, int> indiceNome;
    for (const QString& nome : nomesPartes) {
        // A part that is absent, as styles.xml may be, is skipped without an error.
        const zip_int64_t i = zip.indice(nome.toUtf8().constData());
        if (i < 0)
            continue;
        auto parte = std::make_unique<Parte>();
        parte->indice = i;
        carregaXml(parte->doc, zip.le(i), nome);
        analisa(*parte, d->formato, d->nomes, indiceNome);
        // Parts without markers are dropped here, so mescla does not serialise them and the
        // archive copies them as stored.
        if (!parte->nos.empty())
            d->partes.push_back(std::move(parte));
    }
}

ModeloTexto::~ModeloTexto() = default;

FormatoTexto ModeloTexto::formato() const { return d->formato; }

QString ModeloTexto::extensao() const
{
    return d->formato == FormatoTexto::Odt ? QStringLiteral(".odt") : QStringLiteral(".docx");
}

QByteArray ModeloTexto::mescla(const CamposMescla& campos) const
{
    // Without markers there is nothing to replace, and the model's own bytes are the result.
    if (d->partes.empty())
        return d->bytes;
    // The value of each marker name, or none when the row has no such field.
    std::vector<const std::string*> valores(d->nomes.size(), nullptr);
    // valores points into this vector, which must not change once the pointers are taken.
    std::vector<std::string> textos;
    textos.reserve(size_t(campos.size()));
    for (const auto& [nome, valor] : campos)
        textos.push_back(valor.toStdString());
    for (size_t n = 0; n < d->nomes.size(); ++n) {
        for (qsizetype c = campos.size() - 1; c >= 0; --c) {   // the first field of a repeated name wins
            if (maiusculas(campos[c].first.toStdString()) == d->nomes[n])
                valores[n] = &textos[size_t(c)];
        }
    }
    std::vector<std::pair<zip_int64_t, QByteArray>> novas;
    std::string valorNo;
    for (const auto& parte : d->partes) {
        for (const NoAfetado& a : parte->nos) {
            valorNo.clear();
            // A marker without a field keeps its share in every node, so it reappears whole. With
            // a field, the first share becomes the value and the others vanish; an empty value is
            // still a value and removes the marker.
            for (const Pedaco& p : a.pedacos) {
                if (p.campo < 0 || !valores[size_t(p.campo)])
                    valorNo += p.texto;
                else if (p.primeiro)
                    valorNo += *valores[size_t(p.campo)];
            }
            // The handle is copied because set_value is not const; the copy refers to the same
            // node. Characters such as "&" and "<" in a value are escaped when the part is saved.
            pugi::xml_node no = a.no;
            no.set_value(valorNo.c_str());
        }
        std::string xml;
        EscritorTexto escritor(xml);
        parte->doc.save(escritor, "", kFormat, pugi::encoding_utf8);
        novas.emplace_back(parte->indice, QByteArray(xml.data(), qsizetype(xml.size())));
    }
    // The indices collected by the constructor hold here because the archive is opened from the
    // same bytes.
    ArquivoZip zip(d->bytes);
    return zip.regrava(novas);
}

QString ModeloTexto::textoDocumento(const QByteArray& documento)
{
    ArquivoZip zip(documento);
    FormatoTexto f = FormatoTexto::Odt;
    zip_int64_t i = zip.indice("content.xml");
    // Same order of detection as the constructor, but only the main part is read: headers, footers
    // and notes are not in the result.
    if (i < 0) {
        f = FormatoTexto::Docx;
        i = zip.indice("word/document.xml");
    }
    if (i < 0)
        throw ModeloInvalido(QStringLiteral("sem content.xml nem word/document.xml"));
    pugi::xml_document doc;
    carregaXml(doc, zip.le(i), zip.nome(i));
    std::vector<pugi::xml_node> pars;
    paragrafos(doc, f, pars);
    QStringList linhas;
    std::vector<pugi::xml_node> textos;
    // An empty paragraph gives an empty line, so there is one line for each paragraph, nested ones
    // included.
    for (const pugi::xml_node& par : pars) {
        textos.clear();
        textosDoParagrafo(par, f, false, textos);
        std::string s;
        for (const pugi::xml_node& t : textos)
            s += t.value();
        linhas << QString::fromStdString(s);
    }
    return linhas.join(u'\n');
}

} // namespace documentos
