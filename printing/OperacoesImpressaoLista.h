#pragma once
// The print operations of the invoice list's menu "Impressão", set on the list at start-up:
// "Imprimir nota" (the print options, then the export the setting imprime_nota_entrada
// names, on the list's own text printer), "Recibo de materiais" (the user confirmed, the
// receipt previewed) and "Nota de entrada" (the one-invoice report's dialog).
class TF_Nota_Entrada_Novo;
namespace platform::textprint {
class TextPrinter;
}

namespace impressao {

void RegistraOperacoesLista();

void ImprimeNotaDaLista(TF_Nota_Entrada_Novo& lista);
void ReciboMateriaisDaLista(TF_Nota_Entrada_Novo& lista);
void NotaEntradaUnicaDaLista(TF_Nota_Entrada_Novo& lista);
// The list window's own text printer: kept as long as the window, so that its set-up is
// asked at its first print only; it shows each form in the preview before printing.
platform::textprint::TextPrinter& ImpressoraDaLista(TF_Nota_Entrada_Novo& lista);

} // namespace impressao
