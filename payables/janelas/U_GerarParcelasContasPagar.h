#pragma once
// TF_GerarParcelasContasPagar ("Gerar Parcelas Contas Pagar"): turns the title open in the
// title editor into a series of instalments (payables::geraParcelas: all of them or none).
// The editor hands over the count, the value text and the start date, shows it modally and
// reads v_new_sequencial afterwards (0 when nothing was made).
#include "shell/C_Form.h"

#include <memory>

class TF_Titulo_Pagar_Detalhe;

class TF_GerarParcelasContasPagar : public TF_Single_Form {
public:
    TF_GerarParcelasContasPagar(QWidget* owner, TF_Titulo_Pagar_Detalhe& editor);
    ~TF_GerarParcelasContasPagar() override;

    // The key of the last instalment made (0 when nothing was made).
    double v_new_sequencial() const;
    void setV_new_sequencial(double);

    // (the controls are in the private struct; tests find a control by its name,
    // component<ui::Edit>("Edit1"))
    void FormShowParcelas();
    void Edit1Exit();
    void AdrockRadioGroup1Click();
    void cxRadioGroup1Click();
    void B_LocalClick();
    void EditEmpresaLocalExit();
    void B_OKClick();

    // The editor's hand-over before showing: normal mode (count "1", day step) or contract
    // mode (count = contract value / title value, fixed date, contract labels shown).
    void Prepara(bool contrato);

private:
    TF_Titulo_Pagar_Detalhe& m_editor;
    struct Private;
    std::unique_ptr<Private> d;
};
