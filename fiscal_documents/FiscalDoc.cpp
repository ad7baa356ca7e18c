/*
 * Chooses the reader that fits a processed fiscal XML and prints the bound tree, either whole as
 * path=value lines or as single values asked for by path. run checks the arguments, loads the
 * file, activates the document, asks readerFor for a reader and only then binds and walks the
 * tree; the exit status tells a usage or reading failure from an unsupported document. fuzzOne
 * takes the same route from a byte buffer without printing, then tries the readers one after
 * another on the same document. Both depend on the table that readers() builds once.
 */
#include "fiscal_documents/FiscalDoc.h"

#include "fiscal_documents/binding/Walk.h"
#include "fiscal_documents/readers.inc"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fiscaldoc {

namespace {

bool sameText(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal gets only the start of b and would read past
    // a shorter one. The casts keep bytes above 127 from reaching tolower as negative numbers,
    // which is undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string supportedList()
{
    std::string s;
    for (const fiscal::ReaderInfo* r : readers()) {
        // Documents are parted by "; " and versions by ", ": a document D with versions 1 and 2,
        // then E with 3, gives "D 1, 2; E 3".
        if (!s.empty())
            s += "; ";
        s += std::string(r->document) + " ";
        for (size_t i = 0; i < r->versions.size(); ++i)
            s += (i ? ", " : "") + std::string(r->versions[i]);
    }
    return s;
}

bool readFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    // An empty file sets the fail bit of ss, not of in, so it still counts as read and yields an
    // empty text; run then finds no root and ends with status 2.
    ss << in.rdbuf();
    if (in.bad())
        return false;
    text = std::move(ss).str();
    return true;
}

// Reads every member of a node, to the given depth, as a caller that does not know the
// document would: absent members are created on the way.
void touch(fiscal::TXMLNode& node, int depth)
{
    const fiscal::ClassInfo* cls = node.classInfo();
    // Ends the walk at nodes without a class, whose members are unknown, and at the depth limit.
    // Since absent nodes are created by being read, a type that contains itself would otherwise
    // grow without end.
    if (!cls || depth <= 0)
        return;
    for (const fiscal::MemberInfo& m : cls->members) {
        switch (m.kind) {
        case fiscal::MemberKind::Attribute:
        case fiscal::MemberKind::Text:
            (void)m.readText(node);
            break;
        case fiscal::MemberKind::Node:
            touch(*m.readNode(node), depth - 1);
            break;
        case fiscal::MemberKind::List:
        case fiscal::MemberKind::TextList: {
            fiscal::TXMLNodeCollection* list = m.readList(node);
            // At most two items of a list are visited, which bounds the work on long lists.
            const int n = std::min(list->Count(), 2);
            for (int i = 0; i < n; ++i) {
                if (m.kind == fiscal::MemberKind::List)
                    touch(*list->Nodes(i), depth - 1);
                else
                    (void)list->Nodes(i)->Text();
            }
            break;
        }
        }
    }
}

} // namespace

const std::vector<const fiscal::ReaderInfo*>& readers()
{
    static const std::vector<const fiscal::ReaderInfo*> all = [] {
        using Entry = const fiscal::ReaderInfo& (*)();
        // The macro must expand to nothing or to entries that end in a comma. The closing nullptr
        // keeps the array from being empty in the first case, and the loop below skips it.
        const Entry entries[] = {KORVA_FISCAL_READERS nullptr};
        std::vector<const fiscal::ReaderInfo*> v;
        for (Entry e : entries)
            if (e)
                v.push_back(&e());
        return v;
    }();
    return all;
}

const fiscal::ReaderInfo* readerFor(fiscal::TXMLDocument& doc, std::string* version)
{
    fiscal::TXMLNode* root = doc.DocumentElement();
    std::string v;
    // HasAttribute is asked first because GetAttribute may create a missing attribute, and this
    // function must leave the document as it was.
    if (root && root->HasAttribute("versao"))
        v = root->GetAttribute("versao");
    // Set before the early returns, so that a caller can name the version in its refusal.
    if (version)
        *version = v;
    if (!root)
        return nullptr;
    const std::string local = root->LocalName();
    for (const fiscal::ReaderInfo* r : readers()) {
        // The element name must match exactly, the namespace in any ASCII case.
        if (local != r->rootTag || !sameText(root->NamespaceURI(), r->ns))
            continue;
        // Versions are compared as text: "4.0" does not match a unit that lists "4.00".
        if (std::find(r->versions.begin(), r->versions.end(), v) != r->versions.end())
            return r;
    }
    return nullptr;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const bool dump = args.size() == 2 && args[0] == "dump";
    const bool get = args.size() >= 3 && args[0] == "get";
    if (!dump && !get) {
        err << "uso: fiscal-doc dump ARQUIVO\n"
               "     fiscal-doc get ARQUIVO CAMINHO...\n"
               "CAMINHO: elementos abaixo da raiz separados por /, item de lista como nome[i] (de 0),\n"
               "atributo como @nome; por exemplo NFe/infNFe/det[0]/prod/cProd ou NFe/infNFe/@Id\n";
        return 1;
    }
    const std::string& file = args[1];
    std::string text;
    if (!readFile(file, text)) {
        err << "fiscal-doc: não foi possível ler o arquivo \"" << file << "\"\n";
        return 1;
    }

    fiscal::TXMLDocument doc(std::move(text));
    try {
        doc.SetActive(true);
    } catch (const fiscal::XmlError& e) {
        err << "fiscal-doc: " << file << ": não é um XML válido:\n" << e.what() << "\n";
        return 2;
    }
    std::string version;
    const fiscal::ReaderInfo* reader = readerFor(doc, &version);
    if (!reader) {
        fiscal::TXMLNode* root = doc.DocumentElement();
        err << "fiscal-doc: " << file << ": não é uma NF-e ou um CT-e processado de versão suportada"
            << " (elemento raiz \"" << (root ? root->NodeName() : std::string()) << "\", versão \"" << version
            << "\"); versões suportadas: " << supportedList() << "\n";
        return 2;
    }

    try {
        fiscal::TXMLNode* root = reader->bind(doc);
        if (dump) {
            out << "layout=" << reader->document << " " << version << "\n";
            fiscal::DumpTree(*root, [&](const std::string& path, const std::string& value) {
                out << path << "=" << value << "\n";
            });
        } else {
            // A path without a value still prints an empty line, so that output and arguments can
            // be paired by position.
            for (size_t i = 2; i < args.size(); ++i)
                out << fiscal::ValueAt(*root, args[i]).value_or(std::string()) << "\n";
        }
    } catch (const fiscal::XmlError& e) {
        // Pushes out the values already written before the message goes to the other stream.
        out.flush();
        err << "fiscal-doc: " << file << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}

void fuzzOne(const std::uint8_t* data, std::size_t size)
{
    fiscal::TXMLDocument doc(std::string(reinterpret_cast<const char*>(data), size));
    try {
        doc.SetActive(true);
    } catch (const fiscal::XmlError&) {
        return;
    }
    std::size_t total = 0;
    const auto sink = [&](const std::string& path, const std::string& value) { total += path.size() + value.size(); };
    try {
        if (const fiscal::ReaderInfo* r = readerFor(doc)) {
            fiscal::TXMLNode* root = r->bind(doc);
            fiscal::DumpTree(*root, sink);
            (void)fiscal::ValueAt(*root, "@versao");
        }
    } catch (const fiscal::XmlError&) {
    }
    // Every reader on every input: the wrong ones refuse, the right one reads and grows
    // the tree, which must still serialize.
    for (const fiscal::ReaderInfo* r : readers()) {
        // The try sits inside the loop so that one reader's refusal does not keep the next ones
        // from running.
        try {
            touch(*r->bind(doc), 4);
        } catch (const fiscal::XmlError&) {
        }
    }
    total += doc.XML().size();
    (void)total;
}

} // namespace fiscaldoc
