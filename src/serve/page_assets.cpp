/*
 * Maps a request path to one of three built-in resources and its content type. Anything else gives
 * nothing, so no path from a client is ever used as a resource name.
 */
#include "serve/page_assets.h"

#include <array>

namespace trolvin::serve {

namespace {

constexpr PageAsset kPage{"/app/trolvin/ui/index.html", "text/html; charset=utf-8"};
constexpr PageAsset kScript{"/app/trolvin/ui/app.js", "text/javascript; charset=utf-8"};
constexpr PageAsset kStyles{"/app/trolvin/ui/app.css", "text/css; charset=utf-8"};

bool is_spool_id(std::string_view text) {
    // No leading zero, so each id has one spelling and "0" is refused; 16 digits always fit 64
    // bits.
    if (text.empty() || text.size() > 16 || text[0] == '0') return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

std::optional<PageAsset> page_asset_for(std::string_view path) {
    // The page links its files relatively, so a card at /s/ID asks for /s/app.js.
    std::string_view folder = path.starts_with("/s/") ? path.substr(2) : path;
    if (folder == "/app.js") return kScript;
    if (folder == "/app.css") return kStyles;
    if (path == "/") return kPage;
    if (path.starts_with("/s/")) {
        std::string_view id = path.substr(3);
        // "/s/42" and "/s/42/" both give the page.
        if (id.ends_with('/')) id.remove_suffix(1);
        if (is_spool_id(id)) return kPage;
    }
    return std::nullopt;
}

}  // namespace trolvin::serve
