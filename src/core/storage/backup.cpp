#include "core/storage/backup.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <system_error>
#include <vector>

#include "core/storage/data_dir.h"
#include "core/support/diagnostics.h"
#include "platform/local_time.h"

namespace fs = std::filesystem;

namespace trolvin {

namespace {

std::string backup_file_name(std::time_t now) {
    const std::tm local = platform::local_time(now);
    std::array<char, 32> stamp{};
    std::strftime(stamp.data(), stamp.size(), "%Y-%m-%d_%H%M%S", &local);
    return fmt::format("trolvin_{}.db", stamp.data());
}

bool counts_as_backup(const fs::path& entry) {
    if (entry.extension() != ".db") return false;
    return entry.filename().string().starts_with("trolvin_");
}

// The reason the last stream operation failed, as the system gave it.
std::error_code last_stream_error() {
    return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

// fs::copy_file turns every failed write into a bare "Input/output error"; this
// copy keeps the system's reason (a full disk, a file size limit), which is the
// part of the message a user can act on. A partial copy is removed: it would
// pass for the newest backup and push a sound one out.
std::error_code copy_database_file(const fs::path& from, const fs::path& to) {
    errno = 0;
    std::ifstream in(from, std::ios::binary);
    if (!in) return last_stream_error();
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!out) return last_stream_error();
    const auto fail = [&] {
        const std::error_code reason = last_stream_error();
        out.close();
        std::error_code ignored;
        fs::remove(to, ignored);
        return reason;
    };
    std::array<char, 64 * 1024> buffer{};
    while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0) {
        errno = 0;
        if (!out.write(buffer.data(), in.gcount())) return fail();
    }
    if (in.bad()) return fail();
    errno = 0;
    out.close();
    if (out.fail()) return fail();
    return {};
}

void copy_companion(const fs::path& db, const fs::path& target, const DatabaseCompanion& companion) {
    const fs::path from = companion_path(db, companion.extension);
    if (!path_exists(from)) return;
    std::error_code ec;
    fs::copy_file(from, companion_path(target, companion.extension), fs::copy_options::overwrite_existing, ec);
    if (ec) {
        warn_line(fmt::format("⚠️ Konnte {}-Datei nicht kopieren: {}", companion.label, ec.message()));
    } else {
        print_line(fmt::format("  ↳ {}-Datei mitkopiert", companion.label));
    }
}

}  // namespace

std::expected<fs::path, std::string> get_backup_dir(const AppContext& app) {
    auto data_dir = get_data_dir(app);
    if (!data_dir) return std::unexpected(data_dir.error());
    fs::path dir = *data_dir / "backups";
    if (!path_exists(dir)) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) return std::unexpected(fmt::format("Konnte Backup-Verzeichnis nicht erstellen: {}", ec.message()));
    }
    return dir;
}

std::expected<std::string, std::string> create_backup(const AppContext& app, std::string_view reason,
                                                      std::time_t now) {
    print_line(fmt::format("💾 Erstelle Backup (Grund: {})...", reason));
    auto db = get_db_path(app);
    if (!db) return std::unexpected(db.error());
    if (!path_exists(*db)) return std::unexpected(std::string("Datenbank existiert nicht, kein Backup möglich"));
    auto dir = get_backup_dir(app);
    if (!dir) return std::unexpected(dir.error());

    const std::string name = backup_file_name(now);
    const fs::path target = *dir / name;
    if (const std::error_code ec = copy_database_file(*db, target)) {
        return std::unexpected(fmt::format("Backup fehlgeschlagen: {}", ec.message()));
    }
    print_line(fmt::format("✅ Backup erstellt: {}", name));

    for (const DatabaseCompanion& companion : kDatabaseCompanions) copy_companion(*db, target, companion);

    if (auto pruned = cleanup_old_backups(*dir); !pruned) {
        warn_line(fmt::format("⚠️ Backup-Cleanup fehlgeschlagen (nicht kritisch): {}", pruned.error()));
    }
    return name;
}

std::expected<std::string, std::string> create_backup(const AppContext& app, std::string_view reason) {
    return create_backup(app, reason, std::time(nullptr));
}

std::expected<void, std::string> cleanup_old_backups(const fs::path& dir) {
    std::vector<fs::path> backups;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return std::unexpected(fmt::format("Konnte Backup-Verzeichnis nicht lesen: {}", ec.message()));
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        if (counts_as_backup(it->path())) backups.push_back(it->path());
    }
    std::sort(backups.begin(), backups.end());
    if (backups.size() <= static_cast<std::size_t>(kBackupsKept)) return {};

    const std::size_t surplus = backups.size() - kBackupsKept;
    for (std::size_t i = 0; i < surplus; ++i) {
        const fs::path& old = backups[i];
        std::error_code removed;
        fs::remove(old, removed);
        if (removed) {
            warn_line(fmt::format("⚠️ Konnte altes Backup nicht löschen: {} ({})", old.string(), removed.message()));
        } else {
            print_line(fmt::format("🗑️ Altes Backup gelöscht: {}", old.filename().string()));
        }
        for (const DatabaseCompanion& companion : kDatabaseCompanions) {
            std::error_code ignored;
            fs::remove(companion_path(old, companion.extension), ignored);
        }
    }
    return {};
}

std::expected<std::string, std::string> create_manual_backup(const AppContext& app) {
    if (auto moved = migrate_roaming_to_local(app); !moved) return std::unexpected(moved.error());
    return create_backup(app, "manuell");
}

std::expected<std::string, std::string> get_backup_dir_path(const AppContext& app) {
    auto dir = get_backup_dir(app);
    if (!dir) return std::unexpected(dir.error());
    return dir->string();
}

}  // namespace trolvin
