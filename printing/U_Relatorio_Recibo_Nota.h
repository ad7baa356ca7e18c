#pragma once
// TF_Relatorio_Recibo_Nota ("Recibo Materiais"): the materials receipt of one incoming
// invoice, A4 landscape: the invoice's number, supplier, purchase orders and entry date,
// who approved, executed and received the purchase, and its items with the invoiced and
// the counted quantity.
#include "shell/U_Relatorio_Default.h"

#include <memory>

namespace platform::db {
class Query;
}

class TF_Relatorio_Recibo_Nota : public TF_Relatorio_Default {
public:
    TF_Relatorio_Recibo_Nota();
    ~TF_Relatorio_Recibo_Nota() override;

    // Empties the order, approver, executor and receiver texts, opens the four queries for
    // the invoice and names the receiver (the confirmed user).
    void Prepara(double sequencialNota, const QString& receptor);
    // The header band's texts: the orders "number/year; ", the approvers and the executors
    // "user; ", built anew at every print of the band.
    void QRBand1BeforePrint();

    platform::db::Query& Q_Recibo();
    platform::db::Query& Q_Ordem_Compra();
    platform::db::Query& Q_Autorizante();
    platform::db::Query& Q_Executor();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
