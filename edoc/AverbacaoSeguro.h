#pragma once
// The cargo-insurance endorsement of a CT-e, with no window: what the insurer's service
// (U_AverbacaoSeguroATM) answers, read into a record.
//
//     const TXMLAverbacao r = edoc::lerRetornoAverbacao(resposta);   // raises on a reply that is not read
#include <QString>

enum class TTipoRetorno { trAverbado, trErroAverbacao, trTeste, trNaoUtilizaWebService, trNaoPossuiSeguradora };

struct TXMLAverbacao {
    QString XML, NumDoc, SerieDoc, FilialDoc, CNPJEmissor, DataAverbacao, HoraAverbacao, ProtocoloAverbacao, CodigoErro,
        ValorEnviado, ValorEsperado, Limite, DescCompletaErro;
    TTipoRetorno tipoRetorno = TTipoRetorno::trNaoUtilizaWebService;
};

namespace edoc {

// The reply: "<AVERBADO>" endorsed (before "<TESTE>", the insurer's test mode), otherwise an
// error with its detail; an error of code "001" (already endorsed) is read as endorsed with
// the detail's protocol. A reply that is not XML, or lacks the element of its kind, raises
// "Retorno da averbação inválido: " + the reason.
TXMLAverbacao lerRetornoAverbacao(const QString& xml);

} // namespace edoc
