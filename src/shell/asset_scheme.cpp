/*
 * Answers the page's requests from resources compiled into the program. handle_request checks the
 * host, maps the URI path to a resource and looks it up; finish sends the bytes with status, type
 * and security headers. A foreign host gets an error instead of a response, a missing resource a
 * 404 page.
 */
#include "shell/asset_scheme.h"

#include <libsoup/soup.h>

#include <array>
#include <string>
#include <utility>

namespace trolvin::shell {

namespace {

// Where glib-compile-resources puts ui/dist (see CMakeLists.txt).
constexpr std::string_view kResourcePrefix = "/app/trolvin/ui";

// Searched in order by suffix, and the match is case-sensitive. ".mjs" needs its own entry because
// "x.mjs" does not end in ".js".
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kContentTypes = {{
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".ico", "image/x-icon"},
    {".woff2", "font/woff2"},
    {".txt", "text/plain; charset=utf-8"},
}};

// Borrows `body`: the stream takes its own reference, so the caller still releases its own.
void finish(WebKitURISchemeRequest* request, GBytes* body, int status, const char* reason,
            std::string_view content_type) {
    GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), reason);
    const std::string type(content_type);
    webkit_uri_scheme_response_set_content_type(response, type.c_str());
    // Setting headers replaces all of them, the content type included.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type.c_str());
    soup_message_headers_append(headers, "Content-Security-Policy", kContentSecurityPolicy);
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    // The response takes ownership of the headers, so they are not freed here, unlike the response
    // and stream below.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

void finish_not_found(WebKitURISchemeRequest* request) {
    static constexpr char kBody[] = "Nicht gefunden";
    // The null byte at the end of the literal is not part of the body.
    GBytes* body = g_bytes_new_static(kBody, sizeof kBody - 1);
    finish(request, body, 404, "Not Found", "text/plain; charset=utf-8");
    g_bytes_unref(body);
}

void handle_request(WebKitURISchemeRequest* request, gpointer) {
    GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
    const char* host = uri != nullptr ? g_uri_get_host(uri) : nullptr;
    // An unparsable URI leaves host null and is refused like a foreign host.
    if (host == nullptr || std::string_view(host) != kAppHost) {
        if (uri != nullptr) g_uri_unref(uri);
        GError* refused = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "unbekannter Host");
        webkit_uri_scheme_request_finish_error(request, refused);
        g_error_free(refused);
        return;
    }
    std::string path = g_uri_get_path(uri);
    g_uri_unref(uri);
    if (path.empty() || path == "/") path = "/index.html";

    const std::string resource = std::string(kResourcePrefix) + path;
    GBytes* body = g_resources_lookup_data(resource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (body == nullptr) {
        finish_not_found(request);
        return;
    }
    finish(request, body, 200, "OK", content_type_for(path));
    g_bytes_unref(body);
}

}  // namespace

// The slash that ends kAppOrigin matters: without it, a host that merely begins with "localhost"
// would match too.
bool is_app_uri(std::string_view uri) { return uri.starts_with(kAppOrigin); }

std::string_view content_type_for(std::string_view path) {
    for (const auto& [extension, type] : kContentTypes) {
        if (path.ends_with(extension)) return type;
    }
    // With nosniff set, an unlisted extension is not guessed from its content.
    return "application/octet-stream";
}

void register_asset_scheme(WebKitWebContext* context) {
    webkit_web_context_register_uri_scheme(context, kAppScheme, handle_request, nullptr, nullptr);
}

}  // namespace trolvin::shell
