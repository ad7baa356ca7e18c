#pragma once
// What the window's files and the kinds' sources share besides the window (U_eDoc.h) and its
// means for the kinds (Moldura.h): the line break of the manager's messages, the second look
// after a refused resolve, and the error of a failed cancellation.
#include "edoc/RetornoManager.h"

#include "platform/db/Errors.h"

#include <QString>

#include <exception>
#include <stdexcept>

namespace platform::db { class Query; }

namespace edoc::janela {

namespace db = platform::db;

inline const QString kCr = QStringLiteral("\r");

// After the manager refused a resolve: the document's situation is asked again, as the tax
// authority may have answered meanwhile. A known verdict is returned; a consult that fails,
// or one that finds the document still pending, raises the refusal itself.
template <class Consulta, class Pendente>
TRetornoManager situacaoAposResolveRecusado(const QString& recusa, Consulta consulta, Pendente pendente)
{
    TRetornoManager depois;
    try {
        depois = consulta();
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception&) {
        throw std::runtime_error(recusa.toStdString());
    }
    if (pendente(depois.situacao))
        throw std::runtime_error(recusa.toStdString());
    return depois;
}

// Shows the error of a failed NF-e or NFS-e cancellation, "Ocorreu um erro durante o
// cancelamento da NFe.", then: with UTILIZA_NFE set in the row of the open sales-parameter
// query, a pointer to the message in red in "Progresso"; with it clear, or without a row,
// `mensagem` (the manager's error) below.
void mostraErroCancelamentoNFe(db::Query& parametrosVendas, const QString& mensagem);

} // namespace edoc::janela
