// The invoice editor's close of an invoice the mapping window has just committed: the
// editor's own "&Fechar Nota", run in automatic mode on the new invoice.
#include "xml_import/ImportacaoXmlAutomatica.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include "incoming_invoice/EditorNotaEntrada.h"

#include "platform/db/Errors.h"

#include "incoming_invoice/NotaEntradaImpostos.h"
#include "incoming_invoice/NotaEntradaInvoices.h"
#include "invoice_items/ItensNotaEntrada.h"

#if KORVA_FECHAMENTO_NOTA
#include "incoming_invoice/fechamento/NotaEntradaFechamento.h"
#endif

void FechaNotaImportada(TF_Nota_Entrada_Detalhe_Novo& editor)
{
#if KORVA_FECHAMENTO_NOTA
    FechamentoNotaEntrada* fechamento = FechamentoNotaEntrada::DoEditor(editor);
    if (!fechamento)
        throw platform::db::Error(QStringLiteral("O editor da nota de entrada não tem o fechamento da nota."));
    // The editor's show steps on the new invoice, as a shown editor would have run them.
    nota_entrada::PreparaNota(editor);
    fechamento->b_conferir_notaClick();
#else
    (void)editor;
    throw platform::db::Error(QStringLiteral("O fechamento automático da nota não está disponível nesta instalação."));
#endif
}

namespace xml_import {

void RegistraFechamentoNota()
{
    // The close of an imported invoice needs the editor it runs in complete: the items tab
    // (the unit costs of the items), the taxes tab (the invoice's tax rows) and the invoices tab.
    RegistraItensNotaEntrada();
    RegistraImpostosNotaEntrada();
    RegistraInvoicesNotaEntrada();
#if KORVA_FECHAMENTO_NOTA
    FechamentoNotaEntrada::Registra();
    if (!FechamentoNotaEntrada::AtualizaDadosCustoMedioUnitario)
        FechamentoNotaEntrada::AtualizaDadosCustoMedioUnitario = [](TF_Nota_Entrada_Detalhe_Novo& e) {
            if (ItensNotaEntrada* itens = ItensNotaEntrada::De(e))
                itens->atualizaDadosCustoMedioUnitario();
        };
#endif
}

} // namespace xml_import
