#pragma once
// The moves of shipped boxes (korva_ven.item_pedido_lote) between two sales orders, without
// a window: the statements of the box lists, the order and item lookups, the product checks
// and the move with its label-control log (korva_ven.controle_etiqueta). Every order is in
// the local database (the embedded database has no links to a central one).
#include <QString>
#include <QStringList>

#include <vector>

namespace edoc {

// The box list of an order (0 = every item's product), columns as the grids show them.
QString consultaCaixasPedido();
// The destination items that take a box's product: the product itself, or a product that
// has it as a component or as a component of a component.
QString consultaItemPedidoDestino();

// The customer of an order open for the side: the origin outside cancellation mode and the
// destination always refuse billed orders ('F'; the destination also cancelled 'C'). Raises
// the window's message when the order is not in the local database.
QString clientePedido(double pedido, bool destino, bool cancelamento);

// The order's items have a composed product (ROMANEIO_COMPOSICAO 1 or a virtual composition)
// in any row, or a product of a group of interchangeable products.
bool pedidoTemComposto(double pedido);
bool pedidoTemSimilar(double pedido);

struct ResultadoTransferencia {
    int movidas = 0;
    QString naoMovidos;   // "Os seguintes produtos não estão cadastrados ..." or empty
};

// Moves the boxes `ids` of order `origem` to order `destino` (its item `itemDestino`, 0 any),
// logs every moved box (a move back along a logged move deletes that row), refreshes the
// items and commits what it started (a caller's open transaction stays open, with the
// moves in it). `cancelamento`: the origin's items are not refreshed and a billed origin is
// accepted.
ResultadoTransferencia transferirCaixas(double origem, double destino, double itemDestino, const std::vector<qint64>& ids,
                                        bool cancelamento);

// Deletes the first log row of the box when it links the two orders in either direction.
bool removeControleEtiqueta(const QString& numeroCaixa, double pedidoA, double pedidoB);

} // namespace edoc
