#pragma once
// The word processor behind document models: the desktop's own program opens the merged
// documents for the user, and a headless converter (LibreOffice's soffice) turns each into
// a PDF for the CUPS queue. Replaceable, so tests and installations without a desktop can
// plug in their own.
#include <QString>
#include <memory>

namespace documentos {

class ProcessadorTexto {
public:
    virtual ~ProcessadorTexto() = default;
    // A program of the desktop can open ODT and DOCX files.
    virtual bool podeAbrir() const = 0;
    // The headless converter is installed.
    virtual bool podeConverter() const = 0;
    // Opens the document in the desktop's program and returns at once; throws
    // std::runtime_error with the reason when it cannot start.
    virtual void abre(const QString& arquivo) = 0;
    // The document as a PDF beside it; returns the PDF's path. Throws std::runtime_error.
    virtual QString convertePdf(const QString& arquivo) = 0;
    // Sends a PDF to the queue (the default destination when empty), `copias` times. Throws.
    virtual void imprimePdf(const QString& pdf, const QString& impressora, int copias) = 0;
    // Shows a PDF in the program's own viewer (which prints it or saves it); false when it
    // could not be shown (the user was told why).
    virtual bool abrePdf(const QString& pdf) = 0;
};

// The one the program uses (by default: xdg-open, soffice and lp).
ProcessadorTexto& processadorTexto();
// Installs another one and gives back the previous.
std::unique_ptr<ProcessadorTexto> trocaProcessadorTexto(std::unique_ptr<ProcessadorTexto> novo);

// The desktop and LibreOffice's converter.
class ProcessadorDesktop : public ProcessadorTexto {
public:
    bool podeAbrir() const override;
    bool podeConverter() const override;
    void abre(const QString& arquivo) override;
    QString convertePdf(const QString& arquivo) override;
    void imprimePdf(const QString& pdf, const QString& impressora, int copias) override;
    bool abrePdf(const QString& pdf) override;
    static QString conversor();   // soffice or libreoffice on PATH, empty when neither
};

} // namespace documentos
