// The invoice editor's close of an invoice the mapping window has just committed.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "platform/db/Errors.h"

void FechaNotaImportada(TF_Nota_Entrada_Detalhe_Novo& editor)
{
    (void)editor;
    throw platform::db::Error(QStringLiteral("O fechamento automático da nota não está disponível nesta instalação."));
}
