#pragma once
// libpq, the PostgreSQL client library of the server backend, opened the first time a server
// database is opened (platform/files/SharedLibrary.h) rather than linked: a process on the
// embedded database never loads it, nor the libraries it brings (Kerberos, LDAP, SASL, TLS).
// The header declares libpq's types; its functions are called through libpq().
#include <libpq-fe.h>

namespace platform::db {

// The functions of libpq the server backend calls, by their own names.
struct LibPq {
    decltype(&::PQclear) PQclear;
    decltype(&::PQcmdTuples) PQcmdTuples;
    decltype(&::PQcopyResult) PQcopyResult;   // optional: without it no read is answered twice
    decltype(&::PQconnectdbParams) PQconnectdbParams;
    decltype(&::PQconninfoFree) PQconninfoFree;
    decltype(&::PQconninfoParse) PQconninfoParse;
    decltype(&::PQerrorMessage) PQerrorMessage;
    decltype(&::PQexec) PQexec;
    decltype(&::PQexecParams) PQexecParams;
    decltype(&::PQfinish) PQfinish;
    decltype(&::PQfmod) PQfmod;
    decltype(&::PQfname) PQfname;
    decltype(&::PQfreemem) PQfreemem;
    decltype(&::PQftype) PQftype;
    decltype(&::PQgetResult) PQgetResult;
    decltype(&::PQgetisnull) PQgetisnull;
    decltype(&::PQgetlength) PQgetlength;
    decltype(&::PQgetvalue) PQgetvalue;
    decltype(&::PQisBusy) PQisBusy;
    decltype(&::PQconsumeInput) PQconsumeInput;
    decltype(&::PQnfields) PQnfields;
    decltype(&::PQntuples) PQntuples;
    decltype(&::PQreset) PQreset;
    decltype(&::PQresultErrorField) PQresultErrorField;
    decltype(&::PQresultStatus) PQresultStatus;
    decltype(&::PQsendQuery) PQsendQuery;
    decltype(&::PQsendQueryParams) PQsendQueryParams;
    decltype(&::PQsetNoticeProcessor) PQsetNoticeProcessor;
    decltype(&::PQsocket) PQsocket;
    decltype(&::PQstatus) PQstatus;
    decltype(&::PQtransactionStatus) PQtransactionStatus;
    decltype(&::PQunescapeBytea) PQunescapeBytea;
    // Pipeline mode (libpq 14 and later): several statements in one round trip. Null with an
    // older library, which then sends them one by one.
    decltype(&::PQenterPipelineMode) PQenterPipelineMode;
    decltype(&::PQexitPipelineMode) PQexitPipelineMode;
    decltype(&::PQpipelineSync) PQpipelineSync;
    decltype(&::PQsendPrepare) PQsendPrepare;
    decltype(&::PQsendQueryPrepared) PQsendQueryPrepared;
    decltype(&::PQbackendPID) PQbackendPID;
};

// libpq's functions, the library loaded on the first call; throws Error ("Não foi possível
// carregar libpq.so.5 ... Instale o pacote libpq5.") when the library or a function is missing.
const LibPq& libpq();

} // namespace platform::db
