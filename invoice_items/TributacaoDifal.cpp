// The interstate rate difference of an item: the group "Diferencial de Alíquota" of the tab
// "ICMS" with the box "DIF (+)", and the tab "DIFAL" with its button "Calcular".
#include "invoice_items/TributacaoItem.h"
#include "invoice_items/TributacaoItem_p.h"

#include "invoice_items/ItensNotaEntrada.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoice_items/U_Regras_Imposto_Entrada.h"
#include "invoice_items/U_Valida_Item_Entrada.h"

#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/text/Rounding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"

using namespace platform;

namespace {
// Computes two separate sets of interstate-difference figures and stores them in the item's
// columns. The exits of the rate edits on the ICMS tab store the rate difference, set the
// automatic box and then run CalculaDiferencialAliquota, in that order, because the last step
// reads the difference the first one stored. The button of the DIFAL tab runs CalculaDifal, which
// reads the DIFAL_ columns and the goods value and leaves the arithmetic to CalculaValoresDifal, a
// function that writes no column. Both take the calculation form from formaCalculo, and both do
// nothing unless the item is in edit mode.
double arredondaDifal2(double v) { return text::roundHalfEvenBinary(v, 2); }
// The database's ROUND: halves away from zero on the decimal value.
double RD(double v) { return db::mainConnection().scalar(QStringLiteral("SELECT ROUND(:1, 2) FROM DUAL"), {v}).toDouble(); }
} // namespace

ResultadoDifal CalculaValoresDifal(const QString& Forma, double G, double D, double I, double P, double R, double Q,
                                   double Base0, double Val0)
{
    ResultadoDifal r;
    // The interstate ICMS is rounded before it is used, so each later subtraction works on whole
    // cents.
    const double O = arredondaDifal2(I * G / 100);
    double B = Val0;
    // Form U keeps Base0 as the stored base and applies the reduction to W alone. With G and Base0
    // 1000, D 18, I 12, R 10, Q 2 and P 100, O is 120, W 900 and B 162 - 120 = 42; the destination
    // gets 42 and the poverty value is 2 % of 900 = 18, which is not taken out of B.
    if (Forma == u"U") {
        r.baseDestino = Base0;
        double W = Base0;
        if (R > 0) {
            W = RD(Base0 - R * Base0 / 100);
            B = arredondaDifal2(D / 100 * W) - O;
        }
        r.valorDestino = arredondaDifal2(P / 100 * B);
        r.valorInicio = arredondaDifal2(B * (100 - P) / 100);
        r.valorPobreza = Q == 0 ? 0 : arredondaDifal2(Q / 100 * W);
        return r;
    }
    // With neither reduction nor poverty rate B stays Val0. Otherwise the base is rebuilt: G 1000,
    // I 12, D 18, Q 2, R 0 give H 880, K 0.20, a base of 880 / 0.80 = 1100 and B = 220 - 120 =
    // 100.
    if (!(R > 0) && Q == 0) {
        r.baseDestino = Base0;
    } else {
        // The base is taken from inside the destination rate: a rate of 100 % or more has no
        // such base (the divisor would be 0 or negative).
        if (D >= 100)
            throw db::Error(QStringLiteral("A Alíquota UF Término deve ser menor que 100%.\rPor Favor Verifique!"));
        double H = arredondaDifal2(G - O);
        if (R > 0)
            H = arredondaDifal2(H - R * H / 100);
        // The poverty rate counts inside the base together with D. When the two reach 100 % the
        // divisor falls back to D alone, which the test above has kept below 100: D 99 with Q 2
        // gives K 0.99 instead of 1.01.
        double K = (D + Q) / 100;
        if (K >= 1)
            K = D / 100;
        r.baseDestino = arredondaDifal2(H / (1 - K));
        B = arredondaDifal2(r.baseDestino * K) - O;
    }
    // The poverty value is taken from the goods value, not from the rebuilt base, and leaves B
    // before the split. In the example it is 20, so with P 100 the destination gets 80 and the
    // start 0. The start share is the remainder, so the two shares add up to what was split.
    r.valorPobreza = Q == 0 ? 0 : arredondaDifal2(Q / 100 * G);
    r.valorDestino = arredondaDifal2((B - r.valorPobreza) * P / 100);
    r.valorInicio = arredondaDifal2((B - r.valorPobreza) - r.valorDestino);
    return r;
}

namespace {
// In these situations the automatic steps on the ICMS tab leave the item alone.
// CalculaDiferencialAliquota has no such test itself, so a caller that needs it must go through
// RecalculaDiferencialAliquota.
bool notaFechada(const QString& situacao)
{
    return situacao == u"C" || situacao == u"F" || situacao == u"O" || situacao == u"R";
}
} // namespace

void TributacaoItem::AtualizaDiferencialAliquota()
{
    if (notaFechada(w.Situacao()) || !editando())
        return;
    poe("DIFERENCIAL_ALIQUOTA", DiferencaAliquotas(num("ALIQUOTA_ICMS_INTERNO"), num("ALIQUOTA_ESTADO_ORIGEM")));
    MarcaDiferencialAutomatico();
}

// A company without the parameter set counts as not marking automatically.
bool TributacaoItem::MarcarDifalAutomatico(double Empresa)
{
    const QVariant v = db::mainConnection().scalar(QStringLiteral("SELECT NVL(MARCAR_AUTO_NOTA_ENTRADA_DIFAL, 0)"
                                                       " FROM KORVA_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = :1"),
                                        {Empresa});
    return !db::isNull(v) && v.toDouble() > 0;
}

void TributacaoItem::MarcaDiferencialAutomatico()
{
    if (notaFechada(w.Situacao()) || !editando())
        return;
    // The box is ticked when the company's parameter asks for it and the stored difference is
    // above 0, so DIFERENCIAL_ALIQUOTA must be up to date before this runs.
    w.component<platform::ui::DBCheckBox>("cbxDifAliquota")->setChecked(MarcarDifalAutomatico(numNota("CODIGO_EMPRESA")) && num("DIFERENCIAL_ALIQUOTA") > 0);
    cbxDifAliquotaClick();   // the column follows the box also when its state did not change
}

void TributacaoItem::RecalculaDiferencialAliquota()
{
    if (notaFechada(w.Situacao()) || !editando())
        return;
    // The calculation form is looked up from these columns, so an item still being filled in is
    // skipped without a message.
    for (const char* c : {"CODIGO_MATERIAL", "ID_CLASSIFICACAO_FISCAL", "CODIGO_NATUREZA_OPERACAO", "CODIGO_SITUACAO_TRIBUTARIA"})
        if (texto(c).trimmed().isEmpty())
            return;
    CalculaDiferencialAliquota();
}

namespace {
// Gives the calculation form and also stores it in the item when it differs, so the callers test
// for edit mode first. A null item column is passed on as 0, and an inactive invoice dataset as
// empty values.
QString formaCalculo(TributacaoItem& t, TF_Nota_Entrada_Detalhe_Item_Novo& w, db::Dataset& item, db::Dataset& nota)
{
    const auto iv = [&](const char* c) {
        db::Field* f = item.findField(QString::fromLatin1(c));
        return f && !f->isNull() ? f->asFloat() : 0.0;
    };
    const auto nv = [&](const char* c) {
        db::Field* f = nota.active() ? nota.findField(QString::fromLatin1(c)) : nullptr;
        return f ? f->value() : QVariant();
    };
    Q_UNUSED(t);
    // In this case the form already stored in the item is kept and no lookup runs.
    if (w.Itens().Editor.solicita_boletim_ocorrencia() == 1) {
        db::Field* f = item.findField(QStringLiteral("FORMA_CALCULO_DIFAL"));
        return f ? f->asString() : QString();
    }
    const ClassificacaoParte parte = ClassificacaoParteNota(nv("SEQUENCIAL_CATEGORIA_ENTRADA").toDouble(),
                                                            nv("CODIGO_FORNECEDOR").toDouble(),
                                                            nv("CODIGO_CLIENTE").toDouble());
    const QString forma = BuscaFormaCalculoDifal(
        item.fieldByName(QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA")).asString(), nv("UF_CLIENTE_FORNECEDOR").toString(),
        nv("UF_EMPRESA").toString(), nv("CODIGO_FORNECEDOR").toDouble(), iv("CODIGO_MATERIAL"),
        nv("SEQUENCIAL_CATEGORIA_ENTRADA").toDouble(), parte.natureza, parte.enquadramento, iv("ID_CLASSIFICACAO_FISCAL"), iv("CODIGO_NATUREZA_OPERACAO"),
        nv("DATA_ENTRADA").toDateTime());
    if (db::Field* f = item.findField(QStringLiteral("FORMA_CALCULO_DIFAL")); f && f->asString() != forma)
        f->setAsString(forma);
    return forma;
}
} // namespace

void TributacaoItem::CalculaDiferencialAliquota()
{
    if (!editando())
        return;
    // The form is taken before the goods value is tested, so FORMA_CALCULO_DIFAL is brought up to
    // date even when the value is 0 and the base and value stay as they were.
    const QString forma = formaCalculo(*this, w, item(), nota());
    if (num("VALOR_MERCADORIA") <= 0)
        return;
    double valor = 0, base = 0;
    CalculaBaseValorDifAliquota(forma, valor, base, num("VALOR_MERCADORIA"), num("DIFERENCIAL_ALIQUOTA"),
                                num("ALIQUOTA_ESTADO_ORIGEM"), num("ALIQUOTA_ICMS_INTERNO"),
                                d->CKLIBERABASEDIF->isChecked() ? 1 : 0, num("BASE_DIFERENCIAL_ALIQUOTA"));
    poe("VALOR_DIFERENCIAL_ALIQUOTA", valor);
    poe("BASE_DIFERENCIAL_ALIQUOTA", base);
}

void TributacaoItem::DBEdit37Exit()
{
    aliq_icms_interno_new = valorEdit(w.component<platform::ui::DBEdit>("DBEdit37"));
    if (aliq_icms_interno_new != aliq_icms_interno_old) {
        // The difference goes first: the recalculation reads it from DIFERENCIAL_ALIQUOTA and
        // would otherwise work with the one of the former rate.
        AtualizaDiferencialAliquota();
        RecalculaDiferencialAliquota();
    }
}

void TributacaoItem::Edt_AliquotaEstadoOrigemExit()
{
    aliq_estado_origem_new = valorEdit(w.component<platform::ui::DBEdit>("Edt_AliquotaEstadoOrigem"));
    if (aliq_estado_origem_new != aliq_estado_origem_old) {
        AtualizaDiferencialAliquota();
        RecalculaDiferencialAliquota();
    }
}

void TributacaoItem::DBEditBASEDIFERENCIALExit()
{
    AtualizaDiferencialAliquota();
    RecalculaDiferencialAliquota();
}

void TributacaoItem::DBEdit45Exit()
{
    w.Valor_Unitario();
    MarcaDiferencialAutomatico();
}

void TributacaoItem::CKLIBERABASEDIFClick()
{
    if (!editando())
        return;
    poe("LIBERA_BASE_DIF_ALIQUOTA", d->CKLIBERABASEDIF->isChecked() ? 1 : 0);
    if (d->CKLIBERABASEDIF->isChecked() && ui::canFocus(d->DBEditBASEDIFERENCIAL)) {
        d->DBEditBASEDIFERENCIAL->setReadOnly(false);
    } else if (ui::canFocus(d->DBEditBASEDIFERENCIAL)) {
        // Taking the tick away recalculates at once, with the release flag already passed as 0,
        // and then locks the edit again.
        CalculaDiferencialAliquota();
        d->DBEditBASEDIFERENCIAL->setReadOnly(true);
    }
    ::HabilitaCampoLiberado(d->DBEditBASEDIFERENCIAL, d->CKLIBERABASEDIF);
}

void TributacaoItem::cbxDifAliquotaClick()
{
    if (!editando())
        return;
    const double estado = w.component<platform::ui::DBCheckBox>("cbxDifAliquota")->isChecked() ? 1 : 0;
    // Stops when the column already agrees and the change did not come from the user. A user's
    // click goes on even then, so the unit value is computed again.
    if (num("CREDITA_DIFERENCIAL_ALIQUOTA") == estado && !w.component<platform::ui::DBCheckBox>("cbxDifAliquota")->isUserClick())
        return;
    poe("CREDITA_DIFERENCIAL_ALIQUOTA", estado);
    w.Valor_Unitario();
}

void TributacaoItem::CalculaDifal()
{
    if (!editando())
        return;
    const QString forma = formaCalculo(*this, w, item(), nota());
    // Stores the form once more when the method ends, by whichever return, so it holds even if
    // something in between changed the column.
    struct Forma {
        TributacaoItem& t;
        QString f;
        ~Forma() { t.item().fieldByName(QStringLiteral("FORMA_CALCULO_DIFAL")).setAsString(f); }
    } guardaForma{*this, forma};
    // The computed columns read 0 afterwards, also where they were empty.
    const auto grava = [this](const char* campo, double valor) {
        db::Field& f = item().fieldByName(QString::fromLatin1(campo));
        if (f.isNull() || f.asFloat() != valor)
            f.setAsFloat(valor);
    };
    // An empty share means the whole difference belongs to the destination. The default must be
    // stored before P is read below, or the test on P would fail and zero the results.
    if (num("DIFAL_PERCENTUAL_PARTILHA") == 0)
        poe("DIFAL_PERCENTUAL_PARTILHA", 100);
    if (!(num("DIFAL_PERCENTUAL_POBREZA") > 0))
        grava("DIFAL_PERCENTUAL_POBREZA", 0);
    const double D = num("DIFAL_ALIQUOTA_ICMS_DESTINO"), I = num("DIFAL_ALIQUOTA_INTERESTADUAL");
    const double P = num("DIFAL_PERCENTUAL_PARTILHA");
    if (D > 0 && I > 0 && P > 0) {
        const double G = num("VALOR_MERCADORIA");
        // Without a goods value the four result columns keep what they had; they are not zeroed as
        // they are when a rate is missing.
        if (G <= 0)
            return;
        const double dif = DiferencaAliquotas(D, I);
        const double base0 = CalculaBaseDifAliquota(forma, G, dif, I, D, 0, 0);
        const double val0 = CalculaValorDifAliquota(forma, G, dif, I, D, base0);
        ResultadoDifal r;
        try {
            r = CalculaValoresDifal(forma, G, D, I, P, num("DIFAL_ALIQUOTA_REDUCAO_DESTINO"),
                                    num("DIFAL_PERCENTUAL_POBREZA"), base0, val0);
        } catch (const db::Error& e) {
            // A destination rate of 100 % or more ends here: the user is told, the focus goes to
            // that rate and the four results stay unchanged.
            ui::dialogs().warning(e.message());
            if (ui::canFocus(d->edtDifaAliquotaUFDestino))
                ui::focusControl(d->edtDifaAliquotaUFDestino);
            return;
        }
        grava("DIFAL_BASE_ICMS_DESTINO", r.baseDestino);
        grava("DIFAL_VALOR_ICMS_DESTINO", r.valorDestino);
        grava("DIFAL_VALOR_ICMS_INICIO", r.valorInicio);
        grava("DIFAL_VALOR_COMBATE_POBREZA", r.valorPobreza);
        return;
    }
    for (const char* c : {"DIFAL_BASE_ICMS_DESTINO", "DIFAL_VALOR_ICMS_INICIO", "DIFAL_VALOR_ICMS_DESTINO",
                          "DIFAL_VALOR_COMBATE_POBREZA"})
        grava(c, 0);
    // A missing interstate rate zeroes the results silently; the message is for the destination
    // rate alone.
    if (!(D > 0)) {
        ui::dialogs().warning(QStringLiteral("A Alíquota UF Término não foi informada.\rPor Favor Verifique!"));
        if (ui::canFocus(d->edtDifaAliquotaUFDestino))
            ui::focusControl(d->edtDifaAliquotaUFDestino);
    }
}

void TributacaoItem::btnCalculoDifalClick()
{
    CalculaDifal();
    edtDifaValorCombatePobrezaExit();
}

void TributacaoItem::edtDifaValorCombatePobrezaExit()
{
    if (LiminarExcluirIcmsFornecedor(numNota("CODIGO_FORNECEDOR")) == 1 && num("VALOR_ICMS_DESTACADO_NFE") > 0)
        VerificaSituacaoItem(pisCofinsNaoLiberados());
}
