#pragma once
// The occurrence windows of the payable-title editor:
// - TF_Titulo_Pagar_Detalhe_Ocorrencia ("Detalhes Ocorrências"): the record editor of one
//   occurrence of the title (a row of the editor's Q_HistoricoOcorrencia): date (today,
//   fixed), occurrence kind with its search, the complement the kind asks for and an
//   observation. The kind's check (the user's right, what the complement takes) runs when
//   the kind's field is left.
// - TF_Titulo_Pagar_Ocorrencia ("Observação"): shows a long observation read-only.
#include "shell/C_DetailGrid2.h"
#include "shell/C_Form5.h"

namespace platform::ui {
class DBDateEdit;
class DBEdit;
class DBMemo;
class DBText;
class MaskEdit;
class Memo;
class SpeedButton;
} // namespace platform::ui

class TF_Titulo_Pagar_Detalhe;

class TF_Titulo_Pagar_Detalhe_Ocorrencia : public TF_DetailGrid2 {
public:
    TF_Titulo_Pagar_Detalhe_Ocorrencia(QWidget* owner, TF_Titulo_Pagar_Detalhe& titulo);
    ~TF_Titulo_Pagar_Detalhe_Ocorrencia() override;

    platform::ui::DBDateEdit* AdrockDBDateTimeEdit1 = nullptr;   // DATA
    platform::ui::DBEdit* DBEdit1 = nullptr;                     // ID_OCORRENCIA_PAGAR
    platform::ui::SpeedButton* b_ocorrencia = nullptr;
    platform::ui::DBText* DBText3 = nullptr;                     // DESCRICAO_OCORRENCIA
    platform::ui::DBMemo* DBMemo1 = nullptr;                     // OBSERVACAO
    platform::ui::MaskEdit* AdrockMaskEdit1 = nullptr;           // "Complemento", copied into COMPLEMENTO

    void FormShowOcorrencia();
    void B_NovoClickOcorrencia();
    void b_ocorrenciaClick();
    // The occurrence kind typed: the user's right, the complement it takes, its description.
    void DBEdit1Exit();
    void AdrockMaskEdit1Change();

private:
    TF_Titulo_Pagar_Detalhe& m_titulo;
};

class TF_Titulo_Pagar_Ocorrencia : public TF_Single_Form5 {
public:
    explicit TF_Titulo_Pagar_Ocorrencia(QWidget* owner = nullptr);
    ~TF_Titulo_Pagar_Ocorrencia() override;

    platform::ui::Memo* mObservacao = nullptr;
};
