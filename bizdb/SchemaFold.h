#pragma once
// The schema files of a new database folded into fewer schema changes (SchemaFold.cpp).
#include <QStringList>

namespace bizdb {

// The texts of the schema files, in their order, with every ALTER TABLE ... ADD of columns
// to a table that one of them creates moved into that CREATE TABLE (before its constraints);
// everything else as written. Running the result gives the same tables as running the files.
QStringList foldSchema(const QStringList& files);

// The statements of a schema text, split at the ';' outside strings, quoted names, comments
// and parentheses, without the ';'; blank ones left out.
QStringList schemaStatements(const QString& text);

// Whether a statement creates (or replaces) or drops a view.
bool isViewStatement(const QString& statement);

} // namespace bizdb
