// korva-host rendering the invoice editor: a demo invoice with its header filled, a new
// invoice, and the refusal of an invoice that does not exist.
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
    if (!host.waitForFinished(60000))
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
    EXPECT_GT(img.width(), 900);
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
