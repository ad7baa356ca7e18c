// Oracle's rules the embedded database keeps: decimal numbers, column sizes, division by
// zero, ROWNUM, sequences per row, date masks, the codes of refusals, accepted forms, and the
// limits that keep bad input from taking the process down. Each group is a table of
// statements and the result (or error code) Oracle gives.
#include "platform/db/Connection.h"
#include "platform/db/OracleFormat.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace platform::db;

namespace {

// Runs SQL statements on an embedded database and compares each outcome with the rows or ORA code
// expected, then tests the decimal rounding functions directly. Every fixture test builds a new
// database with a few linked tables and a sequence. run() turns either a result or an error into
// one string, so both fit the same table of cases, and check() runs a table in order on one
// connection, so later statements see what earlier ones wrote. message() returns the full error
// text where the code alone is not enough. The rounding test needs no database: it compares the
// functions with a reference that works on printed digits.
struct RuleCase {
    const char* sql;
    const char* expected;   // rows as text, or the error code "ORA-nnnnn"
};

class OracleRules : public ::testing::Test {
protected:
    // Declared before conn because members are destroyed in reverse order: the connection goes
    // first, then the directory holding its file.
    korva::test::TempDir dir;
    std::unique_ptr<Connection> conn;

    void SetUp() override
    {
        conn = Connection::open(dir.file(QStringLiteral("regras.db")));
        conn->registerSchemas({QStringLiteral("KORVA_MAT")});
        // The index and the foreign key name the table as a single quoted identifier with the dot
        // inside, while the other statements write schema and table apart; both reach the same
        // table. Expected results throughout the tests depend on these rows: qtd is 3, 1, 2, 4 for
        // ids 1 to 4, and valor is 10.5, 0.1, 0.2 and NULL.
        for (const char* sql : {
                 "CREATE TABLE korva_mat.item (id NUMBER(10), nome VARCHAR2(10) NOT NULL, valor NUMBER(15,2), "
                 "qtd NUMBER(5), data DATE, CONSTRAINT pk_item PRIMARY KEY (id))",
                 "CREATE UNIQUE INDEX korva_mat.uk_item_nome ON \"korva_mat.item\" (nome)",
                 "CREATE TABLE korva_mat.filho (id NUMBER(10), item NUMBER(10), "
                 "CONSTRAINT fk_filho_item FOREIGN KEY (item) REFERENCES \"korva_mat.item\" (id))",
                 "CREATE TABLE korva_mat.par (a NUMBER(10), b NUMBER(10))",
                 "CREATE SEQUENCE korva_mat.sq_item",
                 "INSERT INTO korva_mat.item VALUES (1, 'abacate', 10.5, 3, TO_DATE('15/01/2024 13:05:09', 'DD/MM/YYYY HH24:MI:SS'))",
                 "INSERT INTO korva_mat.item VALUES (2, 'banana', 0.1, 1, NULL)",
                 "INSERT INTO korva_mat.item VALUES (3, 'caju', 0.2, 2, NULL)",
                 "INSERT INTO korva_mat.item VALUES (4, 'damasco', NULL, 4, NULL)",
                 "INSERT INTO korva_mat.filho VALUES (1, 1)"})
            conn->execute(QString::fromUtf8(sql));
    }

    // Rows as text: columns joined by '|', rows by ';', NULL as <null>; or the error's code.
    QString run(const QString& sql, const std::vector<QVariant>& values = {})
    {
        // Preparing, binding, executing and fetching are all inside the try, so an error raised
        // while reading a later row replaces the rows already collected.
        try {
            auto st = conn->prepare(sql);
            // Bind positions start at 0 and follow the order of the values.
            for (size_t i = 0; i < values.size(); ++i) st->bind(int(i), values[i]);
            st->execute();
            QStringList rows;
            while (st->next()) {
                QStringList cols;
                for (int i = 0; i < st->columnCount(); ++i) {
                    const QVariant v = st->value(i);
                    // NULL is tested first so that it cannot be mistaken for empty text. Doubles
                    // print with 15 significant digits, which would hide a binary residue such as
                    // 0.30000000000000004; that is why the decimal cases compare or truncate
                    // inside the SQL.
                    if (isNull(v)) cols << QStringLiteral("<null>");
                    else if (v.typeId() == QMetaType::Double) cols << QString::number(v.toDouble(), 'g', 15);
                    else cols << v.toString();
                }
                rows << cols.join(u'|');
            }
            // A query without rows and a statement without a result both give an empty string, so
            // "" is also what a successful INSERT or UPDATE expects.
            return rows.join(u';');
        } catch (const Error& e) {
            // The code is the first nine characters, as in "ORA-01438".
            return e.message().left(9);
        }
    }

    void check(const RuleCase* cases, size_t count)
    {
        // EXPECT lets the loop go on after a mismatch, so one failure can cause others in cases
        // that build on it.
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(run(QString::fromUtf8(cases[i].sql)).toStdString(), std::string(cases[i].expected)) << cases[i].sql;
    }
    template <size_t N>
    void check(const RuleCase (&cases)[N]) { check(cases, N); }

    QString message(const QString& sql)
    {
        // An empty return means the statement succeeded, and its changes then stay in the
        // database.
        try {
            conn->execute(sql);
        } catch (const Error& e) {
            return e.message();
        }
        return {};
    }
};

TEST_F(OracleRules, ArithmeticIsDecimalWhereItIsComparedTruncatedRoundedOrPrinted)
{
    // In binary, 4.35 * 100 is 434.99999999999994, so a plain TRUNC would give 434 and the "< 435"
    // count would be 1. REMAINDER takes the nearest whole quotient, ties to even: 11 / 4 = 2.75
    // goes to 3, leaving 11 - 12 = -1, and 10 / 4 = 2.5 goes to 2, leaving 2. MOD keeps the
    // dividend's sign, hence -3 for -11. MOD(-7, -1) must print 0, not -0.
    const RuleCase cases[] = {
        {"SELECT TRUNC(4.35 * 100) FROM dual", "435"},
        {"SELECT FLOOR(4.35 * 100) FROM dual", "435"},
        {"SELECT CEIL(0.1 * 3 * 10) FROM dual", "3"},
        {"SELECT TRUNC(1.15 * 3, 1) FROM dual", "3.4"},
        {"SELECT ROUND(1.005, 2) FROM dual", "1.01"},
        {"SELECT ROUND(2.675 * 1, 2) FROM dual", "2.68"},
        {"SELECT MOD(4.35 * 100, 5) FROM dual", "0"},
        {"SELECT CASE WHEN 0.1 + 0.2 = 0.3 THEN 'sim' ELSE 'não' END FROM dual", "sim"},
        {"SELECT COUNT(*) FROM dual WHERE 0.1 + 0.2 = 0.3", "1"},
        {"SELECT COUNT(*) FROM dual WHERE 4.35 * 100 < 435", "0"},
        {"SELECT id FROM korva_mat.item WHERE valor + 0.2 = 0.3", "2"},
        {"SELECT id FROM korva_mat.item WHERE 0.3 = valor * 1 + 0.1", "3"},
        {"SELECT TO_CHAR(0.1 + 0.2) FROM dual", ",3"},
        {"SELECT 'total ' || (4.35 * 100) FROM dual", "total 435"},
        {"SELECT REMAINDER(11, 4), REMAINDER(10, 4), REMAINDER(-11, 4) FROM dual", "-1|2|1"},
        {"SELECT MOD(-7, -1), MOD(11, 4), MOD(-11, 4) FROM dual", "0|3|-3"},
    };
    check(cases);
}

TEST_F(OracleRules, NumberColumnsRoundToTheirScaleAndRefuseTooLargeValues)
{
    // Rounding comes before the size check: 99999.5 rounds to 100000, which has six digits, and
    // NUMBER(5) refuses it. NUMBER(15,2) leaves 13 digits before the decimal point, so
    // 9999999999999.99 fits and 1e13 does not. The text '12,345' is read with a decimal comma, as
    // 12.345, and stored as 12.35. The last SELECT shows that the refused updates left qtd at
    // 99999.
    const RuleCase cases[] = {
        {"INSERT INTO korva_mat.item (id, nome, valor) VALUES (10, 'x', 1.005)", ""},
        {"SELECT valor FROM korva_mat.item WHERE id = 10", "1.01"},
        {"UPDATE korva_mat.item SET valor = -2.675, qtd = 2.5 WHERE id = 10", ""},
        {"SELECT valor, qtd FROM korva_mat.item WHERE id = 10", "-2.68|3"},
        {"UPDATE korva_mat.item SET valor = '12,345' WHERE id = 10", ""},
        {"SELECT valor FROM korva_mat.item WHERE id = 10", "12.35"},
        {"UPDATE korva_mat.item SET qtd = 99999 WHERE id = 10", ""},
        {"UPDATE korva_mat.item SET qtd = 100000 WHERE id = 10", "ORA-01438"},
        {"UPDATE korva_mat.item SET qtd = 99999.5 WHERE id = 10", "ORA-01438"},
        {"UPDATE korva_mat.item SET valor = 1e13 WHERE id = 10", "ORA-01438"},
        {"UPDATE korva_mat.item SET valor = 9999999999999.99 WHERE id = 10", ""},
        {"INSERT INTO korva_mat.item (id, nome) VALUES (12345678901, 'y')", "ORA-01438"},
        {"SELECT qtd FROM korva_mat.item WHERE id = 10", "99999"},
    };
    check(cases);
}

TEST_F(OracleRules, TextColumnsRefuseValuesLongerThanTheirSize)
{
    // The size counts characters: 'ação ímpar' has ten and fits VARCHAR2(10), though it takes 13
    // bytes in UTF-8. The concatenation is refused because it would make eleven.
    const RuleCase cases[] = {
        {"INSERT INTO korva_mat.item (id, nome) VALUES (20, 'dez letras')", ""},
        {"INSERT INTO korva_mat.item (id, nome) VALUES (21, 'onze letras')", "ORA-12899"},
        {"UPDATE korva_mat.item SET nome = nome || '!' WHERE id = 20", "ORA-12899"},
        {"UPDATE korva_mat.item SET nome = 'ação ímpar' WHERE id = 20", ""},
        {"SELECT nome FROM korva_mat.item WHERE id = 20", "ação ímpar"},
    };
    check(cases);
    // The message carries the real length, 12, the limit, 10, and the schema, table and column in
    // upper case.
    EXPECT_EQ(message(QStringLiteral("INSERT INTO korva_mat.item (id, nome) VALUES (22, 'doze letras!')")),
              QStringLiteral("ORA-12899: valor muito grande para a coluna \"KORVA_MAT\".\"ITEM\".\"NOME\" (real: 12, máximo: 10)"));
}

TEST_F(OracleRules, DivisionByZeroAndOverflowAreErrors)
{
    // Row 1 has qtd 3, so qtd - 3 is the zero divisor there. Division keeps its fraction even
    // between whole numbers: 10 / -4 is -2.5. MOD by zero returns the dividend, while REMAINDER by
    // zero is an error. 1e308 * 10 exceeds a double's range, and the overflow must surface as
    // ORA-01426 when the value is printed, joined to text or rounded.
    const RuleCase cases[] = {
        {"SELECT 1 / 0 FROM dual", "ORA-01476"},
        {"SELECT COUNT(*) FROM dual WHERE 1 / 0 = 1", "ORA-01476"},
        {"SELECT id / (qtd - 3) FROM korva_mat.item WHERE id = 1", "ORA-01476"},
        {"SELECT 10 / -4, 1 / 8 FROM dual", "-2.5|0.125"},
        {"SELECT id FROM korva_mat.item WHERE 10 / qtd > 4", "2;3"},
        {"SELECT REMAINDER(1, 0) FROM dual", "ORA-01476"},
        {"SELECT MOD(5, 0) FROM dual", "5"},
        {"SELECT TO_CHAR(1e308 * 10) FROM dual", "ORA-01426"},
        {"SELECT 'x' || 1e308 * 10 FROM dual", "ORA-01426"},
        {"SELECT POWER(10, 400) FROM dual", "ORA-01426"},
        {"SELECT ROUND(1e308 * 10) FROM dual", "ORA-01426"},
    };
    check(cases);
}

TEST_F(OracleRules, RownumLimitsTheRowsBeforeTheyAreAggregated)
{
    // Three rows have qtd > 1, so a limit applied to the aggregate's single result row would give
    // 3 instead of 1. ROWNUM numbers only the rows that pass, so the first candidate is 1; "= 2"
    // and "> 1" reject it and no row can ever become the second. The SUM covers ids 1 and 2: 3 + 1
    // = 4. With ORDER BY id DESC the two rows are taken first and sorted afterwards, giving 2;1
    // and not 4;3.
    const RuleCase cases[] = {
        {"SELECT COUNT(*) FROM korva_mat.item WHERE qtd > 1 AND ROWNUM = 1", "1"},
        {"SELECT COUNT(*) FROM korva_mat.item WHERE qtd > 100 AND ROWNUM = 1", "0"},
        {"SELECT COUNT(*) FROM korva_mat.item WHERE ROWNUM = 2", "0"},
        {"SELECT COUNT(*) FROM korva_mat.item WHERE ROWNUM <= 3", "3"},
        {"SELECT COUNT(*) FROM korva_mat.item i WHERE ROWNUM < 3 AND i.qtd > 0", "2"},
        {"SELECT SUM(i.qtd) FROM korva_mat.item i WHERE ROWNUM <= 2", "4"},
        {"SELECT COUNT(DISTINCT qtd) FROM korva_mat.item WHERE ROWNUM <= 2", "2"},
        {"SELECT qtd, COUNT(*) FROM korva_mat.item WHERE ROWNUM <= 3 GROUP BY qtd ORDER BY qtd", "1|1;2|1;3|1"},
        {"SELECT id FROM korva_mat.item WHERE ROWNUM > 1", ""},
        {"SELECT COUNT(*) FROM korva_mat.item WHERE ROWNUM > 1", "0"},
        {"SELECT COUNT(*) FROM korva_mat.item WHERE ROWNUM > 0", "4"},
        {"SELECT COUNT(*) FROM korva_mat.item WHERE ROWNUM >= 1", "4"},
        {"SELECT id FROM korva_mat.item WHERE ROWNUM <= 2 ORDER BY id DESC", "2;1"},
    };
    check(cases);
}

TEST_F(OracleRules, NextvalGivesOneValuePerRowAndCurrvalThatValue)
{
    // The order of the cases matters, because each one continues the same sequence. CURRVAL reads
    // the row's new value even when written before NEXTVAL, hence 2|2. The single insert uses 3,
    // and the insert from item's four rows uses 4 to 7, one number per row although NEXTVAL
    // appears twice. That makes five rows with a equal to b, CURRVAL 7, and then 8 and 9 for the
    // last query.
    const RuleCase cases[] = {
        {"SELECT korva_mat.sq_item.NEXTVAL, korva_mat.sq_item.NEXTVAL, korva_mat.sq_item.CURRVAL FROM dual", "1|1|1"},
        {"SELECT korva_mat.sq_item.CURRVAL, korva_mat.sq_item.NEXTVAL FROM dual", "2|2"},
        {"INSERT INTO korva_mat.par (b, a) VALUES (korva_mat.sq_item.NEXTVAL, korva_mat.sq_item.CURRVAL)", ""},
        {"SELECT a, b FROM korva_mat.par", "3|3"},
        {"INSERT INTO korva_mat.par SELECT korva_mat.sq_item.NEXTVAL, korva_mat.sq_item.NEXTVAL FROM korva_mat.item", ""},
        {"SELECT COUNT(*), COUNT(DISTINCT a), SUM(CASE WHEN a = b THEN 1 ELSE 0 END) FROM korva_mat.par", "5|5|5"},
        {"SELECT korva_mat.sq_item.CURRVAL FROM dual", "7"},
        {"SELECT korva_mat.sq_item.NEXTVAL FROM korva_mat.item WHERE id <= 2", "8;9"},
    };
    check(cases);
}

// SSSSS is the seconds since midnight: 13 * 3600 + 5 * 60 + 9 = 47109. D is 2 because the week is
// counted from Sunday. WW and W both start counting on the 1st, so day 15 falls in week (15 - 1) /
// 7 + 1 = 3. Text in double quotes inside a mask is copied as it stands, and one unknown element
// refuses the whole mask.
TEST_F(OracleRules, ToCharPrintsEveryDateMaskAndRefusesUnknownOnes)
{
    // 15/01/2024 13:05:09 is a Monday of the third week.
    const RuleCase cases[] = {
        {"SELECT TO_CHAR(data, 'WW IW W') FROM korva_mat.item WHERE id = 1", "03 03 3"},
        {"SELECT TO_CHAR(data, 'Y YY YYY YYYY Y,YYY') FROM korva_mat.item WHERE id = 1", "4 24 024 2024 2,024"},
        {"SELECT TO_CHAR(data, 'CC Q J') FROM korva_mat.item WHERE id = 1", "21 1 2460325"},
        {"SELECT TO_CHAR(data, 'DDD SSSSS FF3') FROM korva_mat.item WHERE id = 1", "015 47109 000"},
        {"SELECT TO_CHAR(data, 'DD/MM/YYYY HH:MI AM') FROM korva_mat.item WHERE id = 1", "15/01/2024 01:05 PM"},
        {"SELECT TO_CHAR(data, 'Dy, DD \"de\" fmMonth RM') FROM korva_mat.item WHERE id = 1", "Seg, 15 de Janeiro I"},
        {"SELECT TO_CHAR(data, 'DDTH IYYY D') FROM korva_mat.item WHERE id = 1", "15TH 2024 2"},
        {"SELECT TO_CHAR(data, 'DD/MM/AAAA') FROM korva_mat.item WHERE id = 1", "ORA-01821"},
        {"SELECT TO_CHAR(data, 'HH24:MI:ZZ') FROM korva_mat.item WHERE id = 1", "ORA-01821"},
        {"SELECT TO_CHAR(SYSDATE, 'DD-MM-YYYY BOGUS') FROM dual", "ORA-01821"},
    };
    check(cases);
    // Masks kept in the settings arrive as bound values.
    const QDateTime d(QDate(2024, 1, 15), QTime(13, 5, 9));
    EXPECT_EQ(run(QStringLiteral("SELECT TO_CHAR(:d, :m) FROM dual"), {d, QStringLiteral("IW/YYYY")}), QStringLiteral("03/2024"));
    EXPECT_EQ(run(QStringLiteral("SELECT TO_CHAR(:d, :m) FROM dual"), {d, QStringLiteral("WW")}), QStringLiteral("03"));
    // The same placeholder also takes a number mask: G prints the point, D the comma, and the two
    // zeros fill the fraction up to ",50".
    EXPECT_EQ(run(QStringLiteral("SELECT TO_CHAR(:n, :m) FROM dual"), {1234.5, QStringLiteral("FM9G990D00")}),
              QStringLiteral("1.234,50"));
}

TEST_F(OracleRules, ToDateRefusalsCarryOraclesCodes)
{
    // The code depends on which part fails. Day 32 is outside the range of days (01847), while 31
    // April and 29 February 2023 are days their month lacks (01839). Text left over after the mask
    // gives 01830, and text that ends before it gives 01840. TO_DATE without a mask and plain text
    // assigned to a DATE column go through the same day check. 29/02/2024 is the leap-year
    // counterpart that must pass.
    const RuleCase cases[] = {
        {"SELECT TO_DATE('31/04/2024', 'DD/MM/YYYY') FROM dual", "ORA-01839"},
        {"SELECT TO_DATE('29/02/2023', 'DD/MM/YYYY') FROM dual", "ORA-01839"},
        {"SELECT TO_DATE('15/13/2024', 'DD/MM/YYYY') FROM dual", "ORA-01843"},
        {"SELECT TO_DATE('15/XYZ/2024', 'DD/MON/YYYY') FROM dual", "ORA-01843"},
        {"SELECT TO_DATE('32/01/2024', 'DD/MM/YYYY') FROM dual", "ORA-01847"},
        {"SELECT TO_DATE('15/01/2024 25:00', 'DD/MM/YYYY HH24:MI') FROM dual", "ORA-01850"},
        {"SELECT TO_DATE('15/01/2024 10:61', 'DD/MM/YYYY HH24:MI') FROM dual", "ORA-01851"},
        {"SELECT TO_DATE('15/01/2024 10', 'DD/MM/YYYY') FROM dual", "ORA-01830"},
        {"SELECT TO_DATE('15/01', 'DD/MM/YYYY') FROM dual", "ORA-01840"},
        {"SELECT TO_DATE('ab/01/2024', 'DD/MM/YYYY') FROM dual", "ORA-01858"},
        {"SELECT TO_DATE('15/01/2024', 'DD/MM/AAAA') FROM dual", "ORA-01821"},
        {"SELECT TO_DATE('31/04/2024') FROM dual", "ORA-01839"},
        {"UPDATE korva_mat.item SET data = '30/02/2024' WHERE id = 1", "ORA-01839"},
        {"SELECT TO_CHAR(TO_DATE('29/02/2024', 'DD/MM/YYYY'), 'YYYY-MM-DD') FROM dual", "2024-02-29"},
    };
    check(cases);
}

TEST_F(OracleRules, ConstraintErrorsCarryOraclesCodesAndNames)
{
    struct Refusal {
        const char* sql;
        const char* message;
    };
    // Names come out in upper case with their schema. The NULL cases differ by statement, 01400
    // for INSERT and 01407 for UPDATE. The DELETE is refused because the fixture's filho row
    // points at item 1; only its code is compared, which is why the loop uses startsWith.
    const Refusal refusals[] = {
        {"INSERT INTO korva_mat.item (id, nome) VALUES (1, 'outro')", "ORA-00001: restrição exclusiva (KORVA_MAT.PK_ITEM) violada"},
        {"INSERT INTO korva_mat.item (id, nome) VALUES (30, 'caju')",
         "ORA-00001: restrição exclusiva (KORVA_MAT.UK_ITEM_NOME) violada"},
        {"INSERT INTO korva_mat.item (id) VALUES (31)", "ORA-01400: não é possível inserir NULL em (\"KORVA_MAT\".\"ITEM\".\"NOME\")"},
        {"UPDATE korva_mat.item SET nome = NULL WHERE id = 2",
         "ORA-01407: não é possível atualizar (\"KORVA_MAT\".\"ITEM\".\"NOME\") para NULL"},
        {"INSERT INTO korva_mat.filho VALUES (2, 99)",
         "ORA-02291: restrição de integridade (KORVA_MAT.FK_FILHO_ITEM) violada - chave mãe não localizada"},
        {"DELETE FROM korva_mat.item WHERE id = 1", "ORA-02292"},
    };
    // On a failure the statement runs a second time to print its message, so for one that wrongly
    // succeeded the printed text comes from that second run.
    for (const Refusal& r : refusals)
        EXPECT_TRUE(message(QString::fromUtf8(r.sql)).startsWith(QString::fromUtf8(r.message)))
            << r.sql << " gave " << message(QString::fromUtf8(r.sql)).toStdString();
    // Inside a block the same texts come out.
    EXPECT_TRUE(message(QStringLiteral("BEGIN INSERT INTO korva_mat.item (id, nome) VALUES (1, 'x'); END;")).startsWith(QStringLiteral("ORA-00001")));
}

TEST_F(OracleRules, FormsOracleAccepts)
{
    // The first statements prepare the later ones. Item 1 ends with qtd 7 and the name 'abacates',
    // and item 4 is deleted, so it is missing from the lists. Ordered by valor, the remaining ids
    // are 2 (0.1), 3 (0.2) and 1 (10.5); LISTAGG without a separator joins them as 231.
    // REMAINDER(7.5, 2) takes 3.75 to 4 and leaves 7.5 - 8 = -0.5.
    const RuleCase cases[] = {
        {"UPDATE korva_mat.item i SET i.qtd = 7, nome = 'abacates' WHERE i.id = 1", ""},
        {"SELECT qtd, nome FROM korva_mat.item WHERE id = 1", "7|abacates"},
        {"DELETE FROM korva_mat.filho f WHERE f.id = 1", ""},
        {"DELETE korva_mat.item i WHERE i.id = 4", ""},
        {"SELECT COUNT(*) FROM korva_mat.item", "3"},
        {"SELECT TRIM('x' FROM 'xxaxx'), TRIM(LEADING 'x' FROM 'xxaxx'), TRIM(TRAILING 'x' FROM 'xxaxx') FROM dual", "a|axx|xxa"},
        {"SELECT TRIM(BOTH 'x' FROM 'xxaxx'), '[' || TRIM(LEADING FROM '  a ') || ']', TRIM(FROM ' b ') FROM dual", "a|[a ]|b"},
        {"SELECT REMAINDER(7.5, 2) FROM dual", "-0.5"},
        {"SELECT LISTAGG(nome, ', ') WITHIN GROUP (ORDER BY nome DESC) FROM korva_mat.item", "caju, banana, abacates"},
        {"SELECT LISTAGG(id) WITHIN GROUP (ORDER BY valor) FROM korva_mat.item", "231"},
        {"SELECT qtd, LISTAGG(id, '-') WITHIN GROUP (ORDER BY id) FROM korva_mat.item GROUP BY qtd ORDER BY qtd", "1|2;2|3;7|1"},
    };
    check(cases);
}

TEST_F(OracleRules, FunctionsRefuseAWrongNumberOfArguments)
{
    // The code varies by function: CONCAT and NVL answer 00909 for a wrong count, the others 00938
    // for too few, and SUBSTR 00939 for too many. The last case makes sure correct calls still
    // pass.
    const RuleCase cases[] = {
        {"SELECT LEAST() FROM dual", "ORA-00938"},
        {"SELECT GREATEST() FROM dual", "ORA-00938"},
        {"SELECT GREATEST(*) FROM dual", "ORA-00938"},
        {"SELECT DECODE() FROM dual", "ORA-00938"},
        {"SELECT DECODE(1) FROM dual", "ORA-00938"},
        {"SELECT DECODE(1, 2) FROM dual", "ORA-00938"},
        {"SELECT CONCAT() FROM dual", "ORA-00909"},
        {"SELECT CONCAT('a') FROM dual", "ORA-00909"},
        {"SELECT NVL(1) FROM dual", "ORA-00909"},
        {"SELECT SUBSTR('abc', 1, 2, 3) FROM dual", "ORA-00939"},
        {"SELECT TRUNC() FROM dual", "ORA-00938"},
        {"SELECT GREATEST(3, 7, 5), LEAST(3, 7, 5), DECODE(1, 1, 'um'), CONCAT('a', 'b') FROM dual", "7|3|um|ab"},
    };
    check(cases);
}

TEST_F(OracleRules, DeepNestingAndHugeLengthsAreRefusedOrCapped)
{
    // Repeats the opening and closing text around the inner one: "(" at depth 3 around 1 gives
    // SELECT (((1))) FROM dual.
    auto nested = [](const QString& open, int depth, const QString& inner, const QString& close) {
        return QStringLiteral("SELECT ") + open.repeated(depth) + inner + close.repeated(depth) + QStringLiteral(" FROM dual");
    };
    // Deep nesting is refused before the translator recurses; a nesting well inside the
    // limit still runs.
    for (int depth : {9000, 101}) {
        // Depth 101 checks the refusal close to the limit and 9000 far beyond it. Only the word
        // "aninhada" is looked for, so the rest of the message may change.
        EXPECT_TRUE(message(nested(QStringLiteral("("), depth, QStringLiteral("1"), QStringLiteral(")"))).contains(QStringLiteral("aninhada")))
            << depth;
        EXPECT_TRUE(message(nested(QStringLiteral("NVL("), depth, QStringLiteral("1"), QStringLiteral(", 2)"))).contains(QStringLiteral("aninhada")))
            << depth;
    }
    EXPECT_EQ(run(nested(QStringLiteral("("), 90, QStringLiteral("1"), QStringLiteral(")"))), QStringLiteral("1"));
    // The innermost NVL turns NULL into 2 and each outer level passes it on, so the result is
    // right only if the nested calls are really evaluated.
    EXPECT_EQ(run(nested(QStringLiteral("NVL("), 30, QStringLiteral("NULL"), QStringLiteral(", 2)"))), QStringLiteral("2"));
    // Text results stop at 4,000 characters.
    const RuleCase cases[] = {
        {"SELECT LENGTH(LPAD('x', 1e18)) FROM dual", "4000"},
        {"SELECT LENGTH(RPAD('x', 5000, 'ab')) FROM dual", "4000"},
        {"SELECT LENGTH(LPAD('x', 4000, '-')) FROM dual", "4000"},
        {"SELECT LPAD('7', 3, '0') FROM dual", "007"},
    };
    // Too long a length is cut to 4000 without an error, even 1e18, and exactly 4000 is still
    // allowed.
    check(cases);
}

// The 15-digit decimal of x rounded by its digits to `places` decimals (half away from zero,
// or toward zero), read back as a double: what NUMBER's ROUND and TRUNC give.
double roundedByItsDigits(double x, int places, bool away)
{
    char text[64];
    // One digit before the point and 14 after make 15 significant digits. x must be finite, since
    // the loop below stops only at the 'e'.
    std::snprintf(text, sizeof text, "%.14e", x);
    const bool negative = text[0] == '-';
    std::string digits;
    const char* p = text + (negative ? 1 : 0);
    for (; *p != 'e'; ++p)
        if (*p != '.')
            digits += *p;
    // 1.005 prints as 1.00500000000000e+00, so the digits are 100500000000000 and integerDigits is
    // 0 + 1 = 1.
    const int integerDigits = std::atoi(p + 1) + 1;   // value = 0.digits * 10^integerDigits
    // How many leading digits survive: for 1.005 to two places, 1 + 2 = 3, which keeps "100" and
    // leaves '5' to decide the rounding.
    const int keep = integerDigits + places;
    // The places asked for reach past the 15 digits, so x comes back untouched, not even reduced
    // to 15 digits: 1e15 + 2 stays as it is.
    if (keep >= int(digits.size()))
        return x;
    // Even the first digit lies beyond the place after the last one kept, as with 1e-20. A keep of
    // exactly 0 must go on, because 0.5 to zero places still rounds up to 1.
    if (keep < 0)
        return 0.0;
    std::string kept = digits.substr(0, size_t(keep));
    int exponent = integerDigits;
    if (away && digits[size_t(keep)] >= '5') {
        int i = keep - 1;
        // Carries through trailing nines until a digit can take the extra one.
        for (; i >= 0 && kept[size_t(i)] == '9'; --i)
            kept[size_t(i)] = '0';
        if (i >= 0)
            ++kept[size_t(i)];
        else {
            // The carry ran off the front, or nothing was kept. 99999999999.995 to two places
            // keeps thirteen nines, which become a 1 and thirteen zeros; raising the exponent from
            // 11 to 12 makes the result 1e11.
            kept.insert(kept.begin(), '1');
            ++exponent;
        }
    }
    // Returns a positive zero for negative input too, so -0.5 truncated to zero places must be 0
    // and not -0; sameDouble tells the two apart.
    if (kept.find_first_not_of('0') == std::string::npos)
        return 0.0;
    // The text is parsed again so that the result is the double nearest to the decimal: "0.101e1"
    // gives 1.01.
    return std::strtod(((negative ? "-0." : "0.") + kept + "e" + std::to_string(exponent)).c_str(), nullptr);
}

bool sameDouble(double a, double b)
{
    // == treats 0.0 and -0.0 as equal, so the sign is compared as well. There is no tolerance: the
    // results must match exactly.
    return a == b && std::signbit(a) == std::signbit(b);
}

// ROUND, TRUNC and the decimal value take a shortcut for values clear of the rounding
// point: whatever road a value takes, the result is the one its 15 digits give, for the
// halves a double misses (1.005, 2.675), values a hair from a half or a whole, products
// (10.013 * 3, 0.1 + 0.2), negatives, tiny and large values and a sweep of random weights.
TEST(DecimalRoundings, EveryValueRoundsAsItsFifteenDigitsSay)
{
    std::vector<double> values = {1.005, 2.675, 0.125, 0.5, 1.5, 2.5, -2.5, -0.5, 0.05, 0.049999999999999996, 10.013 * 3,
                                  0.1 + 0.2, 4.35 * 100, 1.15 * 3, 434.99999999999994, 0.30000000000000004, 1e-20, -1e-20,
                                  123456789.125, 99999999999.995, 1e11 - 0.5, 1e15 + 2, 5e-324, 0.9999999999999999,
                                  -0.9999999999999999, 1234.5678, -1234.5678, 5120.5, 15432.75, 0.35, 10.013};
    for (const char* t : {"0.0005", "0.0015", "1.0000005", "12.3449999999", "12.345", "7.77775", "-7.77775", "0.000049999"})
        values.push_back(std::strtod(t, nullptr));
    // The count is fixed before the loop, which appends to the same vector and would otherwise
    // chase its own additions without end.
    const std::size_t tricky = values.size();
    for (std::size_t i = 0; i < tricky; ++i) {
        // For a positive value these are the doubles right below and right above it, where a
        // shortcut near a rounding point is most likely to go wrong.
        values.push_back(std::nextafter(values[i], 0.0));
        values.push_back(std::nextafter(values[i], 1e300));
    }
    // A fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 random(20261217);
    for (int i = 0; i < 20000; ++i) {
        const int places = int(random() % 7);
        const long long units = (long long)(random() % 2000000000ULL) - 1000000000LL;
        // Builds a decimal with up to six places, such as 12345 and 3 giving "12345e-3", or
        // 12.345. Parsing text yields the nearest double without a division's own rounding.
        values.push_back(std::strtod((std::to_string(units) + "e-" + std::to_string(places)).c_str(), nullptr));
        // Dividing by 997 adds values whose fractions mostly do not end within a few places.
        values.push_back(double(units) / 997.0);
    }
    for (const double x : values) {
        char expectedValue[64];
        std::snprintf(expectedValue, sizeof expectedValue, "%.14e", x);
        // The decimal value of x is its 15-digit text read back, so 0.30000000000000004 must
        // become exactly 0.3. ASSERT ends the test at the first mismatch, which keeps tens of
        // thousands of values from flooding the output.
        ASSERT_TRUE(sameDouble(decimalValue(x), std::strtod(expectedValue, nullptr))) << expectedValue;
        for (int places = 0; places <= 6; ++places) {
            // Both directions are tested at each number of places, since a value such as 2.675
            // parts them: to two places it rounds to 2.68 and truncates to 2.67.
            ASSERT_TRUE(sameDouble(roundHalfAway(x, places), roundedByItsDigits(x, places, true)))
                << expectedValue << " rounded to " << places << ": " << roundHalfAway(x, places);
            ASSERT_TRUE(sameDouble(truncDigits(x, places), roundedByItsDigits(x, places, false)))
                << expectedValue << " truncated to " << places << ": " << truncDigits(x, places);
        }
    }
}

} // namespace
