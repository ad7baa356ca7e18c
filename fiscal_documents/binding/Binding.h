#pragma once
// Typed, read-mostly trees over processed fiscal documents (NF-e, CT-e).
//
// A reader unit is a set of element classes generated from a schema file (see
// docs/fiscal-documents.md). Every class derives from TXMLNode and is laid over one
// element of a TXMLDocument; its accessors read leaves and attributes as text exactly
// as the document holds them, hand out complex children as typed nodes and repeated
// children as lists. Absent members read as empty text or empty nodes and are added,
// empty, to the tree in memory; the text the document was loaded from never changes.
//
// Ownership: the document owns every node and list object. Pointers stay valid until
// the document is deactivated, given new text or destroyed. Nothing is thread-safe:
// one document serves one caller at a time.
#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fiscal {

class TXMLDocument;
class TXMLNode;
class TXMLNodeCollection;
class TXMLDocument;
struct ClassInfo;

// Every failure of the binding. what() is the message the caller shows: in Portuguese,
// naming what was wrong, with the component's own text kept at its end in parentheses
// ("O elemento "nNF" não contém um único texto (Element "nNF" does not contain a single
// text node)"); technical() is that text alone ("Interface not supported", ...).
class XmlError : public std::runtime_error {
public:
    // The Portuguese of a known technical text; an unknown text is the message as it is.
    explicit XmlError(const std::string& technical);
    XmlError(const std::string& message, std::string technical);
    const std::string& technical() const { return m_technical; }

private:
    std::string m_technical;
};

// The Portuguese of the binding's and the parser's technical texts, starting in lower
// case; the text itself when it is none of them.
std::string portugueseOf(const std::string& technical);

// The root element is not the reader's root tag in its namespace: "O documento não é um
// nfeProc de NF-e: a raiz é <cteProc> no namespace "..." (Interface not supported)".
[[noreturn]] void throwRootNotSupported(TXMLNode* root, const char* tag, std::string_view ns, const char* document);

// Text that does not parse: reason, line (from 1) and the first 40 characters of the
// source text where the parser gave up. what() reads "Documento XML inválido: <the
// reason in Portuguese> (<reason>)\nLinha: <line>\n<source>".
class XmlParseError : public XmlError {
public:
    XmlParseError(std::string reason, int line, std::string source);
    const std::string& reason() const { return m_reason; }
    int line() const { return m_line; }
    const std::string& source() const { return m_source; }

private:
    std::string m_reason;
    int m_line;
    std::string m_source;
};

// The document settings every caller uses; only tests switch them.
struct XmlOptions {
    bool nodeAutoCreate = true;   // absent members are created on read
    bool nodeAutoIndent = true;   // created elements get indentation (in indented documents)
    std::string nodeIndentStr = "\t";
};

enum class NodeType { Element, Text, CData, Comment, ProcessingInstruction, Declaration, Other };

// ---------------------------------------------------------------------------------------
// Static description of a generated class: what it registers and what members it has.
// Generated code fills these; the engine, the dump and the path lookup read them.

struct Registration {
    const char* tag;
    const char* ns;          // nullptr: the registering node's own namespace
    const ClassInfo* cls;
};

enum class MemberKind { Attribute, Text, Node, List, TextList };

struct MemberInfo {
    MemberKind kind;
    const char* tag;
    const char* ns;                                   // nullptr: the node's own namespace
    const ClassInfo* cls;                             // Node: its class; List: item class
    std::string (*readText)(TXMLNode&);               // Attribute, Text
    TXMLNode* (*readNode)(TXMLNode&);                 // Node
    TXMLNodeCollection* (*readList)(TXMLNode&);       // List, TextList
};

struct ClassInfo {
    const char* name;                                 // "TXMLIde"
    std::span<const Registration> registrations;
    std::span<const MemberInfo> members;
    TXMLNode* (*create)(TXMLDocument&, pugi::xml_node, TXMLNode* parent);
    // Collection elements (an element that is itself the list of its children):
    const char* itemTag = nullptr;                    // nullptr: not a collection element
    const ClassInfo* itemClass = nullptr;             // nullptr with itemTag: text items
    // Open-addressing table of the members by TagHash (size a power of two): member index
    // plus one, 0 for an empty slot.
    std::span<const std::uint16_t> memberTable = {};
};

// The hash the member tables use (32-bit FNV-1a over the bytes).
constexpr std::uint32_t TagHash(std::string_view tag)
{
    std::uint32_t h = 2166136261u;
    for (char c : tag)
        h = (h ^ std::uint8_t(c)) * 16777619u;
    return h;
}

// The member of a class with that tag, or nullptr.
const MemberInfo* FindMember(const ClassInfo& cls, std::string_view tag);

// One reader unit, as the version dispatch of the tools sees it.
struct ReaderInfo {
    const char* unit;                                 // "procNFe_v400"
    const char* document;                             // "NF-e"
    const char* rootTag;                              // "nfeProc"
    const char* ns;                                   // namespace of the published layout
    const ClassInfo* rootClass;
    std::span<const char* const> versions;            // values of the root's versao it reads
    TXMLNode* (*bind)(TXMLDocument&);                 // the unit's root function
};

// ---------------------------------------------------------------------------------------

// The children of a node, in document order, text nodes included.
class TXMLNodeList {
public:
    explicit TXMLNodeList(TXMLNode& owner) : m_owner(&owner) {}
    int Count() const;
    TXMLNode* operator[](int index) const;            // "List index out of bounds (%d)"
    // First child element of that qualified or local name in the owner's namespace;
    // created when absent (auto-create on), else "Node "%s" not found".
    TXMLNode* operator[](std::string_view name) const;
    TXMLNode* FindNode(std::string_view name) const;  // the same lookup, never creates
    TXMLNode* First() const;
    TXMLNode* Last() const;
    int IndexOf(const TXMLNode* node) const;          // -1 when not a child

private:
    TXMLNode* m_owner;
};

// The attributes of an element, in document order.
class TXMLAttributeList {
public:
    explicit TXMLAttributeList(TXMLNode& owner) : m_owner(&owner) {}
    int Count() const;
    std::string Name(int index) const;
    std::string Value(int index) const;
    bool Has(std::string_view name) const;

private:
    TXMLNode* m_owner;
};

// One node of the document: an element (plain or of a reader class) or a text,
// CDATA, comment or processing-instruction node.
class TXMLNode {
public:
    TXMLNode(const ClassInfo* cls, TXMLDocument& doc, pugi::xml_node node, TXMLNode* parent);
    virtual ~TXMLNode();
    TXMLNode(const TXMLNode&) = delete;
    TXMLNode& operator=(const TXMLNode&) = delete;

    const ClassInfo* classInfo() const { return m_cls; }   // nullptr: a plain node
    TXMLDocument& OwnerDocument() const { return *m_doc; }
    TXMLNode* ParentNode() const { return m_parent; }
    bool isAttached() const { return m_attached; }

    NodeType GetNodeType() const;
    std::string NodeName() const;                     // qualified name ("#text" for text)
    std::string LocalName() const;
    std::string Prefix() const;
    std::string_view NamespaceURI() const { return m_ns; }

    // Element: the value of its single text or CDATA child (an empty element gets an
    // empty text node and reads ""); other content raises
    // "Element "%s" does not contain a single text node". Text-like nodes: their value.
    std::string Text();
    void SetText(std::string_view value);
    std::string NodeValue();                          // as Text()
    bool IsTextElement() const;                       // element whose content is one text node

    bool HasChildNodes() const;
    TXMLNodeList ChildNodes() { return TXMLNodeList(*this); }
    TXMLNode* NextSibling();                          // any kind of node; nullptr after the last
    TXMLNode* PreviousSibling();

    TXMLAttributeList AttributeNodes() { return TXMLAttributeList(*this); }
    // Attribute of that qualified or local name; absent: created empty (auto-create on).
    std::string GetAttribute(std::string_view name);
    bool HasAttribute(std::string_view name) const;
    void SetAttribute(std::string_view name, std::string_view value);

    std::string XML() const;                          // this node serialized

    // --- used by generated classes, the dump and the path lookup ---------------------
    // First child element with that tag (qualified or local name) in the namespace
    // (nullptr: this node's own; a node without namespace accepts any); never creates.
    pugi::xml_node FindChildElement(std::string_view tag, const char* ns = nullptr) const;
    // The same, created when absent (auto-create) and returned as its node object.
    TXMLNode* ChildElement(std::string_view tag, const char* ns = nullptr);
    std::string ReadChildText(std::string_view tag, const char* ns = nullptr);
    void WriteChildText(std::string_view tag, std::string_view value, const char* ns = nullptr);
    template <class T>
    T* ChildAs(std::string_view tag, const char* ns = nullptr);
    // The same lookups for a tag without prefix whose TagHash the caller already knows
    // (generated accessors pass it as a constant).
    TXMLNode* ChildElement(std::string_view tag, const char* ns, std::uint32_t tagHash);
    std::string ReadChildText(std::string_view tag, const char* ns, std::uint32_t tagHash);
    template <class T>
    T* ChildAs(std::string_view tag, const char* ns, std::uint32_t tagHash);

    pugi::xml_node domNode() const { return m_node; }
    // The element children in document order, and the position of the one a member with
    // that tag reads (-1 when absent); for walkers that go in document order.
    int ElementChildCount() const;
    pugi::xml_node ElementChild(int index) const;
    int FindChildIndex(std::string_view tag, const char* ns = nullptr) const { return findEntry(tag, ns); }
    std::string_view ElementChildLocalName(int index) const;
    // The member of this node's class that reads element child index, or nullptr when
    // none does (an element the reader does not know, a later occurrence of a single
    // member, an element in another namespace).
    const MemberInfo* MemberForChild(int index) const;

protected:
    // Lists a generated class keeps in its F<Member> fields are created on first use.
    template <class L>
    L* hostedList(L*& field, const char* itemTag, const ClassInfo* itemClass);

private:
    friend class TXMLDocument;
    friend class TXMLNodeList;
    friend class TXMLAttributeList;
    friend class TXMLNodeCollection;

    std::string_view namespaceOf(pugi::xml_node child) const;
    pugi::xml_node createChildElement(std::string_view tag, const char* ns, pugi::xml_node before);
    void requireAttached() const
    {
        if (!m_attached)
            detachedError();
    }
    [[noreturn]] static void detachedError();
    TXMLNode* childElementAt(int index, std::string_view tag, const char* ns);
    std::string childTextAt(int index, std::string_view tag, const char* ns);
    std::string elementText(pugi::xml_node el, TXMLNode* obj);
    pugi::xml_node scanNext(std::string_view tag, const char* ns, std::uint32_t hash) const;
    TXMLNode* scannedObject(pugi::xml_node el, std::string_view tag, std::uint32_t hash);
    bool scanAllowed() const { return m_indexGen != m_childGen && m_index.empty(); }
    int lookup(std::string_view tag, const char* ns, std::uint32_t hash, bool qualified) const;
    int nearCursor(std::string_view tag, const char* ns, std::uint32_t hash) const;
    void childrenChanged() { ++m_childGen; }
    // The element children in document order, with what lookups compare; rebuilt when
    // the child list changed, extended in place when an element is appended.
    struct ChildEntry {
        pugi::xml_node node;
        const char* name;
        std::uint32_t length;
        std::uint32_t local;   // offset of the local name (after the prefix's colon)
        std::uint32_t hash;    // of the local name
        mutable std::int8_t plain;   // no prefix and no attributes (the default namespace
                                     // applies); -1 until first asked
        bool firstOfName;      // no earlier element child has the same local name
        TXMLNode* obj;         // its object, once reached
    };
    std::pmr::vector<ChildEntry>& childIndex() const;
    void appendEntry(pugi::xml_node el) const;
    static ChildEntry makeEntry(pugi::xml_node el);
    static std::string_view localOf(const ChildEntry& e);
    std::string_view namespaceOfEntry(const ChildEntry& e) const;
    int findEntry(std::string_view tag, const char* ns) const;   // -1 when absent
    int findEntry(std::string_view tag, const char* ns, std::uint32_t hash, bool qualified) const;
    TXMLNode* entryObject(int index);
    void detach();
    pugi::xml_node childAt(int index) const;
    int childCount() const;

    const ClassInfo* m_cls;
    TXMLDocument* m_doc;
    pugi::xml_node m_node;
    bool m_attached;                // m_node is set (pugixml tests that out of line)
    TXMLNode* m_parent;
    std::string_view m_ns;          // this element's namespace
    std::string_view m_defaultNs;   // the default namespace in scope for its children
    std::uint64_t m_childGen = 0;   // counts changes of the child list
    mutable std::pmr::vector<ChildEntry> m_index;   // in the document's arena
    mutable std::uint64_t m_indexGen = ~std::uint64_t(0);
    mutable std::uint32_t m_cursor = 0;   // where the last lookup hit: reads go in schema order
    // The last lookup, by the address of its tag (generated code passes literals).
    mutable const char* m_lastTag = nullptr;
    mutable const char* m_lastNs = nullptr;
    mutable int m_lastResult = -1;
    mutable std::uint64_t m_lastGen = ~std::uint64_t(0);
    // Before the child index is first built, reads in schema order walk the children
    // instead: the last child reached so far (every element child up to it was the answer
    // of a read, in order) and two bits per hash of their names.
    mutable pugi::xml_node m_scanLast;   // valid when m_scanned
    mutable bool m_scanned = false;
    mutable std::uint64_t m_scanNames[2] = {0, 0};
    mutable std::uint64_t m_scanGen = ~std::uint64_t(0);
    // Objects of children reached by that walk (linked through m_scannedNext), until the
    // child index takes them over.
    mutable TXMLNode* m_scannedFirst = nullptr;
    TXMLNode* m_scannedNext = nullptr;
};

// Items hosted on an element: its child elements of one tag in one namespace.
// A list member (`TXMLDetList`) is one of these beside its host element; a collection
// element (`TXMLTransformsType`) is its own host.
class TXMLNodeCollection {
public:
    TXMLNodeCollection(TXMLNode& host, const char* itemTag, const ClassInfo* itemClass);
    virtual ~TXMLNodeCollection();
    TXMLNodeCollection(const TXMLNodeCollection&) = delete;
    TXMLNodeCollection& operator=(const TXMLNodeCollection&) = delete;

    int Count();
    TXMLNode* Nodes(int index);                       // "List index out of bounds (%d)"
    void Clear();
    void Delete(int index);                           // "List index out of bounds (%d)"
    int Remove(TXMLNode* node);                       // the index it had, -1 if no item

    TXMLNode& Host() const { return *m_host; }
    const char* ItemTag() const { return m_tag; }
    const ClassInfo* ItemClass() const { return m_itemClass; }   // nullptr: text items

protected:
    TXMLNode* itemAt(int index);
    // A new item element before the host's child node at index (counted over all its
    // child nodes), or appended for -1 / the child count; else "Argument out of range".
    // With pastEndAppends (the oldest layouts' readers) an index past the last child
    // node appends too.
    TXMLNode* AddItem(int index, bool pastEndAppends = false);
    TXMLNode* AddTextItem(int index, std::string_view value, bool pastEndAppends = false);
    std::string itemText(int index);
    template <class T>
    T* itemAs(TXMLNode* node);

private:
    void refresh();

    TXMLNode* m_host;
    const char* m_tag;
    const ClassInfo* m_itemClass;
    std::vector<TXMLNode*> m_items;
    std::uint64_t m_gen = ~std::uint64_t(0);
};

// An element that is at the same time the collection of its own repeated children
// (`docAnt`, `Transforms`, `Transform`).
class TXMLCollectionNode : public TXMLNode, public TXMLNodeCollection {
public:
    TXMLCollectionNode(const ClassInfo* cls, TXMLDocument& doc, pugi::xml_node node, TXMLNode* parent);
};

using IXMLNode = TXMLNode;
using IXMLNodeCollection = TXMLNodeCollection;
using IXMLDocument = TXMLDocument;

// Casts a node to a reader interface; a node of another class raises
// "Interface not supported".
template <class I>
I* Supports(TXMLNode* node)
{
    if (auto* p = dynamic_cast<I*>(node))
        return p;
    throw XmlError("Interface not supported");
}

// ---------------------------------------------------------------------------------------

// The XML document: the text it was loaded from (kept unchanged) and, while active, the
// parsed tree with its node objects.
class TXMLDocument {
public:
    TXMLDocument();
    explicit TXMLDocument(std::string text);
    ~TXMLDocument();
    TXMLDocument(const TXMLDocument&) = delete;
    TXMLDocument& operator=(const TXMLDocument&) = delete;

    XmlOptions& Options() { return m_options; }
    const XmlOptions& Options() const { return m_options; }

    // Replaces the text; an active document is deactivated first.
    void SetXML(std::string text);
    // The text as loaded, byte for byte; this is what stores and forwards use.
    const std::string& LoadedXML() const { return m_text; }
    // Active: the current tree serialized, additions made by reads included.
    // Inactive: the loaded text.
    std::string XML() const;

    bool Active() const { return m_active; }
    // Parses the text (empty text: an empty document); a parse failure raises
    // XmlParseError and leaves the document inactive. Deactivating frees the tree and
    // every node object.
    void SetActive(bool active);
    bool Modified() const { return m_modified; }

    TXMLNode* DocumentElement();                      // nullptr for an empty document

    // Binds the document element to a reader class: activates the document if needed,
    // adds the root element when there is none, and returns the root's object, of cls
    // when its name and namespace match (namespace without regard to case), else plain.
    TXMLNode* GetDocBinding(std::string_view tag, const ClassInfo& cls, std::string_view ns);

    // --- engine internals used by generated code ----------------------------------------
    template <class T, class... Args>
    T* make(Args&&... args);
    TXMLNode* nodeFor(pugi::xml_node node, TXMLNode* parent);   // the one object of a node
    TXMLNode* createObject(pugi::xml_node node, TXMLNode* parent);
    const ClassInfo* classForChild(const TXMLNode& parent, std::string_view qname, std::string_view local,
                                   std::uint32_t localHash, std::string_view childNs) const;
    std::string_view intern(std::string_view ns);
    void markModified() { m_modified = true; }
    std::pmr::memory_resource* arena() const { return m_arena.get(); }
    bool indented() const { return m_indented; }
    void forget(TXMLNode* obj);   // obj and everything below it leave the tree

private:
    void resetObjects();
    void destroyObjects();
    void checkText() const;

    XmlOptions m_options;
    std::string m_text;
    bool m_active = false;
    bool m_modified = false;
    bool m_indented = false;
    std::unique_ptr<pugi::xml_document> m_dom;
    std::unordered_map<const void*, TXMLNode*> m_objects;
    const ClassInfo* m_rootClass = nullptr;
    std::string m_rootTag;
    std::string m_rootNs;
    std::vector<std::unique_ptr<std::string>> m_namespaces;
    std::unique_ptr<std::pmr::monotonic_buffer_resource> m_arena;
    struct Owned {
        void* p;
        void (*destroy)(void*);
    };
    std::vector<Owned> m_owned;
};

// ---------------------------------------------------------------------------------------

template <class T, class... Args>
T* TXMLDocument::make(Args&&... args)
{
    void* mem = m_arena->allocate(sizeof(T), alignof(T));
    T* obj = new (mem) T(std::forward<Args>(args)...);
    m_owned.push_back({obj, [](void* p) { static_cast<T*>(p)->~T(); }});
    return obj;
}

template <class T>
T* TXMLNode::ChildAs(std::string_view tag, const char* ns)
{
    TXMLNode* n = ChildElement(tag, ns);
    if (n->classInfo() != &T::Info)
        throw XmlError("Interface not supported");
    return static_cast<T*>(n);
}

// Members are read in schema order, which is document order: the child a prefix-free tag
// names is most often the one of the last hit or the next one. It is the answer when its
// name is the first of its kind among the children and it lies in this node's namespace
// (no prefix, no attributes, the default namespace in scope is this node's); otherwise,
// and when the child index is not current, -1 sends the caller to the full lookup.
inline int TXMLNode::nearCursor(std::string_view tag, const char* ns, std::uint32_t hash) const
{
    if (ns || m_indexGen != m_childGen)
        return -1;
    if (!m_ns.empty() && (m_defaultNs.data() != m_ns.data() || m_defaultNs.size() != m_ns.size()))
        return -1;
    const size_t end = std::min<size_t>(m_index.size(), size_t(m_cursor) + 2);
    for (size_t i = m_cursor; i < end; ++i) {
        const ChildEntry& e = m_index[i];
        if (e.hash == hash && e.firstOfName && e.plain == 1 && e.length == tag.size()
            && std::char_traits<char>::compare(e.name, tag.data(), tag.size()) == 0) {
            m_cursor = std::uint32_t(i);
            return int(i);
        }
    }
    return -1;
}

template <class T>
T* TXMLNode::ChildAs(std::string_view tag, const char* ns, std::uint32_t tagHash)
{
    TXMLNode* n = ChildElement(tag, ns, tagHash);
    if (n->classInfo() != &T::Info)
        throw XmlError("Interface not supported");
    return static_cast<T*>(n);
}

template <class L>
L* TXMLNode::hostedList(L*& field, const char* itemTag, const ClassInfo* itemClass)
{
    if (!field)
        field = m_doc->make<L>(*this, itemTag, itemClass);
    return field;
}

template <class T>
T* TXMLNodeCollection::itemAs(TXMLNode* node)
{
    if (node->classInfo() != &T::Info)
        throw XmlError("Interface not supported");
    return static_cast<T*>(node);
}

} // namespace fiscal
