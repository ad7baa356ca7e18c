#pragma once
// What the reader benchmarks share: the baseline (pugixml parsing the text with the flags
// the document loader uses and walking every node), the count of the leaves a document
// holds, the walk over the schema tables, the measured loops of the reader cases, and the
// reporter that prints the ratios.
#include "fiscal_documents/binding/Binding.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fiscal_bench {

// The flags of fiscal::TXMLDocument::SetActive.
constexpr unsigned kLoaderParseFlags = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments
    | pugi::parse_declaration | pugi::parse_pi | pugi::parse_doctype;

// The baseline: parse, then visit every node (whitespace text included) and every
// attribute, touching each name and value.
inline size_t parseAndWalkEveryNode(const std::string& text)
{
    pugi::xml_document doc;
    doc.load_buffer(text.data(), text.size(), kLoaderParseFlags, pugi::encoding_auto);
    size_t sum = 0;
    std::vector<pugi::xml_node> stack{doc};
    while (!stack.empty()) {
        pugi::xml_node n = stack.back();
        stack.pop_back();
        sum += std::char_traits<char>::length(n.name()) + std::char_traits<char>::length(n.value());
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
            sum += std::char_traits<char>::length(a.value());
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
            stack.push_back(c);
    }
    return sum;
}

// The leaves of a document: attributes other than namespace declarations, and elements
// whose content is text only. The typed reads must reach exactly this many values.
inline size_t leafCount(const std::string& text)
{
    pugi::xml_document doc;
    doc.load_buffer(text.data(), text.size(), kLoaderParseFlags, pugi::encoding_auto);
    size_t count = 0;
    std::vector<pugi::xml_node> stack{doc.document_element()};
    while (!stack.empty()) {
        pugi::xml_node n = stack.back();
        stack.pop_back();
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
            if (std::strncmp(a.name(), "xmlns", 5) != 0)
                ++count;
        bool elements = false;
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element) {
                elements = true;
                stack.push_back(c);
            }
        if (!elements && n != doc.document_element())
            ++count;
    }
    return count;
}

// Sums the sizes of the values read and counts them.
struct Reads {
    size_t bytes = 0;
    size_t values = 0;
    void operator()(const std::string& v)
    {
        bytes += v.size();
        ++values;
    }
};

// The taxed IPI, PIS and COFINS of an item (imp, its IPI ipi), whose members are the same
// in every NF-e version.
template <class Imposto, class Ipi>
void readTaxedItem(Imposto* imp, Ipi* ipi, Reads& add)
{
    auto* trib = ipi->Get_IPITrib();
    add(trib->Get_CST());
    add(trib->Get_vBC());
    add(trib->Get_pIPI());
    add(trib->Get_vIPI());
    auto* pis = imp->Get_PIS()->Get_PISAliq();
    add(pis->Get_CST());
    add(pis->Get_vBC());
    add(pis->Get_pPIS());
    add(pis->Get_vPIS());
    auto* cof = imp->Get_COFINS()->Get_COFINSAliq();
    add(cof->Get_CST());
    add(cof->Get_vBC());
    add(cof->Get_pCOFINS());
    add(cof->Get_vCOFINS());
}

// Every value present, read through the member tables of the classes (the way the dump
// goes, without building paths): attributes, then the children in document order.
inline void readThroughTables(fiscal::TXMLNode& node, Reads& add)
{
    const fiscal::ClassInfo& cls = *node.classInfo();
    for (pugi::xml_attribute a = node.domNode().first_attribute(); a; a = a.next_attribute())
        if (const fiscal::MemberInfo* m = fiscal::FindMember(cls, a.name()); m && m->kind == fiscal::MemberKind::Attribute)
            add(m->readText(node));
    const int children = node.ElementChildCount();
    for (int i = 0; i < children; ++i) {
        const fiscal::MemberInfo* m = node.MemberForChild(i);
        if (!m)
            continue;
        switch (m->kind) {
        case fiscal::MemberKind::Attribute:
            break;
        case fiscal::MemberKind::Text:
            add(m->readText(node));
            break;
        case fiscal::MemberKind::Node:
            readThroughTables(*m->readNode(node), add);
            break;
        case fiscal::MemberKind::List:
        case fiscal::MemberKind::TextList: {
            fiscal::TXMLNodeCollection* list = m->readList(node);
            for (int j = 0, n = list->Count(); j < n; ++j) {
                if (m->kind == fiscal::MemberKind::List)
                    readThroughTables(*list->Nodes(j), add);
                else
                    add(list->Nodes(j)->Text());
            }
            break;
        }
        }
    }
}

// The measured loops. root(doc) gives the typed root of a loaded document; read(root, add)
// reads every leaf of it through the typed accessors.

// The baseline's loop.
inline void measureParseAndWalk(benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(parseAndWalkEveryNode(text));
}

// Load, bind and read every leaf. A first pass outside the timing checks that the reads
// reach every leaf of the document and plant nothing.
template <class Root, class Read>
void measureLoadAndReadEveryLeaf(benchmark::State& state, const std::string& text, Root root, Read read)
{
    {
        fiscal::TXMLDocument doc(text);
        Reads add;
        read(root(doc), add);
        if (add.values != leafCount(text) || leafCount(doc.XML()) != add.values)
            state.SkipWithError("the reads do not reach every leaf of the document");
    }
    for (auto _ : state) {
        fiscal::TXMLDocument doc(text);
        doc.SetActive(true);
        Reads add;
        read(root(doc), add);
        benchmark::DoNotOptimize(add.bytes);
    }
}

// Load, bind and read every value through the member tables, as the dump finds them.
template <class Root>
void measureLoadAndReadThroughTables(benchmark::State& state, const std::string& text, Root root)
{
    for (auto _ : state) {
        fiscal::TXMLDocument doc(text);
        doc.SetActive(true);
        Reads add;
        readThroughTables(*root(doc), add);
        benchmark::DoNotOptimize(add.bytes);
    }
}

// Console output plus, at the end, each reader case against its baseline: the ratio of
// the times and the documents per second of both.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Pair {
        std::string reader;
        std::string baseline;
    };
    explicit RatioReporter(std::vector<Pair> pairs, double target)
        : m_pairs(std::move(pairs))
        , m_target(target)
    {
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                m_times[r.benchmark_name()].push_back(r.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const Pair& p : m_pairs) {
            const double reader = median(p.reader), baseline = median(p.baseline);
            if (reader <= 0 || baseline <= 0)
                continue;
            // Times are in microseconds (every case uses kMicrosecond).
            std::cout << p.reader << " / " << p.baseline << ": " << reader / baseline << " (target <= " << m_target
                      << "); documents/s " << 1e6 / reader << " against " << 1e6 / baseline << "\n";
        }
    }

private:
    double median(const std::string& name) const
    {
        const auto it = m_times.find(name);
        if (it == m_times.end() || it->second.empty())
            return 0;
        std::vector<double> t = it->second;
        std::sort(t.begin(), t.end());
        return t[t.size() / 2];
    }

    std::vector<Pair> m_pairs;
    double m_target;
    std::map<std::string, std::vector<double>> m_times;
};

// The allocator keeps the memory it was given: without this, whether a document's blocks
// come from pages the process already holds or from fresh ones (a page fault each) depends
// on what ran before, and the baseline's time swung by half between runs.
inline void keepFreedMemory()
{
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
}

inline int runWithRatios(int argc, char** argv, std::vector<RatioReporter::Pair> pairs)
{
    keepFreedMemory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(std::move(pairs), 1.5);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace fiscal_bench
