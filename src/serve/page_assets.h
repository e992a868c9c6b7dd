#pragma once

#include <optional>
#include <string_view>

namespace trolvin::serve {

// The built page as the server hands it out: the same files the window shows,
// compiled into the module.
struct PageAsset {
    const char* resource;  // its name in the compiled-in resources
    const char* content_type;
};

// The asset a GET of `path` answers: the page itself at "/" and "/s/ID" (a
// spool's card), its script and stylesheet beside either; nothing else.
std::optional<PageAsset> page_asset_for(std::string_view path);

}  // namespace trolvin::serve
