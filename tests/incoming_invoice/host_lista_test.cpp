// korva-host on a fresh database: the demo data is created and the picture of the list
// window shows its invoices.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

TEST(HostListaNotas, BancoNovoGeraOsDadosEAFiguraDaListaComLinhas)
{
    korva::test::TempDir dir;
    const QString png = dir.file("lista.png");
    auto env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.insert("KORVA_CONFIG", dir.file("korva.ini"));
    env.insert("KORVA_PASSWORD", "senha-de-teste");
    QProcess host;
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(KORVA_HOST_EXE), {"--database", dir.file("demo.db"), "--screenshot", png});
    ASSERT_TRUE(host.waitForFinished(300000));
    ASSERT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();

    const QImage img = QImage(png).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(img.isNull());
    // Rows of the list are drawn in their status colours: the divergent ones in red, the
    // analysed ones in green, below the status boxes (upper quarter of the window).
    int vermelhos = 0, verdes = 0;
    for (int y = img.height() / 4; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++vermelhos;
            if (c.green() > 100 && c.red() < 60 && c.blue() < 60) ++verdes;
        }
    EXPECT_GT(vermelhos, 200);
    EXPECT_GT(verdes, 200);
}
