#pragma once
// What the document-model tests share: small ODT and DOCX files built in memory, a word
// processor that records what it is asked instead of starting programs, and model rows
// written into the demo database.
#include "platform/db/Connection.h"
#include "printing/documentos/ProcessadorTexto.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace korva::test::documentos {

// A zip archive of the given parts, stored in order (the first stored uncompressed).
QByteArray zipDe(const QList<QPair<QString, QByteArray>>& partes);
// An ODT whose body holds these paragraphs (their inner XML, escaped as ODT writes it).
QByteArray odt(const QStringList& paragrafosXml);
// A DOCX whose body holds these paragraphs (inner XML of w:p).
QByteArray docx(const QStringList& paragrafosXml);

// Records the documents opened and printed; each can be told to fail.
class ProcessadorGravador : public ::documentos::ProcessadorTexto {
public:
    bool abrir = true;
    bool converter = true;
    QString falhaEm;        // a file name part whose conversion fails
    QStringList abertos;
    QStringList impressos;  // the PDFs sent, with the queue after "@"
    QList<int> copias;      // the copies of each
    bool podeAbrir() const override { return abrir; }
    bool podeConverter() const override { return converter; }
    // Told of each document as it is opened or converted (the run under way).
    std::function<void(const QString& arquivo)> antes;
    void abre(const QString& arquivo) override
    {
        if (antes)
            antes(arquivo);
        if (!falhaAbertura.isEmpty() && arquivo.contains(falhaAbertura))
            throw std::runtime_error("nenhum programa abriu o documento");
        abertos << arquivo;
    }
    QString convertePdf(const QString& arquivo) override;
    void imprimePdf(const QString& pdf, const QString& impressora, int n) override
    {
        impressos << pdf + u'@' + impressora;
        copias << n;
    }
    QString falhaAbertura;  // a file name part no program opens
    QStringList pdfsMostrados;  // the PDFs shown in the program's viewer
    bool abrePdf(const QString& pdf) override
    {
        pdfsMostrados << pdf;
        return true;
    }
};

// Installs a recorder for the life of the object.
class ComGravador {
public:
    ComGravador();
    ~ComGravador();
    ProcessadorGravador& p;
    // The user's data folder of the run (XDG_DATA_HOME), where the documents go.
    QString pastaDados() const { return m_dados.path(); }
private:
    std::unique_ptr<::documentos::ProcessadorTexto> m_anterior;
    QTemporaryDir m_dados;
    QByteArray m_dadosAntes;
    bool m_tinhaDados = false;
};

// A model of the office's folder (KORVA and OPERADOR may use it).
void insereModelo(platform::db::Connection& c, int id, const QString& tipo, const QString& nomeArquivo,
                  const QByteArray& modelo);
void insereConsulta(platform::db::Connection& c, int id, int modelo, const QString& nome, const QString& sql,
                    int pesquisa = 0, int master = 0);
void insereParametro(platform::db::Connection& c, int id, int modelo, const QString& nome, const QString& tipo,
                     int ordem, int tamanho = 120, int consulta = 0, int pesquisaDescricao = 0, int interno = 0,
                     const QString& valorDefault = {});

} // namespace korva::test::documentos
