#pragma once
// The NF-e of the manager window, a kind of the manager (edoc/gerenciador/PaginaEDoc.h). The
// NF-e list, its toolbar and the send road are still the window's own; the kind holds the
// list of the NF-e emitted in EPEC contingency that are still pending.
//
//     edoc::RegistraNFe();   // at the module's start-up
#include "edoc/gerenciador/PaginaEDoc.h"

namespace edoc {

class PaginaNFe final : public PaginaSemLista {
public:
    using PaginaSemLista::PaginaSemLista;

    // The pending EPEC list over the window, modal.
    bool contingenciaEPEC() override;
};

// Registers the kind "nfe"; a second call changes nothing.
void RegistraNFe();
// The NF-e page of a manager window (registering the kind first).
PaginaNFe& nfe(TF_eDoc& gerenciador);

} // namespace edoc
