#pragma once
// TF_Relatorio_Nota_Entrada_Unica ("Nota de Entrada"): one incoming invoice on A4 portrait:
// seven framed boxes (number, origin and destination company, entry and issue date, items
// total, invoice total) and its stock items with their average cost.
#include "shell/U_Relatorio_Default.h"

#include <memory>

namespace platform::db {
class Dataset;
class Query;
}

class TF_Relatorio_Nota_Entrada_Unica : public TF_Relatorio_Default {
public:
    // `nota`: the invoice as the list shows it (its current row).
    explicit TF_Relatorio_Nota_Entrada_Unica(platform::db::Dataset& nota);
    ~TF_Relatorio_Nota_Entrada_Unica() override;

    // The destination company's code as typed; assigned only when it differs.
    void SetEmpresaDestino(const QString& empresa);
    const QString& EmpresaDestino() const;

    // Reopens the items for the current invoice and fills the boxes.
    void F_Relatorio_Nota_Entrada_UnicaBeforePrint();
    void QRBand2BeforePrint();

    platform::db::Query& Q_Item_Entrada();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
