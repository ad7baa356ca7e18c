/*
 * Looks up what the registered material implies for an invoice item: its name, unit and fiscal
 * classification, the warehouse it goes to, and the automatic discount on its cost. The three
 * public functions are independent of each other and share one helper that runs a query on the
 * main connection and hands back its first row by column position. Only the first of them writes
 * to the item dataset, and it does not post the row; the other two return their answer to the
 * caller.
 */
#include "invoice_items/DadosMaterialItem.h"

#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"

#include <vector>

namespace db = platform::db;

namespace {

// Empty when the query finds no row, which callers must tell apart from a row holding nulls.
// Further rows are ignored, so a query that can match several needs an ORDER BY to settle which
// one counts.
std::optional<std::vector<QVariant>> linhaDoMaterial(const QString& sql, const std::vector<QVariant>& valores)
{
    auto st = db::mainConnection().prepare(sql);
    // Values are bound from index 0, so the list has to follow the placeholder numbers: the first
    // is for :1, the second for :2.
    for (size_t i = 0; i < valores.size(); ++i)
        st->bind(int(i), valores[i]);
    st->execute();
    if (!st->next())
        return std::nullopt;
    // Callers read this by position, so reordering a select list means renumbering their indexes
    // too.
    std::vector<QVariant> linha;
    for (int c = 0; c < st->columnCount(); ++c)
        linha.push_back(st->value(c));
    return linha;
}

} // namespace

// Reads the invoice from the item's own SEQUENCIAL_NOTA_ENTRADA, so that field must be filled
// before the call. A material that is not found leaves every field of the item as it was,
// including those of a material chosen earlier.
void CompletaDadosMaterial(db::Dataset& item, const QVariant& material, bool boletimNaNota)
{
    const auto campo = [&item](const char* nome) -> db::Field& { return item.fieldByName(QString::fromLatin1(nome)); };
    const auto m = linhaDoMaterial(
        QStringLiteral("SELECT M.NOME, M.CODIGO_UNIDADE_MEDIDA, M.DESTACA_IPI_BASE_CALCULO_ICMS, M.ID_CLASSIFICACAO_FISCAL,"
                       " CF.CODIGO_NCM, KORVA.SO_NUMERO(CF.CODIGO_NCM) NCM,"
                       " CASE WHEN EXISTS (SELECT 1 FROM KORVA_VEN.PRODUTO P JOIN KORVA_VEN.COMPOSICAO C"
                       "   ON C.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO WHERE P.CODIGO_MATERIAL = M.CODIGO_MATERIAL)"
                       "   THEN 1 ELSE 0 END POSSUI_COMPOSICAO,"
                       // the descriptions of the material's product on the invoice's return bulletin
                       " (SELECT MIN(P.DESCRICAO_EXPORTACAO) FROM KORVA_MAT.NOTA_ENTRADA N"
                       "    JOIN KORVA_VEN.BOLETIM_OCORRENCIA_DEV B ON B.ID_BOLETIM_OCORRENCIA_DEV = N.ID_BOLETIM_OCORRENCIA_DEV"
                       "    JOIN KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI"
                       "      ON BI.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV"
                       "    JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = BI.SEQUENCIAL_PRODUTO"
                       "   WHERE N.SEQUENCIAL_NOTA_ENTRADA = :2 AND P.CODIGO_MATERIAL = M.CODIGO_MATERIAL"
                       "     AND EXISTS (SELECT 1 FROM KORVA_VEN.CONTAINER_PRODUTO CP"
                       "                  WHERE CP.NUMERO_PEDIDO = B.NUMERO_PEDIDO"
                       "                    AND CP.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO)) DESC_EXPORTACAO,"
                       " (SELECT MIN(P.DESCRICAO_FATURAMENTO) FROM KORVA_MAT.NOTA_ENTRADA N"
                       "    JOIN KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI"
                       "      ON BI.ID_BOLETIM_OCORRENCIA_DEV = N.ID_BOLETIM_OCORRENCIA_DEV"
                       "    JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = BI.SEQUENCIAL_PRODUTO"
                       "   WHERE N.SEQUENCIAL_NOTA_ENTRADA = :2 AND P.CODIGO_MATERIAL = M.CODIGO_MATERIAL)"
                       "   DESCRICAO_FATURAMENTO"
                       " FROM KORVA_MAT.MATERIAL M"
                       " LEFT JOIN KORVA_FIS.CLASSIFICACAO_FISCAL CF ON CF.ID_CLASSIFICACAO_FISCAL = M.ID_CLASSIFICACAO_FISCAL"
                       " WHERE M.CODIGO_MATERIAL = :1"),
        {material, campo("SEQUENCIAL_NOTA_ENTRADA").value()});
    if (!m)
        return;
    const auto& r = *m;
    const auto preenchido = [](const QVariant& v) { return !v.isNull() && !v.toString().trimmed().isEmpty(); };
    // With the bulletin flag on, the export description wins, then the billing one, then the
    // material's name; a null or blank text counts as missing. An export description of "  " and a
    // billing one of "Mesa" give "Mesa". The export one also requires the product to be in a
    // container of the bulletin's order.
    campo("NOME_MATERIAL").setValue(boletimNaNota && preenchido(r[7])   ? r[7]
                                    : boletimNaNota && preenchido(r[8]) ? r[8]
                                                                        : r[0]);
    campo("UNIDADE_ENTRADA").setValue(r[1]);
    campo("DESC_UNIDADE_ENTRADA")
        .setValue(BuscaValor(QStringLiteral("KORVA_MAT.UNIDADE_MEDIDA"), QStringLiteral("DESCRICAO"),
                             QStringLiteral("CODIGO_UNIDADE_MEDIDA"), QString(), r[1].toString()));
    campo("DESTACA_IPI_BASE_CALCULO_ICMS").setValue(r[2]);
    campo("ID_CLASSIFICACAO_FISCAL").setValue(r[3]);
    campo("CODIGO_NCM").setValue(r[4]);
    campo("NCM").setValue(r[5]);
    campo("POSSUI_COMPOSICAO").setValue(r[6]);
    // The format belongs to the field and changes only the display: a material with a composition
    // shows its boxes with two decimals, the others as whole numbers.
    campo("QUANTIDADE_CAIXA").displayFormat = r[6].toInt() != 0 ? QStringLiteral(",0.00") : QStringLiteral(",0");
}

// The material's own warehouse is taken first, provided it belongs to the company given.
AlmoxarifadoItem AlmoxarifadoDoItem(const QVariant& material, const QVariant& empresa)
{
    AlmoxarifadoItem r;
    const auto alm = linhaDoMaterial(
        QStringLiteral("SELECT NVL(M.CODIGO_ALMOXARIFADO, -1) CODIGO_ALMOXARIFADO FROM KORVA_MAT.MATERIAL M"
                       " JOIN KORVA_MAT.V_ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO"
                       " WHERE M.CODIGO_MATERIAL = :1 AND A.CODIGO_EMPRESA = :2"),
        {material, empresa});
    if (alm) {
        if ((*alm)[0].toDouble() != -1)
            r.codigo = (*alm)[0];
        return r;
    }
    // Otherwise the lowest warehouse code with active stock of the material, in this company or in
    // none. Failing that, the material's own warehouse is used even though the first query did not
    // match it to the company; falta is set only when that is null too.
    r.codigo = db::mainConnection().scalar(
        QStringLiteral("SELECT NVL((SELECT MIN(E.CODIGO_ALMOXARIFADO) FROM KORVA_MAT.ESTOQUE E"
                       "   JOIN KORVA_MAT.V_ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO"
                       "  WHERE E.CODIGO_MATERIAL = :1 AND E.ATIVO = '1'"
                       "    AND (A.CODIGO_EMPRESA = :2 OR A.CODIGO_EMPRESA IS NULL)),"
                       " (SELECT M.CODIGO_ALMOXARIFADO FROM KORVA_MAT.MATERIAL M WHERE M.CODIGO_MATERIAL = :1))"
                       " FROM DUAL"),
        {material, empresa});
    r.falta = db::isNull(r.codigo);
    return r;
}

// No value means no automatic discount applies: no product in the material's own unit, no
// parameters for the company, or the option off. That differs from a returned 0. With several
// products, the lowest SEQUENCIAL_PRODUTO decides.
std::optional<QVariant> DescontoAutomaticoCusto(const QVariant& material, const QVariant& empresa)
{
    const auto desc = linhaDoMaterial(
        QStringLiteral("SELECT P.SUBSTITUICAO_PIS_COFINS, PM.DESCONTO_AUTOMATICO_CUSTO, PM.PERCENTUAL_DESCONTO_CUSTO"
                       " FROM KORVA_VEN.PRODUTO P"
                       " JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"
                       "  AND M.CODIGO_UNIDADE_MEDIDA = P.CODIGO_UNIDADE_MEDIDA"
                       " CROSS JOIN KORVA_MAT.PARAMETRO_MATERIAIS PM"
                       " WHERE P.CODIGO_MATERIAL = :1 AND PM.CODIGO_EMPRESA = :2"
                       " ORDER BY P.SEQUENCIAL_PRODUTO"),
        {material, empresa});
    if (!desc || (*desc)[1].toInt() != 1)
        return std::nullopt;
    // With a percentage of 5, a product under PIS/COFINS substitution gives 0 and another gives 5.
    return (*desc)[0].toInt() != 0 ? QVariant(0) : (*desc)[2];
}
