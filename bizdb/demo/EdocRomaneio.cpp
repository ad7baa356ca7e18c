#include "bizdb/demo/Demo.h"

#include "platform/db/Connection.h"

namespace bizdb::demo {

// Load 5001's carrier 1 reports its trips to the trip-monitoring service, so that sending the
// load's NF-e writes a monitoring line. Load 5001's invoices used withheld ICMS-ST units of
// company 1's first incoming item: invoice 8001 30 of them, invoice 8002 50; undoing 8001's
// billing gives 8002's row the units 8002 did not use.
void edocRomaneio(platform::db::Connection& c)
{
    c.execute(QStringLiteral("UPDATE korva_ven.transportadora SET utiliza_sistema_monitoramento = 1 WHERE sequencial_transportadora = 1"));
    const QVariant entrada = c.scalar(QStringLiteral("SELECT MIN(sequencial_nota_entrada) FROM korva_mat.item_entrada WHERE codigo_empresa = 1"));
    if (entrada.isNull())
        return;
    const QVariant material = c.scalar(QStringLiteral("SELECT MIN(codigo_material) FROM korva_mat.item_entrada"
                                                      " WHERE sequencial_nota_entrada = :1"),
                                       {entrada});
    const struct {
        int id, saida;
        double utilizadas, disponiveis;
    } linhas[] = {{92271, 8001, 30, 0}, {92272, 8002, 50, 0}};
    for (const auto& l : linhas)
        c.execute(QStringLiteral("INSERT INTO korva_ven.controle_icmsst_retido (id_controle_icmsst_retido, sequencial_nota_entrada,"
                                 " sequencial_nota_saida, codigo_material, unidades_utilizadas, unidades_disponiveis, data_controle)"
                                 " VALUES (:1, :2, :3, :4, :5, :6, DATE '2024-03-04')"),
                  {l.id, entrada, l.saida, material, l.utilizadas, l.disponiveis});
}

} // namespace bizdb::demo
