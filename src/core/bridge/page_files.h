#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/support/app_context.h"

namespace trolvin {

// The page's own file access. The page may only reach files inside the data
// directory: `base` must name it ("AppLocalData") and `relative` must be a
// relative path without `..` that does not lead out through a symbolic link.
// Every refusal happens before anything is read, created or written.
inline constexpr std::string_view kPageBaseDirectory = "AppLocalData";

// The checked, canonical location of `relative` inside the data directory
// ("" names the data directory itself).
std::expected<std::filesystem::path, std::string> resolve_page_path(const AppContext& app, std::string_view base,
                                                                    std::string_view relative);

std::expected<bool, std::string> page_exists(const AppContext& app, std::string_view base,
                                             std::string_view relative);
std::expected<void, std::string> page_mkdir(const AppContext& app, std::string_view base, std::string_view relative,
                                            bool recursive);
std::expected<std::string, std::string> page_read_text(const AppContext& app, std::string_view base,
                                                       std::string_view relative);
// Creates the file or replaces its whole content.
std::expected<void, std::string> page_write_text(const AppContext& app, std::string_view base,
                                                 std::string_view relative, std::string_view contents);

}  // namespace trolvin
