// A 100-item processed NF-e 3.10 loaded and read leaf by leaf through the typed tree,
// against pugixml parsing the same text and walking every node. The ratios and documents
// per second are printed at the end of the run (target: at most 1.5).
//
// The text is compact, as the authorities hand documents out. An indented text doubles
// the nodes of the baseline's walk (the whitespace between elements) while the reader
// never visits them, which flattered the ratio.
#include "bench/fiscal_documents/ReaderBench.h"
#include "fiscal_documents/procNFe_v310/procNFe_v310.h"

#include <string>

namespace {

// The number of det elements. Each holds 51 leaves and the rest of the document 48, so the typed
// reads must reach 5148 values.
constexpr int items = 100;

// depth: the level of indentation the element would have; the text is written compact.
std::string leaf(int, const std::string& tag, const std::string& value)
{
    // The value goes in as it is, without escaping, so it must hold no markup characters such as <
    // or &. An empty value gives a start tag and an end tag with nothing between them, which still
    // counts as a leaf.
    return "<" + tag + ">" + value + "</" + tag + ">";
}

// Each open() needs its close() with the same tag, in nesting order; nothing here checks the
// pairing. An element with attributes, such as det, is written by hand instead.
std::string open(int, const std::string& tag)
{
    return "<" + tag + ">";
}

std::string close(int, const std::string& tag)
{
    return "</" + tag + ">";
}

// Builds one det from an index that starts at 0, so item(0) has nItem 1. The leaves are the nItem,
// 18 in prod, 10 in the two med, and 22 in imposto and infAdProd together.
std::string item(int i)
{
    const std::string n = std::to_string(i + 1);
    std::string s = "<det nItem=\"" + n + "\">" + open(4, "prod");
    // The tags stand in the same order as the getters of readEveryLeaf, which makes the two lists
    // easy to compare. cEAN and cEANTrib are empty: leafCount counts an element without child
    // elements as a leaf, so each must still be read, adding one value and no bytes.
    for (const auto& [tag, value] : std::initializer_list<std::pair<const char*, std::string>>{
             {"cProd", "BOV-" + n}, {"cEAN", ""}, {"xProd", "CARNE BOVINA CORTE " + n}, {"NCM", "02013000"},
             {"CFOP", "6101"}, {"uCom", "KG"}, {"qCom", "980.2500"}, {"vUnCom", "21.4000000000"},
             {"vProd", "20977.35"}, {"cEANTrib", ""}, {"uTrib", "KG"}, {"qTrib", "980.2500"},
             {"vUnTrib", "21.4000000000"}, {"vFrete", "2.10"}, {"vDesc", "0.77"}, {"indTot", "1"},
             {"xPed", "PED-9034"}, {"nItemPed", n}})
        s += leaf(5, tag, value);
    // Two med per item make the reader go through a nested list. The second number of nLote starts
    // at 0, so the first item has L1-0 and L1-1.
    for (int m = 0; m < 2; ++m)
        s += open(5, "med") + leaf(6, "nLote", "L" + n + "-" + std::to_string(m)) + leaf(6, "qLote", "10.000")
            + leaf(6, "dFab", "2015-01-10") + leaf(6, "dVal", "2016-01-10") + leaf(6, "vPMC", "35.90") + close(5, "med");
    // Every item carries ICMS00, so readEveryLeaf can ask for that group directly. The amounts
    // agree with their rates, for example 5% of 20977.35 is 1048.87 after rounding, but they are
    // plain literals: changing a base does not change the tax.
    s += close(4, "prod") + open(4, "imposto") + leaf(5, "vTotTrib", "51.00") + open(5, "ICMS") + open(6, "ICMS00")
        + leaf(7, "orig", "0") + leaf(7, "CST", "00") + leaf(7, "modBC", "3") + leaf(7, "vBC", "21110.00")
        + leaf(7, "pICMS", "12.00") + leaf(7, "vICMS", "2533.20") + close(6, "ICMS00") + close(5, "ICMS")
        + open(5, "IPI") + leaf(6, "clEnq", "AB123") + leaf(6, "cEnq", "999") + open(6, "IPITrib") + leaf(7, "CST", "50")
        + leaf(7, "vBC", "20977.35") + leaf(7, "pIPI", "5.0000") + leaf(7, "vIPI", "1048.87") + close(6, "IPITrib")
        + close(5, "IPI") + open(5, "PIS") + open(6, "PISAliq") + leaf(7, "CST", "01") + leaf(7, "vBC", "20977.35")
        + leaf(7, "pPIS", "1.6500") + leaf(7, "vPIS", "346.13") + close(6, "PISAliq") + close(5, "PIS")
        + open(5, "COFINS") + open(6, "COFINSAliq") + leaf(7, "CST", "01") + leaf(7, "vBC", "20977.35")
        + leaf(7, "pCOFINS", "7.6000") + leaf(7, "vCOFINS", "1594.28") + close(6, "COFINSAliq") + close(5, "COFINS")
        + close(4, "imposto") + leaf(4, "infAdProd", "Lote " + n) + "</det>";
    return s;
}

// The text shared by the three cases, built by the lambda at the first call and kept until the
// program ends.
const std::string& documentText()
{
    static const std::string text = [] {
        // nfeProc, NFe and infNFe are opened here and closed by the last string of the lambda, so
        // everything appended in between belongs to infNFe. No protNFe is written, and
        // readEveryLeaf reads none.
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                        "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"3.10\"><NFe>"
                        "<infNFe versao=\"3.10\" Id=\"NFe35150676543210000198550020000043211876543216\">";
        s += open(3, "ide") + leaf(4, "cUF", "35") + leaf(4, "cNF", "87654321") + leaf(4, "natOp", "VENDA")
            + leaf(4, "indPag", "1") + leaf(4, "mod", "55") + leaf(4, "serie", "2") + leaf(4, "nNF", "4321")
            + leaf(4, "dhEmi", "2015-06-18T08:30:00-03:00") + close(3, "ide");
        s += open(3, "emit") + leaf(4, "CNPJ", "76543210000198") + leaf(4, "xNome", "Frigorifico Campo Alto Ltda")
            + close(3, "emit") + open(3, "dest") + leaf(4, "CNPJ", "22334455000186")
            + leaf(4, "xNome", "Entreposto Rio Claro S/A") + close(3, "dest");
        for (int i = 0; i < items; ++i)
            s += item(i);
        s += open(3, "total") + open(4, "ICMSTot");
        // The ten totals all get the same 100.00 and are not the sums of the items; here just
        // their number and their tags matter.
        for (const char* t : {"vBC", "vICMS", "vBCST", "vST", "vProd", "vFrete", "vDesc", "vIPI", "vOutro", "vNF"})
            s += leaf(5, t, "100.00");
        s += close(4, "ICMSTot") + close(3, "total");
        s += open(3, "transp") + leaf(4, "modFrete", "0") + open(4, "transporta") + leaf(5, "UF", "SP")
            + close(4, "transporta") + open(4, "veicTransp") + leaf(5, "placa", "ABC1234") + close(4, "veicTransp");
        for (int v = 0; v < 3; ++v)
            s += open(4, "vol") + leaf(5, "esp", "CAIXA") + leaf(5, "pesoL", "980.250") + leaf(5, "pesoB", "1010.500")
                + close(4, "vol");
        s += close(3, "transp") + open(3, "cobr");
        // The prefix 00 gives 001, 002 and 003. It suits up to nine instalments, as a tenth would
        // come out as 0010.
        for (int d = 0; d < 3; ++d)
            s += open(4, "dup") + leaf(5, "nDup", "00" + std::to_string(d + 1)) + leaf(5, "dVenc", "2015-07-18")
                + leaf(5, "vDup", "90973.72") + close(4, "dup");
        // tPag and vPag stand directly under pag, without the detPag of the 4.00 document, and the
        // reads at the end of readEveryLeaf follow that shape.
        s += close(3, "cobr") + open(3, "pag") + leaf(4, "tPag", "15") + leaf(4, "vPag", "272921.17") + close(3, "pag");
        s += "</infNFe></NFe></nfeProc>";
        return s;
    }();
    return text;
}

void BM_PugixmlParseAndWalk(benchmark::State& state)
{
    // The argument is evaluated before the loop starts, so building the text is not part of the
    // baseline's time.
    fiscal_bench::measureParseAndWalk(state, documentText());
}

using namespace procNFe_v310;

// Every leaf through the typed accessors; every instalment by walking the siblings of
// the first (the reader binds the first dup only). Nothing is planted.
void readEveryLeaf(IXMLTNfeProc* root, fiscal_bench::Reads& add)
{
    add(root->Get_versao());
    auto* inf = root->Get_NFe()->Get_infNFe();
    add(inf->Get_versao());
    add(inf->Get_Id());
    auto* ide = inf->Get_ide();
    for (auto get : {&IXMLIde::Get_cUF, &IXMLIde::Get_cNF, &IXMLIde::Get_natOp, &IXMLIde::Get_indPag,
                     &IXMLIde::Get_mod, &IXMLIde::Get_serie, &IXMLIde::Get_nNF, &IXMLIde::Get_dhEmi})
        add((ide->*get)());
    add(inf->Get_emit()->Get_CNPJ());
    add(inf->Get_emit()->Get_xNome());
    add(inf->Get_dest()->Get_CNPJ());
    add(inf->Get_dest()->Get_xNome());
    auto* det = inf->Get_det();
    // Count() is asked again on every turn, here and in the loops over med and vol, so its cost is
    // part of the measured time.
    for (int i = 0; i < det->Count(); ++i) {
        auto* d = det->Get_Item(i);
        add(d->Get_nItem());
        auto* p = d->Get_prod();
        for (auto get : {&IXMLProd::Get_cProd, &IXMLProd::Get_cEAN, &IXMLProd::Get_xProd, &IXMLProd::Get_NCM,
                         &IXMLProd::Get_CFOP, &IXMLProd::Get_uCom, &IXMLProd::Get_qCom, &IXMLProd::Get_vUnCom,
                         &IXMLProd::Get_vProd, &IXMLProd::Get_cEANTrib, &IXMLProd::Get_uTrib, &IXMLProd::Get_qTrib,
                         &IXMLProd::Get_vUnTrib, &IXMLProd::Get_vFrete, &IXMLProd::Get_vDesc, &IXMLProd::Get_indTot,
                         &IXMLProd::Get_xPed, &IXMLProd::Get_nItemPed})
            add((p->*get)());
        auto* med = p->Get_med();
        for (int m = 0; m < med->Count(); ++m) {
            auto* b = med->Get_Item(m);
            add(b->Get_nLote());
            add(b->Get_qLote());
            add(b->Get_dFab());
            add(b->Get_dVal());
            add(b->Get_vPMC());
        }
        auto* imp = d->Get_imposto();
        add(imp->Get_vTotTrib());
        // Goes to ICMS00 without looking at which group is present, which holds as long as item()
        // writes no other one.
        auto* icms = imp->Get_ICMS()->Get_ICMS00();
        for (auto get : {&IXMLICMS00::Get_orig, &IXMLICMS00::Get_CST, &IXMLICMS00::Get_modBC,
                         &IXMLICMS00::Get_vBC, &IXMLICMS00::Get_pICMS, &IXMLICMS00::Get_vICMS})
            add((icms->*get)());
        auto* ipi = imp->Get_IPI();
        add(ipi->Get_clEnq());
        add(ipi->Get_cEnq());
        // Covers the twelve values of IPITrib, PISAliq and COFINSAliq; clEnq and cEnq lie directly
        // under IPI and are read above.
        fiscal_bench::readTaxedItem(imp, ipi, add);
        add(d->Get_infAdProd());
    }
    auto* tot = inf->Get_total()->Get_ICMSTot();
    for (auto get : {&IXMLICMSTot::Get_vBC, &IXMLICMSTot::Get_vICMS, &IXMLICMSTot::Get_vBCST,
                     &IXMLICMSTot::Get_vST, &IXMLICMSTot::Get_vProd, &IXMLICMSTot::Get_vFrete,
                     &IXMLICMSTot::Get_vDesc, &IXMLICMSTot::Get_vIPI, &IXMLICMSTot::Get_vOutro,
                     &IXMLICMSTot::Get_vNF})
        add((tot->*get)());
    auto* transp = inf->Get_transp();
    add(transp->Get_modFrete());
    add(transp->Get_transporta()->Get_UF());
    add(transp->Get_veicTransp()->Get_placa());
    auto* vol = transp->Get_vol();
    for (int v = 0; v < vol->Count(); ++v) {
        add(vol->Get_Item(v)->Get_esp());
        add(vol->Get_Item(v)->Get_pesoL());
        add(vol->Get_Item(v)->Get_pesoB());
    }
    // Follows the siblings from the first dup to the last node of cobr, giving nine values for the
    // three instalments.
    for (fiscal::TXMLNode* dup = inf->Get_cobr()->ChildNodes().FindNode("dup"); dup; dup = dup->NextSibling()) {
        // Passes over nodes that are not elements, such as the whitespace text the parse flags
        // keep in an indented document. This compact text has none, so the test is there for other
        // layouts. An element other than dup would get through it, so the dup must stay the last
        // elements of cobr.
        if (dup->GetNodeType() != fiscal::NodeType::Element)
            continue;
        auto* typed = fiscal::Supports<IXMLDup>(dup);
        add(typed->Get_nDup());
        add(typed->Get_dVenc());
        add(typed->Get_vDup());
    }
    add(inf->Get_pag()->Get_tPag());
    add(inf->Get_pag()->Get_vPag());
}

// Load, bind and read every leaf; a first pass outside the timing checks that the reads
// reach every leaf of the document and add none.
void BM_NFe310ReadEveryValue(benchmark::State& state)
{
    // The loop runs only if the check pass agrees: the reads must number the same as the leaves of
    // the text, and the document written back afterwards must have that many leaves too.
    fiscal_bench::measureLoadAndReadEveryLeaf(state, documentText(), GetnfeProc, readEveryLeaf);
}

// The same values found through the member tables, as the dump finds them.
void BM_NFe310ReadThroughTables(benchmark::State& state)
{
    // Makes no leaf check, so a value the tables do not reach would go unnoticed here and just
    // make the case look faster.
    fiscal_bench::measureLoadAndReadThroughTables(state, documentText(), GetnfeProc);
}

// Microseconds are required in all three cases, because RatioReporter turns the times into
// documents per second by dividing 1e6 by them.
BENCHMARK(BM_PugixmlParseAndWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NFe310ReadEveryValue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NFe310ReadThroughTables)->Unit(benchmark::kMicrosecond);

} // namespace

// Both readers are set against the same baseline, and the names must match the registered
// functions letter for letter, because a pair whose times are not found is left out of the closing
// lines. An unrecognized command line argument ends the program with 1 before any case runs.
int main(int argc, char** argv)
{
    return fiscal_bench::runWithRatios(argc, argv,
                                       {{"BM_NFe310ReadEveryValue", "BM_PugixmlParseAndWalk"},
                                        {"BM_NFe310ReadThroughTables", "BM_PugixmlParseAndWalk"}});
}
