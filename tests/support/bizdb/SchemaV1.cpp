/*
 * Feeds the stored version 1 texts, under the file names bizdb lists now, to bizdb's own schema
 * builder, for a given connection or a new file.
 */
#include "tests/support/bizdb/SchemaV1.h"

#include "tests/support/TestSupport.h"

#include "bizdb/BizDb.h"
#include "platform/db/Errors.h"

#include <QFile>

namespace korva::test {

void createSchemaVersion1(platform::db::Connection& conn)
{
    const QString dir = sourceDir() + QStringLiteral("/tests/bizdb/data/esquema-v1/");
    auto read = [&](const QString& name) {
        QFile f(dir + name);
        if (!f.open(QIODevice::ReadOnly)) throw platform::db::Error(QStringLiteral("falta %1").arg(f.fileName()));
        return QString::fromUtf8(f.readAll());
    };
    QStringList texts;
    // Keeps texts[i] paired with schemaFiles()[i]; a listed name absent from the folder throws
    // here, before any transaction is open.
    for (const QString& file : bizdb::schemaFiles()) texts << read(file);
    conn.startTransaction();
    try {
        bizdb::createSchemaOfTexts(conn, bizdb::schemaFiles(), texts, read(QStringLiteral("autonomous.sql")));
        conn.commit();
    } catch (...) {
        // Undoes a half-built schema, then the caller gets the original error.
        conn.rollback();
        throw;
    }
}

std::unique_ptr<platform::db::Connection> newVersion1File(const QString& path)
{
    auto c = platform::db::Connection::open(path);
    bizdb::registerRoutines(*c);
    createSchemaVersion1(*c);
    return c;
}

} // namespace korva::test
