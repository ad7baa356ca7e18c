// The NF-e package korva_nfe.pkg_nota_fiscal as the fiscal-document manager calls it (the
// carrier rule, the denial, the emission form, the typed line) and the technical notes'
// dates of force of korva_pdv.
#include "bizdb/routines/Routines.h"

#include "bizdb/demo/Demo.h"

#include "platform/db/Errors.h"

#include <QDateTime>

namespace bizdb::routines {

using platform::db::Connection;
using platform::db::Error;
using platform::db::ParamDirection;
using platform::db::RoutineCall;
using platform::db::RoutineInfo;

void registerEdocNFe(Connection& conn)
{
    // Rule: an outgoing NF-e (tipo_documento 1) whose freight is not "no transport" (9)
    // names its carrier; otherwise the transmission is refused.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_nfe.pkg_nota_fiscal.validaregratransportadora"),
                                     {ParamDirection::In}, false, false},
                         [](RoutineCall& call) {
        Connection& c = call.connection;
        const QString sql = QStringLiteral("SELECT %1 FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :1");
        const QVariant numero = c.scalar(sql.arg(QStringLiteral("NVL(numero_documento, id_nota_fiscal)")), {arg(call, 0)});
        if (vazio(numero))
            throw Error(QStringLiteral("ORA-20100: NF-e %1 não encontrada.").arg(arg(call, 0).toString()));
        const int tipo = c.scalar(sql.arg(QStringLiteral("NVL(tipo_documento, 1)")), {arg(call, 0)}).toInt();
        const int frete = c.scalar(sql.arg(QStringLiteral("NVL(modalidade_frete, 9)")), {arg(call, 0)}).toInt();
        const QVariant transportadora = c.scalar(sql.arg(QStringLiteral("sequencial_transportadora")), {arg(call, 0)});
        if (tipo == 1 && frete != 9 && vazio(transportadora))
            throw Error(QStringLiteral("ORA-20101: A NF-e %1 tem frete e não informa a transportadora.").arg(numero.toString()));
        return QVariant();
    });

    // Rule: the database side of an NF-e cancellation (id, reprint flag, justification,
    // cancellation date, reason, physical reception, destination order). Only an authorised
    // NF-e is cancelled, with a justification of 15 to 255 characters; the justification, the
    // date and the user registered by korva.pkg_korva.set_usuario are kept on the document. The caller runs it in the transaction that records
    // the situation C once the manager confirms, so a refusal undoes it.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_nfe.pkg_nota_fiscal.cancelar_nfe"),
                                     {ParamDirection::In, ParamDirection::In, ParamDirection::In, ParamDirection::In,
                                      ParamDirection::In, ParamDirection::In, ParamDirection::In},
                                     false, false},
                         [](RoutineCall& call) {
        Connection& c = call.connection;
        const QVariant situacao = c.scalar(QStringLiteral("SELECT NVL(situacao, ' ') FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :1"),
                                           {arg(call, 0)});
        if (!situacao.isValid() || situacao.isNull())
            throw Error(QStringLiteral("ORA-20110: NF-e %1 não encontrada.").arg(arg(call, 0).toString()));
        if (situacao.toString() != QLatin1String("A"))
            throw Error(QStringLiteral("ORA-20111: Somente uma NF-e autorizada pode ser cancelada."));
        const QString justificativa = arg(call, 2).toString().trimmed();
        if (justificativa.size() < 15 || justificativa.size() > 255)
            throw Error(QStringLiteral("ORA-20112: A justificativa do cancelamento deve ter de 15 a 255 caracteres."));
        const QVariant data = vazio(arg(call, 3)) ? QVariant(QDateTime::currentDateTime()) : arg(call, 3);
        const QString usuario = call.connection.session().packageState.value(QStringLiteral("korva.pkg_korva.usuario")).toString();
        c.execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET justificativa = :1, data_cancelamento = :2,"
                                 " usuario_cancelamento = NVL(:3, usuario_cancelamento) WHERE id_nota_fiscal = :4"),
                  {justificativa, data, usuario.isEmpty() ? QVariant() : QVariant(usuario), arg(call, 0)});
        return QVariant();
    });

    // Rule: an NF-e regenerated from its origin (sequencial_nota, origin, 1) loses its stored
    // TX2, so the next transmission builds it from the invoice again; only a document not
    // authorised, cancelled or denied may be regenerated.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_nfe.pkg_nota_fiscal.gerar_nfe"),
                                     {ParamDirection::In, ParamDirection::In, ParamDirection::In}, false, false},
                         [](RoutineCall& call) {
        Connection& c = call.connection;
        const QVariant situacao = c.scalar(QStringLiteral("SELECT NVL(situacao, ' ') FROM korva_nfe.nota_fiscal"
                                                          " WHERE sequencial_nota = :1 AND NVL(origem, ' ') = NVL(:2, ' ')"),
                                           {arg(call, 0), arg(call, 1)});
        if (!situacao.isValid() || situacao.isNull())
            throw Error(QStringLiteral("ORA-20120: NF-e da nota %1 (origem %2) não encontrada.")
                            .arg(arg(call, 0).toString(), arg(call, 1).toString()));
        if (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("G")}.contains(situacao.toString()))
            throw Error(QStringLiteral("ORA-20121: Uma NF-e autorizada, cancelada ou denegada não pode ser regerada."));
        c.execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET arquivo_tx2 = NULL"
                                 " WHERE sequencial_nota = :1 AND NVL(origem, ' ') = NVL(:2, ' ')"),
                  {arg(call, 0), arg(call, 1)});
        return QVariant();
    });

    // Rule: one item of a regenerated NF-e (item id, origin, 1); an unknown origin is refused.
    // The session keeps "origin:item" of every item regenerated
    // (korva_nfe.pkg_item_nota.itens_gerados), as the package's log of the run.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_nfe.pkg_item_nota.gerar_item_nfe"),
                                     {ParamDirection::In, ParamDirection::In, ParamDirection::In}, false, false},
                         [](RoutineCall& call) {
        static const QStringList origens{QStringLiteral("F"), QStringLiteral("A"), QStringLiteral("ES"), QStringLiteral("FEA"),
                                         QStringLiteral("FEM"), QStringLiteral("FE"), QStringLiteral("DS"), QStringLiteral("DE")};
        if (!origens.contains(arg(call, 1).toString().trimmed()))
            throw Error(QStringLiteral("ORA-20122: Origem %1 desconhecida para o item %2.")
                            .arg(arg(call, 1).toString(), arg(call, 0).toString()));
        QVariantHash& estado = call.connection.session().packageState;
        const QString chave = QStringLiteral("korva_nfe.pkg_item_nota.itens_gerados");
        QStringList gerados = estado.value(chave).toStringList();
        gerados << arg(call, 1).toString().trimmed() + u':' + QString::number(arg(call, 0).toLongLong());
        estado.insert(chave, gerados);
        return QVariant();
    });

    // Rule: a denial marks the NF-e G and the incoming invoice it belongs to as denied (R).
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_nfe.pkg_nota_fiscal.denegar_nfe_facade"),
                                     {ParamDirection::In}, false, false},
                         [](RoutineCall& call) {
        Connection& c = call.connection;
        c.execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'G' WHERE id_nota_fiscal = :1"), {arg(call, 0)});
        c.execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET situacao = 'R' WHERE id_nota_fiscal = :1"), {arg(call, 0)});
        return QVariant();
    });

    // Rule: the emission form (tpEmis) of the NF-e, also in its access key (35th digit and
    // check digit); a contingency form keeps its reason and the moment it was chosen, the
    // normal form clears both.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_nfe.pkg_nota_fiscal.setarformaemissao"),
                                     {ParamDirection::In, ParamDirection::In, ParamDirection::In}, false, false},
                         [](RoutineCall& call) {
        Connection& c = call.connection;
        const int forma = arg(call, 1).toInt();
        if (forma < 1 || forma > 9)
            throw Error(QStringLiteral("ORA-20102: Forma de emissão %1 inválida.").arg(arg(call, 1).toString()));
        const bool normal = forma == 1;
        // The key carries the form in its 35th digit: it is written again with its check digit.
        const QString chave = c.scalar(QStringLiteral("SELECT chave_acesso FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :1"),
                                       {arg(call, 0)}).toString();
        if (chave.size() == 44)
            c.execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET chave_acesso = :1 WHERE id_nota_fiscal = :2"),
                      {demo::completaChaveAcesso(chave.left(34) + QString::number(forma) + chave.mid(35, 8)), arg(call, 0)});
        c.execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET forma_emissao = :1, justificativa_contingencia = :2,"
                                 " data_contingencia = :3 WHERE id_nota_fiscal = :4"),
                  {forma, normal || vazio(arg(call, 2)) ? QVariant() : arg(call, 2),
                   normal ? QVariant() : QVariant(QDateTime::currentDateTime()), arg(call, 0)});
        return QVariant();
    });

    // Rule: the typed line of the boleto of the outgoing note; the notes of this database
    // carry their typed lines on their receivable titles only once a boleto is registered,
    // which the document manager does after authorisation: none before.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_nfe.pkg_nota_fiscal.linha_digitavel_nota"), {}, true, false},
                         [](RoutineCall&) { return QVariant(); });

    // Rule: (note, company, model, version, environment) the date from which the fields of a
    // technical note's version are in force for the document model, in production ('P') or
    // homologation (any other letter); null when the note is not registered, so that its
    // fields are left out. The company does not change the date here.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_pdv.datavigencianotatecnica"), {}, true, false},
                         [](RoutineCall& call) {
        const QString ambiente = arg(call, 4).toString().trimmed().toUpper();
        return call.connection.scalar(
            QStringLiteral("SELECT MAX(CASE WHEN :1 = 'P' THEN data_producao ELSE data_homologacao END)"
                           " FROM korva_pdv.nota_tecnica_vigencia WHERE nota_tecnica = :2 AND versao = :3"
                           " AND modelo = NVL(:4, '55')"),
            {ambiente, arg(call, 0), arg(call, 3), arg(call, 2)});
    });
}

} // namespace bizdb::routines
