#pragma once
// TF_Rel_Nota_Entrada_Unica ("Nota de Entrada"): shows the invoice and its origin company,
// asks for the destination company and previews or prints the one-invoice report
// (TF_Relatorio_Nota_Entrada_Unica).
#include "shell/C_Print_Form.h"

#include <memory>

namespace platform::db {
class Dataset;
}
class TF_Relatorio_Nota_Entrada_Unica;

class TF_Rel_Nota_Entrada_Unica : public TF_Print_Form {
public:
    // `nota`: the invoice as the list shows it (its current row).
    explicit TF_Rel_Nota_Entrada_Unica(platform::db::Dataset& nota, QWidget* owner = nullptr);
    ~TF_Rel_Nota_Entrada_Unica() override;

    void FormShow();
    void BtnPesquisaEmpresaDestinoClick();
    // A destination that is no number is refused with a message; the focus stays.
    void EmpresaDestinoIDExit();
    // Sender B_Visualiza: the preview; otherwise the print dialog, then the print.
    void B_VisualizaClick(QObject* Sender) override;
    void BtnCloseClick();

    bool EmpresaDestinoOK() const;   // the destination typed is a company
    // The report of the last preview or print, while the dialog lives (tests read it).
    TF_Relatorio_Nota_Entrada_Unica* UltimoRelatorio() const;

    // How the report is shown and printed (tests replace them): the preview window, and the
    // print through the chosen printer.
    std::function<void(TF_Relatorio_Nota_Entrada_Unica&)> mostraPreview;
    std::function<void(TF_Relatorio_Nota_Entrada_Unica&, const QString& impressora)> imprime;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
