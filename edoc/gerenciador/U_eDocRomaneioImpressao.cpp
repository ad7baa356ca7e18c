// The load page's own prints: the commitment term of the ticked loads, printed from the stored
// document model the company's sales parameters name, and the load list as a spreadsheet.
#include "edoc/gerenciador/U_eDocPrivate.h"

#include "shell/U_KORVA.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"

using namespace edoc::janela;

namespace {

// The loads of the NF-e under key 1, each once, in load order.
const QString kSqlRomaneiosTermoCompromisso = QStringLiteral(
    "SELECT DISTINCT NS.SEQUENCIAL_ROMANEIO FROM KORVA_MAT.NOTA_SAIDA NS"
    " WHERE NS.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)"
    "   AND NS.SEQUENCIAL_ROMANEIO IS NOT NULL"
    " ORDER BY NS.SEQUENCIAL_ROMANEIO");

} // namespace

QString TF_eDoc::romaneiosTermoCompromisso()
{
    Private& p = *d;
    // The NF-e of the ticked rows of the load grid under key 1, whichever page is in front.
    LimpaClausulaIn(1);
    d->V_QtdeReentradaSelecionado = 0;
    if (p.Q_Romaneio.active()) {
        const db::Bookmark marca = p.Q_Romaneio.bookmark();
        for (p.Q_Romaneio.first(); !p.Q_Romaneio.eof(); p.Q_Romaneio.next()) {
            if (p.Q_Romaneio.fieldByName(QStringLiteral("SEL")).asString() != QLatin1String("1"))
                continue;
            InsereClausulaIn(1, p.Q_Romaneio.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat());
            if (p.Q_Romaneio.fieldByName(QStringLiteral("REENTREGA")).asString() == QLatin1String("Sim"))
                ++d->V_QtdeReentradaSelecionado;
        }
        if (p.Q_Romaneio.bookmarkValid(marca))
            p.Q_Romaneio.gotoBookmark(marca);
    }
    db::Query q(kSqlRomaneiosTermoCompromisso);
    q.open();
    QStringList romaneios;
    for (q.first(); !q.eof(); q.next())
        romaneios << q.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asString();
    return romaneios.join(QStringLiteral("\r\n"));
}

void TF_eDoc::btnTermoCompromissoClick()
{
    Private& p = *d;
    if (!p.Q_ParametrosVendas.active()) {
        db::Query& ativa = retornaQueryAtiva();
        p.Q_ParametrosVendas.paramByName(QStringLiteral("codigo_empresa"))
            .setAsFloat(ativa.active() && !ativa.isEmpty() ? ativa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat() : 0);
        p.Q_ParametrosVendas.open();
    }
    db::Field* modelo = p.Q_ParametrosVendas.findField(QStringLiteral("ID_DOCUMENTO_TERMO_COMPROMISSO"));
    if (p.Q_ParametrosVendas.isEmpty() || !modelo || modelo->isNull()) {
        ui::dialogs().warning(QStringLiteral("É necessário parametrizar o documento referente ao Termo de Compromisso nos Parâmetros "
                                             "Comerciais aba Faturamento. Verifique!"));
        db::abort();
    }
    const QString romaneios = romaneiosTermoCompromisso();
    // Invoices without a load print nothing.
    if (romaneios.isEmpty())
        return;
    if (!imprimeTermoCompromisso)
        throw db::Error(QStringLiteral("A impressão de documentos não está disponível neste programa."));
    imprimeTermoCompromisso(modelo->asFloat(), romaneios);
}

void TF_eDoc::btnExportaRomaneioExcelClick()
{
    Private& p = *d;
    if (p.Q_Romaneio.active() && !p.Q_Romaneio.isEmpty())
        ExportaGridExcel(p.DBTVRomaneio);
}
