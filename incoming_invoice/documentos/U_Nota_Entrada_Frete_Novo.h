#pragma once
// TF_Nota_Entrada_Frete_Novo ("Rateio de Frete"): links one goods invoice to the freight
// invoice open in the editor, bound to the editor's DS_Frete_Nota. The user gives the
// goods invoice's supplier and number; the save resolves its key in the freight invoice's
// company (asking which one when the supplier has several of that number).
#include "shell/C_DetailGrid2.h"

#include <memory>

namespace platform::db {
class DataSource;
}

class TF_Nota_Entrada_Frete_Novo : public TF_DetailGrid2 {
public:
    TF_Nota_Entrada_Frete_Novo(QWidget* owner, platform::db::DataSource* DS_Frete_Nota);
    ~TF_Nota_Entrada_Frete_Novo() override;

    void FormShow();
    void b_fornecedorClick();
    void DBEdit1Exit();
    void b_NotaClick();
    // SEQUENCIAL_NOTA_ENTRADA of the goods invoice of that number, supplier and company;
    // a number that is not an integer fails with the conversion error.
    void ObtemSequencialNota();
    void Grava() override;               // ObtemSequencialNota, then the base save

    void setEmpresa(double empresa);     // the freight invoice's company

private:
    struct Private;
    std::unique_ptr<Private> d;
};
