#include "core/bridge/page_files.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <system_error>

#include "core/storage/data_dir.h"
#include "platform/confined_folder.h"

namespace trolvin {

namespace {

// The page's own files. Everything else in the data directory (the database,
// its journal, the backups, the legacy import file) is not the page's to read
// or write, whatever the page asks.
constexpr std::array<std::string_view, 1> kPageFiles = {"settings.json"};

// The empty path names the data directory itself, which the page creates
// before it writes its settings the first time.
constexpr std::string_view kDataDirectory = "";

std::string refused(std::string_view relative) {
    return fmt::format("Zugriff verweigert: „{}“ liegt nicht im Datenverzeichnis", relative);
}

std::string file_error(std::string_view relative, const std::error_code& ec) {
    return fmt::format("{}: {}", relative, ec.message());
}

bool is_page_file(std::string_view relative) {
    return std::find(kPageFiles.begin(), kPageFiles.end(), relative) != kPageFiles.end();
}

std::expected<void, std::string> check_base(std::string_view base) {
    if (base == kPageBaseDirectory) return {};
    return std::unexpected(
        fmt::format("Unbekanntes Basisverzeichnis „{}“; erlaubt ist nur {}", base, kPageBaseDirectory));
}

// A link on the way, or a path that would leave the folder, is refused like a
// path outside; every other failure is the system's.
std::string describe(std::string_view relative, const std::error_code& ec) {
    if (ec == std::errc::too_many_symbolic_link_levels || ec == std::errc::cross_device_link) return refused(relative);
    return file_error(relative, ec);
}

// The data directory, opened once for the operation, when `relative` is one of the page's files.
std::expected<platform::ConfinedFolder, std::string> page_folder(const AppContext& app, std::string_view base,
                                                       std::string_view relative) {
    if (auto known = check_base(base); !known) return std::unexpected(known.error());
    if (!is_page_file(relative)) return std::unexpected(refused(relative));
    auto data_dir = get_data_dir(app);
    if (!data_dir) return std::unexpected(data_dir.error());
    auto folder = platform::ConfinedFolder::open(*data_dir);
    if (!folder) return std::unexpected(file_error(relative, folder.error()));
    return std::move(*folder);
}

}  // namespace

std::expected<bool, std::string> page_exists(const AppContext& app, std::string_view base,
                                             std::string_view relative) {
    if (relative == kDataDirectory) {
        if (auto known = check_base(base); !known) return std::unexpected(known.error());
        auto data_dir = get_data_dir(app);
        if (!data_dir) return std::unexpected(data_dir.error());
        return true;
    }
    auto folder = page_folder(app, base, relative);
    if (!folder) return std::unexpected(folder.error());
    auto found = folder->exists(relative);
    if (!found) return std::unexpected(describe(relative, found.error()));
    return *found;
}

std::expected<void, std::string> page_mkdir(const AppContext& app, std::string_view base, std::string_view relative,
                                            bool /*recursive*/) {
    if (auto known = check_base(base); !known) return std::unexpected(known.error());
    if (relative != kDataDirectory) return std::unexpected(refused(relative));
    auto data_dir = get_data_dir(app);
    if (!data_dir) return std::unexpected(data_dir.error());
    return {};
}

std::expected<std::string, std::string> page_read_text(const AppContext& app, std::string_view base,
                                                       std::string_view relative) {
    auto folder = page_folder(app, base, relative);
    if (!folder) return std::unexpected(folder.error());
    auto text = folder->read_text(relative);
    if (!text) return std::unexpected(describe(relative, text.error()));
    return std::move(*text);
}

std::expected<void, std::string> page_write_text(const AppContext& app, std::string_view base,
                                                 std::string_view relative, std::string_view contents) {
    auto folder = page_folder(app, base, relative);
    if (!folder) return std::unexpected(folder.error());
    if (auto written = folder->write_text(relative, contents); !written) {
        return std::unexpected(describe(relative, written.error()));
    }
    return {};
}

}  // namespace trolvin
