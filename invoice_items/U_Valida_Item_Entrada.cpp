/*
 * Checks the tax codes of an incoming invoice item against reference tables and works out its
 * relief and rate-difference figures. Each situation check reads one row by code, refuses an
 * unknown code with an error box, and then shapes the caller's edits and release boxes through the
 * small helpers at the top. Those helpers also change data: closing a rate writes 0 into the field
 * behind the edit. The rate difference is computed by database functions called through one-row
 * SELECTs, the base first because the value takes it as input. Nothing is remembered between
 * calls; the state lives in the caller's controls and datasets.
 */
#include "invoice_items/U_Valida_Item_Entrada.h"
#include "invoice_items/RespostasDaRenovacao.h"

#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/text/Rounding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"

#include <QBrush>
#include <QCheckBox>
#include <QColor>
#include <QPalette>
#include <QWidget>

#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;
using platform::db::Query;

namespace {

// The colours of the original screens: a released value is light yellow ($00AEFFFF) with
// black text; a locked one is button face with grey text; a closed rate edit menu-coloured.
const QColor kLiberado(0xFF, 0xFF, 0xAE);
// The same value as kMenu, so a locked value edit and a closed rate edit share one background.
// They differ in that a locked edit also gets grey text, while a closed one is disabled.
const QColor kBtnFace(0xF0, 0xF0, 0xF0);
const QColor kMenu(0xF0, 0xF0, 0xF0);
const QColor kWindow(Qt::white);
const QColor kGray(0x80, 0x80, 0x80);

void erro(const QString& texto) { platform::ui::dialogs().error(texto); }

// A missing edit, or one with no field behind it, reads as 0, which the "above 0" tests of the
// callers then treat as not filled in.
double valorDe(platform::ui::DBEdit* e)
{
    platform::db::Field* f = e ? e->field() : nullptr;
    return f ? f->asFloat() : 0.0;
}

// Writes through the field, so the dataset's row changes and not just the text on screen. Without
// an edit or a field nothing happens.
void zera(platform::ui::DBEdit* e)
{
    if (platform::db::Field* f = e ? e->field() : nullptr)
        f->setValue(0);
}

// Whether the widget's own palette already gives both roles the colour in every group: setting
// it again changes nothing (Qt keeps an equal palette as it is), and the checks of every item
// of an invoice set the same colours on the same edits, item after item.
bool jaTemCor(const QWidget* w, QPalette::ColorRole a, QPalette::ColorRole b, const QColor& cor)
{
    // A widget without a palette of its own only inherits its colours. They may match now and
    // change with the parent later, so this counts as not set.
    if (!w->testAttribute(Qt::WA_SetPalette))
        return false;
    const QPalette& p = w->palette();
    const QBrush pincel(cor);
    // Three groups times two roles make six brushes, and one that differs is enough to answer
    // false. isBrushSet is asked as well as the colour, because a brush can be equal through
    // inheritance without being fixed on this widget.
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (const QPalette::ColorRole r : {a, b})
            if (!p.isBrushSet(g, r) || p.brush(g, r) != pincel)
                return false;
    return true;
}

// Both roles must already carry the colour for the call to be skipped: Base is what text edits
// paint behind their text, Window what plain widgets use as background.
void fundo(QWidget* w, const QColor& cor)
{
    if (!jaTemCor(w, QPalette::Base, QPalette::Window, cor))
        platform::ui::setBackground(w, cor);
}

void corDoTexto(QWidget* w, const QColor& cor)
{
    if (jaTemCor(w, QPalette::Text, QPalette::WindowText, cor))
        return;
    // Starts from a copy of the current palette, so the roles not named here, the background among
    // them, stay as they are.
    QPalette p = w->palette();
    p.setColor(QPalette::Text, cor);
    p.setColor(QPalette::WindowText, cor);
    w->setPalette(p);
}

// A value edit released for typing, or locked.
void aparenciaLiberacao(platform::ui::DBEdit* e, bool liberado)
{
    if (!e) return;
    // Locking works on read-only and leaves the enabled state alone, whereas abreAliquota and
    // fechaAliquota work on the enabled state and leave read-only alone. ValidaSituacaoPISCOFINS
    // uses both on its value edits, and there the background set last is the one that stays.
    e->setReadOnly(!liberado);
    fundo(e, liberado ? kLiberado : kBtnFace);
    corDoTexto(e, liberado ? QColor(Qt::black) : kGray);
}

// Only enables and repaints. A rate that an earlier fechaAliquota set to 0 comes back as 0, not as
// the figure typed before.
void abreAliquota(platform::ui::DBEdit* e)
{
    if (!e) return;
    e->setEnabled(true);
    fundo(e, kWindow);
}

// A closed rate edit: disabled, menu-coloured, its rate and the value set to 0.
void fechaAliquota(platform::ui::DBEdit* aliquota, platform::ui::DBEdit* valor)
{
    if (aliquota) {
        aliquota->setEnabled(false);
        fundo(aliquota, kMenu);
    }
    // Either argument may be null here. ValidaSituacaoPISCOFINS relies on it: it closes its four
    // edits one at a time and passes no value edit.
    zera(aliquota);
    zera(valor);
}

// Unticks a box; a data-aware box writes its unchecked value when its row is being edited.
void desmarca(QCheckBox* box)
{
    // The field is written only if the box was ticked and its dataset is in an editing state. In a
    // row that is merely being browsed the box is cleared on screen and this code leaves the field
    // alone.
    if (auto* db = dynamic_cast<platform::ui::DBCheckBox*>(box); db && box->isChecked()) {
        platform::db::Field* f = db->field();
        if (f && f->dataset().isEditing())
            f->setAsString(db->valueUnchecked.section(u';', 0, 0));
    }
    box->setChecked(false);
}

// The release box of a value: enabled when the situation allows a release, else disabled
// and unticked; the value edit released while the box is ticked.
void configuraLiberacao(QCheckBox* box, bool permite, platform::ui::DBEdit* valor, bool liberaValor)
{
    // Without a box the value edit is left untouched too, since its look follows the tick.
    if (!box) return;
    box->setEnabled(permite);
    // Must come before the look is set. The next line reads the tick again, so a release that is
    // not permitted ends with the value locked; read earlier, the old tick would leave the edit
    // writable beside a cleared box. A permitted release keeps the tick it had.
    if (!permite) desmarca(box);
    aparenciaLiberacao(valor, box->isChecked() && liberaValor);
}

// One row of a tax situation table in the shape that IPI and PIS/COFINS share; ICMS needs other
// columns and reads its own. When the code is not found existe stays false and the rest keeps its
// defaults, so existe has to be tested before the other members mean anything.
struct Situacao {
    bool existe = false;
    QString operacao;
    int tipo = 0;              // CODIGO_TIPO_TRIBUTACAO, 1 taxed
    int aliquotaZero = 0;      // TRIBUTADO_ALIQUOTA_ZERO
};

// The value of a one-row SELECT of the database's tax routines, the forms of calculation
// bound as text and the amounts as numbers by parameter name; 0 when it gives no row.
double valorCalculado(const QString& sql, std::initializer_list<std::pair<QString, QString>> textos,
                      std::initializer_list<std::pair<QString, double>> numeros)
{
    Query q(sql);
    // Values are tied to the statement by parameter name, so the order of the pairs does not
    // matter but their spelling must match the SQL.
    for (const auto& [nome, valor] : textos)
        q.paramByName(nome).setAsString(valor);
    for (const auto& [nome, valor] : numeros)
        q.paramByName(nome).setAsFloat(valor);
    q.open();
    // The caller cannot tell a missing row from a calculated 0.
    return q.isEmpty() ? 0.0 : q.field(0).asFloat();
}

// Table and key column are joined into the statement as text, because identifiers cannot be bound;
// the callers here pass fixed literals. Only the code itself travels as a parameter. NVL turns an
// empty type or flag into 0, which matches none of the types the checks test for.
Situacao leSituacao(const QString& tabela, const QString& chave, const QString& cst)
{
    const auto linha = linhaDeReferencia(u"SELECT OPERACAO, NVL(CODIGO_TIPO_TRIBUTACAO, 0) CODIGO_TIPO_TRIBUTACAO,"
                                         " NVL(TRIBUTADO_ALIQUOTA_ZERO, 0) TRIBUTADO_ALIQUOTA_ZERO FROM "_s + tabela +
                                             u" WHERE "_s + chave + u" = :cst"_s,
                                         {cst});
    Situacao s;
    if (!linha) return s;
    s.existe = true;
    s.operacao = (*linha)[0].toString();
    s.tipo = static_cast<int>((*linha)[1].toLongLong());
    s.aliquotaZero = static_cast<int>((*linha)[2].toLongLong());
    return s;
}

// Shared by the credit type and the credit base check. A row comes back only if the code exists in
// tabela and is also linked to the CFOP in tabelaCfop, so an unknown code and a known one not
// allowed for this CFOP end in the same refusal.
bool validaCredito(platform::db::Field* descricao, double cfop, double codigo, const QString& tabela,
                   const QString& tabelaCfop, const QString& colunaCfop, const QString& recusa)
{
    // The lines set at once: each line added parses the statement's parameters again, and
    // every item's save runs these checks.
    const auto linha = linhaDeReferencia(u"SELECT T.CODIGO_CREDITO, T.DESCRICAO FROM "_s + tabela + u" T JOIN "_s
                                             + tabelaCfop + u" C ON C."_s + colunaCfop + u" = T.CODIGO_CREDITO"
                                             " WHERE C.CODIGO_NATUREZA_OPERACAO = :cfop AND T.CODIGO_CREDITO = :codigo_credito"
                                             " ORDER BY T.CODIGO_CREDITO"_s,
                                         {cfop, codigo});
    if (linha) {
        // Descricao may be null; the answer is the same, only the description is not written.
        if (descricao) descricao->setAsString((*linha)[1].toString());
        return true;
    }
    // Cleared before the message box opens, so the description of the previous code does not stand
    // beside the refused one while the user reads it.
    if (descricao) descricao->setAsString(QString());
    erro(recusa + platform::text::FloatToStr(cfop) + u"! "_s);
    return false;
}

} // namespace

bool ValidaCFOPEntrada(double Cfop)
{
    const auto linha =
        linhaDeReferencia(u"SELECT OPERACAO FROM korva_mat.natureza_operacao WHERE codigo_natureza_operacao = :cfop"_s, {Cfop});
    if (!linha) {
        erro(u"É necessário informar um CFOP válido! Por favor verifique!"_s);
        return false;
    }
    // The comparison is exact, so an empty OPERACAO is refused in the same way as another letter.
    // A CFOP without a row was already answered above with its own message.
    if ((*linha)[0].toString() != u"E"_s) {
        erro(u"O CFOP informado não é de Entrada! Por favor, verifique! "_s);
        return false;
    }
    return true;
}

bool ValidaTipoCredito(platform::db::Field* Descricao, double Cfop, double CodigoCredito)
{
    // The literals go together: the table that holds the codes, the table that links them to
    // CFOPs, and the link column that is joined to CODIGO_CREDITO.
    return validaCredito(Descricao, Cfop, CodigoCredito, u"korva_fis.tipo_credito_pis_cofins"_s,
                         u"korva_fis.tipo_credito_cfop"_s, u"CODIGO_TIPO_CREDITO"_s,
                         u"Tipo de Crédito não permitido para o CFOP "_s);
}

bool ValidaBaseCredito(platform::db::Field* Descricao, double Cfop, double CodigoCredito)
{
    return validaCredito(Descricao, Cfop, CodigoCredito, u"korva_fis.base_credito_pis_cofins"_s,
                         u"korva_fis.base_credito_cfop"_s, u"CODIGO_BASE_CREDITO"_s,
                         u"Base de Crédito não permitido para o CFOP "_s);
}

bool ValidaPisCofinsPessoaFisica(const QString& Cst, double CodigoFornecedor)
{
    // The tax situation is joined on its code alone, not on anything of the supplier, so one row
    // carries both facts needed: what kind of entity the supplier is and whether the situation
    // accepts natural persons.
    const auto linha = linhaDeReferencia(
        u"SELECT E.TIPO_ENTIDADE, NVL(S.PERMITE_PESSOA_FISICA, 0) PERMITE_PESSOA_FISICA"
        "  FROM korva_ven.entidade E JOIN korva_mat.fornecedor F ON F.ID_ENTIDADE = E.ID_ENTIDADE"
        "  JOIN korva_fis.situacao_tributaria_pis_cofins S ON S.CODIGO_SITUACAO_PIS_COFINS = :cst"
        " WHERE F.CODIGO_FORNECEDOR = :codigo_fornecedor"_s,
        {Cst, CodigoFornecedor});
    // An unknown supplier or an unknown situation code gives no row and passes here. Reporting an
    // unknown code is left to ValidaSituacaoPISCOFINS.
    if (!linha || (*linha)[0].toString() != u"F"_s)
        return true;
    // For an entity of type 'F' an empty PERMITE_PESSOA_FISICA was turned into 0 by NVL and so
    // leads to the warning; a value other than 0 passes.
    if ((*linha)[1].toLongLong() != 0)
        return true;
    platform::ui::dialogs().warning(
        u"Situação Tributária "_s + Cst + u" de Pis/Cofins não permitida para pessoa física!\n"
        "Verifique o parâmetro \"Permite Lançamento para Pessoa Fisica\" no cadastro de Situação Tributária de Pis/Cofins."_s,
        u"..:: Atenção ::.."_s);
    return false;
}

bool ValidaSituacaoICMS(const QString& Cst, bool Mensagem, platform::ui::DBEdit* EdtAliquota,
                        double TransferenciaIcms, platform::ui::DBEdit* EdtValor, QCheckBox* Liberado,
                        const QString& Categoria, double RegimeEspecial)
{
    // Stays 0 when the category is not found, which keeps the warnings below switched on.
    // Categoria is text, and a blank or non-numeric one is looked up as 0.
    int ressarcimento = 0;
    const auto categoria = linhaDeReferencia(u"SELECT NVL(ressarcimento_st, 0) ressarcimento_st FROM korva_mat.categoria_nota_entrada"
                                             " WHERE sequencial_categoria_entrada = :categoria"_s,
                                             {qint64(platform::text::StrToIntDef(Categoria.trimmed(), 0))});
    if (categoria) ressarcimento = static_cast<int>((*categoria)[0].toLongLong());

    const auto situacao = linhaDeReferencia(u"SELECT NVL(CODIGO_TIPO_TRIBUTACAO, 0) CODIGO_TIPO_TRIBUTACAO, NVL(DIFERIMENTO, 0) DIFERIMENTO,"
                                            " CODIGO_TIPO_DIFERIMENTO FROM korva_fis.situacao_tributaria"
                                            " WHERE CODIGO_SITUACAO_TRIBUTARIA = :cst"_s,
                                            {Cst});
    if (!situacao) {
        erro(u"Código Situação Tributária de ICMS não cadastrado. Por Favor verifique!"_s);
        return false;
    }
    const int tipo = static_cast<int>((*situacao)[0].toLongLong());
    const int diferimento = static_cast<int>((*situacao)[1].toLongLong());

    // The warnings do not change the answer: a deferred situation may have no value.
    if (ressarcimento == 0 && tipo == 1 && Mensagem) {
        // At most one message appears, as a missing rate hides the test of the value. With rate 18
        // and value 0, diferimento 0 warns about the value and diferimento 1 stays silent.
        if (valorDe(EdtAliquota) <= 0)
            erro(u"A alíquota de ICMS deve ser maior que zero. Por favor verifique!"_s);
        else if (valorDe(EdtValor) <= 0 && diferimento == 0)
            erro(u"O valor de ICMS deve ser maior que zero. Por favor verifique!"_s);
    }

    // A transfer or a special regime keeps the typed rate of situation 090.
    const bool especial = TransferenciaIcms == 1 || RegimeEspecial == 1;
    const bool cst090 = Cst == u"090"_s;
    // Mensagem decides more than the warnings. An untaxed code with neither transfer nor special
    // regime is closed when Mensagem is false and opened when it is true. With a transfer or
    // special regime Mensagem has no say: type 2 with code 040 is closed, with code 090 it stays
    // open. A taxed code, type 1, is never closed here.
    const bool fecha = tipo != 1 && ((!Mensagem && TransferenciaIcms == 0 && RegimeEspecial == 0) || (especial && !cst090));
    if (fecha)
        fechaAliquota(EdtAliquota, EdtValor);
    else
        abreAliquota(EdtAliquota);

    // Each combination that closed the rate above is also refused a release here. Given a box, the
    // value just set to 0 therefore ends up unticked and locked.
    configuraLiberacao(Liberado, tipo == 1 || (especial && cst090), EdtValor, true);
    return true;
}

bool ValidaSituacaoIPI(const QString& Cst, bool Mensagem, platform::ui::DBEdit* EdtAliquota,
                       platform::ui::DBEdit* EdtValor, QCheckBox* Liberado)
{
    const Situacao s = leSituacao(u"korva_fis.situacao_tributaria_ipi"_s, u"CODIGO_SITUACAO_IPI"_s, Cst);
    if (!s.existe) {
        erro(u"Código Situação Tributária de IPI não cadastrado. Por Favor verifique!"_s);
        return false;
    }
    if (s.operacao != u"E"_s) {
        erro(u"Código Situação Tributária de IPI informado não é de operações de entrada. Por Favor verifique!"_s);
        return false;
    }
    // Unlike the ICMS warnings these refuse the item. Both returns come before the edits and the
    // box are touched, so a refused item keeps the look it had.
    if (s.tipo == 1 && s.aliquotaZero == 0 && Mensagem) {
        if (valorDe(EdtAliquota) <= 0) {
            erro(u"A alíquota de IPI deve ser maior que zero. Por favor verifique!"_s);
            return false;
        }
        if (valorDe(EdtValor) <= 0) {
            erro(u"O valor de IPI deve ser maior que zero. Por favor verifique!"_s);
            return false;
        }
    }
    // With Mensagem the rate is opened whatever the type, so a run with messages does not zero
    // what was typed. Without it, type 1 with aliquotaZero 0 stays open, while type 1 with
    // aliquotaZero 1, or type 2, is closed and both figures are set to 0.
    if ((s.tipo == 1 && s.aliquotaZero != 1) || Mensagem)
        abreAliquota(EdtAliquota);
    else
        fechaAliquota(EdtAliquota, EdtValor);
    // The condition is given twice, but the two cannot disagree: when the release is not permitted
    // the box is unticked first and the value is locked anyway.
    configuraLiberacao(Liberado, s.tipo == 1, EdtValor, s.tipo == 1);
    return true;
}

bool ValidaSituacaoPISCOFINS(const QString& Cst, bool Mensagem, platform::ui::DBEdit* EdtAliquotaPis,
                             platform::ui::DBEdit* EdtValorPis, platform::ui::DBEdit* EdtAliquotaCofins,
                             platform::ui::DBEdit* EdtValorCofins, QCheckBox* LiberadoPis,
                             QCheckBox* LiberadoCofins)
{
    const Situacao s = leSituacao(u"korva_fis.situacao_tributaria_pis_cofins"_s, u"CODIGO_SITUACAO_PIS_COFINS"_s, Cst);
    if (!s.existe) {
        erro(u"Código Situação Tributária de PIS/Cofins não cadastrado. Por Favor verifique!"_s);
        return false;
    }
    // Stays false unless one of the two accepting branches below is reached. From here on there is
    // no early return, so the release boxes are set up for a refused code as well; only an unknown
    // code leaves them alone.
    bool resposta = false;
    if (s.operacao != u"E"_s) {
        erro(u"Código Situação Tributária de PIS/Cofins informado não é de operações de entrada. Por Favor verifique!"_s);
    } else if (s.tipo == 1 && s.aliquotaZero == 0 && Mensagem
               && (valorDe(EdtAliquotaPis) <= 0 || valorDe(EdtAliquotaCofins) <= 0)) {
        // PIS and COFINS are judged together and one at 0 is enough: a PIS rate of 1.65 with a
        // COFINS rate of 0 is refused. The rates are tested before the values, so only one message
        // appears.
        erro(u"A alíquota de PIS/Cofins deve ser maior que zero. Por favor verifique!"_s);
    } else if (s.tipo == 1 && s.aliquotaZero == 0 && Mensagem
               && (valorDe(EdtValorPis) <= 0 || valorDe(EdtValorCofins) <= 0)) {
        erro(u"O valor de PIS/Cofins deve ser maior que zero. Por favor verifique!"_s);
    } else if (s.tipo == 2 || s.aliquotaZero == 1) {
        // Rates and values closed alike, as the taxed types open all four.
        for (platform::ui::DBEdit* e : {EdtAliquotaPis, EdtValorPis, EdtAliquotaCofins, EdtValorCofins})
            fechaAliquota(e, nullptr);
        // The branch order matters for type 1 with aliquotaZero 1. The amount tests above ask for
        // aliquotaZero 0, so that case passes them by and closes its edits here instead of
        // reaching the opening branch.
        resposta = true;
    } else if (s.tipo == 1 || s.tipo == 3) {
        abreAliquota(EdtAliquotaPis);
        // The value edits only become enabled by this. When their box is given, configuraLiberacao
        // below decides whether they are writable and repaints them.
        abreAliquota(EdtValorPis);
        abreAliquota(EdtAliquotaCofins);
        abreAliquota(EdtValorCofins);
        resposta = true;
    } else if (Mensagem) {
        // Any other tax type leaves the edits as they are and is refused; the save says why.
        erro(u"O tipo de tributação %1 do Código Situação Tributária de PIS/Cofins %2 não permite gravar o item."
             " Por favor verifique!"_s.arg(s.tipo).arg(Cst));
    }
    const bool permite = s.tipo == 1 || s.tipo == 3;
    // Each tax has its own box: ticking the PIS release leaves the COFINS value locked.
    configuraLiberacao(LiberadoPis, permite, EdtValorPis, true);
    configuraLiberacao(LiberadoCofins, permite, EdtValorCofins, true);
    return resposta;
}

bool HabilitaCampoLiberado(platform::ui::DBEdit* Edt, QCheckBox* Liberado)
{
    // A missing box counts as unticked and locks the edit, whereas configuraLiberacao leaves the
    // edit alone when it has no box.
    aparenciaLiberacao(Edt, Liberado && Liberado->isChecked());
    return true;
}

bool HabilitaLiberacaoISS(platform::ui::DBEdit* EdtBase, platform::ui::DBEdit* EdtAliquota,
                          platform::ui::DBEdit* EdtValor, QCheckBox* Liberado)
{
    // Read through valorDe, so a missing edit counts as 0 and blocks the release. A base of 100
    // with a rate of 0 disables the box and clears its tick.
    const bool informados = valorDe(EdtBase) > 0 && valorDe(EdtAliquota) > 0;
    if (Liberado) {
        Liberado->setEnabled(informados);
        if (!informados) desmarca(Liberado);
    }
    aparenciaLiberacao(EdtValor, Liberado && Liberado->isChecked() && informados);
    return true;
}

void CalculaIcmsDesonerado(double& ValorIcms, double& ValorDesonerado, double Base, double Aliquota,
                           double AliquotaDesoneracao)
{
    // With Base 1000, Aliquota 18 and AliquotaDesoneracao 40 the base falls to 600, t is 108 and
    // the relieved tax is 180 - 108 = 72.
    const double t = (Base - Base * AliquotaDesoneracao / 100) * Aliquota / 100;
    ValorIcms = platform::text::roundHalfEvenBinary(t, 2);
    // Subtracts the unrounded t, so each part is rounded only once. The two results can therefore
    // differ by a cent from the rounded total: parts of 1.004 each give 1.00 and 1.00, while their
    // sum 2.008 would round to 2.01.
    ValorDesonerado = platform::text::roundHalfEvenBinary(Base * Aliquota / 100 - t, 2);
}

QString BuscaFormaCalculoDifal(const QString& Cst, const QString& UfOrigem, const QString& UfDestino,
                               double CodigoFornecedor, double CodigoMaterial, double Categoria,
                               double NaturezaEstabelecimento, double EnquadramentoEstabelecimento,
                               double IdClassificacaoFiscal, double Cfop, const QDateTime& DataEntrada)
{
    // Stays "N" when the configuration has no row. That empties only the rule part of the query
    // below, through :automatico = 'S'; the exception and the supplier's form are still
    // considered.
    QString automatico = u"N"_s;
    {
        Query q(u"SELECT CASE WHEN inicio_imposto_entrada_auto IS NOT NULL"
                " AND NVL(ativa_nota_entrada_unificada, 0) > 0 THEN 'S' ELSE 'N' END automatico"
                " FROM KORVA.CONFIG_KORVA"_s);
        q.open();
        if (!q.isEmpty()) automatico = q.field(0).asString();
    }

    // A rule's optional key matches softly: a rule without it (null or 0) matches anything,
    // a rule with it matches the same value or a parameter without one.
    auto suave = [](const QString& col, const QString& par) {
        // For a rule that holds 5, a parameter of 5 or 0 matches and 7 does not; a rule that holds
        // 0 matches all three.
        return u"(NVL("_s + col + u", 0) = 0 OR "_s + col + u" = :"_s + par + u" OR NVL(:"_s + par + u", 0) = 0)"_s;
    };
    auto definido = [](const QString& col) { return u"NVL("_s + col + u", 0) <> 0"_s; };
    const QString nat = definido(u"natureza_estabelecimento"_s);
    const QString enq = definido(u"enquadramento_estabelecimento"_s);
    const QString cla = definido(u"id_classificacao_fiscal"_s);

    Query q;
    q.sql().add(u"SELECT forma FROM ("_s);
    q.sql().add(u"SELECT difal_forma_calculo forma, id_parametro_imp_ent_icms id, CASE"_s);
    // Ranks the rules by how specific they are, the lowest number winning. CASE stops at its first
    // true line, so the lines with two keys see only rules that lack the third. A rule with nature
    // and classification gets 2 and beats one with the nature alone, which gets 4.
    q.sql().add(u"  WHEN %1 AND %2 AND %3 THEN 0"_s.arg(nat, enq, cla));
    q.sql().add(u"  WHEN %1 AND %2 THEN 1"_s.arg(nat, enq));
    q.sql().add(u"  WHEN %1 AND %2 THEN 2"_s.arg(nat, cla));
    q.sql().add(u"  WHEN %1 AND %2 THEN 3"_s.arg(enq, cla));
    q.sql().add(u"  WHEN %1 THEN 4"_s.arg(nat));
    q.sql().add(u"  WHEN %1 THEN 5"_s.arg(cla));
    q.sql().add(u"  WHEN %1 THEN 6"_s.arg(enq));
    q.sql().add(u"  ELSE 7 END ordem"_s);
    q.sql().add(u"  FROM korva_fis.parametro_imp_ent_icms"_s);
    q.sql().add(u" WHERE :automatico = 'S'"_s);
    q.sql().add(u"   AND sequencial_categoria_entrada = :categoria AND uf_origem = :uf_origem AND uf_destino = :uf_destino"_s);
    // Both sides are cut to the day, so a rule is valid through the whole of its first and last
    // day.
    q.sql().add(u"   AND (data_inicial IS NULL OR TRUNC(data_inicial) <= TRUNC(:data_entrada))"_s);
    q.sql().add(u"   AND (data_final IS NULL OR TRUNC(data_final) >= TRUNC(:data_entrada))"_s);
    q.sql().add(u"   AND "_s + suave(u"natureza_estabelecimento"_s, u"natureza_estabelecimento"_s));
    q.sql().add(u"   AND "_s + suave(u"enquadramento_estabelecimento"_s, u"enquadramento_estabelecimento"_s));
    q.sql().add(u"   AND "_s + suave(u"id_classificacao_fiscal"_s, u"id_classificacao_fiscal"_s));
    q.sql().add(u"   AND "_s + suave(u"codigo_natureza_operacao"_s, u"cfop"_s));
    // The same soft match for a text key, where '0' plays the part that the number 0 has in the
    // other columns.
    q.sql().add(u"   AND (NVL(codigo_situacao_tributaria, '0') = '0' OR codigo_situacao_tributaria = :cst"
                " OR NVL(:cst, '0') = '0')"_s);
    q.sql().add(u"UNION ALL"_s);
    // Ranks 9 here and 10 for the supplier lie behind the rules' 0 to 7, so these rows are used
    // only when no rule matches.
    q.sql().add(u"SELECT c.forma_calculo_difal, 0, 9 FROM korva_mat.material m"_s);
    q.sql().add(u"  JOIN korva_fis.classificacao_fiscal c ON c.id_classificacao_fiscal = m.id_classificacao_fiscal"_s);
    q.sql().add(u" WHERE m.codigo_material = :codigo_material AND c.possui_excecao_regra_difal = 1"_s);
    q.sql().add(u"UNION ALL"_s);
    q.sql().add(u"SELECT forma_calculo_difal, 0, 10 FROM korva_mat.fornecedor WHERE codigo_fornecedor = :codigo_fornecedor"_s);
    // The sort sits in the inner query because Oracle numbers rows before it sorts at the same
    // level. Cutting outside keeps the best candidate, and between equal ranks the rule with the
    // lowest id.
    q.sql().add(u"ORDER BY ordem, id) WHERE ROWNUM <= 1"_s);
    q.paramByName(u"automatico"_s).setAsString(automatico);
    q.paramByName(u"categoria"_s).setAsFloat(Categoria);
    q.paramByName(u"uf_origem"_s).setAsString(UfOrigem);
    q.paramByName(u"uf_destino"_s).setAsString(UfDestino);
    // The time of day is dropped and an invalid date is passed on as an empty QDateTime.
    q.paramByName(u"data_entrada"_s)
        .setAsDateTime(DataEntrada.isValid() ? QDateTime(DataEntrada.date(), QTime(0, 0)) : QDateTime());
    q.paramByName(u"natureza_estabelecimento"_s).setAsFloat(NaturezaEstabelecimento);
    q.paramByName(u"enquadramento_estabelecimento"_s).setAsFloat(EnquadramentoEstabelecimento);
    q.paramByName(u"id_classificacao_fiscal"_s).setAsFloat(IdClassificacaoFiscal);
    q.paramByName(u"cfop"_s).setAsFloat(Cfop);
    q.paramByName(u"cst"_s).setAsString(Cst);
    q.paramByName(u"codigo_material"_s).setAsFloat(CodigoMaterial);
    q.paramByName(u"codigo_fornecedor"_s).setAsFloat(CodigoFornecedor);
    q.open();
    if (q.isEmpty())
        return u"U"_s;
    return q.field(0).asString();   // a candidate without a form gives the empty text
}

double DiferencaAliquotas(double AliquotaIcms, double AliquotaIcmsOrigem)
{
    // The sign is dropped: 18 against 12 and 12 against 18 both give 6.
    return valorCalculado(u"SELECT ABS(NVL(:aliquota_icms, 0) - NVL(:aliquota_icms_origem, 0)) diferenca FROM KORVA.DUAL"_s, {},
                          {{u"aliquota_icms"_s, AliquotaIcms}, {u"aliquota_icms_origem"_s, AliquotaIcmsOrigem}});
}

double CalculaBaseDifAliquota(const QString& Forma, double ValorMercadoria, double DiferencialAliquota,
                              double AliquotaEstadoOrigem, double AliquotaIcmsInterno, double LiberaBase,
                              double BaseInformada)
{
    // The function's arguments go by position, although their values are bound by name. The order
    // in this text must therefore follow the signature in the package.
    return valorCalculado(u"SELECT korva_mat.pkg_item_entrada.calcula_base_dif_aliquota(:p_forma_calculo_difal, :p_valor_mercadoria,"
                          " :p_diferencial_aliquota, :p_aliquota_estado_origem, :p_aliquota_icms_interno,"
                          " :p_libera_base_dif_aliquota, :p_base_diferencial_aliquota) base FROM KORVA.DUAL"_s,
                          {{u"p_forma_calculo_difal"_s, Forma}},
                          {{u"p_valor_mercadoria"_s, ValorMercadoria},
                           {u"p_diferencial_aliquota"_s, DiferencialAliquota},
                           {u"p_aliquota_estado_origem"_s, AliquotaEstadoOrigem},
                           {u"p_aliquota_icms_interno"_s, AliquotaIcmsInterno},
                           {u"p_libera_base_dif_aliquota"_s, LiberaBase},
                           {u"p_base_diferencial_aliquota"_s, BaseInformada}});
}

double CalculaValorDifAliquota(const QString& Forma, double ValorMercadoria, double DiferencialAliquota,
                               double AliquotaEstadoOrigem, double AliquotaIcmsInterno, double BaseDif)
{
    // Not the argument order of the base function: here the internal rate comes before the rate of
    // the state of origin, and the base before the rate difference.
    return valorCalculado(u"SELECT korva_mat.pkg_item_entrada.calcula_valor_dif_aliquota(:p_forma_calculo_difal, :p_valor_mercadoria,"
                          " :p_base_diferencial_aliquota, :p_diferencial_aliquota, :p_aliquota_icms_interno,"
                          " :p_aliquota_estado_origem) valor FROM KORVA.DUAL"_s,
                          {{u"p_forma_calculo_difal"_s, Forma}},
                          {{u"p_valor_mercadoria"_s, ValorMercadoria},
                           {u"p_base_diferencial_aliquota"_s, BaseDif},
                           {u"p_diferencial_aliquota"_s, DiferencialAliquota},
                           {u"p_aliquota_icms_interno"_s, AliquotaIcmsInterno},
                           {u"p_aliquota_estado_origem"_s, AliquotaEstadoOrigem}});
}

void CalculaBaseValorDifAliquota(const QString& Forma, double& ValorDif, double& BaseDif, double ValorMercadoria,
                                 double DiferencialAliquota, double AliquotaEstadoOrigem,
                                 double AliquotaIcmsInterno, double LiberaBase, double BaseInformada)
{
    // Both results are cleared before the database is called, so an error in the first call leaves
    // zeros and not the figures of an earlier item. BaseInformada is taken by value, so a caller
    // can pass the same variable as BaseDif without losing it here.
    ValorDif = 0;
    BaseDif = 0;
    BaseDif = CalculaBaseDifAliquota(Forma, ValorMercadoria, DiferencialAliquota, AliquotaEstadoOrigem,
                                     AliquotaIcmsInterno, LiberaBase, BaseInformada);
    // Takes the BaseDif just computed, so the two calls cannot be swapped.
    ValorDif = CalculaValorDifAliquota(Forma, ValorMercadoria, DiferencialAliquota, AliquotaEstadoOrigem,
                                       AliquotaIcmsInterno, BaseDif);
}
