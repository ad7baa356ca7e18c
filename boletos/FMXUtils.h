#pragma once
// Text utilities of the boleto-registration client.
#include <QString>

class TFMXUtils {
public:
    // Every "\uXXXX" escape of the JSON writer back to its character (the UTF-16 code unit
    // XXXX; a surrogate pair becomes its character). A "\u" not followed by four hexadecimal
    // digits is an error.
    static QString ReplaceHexToString(const QString& H);
    // Accented letters become their plain letters; other characters outside ASCII become "?".
    static QString RemoveAcento(const QString& AInputString);
    // Each pair of hexadecimal digits is one character of that code, every one kept (a last
    // unpaired digit is ignored).
    static QString HexToString(const QString& H);
    // Each character's code as upper-case hexadecimal digits, at least two.
    static QString StringToHex(const QString& S);
    static QString ReplaceCommaText(const QString& ALista);   // without double quotes
};
