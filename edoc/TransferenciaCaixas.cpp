/*
 * Moves boxes from one order to another when either order may be in the local database or in the
 * central one reached through the MASTER link. Queries are written once with a side mark that is
 * replaced by the link name or by nothing. clientePedido finds which side holds an order, and the
 * LOCAL or REMOTO it reports is what transferirCaixas expects for its two sides. transferirCaixas
 * does its work in one transaction: it finds a target item for a box, moves the box, refreshes the
 * items touched, and then updates the transfer log.
 */
#include "edoc/TransferenciaCaixas.h"

#include "shell/U_Datamodule_Library.h"
#include "shell/U_KORVA.h"
#include "shell/instalacao/Instalacao.h"

#include "platform/db/Connection.h"

#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QDateTime>

namespace edoc {

namespace db = platform::db;

namespace {

// "@MASTER" on the central side: the order tables of korva_ven and korva_fin are read there.
QString noLado(QString sql, bool remoto)
{
    // Plain text replacement of every mark, so one statement can address a single side only:
    // "pedido@L P" becomes "pedido@MASTER P" or "pedido P". A statement that touches both sides
    // needs marks of its own, as copiaCaixa has.
    return sql.replace(QStringLiteral("@L"), remoto ? QStringLiteral("@MASTER") : QString());
}

} // namespace

// True means that a central database is configured and its link has been requested. It says
// nothing about whether a given order exists there.
bool temBancoCentral()
{
    // A setting of blanks only counts as no central database, and no link is attached.
    if (ConfiguracaoInstalacao(QStringLiteral("DBLINK_MASTER")).trimmed().isEmpty())
        return false;
    LigaBancoDoLink(QStringLiteral("MASTER"));
    return true;
}

// Lists the boxes of an order. CODIGO_PRODUTO 0 lists them all; another value filters by the
// product ordered on the item, not by the product in the box, so a component shipped for a
// composite is found under the composite's code.
QString consultaCaixasPedido(bool remoto)
{
    // The production tables korva_pcp carry no side mark, so the SIF code is looked up locally
    // even for a central order. MAX keeps that subquery to one value when a box number has several
    // entries. LPAD gives codes eight digits: 123 shows as "00000123 - " and the description.
    return noLado(QStringLiteral(
        "SELECT '%1' TIPO, L.ID_ITEM_PEDIDO_LOTE, L.SEQUENCIAL_ITEM_PEDIDO, L.NUMERO_CAIXA, L.SEQUENCIAL_PRODUTO,"
        " SUBSTR(LPAD(P.CODIGO_PRODUTO, 8, '0') || ' - ' || P.DESCRICAO, 1, 250) PRODUTO, L.PESO, L.DATA_PRODUCAO, L.QUANTIDADE,"
        " I.SEQUENCIAL_PRODUTO PRODUTO_PEDIDO, L.SEQUENCIAL_PRODUTO PRODUTO_EXPEDIDO,"
        " (SELECT MAX(NVL(IT.SIF, E.CODIGO_SIF)) FROM korva_pcp.lote_entrada E"
        "   LEFT JOIN korva_pcp.item_tabela_pcp IT ON IT.ID_TABELA_PCP = E.ID_TABELA_PCP AND IT.SEQUENCIAL_PRODUTO = E.SEQUENCIAL_PRODUTO"
        "  WHERE E.NUMERO_CAIXA = L.NUMERO_CAIXA) CODIGO_SIF"
        " FROM korva_ven.item_pedido_lote@L L"
        " JOIN korva_ven.item_pedido@L I ON I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO"
        " LEFT JOIN korva_ven.produto@L P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO"
        " LEFT JOIN korva_ven.produto@L PI ON PI.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
        " WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND (:CODIGO_PRODUTO = 0 OR PI.CODIGO_PRODUTO = :CODIGO_PRODUTO)"
        " ORDER BY L.NUMERO_CAIXA").arg(remoto ? QStringLiteral("REMOTO") : QStringLiteral("LOCAL")), remoto);
}

// Finds the items of the target order that can receive a box's product: items for the product
// itself, or for a composite that contains it one or two levels down. Deeper nesting is not
// matched. SEQUENCIAL_ITEM_PEDIDO 0 accepts any item of the order. The caller uses only the first
// row, so the lowest item number wins, whichever condition it met.
QString consultaItemPedidoDestino(bool remoto)
{
    return noLado(QStringLiteral(
        "SELECT I.SEQUENCIAL_ITEM_PEDIDO FROM korva_ven.item_pedido@L I"
        " WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND (:SEQUENCIAL_ITEM_PEDIDO = 0 OR I.SEQUENCIAL_ITEM_PEDIDO = :SEQUENCIAL_ITEM_PEDIDO)"
        "   AND (I.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO_EXPEDIDO"
        "        OR EXISTS (SELECT 1 FROM korva_ven.composicao@L C WHERE C.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
        "                      AND C.SEQUENCIAL_PRODUTO_FILHO = :SEQUENCIAL_PRODUTO_EXPEDIDO)"
        "        OR EXISTS (SELECT 1 FROM korva_ven.composicao@L C JOIN korva_ven.composicao@L C2 ON C2.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO_FILHO"
        "                    WHERE C.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO AND C2.SEQUENCIAL_PRODUTO_FILHO = :SEQUENCIAL_PRODUTO_EXPEDIDO))"
        " ORDER BY I.SEQUENCIAL_ITEM_PEDIDO"), remoto);
}

// Returns the customer's name for an order and, through lado, the side that holds it. The name
// comes from an outer join, so an order without a matching customer still counts as found. When
// neither side has an acceptable order it throws and leaves lado untouched.
QString clientePedido(double pedido, bool destino, bool cancelamento, QString* lado)
{
    // A target may be neither F nor C, a source may not be F, and a cancellation accepts any
    // status; destino takes precedence over cancelamento. NVL turns a null status into a blank,
    // because a comparison with null is never true and would drop the order.
    const QString condicao = destino ? QStringLiteral(" AND NVL(P.SITUACAO, ' ') NOT IN ('F', 'C')")
                             : cancelamento ? QString() : QStringLiteral(" AND NVL(P.SITUACAO, ' ') <> 'F'");
    // The local side is tried first, so an order acceptable on both sides is reported as LOCAL.
    // The central side is asked only after a local miss, which includes a local order rejected by
    // its status.
    for (const bool remoto : {false, true}) {
        if (remoto && !temBancoCentral())
            break;
        db::Query q(noLado(QStringLiteral("SELECT C.RAZAO_SOCIAL, P.CODIGO_EMPRESA FROM korva_ven.pedido@L P"
                                          " LEFT JOIN korva_fin.cliente@L C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE"
                                          " WHERE P.SEQUENCIAL_PEDIDO = :pedido")
                               + condicao, remoto));
        q.paramByName(QStringLiteral("pedido")).setAsFloat(pedido);
        q.open();
        if (!q.isEmpty()) {
            // Callers that need only the name may pass a null pointer.
            if (lado)
                *lado = remoto ? QStringLiteral("REMOTO") : QStringLiteral("LOCAL");
            return q.field(0).asString();
        }
    }
    throw db::Error(destino ? QStringLiteral("Pedido Inexistente, Cancelado ou já Faturado!") : QStringLiteral("Pedido Inexistente ou já Faturado!"));
}

// Tells whether the order has an item whose product is marked for composition on the packing list,
// or whose material the database function reports as a virtual composition. For a central order
// the function runs there too, since its name carries the side mark.
bool pedidoTemComposto(double pedido, bool remoto)
{
    db::Query q(noLado(QStringLiteral("SELECT COUNT(*) FROM korva_ven.item_pedido@L I JOIN korva_ven.produto@L P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
                               " WHERE I.SEQUENCIAL_PEDIDO = :pedido"
                               "   AND (NVL(P.ROMANEIO_COMPOSICAO, 0) = 1 OR NVL(KORVA_MAT.COMPOSICAO_VIRTUAL@L(P.CODIGO_MATERIAL), 0) = 1)"), remoto));
    q.paramByName(QStringLiteral("pedido")).setAsFloat(pedido);
    q.open();
    // COUNT without grouping gives one row even for an unknown order, so the field can be read
    // without an isEmpty test; such an order yields false.
    return q.field(0).asInteger() > 0;
}

// Tells whether an ordered product takes part in a substitution group, either as the group's
// product or as the one replaced.
bool pedidoTemSimilar(double pedido, bool remoto)
{
    db::Query q(noLado(QStringLiteral("SELECT COUNT(*) FROM korva_ven.item_pedido@L I WHERE I.SEQUENCIAL_PEDIDO = :pedido"
                               " AND EXISTS (SELECT 1 FROM korva_ven.grupo_produto@L G WHERE G.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
                               "                OR G.PRODUTO_SUBSTITUIDO = I.SEQUENCIAL_PRODUTO)"), remoto));
    q.paramByName(QStringLiteral("pedido")).setAsFloat(pedido);
    q.open();
    return q.field(0).asInteger() > 0;
}

// Deletes a box's transfer log entry when it joins the same two orders, in either direction, and
// returns whether it did. The log is the local table, whichever sides the orders are on.
bool removeControleEtiqueta(const QString& numeroCaixa, double pedidoA, double pedidoB)
{
    db::Query q(QStringLiteral("SELECT ID_CONTROLE_ETIQUETA, SEQUENCIAL_PEDIDO_ORIGEM, SEQUENCIAL_PEDIDO_DESTINO FROM korva_ven.controle_etiqueta"
                               " WHERE NUMERO_CAIXA = :caixa ORDER BY ID_CONTROLE_ETIQUETA"));
    q.paramByName(QStringLiteral("caixa")).setAsString(numeroCaixa);
    q.open();
    if (q.isEmpty())
        return false;
    // Only the first row, the one with the lowest id, is compared. The order numbers are held as
    // doubles and tested for exact equality, which is reliable for whole numbers of up to 15
    // digits.
    const double o = q.field(1).asFloat(), d = q.field(2).asFloat();
    if (!((o == pedidoA && d == pedidoB) || (o == pedidoB && d == pedidoA)))
        return false;
    db::Query del(QStringLiteral("DELETE FROM korva_ven.controle_etiqueta WHERE ID_CONTROLE_ETIQUETA = :id"));
    del.paramByName(QStringLiteral("id")).setValue(q.field(0).value());
    del.execSQL();
    return true;
}

namespace {

// The columns a box carries to the other database; the copy empties the rest.
const char* const kColunasCopiadas = "id_lote, peso, numero_caixa, data_producao, sequencial_produto, quantidade, data_movimentacao,"
                                     " peso_embalagem, distribuido, id_lote_validade, id_item_prateleira, codigo_almoxarifado";

// The copy of a box into the other database's table (`@A` the target side, `@F` the source
// side): a new id from the target side's sequence, the target item, released, created by the
// database user; the account, return and receipt columns empty.
QString copiaCaixa(bool fonteRemota, bool alvoRemoto)
{
    // The %1 stands for the same column list in both the INSERT and the SELECT, which keeps names
    // and values aligned when a column is added to kColunasCopiadas. The DELETE has to follow the
    // INSERT, which reads the row it removes.
    QString sql = QStringLiteral(
        "INSERT INTO korva_ven.item_pedido_lote@A (id_item_pedido_lote, sequencial_item_pedido, %1, liberado, usuario_criacao,"
        " sequencial_conta_corrente, data_devolucao, id_item_recepcao_produto, id_item_saida_produto, conta_corrente_cancelada)"
        " SELECT korva_ven.sq_item_pedido_lote.NEXTVAL@A, :seq_item_pedido_destino, %1, 1, USER, NULL, NULL, NULL, NULL, NULL"
        "   FROM korva_ven.item_pedido_lote@F WHERE id_item_pedido_lote = :id_item_pedido_lote;"
        " DELETE FROM korva_ven.item_pedido_lote@F WHERE id_item_pedido_lote = :id_item_pedido_lote;").arg(QLatin1String(kColunasCopiadas));
    // Separate marks let source and target differ. From local to central, @A becomes @MASTER and
    // @F disappears, so the new id also comes from the central sequence.
    sql.replace(QStringLiteral("@A"), alvoRemoto ? QStringLiteral("@MASTER") : QString());
    sql.replace(QStringLiteral("@F"), fonteRemota ? QStringLiteral("@MASTER") : QString());
    return sql;
}

// The move of one box for the pair of sides (parameters id_item_pedido_lote and
// seq_item_pedido_destino), and the blocks that switch replication mode on and off at the
// sides it writes: the central side's mode is the central database's own.
struct Move {
    QString bloco;
    // Empty when the move needs no switching. transferirCaixas tests this field alone, so liga and
    // desliga must be filled or left empty together.
    QString liga;
    QString desliga;
};

// Chooses among three forms of move. Within one side the row keeps its id and only changes item;
// between sides it is inserted under a new id and deleted at the source, so the old id no longer
// finds it.
Move moveDosLados(bool fonteRemota, bool alvoRemoto)
{
    const QString ligaLocal = QStringLiteral("KORVA.PKG_RPL.ENABLE_REPLICATION_MODE;");
    const QString ligaCentral = QStringLiteral("KORVA.PKG_RPL.ENABLE_REPLICATION_MODE@MASTER;");
    const QString desligaLocal = QStringLiteral("KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;");
    const QString desligaCentral = QStringLiteral("KORVA.PKG_RPL.DISABLE_REPLICATION_MODE@MASTER;");
    const auto bloco = [](const QString& corpo) { return QStringLiteral("BEGIN ") + corpo + QStringLiteral(" END;"); };
    if (!fonteRemota && !alvoRemoto)
        return {bloco(QStringLiteral("UPDATE korva_ven.item_pedido_lote SET sequencial_item_pedido = :seq_item_pedido_destino"
                                     " WHERE id_item_pedido_lote = :id_item_pedido_lote;"
                                     " korva_ven.pkg_item_pedido_lote.atualiza_consist_item_recepcao(:id_item_pedido_lote);")),
                {}, {}};
    // Both the update and the procedure run at the central side, so only that side's mode is
    // switched.
    if (fonteRemota && alvoRemoto)
        return {bloco(QStringLiteral("UPDATE korva_ven.item_pedido_lote@MASTER SET sequencial_item_pedido = :seq_item_pedido_destino"
                                     " WHERE id_item_pedido_lote = :id_item_pedido_lote;"
                                     " korva_ven.pkg_item_pedido_lote.atualiza_consist_item_recepcao@MASTER(:id_item_pedido_lote);")),
                bloco(ligaCentral), bloco(desligaCentral)};
    // Here the sides differ, and the copy writes to one while the delete writes to the other, so
    // the mode is switched at both.
    return {bloco(copiaCaixa(fonteRemota, alvoRemoto)), bloco(ligaLocal + u' ' + ligaCentral), bloco(desligaLocal + u' ' + desligaCentral)};
}

// Replication mode off again after a failed move at every side the move switched it on, the
// first side's included when the second's switch-on was what failed. The switch-off may fail
// too (a lost connection): the session's package state, which a reconnection sends to the
// server again, then says off by itself, so the mode never outlives the move.
void desligaReplicacao(const Move& m, bool central)
{
    db::Connection& c = db::mainConnection();
    // The failure is swallowed because this runs while the move's own exception is being handled;
    // a database error escaping from here would replace the one the user needs to see.
    try {
        c.execute(m.desliga);
        return;
    } catch (const db::Error&) {
    }
    static const QString modo = QStringLiteral("korva.pkg_rpl.replication_mode");
    c.session().packageState.insert(modo, 0);
    if (central) {
        // While this object lives, session() refers to the central side's session, so the same key
        // is cleared there as well.
        db::Connection::AtLink noCentral(c, QStringLiteral("MASTER"));
        c.session().packageState.insert(modo, 0);
    }
}

} // namespace

// Moves the given boxes and returns how many moved plus a text naming the products that found no
// item in the target order; those do not stop the others. An itemDestino of 0 allows any item. An
// exception leaves before the commit, so no result is returned for a partial move.
ResultadoTransferencia transferirCaixas(double origem, double destino, double itemDestino, const std::vector<qint64>& ids,
                                        bool cancelamento, const QString& ladoOrigem, const QString& ladoDestino)
{
    // Only the exact text REMOTO means central; any other value, an empty one included, is treated
    // as local.
    const bool fonteRemota = ladoOrigem == QStringLiteral("REMOTO");
    const bool alvoRemoto = ladoDestino == QStringLiteral("REMOTO");
    // The link is attached before the transaction (the file attaches none inside one).
    if (fonteRemota || alvoRemoto)
        temBancoCentral();
    ResultadoTransferencia r;
    db::Database& banco = *db::Database::byAlias(QStringLiteral("Data_Base"));
    db::TransactionIfNone tx(banco);
    try {
        // The central side's lock before its first read in the transaction: another
        // workstation writing there is waited for, not met at once.
        if (fonteRemota || alvoRemoto)
            db::mainConnection().lockDatabaseLinkForWrite(QStringLiteral("MASTER"));
        // Keys 1 and 2 of the key table hold this move's items, inside its transaction, and
        // are emptied again before it commits: no other workstation's move ever reads them.
        LimpaClausulaIn(1);
        LimpaClausulaIn(2);
        // Opened again for each id. Later code reads its fields by position: 0 box number, 1
        // current item, 2 product, 3 product label.
        db::Query caixa(noLado(QStringLiteral("SELECT L.NUMERO_CAIXA, L.SEQUENCIAL_ITEM_PEDIDO, L.SEQUENCIAL_PRODUTO,"
                                              " SUBSTR(LPAD(P.CODIGO_PRODUTO, 8, '0') || ' - ' || P.DESCRICAO, 1, 250) PRODUTO"
                                              " FROM korva_ven.item_pedido_lote@L L LEFT JOIN korva_ven.produto@L P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO"
                                              " WHERE L.ID_ITEM_PEDIDO_LOTE = :id"), fonteRemota));
        db::Query alvo(consultaItemPedidoDestino(alvoRemoto));
        const Move m = moveDosLados(fonteRemota, alvoRemoto);
        db::Query move(m.bloco);
        // Switches replication mode on just before a box's move and off right after it, so the
        // other statements of the loop run without it. A move between two local orders skips the
        // switching.
        const auto executaMove = [&] {
            if (m.liga.isEmpty()) {
                move.execSQL();
                return;
            }
            // The switch-on is inside the try because a block for two sides can fail at the second
            // with the first already on.
            try {
                db::mainConnection().execute(m.liga);
                move.execSQL();
            } catch (...) {
                desligaReplicacao(m, fonteRemota || alvoRemoto);
                throw;
            }
            db::mainConnection().execute(m.desliga);
        };
        // Removes the box's receipt inconsistency for the source order, but only if that order's
        // category has GERA_CONSISTENCIA_ENTRADA set to 1.
        db::Query consistencia(QStringLiteral("DELETE FROM korva_ven.consistencia_item_recepcao WHERE numero_caixa = :caixa AND sequencial_pedido = :pedido"
                                              " AND EXISTS (SELECT 1 FROM korva_ven.pedido P JOIN korva_ven.categoria_pedido C"
                                              "   ON C.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO"
                                              "  WHERE P.SEQUENCIAL_PEDIDO = :pedido AND NVL(C.GERA_CONSISTENCIA_ENTRADA, 0) = 1)"));
        // Suppresses repeats only between neighbours: unmoved boxes of products A, A, B are
        // reported as A, B, while A, B, A names A twice.
        QString ultimoNaoMovido;
        QStringList movidas;
        for (const qint64 id : ids) {
            caixa.close();
            caixa.paramByName(QStringLiteral("id")).setAsInteger(id);
            caixa.open();
            // A box no longer on the source side is passed over, neither counted nor reported.
            if (caixa.isEmpty())
                continue;
            const QString numero = caixa.field(0).asString();
            alvo.close();
            alvo.paramByName(QStringLiteral("SEQUENCIAL_PRODUTO_EXPEDIDO")).setValue(caixa.field(2).value());
            alvo.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsFloat(destino);
            alvo.paramByName(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")).setAsFloat(itemDestino);
            alvo.open();
            if (alvo.isEmpty()) {
                const QString produto = caixa.field(3).asString();
                if (produto != ultimoNaoMovido) {
                    // The heading is added once, with the first product; later ones follow after a
                    // carriage return.
                    r.naoMovidos += r.naoMovidos.isEmpty()
                        ? QStringLiteral("Os seguintes produtos não estão cadastrados no pedido destino e não puderam ser transferidos.\r") + produto
                        : u'\r' + produto;
                    ultimoNaoMovido = produto;
                }
            } else {
                // Notes the item the box leaves under key 1 and the one it joins under key 2, for
                // the refresh after the loop.
                InsereClausulaIn(1, caixa.field(1).asInteger());
                InsereClausulaIn(2, alvo.field(0).asInteger());
                move.paramByName(QStringLiteral("seq_item_pedido_destino")).setValue(alvo.field(0).value());
                move.paramByName(QStringLiteral("id_item_pedido_lote")).setAsInteger(id);
                executaMove();
                movidas << numero;
                ++r.movidas;
            }
            // Runs for every box found, whether or not it had a target item.
            consistencia.paramByName(QStringLiteral("caixa")).setAsString(numero);
            consistencia.paramByName(QStringLiteral("pedido")).setAsFloat(origem);
            consistencia.execSQL();
        }
        if (r.movidas > 0) {
            // The source's former items (here only, outside cancellation and return), and the
            // target items on the target's side, shipped.
            db::Query itens(QStringLiteral("SELECT DISTINCT CHAVE, NUMERO FROM korva.clausula_in WHERE CHAVE IN (1, 2) ORDER BY CHAVE, NUMERO"));
            // DISTINCT reduces the noted keys to one refresh per item: 30 boxes going from item 7
            // to item 9 give just (1, 7) and (2, 9). Waiting until the loop has ended lets the
            // refresh see the items with all their boxes moved.
            itens.open();
            db::Query atualizaFonte(QStringLiteral("BEGIN korva_ven.pkg_item_pedido_lote.atualiza_item_pedido(:item); END;"));
            db::Query atualizaAlvo(noLado(QStringLiteral("BEGIN UPDATE korva_ven.item_pedido@L SET expedido = 1 WHERE sequencial_item_pedido = :item;"
                                                         " korva_ven.pkg_item_pedido_lote.atualiza_item_pedido@L(:item); END;"), alvoRemoto));
            for (itens.first(); !itens.eof(); itens.next()) {
                const qint64 item = itens.field(1).asInteger();
                if (itens.field(0).asInteger() == 1) {
                    // atualizaFonte carries no side mark and would look up a central item's number
                    // in the local database, so central source items are skipped.
                    if (cancelamento || fonteRemota)
                        continue;
                    atualizaFonte.paramByName(QStringLiteral("item")).setAsInteger(item);
                    atualizaFonte.execSQL();
                } else {
                    atualizaAlvo.paramByName(QStringLiteral("item")).setAsInteger(item);
                    atualizaAlvo.execSQL();
                }
            }
        }
        // Every moved box is logged, also when some did not move.
        db::Query log(QStringLiteral("INSERT INTO korva_ven.controle_etiqueta (ID_CONTROLE_ETIQUETA, NUMERO_CAIXA, SEQUENCIAL_PEDIDO_ORIGEM,"
                                     " SEQUENCIAL_PEDIDO_DESTINO, DATA_TRANSFERENCIA, USUARIO_TRANSFERENCIA)"
                                     " VALUES (korva_ven.sq_controle_etiqueta.NEXTVAL, :caixa, :origem, :destino, :data, USER)"));
        // A move that undoes a logged one cancels it instead of adding a second entry. With 100 to
        // 200 on record, moving the box from 200 back to 100 deletes that entry and inserts none.
        for (const QString& numero : std::as_const(movidas)) {
            if (removeControleEtiqueta(numero, destino, origem))
                continue;
            log.paramByName(QStringLiteral("caixa")).setAsString(numero);
            log.paramByName(QStringLiteral("origem")).setAsFloat(origem);
            log.paramByName(QStringLiteral("destino")).setAsFloat(destino);
            // The time comes from the workstation's clock, whereas the user is the database
            // session's.
            log.paramByName(QStringLiteral("data")).setAsDateTime(QDateTime::currentDateTime());
            log.execSQL();
        }
        LimpaClausulaIn(1);
        LimpaClausulaIn(2);
        // Reached even when no box moved, since the inconsistency deletes may still have changed
        // rows.
        tx.commit();
    } catch (const db::Abort&) {
        throw;
    } catch (const db::Error& e) {
        // Raises a new plain error that keeps only the message; a more specific error type does
        // not reach the caller.
        throw db::Error(e.message());
    }
    return r;
}

} // namespace edoc
