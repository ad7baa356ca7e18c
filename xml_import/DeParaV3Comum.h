#pragma once
// What the mapping pass and its supporting routines of the third mapping window share:
// single-row lookups on "Data_Base", the conversion of document texts into numbers, and
// handlers chained onto fields and datasets.
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/text/Rounding.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

namespace platform::db {
class Connection;
}

namespace xml_import {

// A column of a memory table by its name, as text or as number.
platform::db::Field& campoDoConjunto(platform::db::Dataset& t, const char* nome);   // Error when absent
inline QString txt(platform::db::Dataset& t, const char* nome) { return campoDoConjunto(t, nome).asString(); }
inline double num(platform::db::Dataset& t, const char* nome) { return campoDoConjunto(t, nome).asFloat(); }
// The fields of a dataset by name, each looked up once, for a loop that reads and writes the
// same columns row after row (a lookup by name costs more than reading the value). Names are
// literals and are kept by address; the fields must outlive the object (a scope of the loop).
//
//     CamposDoConjunto c(RxMemoryDataAux);
//     for (...) total += c.num("ProdutoValor");
class CamposDoConjunto {
public:
    explicit CamposDoConjunto(platform::db::Dataset& d) : m_conjunto(d) {}
    platform::db::Field& operator()(const char* nome);       // Error when absent
    platform::db::Field* achado(const char* nome);           // nullptr when absent
    double num(const char* nome) { return (*this)(nome).asFloat(); }
    QString txt(const char* nome) { return (*this)(nome).asString(); }
    platform::db::Dataset& conjunto() const { return m_conjunto; }

private:
    platform::db::Dataset& m_conjunto;
    // By the name's address, open addressing (a power of two of places, at most half used):
    // a loop looks up some sixty names per row.
    std::vector<std::pair<const char*, platform::db::Field*>> m_campos;
    size_t m_usados = 0;
};

// Two decimals, halves to the even neighbour.
inline double cents(double v) { return platform::text::roundHalfEven(v, 2); }
// A value the document readers give as std::string.
inline QString t(const std::string& s) { return QString::fromStdString(s); }

platform::db::Connection& conexao();

// The first row a statement returns (columns by their upper-case names), none without rows.
std::optional<QVariantMap> primeiraLinha(const QString& sql, const std::vector<QVariant>& valores);
// Every row.
std::vector<QVariantMap> linhas(const QString& sql, const std::vector<QVariant>& valores);

bool nulo(const QVariant& v);

// A document amount (decimal point) as a number: every "." becomes "," and the text is read
// with the decimal comma. An empty text is 0. A text that is no number is refused with an
// error naming the member it came from ("det nItem=2 / prod / vProd").
double valorDocumento(const QString& texto, const QString& membro);
// The same for an amount the document must give (a quantity, a unit price, a value): an empty
// text is refused as any other text that is no number.
double valorDocumentoObrigatorio(const QString& texto, const QString& membro);

// "dd/mm/yyyy" cut from an ISO date or date-time by position ("//" for an empty text).
QString dataDoDocumento(const QString& iso);
// The date of a "dd/mm/yyyy" text; an invalid one is refused naming the member it came from.
QDate dataValida(const QString& ddmmyyyy, const char* membro);
// An amount of the document ("." as decimal point); a text that is no number is refused
// naming the member ("O elemento vDup do documento não contém um número válido: ...").
double valorDoDocumento(const QString& valor, const char* membro);

// The purchase orders typed in the window's memo: one "year/number" per non-blank line.
QStringList ordensDigitadas(const QString& memo);
// The condition "(ano/numero of the order item) IN (:inicio, ...)" with one bound value per
// typed order, for an order item aliased `ic`.
QString condicaoOrdens(int quantas, int inicio);

// Runs `meu` after whatever handler the slot already holds.
void encadeia(std::function<void(platform::db::Field&)>& slot, std::function<void(platform::db::Field&)> meu);
void encadeia(platform::db::Dataset::Event& slot, platform::db::Dataset::Event meu);

// The row in edit (insert keeps inserting).
void emEdicao(platform::db::Dataset& t);

} // namespace xml_import
