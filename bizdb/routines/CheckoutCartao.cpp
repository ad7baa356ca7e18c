// Stored routines of the card payment of sales orders (korva_ven.pkg_pedido): the amount
// pre-authorised on the customer's card, the surcharge percentage it carries, and the e-mail
// that sends the customer the payment link.
#include "bizdb/routines/Routines.h"

#include "platform/db/Errors.h"

namespace bizdb::routines {

using platform::db::ParamDirection;
using platform::db::RoutineCall;
using platform::db::RoutineInfo;

namespace {

qint64 pedidoDe(const RoutineCall& c)
{
    const QVariant v = arg(c, 0);
    bool ok = false;
    const double n = v.toDouble(&ok);
    return ok ? qint64(n) : 0;
}

} // namespace

void registerCheckoutCartao(platform::db::Connection& conn)
{
    // Rule: (order) copies the surcharge percentage of the order's charge species
    // (especie_cobranca.prec_acresc_pre_autorizado, 0 when none) onto the order, so that the
    // amount of its payment link keeps the percentage in force when the link was made.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_ven.pkg_pedido.atualiza_perc_pre_autorizacao"),
                                     {ParamDirection::In}, false, false},
                         [](RoutineCall& c) -> QVariant {
        c.connection.execute(QStringLiteral(
            "UPDATE korva_ven.pedido p SET perc_acresc_pre_autorizado ="
            " NVL((SELECT e.prec_acresc_pre_autorizado FROM korva_fin.especie_cobranca e"
            "       WHERE e.id_especie_cobranca = p.id_especie_cobranca), 0)"
            " WHERE p.sequencial_pedido = :1"), {pedidoDe(c)});
        return {};
    });

    // Rule: (order) the amount to pre-authorise: the order's lines, each its weight (the
    // quantity when it has none) times its unit price, plus the order's surcharge percentage,
    // rounded to the cent half away from zero; null for an order without lines.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_ven.pkg_pedido.busca_valor_pre_autorizacao"), {}, true, false},
                         [](RoutineCall& c) -> QVariant {
        return c.connection.scalar(QStringLiteral(
            "SELECT ROUND(SUM(NVL(CASE WHEN NVL(i.quantidade_peso, 0) = 0 THEN i.quantidade ELSE i.quantidade_peso END, 0)"
            "                 * NVL(i.valor_unitario, 0))"
            "             * (1 + NVL(MAX(p.perc_acresc_pre_autorizado), 0) / 100), 2)"
            "  FROM korva_ven.item_pedido i JOIN korva_ven.pedido p ON p.sequencial_pedido = i.sequencial_pedido"
            " WHERE i.sequencial_pedido = :1"), {pedidoDe(c)});
    });

    // Rule: (order) queues the e-mail with the order's payment link for the addresses of the
    // customer's entity (korva_ven.entidade_email); none queued when the order has no link or
    // the customer no address. Subject and message come from the ready-made text of the
    // order's charge species (id_auto_texto_integracao, whose process gives the sender), with
    // <NUMERO_PEDIDO> and <LINK_PAGAMENTO> replaced; without one, a plain text with the link.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_ven.pkg_pedido.inserir_notificacao_link_pgto"),
                                     {ParamDirection::In}, false, false},
                         [](RoutineCall& c) -> QVariant {
        auto& db = c.connection;
        const qint64 pedido = pedidoDe(c);
        auto st = db.prepare(QStringLiteral(
            "SELECT p.numero_pedido, p.url_link, p.codigo_empresa, cl.id_entidade, t.id_processo_notificacao,"
            "       t.assunto, t.mensagem, pn.remetente_default"
            "  FROM korva_ven.pedido p"
            "  LEFT JOIN korva_fin.cliente cl ON cl.codigo_cliente = p.codigo_cliente"
            "  LEFT JOIN korva_fin.especie_cobranca e ON e.id_especie_cobranca = p.id_especie_cobranca"
            "  LEFT JOIN korva.auto_texto t ON t.id_auto_texto = e.id_auto_texto_integracao"
            "  LEFT JOIN korva.processo_notificacao pn ON pn.id_processo_notificacao = t.id_processo_notificacao"
            " WHERE p.sequencial_pedido = :1"));
        st->bind(0, pedido);
        st->execute();
        if (!st->next()) return {};
        const QString numero = st->asString(0);
        const QString link = st->asString(1);
        const QVariant empresa = st->value(2), entidade = st->value(3), processo = st->value(4);
        QString assunto = st->asString(5), mensagem = st->asString(6);
        const QString remetente = st->asString(7);
        st.reset();
        if (link.trimmed().isEmpty() || entidade.isNull()) return {};

        QStringList enderecos;
        auto em = db.prepare(QStringLiteral("SELECT email FROM korva_ven.entidade_email WHERE id_entidade = :1"
                                            " ORDER BY id_entidade_email"));
        em->bind(0, entidade);
        em->execute();
        while (em->next())
            if (!em->asString(0).trimmed().isEmpty() && !enderecos.contains(em->asString(0).trimmed()))
                enderecos << em->asString(0).trimmed();
        em.reset();
        if (enderecos.isEmpty()) return {};

        if (assunto.isEmpty()) assunto = QStringLiteral("Link de pagamento do pedido <NUMERO_PEDIDO>");
        if (mensagem.isEmpty())
            mensagem = QStringLiteral("Para pagar o pedido <NUMERO_PEDIDO> com cartão de crédito, acesse: <LINK_PAGAMENTO>");
        for (QString* t : {&assunto, &mensagem}) {
            t->replace(QStringLiteral("<NUMERO_PEDIDO>"), numero, Qt::CaseInsensitive);
            t->replace(QStringLiteral("<LINK_PAGAMENTO>"), link, Qt::CaseInsensitive);
        }
        db.execute(QStringLiteral(
            "INSERT INTO korva.notificacao (id_notificacao, id_processo_notificacao, data_criacao, usuario_criacao, tipo,"
            " remetente, destinatario, assunto, mensagem, enviado, tabela, chave, codigo_empresa)"
            " VALUES (korva.sq_notificacao.NEXTVAL, :1, SYSDATE, TRIM(USER), 'E', :2, :3, :4, :5, 0, 'KORVA_VEN.PEDIDO', :6, :7)"),
            {processo, remetente.isEmpty() ? QVariant() : QVariant(remetente), enderecos.join(u';'), assunto, mensagem,
             QString::number(pedido), empresa});
        return {};
    });
}

} // namespace bizdb::routines
