#pragma once
// What the cancellation reason dialog (U_eDocCancelamento.h) hands the manager window.
#include <QString>
#include <QtGlobal>

#include <map>

// What the cancellation reason dialog hands back: the user's justification and reason
// (D sale withdrawn, N new billing) with the physical reception or the destination order it
// needs, the reprint choice and whether the cancellation was confirmed.
struct DadosCancelamento {
    bool confirmado = false;
    QString justificativa, motivo;
    int sequencial_pedido_destino = 0, id_recepcao_produto = 0, reimprime = 0;
    // Several documents with reader-shipped boxes: each one's reception and destination, by
    // id_nota_fiscal (the single values above serve the others).
    struct PorDocumento {
        int id_recepcao_produto = 0, sequencial_pedido_destino = 0;
    };
    std::map<qint64, PorDocumento> documentos;
};
