#pragma once
// FEBRABAN barcodes of payable documents, with no window: the boleto (bank collection
// document, 44-digit barcode and 47-digit typed line) and the collection document of
// utilities and taxes (44-digit barcode starting with "8", typed line of four 12-digit
// blocks). Every check answers with the user's message (empty when the text passes), so
// the payment editor and the boleto issuing share the same words; nothing here throws.
#include <QDate>
#include <QString>

namespace CodBar {

// ---------------------------------------------------------------- check digits

// Modulus 10: weights 2, 1, 2, ... from the rightmost digit, a two-digit product adding
// its two digits; (10 - sum mod 10) mod 10. The text must hold digits only.
int DigitoModulo10(const QString& digitos);
// General check digit of a boleto barcode (over its 43 other digits): weights 2 to 9 from
// the right, repeating; 11 - sum mod 11, and 1 when that gives 0, 10 or 11.
int DigitoGeralBoleto(const QString& digitos);
// Modulus 11 of a collection document: weights 2 to 9 from the right; 0 for a remainder
// of 0 or 1, else 11 - remainder.
int DigitoModulo11Arrecadacao(const QString& digitos);

// ---------------------------------------------------------------- due-date factor

// Factor 1000 fell on 03/07/2000 and 9999 on 21/02/2025; from 22/02/2025 the banks count
// again from 1000, so one factor names a date every 9000 days.
// Factor of a due date: 1000 to 9999; 0 for a date before 03/07/2000 or an invalid one.
int FatorVencimento(const QDate& vencimento);
// Due date of a factor, taken in the 9000-day window that holds the reference date (the
// date of reading: today, or the issue date of the title); the window starts 3000 days
// before the reference. Factor 0 (a boleto without due date) or one outside 1000 to 9999
// gives an invalid date.
QDate VencimentoDoFator(int fator, const QDate& referencia);

// ---------------------------------------------------------------- boleto

// Text made of the characters '0' to '9' only (an empty text is not).
bool SoDigitos(const QString& texto);

// Messages of the boleto checks.
QString MsgQuantidadeCodigoBarra();          // barcode not of 44 digits
QString MsgCodigoBarraDigito();              // wrong general digit
QString MsgCodigoBarraNaoNumerico();         // a character that is no digit
QString MsgQuantidadeLinhaDigitavel();       // typed line not of 47 digits
QString MsgLinhaDigitavelDigito();           // a field digit or the general digit wrong
QString MsgLinhaDigitavelNaoNumerica();

// Empty when the text is a 44-digit boleto barcode with its general digit (position 5)
// right; else the message.
QString VerificaCodigoBarras(const QString& texto);
// Empty when the text is a 47-digit typed line whose three field digits (positions 10,
// 21, 32) and general digit (position 33, checked on the barcode it stands for) are right.
QString VerificaLinhaDigitavel(const QString& texto);

// The 44-digit barcode of a 47-digit typed line: bank and currency (1-4), general digit
// (33), factor and value (34-47), free field (5-9, 11-20, 22-31). The text is taken as it
// stands: a shorter one gives a shorter result (check it first with VerificaLinhaDigitavel).
QString LinhaDigitavelParaCodBarra(const QString& linha);
// The 47-digit typed line of a 44-digit barcode, each field with its modulus-10 digit.
// A text of another length or with a non-digit comes back empty.
QString CodBarraParaLinhaDigitavel(const QString& codigo);

struct Boleto {
    QString codigoBarras;   // 44 digits
    QString banco;          // positions 1-3
    QString moeda;          // position 4 ("9" is the real)
    int digito = 0;         // position 5
    int fator = 0;          // positions 6-9
    double valor = 0;       // positions 10-19, two implied decimals
    QString campoLivre;     // positions 20-44
    QDate vencimento;       // of the factor, read in the window of the reference date
};
// Decomposes a checked barcode or typed line (47 digits) into its parts; the message of
// the failed check otherwise (the result then stays default).
QString DecompoeBoleto(const QString& texto, const QDate& referencia, Boleto& saida);

// ---------------------------------------------------------------- collection documents

struct TCodBarFEBRABAN {
    QString codigoBarra;
    QString linhaDigitavelBloco1, linhaDigitavelBloco2, linhaDigitavelBloco3, linhaDigitavelBloco4;
    QDate DataVencimento;   // invalid when the barcode carries no usable due date
    double Valor = 0;
    QString linhaDigitavel() const
    {
        return linhaDigitavelBloco1 + linhaDigitavelBloco2 + linhaDigitavelBloco3 + linhaDigitavelBloco4;
    }
};

QString MsgArrecadacaoDigito();               // wrong general digit
QString MsgBlocoTamanho();                    // typed-line block not of 12 digits
QString MsgBlocoPrimeiro();                   // another block before block 1
QString MsgBlocoDigito();                     // wrong block digit
QString MsgBlocoNaoNumerico();

// Modulus of a collection barcode or of its first block: 10 when the value identifier
// (third digit) is 6 or 7, 11 for any other character.
int ModuloArrecadacao(const QString& codigoOuBloco1);
// Check digit of a collection piece under its modulus (10 or 11).
int DigitoArrecadacao(const QString& digitos, int modulo);

// Decomposes a collection barcode: 44 digits and the general digit (position 4) right under
// the value identifier's modulus. The first digit is not tested: a boleto barcode typed on a
// collection page is checked by the same rules. The value is
// positions 5 to 15 with two decimals; the due date the first 8 digits (YYYYMMDD) of the
// free field (position 20, or 24 for segment "6") when they form a date not before the
// title's issue date. Empty on success, else the message (saida is then left empty).
QString DecompoeCodBarFEBRABAN(const QString& texto, const QDate& dataEmissao, TCodBarFEBRABAN& saida);

// Check of one typed-line block (12 digits, its last one the check digit of the first
// 11 under the modulus of block 1). Empty when it passes. bloco1 is the current text of
// block 1 (a block other than the first cannot be checked before block 1 is complete).
QString VerificaBlocoArrecadacao(const QString& bloco, const QString& bloco1, bool ehPrimeiro);
// The 44-digit barcode of four checked blocks (their first 11 digits joined); empty when
// any block is not of 12 characters.
QString CodBarDosBlocos(const QString& b1, const QString& b2, const QString& b3, const QString& b4);

// Whether a 44-character barcode carries a usable due date: the first 8 characters of its
// free field (from position 20, or 24 when position 2 is "6") form a valid YYYYMMDD date
// not before the issue date.
bool VencimentoNoCodBarra(const QString& codigo, const QDate& dataEmissao);

} // namespace CodBar
