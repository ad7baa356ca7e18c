#pragma once
// What the windows that build, open or find the invoice editor reach of it (the list, an
// unseen import's invoice, the module's exports, the XML import's hand-over and close, the
// benches), without the editor's header: a change to that header recompiles the editor and
// its tabs, not these callers. Each function is the editor's own member of the same name.
//
//     nota_entrada::EditorNotasPtr editor = nota_entrada::NovoEditorNotas(&DS_Nota_Entrada);
//     TF_DetailGrid2* janela = nota_entrada::JanelaDoEditor(editor.get());   // NovoRegistro, component<T>
//     nota_entrada::HabilitaFornecedorOuCliente(*editor, devolucao);
#include <functional>
#include <memory>

class QWidget;
class TF_DetailGrid2;
class TF_Nota_Entrada_Detalhe_Novo;
struct ParametrosListaNotas;
namespace platform::db {
class DataSource;
}

// The editor of the list (or of an unseen import's invoice) while it lives.
extern TF_Nota_Entrada_Detalhe_Novo* F_Nota_Entrada_Detalhe_Novo;

namespace nota_entrada {

struct EstadoGravacao;

// Deletes the editor where its class is complete.
struct ApagaEditorNotas {
    void operator()(TF_Nota_Entrada_Detalhe_Novo* editor) const;
};
using EditorNotasPtr = std::unique_ptr<TF_Nota_Entrada_Detalhe_Novo, ApagaEditorNotas>;

// A new editor without owner whose header controls are bound to `lista` (the list's data
// source of the header row).
EditorNotasPtr NovoEditorNotas(platform::db::DataSource* lista);
// The settings of the list that owns the editor (ParametrosLista).
void DefineParametrosLista(TF_Nota_Entrada_Detalhe_Novo& editor, std::function<ParametrosListaNotas()> parametros);

// The editor as the record editor window it is (NovoRegistro, AlteraRegistro, MainTable,
// component<T>; nullptr stays nullptr), and the editor a window is (nullptr: another window).
TF_DetailGrid2* JanelaDoEditor(TF_Nota_Entrada_Detalhe_Novo* editor);
TF_Nota_Entrada_Detalhe_Novo* EditorDaJanela(QWidget* janela);

// The close asks nothing and drops a pending change (PerguntasAoFechar false).
void FechaSemPerguntas(TF_Nota_Entrada_Detalhe_Novo& editor);
void HabilitaFornecedorOuCliente(TF_Nota_Entrada_Detalhe_Novo& editor, int devolucao);
void CompletaEstadoGravacao(const TF_Nota_Entrada_Detalhe_Novo& editor, EstadoGravacao& e);
void PreparaNota(TF_Nota_Entrada_Detalhe_Novo& editor);
// The key of the invoice an import has just written (SequenceNotaEntradaImportacao).
void DefineNotaImportada(TF_Nota_Entrada_Detalhe_Novo& editor, double sequencial);
// The invoice opened asks no occurrence bulletin (solicita_boletim_ocorrencia 0).
void DispensaBoletimOcorrencia(TF_Nota_Entrada_Detalhe_Novo& editor);

} // namespace nota_entrada
