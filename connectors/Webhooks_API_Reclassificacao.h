#pragma once
// The stock reclassification of one document posted to the resource "Reclassificacao" of
// the integration API "BrivantoWebhooks" (Webhooks_API_Conn.h). The document is read on
// the shared connection, so inside a save it is seen as the running transaction wrote it.
//
//   TReclassificacao r;
//   const QString resultado = r.Post_Reclassificacao(QString::number(seq), u"I"_s, u"NF"_s, u"N"_s);
//   if (resultado != u"OK"_s) throw ...;     // the reason of the failure
#include "connectors/Webhooks_API_Conn.h"

#include <QString>

namespace Webhooks_API_Reclassificacao {

class TReclassificacao {
public:
    // AId_Reclassificacao: the document's id (0 when not a number); AOperacao: I, U or D;
    // ATipoReclassificacao: OP, NF, FAT or EP; AJsonRetorno: passed to RequestJson.
    // "OK" when the document was accepted or there was nothing to post; any other text is
    // the reason of the failure. Only a missing shared connection or a failing resource
    // check leaves as an exception.
    QString Post_Reclassificacao(const QString& AId_Reclassificacao, const QString& AOperacao,
                                 const QString& ATipoReclassificacao, const QString& AJsonRetorno);

    // The webhook document of one reclassification: documento, operacao, id_integracao and
    // dados (the header row with its "itens"); empty when the header has no row. Throws
    // EIntegracao when the header has no items.
    static Webhooks_API_Conn::Json Documento(const QString& AId_Reclassificacao, const QString& AOperacao,
                                             const QString& ATipoReclassificacao);
};

inline constexpr const char* NomeApiWebhooks = "BrivantoWebhooks";
inline constexpr const char* NomeRecursoReclassificacao = "Reclassificacao";

} // namespace Webhooks_API_Reclassificacao
