#pragma once
// The access key of an electronic fiscal document (NF-e, NFC-e, CT-e, MDF-e): 44
// characters read as
//   1-2 state (IBGE code)   3-6 year and month of issue (YYMM)
//   7-20 issuer CNPJ, or CPF zero-filled to 14   21-22 model   23-25 series
//   26-34 number   35 emission type   36-43 numeric code   44 check digit.
// The issuer may be an alphanumeric CNPJ: positions 7-18 take digits or capital letters,
// every other position a digit. The check digit is the modulo-11 digit of the first 43
// characters, weights 2 to 9 from the right, each character counting as its code minus 48
// ('0'..'9' are 0..9, 'A'..'Z' 17..42), so numeric keys check as they always did.
#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

namespace platform::text {

// Remainder modulo 11 of the characters weighted 2 up to maxWeight from the right,
// starting again at 2; each character counts as its code minus 48. -1 when a character
// is neither an ASCII digit nor a capital letter.
int modulo11Remainder(QStringView chars, int maxWeight);
// The digit of that rule: 11 minus the remainder, 0 for a remainder of 0 or 1; -1 as above.
int modulo11CheckDigit(QStringView chars, int maxWeight);

// What is wrong with a key, in the order the checks run: the first fault found is told.
enum class AccessKeyFault {
    None,
    Length,       // not 44 characters
    Character,    // a character its position does not take
    CheckDigit,   // position 44 is not the digit of the first 43
    State,        // positions 1-2 name no Brazilian state
    Month,        // positions 5-6 are no month (01 to 12)
    Issuer,       // positions 7-20 are neither a valid CNPJ nor a zero-filled valid CPF
};

struct AccessKeyCheck {
    AccessKeyFault fault = AccessKeyFault::None;
    int position = 0;    // 1-based position of a bad character (Character only)
    QString expected;    // the right check digit (CheckDigit only)
    explicit operator bool() const { return fault == AccessKeyFault::None; }
};

AccessKeyCheck checkAccessKey(QStringView key);
// Only the layout and the check digit (faults Length, Character, CheckDigit): the form a
// key must have whatever its fields hold.
AccessKeyCheck checkAccessKeyDigit(QStringView key);

// The check digit of the first 43 characters of a key; empty when they are not 43 or
// hold a character their positions do not take.
QString accessKeyCheckDigit(QStringView first43);

// A key that passed checkAccessKey, read field by field. Texts are the key's own
// characters; the comparisons take the document's values as the document writes them.
class AccessKey {
public:
    static std::optional<AccessKey> parse(QStringView key);   // nullopt unless checkAccessKey passes

    const QString& text() const { return m_text; }
    QString state() const { return m_text.mid(0, 2); }        // "35"
    int stateCode() const { return state().toInt(); }
    QString yearMonth() const { return m_text.mid(2, 4); }    // "2603"
    int year() const { return 2000 + m_text.mid(2, 2).toInt(); }
    int month() const { return m_text.mid(4, 2).toInt(); }
    QString issuer() const { return m_text.mid(6, 14); }      // CNPJ, or "000" + CPF
    QString model() const { return m_text.mid(20, 2); }
    QString series() const { return m_text.mid(22, 3); }      // "001"
    QString number() const { return m_text.mid(25, 9); }      // "000001234"
    QString emissionType() const { return m_text.mid(34, 1); }
    QString numericCode() const { return m_text.mid(35, 8); }
    QString checkDigit() const { return m_text.mid(43, 1); }

    // The CNPJ or CPF, formatted or bare, letters in any case, zero-filled to 14.
    bool issuerIs(const QString& cnpjOrCpf) const;
    // The same year and month as the issue date.
    bool issuedIn(const QDate& date) const;
    // Numbers compared as numbers: "1", "01" and "001" are series 001; state, model,
    // series, number and emission type. A text that is no number never matches.
    bool stateIs(const QString& code) const { return sameNumber(state(), code); }
    bool modelIs(const QString& model) const { return sameNumber(this->model(), model); }
    bool seriesIs(const QString& series) const { return sameNumber(this->series(), series); }
    bool numberIs(const QString& number) const { return sameNumber(this->number(), number); }
    bool emissionTypeIs(const QString& type) const { return sameNumber(emissionType(), type); }

private:
    explicit AccessKey(QString text) : m_text(std::move(text)) {}
    static bool sameNumber(const QString& ofKey, const QString& given);
    QString m_text;
};

// The key inside an Id attribute: the prefix ("NFe", "CTe") followed by the 44
// characters. Empty when the text is not exactly the prefix and 44 characters.
QString accessKeyOfId(const QString& id, QStringView prefix);

// The fault in Portuguese, naming the key's bad part ("Chave de acesso com dígito
// verificador inválido: esperado 5, encontrado 4"); empty for a sound key.
QString describeAccessKeyFault(QStringView key, const AccessKeyCheck& check);

} // namespace platform::text
