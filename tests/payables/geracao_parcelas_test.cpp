// Instalments of a payable title: numbers, due dates, values, cost copy and the series
// written whole or not at all.
#include "payables/titulos/GeracaoParcelas.h"
#include "tests/support/bizdb/BizDbFixture.h"

#include <cmath>
#include <functional>

namespace {

using namespace payables;
using korva::test::BizDbTest;

// separaNumero splits the number at "-" or "/", contadorInicial gives the first new counter and
// montaNumero joins the parts again. "1234/1/3" has prefix 1234, counter 1 and suffix 3, so the
// first new number is "1234-2/3". The counter is written after "-" whichever separator was typed.
TEST(NumeroParcela, NovosNumerosSeguemOPrefixoEOSufixo)
{
    struct Caso { const char* atual; bool contrato; const char* primeiro; const char* segundo; };
    // A part that is not a number, as in "1234-A", starts the new series at 1. Under a contract it
    // starts at 2, because the current title already counts as the first instalment.
    const Caso casos[] = {
        {"1234/1", false, "1234-2", "1234-3"},
        {"1234-1", false, "1234-2", "1234-3"},
        {"1234-1-3", false, "1234-2/3", "1234-3/3"},
        {"1234/1/3", false, "1234-2/3", "1234-3/3"},
        {"1234", false, "1234-2", "1234-3"},          // the number stays as the prefix
        {"1234-", false, "1234-2", "1234-3"},         // empty part counts as 1
        {"1234-A", false, "1234-1", "1234-2"},
        {"1234-A", true, "1234-2", "1234-3"},
        {"NF55/2", false, "NF55-3", "NF55-4"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.atual);
        const NumeroParcela n = separaNumero(QString::fromLatin1(c.atual));
        const int primeiro = contadorInicial(n, c.contrato);
        EXPECT_EQ(montaNumero(n, primeiro), QLatin1String(c.primeiro));
        // The next instalment differs only in the counter; prefix and suffix stay the same
        // throughout a series.
        EXPECT_EQ(montaNumero(n, primeiro + 1), QLatin1String(c.segundo));
    }
}

// Projection adds 30 days: 31/01/2026 gives 02/03, but 01/03 in leap year 2028. Fixed day clips to
// the month's end and then recovers, so 31/01 gives 28/02 and 31/03. A start on the last day of a
// month stays on the last day, which is why 28/02 leads to 31/03 and not 28/03.
TEST(VencimentoParcela, CadaModoDaSuaSerieDeDatas)
{
    struct Caso { const char* nome; ModoPrazo modo; QDate inicio; QList<QDate> esperadas; };
    const Caso casos[] = {
        {"projecao de 31/01", ModoPrazo::ProjecaoDias, QDate(2026, 1, 31), {QDate(2026, 3, 2), QDate(2026, 4, 1)}},
        {"projecao em ano bissexto", ModoPrazo::ProjecaoDias, QDate(2028, 1, 31), {QDate(2028, 3, 1), QDate(2028, 3, 31)}},
        {"dia fixo de 31/01", ModoPrazo::DiaFixo, QDate(2026, 1, 31), {QDate(2026, 2, 28), QDate(2026, 3, 31), QDate(2026, 4, 30)}},
        {"dia fixo bissexto", ModoPrazo::DiaFixo, QDate(2028, 1, 31), {QDate(2028, 2, 29), QDate(2028, 3, 31)}},
        {"dia fixo de 28/02 (ultimo dia)", ModoPrazo::DiaFixo, QDate(2026, 2, 28), {QDate(2026, 3, 31), QDate(2026, 4, 30)}},
        {"dia fixo de 15/11", ModoPrazo::DiaFixo, QDate(2026, 11, 15), {QDate(2026, 12, 15), QDate(2027, 1, 15)}},
        {"data fixa", ModoPrazo::DataFixa, QDate(2026, 5, 10), {QDate(2026, 5, 10), QDate(2026, 5, 10)}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Invalid for the first instalment, which has no predecessor. From then on each result is
        // passed back in as the previous date, so the calls must run in order.
        QDate anterior;
        for (int i = 1; i <= c.esperadas.size(); ++i) {
            // The instalment index counts from 1, while the expected list counts from 0.
            anterior = vencimentoParcela(c.modo, c.inicio, anterior, 30, i);
            EXPECT_EQ(anterior, c.esperadas.at(i - 1)) << "parcela " << i;
        }
    }
}

// Works on real rows through conn(): titulo() inserts the source title, pedido() builds a request
// for it, and linha() reads back what geraParcelas wrote. The fine of 7 and the note "LOTE 44" are
// there so that a test can recognise the copied columns.
class GeracaoParcelas : public BizDbTest {
protected:
    // A title of `valor` for invoice `nota` (0: none) of supplier 101 in company 1, with
    // one cost line of its value when `custo`.
    qint64 titulo(const QString& numero, double valor, qint64 nota = 0, bool custo = true, int especie = 1)
    {
        // An invoice of 0 is bound as NULL, which leaves the title without an invoice. Supplier,
        // company and issue date are fixed, so two titles with the same number and espécie
        // collide.
        conn().execute(QStringLiteral(
                           "INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local,"
                           " codigo_fornecedor, sequencial_nota_entrada, numero_titulo, data_emissao, data_vencimento_original,"
                           " data_vencimento, valor, sequencial_especie_titulo, origem, codigo_indice, multa, observacao)"
                           " VALUES (korva_fin.sq_titulo_pagar.NEXTVAL, 1, 1, 101, :1, :2, DATE '2026-01-05',"
                           " DATE '2026-01-31', DATE '2026-01-31', :3, :4, 'M', 1, 7, 'LOTE 44')"),
                       {nota == 0 ? QVariant() : QVariant(nota), numero, valor, especie});
        // CURRVAL returns the key drawn by the NEXTVAL above in this same session, so both
        // statements must go through the same connection.
        const qint64 chave = conn().scalar(QStringLiteral("SELECT korva_fin.sq_titulo_pagar.CURRVAL FROM dual")).toLongLong();
        if (custo) {
            // The cost is split over two lines, 60% here and the rest below, so that copying has
            // more than one line to handle.
            conn().execute(QStringLiteral("INSERT INTO korva_fin.custo_titulo_pagar (id_custo_titulo_pagar,"
                                          " sequencial_titulo_pagar, codigo_objeto_custo, valor, codigo_empenho, origem)"
                                          " VALUES (korva_fin.sq_custo_titulo_pagar.NEXTVAL, :1, 10, :2, '3101', 'M')"),
                           {chave, centavosDe(valor * 0.6)});
            // The second line takes the remainder instead of a rounded 40%, so the two add up to
            // the title exactly: 1234.56 becomes 740.74 and 493.82.
            conn().execute(QStringLiteral("INSERT INTO korva_fin.custo_titulo_pagar (id_custo_titulo_pagar,"
                                          " sequencial_titulo_pagar, codigo_objeto_custo, valor, codigo_empenho, origem)"
                                          " VALUES (korva_fin.sq_custo_titulo_pagar.NEXTVAL, :1, 10, :2, '3101', 'M')"),
                           {chave, valor - centavosDe(valor * 0.6)});
        }
        return chave;
    }
    // Rounds to whole cents with halves away from zero: 60.006 becomes 60.01.
    static double centavosDe(double v) { return std::round(v * 100.0) / 100.0; }
    // The quantity stays text, as typed by the user, because geraParcelas itself refuses an empty
    // or non-integer one. The number of days is left at its default, which the expected dates show
    // to be 30.
    PedidoParcelas pedido(qint64 chave, const char* quantidade)
    {
        PedidoParcelas p;
        p.titulo = chave;
        p.quantidade = QString::fromLatin1(quantidade);
        p.modo = ModoPrazo::ProjecaoDias;
        p.inicio = QDate(2026, 1, 31);
        p.usuario = QStringLiteral("KORVA");
        p.codigoUsuario = 1;
        return p;
    }
    // custo is the sum of the title's cost lines, so one comparison with valor shows whether the
    // copy balances.
    struct Linha { QString numero; QDate vencimento; double valor; QString origem; double custo; };
    Linha linha(qint64 chave)
    {
        auto st = conn().prepare(QStringLiteral(
            "SELECT numero_titulo, data_vencimento, valor, origem, (SELECT SUM(valor) FROM korva_fin.custo_titulo_pagar c"
            " WHERE c.sequencial_titulo_pagar = t.sequencial_titulo_pagar) FROM korva_fin.titulo_pagar t"
            " WHERE sequencial_titulo_pagar = :1"));
        // Bind positions and column indexes start at 0, so position 0 fills :1.
        st->bind(0, chave);
        st->execute();
        // EXPECT and not ASSERT, because the fatal macros return without a value and can only be
        // used in void functions.
        EXPECT_TRUE(st->next());
        return {st->asString(0), st->value(1).toDateTime().date(), st->asDouble(2), st->asString(3), st->asDouble(4)};
    }
    qint64 titulos() { return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fin.titulo_pagar")).toLongLong(); }
};

// The quantity counts new titles only: "3" leaves "1234" in place and adds -2, -3 and -4. Without
// an invoice or contract each copy carries the full 400.00; the value is not divided among them.
TEST_F(GeracaoParcelas, TresParcelasCopiamOTituloComNumeroVencimentoECustos)
{
    const qint64 atual = titulo(QStringLiteral("1234"), 400);
    const ResultadoParcelas r = geraParcelas(conn(), pedido(atual, "3"));
    ASSERT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
    // Fatal, because the loop below indexes the keys up to 2.
    ASSERT_EQ(r.chaves.size(), 3);
    const QStringList numeros = {"1234-2", "1234-3", "1234-4"};
    const QList<QDate> datas = {QDate(2026, 3, 2), QDate(2026, 4, 1), QDate(2026, 5, 1)};
    for (int i = 0; i < 3; ++i) {
        const Linha l = linha(r.chaves.at(i));
        EXPECT_EQ(l.numero, numeros.at(i));
        EXPECT_EQ(l.vencimento, datas.at(i));
        EXPECT_DOUBLE_EQ(l.valor, 400.0);
        EXPECT_EQ(l.origem, QStringLiteral("M"));
        EXPECT_DOUBLE_EQ(l.custo, 400.0);
    }
    EXPECT_EQ(r.ultimaChave(), r.chaves.last());
    // Finds exactly the three copies, since the source number "1234" has no hyphen. The creating
    // user comes from the request, while the other columns come from the source title.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fin.titulo_pagar WHERE numero_titulo LIKE '1234-%'"
                                           " AND multa = 7 AND observacao = 'LOTE 44' AND codigo_fornecedor = 101"
                                           " AND usuario_criacao = 'KORVA'")).toInt(), 3);
}

TEST_F(GeracaoParcelas, UltimaParcelaDaNotaRecebeORestanteEmAberto)
{
    // Invoice 1's demo titles are replaced by one title of 400.00 on an invoice of 1000.00.
    conn().execute(QStringLiteral("DELETE FROM korva_fin.titulo_pagar WHERE sequencial_nota_entrada = 1"));
    conn().execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET valor_total = 1000 WHERE sequencial_nota_entrada = 1"));
    // Worked example: the invoice of 1000.00 already has this title of 400.00. The first new
    // instalment repeats 400.00, and the last takes what is left, 1000 - 400 - 400 = 200.00.
    const qint64 atual = titulo(QStringLiteral("77/1"), 400, 1);
    const ResultadoParcelas r = geraParcelas(conn(), pedido(atual, "2"));
    ASSERT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
    ASSERT_EQ(r.chaves.size(), 2);
    EXPECT_DOUBLE_EQ(linha(r.chaves.at(0)).valor, 400.0);
    EXPECT_DOUBLE_EQ(linha(r.chaves.at(1)).valor, 200.0);
    EXPECT_DOUBLE_EQ(linha(r.chaves.at(1)).custo, 200.0);   // the cost lines follow the value

    // The invoice is covered: the last instalment of a further title keeps its value.
    const qint64 outro = titulo(QStringLiteral("78/1"), 100, 1);
    // With quantity 1 the only new title is also the last. The invoice's titles now add up to
    // 1100.00 against 1000.00, so nothing remains to assign.
    const ResultadoParcelas s = geraParcelas(conn(), pedido(outro, "1"));
    ASSERT_TRUE(s.erro.isEmpty()) << s.erro.toStdString();
    EXPECT_EQ(linha(s.chaves.at(0)).numero, QStringLiteral("78-2"));
    EXPECT_DOUBLE_EQ(linha(s.chaves.at(0)).valor, 100.0);
}

TEST_F(GeracaoParcelas, ContratoFazOTituloAtualAPrimeiraEAUltimaAbsorveADiferenca)
{
    // Inserted without cost lines, and the generation still accepts it: the check of the cost
    // total does not refuse a title that has none.
    const qint64 atual = titulo(QStringLiteral("C-1"), 300, 0, false, 2);
    PedidoParcelas p = pedido(atual, "3");
    p.contrato = true;
    p.valorContrato = 1000;
    p.modo = ModoPrazo::DiaFixo;
    const ResultadoParcelas r = geraParcelas(conn(), p);
    ASSERT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
    // Under a contract the quantity includes the current title, so 3 gives two new ones, C-2 and
    // C-3.
    ASSERT_EQ(r.chaves.size(), 2);
    EXPECT_DOUBLE_EQ(linha(r.chaves.at(0)).valor, 300.0);
    // The last instalment absorbs the difference from the contract value: 1000 - 300 - 300 = 400.
    EXPECT_DOUBLE_EQ(linha(r.chaves.at(1)).valor, 400.0);
    EXPECT_EQ(linha(r.chaves.at(0)).vencimento, QDate(2026, 2, 28));
    EXPECT_EQ(linha(r.chaves.at(1)).numero, QStringLiteral("C-3"));

    p.quantidade = QStringLiteral("1");   // nothing to make: success with no title
    const ResultadoParcelas nada = geraParcelas(conn(), p);
    EXPECT_TRUE(nada.erro.isEmpty());
    EXPECT_TRUE(nada.chaves.isEmpty());
}

// A forecast takes its local company and issue date from the request. The source has company 1 and
// 05/01/2026, so finding 2 and 01/02/2026 proves they were not copied. The origin becomes "P" in
// place of the source's "M".
TEST_F(GeracaoParcelas, PrevisaoUsaEmissaoELocalDoPedido)
{
    const qint64 atual = titulo(QStringLiteral("P-1"), 150, 0, false, 2);
    PedidoParcelas p = pedido(atual, "1");
    p.previsao = true;
    p.empresaLocal = 2;
    p.emissao = QDate(2026, 2, 1);
    const ResultadoParcelas r = geraParcelas(conn(), p);
    ASSERT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
    EXPECT_EQ(linha(r.chaves.at(0)).origem, QStringLiteral("P"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT codigo_empresa_local FROM korva_fin.titulo_pagar"
                                           " WHERE sequencial_titulo_pagar = :1"), {r.chaves.at(0)}).toInt(), 2);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT data_emissao FROM korva_fin.titulo_pagar"
                                           " WHERE sequencial_titulo_pagar = :1"), {r.chaves.at(0)}).toDateTime().date(),
              QDate(2026, 2, 1));
}

TEST_F(GeracaoParcelas, RecusasNaoDeixamNenhumaParcela)
{
    // prepara receives the request and the key of the title, so a case can spoil either the input
    // or the rows in the database.
    struct Caso { const char* nome; std::function<void(PedidoParcelas&, qint64)> prepara; const char* mensagem; };
    // In the last case the title 900/1 asks for 900-2, 900-3 and 900-4, and 900-3 already exists.
    // The clash appears only after the first instalment has been accepted, so that one must be
    // undone as well.
    const Caso casos[] = {
        {"sem quantidade", [](PedidoParcelas& p, qint64) { p.quantidade.clear(); }, "Digite a quantidade de parcelas !"},
        {"quantidade nao inteira", [](PedidoParcelas& p, qint64) { p.quantidade = QStringLiteral("2,5"); },
         "'2,5' não é um valor inteiro válido"},
        {"previsao sem local", [](PedidoParcelas& p, qint64) { p.previsao = true; p.emissao = QDate(2026, 2, 1); },
         "É necessário informar a Empresa Local!  "},
        {"previsao sem emissao", [](PedidoParcelas& p, qint64) { p.previsao = true; p.empresaLocal = 1; },
         "É necessário informar data de Emissão!  "},
        {"rateio diferente do valor", [this](PedidoParcelas&, qint64 chave) {
             // Takes one cent off the first cost line, which leaves 1,234.55 against 1,234.56: the
             // smallest difference that must still be refused.
             conn().execute(QStringLiteral("UPDATE korva_fin.custo_titulo_pagar SET valor = valor - 0.01"
                                           " WHERE id_custo_titulo_pagar = (SELECT MIN(id_custo_titulo_pagar) FROM korva_fin.custo_titulo_pagar"
                                           " WHERE sequencial_titulo_pagar = :1)"), {chave});
         }, "O total do rateio custo ( 1.234,55 ) não confere com o \r\nvalor do título ( 1.234,56 ) !"},
        {"numero repetido na segunda parcela", [this](PedidoParcelas&, qint64) { titulo(QStringLiteral("900-3"), 5, 0, false); },
         "Operação não permitida! Já existe um título a pagar com este mesmo número, fornecedor, espécie e empresa!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Clears the numbers of the previous case, otherwise its 900/1 or 900-3 would make the
        // next one fail for the wrong reason.
        conn().execute(QStringLiteral("DELETE FROM korva_fin.titulo_pagar WHERE numero_titulo LIKE '900%'"));
        const qint64 atual = titulo(QStringLiteral("900/1"), 1234.56);
        PedidoParcelas p = pedido(atual, "3");
        c.prepara(p, atual);
        // Counted after prepara, because the last case inserts a title of its own.
        const qint64 antes = titulos();
        const ResultadoParcelas r = geraParcelas(conn(), p);
        // The messages contain accented letters, so they are read as UTF-8 and not as Latin-1 like
        // the plain ASCII numbers elsewhere.
        EXPECT_EQ(r.erro, QString::fromUtf8(c.mensagem));
        EXPECT_TRUE(r.chaves.isEmpty());
        // With no keys, ultimaChave() must answer 0 and not read the end of an empty list.
        EXPECT_EQ(r.ultimaChave(), 0);
        EXPECT_EQ(titulos(), antes);
        // A refusal also has to close the transaction, or later statements on this connection
        // would join the abandoned one.
        EXPECT_FALSE(conn().inTransaction());
    }
}

// The source lines are 60.01 and 40.00 and the target is worth 90.00. The first line is copied
// unchanged and the last becomes 90 - 60.01 = 29.99, so the sum matches the instalment.
TEST_F(GeracaoParcelas, CopiaDeCustosAjustaAUltimaLinhaAoValorDaParcela)
{
    const qint64 origem = titulo(QStringLiteral("55"), 100.01);       // lines 60.01 + 40.00
    const qint64 destino = titulo(QStringLiteral("56"), 90, 0, false);
    // The value comes first, then the target title, then the source; swapping the two keys would
    // still compile.
    copiaCustosParcela(conn(), 90, destino, origem);
    EXPECT_DOUBLE_EQ(linha(destino).custo, 90.0);
    EXPECT_DOUBLE_EQ(conn().scalar(QStringLiteral("SELECT valor FROM korva_fin.custo_titulo_pagar WHERE"
                                                  " sequencial_titulo_pagar = :1 ORDER BY id_custo_titulo_pagar"
                                                  " FETCH FIRST 1 ROWS ONLY"), {destino}).toDouble(), 60.01);
    copiaCustosParcela(conn(), 90, destino, origem);                   // lines already there: nothing more
    // A second copy that added its lines again would bring the total to 180.00.
    EXPECT_DOUBLE_EQ(linha(destino).custo, 90.0);
}

} // namespace
