// `--print-invoice` of an incoming invoice on the Velmora continuous form to a text file, as
// the host runs it (the export by name, the header, title and item queries with their
// routines, the paged skeleton from the layout description, the file, the mark), for
// invoices of 100 and 500 items.
//
// The baseline, measured in the same run on the 500-item invoice: the same rows (the header
// joins and the items ordered by the material's name) read with the raw SQLite C API, the
// same forms written cell by cell into the text printer with Imp/ImpF by a loop written for
// this form (header on every form, carry-over lines, starred boxes, totals), the same file
// and the same mark.
//
// Printed: the median of 11 repetitions of each with the spread, the ratio to the baseline
// (at most 2) and the ratio 500 / 100 items (at most 6). Exit status 1 when a limit is passed.
#include "bench/Medida.h"
#include "bizdb/BizDb.h"
#include "bizdb/Session.h"
#include "printing/ImpressaoNotaEntrada.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"

#include "platform/db/Database.h"
#include "platform/text/Format.h"
#include "platform/textprint/TextPrinter.h"

#include <sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

using platform::textprint::TextPrinter;
using platform::textprint::TipoFonte;

namespace {

constexpr int Repeticoes = 11;
const QString Mascara = QStringLiteral("###,###,##0.00");

// An invoice of company 1 with 4148's header (client 290, carrier 9) and `itens` items.
double criaNota(platform::db::Connection& c, int numero, int itens)
{
    // The new key is one above the highest in the table, so two calls in a row make two different
    // invoices.
    const double seq = c.scalar(QStringLiteral("SELECT MAX(sequencial_nota_entrada) + 1 FROM korva_mat.nota_entrada")).toDouble();
    c.execute(QStringLiteral("INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, codigo_cliente,"
                             " nota_entrada, serie, especie, data_emissao, data_entrada, valor_total, total_produtos, descontos, frete,"
                             " despesas_acessorias, valor_ipi, senha, origem, situacao, sequencial_categoria_entrada, codigo_indice,"
                             " observacoes, sequencial_transportadora, especie_volumes, peso_bruto, peso_liquido)"
                             " VALUES (:1, 1, 101, 290, :2, '1', 'NFE', TRUNC(SYSDATE) - 2, TRUNC(SYSDATE), :3, :3, 0, 35.5, 0, 0,"
                             " korva_mat.sq_senha_nota.NEXTVAL, 'M', 'A', 1, 1, 'Carga conferida na portaria.', 9, 'CAIXAS', 2150.5, 2098)"),
              {seq, numero, 100.5 * itens});
    // The items go in as one transaction, committed before the key is returned. The baseline reads
    // through a connection of its own, which sees committed rows and nothing else.
    c.startTransaction();
    // Quantity and value grow with the item: i = 2 gives ITEM 003, 3 KG at 100.5 and a value of
    // 301.5. The items all share material 1901, so an order by the material's name alone leaves
    // them tied.
    for (int i = 0; i < itens; ++i)
        c.execute(QStringLiteral("INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
                                 " codigo_almoxarifado, codigo_empresa, codigo_unidade_medida, unidade_entrada, quantidade_und,"
                                 " quantidade_conversao, valor_unitario_item, valor_mercadoria, valor_total, detalhes, icms,"
                                 " base_calculo_icms, codigo_natureza_operacao)"
                                 " VALUES (korva_mat.sq_item_entrada.NEXTVAL, :1, 1901, 1, 1, 'KG', 'KG', :2, :2, 100.5, :3, :3, :4, 12,"
                                 " :3, 1403)"),
                  {seq, double(i + 1), 100.5 * (i + 1), QStringLiteral("ITEM %1 CARCACA BOVINA RESFRIADA").arg(i + 1, 3, 10, QLatin1Char('0'))});
    c.commit();
    return seq;
}

// The print as `korva-host --print-invoice N --layout ... --output F.txt` runs it.
void pelaExportacao(double seq, const QString& arquivo)
{
    TextPrinter rd;
    rd.Tag = 1;
    rd.outputFile = arquivo;
    impressao::ImprimeNotaEntrada(QStringLiteral("ex_imprime_nota_entrada_velmora_continuo"), rd, seq);
}

// ------------------------------------------------------------------ the baseline

QString texto(sqlite3_stmt* st, int i)
{
    // SQLite gives a null pointer for a NULL column, turned here into an empty string. The bytes
    // belong to the statement and may go when it is stepped or finalized, so they are copied into
    // a QString at once.
    const unsigned char* t = sqlite3_column_text(st, i);
    return t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QString();
}

QString cpfCnpj(const QString& d)
{
    // An empty number must stay empty, or the separators would be printed alone. The digits are
    // expected without punctuation: 11222333000181 has 14, more than 11, and becomes
    // 11.222.333/0001-81, while 11 digits are grouped 3, 3, 3 and 2.
    if (d.isEmpty())
        return {};
    if (d.size() > 11)
        return d.mid(0, 2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' + d.mid(12, 2);
    return d.mid(0, 3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6, 3) + u'-' + d.mid(9, 2);
}

QString direita(double v) { return EspacosEsquerda(platform::text::FormatFloat(Mascara, v), 10); }

// direto reads these columns by index, so their order must not change: 0 is the invoice number, 15
// and 16 are sums over the items, 17 to 20 the amounts, 31 and 32 the weights. Dates are stored as
// days counted from 30/12/1899, so 2 comes out as 01/01/1900. The plain joins must all match or
// there is no header row; the left joins may miss, and for the address COALESCE then falls back
// from the rural property to the entity.
const char* const SqlCabecalho =
    "SELECT NE.NOTA_ENTRADA, NOP.NOME, 1403,"
    " printf('%08d', E.CODIGO_ENTIDADE) || ' - ' || E.NOME,"
    " REPLACE(REPLACE(REPLACE(E.CPF_CNPJ, '.', ''), '-', ''), '/', ''),"
    " strftime('%d/%m/%Y', julianday('1899-12-30') + NE.DATA_EMISSAO), strftime('%d/%m/%Y', julianday('1899-12-30') + NE.DATA_ENTRADA),"
    " strftime('%H:%M:%S', 'now', 'localtime'),"
    " COALESCE(PR.DESCRICAO, E.ENDERECO || ' ' || E.NUMERO), COALESCE(PR.CEP, E.CEP), COALESCE(C.NOME, E.CIDADE), E.FONE,"
    " COALESCE(C.UF, E.UF), COALESCE(PR.INSCRICAO_PRODUTOR, E.RG_INSCRICAO), NE.OBSERVACOES,"
    " (SELECT SUM(I.BASE_CALCULO_ICMS) FROM \"korva_mat.item_entrada\" I WHERE I.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA),"
    " (SELECT SUM(I.BASE_CALCULO_ICMS * I.ICMS / 100) FROM \"korva_mat.item_entrada\" I WHERE I.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA),"
    " NE.TOTAL_PRODUTOS, NE.FRETE, NE.VALOR_IPI, NE.VALOR_TOTAL, COALESCE(T.RAZAO_SOCIAL, 'O Mesmo'),"
    " CASE WHEN T.RAZAO_SOCIAL = 'PROPRIO' THEN 1 ELSE 2 END, COALESCE(T.PLACA_VEICULO, NE.PLACA_VEICULO, 'DVS'), T.CGC,"
    " T.ENDERECO || ' ' || T.NUMERO, T.CIDADE, T.UF, T.INSCRICAO_ESTADUAL,"
    " (SELECT SUM(I.QUANTIDADE_UND) FROM \"korva_mat.item_entrada\" I WHERE I.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA),"
    " NE.ESPECIE_VOLUMES, NE.PESO_BRUTO, NE.PESO_LIQUIDO"
    " FROM \"korva_mat.nota_entrada\" NE"
    " JOIN \"korva_fis.empresa\" EMP ON EMP.CODIGO_EMPRESA = NE.CODIGO_EMPRESA"
    " JOIN \"korva_mat.categoria_nota_entrada\" CAT ON CAT.SEQUENCIAL_CATEGORIA_ENTRADA = NE.SEQUENCIAL_CATEGORIA_ENTRADA"
    " JOIN \"korva_fin.cliente\" CL ON CL.CODIGO_CLIENTE = NE.CODIGO_CLIENTE"
    " JOIN \"korva_ven.entidade\" E ON E.ID_ENTIDADE = CL.ID_ENTIDADE"
    " LEFT JOIN \"korva_pec.propriedade_rural\" PR ON PR.ID_PROPRIEDADE_RURAL = NE.ID_PROPRIEDADE_RURAL"
    " LEFT JOIN \"korva_fin.cep\" CP ON CP.CEP = PR.CEP"
    " LEFT JOIN \"korva_fin.cidade\" C ON C.CODIGO_CIDADE = CP.CODIGO_CIDADE"
    " LEFT JOIN \"korva_ven.transportadora\" T ON T.SEQUENCIAL_TRANSPORTADORA = NE.SEQUENCIAL_TRANSPORTADORA"
    " LEFT JOIN \"korva_mat.natureza_operacao\" NOP ON NOP.CODIGO_NATUREZA_OPERACAO = 1403"
    " WHERE NE.SEQUENCIAL_NOTA_ENTRADA = ?1";

// COUNT(1) OVER () repeats the number of rows in column 7 of each row, so the loop knows the last
// item without a second query. The item key after the name breaks ties, which keeps the items of
// one material in the order of their keys.
const char* const SqlItens =
    "SELECT I.CODIGO_MATERIAL, COALESCE(I.DETALHES, M.NOME), I.UNIDADE_ENTRADA, I.QUANTIDADE_UND, I.VALOR_UNITARIO_ITEM,"
    " I.VALOR_TOTAL, I.ICMS, COUNT(1) OVER ()"
    " FROM \"korva_mat.item_entrada\" I JOIN \"korva_mat.material\" M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
    " LEFT JOIN \"korva_fis.classificacao_fiscal\" CF ON CF.ID_CLASSIFICACAO_FISCAL = M.ID_CLASSIFICACAO_FISCAL"
    " WHERE I.SEQUENCIAL_NOTA_ENTRADA = ?1 ORDER BY M.NOME, I.SEQUENCIAL_ITEM_ENTRADA";

// The continuous form written by hand, from the rows the C API reads.
void direto(sqlite3* h, double seq, const QString& arquivo)
{
    sqlite3_stmt* cab = nullptr;
    sqlite3_prepare_v2(h, SqlCabecalho, -1, &cab, nullptr);
    sqlite3_bind_double(cab, 1, seq);
    // A statement that failed to prepare is null, and stepping it gives SQLITE_MISUSE, so a bad
    // query ends here too, not just a key with no invoice.
    if (sqlite3_step(cab) != SQLITE_ROW) {
        std::fprintf(stderr, "baseline: no header row (%s)\n", sqlite3_errmsg(h));
        std::exit(2);
    }
    QStringList v;
    for (int i = 0; i < sqlite3_column_count(cab); ++i)
        v << texto(cab, i);
    // num reads from the statement's current row at the time of the call. cab must therefore stay
    // on this row, neither stepped nor finalized, until the weights are printed at the end.
    auto num = [&](int i) { return sqlite3_column_double(cab, i); };
    const double numero = num(0);

    TextPrinter rd;
    rd.Tag = 1;
    rd.outputFile = arquivo;
    rd.FonteTamanhoPadrao = platform::textprint::Tamanho::S20cpp;
    rd.TamanhoQteColunas = 160;
    rd.TamanhoQteLinhas = 88;
    rd.TamanhoQteLPP = platform::textprint::Linha::Oito;
    rd.UsaGerenciadorImpr = true;
    rd.Abrir();
    const QString numeroTexto = platform::text::FormatFloat(QStringLiteral("000000"), numero);
    int linha = 27, noFormulario = 0;
    auto cabecalho = [&] {
        rd.Imp(3, 122, QStringLiteral("XX"));
        rd.ImpF(4, 147, numeroTexto, {TipoFonte::expandido});
        rd.ImpF(84, 147, numeroTexto, {TipoFonte::expandido});
        rd.Imp(10, 2, v[1].left(40));
        rd.Imp(10, 55, v[2]);
        rd.Imp(13, 2, v[3]);
        rd.Imp(13, 104, cpfCnpj(v[4]));
        rd.Imp(13, 150, v[5]);
        rd.Imp(15, 2, v[8]);
        rd.Imp(15, 119, v[9]);
        rd.Imp(15, 150, v[6]);
        rd.Imp(17, 2, v[10]);
        rd.Imp(17, 64, v[11]);
        rd.Imp(17, 93, v[12]);
        rd.Imp(17, 103, v[13]);
        rd.Imp(17, 150, v[7]);
        linha = 27;
        noFormulario = 0;
    };
    cabecalho();
    const QString obs = JuntaLinhas(v[14]);
    // Division rounded up to pieces of 130 characters: an empty text takes no line, 28 characters
    // give 157 / 130 = 1, and 131 give 260 / 130 = 2.
    const int linhasObs = (int(obs.size()) + 129) / 130;
    sqlite3_stmt* it = nullptr;
    sqlite3_prepare_v2(h, SqlItens, -1, &it, nullptr);
    sqlite3_bind_double(it, 1, seq);
    int impressos = 0;
    double acumulado = 0;
    const QString transporte = QStringLiteral("##,###,##0.00");
    while (sqlite3_step(it) == SQLITE_ROW) {
        const int total = sqlite3_column_int(it, 7);
        ++linha;
        ++impressos;
        ++noFormulario;
        if (noFormulario > 25 || (impressos == total && noFormulario + linhasObs > 25 && 2 + linhasObs <= 25)) {
            // acumulado does not hold the current item yet, as it is added after its row is
            // printed. The carried sum thus covers the items on the forms so far, and the next
            // form opens with the same sum.
            rd.Imp(linha, 10, QStringLiteral("A TRANSPORTAR....           ") + platform::text::FormatFloat(transporte, acumulado));
            // A form that is followed by another gets stars in its total and carrier boxes; the
            // real values are written after the loop, on the last form.
            for (int l : {57, 59})
                for (int c : {17, 50, 85, 115, 145})
                    rd.Imp(l, c, QStringLiteral("********"));
            for (int c : {2, 107, 133})
                rd.Imp(63, c, QStringLiteral("********"));
            rd.Imp(63, 99, QStringLiteral("*"));
            for (int c : {2, 96, 133})
                rd.Imp(65, c, QStringLiteral("********"));
            rd.Imp(65, 126, QStringLiteral("**"));
            for (int c : {5, 23, 126, 151})
                rd.Imp(67, c, QStringLiteral("********"));
            rd.Novapagina();
            cabecalho();
            ++linha;
            rd.Imp(linha, 10, QStringLiteral("DE TRANSPORTE....           ") + platform::text::FormatFloat(transporte, acumulado));
            // The brought-forward line on 28 and the current item on 29 are the first two rows of
            // the new form.
            noFormulario = 2;
            ++linha;
        }
        rd.Imp(linha, 2, texto(it, 0));
        rd.Imp(linha, 14, texto(it, 1).left(40));
        rd.Imp(linha, 89, texto(it, 2));
        const double q = sqlite3_column_double(it, 3), u = sqlite3_column_double(it, 4), t = sqlite3_column_double(it, 5),
                     icms = sqlite3_column_double(it, 6);
        // Zero or negative amounts leave their cell blank rather than print a zero.
        if (q > 0)
            rd.Imp(linha, 100, platform::text::FormatFloat(QStringLiteral("00#.###"), q));
        if (u > 0)
            rd.Imp(linha, 120, direita(u));
        if (t > 0)
            rd.Imp(linha, 140, direita(t));
        if (icms > 0)
            rd.Imp(linha, 153, platform::text::FormatFloat(QStringLiteral("#0.0"), icms));
        acumulado += t;
        if (impressos == total)
            for (int p = 0; p < linhasObs; ++p)
                rd.Imp(++linha, 11, obs.mid(p * 130, 130));
    }
    sqlite3_finalize(it);
    // The loop has ended on the last form, so the totals land there. The indexes of num and v are
    // the column positions in SqlCabecalho.
    rd.Imp(57, 17, platform::text::FormatFloat(Mascara, num(15)));
    rd.Imp(57, 50, platform::text::FormatFloat(Mascara, num(16)));
    rd.Imp(57, 85, QStringLiteral("0,00"));
    rd.Imp(57, 115, QStringLiteral("0,00"));
    rd.Imp(57, 145, direita(num(17)));
    rd.Imp(59, 17, platform::text::FormatFloat(Mascara, num(18)));
    rd.Imp(59, 50, QStringLiteral("0,00"));
    rd.Imp(59, 85, QStringLiteral("0,00"));
    rd.Imp(59, 115, platform::text::FormatFloat(Mascara, num(19)));
    rd.Imp(59, 145, direita(num(20)));
    rd.Imp(63, 3, v[21]);
    rd.Imp(63, 99, v[22]);
    rd.ImpF(63, 107, v[23], {TipoFonte::comp12});
    rd.Imp(63, 133, cpfCnpj(v[24]));
    rd.Imp(65, 2, v[25]);
    rd.Imp(65, 96, v[26]);
    rd.Imp(65, 126, v[27]);
    rd.Imp(65, 133, v[28]);
    rd.Imp(67, 11, v[29]);
    rd.Imp(67, 23, v[30]);
    rd.Imp(67, 125, direita(num(31)));
    rd.Imp(67, 149, direita(num(32)));
    sqlite3_finalize(cab);
    rd.Fechar();
    sqlite3_stmt* marca = nullptr;
    // No transaction is open on this connection, so the single step runs the update and commits
    // it. That commit is part of the measured time, and a repetition on a marked invoice writes
    // the same value again.
    sqlite3_prepare_v2(h, "UPDATE \"korva_mat.nota_entrada\" SET USO_INTERNO = 'I' WHERE SEQUENCIAL_NOTA_ENTRADA = ?1", -1, &marca, nullptr);
    sqlite3_bind_double(marca, 1, seq);
    sqlite3_step(marca);
    sqlite3_finalize(marca);
}

void imprime(const char* nome, const bench::Medida& m)
{
    std::printf("%-58s %9.3f ms [%.3f-%.3f]\n", nome, m.mediana, m.menor, m.maior);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("impressao.db"));
    bizdb::createDemoDatabase(arquivo, {QStringLiteral("bench-k"), QStringLiteral("bench-o"), QStringLiteral("bench-r"),
                                        QStringLiteral("bench-s")});
    auto conn = bizdb::open(arquivo);
    conn->session().user = QStringLiteral("KORVA");
    conn->session().uid = 1;
    bizdb::setSessionCompany(*conn, 1);
    conn->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
    platform::db::Database db(QStringLiteral("Data_Base"));
    // The Database gets a bare pointer. conn is declared before it and so is destroyed after it.
    db.adopt(conn.get());
    const double nota100 = criaNota(*conn, 9100, 100);
    const double nota500 = criaNota(*conn, 9500, 500);

    sqlite3* h = nullptr;
    // The baseline's own connection to the same file. Without SQLITE_OPEN_CREATE a wrong path is
    // an error and not a new empty database.
    if (sqlite3_open_v2(arquivo.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(arquivo));
        return 2;
    }
    // Two connections are open on one file; a lock held by the other is waited for up to 5000 ms
    // before SQLite reports busy.
    sqlite3_busy_timeout(h, 5000);
    // The settings the layer's connection runs with (the file is in WAL already).
    sqlite3_exec(h, "PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;", nullptr, nullptr, nullptr);
    const QString saidaA = dir.filePath(QStringLiteral("a.txt")), saidaB = dir.filePath(QStringLiteral("b.txt"));
    // One run of each first: both roads give forms of the same size.
    pelaExportacao(nota500, saidaA);
    direto(h, nota500, saidaB);
    QFile a(saidaA), b(saidaB);
    a.open(QIODevice::ReadOnly);
    b.open(QIODevice::ReadOnly);
    const QByteArray ta = a.readAll(), tb = b.readAll();
    // Only the number of forms is compared, as the baseline prints the time of day and its text
    // changes from run to run. By the row count in direto 500 items take 21 forms, so a count
    // under 20 means an incomplete print; a file that cannot be read counts zero and stops here
    // too.
    if (ta.count('\f') != tb.count('\f') || ta.count('\f') < 20) {
        std::fprintf(stderr, "the two roads do not print the same forms (%lld and %lld form feeds)\n", qlonglong(ta.count('\f')),
                     qlonglong(tb.count('\f')));
        return 2;
    }

    const bench::Medida m100 = bench::mede(Repeticoes, [&] { pelaExportacao(nota100, saidaA); });
    const bench::Medida m500 = bench::mede(Repeticoes, [&] { pelaExportacao(nota500, saidaA); });
    const bench::Medida base = bench::mede(Repeticoes, [&] { direto(h, nota500, saidaB); });
    sqlite3_close(h);
    // The variable is also a number: its value sets how often the context is read, while the other
    // two parts use Repeticoes. The first part fills ctx and the second places it, so their order
    // matters.
    if (qEnvironmentVariableIsSet("KORVA_BENCH_PARTES")) {
        // Where the 500-item print spends its time.
        const impressao::Leiaute& l = *impressao::leiauteEmbutido(QStringLiteral("velmora_continuo"));
        impressao::ContextoImpressao ctx;
        imprime("  reading the context", bench::mede(qEnvironmentVariableIntValue("KORVA_BENCH_PARTES"), [&] { ctx = impressao::LeContexto(l, nota500); }));
        imprime("  placing the forms", bench::mede(Repeticoes, [&] {
                    TextPrinter rd;
                    impressao::AbrePagina(l, rd);
                    impressao::MontaPaginas(l, ctx, rd);
                }));
        imprime("  the mark", bench::mede(Repeticoes, [&] { impressao::MarcaNotaImpressa(l, nota500); }));
    }

    std::printf("Velmora continuous form to a text file, %lld forms for 500 items\n", qlonglong(ta.count('\f')));
    imprime("--print-invoice, 100 items", m100);
    imprime("--print-invoice, 500 items", m500);
    imprime("raw SQLite C API + text printer, 500 items", base);
    // Five times the items would give a ratio of 5 if the time grew exactly in step with them, so
    // the limit of 6 leaves a little room above that.
    const double razao = m500.mediana / base.mediana, escala = m500.mediana / m100.mediana;
    std::printf("ratio to the baseline: %.2f (at most 2)\n", razao);
    std::printf("ratio 500 / 100 items: %.2f (at most 6)\n", escala);
    // 1 is kept for a passed limit; a failed opening or a mismatch of the two roads has already
    // ended with 2.
    return razao <= 2 && escala <= 6 ? 0 : 1;
}
