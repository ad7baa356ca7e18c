/*
 * Shows one purchase-order item above the invoices that brought its material. The upper fields
 * follow the current row of the query handed to the constructor, which stays the caller's, while
 * the list below comes from a query the window owns. The constructor builds the controls and the
 * statement but does not open the list; it stays empty until AbreNotas supplies the order and the
 * material.
 */
#include "invoice_items/ordens/U_Nota_Entrada_Detalhe_OC_Novo.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Grid.h"

#include <QGridLayout>
#include <QVBoxLayout>

using namespace platform;

// The item source only points at the caller's query, which must outlive the window. Q_Notas is
// declared before DS_Notas because the data source takes its address, and so it is also destroyed
// after it.
struct TF_Nota_Entrada_Detalhe_OC_Novo::Private {
    explicit Private(db::Query& item) : item(&item) {}
    db::DataSource item;
    db::Query Q_Notas;
    db::DataSource DS_Notas{&Q_Notas};
    ui::Label* lbMaterial = nullptr;
    ui::Grid* view_Notas = nullptr;
};

TF_Nota_Entrada_Detalhe_OC_Novo::TF_Nota_Entrada_Detalhe_OC_Novo(QWidget* owner, db::Query& item)
    : TF_DetailGrid5(owner, QStringLiteral("F_Nota_Entrada_Detalhe_OC_Novo")), d(std::make_unique<Private>(item))
{
    using namespace platform::ui;
    setCaption(QStringLiteral("Notas de Entrada vinculadas ao Item da Ordem de Compra"));
    resize(860, 420);
    auto* raiz = static_cast<QBoxLayout*>(Cliente()->layout());
    d->lbMaterial = new Label(Cliente(), QStringLiteral("lbMaterial"), QString());
    raiz->addWidget(d->lbMaterial);
    auto* g = new QGridLayout;
    raiz->addLayout(g);
    int n = 0;
    for (const auto& [titulo, campo] : std::initializer_list<std::pair<const char*, const char*>>{
             {"Ordem Compra", "ANO_NUMERO_ORDEM_COMPRA"}, {"Vr. Unitário", "VALOR_UNITARIO"}, {"Impostos", "IMPOSTOS"},
             {"Frete", "FRETE"}, {"Acréscimos", "ACRESCIMO_VALOR"}, {"Descontos", "DESCONTO_VALOR"}, {"Total", "VALOR_TOTAL"},
             {"Qtde. Comprada", "QUANTIDADE"}, {"Qtde. Recebida", "QUANTIDADE_RECEBIDA"}, {"Saldo", "QUANTIDADE_SALDO"}}) {
        // Fields go five to a band, and each band takes two grid rows, caption above value. Total
        // is the seventh field, n = 6, so its caption lands in row 2, column 1 and its value in
        // row 3.
        g->addWidget(new Label(Cliente(), QString(), QString::fromUtf8(titulo)), n / 5 * 2, n % 5);
        auto* t = new DBText(Cliente(), QStringLiteral("DBText") + QString::fromLatin1(campo));
        t->setDataSource(&d->item);
        t->setDataField(QString::fromLatin1(campo));
        g->addWidget(t, n / 5 * 2 + 1, n % 5);
        ++n;
    }
    // The CASE takes the first condition that holds, so an invoice with DATA_BAIXA_DIVERGENCIA set
    // reads FECHADA even when SITUACAO is 'D'. An invoice with two lines of the material gives two
    // rows. The outer joins keep invoices that have no category or supplier record, and a link
    // without a year counts as being of the year asked for.
    d->Q_Notas.sql().add(QStringLiteral(
        "SELECT NVL(N.ID_MODELO_DOCUMENTO_EFD, C.ID_MODELO_DOCUMENTO_EFD) MODELO, N.ESPECIE, N.SERIE, N.NOTA_ENTRADA DOCUMENTO,"
        " N.DATA_EMISSAO, N.DATA_ENTRADA,"
        " CASE WHEN N.DATA_BAIXA_DIVERGENCIA IS NOT NULL THEN 'FECHADA' WHEN N.SITUACAO = 'A' THEN 'ABERTA'"
        "      WHEN N.SITUACAO = 'C' THEN 'CANCELADA' WHEN N.SITUACAO = 'R' THEN 'DENEGADA' WHEN N.SITUACAO = 'D' THEN 'DIVERGÊNCIAS'"
        "      WHEN N.SITUACAO = 'V' THEN 'ADVERTÊNCIAS' ELSE 'FECHADA' END SITUACAO,"
        " N.CODIGO_FORNECEDOR REMETENTE, F.RAZAO_SOCIAL, I.QUANTIDADE_UND QUANTIDADE, I.UNIDADE_ENTRADA UNIDADE,"
        " I.VALOR_UNITARIO_ITEM VALOR_UNITARIO, I.VALOR_TOTAL"
        " FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE E JOIN KORVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = E.SEQUENCIAL_NOTA_ENTRADA"
        " JOIN KORVA_MAT.ITEM_ENTRADA I ON I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND I.CODIGO_MATERIAL = :MATERIAL"
        " LEFT JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA"
        " LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"
        " WHERE E.NUMERO_ORDEM_COMPRA = :NUMERO AND NVL(E.ANO_ORDEM_COMPRA, :ANO) = :ANO ORDER BY N.NOTA_ENTRADA DESC"));
    d->view_Notas = new Grid(Cliente(), QStringLiteral("view_Notas"));
    d->view_Notas->setDataSource(&d->DS_Notas);
    d->view_Notas->setReadOnly(true);
    for (const auto& [campo, titulo] : std::initializer_list<std::pair<const char*, const char*>>{
             {"MODELO", "Modelo"}, {"ESPECIE", "Espécie"}, {"SERIE", "Série"}, {"DOCUMENTO", "Documento"},
             {"DATA_EMISSAO", "Emissão"}, {"DATA_ENTRADA", "Entrada"}, {"SITUACAO", "Situação"}, {"REMETENTE", "Remetente"},
             {"RAZAO_SOCIAL", "Razão Social"}, {"QUANTIDADE", "Quantidade"}, {"UNIDADE", "Unidade"},
             {"VALOR_UNITARIO", "Vr. Unitário"}, {"VALOR_TOTAL", "Total"}}) {
        GridColumn* c = d->view_Notas->addColumn(QString::fromLatin1(campo), QString::fromUtf8(titulo));
        // Quantities are summed to four decimals and totals to two; the unit price has no footer,
        // since a sum of prices means nothing.
        if (QLatin1String(campo) == QLatin1String("QUANTIDADE"))
            c->footer = {GridSummary::Sum, QStringLiteral(",0.0000")};
        if (QLatin1String(campo) == QLatin1String("VALOR_TOTAL"))
            c->footer = {GridSummary::Sum, QStringLiteral(",0.00")};
    }
    d->view_Notas->setFooterVisible(true);
    d->view_Notas->columnsChanged();
    raiz->addWidget(d->view_Notas, 1);
    finishCreate();
}

TF_Nota_Entrada_Detalhe_OC_Novo::~TF_Nota_Entrada_Detalhe_OC_Novo() { runDestroy(); }

db::Query& TF_Nota_Entrada_Detalhe_OC_Novo::Q_Notas() { return d->Q_Notas; }

// The query is closed before its parameters change, so a further call replaces the list. The label
// is read from the item query's current row, not looked up from the material passed in, so that
// query must already stand on the matching row.
void TF_Nota_Entrada_Detalhe_OC_Novo::AbreNotas(const QVariant& ano, const QVariant& numero, const QVariant& material)
{
    d->Q_Notas.close();
    d->Q_Notas.paramByName(QStringLiteral("MATERIAL")).setValue(material);
    d->Q_Notas.paramByName(QStringLiteral("NUMERO")).setValue(numero);
    d->Q_Notas.paramByName(QStringLiteral("ANO")).setValue(ano);
    d->Q_Notas.open();
    d->lbMaterial->setText(d->item.dataset()->fieldByName(QStringLiteral("CODIGO_DESCRICAO_MATERIAL")).asString());
}
