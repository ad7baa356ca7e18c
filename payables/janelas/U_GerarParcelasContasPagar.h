#pragma once
// TF_GerarParcelasContasPagar ("Gerar Parcelas Contas Pagar"): turns the title open in the
// title editor into a series of instalments (payables::geraParcelas: all of them or none).
// The editor hands over the count, the value text and the start date, shows it modally and
// reads v_new_sequencial afterwards (0 when nothing was made).
#include "shell/C_Form.h"

#include <QDate>

namespace platform::ui {
class DateEdit;
class Edit;
class Label;
class Panel;
class RadioGroup;
class SpeedButton;
} // namespace platform::ui

class TF_Titulo_Pagar_Detalhe;

class TF_GerarParcelasContasPagar : public TF_Single_Form {
public:
    TF_GerarParcelasContasPagar(QWidget* owner, TF_Titulo_Pagar_Detalhe& editor);
    ~TF_GerarParcelasContasPagar() override;

    QString v_numero_titulo;
    double v_new_sequencial = 0;

    platform::ui::Edit* Edit1 = nullptr;              // count
    platform::ui::Label* Label4 = nullptr;
    platform::ui::Label* Label7 = nullptr;            // instalment value
    platform::ui::RadioGroup* AdrockRadioGroup1 = nullptr;   // Prazo
    platform::ui::DateEdit* cxDateEdit1 = nullptr;    // start date
    platform::ui::Edit* edtDiaFixo = nullptr;
    platform::ui::Edit* Edit2 = nullptr;              // day step
    platform::ui::RadioGroup* cxRadioGroup1 = nullptr;  // origin of the new titles
    platform::ui::Panel* Panel2 = nullptr;
    platform::ui::Edit* EditEmpresaLocal = nullptr;
    platform::ui::SpeedButton* B_Local = nullptr;
    platform::ui::Label* Label10 = nullptr;
    platform::ui::DateEdit* cxDateEdit2 = nullptr;    // emission of forecasts
    platform::ui::Label* Label5 = nullptr;            // "Valor Total Parcela"
    platform::ui::Label* Label8 = nullptr;
    platform::ui::Label* Label6 = nullptr;            // "Valor Contrato"
    platform::ui::Label* DBText1 = nullptr;
    platform::ui::SpeedButton* B_OK = nullptr;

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
    QDate m_vencimentoOriginal;
};
