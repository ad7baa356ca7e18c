/*
 * Turns a bound tree into path and value pairs, and resolves such a path back to one value, both
 * guided by the ClassInfo table a node returns. walk recurses, carrying a path prefix that grows
 * with each level, and hands every leaf it reaches to the callback. ValueAt instead loops over the
 * segments of a path, moving one node pointer down a level each time. The two have to agree on how
 * a segment is spelled, so a change to one needs the same change in the other. ValueAt gives
 * nullopt at the first valid step the document lacks, and XmlError at a step that fits no member.
 */
#include "fiscal_documents/binding/Walk.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace fiscal {

namespace {

using Out = std::function<void(const std::string&, const std::string&)>;

std::string indexed(const char* tag, int i)
{
    return std::string(tag) + "[" + std::to_string(i) + "]";
}

// "nfe:det" gives "det". The view points into qname and is valid only as long as that string.
std::string_view localName(const char* qname)
{
    const char* colon = std::strchr(qname, ':');
    return colon ? std::string_view(colon + 1) : std::string_view(qname);
}

// In document order: each child element (and attribute) that a member of the class reads
// is read through that member; repeated children through their list, once.
void walk(TXMLNode& node, const std::string& path, const Out& out)
{
    const ClassInfo* cls = node.classInfo();
    if (!cls)
        return;
    // Members already written: a:Id and b:Id have the same local name and so find the same member,
    // and the second is dropped to keep each path unique.
    std::vector<const MemberInfo*> attributes;
    for (pugi::xml_attribute a = node.domNode().first_attribute(); a; a = a.next_attribute()) {
        const char* name = a.name();
        // Skips xmlns and xmlns:p but keeps a name such as xmlnsFoo. Reading name[5] is in bounds
        // because five characters have matched, so it is at worst the terminator.
        if (std::strncmp(name, "xmlns", 5) == 0 && (name[5] == 0 || name[5] == ':'))
            continue;
        const MemberInfo* m = FindMember(*cls, localName(name));
        if (!m || m->kind != MemberKind::Attribute
            || std::find(attributes.begin(), attributes.end(), m) != attributes.end())
            continue;
        attributes.push_back(m);
        out(path + "@" + m->tag, m->readText(node));
    }
    const int children = node.ElementChildCount();
    for (int i = 0; i < children; ++i) {
        const MemberInfo* m = node.MemberForChild(i);
        if (!m)
            continue;   // unknown to the reader, or not the occurrence its member reads
        switch (m->kind) {
        case MemberKind::Attribute:
            break;
        case MemberKind::Text:
            out(path + m->tag, m->readText(node));
            break;
        case MemberKind::Node:
            // The slash belongs to the prefix, so a leaf below just appends its own part:
            // "NFe/infNFe/" and "@Id".
            walk(*m->readNode(node), path + m->tag + "/", out);
            break;
        // The first item reached writes the whole list, so children det, obs, det come out as
        // det[0], det[1], obs.
        case MemberKind::List: {
            TXMLNodeCollection* list = m->readList(node);
            const int n = list->Count();
            for (int j = 0; j < n; ++j)
                walk(*list->Nodes(j), path + indexed(m->tag, j) + "/", out);
            break;
        }
        case MemberKind::TextList: {
            TXMLNodeCollection* list = m->readList(node);
            const int n = list->Count();
            for (int j = 0; j < n; ++j)
                out(path + indexed(m->tag, j), list->Nodes(j)->Text());
            break;
        }
        }
    }
    // The node may itself be a collection. Its items follow its attributes and mapped children,
    // and a null itemClass marks them as plain text.
    if (cls->itemTag) {
        auto* coll = dynamic_cast<TXMLNodeCollection*>(&node);
        const int n = coll ? coll->Count() : 0;
        for (int i = 0; i < n; ++i) {
            if (cls->itemClass)
                walk(*coll->Nodes(i), path + indexed(cls->itemTag, i) + "/", out);
            else
                out(path + indexed(cls->itemTag, i), coll->Nodes(i)->Text());
        }
    }
}

// ValueAt relies on this never returning: the code after a call uses the pointers and indexes the
// check has just vouched for.
[[noreturn]] void unknownPath(std::string_view path)
{
    throw XmlError("O caminho \"" + std::string(path) + "\" não corresponde a nenhum membro do leitor");
}

} // namespace

void DumpTree(TXMLNode& root, const Out& out)
{
    walk(root, std::string(), out);
}

std::optional<std::string> ValueAt(TXMLNode& root, std::string_view path)
{
    TXMLNode* node = &root;
    std::string_view rest = path;
    while (true) {
        const size_t slash = rest.find('/');
        // Without a slash left, substr(0, npos) takes the whole remainder as the last segment.
        const std::string_view seg = rest.substr(0, slash);
        const bool last = slash == std::string_view::npos;
        const ClassInfo* cls = node->classInfo();
        // An empty segment comes from an empty path or a doubled or trailing slash, and must be
        // refused before seg[0] is read.
        if (seg.empty() || !cls)
            unknownPath(path);

        if (seg[0] == '@') {
            if (!last)
                unknownPath(path);
            for (const MemberInfo& m : cls->members)
                if (m.kind == MemberKind::Attribute && seg.substr(1) == m.tag)
                    return node->HasAttribute(m.tag) ? std::optional(m.readText(*node)) : std::nullopt;
            unknownPath(path);
        }

        std::string_view name = seg;
        int index = -1;
        if (const size_t open = seg.find('['); open != std::string_view::npos) {
            if (seg.back() != ']')
                unknownPath(path);
            // For "det[12]", open is 3 and the size 7, so two characters are taken from position
            // 4: "12". The bracket check above keeps the length from wrapping below zero.
            const std::string_view digits = seg.substr(open + 1, seg.size() - open - 2);
            const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
            // Refuses "[]", "[1x]", "[-1]" and numbers too large for int. A negative index is thus
            // left to mean that no brackets were given.
            if (ec != std::errc() || p != digits.data() + digits.size() || index < 0)
                unknownPath(path);
            name = seg.substr(0, open);
        }

        TXMLNodeCollection* list = nullptr;
        bool textItems = false;
        const MemberInfo* member = nullptr;
        // Attributes are passed over because they are reachable only through "@".
        for (const MemberInfo& m : cls->members)
            if (m.kind != MemberKind::Attribute && name == m.tag)
                member = &m;
        if (member && (member->kind == MemberKind::List || member->kind == MemberKind::TextList)) {
            list = member->readList(*node);
            textItems = member->kind == MemberKind::TextList;
        } else if (!member && cls->itemTag && name == cls->itemTag) {
            // The node's own items are tried only when no member has this name. If the cast fails,
            // list stays null and the path is refused below.
            list = dynamic_cast<TXMLNodeCollection*>(node);
            textItems = !cls->itemClass;
        }

        if (list) {
            if (index < 0)
                unknownPath(path);
            // An index past the end is still a valid path, so it counts as absent, not as an
            // error.
            if (index >= list->Count())
                return std::nullopt;
            TXMLNode* item = list->Nodes(index);
            if (textItems) {
                if (!last)
                    unknownPath(path);
                return item->Text();
            }
            if (last)
                unknownPath(path);
            node = item;
        } else {
            if (!member || index >= 0)
                unknownPath(path);
            if (member->kind == MemberKind::Text) {
                if (!last)
                    unknownPath(path);
                // Presence is tested first so that a missing element gives nullopt and not
                // whatever readText would return for it.
                if (!node->FindChildElement(member->tag, member->ns))
                    return std::nullopt;
                return member->readText(*node);
            }
            if (last)
                unknownPath(path);
            if (!node->FindChildElement(member->tag, member->ns))
                return std::nullopt;
            node = member->readNode(*node);
        }
        // slash is a real position here, since every branch for a last segment has returned or
        // thrown. With npos, slash + 1 would be 0 and the same segment would repeat forever.
        rest = rest.substr(slash + 1);
    }
}

} // namespace fiscal
