/*
 * Limits which accounting accounts an invoice may use according to the code the database gives for
 * its references. VerificaNotaReferenciada obtains that code and RestricaoContas turns it into an
 * SQL condition, empty when there is no limit. ContaAberta tests a single account against the
 * condition. Callers that add it to their own query supply its values through LigaRestricaoContas
 * on a prepared statement or ParametrosRestricao as a list, so the placeholder names must match in
 * all of them.
 */
#include "incoming_invoice/NotaEntradaContasReferenciadas.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"

namespace nota_entrada {

int VerificaNotaReferenciada(const QVariant& sequencialNota)
{
    // An invoice without a key yet gives 0 without a query, and 0 leads to no restriction.
    if (platform::db::isNull(sequencialNota) || sequencialNota.toString().trimmed().isEmpty())
        return 0;
    return platform::db::mainConnection()
        .scalar(QStringLiteral("SELECT KORVA_MAT.PKG_NOTA_ENTRADA.VERIFICANOTAREFERENCIADA(:1) REFERENCIADA FROM DUAL"),
                {sequencialNota})
        .toInt();
}

// The result starts with AND, so it must follow an existing WHERE condition. conta is pasted in as
// SQL, either a column or a placeholder, and must never be a typed value.
QString RestricaoContas(int referenciada, const QString& conta, bool porMaterial)
{
    // Code 1 allows the accounts found in the cost rows of the invoices related to this one.
    if (referenciada == 1)
        return QStringLiteral(" AND %1 IN (SELECT RC.CODIGO_CONTA_CONTABIL FROM KORVA_MAT.NOTA_ENTRADA_CUSTO RC"
                              " JOIN KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS RD ON RD.NOTA_ENTRADA_RELACIONADA = RC.SEQUENCIAL_NOTA_ENTRADA"
                              " WHERE RD.SEQUENCIAL_NOTA_ENTRADA = :NOTA_REF)")
            .arg(conta);
    // Code 2 allows the CONTA_DESPESA_ESTOQUE of material groups in the invoice's company, for one
    // material or, without porMaterial, for all materials among the invoice's items.
    if (referenciada == 2)
        return QStringLiteral(" AND %1 IN (SELECT RG.CONTA_DESPESA_ESTOQUE FROM KORVA_MAT.GRUPO_CONTA_CONTABIL RG"
                              " JOIN KORVA_MAT.MATERIAL RM ON RM.CODIGO_FAMILIA = RG.CODIGO_FAMILIA AND RM.CODIGO_GRUPO = RG.CODIGO_GRUPO"
                              " JOIN KORVA_MAT.NOTA_ENTRADA RN ON RN.CODIGO_EMPRESA = RG.CODIGO_EMPRESA"
                              " WHERE RN.SEQUENCIAL_NOTA_ENTRADA = :NOTA_REF AND %2)")
            .arg(conta, porMaterial ? QStringLiteral("RM.CODIGO_MATERIAL = :MATERIAL_REF")
                                    : QStringLiteral("RM.CODIGO_MATERIAL IN (SELECT RI.CODIGO_MATERIAL FROM"
                                                     " KORVA_MAT.ITEM_ENTRADA RI WHERE RI.SEQUENCIAL_NOTA_ENTRADA = :NOTA_REF)"));
    return {};
}

bool ContaAberta(int referenciada, const QString& conta, const QVariant& nota, const QVariant& material)
{
    const QString restricao = RestricaoContas(referenciada, QStringLiteral(":CONTA"), !platform::db::isNull(material));
    if (restricao.isEmpty())
        return true;
    // DUAL has one row, so the count is 1 when the account is in the allowed list and 0 when it is
    // not.
    auto st = platform::db::mainConnection().prepare(QStringLiteral("SELECT COUNT(*) FROM DUAL WHERE 1 = 1") + restricao);
    st->bind(QStringLiteral("CONTA"), conta.trimmed());
    LigaRestricaoContas(*st, nota, material);
    st->execute();
    return st->next() && st->asInt64(0) > 0;
}

void LigaRestricaoContas(platform::db::Statement& st, const QVariant& nota, const QVariant& material)
{
    // Each value is bound only if the statement names it: under code 1 a material may be given,
    // but the SQL has no MATERIAL_REF to receive it.
    if (st.parameterIndex(QStringLiteral("NOTA_REF")) >= 0)
        st.bind(QStringLiteral("NOTA_REF"), nota);
    if (st.parameterIndex(QStringLiteral("MATERIAL_REF")) >= 0)
        st.bind(QStringLiteral("MATERIAL_REF"), material);
}

std::vector<std::pair<QString, QVariant>> ParametrosRestricao(const QString& sql, const QVariant& nota,
                                                              const QVariant& material)
{
    std::vector<std::pair<QString, QVariant>> r;
    // A name is listed once even where the SQL repeats it, as code 2 without a material does with
    // NOTA_REF.
    if (sql.contains(QLatin1String(":NOTA_REF")))
        r.emplace_back(QStringLiteral("NOTA_REF"), nota);
    if (sql.contains(QLatin1String(":MATERIAL_REF")))
        r.emplace_back(QStringLiteral("MATERIAL_REF"), material);
    return r;
}

} // namespace nota_entrada
