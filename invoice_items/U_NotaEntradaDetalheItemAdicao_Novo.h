#pragma once
// TF_NotaEntradaDetalheItemAdicao_Novo ("Adição"): the record editor of one addition of an
// item's import declaration (number, manufacturer, discount), bound to the item editor's
// DS_Adicao. Its save posts the addition, writes it and commits in a transaction of its own.
#include "shell/C_DetailGrid5.h"

class ImportacaoItem;
namespace platform::ui {
class DBEdit;
class DBText;
class SpeedButton;
} // namespace platform::ui

class TF_NotaEntradaDetalheItemAdicao_Novo : public TF_DetailGrid5 {
public:
    TF_NotaEntradaDetalheItemAdicao_Novo(QWidget* owner, ImportacaoItem& importacao);
    ~TF_NotaEntradaDetalheItemAdicao_Novo() override;

    // The active supplier with the typed code: its company name and entity; none empties both.
    void DBEdtCodFabricanteExit();
    void B_CodFabricanteClick();

    platform::ui::DBEdit* DBEdit1 = nullptr;              // NUMERO_ADICAO
    platform::ui::DBEdit* DBEdtCodFabricante = nullptr;   // codigo_fornecedor
    platform::ui::SpeedButton* B_CodFabricante = nullptr;
    platform::ui::DBText* DBTextFabricante = nullptr;
    platform::ui::DBEdit* DBEdit3 = nullptr;              // DESCONTO

private:
    ImportacaoItem& m_importacao;
};
