// The user's preferences kept between sessions in the settings file.
#include "shell/Preferencias.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(PreferenciasUsuario, GravaLeEFaltaDaVazio)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("sub/preferencias.ini"));
    qputenv("KORVA_PREFERENCIAS", arquivo.toUtf8());
    EXPECT_EQ(PreferenciaUsuario(QStringLiteral("NotaEntradaImportacaoXML"), QStringLiteral("caminho")), QString());
    // A folder with blanks, commas, "=" and ";" comes back as written.
    const QString pasta = QStringLiteral("/home/joão/xml de fornecedor, 2026; a=b");
    ASSERT_TRUE(GravaPreferenciaUsuario(QStringLiteral("NotaEntradaImportacaoXML"), QStringLiteral("caminho"), pasta));
    ASSERT_TRUE(GravaPreferenciaUsuario(QStringLiteral("NotaEntradaImportacaoXML"), QStringLiteral("caminhoBackup"), QStringLiteral("/b")));
    EXPECT_EQ(PreferenciaUsuario(QStringLiteral("NotaEntradaImportacaoXML"), QStringLiteral("caminho")), pasta);
    EXPECT_EQ(PreferenciaUsuario(QStringLiteral("NotaEntradaImportacaoXML"), QStringLiteral("caminhoBackup")), QStringLiteral("/b"));
    EXPECT_EQ(PreferenciaUsuario(QStringLiteral("OutraJanela"), QStringLiteral("caminho")), QString());
    // A key with "/" does not reach another group.
    ASSERT_TRUE(GravaPreferenciaUsuario(QStringLiteral("NotaEntradaImportacaoXML/caminho"), QStringLiteral("x"), QStringLiteral("y")));
    EXPECT_EQ(PreferenciaUsuario(QStringLiteral("NotaEntradaImportacaoXML"), QStringLiteral("caminho")), pasta);
    qunsetenv("KORVA_PREFERENCIAS");
}
