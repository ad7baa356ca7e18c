#include "edoc/nfe/PaginaNFe.h"
#include "edoc/nfe/U_eDocContingenciaEPEC.h"

#include "edoc/gerenciador/U_eDoc.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace db = platform::db;
namespace ui = platform::ui;

// The pending-EPEC list over the manager window: its company, log, selection and NF-e resolve.
TF_eDocContingenciaEPEC::TF_eDocContingenciaEPEC(TF_eDoc* gerenciador)
    : TF_eDocContingenciaEPEC(GerenciadorContingenciaEPEC{
          gerenciador,
          [gerenciador]() -> int {
              if (!gerenciador)
                  return 0;
              if (gerenciador->vCodigoEmpresa != 0)
                  return gerenciador->vCodigoEmpresa;
              db::Query& ativa = gerenciador->retornaQueryAtiva();
              return ativa.active() && !ativa.isEmpty() ? int(ativa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger()) : 0;
          },
          [gerenciador]() -> ui::ResultPanel* { return gerenciador ? gerenciador->RichProgresso() : nullptr; },
          [gerenciador]() -> db::Query& { return gerenciador->Q_NFeSelecionada(); },
          [gerenciador](db::Query& notas) { gerenciador->resolverNFeFacade(notas); }})
{
}

namespace edoc {

bool PaginaNFe::contingenciaEPEC()
{
    TF_eDocContingenciaEPEC lista(&gerenciador());
    lista.showModal();
    return true;
}

void RegistraNFe()
{
    RegistraPaginaEDoc(QStringLiteral("nfe"), [](TF_eDoc& f) { return std::make_unique<PaginaNFe>(f); });
}

PaginaNFe& nfe(TF_eDoc& gerenciador)
{
    RegistraNFe();
    return static_cast<PaginaNFe&>(*gerenciador.pagina(QStringLiteral("nfe")));
}

} // namespace edoc
