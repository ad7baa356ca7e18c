/*
 * Works out the tax treatment of one item row at a time and writes the bases and values it
 * computes back into that row. tributos sets m_baseCalculada first, then runs ipi, icms and
 * pisCofins, which fall back on it, and posts the row once at the end. The situation answers, the
 * prepared queries and m_geraCustoMedio live as long as the object and are not reset between rows,
 * so one object belongs to one save.
 */
#include "xml_import/TributacaoItemEntrada.h"

#include "xml_import/DeParaV3Comum.h"

#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

using namespace platform;

namespace xml_import {

namespace {

// A company's code as the situation tables key it: zeros in front up to three characters.
QString codigoSituacaoGravada(const QString& codigo)
{
    // "5" becomes "005" and an empty code becomes "000"; a code of three or more characters stays
    // as it is.
    return codigo.size() >= 3 ? codigo : codigo.rightJustified(3, u'0');
}

} // namespace

TributacaoItemEntrada::TributacaoItemEntrada(Regras regras) : m_regras(regras) {}

// Defined here because the header only forward-declares the classes its unique_ptr members hold.
TributacaoItemEntrada::~TributacaoItemEntrada() = default;

CamposDoConjunto& TributacaoItemEntrada::campos(db::Dataset& linha)
{
    // The column cache belongs to a dataset, not to a row, so moving to the next row keeps it.
    // Passing another dataset rebuilds it and ends references returned earlier.
    if (!m_campos || &m_campos->conjunto() != &linha)
        m_campos = std::make_unique<CamposDoConjunto>(linha);
    return *m_campos;
}

// With a value of 100.00, a discount of 10.00, expenses of 5.00 and freight of 2.50, the computed
// base is 97.50.
TributosGravados TributacaoItemEntrada::tributos(db::Dataset& linha)
{
    CamposDoConjunto& c = campos(linha);
    TributosGravados t;
    // The base computed from the item's parts, each rounded to the cent first.
    m_baseCalculada = cents(c.num("ProdutoValor")) - cents(c.num("DescontoItem")) + cents(c.num("DespesasAcessorias"))
                      + cents(c.num("ValorFrete"));
    ipi(linha, t);
    icms(linha, t);
    pisCofins(linha, t);
    if (m_regras.basesVaziasPeloValor) {
        // A base nothing gave is the item's value less its discount.
        const double liquido = c.num("ProdutoValor") - c.num("DescontoItem");
        // Unlike the computed base, this one leaves out expenses and freight (90.00 instead of
        // 97.50) and is not written to the row. It also reaches the bases without an earlier
        // fallback: the substitution base, and the IPI base when IPI is not credited.
        for (double* base : {&t.basePis, &t.baseCofins, &t.baseIcms, &t.baseIcmsSt, &t.baseIpi})
            if (*base == 0)
                *base = liquido;
    }
    // The row is open here if a tax wrote to it or if it arrived in edit mode.
    if (linha.isEditing())
        linha.post();
    return t;
}

void TributacaoItemEntrada::escreve(db::Dataset& linha, const char* coluna, double v)
{
    // The first write opens the row; later writes join the same edit, which tributos posts.
    if (!linha.isEditing())
        linha.edit();
    campos(linha)(coluna).setAsFloat(v);
}

void TributacaoItemEntrada::ipi(db::Dataset& linha, TributosGravados& t)
{
    CamposDoConjunto& c = campos(linha);
    const Situacao s = situacao(m_situacoesIpi,
                                QStringLiteral("SELECT CODIGO_TIPO_TRIBUTACAO FROM KORVA_FIS.SITUACAO_TRIBUTARIA_IPI"
                                               " WHERE CODIGO_SITUACAO_IPI = :CODIGO"),
                                codigoSituacaoGravada(c.txt("IpiPara")));
    // Taken before the value may be recalculated below, while valorIpiNfe is read after it.
    t.valorIpi = c.num("ValorIPI");
    if (!s.existe || s.tipo == 1) {
        t.creditaIpi = 1;
        t.aliquotaIpiNfe = c.num("AliquotaIPI");
        if (m_regras.cte && m_regras.baseCteDoDocumento) {
            t.baseIpi = m_regras.totalDocumento;
        } else {
            t.baseIpi = c.num("BaseCalculoIPI");
            if (t.baseIpi == 0) {
                t.baseIpi = m_baseCalculada;
                escreve(linha, "BaseCalculoIPI", t.baseIpi);
            }
        }
        m_geraCustoMedio = true;
    }
    // A rate of 10 on a base of 200 writes 20. Without a credit the rate is still 0, so the
    // document's value stays.
    if (t.aliquotaIpiNfe > 0 && m_regras.valoresNfeCalculados)
        escreve(linha, "ValorIPI", t.aliquotaIpiNfe * t.baseIpi / 100);
    t.valorIpiNfe = c.num("ValorIPI");
}

void TributacaoItemEntrada::icms(db::Dataset& linha, TributosGravados& t)
{
    CamposDoConjunto& c = campos(linha);
    const Situacao s = situacao(m_situacoesIcms,
                                QStringLiteral("SELECT CODIGO_TIPO_TRIBUTACAO, SUBSTITUICAO_TRIBUTARIA FROM KORVA_FIS.SITUACAO_TRIBUTARIA"
                                               " WHERE CODIGO_SITUACAO_TRIBUTARIA = :CODIGO"),
                                codigoSituacaoGravada(c.txt("IcmsPara")));
    if (!s.existe || s.tipo == 1) {
        t.icms = c.num("AliquotaIcms");
        t.valorIcmsNfe = c.num("ValorIcms");
        t.creditaIcms = 1;
        m_geraCustoMedio = true;
    }
    // An unknown code credits ICMS above but not the substitution tax, which needs a row that says
    // so.
    if (s.existe && s.outro == 1) {
        t.creditaIcmsSt = 1;
        m_geraCustoMedio = true;
    }
    const bool baseDoDocumento = m_regras.cte && m_regras.baseCteDoDocumento;
    t.baseIcms = baseDoDocumento ? m_regras.totalDocumento : c.num("BaseCalculoIcms");
    // A CT-e based on the document's total keeps that total even when it is 0.
    if (!baseDoDocumento && t.baseIcms == 0) {
        t.baseIcms = m_baseCalculada;
        escreve(linha, "BaseCalculoIcms", t.baseIcms);
    }
    t.baseIcmsSt = c.num("BaseCalculoIcmsST");
}

// PIS and COFINS, each by its own situation code (COFINS's when PIS has none).
void TributacaoItemEntrada::pisCofins(db::Dataset& linha, TributosGravados& t)
{
    CamposDoConjunto& c = campos(linha);
    t.cofins = c.txt("CofinsPara");
    t.pis = c.txt("PisPara").isEmpty() ? t.cofins : c.txt("PisPara");
    // These codes are looked up unpadded, unlike those of IPI and ICMS. A known code credits when
    // its type is 1 and it is not taxed at rate zero.
    const auto credito = [this](const QString& codigo) {
        const Situacao sp = situacao(m_situacoesPisCofins,
                                     QStringLiteral("SELECT CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO"
                                                    " FROM KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS WHERE CODIGO_SITUACAO_PIS_COFINS = :CODIGO"),
                                     codigo);
        return !sp.existe || (sp.tipo == 1 && sp.outro != 1);
    };
    t.creditaPis = credito(t.pis);
    t.creditaCofins = credito(t.cofins);
    t.aliquotaPis = t.creditaPis ? c.num("AliquotaPis") : 0;
    t.aliquotaCofins = t.creditaCofins ? c.num("AliquotaCofins") : 0;
    if (t.creditaPis || t.creditaCofins)
        m_geraCustoMedio = true;
    t.basePis = c.num("BaseCalculoPIS");
    t.baseCofins = c.num("BaseCalculoCofins");
    if (m_regras.basesPisCofinsPeloPis) {
        // The PIS base decides for both taxes, whatever the document.
        if (t.basePis == 0) {
            // A COFINS base the row already had is replaced as well.
            t.basePis = t.baseCofins = m_baseCalculada;
            escreve(linha, "BaseCalculoPIS", t.basePis);
            escreve(linha, "BaseCalculoCofins", t.baseCofins);
        }
    } else if (!m_regras.cte) {
        // Here each base falls back alone: PIS 0 with COFINS 80 fills PIS and keeps the 80.
        if (t.basePis == 0) {
            t.basePis = m_baseCalculada;
            escreve(linha, "BaseCalculoPIS", t.basePis);
        }
        if (t.baseCofins == 0) {
            t.baseCofins = m_baseCalculada;
            escreve(linha, "BaseCalculoCofins", t.baseCofins);
        }
    }
    t.valorPisNfe = t.creditaPis ? c.num("ValorPIS") : 0;
    t.valorCofinsNfe = t.creditaCofins ? c.num("ValorCofins") : 0;
    if (!m_regras.valoresNfeCalculados)
        return;   // the document's values, as the pass left them
    // A rate of 1.65 on a base of 1000 gives 16.5; the rate is 0 when the tax is not credited,
    // which skips this.
    if (t.aliquotaPis > 0) {
        t.valorPisNfe = t.aliquotaPis * t.basePis / 100;
        escreve(linha, "ValorPIS", t.valorPisNfe);
    }
    if (t.aliquotaCofins > 0) {
        t.valorCofinsNfe = t.aliquotaCofins * t.baseCofins / 100;
        escreve(linha, "ValorCofins", t.valorCofinsNfe);
    }
}

TributacaoItemEntrada::Situacao TributacaoItemEntrada::situacao(std::map<QString, Situacao>& lidas, const QString& sql,
                                                                const QString& codigo)
{
    if (auto it = lidas.find(codigo); it != lidas.end())
        return it->second;
    // Each statement prepared once for the save.
    std::unique_ptr<db::Query>& q = m_consultas[sql];
    if (!q)
        q = std::make_unique<db::Query>(sql);
    // The query may still be open from the previous code.
    q->close();
    q->paramByName(QStringLiteral("CODIGO")).setAsString(codigo);
    q->open();
    Situacao r;
    if (!q->isEmpty()) {
        r.existe = true;
        r.tipo = q->field(0).asInteger();
        r.outro = q->fieldCount() > 1 ? q->field(1).asInteger() : 0;
    }
    // Unknown codes are remembered too, so they are not queried again.
    return lidas[codigo] = r;
}

} // namespace xml_import
