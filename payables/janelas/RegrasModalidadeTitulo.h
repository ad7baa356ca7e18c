#pragma once
// The rules a payment instruction of a payable title meets before it is stored, over the
// instruction's row (korva_fin.titulo_pagar_modalidade) and the title's row, with no window
// inside: PIX keys and required fields by paying bank, the favoured party's document, the
// ceiling of the title's net value, the boleto's value, Bradesco account digits, the paying
// bank, same-bank forms and the bar-coded bills.
//
// A refusal comes back with the user's message; the instruction row may already hold the
// completions made before it (account type widened, Bradesco digits, a barcode cleared), as
// the save has always left them. The title editor shows the refusal and stops the post.
//
//   if (auto r = payables::verificaBancoPagador(m, validarDocumento)) return recusa(*r);
#include <QString>

#include <functional>
#include <optional>

namespace platform::db {
class Dataset;
} // namespace platform::db

namespace payables {

struct RecusaModalidade {
    bool erro = false;   // shown as an error; otherwise as a warning
    QString mensagem;
    QString foco;        // the modality editor's control that takes the focus; empty for none
};

// Whether the company checks the favoured party's CPF/CNPJ ("validar_cnpj_cpf" = 1); asked
// only when a bank's rule needs it.
using ValidaDocumentoFavorecido = std::function<bool()>;

// The paying bank's own rules (CODIGO_BANCO_MODALIDADE 237, 399, 1, 275, 409 and 341).
std::optional<RecusaModalidade> verificaBancoPagador(platform::db::Dataset& modalidade,
                                                     const ValidaDocumentoFavorecido& validaDocumento);

// The favoured party's CPF or CNPJ (by TIPO_PESSOA_FAVORECIDO) when the company checks it and
// the instruction names a party.
std::optional<RecusaModalidade> verificaDocumentoFavorecido(const platform::db::Dataset& modalidade,
                                                            const ValidaDocumentoFavorecido& validaDocumento);

// The instruction's banks and payment form as they stood when its post began (the modality
// editor's bank fields are written into the row between the two checks).
struct BancosModalidade {
    qint64 pagador = 0;      // CODIGO_BANCO_MODALIDADE
    qint64 favorecido = 0;   // CODIGO_BANCO_FORNECEDOR
    QString forma;           // MODALIDADE_PAGAMENTO
};
BancosModalidade bancosModalidade(const platform::db::Dataset& modalidade);

struct SituacaoModalidades {
    BancosModalidade bancos;
    double agendado = 0;       // the title's stored instructions not rejected, less those settled
    QString leiautePagfor;     // the paying account's Pagfor layout ("CNAB 240", ...)
};

// The rules after the bank fields are in the row: the title's net value as ceiling, the
// boleto's value, Bradesco digits, the bank required, same-bank or different-bank forms,
// Santander's barcode, the bar-coded bills of Bradesco CNAB 240 and Sicoob.
std::optional<RecusaModalidade> verificaValoresEFormas(platform::db::Dataset& modalidade,
                                                       const platform::db::Dataset& titulo,
                                                       const SituacaoModalidades& situacao,
                                                       const ValidaDocumentoFavorecido& validaDocumento);

} // namespace payables
