#pragma once
// TF_Nota_Entrada_Detalhe_Anexos_Novo ("Detalhes Anexos"): one attachment of an invoice,
// bound to the editor's DS_NotaEntradaAnexos. The file chosen (B_Anexo or F3 in the file
// field) is read when the row is saved and its bytes written into ARQUIVO inside the save's
// transaction; changing only the description keeps the stored file.
#include "shell/C_DetailGrid5.h"

#include <memory>

namespace platform::db {
class DataSource;
}

class TF_Nota_Entrada_Detalhe_Anexos_Novo : public TF_DetailGrid5 {
public:
    TF_Nota_Entrada_Detalhe_Anexos_Novo(QWidget* owner, platform::db::DataSource* DS_NotaEntradaAnexos);
    ~TF_Nota_Entrada_Detalhe_Anexos_Novo() override;

    void FormShow();
    void B_AnexoClick();
    // Inside the save's transaction, after the row was applied: the chosen file's bytes.
    void GravaArquivo();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
