// Writing and reading back the reply envelope of ConsultaNotasDestinadas with 1,000
// documents through the field tables, against pugixml building and walking the same tree
// by hand into the same objects. Target: at most 2x the baseline. Each case runs
// repeatedly; the median ratio and the spread of both cases are printed at the end.
#include "connectors/WS_MDE.h"
#include "platform/soap/Envelope.h"
#include "platform/soap/Registry.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <iostream>
#include <map>
#include <cstring>
#include <sstream>

namespace {

using WS_MDE::NFeStruct;
using WS_MDE::NFeStructArray;

// Sends the same 1,000 objects through a SOAP reply and back in two ways, once through the runtime
// and its operation declaration and once through a hand-built pugixml tree. Both benchmarks take
// their input from entrada(), fill a new array in each iteration and compare its size with the
// input. RatioReporter gathers the time of each repetition under the benchmark's function name and
// prints the ratio when the run ends. The names it looks up must therefore stay equal to those of
// the two functions.
NFeStructArray documentos()
{
    NFeStructArray r;
    for (int i = 0; i < 1000; ++i) {
        auto n = std::make_unique<NFeStruct>();
        // The 25 fixed digits and i padded to 19 make 44 characters; i = 42 ends in seventeen
        // zeros and 42.
        n->chave = QStringLiteral("3524011234567800019055001%1").arg(i, 19, 10, QLatin1Char('0'));
        // Multiples of 7 are the cancelled ones, 143 of the 1,000 (0, 7, ... 994).
        n->situacao = i % 7 ? QStringLiteral("AUTORIZADA") : QStringLiteral("CANCELADA");
        n->serie = QStringLiteral("1");
        n->dtautorizacao = QStringLiteral("2024-01-15T10:20:30");
        n->dtemissao = QStringLiteral("2024-01-15T09:00:00");
        // A null string keeps the case of a field without text in the measurement.
        n->dtcancelamento = QString();
        n->docdestinatario = QStringLiteral("12345678000190");
        n->nomedestinatario = QStringLiteral("Frigorífico Vale Verde S/A");
        n->cnpj = QStringLiteral("98765432000110");
        n->nnf = 1000 + i;
        n->codnf = 12345678 - i;
        // The value is itself XML, so its angle brackets must be escaped on writing and restored
        // on reading.
        n->xmldestinatario = QStringLiteral("<nfeProc versao=\"4.00\"><NFe>...</NFe></nfeProc>");
        n->eventos = i % 3;
        n->email = QStringLiteral("fiscal@valeverde.com.br");
        r.push_back(std::move(n));
    }
    return r;
}

// The array is built on the first call and handed out as const, so both benchmarks see the same
// objects and neither can change them.
const NFeStructArray& entrada()
{
    static const NFeStructArray d = documentos();
    return d;
}

// Initialization() runs before the lookup, and the name must match the declared operation exactly.
// The benchmark calls this once, ahead of its timed loop.
const platform::soap::OperationDecl& consulta()
{
    WS_MDE::Initialization();
    return *WS_MDE::ISDM_Info().operation("ConsultaNotasDestinadas");
}

void RuntimeWriteAndRead(benchmark::State& state)
{
    const auto& op = consulta();
    QString g, c, di, df, w;
    int limit = 1000;
    // The void pointers drop the types, so the order here and the type of each variable must agree
    // with the operation's parameters: the int is fifth, the others are strings.
    void* args[] = {&g, &c, &di, &df, &limit, &w};
    for (auto _ : state) {
        const QByteArray envelope = platform::soap::writeResponse(WS_MDE::ISDM_Info(), op, args, &entrada());
        // A new array per iteration makes the size check below count the documents of this read
        // alone.
        NFeStructArray lido;
        platform::soap::readResponse(WS_MDE::ISDM_Info(), op, envelope, args, &lido);
        benchmark::DoNotOptimize(lido.data());
        if (lido.size() != entrada().size())
            state.SkipWithError("documents lost");
    }
}
// The repetitions produce seven timed runs plus aggregate rows, which RatioReporter has to tell
// apart. The unit chosen here is also what makes its printed "ms" true.
BENCHMARK(RuntimeWriteAndRead)->Unit(benchmark::kMillisecond)->Repetitions(7);

// The same envelope (remote-procedure style, xsi:type on every value) built and read by
// hand: names are compared by local name, values converted to and from QString and int.
void PugixmlByHand(benchmark::State& state)
{
    const auto text = [](pugi::xml_node p, const char* n, const QString& v) {
        pugi::xml_node e = p.append_child(n);
        e.append_attribute("xsi:type") = "xsd:string";
        // set() copies the text into the document, so the temporary string may end with this
        // statement.
        e.text().set(v.toStdString().c_str());
    };
    const auto integer = [](pugi::xml_node p, const char* n, int v) {
        pugi::xml_node e = p.append_child(n);
        e.append_attribute("xsi:type") = "xsd:int";
        e.text().set(std::to_string(v).c_str());
    };
    // Returns what follows the first colon, so SOAP-ENV:Body gives Body and a name without a
    // prefix comes back whole. The view points into the document's own memory and is valid no
    // longer than that document.
    const auto local = [](const char* n) {
        const char* c = std::strchr(n, ':');
        return std::string_view(c ? c + 1 : n);
    };
    for (auto _ : state) {
        pugi::xml_document doc;
        pugi::xml_node env = doc.append_child("SOAP-ENV:Envelope");
        env.append_attribute("xmlns:SOAP-ENV") = "http://schemas.xmlsoap.org/soap/envelope/";
        env.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
        env.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
        env.append_attribute("xmlns:SOAP-ENC") = "http://schemas.xmlsoap.org/soap/encoding/";
        env.append_attribute("xmlns:NS2") = "urn:U_SDM";
        pugi::xml_node body = env.append_child("SOAP-ENV:Body");
        pugi::xml_node resp = body.append_child("NS1:ConsultaNotasDestinadasResponse");
        resp.append_attribute("xmlns:NS1") = "urn:U_SDM-ISDM";
        pugi::xml_node ret = resp.append_child("return");
        ret.append_attribute("xsi:type") = "SOAP-ENC:Array";
        // For 1,000 documents the attribute reads NS2:NFeStruct[1000]. The temporary string lasts
        // until the end of the statement, by which time pugixml has copied it.
        ret.append_attribute("SOAP-ENC:arrayType") = ("NS2:NFeStruct[" + std::to_string(entrada().size()) + "]").c_str();
        for (const auto& n : entrada()) {
            pugi::xml_node it = ret.append_child("item");
            it.append_attribute("xsi:type") = "NS2:NFeStruct";
            text(it, "chave", n->chave);
            text(it, "situacao", n->situacao);
            text(it, "serie", n->serie);
            text(it, "dtautorizacao", n->dtautorizacao);
            text(it, "dtemissao", n->dtemissao);
            text(it, "dtcancelamento", n->dtcancelamento);
            text(it, "docdestinatario", n->docdestinatario);
            text(it, "nomedestinatario", n->nomedestinatario);
            text(it, "cnpj", n->cnpj);
            integer(it, "nnf", n->nnf);
            integer(it, "codnf", n->codnf);
            text(it, "xmldestinatario", n->xmldestinatario);
            integer(it, "eventos", n->eventos);
            text(it, "email", n->email);
        }
        std::ostringstream out;
        doc.save(out, "", pugi::format_raw);
        const std::string s = out.str();

        pugi::xml_document lido;
        // With parse_ws_pcdata_single, text made of blanks alone survives when it is the sole
        // content of an element, while blanks between elements are dropped.
        lido.load_buffer(s.data(), s.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
        NFeStructArray r;
        pugi::xml_node b;
        // The Body is found by local name, whatever its prefix. If none is found, b stays a null
        // node, the pugixml calls on it yield null nodes too, and the empty result is caught by
        // the size check.
        for (pugi::xml_node c = lido.document_element().first_child(); c; c = c.next_sibling())
            if (local(c.name()) == "Body")
                b = c;
        // The first child of the Body is taken as the response element without looking at its
        // name; "return" must match exactly, and its children are all read as items.
        for (pugi::xml_node item = b.first_child().child("return").first_child(); item; item = item.next_sibling()) {
            auto n = std::make_unique<NFeStruct>();
            for (pugi::xml_node f = item.first_child(); f; f = f.next_sibling()) {
                const std::string_view name = local(f.name());
                // get() returns an empty string, not a null pointer, for an element without text,
                // so dtcancelamento comes back empty.
                const char* v = f.text().get();
                // The chain matches by name, so fields may arrive in any order and unknown ones
                // are ignored. A chave costs one comparison, an email fourteen.
                if (name == "chave") n->chave = QString::fromUtf8(v);
                else if (name == "situacao") n->situacao = QString::fromUtf8(v);
                else if (name == "serie") n->serie = QString::fromUtf8(v);
                else if (name == "dtautorizacao") n->dtautorizacao = QString::fromUtf8(v);
                else if (name == "dtemissao") n->dtemissao = QString::fromUtf8(v);
                else if (name == "dtcancelamento") n->dtcancelamento = QString::fromUtf8(v);
                else if (name == "docdestinatario") n->docdestinatario = QString::fromUtf8(v);
                else if (name == "nomedestinatario") n->nomedestinatario = QString::fromUtf8(v);
                else if (name == "cnpj") n->cnpj = QString::fromUtf8(v);
                else if (name == "nnf") n->nnf = f.text().as_int();
                else if (name == "codnf") n->codnf = f.text().as_int();
                else if (name == "xmldestinatario") n->xmldestinatario = QString::fromUtf8(v);
                else if (name == "eventos") n->eventos = f.text().as_int();
                else if (name == "email") n->email = QString::fromUtf8(v);
            }
            r.push_back(std::move(n));
        }
        benchmark::DoNotOptimize(r.data());
        if (r.size() != entrada().size())
            state.SkipWithError("documents lost");
    }
}
BENCHMARK(PugixmlByHand)->Unit(benchmark::kMillisecond)->Repetitions(7);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                m_times[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto stats = [this](const std::string& n) {
            // Looking up a missing name inserts an empty vector, which then yields zeros. With
            // seven times the median is t[3], the fourth after sorting.
            std::vector<double> t = m_times[n];
            std::sort(t.begin(), t.end());
            struct S { double median, low, high; };
            return t.empty() ? S{0, 0, 0} : S{t[t.size() / 2], t.front(), t.back()};
        };
        const auto rt = stats("RuntimeWriteAndRead"), base = stats("PugixmlByHand");
        // When a filter leaves one benchmark out, its median is 0; returning here avoids a ratio
        // without meaning and a division by zero.
        if (rt.median <= 0 || base.median <= 0)
            return;
        std::cout << "RuntimeWriteAndRead median " << rt.median << " ms (" << rt.low << " - " << rt.high << ")\n"
                  << "PugixmlByHand       median " << base.median << " ms (" << base.low << " - " << base.high << ")\n"
                  << "ratio " << rt.median / base.median << " (target <= 2)\n";
    }

private:
    std::map<std::string, std::vector<double>> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
