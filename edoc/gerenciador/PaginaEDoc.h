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
namespace platform::db { class Query; }

namespace edoc {

// What the frame asks of a kind. The toolbar's operations go to the kind whose page is the
// visible one (ativa); a kind without a page of its own (the point of sale) is reached by its
// name only, through its own entry points, which take the frame.
class PaginaEDoc {
public:
    explicit PaginaEDoc(TF_eDoc& gerenciador) : m_gerenciador(gerenciador) {}
    virtual ~PaginaEDoc() = default;
    TF_eDoc& gerenciador() const { return m_gerenciador; }

    virtual bool ativa() { return false; }
    // The page's ticked documents (key 1 of KORVA.CLAUSULA_IN, the frame's selection query).
    virtual platform::db::Query& selecionar() = 0;
    // "Envia", "Resolve", "Atualiza Status" on the page's selection.
    virtual void enviar(platform::db::Query& selecao) = 0;
    virtual void resolver(platform::db::Query& selecao) = 0;
    virtual void atualizarStatus() = 0;
    // The e-mails of the selection; the XML of one document into `pasta` (raises with the reason).
    virtual void reenviarEmails(platform::db::Query& selecao) = 0;
    virtual void exportarXml(const QString& chave, const QString& pasta, double id_nota) = 0;
    // One authorised document of the cancellation loop.
    virtual void cancelar(const QString& chave, double id_nota) = 0;

private:
    TF_eDoc& m_gerenciador;
};

// A kind reached by its name only: none of the toolbar's operations is ever asked of it.
class PaginaSemLista : public PaginaEDoc {
public:
    using PaginaEDoc::PaginaEDoc;
    platform::db::Query& selecionar() override;
    void enviar(platform::db::Query&) override {}
    void resolver(platform::db::Query&) override {}
    void atualizarStatus() override {}
    void reenviarEmails(platform::db::Query&) override {}
    void exportarXml(const QString&, const QString&, double) override {}
    void cancelar(const QString&, double) override {}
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
