/*
 * Translates a supplier's tax and operation codes into the company's, each through a mapping table
 * filtered by one entry category fixed at construction. The single-code lookups share mapeado,
 * which builds the statement and reads its first row, while the PIS/COFINS lookup with rates has a
 * joined statement of its own. All of them go through respostasDaPassagem, so the statement text
 * and the bound values together identify an answer.
 */
#include "xml_import/MapeamentoCategoria.h"

#include "xml_import/RespostasDaPassagem.h"

#include <algorithm>

namespace xml_import {

namespace {

// Keeps two cases apart: no row stays nullopt, while a row whose target code is null becomes an
// empty string.
std::optional<QString> texto(const std::optional<QVariant>& v)
{
    return v ? std::optional<QString>(v->toString()) : std::nullopt;
}

} // namespace

QString codigoSemMenosUm(QString codigo)
{
    return codigo.remove(QStringLiteral("-1"));
}

QString codigoIpiDaTabela(QString codigo)
{
    // The dot goes before the padding, so "5.0" becomes "50" and then "050". A code already longer
    // than three characters is not cut.
    codigo.remove(QLatin1Char('.'));
    return codigo.size() >= 3 ? codigo : codigo.rightJustified(3, QLatin1Char('0'));
}

MapeamentoCategoria::MapeamentoCategoria(QVariant categoria, Variante variante)
    : m_categoria(std::move(categoria)), m_variante(variante)
{
}

std::optional<QVariant> MapeamentoCategoria::mapeado(const char* tabela, const char* de, const char* para, const QString& codigo) const
{
    // The table and column names are pasted into the text, so they must be constants of this
    // class; only the supplier's code and the category are bound.
    const auto linha = primeiraLinha(respostasDaPassagem(),
                                     QStringLiteral("SELECT %3 FROM korva_mat.%1 WHERE %2 = :1 AND sequencial_categoria_entrada = :2")
                                         .arg(QString::fromLatin1(tabela), QString::fromLatin1(de), QString::fromLatin1(para)),
                                     {codigo, m_categoria});
    if (!linha)
        return std::nullopt;
    // Rows are keyed by upper-case column names, hence toUpper on the lower-case name the callers
    // pass.
    return linha->value(QString::fromLatin1(para).toUpper());
}

std::optional<QVariant> MapeamentoCategoria::cfop(const QString& cfop) const
{
    if (m_variante.cfopSoNumeros) {
        // Digits only (as ^\d+$ matches: a newline may end them).
        const QStringView v = cfop.endsWith(u'\n') ? QStringView(cfop).chopped(1) : QStringView(cfop);
        // The empty test is needed because all_of is true for an empty range. The comparison with
        // '0' to '9' also turns away digits of other scripts, which QChar::isDigit would accept.
        if (v.isEmpty() || !std::all_of(v.begin(), v.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return std::nullopt;
    }
    return mapeado("depara_natureza_operacao", "codigo_natureza_operacao_de", "codigo_natureza_operacao_para", cfop);
}

std::optional<QString> MapeamentoCategoria::icms(const QString& cst) const
{
    return texto(mapeado("depara_situacao_tributaria", "codigo_st_de", "codigo_st_para", cst));
}

std::optional<QString> MapeamentoCategoria::ipi(const QString& cst) const
{
    return texto(mapeado("depara_situacao_tributaria_ipi", "codigo_situacao_ipi_de", "codigo_situacao_ipi_para", codigoIpiDaTabela(cst)));
}

std::optional<QString> MapeamentoCategoria::pisCofins(const QString& cst) const
{
    return texto(mapeado("depara_st_pis_cofins", "codigo_st_pis_cofins_de", "codigo_st_pis_cofins_para", cst));
}

std::optional<MapeamentoCategoria::PisCofinsComAliquotas> MapeamentoCategoria::pisCofinsComAliquotas(const QString& cst,
                                                                                                     double empresa) const
{
    const auto linha = primeiraLinha(
        respostasDaPassagem(),
        QStringLiteral("SELECT d.codigo_st_pis_cofins_para,"
                       "       CASE WHEN NVL(e.incidencia_trib_pis_cofins, 1) = 1 THEN s.aliq_pis_nao_cumulativo"
                       "            ELSE s.aliq_pis_cumulativo END aliq_pis_default,"
                       "       CASE WHEN NVL(e.incidencia_trib_pis_cofins, 1) = 1 THEN s.aliq_cofins_nao_cumulativo"
                       "            ELSE s.aliq_cofins_cumulativo END aliq_cofins_default"
                       "  FROM korva_mat.depara_st_pis_cofins d"
                       "  JOIN korva_fis.empresa e ON e.codigo_empresa = :1"
                       "  LEFT JOIN korva_fis.situacao_tributaria_pis_cofins s ON s.codigo_situacao_pis_cofins = d.codigo_st_pis_cofins_para"
                       " WHERE d.codigo_st_pis_cofins_de = :2 AND d.sequencial_categoria_entrada = :3"),
        {empresa, cst, m_categoria});
    if (!linha)
        return std::nullopt;
    return PisCofinsComAliquotas{linha->value(QStringLiteral("CODIGO_ST_PIS_COFINS_PARA")).toString(),
                                 linha->value(QStringLiteral("ALIQ_PIS_DEFAULT")).toDouble(),
                                 linha->value(QStringLiteral("ALIQ_COFINS_DEFAULT")).toDouble()};
}

} // namespace xml_import
