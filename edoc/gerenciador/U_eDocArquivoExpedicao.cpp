// The customers' shipping files after a load's NF-e are sent or re-mailed, with the lines
// in the window's log.
#include "edoc/gerenciador/U_eDocPrivate.h"

#include "edoc/gerenciador/ArquivoExpedicao.h"

void TF_eDoc::enviarArquivoExpedicao(platform::db::Query& selecao)
{
    edoc::EnvioArquivoExpedicao envio([this](const QString& texto, platform::ui::ResultColor cor) { exibirLog(texto, cor); });
    envio.enviarArquivoExpedicao(selecao);
}
