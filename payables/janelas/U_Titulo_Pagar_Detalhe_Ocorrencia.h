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

#include <memory>

class TF_Titulo_Pagar_Detalhe;

class TF_Titulo_Pagar_Detalhe_Ocorrencia : public TF_DetailGrid2 {
public:
    TF_Titulo_Pagar_Detalhe_Ocorrencia(QWidget* owner, TF_Titulo_Pagar_Detalhe& titulo);
    ~TF_Titulo_Pagar_Detalhe_Ocorrencia() override;

    void FormShowOcorrencia();
    void B_NovoClickOcorrencia();
    void b_ocorrenciaClick();
    // The occurrence kind typed: the user's right, the complement it takes, its description.
    void DBEdit1Exit();
    void AdrockMaskEdit1Change();
    // The focus into the occurrence kind's edit, when it can take it.
    void focaOcorrencia();

private:
    TF_Titulo_Pagar_Detalhe& m_titulo;
    struct Private;
    std::unique_ptr<Private> d;
};

class TF_Titulo_Pagar_Ocorrencia : public TF_Single_Form5 {
public:
    explicit TF_Titulo_Pagar_Ocorrencia(QWidget* owner = nullptr);
    ~TF_Titulo_Pagar_Ocorrencia() override;

    void mostraObservacao(const QString& observacao);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
