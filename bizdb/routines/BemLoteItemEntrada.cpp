// Stored routines of what an incoming-invoice item brings besides its stock: the quantity of
// a sales product in the stock unit of its material, the batches proposed for an item, the
// fixed assets made from an item (series rows, assets, their deletion) and the CIAP
// instalments of an asset item.
#include "bizdb/routines/Routines.h"

#include "platform/db/Errors.h"
#include "platform/text/Rounding.h"

#include <cmath>

namespace bizdb::routines {

using platform::db::Connection;
using platform::db::Error;
using platform::db::RoutineCall;
using platform::db::RoutineInfo;

namespace {

// The next free asset code of a company: one above the largest numeric code, 1 when the
// company has none. Codes are numbers kept as text, so they are compared as numbers.
qint64 proximoCodigoBem(Connection& c, const QVariant& empresa)
{
    return c.scalar(QStringLiteral("SELECT NVL(MAX(TO_NUMBER(codigo_bem)), 0) + 1 FROM korva_fis.bem WHERE codigo_empresa = :1"),
                    {empresa})
        .toLongLong();
}

bool codigoLivre(Connection& c, const QVariant& empresa, qint64 codigo)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fis.bem WHERE codigo_empresa = :1 AND codigo_bem = :2"),
                    {empresa, QString::number(codigo)})
               .toInt()
           == 0;
}

// Rule: (product, quantity) the quantity in the stock unit of the product's material. A
// product sold in the material's own unit counts as it is; a product in another unit (a
// box, a bag) holds quantidade_caixa stock units each (1 when not set). An unknown
// product keeps the quantity.
void registerQuantidadeConvertidaProduto(Connection& conn)
{
    conn.registerRoutine(
        RoutineInfo{QStringLiteral("korva_ven.pkg_conta_corrente_produto.quantidade_convertida"), {}, true, false},
        [](RoutineCall& c) -> QVariant {
            const double quantidade = numero(arg(c, 1));
            auto st = c.connection.prepare(QStringLiteral(
                "SELECT p.codigo_unidade_medida, m.codigo_unidade_medida, p.quantidade_caixa FROM korva_ven.produto p"
                " LEFT JOIN korva_mat.material m ON m.codigo_material = p.codigo_material WHERE p.sequencial_produto = :1"));
            st->bind(0, arg(c, 0));
            st->execute();
            if (!st->next()) return quantidade;
            if (st->asString(0) == st->asString(1)) return quantidade;
            const double caixa = numero(st->value(2));
            return quantidade * (caixa > 0 ? caixa : 1);
        });
}

// Rule: (item, material) batches proposed for an item that has none: one empty batch
// (quantity 0, no validity) of each product of the material sold in the material's own
// unit; nothing for a material without such products or an item that has batches.
void registerGeraLoteValidade(Connection& conn)
{
    conn.registerRoutine(
        RoutineInfo{QStringLiteral("korva_mat.pkg_lote_validade.gera_lote_validade"), {}, false, false},
        [](RoutineCall& c) -> QVariant {
            const QVariant item = arg(c, 0), material = arg(c, 1);
            if (c.connection.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.lote_validade WHERE sequencial_item_entrada = :1"),
                                    {item}).toInt() > 0)
                return {};
            c.connection.execute(QStringLiteral(
                "INSERT INTO korva_mat.lote_validade (id_lote_validade, sequencial_item_entrada, sequencial_produto, quantidade)"
                " SELECT korva_mat.sq_lote_validade.NEXTVAL, :1, p.sequencial_produto, 0 FROM korva_ven.produto p"
                " JOIN korva_mat.material m ON m.codigo_material = p.codigo_material"
                " WHERE p.codigo_material = :2 AND p.codigo_unidade_medida = m.codigo_unidade_medida"),
                {item, material});
            return {};
        });
}

// Rule: (item, stock quantity) the item has one series row per whole unit of the
// quantity (at least one): missing rows are added without asset; rows beyond the
// quantity that belong to no asset are removed, the newest first.
void registerGeraItemEntradaBem(Connection& conn)
{
    conn.registerRoutine(
        RoutineInfo{QStringLiteral("korva_mat.pkg_item_entrada.gera_item_entrada_bem"), {}, false, false},
        [](RoutineCall& c) -> QVariant {
            const QVariant item = arg(c, 0);
            const int quantidade = std::max(1, int(std::floor(numero(arg(c, 1)) + 1e-9)));
            int linhas = c.connection.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_entrada_bem"
                                                            " WHERE sequencial_item_entrada = :1"), {item}).toInt();
            for (; linhas < quantidade; ++linhas)
                c.connection.execute(QStringLiteral("INSERT INTO korva_mat.item_entrada_bem (id_item_entrada_bem,"
                                                    " sequencial_item_entrada) VALUES (korva_mat.sq_item_entrada_bem.NEXTVAL, :1)"),
                                     {item});
            for (; linhas > quantidade; --linhas) {
                const QVariant id = c.connection.scalar(QStringLiteral(
                    "SELECT MAX(id_item_entrada_bem) FROM korva_mat.item_entrada_bem"
                    " WHERE sequencial_item_entrada = :1 AND id_bem IS NULL"), {item});
                if (vazio(id)) break;
                c.connection.execute(QStringLiteral("DELETE FROM korva_mat.item_entrada_bem WHERE id_item_entrada_bem = :1"), {id});
            }
            return {};
        });
}

// Rule: (item) the assets made from the item are deleted and its series rows freed, so
// that they can be made again.
void registerExcluirBem(Connection& conn)
{
    conn.registerRoutine(
        RoutineInfo{QStringLiteral("korva_mat.pkg_item_entrada.excluir_bem"), {}, false, false},
        [](RoutineCall& c) -> QVariant {
            const QVariant item = arg(c, 0);
            c.connection.execute(QStringLiteral("UPDATE korva_mat.item_entrada_bem SET id_bem = NULL"
                                                " WHERE sequencial_item_entrada = :1"), {item});
            c.connection.execute(QStringLiteral("DELETE FROM korva_fis.bem WHERE sequencial_item_entrada = :1"), {item});
            return {};
        });
}

// Rule: (invoice, quantity, item, description, complement, category, brand, model, unit
// value, depreciation base, useful life, rate, accumulated depreciation, cost object,
// place, person responsible, asset, place notes, first code, CIAP base, PIS credit and
// rate, COFINS credit and rate, aggregated asset, CIAP instalments, original CIAP) one
// asset of the invoice's company per series row of the item (per whole unit of the
// quantity when it has none). The first takes the code given, which must be free in the
// company; each further asset takes the company's next free code. Each series row gets
// its asset and its series number.
void registerIncluirBem(Connection& conn)
{
    conn.registerRoutine(
        RoutineInfo{QStringLiteral("korva_mat.pkg_item_entrada.incluir_bem"), {}, false, false},
        [](RoutineCall& c) -> QVariant {
            Connection& cn = c.connection;
            const QVariant nota = arg(c, 0), item = arg(c, 2);
            const QVariant empresa = cn.scalar(QStringLiteral("SELECT codigo_empresa FROM korva_mat.nota_entrada"
                                                              " WHERE sequencial_nota_entrada = :1"), {nota});
            qint64 codigo = qint64(numero(arg(c, 18)));
            if (codigo <= 0) codigo = proximoCodigoBem(cn, empresa);
            if (!codigoLivre(cn, empresa, codigo))
                throw Error(QStringLiteral("O Código do Bem %1 já existe na empresa %2!").arg(codigo).arg(empresa.toString()));
            std::vector<QVariant> series;
            {
                auto st = cn.prepare(QStringLiteral("SELECT id_item_entrada_bem FROM korva_mat.item_entrada_bem"
                                                    " WHERE sequencial_item_entrada = :1 ORDER BY id_item_entrada_bem"));
                st->bind(0, item);
                st->execute();
                while (st->next()) series.push_back(st->value(0));
            }
            const int unidades = series.empty() ? std::max(1, int(std::floor(numero(arg(c, 1)) + 1e-9))) : int(series.size());
            for (int i = 0; i < unidades; ++i) {
                if (i > 0) codigo = proximoCodigoBem(cn, empresa);
                const QVariant idBem = cn.scalar(QStringLiteral("SELECT korva_fis.sq_bem.NEXTVAL FROM dual"));
                cn.execute(QStringLiteral(
                    "INSERT INTO korva_fis.bem (id_bem, codigo_bem, codigo_empresa, sequencial_nota_entrada,"
                    " sequencial_item_entrada, descricao, complemento, id_categoria, id_marca_bem, id_modelo_bem,"
                    " valor_aquisicao, valor_base_depreciacao, vida_util, taxa_depreciacao, valor_depreciacao_acumulada,"
                    " codigo_objeto_custo, id_local, responsavel, observacao_local, valor_base_ciap, credita_pis,"
                    " aliquota_pis, credita_cofins, aliquota_cofins, id_agregado, numero_parcela_ciap, valor_original_ciap)"
                    " VALUES (:id, :codigo, :empresa, :nota, :item, :descricao, :complemento, :categoria, :marca, :modelo,"
                    " :valor, :base, :vida, :taxa, :acumulada, :objeto, :local, :responsavel, :observacao, :ciap,"
                    " :cpis, :apis, :ccofins, :acofins, :agregado, :parcelas, :original)"),
                    {idBem, QString::number(codigo), empresa, nota, item, arg(c, 3), arg(c, 4), arg(c, 5), arg(c, 6), arg(c, 7),
                     arg(c, 8), arg(c, 9), arg(c, 10), arg(c, 11), arg(c, 12), vazio(arg(c, 13)) ? QVariant() : arg(c, 13),
                     vazio(arg(c, 14)) ? QVariant() : arg(c, 14), arg(c, 15), arg(c, 17), arg(c, 19), arg(c, 20), arg(c, 21),
                     arg(c, 22), arg(c, 23), vazio(arg(c, 24)) ? QVariant() : arg(c, 24), arg(c, 25), arg(c, 26)});
                if (i < int(series.size()))
                    cn.execute(QStringLiteral("UPDATE korva_mat.item_entrada_bem SET id_bem = :1 WHERE id_item_entrada_bem = :2"),
                               {idBem, series[size_t(i)]});
            }
            return {};
        });
}

// Rule: (item, count, credit, instalment value) the item's CIAP instalments are made
// again: count rows numbered from 1. Each of the first count - 1 takes the instalment
// value (credit / count when it is 0) rounded to four decimals; the last takes what is
// left of the credit, so that the instalments add up to the credit at four decimals. A
// count outside 1..48, or instalment values that leave nothing for the last one, are
// refused.
void registerGerarParcelaCiap(Connection& conn)
{
    conn.registerRoutine(
        RoutineInfo{QStringLiteral("korva_mat.pkg_item_entrada_bem_ciap.gerar_parcela_item_entrada"), {}, false, false},
        [](RoutineCall& c) -> QVariant {
            using platform::text::roundHalfAwayFromZero;
            const QVariant item = arg(c, 0);
            const int parcelas = int(numero(arg(c, 1)));
            const double credito = roundHalfAwayFromZero(numero(arg(c, 2)), 4);
            if (parcelas < 1 || parcelas > 48)
                throw Error(QStringLiteral("O número de parcelas do CIAP deve estar entre 1 e 48!"));
            double valor = numero(arg(c, 3));
            if (valor <= 0) valor = credito / parcelas;
            valor = roundHalfAwayFromZero(valor, 4);
            const double ultima = roundHalfAwayFromZero(credito - valor * (parcelas - 1), 4);
            if (ultima < 0)
                throw Error(QStringLiteral("As parcelas do CIAP ultrapassam o valor do crédito! Por favor verifique o valor da parcela."));
            c.connection.execute(QStringLiteral("DELETE FROM korva_mat.item_entrada_bem_ciap WHERE sequencial_item_entrada = :1"),
                                 {item});
            for (int n = 1; n <= parcelas; ++n)
                c.connection.execute(QStringLiteral(
                    "INSERT INTO korva_mat.item_entrada_bem_ciap (id_item_entrada_bem_ciap, sequencial_item_entrada,"
                    " numero_parcela, valor) VALUES (korva_mat.sq_item_entrada_bem_ciap.NEXTVAL, :1, :2, :3)"),
                    {item, n, n == parcelas ? ultima : valor});
            return {};
        });
}

} // namespace

void registerBemLoteItemEntrada(Connection& conn)
{
    registerQuantidadeConvertidaProduto(conn);
    registerGeraLoteValidade(conn);
    registerGeraItemEntradaBem(conn);
    registerExcluirBem(conn);
    registerIncluirBem(conn);
    registerGerarParcelaCiap(conn);
}

} // namespace bizdb::routines
