// Side steps of the load and cattle-purchase roads of the document manager: the withheld
// ICMS-ST units an outgoing invoice gives back when its billing is undone, the stock
// reclassification the integration webhook is told of on that undo, and the closed SIGSIF
// slaughter apuration that forbids cancelling a cattle purchase's NF-e.
#include "edoc/gerenciador/U_eDocPrivate.h"

#include "connectors/Webhooks_API_Reclassificacao.h"

#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace db = platform::db;

namespace {

// The control rows of the outgoing invoice whose incoming item exists.
const QString kSqlControleICMSSTRetidoSaida = QStringLiteral(
    "SELECT C.ID_CONTROLE_ICMSST_RETIDO, C.SEQUENCIAL_NOTA_ENTRADA, C.CODIGO_MATERIAL"
    "  FROM KORVA_VEN.CONTROLE_ICMSST_RETIDO C"
    " WHERE C.SEQUENCIAL_NOTA_SAIDA = :saida"
    "   AND EXISTS (SELECT 1 FROM KORVA_MAT.ITEM_ENTRADA I WHERE I.SEQUENCIAL_NOTA_ENTRADA = C.SEQUENCIAL_NOTA_ENTRADA"
    "                  AND I.CODIGO_MATERIAL = C.CODIGO_MATERIAL)"
    " ORDER BY C.ID_CONTROLE_ICMSST_RETIDO");

// For the incoming item, the units the other outgoing invoices left (the item's quantity less
// all they used) and their first control row.
const QString kSqlUnidadesDisponiveisICMSST = QStringLiteral(
    "SELECT MIN(C.ID_CONTROLE_ICMSST_RETIDO) ID_CONTROLE,"
    "       (SELECT SUM(NVL(I.QUANTIDADE, 0)) FROM KORVA_MAT.ITEM_ENTRADA I"
    "         WHERE I.SEQUENCIAL_NOTA_ENTRADA = :entrada AND I.CODIGO_MATERIAL = :material)"
    "       - SUM(NVL(C.UNIDADES_UTILIZADAS, 0)) DISPONIVEIS"
    "  FROM KORVA_VEN.CONTROLE_ICMSST_RETIDO C"
    " WHERE C.SEQUENCIAL_NOTA_ENTRADA = :entrada AND C.CODIGO_MATERIAL = :material AND C.SEQUENCIAL_NOTA_SAIDA <> :saida");

// Whether the load has an order item whose stock-entry account names a product of a material
// with an EFD item type, with a batch row of that product.
const QString kSqlRomaneioExigeReclassificacao = QStringLiteral(
    "SELECT COUNT(*) N"
    "  FROM KORVA_VEN.PEDIDO P"
    "  JOIN KORVA_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO"
    "  JOIN KORVA_VEN.CONTA_CORRENTE_PRODUTO CC ON CC.SEQ_CONTA_CORRENTE = I.SEQ_CONTA_CORRENTE_ENTRADA"
    "  JOIN KORVA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = CC.SEQUENCIAL_PRODUTO"
    "  JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = PR.CODIGO_MATERIAL"
    "  JOIN KORVA_FIS.TIPO_ITEM_EFD T ON T.CODIGO_TIPO_ITEM_EFD = M.CODIGO_TIPO_ITEM_EFD"
    " WHERE P.SEQUENCIAL_ROMANEIO = :romaneio"
    "   AND EXISTS (SELECT 1 FROM KORVA_VEN.ITEM_PEDIDO_LOTE L WHERE L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO"
    "                  AND L.SEQUENCIAL_PRODUTO = CC.SEQUENCIAL_PRODUTO)");

// The slaughter batches settled for the purchase order that a closed SIGSIF apuration of
// their slaughter day counts.
const QString kSqlApuracaoSigSifFechada = QStringLiteral(
    "SELECT COUNT(*) N"
    "  FROM KORVA_PEC.ACERTO A"
    "  JOIN KORVA_PEC.ACERTO_LOTE_ABATE AL ON AL.ID_ACERTO = A.ID_ACERTO"
    "  JOIN KORVA_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = AL.ID_LOTE_ABATE"
    "  JOIN KORVA_PCP.SIGSIF_APURACAO_ABATE_LOTE SL ON SL.ID_LOTE_ABATE = L.ID_LOTE_ABATE"
    "  JOIN KORVA_PCP.SIGSIF_APURACAO_ABATE S ON S.ID_SIGSIF_APURACAO_ABATE = SL.ID_SIGSIF_APURACAO_ABATE"
    " WHERE A.ID_ORDEM_COMPRA_GADO = :ordem AND TRUNC(S.DATA_ABATE) = TRUNC(L.DATA)"
    "   AND S.DATA_FECHAMENTO IS NOT NULL AND NVL(S.SITUACAO, 'A') <> 'A'");

// A key typed as text: its number, 0 when it is not one.
double numeroChaveRomaneio(const QString& texto)
{
    bool ok = false;
    const double v = texto.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

bool romaneioExigeReclassificacaoEdoc(double romaneio)
{
    db::Query q(kSqlRomaneioExigeReclassificacao);
    q.paramByName(QStringLiteral("romaneio")).setAsFloat(romaneio);
    q.open();
    return q.fieldByName(QStringLiteral("N")).asInteger() > 0;
}

} // namespace

void TF_eDoc::atualizarUnidadesICMSSTRetido(const QString& sequencialNotaSaida)
{
    const double saida = numeroChaveRomaneio(sequencialNotaSaida);
    db::Query controle(kSqlControleICMSSTRetidoSaida);
    controle.paramByName(QStringLiteral("saida")).setAsFloat(saida);
    controle.open();
    if (controle.isEmpty() || controle.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat() <= 0)
        return;
    db::Query disponiveis(kSqlUnidadesDisponiveisICMSST);
    for (controle.first(); !controle.eof(); controle.next()) {
        disponiveis.close();
        disponiveis.paramByName(QStringLiteral("entrada")).setAsFloat(controle.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat());
        disponiveis.paramByName(QStringLiteral("material")).setAsFloat(controle.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat());
        disponiveis.paramByName(QStringLiteral("saida")).setAsFloat(saida);
        disponiveis.open();
        const db::Field& id = disponiveis.fieldByName(QStringLiteral("ID_CONTROLE"));
        const double unidades = disponiveis.fieldByName(QStringLiteral("DISPONIVEIS")).asFloat();
        if (id.isNull() || unidades <= 0)
            continue;
        // Inside the undo's transaction: a rolled-back undo keeps the units as they were.
        db::mainConnection().execute(QStringLiteral("UPDATE KORVA_VEN.CONTROLE_ICMSST_RETIDO SET UNIDADES_DISPONIVEIS = :1"
                                                    " WHERE ID_CONTROLE_ICMSST_RETIDO = :2"),
                                     {unidades, id.asFloat()});
    }
}

void TF_eDoc::excluirControleICMSSTRetido(double sequencialNotaSaida)
{
    db::mainConnection().execute(QStringLiteral("DELETE FROM KORVA_VEN.CONTROLE_ICMSST_RETIDO WHERE SEQUENCIAL_NOTA_SAIDA = :1"),
                                 {sequencialNotaSaida});
}

void TF_eDoc::postarReclassificacaoDesfazer(const QString& sequencialRomaneio, const QString& operacao)
{
    try {
        if (!romaneioExigeReclassificacaoEdoc(numeroChaveRomaneio(sequencialRomaneio))
            || !RecursoIntegracaoExiste(QString::fromLatin1(Webhooks_API_Reclassificacao::NomeApiWebhooks),
                                        QString::fromLatin1(Webhooks_API_Reclassificacao::NomeRecursoReclassificacao)))
            return;
        Webhooks_API_Reclassificacao::TReclassificacao reclassificacao;
        const QString resultado =
            reclassificacao.Post_Reclassificacao(sequencialRomaneio.trimmed(), operacao, QStringLiteral("FAT"), QStringLiteral("N"));
        if (resultado != QLatin1String("OK"))
            throw db::Error(resultado);
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw db::Error(QStringLiteral("Erro ao comunicar com o WebHooks \r") + QString::fromUtf8(e.what()));
    }
}

bool TF_eDoc::existeApuracaoSigSifFechada(double idOrdemCompra)
{
    db::Query q(kSqlApuracaoSigSifFechada);
    q.paramByName(QStringLiteral("ordem")).setAsFloat(idOrdemCompra);
    q.open();
    return q.fieldByName(QStringLiteral("N")).asInteger() > 0;
}
