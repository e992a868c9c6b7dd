#include "core/storage/backup.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <random>
#include <regex>
#include <system_error>
#include <vector>

#include "core/storage/data_dir.h"
#include "core/storage/database_snapshot.h"
#include "core/support/diagnostics.h"
#include "core/support/time_stamp.h"
#include "platform/file_claim.h"
#include "platform/file_sync.h"
#include "platform/local_time.h"
#include "platform/new_name.h"

namespace fs = std::filesystem;

namespace trolvin {

namespace {

// A backup is written under its name with this marker and a number appended,
// and renamed to its name once it is complete: the extension is then no
// longer "db", so a copy cut off half-way never counts as a backup.
constexpr std::string_view kPartialMarker = ".db.partial-";

// The backups of one second are told apart by a number: the first has none,
// the next ones "_2", "_3" …
std::string backup_file_name(std::time_t now, unsigned number) {
    if (number <= 1) return fmt::format("trolvin_{}.db", local_time_stamp(now));
    return fmt::format("trolvin_{}_{}.db", local_time_stamp(now), number);
}

// Far more backups than anyone makes in one second; the bound only ends the search.
constexpr unsigned kMaxBackupsPerSecond = 1000;

struct NameTime {
    std::tm local{};
    unsigned number = 1;
};

std::optional<NameTime> name_time_of(const std::string& name) {
    static const std::regex kName(R"(trolvin_(\d{4})-(\d{2})-(\d{2})_(\d{2})(\d{2})(\d{2})(?:_([2-9]|[1-9]\d{1,8}))?\.db)");
    std::smatch match;
    if (!std::regex_match(name, match, kName)) return std::nullopt;
    NameTime parsed;
    parsed.local.tm_year = std::stoi(match[1].str()) - 1900;
    parsed.local.tm_mon = std::stoi(match[2].str()) - 1;
    parsed.local.tm_mday = std::stoi(match[3].str());
    parsed.local.tm_hour = std::stoi(match[4].str());
    parsed.local.tm_min = std::stoi(match[5].str());
    parsed.local.tm_sec = std::stoi(match[6].str());
    if (match[7].matched) parsed.number = static_cast<unsigned>(std::stoul(match[7].str()));
    return parsed;
}

using Moment = std::chrono::system_clock::time_point;

struct BackupAge {
    Moment made;
    unsigned number = 1;
    fs::path path;
};

// A backup is written at the time its name gives, so its modification time is
// that time or a little later. Of the moments the name can mean (two in the
// hour the clock goes back) the latest not after the modification time is the
// one; a name later than that is no time of making at all.
BackupAge age_of(const fs::path& backup) {
    std::error_code ec;
    const auto written = fs::last_write_time(backup, ec);
    const Moment modified = ec ? Moment{} : std::chrono::file_clock::to_sys(written);
    BackupAge age{modified, 0, backup};
    const std::optional<NameTime> name = name_time_of(backup.filename().string());
    if (!name) return age;
    age.number = name->number;
    // Modification times are taken from a coarse clock: a second of slack.
    for (const std::time_t moment : platform::moments_of_local_time(name->local)) {
        const Moment meant = std::chrono::system_clock::from_time_t(moment);
        if (meant <= modified + std::chrono::seconds(1)) age.made = meant;
    }
    return age;
}

// The reason the last stream operation failed, as the system gave it.
std::error_code last_stream_error() {
    return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

// fs::copy_file turns every failed write into a bare "Input/output error"; this
// copy keeps the system's reason (a full disk, a file size limit), which is the
// part of the message a user can act on. A partial copy is removed.
std::error_code copy_file_bytes(const fs::path& from, const fs::path& to) {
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

// A file SQLite does not take for a database is copied byte for byte: no
// program can be writing it as one, and the copy keeps whatever it holds for
// whoever wants to rescue it. Everything else is a snapshot, checked as `check` says.
std::expected<void, std::string> write_backup_copy(const fs::path& db, const fs::path& target, SnapshotCheck check) {
    auto snapshot = write_database_snapshot(db, target, check);
    if (snapshot) return {};
    if (!snapshot.error().source_is_no_database) return std::unexpected(snapshot.error().message);
    if (const std::error_code ec = copy_file_bytes(db, target)) return std::unexpected(ec.message());
    if (auto synced = platform::sync_file(target); !synced) {
        std::error_code ignored;
        fs::remove(target, ignored);
        return std::unexpected(synced.error().message());
    }
    return {};
}

bool is_partial_copy(const std::string& name) {
    return name.starts_with("trolvin_") && name.find(kPartialMarker) != std::string::npos;
}

// The partial copy a companion of SQLite's (-journal, -wal, -shm) belongs to.
fs::path partial_copy_of(const fs::path& entry) {
    const std::string name = entry.string();
    for (std::string_view suffix : {"-journal", "-wal", "-shm"}) {
        if (name.ends_with(suffix)) return name.substr(0, name.size() - suffix.size());
    }
    return entry;
}

// What a backup that was cut off (killed, or the machine went down) left
// behind. A copy that another program is still writing is claimed by it and
// stays, with its companions.
void remove_partial_copies(const fs::path& dir) {
    std::vector<fs::path> leftovers;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (is_partial_copy(it->path().filename().string())) leftovers.push_back(it->path());
    }
    for (const fs::path& leftover : leftovers) {
        if (platform::is_claimed(partial_copy_of(leftover))) continue;
        std::error_code ignored;
        fs::remove(leftover, ignored);
    }
}

// What the backup list shows for a reason; the migration's log word is not a
// label for people.
std::string_view reason_label(std::string_view reason) {
    return reason == "auto-migration" ? std::string_view("vor Migration") : reason;
}

// The reason lives in a small file of its own beside the backup: the snapshot
// stays the one checked file it was, and with no index shared between backups
// two programs saving at once cannot lose each other's entry.
void write_reason(const fs::path& backup, std::string_view reason) {
    const fs::path target = reason_path(backup);
    const fs::path partial = fs::path(target).concat(".part");
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << reason_label(reason);
        if (!out.flush()) {
            std::error_code ignored;
            fs::remove(partial, ignored);
            warn_line(fmt::format("⚠️ Grund des Backups nicht gespeichert: {}", backup.filename().string()));
            return;
        }
    }
    std::error_code renamed;
    fs::rename(partial, target, renamed);
    if (renamed) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        warn_line(fmt::format("⚠️ Grund des Backups nicht gespeichert: {}", backup.filename().string()));
    }
}

}  // namespace

fs::path reason_path(const fs::path& backup) { return fs::path(backup).concat(".reason"); }

std::optional<std::string> read_backup_reason(const fs::path& backup) {
    std::ifstream in(reason_path(backup), std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(kMaxReasonBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.empty() || text.size() > kMaxReasonBytes) return std::nullopt;
    return text;
}

bool counts_as_backup(const fs::path& entry) {
    if (entry.extension() != ".db") return false;
    return entry.filename().string().starts_with("trolvin_");
}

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
                                                      std::time_t now, std::string_view kept, SnapshotCheck check) {
    print_line(fmt::format("💾 Erstelle Backup (Grund: {})...", reason));
    auto db = get_db_path(app);
    if (!db) return std::unexpected(db.error());
    if (!path_exists(*db)) return std::unexpected(std::string("Datenbank existiert nicht, kein Backup möglich"));
    auto dir = get_backup_dir(app);
    if (!dir) return std::unexpected(dir.error());

    remove_partial_copies(*dir);
    const fs::path partial =
        *dir / fmt::format("trolvin_{}{}{}", local_time_stamp(now), kPartialMarker, std::random_device()());
    auto claim = platform::FileClaim::create(partial);
    if (!claim) return std::unexpected(fmt::format("Backup fehlgeschlagen: {}", claim.error().message()));
    if (auto written = write_backup_copy(*db, partial, check); !written) {
        return std::unexpected(fmt::format("Backup fehlgeschlagen: {}", written.error()));
    }
    std::string name;
    for (unsigned number = 1;; ++number) {
        name = backup_file_name(now, number);
        auto renamed = platform::rename_without_replacing(partial, *dir / name);
        if (renamed) break;
        if (renamed.error() != std::errc::file_exists || number == kMaxBackupsPerSecond) {
            std::error_code ignored;
            fs::remove(partial, ignored);
            return std::unexpected(fmt::format("Backup fehlgeschlagen: {}", renamed.error().message()));
        }
    }
    write_reason(*dir / name, reason);
    (void)platform::sync_folder(*dir);  // the backup counts as made; at worst a crash now loses its name
    print_line(fmt::format("✅ Backup erstellt: {}", name));

    const std::string_view never_removed[] = {name, kept};
    if (auto pruned = cleanup_old_backups(*dir, never_removed); !pruned) {
        warn_line(fmt::format("⚠️ Backup-Cleanup fehlgeschlagen (nicht kritisch): {}", pruned.error()));
    }
    return name;
}

std::expected<std::string, std::string> create_backup(const AppContext& app, std::string_view reason) {
    return create_backup(app, reason, std::time(nullptr));
}

std::optional<std::string> backup_name_time(const std::string& name) {
    const std::optional<NameTime> parsed = name_time_of(name);
    if (!parsed) return std::nullopt;
    const std::tm& t = parsed->local;
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                       t.tm_min, t.tm_sec);
}

std::vector<fs::path> backups_oldest_first(std::vector<fs::path> entries) {
    std::vector<BackupAge> ages;
    for (fs::path& entry : entries) {
        if (counts_as_backup(entry)) ages.push_back(age_of(entry));
    }
    std::sort(ages.begin(), ages.end(), [](const BackupAge& a, const BackupAge& b) {
        if (a.made != b.made) return a.made < b.made;
        if (a.number != b.number) return a.number < b.number;
        return a.path < b.path;
    });
    std::vector<fs::path> ordered;
    ordered.reserve(ages.size());
    for (BackupAge& age : ages) ordered.push_back(std::move(age.path));
    return ordered;
}

std::expected<void, std::string> cleanup_old_backups(const fs::path& dir, std::span<const std::string_view> kept) {
    std::vector<fs::path> backups;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return std::unexpected(fmt::format("Konnte Backup-Verzeichnis nicht lesen: {}", ec.message()));
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        if (counts_as_backup(it->path())) backups.push_back(it->path());
    }
    backups = backups_oldest_first(std::move(backups));
    if (backups.size() <= static_cast<std::size_t>(kBackupsKept)) return {};

    std::size_t surplus = backups.size() - kBackupsKept;
    for (const fs::path& old : backups) {
        if (surplus == 0) break;
        if (std::find(kept.begin(), kept.end(), old.filename().string()) != kept.end()) continue;
        --surplus;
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
        std::error_code ignored;
        fs::remove(reason_path(old), ignored);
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
