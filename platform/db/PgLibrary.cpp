/*
 * Fills a table of libpq function pointers at run time and hands that one table to its callers for
 * the life of the process. The first call of libpq() opens the library, resolves the names and
 * stores the loader's error text beside the table. Required names are resolved first and the error
 * is read before the optional ones, so the order decides what counts as a failure.
 */
#include "platform/db/PgLibrary.h"

#include "platform/db/Errors.h"
#include "platform/files/SharedLibrary.h"

#include <utility>

namespace platform::db {

const LibPq& libpq()
{
    // Loaded once for the process (a function-local static: one thread loads, the others wait).
    static const std::pair<LibPq, QString> loaded = [] {
        std::pair<LibPq, QString> out{};
        platform::files::SharedLibrary lib(KORVA_LIBPQ_SONAME,
                                           QStringLiteral("a biblioteca do PostgreSQL, para bancos de dados em servidor"),
                                           QStringLiteral(KORVA_LIBPQ_PACKAGE));
        LibPq& f = out.first;
// The macro argument serves both as the field and, through #name, as the symbol text, so a field
// must bear libpq's exact name.
#define KORVA_LIBPQ_FUNCTION(name) lib.resolve(f.name, #name)
        KORVA_LIBPQ_FUNCTION(PQclear);
        KORVA_LIBPQ_FUNCTION(PQcmdTuples);
        KORVA_LIBPQ_FUNCTION(PQconnectdbParams);
        KORVA_LIBPQ_FUNCTION(PQconninfoFree);
        KORVA_LIBPQ_FUNCTION(PQconninfoParse);
        KORVA_LIBPQ_FUNCTION(PQerrorMessage);
        KORVA_LIBPQ_FUNCTION(PQexec);
        KORVA_LIBPQ_FUNCTION(PQexecParams);
        KORVA_LIBPQ_FUNCTION(PQfinish);
        KORVA_LIBPQ_FUNCTION(PQfmod);
        KORVA_LIBPQ_FUNCTION(PQfname);
        KORVA_LIBPQ_FUNCTION(PQfreemem);
        KORVA_LIBPQ_FUNCTION(PQftype);
        KORVA_LIBPQ_FUNCTION(PQgetResult);
        KORVA_LIBPQ_FUNCTION(PQgetisnull);
        KORVA_LIBPQ_FUNCTION(PQgetlength);
        KORVA_LIBPQ_FUNCTION(PQgetvalue);
        KORVA_LIBPQ_FUNCTION(PQisBusy);
        KORVA_LIBPQ_FUNCTION(PQconsumeInput);
        KORVA_LIBPQ_FUNCTION(PQnfields);
        KORVA_LIBPQ_FUNCTION(PQntuples);
        KORVA_LIBPQ_FUNCTION(PQreset);
        KORVA_LIBPQ_FUNCTION(PQresultErrorField);
        KORVA_LIBPQ_FUNCTION(PQresultStatus);
        KORVA_LIBPQ_FUNCTION(PQsendQuery);
        KORVA_LIBPQ_FUNCTION(PQsendQueryParams);
        KORVA_LIBPQ_FUNCTION(PQsetNoticeProcessor);
        KORVA_LIBPQ_FUNCTION(PQsocket);
        KORVA_LIBPQ_FUNCTION(PQstatus);
        KORVA_LIBPQ_FUNCTION(PQtransactionStatus);
        KORVA_LIBPQ_FUNCTION(PQunescapeBytea);
        out.second = lib.error();
        // Optional: without any of them the backend sends its statements one by one.
        KORVA_LIBPQ_FUNCTION(PQenterPipelineMode);
        KORVA_LIBPQ_FUNCTION(PQexitPipelineMode);
        KORVA_LIBPQ_FUNCTION(PQpipelineSync);
        KORVA_LIBPQ_FUNCTION(PQsendPrepare);
        KORVA_LIBPQ_FUNCTION(PQsendQueryPrepared);
        KORVA_LIBPQ_FUNCTION(PQbackendPID);
        KORVA_LIBPQ_FUNCTION(PQcopyResult);
        // PQenterPipelineMode doubles as the flag for the whole group: if only PQbackendPID is
        // missing, it is cleared too, while the others keep their values.
        if (!f.PQenterPipelineMode || !f.PQexitPipelineMode || !f.PQpipelineSync || !f.PQsendPrepare || !f.PQsendQueryPrepared
            || !f.PQbackendPID)
            f.PQenterPipelineMode = nullptr;
#undef KORVA_LIBPQ_FUNCTION
        return out;
    }();
    // Checked outside the initializer: a throw inside it would leave the static unset and make the
    // next call load again. Here the first failure is kept and thrown at each call.
    if (!loaded.second.isEmpty())
        throw Error(loaded.second);
    return loaded.first;
}

} // namespace platform::db
