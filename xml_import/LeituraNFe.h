#pragma once
// What the mapping windows read of a processed NF-e, whatever layout reader bound it: the
// readers of NF-e 3.10 (procNFe_v310) and 4.00 (procNFe_v400) name the elements the same
// way, so one template reads both. The header, transport and billing of the load, and the
// items and their tax groups of the mapping pass; values stay the document's text.
#include "xml_import/NucleoDePara.h"
#include "xml_import/DeParaV3Comum.h"

#include "fiscal_documents/impostos/GruposImposto.h"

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
void lePartesNFe(Proc* doc, QString& emitente, QString& destinatario)
{
    auto* inf = doc->Get_NFe()->Get_infNFe();
    destinatario = t(inf->Get_dest()->Get_CNPJ());
    if (destinatario.isEmpty())
        destinatario = t(inf->Get_dest()->Get_CPF());
    emitente = t(inf->Get_emit()->Get_CNPJ());
    if (emitente.isEmpty())
        emitente = t(inf->Get_emit()->Get_CPF());
}

// The header and transport fields of the load: key, number, series, model, totals, freight
// modality, the last volume's weights and kind, plate and the carrier's state.
template <class Proc>
void leCabecalhoNFe(NucleoDePara& w, Proc* doc)
{
    auto* inf = doc->Get_NFe()->Get_infNFe();
    w.ChaveAcessoNFe = t(inf->Get_Id());
    auto* ide = inf->Get_ide();
    w.DataEmissao = dataDoDocumento(t(ide->Get_dhEmi()));
    w.NumeroNota = t(ide->Get_nNF());
    w.Serie = t(ide->Get_serie());
    w.Especie = t(ide->Get_mod());
    auto* tot = inf->Get_total()->Get_ICMSTot();
    w.DespesasAcessorias = despesasComSeguro(t(tot->Get_vOutro()), t(tot->Get_vSeg()));
    w.ValorTotal = t(tot->Get_vNF());
    w.Descontos = t(tot->Get_vDesc());
    w.TotalProdutos = t(tot->Get_vProd());
    w.ValorIPINota = t(tot->Get_vIPI());
    w.ValorFrete = t(tot->Get_vFrete());
    w.SubstituicaoICMS = t(tot->Get_vST());
    // The services of a conjugated invoice (ISSQN), part of its vNF.
    w.valorServico = t(inf->Get_total()->Get_ISSQNtot()->Get_vServ());
    auto* transp = inf->Get_transp();
    w.ModalidadeFrete = t(transp->Get_modFrete());
    auto* vol = transp->Get_vol();
    for (int i = 0; i < vol->Count(); ++i) {
        w.PesoBruto = t(vol->Get_Item(i)->Get_pesoB());
        w.EspVol = t(vol->Get_Item(i)->Get_esp());
        w.PesoLiquido = t(vol->Get_Item(i)->Get_pesoL());
    }
    w.PlacaTransporte = t(transp->Get_veicTransp()->Get_placa());
    w.UFTransportadora = t(transp->Get_transporta()->Get_UF());
}

} // namespace xml_import
