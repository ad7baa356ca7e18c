// The incoming-invoice list window as the module's exports create it.
#include "module/Library.h"

#include "incoming_invoice/fechamento/NotaEntradaFechamento.h"
#include "incoming_invoice/EditorNotaEntrada.h"
#include "incoming_invoice/NotaEntradaImpostos.h"
#include "incoming_invoice/NotaEntradaInvoices.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "invoice_items/ItensNotaEntrada.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "platform/db/Errors.h"
#include "platform/db/Query.h"

namespace korva::modulo {

platform::ui::Form* CriaF_Nota_Entrada_Novo()
{
    // The invoice editor the list makes carries the items tab, whose item editor is built the
    // first time it is used.
    RegistraItensNotaEntrada();
    RegistraImpostosNotaEntrada();
    RegistraInvoicesNotaEntrada();
    // The classification of an imported invoice updates its items' average cost.
    FechamentoNotaEntrada::AtualizaDadosCustoMedioUnitario = [](TF_Nota_Entrada_Detalhe_Novo& e) {
        if (ItensNotaEntrada* itens = ItensNotaEntrada::De(e)) itens->atualizaDadosCustoMedioUnitario();
    };
    // The list a user opens shows its rows first and builds its editor afterwards.
    auto* janela = new TF_Nota_Entrada_Novo(nullptr, TF_Nota_Entrada_Novo::CriacaoEditor::AoMostrar);
    F_Nota_Entrada_Novo = janela;
    RegistraNaAplicacao(janela);
    return janela;
}

void FechaSemPerguntas(QWidget* janela)
{
    if (TF_Nota_Entrada_Detalhe_Novo* editor = nota_entrada::EditorDaJanela(janela))
        nota_entrada::FechaSemPerguntas(*editor);
    if (auto* item = dynamic_cast<TF_Nota_Entrada_Detalhe_Item_Novo*>(janela)) {
        item->setPerguntasAoFechar(false);
        if (F_Nota_Entrada_Detalhe_Novo)
            nota_entrada::FechaSemPerguntas(*F_Nota_Entrada_Detalhe_Novo);
    }
}

void AbreNotaNoEditor(platform::ui::Form* lista, double sequencial, const std::function<void(QWidget*)>& aberto)
{
    auto* janela = dynamic_cast<TF_Nota_Entrada_Novo*>(lista);
    if (!janela)
        return;
    janela->AbreNotaNoEditor(sequencial, aberto);
}

void AbreItemNoEditor(QWidget* editor, double item, const std::function<void(QWidget*)>& aberto)
{
    TF_Nota_Entrada_Detalhe_Novo* e = nota_entrada::EditorDaJanela(editor);
    ItensNotaEntrada* itens = e ? ItensNotaEntrada::De(*e) : nullptr;
    if (!itens)
        return;
    if (aberto)
        aberto(&itens->ItemEditor());
    if (item <= 0) {
        itens->b_add_itemClick();
        return;
    }
    platform::db::Query& q = itens->Q_Item_Entrada();
    if (!q.active() || !q.locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), item))
        throw platform::db::Error(QStringLiteral("Item %1 não encontrado na nota de entrada!").arg(qlonglong(item)));
    itens->b_modifica_itemClick();
}

} // namespace korva::modulo
