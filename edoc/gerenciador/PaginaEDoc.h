#pragma once
// The kinds of document the manager hosts (NF-e, CT-e, MDF-e, NFS-e, the point of sale), each
// in its own folder beside this one. A kind includes the frame (U_eDoc.h); the frame knows a
// kind only through this interface and the registry below, and never includes a kind.
//
//     // edoc/pdv/PontoDeVenda.cpp
//     void RegistraPontoDeVenda()
//     {
//         RegistraPaginaEDoc(QStringLiteral("pdv"), [](TF_eDoc& f) { return std::make_unique<PaginaPDV>(f); });
//     }
//
// A kind registers once, at the module's start-up (or before its first use); every manager
// window made afterwards builds one page of each registered kind, and a window made earlier
// builds it the first time it is asked for (TF_eDoc::pagina).
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TF_eDoc;
struct TRetornoManager;
namespace platform::db { class Query; }
namespace platform::ui { class Grid; class TabSheet; }

namespace edoc {

class Moldura;

// What the frame asks of a kind. The toolbar's operations go to the kind whose page is the
// visible one (ativa); a kind without a page of its own (the point of sale) is reached by its
// name only, through its own entry points, which take the frame.
class PaginaEDoc {
public:
    explicit PaginaEDoc(TF_eDoc& gerenciador) : m_gerenciador(gerenciador) {}
    virtual ~PaginaEDoc() = default;
    TF_eDoc& gerenciador() const { return m_gerenciador; }
    // What the window offers its kinds: the client, settings, log, page host, operations
    // panel, modes and status line (edoc/gerenciador/Moldura.h).
    Moldura& moldura() const;

    // A list the page shows: its tab, its dataset and its grid. The window's roads that show
    // a kind's list beside their own (the load road) or walk the visible list (the selection
    // buttons, the active list) reach it by the page, never by the kind's header.
    struct Lista {
        QString nome;
        platform::ui::TabSheet* aba = nullptr;
        platform::db::Query* dados = nullptr;
        platform::ui::Grid* grade = nullptr;
    };
    // The page's lists (none for a kind without a page).
    virtual std::vector<Lista> listas() { return {}; }
    // The list named `nome` (empty: the page's first); an empty Lista when the page has none.
    Lista lista(const QString& nome = {});

    virtual bool ativa() { return false; }
    // The page's own controls, made before its list is first opened (by the kind's entry or by
    // the frame's road that shows the page beside another).
    virtual void montaPagina() {}
    // The page's ticked documents (key 1 of KORVA.CLAUSULA_IN, the frame's selection query).
    virtual platform::db::Query& selecionar() = 0;
    // "Envia", "Resolve", "Atualiza Status", the mode combo's list, "Reenvia Email".
    virtual void enviar() = 0;
    virtual void resolver() = 0;
    virtual void atualizarStatus() = 0;
    virtual void carregarModos() = 0;
    virtual void reenviarEmails() = 0;
    // A change of the mode combo, for a kind with modes of its own (true: done); false changes
    // the NF-e kind's mode.
    virtual bool alteraModo() { return false; }
    // The selection buttons: 1 ticks every row shown, 0 none, -1 inverts.
    virtual void marcarTodos(int valor) = 0;
    // "Cancela" and "Exporta" of a kind with a road of its own (true: done); false leaves the
    // frame's loops to run, calling cancelar and exportarXml for each ticked document.
    virtual bool cancelaSelecao() { return false; }
    virtual bool exportaSelecao() { return false; }
    virtual void cancelar(const QString& chave, double id_nota) = 0;
    virtual void exportarXml(const QString& chave, const QString& pasta, double id_nota) = 0;
    // "Imprime" (visualiza false) and "Preview" of a kind that prints its own (true: done).
    virtual bool imprime(bool /*visualiza*/) { return false; }
    // A document's verdict at the manager by its key, for a kind that consults its own.
    virtual bool consulta(const QString& /*chave*/, double /*id*/, TRetornoManager& /*retorno*/) { return false; }
    // The manager's operating mode of a kind that asks its own at show ("NORMAL" or
    // "CONTINGENCIA"; empty: the NF-e's mode is asked, then the service status).
    virtual QString modoManager() { return {}; }
    // "Inutiliza" of a kind with a voiding dialog of its own (true: done).
    virtual bool inutiliza() { return false; }
    // "Documentos" of a kind whose documents go to the transport-document printer (true: done).
    virtual bool documentosTransporte() { return false; }
    // The EPEC button (btnContingencia): shows the kind's documents emitted in EPEC
    // contingency and still pending (true: shown; false: the kind has no such list).
    virtual bool contingenciaEPEC() { return false; }

private:
    TF_eDoc& m_gerenciador;
};

// A kind reached by its name only: none of the toolbar's operations is ever asked of it.
class PaginaSemLista : public PaginaEDoc {
public:
    using PaginaEDoc::PaginaEDoc;
    platform::db::Query& selecionar() override;
    void enviar() override {}
    void resolver() override {}
    void atualizarStatus() override {}
    void carregarModos() override {}
    void reenviarEmails() override {}
    void marcarTodos(int) override {}
    void cancelar(const QString&, double) override {}
    void exportarXml(const QString&, const QString&, double) override {}
};

using FabricaPaginaEDoc = std::function<std::unique_ptr<PaginaEDoc>(TF_eDoc&)>;

// Gives every manager window the page `fabrica` makes, under `nome`; a second registration of
// the same name changes nothing.
void RegistraPaginaEDoc(const QString& nome, FabricaPaginaEDoc fabrica);

// The registered kinds, in the order they registered.
struct TipoRegistrado {
    QString nome;
    FabricaPaginaEDoc fabrica;
};
const std::vector<TipoRegistrado>& tiposRegistrados();

} // namespace edoc
