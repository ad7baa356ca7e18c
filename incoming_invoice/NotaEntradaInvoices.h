#pragma once
// The tab "Invoices" of the invoice editor (categories with UTILIZA_INVOICE 1): the links of
// the incoming invoice to sales-side invoices (korva_mat.nota_entrada_invoice), each with the
// share of the invoice's value spent on it ("Valor Despesa"). A link is written as soon as
// its row is posted or deleted; the tab keeps the sum of the shares in valor_total_invoice
// and warns when it passes the invoice total.
//
// RegistraInvoicesNotaEntrada() makes every invoice editor created afterwards carry the tab.
#include "incoming_invoice/AbaNotaEntrada.h"

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

#include <QVariant>

namespace platform::ui {
class Grid;
class SpeedButton;
} // namespace platform::ui

class InvoicesNotaEntrada : public AbaNotaEntrada {
public:
    explicit InvoicesNotaEntrada(TF_Nota_Entrada_Detalhe_Novo& editor);
    ~InvoicesNotaEntrada() override;

    static InvoicesNotaEntrada* De(const TF_Nota_Entrada_Detalhe_Novo& editor);

    TF_Nota_Entrada_Detalhe_Novo& Editor;
    platform::db::Query Q_NotaEntradaInvoice;
    platform::db::UpdateSql Upd_NotaEntradaInvoice;
    platform::db::DataSource DS_NotaEntradaInvoice{&Q_NotaEntradaInvoice};
    platform::db::Query Q_Invoice;
    platform::ui::Grid* grd_NotaEntradaInvoice = nullptr;
    platform::ui::SpeedButton* SpeedButton4 = nullptr;   // add
    platform::ui::SpeedButton* SpeedButton6 = nullptr;   // delete
    // The last computed sum of the shares; empty until the first computation. The window's
    // close compares it with the invoice total.
    QVariant valor_total_invoice;

    void AbreLinks();
    void cxGrid1DBTableView1NUMERO_INVOICEPropertiesButtonClick();
    void Q_NotaEntradaInvoiceAfterInsert();
    void Q_NotaEntradaInvoiceBeforePost();
    void GravaPendencias();   // after post and after delete: the change written at once
    // The footer sum produced for display: kept, and the warning when it passes the total.
    void TotalDasDespesas(const QVariant& soma);
    void SpeedButton4Click();
    void SpeedButton6Click();

    void FormShow() override;
    void ativaDesativaTela(bool Ativa) override;
    // With the tab shown, the shares must add up to the invoice total, or the user agrees to
    // leave as it is.
    bool FormCloseQuery() override;
    void FormClose() override;
};

void RegistraInvoicesNotaEntrada();
