// The item editor's tax areas: the controls they add to the tax pages, the helpers they
// share, the tax situation check and the release boxes. The handlers of each tab are in
// TributacaoIcms.cpp (CFOP, ICMS, ICMS ST, IPI), TributacaoPisCofins.cpp (PIS/COFINS, ISS,
// IVA), TributacaoDifal.cpp (interstate difference) and PrevidenciaItem.cpp (withholding).
#include "invoice_items/TributacaoItem.h"
#include "invoice_items/TributacaoItem_p.h"

#include "invoice_items/BasesImpostosItem.h"

#include "invoice_items/ItensNotaEntrada.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoice_items/U_Valida_Item_Entrada.h"

#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"
#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/PageControl.h"

#include <QGridLayout>
#include <QHBoxLayout>

using namespace platform;

namespace {


// Background pair for the edits: habilita paints white on an enabled control and the grey on a
// disabled one, so the colour tells the user whether a field takes input. The IPI branch of
// chkLiberadoICMSClick uses the grey directly for an edit it makes read-only without disabling.
const QColor corJanela(Qt::white);
const QColor corInativa(240, 240, 240);

// The rows the situation check reads, one query each; a code without a row reads as 0.
struct Situacoes {
    // verifica_situacao tests these four: a type other than 1 clears the ICMS rate and reduction,
    // a non-zero reduction type opens the reduction edit, substitution 1 selects the credited ICMS
    // ST group, and the deferral value goes on to HabilitaDiferimento.
    int icmsTipo = 0, icmsTipoReducao = 0, icmsSubstituicao = 0, icmsDiferimento = 0;
    // Value 1 ticks the IPI credit box when the codes have changed, and the type is also passed on
    // to AplicaBasesImpostosItem.
    int ipiTipo = 0;
    // Both must be 1 before the PIS and COFINS credit boxes are ticked: a taxed situation that
    // does not enter the average cost leaves them clear.
    int pisTipo = 0, pisIncideCustoMedio = 0;
    // Trimmed and in capitals, so it can be compared with "FE" directly. It stays empty when the
    // item has no CFOP, which then counts as not "FE".
    QString tipoNatureza;
};

int inteiroDe(const QVariant& v) { return db::isNull(v) ? 0 : int(v.toDouble()); }

// Runs a query and returns its first row as exactly colunas values. Callers can index the result
// without checking its size, because a query without rows still gives that many empty values.
// Further rows are ignored.
std::vector<QVariant> linha(const QString& sql, const std::vector<QVariant>& valores, int colunas)
{
    auto st = db::mainConnection().prepare(sql);
    // Binding is by position from 0, so the value at index 0 fills :1. The order of valores has to
    // follow the order of the placeholders in the SQL.
    for (size_t i = 0; i < valores.size(); ++i)
        st->bind(int(i), valores[i]);
    st->execute();
    std::vector<QVariant> r;
    // Sized before the fetch: when next() finds no row these empty variants are the result, and
    // inteiroDe turns them into 0.
    r.resize(size_t(colunas));
    if (st->next())
        for (int c = 0; c < colunas; ++c)
            r[size_t(c)] = st->value(c);
    return r;
}

// Fills one Situacoes from the three tax codes and the CFOP. The ICMS, IPI and PIS/COFINS queries
// run even for an empty code, which simply finds no row of that code and leaves zeros; the CFOP
// query is the one that can be skipped.
Situacoes LeSituacoes(const QString& icms, const QString& ipi, const QString& pis, const QVariant& cfop)
{
    Situacoes s;
    // The four columns are read by index below, so their order in the SELECT and the a[0] to a[3]
    // assignments must change together. NVL covers a null column in a row that exists; linha
    // covers a row that does not.
    const auto a = linha(QStringLiteral("SELECT /*PRG #1757*/ NVL(CODIGO_TIPO_TRIBUTACAO, 0), NVL(CODIGO_TIPO_REDUCAO, 0),"
                                        " NVL(SUBSTITUICAO_TRIBUTARIA, 0), NVL(DIFERIMENTO, 0)"
                                        " FROM KORVA_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = :1"),
                         {icms}, 4);
    s.icmsTipo = inteiroDe(a[0]);
    s.icmsTipoReducao = inteiroDe(a[1]);
    s.icmsSubstituicao = inteiroDe(a[2]);
    s.icmsDiferimento = inteiroDe(a[3]);
    // Indexing the temporary result with [0] is valid without a test because linha returns one
    // value here even when the code has no row.
    s.ipiTipo = inteiroDe(linha(QStringLiteral("SELECT /*PRG #1757*/ NVL(CODIGO_TIPO_TRIBUTACAO, 0)"
                                               " FROM KORVA_FIS.SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI = :1"),
                                {ipi}, 1)[0]);
    // One situation code serves both PIS and COFINS, so there is a single lookup and a single type
    // for the two taxes.
    const auto p = linha(QStringLiteral("SELECT /*PRG #1757*/ NVL(CODIGO_TIPO_TRIBUTACAO, 0), NVL(INCIDE_CUSTO_MEDIO, 0)"
                                        " FROM KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS"
                                        " WHERE CODIGO_SITUACAO_PIS_COFINS = :1"),
                         {pis}, 2);
    s.pisTipo = inteiroDe(p[0]);
    s.pisIncideCustoMedio = inteiroDe(p[1]);
    // A null or blank CFOP skips the query and leaves tipoNatureza empty, so verifica_situacao
    // treats the item as having no interstate difference to enter.
    if (!db::isNull(cfop) && !cfop.toString().trimmed().isEmpty())
        s.tipoNatureza = linha(QStringLiteral("SELECT /*PRG #1757*/ TIPO_NATUREZA FROM KORVA_MAT.NATUREZA_OPERACAO"
                                              " WHERE CODIGO_NATUREZA_OPERACAO = :1"),
                               {cfop}, 1)[0]
                             .toString()
                             .trimmed()
                             .toUpper();
    return s;
}

} // namespace

// The order here is fixed. The format query and its data source come first because
// MontaPaginasIcms hands the data source to the format combo; LigaEventos comes last because it
// dereferences the control pointers that MontaControles stores in d. Nothing is read from the item
// yet: AbreJanela does that for each item opened.
TributacaoItem::TributacaoItem(TF_Nota_Entrada_Detalhe_Item_Novo& janela) : w(janela), d(std::make_unique<Private>())
{
    m_formatos = std::make_unique<db::Query>();
    // The extra first row has a null code and a blank description, so that the user can choose no
    // format. CAST gives the null a numeric type to match CODIGO in the union, and NULLS FIRST is
    // needed because Oracle puts nulls last in ascending order. The query stays closed until
    // AbreJanela opens it.
    m_formatos->sql().add(QStringLiteral("SELECT /*PRG #1757*/ CAST(NULL AS NUMBER) CODIGO, ' ' DESCRICAO FROM DUAL"
                                         " UNION ALL SELECT CODIGO, DESCRICAO FROM KORVA_FIS.VW_FORMATO_ICMS_ST_RETIDO"
                                         " ORDER BY 1 NULLS FIRST"));
    // Keeps a plain pointer to the query, so the query has to be created before it and outlive it.
    m_dsFormatos = std::make_unique<db::DataSource>(m_formatos.get());
    MontaControles();
    LigaEventos();
}

// Defined here and not inline in the class, because destroying the unique_ptr to Private needs the
// complete type.
TributacaoItem::~TributacaoItem() = default;

// Finds a control of the tax pages by its name, for code that has no access to Private. The table
// is static and shared by all instances, so each row holds a function that takes the Private of
// the instance asked, and the pointer is read at the time of the call. Unknown names give nullptr,
// and the comparison is case-sensitive.
QObject* TributacaoItem::objetoControle(const QString& nome) const
{
    struct Controle {
        // The same text as the name given to FormBuilder or addPage when the control is made.
        const char* nome;
        // A plain function pointer, so the lambdas in the table must not capture anything; the
        // instance reaches them through the parameter.
        QObject* (*de)(const Private&);
    };
    // A control added to Private can be found by name after it has a row here; renaming one means
    // changing its builder call and its row together.
    static const Controle controles[] = {
        {"DBTextSituacaoIcms", [](const Private& p) -> QObject* { return p.DBTextSituacaoIcms; }},
        {"Edt_AliquotaDesoneracao", [](const Private& p) -> QObject* { return p.Edt_AliquotaDesoneracao; }},
        {"Edt_ValorDesoneracao", [](const Private& p) -> QObject* { return p.Edt_ValorDesoneracao; }},
        {"cbNaoConsideraDesconto", [](const Private& p) -> QObject* { return p.cbNaoConsideraDesconto; }},
        {"GPObsIcms", [](const Private& p) -> QObject* { return p.GPObsIcms; }},
        {"dbCheckImprimeObsLivros", [](const Private& p) -> QObject* { return p.dbCheckImprimeObsLivros; }},
        {"DBEditCSTOBS", [](const Private& p) -> QObject* { return p.DBEditCSTOBS; }},
        {"b_cst_obsicms", [](const Private& p) -> QObject* { return p.b_cst_obsicms; }},
        {"DBText20ObsCst", [](const Private& p) -> QObject* { return p.DBText20ObsCst; }},
        {"DBEditObsAliq", [](const Private& p) -> QObject* { return p.DBEditObsAliq; }},
        {"DBEditObsAliqRed", [](const Private& p) -> QObject* { return p.DBEditObsAliqRed; }},
        {"DBEditObsBase", [](const Private& p) -> QObject* { return p.DBEditObsBase; }},
        {"DBEditObsValor", [](const Private& p) -> QObject* { return p.DBEditObsValor; }},
        {"GroupBox5", [](const Private& p) -> QObject* { return p.GroupBox5; }},
        {"DBEditBASEDIFERENCIAL", [](const Private& p) -> QObject* { return p.DBEditBASEDIFERENCIAL; }},
        {"CKLIBERABASEDIF", [](const Private& p) -> QObject* { return p.CKLIBERABASEDIF; }},
        {"Edt_ValorDiferencialAliquota", [](const Private& p) -> QObject* { return p.Edt_ValorDiferencialAliquota; }},
        {"GBAproveitamentoCreditoICMSST", [](const Private& p) -> QObject* { return p.GBAproveitamentoCreditoICMSST; }},
        {"GBSemAproveitamentoCreditoICMSST", [](const Private& p) -> QObject* { return p.GBSemAproveitamentoCreditoICMSST; }},
        {"DbEdtBaseCalculoAproveitamentoICMSST", [](const Private& p) -> QObject* { return p.DbEdtBaseCalculoAproveitamentoICMSST; }},
        {"DbEdtValorAproveitamentoICMSST", [](const Private& p) -> QObject* { return p.DbEdtValorAproveitamentoICMSST; }},
        {"DbEdtBaseCalculoSAproveitamentoICMSST", [](const Private& p) -> QObject* { return p.DbEdtBaseCalculoSAproveitamentoICMSST; }},
        {"DbEdtAliquotaSAproveitamentoICMSST", [](const Private& p) -> QObject* { return p.DbEdtAliquotaSAproveitamentoICMSST; }},
        {"DbEdtAliquotaRedSAproveitamentoICMSST", [](const Private& p) -> QObject* { return p.DbEdtAliquotaRedSAproveitamentoICMSST; }},
        {"DbEdtValorSAproveitamentoICMSST", [](const Private& p) -> QObject* { return p.DbEdtValorSAproveitamentoICMSST; }},
        {"DBText13", [](const Private& p) -> QObject* { return p.DBText13; }},
        {"DBEdit47", [](const Private& p) -> QObject* { return p.DBEdit47; }},
        {"DBEdit48", [](const Private& p) -> QObject* { return p.DBEdit48; }},
        {"DBText14", [](const Private& p) -> QObject* { return p.DBText14; }},
        {"DBText15", [](const Private& p) -> QObject* { return p.DBText15; }},
        {"DBText16", [](const Private& p) -> QObject* { return p.DBText16; }},
        {"DBEdit52", [](const Private& p) -> QObject* { return p.DBEdit52; }},
        {"Edt_BaseCalculoCofins", [](const Private& p) -> QObject* { return p.Edt_BaseCalculoCofins; }},
        {"DBEdit56", [](const Private& p) -> QObject* { return p.DBEdit56; }},
        {"DBEdit57", [](const Private& p) -> QObject* { return p.DBEdit57; }},
        {"DBEdit58", [](const Private& p) -> QObject* { return p.DBEdit58; }},
        {"DBEdit59", [](const Private& p) -> QObject* { return p.DBEdit59; }},
        {"DBEdit60", [](const Private& p) -> QObject* { return p.DBEdit60; }},
        {"DBEditRubro", [](const Private& p) -> QObject* { return p.DBEditRubro; }},
        {"B_Rubro", [](const Private& p) -> QObject* { return p.B_Rubro; }},
        {"DBText20", [](const Private& p) -> QObject* { return p.DBText20; }},
        {"DBEditAliquotaIVA", [](const Private& p) -> QObject* { return p.DBEditAliquotaIVA; }},
        {"DBEditBaseIVA", [](const Private& p) -> QObject* { return p.DBEditBaseIVA; }},
        {"DBEditImpostoIVA", [](const Private& p) -> QObject* { return p.DBEditImpostoIVA; }},
        {"DBEditInciso", [](const Private& p) -> QObject* { return p.DBEditInciso; }},
        {"DBEditCasilla", [](const Private& p) -> QObject* { return p.DBEditCasilla; }},
        {"edtDifaBaseCalcUFTermino", [](const Private& p) -> QObject* { return p.edtDifaBaseCalcUFTermino; }},
        {"edtDifaAliquotaUFDestino", [](const Private& p) -> QObject* { return p.edtDifaAliquotaUFDestino; }},
        {"edtAliquotaReducaoUfDest", [](const Private& p) -> QObject* { return p.edtAliquotaReducaoUfDest; }},
        {"edtDifaPercentualPartilha", [](const Private& p) -> QObject* { return p.edtDifaPercentualPartilha; }},
        {"edtDifaAliquotaInterEstadual", [](const Private& p) -> QObject* { return p.edtDifaAliquotaInterEstadual; }},
        {"edtDifaValorICMSInicio", [](const Private& p) -> QObject* { return p.edtDifaValorICMSInicio; }},
        {"edtDifaValorICMSDestino", [](const Private& p) -> QObject* { return p.edtDifaValorICMSDestino; }},
        {"edtDifaPercentualPobreza", [](const Private& p) -> QObject* { return p.edtDifaPercentualPobreza; }},
        {"edtDifaValorCombatePobreza", [](const Private& p) -> QObject* { return p.edtDifaValorCombatePobreza; }},
        {"btnCalculoDifal", [](const Private& p) -> QObject* { return p.btnCalculoDifal; }},
        {"pnlPrevClient", [](const Private& p) -> QObject* { return p.pnlPrevClient; }},
        {"pnlTotalPrev", [](const Private& p) -> QObject* { return p.pnlTotalPrev; }},
        {"pgcPrevidencia", [](const Private& p) -> QObject* { return p.pgcPrevidencia; }},
        {"tbPrincipal", [](const Private& p) -> QObject* { return p.tbPrincipal; }},
        {"tbAdicional", [](const Private& p) -> QObject* { return p.tbAdicional; }},
        {"chkPossuiContribuicao", [](const Private& p) -> QObject* { return p.chkPossuiContribuicao; }},
        {"edtTipoImposto", [](const Private& p) -> QObject* { return p.edtTipoImposto; }},
        {"edtTipoServico", [](const Private& p) -> QObject* { return p.edtTipoServico; }},
        {"btnTipoImposto", [](const Private& p) -> QObject* { return p.btnTipoImposto; }},
        {"btnTipoServico", [](const Private& p) -> QObject* { return p.btnTipoServico; }},
        {"txtTipoImposto", [](const Private& p) -> QObject* { return p.txtTipoImposto; }},
        {"txtTipoServico", [](const Private& p) -> QObject* { return p.txtTipoServico; }},
        {"edtPrevBaseCalculo", [](const Private& p) -> QObject* { return p.edtPrevBaseCalculo; }},
        {"edtPrincipalAliq", [](const Private& p) -> QObject* { return p.edtPrincipalAliq; }},
        {"edtPrincipalRetApurada", [](const Private& p) -> QObject* { return p.edtPrincipalRetApurada; }},
        {"edtPrincipalSub", [](const Private& p) -> QObject* { return p.edtPrincipalSub; }},
        {"edtPrincipalRetido", [](const Private& p) -> QObject* { return p.edtPrincipalRetido; }},
        {"edtPrincipalTotal", [](const Private& p) -> QObject* { return p.edtPrincipalTotal; }},
        {"edt15Anos", [](const Private& p) -> QObject* { return p.edt15Anos; }},
        {"edt20anos", [](const Private& p) -> QObject* { return p.edt20anos; }},
        {"edt25Anos", [](const Private& p) -> QObject* { return p.edt25Anos; }},
        {"edtAliq15Anos", [](const Private& p) -> QObject* { return p.edtAliq15Anos; }},
        {"edtAliq20Anos", [](const Private& p) -> QObject* { return p.edtAliq20Anos; }},
        {"edtAliq25Anos", [](const Private& p) -> QObject* { return p.edtAliq25Anos; }},
        {"edtAdicionalApurada", [](const Private& p) -> QObject* { return p.edtAdicionalApurada; }},
        {"edtValorProcessoAdicional", [](const Private& p) -> QObject* { return p.edtValorProcessoAdicional; }},
        {"edtAdicionalTotal", [](const Private& p) -> QObject* { return p.edtAdicionalTotal; }},
        {"edtTotalGeralPrevidencia", [](const Private& p) -> QObject* { return p.edtTotalGeralPrevidencia; }},
        {"chkLiberaRetencaoPrincipal", [](const Private& p) -> QObject* { return p.chkLiberaRetencaoPrincipal; }},
        {"chkLiberaRetencaoAdicional", [](const Private& p) -> QObject* { return p.chkLiberaRetencaoAdicional; }},
        {"lblPrevProcessoPrincipal", [](const Private& p) -> QObject* { return p.lblPrevProcessoPrincipal; }},
        {"lblPrevProcessoAdicional", [](const Private& p) -> QObject* { return p.lblPrevProcessoAdicional; }},
    };
    // A linear scan that stops at the first match, so a name entered twice would answer with its
    // earlier row.
    for (const Controle& c : controles)
        if (nome == QLatin1String(c.nome)) return c.de(*d);
    // Controls that the window owns itself, which this class reaches through w.component, are not
    // in the table and end here too.
    return nullptr;
}

// Gives access to the retained ICMS ST format list. The query exists from construction on, but it
// has rows after AbreJanela has opened it.
db::Query& TributacaoItem::Q_FormatoICMSSTRetido() { return *m_formatos; }

// ---------------------------------------------------------------- shared helpers

db::Dataset& TributacaoItem::item() const { return w.Item(); }
// Like item(), asks the window on each call, so no reference to a dataset is kept between events.
db::Dataset& TributacaoItem::nota() const { return w.Nota(); }

// Reads an item field as a number, giving 0 for a closed dataset, an unknown field or a null. A
// caller that has to tell null from 0 uses texto and tests for empty, as AbreJanela does with the
// origin state's rate.
double TributacaoItem::num(const char* campo) const
{
    db::Field* f = item().active() ? item().findField(QString::fromLatin1(campo)) : nullptr;
    return f && !f->isNull() ? f->asFloat() : 0;
}

// The text form of num: a closed dataset, an unknown field and a null all give an empty string,
// which the release boxes take as "no situation code".
QString TributacaoItem::texto(const char* campo) const
{
    db::Field* f = item().active() ? item().findField(QString::fromLatin1(campo)) : nullptr;
    return f && !f->isNull() ? f->asString() : QString();
}

// Writes a number to the item when it differs from what is there. A field the dataset does not
// have is skipped. It does not put the dataset into edit mode, so that is up to the caller.
void TributacaoItem::poe(const char* campo, double valor)
{
    db::Field* f = item().findField(QString::fromLatin1(campo));
    if (!f)
        return;
    // Null and 0 count as the same: 0 onto a null field leaves the null, 5 onto null is written,
    // and 5 onto 5 is skipped. The comparison is exact, so a difference in the last decimal does
    // count as a change.
    if ((f->isNull() && valor == 0) || (!f->isNull() && f->asFloat() == valor))
        return;
    f->setAsFloat(valor);
}

// The general form of poe, for values that may be null. A null value clears the field, and
// verifica_situacao uses this to take the retained ST format off the item.
void TributacaoItem::poeValor(const char* campo, const QVariant& valor)
{
    db::Field* f = item().findField(QString::fromLatin1(campo));
    if (!f)
        return;
    // Compares by text, and unlike poe it keeps null and 0 apart: 0 onto a null field is written.
    // Null onto null and equal text are skipped.
    if (db::isNull(valor) ? f->isNull() : (!f->isNull() && f->asString() == valor.toString()))
        return;
    if (db::isNull(valor))
        f->clear();
    else
        f->setValue(valor);
}

// Reads a header field and keeps null visible to the caller. verifica_situacao depends on that for
// CREDITO_CIAP, where a null or absent field sends it to the category.
QVariant TributacaoItem::valorNota(const char* campo) const
{
    db::Field* f = nota().active() ? nota().findField(QString::fromLatin1(campo)) : nullptr;
    return f ? f->value() : QVariant();
}

// For amounts of the header, where a missing field, a null and 0 mean the same to the calculation.
double TributacaoItem::numNota(const char* campo) const
{
    const QVariant v = valorNota(campo);
    return db::isNull(v) ? 0 : v.toDouble();
}

// Reads the current row of the window's category query. A closed or empty query gives an empty
// value, so the flags tested with inteiroDe then read as 0, that is, not set.
QVariant TributacaoItem::categoria(const char* campo) const
{
    db::Query& q = w.Q_Categoria();
    db::Field* f = q.active() && !q.isEmpty() ? q.findField(QString::fromLatin1(campo)) : nullptr;
    return f ? f->value() : QVariant();
}

// Either flag is enough. verifica_situacao combines the result with situation 090 before it lets
// an untaxed item keep an ICMS rate.
bool TributacaoItem::categoriaTransferencia() const
{
    return inteiroDe(categoria("NOTA_TRANSFERENCIA_ICMS")) == 1 || inteiroDe(categoria("POSSUI_REGIME_ESPECIAL")) == 1;
}

bool TributacaoItem::pais5860() const { return inteiroDe(LeConfiguracao(QStringLiteral("CODIGO_PAIS_EMPRESA"))) == 5860; }

// The test for active comes first, so the editing state of a closed dataset is not asked for. The
// release boxes and the follow-up calculations return early when this is false, because they write
// to the item.
bool TributacaoItem::editando() const { return item().active() && item().isEditing(); }

// Reads the field behind the edit and not the text on screen. The OnEnter handlers use it to
// remember the value before the user types; an edit without a field, or a null, gives 0.
double TributacaoItem::valorEdit(ui::DBEdit* e) const
{
    db::Field* f = e->field();
    return f && !f->isNull() ? f->asFloat() : 0;
}

// Sets the enabled state and the background together. Calling setEnabled alone would leave the
// colour of the former state behind.
void TributacaoItem::habilita(QWidget* c, bool on)
{
    c->setEnabled(on);
    ui::setBackground(c, on ? corJanela : corInativa);
}

// HabilitaCampoLiberado takes its state from a check box. This gives it a temporary, unbound one,
// so an edit can be released or locked without touching the real release box or its column.
void TributacaoItem::libera(ui::DBEdit* e, bool on)
{
    ui::CheckBox marcada(nullptr);
    marcada.setChecked(on);
    ::HabilitaCampoLiberado(e, &marcada);
}

// Builds the flags for a calculation that moves the PIS/COFINS bases: the bases are calculated
// again, and each value as well unless its release box is ticked. With PIS released and COFINS
// not, the typed PIS value stays and the COFINS value is recalculated.
AtualizaSituacao TributacaoItem::pisCofinsNaoLiberados() const
{
    AtualizaSituacao f;
    f.atualiza_base_pis_cofins = true;
    f.atualiza_valor_pis = !w.component<platform::ui::DBCheckBox>("chkLiberadoPIS")->isChecked();
    f.atualiza_valor_cofins = !w.component<platform::ui::DBCheckBox>("chkLiberadoCOFINS")->isChecked();
    return f;
}

// Takes a code chosen in a search and then runs the field's exit handler, so a chosen code has the
// same effects as a typed one. A null code means nothing was chosen and changes nothing, not even
// the edit state.
void TributacaoItem::Escolhe(const QVariant& codigo, const char* campo, void (TributacaoItem::*saida)())
{
    if (db::isNull(codigo))
        return;
    if (!item().isEditing())
        item().edit();
    // The value has to be in the field before the exit handler runs, because the handler takes no
    // argument and finds the code in the item.
    item().fieldByName(QString::fromLatin1(campo)).setValue(codigo);
    (this->*saida)();
}

// ---------------------------------------------------------------- controls

namespace {

// The cast is unchecked: a page or panel passed here must already have a QGridLayout, either from
// the window or from the builders below.
QGridLayout* gradeDaPaginaTributacao(QWidget* t) { return static_cast<QGridLayout*>(t->layout()); }
// The item's boxes write 1 and 0.
void umOuZeroTributacao(platform::ui::DBCheckBox& c)
{
    // These strings go to the bound column, where the rest of the class reads them back as numbers
    // and compares them with 1. Each dbCheck built below gets this pair through then().
    c.valueChecked = QStringLiteral("1");
    c.valueUnchecked = QStringLiteral("0");
}

} // namespace

// The builders fill pages the window already has and store each named control in d. LigaEventos
// and objetoControle read those pointers, so a control that misses its to() call would stay null
// for both.
void TributacaoItem::MontaControles()
{
    MontaPaginasIcms();
    MontaPaginasImpostos();
    MontaPaginaPrevidencia();
}

// ICMS: description of the CST, relief, book observations, interstate difference; the
// discount box of the CFOP group; ICMS ST.
void TributacaoItem::MontaPaginasIcms()
{
    using namespace platform::ui;
    using namespace platform::ui::form;
    // The item's data source is shared by every bound control built here, so they follow the same
    // current item and show at once what poe writes.
    db::DataSource* ds = w.Itens().DS_Item_Entrada();
    const auto grade = gradeDaPaginaTributacao;
    const auto umOuZero = umOuZeroTributacao;

    // The page already has a grid with controls of its own, so the rows added here continue at 5.
    // A control added above that has to be checked against the window's layout.
    TabSheet* icms = w.component<TabSheet>("TSICMS");
    FormBuilder(icms, grade(icms), ds).add({
        //     name                             caption / field                    width  row col span
        dbText("DBTextSituacaoIcms",            "DESCRICAO_SITUACAO_TRIBUTARIA",          {5, 0, 1, 3}).to(d->DBTextSituacaoIcms),
        label ("",                              "Alíq. Desoneração",                      {6, 0}),
        dbEdit("Edt_AliquotaDesoneracao",       "ALIQUOTA_DESONERACAO",             80,   {7, 0}).to(d->Edt_AliquotaDesoneracao),
        label ("",                              "Valor Desoneração",                      {6, 1}),
        dbEdit("Edt_ValorDesoneracao",          "VALOR_DESONERACAO",                80,   {7, 1}).to(d->Edt_ValorDesoneracao),
        groupBox("GroupBox5",                   "Diferencial de Alíquota",                {6, 2, 2, 4}).to(d->GroupBox5).grid({
            label  ("",                         "Base Cálculo",                           {0, 0}),
            dbEdit ("DBEditBASEDIFERENCIAL",    "BASE_DIFERENCIAL_ALIQUOTA",        80,   {1, 0}).to(d->DBEditBASEDIFERENCIAL),
            dbCheck("CKLIBERABASEDIF",          "",  "LIBERA_BASE_DIF_ALIQUOTA",          {1, 1}).to(d->CKLIBERABASEDIF).then(umOuZero)
                .hint(QStringLiteral("Alterar o valor da base de cálculo diferencial aliquota")),
            label  ("",                         "Valor Dif. Alíquota",                    {0, 2}),
            dbEdit ("Edt_ValorDiferencialAliquota", "VALOR_DIFERENCIAL_ALIQUOTA",   80,   {1, 2}).to(d->Edt_ValorDiferencialAliquota)
                .disabled(),
        }, -1),
        groupBox("GPObsIcms",                   "CST Nota",                               {8, 0, 2, 6}).to(d->GPObsIcms).grid({
            dbCheck("dbCheckImprimeObsLivros",  "Imprime na OBS. dos Livros", "IMPRIME_OBS_LIVROS", {0, 0, 1, 2}).to(d->dbCheckImprimeObsLivros)
                .then(umOuZero).disabled(),
            label  ("",                         "CST",                                    {1, 0}),
            cells(Arrange::Row, {2, 0}, {
                dbEdit("DBEditCSTOBS",          "IMPRIME_OBS_CST_ICMS_NOTA",        80,   boxed()).to(d->DBEditCSTOBS).disabled(),
                search("b_cst_obsicms",                                                   boxed()).to(d->b_cst_obsicms).disabled(),
            }),
            dbText ("DBText20ObsCst",           "DESC_CST_OBS_ICMS",                      {2, 1}).to(d->DBText20ObsCst),
            label  ("",                         "Alíquota",                               {1, 2}),
            dbEdit ("DBEditObsAliq",            "IMPRIME_OBS_ALIQUOTA_ICMS",        80,   {2, 2}).to(d->DBEditObsAliq).disabled(),
            label  ("",                         "Alíq. Redução",                          {1, 3}),
            dbEdit ("DBEditObsAliqRed",         "IMPRIME_OBS_ALIQUOTA_REDUCAO",     80,   {2, 3}).to(d->DBEditObsAliqRed).disabled(),
            label  ("",                         "Base Cálculo",                           {1, 4}),
            dbEdit ("DBEditObsBase",            "IMPRIME_OBS_BASE_CALCULO_ICMS",    80,   {2, 4}).to(d->DBEditObsBase).disabled(),
            label  ("",                         "Valor ICMS",                             {1, 5}),
            dbEdit ("DBEditObsValor",           "IMPRIME_OBS_VALOR_ICMS",           80,   {2, 5}).to(d->DBEditObsValor).disabled(),
        }, -1),
    });
    // The internal, origin and difference rates of the editor's ICMS page in the group.
    {
        // The group's own base and value take rows 0 and 1, so the rates go below them, captions
        // in row 2 and edits in row 3. addWidget also moves each widget out of the parent it had
        // before.
        auto* g = static_cast<QGridLayout*>(d->GroupBox5->layout());
        const char* taxas[][2] = {{"lbDiferencialAliquota", "DBEdit45"},
                                  {"lbAliquotaIcmsInterno", "DBEdit37"},
                                  {"lbAliquotaEstadoOrigem", "Edt_AliquotaEstadoOrigem"}};
        // Advanced after the edit is placed, so a caption and its edit share a column:
        // lbAliquotaIcmsInterno goes to row 2, column 1 and DBEdit37 to row 3, column 1.
        int coluna = 0;
        for (const auto& [rotulo, edit] : taxas) {
            g->addWidget(w.component<Label>(rotulo), 2, coluna);
            g->addWidget(w.component<DBEdit>(edit), 3, coluna++);
        }
    }
    w.component<DBCheckBox>("chkLiberadaBaseICMS")->setToolTip(QStringLiteral("Alterar o valor da base de cálculo"));
    w.component<DBCheckBox>("chkLiberadoICMS")->setToolTip(QStringLiteral("Alterar o valor do imposto"));
    w.component<DBCheckBox>("chkLiberadaValorDesoneracao")->setToolTip(QStringLiteral("Alterar o valor da Desoneração"));

    // "Não Considerar Desconto nos Impostos" under the CFOP line of the group
    GroupBox* cfop = w.component<GroupBox>("GroupBox1");
    // Built with unplaced() because the group has a box layout: the builder makes and binds the
    // control, and the position is given by hand just below.
    FormBuilder(cfop, cfop->layout(), ds).add({
        dbCheck("cbNaoConsideraDesconto", "Não Considerar Desconto nos Impostos", "NAO_CONSIDERA_DESCONTO", boxed())
            .to(d->cbNaoConsideraDesconto).then(umOuZero).unplaced(),
    });
    // Index 1 puts the box directly after the first entry of the group. The cast needs the group's
    // layout to be a QBoxLayout.
    static_cast<QBoxLayout*>(cfop->layout())->insertWidget(1, d->cbNaoConsideraDesconto);

    // ---- ICMS ST: credited and retained groups
    TabSheet* st = w.component<TabSheet>("TSICMSST");
    // Both groups begin disabled. verifica_situacao then opens one of them: the credited group
    // when the ICMS situation has substitution 1, otherwise the retained one, in which the chosen
    // format decides which edits take input.
    FormBuilder(st, grade(st), ds).add({
        groupBox("GBAproveitamentoCreditoICMSST", "Aproveitamento de Crédito",            {2, 0, 1, 3}).to(d->GBAproveitamentoCreditoICMSST).grid({
            label ("",                          "Base Cálculo",                           {0, 0}),
            dbEdit("DbEdtBaseCalculoAproveitamentoICMSST", "BASE_CALCULO_ICMS_ST",  80,   {1, 0}).to(d->DbEdtBaseCalculoAproveitamentoICMSST).disabled(),
            label ("",                          "Valor",                                  {0, 1}),
            dbEdit("DbEdtValorAproveitamentoICMSST", "VALOR_ICMS_ST",               80,   {1, 1}).to(d->DbEdtValorAproveitamentoICMSST).disabled(),
        }, -1),
        groupBox("GBSemAproveitamentoCreditoICMSST", "Sem Aproveitamento de Crédito",     {3, 0, 1, 4}).to(d->GBSemAproveitamentoCreditoICMSST).grid({
            label ("",                          "Base Cálculo",                           {0, 0}),
            dbEdit("DbEdtBaseCalculoSAproveitamentoICMSST", "BASE_CALCULO_ICMS_ST_RETIDO", 80, {1, 0}).to(d->DbEdtBaseCalculoSAproveitamentoICMSST).disabled(),
            label ("",                          "Alíquota",                               {0, 1}),
            dbEdit("DbEdtAliquotaSAproveitamentoICMSST", "ALIQUOTA_ICMS_ST_RETIDO", 80,   {1, 1}).to(d->DbEdtAliquotaSAproveitamentoICMSST).disabled(),
            label ("",                          "Alíquota Redução",                       {0, 2}),
            dbEdit("DbEdtAliquotaRedSAproveitamentoICMSST", "ALIQUOTA_RED_ICMS_ST_RETIDO", 80, {1, 2}).to(d->DbEdtAliquotaRedSAproveitamentoICMSST).disabled(),
            label ("",                          "Valor",                                  {0, 3}),
            dbEdit("DbEdtValorSAproveitamentoICMSST", "VALOR_ICMS_ST_RETIDO",       80,   {1, 3}).to(d->DbEdtValorSAproveitamentoICMSST).disabled(),
        }, -1),
    });
    // The combo stores CODIGO and shows DESCRICAO, and its blank first entry stands for null. The
    // list has no entries yet: AbreJanela opens the query and then calls reload().
    auto* formato = w.component<DBLookupComboBox>("DBLCBFormatoICMSST");
    formato->setListSource(m_dsFormatos.get());
    formato->setKeyField(QStringLiteral("CODIGO"));
    formato->setListField(QStringLiteral("DESCRICAO"));
    // These two rates are the window's own controls but belong to the credited group, so they
    // start closed with it. verifica_situacao opens them for substitution 1 when the taxes are not
    // automatic.
    w.component<DBEdit>("DbEdtAliquotaAproveitamentoICMSST")->setEnabled(false);
    w.component<DBEdit>("DbEdtAliquotaRedAproveitamentoICMSST")->setEnabled(false);

}

// IPI, PIS/COFINS, ISS, IVA and DIFAL.
void TributacaoItem::MontaPaginasImpostos()
{
    using namespace platform::ui;
    using namespace platform::ui::form;
    db::DataSource* ds = w.Itens().DS_Item_Entrada();
    const auto grade = gradeDaPaginaTributacao;
    TabSheet* ipi = w.component<TabSheet>("TSIPI");
    // DBEdit48 is the value edit that the chkLiberadoIPI box releases and locks. The situation and
    // rate edits of this tax, DBEdit38 and DBEdit5, are the window's own.
    FormBuilder(ipi, grade(ipi), ds).add({
        dbText("DBText13",                      "DESCRICAO_SITUACAO_IPI",                 {2, 0, 1, 3}).to(d->DBText13),
        label ("",                              "Base Cálculo",                           {3, 0}),
        dbEdit("DBEdit47",                      "BASE_CALCULO_IPI",                 80,   {4, 0}).to(d->DBEdit47),
        label ("",                              "Valor Imposto",                          {3, 1}),
        dbEdit("DBEdit48",                      "VALOR_IPI_NFE",                    80,   {4, 1}).to(d->DBEdit48),
    });
    w.component<DBCheckBox>("chkLiberadoIPI")->setToolTip(QStringLiteral("Alterar o valor do imposto"));

    // ---- PIS/COFINS
    TabSheet* pis = w.component<TabSheet>("TabSheet13");
    // The two taxes have separate bases and values. DBEdit56 is released by chkLiberadoPIS and
    // DBEdit57 by chkLiberadoCOFINS, while one situation code covers both.
    FormBuilder(pis, grade(pis), ds).add({
        dbText("DBText14",                      "DESCRICAO_BASE_CREDITO",                 {4, 0, 1, 2}).to(d->DBText14),
        dbText("DBText15",                      "DESCRICAO_TIPO_CREDITO",                 {5, 0, 1, 2}).to(d->DBText15),
        dbText("DBText16",                      "DESCRICAO_SITUACAO_PIS_COFINS",          {6, 0, 1, 3}).to(d->DBText16),
        label ("",                              "Base PIS",                               {7, 0}),
        dbEdit("DBEdit52",                      "BASE_CALCULO_PIS",                 80,   {8, 0}).to(d->DBEdit52),
        label ("",                              "Base COFINS",                            {7, 1}),
        dbEdit("Edt_BaseCalculoCofins",         "BASE_CALCULO_COFINS",              80,   {8, 1}).to(d->Edt_BaseCalculoCofins),
        label ("",                              "Valor PIS",                              {7, 3}),
        dbEdit("DBEdit56",                      "VALOR_PIS_NFE",                    80,   {8, 3}).to(d->DBEdit56),
        label ("",                              "Valor COFINS",                           {7, 4}),
        dbEdit("DBEdit57",                      "VALOR_COFINS_NFE",                 80,   {8, 4}).to(d->DBEdit57),
    });
    w.component<DBCheckBox>("chkLiberadoPIS")->setToolTip(QStringLiteral("Alterar o valor do imposto"));
    w.component<DBCheckBox>("chkLiberadoCOFINS")->setToolTip(QStringLiteral("Alterar o valor do imposto"));

    // ---- ISS
    TabSheet* iss = w.component<TabSheet>("TabSheet14");
    // ISS has no situation code here. The base and rate edits play that part: the value in
    // DBEdit60 can be released when both are above 0.
    FormBuilder(iss, grade(iss), ds).add({
        label ("",                              "Base Cálculo",                           {1, 0}),
        dbEdit("DBEdit58",                      "BASE_CALCULO_ISS",                 80,   {2, 0}).to(d->DBEdit58),
        label ("",                              "Alíquota",                               {1, 1}),
        dbEdit("DBEdit59",                      "ALIQUOTA_ISS",                     80,   {2, 1}).to(d->DBEdit59),
        label ("",                              "Valor Imposto",                          {1, 2}),
        dbEdit("DBEdit60",                      "VALOR_ISS",                        80,   {2, 2}).to(d->DBEdit60),
    });
    w.component<DBCheckBox>("chkLiberadoISS")->setToolTip(QStringLiteral("Alterar o valor do imposto"));

    // ---- IVA
    TabSheet* iva = w.component<TabSheet>("TabIVA");
    // The IVA page has no rate, base or value columns of its own: these edits are bound to the
    // same fields as the ICMS page. A change on one page therefore shows on the other, and
    // clearing an ICMS field in verifica_situacao clears it here too.
    FormBuilder(iva, grade(iva), ds).add({
        label ("",                              "Rubro",                                  {0, 0}),
        cells(Arrange::Row, {1, 0}, {
            dbEdit("DBEditRubro",               "CODIGO_SITUACAO_TRIBUTARIA",       80,   boxed()).to(d->DBEditRubro),
            search("B_Rubro",                                                             boxed()).to(d->B_Rubro),
        }),
        dbText("DBText20",                      "DESCRICAO_SITUACAO_TRIBUTARIA",          {1, 1, 1, 3}).to(d->DBText20),
        label ("",                              "Alíquota",                               {2, 0}),
        cells(Arrange::Row, {3, 0}, {
            dbEdit("DBEditAliquotaIVA",         "ICMS",                             80,   boxed()).to(d->DBEditAliquotaIVA),
            label ("",                          "%",                                      boxed()),
        }, -1),
        label ("",                              "Base Cálculo",                           {2, 1}),
        dbEdit("DBEditBaseIVA",                 "BASE_CALCULO_ICMS",                80,   {3, 1}).to(d->DBEditBaseIVA),
        label ("",                              "Valor Imposto",                          {2, 2}),
        dbEdit("DBEditImpostoIVA",              "VALOR_ICMS_NFE",                   80,   {3, 2}).to(d->DBEditImpostoIVA),
        label ("",                              "Inciso",                                 {4, 0}),
        dbEdit("DBEditInciso",                  "IVA_INCISO",                       80,   {5, 0}).to(d->DBEditInciso),
        label ("",                              "Casilla",                                {4, 1}),
        dbEdit("DBEditCasilla",                 "IVA_CAIXA",                        80,   {5, 1}).to(d->DBEditCasilla),
    });

    // ---- DIFAL
    TabSheet* difal = w.component<TabSheet>("tbDifal");
    // These fields have DIFAL_ columns of their own, apart from the difference group on the ICMS
    // page, which works on BASE_DIFERENCIAL_ALIQUOTA and VALOR_DIFERENCIAL_ALIQUOTA.
    // verifica_situacao writes to that older pair's side and not to these columns itself.
    FormBuilder(difal, grade(difal), ds).add({
        label ("",                              "Base Calc. UF Término",                  {0, 0}),
        dbEdit("edtDifaBaseCalcUFTermino",      "DIFAL_BASE_ICMS_DESTINO",          80,   {1, 0}).to(d->edtDifaBaseCalcUFTermino),
        label ("",                              "Alíquota UF Término",                    {0, 1}),
        dbEdit("edtDifaAliquotaUFDestino",      "DIFAL_ALIQUOTA_ICMS_DESTINO",      80,   {1, 1}).to(d->edtDifaAliquotaUFDestino),
        label ("",                              "Alíq. Redução UF Término",               {0, 2}),
        dbEdit("edtAliquotaReducaoUfDest",      "DIFAL_ALIQUOTA_REDUCAO_DESTINO",   80,   {1, 2}).to(d->edtAliquotaReducaoUfDest),
        label ("",                              "Percentual Partilha",                    {0, 3}),
        dbEdit("edtDifaPercentualPartilha",     "DIFAL_PERCENTUAL_PARTILHA",        80,   {1, 3}).to(d->edtDifaPercentualPartilha),
        label ("",                              "Alíquota InterEstadual",                 {0, 4}),
        dbEdit("edtDifaAliquotaInterEstadual",  "DIFAL_ALIQUOTA_INTERESTADUAL",     80,   {1, 4}).to(d->edtDifaAliquotaInterEstadual),
        label ("",                              "Valor ICMS Início",                      {2, 0}),
        dbEdit("edtDifaValorICMSInicio",        "DIFAL_VALOR_ICMS_INICIO",          80,   {3, 0}).to(d->edtDifaValorICMSInicio),
        label ("",                              "Valor ICMS Término",                     {2, 1}),
        dbEdit("edtDifaValorICMSDestino",       "DIFAL_VALOR_ICMS_DESTINO",         80,   {3, 1}).to(d->edtDifaValorICMSDestino),
        label ("",                              "% Combate Pobreza",                      {2, 2}),
        dbEdit("edtDifaPercentualPobreza",      "DIFAL_PERCENTUAL_POBREZA",         80,   {3, 2}).to(d->edtDifaPercentualPobreza),
        label ("",                              "Valor Combate Pobreza",                  {2, 3}),
        dbEdit("edtDifaValorCombatePobreza",    "DIFAL_VALOR_COMBATE_POBREZA",      80,   {3, 3}).to(d->edtDifaValorCombatePobreza),
        button("btnCalculoDifal",               "Calcular",                               {3, 4}).to(d->btnCalculoDifal),
    });

}

// Previdência: the contribution box and the types on top, the principal and the additional
// retention on pages of their own, the total below.
void TributacaoItem::MontaPaginaPrevidencia()
{
    using namespace platform::ui;
    using namespace platform::ui::form;
    db::DataSource* ds = w.Itens().DS_Item_Entrada();
    const auto grade = gradeDaPaginaTributacao;
    const auto umOuZero = umOuZeroTributacao;
    // A page of its own whose grid keeps the style's margins.
    const auto gradeNova = [ds](QWidget* t) { return FormBuilder(t, new QGridLayout(t), ds); };
    // The page is a stack of three rows: the contribution panel in row 0, the retention pages in
    // row 1 and the total in row 2. The total is added by a second builder call at the end, after
    // the inner pages have been filled.
    TabSheet* prev = w.component<TabSheet>("TSPrevidencia");
    FormBuilder(prev, grade(prev), ds).add({
        panel("pnlPrevClient",                                                            {0, 0, 1, 10}).to(d->pnlPrevClient).grid({
            dbCheck("chkPossuiContribuicao",    "Possui Retenção da Contribuição Previdenciária", "PREV_POSSUI_CONTRIBUICAO", {0, 0, 1, 4})
                .to(d->chkPossuiContribuicao).then(umOuZero),
            label  ("",                         "Tipo Imposto",                           {1, 0}),
            cells(Arrange::Row, {2, 0}, {
                dbEdit("edtTipoImposto",        "CODIGO_TIPO_IMPOSTO",              80,   boxed()).to(d->edtTipoImposto),
                search("btnTipoImposto",                                                  boxed()).to(d->btnTipoImposto),
            }),
            dbText ("txtTipoImposto",           "DESCRICAO_TIPO_IMPOSTO",                 {2, 1, 1, 2}).to(d->txtTipoImposto),
            label  ("",                         "Tipo Serviço",                           {1, 3}),
            cells(Arrange::Row, {2, 3}, {
                dbEdit("edtTipoServico",        "CODIGO_TIPO_SERVICO",              80,   boxed()).to(d->edtTipoServico),
                search("btnTipoServico",                                                  boxed()).to(d->btnTipoServico),
            }),
            dbText ("txtTipoServico",           "DESCRICAO_TIPO_SERVICO",                 {2, 4, 1, 2}).to(d->txtTipoServico),
        }),
        control<PageControl>("pgcPrevidencia",                                            {1, 0, 1, 10}).to(d->pgcPrevidencia),
    });
    // The page control must exist before this, so the add() call above has to finish first; its
    // to() has then set the pointer.
    d->tbPrincipal = d->pgcPrevidencia->addPage(QStringLiteral("tbPrincipal"), QStringLiteral("Retenção Principal"));
    d->tbAdicional = d->pgcPrevidencia->addPage(QStringLiteral("tbAdicional"), QStringLiteral("Retenção Adicional"));
    // The columns read from left to right as the sum they show: retention found, less the
    // subcontractors' retention, less the amount held back by processes, equals the total. The
    // signs are in the captions; the controls do no arithmetic.
    FormBuilder principal = gradeNova(d->tbPrincipal);
    principal.add({
        label  ("",                             "Base Retenção",                          {0, 0}),
        dbEdit ("edtPrevBaseCalculo",           "PREV_BASE_CALCULO",                80,   {1, 0}).to(d->edtPrevBaseCalculo),
        label  ("",                             "Alíquota",                               {0, 1}),
        dbEdit ("edtPrincipalAliq",             "PREV_ALIQUOTA",                    80,   {1, 1}).to(d->edtPrincipalAliq),
        label  ("",                             "Retenção Apurada (+)",                   {0, 2}),
        dbEdit ("edtPrincipalRetApurada",       "PREV_RETENCAO_PRINCIPAL",          80,   {1, 2}).to(d->edtPrincipalRetApurada),
        dbCheck("chkLiberaRetencaoPrincipal",   "", "LIBERA_RETENCAO_PRINCIPAL",          {2, 2}).to(d->chkLiberaRetencaoPrincipal).then(umOuZero),
        label  ("",                             "Ret. Subcontratados (-)",                {0, 3}),
        dbEdit ("edtPrincipalSub",              "PREV_RETENCAO_SUBCONTRATADO",      80,   {1, 3}).to(d->edtPrincipalSub),
        label  ("",                             "Não Retidos por Processos (-)",          {0, 4}),
        dbEdit ("edtPrincipalRetido",           "PREV_VALOR_PROCESSO_PRINCIPAL",    80,   {1, 4}).to(d->edtPrincipalRetido),
        label  ("lblPrevProcessoPrincipal",     "Detalhes",                               {2, 4}).to(d->lblPrevProcessoPrincipal),
        label  ("",                             "TOTAL   = ",                             {0, 5}),
        dbEdit ("edtPrincipalTotal",            "PREV_TOTAL_PRINCIPAL",             80,   {1, 5}).to(d->edtPrincipalTotal),
    });
    // Row 3 and column 6 are the first ones without controls. Giving them the stretch makes them
    // take the spare space, so the edits stay together at the top left when the window grows.
    grade(d->tbPrincipal)->setRowStretch(3, 1);
    grade(d->tbPrincipal)->setColumnStretch(6, 1);
    FormBuilder adicional = gradeNova(d->tbAdicional);
    // Each of the three bases has its rate straight below it in the same column. The retention
    // found, the process amount and the total stand to the right in the same order as on the
    // principal page.
    adicional.add({
        label  ("",                             "15 anos",                                {0, 0}),
        dbEdit ("edt15Anos",                    "PREV_BASE_15_ANOS",                80,   {1, 0}).to(d->edt15Anos),
        label  ("",                             "20 anos",                                {0, 1}),
        dbEdit ("edt20anos",                    "PREV_BASE_20_ANOS",                80,   {1, 1}).to(d->edt20anos),
        label  ("",                             "25 anos",                                {0, 2}),
        dbEdit ("edt25Anos",                    "PREV_BASE_25_ANOS",                80,   {1, 2}).to(d->edt25Anos),
        label  ("",                             "Alíq. 15 anos",                          {2, 0}),
        dbEdit ("edtAliq15Anos",                "PREV_ALIQUOTA_15_ANOS",            80,   {3, 0}).to(d->edtAliq15Anos),
        label  ("",                             "Alíq. 20 anos",                          {2, 1}),
        dbEdit ("edtAliq20Anos",                "PREV_ALIQUOTA_20_ANOS",            80,   {3, 1}).to(d->edtAliq20Anos),
        label  ("",                             "Alíq. 25 anos",                          {2, 2}),
        dbEdit ("edtAliq25Anos",                "PREV_ALIQUOTA_25_ANOS",            80,   {3, 2}).to(d->edtAliq25Anos),
        label  ("",                             "Retenção Apurada (+)",                   {0, 3}),
        dbEdit ("edtAdicionalApurada",          "PREV_RETENCAO_ADICIONAL",          80,   {1, 3}).to(d->edtAdicionalApurada),
        dbCheck("chkLiberaRetencaoAdicional",   "", "LIBERA_RETENCAO_ADICIONAL",          {2, 3}).to(d->chkLiberaRetencaoAdicional).then(umOuZero),
        label  ("",                             "Não Retido por Processo (-)",            {0, 4}),
        dbEdit ("edtValorProcessoAdicional",    "PREV_VALOR_PROCESSO_ADICIONAL",    80,   {1, 4}).to(d->edtValorProcessoAdicional),
        label  ("lblPrevProcessoAdicional",     "Detalhes",                               {2, 4}).to(d->lblPrevProcessoAdicional),
        label  ("",                             "TOTAL    =",                             {0, 5}),
        dbEdit ("edtAdicionalTotal",            "PREV_TOTAL_ADICIONAL",             80,   {1, 5}).to(d->edtAdicionalTotal),
    });
    // This page has one more row of controls than the principal one, so the empty row that takes
    // the spare height is 4 here.
    grade(d->tbAdicional)->setRowStretch(4, 1);
    grade(d->tbAdicional)->setColumnStretch(6, 1);
    // A second builder on the same page grid: it adds row 2 and leaves the rows placed before as
    // they are.
    FormBuilder(prev, grade(prev), ds).add({
        panel("pnlTotalPrev",                                                             {2, 0, 1, 10}).to(d->pnlTotalPrev).grid({
            label ("",                          "Total Retenção",                         {0, 0}),
            dbEdit("edtTotalGeralPrevidencia",  "PREV_TOTAL_GERAL",                 80,   {1, 0}).to(d->edtTotalGeralPrevidencia),
        }),
    });
    // The panel has a grid because it was built with grid() just above. The empty second column
    // takes the spare width, so the total stays at the left edge.
    grade(d->pnlTotalPrev)->setColumnStretch(1, 1);
    // Nothing is typed into these five: three are totals, and the two process amounts belong to
    // the columns that the "Detalhes" links hand to AbreProcessosRetencao.
    for (DBEdit* e : {d->edtPrincipalRetido, d->edtPrincipalTotal, d->edtValorProcessoAdicional, d->edtAdicionalTotal,
                      d->edtTotalGeralPrevidencia})
        e->setReadOnly(true);
    // tag 1: the controls that follow the contribution box in colour and read-only state
    for (QWidget* c : {static_cast<QWidget*>(d->edtTipoImposto), static_cast<QWidget*>(d->edtTipoServico),
                       static_cast<QWidget*>(d->btnTipoImposto), static_cast<QWidget*>(d->btnTipoServico),
                       static_cast<QWidget*>(d->edtPrevBaseCalculo), static_cast<QWidget*>(d->edt15Anos),
                       static_cast<QWidget*>(d->edt20anos), static_cast<QWidget*>(d->edt25Anos),
                       static_cast<QWidget*>(d->edtPrincipalSub), static_cast<QWidget*>(d->lblPrevProcessoPrincipal),
                       static_cast<QWidget*>(d->lblPrevProcessoAdicional)})
        DefineTag(c, 1);
}

void TributacaoItem::LigaEventos()
{
    using namespace platform::ui;
    // f is captured by value because the handler runs long after this method has returned. One
    // helper serves edits of the window and edits built here alike.
    const auto saida = [this](DBEdit* e, void (TributacaoItem::*f)()) { e->OnExit = [this, f] { (this->*f)(); }; };
    // Qt does not support an exception leaving a slot, so the handler runs inside ui::firewall.
    // The button is also the context object, so the connection ends when the button is destroyed.
    const auto clique = [this](QAbstractButton* b, void (TributacaoItem::*f)()) {
        QObject::connect(b, &QAbstractButton::clicked, b, [this, f] { ui::firewall([&] { (this->*f)(); }); });
    };
    const auto f3 = [](DBEdit* e, QAbstractButton* b) { e->setSearchButton(b); };

    // CFOP and ICMS
    w.component<platform::ui::DBEdit>("DBEdit18")->OnEnter = [this] { DBEdit18Enter(); };
    w.component<platform::ui::DBEdit>("DBEdit18")->OnExit = [this] { DBEdit18Exit(); };
    f3(w.component<platform::ui::DBEdit>("DBEdit18"), w.component<platform::ui::SpeedButton>("b_cfop"));
    clique(w.component<platform::ui::SpeedButton>("b_cfop"), &TributacaoItem::b_cfopClick);
    w.component<platform::ui::DBEdit>("DBEdit20")->OnEnter = [this] { DBEdit20Enter(); };
    saida(w.component<platform::ui::DBEdit>("DBEdit20"), &TributacaoItem::DBEdit20Exit);
    // Lets digits and backspace (character 8) through and replaces any other key with the null
    // character, which keeps letters and signs out of the ICMS situation code while typing.
    w.component<platform::ui::DBEdit>("DBEdit20")->OnKeyPress = [](QChar& k) {
        if (!(k.isDigit() || k == QChar(8)))
            k = QChar();
    };
    f3(w.component<platform::ui::DBEdit>("DBEdit20"), w.component<platform::ui::SpeedButton>("b_STributaria"));
    clique(w.component<platform::ui::SpeedButton>("b_STributaria"), &TributacaoItem::b_STributariaClick);
    // The pattern used for the edits below: entering remembers the field's value in an old member,
    // and leaving runs the exit handler, which can tell from it whether the user changed anything.
    w.component<platform::ui::DBEdit>("DBEdit4")->OnEnter = [this] { aliq_Old = valorEdit(w.component<platform::ui::DBEdit>("DBEdit4")); };
    saida(w.component<platform::ui::DBEdit>("DBEdit4"), &TributacaoItem::DBEdit4Exit);
    w.component<platform::ui::DBEdit>("DBEdit16")->OnEnter = [this] { aliq_red_Old = valorEdit(w.component<platform::ui::DBEdit>("DBEdit16")); };
    saida(w.component<platform::ui::DBEdit>("DBEdit16"), &TributacaoItem::DBEdit16Exit);
    w.component<platform::ui::DBEdit>("DBEdit43")->OnEnter = [this] { base_Old = valorEdit(w.component<platform::ui::DBEdit>("DBEdit43")); };
    saida(w.component<platform::ui::DBEdit>("DBEdit43"), &TributacaoItem::DBEdit43Exit);
    w.component<platform::ui::DBEdit>("DBEdit44")->OnEnter = [this] { valor_icms_old = valorEdit(w.component<platform::ui::DBEdit>("DBEdit44")); };
    saida(w.component<platform::ui::DBEdit>("DBEdit44"), &TributacaoItem::DBEdit44Exit);
    saida(w.component<platform::ui::DBEdit>("edtIcmsDiferido"), &TributacaoItem::edtIcmsDiferidoExit);
    d->Edt_AliquotaDesoneracao->OnEnter = [this] { aliq_Desoneracao_Old = valorEdit(d->Edt_AliquotaDesoneracao); };
    saida(d->Edt_AliquotaDesoneracao, &TributacaoItem::Edt_AliquotaDesoneracaoExit);
    w.component<platform::ui::DBEdit>("Edt_ValorIcmsDestacadoNfe")->OnEnter = [this] { Valor_Icms_Destacado_Nfe_Old = valorEdit(w.component<platform::ui::DBEdit>("Edt_ValorIcmsDestacadoNfe")); };
    saida(w.component<platform::ui::DBEdit>("Edt_ValorIcmsDestacadoNfe"), &TributacaoItem::Edt_ValorIcmsDestacadoNfeExit);
    saida(d->DBEditCSTOBS, &TributacaoItem::DBEditCSTOBSExit);
    f3(d->DBEditCSTOBS, d->b_cst_obsicms);
    clique(d->b_cst_obsicms, &TributacaoItem::b_cst_obsicmsClick);
    // While the window is still being filled the box changes with the data, and this handler does
    // nothing. AbreJanela sets the observation fields itself at that stage.
    d->dbCheckImprimeObsLivros->OnClick = [this] {
        if (w.isVisible())
            HabilitaObservacaoLivros(d->dbCheckImprimeObsLivros->isChecked());
    };
    d->cbNaoConsideraDesconto->OnClick = [this] { cbNaoConsideraDescontoClick(); };
    // The five credit boxes share one handler. b is captured by value, since the loop variable is
    // gone by the time a box is clicked.
    for (DBCheckBox* b : {w.component<platform::ui::DBCheckBox>("cbIcms"), w.component<platform::ui::DBCheckBox>("cbIpi"), w.component<platform::ui::DBCheckBox>("cbPis"), w.component<platform::ui::DBCheckBox>("cbCofins"), w.component<platform::ui::DBCheckBox>("CBICMSST")})
        b->OnClick = [this, b] { CreditoClick(b); };
    w.component<platform::ui::PageControl>("PageControl4")->OnChange = [this] { PageControl4Change(); };
    // releases
    for (DBCheckBox* b : {w.component<platform::ui::DBCheckBox>("chkLiberadaBaseICMS"), w.component<platform::ui::DBCheckBox>("chkLiberadoICMS"), w.component<platform::ui::DBCheckBox>("chkLiberadaValorDesoneracao"), w.component<platform::ui::DBCheckBox>("chkLiberadoIPI"),
                          w.component<platform::ui::DBCheckBox>("chkLiberadoPIS"), w.component<platform::ui::DBCheckBox>("chkLiberadoCOFINS"), w.component<platform::ui::DBCheckBox>("chkLiberadoISS")})
        b->OnClick = [this, b] { chkLiberadoICMSClick(b); };
    // ICMS ST and IPI
    QObject::connect(w.component<platform::ui::DBLookupComboBox>("DBLCBFormatoICMSST"), &QComboBox::activated, w.component<platform::ui::DBLookupComboBox>("DBLCBFormatoICMSST"),
                     [this] { ui::firewall([&] { DBLCBFormatoICMSSTCloseUp(); }); });
    // The credited and the retained value edit share one exit handler. The situation check has one
    // of the two groups open at a time.
    saida(d->DbEdtValorSAproveitamentoICMSST, &TributacaoItem::ValorIcmsStExit);
    saida(d->DbEdtValorAproveitamentoICMSST, &TributacaoItem::ValorIcmsStExit);
    // The remembered IPI code is kept in the window and not in this class, because
    // verifica_situacao compares it with the window's new code to decide whether to preset the
    // credit boxes.
    w.component<platform::ui::DBEdit>("DBEdit38")->OnEnter = [this] { w.setSitTribIPIOld(texto("SITUACAO_TRIBUTARIA_IPI")); };
    saida(w.component<platform::ui::DBEdit>("DBEdit38"), &TributacaoItem::DBEdit38Exit);
    f3(w.component<platform::ui::DBEdit>("DBEdit38"), w.component<platform::ui::SpeedButton>("SpeedButton11"));
    clique(w.component<platform::ui::SpeedButton>("SpeedButton11"), &TributacaoItem::SpeedButton11Click);
    w.component<platform::ui::DBEdit>("DBEdit5")->OnEnter = [this] { aliq_IPI_Old = valorEdit(w.component<platform::ui::DBEdit>("DBEdit5")); };
    saida(w.component<platform::ui::DBEdit>("DBEdit5"), &TributacaoItem::DBEdit5Exit);
    d->DBEdit47->OnEnter = [this] { base_ipi_old = valorEdit(d->DBEdit47); };
    saida(d->DBEdit47, &TributacaoItem::DBEdit47Exit);
    // PIS/COFINS and ISS
    f3(w.component<platform::ui::DBEdit>("DBEdit49"), w.component<platform::ui::SpeedButton>("b_base_credito"));
    clique(w.component<platform::ui::SpeedButton>("b_base_credito"), &TributacaoItem::b_base_creditoClick);
    saida(w.component<platform::ui::DBEdit>("DBEdit49"), &TributacaoItem::DBEdit49Exit);
    f3(w.component<platform::ui::DBEdit>("DBEdit50"), w.component<platform::ui::SpeedButton>("b_tipo_credito"));
    clique(w.component<platform::ui::SpeedButton>("b_tipo_credito"), &TributacaoItem::b_tipo_creditoClick);
    saida(w.component<platform::ui::DBEdit>("DBEdit50"), &TributacaoItem::DBEdit50Exit);
    f3(w.component<platform::ui::DBEdit>("DBEdit51"), w.component<platform::ui::SpeedButton>("b_sit_pis_cofins"));
    clique(w.component<platform::ui::SpeedButton>("b_sit_pis_cofins"), &TributacaoItem::b_sit_pis_cofinsClick);
    w.component<platform::ui::DBEdit>("DBEdit51")->OnEnter = [this] { DBEdit51Enter(); };
    saida(w.component<platform::ui::DBEdit>("DBEdit51"), &TributacaoItem::DBEdit51Exit);
    // PIS and COFINS each remember their own base, since the two can be typed separately.
    d->DBEdit52->OnEnter = [this] { base_pis_cofins_old = valorEdit(d->DBEdit52); };
    saida(d->DBEdit52, &TributacaoItem::DBEdit52Exit);
    d->Edt_BaseCalculoCofins->OnEnter = [this] { Base_Calculo_Cofins_old = valorEdit(d->Edt_BaseCalculoCofins); };
    saida(d->Edt_BaseCalculoCofins, &TributacaoItem::Edt_BaseCalculoCofinsExit);
    w.component<platform::ui::DBEdit>("DBEdit53")->OnEnter = [this] { aliq_pis_old = valorEdit(w.component<platform::ui::DBEdit>("DBEdit53")); };
    saida(w.component<platform::ui::DBEdit>("DBEdit53"), &TributacaoItem::DBEdit53Exit);
    w.component<platform::ui::DBEdit>("DBEdit54")->OnEnter = [this] { aliq_cofins_old = valorEdit(w.component<platform::ui::DBEdit>("DBEdit54")); };
    saida(w.component<platform::ui::DBEdit>("DBEdit54"), &TributacaoItem::DBEdit54Exit);
    d->DBEdit58->OnEnter = [this] { base_iss_old = valorEdit(d->DBEdit58); };
    saida(d->DBEdit58, &TributacaoItem::DBEdit58Exit);
    d->DBEdit59->OnEnter = [this] { aliq_iss_old = valorEdit(d->DBEdit59); };
    saida(d->DBEdit59, &TributacaoItem::DBEdit59Exit);
    // interstate difference
    w.component<platform::ui::DBEdit>("DBEdit37")->OnEnter = [this] { aliq_icms_interno_old = valorEdit(w.component<platform::ui::DBEdit>("DBEdit37")); };
    saida(w.component<platform::ui::DBEdit>("DBEdit37"), &TributacaoItem::DBEdit37Exit);
    w.component<platform::ui::DBEdit>("Edt_AliquotaEstadoOrigem")->OnEnter = [this] { aliq_estado_origem_old = valorEdit(w.component<platform::ui::DBEdit>("Edt_AliquotaEstadoOrigem")); };
    saida(w.component<platform::ui::DBEdit>("Edt_AliquotaEstadoOrigem"), &TributacaoItem::Edt_AliquotaEstadoOrigemExit);
    saida(d->DBEditBASEDIFERENCIAL, &TributacaoItem::DBEditBASEDIFERENCIALExit);
    saida(w.component<platform::ui::DBEdit>("DBEdit45"), &TributacaoItem::DBEdit45Exit);
    d->CKLIBERABASEDIF->OnClick = [this] { CKLIBERABASEDIFClick(); };
    w.component<platform::ui::DBCheckBox>("cbxDifAliquota")->OnClick = [this] { cbxDifAliquotaClick(); };
    clique(d->btnCalculoDifal, &TributacaoItem::btnCalculoDifalClick);
    saida(d->edtDifaValorCombatePobreza, &TributacaoItem::edtDifaValorCombatePobrezaExit);
    // IVA
    f3(d->DBEditRubro, d->B_Rubro);
    clique(d->B_Rubro, &TributacaoItem::B_RubroClick);
    d->DBEditRubro->OnEnter = [this] { DBEditRubroEnter(); };
    saida(d->DBEditRubro, &TributacaoItem::DBEditRubroExit);
    // The IVA edits reuse aliq_Old, base_Old and valor_icms_old of the ICMS page. The fields
    // behind them are the same, and entering an edit sets the member afresh.
    d->DBEditAliquotaIVA->OnEnter = [this] { aliq_Old = valorEdit(d->DBEditAliquotaIVA); };
    saida(d->DBEditAliquotaIVA, &TributacaoItem::DBEditAliquotaIVAExit);
    d->DBEditBaseIVA->OnEnter = [this] { base_Old = valorEdit(d->DBEditBaseIVA); };
    saida(d->DBEditBaseIVA, &TributacaoItem::DBEditBaseIVAExit);
    d->DBEditImpostoIVA->OnEnter = [this] { valor_icms_old = valorEdit(d->DBEditImpostoIVA); };
    saida(d->DBEditImpostoIVA, &TributacaoItem::DBEditImpostoIVAExit);
    // withholding
    d->chkPossuiContribuicao->OnClick = [this] { chkPossuiContribuicaoClick(); };
    f3(d->edtTipoImposto, d->btnTipoImposto);
    f3(d->edtTipoServico, d->btnTipoServico);
    saida(d->edtTipoImposto, &TributacaoItem::edtTipoImpostoExit);
    saida(d->edtTipoServico, &TributacaoItem::edtTipoServicoExit);
    // Each of these nine is an input of the retention, so leaving any of them calculates it again
    // from the start.
    for (DBEdit* e : {d->edtPrevBaseCalculo, d->edt15Anos, d->edt20anos, d->edt25Anos, d->edtPrincipalSub, d->edtPrincipalAliq,
                      d->edtAliq15Anos, d->edtAliq20Anos, d->edtAliq25Anos})
        saida(e, &TributacaoItem::CalculaRetencaoPrevidencia);
    // A retention typed by hand skips the calculation and goes straight to the totals. Sending it
    // through CalculaRetencaoPrevidencia as the inputs are would run the calculation over a figure
    // the user has just typed.
    saida(d->edtPrincipalRetApurada, &TributacaoItem::TotalizaRetencaoPrevidencia);
    saida(d->edtAdicionalApurada, &TributacaoItem::TotalizaRetencaoPrevidencia);
    for (ui::Label* l : {d->lblPrevProcessoPrincipal, d->lblPrevProcessoAdicional}) {
        // The anchor turns the label into something clickable: QLabel emits linkActivated for a
        // link in rich text and nothing for plain text. The target "#" is not used.
        l->setText(QStringLiteral("<a href=\"#\">Detalhes</a>"));
        QObject::connect(l, &QLabel::linkActivated, l, [this, l] {
            ui::firewall([&] {
                // The first argument and the column go together: 0 with the principal retention's
                // process amount, 1 with the additional one's.
                if (l == d->lblPrevProcessoPrincipal)
                    AbreProcessosRetencao(0, "PREV_VALOR_PROCESSO_PRINCIPAL");
                else
                    AbreProcessosRetencao(1, "PREV_VALOR_PROCESSO_ADICIONAL");
            });
        });
    }
    clique(d->btnTipoImposto, &TributacaoItem::btnTipoImpostoClick);
    clique(d->btnTipoServico, &TributacaoItem::btnTipoServicoClick);
    d->chkLiberaRetencaoPrincipal->OnClick = [this] { chkLiberaRetencaoClick(d->chkLiberaRetencaoPrincipal); };
    d->chkLiberaRetencaoAdicional->OnClick = [this] { chkLiberaRetencaoClick(d->chkLiberaRetencaoAdicional); };
    w.component<platform::ui::TabSheet>("TSPrevidencia")->OnShow = [this] { tbPrevidenciaShow(); };
    // Puts the cursor in the first edit when the tab comes up. The test comes first because the
    // edit may be disabled or hidden at that moment.
    w.component<platform::ui::TabSheet>("tbDifal")->OnShow = [this] {
        if (ui::canFocus(d->edtDifaBaseCalcUFTermino))
            ui::focusControl(d->edtDifaBaseCalcUFTermino);
    };
}

// ---------------------------------------------------------------- the situation check

void TributacaoItem::VerificaSituacaoItem(const AtualizaSituacao& flags)
{
    // Taken before the check so that a recalculated ICMS value can be recognised afterwards. If
    // 180 becomes 120 the new value is passed on; if it is still 180, or the item is not being
    // edited, the method ends after the check.
    const double antes = num("VALOR_ICMS_NFE");
    verifica_situacao(texto("CODIGO_SITUACAO_TRIBUTARIA"), texto("SITUACAO_TRIBUTARIA_IPI"),
                      texto("SITUACAO_TRIBUTARIA_PIS"), flags);
    // An ICMS value computed again is handed on as a typed one is (the stated ICMS of a taxed
    // situation follows it, and the PIS/COFINS bases deduct it).
    if (m_propagandoIcms || !editando() || num("VALOR_ICMS_NFE") == antes)
        return;
    // Marks that the value is being passed on. If PropagaValorIcms leads back into this method,
    // the inner call still does the check but returns before passing on again, so the two cannot
    // call each other without end.
    m_propagandoIcms = true;
    // Resets the mark when the method is left, also by an exception. A plain assignment after the
    // call would be skipped then, and later ICMS changes would no longer be passed on.
    struct Fim {
        bool& b;
        ~Fim() { b = false; }
    } fim{m_propagandoIcms};
    PropagaValorIcms();
}

bool TributacaoItem::BuscaBaseICMS()
{
    // Says whether the check may replace an ICMS base that is already there: no for import and
    // complement categories, yes otherwise. It reads the category of the stored invoice through
    // the item's invoice number, not the header on screen, and a null result counts as no.
    const QVariant v = db::mainConnection().scalar(
        QStringLiteral("SELECT /*PRG #1757*/ CASE WHEN NVL(C.IMPORTACAO, 0) = 1 OR NVL(C.NOTA_COMPLEMENTO, 0) = 1"
                       " THEN 0 ELSE 1 END FROM KORVA_MAT.NOTA_ENTRADA N"
                       " JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA"
                       " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :1"),
        {num("SEQUENCIAL_NOTA_ENTRADA")});
    return inteiroDe(v) == 1;
}

void TributacaoItem::verifica_situacao(const QString& situacao_icms, const QString& situacao_ipi,
                                       const QString& situacao_pis_cofins, const AtualizaSituacao& f)
{
    using namespace platform::ui;
    // Three reasons to do nothing: the window has switched the check off, the invoice is closed
    // ("F"), or there is no open item. Neither controls nor fields are touched then, and the
    // remembered codes stay as they were.
    if (!w.executaVerificaSituacao() || w.Situacao() == u"F" || !item().active())
        return;
    // With automatic taxes this method leaves most edits, the ICMS rate reset and the credit boxes
    // alone, but it still handles the substitution groups, the values and the bases.
    const bool automatico = w.vImpostoEntradaAutomatico();
    // Needs both the category flag and situation 090; a transfer category with another code is
    // treated as a normal item.
    const bool transferencia = categoriaTransferencia() && texto("CODIGO_SITUACAO_TRIBUTARIA") == u"090";
    // The rate an untaxed item ends up with. With aliq_New at 12, a transfer gets ICMS 12 below
    // even though its situation is not taxed; any other untaxed item gets 0.
    const double aliquotaTransferencia = transferencia ? aliq_New : 0;
    // Read once for the whole check, so the controls, the amounts and the credit boxes are decided
    // from the same rows.
    const Situacoes s = LeSituacoes(situacao_icms, situacao_ipi, situacao_pis_cofins,
                                    item().fieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO")).value());
    const bool fe = s.tipoNatureza == u"FE";
    if (!automatico) {
        if (fe) {
            // For an "FE" operation the user enters the internal rate, the origin rate and the
            // base of the interstate difference.
            for (QWidget* c : {static_cast<QWidget*>(w.component<platform::ui::DBEdit>("DBEdit37")), static_cast<QWidget*>(d->DBEditBASEDIFERENCIAL),
                               static_cast<QWidget*>(d->CKLIBERABASEDIF), static_cast<QWidget*>(w.component<platform::ui::DBEdit>("Edt_AliquotaEstadoOrigem"))})
                habilita(c, true);
            // The difference rate itself is closed here and in the other branch too: what is
            // opened are the figures it depends on.
            habilita(w.component<platform::ui::DBEdit>("DBEdit45"), false);
        } else {
            for (QWidget* c : {static_cast<QWidget*>(w.component<platform::ui::DBEdit>("DBEdit45")), static_cast<QWidget*>(w.component<platform::ui::DBEdit>("DBEdit37")),
                               static_cast<QWidget*>(w.component<platform::ui::DBEdit>("Edt_AliquotaEstadoOrigem"))})
                habilita(c, false);
        }
    }
    // Outside the test for automatic taxes, so the difference base and its release box follow the
    // type of operation in both modes.
    habilita(d->DBEditBASEDIFERENCIAL, fe);
    habilita(d->CKLIBERABASEDIF, fe);
    if (!automatico) {
        // An ICMS type other than 1 has no reduction, and its rate is reset to 0 or to the
        // transfer rate. This comes before the calculation below, which starts from these two
        // fields.
        if (s.icmsTipo != 1) {
            habilita(w.component<platform::ui::DBEdit>("DBEdit16"), false);
            poe("ICMS", aliquotaTransferencia);
            poe("REDUCAO_ICMS", 0);
        } else if (s.icmsTipoReducao != 0) {
            // A situation with a reduction type opens the edit and keeps the reduction that is
            // there.
            habilita(w.component<platform::ui::DBEdit>("DBEdit16"), true);
        } else {
            // Taxed without reduction: the rate stays and the reduction is set to 0, so a
            // reduction left from an earlier situation does not lower the base.
            habilita(w.component<platform::ui::DBEdit>("DBEdit16"), false);
            if (editando())
                poe("REDUCAO_ICMS", 0);
        }
    }
    // The two ICMS ST groups exclude each other. Substitution 1 opens the credited group and
    // clears the format, base and rates of the retained one; anything else does the reverse. A
    // change of situation thus leaves no base or rate behind in the closed group.
    if (s.icmsSubstituicao == 1) {
        d->GBAproveitamentoCreditoICMSST->setEnabled(true);
        for (DBEdit* e : {d->DbEdtBaseCalculoAproveitamentoICMSST, d->DbEdtValorAproveitamentoICMSST})
            habilita(e, true);
        // The rates of the credited group can be typed when taxes are entered by hand; its base
        // and value are open in both modes.
        if (!automatico)
            for (DBEdit* e : {w.component<platform::ui::DBEdit>("DbEdtAliquotaAproveitamentoICMSST"), w.component<platform::ui::DBEdit>("DbEdtAliquotaRedAproveitamentoICMSST")})
                habilita(e, true);
        d->GBSemAproveitamentoCreditoICMSST->setEnabled(false);
        habilita(w.component<platform::ui::DBLookupComboBox>("DBLCBFormatoICMSST"), false);
        for (DBEdit* e : {d->DbEdtBaseCalculoSAproveitamentoICMSST, d->DbEdtAliquotaSAproveitamentoICMSST,
                          d->DbEdtAliquotaRedSAproveitamentoICMSST, d->DbEdtValorSAproveitamentoICMSST})
            habilita(e, false);
        // Null and not 0, because the blank entry of the format list has a null code.
        poeValor("FORMATO_ICMS_ST_RETIDO", QVariant());
        for (const char* c : {"BASE_CALCULO_ICMS_ST_RETIDO", "ALIQUOTA_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO"})
            poe(c, 0);
    } else {
        d->GBAproveitamentoCreditoICMSST->setEnabled(false);
        for (DBEdit* e : {d->DbEdtBaseCalculoAproveitamentoICMSST, d->DbEdtValorAproveitamentoICMSST,
                          w.component<platform::ui::DBEdit>("DbEdtAliquotaAproveitamentoICMSST"), w.component<platform::ui::DBEdit>("DbEdtAliquotaRedAproveitamentoICMSST")})
            habilita(e, false);
        // The credited value VALOR_ICMS_ST is not among these. It is set to 0 further down, under
        // format 1 or 2 with no retained value.
        for (const char* c : {"BASE_CALCULO_ICMS_ST", "ALIQUOTA_ICMS_ST", "ALIQUOTA_REDUCAO_ICMS_ST"})
            poe(c, 0);
        d->GBSemAproveitamentoCreditoICMSST->setEnabled(true);
        // The format can be changed as long as the invoice is not closed; the edits below then
        // depend on what is chosen.
        habilita(w.component<platform::ui::DBLookupComboBox>("DBLCBFormatoICMSST"), !w.StatusFechado());
        habilita(d->DbEdtValorSAproveitamentoICMSST, true);
        const double formato = num("FORMATO_ICMS_ST_RETIDO");
        // Formats 1 and 2 are the ones where base, rate and reduction are typed. A null format
        // reads as 0 and so does not count.
        const bool digitado = formato == 1 || formato == 2;
        for (DBEdit* e : {d->DbEdtBaseCalculoSAproveitamentoICMSST, d->DbEdtAliquotaSAproveitamentoICMSST,
                          d->DbEdtAliquotaRedSAproveitamentoICMSST})
            habilita(e, digitado);
        // With a typed format the value edit works on the retained column. With any other, the
        // edit opened a few lines above is closed again, so without a format all four retained
        // edits end up grey.
        if (digitado) {
            d->DbEdtValorSAproveitamentoICMSST->setDataField(QStringLiteral("VALOR_ICMS_ST_RETIDO"));
            if (num("VALOR_ICMS_ST_RETIDO") == 0)
                poe("VALOR_ICMS_ST", 0);
        } else {
            habilita(d->DbEdtValorSAproveitamentoICMSST, false);
        }
    }
    // The deferred amount's field is passed along when it holds something other than 0; otherwise
    // the helper gets a null pointer and has no field to work on.
    HabilitaDiferimento(situacao_icms, w.component<platform::ui::DBEdit>("edtIcmsDiferido"),
                        num("ICMS_DIFERIDO") != 0 ? item().findField(QStringLiteral("ICMS_DIFERIDO")) : nullptr,
                        s.icmsDiferimento);
    // The invoice credits CIAP as its category does (the header carries the flag only when it has it).
    const QVariant ciapNota = valorNota("CREDITO_CIAP");
    // The header's flag wins when it has a value, even 0; the category decides when it is null.
    // With a null header and a category of 1 the invoice credits CIAP, semCiap is false and the
    // ICMS calculation below is skipped.
    const bool semCiap = (db::isNull(ciapNota) ? inteiroDe(categoria("CREDITO_CIAP")) : inteiroDe(ciapNota)) == 0;
    const bool ignoraDesconto = d->cbNaoConsideraDesconto->isChecked();
    // With CIAP credit the item keeps its ICMS rate, base and value and its shares of discount and
    // expenses as they are.
    if (semCiap) {
        // Copies of the item's figures for CalculaValoresItem, which returns its results in them.
        // Working on copies lets the code below decide field by field what is written back.
        double icms = num("ICMS"), reducao = num("REDUCAO_ICMS"), base = num("BASE_CALCULO_ICMS");
        double descontoItem = 0, despesasItem = 0, valorIcms = num("VALOR_ICMS_NFE");
        // The invoice discount is shared out over the items when the invoice editor's DBEdit8 is
        // enabled; otherwise 0 is passed and the items get no share of it.
        const double descontoNota =
            w.Itens().Editor.component<platform::ui::DBEdit>("DBEdit8")->isEnabled() && numNota("DESCONTOS") != 0 ? numNota("DESCONTOS") : 0;
        // IPI enters the ICMS base when the item says so: with VALOR_IPI at 50 and the flag at 1
        // the calculation gets 50, with any other flag value 0.
        const double ipiBase = num("DESTACA_IPI_BASE_CALCULO_ICMS") == 1 ? num("VALOR_IPI") : 0;
        // Kept apart because the call below overwrites base, and the test after it needs to know
        // whether the item had a base before.
        const double baseGuardada = base;
        // Works out the item's share of the invoice's discount and expenses from its merchandise
        // value against the invoice's products and services, and the ICMS figures with them.
        // Arguments are matched by position and many have the same type, so a swapped pair would
        // still compile.
        CalculaValoresItem(icms, reducao, base, descontoNota, num("VALOR_MERCADORIA"),
                           numNota("TOTAL_PRODUTOS") + numNota("VALOR_SERVICO"), numNota("DESPESAS_ACESSORIAS"),
                           num("VALOR_FRETE"), ipiBase, num("CODIGO_TIPO_TRIBUTACAO"), 1, descontoItem, despesasItem,
                           valorIcms, f.atualiza_base ? 1 : 0, 1, num("SEQUENCIAL_NOTA_ENTRADA"),
                           num("SEQUENCIAL_ITEM_ENTRADA"), ignoraDesconto ? 1 : 0, transferencia ? 1 : 0,
                           num("ICMS_DIFERIDO"));
        poe("ICMS", icms);
        poe("REDUCAO_ICMS", reducao);
        // An import or complement invoice keeps the base it came with: a stored 1000 stays even if
        // the calculation gives 900. With a stored 0 there is nothing to keep, so the calculated
        // base is taken.
        if (BuscaBaseICMS() || baseGuardada == 0)
            poe("BASE_CALCULO_ICMS", base);
        // Rate, reduction and shares are written each time, but the tax value only on request, so
        // that a check started for another tax does not replace a value typed by the user.
        if (f.atualiza_valor_imposto)
            poe("VALOR_ICMS_NFE", valorIcms);
        poe("DESPESAS_ACESSORIAS", despesasItem);
        poe("DESCONTO_NOTA", descontoItem);
        poe("CODIGO_TIPO_TRIBUTACAO", s.icmsTipo);
        // Takes no arguments and so works from what the item holds; it has to come after the
        // writes above to see the new ICMS figures.
        RecalculaDiferencialAliquota();
    }
    ParcelasNotaItem parcelas;
    // With CIAP credit the shares were not calculated in this run, so 0 is passed on instead of
    // what the item may still hold from before.
    parcelas.despesas = semCiap ? num("DESPESAS_ACESSORIAS") : 0;
    parcelas.desconto = semCiap ? num("DESCONTO_NOTA") : 0;
    parcelas.ignoraDesconto = ignoraDesconto;
    parcelas.notaComplemento = numNota("CATEGORIA_NOTA_COMPLEMENTO") != 0;
    // The bases and values of the other taxes. This comes after the ICMS block because it is
    // handed the item itself, with the amounts just stored. f limits what may be replaced, and the
    // last argument lets the PIS/COFINS base exception of this class be applied from inside.
    AplicaBasesImpostosItem(item(), {s.ipiTipo, s.pisTipo}, f, parcelas,
                            [this](double G, double E, double D, double F) { AplicaExcecaoBasePisCofins(G, E, D, F); });
    // The credit boxes are preset when one of the three codes has changed. If the user unticks the
    // ICMS credit and then edits a base, the codes are equal and the box stays as the user left
    // it.
    if ((w.sit_trib_Old() != w.sit_trib_New() || w.sit_trib_pis_cofins_old() != w.sit_trib_pis_cofins_new()
         || w.sitTribIPIOld() != w.sitTribIPINew())
        && !automatico) {
        w.component<platform::ui::DBCheckBox>("cbIcms")->setChecked(s.icmsTipo == 1);
        w.component<platform::ui::DBCheckBox>("CBICMSST")->setChecked(s.icmsSubstituicao == 1);
        w.component<platform::ui::DBCheckBox>("cbIpi")->setChecked(s.ipiTipo == 1);
        // One situation decides both boxes, so the two are set alike here; the user can still
        // change them separately.
        const bool pis = s.pisTipo == 1 && s.pisIncideCustoMedio == 1;
        w.component<platform::ui::DBCheckBox>("cbPis")->setChecked(pis);
        w.component<platform::ui::DBCheckBox>("cbCofins")->setChecked(pis);
    }
    // Makes the new codes the remembered ones, so the next check with the same codes leaves the
    // credit boxes alone. It has to follow the comparison above, and it is done with automatic
    // taxes too.
    w.setSit_trib_Old(w.sit_trib_New());
    w.setSit_trib_pis_cofins_old(w.sit_trib_pis_cofins_new());
    w.setSitTribIPIOld(w.sitTribIPINew());
    // For the special regime the relief is worked out last, from the base and rate the steps above
    // have settled. It runs on request, so a typed relief value is not replaced by a check for
    // another tax.
    if (f.atualiza_valor_desoneracao && inteiroDe(categoria("POSSUI_REGIME_ESPECIAL")) == 1 && editando()) {
        V_Valor_ICMS = 0;
        V_Valor_Desonerado = 0;
        // A rate above 0 gives both the reduced ICMS and the relieved amount, and the first
        // replaces the VALOR_ICMS_NFE written earlier. Without a rate, a relief value left over
        // from before is set to 0 and the ICMS value is not touched.
        if (num("ALIQUOTA_DESONERACAO") > 0) {
            CalculaIcmsDesonerado(V_Valor_ICMS, V_Valor_Desonerado, num("BASE_CALCULO_ICMS"), num("ICMS"),
                                  num("ALIQUOTA_DESONERACAO"));
            poe("VALOR_ICMS_NFE", V_Valor_ICMS);
            poe("VALOR_DESONERACAO", V_Valor_Desonerado);
        } else if (num("VALOR_DESONERACAO") > 0) {
            poe("VALOR_DESONERACAO", 0);
        }
    }
}

// ---------------------------------------------------------------- release boxes

void TributacaoItem::ReiniciaLiberacao(ui::DBCheckBox* Caixa)
{
    // Locks the value again whatever state the box is in. A box that is already clear would not
    // change and so would not run its handler; in that case the handler is called directly.
    if (Caixa->isChecked())
        Caixa->setChecked(false);   // the click handler runs through the box
    else
        chkLiberadoICMSClick(Caixa);
}

void TributacaoItem::chkLiberadoICMSClick(ui::DBCheckBox* Sender)
{
    // The branches below write to the item, so nothing happens while it is only being viewed.
    if (!editando())
        return;
    // The branch is chosen by the bound column in capitals and not by the control's name; binding
    // a box to another column would send it elsewhere or to no branch.
    const QString campo = Sender->dataField().toUpper();
    const bool marcada = Sender->isChecked();
    // Separates a click from a change made by code. AbreJanela runs this handler once for each box
    // to set up the edits, and that must not recalculate the stored figures.
    const bool doUsuario = Sender->isUserClick();
    // The column behind the box follows the box (1/0).
    const auto coluna = [&](ui::DBCheckBox* b) { poe(b->dataField().toLatin1().constData(), b->isChecked() ? 1 : 0); };
    // Refuses a release: clears the box, stores the 0 and locks the edit. Clearing a ticked box
    // runs this handler again; that inner run finds it clear already, so it goes no deeper. The
    // column is written once more afterwards, to match the final state.
    const auto trava = [&](ui::DBCheckBox* b, ui::DBEdit* e) {
        if (b->isChecked())
            b->setChecked(false);
        coluna(b);
        libera(e, false);
    };
    // The base box differs from the value boxes: a user click recalculates both on ticking and on
    // unticking, because the tax value has to follow whichever base now counts.
    if (campo == u"TRIBUTACAO_ALTERADA_MANUAL") {
        coluna(Sender);
        ::HabilitaCampoLiberado(w.component<platform::ui::DBEdit>("DBEdit43"), Sender);
        if (marcada && ui::canFocus(w.component<platform::ui::DBEdit>("DBEdit43")))
            ui::focusControl(w.component<platform::ui::DBEdit>("DBEdit43"));
        if (doUsuario) {
            // A typed base and a typed value would contradict each other, so the release of the
            // ICMS value is withdrawn and the value is calculated from the base.
            if (w.component<platform::ui::DBCheckBox>("chkLiberadoICMS")->isChecked())
                w.component<platform::ui::DBCheckBox>("chkLiberadoICMS")->setChecked(false);
            AtualizaSituacao f;
            f.atualiza_valor_imposto = true;
            // On ticking, the base is left for the user and just the ICMS value is calculated. On
            // unticking, the ICMS base is calculated again too, and the PIS/COFINS bases and
            // values with it.
            f.atualiza_base = f.atualiza_base_pis_cofins = f.atualiza_valor_pis = f.atualiza_valor_cofins = !marcada;
            VerificaSituacaoItem(f);
        }
    } else if (campo == u"LIBERADO_VALOR_ICMS_NFE1") {
        coluna(Sender);
        // Without an ICMS situation there is nothing to check a typed value against, so the
        // release is refused and the method ends.
        if (texto("CODIGO_SITUACAO_TRIBUTARIA").trimmed().isEmpty()) {
            trava(Sender, w.component<platform::ui::DBEdit>("DBEdit44"));
            return;
        }
        // Opened before the validation, which receives the edit, the rate edit and the box and has
        // the last word on their state.
        w.component<platform::ui::DBEdit>("DBEdit44")->setReadOnly(false);
        ::ValidaSituacaoICMS(texto("CODIGO_SITUACAO_TRIBUTARIA"), false, w.component<platform::ui::DBEdit>("DBEdit4"),
                             inteiroDe(categoria("NOTA_TRANSFERENCIA_ICMS")), w.component<platform::ui::DBEdit>("DBEdit44"), Sender,
                             valorNota("SEQUENCIAL_CATEGORIA_ENTRADA").toString(),
                             inteiroDe(categoria("POSSUI_REGIME_ESPECIAL")));
        // Written a second time because the validation was handed the box and may have cleared it;
        // the column has to hold the final state.
        coluna(Sender);
        if (Sender->isChecked() && ui::canFocus(w.component<platform::ui::DBEdit>("DBEdit44")))
            ui::focusControl(w.component<platform::ui::DBEdit>("DBEdit44"));
        else if (!Sender->isChecked() && doUsuario) {
            AtualizaSituacao f;
            // Unticking gives the value back to the calculation. This flag asks for the ICMS value
            // and leaves the base that is in the item.
            f.atualiza_valor_imposto = true;
            VerificaSituacaoItem(f);
        }
    } else if (campo == u"LIBERADO_VALOR_IPI_NFE1") {
        coluna(Sender);
        // The refusal is written out here and not left to trava because the rate edit is closed
        // along with the value: without an IPI situation neither takes input.
        if (texto("SITUACAO_TRIBUTARIA_IPI").trimmed().isEmpty()) {
            if (Sender->isChecked())
                Sender->setChecked(false);
            coluna(Sender);
            w.component<platform::ui::DBEdit>("DBEdit5")->setReadOnly(true);
            ui::setBackground(w.component<platform::ui::DBEdit>("DBEdit5"), corInativa);
            libera(d->DBEdit48, false);
            return;
        }
        w.component<platform::ui::DBEdit>("DBEdit5")->setReadOnly(false);
        ::ValidaSituacaoIPI(texto("SITUACAO_TRIBUTARIA_IPI"), false, w.component<platform::ui::DBEdit>("DBEdit5"), d->DBEdit48, Sender);
        // Stored again after the validation, for the same reason as with ICMS.
        coluna(Sender);
        if (Sender->isChecked()) {
            if (ui::canFocus(d->DBEdit48))
                ui::focusControl(d->DBEdit48);
        } else if (doUsuario) {
            AtualizaSituacao f;
            // Only the IPI value is asked for, so values typed for the other taxes stay.
            f.atualiza_valor_ipi = true;
            VerificaSituacaoItem(f);
        }
    } else if (campo == u"LIBERADO_VALOR_ISS1") {
        coluna(Sender);
        // The release needs a base and a rate above 0. With a base of 1000 and a rate of 0 the box
        // is cleared again and DBEdit60 is locked.
        if (num("BASE_CALCULO_ISS") <= 0 || num("ALIQUOTA_ISS") <= 0) {
            trava(Sender, d->DBEdit60);
            return;
        }
        d->DBEdit60->setReadOnly(false);
        ::HabilitaLiberacaoISS(d->DBEdit58, d->DBEdit59, d->DBEdit60, Sender);
        if (Sender->isChecked()) {
            if (ui::canFocus(d->DBEdit60))
                ui::focusControl(d->DBEdit60);
        } else if (doUsuario) {
            AtualizaSituacao f;
            f.atualiza_valor_iss = true;
            VerificaSituacaoItem(f);
        }
    } else if (campo == u"LIBERADO_VALOR_PIS_NFE1" || campo == u"LIBERADO_VALOR_COFINS_NFE1") {
        // PIS and COFINS are handled as a pair, because one situation code and one validation call
        // cover both. A click on either box therefore stores and checks the two.
        coluna(w.component<platform::ui::DBCheckBox>("chkLiberadoPIS"));
        coluna(w.component<platform::ui::DBCheckBox>("chkLiberadoCOFINS"));
        if (texto("SITUACAO_TRIBUTARIA_PIS").trimmed().isEmpty()) {
            // Both releases are withdrawn, whichever box was clicked, since the missing situation
            // is shared.
            trava(w.component<platform::ui::DBCheckBox>("chkLiberadoPIS"), d->DBEdit56);
            trava(w.component<platform::ui::DBCheckBox>("chkLiberadoCOFINS"), d->DBEdit57);
            return;
        }
        d->DBEdit56->setReadOnly(false);
        d->DBEdit57->setReadOnly(false);
        ::ValidaSituacaoPISCOFINS(texto("SITUACAO_TRIBUTARIA_PIS"), false, w.component<platform::ui::DBEdit>("DBEdit53"), d->DBEdit56, w.component<platform::ui::DBEdit>("DBEdit54"), d->DBEdit57,
                                  w.component<platform::ui::DBCheckBox>("chkLiberadoPIS"), w.component<platform::ui::DBCheckBox>("chkLiberadoCOFINS"));
        coluna(w.component<platform::ui::DBCheckBox>("chkLiberadoPIS"));
        coluna(w.component<platform::ui::DBCheckBox>("chkLiberadoCOFINS"));
        // From here on the clicked box counts alone: it decides which value edit gets the focus
        // and which of the two values is calculated again.
        const bool pis = Sender == w.component<platform::ui::DBCheckBox>("chkLiberadoPIS");
        if (Sender->isChecked()) {
            ui::DBEdit* e = pis ? d->DBEdit56 : d->DBEdit57;
            if (ui::canFocus(e))
                ui::focusControl(e);
        } else if (doUsuario) {
            AtualizaSituacao f;
            // Unticking PIS recalculates PIS and leaves a released COFINS value as it is, and the
            // other way round.
            f.atualiza_valor_pis = pis;
            f.atualiza_valor_cofins = !pis;
            VerificaSituacaoItem(f);
        }
    } else if (campo == u"LIBERA_VALOR_DESONERACAO1") {
        coluna(Sender);
        ::HabilitaCampoLiberado(d->Edt_ValorDesoneracao, Sender);
        // Relief hangs on the ICMS situation too, so without a code the box is cleared and the
        // edit is locked.
        if (texto("CODIGO_SITUACAO_TRIBUTARIA").trimmed().isEmpty()) {
            trava(Sender, d->Edt_ValorDesoneracao);
            return;
        }
        d->Edt_ValorDesoneracao->setReadOnly(false);
        if (Sender->isChecked()) {
            if (ui::canFocus(d->Edt_ValorDesoneracao))
                ui::focusControl(d->Edt_ValorDesoneracao);
        } else if (doUsuario) {
            AtualizaSituacao f;
            // Asks for the last step of verifica_situacao, which works out the relief again for a
            // category with the special regime.
            f.atualiza_valor_desoneracao = true;
            VerificaSituacaoItem(f);
        }
        // Sets the edit from the box once more after the recalculation: enabled state and release
        // both follow the final tick.
        d->Edt_ValorDesoneracao->setEnabled(Sender->isChecked());
        libera(d->Edt_ValorDesoneracao, Sender->isChecked());
    }
    // Runs after the branch, so that the window's settings for automatic taxes come on top of the
    // edits the branch has just opened or closed.
    w.ConfiguraImpostoEntradaAutomatico();
}

// ---------------------------------------------------------------- opening

void TributacaoItem::AbreJanela()
{
    // Brings the tax pages in line with the item just opened. The old and new members are set
    // first, because the handlers called further down work with them; then come the list, the
    // release boxes, the situations, the interstate difference and the withholding.
    db::Dataset& it = item();
    if (!it.active())
        return;
    // Each pair starts equal, so that an exit without typing does not look like a change. aliq_New
    // has a second use: it is the rate verifica_situacao gives a transfer item.
    aliq_Old = aliq_New = num("ICMS");
    aliq_red_Old = aliq_red_New = num("REDUCAO_ICMS");
    base_Old = base_New = num("BASE_CALCULO_ICMS");
    valor_icms_old = valor_icms_new = num("VALOR_ICMS_NFE");
    aliq_Desoneracao_Old = aliq_Desoneracao_New = num("ALIQUOTA_DESONERACAO");
    Valor_Icms_Destacado_Nfe_Old = Valor_Icms_Destacado_Nfe_New = num("VALOR_ICMS_DESTACADO_NFE");
    aliq_IPI_Old = aliq_IPI_New = num("IPI");
    base_ipi_old = base_ipi_New = num("BASE_CALCULO_IPI");
    base_pis_cofins_old = base_pis_cofins_new = num("BASE_CALCULO_PIS");
    Base_Calculo_Cofins_old = Base_Calculo_Cofins_new = num("BASE_CALCULO_COFINS");
    aliq_pis_old = aliq_pis_new = num("ALIQUOTA_PERCENTUAL_PIS");
    aliq_cofins_old = aliq_cofins_new = num("ALIQUOTA_PERCENTUAL_COFINS");
    base_iss_old = base_iss_new = num("BASE_CALCULO_ISS");
    aliq_iss_old = aliq_iss_new = num("ALIQUOTA_ISS");
    vHabilitaCheck = false;
    // Closed and opened again so that the formats are read anew for each item. The combo is
    // reloaded after that, when the rows are there.
    m_formatos->close();
    m_formatos->open();
    w.component<platform::ui::DBLookupComboBox>("DBLCBFormatoICMSST")->reload();
    // the book observations of a stored item follow its box; a new item starts closed
    if (it.state() == db::DatasetState::Edit)
        HabilitaObservacaoLivros(d->dbCheckImprimeObsLivros->isChecked());
    else
        HabilitaObservacaoLivros(false);
    // The box can be used on a stored item of an open invoice. On a new item it stays closed until
    // the item has been saved and is opened for editing.
    d->dbCheckImprimeObsLivros->setEnabled(w.Situacao() != u"F" && it.state() == db::DatasetState::Edit);
    HabilitaAbaDifal();
    HabilitaDesoneracao();
    // each release box once with its stored state
    for (ui::DBCheckBox* b : {w.component<platform::ui::DBCheckBox>("chkLiberadaBaseICMS"), w.component<platform::ui::DBCheckBox>("chkLiberadoICMS"), w.component<platform::ui::DBCheckBox>("chkLiberadoIPI"), w.component<platform::ui::DBCheckBox>("chkLiberadoPIS"),
                              w.component<platform::ui::DBCheckBox>("chkLiberadoCOFINS"), w.component<platform::ui::DBCheckBox>("chkLiberadoISS"), w.component<platform::ui::DBCheckBox>("chkLiberadaValorDesoneracao")})
        chkLiberadoICMSClick(b);
    // The exits of the ICMS, IPI and PIS/COFINS situations once, with the remembered codes
    // (nothing changed): the book-observation box and the tax edits follow the situations.
    if (editando()) {
        // Three handlers and not a direct call of the check, since each one also sets up the
        // controls that belong to its own situation.
        DBEdit20Exit();
        DBEdit38Exit();
        DBEdit51Exit();
    }
    // interstate difference
    if (editando() && texto("ALIQUOTA_ESTADO_ORIGEM").isEmpty() && !texto("ALIQUOTAESTADOORIGEM").isEmpty())
        poe("ALIQUOTA_ESTADO_ORIGEM", num("ALIQUOTAESTADOORIGEM"));
    // Remembered after the step above, which fills an empty origin rate from ALIQUOTAESTADOORIGEM.
    // That step tests the text because num cannot tell null from 0: a stored rate of 0 stays 0,
    // while a null takes the other column's rate.
    aliq_icms_interno_old = aliq_icms_interno_new = num("ALIQUOTA_ICMS_INTERNO");
    aliq_estado_origem_old = aliq_estado_origem_new = num("ALIQUOTA_ESTADO_ORIGEM");
    // The difference value is a result, so its edit stays closed; the base next to it is opened by
    // its own release box.
    d->Edt_ValorDiferencialAliquota->setEnabled(false);
    ::HabilitaCampoLiberado(d->DBEditBASEDIFERENCIAL, d->CKLIBERABASEDIF);
    AtualizaDiferencialAliquota();
    // withholding: its totals, the principal retention's page in front
    TotalizaRetencaoPrevidencia();
    // The window is reused from item to item, so the page left in front by the last one is put
    // back to the principal retention.
    d->pgcPrevidencia->setActivePage(d->tbPrincipal);
    // Sets the withholding controls from the stored box and then runs its click handler, as if the
    // user had just clicked. The release boxes below are set afterwards, so they have the final
    // say on their own state.
    HabilitaPrevidencia(d->chkPossuiContribuicao->isChecked());
    chkPossuiContribuicaoClick();
    // A retention can be released for typing when the item has the contribution at all.
    d->chkLiberaRetencaoPrincipal->setEnabled(d->chkPossuiContribuicao->isChecked());
    d->chkLiberaRetencaoAdicional->setEnabled(d->chkPossuiContribuicao->isChecked());
    for (ui::DBCheckBox* b : {d->chkLiberaRetencaoPrincipal, d->chkLiberaRetencaoAdicional}) {
        // Each release box is paired with the retention it frees: the principal box with
        // edtPrincipalRetApurada, the additional one with edtAdicionalApurada.
        ui::DBEdit* e = b == d->chkLiberaRetencaoPrincipal ? d->edtPrincipalRetApurada : d->edtAdicionalApurada;
        // The retention found is normally calculated. It takes input when its release box is
        // ticked, so both the enabled and the read-only state follow that box and not the
        // contribution box.
        e->setEnabled(b->isChecked());
        e->setReadOnly(!b->isChecked());
    }
    // a closed invoice or one awaiting analysis stores no process rows: the links stay closed
    if (w.Situacao() == u"F" || w.Situacao() == u"O")
        for (ui::Label* l : {d->lblPrevProcessoPrincipal, d->lblPrevProcessoAdicional})
            l->setEnabled(false);
    // A new item's stated ICMS of a taxed situation follows the computed value, and its
    // PIS/COFINS bases deduct it; a stored item keeps the figures it was saved with.
    w.ConfiguraImpostoEntradaAutomatico();
    if (it.state() == db::DatasetState::Insert)
        PropagaValorIcms();
}
