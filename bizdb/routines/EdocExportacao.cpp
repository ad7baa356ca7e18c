// The functions the NF-e text-layout export reads inside its queries: the access key, the
// IBGE state code, the registration as the NF-e writes it, the nature-of-operation texts,
// the ICMS totals of an outgoing invoice and the nature an incoming invoice is returned under.
#include "bizdb/routines/Routines.h"

#include "bizdb/demo/Demo.h"

#include "platform/db/Errors.h"

#include <QDateTime>
#include <QHash>

namespace bizdb::routines {

using platform::db::Connection;
using platform::db::RoutineCall;
using platform::db::RoutineInfo;

namespace {

QVariant valorDe(RoutineCall& c, const QString& sql, const std::vector<QVariant>& valores)
{
    auto st = c.connection.prepare(sql);
    for (size_t i = 0; i < valores.size(); ++i)
        st->bind(int(i), valores[i]);
    st->execute();
    return st->next() ? st->value(0) : QVariant();
}

QString digitos(const QString& s)
{
    QString d;
    for (const QChar ch : s)
        if (ch.isDigit())
            d += ch;
    return d;
}

int codigoUf(const QString& uf)
{
    static const QHash<QString, int> codigos = {
        {"RO", 11}, {"AC", 12}, {"AM", 13}, {"RR", 14}, {"PA", 15}, {"AP", 16}, {"TO", 17}, {"MA", 21}, {"PI", 22},
        {"CE", 23}, {"RN", 24}, {"PB", 25}, {"PE", 26}, {"AL", 27}, {"SE", 28}, {"BA", 29}, {"MG", 31}, {"ES", 32},
        {"RJ", 33}, {"SP", 35}, {"PR", 41}, {"SC", 42}, {"RS", 43}, {"MS", 50}, {"MT", 51}, {"GO", 52}, {"DF", 53}};
    return codigos.value(uf.trimmed().toUpper(), 0);
}

RoutineInfo funcao(const char* nome)
{
    return RoutineInfo{QString::fromLatin1(nome), {}, true, false};
}

} // namespace

void registerEdocExportacao(Connection& conn)
{
    // Rule: the IBGE code of a state abbreviation (MS 50, SP 35, ...); NULL for anything else.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva.codigo_uf_ibge"), {}, true, true}, [](RoutineCall& c) -> QVariant {
        const int codigo = codigoUf(arg(c, 0).toString());
        return codigo == 0 ? QVariant() : QVariant(codigo);
    });

    // Rule: the registration as the NF-e writes it: "ISENTO" when empty or written so,
    // else its digits (a producer's registration, person type 'P', keeps its letters).
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva.completar_ie"), {}, true, true}, [](RoutineCall& c) -> QVariant {
        const QString ie = arg(c, 0).toString().trimmed();
        if (ie.isEmpty() || ie.toUpper().startsWith(QStringLiteral("ISENT")))
            return QStringLiteral("ISENTO");
        if (arg(c, 2).toString().trimmed().toUpper() == QStringLiteral("P"))
            return ie.toUpper().remove(u'.').remove(u'-').remove(u'/');
        const QString d = digitos(ie);
        return d.isEmpty() ? QVariant(QStringLiteral("ISENTO")) : QVariant(d);
    });

    // Rule: the 44-digit access key of an invoice the company issues, kind 'S' outgoing
    // (korva_mat.nota_saida), 'E' or 'EG' incoming (korva_mat.nota_entrada): state of the
    // company, year and month of issue, company CNPJ, model 55, series (3), number (9),
    // emission form 1, the sequence number as the numeric code (8) and the check digit.
    // A stored key of an incoming invoice is returned as it is.
    conn.registerRoutine(funcao("korva_mat.chave_acesso_nfe"), [](RoutineCall& c) -> QVariant {
        const QString tipo = arg(c, 1).toString().trimmed().toUpper();
        const bool saida = tipo == QStringLiteral("S");
        const QString sql = saida
            ? QStringLiteral("SELECT E.UF, N.DATA_EMISSAO, E.CGC, N.SERIE, N.NOTA_SAIDA, NULL FROM korva_mat.nota_saida N"
                             " JOIN korva_fis.empresa E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA WHERE N.SEQUENCIAL_NOTA_SAIDA = :1")
            : QStringLiteral("SELECT E.UF, N.DATA_EMISSAO, E.CGC, N.SERIE, N.NOTA_ENTRADA, N.CHAVE_ACESSO_NFE FROM korva_mat.nota_entrada N"
                             " JOIN korva_fis.empresa E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA WHERE N.SEQUENCIAL_NOTA_ENTRADA = :1");
        auto st = c.connection.prepare(sql);
        st->bind(0, arg(c, 0));
        st->execute();
        if (!st->next())
            return {};
        const QString guardada = st->asString(5).trimmed();
        if (guardada.size() == 44)
            return guardada;
        const QDateTime emissao = st->value(1).toDateTime();
        QString serie = digitos(st->asString(3));
        if (serie.isEmpty())
            serie = QStringLiteral("1");
        const QString chave43 = QString::number(codigoUf(st->asString(0))).rightJustified(2, u'0')
            + (emissao.isValid() ? emissao.toString(QStringLiteral("yyMM")) : QStringLiteral("0000"))
            + digitos(st->asString(2)).rightJustified(14, u'0').right(14) + QStringLiteral("55")
            + serie.rightJustified(3, u'0').right(3) + QString::number(st->asInt64(4)).rightJustified(9, u'0').right(9)
            + QStringLiteral("1") + QString::number(arg(c, 0).toLongLong()).rightJustified(8, u'0').right(8);
        return demo::completaChaveAcesso(chave43);
    });

    // Rule: the nature-of-operation text of an outgoing invoice: the distinct natures of its
    // products (else of the invoice), in code order, joined by " / ".
    conn.registerRoutine(funcao("korva_ven.concatena_cfop_saida"), [](RoutineCall& c) -> QVariant {
        return valorDe(c, QStringLiteral(
            "SELECT LISTAGG(DESCRICAO, ' / ') WITHIN GROUP (ORDER BY CODIGO_NATUREZA_OPERACAO) FROM ("
            " SELECT DISTINCT O.CODIGO_NATUREZA_OPERACAO, O.DESCRICAO FROM korva_mat.natureza_operacao O"
            "  WHERE O.CODIGO_NATUREZA_OPERACAO IN (SELECT I.CODIGO_NATUREZA_OPERACAO FROM korva_ven.item_saida_produto I WHERE I.SEQUENCIAL_NOTA_SAIDA = :1"
            "                                        UNION SELECT N.CODIGO_NATUREZA_OPERACAO FROM korva_mat.nota_saida N WHERE N.SEQUENCIAL_NOTA_SAIDA = :1"
            "                                         AND NOT EXISTS (SELECT 1 FROM korva_ven.item_saida_produto J WHERE J.SEQUENCIAL_NOTA_SAIDA = :1)))"),
            {arg(c, 0)});
    });

    // Rule: the operation code of an outgoing invoice: the four digits of its nature's CFOP;
    // NULL without a nature.
    conn.registerRoutine(funcao("korva_ven.codigo_natureza"), [](RoutineCall& c) -> QVariant {
        return valorDe(c, QStringLiteral("SELECT SUBSTR(KORVA.SO_NUMERO(O.CFOP), 1, 4) FROM korva_mat.nota_saida N"
                                         " JOIN korva_mat.natureza_operacao O ON O.CODIGO_NATUREZA_OPERACAO = N.CODIGO_NATUREZA_OPERACAO"
                                         " WHERE N.SEQUENCIAL_NOTA_SAIDA = :1"), {arg(c, 0)});
    });

    // Rule: the same for an incoming invoice, over its items.
    conn.registerRoutine(funcao("korva_mat.concatena_cfop_entrada"), [](RoutineCall& c) -> QVariant {
        return valorDe(c, QStringLiteral(
            "SELECT LISTAGG(DESCRICAO, ' / ') WITHIN GROUP (ORDER BY CODIGO_NATUREZA_OPERACAO) FROM ("
            " SELECT DISTINCT O.CODIGO_NATUREZA_OPERACAO, O.DESCRICAO FROM korva_mat.natureza_operacao O"
            "  WHERE O.CODIGO_NATUREZA_OPERACAO IN (SELECT I.CODIGO_NATUREZA_OPERACAO FROM korva_mat.item_entrada I WHERE I.SEQUENCIAL_NOTA_ENTRADA = :1))"),
            {arg(c, 0)});
    });

    // Rule: the nature of operation an incoming invoice is returned under: the highest
    // nature of its tax lines, else of its items; NULL without either. The cattle
    // parameters key the purchase's ICMS group by it.
    conn.registerRoutine(funcao("korva_mat.natureza_devolucao"), [](RoutineCall& c) -> QVariant {
        return valorDe(c, QStringLiteral(
            "SELECT NVL((SELECT MAX(T.CODIGO_NATUREZA_OPERACAO) FROM korva_mat.tributacao_entrada T WHERE T.SEQUENCIAL_NOTA_ENTRADA = :1),"
            " (SELECT MAX(I.CODIGO_NATUREZA_OPERACAO) FROM korva_mat.item_entrada I WHERE I.SEQUENCIAL_NOTA_ENTRADA = :1)) FROM DUAL"),
            {arg(c, 0)});
    });

    // Rule: the ICMS totals of an outgoing invoice are the sums of its product lines (base,
    // value); the substitution totals those of its lines with an ST modality (0 without).
    conn.registerRoutine(funcao("korva_fis.base_icms"), [](RoutineCall& c) -> QVariant {
        return valorDe(c, QStringLiteral("SELECT NVL(SUM(BASE_ICMS), 0) FROM korva_ven.item_saida_produto WHERE SEQUENCIAL_NOTA_SAIDA = :1"), {arg(c, 0)});
    });
    conn.registerRoutine(funcao("korva_fis.valor_icms"), [](RoutineCall& c) -> QVariant {
        return valorDe(c, QStringLiteral("SELECT NVL(SUM(VALOR_ICMS), 0) FROM korva_ven.item_saida_produto WHERE SEQUENCIAL_NOTA_SAIDA = :1"), {arg(c, 0)});
    });
    conn.registerRoutine(funcao("korva_fis.base_icms_substituicao"), [](RoutineCall& c) -> QVariant {
        return valorDe(c, QStringLiteral("SELECT NVL(SUM(BASE_ICMS_ST), 0) FROM korva_ven.item_saida_produto WHERE SEQUENCIAL_NOTA_SAIDA = :1"
                                         " AND MODALIDADE_BASE_ICMS_ST IS NOT NULL"), {arg(c, 0)});
    });
    conn.registerRoutine(funcao("korva_fis.valor_icms_substituicao"), [](RoutineCall& c) -> QVariant {
        return valorDe(c, QStringLiteral("SELECT NVL(SUM(VALOR_ICMS_ST), 0) FROM korva_ven.item_saida_produto WHERE SEQUENCIAL_NOTA_SAIDA = :1"
                                         " AND MODALIDADE_BASE_ICMS_ST IS NOT NULL"), {arg(c, 0)});
    });
    // Rule: the ST totals of an incoming invoice: the sums of its items' ST bases and values.
    conn.registerRoutine(funcao("korva_fis.base_icms_substituicao_entr"), [](RoutineCall& c) -> QVariant {
        return valorDe(c, QStringLiteral("SELECT NVL(SUM(BASE_CALCULO_ICMS_ST), 0) FROM korva_mat.item_entrada WHERE SEQUENCIAL_NOTA_ENTRADA = :1"), {arg(c, 0)});
    });
    conn.registerRoutine(funcao("korva_fis.valor_icms_substituicao_entr"), [](RoutineCall& c) -> QVariant {
        return valorDe(c, QStringLiteral("SELECT NVL(SUM(VALOR_ICMS_ST), 0) FROM korva_mat.item_entrada WHERE SEQUENCIAL_NOTA_ENTRADA = :1"), {arg(c, 0)});
    });
}

} // namespace bizdb::routines

namespace bizdb::routines {

void registerItemPedidoLote(Connection& conn)
{
    // Rule: after a box changes item, its reader checks follow it: the order item and the
    // order of korva_ven.consistencia_item_recepcao rows of the box become the box's.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_ven.pkg_item_pedido_lote.atualiza_consist_item_recepcao"),
                                     {platform::db::ParamDirection::In}, false, false},
                         [](RoutineCall& c) -> QVariant {
        c.connection.execute(QStringLiteral(
                                 "UPDATE korva_ven.consistencia_item_recepcao SET"
                                 " sequencial_item_pedido = (SELECT L.sequencial_item_pedido FROM korva_ven.item_pedido_lote L WHERE L.id_item_pedido_lote = :1),"
                                 " sequencial_pedido = (SELECT I.sequencial_pedido FROM korva_ven.item_pedido_lote L JOIN korva_ven.item_pedido I"
                                 "   ON I.sequencial_item_pedido = L.sequencial_item_pedido WHERE L.id_item_pedido_lote = :1)"
                                 " WHERE id_item_pedido_lote = :1"),
                             {arg(c, 0)});
        return {};
    });
    // Rule: an order item from its boxes: the shipped weight is the sum of their weights,
    // the shipped quantity their count, and it is shipped (EXPEDIDO 1) while it has a box.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_ven.pkg_item_pedido_lote.atualiza_item_pedido"),
                                     {platform::db::ParamDirection::In}, false, false},
                         [](RoutineCall& c) -> QVariant {
        c.connection.execute(QStringLiteral(
                                 "UPDATE korva_ven.item_pedido SET"
                                 " quantidade_peso = (SELECT NVL(SUM(L.peso), 0) FROM korva_ven.item_pedido_lote L WHERE L.sequencial_item_pedido = :1),"
                                 " expedido = CASE WHEN EXISTS (SELECT 1 FROM korva_ven.item_pedido_lote L WHERE L.sequencial_item_pedido = :1) THEN 1 ELSE 0 END"
                                 " WHERE sequencial_item_pedido = :1"),
                             {arg(c, 0)});
        return {};
    });
    // Rule: 1 when the material is a virtual composition (korva_mat.material.composicao_virtual).
    conn.registerRoutine(funcao("korva_mat.composicao_virtual"), [](RoutineCall& c) -> QVariant {
        const QVariant v = valorDe(c, QStringLiteral("SELECT NVL(composicao_virtual, 0) FROM korva_mat.material WHERE codigo_material = :1"), {arg(c, 0)});
        return v.isValid() && !v.isNull() ? v : QVariant(0);
    });
}

} // namespace bizdb::routines
