/*
 * Extends the tool bar made by the base window with the consultation buttons and supplies the
 * search and sort steps. Only B_Localiza is connected here; b_detalhe and b_imprime are handed to
 * derived windows through accessors. A title click goes from the column to its grid, to the query
 * behind it and on to OrdenaPeloTitulo5, which reopens that query.
 */
#include "shell/C_Consult_Form5.h"

#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"

#include <QLayout>

struct TF_Consult_Form5::Private {
    platform::ui::SpeedButton* B_Localiza = nullptr;
    platform::ui::SpeedButton* b_detalhe = nullptr;
    platform::ui::SpeedButton* b_imprime = nullptr;
    platform::ui::SpeedButton* b_grafico = nullptr;
};

TF_Consult_Form5::TF_Consult_Form5(QWidget* owner, const QString& name) : TF_Single_Form5(owner, name), d(std::make_unique<Private>())
{
    d->B_Localiza = BotaoBarra(barra(), QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                            QStringLiteral("Localiza um registro"));
    d->b_detalhe = BotaoBarra(barra(), QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                           QStringLiteral("Exibir detalhes do item selecionado"));
    d->b_imprime = BotaoBarra(barra(), QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                           QStringLiteral("Imprimir os dados da consulta"));
    d->b_grafico = BotaoBarra(barra(), QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"),
                           QStringLiteral("Exibir o gráfico da consulta"));
    d->b_grafico->setVisible(false);
    // B_Sair stays the last button of the bar.
    ToolBar1()->layout()->removeWidget(B_Sair());
    ToolBar1()->layout()->addWidget(B_Sair());
    AoClicar(d->B_Localiza, this, [this] { B_LocalizaClick(); });
}

TF_Consult_Form5::~TF_Consult_Form5() = default;
platform::ui::SpeedButton* TF_Consult_Form5::B_Localiza() const { return d->B_Localiza; }
platform::ui::SpeedButton* TF_Consult_Form5::b_detalhe() const { return d->b_detalhe; }
platform::ui::SpeedButton* TF_Consult_Form5::b_imprime() const { return d->b_imprime; }

void TF_Consult_Form5::B_LocalizaClick()
{
    if (QWidget* w = activeControl())
        w->clearFocus();
}

// Does nothing when the grid has no query behind it. The WHERE marker is added only while the
// statement has no ORDER BY marker, in practice on the first sort.
void TF_Consult_Form5::CliqueTitulo(platform::ui::GridColumn& Column)
{
    if (platform::db::Query* q = ConsultaDaGrade(Column.grid()))
        OrdenaPeloTitulo5(*q, Column.fieldName, RegraMarcadorWhere::SemMarcadorOrdem);
}
