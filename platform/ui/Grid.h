#pragma once
// The data grid over a Dataset or MemTable (through a DataSource).
//
// The model reads cells straight from the dataset's rows (Dataset::valueAt), so data() is
// O(1) per cell; the dataset's cursor follows the grid's current row and the other way
// round. Columns carry their field, caption, width, alignment, visibility, read-only state,
// display format and kind (text, check box, button edit, memo, date, lookup, hyperlink).
// Above the columns an optional band row groups them; below, a footer shows summaries.
//
//     Grid* g = new Grid(this, QStringLiteral("view_ItensEntrada"));
//     g->setDataSource(DS_Item_Entrada);
//     auto* sel = g->addColumn(QStringLiteral("SELECIONADO"), QString(), GridColumn::CheckBox);
//     sel->valueChecked = QStringLiteral("1"); sel->valueUnchecked = QStringLiteral("0");
//     auto* valor = g->addColumn(QStringLiteral("VALOR_TOTAL"), QStringLiteral("Valor Total"));
//     valor->displayFormat = QStringLiteral("###,###,##0.00");
//     valor->footer = {GridSummary::Sum, QStringLiteral("###,###,##0.00")};
//     g->onCustomDrawCell = [](const GridRow& row, const GridColumn&, CellStyle& s) {
//         if (row.text("SITUACAO") != QStringLiteral("AUTORIZADA")) s.font.setStrikeOut(true);
//     };
#include "platform/db/DataSource.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QSet>
#include <QTableView>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;

namespace platform::ui {

class Grid;
class GridModel;

enum class GridSummary { None, Sum, Count, Min, Max, Average };

struct FooterSummary {
    GridSummary kind = GridSummary::None;
    QString format;       // FormatFloat mask; empty: FloatToStr (Count: the number)
};

// Read access to one row of the grid's dataset, for hooks (no cursor move).
class GridRow {
public:
    GridRow(const db::Dataset& ds, int row) : m_ds(ds), m_row(row) {}
    int row() const { return m_row; }                 // the dataset's row number
    QVariant value(const QString& field) const;       // null when the field is absent
    QString text(const QString& field) const;         // the value as text (Brazilian settings)

private:
    const db::Dataset& m_ds;
    int m_row;
};

struct CellStyle {
    QColor background;    // invalid: the grid's own
    QColor text;
    QFont font;
    bool selected = false;   // the row is the current one (hooks may recolour it)
};

class GridColumn {
public:
    enum Kind { Text, CheckBox, ButtonEdit, Memo, Date, Lookup, Hyperlink };

    QString name;                 // the column's own name (cxGrid1DBBandedTableView1Column2)
    QString fieldName;
    QString caption;
    Kind kind = Text;
    // A window's own width is kept; a column left at the default 80 is widened on screen
    // until its caption shows whole (the field keeps 80).
    static constexpr int kDefaultWidth = 80;
    int width = kDefaultWidth;
    // Without a horizontal part (the default) the column aligns by its field: numbers to
    // the right, everything else to the left; shownAlignment() is the one in use.
    Qt::Alignment alignment = Qt::AlignVCenter;
    Qt::Alignment shownAlignment() const;
    bool visible = true;
    bool readOnly = false;
    // false: neither a click, Tab nor Enter makes its cell the current one (a click only
    // moves the row).
    bool focusable = true;
    // false: its title offers no filter menu.
    bool filterable = true;
    QString displayFormat;        // numbers: FormatFloat mask; dates: FormatDateTime format
    // Edit mask of the cell editor, Delphi syntax as DBEdit::setEditMask ("!99/99/0000;1;_");
    // the text written is the mask's value (literals per ";0"/";1"), empty when no place is filled.
    QString editMask;
    FooterSummary footer;
    int band = -1;                // index of its band; -1 without bands

    // Check boxes: the values written; a value equal to neither shows unticked.
    QString valueChecked = QStringLiteral("1");
    QString valueUnchecked = QStringLiteral("0");
    bool immediatePost = true;    // check boxes post their row at once

    // Button edits: the button (or F3 in the cell) runs this on the current row.
    std::function<void(GridColumn&)> onButtonClick;
    QString buttonHint;
    // A disabled button is drawn grey and neither a click nor F3 runs it; its hint stays.
    bool buttonEnabled = true;
    // Which rows show the button (all when unset).
    std::function<bool(const GridRow&)> showButton;
    // Hyperlinks: a click on the cell.
    std::function<void(GridColumn&)> onHyperlinkClick;
    // Lookup: the list dataset's key and shown fields.
    db::DataSource* lookupSource = nullptr;
    QString lookupKeyField;
    QString lookupListField;
    // A picture column: the hook's icon is shown in the cell in place of its text.
    std::function<QIcon(const GridRow&)> onGetCellIcon;
    // Hint of a cell (an empty text: none).
    std::function<QString(const GridRow&)> onGetCellHint;
    // A typed value before it is written: may change it; throwing refuses it.
    std::function<void(GridColumn&, QVariant& value)> onValidate;
    // Texts of a check box cell (cellText, filters): "True" and "False" as the original grid.
    QString displayChecked = QStringLiteral("True");
    QString displayUnchecked = QStringLiteral("False");
    // Footer text hook: may replace the summary's text.
    std::function<void(GridColumn&, const QVariant& value, QString& text)> onGetFooterText;

    Grid* grid() const { return m_grid; }

private:
    friend class Grid;
    friend class GridModel;
    Grid* m_grid = nullptr;
    int m_fieldIndex = -1;
    QHash<QString, QString> m_lookup;   // key text -> list text
    std::optional<QSet<QString>> m_filter;   // shown display texts; unset: no filter
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_sorted = false;
};

struct GridBand {
    QString caption;
    bool visible = true;
    int width = 0;        // 0: the sum of its columns
};

// The Qt model over the dataset, exposed for benchmarks and tests.
class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(Grid& grid);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    GridColumn* columnAt(int modelColumn) const;
    int viewColumn(const GridColumn* column) const;   // -1 when not shown
    int datasetRow(int viewRow) const;   // -1 for a detail row or a group's header row
    int viewRow(int datasetRow) const;   // -1 when not shown
    bool isDetailRow(int viewRow) const;
    bool isGroupRow(int viewRow) const;
    QString groupValue(int viewRow) const;   // the text a group's header row stands for

private:
    friend class Grid;
    void rebuild();                       // rows and columns from the dataset
    QString cellText(const GridColumn& c, const QVariant& v) const;
    Grid& m_grid;
    std::vector<GridColumn*> m_columns;   // shown, in band order
    std::vector<int> m_rows;              // shown dataset rows (-1: a detail row, -2 - g: group g's header);
                                          // empty + m_identity: all
    std::vector<int> m_filtered;          // grouped: every row the filters let through, collapsed or not
    QStringList m_groups;                 // grouped: the groups' texts in their order
    std::vector<int> m_viewOf;            // dataset row -> shown row (-1), when not m_identity
    bool m_identity = true;
    int m_datasetRows = 0;
};

class Grid : public QWidget, public ReadOnlyControl, public ColumnNavigation {
public:
    explicit Grid(QWidget* parent = nullptr, const QString& name = {});
    ~Grid() override;

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return m_source; }
    db::Dataset* dataset() const;

    // ---- columns and bands
    GridColumn* addColumn(const QString& fieldName, const QString& caption = {},
                          GridColumn::Kind kind = GridColumn::Text, const QString& name = {});
    int columnCount() const { return int(m_columns.size()); }
    GridColumn* column(int index) const;
    GridColumn* column(const QString& nameOrField) const;   // by name, else by field
    void removeColumns();
    int addBand(const QString& caption);
    GridBand& band(int index) { return m_bands[size_t(index)]; }
    int bandCount() const { return int(m_bands.size()); }
    // Moves a column into a band at a position among the band's columns (-1: last).
    void moveColumnToBand(GridColumn* column, int band, int position = -1);
    std::vector<GridColumn*> bandColumns(int band) const;
    // Call after changing column or band properties in place.
    void columnsChanged();

    // ---- rows
    int shownRowCount() const;                 // rows the grid shows (filters applied)
    int datasetRow(int shownRow) const;
    // Runs f with the dataset on each shown row, in order; the current row comes back after.
    void forEachShownRow(const std::function<void()>& f);
    QString cellText(int shownRow, GridColumn* column) const;

    // ---- selection
    void setMultiSelect(bool on);
    bool multiSelect() const { return m_multiSelect; }
    std::vector<int> selectedRows() const;     // dataset rows, in order
    std::vector<int> selectedRowsInSelectionOrder() const;   // dataset rows, as the user picked them
    void forEachSelectedRow(const std::function<void()>& f);
    void selectAll();
    void clearSelection();

    // ---- filters and sorting
    // Shows only rows whose display text in that column is among the values.
    void setColumnFilter(GridColumn* column, const QStringList& shownTexts);
    void clearColumnFilter(GridColumn* column);
    void clearFilters();
    QStringList distinctTexts(GridColumn* column) const;
    // The filter menu of a column's title (right click): "(Todos)" and one tick per text.
    QMenu* filterMenu(GridColumn* column, QWidget* parent);
    void sortBy(GridColumn* column, Qt::SortOrder order);
    bool isSortedAscending(GridColumn* column) const;

    // ---- footer
    void setFooterVisible(bool on);
    bool footerVisible() const { return m_footerVisible; }
    QVariant footerValue(GridColumn* column) const;
    QString footerText(GridColumn* column) const;

    // ---- detail level: rows of a detail dataset whose key equals the master row's key.
    // Each master row shows its expander at the row's left ("▸" collapsed, "▾" expanded): a
    // click on it makes the row current and opens or closes it; "+" and "-" open and close the
    // current row. A refused move to the row opens nothing.
    Grid* setDetailLevel(db::DataSource* detail, const QString& masterKeyField, const QString& detailKeyField);
    Grid* detailGrid() const { return m_detailTemplate.get(); }   // its columns are copied per row
    void setExpanded(int datasetRow, bool on);
    bool isExpanded(int datasetRow) const;
    void collapseAll();
    void toggleExpandedAt(int viewRow);   // the expander's click: current row first, then open or close
    std::function<void(int datasetRow)> onExpanded;
    std::function<void(int datasetRow)> onCollapsed;

    // ---- grouping: the rows gather under one header row per text of a field (which need not
    // be a column), groups in ascending order of that text, rows in their own order inside.
    // A group starts collapsed; a click on its header opens or closes it. The footer sums
    // the rows of collapsed groups too.
    void setGroupField(const QString& fieldName, const QString& caption = {});
    QString groupField() const { return m_groupField; }
    QStringList groupValues() const;   // the groups shown, in order
    void setGroupExpanded(const QString& value, bool on);
    bool isGroupExpanded(const QString& value) const { return m_expandedGroups.contains(value); }
    void expandAllGroups();

    // ---- behaviour
    void bestFitColumns();
    void setReadOnly(bool on) override;
    bool isReadOnly() const override { return m_readOnly; }
    // Enter (form rule NextControl) and Tab: the next focusable cell of the row, from the last
    // one the first of the row.
    void nextColumnWrapping() override;
    // The table view. A grid nobody has shown yet gives its view the model when it is first
    // shown or asked for its view: until then its rows follow the dataset in the model alone
    // (no header sections, widths, spans or current cell placed on a view).
    QTableView* view() const;
    GridModel* model() const { return m_model; }
    GridColumn* focusedColumn() const;
    // Puts the current cell in that column of the current row (the window's own choice: the
    // column-exit hook does not run).
    void setFocusedColumn(GridColumn* column);

    // ---- hooks
    std::function<void(const GridRow&, const GridColumn&, CellStyle&)> onCustomDrawCell;
    // The user clicked a column's title. Without a hook the grid sorts by it in memory.
    std::function<void(GridColumn&)> onTitleClick;
    std::function<void()> onDblClick;
    // A mouse button released over the rows or the column titles (also at the end of a
    // column resize by the user).
    std::function<void()> onMouseUp;
    std::function<void(int& key, Qt::KeyboardModifiers)> onKeyDown;
    std::function<void(GridColumn&)> onCheckChanged;   // after a tick was posted
    // Whether the user may make a row current (false keeps the current one).
    std::function<void(const GridRow&, bool& allow)> onCanFocusRecord;
    // The current cell leaves this column for another one (click, Tab, Enter, arrow keys),
    // after a row change the same move made. Throwing (platform::db::abort() for a silent
    // refusal) keeps the current cell in the column left.
    std::function<void(GridColumn& leaving)> onColExit;

    // Captions of the grid that come from the localizer (section [Grid]).
    static QString caption(const QString& key, const QString& fallback);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend class GridModel;
    friend class GridView;
    friend void placeHiddenGrids(QWidget* root);
    class Delegate;
    class BandHeader;
    class Footer;

    void dataChanged(const db::DataChange& c);
    void reloadLookups();
    void syncCurrentFromDataset();
    void currentChangedInView(const QModelIndex& current);
    void columnChangedInView(const QModelIndex& current, const QModelIndex& previous);
    void headerClicked(int section);
    void toggleCheck(const QModelIndex& index);
    void clickButton(GridColumn* column);
    void rebuildRows();
    void recomputeFooter();
    void placeDetails();
    void placeGroups();
    void layoutColumns();
    void attachView() const;
    void showSortIndicator();

    db::DataSource* m_source = nullptr;
    int m_listener = 0;
    std::vector<std::unique_ptr<GridColumn>> m_columns;
    std::vector<GridBand> m_bands;
    QTableView* m_view;
    mutable bool m_viewAttached = false;   // the view has the model (shown or asked for)
    GridModel* m_model;
    BandHeader* m_bandHeader;
    Footer* m_footer;
    Delegate* m_delegate;
    bool m_readOnly = false;
    bool m_multiSelect = false;
    bool m_footerVisible = false;
    bool m_syncing = false;
    bool m_columnByCode = false;           // a column move of the window's own, or a refused one going back
    GridColumn* m_lastColumn = nullptr;    // the column of the current cell, kept while the rows are read again
    std::vector<int> m_sortRows;           // dataset rows in sort order (empty: dataset order)
    GridColumn* m_sortColumn = nullptr;
    std::vector<QVariant> m_footerValues;  // per column
    bool m_footerDirty = true;

    std::unique_ptr<Grid> m_detailTemplate;
    db::DataSource* m_detailSource = nullptr;
    QString m_masterKey;
    QString m_detailKey;
    QSet<int> m_expanded;                  // dataset rows
    bool m_expanderConnected = false;
    std::function<bool(int)> m_rowPredicate;   // detail grids: the rows of their master

    QString m_groupField;
    QString m_groupCaption;
    QSet<QString> m_expandedGroups;        // group texts
};

} // namespace platform::ui
