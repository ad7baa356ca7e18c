// Stored routines the invoice editor calls: the numbering of the NF-e a company issues
// itself (korva_mat.gerar_numero_nfe) and the child-account test of the chart of accounts
// (korva_fis.pkg_conta_contabil.possui_filhos).
#include "bizdb/routines/Routines.h"

namespace bizdb::routines {

using platform::db::Connection;
using platform::db::RoutineCall;
using platform::db::RoutineInfo;

void registerNotaEntradaEditor(Connection& conn)
{
    // Rule: the next number of the company's own NF-e of that kind (NE entry, DS return of
    // a sale, NEP rural producer): one more than the last number given out for the company
    // and kind, and never below one more than the highest number of the company's own
    // incoming invoices (ORIGEM 'D'). The number is taken at once (korva_mat.numeracao_nfe),
    // so two calls never give the same number. Without a company or kind: NULL.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_mat.gerar_numero_nfe"), {}, true, false}, [](RoutineCall& c) {
        const QVariant empresa = arg(c, 0);
        const QString tipo = arg(c, 1).toString().trimmed().toUpper();
        if (empresa.isNull() || tipo.isEmpty())
            return QVariant();
        const qlonglong ultimo = c.connection
                                     .scalar(QStringLiteral("SELECT NVL(MAX(ultimo_numero), 0) FROM korva_mat.numeracao_nfe"
                                                            " WHERE codigo_empresa = :1 AND tipo_nota = :2"),
                                             {empresa, tipo})
                                     .toLongLong();
        const qlonglong proprias = c.connection
                                       .scalar(QStringLiteral("SELECT NVL(MAX(nota_entrada), 0) FROM korva_mat.nota_entrada"
                                                              " WHERE codigo_empresa = :1 AND origem = 'D'"),
                                               {empresa})
                                       .toLongLong();
        const qlonglong numero = std::max(ultimo, proprias) + 1;
        c.connection.execute(QStringLiteral("DELETE FROM korva_mat.numeracao_nfe WHERE codigo_empresa = :1 AND tipo_nota = :2"),
                             {empresa, tipo});
        c.connection.execute(QStringLiteral("INSERT INTO korva_mat.numeracao_nfe (codigo_empresa, tipo_nota, ultimo_numero)"
                                            " VALUES (:1, :2, :3)"),
                             {empresa, tipo, numero});
        return QVariant(numero);
    });
    // Rule: 1 when the company's chart holds an account whose number starts with the given
    // account's number followed by a dot (a child account), else 0.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fis.pkg_conta_contabil.possui_filhos"), {}, true, false},
                         [](RoutineCall& c) {
        const QString conta = arg(c, 1).toString().trimmed();
        if (conta.isEmpty())
            return QVariant(qlonglong(0));
        const qlonglong n = c.connection
                                .scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fis.conta_contabil WHERE codigo_empresa = :1"
                                                       " AND SUBSTR(conta, 1, :2) = :3"),
                                        {arg(c, 0), conta.size() + 1, conta + u'.'})
                                .toLongLong();
        return QVariant(qlonglong(n > 0 ? 1 : 0));
    });
}

} // namespace bizdb::routines
