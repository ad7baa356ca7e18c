/*
 * Fills the invoice table with predictable test rows: one prepared insert is bound and run once
 * per invoice inside a single transaction, then the planner statistics are refreshed. Apart from
 * the starting key and today's date, each value is computed from the loop index, so runs stay
 * comparable.
 */
#include "bench/incoming_invoice/GeradorNotas.h"

#include <QDateTime>
#include <sqlite3.h>

namespace bench_nota_entrada {

// `dias` must not be zero, as it is the divisor that picks the entry date.
void GeraNotasEntrada(platform::db::Connection& c, int quantidade, int dias)
{
    // NVL turns the NULL of an empty table into 0, so keys then start at 1.
    const double base = c.scalar(QStringLiteral("SELECT NVL(MAX(sequencial_nota_entrada), 0) FROM korva_mat.nota_entrada"))
                            .toDouble();
    const QDate hoje = c.now().date();
    const char situacoes[] = "ADVFOLCR";
    const int fornecedores[] = {101, 102, 103};
    c.startTransaction();
    // :7 appears twice, so the total and the products total are equal. Bind positions count from
    // 0: bind(6) fills :7.
    auto ins = c.prepare(QStringLiteral(
        "INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, nota_entrada,"
        " serie, especie, data_emissao, data_entrada, valor_total, total_produtos, descontos, frete, origem, conferida,"
        " situacao, sequencial_categoria_entrada, codigo_indice, id_modelo_documento_efd, chave_acesso_nfe, importada,"
        " tipo_frete, tipo_documentos_relacionados, codigo_objeto_custo, codigo_empenho, id_propriedade_rural,"
        " id_modalidade_transporte, origem_frete, destino_frete)"
        " VALUES (:1, :2, :3, :4, '1', 'NFE', :5, :6, :7, :7, 0, 0, 'M', 'N', :8, :9, 1, 1, :10, :11, 'C', 'NE',"
        " :12, :13, :14, :15, :16, :17)"));
    for (int i = 0; i < quantidade; ++i) {
        // With `dias` 1250, invoice 1 falls 419 days back (7919 % 1250); sharing no factor with
        // 1250, the multiplier reaches all 1250 days before repeating.
        const QDate entrada = hoje.addDays(-(i * 7919 % dias));
        ins->bind(0, base + 1 + i);
        ins->bind(1, 1 + i % 2);
        ins->bind(2, fornecedores[i % 3]);
        ins->bind(3, 100000 + i);
        ins->bind(4, QDateTime(entrada.addDays(-2), QTime(0, 0)));
        ins->bind(5, QDateTime(entrada, QTime(0, 0)));
        ins->bind(6, 100.0 + (i * 37) % 90000 + (i % 100) / 100.0);
        // Halving i gives both companies each status: i = 0 and 1 take 'A', 2 and 3 take 'D'.
        // Plain i % 8 would tie each status to one company.
        ins->bind(7, QString(QLatin1Char(situacoes[(i / 2) % 8])));
        ins->bind(8, 1 + i % 2);
        // 25 fixed digits plus i padded to 19 make the 44 digits of an NF-e key.
        ins->bind(9, QStringLiteral("5024121122233300018155001%1").arg(i, 19, 10, QLatin1Char('0')));
        // Same remainder as the supplier choice, so the flag is 1 exactly for supplier 101.
        ins->bind(10, i % 3 == 0 ? 1 : 0);
        // Every fifth invoice carries the header's references of the demo database.
        const bool referencias = i % 5 == 0;
        ins->bind(11, referencias ? QVariant(10) : QVariant());
        ins->bind(12, referencias ? QVariant(QStringLiteral("3101")) : QVariant());
        ins->bind(13, referencias ? QVariant(10) : QVariant());
        ins->bind(14, referencias ? QVariant(1) : QVariant());
        ins->bind(15, referencias ? QVariant(5003207) : QVariant());
        ins->bind(16, referencias ? QVariant(5002704) : QVariant());
        ins->execute();
        ins->reset();
    }
    c.commit();
    // Runs after the commit so that the statistics count the new rows.
    sqlite3_exec(c.handle(), "ANALYZE", nullptr, nullptr, nullptr);
}

} // namespace bench_nota_entrada
