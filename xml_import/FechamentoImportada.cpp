// The invoice editor's close of an invoice the mapping window has just committed: the
// editor's own "&Fechar Nota", run in automatic mode on the new invoice.
#include "xml_import/ImportacaoXmlAutomatica.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "platform/db/Errors.h"

#if KORVA_FECHAMENTO_NOTA
#include "incoming_invoice/NotaEntradaFechamento.h"
#endif

void FechaNotaImportada(TF_Nota_Entrada_Detalhe_Novo& editor)
{
#if KORVA_FECHAMENTO_NOTA
    FechamentoNotaEntrada* fechamento = FechamentoNotaEntrada::DoEditor(editor);
    if (!fechamento)
        throw platform::db::Error(QStringLiteral("O editor da nota de entrada não tem o fechamento da nota."));
    // The editor's show steps on the new invoice, as a shown editor would have run them.
    editor.PreparaNota();
    fechamento->b_conferir_notaClick();
#else
    (void)editor;
    throw platform::db::Error(QStringLiteral("O fechamento automático da nota não está disponível nesta instalação."));
#endif
}

namespace xml_import {

void RegistraFechamentoNota()
{
#if KORVA_FECHAMENTO_NOTA
    FechamentoNotaEntrada::Registra();
#endif
}

} // namespace xml_import
