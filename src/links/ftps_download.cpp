/*
 * Downloads the first obtainable file from a list of candidate paths over implicit FTPS into
 * memory. One curl handle is configured once and reused for each path. The callbacks share a
 * Transfer with download_over_ftps and record there why they stopped, because curl's result code
 * alone would not tell. A missing or denied file moves on to the next path, while other failures
 * end the call.
 */
#include "links/ftps_download.h"

#include <fmt/format.h>
#include <openssl/ssl.h>

#include <memory>

#include "links/certificate_fingerprint.h"
#include "links/libcurl.h"

namespace trolvin::links {

namespace {

// Lives on the stack of download_over_ftps; curl and the SSL_CTX keep plain pointers to it, so it
// must outlast every perform call.
struct Transfer {
    const FtpsRequest* request = nullptr;
    std::string bytes;
    bool too_large = false;
    bool certificate_refused = false;
};

// The leaf's fingerprint decides; the chain above it is the printer's own.
int on_verify(int, X509_STORE_CTX* store) {
    // Depth 0 is the leaf. Returning 1 for the levels above overrides OpenSSL's own verdict on
    // them.
    if (X509_STORE_CTX_get_error_depth(store) > 0) return 1;
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* transfer = static_cast<Transfer*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
    const auto fingerprint = certificate_sha256(X509_STORE_CTX_get_current_cert(store));
    // A fingerprint that could not be computed counts as a mismatch.
    if (fingerprint && *fingerprint == transfer->request->pinned_sha256) return 1;
    transfer->certificate_refused = true;
    return 0;
}

// libcurl's own verification is off; this one, on every handshake, replaces it.
CURLcode on_ssl_context(CURL*, void* context, void* data) {
    auto* tls = static_cast<SSL_CTX*>(context);
    SSL_CTX_set_app_data(tls, data);
    // The peer mode matters: with SSL_VERIFY_NONE a client would continue the handshake even if
    // on_verify returned 0.
    SSL_CTX_set_verify(tls, SSL_VERIFY_PEER, on_verify);
    return CURLE_OK;
}

std::size_t on_bytes(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    // Checked before appending, so the buffer stays within max_bytes. Returning 0 for a non-empty
    // block makes curl abort the transfer.
    if (transfer->bytes.size() + length > transfer->request->max_bytes) {
        transfer->too_large = true;
        return 0;
    }
    transfer->bytes.append(data, length);
    return length;
}

// Escapes segment by segment, since escaping the whole path would also encode its slashes. Empty
// segments vanish: "/cache//a b" becomes "/cache/a%20b" after the host and port.
std::string url_of(const Libcurl& lib, CURL* curl, const FtpsRequest& request, const std::string& path) {
    std::string url = fmt::format("ftps://{}:{}", request.host, request.port);
    std::size_t from = 0;
    while (from <= path.size()) {
        // Without a further slash, npos is clipped to the path's length; from then becomes length
        // + 1 and ends the loop.
        const std::size_t slash = std::min(path.find('/', from), path.size());
        const std::string segment = path.substr(from, slash - from);
        if (!segment.empty()) {
            char* escaped = lib.curl_easy_escape(curl, segment.c_str(), static_cast<int>(segment.size()));
            url += "/";
            url += escaped;
            lib.curl_free(escaped);
        }
        from = slash + 1;
    }
    return url;
}

}  // namespace

std::expected<FtpsFile, std::string> download_over_ftps(const FtpsRequest& request) {
    // Without a pin there is nothing to compare the leaf with, so no connection is attempted.
    if (request.pinned_sha256.empty()) return std::unexpected("kein Zertifikat des Druckers gemerkt");
    auto loaded = libcurl();
    if (!loaded) return std::unexpected(loaded.error());
    const Libcurl& lib = **loaded;
    std::unique_ptr<CURL, decltype(lib.curl_easy_cleanup)> curl(lib.curl_easy_init(), lib.curl_easy_cleanup);
    if (!curl) return std::unexpected("FTPS nicht verfügbar");
    Transfer transfer;
    transfer.request = &request;
    CURL* handle = curl.get();
    lib.curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    lib.curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "ftps");
    lib.curl_easy_setopt(handle, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    lib.curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 0L);
    lib.curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 0L);
    lib.curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, on_ssl_context);
    lib.curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, &transfer);
    lib.curl_easy_setopt(handle, CURLOPT_USERNAME, request.user.c_str());
    lib.curl_easy_setopt(handle, CURLOPT_PASSWORD, request.secret.c_str());
    lib.curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 10L);
    // Counts anew for each perform, so several candidate paths can together take longer than this.
    lib.curl_easy_setopt(handle, CURLOPT_TIMEOUT, request.timeout_seconds);
    // Stops a file whose size the server announces as too large; on_bytes enforces the limit when
    // no size is known beforehand.
    lib.curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_bytes));
    lib.curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_bytes);
    lib.curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    std::string missing;
    for (const std::string& path : request.paths) {
        // Drops whatever an earlier failed path left behind, so files cannot mix.
        transfer.bytes.clear();
        const std::string url = url_of(lib, handle, request, path);
        lib.curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        const CURLcode rc = lib.curl_easy_perform(handle);
        if (rc == CURLE_OK) return FtpsFile{path, std::move(transfer.bytes)};
        // The flags set by callbacks are tested ahead of the general fallback below, which would
        // otherwise report a refused certificate or an aborted write as an unreachable printer.
        if (transfer.certificate_refused) return std::unexpected("das Zertifikat des Druckers hat sich geändert");
        if (rc == CURLE_LOGIN_DENIED) return std::unexpected("Zugangscode abgelehnt");
        if (transfer.too_large || rc == CURLE_FILESIZE_EXCEEDED) {
            // Integer division rounds down: a limit of 52428800 bytes is shown as 50.
            return std::unexpected(fmt::format("„{}“ ist größer als {} MiB", path, request.max_bytes / (1024 * 1024)));
        }
        if (rc == CURLE_OPERATION_TIMEDOUT) return std::unexpected("Zeitlimit überschritten");
        if (rc != CURLE_REMOTE_FILE_NOT_FOUND && rc != CURLE_REMOTE_ACCESS_DENIED) {
            return std::unexpected("Drucker nicht erreichbar");
        }
        // Collects the names tried, separated by commas, for the final message if no path
        // succeeds.
        missing += missing.empty() ? fmt::format("„{}“", path) : fmt::format(", „{}“", path);
    }
    return std::unexpected(fmt::format("keine Datei {}", missing));
}

}  // namespace trolvin::links
