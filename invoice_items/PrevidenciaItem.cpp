// The tab "Previdência" of an item: the social-security contribution withheld on a service,
// its tax and service types, the principal and additional retentions (computed by
// korva_mat.pkg_item_entrada.calcular_impostos_previdencia), the release of each retention and
// the totals.
#include "invoice_items/TributacaoItem.h"
#include "invoice_items/TributacaoItem_p.h"

#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Processos.h"

#include "shell/C_PesquisaGlobal2.h"
#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"

#include <QApplication>

#include <vector>

using namespace platform;

namespace {
// Background of a retention edit whose release box is ticked; when the box is cleared,
// chkLiberaRetencaoClick gives the edit corBotao, the grey that also marks locked rate edits.
const QColor corLiberada(0xFF, 0xFF, 0xAE);
const QColor corBotao(240, 240, 240);

// The tax types of an entry with social-security withholding allowed for the category (the
// parameter CATEGORIA).
QString sqlTiposImposto()
{
    // The outer queries use the aliases "Código" and "Nome", while edtTipoImpostoExit reads the
    // rest by position: 2 principal, 3 CPRB, 4 to 6 the 15, 20 and 25 year rates, 7 the free-rates
    // flag. Moving a column means changing both. A null PERMITIR_TODAS_CATEGORIAS counts as 1, so
    // such a type is offered for every category.
    return QStringLiteral("SELECT T.CODIGO_TIPO_IMPOSTO \"Código\", T.DESCRICAO \"Nome\", T.REINF_ALIQUOTA_PRINCIPAL,"
                          " T.REINF_ALIQUOTA_CPRB, T.REINF_ALIQUOTA_15_ANOS, T.REINF_ALIQUOTA_20_ANOS,"
                          " T.REINF_ALIQUOTA_25_ANOS, NVL(T.PERMITIR_ALIQUOTAS_DIVERSAS, 0)"
                          " FROM KORVA_FIS.TIPO_IMPOSTO T WHERE T.ENTRADA = 1 AND T.REINF_RETENCAO_PREVIDENCIARIA = 1"
                          " AND (NVL(T.PERMITIR_TODAS_CATEGORIAS, 1) = 1 OR EXISTS (SELECT 1"
                          "   FROM KORVA_FIS.TIPO_IMPOSTO_CATEGORIA_ENTRADA C WHERE C.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO"
                          "   AND C.SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA))");
}
} // namespace

// Stores the tick on the item row, then opens or closes the tab's controls to match. Nothing
// happens while the row is not in edit or when w.Situacao() is "F". Clearing the box leaves the
// amounts already on the row as they are.
void TributacaoItem::chkPossuiContribuicaoClick()
{
    if (!editando())
        return;
    if (w.Situacao() == u"F")
        return;
    const bool marcada = d->chkPossuiContribuicao->isChecked();
    poe("PREV_POSSUI_CONTRIBUICAO", marcada ? 1 : 0);
    HabilitaPrevidencia(marcada);
    // A base is proposed only when the row has none, so a typed base survives ticking again. With
    // goods 1000, accessory expenses 50 and discount 30 it becomes 1020, or 1050 when
    // cbNaoConsideraDesconto is ticked.
    if (marcada && num("PREV_BASE_CALCULO") == 0)
        poe("PREV_BASE_CALCULO", num("VALOR_MERCADORIA") + num("DESPESAS_ACESSORIAS")
                                     - (d->cbNaoConsideraDesconto->isChecked() ? 0 : num("DESCONTO_NOTA")));
    // HabilitaPrevidencia handles edits, labels and speed buttons only, so the two release boxes
    // have to be switched here.
    d->chkLiberaRetencaoPrincipal->setEnabled(marcada);
    d->chkLiberaRetencaoAdicional->setEnabled(marcada);
}

// Switches the direct children of the two panels and the two tab pages. Controls nested deeper,
// and kinds other than DBEdit, Label and SpeedButton, keep their state.
void TributacaoItem::HabilitaPrevidencia(bool Habilita)
{
    previdenciaHabilitada = Habilita;   // the buttons and links act only while it is set
    std::vector<QWidget*> controles;
    for (QWidget* pai : {static_cast<QWidget*>(d->pnlPrevClient), static_cast<QWidget*>(d->pnlTotalPrev),
                         static_cast<QWidget*>(d->tbPrincipal), static_cast<QWidget*>(d->tbAdicional)})
        for (QWidget* c : pai->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            controles.push_back(c);
    for (QWidget* c : controles) {
        const bool edit = dynamic_cast<ui::DBEdit*>(c) != nullptr;
        if (!(edit || dynamic_cast<ui::Label*>(c) || dynamic_cast<ui::SpeedButton*>(c)))
            continue;
        c->setEnabled(Habilita);
        // Only edits tagged 1 also change colour and read-only state; other edits are just enabled
        // or disabled, so their own read-only setting stays.
        if (edit && TagDoControle(c) == 1) {
            ui::setBackground(c, Habilita ? QColor(Qt::white) : corBotao);
            static_cast<ui::DBEdit*>(c)->setReadOnly(!Habilita);
        }
    }
    // the amounts not withheld and the totals are computed, never typed (opening the window's
    // areas for editing made them writable)
    for (ui::DBEdit* e : {d->edtPrincipalRetido, d->edtPrincipalTotal, d->edtValorProcessoAdicional, d->edtAdicionalTotal,
                          d->edtTotalGeralPrevidencia})
        e->setReadOnly(true);
}

// Sends bases and rates from the item row to the stored procedure, puts the two returned
// retentions on the row and then renews the totals. The procedure runs even when the row is not in
// edit, but its results are then dropped.
void TributacaoItem::CalculaRetencaoPrevidencia()
{
    db::StoredProc sp;
    sp.setStoredProcName(QStringLiteral("KORVA_MAT.PKG_ITEM_ENTRADA.CALCULAR_IMPOSTOS_PREVIDENCIA"));
    // Each pair joins a procedure parameter to the item column that feeds it. A null column marks
    // a result: it is passed as InOut with 0 and read back after the call.
    const std::pair<const char*, const char*> parametros[] = {
        {"p_prev_base_calculo", "PREV_BASE_CALCULO"},       {"p_prev_aliquota", "PREV_ALIQUOTA"},
        {"p_valor_principal", nullptr},                     {"p_prev_base_15_anos", "PREV_BASE_15_ANOS"},
        {"p_prev_aliquota_15_anos", "PREV_ALIQUOTA_15_ANOS"}, {"p_prev_base_20_anos", "PREV_BASE_20_ANOS"},
        {"p_prev_aliquota_20_anos", "PREV_ALIQUOTA_20_ANOS"}, {"p_prev_base_25_anos", "PREV_BASE_25_ANOS"},
        {"p_prev_aliquota_25_anos", "PREV_ALIQUOTA_25_ANOS"}, {"p_valor_adicional", nullptr}};
    for (const auto& [nome, coluna] : parametros)
        sp.params()
            .add(QString::fromLatin1(nome), db::FieldKind::Float, coluna ? db::ParamDirection::In : db::ParamDirection::InOut)
            .setAsFloat(coluna ? num(coluna) : 0);
    sp.execProc();
    if (!editando())
        return;
    // A released retention belongs to the user, so the computed amount is written only while its
    // box is clear. The totals below then use whichever amount the row holds.
    if (!d->chkLiberaRetencaoPrincipal->isChecked())
        poe("PREV_RETENCAO_PRINCIPAL", sp.paramByName(QStringLiteral("p_valor_principal")).asFloat());
    if (!d->chkLiberaRetencaoAdicional->isChecked())
        poe("PREV_RETENCAO_ADICIONAL", sp.paramByName(QStringLiteral("p_valor_adicional")).asFloat());
    TotalizaRetencaoPrevidencia();
}

// Derives the three totals from the amounts on the row, so it must run after any of them changes.
// For example, principal 1100 less 100 subcontracted and 200 in processes gives 800, additional 50
// less 10 in processes gives 40, and the general total is 840. Results are not held at zero:
// larger deductions give a negative total.
void TributacaoItem::TotalizaRetencaoPrevidencia()
{
    if (!editando())
        return;
    const double principal = num("PREV_RETENCAO_PRINCIPAL") - num("PREV_RETENCAO_SUBCONTRATADO")
                             - num("PREV_VALOR_PROCESSO_PRINCIPAL");
    const double adicional = num("PREV_RETENCAO_ADICIONAL") - num("PREV_VALOR_PROCESSO_ADICIONAL");
    poe("PREV_TOTAL_PRINCIPAL", principal);
    poe("PREV_TOTAL_ADICIONAL", adicional);
    poe("PREV_TOTAL_GERAL", principal + adicional);
}

void TributacaoItem::btnTipoImpostoClick()
{
    if (!previdenciaHabilitada || !d->btnTipoImposto->isEnabled() || !F_PesquisaGlobal2)
        return;
    // The inner query is wrapped so that the search shows just code and name, while the category
    // filter stays the same as for a typed code.
    const QVariant codigo =
        F_PesquisaGlobal2->Open(QStringLiteral("SELECT \"Código\", \"Nome\" FROM (%1) ORDER BY 1").arg(sqlTiposImposto()),
                                {{QStringLiteral("CATEGORIA"), numNota("SEQUENCIAL_CATEGORIA_ENTRADA")}}, 1, 2, 0,
                                pgStyle::pgWordSearch);
    Escolhe(codigo, "CODIGO_TIPO_IMPOSTO", &TributacaoItem::edtTipoImpostoExit);
}

// Takes the description and rates of the typed tax type and recalculates the retentions. A blank
// code or one not found empties the description and returns early, leaving the rates and amounts
// of the previous type on the row.
void TributacaoItem::edtTipoImpostoExit()
{
    if (texto("CODIGO_TIPO_IMPOSTO").trimmed().isEmpty()) {
        poeValor("DESCRICAO_TIPO_IMPOSTO", QVariant());
        return;
    }
    // The lookup filters the same list the search button shows, so a code that exists but is not
    // allowed for the invoice's category is reported as not found.
    const auto st = db::mainConnection().prepare(
        QStringLiteral("SELECT * FROM (%1) WHERE \"Código\" = :CODIGO").arg(sqlTiposImposto()));
    st->bind(QStringLiteral("CATEGORIA"), numNota("SEQUENCIAL_CATEGORIA_ENTRADA"));
    st->bind(QStringLiteral("CODIGO"), num("CODIGO_TIPO_IMPOSTO"));
    st->execute();
    if (!st->next()) {
        poeValor("DESCRICAO_TIPO_IMPOSTO", QVariant());
        ui::dialogs().warning(QStringLiteral("Código tipo imposto informado não foi encontrado.\r"
                                             " Verifique o cadastro de Tipo Imposto!"));
        ui::focusControl(d->edtTipoImposto);
        return;
    }
    // All columns are copied out before the statement is reset; a null rate becomes 0.
    const QVariant descricao = st->value(1);
    const double principal = st->value(2).toDouble(), cprb = st->value(3).toDouble();
    const double a15 = st->value(4).toDouble(), a20 = st->value(5).toDouble(), a25 = st->value(6).toDouble();
    const bool diversas = st->value(7).toDouble() != 0;
    st->reset();
    poeValor("DESCRICAO_TIPO_IMPOSTO", descricao);
    const QVariant receitaBruta = BuscaValor(QStringLiteral("KORVA_MAT.FORNECEDOR"), QStringLiteral("PREVIDENCIA_SOBRE_RECEITA_BRU"),
                                             QStringLiteral("CODIGO_FORNECEDOR"), QString(), valorNota("CODIGO_FORNECEDOR"));
    // The supplier's flag picks the main rate: exactly 1 takes the CPRB rate, while null or
    // another value takes the principal rate. The three additional rates do not depend on it.
    poe("PREV_ALIQUOTA", !db::isNull(receitaBruta) && receitaBruta.toDouble() == 1 ? cprb : principal);
    poe("PREV_ALIQUOTA_15_ANOS", a15);
    poe("PREV_ALIQUOTA_20_ANOS", a20);
    poe("PREV_ALIQUOTA_25_ANOS", a25);
    // Only null amounts become 0, so values already entered survive a change of tax type. A column
    // the dataset lacks is skipped.
    for (const char* c : {"PREV_BASE_CALCULO", "PREV_RETENCAO_SUBCONTRATADO", "PREV_BASE_15_ANOS", "PREV_BASE_20_ANOS",
                          "PREV_BASE_25_ANOS", "PREV_RETENCAO_ADICIONAL"})
        if (db::Field* f = item().findField(QString::fromLatin1(c)); f && f->isNull())
            f->setAsFloat(0);
    // The flag must be on the row before tbPrevidenciaShow, which reads it from there to lock or
    // open the rate edits.
    poe("PERMITIR_ALIQUOTAS_DIVERSAS", diversas ? 1 : 0);
    CalculaRetencaoPrevidencia();
    tbPrevidenciaShow();
}

void TributacaoItem::btnTipoServicoClick()
{
    if (!previdenciaHabilitada || !d->btnTipoServico->isEnabled() || !F_PesquisaGlobal2)
        return;
    const QVariant codigo = F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT CODIGO \"Código\", DESCRICAO \"Descrição\" FROM KORVA_FIS.V_REINF_CLASSIFICACAO_SERVICOS"
                       " ORDER BY 1"),
        1, 2, 0, pgStyle::pgWordSearch);
    Escolhe(codigo, "CODIGO_TIPO_SERVICO", &TributacaoItem::edtTipoServicoExit);
}

// Fills in the description of the typed service type. No retention depends on this code, so
// nothing is recalculated.
void TributacaoItem::edtTipoServicoExit()
{
    if (texto("CODIGO_TIPO_SERVICO").trimmed().isEmpty()) {
        poeValor("DESCRICAO_TIPO_SERVICO", QVariant());
        return;
    }
    const QVariant descricao = BuscaValor(QStringLiteral("KORVA_FIS.V_REINF_CLASSIFICACAO_SERVICOS"), QStringLiteral("DESCRICAO"),
                                  QStringLiteral("CODIGO"), QString(), num("CODIGO_TIPO_SERVICO"));
    // Written before the null check, so an unknown code also clears the description of the
    // previous one.
    poeValor("DESCRICAO_TIPO_SERVICO", descricao);
    if (db::isNull(descricao)) {
        ui::dialogs().warning(QStringLiteral("Código tipo serviço informado não foi encontrado."));
        ui::focusControl(d->edtTipoServico);
    }
}

// Lets the four rates be typed only when the tax type permits differing rates. Called when a tax
// type is taken as well, because the flag may change while the tab is open.
void TributacaoItem::tbPrevidenciaShow()
{
    const bool diversas = num("PERMITIR_ALIQUOTAS_DIVERSAS") != 0;
    for (ui::DBEdit* e : {d->edtPrincipalAliq, d->edtAliq15Anos, d->edtAliq20Anos, d->edtAliq25Anos}) {
        e->setReadOnly(!diversas);
        ui::setBackground(e, diversas ? QColor(Qt::white) : corBotao);
    }
}

// One handler serves both release boxes: the box passed in decides which edit and which column are
// used, and a box other than the principal one is treated as the additional.
void TributacaoItem::chkLiberaRetencaoClick(ui::CheckBox* Caixa)
{
    ui::DBEdit* e = Caixa == d->chkLiberaRetencaoPrincipal ? d->edtPrincipalRetApurada : d->edtAdicionalApurada;
    const bool marcada = Caixa->isChecked();
    if (editando())
        poe(Caixa == d->chkLiberaRetencaoPrincipal ? "LIBERA_RETENCAO_PRINCIPAL" : "LIBERA_RETENCAO_ADICIONAL",
            marcada ? 1 : 0);
    e->setEnabled(marcada);
    e->setReadOnly(!marcada);
    ui::setBackground(e, marcada ? corLiberada : corBotao);
    // Clearing the box gives the retention back to the calculation, which replaces a typed amount,
    // since CalculaRetencaoPrevidencia passes over released retentions only.
    if (!marcada && editando())
        CalculaRetencaoPrevidencia();
}

// The item is stored first (the item dataset's own checks before a post run once, inside the
// save), so that the process rows have their item; the dialog's total then goes into the
// column and the retentions are computed again.
void TributacaoItem::AbreProcessosRetencao(int Tipo, const char* Coluna)
{
    if (!previdenciaHabilitada)
        return;
    db::Dataset& it = item();
    const double sequencial = num("SEQUENCIAL_ITEM_ENTRADA");
    const double empresa = numNota("CODIGO_EMPRESA");
    // Puts the row back in edit on every way out, including an exception from the save or the
    // dialog. A closed or empty dataset is left alone.
    struct VoltaAEditar {
        db::Dataset& ds;
        ~VoltaAEditar()
        {
            if (ds.active() && !ds.isEditing() && !ds.isEmpty())
                ds.edit();
        }
    } volta{it};
    w.Grava();
    TF_Nota_Entrada_Detalhe_Item_Processos dialogo(nullptr, sequencial, TipoProcessoRetencao(Tipo), empresa);
    dialogo.showModal();
    // The guard acts only when the method ends, but the total is written now, so the row must be
    // in edit already.
    if (!it.isEditing())
        it.edit();
    // The dialog's total replaces the column's value rather than adding to it; the recalculation
    // then deducts it in the totals.
    poe(Coluna, dialogo.valorTotalDosProcessos());
    CalculaRetencaoPrevidencia();
}
