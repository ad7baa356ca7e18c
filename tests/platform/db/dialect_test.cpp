// Oracle statements run on the embedded database, with the results Oracle gives.
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/DialectTokens.h"
#include "platform/db/OracleDate.h"
#include "tests/support/TestSupport.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace platform::db;

namespace {

// Rows as text: columns joined by '|', rows by ';', NULL as <null>, dates ISO.
QString render(Statement& st)
{
    // Goes from the statement's present position to its end, so a row already taken with next is
    // missing from the text. No rows give an empty text.
    QStringList rows;
    while (st.next()) {
        QStringList cols;
        for (int i = 0; i < st.columnCount(); ++i) {
            const QVariant v = st.value(i);
            // Null is tested first, because a null value turned to text would look like an empty
            // one. A double is written with 15 significant digits, which hides the binary tail:
            // 0.1 + 0.2 gives 0.3.
            if (isNull(v)) cols << QStringLiteral("<null>");
            else if (v.typeId() == QMetaType::QDateTime) cols << v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            else if (v.typeId() == QMetaType::Double) cols << QString::number(v.toDouble(), 'g', 15);
            else cols << v.toString();
        }
        rows << cols.join(u'|');
    }
    return rows.join(u';');
}

// A keyword matches a word in any case and nothing else: ASCII compared in place, other
// characters by Qt's case folding (the long s and the Kelvin sign fold to ASCII letters).
TEST(DialectToken, PalavraEmQualquerCaixa)
{
    using platform::db::dialect::Token;
    struct Caso {
        Token::Kind kind;
        QString texto;
        const char* palavra;
        bool igual;
    };
    // "@" and "`" differ only in the bit that separates upper from lower case letters, so a
    // comparison that just ignored that bit would wrongly take them as equal. The last two rows
    // have the right spelling but the wrong kind of token.
    const Caso casos[] = {
        {Token::Word, QStringLiteral("select"), "SELECT", true},
        {Token::Word, QStringLiteral("SeLeCt"), "SELECT", true},
        {Token::Word, QStringLiteral("SELEC"), "SELECT", false},
        {Token::Word, QStringLiteral("SELECTS"), "SELECT", false},
        {Token::Word, QStringLiteral("nvl2"), "NVL2", true},
        {Token::Word, QStringLiteral("row_number"), "ROW_NUMBER", true},
        {Token::Word, QStringLiteral("row-number"), "ROW_NUMBER", false},
        {Token::Word, QStringLiteral("@"), "`", false},
        {Token::Word, QString(), "", true},
        {Token::Word, QString(), "X", false},
        {Token::Word, QString::fromUtf8("\u017Felect"), "SELECT", true},
        {Token::Word, QString::fromUtf8("\u212Aey"), "KEY", true},
        {Token::Word, QString::fromUtf8("sel\u00E9ct"), "SELECT", false},
        {Token::Quoted, QStringLiteral("SELECT"), "SELECT", false},
        {Token::String, QStringLiteral("select"), "SELECT", false},
    };
    for (const Caso& c : casos) {
        Token t;
        t.kind = c.kind;
        t.text = c.texto;
        // Checked against the value written in the table first and then, for words only, against
        // Qt's own comparison. The other kinds are refused whatever their text, so Qt's answer
        // would not apply to them.
        EXPECT_EQ(t.isWord(c.palavra), c.igual) << c.texto.toStdString() << " / " << c.palavra;
        if (c.kind == Token::Word)
            EXPECT_EQ(t.isWord(c.palavra), t.text.compare(QLatin1String(c.palavra), Qt::CaseInsensitive) == 0) << c.texto.toStdString();
    }
}

// A query's program marks survive the translation: the block comments of the Oracle text
// that hold a program's number come right after the first word of the text the engine runs
// (the tokens read them as blanks); other comments (placeholders, a comment holding "/*",
// which the server would read as nested), other statements, and texts without comments are
// as translated.
TEST(DialectToken, MarcasDoProgramaChegamAoTextoQueOBancoExecuta)
{
    using platform::db::dialect::withProgramMarks;
    // The translated text is given by hand, so only the placing of the marks is tested here and
    // not the translation.
    struct Caso {
        const char* oracle;
        const char* traduzido;
        const char* esperado;
    };
    const Caso casos[] = {
        {"SELECT /*9038*/ V.ID FROM X V", "SELECT V.ID FROM \"x\" V", "SELECT /*9038*/ V.ID FROM \"x\" V"},
        {"/*9038*/ select 1 from dual", "select 1", "select /*9038*/ 1"},
        {"WITH /*7*/ A AS (SELECT 1 FROM DUAL) SELECT /*8*/ * FROM A", "WITH A AS (SELECT 1) SELECT * FROM A",
         "WITH /*7*/ /*8*/ A AS (SELECT 1) SELECT * FROM A"},
        {"SELECT '/*não*/' FROM DUAL -- fim", "SELECT '/*não*/'", "SELECT '/*não*/'"},
        {"UPDATE /*9038*/ T SET A = 1", "UPDATE \"t\" SET A = 1", "UPDATE \"t\" SET A = 1"},
        {"SELECT /*PRG #1754*/ A FROM T WHERE 1 = 1 /*FILTRO*/", "SELECT A FROM \"t\" WHERE 1 = 1",
         "SELECT /*PRG #1754*/ A FROM \"t\" WHERE 1 = 1"},
        {"SELECT A FROM T /*CHAVE(I)*/ WHERE 1 = 1 /*CHAVE(F)*/", "SELECT A FROM \"t\" WHERE 1 = 1",
         "SELECT A FROM \"t\" WHERE 1 = 1"},
        {"SELECT /* a /* b */ 1 X FROM DUAL", "SELECT 1 X", "SELECT 1 X"},
        {"SELECT 1 FROM DUAL", "SELECT 1", "SELECT 1"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(withProgramMarks(QString::fromUtf8(c.oracle), QString::fromUtf8(c.traduzido)).toStdString(),
                  std::string(c.esperado)) << c.oracle;
}

// The translator's own case mapping gives Qt's answer for every text, the ASCII ones it maps
// itself and the others it hands to Qt; a punctuation token matches its exact spelling only.
TEST(DialectToken, CaixaEPontuacaoComoAsDoQt)
{
    using platform::db::dialect::Token;
    // "@[`{" are the characters just outside A-Z and a-z, where a range test that is off by one
    // would show. The sharp s becomes SS in upper case, 6 characters growing to 7, so the result
    // cannot be assumed to have the length of the source.
    const QString textos[] = {
        QString(), QStringLiteral("a"), QStringLiteral("Z"), QStringLiteral("nota_entrada"), QStringLiteral("KORVA_MAT"),
        QStringLiteral("Item#1$x"), QStringLiteral("@[`{"), QString::fromUtf8("ação"), QString::fromUtf8("straße"),
        QString::fromUtf8("Key"), QString::fromUtf8("Iİiı"),
    };
    for (const QString& t : textos) {
        // The expected value is computed by Qt and not written out, so any further text can be
        // added to the list without working out its mapping.
        EXPECT_EQ(platform::db::dialect::upperCase(t), t.toUpper()) << t.toStdString();
        EXPECT_EQ(platform::db::dialect::lowerCase(t), t.toLower()) << t.toStdString();
    }
    struct Caso {
        QString texto;
        const char* pontuacao;
        bool igual;
    };
    const Caso casos[] = {
        {QStringLiteral("("), "(", true},      {QStringLiteral("("), ")", false},   {QStringLiteral("||"), "||", true},
        {QStringLiteral("||"), "|", false},    {QStringLiteral("|"), "||", false},  {QString(), "", true},
        {QString::fromUtf8("\u00A7"), "\xA7", true}, {QString::fromUtf8("\u00A7"), "\u00A7", false},
    };
    for (const Caso& c : casos) {
        const Token t{Token::Punct, c.texto};
        EXPECT_EQ(t.isPunct(c.pontuacao), c.igual) << c.texto.toStdString() << " / " << c.pontuacao;
        EXPECT_EQ(t.isPunct(c.pontuacao), t.text == QLatin1String(c.pontuacao)) << c.texto.toStdString();
        // The same text under the kind Word is no punctuation, not even where both are empty. The
        // extra parentheses keep the comma inside the braces from splitting the macro's arguments.
        EXPECT_FALSE((Token{Token::Word, c.texto}.isPunct(c.pontuacao)));
    }
}

// The kind and size of a declared type, asked again in any order (with or without the size
// wanted, spelled in another case or with blanks around it), are those of its first reading.
TEST(DialectTipoDeclarado, MesmoTipoMesmaRespostaAQualquerPergunta)
{
    using platform::db::dialect::kindOfDeclaredType;
    struct Caso {
        const char* tipo;
        FieldKind kind;
        int size;
    };
    // Precision and scale decide the kind of a NUMBER: with decimals it is Decimal, with a scale
    // of 0 or only a precision it is Integer, and bare it is Float. The size counts characters of
    // text types only, so NUMBER(10) reports 0, and so does a VARCHAR2 without a length.
    const Caso casos[] = {
        {"NUMBER(10,2)", FieldKind::Decimal, 0},   {"number(10)", FieldKind::Integer, 0},
        {"NUMBER", FieldKind::Float, 0},           {"NUMBER(*,0)", FieldKind::Integer, 0},
        {"VARCHAR2(40 CHAR)", FieldKind::Text, 40}, {"varchar2(40)", FieldKind::Text, 40},
        {"  char(3) ", FieldKind::Text, 3},        {"VARCHAR2", FieldKind::Text, 0},
        {"DATE", FieldKind::DateTime, 0},          {"TIMESTAMP(6)", FieldKind::DateTime, 0},
        {"CLOB", FieldKind::Clob, 0},              {"LONG RAW", FieldKind::Blob, 0},
        {"INTEGER", FieldKind::Integer, 0},        {"BINARY_DOUBLE", FieldKind::Float, 0},
        {"", FieldKind::Unknown, 0},               {"XMLTYPE", FieldKind::Unknown, 0},
    };
    for (const Caso& c : casos) {
        const QString tipo = QString::fromLatin1(c.tipo);
        SCOPED_TRACE(c.tipo);
        // First without the size: a later question for the size still gets it.
        EXPECT_EQ(kindOfDeclaredType(tipo), c.kind);
        // Asked twice, so that an answer remembered from the first time is checked as well. size
        // starts at -1 each time, and a call that forgot to set it would show -1 where 40 is due.
        for (int vez = 0; vez < 2; ++vez) {
            int size = -1;
            EXPECT_EQ(kindOfDeclaredType(tipo, &size), c.kind);
            EXPECT_EQ(size, c.size);
        }
    }
}

// Opens a connection directly, without the Database and Query classes. gtest builds a new fixture
// for each test, so one test may change or delete rows without disturbing the next.
class Dialect : public ::testing::Test {
protected:
    // Declared before conn, so it is destroyed after it: the connection closes the file before its
    // directory goes.
    korva::test::TempDir dir;
    std::unique_ptr<Connection> conn;

    void SetUp() override
    {
        conn = Connection::open(dir.file(QStringLiteral("dialect.db")));
        // Done before the first statement that puts one of these names in front of a table.
        conn->registerSchemas({QStringLiteral("KORVA"), QStringLiteral("KORVA_MAT"), QStringLiteral("KORVA_FIN"), QStringLiteral("KORVA_FIS")});
        conn->execute(QStringLiteral(
            "CREATE TABLE korva_mat.item_teste (id NUMBER(10) PRIMARY KEY, nome VARCHAR2(40 CHAR), "
            "valor NUMBER(15,2), data DATE, obs CLOB, foto BLOB, taxa NUMBER)"));
        // The rows are chosen so that each order has its own result: by valor the ids come 3, 4, 1
        // with a null at 2, and by data 1, 4, 2 with a null at 3. abacate and Abacaxi differ in
        // the case of their first letter, for LIKE and sorting. Many expected texts below are
        // worked out from these four rows.
        const char* rows[] = {
            "INSERT INTO korva_mat.item_teste VALUES (1, 'abacate', 10.5, TO_DATE('10/01/2024 08:30:00','DD/MM/YYYY HH24:MI:SS'), NULL, NULL, 1.5)",
            "INSERT INTO korva_mat.item_teste VALUES (2, 'Abacaxi', NULL, TO_DATE('15/03/2024','DD/MM/YYYY'), NULL, NULL, NULL)",
            "INSERT INTO korva_mat.item_teste VALUES (3, 'banana', 3, NULL, NULL, NULL, NULL)",
            "INSERT INTO korva_mat.item_teste VALUES (4, 'ameixa', 7.25, TO_DATE('01/02/2024','DD/MM/YYYY'), NULL, NULL, NULL)",
        };
        for (const char* r : rows) conn->execute(QString::fromUtf8(r));
    }

    // Values are bound by position, values[0] to the parameter with index 0. Errors in preparing
    // or running the text go through to the caller, which the tests of refused statements rely on.
    QString run(const QString& sql, const std::vector<QVariant>& values = {})
    {
        auto st = conn->prepare(sql);
        for (size_t i = 0; i < values.size(); ++i) st->bind(int(i), values[i]);
        st->execute();
        return render(*st);
    }
};

// Both members are UTF-8 texts, so they have to go through fromUtf8 and not fromLatin1. The friend
// PrintTo makes gtest show the statement of a failing case.
struct Case {
    const char* sql;
    const char* expected;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.sql; }
};

class DialectTable : public Dialect, public ::testing::WithParamInterface<Case> {};

TEST_P(DialectTable, GivesOracleResult)
{
    const Case& c = GetParam();
    // Compared as std::string, so that a failure prints both sides as readable text.
    EXPECT_EQ(run(QString::fromUtf8(c.sql)).toStdString(), std::string(c.expected)) << c.sql;
}

// 2.675 has no exact binary form and lies slightly below, so rounding the binary value would give
// 2.67; rounding the decimal one gives 2.68. MONTHS_BETWEEN counts two month ends as whole months,
// 31/03 and 29/02 giving 1, and otherwise adds days over 31: 15/03 against 01/02 is 1 + 14/31 =
// 1.451613. TO_CHAR(12345, '999') fills its width of three digits and a sign with ####. The window
// sums divide by 10.5 + 3 + 7.25 = 20.75, so row 1 is 1050 / 20.75 = 50.6.
const Case kCases[] = {
    // DUAL, names of the business schemas in any case
    {"SELECT 1 FROM DUAL", "1"},
    {"SELECT * FROM DUAL", "X"},
    {"SELECT COUNT(*) FROM KORVA_MAT.ITEM_TESTE", "4"},
    {"select count(*) from Korva_Mat.Item_Teste t where t.id > 2", "2"},
    {"SELECT korva_mat.item_teste.nome FROM korva_mat.item_teste WHERE id = 3", "banana"},
    {"SELECT \"NOME\" FROM \"KORVA_MAT\".\"ITEM_TESTE\" WHERE id = 3", "banana"},
    // empty text is NULL, literal and concatenation
    {"SELECT CASE WHEN '' IS NULL THEN 'nulo' ELSE 'texto' END FROM DUAL", "nulo"},
    {"SELECT 'a' || NULL || 'b' FROM DUAL", "ab"},
    {"SELECT NULL || NULL FROM DUAL", "<null>"},
    {"SELECT '(' || id || ') ' || nome FROM korva_mat.item_teste WHERE id = 1", "(1) abacate"},
    {"SELECT 'v=' || valor FROM korva_mat.item_teste WHERE id = 1", "v=10,5"},
    {"SELECT UPPER(nome) || '-' || LOWER('X') FROM korva_mat.item_teste WHERE id = 3", "BANANA-x"},
    {"SELECT (SELECT COUNT(*) FROM korva_mat.item_teste) || ' itens' FROM DUAL", "4 itens"},
    {"SELECT id FROM korva_mat.item_teste WHERE nome = 'ban' || 'ana' AND (id) || 'x' = '3x'", "3"},
    // LIKE is case-sensitive
    {"SELECT id FROM korva_mat.item_teste WHERE nome LIKE 'a%' ORDER BY id", "1;4"},
    {"SELECT id FROM korva_mat.item_teste WHERE nome LIKE 'A%'", "2"},
    // ascending puts NULLs last, descending first
    {"SELECT id FROM korva_mat.item_teste ORDER BY valor", "3;4;1;2"},
    {"SELECT id FROM korva_mat.item_teste ORDER BY valor ASC, id", "3;4;1;2"},
    {"SELECT id FROM korva_mat.item_teste ORDER BY valor DESC", "2;1;4;3"},
    {"SELECT id FROM korva_mat.item_teste ORDER BY data NULLS FIRST, id", "3;1;4;2"},
    // ROWNUM and FETCH FIRST
    {"SELECT id FROM korva_mat.item_teste WHERE ROWNUM = 1", "1"},
    {"SELECT id FROM korva_mat.item_teste WHERE id > 1 AND ROWNUM <= 2", "2;3"},
    {"SELECT id FROM korva_mat.item_teste WHERE ROWNUM < 3 AND id > 0", "1;2"},
    {"SELECT id FROM korva_mat.item_teste WHERE ROWNUM <= 2 ORDER BY id DESC", "2;1"},
    {"SELECT id FROM (SELECT id FROM korva_mat.item_teste ORDER BY id DESC) WHERE ROWNUM <= 1", "4"},
    {"SELECT id FROM korva_mat.item_teste ORDER BY id FETCH FIRST 2 ROWS ONLY", "1;2"},
    {"SELECT id FROM korva_mat.item_teste ORDER BY id OFFSET 1 ROWS FETCH NEXT 2 ROWS ONLY", "2;3"},
    // NVL, NVL2, DECODE (null matches null)
    {"SELECT NVL(valor, 0) FROM korva_mat.item_teste WHERE id = 2", "0"},
    {"SELECT NVL2(valor, 'com', 'sem') FROM korva_mat.item_teste ORDER BY id", "com;sem;com;com"},
    {"SELECT DECODE(valor, NULL, 'nulo', 3, 'três', 'outro') FROM korva_mat.item_teste ORDER BY id", "outro;nulo;três;outro"},
    {"SELECT DECODE(2, 1, 'um') FROM DUAL", "<null>"},
    {"SELECT DECODE(:1, 0, 'zero', 'outro') FROM DUAL", "outro"},
    // numbers: TRUNC, ROUND half away from zero on the decimal value
    {"SELECT TRUNC(15.79, 1), TRUNC(-2.5), TRUNC(1234.5, -2) FROM DUAL", "15.7|-2|1200"},
    {"SELECT ROUND(2.675, 2), ROUND(-2.5), ROUND(0.125, 2), ROUND(1.005, 2) FROM DUAL", "2.68|-3|0.13|1.01"},
    {"SELECT 10 / 4, 7 / 2 * 2, 1 + 3 / 2 FROM DUAL", "2.5|7|2.5"},
    {"SELECT MOD(7, 3), MOD(-7, 3), MOD(5, 0) FROM DUAL", "1|-1|5"},
    // TO_CHAR of numbers with the session's decimal comma
    {"SELECT TO_CHAR(1234.5, 'FM999G990D00') FROM DUAL", "1.234,50"},
    {"SELECT TO_CHAR(7, '09'), TO_CHAR(7, 'FM09'), TO_CHAR(-1234.567, '9G999D99') FROM DUAL", " 07|07|-1.234,57"},
    {"SELECT TO_CHAR(0.5), TO_CHAR(12), TO_CHAR(1.5, 'FM990D99'), TO_CHAR(12345, '999') FROM DUAL", ",5|12|1,5|####"},
    {"SELECT TO_CHAR(1234.5, '9,999.00') FROM DUAL", " 1,234.50"},
    {"SELECT TO_CHAR(1234567.891, 'FM999G999G990D90'), TO_CHAR(0.5, 'FM999G999G990D90'), TO_CHAR(-12, 'FM999G999G990D90') FROM DUAL",
     "1.234.567,89|0,50|-12,00"},
    {"SELECT TO_CHAR(1234.5, 'L999G999D00'), TO_CHAR(-3, 'FML990D00'), TO_CHAR(1234567, 'L999G999D00') FROM DUAL",
     "   R$1.234,50|-R$3,00|#############"},
    {"SELECT TO_NUMBER('12,5') + 1, TO_NUMBER('1.234,5', '9G999D9') FROM DUAL", "13.5|1234.5"},
    // dates: storage, arithmetic in days, truncation, masks
    {"SELECT TO_CHAR(data, 'DD/MM/YYYY HH24:MI:SS') FROM korva_mat.item_teste WHERE id = 1", "10/01/2024 08:30:00"},
    {"SELECT TO_DATE('10/01/2024','DD/MM/YYYY') - TO_DATE('08/01/2024 12:00','DD/MM/YYYY HH24:MI') FROM DUAL", "1.5"},
    {"SELECT data + 1 FROM korva_mat.item_teste WHERE id = 2", "2024-03-16 00:00:00"},
    {"SELECT data - 1/24 FROM korva_mat.item_teste WHERE id = 1", "2024-01-10 07:30:00"},
    {"SELECT id FROM korva_mat.item_teste WHERE data > TO_DATE('31/01/2024','DD/MM/YYYY') ORDER BY data", "4;2"},
    {"SELECT TRUNC(data), TRUNC(data, 'MM'), TRUNC(data, 'YYYY') FROM korva_mat.item_teste WHERE id = 1",
     "2024-01-10 00:00:00|2024-01-01 00:00:00|2024-01-01 00:00:00"},
    {"SELECT ROUND(TO_DATE('15/03/2024 13:45','DD/MM/YYYY HH24:MI')), ROUND(TO_DATE('15/03/2024','DD/MM/YYYY'), 'MM') FROM DUAL",
     "2024-03-16 00:00:00|2024-03-01 00:00:00"},
    {"SELECT ADD_MONTHS(TO_DATE('31/01/2024','DD/MM/YYYY'), 1), ADD_MONTHS(TO_DATE('29/02/2024','DD/MM/YYYY'), 12) FROM DUAL",
     "2024-02-29 00:00:00|2025-02-28 00:00:00"},
    {"SELECT ADD_MONTHS(TO_DATE('15/01/2024','DD/MM/YYYY'), -2) FROM DUAL", "2023-11-15 00:00:00"},
    {"SELECT LAST_DAY(TO_DATE('10/02/2023 10:00','DD/MM/YYYY HH24:MI')) FROM DUAL", "2023-02-28 10:00:00"},
    {"SELECT MONTHS_BETWEEN(TO_DATE('31/03/2024','DD/MM/YYYY'), TO_DATE('29/02/2024','DD/MM/YYYY')) FROM DUAL", "1"},
    {"SELECT ROUND(MONTHS_BETWEEN(TO_DATE('15/03/2024','DD/MM/YYYY'), TO_DATE('01/02/2024','DD/MM/YYYY')), 6) FROM DUAL",
     "1.451613"},
    {"SELECT TO_CHAR(TO_DATE('05/03/2024','DD/MM/YYYY'), 'DD \"de\" FMMONTH \"de\" YYYY') FROM DUAL", "05 de MARÇO de 2024"},
    {"SELECT TO_CHAR(TO_DATE('05/03/2024 14:07','DD/MM/YYYY HH24:MI'), 'YYYYMMDD HH:MI AM Mon') FROM DUAL", "20240305 02:07 PM Mar"},
    {"SELECT id FROM korva_mat.item_teste WHERE data >= DATE '2024-02-01' ORDER BY id", "2;4"},
    // a DATE printed without a mask or joined to a text takes the session's date format;
    // TO_CHAR of a DATE reads its mask as a date mask ('D' is the weekday, Sunday 1)
    {"SELECT 'Entrada: ' || data, TO_CHAR(data) FROM korva_mat.item_teste WHERE id = 2", "Entrada: 15/03/2024|15/03/2024"},
    {"SELECT nome || ' ' || TO_DATE('05/06/2024','DD/MM/YYYY') || ' ' || id FROM korva_mat.item_teste WHERE id = 3", "banana 05/06/2024 3"},
    {"SELECT TO_CHAR(data, 'D'), TO_CHAR(data + 2, 'D') FROM korva_mat.item_teste WHERE id = 2", "6|1"},
    {"SELECT 'x' || data FROM korva_mat.item_teste WHERE id = 3", "x"},
    {"SELECT EXTRACT(YEAR FROM data), EXTRACT(MONTH FROM data) FROM korva_mat.item_teste WHERE id = 4", "2024|2"},
    // text functions
    {"SELECT INSTR('banana', 'an'), INSTR('banana', 'an', 1, 2), INSTR('banana', 'an', -1), INSTR('banana', 'x') FROM DUAL", "2|4|4|0"},
    {"SELECT SUBSTR('abcdef', -3), SUBSTR('abcdef', 0, 2), SUBSTR('abcdef', 2, 3), SUBSTR('abc', 5) FROM DUAL", "def|ab|bcd|<null>"},
    {"SELECT LPAD('7', 3, '0'), LPAD('abcdef', 3), RPAD('ab', 5, '*'), LPAD(5, 4, 'xy') FROM DUAL", "007|abc|ab***|xyx5"},
    {"SELECT TRANSLATE('12.345.678/0001-90', '0123456789./-', '0123456789') FROM DUAL", "12345678000190"},
    {"SELECT LTRIM('xxabcxx', 'x'), RTRIM('abc   '), RTRIM('12300', '0'), LTRIM('   ') FROM DUAL", "abcxx|abc|123|<null>"},
    {"SELECT GREATEST(3, 7, 5), LEAST('b', 'a', 'c'), GREATEST(1, NULL) FROM DUAL", "7|a|<null>"},
    {"SELECT UPPER('ação'), LOWER('ÉDEN'), INITCAP('joão da silva') FROM DUAL", "AÇÃO|éden|João Da Silva"},
    {"SELECT REPLACE('a-b-c', '-'), REPLACE('a-b', '-', '+') FROM DUAL", "abc|a+b"},
    // other Oracle forms
    {"SELECT id FROM korva_mat.item_teste MINUS SELECT id FROM korva_mat.item_teste WHERE id > 1", "1"},
    {"SELECT ROWID FROM korva_mat.item_teste WHERE id = 3", "3"},
    {"SELECT id FROM korva_mat.item_teste WHERE id = 1 FOR UPDATE NOWAIT", "1"},
    {"SELECT /*PRG #4760*/ * FROM ( SELECT id, nome FROM korva_mat.item_teste WHERE id < 3 /* Clausula WHERE */ ) X "
     "/* Clausula ORDER BY */ ORDER BY id DESC",
     "2|Abacaxi;1|abacate"},
    {"SELECT 'literal com :: e ; dentro' FROM DUAL", "literal com :: e ; dentro"},
    // window functions inside arithmetic, concatenation, rounding and comparisons
    {"SELECT id, ROUND(valor * 100 / SUM(valor) OVER (), 2) FROM korva_mat.item_teste WHERE valor IS NOT NULL ORDER BY id",
     "1|50.6;3|14.46;4|34.94"},
    {"SELECT id, TRUNC(valor / SUM(valor) OVER () * 100) + 1 FROM korva_mat.item_teste WHERE valor > 5 ORDER BY id", "1|60;4|41"},
    {"SELECT nome || '/' || COUNT(*) OVER () || '/' || ROW_NUMBER() OVER (ORDER BY id) FROM korva_mat.item_teste WHERE id < 3 ORDER BY id",
     "abacate/2/1;Abacaxi/2/2"},
    {"SELECT id, valor - AVG(valor) OVER (PARTITION BY CASE WHEN id < 4 THEN 1 ELSE 2 END) FROM korva_mat.item_teste "
     "WHERE valor IS NOT NULL ORDER BY id",
     "1|3.75;3|-3.75;4|0"},
    {"SELECT id, CASE WHEN valor * 2 > SUM(valor) OVER () / 2 THEN 'maior' ELSE 'menor' END FROM korva_mat.item_teste "
     "WHERE valor IS NOT NULL ORDER BY id",
     "1|maior;3|menor;4|maior"},
    {"SELECT id, 10 * ROW_NUMBER() OVER (ORDER BY valor DESC) FROM korva_mat.item_teste ORDER BY id", "1|20;2|10;3|40;4|30"},
    {"SELECT SUM(valor) / SUM(SUM(valor)) OVER () FROM korva_mat.item_teste WHERE id = 1 GROUP BY id", "1"},
};

// Without a name function gtest numbers the cases, so a row added in the middle shifts the numbers
// of those after it.
INSTANTIATE_TEST_SUITE_P(Oracle, DialectTable, ::testing::ValuesIn(kCases));

// Code looks columns up by name, so the spelling must not depend on how the query was typed.
// Unquoted names and aliases come back in upper case, with or without AS, and only the quoted
// "Valor" keeps its letters.
TEST_F(Dialect, ColumnNamesComeBackUpperCaseUnlessQuoted)
{
    auto st = conn->prepare(QStringLiteral("SELECT id, nome apelido, valor \"Valor\", t.data AS dt, ROWID FROM korva_mat.item_teste t"));
    st->execute();
    // Ends the test if the count is off, since the names below are read by fixed index.
    ASSERT_EQ(st->columnCount(), 5);
    EXPECT_EQ(st->columnName(4), QStringLiteral("ROWID"));
    EXPECT_EQ(st->columnName(0), QStringLiteral("ID"));
    EXPECT_EQ(st->columnName(1), QStringLiteral("APELIDO"));
    EXPECT_EQ(st->columnName(2), QStringLiteral("Valor"));
    EXPECT_EQ(st->columnName(3), QStringLiteral("DT"));
}

TEST_F(Dialect, ComputedColumnsAreNamedByTheirTextAsOracleDoes)
{
    // The sequence must exist before a statement that asks for its NEXTVAL is prepared.
    conn->execute(QStringLiteral("CREATE SEQUENCE korva_mat.sq_teste"));
    auto st = conn->prepare(QStringLiteral(
        "SELECT count(*), nvl(valor, 0), SYSDATE, korva_mat.sq_teste.nextval, CASE WHEN id > 1 THEN 1 ELSE 0 END, "
        "id, t.nome, 1 + 1 dois, upper(nome) \"Nome\", MAX(t.ROWID) FROM korva_mat.item_teste t GROUP BY id, nome, valor"));
    st->execute();
    // An expression without an alias is named by its own text in upper case with the blanks taken
    // out: nvl(valor, 0) becomes NVL(VALOR,0). A plain column loses its qualifier, t.nome giving
    // NOME, but inside an expression the qualifier stays, as in MAX(T.ROWID). An alias replaces
    // all of this.
    const QStringList expected = {QStringLiteral("COUNT(*)"), QStringLiteral("NVL(VALOR,0)"), QStringLiteral("SYSDATE"),
                                  QStringLiteral("KORVA_MAT.SQ_TESTE.NEXTVAL"), QStringLiteral("CASEWHENID>1THEN1ELSE0END"),
                                  QStringLiteral("ID"), QStringLiteral("NOME"), QStringLiteral("DOIS"), QStringLiteral("Nome"),
                                  QStringLiteral("MAX(T.ROWID)")};
    QStringList names;
    for (int i = 0; i < st->columnCount(); ++i) names << st->columnName(i);
    // Comparing the lists whole also catches a column too many or too few.
    EXPECT_EQ(names, expected);
}

TEST_F(Dialect, ColumnKindsFollowTheDeclaredTypeAlsoThroughViewsAndSubqueries)
{
    conn->execute(QStringLiteral("CREATE VIEW korva_mat.v_item_teste AS SELECT id, nome, valor, data FROM korva_mat.item_teste"));
    const std::vector<FieldKind> expected = {FieldKind::Integer, FieldKind::Text, FieldKind::Decimal, FieldKind::DateTime};
    // The last of the three returns no row, so its kinds can come only from the declarations and
    // not from values read.
    for (const char* sql : {"SELECT id, nome, valor, data FROM korva_mat.item_teste",
                            "SELECT * FROM korva_mat.v_item_teste",
                            "SELECT * FROM ( SELECT id, nome, valor, data FROM korva_mat.item_teste ) X WHERE 1 = 0"}) {
        auto st = conn->prepare(QString::fromUtf8(sql));
        st->execute();
        ASSERT_EQ(st->columnCount(), 4) << sql;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(st->columnKind(i), expected[size_t(i)]) << sql << " column " << i;
    }
    auto st = conn->prepare(QStringLiteral("SELECT obs, foto, taxa, SYSDATE \"Data\", TRUNC(data) d, data - 1 ontem, "
                                           "data - data dias, MAX(data) ultima, NVL(data, SYSDATE) dn FROM korva_mat.item_teste"));
    st->execute();
    EXPECT_EQ(st->columnKind(0), FieldKind::Clob);
    EXPECT_EQ(st->columnKind(1), FieldKind::Blob);
    EXPECT_EQ(st->columnKind(2), FieldKind::Float);
    // These are the current date, a truncated date, a date less one day, the latest date and NVL
    // of two dates. Each is a date again, though none is a plain column.
    for (int i : {3, 4, 5, 7, 8}) EXPECT_EQ(st->columnKind(i), FieldKind::DateTime) << i;
    // One date less another is a number of days, so column 6 is left out of the loop above.
    EXPECT_NE(st->columnKind(6), FieldKind::DateTime);
    ASSERT_TRUE(st->next());
    EXPECT_EQ(st->value(3).typeId(), QMetaType::QDateTime);
    // A CLOB has no declared length to report.
    EXPECT_EQ(st->columnSize(0), 0);
    // A NULL literal first does not hide the kind of the values after it.
    auto nulls = conn->prepare(QStringLiteral("SELECT NVL(NULL, data) a, DECODE(id, 1, NULL, data) b, NVL2(id, NULL, data) c, "
                                              "DECODE(id, 1, NULL, valor) d FROM korva_mat.item_teste WHERE id = 2"));
    nulls->execute();
    // In each of the three a NULL stands where a value is expected first, and the date after it
    // settles the kind.
    for (int i : {0, 1, 2}) EXPECT_EQ(nulls->columnKind(i), FieldKind::DateTime) << i;
    EXPECT_EQ(nulls->columnKind(3), FieldKind::Decimal);
    ASSERT_TRUE(nulls->next());
    // The row with id 2, whose date was stored without a time and so reads as midnight.
    EXPECT_EQ(nulls->value(0).toDateTime(), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    // Computed columns keep their kinds when no row comes back.
    auto empty = conn->prepare(QStringLiteral(
        "SELECT COUNT(*) n, NVL(valor, 0) v, nome || 'x' t, TO_CHAR(id) c, SUM(id) s, valor * 2 dobro, 'a' lit, 7 sete, "
        "DECODE(id, 1, data) d, TRUNC(data) td FROM korva_mat.item_teste WHERE 1 = 0 GROUP BY id, valor, nome, data"));
    empty->execute();
    // With no row to look at, the kinds follow from the expressions. NVL(valor, 0) keeps the
    // Decimal of the column against the whole literal, SUM(id) stays Integer, and valor * 2
    // becomes Float because a product no longer has the declared scale. DECODE without a default
    // still takes the kind of its one result.
    const std::vector<FieldKind> kinds = {FieldKind::Integer, FieldKind::Decimal, FieldKind::Text, FieldKind::Text,
                                          FieldKind::Integer, FieldKind::Float, FieldKind::Text, FieldKind::Integer,
                                          FieldKind::DateTime, FieldKind::DateTime};
    ASSERT_EQ(empty->columnCount(), int(kinds.size()));
    for (int i = 0; i < empty->columnCount(); ++i) EXPECT_EQ(empty->columnKind(i), kinds[size_t(i)]) << i;
    // A CASE has the kind of its results, whatever its conditions compute.
    auto cases = conn->prepare(QStringLiteral(
        "SELECT CASE WHEN NVL(valor, -1) = -1 THEN 'BRASIL' ELSE nome END pais, CASE WHEN id - 1 > 0 THEN NULL ELSE valor END v,"
        " CASE WHEN id > 1 THEN CASE WHEN valor > 0 THEN 'a' END ELSE 'b' END aninhado FROM korva_mat.item_teste WHERE id = 2"));
    cases->execute();
    // The condition compares numbers, yet both results are texts. In the next column the NULL
    // branch gives way to the Decimal one, and in the third the inner CASE passes its Text
    // outwards.
    EXPECT_EQ(cases->columnKind(0), FieldKind::Text);
    EXPECT_EQ(cases->columnKind(1), FieldKind::Decimal);
    EXPECT_EQ(cases->columnKind(2), FieldKind::Text);
    auto sized = conn->prepare(QStringLiteral("SELECT nome FROM korva_mat.item_teste"));
    sized->execute();
    // The 40 of VARCHAR2(40 CHAR), in characters.
    EXPECT_EQ(sized->columnSize(0), 40);
}

// A column of a derived table named in two tables of different kinds takes no kind from
// either, so an expression over it is typed by its own values the same way in every process.
TEST_F(Dialect, DerivedTableColumnNamedByTwoTablesOfDifferentKindsIsTypedByTheExpression)
{
    // Both tables have a column numero, a number here and a text in the next one. That makes the
    // bare name inside the derived table ambiguous for anyone who looks it up by name alone.
    conn->execute(QStringLiteral("CREATE TABLE korva_mat.numero_inteiro (numero NUMBER(10))"));
    conn->execute(QStringLiteral("CREATE TABLE korva_mat.numero_texto (numero VARCHAR2(10 CHAR))"));
    conn->execute(QStringLiteral("INSERT INTO korva_mat.numero_inteiro VALUES (7)"));
    conn->execute(QStringLiteral("INSERT INTO korva_mat.numero_texto VALUES (NULL)"));
    // One row in each table gives one row in the product. 7 > 0 picks D.numero, which is null, and
    // NVL turns it into 'SN'.
    auto st = conn->prepare(QStringLiteral(
        "SELECT NVL(CASE WHEN I.numero > 0 THEN D.numero ELSE 'X' END, 'SN') n FROM korva_mat.numero_inteiro I,"
        " (SELECT numero FROM korva_mat.numero_texto) D"));
    st->execute();
    // The text comes from the literals 'X' and 'SN', the only parts of the expression whose kind
    // is certain.
    EXPECT_EQ(st->columnKind(0), FieldKind::Text);
    ASSERT_TRUE(st->next());
    EXPECT_EQ(st->value(0).toString(), QStringLiteral("SN"));
}

// A compound select is typed from all its arms, never from the first row read: a money
// column whose first row is a whole number keeps the cents of the rows after it.
TEST_F(Dialect, CompoundSelectColumnsAreTypedFromEveryArm)
{
    // rows is the result in the form render gives, so one entry checks the kind and the values
    // together.
    struct KindCase {
        const char* sql;
        FieldKind kind;
        const char* rows;
    };
    // Integer with Decimal gives Decimal, either of them with Float gives Float, and a NULL arm
    // gives way to the other. In the first case a column typed from its first row, 0, would be an
    // integer and lose the .5 of 10.5. The sum case gives 3 and then taxa * 3 = 1.5 * 3 = 4.5.
    const KindCase cases[] = {
        // an integer literal first, a NUMBER(15,2) column after
        {"SELECT 0 v FROM DUAL UNION ALL SELECT valor FROM korva_mat.item_teste WHERE id = 1", FieldKind::Decimal, "0;10.5"},
        // an integer column first (declared NUMBER(10))
        {"SELECT id FROM korva_mat.item_teste WHERE id = 3 UNION ALL SELECT valor FROM korva_mat.item_teste WHERE id = 4",
         FieldKind::Decimal, "3;7.25"},
        // a whole amount first through a CAST to NUMBER(15,2), a real literal after
        {"SELECT CAST(valor AS NUMBER(15,2)) v FROM korva_mat.item_teste WHERE id = 3 UNION ALL SELECT 2.5 FROM DUAL",
         FieldKind::Float, "3;2.5"},
        // a whole sum first, an expression after
        {"SELECT SUM(id) v FROM korva_mat.item_teste WHERE id = 3 UNION SELECT taxa * 3 FROM korva_mat.item_teste WHERE id = 1",
         FieldKind::Float, "3;4.5"},
        // a scalar subquery arm
        {"SELECT 1 v FROM DUAL UNION ALL SELECT (SELECT MAX(valor) FROM korva_mat.item_teste) FROM DUAL",
         FieldKind::Decimal, "1;10.5"},
        // whole numbers in every arm stay integers
        {"SELECT 1 v FROM DUAL UNION ALL SELECT id FROM korva_mat.item_teste WHERE id = 2", FieldKind::Integer, "1;2"},
        // text stays text, whatever the first row holds
        {"SELECT nome FROM korva_mat.item_teste WHERE id = 3 UNION ALL SELECT 'x' FROM DUAL", FieldKind::Text, "banana;x"},
        {"SELECT NULL t FROM DUAL UNION ALL SELECT nome FROM korva_mat.item_teste WHERE id = 3", FieldKind::Text,
         "<null>;banana"},
        // a NULL arm first does not hide a date
        {"SELECT NULL d FROM DUAL UNION ALL SELECT data FROM korva_mat.item_teste WHERE id = 2", FieldKind::DateTime,
         "<null>;2024-03-15 00:00:00"},
        // MINUS and INTERSECT arms count too
        {"SELECT id FROM korva_mat.item_teste WHERE id = 3 MINUS SELECT valor FROM korva_mat.item_teste WHERE id = 1",
         FieldKind::Decimal, "3"},
        // the same under SELECT * FROM (...)
        {"SELECT * FROM (SELECT 0 v FROM DUAL UNION ALL SELECT valor FROM korva_mat.item_teste WHERE id = 1) X",
         FieldKind::Decimal, "0;10.5"},
        {"SELECT X.* FROM (SELECT NULL d FROM DUAL UNION ALL SELECT data FROM korva_mat.item_teste WHERE id = 2) X",
         FieldKind::DateTime, "<null>;2024-03-15 00:00:00"},
    };
    for (const KindCase& c : cases) {
        auto st = conn->prepare(QString::fromUtf8(c.sql));
        st->execute();
        // Asked after execute and before the first next, so the kind is known without a row having
        // been read.
        EXPECT_EQ(st->columnKind(0), c.kind) << c.sql;
        EXPECT_EQ(render(*st), QString::fromUtf8(c.rows)) << c.sql;
    }
    // Every column of a wider union, and a literal column under SELECT * of it.
    auto st = conn->prepare(QStringLiteral(
        "SELECT * FROM (SELECT 'Entrada' tipo, id numero, 0 valor, NULL data FROM korva_mat.item_teste WHERE id = 3 "
        "UNION ALL SELECT 'Saída', 20, valor, data FROM korva_mat.item_teste WHERE id = 4) X ORDER BY numero"));
    st->execute();
    // The third column is the literal 0 in one arm and a NUMBER(15,2) in the other, the fourth a
    // NULL and a date. Each takes its kind from both arms independently of its neighbours.
    const std::vector<FieldKind> kinds = {FieldKind::Text, FieldKind::Integer, FieldKind::Decimal, FieldKind::DateTime};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(st->columnKind(i), kinds[size_t(i)]) << i;
    // Sorted by numero, 3 before 20, a name that only the first arm gives to the column.
    EXPECT_EQ(render(*st), QStringLiteral("Entrada|3|0|<null>;Saída|20|7.25|2024-02-01 00:00:00"));
}

TEST_F(Dialect, BindsByNameAndPositionWithDoubledColonAsLiteral)
{
    auto st = conn->prepare(QStringLiteral("SELECT id FROM korva_mat.item_teste WHERE id >= :de AND id <= :ATE "
                                           "AND nome <> :de_nome AND :de > 0 /* :nao_conta */ ORDER BY id"));
    // :de is used twice and counts once, :de_nome is a name of its own although it begins the same
    // way, and the one inside the comment is no parameter: three in all.
    ASSERT_EQ(st->parameterCount(), 3);
    EXPECT_EQ(st->parameterName(0), QStringLiteral("DE"));
    EXPECT_EQ(st->parameterIndex(QStringLiteral("ate")), 1);
    // The look-up takes a name in any case, with or without its colon.
    EXPECT_EQ(st->parameterIndex(QStringLiteral(":DE_NOME")), 2);
    // An unknown name gives -1 here, while binding a value to one throws, as checked further down.
    EXPECT_EQ(st->parameterIndex(QStringLiteral("nao_conta")), -1);
    // Binding by name and by index may be mixed on one statement, and the single value for :de
    // serves both places where it is used.
    st->bind(QStringLiteral("de"), 2);
    st->bind(1, 3);
    st->bind(2, QStringLiteral("banana"));
    st->execute();
    // The range 2 to 3 leaves Abacaxi and banana, and the last condition takes banana out.
    EXPECT_EQ(render(*st), QStringLiteral("2"));
    EXPECT_THROW(st->bind(QStringLiteral("outro"), 1), Error);
    // "::" outside a string is one literal colon: a switched-off block keeps no parameter.
    auto off = conn->prepare(QStringLiteral("SELECT 1 FROM DUAL /*CRITERIO-A(R) AND X = ::A CRITERIO-A(R)*/"));
    // The text sits in a comment and its colon is doubled, so neither may be counted as a
    // parameter waiting for a value.
    EXPECT_EQ(off->parameterCount(), 0);
}

TEST_F(Dialect, OrderByNamesAColumnThroughItsSchemaQualifiedTable)
{
    // Sorting by nome compares character codes, in which capitals come first: Abacaxi (2), abacate
    // (1), ameixa (4), banana (3). With ROWNUM the two rows are taken before they are sorted, so
    // DESC gives 2;1 and not 4;3.
    const Case cases[] = {
        {"SELECT id FROM korva_mat.item_teste ORDER BY korva_mat.item_teste.nome", "2;1;4;3"},
        {"SELECT id FROM korva_mat.item_teste WHERE valor IS NOT NULL ORDER BY KORVA_MAT.ITEM_TESTE.VALOR DESC", "1;4;3"},
        {"SELECT korva_mat.item_teste.id FROM korva_mat.item_teste ORDER BY korva_mat.item_teste.data, korva_mat.item_teste.id",
         "1;4;2;3"},
        {"SELECT id FROM korva_mat.item_teste WHERE ROWNUM <= 2 ORDER BY korva_mat.item_teste.id DESC", "2;1"},
        {"SELECT nome FROM korva_mat.item_teste WHERE id < 3 UNION ALL SELECT 'zz' FROM DUAL ORDER BY 1", "Abacaxi;abacate;zz"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected)) << c.sql;
    // A column named as its table.
    conn->execute(QStringLiteral("CREATE TABLE korva_mat.nota (nota NUMBER(10), serie VARCHAR2(3))"));
    // Inserted as 20 and then 10, so that an ORDER BY lost on the way would show as 20;10.
    conn->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (20, '1')"));
    conn->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (10, '2')"));
    for (const char* sql : {"SELECT nota FROM korva_mat.nota ORDER BY korva_mat.nota.nota",
                            "SELECT korva_mat.nota.nota FROM korva_mat.nota WHERE korva_mat.nota.nota > 0 ORDER BY korva_mat.nota.nota ASC",
                            "SELECT nota FROM korva_mat.nota WHERE ROWNUM <= 5 ORDER BY korva_mat.nota.nota",
                            // the bare name of a table named with its schema and no alias
                            "SELECT nota.nota FROM korva_mat.nota WHERE nota.nota > 0 ORDER BY nota.nota",
                            "SELECT nota FROM korva_mat.nota WHERE ROWNUM <= 5 ORDER BY NOTA.NOTA"})
        EXPECT_EQ(run(QString::fromUtf8(sql)), QStringLiteral("10;20")) << sql;
    // Two tables are joined here and both are named without their schema. Each bare name has to
    // find its own table.
    EXPECT_EQ(run(QStringLiteral("SELECT item_teste.nome, nota.serie FROM korva_mat.item_teste, korva_mat.nota "
                                 "WHERE item_teste.id = 3 AND nota.nota = 20")),
              QStringLiteral("banana|1"));
    // The bare table name has to work in the WHERE of an UPDATE as well. The row with nota 10 gets
    // the 9, so sorting by nota gives 9 first and then the untouched 1.
    conn->execute(QStringLiteral("UPDATE korva_mat.nota SET serie = '9' WHERE nota.nota = 10"));
    EXPECT_EQ(run(QStringLiteral("SELECT serie FROM korva_mat.nota ORDER BY nota")), QStringLiteral("9;1"));
    // An alias takes the name's place, as on Oracle.
    EXPECT_THROW(run(QStringLiteral("SELECT nota.serie FROM korva_mat.nota N")), Error);
}

// ":N" is bound by its number, whatever the order the text uses them in.
TEST_F(Dialect, NumberedParametersAreBoundByTheirNumber)
{
    // The text uses :2 before :1, but the values go by number: 3 to :1, the id, and caqui to :2,
    // the name. Bound by order of appearance, they would be swapped.
    conn->execute(QStringLiteral("UPDATE korva_mat.item_teste SET nome = :2 WHERE id = :1"), {3, QStringLiteral("caqui")});
    EXPECT_EQ(run(QStringLiteral("SELECT id, nome FROM korva_mat.item_teste WHERE nome = 'caqui'")), QStringLiteral("3|caqui"));
    // :1 is ameixa and the range goes from 1 to 4. Row 4 bears that name and drops out, which
    // leaves 1;2;3.
    EXPECT_EQ(run(QStringLiteral("SELECT id FROM korva_mat.item_teste WHERE id BETWEEN :2 AND :3 AND nome <> :1 ORDER BY id"),
                  {QStringLiteral("ameixa"), 1, 4}),
              QStringLiteral("1;2;3"));
    // A block: the OUT bind :1 is index 0 although the text names :2 first.
    auto block = conn->prepare(QStringLiteral("BEGIN :2 := 'x'; :1 := :3 * 2; END;"));
    ASSERT_EQ(block->parameterCount(), 3);
    EXPECT_EQ(block->parameterName(0), QStringLiteral("1"));
    // A numbered parameter has its number less one as index, wherever it stands in the text.
    EXPECT_EQ(block->parameterIndex(QStringLiteral(":2")), 1);
    // Index 2 is :3, the only input. :1 and :2 are assigned by the block, so they are left unbound
    // and read back with outValue: 21 * 2 gives 42.
    block->bind(2, 21);
    block->execute();
    EXPECT_EQ(block->outValue(0).toInt(), 42);
    EXPECT_EQ(block->outValue(1).toString(), QStringLiteral("x"));
    // Named parameters keep the order of their first appearance.
    auto named = conn->prepare(QStringLiteral("SELECT id FROM korva_mat.item_teste WHERE id = :b OR id = :a"));
    // B comes first because the text uses it first; the alphabet plays no part.
    EXPECT_EQ(named->parameterName(0), QStringLiteral("B"));
}

TEST_F(Dialect, EmptyTextBoundIsNullAndDatesBindAsDates)
{
    // The text is empty but not a null QString, and it is stored as NULL all the same. The date is
    // passed as a QDateTime, with no text format in between.
    conn->execute(QStringLiteral("INSERT INTO korva_mat.item_teste (id, nome, data) VALUES (:1, :2, :3)"),
                  {5, QString(""), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))});
    EXPECT_EQ(run(QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_teste WHERE nome IS NULL AND id = 5")), QStringLiteral("1"));
    // Equality holds to the second, so the date is stored and compared in the same form whether it
    // comes from an insert or from a condition.
    EXPECT_EQ(run(QStringLiteral("SELECT data FROM korva_mat.item_teste WHERE data = :1"), {QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))}),
              QStringLiteral("2024-05-06 07:08:09"));
}

TEST_F(Dialect, TextWrittenIntoNumberAndDateColumnsIsConvertedOrRefused)
{
    // All three values arrive as text, with a decimal comma and the day first, and are converted
    // by the type of the column they go into.
    conn->execute(QStringLiteral("INSERT INTO korva_mat.item_teste (id, valor, data) VALUES (:1, :2, :3)"),
                  {QStringLiteral("6"), QStringLiteral("12,5"), QStringLiteral("31/12/2023")});
    // Multiplying by 2 shows that a number was stored and not the text: 12.5 gives 25.
    EXPECT_EQ(run(QStringLiteral("SELECT id, valor * 2, data FROM korva_mat.item_teste WHERE id = 6")),
              QStringLiteral("6|25|2023-12-31 00:00:00"));
    try {
        conn->execute(QStringLiteral("UPDATE korva_mat.item_teste SET valor = :1 WHERE id = 1"), {QStringLiteral("dez")});
        // FAIL returns from the test function, so a value that was accepted is reported here and
        // the checks after it do not run.
        FAIL() << "a text that is not a number was stored";
    } catch (const Error& e) {
        // The error carries Oracle's own code for an invalid number, which lets code written for
        // Oracle recognise it.
        EXPECT_TRUE(e.message().contains(QStringLiteral("ORA-01722"))) << qPrintable(e.message());
    }
    // The refused statement left the former value in the row.
    EXPECT_EQ(run(QStringLiteral("SELECT valor FROM korva_mat.item_teste WHERE id = 1")), QStringLiteral("10.5"));
    // Columns added later convert the same way.
    conn->execute(QStringLiteral("ALTER TABLE korva_mat.item_teste ADD (peso NUMBER(15,3), entrega DATE, nota VARCHAR2(10 CHAR))"));
    // In one statement "1,25" becomes a number and "007" stays as typed, zeros included, because
    // nota is a text column.
    conn->execute(QStringLiteral("UPDATE korva_mat.item_teste SET peso = :1, entrega = :2, nota = :3 WHERE id = 1"),
                  {QStringLiteral("1,25"), QStringLiteral("02/01/2024 10:00:00"), QStringLiteral("007")});
    EXPECT_EQ(run(QStringLiteral("SELECT peso * 4, entrega, nota FROM korva_mat.item_teste WHERE id = 1")),
              QStringLiteral("5|2024-01-02 10:00:00|007"));
    // A literal in the statement goes through the same check as a bound value.
    EXPECT_THROW(conn->execute(QStringLiteral("UPDATE korva_mat.item_teste SET peso = 'x'")), Error);
}

// Two tables whose columns share names with other types, written in turn: each value takes
// the rule of its own table's column.
TEST_F(Dialect, CadaTabelaConverteComOsTiposDeSuasColunas)
{
    // valor and data have the types of item_teste exchanged, so a rule looked up by column name
    // alone would fail on one of the two tables.
    conn->execute(QStringLiteral("CREATE TABLE korva_mat.outra_teste (id NUMBER(10) PRIMARY KEY, valor DATE, data NUMBER(15,2))"));
    struct Caso {
        const char* tabela;
        int id;
        const char* valor;
        const char* data;
        const char* lido;   // valor and data read back
    };
    // The tables take turns on purpose. A conversion remembered from the previous insert and used
    // again for the next table would try to read 31/12/2023 as a number.
    const Caso casos[] = {
        {"item_teste", 7, "12,5", "31/12/2023", "12.5|2023-12-31 00:00:00"},
        {"outra_teste", 1, "31/12/2023", "12,5", "2023-12-31 00:00:00|12.5"},
        {"item_teste", 8, "3,25", "01/02/2024", "3.25|2024-02-01 00:00:00"},
        {"outra_teste", 2, "01/02/2024", "3,25", "2024-02-01 00:00:00|3.25"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tabela);
        const QString tabela = QStringLiteral("korva_mat.") + QString::fromLatin1(c.tabela);
        // A table name cannot be a bound parameter, so it is put into the text, while the values
        // are bound.
        conn->execute(QStringLiteral("INSERT INTO %1 (id, valor, data) VALUES (:1, :2, :3)").arg(tabela),
                      {c.id, QString::fromLatin1(c.valor), QString::fromLatin1(c.data)});
        EXPECT_EQ(run(QStringLiteral("SELECT valor, data FROM %1 WHERE id = %2").arg(tabela).arg(c.id)), QString::fromLatin1(c.lido));
    }
}

// A text compared with a NUMBER or DATE column is converted with the session's settings,
// as Oracle does (keys handed over as Brazilian text, dates typed as text).
TEST_F(Dialect, TextComparedWithNumberAndDateColumnsIsConverted)
{
    // nome and data are texts here, and data is a DATE in item_teste. Comparisons with these
    // columns must not be converted.
    conn->execute(QStringLiteral("CREATE TABLE korva_mat.outro_teste (id NUMBER(10), nome VARCHAR2(10), data VARCHAR2(10))"));
    conn->execute(QStringLiteral("INSERT INTO korva_mat.outro_teste VALUES (1, '10,5', '10/01/2024')"));
    // Both as a user of the Brazilian settings would type them, and equal to valor and data of the
    // row with id 1.
    const QString a = QStringLiteral("10,5"), b = QStringLiteral("10/01/2024 08:30:00");
    struct Bound {
        const char* sql;
        std::vector<QVariant> values;
        const char* expected;
    };
    // Comparing as text would give other rows. '10,5' sorts before '7', so valor > '7' would lose
    // row 1, and '10/01/2024' sorts after '01/02/2024', so BETWEEN would lose it too. Converted,
    // the range from 1 January to 1 February holds rows 1 and 4, both ends included.
    const Bound cases[] = {
        {"SELECT id FROM korva_mat.item_teste WHERE valor = :1", {a}, "1"},
        {"SELECT id FROM korva_mat.item_teste WHERE :1 = valor", {a}, "1"},
        {"SELECT id FROM korva_mat.item_teste WHERE id = :1", {QStringLiteral("4")}, "4"},
        {"SELECT id FROM korva_mat.item_teste WHERE valor = :1", {10.5}, "1"},
        {"SELECT id FROM korva_mat.item_teste WHERE data = :1", {b}, "1"},
        {"SELECT id FROM korva_mat.item_teste WHERE data = :1", {QStringLiteral("15/03/2024")}, "2"},
        {"SELECT id FROM korva_mat.item_teste t WHERE t.data >= '01/02/2024' ORDER BY id", {}, "2;4"},
        {"SELECT id FROM korva_mat.item_teste WHERE data BETWEEN :1 AND :2 ORDER BY id", {QStringLiteral("01/01/2024"), QStringLiteral("01/02/2024")}, "1;4"},
        {"SELECT id FROM korva_mat.item_teste WHERE data NOT BETWEEN '01/01/2024' AND '01/02/2024'", {}, "2"},
        {"SELECT id FROM korva_mat.item_teste WHERE valor IN ('3', :1) ORDER BY id", {QStringLiteral("7,25")}, "3;4"},
        {"SELECT id FROM korva_mat.item_teste WHERE valor > '7' ORDER BY id", {}, "1;4"},
        // a text column keeps comparing texts, also when a column of the same name is a DATE elsewhere
        {"SELECT o.id FROM korva_mat.outro_teste o, korva_mat.item_teste i WHERE o.data = '10/01/2024' AND i.id = o.id", {}, "1"},
        {"SELECT id FROM korva_mat.outro_teste WHERE nome = :1", {a}, "1"},
        {"SELECT (SELECT COUNT(*) FROM korva_mat.item_teste t WHERE t.data = '10/01/2024 08:30:00') || '/' || "
         "(SELECT COUNT(*) FROM korva_mat.outro_teste t WHERE t.data = '10/01/2024') FROM DUAL", {}, "1/1"},
        // a call that gives a DATE
        {"SELECT id FROM korva_mat.item_teste WHERE TRUNC(data) = :1", {QStringLiteral("10/01/2024")}, "1"},
        {"SELECT id FROM korva_mat.item_teste WHERE '01/02/2024' < TRUNC(data, 'MM') ORDER BY id", {}, "2"},
        {"SELECT COUNT(*) FROM DUAL WHERE SYSDATE > '01/01/2000'", {}, "1"},
        // through a subquery
        {"SELECT * FROM (SELECT id, data FROM korva_mat.item_teste) X WHERE X.data = '01/02/2024'", {}, "4|2024-02-01 00:00:00"},
    };
    for (const Bound& c : cases)
        EXPECT_EQ(run(QString::fromUtf8(c.sql), c.values).toStdString(), std::string(c.expected)) << c.sql;
    // One text for each kind of column. A comparison that cannot be converted has to raise an
    // error; giving no rows would hide the mistake.
    for (const char* bad : {"SELECT id FROM korva_mat.item_teste WHERE valor = 'dez'", "SELECT id FROM korva_mat.item_teste WHERE data < 'ontem'"}) {
        try {
            run(QString::fromUtf8(bad));
            // ADD_FAILURE records the failure and goes on, so the second text is tried even if the
            // first was accepted.
            ADD_FAILURE() << "compared a text that is not a number or date: " << bad;
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("ORA-01722")) || e.message().contains(QStringLiteral("ORA-01858")))
                << qPrintable(e.message());
        }
    }
}

TEST_F(Dialect, DeleteWithoutFromAndLockTable)
{
    // The embedded database has no such statement, so what matters is that it is accepted and
    // leaves the table usable.
    conn->execute(QStringLiteral("LOCK TABLE korva_mat.item_teste IN EXCLUSIVE MODE"));
    // execute returns the number of rows touched, here the one with id 3. The statement omits
    // FROM, as Oracle allows.
    EXPECT_EQ(conn->execute(QStringLiteral("DELETE korva_mat.item_teste WHERE id = :1"), {3}), 1);
    EXPECT_EQ(run(QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_teste")), QStringLiteral("3"));
}

TEST_F(Dialect, SysdateUserAndUidComeFromTheSession)
{
    // USER and UID are read from the session of this connection, so they have to be set before the
    // statement runs.
    conn->session().user = QStringLiteral("KORVA");
    conn->session().uid = 42;
    // The offset is in days and may be a fraction: -10.5 days are -907200 seconds, the amount
    // added to the expected time below.
    conn->setClockOffset(-10.5);
    const QDateTime expected = QDateTime::currentDateTime().addSecs(qint64(-10.5 * 86400));
    auto st = conn->prepare(QStringLiteral("select user \"USER\", uid \"CODIGO_USER\", SYSDATE \"Data\" from dual"));
    st->execute();
    ASSERT_TRUE(st->next());
    EXPECT_EQ(st->columnName(0), QStringLiteral("USER"));
    EXPECT_EQ(st->value(0).toString(), QStringLiteral("KORVA"));
    EXPECT_EQ(st->value(1).toLongLong(), 42);
    // The clock is read once for expected and again for the statement, so a few seconds between
    // them are allowed.
    EXPECT_LE(std::abs(st->value(2).toDateTime().secsTo(expected)), 5);
    // A DATE goes down to whole seconds, so SYSDATE must not carry a fraction that would spoil a
    // comparison with a stored value.
    EXPECT_EQ(st->value(2).toDateTime().time().msec(), 0);
    EXPECT_EQ(run(QStringLiteral("SELECT CASE WHEN SYSDATE - 1 < SYSDATE THEN 1 END FROM DUAL")), QStringLiteral("1"));
}

TEST_F(Dialect, FunctionErrorsNameTheBadValue)
{
    // Some of these fail in a function as it runs, some name a table that does not exist and some
    // are broken in their grammar, like the open quote or the BEGIN without END. They are run
    // alike, so the caller gets an Error whichever step refuses the text.
    for (const char* sql : {"SELECT TO_NUMBER('abc') FROM DUAL", "SELECT TO_DATE('32/01/2024', 'DD/MM/YYYY') FROM DUAL",
                            "SELECT TRUNC(SYSDATE, 'XX') FROM DUAL", "SELECT x FROM korva_mat.nao_existe",
                            "SELECT (1 FROM DUAL", "SELECT 1) FROM DUAL", "BEGIN NULL;", "SELECT 'sem fim FROM DUAL", "SELECT 1 /* sem fim", "SELECT \"X FROM DUAL",
                            "SELECT a || FROM DUAL", "CREATE SEQUENCE", "BEGIN NULL; EXCEPTION WHEN NO_DATA_FOUND THEN NULL; END;",
                            "SELECT id FROM korva_mat.item_teste WHERE ROWNUM <> 2"}) {
        try {
            run(QString::fromUtf8(sql));
            // Does not leave the loop, so the remaining statements are still tried.
            ADD_FAILURE() << sql;
        } catch (const Error& e) {
            EXPECT_FALSE(e.message().isEmpty());
            // The error carries the Oracle text as it was passed in, not the translated one, so it
            // can be found again in the calling code.
            EXPECT_EQ(e.sql(), QString::fromUtf8(sql));
        }
    }
}

TEST_F(Dialect, ArbitraryTextNeverCrashesTheTranslator)
{
    // Pieces of Oracle SQL glued at random: each text is translated and run, or refused with
    // an Error; nothing else may happen.
    const char* const pieces[] = {"SELECT", " ", "'", "\"", ":", "::", ":x", "(", ")", ",", ";", "||", "/*", "*/", "--",
                                  "\n", "BEGIN", "END", "ROWNUM", "<=", "1", "korva_mat.item_teste", ".", "NEXTVAL",
                                  "ORDER BY", "FROM", "WHERE", "DUAL", "TABLE", "EXTRACT", "DATE", "CASE", "SET ROLE",
                                  "IDENTIFIED BY", "FETCH FIRST", "ROWS ONLY", "EXCEPTION", "/", "*"};
    // A fixed seed gives the same 3000 texts on each run, so a failure can be repeated.
    QRandomGenerator rng(20240101);
    for (int i = 0; i < 3000; ++i) {
        QString sql;
        // The upper bound is exclusive, so a text has 1 to 13 pieces.
        const int n = int(rng.bounded(1, 14));
        // Nothing is put between the pieces. A blank is a piece of its own, so SELECT followed by
        // 1 may also become the single word SELECT1, and quotes and comments may stay open.
        for (int k = 0; k < n; ++k) sql += QString::fromUtf8(pieces[rng.bounded(int(std::size(pieces)))]);
        try {
            // Only Error is caught below; an exception of another type would leave the loop and
            // fail the test.
            auto st = conn->prepare(sql);
            st->execute();
            // The rows are read to the end as well, because a function may fail only when its row
            // is computed.
            while (st->next()) {}
        } catch (const Error&) {
        }
    }
    // No piece can insert, delete or drop, so the four rows must still be there and the connection
    // must still answer after the many refused texts.
    EXPECT_EQ(run(QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_teste")), QStringLiteral("4"));
}

} // namespace
