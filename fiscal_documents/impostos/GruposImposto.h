#pragma once
// The tax groups of a processed document, as the mapping window reads them: one NF-e 4.00
// item's ICMS, IPI, PIS and COFINS, and the ICMS of a CT-e. Every value is the document's
// text (decimal point, no trimming); an absent element gives "". Each reader starts from
// empty outputs and never fails. Choices are probed in the schema's order and the first
// group whose code (CST, or CSOSN for the Simples Nacional groups) is not empty is taken.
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
    std::string credito;                                    // CT-e ICMS90/ICMS60: the credit vCred
};

// IPI, PIS or COFINS of an NF-e item.
struct Tributo {
    std::string grupo, cst, aliquota, base, valor;
};

// Groups in order: ICMS00, ICMS10, ICMS20, ICMS30, ICMS40, ICMS51, ICMS60, ICMS70, ICMS90,
// ICMSPart, ICMSST, ICMSSN101, ICMSSN102, ICMSSN201, ICMSSN202, ICMSSN500, ICMSSN900.
Icms icmsNFe(procNFe_v400::IXMLICMS* icms);
// Groups in order: ICMS00, ICMS20, ICMS45, ICMS60, ICMS90, ICMSOutraUF, ICMSSN.
Icms icmsCTe(procCTe_v200::IXMLTImp* icms);
// IPINT (CST alone), then IPITrib.
Tributo ipiNFe(procNFe_v400::IXMLTIpi* ipi);
// PISAliq, PISNT, PISOutr, PISQtde (CST and value); COFINS the same.
Tributo pisNFe(procNFe_v400::IXMLPIS* pis);
Tributo cofinsNFe(procNFe_v400::IXMLCOFINS* cofins);

} // namespace fiscal::impostos
