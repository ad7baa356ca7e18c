#pragma once
// The header group "Contrato Despesas" of the invoice editor (shown for a category with
// CONTRATO_DESPESA 1): the invoice pays one open instalment title of an expense contract of
// its supplier instead of making titles of its own. The contract (ID_CONTRATO), the
// instalment (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, VALOR_TITULO) and its due date
// (VENCIMENTO_PARCELA) are columns of the list's invoice row; the searches offer only
// contracts with a pending value and instalments that are open and tied to no other invoice.
// Registered once at start-up with AbaContratoDespesa::Registra().
#include "incoming_invoice/AbaNotaEntrada.h"

#include <memory>

class AbaContratoDespesa : public AbaNotaEntrada {
public:
    explicit AbaContratoDespesa(TF_Nota_Entrada_Detalhe_Novo& e);
    ~AbaContratoDespesa() override;

    static void Registra();
    static AbaContratoDespesa* DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e);

    void btnContratoClick();
    void edtContratoExit();
    void btnParcelaClick();
    void edtParcelaExit();
    void edtDataVencimentoExit();

private:
    struct Controles;
    TF_Nota_Entrada_Detalhe_Novo& m_e;
    std::unique_ptr<Controles> d;
};
