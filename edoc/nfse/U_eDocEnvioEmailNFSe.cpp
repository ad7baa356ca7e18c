// The NFS-e e-mail of every invoice of a selection, one after the other, with the toolbar off
// while it runs.
#include "edoc/nfse/PaginaNFSe.h"

#include "edoc/gerenciador/PaginaEDocApoio.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"

using namespace edoc::janela;

namespace edoc {

void PaginaNFSe::gerenciaEnvioemailsNFSe(db::Query& selecao)
{
    struct Reabilita {
        TF_eDoc* j;
        ~Reabilita() { j->habilitaBotoesNFe(true); }
    } reabilita{&gerenciador()};
    gerenciador().habilitaBotoesNFe(false);
    for (selecao.first(); !selecao.eof(); selecao.next())
        enviarEmailNFSe(selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat(), selecao.fieldByName(QStringLiteral("NOME_DEST")).asString(),
                        selecao.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString(),
                        selecao.fieldByName(QStringLiteral("ID_ENTIDADE_DEST")).asFloat());
}

} // namespace edoc
