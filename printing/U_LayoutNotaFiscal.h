#pragma once
// TF_LayoutNotaFiscal ("Layout Nota Fiscal"): the invoice-form layouts of
// KORVA_FIS.LAYOUT_NOTA_FISCAL ("Código", "Descrição"); new, changed and deleted rows go to
// the layout editor TF_LayoutNotaFiscalDetalhe. It also sets the custom paper form those
// invoices print on: for the print job (SetCustomForm) or as the user's default of the
// current printer (SetFormToPrinter).
#include "shell/C_EntryGrid5.h"

#include <memory>

class TF_LayoutNotaFiscal : public TF_EntryGrid5 {
public:
    explicit TF_LayoutNotaFiscal(QWidget* owner = nullptr);
    ~TF_LayoutNotaFiscal() override;

    void FormCreate();
    void FormShow();
    void MainTableAfterInsert();
    void B_NovoClick() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;

    // The form FormName of ax by ay centimetres for the next print jobs ("Custom", 18, 18:
    // 180 mm by 180 mm); nothing without printers.
    void SetCustomForm(const QString& FormName, int ax, int ay);
    // FormName as the user's own default form of the current printer.
    void SetFormToPrinter(const QString& FormName);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
