/*
 * Loads libcurl on the first call, initialises it and hands out a table of its functions. Table
 * and error text stay in a static pair, so a failed load raises the same Error on later calls
 * without a new attempt.
 */
#include "platform/net/CurlLibrary.h"

#include "platform/files/SharedLibrary.h"
#include "platform/net/HttpClient.h"

#include <utility>

namespace platform::net {

const LibCurl& libcurl()
{
    // Loaded and initialised once for the process (a function-local static: one thread loads,
    // the others wait).
    static const std::pair<LibCurl, QString> loaded = [] {
        std::pair<LibCurl, QString> out{};
        platform::files::SharedLibrary lib(KORVA_LIBCURL_SONAME, QStringLiteral("a biblioteca de comunicação HTTP"),
                                           QStringLiteral(KORVA_LIBCURL_PACKAGE));
        LibCurl& f = out.first;
#define KORVA_LIBCURL_FUNCTION(name) lib.resolve(f.name, "curl_" #name)
        KORVA_LIBCURL_FUNCTION(global_init);
        KORVA_LIBCURL_FUNCTION(easy_init);
        KORVA_LIBCURL_FUNCTION(easy_setopt);
        KORVA_LIBCURL_FUNCTION(easy_perform);
        KORVA_LIBCURL_FUNCTION(easy_getinfo);
        KORVA_LIBCURL_FUNCTION(easy_strerror);
        KORVA_LIBCURL_FUNCTION(easy_cleanup);
        KORVA_LIBCURL_FUNCTION(slist_append);
        KORVA_LIBCURL_FUNCTION(slist_free_all);
#undef KORVA_LIBCURL_FUNCTION
        out.second = lib.error();
        // Run only when every function was found, since global_init itself may be null otherwise.
        // Being inside the static's initialiser, it runs once and before a caller can reach
        // easy_init.
        if (out.second.isEmpty())
            f.global_init(CURL_GLOBAL_DEFAULT);
        return out;
    }();
    if (!loaded.second.isEmpty())
        throw Error(Error::Kind::Other, loaded.second);
    return loaded.first;
}

} // namespace platform::net
