#pragma once
// The tax groups of a processed document, as the mapping windows read them: one NF-e item's
// ICMS, IPI, PIS and COFINS, and the ICMS of a CT-e, for the nodes of any reader unit
// (procNFe_v400, procNFe_v200; procCTe_v200, procCTe_v104). Every value is the document's
// text (decimal point, no trimming); an absent element gives "". Each reader starts from
// empty outputs and never fails. Choices are probed in the schema's order and the first
// group whose code (CST, or CSOSN for the Simples Nacional groups) is not empty is taken.
#include "fiscal_documents/binding/Binding.h"
#include "fiscal_documents/procCTe_v200/procCTe_v200.h"
#include "fiscal_documents/procNFe_v400/procNFe_v400.h"

#include <string>

namespace fiscal::impostos {

// ICMS of an NF-e item or of a CT-e. `grupo` names the group taken ("" when none);
// `cst` is orig + CST for the normal NF-e groups, the CSOSN alone for the SN groups, the
// CST alone for a CT-e.
struct Icms {
    std::string grupo, cst;
    std::string aliquota, base, valor, reducao;             // own operation
    std::string aliquotaST, baseST, valorST, reducaoST;     // substitution (retained ST included)
    std::string fcpST;                                      // the FCP charged with the ST (vFCPST, 4.00)
    std::string credito;                                    // CT-e ICMS90/ICMS60: the credit vCred
};

// IPI, PIS or COFINS of an NF-e item.
struct Tributo {
    std::string grupo, cst, aliquota, base, valor;
};

namespace detail {

// The own operation's rate, base and value (pICMS, vBC, vICMS), alike in the NF-e and CT-e groups.
template <class G>
void proprio(Icms& r, G* g)
{
    r.aliquota = g->Get_pICMS();
    r.base = g->Get_vBC();
    r.valor = g->Get_vICMS();
}

// The substitution's rate, base, value and base reduction.
template <class G>
void substituicao(Icms& r, G* g)
{
    r.aliquotaST = g->Get_pICMSST();
    r.baseST = g->Get_vBCST();
    r.valorST = g->Get_vICMSST();
    r.reducaoST = g->Get_pRedBCST();
    if constexpr (requires { g->Get_vFCPST(); })
        r.fcpST = g->Get_vFCPST();
}

// The own-operation and substitution values every full group carries alike (ICMS10, ICMS70,
// ICMS90, ICMSPart, ICMSSN900).
template <class G>
void completo(Icms& r, G* g)
{
    proprio(r, g);
    substituicao(r, g);
}

template <class G>
bool normal(Icms& r, const char* nome, G* g)
{
    if (g->Get_CST().empty())
        return false;
    r.grupo = nome;
    r.cst = g->Get_orig() + g->Get_CST();
    return true;
}

template <class G>
bool simples(Icms& r, const char* nome, G* g)
{
    if (g->Get_CSOSN().empty())
        return false;
    r.grupo = nome;
    r.cst = g->Get_CSOSN();
    return true;
}

} // namespace detail

using namespace detail;

// How ICMSSN900, the last group, is taken when no group before it has a code: only with
// its CSOSN, or without testing it (its values, and an empty code when it has none).
enum class UltimoGrupoIcms { ComCodigo, SemTeste };

// Groups in order: ICMS00, ICMS10, ICMS20, ICMS30, ICMS40, ICMS51, ICMS60, ICMS70, ICMS90,
// ICMSPart, ICMSST, ICMSSN101, ICMSSN102, ICMSSN201, ICMSSN202, ICMSSN500, ICMSSN900.
template <class Grupos>
Icms icmsNFe(Grupos* icms, UltimoGrupoIcms ultimo = UltimoGrupoIcms::ComCodigo)
{
    Icms r;
    if (!icms)
        return r;
    if (auto* g = icms->Get_ICMS00(); normal(r, "ICMS00", g)) {
        proprio(r, g);
    } else if (auto* g = icms->Get_ICMS10(); normal(r, "ICMS10", g)) {
        completo(r, g);
    } else if (auto* g = icms->Get_ICMS20(); normal(r, "ICMS20", g)) {
        proprio(r, g);
        r.reducao = g->Get_pRedBC();
    } else if (auto* g = icms->Get_ICMS30(); normal(r, "ICMS30", g)) {
        substituicao(r, g);
    } else if (auto* g = icms->Get_ICMS40(); normal(r, "ICMS40", g)) {
        if constexpr (requires { g->Get_vICMSDeson(); })
            r.valor = g->Get_vICMSDeson();   // the relief of 3.10 and later
        else
            r.valor = g->Get_vICMS();        // NF-e 2.00: the relieved ICMS is vICMS
    } else if (auto* g = icms->Get_ICMS51(); normal(r, "ICMS51", g)) {
        proprio(r, g);
    } else if (normal(r, "ICMS60", icms->Get_ICMS60())) {
    } else if (auto* g = icms->Get_ICMS70(); normal(r, "ICMS70", g)) {
        completo(r, g);
    } else if (auto* g = icms->Get_ICMS90(); normal(r, "ICMS90", g)) {
        completo(r, g);
    } else if (auto* g = icms->Get_ICMSPart(); normal(r, "ICMSPart", g)) {
        completo(r, g);   // shared between states: the same values as ICMS90
    } else if (auto* g = icms->Get_ICMSST(); normal(r, "ICMSST", g)) {
        r.baseST = g->Get_vBCSTRet();   // ST retained earlier, passed on
        r.valorST = g->Get_vICMSSTRet();
    } else if (auto* g = icms->Get_ICMSSN101(); simples(r, "ICMSSN101", g)) {
        r.aliquota = g->Get_pCredSN();
        r.valor = g->Get_vCredICMSSN();
    } else if (simples(r, "ICMSSN102", icms->Get_ICMSSN102())) {
    } else if (auto* g = icms->Get_ICMSSN201(); simples(r, "ICMSSN201", g)) {
        r.aliquota = g->Get_pCredSN();
        r.valor = g->Get_vCredICMSSN();
        substituicao(r, g);   // the ST the supplier charged, part of the invoice's vST
    } else if (auto* g = icms->Get_ICMSSN202(); simples(r, "ICMSSN202", g)) {
        substituicao(r, g);
    } else if (auto* g = icms->Get_ICMSSN500(); simples(r, "ICMSSN500", g)) {
        if constexpr (requires { g->Get_pST(); })
            r.aliquotaST = g->Get_pST();   // ST retained earlier: its base and value are ST's
        r.baseST = g->Get_vBCSTRet();
        r.valorST = g->Get_vICMSSTRet();
    } else if (auto* g = icms->Get_ICMSSN900(); simples(r, "ICMSSN900", g)) {
        completo(r, g);
    } else if (ultimo == UltimoGrupoIcms::SemTeste) {
        r.grupo = "ICMSSN900";
        completo(r, g);
    }
    return r;
}

// Groups in order: ICMS00, ICMS20, ICMS45, ICMS60, ICMS90, ICMSOutraUF, ICMSSN.
template <class Grupos>
Icms icmsCTe(Grupos* icms)
{
    Icms r;
    if (!icms)
        return r;
    auto toma = [&r](const char* nome, const std::string& cst) {
        if (cst.empty())
            return false;
        r.grupo = nome;
        r.cst = cst;
        return true;
    };
    if (auto* g = icms->Get_ICMS00(); toma("ICMS00", g->Get_CST())) {
        proprio(r, g);
    } else if (auto* g = icms->Get_ICMS20(); toma("ICMS20", g->Get_CST())) {
        proprio(r, g);
        r.reducao = g->Get_pRedBC();
    } else if (toma("ICMS45", icms->Get_ICMS45()->Get_CST())) {
        r.aliquota = r.base = r.valor = "0";
    } else if (toma("ICMS60", icms->Get_ICMS60()->Get_CST())) {
    } else if (auto* g = icms->Get_ICMS90(); toma("ICMS90", g->Get_CST())) {
        proprio(r, g);
        r.reducao = g->Get_pRedBC();
        r.credito = g->Get_vCred();
    } else if (auto* g = icms->Get_ICMSOutraUF(); toma("ICMSOutraUF", g->Get_CST())) {
        r.aliquota = g->Get_pICMSOutraUF();
        r.base = g->Get_vBCOutraUF();
        r.valor = g->Get_vICMSOutraUF();
        r.reducao = g->Get_pRedBCOutraUF();
    } else if (fiscal::TXMLNode* sn = icms->ChildNodes().FindNode("ICMSSN")) {
        // The reader has no CST member here (it reads indSN only): take the child by name.
        if (fiscal::TXMLNode* cst = sn->ChildNodes().FindNode("CST"))
            toma("ICMSSN", cst->Text());
    }
    return r;
}

// IPINT (CST alone), then IPITrib.
template <class Grupos>
Tributo ipiNFe(Grupos* ipi)
{
    Tributo r;
    if (!ipi)
        return r;
    if (const std::string cst = ipi->Get_IPINT()->Get_CST(); !cst.empty()) {
        r.grupo = "IPINT";
        r.cst = cst;
    } else if (auto* g = ipi->Get_IPITrib(); !g->Get_CST().empty()) {
        r.grupo = "IPITrib";
        r.cst = g->Get_CST();
        r.aliquota = g->Get_pIPI();
        r.base = g->Get_vBC();
        r.valor = g->Get_vIPI();
    }
    return r;
}

namespace detail {

template <class N, class Aliq, class NT, class Outr, class Qtde, class Tax>
Tributo pisOuCofins(N* node, const char* prefixo, Aliq* (N::*aliq)(), NT* (N::*nt)(), Outr* (N::*outr)(),
                    Qtde* (N::*qtde)(), Tax tax)
{
    Tributo r;
    if (!node)
        return r;
    const std::string p(prefixo);
    if (auto* g = (node->*aliq)(); !g->Get_CST().empty()) {
        r.grupo = p + "Aliq";
        r.cst = g->Get_CST();
        tax.aliquotaValor(r, g);
        r.base = g->Get_vBC();
    } else if (auto* g = (node->*nt)(); !g->Get_CST().empty()) {
        r.grupo = p + "NT";
        r.cst = g->Get_CST();
    } else if (auto* g = (node->*outr)(); !g->Get_CST().empty()) {
        r.grupo = p + "Outr";
        r.cst = g->Get_CST();
        tax.aliquotaValor(r, g);
        r.base = g->Get_vBC();
    } else if (auto* g = (node->*qtde)(); !g->Get_CST().empty()) {
        r.grupo = p + "Qtde";
        r.cst = g->Get_CST();
        tax.valor(r, g);
    }
    return r;
}

struct Pis {
    template <class G> void aliquotaValor(Tributo& r, G* g) const { r.aliquota = g->Get_pPIS(); r.valor = g->Get_vPIS(); }
    template <class G> void valor(Tributo& r, G* g) const { r.valor = g->Get_vPIS(); }
};
struct Cofins {
    template <class G> void aliquotaValor(Tributo& r, G* g) const { r.aliquota = g->Get_pCOFINS(); r.valor = g->Get_vCOFINS(); }
    template <class G> void valor(Tributo& r, G* g) const { r.valor = g->Get_vCOFINS(); }
};

} // namespace detail

// PISAliq, PISNT, PISOutr, PISQtde (CST and value); COFINS the same.
template <class N>
Tributo pisNFe(N* pis)
{
    return pisOuCofins(pis, "PIS", &N::Get_PISAliq, &N::Get_PISNT, &N::Get_PISOutr, &N::Get_PISQtde, Pis{});
}

template <class N>
Tributo cofinsNFe(N* cofins)
{
    return pisOuCofins(cofins, "COFINS", &N::Get_COFINSAliq, &N::Get_COFINSNT, &N::Get_COFINSOutr,
                       &N::Get_COFINSQtde, Cofins{});
}


} // namespace fiscal::impostos
