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

namespace edoc {

// What the frame asks of a kind. The frame calls it at its own steps; a kind that offers
// none of them is still reachable by its name (its own entry points take the frame).
class PaginaEDoc {
public:
    virtual ~PaginaEDoc() = default;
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
