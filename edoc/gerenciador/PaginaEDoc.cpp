#include "edoc/gerenciador/PaginaEDoc.h"

#include "edoc/gerenciador/U_eDoc.h"

#include <algorithm>

namespace edoc {

namespace {

std::vector<TipoRegistrado>& registro()
{
    static std::vector<TipoRegistrado> tipos;
    return tipos;
}

} // namespace

void RegistraPaginaEDoc(const QString& nome, FabricaPaginaEDoc fabrica)
{
    auto& tipos = registro();
    if (std::any_of(tipos.begin(), tipos.end(), [&](const TipoRegistrado& t) { return t.nome == nome; }))
        return;
    tipos.push_back({nome, std::move(fabrica)});
}

const std::vector<TipoRegistrado>& tiposRegistrados() { return registro(); }

// Never active, never asked: the NF-e selection, as the frame's own toolbar would take it.
platform::db::Query& PaginaSemLista::selecionar() { return gerenciador().selecionarNFe(); }

} // namespace edoc
