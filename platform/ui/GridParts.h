#pragma once
// The pieces behind the data grid of Grid.h, for the grid's own sources only (and the window
// picture, which places hidden grids before drawing them): its table view, the delegate that
// paints cell styles and buttons and makes the cell editors, the band row above the columns,
// the footer below them, and the value rules the model and the grid share.
#include "platform/ui/Grid.h"

#include <QPointer>
#include <QStyledItemDelegate>

namespace platform::ui {

// Width of the "…" button of a button-edit cell.
inline constexpr int buttonWidth = 18;

// A number of any width (the kinds the datasets hold).
bool isNumber(const QVariant& v);

// Places the grids under `root` that changed while hidden, as showing them would: a window
// drawn into a picture without being shown (renderToImage).
void placeHiddenGrids(QWidget* root);

// The table view with the editor commit reachable from the grid.
class GridView : public QTableView {
public:
    explicit GridView(Grid* grid) : QTableView(grid), m_grid(*grid) {}
    void commitEditor(QWidget* editor) { commitData(editor); }
    bool editing() const { return state() == EditingState; }
    // The model column of the next (step 1) or previous (-1) focusable column after `column`
    // in the row, wrapping; `column` itself when no other is focusable.
    int focusableColumn(int column, int step) const;

protected:
    // Tab and Shift+Tab, also from an open cell editor, skip the columns that take no focus.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    // A grid nobody sees places its header, viewport and scroll bars when it is shown,
    // resized or drawn, not at every change of its columns or rows: each placement measures
    // the header's captions, and windows add their columns one by one while hidden.
    void updateGeometries() override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    friend void placeHiddenGrids(QWidget* root);
    void placeNow();

    Grid& m_grid;
    bool m_placementDue = false;
    bool m_placing = false;
};

// Paints cell styles and the buttons of button-edit cells; makes the editors of memo, date
// and lookup columns and moves values between them and the model.
class Grid::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(Grid& grid) : QStyledItemDelegate(&grid), m_grid(grid) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The style paints a selected cell in the highlight colours; colours a hook chose for
    // the selected row (the focused row in white on navy) take their place.
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override;
    static QRect buttonRect(const QRect& cell);
    bool hasButton(const GridColumn& c, int viewRow) const;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    Grid& m_grid;
    mutable QPointer<QWidget> m_editor;   // the open cell editor
};

// The captions of the bands over their columns.
class Grid::BandHeader : public QWidget {
public:
    explicit BandHeader(Grid& grid) : QWidget(&grid), m_grid(grid) { setFixedHeight(22); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Grid& m_grid;
};

// The summaries of the columns, each under its column.
class Grid::Footer : public QWidget {
public:
    explicit Footer(Grid& grid) : QWidget(&grid), m_grid(grid) { setFixedHeight(22); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Grid& m_grid;
};

} // namespace platform::ui
