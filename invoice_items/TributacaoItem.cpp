// The item editor's tax areas: the controls they add to the tax pages, the helpers they
// share, the tax situation check and the release boxes. The handlers of each tab are in
// TributacaoIcms.cpp (CFOP, ICMS, ICMS ST, IPI), TributacaoPisCofins.cpp (PIS/COFINS, ISS,
// IVA), TributacaoDifal.cpp (interstate difference) and PrevidenciaItem.cpp (withholding).
#include "invoice_items/TributacaoItem.h"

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
#include "platform/text/Rounding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/PageControl.h"

#include <QGridLayout>
#include <QHBoxLayout>

using namespace platform;

namespace {


const QColor corJanela(Qt::white);
const QColor corInativa(240, 240, 240);

double r2(double v) { return text::roundHalfEvenBinary(v, 2); }

// The rows the situation check reads, one query each; a code without a row reads as 0.
struct Situacoes {
    int icmsTipo = 0, icmsTipoReducao = 0, icmsSubstituicao = 0, icmsDiferimento = 0;
    int ipiTipo = 0;
    int pisTipo = 0, pisIncideCustoMedio = 0;
    QString tipoNatureza;
};

int inteiroDe(const QVariant& v) { return db::isNull(v) ? 0 : int(v.toDouble()); }

std::vector<QVariant> linha(const QString& sql, const std::vector<QVariant>& valores, int colunas)
{
    auto st = db::mainConnection().prepare(sql);
    for (size_t i = 0; i < valores.size(); ++i)
        st->bind(int(i), valores[i]);
    st->execute();
    std::vector<QVariant> r;
    r.resize(size_t(colunas));
    if (st->next())
        for (int c = 0; c < colunas; ++c)
            r[size_t(c)] = st->value(c);
    return r;
}

Situacoes LeSituacoes(const QString& icms, const QString& ipi, const QString& pis, const QVariant& cfop)
{
    Situacoes s;
    const auto a = linha(QStringLiteral("SELECT /*PRG #1757*/ NVL(CODIGO_TIPO_TRIBUTACAO, 0), NVL(CODIGO_TIPO_REDUCAO, 0),"
                                        " NVL(SUBSTITUICAO_TRIBUTARIA, 0), NVL(DIFERIMENTO, 0)"
                                        " FROM KORVA_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = :1"),
                         {icms}, 4);
    s.icmsTipo = inteiroDe(a[0]);
    s.icmsTipoReducao = inteiroDe(a[1]);
    s.icmsSubstituicao = inteiroDe(a[2]);
    s.icmsDiferimento = inteiroDe(a[3]);
    s.ipiTipo = inteiroDe(linha(QStringLiteral("SELECT /*PRG #1757*/ NVL(CODIGO_TIPO_TRIBUTACAO, 0)"
                                               " FROM KORVA_FIS.SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI = :1"),
                                {ipi}, 1)[0]);
    const auto p = linha(QStringLiteral("SELECT /*PRG #1757*/ NVL(CODIGO_TIPO_TRIBUTACAO, 0), NVL(INCIDE_CUSTO_MEDIO, 0)"
                                        " FROM KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS"
                                        " WHERE CODIGO_SITUACAO_PIS_COFINS = :1"),
                         {pis}, 2);
    s.pisTipo = inteiroDe(p[0]);
    s.pisIncideCustoMedio = inteiroDe(p[1]);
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

TributacaoItem::TributacaoItem(TF_Nota_Entrada_Detalhe_Item_Novo& janela) : w(janela)
{
    m_formatos = std::make_unique<db::Query>();
    m_formatos->sql().add(QStringLiteral("SELECT /*PRG #1757*/ CAST(NULL AS NUMBER) CODIGO, ' ' DESCRICAO FROM DUAL"
                                         " UNION ALL SELECT CODIGO, DESCRICAO FROM KORVA_FIS.VW_FORMATO_ICMS_ST_RETIDO"
                                         " ORDER BY 1 NULLS FIRST"));
    m_dsFormatos = std::make_unique<db::DataSource>(m_formatos.get());
    MontaControles();
    LigaEventos();
}

TributacaoItem::~TributacaoItem() = default;

db::Query& TributacaoItem::Q_FormatoICMSSTRetido() { return *m_formatos; }

// ---------------------------------------------------------------- shared helpers

db::Dataset& TributacaoItem::item() const { return w.Item(); }
db::Dataset& TributacaoItem::nota() const { return w.Nota(); }

double TributacaoItem::num(const char* campo) const
{
    db::Field* f = item().active() ? item().findField(QString::fromLatin1(campo)) : nullptr;
    return f && !f->isNull() ? f->asFloat() : 0;
}

QString TributacaoItem::texto(const char* campo) const
{
    db::Field* f = item().active() ? item().findField(QString::fromLatin1(campo)) : nullptr;
    return f && !f->isNull() ? f->asString() : QString();
}

void TributacaoItem::poe(const char* campo, double valor)
{
    db::Field* f = item().findField(QString::fromLatin1(campo));
    if (!f)
        return;
    if ((f->isNull() && valor == 0) || (!f->isNull() && f->asFloat() == valor))
        return;
    f->setAsFloat(valor);
}

void TributacaoItem::poeValor(const char* campo, const QVariant& valor)
{
    db::Field* f = item().findField(QString::fromLatin1(campo));
    if (!f)
        return;
    if (db::isNull(valor) ? f->isNull() : (!f->isNull() && f->asString() == valor.toString()))
        return;
    if (db::isNull(valor))
        f->clear();
    else
        f->setValue(valor);
}

QVariant TributacaoItem::valorNota(const char* campo) const
{
    db::Field* f = nota().active() ? nota().findField(QString::fromLatin1(campo)) : nullptr;
    return f ? f->value() : QVariant();
}

double TributacaoItem::numNota(const char* campo) const
{
    const QVariant v = valorNota(campo);
    return db::isNull(v) ? 0 : v.toDouble();
}

QVariant TributacaoItem::categoria(const char* campo) const
{
    db::Query& q = w.Q_Categoria();
    db::Field* f = q.active() && !q.isEmpty() ? q.findField(QString::fromLatin1(campo)) : nullptr;
    return f ? f->value() : QVariant();
}

bool TributacaoItem::categoriaTransferencia() const
{
    return inteiroDe(categoria("NOTA_TRANSFERENCIA_ICMS")) == 1 || inteiroDe(categoria("POSSUI_REGIME_ESPECIAL")) == 1;
}

bool TributacaoItem::pais5860() const { return inteiroDe(LeConfiguracao(QStringLiteral("CODIGO_PAIS_EMPRESA"))) == 5860; }

bool TributacaoItem::editando() const { return item().active() && item().isEditing(); }

double TributacaoItem::valorEdit(ui::DBEdit* e) const
{
    db::Field* f = e->field();
    return f && !f->isNull() ? f->asFloat() : 0;
}

void TributacaoItem::habilita(QWidget* c, bool on)
{
    c->setEnabled(on);
    ui::setBackground(c, on ? corJanela : corInativa);
}

void TributacaoItem::libera(ui::DBEdit* e, bool on)
{
    ui::CheckBox marcada(nullptr);
    marcada.setChecked(on);
    ::HabilitaCampoLiberado(e, &marcada);
}

AtualizaSituacao TributacaoItem::pisCofinsNaoLiberados() const
{
    AtualizaSituacao f;
    f.atualiza_base_pis_cofins = true;
    f.atualiza_valor_pis = !w.component<platform::ui::DBCheckBox>("chkLiberadoPIS")->isChecked();
    f.atualiza_valor_cofins = !w.component<platform::ui::DBCheckBox>("chkLiberadoCOFINS")->isChecked();
    return f;
}

void TributacaoItem::Escolhe(const QVariant& codigo, const char* campo, void (TributacaoItem::*saida)())
{
    if (db::isNull(codigo))
        return;
    if (!item().isEditing())
        item().edit();
    item().fieldByName(QString::fromLatin1(campo)).setValue(codigo);
    (this->*saida)();
}

// ---------------------------------------------------------------- controls

namespace {

QGridLayout* gradeDaPaginaTributacao(QWidget* t) { return static_cast<QGridLayout*>(t->layout()); }
// The item's boxes write 1 and 0.
void umOuZeroTributacao(platform::ui::DBCheckBox& c)
{
    c.valueChecked = QStringLiteral("1");
    c.valueUnchecked = QStringLiteral("0");
}

} // namespace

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
    db::DataSource* ds = w.Itens().DS_Item_Entrada();
    const auto grade = gradeDaPaginaTributacao;
    const auto umOuZero = umOuZeroTributacao;

    TabSheet* icms = w.component<TabSheet>("TSICMS");
    FormBuilder(icms, grade(icms), ds).add({
        //     name                             caption / field                    width  row col span
        dbText("DBTextSituacaoIcms",            "DESCRICAO_SITUACAO_TRIBUTARIA",          {5, 0, 1, 3}).to(DBTextSituacaoIcms),
        label ("",                              "Alíq. Desoneração",                      {6, 0}),
        dbEdit("Edt_AliquotaDesoneracao",       "ALIQUOTA_DESONERACAO",             80,   {7, 0}).to(Edt_AliquotaDesoneracao),
        label ("",                              "Valor Desoneração",                      {6, 1}),
        dbEdit("Edt_ValorDesoneracao",          "VALOR_DESONERACAO",                80,   {7, 1}).to(Edt_ValorDesoneracao),
        groupBox("GroupBox5",                   "Diferencial de Alíquota",                {6, 2, 2, 4}).to(GroupBox5).grid({
            label  ("",                         "Base Cálculo",                           {0, 0}),
            dbEdit ("DBEditBASEDIFERENCIAL",    "BASE_DIFERENCIAL_ALIQUOTA",        80,   {1, 0}).to(DBEditBASEDIFERENCIAL),
            dbCheck("CKLIBERABASEDIF",          "",  "LIBERA_BASE_DIF_ALIQUOTA",          {1, 1}).to(CKLIBERABASEDIF).then(umOuZero)
                .hint(QStringLiteral("Alterar o valor da base de cálculo diferencial aliquota")),
            label  ("",                         "Valor Dif. Alíquota",                    {0, 2}),
            dbEdit ("Edt_ValorDiferencialAliquota", "VALOR_DIFERENCIAL_ALIQUOTA",   80,   {1, 2}).to(Edt_ValorDiferencialAliquota)
                .disabled(),
        }, -1),
        groupBox("GPObsIcms",                   "CST Nota",                               {8, 0, 2, 6}).to(GPObsIcms).grid({
            dbCheck("dbCheckImprimeObsLivros",  "Imprime na OBS. dos Livros", "IMPRIME_OBS_LIVROS", {0, 0, 1, 2}).to(dbCheckImprimeObsLivros)
                .then(umOuZero).disabled(),
            label  ("",                         "CST",                                    {1, 0}),
            cells(Arrange::Row, {2, 0}, {
                dbEdit("DBEditCSTOBS",          "IMPRIME_OBS_CST_ICMS_NOTA",        80,   boxed()).to(DBEditCSTOBS).disabled(),
                search("b_cst_obsicms",                                                   boxed()).to(b_cst_obsicms).disabled(),
            }),
            dbText ("DBText20ObsCst",           "DESC_CST_OBS_ICMS",                      {2, 1}).to(DBText20ObsCst),
            label  ("",                         "Alíquota",                               {1, 2}),
            dbEdit ("DBEditObsAliq",            "IMPRIME_OBS_ALIQUOTA_ICMS",        80,   {2, 2}).to(DBEditObsAliq).disabled(),
            label  ("",                         "Alíq. Redução",                          {1, 3}),
            dbEdit ("DBEditObsAliqRed",         "IMPRIME_OBS_ALIQUOTA_REDUCAO",     80,   {2, 3}).to(DBEditObsAliqRed).disabled(),
            label  ("",                         "Base Cálculo",                           {1, 4}),
            dbEdit ("DBEditObsBase",            "IMPRIME_OBS_BASE_CALCULO_ICMS",    80,   {2, 4}).to(DBEditObsBase).disabled(),
            label  ("",                         "Valor ICMS",                             {1, 5}),
            dbEdit ("DBEditObsValor",           "IMPRIME_OBS_VALOR_ICMS",           80,   {2, 5}).to(DBEditObsValor).disabled(),
        }, -1),
    });
    w.component<DBCheckBox>("chkLiberadaBaseICMS")->setToolTip(QStringLiteral("Alterar o valor da base de cálculo"));
    w.component<DBCheckBox>("chkLiberadoICMS")->setToolTip(QStringLiteral("Alterar o valor do imposto"));
    w.component<DBCheckBox>("chkLiberadaValorDesoneracao")->setToolTip(QStringLiteral("Alterar o valor da Desoneração"));

    // "Não Considerar Desconto nos Impostos" under the CFOP line of the group
    GroupBox* cfop = w.component<GroupBox>("GroupBox1");
    FormBuilder(cfop, cfop->layout(), ds).add({
        dbCheck("cbNaoConsideraDesconto", "Não Considerar Desconto nos Impostos", "NAO_CONSIDERA_DESCONTO", boxed())
            .to(cbNaoConsideraDesconto).then(umOuZero).unplaced(),
    });
    static_cast<QBoxLayout*>(cfop->layout())->insertWidget(1, cbNaoConsideraDesconto);

    // ---- ICMS ST: credited and retained groups
    TabSheet* st = w.component<TabSheet>("TSICMSST");
    FormBuilder(st, grade(st), ds).add({
        groupBox("GBAproveitamentoCreditoICMSST", "Aproveitamento de Crédito",            {2, 0, 1, 3}).to(GBAproveitamentoCreditoICMSST).grid({
            label ("",                          "Base Cálculo",                           {0, 0}),
            dbEdit("DbEdtBaseCalculoAproveitamentoICMSST", "BASE_CALCULO_ICMS_ST",  80,   {1, 0}).to(DbEdtBaseCalculoAproveitamentoICMSST).disabled(),
            label ("",                          "Valor",                                  {0, 1}),
            dbEdit("DbEdtValorAproveitamentoICMSST", "VALOR_ICMS_ST",               80,   {1, 1}).to(DbEdtValorAproveitamentoICMSST).disabled(),
        }, -1),
        groupBox("GBSemAproveitamentoCreditoICMSST", "Sem Aproveitamento de Crédito",     {3, 0, 1, 4}).to(GBSemAproveitamentoCreditoICMSST).grid({
            label ("",                          "Base Cálculo",                           {0, 0}),
            dbEdit("DbEdtBaseCalculoSAproveitamentoICMSST", "BASE_CALCULO_ICMS_ST_RETIDO", 80, {1, 0}).to(DbEdtBaseCalculoSAproveitamentoICMSST).disabled(),
            label ("",                          "Alíquota",                               {0, 1}),
            dbEdit("DbEdtAliquotaSAproveitamentoICMSST", "ALIQUOTA_ICMS_ST_RETIDO", 80,   {1, 1}).to(DbEdtAliquotaSAproveitamentoICMSST).disabled(),
            label ("",                          "Alíquota Redução",                       {0, 2}),
            dbEdit("DbEdtAliquotaRedSAproveitamentoICMSST", "ALIQUOTA_RED_ICMS_ST_RETIDO", 80, {1, 2}).to(DbEdtAliquotaRedSAproveitamentoICMSST).disabled(),
            label ("",                          "Valor",                                  {0, 3}),
            dbEdit("DbEdtValorSAproveitamentoICMSST", "VALOR_ICMS_ST_RETIDO",       80,   {1, 3}).to(DbEdtValorSAproveitamentoICMSST).disabled(),
        }, -1),
    });
    auto* formato = w.component<DBLookupComboBox>("DBLCBFormatoICMSST");
    formato->setListSource(m_dsFormatos.get());
    formato->setKeyField(QStringLiteral("CODIGO"));
    formato->setListField(QStringLiteral("DESCRICAO"));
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
    FormBuilder(ipi, grade(ipi), ds).add({
        dbText("DBText13",                      "DESCRICAO_SITUACAO_IPI",                 {2, 0, 1, 3}).to(DBText13),
        label ("",                              "Base Cálculo",                           {3, 0}),
        dbEdit("DBEdit47",                      "BASE_CALCULO_IPI",                 80,   {4, 0}).to(DBEdit47),
        label ("",                              "Valor Imposto",                          {3, 1}),
        dbEdit("DBEdit48",                      "VALOR_IPI_NFE",                    80,   {4, 1}).to(DBEdit48),
    });
    w.component<DBCheckBox>("chkLiberadoIPI")->setToolTip(QStringLiteral("Alterar o valor do imposto"));

    // ---- PIS/COFINS
    TabSheet* pis = w.component<TabSheet>("TSPISCOFINS");
    FormBuilder(pis, grade(pis), ds).add({
        dbText("DBText14",                      "DESCRICAO_BASE_CREDITO",                 {4, 0, 1, 2}).to(DBText14),
        dbText("DBText15",                      "DESCRICAO_TIPO_CREDITO",                 {5, 0, 1, 2}).to(DBText15),
        dbText("DBText16",                      "DESCRICAO_SITUACAO_PIS_COFINS",          {6, 0, 1, 3}).to(DBText16),
        label ("",                              "Base PIS",                               {7, 0}),
        dbEdit("DBEdit52",                      "BASE_CALCULO_PIS",                 80,   {8, 0}).to(DBEdit52),
        label ("",                              "Base COFINS",                            {7, 1}),
        dbEdit("Edt_BaseCalculoCofins",         "BASE_CALCULO_COFINS",              80,   {8, 1}).to(Edt_BaseCalculoCofins),
        label ("",                              "Valor PIS",                              {7, 3}),
        dbEdit("DBEdit56",                      "VALOR_PIS_NFE",                    80,   {8, 3}).to(DBEdit56),
        label ("",                              "Valor COFINS",                           {7, 4}),
        dbEdit("DBEdit57",                      "VALOR_COFINS_NFE",                 80,   {8, 4}).to(DBEdit57),
    });
    w.component<DBCheckBox>("chkLiberadoPIS")->setToolTip(QStringLiteral("Alterar o valor do imposto"));
    w.component<DBCheckBox>("chkLiberadoCOFINS")->setToolTip(QStringLiteral("Alterar o valor do imposto"));

    // ---- ISS
    TabSheet* iss = w.component<TabSheet>("TSISS");
    FormBuilder(iss, grade(iss), ds).add({
        label ("",                              "Base Cálculo",                           {1, 0}),
        dbEdit("DBEdit58",                      "BASE_CALCULO_ISS",                 80,   {2, 0}).to(DBEdit58),
        label ("",                              "Alíquota",                               {1, 1}),
        dbEdit("DBEdit59",                      "ALIQUOTA_ISS",                     80,   {2, 1}).to(DBEdit59),
        label ("",                              "Valor Imposto",                          {1, 2}),
        dbEdit("DBEdit60",                      "VALOR_ISS",                        80,   {2, 2}).to(DBEdit60),
    });
    w.component<DBCheckBox>("chkLiberadoISS")->setToolTip(QStringLiteral("Alterar o valor do imposto"));

    // ---- IVA
    TabSheet* iva = w.component<TabSheet>("TSIVA");
    FormBuilder(iva, grade(iva), ds).add({
        label ("",                              "Rubro",                                  {0, 0}),
        cells(Arrange::Row, {1, 0}, {
            dbEdit("DBEditRubro",               "CODIGO_SITUACAO_TRIBUTARIA",       80,   boxed()).to(DBEditRubro),
            search("B_Rubro",                                                             boxed()).to(B_Rubro),
        }),
        dbText("DBText20",                      "DESCRICAO_SITUACAO_TRIBUTARIA",          {1, 1, 1, 3}).to(DBText20),
        label ("",                              "Alíquota",                               {2, 0}),
        dbEdit("DBEditAliquotaIVA",             "ICMS",                             80,   {3, 0}).to(DBEditAliquotaIVA),
        label ("",                              "Base Cálculo",                           {2, 1}),
        dbEdit("DBEditBaseIVA",                 "BASE_CALCULO_ICMS",                80,   {3, 1}).to(DBEditBaseIVA),
        label ("",                              "Valor Imposto",                          {2, 2}),
        dbEdit("DBEditImpostoIVA",              "VALOR_ICMS_NFE",                   80,   {3, 2}).to(DBEditImpostoIVA),
        label ("",                              "Inciso",                                 {4, 0}),
        dbEdit("DBEditInciso",                  "IVA_INCISO",                       80,   {5, 0}).to(DBEditInciso),
        label ("",                              "Casilla",                                {4, 1}),
        dbEdit("DBEditCasilla",                 "IVA_CAIXA",                        80,   {5, 1}).to(DBEditCasilla),
    });

    // ---- DIFAL
    TabSheet* difal = w.component<TabSheet>("tbDifal");
    FormBuilder(difal, grade(difal), ds).add({
        label ("",                              "Base Calc. UF Término",                  {0, 0}),
        dbEdit("edtDifaBaseCalcUFTermino",      "DIFAL_BASE_ICMS_DESTINO",          80,   {1, 0}).to(edtDifaBaseCalcUFTermino),
        label ("",                              "Alíquota UF Término",                    {0, 1}),
        dbEdit("edtDifaAliquotaUFDestino",      "DIFAL_ALIQUOTA_ICMS_DESTINO",      80,   {1, 1}).to(edtDifaAliquotaUFDestino),
        label ("",                              "Alíq. Redução UF Término",               {0, 2}),
        dbEdit("edtAliquotaReducaoUfDest",      "DIFAL_ALIQUOTA_REDUCAO_DESTINO",   80,   {1, 2}).to(edtAliquotaReducaoUfDest),
        label ("",                              "Percentual Partilha",                    {0, 3}),
        dbEdit("edtDifaPercentualPartilha",     "DIFAL_PERCENTUAL_PARTILHA",        80,   {1, 3}).to(edtDifaPercentualPartilha),
        label ("",                              "Alíquota InterEstadual",                 {0, 4}),
        dbEdit("edtDifaAliquotaInterEstadual",  "DIFAL_ALIQUOTA_INTERESTADUAL",     80,   {1, 4}).to(edtDifaAliquotaInterEstadual),
        label ("",                              "Valor ICMS Início",                      {2, 0}),
        dbEdit("edtDifaValorICMSInicio",        "DIFAL_VALOR_ICMS_INICIO",          80,   {3, 0}).to(edtDifaValorICMSInicio),
        label ("",                              "Valor ICMS Término",                     {2, 1}),
        dbEdit("edtDifaValorICMSDestino",       "DIFAL_VALOR_ICMS_DESTINO",         80,   {3, 1}).to(edtDifaValorICMSDestino),
        label ("",                              "% Combate Pobreza",                      {2, 2}),
        dbEdit("edtDifaPercentualPobreza",      "DIFAL_PERCENTUAL_POBREZA",         80,   {3, 2}).to(edtDifaPercentualPobreza),
        label ("",                              "Valor Combate Pobreza",                  {2, 3}),
        dbEdit("edtDifaValorCombatePobreza",    "DIFAL_VALOR_COMBATE_POBREZA",      80,   {3, 3}).to(edtDifaValorCombatePobreza),
        button("btnCalculoDifal",               "Calcular",                               {3, 4}).to(btnCalculoDifal),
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
    TabSheet* prev = w.component<TabSheet>("TSPrevidencia");
    FormBuilder(prev, grade(prev), ds).add({
        panel("pnlPrevClient",                                                            {0, 0, 1, 10}).to(pnlPrevClient).grid({
            dbCheck("chkPossuiContribuicao",    "Possui Retenção da Contribuição Previdenciária", "PREV_POSSUI_CONTRIBUICAO", {0, 0, 1, 4})
                .to(chkPossuiContribuicao).then(umOuZero),
            label  ("",                         "Tipo Imposto",                           {1, 0}),
            cells(Arrange::Row, {2, 0}, {
                dbEdit("edtTipoImposto",        "CODIGO_TIPO_IMPOSTO",              80,   boxed()).to(edtTipoImposto),
                search("btnTipoImposto",                                                  boxed()).to(btnTipoImposto),
            }),
            dbText ("txtTipoImposto",           "DESCRICAO_TIPO_IMPOSTO",                 {2, 1, 1, 2}).to(txtTipoImposto),
            label  ("",                         "Tipo Serviço",                           {1, 3}),
            cells(Arrange::Row, {2, 3}, {
                dbEdit("edtTipoServico",        "CODIGO_TIPO_SERVICO",              80,   boxed()).to(edtTipoServico),
                search("btnTipoServico",                                                  boxed()).to(btnTipoServico),
            }),
            dbText ("txtTipoServico",           "DESCRICAO_TIPO_SERVICO",                 {2, 4, 1, 2}).to(txtTipoServico),
        }),
        control<PageControl>("pgcPrevidencia",                                            {1, 0, 1, 10}).to(pgcPrevidencia),
    });
    tbPrincipal = pgcPrevidencia->addPage(QStringLiteral("tbPrincipal"), QStringLiteral("Retenção Principal"));
    tbAdicional = pgcPrevidencia->addPage(QStringLiteral("tbAdicional"), QStringLiteral("Retenção Adicional"));
    FormBuilder principal = gradeNova(tbPrincipal);
    principal.add({
        label  ("",                             "Base Retenção",                          {0, 0}),
        dbEdit ("edtPrevBaseCalculo",           "PREV_BASE_CALCULO",                80,   {1, 0}).to(edtPrevBaseCalculo),
        label  ("",                             "Alíquota",                               {0, 1}),
        dbEdit ("edtPrincipalAliq",             "PREV_ALIQUOTA",                    80,   {1, 1}).to(edtPrincipalAliq),
        label  ("",                             "Retenção Apurada (+)",                   {0, 2}),
        dbEdit ("edtPrincipalRetApurada",       "PREV_RETENCAO_PRINCIPAL",          80,   {1, 2}).to(edtPrincipalRetApurada),
        dbCheck("chkLiberaRetencaoPrincipal",   "", "LIBERA_RETENCAO_PRINCIPAL",          {2, 2}).to(chkLiberaRetencaoPrincipal).then(umOuZero),
        label  ("",                             "Ret. Subcontratados (-)",                {0, 3}),
        dbEdit ("edtPrincipalSub",              "PREV_RETENCAO_SUBCONTRATADO",      80,   {1, 3}).to(edtPrincipalSub),
        label  ("",                             "Não Retidos por Processos (-)",          {0, 4}),
        dbEdit ("edtPrincipalRetido",           "PREV_VALOR_PROCESSO_PRINCIPAL",    80,   {1, 4}).to(edtPrincipalRetido),
        label  ("lblPrevProcessoPrincipal",     "Detalhes",                               {2, 4}).to(lblPrevProcessoPrincipal),
        label  ("",                             "TOTAL   = ",                             {0, 5}),
        dbEdit ("edtPrincipalTotal",            "PREV_TOTAL_PRINCIPAL",             80,   {1, 5}).to(edtPrincipalTotal),
    });
    grade(tbPrincipal)->setRowStretch(3, 1);
    grade(tbPrincipal)->setColumnStretch(6, 1);
    FormBuilder adicional = gradeNova(tbAdicional);
    adicional.add({
        label  ("",                             "15 anos",                                {0, 0}),
        dbEdit ("edt15Anos",                    "PREV_BASE_15_ANOS",                80,   {1, 0}).to(edt15Anos),
        label  ("",                             "20 anos",                                {0, 1}),
        dbEdit ("edt20anos",                    "PREV_BASE_20_ANOS",                80,   {1, 1}).to(edt20anos),
        label  ("",                             "25 anos",                                {0, 2}),
        dbEdit ("edt25Anos",                    "PREV_BASE_25_ANOS",                80,   {1, 2}).to(edt25Anos),
        label  ("",                             "Alíq. 15 anos",                          {2, 0}),
        dbEdit ("edtAliq15Anos",                "PREV_ALIQUOTA_15_ANOS",            80,   {3, 0}).to(edtAliq15Anos),
        label  ("",                             "Alíq. 20 anos",                          {2, 1}),
        dbEdit ("edtAliq20Anos",                "PREV_ALIQUOTA_20_ANOS",            80,   {3, 1}).to(edtAliq20Anos),
        label  ("",                             "Alíq. 25 anos",                          {2, 2}),
        dbEdit ("edtAliq25Anos",                "PREV_ALIQUOTA_25_ANOS",            80,   {3, 2}).to(edtAliq25Anos),
        label  ("",                             "Retenção Apurada (+)",                   {0, 3}),
        dbEdit ("edtAdicionalApurada",          "PREV_RETENCAO_ADICIONAL",          80,   {1, 3}).to(edtAdicionalApurada),
        dbCheck("chkLiberaRetencaoAdicional",   "", "LIBERA_RETENCAO_ADICIONAL",          {2, 3}).to(chkLiberaRetencaoAdicional).then(umOuZero),
        label  ("",                             "Não Retido por Processo (-)",            {0, 4}),
        dbEdit ("edtValorProcessoAdicional",    "PREV_VALOR_PROCESSO_ADICIONAL",    80,   {1, 4}).to(edtValorProcessoAdicional),
        label  ("lblPrevProcessoAdicional",     "Detalhes",                               {2, 4}).to(lblPrevProcessoAdicional),
        label  ("",                             "TOTAL    =",                             {0, 5}),
        dbEdit ("edtAdicionalTotal",            "PREV_TOTAL_ADICIONAL",             80,   {1, 5}).to(edtAdicionalTotal),
    });
    grade(tbAdicional)->setRowStretch(4, 1);
    grade(tbAdicional)->setColumnStretch(6, 1);
    FormBuilder(prev, grade(prev), ds).add({
        panel("pnlTotalPrev",                                                             {2, 0, 1, 10}).to(pnlTotalPrev).grid({
            label ("",                          "Total Retenção",                         {0, 0}),
            dbEdit("edtTotalGeralPrevidencia",  "PREV_TOTAL_GERAL",                 80,   {1, 0}).to(edtTotalGeralPrevidencia),
        }),
    });
    grade(pnlTotalPrev)->setColumnStretch(1, 1);
    for (DBEdit* e : {edtPrincipalRetido, edtPrincipalTotal, edtValorProcessoAdicional, edtAdicionalTotal,
                      edtTotalGeralPrevidencia})
        e->setReadOnly(true);
    // tag 1: the controls that follow the contribution box in colour and read-only state
    for (QWidget* c : {static_cast<QWidget*>(edtTipoImposto), static_cast<QWidget*>(edtTipoServico),
                       static_cast<QWidget*>(btnTipoImposto), static_cast<QWidget*>(btnTipoServico),
                       static_cast<QWidget*>(edtPrevBaseCalculo), static_cast<QWidget*>(edt15Anos),
                       static_cast<QWidget*>(edt20anos), static_cast<QWidget*>(edt25Anos),
                       static_cast<QWidget*>(edtPrincipalSub), static_cast<QWidget*>(lblPrevProcessoPrincipal),
                       static_cast<QWidget*>(lblPrevProcessoAdicional)})
        DefineTag(c, 1);
}

void TributacaoItem::LigaEventos()
{
    using namespace platform::ui;
    const auto saida = [this](DBEdit* e, void (TributacaoItem::*f)()) { e->OnExit = [this, f] { (this->*f)(); }; };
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
    w.component<platform::ui::DBEdit>("DBEdit20")->OnKeyPress = [](QChar& k) {
        if (!(k.isDigit() || k == QChar(8)))
            k = QChar();
    };
    f3(w.component<platform::ui::DBEdit>("DBEdit20"), w.component<platform::ui::SpeedButton>("b_STributaria"));
    clique(w.component<platform::ui::SpeedButton>("b_STributaria"), &TributacaoItem::b_STributariaClick);
    w.component<platform::ui::DBEdit>("DBEdit4")->OnEnter = [this] { aliq_Old = valorEdit(w.component<platform::ui::DBEdit>("DBEdit4")); };
    saida(w.component<platform::ui::DBEdit>("DBEdit4"), &TributacaoItem::DBEdit4Exit);
    w.component<platform::ui::DBEdit>("DBEdit16")->OnEnter = [this] { aliq_red_Old = valorEdit(w.component<platform::ui::DBEdit>("DBEdit16")); };
    saida(w.component<platform::ui::DBEdit>("DBEdit16"), &TributacaoItem::DBEdit16Exit);
    w.component<platform::ui::DBEdit>("DBEdit43")->OnEnter = [this] { base_Old = valorEdit(w.component<platform::ui::DBEdit>("DBEdit43")); };
    saida(w.component<platform::ui::DBEdit>("DBEdit43"), &TributacaoItem::DBEdit43Exit);
    w.component<platform::ui::DBEdit>("DBEdit44")->OnEnter = [this] { valor_icms_old = valorEdit(w.component<platform::ui::DBEdit>("DBEdit44")); };
    saida(w.component<platform::ui::DBEdit>("DBEdit44"), &TributacaoItem::DBEdit44Exit);
    saida(w.component<platform::ui::DBEdit>("edtIcmsDiferido"), &TributacaoItem::edtIcmsDiferidoExit);
    Edt_AliquotaDesoneracao->OnEnter = [this] { aliq_Desoneracao_Old = valorEdit(Edt_AliquotaDesoneracao); };
    saida(Edt_AliquotaDesoneracao, &TributacaoItem::Edt_AliquotaDesoneracaoExit);
    w.component<platform::ui::DBEdit>("Edt_ValorIcmsDestacadoNfe")->OnEnter = [this] { Valor_Icms_Destacado_Nfe_Old = valorEdit(w.component<platform::ui::DBEdit>("Edt_ValorIcmsDestacadoNfe")); };
    saida(w.component<platform::ui::DBEdit>("Edt_ValorIcmsDestacadoNfe"), &TributacaoItem::Edt_ValorIcmsDestacadoNfeExit);
    saida(DBEditCSTOBS, &TributacaoItem::DBEditCSTOBSExit);
    f3(DBEditCSTOBS, b_cst_obsicms);
    clique(b_cst_obsicms, &TributacaoItem::b_cst_obsicmsClick);
    dbCheckImprimeObsLivros->OnClick = [this] {
        if (w.isVisible())
            HabilitaObservacaoLivros(dbCheckImprimeObsLivros->isChecked());
    };
    cbNaoConsideraDesconto->OnClick = [this] { cbNaoConsideraDescontoClick(); };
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
    saida(DbEdtValorSAproveitamentoICMSST, &TributacaoItem::ValorIcmsStExit);
    saida(DbEdtValorAproveitamentoICMSST, &TributacaoItem::ValorIcmsStExit);
    w.component<platform::ui::DBEdit>("DBEdit38")->OnEnter = [this] { w.sitTribIPIOld = texto("SITUACAO_TRIBUTARIA_IPI"); };
    saida(w.component<platform::ui::DBEdit>("DBEdit38"), &TributacaoItem::DBEdit38Exit);
    f3(w.component<platform::ui::DBEdit>("DBEdit38"), w.component<platform::ui::SpeedButton>("SpeedButton11"));
    clique(w.component<platform::ui::SpeedButton>("SpeedButton11"), &TributacaoItem::SpeedButton11Click);
    w.component<platform::ui::DBEdit>("DBEdit5")->OnEnter = [this] { aliq_IPI_Old = valorEdit(w.component<platform::ui::DBEdit>("DBEdit5")); };
    saida(w.component<platform::ui::DBEdit>("DBEdit5"), &TributacaoItem::DBEdit5Exit);
    DBEdit47->OnEnter = [this] { base_ipi_old = valorEdit(DBEdit47); };
    saida(DBEdit47, &TributacaoItem::DBEdit47Exit);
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
    DBEdit52->OnEnter = [this] { base_pis_cofins_old = valorEdit(DBEdit52); };
    saida(DBEdit52, &TributacaoItem::DBEdit52Exit);
    Edt_BaseCalculoCofins->OnEnter = [this] { Base_Calculo_Cofins_old = valorEdit(Edt_BaseCalculoCofins); };
    saida(Edt_BaseCalculoCofins, &TributacaoItem::Edt_BaseCalculoCofinsExit);
    w.component<platform::ui::DBEdit>("DBEdit53")->OnEnter = [this] { aliq_pis_old = valorEdit(w.component<platform::ui::DBEdit>("DBEdit53")); };
    saida(w.component<platform::ui::DBEdit>("DBEdit53"), &TributacaoItem::DBEdit53Exit);
    w.component<platform::ui::DBEdit>("DBEdit54")->OnEnter = [this] { aliq_cofins_old = valorEdit(w.component<platform::ui::DBEdit>("DBEdit54")); };
    saida(w.component<platform::ui::DBEdit>("DBEdit54"), &TributacaoItem::DBEdit54Exit);
    DBEdit58->OnEnter = [this] { base_iss_old = valorEdit(DBEdit58); };
    saida(DBEdit58, &TributacaoItem::DBEdit58Exit);
    DBEdit59->OnEnter = [this] { aliq_iss_old = valorEdit(DBEdit59); };
    saida(DBEdit59, &TributacaoItem::DBEdit59Exit);
    // interstate difference
    w.component<platform::ui::DBEdit>("DBEdit37")->OnEnter = [this] { aliq_icms_interno_old = valorEdit(w.component<platform::ui::DBEdit>("DBEdit37")); };
    saida(w.component<platform::ui::DBEdit>("DBEdit37"), &TributacaoItem::DBEdit37Exit);
    w.component<platform::ui::DBEdit>("Edt_AliquotaEstadoOrigem")->OnEnter = [this] { aliq_estado_origem_old = valorEdit(w.component<platform::ui::DBEdit>("Edt_AliquotaEstadoOrigem")); };
    saida(w.component<platform::ui::DBEdit>("Edt_AliquotaEstadoOrigem"), &TributacaoItem::Edt_AliquotaEstadoOrigemExit);
    saida(DBEditBASEDIFERENCIAL, &TributacaoItem::DBEditBASEDIFERENCIALExit);
    saida(w.component<platform::ui::DBEdit>("DBEdit45"), &TributacaoItem::DBEdit45Exit);
    CKLIBERABASEDIF->OnClick = [this] { CKLIBERABASEDIFClick(); };
    w.component<platform::ui::DBCheckBox>("cbxDifAliquota")->OnClick = [this] { cbxDifAliquotaClick(); };
    clique(btnCalculoDifal, &TributacaoItem::btnCalculoDifalClick);
    saida(edtDifaValorCombatePobreza, &TributacaoItem::edtDifaValorCombatePobrezaExit);
    // IVA
    f3(DBEditRubro, B_Rubro);
    clique(B_Rubro, &TributacaoItem::B_RubroClick);
    DBEditRubro->OnEnter = [this] { DBEditRubroEnter(); };
    saida(DBEditRubro, &TributacaoItem::DBEditRubroExit);
    DBEditAliquotaIVA->OnEnter = [this] { aliq_Old = valorEdit(DBEditAliquotaIVA); };
    saida(DBEditAliquotaIVA, &TributacaoItem::DBEditAliquotaIVAExit);
    DBEditBaseIVA->OnEnter = [this] { base_Old = valorEdit(DBEditBaseIVA); };
    saida(DBEditBaseIVA, &TributacaoItem::DBEditBaseIVAExit);
    DBEditImpostoIVA->OnEnter = [this] { valor_icms_old = valorEdit(DBEditImpostoIVA); };
    saida(DBEditImpostoIVA, &TributacaoItem::DBEditImpostoIVAExit);
    // withholding
    chkPossuiContribuicao->OnClick = [this] { chkPossuiContribuicaoClick(); };
    f3(edtTipoImposto, btnTipoImposto);
    f3(edtTipoServico, btnTipoServico);
    saida(edtTipoImposto, &TributacaoItem::edtTipoImpostoExit);
    saida(edtTipoServico, &TributacaoItem::edtTipoServicoExit);
    for (DBEdit* e : {edtPrevBaseCalculo, edt15Anos, edt20anos, edt25Anos, edtPrincipalSub, edtPrincipalAliq,
                      edtAliq15Anos, edtAliq20Anos, edtAliq25Anos})
        saida(e, &TributacaoItem::CalculaRetencaoPrevidencia);
    saida(edtPrincipalRetApurada, &TributacaoItem::TotalizaRetencaoPrevidencia);
    saida(edtAdicionalApurada, &TributacaoItem::TotalizaRetencaoPrevidencia);
    for (ui::Label* l : {lblPrevProcessoPrincipal, lblPrevProcessoAdicional}) {
        l->setText(QStringLiteral("<a href=\"#\">Detalhes</a>"));
        QObject::connect(l, &QLabel::linkActivated, l, [this, l] {
            ui::firewall([&] {
                if (l == lblPrevProcessoPrincipal)
                    AbreProcessosRetencao(0, "PREV_VALOR_PROCESSO_PRINCIPAL");
                else
                    AbreProcessosRetencao(1, "PREV_VALOR_PROCESSO_ADICIONAL");
            });
        });
    }
    clique(btnTipoImposto, &TributacaoItem::btnTipoImpostoClick);
    clique(btnTipoServico, &TributacaoItem::btnTipoServicoClick);
    chkLiberaRetencaoPrincipal->OnClick = [this] { chkLiberaRetencaoClick(chkLiberaRetencaoPrincipal); };
    chkLiberaRetencaoAdicional->OnClick = [this] { chkLiberaRetencaoClick(chkLiberaRetencaoAdicional); };
    w.component<platform::ui::TabSheet>("TSPrevidencia")->OnShow = [this] { tbPrevidenciaShow(); };
    w.component<platform::ui::TabSheet>("tbDifal")->OnShow = [this] {
        if (ui::canFocus(edtDifaBaseCalcUFTermino))
            ui::focusControl(edtDifaBaseCalcUFTermino);
    };
}

// ---------------------------------------------------------------- the situation check

void TributacaoItem::VerificaSituacaoItem(const AtualizaSituacao& flags)
{
    verifica_situacao(texto("CODIGO_SITUACAO_TRIBUTARIA"), texto("SITUACAO_TRIBUTARIA_IPI"),
                      texto("SITUACAO_TRIBUTARIA_PIS"), flags);
}

bool TributacaoItem::BuscaBaseICMS()
{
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
    if (!w.executaVerificaSituacao || w.Situacao() == u"F" || !item().active())
        return;
    const bool automatico = w.vImpostoEntradaAutomatico;
    const bool transferencia = categoriaTransferencia() && texto("CODIGO_SITUACAO_TRIBUTARIA") == u"090";
    const double aliquotaTransferencia = transferencia ? aliq_New : 0;
    const Situacoes s = LeSituacoes(situacao_icms, situacao_ipi, situacao_pis_cofins,
                                    item().fieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO")).value());
    const bool fe = s.tipoNatureza == u"FE";
    if (!automatico) {
        if (fe) {
            for (QWidget* c : {static_cast<QWidget*>(w.component<platform::ui::DBEdit>("DBEdit37")), static_cast<QWidget*>(DBEditBASEDIFERENCIAL),
                               static_cast<QWidget*>(CKLIBERABASEDIF), static_cast<QWidget*>(w.component<platform::ui::DBEdit>("Edt_AliquotaEstadoOrigem"))})
                habilita(c, true);
            habilita(w.component<platform::ui::DBEdit>("DBEdit45"), false);
        } else {
            for (QWidget* c : {static_cast<QWidget*>(w.component<platform::ui::DBEdit>("DBEdit45")), static_cast<QWidget*>(w.component<platform::ui::DBEdit>("DBEdit37")),
                               static_cast<QWidget*>(w.component<platform::ui::DBEdit>("Edt_AliquotaEstadoOrigem"))})
                habilita(c, false);
        }
    }
    habilita(DBEditBASEDIFERENCIAL, fe);
    habilita(CKLIBERABASEDIF, fe);
    if (!automatico) {
        if (s.icmsTipo != 1) {
            habilita(w.component<platform::ui::DBEdit>("DBEdit16"), false);
            poe("ICMS", aliquotaTransferencia);
            poe("REDUCAO_ICMS", 0);
        } else if (s.icmsTipoReducao != 0) {
            habilita(w.component<platform::ui::DBEdit>("DBEdit16"), true);
        } else {
            habilita(w.component<platform::ui::DBEdit>("DBEdit16"), false);
            if (editando())
                poe("REDUCAO_ICMS", 0);
        }
    }
    if (s.icmsSubstituicao == 1) {
        GBAproveitamentoCreditoICMSST->setEnabled(true);
        for (DBEdit* e : {DbEdtBaseCalculoAproveitamentoICMSST, DbEdtValorAproveitamentoICMSST})
            habilita(e, true);
        if (!automatico)
            for (DBEdit* e : {w.component<platform::ui::DBEdit>("DbEdtAliquotaAproveitamentoICMSST"), w.component<platform::ui::DBEdit>("DbEdtAliquotaRedAproveitamentoICMSST")})
                habilita(e, true);
        GBSemAproveitamentoCreditoICMSST->setEnabled(false);
        habilita(w.component<platform::ui::DBLookupComboBox>("DBLCBFormatoICMSST"), false);
        for (DBEdit* e : {DbEdtBaseCalculoSAproveitamentoICMSST, DbEdtAliquotaSAproveitamentoICMSST,
                          DbEdtAliquotaRedSAproveitamentoICMSST, DbEdtValorSAproveitamentoICMSST})
            habilita(e, false);
        poeValor("FORMATO_ICMS_ST_RETIDO", QVariant());
        for (const char* c : {"BASE_CALCULO_ICMS_ST_RETIDO", "ALIQUOTA_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO"})
            poe(c, 0);
    } else {
        GBAproveitamentoCreditoICMSST->setEnabled(false);
        for (DBEdit* e : {DbEdtBaseCalculoAproveitamentoICMSST, DbEdtValorAproveitamentoICMSST,
                          w.component<platform::ui::DBEdit>("DbEdtAliquotaAproveitamentoICMSST"), w.component<platform::ui::DBEdit>("DbEdtAliquotaRedAproveitamentoICMSST")})
            habilita(e, false);
        for (const char* c : {"BASE_CALCULO_ICMS_ST", "ALIQUOTA_ICMS_ST", "ALIQUOTA_REDUCAO_ICMS_ST"})
            poe(c, 0);
        GBSemAproveitamentoCreditoICMSST->setEnabled(true);
        habilita(w.component<platform::ui::DBLookupComboBox>("DBLCBFormatoICMSST"), !w.StatusFechado());
        habilita(DbEdtValorSAproveitamentoICMSST, true);
        const double formato = num("FORMATO_ICMS_ST_RETIDO");
        const bool digitado = formato == 1 || formato == 2;
        for (DBEdit* e : {DbEdtBaseCalculoSAproveitamentoICMSST, DbEdtAliquotaSAproveitamentoICMSST,
                          DbEdtAliquotaRedSAproveitamentoICMSST})
            habilita(e, digitado);
        if (digitado) {
            DbEdtValorSAproveitamentoICMSST->setDataField(QStringLiteral("VALOR_ICMS_ST_RETIDO"));
            if (num("VALOR_ICMS_ST_RETIDO") == 0)
                poe("VALOR_ICMS_ST", 0);
        } else {
            habilita(DbEdtValorSAproveitamentoICMSST, false);
        }
    }
    HabilitaDiferimento(situacao_icms, w.component<platform::ui::DBEdit>("edtIcmsDiferido"),
                        num("ICMS_DIFERIDO") != 0 ? item().findField(QStringLiteral("ICMS_DIFERIDO")) : nullptr,
                        s.icmsDiferimento);
    const bool semCiap = numNota("CREDITO_CIAP") == 0;
    const bool ignoraDesconto = cbNaoConsideraDesconto->isChecked();
    if (semCiap) {
        double icms = num("ICMS"), reducao = num("REDUCAO_ICMS"), base = num("BASE_CALCULO_ICMS");
        double descontoItem = 0, despesasItem = 0, valorIcms = num("VALOR_ICMS_NFE");
        const double descontoNota =
            w.Itens().Editor.component<platform::ui::DBEdit>("DBEdit8")->isEnabled() && numNota("DESCONTOS") != 0 ? numNota("DESCONTOS") : 0;
        const double ipiBase = num("DESTACA_IPI_BASE_CALCULO_ICMS") == 1 ? num("VALOR_IPI") : 0;
        const double baseGuardada = base;
        CalculaValoresItem(icms, reducao, base, descontoNota, num("VALOR_MERCADORIA"),
                           numNota("TOTAL_PRODUTOS") + numNota("VALOR_SERVICO"), numNota("DESPESAS_ACESSORIAS"),
                           num("VALOR_FRETE"), ipiBase, num("CODIGO_TIPO_TRIBUTACAO"), 1, descontoItem, despesasItem,
                           valorIcms, f.atualiza_base ? 1 : 0, 1, num("SEQUENCIAL_NOTA_ENTRADA"),
                           num("SEQUENCIAL_ITEM_ENTRADA"), ignoraDesconto ? 1 : 0, transferencia ? 1 : 0,
                           num("ICMS_DIFERIDO"));
        poe("ICMS", icms);
        poe("REDUCAO_ICMS", reducao);
        if (BuscaBaseICMS() || baseGuardada == 0)
            poe("BASE_CALCULO_ICMS", base);
        if (f.atualiza_valor_imposto)
            poe("VALOR_ICMS_NFE", valorIcms);
        poe("DESPESAS_ACESSORIAS", despesasItem);
        poe("DESCONTO_NOTA", descontoItem);
        poe("CODIGO_TIPO_TRIBUTACAO", s.icmsTipo);
        RecalculaDiferencialAliquota();
    }
    const double E = semCiap ? num("DESPESAS_ACESSORIAS") : 0;
    const double D = semCiap ? num("DESCONTO_NOTA") : 0;
    const double Dc = ignoraDesconto ? 0 : D;
    const double G = num("VALOR_MERCADORIA"), F = num("VALOR_FRETE");
    // Every computed tax value is rounded to the cent like the ICMS.
    if (s.ipiTipo == 1) {
        if (f.atualiza_base_ipi)
            poe("BASE_CALCULO_IPI", r2(G + E - Dc + F));
        if (f.atualiza_valor_ipi)
            poe("VALOR_IPI_NFE", r2(num("BASE_CALCULO_IPI") * num("IPI") / 100));
    } else {
        poe("IPI", 0);
        if (f.atualiza_base_ipi)
            poe("BASE_CALCULO_IPI", r2(G + E - Dc + num("VALOR_IPI") + F));
        if (f.atualiza_valor_ipi)
            poe("VALOR_IPI_NFE", 0);
    }
    if (f.atualiza_base_pis_cofins && numNota("CATEGORIA_NOTA_COMPLEMENTO") == 0) {
        poe("BASE_CALCULO_PIS", r2(G + E - D + F));
        poe("BASE_CALCULO_COFINS", r2(G + E - D + F));
    }
    if (num("VALOR_ICMS_DESTACADO_NFE") > 0)
        AplicaExcecaoBasePisCofins(G, E, D, F);
    if (s.pisTipo == 1 || s.pisTipo == 3) {
        if (f.atualiza_valor_pis)
            poe("VALOR_PIS_NFE", r2(num("BASE_CALCULO_PIS") * num("ALIQUOTA_PERCENTUAL_PIS") / 100));
        if (f.atualiza_valor_cofins) {
            if (num("VALOR_ICMS_DESTACADO_NFE") == 0)
                poe("BASE_CALCULO_COFINS", num("BASE_CALCULO_PIS"));
            poe("VALOR_COFINS_NFE", r2(num("BASE_CALCULO_COFINS") * num("ALIQUOTA_PERCENTUAL_COFINS") / 100));
        }
    } else {
        for (const char* c : {"ALIQUOTA_PERCENTUAL_PIS", "VALOR_PIS_NFE", "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_COFINS_NFE"})
            poe(c, 0);
    }
    if (f.atualiza_base_iss)
        poe("BASE_CALCULO_ISS", r2(G + E - Dc));
    if (f.atualiza_valor_iss)
        poe("VALOR_ISS", r2(num("BASE_CALCULO_ISS") * num("ALIQUOTA_ISS") / 100));
    if ((w.sit_trib_Old != w.sit_trib_New || w.sit_trib_pis_cofins_old != w.sit_trib_pis_cofins_new
         || w.sitTribIPIOld != w.sitTribIPINew)
        && !automatico) {
        w.component<platform::ui::DBCheckBox>("cbIcms")->setChecked(s.icmsTipo == 1);
        w.component<platform::ui::DBCheckBox>("CBICMSST")->setChecked(s.icmsSubstituicao == 1);
        w.component<platform::ui::DBCheckBox>("cbIpi")->setChecked(s.ipiTipo == 1);
        const bool pis = s.pisTipo == 1 && s.pisIncideCustoMedio == 1;
        w.component<platform::ui::DBCheckBox>("cbPis")->setChecked(pis);
        w.component<platform::ui::DBCheckBox>("cbCofins")->setChecked(pis);
    }
    w.sit_trib_Old = w.sit_trib_New;
    w.sit_trib_pis_cofins_old = w.sit_trib_pis_cofins_new;
    w.sitTribIPIOld = w.sitTribIPINew;
    if (f.atualiza_valor_desoneracao && inteiroDe(categoria("POSSUI_REGIME_ESPECIAL")) == 1 && editando()) {
        V_Valor_ICMS = 0;
        V_Valor_Desonerado = 0;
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
    if (Caixa->isChecked())
        Caixa->setChecked(false);   // the click handler runs through the box
    else
        chkLiberadoICMSClick(Caixa);
}

void TributacaoItem::chkLiberadoICMSClick(ui::DBCheckBox* Sender)
{
    if (!editando())
        return;
    const QString campo = Sender->dataField().toUpper();
    const bool marcada = Sender->isChecked();
    const bool doUsuario = Sender->isUserClick();
    // The column behind the box follows the box (1/0).
    const auto coluna = [&](ui::DBCheckBox* b) { poe(b->dataField().toLatin1().constData(), b->isChecked() ? 1 : 0); };
    const auto trava = [&](ui::DBCheckBox* b, ui::DBEdit* e) {
        if (b->isChecked())
            b->setChecked(false);
        coluna(b);
        libera(e, false);
    };
    if (campo == u"TRIBUTACAO_ALTERADA_MANUAL") {
        coluna(Sender);
        ::HabilitaCampoLiberado(w.component<platform::ui::DBEdit>("DBEdit43"), Sender);
        if (marcada && ui::canFocus(w.component<platform::ui::DBEdit>("DBEdit43")))
            ui::focusControl(w.component<platform::ui::DBEdit>("DBEdit43"));
        if (doUsuario) {
            if (w.component<platform::ui::DBCheckBox>("chkLiberadoICMS")->isChecked())
                w.component<platform::ui::DBCheckBox>("chkLiberadoICMS")->setChecked(false);
            AtualizaSituacao f;
            f.atualiza_valor_imposto = true;
            f.atualiza_base = f.atualiza_base_pis_cofins = f.atualiza_valor_pis = f.atualiza_valor_cofins = !marcada;
            VerificaSituacaoItem(f);
        }
    } else if (campo == u"LIBERADO_VALOR_ICMS_NFE1") {
        coluna(Sender);
        if (texto("CODIGO_SITUACAO_TRIBUTARIA").trimmed().isEmpty()) {
            trava(Sender, w.component<platform::ui::DBEdit>("DBEdit44"));
            return;
        }
        w.component<platform::ui::DBEdit>("DBEdit44")->setReadOnly(false);
        ::ValidaSituacaoICMS(texto("CODIGO_SITUACAO_TRIBUTARIA"), false, w.component<platform::ui::DBEdit>("DBEdit4"),
                             inteiroDe(categoria("NOTA_TRANSFERENCIA_ICMS")), w.component<platform::ui::DBEdit>("DBEdit44"), Sender,
                             valorNota("SEQUENCIAL_CATEGORIA_ENTRADA").toString(),
                             inteiroDe(categoria("POSSUI_REGIME_ESPECIAL")));
        coluna(Sender);
        if (Sender->isChecked() && ui::canFocus(w.component<platform::ui::DBEdit>("DBEdit44")))
            ui::focusControl(w.component<platform::ui::DBEdit>("DBEdit44"));
        else if (!Sender->isChecked() && doUsuario) {
            AtualizaSituacao f;
            f.atualiza_valor_imposto = true;
            VerificaSituacaoItem(f);
        }
    } else if (campo == u"LIBERADO_VALOR_IPI_NFE1") {
        coluna(Sender);
        if (texto("SITUACAO_TRIBUTARIA_IPI").trimmed().isEmpty()) {
            if (Sender->isChecked())
                Sender->setChecked(false);
            coluna(Sender);
            w.component<platform::ui::DBEdit>("DBEdit5")->setReadOnly(true);
            ui::setBackground(w.component<platform::ui::DBEdit>("DBEdit5"), corInativa);
            libera(DBEdit48, false);
            return;
        }
        w.component<platform::ui::DBEdit>("DBEdit5")->setReadOnly(false);
        ::ValidaSituacaoIPI(texto("SITUACAO_TRIBUTARIA_IPI"), false, w.component<platform::ui::DBEdit>("DBEdit5"), DBEdit48, Sender);
        coluna(Sender);
        if (Sender->isChecked()) {
            if (ui::canFocus(DBEdit48))
                ui::focusControl(DBEdit48);
        } else if (doUsuario) {
            AtualizaSituacao f;
            f.atualiza_valor_ipi = true;
            VerificaSituacaoItem(f);
        }
    } else if (campo == u"LIBERADO_VALOR_ISS1") {
        coluna(Sender);
        if (num("BASE_CALCULO_ISS") <= 0 || num("ALIQUOTA_ISS") <= 0) {
            trava(Sender, DBEdit60);
            return;
        }
        DBEdit60->setReadOnly(false);
        ::HabilitaLiberacaoISS(DBEdit58, DBEdit59, DBEdit60, Sender);
        if (Sender->isChecked()) {
            if (ui::canFocus(DBEdit60))
                ui::focusControl(DBEdit60);
        } else if (doUsuario) {
            AtualizaSituacao f;
            f.atualiza_valor_iss = true;
            VerificaSituacaoItem(f);
        }
    } else if (campo == u"LIBERADO_VALOR_PIS_NFE1" || campo == u"LIBERADO_VALOR_COFINS_NFE1") {
        coluna(w.component<platform::ui::DBCheckBox>("chkLiberadoPIS"));
        coluna(w.component<platform::ui::DBCheckBox>("chkLiberadoCOFINS"));
        if (texto("SITUACAO_TRIBUTARIA_PIS").trimmed().isEmpty()) {
            trava(w.component<platform::ui::DBCheckBox>("chkLiberadoPIS"), DBEdit56);
            trava(w.component<platform::ui::DBCheckBox>("chkLiberadoCOFINS"), DBEdit57);
            return;
        }
        DBEdit56->setReadOnly(false);
        DBEdit57->setReadOnly(false);
        ::ValidaSituacaoPISCOFINS(texto("SITUACAO_TRIBUTARIA_PIS"), false, w.component<platform::ui::DBEdit>("DBEdit53"), DBEdit56, w.component<platform::ui::DBEdit>("DBEdit54"), DBEdit57,
                                  w.component<platform::ui::DBCheckBox>("chkLiberadoPIS"), w.component<platform::ui::DBCheckBox>("chkLiberadoCOFINS"));
        coluna(w.component<platform::ui::DBCheckBox>("chkLiberadoPIS"));
        coluna(w.component<platform::ui::DBCheckBox>("chkLiberadoCOFINS"));
        const bool pis = Sender == w.component<platform::ui::DBCheckBox>("chkLiberadoPIS");
        if (Sender->isChecked()) {
            ui::DBEdit* e = pis ? DBEdit56 : DBEdit57;
            if (ui::canFocus(e))
                ui::focusControl(e);
        } else if (doUsuario) {
            AtualizaSituacao f;
            f.atualiza_valor_pis = pis;
            f.atualiza_valor_cofins = !pis;
            VerificaSituacaoItem(f);
        }
    } else if (campo == u"LIBERA_VALOR_DESONERACAO1") {
        coluna(Sender);
        ::HabilitaCampoLiberado(Edt_ValorDesoneracao, Sender);
        if (texto("CODIGO_SITUACAO_TRIBUTARIA").trimmed().isEmpty()) {
            trava(Sender, Edt_ValorDesoneracao);
            return;
        }
        Edt_ValorDesoneracao->setReadOnly(false);
        if (Sender->isChecked()) {
            if (ui::canFocus(Edt_ValorDesoneracao))
                ui::focusControl(Edt_ValorDesoneracao);
        } else if (doUsuario) {
            AtualizaSituacao f;
            f.atualiza_valor_desoneracao = true;
            VerificaSituacaoItem(f);
        }
        Edt_ValorDesoneracao->setEnabled(Sender->isChecked());
        libera(Edt_ValorDesoneracao, Sender->isChecked());
    }
    w.ConfiguraImpostoEntradaAutomatico();
}

// ---------------------------------------------------------------- opening

void TributacaoItem::AbreJanela()
{
    db::Dataset& it = item();
    if (!it.active())
        return;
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
    m_formatos->close();
    m_formatos->open();
    w.component<platform::ui::DBLookupComboBox>("DBLCBFormatoICMSST")->reload();
    // the book observations of a stored item follow its box; a new item starts closed
    if (it.state() == db::DatasetState::Edit)
        HabilitaObservacaoLivros(dbCheckImprimeObsLivros->isChecked());
    else
        HabilitaObservacaoLivros(false);
    dbCheckImprimeObsLivros->setEnabled(w.Situacao() != u"F" && it.state() == db::DatasetState::Edit);
    HabilitaAbaDifal();
    HabilitaDesoneracao();
    // each release box once with its stored state
    for (ui::DBCheckBox* b : {w.component<platform::ui::DBCheckBox>("chkLiberadaBaseICMS"), w.component<platform::ui::DBCheckBox>("chkLiberadoICMS"), w.component<platform::ui::DBCheckBox>("chkLiberadoIPI"), w.component<platform::ui::DBCheckBox>("chkLiberadoPIS"),
                              w.component<platform::ui::DBCheckBox>("chkLiberadoCOFINS"), w.component<platform::ui::DBCheckBox>("chkLiberadoISS"), w.component<platform::ui::DBCheckBox>("chkLiberadaValorDesoneracao")})
        chkLiberadoICMSClick(b);
    if (editando() && !texto("SITUACAO_TRIBUTARIA_PIS").trimmed().isEmpty()) {
        w.sit_trib_pis_cofins_old = w.sit_trib_pis_cofins_new = texto("SITUACAO_TRIBUTARIA_PIS");
        DBEdit51Exit();
    }
    // interstate difference
    if (editando() && texto("ALIQUOTA_ESTADO_ORIGEM").isEmpty() && !texto("ALIQUOTAESTADOORIGEM").isEmpty())
        poe("ALIQUOTA_ESTADO_ORIGEM", num("ALIQUOTAESTADOORIGEM"));
    aliq_icms_interno_old = aliq_icms_interno_new = num("ALIQUOTA_ICMS_INTERNO");
    aliq_estado_origem_old = aliq_estado_origem_new = num("ALIQUOTA_ESTADO_ORIGEM");
    Edt_ValorDiferencialAliquota->setEnabled(false);
    ::HabilitaCampoLiberado(DBEditBASEDIFERENCIAL, CKLIBERABASEDIF);
    AtualizaDiferencialAliquota();
    // withholding: its totals, the principal retention's page in front
    TotalizaRetencaoPrevidencia();
    pgcPrevidencia->setActivePage(tbPrincipal);
    HabilitaPrevidencia(chkPossuiContribuicao->isChecked());
    chkPossuiContribuicaoClick();
    chkLiberaRetencaoPrincipal->setEnabled(chkPossuiContribuicao->isChecked());
    chkLiberaRetencaoAdicional->setEnabled(chkPossuiContribuicao->isChecked());
    for (ui::DBCheckBox* b : {chkLiberaRetencaoPrincipal, chkLiberaRetencaoAdicional}) {
        ui::DBEdit* e = b == chkLiberaRetencaoPrincipal ? edtPrincipalRetApurada : edtAdicionalApurada;
        e->setEnabled(b->isChecked());
        e->setReadOnly(!b->isChecked());
    }
    // a closed invoice or one awaiting analysis stores no process rows: the links stay closed
    if (w.Situacao() == u"F" || w.Situacao() == u"O")
        for (ui::Label* l : {lblPrevProcessoPrincipal, lblPrevProcessoAdicional})
            l->setEnabled(false);
}
