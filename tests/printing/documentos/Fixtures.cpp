#include "Fixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QFileInfo>
#include <stdexcept>
#include <zip.h>

namespace korva::test::documentos {

QByteArray zipDe(const QList<QPair<QString, QByteArray>>& partes)
{
    zip_error_t erro;
    zip_error_init(&erro);
    zip_source_t* fonte = zip_source_buffer_create(nullptr, 0, 0, &erro);
    // Closing the archive gives up its reference to the source. This extra one keeps the buffer
    // alive, so that the finished bytes can be read afterwards.
    zip_source_keep(fonte);
    zip_t* z = zip_open_from_source(fonte, ZIP_TRUNCATE, &erro);
    // libzip doesn't copy the data; it reads it when the archive is closed. The copies here keep
    // the bytes alive until then, and they stay at the same address when the vector grows.
    std::vector<QByteArray> guarda;
    bool primeiro = true;
    for (const auto& [nome, dados] : partes) {
        guarda.push_back(dados);
        zip_source_t* s = zip_source_buffer(z, guarda.back().constData(), zip_uint64_t(guarda.back().size()), 0);
        const zip_int64_t i = zip_file_add(z, nome.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
        // The first part is stored uncompressed because an ODT needs its mimetype entry first and
        // readable as plain bytes. The order of partes therefore matters.
        if (primeiro)
            zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_STORE, 0);
        primeiro = false;
    }
    // The entries are written here; before this the buffer is still empty.
    zip_close(z);
    zip_source_open(fonte);
    // The size is the position at the end, after which reading starts again from the beginning.
    zip_source_seek(fonte, 0, SEEK_END);
    const zip_int64_t n = zip_source_tell(fonte);
    zip_source_seek(fonte, 0, SEEK_SET);
    QByteArray r(qsizetype(n), Qt::Uninitialized);
    zip_source_read(fonte, r.data(), zip_uint64_t(n));
    zip_source_close(fonte);
    zip_source_free(fonte);
    zip_error_fini(&erro);
    return r;
}

QByteArray odt(const QStringList& paragrafos)
{
    QByteArray corpo;
    // The text goes in as XML without escaping: a caller can pass inline markup, but a literal
    // ampersand or angle bracket must arrive escaped.
    for (const QString& p : paragrafos)
        corpo += "<text:p>" + p.toUtf8() + "</text:p>";
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
        " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
        "<office:body><office:text>" + corpo + "</office:text></office:body></office:document-content>";
    const QByteArray manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
        "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/></manifest:manifest>";
    // mimetype has to stay in front, as zipDe stores just the first part uncompressed.
    return zipDe({{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"},
                  {QStringLiteral("META-INF/manifest.xml"), manifest},
                  {QStringLiteral("content.xml"), content}});
}

QByteArray docx(const QStringList& paragrafos)
{
    QByteArray corpo;
    // Each string is the inside of a paragraph, so callers pass whole runs, not bare text.
    for (const QString& p : paragrafos)
        corpo += "<w:p>" + p.toUtf8() + "</w:p>";
    const QByteArray documento =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" + corpo
        + "</w:body></w:document>";
    const QByteArray tipos =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
        "wordprocessingml.document.main+xml\"/></Types>";
    return zipDe({{QStringLiteral("[Content_Types].xml"), tipos}, {QStringLiteral("word/document.xml"), documento}});
}

QString ProcessadorGravador::convertePdf(const QString& arquivo)
{
    // Called before the failure check, so a test also sees the file of a conversion that then
    // fails.
    if (antes)
        antes(arquivo);
    // An empty falhaEm means no failure; without that check it would match each path, as any text
    // contains the empty one.
    if (!falhaEm.isEmpty() && arquivo.contains(falhaEm))
        throw std::runtime_error("a conversão para PDF falhou (teste)");
    // A one-page PDF naming the document, as the converter would write beside it.
    const QString pdf = arquivo + QStringLiteral(".pdf");
    // The painter is declared after the writer, so it is destroyed first and the PDF is complete
    // on return. The name is appended to: a.odt gives a.odt.pdf.
    QPdfWriter w(pdf);
    QPainter pintor(&w);
    pintor.drawText(100, 100, QFileInfo(arquivo).fileName());
    return pdf;
}

// The unique_ptr takes ownership of the new processor, while p remains a plain reference for the
// test to use. p must be declared before m_anterior, whose initialiser uses it.
ComGravador::ComGravador()
    : p(*new ProcessadorGravador),
      m_anterior(::documentos::trocaProcessadorTexto(std::unique_ptr<::documentos::ProcessadorTexto>(&p)))
{
    // qgetenv gives an empty result both for an unset variable and for an empty one, so whether it
    // was set is kept apart.
    m_tinhaDados = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    m_dadosAntes = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dados.path()));
}

// Puts the earlier processor back, after which p must not be used. Nested guards have to end in
// reverse order, or an older state would be restored too late.
ComGravador::~ComGravador()
{
    ::documentos::trocaProcessadorTexto(std::move(m_anterior));
    if (m_tinhaDados)
        qputenv("XDG_DATA_HOME", m_dadosAntes);
    else
        qunsetenv("XDG_DATA_HOME");
}

void insereModelo(platform::db::Connection& c, int id, const QString& tipo, const QString& nomeArquivo,
                  const QByteArray& modelo)
{
    c.execute(QStringLiteral("INSERT INTO korva.modelo_documento (id_modelo_documento, descricao, tipo, nome_arquivo,"
                             " modelo, id_grupo_documento_pasta) VALUES (:1, :2, :3, :4, :5, 1)"),
              {id, QStringLiteral("MODELO DE TESTE %1").arg(id), tipo, nomeArquivo, modelo});
}

void insereConsulta(platform::db::Connection& c, int id, int modelo, const QString& nome, const QString& sql,
                    int pesquisa, int master)
{
    // A master of 0 is stored as NULL, for a query that hangs under no other.
    c.execute(QStringLiteral("INSERT INTO korva.modelo_documento_query (id_modelo_documento_query, id_modelo_documento,"
                             " nome, comando_sql, pesquisa, id_query_master) VALUES (:1, :2, :3, :4, :5, :6)"),
              {id, modelo, nome, sql, pesquisa, master ? QVariant(master) : QVariant()});
}

void insereParametro(platform::db::Connection& c, int id, int modelo, const QString& nome, const QString& tipo,
                     int ordem, int tamanho, int consulta, int pesquisaDescricao, int interno,
                     const QString& valorDefault)
{
    // The name is bound twice and serves as the label too. The values follow the column order, not
    // that of the arguments: tamanho goes before ordem, and valorDefault right after tipo. A
    // consulta of 0 and an empty default become NULL.
    c.execute(QStringLiteral("INSERT INTO korva.modelo_documento_parametro (id_modelo_documento_parametro,"
                             " id_modelo_documento, id_modelo_documento_query, nome, label, tipo, valor_default,"
                             " tamanho, ordem, pesquisa_descricao, parametro_interno)"
                             " VALUES (:1, :2, :3, :4, :5, :6, :7, :8, :9, :10, :11)"),
              {id, modelo, consulta ? QVariant(consulta) : QVariant(), nome, nome, tipo,
               valorDefault.isEmpty() ? QVariant() : QVariant(valorDefault), tamanho, ordem, pesquisaDescricao, interno});
}

} // namespace korva::test::documentos
