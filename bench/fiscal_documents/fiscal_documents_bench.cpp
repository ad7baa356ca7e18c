// Loading a 100-item NF-e 4.00 and reading every leaf through the typed tree, against
// pugixml parsing the same text and walking every node. Target: at most 1.5x the baseline;
// the ratios and documents per second are printed at the end of the run.
#include "bench/fiscal_documents/ReaderBench.h"
#include "fiscal_documents/binding/Walk.h"
#include "fiscal_documents/procNFe_v400/procNFe_v400.h"

#include <string>

namespace {

// Builds one det element; nfe() counts n from 1, so n is also the nItem. The ICMS group rotates
// with n % 3, which puts three different classes under the same parent: of 100 items, 33 carry
// ICMS00 (6 leaves), 34 carry ICMS60 (5) and 33 carry ICMSSN101 (4). The rest of an item holds 37
// leaves, so 100 items hold 4200. A leaf added here needs its read in readEveryLeaf, or the count
// check of the main case fails.
std::string item(int n)
{
    const std::string i = std::to_string(n);
    std::string icms;
    // A group added to this switch also needs a branch in the dynamic_cast chain of readEveryLeaf;
    // without one its leaves would be in the document but not among the reads.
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
    // The number is joined in front of 0.5000, so item 7 has a qCom of 70.5000 and item 100 one of
    // 1000.5000. No whitespace stands between the elements: the parse flags would keep it as text
    // nodes, and the baseline would have to walk them.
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

// Joins a fixed head, the items and a fixed tail. The head holds 43 leaves and the tail 30, so 100
// items give 4273; the xmlns attribute is not counted, as leafCount skips namespace declarations.
std::string nfe(int items)
{
    // NFe and infNFe stay open at the end of this string and are closed in the tail, so the det
    // elements land inside infNFe.
    std::string t = R"(<?xml version="1.0" encoding="UTF-8"?><nfeProc xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><NFe><infNFe versao="4.00" Id="NFe41241111222333000181550010000012341123456784"><ide><cUF>41</cUF><cNF>12345678</cNF><natOp>VENDA</natOp><mod>55</mod><serie>1</serie><nNF>1234</nNF><dhEmi>2024-11-05T10:15:30-03:00</dhEmi><tpNF>1</tpNF><idDest>1</idDest><cMunFG>4106902</cMunFG><tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>4</cDV><tpAmb>1</tpAmb><finNFe>1</finNFe><indFinal>0</indFinal><indPres>9</indPres><procEmi>0</procEmi><verProc>Emissor 2.1</verProc></ide><emit><CNPJ>11222333000181</CNPJ><xNome>Frigorifico Serra Azul Ltda</xNome><enderEmit><xLgr>Rua das Araucarias</xLgr><nro>100</nro><xBairro>Centro</xBairro><cMun>4106902</cMun><xMun>Curitiba</xMun><UF>PR</UF><CEP>80010000</CEP></enderEmit><IE>9012345678</IE><CRT>3</CRT></emit><dest><CNPJ>44555666000181</CNPJ><xNome>Vale Verde S/A</xNome><enderDest><xLgr>Avenida Brasil</xLgr><nro>2500</nro><xBairro>Industrial</xBairro><cMun>4113700</cMun><xMun>Londrina</xMun><UF>PR</UF></enderDest><indIEDest>1</indIEDest><IE>1234567890</IE></dest>)";
    for (int i = 1; i <= items; ++i)
        t += item(i);
    // cobr holds one fat followed by two dup and nothing after them; the instalment loop of
    // readEveryLeaf depends on that order.
    t += R"(<total><ICMSTot><vBC>100000.00</vBC><vICMS>4000.00</vICMS><vProd>100000.00</vProd><vFrete>1000.00</vFrete><vIPI>5000.00</vIPI><vNF>106000.00</vNF></ICMSTot></total><transp><modFrete>0</modFrete><transporta><CNPJ>77888999000181</CNPJ><UF>SC</UF></transporta><vol><qVol>100</qVol><esp>CAIXA</esp><pesoL>1000.000</pesoL><pesoB>1100.000</pesoB></vol></transp><cobr><fat><nFat>1234</nFat><vOrig>106000.00</vOrig><vLiq>106000.00</vLiq></fat><dup><nDup>001</nDup><dVenc>2024-12-05</dVenc><vDup>53000.00</vDup></dup><dup><nDup>002</nDup><dVenc>2025-01-05</dVenc><vDup>53000.00</vDup></dup></cobr><pag><detPag><tPag>15</tPag><vPag>106000.00</vPag></detPag></pag></infNFe></NFe><protNFe versao="4.00"><infProt><tpAmb>1</tpAmb><chNFe>41241111222333000181550010000012341123456784</chNFe><nProt>141240000012345</nProt><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>)";
    return t;
}

// The one text that every case here parses, built at the first call and kept for the whole run, so
// the reader and the baseline are measured on the same bytes.
const std::string& text()
{
    static const std::string t = nfe(100);
    return t;
}

void PugixmlParseAndWalk(benchmark::State& state)
{
    // text() is evaluated as an argument, before the measured loop starts, so building the
    // document stays out of the baseline's time.
    fiscal_bench::measureParseAndWalk(state, text());
    // One iteration is one document, so the items per second on the console are documents per
    // second.
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text().size()));
}
// The unit matters beyond the display: RatioReporter divides 1e6 by the reported time, so 2000
// microseconds become 500 documents/s. Another unit here would distort both the ratio and the
// rate.
BENCHMARK(PugixmlParseAndWalk)->Unit(benchmark::kMicrosecond);

// For reference: the parse alone.
void PugixmlParseOnly(benchmark::State& state)
{
    // The xml_document is created and destroyed in each pass, so the time includes freeing the
    // tree as well as parsing, just as in the baseline.
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(
            doc.load_buffer(text().data(), text().size(), fiscal_bench::kLoaderParseFlags, pugi::encoding_auto));
    }
}
BENCHMARK(PugixmlParseOnly)->Unit(benchmark::kMicrosecond);

using namespace procNFe_v400;

// Every leaf of the document through the typed accessors, the way a caller reads: the
// ICMS situation by the class of the element present, every instalment by walking the
// siblings of the first (the reader binds the first dup only). Nothing is planted.
void readEveryLeaf(IXMLTNfeProc* root, fiscal_bench::Reads& add)
{
    add(root->Get_versao());
    auto* inf = root->Get_NFe()->Get_infNFe();
    add(inf->Get_versao());
    add(inf->Get_Id());
    auto* ide = inf->Get_ide();
    // The list deduces a single pointer-to-member type, so each getter in it must belong to the
    // same class and have the same signature. That is why every element has a loop of its own.
    for (auto get : {&IXMLIde::Get_cUF, &IXMLIde::Get_cNF, &IXMLIde::Get_natOp, &IXMLIde::Get_mod, &IXMLIde::Get_serie,
                     &IXMLIde::Get_nNF, &IXMLIde::Get_dhEmi, &IXMLIde::Get_tpNF, &IXMLIde::Get_idDest,
                     &IXMLIde::Get_cMunFG, &IXMLIde::Get_tpImp, &IXMLIde::Get_tpEmis, &IXMLIde::Get_cDV,
                     &IXMLIde::Get_tpAmb, &IXMLIde::Get_finNFe, &IXMLIde::Get_indFinal, &IXMLIde::Get_indPres,
                     &IXMLIde::Get_procEmi, &IXMLIde::Get_verProc})
        add((ide->*get)());
    auto* emitter = inf->Get_emit();
    add(emitter->Get_CNPJ());
    add(emitter->Get_xNome());
    auto* ee = emitter->Get_enderEmit();
    for (auto get : {&IXMLTEnderEmi::Get_xLgr, &IXMLTEnderEmi::Get_nro, &IXMLTEnderEmi::Get_xBairro,
                     &IXMLTEnderEmi::Get_cMun, &IXMLTEnderEmi::Get_xMun, &IXMLTEnderEmi::Get_UF, &IXMLTEnderEmi::Get_CEP})
        add((ee->*get)());
    add(emitter->Get_IE());
    add(emitter->Get_CRT());
    auto* dest = inf->Get_dest();
    add(dest->Get_CNPJ());
    add(dest->Get_xNome());
    auto* ed = dest->Get_enderDest();
    for (auto get : {&IXMLTEndereco::Get_xLgr, &IXMLTEndereco::Get_nro, &IXMLTEndereco::Get_xBairro,
                     &IXMLTEndereco::Get_cMun, &IXMLTEndereco::Get_xMun, &IXMLTEndereco::Get_UF})
        add((ed->*get)());
    add(dest->Get_indIEDest());
    add(dest->Get_IE());
    auto* det = inf->Get_det();
    // The count is taken once before the loop, which holds because the reads do not change the
    // list.
    for (int i = 0, n = det->Count(); i < n; ++i) {
        auto* d = det->Get_Item(i);
        add(d->Get_nItem());
        auto* p = d->Get_prod();
        for (auto get : {&IXMLProd::Get_cProd, &IXMLProd::Get_cEAN, &IXMLProd::Get_xProd, &IXMLProd::Get_NCM,
                         &IXMLProd::Get_CFOP, &IXMLProd::Get_uCom, &IXMLProd::Get_qCom, &IXMLProd::Get_vUnCom,
                         &IXMLProd::Get_vProd, &IXMLProd::Get_cEANTrib, &IXMLProd::Get_uTrib, &IXMLProd::Get_qTrib,
                         &IXMLProd::Get_vUnTrib, &IXMLProd::Get_vFrete, &IXMLProd::Get_indTot, &IXMLProd::Get_xPed,
                         &IXMLProd::Get_nItemPed})
            add((p->*get)());
        auto* rastro = p->Get_rastro();
        // Each item of this text has one rastro with four leaves, but the loop follows the list,
        // so more of them in item() would still be read in full.
        for (int r = 0, rn = rastro->Count(); r < rn; ++r) {
            auto* b = rastro->Get_Item(r);
            add(b->Get_nLote());
            add(b->Get_qLote());
            add(b->Get_dFab());
            add(b->Get_dVal());
        }
        auto* imp = d->Get_imposto();
        add(imp->Get_vTotTrib());
        // The element under ICMS differs from item to item, so it is fetched as the first child
        // and its class tested, instead of asking for each group by name. The text has no
        // whitespace there, so the first child is the group itself.
        fiscal::TXMLNode* situation = imp->Get_ICMS()->ChildNodes().First();
        // A cast that does not match gives null and falls to the next branch. Item 3 stops at this
        // one, item 1 at ICMS60 and item 2 at ICMSSN101. A group of any other class would add
        // nothing, and the total would fall short of leafCount.
        if (auto* s = dynamic_cast<IXMLICMS00*>(situation)) {
            for (auto get : {&IXMLICMS00::Get_orig, &IXMLICMS00::Get_CST, &IXMLICMS00::Get_modBC, &IXMLICMS00::Get_vBC,
                             &IXMLICMS00::Get_pICMS, &IXMLICMS00::Get_vICMS})
                add((s->*get)());
        } else if (auto* s = dynamic_cast<IXMLICMS60*>(situation)) {
            for (auto get : {&IXMLICMS60::Get_orig, &IXMLICMS60::Get_CST, &IXMLICMS60::Get_vBCSTRet,
                             &IXMLICMS60::Get_pST, &IXMLICMS60::Get_vICMSSTRet})
                add((s->*get)());
        } else if (auto* s = dynamic_cast<IXMLICMSSN101*>(situation)) {
            for (auto get : {&IXMLICMSSN101::Get_orig, &IXMLICMSSN101::Get_CSOSN, &IXMLICMSSN101::Get_pCredSN,
                             &IXMLICMSSN101::Get_vCredICMSSN})
                add((s->*get)());
        }
        auto* ipi = imp->Get_IPI();
        add(ipi->Get_cEnq());
        // Adds the twelve values of IPITrib, PISAliq and COFINSAliq. cEnq lies outside IPITrib and
        // is not read there, hence the separate read above.
        fiscal_bench::readTaxedItem(imp, ipi, add);
        add(d->Get_infAdProd());
    }
    auto* tot = inf->Get_total()->Get_ICMSTot();
    for (auto get : {&IXMLICMSTot::Get_vBC, &IXMLICMSTot::Get_vICMS, &IXMLICMSTot::Get_vProd, &IXMLICMSTot::Get_vFrete,
                     &IXMLICMSTot::Get_vIPI, &IXMLICMSTot::Get_vNF})
        add((tot->*get)());
    auto* transp = inf->Get_transp();
    add(transp->Get_modFrete());
    add(transp->Get_transporta()->Get_CNPJ());
    add(transp->Get_transporta()->Get_UF());
    auto* vol = transp->Get_vol();
    for (int v = 0, vn = vol->Count(); v < vn; ++v) {
        auto* item = vol->Get_Item(v);
        add(item->Get_qVol());
        add(item->Get_esp());
        add(item->Get_pesoL());
        add(item->Get_pesoB());
    }
    auto* cobr = inf->Get_cobr();
    add(cobr->Get_fat()->Get_nFat());
    add(cobr->Get_fat()->Get_vOrig());
    add(cobr->Get_fat()->Get_vLiq());
    // Starts at the first dup and follows the siblings until none is left. There is no test of the
    // node type, so the loop relies on the text: fat comes before the first dup, and only dup
    // elements come after it. The two instalments give six values.
    for (fiscal::TXMLNode* dup = cobr->ChildNodes().FindNode("dup"); dup; dup = dup->NextSibling()) {
        auto* typed = fiscal::Supports<IXMLDup>(dup);
        add(typed->Get_nDup());
        add(typed->Get_dVenc());
        add(typed->Get_vDup());
    }
    auto* detPag = inf->Get_pag()->Get_detPag();
    add(detPag->Get_tPag());
    add(detPag->Get_vPag());
    // The protocol closes the document with six leaves: its own versao and the five of infProt.
    // With them the reads come to 4273.
    auto* prot = root->Get_protNFe();
    add(prot->Get_versao());
    auto* infProt = prot->Get_infProt();
    for (auto get : {&IXMLInfProt::Get_tpAmb, &IXMLInfProt::Get_chNFe, &IXMLInfProt::Get_nProt, &IXMLInfProt::Get_cStat,
                     &IXMLInfProt::Get_xMotivo})
        add((infProt->*get)());
}

// The main case: load, bind and read every leaf through the typed accessors. A first
// pass outside the timing checks that the reads reach every leaf and plant nothing.
void TypedTreeLoadAndReadEveryLeaf(benchmark::State& state)
{
    // The check pass compares the values read with leafCount of the text, then with leafCount of
    // the document written back by XML(): a missed leaf breaks the first test, a node created by a
    // read breaks the second. After such an error the measured loop runs no iteration, and
    // RatioReporter leaves the run out, so no ratio is printed.
    fiscal_bench::measureLoadAndReadEveryLeaf(state, text(), GetnfeProc, readEveryLeaf);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text().size()));
}
BENCHMARK(TypedTreeLoadAndReadEveryLeaf)->Unit(benchmark::kMicrosecond);

// The same values found through the member tables, as the dump finds them (it reaches
// the first dup only: three values fewer).
void TypedTreeLoadAndReadThroughTables(benchmark::State& state)
{
    // Goes straight to the measured loop, with no leaf check, so the lower count does not stop
    // this case. The shortfall comes from the second dup, with its nDup, dVenc and vDup.
    fiscal_bench::measureLoadAndReadThroughTables(state, text(), GetnfeProc);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text().size()));
}
BENCHMARK(TypedTreeLoadAndReadThroughTables)->Unit(benchmark::kMicrosecond);

// For reference: loading and binding alone.
void TypedTreeLoadOnly(benchmark::State& state)
{
    // The time the main case takes beyond this one is what the reads cost, along with any work
    // they set off.
    for (auto _ : state) {
        fiscal::TXMLDocument doc(text());
        doc.SetActive(true);
        benchmark::DoNotOptimize(GetnfeProc(doc));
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
        // The callback adds the length of both path and value, so the built strings are used and
        // their cost stays in the measurement.
        fiscal::DumpTree(*GetnfeProc(doc),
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
        // A new document in each pass keeps the passes alike: whatever the getters below leave in
        // the tree is gone before the next one.
        fiscal::TXMLDocument doc(text());
        doc.SetActive(true);
        auto* root = GetnfeProc(doc);
        size_t sum = root->Get_NFe()->Get_infNFe()->Get_Id().size();
        const int n = root->Get_NFe()->Get_infNFe()->Get_det()->Count();
        for (int i = 0; i < n; ++i) {
            // The chain from the root is repeated on purpose for prod and again for ICMS, as this
            // case measures the cost of walking it. Keeping the item in a variable, as
            // readEveryLeaf does, would measure something else.
            auto* prod = root->Get_NFe()->Get_infNFe()->Get_det()->Get_Item(i)->Get_prod();
            // item() writes no vDesc, so that getter is asked for an element the document does not
            // have; the other seven are present in each item.
            sum += prod->Get_cProd().size() + prod->Get_xProd().size() + prod->Get_qCom().size()
                + prod->Get_vUnCom().size() + prod->Get_vProd().size() + prod->Get_vDesc().size()
                + prod->Get_CFOP().size() + prod->Get_xPed().size();
            auto* icms = root->Get_NFe()->Get_infNFe()->Get_det()->Get_Item(i)->Get_imposto()->Get_ICMS();
            // Both groups are asked for on each item although at most one is there: item 1 has
            // ICMS60 but no ICMS00, and item 2 has neither. The case therefore also times reads of
            // absent groups, and it makes no leaf check.
            sum += icms->Get_ICMS00()->Get_CST().size() + icms->Get_ICMS60()->Get_CST().size();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TypedTreeImportPaths)->Unit(benchmark::kMicrosecond);

} // namespace

// The strings must equal the names of the registered cases, since the reporter looks the times up
// by name; a BENCHMARK given an argument, say ->Arg(1), would be reported as PugixmlParseAndWalk/1
// and not be found. A pair with either time missing, for instance through --benchmark_filter, is
// passed over without a message. Times of 3000 and 2000 microseconds print a ratio of 1.5.
int main(int argc, char** argv)
{
    return fiscal_bench::runWithRatios(argc, argv,
                                       {{"TypedTreeLoadAndReadEveryLeaf", "PugixmlParseAndWalk"},
                                        {"TypedTreeLoadAndReadThroughTables", "PugixmlParseAndWalk"}});
}
