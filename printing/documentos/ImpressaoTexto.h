#pragma once
// The word-processor road of document models: the model file written to the temporary
// folder under its NOME_ARQUIVO (unmerged), one merged document per row of each master
// query, then the documents opened in the desktop's program or converted to PDF and sent to
// the CUPS queue. Shared by the model printer and the CT-e document printer.
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

class QWidget;

namespace documentos {

struct LinhaModelo;
class ConsultasModelo;

// A failure with the user's text, already worded (shown as it is).
class FalhaDocumento : public std::runtime_error {
public:
    explicit FalhaDocumento(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    const QString& mensagem() const { return m_mensagem; }
private:
    QString m_mensagem;
};

QString mensagemSemSoftware();          // the no-program message
QString mensagemModeloInvalido(double idModelo);
QString mensagemAcessoModelo();          // the model file cannot be written

// The folder of merged documents: "documentos" in the user's own data folder, readable by the
// user alone.
QString diretorioTemporario();
// The user's own data folder (created readable by the user alone), for files of the
// documents' road that are nobody else's.
QString pastaPrivada();

// Writes the model file and the merged documents into `pasta`; `nomeArquivo` names the
// file (the model's NOME_ARQUIVO, or another the caller makes of it). A model without
// master query gives the model file itself when `semMestreDaModelo`, else nothing.
// Throws FalhaDocumento (invalid model, file not written) or platform::db::Error naming
// the query that failed.
QStringList geraDocumentos(const LinhaModelo& modelo, ConsultasModelo& consultas, const QString& pasta,
                           const QString& nomeArquivo, bool semMestreDaModelo);

// The progress of a run over several documents: a window-modal progress dialog over `dono`
// ("Imprimindo documento 2 de 10: contrato-2.odt") whose "Cancelar" stops the run between two
// documents (the one under way finishes). One document runs without it.
class ProgressoDocumentos {
public:
    enum class Acao { Impressao, Visualizacao, Pdf };
    ProgressoDocumentos(QWidget* dono, const QString& titulo, Acao acao, int total);
    ~ProgressoDocumentos();
    // Before document `indice` (from 0): shows it and lets the windows repaint; false once the
    // user cancelled, and the run stops there.
    bool continua(int indice, const QString& arquivo);
    bool cancelado() const;
    int total() const;
    // The documents handled when the run stopped (the total when it was not cancelled).
    int tratados() const;
    // "Impressão cancelada: 2 de 10 documento(s) impresso(s)." ("aberto(s)", "salvo(s) em PDF"),
    // the documents that failed not counted.
    QString mensagemCancelado(int falhas) const;
    struct Private;
private:
    std::unique_ptr<Private> d;
};

// Opens each document in the desktop's program; one that no program took is converted and
// shown as PDF in the program's viewer (listed in `emPdf` with its reason); gives the
// documents shown neither way, each with its reason.
QStringList abreDocumentos(const QStringList& arquivos, QStringList* emPdf = nullptr, ProgressoDocumentos* progresso = nullptr);
// The warning of the documents shown as PDF instead.
QString mensagemEmPdf(const QStringList& emPdf);
// Converts each document to PDF and sends it to the queue, `copias` copies of each; gives the
// documents that failed, each with its reason, and goes on with the others.
QStringList imprimeDocumentos(const QStringList& arquivos, const QString& impressora, int copias = 1,
                              ProgressoDocumentos* progresso = nullptr);
// Converts each document to PDF and writes them, in order, into the one file `pdf` (the print
// dialog's print to file); gives the documents that failed, each with its reason. Nothing is
// written when every conversion failed; a cancelled run writes the documents converted so far.
QStringList salvaDocumentosPdf(const QStringList& arquivos, const QString& pdf, ProgressoDocumentos* progresso = nullptr);
// "Não foi possível imprimir o(s) documento(s):" and one line per failure.
QString mensagemFalhas(const QStringList& falhas, bool impressao);

} // namespace documentos
