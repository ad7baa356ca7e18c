// The tabs "PIS/COFINS" and "ISS" of an item (credit base and type, situation, bases,
// rates), the PIS/COFINS base exception of a supplier with a court order, the presumed credit
// rate, and the tab "IVA" of a company of country 5860.
#include "invoice_items/TributacaoItem.h"
#include "invoice_items/TributacaoItem_p.h"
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

#include <algorithm>

using namespace platform;

namespace {
// Goes through double so that a numeric column with decimals is accepted too; the fraction is cut
// off (1.9 gives 1). Null and text that is no number give 0, which the flag tests below read as
// "not set".
int inteiroOuZero(const QVariant& v) { return db::isNull(v) ? 0 : int(v.toDouble()); }
} // namespace

// ---------------------------------------------------------------- credit base and type

void TributacaoItem::b_base_creditoClick()
{
    // The enabled state is tested here as well, so a direct call while the button is locked does
    // nothing, and neither does one without a search window.
    if (!w.component<platform::ui::SpeedButton>("b_base_credito")->isEnabled() || !F_PesquisaGlobal2)
        return;
    ui::focusControl(w.component<platform::ui::DBEdit>("DBEdit49"));
    // Lists only the credit bases linked to the item's CFOP. An item without a CFOP binds 0, since
    // num turns null into 0.
    const QVariant codigo = F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT B.CODIGO_CREDITO \"Código\", B.DESCRICAO \"Descrição\" FROM KORVA_FIS.BASE_CREDITO_PIS_COFINS B"
                       " WHERE B.CODIGO_CREDITO IN (SELECT C.CODIGO_BASE_CREDITO FROM KORVA_FIS.BASE_CREDITO_CFOP C"
                       "   WHERE C.CODIGO_NATUREZA_OPERACAO = :CFOP) ORDER BY 1"),
        {{QStringLiteral("CFOP"), num("CODIGO_NATUREZA_OPERACAO")}}, 1, 2, 0, pgStyle::pgWordSearch);
    // Escolhe runs DBEdit49Exit after writing the code, so a code picked from the list passes the
    // same check against the CFOP as a typed one.
    Escolhe(codigo, "CODIGO_BASE_CREDITO", &TributacaoItem::DBEdit49Exit);
}

// An empty code is allowed and only clears the description. Any other code must fit the item's
// CFOP, which is why code and CFOP are handed over as a pair.
void TributacaoItem::DBEdit49Exit()
{
    if (texto("CODIGO_BASE_CREDITO").trimmed().isEmpty()) {
        poeValor("DESCRICAO_BASE_CREDITO", QVariant());
        return;
    }
    if (!w.ValidaBaseCredito(num("CODIGO_BASE_CREDITO"), num("CODIGO_NATUREZA_OPERACAO"))) {
        // The focus goes back only if the edit can take it; the abort below happens in either
        // case, so a refused code is never passed over silently.
        if (ui::canFocus(w.component<platform::ui::DBEdit>("DBEdit49")))
            ui::focusControl(w.component<platform::ui::DBEdit>("DBEdit49"));
        db::abort();
    }
}

void TributacaoItem::b_tipo_creditoClick()
{
    if (!w.component<platform::ui::SpeedButton>("b_tipo_credito")->isEnabled() || !F_PesquisaGlobal2)
        return;
    ui::focusControl(w.component<platform::ui::DBEdit>("DBEdit50"));
    // The join gives one line per link row, so a type appears once only as long as it is linked
    // once to the CFOP.
    const QVariant codigo = F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT T.CODIGO_CREDITO \"Código\", T.DESCRICAO \"Descrição\" FROM KORVA_FIS.TIPO_CREDITO_PIS_COFINS T"
                       " JOIN KORVA_FIS.TIPO_CREDITO_CFOP C ON C.CODIGO_TIPO_CREDITO = T.CODIGO_CREDITO"
                       " WHERE C.CODIGO_NATUREZA_OPERACAO = :CFOP ORDER BY 1"),
        {{QStringLiteral("CFOP"), num("CODIGO_NATUREZA_OPERACAO")}}, 1, 2, 0, pgStyle::pgWordSearch);
    Escolhe(codigo, "CODIGO_TIPO_CREDITO", &TributacaoItem::DBEdit50Exit);
}

// Follows the same rules as DBEdit49Exit, for the credit type: empty clears the description, a
// code that does not fit the CFOP aborts the exit.
void TributacaoItem::DBEdit50Exit()
{
    if (texto("CODIGO_TIPO_CREDITO").trimmed().isEmpty()) {
        poeValor("DESCRICAO_TIPO_CREDITO", QVariant());
        return;
    }
    if (!w.ValidaTipoCredito(num("CODIGO_TIPO_CREDITO"), num("CODIGO_NATUREZA_OPERACAO"))) {
        if (ui::canFocus(w.component<platform::ui::DBEdit>("DBEdit50")))
            ui::focusControl(w.component<platform::ui::DBEdit>("DBEdit50"));
        db::abort();
    }
}

// ---------------------------------------------------------------- situation

void TributacaoItem::b_sit_pis_cofinsClick()
{
    if (!w.component<platform::ui::SpeedButton>("b_sit_pis_cofins")->isEnabled() || !F_PesquisaGlobal2)
        return;
    ui::focusControl(w.component<platform::ui::DBEdit>("DBEdit51"));
    // Offers only situations with OPERACAO 'E', the same filter DBEdit51Exit uses to look up the
    // description, so a picked code finds its text there.
    const QVariant codigo = F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT /*PRG #4489*/ CODIGO_SITUACAO_PIS_COFINS \"Código\", DESCRICAO \"Descrição\""
                       " FROM KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS WHERE OPERACAO = 'E' ORDER BY 1"),
        1, 2, 0, pgStyle::pgWordSearch);
    // Tested before the row is put in edit, so that a cancelled search leaves the row's state
    // alone.
    if (db::isNull(codigo))
        return;
    // Escolhe fills a single column, while one situation code has to go into both the PIS and the
    // COFINS column here. The edit state, the writes and the call of the exit are therefore done
    // by hand.
    if (!item().isEditing())
        item().edit();
    poeValor("SITUACAO_TRIBUTARIA_PIS", codigo);
    poeValor("SITUACAO_TRIBUTARIA_COFINS", codigo);
    DBEdit51Exit();
}

// The code on entry is kept in the editor, not in this object; DBEdit51Exit compares with it to
// tell a real change from merely passing through the field.
void TributacaoItem::DBEdit51Enter() { w.setSit_trib_pis_cofins_old(texto("SITUACAO_TRIBUTARIA_PIS")); }

// Takes a situation code through in a fixed order: release boxes reset, code validated,
// description and deduction flags copied to the row, rates taken over, and at the end the
// situation check that recomputes. The check comes last because it has to find the new flags and
// rates in the row.
void TributacaoItem::DBEdit51Exit()
{
    if (!item().active())
        return;
    // The PIS column stands for both taxes here; the COFINS column is not read.
    const QString codigo = texto("SITUACAO_TRIBUTARIA_PIS");
    if (codigo.trimmed().isEmpty()) {
        poeValor("DESCRICAO_SITUACAO_PIS_COFINS", QVariant());
        return;
    }
    w.setSit_trib_pis_cofins_new(codigo);
    // A change decides three things below: the releases are taken back, the rates are replaced by
    // those of the situation, and the base is recomputed. Without a change, rates typed by the
    // user survive leaving the field.
    const bool mudou = w.sit_trib_pis_cofins_new() != w.sit_trib_pis_cofins_old();
    if (mudou) {
        ReiniciaLiberacao(w.component<platform::ui::DBCheckBox>("chkLiberadoPIS"));
        ReiniciaLiberacao(w.component<platform::ui::DBCheckBox>("chkLiberadoCOFINS"));
    }
    // A refused code stops the method unless the company is of country 5860, where it goes on
    // regardless. The page is brought to the front before the focus is set, because an edit on a
    // hidden page cannot take it. This return comes before the description, flags and rates are
    // written.
    if (!::ValidaSituacaoPISCOFINS(codigo, false, w.component<platform::ui::DBEdit>("DBEdit53"), d->DBEdit56, w.component<platform::ui::DBEdit>("DBEdit54"), d->DBEdit57, w.component<platform::ui::DBCheckBox>("chkLiberadoPIS"),
                                   w.component<platform::ui::DBCheckBox>("chkLiberadoCOFINS"))
        && !pais5860()) {
        w.component<platform::ui::PageControl>("PageControl4")->setActivePage(w.component<platform::ui::TabSheet>("TabSheet13"));
        ui::focusControl(w.component<platform::ui::DBEdit>("DBEdit51"));
        return;
    }
    poeValor("DESCRICAO_SITUACAO_PIS_COFINS",
             BuscaValor(QStringLiteral("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS"), QStringLiteral("DESCRICAO"),
                        QStringLiteral("CODIGO_SITUACAO_PIS_COFINS"), QStringLiteral("OPERACAO = 'E'"), codigo));
    // The company is joined with LEFT JOIN, so the situation's row comes back even if the company
    // is not found; the incidence then counts as 1, non-cumulative. The parameters :1 and :2 are
    // bound at positions 0 and 1.
    const auto st = db::mainConnection().prepare(QStringLiteral(
        "SELECT /*PRG #1757*/ NVL(S.CODIGO_TIPO_TRIBUTACAO, 0), NVL(S.INCIDE_CUSTO_MEDIO, 0),"
        " S.ALIQ_PIS_NAO_CUMULATIVO, S.ALIQ_PIS_CUMULATIVO, S.ALIQ_COFINS_NAO_CUMULATIVO, S.ALIQ_COFINS_CUMULATIVO,"
        " NVL(S.POSSUI_EXCECAO_BASE_PIS_COFINS, 0), NVL(S.DEDUZ_ICMS_BASE_PIS, 0), NVL(S.DEDUZ_ICMS_BASE_COFINS, 0),"
        " NVL(S.DEDUZ_FECP_BASE_PIS, 0), NVL(S.DEDUZ_FECP_BASE_COFINS, 0), NVL(E.INCIDENCIA_TRIB_PIS_COFINS, 1)"
        " FROM KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS S"
        " LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = :1"
        " WHERE S.CODIGO_SITUACAO_PIS_COFINS = :2"));
    st->bind(0, numNota("CODIGO_EMPRESA"));
    st->bind(1, codigo);
    st->execute();
    if (st->next()) {
        // Both conditions are needed for a credit: tax type 1 and INCIDE_CUSTO_MEDIO 1. Type 1
        // with INCIDE_CUSTO_MEDIO 0 leaves cbPis and cbCofins unticked.
        const bool credita = inteiroOuZero(st->value(0)) == 1 && inteiroOuZero(st->value(1)) == 1;
        const int tipo = inteiroOuZero(st->value(0));
        const double pisNao = st->value(2).toDouble(), pisCum = st->value(3).toDouble();
        const double cofNao = st->value(4).toDouble(), cofCum = st->value(5).toDouble();
        const int flags[5] = {inteiroOuZero(st->value(6)), inteiroOuZero(st->value(7)), inteiroOuZero(st->value(8)), inteiroOuZero(st->value(9)),
                              inteiroOuZero(st->value(10))};
        const bool naoCumulativo = inteiroOuZero(st->value(11)) == 1;
        // All columns are copied into locals before this reset, since the row can no longer be
        // read after it.
        st->reset();
        Q_UNUSED(tipo);
        w.component<platform::ui::DBCheckBox>("cbPis")->setChecked(credita);
        w.component<platform::ui::DBCheckBox>("cbCofins")->setChecked(credita);
        // The credit boxes show what the situation says and are locked, so they cannot be ticked
        // against it.
        w.component<platform::ui::DBCheckBox>("cbPis")->setEnabled(false);
        w.component<platform::ui::DBCheckBox>("cbCofins")->setEnabled(false);
        // The order must match that of flags, and so columns 6 to 10 of the statement; a new flag
        // has to be added in all three places. AplicaExcecaoBasePisCofins later reads these copies
        // from the row, not from the situation table.
        const char* colunas[5] = {"POSSUI_EXCECAO_BASE_PIS_COFINS", "DEDUZ_ICMS_BASE_PIS", "DEDUZ_ICMS_BASE_COFINS",
                                  "DEDUZ_FECP_BASE_PIS", "DEDUZ_FECP_BASE_COFINS"};
        for (int i = 0; i < 5; ++i)
            poe(colunas[i], flags[i]);
        // With PIS rates of 1.65 non-cumulative and 0.65 cumulative, incidence 1 writes 1.65 and
        // any other incidence 0.65.
        if (mudou) {
            poe("ALIQUOTA_PERCENTUAL_PIS", naoCumulativo ? pisNao : pisCum);
            poe("ALIQUOTA_PERCENTUAL_COFINS", naoCumulativo ? cofNao : cofCum);
        }
    }
    AtualizaSituacao f;
    // After a change the release boxes were unticked above, so base and both values are recomputed
    // together. Without one the base stays, and a value is recomputed only if its box is not
    // ticked.
    f.atualiza_base_pis_cofins = mudou;
    f.atualiza_valor_pis = !w.component<platform::ui::DBCheckBox>("chkLiberadoPIS")->isChecked();
    f.atualiza_valor_cofins = !w.component<platform::ui::DBCheckBox>("chkLiberadoCOFINS")->isChecked();
    VerificaSituacaoItem(f);
}

// ---------------------------------------------------------------- bases and rates

void TributacaoItem::DBEdit52Exit()
{
    // The new base is compared with the one remembered earlier; an empty edit counts as 0, so
    // clearing a zero base is no change.
    base_pis_cofins_new = valorEdit(d->DBEdit52);
    if (base_pis_cofins_new != base_pis_cofins_old) {
        ReiniciaLiberacao(w.component<platform::ui::DBCheckBox>("chkLiberadoPIS"));
        ReiniciaLiberacao(w.component<platform::ui::DBCheckBox>("chkLiberadoCOFINS"));
    }
    // Only the values are asked for. Setting atualiza_base_pis_cofins here would request a new
    // computation of the very base the user has just typed.
    AtualizaSituacao f;
    f.atualiza_valor_pis = !w.component<platform::ui::DBCheckBox>("chkLiberadoPIS")->isChecked();
    f.atualiza_valor_cofins = !w.component<platform::ui::DBCheckBox>("chkLiberadoCOFINS")->isChecked();
    VerificaSituacaoItem(f);
}

// Takes back only the COFINS release. If both boxes are ticked and the base goes from 100 to 120,
// the COFINS value is recomputed while the typed PIS value stays.
void TributacaoItem::Edt_BaseCalculoCofinsExit()
{
    Base_Calculo_Cofins_new = valorEdit(d->Edt_BaseCalculoCofins);
    if (Base_Calculo_Cofins_new != Base_Calculo_Cofins_old)
        ReiniciaLiberacao(w.component<platform::ui::DBCheckBox>("chkLiberadoCOFINS"));
    AtualizaSituacao f;
    f.atualiza_valor_pis = !w.component<platform::ui::DBCheckBox>("chkLiberadoPIS")->isChecked();
    f.atualiza_valor_cofins = !w.component<platform::ui::DBCheckBox>("chkLiberadoCOFINS")->isChecked();
    VerificaSituacaoItem(f);
}

// A new rate takes back the release of PIS alone, and the COFINS flag is not set. Unlike the exits
// of the bases, this one also ends with Valor_Unitario.
void TributacaoItem::DBEdit53Exit()
{
    aliq_pis_new = valorEdit(w.component<platform::ui::DBEdit>("DBEdit53"));
    if (aliq_pis_new != aliq_pis_old)
        ReiniciaLiberacao(w.component<platform::ui::DBCheckBox>("chkLiberadoPIS"));
    AtualizaSituacao f;
    f.atualiza_valor_pis = !w.component<platform::ui::DBCheckBox>("chkLiberadoPIS")->isChecked();
    VerificaSituacaoItem(f);
    w.Valor_Unitario();
}

// Mirrors DBEdit53Exit for COFINS; the PIS release and value are not touched.
void TributacaoItem::DBEdit54Exit()
{
    aliq_cofins_new = valorEdit(w.component<platform::ui::DBEdit>("DBEdit54"));
    if (aliq_cofins_new != aliq_cofins_old)
        ReiniciaLiberacao(w.component<platform::ui::DBCheckBox>("chkLiberadoCOFINS"));
    AtualizaSituacao f;
    f.atualiza_valor_cofins = !w.component<platform::ui::DBCheckBox>("chkLiberadoCOFINS")->isChecked();
    VerificaSituacaoItem(f);
    w.Valor_Unitario();
}

void TributacaoItem::DBEdit58Exit()
{
    // The remembered base must be replaced on entry to the field, otherwise an old difference
    // would take back a release the user has given since.
    base_iss_new = valorEdit(d->DBEdit58);
    if (base_iss_new != base_iss_old)
        ReiniciaLiberacao(w.component<platform::ui::DBCheckBox>("chkLiberadoISS"));
    AtualizaSituacao f;
    f.atualiza_valor_iss = !w.component<platform::ui::DBCheckBox>("chkLiberadoISS")->isChecked();
    VerificaSituacaoItem(f);
}

// An unchanged rate leaves a ticked release box as it is, so the flag stays false and a typed ISS
// value is kept.
void TributacaoItem::DBEdit59Exit()
{
    aliq_iss_new = valorEdit(d->DBEdit59);
    if (aliq_iss_new != aliq_iss_old)
        ReiniciaLiberacao(w.component<platform::ui::DBCheckBox>("chkLiberadoISS"));
    AtualizaSituacao f;
    f.atualiza_valor_iss = !w.component<platform::ui::DBCheckBox>("chkLiberadoISS")->isChecked();
    VerificaSituacaoItem(f);
}

// ---------------------------------------------------------------- court order and presumed credit

int TributacaoItem::LiminarExcluirIcmsFornecedor(double Fornecedor)
{
    // NVL covers an empty column and inteiroOuZero a null answer, so both count as "no court
    // order".
    return inteiroOuZero(db::mainConnection().scalar(QStringLiteral("SELECT NVL(LIMINAR_EXCLUIR_ICMS_BASE_PIS, 0) FROM KORVA_MAT.FORNECEDOR"
                                                   " WHERE CODIGO_FORNECEDOR = :1"),
                                    {Fornecedor}));
}

// Replaces the PIS and COFINS bases of the row by the goods value less the deductions the order
// allows. PIS and COFINS carry separate flags, so their bases can differ.
void TributacaoItem::AplicaExcecaoBasePisCofins(double Mercadoria, double Despesas, double Desconto, double Frete)
{
    // Without the order nothing is written, and the bases keep what they hold.
    if (LiminarExcluirIcmsFornecedor(numNota("CODIGO_FORNECEDOR")) != 1)
        return;
    int icmsPis = 0, icmsCofins = 0, fecpPis = 0, fecpCofins = 0;
    // The item's own flags, copied from its situation, replace the company's as a whole; the two
    // sets are not mixed. A situation with the exception set and DEDUZ_ICMS_BASE_PIS 0 thus keeps
    // the ICMS in the base even if the company deducts it.
    if (num("POSSUI_EXCECAO_BASE_PIS_COFINS") == 1) {
        icmsPis = int(num("DEDUZ_ICMS_BASE_PIS"));
        icmsCofins = int(num("DEDUZ_ICMS_BASE_COFINS"));
        fecpPis = int(num("DEDUZ_FECP_BASE_PIS"));
        fecpCofins = int(num("DEDUZ_FECP_BASE_COFINS"));
    } else {
        const auto st = db::mainConnection().prepare(QStringLiteral(
            "SELECT NVL(DEDUZ_ICMS_PIS, 0), NVL(DEDUZ_ICMS_COFINS, 0), NVL(DEDUZ_FECP_BASE_PIS, 0),"
            " NVL(DEDUZ_FECP_BASE_COFINS, 0) FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :1"));
        st->bind(0, numNota("CODIGO_EMPRESA"));
        st->execute();
        // If the company is not found the four flags stay 0 and both bases become the full gross
        // value.
        if (st->next()) {
            icmsPis = inteiroOuZero(st->value(0));
            icmsCofins = inteiroOuZero(st->value(1));
            fecpPis = inteiroOuZero(st->value(2));
            fecpCofins = inteiroOuZero(st->value(3));
        }
    }
    // Example: goods 1000, expenses 50, discount 30 and freight 20 give 1040. With ICMS 187.20 and
    // poverty fund 20, a tax that deducts only the ICMS gets the base 852.80, one that deducts
    // both gets 832.80.
    const double bruto = Mercadoria + Despesas - Desconto + Frete;
    const double icms = num("VALOR_ICMS_DESTACADO_NFE"), pobreza = num("DIFAL_VALOR_COMBATE_POBREZA");
    // The floor at 0 keeps deductions larger than the gross value from giving a negative base.
    poe("BASE_CALCULO_PIS", std::max(0.0, bruto - (icmsPis == 1 ? icms : 0) - (fecpPis == 1 ? pobreza : 0)));
    poe("BASE_CALCULO_COFINS", std::max(0.0, bruto - (icmsCofins == 1 ? icms : 0) - (fecpCofins == 1 ? pobreza : 0)));
}

// Presumed credit of the product's (else the material's) classification times the operation
// nature's rate; a failing lookup raises its error instead of answering 0.
double TributacaoItem::BuscaAliquotaPisCofins(db::Dataset* QueryItem, int Imposto)
{
    // A null QueryItem means the editor's own item row.
    return AliquotaPisCofins(QueryItem ? *QueryItem : item(), Imposto);
}

const QString& TributacaoItem::SqlCreditoPresumido()
{
    // The product's classification goes before the material's. Only a null falls through to the
    // material: a rate of 0 on the product's classification counts and hides the material's. The
    // LEFT JOINs keep materials that have no product or classification.
    static const QString sql = QStringLiteral("SELECT /*PRG #1757*/ NVL(CP.CREDITO_PRESUMIDO_PIS_COFINS, CM.CREDITO_PRESUMIDO_PIS_COFINS)"
                       " FROM KORVA_MAT.MATERIAL M"
                       " LEFT JOIN KORVA_VEN.PRODUTO P ON P.CODIGO_MATERIAL = M.CODIGO_MATERIAL"
                       " LEFT JOIN KORVA_FIS.CLASSIFICACAO_FISCAL CP ON CP.ID_CLASSIFICACAO_FISCAL = P.ID_CLASSIFICACAO_FISCAL"
                       " LEFT JOIN KORVA_FIS.CLASSIFICACAO_FISCAL CM ON CM.ID_CLASSIFICACAO_FISCAL = M.ID_CLASSIFICACAO_FISCAL"
                       " WHERE M.CODIGO_MATERIAL = :1");
    return sql;
}

// Returns a fraction, not a per cent figure, so callers must not divide by 100 again.
double TributacaoItem::AliquotaPisCofins(db::Dataset& q, int Imposto)
{
    // The row may come from different queries, so a column it does not have counts as 0, just like
    // a null one.
    const auto campo = [&](const char* nome) {
        db::Field* f = q.findField(QString::fromLatin1(nome));
        return f && !f->isNull() ? f->asFloat() : 0.0;
    };
    // Once per material in a refresh of the items (PIS and COFINS read it alike).
    const auto linha = linhaDeReferencia(SqlCreditoPresumido(),
        {campo("CODIGO_MATERIAL")});
    // No row for the material is treated like a null presumed credit, which leads to the full rate
    // below.
    const QVariant p = linha ? (*linha)[0] : QVariant();
    const double presumido = db::isNull(p) ? 0 : p.toDouble() / 100;
    const double aliquota = AliquotaObservacaoImposto(campo("CODIGO_EMPRESA"), campo("CODIGO_NATUREZA_OPERACAO"), Imposto);
    // A presumed credit of 60 % with a rate of 1.65 % gives 0.6 * 1.65 / 100 = 0.0099. Without a
    // presumed credit the result is the plain rate, 0.0165, not 0.
    return presumido > 0 ? presumido * aliquota / 100 : aliquota / 100;
}

// ---------------------------------------------------------------- IVA

void TributacaoItem::B_RubroClick()
{
    if (!d->B_Rubro->isEnabled() || !F_PesquisaGlobal2)
        return;
    ui::focusControl(d->DBEditRubro);
    // Here the description is the first column and the code the second, so the two numbers after
    // the statement are 2, 1 instead of the 1, 2 of the searches above. They have to follow the
    // column order.
    const QVariant codigo = F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT DESCRICAO \"Descrição\", CODIGO_SITUACAO_TRIBUTARIA \"Código\""
                       " FROM KORVA_FIS.SITUACAO_TRIBUTARIA ORDER BY DESCRICAO"),
        2, 1, 0, pgStyle::pgWordSearch);
    Escolhe(codigo, "CODIGO_SITUACAO_TRIBUTARIA", &TributacaoItem::DBEditRubroExit);
}

void TributacaoItem::DBEditRubroEnter() { w.setSit_trib_Old(texto("CODIGO_SITUACAO_TRIBUTARIA")); }

// Unlike the PIS/COFINS situation, this code is mandatory: an empty one clears the description and
// aborts the exit.
void TributacaoItem::DBEditRubroExit()
{
    const QString codigo = texto("CODIGO_SITUACAO_TRIBUTARIA");
    if (codigo.trimmed().isEmpty()) {
        poeValor("DESCRICAO_SITUACAO_TRIBUTARIA", QVariant());
        // The steps below rely on the abort not returning, since they need a code that is filled.
        db::abort();
    }
    // An unknown code or one without a type gives 0 and so counts as "not type 1" in the tests
    // below.
    const auto tipoDe = [](const QString& c) {
        return inteiroOuZero(BuscaValor(QStringLiteral("KORVA_FIS.SITUACAO_TRIBUTARIA"), QStringLiteral("CODIGO_TIPO_TRIBUTACAO"),
                                  QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA"), QString(), c));
    };
    poeValor("DESCRICAO_SITUACAO_TRIBUTARIA",
             BuscaValor(QStringLiteral("KORVA_FIS.SITUACAO_TRIBUTARIA"), QStringLiteral("DESCRICAO"),
                        QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA"), QString(), codigo));
    const QString anterior = w.sit_trib_Old();
    w.setSit_trib_New(codigo);
    const bool mudou = w.sit_trib_New() != anterior;
    if (w.Situacao() == u"F") {
        d->dbCheckImprimeObsLivros->setEnabled(false);
    } else {
        // The box for the fiscal books and the IVA rate edit exclude each other: the box is
        // enabled exactly while the rate is locked.
        d->dbCheckImprimeObsLivros->setEnabled(!d->DBEditAliquotaIVA->isEnabled());
        if (mudou) {
            // The empty previous code is handled first, so no type is looked up for it. After that
            // only a move into or out of type 1 matters: moving in ticks the box if the rate is
            // locked and unticks it otherwise, moving out passes on its present state. A change
            // between two codes on the same side does nothing here.
            if (anterior.trimmed().isEmpty())
                HabilitaObservacaoLivros(d->dbCheckImprimeObsLivros->isChecked());
            else if (tipoDe(anterior) != 1 && tipoDe(codigo) == 1)
                d->dbCheckImprimeObsLivros->setChecked(!d->DBEditAliquotaIVA->isEnabled());
            else if (tipoDe(anterior) == 1 && tipoDe(codigo) != 1)
                HabilitaObservacaoLivros(d->dbCheckImprimeObsLivros->isChecked());
        }
    }
    AtualizaSituacao f;
    // Base and value are also recomputed without a change of code while DBEditInciso can take the
    // focus. The check itself runs in every case.
    if (mudou || ui::canFocus(d->DBEditInciso))
        f.atualiza_base = f.atualiza_valor_imposto = true;
    VerificaSituacaoItem(f);
    w.Valor_Unitario();
}

void TributacaoItem::DBEditAliquotaIVAExit()
{
    // Runs before the rate is read and checked, whereas the PIS and COFINS rate exits call it
    // after the check.
    w.Valor_Unitario();
    aliq_New = valorEdit(d->DBEditAliquotaIVA);
    AtualizaSituacao f;
    if (aliq_New != aliq_Old)
        f.atualiza_base = f.atualiza_valor_imposto = true;
    VerificaSituacaoItem(f);
}

void TributacaoItem::DBEditBaseIVAExit()
{
    base_New = valorEdit(d->DBEditBaseIVA);
    AtualizaSituacao f;
    const bool mudou = base_New != base_Old;
    // Only the value is asked for, so the typed base is not requested anew. The manual mark is set
    // after the check, and only for a real change.
    f.atualiza_valor_imposto = mudou;
    VerificaSituacaoItem(f);
    if (mudou)
        poe("TRIBUTACAO_ALTERADA_MANUAL", 1);
}

void TributacaoItem::DBEditImpostoIVAExit()
{
    // A typed tax value starts no recomputation, which could replace it; the row is only marked as
    // altered by hand. Nothing here takes the mark back when the old value is typed again.
    valor_icms_new = valorEdit(d->DBEditImpostoIVA);
    if (valor_icms_new != valor_icms_old)
        poe("TRIBUTACAO_ALTERADA_MANUAL", 1);
}
