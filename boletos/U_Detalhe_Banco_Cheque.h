#pragma once
// The position dialogs of the bank editor's "Cheque" page: where one field of the cheque
// prints (line and column of the text printer), bound to the current bank of F_Banco. Each
// opens modally from its button on the drawing of the cheque; "&Sair" first lets a value
// being typed reach the record, then closes. The year dialog also sets the digits of the
// year; the due-date dialog the text printed before the due date.
//
//   TF_Detalhe_Banco_Cheque_Valores d(this);
//   d.showModal();   // LINHA_VALOR, COLUNA_VALOR of F_Banco->Q_Banco()
#include "shell/C_Form.h"

#include <memory>

namespace platform::ui {
class DBEdit;
} // namespace platform::ui

struct PosicaoCheque;

class TF_Detalhe_Banco_Cheque : public TF_Single_Form {
public:
    ~TF_Detalhe_Banco_Cheque() override;

    // The line and column edits are "SpinLinha" and "SpinColuna".
    void B_SairClick() override;
    void FormShowCheque();

protected:
    TF_Detalhe_Banco_Cheque(QWidget* owner, const PosicaoCheque& posicao, bool focaLinha = true);
    platform::ui::DBEdit* novoEdit(const QString& nome, const QString& rotulo, const QString& campo);
    QWidget* m_painel = nullptr;
    // The controls of the family (the year's digits and the due-date text of their dialogs).
    struct Private;
    std::unique_ptr<Private> d;

private:
    bool m_focaLinha;
};

class TF_Detalhe_Banco_Cheque_Valores : public TF_Detalhe_Banco_Cheque {
public:
    explicit TF_Detalhe_Banco_Cheque_Valores(QWidget* owner = nullptr);
};

class TF_Detalhe_Banco_Cheque_Extenso : public TF_Detalhe_Banco_Cheque {
public:
    explicit TF_Detalhe_Banco_Cheque_Extenso(QWidget* owner = nullptr);
};

class TF_Detalhe_Banco_Cheque_Extenso2 : public TF_Detalhe_Banco_Cheque {
public:
    explicit TF_Detalhe_Banco_Cheque_Extenso2(QWidget* owner = nullptr);
};

class TF_Detalhe_Banco_Cheque_Nominal : public TF_Detalhe_Banco_Cheque {
public:
    explicit TF_Detalhe_Banco_Cheque_Nominal(QWidget* owner = nullptr);
};

class TF_Detalhe_Banco_Cheque_Data : public TF_Detalhe_Banco_Cheque {
public:
    explicit TF_Detalhe_Banco_Cheque_Data(QWidget* owner = nullptr);
};

class TF_Detalhe_Banco_Cheque_Ano : public TF_Detalhe_Banco_Cheque {
public:
    // The two choices of the year's digits ("cbQtdCaracteres"): 4 "4 - AAAA" and 2 "2 - AA",
    // read again at each show.
    explicit TF_Detalhe_Banco_Cheque_Ano(QWidget* owner = nullptr);
};

class TF_Detalhe_Banco_Cheque_Vencimento : public TF_Detalhe_Banco_Cheque {
public:
    // The text before the due date, "DBEditDescricao" (DESCRICAO_VENCIMENTO).
    explicit TF_Detalhe_Banco_Cheque_Vencimento(QWidget* owner = nullptr);
};
