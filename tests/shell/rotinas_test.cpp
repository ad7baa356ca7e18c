#include "shell/Rotinas.h"
#include "shell/instalacao/Instalacao.h"

#include "platform/text/Format.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using platform::text::ConversionError;

namespace {

TEST(RotinasTexto, CleaningFillingAndCutting)
{
    EXPECT_EQ(SomenteNumeros("12.345-6/7a"), "1234567");
    EXPECT_EQ(RemoveEspacosEsquerda("    ab"), "ab");
    EXPECT_EQ(RemoveEspacosDireita("ab  "), "ab");
    EXPECT_EQ(TrimTexto("\t ab \t"), "\t ab \t");   // only the space character is a blank
    EXPECT_EQ(TrimTexto("  ab  "), "ab");
    EXPECT_EQ(RepeteCaractere(u'*', 3), "***");
    EXPECT_EQ(RepeteCaractere(u'*', -1), "");

    const std::tuple<const char*, int, const char*, const char*> preenche[] = {
        {"12", 5, "   12", "00012"},
        {"123456", 5, "123456", "123456"},   // a longer text is not cut
        {" 12", 5, "  12", "0012"},          // the width counts the text as given
        {"", 3, "   ", "000"},
    };
    for (const auto& [texto, largura, espacos, zeros] : preenche) {
        EXPECT_EQ(EspacosEsquerda(texto, largura), espacos) << texto;
        EXPECT_EQ(ZerosEsquerda(texto, largura), zeros) << texto;
    }
    EXPECT_EQ(SubstituiCaractere("a.b.c", u'.', u','), "a,b,c");
    EXPECT_EQ(RemoveTrecho("abcdef", 2, 3), "aef");
    EXPECT_EQ(RemoveTrecho("abcdef", 5, 10), "abcd");
    EXPECT_EQ(RemoveTrecho("abcdef", 0, 2), "abcdef");
    EXPECT_EQ(RemoveTrecho("abcdef", 7, 1), "abcdef");
}

TEST(RotinasTexto, RemoveAcentosByTheFixedTable)
{
    EXPECT_EQ(RemoveAcentos(u"AÇÃO É ÚNICA, não? \"ok\" 'sim'"_s), u"ACAO E UNICA, nao?  ok   sim "_s);
    EXPECT_EQ(RemoveAcentos(u"ÀÁÂÃÄÅÆàáâãäåæª¦"_s), u"AAAAAAAaaaaaaaaa"_s);
    EXPECT_EQ(RemoveAcentos(u"ÈÉÊËèéêëÌÍÎÏ¡ìíîïÐÑñ"_s), u"EEEEeeeeIIIIIiiiiDNn"_s);
    EXPECT_EQ(RemoveAcentos(u"ÒÓÔÕÖØòóôõöøº°§ÙÚÛùúûµ"_s), u"OOOOOOoooooooooUUUuuuu"_s);
    EXPECT_EQ(RemoveAcentos(u"ÝŸýÿ¥ß²³ŒœŠŽžƒ¢"_s), u"YYyyyb23RSSZzfc"_s);
    EXPECT_EQ(RemoveAcentos(u"£¤¬±¶¼½¾¿Þ÷þ”†‡©"_s), QString(16, u' '));
    EXPECT_EQ(RemoveAcentos(u"Üü×ð"_s), u"Üü×ð"_s);   // not in the table: kept
    EXPECT_EQ(RemoveAcentos(""), "");
}

TEST(RotinasTexto, QuinzeDigitosSeparaTextoENomeDoMes)
{
    EXPECT_EQ(FormataQuinzeDigitos("12.345-6"), "000000000123456");
    EXPECT_EQ(FormataQuinzeDigitos("abc"), "000000000000000");
    EXPECT_EQ(FormataQuinzeDigitos("0001234567890123456"), "1234567890123456");
    EXPECT_EQ(SeparaTexto("a;b\r\n;;c,d", ";,"), (QStringList{"a", "b", "", "c", "d"}));
    EXPECT_EQ(SeparaTexto("", ";"), QStringList{""});
    EXPECT_EQ(NomeDoMes(3), u"Março"_s);
    EXPECT_EQ(NomeDoMes(12), "Dezembro");
    EXPECT_EQ(NomeDoMes(13), "");
}

TEST(RotinasValores, TextoParaValorArredondaCasasAndVariants)
{
    EXPECT_DOUBLE_EQ(TextoParaValor("1.234,56", -1), 1234.56);
    EXPECT_DOUBLE_EQ(TextoParaValor("abc", -1), -1);
    EXPECT_DOUBLE_EQ(TextoParaValor("", 7), 7);
    // Ties to the even neighbour of value × 10^n as the machine holds it: 3.335 is stored a
    // little below the tie and 3.345 a little above, so they go down and up; a true tie
    // (2.5, 0.125) goes to the even side.
    EXPECT_DOUBLE_EQ(ArredondaCasas(2, 3.335), 3.33);
    EXPECT_DOUBLE_EQ(ArredondaCasas(2, 3.345), 3.35);
    EXPECT_DOUBLE_EQ(ArredondaCasas(2, 0.125), 0.12);
    EXPECT_DOUBLE_EQ(ArredondaCasas(0, 2.5), 2);
    EXPECT_DOUBLE_EQ(ArredondaCasas(2, 3.3333), 3.33);

    const auto d = DecodificaDataHora(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9, 45)));
    EXPECT_EQ(std::vector<int>({d.Ano, d.Mes, d.Dia, d.Hora, d.Minuto, d.Segundo, d.MiliSegundo}),
              std::vector<int>({2026, 3, 5, 14, 7, 9, 45}));
    EXPECT_EQ(ValorSeNulo(QVariant(), 5), QVariant(5));
    EXPECT_EQ(ValorSeNulo(3, 5), QVariant(3));
    EXPECT_EQ(EscolheVariant(true, "a", "b"), QVariant("a"));
    EXPECT_EQ(EscolheVariant(0, "a", "b"), QVariant("b"));
}

TEST(DigitosVerificadores, Modulo11AndCalculaModulo)
{
    // 261533 from the right with weights 2..9: 3*2+3*3+5*4+1*5+6*6+2*7 = 90, 90 % 11 = 2 -> 9.
    EXPECT_EQ(DigitoModulo11("261533", 9), "9");
    EXPECT_EQ(DigitoModulo11("261533", 9, true), "2");
    // 1 * 2 = 2: remainder 2 -> 9; "0" gives remainder 0 -> digit 0.
    EXPECT_EQ(DigitoModulo11("0", 9), "0");
    EXPECT_THROW(DigitoModulo11("12a4", 9), ConversionError);

    // Modulus 10: 01230067896 from the right, weights 2 1 2 1...: 6*2=12 -> 1+2, 9, 8*2=16 -> 7,
    // 7, 6*2=12 -> 3, 0, 0, 3, 2*2=4, 1, 0: sum 3+9+7+7+3+0+0+3+4+1+0 = 37 -> 10 - 7 = 3.
    EXPECT_EQ(CalculaModulo("01230067896", 10), 3);
    EXPECT_EQ(CalculaModulo("0123.00678-96", 10), 3);   // separators are skipped
    EXPECT_EQ(CalculaModulo("0123 0067 896", 10), 3);
    EXPECT_EQ(CalculaModulo("0000", 10), 0);            // a sum of 0
    EXPECT_EQ(CalculaModulo("19", 10), 0);              // 9*2 -> 1+8, 1: sum 10, a multiple
    // Modulus 11, weights 2..9 from the right.
    EXPECT_EQ(CalculaModulo("6", 11), 0);     // 12 % 11 = 1 -> 0
    EXPECT_EQ(CalculaModulo("5", 11), 1);     // 10 % 11 = 10 -> 1
    EXPECT_EQ(CalculaModulo("11", 11), 6);    // 1*2 + 1*3 = 5 -> 11 - 5
    EXPECT_EQ(CalculaModulo("1-1", 11), 6);
    EXPECT_EQ(CalculaModulo("123", 7), 0);    // another modulus
}

TEST(DigitosVerificadores, AgenciaContaDoBanco237)
{
    // 0001234 with weights 2 7 6 5 4 3 2: 5 + 8 + 9 + 8 = 30, 30 % 11 = 8 -> 3.
    EXPECT_EQ(DigitoAgenciaConta("1234"), "3");
    // 0000005: 5*2 = 10 -> 11 - 10 = 1; 0000006: 12 % 11 = 1 -> 0.
    EXPECT_EQ(DigitoAgenciaConta("5"), "1");
    EXPECT_EQ(DigitoAgenciaConta("6"), "0");
    EXPECT_THROW(DigitoAgenciaConta("12345678"), ConversionError);
    EXPECT_THROW(DigitoAgenciaConta("12a"), ConversionError);
}

// Barcode of bank 001, currency 9, due factor 8888, value 100,00, free field
// 1234567890123456789012345. Its 43 digits without position 5, from the right with weights
// 2..9, sum 806; 806 % 11 = 3, so the general digit is 11 - 3 = 8.
const QString codigoBarras = u"00198888800000100001234567890123456789012345"_s;
// Typed line of the same boleto. Field 1 "001912345": from the right 5*2=10 -> 1, 4, 3*2=6,
// 2, 1*2=2, 9, 1*2=2, 0, 0: sum 26 -> 4. Fields 2 and 3 "6789012345": sum 43 -> 7.
const QString linhaDigitavel = u"00191234546789012345767890123457888880000010000"_s;

TEST(DigitosVerificadores, BoletoBarcodeAndTypedLine)
{
    EXPECT_TRUE(ValidaCodigoBarras(codigoBarras));
    QString errado = codigoBarras;
    errado[4] = u'7';
    EXPECT_FALSE(ValidaCodigoBarras(errado));
    errado = codigoBarras;
    errado[43] = u'6';   // another digit in the body changes the expected one
    EXPECT_FALSE(ValidaCodigoBarras(errado));
    EXPECT_FALSE(ValidaCodigoBarras(codigoBarras.left(43)));
    EXPECT_THROW(ValidaCodigoBarras(codigoBarras.left(43) + u'x'), ConversionError);

    EXPECT_TRUE(ValidaLinhaDigitavel(linhaDigitavel));
    for (int posicao : {9, 20, 31}) {   // each field's digit
        QString l = linhaDigitavel;
        l[posicao] = QChar(u'0' + (l[posicao].unicode() - u'0' + 1) % 10);
        EXPECT_FALSE(ValidaLinhaDigitavel(l)) << posicao;
    }
    QString geral = linhaDigitavel;
    geral[32] = u'0';   // the general digit is not checked here
    EXPECT_TRUE(ValidaLinhaDigitavel(geral));
    EXPECT_FALSE(ValidaLinhaDigitavel(linhaDigitavel.left(46)));
}

// State 35, March 2026, issuer 11222333000181, model 55, series 001, number 000001234,
// emission 1, code 12345678: the 43 digits weighted 2..9 from the right sum 512,
// 512 % 11 = 6, check digit 11 - 6 = 5.
const QString chaveNumerica = u"35260311222333000181550010000012341123456785"_s;
// The same with the alphanumeric issuer 12ABC34501DE35 (letters count as code - 48):
// sum 852, 852 % 11 = 5, check digit 6.
const QString chaveAlfanumerica = u"35260312ABC34501DE3555001000001234112345678"_s + u'6';

TEST(ChaveAcesso, AgreesWithTheInvoice)
{
    const QDate emissao(2026, 3, 10);
    EXPECT_EQ(ValidaChaveAcesso(chaveNumerica, 35, "11222333000181", emissao, "55", "1", "1234", "99999999000191"), "");
    EXPECT_EQ(ValidaChaveAcesso(chaveAlfanumerica, 35, "12.ABC.345/01DE-35", emissao, "55", "001", "1234",
                                "99999999000191"),
              "");
    EXPECT_EQ(DigitoModulo11(chaveAlfanumerica.left(43), 9), "6");
}

TEST(ChaveAcesso, ReportsLengthCheckDigitAndEachDivergence)
{
    const QDate emissao(2026, 3, 10);
    EXPECT_EQ(ValidaChaveAcesso(chaveNumerica.left(43), 35, "11222333000181", emissao, "55", "1", "1234", ""),
              u"Chave de Acesso deve possuir 44 dígitos\r\n"_s);
    QString digitoErrado = chaveNumerica;
    digitoErrado[43] = u'4';
    EXPECT_EQ(ValidaChaveAcesso(digitoErrado, 35, "11222333000181", emissao, "55", "1", "1234", ""),
              u"Chave de Acesso Inválida!\r\n"_s);
    // Everything differs: each line in its order.
    EXPECT_EQ(ValidaChaveAcesso(chaveNumerica, 41, "44555666000199", QDate(2025, 4, 1), "57", "2", "99",
                                "77888999000155"),
              u"Divergencia entre Chave de Acesso e Informação Digitada na Nota: \r\n"
              "   Estado inválido\r\n   Mês Inválido\r\n   Ano Inválido\r\n   CNPJ/CPF inválido\r\n"
              "   Modelo inválido\r\n   Série inválida\r\n   Número inválido\r\n"
              "Por Favor Corrija a Informação e Tente Novamente!"_s);
    // The issuer line needs a second document, and the key may carry either one.
    const QString semSegundo = ValidaChaveAcesso(chaveNumerica, 35, "44555666000199", emissao, "55", "1", "1234", "");
    EXPECT_EQ(semSegundo, "");
    EXPECT_EQ(ValidaChaveAcesso(chaveNumerica, 35, "44555666000199", emissao, "55", "1", "1234", "11222333000181"), "");
    // A capital letter outside the CNPJ's places is no key, whatever its digit says.
    QString letraNoNumero = chaveNumerica.left(30) + u'A' + chaveNumerica.mid(31, 12);
    letraNoNumero += DigitoModulo11(letraNoNumero, 9);
    EXPECT_EQ(ValidaChaveAcesso(letraNoNumero, 35, "11222333000181", emissao, "55", "1", "1234", ""),
              u"Chave de Acesso Inválida!\r\n"_s);
    // Without an issuer only the length and the digit are checked.
    EXPECT_EQ(ValidaChaveAcesso(chaveNumerica, 41, "", QDate(2020, 1, 1), "1", "9", "9", "x"), "");
}

TEST(ChaveAcesso, SeriesOfTheTaxAuthorityCarryItsCnpj)
{
    // Series 890: the key holds the authority's CNPJ, not the issuer's.
    QString chave = u"3526031122233300018155890000001234112345678"_s;
    chave += DigitoModulo11(chave, 9);
    EXPECT_EQ(ValidaChaveAcesso(chave, 35, "44555666000199", QDate(2026, 3, 1), "55", "890", "1234", "77888999000155"), "");
}

TEST(Digest, Sha1OfTheFirstNBytesOfUtf16AndItsHex)
{
    // "abc" hashes the bytes 61 00 62.
    EXPECT_EQ(DigestParaHex(Sha1Texto("abc")), "4a3dec2d1f8245280855c42db0ee4239f917fdb8");
    EXPECT_EQ(DigestParaHex(Sha1Texto("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Sha1Texto("abc").size(), 20);
}

TEST(Digest, Base64CodificaUsesTheDigitsFirstAlphabetWithoutPadding)
{
    // 0x41 = 010000|01 -> 16, 16 (zero-filled): "GG".
    EXPECT_EQ(Base64Codifica("A"), "GG");
    // 0x61 0x62 0x63 = 011000|010110|001001|100011 -> 24, 22, 9, 35.
    EXPECT_EQ(Base64Codifica("abc"), "OM9Z");
    EXPECT_EQ(Base64Codifica("0f"), "C6O");
    EXPECT_EQ(Base64Codifica(""), "");
    // Value 0 is "0", 10 "A", 36 "a", 62 "+", 63 "/": bytes 00 A9 24 FF F0 -> 0 10 36 36 63 63 (and 0).
    EXPECT_EQ(Base64Codifica(QString::fromLatin1("\x00\xA9\x24\xFF\xF0", 5)).left(6), "0Aaa//");
    const QString bytes = QString::fromLatin1("\xF8\x00", 2);   // 111110|000000|0000
    EXPECT_EQ(Base64Codifica(bytes), "+00");
}

class Cifra : public ::testing::Test {
protected:
    void SetUp() override { qputenv("KORVA_CHAVE_CRIPTOGRAFIA", "K3y-da-Instala\xC3\xA7\xC3\xA3o#2026!abcdefghijklmnopqrstuvwxyz"); }
    void TearDown() override { qunsetenv("KORVA_CHAVE_CRIPTOGRAFIA"); }
};

TEST_F(Cifra, RoundTripsWithTheSameKey)
{
    for (const QString& texto : {u"ABC123"_s, u"chave do boleto: 00190000"_s, u"Ação ñ"_s, QString()}) {
        const QString cifrado = CriptografaTexto("E", texto, "segredo");
        EXPECT_TRUE(QRegularExpression(u"^([0-9A-F]{2})+$"_s).match(cifrado).hasMatch()) << cifrado.toStdString();
        EXPECT_EQ(cifrado.size(), 2 + 2 * texto.size());
        EXPECT_EQ(CriptografaTexto("D", cifrado, "segredo"), texto);
        EXPECT_NE(CriptografaTexto("D", cifrado, "outra"), texto.isEmpty() ? u"x"_s : texto);
    }
    // The key wraps: a text longer than the key material deciphers too.
    const QString longo(300, u'z');
    EXPECT_EQ(CriptografaTexto("D", CriptografaTexto("E", longo, "k"), "k"), longo);
}

TEST_F(Cifra, FollowsTheRunningValueRule)
{
    // Seed 0x10, text "A" (65), first key character 'k' (107): ((16 + 65) % 255) xor 107 = 81 xor
    // 107 = 58 = 0x3A; deciphering gives (58 xor 107) - 16 = 65.
    EXPECT_EQ(CriptografaTexto("D", "103A", "k"), "A");
    EXPECT_EQ(CriptografaTexto("e", "A", "k"), "");   // the mode is case-sensitive
    EXPECT_EQ(CriptografaTexto("X", "A", "k"), "");
}

TEST(CifraSemChave, ReadsTheKeyFromTheInstallationFile)
{
    korva::test::TempDir dir;
    QFile ini(dir.file(u"korva.ini"_s));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[instalacao]\nchave_criptografia=Arquivo-da-instalacao-0123456789\n");
    ini.close();
    qunsetenv("KORVA_CHAVE_CRIPTOGRAFIA");
    qputenv("KORVA_CONFIG", ini.fileName().toUtf8());
    const QString cifrado = CriptografaTexto("E", "boleto", "k");
    EXPECT_EQ(CriptografaTexto("D", cifrado, "k"), "boleto");
    // Another installation key deciphers something else.
    qputenv("KORVA_CHAVE_CRIPTOGRAFIA", "outra-chave");
    EXPECT_NE(CriptografaTexto("D", cifrado, "k"), "boleto");
    qunsetenv("KORVA_CHAVE_CRIPTOGRAFIA");
    qunsetenv("KORVA_CONFIG");
}

TEST(CifraSemChave, RefusesToRunWithoutTheInstallationKey)
{
    qunsetenv("KORVA_CHAVE_CRIPTOGRAFIA");
    qputenv("KORVA_CONFIG", "/nonexistent/korva.ini");
    EXPECT_THROW(CriptografaTexto("E", "A", "k"), std::runtime_error);
    qunsetenv("KORVA_CONFIG");
}

// Passwords and keys hold signs: the file's values are read exactly as written (after the
// first "="), not as lists or with comments cut off.
TEST(Instalacao, FileValuesAreReadAsWritten)
{
    const std::pair<const char*, const char*> casos[] = {
        {"s3nha,forte", "s3nha,forte"},
        {"Ab1;Cd2#Ef3", "Ab1;Cd2#Ef3"},
        {"  com espacos no meio  ", "com espacos no meio"},
        {"a=b", "a=b"},
        {"\"entre aspas, com ; e \\\" dentro\"", "entre aspas, com ; e \" dentro"},
        {"", ""},
    };
    korva::test::TempDir dir;
    qunsetenv("KORVA_PASSWORD");
    qunsetenv("KORVA_SENHA_OUTRA");
    qputenv("KORVA_CONFIG", dir.file(u"korva.ini"_s).toUtf8());
    for (const auto& [escrito, lido] : casos) {
        QFile ini(dir.file(u"korva.ini"_s));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QByteArray("; settings of this machine\n[outro]\npassword=nao-esta\n[instalacao]\npassword=")
                  + escrito + "\n# end\n");
        ini.close();
        EXPECT_EQ(ConfiguracaoInstalacao(u"PASSWORD"_s).toStdString(), lido) << escrito;
        EXPECT_EQ(ConfiguracaoInstalacao(u"SENHA_OUTRA"_s).toStdString(), "") << "a setting not in the file";
    }
    qunsetenv("KORVA_CONFIG");
}

TEST(Modulo, CaminhoModuloIsTheFileHoldingTheCode)
{
    const QString caminho = CaminhoModulo();
    EXPECT_TRUE(QFileInfo(caminho).isAbsolute());
    EXPECT_TRUE(QFileInfo::exists(caminho));
}

} // namespace
