#pragma once
// The statements of the schema files (SchemaStatements.cpp).
#include <QStringList>

namespace bizdb {

// The statements of a schema text, split at the ';' outside strings, quoted names, comments
// and parentheses, without the ';'; blank ones left out.
QStringList schemaStatements(const QString& text);

// Whether a statement creates (or replaces) or drops a view.
bool isViewStatement(const QString& statement);

} // namespace bizdb
