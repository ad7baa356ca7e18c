// xml_import_raw DATABASE DOC.xml: the plain way of the unseen import, the baseline of
// xml_import_process_bench and xml_import_primeira_bench. It reads an NF-e 4.00 or 2.00 with pugixml and writes, with the SQLite
// C API and prepared statements in one transaction, the rows the import leaves: the invoice
// (with the document as received), one item per det (the material found by the supplier's
// code), one tax row per item and the instalments as payable titles. The tables are the
// business tables' own definitions, without triggers. Exit 0 when written, 1 otherwise.
#include <pugixml.hpp>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Turns one invoice document into database rows in a single pass: main parses the file, opens the
// transaction, prepares seven statements, then looks up the supplier and takes the next invoice
// number before inserting anything. That number seeds the keys of the item, tax and title rows, so
// the header comes first. Inserts go through roda, which leaves the statement ready for its next
// row, while lookups are stepped directly because their row must be read. Failures after the
// transaction has begun leave without COMMIT, so SQLite discards the rows written so far.
sqlite3_stmt* prepara(sqlite3* h, const char* sql)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(h));
        std::exit(1);
    }
    return s;
}

void roda(sqlite3* h, sqlite3_stmt* s)
{
    // The INSERTs finish with SQLITE_DONE; a statement that yields a row is also accepted, and its
    // row is dropped by the reset.
    if (sqlite3_step(s) != SQLITE_DONE && sqlite3_errcode(h) != SQLITE_ROW) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(h));
        std::exit(1);
    }
    // The reset makes the statement ready to run again but keeps its bindings, so callers must
    // bind every parameter anew for each row.
    sqlite3_reset(s);
}

// SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's string need not outlive the
// call; -1 reads up to the terminating zero.
void texto(sqlite3_stmt* s, int i, const char* t) { sqlite3_bind_text(s, i, t, -1, SQLITE_TRANSIENT); }

// Reads only the leading date, so the time and zone of a dhEmi are ignored and the result is a
// whole number of days: 2024-03-01 gives 19783 - (-25569) = 45352.
double dias(const char* iso)   // yyyy-mm-dd..., as the business tables keep dates
{
    int a = 0, m = 0, d = 0;
    std::sscanf(iso, "%d-%d-%d", &a, &m, &d);
    // Days since 1899-12-30 (civil calendar).
    auto civil = [](int y, int mo, int da) {
        // Years are counted from March, which puts the leap day last; January and February
        // therefore belong to the year before.
        y -= mo <= 2;
        const int era = (y >= 0 ? y : y - 399) / 400;
        const int yoe = y - era * 400;
        // Day of the March-based year, from 0: 1 March gives 0, and 30 December gives (153 * 9 +
        // 2) / 5 + 29 = 304.
        const int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + da - 1;
        const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        // 400 years have 146097 days; 719468 moves day zero to 1970-01-01 and cancels out in the
        // subtraction below.
        return era * 146097 + doe - 719468;
    };
    return civil(a, m, d) - civil(1899, 12, 30);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("uso: xml_import_raw BANCO DOC.xml\n", stderr);
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    std::stringstream ss;
    // A file that cannot be opened leaves the text empty, which the parser then rejects.
    ss << in.rdbuf();
    const std::string xml = ss.str();
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size())) {
        std::fputs("não é XML\n", stderr);
        return 1;
    }
    // Searches at any depth, so infNFe is found whether or not the NFe element is wrapped in
    // another one.
    const pugi::xml_node inf = doc.select_node("//infNFe").node();
    if (!inf) {
        std::fputs("sem infNFe\n", stderr);
        return 1;
    }
    sqlite3* h = nullptr;
    if (sqlite3_open(argv[1], &h) != SQLITE_OK) return 1;
    sqlite3_exec(h, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; BEGIN IMMEDIATE", nullptr, nullptr, nullptr);

    // The quoted name, dot included, is a single table name, not schema and table. Punctuation is
    // stripped from the stored number because the document carries bare digits.
    sqlite3_stmt* fornecedor = prepara(h, "SELECT codigo_fornecedor FROM \"korva_mat.fornecedor\" WHERE"
                                          " replace(replace(replace(cgc, '.', ''), '/', ''), '-', '') = ?");
    sqlite3_stmt* material = prepara(h, "SELECT codigo_material FROM \"korva_mat.material_fornecedor\""
                                        " WHERE codigo_fornecedor = ? AND codigo_material_fornecedor = ?");
    // An empty table gives 1.
    sqlite3_stmt* proximo = prepara(h, "SELECT coalesce(max(sequencial_nota_entrada), 0) + 1 FROM \"korva_mat.nota_entrada\"");
    // Placeholders number only the question marks, not the literals between them. 2415018.5 is the
    // Julian day of 1899-12-30, so data_entrada counts from the same day as dias, with the time of
    // day as a fraction.
    sqlite3_stmt* nota = prepara(h,
        "INSERT INTO \"korva_mat.nota_entrada\" (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, nota_entrada,"
        " serie, especie, data_emissao, data_entrada, valor_total, total_produtos, situacao, sequencial_categoria_entrada,"
        " chave_acesso_nfe, importada, arquivo_xml) VALUES (?, 1, ?, ?, ?, 'NFE', ?, julianday('now') - 2415018.5, ?, ?,"
        " 'A', 2, ?, 1, ?)");
    sqlite3_stmt* item = prepara(h,
        "INSERT INTO \"korva_mat.item_entrada\" (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
        " codigo_almoxarifado, codigo_empresa, codigo_unidade_medida, quantidade_conversao, quantidade_und,"
        " valor_unitario_item, valor_mercadoria, valor_total, codigo_natureza_operacao, codigo_situacao_tributaria,"
        " icms, base_calculo_icms, valor_icms_nfe, aliquota_pis, aliquota_cofins, valor_pis_nfe, valor_cofins_nfe)"
        " VALUES (?, ?, ?, 1, 1, ?, ?, ?, ?, ?, ?, 1101, ?, ?, ?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* imposto = prepara(h,
        "INSERT INTO \"korva_mat.tributacao_entrada\" (sequencial_tributacao_entrada, sequencial_nota_entrada,"
        " codigo_tipo_imposto, imposto_creditado) VALUES (?, ?, 1, ?)");
    sqlite3_stmt* titulo = prepara(h,
        "INSERT INTO \"korva_fin.titulo_pagar\" (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor,"
        " sequencial_nota_entrada, numero_titulo, data_emissao, data_vencimento, valor) VALUES (?, 1, ?, ?, ?, ?, ?, ?)");

    const std::string cnpj = inf.child("emit").child_value("CNPJ");
    texto(fornecedor, 1, cnpj.c_str());
    if (sqlite3_step(fornecedor) != SQLITE_ROW) {
        std::fputs("fornecedor não cadastrado\n", stderr);
        return 1;
    }
    const sqlite3_int64 codFornecedor = sqlite3_column_int64(fornecedor, 0);
    sqlite3_step(proximo);
    const sqlite3_int64 seq = sqlite3_column_int64(proximo, 0);
    sqlite3_reset(proximo);

    const pugi::xml_node ide = inf.child("ide");
    // NF-e 4.00 gives the issue date as dhEmi, NF-e 2.00 as dEmi.
    const double emissao = dias(*ide.child_value("dhEmi") ? ide.child_value("dhEmi") : ide.child_value("dEmi"));
    const pugi::xml_node tot = inf.child("total").child("ICMSTot");
    std::string chave = inf.attribute("Id").value();
    // The Id attribute is the access key prefixed with NFe; only the key is stored.
    if (chave.rfind("NFe", 0) == 0) chave = chave.substr(3);
    sqlite3_bind_int64(nota, 1, seq);
    sqlite3_bind_int64(nota, 2, codFornecedor);
    sqlite3_bind_int64(nota, 3, std::atoll(ide.child_value("nNF")));
    texto(nota, 4, ide.child_value("serie"));
    sqlite3_bind_double(nota, 5, emissao);
    sqlite3_bind_double(nota, 6, std::atof(tot.child_value("vNF")));
    sqlite3_bind_double(nota, 7, std::atof(tot.child_value("vProd")));
    texto(nota, 8, chave.c_str());
    // SQLITE_STATIC avoids copying the document: xml must stay unchanged and alive until the
    // insert has run, which it does as a const local of main.
    sqlite3_bind_text(nota, 9, xml.data(), int(xml.size()), SQLITE_STATIC);
    roda(h, nota);

    sqlite3_int64 n = 0;
    for (pugi::xml_node det = inf.child("det"); det; det = det.next_sibling("det")) {
        const pugi::xml_node prod = det.child("prod");
        sqlite3_bind_int64(material, 1, codFornecedor);
        texto(material, 2, prod.child_value("cProd"));
        if (sqlite3_step(material) != SQLITE_ROW) {
            std::fprintf(stderr, "produto %s sem vínculo\n", prod.child_value("cProd"));
            return 1;
        }
        const sqlite3_int64 codMaterial = sqlite3_column_int64(material, 0);
        // The code is read before this reset, which discards the row; without the reset, the next
        // item's binds would be refused.
        sqlite3_reset(material);
        // The group under ICMS, PIS or COFINS is named after its tax situation, so the first child
        // is taken whatever its name. A missing group gives a null node, whose values read as
        // empty text and become 0.
        pugi::xml_node icms = det.child("imposto").child("ICMS").first_child();
        const pugi::xml_node pis = det.child("imposto").child("PIS").first_child();
        const pugi::xml_node cofins = det.child("imposto").child("COFINS").first_child();
        ++n;
        const double v = std::atof(prod.child_value("vProd"));
        // Invoice 7, third item: 70003. Keys of different invoices stay apart up to 9999 items.
        sqlite3_bind_int64(item, 1, seq * 10000 + n);
        sqlite3_bind_int64(item, 2, seq);
        sqlite3_bind_int64(item, 3, codMaterial);
        texto(item, 4, prod.child_value("uCom"));
        sqlite3_bind_double(item, 5, std::atof(prod.child_value("qCom")));
        sqlite3_bind_double(item, 6, std::atof(prod.child_value("qCom")));
        sqlite3_bind_double(item, 7, std::atof(prod.child_value("vUnCom")));
        sqlite3_bind_double(item, 8, v);
        sqlite3_bind_double(item, 9, v);
        texto(item, 10, icms.child_value("CST"));
        sqlite3_bind_double(item, 11, std::atof(icms.child_value("pICMS")));
        sqlite3_bind_double(item, 12, std::atof(icms.child_value("vBC")));
        sqlite3_bind_double(item, 13, std::atof(icms.child_value("vICMS")));
        sqlite3_bind_double(item, 14, std::atof(pis.child_value("pPIS")));
        sqlite3_bind_double(item, 15, std::atof(cofins.child_value("pCOFINS")));
        sqlite3_bind_double(item, 16, std::atof(pis.child_value("vPIS")));
        sqlite3_bind_double(item, 17, std::atof(cofins.child_value("vCOFINS")));
        roda(h, item);
        // The tax row reuses the item's number as its own key.
        sqlite3_bind_int64(imposto, 1, seq * 10000 + n);
        sqlite3_bind_int64(imposto, 2, seq);
        sqlite3_bind_double(imposto, 3, std::atof(icms.child_value("vICMS")));
        roda(h, imposto);
    }
    if (n == 0) {
        std::fputs("documento sem itens\n", stderr);
        return 1;
    }
    int t = 0;
    for (pugi::xml_node dup = inf.child("cobr").child("dup"); dup; dup = dup.next_sibling("dup")) {
        // Invoice 7 gets titles 701, 702 and so on, distinct up to 99 instalments. A document
        // without dup elements simply writes no titles.
        sqlite3_bind_int64(titulo, 1, seq * 100 + ++t);
        sqlite3_bind_int64(titulo, 2, codFornecedor);
        sqlite3_bind_int64(titulo, 3, seq);
        texto(titulo, 4, dup.child_value("nDup"));
        sqlite3_bind_double(titulo, 5, emissao);
        sqlite3_bind_double(titulo, 6, dias(dup.child_value("dVenc")));
        sqlite3_bind_double(titulo, 7, std::atof(dup.child_value("vDup")));
        roda(h, titulo);
    }
    // Finalizing ends the supplier lookup, which was never reset, and lets sqlite3_close succeed,
    // as it refuses while statements remain.
    for (sqlite3_stmt* s : {fornecedor, material, proximo, nota, item, imposto, titulo})
        sqlite3_finalize(s);
    const int rc = sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    return rc == SQLITE_OK ? 0 : 1;
}
