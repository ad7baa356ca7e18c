#pragma once
// TF_Nota_Entrada_Detalhe_Ordem_Novo ("Detalhes Ordem Compra"): the record editor of one
// purchase order an invoice delivers (NotaEntradaOrdens.h). The order is typed by its
// document number or searched among the orders of the invoice's supplier group that can
// still be delivered; saving generates the invoice's items from the order (system setting
// GERAR_ITEM_ENTRADA) and takes the invoice totals from its orders.
#include "shell/C_DetailGrid2.h"

#include <memory>

class AbaOrdensNota;

class TF_Nota_Entrada_Detalhe_Ordem_Novo : public TF_DetailGrid2 {
public:
    TF_Nota_Entrada_Detalhe_Ordem_Novo(QWidget* owner, AbaOrdensNota& aba);
    ~TF_Nota_Entrada_Detalhe_Ordem_Novo() override;

    void FormShow();
    void b_pesquisaClick();
    void DBEdit1Exit();
    void Enter1Click() { DBEdit1Exit(); }
    void B_NovoClick();
    void B_GravaClick();
    // The items of the order saved in the row, when the setting asks for them and the
    // invoice shows its items.
    void GeraItemEntrada();
    // The block that writes the invoice's items of an order and commits; a failure rolls
    // back and is raised again.
    static void ExecutaGeracao(const QVariant& nota, const QVariant& ano, const QVariant& ordem);

private:
    void limpaRotulos();
    struct Private;
    std::unique_ptr<Private> d;
};
