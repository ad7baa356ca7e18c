/*
 * Draws the grid's cells and carries values between the model and the cell editors. createEditor
 * picks an editor by column kind and tags the masked and date line edits with an object name;
 * setEditorData and setModelData later branch on that name or on the widget class, so the three
 * methods must change together. A commit ends in the model's setData, unless a typed date cannot
 * be read, in which case it stops before the model. Painting reads the colours the model returns
 * and lays the button over the finished cell.
 */
#include "platform/ui/GridParts.h"

#include "platform/db/Field.h"
#include "platform/text/EditMask.h"
#include "platform/text/Format.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Firewall.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>

namespace platform::ui {

void Grid::Delegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(p, option, index);
    GridColumn* c = m_grid.m_model->columnAt(index.column());
    if (!c || c->kind != GridColumn::ButtonEdit || !hasButton(*c, index.row()))
        return;
    const QRect r = buttonRect(option.rect);
    QStyleOptionButton b;
    b.rect = r;
    b.text = QStringLiteral("…");
    // A disabled button stays raised and loses only the enabled flag, so it is drawn greyed rather
    // than left out.
    b.state = c->buttonEnabled ? QStyle::State_Enabled | QStyle::State_Raised : QStyle::State_Raised;
    QApplication::style()->drawControl(QStyle::CE_PushButton, &b, p);
}

void Grid::Delegate::initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(o, index);
    if (!(o->state & QStyle::State_Selected))
        return;
    const QVariant bg = index.data(Qt::BackgroundRole);
    const QVariant fg = index.data(Qt::ForegroundRole);
    // Both colour groups are set so that the chosen colours stay when the window loses the focus.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        if (bg.canConvert<QColor>() && bg.value<QColor>().isValid())
            o->palette.setColor(group, QPalette::Highlight, bg.value<QColor>());
        if (fg.canConvert<QColor>() && fg.value<QColor>().isValid())
            o->palette.setColor(group, QPalette::HighlightedText, fg.value<QColor>());
    }
}

QRect Grid::Delegate::buttonRect(const QRect& cell)
{
    // QRect::right() is left + width - 1, hence the + 1: a cell at left 100 and 80 wide has right
    // 179, and its 18-pixel button spans 162 to 179.
    return QRect(cell.right() - buttonWidth + 1, cell.top(), buttonWidth, cell.height());
}

bool Grid::Delegate::hasButton(const GridColumn& c, int viewRow) const
{
    if (!c.showButton)
        return true;
    // With a showButton callback the row must belong to the dataset; group and detail rows map to
    // -1 and get no button.
    const int r = m_grid.m_model->datasetRow(viewRow);
    db::Dataset* ds = m_grid.dataset();
    return ds && r >= 0 && c.showButton(GridRow(*ds, r));
}

// The mask branch stands before the plain date branch, so a date column with its own mask gets the
// mask editor.
QWidget* Grid::Delegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    GridColumn* c = m_grid.m_model->columnAt(index.column());
    QWidget* editor = nullptr;
    if (c && c->kind == GridColumn::Memo) {
        editor = new QPlainTextEdit(parent);
    } else if (c && !c->editMask.isEmpty() && (c->kind == GridColumn::Text || c->kind == GridColumn::Date)) {
        auto* line = new QLineEdit(parent);
        line->setObjectName(QStringLiteral("MaskEditor"));
        line->setInputMask(qtInputMask(c->editMask));
        // The column's own mask travels with the editor, because setModelData parses the shown
        // text by it and not by the converted Qt mask.
        line->setProperty("korvaEditMask", c->editMask);
        editor = line;
    } else if (c && c->kind == GridColumn::Date) {
        auto* line = new QLineEdit(parent);
        line->setObjectName(QStringLiteral("DateEditor"));
        // In a Qt mask 0 permits a digit without requiring one, so the date may be left empty.
        line->setInputMask(QStringLiteral("00/00/0000;_"));
        editor = line;
    } else if (c && c->kind == GridColumn::Lookup) {
        auto* combo = new QComboBox(parent);
        db::Dataset* list = c->lookupSource ? c->lookupSource->dataset() : nullptr;
        // Without an active list dataset holding both fields the combo stays empty. Otherwise each
        // item shows the list field and keeps the key as its data.
        db::Field* key = list && list->active() ? list->findField(c->lookupKeyField) : nullptr;
        db::Field* text = list && list->active() ? list->findField(c->lookupListField) : nullptr;
        if (key && text)
            for (int r = 0; r < list->rowCount(); ++r)
                combo->addItem(db::valueToString(list->valueAt(r, text->index())), list->valueAt(r, key->index()));
        editor = combo;
    } else {
        editor = QStyledItemDelegate::createEditor(parent, option, index);
    }
    if (editor) {
        editor->installEventFilter(&m_grid);
        m_editor = editor;
    }
    return editor;
}

// The named editors are tested before the general QLineEdit branch, which would match them too.
void Grid::Delegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant v = index.data(Qt::EditRole);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
        memo->setPlainText(v.toString());
    else if (editor->objectName() == QLatin1String("MaskEditor"))
        static_cast<QLineEdit*>(editor)->setText(db::valueToString(v));
    else if (editor->objectName() == QLatin1String("DateEditor"))
        static_cast<QLineEdit*>(editor)->setText(
            v.toDateTime().isValid() ? v.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy")) : QString());
    else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // Keys are compared as text, so a key matches even when the two datasets hold it in
        // different types.
        const QString key = db::valueToString(v);
        for (int i = 0; i < combo->count(); ++i)
            if (db::valueToString(combo->itemData(i)) == key)
                combo->setCurrentIndex(i);
    } else if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(v.toString());
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void Grid::Delegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    QVariant v;
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
        v = memo->toPlainText();
    else if (editor->objectName() == QLatin1String("MaskEditor")) {
        const text::EditMask mask(editor->property("korvaEditMask").toString());
        // displayText() keeps the blanks, so character i lines up with mask place i; text() would
        // drop them and shift the rest.
        const QString shown = static_cast<QLineEdit*>(editor)->displayText();
        // Literals, blanks and spaces do not count as input: a mask showing nothing but its
        // separators is stored as empty, or as null in a date column.
        bool filled = false;
        for (int i = 0, place = 0; i < shown.size() && place < mask.places().size(); ++i, ++place)
            if (mask.places()[place].kind != text::EditMask::Kind::Literal && shown[i] != mask.blank()
                && !shown[i].isSpace())
                filled = true;
        const QString value = filled ? mask.strip(shown) : QString();
        GridColumn* c = m_grid.m_model->columnAt(index.column());
        if (c && c->kind == GridColumn::Date) {
            QDate d;
            if (filled && !firewall([&] { d = text::StrToDate(value); }))
                return;   // not a date: shown, the field keeps its value
            v = d.isNull() ? QVariant() : QVariant(QDateTime(d, QTime(0, 0)));
        } else {
            v = value;
        }
    } else if (editor->objectName() == QLatin1String("DateEditor")) {
        const QString t = static_cast<QLineEdit*>(editor)->text();
        QDate d;
        // An untouched date editor still returns its slashes, so a digit, not a non-empty text,
        // tells that something was typed. Without one the date stays null and the field is
        // cleared.
        if (t.contains(QRegularExpression(QStringLiteral("\\d"))) && !firewall([&] { d = text::StrToDate(t); }))
            return;   // not a date: shown, the field keeps its value
        v = d.isNull() ? QVariant() : QVariant(QDateTime(d, QTime(0, 0)));
    } else if (auto* combo = qobject_cast<QComboBox*>(editor))
        v = combo->currentIndex() >= 0 ? combo->itemData(combo->currentIndex()) : QVariant();
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        v = line->text();
    model->setData(index, v, Qt::EditRole);
}

} // namespace platform::ui
