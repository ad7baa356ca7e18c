#pragma once
// Word-processor models (ODT or DOCX: zipped XML) merged with the values of one row: every
// marker "<<" + field name + ">>" is replaced by the field's value, whatever the case in
// which the document writes the name, also when the word processor split the marker over
// several formatting runs (the replacement takes the formatting of the run where the
// marker starts). Markers of names that are not fields stay as they are. Unchanged parts of
// the archive are copied as they are stored (no recompression); the model's bytes are
// never changed.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <stdexcept>

namespace documentos {

// The bytes are no ODT or DOCX file (not a zip archive, no content part, unreadable XML).
class ModeloInvalido : public std::runtime_error {
public:
    explicit ModeloInvalido(const QString& detalhe)
        : std::runtime_error(detalhe.toStdString()), m_detalhe(detalhe) {}
    const QString& detalhe() const { return m_detalhe; }
private:
    QString m_detalhe;
};

enum class FormatoTexto { Odt, Docx };

// Field names (any case) and their values as text, in the query's field order.
using CamposMescla = QList<QPair<QString, QString>>;

class ModeloTexto {
public:
    // Reads and checks the model once; throws ModeloInvalido.
    explicit ModeloTexto(const QByteArray& bytes);
    ~ModeloTexto();
    ModeloTexto(const ModeloTexto&) = delete;
    ModeloTexto& operator=(const ModeloTexto&) = delete;

    FormatoTexto formato() const;
    // The extension of the format, with its dot (".odt", ".docx").
    QString extensao() const;
    // A new document: the model with the row's values in place of its markers.
    QByteArray mescla(const CamposMescla& campos) const;
    // The text of the document's body, paragraphs separated by line feeds (tests, checks).
    static QString textoDocumento(const QByteArray& documento);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace documentos
