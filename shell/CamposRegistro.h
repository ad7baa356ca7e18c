#pragma once
// A row's columns read and written by name, the way the windows and their rules use them:
// a missing dataset or column is no error (nothing read, nothing written), a null or blank
// value reads as 0 or as an empty text.
//
//   using namespace registro;
//   if (numero(h, "CODIGO_EMPRESA") == 0) return;            // no row, no column, null, "" : 0
//   define(h, "NOME_CATEGORIA", texto(categoria, "NOME"));     // trimmed; absent column: no write
#include <QString>
#include <QVariant>

namespace platform::db {
class Dataset;
class Field;
} // namespace platform::db

namespace registro {

// The column of the row; nullptr without a dataset or without such a column.
platform::db::Field* campo(const platform::db::Dataset* d, const char* nome);
platform::db::Field* campo(const platform::db::Dataset& d, const char* nome);

// The column's value; an invalid value without the column.
QVariant valor(const platform::db::Dataset* d, const char* nome);
QVariant valor(const platform::db::Dataset& d, const char* nome);

// The value as a number: 0 for null, for a blank text and for a text that is no number;
// otherwise QVariant's number (a text in the C notation, "1234.5").
double numero(const QVariant& v);
double numero(const platform::db::Dataset* d, const char* nome);
double numero(const platform::db::Dataset& d, const char* nome);

// The value as text without the blanks around it; "" for null or without the column.
QString texto(const QVariant& v);
QString texto(const platform::db::Dataset* d, const char* nome);
QString texto(const platform::db::Dataset& d, const char* nome);

// Writes the column's value; nothing without the dataset or the column.
void define(platform::db::Dataset* d, const char* nome, const QVariant& v);
void define(platform::db::Dataset& d, const char* nome, const QVariant& v);

} // namespace registro
