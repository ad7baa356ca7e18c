#pragma once
// TF_Nota_Entrada_Impressao ("Impressão"): before an invoice is printed on its customer form,
// the client, the carrier and the rural property of origin the form prints, confirmed or
// changed on the current row of the invoice list's query and saved on OK. The billing
// method (calculo_faturamento of korva.config_korva) decides which fields are offered:
// METODO_A the cooperative's properties and the client kind, METODO_C no client fields.
//
// OK saves the row (post, applied updates) inside the caller's transaction when one is open,
// else in one of its own, committed; Cancel reverts the row to what it was before the dialog.
#include "shell/C_Filter.h"

#include <QChar>
#include <memory>

namespace platform::db {
class Query;
}

class TF_Nota_Entrada_Impressao : public TFilter {
public:
    // `nota`: the list's invoice query, on the invoice to print (cached updates).
    explicit TF_Nota_Entrada_Impressao(platform::db::Query& nota, QWidget* owner = nullptr);
    ~TF_Nota_Entrada_Impressao() override;

    void FormShow();
    void B_OKClick() override;
    void B_CancelaClick() override;
    void b_ClienteClick();
    void DBEdit1Exit();
    void DBEdit1KeyDown(int& key);
    void b_transportadoraClick();
    void DBEdit2Exit();
    void DBEdit2KeyDown(int& key);
    void b_propriedadeClick();
    void Edit_PropriedadeExit();
    void Edit_PropriedadeKeyDown(int& key);

    // FormShow, then the dialog modally; its result.
    platform::ui::ModalResult Executa();

    // What the caller reads: the property confirmed (0 when shown, cancelled or none) and,
    // with METODO_A, the client kind ('G' without client, 'I' with one).
    double PropriedadeRural() const;
    QChar TipoCliente() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
