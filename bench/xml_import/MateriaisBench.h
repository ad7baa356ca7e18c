#pragma once
// The 500 packaging materials the benchmarks' generated NF-e buy (codes 60001 to 60500, stocked
// in warehouse 1 and linked to supplier 101 as "BEN-n"), written in one transaction.
#include "platform/db/Connection.h"
#include "tests/support/xml_import/DocumentosFiscais.h"

#include <QDate>
#include <QString>
#include <cmath>
#include <vector>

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

// A processed NF-e 4.00 numbered 70000 + `itens` that buys `itens` of those materials from
// supplier 101 (10 of each at 2 to 8), paid in two instalments at 30 and 60 days.
inline QString documentoDoBenchmark(int itens)
{
    std::vector<korva::test::xml::ItemNFe> v(static_cast<size_t>(itens));
    double total = 0;
    for (int i = 0; i < itens; ++i) {
        v[size_t(i)].cProd = QStringLiteral("BEN-%1").arg(i + 1);
        v[size_t(i)].xProd = QStringLiteral("MATERIAL DE EMBALAGEM %1").arg(i + 1);
        v[size_t(i)].qCom = 10;
        v[size_t(i)].vUnCom = 2 + i % 7;
        total += 10 * (2 + i % 7);
    }
    const QDate hoje = QDate::currentDate();
    const double metade = std::round(total * 50) / 100;
    return korva::test::xml::nfe(70000 + itens, v,
                                 {{QStringLiteral("001"), hoje.addDays(30), metade}, {QStringLiteral("002"), hoje.addDays(60), total - metade}});
}
