// The readers of the current layouts, compiled once here for their many callers.
#include "fiscal_documents/impostos/GruposImposto.h"

#include "fiscal_documents/procCTe_v200/procCTe_v200.h"
#include "fiscal_documents/procNFe_v400/procNFe_v400.h"

namespace fiscal::impostos {

template Icms icmsNFe(procNFe_v400::IXMLICMS*, UltimoGrupoIcms);
template Icms icmsCTe(procCTe_v200::IXMLTImp*);
template Tributo ipiNFe(procNFe_v400::IXMLTIpi*);
template Tributo pisNFe(procNFe_v400::IXMLPIS*);
template Tributo cofinsNFe(procNFe_v400::IXMLCOFINS*);

} // namespace fiscal::impostos
