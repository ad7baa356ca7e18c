// Entry-tax rules: the automatic-taxation switch and the three lookups with their priority
// levels, null-versus-zero keys, validity by whole days and ties.
#include "invoice_items/U_Regras_Imposto_Entrada.h"

#include "tests/support/bizdb/BizDbFixture.h"

#include "platform/db/Errors.h"

#include <optional>

using korva::test::BizDbTest;

namespace {

// The mid-morning hour matters: limits at 23:59 or 00:00 of this same day fall on the wrong side
// of 10:30 as timestamps, so only a comparison by whole days gives the expected results.
const QDateTime kEntrada(QDate(2025, 3, 15), QTime(10, 30));

// A null key goes to the database as NULL, which the cases below keep apart from a stored 0.
QVariant nulo() { return QVariant(); }

// An ICMS rule of category 2 for MS -> MS unless told otherwise.
struct Icms {
    // Cases fill this aggregate by position, so a new field belongs at the end. Keys left out are
    // null QVariants, and null dates mean a rule without validity limits.
    int id;
    QVariant natureza, enquadramento, classificacao;
    QString ufOrigem = "MS";
    QString ufDestino = "MS";
    QVariant inicio = QVariant(), fim = QVariant();
};

// Shared base of the lookup tests. It starts each of them with empty rule tables, inserts rules of
// category 2 through one helper per tax, and leaves a test to compare the id that a lookup returns
// with the ids it inserted.
class Regras : public BizDbTest {
protected:
    // The demo database has its own rules for category 2 and MS. If they stayed, one of them could
    // match at a better level, or win a tie with a lower id, and the expected ids would no longer
    // hold.
    void SetUp() override
    {
        conn().execute("DELETE FROM korva_fis.parametro_imp_ent_icms");
        conn().execute("DELETE FROM korva_fis.parametro_imp_ent_ipi");
        conn().execute("DELETE FROM korva_fis.parametro_imp_ent_piscofins");
    }

    // The states come before the three keys in the bound list, unlike the order of the struct,
    // because values are bound by position to :2 up to :8. Operation, situation and rate are
    // fixed, since the level tests look only at the id.
    void icms(const Icms& r)
    {
        conn().execute("INSERT INTO korva_fis.parametro_imp_ent_icms (id_parametro_imp_ent_icms,"
                       " sequencial_categoria_entrada, uf_origem, uf_destino, natureza_estabelecimento,"
                       " enquadramento_estabelecimento, id_classificacao_fiscal, data_inicial, data_final,"
                       " codigo_natureza_operacao, codigo_situacao_tributaria, aliquota)"
                       " VALUES (:1, 2, :2, :3, :4, :5, :6, :7, :8, 1101, '000', 17)",
                       {r.id, r.ufOrigem, r.ufDestino, r.natureza, r.enquadramento, r.classificacao, r.inicio, r.fim});
    }
    // No dates are stored, so these rules have no validity limits. A test that needs limits
    // inserts its row directly.
    void ipi(int id, QVariant classificacao, QVariant entidade)
    {
        conn().execute("INSERT INTO korva_fis.parametro_imp_ent_ipi (id_parametro_imp_ent_ipi, sequencial_categoria_entrada,"
                       " id_classificacao_fiscal, id_entidade, codigo_situacao_tributaria, aliquota) VALUES (:1, 2, :2, :3, '000', 5)",
                       {id, classificacao, entidade});
    }
    // The keys come in the same order as in BuscaRegraPISCOFINS: classification, enquadramento,
    // entity. As all three are QVariant, swapped arguments would still compile.
    void pis(int id, QVariant classificacao, QVariant enquadramento, QVariant entidade)
    {
        conn().execute("INSERT INTO korva_fis.parametro_imp_ent_piscofins (id_parametro_imp_ent_piscofins,"
                       " sequencial_categoria_entrada, id_classificacao_fiscal, enquadramento_estabelecimento, id_entidade,"
                       " codigo_situacao_tributaria, aliquota_pis, aliquota_cofins) VALUES (:1, 2, :2, :3, :4, '50', 1.65, 7.6)",
                       {id, classificacao, enquadramento, entidade});
    }

    // The invoice: natureza 2, enquadramento 1, classification 10.
    static int icmsDe(int natureza = 2, int enquadramento = 1, int classificacao = 10,
                      const QDateTime& data = kEntrada, const QString& origem = "MS")
    {
        // Reduces the answer to its first column, the rule's id. A lookup without a match answers
        // TRetornaRegra{0}, so 0 means "no rule" and test rules need ids above zero. The
        // destination is fixed at MS.
        const TRetornaRegra r = BuscaRegraICMS(2, origem, "MS", natureza, enquadramento, classificacao, data);
        return r.first().toInt();
    }
};

// One rule per ICMS level, each with the keys that level asks for: rules of the levels
// before `nivel` are left out, so the rule of `nivel` must win over every later one.
struct NivelIcms {
    // Position in the priority order, where 1 is the best. The other fields are the keys stored in
    // the rule, to be read against the invoice's 2, 1 and 10.
    int nivel;
    QVariant natureza, enquadramento, classificacao;
};
// Open keys are written sometimes as 0 and sometimes as null, so both forms are exercised: level 2
// leaves the classification open with 0, level 5 with null. The rows must stay in level order,
// because the test walks them by index from the end.
const NivelIcms kNiveisIcms[] = {
    {1, 2, 1, 10},
    {2, 2, 1, 0},
    {3, 2, nulo(), 10},
    {4, 0, 1, 10},
    {5, 2, 0, nulo()},
    {6, nulo(), nulo(), 10},
    {7, nulo(), 1, 0},
    {8, 0, nulo(), nulo()},
};

class NiveisIcms : public Regras, public ::testing::WithParamInterface<int> {};

// Ties go to the lowest id, so a lookup that ignored the levels would return 101, the level 8
// rule. With `melhor` 3, levels 8 down to 3 get ids 101 to 106 and the answer must be 106.
TEST_P(NiveisIcms, ORegraDoMelhorNivelPresenteVence)
{
    const int melhor = GetParam();
    // Inserted from the last level to the first so that the winner never has the lowest id
    // by chance: ids grow as the levels get better.
    int id = 100;
    // Filled when the loop reaches the row whose level is `melhor`. Each parameter needs such a
    // row in the table, otherwise the dereference at the end would read an empty optional.
    std::optional<int> esperado;
    for (int i = 7; i >= 0; --i) {
        const NivelIcms& n = kNiveisIcms[i];
        if (n.nivel < melhor) continue;
        icms({++id, n.natureza, n.enquadramento, n.classificacao});
        if (n.nivel == melhor) esperado = id;
    }
    EXPECT_EQ(icmsDe(), *esperado);
}
// The upper bound of Range is exclusive, so this runs levels 1 to 8. A level added to the table
// also needs this bound and the loop's starting index raised.
INSTANTIATE_TEST_SUITE_P(Niveis, NiveisIcms, ::testing::Range(1, 9));

// Each rule misses the invoice in a single key and leaves the establishment and classification
// keys open otherwise, so one ignored key would be enough to return a rule.
TEST_F(Regras, IcmsRegraComChavesDiferentesDaNotaNuncaVale)
{
    icms({1, 3, nulo(), nulo()});              // another establishment nature
    icms({2, nulo(), 2, nulo()});              // another classification of the supplier
    icms({3, nulo(), nulo(), 11});             // another NCM
    icms({4, nulo(), nulo(), nulo(), "GO"});   // another pair of states
    icms({5, nulo(), nulo(), nulo(), "MS", "MT"});
    EXPECT_EQ(BuscaRegraICMS(2, "MS", "MS", 2, 1, 10, kEntrada), TRetornaRegra{0});
    // The same rule 4 is found once the origin is GO, which shows that the state alone had kept it
    // out.
    EXPECT_EQ(icmsDe(2, 1, 10, kEntrada, "GO"), 4);
}

// The open rule has the lower id on purpose. If null and 0 counted as equal here, both rules would
// tie and id 1 would win; the answer 2 proves that they sit on different levels. Once rule 2 is
// deleted, rule 1 is reached.
TEST_F(Regras, IcmsNaturezaZeroDaRegraCasaNoNivelUmENulaSoDoNivelQuatro)
{
    // Invoice natureza 0: the rule with natureza 0 equals it (level 1); the rule with natureza
    // null is open and matches only where natureza is not compared (level 4).
    icms({1, nulo(), 1, 10});
    icms({2, 0, 1, 10});
    EXPECT_EQ(icmsDe(0), 2);
    conn().execute("DELETE FROM korva_fis.parametro_imp_ent_icms WHERE id_parametro_imp_ent_icms = 2");
    EXPECT_EQ(icmsDe(0), 1);
}

// The level is compared before the id: rule 10 has the lowest id but matches only at the last
// level, so it loses to 20. Rule 30 is inserted before 20, so insertion order cannot explain the
// result either.
TEST_F(Regras, EmpateNoMelhorNivelFicaComOMenorId)
{
    icms({30, 2, 1, 10});
    icms({20, 2, 1, 10});
    icms({10, nulo(), nulo(), nulo()});
    EXPECT_EQ(icmsDe(), 20);
    ipi(7, 10, nulo());
    ipi(3, 10, nulo());
    EXPECT_EQ(BuscaRegraIPI(2, 10, 5, kEntrada).first().toInt(), 3);
}

// One validity case, with a single expected outcome that must hold for the three taxes alike.
struct Vigencia {
    const char* caso;
    QVariant inicio, fim;
    QDateTime entrada;
    bool vale;
};
// A default-constructed QDateTime is null and stands for an invoice without an entry date. It must
// be defined above the arrays that copy it, because globals of one file are initialized in order
// of definition.
const QDateTime kVazia;
// The pairs around each limit differ by a minute: a start at 23:59 on the 15th is valid for an
// entry at 10:30 that day, a start at 00:00 on the 16th is not. An empty entry date fits only a
// rule with no limits, however wide the limits are.
const Vigencia kVigencias[] = {
    {"sem limites", nulo(), nulo(), kEntrada, true},
    {"inicio as 23:59 do proprio dia", QDateTime(QDate(2025, 3, 15), QTime(23, 59)), nulo(), kEntrada, true},
    {"inicio no dia seguinte", QDateTime(QDate(2025, 3, 16), QTime(0, 0)), nulo(), kEntrada, false},
    {"fim a meia-noite do proprio dia", nulo(), QDateTime(QDate(2025, 3, 15), QTime(0, 0)), kEntrada, true},
    {"fim no dia anterior", nulo(), QDateTime(QDate(2025, 3, 14), QTime(23, 59)), kEntrada, false},
    {"dentro dos dois limites", QDateTime(QDate(2025, 1, 1), QTime(0, 0)), QDateTime(QDate(2025, 12, 31), QTime(0, 0)), kEntrada, true},
    {"data vazia sem limites", nulo(), nulo(), kVazia, true},
    {"data vazia com inicio", QDateTime(QDate(2020, 1, 1), QTime(0, 0)), nulo(), kVazia, false},
    {"data vazia com fim", nulo(), QDateTime(QDate(2030, 1, 1), QTime(0, 0)), kVazia, false},
};

class Vigencias : public Regras, public ::testing::WithParamInterface<Vigencia> {};

// The keys besides category and states are null in these rules, so they match any invoice of the
// category at an open level and the dates alone decide the outcome.
TEST_P(Vigencias, ValidadePorDiasInteirosEmTodasAsTabelas)
{
    const Vigencia& v = GetParam();
    SCOPED_TRACE(v.caso);
    icms({1, nulo(), nulo(), nulo(), "MS", "MS", v.inicio, v.fim});
    conn().execute("INSERT INTO korva_fis.parametro_imp_ent_ipi (id_parametro_imp_ent_ipi, sequencial_categoria_entrada,"
                   " data_inicial, data_final) VALUES (1, 2, :1, :2)", {v.inicio, v.fim});
    conn().execute("INSERT INTO korva_fis.parametro_imp_ent_piscofins (id_parametro_imp_ent_piscofins,"
                   " sequencial_categoria_entrada, data_inicial, data_final) VALUES (1, 2, :1, :2)", {v.inicio, v.fim});
    EXPECT_EQ(RegraEncontrada(BuscaRegraICMS(2, "MS", "MS", 2, 1, 10, v.entrada)), v.vale);
    EXPECT_EQ(RegraEncontrada(BuscaRegraIPI(2, 10, 5, v.entrada)), v.vale);
    EXPECT_EQ(RegraEncontrada(BuscaRegraPISCOFINS(2, 10, 1, 5, v.entrada)), v.vale);
}
INSTANTIATE_TEST_SUITE_P(Casos, Vigencias, ::testing::ValuesIn(kVigencias));

// At level 2 the entity is not compared, so for entity 6 both rules 2 and 4 fit classification 10
// and the lower id wins. Classification 12 has no rule of its own and falls to rule 3, although
// that rule names entity 9. Category 1 has no rules and gets the "not found" answer.
TEST_F(Regras, IpiNiveisEntidadeClassificacaoEAbertas)
{
    ipi(3, nulo(), 9);    // level 3: no classification, another entity
    ipi(2, 10, 9);        // level 2: the classification, another entity
    ipi(4, 10, 5);        // level 1: classification and the supplier's entity (also level 2)
    ipi(5, 11, 5);        // another classification: never
    EXPECT_EQ(BuscaRegraIPI(2, 10, 5, kEntrada).first().toInt(), 4);
    EXPECT_EQ(BuscaRegraIPI(2, 10, 6, kEntrada).first().toInt(), 2);
    EXPECT_EQ(BuscaRegraIPI(2, 12, 5, kEntrada).first().toInt(), 3);
    EXPECT_EQ(BuscaRegraIPI(1, 10, 5, kEntrada), TRetornaRegra{0});
}

struct NivelPis {
    int nivel;
    QVariant classificacao, enquadramento, entidade;
};
// Read against classification 10, enquadramento 1 and entity 5. The last two rows carry a foreign
// enquadramento 3 and entity 9 to show that these keys are not compared at those levels.
const NivelPis kNiveisPis[] = {
    {1, 10, 1, 5},
    {2, 10, 1, nulo()},
    {3, 10, nulo(), 5},
    {4, 10, 3, 9},
    {5, 0, 3, 9},
};

class NiveisPis : public Regras, public ::testing::WithParamInterface<int> {};

// Works like the ICMS level test, with better levels getting higher ids. With `melhor` 4, the
// level 5 rule gets 101 and the level 4 rule 102, which must win.
TEST_P(NiveisPis, ORegraDoMelhorNivelPresenteVence)
{
    const int melhor = GetParam();
    int id = 100;
    std::optional<int> esperado;
    for (int i = 4; i >= 0; --i) {
        const NivelPis& n = kNiveisPis[i];
        if (n.nivel < melhor) continue;
        pis(++id, n.classificacao, n.enquadramento, n.entidade);
        if (n.nivel == melhor) esperado = id;
    }
    EXPECT_EQ(BuscaRegraPISCOFINS(2, 10, 1, 5, kEntrada).first().toInt(), *esperado);
}
INSTANTIATE_TEST_SUITE_P(Niveis, NiveisPis, ::testing::Range(1, 6));

// Entity 0 means that the supplier has none, and a null entity in the rule then counts as equal to
// it. The enquadramento 0 of the invoice likewise matches the stored 0.
TEST_F(Regras, PisCofinsSemEntidadeDoFornecedorAceitaRegraSemEntidadeNoNivelUm)
{
    pis(1, 10, 0, nulo());   // levels 1 and 2 with entity 0
    pis(2, 10, 3, 9);        // level 4
    EXPECT_EQ(BuscaRegraPISCOFINS(2, 10, 0, 0, kEntrada).first().toInt(), 1);
    // A supplier with an entity takes the same rule at level 2 (rule without entity).
    EXPECT_EQ(BuscaRegraPISCOFINS(2, 10, 0, 5, kEntrada).first().toInt(), 1);
}

// The stored values differ from one another where columns could be confused, such as 12, 33.33 and
// 17 for the rates, so an index that drifts from the SELECT order shows up.
TEST_F(Regras, RespostaTrazAsColunasNaOrdemENulosFicamNulos)
{
    conn().execute("INSERT INTO korva_fis.parametro_imp_ent_icms (id_parametro_imp_ent_icms, sequencial_categoria_entrada,"
                   " uf_origem, uf_destino, codigo_natureza_operacao, codigo_situacao_tributaria, aliquota,"
                   " aliquota_reducao, formato_icms_st_retido, aliquota_icms_interno, credita_icms)"
                   " VALUES (9, 2, 'GO', 'MS', 2101, '020', 12, 33.33, 2, 17, 1)");
    const TRetornaRegra r = BuscaRegraICMS(2, "GO", "MS", 0, 0, 0, kEntrada);
    // Stops the test before any indexing, since a "not found" answer has a single element.
    ASSERT_EQ(r.size(), RegraICMS::Colunas);
    EXPECT_EQ(r[RegraICMS::id_parametro_imp_ent_icms].toInt(), 9);
    EXPECT_EQ(r[RegraICMS::uf_origem].toString(), "GO");
    EXPECT_EQ(r[RegraICMS::codigo_natureza_operacao].toInt(), 2101);
    EXPECT_EQ(r[RegraICMS::codigo_situacao_tributaria].toString(), "020");
    EXPECT_DOUBLE_EQ(r[RegraICMS::aliquota].toDouble(), 12);
    EXPECT_DOUBLE_EQ(r[RegraICMS::aliquota_reducao].toDouble(), 33.33);
    EXPECT_EQ(r[RegraICMS::credita_icms].toInt(), 1);
    EXPECT_EQ(r[RegraICMS::formato_icms_st_retido].toInt(), 2);
    EXPECT_DOUBLE_EQ(r[RegraICMS::aliquota_icms_interno].toDouble(), 17);
    // Columns left out of the INSERT must come back null, so that a caller can tell "not set" from
    // a rate of zero.
    EXPECT_TRUE(r[RegraICMS::perc_st_mva].isNull());
    EXPECT_TRUE(r[RegraICMS::data_inicial].isNull());

    ipi(5, nulo(), nulo());
    const TRetornaRegra i = BuscaRegraIPI(2, 10, 5, kEntrada);
    ASSERT_EQ(i.size(), RegraIPI::Colunas);
    EXPECT_EQ(i[RegraIPI::codigo_situacao_tributaria].toString(), "000");
    EXPECT_DOUBLE_EQ(i[RegraIPI::aliquota].toDouble(), 5);

    pis(6, 10, nulo(), nulo());
    const TRetornaRegra p = BuscaRegraPISCOFINS(2, 10, 1, 5, kEntrada);
    ASSERT_EQ(p.size(), RegraPISCOFINS::Colunas);
    EXPECT_EQ(p[RegraPISCOFINS::codigo_situacao_tributaria].toString(), "50");
    EXPECT_DOUBLE_EQ(p[RegraPISCOFINS::aliquota_pis].toDouble(), 1.65);
    EXPECT_DOUBLE_EQ(p[RegraPISCOFINS::aliquota_cofins].toDouble(), 7.6);
}

// With the tables gone, the queries themselves fail. Answering {0} here would make a database
// failure look like an invoice that has no tax rule.
TEST_F(Regras, ErroDoBancoNaBuscaEhLevantadoENaoViraRegraNaoEncontrada)
{
    conn().execute("DROP TABLE korva_fis.parametro_imp_ent_icms");
    conn().execute("DROP TABLE korva_fis.parametro_imp_ent_ipi");
    conn().execute("DROP TABLE korva_fis.parametro_imp_ent_piscofins");
    EXPECT_THROW(BuscaRegraICMS(2, "MS", "MS", 2, 1, 10, kEntrada), platform::db::Error);
    EXPECT_THROW(BuscaRegraIPI(2, 10, 5, kEntrada), platform::db::Error);
    EXPECT_THROW(BuscaRegraPISCOFINS(2, 10, 1, 5, kEntrada), platform::db::Error);
}

// ---------------------------------------------------------------- activation

struct Ativacao {
    // One case of the switch: the start date stored in the configuration, the document's date, and
    // whether automatic taxation applies to that document.
    const char* caso;
    QVariant inicio;
    QDateTime documento;
    bool aplica;
};
// A start at 18:00 still covers a document of 10:30 on the same day, because only the days are
// compared. A document without a date is never covered, even when the start is long past.
const Ativacao kAtivacoes[] = {
    {"sem data de inicio", nulo(), kEntrada, false},
    {"no dia do inicio, antes da hora do inicio", QDateTime(QDate(2025, 3, 15), QTime(18, 0)), kEntrada, true},
    {"no dia do inicio a meia-noite", QDateTime(QDate(2025, 3, 15), QTime(0, 0)), QDateTime(QDate(2025, 3, 15), QTime(0, 0)), true},
    {"no dia anterior ao inicio", QDateTime(QDate(2025, 3, 16), QTime(0, 0)), kEntrada, false},
    {"depois do inicio", QDateTime(QDate(2024, 1, 1), QTime(0, 0)), kEntrada, true},
    {"documento sem data", QDateTime(QDate(2024, 1, 1), QTime(0, 0)), kVazia, false},
};

class Ativacoes : public BizDbTest, public ::testing::WithParamInterface<Ativacao> {};

// Being active depends only on a start date being stored, while being applicable also depends on
// the document: with a start on the 16th the switch is on, yet a document of the 15th is left out.
TEST_P(Ativacoes, AplicaPorDiasInteirosAPartirDoInicio)
{
    const Ativacao& a = GetParam();
    SCOPED_TRACE(a.caso);
    conn().execute("UPDATE korva.config_korva SET inicio_imposto_entrada_auto = :1", {a.inicio});
    EXPECT_EQ(ImpostoEntradaAutomaticoAtivo(), a.inicio.isValid());
    EXPECT_EQ(InicioImpostoEntradaAutomatico().isNull(), !a.inicio.isValid());
    EXPECT_EQ(ImpostoEntradaAutomaticoAplicavel(a.documento), a.aplica);
}
INSTANTIATE_TEST_SUITE_P(Casos, Ativacoes, ::testing::ValuesIn(kAtivacoes));

// Having no configuration row is a different case from a row with a null start date. It must also
// read as switched off, without raising an error.
TEST_F(BizDbTest, ImpostoAutomaticoComConfiguracaoVaziaEstaDesligado)
{
    conn().execute("DELETE FROM korva.config_korva");
    EXPECT_FALSE(ImpostoEntradaAutomaticoAtivo());
    EXPECT_FALSE(InicioImpostoEntradaAutomatico().isValid());
    EXPECT_FALSE(ImpostoEntradaAutomaticoAplicavel(kEntrada));
}

// Uses BizDbTest directly because the setup of Regras would delete the demo rules checked here.
// Looking them up with the current date also requires them to be valid on the day the test runs.
TEST_F(BizDbTest, RegrasDeDemonstracaoAtendemAsEmpresas)
{
    // Packaging bought by company 1 (MS) from Embalagens Pantanal (entity 5, Simples).
    const QDateTime hoje = QDateTime::currentDateTime();
    // This call and the next differ only in the enquadramento, 2 against 0, and that key alone
    // moves the answer from situation 090 to 000.
    EXPECT_EQ(BuscaRegraICMS(2, "MS", "MS", 0, 2, 2, hoje)[RegraICMS::codigo_situacao_tributaria].toString(), "090");
    EXPECT_EQ(BuscaRegraICMS(2, "MS", "MS", 0, 0, 2, hoje)[RegraICMS::codigo_situacao_tributaria].toString(), "000");
    EXPECT_EQ(BuscaRegraIPI(2, 2, 5, hoje)[RegraIPI::codigo_situacao_tributaria].toString(), "000");
    EXPECT_EQ(BuscaRegraIPI(2, 3, 6, hoje)[RegraIPI::codigo_situacao_tributaria].toString(), "003");
    EXPECT_EQ(BuscaRegraPISCOFINS(2, 2, 1, 5, hoje)[RegraPISCOFINS::codigo_situacao_tributaria].toString(), "50");
    // Salt from Goiás with its rate difference; cattle in MS deferred; company 2 in MT.
    EXPECT_DOUBLE_EQ(BuscaRegraICMS(2, "GO", "MS", 0, 0, 3, hoje)[RegraICMS::aliquota_diferencial].toDouble(), 5);
    EXPECT_EQ(BuscaRegraICMS(1, "MS", "MS", 0, 0, 1, hoje)[RegraICMS::codigo_situacao_tributaria].toString(), "051");
    EXPECT_TRUE(RegraEncontrada(BuscaRegraICMS(2, "MS", "MT", 0, 0, 2, hoje)));
}

} // namespace
