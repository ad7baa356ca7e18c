#pragma once
// The 500 packaging materials the benchmarks' generated NF-e buy (codes 60001 to 60500, stocked
// in warehouse 1 and linked to supplier 101 as "BEN-n"), written in one transaction.
#include "platform/db/Connection.h"

#include <QString>

inline void cadastraMateriaisDoBenchmark(platform::db::Connection& conn)
{
    conn.startTransaction();
    for (int i = 1; i <= 500; ++i) {
        const int m = 60000 + i;
        conn.execute(QStringLiteral("INSERT INTO korva_mat.material (codigo_material, descricao, nome, codigo_unidade_medida,"
                                    " unidade_compra, id_classificacao_fiscal, tipo_material, situacao, codigo_almoxarifado,"
                                    " aplicacao_direta) VALUES (:1, :2, :2, 'KG', 'KG', 2, 'M', 'D', 1, 0)"),
                     {m, QStringLiteral("MATERIAL DE EMBALAGEM %1").arg(i)});
        conn.execute(QStringLiteral("INSERT INTO korva_mat.estoque (codigo_material, codigo_almoxarifado, ativo) VALUES (:1, 1, '1')"),
                     {m});
        conn.execute(QStringLiteral("INSERT INTO korva_mat.material_fornecedor (codigo_material, codigo_fornecedor,"
                                    " codigo_material_fornecedor) VALUES (:1, 101, :2)"),
                     {m, QStringLiteral("BEN-%1").arg(i)});
    }
    conn.commit();
}
