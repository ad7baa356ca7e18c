#pragma once
// TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo ("Detalhes Histórico do Equipamento"):
// one note an invoice leaves in the history of an asset, bound to the editor's
// DS_HistoricoEquip. Only assets the invoice's items charged (their cost rows with ID_BEM)
// can be noted; the code is looked up when the edit is left and checked again before the
// note is stored.
#include "shell/C_DetailGrid2.h"

#include <memory>

namespace platform::db {
class DataSource;
}

class TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo : public TF_DetailGrid2 {
public:
    TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo(QWidget* owner, platform::db::DataSource* DS_HistoricoEquip);
    ~TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo() override;

    // The assets the invoice's items charged, as the search lists them (one row per cost row).
    static QString SqlBensDaNota();

    void b_equipamentoClick();
    void DBEdit4Exit();
    void FocaBem();                      // the focus on the asset's code, as a refused note leaves it

    void setNota(double nota);           // the invoice whose items' assets may be noted

private:
    struct Private;
    std::unique_ptr<Private> d;
};
