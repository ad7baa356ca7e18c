/*
 * Recomputes an item's IPI, PIS/COFINS and ISS figures in a fixed order, because later steps read
 * back from the row what earlier ones wrote. The flags choose which figures may be overwritten,
 * and the taxation types choose between computing a tax and zeroing it.
 */
#include "invoice_items/BasesImpostosItem.h"

#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/text/Rounding.h"

namespace {

// Ties go to the even cent: 0.125 gives 0.12 and 0.375 gives 0.38.
double centavoBases(double v) { return platform::text::roundHalfEvenBinary(v, 2); }

double numeroBases(const platform::db::Dataset& item, const char* campo)
{
    const platform::db::Field* f = item.findField(QString::fromLatin1(campo));
    return f && !f->isNull() ? f->asFloat() : 0;
}

void poeBases(platform::db::Dataset& item, const char* campo, double valor)
{
    platform::db::Field* f = item.findField(QString::fromLatin1(campo));
    if (!f || (f->isNull() && valor == 0) || (!f->isNull() && f->asFloat() == valor))
        return;
    f->setAsFloat(valor);
}

} // namespace

void AplicaBasesImpostosItem(platform::db::Dataset& item, const TributacaoSituacoesItem& s, const AtualizaSituacao& f,
                             const ParcelasNotaItem& p, const ExcecaoBasePisCofins& excecao)
{
    const auto num = [&item](const char* c) { return numeroBases(item, c); };
    const auto poe = [&item](const char* c, double v) { poeBases(item, c, v); };
    const double E = p.despesas;
    const double D = p.desconto;
    // Only IPI and ISS use Dc; PIS/COFINS subtract the discount regardless. With goods 1000,
    // expenses 50, discount 100, freight 30 and the discount ignored, the IPI base is 1080 and the
    // PIS base 980.
    const double Dc = p.ignoraDesconto ? 0 : D;
    const double G = num("VALOR_MERCADORIA"), F = num("VALOR_FRETE");
    if (s.ipiTipo == 1) {
        if (f.atualiza_base_ipi)
            poe("BASE_CALCULO_IPI", centavoBases(G + E - Dc + F));
        // The base comes from the row, so with its flag off the stored base is used.
        if (f.atualiza_valor_ipi)
            poe("VALOR_IPI_NFE", centavoBases(num("BASE_CALCULO_IPI") * num("IPI") / 100));
    } else {
        // The rate is zeroed whatever the flags say, and the base below also takes in VALOR_IPI.
        poe("IPI", 0);
        if (f.atualiza_base_ipi)
            poe("BASE_CALCULO_IPI", centavoBases(G + E - Dc + num("VALOR_IPI") + F));
        if (f.atualiza_valor_ipi)
            poe("VALOR_IPI_NFE", 0);
    }
    if (f.atualiza_base_pis_cofins && !p.notaComplemento) {
        poe("BASE_CALCULO_PIS", centavoBases(G + E - D + F));
        poe("BASE_CALCULO_COFINS", centavoBases(G + E - D + F));
    }
    // This runs before the PIS/COFINS values, so bases the callback writes to the row feed them.
    if (num("VALOR_ICMS_DESTACADO_NFE") > 0 && excecao)
        excecao(G, E, D, F);
    if (s.pisTipo == 1 || s.pisTipo == 3) {
        if (f.atualiza_valor_pis)
            poe("VALOR_PIS_NFE", centavoBases(num("BASE_CALCULO_PIS") * num("ALIQUOTA_PERCENTUAL_PIS") / 100));
        if (f.atualiza_valor_cofins) {
            // With an NF-e ICMS the COFINS base stays as it is, since copying the PIS base would
            // overwrite one set by the exception.
            if (num("VALOR_ICMS_DESTACADO_NFE") == 0)
                poe("BASE_CALCULO_COFINS", num("BASE_CALCULO_PIS"));
            poe("VALOR_COFINS_NFE", centavoBases(num("BASE_CALCULO_COFINS") * num("ALIQUOTA_PERCENTUAL_COFINS") / 100));
        }
    } else {
        for (const char* c : {"ALIQUOTA_PERCENTUAL_PIS", "VALOR_PIS_NFE", "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_COFINS_NFE"})
            poe(c, 0);
    }
    // Freight stays out of this base: the figures above give 1050.
    if (f.atualiza_base_iss)
        poe("BASE_CALCULO_ISS", centavoBases(G + E - Dc));
    if (f.atualiza_valor_iss)
        poe("VALOR_ISS", centavoBases(num("BASE_CALCULO_ISS") * num("ALIQUOTA_ISS") / 100));
}
