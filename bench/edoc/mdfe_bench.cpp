// The TX2 of one MDF-e of 500 documents (NF-e keys in five unloading cities), with its
// loading place, route, vehicles, driver, insurance and freight payment, built by the
// document manager's MDF-e builder (edoc::GeradorTX2MDFe::gerarMDFe: the manifest's block,
// the technical-note lookups, the group queries, the writer, the stored copy), against the
// same statements (as the layer prepared them) stepped through the raw SQLite C API on the
// same connection, lines joined by hand and the text stored the same way. Each the median
// of seven repetitions with the fastest and slowest around it; the builder may take at most
// 3 times the raw statements.
#include "bench/Medida.h"

#include "bizdb/BizDb.h"
#include "bizdb/Session.h"
#include "edoc/TX2MDFe.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace {

// Passed to bench::mede for both sides, so the builder and the raw statements are timed over the
// same number of runs.
constexpr int RepeticoesMDFe = 7;
// The setup also writes this number as a literal 500 into the manifest's total_quantidade_nfe, so
// a change here has to be made there too.
constexpr int DocumentosMDFe = 500;
// The setup statements in main repeat this id as a literal 5801. The raw side binds the constant,
// so the two must stay equal or it would read another manifest than the one filled.
constexpr qint64 IdMDFeBench = 5801;

void imprimeMDFe(const char* nome, const bench::Medida& m)
{
    std::printf("%-44s mediana %9.2f ms  (%.2f .. %.2f)\n", nome, m.mediana, m.menor, m.maior);
}

// Returns a ready statement or ends the program with status 1, so callers use the result without a
// null check. The caller owns the statement and has to finalize it. The persistent flag tells
// SQLite that it will be kept and run many times.
sqlite3_stmt* preparaMDFe(sqlite3* h, const QByteArray& sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(h, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare: %s\n%s\n", sqlite3_errmsg(h), sql.constData());
        std::exit(1);
    }
    return st;
}

// The parameters in their order in the statement (the layer numbers them by first
// appearance), as the builder binds them; nullopt is NULL (the empty hash).
using ValoresMDFe = std::vector<std::optional<qint64>>;

// Binds by position and covers each parameter the statement has, because sqlite3_reset leaves old
// bindings in place. A list shorter than the statement leaves NULL in the rest: {5801} against
// three parameters binds 5801, NULL, NULL. Surplus values are ignored.
void vinculaMDFe(sqlite3_stmt* st, const ValoresMDFe& valores)
{
    // Binding to a statement that is still in the middle of its rows fails, so the reset comes
    // first.
    sqlite3_reset(st);
    for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i) {
        const std::optional<qint64> v = size_t(i) <= valores.size() ? valores[size_t(i - 1)] : std::nullopt;
        if (v)
            sqlite3_bind_int64(st, i, *v);
        else
            sqlite3_bind_null(st, i);
    }
}

// Adds NAME=value lines for the current row. NULL columns give no line, while an empty text still
// gives "NAME=". The last column is left out: it is the row's key, which ultimaColunaMDFe reads to
// bind the inner groups.
void escreveLinhaMDFe(sqlite3_stmt* st, QStringList& lista)
{
    const int n = sqlite3_column_count(st);
    // Stops one short of the end: with four columns, 0 to 2 are written and 3 is not.
    for (int c = 0; c + 1 < n; ++c) {
        // The type is asked before the text is read, since the text call may convert the value and
        // the type is then no longer defined.
        if (sqlite3_column_type(st, c) == SQLITE_NULL)
            continue;
        const QString v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
        lista << QString::fromUtf8(sqlite3_column_name(st, c)).toUpper() + u'=' + v.trimmed();
    }
}

// Writes one block per row: the opening line, the row's columns, what dentro adds, the closing
// line. dentro runs while st still stands on its row, so it can read the key from it and nest
// other groups inside the block. It must step other statements, not st itself.
void blocosMDFeBrutos(sqlite3_stmt* st, const ValoresMDFe& v, QStringList& l, const QString& abre, const QString& fecha,
                      const std::function<void()>& dentro = {})
{
    vinculaMDFe(st, v);
    // A failed step ends the loop just as the end of the rows does. The missing lines then show up
    // in main's comparison with the builder's text.
    while (sqlite3_step(st) == SQLITE_ROW) {
        l << abre;
        escreveLinhaMDFe(st, l);
        if (dentro)
            dentro();
        l << fecha;
    }
    sqlite3_reset(st);
}

// Valid only while the statement stands on a row, as it does inside a dentro callback.
qint64 ultimaColunaMDFe(sqlite3_stmt* st)
{
    return sqlite3_column_int64(st, sqlite3_column_count(st) - 1);
}

} // namespace

// Runs the builder once, collects the statements it left on the connection, repeats the work with
// copies of them, and times both only after the two texts prove equal. Exit status 0 means within
// the limit, 1 a missing or unusable statement or a different text, 2 a ratio above the limit.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Declared before the connection: locals are destroyed in reverse order, so the connection's
    // pointer goes before the directory and its database file are removed.
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("mdfe.db"));
    bizdb::createDemoDatabase(arquivo, {QStringLiteral("bench-k"), QStringLiteral("bench-o"), QStringLiteral("bench-r"), QStringLiteral("bench-s")});
    auto conn = bizdb::open(arquivo);
    conn->session().user = QStringLiteral("KORVA");
    conn->session().uid = 1;
    bizdb::setSessionCompany(*conn, 1);
    conn->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
    platform::db::Database db(QStringLiteral("Data_Base"));
    db.adopt(conn.get());

    // The demo manifest 5801 carrying 500 NF-e keys in five cities.
    const qint64 cidades[] = {3550308, 5002704, 5003207, 5103403, 3550308};
    // One transaction holds the delete, the 500 inserts and the new total, so the setup commits
    // once instead of once per document.
    conn->startTransaction();
    conn->execute(QStringLiteral("DELETE FROM korva_fis.mdfe_documento WHERE id_mdfe = 5801"));
    // k padded to nine digits makes each 44-digit key distinct, and the ids run from 590001 to
    // 590500. k % 5 picks the city: 3550308 stands at both ends of the array and gets 200
    // documents (remainders 0 and 4), the other three codes 100 each.
    for (int k = 1; k <= DocumentosMDFe; ++k)
        conn->execute(QStringLiteral("INSERT INTO korva_fis.mdfe_documento (id_mdfe_documento, id_mdfe, modelo_tipo, chave_acesso,"
                                     " municipio_descarregamento_id, valor_total_carga) VALUES (:1, 5801, 3, :2, :3, 100)"),
                      {590000 + k, QStringLiteral("502612123456780001955500100%1").arg(k, 9, 10, QLatin1Char('0')) + QStringLiteral("10000580"),
                       cidades[k % 5]});
    conn->execute(QStringLiteral("UPDATE korva_fis.mdfe SET total_quantidade_nfe = 500 WHERE id_mdfe = 5801"));
    conn->commit();

    edoc::GeradorTX2MDFe gerador;
    // The raw side binds the same "H" in its technical-note lookup; with another value here the
    // two sides could choose different note dates.
    gerador.ambiente = QStringLiteral("H");
    QStringList referencia;
    // The 77 comes back as the line idLote=77, which the raw side writes by hand, so both places
    // change together.
    auto projetoUmaVez = [&](QStringList& l) { l = gerador.gerarMDFe(double(IdMDFeBench), 77, QString()).linhas; };
    // Has to come before the search below: the statements can be found on the connection only once
    // the builder has prepared them. The lines it returns are the text the raw side must match.
    projetoUmaVez(referencia);

    // The statements the builder prepared, found by their first column.
    sqlite3* h = conn->handle();
    std::map<QByteArray, QByteArray> sqls;
    // Statements without result columns are passed over. The rest are keyed by the upper-case name
    // of their first column, and where two share that name the one met later replaces the earlier.
    // The SQL is copied, so it does not depend on how long the statement lives.
    for (sqlite3_stmt* st = sqlite3_next_stmt(h, nullptr); st; st = sqlite3_next_stmt(h, st))
        if (sqlite3_column_count(st) > 0)
            sqls[QByteArray(sqlite3_column_name(st, 0)).toUpper()] = QByteArray(sqlite3_sql(st));
    // Each name used as a key of st further down has to stand in this list. Indexing the map with
    // an unlisted name would quietly create a null statement.
    const char* esperados[] = {"VERSAO_2", "CODIGO_EMPRESA", "DATA_VIGENCIA", "CMUNCARREGA_21", "UFPER_24", "CMUNDESCARGA_46", "CHCTE_49",
                               "NCT_52", "CHNFE_58", "CNPJ_61", "NLACRE_77", "RNTRC_RODO_2", "CIOT_RODO_3", "XNOME_RODO_13",
                               "CINT_RODO_16", "CNPJFORN_RODO_25", "CPF_RODO_172", "RESPSEG_153", "NAVER_159", "XNOME_185",
                               "TPCOMP_194", "DVENC_198"};
    std::map<QByteArray, sqlite3_stmt*> st;
    for (const char* e : esperados) {
        // Indexing adds an empty entry for a missing name, so the listing printed next shows that
        // name along with those found.
        if (sqls[e].isEmpty()) {
            std::fprintf(stderr, "statement not found: %s\n", e);
            for (const auto& [k, v] : sqls)
                std::fprintf(stderr, "  %s\n", k.constData());
            return 1;
        }
        // A separate copy is prepared from the text, so that binding, stepping and finalizing here
        // do not disturb the statement the layer keeps for itself.
        st[e] = preparaMDFe(h, sqls[e]);
    }
    sqlite3_stmt* agora = preparaMDFe(h, "SELECT datetime('now', 'localtime')");
    // The quotes make korva_fis.mdfe a single table name with a dot in it. Without them SQLite
    // would read korva_fis as the name of an attached database.
    sqlite3_stmt* grava = preparaMDFe(h, "UPDATE \"korva_fis.mdfe\" SET arquivo_tx2 = ?1 WHERE id_mdfe = ?2");

    // A note is in force when its date (production or homologation) lies after 01/01/2021
    // and not after now.
    auto vigente = [&](const char* nota, const char* versao) {
        sqlite3_stmt* e = st["CODIGO_EMPRESA"];
        vinculaMDFe(e, {IdMDFeBench});
        sqlite3_step(e);
        const qint64 empresa = sqlite3_column_int64(e, 0);
        // Copied into a QByteArray because the pointer SQLite returns is no longer valid after the
        // reset on the next line.
        const QByteArray modelo(reinterpret_cast<const char*>(sqlite3_column_text(e, 1)));
        sqlite3_reset(e);
        sqlite3_stmt* v = st["DATA_VIGENCIA"];
        sqlite3_reset(v);
        // The callers pass string literals, which outlive the statement, so SQLite may keep the
        // pointer without copying.
        sqlite3_bind_text(v, 1, nota, -1, SQLITE_STATIC);
        sqlite3_bind_text(v, 2, versao, -1, SQLITE_STATIC);
        sqlite3_bind_int64(v, 3, empresa);
        // modelo dies when the lambda returns while the binding stays on the statement, so SQLite
        // must take its own copy.
        sqlite3_bind_text(v, 4, modelo.constData(), int(modelo.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(v, 5, "H", -1, SQLITE_STATIC);
        bool em = false;
        // No row, or a row with a NULL date, counts as not in force.
        if (sqlite3_step(v) == SQLITE_ROW && sqlite3_column_type(v, 0) != SQLITE_NULL) {
            const double dias = sqlite3_column_double(v, 0);
            // The date may come as text or as a number. Text is cut to its first 19 characters,
            // which drops fractions of a second. A number counts days from 30/12/1899, so 1.5
            // gives 31/12/1899 12:00; the added 0.5 rounds to the nearest millisecond instead of
            // cutting.
            const QDateTime data = sqlite3_column_type(v, 0) == SQLITE_TEXT
                                       ? QDateTime::fromString(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(v, 0))).left(19),
                                                               QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                       : QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(qint64(dias * 86400000.0 + 0.5));
            sqlite3_reset(agora);
            sqlite3_step(agora);
            const QDateTime ja = QDateTime::fromString(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(agora, 0))),
                                                       QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            // The lower bound is strict and the upper one is not: a date of exactly 01/01/2021
            // 00:00 fails, a date equal to the current second passes.
            em = data > QDateTime(QDate(2021, 1, 1), QTime(0, 0)) && data <= ja;
        }
        sqlite3_reset(v);
        // A number and not a bool, because the result is bound as a parameter of the group
        // statements.
        return em ? 1 : 0;
    };

    QStringList bruto;
    // Builds the whole text with the raw statements and stores it. The groups have to keep this
    // order, as the result is compared with the builder's list line by line. Lines are gathered in
    // a local list, so each repetition starts from nothing.
    auto montaBruto = [&] {
        QStringList l;
        const ValoresMDFe id{IdMDFeBench};
        // This statement takes the manifest's id as its second parameter; the first is bound as
        // NULL.
        vinculaMDFe(st["VERSAO_2"], {std::nullopt, IdMDFeBench});
        if (sqlite3_step(st["VERSAO_2"]) == SQLITE_ROW) {
            // These three lines are no columns of the query and are written by hand. Without a
            // manifest row neither they nor the closing line appear.
            l << QStringLiteral("incluirenviMDFe") << QStringLiteral("idLote=77") << QStringLiteral("versao=3.00");
            escreveLinhaMDFe(st["VERSAO_2"], l);
            l << QStringLiteral("salvarenviMDFe");
        }
        sqlite3_reset(st["VERSAO_2"]);
        // Looked up once and bound into three statements: RNTRC_RODO_2, CNPJFORN_RODO_25 and
        // XNOME_185.
        const qint64 nt1 = vigente("2021.001", "1.01");
        blocosMDFeBrutos(st["CMUNCARREGA_21"], id, l, QStringLiteral("incluirinfMunCarrega"), QStringLiteral("salvarinfMunCarrega"));
        blocosMDFeBrutos(st["UFPER_24"], id, l, QStringLiteral("incluirinfPercurso"), QStringLiteral("salvarinfPercurso"));
        sqlite3_stmt* cidade = st["CMUNDESCARGA_46"];
        blocosMDFeBrutos(cidade, id, l, QStringLiteral("incluirinfMunDescarga"), QStringLiteral("salvarinfMunDescarga"), [&] {
            // The four document groups run again for each city row, bound to the manifest and to
            // the key in that row's last column. Their blocks therefore land between the city's
            // own lines and salvarinfMunDescarga.
            const ValoresMDFe c{IdMDFeBench, ultimaColunaMDFe(cidade)};
            blocosMDFeBrutos(st["CHCTE_49"], c, l, QStringLiteral("incluirinfCTe"), QStringLiteral("salvarinfCTe"));
            blocosMDFeBrutos(st["NCT_52"], c, l, QStringLiteral("incluirinfCT"), QStringLiteral("salvarinfCT"));
            blocosMDFeBrutos(st["CHNFE_58"], c, l, QStringLiteral("incluirinfNFe"), QStringLiteral("salvarinfNFe"));
            blocosMDFeBrutos(st["CNPJ_61"], c, l, QStringLiteral("incluirinfNF"), QStringLiteral("salvarinfNF"));
        });
        blocosMDFeBrutos(st["NLACRE_77"], id, l, QStringLiteral("incluirlacres"), QStringLiteral("salvarlacres"));
        // The note's flag comes before the id, following the parameter order of the statement;
        // swapped, 5801 would be bound as the flag.
        blocosMDFeBrutos(st["RNTRC_RODO_2"], ValoresMDFe{nt1, IdMDFeBench}, l, QStringLiteral("incluirRodo"),
                         QStringLiteral("salvarRodo"));
        blocosMDFeBrutos(st["CIOT_RODO_3"], id, l, QStringLiteral("INCLUIRINFCIOT"), QStringLiteral("SALVARINFCIOT"));
        blocosMDFeBrutos(st["XNOME_RODO_13"], id, l, QStringLiteral("incluircondutor"), QStringLiteral("salvarcondutor"));
        blocosMDFeBrutos(st["CINT_RODO_16"], id, l, QStringLiteral("incluirveicReboque"), QStringLiteral("salvarveicReboque"));
        blocosMDFeBrutos(st["CNPJFORN_RODO_25"], ValoresMDFe{nt1, IdMDFeBench}, l, QStringLiteral("incluirdisp"),
                         QStringLiteral("salvardisp"));
        const qint64 nt3 = vigente("2022.001", "1");
        blocosMDFeBrutos(st["CPF_RODO_172"], ValoresMDFe{nt3, IdMDFeBench}, l, QStringLiteral("INCLUIRINFCONTRATANTE"),
                         QStringLiteral("SALVARINFCONTRATANTE"));
        sqlite3_stmt* seguro = st["RESPSEG_153"];
        blocosMDFeBrutos(seguro, id, l, QStringLiteral("incluirseg"), QStringLiteral("salvarseg"), [&] {
            // The endorsement numbers hang on the insurance row alone: its last column is the only
            // value bound.
            blocosMDFeBrutos(st["NAVER_159"], ValoresMDFe{ultimaColunaMDFe(seguro)}, l, QStringLiteral("INCLUIRNAVER"),
                             QStringLiteral("SALVARNAVER"));
        });
        const qint64 nt2 = vigente("2021.002", "1.02");
        // Takes all three flags, in the order nt1, nt2, nt3, and then the id, so both later
        // lookups have to be done by now.
        blocosMDFeBrutos(st["XNOME_185"], ValoresMDFe{nt1, nt2, nt3, IdMDFeBench}, l,
                         QStringLiteral("incluirinfPag"), QStringLiteral("salvarinfPag"));
        blocosMDFeBrutos(st["TPCOMP_194"], id, l, QStringLiteral("incluirComp"), QStringLiteral("salvarComp"));
        vinculaMDFe(st["DVENC_198"], id);
        // Counts the instalments from 1 on each run: the first row gives NPARCELA_197=001, the
        // second 002. That line goes between the opening line and the row's columns, which is why
        // blocosMDFeBrutos is not used here.
        int n = 0;
        while (sqlite3_step(st["DVENC_198"]) == SQLITE_ROW) {
            l << QStringLiteral("incluirinfPrazo") << QStringLiteral("NPARCELA_197=%1").arg(++n, 3, 10, QLatin1Char('0'));
            escreveLinhaMDFe(st["DVENC_198"], l);
            l << QStringLiteral("salvarinfPrazo");
        }
        sqlite3_reset(st["DVENC_198"]);
        const QByteArray texto = l.join(u'\n').toUtf8();
        // Storing the text is part of the timed work, commit included, as the builder stores its
        // copy too.
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_bind_text(grava, 1, texto.constData(), int(texto.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(grava, 2, IdMDFeBench);
        sqlite3_step(grava);
        sqlite3_reset(grava);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        bruto = l;
    };
    montaBruto();
    // Nothing is timed unless both sides wrote exactly the same lines, so the ratio compares equal
    // work.
    if (bruto != referencia) {
        std::fprintf(stderr, "the raw statements wrote another text (%lld lines against %lld)\n", qlonglong(bruto.size()),
                     qlonglong(referencia.size()));
        // Runs over the shorter list only. If one text is just the beginning of the other, no
        // differing line is printed and the two counts above tell the story.
        for (qsizetype i = 0; i < std::min(bruto.size(), referencia.size()); ++i)
            if (bruto[i] != referencia[i]) {
                std::fprintf(stderr, "first difference at line %lld: \"%s\" against \"%s\"\n", qlonglong(i), qPrintable(bruto[i]),
                             qPrintable(referencia[i]));
                break;
            }
        return 1;
    }
    std::printf("TX2 de um MDF-e de %d documentos: %lld linhas\n", DocumentosMDFe, qlonglong(referencia.size()));

    QStringList l;
    // Both sides have already run once by now, so the builder's statements were prepared before
    // the timing starts.
    const bench::Medida projeto = bench::mede(RepeticoesMDFe, [&] { projetoUmaVez(l); });
    const bench::Medida base = bench::mede(RepeticoesMDFe, montaBruto);
    imprimeMDFe("gerarMDFe (GeradorTX2MDFe)", projeto);
    imprimeMDFe("mesmos comandos na API C do SQLite", base);
    // A ratio of medians, so one slow run does not decide it: 6.0 ms against 2.5 ms gives 2.4 and
    // passes.
    const double razao = projeto.mediana / base.mediana;
    std::printf("razão %.2f (limite 3)\n", razao);
    // These statements were prepared by hand on the connection's handle, so they are finalized
    // here, before the connection goes away.
    for (auto& [k, s] : st)
        if (s)
            sqlite3_finalize(s);
    sqlite3_finalize(grava);
    sqlite3_finalize(agora);
    return razao <= 3 ? 0 : 2;
}
