// The NF-e text-layout export: the records of every document type against golden files
// made from the demo invoices (cp1252, carriage returns only), the numbering from nfini,
// the result list, the stored copies and the file, and the refused requests.
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"

#include "edoc/NFeTexto.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/text/CodePage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace edoc;

namespace {

// Reads the file as raw bytes: without QIODevice::Text nothing is converted, so carriage returns
// and cp1252 characters reach the comparisons as they were written. A file that cannot be opened
// gives an empty array and no error of its own. A missing golden therefore shows up in confere as
// a text compared with nothing, and in gera an unreadable output looks the same as no output.
QByteArray le(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The tests share one path: gera runs the generator and hands back the bytes of the file it wrote,
// and the test either compares them whole through confere or converts them with fromCp1252 and
// looks for fragments. The database side goes through conn(), so rows a test changes are rows the
// run reads. GoogleTest builds a new fixture object for each test, but the cases looped over
// inside one test share the same object, folder and connection.
class NFeTextoTest : public korva::test::BizDbTest {
protected:
    // Created with the fixture object and deleted with it, so each test starts from an empty
    // folder. The tests that expect no files can therefore list the whole folder instead of
    // looking for particular names.
    QTemporaryDir pasta;

    void SetUp() override
    {
        // Selects company 2 for the session before a run starts. The same number is written out in
        // the helpers and in the UPDATE statements of the tests, so changing it here means
        // changing it there too.
        conn().execute(QStringLiteral("BEGIN korva.pkg_korva.set_empresa(2); END;"));
        // Points the export at the temporary folder. path() has no trailing separator, which is
        // why the expected path in the golden test is built as the folder, a slash and the file
        // name. BadRequestsWriteNothing later overwrites this value with a folder that cannot be
        // written.
        conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET pasta_destino_nfe = :1 WHERE codigo_empresa = 2"), {pasta.path()});
    }

    // Turns the number printed on an incoming invoice into the internal sequence the generator
    // takes. Outgoing invoices are named in these tests directly by their sequence, such as 9601,
    // while incoming ones are named by number, such as 8801, and must pass through here first.
    qint64 entrada(int numero)
    {
        return conn().scalar(QStringLiteral("SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada WHERE codigo_empresa = 2 AND nota_entrada = :1"),
                             {numero}).toLongLong();
    }

    // The file of one run, with the date and time of its name checked and dropped.
    QByteArray gera(const std::vector<qint64>& notas, const char* tipo, double nfini, ResultadoNFeTexto* r = nullptr)
    {
        // A new generator for every call, so that nothing it may hold from one run can influence
        // the next one in the same test.
        GeradorNFeTexto g;
        // Errors are not caught here: a refused request leaves as an exception, which the refusal
        // test depends on, and then neither *r nor the return value is set.
        ResultadoNFeTexto res = g.gera(notas, QString::fromLatin1(tipo), nfini);
        // Copied before the file is read and whether or not there is one, so a caller can still
        // inspect the list of invoices not generated when the returned text is empty.
        if (r)
            *r = res;
        // An empty path means the run wrote no file, and it becomes an empty array. Tests use
        // isEmpty() on the result to tell the two outcomes apart.
        return res.caminho.isEmpty() ? QByteArray() : le(res.caminho);
    }

    // Compares the bytes and not the decoded text, so a character encoded differently counts as a
    // difference even if it would print the same. It returns void because ASSERT_TRUE leaves the
    // function with a plain return; such a failure ends this helper only, and the calling test
    // goes on.
    void confere(const QByteArray& texto, const char* golden)
    {
        // KORVA_EDOC_FIXTURES has to be a string literal supplied by the build, because it is
        // joined to "/nfe_texto/" as adjacent literals inside QStringLiteral.
        const QString arquivo = QStringLiteral(KORVA_EDOC_FIXTURES "/nfe_texto/") + QString::fromLatin1(golden);
        // With this variable set, even to an empty value, the golden is replaced by the text just
        // produced and then read back. The equality below compares the text with itself in such a
        // run, so what changed has to be judged from the differences in the golden files.
        if (qEnvironmentVariableIsSet("KORVA_GRAVA_GOLDEN")) {
            // Opening a file for writing does not create its folders, so a first recording would
            // fail without this.
            QDir().mkpath(QFileInfo(arquivo).absolutePath());
            // The scope of this object matters: its destructor flushes and closes the file at the
            // end of the block, before le opens the same path below. Moved outside the block, it
            // could leave part of the text in its buffer while the golden is read.
            QFile f(arquivo);
            // WriteOnly truncates, so nothing of a longer earlier golden remains after the new
            // end.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(texto);
        }
        const QByteArray esperado = le(arquivo);
        // This and the next check do not depend on the golden, so they still hold the line-ending
        // rule in a run that records it: records are separated by a carriage return alone, and the
        // last one is closed by one too.
        EXPECT_FALSE(texto.contains('\n')) << golden;
        EXPECT_TRUE(texto.endsWith('\r')) << golden;
        // The failure message is decoded and its carriage returns become line feeds, because a
        // terminal would otherwise print the records over one another. Only the message is
        // altered, not what is compared.
        EXPECT_EQ(texto, esperado) << golden << "\n" << platform::text::fromCp1252(texto).replace(u'\r', u'\n').toStdString();
    }
};

// Every type code from the demo invoices: a supply entry with a "|" in its observation and
// no carrier, a load of three sales numbered from 500 in homologation (one without titles,
// one for a foreign customer, an exempt carrier), a stand-alone sale with a discount, a
// return to a supplier naming the entry it returns, a customer return naming its sale, a
// cattle purchase with its settlement and the members' milk.
TEST_F(NFeTextoTest, EachTypeWritesTheRecordsOfItsGoldenFile)
{
    // One document type with its request and expected results. The two lists use different keys:
    // saidas holds internal sequences, entradas holds invoice numbers that entrada translates. The
    // file name carries invoice numbers, so sequence 9611 is expected under 7111 while entry 8801
    // keeps 8801. Only the start of the name is given because what follows it varies from run to
    // run. An nfini of -1 means that no first number is given.
    struct Caso {
        const char* tipo;
        std::vector<int> saidas, entradas;
        double nfini;
        const char* golden;
        const char* inicioNome;
    };
    // Each row fills one of the two lists and leaves the other empty, and the stored-copy check
    // relies on that to choose its table. The load starts at 500 and has three invoices, so its
    // last number is 500 + 3 - 1 = 502 and the name begins NFe_500-502.
    const Caso casos[] = {
        {"ES", {}, {8801}, -1, "ES.txt", "NFe_8801-8801_KORVA_"},
        {"F", {9601, 9602, 9603}, {}, 500, "F.txt", "NFe_500-502_KORVA_"},
        {"A", {9611}, {}, -1, "A.txt", "NFe_7111-7111_KORVA_"},
        {"DE", {9612}, {}, -1, "DE.txt", "NFe_7112-7112_KORVA_"},
        {"DS", {}, {8804}, -1, "DS.txt", "NFe_8804-8804_KORVA_"},
        {"FE", {}, {8805}, -1, "FE.txt", "NFe_8805-8805_KORVA_"},
        {"EC", {}, {8806}, -1, "EC.txt", "NFe_8806-8806_KORVA_"},
    };
    // The cases run one after another with no rollback between them, so files and stored copies of
    // earlier cases are still there. They do not disturb later ones: the number ranges in the
    // names differ, and the stored copy is looked up by the invoice's own sequence.
    for (const Caso& c : casos) {
        // Adds the type code to failures raised inside confere as well, where the golden's name
        // would otherwise be the only clue.
        SCOPED_TRACE(c.tipo);
        // The range constructor widens the int sequences to the qint64 the generator takes. The
        // order is kept, which matters for the load: its first invoice is the one whose stored
        // copy is read below.
        std::vector<qint64> notas(c.saidas.begin(), c.saidas.end());
        for (int n : c.entradas)
            notas.push_back(entrada(n));
        ResultadoNFeTexto r;
        // One run supplies both results: the bytes go to the golden comparison, and r gives the
        // name, the path and the list of invoices left out.
        const QByteArray t = gera(notas, c.tipo, c.nfini, &r);
        EXPECT_TRUE(r.nomeArquivo.startsWith(QString::fromLatin1(c.inicioNome))) << r.nomeArquivo.toStdString();
        EXPECT_EQ(r.caminho, pasta.path() + u'/' + r.nomeArquivo) << "the folder and the name joined by the platform's separator";
        EXPECT_TRUE(r.naoGeradas.empty());
        confere(t, c.golden);
        // The stored copy of each invoice: the header of one invoice and its text.
        const bool saida = !c.saidas.empty();
        // Outgoing and incoming invoices have their copies in different tables with different key
        // columns, so the direction selects the whole statement. Only the first invoice of the
        // request is looked up, which for the load means one of three.
        const QString nfe = conn().scalar(saida ? QStringLiteral("SELECT nfe FROM korva_mat.arquivo_texto_nfe WHERE sequencial_nota_saida = :1")
                                                : QStringLiteral("SELECT nfe FROM korva_mat.arquivo_texto_nfe_entrada WHERE sequencial_nota_entrada = :1"),
                                          {notas.front()}).toString();
        // This check also protects the next one. A missing or very short copy would make mid(15)
        // empty, and contains() is true for an empty string, so the comparison with the file would
        // pass without having compared anything.
        EXPECT_TRUE(nfe.startsWith(QStringLiteral("NOTA FISCAL|1|\rA|"))) << nfe.left(40).toStdString();
        // Skips the header before looking for the copy in the file: "NOTA FISCAL" has 11
        // characters, "|1|" has 3 and the carriage return 1, so position 15 is where the "A|"
        // record starts. The rest of the copy must appear in the run's file unchanged and in one
        // piece, also when the file holds other invoices around it.
        EXPECT_TRUE(platform::text::fromCp1252(t).contains(nfe.mid(15)));
    }
}

TEST_F(NFeTextoTest, FaultsMendedInTheRecords)
{
    // Decoded to a QString so that the expected fragments can be written as ordinary literals. The
    // byte-level encoding is left to the golden comparison.
    const QString es = platform::text::fromCp1252(gera({entrada(8801)}, "ES", -1));
    // The bar separates fields, so one left inside the observation would shift whatever a reader
    // expects after it. The runs of two and three blanks in the expected text are deliberate:
    // blanks beside a replaced bar are neither collapsed nor trimmed. The additional observation
    // comes first and the invoice's own follows in the same field.
    EXPECT_TRUE(es.contains(QStringLiteral("Z| |Conferir o lacre na descarga. Entrega na doca 2   conferida por  Joao |\r"))) << "a \"|\" inside a value is a blank";
    EXPECT_TRUE(es.contains(QStringLiteral("X05||\r"))) << "no carrier: an empty number";
    EXPECT_TRUE(es.contains(QStringLiteral("|BRASIL|11987654321|\r"))) << "a mobile number with its country prefix keeps its 11 digits";
    // One text serves the next three checks. In the title check the invoice total has to equal the
    // sum of the titles written after it: 600.00 + 634.50 = 1234.50, given once in Y02 and split
    // over the two Y07 records.
    const QString f = platform::text::fromCp1252(gera({9601}, "F", -1));
    EXPECT_TRUE(f.contains(QStringLiteral("X03|TRANSPORTES CERRADO LTDA| |"))) << "an exempt carrier's registration is a blank";
    // Y02 and Y07 over the same titles: the one without representative is in neither.
    EXPECT_TRUE(f.contains(QStringLiteral("Y02|7101|1234.50| |1234.50|\rY07|7101-1|2026-12-31|600.00|\rY07|7101-2|2027-01-15|634.50|\rZ|")));
    EXPECT_TRUE(f.contains(QStringLiteral("MERCADORIA PRODUZIDA POR VALE VERDE CARNES E DERIVADOS S/A SIF 4321. ")));
    // A text held by the producing establishment takes the place of the company name in the
    // sentence, while the SIF number after it stays 4321. The update comes before the delete below
    // because it needs the row to exist.
    conn().execute(QStringLiteral("UPDATE korva_ven.estabelecimento_produtor SET razao_social_texto = 'IND. COM. ALIM. BERMOLIN LTDA'"));
    EXPECT_TRUE(platform::text::fromCp1252(gera({9601}, "F", -1)).contains(QStringLiteral("MERCADORIA PRODUZIDA POR IND. COM. ALIM. BERMOLIN LTDA SIF 4321. ")));
    // Without an establishment row the whole sentence has to disappear, not just the name inside
    // it, which is why the next check looks for its opening words.
    conn().execute(QStringLiteral("DELETE FROM korva_ven.estabelecimento_produtor"));
    EXPECT_FALSE(platform::text::fromCp1252(gera({9601}, "F", -1)).contains(QStringLiteral("MERCADORIA PRODUZIDA")));
}

// The rules of the statements beyond the demo's own invoices: each case changes the demo
// rows inside a transaction the run joins, and looks for a text in the file (or its absence).
TEST_F(NFeTextoTest, StatementRulesOverChangedRows)
{
    // One rule as a change to the demo rows and a fragment that the change must bring into the
    // text or keep out of it. An empty preparo tests the demo rows as they are. The fragments are
    // matched literally, so a change to the demo data or to a number format can break many rows at
    // once.
    struct Caso {
        // Used as the trace of the case, so it is what identifies a failing row in the test
        // output.
        const char* regra;
        // Executed in the order given, and some rows depend on it: a return's header row is
        // inserted before the item row that carries its identifier. The statements have no bound
        // values, so dates and numbers are written in the SQL itself.
        std::vector<const char*> preparo;
        const char* tipo;
        // The sign selects the kind of invoice: 9601 is used as it stands, while -8805 is turned
        // into 8805 and looked up with entrada. A negative value thus never reaches the generator
        // as a sequence.
        qint64 nota;   // an outgoing sequence, or an incoming invoice number when negative
        // A fragment may run across several records by including their carriage returns, which
        // also proves their order and that nothing stands between them. A blank between two bars
        // and two bars with nothing between them are different expectations: "X05| |" is a blank
        // number and "X05||" an empty one.
        const char* trecho;
        // False makes the row an absence check. Such a row would also be satisfied by a run that
        // produced nothing, so the loop below separately requires a text.
        bool presente;
    };
    // Some expected amounts can be worked out from others. A discount of 10 percent gives 22.35 x
    // 0.90 x 19.9 = 400.2885, written 400.29. The substitution totals start with 789.95 + 311.35 =
    // 1101.30 and 94.79 + 37.36 = 132.15. Admitting the other commission type raises Y02 from
    // 1234.50 to 1314.50, a title of 80.00. In the species pair, a producer invoice of 1000 is
    // left out of 5.000,00 and counted in 6.000,00. The two SUFRAMA dates lie one day apart: an
    // expiry on 1 December 2026 is still accepted and one on 30 November is not.
    const Caso casos[] = {
        {"a species that prints the current due date", {"UPDATE korva_fin.especie_cobranca SET impressao_vencimento_fat = 'A' WHERE id_especie_cobranca = 9601"},
         "F", 9601, "Y07|7101-2|2027-01-30|634.50|", true},
        {"a representative of another commission type keeps the title",
         {"UPDATE korva_fin.especie_comissao SET composicao = 'V' WHERE sequencial_especie_comissao = 9601"},
         "F", 9601, "Y02|7101|1314.50| |1314.50|", true},
        {"a title of composition 'R' is in neither Y02 nor Y07", {}, "F", 9601, "7101-R", false},
        {"a customer return's complement is its additional observations, not its own (those are the tax authority's)", {}, "DS", -8804,
         "|Devolucao parcial por avaria|Devolucao parcial por avaria", false},
        {"a supply entry without additional observations writes its own alone",
         {"UPDATE korva_mat.nota_entrada SET observacoes_adicionais = NULL WHERE codigo_empresa = 2 AND nota_entrada = 8801"}, "ES", -8801,
         "Z| |Entrega na doca 2   conferida por  Joao |", true},
        {"a sale without ICMS writes no item base",
         {"UPDATE korva_ven.item_saida_produto SET valor_icms = 0 WHERE sequencial_nota_saida = 9601"}, "F", 9601, "N02|0|00|3|0.00|12.00|0.00|", true},
        {"a sale at the tax-guide price names none", {"UPDATE korva_ven.item_tabela_preco SET preco = 22.35 WHERE id_tabela_preco = 9601"},
         "F", 9601, "Pauta Fiscal", false},
        {"only the installation's tax-guide table counts", {"UPDATE korva.config_korva SET tabela_pauta = 9602"},
         "F", 9601, "H|3|Pauta Fiscal: Prod.: 1102 Valor Pauta: 99.00.|", true},
        {"a product sold by the piece counts pieces, not its batches' weight",
         {"UPDATE korva_ven.produto SET tipo_unidade = 'U' WHERE sequencial_produto = 9601"},
         "F", 9601, "|6101|KG|3.0000|25.9000|77.70| |KG|3.0000|", true},
        {"tax lines stay out when the category computes ICMS on freight",
         {"UPDATE korva_ven.categoria_pedido SET calcula_icms_frete = 1 WHERE sequencial_categoria_pedido = 9601"}, "F", 9601, "Nat. Op.:", false},
        {"tax lines stay out of a serosa category",
         {"UPDATE korva_ven.categoria_pedido SET categoria_serosa = 1 WHERE sequencial_categoria_pedido = 9601"}, "A", 9611, "Nat. Op.:", false},
        {"a tax line not debited stays out", {}, "F", 9601, "Valor COFINS", false},
        {"the ICMS group's observation follows the region of the customer's state",
         {"UPDATE korva_fin.cliente SET uf = 'MT' WHERE codigo_cliente = 9601"}, "F", 9601, "protocolo do Centro-Oeste", true},
        {"no ICMS group observation for another category",
         {"UPDATE korva_mat.nota_saida SET sequencial_categoria_pedido = NULL WHERE sequencial_nota_saida = 9611"}, "A", 9611, "Carne bovina", false},
        {"a valid SUFRAMA registration of a category that validates it",
         {"UPDATE korva_ven.categoria_pedido SET valida_suframa = 1 WHERE sequencial_categoria_pedido = 9601",
          "UPDATE korva_fin.cliente SET suframa = '200123456', validade_suframa = DATE '2026-12-01' WHERE codigo_cliente = 9601"},
         "F", 9601, "Cadastro SUFRAMA nro: 200123456 Validade: 01/12/2026. ", true},
        {"an expired SUFRAMA registration",
         {"UPDATE korva_ven.categoria_pedido SET valida_suframa = 1 WHERE sequencial_categoria_pedido = 9601",
          "UPDATE korva_fin.cliente SET suframa = '200123456', validade_suframa = DATE '2026-11-30' WHERE codigo_cliente = 9601"},
         "F", 9601, "Cadastro SUFRAMA", false},
        {"a SUFRAMA registration of a category that does not validate it",
         {"UPDATE korva_fin.cliente SET suframa = '200123456', validade_suframa = DATE '2027-12-01' WHERE codigo_cliente = 9601"},
         "F", 9601, "Cadastro SUFRAMA", false},
        {"the freight's ICMS only when the company prints it", {"UPDATE korva_ven.parametros SET imprime_icms_frete_nota = 0 WHERE codigo_empresa = 2"},
         "F", 9602, "Base Calculo Frete", false},
        {"the fiscal seal only when the company uses seals", {"UPDATE korva_ven.parametros SET utiliza_selo_fiscal = 0 WHERE codigo_empresa = 2"},
         "F", 9603, "selo fiscal", false},
        {"an agricultural company's sale is addressed to the invoice's farm",
         {"UPDATE korva_fis.empresa SET ramo_atividade = 'AGRI' WHERE codigo_empresa = 2",
          "UPDATE korva_mat.nota_saida SET id_propriedade_rural = 9601 WHERE sequencial_nota_saida = 9602"},
         "F", 9602, "E|MERCADO CENTRAL DE CARNES LTDA|135778221| |\rE02|61585865000151|\rE05|ESTRADA DO LEITE KM 4|SN| |Sem bairro|3550308|Sao Paulo|SP|01310100|1058|BRASIL|1144556677|", true},
        {"a sale addressed to a farm abroad names the farm's country",
         {"UPDATE korva_fis.empresa SET ramo_atividade = 'AGRI' WHERE codigo_empresa = 2",
          "UPDATE korva_mat.nota_saida SET id_propriedade_rural = 9601 WHERE sequencial_nota_saida = 9602",
          "UPDATE korva_pec.propriedade_rural SET codigo_pais = 5860 WHERE id_propriedade_rural = 9601"},
         "F", 9602, "|SP|01310100|5860|PARAGUAI|", true},
        {"a sale addressed to a farm without a country names Brazil, not the customer's country",
         {"UPDATE korva_fis.empresa SET ramo_atividade = 'AGRI' WHERE codigo_empresa = 2",
          "UPDATE korva_mat.nota_saida SET id_propriedade_rural = 9601 WHERE sequencial_nota_saida = 9602",
          "UPDATE korva_pec.propriedade_rural SET codigo_pais = NULL WHERE id_propriedade_rural = 9601",
          "UPDATE korva_fin.cliente SET codigo_pais_bacen = 5860, nome_pais = 'PARAGUAI' WHERE codigo_cliente = 9601"},
         "F", 9602, "|SP|01310100|1058|BRASIL|", true},
        {"another company's sale keeps the customer's address",
         {"UPDATE korva_mat.nota_saida SET id_propriedade_rural = 9601 WHERE sequencial_nota_saida = 9602"}, "F", 9602, "ESTRADA DO LEITE", false},
        {"a stand-alone invoice naming a farm carries its producer registration",
         {"UPDATE korva_mat.nota_saida SET id_propriedade_rural = 9601 WHERE sequencial_nota_saida = 9611"},
         "A", 9611, "E|MERCADO CENTRAL DE CARNES LTDA|PR135778221| |", true},
        {"a settlement without ICMS at origin adds no accessory-expense item",
         {"UPDATE korva_pec.acerto SET valor_icms_origem = 0 WHERE id_acerto = 9601"}, "FE", -8805, "DESPESAS ACESSORIAS", false},
        {"three producer invoices are written as a range of the latest date",
         {"INSERT INTO korva_pec.nfp_ordem_compra (id_nota_fiscal_produtor, id_ordem_compra_animal, numero, data_emissao, valor_total)"
          " VALUES (9603, 9601, 303, DATE '2026-12-04', 100)"},
         "FE", -8805, "NFP n. 301 a 303 de 04/12/2026; ", true},
        {"one producer invoice is written alone", {"DELETE FROM korva_pec.nfp_ordem_compra WHERE id_nota_fiscal_produtor = 9602"},
         "FE", -8805, "INSS: 75,00. NFP n. 301 de 03/12/2026; ", true},
        {"the producer invoices' total counts only those holding a species of the entry's items",
         {"UPDATE korva_mat.nota_entrada SET id_propriedade_rural = 9601 WHERE codigo_empresa = 2 AND nota_entrada = 8805",
          "UPDATE korva_pec.nfp_ordem_compra SET id_propriedade_rural = 9601 WHERE id_ordem_compra_animal = 9601",
          "INSERT INTO korva_pec.especie_gado (id_especie_gado, id_grupo_especie, descricao) VALUES (9602, 1, 'VACA GORDA')",
          "INSERT INTO korva_pec.nfp_ordem_compra (id_nota_fiscal_produtor, id_ordem_compra_animal, id_propriedade_rural, numero, data_emissao, valor_total)"
          " VALUES (9603, 9601, 9601, 303, DATE '2026-12-03', 1000)",
          "INSERT INTO korva_pec.nfp_ordem_compra_especie (id_nota_fiscal_produtor, id_especie_gado) VALUES (9603, 9602)",
          "INSERT INTO korva_pec.nfp_ordem_compra_especie (id_nota_fiscal_produtor, id_especie_gado) VALUES (9601, 9602)"},
         "FE", -8805, "Total NFP.: 5.000,00;", true},
        {"a producer invoice whose species were never kept counts in the total",
         {"UPDATE korva_mat.nota_entrada SET id_propriedade_rural = 9601 WHERE codigo_empresa = 2 AND nota_entrada = 8805",
          "UPDATE korva_pec.nfp_ordem_compra SET id_propriedade_rural = 9601 WHERE id_ordem_compra_animal = 9601",
          "INSERT INTO korva_pec.nfp_ordem_compra (id_nota_fiscal_produtor, id_ordem_compra_animal, id_propriedade_rural, numero, data_emissao, valor_total)"
          " VALUES (9603, 9601, 9601, 303, DATE '2026-12-03', 1000)"},
         "FE", -8805, "Total NFP.: 6.000,00;", true},
        {"a settlement of the purchase's whole slaughter batch is no partial entry", {}, "FE", -8805, "ENTRADA PARCIAL", false},
        {"a settlement of one batch of a purchase slaughtered in several is a partial entry",
         {"UPDATE korva_pec.lote_abate SET lote_inteiro = 0 WHERE id_lote_abate = 9601"},
         "FE", -8805, "NFP n. 301 e 302 de 03/12/2026 ENTRADA PARCIAL; Lote 12 do curral 3. ", true},
        {"a settlement of two batches of a purchase slaughtered in several is no partial entry",
         {"UPDATE korva_pec.lote_abate SET lote_inteiro = 0 WHERE id_lote_abate = 9601",
          "INSERT INTO korva_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data, sequencia, lote_inteiro)"
          " VALUES (9602, 9601, DATE '2026-12-05', 2, 0)",
          "INSERT INTO korva_pec.acerto_lote_abate (id_acerto, id_lote_abate) VALUES (9601, 9602)"},
         "FE", -8805, "NFP n. 301 e 302 de 03/12/2026; ", true},
        {"a partial entry without producer invoices writes nothing of them",
         {"UPDATE korva_pec.lote_abate SET lote_inteiro = 0 WHERE id_lote_abate = 9601",
          "DELETE FROM korva_pec.nfp_ordem_compra WHERE id_ordem_compra_animal = 9601"},
         "FE", -8805, "ENTRADA PARCIAL", false},
        {"a rancher who has the FUNRURAL written, a person by CPF",
         {"INSERT INTO korva_pec.pecuarista (codigo_pecuarista, nome, possui_cnpj, cpf, id_entidade, destaca_funrural)"
          " VALUES (9601, 'DISTRIBUIDORA DE INSUMOS PAULISTA LTDA', 0, '123.456.789-09', 9601, 1)",
          "UPDATE korva_pec.acerto SET valor_funrural = 75 WHERE id_acerto = 9601",
          "UPDATE korva_ven.entidade SET tipo_pessoa = 'F' WHERE id_entidade = 9601"},
         "FE", -8805, "E03|12345678909|", true},
        {"the FUNRURAL text after the discount",
         {"INSERT INTO korva_pec.pecuarista (codigo_pecuarista, nome, possui_cnpj, cpf, id_entidade, destaca_funrural)"
          " VALUES (9601, 'DISTRIBUIDORA DE INSUMOS PAULISTA LTDA', 0, '123.456.789-09', 9601, 1)",
          "UPDATE korva_pec.acerto SET valor_funrural = 75 WHERE id_acerto = 9601"},
         "FE", -8805, "Desconto: 50,00. FUNRURAL 1,50% : 75,00. ICMS rec. na origem: 120,00. ", true},
        {"no FUNRURAL text for a rancher who does not have it written",
         {"INSERT INTO korva_pec.pecuarista (codigo_pecuarista, nome, possui_cnpj, cpf, id_entidade, destaca_funrural)"
          " VALUES (9601, 'DISTRIBUIDORA DE INSUMOS PAULISTA LTDA', 0, '123.456.789-09', 9601, 0)",
          "UPDATE korva_pec.acerto SET valor_funrural = 75 WHERE id_acerto = 9601"},
         "FE", -8805, "FUNRURAL", false},
        {"a rancher with a CNPJ is a company recipient",
         {"INSERT INTO korva_pec.pecuarista (codigo_pecuarista, nome, possui_cnpj, cnpj, id_entidade)"
          " VALUES (9601, 'DISTRIBUIDORA DE INSUMOS PAULISTA LTDA', 1, '07.111.222/0001-30', 9601)",
          "UPDATE korva_ven.entidade SET tipo_pessoa = 'F' WHERE id_entidade = 9601"},
         "FE", -8805, "E02|07111222000130|", true},
        {"the cattle parameters' ICMS group follows the purchase's nature",
         {"UPDATE korva_pec.parametros_gado_natureza SET codigo_natureza_operacao = 91556"}, "FE", -8805, "ICMS diferido", false},
        {"a stand-alone invoice of a complement category is a complement (purpose 2)",
         {"UPDATE korva_ven.categoria_pedido SET nota_complemento = 1 WHERE sequencial_categoria_pedido = 9601"}, "A", 9611, "|2|2|3|KORVA 1.0|", true},
        {"the PIS and COFINS totals are the tax lines', not the items'",
         {"UPDATE korva_ven.imposto_nota_saida SET valor = 2.5 WHERE id_imposto_nota_saida = 96112"}, "A", 9611, "|0.00|2.50|11.40|0.00|140.00|", true},
        {"the IPI of a supply entry is what its IPI lines credit",
         {"INSERT INTO korva_mat.tributacao_entrada (sequencial_tributacao_entrada, sequencial_nota_entrada, codigo_tipo_imposto, imposto_creditado)"
          " SELECT 96055, sequencial_nota_entrada, 2, 7.25 FROM korva_mat.nota_entrada WHERE codigo_empresa = 2 AND nota_entrada = 8801"},
         "ES", -8801, "|7.25|3.30|0.00|0.00|250.00|", true},
        {"a cattle purchase without receipt has a blank carrier number",
         {"DELETE FROM korva_pec.recebimento_gado WHERE id_recebimento_gado = 9601"}, "FE", -8805, "X03| | | | | |\rX05| |\rX18| | | |\r", true},
        {"a cattle purchase without receipt: payment indicator 2",
         {"DELETE FROM korva_pec.recebimento_gado WHERE id_recebimento_gado = 9601"}, "FE", -8805, "|1101 COMPRA DE GADO PARA ABATE|2|55|", true},
        {"a cattle purchase weighs by the entry when its receipt was not weighed",
         {"UPDATE korva_pec.recebimento_gado SET id_pesagem = NULL WHERE id_recebimento_gado = 9601",
          "UPDATE korva_mat.nota_entrada SET peso_liquido = 5100, peso_bruto = 5100 WHERE codigo_empresa = 2 AND nota_entrada = 8805"},
         "FE", -8805, "X26|10|BOVINO| | |5100.000|5100.000|", true},
        {"a cattle purchase from abroad is addressed to the supplier abroad",
         {"UPDATE korva_ven.entidade SET codigo_pais = 5860, cep = NULL WHERE id_entidade = 9601",
          "UPDATE korva_mat.nota_entrada SET uf = 'EX', id_propriedade_rural = 9601 WHERE codigo_empresa = 2 AND nota_entrada = 8805"},
         "FE", -8805, "E05|AVENIDA PAULISTA|900| |BELA VISTA|9999999|EXTERIOR|SP| |5860|PARAGUAI|", true},
        {"a supply item is described by its details before its material",
         {"UPDATE korva_mat.item_entrada SET detalhes = 'SACO SOB MEDIDA 40X60 AZUL' WHERE codigo_material = 9601 AND sequencial_nota_entrada ="
          " (SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada WHERE codigo_empresa = 2 AND nota_entrada = 8801)"},
         "ES", -8801, "I|9601| |SACO SOB MEDIDA 40X60 AZUL|39232190|", true},
        {"a farm with a CNPJ is the milk's company recipient",
         {"UPDATE korva_pec.propriedade_rural SET cnpj = '12.345.678/0001-95' WHERE id_propriedade_rural = 9601"},
         "EC", -8806, "E02|12345678000195|", true},
        // The carrier of the invoice.
        {"a carrier without a number on a sale the customer pays the freight of is the customer",
         {"UPDATE korva_ven.transportadora SET cgc = NULL WHERE sequencial_transportadora = 9601"},
         "F", 9602, "X03|MERCADO CENTRAL DE CARNES LTDA|110042490115|AVENIDA PAULISTA 1500|SP|Sao Paulo|\rX04|61585865000151|\r", true},
        {"a carrier with a zero number on a sale of the company's freight is the company",
         {"UPDATE korva_ven.transportadora SET cgc = '00.000.000/0000-00' WHERE sequencial_transportadora = 9601"},
         "F", 9601, "X03|VALE VERDE CARNES E DERIVADOS S/A|987654321|AV. DAS TORRES 1200|MT|Cuiaba|\rX04|98765432000198|\r", true},
        {"a supply entry keeps its carrier without a number",
         {"UPDATE korva_ven.transportadora SET cgc = NULL WHERE sequencial_transportadora = 9601",
          "UPDATE korva_mat.nota_entrada SET sequencial_transportadora = 9601 WHERE codigo_empresa = 2 AND nota_entrada = 8801"},
         "ES", -8801, "X03|TRANSPORTES CERRADO LTDA| |RUA DOS CAMINHOES 77|MT|Cuiaba|\rX05||\r", true},
        // The ICMS substitution: written only for an item with an ST modality.
        {"a sale item with an ST modality writes its ST, and the invoice its totals",
         {"UPDATE korva_ven.item_saida_produto SET situacao_tributaria = '010', modalidade_base_icms_st = 4, base_icms_st = 100,"
          " aliquota_icms_st = 18, valor_icms_st = 5.21 WHERE id_item_saida_produto = 96011"},
         "F", 9601, "N03|0|10|3|789.95|12.00|94.79|4| | |100.00|18.00|5.21|", true},
        {"the sale's ST totals are its items'",
         {"UPDATE korva_ven.item_saida_produto SET situacao_tributaria = '010', modalidade_base_icms_st = 4, base_icms_st = 100,"
          " aliquota_icms_st = 18, valor_icms_st = 5.21 WHERE id_item_saida_produto = 96011"},
         "F", 9601, "W02|1101.30|132.15|100.00|5.21|", true},
        {"a sale item's base reduction is its ST reduction",
         {"UPDATE korva_ven.item_saida_produto SET situacao_tributaria = '070', modalidade_base_icms_st = 4, base_icms_st = 100,"
          " aliquota_icms_st = 18, valor_icms_st = 5.21 WHERE id_item_saida_produto = 96012"},
         "F", 9601, "N09|0|70|3|30.00|311.35|12.00|37.36|4| |30.00|100.00|18.00|5.21|", true},
        {"a sale item without an ST modality writes no ST",
         {"UPDATE korva_ven.item_saida_produto SET situacao_tributaria = '010', base_icms_st = 100, aliquota_icms_st = 18, valor_icms_st = 5.21"
          " WHERE id_item_saida_produto = 96011"},
         "F", 9601, "N03|0|10|3|789.95|12.00|94.79| | | | | | |", true},
        {"a stand-alone item with an ST modality writes its ST reduction, a zero as 0.00",
         {"UPDATE korva_ven.item_saida_produto SET situacao_tributaria = '010', modalidade_base_icms_st = 0, reducao_icms_st = 0,"
          " base_icms_st = 50, aliquota_icms_st = 18, valor_icms_st = 3 WHERE id_item_saida_produto = 96111"},
         "A", 9611, "N03|0|10|3|0.00|0.00|0.00|0| |0.00|50.00|18.00|3.00|", true},
        {"a return to a supplier with an ST modality writes the ST without reduction",
         {"UPDATE korva_ven.item_saida_produto SET modalidade_base_icms_st = 5, reducao_icms_st = 10, base_icms_st = 80, aliquota_icms_st = 18,"
          " valor_icms_st = 4.5 WHERE id_item_saida_produto = 96121"},
         "DE", 9612, "N10|0|90|3| |0.00|0.00|0.00|5| | |80.00|18.00|4.50|", true},
        {"a return to a supplier without an ST modality writes no ST",
         {"UPDATE korva_ven.item_saida_produto SET modalidade_base_icms_st = NULL WHERE id_item_saida_produto = 96121"},
         "DE", 9612, "N10|0|90|3| |0.00|0.00|0.00| | | | | | |", true},
        {"a return to a supplier without an ST modality has no ST totals",
         {"UPDATE korva_ven.item_saida_produto SET modalidade_base_icms_st = NULL WHERE id_item_saida_produto = 96121"},
         "DE", 9612, "W02|0.00|0.00|0.00|0.00|80.00|", true},
        {"a customer return's item with an ST modality writes the ST without reduction",
         {"UPDATE korva_ven.devolucao_cliente_item SET situacao_tributaria = '010', modalidade_base_icms_st = 4, base_icms_st = 80,"
          " aliquota_icms_st = 18, valor_icms_st = 4.5, reducao_icms = 10 WHERE id_devolucao_cliente_item = 88041"},
         "DS", -8804, "N03|0|10|3|100.00|12.00|12.00|4| | |80.00|18.00|4.50|", true},
        // A customer return's items are its returned products, by their returned weight.
        {"a returned product's quantity and value are its weight's",
         {"UPDATE korva_ven.devolucao_cliente_item SET peso = 4.5, quantidade = 2 WHERE id_devolucao_cliente_item = 88041"},
         "DS", -8804, "I|1101| |PICANHA BOVINA RESFRIADA| | | |1202|KG|4.5000|25.0000|112.50| |KG|4.5000|25.0000|", true},
        {"a returned product's PIS by quantity is over its weight",
         {"UPDATE korva_ven.devolucao_cliente_item SET peso = 4.5, quantidade = 2, situacao_tributaria_pis = '03' WHERE id_devolucao_cliente_item = 88041"},
         "DS", -8804, "Q03|03|4.5000|1.6500|1.65|", true},
        {"a returned product's COFINS by quantity is over its quantity",
         {"UPDATE korva_ven.devolucao_cliente_item SET peso = 4.5, quantidade = 2, situacao_tributaria_cofins = '03' WHERE id_devolucao_cliente_item = 88041"},
         "DS", -8804, "S03|03|2.0000|7.6000|7.60|", true},
        {"a returned product writes its own operation and unit",
         {"UPDATE korva_ven.devolucao_cliente_item SET codigo_natureza_operacao = 95101 WHERE id_devolucao_cliente_item = 88041",
          "UPDATE korva_ven.produto SET codigo_unidade_medida = 'CX' WHERE sequencial_produto = 9601"},
         "DS", -8804, "|5101|CX|4.0000|25.0000|100.00| |CX|", true},
        {"a members' milk item without a milk identifier keeps its material's code",
         {"UPDATE korva_mat.item_entrada SET identificador_leite = NULL WHERE sequencial_nota_entrada ="
          " (SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada WHERE codigo_empresa = 2 AND nota_entrada = 8806)"},
         "EC", -8806, "I|9603| |LEITE CRU REFRIGERADO|", true},
        {"each returned product is an item, in the return's order",
         {"INSERT INTO korva_ven.devolucao_cliente_item (id_devolucao_cliente_item, id_devolucao_cliente, sequencial_produto, quantidade, peso,"
          " valor_unitario, codigo_natureza_operacao) VALUES (88042, 8804, 9602, 1, 2, 30, 91202)"},
         "DS", -8804, "H|2| |\rI|1102| |", true},
        {"a customer return's ST totals are its items'",
         {"UPDATE korva_mat.item_entrada SET modalidade_base_icms_st = 4, base_calculo_icms_st = 80, valor_icms_st = 4.5 WHERE sequencial_nota_entrada ="
          " (SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada WHERE codigo_empresa = 2 AND nota_entrada = 8804)"},
         "DS", -8804, "W02|100.00|12.00|80.00|4.50|", true},
        {"an entry item writes the modality of its ICMS base",
         {"UPDATE korva_mat.item_entrada SET modalidade_base_icms = 0 WHERE codigo_material = 9601 AND sequencial_nota_entrada ="
          " (SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada WHERE codigo_empresa = 2 AND nota_entrada = 8801)"},
         "ES", -8801, "N02|0|00|0|200.00|18.00|36.00|", true},
        // Base reductions and discounts.
        {"a zero reduction of a CST 90 item in production is a blank",
         {"UPDATE korva_ven.parametros SET identificacao_ambiente_nfe = 1 WHERE codigo_empresa = 2",
          "UPDATE korva_ven.item_saida_produto SET situacao_tributaria = '090' WHERE id_item_saida_produto = 96011"},
         "F", 9601, "N10|0|90|3| |789.95|", true},
        {"a zero reduction of another item in production is written",
         {"UPDATE korva_ven.parametros SET identificacao_ambiente_nfe = 1 WHERE codigo_empresa = 2",
          "UPDATE korva_ven.item_saida_produto SET situacao_tributaria = '020' WHERE id_item_saida_produto = 96011"},
         "F", 9601, "N04|0|20|3|0.00|789.95|", true},
        {"a zero reduction in homologation is a blank",
         {"UPDATE korva_ven.item_saida_produto SET situacao_tributaria = '020' WHERE id_item_saida_produto = 96011"}, "F", 9601, "N04|0|20|3| |789.95|", true},
        {"a sale item's value takes its discount percentage off the unit price",
         {"UPDATE korva_ven.item_saida_produto SET percentual_desconto = 10 WHERE id_item_saida_produto = 96012"},
         "F", 9601, "|6101|KG|19.9000|22.3500|400.29| |KG|19.9000|22.3500|", true},
        {"a stand-alone invoice's discount is its items'",
         {"UPDATE korva_mat.nota_saida SET descontos = 0 WHERE sequencial_nota_saida = 9611"}, "A", 9611, "|150.00|0.00| |10.00| |", true},
        {"a stand-alone item without a discount writes a blank",
         {"UPDATE korva_ven.item_saida_produto SET valor_desconto = 0 WHERE id_item_saida_produto = 96111"}, "A", 9611, "|30.0000| | | |\r", true},
        // The identification and the recipient.
        {"a sale's payment indicator is its order's condition's, 0 without one",
         {"UPDATE korva_ven.pedido SET id_condicao_pagamento = NULL WHERE sequencial_pedido = 9601"},
         "F", 9601, "|VENDA DE PRODUCAO FORA DO ESTADO|0|55|", true},
        {"a stand-alone sale's payment indicator is its own",
         {"UPDATE korva_mat.nota_saida SET tipo_condicao = 2 WHERE sequencial_nota_saida = 9611"}, "A", 9611, "|VENDA DE PRODUCAO DO ESTABELECIMENTO|2|55|", true},
        {"a return to a supplier without an agricultural address is addressed to its entity",
         {"UPDATE korva_mat.fornecedor SET inscricao_agricola = NULL, endereco_agricola = NULL WHERE codigo_fornecedor = 9601"},
         "DE", 9612, "E|DISTRIBUIDORA DE INSUMOS PAULISTA LTDA|110042490114| |\rE02|45987321000110|\rE05|AVENIDA PAULISTA|900| |BELA VISTA|", true},
        {"a return to a supplier keeps its entity's registration when it has no agricultural one",
         {"UPDATE korva_mat.fornecedor SET inscricao_agricola = NULL WHERE codigo_fornecedor = 9601"},
         "DE", 9612, "E|DISTRIBUIDORA DE INSUMOS PAULISTA LTDA|110042490114| |\rE02|45987321000110|\rE05|RODOVIA SP-270 KM 32|SN| |ZONA RURAL|", true},
        {"a return to a supplier naming a farm is addressed to the farm",
         {"UPDATE korva_mat.nota_saida SET id_propriedade_rural = 9601 WHERE sequencial_nota_saida = 9612"},
         "DE", 9612, "E05|ESTRADA DO LEITE KM 4|12| |ZONA RURAL|", true},
        {"a return to a supplier names the supplier, not its entity",
         {"UPDATE korva_ven.entidade SET nome = 'NOME DA ENTIDADE', cpf_cnpj = '11.111.111/0001-91' WHERE id_entidade = 9601"},
         "DE", 9612, "E|DISTRIBUIDORA DE INSUMOS PAULISTA LTDA|110042490119| |\rE02|45987321000110|", true},
        // Quantities and the product of the items.
        {"a sale's COFINS by quantity is over the item's quantity, not its weight",
         {"UPDATE korva_ven.item_saida_produto SET situacao_tributaria_cofins = '03' WHERE id_item_saida_produto = 96011"},
         "F", 9601, "S03|03|3.0000|60.0400|60.04|", true},
        {"a return to a supplier names its own operation, not its item's",
         {"UPDATE korva_ven.item_saida_produto SET codigo_natureza_operacao = 95101 WHERE id_item_saida_produto = 96121"},
         "DE", 9612, "I|CFOP5202| |PICANHA BOVINA RESFRIADA|", true},
        {"a return to a supplier writes its returned livestock before its material lines",
         {"INSERT INTO korva_pec.nota_devolucao (id_nota_devolucao, sequencial_nota_saida) VALUES (9612, 9612)",
          "INSERT INTO korva_pec.item_nota_devolucao (id_item_nota_devolucao, id_nota_devolucao, quantidade, descricao, codigo_unidade_medida,"
          " valor_unitario, valor_total, situacao_tributaria, situacao_tributaria_ipi, situacao_tributaria_pis, situacao_tributaria_cofins,"
          " base_cofins, aliquota_cofins, valor_cofins) VALUES (96121, 9612, 2, 'BOI GORDO NELORE', 'CB', 2400, 4800, '041', '53', '07', '07', 0, 0, 0)"},
         "DE", 9612, "H|1| |\rI|CFOP5202| |BOI GORDO NELORE| | | |5202|CB|2.0000|2400.0000|4800.00| |CB|2.0000|2400.0000| | | |\rM|\rN|\rN06|0|41|"
         "\rQ|\rQ04|07|\rS|\rS04|07|\rH|2| |\rI|CFOP5202| |PICANHA BOVINA RESFRIADA|", true},
        {"a return to a supplier with a COFINS code 03 on its livestock",
         {"INSERT INTO korva_pec.nota_devolucao (id_nota_devolucao, sequencial_nota_saida) VALUES (9612, 9612)",
          "INSERT INTO korva_pec.item_nota_devolucao (id_item_nota_devolucao, id_nota_devolucao, quantidade, descricao, codigo_unidade_medida,"
          " valor_unitario, valor_total, situacao_tributaria, situacao_tributaria_ipi, situacao_tributaria_pis, situacao_tributaria_cofins,"
          " base_cofins, aliquota_cofins, valor_cofins) VALUES (96121, 9612, 2, 'BOI GORDO NELORE', 'CB', 2400, 4800, '041', '53', '07', '03', 0, 0, 0)"},
         "DE", 9612, "BOI GORDO NELORE| | | |5202|CB|2.0000|2400.0000|4800.00| |CB|2.0000|2400.0000| | | |\rM|\rN|\rN06|0|41|"
         "\rQ|\rQ04|07|\rS|\rS03|03|", true},
        {"a return to a supplier with a COFINS code 03",
         {"UPDATE korva_ven.item_saida_produto SET situacao_tributaria_cofins = '03' WHERE id_item_saida_produto = 96121"},
         "DE", 9612, "S|\rS03|03|", true},
    };
    // Every row starts from the same demo data because its changes are undone before the next one
    // begins, so rows can be added, removed or reordered without affecting the others.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.regra);
        // Opened before the preparation so that the changes and whatever the run stores belong to
        // one transaction. This works only while the generator joins an open transaction without
        // committing it, which ACallersOpenTransactionStaysOpen checks.
        conn().startTransaction();
        // The statements are plain char literals holding UTF-8, hence the conversion before they
        // are executed.
        for (const char* sql : c.preparo)
            conn().execute(QString::fromUtf8(sql));
        // Resolved inside the loop because entrada needs the database. For example, -8804 becomes
        // invoice number 8804 and then its internal sequence.
        const qint64 nota = c.nota < 0 ? entrada(int(-c.nota)) : c.nota;
        // No first number is given, so the invoices keep their stored ones. The file is read into
        // memory here; the rollback covers the database only, and the file itself stays in the
        // temporary folder.
        const QString texto = platform::text::fromCp1252(gera({nota}, c.tipo, -1));
        // Done before the checks, since they need only the text already in memory. The changed
        // rows are gone whether the checks pass or fail.
        conn().rollback();
        // Gives the absence rows their meaning: an invoice that the changed data stops from being
        // written yields an empty text, and that would contain no unwanted fragment either.
        EXPECT_FALSE(texto.isEmpty());
        // Comparing the result of contains() with the expected flag covers both kinds of row in
        // one check. The text printed on failure is a copy with line feeds, made so that the
        // records appear one per line.
        EXPECT_EQ(texto.contains(QString::fromUtf8(c.trecho)), c.presente)
            << QString(texto).replace(u'\r', u'\n').toStdString();
    }
}

TEST_F(NFeTextoTest, InvoicesWithoutTextAreListedWithWhatStoppedThem)
{
    ResultadoNFeTexto r;
    // Four invoices in one run: 8801 can be written, 8802 and 8803 cannot, and 999999 is passed
    // directly as a sequence with no invoice behind it. The ones that fail must not stop the one
    // that succeeds.
    const QString t = platform::text::fromCp1252(gera({entrada(8801), entrada(8802), entrada(8803), 999999}, "ES", -1, &r));
    // The header counts the invoices written, 1, and not the 4 requested.
    EXPECT_TRUE(t.startsWith(QStringLiteral("NOTA FISCAL|1|\r")));
    // The range in the name likewise covers only what was written; 8802 and 8803 do not extend it.
    EXPECT_TRUE(r.nomeArquivo.startsWith(QStringLiteral("NFe_8801-8801_")));
    // ASSERT and not EXPECT, because the lines below index the list and would read past its end if
    // it were shorter.
    ASSERT_EQ(r.naoGeradas.size(), 2u) << "an invoice that does not exist is not listed";
    // The list holds finished display texts, label included. The number is padded to nine digits,
    // 8802 becoming 000008802, and the series to three.
    EXPECT_EQ(r.naoGeradas[0].nota, QStringLiteral("Nota: 000008802"));
    EXPECT_EQ(r.naoGeradas[0].serie, QStringLiteral("Série: 001"));
    EXPECT_EQ(r.naoGeradas[0].destinatario, QStringLiteral("Destinatário: 9602 - SERRARIA SEM CADASTRO DE CEP"));
    // The second entry ends with the item and the cause in parentheses, while the first ends with
    // the recipient's name. Quotation marks around the code are part of the text.
    EXPECT_EQ(r.naoGeradas[1].destinatario,
              QStringLiteral("Destinatário: 9601 - DISTRIBUIDORA DE INSUMOS PAULISTA (item 1: CST do ICMS \"45\" sem grupo na NF-e)"));
    // The fault in 8803 lies in one of its items, yet no copy may be stored for it: an invoice
    // that stops midway must leave nothing partial behind.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.arquivo_texto_nfe_entrada WHERE sequencial_nota_entrada = :1"),
                            {entrada(8803)}).toInt(), 0);
    // Nothing walked: no file, every requested invoice that exists is listed.
    ResultadoNFeTexto nada;
    // The same failing invoice alone in its request. With nothing to write, the run returns
    // normally with an empty path instead of throwing, and the reason is found only in the result.
    EXPECT_TRUE(gera({entrada(8802)}, "ES", -1, &nada).isEmpty());
    EXPECT_TRUE(nada.nomeArquivo.isEmpty());
    EXPECT_EQ(nada.naoGeradas.size(), 1u);
}

// The first number given replaces the stored ones only for sales in homologation: in
// production, or without a first number (-1), the invoices keep their own.
TEST_F(NFeTextoTest, TheFirstNumberGivenCountsOnlyForSalesInHomologation)
{
    // The stored numbers are read from the database rather than written here, so the expected
    // names follow the demo data. The smallest and largest are taken over the same three sales
    // that the loop requests.
    const QString menor = conn().scalar(QStringLiteral("SELECT MIN(nota_saida) FROM korva_mat.nota_saida WHERE sequencial_nota_saida IN (9601, 9602, 9603)")).toString();
    const QString maior = conn().scalar(QStringLiteral("SELECT MAX(nota_saida) FROM korva_mat.nota_saida WHERE sequencial_nota_saida IN (9601, 9602, 9603)")).toString();
    struct Caso {
        int ambiente;
        double nfini;
        QString inicio;
    };
    // The first row meets both conditions, and the other two each drop one: no first number in
    // environment 2, then a first number in environment 1. A failure in one of them therefore
    // points to the condition that was ignored. The two-argument arg() fills both places in a
    // single pass.
    const Caso casos[] = {{2, 500, QStringLiteral("NFe_500-502_")}, {2, -1, QStringLiteral("NFe_%1-%2_").arg(menor, maior)},
                          {1, 500, QStringLiteral("NFe_%1-%2_").arg(menor, maior)}};
    for (const Caso& c : casos) {
        // Gives each row a distinct number in the trace: 20500, 19999 and 10500.
        SCOPED_TRACE(c.ambiente * 10000 + c.nfini);
        // Not undone between rows, so each row has to set the environment itself, and the last one
        // leaves it at 1 for the rest of the test.
        conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET identificacao_ambiente_nfe = :1 WHERE codigo_empresa = 2"), {c.ambiente});
        ResultadoNFeTexto r;
        const QString texto = platform::text::fromCp1252(gera({9601, 9602, 9603}, "F", c.nfini, &r));
        EXPECT_TRUE(r.nomeArquivo.startsWith(c.inicio)) << r.nomeArquivo.toStdString();
        // Looks inside the records as well as at the name, so the two cannot disagree: "|500|" has
        // to appear when the given number counts and must be absent when the invoices keep their
        // own.
        EXPECT_EQ(texto.contains(QStringLiteral("|500|")), c.inicio == QLatin1String("NFe_500-502_"));
    }
}

TEST_F(NFeTextoTest, BadRequestsWriteNothing)
{
    // Expects the request to end in a database error whose message contains the given words. An
    // exception of another type is not caught here and fails the test through GoogleTest.
    const auto recusa = [&](const std::vector<qint64>& notas, const char* tipo, const char* trecho) {
        try {
            gera(notas, tipo, -1);
            // Reached only when the run returned normally. It records a failure without leaving
            // the test, so the remaining requests are still tried.
            ADD_FAILURE() << "no error for " << tipo;
        } catch (const platform::db::Error& e) {
            // The expected words are UTF-8 literals, some with accents, hence fromUtf8. Only a
            // part of the message is compared, which leaves the rest of its wording free to
            // change.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(trecho))) << e.message().toStdString();
        }
    };
    recusa({9601}, "X", "Tipo de documento \"X\" desconhecido");
    recusa({}, "F", "Nenhuma nota fiscal");
    // One more than the limit of 200. The parentheses matter: they build 201 copies of 9601,
    // whereas braces would build a list of the two numbers 201 and 9601. Since the copies are one
    // and the same invoice, the limit is shown to count entries and not distinct invoices.
    recusa(std::vector<qint64>(201, 9601), "F", "No máximo 200");
    // A folder that cannot be written: named in the message, no copy stored.
    conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET pasta_destino_nfe = '/proc/nao-gravavel' WHERE codigo_empresa = 2"));
    // Nothing can be created under /proc, even by root, so the write fails whichever account runs
    // the tests. The request itself is valid, so the folder is the only reason for the refusal.
    recusa({9601}, "F", "Verifique se o caminho /proc/nao-gravavel está acessível.");
    // Counted over the whole table with no filter, so it covers the earlier refusals too. It shows
    // that a copy does not outlive a failed write of the file.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.arquivo_texto_nfe")).toInt(), 0);
    // The first three requests were made while the parameter still named this folder, so an empty
    // listing shows that they wrote nothing before being refused.
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(NFeTextoTest, WebEmitterAndOtherEmittersOnlyMarkTheInvoices)
{
    // Gives the two sales identifiers that differ from their sequences, 9601 becoming 109601. The
    // query below looks for the new values, so marking the invoices by sequence would be noticed.
    conn().execute(QStringLiteral("UPDATE korva_mat.nota_saida SET id_nota_fiscal = sequencial_nota_saida + 100000 WHERE sequencial_nota_saida IN (9601, 9602)"));
    // Both emitter settings have to behave alike. The marks are expected to number 2 in the second
    // pass as well, so those of the first must not add up to 4.
    for (int emissor : {1, 0}) {
        // SetUp does not touch this setting, so the tests that expect a file rely on the demo data
        // holding a value other than these two.
        conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET tipo_emissor = :1 WHERE codigo_empresa = 2"), {emissor});
        ResultadoNFeTexto r;
        EXPECT_TRUE(gera({9601, 9602}, "F", -1, &r).isEmpty());
        // The count in the result and the rows in the table are checked separately, since either
        // could be right without the other.
        EXPECT_EQ(r.marcadas, 2);
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva.clausula_in WHERE chave = 2 AND numero IN (109601, 109602)")).toInt(), 2);
        // An invoice that is only marked has no text, but it must not be reported as one that
        // failed.
        EXPECT_TRUE(r.naoGeradas.empty());
        EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
    }
}

TEST_F(NFeTextoTest, ACallersOpenTransactionStaysOpen)
{
    // The test stands in for a caller with work of its own in progress: the generator may take
    // part in that transaction but has to leave its end to the caller.
    conn().startTransaction();
    gera({9601}, "F", -1);
    // Shows that the run neither committed nor rolled back. StatementRulesOverChangedRows depends
    // on this to undo its changes to the demo rows.
    EXPECT_TRUE(conn().inTransaction());
    conn().rollback();
    // The rollback must take the stored copy with it. A copy committed separately by the run would
    // still be counted here.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.arquivo_texto_nfe")).toInt(), 0);
}

} // namespace
