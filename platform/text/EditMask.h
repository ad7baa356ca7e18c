#pragma once
// Delphi edit masks ("000.000.000-00;0;_"): the mask, whether literals are kept in the
// value ("1", the default) or not ("0"), and the blank shown in empty places ("_").
// Mask characters: 0 digit, 9 optional digit, # optional digit or sign, L letter,
// l optional letter, A letter or digit, a optional letter or digit, C any character,
// c optional character, > upper case, < lower case, <> no case change, \ next one is a
// literal, ! empty optional places lead, / and : the date and time separators,
// _ a space; anything else is a literal.
#include <QList>
#include <QString>

namespace platform::text {

class EditMask {
public:
    enum class Kind { Literal, Digit, DigitOrSign, Letter, LetterOrDigit, Any };
    enum class Case { Keep, Upper, Lower };
    struct Place {
        Kind kind = Kind::Literal;
        bool required = false;
        Case letterCase = Case::Keep;
        QChar literal;
    };

    explicit EditMask(const QString& mask);

    bool isEmpty() const { return m_places.isEmpty(); }
    bool savesLiterals() const { return m_saveLiterals; }
    QChar blank() const { return m_blank; }
    const QList<Place>& places() const { return m_places; }

    // The raw value as the control shows it: the value's characters in the input places,
    // the literals between them, blanks where the value runs out (FormatMaskText).
    QString format(const QString& raw) const;

    // The shown text back to the value kept in the field: without the literals unless the
    // mask keeps them; blanks become spaces, trailing ones dropped.
    QString strip(const QString& shown) const;

    // Whether ch may stand in input place `index`, after the place's case change.
    bool accepts(int index, QChar ch) const;
    QChar applyCase(int index, QChar ch) const;

    // Every required place of the shown text holds an accepted character.
    bool isComplete(const QString& shown) const;

private:
    QList<Place> m_places;
    bool m_saveLiterals = true;
    bool m_leadingBlanks = false;
    QChar m_blank = u'_';
};

// FormatMaskText(mask, value): EditMask(mask).format(value); an empty mask gives value.
QString FormatMaskText(const QString& mask, const QString& value);

} // namespace platform::text
