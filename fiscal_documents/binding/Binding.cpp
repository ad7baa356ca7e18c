/*
 * Wraps a pugixml tree in node objects that know their class and create missing parts as they are
 * read. TXMLDocument parses and checks the text, holds the objects and decides the class of each
 * new one; TXMLNode finds children through a forward walk, a cursor or an index, and
 * TXMLNodeCollection keeps the items of one tag. These caches are tied to the host node's child
 * generation, so a change to the children has to be announced through childrenChanged before the
 * next lookup. Objects taken out of the tree are detached but stay allocated until the document is
 * deactivated.
 */
#include "fiscal_documents/binding/Binding.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <unordered_set>

namespace fiscal {

namespace {

constexpr const char* kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

// Accepts the whole name or the part after the first colon: "ds:Signature" matches both
// "ds:Signature" and "Signature". The loop cannot run past qname, since its terminator differs
// from any character of a tag that holds no NUL.
bool nameMatches(const char* qname, std::string_view tag)
{
    size_t i = 0;
    while (i < tag.size() && qname[i] == tag[i])
        ++i;
    if (i == tag.size() && qname[i] == 0)
        return true;
    const char* colon = std::strchr(qname, ':');
    return colon && std::string_view(colon + 1) == tag;
}

bool sameBytes(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// The same rule as nameMatches with the measures already taken. local is 0 without a prefix, else
// the offset after the colon: "ds:Signature" has length 12 and local 3, so its last 9 characters
// are compared with the tag.
bool entryMatches(const char* name, std::uint32_t length, std::uint32_t local, std::string_view tag)
{
    if (length == tag.size() && sameBytes(name, tag.data(), length))
        return true;
    return local && length - local == tag.size() && sameBytes(name + local, tag.data(), tag.size());
}

// Namespaces are equal when they differ at most in the case of ASCII letters; other bytes must be
// identical.
bool sameNamespace(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // Two views of the same interned text end here, without a byte by byte comparison.
    if (a.data() == b.data())
        return true;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = x - 'A' + 'a';
        if (y >= 'A' && y <= 'Z')
            y = y - 'A' + 'a';
        if (x != y)
            return false;
    }
    return true;
}

bool isNamespaceDecl(const char* attrName)
{
    // The sixth character decides: "xmlns" and "xmlns:ds" are declarations, "xmlnsx" is an
    // ordinary attribute.
    return std::strncmp(attrName, "xmlns", 5) == 0 && (attrName[5] == 0 || attrName[5] == ':');
}

bool isWhitespaceText(pugi::xml_node n)
{
    // CDATA is never taken for whitespace, even when it holds only blanks. A text node with an
    // empty value does count as whitespace, because the loop finds nothing against it.
    if (n.type() != pugi::node_pcdata)
        return false;
    for (const char* p = n.value(); *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')
            return false;
    return true;
}

std::string listIndexError(int index)
{
    return "List index out of bounds (" + std::to_string(index) + ")";
}

std::string singleTextError(pugi::xml_node el)
{
    return std::string("Element \"") + el.name() + "\" does not contain a single text node";
}

std::string notFoundError(std::string_view name)
{
    return "Node \"" + std::string(name) + "\" not found";
}

// Namespace of an element: its own declarations first, then those of its ancestors.
// inheritedDefault is the default namespace in scope at its parent.
std::string_view resolveNamespace(TXMLDocument& doc, pugi::xml_node el, std::string_view inheritedDefault)
{
    const char* name = el.name();
    const char* colon = std::strchr(name, ':');
    // Without a prefix only the element's own xmlns can override the inherited default. An
    // xmlns="" therefore takes the element out of the default namespace.
    if (!colon) {
        for (pugi::xml_attribute a = el.first_attribute(); a; a = a.next_attribute())
            if (std::strcmp(a.name(), "xmlns") == 0)
                return doc.intern(a.value());
        return inheritedDefault;
    }
    const std::string_view prefix(name, size_t(colon - name));
    // XML binds this prefix by definition, so documents use it without declaring it.
    if (prefix == "xml")
        return doc.intern(kXmlNamespace);
    // The nearest declaration wins. The walk goes up the parsed tree and not the wrapper objects,
    // and stops at the document node, which is not an element.
    for (pugi::xml_node n = el; n && n.type() == pugi::node_element; n = n.parent()) {
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            const char* an = a.name();
            if (std::strncmp(an, "xmlns:", 6) == 0 && std::string_view(an + 6) == prefix)
                return doc.intern(a.value());
        }
    }
    return {};   // an undeclared prefix: no namespace
}

// The default namespace that the children of el inherit. It ignores el's own prefix: under <a:x
// xmlns="u">, a child without prefix is in "u", whatever namespace "a" stands for.
std::string_view defaultNamespaceFor(TXMLDocument& doc, pugi::xml_node el, std::string_view inheritedDefault)
{
    for (pugi::xml_attribute a = el.first_attribute(); a; a = a.next_attribute())
        if (std::strcmp(a.name(), "xmlns") == 0)
            return doc.intern(a.value());
    return inheritedDefault;
}

// Returns the first attribute, in document order, that matches in full or after its prefix.
// Declarations match only in full, so that a search for "ds" does not find xmlns:ds.
pugi::xml_attribute findAttribute(pugi::xml_node el, std::string_view name)
{
    for (pugi::xml_attribute a = el.first_attribute(); a; a = a.next_attribute()) {
        const char* an = a.name();
        if (std::string_view(an) == name)
            return a;
        if (!isNamespaceDecl(an) && nameMatches(an, name))
            return a;
    }
    return {};
}

// The root element has depth 0 and its children depth 1; createChildElement turns this into
// indentation.
int elementDepth(pugi::xml_node el)
{
    int depth = 0;
    for (pugi::xml_node p = el.parent(); p && p.type() == pugi::node_element; p = p.parent())
        ++depth;
    return depth;
}

// Gathers the pieces that pugixml hands over while it serializes.
struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// Up to 40 characters of text from offset, not past the end of its line.
std::string sourceExcerpt(const std::string& text, size_t offset)
{
    // The offset may point past the text, for example after an unexpected end of input; it is
    // clamped before it is used as an index.
    offset = std::min(offset, text.size());
    while (offset > 0 && offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80)
        --offset;   // not in the middle of a UTF-8 sequence
    std::string out;
    int chars = 0;
    for (size_t i = offset; i < text.size() && chars < 40; ++chars) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || c == '\r')
            break;
        // The lead byte gives the length of the sequence: 0xC3 shifted right by 5 is 6, hence two
        // bytes. A byte that starts no valid sequence is taken alone, and the next line keeps a
        // truncated sequence within the text.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        len = std::min(len, text.size() - i);
        out.append(text, i, len);
        i += len;
    }
    return out;
}

XmlParseError parseError(const std::string& text, size_t offset, std::string reason)
{
    offset = std::min(offset, text.size());
    const int line = 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(offset), '\n'));
    return XmlParseError(std::move(reason), line, sourceExcerpt(text, offset));
}

// A character XML 1.0 allows in a document (production Char): a reference to any other
// (&#0;, &#x1;, a surrogate, &#xFFFE;) is not well-formed.
bool xmlChar(uint64_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// A forbidden character is told apart from a malformed reference because checkText reports them
// with different texts.
enum class Reference { Valid, Malformed, ForbiddenCharacter };

Reference checkReference(std::string_view rest)
{
    // rest starts at '&'
    const auto semi = rest.find(';');
    // Allows 1 to 11 characters between '&' and ';'. This makes room for '#' and ten digits, and
    // keeps a stray '&' from pairing with a distant semicolon.
    if (semi == std::string_view::npos || semi < 2 || semi > 12)
        return Reference::Malformed;
    const std::string_view body = rest.substr(1, semi - 1);
    if (body == "lt" || body == "gt" || body == "amp" || body == "apos" || body == "quot")
        return Reference::Valid;
    if (body[0] != '#' || body.size() < 2)
        return Reference::Malformed;
    // Only a lowercase x marks hexadecimal, as XML demands. In "&#X41;" the X is read as a decimal
    // digit and makes the reference malformed.
    const bool hex = body[1] == 'x';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty())
        return Reference::Malformed;
    uint64_t code = 0;
    for (const char c : digits) {   // at most 10 digits: no overflow
        const unsigned char u = static_cast<unsigned char>(c);
        if (hex ? !std::isxdigit(u) : !(c >= '0' && c <= '9'))
            return Reference::Malformed;
        const int d = c <= '9' ? c - '0' : (std::tolower(u) - 'a' + 10);
        // Example: "&#xE7;" has the digits E and 7, so code goes from 0 to 14 and then to 14 * 16
        // + 7 = 231, which xmlChar allows.
        code = code * (hex ? 16 : 10) + uint64_t(d);
    }
    return xmlChar(code) ? Reference::Valid : Reference::ForbiddenCharacter;
}

// Whether offset lies inside a comment, CDATA section or processing instruction, where
// '&' is plain text.
bool insideVerbatim(std::string_view text, size_t offset)
{
    // Scans from the start of the text, because whether a '<' opens a section depends on what came
    // before. The cost grows with offset, so checkText asks only about references it would
    // otherwise refuse.
    size_t i = 0;
    while (i < offset) {
        const size_t lt = text.find('<', i);
        if (lt == std::string_view::npos || lt >= offset)
            return false;
        std::string_view close;
        size_t open = 0;
        if (text.compare(lt, 4, "<!--") == 0) {
            close = "-->";
            open = 4;
        } else if (text.compare(lt, 9, "<![CDATA[") == 0) {
            close = "]]>";
            open = 9;
        } else if (text.compare(lt, 2, "<?") == 0) {
            close = "?>";
            open = 2;
        } else {
            // Any other '<' is stepped over by one character; tags need no parsing here.
            i = lt + 1;
            continue;
        }
        // The search starts behind the opening mark so that the two cannot overlap: "<!-->" opens
        // a comment and does not close it.
        const size_t end = text.find(close, lt + open);
        // A section that is never closed, or that ends after offset, contains it. In "<!-- & -->"
        // the '&' is at 5 and the closing mark ends at 10, so the answer is true.
        if (end == std::string_view::npos || end + close.size() > offset)
            return true;
        i = end + close.size();
    }
    return false;
}

} // namespace

namespace {

// One pair of the table that portugueseOf scans. A technical text must be spelled there exactly as
// it is thrown or as pugixml describes it, else the message stays in its technical form.
struct TechnicalText {
    const char* technical;   // exact, or the part before a quoted name or a number
    const char* portuguese;
};

// The parser's descriptions (pugixml) and the binding's own texts.
const TechnicalText kPortugueseTexts[] = {
    {"Interface not supported", "o documento ou elemento não é do tipo que o leitor espera"},
    {"Argument out of range", "argumento fora do intervalo"},
    {"Node is no longer part of the document", "o elemento não faz mais parte do documento"},
    {"Attributes belong to elements only", "só elementos têm atributos"},
    {"Only elements have child elements", "só elementos têm elementos filhos"},
    {"DTD is prohibited", "o documento traz uma DTD (<!DOCTYPE>), que nenhum documento fiscal traz"},
    {"Reference to a character XML does not allow", "referência a um caractere que o XML não permite"},
    {"Undefined or malformed entity reference", "referência de entidade (&...;) indefinida ou malformada"},
    {"Only one top level element is allowed", "há mais de um elemento raiz"},
    {"Text is not allowed outside the document element", "há texto fora do elemento raiz"},
    {"No document element found", "nenhum elemento raiz encontrado (o texto está vazio ou não é XML)"},
    {"Could not determine tag type", "marcação que não se reconhece"},
    {"Error parsing document declaration/processing instruction", "erro na declaração do documento ou numa instrução"},
    {"Error parsing comment", "erro num comentário"},
    {"Error parsing CDATA section", "erro numa seção CDATA"},
    {"Error parsing document type declaration", "erro na declaração de tipo do documento"},
    {"Error parsing PCDATA section", "erro num texto"},
    {"Error parsing start element tag", "erro na marca de início de um elemento"},
    {"Error parsing element attribute", "erro num atributo"},
    {"Error parsing end element tag", "erro na marca de fim de um elemento"},
    {"Start-end tags mismatch", "a marca de fim não fecha o elemento aberto"},
    {"Could not allocate memory", "memória insuficiente"},
    {"Internal error occurred", "erro interno do leitor"},
};

// The first letter in capitals: ASCII, or a Latin-1 letter written in two UTF-8 bytes ("í").
std::string firstUpper(std::string text)
{
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = char(text[0] - 'a' + 'A');
    else if (text.size() > 1 && static_cast<unsigned char>(text[0]) == 0xC3) {
        // In UTF-8 the small letters from "à" to "þ" are 0xC3 followed by 0xA0 to 0xBE, and their
        // capitals lie 0x20 lower: "í" goes from 0xAD to 0x8D. 0xB7 is the division sign, which
        // has no capital.
        const auto second = static_cast<unsigned char>(text[1]);
        if (second >= 0xA0 && second <= 0xBE && second != 0xB7)
            text[1] = char(second - 0x20);
    }
    return text;
}

// "<portuguese> (<technical>)" with a capital, or the text alone when it has no Portuguese.
std::string messageOf(const std::string& technical)
{
    // portugueseOf returns its argument unchanged when it knows no translation, so equality is the
    // sign to leave the text without parentheses.
    const std::string pt = portugueseOf(technical);
    return pt == technical ? technical : firstUpper(pt) + " (" + technical + ")";
}

// The part between the first pair of double quotes, or the empty text.
std::string quotedPart(const std::string& text)
{
    const size_t a = text.find('"');
    // When no quote was found, b takes npos from a, so that the single test on b covers both a
    // missing first and a missing second quote.
    const size_t b = a == std::string::npos ? a : text.find('"', a + 1);
    return b == std::string::npos ? std::string() : text.substr(a + 1, b - a - 1);
}

} // namespace

// Tries the whole text against the table first, then the three patterns that carry a name or an
// index, and otherwise returns the text as it came. messageOf relies on that last case.
std::string portugueseOf(const std::string& technical)
{
    for (const TechnicalText& t : kPortugueseTexts)
        if (technical == t.technical)
            return t.portuguese;
    const auto endsWith = [&](std::string_view tail) {
        return technical.size() >= tail.size() && technical.compare(technical.size() - tail.size(), tail.size(), tail) == 0;
    };
    if (technical.rfind("Element \"", 0) == 0 && endsWith("\" does not contain a single text node"))
        return "o elemento \"" + quotedPart(technical) + "\" não contém um único texto";
    if (technical.rfind("Node \"", 0) == 0 && endsWith("\" not found"))
        return "o elemento \"" + quotedPart(technical) + "\" não foi encontrado";
    // The text cut off ends before the parenthesis, so "List index out of bounds (7)" becomes
    // "índice fora da lista (7)".
    if (technical.rfind("List index out of bounds (", 0) == 0)
        return "índice fora da lista " + technical.substr(std::strlen("List index out of bounds "));
    return technical;
}

// what() gives the message for people, while m_technical keeps the bare text for code that has to
// tell errors apart.
XmlError::XmlError(const std::string& technical)
    : std::runtime_error(messageOf(technical))
    , m_technical(technical)
{
}

// For callers that have composed the whole message themselves; nothing is translated or added
// here.
XmlError::XmlError(const std::string& message, std::string technical)
    : std::runtime_error(message)
    , m_technical(std::move(technical))
{
}

// Composes the refusal of a root from what was found and names the first thing that is wrong: no
// namespace, another namespace, or the right namespace with another element. A null root is
// reported as <> without namespace. It throws in each case and does not return.
void throwRootNotSupported(TXMLNode* root, const char* tag, std::string_view ns, const char* document)
{
    std::string found = root ? root->NodeName() : std::string();
    const std::string_view foundNs = root ? root->NamespaceURI() : std::string_view();
    std::string message = std::string("O documento não é um ") + tag + " de " + document + ": a raiz é <" + found + ">";
    if (foundNs.empty())
        message += " sem namespace (esperado \"" + std::string(ns) + "\")";
    else if (foundNs != ns)
        message += " no namespace \"" + std::string(foundNs) + "\" (esperado \"" + std::string(ns) + "\")";
    else
        message += std::string(" (esperada <") + tag + ">)";
    throw XmlError(message + " (Interface not supported)", "Interface not supported");
}

// The base is initialised before the members, so it must copy reason: moving it there would leave
// m_reason empty. m_source is likewise taken only after the message has used source.
XmlParseError::XmlParseError(std::string reason, int line, std::string source)
    : XmlError("Documento XML inválido: " + portugueseOf(reason) + " (" + reason + ")\nLinha: " + std::to_string(line) + "\n"
                   + source,
               reason)
    , m_reason(std::move(reason))
    , m_line(line)
    , m_source(std::move(source))
{
}

// ---------------------------------------------------------------------------------------
// TXMLNode

TXMLNode::TXMLNode(const ClassInfo* cls, TXMLDocument& doc, pugi::xml_node node, TXMLNode* parent)
    : m_cls(cls)
    , m_doc(&doc)
    , m_node(node)
    , m_attached(bool(node))
    , m_parent(parent)
    , m_index(doc.arena())
{
    // The default namespace comes from the parent's object, not from a walk up the tree, so the
    // parent has to be wrapped before its children.
    const std::string_view inherited = parent ? parent->m_defaultNs : std::string_view();
    m_defaultNs = inherited;
    if (node.type() == pugi::node_element) {
        // Without attributes there can be no declaration, and the inherited default stands without
        // a search.
        if (node.first_attribute())
            m_defaultNs = defaultNamespaceFor(doc, node, inherited);
        // An element without prefix is in the default namespace just computed. Reusing that view
        // gives m_ns and m_defaultNs the same address, which scanNext compares.
        m_ns = std::strchr(node.name(), ':') ? resolveNamespace(doc, node, inherited) : m_defaultNs;
    }
}

TXMLNode::~TXMLNode() = default;

void TXMLNode::detachedError()
{
    throw XmlError("Node is no longer part of the document");
}

// Document type, document and empty nodes fall under Other, so a detached object reports Other as
// well.
NodeType TXMLNode::GetNodeType() const
{
    switch (m_node.type()) {
    case pugi::node_element: return NodeType::Element;
    case pugi::node_pcdata: return NodeType::Text;
    case pugi::node_cdata: return NodeType::CData;
    case pugi::node_comment: return NodeType::Comment;
    case pugi::node_pi: return NodeType::ProcessingInstruction;
    case pugi::node_declaration: return NodeType::Declaration;
    default: return NodeType::Other;
    }
}

// Text, CDATA and comments have no name in pugixml and get the fixed DOM names; an element keeps
// its prefix.
std::string TXMLNode::NodeName() const
{
    switch (m_node.type()) {
    case pugi::node_pcdata: return "#text";
    case pugi::node_cdata: return "#cdata-section";
    case pugi::node_comment: return "#comment";
    default: return m_node.name();
    }
}

std::string TXMLNode::LocalName() const
{
    const std::string q = NodeName();
    const auto colon = q.find(':');
    return colon == std::string::npos ? q : q.substr(colon + 1);
}

std::string TXMLNode::Prefix() const
{
    if (m_node.type() != pugi::node_element)
        return {};
    const char* name = m_node.name();
    const char* colon = std::strchr(name, ':');
    return colon ? std::string(name, size_t(colon - name)) : std::string();
}

// Reading can change the document: an element without children gets an empty text node, after
// which IsTextElement is true for it. A node that is not an element returns its own value.
std::string TXMLNode::Text()
{
    requireAttached();
    if (m_node.type() != pugi::node_element)
        return m_node.value();
    pugi::xml_node first = m_node.first_child();
    if (!first) {
        m_node.append_child(pugi::node_pcdata);
        childrenChanged();
        m_doc->markModified();
        return {};
    }
    // Exactly one text or CDATA child is accepted. Child elements, or a text split by a comment,
    // end in the error below instead of a partial value.
    if (first == m_node.last_child() && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata))
        return first.value();
    throw XmlError(singleTextError(m_node));
}

// Writes to the only text or CDATA child, creating a text node when the element is empty, so CDATA
// stays CDATA. An element with other content throws before anything is changed. On a node that is
// not an element the value itself is replaced.
void TXMLNode::SetText(std::string_view value)
{
    requireAttached();
    pugi::xml_node target = m_node;
    if (m_node.type() == pugi::node_element) {
        pugi::xml_node first = m_node.first_child();
        if (!first) {
            target = m_node.append_child(pugi::node_pcdata);
            childrenChanged();
        } else if (first == m_node.last_child() && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata)) {
            target = first;
        } else {
            throw XmlError(singleTextError(m_node));
        }
    }
    target.set_value(value.data(), value.size());
    m_doc->markModified();
}

std::string TXMLNode::NodeValue()
{
    return Text();
}

// Asks the question without the side effect of Text(): an empty element gives false and gains no
// text node.
bool TXMLNode::IsTextElement() const
{
    if (m_node.type() != pugi::node_element)
        return false;
    pugi::xml_node first = m_node.first_child();
    return first && first == m_node.last_child()
        && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata);
}

bool TXMLNode::HasChildNodes() const
{
    return m_node && bool(m_node.first_child());
}

// Siblings include text and comments, so in an indented document the neighbour of an element is
// often a whitespace node.
TXMLNode* TXMLNode::NextSibling()
{
    requireAttached();
    pugi::xml_node s = m_node.next_sibling();
    return s ? m_doc->nodeFor(s, m_parent) : nullptr;
}

TXMLNode* TXMLNode::PreviousSibling()
{
    requireAttached();
    pugi::xml_node s = m_node.previous_sibling();
    return s ? m_doc->nodeFor(s, m_parent) : nullptr;
}

// A missing attribute is created empty when nodeAutoCreate is set, which marks the document
// modified, and raises an error otherwise. HasAttribute asks without either effect. Nodes other
// than elements give an empty text.
std::string TXMLNode::GetAttribute(std::string_view name)
{
    requireAttached();
    if (m_node.type() != pugi::node_element)
        return {};
    if (pugi::xml_attribute a = findAttribute(m_node, name))
        return a.value();
    if (!m_doc->Options().nodeAutoCreate)
        throw XmlError(notFoundError(name));
    m_node.append_attribute(std::string(name).c_str());
    m_doc->markModified();
    return {};
}

bool TXMLNode::HasAttribute(std::string_view name) const
{
    return m_node.type() == pugi::node_element && bool(findAttribute(m_node, name));
}

void TXMLNode::SetAttribute(std::string_view name, std::string_view value)
{
    requireAttached();
    if (m_node.type() != pugi::node_element)
        throw XmlError("Attributes belong to elements only");
    // The match may ignore a prefix, so setting "Id" changes an existing "x:Id" and does not add a
    // second attribute.
    pugi::xml_attribute a = findAttribute(m_node, name);
    if (!a)
        a = m_node.append_attribute(std::string(name).c_str());
    a.set_value(value.data(), value.size());
    m_doc->markModified();
}

std::string TXMLNode::XML() const
{
    if (!m_node)
        return {};
    // Raw format adds no line breaks or indentation; whitespace kept by the parser appears as it
    // stands in the tree.
    StringWriter w;
    m_node.print(w, "", pugi::format_raw, pugi::encoding_utf8);
    return std::move(w.out);
}

std::string_view TXMLNode::namespaceOf(pugi::xml_node child) const
{
    // A child with neither attributes nor a prefix cannot leave the default namespace of this
    // node, so no declarations need to be searched.
    if (!child.first_attribute() && !std::strchr(child.name(), ':'))
        return m_defaultNs;
    return resolveNamespace(*m_doc, child, m_defaultNs);
}

// Measures the name once for the lookups that follow. At a colon the hash starts again, so it
// covers the local name only: "ds:Signature" gets length 12, local 3 and the hash of "Signature".
// The hash step must stay the same as TagHash, or the member tables would no longer find their
// tags.
TXMLNode::ChildEntry TXMLNode::makeEntry(pugi::xml_node el)
{
    const char* name = el.name();
    std::uint32_t length = 0;
    std::uint32_t local = 0;
    std::uint32_t hash = TagHash({});
    for (; name[length]; ++length) {
        if (name[length] == ':') {
            local = length + 1;
            hash = TagHash({});
        } else {
            hash = (hash ^ std::uint8_t(name[length])) * 16777619u;
        }
    }
    // plain is settled here: reads in schema order look at it on their fast path.
    return {el, name, length, local, hash, std::int8_t(local || el.first_attribute() ? 0 : 1), true, nullptr};
}

// plain is 1 for a child with neither prefix nor attributes, which is then in this node's default
// namespace; 0 sends it through the full resolution.
std::string_view TXMLNode::namespaceOfEntry(const ChildEntry& e) const
{
    if (e.plain < 0)
        e.plain = e.node.first_attribute() ? 0 : 1;
    return e.plain ? m_defaultNs : resolveNamespace(*m_doc, e.node, m_defaultNs);
}

std::string_view TXMLNode::localOf(const ChildEntry& e)
{
    return std::string_view(e.name + e.local, e.length - e.local);
}

std::pmr::vector<TXMLNode::ChildEntry>& TXMLNode::childIndex() const
{
    // Equal generations mean that the children have not changed since the index was built.
    if (m_indexGen == m_childGen)
        return m_index;
    // Built in a scratch vector, then copied once into the arena at its final size: growing
    // it in place would leave every outgrown buffer behind in the arena.
    static thread_local std::vector<ChildEntry> scratch;
    scratch.clear();
    if (m_node) {
        // Objects already reached keep belonging to their elements.
        std::unordered_map<const void*, TXMLNode*> reached;
        // Collects the objects by their element so that a rebuild hands out the same ones. Without
        // this a caller's pointer and a later read would be two objects for one element.
        for (const ChildEntry& e : m_index)
            if (e.obj)
                reached.emplace(e.node.internal_object(), e.obj);
        for (TXMLNode* o = m_scannedFirst; o; o = o->m_scannedNext)
            if (o->m_node)
                reached.emplace(o->m_node.internal_object(), o);
        std::uint64_t names = 0;   // one bit per hash of the local names seen so far
        std::unordered_set<std::string_view> seen;
        for (pugi::xml_node c = m_node.first_child();; c = c.next_sibling()) {
            const pugi::xml_node_type type = c.type();   // node_null after the last child
            if (type == pugi::node_null)
                break;
            if (type != pugi::node_element)
                continue;
            ChildEntry e = makeEntry(c);
            if (!reached.empty())
                if (auto it = reached.find(c.internal_object()); it != reached.end())
                    e.obj = it->second;
            // A clear bit proves that the name is new and saves the comparison. A set bit proves
            // nothing, since the hashes 3 and 67 share bit 3, so the names are compared then.
            const std::uint64_t bit = std::uint64_t(1) << (e.hash & 63);
            if (names & bit) {
                // Up to 64 children the earlier entries are compared one by one; beyond that a set
                // takes over, so that long lists of equal items do not cost quadratic time.
                if (scratch.size() < 64) {
                    for (const ChildEntry& prev : scratch)
                        if (prev.hash == e.hash && localOf(prev) == localOf(e)) {
                            e.firstOfName = false;
                            break;
                        }
                } else {
                    // The set starts out with the names collected so far, since the earlier
                    // entries were compared without it.
                    if (seen.empty())
                        for (const ChildEntry& prev : scratch)
                            seen.insert(localOf(prev));
                    e.firstOfName = seen.insert(localOf(e)).second;
                }
            } else if (!seen.empty()) {
                // Once the set is in use it must also get the names that the bit mask shows to be
                // new, or their later repeats would pass as first.
                seen.insert(localOf(e));
            }
            names |= bit;
            scratch.push_back(e);
        }
    }
    m_index.assign(scratch.begin(), scratch.end());
    m_scannedFirst = nullptr;   // the index holds them now
    // Positions from the old index mean nothing in the new one, so the next search starts at the
    // front.
    m_cursor = 0;
    m_indexGen = m_childGen;
    return m_index;
}

// Extends a complete index by one child. This is right only for an element placed after the other
// element children, because entries stand in document order and firstOfName is judged against
// those already there.
void TXMLNode::appendEntry(pugi::xml_node el) const
{
    ChildEntry e = makeEntry(el);
    for (const ChildEntry& prev : m_index)
        if (prev.hash == e.hash && localOf(prev) == localOf(e)) {
            e.firstOfName = false;
            break;
        }
    m_index.push_back(e);
}

// For tags without a hash computed beforehand. A tag with a colon is hashed whole while the
// entries hash the local name only, so qualified tells the search to ignore the hash.
int TXMLNode::findEntry(std::string_view tag, const char* ns) const
{
    bool qualified = false;
    std::uint32_t hash = TagHash({});
    for (char c : tag) {
        qualified |= c == ':';
        hash = (hash ^ std::uint8_t(c)) * 16777619u;
    }
    return lookup(tag, ns, hash, qualified);
}

// Remembers the last answer, a miss (-1) included, for an accessor that asks twice in a row. The
// memory compares the address of tag and not its characters, so tag and ns must be lasting texts
// such as those of a member table, not a reused buffer.
int TXMLNode::lookup(std::string_view tag, const char* ns, std::uint32_t hash, bool qualified) const
{
    if (!m_node)
        return -1;
    if (tag.data() == m_lastTag && ns == m_lastNs && m_lastGen == m_childGen && m_indexGen == m_childGen) {
        // Moves the cursor as a real search would, so that the next read in schema order starts
        // from this child.
        if (m_lastResult >= 0)
            m_cursor = std::uint32_t(m_lastResult);
        return m_lastResult;
    }
    const int result = findEntry(tag, ns, hash, qualified);
    m_lastTag = tag.data();
    m_lastNs = ns;
    m_lastResult = result;
    m_lastGen = m_childGen;
    return result;
}

int TXMLNode::findEntry(std::string_view tag, const char* ns, std::uint32_t hash, bool qualified) const
{
    const auto& index = childIndex();
    const size_t n = index.size();
    // Without an explicit namespace a child is expected in the namespace of this node.
    const std::string_view want = ns ? std::string_view(ns) : m_ns;
    const auto matches = [&](const ChildEntry& e) {
        // The hash covers local names, so it can rule out a child only when the tag has no prefix.
        if (!qualified && e.hash != hash)
            return false;   // a tag without prefix matches by local name
        if (!entryMatches(e.name, e.length, e.local, tag))
            return false;
        if (!ns && m_ns.empty())
            return true;   // a node without namespace accepts children of any
        return sameNamespace(namespaceOfEntry(e), want);
    };
    // Members are read in schema order, which is document order: start where the last
    // lookup hit. A hit there counts only if no earlier child has that name.
    const size_t start = m_cursor < n ? m_cursor : 0;
    size_t limit = start;
    for (size_t i = start; i < n; ++i) {
        if (!matches(index[i]))
            continue;
        if (index[i].firstOfName) {
            m_cursor = std::uint32_t(i);
            return int(i);
        }
        limit = i;   // an earlier child may match as well: the first one counts
        break;
    }
    for (size_t i = 0; i <= limit && i < n; ++i) {
        if (i == limit && limit == start)
            break;   // [start, n) was scanned above without a hit
        if (matches(index[i])) {
            m_cursor = std::uint32_t(i);
            return int(i);
        }
    }
    return -1;
}

// Creates the object of a child on first use and keeps it in the entry, so later reads return the
// same one. The index must be current. A node without class gives its children none either, so
// everything below it is made of plain nodes.
TXMLNode* TXMLNode::entryObject(int index)
{
    ChildEntry& e = m_index[size_t(index)];
    if (!e.obj) {
        const ClassInfo* cls = m_cls ? m_doc->classForChild(*this, std::string_view(e.name, e.length), localOf(e),
                                                            e.hash, namespaceOfEntry(e))
                                     : nullptr;
        e.obj = cls ? cls->create(*m_doc, e.node, this) : m_doc->make<TXMLNode>(nullptr, *m_doc, e.node, this);
    }
    return e.obj;
}

int TXMLNode::ElementChildCount() const
{
    return m_node ? int(childIndex().size()) : 0;
}

std::string_view TXMLNode::ElementChildLocalName(int index) const
{
    const auto& idx = childIndex();
    // The position counts element children only, unlike TXMLNodeList, which also counts text and
    // comments. Out of range gives an empty result and no error.
    return index >= 0 && size_t(index) < idx.size() ? localOf(idx[size_t(index)]) : std::string_view();
}

pugi::xml_node TXMLNode::ElementChild(int index) const
{
    const auto& idx = childIndex();
    return index >= 0 && size_t(index) < idx.size() ? idx[size_t(index)].node : pugi::xml_node();
}

// Whether a terminated text equals a view (which holds no NUL: a shorter text differs at
// its terminator).
static bool sameTag(const char* a, std::string_view b)
{
    for (size_t i = 0; i < b.size(); ++i)
        if (a[i] != b[i])
            return false;
    return a[b.size()] == 0;
}

// Looks a tag up in a hash table with open addressing, where an entry is the member's position
// plus one and 0 marks a free slot. The table size must be a power of two for the mask to work,
// and one slot must be free, or the search for an unknown tag would not end.
[[gnu::always_inline]] static inline const MemberInfo* memberByHash(const ClassInfo& cls, std::string_view tag, std::uint32_t hash)
{
    const auto& table = cls.memberTable;
    if (table.empty())
        return nullptr;
    const size_t mask = table.size() - 1;
    // Collisions move on by one slot and wrap around: in a table of 8, hash 15 starts at slot 7
    // and goes on at slot 0.
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint16_t entry = table[slot];
        if (!entry)
            return nullptr;
        const MemberInfo& m = cls.members[entry - 1u];
        if (sameTag(m.tag, tag))
            return &m;
    }
}

const MemberInfo* FindMember(const ClassInfo& cls, std::string_view tag)
{
    return memberByHash(cls, tag, TagHash(tag));
}

// Names the member whose accessor would read this very child. A second child of the same name and
// namespace gives nullptr, for list members too, because the accessor's search does not lead to
// it.
const MemberInfo* TXMLNode::MemberForChild(int index) const
{
    if (!m_cls)
        return nullptr;
    const auto& idx = childIndex();
    if (index < 0 || size_t(index) >= idx.size())
        return nullptr;
    const ChildEntry& e = idx[size_t(index)];
    const MemberInfo* m = memberByHash(*m_cls, localOf(e), e.hash);
    // An element that merely shares its name with an attribute member does not belong to that
    // member.
    if (!m || m->kind == MemberKind::Attribute)
        return nullptr;
    int found;
    if (e.firstOfName) {
        // No earlier child has this name: it is the one the member reads, namespace allowing.
        const bool anyNs = !m->ns && m_ns.empty();
        const std::string_view want = m->ns ? std::string_view(m->ns) : m_ns;
        // The first child of this name is the answer if its namespace fits; otherwise a later
        // child may be the one the member reads, and the full search decides.
        found = anyNs || sameNamespace(namespaceOfEntry(e), want)
            ? index : findEntry(localOf(e), m->ns, e.hash, false);
        if (found == index)
            m_cursor = std::uint32_t(index);
    } else {
        found = findEntry(localOf(e), m->ns, e.hash, false);
    }
    // The member's accessor asks next, with the same tag text: remember the answer.
    m_lastTag = m->tag;
    m_lastNs = m->ns;
    m_lastResult = found;
    m_lastGen = m_childGen;
    return found == index ? m : nullptr;
}

// Looks without creating: a missing child gives an empty node, whatever nodeAutoCreate says.
pugi::xml_node TXMLNode::FindChildElement(std::string_view tag, const char* ns) const
{
    const int i = findEntry(tag, ns);
    return i < 0 ? pugi::xml_node() : m_index[size_t(i)].node;
}

// Adds an element as a child, at the end or before a given node, in the namespace of ns or else of
// this node, and follows the indentation of the document when appending. The caches of this node
// are brought up to date before it returns.
pugi::xml_node TXMLNode::createChildElement(std::string_view tag, const char* ns, pugi::xml_node before)
{
    requireAttached();
    if (m_node.type() != pugi::node_element)
        throw XmlError("Only elements have child elements");
    const std::string_view target = ns ? std::string_view(ns) : m_ns;
    std::string name;
    bool declare = false;
    const std::string prefix = Prefix();
    // A child in the same namespace takes over the prefix of its parent: below ds:Signature the
    // tag KeyInfo becomes ds:KeyInfo. No declaration is needed then.
    if (!prefix.empty() && sameNamespace(target, m_ns)) {
        name = prefix + ":" + std::string(tag);
    } else {
        name = std::string(tag);
        // Without a prefix the new element would fall into the default namespace in scope, so
        // xmlns is written only when that is not the wanted one.
        declare = !sameNamespace(m_defaultNs, target);
    }

    pugi::xml_node el;
    const XmlOptions& opt = m_doc->Options();
    if (before) {
        el = m_node.insert_child_before(pugi::node_element, before);
    } else if (opt.nodeAutoIndent && m_doc->indented()) {
        // Children are indented one unit deeper than this node: under the root, at depth 0, inner
        // is a line break and one unit, and outer is a line break alone.
        const int depth = elementDepth(m_node);
        std::string inner = "\n";
        for (int i = 0; i <= depth; ++i)
            inner += opt.nodeIndentStr;
        pugi::xml_node last = m_node.last_child();
        if (!last) {
            // An empty element needs whitespace on both sides of the child, the second piece to
            // put its end tag on a line of its own.
            m_node.append_child(pugi::node_pcdata).set_value(inner.c_str());
            el = m_node.append_child(pugi::node_element);
            std::string outer = "\n";
            for (int i = 0; i < depth; ++i)
                outer += opt.nodeIndentStr;
            m_node.append_child(pugi::node_pcdata).set_value(outer.c_str());
        } else if (isWhitespaceText(last)) {
            // The last whitespace indents the end tag and has to stay last. Text and element are
            // both inserted before it, in this order, so that the line break precedes the element.
            m_node.insert_child_before(pugi::node_pcdata, last).set_value(inner.c_str());
            el = m_node.insert_child_before(pugi::node_element, last);
        } else {
            m_node.append_child(pugi::node_pcdata).set_value(inner.c_str());
            el = m_node.append_child(pugi::node_element);
        }
    } else {
        el = m_node.append_child(pugi::node_element);
    }
    el.set_name(name.c_str());
    if (declare)
        el.append_attribute("xmlns").set_value(target.data(), target.size());
    // Has to be asked before childrenChanged, which makes the index outdated. When it was current
    // and the element was appended, one more entry brings it up to date, so adding many children
    // does not rebuild it each time.
    const bool indexCurrent = !before && m_indexGen == m_childGen;
    childrenChanged();
    if (indexCurrent) {
        appendEntry(el);   // appended after every element child
        m_indexGen = m_childGen;
    }
    m_doc->markModified();
    return el;
}

// Takes any tag, with or without prefix, and does not use the remembered answer, so the tag may be
// a temporary text.
TXMLNode* TXMLNode::ChildElement(std::string_view tag, const char* ns)
{
    requireAttached();
    return childElementAt(findEntry(tag, ns), tag, ns);
}

// The quick way for accessors: tag must have no prefix and tagHash must be TagHash(tag). It tries
// the forward walk first, then the cursor, then the full lookup, and leaves a missing child to
// childElementAt.
TXMLNode* TXMLNode::ChildElement(std::string_view tag, const char* ns, std::uint32_t tagHash)
{
    requireAttached();
    if (scanAllowed())
        if (const pugi::xml_node el = scanNext(tag, ns, tagHash))
            return scannedObject(el, tag, tagHash);
    int i = nearCursor(tag, ns, tagHash);
    if (i >= 0 && m_index[size_t(i)].obj)
        return m_index[size_t(i)].obj;
    if (i < 0)
        i = lookup(tag, ns, tagHash, false);
    return childElementAt(i, tag, ns);
}

// The element child after the last one reached, when it is the answer to a read of a
// prefix-free tag in this node's namespace: its name is the tag exactly, it has no
// attributes (so no namespace declaration), the default namespace in scope is this node's,
// and no child before it has that name (each of those was the answer of an earlier read;
// their names set two bits each, and only when both bits of the tag are set are the names
// compared). Otherwise an empty node: the caller takes the full lookup.
pugi::xml_node TXMLNode::scanNext(std::string_view tag, const char* ns, std::uint32_t hash) const
{
    // Comparing addresses suffices here: an unequal address only sends the read to the full
    // lookup, which compares the characters.
    if (ns || (!m_ns.empty() && (m_defaultNs.data() != m_ns.data() || m_defaultNs.size() != m_ns.size())))
        return {};
    if (m_scanGen != m_childGen) {
        if (m_scannedFirst)
            return {};   // the children changed under objects the walk made: the index sorts them out
        // No objects hang on the old walk, so it can start again from the first child.
        m_scanned = false;
        m_scanNames[0] = m_scanNames[1] = 0;
        m_scanGen = m_childGen;
    }
    const std::uint64_t bit0 = std::uint64_t(1) << (hash & 63), bit1 = std::uint64_t(1) << ((hash >> 6) & 63);
    if ((m_scanNames[0] & bit0) && (m_scanNames[1] & bit1)) {
        // Perhaps an earlier child has the name: make sure.
        for (pugi::xml_node c = m_node.first_child(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_element && nameMatches(c.name(), tag))
                return {};
            // Only children up to the last one reached can have answered earlier reads; the next
            // one is examined below.
            if (c == m_scanLast)
                break;
        }
    }
    // Continues behind the last child reached, skipping text and comments. Reads in document order
    // thus visit each child once and need no index.
    pugi::xml_node c = m_scanned ? m_scanLast.next_sibling() : m_node.first_child();
    for (pugi::xml_node_type type = c.type(); type != pugi::node_element; type = c.type()) {
        if (type == pugi::node_null)
            return {};
        c = c.next_sibling();
    }
    const char* name = c.name();
    // A shorter name stops at its terminator, which differs from the tag's character, so name is
    // not read beyond its end.
    for (size_t i = 0; i < tag.size(); ++i)
        if (name[i] != tag[i])
            return {};
    if (name[tag.size()] != 0 || c.first_attribute())
        return {};
    // The walk moves only on a hit. After a miss it stays where it was, and a later read can still
    // continue from there.
    m_scanLast = c;
    m_scanned = true;
    m_scanNames[0] |= bit0;
    m_scanNames[1] |= bit1;
    return c;
}

// The object of a child the walk reached: it is the first read to reach that child (any
// earlier one would have built the index), so it has none yet.
TXMLNode* TXMLNode::scannedObject(pugi::xml_node el, std::string_view tag, std::uint32_t hash)
{
    // The tag serves as both full and local name, since scanNext accepted only a child whose name
    // is the tag exactly.
    const ClassInfo* cls = m_cls ? m_doc->classForChild(*this, tag, tag, hash, m_defaultNs) : nullptr;
    TXMLNode* obj = cls ? cls->create(*m_doc, el, this) : m_doc->make<TXMLNode>(nullptr, *m_doc, el, this);
    // The chain lets childIndex and forget find objects that no index entry holds yet.
    obj->m_scannedNext = m_scannedFirst;
    m_scannedFirst = obj;
    return obj;
}

// Turns a search result into an object. A negative position creates the element, or raises an
// error when nodeAutoCreate is off.
TXMLNode* TXMLNode::childElementAt(int i, std::string_view tag, const char* ns)
{
    if (i < 0) {
        if (!m_doc->Options().nodeAutoCreate)
            throw XmlError(notFoundError(tag));
        const pugi::xml_node el = createChildElement(tag, ns, {});
        // createChildElement appends, so the new element should be the last entry; the comparison
        // with el confirms it before the entry is used.
        i = int(childIndex().size()) - 1;
        if (i < 0 || m_index[size_t(i)].node != el)
            return m_doc->nodeFor(el, this);
    }
    return entryObject(i);
}

std::string TXMLNode::ReadChildText(std::string_view tag, const char* ns)
{
    requireAttached();
    return childTextAt(findEntry(tag, ns), tag, ns);
}

// Reads the text of a leaf without making an object for it, which spares an allocation per field.
// The requirements on tag and tagHash are those of ChildElement.
std::string TXMLNode::ReadChildText(std::string_view tag, const char* ns, std::uint32_t tagHash)
{
    requireAttached();
    if (scanAllowed())
        if (const pugi::xml_node el = scanNext(tag, ns, tagHash))
            return elementText(el, nullptr);   // a leaf: none of its reads made an object of it
    int i = nearCursor(tag, ns, tagHash);
    if (i < 0)
        i = lookup(tag, ns, tagHash, false);
    return childTextAt(i, tag, ns);
}

std::string TXMLNode::childTextAt(int i, std::string_view tag, const char* ns)
{
    pugi::xml_node el;
    TXMLNode* obj = nullptr;
    // An object that already exists is passed along, because adding a text node has to go through
    // it. A newly created element has none.
    if (i >= 0) {
        el = m_index[size_t(i)].node;
        obj = m_index[size_t(i)].obj;
    } else {
        if (!m_doc->Options().nodeAutoCreate)
            throw XmlError(notFoundError(tag));
        el = createChildElement(tag, ns, {});
    }
    return elementText(el, obj);
}

// Follows the rules of Text() for an element that may have no object: one text or CDATA child is
// returned, an empty element gains an empty text node, and any other content raises an error.
std::string TXMLNode::elementText(pugi::xml_node el, TXMLNode* obj)
{
    const pugi::xml_node first = el.first_child();
    const pugi::xml_node_type type = first.type();   // node_null: no child
    if (type == pugi::node_null) {
        if (obj)
            return obj->Text();   // through the object, so that its child list stays current
        el.append_child(pugi::node_pcdata);
        m_doc->markModified();
        return {};
    }
    if ((type == pugi::node_pcdata || type == pugi::node_cdata) && first.next_sibling().type() == pugi::node_null)
        return first.value();
    throw XmlError(singleTextError(el));
}

// Creates the child first if it is missing and nodeAutoCreate allows it.
void TXMLNode::WriteChildText(std::string_view tag, std::string_view value, const char* ns)
{
    ChildElement(tag, ns)->SetText(value);
}

int TXMLNode::childCount() const
{
    int n = 0;
    for (pugi::xml_node c = m_node.first_child(); c; c = c.next_sibling())
        ++n;
    return n;
}

// Counts children of all kinds and walks from the first one, so a loop over positions costs
// quadratic time. A negative position or one past the end gives an empty node.
pugi::xml_node TXMLNode::childAt(int index) const
{
    if (index < 0)
        return {};
    pugi::xml_node c = m_node.first_child();
    for (int i = 0; c && i < index; ++i)
        c = c.next_sibling();
    return c;
}

// Cuts the object off from the tree without destroying it, so a pointer still held leads to an
// error message and not to freed memory.
void TXMLNode::detach()
{
    m_node = pugi::xml_node();
    m_attached = false;
}

// ---------------------------------------------------------------------------------------
// TXMLNodeList, TXMLAttributeList

int TXMLNodeList::Count() const
{
    // A detached owner counts as empty here, while access by position raises an error.
    return m_owner->m_node ? m_owner->childCount() : 0;
}

TXMLNode* TXMLNodeList::operator[](int index) const
{
    m_owner->requireAttached();
    pugi::xml_node c = m_owner->childAt(index);
    if (!c)
        throw XmlError(listIndexError(index));
    return m_owner->m_doc->nodeFor(c, m_owner);
}

// Access by name may create the element, as ChildElement does; FindNode returns nullptr instead.
TXMLNode* TXMLNodeList::operator[](std::string_view name) const
{
    return m_owner->ChildElement(name);
}

TXMLNode* TXMLNodeList::FindNode(std::string_view name) const
{
    pugi::xml_node el = m_owner->FindChildElement(name);
    return el ? m_owner->m_doc->nodeFor(el, m_owner) : nullptr;
}

TXMLNode* TXMLNodeList::First() const
{
    pugi::xml_node c = m_owner->m_node.first_child();
    return c ? m_owner->m_doc->nodeFor(c, m_owner) : nullptr;
}

TXMLNode* TXMLNodeList::Last() const
{
    pugi::xml_node c = m_owner->m_node.last_child();
    return c ? m_owner->m_doc->nodeFor(c, m_owner) : nullptr;
}

// The position counts text and comments too, as operator[] does. Null, a detached node or a node
// of another parent gives -1.
int TXMLNodeList::IndexOf(const TXMLNode* node) const
{
    if (!node || !node->m_node)
        return -1;
    int i = 0;
    for (pugi::xml_node c = m_owner->m_node.first_child(); c; c = c.next_sibling(), ++i)
        if (c == node->m_node)
            return i;
    return -1;
}

// Namespace declarations are counted as well, since pugixml keeps them among the attributes.
int TXMLAttributeList::Count() const
{
    int n = 0;
    for (pugi::xml_attribute a = m_owner->m_node.first_attribute(); a; a = a.next_attribute())
        ++n;
    return n;
}

// Raises the list error for a negative position or one past the last attribute, so that Name and
// Value need no checks of their own.
static pugi::xml_attribute attributeAt(pugi::xml_node el, int index)
{
    pugi::xml_attribute a = index >= 0 ? el.first_attribute() : pugi::xml_attribute();
    for (int i = 0; a && i < index; ++i)
        a = a.next_attribute();
    if (!a)
        throw XmlError(listIndexError(index));
    return a;
}

std::string TXMLAttributeList::Name(int index) const
{
    return attributeAt(m_owner->m_node, index).name();
}

std::string TXMLAttributeList::Value(int index) const
{
    return attributeAt(m_owner->m_node, index).value();
}

bool TXMLAttributeList::Has(std::string_view name) const
{
    return m_owner->HasAttribute(name);
}

// ---------------------------------------------------------------------------------------
// TXMLNodeCollection

TXMLNodeCollection::TXMLNodeCollection(TXMLNode& host, const char* itemTag, const ClassInfo* itemClass)
    : m_host(&host)
    , m_tag(itemTag)
    , m_itemClass(itemClass)
{
}

TXMLNodeCollection::~TXMLNodeCollection() = default;

// Rebuilds the item list when the children of the host have changed since the last use. Items must
// match the tag and, if the host has a namespace, be in it.
void TXMLNodeCollection::refresh()
{
    if (m_gen == m_host->m_childGen)
        return;
    m_items.clear();
    if (m_host->m_node) {
        TXMLDocument& doc = m_host->OwnerDocument();
        const std::string_view tag(m_tag);
        const auto& index = m_host->childIndex();
        for (size_t i = 0; i < index.size(); ++i) {
            const TXMLNode::ChildEntry& e = index[i];
            if (!entryMatches(e.name, e.length, e.local, tag))
                continue;
            if (!m_host->m_ns.empty() && !sameNamespace(m_host->namespaceOfEntry(e), m_host->m_ns))
                continue;
            TXMLNode* obj = m_host->entryObject(int(i));
            // With an item class set, elements that were given another class or none are not
            // items.
            if (!m_itemClass || obj->classInfo() == m_itemClass)
                m_items.push_back(obj);
        }
        (void)doc;
    }
    m_gen = m_host->m_childGen;
}

int TXMLNodeCollection::Count()
{
    refresh();
    return int(m_items.size());
}

// Positions here count the items only, in document order, and not the other children of the host.
TXMLNode* TXMLNodeCollection::itemAt(int index)
{
    refresh();
    if (index < 0 || index >= int(m_items.size()))
        throw XmlError(listIndexError(index));
    return m_items[size_t(index)];
}

TXMLNode* TXMLNodeCollection::Nodes(int index)
{
    return itemAt(index);
}

void TXMLNodeCollection::Delete(int index)
{
    TXMLNode* item = itemAt(index);
    Remove(item);
}

// Takes an item out of the list and the tree and returns the position it had, or -1 if it is not
// an item. The object survives in detached form.
int TXMLNodeCollection::Remove(TXMLNode* node)
{
    refresh();
    const auto it = std::find(m_items.begin(), m_items.end(), node);
    if (it == m_items.end())
        return -1;
    const int index = int(it - m_items.begin());
    // Kept because forget clears the node's link to its element. forget in turn must run before
    // remove_child, since it walks the subtree that remove_child frees.
    pugi::xml_node el = node->m_node;
    TXMLDocument& doc = m_host->OwnerDocument();
    doc.forget(node);
    m_host->m_node.remove_child(el);
    m_host->childrenChanged();
    doc.markModified();
    return index;
}

void TXMLNodeCollection::Clear()
{
    refresh();
    // Works on a copy, because each Remove makes the list rebuild itself.
    const std::vector<TXMLNode*> items = m_items;
    for (TXMLNode* item : items)
        Remove(item);
}

// Adds an element of the list's tag. index is a position among all children of the host, text
// included, and -1 appends.
TXMLNode* TXMLNodeCollection::AddItem(int index, bool pastEndAppends)
{
    m_host->requireAttached();
    const int children = m_host->childCount();
    // With three children and index 5, the position becomes 3 and the item is appended; without
    // pastEndAppends the same call raises an error.
    if (pastEndAppends && index > children)
        index = children;
    if (index < -1 || index > children)
        throw XmlError("Argument out of range");
    const bool append = index == -1 || index == children;
    // Asked before the new element changes the generation. If the list was current, adding the
    // object at its end saves a rebuild.
    const bool current = append && m_gen == m_host->m_childGen;
    pugi::xml_node before = append ? pugi::xml_node() : m_host->childAt(index);
    pugi::xml_node el = m_host->createChildElement(m_tag, nullptr, before);
    TXMLNode* obj = m_host->OwnerDocument().nodeFor(el, m_host);
    if (current) {
        m_items.push_back(obj);   // appended last: the list stays in document order
        m_gen = m_host->m_childGen;
    }
    return obj;
}

TXMLNode* TXMLNodeCollection::AddTextItem(int index, std::string_view value, bool pastEndAppends)
{
    TXMLNode* item = AddItem(index, pastEndAppends);
    item->SetText(value);
    return item;
}

std::string TXMLNodeCollection::itemText(int index)
{
    return itemAt(index)->Text();
}

TXMLCollectionNode::TXMLCollectionNode(const ClassInfo* cls, TXMLDocument& doc, pugi::xml_node node, TXMLNode* parent)
    : TXMLNode(cls, doc, node, parent)
    , TXMLNodeCollection(*this, cls ? cls->itemTag : "", cls ? cls->itemClass : nullptr)
{
}

// ---------------------------------------------------------------------------------------
// TXMLDocument

TXMLDocument::TXMLDocument() = default;

// Only stores the text; parsing, and with it any parse error, waits until the document is
// activated.
TXMLDocument::TXMLDocument(std::string text)
    : m_text(std::move(text))
{
}

TXMLDocument::~TXMLDocument()
{
    destroyObjects();
}

// Deactivating first destroys the objects of the previous text, so node pointers obtained earlier
// must not be used afterwards.
void TXMLDocument::SetXML(std::string text)
{
    SetActive(false);
    m_text = std::move(text);
    m_modified = false;
}

// An inactive document returns the text it was given, unchanged; an active one is serialized from
// the tree, edits included. The flag stops pugixml from adding a declaration of its own, while one
// that was parsed is written with the other nodes.
std::string TXMLDocument::XML() const
{
    if (!m_active)
        return m_text;
    StringWriter w;
    m_dom->save(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return std::move(w.out);
}

void TXMLDocument::checkText() const
{
    // Undefined entity references: the parser would keep them as literal text.
    const std::string_view text(m_text);
    for (size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1)) {
        const Reference r = checkReference(text.substr(at));
        // Whether the reference stands in a comment, CDATA section or instruction is asked only
        // after it failed, because that check scans the text from its start.
        if (r != Reference::Valid && !insideVerbatim(text, at))
            throw parseError(m_text, at,
                             r == Reference::ForbiddenCharacter ? "Reference to a character XML does not allow"
                                                                : "Undefined or malformed entity reference");
    }
}

// Parses the text into a tree, or drops the tree and its objects. Deactivating does not write
// edits back to m_text, so XML() has to be called before if they are to be kept.
void TXMLDocument::SetActive(bool active)
{
    if (active == m_active)
        return;
    if (!active) {
        destroyObjects();
        m_dom.reset();
        m_active = false;
        m_modified = false;
        return;
    }
    // The new tree stays local until all checks have passed, so a refused text leaves the document
    // inactive.
    auto dom = std::make_unique<pugi::xml_document>();
    // An empty text gives an active document without a root, which GetDocBinding fills with a new
    // one.
    if (!m_text.empty()) {
        // Whitespace, comments, declaration and instructions are kept so that serializing does not
        // lose them. The document type is kept only so that the loop below can see and refuse it.
        const unsigned flags = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments
            | pugi::parse_declaration | pugi::parse_pi | pugi::parse_doctype;
        const pugi::xml_parse_result r = dom->load_buffer(m_text.data(), m_text.size(), flags, pugi::encoding_auto);
        if (!r)
            throw parseError(m_text, size_t(std::max<std::ptrdiff_t>(0, r.offset)), r.description());
        int roots = 0;
        for (pugi::xml_node n = dom->first_child(); n; n = n.next_sibling()) {
            // pugixml reports the offset of an element's name; one less points at its '<'.
            if (n.type() == pugi::node_element && ++roots > 1)
                throw parseError(m_text, size_t(std::max<std::ptrdiff_t>(0, n.offset_debug() - 1)),
                                 "Only one top level element is allowed");
            if (n.type() == pugi::node_pcdata && !isWhitespaceText(n))
                throw parseError(m_text, size_t(std::max<std::ptrdiff_t>(0, n.offset_debug())),
                                 "Text is not allowed outside the document element");
            if (n.type() == pugi::node_doctype) {
                // Fiscal documents carry no DTD; refusing it keeps entity expansion out.
                const size_t at = m_text.find("<!DOCTYPE");
                throw parseError(m_text, at == std::string::npos ? 0 : at, "DTD is prohibited");
            }
        }
        checkText();
    }
    m_dom = std::move(dom);
    // The first block follows the size of the text within limits: 500 bytes get 4096, and 5 MB get
    // 1 MiB.
    m_arena = std::make_unique<std::pmr::monotonic_buffer_resource>(
        std::clamp<size_t>(m_text.size(), 4096, size_t(1) << 20));
    // A rough guess that spares rehashing: a text of 12800 bytes reserves room for 116 objects.
    m_objects.reserve(m_text.size() / 128 + 16);
    m_active = true;
    m_modified = false;
    m_indented = false;
    if (pugi::xml_node root = m_dom->document_element()) {
        pugi::xml_node first = root.first_child();
        // A line break in the whitespace before the root's first child marks the document as
        // indented, and createChildElement then indents what it appends.
        m_indented = first && isWhitespaceText(first) && std::strchr(first.value(), '\n');
    }
}

// Activates the document on demand, so it can raise a parse error. Returns nullptr when there is
// no root element.
TXMLNode* TXMLDocument::DocumentElement()
{
    if (!m_active)
        SetActive(true);
    pugi::xml_node root;
    for (pugi::xml_node n = m_dom->first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element)
            root = n;   // the last element child
    return root ? nodeFor(root, nullptr) : nullptr;
}

TXMLNode* TXMLDocument::GetDocBinding(std::string_view tag, const ClassInfo& cls, std::string_view ns)
{
    // The root's class has to be known before its object is created, since createObject compares
    // the root with it.
    m_rootClass = &cls;
    m_rootTag = std::string(tag);
    m_rootNs = std::string(ns);
    // An active document may already hold a root object made for another class; forgetting it lets
    // the root be wrapped again.
    if (m_active)
        resetObjects();
    else
        SetActive(true);
    // A root with another tag or namespace is returned too, but as a plain node without class, so
    // the caller has to check its class before using it as cls.
    if (TXMLNode* root = DocumentElement())
        return root;
    pugi::xml_node el = m_dom->append_child(pugi::node_element);
    el.set_name(m_rootTag.c_str());
    el.append_attribute("xmlns").set_value(m_rootNs.c_str());
    markModified();
    return nodeFor(el, nullptr);
}

// Gives the one object of a tree node, creating it if needed. Element children are held by their
// parent's index, while the root, text and comments are held in m_objects; looking in the wrong
// place would produce a second object.
TXMLNode* TXMLDocument::nodeFor(pugi::xml_node node, TXMLNode* parent)
{
    if (parent && node.type() == pugi::node_element && node.parent() == parent->m_node) {
        const auto& index = parent->childIndex();
        for (size_t i = 0; i < index.size(); ++i)
            if (index[i].node == node)
                return parent->entryObject(int(i));
    }
    // The key is the address of the pugixml node, which may be reused after a removal; this is why
    // forget erases its entries.
    const void* key = node.internal_object();
    if (auto it = m_objects.find(key); it != m_objects.end())
        return it->second;
    TXMLNode* obj = createObject(node, parent);
    m_objects.emplace(key, obj);
    return obj;
}

// Chooses the class: the root gets the bound one if its tag and namespace fit, a child gets what
// its parent's class says. Without a class the node is still usable as a plain TXMLNode.
TXMLNode* TXMLDocument::createObject(pugi::xml_node node, TXMLNode* parent)
{
    const ClassInfo* cls = nullptr;
    if (node.type() == pugi::node_element) {
        if (!parent) {
            if (m_rootClass && node.parent() == *m_dom && nameMatches(node.name(), m_rootTag)
                && sameNamespace(resolveNamespace(*this, node, {}), m_rootNs))
                cls = m_rootClass;
        } else if (parent->m_cls) {
            const char* qname = node.name();
            const char* colon = std::strchr(qname, ':');
            const std::string_view local = colon ? std::string_view(colon + 1) : std::string_view(qname);
            cls = classForChild(*parent, qname, local, TagHash(local), parent->namespaceOf(node));
        }
    }
    return cls ? cls->create(*this, node, parent) : make<TXMLNode>(nullptr, *this, node, parent);
}

// Finds the class that the parent's class provides for a child, first among its members by hash,
// then among its registrations, where the prefixed name may match too. nullptr means a plain node.
const ClassInfo* TXMLDocument::classForChild(const TXMLNode& parent, std::string_view qname, std::string_view local,
                                             std::uint32_t localHash, std::string_view childNs) const
{
    const auto registered = [&](const char* ns) {
        const std::string_view regNs = ns ? std::string_view(ns) : parent.m_ns;
        // If neither the member nor the parent has a namespace, a child of any namespace is
        // accepted.
        return !(ns || !regNs.empty()) || sameNamespace(childNs, regNs);
    };
    // Node and list members register their classes: most children are found there.
    const MemberInfo* m = memberByHash(*parent.m_cls, local, localHash);
    if (m && (m->kind == MemberKind::Node || m->kind == MemberKind::List) && registered(m->ns))
        return m->cls;
    const ClassInfo* cls = nullptr;
    for (const Registration& r : parent.m_cls->registrations) {
        if (local != r.tag && qname != r.tag)
            continue;
        if (registered(r.ns))
            cls = r.cls;   // a later entry for the same tag replaces an earlier one
    }
    return cls;
}

// Keeps one copy of each namespace text and returns a view of it. The strings are allocated one by
// one so that the views stay valid when the vector grows.
std::string_view TXMLDocument::intern(std::string_view ns)
{
    for (const auto& s : m_namespaces)
        if (*s == ns)
            return *s;
    m_namespaces.push_back(std::make_unique<std::string>(ns));
    return *m_namespaces.back();
}

void TXMLDocument::forget(TXMLNode* obj)
{
    // The element and everything below it leave the tree: their objects are detached.
    std::vector<TXMLNode*> stack{obj};
    // Objects below an element are gathered before it is detached, because afterwards its children
    // can no longer be reached. A stack replaces recursion, so depth does not matter.
    while (!stack.empty()) {
        TXMLNode* o = stack.back();
        stack.pop_back();
        for (const TXMLNode::ChildEntry& e : o->m_index)
            if (e.obj)
                stack.push_back(e.obj);
        for (TXMLNode* s = o->m_scannedFirst; s; s = s->m_scannedNext)
            stack.push_back(s);
        for (pugi::xml_node c = o->m_node.first_child(); c; c = c.next_sibling())
            if (c.type() != pugi::node_element)
                if (auto it = m_objects.find(c.internal_object()); it != m_objects.end()) {
                    it->second->detach();
                    m_objects.erase(it);
                }
        m_objects.erase(o->m_node.internal_object());
        o->detach();
    }
}

void TXMLDocument::resetObjects()
{
    // Objects handed out before stay alive until deactivation; the tree is wrapped anew.
    m_objects.clear();
}

void TXMLDocument::destroyObjects()
{
    // Goes backwards because a parent is created before its children, so the children are
    // destroyed first.
    for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it)
        it->destroy(it->p);
    m_owned.clear();
    m_objects.clear();
    // Released last: the child indexes of the nodes live in the arena and are still needed while
    // the nodes are destroyed.
    m_arena.reset();
}

} // namespace fiscal
