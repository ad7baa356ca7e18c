// The customers' shipping-file writer: the three text kinds, the column-name conventions,
// the masks, the layout kind lookup and the errors that stop a file.
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"

#include "edoc/ArquivoExportacao.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace edoc;

namespace {

// The header is more than a label: the writer takes its treatment of a column from it, so Texto
// Fixo and Zeros columns print their mask and a Data column is reordered as a date.
struct ColunaCaso {
    const char* expressao;   // SQL of the value
    const char* titulo;      // the column header the layout gives it
    const char* mascara;     // FORMATO of the layout field
};

struct CasoArquivo {
    const char* nome;
    // F is fixed width, T parts the fields with commas and P with semicolons; the letter X, which
    // is none of these, gives an empty file.
    const char* tipo;
    std::vector<ColunaCaso> colunas;
    const char* linha;       // the line written, without its CR LF
};

// gera() stores a layout built from the case, runs the writer over a one-row query and returns the
// bytes of the file. Layout rows and query come from the same columns in the same order, so value,
// header and mask stay in step.
class ArquivoExportacaoTest : public korva::test::BizDbTest {
protected:
    QTemporaryDir pasta;

    // A layout of that kind with one field per column and the query over DUAL.
    QByteArray gera(const CasoArquivo& c, ArquivoExportacao& arquivo, int idLayout = 900)
    {
        // Clears the layout of an earlier call, fields first and then the layout itself, so that a
        // test can call gera() again under the same id.
        conn().execute(QStringLiteral("DELETE FROM korva_ven.layout_exp_rec_campos WHERE id_layout_arquivo_exp_rec = :1"), {idLayout});
        conn().execute(QStringLiteral("DELETE FROM korva_ven.layout_arquivo_exp_rec WHERE id_layout_arquivo_exp_rec = :1"), {idLayout});
        conn().execute(QStringLiteral("INSERT INTO korva_ven.layout_arquivo_exp_rec (id_layout_arquivo_exp_rec, descricao, formato) VALUES (:1, 'Teste', :2)"),
                       {idLayout, QString::fromUtf8(c.tipo)});
        QStringList select;
        int ordem = 0;
        for (const ColunaCaso& col : c.colunas) {
            // Starts at 1: the first column of layout 900 becomes field CAMPO_TESTE_1 with key
            // 90001 and order 10.
            ++ordem;
            const QString campo = QStringLiteral("CAMPO_TESTE_%1").arg(ordem);
            conn().execute(QStringLiteral("DELETE FROM korva_ven.exp_expedicao_campos WHERE campo = :1"), {campo});
            conn().execute(QStringLiteral("INSERT INTO korva_ven.exp_expedicao_campos (campo, descricao) VALUES (:1, :2)"),
                           {campo, QString::fromUtf8(col.titulo)});
            conn().execute(QStringLiteral("INSERT INTO korva_ven.layout_exp_rec_campos (id_layout_exp_rec_campos, id_layout_arquivo_exp_rec, campo, formato, ordem)"
                                          " VALUES (:1, :2, :3, :4, :5)"),
                           {idLayout * 100 + ordem, idLayout, campo, QString::fromUtf8(col.mascara), ordem * 10});
            // The quoted alias makes the header the column name of the query, accents and spaces
            // included. A header holding a double quote would end the alias early and cannot be
            // used here.
            select << QString::fromUtf8(col.expressao) + QStringLiteral(" \"") + QString::fromUtf8(col.titulo) + u'"';
        }
        platform::db::Query q(QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM DUAL"));
        q.open();
        // Same path on every call, so these tests also need the writer to replace the old file
        // rather than append to it.
        const QString caminho = pasta.filePath(QStringLiteral("EXPEDICAO_NF1.txt"));
        arquivo.gerarArquivoExportacao(q, QString::fromUtf8(c.tipo), idLayout, caminho);
        QFile f(caminho);
        // gtest's ASSERT macros need a function returning void, so a file that cannot be opened is
        // recorded here and then reads as empty bytes.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
};

TEST_F(ArquivoExportacaoTest, EachKindWritesItsColumnsByTheirNamesAndMasks)
{
    // Some results are easy to misread. A null number under 999 is one blank in the fixed kind,
    // not three; in the comma kind it is empty as first field and 0 as second, giving ",0". The
    // comma kind turns commas inside values into points, so 'Cliente, A' and '1,5 kg' do not add
    // fields, and the semicolon kind turns the semicolon of a fixed text into a blank. In that
    // kind a number under 999990,00 keeps its comma: 1234.5 gives 1234,50.
    const std::vector<CasoArquivo> casos = {
        {"fixed text prints its mask whatever the value", "F", {{"'qualquer'", "Texto Fixo Cabeçalho", "ABC 123"}}, "ABC 123"},
        {"fixed width pads a text to its mask", "F", {{"'Carne'", "Produto", "XXXXXXXX"}, {"'Fim'", "Obs", "XXXX"}}, "Carne   Fim "},
        {"fixed width: a null number with a 9 mask is one blank", "F", {{"CAST(NULL AS NUMBER(15,2))", "Peso", "999"}, {"'X'", "Obs", "XX"}}, " X "},
        {"fixed width: a number with a zero mask and a decimal comma", "F", {{"12.5", "Valor", "000000,00"}}, "000012,50"},
        {"fixed width: a null number with a zero mask is zero", "F", {{"CAST(NULL AS NUMBER(15,2))", "Valor", "0000"}}, "0000"},
        {"fixed width: a Data column in the mask's date order", "F", {{"'25/12/2026'", "Data Embarque", "yyyymmdd"}}, "20261225"},
        {"fixed width: a time column through the database mask", "F", {{"TO_DATE('25/12/2026 14:35:07', 'DD/MM/YYYY HH24:MI:SS')", "Hora Saida", "HH24MISS"}}, "143507"},
        {"fixed width: a text under a 9 mask as an edit mask", "F", {{"'12345678'", "Cep", "99999-999"}}, "12345-678"},
        {"fixed width: a text number under a zero mask", "F", {{"'42'", "Quantidade", "00000"}}, "00042"},
        {"comma kind: fields trimmed, a comma in a later value becomes a point", "T",
         {{"'Cliente, A'", "Cliente", "X"}, {"'1,5 kg'", "Obs", "X"}, {"7", "Caixas", "99999"}}, "Cliente. A,1.5 kg,7"},
        {"comma kind: Zeros and fixed texts print their masks", "T",
         {{"'x'", "Zeros Iniciais", "0000"}, {"'y'", "Texto Fixo", "NF"}}, "0000,NF"},
        {"comma kind: a null number with a 9 mask is blank in the first field only", "T",
         {{"CAST(NULL AS NUMBER(15,2))", "Peso", "999"}, {"CAST(NULL AS NUMBER(15,2))", "Tara", "999"}}, ",0"},
        {"comma kind: a date after the first field takes the mask", "T",
         {{"'A'", "Codigo", "X"}, {"'05/01/2026'", "Entrega", "dd-mm-yyyy"}}, "A,05-01-2026"},
        {"semicolon kind: first field fixed-width, later ones trimmed", "P",
         {{"'Ab'", "Nome", "XXXX"}, {"'5,25'", "Peso", "X"}, {"'x'", "Texto Fixo", "A;B"}}, "Ab;5.25;A B"},
        {"semicolon kind: a number with a comma mask and a null one", "P",
         {{"'C'", "Codigo", "X"}, {"1234.5", "Valor", "999990,00"}, {"CAST(NULL AS NUMBER(15,2))", "Desconto", "99,99"}}, "C;1234,50;"},
        {"fixed width: an integer under a 9 mask is padded to the width", "F", {{"7", "Caixas", "99999"}, {"'|'", "Fim", "X"}}, "7    |"},
        {"semicolon kind: a later Zeros column", "P", {{"'C'", "Codigo", "X"}, {"'9'", "Zeros", "000"}}, "C;000"},
    };
    for (const CasoArquivo& c : casos) {
        SCOPED_TRACE(c.nome);
        ArquivoExportacao arquivo;
        const QByteArray bytes = gera(c, arquivo);
        EXPECT_EQ(bytes, QByteArray(c.linha) + "\r\n");
    }
}

TEST_F(ArquivoExportacaoTest, AccentsInTheWindowsCodePageAndOtherKindsWriteAnEmptyFile)
{
    ArquivoExportacao arquivo;
    // E7 and E3 are ç and ã as single bytes in the Windows code page; in UTF-8 they would take two
    // bytes each.
    EXPECT_EQ(gera({"", "T", {{"'Ação'", "Nome", "X"}}, ""}, arquivo), QByteArray("A\xE7\xE3o\r\n"));
    EXPECT_EQ(gera({"", "X", {{"'Ação'", "Nome", "X"}}, ""}, arquivo), QByteArray());
    // The second gera() stored layout 900 again with kind X, so this reads the kind back from the
    // table; an id without a layout gives an empty text.
    EXPECT_EQ(retornaFormatoLayoutArquivo(900), QStringLiteral("X"));
    EXPECT_EQ(retornaFormatoLayoutArquivo(123456), QString());
}

TEST_F(ArquivoExportacaoTest, AQueryWithoutRowsGivesAnEmptyFile)
{
    conn().execute(QStringLiteral("INSERT INTO korva_ven.layout_arquivo_exp_rec (id_layout_arquivo_exp_rec, formato) VALUES (901, 'F')"));
    // 1 = 0 keeps the column but returns no row. The file must still be created, since the test
    // opens it below.
    platform::db::Query q(QStringLiteral("SELECT 'A' \"Nome\" FROM DUAL WHERE 1 = 0"));
    q.open();
    const QString caminho = pasta.filePath(QStringLiteral("vazio.txt"));
    ArquivoExportacao().gerarArquivoExportacao(q, QStringLiteral("F"), 901, caminho);
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().isEmpty());
}

TEST_F(ArquivoExportacaoTest, AValueThatIsNoNumberUnderANumericMaskStopsTheFileNamingTheColumn)
{
    ArquivoExportacao arquivo;
    try {
        // Codigo is written without trouble and doze under 0000 fails, so the label must have
        // moved on to column 2 by then.
        gera({"", "F", {{"'A'", "Codigo", "X"}, {"'doze'", "Quantidade", "0000"}}, ""}, arquivo);
        FAIL() << "no error";
    } catch (const platform::db::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Quantidade"))) << e.message().toStdString();
    }
    EXPECT_EQ(arquivo.colunaAtual(), QStringLiteral("2 - Quantidade"));
}

TEST_F(ArquivoExportacaoTest, MaskRoutines)
{
    // A null text still fills the whole width, and a longer text is cut to it: ABCDE under XXX
    // gives ABC.
    EXPECT_EQ(completarComEspacos(QStringLiteral("XXXXX"), QString()), QStringLiteral("     "));
    EXPECT_EQ(completarComEspacos(QStringLiteral("XXX"), QStringLiteral("ABCDE")), QStringLiteral("ABC"));
    // FM leaves no trace in the result, and the mask's own decimal sign decides which one is
    // printed: 3.5 gives 3,50 or 3.50.
    EXPECT_EQ(formatarNumeroMascara(QStringLiteral("FM999990,00"), 3.5), QStringLiteral("3,50"));
    EXPECT_EQ(formatarNumeroMascara(QStringLiteral("999990.00"), 3.5), QStringLiteral("3.50"));
    EXPECT_EQ(formatarDataMascara(QStringLiteral("01/02/2026 08:09:10"), QStringLiteral("HH24,MI")), QStringLiteral("08.09"));
}

// The statements the mask routines are equal to, run on the business database with the
// session's national settings.
QString resultadoDaInstrucao(const char* sql, const std::vector<std::pair<const char*, QVariant>>& valores)
{
    // A database error becomes a text, so that inputs which both sides refuse are compared by
    // message instead of ending the test.
    try {
        platform::db::Query q(QString::fromUtf8(sql));
        for (const auto& [nome, valor] : valores)
            q.paramByName(QString::fromLatin1(nome)).setValue(valor);
        q.open();
        return q.isEmpty() ? QString() : q.field(0).asString();
    } catch (const platform::db::Error& e) {
        return QStringLiteral("erro: ") + e.message();
    }
}

QString resultadoDaRotina(const std::function<QString()>& rotina)
{
    try {
        return rotina();
    } catch (const platform::db::Error& e) {
        return QStringLiteral("erro: ") + e.message();
    }
}

TEST_F(ArquivoExportacaoTest, MaskRoutinesGiveWhatTheDatabaseStatementsGive)
{
    // G and D in a mask such as 9G999D99 take their signs from these settings, so they have to be
    // in place before the comparisons.
    conn().execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
    // Some of these are no number masks, such as dd/mm/yyyy and the empty one; there the routine
    // has to fail or answer just as the statement does.
    const char* mascarasNumero[] = {"0000000,000", "0000,000", "000000", "00000000", "0000000000,00", "999990,00", "FM999990,00",
                                    "999990.00", "99,99", "999", "99999", "0000", "9G999D99", "X", "", "dd/mm/yyyy", "S990,0"};
    // Picked for rounding, sign and width: 2.675 lies a little below its written value in binary,
    // and 9999999.9995 at three decimals rounds up to eight integer digits, one more than
    // 0000000,000 holds.
    const double numeros[] = {0, -0.0, 3.5, -1234.5678, 2.675, 0.0005, -0.5, 10.013 * 7, 0.1 + 0.2, 9999999.9995, 1e12, -7,
                              std::numeric_limits<double>::quiet_NaN()};
    for (const char* m : mascarasNumero)
        for (const double v : numeros) {
            const QString mascara = QString::fromUtf8(m);
            // The statement adds FM itself and is given a point as decimal sign, so the mask is
            // brought to that form first.
            QString semVirgula = mascara;
            semVirgula.replace(u',', u'.');
            semVirgula.remove(QStringLiteral("FM"));
            QString esperado = resultadoDaInstrucao(
                "SELECT TRIM(LPAD(TO_CHAR(:VALOR, 'FM' || :MASCARA), LENGTH(TO_CHAR(:MASCARA)))) FROM DUAL",
                {{"VALOR", v}, {"MASCARA", semVirgula}});
            // The comma goes back in for masks that had one. Error texts are left out, since their
            // own points would be changed too.
            if (mascara.contains(u',') && !esperado.startsWith(QStringLiteral("erro: ")))
                esperado.replace(u'.', u',');
            EXPECT_EQ(resultadoDaRotina([&] { return formatarNumeroMascara(mascara, v); }).toStdString(), esperado.toStdString())
                << v << " under '" << m << "'";
        }

    const char* horas[] = {"01/02/2026 08:09:10", "31/12/2026 23:59:59", "25/12/2026", "", "31/02/2026 10:00:00", "hoje"};
    const char* mascarasHora[] = {"HH24,MI", "HH24MISS", "HH24:MI:SS", "yyyymmdd", "XXXX", "", "hh:mi am"};
    for (const char* h : horas)
        for (const char* m : mascarasHora) {
            QString mascara = QString::fromUtf8(m);
            const QString valor = QString::fromUtf8(h);
            const QString esperado = resultadoDaInstrucao(
                "SELECT TO_CHAR(TO_DATE(:VALOR, 'DD/MM/YYYY HH24:MI:SS'), :MASCARA) FROM DUAL",
                {{"VALOR", valor}, {"MASCARA", QString(mascara).replace(u',', u'.')}});
            EXPECT_EQ(resultadoDaRotina([&] { return formatarDataMascara(valor, mascara); }).toStdString(), esperado.toStdString())
                << h << " under '" << m << "'";
        }

    // The 4100 accented letters take 8200 bytes in UTF-8, and the last text begins with a
    // character that fills two QChars, so counting bytes, QChars or characters gives different
    // lengths.
    const QString textos[] = {QString(), QStringLiteral("Carne"), QStringLiteral("  Dianteiro  "), QStringLiteral("Açougue São João"),
                              QString(4100, u'é'), QStringLiteral("\U0001F969x")};
    const QString mascarasTexto[] = {QStringLiteral("XXXXXXXXXX"), QStringLiteral("X"), QString(), QStringLiteral("ÁÉÍ"),
                                     QString(4500, u'X')};
    for (const QString& t : textos)
        for (const QString& m : mascarasTexto) {
            // Oracle treats an empty text as null and RPAD would then return null, so a blank
            // stands in. An empty mask therefore means width 1: Carne gives C.
            const QString esperado = resultadoDaInstrucao("SELECT RPAD(:VALOR, LENGTH(:MASCARA)) FROM DUAL",
                                                          {{"VALOR", t.isEmpty() ? QStringLiteral(" ") : t},
                                                           {"MASCARA", m.isEmpty() ? QStringLiteral(" ") : m}});
            EXPECT_EQ(completarComEspacos(m, t).toStdString(), esperado.toStdString()) << t.left(20).toStdString() << " under "
                                                                                     << m.left(20).toStdString();
        }
}

} // namespace
