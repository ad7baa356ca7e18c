#pragma once
// Routines on text and numbers that need no database: strings cleaned, filled and cut,
// accents removed, conversions with the system's decimal comma, the check digits of bank
// and fiscal codes, the SHA-1 digest with its text forms, and the system's own cipher.
// Every routine takes its input by value and keeps no state.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>

// ---------------------------------------------------------------- strings

QString SomenteNumeros(const QString& Texto);                // the characters '0'..'9', in order
QString RemoveEspacosEsquerda(const QString& Texto);
QString RemoveEspacosDireita(const QString& Texto);
QString TrimTexto(const QString& Texto);                     // blank = the space character only
QString RepeteCaractere(QChar Caractere, int Quantidade);    // empty for 0 or less
// Blanks (zeros) for the width minus the length of the text as given, then the trimmed
// text: " 12" at width 5 gives two blanks and "12"; a longer text is not cut.
QString EspacosEsquerda(const QString& Texto, int Tamanho);
QString ZerosEsquerda(const QString& Texto, int Tamanho);
QString SubstituiCaractere(const QString& Texto, QChar Caractere, QChar Substituto);
QString RemoveTrecho(const QString& Texto, int Posicao, int Quantidade);   // 1-based, as Delete
QString RemoveAcentos(const QString& Texto);
QString FormataQuinzeDigitos(const QString& Texto);          // digits, zero-filled to 15
// Carriage returns and line feeds removed, then split at any of the delimiter characters;
// empty parts are kept.
QStringList SeparaTexto(const QString& Texto, const QString& Delimitadores);
QString NomeDoMes(int Mes);                                  // "Janeiro" ... "Dezembro"; empty outside 1..12

// ---------------------------------------------------------------- values

// "1.234,56" -> 1234.56: thousands dots dropped, decimal comma; the default when no number.
double TextoParaValor(const QString& Texto, double ValorPadrao);
// Rounded to that many decimals, ties to the even digit, on the value's 15-digit decimal.
double ArredondaCasas(int Casas, double Valor);

struct TDataHoraDecodificada {
    std::uint16_t Ano, Mes, Dia, Hora, Minuto, Segundo, MiliSegundo;
};
TDataHoraDecodificada DecodificaDataHora(const QDateTime& DataHora);

QVariant ValorSeNulo(const QVariant& Valor, const QVariant& Padrao);
QVariant EscolheVariant(const QVariant& Condicao, const QVariant& SeVerdadeiro, const QVariant& SeFalso);

// ---------------------------------------------------------------- check digits
// The boleto and collection-document arithmetic is CodBar's (shell/CodigoBarras.h);
// CalculaModulo, ValidaCodigoBarras and ValidaLinhaDigitavel keep their callers' forms over
// it. Routines other than CalculaModulo throw platform::text::ConversionError for a
// character that is no digit. The modulo-11 digit counts capital letters as their code
// minus 48, as the alphanumeric CNPJ inside an access key requires.

// Weights 2 up to PesoMaximo from the right, repeating. Remainder only: sum % 11;
// otherwise 11 - remainder, "0" for a remainder of 0 or 1.
QString DigitoModulo11(const QString& Numero, int PesoMaximo, bool SomenteResto = false);
// FEBRABAN modulus 10 or 11 of a collection document; non-digits are skipped. Another
// modulus gives 0.
int CalculaModulo(const QString& Numero, int Modulo);
// Bank 237 branch or account digit: zero-filled to 7, weights 2 7 6 5 4 3 2.
QString DigitoAgenciaConta(const QString& Numero);
bool ValidaCodigoBarras(const QString& CodigoBarras);       // 44 digits; false for another length
bool ValidaLinhaDigitavel(const QString& LinhaDigitavel);   // 47 digits; false for another length
// Empty when the NF-e/CT-e access key agrees with the invoice, else the user's message.
QString ValidaChaveAcesso(const QString& ChaveAcesso, int CodigoEstado, const QString& CnpjEmitente,
                          const QDate& DataEmissao, const QString& Modelo, const QString& Serie,
                          const QString& Numero, const QString& DocumentoEmitente2);

// ---------------------------------------------------------------- digests and ciphers

// SHA-1 of the first n bytes of the text's UTF-16LE form, n = number of characters.
QByteArray Sha1Texto(const QString& Texto);
QString DigestParaHex(const QByteArray& Digest);            // 40 lower-case hex digits
// Six-bit encoding with the alphabet 0-9 A-Z a-z + / and no padding (not RFC 4648).
QString Base64Codifica(const QString& Texto);
// Mode "E" enciphers, "D" deciphers, any other gives an empty text. The key material is
// the caller's key followed by the installation's cipher key (setting CHAVE_CRIPTOGRAFIA,
// see Instalacao.h); throws std::runtime_error when that setting is missing.
QString CriptografaTexto(const QString& Modo, const QString& Texto, const QString& Chave);

// ---------------------------------------------------------------- module

QString CaminhoModulo();   // full path of the shared library (or program) holding this code
