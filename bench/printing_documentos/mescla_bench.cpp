// The merge of a word-processor model: an ODT contract of 60 paragraphs with 12 markers
// (in mixed case) merged for 500 master rows by ModeloTexto::mescla, against the plain way:
// libzip copying the model 500 times with content.xml's marker texts replaced byte by byte
// (QByteArray::replace), the unchanged parts copied as stored. Each measure is the median
// of seven repetitions with the fastest and slowest; the merge may take at most 1.5 times
// the plain copy.
#include "bench/Medida.h"

#include "printing/documentos/MesclaDocumento.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>
#include <zip.h>

namespace {

// Builds a small ODT in memory, times two ways of producing 500 merged copies of it, and turns the
// ratio of the medians into the printed verdict and the exit status. The model goes from
// conteudo() through modelo() into bytes, which both timed lambdas in main read. The plain copy
// also starts from the uncompressed content text, so it never has to unpack content.xml. Both
// lambdas add their output sizes to one shared total.
constexpr int Repeticoes = 7;
constexpr int Linhas = 500;

using bench::Medida;

Medida mede(const std::function<void()>& f)
{
    return bench::mede(Repeticoes, f);
}

// marcador() and valor() share this index, and the loops in main and the modulus in conteudo() use
// a literal 12, so a change in the number of names must be carried there too.
const char* const kCampos[] = {"NOME_CLIENTE", "CNPJ", "ENDERECO", "CIDADE", "UF", "NUMERO_CONTRATO",
                               "VALOR", "VALOR_EXTENSO", "DATA_INICIO", "DATA_FIM", "PRODUTO", "QUANTIDADE"};

// The marker as the document writes it: every third name in lower case.
QByteArray marcador(int i)
{
    const QByteArray n = kCampos[i];
    // The brackets are entities because the marker sits in XML text. Index 0 yields nome_cliente
    // in lower case, index 1 yields CNPJ unchanged. The closing pair keeps VALOR from matching
    // inside VALOR_EXTENSO.
    return "&lt;&lt;" + (i % 3 == 0 ? n.toLower() : n) + "&gt;&gt;";
}

QByteArray conteudo()
{
    QByteArray corpo;
    for (int p = 0; p < 60; ++p) {
        corpo += "<text:p text:style-name=\"P1\">Cláusula " + QByteArray::number(p + 1)
            + ": as partes acima qualificadas ajustam entre si o presente contrato de fornecimento de carne bovina"
              " resfriada, que se regerá pelas cláusulas seguintes, ";
        // Over 60 paragraphs p % 12 places each marker five times, so one replace() in the plain
        // copy has five places to change.
        corpo += marcador(p % 12) + " <text:span text:style-name=\"T1\">em destaque</text:span> e as demais condições.</text:p>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
           " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
           "<office:body><office:text>" + corpo + "</office:text></office:body></office:document-content>";
}

// The bytes passed in are borrowed, not copied (free flag 0), so they must outlive the object.
// Call fecha() once: it writes the archive out and releases the source.
struct Zip {
    zip_source_t* fonte = nullptr;
    zip_t* z = nullptr;
    explicit Zip(const QByteArray* dados)
    {
        zip_error_t e;
        zip_error_init(&e);
        fonte = dados ? zip_source_buffer_create(dados->constData(), zip_uint64_t(dados->size()), 0, &e)
                      : zip_source_buffer_create(nullptr, 0, 0, &e);
        // zip_close() drops the reference the archive took over; this extra one keeps the source
        // alive so that fecha() can read the result back from it.
        zip_source_keep(fonte);
        z = zip_open_from_source(fonte, dados ? 0 : ZIP_TRUNCATE, &e);
        zip_error_fini(&e);
    }
    QByteArray fecha()
    {
        // Buffers given to zip_file_add() or zip_file_replace() are read here, not when they are
        // added, so they must still exist at this call.
        zip_close(z);
        zip_source_open(fonte);
        zip_source_seek(fonte, 0, SEEK_END);
        const zip_int64_t n = zip_source_tell(fonte);
        zip_source_seek(fonte, 0, SEEK_SET);
        QByteArray r(qsizetype(n), Qt::Uninitialized);
        zip_source_read(fonte, r.data(), zip_uint64_t(n));
        zip_source_close(fonte);
        zip_source_free(fonte);
        return r;
    }
};

QByteArray modelo(const QByteArray& content)
{
    Zip zip(nullptr);
    const QByteArray mimetype = "application/vnd.oasis.opendocument.text";
    zip_int64_t i = zip_file_add(zip.z, "mimetype", zip_source_buffer(zip.z, mimetype.constData(), zip_uint64_t(mimetype.size()), 0), 0);
    // ODF expects mimetype as the first entry and uncompressed, hence its place before the other
    // parts and the store method.
    zip_set_file_compression(zip.z, zip_uint64_t(i), ZIP_CM_STORE, 0);
    zip_file_add(zip.z, "content.xml", zip_source_buffer(zip.z, content.constData(), zip_uint64_t(content.size()), 0), 0);
    const QByteArray estilos(20000, ' ');
    zip_file_add(zip.z, "Pictures/logo.png", zip_source_buffer(zip.z, estilos.constData(), zip_uint64_t(estilos.size()), 0), 0);
    return zip.fecha();
}

QString valor(int campo, int linha)
{
    return QStringLiteral("%1 DA LINHA %2").arg(QString::fromLatin1(kCampos[campo])).arg(linha);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray content = conteudo();
    const QByteArray bytes = modelo(content);

    size_t total = 0;
    // The model is constructed inside the timed part, once per repetition, so its cost is spread
    // over the 500 rows.
    const Medida mescla = mede([&] {
        const documentos::ModeloTexto m(bytes);
        for (int l = 0; l < Linhas; ++l) {
            documentos::CamposMescla campos;
            for (int c = 0; c < 12; ++c)
                campos.append({QString::fromLatin1(kCampos[c]), valor(c, l)});
            total += size_t(m.mescla(campos).size());
        }
    });
    const Medida copia = mede([&] {
        for (int l = 0; l < Linhas; ++l) {
            QByteArray xml = content;
            // The ampersand is escaped first; in the other order the ampersand of a new entity
            // would be escaped again.
            for (int c = 0; c < 12; ++c)
                xml.replace(marcador(c), valor(c, l).toUtf8().replace("&", "&amp;").replace("<", "&lt;"));
            Zip zip(&bytes);
            zip_file_replace(zip.z, zip_uint64_t(zip_name_locate(zip.z, "content.xml", 0)),
                             zip_source_buffer(zip.z, xml.constData(), zip_uint64_t(xml.size()), 0), 0);
            total += size_t(zip.fecha().size());
        }
    });
    std::printf("modelo ODT de %lld bytes (content.xml %lld), %d linhas mestre, %d repetições\n",
                qlonglong(bytes.size()), qlonglong(content.size()), Linhas, Repeticoes);
    std::printf("%-32s mediana %9.2f ms  (%.2f .. %.2f)\n", "mescla (ModeloTexto)", mescla.mediana, mescla.menor, mescla.maior);
    std::printf("%-32s mediana %9.2f ms  (%.2f .. %.2f)\n", "cópia libzip com replace", copia.mediana, copia.menor, copia.maior);
    const double razao = mescla.mediana / copia.mediana;
    std::printf("razão %.2f (limite 1.50) %s   [%zu bytes]\n", razao, razao <= 1.5 ? "OK" : "ACIMA DO LIMITE", total);
    // The limit is inclusive: medians of 30 and 20 ms give 1.50 and exit status 0.
    return razao <= 1.5 ? 0 : 1;
}
