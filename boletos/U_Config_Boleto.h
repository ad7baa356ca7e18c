#pragma once
// TF_Config_Boleto ("Detalhes Pagamento Eletrônico"): one field of a barcode type's layout:
// order, the column of korva_fin.titulo_pagar_modalidade that receives those characters ("Campo",
// F3 or the button lists them), its description, first character, length and whether it is
// read from the barcode (0) or the typed line (1). A name that is not such a column is
// refused ("Nome de Campo Inválido!").
#include "shell/C_DetailGrid2.h"

#include <memory>

namespace platform::db {
class DataSource;
class Query;
} // namespace platform::db

// The rows the editor works on, held by the barcode type's window (TF_TipoCodBar): the
// type's layout rows and their source, and the bank's type list whose current row is the
// type the rows belong to.
struct LeiauteTipoCodBar {
    platform::db::Query& linhas;
    platform::db::DataSource& fonte;
    platform::db::Query& tipos;
};

class TF_Config_Boleto : public TF_DetailGrid2 {
public:
    TF_Config_Boleto(QWidget* owner, const LeiauteTipoCodBar& leiaute);
    ~TF_Config_Boleto() override;

    void btnPesquisaCampoClick();
    void DBEditCampoExit();
    // A new layout row: its key, the type, barcode layout and the next order of the type's
    // barcode rows.
    void Q_ConfigBoletoAfterInsert();
    void Q_ConfigBoletoBeforePost();
    // Whether the name is a column of korva_fin.titulo_pagar_modalidade (an error counts as no).
    static bool CampoValido(const QString& nome);

private:
    LeiauteTipoCodBar m_leiaute;
    struct Private;
    std::unique_ptr<Private> d;
};

extern TF_Config_Boleto* F_Config_Boleto;
