// The items tab's checks before an item is written: the item dataset's before-post hands the
// item to ChecagemItemEntrada (ChecagemItemEntrada.h), unless only the selection mark
// changed; the cost distribution's check against the item's value.
#include "invoice_items/ItensNotaEntrada.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "invoice_items/ChecagemItemEntrada.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "shell/CamposRegistro.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/ui/Dialogs.h"

using namespace platform;
using registro::valor;
using registro::texto;
using registro::numero;

// Decides which posts get the item checks. It also leaves m_soMarca for Q_Item_EntradaAfterPost,
// which then skips the database write and the invoice recalculation, so marking a row costs
// neither.
void ItensNotaEntrada::Q_Item_EntradaBeforePost()
{
    db::Query& item = Q_Item_Entrada();
    // Only the selection mark changed
    db::Field& marca = item.fieldByName(QStringLiteral("SELECIONADO"));
    // Reset on every post, because a post refused further on never reaches the after-post that
    // clears the flag.
    m_soMarca = false;
    if (!marca.isNull() && marca.oldValue().toString() != marca.value().toString()
        && item.state() == db::DatasetState::Edit) {
        m_soMarca = true;
        return;
    }
    // MarcaTodosItens raises this between edit() and post(), since beforeEdit lowers it. It covers
    // rows whose mark does not change: selecting all over a row already at 1 gives old 1 and new
    // 1, which the test above lets through.
    if (Editor.vSelecao()) {
        m_soMarca = true;
        return;
    }
    ChecagemItemEntrada(*this).Verifica();
}

void ItensNotaEntrada::BeforePostItemEntrada()
{
    ChecagemItemEntrada(*this).Completa();
}

// Compares the stored cost distribution with the item. A difference in value only warns and still
// returns true; false comes only from the maintenance-order quantity.
bool ItensNotaEntrada::Verifica_RateioItem()
{
    db::Query& item = Q_Item_Entrada();
    db::Dataset& nota = *Editor.Cabecalho();
    // The item's cost distribution the item editor shows (never read before it is built).
    TF_Nota_Entrada_Detalhe_Item_Novo* j = ItemEditorConstruido();
    db::Query* objetos = j ? &j->Q_Objeto_Custo_Empenho() : nullptr;
    const bool comObjetos = objetos && objetos->active() && !objetos->isEmpty();
    // The three key values come from the distribution rows when some are loaded, otherwise from
    // the item itself.
    db::Dataset& chave = comObjetos ? static_cast<db::Dataset&>(*objetos) : static_cast<db::Dataset&>(item);
    const std::vector<QVariant> k = {valor(chave, "CODIGO_MATERIAL"), valor(chave, "CODIGO_ALMOXARIFADO"),
                                     valor(chave, "SEQUENCIAL_NOTA_ENTRADA")};
    // A sum without GROUP BY gives one row even when nothing matches, and NVL makes it 0, so
    // next() needs no test.
    auto st = db::mainConnection().prepare(QStringLiteral(
        "SELECT NVL(SUM(valor), 0), NVL(SUM(NVL(quantidade_os_manutencao, 0)), 0) FROM korva_mat.objeto_custo_item_entrada"
        " WHERE codigo_material = :1 AND codigo_almoxarifado = :2 AND sequencial_nota_entrada = :3"));
    for (int i = 0; i < 3; ++i)
        st->bind(i, k[size_t(i)]);
    st->execute();
    st->next();
    const double distribuido = st->asDouble(0), quantidadeOs = st->asDouble(1);
    st.reset();
    const QString formato = QStringLiteral("##,###,###,##0.00");
    const auto mensagemR1 = [&](const QString& distrib, const QString& item_) {
        ui::dialogs().warning(QStringLiteral("O total do rateio custo ( %1 ) não confere com o \r\nvalor da nota ( %2 ) !")
                                  .arg(distrib, item_));
    };
    if (numero(item, "VALOR_MERCADORIA") == 0) {
        if (comObjetos)
            mensagemR1(text::FormatFloat(formato, distribuido), QStringLiteral("0,00"));
        return true;
    }
    // The item's share as the distribution should add up to it: with a total of 1000.00, an
    // invoice discount share of 50.00 and freight of 20.00, montante is 970.00.
    double montante = numero(item, "VALOR_TOTAL");
    if (numero(nota, "DESCONTOS") > 0 && numero(nota, "TOTAL_PRODUTOS") + numero(nota, "VALOR_SERVICO") > 0)
        montante -= numero(item, "DESCONTO_NOTA");
    montante += numero(item, "VALOR_FRETE") + numero(item, "DESPESAS_ACESSORIAS") + numero(item, "VALOR_ICMS_ST_RETIDO");
    // Compared as the texts the user sees (cents)
    const QString textoItem = numero(item, "VALOR_TOTAL") != 0 ? text::FormatFloat(formato, montante) : QString();
    const QString textoDistribuicao = text::FormatFloat(formato, distribuido);
    // Comparing the formatted texts ignores differences below a cent: 970.001 and 970.00 agree.
    if (textoItem != textoDistribuicao) {
        mensagemR1(textoDistribuicao, textoItem);
        return true;
    }
    // Maintenance-order quantity
    if (numero(item, "QUANTIDADE_CONVERSAO") != quantidadeOs && numero(nota, "EXIGE_OS_MNT_APLICACAO_DIRETA") == 1
        && texto(nota, "SITUACAO") != u"F") {
        // Reached only when the values agree. Invoices in SITUACAO F, or without
        // EXIGE_OS_MNT_APLICACAO_DIRETA at 1, pass whatever the quantities are.
        ui::dialogs().error(QStringLiteral("A quantidade ( %1 ) da ordem de serviço na distribuição não confere com a \r\n"
                                           "quantidade do item ( %2 ) ! Por Favor verifique!")
                                .arg(QString::number(quantidadeOs), QString::number(numero(item, "QUANTIDADE_CONVERSAO"))));
        return false;
    }
    return true;
}
