/*
 * Shows one ICMS, one IPI and one PIS/COFINS rule side by side, read only, each picked by an id
 * the caller supplies. The constructor writes the three queries, puts a data source on each and
 * builds a vertical grid per tax from a constant table of rows, so the field names in those tables
 * have to match columns the queries return. ChamaTela keeps the ids and shows the form, and
 * FormShow then binds them and reopens the queries. The same format lookup serves the grids when
 * they are built and the fields when the queries open.
 */
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/VerticalGrid.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <cmath>

// The constructor does not assign this pointer; the destructor only resets it when it refers to
// the form being destroyed.
TF_Nota_Entrada_Detalhe_Item_RegrasImposto* F_Nota_Entrada_Detalhe_Item_RegrasImposto = nullptr;

using namespace platform;

namespace {

// One grid row. campo is a column name of the tax's query in plain ASCII, read as Latin-1; titulo
// carries accents and has to be read as UTF-8.
struct Linha {
    const char* campo;
    const char* titulo;
};

// In this format style nn means minutes, because mm is already taken by the month.
const QString formatoData = QStringLiteral("dd/mm/yyyy hh:nn");
// Thousands separator and two fixed decimals, with at least one integer digit, so 0.5 keeps its
// leading zero.
const QString formatoTaxa = QStringLiteral("#,0.00");

// The rows of each grid, in order; the dates and rates take their formats when shown.
constexpr Linha linhasICMS[] = {
    {"ID_PARAMETRO_IMP_ENT_ICMS", "Código Regra"}, {"SEQUENCIAL_CATEGORIA_ENTRADA", "Código Categoria"},
    {"DESCRICAO_CATEGORIA_ENTRADA", "Categoria"}, {"UF_ORIGEM", "UF Origem"}, {"UF_DESTINO", "UF Destino"},
    {"DESCRICAO_NATUREZA", "Natureza"}, {"DESCRICAO_ENQUADRAMENTO", "Enquadramento"}, {"CODIGO_NCM", "NCM"},
    {"DATA_INICIAL", "Data Inicial"}, {"DATA_FINAL", "Data Final"}, {"CODIGO_NATUREZA_OPERACAO", "CFOP"},
    {"CODIGO_SITUACAO_TRIBUTARIA", "CST"}, {"ALIQUOTA", "Alíquota"}, {"ALIQUOTA_REDUCAO", "Redução"},
    {"PERC_ST_INTERNO", "ST Interna"}, {"PERC_ST_MVA", "ST MVA"}, {"PERC_ST_REDUCAO", "ST Redução"},
    {"ALIQUOTA_DIFERIMENTO", "Alíquota Diferimento"}, {"USUARIO_CRIACAO", "Usuário Criação"},
    {"DATA_CRIACAO", "Data Criação"}, {"USUARIO_ALTERACAO", "Usuário Alteração"}, {"DATA_ALTERACAO", "Data Alteração"},
    {"ALIQUOTA_ORIGEM", "Alíquota Origem"}, {"ALIQUOTA_ICMS_INTERNO", "Alíq. ICMS Interno"},
    {"ALIQUOTA_DIFERENCIAL", "Alíquota Diferencial"}, {"DESCRICAO_DIFAL_FORMA_CALCULO", "Forma Cálculo"},
};
// CGC and RAZAO_SOCIAL come from the supplier join and stay blank for a rule that names no
// supplier.
constexpr Linha linhasIPI[] = {
    {"ID_PARAMETRO_IMP_ENT_IPI", "Código Regra"}, {"SEQUENCIAL_CATEGORIA_ENTRADA", "Código Categoria"},
    {"DESCRICAO_CATEGORIA_ENTRADA", "Categoria"}, {"ID_ENTIDADE", "Fornecedor"}, {"CGC", "CNPJ"},
    {"RAZAO_SOCIAL", "Razão Social"}, {"CODIGO_NCM", "NCM"}, {"DATA_INICIAL", "Data Inicial"},
    {"DATA_FINAL", "Data Final"}, {"CODIGO_SITUACAO_TRIBUTARIA", "CST"}, {"ALIQUOTA", "Alíquota"},
    {"USUARIO_CRIACAO", "Usuário Criação"}, {"DATA_CRIACAO", "Data Criação"},
    {"USUARIO_ALTERACAO", "Usuário Alteração"}, {"DATA_ALTERACAO", "Data Alteração"},
};
constexpr Linha linhasPISCOFINS[] = {
    {"ID_PARAMETRO_IMP_ENT_PISCOFINS", "Código Regra"}, {"SEQUENCIAL_CATEGORIA_ENTRADA", "Código Categoria"},
    {"DESCRICAO_CATEGORIA_ENTRADA", "Categoria"}, {"ID_ENTIDADE", "Fornecedor"}, {"CGC", "CNPJ"},
    {"RAZAO_SOCIAL", "Razão Social"}, {"DESCRICAO_ENQUADRAMENTO", "Enquadramento"}, {"CODIGO_NCM", "NCM"},
    {"DATA_INICIAL", "Data Inicial"}, {"DATA_FINAL", "Data Final"}, {"CODIGO_BASE_CREDITO", "Base de Crédito"},
    {"CODIGO_TIPO_CREDITO", "Tipo de Crédito"}, {"CODIGO_SITUACAO_TRIBUTARIA", "CST"},
    {"ALIQUOTA_PIS", "Alíquota PIS"}, {"ALIQUOTA_COFINS", "Alíquota COFINS"}, {"CREDITO_PRESUMIDO", "Crédito Presumido"},
    {"USUARIO_CRIACAO", "Usuário Criação"}, {"DATA_CRIACAO", "Data Criação"},
    {"USUARIO_ALTERACAO", "Usuário Alteração"}, {"DATA_ALTERACAO", "Data Alteração"},
};

// Names are in upper case because the lookup is case-sensitive. A rate column added to a grid also
// has to be listed here, or it is shown without the two-decimal format.
const QStringList taxasICMS = {"ALIQUOTA", "ALIQUOTA_REDUCAO", "PERC_ST_INTERNO", "PERC_ST_MVA", "PERC_ST_REDUCAO",
                               "ALIQUOTA_DIFERIMENTO", "ALIQUOTA_DIFERENCIAL", "ALIQUOTA_ORIGEM", "ALIQUOTA_ICMS_INTERNO"};
const QStringList taxasIPI = {"ALIQUOTA"};
const QStringList taxasPISCOFINS = {"ALIQUOTA_PIS", "ALIQUOTA_COFINS", "CREDITO_PRESUMIDO"};
// Shared by the three taxes, whose rule tables use the same four names for validity and audit
// dates.
const QStringList datas = {"DATA_INICIAL", "DATA_FINAL", "DATA_CRIACAO", "DATA_ALTERACAO"};

// Picks a display format by column name: dates first, then the rates of the given tax. The result
// is empty for codes and texts, so ALIQUOTA gives the rate format with taxasICMS but nothing with
// taxasPISCOFINS, which does not list it.
QString formatoDe(const QString& campo, const QStringList& taxas)
{
    if (datas.contains(campo))
        return formatoData;
    if (taxas.contains(campo))
        return formatoTaxa;
    return {};
}

} // namespace

// The queries are declared before the data sources because each source takes its query's address
// on construction; members are destroyed in reverse, so the sources go first.
struct TF_Nota_Entrada_Detalhe_Item_RegrasImposto::Private {
    db::Query Q_ICMS, Q_IPI, Q_PISCOFINS;
    db::DataSource DS_ICMS{&Q_ICMS}, DS_IPI{&Q_IPI}, DS_PISCOFINS{&Q_PISCOFINS};
    ui::GroupBox* GroupBoxICMS = nullptr;
    ui::GroupBox* GroupBoxIPI = nullptr;
    ui::GroupBox* GroupBoxPISCOFINS = nullptr;
    ui::VerticalGrid* GridICMS = nullptr;
    ui::VerticalGrid* GridIPI = nullptr;
    ui::VerticalGrid* GridPISCOFINS = nullptr;
    // Written by ChamaTela and read by FormShow; they stay 0 if the form is shown without
    // ChamaTela.
    double vID_ParametroICMS = 0, vID_ParametroIPI = 0, vID_ParametroPISCOFINS = 0;
};

TF_Nota_Entrada_Detalhe_Item_RegrasImposto::TF_Nota_Entrada_Detalhe_Item_RegrasImposto(QWidget* owner)
    : TF_Single_Form5(owner, QStringLiteral("F_Nota_Entrada_Detalhe_Item_RegrasImposto")), d(std::make_unique<Private>())
{
    using namespace platform::ui;
    setCaption(QStringLiteral("Regras de Impostos de Entrada"));
    B_Sair()->setToolTip(QStringLiteral("Fechar a janela"));
    // The aliases have to match the grid's row names. Unknown nature or classification codes
    // decode to NULL and show blank, whereas a DIFAL code other than 'D', null included, shows as
    // 'Base Única (Por Fora)'. The category is an inner join, so a rule without one gives no row;
    // the fiscal classification is a left join because a rule may leave it open.
    d->Q_ICMS.sql().add(QStringLiteral(
        "SELECT /*PRG #1757*/ 0 SELECIONADO, I.*, C.DESCRICAO DESCRICAO_CATEGORIA_ENTRADA, F.CODIGO_NCM,"
        " DECODE(I.NATUREZA_ESTABELECIMENTO, 1, 'Distribuidor', 2, 'Fabricante', 3, 'Operador Logístico',"
        "        4, 'Importador', NULL) DESCRICAO_NATUREZA,"
        " DECODE(I.ENQUADRAMENTO_ESTABELECIMENTO, 1, 'Consumidor', 2, 'Simples Nacional', NULL) DESCRICAO_ENQUADRAMENTO,"
        " DECODE(I.DIFAL_FORMA_CALCULO, 'D', 'Base Dupla (Por Dentro)', 'Base Única (Por Fora)')"
        "   DESCRICAO_DIFAL_FORMA_CALCULO"
        " FROM KORVA_FIS.PARAMETRO_IMP_ENT_ICMS I"
        " JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = I.SEQUENCIAL_CATEGORIA_ENTRADA"
        " LEFT JOIN KORVA_FIS.CLASSIFICACAO_FISCAL F ON F.ID_CLASSIFICACAO_FISCAL = I.ID_CLASSIFICACAO_FISCAL"
        " WHERE I.ID_PARAMETRO_IMP_ENT_ICMS = :id_parametro_imp_ent_icms"));
    // The supplier and the fiscal classification are left joins: a rule that leaves either open
    // still opens, with those rows blank.
    d->Q_IPI.sql().add(QStringLiteral(
        "SELECT /*PRG #1757*/ I.*, C.DESCRICAO DESCRICAO_CATEGORIA_ENTRADA, FO.RAZAO_SOCIAL, FO.CGC, F.CODIGO_NCM"
        " FROM KORVA_FIS.PARAMETRO_IMP_ENT_IPI I"
        " JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = I.SEQUENCIAL_CATEGORIA_ENTRADA"
        " LEFT JOIN KORVA_MAT.FORNECEDOR FO ON FO.ID_ENTIDADE = I.ID_ENTIDADE"
        " LEFT JOIN KORVA_FIS.CLASSIFICACAO_FISCAL F ON F.ID_CLASSIFICACAO_FISCAL = I.ID_CLASSIFICACAO_FISCAL"
        " WHERE I.ID_PARAMETRO_IMP_ENT_IPI = :id_parametro_imp_ent_ipi"));
    // ENQUADRAMENTO_ESTABELECIMENTO is decoded differently from the ICMS query: here 1 is 'Pessoa
    // Jurídica' and 2 'Pessoa Física', there 1 is 'Consumidor' and 2 'Simples Nacional'. The two
    // DECODE lists cannot be shared.
    d->Q_PISCOFINS.sql().add(QStringLiteral(
        "SELECT /*PRG #1757*/ I.*,"
        " DECODE(I.ENQUADRAMENTO_ESTABELECIMENTO, 1, 'Pessoa Jurídica', 2, 'Pessoa Física', 3, 'Consumidor Final',"
        "        NULL) DESCRICAO_ENQUADRAMENTO,"
        " C.DESCRICAO DESCRICAO_CATEGORIA_ENTRADA, FO.RAZAO_SOCIAL, FO.CGC, F.CODIGO_NCM"
        " FROM KORVA_FIS.PARAMETRO_IMP_ENT_PISCOFINS I"
        " JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = I.SEQUENCIAL_CATEGORIA_ENTRADA"
        " LEFT JOIN KORVA_MAT.FORNECEDOR FO ON FO.ID_ENTIDADE = I.ID_ENTIDADE"
        " LEFT JOIN KORVA_FIS.CLASSIFICACAO_FISCAL F ON F.ID_CLASSIFICACAO_FISCAL = I.ID_CLASSIFICACAO_FISCAL"
        " WHERE I.ID_PARAMETRO_IMP_ENT_PISCOFINS = :id_parametro_imp_ent_piscofins"));

    auto* linha = new QHBoxLayout;
    // Relies on the client area already having a QVBoxLayout, which the cast does not check.
    // Adding the row to it hands over ownership of the row.
    static_cast<QVBoxLayout*>(Cliente()->layout())->addLayout(linha);
    // Builds one tax's group and grid and stores both through the reference parameters, so that
    // FormResize can find the groups later. The calls below fix the order from left to right.
    auto grade = [&](const char* nome, const char* titulo, GroupBox*& grupo, VerticalGrid*& g, db::DataSource* ds,
                     const auto& linhas, const QStringList& taxas) {
        grupo = new GroupBox(Cliente(), QString::fromLatin1(nome), QString::fromUtf8(titulo));
        auto* l = new QVBoxLayout(grupo);
        g = new VerticalGrid(grupo, QString::fromLatin1(nome) + QStringLiteral("Grid"));
        for (const Linha& r : linhas)
            g->addRow(QString::fromLatin1(r.campo), QString::fromUtf8(r.titulo),
                      formatoDe(QString::fromLatin1(r.campo), taxas));
        // The grid is attached to its source after its rows exist, and the query is still closed
        // at this point; data arrives with FormShow.
        g->setDataSource(ds);
        g->setReadOnly(true);
        l->addWidget(g);
        linha->addWidget(grupo);
    };
    grade("GroupBoxICMS", " ICMS ", d->GroupBoxICMS, d->GridICMS, &d->DS_ICMS, linhasICMS, taxasICMS);
    grade("GroupBoxIPI", " IPI ", d->GroupBoxIPI, d->GridIPI, &d->DS_IPI, linhasIPI, taxasIPI);
    grade("GroupBoxPISCOFINS", " PIS/COFINS ", d->GroupBoxPISCOFINS, d->GridPISCOFINS, &d->DS_PISCOFINS, linhasPISCOFINS,
          taxasPISCOFINS);
    resize(1000, 600);
    OnShow = [this] { FormShow(); };
    finishCreate();
}

TF_Nota_Entrada_Detalhe_Item_RegrasImposto::~TF_Nota_Entrada_Detalhe_Item_RegrasImposto()
{
    // Runs in the destructor body, while the queries and data sources in d still exist.
    runDestroy();
    // The comparison keeps the destruction of one instance from clearing a pointer to another.
    if (F_Nota_Entrada_Detalhe_Item_RegrasImposto == this)
        F_Nota_Entrada_Detalhe_Item_RegrasImposto = nullptr;
}

db::Query& TF_Nota_Entrada_Detalhe_Item_RegrasImposto::Q_ICMS() { return d->Q_ICMS; }
db::Query& TF_Nota_Entrada_Detalhe_Item_RegrasImposto::Q_IPI() { return d->Q_IPI; }
db::Query& TF_Nota_Entrada_Detalhe_Item_RegrasImposto::Q_PISCOFINS() { return d->Q_PISCOFINS; }
double TF_Nota_Entrada_Detalhe_Item_RegrasImposto::vID_ParametroICMS() const { return d->vID_ParametroICMS; }
double TF_Nota_Entrada_Detalhe_Item_RegrasImposto::vID_ParametroIPI() const { return d->vID_ParametroIPI; }
double TF_Nota_Entrada_Detalhe_Item_RegrasImposto::vID_ParametroPISCOFINS() const { return d->vID_ParametroPISCOFINS; }

void TF_Nota_Entrada_Detalhe_Item_RegrasImposto::ChamaTela(double ID_ParametroICMS, double ID_ParametroIPI,
                                                          double ID_ParametroPISCOFINS)
{
    // The ids have to be stored before showModal, because FormShow reads them while the form is
    // being shown.
    d->vID_ParametroICMS = ID_ParametroICMS;
    d->vID_ParametroIPI = ID_ParametroIPI;
    d->vID_ParametroPISCOFINS = ID_ParametroPISCOFINS;
    showModal();
    closeForm();
}

void TF_Nota_Entrada_Detalhe_Item_RegrasImposto::FormShow()
{
    TF_Single_Form5::FormShow();
    // Closing first lets a second show of the same form bind new ids and read the rules afresh.
    const auto abre = [](db::Query& q, const char* parametro, double id, const QStringList& taxas) {
        q.close();
        q.paramByName(QString::fromLatin1(parametro)).setAsFloat(id);
        q.open();
        // Formats are set after the open, when the result's field names are known. The name is put
        // in upper case for the lookup, while the field itself is fetched by the name as reported.
        for (const QString& campo : q.fieldNames()) {
            const QString formato = formatoDe(campo.toUpper(), taxas);
            if (!formato.isEmpty())
                q.fieldByName(campo).displayFormat = formato;
        }
    };
    abre(d->Q_ICMS, "id_parametro_imp_ent_icms", d->vID_ParametroICMS, taxasICMS);
    abre(d->Q_IPI, "id_parametro_imp_ent_ipi", d->vID_ParametroIPI, taxasIPI);
    abre(d->Q_PISCOFINS, "id_parametro_imp_ent_piscofins", d->vID_ParametroPISCOFINS, taxasPISCOFINS);
}

// The three groups share the width: Trunc((window width - 100) / 3) each.
void TF_Nota_Entrada_Detalhe_Item_RegrasImposto::FormResize()
{
    // A 1000 pixel window gives (1000 - 100) / 3 = 300 for each group. Below 100 the result turns
    // negative, for instance -16 at 50, hence the floor of 0 when it is applied.
    const int largura = int(std::trunc((width() - 100) / 3.0));
    for (QWidget* g : {static_cast<QWidget*>(d->GroupBoxICMS), static_cast<QWidget*>(d->GroupBoxIPI),
                       static_cast<QWidget*>(d->GroupBoxPISCOFINS)})
        g->setFixedWidth(std::max(largura, 0));
}

// Resize events can arrive before the groups exist. The PIS/COFINS group is the last one built, so
// once its pointer is set FormResize can use the three of them.
void TF_Nota_Entrada_Detalhe_Item_RegrasImposto::resizeEvent(QResizeEvent* e)
{
    TF_Single_Form5::resizeEvent(e);
    if (d && d->GroupBoxPISCOFINS)
        FormResize();
}
