/*
 * Converts report layouts to JSON text and back. loadTemplate parses the bytes, checks the format
 * mark and the version, and then lets the static functions of Reader walk the tree; they carry the
 * path of the value being read, so that an error can name its place. saveTemplate builds the tree
 * with levelJson, bandJson, elementJson and fontJson, which leave out many values that equal what
 * the reader fills in for a missing key. A default changed on one side therefore has to change on
 * the other. Both directions share the tables that pair enumeration values with their JSON names.
 */
#include "platform/report/Template.h"

#include <QBuffer>
#include <cmath>
#include <nlohmann/json.hpp>

namespace platform::report {

namespace {

using Json = nlohmann::ordered_json;

// Written by saveTemplate and required letter for letter by loadTemplate, so changing it makes
// every template already stored unreadable.
constexpr const char* kFormat = "korva-report";
// The version saveTemplate writes and also the highest one loadTemplate accepts. Raising it keeps
// version 1 loadable, since the lower bound there is a fixed 1.
constexpr int kVersion = 1;

// One row of a table used in both directions: nameOf goes from value to name, Reader::choice from
// name to value. The names are stored in templates, so respelling one breaks those that already
// use it.
template <typename E>
struct Names {
    E value;
    const char* name;
};

// Label comes first on purpose or not, but its place counts: nameOf falls back to the first row
// for a value that has none. A new enumerator needs a row here before it can be saved or read.
constexpr Names<ElementKind> kKinds[] = {
    {ElementKind::Label, "label"}, {ElementKind::Text, "text"}, {ElementKind::Memo, "memo"},
    {ElementKind::Image, "image"}, {ElementKind::Line, "line"}, {ElementKind::Rect, "rect"},
    {ElementKind::System, "system"},
};
constexpr Names<SystemValue> kSystemValues[] = {
    {SystemValue::PrintDate, "printDate"}, {SystemValue::PrintTime, "printTime"},
    {SystemValue::PrintDateTime, "printDateTime"}, {SystemValue::PageNumber, "pageNumber"},
    {SystemValue::PageCount, "pageCount"}, {SystemValue::PageNumberOfCount, "pageNumberOfCount"},
};
constexpr Names<Align> kAligns[] = {{Align::Left, "left"}, {Align::Center, "center"}, {Align::Right, "right"}};
constexpr Names<ImageFit> kFits[] = {
    {ImageFit::Stretch, "stretch"}, {ImageFit::KeepAspect, "keepAspect"}, {ImageFit::None, "none"}};
constexpr Names<LineDirection> kDirections[] = {
    {LineDirection::Horizontal, "horizontal"}, {LineDirection::Vertical, "vertical"}};
constexpr Names<Orientation> kOrientations[] = {
    {Orientation::Portrait, "portrait"}, {Orientation::Landscape, "landscape"}};
constexpr Names<OnEmpty> kOnEmpty[] = {{OnEmpty::NoPages, "noPages"}, {OnEmpty::PageWithBands, "pageWithBands"}};

// Linear search; the array size is deduced, so tables of different lengths need no count passed
// along. A value without a row gets the first row's name instead of an error.
template <typename E, size_t N>
const char* nameOf(const Names<E> (&table)[N], E value)
{
    for (const auto& n : table)
        if (n.value == value)
            return n.name;
    return table[0].name;
}

// ---------------------------------------------------------------------------------------
// Reading

class Reader {
public:
    // Both placeholders are filled by one arg call, so a "%1" inside text quoted from the template
    // is not replaced a second time. Being noreturn, it lets choice end without a return
    // statement.
    [[noreturn]] static void fail(const std::string& path, const QString& what)
    {
        throw Error(QStringLiteral("Modelo de relatório inválido em %1: %2").arg(QString::fromStdString(path), what));
    }

    // Returns its argument so that check and use fit in one expression. Without the check, find on
    // a list or a number would just report each key as missing, and the value would read as an
    // object full of defaults.
    static const Json& object(const Json& j, const std::string& path)
    {
        if (!j.is_object())
            fail(path, QStringLiteral("era esperado um objeto"));
        return j;
    }

    // Keys of the root get no leading dot: an empty path with "name" gives "name", while "page"
    // with "width" gives "page.width".
    static std::string at(const std::string& path, const char* key)
    {
        return path.empty() ? std::string(key) : path + "." + key;
    }

    // Only a missing key gives the fallback. A key that is present with null, or with a number in
    // quotes, is an error. Whole numbers are accepted and converted to double.
    static double number(const Json& j, const std::string& path, const char* key, double fallback)
    {
        const auto it = j.find(key);
        if (it == j.end())
            return fallback;
        if (!it->is_number() || !std::isfinite(it->get<double>()))
            fail(at(path, key), QStringLiteral("era esperado um número"));
        return it->get<double>();
    }

    static bool boolean(const Json& j, const std::string& path, const char* key, bool fallback)
    {
        const auto it = j.find(key);
        if (it == j.end())
            return fallback;
        if (!it->is_boolean())
            fail(at(path, key), QStringLiteral("era esperado true ou false"));
        return it->get<bool>();
    }

    // The fallback stands in for a missing key only; an empty string in the template is returned
    // as empty.
    static QString text(const Json& j, const std::string& path, const char* key, const QString& fallback = {})
    {
        const auto it = j.find(key);
        if (it == j.end())
            return fallback;
        if (!it->is_string())
            fail(at(path, key), QStringLiteral("era esperado um texto"));
        return QString::fromStdString(it->get<std::string>());
    }

    // Missing and empty both give the fallback. Any other text must be a colour QColor
    // understands, such as "red" or "#ff0000".
    static QColor color(const Json& j, const std::string& path, const char* key, const QColor& fallback)
    {
        const QString name = text(j, path, key);
        if (name.isEmpty())
            return fallback;
        const QColor c = QColor::fromString(name);
        if (!c.isValid())
            fail(at(path, key), QStringLiteral("cor inválida \"%1\"").arg(name));
        return c;
    }

    // Names are compared exactly, so "Left" does not match "left". A value that is no string skips
    // the search and ends in the same error, which shows it as JSON: 3 appears as 3, and a wrong
    // name appears in its quotes.
    template <typename E, size_t N>
    static E choice(const Json& j, const std::string& path, const char* key, const Names<E> (&table)[N], E fallback)
    {
        const auto it = j.find(key);
        if (it == j.end())
            return fallback;
        if (it->is_string())
            for (const auto& n : table)
                if (it->get<std::string>() == n.name)
                    return n.value;
        fail(at(path, key), QStringLiteral("valor desconhecido %1").arg(QString::fromStdString(it->dump())));
    }

    // Starts from a default Font and replaces what the template gives, so a missing "font" object
    // yields that default unchanged.
    static Font font(const Json& j, const std::string& path)
    {
        Font f;
        const auto it = j.find("font");
        if (it == j.end())
            return f;
        const std::string p = at(path, "font");
        object(*it, p);
        f.family = text(*it, p, "family", f.family);
        f.pointSize = number(*it, p, "size", f.pointSize);
        // Checked after the fallback is applied, so it covers both a size from the template and
        // Font's own.
        if (f.pointSize <= 0)
            fail(at(p, "size"), QStringLiteral("o tamanho da fonte deve ser positivo"));
        f.bold = boolean(*it, p, "bold", false);
        f.italic = boolean(*it, p, "italic", false);
        f.underline = boolean(*it, p, "underline", false);
        f.color = color(*it, p, "color", f.color);
        return f;
    }

    // Reads the same keys for every kind of element; the kind decides only the default of wordWrap
    // and whether a field is required. An unknown "direction" is therefore an error even on a
    // Label.
    static Element element(const Json& j, const std::string& path)
    {
        object(j, path);
        Element e;
        // Tested separately because choice would take a missing type for a Label.
        if (!j.contains("type"))
            fail(at(path, "type"), QStringLiteral("tipo de elemento ausente"));
        e.kind = choice(j, path, "type", kKinds, ElementKind::Label);
        e.name = text(j, path, "name");
        e.left = number(j, path, "left", 0);
        e.top = number(j, path, "top", 0);
        e.width = number(j, path, "width", 0);
        // The default height of 5 serves templates that omit the key; elementJson always writes
        // all four measures. Of these, only the height is refused when negative.
        e.height = number(j, path, "height", 5);
        if (e.height < 0)
            fail(at(path, "height"), QStringLiteral("a altura não pode ser negativa"));
        e.text = text(j, path, "text");
        e.pipeline = text(j, path, "pipeline");
        e.field = text(j, path, "field");
        e.displayFormat = text(j, path, "format");
        e.font = font(j, path);
        e.align = choice(j, path, "align", kAligns, Align::Left);
        // The default is true for a Memo and false for the rest, so the kind must have been read
        // before this line. elementJson applies the same rule when it decides whether to write the
        // key.
        e.wordWrap = boolean(j, path, "wordWrap", e.kind == ElementKind::Memo);
        e.stretch = boolean(j, path, "stretch", false);
        e.visible = boolean(j, path, "visible", true);
        e.background = color(j, path, "background", QColor());
        e.frame = boolean(j, path, "frame", false);
        e.penWidth = number(j, path, "penWidth", 0.2);
        e.dashed = boolean(j, path, "dashed", false);
        e.direction = choice(j, path, "direction", kDirections, LineDirection::Horizontal);
        e.fit = choice(j, path, "fit", kFits, ImageFit::Stretch);
        // The key is "value", not "system", which is already the name of the element kind.
        e.system = choice(j, path, "value", kSystemValues, SystemValue::PageNumber);
        e.shiftRelativeTo = text(j, path, "shiftRelativeTo");
        const QString picture = text(j, path, "image");
        if (!picture.isEmpty()) {
            // This decoding skips characters outside the base64 alphabet instead of failing, so it
            // is loadFromData that rejects damaged data. It also recognises the picture format by
            // itself.
            const QByteArray data = QByteArray::fromBase64(picture.toLatin1());
            if (!e.image.loadFromData(data))
                fail(at(path, "image"), QStringLiteral("imagem ilegível"));
        }
        // Only a Text must name a field. A Memo may go without one and then carries fixed text.
        if ((e.kind == ElementKind::Text) && e.field.isEmpty())
            fail(at(path, "field"), QStringLiteral("campo ausente"));
        return e;
    }

    // A missing key leaves the band as the caller constructed it, name included. Elements are
    // appended, so the band passed in should hold none yet.
    static void band(const Json& parent, const std::string& parentPath, const char* key, Band& b)
    {
        const auto it = parent.find(key);
        if (it == parent.end())
            return;
        const std::string path = at(parentPath, key);
        object(*it, path);
        // The name the band already has is the fallback, so a template may leave it out.
        b.name = text(*it, path, "name", b.name);
        b.height = number(*it, path, "height", 0);
        if (b.height < 0)
            fail(at(path, "height"), QStringLiteral("a altura não pode ser negativa"));
        b.visible = boolean(*it, path, "visible", true);
        b.printOnFirstPage = boolean(*it, path, "printOnFirstPage", true);
        b.printOnLastPage = boolean(*it, path, "printOnLastPage", true);
        b.newPage = boolean(*it, path, "newPage", false);
        b.background = color(*it, path, "background", QColor());
        b.borderTop = boolean(*it, path, "borderTop", false);
        b.borderBottom = boolean(*it, path, "borderBottom", false);
        // Elements come last because a band without them returns here, with its other properties
        // already set.
        const auto els = it->find("elements");
        if (els == it->end())
            return;
        if (!els->is_array())
            fail(at(path, "elements"), QStringLiteral("era esperada uma lista"));
        // The index goes into the path, so a fault in the third element of the main detail band is
        // reported under "data.detail.elements[2]".
        for (size_t i = 0; i < els->size(); ++i)
            b.add(element((*els)[i], at(path, "elements") + "[" + std::to_string(i) + "]"));
    }

    // Fills one data level and calls itself for each entry of "subDetails", so levels nest as deep
    // as the template does. Groups and sub-levels keep the order of their lists.
    static void level(const Json& j, const std::string& path, DataLevel& l)
    {
        object(j, path);
        l.pipeline = text(j, path, "pipeline");
        band(j, path, "header", l.header);
        band(j, path, "detail", l.detail);
        band(j, path, "footer", l.footer);
        if (const auto groups = j.find("groups"); groups != j.end()) {
            if (!groups->is_array())
                fail(at(path, "groups"), QStringLiteral("era esperada uma lista"));
            for (size_t i = 0; i < groups->size(); ++i) {
                const std::string gp = at(path, "groups") + "[" + std::to_string(i) + "]";
                // A reference into the parsed tree, not a copy; object returns the very value it
                // was given.
                const Json& gj = object((*groups)[i], gp);
                Group g;
                g.field = text(gj, gp, "field");
                // A group needs a field, whereas the pipeline of a level may stay empty.
                if (g.field.isEmpty())
                    fail(at(gp, "field"), QStringLiteral("campo do grupo ausente"));
                g.startNewPage = boolean(gj, gp, "startNewPage", false);
                g.reprintHeader = boolean(gj, gp, "reprintHeader", false);
                band(gj, gp, "header", g.header);
                band(gj, gp, "footer", g.footer);
                l.groups.push_back(std::move(g));
            }
        }
        if (const auto subs = j.find("subDetails"); subs != j.end()) {
            if (!subs->is_array())
                fail(at(path, "subDetails"), QStringLiteral("era esperada uma lista"));
            for (size_t i = 0; i < subs->size(); ++i) {
                DataLevel sub;
                // The sub-level is read completely before it is moved into the list, so an error
                // inside it leaves no half-read entry there.
                level((*subs)[i], at(path, "subDetails") + "[" + std::to_string(i) + "]", sub);
                l.subDetails.push_back(std::move(sub));
            }
        }
    }
};

// ---------------------------------------------------------------------------------------
// Writing

Json fontJson(const Font& f)
{
    // Family and size are always written. The three style flags appear only when set, because
    // Reader::font takes a missing flag as false.
    Json j;
    j["family"] = f.family.toStdString();
    j["size"] = f.pointSize;
    if (f.bold)
        j["bold"] = true;
    if (f.italic)
        j["italic"] = true;
    if (f.underline)
        j["underline"] = true;
    // Black is left out, so a font read back without a colour gets the default colour of Font.
    if (f.color != QColor(Qt::black))
        j["color"] = f.color.name().toStdString();
    return j;
}

// Kind and measures are always written; most other keys appear only when they differ from the
// default in Reader::element, which keeps the stored text short.
Json elementJson(const Element& e)
{
    Json j;
    j["type"] = nameOf(kKinds, e.kind);
    if (!e.name.isEmpty())
        j["name"] = e.name.toStdString();
    j["left"] = e.left;
    j["top"] = e.top;
    j["width"] = e.width;
    j["height"] = e.height;
    // Writes into j through the captured reference and drops empty strings, since a missing text
    // key reads back as empty.
    auto str = [&](const char* key, const QString& v) {
        if (!v.isEmpty())
            j[key] = v.toStdString();
    };
    // Text is stored for a Label, and for a Memo without a field. When a Memo has a field, the
    // text it holds at the moment is left out.
    if (e.kind == ElementKind::Label || (e.kind == ElementKind::Memo && e.field.isEmpty()))
        str("text", e.text);
    str("pipeline", e.pipeline);
    str("field", e.field);
    str("format", e.displayFormat);
    // Only these four kinds store a font, alignment and word wrap; an Image, a Line or a Rect
    // reads back with the defaults.
    if (e.kind == ElementKind::Label || e.kind == ElementKind::Text || e.kind == ElementKind::Memo
        || e.kind == ElementKind::System) {
        j["font"] = fontJson(e.font);
        if (e.align != Align::Left)
            j["align"] = nameOf(kAligns, e.align);
        // Written only against the kind's default: a Memo with wrapping off gets false, a Label
        // with wrapping on gets true, and a wrapping Memo gets no key.
        if (e.wordWrap != (e.kind == ElementKind::Memo))
            j["wordWrap"] = e.wordWrap;
    }
    if (e.stretch)
        j["stretch"] = true;
    if (!e.visible)
        j["visible"] = false;
    // An invalid colour means no background, which is also what the reader yields for a missing
    // key.
    if (e.background.isValid())
        j["background"] = e.background.name().toStdString();
    if (e.frame)
        j["frame"] = true;
    // The same literal as the fallback in Reader::element, so the exact comparison holds for an
    // untouched default. Change both together.
    if (e.penWidth != 0.2)
        j["penWidth"] = e.penWidth;
    if (e.dashed)
        j["dashed"] = true;
    if (e.kind == ElementKind::Line)
        j["direction"] = nameOf(kDirections, e.direction);
    if (e.kind == ElementKind::Image) {
        j["fit"] = nameOf(kFits, e.fit);
        // A picture is embedded only when no field is set. It is stored as PNG whatever format it
        // was loaded from, and base64 turns each 3 bytes into 4 characters.
        if (!e.image.isNull() && e.field.isEmpty()) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            e.image.save(&buffer, "PNG");
            j["image"] = png.toBase64().toStdString();
        }
    }
    if (e.kind == ElementKind::System)
        j["value"] = nameOf(kSystemValues, e.system);
    str("shiftRelativeTo", e.shiftRelativeTo);
    return j;
}

// Name, height and the element list are always written. Visible and the two print flags default to
// true in the reader and so appear only when false; newPage and the borders are the reverse.
Json bandJson(const Band& b)
{
    Json j;
    j["name"] = b.name.toStdString();
    j["height"] = b.height;
    if (!b.visible)
        j["visible"] = false;
    if (!b.printOnFirstPage)
        j["printOnFirstPage"] = false;
    if (!b.printOnLastPage)
        j["printOnLastPage"] = false;
    if (b.newPage)
        j["newPage"] = true;
    if (b.background.isValid())
        j["background"] = b.background.name().toStdString();
    if (b.borderTop)
        j["borderTop"] = true;
    if (b.borderBottom)
        j["borderBottom"] = true;
    // Starts as an explicit array so that a band without elements gives [] and not null, which the
    // reader would refuse as no list.
    Json els = Json::array();
    for (const auto& e : b.elements())
        els.push_back(elementJson(*e));
    j["elements"] = std::move(els);
    return j;
}

// The counterpart of Reader::level, recursing over subDetails in the same way. The detail band is
// always written, while header and footer are skipped when they report themselves empty.
Json levelJson(const DataLevel& l)
{
    Json j;
    if (!l.pipeline.isEmpty())
        j["pipeline"] = l.pipeline.toStdString();
    if (!l.header.isEmpty())
        j["header"] = bandJson(l.header);
    if (!l.groups.empty()) {
        Json groups = Json::array();
        for (const Group& g : l.groups) {
            Json gj;
            gj["field"] = g.field.toStdString();
            if (g.startNewPage)
                gj["startNewPage"] = true;
            if (g.reprintHeader)
                gj["reprintHeader"] = true;
            // Unlike the bands of the level, both bands of a group are written even when empty.
            gj["header"] = bandJson(g.header);
            gj["footer"] = bandJson(g.footer);
            groups.push_back(std::move(gj));
        }
        j["groups"] = std::move(groups);
    }
    j["detail"] = bandJson(l.detail);
    if (!l.footer.isEmpty())
        j["footer"] = bandJson(l.footer);
    if (!l.subDetails.empty()) {
        Json subs = Json::array();
        for (const DataLevel& sub : l.subDetails)
            subs.push_back(levelJson(sub));
        j["subDetails"] = std::move(subs);
    }
    return j;
}

} // namespace

// Format and version are checked before anything else is interpreted, so a foreign JSON text is
// refused as such and not for some odd key inside it.
Report loadTemplate(const QByteArray& data)
{
    Json root;
    try {
        // The text is passed as a pointer range, so its length comes from the byte array and not
        // from a terminating zero.
        root = Json::parse(data.constData(), data.constData() + data.size());
    } catch (const nlohmann::json::parse_error& e) {
        throw Error(QStringLiteral("Modelo de relatório ilegível (posição %1): não é um texto JSON.").arg(e.byte));
    }
    Reader::object(root, "modelo");
    if (Reader::text(root, "", "format") != QLatin1String(kFormat))
        Reader::fail("format", QStringLiteral("não é um modelo de relatório do sistema"));
    // A missing version becomes 0 and fails the lower bound. With kVersion at 1, version 1 passes
    // and version 2 is refused.
    const double version = Reader::number(root, "", "version", 0);
    if (version < 1 || version > kVersion)
        Reader::fail("version", QStringLiteral("versão %1 não suportada").arg(version));

    Report r;
    r.name = Reader::text(root, "", "name");
    // Without a "page" object the page settings of a new Report stay. With one, each missing size
    // falls back to 210 by 297, and the orientation is stored without swapping the two.
    if (const auto page = root.find("page"); page != root.end()) {
        Reader::object(*page, "page");
        r.page.width = Reader::number(*page, "page", "width", 210);
        r.page.height = Reader::number(*page, "page", "height", 297);
        if (r.page.width <= 0 || r.page.height <= 0)
            Reader::fail("page", QStringLiteral("tamanho de página inválido"));
        r.page.orientation = Reader::choice(*page, "page", "orientation", kOrientations, Orientation::Portrait);
        if (const auto m = page->find("margins"); m != page->end()) {
            Reader::object(*m, "page.margins");
            r.page.marginLeft = Reader::number(*m, "page.margins", "left", 10);
            r.page.marginTop = Reader::number(*m, "page.margins", "top", 10);
            r.page.marginRight = Reader::number(*m, "page.margins", "right", 10);
            r.page.marginBottom = Reader::number(*m, "page.margins", "bottom", 10);
        }
    }
    r.onEmpty = Reader::choice(root, "", "onEmpty", kOnEmpty, OnEmpty::NoPages);
    if (const auto bands = root.find("bands"); bands != root.end()) {
        Reader::object(*bands, "bands");
        Reader::band(*bands, "bands", "title", r.title);
        Reader::band(*bands, "bands", "pageHeader", r.pageHeader);
        Reader::band(*bands, "bands", "columnHeader", r.columnHeader);
        Reader::band(*bands, "bands", "summary", r.summary);
        Reader::band(*bands, "bands", "pageFooter", r.pageFooter);
    }
    if (const auto data = root.find("data"); data != root.end())
        Reader::level(*data, "data", r.data);
    return r;
}

QByteArray saveTemplate(const Report& r)
{
    Json root;
    root["format"] = kFormat;
    root["version"] = kVersion;
    root["name"] = r.name.toStdString();
    Json page;
    page["width"] = r.page.width;
    page["height"] = r.page.height;
    page["orientation"] = nameOf(kOrientations, r.page.orientation);
    // Each inner pair starts with a string, which is how the JSON library decides to build an
    // object here and not a list of lists.
    page["margins"] = Json{{"left", r.page.marginLeft}, {"top", r.page.marginTop},
                           {"right", r.page.marginRight}, {"bottom", r.page.marginBottom}};
    root["page"] = std::move(page);
    root["onEmpty"] = nameOf(kOnEmpty, r.onEmpty);
    Json bands;
    const std::pair<const char*, const Band*> named[] = {
        {"title", &r.title}, {"pageHeader", &r.pageHeader}, {"columnHeader", &r.columnHeader},
        {"summary", &r.summary}, {"pageFooter", &r.pageFooter}};
    for (const auto& [key, band] : named)
        if (!band->isEmpty() || !band->printOnFirstPage || !band->printOnLastPage || band->newPage)
            bands[key] = bandJson(*band);
    root["bands"] = std::move(bands);
    root["data"] = levelJson(r.data);
    // The 2 is the indentation per level. Texts were converted with toStdString, which gives the
    // UTF-8 that dump requires.
    return QByteArray::fromStdString(root.dump(2));
}

} // namespace platform::report
