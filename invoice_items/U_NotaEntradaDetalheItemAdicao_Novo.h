#pragma once
// TF_NotaEntradaDetalheItemAdicao_Novo ("Adição"): the record editor of one addition of an
// item's import declaration (number, manufacturer, discount), bound to the item editor's
// DS_Adicao. Its save posts the addition, writes it and commits in a transaction of its own.
#include "shell/C_DetailGrid5.h"

#include <memory>

class ImportacaoItem;

class TF_NotaEntradaDetalheItemAdicao_Novo : public TF_DetailGrid5 {
public:
    TF_NotaEntradaDetalheItemAdicao_Novo(QWidget* owner, ImportacaoItem& importacao);
    ~TF_NotaEntradaDetalheItemAdicao_Novo() override;

    // The active supplier with the typed code: its company name and entity; none empties both.
    void DBEdtCodFabricanteExit();
    void B_CodFabricanteClick();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
