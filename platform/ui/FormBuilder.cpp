/*
 * Turns a table of form entries into live widgets. The factories in the form namespace create
 * nothing themselves: they pack names, captions, fields and sizes into closures, which run later
 * when FormBuilder::add walks the table and hands each one the parent and the data source. add
 * then puts the result into the layout according to that layout's real type, grid, box or other.
 * Containers and nested layouts recurse through further builders, so creation goes depth first in
 * table order.
 */
#include "platform/ui/FormBuilder.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/Grid.h"

#include <QBoxLayout>
#include <QGridLayout>

#include <stdexcept>

namespace platform::ui {

namespace {

QString formUtf8(const char* s) { return QString::fromUtf8(s); }

// The names are converted to QString while the table is being written, so the closure owns its
// text and does not depend on the caller's pointers when add() runs it. T needs a (parent, name)
// constructor plus setDataSource and setDataField.
template <class T>
FormControl<T> formBound(const char* name, const char* field, Cell at)
{
    return FormControl<T>(
        [n = formUtf8(name), f = formUtf8(field)](QWidget* parent, db::DataSource* source) {
            auto* c = new T(parent, n);
            c->setDataSource(source);
            c->setDataField(f);
            return c;
        },
        at);
}

template <class T>
FormControl<T> formCaptioned(const char* name, const char* caption, Cell at)
{
    return FormControl<T>([n = formUtf8(name), t = formUtf8(caption)](QWidget* parent, db::DataSource*) { return new T(parent, n, t); },
                          at);
}

// The width becomes one more step run after the control is made. With 60 the control gets a fixed
// width of 60; with 0 or less no step is added and it keeps its own sizing.
template <class T>
FormControl<T> formSized(FormControl<T> c, int width)
{
    if (width > 0)
        c.width(width);
    return c;
}

} // namespace

namespace form {

FormControl<Label> label(const char* name, const char* caption, Cell at) { return formCaptioned<Label>(name, caption, at); }

FormControl<Edit> edit(const char* name, int width, Cell at, const char* placeholder)
{
    FormControl<Edit> c([n = formUtf8(name), p = formUtf8(placeholder)](QWidget* parent, db::DataSource*) {
        auto* e = new Edit(parent, n);
        if (!p.isEmpty())
            e->setPlaceholderText(p);
        return e;
    },
                        at);
    return formSized(std::move(c), width);
}

FormControl<DBEdit> dbEdit(const char* name, const char* field, int width, Cell at)
{
    return formSized(formBound<DBEdit>(name, field, at), width);
}

FormControl<DBText> dbText(const char* name, const char* field, Cell at) { return formBound<DBText>(name, field, at); }
FormControl<DBDateEdit> dbDate(const char* name, const char* field, Cell at) { return formBound<DBDateEdit>(name, field, at); }
FormControl<DBMemo> dbMemo(const char* name, const char* field, Cell at) { return formBound<DBMemo>(name, field, at); }

FormControl<DBCheckBox> dbCheck(const char* name, const char* caption, const char* field, Cell at)
{
    // Written out instead of using formBound because this constructor also takes the caption.
    return FormControl<DBCheckBox>(
        [n = formUtf8(name), t = formUtf8(caption), f = formUtf8(field)](QWidget* parent, db::DataSource* source) {
            auto* c = new DBCheckBox(parent, n, t);
            c->setDataSource(source);
            c->setDataField(f);
            return c;
        },
        at);
}

FormControl<CheckBox> check(const char* name, const char* caption, Cell at) { return formCaptioned<CheckBox>(name, caption, at); }

FormControl<SpeedButton> search(const char* name, Cell at) { return formCaptioned<SpeedButton>(name, "...", at); }
FormControl<SpeedButton> speedButton(const char* name, const char* caption, Cell at)
{
    return formCaptioned<SpeedButton>(name, caption, at);
}
FormControl<Button> button(const char* name, const char* caption, Cell at) { return formCaptioned<Button>(name, caption, at); }

FormControl<ComboBox> combo(const char* name, int width, Cell at)
{
    return formSized(
        FormControl<ComboBox>([n = formUtf8(name)](QWidget* parent, db::DataSource*) { return new ComboBox(parent, n); }, at),
        width);
}

FormControl<QWidget> container(const char* name, Cell at)
{
    return FormControl<QWidget>(
        [n = formUtf8(name)](QWidget* parent, db::DataSource*) {
            auto* w = new QWidget(parent);
            // QWidget has no constructor taking a name, so it is set here; both lookup by name and
            // the duplicate check in add() depend on it.
            w->setObjectName(n);
            return w;
        },
        at);
}

FormEntry spring(int stretch)
{
    FormEntry e;
    // The null result is the signal add() reads as "put a stretch here"; the factor travels in the
    // cell.
    e.create = [](QWidget*, db::DataSource*) { return static_cast<QWidget*>(nullptr); };
    e.at = boxed(stretch);
    return e;
}

FormEntry cells(Arrange arrange, Cell at, std::initializer_list<FormEntry> children, int margins)
{
    FormEntry e;
    e.at = at;
    // create stays empty for such an entry, and calling an empty std::function throws, so add()
    // has to test isLayout before it calls create.
    e.isLayout = true;
    e.arrange = arrange;
    e.margins = margins;
    e.children = children;
    return e;
}

FormControl<Panel> panel(const char* name, Cell at)
{
    return FormControl<Panel>([n = formUtf8(name)](QWidget* parent, db::DataSource*) { return new Panel(parent, n); }, at);
}

FormControl<GroupBox> groupBox(const char* name, const char* caption, Cell at) { return formCaptioned<GroupBox>(name, caption, at); }

FormControl<Grid> dataGrid(const char* name, std::initializer_list<GridColumnSpec> columns, Cell at)
{
    // The columns are copied into a vector because an initializer_list's array does not outlive
    // the expression that wrote it. The field and caption pointers inside each spec are copied as
    // pointers and converted only when the grid is made, so they must still be valid then, as
    // string literals are.
    return FormControl<Grid>(
        [n = formUtf8(name), cols = std::vector<GridColumnSpec>(columns)](QWidget* parent, db::DataSource* source) {
            auto* g = new Grid(parent, n);
            g->setDataSource(source);
            g->setReadOnly(true);
            for (const GridColumnSpec& c : cols) {
                GridColumn* col = g->addColumn(formUtf8(c.field), formUtf8(c.caption));
                if (c.width > 0)
                    col->width = c.width;
            }
            // Called once after the loop, since the widths are written straight into the column
            // objects.
            g->columnsChanged();
            return g;
        },
        at);
}

} // namespace form

FormBuilder::FormBuilder(QWidget* parent, QLayout* layout, db::DataSource* source)
    : m_parent(parent), m_layout(layout), m_source(source)
{
    if (!parent || !layout)
        throw std::logic_error("FormBuilder: a form needs its parent and its layout");
}

namespace {

// With an owner the layout is installed on that widget; with null it stays free, to be nested into
// another layout by add(). Negative margins leave the style's own, while 0 really sets zero.
QLayout* formNewLayout(Arrange arrange, QWidget* owner, int margins)
{
    QLayout* l = nullptr;
    switch (arrange) {
    case Arrange::Row: l = owner ? new QHBoxLayout(owner) : new QHBoxLayout; break;
    case Arrange::Column: l = owner ? new QVBoxLayout(owner) : new QVBoxLayout; break;
    case Arrange::Grid: l = owner ? new QGridLayout(owner) : new QGridLayout; break;
    case Arrange::Flow: l = new FlowLayout(owner); break;
    }
    if (margins >= 0)
        l->setContentsMargins(margins, margins, margins, margins);
    return l;
}

} // namespace

// The builder is a temporary, so its created() list ends with it: the outer builder records the
// container but not the controls inside it.
void buildInside(QWidget* container, Arrange arrange, int margins, db::DataSource* source,
                 const std::vector<FormEntry>& children)
{
    FormBuilder(container, formNewLayout(arrange, container, margins), source).add(children);
}

FormBuilder& FormBuilder::add(std::initializer_list<FormEntry> entries)
{
    return add(std::vector<FormEntry>(entries));
}

FormBuilder& FormBuilder::add(const std::vector<FormEntry>& entries)
{
    // Names are checked across the whole top-level window, not just under this parent.
    QWidget* janela = m_parent->window();
    auto* grade = qobject_cast<QGridLayout*>(m_layout);
    auto* caixa = qobject_cast<QBoxLayout*>(m_layout);
    for (const FormEntry& e : entries) {
        if (e.isLayout) {
            QLayout* l = formNewLayout(e.arrange, nullptr, e.margins);
            if (grade)
                grade->addLayout(l, e.at.row, e.at.column, e.at.rowSpan, e.at.columnSpan, e.alignment);
            else if (caixa)
                caixa->addLayout(l, e.at.stretch);
            // Same parent and source as the outer builder, only the layout differs. The controls
            // are therefore siblings of the outer ones, and their list is appended here to keep
            // creation order.
            FormBuilder inner(m_parent, l, m_source);
            inner.add(e.children);
            m_created.insert(m_created.end(), inner.created().begin(), inner.created().end());
            continue;
        }
        // This also runs the entry's steps, so a container's children are already built and
        // checked when the container's own name is checked below.
        QWidget* c = e.create(m_parent, m_source);
        if (!c) {
            // Outside a box layout a spring has no effect.
            if (caixa)
                caixa->addStretch(e.at.stretch);
            continue;
        }
        const QString nome = c->objectName();
        if (!nome.isEmpty()) {
            // A lookup by name finds only one of them: refuse a second.
            int mesmoNome = 0;
            for (QObject* o : components(janela))
                mesmoNome += o->objectName() == nome;
            // The new control is already under the window and counts itself, so 1 is normal. A
            // second "b_ok" gives 2: it is deleted and the exception leaves the earlier controls
            // in place. Unnamed controls skip the check.
            if (mesmoNome > 1) {
                delete c;
                throw std::logic_error("FormBuilder: " + janela->objectName().toStdString() + " already has a control named "
                                       + nome.toStdString());
            }
        }
        m_created.push_back(c);
        // An unplaced control still has its parent, its name and its position in created(); it
        // just gets no layout item.
        if (!e.placed)
            continue;
        // A grid reads the position and spans, so {0, 3, 1, 5} fills columns 3 to 7 of row 0; a
        // box reads only the stretch. Any other layout takes the widget in order, with cell and
        // alignment ignored.
        if (grade)
            grade->addWidget(c, e.at.row, e.at.column, e.at.rowSpan, e.at.columnSpan, e.alignment);
        else if (caixa)
            caixa->addWidget(c, e.at.stretch, e.alignment);
        else
            m_layout->addWidget(c);
    }
    return *this;
}

} // namespace platform::ui
