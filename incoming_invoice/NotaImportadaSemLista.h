#pragma once
// Where a mapping window hands the invoice it has just saved: the list's query of invoices,
// opened on that invoice, and the invoice editor bound to it, whose close runs on it. The
// list window is such a place (F_Nota_Entrada_Novo); an unseen import with no list open
// takes a NotaSemLista, the same query and editor without the window, its controls, its tabs
// and their searches.
//
//     nota_entrada::NotaSemLista semLista;             // no list window is built
//     DestinoNotaImportada* destino = nota_entrada::DestinoDaImportacao();
//     destino->Q_Nota_Entrada().open();                 // the list's statement
//     destino->EditorNotas()->PreparaNota();            // the editor, built now
#include <memory>

class TF_Nota_Entrada_Detalhe_Novo;
namespace platform::db {
class Dataset;
class Query;
} // namespace platform::db

class DestinoNotaImportada {
public:
    // The list's statement of invoices (nota_entrada::SQLNotaEntrada) with its update object
    // and the list's checks before and after every save of a header row.
    virtual platform::db::Query& Q_Nota_Entrada() = 0;
    // The invoice editor on that query, built now when it was not yet; null when the
    // configuration switches the incoming-invoice window off (ATIVA_NOTA_ENTRADA_UNIFICADA 0).
    virtual TF_Nota_Entrada_Detalhe_Novo* EditorNotas() = 0;

protected:
    ~DestinoNotaImportada() = default;
};

namespace nota_entrada {

// The list's query of invoices and its editor for an unseen import, as a list window that
// was never shown holds them: its checks before a save read the editor's state, the
// automatic mode and the CNPJ of the session company; a list never shown has no entry
// flow, NF-e numbering or environment read (empty, 0, 0), and the editor asks the defaults
// of the list's settings. The editor is built at the first EditorNotas(). While it lives,
// DestinoDaImportacao() gives it when no list window is open.
class NotaSemLista final : public DestinoNotaImportada {
public:
    NotaSemLista();
    ~NotaSemLista();
    NotaSemLista(const NotaSemLista&) = delete;
    NotaSemLista& operator=(const NotaSemLista&) = delete;

    platform::db::Query& Q_Nota_Entrada() override;
    TF_Nota_Entrada_Detalhe_Novo* EditorNotas() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The list window open (F_Nota_Entrada_Novo), else the NotaSemLista alive, else null.
DestinoNotaImportada* DestinoDaImportacao();

// What a saved header row locks in its editor (the list's step after a save, before
// DepoisGravacao): company and category, once the row has them, cannot be typed again.
void TravaCabecalhoGravado(TF_Nota_Entrada_Detalhe_Novo& editor, platform::db::Dataset& nota);

} // namespace nota_entrada
