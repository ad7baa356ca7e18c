// Undoing the billing of a load's order (korva_ven.pkg_nota_saida.desfazer_faturamento) and
// of a CT-e (korva_fis.pkg_cte.desfaturar_cte, desfaturar_cte_romaneio), as the document
// manager's "Desfazer Faturamento" and "Desfazer Manifestação" call them. None commits: the
// caller's transaction holds the whole undo, so a refusal leaves everything as it was.
#include "bizdb/routines/Routines.h"

#include "platform/db/Errors.h"

namespace bizdb::routines {

using platform::db::Connection;
using platform::db::Error;
using platform::db::ParamDirection;
using platform::db::RoutineCall;
using platform::db::RoutineInfo;

namespace {

// The outgoing invoice's children, its receivable titles (those it alone names) and, when
// its NF-e never reached the tax authority (typing), the NF-e itself; a cancelled or denied
// NF-e stays as the fiscal record of its number.
void excluiNotaSaidaFaturada(Connection& c, const QVariant& nota, const QVariant& idNFe, const QString& situacaoNFe)
{
    c.execute(QStringLiteral("DELETE FROM korva_ven.item_saida_produto_lote WHERE id_item_saida_produto IN"
                             " (SELECT id_item_saida_produto FROM korva_ven.item_saida_produto WHERE sequencial_nota_saida = :1)"),
              {nota});
    for (const char* tabela : {"korva_ven.item_saida_produto", "korva_ven.imposto_nota_saida", "korva_mat.item_nota_servico",
                               "korva_mat.nota_saida_referencia", "korva_mat.arquivo_texto_nfe"})
        c.execute(QStringLiteral("DELETE FROM %1 WHERE sequencial_nota_saida = :1").arg(QLatin1String(tabela)), {nota});
    c.execute(QStringLiteral("DELETE FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber IN"
                             " (SELECT r.sequencial_titulo_receber FROM korva_fin.relacionamento_titulo_receber r"
                             "   WHERE r.sequencial_nota_saida = :1)"
                             " AND NOT EXISTS (SELECT 1 FROM korva_fin.relacionamento_titulo_receber o"
                             "   WHERE o.sequencial_titulo_receber = korva_fin.titulo_receber.sequencial_titulo_receber"
                             "     AND NVL(o.sequencial_nota_saida, 0) <> :1)"),
              {nota});
    c.execute(QStringLiteral("DELETE FROM korva_fin.relacionamento_titulo_receber WHERE sequencial_nota_saida = :1"), {nota});
    if (!idNFe.isNull() && situacaoNFe == QLatin1String("D")) {
        for (const char* tabela : {"korva_nfe.item_nota_di_adicao", "korva_nfe.item_nota_di"})
            c.execute(QStringLiteral("DELETE FROM %1 WHERE id_item_nota IN (SELECT id_item_nota FROM korva_nfe.item_nota"
                                     " WHERE id_nota_fiscal = :1)").arg(QLatin1String(tabela)),
                      {idNFe});
        for (const char* tabela : {"korva_nfe.item_nota", "korva_nfe.duplicata", "korva_nfe.nota_referenciada",
                                   "korva_nfe.obs_contribuinte", "korva_nfe.nota_fiscal"})
            c.execute(QStringLiteral("DELETE FROM %1 WHERE id_nota_fiscal = :1").arg(QLatin1String(tabela)), {idNFe});
    }
    c.execute(QStringLiteral("DELETE FROM korva_mat.nota_saida WHERE sequencial_nota_saida = :1"), {nota});
}

// A CT-e taken off its billing: back to typing and open for editing, off the trip `viagem`
// (any trip when 0). Only a CT-e in typing, or one another system issued, is undone.
void desfaturaCTe(Connection& c, const QVariant& viagem, const QVariant& idCte)
{
    const QVariant situacao = c.scalar(QStringLiteral("SELECT NVL(situacao, ' ') FROM korva_fis.cte WHERE id_cte = :1"), {idCte});
    if (!situacao.isValid() || situacao.isNull())
        throw Error(QStringLiteral("ORA-20140: CT-e %1 não encontrado.").arg(idCte.toString()));
    const int foraSistema = c.scalar(QStringLiteral("SELECT NVL(MAX(k.documento_emitido_fora_sistema), 0) FROM korva_fis.cte t"
                                                    " JOIN korva_fis.categoria_cte k ON k.id_categoria_cte = t.id_categoria_cte"
                                                    " WHERE t.id_cte = :1"),
                                     {idCte})
                                .toInt();
    if (situacao.toString() != QLatin1String("D") && foraSistema != 1)
        throw Error(QStringLiteral("ORA-20141: O CT-e %1 não está em digitação: cancele-o antes de desfazer o faturamento.")
                        .arg(c.scalar(QStringLiteral("SELECT NVL(numero_documento, id_cte) FROM korva_fis.cte WHERE id_cte = :1"),
                                      {idCte})
                                 .toString()));
    const double trip = viagem.toDouble();
    c.execute(QStringLiteral("DELETE FROM korva_fis.cte_viagem_pedido WHERE id_cte = :1 AND (:2 = 0 OR id_cte_viagem = :2)"),
              {idCte, trip});
    c.execute(QStringLiteral("UPDATE korva_fis.cte SET fechado = 0, arquivo_tx2 = NULL,"
                             " id_cte_viagem = CASE WHEN :2 = 0 OR id_cte_viagem = :2 THEN NULL ELSE id_cte_viagem END"
                             " WHERE id_cte = :1"),
              {idCte, trip});
}

} // namespace

void registerEdocFaturamento(Connection& conn)
{
    // Rule: the billing of an order on a load (load, order) undone. A redelivery row (the order
    // delivered again on this load) only leaves this load; otherwise each outgoing invoice of
    // the order on the load is removed with its children and titles, and the order is open
    // again. Refused: an order not billed on the load, an NF-e authorised or in processing at
    // the tax authority (it must be cancelled first), a title already settled.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_ven.pkg_nota_saida.desfazer_faturamento"),
                                     {ParamDirection::In, ParamDirection::In}, false, false},
                         [](RoutineCall& call) {
        Connection& c = call.connection;
        const QVariant romaneio = arg(call, 0), pedido = arg(call, 1);
        const int reentregas = c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_ven.romaneio_reentrega"
                                                       " WHERE sequencial_romaneio = :1 AND sequencial_pedido = :2"),
                                        {romaneio, pedido})
                                   .toInt();
        if (reentregas > 0) {
            c.execute(QStringLiteral("DELETE FROM korva_ven.romaneio_reentrega WHERE sequencial_romaneio = :1 AND sequencial_pedido = :2"),
                      {romaneio, pedido});
            return QVariant();
        }
        QList<QVariantList> notas;
        {
            auto st = c.prepare(QStringLiteral(
                "SELECT s.sequencial_nota_saida, s.id_nota_fiscal, NVL(n.situacao, 'D'), NVL(n.numero_documento, s.nota_saida)"
                "  FROM korva_mat.nota_saida s LEFT JOIN korva_nfe.nota_fiscal n ON n.id_nota_fiscal = s.id_nota_fiscal"
                " WHERE s.sequencial_romaneio = :1 AND s.sequencial_pedido = :2 ORDER BY s.sequencial_nota_saida"));
            st->bind(0, romaneio);
            st->bind(1, pedido);
            st->execute();
            while (st->next())
                notas.append({st->value(0), st->value(1), st->value(2), st->value(3)});
        }
        if (notas.isEmpty())
            throw Error(QStringLiteral("ORA-20130: O pedido %1 não está faturado no romaneio %2.")
                            .arg(pedido.toString(), romaneio.toString()));
        for (const QVariantList& n : notas) {
            const QString situacao = n[2].toString();
            if (situacao == QLatin1String("A") || situacao == QLatin1String("P") || situacao == QLatin1String("E"))
                throw Error(QStringLiteral("ORA-20131: A NF-e %1 do pedido %2 está %3 na SEFAZ: cancele-a antes de desfazer o"
                                           " faturamento.")
                                .arg(n[3].toString(), pedido.toString(),
                                     situacao == QLatin1String("P") ? QStringLiteral("em processamento") : QStringLiteral("autorizada")));
            const int baixados = c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fin.titulo_receber t"
                                                         " JOIN korva_fin.relacionamento_titulo_receber r"
                                                         "   ON r.sequencial_titulo_receber = t.sequencial_titulo_receber"
                                                         " WHERE r.sequencial_nota_saida = :1 AND t.data_baixa IS NOT NULL"),
                                          {n[0]})
                                     .toInt();
            if (baixados > 0)
                throw Error(QStringLiteral("ORA-20132: A nota %1 do pedido %2 possui título a receber baixado: estorne a baixa antes de"
                                           " desfazer o faturamento.")
                                .arg(n[3].toString(), pedido.toString()));
        }
        for (const QVariantList& n : notas)
            excluiNotaSaidaFaturada(c, n[0], n[1], n[2].toString());
        c.execute(QStringLiteral("UPDATE korva_ven.pedido SET situacao = 'A' WHERE sequencial_pedido = :1"), {pedido});
        return QVariant();
    });

    // Rule: a trip's CT-e taken off its billing (trip, CT-e): see desfaturaCTe.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fis.pkg_cte.desfaturar_cte"),
                                     {ParamDirection::In, ParamDirection::In}, false, false},
                         [](RoutineCall& call) {
        desfaturaCTe(call.connection, arg(call, 0), arg(call, 1));
        return QVariant();
    });

    // Rule: a load's CT-e taken off its billing (0, CT-e): off whatever trip holds it.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fis.pkg_cte.desfaturar_cte_romaneio"),
                                     {ParamDirection::In, ParamDirection::In}, false, false},
                         [](RoutineCall& call) {
        desfaturaCTe(call.connection, arg(call, 0), arg(call, 1));
        return QVariant();
    });
}

} // namespace bizdb::routines
