#pragma once
// The own-number (nosso número) range of a bank or account: whether the next number still
// lies inside the range the bank handed out, with the warning window shown when the range is
// used up or, when the account asks for it, nearly used up.
#include "shell/C_Form5.h"

#include <QVariant>
#include <memory>

class TF_MensagemNossoNumero : public TF_Single_Form5 {
public:
    explicit TF_MensagemNossoNumero(QWidget* owner = nullptr);
    ~TF_MensagemNossoNumero() override;

    void setSeqNumeroConta(const QVariant& conta);   // the account under test
    void setMensagem(const QString& texto);   // the warning's text ("lblMensagem")

private:
    struct Private;
    std::unique_ptr<Private> d;
};

extern TF_MensagemNossoNumero* F_MensagemNossoNumero;

// SeIgual when A equals B, else SeDiferente.
QVariant EscolheSeIgual(const QVariant& A, const QVariant& B, const QVariant& SeIgual, const QVariant& SeDiferente);
// Shows Texto in the warning window, modally, for the account under test.
void MostraMensagemNossoNumero(const QString& Texto, const QVariant& SeqNumeroConta = {});
// True when the next own number of the bank (numbering 'B') or of the account ('C') lies
// beyond the account's NOSSO_NUMERO_FIM; the warning is shown when the next number reaches
// the end, or when FLAG_MENSAGEM is 1 and fewer than QUANTIDADE_RESTA_MSG numbers are left.
// No range row or no end: false, no message. A failure of the check itself answers what was
// decided before it (false by default).
bool VerificaFaixaNossoNumero(const QVariant& CodigoBanco, const QVariant& SeqNumeroConta);
