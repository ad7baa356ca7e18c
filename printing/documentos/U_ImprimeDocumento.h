#pragma once
// TF_ImprimeDocumento ("Impressão de Documentos"): picks a document model by number, builds
// one control per parameter of the model and previews or prints it: a report template
// through the report engine, a word-processor model as one merged document per row of its
// master queries. The window-less calls fill the same controls from a parameter list.
#include "shell/C_Print_Form5.h"

#include <memory>

namespace platform::db {
class Params;
}

class TF_ImprimeDocumento : public TF_Print_Form5 {
public:
    explicit TF_ImprimeDocumento(QWidget* owner = nullptr);
    ~TF_ImprimeDocumento() override;

    // Prints model ID on screen (preview, or the documents opened in the desktop's program)
    // or on the printer, the parameters of the same name as the controls taking the values.
    // Sender is the button the word-processor road takes as pressed.
    void VisualizaDocumentoSemTela(double ID, const platform::db::Params& Params, QObject* Sender);
    void ImprimeDocumentoSemTela(double ID, const platform::db::Params& Params, QObject* Sender);

    // The handlers of the window's controls.
    void btnDocumentoClick();
    void edtDocumentoChange();
    void edtDocumentoEnter();
    void edtDocumentoExit();
    void gbParametrosEnter();
    void B_VisualizaClick(QObject* Sender) override;
    void FormClose();

    // The merged documents of the last word-processor run (opened or printed).
    QStringList documentosGerados() const;

private:
    void ligaEventos();
    void CriaParametros();
    void LimpaParametros();
    void ParametroPesquisaExit(const QString& nome);
    void PesquisaParametroClick(const QString& nome);
    void PesquisaListaValoresClick(const QString& nome);
    void executa(QObject* Sender);
    void VisualizaRelatorio();
    void ImprimeRelatorio();
    void documentoTexto(QObject* Sender, bool imprime);
    void semTela(double ID, const platform::db::Params& Params, QObject* Sender, bool imprime);
    struct Private;
    std::unique_ptr<Private> d;
};
