// The CFOP of an item, its tab "ICMS" (situation, rate, reduction, base, value, deferral,
// relief, stated ICMS, book observations), the stock-cost credit boxes, the discount box,
// and the tabs "ICMS ST" and "IPI".
#include "invoice_items/TributacaoItem.h"
#include "invoice_items/TributacaoItem_p.h"

#include "invoice_items/ItensNotaEntrada.h"
#include "invoice_items/RespostasDaRenovacao.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoice_items/U_Valida_Item_Entrada.h"

#include "shell/C_PesquisaGlobal2.h"
#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"

using namespace platform;

namespace {
// Handles what happens when the user leaves an edit, picks a code or clicks a box on the item's
// tax tabs. The usual path of an exit handler is to compare the new figure with the one kept
// before, pass the matching release box through ReiniciaLiberacao when it changed, and then fill
// an AtualizaSituacao that tells VerificaSituacaoItem which figures to compute again. A ticked
// release box keeps its figure out of that recalculation, so the box must be read after
// ReiniciaLiberacao. The CFOP and situation handlers also validate the code, fetch its description
// and set which controls are open.
int inteiro(const QVariant& v) { return db::isNull(v) ? 0 : int(v.toDouble()); }

// Runs `fim` when the scope ends, also when a handler aborts.
template <class F> struct AoSair {
    F fim;
    // A destructor is noexcept by default, so whatever is given as fim must not let an exception
    // out.
    ~AoSair() { fim(); }
};
// Lets the type follow from the lambda in the braces; before C++20 an aggregate needs this guide
// for it.
template <class F> AoSair(F) -> AoSair<F>;
} // namespace

// ---------------------------------------------------------------- CFOP

void TributacaoItem::DBEdit18Enter() { w.setCfop_Old(texto("CODIGO_NATUREZA_OPERACAO")); }

void TributacaoItem::b_cfopClick()
{
    if (!w.component<platform::ui::SpeedButton>("b_cfop")->isEnabled() || !F_PesquisaGlobal2)
        return;
    ui::focusControl(w.component<platform::ui::DBEdit>("DBEdit18"));
    QString filtro;
    // Except for freight invoices, the list offers just the kind of CFOP that DBEdit18Exit will
    // accept for the two states: equal states give DE, a partner in EX gives EI, and two different
    // states give FE.
    if (numNota("EH_FRETE") != 1) {
        const QString empresa = valorNota("UF_EMPRESA").toString().trimmed().toUpper();
        const QString parte = valorNota("UF_CLIENTE_FORNECEDOR").toString().trimmed().toUpper();
        filtro = empresa == parte ? QStringLiteral(" AND TIPO_NATUREZA = 'DE'")
                 : parte != u"EX"  ? QStringLiteral(" AND TIPO_NATUREZA = 'FE'")
                                   : QStringLiteral(" AND TIPO_NATUREZA = 'EI'");
    }
    const QVariant codigo = F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT NVL(NOME, DESCRICAO) \"Descrição\", CODIGO_NATUREZA_OPERACAO \"Código\""
                       " FROM KORVA_MAT.NATUREZA_OPERACAO WHERE OPERACAO = 'E'%1 ORDER BY 1")
            .arg(filtro),
        2, 1, 0, pgStyle::pgWordSearch);
    Escolhe(codigo, "CODIGO_NATUREZA_OPERACAO", &TributacaoItem::DBEdit18Exit);
}

// A refused CFOP puts back the one the item had on entry and keeps the focus in the edit.
void TributacaoItem::DBEdit18Exit()
{
    if (!item().active())
        return;
    // The DIFAL tab depends on the CFOP, and a refusal may put the old one back, so the tab is set
    // on the way out, whether the method returns or aborts.
    AoSair fim{[this] { HabilitaAbaDifal(); }};
    db::Field& cfop = item().fieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO"));
    // Does not come back: db::abort unwinds the handler. The code after a call relies on that, for
    // instance when it reads the row that a failed st->next() did not deliver.
    const auto recusa = [&](const QString& mensagem) {
        if (!mensagem.isEmpty())
            ui::dialogs().error(mensagem);
        if (item().isEditing()) {
            if (w.Cfop_Old().isEmpty())
                cfop.clear();
            else
                cfop.setAsString(w.Cfop_Old());
        }
        if (w.isVisible())
            ui::focusControl(w.component<platform::ui::DBEdit>("DBEdit18"));
        db::abort();
    };
    w.setCFOP_new(cfop.isNull() ? QString() : cfop.asString());
    // An empty CFOP is accepted. Its description is cleared and the checks and the unit value are
    // skipped.
    if (cfop.isNull()) {
        if (db::Field* d = item().findField(QStringLiteral("DESCRICAO_NATUREZA_OPERACAO")); d && !d->isNull())
            d->clear();
        return;
    }
    const double codigo = cfop.asFloat();
    // With pais5860 the validation, the credit codes and the test of the states are skipped, but
    // the CFOP must still exist in the table.
    if (!pais5860()) {
        // Refused with an empty text, so no dialog is shown from here.
        if (!::ValidaCFOPEntrada(codigo))
            recusa(QString());
        // The lowest base code and the lowest type code are taken independently of each other, so
        // they need not come from related rows. The outer condition drops the row when both are
        // missing.
        const auto st = db::mainConnection().prepare(QStringLiteral(
            "SELECT /*PRG# 6775*/ X.CODIGO_BASE_CREDITO, B.DESCRICAO DESCRICAO_BASE_CREDITO, X.CODIGO_TIPO_CREDITO,"
            " T.DESCRICAO DESCRICAO_TIPO_CREDITO FROM (SELECT MIN(BC.CODIGO_BASE_CREDITO) CODIGO_BASE_CREDITO,"
            "   MIN(TC.CODIGO_TIPO_CREDITO) CODIGO_TIPO_CREDITO FROM KORVA_MAT.NATUREZA_OPERACAO N"
            "   LEFT JOIN KORVA_FIS.TIPO_CREDITO_CFOP TC ON TC.CODIGO_NATUREZA_OPERACAO = N.CODIGO_NATUREZA_OPERACAO"
            "   LEFT JOIN KORVA_FIS.BASE_CREDITO_CFOP BC ON BC.CODIGO_NATUREZA_OPERACAO = N.CODIGO_NATUREZA_OPERACAO"
            "   WHERE N.CODIGO_NATUREZA_OPERACAO = :1) X"
            " LEFT JOIN KORVA_FIS.BASE_CREDITO_PIS_COFINS B ON B.CODIGO_CREDITO = X.CODIGO_BASE_CREDITO"
            " LEFT JOIN KORVA_FIS.TIPO_CREDITO_PIS_COFINS T ON T.CODIGO_CREDITO = X.CODIGO_TIPO_CREDITO"
            " WHERE X.CODIGO_BASE_CREDITO IS NOT NULL OR X.CODIGO_TIPO_CREDITO IS NOT NULL ORDER BY 1, 3"));
        st->bind(0, codigo);
        st->execute();
        QVariant base, descBase, tipo, descTipo;
        if (st->next()) {
            base = st->value(0);
            descBase = st->value(1);
            tipo = st->value(2);
            descTipo = st->value(3);
        }
        // Both codes are required; one alone is refused too. Unlike recusa, this way out leaves
        // the typed CFOP in the item and empties the four credit columns instead.
        if (db::isNull(base) || db::isNull(tipo)) {
            if (item().isEditing())
                for (const char* c : {"CODIGO_BASE_CREDITO", "DESCRICAO_BASE_CREDITO", "CODIGO_TIPO_CREDITO",
                                      "DESCRICAO_TIPO_CREDITO"})
                    poeValor(c, QVariant());
            ui::dialogs().error(QStringLiteral("É necessário parametrizar a Base de Crédito e o Tipo de Crédito no cadastro"
                                               " de Natureza de Operação, para o CFOP ")
                                + cfop.asString() + QStringLiteral("! Por favor, verifique!"));
            if (w.isVisible())
                ui::focusControl(w.component<platform::ui::DBEdit>("DBEdit18"));
            db::abort();
        }
        if (!item().isEditing())
            item().edit();
        // Compared as numbers. An item that had no CFOP counts as 0, so its first CFOP is a change
        // and brings its credit codes along.
        const bool mudou = w.Cfop_Old().toDouble() != w.CFOP_new().toDouble();
        // With the same CFOP, codes already in the item are kept and just the empty ones are
        // filled. A new CFOP replaces both.
        if (mudou || texto("CODIGO_BASE_CREDITO").isEmpty()) {
            poeValor("CODIGO_BASE_CREDITO", base);
            poeValor("DESCRICAO_BASE_CREDITO", descBase);
        }
        if (mudou || texto("CODIGO_TIPO_CREDITO").isEmpty()) {
            poeValor("CODIGO_TIPO_CREDITO", tipo);
            poeValor("DESCRICAO_TIPO_CREDITO", descTipo);
        }
    }
    const auto st = db::mainConnection().prepare(QStringLiteral(
        "SELECT TIPO_NATUREZA, NVL(NOME, DESCRICAO) FROM KORVA_MAT.NATUREZA_OPERACAO WHERE CODIGO_NATUREZA_OPERACAO = :1"));
    st->bind(0, codigo);
    st->execute();
    if (!st->next())
        recusa(QStringLiteral("CFOP inexistente !"));
    const QString tipo = st->asString(0).trimmed().toUpper();
    const QVariant nome = st->value(1);
    // The test of the states and the description are for invoices that are not freight. A company
    // and a supplier in the same state need DE, a partner in EX needs EI and any other pair needs
    // FE, so a CFOP of kind FE is refused when both are in the same state.
    if (numNota("EH_FRETE") == 0) {
        if (!pais5860()) {
            const QString empresa = valorNota("UF_EMPRESA").toString().trimmed().toUpper();
            const QString parte = valorNota("UF_CLIENTE_FORNECEDOR").toString().trimmed().toUpper();
            if (empresa == parte && tipo != u"DE")
                recusa(QStringLiteral("Não pode utilizar este CFOP, pois não é de Dentro do Estado!"));
            if (parte == u"EX" && tipo != u"EI")
                recusa(QStringLiteral("Não pode utilizar esta CFOP, pois não é Exportação/Importação !"));
            if (empresa != parte && tipo != u"FE" && parte != u"EX")
                recusa(QStringLiteral("Não pode utilizar este CFOP, pois não é Fora do Estado!"));
        }
        poeValor("DESCRICAO_NATUREZA_OPERACAO", nome);
    }
    // Reached only by a CFOP that passed the checks, after its credit codes are in place.
    w.Valor_Unitario();
}

// Decides by the first digit: 2102 or 3102 opens the tab, while 1102 or an empty CFOP disables and
// hides it.
void TributacaoItem::HabilitaAbaDifal()
{
    const QString cfop = texto("CODIGO_NATUREZA_OPERACAO").trimmed();
    const bool aberta = cfop.startsWith(u'2') || cfop.startsWith(u'3');
    w.component<platform::ui::TabSheet>("tbDifal")->setEnabled(aberta);
    w.component<platform::ui::TabSheet>("tbDifal")->setTabVisible(aberta);
}

double TributacaoItem::AliquotaObservacaoImposto(double Empresa, double Natureza, double TipoImposto)
{
    // A lookup that fails raises its error: a rate of 0 would silently change the credit. Once
    // per CFOP and tax in a refresh of the items.
    const auto linha = linhaDeReferencia(
        QStringLiteral("SELECT /*PRG #1757*/ ALIQUOTA FROM KORVA_MAT.OBSERVACAO_IMPOSTO"
                       " WHERE SEQUENCIAL_NATUREZA_OPERACAO = :1 AND CODIGO_TIPO_IMPOSTO = :2"
                       " AND (CODIGO_EMPRESA = :3 OR CODIGO_EMPRESA IS NULL) ORDER BY CODIGO_EMPRESA"),
        {Natureza, TipoImposto, Empresa});
    // The first row counts. Oracle sorts nulls last, so a rate stored for the company comes before
    // the general one without a company; no row or an empty rate gives 0.
    return !linha || db::isNull((*linha)[0]) ? 0 : (*linha)[0].toDouble();
}

// ---------------------------------------------------------------- ICMS situation

void TributacaoItem::DBEdit20Enter() { w.setSit_trib_Old(texto("CODIGO_SITUACAO_TRIBUTARIA")); }

void TributacaoItem::b_STributariaClick()
{
    if (!w.component<platform::ui::SpeedButton>("b_STributaria")->isEnabled() || !F_PesquisaGlobal2)
        return;
    ui::focusControl(w.component<platform::ui::DBEdit>("DBEdit20"));
    const QVariant codigo = F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT DESCRICAO \"Descrição\", CODIGO_SITUACAO_TRIBUTARIA \"Código\""
                       " FROM KORVA_FIS.SITUACAO_TRIBUTARIA ORDER BY DESCRICAO"),
        2, 1, 0, pgStyle::pgWordSearch);
    Escolhe(codigo, "CODIGO_SITUACAO_TRIBUTARIA", &TributacaoItem::DBEdit20Exit);
}

// Takes over a new ICMS situation: validates it, sets which controls are open, loads its
// description and kind of taxation, and then recalculates. The order matters, since the steps for
// the book observations and the stated ICMS use the kind of taxation loaded here.
void TributacaoItem::DBEdit20Exit()
{
    if (!item().active())
        return;
    const QString cst = texto("CODIGO_SITUACAO_TRIBUTARIA");
    // Leaving the edit empty clears the description and nothing else; the figures stay as they
    // were.
    if (cst.trimmed().isEmpty()) {
        poeValor("DESCRICAO_SITUACAO_TRIBUTARIA", QVariant());
        return;
    }
    w.setSit_trib_New(cst);
    const QString anterior = w.sit_trib_Old();
    const bool mudou = w.sit_trib_New() != w.sit_trib_Old();
    if (mudou)
        ReiniciaLiberacao(w.component<platform::ui::DBCheckBox>("chkLiberadoICMS"));
    // A transfer with situation 090 is not validated. Its rate and base are opened for typing,
    // unless the entry tax is automatic.
    if (categoriaTransferencia() && cst == u"090") {
        if (!w.vImpostoEntradaAutomatico()) {
            vHabilitaCheck = true;
            habilita(w.component<platform::ui::DBEdit>("DBEdit4"), true);
            habilita(w.component<platform::ui::DBEdit>("DBEdit43"), true);
        }
    } else if (!::ValidaSituacaoICMS(cst, false, w.component<platform::ui::DBEdit>("DBEdit4"), inteiro(categoria("NOTA_TRANSFERENCIA_ICMS")), w.component<platform::ui::DBEdit>("DBEdit44"),
                                     w.component<platform::ui::DBCheckBox>("chkLiberadoICMS"), valorNota("SEQUENCIAL_CATEGORIA_ENTRADA").toString(),
                                     inteiro(categoria("POSSUI_REGIME_ESPECIAL")))) {
        vHabilitaCheck = false;
        // A refused situation brings the user back to the edit, and the description, the kind of
        // taxation and the figures are not refreshed. With pais5860 the method goes on despite the
        // refusal.
        if (!pais5860()) {
            w.component<platform::ui::PageControl>("PageControl4")->setActivePage(w.component<platform::ui::TabSheet>("TSICMS"));
            ui::focusControl(w.component<platform::ui::DBEdit>("DBEdit20"));
            return;
        }
    }
    HabilitaDesoneracao();
    poeValor("DESCRICAO_SITUACAO_TRIBUTARIA",
             BuscaValor(QStringLiteral("KORVA_FIS.SITUACAO_TRIBUTARIA"), QStringLiteral("DESCRICAO"),
                        QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA"), QString(), cst));
    w.setV_CodigoTipoTributacao(inteiro(BuscaValor(QStringLiteral("KORVA_FIS.SITUACAO_TRIBUTARIA"),
                                                   QStringLiteral("CODIGO_TIPO_TRIBUTACAO"),
                                                   QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA"), QString(), cst)));
    if (w.Situacao() == u"F") {
        d->dbCheckImprimeObsLivros->setEnabled(false);
    } else {
        d->dbCheckImprimeObsLivros->setEnabled(!vHabilitaCheck);
        if (mudou) {
            // -1 stands for no former situation and so differs from the 0 that a situation without
            // a kind of taxation gives.
            const int tipoAnterior = anterior.trimmed().isEmpty()
                                         ? -1
                                         : inteiro(BuscaValor(QStringLiteral("KORVA_FIS.SITUACAO_TRIBUTARIA"),
                                                              QStringLiteral("CODIGO_TIPO_TRIBUTACAO"),
                                                              QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA"), QString(),
                                                              anterior));
            // Only a first situation or a move into or out of kind 1 touches the observations.
            // From 0 to 1 the box is set from vHabilitaCheck; from 1 to 0 the edits follow the
            // box, and an unticked box clears their columns; from 0 to 2 nothing happens.
            if (tipoAnterior == -1)
                HabilitaObservacaoLivros(d->dbCheckImprimeObsLivros->isChecked());
            else if (tipoAnterior != 1 && w.V_CodigoTipoTributacao() == 1)
                d->dbCheckImprimeObsLivros->setChecked(!vHabilitaCheck);
            else if (tipoAnterior == 1 && w.V_CodigoTipoTributacao() != 1)
                HabilitaObservacaoLivros(d->dbCheckImprimeObsLivros->isChecked());
        }
    }
    // The stated ICMS belonged to the former situation, so it goes to 0 before the figures are
    // computed again.
    if (mudou)
        poe("VALOR_ICMS_DESTACADO_NFE", 0);
    AtualizaSituacao f;
    f.atualiza_valor_imposto = !w.component<platform::ui::DBCheckBox>("chkLiberadoICMS")->isChecked();
    VerificaSituacaoItem(f);
    w.Valor_Unitario();
    CalculaDiferencialAliquota();
    w.HabilitaIcmsDestacado(w.V_CodigoTipoTributacao());
    // A second pass for PIS and COFINS, needed only when the situation changed and the supplier
    // falls under this rule.
    if (mudou && LiminarExcluirIcmsFornecedor(numNota("CODIGO_FORNECEDOR")) == 1)
        VerificaSituacaoItem(pisCofinsNaoLiberados());
}

// ---------------------------------------------------------------- ICMS figures

void TributacaoItem::DBEdit4Exit()
{
    w.Valor_Unitario();
    aliq_New = valorEdit(w.component<platform::ui::DBEdit>("DBEdit4"));
    // A new rate affects the release of the ICMS value; the release of the base is left alone.
    if (aliq_New != aliq_Old)
        ReiniciaLiberacao(w.component<platform::ui::DBCheckBox>("chkLiberadoICMS"));
    AtualizaSituacao f;
    f.atualiza_valor_imposto = !w.component<platform::ui::DBCheckBox>("chkLiberadoICMS")->isChecked();
    VerificaSituacaoItem(f);
    // The same exception as in DBEdit20Exit: for a transfer with 090 the rate and the base stay
    // open, and here the release box too.
    if (categoriaTransferencia() && texto("CODIGO_SITUACAO_TRIBUTARIA") == u"090" && !w.vImpostoEntradaAutomatico()) {
        habilita(w.component<platform::ui::DBEdit>("DBEdit4"), true);
        habilita(w.component<platform::ui::DBEdit>("DBEdit43"), true);
        w.component<platform::ui::DBCheckBox>("chkLiberadoICMS")->setEnabled(true);
    }
    HabilitaDesoneracao();
}

void TributacaoItem::DBEdit16Exit()
{
    aliq_red_New = valorEdit(w.component<platform::ui::DBEdit>("DBEdit16"));
    if (aliq_red_New != aliq_red_Old)
        ReiniciaLiberacao(w.component<platform::ui::DBCheckBox>("chkLiberadoICMS"));
    AtualizaSituacao f;
    // The reduction changes the base, so the base is computed again as well unless it is released.
    // Its release survives a new reduction; that of the value goes through ReiniciaLiberacao.
    f.atualiza_base = !w.component<platform::ui::DBCheckBox>("chkLiberadaBaseICMS")->isChecked();
    f.atualiza_valor_imposto = !w.component<platform::ui::DBCheckBox>("chkLiberadoICMS")->isChecked();
    VerificaSituacaoItem(f);
}

void TributacaoItem::DBEdit43Exit()
{
    base_New = valorEdit(w.component<platform::ui::DBEdit>("DBEdit43"));
    const bool mudou = base_New != base_Old;
    // PIS and COFINS depend on this base, so a new base resets their releases along with that of
    // the ICMS value.
    if (mudou)
        for (ui::DBCheckBox* b : {w.component<platform::ui::DBCheckBox>("chkLiberadoICMS"), w.component<platform::ui::DBCheckBox>("chkLiberadoPIS"), w.component<platform::ui::DBCheckBox>("chkLiberadoCOFINS")})
            ReiniciaLiberacao(b);
    AtualizaSituacao f;
    f.atualiza_valor_imposto = !w.component<platform::ui::DBCheckBox>("chkLiberadoICMS")->isChecked();
    // PIS and COFINS are computed again just when the base changed; passing through the edit
    // leaves them alone. The ICMS base is not asked for, since it is the figure just typed.
    f.atualiza_base_pis_cofins = f.atualiza_valor_pis = f.atualiza_valor_cofins = mudou;
    VerificaSituacaoItem(f);
    if (editando())
        CalculaDiferencialAliquota();
}

void TributacaoItem::DBEdit44Exit()
{
    valor_icms_new = valorEdit(w.component<platform::ui::DBEdit>("DBEdit44"));
    if (valor_icms_new != valor_icms_old)
        PropagaValorIcms();
}

void TributacaoItem::PropagaValorIcms()
{
    if (!editando())
        return;
    // For kind 1 the stated ICMS follows the typed value, so 18.00 in one becomes 18.00 in the
    // other. The copy comes before the recalculation so that it sees the new figure.
    if (w.V_CodigoTipoTributacao() == 1)
        poe("VALOR_ICMS_DESTACADO_NFE", num("VALOR_ICMS_NFE"));
    VerificaSituacaoItem(pisCofinsNaoLiberados());
}

void TributacaoItem::edtIcmsDiferidoExit()
{
    AtualizaSituacao f;
    f.atualiza_valor_imposto = !w.component<platform::ui::DBCheckBox>("chkLiberadoICMS")->isChecked();
    VerificaSituacaoItem(f);
}

void TributacaoItem::Edt_AliquotaDesoneracaoExit()
{
    aliq_Desoneracao_New = valorEdit(d->Edt_AliquotaDesoneracao);
    if (aliq_Desoneracao_New != aliq_Desoneracao_Old)
        ReiniciaLiberacao(w.component<platform::ui::DBCheckBox>("chkLiberadaValorDesoneracao"));
    AtualizaSituacao f;
    // The relief has its own release box, independent of the one for the ICMS value.
    f.atualiza_valor_desoneracao = !w.component<platform::ui::DBCheckBox>("chkLiberadaValorDesoneracao")->isChecked();
    VerificaSituacaoItem(f);
}

void TributacaoItem::Edt_ValorIcmsDestacadoNfeExit()
{
    Valor_Icms_Destacado_Nfe_New = valorEdit(w.component<platform::ui::DBEdit>("Edt_ValorIcmsDestacadoNfe"));
    if (Valor_Icms_Destacado_Nfe_New != Valor_Icms_Destacado_Nfe_Old)
        VerificaSituacaoItem(pisCofinsNaoLiberados());
}

// The rate and the release box are open when the entry category has a special regime, and the
// value when its release box is ticked. DBEdit20Exit and DBEdit4Exit call this, so the controls
// follow the item again after either edit.
void TributacaoItem::HabilitaDesoneracao()
{
    const bool regime = inteiro(categoria("POSSUI_REGIME_ESPECIAL")) == 1;
    d->Edt_AliquotaDesoneracao->setEnabled(regime);
    ui::setBackground(d->Edt_AliquotaDesoneracao, regime ? QColor(Qt::white) : QColor(240, 240, 240));
    const bool valor = w.component<platform::ui::DBCheckBox>("chkLiberadaValorDesoneracao")->isChecked();
    d->Edt_ValorDesoneracao->setEnabled(valor);
    ui::setBackground(d->Edt_ValorDesoneracao, valor ? QColor(Qt::white) : QColor(240, 240, 240));
    w.component<platform::ui::DBCheckBox>("chkLiberadaValorDesoneracao")->setEnabled(regime);
    // Without the regime no relief may remain in the item, so its figures and both release columns
    // go to 0. Outside edit mode only the controls change.
    if (!regime && editando()) {
        poe("VALOR_DESONERACAO", 0);
        poe("ALIQUOTA_DESONERACAO", 0);
        poe("LIBERA_VALOR_DESONERACAO1", 0);
        poe("LIBERA_VALOR_DESONERACAO", 0);
    }
}

// ---------------------------------------------------------------- book observations

void TributacaoItem::HabilitaObservacaoLivros(bool Habilita)
{
    for (ui::DBEdit* e : {d->DBEditCSTOBS, d->DBEditObsAliq, d->DBEditObsAliqRed, d->DBEditObsBase, d->DBEditObsValor})
        habilita(e, Habilita);
    d->b_cst_obsicms->setEnabled(Habilita);
    // Opening the edits keeps what they hold. Closing them also empties the observation columns,
    // including the box's own IMPRIME_OBS_LIVROS, if the item is being edited.
    if (Habilita)
        return;
    d->DBText20ObsCst->clear();
    if (editando()) {
        for (const char* c : {"IMPRIME_OBS_ALIQUOTA_ICMS", "IMPRIME_OBS_VALOR_ICMS", "IMPRIME_OBS_BASE_CALCULO_ICMS",
                              "IMPRIME_OBS_ALIQUOTA_REDUCAO", "IMPRIME_OBS_LIVROS"})
            poe(c, 0);
        poeValor("IMPRIME_OBS_CST_ICMS_NOTA", QVariant());
    }
}

void TributacaoItem::DBEditCSTOBSExit()
{
    const QString cst = texto("IMPRIME_OBS_CST_ICMS_NOTA");
    if (cst.trimmed().isEmpty()) {
        poeValor("DESC_CST_OBS_ICMS", QVariant());
        // Stops the running handler and whatever called it, after the old description has been
        // removed.
        db::abort();
    }
    poeValor("DESC_CST_OBS_ICMS", BuscaValor(QStringLiteral("KORVA_FIS.SITUACAO_TRIBUTARIA"), QStringLiteral("DESCRICAO"),
                                             QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA"), QString(), cst));
}

void TributacaoItem::b_cst_obsicmsClick()
{
    if (!d->b_cst_obsicms->isEnabled() || !F_PesquisaGlobal2)
        return;
    ui::focusControl(d->DBEditCSTOBS);
    const QVariant codigo = F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT DESCRICAO \"Descrição\", CODIGO_SITUACAO_TRIBUTARIA \"Código\""
                       " FROM KORVA_FIS.SITUACAO_TRIBUTARIA ORDER BY DESCRICAO"),
        2, 1, 0, pgStyle::pgWordSearch);
    if (db::isNull(codigo))
        return;
    // The picked code is written directly here, so the item must enter edit mode first. A
    // cancelled search has returned before this and leaves the item as it was.
    if (!item().isEditing())
        item().edit();
    poeValor("IMPRIME_OBS_CST_ICMS_NOTA", codigo);
    DBEditCSTOBSExit();
}

// ---------------------------------------------------------------- boxes and pages

void TributacaoItem::cbNaoConsideraDescontoClick()
{
    // Changes of the box while the window is not visible are ignored, so they neither reset the
    // releases nor recalculate.
    if (!w.isVisible() || !editando())
        return;
    // The discount enters the bases of all these taxes, so the releases are reset before every
    // figure is asked for again below.
    for (ui::DBCheckBox* b : {w.component<platform::ui::DBCheckBox>("chkLiberadaBaseICMS"), w.component<platform::ui::DBCheckBox>("chkLiberadoICMS"), w.component<platform::ui::DBCheckBox>("chkLiberadoIPI"), w.component<platform::ui::DBCheckBox>("chkLiberadoCOFINS"),
                              w.component<platform::ui::DBCheckBox>("chkLiberadoPIS"), w.component<platform::ui::DBCheckBox>("chkLiberadoISS")})
        ReiniciaLiberacao(b);
    poe("NAO_CONSIDERA_DESCONTO", d->cbNaoConsideraDesconto->isChecked() ? 1 : 0);
    AtualizaSituacao f;
    f.pergunta = f.atualiza_base = f.atualiza_valor_imposto = f.atualiza_base_ipi = f.atualiza_valor_ipi = true;
    f.atualiza_base_pis_cofins = f.atualiza_base_iss = f.atualiza_valor_pis = f.atualiza_valor_cofins = true;
    f.atualiza_valor_iss = true;
    VerificaSituacaoItem(f);
}

// Serves several credit boxes: the column to write is the one the box itself is bound to.
void TributacaoItem::CreditoClick(ui::DBCheckBox* Caixa)
{
    if (!editando())
        return;
    const double estado = Caixa->isChecked() ? 1 : 0;
    // The pointer comes from a temporary that lives until the end of this expression, so it must
    // not be kept in a variable for the later call.
    const bool difere = num(Caixa->dataField().toLatin1().constData()) != estado;
    if (!difere && !Caixa->isUserClick())
        return;   // the box only followed its column
    poe(Caixa->dataField().toLatin1().constData(), estado);
    w.Valor_Unitario();
}

void TributacaoItem::PageControl4Change()
{
    QWidget* pagina = w.component<platform::ui::PageControl>("PageControl4")->activePage();
    // Picks the first edit of the page shown. A page without an entry here gives null and the
    // focus stays where it is.
    ui::DBEdit* primeiro = pagina == w.component<platform::ui::TabSheet>("TSICMS")        ? w.component<platform::ui::DBEdit>("DBEdit20")
                           : pagina == w.component<platform::ui::TabSheet>("TSICMSST")    ? w.component<platform::ui::DBEdit>("DbEdtAliquotaAproveitamentoICMSST")
                           : pagina == w.component<platform::ui::TabSheet>("TSIPI")       ? w.component<platform::ui::DBEdit>("DBEdit38")
                           : pagina == w.component<platform::ui::TabSheet>("TabSheet13")  ? w.component<platform::ui::DBEdit>("DBEdit51")
                           : pagina == w.component<platform::ui::TabSheet>("TabSheet14")  ? d->DBEdit58
                                                     : nullptr;
    if (primeiro && w.isVisible() && ui::canFocus(primeiro))
        ui::focusControl(primeiro);
}

// ---------------------------------------------------------------- ICMS ST

void TributacaoItem::DBLCBFormatoICMSSTCloseUp()
{
    // The recalculation runs first, so that ValorIcmsStExit copies the retained value as it stands
    // afterwards and then refreshes the totals.
    VerificaSituacaoItem({});
    ValorIcmsStExit();
}

void TributacaoItem::ValorIcmsStExit()
{
    if (!editando())
        return;
    const double formato = num("FORMATO_ICMS_ST_RETIDO");
    // In formats 1 and 2 the retained ICMS ST is also the item's ICMS ST; in other formats
    // VALOR_ICMS_ST keeps its own figure.
    if (formato == 1 || formato == 2)
        poe("VALOR_ICMS_ST", num("VALOR_ICMS_ST_RETIDO"));
    w.Valor_Total();
    w.Valor_Unitario();
}

// ---------------------------------------------------------------- IPI

void TributacaoItem::SpeedButton11Click()
{
    if (!w.component<platform::ui::SpeedButton>("SpeedButton11")->isEnabled() || !F_PesquisaGlobal2)
        return;
    ui::focusControl(w.component<platform::ui::DBEdit>("DBEdit38"));
    const QVariant codigo = F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT DESCRICAO \"Descrição\", CODIGO_SITUACAO_IPI \"Código\" FROM KORVA_FIS.SITUACAO_TRIBUTARIA_IPI"
                       " WHERE OPERACAO = 'E' ORDER BY DESCRICAO"),
        2, 1, 0, pgStyle::pgWordSearch);
    // The list holds entry situations only, and DBEdit38Exit is handed over as the handler for the
    // chosen code.
    Escolhe(codigo, "SITUACAO_TRIBUTARIA_IPI", &TributacaoItem::DBEdit38Exit);
}

void TributacaoItem::DBEdit38Exit()
{
    if (!item().active())
        return;
    w.setSitTribIPINew(texto("SITUACAO_TRIBUTARIA_IPI"));
    if (w.sitTribIPINew().trimmed().isEmpty()) {
        poeValor("DESCRICAO_SITUACAO_IPI", QVariant());
        return;
    }
    const bool mudou = w.sitTribIPINew() != w.sitTribIPIOld();
    if (mudou)
        ReiniciaLiberacao(w.component<platform::ui::DBCheckBox>("chkLiberadoIPI"));
    // A refused situation leads back to the edit before the description and the figures are
    // touched, except with pais5860, where the method goes on.
    if (!::ValidaSituacaoIPI(w.sitTribIPINew(), false, w.component<platform::ui::DBEdit>("DBEdit5"), d->DBEdit48, w.component<platform::ui::DBCheckBox>("chkLiberadoIPI")) && !pais5860()) {
        w.component<platform::ui::PageControl>("PageControl4")->setActivePage(w.component<platform::ui::TabSheet>("TSIPI"));
        ui::focusControl(w.component<platform::ui::DBEdit>("DBEdit38"));
        return;
    }
    poeValor("DESCRICAO_SITUACAO_IPI", BuscaValor(QStringLiteral("KORVA_FIS.SITUACAO_TRIBUTARIA_IPI"),
                                                  QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_SITUACAO_IPI"),
                                                  QString(), w.sitTribIPINew()));
    w.setSitTribIPINew(texto("SITUACAO_TRIBUTARIA_IPI"));
    AtualizaSituacao f;
    // The IPI base is computed again only for a new situation, while the value is computed again
    // on each accepted exit unless it is released.
    f.atualiza_base_ipi = mudou;
    f.atualiza_valor_ipi = !w.component<platform::ui::DBCheckBox>("chkLiberadoIPI")->isChecked();
    VerificaSituacaoItem(f);
}

void TributacaoItem::DBEdit5Exit()
{
    aliq_IPI_New = valorEdit(w.component<platform::ui::DBEdit>("DBEdit5"));
    if (aliq_IPI_New != aliq_IPI_Old)
        ReiniciaLiberacao(w.component<platform::ui::DBCheckBox>("chkLiberadoIPI"));
    AtualizaSituacao f;
    f.atualiza_valor_ipi = !w.component<platform::ui::DBCheckBox>("chkLiberadoIPI")->isChecked();
    VerificaSituacaoItem(f);
    // Comes last so that the unit value is worked out after the IPI has been recalculated.
    w.Valor_Unitario();
}

void TributacaoItem::DBEdit47Exit()
{
    base_ipi_New = valorEdit(d->DBEdit47);
    if (base_ipi_New != base_ipi_old)
        ReiniciaLiberacao(w.component<platform::ui::DBCheckBox>("chkLiberadoIPI"));
    AtualizaSituacao f;
    // The typed base is kept and only the value is asked for, unless it is released.
    f.atualiza_valor_ipi = !w.component<platform::ui::DBCheckBox>("chkLiberadoIPI")->isChecked();
    VerificaSituacaoItem(f);
}
