// The plain calls of Oracle's text functions give what the same functions give in a
// statement on the embedded database, value for value and error for error: each table runs
// both roads over the masks and values that shape customers' files (negative, zero, halves,
// NULL, texts longer than SQL holds, accents, a letter outside the BMP).
#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/OracleText.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <vector>

using namespace platform::db;

namespace {

// Runs the same text function twice, as a SELECT on a database opened for the test and as a direct
// C++ call, and compares the two results as text. sqlRoad and plainRoad both turn a caught Error
// into the same prefix plus its message, so a failure on one road must match a failure on the
// other, wording included. The expected values come from the statement, not from written
// constants, so what is checked is agreement. Number masks also depend on the separators in the
// connection's session, which both roads share.
class OracleTextRoads : public ::testing::Test {
protected:
    // Declared before conn: members are destroyed in reverse order, so the connection goes first
    // and the directory holding its file after it.
    korva::test::TempDir dir;
    std::unique_ptr<Connection> conn;

    void SetUp() override { conn = Connection::open(dir.file(QStringLiteral("texto.db"))); }

    // The statement's single value as text (NULL is empty), or "erro: " and its message.
    QString sqlRoad(const char* sql, const std::vector<QVariant>& values)
    {
        try {
            auto st = conn->prepare(QString::fromUtf8(sql));
            for (size_t i = 0; i < values.size(); ++i)
                st->bind(int(i), values[i]);
            st->execute();
            // A marker of its own keeps a missing row from passing for a NULL, which reads as
            // empty text.
            if (!st->next())
                return QStringLiteral("<sem linha>");
            const QVariant v = st->value(0);
            return isNull(v) ? QString() : v.toString();
        } catch (const Error& e) {
            return QStringLiteral("erro: ") + e.message();
        }
    }

    // Takes a callable, not a finished text, so that the call runs inside the try; a plain
    // argument would be evaluated, and throw, before this function began.
    static QString plainRoad(const std::function<QString()>& f)
    {
        try {
            return f();
        } catch (const Error& e) {
            return QStringLiteral("erro: ") + e.message();
        }
    }
};

const double kNulo = std::numeric_limits<double>::quiet_NaN();

TEST_F(OracleTextRoads, ToCharOfANumberUnderEveryMaskKind)
{
    // Each mask also prepared once (OracleNumberMask) and reused for every value below.
    const double valores[] = {0, -0.0, 12.5, -1234.5678, 2.675, 0.005, -0.5, 0.1 + 0.2, 434.99999999999994, 10.013 * 3,
                              123456789.125, 1e15, -7, kNulo, std::numeric_limits<double>::infinity()};
    const char* mascaras[] = {"FM0000000.000", "FM0000.000", "FM000000", "FM0000000000.00", "FM999990.00", "FM999",
                              "FM9G999G990D00", "FM", "0000", "999.99", "99990,00", "S9990.0", "9990MI", "FM$990.00",
                              "FML999.00", "DD/MM/YYYY", "FMyyyymmdd", "", "FMXXXX"};
    for (const QChar separador : {QChar(u','), QChar(u'.')}) {
        conn->session().decimalSeparator = separador;
        conn->session().groupSeparator = separador == u',' ? u'.' : u',';
        // Built anew in each pass and after the separators are set, since a mask is constructed
        // from the session. The order follows mascaras, so preparadas[k] belongs to mascaras[k].
        // Construction stands outside plainRoad, so an Error for a bad mask has to come from
        // toChar; thrown here it would end the test.
        std::vector<OracleNumberMask> preparadas;
        for (const char* m : mascaras)
            preparadas.emplace_back(QString::fromUtf8(m), conn->session());
        for (const double v : valores)
            for (size_t k = 0; k < std::size(mascaras); ++k) {
                const char* m = mascaras[k];
                const QString mascara = QString::fromUtf8(m);
                const QString esperado = sqlRoad("SELECT TO_CHAR(:1, :2) FROM DUAL", {v, mascara});
                EXPECT_EQ(plainRoad([&] { return oracleToChar(v, mascara, conn->session()); }).toStdString(), esperado.toStdString())
                    << v << " under '" << m << "', decimal " << separador.toLatin1();
                EXPECT_EQ(plainRoad([&] { return preparadas[k].toChar(v); }).toStdString(), esperado.toStdString())
                    << v << " under the prepared '" << m << "', decimal " << separador.toLatin1();
            }
    }
}

TEST_F(OracleTextRoads, ToDateAndToCharOfADate)
{
    const char* textos[] = {"25/12/2026 14:35:07", "01/01/2000 00:00:00", "29/02/2024 23:59:59", "31/02/2026 10:00:00",
                            "25/12/2026", "25/12/2026 25:00:00", "abc", "", "25/12/2026 14:35:07 extra"};
    const char* mascaras[] = {"HH24MISS", "HH24:MI", "HH24:MI:SS", "yyyymmdd", "DD/MM/YYYY HH24:MI:SS", "Day, DD Month YYYY",
                              "XXXX", "", "HH.MI AM"};
    const QString formato = QStringLiteral("DD/MM/YYYY HH24:MI:SS");
    for (const char* t : textos) {
        const QString texto = QString::fromUtf8(t);
        // Both calls sit in one lambda, so an Error from reading the date is compared just like
        // one from formatting it.
        EXPECT_EQ(plainRoad([&] { return oracleToChar(oracleToDate(texto, formato), QStringLiteral("DD/MM/YYYY HH24:MI:SS")); })
                      .toStdString(),
                  sqlRoad("SELECT TO_CHAR(TO_DATE(:1, 'DD/MM/YYYY HH24:MI:SS'), 'DD/MM/YYYY HH24:MI:SS') FROM DUAL", {texto})
                      .toStdString())
            << t;
        for (const char* m : mascaras) {
            const QString mascara = QString::fromUtf8(m);
            EXPECT_EQ(plainRoad([&] { return oracleToChar(oracleToDate(texto, formato), mascara); }).toStdString(),
                      sqlRoad("SELECT TO_CHAR(TO_DATE(:1, 'DD/MM/YYYY HH24:MI:SS'), :2) FROM DUAL", {texto, mascara}).toStdString())
                << t << " under '" << m << "'";
        }
    }
}

TEST_F(OracleTextRoads, PaddingLengthAndTrimOfTexts)
{
    // The letter outside the BMP is one character but two UTF-16 units in a QString, so a length
    // taken from size() would be one too many.
    const QString textos[] = {QString(), QStringLiteral("Carne"), QStringLiteral("  dianteiro  bovino  "), QStringLiteral(" "),
                              QStringLiteral("Açougue São João Ltda"), QStringLiteral("\U0001F969 costela"),
                              QString(5000, u'x'), QStringLiteral("12345"), QStringLiteral("\tguia\t")};
    // Açougue São João Ltda has exactly 21 characters, so width 21 neither cuts nor pads it, while
    // 10 cuts it; 4000 and 4001 stand on both sides of the SQL text limit.
    const qint64 larguras[] = {-1, 0, 1, 3, 10, 21, 4000, 4001, 6000};
    for (const QString& t : textos) {
        // Oracle's LENGTH of an empty text is NULL; NVL turns it into 0 to match a plain function
        // that returns a number.
        EXPECT_EQ(plainRoad([&] { return QString::number(oracleLength(t)); }).toStdString(),
                  sqlRoad("SELECT NVL(LENGTH(:1), 0) FROM DUAL", {t}).toStdString())
            << t.left(30).toStdString();
        // Trim and the paddings are called without plainRoad: an Error from the plain call would
        // end the test instead of being compared.
        EXPECT_EQ(oracleTrim(t).toStdString(), sqlRoad("SELECT TRIM(:1) FROM DUAL", {t}).toStdString()) << t.left(30).toStdString();
        for (const qint64 n : larguras) {
            EXPECT_EQ(oracleLpad(t, n).toStdString(), sqlRoad("SELECT LPAD(:1, :2) FROM DUAL", {t, n}).toStdString())
                << t.left(30).toStdString() << " to " << n;
            EXPECT_EQ(oracleRpad(t, n).toStdString(), sqlRoad("SELECT RPAD(:1, :2) FROM DUAL", {t, n}).toStdString())
                << t.left(30).toStdString() << " to " << n;
            // A fill of two characters can be cut in the middle: Carne to 10 needs five more, so
            // Oracle gives 0ã0ã0Carne.
            EXPECT_EQ(oracleLpad(t, n, QStringLiteral("0ã")).toStdString(),
                      sqlRoad("SELECT LPAD(:1, :2, '0ã') FROM DUAL", {t, n}).toStdString())
                << t.left(30).toStdString() << " to " << n;
        }
    }
}

} // namespace
