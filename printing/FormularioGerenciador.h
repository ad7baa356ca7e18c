#pragma once
// The document manager's print panel (a company that emits no NF-e) prints its invoices on
// the form layouts kept here: set at start-up, it hands the manager the custom paper form of
// the print job (TF_LayoutNotaFiscal::SetCustomForm "Custom", 18, 18) and the invoice and
// item queries the layouts read.
namespace impressao {

void RegistraFormularioGerenciador();

} // namespace impressao
