/*
 * Cleans and converts text, checks bank and fiscal codes, and computes digests and a keyed text
 * cipher. The routines mostly build on each other: padding uses the trimming functions, and the
 * code checks pass through digito, which turns a stray character into a ConversionError instead of
 * a wrong sum. The check-digit arithmetic itself comes from CodBar and platform::text. Only
 * CriptografaTexto needs the installation's configuration, which it reads on each call with a
 * valid mode.
 */
#include "shell/Rotinas.h"

#include "shell/CodigoBarras.h"
#include "shell/instalacao/Instalacao.h"
#include "platform/text/AccessKey.h"
#include "platform/text/Format.h"
#include "platform/text/Rounding.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <dlfcn.h>
#include <stdexcept>

using namespace Qt::StringLiterals;
using platform::text::ConversionError;

// ---------------------------------------------------------------- strings

QString SomenteNumeros(const QString& Texto)
{
    QString r;
    for (QChar c : Texto)
        if (c >= u'0' && c <= u'9')
            r += c;
    return r;
}

QString RemoveEspacosEsquerda(const QString& Texto)
{
    int i = 0;
    while (i < Texto.size() && Texto[i] == u' ')
        ++i;
    return Texto.mid(i);
}

QString RemoveEspacosDireita(const QString& Texto)
{
    int n = Texto.size();
    while (n > 0 && Texto[n - 1] == u' ')
        --n;
    return Texto.left(n);
}

QString TrimTexto(const QString& Texto) { return RemoveEspacosDireita(RemoveEspacosEsquerda(Texto)); }

QString RepeteCaractere(QChar Caractere, int Quantidade)
{
    return Quantidade > 0 ? QString(Quantidade, Caractere) : QString();
}

QString EspacosEsquerda(const QString& Texto, int Tamanho)
{
    // The fill is counted from the untrimmed length, so outer blanks make the result shorter than
    // Tamanho: " 12" at width 5 ends up four characters long.
    return RepeteCaractere(u' ', Tamanho - static_cast<int>(Texto.size())) + TrimTexto(Texto);
}

QString ZerosEsquerda(const QString& Texto, int Tamanho)
{
    return RepeteCaractere(u'0', Tamanho - static_cast<int>(Texto.size())) + TrimTexto(Texto);
}

QString SubstituiCaractere(const QString& Texto, QChar Caractere, QChar Substituto)
{
    QString r = Texto;
    return r.replace(Caractere, Substituto);
}

QString RemoveTrecho(const QString& Texto, int Posicao, int Quantidade)
{
    // A position outside the text changes nothing, while a quantity running past the end removes
    // up to the end. Posicao 2 and Quantidade 3 turn "ABCDE" into "AE".
    if (Posicao < 1 || Posicao > Texto.size() || Quantidade <= 0)
        return Texto;
    QString r = Texto;
    return r.remove(Posicao - 1, Quantidade);
}

QString RemoveAcentos(const QString& Texto)
{
    // Filled once, on the first call, and only read afterwards.
    static const QHash<char16_t, char16_t> tabela = [] {
        QHash<char16_t, char16_t> t;
        auto map = [&t](std::u16string_view de, char16_t para) {
            for (char16_t c : de)
                t.insert(c, para);
        };
        map(u"\"'£¤¬±¶¼½¾¿Þ÷þ”†‡©", u' ');
        map(u"ÀÁÂÃÄÅÆ", u'A');
        map(u"àáâãäåæª¦", u'a');
        map(u"Ç", u'C');
        map(u"ç¢", u'c');
        map(u"ÈÉÊË", u'E');
        map(u"èéêë", u'e');
        map(u"ÌÍÎÏ¡", u'I');
        map(u"ìíîï", u'i');
        map(u"Ð", u'D');
        map(u"Ñ", u'N');
        map(u"ñ", u'n');
        map(u"ÒÓÔÕÖØ", u'O');
        map(u"òóôõöøº°§", u'o');
        map(u"ÙÚÛ", u'U');
        map(u"ùúûµ", u'u');
        map(u"ÝŸ", u'Y');
        map(u"ýÿ¥", u'y');
        map(u"ß", u'b');
        map(u"²", u'2');
        map(u"³", u'3');
        map(u"Œ", u'R');
        map(u"œŠ", u'S');
        map(u"Ž", u'Z');
        map(u"ž", u'z');
        map(u"ƒ", u'f');
        return t;
    }();
    QString r = Texto;
    // One character replaces one character, so the length and the position of each character stay
    // the same; what the table lacks passes unchanged.
    for (QChar& c : r) {
        const auto it = tabela.constFind(c.unicode());
        if (it != tabela.constEnd())
            c = QChar(*it);
    }
    return r;
}

QString FormataQuinzeDigitos(const QString& Texto)
{
    QString digitos = SomenteNumeros(Texto);
    int i = 0;
    // Stops before the last digit, so "000" keeps one "0". Dropping the zeros first lets a long
    // zero-filled number fit the 15 places; one with more than 15 significant digits is not cut.
    // Text without digits gives fifteen zeros.
    while (i < digitos.size() - 1 && digitos[i] == u'0')
        ++i;
    digitos = digitos.mid(i);
    return digitos.rightJustified(15, u'0');
}

QStringList SeparaTexto(const QString& Texto, const QString& Delimitadores)
{
    QString t = Texto;
    // Line breaks vanish instead of separating: "a\nb;c" split at ";" gives "ab" and "c".
    t.remove(u'\r').remove(u'\n');
    QStringList partes;
    QString atual;
    for (QChar c : t) {
        if (Delimitadores.contains(c)) {
            partes << atual;
            atual.clear();
        } else {
            atual += c;
        }
    }
    // The last part is added even when empty, so "a;" gives two parts and an empty text gives a
    // list with one empty part.
    partes << atual;
    return partes;
}

QString NomeDoMes(int Mes)
{
    static const char16_t* const nomes[] = {u"Janeiro", u"Fevereiro", u"Março",    u"Abril",
                                            u"Maio",    u"Junho",     u"Julho",    u"Agosto",
                                            u"Setembro", u"Outubro",  u"Novembro", u"Dezembro"};
    return Mes >= 1 && Mes <= 12 ? QString::fromUtf16(nomes[Mes - 1]) : QString();
}

// ---------------------------------------------------------------- values

double TextoParaValor(const QString& Texto, double ValorPadrao)
{
    QString t = Texto;
    // Every dot is taken as a thousands separator, so "1.5" reads as 15.
    return platform::text::StrToFloatDef(t.remove(u'.'), ValorPadrao);
}

double ArredondaCasas(int Casas, double Valor) { return platform::text::roundHalfEvenBinary(Valor, Casas); }

TDataHoraDecodificada DecodificaDataHora(const QDateTime& DataHora)
{
    const QDate d = DataHora.date();
    const QTime t = DataHora.time();
    return {static_cast<std::uint16_t>(d.year()), static_cast<std::uint16_t>(d.month()),
            static_cast<std::uint16_t>(d.day()),  static_cast<std::uint16_t>(t.hour()),
            static_cast<std::uint16_t>(t.minute()), static_cast<std::uint16_t>(t.second()),
            static_cast<std::uint16_t>(t.msec())};
}

QVariant ValorSeNulo(const QVariant& Valor, const QVariant& Padrao)
{
    return !Valor.isValid() || Valor.isNull() ? Padrao : Valor;
}

QVariant EscolheVariant(const QVariant& Condicao, const QVariant& SeVerdadeiro, const QVariant& SeFalso)
{
    // Follows QVariant's rules for text: an empty string, "0" and "false" choose SeFalso. Both
    // alternatives are already evaluated by the caller.
    return Condicao.toBool() ? SeVerdadeiro : SeFalso;
}

// ---------------------------------------------------------------- check digits

namespace {

[[noreturn]] void naoNumerico(const QString& texto)
{
    throw ConversionError(u'\'' + texto + u"' não é um valor inteiro válido"_s);
}

int digito(QChar c, const QString& texto)
{
    // Compares with '0' to '9' because QChar::isDigit would also accept the digits of other
    // scripts.
    if (c < u'0' || c > u'9')
        naoNumerico(texto);
    return c.unicode() - '0';
}

// The field's digits; a character that is no digit is a ConversionError naming the whole text.
QString digitosDoCampo(QStringView campo, const QString& texto)
{
    // Called only for its check; the value is dropped.
    for (QChar c : campo)
        digito(c, texto);
    return campo.toString();
}

} // namespace

QString DigitoModulo11(const QString& Numero, int PesoMaximo, bool SomenteResto)
{
    // Digits count 0..9, capital letters (the alphanumeric CNPJ) their code minus 48.
    const int resto = platform::text::modulo11Remainder(Numero, PesoMaximo);
    // A negative remainder signals a character that cannot be weighted.
    if (resto < 0)
        naoNumerico(Numero);
    if (SomenteResto)
        return QString::number(resto);
    // Remainders 0 and 1 would give 11 and 10, which do not fit one digit, so both become 0; a
    // remainder of 4 gives 7.
    return QString::number(resto < 2 ? 0 : 11 - resto);
}

int CalculaModulo(const QString& Numero, int Modulo)
{
    if (Modulo != 10 && Modulo != 11)
        return 0;
    return CodBar::DigitoArrecadacao(SomenteNumeros(Numero), Modulo);
}

QString DigitoAgenciaConta(const QString& Numero)
{
    const QString n = Numero.trimmed();
    // Checked before the zero fill because rightJustified does not shorten a longer text, and the
    // weights are meant for exactly seven digits.
    if (n.size() > 7)
        throw ConversionError(u"Número de agência ou conta com mais de 7 dígitos: "_s + n);
    // Seven digits weighted 2 to 7 from the right, the leftmost taking 2 again.
    const QString numero = digitosDoCampo(n.rightJustified(7, u'0'), Numero);
    return QString::number(platform::text::modulo11CheckDigit(numero, 7));
}

bool ValidaCodigoBarras(const QString& CodigoBarras)
{
    if (CodigoBarras.size() != 44)
        return false;
    const QStringView c(CodigoBarras);
    // The fifth character is the check digit of the other 43, so it is left out of the sum. A
    // character that is no digit throws instead of answering false; only a wrong length is
    // answered without looking at the characters.
    const QString semDigito = digitosDoCampo(c.left(4), CodigoBarras) + digitosDoCampo(c.mid(5), CodigoBarras);
    return CodBar::DigitoGeralBoleto(semDigito) == digito(c[4], CodigoBarras);
}

bool ValidaLinhaDigitavel(const QString& LinhaDigitavel)
{
    if (LinhaDigitavel.size() != 47)
        return false;
    const QStringView l(LinhaDigitavel);
    // Each of the first three fields ends in the modulus-10 digit of the ones before it.
    const auto campoConfere = [&](qsizetype inicio, qsizetype tamanho) {
        // The digit to compare stands right after the field, at inicio + tamanho.
        return CodBar::DigitoModulo10(digitosDoCampo(l.mid(inicio, tamanho), LinhaDigitavel))
               == digito(l[inicio + tamanho], LinhaDigitavel);
    };
    // The fields start at 0, 10 and 21, with their digits at 9, 20 and 31. Evaluation stops at the
    // first mismatch, so a bad character in a later field throws only when the earlier fields
    // agree.
    return campoConfere(0, 9) && campoConfere(10, 10) && campoConfere(21, 10);
}

namespace {
// Key fields compare as numbers when both are numbers ("55" and "055"), else as text.
bool mesmoNumero(const QString& daChave, const QString& informado)
{
    bool ok1 = false, ok2 = false;
    const qint64 a = daChave.toLongLong(&ok1);
    const qint64 b = informado.trimmed().toLongLong(&ok2);
    // One failed conversion is enough to compare as text, so an empty field does not match "000".
    if (ok1 && ok2)
        return a == b;
    return daChave == informado.trimmed();
}

// Brings a typed document to the form it has inside the key: no punctuation, capital letters for
// the alphanumeric CNPJ, and 14 places, so an 11-digit CPF gains three zeros in front.
QString documento14(const QString& documento)
{
    QString d;
    for (QChar c : documento)
        if (c != u'.' && c != u'-' && c != u'/' && !c.isSpace())
            d += c.toUpper();
    return d.rightJustified(14, u'0');
}
} // namespace

// Works in two stages: first the key's own length, characters and check digit, where the first
// fault returns at once; then the comparison with the invoice, where the mismatches are gathered
// so that the user sees them together.
QString ValidaChaveAcesso(const QString& ChaveAcesso, int CodigoEstado, const QString& CnpjEmitente,
                          const QDate& DataEmissao, const QString& Modelo, const QString& Serie,
                          const QString& Numero, const QString& DocumentoEmitente2)
{
    const QString fimLinha = u"\r\n"_s;
    using platform::text::AccessKeyFault;
    const platform::text::AccessKeyCheck forma = platform::text::checkAccessKeyDigit(ChaveAcesso);
    if (forma.fault == AccessKeyFault::Length)
        return u"Chave de Acesso deve possuir 44 dígitos"_s + fimLinha;
    if (forma.fault == AccessKeyFault::Character) {
        // A character no key takes anywhere fails as every check digit does; a letter
        // outside the CNPJ's places is a key the rules refuse.
        const QChar c = ChaveAcesso[forma.position - 1];
        if (forma.position <= 43 && !((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')))
            naoNumerico(ChaveAcesso.left(43));
        return u"Chave de Acesso Inválida!"_s + fimLinha;
    }
    if (forma.fault == AccessKeyFault::CheckDigit)
        return u"Chave de Acesso Inválida!"_s + fimLinha;
    // Without an issuer there is no invoice to compare with, and a well-formed key is accepted
    // here.
    if (CnpjEmitente.trimmed().isEmpty())
        return {};

    QString linhas;
    // The key holds the state in characters 0-1, year in 2-3, month in 4-5, issuer in 6-19, model
    // in 20-21, series in 22-24 and number in 25-33. An invoice of March 2024 must therefore show
    // "24" and then "03".
    if (!mesmoNumero(ChaveAcesso.mid(0, 2), QString::number(CodigoEstado)))
        linhas += u"   Estado inválido"_s + fimLinha;
    if (ChaveAcesso.mid(4, 2) != QString::number(DataEmissao.month()).rightJustified(2, u'0'))
        linhas += u"   Mês Inválido"_s + fimLinha;
    if (ChaveAcesso.mid(2, 2) != QString::number(DataEmissao.year() % 100).rightJustified(2, u'0'))
        linhas += u"   Ano Inválido"_s + fimLinha;
    const QString emitente = ChaveAcesso.mid(6, 14);
    const int serie = ChaveAcesso.mid(22, 3).toInt();
    const bool serieDoFisco = serie >= 890 && serie <= 899;
    // The issuer may match either document; series 890 to 899 are exempt from the comparison.
    if (!DocumentoEmitente2.trimmed().isEmpty() && emitente != documento14(CnpjEmitente)
        && emitente != documento14(DocumentoEmitente2) && !serieDoFisco)
        linhas += u"   CNPJ/CPF inválido"_s + fimLinha;
    if (!mesmoNumero(ChaveAcesso.mid(20, 2), Modelo))
        linhas += u"   Modelo inválido"_s + fimLinha;
    if (!mesmoNumero(ChaveAcesso.mid(22, 3), Serie))
        linhas += u"   Série inválida"_s + fimLinha;
    if (!mesmoNumero(ChaveAcesso.mid(25, 9), Numero))
        linhas += u"   Número inválido"_s + fimLinha;
    if (linhas.isEmpty())
        return {};
    return u"Divergencia entre Chave de Acesso e Informação Digitada na Nota: "_s + fimLinha + linhas
           + u"Por Favor Corrija a Informação e Tente Novamente!"_s;
}

// ---------------------------------------------------------------- digests and ciphers

QByteArray Sha1Texto(const QString& Texto)
{
    // The first n bytes of the UTF-16LE form, n being the number of characters.
    QByteArray bytes;
    bytes.reserve(Texto.size() * 2);
    for (QChar c : Texto) {
        // The low byte goes first by hand, so the digest does not depend on the machine's byte
        // order. "ABCD" is hashed as the bytes 41 00 42 00.
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    bytes.truncate(Texto.size());
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

QString DigestParaHex(const QByteArray& Digest) { return QString::fromLatin1(Digest.toHex()); }

QString Base64Codifica(const QString& Texto)
{
    static const char alfabeto[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/";
    QString r;
    unsigned acumulado = 0;
    int bits = 0;
    for (QChar c : Texto) {
        // Only the low byte of each character is encoded. "A" is 01000001: the first six bits, 16,
        // give "G", and the remaining 01, filled with zeros on the right, is 16 again, so the
        // result is "GG".
        acumulado = (acumulado << 8) | (c.unicode() & 0xFF);
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            r += QChar::fromLatin1(alfabeto[(acumulado >> bits) & 0x3F]);
        }
        // Keeps just the bits not yet written, at most four here, so the accumulator stays small
        // for a text of any length.
        acumulado &= (1u << bits) - 1;
    }
    if (bits > 0)
        r += QChar::fromLatin1(alfabeto[(acumulado << (6 - bits)) & 0x3F]);
    return r;
}

// A chained cipher: each enciphered byte is the previous one plus the character, modulo 255, XORed
// with the next key byte. With previous byte 10, "A" (65) and key byte 7, 75 XOR 7 is 76, written
// "4C"; deciphering takes 76 XOR 7, less 10, and is back at 65. Characters with codes 1 to 254
// come back unchanged.
QString CriptografaTexto(const QString& Modo, const QString& Texto, const QString& Chave)
{
    if (Modo != u"E" && Modo != u"D")
        return {};
    const QString chaveInterna = ConfiguracaoInstalacao(u"CHAVE_CRIPTOGRAFIA"_s);
    if (chaveInterna.isEmpty())
        throw std::runtime_error("A chave de criptografia da instalação não está configurada.");
    // Not empty, since chaveInterna is not, so the modulo below never divides by zero.
    const QString material = Chave + chaveInterna;
    int posicao = 0;
    auto proximaChave = [&] {
        // Must be called exactly once per character in both modes, or the two sides lose step in
        // the key material.
        const int codigo = material[posicao].unicode() & 0xFF;
        posicao = (posicao + 1) % material.size();
        return codigo;
    };
    // Two digits even for small values, because deciphering reads fixed pairs.
    auto hex = [](int v) { return QString::number(v, 16).toUpper().rightJustified(2, u'0'); };

    if (Modo == u"E") {
        // The random start is written as the first pair, so equal texts usually encipher
        // differently and n characters take 2n + 2 digits.
        int anterior = static_cast<int>(QRandomGenerator::global()->bounded(256));
        QString r = hex(anterior);
        for (QChar c : Texto) {
            anterior = ((anterior + c.unicode()) % 255) ^ proximaChave();
            r += hex(anterior);
        }
        return r;
    }
    QString r;
    bool ok = false;
    // Text that does not begin with a hexadecimal number, the empty one included, deciphers to an
    // empty text.
    int anterior = Texto.left(2).toInt(&ok, 16);
    if (!ok)
        return {};
    // A single digit left over at the end is ignored.
    for (int i = 2; i + 1 < Texto.size(); i += 2) {
        const int v = Texto.mid(i, 2).toInt(&ok, 16);
        if (!ok)
            return {};
        int codigo = (v ^ proximaChave()) - anterior;
        // Undoes the modulo: with previous byte 200, "A" was stored as 265 % 255 = 10, and 10 -
        // 200 + 255 gives 65.
        if (codigo <= 0)
            codigo += 255;
        r += QChar(codigo);
        // The chain continues from the enciphered byte, not from the recovered character.
        anterior = v;
    }
    return r;
}

// ---------------------------------------------------------------- module

QString CaminhoModulo()
{
    Dl_info info{};
    // Asks the loader which binary contains this very function, so inside a shared library the
    // answer is the library and not the program that loaded it.
    if (dladdr(reinterpret_cast<const void*>(&CaminhoModulo), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
    return {};
}
