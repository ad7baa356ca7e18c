// Loading a 100-item NF-e 4.00 and reading every value through the typed tree, against
// pugixml parsing the same text and walking every node. Target: at most 1.5x the baseline.
#include "fiscal_documents/binding/Walk.h"
#include "fiscal_documents/procNFe_v400/procNFe_v400.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

namespace {

std::string item(int n)
{
    const std::string i = std::to_string(n);
    std::string icms;
    switch (n % 3) {
    case 0:
        icms = "<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>1000.00</vBC><pICMS>12.00</pICMS>"
               "<vICMS>120.00</vICMS></ICMS00>";
        break;
    case 1:
        icms = "<ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>900.00</vBCSTRet><pST>18.0000</pST>"
               "<vICMSSTRet>16.20</vICMSSTRet></ICMS60>";
        break;
    default:
        icms = "<ICMSSN101><orig>0</orig><CSOSN>101</CSOSN><pCredSN>2.5600</pCredSN>"
               "<vCredICMSSN>25.60</vCredICMSSN></ICMSSN101>";
    }
    return "<det nItem=\"" + i + "\"><prod><cProd>PROD-" + i + "</cProd><cEAN>SEM GTIN</cEAN><xProd>CORTE BOVINO "
        "CONGELADO TIPO " + i + "</xProd><NCM>02023000</NCM><CFOP>5101</CFOP><uCom>KG</uCom><qCom>" + i +
        "0.5000</qCom><vUnCom>18.9000000000</vUnCom><vProd>1000.00</vProd><cEANTrib>SEM GTIN</cEANTrib>"
        "<uTrib>KG</uTrib><qTrib>" + i + "0.5000</qTrib><vUnTrib>18.9000000000</vUnTrib><vFrete>10.00</vFrete>"
        "<indTot>1</indTot><xPed>PC-" + i + "</xPed><nItemPed>" + i + "</nItemPed><rastro><nLote>L" + i +
        "</nLote><qLote>10.000</qLote><dFab>2024-10-20</dFab><dVal>2024-12-20</dVal></rastro></prod><imposto>"
        "<vTotTrib>150.00</vTotTrib><ICMS>" + icms + "</ICMS><IPI><cEnq>999</cEnq><IPITrib><CST>50</CST>"
        "<vBC>1000.00</vBC><pIPI>5.0000</pIPI><vIPI>50.00</vIPI></IPITrib></IPI><PIS><PISAliq><CST>01</CST>"
        "<vBC>1000.00</vBC><pPIS>1.6500</pPIS><vPIS>16.50</vPIS></PISAliq></PIS><COFINS><COFINSAliq><CST>01</CST>"
        "<vBC>1000.00</vBC><pCOFINS>7.6000</pCOFINS><vCOFINS>76.00</vCOFINS></COFINSAliq></COFINS></imposto>"
        "<infAdProd>Item " + i + "</infAdProd></det>";
}

std::string nfe(int items)
{
    std::string t = R"(<?xml version="1.0" encoding="UTF-8"?><nfeProc xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><NFe><infNFe versao="4.00" Id="NFe41241111222333000181550010000012341123456784"><ide><cUF>41</cUF><cNF>12345678</cNF><natOp>VENDA</natOp><mod>55</mod><serie>1</serie><nNF>1234</nNF><dhEmi>2024-11-05T10:15:30-03:00</dhEmi><tpNF>1</tpNF><idDest>1</idDest><cMunFG>4106902</cMunFG><tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>4</cDV><tpAmb>1</tpAmb><finNFe>1</finNFe><indFinal>0</indFinal><indPres>9</indPres><procEmi>0</procEmi><verProc>Emissor 2.1</verProc></ide><emit><CNPJ>11222333000181</CNPJ><xNome>Frigorifico Serra Azul Ltda</xNome><enderEmit><xLgr>Rua das Araucarias</xLgr><nro>100</nro><xBairro>Centro</xBairro><cMun>4106902</cMun><xMun>Curitiba</xMun><UF>PR</UF><CEP>80010000</CEP></enderEmit><IE>9012345678</IE><CRT>3</CRT></emit><dest><CNPJ>44555666000181</CNPJ><xNome>Vale Verde S/A</xNome><enderDest><xLgr>Avenida Brasil</xLgr><nro>2500</nro><xBairro>Industrial</xBairro><cMun>4113700</cMun><xMun>Londrina</xMun><UF>PR</UF></enderDest><indIEDest>1</indIEDest><IE>1234567890</IE></dest>)";
    for (int i = 1; i <= items; ++i)
        t += item(i);
    t += R"(<total><ICMSTot><vBC>100000.00</vBC><vICMS>4000.00</vICMS><vProd>100000.00</vProd><vFrete>1000.00</vFrete><vIPI>5000.00</vIPI><vNF>106000.00</vNF></ICMSTot></total><transp><modFrete>0</modFrete><transporta><CNPJ>77888999000181</CNPJ><UF>SC</UF></transporta><vol><qVol>100</qVol><esp>CAIXA</esp><pesoL>1000.000</pesoL><pesoB>1100.000</pesoB></vol></transp><cobr><fat><nFat>1234</nFat><vOrig>106000.00</vOrig><vLiq>106000.00</vLiq></fat><dup><nDup>001</nDup><dVenc>2024-12-05</dVenc><vDup>53000.00</vDup></dup><dup><nDup>002</nDup><dVenc>2025-01-05</dVenc><vDup>53000.00</vDup></dup></cobr><pag><detPag><tPag>15</tPag><vPag>106000.00</vPag></detPag></pag></infNFe></NFe><protNFe versao="4.00"><infProt><tpAmb>1</tpAmb><chNFe>41241111222333000181550010000012341123456784</chNFe><nProt>141240000012345</nProt><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>)";
    return t;
}

const std::string& text()
{
    static const std::string t = nfe(100);
    return t;
}

void PugixmlParseAndWalk(benchmark::State& state)
{
    const unsigned flags = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments
        | pugi::parse_declaration | pugi::parse_pi | pugi::parse_doctype;
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(text().data(), text().size(), flags, pugi::encoding_auto);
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
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text().size()));
}
BENCHMARK(PugixmlParseAndWalk)->Unit(benchmark::kMicrosecond);

// For reference: the parse alone.
void PugixmlParseOnly(benchmark::State& state)
{
    const unsigned flags = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments
        | pugi::parse_declaration | pugi::parse_pi | pugi::parse_doctype;
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_buffer(text().data(), text().size(), flags, pugi::encoding_auto));
    }
}
BENCHMARK(PugixmlParseOnly)->Unit(benchmark::kMicrosecond);

// Every value present, read through the typed accessors (the schema tables call them),
// in document order as the dump goes; absent members are not asked for, so nothing is
// added to the document.
size_t readEveryValue(fiscal::TXMLNode& node)
{
    const fiscal::ClassInfo& cls = *node.classInfo();
    size_t sum = 0;
    for (pugi::xml_attribute a = node.domNode().first_attribute(); a; a = a.next_attribute())
        if (const fiscal::MemberInfo* m = fiscal::FindMember(cls, a.name()); m && m->kind == fiscal::MemberKind::Attribute)
            sum += m->readText(node).size();
    const int children = node.ElementChildCount();
    for (int i = 0; i < children; ++i) {
        const fiscal::MemberInfo* m = node.MemberForChild(i);
        if (!m)
            continue;
        switch (m->kind) {
        case fiscal::MemberKind::Attribute:
            break;
        case fiscal::MemberKind::Text:
            sum += m->readText(node).size();
            break;
        case fiscal::MemberKind::Node:
            sum += readEveryValue(*m->readNode(node));
            break;
        case fiscal::MemberKind::List:
        case fiscal::MemberKind::TextList: {
            fiscal::TXMLNodeCollection* list = m->readList(node);
            for (int j = 0, n = list->Count(); j < n; ++j)
                sum += m->kind == fiscal::MemberKind::List ? readEveryValue(*list->Nodes(j)) : list->Nodes(j)->Text().size();
            break;
        }
        }
    }
    return sum;
}

void TypedTreeLoadAndReadEveryValue(benchmark::State& state)
{
    for (auto _ : state) {
        fiscal::TXMLDocument doc(text());
        doc.SetActive(true);
        benchmark::DoNotOptimize(readEveryValue(*procNFe_v400::GetnfeProc(doc)));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text().size()));
}
BENCHMARK(TypedTreeLoadAndReadEveryValue)->Unit(benchmark::kMicrosecond);

// For reference: loading and binding alone.
void TypedTreeLoadOnly(benchmark::State& state)
{
    for (auto _ : state) {
        fiscal::TXMLDocument doc(text());
        doc.SetActive(true);
        benchmark::DoNotOptimize(procNFe_v400::GetnfeProc(doc));
    }
}
BENCHMARK(TypedTreeLoadOnly)->Unit(benchmark::kMicrosecond);

// The same walk through the dump, which also builds every path.
void TypedTreeDump(benchmark::State& state)
{
    for (auto _ : state) {
        fiscal::TXMLDocument doc(text());
        doc.SetActive(true);
        size_t sum = 0;
        fiscal::DumpTree(*procNFe_v400::GetnfeProc(doc),
                         [&](const std::string& path, const std::string& value) { sum += path.size() + value.size(); });
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TypedTreeDump)->Unit(benchmark::kMicrosecond);

// What the import reads of every item, through chains that restart at the root.
void TypedTreeImportPaths(benchmark::State& state)
{
    for (auto _ : state) {
        fiscal::TXMLDocument doc(text());
        doc.SetActive(true);
        auto* root = procNFe_v400::GetnfeProc(doc);
        size_t sum = root->Get_NFe()->Get_infNFe()->Get_Id().size();
        const int n = root->Get_NFe()->Get_infNFe()->Get_det()->Count();
        for (int i = 0; i < n; ++i) {
            auto* prod = root->Get_NFe()->Get_infNFe()->Get_det()->Get_Item(i)->Get_prod();
            sum += prod->Get_cProd().size() + prod->Get_xProd().size() + prod->Get_qCom().size()
                + prod->Get_vUnCom().size() + prod->Get_vProd().size() + prod->Get_vDesc().size()
                + prod->Get_CFOP().size() + prod->Get_xPed().size();
            auto* icms = root->Get_NFe()->Get_infNFe()->Get_det()->Get_Item(i)->Get_imposto()->Get_ICMS();
            sum += icms->Get_ICMS00()->Get_CST().size() + icms->Get_ICMS60()->Get_CST().size();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TypedTreeImportPaths)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
