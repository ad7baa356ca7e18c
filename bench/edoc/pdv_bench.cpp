// The TX2 of 100 point-of-sale coupons of 30 items each built by the point-of-sale operations
// (edoc::OperacoesPDV::gerarNFCe: the tag queries, the lookups, the field writer), against
// the same statements (as the layer prepared them, recorded with their values; the coupon id
// bound again for each coupon) stepped through the raw SQLite C API on the same connection,
// lines written by hand. The two texts are checked equal first. Each the median of seven
// repetitions with the fastest and slowest around it; the operations may take at most 3
// times the raw statements.
#include "bench/Medida.h"

#include "bizdb/BizDb.h"
#include "bizdb/Session.h"
#include "edoc/pdv/PontoDeVenda.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"

#include <sqlite3.h>

#include <QApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int Repeticoes = 7;
constexpr int Cupons = 100;
constexpr int ItensPorCupom = 30;
// Has to be a number that turns up nowhere else in the recorded SQL, because main searches the
// statements for it and replaces it with a parameter. A small id such as 1 would also hit
// quantities and codes. The copies run up to 7100100.
constexpr qint64 PrimeiroCupom = 7100001;

void imprimePdv(const char* nome, const bench::Medida& m)
{
    std::printf("%-44s mediana %9.2f ms  (%.2f .. %.2f)\n", nome, m.mediana, m.menor, m.maior);
}

// Every statement the connection runs, with its values, in order.
std::vector<QByteArray>* gravados = nullptr;

// Called by SQLite when a statement starts; for this kind of event p is the statement itself. The
// expanded text has the bound values written into it, which is how main learns what each query was
// run with.
int gravaComando(unsigned, void*, void* p, void*)
{
    if (!gravados)
        return 0;
    // The text is null when SQLite runs out of memory or the result would be too long, hence the
    // check. It belongs to the caller and is released with sqlite3_free, which accepts null.
    char* e = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
    if (e)
        gravados->emplace_back(e);
    sqlite3_free(e);
    return 0;
}

// Adds NAME=value for each column that is not NULL, except the last one, which gets no line.
void escreveLinhaPdv(sqlite3_stmt* st, QStringList& lista)
{
    const int n = sqlite3_column_count(st);
    for (int c = 0; c + 1 < n; ++c) {
        if (sqlite3_column_type(st, c) == SQLITE_NULL)
            continue;
        QString v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
        // A value must stay on one line of the text, so its lines are trimmed and joined by a
        // space: "A " and " B" become "A B".
        if (v.contains(u'\n')) {
            QStringList partes = v.split(u'\n');
            for (QString& p : partes)
                p = p.trimmed();
            v = partes.join(u' ');
        }
        lista << QString::fromUtf8(sqlite3_column_name(st, c)).toUpper() + u'=' + v.trimmed();
    }
}

// Holds a plain pointer and does not release it, so copies made while the vector is filled do no
// harm. main finalizes each statement once at the end.
struct ComandoPdv {
    sqlite3_stmt* st = nullptr;
    int tipo = 0;   // 0 a lookup, 1 header or totals, 2 items, 3 payments
};

} // namespace

// Records the statements of one coupon, turns them into statements with the coupon as parameter,
// and replays them for all coupons. Exit status 1 means a statement could not be prepared or the
// texts differ, 2 that the ratio is above the limit.
int main(int argc, char** argv)
{
    // Qt chooses its platform when the application object is created, so this has to come before
    // it. The offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("pdv.db"));
    bizdb::createDemoDatabase(arquivo, {QStringLiteral("bench-k"), QStringLiteral("bench-o"), QStringLiteral("bench-r"), QStringLiteral("bench-s")});
    auto conn = bizdb::open(arquivo);
    conn->session().user = QStringLiteral("KORVA");
    conn->session().uid = 1;
    bizdb::setSessionCompany(*conn, 1);
    conn->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
    platform::db::Database db(QStringLiteral("Data_Base"));
    db.adopt(conn.get());
    qputenv("KORVA_EDOC_SENHA", "bench");

    // 100 copies of the demo coupon 6001, each with 30 items and its two receipts.
    conn->startTransaction();
    for (int c = 0; c < Cupons; ++c) {
        const qint64 id = PrimeiroCupom + c;
        // Only the id, the coupon number and the status 'D' are set here; the other listed columns
        // come from coupon 6001.
        conn->execute(QStringLiteral("INSERT INTO korva_pdv.cupom (id_cupom, codigo_empresa, sequencial_pdv, numero_cupom, serie, serie_nfe,"
                                     " situacao, tipo_nota, tipo_emissao_nfce, id_modelo_documento_efd, codigo_modelo_documento, data_emissao,"
                                     " criacao_user, criacao_data, cpf, id_cliente, sequencial_categoria_pedido, valor_troco, chave_acesso,"
                                     " senha_chave_acesso) SELECT :1, codigo_empresa, sequencial_pdv, :2, serie, serie_nfe, 'D', tipo_nota,"
                                     " tipo_emissao_nfce, id_modelo_documento_efd, codigo_modelo_documento, data_emissao, criacao_user,"
                                     " criacao_data, cpf, id_cliente, sequencial_categoria_pedido, valor_troco, chave_acesso, senha_chave_acesso"
                                     " FROM korva_pdv.cupom WHERE id_cupom = 6001"),
                      {id, 5000 + c});
        // Item 5 has quantity 0.5 + 0.5 = 1.0, so its gross value and tax base are 39.9 and its
        // ICMS at 17% is 6.783. Products rotate through 1, 2 and 3. Only each fourth item has a
        // discount, and each third carries the code 060 instead of 000, so the text has to deal
        // with both forms.
        for (int i = 1; i <= ItensPorCupom; ++i)
            conn->execute(QStringLiteral("INSERT INTO korva_pdv.cupom_item (id_cupom_item, id_cupom, sequencial_ins, id_produto, codigo_natureza_operacao,"
                                         " quantidade, valor_unitario, valor_bruto, valor_desconto, origem, icms_cst, icms_base_calculo, icms_aliquota,"
                                         " icms_valor, pis_cst, pis_base_calculo, pis_aliquota, pis_valor, cofins_cst, cofins_base_calculo,"
                                         " cofins_aliquota, cofins_valor, valor_aproximado_tributos) VALUES (korva_pdv.sq_cupom_item.NEXTVAL, :1, :2,"
                                         " :3, '5102', :4, 39.9, :5, :6, 0, :7, :5, 17, :8, '01', :5, 1.65, :9, '01', :5, 7.6, :10, :11)"),
                          {id, i, 1 + i % 3, 0.5 + i / 10.0, (0.5 + i / 10.0) * 39.9, i % 4 ? QVariant() : QVariant(1.0),
                           i % 3 ? QStringLiteral("000") : QStringLiteral("060"), (0.5 + i / 10.0) * 39.9 * 0.17,
                           (0.5 + i / 10.0) * 39.9 * 0.0165, (0.5 + i / 10.0) * 39.9 * 0.076, (0.5 + i / 10.0) * 39.9 * 0.31});
        // Two ids per coupon that cannot collide: coupon 0 takes 8000000 and 8000001, coupon 1
        // takes 8000002 and 8000003.
        const qint64 cartao = 8000000 + 2 * c, dinheiro = cartao + 1;
        conn->execute(QStringLiteral("INSERT INTO korva_pdv.cupom_recebimento (id_cupom_recebimento, id_cupom, id_forma_pagamento, valor, origem,"
                                     " id_operadora_cartao, protocolo_autorizacao) VALUES (:1, :2, 2, 100, 'T', 1, 'AUT1')"),
                      {cartao, id});
        // The card operation uses the receipt's id both as its own id and as its link to the
        // receipt.
        conn->execute(QStringLiteral("INSERT INTO korva_pdv.tef_operacao (id_tef_operacao, id_cupom_recebimento, tipo) VALUES (:1, :1, 'CRT')"),
                      {cartao});
        conn->execute(QStringLiteral("INSERT INTO korva_pdv.cupom_recebimento (id_cupom_recebimento, id_cupom, id_forma_pagamento, valor, origem)"
                                     " VALUES (:1, :2, 1, 250, 'M')"),
                      {dinheiro, id});
    }
    conn->commit();

    edoc::OperacoesPDV pdv;
    pdv.ambienteRotulo = QStringLiteral("Homologação");
    pdv.setarParametrosEDocNFCe(1, TTipoConexao::tcDBE, 1, TOrigemEnvio_Log::oePDV);
    // Builds one coupon's text. gerarNFCe leaves its lines in the structure it is given, and they
    // are returned from there.
    auto gera = [&](qint64 id) {
        TNFCe n;
        n.id_NFCe = double(id);
        pdv.gerarNFCe(n, nullptr);
        return n.NFCe;
    };
    std::vector<QStringList> referencia;
    // Serves both as the source of the expected text and as the timed work, so it empties the list
    // first; otherwise each repetition would add another 100 texts.
    auto projeto = [&] {
        referencia.clear();
        for (int c = 0; c < Cupons; ++c)
            referencia.push_back(gera(PrimeiroCupom + c));
    };

    // The statements of one coupon, recorded as the layer ran them; the coupon's id becomes
    // the parameter bound again for each coupon.
    sqlite3* h = conn->handle();
    std::vector<QByteArray> comandos;
    // The target is set before tracing starts and cleared only after it has stopped, so the
    // callback never writes to a list that is not there.
    gravados = &comandos;
    sqlite3_trace_v2(h, SQLITE_TRACE_STMT, gravaComando, nullptr);
    gera(PrimeiroCupom);
    // Tracing must be off before the timing: expanding each statement's text would otherwise be
    // charged to the operations.
    sqlite3_trace_v2(h, 0, nullptr, nullptr);
    gravados = nullptr;
    // The optional ".0" covers the id bound as a floating-point number, as the coupon structure
    // holds it as a double. The word boundaries keep a longer number such as 17100001 from
    // matching.
    const QRegularExpression literal(QStringLiteral("\\b%1(\\.0)?\\b").arg(PrimeiroCupom));
    std::vector<ComandoPdv> base;
    for (const QByteArray& c : comandos) {
        QString sql = QString::fromUtf8(c);
        // Keeps statements that mention the coupon and those that begin with SELECT, in the order
        // they ran. What remains, such as a bare transaction command, is not replayed.
        if (!sql.contains(literal) && !sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
            continue;
        // Every occurrence becomes the same parameter, so a single bind fills them all. The other
        // values stay as recorded for the first coupon, which works because the coupons are copies
        // with equal items; the comparison below covers all 100.
        sql.replace(literal, QStringLiteral("?1"));
        ComandoPdv k;
        const QByteArray u = sql.toUtf8();
        if (sqlite3_prepare_v3(h, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, &k.st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "prepare: %s\n%s\n", sqlite3_errmsg(h), u.constData());
            return 1;
        }
        const QString maiusc = sql.toUpper();
        // The kind is read from column names in the text, and the first match decides. A statement
        // matching none of them stays a lookup: it is run for its cost, and its rows are dropped.
        k.tipo = maiusc.contains(QLatin1String("NITEM_H02")) ? 2
                 : maiusc.contains(QLatin1String("TPAG_YA02")) ? 3
                 : (maiusc.contains(QLatin1String("ID_A03")) || maiusc.contains(QLatin1String("VBC_W03"))) ? 1
                                                                                                        : 0;
        base.push_back(k);
    }
    std::vector<QStringList> bruto;
    // Replays the recorded statements for each coupon in the recorded order, which is also the
    // order of the lines: INCLUIR first, then header, items, payments and totals as they come,
    // SALVAR last.
    auto plano = [&] {
        bruto.clear();
        for (int c = 0; c < Cupons; ++c) {
            QStringList l{QStringLiteral("INCLUIR")};
            for (const ComandoPdv& k : base) {
                // Lookups that never mentioned the coupon have no parameter and run with their
                // recorded values; binding to them would be an error.
                if (sqlite3_bind_parameter_count(k.st) > 0)
                    sqlite3_bind_int64(k.st, 1, PrimeiroCupom + c);
                while (sqlite3_step(k.st) == SQLITE_ROW) {
                    if (k.tipo == 1)
                        escreveLinhaPdv(k.st, l);
                    else if (k.tipo == 2) {
                        l << QStringLiteral("INCLUIRITEM");
                        escreveLinhaPdv(k.st, l);
                        l << QStringLiteral("SALVARITEM");
                    } else if (k.tipo == 3) {
                        l << QStringLiteral("INCLUIRPARTE=YA");
                        escreveLinhaPdv(k.st, l);
                        l << QStringLiteral("SALVARPARTE=YA");
                    }
                }
                // Without the reset the bind for the next coupon would be refused.
                sqlite3_reset(k.st);
            }
            l << QStringLiteral("SALVAR");
            bruto.push_back(l);
        }
    };
    projeto();
    plano();
    // Compares all coupons, but the report shows only the first one. When a later coupon differs,
    // the line counts are printed without a differing line.
    if (bruto != referencia) {
        std::fprintf(stderr, "the raw statements wrote another text (%lld lines against %lld in the first coupon)\n",
                     qlonglong(bruto.front().size()), qlonglong(referencia.front().size()));
        for (qsizetype i = 0; i < std::min(bruto.front().size(), referencia.front().size()); ++i)
            if (bruto.front()[i] != referencia.front()[i]) {
                std::fprintf(stderr, "line %lld: %s | %s\n", qlonglong(i), qPrintable(bruto.front()[i]), qPrintable(referencia.front()[i]));
                break;
            }
        return 1;
    }
    std::printf("TX2 de %d cupons de %d itens: %lld linhas cada, %zu comandos por cupom\n", Cupons, ItensPorCupom,
                qlonglong(referencia.front().size()), base.size());
    const bench::Medida m = bench::mede(Repeticoes, projeto);
    const bench::Medida b = bench::mede(Repeticoes, plano);
    imprimePdv("gerarNFCe (OperacoesPDV)", m);
    imprimePdv("mesmos comandos na API C do SQLite", b);
    // A value of exactly 3 still passes, since the test at the end is "at most".
    const double razao = m.mediana / b.mediana;
    std::printf("razão %.2f (limite 3)\n", razao);
    // The handle belongs to the connection, so the replayed statements are released while it is
    // still open.
    for (const ComandoPdv& k : base)
        sqlite3_finalize(k.st);
    return razao <= 3 ? 0 : 2;
}
