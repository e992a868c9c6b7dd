/*
 * Writes an export through a temporary neighbour of the target file. The format name and the
 * target are checked before the database is opened, then the given writer fills the temporary file
 * inside one transaction. Only a file that was closed and synced without error is renamed to the
 * target; failures after its creation go through one path that removes it.
 */
#include "core/transfer/export_file.h"

#include <fmt/format.h>

#include <cerrno>
#include <fstream>
#include <random>
#include <system_error>

#include "core/storage/data_dir.h"
#include "platform/file_claim.h"
#include "platform/file_sync.h"
#include "platform/regular_file.h"

namespace fs = std::filesystem;

namespace trolvin {

namespace {

Result<void> check_target(const fs::path& file) {
    std::error_code ec;
    // The link itself is examined, not what it points to, so a symbolic link as target is refused
    // as not a regular file.
    const fs::file_status status = fs::symlink_status(file, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) return std::unexpected(export_failed(ec.message()));
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        const std::error_code kind = fs::is_directory(status) ? std::make_error_code(std::errc::is_a_directory)
                                                              : platform::not_a_regular_file();
        return std::unexpected(export_failed(fmt::format("„{}“: {}", file.string(), kind.message())));
    }
    return {};
}

}  // namespace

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
    // Closes only the outer object; the caller must have ended the list that begin_json_document
    // left open.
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

    // The name extends the target's own, so both lie in one folder and the rename need not cross
    // file systems.
    const fs::path partial = fs::path(file).concat(fmt::format(".partial-{}", std::random_device()()));
    auto claim = platform::FileClaim::create(partial);
    if (!claim) return std::unexpected(export_failed(fmt::format("„{}“: {}", partial.string(), claim.error().message())));
    const auto discard = [&](std::string reason) -> Result<std::uint64_t> {
        // A failed removal is ignored so that the caller learns the original reason.
        std::error_code ignored;
        fs::remove(partial, ignored);
        return std::unexpected(export_failed(reason));
    };

    Result<std::uint64_t> count;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) return discard(std::error_code(errno, std::generic_category()).message());
        try {
            db->exec("BEGIN");
            count = write(*db, out, *format);
            db->exec("COMMIT");
        } catch (const std::exception& e) {
            count = std::unexpected(std::string(e.what()));
        }
        // Closing flushes the last buffered bytes, so a full disk may show only now; the stream is
        // checked afterwards.
        out.close();
        if (count && out.fail()) count = std::unexpected(std::error_code(errno ? errno : EIO, std::generic_category()).message());
    }
    if (!count) return discard(count.error());
    // Syncing comes before the rename, or a crash could leave the target's name on incomplete
    // content.
    if (auto synced = platform::sync_file(partial); !synced) return discard(synced.error().message());
    std::error_code renamed;
    fs::rename(partial, file, renamed);
    if (renamed) return discard(renamed.message());
    (void)platform::sync_folder(file.has_parent_path() ? file.parent_path() : fs::path("."));
    return *count;
}

}  // namespace trolvin
