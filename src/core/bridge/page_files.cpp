#include "core/bridge/page_files.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/storage/data_dir.h"

namespace fs = std::filesystem;

namespace trolvin {

namespace {

std::string refused(std::string_view relative) {
    return fmt::format("Zugriff verweigert: „{}“ liegt nicht im Datenverzeichnis", relative);
}

std::string file_error(std::string_view relative, const std::error_code& ec) {
    return fmt::format("{}: {}", relative, ec.message());
}

// Lexical checks on the text the page sent: relative, no `..`, no NUL (which
// would silently cut the path short in the system calls).
bool is_plain_relative(std::string_view relative) {
    if (relative.find('\0') != std::string_view::npos) return false;
    const fs::path path{std::string(relative)};
    if (path.has_root_path()) return false;
    return std::none_of(path.begin(), path.end(), [](const fs::path& part) { return part == ".."; });
}

bool starts_with_components(const fs::path& path, const fs::path& prefix) {
    auto [prefix_end, ignored] = std::mismatch(prefix.begin(), prefix.end(), path.begin(), path.end());
    return prefix_end == prefix.end();
}

// weakly_canonical leaves a dangling symbolic link in the part of the path that
// does not exist; opening or creating through it would follow it outwards.
bool passes_through_symlink(const fs::path& root, const fs::path& target) {
    fs::path current = root;
    auto part = target.begin();
    std::advance(part, std::distance(root.begin(), root.end()));
    for (; part != target.end(); ++part) {
        current /= *part;
        std::error_code ec;
        if (fs::is_symlink(fs::symlink_status(current, ec))) return true;
    }
    return false;
}

}  // namespace

std::expected<fs::path, std::string> resolve_page_path(const AppContext& app, std::string_view base,
                                                       std::string_view relative) {
    if (base != kPageBaseDirectory) {
        return std::unexpected(fmt::format("Unbekanntes Basisverzeichnis „{}“; erlaubt ist nur {}", base,
                                           kPageBaseDirectory));
    }
    if (!is_plain_relative(relative)) return std::unexpected(refused(relative));

    auto data_dir = get_data_dir(app);
    if (!data_dir) return std::unexpected(data_dir.error());

    std::error_code ec;
    const fs::path root = fs::weakly_canonical(*data_dir, ec);
    if (ec) return std::unexpected(file_error(relative, ec));
    fs::path target = root;
    if (!relative.empty()) {
        target = fs::weakly_canonical(root / fs::path(std::string(relative)), ec);
        if (ec) return std::unexpected(file_error(relative, ec));
    }
    // Trailing separators ("dir/") canonicalise with an empty last element.
    if (!target.empty() && target.filename().empty()) target = target.parent_path();

    if (!starts_with_components(target, root) || passes_through_symlink(root, target)) {
        return std::unexpected(refused(relative));
    }
    return target;
}

std::expected<bool, std::string> page_exists(const AppContext& app, std::string_view base,
                                             std::string_view relative) {
    auto path = resolve_page_path(app, base, relative);
    if (!path) return std::unexpected(path.error());
    std::error_code ec;
    const bool found = fs::exists(*path, ec);
    if (ec) return std::unexpected(file_error(relative, ec));
    return found;
}

std::expected<void, std::string> page_mkdir(const AppContext& app, std::string_view base, std::string_view relative,
                                            bool recursive) {
    auto path = resolve_page_path(app, base, relative);
    if (!path) return std::unexpected(path.error());
    std::error_code ec;
    if (recursive) {
        fs::create_directories(*path, ec);
    } else {
        fs::create_directory(*path, ec);
    }
    if (ec) return std::unexpected(file_error(relative, ec));
    return {};
}

std::expected<std::string, std::string> page_read_text(const AppContext& app, std::string_view base,
                                                       std::string_view relative) {
    auto path = resolve_page_path(app, base, relative);
    if (!path) return std::unexpected(path.error());
    std::error_code ec;
    if (fs::is_directory(*path, ec)) return std::unexpected(file_error(relative, std::make_error_code(std::errc::is_a_directory)));
    std::ifstream in(*path, std::ios::binary);
    if (!in) {
        const std::error_code open_error(errno, std::generic_category());
        return std::unexpected(file_error(relative, open_error));
    }
    std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::unexpected(file_error(relative, std::make_error_code(std::errc::io_error)));
    return content;
}

std::expected<void, std::string> page_write_text(const AppContext& app, std::string_view base,
                                                 std::string_view relative, std::string_view contents) {
    auto path = resolve_page_path(app, base, relative);
    if (!path) return std::unexpected(path.error());
    std::error_code ec;
    if (fs::is_directory(*path, ec)) return std::unexpected(file_error(relative, std::make_error_code(std::errc::is_a_directory)));
    std::ofstream out(*path, std::ios::binary | std::ios::trunc);
    if (!out) {
        const std::error_code open_error(errno, std::generic_category());
        return std::unexpected(file_error(relative, open_error));
    }
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    out.close();
    if (!out) return std::unexpected(file_error(relative, std::make_error_code(std::errc::io_error)));
    return {};
}

}  // namespace trolvin
