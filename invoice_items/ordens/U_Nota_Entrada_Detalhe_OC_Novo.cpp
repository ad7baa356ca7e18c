#include "invoice_items/ordens/U_Nota_Entrada_Detalhe_OC_Novo.h"

#include "platform/db/Field.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Grid.h"

#include <QGridLayout>
#include <QVBoxLayout>

using namespace platform;

TF_Nota_Entrada_Detalhe_OC_Novo::TF_Nota_Entrada_Detalhe_OC_Novo(QWidget* owner, db::Query& item)
    : TF_DetailGrid5(owner, QStringLiteral("F_Nota_Entrada_Detalhe_OC_Novo")), m_item(&item)
{
    using namespace platform::ui;
    setCaption(QStringLiteral("Notas de Entrada vinculadas ao Item da Ordem de Compra"));
    resize(860, 420);
    auto* raiz = static_cast<QBoxLayout*>(Cliente()->layout());
    lbMaterial = new Label(Cliente(), QStringLiteral("lbMaterial"), QString());
    raiz->addWidget(lbMaterial);
    auto* g = new QGridLayout;
    raiz->addLayout(g);
    int n = 0;
    for (const auto& [titulo, campo] : std::initializer_list<std::pair<const char*, const char*>>{
             {"Ordem Compra", "ANO_NUMERO_ORDEM_COMPRA"}, {"Vr. Unitário", "VALOR_UNITARIO"}, {"Impostos", "IMPOSTOS"},
             {"Frete", "FRETE"}, {"Acréscimos", "ACRESCIMO_VALOR"}, {"Descontos", "DESCONTO_VALOR"}, {"Total", "VALOR_TOTAL"},
             {"Qtde. Comprada", "QUANTIDADE"}, {"Qtde. Recebida", "QUANTIDADE_RECEBIDA"}, {"Saldo", "QUANTIDADE_SALDO"}}) {
        g->addWidget(new Label(Cliente(), QString(), QString::fromUtf8(titulo)), n / 5 * 2, n % 5);
        auto* t = new DBText(Cliente(), QStringLiteral("DBText") + QString::fromLatin1(campo));
        t->setDataSource(&m_item);
        t->setDataField(QString::fromLatin1(campo));
        g->addWidget(t, n / 5 * 2 + 1, n % 5);
        ++n;
    }
    Q_Notas.sql().add(QStringLiteral(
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
    view_Notas = new Grid(Cliente(), QStringLiteral("view_Notas"));
    view_Notas->setDataSource(&DS_Notas);
    view_Notas->setReadOnly(true);
    for (const auto& [campo, titulo] : std::initializer_list<std::pair<const char*, const char*>>{
             {"MODELO", "Modelo"}, {"ESPECIE", "Espécie"}, {"SERIE", "Série"}, {"DOCUMENTO", "Documento"},
             {"DATA_EMISSAO", "Emissão"}, {"DATA_ENTRADA", "Entrada"}, {"SITUACAO", "Situação"}, {"REMETENTE", "Remetente"},
             {"RAZAO_SOCIAL", "Razão Social"}, {"QUANTIDADE", "Quantidade"}, {"UNIDADE", "Unidade"},
             {"VALOR_UNITARIO", "Vr. Unitário"}, {"VALOR_TOTAL", "Total"}}) {
        GridColumn* c = view_Notas->addColumn(QString::fromLatin1(campo), QString::fromUtf8(titulo));
        if (QLatin1String(campo) == QLatin1String("QUANTIDADE"))
            c->footer = {GridSummary::Sum, QStringLiteral(",0.0000")};
        if (QLatin1String(campo) == QLatin1String("VALOR_TOTAL"))
            c->footer = {GridSummary::Sum, QStringLiteral(",0.00")};
    }
    view_Notas->setFooterVisible(true);
    view_Notas->columnsChanged();
    raiz->addWidget(view_Notas, 1);
    finishCreate();
}

TF_Nota_Entrada_Detalhe_OC_Novo::~TF_Nota_Entrada_Detalhe_OC_Novo() { runDestroy(); }

void TF_Nota_Entrada_Detalhe_OC_Novo::AbreNotas(const QVariant& ano, const QVariant& numero, const QVariant& material)
{
    Q_Notas.close();
    Q_Notas.paramByName(QStringLiteral("MATERIAL")).setValue(material);
    Q_Notas.paramByName(QStringLiteral("NUMERO")).setValue(numero);
    Q_Notas.paramByName(QStringLiteral("ANO")).setValue(ano);
    Q_Notas.open();
}
