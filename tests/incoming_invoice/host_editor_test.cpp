// korva-host rendering the invoice editor and the item editor: a demo invoice with its header
// filled, a new invoice, a stored and a new item, and the refusals of what does not exist.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

struct Execucao {
    int codigo = -1;
    QString erro;
};

Execucao executa(korva::test::TempDir& dir, const QStringList& args)
{
    auto env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.insert("KORVA_CONFIG", dir.file("korva.ini"));
    env.insert("KORVA_PASSWORD", "senha-de-teste");
    QProcess host;
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(KORVA_HOST_EXE), QStringList{"--database", dir.file("demo.db")} + args);
    if (!host.waitForFinished(300000))
        return {};
    return {host.exitCode(), QString::fromUtf8(host.readAllStandardError())};
}

} // namespace

TEST(HostEditorNota, FiguraDoEditorComOCabecalhoDaNotaEAsRecusas)
{
    korva::test::TempDir dir;
    const QString png = dir.file("editor.png");
    const Execucao r = executa(dir, {"--screenshot", png, "--invoice", "9"});
    ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
    const QImage img = QImage(png).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(img.isNull());
    // Maximised on the screen of the off-screen platform.
    EXPECT_GT(img.width(), 700);
    // The header's texts are drawn: many dark pixels in the upper third (labels, codes,
    // the supplier's name), not an empty form.
    int escuros = 0;
    for (int y = 0; y < img.height() / 3; ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 60)
                ++escuros;
    EXPECT_GT(escuros, 3000);

    const QString novo = dir.file("novo.png");
    const Execucao n = executa(dir, {"--screenshot", novo, "--invoice", "0"});
    EXPECT_EQ(n.codigo, 0) << n.erro.toStdString();
    EXPECT_FALSE(QImage(novo).isNull());

    const Execucao nenhuma = executa(dir, {"--screenshot", dir.file("x.png"), "--invoice", "999999"});
    EXPECT_NE(nenhuma.codigo, 0);
    EXPECT_TRUE(nenhuma.erro.contains(QStringLiteral("Nota de entrada 999999 não encontrada!"))) << nenhuma.erro.toStdString();
}

// The item editor over the invoice editor: a stored item, a new item, and an item that is not
// on the invoice (or an item without an invoice), refused with the system's message.
TEST(HostEditorItem, FiguraDoItemGuardadoEDoItemNovoEAsRecusas)
{
    korva::test::TempDir dir;
    const QString png = dir.file("item.png");
    // Invoice 2 (number 4103 of the demo) holds the item 1000: 4 packs of boxes.
    const Execucao r = executa(dir, {"--screenshot", png, "--invoice", "2", "--item", "1000"});
    ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
    const QImage img = QImage(png).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(img.isNull());
    EXPECT_GT(img.width(), 700);   // within the off-screen platform's screen
    int escuros = 0;
    for (int y = 0; y < img.height() / 3; ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 60)
                ++escuros;
    EXPECT_GT(escuros, 1500);   // the material's code, name, quantities and prices are drawn

    const QString novo = dir.file("novo.png");
    const Execucao n = executa(dir, {"--screenshot", novo, "--invoice", "2", "--item", "0"});
    EXPECT_EQ(n.codigo, 0) << n.erro.toStdString();
    EXPECT_FALSE(QImage(novo).isNull());

    const Execucao outro = executa(dir, {"--screenshot", dir.file("x.png"), "--invoice", "2", "--item", "999999"});
    EXPECT_NE(outro.codigo, 0);
    EXPECT_TRUE(outro.erro.contains(QStringLiteral("Item 999999 não encontrado na nota de entrada!"))) << outro.erro.toStdString();

    const Execucao semNota = executa(dir, {"--screenshot", dir.file("y.png"), "--item", "0"});
    EXPECT_EQ(semNota.codigo, 2);
    EXPECT_TRUE(semNota.erro.contains(QStringLiteral("--item precisa de --invoice"))) << semNota.erro.toStdString();
}
