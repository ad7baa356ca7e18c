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

void TributacaoItem::MontaControles()
{
    using namespace platform::ui;
    db::DataSource* ds = w.Itens().DS_Item_Entrada();
    const auto edit = [&](QWidget* pai, const char* nome, const char* campo, int largura = 80) {
        auto* e = new DBEdit(pai, QString::fromLatin1(nome));
        e->setDataSource(ds);
        e->setDataField(QString::fromLatin1(campo));
        e->setFixedWidth(largura);
        return e;
    };
    const auto textoDb = [&](QWidget* pai, const char* nome, const char* campo) {
        auto* t = new DBText(pai, QString::fromLatin1(nome));
        t->setDataSource(ds);
        t->setDataField(QString::fromLatin1(campo));
        return t;
    };
    const auto caixa = [&](QWidget* pai, const char* nome, const char* titulo, const char* campo) {
        auto* c = new DBCheckBox(pai, QString::fromLatin1(nome), QString::fromUtf8(titulo));
        c->setDataSource(ds);
        c->setDataField(QString::fromLatin1(campo));
        c->valueChecked = QStringLiteral("1");
        c->valueUnchecked = QStringLiteral("0");
        return c;
    };
    const auto rotulo = [](QWidget* pai, const char* titulo) { return new Label(pai, QString(), QString::fromUtf8(titulo)); };
    const auto botao = [](QWidget* pai, const char* nome) {
        return new SpeedButton(pai, QString::fromLatin1(nome), QStringLiteral("..."));
    };
    // A caption over its edit in the grid g.
    const auto campo = [&](QWidget* pai, QGridLayout* g, int lin, int col, const char* titulo, DBEdit*& e,
                           const char* nome, const char* coluna, SpeedButton** b = nullptr, const char* nomeBotao = "") {
        g->addWidget(rotulo(pai, titulo), lin, col);
        e = edit(pai, nome, coluna);
        if (b) {
            *b = botao(pai, nomeBotao);
            auto* par = new QHBoxLayout;
            par->addWidget(e);
            par->addWidget(*b);
            g->addLayout(par, lin + 1, col);
        } else {
            g->addWidget(e, lin + 1, col);
        }
    };
    const auto grade = [](QWidget* t) { return static_cast<QGridLayout*>(t->layout()); };

    // ---- ICMS: description of the CST, relief, book observations, interstate difference
    {
        TabSheet* t = w.component<platform::ui::TabSheet>("TSICMS");
        QGridLayout* g = grade(t);
        DBTextSituacaoIcms = textoDb(t, "DBTextSituacaoIcms", "DESCRICAO_SITUACAO_TRIBUTARIA");
        g->addWidget(DBTextSituacaoIcms, 5, 0, 1, 3);
        campo(t, g, 6, 0, "Alíq. Desoneração", Edt_AliquotaDesoneracao, "Edt_AliquotaDesoneracao", "ALIQUOTA_DESONERACAO");
        campo(t, g, 6, 1, "Valor Desoneração", Edt_ValorDesoneracao, "Edt_ValorDesoneracao", "VALOR_DESONERACAO");
        GroupBox5 = new GroupBox(t, QStringLiteral("GroupBox5"), QStringLiteral("Diferencial de Alíquota"));
        auto* gd = new QGridLayout(GroupBox5);
        campo(GroupBox5, gd, 0, 0, "Base Cálculo", DBEditBASEDIFERENCIAL, "DBEditBASEDIFERENCIAL", "BASE_DIFERENCIAL_ALIQUOTA");
        CKLIBERABASEDIF = caixa(GroupBox5, "CKLIBERABASEDIF", "", "LIBERA_BASE_DIF_ALIQUOTA");
        CKLIBERABASEDIF->setToolTip(QStringLiteral("Alterar o valor da base de cálculo diferencial aliquota"));
        gd->addWidget(CKLIBERABASEDIF, 1, 1);
        campo(GroupBox5, gd, 0, 2, "Valor Dif. Alíquota", Edt_ValorDiferencialAliquota, "Edt_ValorDiferencialAliquota",
              "VALOR_DIFERENCIAL_ALIQUOTA");
        Edt_ValorDiferencialAliquota->setEnabled(false);
        g->addWidget(GroupBox5, 6, 2, 2, 4);
        GPObsIcms = new GroupBox(t, QStringLiteral("GPObsIcms"), QStringLiteral("CST Nota"));
        auto* go = new QGridLayout(GPObsIcms);
        dbCheckImprimeObsLivros = caixa(GPObsIcms, "dbCheckImprimeObsLivros", "Imprime na OBS. dos Livros", "IMPRIME_OBS_LIVROS");
        go->addWidget(dbCheckImprimeObsLivros, 0, 0, 1, 2);
        campo(GPObsIcms, go, 1, 0, "CST", DBEditCSTOBS, "DBEditCSTOBS", "IMPRIME_OBS_CST_ICMS_NOTA", &b_cst_obsicms,
              "b_cst_obsicms");
        DBText20ObsCst = textoDb(GPObsIcms, "DBText20ObsCst", "DESC_CST_OBS_ICMS");
        go->addWidget(DBText20ObsCst, 2, 1);
        campo(GPObsIcms, go, 1, 2, "Alíquota", DBEditObsAliq, "DBEditObsAliq", "IMPRIME_OBS_ALIQUOTA_ICMS");
        campo(GPObsIcms, go, 1, 3, "Alíq. Redução", DBEditObsAliqRed, "DBEditObsAliqRed", "IMPRIME_OBS_ALIQUOTA_REDUCAO");
        campo(GPObsIcms, go, 1, 4, "Base Cálculo", DBEditObsBase, "DBEditObsBase", "IMPRIME_OBS_BASE_CALCULO_ICMS");
        campo(GPObsIcms, go, 1, 5, "Valor ICMS", DBEditObsValor, "DBEditObsValor", "IMPRIME_OBS_VALOR_ICMS");
        g->addWidget(GPObsIcms, 8, 0, 2, 6);
        dbCheckImprimeObsLivros->setEnabled(false);
        for (QWidget* c : {static_cast<QWidget*>(DBEditCSTOBS), static_cast<QWidget*>(DBEditObsAliq),
                           static_cast<QWidget*>(DBEditObsAliqRed), static_cast<QWidget*>(DBEditObsBase),
                           static_cast<QWidget*>(DBEditObsValor), static_cast<QWidget*>(b_cst_obsicms)})
            c->setEnabled(false);
        w.component<platform::ui::DBCheckBox>("chkLiberadaBaseICMS")->setToolTip(QStringLiteral("Alterar o valor da base de cálculo"));
        w.component<platform::ui::DBCheckBox>("chkLiberadoICMS")->setToolTip(QStringLiteral("Alterar o valor do imposto"));
        w.component<platform::ui::DBCheckBox>("chkLiberadaValorDesoneracao")->setToolTip(QStringLiteral("Alterar o valor da Desoneração"));
    }
    // "Não Considerar Desconto nos Impostos" under the CFOP line of the group
    cbNaoConsideraDesconto = caixa(w.component<platform::ui::GroupBox>("GroupBox1"), "cbNaoConsideraDesconto", "Não Considerar Desconto nos Impostos",
                                   "NAO_CONSIDERA_DESCONTO");
    static_cast<QBoxLayout*>(w.component<platform::ui::GroupBox>("GroupBox1")->layout())->insertWidget(1, cbNaoConsideraDesconto);

    // ---- ICMS ST: credited and retained groups
    {
        TabSheet* t = w.component<platform::ui::TabSheet>("TSICMSST");
        QGridLayout* g = grade(t);
        GBAproveitamentoCreditoICMSST = new GroupBox(t, QStringLiteral("GBAproveitamentoCreditoICMSST"),
                                                     QStringLiteral("Aproveitamento de Crédito"));
        auto* ga = new QGridLayout(GBAproveitamentoCreditoICMSST);
        campo(GBAproveitamentoCreditoICMSST, ga, 0, 0, "Base Cálculo", DbEdtBaseCalculoAproveitamentoICMSST,
              "DbEdtBaseCalculoAproveitamentoICMSST", "BASE_CALCULO_ICMS_ST");
        campo(GBAproveitamentoCreditoICMSST, ga, 0, 1, "Valor", DbEdtValorAproveitamentoICMSST,
              "DbEdtValorAproveitamentoICMSST", "VALOR_ICMS_ST");
        g->addWidget(GBAproveitamentoCreditoICMSST, 2, 0, 1, 3);
        GBSemAproveitamentoCreditoICMSST = new GroupBox(t, QStringLiteral("GBSemAproveitamentoCreditoICMSST"),
                                                        QStringLiteral("Sem Aproveitamento de Crédito"));
        auto* gs = new QGridLayout(GBSemAproveitamentoCreditoICMSST);
        campo(GBSemAproveitamentoCreditoICMSST, gs, 0, 0, "Base Cálculo", DbEdtBaseCalculoSAproveitamentoICMSST,
              "DbEdtBaseCalculoSAproveitamentoICMSST", "BASE_CALCULO_ICMS_ST_RETIDO");
        campo(GBSemAproveitamentoCreditoICMSST, gs, 0, 1, "Alíquota", DbEdtAliquotaSAproveitamentoICMSST,
              "DbEdtAliquotaSAproveitamentoICMSST", "ALIQUOTA_ICMS_ST_RETIDO");
        campo(GBSemAproveitamentoCreditoICMSST, gs, 0, 2, "Alíquota Redução", DbEdtAliquotaRedSAproveitamentoICMSST,
              "DbEdtAliquotaRedSAproveitamentoICMSST", "ALIQUOTA_RED_ICMS_ST_RETIDO");
        campo(GBSemAproveitamentoCreditoICMSST, gs, 0, 3, "Valor", DbEdtValorSAproveitamentoICMSST,
              "DbEdtValorSAproveitamentoICMSST", "VALOR_ICMS_ST_RETIDO");
        g->addWidget(GBSemAproveitamentoCreditoICMSST, 3, 0, 1, 4);
        w.component<platform::ui::DBLookupComboBox>("DBLCBFormatoICMSST")->setListSource(m_dsFormatos.get());
        w.component<platform::ui::DBLookupComboBox>("DBLCBFormatoICMSST")->setKeyField(QStringLiteral("CODIGO"));
        w.component<platform::ui::DBLookupComboBox>("DBLCBFormatoICMSST")->setListField(QStringLiteral("DESCRICAO"));
        for (DBEdit* e : {DbEdtBaseCalculoAproveitamentoICMSST, DbEdtValorAproveitamentoICMSST,
                          DbEdtBaseCalculoSAproveitamentoICMSST, DbEdtAliquotaSAproveitamentoICMSST,
                          DbEdtAliquotaRedSAproveitamentoICMSST, DbEdtValorSAproveitamentoICMSST,
                          w.component<platform::ui::DBEdit>("DbEdtAliquotaAproveitamentoICMSST"), w.component<platform::ui::DBEdit>("DbEdtAliquotaRedAproveitamentoICMSST")})
            e->setEnabled(false);
    }
    // ---- IPI
    {
        TabSheet* t = w.component<platform::ui::TabSheet>("TSIPI");
        QGridLayout* g = grade(t);
        DBText13 = textoDb(t, "DBText13", "DESCRICAO_SITUACAO_IPI");
        g->addWidget(DBText13, 2, 0, 1, 3);
        campo(t, g, 3, 0, "Base Cálculo", DBEdit47, "DBEdit47", "BASE_CALCULO_IPI");
        campo(t, g, 3, 1, "Valor Imposto", DBEdit48, "DBEdit48", "VALOR_IPI_NFE");
        w.component<platform::ui::DBCheckBox>("chkLiberadoIPI")->setToolTip(QStringLiteral("Alterar o valor do imposto"));
    }
    // ---- PIS/COFINS
    {
        TabSheet* t = w.component<platform::ui::TabSheet>("TSPISCOFINS");
        QGridLayout* g = grade(t);
        DBText14 = textoDb(t, "DBText14", "DESCRICAO_BASE_CREDITO");
        DBText15 = textoDb(t, "DBText15", "DESCRICAO_TIPO_CREDITO");
        DBText16 = textoDb(t, "DBText16", "DESCRICAO_SITUACAO_PIS_COFINS");
        g->addWidget(DBText14, 4, 0, 1, 2);
        g->addWidget(DBText15, 5, 0, 1, 2);
        g->addWidget(DBText16, 6, 0, 1, 3);
        campo(t, g, 7, 0, "Base PIS", DBEdit52, "DBEdit52", "BASE_CALCULO_PIS");
        campo(t, g, 7, 1, "Base COFINS", Edt_BaseCalculoCofins, "Edt_BaseCalculoCofins", "BASE_CALCULO_COFINS");
        campo(t, g, 7, 3, "Valor PIS", DBEdit56, "DBEdit56", "VALOR_PIS_NFE");
        campo(t, g, 7, 4, "Valor COFINS", DBEdit57, "DBEdit57", "VALOR_COFINS_NFE");
        w.component<platform::ui::DBCheckBox>("chkLiberadoPIS")->setToolTip(QStringLiteral("Alterar o valor do imposto"));
        w.component<platform::ui::DBCheckBox>("chkLiberadoCOFINS")->setToolTip(QStringLiteral("Alterar o valor do imposto"));
    }
    // ---- ISS
    {
        TabSheet* t = w.component<platform::ui::TabSheet>("TSISS");
        QGridLayout* g = grade(t);
        campo(t, g, 1, 0, "Base Cálculo", DBEdit58, "DBEdit58", "BASE_CALCULO_ISS");
        campo(t, g, 1, 1, "Alíquota", DBEdit59, "DBEdit59", "ALIQUOTA_ISS");
        campo(t, g, 1, 2, "Valor Imposto", DBEdit60, "DBEdit60", "VALOR_ISS");
        w.component<platform::ui::DBCheckBox>("chkLiberadoISS")->setToolTip(QStringLiteral("Alterar o valor do imposto"));
    }
    // ---- IVA
    {
        TabSheet* t = w.component<platform::ui::TabSheet>("TSIVA");
        QGridLayout* g = grade(t);
        campo(t, g, 0, 0, "Rubro", DBEditRubro, "DBEditRubro", "CODIGO_SITUACAO_TRIBUTARIA", &B_Rubro, "B_Rubro");
        DBText20 = textoDb(t, "DBText20", "DESCRICAO_SITUACAO_TRIBUTARIA");
        g->addWidget(DBText20, 1, 1, 1, 3);
        campo(t, g, 2, 0, "Alíquota", DBEditAliquotaIVA, "DBEditAliquotaIVA", "ICMS");
        campo(t, g, 2, 1, "Base Cálculo", DBEditBaseIVA, "DBEditBaseIVA", "BASE_CALCULO_ICMS");
        campo(t, g, 2, 2, "Valor Imposto", DBEditImpostoIVA, "DBEditImpostoIVA", "VALOR_ICMS_NFE");
        campo(t, g, 4, 0, "Inciso", DBEditInciso, "DBEditInciso", "IVA_INCISO");
        campo(t, g, 4, 1, "Casilla", DBEditCasilla, "DBEditCasilla", "IVA_CAIXA");
    }
    // ---- DIFAL
    {
        TabSheet* t = w.component<platform::ui::TabSheet>("tbDifal");
        QGridLayout* g = grade(t);
        campo(t, g, 0, 0, "Base Calc. UF Término", edtDifaBaseCalcUFTermino, "edtDifaBaseCalcUFTermino",
              "DIFAL_BASE_ICMS_DESTINO");
        campo(t, g, 0, 1, "Alíquota UF Término", edtDifaAliquotaUFDestino, "edtDifaAliquotaUFDestino",
              "DIFAL_ALIQUOTA_ICMS_DESTINO");
        campo(t, g, 0, 2, "Alíq. Redução UF Término", edtAliquotaReducaoUfDest, "edtAliquotaReducaoUfDest",
              "DIFAL_ALIQUOTA_REDUCAO_DESTINO");
        campo(t, g, 0, 3, "Percentual Partilha", edtDifaPercentualPartilha, "edtDifaPercentualPartilha",
              "DIFAL_PERCENTUAL_PARTILHA");
        campo(t, g, 0, 4, "Alíquota InterEstadual", edtDifaAliquotaInterEstadual, "edtDifaAliquotaInterEstadual",
              "DIFAL_ALIQUOTA_INTERESTADUAL");
        campo(t, g, 2, 0, "Valor ICMS Início", edtDifaValorICMSInicio, "edtDifaValorICMSInicio", "DIFAL_VALOR_ICMS_INICIO");
        campo(t, g, 2, 1, "Valor ICMS Término", edtDifaValorICMSDestino, "edtDifaValorICMSDestino",
              "DIFAL_VALOR_ICMS_DESTINO");
        campo(t, g, 2, 2, "% Combate Pobreza", edtDifaPercentualPobreza, "edtDifaPercentualPobreza",
              "DIFAL_PERCENTUAL_POBREZA");
        campo(t, g, 2, 3, "Valor Combate Pobreza", edtDifaValorCombatePobreza, "edtDifaValorCombatePobreza",
              "DIFAL_VALOR_COMBATE_POBREZA");
        btnCalculoDifal = new Button(t, QStringLiteral("btnCalculoDifal"), QStringLiteral("Calcular"));
        g->addWidget(btnCalculoDifal, 3, 4);
    }
    // ---- Previdência: the contribution box and the types on top, the principal and the
    // additional retention on pages of their own, the total below
    {
        TabSheet* t = w.component<platform::ui::TabSheet>("TSPrevidencia");
        QGridLayout* gt = grade(t);
        pnlPrevClient = new Panel(t, QStringLiteral("pnlPrevClient"));
        QGridLayout* g = new QGridLayout(pnlPrevClient);
        g->setContentsMargins(0, 0, 0, 0);
        chkPossuiContribuicao = caixa(pnlPrevClient, "chkPossuiContribuicao", "Possui Retenção da Contribuição Previdenciária",
                                      "PREV_POSSUI_CONTRIBUICAO");
        g->addWidget(chkPossuiContribuicao, 0, 0, 1, 4);
        campo(pnlPrevClient, g, 1, 0, "Tipo Imposto", edtTipoImposto, "edtTipoImposto", "CODIGO_TIPO_IMPOSTO",
              &btnTipoImposto, "btnTipoImposto");
        txtTipoImposto = textoDb(pnlPrevClient, "txtTipoImposto", "DESCRICAO_TIPO_IMPOSTO");
        g->addWidget(txtTipoImposto, 2, 1, 1, 2);
        campo(pnlPrevClient, g, 1, 3, "Tipo Serviço", edtTipoServico, "edtTipoServico", "CODIGO_TIPO_SERVICO",
              &btnTipoServico, "btnTipoServico");
        txtTipoServico = textoDb(pnlPrevClient, "txtTipoServico", "DESCRICAO_TIPO_SERVICO");
        g->addWidget(txtTipoServico, 2, 4, 1, 2);
        gt->addWidget(pnlPrevClient, 0, 0, 1, 10);

        pgcPrevidencia = new PageControl(t, QStringLiteral("pgcPrevidencia"));
        tbPrincipal = pgcPrevidencia->addPage(QStringLiteral("tbPrincipal"), QStringLiteral("Retenção Principal"));
        tbAdicional = pgcPrevidencia->addPage(QStringLiteral("tbAdicional"), QStringLiteral("Retenção Adicional"));
        gt->addWidget(pgcPrevidencia, 1, 0, 1, 10);
        {
            QGridLayout* gp = new QGridLayout(tbPrincipal);
            campo(tbPrincipal, gp, 0, 0, "Base Retenção", edtPrevBaseCalculo, "edtPrevBaseCalculo", "PREV_BASE_CALCULO");
            campo(tbPrincipal, gp, 0, 1, "Alíquota", edtPrincipalAliq, "edtPrincipalAliq", "PREV_ALIQUOTA");
            campo(tbPrincipal, gp, 0, 2, "Retenção Apurada (+)", edtPrincipalRetApurada, "edtPrincipalRetApurada",
                  "PREV_RETENCAO_PRINCIPAL");
            chkLiberaRetencaoPrincipal = caixa(tbPrincipal, "chkLiberaRetencaoPrincipal", "", "LIBERA_RETENCAO_PRINCIPAL");
            gp->addWidget(chkLiberaRetencaoPrincipal, 2, 2);
            campo(tbPrincipal, gp, 0, 3, "Ret. Subcontratados (-)", edtPrincipalSub, "edtPrincipalSub",
                  "PREV_RETENCAO_SUBCONTRATADO");
            campo(tbPrincipal, gp, 0, 4, "Não Retidos por Processos (-)", edtPrincipalRetido, "edtPrincipalRetido",
                  "PREV_VALOR_PROCESSO_PRINCIPAL");
            lblPrevProcessoPrincipal = new Label(tbPrincipal, QStringLiteral("lblPrevProcessoPrincipal"), QStringLiteral("Detalhes"));
            gp->addWidget(lblPrevProcessoPrincipal, 2, 4);
            campo(tbPrincipal, gp, 0, 5, "TOTAL   = ", edtPrincipalTotal, "edtPrincipalTotal", "PREV_TOTAL_PRINCIPAL");
            gp->setRowStretch(3, 1);
            gp->setColumnStretch(6, 1);
        }
        {
            QGridLayout* ga = new QGridLayout(tbAdicional);
            campo(tbAdicional, ga, 0, 0, "15 anos", edt15Anos, "edt15Anos", "PREV_BASE_15_ANOS");
            campo(tbAdicional, ga, 0, 1, "20 anos", edt20anos, "edt20anos", "PREV_BASE_20_ANOS");
            campo(tbAdicional, ga, 0, 2, "25 anos", edt25Anos, "edt25Anos", "PREV_BASE_25_ANOS");
            campo(tbAdicional, ga, 2, 0, "Alíq. 15 anos", edtAliq15Anos, "edtAliq15Anos", "PREV_ALIQUOTA_15_ANOS");
            campo(tbAdicional, ga, 2, 1, "Alíq. 20 anos", edtAliq20Anos, "edtAliq20Anos", "PREV_ALIQUOTA_20_ANOS");
            campo(tbAdicional, ga, 2, 2, "Alíq. 25 anos", edtAliq25Anos, "edtAliq25Anos", "PREV_ALIQUOTA_25_ANOS");
            campo(tbAdicional, ga, 0, 3, "Retenção Apurada (+)", edtAdicionalApurada, "edtAdicionalApurada",
                  "PREV_RETENCAO_ADICIONAL");
            chkLiberaRetencaoAdicional = caixa(tbAdicional, "chkLiberaRetencaoAdicional", "", "LIBERA_RETENCAO_ADICIONAL");
            ga->addWidget(chkLiberaRetencaoAdicional, 2, 3);
            campo(tbAdicional, ga, 0, 4, "Não Retido por Processo (-)", edtValorProcessoAdicional,
                  "edtValorProcessoAdicional", "PREV_VALOR_PROCESSO_ADICIONAL");
            lblPrevProcessoAdicional = new Label(tbAdicional, QStringLiteral("lblPrevProcessoAdicional"), QStringLiteral("Detalhes"));
            ga->addWidget(lblPrevProcessoAdicional, 2, 4);
            campo(tbAdicional, ga, 0, 5, "TOTAL    =", edtAdicionalTotal, "edtAdicionalTotal", "PREV_TOTAL_ADICIONAL");
            ga->setRowStretch(4, 1);
            ga->setColumnStretch(6, 1);
        }
        pnlTotalPrev = new Panel(t, QStringLiteral("pnlTotalPrev"));
        QGridLayout* gtot = new QGridLayout(pnlTotalPrev);
        gtot->setContentsMargins(0, 0, 0, 0);
        campo(pnlTotalPrev, gtot, 0, 0, "Total Retenção", edtTotalGeralPrevidencia, "edtTotalGeralPrevidencia",
              "PREV_TOTAL_GERAL");
        gtot->setColumnStretch(1, 1);
        gt->addWidget(pnlTotalPrev, 2, 0, 1, 10);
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
