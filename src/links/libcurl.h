#pragma once

// The calls go through the loaded table, not the header's checking macros.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <expected>
#include <string>

namespace trolvin::links {

// The libcurl functions a job's file is fetched with. libcurl and what it pulls
// in (a second TLS stack, Kerberos, LDAP, SSH) cost an idle monitor more than
// its links do, and only a job's end needs them: they are loaded at the first
// file fetched, not when the links start.
#define TROLVIN_LIBCURL_FUNCTIONS(X)                                                              \
    X(curl_global_init) X(curl_easy_init) X(curl_easy_cleanup) X(curl_easy_setopt)                \
    X(curl_easy_perform) X(curl_easy_escape) X(curl_free)

struct Libcurl {
#define TROLVIN_LIBCURL_MEMBER(name) decltype(&::name) name = nullptr;
    TROLVIN_LIBCURL_FUNCTIONS(TROLVIN_LIBCURL_MEMBER)
#undef TROLVIN_LIBCURL_MEMBER
};

// libcurl, loaded and set up once (from any thread); or why not, as a short
// German reason for the state line.
std::expected<const Libcurl*, std::string> libcurl();

}  // namespace trolvin::links
