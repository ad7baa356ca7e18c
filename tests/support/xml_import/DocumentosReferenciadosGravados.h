#pragma once
// The referenced documents an import wrote for an invoice, one line each in the order they
// were written: type, model, number, series, issue date (DD/MM/YYYY), access key and producer
// invoice, "|"-separated, "-" for an empty column.
#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>

namespace korva::test::xml {

inline QStringList documentosReferenciadosGravados(platform::db::Connection& c, double sequencialNota)
{
    auto st = c.prepare(QStringLiteral("SELECT tipo, modelo, numero_documento, serie, TO_CHAR(data_emissao, 'DD/MM/YYYY'),"
                                       " chave_acesso, id_nota_fiscal_produtor FROM korva_mat.nota_entrada_documentos"
                                       " WHERE sequencial_nota_entrada = :1 ORDER BY id_nota_entrada_documentos"));
    st->bind(0, sequencialNota);
    st->execute();
    QStringList linhas;
    while (st->next()) {
        QStringList l;
        for (int i = 0; i < st->columnCount(); ++i)
            l << (st->value(i).isNull() ? QStringLiteral("-") : st->value(i).toString());
        linhas << l.join(u'|');
    }
    return linhas;
}

} // namespace korva::test::xml
