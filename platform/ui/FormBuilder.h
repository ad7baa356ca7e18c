#pragma once
// A form of controls written as a table: each row names the kind of control, its object name,
// its caption or data field, its width and its place in the layout. FormBuilder creates the
// controls in the order of the table (which is the tab order), binds the data-aware ones to
// the form's data source and puts each into its cell.
//
//     using namespace platform::ui::form;
//     FormBuilder f(pnTopoEsquerdo, grade, m_lista);
//     f.add({
//         //     name               caption / field             width   row col span
//         label ("lbEmpresa",       "Empresa",                          {0, 0}),
//         dbEdit("DBEdit5",         "CODIGO_EMPRESA",            60,    {0, 1}).to(d->DBEdit5),
//         search("b_empresa",                                           {0, 2}).to(d->b_empresa),
//         dbText("DBTextEmpresa",   "RAZAO_SOCIAL_EMPRESA",             {0, 3, 1, 5}),
//     });
//
// A grid layout places each control in its cell; a box layout appends them in order with the
// cell's stretch. A container (panel, group box) gets its own FormBuilder over its own layout.
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <vector>

class QLayout;

namespace platform::db { class DataSource; }

namespace platform::ui {

class Grid;

// Where a control goes: a cell of a grid layout (row, column, spans), or in a box layout the
// next place with that stretch factor.
struct Cell {
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    int stretch = 0;
};
// The next place of a box layout, with its stretch factor.
inline Cell boxed(int stretch = 0)
{
    Cell c;
    c.stretch = stretch;
    return c;
}

// How a container lays out the controls written inside it.
enum class Arrange { Row, Column, Grid, Flow };

// One row of the table with its type erased: what FormBuilder::add runs. An entry that
// creates no control puts a stretch into a box layout (form::spring), or a layout of its own
// into its cell, holding its children (form::cells).
struct FormEntry {
    std::function<QWidget*(QWidget* parent, db::DataSource* source)> create;
    Cell at;
    Qt::Alignment alignment;
    bool placed = true;
    bool isLayout = false;
    Arrange arrange = Arrange::Row;
    int margins = 0;
    std::vector<FormEntry> children;
};
// Lays out `children` inside container with a new layout (margins -1: the style's own) and
// creates them bound to source; FormControl's row/column/grid call it.
void buildInside(QWidget* container, Arrange arrange, int margins, db::DataSource* source,
                 const std::vector<FormEntry>& children);

// One row of the table: a control of type T and what to do to it once created.
template <class T>
class FormControl {
public:
    using Make = std::function<T*(QWidget* parent, db::DataSource* source)>;
    FormControl(Make make, Cell at) : m_make(std::move(make)), m_at(at) {}

    // Keeps the created control in the window's member.
    FormControl& to(T*& slot)
    {
        T** p = &slot;
        return then([p](T& c) { *p = &c; });
    }
    FormControl& width(int w) { return then([w](T& c) { c.setFixedWidth(w); }); }
    FormControl& minimumWidth(int w) { return then([w](T& c) { c.setMinimumWidth(w); }); }
    FormControl& height(int h) { return then([h](T& c) { c.setFixedHeight(h); }); }
    FormControl& hint(const QString& text) { return then([text](T& c) { c.setToolTip(text); }); }
    FormControl& disabled() { return then([](T& c) { c.setEnabled(false); }); }
    FormControl& hidden() { return then([](T& c) { c.setVisible(false); }); }
    // Aligned in its cell (or its place of a box layout) instead of filling it.
    FormControl& aligned(Qt::Alignment a)
    {
        m_alignment = a;
        return *this;
    }
    // Created in its place of the tab order but put into no cell.
    FormControl& unplaced()
    {
        m_placed = false;
        return *this;
    }
    // A data-aware control bound to another source than the form's.
    FormControl& source(db::DataSource* s)
    {
        m_source = s;
        m_ownSource = true;
        return *this;
    }
    // Values a data-aware check box writes (defaults "True"/"False").
    FormControl& values(const QString& checked, const QString& unchecked)
        requires std::is_base_of_v<DBCheckBox, T>
    {
        return then([checked, unchecked](T& c) {
            c.valueChecked = checked;
            c.valueUnchecked = unchecked;
            c.refresh();
        });
    }
    // The controls inside a container, created right after it (so in the tab order), in a row,
    // a column or a grid of its own with those margins (-1: the style's own).
    FormControl& row(std::initializer_list<FormEntry> children, int margins = 0)
    {
        return inside(Arrange::Row, children, margins);
    }
    FormControl& column(std::initializer_list<FormEntry> children, int margins = 0)
    {
        return inside(Arrange::Column, children, margins);
    }
    FormControl& grid(std::initializer_list<FormEntry> children, int margins = 0)
    {
        return inside(Arrange::Grid, children, margins);
    }
    // A row that wraps onto further lines when the container is narrower (FlowLayout.h).
    FormControl& flow(std::initializer_list<FormEntry> children, int margins = 0)
    {
        return inside(Arrange::Flow, children, margins);
    }
    // Anything else the control needs, run once it is created.
    FormControl& then(std::function<void(T&)> step)
    {
        m_steps.push_back([step = std::move(step)](T* c, db::DataSource*) { step(*c); });
        return *this;
    }

    operator FormEntry() const
    {
        FormEntry e;
        e.at = m_at;
        e.alignment = m_alignment;
        e.placed = m_placed;
        e.create = [make = m_make, steps = m_steps, own = m_ownSource, src = m_source](QWidget* parent,
                                                                                        db::DataSource* formSource) {
            db::DataSource* source = own ? src : formSource;
            T* c = make(parent, source);
            for (const auto& s : steps)
                s(c, source);
            return static_cast<QWidget*>(c);
        };
        return e;
    }

private:
    Make m_make;
    Cell m_at;
    Qt::Alignment m_alignment;
    bool m_placed = true;
    bool m_ownSource = false;
    db::DataSource* m_source = nullptr;
    std::vector<std::function<void(T*, db::DataSource*)>> m_steps;

    FormControl& inside(Arrange arrange, std::initializer_list<FormEntry> children, int margins)
    {
        m_steps.push_back([arrange, margins, list = std::vector<FormEntry>(children)](T* c, db::DataSource* source) {
            buildInside(c, arrange, margins, source, list);
        });
        return *this;
    }
};

// The kinds of control of a form (`using namespace platform::ui::form;` where the table is
// written). Names and texts are UTF-8; a width of 0 leaves the control its own width.
namespace form {
FormControl<Label> label(const char* name, const char* caption, Cell at);
FormControl<Edit> edit(const char* name, int width, Cell at, const char* placeholder = "");
FormControl<DBEdit> dbEdit(const char* name, const char* field, int width, Cell at);
FormControl<DBText> dbText(const char* name, const char* field, Cell at);
FormControl<DBDateEdit> dbDate(const char* name, const char* field, Cell at);
FormControl<DBMemo> dbMemo(const char* name, const char* field, Cell at);
FormControl<DBCheckBox> dbCheck(const char* name, const char* caption, const char* field, Cell at);
FormControl<CheckBox> check(const char* name, const char* caption, Cell at);   // unbound
// The search button beside a code edit ("...").
FormControl<SpeedButton> search(const char* name, Cell at);
FormControl<SpeedButton> speedButton(const char* name, const char* caption, Cell at);
FormControl<Button> button(const char* name, const char* caption, Cell at);
FormControl<ComboBox> combo(const char* name, int width, Cell at);
FormControl<Panel> panel(const char* name, Cell at);
// A plain container widget (no frame, no identity of its own).
FormControl<QWidget> container(const char* name, Cell at);
FormControl<GroupBox> groupBox(const char* name, const char* caption, Cell at);
// A column of a data grid: its field, its caption and its width (0: the grid's default).
struct GridColumnSpec {
    const char* field;
    const char* caption;
    int width = 0;
};
// A read-only grid over the form's source (or .source(ds)) with these columns, in order;
// anything else (bands, formats, a detail level) goes into .then. Include platform/ui/Grid.h.
FormControl<Grid> dataGrid(const char* name, std::initializer_list<GridColumnSpec> columns, Cell at);
// A control created elsewhere (a window's own member the table does not make) moved into the
// form's parent and this cell; in the tab order it keeps the place where it was created.
template <class T>
FormControl<T> adopt(T* existing, Cell at)
{
    return FormControl<T>([existing](QWidget* parent, db::DataSource*) {
        existing->setParent(parent);
        return existing;
    }, at);
}
// Any other control made as T(parent, name), and any other data-aware one (a lookup combo,
// a radio group) bound to its field.
template <class T>
FormControl<T> control(const char* name, Cell at)
{
    return FormControl<T>([n = QString::fromUtf8(name)](QWidget* parent, db::DataSource*) { return new T(parent, n); }, at);
}
template <class T>
FormControl<T> bound(const char* name, const char* field, Cell at)
{
    return FormControl<T>(
        [n = QString::fromUtf8(name), f = QString::fromUtf8(field)](QWidget* parent, db::DataSource* source) {
            auto* c = new T(parent, n);
            c->setDataSource(source);
            c->setDataField(f);
            return c;
        },
        at);
}
// A stretch of that factor at this place of a box layout.
FormEntry spring(int stretch = 1);
// A layout of its own in that cell (no widget of its own): its controls belong to the form's
// parent and come in the tab order here. Margins -1: the style's own.
FormEntry cells(Arrange arrange, Cell at, std::initializer_list<FormEntry> children, int margins = 0);
} // namespace form

class FormBuilder {
public:
    // Controls go into parent and its layout (a grid or a box layout); data-aware controls
    // bind to source.
    FormBuilder(QWidget* parent, QLayout* layout, db::DataSource* source = nullptr);

    // Creates the controls of the table in its order. A name already used by another control
    // of the window is refused (std::logic_error naming it): tests and handlers find controls
    // by name, and the second would never be found.
    FormBuilder& add(std::initializer_list<FormEntry> entries);
    FormBuilder& add(const std::vector<FormEntry>& entries);

    QWidget* parent() const { return m_parent; }
    QLayout* layout() const { return m_layout; }
    // Every control created so far, in creation order.
    const std::vector<QWidget*>& created() const { return m_created; }

private:
    QWidget* m_parent;
    QLayout* m_layout;
    db::DataSource* m_source;
    std::vector<QWidget*> m_created;
};

} // namespace platform::ui
