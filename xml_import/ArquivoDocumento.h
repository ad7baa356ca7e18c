#pragma once
// The file of a document an import reads (the unseen import's file, the text of
// TextoDoDocumento): only a regular file, and at most TamanhoMaximoDocumento bytes of it. A fiscal document is far smaller; a device
// ("/dev/zero"), a named pipe with no writer or a folder would otherwise make the run grow
// without bound or wait for ever.
#include <QByteArray>
#include <QString>

namespace xml_import {

inline constexpr qint64 TamanhoMaximoDocumento = 50 * 1024 * 1024;

// The bytes of the file; raises platform::db::Error with the reason in Portuguese, naming
// the file: not a regular file, larger than the limit, or unreadable.
QByteArray LeArquivoDocumento(const QString& caminho, qint64 limite = TamanhoMaximoDocumento);

} // namespace xml_import
