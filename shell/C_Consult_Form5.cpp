#include "shell/C_Consult_Form5.h"

#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"

#include <QLayout>

TF_Consult_Form5::TF_Consult_Form5(QWidget* owner, const QString& name) : TF_Single_Form5(owner, name)
{
    B_Localiza = BotaoBarra(barra(), QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                            QStringLiteral("Localiza um registro"));
    b_detalhe = BotaoBarra(barra(), QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                           QStringLiteral("Exibir detalhes do item selecionado"));
    b_imprime = BotaoBarra(barra(), QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                           QStringLiteral("Imprimir os dados da consulta"));
    b_grafico = BotaoBarra(barra(), QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"),
                           QStringLiteral("Exibir o gráfico da consulta"));
    b_grafico->setVisible(false);
    // B_Sair stays the last button of the bar.
    ToolBar1()->layout()->removeWidget(B_Sair);
    ToolBar1()->layout()->addWidget(B_Sair);
    AoClicar(B_Localiza, this, [this] { B_LocalizaClick(); });
}

TF_Consult_Form5::~TF_Consult_Form5() = default;

void TF_Consult_Form5::B_LocalizaClick()
{
    if (QWidget* w = activeControl())
        w->clearFocus();
}

void TF_Consult_Form5::CliqueTitulo(platform::ui::GridColumn& Column)
{
    if (platform::db::Query* q = ConsultaDaGrade(Column.grid()))
        OrdenaPeloTitulo5(*q, Column.fieldName, RegraMarcadorWhere::SemMarcadorOrdem);
}
