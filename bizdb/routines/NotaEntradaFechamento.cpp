// Stored routines of closing an incoming invoice: the validation that writes the invoice's
// divergence rows, the physical-reception comparison, and the item list kept in the
// observation of the invoice's payable titles.
#include "bizdb/routines/Routines.h"

#include "platform/db/Errors.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace bizdb::routines {

using platform::db::Connection;
using platform::db::ParamDirection;
using platform::db::RoutineCall;
using platform::db::RoutineInfo;

namespace {

// The physical-reception rows of an invoice, one per material of its items: what the
// invoice says (PESO_NOTA: the stock quantity, the weight of goods bought by weight;
// QTDE_NOTA: the purchase quantity) against what the gate received for the invoice's
// number, series and supplier (korva_ven.recepcao_produto and its items, by the received
// product's material). Re-invoicing, returns, complements and adjustments are not kept in
// this database and read 0. TOLERANCIA is the company's weight-break limit in percent;
// DIFERENCA_AJUSTE_MANUAL is 1 when the weight difference goes beyond it.
const char* const kRecepcaoFisica = R"(
SELECT x.codigo_material, m.descricao,
       x.peso_nota, x.peso_recepcao, 0 peso_refaturamento, 0 peso_nf_devolucao, 0 peso_nf_complemento,
       0 ajuste_entrada, 0 ajuste_saida, x.peso_recepcao - x.peso_nota diferenca_peso, 0 peso_saida,
       x.qtde_nota, x.qtde_recepcao, 0 qtde_refaturamento, 0 qtde_nf_devolucao, 0 qtde_nf_complemento,
       x.qtde_recepcao - x.qtde_nota diferenca_qtde, 0 quantidade_saida, 0 ajuste_saida_pc, 0 ajuste_entrada_pc,
       x.tolerancia,
       CASE WHEN ABS(x.peso_recepcao - x.peso_nota) > x.peso_nota * x.tolerancia / 100 THEN 1 ELSE 0 END
         diferenca_ajuste_manual
  FROM (SELECT i.codigo_material,
               NVL(SUM(i.quantidade_und), 0) peso_nota,
               NVL(SUM(i.quantidade_conversao), 0) qtde_nota,
               NVL((SELECT SUM(irp.peso) FROM korva_ven.recepcao_produto rp
                      JOIN korva_ven.item_recepcao_produto irp ON irp.id_recepcao_produto = rp.id_recepcao_produto
                      JOIN korva_ven.produto p ON p.sequencial_produto = irp.sequencial_produto
                      JOIN korva_mat.fornecedor f ON f.id_entidade = rp.id_entidade
                     WHERE rp.numero_nota_entrada = n.nota_entrada AND rp.serie = n.serie
                       AND f.codigo_fornecedor = n.codigo_fornecedor AND p.codigo_material = i.codigo_material), 0)
                 peso_recepcao,
               NVL((SELECT SUM(irp.quantidade) FROM korva_ven.recepcao_produto rp
                      JOIN korva_ven.item_recepcao_produto irp ON irp.id_recepcao_produto = rp.id_recepcao_produto
                      JOIN korva_ven.produto p ON p.sequencial_produto = irp.sequencial_produto
                      JOIN korva_mat.fornecedor f ON f.id_entidade = rp.id_entidade
                     WHERE rp.numero_nota_entrada = n.nota_entrada AND rp.serie = n.serie
                       AND f.codigo_fornecedor = n.codigo_fornecedor AND p.codigo_material = i.codigo_material), 0)
                 qtde_recepcao,
               NVL((SELECT pv.limite_quebra_peso FROM korva_ven.parametros pv
                     WHERE pv.codigo_empresa = n.codigo_empresa), 0) tolerancia
          FROM korva_mat.nota_entrada n
          JOIN korva_mat.item_entrada i ON i.sequencial_nota_entrada = n.sequencial_nota_entrada
         WHERE n.sequencial_nota_entrada = :1
           AND EXISTS (SELECT 1 FROM korva_ven.recepcao_produto rp JOIN korva_mat.fornecedor f ON f.id_entidade = rp.id_entidade
                        WHERE rp.numero_nota_entrada = n.nota_entrada AND rp.serie = n.serie
                          AND f.codigo_fornecedor = n.codigo_fornecedor)
         GROUP BY i.codigo_material, n.nota_entrada, n.serie, n.codigo_fornecedor, n.codigo_empresa) x
  LEFT JOIN korva_mat.material m ON m.codigo_material = x.codigo_material
 ORDER BY x.codigo_material)";

// The same comparison product by product of the gate reception, under the material of the
// invoice it belongs to (CODIGO_MATERIAL, the key of the rows above): the received products
// of that material and the products of their compositions (korva_ven.composicao, the parts
// the gate weighs of a composite product). The invoice's weight and quantity stand on the
// products of the material itself (a part of a composition was not invoiced on its own: 0);
// re-invoicing, returns, complements and adjustments read 0 as above.
const char* const kRecepcaoFisicaProduto = R"(
SELECT a.codigo_material, p.sequencial_produto, p.codigo_material codigo_material_produto, mp.descricao,
       CASE WHEN p.codigo_material = a.codigo_material THEN a.peso_nota ELSE 0 END peso_nota,
       NVL(SUM(irp.peso), 0) peso_recepcao, 0 peso_refaturamento, 0 peso_nf_devolucao, 0 peso_nf_complemento,
       0 ajuste_entrada, 0 ajuste_saida,
       NVL(SUM(irp.peso), 0) - CASE WHEN p.codigo_material = a.codigo_material THEN a.peso_nota ELSE 0 END diferenca_peso,
       CASE WHEN p.codigo_material = a.codigo_material THEN a.qtde_nota ELSE 0 END qtde_nota,
       NVL(SUM(irp.quantidade), 0) qtde_recepcao, 0 qtde_refaturamento, 0 qtde_nf_devolucao, 0 qtde_nf_complemento,
       0 ajuste_entrada_pc, 0 ajuste_saida_pc,
       NVL(SUM(irp.quantidade), 0) - CASE WHEN p.codigo_material = a.codigo_material THEN a.qtde_nota ELSE 0 END diferenca_qtde
  FROM (SELECT i.codigo_material, n.nota_entrada, n.serie, n.codigo_fornecedor,
               NVL(SUM(i.quantidade_und), 0) peso_nota, NVL(SUM(i.quantidade_conversao), 0) qtde_nota
          FROM korva_mat.nota_entrada n
          JOIN korva_mat.item_entrada i ON i.sequencial_nota_entrada = n.sequencial_nota_entrada
         WHERE n.sequencial_nota_entrada = :1
         GROUP BY i.codigo_material, n.nota_entrada, n.serie, n.codigo_fornecedor) a
  JOIN korva_ven.recepcao_produto rp ON rp.numero_nota_entrada = a.nota_entrada AND rp.serie = a.serie
  JOIN korva_mat.fornecedor f ON f.id_entidade = rp.id_entidade AND f.codigo_fornecedor = a.codigo_fornecedor
  JOIN korva_ven.item_recepcao_produto irp ON irp.id_recepcao_produto = rp.id_recepcao_produto
  JOIN korva_ven.produto p ON p.sequencial_produto = irp.sequencial_produto
  LEFT JOIN korva_mat.material mp ON mp.codigo_material = p.codigo_material
 WHERE p.codigo_material = a.codigo_material
    OR EXISTS (SELECT 1 FROM korva_ven.composicao k JOIN korva_ven.produto pp ON pp.sequencial_produto = k.sequencial_produto
                WHERE pp.codigo_material = a.codigo_material AND k.sequencial_produto_composicao = p.sequencial_produto)
 GROUP BY a.codigo_material, p.sequencial_produto, p.codigo_material, mp.descricao, a.peso_nota, a.qtde_nota
 ORDER BY a.codigo_material, p.sequencial_produto)";

// Fills the routine's result with the rows of a statement taking the invoice key.
void linhas(RoutineCall& c, const char* sql)
{
    auto st = c.connection.prepare(QString::fromUtf8(sql));
    st->bind(0, arg(c, 0));
    st->execute();
    for (int i = 0; i < st->columnCount(); ++i) {
        c.columns << st->columnName(i);
        c.kinds.push_back(st->columnKind(i));
    }
    while (st->next()) {
        std::vector<QVariant> linha;
        for (int i = 0; i < st->columnCount(); ++i) linha.push_back(st->value(i));
        c.rows.push_back(std::move(linha));
    }
}

void linhasRecepcaoFisica(RoutineCall& c) { linhas(c, kRecepcaoFisica); }

QString decimalComVirgula(double v) { return QString::number(v, 'f', 2).replace(u'.', u','); }

void divergencia(Connection& c, const QVariant& nota, const char* tipo, const char* regra, const QString& descricao,
                 const QString& a, const QString& b)
{
    c.execute(QStringLiteral("INSERT INTO korva_mat.nota_entrada_divergencia (id_nota_entrada_divergencia,"
                             " sequencial_nota_entrada, tipo, situacao, tipo_divergencia, descricao, valor_a, valor_b)"
                             " VALUES (korva_mat.sq_nota_entrada_divergencia.NEXTVAL, :1, :2, 'P', :3, :4, :5, :6)"),
              {nota, QString::fromLatin1(tipo), QString::fromLatin1(regra), descricao, a, b});
}

// The titles of an invoice: linked through its due dates, or carrying its key when it has none.
const char* const kTitulosDaNota =
    " WHERE (sequencial_titulo_pagar IN (SELECT v.sequencial_titulo_pagar FROM korva_mat.vencimentos_nota v"
    "                                     WHERE v.sequencial_nota_entrada = :1)"
    "        OR (sequencial_nota_entrada = :2 AND NOT EXISTS (SELECT 1 FROM korva_mat.vencimentos_nota v"
    "                                                         WHERE v.sequencial_nota_entrada = :3)))";

} // namespace

void registerNotaEntradaFechamento(Connection& conn)
{
    // Rule: (invoice) validates the invoice and writes what it finds into
    // korva_mat.nota_entrada_divergencia. The pending rows of the invoice that were not sent
    // to the divergence console are replaced; resolved rows ('R') and rows on the console
    // stay. Obligatory ('O'): an invoice without items ('IT'); the goods value of the items
    // differing from the header's products total by more than one cent ('VL'); the items'
    // IPI differing from the header's IPI value by more than one cent ('IP'); an entry date
    // before the issue date ('DT'). Warnings ('A'): an entry more than 30 days after the
    // issue date ('DE'); an NF-e (model 55) without a 44-digit access key ('CH'); a material whose received weight differs from the invoice beyond
    // the company's tolerance ('RF').
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_mat.pkg_nota_entrada.validar_nota"), {ParamDirection::In}, false, false},
                         [](RoutineCall& c) -> QVariant {
        Connection& db = c.connection;
        const QVariant nota = arg(c, 0);
        auto n = db.prepare(QStringLiteral(
            // The items' goods before their discount against the products and services of the
            // header: the items' values are net of their discounts, the header's products total
            // is not (its discount stands apart), and a conjugated invoice's service items are
            // its services value.
            "SELECT NVL(n.total_produtos, 0) + NVL(n.valor_servico, 0), n.data_entrada, n.data_emissao, n.chave_acesso_nfe,"
            "       m.codigo_modelo_documento,"
            "       (SELECT COUNT(*) FROM korva_mat.item_entrada i WHERE i.sequencial_nota_entrada = n.sequencial_nota_entrada),"
            "       (SELECT NVL(SUM(NVL(i.valor_mercadoria, 0) + NVL(i.valor_desconto_item, 0)), 0) FROM korva_mat.item_entrada i"
            "         WHERE i.sequencial_nota_entrada = n.sequencial_nota_entrada),"
            "       NVL(n.valor_ipi, 0),"
            "       (SELECT NVL(SUM(i.valor_ipi), 0) FROM korva_mat.item_entrada i"
            "         WHERE i.sequencial_nota_entrada = n.sequencial_nota_entrada)"
            "  FROM korva_mat.nota_entrada n"
            "  LEFT JOIN korva_fis.modelo_documento_efd m ON m.id_modelo_documento_efd = n.id_modelo_documento_efd"
            " WHERE n.sequencial_nota_entrada = :1"));
        n->bind(0, nota);
        n->execute();
        if (!n->next()) throw platform::db::Error(QStringLiteral("Nota de entrada %1 não encontrada!").arg(nota.toString()));
        const double totalProdutos = n->asDouble(0);
        const QDateTime entrada = n->value(1).toDateTime(), emissao = n->value(2).toDateTime();
        const QString chave = n->asString(3).trimmed(), modelo = n->asString(4).trimmed();
        const qint64 itens = n->asInt64(5);
        const double totalItens = n->asDouble(6);
        const double ipiNota = n->asDouble(7), ipiItens = n->asDouble(8);
        n.reset();

        db.execute(QStringLiteral("DELETE FROM korva_mat.nota_entrada_divergencia d WHERE d.sequencial_nota_entrada = :1"
                                  " AND NVL(d.situacao, 'P') <> 'R' AND NOT EXISTS (SELECT 1 FROM korva_mat.nota_entrada_ocorr_item o"
                                  " WHERE o.id_nota_entrada_divergencia = d.id_nota_entrada_divergencia)"),
                   {nota});
        if (itens == 0)
            divergencia(db, nota, "O", "IT", QStringLiteral("Nota sem itens"), QString(), QString());
        else if (std::abs(totalItens - totalProdutos) > 0.005 + 1e-9)
            divergencia(db, nota, "O", "VL", QStringLiteral("Total dos itens difere do total de produtos da nota"),
                        decimalComVirgula(totalProdutos), decimalComVirgula(totalItens));
        if (itens > 0 && std::abs(ipiItens - ipiNota) > 0.005 + 1e-9)
            divergencia(db, nota, "O", "IP", QStringLiteral("IPI dos itens difere do IPI da nota"), decimalComVirgula(ipiNota),
                        decimalComVirgula(ipiItens));
        if (entrada.isValid() && emissao.isValid() && entrada.date() < emissao.date())
            divergencia(db, nota, "O", "DT", QStringLiteral("Data de entrada anterior à data de emissão"),
                        emissao.toString(QStringLiteral("dd/MM/yyyy")), entrada.toString(QStringLiteral("dd/MM/yyyy")));
        if (entrada.isValid() && emissao.isValid() && emissao.date().daysTo(entrada.date()) > 30)
            divergencia(db, nota, "A", "DE", QStringLiteral("Entrada mais de 30 dias depois da emissão"),
                        emissao.toString(QStringLiteral("dd/MM/yyyy")), entrada.toString(QStringLiteral("dd/MM/yyyy")));
        if (modelo == QLatin1String("55") && (chave.size() != 44 || chave.contains(QRegularExpression(QStringLiteral("\\D")))))
            divergencia(db, nota, "A", "CH", QStringLiteral("NF-e sem chave de acesso válida"), chave, QString());
        RoutineCall recepcao{db, c.args, {}, {}, {}};
        linhasRecepcaoFisica(recepcao);
        const int material = int(recepcao.columns.indexOf(QStringLiteral("CODIGO_MATERIAL")));
        const int pesoNota = int(recepcao.columns.indexOf(QStringLiteral("PESO_NOTA")));
        const int pesoRecepcao = int(recepcao.columns.indexOf(QStringLiteral("PESO_RECEPCAO")));
        const int ajuste = int(recepcao.columns.indexOf(QStringLiteral("DIFERENCA_AJUSTE_MANUAL")));
        for (const auto& r : recepcao.rows)
            if (r[size_t(ajuste)].toInt() >= 1)
                divergencia(db, nota, "A", "RF",
                            QStringLiteral("Peso recebido do material %1 difere da nota").arg(r[size_t(material)].toString()),
                            decimalComVirgula(r[size_t(pesoNota)].toDouble()), decimalComVirgula(r[size_t(pesoRecepcao)].toDouble()));
        return {};
    });

    // Rule: (invoice) the physical-reception rows of the invoice, as described above.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_mat.pkg_nota_entrada.ppl_divergencia_nota"), {}, true, false},
                         [](RoutineCall& c) -> QVariant {
        linhasRecepcaoFisica(c);
        return {};
    });

    // Rule: (invoice) the physical-reception rows product by product, as described above.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_mat.pkg_nota_entrada.ppl_divergencia_nota_produto"), {}, true, false},
                         [](RoutineCall& c) -> QVariant {
        linhas(c, kRecepcaoFisicaProduto);
        return {};
    });

    // Rule: (invoice) the observation of the invoice's payable titles lists its items:
    // "Itens: " and, per item in order, the material code and its description, separated
    // by "; " (at most 2000 characters). The titles are those of its due dates, or those
    // carrying its key when it has none.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fin.pkg_titulo_pagar.concatena_itens_obs_titulo"),
                                     {ParamDirection::In}, false, false},
                         [](RoutineCall& c) -> QVariant {
        const QVariant nota = arg(c, 0);
        auto st = c.connection.prepare(QStringLiteral(
            "SELECT i.codigo_material, m.descricao FROM korva_mat.item_entrada i"
            "  LEFT JOIN korva_mat.material m ON m.codigo_material = i.codigo_material"
            " WHERE i.sequencial_nota_entrada = :1 ORDER BY i.sequencial_item_entrada"));
        st->bind(0, nota);
        st->execute();
        QStringList itens;
        while (st->next()) itens << (st->asString(0) + QStringLiteral(" - ") + st->asString(1)).trimmed();
        st.reset();
        if (itens.isEmpty()) return {};
        const QString texto = (QStringLiteral("Itens: ") + itens.join(QStringLiteral("; "))).left(2000);
        c.connection.execute(QStringLiteral("UPDATE korva_fin.titulo_pagar SET observacao = :0") + QString::fromLatin1(kTitulosDaNota),
                             {texto, nota, nota, nota});
        return {};
    });

    // Rule: (invoice) takes the item list back out of the observation of the invoice's
    // titles (an observation that starts with "Itens: " becomes empty).
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fin.pkg_titulo_pagar.apagar_itens_obs_titulo"),
                                     {ParamDirection::In}, false, false},
                         [](RoutineCall& c) -> QVariant {
        const QVariant nota = arg(c, 0);
        c.connection.execute(QStringLiteral("UPDATE korva_fin.titulo_pagar SET observacao = NULL") + QString::fromLatin1(kTitulosDaNota)
                                 + QStringLiteral(" AND observacao LIKE 'Itens: %'"),
                             {nota, nota, nota});
        return {};
    });
}

} // namespace bizdb::routines
