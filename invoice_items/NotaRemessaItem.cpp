// The remittance invoice of an item and its warehouse against the product reception: an
// item of a category that returns goods sent for storage names the outgoing storage
// remittance it returns (NOTA_REMESSA, SEQUENCIAL_NOTA_SAIDA).
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "invoice_items/ItensNotaEntrada.h"
#include "shell/C_PesquisaGlobal2.h"
#include "shell/U_KORVA.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"

namespace db = platform::db;
namespace ui = platform::ui;

namespace {

// From and where of the issued outgoing invoices of a storage-remittance order category
// whose customer is the entity of the invoice's supplier and that carry a product of the
// material.
QString remessasDoFornecedor(qlonglong fornecedor, qlonglong material)
{
    // The text starts at FROM so that each caller puts its own select list in front: the search
    // dialog asks for number and date, the field's exit for the lowest id. Both codes arrive as
    // integers and are formatted as digits, so no quoting is needed. The text already has its
    // WHERE, so a caller adds further conditions with AND.
    return QStringLiteral(
               " FROM KORVA_MAT.NOTA_SAIDA NS"
               " JOIN KORVA_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = NS.SEQUENCIAL_CATEGORIA_PEDIDO"
               " JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = NS.CODIGO_CLIENTE"
               " JOIN KORVA_MAT.FORNECEDOR F ON F.ID_ENTIDADE = C.ID_ENTIDADE"
               " WHERE NS.SITUACAO = 'I' AND CP.REMESSA_ARMAZENAGEM = 1 AND F.CODIGO_FORNECEDOR = %1"
               "   AND EXISTS (SELECT 1 FROM KORVA_VEN.ITEM_SAIDA_PRODUTO ISP"
               "                 JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = ISP.SEQUENCIAL_PRODUTO"
               "                WHERE ISP.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA AND P.CODIGO_MATERIAL = %2)")
        .arg(fornecedor)
        .arg(material);
}

QVariant valorDaNotaRemessa(db::Dataset& nota, const char* nome)
{
    db::Field* f = nota.findField(QString::fromLatin1(nome));
    return f ? f->value() : QVariant();
}

} // namespace

void TF_Nota_Entrada_Detalhe_Item_Novo::btnNotaRemessaClick()
{
    // The handler tests the button itself, so a call that does not come from a click is stopped as
    // well while the button is disabled.
    if (!component<platform::ui::SpeedButton>("btnNotaRemessa")->isEnabled() || !F_PesquisaGlobal2)
        return;
    ui::focusControl(component<platform::ui::DBEdit>("edtNotaRemessa"));
    db::Dataset& item = Item();
    const QString sql =
        QStringLiteral("SELECT DISTINCT NS.NOTA_SAIDA \"Nota Saída\", NS.DATA_SAIDA \"Data Saída\"")
        + remessasDoFornecedor(qlonglong(valorDaNotaRemessa(Nota(), "CODIGO_FORNECEDOR").toDouble()),
                               qlonglong(item.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat()))
        + QStringLiteral(" ORDER BY NS.DATA_SAIDA");
    // A null result means nothing was chosen. The row is put in edit only after this test, so a
    // cancelled search leaves it untouched.
    const QVariant numero = F_PesquisaGlobal2->Open(sql, 1, 1, 0, pgStyle::pgWordSearch);
    if (db::isNull(numero))
        return;
    if (!item.isEditing())
        item.edit();
    item.fieldByName(QStringLiteral("NOTA_REMESSA")).setValue(numero);
    // Setting the number by code does not pass through the edit's exit, so the exit is called here
    // to find the id. It returns at once on a row not in edit, hence the edit() above.
    edtNotaRemessaExit();
}

// Turns the typed number into the id of the remittance. An empty number clears the id too, so the
// row does not keep pointing at the remittance chosen before.
void TF_Nota_Entrada_Detalhe_Item_Novo::edtNotaRemessaExit()
{
    db::Dataset& item = Item();
    if (!item.isEditing())
        return;
    db::Field& seq = item.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"));
    const db::Field& numero = item.fieldByName(QStringLiteral("NOTA_REMESSA"));
    if (numero.isNull() || numero.asString().trimmed().isEmpty()) {
        if (!seq.isNull())
            seq.clear();
        return;
    }
    // MIN always gives one row: null when no remittance matches, and the lowest id when several
    // share the number, for instance 12 for ids 12 and 30. The filter is the same as the search
    // dialog's, so a typed number has to meet the same conditions as a chosen one.
    const QVariant achada = db::mainConnection().scalar(
        QStringLiteral("SELECT MIN(NS.SEQUENCIAL_NOTA_SAIDA)%1 AND NS.NOTA_SAIDA = :1")
            .arg(remessasDoFornecedor(qlonglong(valorDaNotaRemessa(Nota(), "CODIGO_FORNECEDOR").toDouble()),
                                      qlonglong(item.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat()))),
        {numero.asFloat()});
    if (db::isNull(achada)) {
        ui::dialogs().information(QStringLiteral("Atenção! Nota Remessa não localizada. Por favor verifique."));
        // The id is cleared before the abort; otherwise the row would keep the old id beside the
        // new number.
        seq.clear();
        db::abort();
    }
    seq.setValue(achada);
}

// Stops with an error when the item's warehouse differs from the one of the reception, comparing
// the item with the first row of the query.
void TF_Nota_Entrada_Detalhe_Item_Novo::ValidaNotaAlmoxarifado()
{
    db::Dataset& nota = Nota();
    db::Dataset& item = Item();
    db::Query q(QStringLiteral(
        "SELECT /*PRG #1757*/ IRP.ID_RECEPCAO_PRODUTO, IRP.CODIGO_ALMOXARIFADO ALMOXARIFADO_RECEPCAO,"
        " N.SEQUENCIAL_NOTA_ENTRADA, N.NOTA_ENTRADA, N.SERIE, N.CODIGO_EMPRESA, N.CODIGO_FORNECEDOR, N.DATA_EMISSAO,"
        " I.CODIGO_MATERIAL, A.NOME NOME_ALMOXARIFADO"
        " FROM KORVA_VEN.ITEM_RECEPCAO_PRODUTO IRP"
        " JOIN KORVA_MAT.ITEM_ENTRADA I ON I.CODIGO_ALMOXARIFADO = IRP.CODIGO_ALMOXARIFADO"
        " JOIN KORVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"
        " LEFT JOIN KORVA_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = IRP.CODIGO_ALMOXARIFADO"
        " WHERE N.CODIGO_EMPRESA = :CODIGO_EMPRESA AND N.NOTA_ENTRADA = :NOTA_ENTRADA AND N.SERIE = :SERIE"
        "   AND N.CODIGO_FORNECEDOR = :ENTIDADE"
        " ORDER BY IRP.ID_RECEPCAO_PRODUTO, I.SEQUENCIAL_ITEM_ENTRADA"));
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(valorDaNotaRemessa(nota, "CODIGO_EMPRESA").toDouble());
    q.paramByName(QStringLiteral("NOTA_ENTRADA")).setAsFloat(valorDaNotaRemessa(nota, "NOTA_ENTRADA").toDouble());
    q.paramByName(QStringLiteral("SERIE")).setAsString(valorDaNotaRemessa(nota, "SERIE").toString());
    q.paramByName(QStringLiteral("ENTIDADE")).setAsFloat(valorDaNotaRemessa(nota, "CODIGO_FORNECEDOR").toDouble());
    q.open();
    const db::Field& material = item.fieldByName(QStringLiteral("CODIGO_MATERIAL"));
    if (material.isNull())
        return;
    // Without rows each column reads as 0, so an item with a nonzero material code differs from it
    // and the method ends below without a message.
    const auto primeira = [&](const char* nome) {
        return q.isEmpty() ? 0.0 : q.fieldByName(QString::fromLatin1(nome)).asFloat();
    };
    // Two cases pass: the same warehouse, or a first row that is about another material. The
    // message is reached when the material is the same and the warehouse is not.
    if (item.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat() == primeira("ALMOXARIFADO_RECEPCAO")
        || material.asFloat() != primeira("CODIGO_MATERIAL"))
        return;
    const QString texto =
        QStringLiteral("O Almoxarifado: %1 - %2 está Divergente do Almoxarifado %3 - %4 Informado nos Itens da Nota: %5"
                       " Série: %6 Emitida Dia: %7 Por Favor, Verifique o Almoxarifado!")
            .arg(component<platform::ui::DBEdit>("DBEdit11")->text(), item.fieldByName(QStringLiteral("NOME_ALMOXARIFADO")).asString(),
                 q.fieldByName(QStringLiteral("ALMOXARIFADO_RECEPCAO")).asString(),
                 q.fieldByName(QStringLiteral("NOME_ALMOXARIFADO")).asString(),
                 q.fieldByName(QStringLiteral("NOTA_ENTRADA")).asString(), q.fieldByName(QStringLiteral("SERIE")).asString(),
                 q.fieldByName(QStringLiteral("DATA_EMISSAO")).asDateTime().toString(QStringLiteral("dd/MM/yyyy")));
    ui::dialogs().error(texto);
    // The abort comes after the message and stops the operation that asked for this check.
    db::abort();
}
