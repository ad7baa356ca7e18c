#pragma once
// What the mapping windows read of a processed NF-e, whatever layout reader bound it: the
// readers of NF-e 3.10 (procNFe_v310) and 4.00 (procNFe_v400) name the elements the same
// way, so one template reads both. The header, transport and billing of the load, and the
// items and their tax groups of the mapping pass; values stay the document's text.
#include "xml_import/NucleoDePara.h"
#include "xml_import/DeParaV3Comum.h"

#include "fiscal_documents/impostos/GruposImposto.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace xml_import {

// One det of the NF-e, as the mapping pass reads it.
struct ItemNFe {
    QString nItem, cProd, xProd, CFOP, uCom, qCom, vUnCom, vProd, vFrete, vDesc, vOutro, xPed, vSeg;
};

// Other costs and insurance of a document (vOutro and vSeg) as one accessory expense: the
// invoice has no column of its own for the insurance, and vNF counts it. Empty when both are.
inline QString despesasComSeguro(const QString& vOutro, const QString& vSeg)
{
    if (vSeg.trimmed().isEmpty() || vSeg.trimmed().toDouble() == 0)
        return vOutro;
    return QString::number(vOutro.trimmed().toDouble() + vSeg.trimmed().toDouble(), 'f', 2);
}

// A text amount with another added, to the cent; the first as it is when the other adds nothing.
inline QString somaAoTexto(const QString& texto, double outro)
{
    if (outro == 0)
        return texto;
    return QString::number((std::llround(texto.trimmed().toDouble() * 100) + std::llround(outro * 100)) / 100.0, 'f', 2);
}

// The ST an item is charged: the ST and the FCP charged with it (vFCPST), which vNF counts
// with the ST.
inline QString stComFcp(const fiscal::impostos::Icms& icms)
{
    return somaAoTexto(QString::fromStdString(icms.valorST), QString::fromStdString(icms.fcpST).trimmed().toDouble());
}

// Where the invoice keeps each part of an NF-e's total, so that the invoice's own total
// (products - discounts + freight + accessory expenses + IPI + ST + services) is vNF:
// - accessory expenses: other costs (vOutro), insurance (vSeg), returned IPI (vIPIDevol: not
//   IPI of the items' own operation, whose IPI the close compares with the invoice's) and an
//   import tax the issuer counts in vNF (vII);
// - discounts: the document's (vDesc) and an ICMS exemption the issuer deducts (vICMSDeson);
// - ST: the ST (vST) and the FCP charged with it (vFCPST), as each item carries them.
// Whether the import tax and the exemption are in vNF the document itself says: the layout
// lets the issuer choose both, and the combination whose parts make vNF to the cent is taken
// (the layout's formula first); with none exact, the nearest.
struct PartesDoTotal {
    QString despesas, descontos, st;
};

template <class Tot>
PartesDoTotal partesDoTotalNFe(Tot* tot, const QString& vServ)
{
    const auto valor = [](const std::string& s) { return std::llround(QString::fromStdString(s).trimmed().toDouble() * 100); };
    const auto texto = [](const std::string& s) { return QString::fromStdString(s); };
    long long fcpST = 0, ipiDevolvido = 0, desonerado = 0;
    if constexpr (requires { tot->Get_vFCPST(); })
        fcpST = valor(tot->Get_vFCPST());
    if constexpr (requires { tot->Get_vIPIDevol(); })
        ipiDevolvido = valor(tot->Get_vIPIDevol());
    if constexpr (requires { tot->Get_vICMSDeson(); })
        desonerado = valor(tot->Get_vICMSDeson());
    const long long importacao = valor(tot->Get_vII());
    const long long partes = valor(tot->Get_vProd()) - valor(tot->Get_vDesc()) + valor(tot->Get_vST()) + fcpST
                             + valor(tot->Get_vFrete()) + valor(tot->Get_vSeg()) + valor(tot->Get_vOutro())
                             + valor(tot->Get_vIPI()) + ipiDevolvido + std::llround(vServ.trimmed().toDouble() * 100);
    const long long vNF = valor(tot->Get_vNF());
    bool comImportacao = true, comDesonerado = true;
    long long melhor = -1;
    for (const auto& [ii, deson] : {std::pair{true, true}, {true, false}, {false, true}, {false, false}}) {
        const long long diferenca = std::llabs(vNF - (partes + (ii ? importacao : 0) - (deson ? desonerado : 0)));
        if (melhor < 0 || diferenca < melhor) {
            melhor = diferenca;
            comImportacao = ii;
            comDesonerado = deson;
        }
    }
    PartesDoTotal p;
    p.despesas = somaAoTexto(despesasComSeguro(texto(tot->Get_vOutro()), texto(tot->Get_vSeg())),
                             (ipiDevolvido + (comImportacao ? importacao : 0)) / 100.0);
    p.descontos = somaAoTexto(texto(tot->Get_vDesc()), comDesonerado ? desonerado / 100.0 : 0.0);
    p.st = somaAoTexto(texto(tot->Get_vST()), fcpST / 100.0);
    return p;
}

// The tax groups of one det.
struct ImpostosItemNFe {
    fiscal::impostos::Icms icms;
    fiscal::impostos::Tributo ipi, pis, cofins;
};

template <class Proc>
int quantidadeItensNFe(Proc* doc)
{
    return doc ? doc->Get_NFe()->Get_infNFe()->Get_det()->Count() : -1;
}

template <class Proc>
ItemNFe itemNFe(Proc* doc, int i)
{
    auto* det = doc->Get_NFe()->Get_infNFe()->Get_det()->Get_Item(i);
    auto* p = det->Get_prod();
    return {t(det->Get_nItem()), t(p->Get_cProd()),  t(p->Get_xProd()),  t(p->Get_CFOP()),
            t(p->Get_uCom()),    t(p->Get_qCom()),   t(p->Get_vUnCom()), t(p->Get_vProd()),
            t(p->Get_vFrete()),  t(p->Get_vDesc()),  t(p->Get_vOutro()), t(p->Get_xPed()),
            t(p->Get_vSeg())};
}

template <class Proc>
ImpostosItemNFe impostosItemNFe(Proc* doc, int i,
                                fiscal::impostos::UltimoGrupoIcms ultimo = fiscal::impostos::UltimoGrupoIcms::ComCodigo)
{
    auto* imposto = doc->Get_NFe()->Get_infNFe()->Get_det()->Get_Item(i)->Get_imposto();
    return {fiscal::impostos::icmsNFe(imposto->Get_ICMS(), ultimo), fiscal::impostos::ipiNFe(imposto->Get_IPI()),
            fiscal::impostos::pisNFe(imposto->Get_PIS()), fiscal::impostos::cofinsNFe(imposto->Get_COFINS())};
}

// The issuer's and recipient's CNPJ (CPF when there is no CNPJ), read by ExecutaWS.
template <class Proc>
void lePartesNFe(NucleoDePara& w, Proc* doc)
{
    auto* inf = doc->Get_NFe()->Get_infNFe();
    w.setCNPJDestinatario(t(inf->Get_dest()->Get_CNPJ()));
    if (w.CNPJDestinatario().isEmpty())
        w.setCNPJDestinatario(t(inf->Get_dest()->Get_CPF()));
    w.setFCNPJEmitente(t(inf->Get_emit()->Get_CNPJ()));
    if (w.FCNPJEmitente().isEmpty())
        w.setFCNPJEmitente(t(inf->Get_emit()->Get_CPF()));
}

// The header and transport fields of the load: key, number, series, model, totals, freight
// modality, the last volume's weights and kind, plate and the carrier's state.
template <class Proc>
void leCabecalhoNFe(NucleoDePara& w, Proc* doc)
{
    auto* inf = doc->Get_NFe()->Get_infNFe();
    w.setChaveAcessoNFe(t(inf->Get_Id()));
    auto* ide = inf->Get_ide();
    w.setDataEmissao(dataDoDocumento(t(ide->Get_dhEmi())));
    w.setNumeroNota(t(ide->Get_nNF()));
    w.setSerie(t(ide->Get_serie()));
    w.setEspecie(t(ide->Get_mod()));
    auto* tot = inf->Get_total()->Get_ICMSTot();
    // The services of a conjugated invoice (ISSQN), part of its vNF.
    w.setValorServico(t(inf->Get_total()->Get_ISSQNtot()->Get_vServ()));
    const PartesDoTotal partes = partesDoTotalNFe(tot, w.valorServico());
    w.setDespesasAcessorias(partes.despesas);
    w.setValorTotal(t(tot->Get_vNF()));
    w.setDescontos(partes.descontos);
    w.setTotalProdutos(t(tot->Get_vProd()));
    w.setValorIPINota(t(tot->Get_vIPI()));
    w.setValorFrete(t(tot->Get_vFrete()));
    w.setSubstituicaoICMS(partes.st);
    auto* transp = inf->Get_transp();
    w.setModalidadeFrete(t(transp->Get_modFrete()));
    auto* vol = transp->Get_vol();
    for (int i = 0; i < vol->Count(); ++i) {
        w.setPesoBruto(t(vol->Get_Item(i)->Get_pesoB()));
        w.setEspVol(t(vol->Get_Item(i)->Get_esp()));
        w.setPesoLiquido(t(vol->Get_Item(i)->Get_pesoL()));
    }
    w.setPlacaTransporte(t(transp->Get_veicTransp()->Get_placa()));
    w.setUFTransportadora(t(transp->Get_transporta()->Get_UF()));
}

} // namespace xml_import
