// The TX2 of one NF-e of 500 items (every tenth with an import declaration of two
// additions, two instalments, a referenced key, each item's export groups and the payment
// groups) built by the document manager's builder
// (edoc::GeradorTX2NFe: the tag queries, the writer, the stored copy), against the same
// statements (as the layer prepared them, with their values) stepped through the raw SQLite
// C API on the same connection, lines joined by hand and the text stored the same way.
// Each the median of seven repetitions with the fastest and slowest around it; the builder
// may take at most 3 times the raw statements.
#include "bench/Medida.h"

#include "bizdb/BizDb.h"
#include "bizdb/Session.h"
#include "edoc/TX2NFe.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

constexpr int Repeticoes = 7;
// Item ids start at 900001 and follow this count. The report takes its number of items from here
// as well.
constexpr int Itens = 500;

using bench::Medida;

Medida mede(const std::function<void()>& f)
{
    return bench::mede(Repeticoes, f);
}

void imprime(const char* nome, const Medida& m)
{
    std::printf("%-44s mediana %9.2f ms  (%.2f .. %.2f)\n", nome, m.mediana, m.menor, m.maior);
}

// One statement of the builder as the layer prepared it: the text with its values, or the
// text with its one parameter (the item's id) for the per-item groups.
struct Comando {
    sqlite3_stmt* st = nullptr;
};

// A failed prepare ends the process with code 1, so the many calls in main need no checks. The
// statement belongs to the caller, who finalizes it.
sqlite3_stmt* prepara(sqlite3* h, const QByteArray& sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(h, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare: %s\n%s\n", sqlite3_errmsg(h), sql.constData());
        std::exit(1);
    }
    return st;
}

// The field lines of the current row: every column but the last, NULL skipped, the value's
// lines trimmed and joined with one blank.
void escreveLinha(sqlite3_stmt* st, QStringList& lista)
{
    const int n = sqlite3_column_count(st);
    for (int c = 0; c + 1 < n; ++c) {
        // A NULL column leaves no trace in the text, unlike an empty one, which still gives its
        // name and the equals sign.
        if (sqlite3_column_type(st, c) == SQLITE_NULL)
            continue;
        QString v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
        // The finished text has one field per line, so a line break inside a value would split the
        // field in two. "CORTE BOVINO 1 RESFRIADO" and "EMBALADO A VACUO" end up on one line with
        // a blank between them.
        if (v.contains(u'\n')) {
            QStringList partes = v.split(u'\n');
            for (QString& p : partes)
                p = p.trimmed();
            v = partes.join(u' ');
        }
        lista << QString::fromUtf8(sqlite3_column_name(st, c)).toUpper() + u'=' + v.trimmed();
    }
}

// All rows written, each between the group's keywords (none: header fields).
int escreveTodas(sqlite3_stmt* st, QStringList& lista, const QString& abre = {}, const QString& fecha = {}, bool primeira = false)
{
    // Counts the rows read, not the rows written. The caller uses the result to tell whether a
    // group existed at all.
    int linhas = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++linhas;
        // With primeira set, later rows are still stepped and counted but not written, so the cost
        // of reading them stays in the measurement.
        if (primeira && linhas > 1)
            continue;
        if (!abre.isEmpty())
            lista << abre;
        escreveLinha(st, lista);
        if (!fecha.isEmpty())
            lista << fecha;
    }
    // Rewinds the statement for its next use and keeps its bindings. Callers can bind again or
    // step again without a reset of their own.
    sqlite3_reset(st);
    return linhas;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The order of these declarations matters at exit: the Database goes first, then the
    // connection it points to, and the directory with the file last.
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("edoc.db"));
    bizdb::createDemoDatabase(arquivo, {QStringLiteral("bench-k"), QStringLiteral("bench-o"), QStringLiteral("bench-r"), QStringLiteral("bench-s")});
    auto conn = bizdb::open(arquivo);
    conn->session().user = QStringLiteral("KORVA");
    conn->session().uid = 1;
    bizdb::setSessionCompany(*conn, 1);
    conn->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
    platform::db::Database db(QStringLiteral("Data_Base"));
    db.adopt(conn.get());

    // The demo NF-e in typing grown to 500 items.
    const qint64 id = conn->scalar(QStringLiteral("SELECT MIN(id_nota_fiscal) FROM korva_nfe.nota_fiscal WHERE situacao = 'D'")).toLongLong();
    // All the inserts share one transaction, which spares setup a commit for each of the several
    // hundred rows.
    conn->startTransaction();
    // The note's own items are removed first, so that it ends up with exactly the 500 inserted
    // here.
    conn->execute(QStringLiteral("DELETE FROM korva_nfe.item_nota WHERE id_nota_fiscal = :1"), {id});
    for (int i = 1; i <= Itens; ++i) {
        const qint64 item = 900000 + i;
        // Parameter :8 fills both the total and the ICMS base. Item 1 has quantity 11, so both are
        // 11 * 18.35 = 201.85, and the tax at 12 percent is 24.222. Every third item has no EAN,
        // which exercises the skipping of NULL, and the line break in the description exercises
        // the joining of lines.
        conn->execute(QStringLiteral("INSERT INTO korva_nfe.item_nota (id_item_nota, id_nota_fiscal, numero_item, codigo_produto, ean,"
                                     " descricao, ncm, cfop, unidade, quantidade, valor_unitario, valor_total, origem_mercadoria,"
                                     " cst_icms, base_icms, aliquota_icms, valor_icms, cst_pis, cst_cofins)"
                                     " VALUES (:1, :2, :3, :4, :5, :6, '02013000', '1102', 'KG', :7, 18.35, :8, 0, '000', :8, 12, :9,"
                                     " '01', '01')"),
                      {item, id, i, QStringLiteral("P%1").arg(i), i % 3 ? QVariant(QStringLiteral("7891234%1").arg(100000 + i)) : QVariant(),
                       QStringLiteral("CORTE BOVINO %1 RESFRIADO\nEMBALADO A VACUO").arg(i), 10.0 + i, (10.0 + i) * 18.35,
                       (10.0 + i) * 18.35 * 0.12});
        // Items 10, 20 and so on up to 500 get a declaration: 50 of them, with 100 additions in
        // total.
        if (i % 10 == 0) {
            conn->execute(QStringLiteral("INSERT INTO korva_nfe.item_nota_di (id_item_nota, numero_di, data_di, local_desembaraco,"
                                         " uf_desembaraco, data_desembaraco, via_transporte, valor_afrmm, forma_intermedio)"
                                         " VALUES (:1, '2612345678', SYSDATE - 20, 'PORTO DE SANTOS', 'SP', SYSDATE - 15, 1, 10.5, 1)"),
                          {item});
            for (int a : {1, 2})
                conn->execute(QStringLiteral("INSERT INTO korva_nfe.item_nota_di_adicao (id_item_nota, numero_adicao, sequencial_adicao,"
                                             " codigo_fabricante, valor_desconto) VALUES (:1, :2, 1, 'FAB', 0)"),
                              {item, a});
        }
    }
    conn->execute(QStringLiteral("INSERT INTO korva_nfe.nota_referenciada (id_nota_referenciada, id_nota_fiscal, tipo_referencia,"
                                 " chave_acesso) VALUES (1, :1, 3, '35261107526557000100550010000051231000012342')"),
                  {id});
    conn->commit();

    edoc::GeradorTX2NFe gerador;
    edoc::ParametrosTX2NFe p;
    // Besides the expected lines, this call leaves the builder's statements on the connection with
    // their values still bound. The walk below depends on both.
    const edoc::TX2NFe referencia = gerador.gera(id, p);

    // The statements the builder prepared, found by what they read, with the values it bound.
    sqlite3* h = conn->handle();
    // Statements run once per note are kept with their values written into the text. Those run per
    // item are kept with their parameter, because each item binds another id.
    std::map<QString, QByteArray> expandido;
    QByteArray sqlDI, sqlADI, sqlItemExportacao, sqlDrawback, sqlDetExport;
    std::vector<std::pair<int, QByteArray>> referencias;
    for (sqlite3_stmt* st = sqlite3_next_stmt(h, nullptr); st; st = sqlite3_next_stmt(h, st)) {
        // The upper-case copy is for searching alone. What gets prepared later is the original
        // text or its expansion, since folding would also change the string literals.
        const QByteArray texto = QByteArray(sqlite3_sql(st)).toUpper();
        // The expanded text is allocated by SQLite and must be released with sqlite3_free. It can
        // be null, for instance when memory runs out, and then the empty text is caught by the
        // check for missing statements.
        char* e = sqlite3_expanded_sql(st);
        const QByteArray comValores(e ? e : "");
        sqlite3_free(e);
        auto guarda = [&](const char* nome) { expandido[QString::fromLatin1(nome)] = comValores; };
        // The first matching branch takes the statement, so the order of the tests is part of the
        // logic. Moving a test, or using a marker that also occurs in another query, can file a
        // statement under the wrong name.
        if (texto.contains("ID_A03"))
            guarda("cabecalho");
        else if (texto.contains("CNPJ_GA02"))
            guarda("autorizados");
        else if (texto.contains("DRAWBACK_EMBALAGEM"))
            sqlItemExportacao = sqlite3_sql(st);
        else if (texto.contains("QEXPORT_I55"))
            sqlDetExport = sqlite3_sql(st);
        else if (texto.contains("NUMERO_DRAWBACK"))
            sqlDrawback = sqlite3_sql(st);
        else if (texto.contains("TBAND_YA06"))
            guarda("cartao");
        else if (texto.contains("TPAG_YA02"))
            guarda("pagamento");
        else if (texto.contains("IDCADINTTRAN_YB03"))
            guarda("parteYB");
        else if (texto.contains("DATA_VIGENCIA"))
            guarda("vigencia");
        else if (texto.contains("IDENTIFICACAO_PERFIL"))
            guarda("dadosPagamento");
        else if (texto.contains("NITEM_H02"))
            guarda("itens");
        else if (texto.contains("NADICAO_I26"))
            sqlADI = sqlite3_sql(st);
        else if (texto.contains("NDI_I19"))
            sqlDI = sqlite3_sql(st);
        else if (texto.contains("NFAT_Y03"))
            guarda("fatura");
        else if (texto.contains("NDUP_Y08"))
            guarda("duplicatas");
        else if (texto.contains("UFSAIDAPAIS_ZA02"))
            guarda("exportacao");
        else if (texto.contains("XCAMPO_Z05"))
            guarda("obs");
        else if (texto.contains("'900'"))
            guarda("cst900");
        else if (texto.contains("'051'"))
            guarda("cst51");
        else if (texto.contains("CODIGO_MODELO_DOCUMENTO") && texto.contains(" CODIGO"))
            guarda("modelo");
        else if (texto.contains("TIPO_MOVIMENTACAO_ESTORNO"))
            guarda("categoria");
        else if (texto.contains("NOTA_REFERENCIADA") && texto.contains("TIPO_REFERENCIA = ")) {
            // The searched text is 18 characters long, so the character right after it is the
            // type's digit: "TIPO_REFERENCIA = 3" gives 3. Anything but a digit there gives 0.
            const qsizetype t = texto.indexOf("TIPO_REFERENCIA = ");
            referencias.emplace_back(t < 0 ? 0 : texto.mid(t + 18, 1).toInt(), comValores);
        }
    }
    // SQLite promises no order for the walk over its statements. Sorting by type fixes the order
    // in which the reference groups are written, and the comparison with the builder's text relies
    // on it.
    std::sort(referencias.begin(), referencias.end());
    const char* esperados[] = {"cabecalho", "itens", "fatura", "duplicatas", "exportacao", "obs", "cst900", "cst51", "modelo", "categoria",
                               "autorizados", "cartao", "pagamento", "parteYB", "vigencia", "dadosPagamento"};
    for (const char* e : esperados)
        if (expandido[QString::fromLatin1(e)].isEmpty()) {
            std::fprintf(stderr, "statement not found: %s\n", e);
            return 1;
        }
    // The reference queries are counted as well: each of the nine is run for the note, even where
    // it returns no rows.
    if (sqlDI.isEmpty() || sqlADI.isEmpty() || sqlItemExportacao.isEmpty() || sqlDrawback.isEmpty() || sqlDetExport.isEmpty()
        || referencias.size() != 9) {
        std::fprintf(stderr, "per-item or reference statements not found (DI %d, ADI %d, references %d)\n", int(!sqlDI.isEmpty()),
                     int(!sqlADI.isEmpty()), int(referencias.size()));
        return 1;
    }
    // Each call prepares a new statement, separate from the builder's, which this function's
    // caller must finalize.
    auto st = [&](const char* nome) { return prepara(h, expandido[QString::fromLatin1(nome)]); };
    sqlite3_stmt *cabecalho = st("cabecalho"), *itens = st("itens"), *fatura = st("fatura"), *duplicatas = st("duplicatas"),
                 *exportacao = st("exportacao"), *obs = st("obs"), *cst900 = st("cst900"), *cst51 = st("cst51"),
                 *modelo = st("modelo"), *categoria = st("categoria");
    sqlite3_stmt *autorizados = st("autorizados"), *cartao = st("cartao"), *pagamento = st("pagamento"), *parteYB = st("parteYB"),
                 *vigencia = st("vigencia"), *dadosPagamento = st("dadosPagamento");
    // These five keep their parameter and must have the item's id bound before they are stepped.
    sqlite3_stmt* itemExportacao = prepara(h, sqlItemExportacao);
    sqlite3_stmt* drawback = prepara(h, sqlDrawback);
    sqlite3_stmt* detExport = prepara(h, sqlDetExport);
    sqlite3_stmt* di = prepara(h, sqlDI);
    sqlite3_stmt* adi = prepara(h, sqlADI);
    std::vector<sqlite3_stmt*> refs;
    for (const auto& r : referencias)
        refs.push_back(prepara(h, r.second));
    // The quoted name is one table whose name contains a dot, not a table inside a schema.
    sqlite3_stmt* grava = prepara(h, "UPDATE \"korva_nfe.nota_fiscal\" SET arquivo_tx2 = ?1 WHERE id_nota_fiscal = ?2");

    QStringList bruto;
    // Replays the builder's statements in the order its text requires. Each statement must be
    // reset by the end of a pass, because the next pass steps it from the start.
    auto montaBruto = [&] {
        bruto.clear();
        bruto << QStringLiteral("INCLUIR");
        // Both queries are read to the end without adding a line. They are here so that the raw
        // side bears their cost too.
        for (sqlite3_stmt* s : {cst900, cst51}) {
            while (sqlite3_step(s) == SQLITE_ROW) {}
            sqlite3_reset(s);
        }
        while (sqlite3_step(cabecalho) == SQLITE_ROW) {
            // Runs once per header row, before the header's fields are written, and contributes no
            // text.
            while (sqlite3_step(categoria) == SQLITE_ROW) {}
            sqlite3_reset(categoria);
            escreveLinha(cabecalho, bruto);
            for (sqlite3_stmt* r : refs)
                escreveTodas(r, bruto, QStringLiteral("INCLUIRPARTE=Nref"), QStringLiteral("SALVARPARTE=Nref"));
            // The instalments depend on the invoice: they are read only if it returned a row. Of
            // the invoice rows the first is written, while each instalment gets its own pair of
            // keywords.
            if (escreveTodas(fatura, bruto, QStringLiteral("INCLUIRCOBRANCA"), QStringLiteral("SALVARCOBRANCA"), true) > 0)
                escreveTodas(duplicatas, bruto, QStringLiteral("INCLUIRCOBRANCA"), QStringLiteral("SALVARCOBRANCA"));
            // No keywords are passed, so the fields of the first row go straight into the header.
            escreveTodas(exportacao, bruto, {}, {}, true);
            escreveTodas(obs, bruto, {}, {}, true);
            escreveTodas(autorizados, bruto, QStringLiteral("INCLUIRPARTE=AUTXML"), QStringLiteral("SALVARPARTE=AUTXML"));
        }
        sqlite3_reset(cabecalho);
        while (sqlite3_step(modelo) == SQLITE_ROW) {}
        sqlite3_reset(modelo);
        // The last column of the item query holds the item's id. escreveLinha leaves that column
        // out of the text, and the statements below bind it.
        const int chave = sqlite3_column_count(itens) - 1;
        while (sqlite3_step(itens) == SQLITE_ROW) {
            bruto << QStringLiteral("INCLUIRITEM");
            escreveLinha(itens, bruto);
            sqlite3_bind_int64(di, 1, sqlite3_column_int64(itens, chave));
            // A single step, so an item has at most one DI group. The additions are written before
            // SALVARPARTE=DI because they belong inside it.
            if (sqlite3_step(di) == SQLITE_ROW) {
                bruto << QStringLiteral("INCLUIRPARTE=DI");
                escreveLinha(di, bruto);
                sqlite3_bind_int64(adi, 1, sqlite3_column_int64(itens, chave));
                escreveTodas(adi, bruto, QStringLiteral("INCLUIRPARTE=ADI"), QStringLiteral("SALVARPARTE=ADI"));
                bruto << QStringLiteral("SALVARPARTE=DI");
            }
            // Needed whether or not a row came back: the next item's bind on this statement is
            // refused until it has been reset.
            sqlite3_reset(di);
            const sqlite3_int64 idItem = sqlite3_column_int64(itens, chave);
            sqlite3_bind_int64(itemExportacao, 1, idItem);
            // The first row's fields are added to the item itself, without keywords, so this has
            // to come before SALVARITEM.
            escreveTodas(itemExportacao, bruto, {}, {}, true);
            // The demo items have neither drawback nor indirect export: the statements run, no group.
            sqlite3_bind_int64(drawback, 1, idItem);
            while (sqlite3_step(drawback) == SQLITE_ROW) {}
            sqlite3_reset(drawback);
            sqlite3_bind_int64(detExport, 1, idItem);
            escreveTodas(detExport, bruto, QStringLiteral("INCLUIRPARTE=detExport"), QStringLiteral("SALVARPARTE=detExport"));
            bruto << QStringLiteral("SALVARITEM");
        }
        sqlite3_reset(itens);
        // The payment: without card rows, the form of the NF-e (no intermediary here).
        for (sqlite3_stmt* s : {dadosPagamento, vigencia, cartao, parteYB, vigencia}) {
            // The list names vigencia twice, so it is stepped a second time after parteYB. The
            // repeats count towards the raw time.
            while (sqlite3_step(s) == SQLITE_ROW) {}
            sqlite3_reset(s);
        }
        escreveTodas(pagamento, bruto, QStringLiteral("INCLUIRPARTE=YA"), QStringLiteral("SALVARPARTE=YA"));
        // Stepped again after the payment groups, although it already ran in the loop above. Its
        // rows give no text here either.
        while (sqlite3_step(parteYB) == SQLITE_ROW) {}
        sqlite3_reset(parteYB);
        bruto << QStringLiteral("SALVAR");
        // The stored text is the complete one, from INCLUIR to SALVAR, so joining has to wait
        // until the last line is in.
        const QByteArray texto = bruto.join(u'\n').toUtf8();
        sqlite3_bind_text(grava, 1, texto.constData(), int(texto.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(grava, 2, id);
        sqlite3_step(grava);
        sqlite3_reset(grava);
    };
    // A first run outside the timing proves that both sides write the same lines. A mismatch ends
    // the program, since the ratio would then compare different work.
    montaBruto();
    if (bruto != referencia.linhas) {
        std::fprintf(stderr, "the raw statements wrote another text (%lld lines against %lld)\n", qlonglong(bruto.size()),
                     qlonglong(referencia.linhas.size()));
        return 1;
    }
    std::printf("TX2 de uma NF-e de %d itens: %lld linhas\n", Itens, qlonglong(referencia.linhas.size()));

    // The returned text is dropped. The note and parameters are those of the reference run, so the
    // work is the same in each repetition.
    const Medida projeto = mede([&] { gerador.gera(id, p); });
    const Medida base = mede(montaBruto);
    imprime("gerarTX2NFe (GeradorTX2NFe)", projeto);
    imprime("mesmos comandos na API C do SQLite", base);
    // With medians of 30 ms and 12 ms the ratio is 2.50, within the limit.
    const double razao = projeto.mediana / base.mediana;
    std::printf("razão %.2f (limite 3)\n", razao);
    // Finalized by hand because the raw pointers have no owner, and before the connection closes.
    // A statement added above must be added to this list too; the reference queries have their own
    // loop.
    for (sqlite3_stmt* s : {cabecalho, itens, fatura, duplicatas, exportacao, obs, cst900, cst51, modelo, categoria, di, adi, grava,
                            autorizados, cartao, pagamento, parteYB, vigencia, dadosPagamento, itemExportacao, drawback, detExport})
        sqlite3_finalize(s);
    for (sqlite3_stmt* s : refs)
        sqlite3_finalize(s);
    // Too slow gives 2, which a caller can tell from the 1 returned when setup or the comparison
    // fails.
    return razao <= 3 ? 0 : 2;
}
