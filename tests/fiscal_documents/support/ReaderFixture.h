#pragma once
// What the reader tests share: fixture files read byte for byte, a processed document opened
// the way the import opens it, the message of a reader error, an element's child names, and
// the member cases that each reader's members suite runs.
#include "fiscal_documents/binding/Binding.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace readerfixture {

// Text of tests/fiscal_documents/<folder>/<name>, byte for byte.
inline std::string load(const std::string& folder, const std::string& name)
{
    const std::string path =
        korva::test::sourceDir().toStdString() + "/tests/fiscal_documents/" + folder + "/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("fixture not found: " + path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// How a test opens its document: activated first (as the import does) or left to the
// binding; absent members created on read or not.
struct Opening {
    bool activate = true;
    bool autoCreate = true;
};

// A document and its root as GetRoot (the reader's Get<root> function) returns it.
template <auto GetRoot>
struct Processed {
    using Root = std::remove_pointer_t<decltype(GetRoot(std::declval<fiscal::TXMLDocument&>()))>;

    explicit Processed(std::string text, Opening how = {}) : doc(std::move(text))
    {
        if (!how.autoCreate)
            doc.Options().nodeAutoCreate = false;
        if (how.activate)
            doc.SetActive(true);
        root = GetRoot(doc);
    }

    fiscal::TXMLDocument doc;
    Root* root = nullptr;
};

// The message of the reader error f raises, "(no error)" when it raises none.
inline std::string errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const fiscal::XmlError& e) {
        return e.technical();   // the component's own text; what() is its Portuguese
    }
    return "(no error)";
}

// The names of node's child elements in document order, each followed by a blank.
inline std::string childNames(fiscal::TXMLNode* node)
{
    std::string names;
    for (fiscal::TXMLNode* c = node->ChildNodes().First(); c; c = c->NextSibling())
        if (c->GetNodeType() == fiscal::NodeType::Element)
            names += c->NodeName() + " ";
    return names;
}

// The ICMS situation of an item as the NF-e imports find it: the first group, in their fixed
// order, whose code (CST, or CSOSN for the simple-tax groups) reads non-empty, as its name
// and that code; ICMSSN900 with its CSOSN, read without a test, when none does. The groups
// are read one by one and only up to the first that answers.
template <class Icms>
std::pair<std::string, std::string> firstIcmsSituation(Icms* icms)
{
    const std::pair<const char*, std::function<std::string()>> probes[] = {
        {"ICMS00", [&] { return icms->Get_ICMS00()->Get_CST(); }},
        {"ICMS10", [&] { return icms->Get_ICMS10()->Get_CST(); }},
        {"ICMS20", [&] { return icms->Get_ICMS20()->Get_CST(); }},
        {"ICMS30", [&] { return icms->Get_ICMS30()->Get_CST(); }},
        {"ICMS40", [&] { return icms->Get_ICMS40()->Get_CST(); }},
        {"ICMS51", [&] { return icms->Get_ICMS51()->Get_CST(); }},
        {"ICMS60", [&] { return icms->Get_ICMS60()->Get_CST(); }},
        {"ICMS70", [&] { return icms->Get_ICMS70()->Get_CST(); }},
        {"ICMS90", [&] { return icms->Get_ICMS90()->Get_CST(); }},
        {"ICMSSN101", [&] { return icms->Get_ICMSSN101()->Get_CSOSN(); }},
        {"ICMSSN102", [&] { return icms->Get_ICMSSN102()->Get_CSOSN(); }},
        {"ICMSSN201", [&] { return icms->Get_ICMSSN201()->Get_CSOSN(); }},
        {"ICMSSN202", [&] { return icms->Get_ICMSSN202()->Get_CSOSN(); }},
        {"ICMSSN500", [&] { return icms->Get_ICMSSN500()->Get_CSOSN(); }},
    };
    for (const auto& [name, code] : probes) {
        std::string c = code();
        if (!c.empty())
            return {name, std::move(c)};
    }
    return {"ICMSSN900", icms->Get_ICMSSN900()->Get_CSOSN()};
}

// One member of a reader read on a document that carries it: the case's name, the read from
// the node the suite starts at and the text it must give; for the suites that build a
// document per case, the fragment it is built from and what follows the fragment's element.
template <class Node>
struct MemberCase {
    const char* what;
    std::function<std::string(Node*)> read;
    std::string expected;
    std::string content = {};
    std::string after = {};
};

// The member cases of one reader: each suite opens the case's document, finds the node
// the reads start at and hands it to expectRead.
template <class Node>
class Members : public testing::TestWithParam<MemberCase<Node>> {
protected:
    void expectRead(Node* node) { EXPECT_EQ(this->GetParam().read(node), this->GetParam().expected); }
};

// Names a case of INSTANTIATE_TEST_SUITE_P after its `what`.
struct CaseName {
    template <class Info>
    std::string operator()(const Info& info) const { return info.param.what; }
};

// A processed NF-e of that layout version whose infNFe holds content.
inline std::string nfeDocument(const std::string& version, const std::string& content)
{
    return R"(<nfeProc xmlns="http://www.portalfiscal.inf.br/nfe" versao=")" + version + R"("><NFe>)"
           R"(<infNFe versao=")" + version + R"(" Id="NFe41241111222333000181550010000012341123456784">)" +
           content + "</infNFe></NFe></nfeProc>";
}

} // namespace readerfixture
