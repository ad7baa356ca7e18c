/*
 * Puts a search dialog on top of TPesquisaPorColuna and lets it close by itself when the query
 * holds exactly one row. The two Open overloads differ in whether they pass on statement
 * parameters: both set the extra button's visibility by style, then leave the work to abre. That
 * button and depoisDaPesquisa rely on the base's text box, OK button and query.
 */
#include "shell/C_PesquisaGlobal5.h"

#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"
#include "shell/C_Comum.h"

#include <QLayout>
#include <QLineEdit>

namespace ui = platform::ui;

SobDemanda<TF_PesquisaGlobal5> F_PesquisaGlobal5;

struct TF_PesquisaGlobal5::Private {
    platform::ui::SpeedButton* B_Localiza = nullptr;
};

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* owner)
    : TPesquisaPorColuna(owner, QStringLiteral("F_PesquisaGlobal5"), OperadoresPesquisa5()), d(std::make_unique<Private>())
{
    d->B_Localiza = new ui::SpeedButton(B_OK()->parentWidget(), QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"));
    d->B_Localiza->setToolTip(QStringLiteral("Localiza um registro"));
    // Has to start disabled, since textChanged reports changes and says nothing about a box that
    // is empty from the start.
    d->B_Localiza->setEnabled(false);
    B_OK()->parentWidget()->layout()->addWidget(d->B_Localiza);
    AoClicar(d->B_Localiza, this, [this] { B_LocalizaClick(); });
    connect(Word_Search, &QLineEdit::textChanged, this,
            [this](const QString& t) { d->B_Localiza->setEnabled(!t.isEmpty()); });
    finishCreate();
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField_, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField)
{
    d->B_Localiza->setVisible(Style == pgStyle::pgWordSearch);
    return abre(SQL, ResultField_, DefaultField, DefaultOperator, Style, OrderField, true);
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, const ParametrosPesquisa& Parametros, int ResultField_,
                                  int DefaultField, int DefaultOperator, pgStyle Style, const QString& OrderField)
{
    d->B_Localiza->setVisible(Style == pgStyle::pgWordSearch);
    return abre(SQL, ResultField_, DefaultField, DefaultOperator, Style, OrderField, true, Parametros);
}

void TF_PesquisaGlobal5::depoisDaPesquisa()
{
    if (Query().isEmpty())
        return;
    // One step past the first row tells one row from several without a count: with one row eof is
    // true, with two it is false. Both paths go back to the first row, so B_OKClick acts on it.
    Query().first();
    Query().next();
    if (Query().eof()) {
        Query().first();
        B_OKClick();
        return;
    }
    Query().first();
}
