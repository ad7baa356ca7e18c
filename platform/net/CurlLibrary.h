#pragma once
// libcurl, opened the first time a request is sent (platform/files/SharedLibrary.h) rather
// than linked: a process that never speaks HTTP never loads it, nor the libraries it brings
// (TLS, SSH, HTTP/2, IDN). The header declares libcurl's types; its functions are called
// through libcurl().
#include <curl/curl.h>

namespace platform::net {

// The functions of libcurl the HTTP client calls, named without the "curl_" prefix
// (curl/curl.h makes curl_easy_setopt and curl_easy_getinfo macros under GCC).
struct LibCurl {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
};

// libcurl's functions, the library loaded and initialised (curl_global_init) on the first
// call; throws Error ("Não foi possível carregar libcurl.so.4 ... Instale o pacote ...") when
// the library or a function is missing.
const LibCurl& libcurl();

} // namespace platform::net
