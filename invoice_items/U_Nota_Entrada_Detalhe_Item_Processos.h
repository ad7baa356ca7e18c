#pragma once
// TF_Nota_Entrada_Detalhe_Item_Processos ("Valores não retidos por Processos
// Administrativos/Judiciais"): the amounts of one item's social-security withholding that
// were not withheld because of a process, of one kind ("P" principal, "A" additional). Each
// row names a suspension of a process of the company's group and the amount; every post
// and delete is written to korva_mat.item_entrada_processo at once.
#include "shell/C_Form5.h"

#include <memory>

namespace platform::db { class Query; }

class TF_Nota_Entrada_Detalhe_Item_Processos : public TF_Single_Form5 {
public:
    TF_Nota_Entrada_Detalhe_Item_Processos(QWidget* AOwner, double pSequencialItemEntrada, const QString& pTipo,
                                           double pCodigoEmpresa);
    ~TF_Nota_Entrada_Detalhe_Item_Processos() override;

    double valorTotalDosProcessos();
    platform::db::Query& qryItemProcesso();

    void FormShow();
    void btnAdicionaClick();
    void btnExcluiClick();
    // The search over every suspension of every process; no choice drops the pending row.
    void PesquisaProcesso();
    void B_SairClick() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
