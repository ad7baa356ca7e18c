#pragma once
// What the NF-e page keeps besides the window's lists and what the window offers its kinds
// (edoc/gerenciador/Moldura.h); for the page's own sources only.
#include "edoc/nfe/PaginaNFe.h"

#include "edoc/TX2NFe.h"

namespace edoc {

struct PaginaNFe::Estado {
    // The TX2 of each NF-e sent from this window.
    edoc::GeradorTX2NFe gerador;
};

} // namespace edoc
