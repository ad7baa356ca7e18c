#pragma once
// TF_Banco_Detalhe_Extrato_Bancario ("Banco Extrato Bancário"): one statement text of a bank
// (as the bank's statement writes it, upper case) with the bank-history codes it stands for
// on a credit and on a debit, whether it updates the statement and how the text is matched
// ("Texto Exato", "Texto Iniciado Por"). A credit code must be of a credit movement kind, a
// debit code of a debit one. Bound to the bank editor's statement list.
#include "shell/C_DetailGrid2.h"

#include <memory>

class TF_Banco_Detalhe;

class TF_Banco_Detalhe_Extrato_Bancario : public TF_DetailGrid2 {
public:
    TF_Banco_Detalhe_Extrato_Bancario(QWidget* owner, TF_Banco_Detalhe& banco);
    ~TF_Banco_Detalhe_Extrato_Bancario() override;

    void Novo() override;
    void FormShowExtrato();
    // The history code searches and exit checks: tipo 'C' for credit, 'D' for debit.
    void PesquisaHistorico(bool credito);
    void HistoricoExit(bool credito);
    void Q_ExtratoAfterInsert();
    void Q_ExtratoBeforePost();

private:
    TF_Banco_Detalhe& m_banco;
    struct Private;
    std::unique_ptr<Private> d;
};

extern TF_Banco_Detalhe_Extrato_Bancario* F_Banco_Detalhe_Extrato_Bancario;
