#include "printing/FormularioGerenciador.h"

#include "printing/ConsultasFormularioNota.h"
#include "printing/U_LayoutNotaFiscal.h"

#include "edoc/gerenciador/U_eDoc.h"

namespace impressao {

void RegistraFormularioGerenciador()
{
    TF_eDoc::formularioNotaFiscal.atribuiPropriedadesImpressora = [] {
        // The layout window defines the form and is released again, also on failure.
        TF_LayoutNotaFiscal layouts(F_eDoc);
        layouts.SetCustomForm(QStringLiteral("Custom"), 18, 18);
    };
    TF_eDoc::formularioNotaFiscal.sqlNotaFiscal = [] { return SqlNotaFiscalFormulario(); };
    TF_eDoc::formularioNotaFiscal.sqlItemNota = [] { return SqlItemNotaFormulario(); };
}

} // namespace impressao
