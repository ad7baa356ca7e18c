/*
 * Runs the command-line parser in process, without starting the program: a list of words goes into
 * parseHostOptions, which fills a HostOptions and returns an optional text. An empty optional
 * means the words were accepted; otherwise it holds the message for the user. The tests look at
 * the filled fields, at fragments of the messages and at passages of the text hostUsage returns.
 */
#include "host/core/HostOptions.h"

#include <gtest/gtest.h>

// Four of these options take the next word as their value and --modeless takes none, so the
// --screenshot right after it must still be read as an option.
TEST(HostOptions, ReadsEveryOption)
{
    HostOptions o;
    auto err = parseHostOptions({"--database", "/tmp/x.db", "--language", "3", "--company", "2", "--modeless",
                                 "--screenshot", "a.png"},
                                o);
    ASSERT_FALSE(err.has_value());
    EXPECT_EQ(o.database, "/tmp/x.db");
    EXPECT_EQ(o.language, 3);
    EXPECT_EQ(o.company, 2);
    EXPECT_TRUE(o.modeless);
    EXPECT_EQ(o.screenshot, "a.png");
}

// The window options share two fields: documentWindow gets the option's name without its dashes,
// documentArgument the word after it. --edoc has a field of its own and keeps its text unsplit.
TEST(HostOptions, OpensThePrintingWindowsWithTheirArguments)
{
    HostOptions o;
    ASSERT_FALSE(parseHostOptions({"--documentos-cte", "7601,7602"}, o).has_value());
    EXPECT_EQ(o.documentWindow, "documentos-cte");
    EXPECT_EQ(o.documentArgument, "7601,7602");
    HostOptions c;
    ASSERT_FALSE(parseHostOptions({"--certificado", "7650"}, c).has_value());
    EXPECT_EQ(c.documentWindow, "certificado");
    EXPECT_EQ(c.documentArgument, "7650");
    HostOptions m;
    ASSERT_FALSE(parseHostOptions({"--documentos"}, m).has_value());
    EXPECT_EQ(m.documentWindow, "documentos");
    // --documentos stands alone, so the argument stays empty instead of being asked for.
    EXPECT_TRUE(m.documentArgument.isEmpty());
    HostOptions l;
    ASSERT_FALSE(parseHostOptions({"--layouts-nota-fiscal"}, l).has_value());
    EXPECT_EQ(l.documentWindow, "layouts-nota-fiscal");
    HostOptions e;
    ASSERT_FALSE(parseHostOptions({"--edoc", "mdfe:5801,5802"}, e).has_value());
    EXPECT_EQ(e.edoc, "mdfe:5801,5802");
    // Parsed into the same struct again: the new value must replace "mdfe:5801,5802", not be added
    // to it.
    ASSERT_FALSE(parseHostOptions({"--edoc", "romaneio:5001"}, e).has_value());
    EXPECT_EQ(e.edoc, "romaneio:5001");
}

TEST(HostOptions, RefusesBadInputWithTheOptionNamed)
{
    struct Case { QStringList args; QString fragment; };
    // A missing word and a blank one are told apart: --import-xml at the end of the list lacks a
    // value, while "" or "  " is a value that names no document. In the same way "x" and 0 fail as
    // numbers, but 4 is a positive number and fails on the range 1 to 3.
    const Case cases[] = {
        {{"--language"}, "--language precisa de um valor"},
        {{"--language", "x"}, "número positivo"},
        {{"--language", "0"}, "número positivo"},
        {{"--language", "4"}, "--language aceita 1 (português), 2 (espanhol) ou 3 (inglês), não 4"},
        {{"--company", "0"}, "número positivo"},
        {{"--bogus"}, "opção desconhecida \"--bogus\""},
        {{"--import-xml"}, "--import-xml precisa de um valor"},
        {{"--import-xml", ""}, "--import-xml precisa do caminho de um arquivo XML ou de uma chave de acesso"},
        {{"--import-xml", "  "}, "--import-xml precisa do caminho de um arquivo XML ou de uma chave de acesso"},
        {{"--print-invoice", "0"}, "--print-invoice precisa do SEQUENCIAL_NOTA_ENTRADA da nota, um número positivo, não \"0\""},
        {{"--print-invoice", "17", "--output", "nota.pdf"}, "--output grava um arquivo .txt (o texto das páginas) ou .prn"},
        {{"--print-invoice", "17", "--output", "n.txt", "--queue", "fila"}, "--output e --queue não podem ser usados juntos"},
        {{"--layout", "ex_imprime_nota_entrada_velmora"}, "--layout, --output e --queue precisam de --print-invoice N"},
        {{"--documentos-cte"}, "--documentos-cte precisa de um valor"},
        {{"--certificado"}, "--certificado precisa de um valor"},
        {{"--edoc", "mdfe:"}, "mdfe:ID[,ID...] (ID_MDFE)"},
        {{"--edoc", "mdfe:5801,x"}, "mdfe:ID[,ID...] (ID_MDFE)"},
    };
    for (const auto& c : cases) {
        HostOptions o;
        auto err = parseHostOptions(c.args, o);
        // Must stop the test here, because the next line reads the text inside the optional.
        ASSERT_TRUE(err.has_value()) << c.args.join(' ').toStdString();
        EXPECT_TRUE(err->contains(c.fragment)) << err->toStdString();
    }
}

TEST(HostOptions, AcceptsTheThreeLanguagesAndTheUsageSaysWhatEachDoes)
{
    for (int language : {1, 2, 3}) {
        HostOptions o;
        EXPECT_FALSE(parseHostOptions({"--language", QString::number(language)}, o).has_value()) << language;
        EXPECT_EQ(o.language, language);
    }
    const QString usage = hostUsage();
    for (const char* part : {"1 português, 2 espanhol, 3 inglês", "textos do próprio Qt", "legendas e mensagens da lista"})
        EXPECT_TRUE(usage.contains(QString::fromUtf8(part))) << part;
}

// The usage of --import-xml names every layout the unseen import reads, and which of them it
// closes (the others stay open).
TEST(HostOptions, TheUsageOfTheXmlImportNamesItsLayoutsAndWhichItCloses)
{
    const QString usage = hostUsage();
    // The spaces after DOC.xml belong to the search: they pick the option's own entry in the list.
    const qsizetype inicio = usage.indexOf(QStringLiteral("--import-xml DOC.xml  "));
    ASSERT_GE(inicio, 0);
    // The entry ends where the next line starts with two spaces and a dash pair, so a layout named
    // under another option does not count.
    const qsizetype fim = usage.indexOf(QStringLiteral("\n  --"), inicio);
    // Line breaks and indents become single spaces, so a phrase that the help wraps over two lines
    // is still found.
    const QString texto = usage.mid(inicio, fim - inicio).simplified();
    for (const char* parte : {"NF-e 2.00/3.10/4.00", "CT-e 1.04/2.00/3.00/4.00",
                              "fecha a nota de uma NF-e 4.00 ou CT-e 3.00/4.00, a das demais fica aberta"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(parte))) << parte << "\n" << texto.toStdString();
}
