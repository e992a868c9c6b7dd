#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace trolvin::shell {

// The page lives on its own scheme: app://localhost/ serves the assets that are
// compiled into the program and nothing else.
inline constexpr char kAppScheme[] = "app";
inline constexpr char kAppHost[] = "localhost";
inline constexpr std::string_view kAppOrigin = "app://localhost/";
inline constexpr char kStartPage[] = "app://localhost/index.html";

// Only the app's own origin; no frames, plug-ins or form targets.
inline constexpr char kContentSecurityPolicy[] =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self'; font-src 'self'; "
    "connect-src 'self'; media-src 'self'; frame-src 'none'; child-src 'none'; worker-src 'none'; "
    "object-src 'none'; base-uri 'none'; form-action 'none'";

bool is_app_uri(std::string_view uri);
std::string_view content_type_for(std::string_view path);

void register_asset_scheme(WebKitWebContext* context);

}  // namespace trolvin::shell
