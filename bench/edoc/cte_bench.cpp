// The TX2 of a batch of 50 CT-e of 20 documents each (NF-e keys), with their components,
// cargo, vehicle and driver, built by the document manager's CT-e builder
// (edoc::GeradorTX2CTe::montarCTe: the header of the three layouts, the group queries, the
// writer, the e-mail line, the stored copy), against the same statements (as the layer
// prepared them) stepped through the raw SQLite C API on the same connection, lines joined
// by hand and the text stored the same way. Each the median of seven repetitions with the
// fastest and slowest around it; the builder may take at most 3 times the raw statements.
#include "bench/Medida.h"

#include "bizdb/BizDb.h"
#include "bizdb/Session.h"
#include "edoc/TX2CTe.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

constexpr int Repeticoes = 7;
// The report label in main spells out 50, so a change here needs that text changed too.
constexpr int CTes = 50;
// Document rows get the id of their CT-e times 100 plus their position, so more than 100 per CT-e
// would run into the ids of the next one.
constexpr int Documentos = 20;

void imprimeCTe(const char* nome, const bench::Medida& m)
{
    std::printf("%-44s mediana %9.2f ms  (%.2f .. %.2f)\n", nome, m.mediana, m.menor, m.maior);
}

// Exits the process on a failed prepare, so callers use the result without checking it. The
// persistent flag tells SQLite that the statement will be kept and run many times. The caller owns
// the statement and must finalize it.
sqlite3_stmt* preparaCTe(sqlite3* h, const QByteArray& sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(h, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare: %s\n%s\n", sqlite3_errmsg(h), sql.constData());
        std::exit(1);
    }
    return st;
}

// Every parameter gets the CT-e's id but the hash, which is empty (NULL) as in the builder.
void vinculaCTe(sqlite3_stmt* st, qint64 id)
{
    // SQLite refuses to bind on a statement that has been stepped and not reset, so the reset
    // comes first. A reset keeps the old bindings, which the loop then replaces one by one.
    sqlite3_reset(st);
    // Parameters count from 1. A name used several times in the text has one index, so a single
    // bind covers all its uses.
    for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i) {
        // The name comes with its prefix character and in the case of the SQL text, hence the
        // lowered copy and the substring test. A parameter without a name gives null here and
        // takes the id.
        const char* nome = sqlite3_bind_parameter_name(st, i);
        if (nome && QByteArray(nome).toLower().contains("hash"))
            sqlite3_bind_null(st, i);
        else
            sqlite3_bind_int64(st, i, id);
    }
}

// Appends NAME=value lines for the row the statement stands on. A NULL column gives no line, while
// an empty text still gives "NAME=". A column cUnid holding "01 " becomes CUNID=01.
void escreveLinhaCTe(sqlite3_stmt* st, QStringList& lista)
{
    const int n = sqlite3_column_count(st);
    // The last column is left out of the text. A result of one column therefore writes nothing.
    for (int c = 0; c + 1 < n; ++c) {
        if (sqlite3_column_type(st, c) == SQLITE_NULL)
            continue;
        const QString v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
        lista << QString::fromUtf8(sqlite3_column_name(st, c)).toUpper() + u'=' + v.trimmed();
    }
}

// Looks the column up by name in the current row. The name passed in must be upper case, because
// only the result's own name is folded. A column that is absent counts as NULL.
bool nuloCTe(sqlite3_stmt* st, const char* coluna)
{
    for (int c = 0; c < sqlite3_column_count(st); ++c)
        if (QByteArray(sqlite3_column_name(st, c)).toUpper() == coluna)
            return sqlite3_column_type(st, c) == SQLITE_NULL;
    return true;
}

// Writes one keyword pair around the fields of each row: for Comp, incluirComp, the field lines,
// salvarComp. Without rows nothing is added, not even the keywords. The closing reset ends the
// read before the next statement runs.
void blocosCTeBrutos(sqlite3_stmt* st, qint64 id, QStringList& l, const QString& grupo)
{
    vinculaCTe(st, id);
    while (sqlite3_step(st) == SQLITE_ROW) {
        l << QStringLiteral("incluir") + grupo;
        escreveLinhaCTe(st, l);
        l << QStringLiteral("salvar") + grupo;
    }
    sqlite3_reset(st);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Declared before the connection, so it is destroyed after it and the database file is closed
    // by the time the directory is removed.
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("cte.db"));
    bizdb::createDemoDatabase(arquivo, {QStringLiteral("bench-k"), QStringLiteral("bench-o"), QStringLiteral("bench-r"), QStringLiteral("bench-s")});
    auto conn = bizdb::open(arquivo);
    conn->session().user = QStringLiteral("KORVA");
    conn->session().uid = 1;
    bizdb::setSessionCompany(*conn, 1);
    conn->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
    platform::db::Database db(QStringLiteral("Data_Base"));
    // The layer receives a plain pointer. The connection is declared earlier and so outlives the
    // Database that refers to it.
    db.adopt(conn.get());

    // Fifty copies of the demo CT-e 7701, each with twenty NF-e.
    QList<qint64> ids;
    // One transaction holds all the inserts, 26 per CT-e and 1300 in total, so that setup doesn't
    // pay for a commit per row.
    conn->startTransaction();
    for (int i = 1; i <= CTes; ++i) {
        const qint64 id = 80000 + i;
        ids << id;
        // The tail is joined after arg() because its first digit, written right behind %1, would
        // be read as the marker %11. The parts are 25, 9 and 10 digits, 44 in all, and the padded
        // counter in the middle keeps each key distinct.
        const QString chave = QStringLiteral("5026121234567800019557001%1").arg(i, 9, 10, QLatin1Char('0')) + QStringLiteral("1000077010");
        // The row is copied from CT-e 7701 with a new id, number (90001 to 90050), key and
        // situation 'D'. The column list and the SELECT list must stay in the same order. If 7701
        // were absent, the SELECT would insert nothing and raise no error.
        conn->execute(QStringLiteral("INSERT INTO korva_fis.cte (id_cte, codigo_empresa, especie, serie, numero_documento, data_emissao,"
                                     " chave_acesso, valor_prestacao_servico_total, valor_prestacao_serv_receber, situacao,"
                                     " id_entidade_remetente, id_entidade_destinatario, id_entidade_tomador, tipo_cte, forma_emissao,"
                                     " tomador_papel, fechado, versao_modal, id_categoria_cte, cct, cfop, natureza_operacao, tipo_impressao,"
                                     " tipo_ambiente, modal, tipo_servico, retira, cidade_inicio, uf_inicio, cidade_fim, uf_fim,"
                                     " valor_total_carga, produto_predominante, icms_cst, icms_base_calculo, icms_aliquota, icms_valor,"
                                     " mrodo_rntrc) SELECT :1, codigo_empresa, especie, serie, :2, data_emissao, :3,"
                                     " valor_prestacao_servico_total, valor_prestacao_serv_receber, 'D', id_entidade_remetente,"
                                     " id_entidade_destinatario, id_entidade_tomador, tipo_cte, forma_emissao, tomador_papel, fechado,"
                                     " versao_modal, id_categoria_cte, cct, cfop, natureza_operacao, tipo_impressao, tipo_ambiente, modal,"
                                     " tipo_servico, retira, cidade_inicio, uf_inicio, cidade_fim, uf_fim, valor_total_carga,"
                                     " produto_predominante, icms_cst, icms_base_calculo, icms_aliquota, icms_valor, mrodo_rntrc"
                                     " FROM korva_fis.cte WHERE id_cte = 7701"),
                      {id, 90000 + i, chave});
        // Two components per CT-e, of types 7701 and 7702. CT-e 80001 gets the rows 800011 and
        // 800012.
        for (int c : {1, 2})
            conn->execute(QStringLiteral("INSERT INTO korva_fis.cte_servico_componente (id_cte_servico_componente, id_cte,"
                                         " id_cte_componente_transporte, valor) VALUES (:1, :2, :3, 100)"),
                          {id * 10 + c, id, 7700 + c});
        // Cargo, vehicle and driver have one row per CT-e, so the CT-e's id also serves as the
        // row's own id.
        conn->execute(QStringLiteral("INSERT INTO korva_fis.cte_carga (id_cte_carga, id_cte, codigo_unidade, tipo_medida, quantidade)"
                                     " VALUES (:1, :1, '01', 'PESO BRUTO', 24500)"), {id});
        conn->execute(QStringLiteral("INSERT INTO korva_fis.cte_veiculo (id_cte_veiculo, id_cte, placa, tipo_rodado, uf)"
                                     " VALUES (:1, :1, 'HSK1A23', '00', 'MS')"), {id});
        conn->execute(QStringLiteral("INSERT INTO korva_fis.cte_motorista (id_cte_motorista, id_cte, nome, cpf)"
                                     " VALUES (:1, :1, 'JOAO CARLOS PEREIRA', '52998224725')"), {id});
        // The counter inside the key is i * 100 + k, so document 7 of CT-e 3 carries 000000307.
        // The tail is again added outside arg(), as its leading digit would extend the marker.
        for (int k = 1; k <= Documentos; ++k)
            conn->execute(QStringLiteral("INSERT INTO korva_fis.cte_documento (id_cte_documento, id_cte, modelo, nfe_chave_acesso)"
                                         " VALUES (:1, :2, 55, :3)"),
                          {id * 100 + k, id, QStringLiteral("502612123456780002765500100%1").arg(i * 100 + k, 9, 10, QLatin1Char('0'))
                                                 + QStringLiteral("10000912")});
    }
    conn->commit();

    edoc::GeradorTX2CTe gerador;
    QStringList referencia;
    // Builds the whole batch in id order. The empty second argument matches the NULL that
    // vinculaCTe binds to the hash parameter.
    auto lote = [&](QStringList& l) {
        l.clear();
        for (qint64 id : ids)
            l << gerador.montarCTe(double(id), QString()).linhas;
    };
    // This run gives the expected text and also leaves the builder's statements prepared on the
    // connection. It must come before the search below, which would otherwise find none of them.
    lote(referencia);

    // The statements the builder prepared, found by their first column.
    sqlite3* h = conn->handle();
    std::map<QByteArray, QByteArray> sqls;
    for (sqlite3_stmt* st = sqlite3_next_stmt(h, nullptr); st; st = sqlite3_next_stmt(h, st)) {
        // Statements that return no columns, such as the inserts above, have no first column name
        // to use as a key.
        if (sqlite3_column_count(st) == 0)
            continue;
        QByteArray chave = QByteArray(sqlite3_column_name(st, 0)).toUpper();
        const QByteArray texto = QByteArray(sqlite3_sql(st));
        // These two first columns each occur in two different queries, told apart by the literals
        // in their text. Of the resulting keys, the ones ending in _NOVO are looked up below.
        if (chave == "CINT_332" || chave == "XNOME_354")
            chave += texto.contains("'PLACA'") || texto.contains("'MOTORISTA'") ? "_NOVO" : "_ANTIGO";
        // Statements with the same key overwrite each other, and the last one visited stays.
        sqls[chave] = texto;
    }
    // (the previous documents' keys are read only under an issuer row, which these CT-e lack)
    const char* esperados[] = {"VERSAO", "VERSAO_2", "CHAVE_156", "TPDOC_159", "XNOME_231", "CUNID_274", "CNPJ_284",
                               "CHCTEMULTIMODAL_1415", "CHAVE_467", "CINT_332_NOVO", "XNOME_354_NOVO", "ENTIDADE"};
    std::map<QByteArray, sqlite3_stmt*> st;
    for (const char* e : esperados) {
        // Indexing the map with an unknown key creates an empty entry, so a statement that wasn't
        // found shows up as empty text.
        if (sqls[e].isEmpty()) {
            std::fprintf(stderr, "statement not found: %s\n", e);
            return 1;
        }
        // The text is prepared again, so the raw run steps its own statements and leaves the state
        // of the builder's untouched.
        st[e] = preparaCTe(h, sqls[e]);
    }
    // The quotes make korva_fis.cte a single table name. Without them SQLite would look for a
    // table cte in a schema korva_fis.
    sqlite3_stmt* grava = preparaCTe(h, "UPDATE \"korva_fis.cte\" SET arquivo_tx2 = ?1 WHERE id_cte = ?2");

    QStringList bruto;
    // Repeats the builder's work in the order of its output. The result is compared line by line,
    // so moving a block here makes the check below fail.
    auto montaBruto = [&] {
        bruto.clear();
        for (qint64 id : ids) {
            QStringList l;
            vinculaCTe(st["VERSAO"], id);
            // The rows are read and dropped: the statement adds no text, but its cost belongs in
            // the comparison.
            while (sqlite3_step(st["VERSAO"]) == SQLITE_ROW) {}
            sqlite3_reset(st["VERSAO"]);
            vinculaCTe(st["VERSAO_2"], id);
            if (sqlite3_step(st["VERSAO_2"]) == SQLITE_ROW) {
                l << QStringLiteral("incluirCTe");
                escreveLinhaCTe(st["VERSAO_2"], l);
                l << QStringLiteral("salvarCTe");
            }
            sqlite3_reset(st["VERSAO_2"]);
            vinculaCTe(st["CHAVE_156"], id);
            while (sqlite3_step(st["CHAVE_156"]) == SQLITE_ROW) {
                // The document's group depends on the row: a NULL MOD_605 makes it InfNFe, any
                // other value InfNF.
                const QString g = nuloCTe(st["CHAVE_156"], "MOD_605") ? QStringLiteral("InfNFe") : QStringLiteral("InfNF");
                l << QStringLiteral("incluir") + g;
                escreveLinhaCTe(st["CHAVE_156"], l);
                l << QStringLiteral("salvar") + g;
            }
            sqlite3_reset(st["CHAVE_156"]);
            blocosCTeBrutos(st["TPDOC_159"], id, l, QStringLiteral("InfOutros"));
            blocosCTeBrutos(st["XNOME_231"], id, l, QStringLiteral("Comp"));
            blocosCTeBrutos(st["CUNID_274"], id, l, QStringLiteral("infQ"));
            vinculaCTe(st["CNPJ_284"], id);
            if (sqlite3_step(st["CNPJ_284"]) == SQLITE_ROW) {
                l << QStringLiteral("incluiremiDocAnt");
                escreveLinhaCTe(st["CNPJ_284"], l);
                // Prepared on the first issuer row. Reading the missing entry stores a null
                // pointer in the map, which is why the cleanup at the end tests each statement.
                if (!st["CHCTE_1410"])
                    st["CHCTE_1410"] = preparaCTe(h, sqls["CHCTE_1410"]);
                blocosCTeBrutos(st["CHCTE_1410"], id, l, QStringLiteral("idDocAntEle"));
                l << QStringLiteral("salvaremiDocAnt");
            }
            sqlite3_reset(st["CNPJ_284"]);
            blocosCTeBrutos(st["CHCTEMULTIMODAL_1415"], id, l, QStringLiteral("infCTeMultimodal"));
            blocosCTeBrutos(st["CHAVE_467"], id, l, QStringLiteral("infCTeComp"));
            for (const char* q : {"CINT_332_NOVO", "XNOME_354_NOVO"}) {
                vinculaCTe(st[q], id);
                int n = 0;
                // The count is tested before the step, so the first query stops after four rows
                // without fetching a fifth. The second query has no such limit.
                while ((QByteArray(q) != "CINT_332_NOVO" || n < 4) && sqlite3_step(st[q]) == SQLITE_ROW) {
                    ++n;
                    l << QStringLiteral("incluirObsCont");
                    escreveLinhaCTe(st[q], l);
                    l << QStringLiteral("salvarObsCont");
                }
                sqlite3_reset(st[q]);
            }
            // Addresses come from the fourth column, with NULL ones skipped. The line is written
            // even when the list is empty, as "emaildestinatario=" with nothing after it.
            QStringList emails;
            vinculaCTe(st["ENTIDADE"], id);
            while (sqlite3_step(st["ENTIDADE"]) == SQLITE_ROW)
                if (sqlite3_column_type(st["ENTIDADE"], 3) != SQLITE_NULL)
                    emails << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st["ENTIDADE"], 3))).trimmed();
            sqlite3_reset(st["ENTIDADE"]);
            l << QStringLiteral("emaildestinatario=") + emails.join(u',');
            const QByteArray texto = l.join(u'\n').toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding doesn't depend on
            // how long the local buffer lives.
            sqlite3_bind_text(grava, 1, texto.constData(), int(texto.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(grava, 2, id);
            sqlite3_step(grava);
            sqlite3_reset(grava);
            bruto << l;
        }
    };
    // An untimed run checks that both sides produce the same text. The times are worth comparing
    // only if they do.
    montaBruto();
    if (bruto != referencia) {
        std::fprintf(stderr, "the raw statements wrote another text (%lld lines against %lld)\n", qlonglong(bruto.size()),
                     qlonglong(referencia.size()));
        // The scan ends with the shorter list. If one text is just the beginning of the other, no
        // differing line is printed and the two counts above tell the story.
        for (qsizetype i = 0; i < std::min(bruto.size(), referencia.size()); ++i)
            if (bruto[i] != referencia[i]) {
                std::fprintf(stderr, "first difference at line %lld: \"%s\" against \"%s\"\n", qlonglong(i), qPrintable(bruto[i]),
                             qPrintable(referencia[i]));
                break;
            }
        return 1;
    }
    std::printf("TX2 de um lote de %d CT-e de %d documentos: %lld linhas\n", CTes, Documentos, qlonglong(referencia.size()));

    // A separate list takes the timed output, so the reference stays as it was checked.
    QStringList l;
    const bench::Medida projeto = bench::mede(Repeticoes, [&] { lote(l); });
    const bench::Medida base = bench::mede(Repeticoes, montaBruto);
    imprimeCTe("montarCTe x 50 (GeradorTX2CTe)", projeto);
    imprimeCTe("mesmos comandos na API C do SQLite", base);
    // Medians of 12 ms and 5 ms give 2.40, which passes.
    const double razao = projeto.mediana / base.mediana;
    std::printf("razão %.2f (limite 3)\n", razao);
    // Statements are finalized before the connection goes, since sqlite3_close refuses to close
    // while any are outstanding.
    for (auto& [k, s] : st)
        if (s)
            sqlite3_finalize(s);
    sqlite3_finalize(grava);
    // The exit code is 0 within the limit, 2 beyond it, and 1 when setup or the text comparison
    // failed.
    return razao <= 3 ? 0 : 2;
}
