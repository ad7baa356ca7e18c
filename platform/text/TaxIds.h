#pragma once
// CPF and CNPJ: check digits, validation and the formatted forms.
//
// A CNPJ may be alphanumeric (issued from July 2026): its first twelve characters are
// digits or capital letters, its two check characters stay digits. Every character
// counts as its character code minus 48 in the modulo-11 weights, so '0'..'9' count as
// 0..9 and 'A'..'Z' as 17..42; a numeric CNPJ gives the same digits as always.
#include <QString>

namespace platform::text {

// The text without dots, dashes, slashes and blanks, letters in capitals.
QString normalizeTaxId(const QString& text);

// Check digits of the first 9 CPF digits / the first 12 CNPJ characters; empty when the
// base has the wrong length or a character out of place.
QString cpfCheckDigits(const QString& base9);
QString cnpjCheckDigits(const QString& base12);

// Formatted or bare; a sequence of one repeated digit ("111.111.111-11") is refused.
bool isValidCpf(const QString& text);
bool isValidCnpj(const QString& text);
// 11 characters are checked as a CPF, 14 as a CNPJ; anything else is invalid.
bool isValidCpfCnpj(const QString& text);

// "000.000.000-00" and "AA.AAA.AAA/AAAA-00" of the normalized text; a text of another
// length comes back normalized, unformatted.
QString formatCpf(const QString& text);
QString formatCnpj(const QString& text);
QString formatCpfCnpj(const QString& text);

} // namespace platform::text
