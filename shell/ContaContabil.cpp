/*
 * Finds the ledger account behind a commitment code and decides what a row's cost object should
 * be. LeContaContabil reads the account's settings and, when exactly one cost object is linked,
 * that object too; ObjetoCustoDaConta turns those settings into one of three cases, and
 * AplicaObjetoCusto writes the case to the row.
 */
#include "shell/ContaContabil.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"

namespace contabil {

namespace {

bool codigoEmBranco(const QVariant& v) { return platform::db::isNull(v) || v.toString().trimmed().isEmpty(); }

} // namespace

ContaContabil LeContaContabil(const QVariant& codigoEmpenho, double empresa)
{
    ContaContabil r;
    if (codigoEmBranco(codigoEmpenho))
        return r;
    const QString conta = codigoEmpenho.toString().trimmed();
    // The account may belong to the given company or to one that FILIAL links to it. Only the
    // first row is read, so the ORDER BY makes the company's own account win.
    auto q = platform::db::mainConnection().prepare(QStringLiteral(
        "SELECT C.CODIGO_EMPRESA, NVL(C.POSSUI_CENTRO_CUSTO, 0),"
        " (SELECT COUNT(*) FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO O WHERE O.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
        "   AND O.CONTA = C.CONTA)"
        "  FROM KORVA_GER.EMPENHO E JOIN KORVA_FIS.CONTA_CONTABIL C ON C.CONTA = E.CODIGO_EMPENHO"
        " WHERE E.CODIGO_EMPENHO = :CONTA AND C.CONTA = :CONTA AND (C.CODIGO_EMPRESA = :EMPRESA OR C.CODIGO_EMPRESA IN"
        "   (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA))"
        " ORDER BY DECODE(C.CODIGO_EMPRESA, :EMPRESA, 0, 1)"));
    q->bind(QStringLiteral("CONTA"), conta);
    q->bind(QStringLiteral("EMPRESA"), empresa);
    q->execute();
    if (!q->next())
        return r;
    r.existe = true;
    r.codigo_empresa = q->value(0);
    r.possui_centro_custo = int(q->asDouble(1));
    r.possui_objeto_custo = int(q->asDouble(2));
    q.reset();
    // With no link or several there is no single object to offer, so the code and description stay
    // unset.
    if (r.possui_objeto_custo == 1) {
        auto o = platform::db::mainConnection().prepare(QStringLiteral(
            "SELECT O.CODIGO_OBJETO_CUSTO, OC.DESCRICAO FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO O"
            "  LEFT JOIN KORVA_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO"
            " WHERE O.CODIGO_EMPRESA = :1 AND O.CONTA = :2"));
        // The company of the account found, which can differ from the one asked for.
        o->bind(0, r.codigo_empresa);
        o->bind(1, conta);
        o->execute();
        if (o->next()) {
            r.codigo_objeto_custo = o->value(0);
            r.descricao_objeto_custo = o->asString(1);
        }
    }
    return r;
}

// Cost centre 1 with one object gives Unico, with none or three Escolhido; cost centre 0 gives
// Nenhum even if objects are linked.
ObjetoDaConta ObjetoCustoDaConta(const ContaContabil& conta)
{
    if (conta.possui_centro_custo == 1 && conta.possui_objeto_custo == 1)
        return ObjetoDaConta::Unico;
    if (conta.possui_centro_custo != 0)
        return ObjetoDaConta::Escolhido;
    return ObjetoDaConta::Nenhum;
}

// Escolhido leaves both columns as they are, keeping a choice already in the row; Nenhum empties
// them. Columns the dataset lacks are skipped.
ObjetoDaConta AplicaObjetoCusto(platform::db::Dataset& linha, const ContaContabil& conta)
{
    const ObjetoDaConta o = ObjetoCustoDaConta(conta);
    auto define = [&](const char* nome, const QVariant& v) {
        if (platform::db::Field* f = linha.findField(QString::fromLatin1(nome)))
            f->setValue(v);
    };
    if (o == ObjetoDaConta::Unico) {
        define("CODIGO_OBJETO_CUSTO", conta.codigo_objeto_custo);
        define("DESCRICAO_OBJETO_CUSTO", conta.descricao_objeto_custo);
    } else if (o == ObjetoDaConta::Nenhum) {
        define("CODIGO_OBJETO_CUSTO", QVariant());
        define("DESCRICAO_OBJETO_CUSTO", QVariant());
    }
    return o;
}

} // namespace contabil
