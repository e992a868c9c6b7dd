/*
 * Writes an export to a partial file beside its target and renames it over the target once it is
 * complete, so a failed export leaves an earlier file as it was. write_export_file() checks the
 * target, clears old partial files, lets the caller's writer fill the new one inside a database
 * transaction, then copies the permissions, syncs and renames. begin_json_document() and
 * finish_json_document() supply the frame that a JSON writer puts around its records.
 */
#include "core/transfer/export_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <optional>
#include <random>
#include <system_error>
#include <vector>

#include "core/storage/data_dir.h"
#include "platform/file_claim.h"
#include "platform/file_sync.h"
#include "platform/regular_file.h"

namespace fs = std::filesystem;

namespace trolvin {

namespace {

// A target that does not exist yet is fine. symlink_status() does not follow links, so a symbolic
// link counts as no regular file and is refused; the rename would replace the link itself, not the
// file behind it.
Result<void> check_target(const fs::path& file) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(file, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) return std::unexpected(export_failed(ec.message()));
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        const std::error_code kind = fs::is_directory(status) ? std::make_error_code(std::errc::is_a_directory)
                                                              : platform::not_a_regular_file();
        return std::unexpected(export_failed(fmt::format("„{}“: {}", file.string(), kind.message())));
    }
    return {};
}

// An export is written as "NAME.partial-" and a number beside its target.
constexpr std::string_view kPartialMarker = ".partial-";

// For the target "a.csv", "a.csv.partial-4294967295" matches, while "a.csv.partial-" and
// "a.csv.partial-old" do not. Ten digits are the most a 32-bit number has.
bool is_partial_of(const std::string& entry, const std::string& target) {
    if (!entry.starts_with(target)) return false;
    const std::string_view rest = std::string_view(entry).substr(target.size());
    if (!rest.starts_with(kPartialMarker)) return false;
    const std::string_view number = rest.substr(kPartialMarker.size());
    // random_device() as written: a 32-bit number in decimal.
    return !number.empty() && number.size() <= 10 &&
           std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What earlier exports to the same target left when they were cut off. An
// export still running in another process holds a claim on its file, which stays.
void remove_partial_exports(const fs::path& file) {
    // A bare file name has an empty parent path, which cannot be listed; "." stands in for it.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const std::string target = file.filename().string();
    // Collected first and removed afterwards, because it is unspecified whether a running
    // directory iterator notices entries that are deleted meanwhile.
    std::vector<fs::path> leftovers;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (is_partial_of(it->path().filename().string(), target) && it->is_regular_file(kind)) {
            leftovers.push_back(it->path());
        }
    }
    for (const fs::path& leftover : leftovers) {
        if (platform::is_claimed(leftover)) continue;
        // A leftover that cannot be removed does not stop the new export.
        std::error_code ignored;
        fs::remove(leftover, ignored);
    }
}

// The permissions of the file an export replaces, so that a file the user
// keeps private stays so; none when there is no file yet.
std::optional<fs::perms> permissions_of(const fs::path& file) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(file, ec);
    if (ec || !fs::is_regular_file(status)) return std::nullopt;
    return status.permissions();
}

}  // namespace

// Leaves both the object and the list's array open. The caller writes the records and closes the
// array; finish_json_document() closes only the object.
void begin_json_document(JsonTextWriter& writer, std::string_view format, int version, std::string_view list) {
    writer.begin_object();
    writer.plain_key("format");
    writer.string(format);
    writer.plain_key("version");
    writer.whole(static_cast<std::uint64_t>(version));
    writer.plain_key(list);
    writer.begin_array();
}

void finish_json_document(JsonTextWriter& writer, std::ostream& out) {
    writer.end_object();
    const std::string text = writer.take() + "\n";
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string export_failed(std::string_view reason) { return fmt::format("Export fehlgeschlagen: {}", reason); }

Result<std::uint64_t> write_export_file(const AppContext& app, const fs::path& file, std::string_view format_name,
                                        const ExportWriter& write) {
    auto format = exchange_format_named(format_name);
    if (!format) return std::unexpected(format.error());
    if (auto checked = check_target(file); !checked) return std::unexpected(checked.error());
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());

    // Runs before this export creates its own partial file, which therefore cannot be among the
    // leftovers.
    remove_partial_exports(file);
    // The random number keeps simultaneous exports to one target apart. Staying in the target's
    // folder lets the final rename work without crossing file systems.
    const fs::path partial = fs::path(file).concat(fmt::format("{}{}", kPartialMarker, std::random_device()()));
    auto claim = platform::FileClaim::create(partial);
    if (!claim) return std::unexpected(export_failed(fmt::format("„{}“: {}", partial.string(), claim.error().message())));
    const auto discard = [&](std::string reason) -> Result<std::uint64_t> {
        std::error_code ignored;
        fs::remove(partial, ignored);
        return std::unexpected(export_failed(reason));
    };

    Result<std::uint64_t> count;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) return discard(std::error_code(errno, std::generic_category()).message());
        try {
            // Inside one transaction all queries of the writer see the same state of the database,
            // even if another connection writes meanwhile.
            db->exec("BEGIN");
            count = write(*db, out, *format);
            db->exec("COMMIT");
        } catch (const std::exception& e) {
            count = std::unexpected(std::string(e.what()));
        }
        // Closing flushes the buffer, so a full disk may show only now; the stream is checked
        // afterwards. An error from the writer itself takes precedence, and EIO stands in when
        // errno says nothing.
        out.close();
        if (count && out.fail()) count = std::unexpected(std::error_code(errno ? errno : EIO, std::generic_category()).message());
    }
    if (!count) return discard(count.error());
    // Set before the rename, so the new content never appears under the target's name with wider
    // permissions than the old file had.
    if (const std::optional<fs::perms> kept = permissions_of(file)) {
        std::error_code changed;
        fs::permissions(partial, *kept, fs::perm_options::replace, changed);
        if (changed) return discard(changed.message());
    }
    // The data has to reach the disk before the rename; otherwise a crash could leave the target's
    // name on an incomplete file.
    if (auto synced = platform::sync_file(partial); !synced) return discard(synced.error().message());
    std::error_code renamed;
    // Once this succeeds the export counts as done, and the result of syncing the folder is
    // ignored.
    fs::rename(partial, file, renamed);
    if (renamed) return discard(renamed.message());
    (void)platform::sync_folder(file.has_parent_path() ? file.parent_path() : fs::path("."));
    return *count;
}

}  // namespace trolvin
