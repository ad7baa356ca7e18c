#pragma once
// The selection criterion that a user composes in the filter dialog, read as a restricted
// condition and rebuilt as SQL whose every literal is a bound parameter.
//
// Accepted: the window's own columns (bare, any case, or in double quotes), text literals
// in single quotes, numbers of ASCII digits, the comparisons = <> != < <= > >=, [NOT] LIKE,
// [NOT] BETWEEN .. AND .., [NOT] IN (..), IS [NOT] NULL, AND, OR, NOT, parentheses around
// conditions and around expressions, the arithmetic
// + - * / || and the functions UPPER, LOWER, TRIM, LTRIM, RTRIM, NVL, SUBSTR, LENGTH,
// TRUNC, ROUND, ABS, TO_CHAR, TO_NUMBER and TO_DATE (TO_DATE of two literals becomes one
// date parameter). Anything else (other names, sub-queries, comments, statement
// separators, parameters, quotes left open, look-alike quotes or digits) is refused with
// ErroCriterio, whose message says where (quoting at most the start of a long piece);
// nothing of a refused criterion reaches the database.
#include "platform/db/Types.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>
#include <vector>

struct ParametroFiltro {
    QString Nome;                      // without the colon
    QVariant Valor;
    platform::db::FieldKind Tipo = platform::db::FieldKind::Text;
};

struct CriterioSeguro {
    QString Sql;                       // empty for an empty criterion
    std::vector<ParametroFiltro> Parametros;
};

class ErroCriterio : public std::runtime_error {
public:
    explicit ErroCriterio(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    const QString& mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

// Reads `texto` against the column names `colunas`; parameters are named prefixo + 1, 2, ...
CriterioSeguro AnalisaCriterio(const QString& texto, const QStringList& colunas,
                               const QString& prefixo = QStringLiteral("PFILTRO_"));
