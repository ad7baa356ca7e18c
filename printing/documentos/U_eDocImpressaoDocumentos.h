#pragma once
// TF_eDocImpressaoDocumentos ("Impressão de Documentos"): the documents that go with the
// road transport of the CT-e the document manager selected (under key 16 of the key
// table): the service contract and the carrier declaration (document models, merged per
// CT-e through key 17), the freight letter and the trip-fuelling sheet (printed by the
// document manager through the interface it registers; their boxes stay disabled until
// then).
#include "shell/C_Print_Form5.h"

#include <functional>
#include <memory>

// What the document manager prints for this window: each takes true for the print button,
// false for preview.
struct DocumentosGerenciadorEDoc {
    std::function<void(bool p_imprimir)> imprimeCartaFrete;
    std::function<void(bool p_imprimir)> previewAbastecimentoViagem;
};
// Registers (or, with empty functions, withdraws) the document manager's prints.
void RegistraDocumentosGerenciadorEDoc(DocumentosGerenciadorEDoc documentos);
const DocumentosGerenciadorEDoc& DocumentosGerenciadorRegistrados();

class TF_eDocImpressaoDocumentos : public TF_Print_Form5 {
public:
    explicit TF_eDocImpressaoDocumentos(QWidget* owner = nullptr);
    ~TF_eDocImpressaoDocumentos() override;

    void FormShowDocumentos();
    void B_VisualizaClick(QObject* Sender) override;

    // The rows found for the selected CT-e ("CO", "DE", "CA", "AB" with the CT-e id).
    QStringList LinhasDocumentos() const;
    // The merged documents of the last run, and how many model rows it printed.
    QStringList documentosGerados() const;
    int cont() const;

private:
    // The contracts and declarations ticked; gives how many were printed or opened.
    int imprimeModelos(bool imprime);
    struct Private;
    std::unique_ptr<Private> d;
};

extern TF_eDocImpressaoDocumentos* F_eDocImpressaoDocumentos;
