// The NF-e text-layout export of 200 sale invoices (type "F") of 20 items each by the
// export (edoc::GeradorNFeTexto: key table, identification, header, items, complementary
// texts and titles, the records, the file and the stored copies) against the same rows read
// through the raw SQLite C API on the same connection, with the statements as the layer
// prepared them, every field written by hand the same way into the same file and copies.
// Each the median of seven repetitions with the fastest and slowest around it; the export may
// take at most 3 times the raw reading.
#include "bench/Medida.h"

#include "bizdb/BizDb.h"
#include "bizdb/Session.h"
#include "edoc/NFeTexto.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/text/CodePage.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int Repeticoes = 7;
// With 20 items each this makes 4000 item rows. The setup numbers the sales from 200001 to 200200.
constexpr int Notas = 200;
// Must stay below 100, because the item ids are built as sale * 100 + item.
constexpr int Itens = 20;

void imprime(const char* nome, const bench::Medida& m)
{
    std::printf("%-44s mediana %9.2f ms  (%.2f .. %.2f)\n", nome, m.mediana, m.menor, m.maior);
}

// Ends the program with status 1 when the SQL cannot be prepared, so the result is never null.
// main finalizes each statement it gets from here.
sqlite3_stmt* prepara(sqlite3* h, const QByteArray& sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(h, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare: %s\n%s\n", sqlite3_errmsg(h), sql.constData());
        std::exit(1);
    }
    return st;
}

// A NULL column has no text and zero bytes, so it comes back as an empty string.
QString coluna(sqlite3_stmt* st, int c)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
}

// Every column of the current row as fields of one record: "|" after each, then CR.
void registro(QString& t, sqlite3_stmt* st, const char* id)
{
    // The values "A|B" and NULL under the id "I" become "I|A B||" and a carriage return: an empty
    // value still writes its separator, so later fields keep their position.
    t += QLatin1String(id) + u'|';
    const int n = sqlite3_column_count(st);
    for (int c = 0; c < n; ++c) {
        QString v = coluna(st, c);
        // A bar inside a value would be read as the end of the field, so it becomes a space.
        v.replace(u'|', u' ');
        t += v + u'|';
    }
    t += u'\r';
}

} // namespace

// Exit status 0 means the export stayed within the limit, 1 that the export wrote too few or too
// many invoices or a statement was missing or unusable, and 2 that the ratio was exceeded.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("nfe.db"));
    bizdb::createDemoDatabase(arquivo, {QStringLiteral("bench-k"), QStringLiteral("bench-o"), QStringLiteral("bench-r"), QStringLiteral("bench-s")});
    auto conn = bizdb::open(arquivo);
    conn->session().user = QStringLiteral("KORVA");
    conn->session().uid = 1;
    bizdb::setSessionCompany(*conn, 2);
    conn->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
    platform::db::Database db(QStringLiteral("Data_Base"));
    db.adopt(conn.get());
    const QString pasta = dir.filePath(QStringLiteral("nfe"));
    // Company 2 is the one the session was set to above, so the two numbers belong together. The
    // folder lies inside the temporary directory and is removed with it.
    conn->execute(QStringLiteral("UPDATE korva_ven.parametros SET pasta_destino_nfe = :1 WHERE codigo_empresa = 2"), {pasta});

    // 200 sales of the demo load, 20 items each, like the demo's first sale.
    std::vector<qint64> notas;
    // The 200 sales and 4000 items go in as one transaction, which spares a commit per row.
    conn->startTransaction();
    for (int n = 1; n <= Notas; ++n) {
        const qint64 seq = 200000 + n;
        notas.push_back(seq);
        // Copies sale 9601 and replaces only its key and its invoice number, so the sales share
        // customer, dates and totals.
        conn->execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie, situacao,"
                                     " data_emissao, data_saida, codigo_cliente, sequencial_pedido, sequencial_romaneio, codigo_natureza_operacao,"
                                     " tipo_frete, total_produtos, valor_total, peso_bruto, peso_liquido, quantidade_volumes, especie_volumes,"
                                     " numero_lacre, observacoes_corpo) SELECT :1, codigo_empresa, :2, serie, especie, situacao, data_emissao,"
                                     " data_saida, codigo_cliente, sequencial_pedido, sequencial_romaneio, codigo_natureza_operacao, tipo_frete,"
                                     " total_produtos, valor_total, peso_bruto, peso_liquido, quantidade_volumes, especie_volumes, numero_lacre,"
                                     " observacoes_corpo FROM korva_mat.nota_saida WHERE sequencial_nota_saida = 9601"),
                      {seq, 80000 + n});
        // Odd items take product 9601 and even ones 9602. Item 2 has weight 21, so its base is 21
        // * 25.9 = 543.9 and its ICMS at 12% is 65.268. That base is bound as :6 and serves the
        // three taxes and the item's total. Item 3 of sale 200001 gets the id 20000103.
        for (int i = 1; i <= Itens; ++i)
            conn->execute(QStringLiteral("INSERT INTO korva_ven.item_saida_produto (id_item_saida_produto, sequencial_nota_saida, sequencial_produto,"
                                         " codigo_unidade_medida, quantidade, peso, valor_unitario, codigo_natureza_operacao, situacao_tributaria,"
                                         " situacao_tributaria_pis, situacao_tributaria_cofins, base_icms, aliquota_icms, valor_icms, base_pis,"
                                         " aliquota_pis, valor_pis, base_cofins, aliquota_cofins, valor_cofins, valor_total)"
                                         " VALUES (:1, :2, :3, 'KG', :4, :5, 25.9, 96101, '000', '01', '01', :6, 12, :7, :6, 1.65, :8, :6, 7.6, :9, :6)"),
                          {seq * 100 + i, seq, i % 2 ? 9601 : 9602, i, i * 10.5, i * 10.5 * 25.9, i * 10.5 * 25.9 * 0.12,
                           i * 10.5 * 25.9 * 0.0165, i * 10.5 * 25.9 * 0.076});
    }
    conn->commit();

    edoc::GeradorNFeTexto gerador;
    // This first run leaves the export's statements on the connection, where the search below
    // finds them, and shows that all 200 sales are really exported before anything is timed.
    const edoc::ResultadoNFeTexto referencia = gerador.gera(notas, QStringLiteral("F"), -1);
    if (referencia.notasGeradas != Notas) {
        std::fprintf(stderr, "the export wrote %d invoices\n", referencia.notasGeradas);
        return 1;
    }
    const qint64 bytesProjeto = QFile(referencia.caminho).size();

    // The statements the export prepared, found by what they read.
    sqlite3* h = conn->handle();
    std::map<std::string, QByteArray> sql;
    // Statements are recognized by a fragment of their text. The tests go from top to bottom and
    // the first that fits decides, so a text holding two of the marks is filed under the upper
    // one.
    for (sqlite3_stmt* st = sqlite3_next_stmt(h, nullptr); st; st = sqlite3_next_stmt(h, st)) {
        const QByteArray texto = QByteArray(sqlite3_sql(st));
        // Upper case serves the search only. The text is kept as it was written, since changing
        // the case would also change string literals inside the SQL.
        const QByteArray up = texto.toUpper();
        if (up.contains("TAG_E02_03"))
            sql["cabecalho"] = texto;
        else if (up.contains("CRIA_TAG_O"))
            sql["itens"] = texto;
        else if (up.contains("VORIG"))
            sql["titulo"] = texto;
        else if (up.contains("VALOR DO ICMS DESCONTADO"))
            sql["infcpl"] = texto;
        else if (up.contains("DESTINATARIO"))
            sql["identificacao"] = texto;
    }
    // All five are needed by the raw run, so a missing one stops the program here.
    for (const char* e : {"cabecalho", "itens", "titulo", "infcpl", "identificacao"})
        if (sql[e].isEmpty()) {
            std::fprintf(stderr, "statement not found: %s\n", e);
            return 1;
        }
    sqlite3_stmt* cabecalho = prepara(h, sql["cabecalho"]);
    sqlite3_stmt* itens = prepara(h, sql["itens"]);
    sqlite3_stmt* titulo = prepara(h, sql["titulo"]);
    sqlite3_stmt* infcpl = prepara(h, sql["infcpl"]);
    sqlite3_stmt* identificacao = prepara(h, sql["identificacao"]);
    // The key table holds several lists told apart by chave. The raw run uses list 1 for the sales
    // asked for and list 2 for the sales whose header has been read.
    sqlite3_stmt* limpa = prepara(h, "DELETE FROM \"korva.clausula_in\" WHERE chave = ?1");
    sqlite3_stmt* chave = prepara(h, "INSERT INTO \"korva.clausula_in\" (chave, numero) VALUES (?1, ?2)");
    // Replacing on a key conflict lets each repetition write the same sales again without failing.
    sqlite3_stmt* copia = prepara(h, "INSERT OR REPLACE INTO \"korva_mat.arquivo_texto_nfe\" (sequencial_nota_saida, nfe, data_criacao, usuario_criacao)"
                                     " VALUES (?1, ?2, julianday('now'), 'KORVA')");
    // Steps a statement to its end and drops the rows, so the cost of reading them is still
    // counted. The reset makes it ready for new values, while the old bindings stay until they are
    // overwritten.
    auto passo = [](sqlite3_stmt* s) {
        while (sqlite3_step(s) == SQLITE_ROW) {}
        sqlite3_reset(s);
    };
    // The position of the sale's key among the header columns is looked up by name once, outside
    // the timed part.
    const int colunaSeq = [&] {
        for (int c = 0; c < sqlite3_column_count(cabecalho); ++c)
            if (QByteArray(sqlite3_column_name(cabecalho, c)).toUpper() == "SEQUENCIAL_NOTA")
                return c;
        return -1;
    }();
    qint64 bytesBase = 0;
    // One raw repetition: fill the key lists, read headers, items and titles into text, write the
    // file, store the copies. It changes the database and the file in a way that can be repeated,
    // because the lists are emptied first, the file is truncated and the copies are replaced.
    auto bruto = [&] {
        sqlite3_bind_int(limpa, 1, 1);
        passo(limpa);
        // List 1 is complete before the header statement is stepped; that statement gets no bound
        // values here.
        for (qint64 s : notas) {
            sqlite3_bind_int(chave, 1, 1);
            sqlite3_bind_int64(chave, 2, s);
            passo(chave);
            sqlite3_bind_int64(identificacao, 1, s);
            passo(identificacao);
        }
        // List 2 grows by one sale per header row below, so whatever the previous repetition left
        // in it has to go first.
        sqlite3_bind_int(limpa, 1, 2);
        passo(limpa);
        QString todas;
        std::vector<std::pair<qint64, QString>> copias;
        while (sqlite3_step(cabecalho) == SQLITE_ROW) {
            const qint64 s = sqlite3_column_int64(cabecalho, colunaSeq);
            sqlite3_bind_int(chave, 1, 2);
            sqlite3_bind_int64(chave, 2, s);
            passo(chave);
            QString t;
            // The first parameter gets the note type "F" and the others an empty text. The rows
            // are read to the end but not written, so only the cost of the query enters the
            // measurement.
            for (int p = 1; p <= sqlite3_bind_parameter_count(infcpl); ++p)
                sqlite3_bind_text(infcpl, p, p == 1 ? "F" : "", -1, SQLITE_TRANSIENT);
            passo(infcpl);
            registro(t, cabecalho, "A");
            sqlite3_bind_int64(itens, 1, s);
            while (sqlite3_step(itens) == SQLITE_ROW)
                registro(t, itens, "I");
            sqlite3_reset(itens);
            // The same sale is bound to each parameter, however many the statement has.
            for (int p = 1; p <= sqlite3_bind_parameter_count(titulo); ++p)
                sqlite3_bind_int64(titulo, p, s);
            while (sqlite3_step(titulo) == SQLITE_ROW)
                registro(t, titulo, "Y07");
            sqlite3_reset(titulo);
            // The text is kept twice: by sale for the stored copies, and joined to the others for
            // the single file.
            copias.emplace_back(s, t);
            todas += t;
        }
        sqlite3_reset(cabecalho);
        QFile f(dir.filePath(QStringLiteral("bruto.txt")));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // The opening record carries the number of sales, here "NOTA FISCAL|200|", so it can be
        // written only after the header loop has counted them. The file is in Windows-1252.
        f.write(platform::text::toCp1252(QStringLiteral("NOTA FISCAL|%1|\r").arg(copias.size()) + todas));
        bytesBase = f.size();
        f.close();
        // All copies share one transaction, so the 200 replacements cost one commit. IMMEDIATE
        // takes the write lock at once instead of at the first insert.
        sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const auto& [s, t] : copias) {
            // Each stored copy is a complete text of its own with a count of 1, and is kept in
            // UTF-8, unlike the file.
            const QByteArray b = (QStringLiteral("NOTA FISCAL|1|\r") + t).toUtf8();
            sqlite3_bind_int64(copia, 1, s);
            sqlite3_bind_text(copia, 2, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            passo(copia);
        }
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    };
    // Run once before the timing, which also sets bytesBase for the line printed next.
    bruto();
    // The two sizes are shown side by side but not compared: the raw side writes each row's
    // columns in the order of the query, not in the export's own records.
    std::printf("NF-e texto de %d notas de %d itens: %lld bytes (leitura bruta %lld bytes)\n", Notas, Itens, bytesProjeto, bytesBase);

    const bench::Medida projeto = bench::mede(Repeticoes, [&] { gerador.gera(notas, QStringLiteral("F"), -1); });
    const bench::Medida base = bench::mede(Repeticoes, bruto);
    imprime("gerarNFe tipo F (GeradorNFeTexto)", projeto);
    imprime("mesmas linhas na API C do SQLite", base);
    // The limit applies to the medians: 45 ms against 18 ms is 2.5 and passes.
    const double razao = projeto.mediana / base.mediana;
    std::printf("razão %.2f (limite 3)\n", razao);
    for (sqlite3_stmt* s : {cabecalho, itens, titulo, infcpl, identificacao, limpa, chave, copia})
        sqlite3_finalize(s);
    return razao <= 3 ? 0 : 2;
}
