/*
 * Keeps the amounts, weights, item shares and tax rows of an incoming invoice in step with its
 * header. Header values are written to the editor's dataset, while item, cost and tax rows go
 * straight to the database through SQL. A change of products, discount or expenses takes two
 * stages that share the editor's old and new amounts and a pending flag: RecalculaImpostoItens
 * checks the change and sets the flag, then GravaRecalculoItens spreads the amounts over the
 * items, settles the rounding and regenerates the taxes. RecalculoItensGravado must follow to
 * clear the flag and notify the tabs.
 */
#include "incoming_invoice/NotaEntradaValores.h"

#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"
#include "shell/CamposRegistro.h"
#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/text/Rounding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"

#include <vector>

using namespace platform;
using registro::numero;

namespace nota_entrada {

namespace {


// A missing dataset or a missing column counts as 0, so the sums and comparisons below need no
// checks of their own.
double campo(db::Dataset* h, const char* nome)
{
    db::Field* f = h ? h->findField(QString::fromLatin1(nome)) : nullptr;
    return f ? numero(f->value()) : 0;
}

// Needs a dataset that is not null; the callers return early without a header. A row already in
// Edit or Insert keeps its state.
void editaCabecalho(db::Dataset* h)
{
    if (!h->isEditing())
        h->edit();
}

double chaveNota(TF_Nota_Entrada_Detalhe_Novo& e) { return campo(e.Cabecalho(), "SEQUENCIAL_NOTA_ENTRADA"); }

void avisaAbas(TF_Nota_Entrada_Detalhe_Novo& e)
{
    for (const auto& a : e.Abas())
        a->NotaRecalculada();
}

} // namespace

// Computes the total from the header columns alone, without reading the items or saving. For
// example, products 1000, discounts 50, freight 30, expenses 20 and IPI 100 give 1000 - 50 + 30 +
// 20 + 100 = 1100. VALOR_IMPOSTO_IMPORTACAO is not part of the sum. When v_nf_importacao_cat108 is
// set, the total stays as it is.
void Valor_Total(TF_Nota_Entrada_Detalhe_Novo& e)
{
    if (e.v_nf_importacao_cat108())
        return;
    db::Dataset* h = e.Cabecalho();
    if (!h)
        return;
    // A failure (a value that does not convert, a header that cannot be edited, a total the
    // column refuses) is the caller's: the stored total is never replaced by 0 in silence.
    editaCabecalho(h);
    const double total = campo(h, "TOTAL_PRODUTOS") - campo(h, "DESCONTOS") + campo(h, "FRETE")
                         + campo(h, "DESPESAS_ACESSORIAS") + campo(h, "VALOR_IPI") + campo(h, "SUBSTITUICAO_ICMS")
                         + campo(h, "VALOR_SERVICO");
    registro::define(h, "VALOR_TOTAL", total);
}

// Replaces three header columns with the sums of the stored items, so item changes must be in the
// database before the call. An invoice without items gets 0 in all three, whatever the header
// held.
void AtualizaValorNota(TF_Nota_Entrada_Detalhe_Novo& e)
{
    db::Dataset* h = e.Cabecalho();
    if (!h)
        return;
    auto st = db::mainConnection().prepare(QStringLiteral(
        "SELECT NVL(SUM(valor_icms_st), 0), NVL(SUM(valor_frete), 0), NVL(SUM(valor_imposto_importacao), 0)"
        "  FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"));
    st->bind(0, chaveNota(e));
    st->execute();
    // An aggregate without GROUP BY gives one row even when no item matches, and NVL turns its
    // nulls into 0, so the result needs no check.
    st->next();
    const double st_ = st->asDouble(0), frete = st->asDouble(1), importacao = st->asDouble(2);
    st.reset();
    editaCabecalho(h);
    registro::define(h, "SUBSTITUICAO_ICMS", st_);
    registro::define(h, "FRETE", frete);
    registro::define(h, "VALOR_IMPOSTO_IMPORTACAO", importacao);
    e.Grava();
    // Puts the header back in edit state if Grava left it out of it, so that the caller can go on
    // changing columns.
    editaCabecalho(h);
}

// Sets the header's weights from the stored items and leaves the saving to the caller.
void PesoNota(TF_Nota_Entrada_Detalhe_Novo& e)
{
    db::Dataset* h = e.Cabecalho();
    if (!h)
        return;
    // The net weight of an item has three cases: for unit KG the quantity itself; with
    // apuracao_quantidade_expedida 0 or null, the boxes (or the quantity when there is no box
    // count) times peso_liquido, so 10 boxes of 2.5 give 25; otherwise the quantity as it stands.
    auto st = db::mainConnection().prepare(QStringLiteral(
        "SELECT SUM(liquido + tara), SUM(liquido) FROM ("
        " SELECT CASE WHEN i.codigo_unidade_medida = 'KG' THEN i.quantidade"
        "             WHEN NVL(p.apuracao_quantidade_expedida, 0) = 0"
        "               THEN NVL(i.quantidade_caixa, i.quantidade) * p.peso_liquido"
        "             ELSE i.quantidade END liquido,"
        "        NVL(p.quantidade_embalagem, 1) * NVL(p.embalagem_individual, 0) + NVL(em.peso, 0)"
        "          + NVL(p.embalagem_coletiva, 0) tara"
        "   FROM korva_mat.item_entrada i"
        "   JOIN korva_ven.produto p ON p.codigo_material = i.codigo_material"
        "   LEFT JOIN korva_ven.embalagem em ON em.id_embalagem = p.id_embalagem"
        "  WHERE i.sequencial_nota_entrada = :1)"));
    st->bind(0, chaveNota(e));
    st->execute();
    // Each part of tara has a default, so the gross sum is null just when the net sum is: no
    // items, or none with a known weight. The weights already in the header are then kept.
    if (!st->next() || st->isNull(0))
        return;
    const double bruto = st->asDouble(0), liquido = st->asDouble(1);
    st.reset();
    editaCabecalho(h);
    registro::define(h, "PESO_BRUTO", bruto);
    registro::define(h, "PESO_LIQUIDO", liquido);
}

// Decides whether a change of the header amounts must reach the items. It writes no item itself:
// it refuses the change, ignores it, takes it back or marks it as pending.
void RecalculaImpostoItens(TF_Nota_Entrada_Detalhe_Novo& e)
{
    db::Dataset* h = e.Cabecalho();
    if (!h)
        return;
    if (e.new_despesas_acessorias() > 0 && e.new_total_produtos() == 0 && campo(h, "VALOR_SERVICO") == 0) {
        ui::dialogs().error(
            QStringLiteral("Para informar despesas acessórias o campo Valor Produtos deve ser maior que zero!"));
        ui::focusControl(e.component<platform::ui::DBEdit>("DBEdit7"));
        db::abort();
    }
    // Nothing changed, or no share to change
    if (e.new_total_produtos() == e.old_total_produtos() && e.new_descontos() == e.old_descontos()
        && e.new_despesas_acessorias() == e.old_despesas_acessorias())
        return;
    // The old amounts count too: when a discount goes from 50 to 0, the items still hold shares of
    // the 50 that have to be removed.
    if (e.new_despesas_acessorias() <= 0 && e.old_despesas_acessorias() <= 0 && e.new_descontos() <= 0 && e.old_descontos() <= 0)
        return;
    const double nota = chaveNota(e);
    // COUNT of a column skips nulls, so a count of 0 means no items, or items whose flag is null
    // throughout; there is then nothing to mark.
    auto manual = db::mainConnection().prepare(QStringLiteral(
        "SELECT MAX(NVL(tributacao_alterada_manual, 0)), COUNT(tributacao_alterada_manual)"
        "  FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"));
    manual->bind(0, nota);
    manual->execute();
    manual->next();
    const double maximo = manual->asDouble(0);
    const qint64 quantos = manual->asInt64(1);
    manual.reset();
    if (quantos == 0)
        return;
    if (maximo == 1
        && ui::dialogs().message(ui::MsgKind::Warning,
                                 QStringLiteral("Existem tributações que foram alteradas manualmente, devido a essa"
                                                " alteração as tributações serão reprocessadas e as alterações manuais"
                                                " serão perdidas, deseja continuar?"),
                                 ui::Buttons::YesNo)
               != ui::ModalResult::Yes) {
        // Any answer but Yes restores both the header and the editor's new amounts, so the next
        // call finds no difference and does not ask again. A recalculation marked earlier stays
        // pending, and the restored amounts are the ones it was marked for.
        editaCabecalho(h);
        registro::define(h, "TOTAL_PRODUTOS", e.old_total_produtos());
        registro::define(h, "DESCONTOS", e.old_descontos());
        registro::define(h, "DESPESAS_ACESSORIAS", e.old_despesas_acessorias());
        e.setNew_total_produtos(e.old_total_produtos());
        e.setNew_descontos(e.old_descontos());
        e.setNew_despesas_acessorias(e.old_despesas_acessorias());
        return;
    }
    // The items are written with the header's save (GravaRecalculoItens), in its transaction:
    // "Não" to the save question or a failed save leaves them and the tax rows as stored.
    e.setRecalculoItensPendente(true);
    // The accepted amounts become the base of the next comparison. A second call with the same
    // values ends at the test for no change instead of repeating the question.
    e.setOld_total_produtos(e.new_total_produtos());
    e.setOld_descontos(e.new_descontos());
    e.setOld_despesas_acessorias(e.new_despesas_acessorias());
}

// Does nothing unless a recalculation is pending. It reads the amounts from the header columns,
// not from the editor's new values, and leaves the flag set, so a save that fails afterwards can
// run it again.
void GravaRecalculoItens(TF_Nota_Entrada_Detalhe_Novo& e)
{
    db::Dataset* h = e.Cabecalho();
    if (!h || !e.recalculoItensPendente())
        return;
    const double nota = chaveNota(e);
    // Every item of the invoice
    const double produtos = campo(h, "TOTAL_PRODUTOS") + campo(h, "VALOR_SERVICO");
    const double despesasNota = campo(h, "DESPESAS_ACESSORIAS");
    // This sum decides the discount to spread: with item discounts of 5 and a header discount of
    // 20, the invoice discount handed to the items is 0; without item discounts it is 20.
    const double descontosItens = numero(db::mainConnection().scalar(
        QStringLiteral("SELECT NVL(SUM(valor_desconto_item), 0) FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"),
        {nota}));
    // item discounts and the invoice discount are not combined
    const double descontoNota = descontosItens == 0 ? campo(h, "DESCONTOS") : 0;
    // despesas and desconto hold the shares stored before the recalculation. The cost distribution
    // needs them after the update has overwritten the row.
    struct Item {
        double seq, despesas, icms, reducao, base, valorIcms, mercadoria, frete, ipi, tipo, naoConsidera, desconto;
    };
    std::vector<Item> itens;
    {
        // IPI counts only for items flagged to include it in the ICMS base; the others pass 0. The
        // rows are all read before the loop starts to update the same table.
        auto st = db::mainConnection().prepare(QStringLiteral(
            "SELECT sequencial_item_entrada, NVL(despesas_acessorias, 0), NVL(icms, 0), NVL(reducao_icms, 0),"
            "       NVL(base_calculo_icms, 0), NVL(valor_icms_nfe, 0), NVL(valor_mercadoria, 0), NVL(valor_frete, 0),"
            "       CASE WHEN destaca_ipi_base_calculo_icms = 1 THEN NVL(valor_ipi, 0) ELSE 0 END,"
            "       NVL(codigo_tipo_tributacao, 0), NVL(nao_considera_desconto, 0), NVL(desconto_nota, 0)"
            "  FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1 ORDER BY sequencial_item_entrada"));
        st->bind(0, nota);
        st->execute();
        while (st->next())
            itens.push_back({st->asDouble(0), st->asDouble(1), st->asDouble(2), st->asDouble(3), st->asDouble(4),
                             st->asDouble(5), st->asDouble(6), st->asDouble(7), st->asDouble(8), st->asDouble(9),
                             st->asDouble(10), st->asDouble(11)});
    }
    for (Item& i : itens) {
        // Working copies for the calculation: rate, reduction and base start from the stored
        // values, the amounts from 0. What they hold after the call is what the update writes.
        double icms = i.icms, reducao = i.reducao, base = i.base, valorIcms = 0, descontoItem = 0, despesasItem = 0;
        CalculaValoresItem(icms, reducao, base, descontoNota, i.mercadoria, produtos, despesasNota, i.frete, i.ipi,
                           i.tipo, 0, descontoItem, despesasItem, valorIcms, 0, 1, nota, i.seq, i.naoConsidera, 0, 0);
        // The expense share goes to two columns, despesas_acessorias and acrescimo_nota, which the
        // residue step also changes together. Clearing tributacao_alterada_manual means the
        // warning about manual changes does not return until an item is flagged again.
        db::mainConnection().execute(
            QStringLiteral("BEGIN UPDATE korva_mat.item_entrada SET despesas_acessorias = :1, acrescimo_nota = :1,"
                           " icms = :2, reducao_icms = :3, base_calculo_icms = :4, valor_icms_nfe = :5,"
                           " tributacao_alterada_manual = 0, desconto_nota = :6, liberado_valor_icms_nfe = 0,"
                           " liberado_valor_ipi_nfe = 0, liberado_valor_pis_nfe = 0, liberado_valor_cofins_nfe = 0,"
                           " liberado_valor_iss = 0 WHERE sequencial_item_entrada = :7; COMMIT; END;"),
            {despesasItem, icms, reducao, base, valorIcms, descontoItem, i.seq});
        // Passes the old shares beside the new ones, discount before expenses in each pair.
        db::mainConnection().execute(QStringLiteral("BEGIN korva_mat.pkg_item_entrada.atualizar_distribuicao_financ(:1, :2, :3, :4, :5);"
                                         " COMMIT; END;"),
                          {i.seq, i.desconto, i.despesas, descontoItem, despesasItem});
    }
    // The residue is of the discount handed on: with item discounts there is no invoice
    // discount share to settle. The unit costs follow the invoice's discount whatever its kind.
    AjustaDiferencaDescontoDespesa(nota, despesasNota, descontoNota, campo(h, "TOTAL_PRODUTOS"), campo(h, "VALOR_SERVICO"),
                                   campo(h, "DESCONTOS"));
    // Comes last, after the shares have received their residue, so the tax rows are not generated
    // from amounts that still change.
    GeraTributacaoNota(nota);
}

// To be called once the save has succeeded. Clearing the flag here rather than in
// GravaRecalculoItens keeps the recalculation pending when the save fails between the two.
void RecalculoItensGravado(TF_Nota_Entrada_Detalhe_Novo& e)
{
    if (!e.recalculoItensPendente())
        return;
    e.setRecalculoItensPendente(false);
    avisaAbas(e);
}

// Settles what rounding leaves between the header amounts and the sum of the item shares, then
// updates the unit costs. Negative arguments mean "not given": descontos_nota then falls back to
// descontos, and total_produtos to the stored header.
void AjustaDiferencaDescontoDespesa(double sequencial_nota_entrada, double despesas_acessorias, double descontos,
                                    double total_produtos, double valor_servico, double descontos_nota)
{
    if (descontos_nota < 0)
        descontos_nota = descontos;
    db::Connection& c = db::mainConnection();
    const QVariant nota = sequencial_nota_entrada;
    // Both values come from the stored row here, so a valor_servico passed along with a negative
    // total is replaced.
    if (total_produtos < 0) {
        auto n = c.prepare(QStringLiteral("SELECT NVL(total_produtos, 0), NVL(valor_servico, 0) FROM korva_mat.nota_entrada"
                                          " WHERE sequencial_nota_entrada = :1"));
        n->bind(0, nota);
        n->execute();
        total_produtos = n->next() ? n->asDouble(0) : 0;
        valor_servico = n->isNull(1) ? 0 : n->asDouble(1);
    }
    // The item of the largest total, when the items add up to the invoice
    auto st = c.prepare(QStringLiteral(
        "SELECT i.sequencial_item_entrada, s.acrescimo, s.desconto FROM korva_mat.item_entrada i,"
        "  (SELECT NVL(SUM(acrescimo_nota), 0) acrescimo, NVL(SUM(desconto_nota), 0) desconto,"
        "          NVL(SUM(valor_total), 0) total FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1) s"
        " WHERE i.sequencial_nota_entrada = :1 AND ROUND(:2, 2) = ROUND(s.total, 2)"
        " ORDER BY i.valor_total DESC, i.sequencial_item_entrada"));
    st->bind(0, nota);
    st->bind(1, total_produtos + valor_servico);
    st->execute();
    if ((descontos > 0 || despesas_acessorias > 0) && st->next()) {
        const QVariant item = st->value(0);
        // A discount of 10.00 over three equal items gives 3 x 3.33 = 9.99, and the chosen item
        // receives the missing 0.01. A sum that is too high gives a negative residue. Rounding to
        // cents keeps floating-point noise from counting as a difference.
        const double diferencaDesconto = text::roundHalfEvenBinary(descontos - st->asDouble(2), 2);
        const double diferencaDespesas = text::roundHalfEvenBinary(despesas_acessorias - st->asDouble(1), 2);
        st.reset();
        if (diferencaDesconto != 0 || diferencaDespesas != 0) {
            c.execute(QStringLiteral("BEGIN UPDATE korva_mat.item_entrada SET desconto_nota = NVL(desconto_nota, 0) + :1,"
                                     " acrescimo_nota = NVL(acrescimo_nota, 0) + :2,"
                                     " despesas_acessorias = NVL(despesas_acessorias, 0) + :2"
                                     " WHERE sequencial_item_entrada = :3; COMMIT; END;"),
                      {diferencaDesconto, diferencaDespesas, item});
            // The adjusted item's cost distribution
            auto d = c.prepare(QStringLiteral(
                "SELECT MAX(o.id_objeto_custo_item_entrada), MAX(NVL(i.valor_total, 0) + NVL(i.despesas_acessorias, 0)"
                "       - NVL(i.desconto_nota, 0) + NVL(i.valor_icms_st_retido, 0)) - SUM(o.valor),"
                "       MAX(NVL(i.valor_total, 0) + NVL(i.despesas_acessorias, 0) - NVL(i.desconto_nota, 0)) - SUM(o.valor)"
                "  FROM korva_mat.item_entrada i JOIN korva_mat.objeto_custo_item_entrada o"
                "    ON o.codigo_material = i.codigo_material AND o.sequencial_nota_entrada = i.sequencial_nota_entrada"
                "   AND o.codigo_almoxarifado = i.codigo_almoxarifado"
                " WHERE i.sequencial_item_entrada = :1 GROUP BY i.sequencial_item_entrada"));
            d->bind(0, item);
            d->execute();
            // Column 2 leaves out the retained ST and column 1 includes it. Both must differ from
            // 0 before a line is changed, so a distribution that matches the net value with or
            // without the ST stays as it is.
            if (d->next() && !d->isNull(0) && text::roundHalfEvenBinary(d->asDouble(2), 2) != 0) {
                const double diferenca = text::roundHalfEvenBinary(d->asDouble(1), 2);
                const QVariant linha = d->value(0);
                d.reset();
                if (diferenca != 0)
                    c.execute(QStringLiteral("BEGIN UPDATE korva_mat.objeto_custo_item_entrada SET valor = valor + :1"
                                             " WHERE id_objeto_custo_item_entrada = :2; COMMIT; END;"),
                              {diferenca, linha});
            }
        }
    } else {
        st.reset();
    }
    // The unit costs after an invoice discount (the items' own discounts or its share)
    if (descontos_nota <= 0)
        return;
    // The function's result is divided by quantidade_und, with 1 in place of null or 0 to avoid a
    // division by zero: 120 over 12 units gives 10. This covers all items of the invoice, not just
    // the adjusted one.
    c.execute(QStringLiteral(
                  "UPDATE korva_mat.item_entrada SET valor_unitario ="
                  " korva_mat.calcula_valor_unitario(sequencial_nota_entrada, codigo_material, :1, :2)"
                  " / CASE WHEN NVL(quantidade_und, 0) = 0 THEN 1 ELSE quantidade_und END"
                  " WHERE sequencial_nota_entrada = :3"),
              {descontos_nota, total_produtos, nota});
}

// During an automatic import a sequence above 0 takes precedence over the header's key. Without
// either, the result is 0.
double ChaveNotaTributacao(const TF_Nota_Entrada_Detalhe_Novo& e)
{
    if (ModoImportacaoAutomatica() && e.SequenceNotaEntradaImportacao() > 0)
        return e.SequenceNotaEntradaImportacao();
    return campo(e.Cabecalho(), "SEQUENCIAL_NOTA_ENTRADA");
}

// The tabs are told after the generation, so that what they reload is the new set of tax rows.
void GeraTributacaoEditor(TF_Nota_Entrada_Detalhe_Novo& e)
{
    GeraTributacaoNota(ChaveNotaTributacao(e));
    for (const auto& a : e.Abas())
        a->TributacaoGerada();
}

// Deletes the rows of origin 'A' or without origin before generating, so that a repeated call does
// not pile them up. Rows of any other origin survive the delete.
void GeraTributacaoNota(double sequencial_nota_entrada)
{
    db::mainConnection().execute(QStringLiteral("DELETE /*PRG# 4488*/ FROM korva_mat.tributacao_entrada"
                                     " WHERE sequencial_nota_entrada = :1 AND NVL(origem, 'A') = 'A'"),
                      {sequencial_nota_entrada});
    db::mainConnection().execute(QStringLiteral("BEGIN korva_mat.pkg_tributacao_entrada.gera_tributacao_item(:sequencial_nota); COMMIT; END;"),
                      {sequencial_nota_entrada});
}

} // namespace nota_entrada
