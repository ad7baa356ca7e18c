#pragma once
// Small helpers shared by the payables windows: the business connection they query, the
// "no value" test of a field or parameter, and a widget's vertical layout (made on first use).

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Grid.h"
#include "shell/C_Comum.h"

#include <QColor>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QPair>
#include <QString>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

namespace payables::apoio {

// Background of an editable field and of a locked one (the window's button face).
inline const QColor kBranco{Qt::white};
inline const QColor kCinza{0xF0, 0xF0, 0xF0};

inline platform::db::Connection& conexao() { return platform::db::mainConnection(); }

// Null, invalid or only blanks.
inline bool vazio(const QVariant& v) { return platform::db::isBlank(v); }

inline QVBoxLayout* layoutDe(QWidget* w)
{
    if (auto* l = qobject_cast<QVBoxLayout*>(w->layout())) return l;
    return new QVBoxLayout(w);
}

// Amount columns of a grid (fields named VALOR..., balances, advances, totals) aligned to
// the right, as figures are read.
inline void alinhaValores(platform::ui::Grid* g)
{
    static const QStringList outros = {QStringLiteral("SALDO"), QStringLiteral("ADIANTAMENTO"), QStringLiteral("T_COMPENSADO"),
                                       QStringLiteral("T_RESARCIDO"), QStringLiteral("ABATIMENTO")};
    for (int i = 0; i < g->columnCount(); ++i) {
        platform::ui::GridColumn* c = g->column(i);
        const QString f = c->fieldName.toUpper();
        if (f.startsWith(QLatin1String("VALOR")) || f.contains(QLatin1String("_VALOR")) || outros.contains(f))
            c->alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
}

// The choices of a radio group, each a stored value and the text shown for it.
using ItensGrupo = QList<QPair<const char*, const char*>>;

inline void defineItens(platform::ui::DBRadioGroup* g, const ItensGrupo& itens)
{
    QStringList textos, valores;
    for (const auto& [valor, texto] : itens) {
        valores << QString::fromLatin1(valor);
        textos << QString::fromUtf8(texto);
    }
    g->setItems(textos);
    g->setValues(valores);
}

// A grid's pop-up menu whose items press the tab's buttons: each item (found by its name on
// the window, its key active while the grid has the focus) runs its button's click when the
// button's own enabled flag is set, so a locked button's item does nothing either.
struct ItemGrade {
    const char* nome;
    QString legenda;
    QKeySequence atalho;
    platform::ui::SpeedButton* botao;
};
inline void menuDaGrade(platform::ui::Form* janela, QWidget* grade, const QString& nomeMenu, std::initializer_list<ItemGrade> itens)
{
    QMenu* menu = MenuJanela(janela, nomeMenu);
    for (const ItemGrade& i : itens) {
        platform::ui::MenuItem* m = ItemMenu(janela, menu, QString::fromLatin1(i.nome), i.legenda, i.atalho);
        janela->removeAction(m);
        grade->addAction(m);
        m->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        platform::ui::SpeedButton* b = i.botao;
        QObject::connect(m, &QAction::triggered, grade, [b] {
            if (platform::ui::enabledFlag(b)) emit b->clicked(false);
        });
    }
    grade->setContextMenuPolicy(Qt::ActionsContextMenu);
}

}  // namespace payables::apoio
