#pragma once
// The checks and completions a payable title goes through before it is stored, and its
// delete rules, over the title's record (column names in upper case, as the title list's
// dataset reads them). A refusal comes back as the user's message; nothing is written.
//
//   QVariantMap titulo = registroAtual();
//   if (const QString erro = payables::verificaAntesDeGravar(conn, titulo, ctx); !erro.isEmpty())
//       return dialogs().error(erro);       // the record stays in edit
#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

namespace payables {

struct ContextoGravacao {
    QString usuario;               // the session user (trimmed, upper case for the species)
    bool temCustos = false;        // the editor holds cost lines for the title
    bool alterando = false;        // the stored title is being changed (not a new one)
    QVariant favorecidoLido;       // CODIGO_FAVORECIDO as read when the change began
};

// Runs the checks in their order and fills the completed columns (MODALIDADE_PAGAMENTO,
// SEQUENCIAL_ESPECIE_TITULO, FAVORECIDO, ABATIMENTO, TIPO_DESCONTO) into the record, up to
// the discount kind. Returns the first refusal, empty when the title may go on to the
// emission-date window and then to verificaFavorecido.
QString verificaAntesDeGravar(platform::db::Connection& conn, QVariantMap& titulo, const ContextoGravacao& ctx);

// The last step before storing: the favoured party's account (ID_CONTA_CORRENTE_ENTIDADE,
// cleared without a favoured party or an account), and no change of the favoured party of an
// approved title. Returns the refusal, empty when the title may be stored.
QString verificaFavorecido(platform::db::Connection& conn, QVariantMap& titulo, const ContextoGravacao& ctx);

// The refusal for a supplier whose entity (korva_ven.entidade by `idEntidade`) is not
// active; empty for an active entity or a supplier without one. The title editor's supplier
// exit and the check before storing a title both show it.
QString verificaEntidadeDoFornecedor(platform::db::Connection& conn, const QVariant& idEntidade);

// A contract a title may name: of a type "FO", "DP" or "CG", and of the title's supplier or
// of no supplier.
bool contratoDoFornecedor(platform::db::Connection& conn, const QVariant& contrato, const QVariant& fornecedor);

// The delete rules of the title list: origins M, T, A and O only through their own screens
// (unless `pelaOrigem`, the invoice editor's road), and, with payment approval in use, no
// approved, visaed or rejected title. Returns the refusal, empty when it may go.
QString verificaExclusao(platform::db::Connection& conn, qint64 titulo, const QString& origem, bool pelaOrigem);

} // namespace payables
