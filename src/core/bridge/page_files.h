#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "core/support/app_context.h"

namespace trolvin {

// The page's own file access. The page reaches only its own files in the data
// directory (its settings document), and the data directory itself, which it
// may create; `base` must name that directory ("AppLocalData"). Every other
// path is refused before anything is read, created or written, and the page's
// files are reached without following links (see ConfinedFolder).
inline constexpr std::string_view kPageBaseDirectory = "AppLocalData";

std::expected<bool, std::string> page_exists(const AppContext& app, std::string_view base,
                                             std::string_view relative);
// Only the empty path, the data directory itself, may be created.
std::expected<void, std::string> page_mkdir(const AppContext& app, std::string_view base, std::string_view relative,
                                            bool recursive);
std::expected<std::string, std::string> page_read_text(const AppContext& app, std::string_view base,
                                                       std::string_view relative);
// Creates the file or replaces its whole content.
std::expected<void, std::string> page_write_text(const AppContext& app, std::string_view base,
                                                 std::string_view relative, std::string_view contents);

}  // namespace trolvin
