// Stored routines of closing an incoming invoice: the validation that writes the invoice's
// divergence rows, the physical-reception comparison, and the item list kept in the
// observation of the invoice's payable titles.
#include "bizdb/routines/Routines.h"

#include "platform/db/Errors.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <string>

namespace bizdb::routines {

using platform::db::Connection;
using platform::db::ParamDirection;
using platform::db::RoutineCall;
using platform::db::RoutineInfo;

namespace {

// The invoice's materials with what their documents say, one row per material of its items
// (the only use of the invoice key :1): the invoice itself (PESO_NOTA: the stock quantity, the
// weight of goods bought by weight; QTDE_NOTA: the purchase quantity) and, of the same
// material, the incoming invoices that re-invoice it (korva_mat.nota_entrada_refaturamento)
// and those that complement it (an invoice of a complement category whose NOTA_COMPLEMENTO
// and SERIE_COMPLEMENTO name it, of the same company and supplier or client), each by its
// items as the invoice; the outgoing invoices that return it (a return note of
// korva_mat.entrada_nota_devolucao, or korva_mat.nota_saida_referencia 'D'), by their
// products' weight and quantity (korva_ven.item_saida_produto); the physical-reception stock
// adjustments of the material in the invoice (korva_mat.conta_corrente_estoque_ajuste,
// TIPO_AJUSTE 'E' entry, 'S' exit; PESO in weight, QUANTIDADE in pieces). Cancelled
// invoices ('C') count nowhere.
const char* const kMateriaisDaNota = R"(
SELECT b.codigo_material, b.nota_entrada, b.serie, b.codigo_fornecedor, b.codigo_empresa, b.peso_nota, b.qtde_nota,
       NVL((SELECT SUM(ri.quantidade_und) FROM korva_mat.nota_entrada_refaturamento r
              JOIN korva_mat.nota_entrada rn ON rn.sequencial_nota_entrada = r.sequencial_nota_refaturamento
              JOIN korva_mat.item_entrada ri ON ri.sequencial_nota_entrada = rn.sequencial_nota_entrada
             WHERE r.sequencial_nota_entrada = b.sequencial_nota_entrada AND NVL(rn.situacao, 'A') <> 'C'
               AND ri.codigo_material = b.codigo_material), 0) peso_refaturamento,
       NVL((SELECT SUM(ri.quantidade_conversao) FROM korva_mat.nota_entrada_refaturamento r
              JOIN korva_mat.nota_entrada rn ON rn.sequencial_nota_entrada = r.sequencial_nota_refaturamento
              JOIN korva_mat.item_entrada ri ON ri.sequencial_nota_entrada = rn.sequencial_nota_entrada
             WHERE r.sequencial_nota_entrada = b.sequencial_nota_entrada AND NVL(rn.situacao, 'A') <> 'C'
               AND ri.codigo_material = b.codigo_material), 0) qtde_refaturamento,
       NVL((SELECT SUM(ci.quantidade_und) FROM korva_mat.nota_entrada c
              JOIN korva_mat.categoria_nota_entrada cc ON cc.sequencial_categoria_entrada = c.sequencial_categoria_entrada
              JOIN korva_mat.item_entrada ci ON ci.sequencial_nota_entrada = c.sequencial_nota_entrada
             WHERE NVL(cc.nota_complemento, 0) = 1 AND c.nota_complemento = b.nota_entrada AND c.serie_complemento = b.serie
               AND c.codigo_empresa = b.codigo_empresa AND NVL(c.codigo_cliente, c.codigo_fornecedor) = b.cliente_fornecedor
               AND c.sequencial_nota_entrada <> b.sequencial_nota_entrada AND NVL(c.situacao, 'A') <> 'C'
               AND ci.codigo_material = b.codigo_material), 0) peso_nf_complemento,
       NVL((SELECT SUM(ci.quantidade_conversao) FROM korva_mat.nota_entrada c
              JOIN korva_mat.categoria_nota_entrada cc ON cc.sequencial_categoria_entrada = c.sequencial_categoria_entrada
              JOIN korva_mat.item_entrada ci ON ci.sequencial_nota_entrada = c.sequencial_nota_entrada
             WHERE NVL(cc.nota_complemento, 0) = 1 AND c.nota_complemento = b.nota_entrada AND c.serie_complemento = b.serie
               AND c.codigo_empresa = b.codigo_empresa AND NVL(c.codigo_cliente, c.codigo_fornecedor) = b.cliente_fornecedor
               AND c.sequencial_nota_entrada <> b.sequencial_nota_entrada AND NVL(c.situacao, 'A') <> 'C'
               AND ci.codigo_material = b.codigo_material), 0) qtde_nf_complemento,
       NVL((SELECT SUM(sp.peso) FROM korva_mat.nota_saida s
              JOIN korva_ven.item_saida_produto sp ON sp.sequencial_nota_saida = s.sequencial_nota_saida
              JOIN korva_ven.produto p ON p.sequencial_produto = sp.sequencial_produto
             WHERE s.sequencial_nota_saida IN (SELECT d.sequencial_nota_saida FROM korva_mat.entrada_nota_devolucao e
                                                 JOIN korva_mat.nota_devolucao d ON d.id_nota_devolucao = e.id_nota_devolucao
                                                WHERE e.sequencial_nota_entrada = b.sequencial_nota_entrada
                                               UNION SELECT r.sequencial_nota_saida FROM korva_mat.nota_saida_referencia r
                                                WHERE r.tipo = 'D' AND r.sequencial_nota_entrada = b.sequencial_nota_entrada)
               AND NVL(s.situacao, 'A') <> 'C' AND p.codigo_material = b.codigo_material), 0) peso_nf_devolucao,
       NVL((SELECT SUM(sp.quantidade) FROM korva_mat.nota_saida s
              JOIN korva_ven.item_saida_produto sp ON sp.sequencial_nota_saida = s.sequencial_nota_saida
              JOIN korva_ven.produto p ON p.sequencial_produto = sp.sequencial_produto
             WHERE s.sequencial_nota_saida IN (SELECT d.sequencial_nota_saida FROM korva_mat.entrada_nota_devolucao e
                                                 JOIN korva_mat.nota_devolucao d ON d.id_nota_devolucao = e.id_nota_devolucao
                                                WHERE e.sequencial_nota_entrada = b.sequencial_nota_entrada
                                               UNION SELECT r.sequencial_nota_saida FROM korva_mat.nota_saida_referencia r
                                                WHERE r.tipo = 'D' AND r.sequencial_nota_entrada = b.sequencial_nota_entrada)
               AND NVL(s.situacao, 'A') <> 'C' AND p.codigo_material = b.codigo_material), 0) qtde_nf_devolucao,
       NVL((SELECT SUM(a.peso) FROM korva_mat.conta_corrente_estoque_ajuste a WHERE a.tipo_ajuste = 'E'
             AND a.sequencial_nota_entrada = b.sequencial_nota_entrada AND a.codigo_material = b.codigo_material), 0) ajuste_entrada,
       NVL((SELECT SUM(a.peso) FROM korva_mat.conta_corrente_estoque_ajuste a WHERE a.tipo_ajuste = 'S'
             AND a.sequencial_nota_entrada = b.sequencial_nota_entrada AND a.codigo_material = b.codigo_material), 0) ajuste_saida,
       NVL((SELECT SUM(a.quantidade) FROM korva_mat.conta_corrente_estoque_ajuste a WHERE a.tipo_ajuste = 'E'
             AND a.sequencial_nota_entrada = b.sequencial_nota_entrada AND a.codigo_material = b.codigo_material), 0)
         ajuste_entrada_pc,
       NVL((SELECT SUM(a.quantidade) FROM korva_mat.conta_corrente_estoque_ajuste a WHERE a.tipo_ajuste = 'S'
             AND a.sequencial_nota_entrada = b.sequencial_nota_entrada AND a.codigo_material = b.codigo_material), 0)
         ajuste_saida_pc
  FROM (SELECT i.codigo_material, n.sequencial_nota_entrada, n.nota_entrada, n.serie, n.codigo_fornecedor, n.codigo_empresa,
               NVL(n.codigo_cliente, n.codigo_fornecedor) cliente_fornecedor,
               NVL(SUM(i.quantidade_und), 0) peso_nota, NVL(SUM(i.quantidade_conversao), 0) qtde_nota
          FROM korva_mat.nota_entrada n
          JOIN korva_mat.item_entrada i ON i.sequencial_nota_entrada = n.sequencial_nota_entrada
         WHERE n.sequencial_nota_entrada = :1
         GROUP BY i.codigo_material, n.sequencial_nota_entrada, n.nota_entrada, n.serie, n.codigo_fornecedor,
                  n.codigo_empresa, n.codigo_cliente) b)";

// The physical-reception rows of an invoice, one per material of its items (above) against
// what the gate received for the invoice's number, series and supplier (korva_ven.recepcao_produto
// and its items, by the received product's material), only when the gate received anything.
// The differences: what the gate received, less the entry adjustments and plus the exit
// adjustments, against what the documents invoice (the invoice, its re-invoicing and
// complements, less its returns), in weight (DIFERENCA_PESO) and in quantity (DIFERENCA_QTDE,
// with the adjustments in pieces). TOLERANCIA is the company's weight-break limit in percent;
// DIFERENCA_AJUSTE_MANUAL is 1 when the weight difference goes beyond it of the invoiced weight.
// The outgoing invoice's weight and quantity (PESO_SAIDA, QUANTIDADE_SAIDA) read 0.
std::string recepcaoFisica()
{
    return std::string(R"(
SELECT x.codigo_material, m.descricao,
       x.peso_nota, x.peso_recepcao, x.peso_refaturamento, x.peso_nf_devolucao, x.peso_nf_complemento,
       x.ajuste_entrada, x.ajuste_saida,
       x.peso_recepcao - x.ajuste_entrada + x.ajuste_saida - x.peso_faturado diferenca_peso, 0 peso_saida,
       x.qtde_nota, x.qtde_recepcao, x.qtde_refaturamento, x.qtde_nf_devolucao, x.qtde_nf_complemento,
       x.qtde_recepcao - x.ajuste_entrada_pc + x.ajuste_saida_pc
         - (x.qtde_nota + x.qtde_refaturamento + x.qtde_nf_complemento - x.qtde_nf_devolucao) diferenca_qtde,
       0 quantidade_saida, x.ajuste_saida_pc, x.ajuste_entrada_pc,
       x.tolerancia,
       CASE WHEN ABS(x.peso_recepcao - x.ajuste_entrada + x.ajuste_saida - x.peso_faturado) > x.peso_faturado * x.tolerancia / 100
            THEN 1 ELSE 0 END diferenca_ajuste_manual
  FROM (SELECT d.*, d.peso_nota + d.peso_refaturamento + d.peso_nf_complemento - d.peso_nf_devolucao peso_faturado,
               NVL((SELECT SUM(irp.peso) FROM korva_ven.recepcao_produto rp
                      JOIN korva_ven.item_recepcao_produto irp ON irp.id_recepcao_produto = rp.id_recepcao_produto
                      JOIN korva_ven.produto p ON p.sequencial_produto = irp.sequencial_produto
                      JOIN korva_mat.fornecedor f ON f.id_entidade = rp.id_entidade
                     WHERE rp.numero_nota_entrada = d.nota_entrada AND rp.serie = d.serie
                       AND f.codigo_fornecedor = d.codigo_fornecedor AND p.codigo_material = d.codigo_material), 0)
                 peso_recepcao,
               NVL((SELECT SUM(irp.quantidade) FROM korva_ven.recepcao_produto rp
                      JOIN korva_ven.item_recepcao_produto irp ON irp.id_recepcao_produto = rp.id_recepcao_produto
                      JOIN korva_ven.produto p ON p.sequencial_produto = irp.sequencial_produto
                      JOIN korva_mat.fornecedor f ON f.id_entidade = rp.id_entidade
                     WHERE rp.numero_nota_entrada = d.nota_entrada AND rp.serie = d.serie
                       AND f.codigo_fornecedor = d.codigo_fornecedor AND p.codigo_material = d.codigo_material), 0)
                 qtde_recepcao,
               NVL((SELECT pv.limite_quebra_peso FROM korva_ven.parametros pv
                     WHERE pv.codigo_empresa = d.codigo_empresa), 0) tolerancia
          FROM ()") + kMateriaisDaNota + R"() d
         WHERE EXISTS (SELECT 1 FROM korva_ven.recepcao_produto rp JOIN korva_mat.fornecedor f ON f.id_entidade = rp.id_entidade
                        WHERE rp.numero_nota_entrada = d.nota_entrada AND rp.serie = d.serie
                          AND f.codigo_fornecedor = d.codigo_fornecedor)) x
  LEFT JOIN korva_mat.material m ON m.codigo_material = x.codigo_material
 ORDER BY x.codigo_material)";
}

// The same comparison product by product of the gate reception, under the material of the
// invoice it belongs to (CODIGO_MATERIAL, the key of the rows above): the received products
// of that material and the products of their compositions (korva_ven.composicao, the parts
// the gate weighs of a composite product). What the documents and adjustments say of the
// material stands on the products of the material itself (a part of a composition was not
// invoiced on its own: 0); the differences as above.
std::string recepcaoFisicaProduto()
{
    return std::string(R"(
SELECT y.codigo_material, y.sequencial_produto, y.codigo_material_produto, y.descricao,
       y.peso_nota, y.peso_recepcao, y.peso_refaturamento, y.peso_nf_devolucao, y.peso_nf_complemento,
       y.ajuste_entrada, y.ajuste_saida,
       y.peso_recepcao - y.ajuste_entrada + y.ajuste_saida
         - (y.peso_nota + y.peso_refaturamento + y.peso_nf_complemento - y.peso_nf_devolucao) diferenca_peso,
       y.qtde_nota, y.qtde_recepcao, y.qtde_refaturamento, y.qtde_nf_devolucao, y.qtde_nf_complemento,
       y.ajuste_entrada_pc, y.ajuste_saida_pc,
       y.qtde_recepcao - y.ajuste_entrada_pc + y.ajuste_saida_pc
         - (y.qtde_nota + y.qtde_refaturamento + y.qtde_nf_complemento - y.qtde_nf_devolucao) diferenca_qtde
  FROM (SELECT a.codigo_material, p.sequencial_produto, p.codigo_material codigo_material_produto, mp.descricao,
               NVL(SUM(irp.peso), 0) peso_recepcao, NVL(SUM(irp.quantidade), 0) qtde_recepcao,
               CASE WHEN p.codigo_material = a.codigo_material THEN a.peso_nota ELSE 0 END peso_nota,
               CASE WHEN p.codigo_material = a.codigo_material THEN a.peso_refaturamento ELSE 0 END peso_refaturamento,
               CASE WHEN p.codigo_material = a.codigo_material THEN a.peso_nf_devolucao ELSE 0 END peso_nf_devolucao,
               CASE WHEN p.codigo_material = a.codigo_material THEN a.peso_nf_complemento ELSE 0 END peso_nf_complemento,
               CASE WHEN p.codigo_material = a.codigo_material THEN a.ajuste_entrada ELSE 0 END ajuste_entrada,
               CASE WHEN p.codigo_material = a.codigo_material THEN a.ajuste_saida ELSE 0 END ajuste_saida,
               CASE WHEN p.codigo_material = a.codigo_material THEN a.qtde_nota ELSE 0 END qtde_nota,
               CASE WHEN p.codigo_material = a.codigo_material THEN a.qtde_refaturamento ELSE 0 END qtde_refaturamento,
               CASE WHEN p.codigo_material = a.codigo_material THEN a.qtde_nf_devolucao ELSE 0 END qtde_nf_devolucao,
               CASE WHEN p.codigo_material = a.codigo_material THEN a.qtde_nf_complemento ELSE 0 END qtde_nf_complemento,
               CASE WHEN p.codigo_material = a.codigo_material THEN a.ajuste_entrada_pc ELSE 0 END ajuste_entrada_pc,
               CASE WHEN p.codigo_material = a.codigo_material THEN a.ajuste_saida_pc ELSE 0 END ajuste_saida_pc
          FROM ()") + kMateriaisDaNota + R"() a
          JOIN korva_ven.recepcao_produto rp ON rp.numero_nota_entrada = a.nota_entrada AND rp.serie = a.serie
          JOIN korva_mat.fornecedor f ON f.id_entidade = rp.id_entidade AND f.codigo_fornecedor = a.codigo_fornecedor
          JOIN korva_ven.item_recepcao_produto irp ON irp.id_recepcao_produto = rp.id_recepcao_produto
          JOIN korva_ven.produto p ON p.sequencial_produto = irp.sequencial_produto
          LEFT JOIN korva_mat.material mp ON mp.codigo_material = p.codigo_material
         WHERE p.codigo_material = a.codigo_material
            OR EXISTS (SELECT 1 FROM korva_ven.composicao k JOIN korva_ven.produto pp ON pp.sequencial_produto = k.sequencial_produto
                        WHERE pp.codigo_material = a.codigo_material AND k.sequencial_produto_composicao = p.sequencial_produto)
         GROUP BY a.codigo_material, p.sequencial_produto, p.codigo_material, mp.descricao, a.peso_nota, a.qtde_nota,
                  a.peso_refaturamento, a.peso_nf_devolucao, a.peso_nf_complemento, a.ajuste_entrada, a.ajuste_saida,
                  a.qtde_refaturamento, a.qtde_nf_devolucao, a.qtde_nf_complemento, a.ajuste_entrada_pc,
                  a.ajuste_saida_pc) y
 ORDER BY y.codigo_material, y.sequencial_produto)";
}

// Fills the routine's result with the rows of a statement taking the invoice key.
void linhas(RoutineCall& c, const std::string& sql)
{
    auto st = c.connection.prepare(QString::fromStdString(sql));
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
    // A column whose kind the statement does not tell (a value through the derived tables)
    // is a decimal when any row holds a fraction: the first row's whole weight would make it
    // whole numbers and cut the others.
    for (size_t i = 0; i < c.kinds.size(); ++i) {
        if (c.kinds[i] != platform::db::FieldKind::Unknown && c.kinds[i] != platform::db::FieldKind::Integer) continue;
        for (const auto& linha : c.rows) {
            const QVariant& v = linha[i];
            if (v.typeId() == QMetaType::Double && v.toDouble() != std::trunc(v.toDouble())) {
                c.kinds[i] = platform::db::FieldKind::Float;
                break;
            }
        }
    }
}

void linhasRecepcaoFisica(RoutineCall& c)
{
    static const std::string sql = recepcaoFisica();
    linhas(c, sql);
}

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
        static const std::string sql = recepcaoFisicaProduto();
        linhas(c, sql);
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
