#pragma once
// The moves of shipped boxes (korva_ven.item_pedido_lote) between two sales orders, without
// a window: the statements of the box lists, the order and item lookups, the product checks
// and the move with its label-control log (korva_ven.controle_etiqueta). Every order is in
// the local database or in the central one behind the database link MASTER (the installation
// setting DBLINK_MASTER: on the file, the central database's file; on a server, the link's
// schemas "schema$master" are the server's).
#include <QString>
#include <QStringList>

#include <vector>

namespace edoc {

// The installation has a central database: DBLINK_MASTER is set (the link is attached then).
bool temBancoCentral();

// The box list of an order (0 = every item's product), columns as the grids show them;
// `remoto`: the order is the central database's (TIPO 'REMOTO'; the S.I.F. is read here).
QString consultaCaixasPedido(bool remoto = false);
// The destination items that take a box's product: the product itself, or a product that
// has it as a component or as a component of a component.
QString consultaItemPedidoDestino(bool remoto = false);

// The customer of an order open for the side: the origin outside cancellation mode and the
// destination always refuse billed orders ('F'; the destination also cancelled 'C'). Looked
// up here, then in the central database; `lado` takes "LOCAL" or "REMOTO". Raises the
// window's message when neither has it.
QString clientePedido(double pedido, bool destino, bool cancelamento, QString* lado = nullptr);

// The order's items have a composed product (ROMANEIO_COMPOSICAO 1 or a virtual composition)
// in any row, or a product of a group of interchangeable products.
bool pedidoTemComposto(double pedido, bool remoto = false);
bool pedidoTemSimilar(double pedido, bool remoto = false);

struct ResultadoTransferencia {
    int movidas = 0;
    QString naoMovidos;   // "Os seguintes produtos não estão cadastrados ..." or empty
};

// Moves the boxes `ids` of order `origem` to order `destino` (its item `itemDestino`, 0 any),
// logs every moved box (a move back along a logged move deletes that row), refreshes the
// items and commits what it started (a caller's open transaction stays open, with the
// moves in it). `cancelamento`: the origin's items are not refreshed and a billed origin is
// accepted. A side "REMOTO" is the central database's: a box between the two databases is
// copied to the target side (a new id from its sequence) and deleted on the source side, in
// the same transaction, with replication mode on at both sides meanwhile (off again on any
// error); the target items are refreshed on the target side, the origin's former items only
// when the origin is local. On any error nothing is moved on either side.
ResultadoTransferencia transferirCaixas(double origem, double destino, double itemDestino, const std::vector<qint64>& ids,
                                        bool cancelamento, const QString& ladoOrigem = QStringLiteral("LOCAL"),
                                        const QString& ladoDestino = QStringLiteral("LOCAL"));

// Deletes the first log row of the box when it links the two orders in either direction.
bool removeControleEtiqueta(const QString& numeroCaixa, double pedidoA, double pedidoB);

} // namespace edoc
