#pragma once
// The payment protocol of an invoice ("Protocolo de Pagamento"): one receipt per payable
// title that is not an advance (the invoice's own titles and those it offsets through
// korva_mat.vencimentos_nota), in due-date order, three receipts to an A4 page with a dashed
// cut line between them. The editor's "Protocolo" button and menu item show it in the
// preview window, from which it is printed.
#include "incoming_invoice/AbaNotaEntrada.h"
#include "platform/db/Query.h"
#include "platform/report/DatasetPipeline.h"
#include "platform/report/Report.h"

namespace nota_entrada {

// Q_Protocolo: the titles of the invoice :SEQUENCIAL_NOTA_ENTRADA with supplier, payee and bank.
QString SqlProtocolo();

// The report over Q_Protocolo (through its pipeline, named "Q_Protocolo"). PaisEmpresa is
// the installation's CODIGO_PAIS_EMPRESA, 0 when korva.config_korva has no row: 5860 prints
// the invoice and title numbers with that country's masks, any other country as stored.
platform::report::Report MontaProtocolo(platform::report::DatasetPipeline& ppBDEProtocolo, int PaisEmpresa);

} // namespace nota_entrada

class AbaProtocolo : public AbaNotaEntrada {
public:
    explicit AbaProtocolo(TF_Nota_Entrada_Detalhe_Novo& e);
    static void Registra();
    static AbaProtocolo* DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e);
    ~AbaProtocolo() override;

    void btnProtocoloClick();

    platform::db::Query Q_Protocolo;

private:
    TF_Nota_Entrada_Detalhe_Novo& m_e;
};
