// The binding engine on the small schema of bindtest.schema.
#include "tests/fiscal_documents/binding/bindtest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace bindtest;

// The default namespace declared here covers unprefixed elements in the body. Tests that need
// another root, a prefix or no namespace write out their own document instead.
const std::string kOpen = R"(<doc xmlns="urn:korva:teste" ver="1">)";

// The body goes in as it is, without escaping, so a test can pass comments, CDATA or deliberately
// malformed markup.
std::string doc(const std::string& body)
{
    return kOpen + body + "</doc>";
}

// Parses in the constructor, so malformed text throws before a test has an object. Tests about
// refused text therefore build a TXMLDocument themselves. The bound objects are used while this
// struct, which holds the document, is alive.
struct Loaded {
    explicit Loaded(std::string text) : document(std::move(text)) { document.SetActive(true); }
    // Binds on the first call and returns the same pointer afterwards, which the tests comparing
    // object addresses rely on.
    IXMLDoc* root()   // bound once: binding again wraps the tree anew
    {
        if (!bound)
            bound = GetDoc(document);
        return bound;
    }
    fiscal::TXMLDocument document;
    IXMLDoc* bound = nullptr;
};

// Turns the outcome into text so that a refusal and a success are compared in the same way.
// Exceptions other than XmlError pass through and fail the test.
std::string errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const fiscal::XmlError& e) {
        return e.technical();   // the component's own text; what() is its Portuguese
    }
    return "(no error)";
}

// --- leaves -------------------------------------------------------------------------

struct LeafCase {
    // Becomes the suffix of the test's name, so it has to be unique in its list and made of
    // letters, digits or underscores.
    const char* name;
    std::string head;     // content of <head>
    std::string expected; // value of member a
};

class LeafRead : public testing::TestWithParam<LeafCase> {};

TEST_P(LeafRead, ReadsTheTextAsTheDocumentHoldsIt)
{
    Loaded d(doc("<head>" + GetParam().head + "</head>"));
    EXPECT_EQ(d.root()->Get_head()->Get_a(), GetParam().expected);
}

// Blanks and the tab survive untrimmed, while references are resolved: &#65; reads as A. A missing
// element and an empty one both read as empty text, and of two elements with the same name the
// first counts.
INSTANTIATE_TEST_SUITE_P(Binding, LeafRead, testing::Values(
    LeafCase{"plain", "<a>41</a>", "41"},
    LeafCase{"blanksKept", "<a>  12.50 \t</a>", "  12.50 \t"},
    LeafCase{"cdata", "<a><![CDATA[<x> & y]]></a>", "<x> & y"},
    LeafCase{"entities", "<a>A &amp; B &#65;</a>", "A & B A"},
    LeafCase{"selfClosing", "<a/>", ""},
    LeafCase{"openAndClose", "<a></a>", ""},
    LeafCase{"absent", "<b>x</b>", ""},
    LeafCase{"firstOfTwo", "<a>1</a><a>2</a>", "1"},
    LeafCase{"afterOtherChildren", "<b>x</b><!-- c --><a>9</a>", "9"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Binding, AbsentLeafIsCreatedOnceAndSerializedWhileTheLoadedTextStays)
{
    const std::string text = doc("<head><a>1</a></head>");
    Loaded d(text);
    auto* head = d.root()->Get_head();
    // The first read creates the element and the second must find it; otherwise the child count
    // below would be 3 and not 2.
    EXPECT_EQ(head->Get_c(), "");
    EXPECT_EQ(head->Get_c(), "");
    // Reading an absent member is enough to mark the document as modified, while LoadedXML still
    // returns the text as it came in.
    EXPECT_TRUE(d.document.Modified());
    EXPECT_EQ(d.document.LoadedXML(), text);
    const std::string now = d.document.XML();
    // The created leaf is written with an opening and a closing tag, not in the self-closing form.
    EXPECT_NE(now.find("<head><a>1</a><c></c></head>"), std::string::npos) << now;
    // the created element is the last child and is found again
    EXPECT_EQ(head->ChildNodes().Count(), 2);
    EXPECT_EQ(head->ChildNodes().Last()->NodeName(), "c");
}

TEST(Binding, CreatedElementTakesTheParentPrefixAndIndentation)
{
    // This document declares no default namespace, so a new element without the prefix would fall
    // outside the layout's namespace.
    Loaded prefixed(R"(<t:doc xmlns:t="urn:korva:teste"><t:head><t:a>1</t:a></t:head></t:doc>)");
    auto* head = prefixed.root()->Get_head();
    EXPECT_EQ(head->Get_a(), "1");   // matched by local name
    // The value is not needed; the read is made for its side effect of creating the element.
    head->Get_b();
    EXPECT_NE(prefixed.document.XML().find("<t:a>1</t:a><t:b></t:b>"), std::string::npos) << prefixed.document.XML();

    // The new element goes on its own line with the two tabs of its sibling, and the closing head
    // tag keeps its single tab.
    Loaded indented(kOpen + "\n\t<head>\n\t\t<a>1</a>\n\t</head>\n</doc>");
    indented.root()->Get_head()->Set_b("2");
    EXPECT_NE(indented.document.XML().find("<a>1</a>\n\t\t<b>2</b>\n\t</head>"), std::string::npos)
        << indented.document.XML();
}

TEST(Binding, WritesReplaceTheTextOrCreateTheElement)
{
    // Covers three starting points: a has text, blanks included, that is replaced whole; b is
    // self-closing and gains text; c is absent and is created even though the value written is
    // empty.
    Loaded d(doc("<head><a> old </a><b/></head>"));
    auto* head = d.root()->Get_head();
    head->Set_a("novo");
    head->Set_b("x");
    head->Set_c("");
    EXPECT_EQ(head->Get_a(), "novo");
    EXPECT_EQ(head->Get_b(), "x");
    EXPECT_NE(d.document.XML().find("<a>novo</a><b>x</b><c></c>"), std::string::npos) << d.document.XML();
}

TEST(Binding, ElementContentOrACommentBesideTheTextRaisesOnReadAndWrite)
{
    // Element a holds another element, and b holds a text followed by a comment, which makes two
    // child nodes. Neither is a single text, so there is no one value to return.
    Loaded d(doc("<head><a><z/></a><b>1<!-- n --></b></head>"));
    auto* head = d.root()->Get_head();
    EXPECT_EQ(errorOf([&] { head->Get_a(); }), "Element \"a\" does not contain a single text node");
    // Writing is refused as well, so the nested element is not silently overwritten.
    EXPECT_EQ(errorOf([&] { head->Set_a("v"); }), "Element \"a\" does not contain a single text node");
    EXPECT_EQ(errorOf([&] { head->Get_b(); }), "Element \"b\" does not contain a single text node");
}

TEST(Binding, WithoutAutoCreateAnAbsentMemberIsNotFound)
{
    fiscal::TXMLDocument d(doc("<head/>"));
    // Set before GetDoc, which activates the document, so the option is already in force for the
    // first member read.
    d.Options().nodeAutoCreate = false;
    auto* head = GetDoc(d)->Get_head();
    EXPECT_EQ(errorOf([&] { head->Get_a(); }), "Node \"a\" not found");
    // A list needs no element of its own: with no items it is merely empty, so counting raises
    // nothing even when creation is off.
    EXPECT_EQ(errorOf([&] { GetDoc(d)->Get_item()->Count(); }), "(no error)");
}

TEST(Binding, EveryFailureSaysInPortugueseWhatWasWrongAndKeepsItsOwnText)
{
    // Pairs the component's own text with what what() must show for it.
    struct Case { const char* technical; const char* shown; };
    // Names and indexes inside the technical text, such as nNF or 2, must reappear in the
    // Portuguese one. The last case is already Portuguese and comes through unchanged, without a
    // repeat in parentheses.
    const Case cases[] = {
        {"Element \"nNF\" does not contain a single text node",
         "O elemento \"nNF\" não contém um único texto (Element \"nNF\" does not contain a single text node)"},
        {"Node \"dhEmi\" not found", "O elemento \"dhEmi\" não foi encontrado (Node \"dhEmi\" not found)"},
        {"List index out of bounds (2)", "Índice fora da lista (2) (List index out of bounds (2))"},
        {"Argument out of range", "Argumento fora do intervalo (Argument out of range)"},
        {"Interface not supported", "O documento ou elemento não é do tipo que o leitor espera (Interface not supported)"},
        {"O caminho \"x\" não corresponde a nenhum membro do leitor", "O caminho \"x\" não corresponde a nenhum membro do leitor"},
    };
    for (const Case& c : cases) {
        const fiscal::XmlError e(c.technical);
        EXPECT_EQ(std::string(e.what()), c.shown);
        EXPECT_EQ(e.technical(), c.technical);
    }
}

// --- attributes -----------------------------------------------------------------------

TEST(Binding, AbsentAttributeReadsEmptyAndIsAddedEmpty)
{
    Loaded d(doc("<item><name>x</name></item>"));
    auto* item = d.root()->Get_item()->Get_Item(0);
    EXPECT_EQ(d.root()->Get_ver(), "1");
    // Asked before the read because the read itself adds the attribute, as the same question two
    // lines below shows.
    EXPECT_FALSE(item->HasAttribute("n"));
    EXPECT_EQ(item->Get_n(), "");
    EXPECT_TRUE(item->HasAttribute("n"));
    // Writing an empty value keeps the attribute, serialized as n="", and does not remove it.
    item->Set_n("");
    EXPECT_NE(d.document.XML().find(R"(<item n="">)"), std::string::npos) << d.document.XML();
}

// --- namespaces -----------------------------------------------------------------------

TEST(Binding, ChildInAnotherNamespaceIsNotFoundAndANewOneIsCreated)
{
    // The inner default namespace moves both head and its a out of the layout, so the value "fora"
    // must not be seen.
    Loaded d(doc(R"(<head xmlns="urn:korva:outro"><a>fora</a></head>)"));
    auto* head = d.root()->Get_head();
    EXPECT_EQ(head->Get_a(), "");
    EXPECT_EQ(head->NamespaceURI(), "urn:korva:teste");
    // The head from the other namespace stays in place beside the created one.
    EXPECT_EQ(d.root()->ChildNodes().Count(), 2);
}

TEST(Binding, NamespacesResolveThroughAncestorsAndCompareWithoutCase)
{
    // Prefixes p and q are bound to the same name in different case, and each element takes its
    // namespace from a declaration on the root. Matching by prefix or by exact case would miss
    // head or a.
    Loaded d(R"(<p:doc xmlns:p="URN:KORVA:TESTE" xmlns:q="urn:korva:teste"><q:head><p:a>sim</p:a></q:head></p:doc>)");
    EXPECT_EQ(d.root()->Get_head()->Get_a(), "sim");
}

TEST(Binding, MemberWithItsOwnNamespaceFindsItsElementThere)
{
    // The first foreign element is in the layout's namespace and comes earlier, so a match by name
    // alone would return "aqui".
    Loaded d(doc(R"(<foreign><a>aqui</a></foreign><foreign xmlns="urn:korva:outro"><a>fora</a></foreign>)"));
    EXPECT_EQ(d.root()->Get_foreign()->Get_a(), "fora");
    // absent: created declaring its namespace
    Loaded e(doc(""));
    // A single read creates both levels. Only foreign declares the namespace; the a inside it
    // inherits the declaration.
    e.root()->Get_foreign()->Get_a();
    EXPECT_NE(e.document.XML().find(R"(<foreign xmlns="urn:korva:outro"><a></a></foreign>)"), std::string::npos)
        << e.document.XML();
}

// --- root -----------------------------------------------------------------------------

struct RootCase {
    const char* name;
    std::string text;
    // Written without angle brackets, which the test adds when it searches the message.
    std::string root;            // the root the message names
    std::string namespaceText;   // what it says of the namespace
};

class RootRefused : public testing::TestWithParam<RootCase> {};

TEST_P(RootRefused, InterfaceNotSupported)
{
    fiscal::TXMLDocument d(GetParam().text);
    // The first call checks the technical text; the second, below, catches the exception itself
    // because errorOf does not return what(). The refusal must therefore repeat on the same
    // document.
    EXPECT_EQ(errorOf([&] { GetDoc(d); }), "Interface not supported");
    try {
        GetDoc(d);
    } catch (const fiscal::XmlError& e) {
        // In Portuguese, naming the root found, with the technical text kept at the end.
        const std::string m = e.what();
        // rfind from position 0 that returns 0 is a test for the beginning of the string.
        EXPECT_EQ(m.rfind("O documento não é um doc de ", 0), 0u) << m;
        EXPECT_NE(m.find("a raiz é <" + GetParam().root + ">"), std::string::npos) << m;
        EXPECT_NE(m.find(GetParam().namespaceText), std::string::npos) << m;
        // 26 is the length of the expected ending: 23 characters of message, two parentheses and
        // the blank before them.
        EXPECT_EQ(m.substr(m.size() - 26), " (Interface not supported)") << m;
    }
}

// Tag names are compared with their case, so Doc is refused although its namespace is right;
// namespaces are compared without case. When only the name is wrong, the message gives the
// expected root and not a namespace.
INSTANTIATE_TEST_SUITE_P(Binding, RootRefused, testing::Values(
    RootCase{"otherName", R"(<head xmlns="urn:korva:teste"/>)", "head", "(esperada <doc>)"},
    RootCase{"noNamespace", "<doc/>", "doc", "sem namespace (esperado \"urn:korva:teste\")"},
    RootCase{"otherNamespace", R"(<doc xmlns="urn:korva:outro"/>)", "doc",
             "no namespace \"urn:korva:outro\" (esperado \"urn:korva:teste\")"},
    RootCase{"caseOfTheTag", R"(<Doc xmlns="urn:korva:teste"/>)", "Doc", "(esperada <doc>)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Binding, EmptyTextBindsToAnEmptyRootInTheLayoutNamespace)
{
    // No text is given and SetActive is not called: GetDoc activates the document and supplies the
    // root, in the layout's namespace.
    fiscal::TXMLDocument d;
    auto* root = GetDoc(d);
    EXPECT_TRUE(d.Active());
    EXPECT_EQ(root->Get_head()->Get_a(), "");
    EXPECT_EQ(root->Get_item()->Count(), 0);
    EXPECT_EQ(root->Get_bag()->Count(), 0);
    EXPECT_EQ(d.XML().rfind(R"(<doc xmlns="urn:korva:teste">)", 0), 0u) << d.XML();
}

TEST(Binding, RebindingGivesTheSameTreeAgain)
{
    Loaded d(doc("<head><a>1</a></head>"));
    // Binds twice on purpose, past the cached pointer of Loaded. The objects from the first
    // binding must still read correctly after the second.
    auto* first = GetDoc(d.document);
    auto* second = GetDoc(d.document);
    EXPECT_EQ(second->Get_head()->Get_a(), "1");
    EXPECT_EQ(first->Get_head()->Get_a(), "1");
}

// --- parse errors ---------------------------------------------------------------------

TEST(Binding, ParseErrorNamesReasonLineAndTheTextWhereItGaveUp)
{
    fiscal::TXMLDocument d(kOpen + "\n<head>\n<a>1</b>\n</head></doc>");
    try {
        d.SetActive(true);
        FAIL() << "parsed";
    } catch (const fiscal::XmlParseError& e) {
        EXPECT_EQ(e.line(), 3);
        EXPECT_FALSE(e.reason().empty());
        EXPECT_EQ(e.reason(), "Start-end tags mismatch");
        EXPECT_EQ(e.technical(), e.reason());
        // The message is built from the Portuguese reason, the technical reason in parentheses,
        // the line number and then the excerpt of the text on a line of its own.
        EXPECT_EQ(std::string(e.what()), "Documento XML inválido: a marca de fim não fecha o elemento aberto"
                                         " (Start-end tags mismatch)\nLinha: 3\n" + e.source());
        // The excerpt is capped at 40 bytes, so a long document does not end up inside the
        // message.
        EXPECT_LE(e.source().size(), 40u);
    }
    // A failed parse leaves the document inactive, so the later binding parses again and meets the
    // same error.
    EXPECT_FALSE(d.Active());
    EXPECT_THROW(GetDoc(d), fiscal::XmlParseError);   // binding activates, and fails the same way
}

struct BadText {
    const char* name;
    std::string text;
    // Only the translated reason; the test adds the fixed beginning and the technical reason
    // around it.
    const char* portuguese;   // what the refusal says
};

class Refused : public testing::TestWithParam<BadText> {};

TEST_P(Refused, AsParseErrorInPortuguese)
{
    fiscal::TXMLDocument d(GetParam().text);
    try {
        d.SetActive(true);
        FAIL() << "parsed";
    } catch (const fiscal::XmlParseError& e) {
        const std::string m = e.what();
        // The technical reason is taken from the exception, so this checks the translation and the
        // layout of the message but not the English wording.
        EXPECT_EQ(m.rfind(std::string("Documento XML inválido: ") + GetParam().portuguese + " (" + e.reason() + ")\nLinha: ", 0),
                  0u)
            << m;
    }
}

// A document with a DTD is refused for having one, whatever its entities would expand to. nbsp is
// an HTML entity that XML does not predefine. The numeric cases cover zero in decimal and
// hexadecimal, a control character, a surrogate, a noncharacter and 1114112, which is 0x110000,
// one past the last Unicode code point. References in attribute values are held to the same rule.
INSTANTIATE_TEST_SUITE_P(Binding, Refused, testing::Values(
    BadText{"truncated", kOpen + "<head><a>1</a>", "a marca de fim não fecha o elemento aberto"},
    BadText{"dtd", R"(<!DOCTYPE doc [<!ENTITY a "aaaa"><!ENTITY b "&a;&a;&a;">]>)" + doc("<head><a>&b;</a></head>"),
            "o documento traz uma DTD (<!DOCTYPE>), que nenhum documento fiscal traz"},
    BadText{"undefinedEntity", doc("<head><a>&nbsp;</a></head>"), "referência de entidade (&...;) indefinida ou malformada"},
    BadText{"bareAmpersand", doc("<head><a>A & B</a></head>"), "referência de entidade (&...;) indefinida ou malformada"},
    BadText{"twoRoots", doc("") + doc(""), "há mais de um elemento raiz"},
    BadText{"noElement", "texto solto", "nenhum elemento raiz encontrado (o texto está vazio ou não é XML)"},
    BadText{"nulReference", doc("<head><a>ab&#0;cd</a></head>"), "referência a um caractere que o XML não permite"},
    BadText{"nulHexReference", doc("<head><a>ab&#x0;cd</a></head>"), "referência a um caractere que o XML não permite"},
    BadText{"controlReference", doc("<head><a>&#x1F;</a></head>"), "referência a um caractere que o XML não permite"},
    BadText{"surrogateReference", doc("<head><a>&#xD800;</a></head>"), "referência a um caractere que o XML não permite"},
    BadText{"nonCharacterReference", doc("<head><a>&#xFFFE;</a></head>"), "referência a um caractere que o XML não permite"},
    BadText{"beyondUnicodeReference", doc("<head><a>&#1114112;</a></head>"), "referência a um caractere que o XML não permite"},
    BadText{"nulReferenceInAttribute", doc(R"(<item n="&#0;"/>)"), "referência a um caractere que o XML não permite"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Binding, ForbiddenCharacterReferenceNamesItsPlace)
{
    fiscal::TXMLDocument d(doc("<head><a>ab&#0;cd</a></head>"));
    try {
        d.SetActive(true);
        FAIL() << "parsed";
    } catch (const fiscal::XmlParseError& e) {
        EXPECT_EQ(e.reason(), "Reference to a character XML does not allow");
        // The excerpt starts at the reference itself, not at the "ab" before it, so the reader is
        // shown the exact spot.
        EXPECT_EQ(e.source().substr(0, 4), "&#0;");
    }
}

TEST(Binding, AllowedCharacterReferencesRead)
{
    // Tab and line feed are permitted although they lie below 0x20, and 0xD7FF is the last code
    // point before the surrogates. The results are UTF-8: 0xE9 takes two bytes and 0x1F600 takes
    // four.
    Loaded d(doc("<head><a>&#9;&#x41;&#10;&#xE9;&#x1F600;&#xD7FF;</a></head>"));
    EXPECT_EQ(d.root()->Get_head()->Get_a(), "\tA\n\xC3\xA9\xF0\x9F\x98\x80\xED\x9F\xBF");
}

TEST(Binding, AmpersandInsideCdataOrCommentIsText)
{
    // Both places hold a bare ampersand that would be an error in ordinary text, so the check on
    // references has to skip comments and CDATA sections.
    Loaded d(doc("<!-- a & b --><head><a><![CDATA[A & B]]></a></head>"));
    EXPECT_EQ(d.root()->Get_head()->Get_a(), "A & B");
}

TEST(Binding, DeeplyNestedInputLoadsAndSerializes)
{
    std::string deep;
    // At 200000 levels, code that recursed once per level could exhaust the stack while parsing,
    // serializing or freeing the tree.
    for (int i = 0; i < 200000; ++i)
        deep += "<z>";
    for (int i = 0; i < 200000; ++i)
        deep += "</z>";
    Loaded d(doc(deep));
    // The nested elements contain no head, so this read also creates one beside them.
    EXPECT_EQ(d.root()->Get_head()->Get_a(), "");
    EXPECT_GT(d.document.XML().size(), deep.size());
}

// --- lists ----------------------------------------------------------------------------

TEST(Binding, ListItemsInDocumentOrderAmongOtherChildren)
{
    // Six child nodes follow one another here, and three count as items: head, the loose text and
    // the item from the other namespace are passed over without disturbing the order.
    Loaded d(doc(R"(<item n="1"/><head/><item n="2"/>text<item n="3"/><o:item xmlns:o="urn:korva:outro"/>)"));
    auto* root = d.root();
    auto* items = root->Get_item();
    EXPECT_EQ(items, root->Get_item());   // the same object on every call
    ASSERT_EQ(items->Count(), 3);
    EXPECT_EQ(items->Get_Item(0)->Get_n(), "1");
    EXPECT_EQ(items->Get_Item(2)->Get_n(), "3");
    // Nodes gives the underlying node and Get_Item the typed object, both by the same index over
    // items.
    EXPECT_EQ(items->Nodes(1)->GetAttribute("n"), "2");
    EXPECT_EQ(items->Get_Item(1), items->Items(1));
}

TEST(Binding, ListIndexOutOfBounds)
{
    Loaded d(doc(R"(<item n="1"/><item n="2"/>)"));
    auto* items = d.root()->Get_item();
    // With two items the valid indexes are 0 and 1, so the index equal to the count is already
    // refused. The message repeats the index asked for, negative ones included.
    EXPECT_EQ(errorOf([&] { items->Get_Item(2); }), "List index out of bounds (2)");
    EXPECT_EQ(errorOf([&] { items->Get_Item(-1); }), "List index out of bounds (-1)");
    EXPECT_EQ(errorOf([&] { items->Nodes(5); }), "List index out of bounds (5)");
    EXPECT_EQ(errorOf([&] { items->Delete(2); }), "List index out of bounds (2)");
    Loaded empty(doc(""));
    EXPECT_EQ(errorOf([&] { empty.root()->Get_item()->Get_Item(0); }), "List index out of bounds (0)");
}

struct InsertCase {
    const char* name;
    // Because head counts too, this is not an index into the list of items.
    int index;            // over all child nodes of <doc>: item, head, item
    std::string names;    // expected order of child element names/attributes after insert
};

class ListInsert : public testing::TestWithParam<InsertCase> {};

TEST_P(ListInsert, PlacesTheNewItemAmongTheHostsChildNodes)
{
    Loaded d(doc(R"(<item n="1"/><head/><item n="2"/>)"));
    auto* items = d.root()->Get_item();
    ASSERT_EQ(items->Count(), 2);
    items->Insert(GetParam().index)->Set_n("new");
    // Each name is followed by a blank, which is why the expected strings end in one.
    std::string order;
    for (int i = 0; i < items->Count(); ++i)
        order += items->Get_Item(i)->Get_n() + " ";
    EXPECT_EQ(order, GetParam().names);
}

// Indexes 1 and 2 give the same order of items, since they differ only in falling before or after
// head. Index 3 equals the child count and appends, as -1 does.
INSTANTIATE_TEST_SUITE_P(Binding, ListInsert, testing::Values(
    InsertCase{"first", 0, "new 1 2 "},
    InsertCase{"beforeHead", 1, "1 new 2 "},
    InsertCase{"beforeSecondItem", 2, "1 new 2 "},
    InsertCase{"atChildCount", 3, "1 2 new "},
    InsertCase{"minusOneAppends", -1, "1 2 new "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Binding, InsertOutsideTheChildNodesIsRefusedAndChangesNothing)
{
    Loaded d(doc(R"(<item n="1"/><head/>)"));
    auto* items = d.root()->Get_item();
    const std::string before = d.document.XML();
    // There are two child nodes, so 2 would still append and 3 is the first index refused. At the
    // other end -1 means append, which makes -2 the first refused.
    EXPECT_EQ(errorOf([&] { items->Insert(3); }), "Argument out of range");
    EXPECT_EQ(errorOf([&] { items->Insert(-2); }), "Argument out of range");
    // The whole text is compared, so a refused insert must not leave a half-made element behind.
    EXPECT_EQ(d.document.XML(), before);
    EXPECT_EQ(items->Count(), 1);
}

TEST(Binding, AddDeleteRemoveAndClearChangeTheDocument)
{
    Loaded d(doc(R"(<item n="1"/><item n="2"/><item n="3"/>)"));
    auto* items = d.root()->Get_item();
    auto* added = items->Add();
    added->Set_n("4");
    EXPECT_EQ(items->Count(), 4);
    // Add appends and returns the same object that the list later gives for that position.
    EXPECT_EQ(items->Get_Item(3), added);
    items->Delete(0);
    EXPECT_EQ(items->Get_Item(0)->Get_n(), "2");
    // After the deletion the items are 2, 3 and 4, so index 1 is the one numbered 3.
    fiscal::TXMLNode* second = items->Nodes(1);
    // Remove returns the index the node had, and -1 once it is no longer in the list.
    EXPECT_EQ(items->Remove(second), 1);
    EXPECT_EQ(items->Remove(second), -1);
    // The removed node can still be asked whether it is attached, but reading its content raises
    // an error and does not return stale text.
    EXPECT_FALSE(second->isAttached());
    EXPECT_EQ(errorOf([&] { second->Text(); }), "Node is no longer part of the document");
    ASSERT_EQ(items->Count(), 2);
    EXPECT_EQ(items->Get_Item(1)->Get_n(), "4");
    items->Clear();
    EXPECT_EQ(items->Count(), 0);
    EXPECT_EQ(d.document.XML().find("<item"), std::string::npos);
}

TEST(Binding, ListFollowsAddAndInsert)
{
    Loaded d(doc(R"(<item n="1"/>)"));
    auto* items = d.root()->Get_item();
    // Counting before the changes matters: a list that kept its first count would still answer 1
    // after Add and Insert.
    ASSERT_EQ(items->Count(), 1);
    items->Add();
    items->Insert(0);
    EXPECT_EQ(items->Count(), 3);
    // One new item went to the end and one to the front, so the original moved from index 0 to 1.
    EXPECT_EQ(items->Get_Item(1)->Get_n(), "1");
}

TEST(Binding, TextListReadsAndAddsTexts)
{
    // The items are not adjacent and one is empty. The empty one still counts, so positions match
    // the elements in the document, and blanks around a text are kept.
    Loaded d(doc("<code>AA01</code><head/><code></code><code> B </code>"));
    auto* codes = d.root()->Get_code();
    ASSERT_EQ(codes->Count(), 3);
    EXPECT_EQ(codes->Get_Item(0), "AA01");
    EXPECT_EQ(codes->Get_Item(1), "");   // an empty item reads as empty text
    EXPECT_EQ(codes->Get_Item(2), " B ");
    // For a list of texts Add takes the value and returns the node created, whereas Get_Item
    // returns the text itself.
    fiscal::TXMLNode* n = codes->Add("ZZ");
    EXPECT_EQ(n->Text(), "ZZ");
    EXPECT_EQ(codes->Get_Item(3), "ZZ");
    codes->Insert(0, "A0");
    EXPECT_EQ(codes->Get_Item(0), "A0");
}

// --- members and objects --------------------------------------------------------------

TEST(Binding, NodeMemberGivesTheFirstOccurrenceAndTheSameObject)
{
    Loaded d(doc("<head><a>1</a></head><head><a>2</a></head>"));
    auto* root = d.root();
    auto* head = root->Get_head();
    EXPECT_EQ(head->Get_a(), "1");
    EXPECT_EQ(head, root->Get_head());
    // Shows that the object was created as the class registered for the member and not as a plain
    // node.
    EXPECT_EQ(std::string(head->classInfo()->name), "TXMLHead");
}

TEST(Binding, AbsentNodeMemberIsAnEmptyObjectOfItsClass)
{
    Loaded d(doc(R"(<item n="1"/>)"));
    // Get_sub creates the absent element at once, and the read of x then creates the leaf inside
    // it; both appear in the serialized text.
    auto* sub = d.root()->Get_item()->Get_Item(0)->Get_sub();
    EXPECT_EQ(std::string(sub->classInfo()->name), "TXMLSub");
    EXPECT_EQ(sub->Get_x(), "");
    EXPECT_NE(d.document.XML().find(R"(<item n="1"><sub><x></x></sub></item>)"), std::string::npos) << d.document.XML();
}

TEST(Binding, PlainNodesCastOnlyToTheClassTheyWereCreatedAs)
{
    Loaded d(doc(R"(<head/><item n="1"/>)"));
    fiscal::TXMLNode* head = d.root()->ChildNodes().FindNode("head");
    fiscal::TXMLNode* item = d.root()->ChildNodes().FindNode("item");
    // Looking up a name through the child nodes gives null when it is absent, unlike reading a
    // member, which creates it.
    EXPECT_EQ(d.root()->ChildNodes().FindNode("nada"), nullptr);
    EXPECT_NO_THROW(fiscal::Supports<IXMLHead>(head));
    EXPECT_EQ(fiscal::Supports<IXMLItem>(item)->Get_n(), "1");
    // The class is settled when the node is created, so asking a head for the item interface
    // raises an error and does not return a wrongly typed pointer.
    EXPECT_EQ(errorOf([&] { fiscal::Supports<IXMLItem>(head); }), "Interface not supported");
    // a child that no registration names is a plain node
    Loaded e(doc("<head><a>1</a></head>"));
    fiscal::TXMLNode* a = e.root()->Get_head()->ChildNodes()["a"];
    EXPECT_EQ(a->classInfo(), nullptr);
    EXPECT_EQ(a->Text(), "1");
}

TEST(Binding, GenericWalkSeesTextNodesAndDoesNotCreate)
{
    Loaded d(doc("<item n=\"1\"/>\n<item n=\"2\"/>"));
    // Taken after binding, so the comparison at the end concerns the walk alone.
    const std::string before = d.document.XML();
    fiscal::TXMLNode* n = d.root()->ChildNodes().FindNode("item");
    std::string seen;
    for (; n; n = n->NextSibling())
        seen += n->NodeName() + ",";
    // The newline between the two items is a text node of its own, so code that walks siblings has
    // to expect #text entries among the elements.
    EXPECT_EQ(seen, "item,#text,item,");
    EXPECT_EQ(d.document.XML(), before);
}

// --- collection elements --------------------------------------------------------------

TEST(Binding, CollectionElementIsItsOwnListOfTypedItems)
{
    // The x element between the entries is not part of the collection, so the entry "b" has index
    // 1 and not 2.
    Loaded d(doc(R"(<bag kind="k"><entry n="a"/><x/><entry n="b"/></bag>)"));
    auto* bag = d.root()->Get_bag();
    EXPECT_EQ(bag->Get_kind(), "k");
    ASSERT_EQ(bag->Count(), 2);
    EXPECT_EQ(bag->Get_entry(1)->Get_n(), "b");
    // The element is its own list, so Add is called on bag itself and the new entry becomes its
    // child.
    bag->Add()->Set_n("c");
    EXPECT_EQ(bag->Count(), 3);
    EXPECT_EQ(errorOf([&] { bag->Get_entry(3); }), "List index out of bounds (3)");
}

TEST(Binding, CollectionElementOfTexts)
{
    // There are two texts elements, and the member takes the first, which holds the two items.
    // Binding to the second would give a count of 0.
    Loaded d(doc("<texts><t>/a</t><t></t></texts><texts/>"));
    auto* texts = d.root()->Get_texts();
    ASSERT_EQ(texts->Count(), 2);
    EXPECT_EQ(texts->Get_t(0), "/a");
    EXPECT_EQ(texts->Get_t(1), "");
    // The attribute is absent and reads as empty text, the same as on other elements.
    EXPECT_EQ(texts->Get_kind(), "");
    texts->Add("/b");
    EXPECT_EQ(texts->Count(), 3);
    EXPECT_EQ(texts->Get_t(2), "/b");
}

} // namespace
