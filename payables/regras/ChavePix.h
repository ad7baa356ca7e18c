#pragma once
// PIX keys of a payment instruction: the key types and their stored codes, the length
// limit of each type, the filter of typed characters and the check made when a key is
// left. Plain functions; the payment editor applies them to its key controls.
#include <QString>

namespace Pix {

// TIPO_CHAVE: "01" phone, "02" e-mail, "03" CPF/CNPJ, "04" random key, "05" bank data
// (Banrisul: pay to the account instead of a key); anything else is no type.
enum class TipoChave { Nenhum, Telefone, Email, CpfCnpj, Aleatoria, DadosBancarios };

TipoChave TipoDoCodigo(const QString& codigo);
QString CodigoDoTipo(TipoChave tipo);   // empty for Nenhum

// Characters a key of the type may hold: phone 14 ("+55" and up to 11 digits), e-mail 77,
// CPF/CNPJ 14, anything else 36.
int LimiteChave(TipoChave tipo);

// Filter of one typed character: phone keys take digits and "+" (a key typed or pasted
// with its "+55" keeps it), CPF/CNPJ keys digits and
// letters (the alphanumeric CNPJ), turned to capitals; other types take anything.
// Returns the character to insert, or a null QChar when it is dropped. Backspace passes.
QChar FiltraTecla(TipoChave tipo, QChar tecla);
// The phone prefix: when the key holds exactly one digit, "+55" and that digit; else the
// text unchanged.
QString PrefixaTelefone(TipoChave tipo, const QString& chave);

// Check when the key is left. Empty when it passes, and `chave` becomes the stored form:
// trimmed; CPF/CNPJ without dots, dashes and slashes, letters in capitals; e-mail,
// random and phone keys keep their case. A CPF/CNPJ must have 11 (CPF) or 14 (CNPJ)
// characters and right check digits; an e-mail needs an at sign; a phone is "+55", the area
// code and a mobile's 9 digits (first 9) or a landline's 8 (first 2 to 5). An empty key passes.
QString VerificaChave(TipoChave tipo, QString& chave);

QString MsgTelefoneInvalido();
QString MsgEmailInvalido();
QString MsgCpfCnpjTamanho();
QString MsgCpfCnpjDigito();

} // namespace Pix
