#pragma once
// TF_PreviewPdf: a PDF file shown inside the program (boletos, attachments, DANFE), with
// "&Imprime" (a printer chosen by the user, the job sent to it; a refusal is shown in
// Portuguese), "&Salva" (a copy where the user chooses) and page buttons. AbreArquivo opens
// every PDF here; the window is not modal and frees itself when closed.
#include "platform/ui/Form.h"

#include <memory>

class TF_PreviewPdf : public platform::ui::Form {
public:
    explicit TF_PreviewPdf(QWidget* owner = nullptr);
    ~TF_PreviewPdf() override;

    // Shows the file; throws platform::report::Error when it is no readable PDF.
    void Carrega(const QString& Arquivo);
    QString Arquivo() const;
    int Paginas() const;
    int PaginaAtual() const;

    void B_ImprimeClick();
    void B_SalvaClick();
    void B_SairClick();

private:
    void ligaEventos();
    void mostraPagina();
    struct Private;
    std::unique_ptr<Private> d;
};

// Opens the PDF in a new TF_PreviewPdf over the active window; the window is returned
// (the caller need not keep it).
TF_PreviewPdf* MostraPdf(const QString& Arquivo);
