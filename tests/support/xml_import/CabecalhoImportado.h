#pragma once
// What the tests of an imported invoice's header set up around the save: the entry
// category's DEVOLUCAO and the company's model of the NF-e's kind, and the issuer's entity
// as supplier and client.
#include "platform/db/Connection.h"

#include <QString>
#include <QVariant>

namespace korva::test::xml {

// Category 2 with `devolucao`; without `modeloCadastrado` the model of code '55' is renamed
// away. The model's id as the demo keeps it (null when the demo has none).
inline QVariant categoriaEModelo(platform::db::Connection& c, int devolucao, bool modeloCadastrado)
{
    c.execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET devolucao = :1 WHERE sequencial_categoria_entrada = 2"),
              {devolucao});
    const QVariant modelo =
        c.scalar(QStringLiteral("SELECT id_modelo_documento_efd FROM korva_fis.modelo_documento_efd WHERE codigo_modelo_documento = '55'"));
    if (!modeloCadastrado)
        c.execute(QStringLiteral("UPDATE korva_fis.modelo_documento_efd SET codigo_modelo_documento = 'X5'"
                                 " WHERE codigo_modelo_documento = '55'"));
    return modelo;
}

// The issuer's entity as client too (a client row `codigoCliente` when it has none) and its
// first client and supplier codes.
struct PartesDoEmitente {
    QVariant cliente, fornecedor;
};
inline PartesDoEmitente partesDoEmitente(platform::db::Connection& c, const QVariant& idEntidade, int codigoCliente)
{
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fin.cliente WHERE id_entidade = :1"), {idEntidade}).toInt() == 0)
        c.execute(QStringLiteral("INSERT INTO korva_fin.cliente (codigo_cliente, razao_social, id_entidade)"
                                 " VALUES (:1, 'EMITENTE TAMBEM CLIENTE', :2)"),
                  {codigoCliente, idEntidade});
    return {c.scalar(QStringLiteral("SELECT MIN(codigo_cliente) FROM korva_fin.cliente WHERE id_entidade = :1"), {idEntidade}),
            c.scalar(QStringLiteral("SELECT MIN(codigo_fornecedor) FROM korva_mat.fornecedor WHERE id_entidade = :1"), {idEntidade})};
}

} // namespace korva::test::xml
