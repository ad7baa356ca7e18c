#include "xml_import/ArquivoDocumento.h"

#include "platform/db/Errors.h"

#include <QFile>
#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xml_import {

namespace {

// The system's reason in Portuguese for the usual cases, else as the system says it.
QString textoDoErroDoSistema(int codigo)
{
    switch (codigo) {
    case ENOENT: return QStringLiteral("o arquivo não existe");
    case EACCES:
    case EPERM: return QStringLiteral("sem permissão de leitura");
    case ELOOP: return QStringLiteral("ligações simbólicas em ciclo");
    case ENAMETOOLONG: return QStringLiteral("caminho longo demais");
    case ENOTDIR: return QStringLiteral("uma parte do caminho não é uma pasta");
    case EIO: return QStringLiteral("erro de leitura do disco");
    default: return QString::fromLocal8Bit(std::strerror(codigo));
    }
}

[[noreturn]] void recusaArquivo(const QString& texto) { throw platform::db::Error(texto); }

QString megabytes(qint64 bytes) { return QString::number(bytes / (1024 * 1024)); }

struct DescritorArquivo {
    int fd;
    ~DescritorArquivo() { ::close(fd); }
};

} // namespace

QByteArray LeArquivoDocumento(const QString& caminho, qint64 limite)
{
    // Opened without waiting (a pipe with no writer opens at once) and judged by what was
    // opened, so that a name swapped between a look and the read cannot slip through.
    const QByteArray nome = QFile::encodeName(caminho);
    const int fd = ::open(nome.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        recusaArquivo(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(caminho, textoDoErroDoSistema(errno)));
    DescritorArquivo guarda{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        recusaArquivo(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(caminho, textoDoErroDoSistema(errno)));
    if (!S_ISREG(st.st_mode)) {
        const QString tipo = S_ISDIR(st.st_mode)    ? QStringLiteral("uma pasta")
                             : S_ISFIFO(st.st_mode) ? QStringLiteral("uma fila (pipe)")
                             : S_ISSOCK(st.st_mode) ? QStringLiteral("um socket")
                                                    : QStringLiteral("um dispositivo");
        recusaArquivo(QStringLiteral("%1 não é um arquivo comum (é %2): nada foi importado.").arg(caminho, tipo));
    }
    const QString grandeDemais =
        QStringLiteral("O arquivo %1 tem mais de %2 MB, maior que qualquer documento fiscal: nada foi importado.")
            .arg(caminho, megabytes(limite));
    if (st.st_size > limite)
        recusaArquivo(grandeDemais);
    // The size said may be wrong (files of /proc say 0, a file may grow while it is read):
    // the read itself stops one byte past the limit.
    QByteArray bytes;
    bytes.reserve(qsizetype(std::min<qint64>(st.st_size, limite)) + 1);
    char bloco[65536];
    for (;;) {
        const ssize_t lidos = ::read(fd, bloco, sizeof bloco);
        if (lidos < 0) {
            if (errno == EINTR)
                continue;
            recusaArquivo(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(caminho, textoDoErroDoSistema(errno)));
        }
        if (lidos == 0)
            break;
        if (bytes.size() + lidos > limite)
            recusaArquivo(grandeDemais);
        bytes.append(bloco, lidos);
    }
    return bytes;
}

} // namespace xml_import
