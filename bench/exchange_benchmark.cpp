// Export, import and restore through dispatch, each beside its floor. Export:
// the same SELECT read to its end, plus writing the exported bytes to a file.
// Import: one prepared insert per record in one transaction, plus reading the
// file's bytes. Restore: copying the database file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "bench_failure.h"
#include "bench_app_context.h"
#include "bench_inventory.h"
#include "core/bridge/command_table.h"
#include "core/inventory/spool_record.h"
#include "core/json/json_strict.h"
#include "core/storage/backup.h"
#include "raw_sqlite.h"
#include "spool_seeding.h"

namespace fs = std::filesystem;

namespace trolvin::bench {

namespace {

// Indexed by the second benchmark argument, so the order here fixes what 0, 1 and 2 mean in the
// registrations below.
constexpr const char* kFormats[] = {"csv", "csv-de", "json"};
constexpr int kRestoreSpools = 340'000;  // about 50 MB of database

// Places the file beside the database, inside the handle's temporary folder, so it is removed
// together with the handle.
fs::path scratch_file(const BenchAppContext& app, const std::string& name) {
    return app.db_path().parent_path() / name;
}

std::string export_args(const fs::path& file, const char* format) {
    return Json{{"path", file.string()}, {"format", format}}.dump();
}

std::string file_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The ordering the export uses, for the floor to run the same SQL.
const std::string& select_by_id() {
    // Cuts the program's SELECT at its first " ORDER BY " and sorts by id instead: "... FROM t
    // ORDER BY x" becomes "... FROM t ORDER BY id". Without such a clause find gives npos, substr
    // keeps the whole text, and the new order is simply appended. Being static, the string
    // outlives the c_str() pointers taken from it.
    static const std::string sql = [] {
        std::string text(SelectSpools::sql.view());
        return text.substr(0, text.find(" ORDER BY ")) + " ORDER BY id";
    }();
    return sql;
}

void BM_ExportSpools(benchmark::State& state) {
    BenchAppContext& app = inventory_of(static_cast<int>(state.range(0)));
    const fs::path file = scratch_file(app, "export.out");
    const std::string args = export_args(file, kFormats[state.range(1)]);
    for (auto _ : state) {
        auto written = dispatch("export_spools", args, app);
        if (!written) fail_benchmark(written.error());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ExportSpoolsFloor(benchmark::State& state) {
    BenchAppContext& app = inventory_of(static_cast<int>(state.range(0)));
    const fs::path file = scratch_file(app, "export-floor.out");
    // One export outside the timed loop supplies the exact bytes; the loop then writes them back
    // over the same file.
    auto written = dispatch("export_spools", export_args(file, kFormats[state.range(1)]), app);
    if (!written) fail_benchmark(written.error());
    const std::string bytes = file_bytes(file);
    for (auto _ : state) {
        sqlite3* db = open_raw(app);
        std::uint64_t checksum = 0;
        read_all(db, select_by_id().c_str(), nullptr, checksum);
        sqlite3_close(db);
        std::FILE* out = std::fopen(file.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        // fsync only reaches what the kernel already has, so the C library's buffer must be
        // emptied first.
        std::fflush(out);
        if (state.range(2) == 1) ::fsync(::fileno(out));
        std::fclose(out);
        benchmark::DoNotOptimize(checksum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The inventory of `spools` exported once, and an empty inventory to import it into.
struct ImportSetting {
    BenchAppContext target;
    fs::path file;
};

// Settings are kept per pair of size and format. Import and its floor with the same pair therefore
// share one target database, and each has to empty it before a run.
ImportSetting& import_setting(int spools, int format) {
    static std::map<std::pair<int, int>, ImportSetting> settings;
    // BenchAppContext can be neither copied nor moved, so the value is built in place, and only
    // for a new key. Map nodes stay where they are, which keeps the returned reference valid when
    // later settings are added.
    auto [it, added] = settings.try_emplace({spools, format});
    if (added) {
        initialise_database(it->second.target);
        it->second.file = scratch_file(it->second.target, "import.in");
        // The source is the shared inventory of that size, while imports go into the separate
        // target, so the shared one keeps its rows.
        auto written = dispatch("export_spools", export_args(it->second.file, kFormats[format]), inventory_of(spools));
        if (!written) std::fprintf(stderr, "export for the import benchmark failed: %s\n", written.error().c_str());
    }
    return it->second;
}

void empty_inventory(const BenchAppContext& app) {
    sqlite3* db = open_raw(app);
    sqlite3_exec(db, "DELETE FROM spools", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void BM_ImportSpools(benchmark::State& state) {
    ImportSetting& setting = import_setting(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::string args = Json{{"path", setting.file.string()}, {"dry_run", false}}.dump();
    for (auto _ : state) {
        state.PauseTiming();
        // Every iteration must start from no spools; otherwise the second import would meet the
        // rows of the first. The deletion happens while the clock is stopped.
        empty_inventory(setting.target);
        state.ResumeTiming();
        auto imported = dispatch("import_spools", args, setting.target);
        if (!imported) fail_benchmark(imported.error());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ImportSpoolsFloor(benchmark::State& state) {
    const int spools = static_cast<int>(state.range(0));
    ImportSetting& setting = import_setting(spools, static_cast<int>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        empty_inventory(setting.target);
        state.ResumeTiming();
        // Only the cost of reading the file counts here. The rows inserted below come from
        // bind_spool_row, not from these bytes, so no parsing is included.
        benchmark::DoNotOptimize(file_bytes(setting.file).size());
        sqlite3* db = open_raw(setting.target);
        // One transaction around all inserts; without it SQLite would commit each row on its own,
        // and the floor would mostly measure commits.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, InsertSpool::sql.c_str(), -1, &insert, nullptr);
        for (int n = 0; n < spools; ++n) {
            bind_spool_row(insert, n);
            sqlite3_step(insert);
            // A statement that has been stepped must be reset before the next row can be bound to
            // it.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * spools);
}

// A database of about 50 MB and a backup of it.
struct RestoreSetting {
    BenchAppContext app;
    std::string backup;
};

// Seeding and the backup are done once, by whichever restore benchmark asks first, and outside its
// timed loop. The backup's name is stored last, so a filled name means the setting is complete.
RestoreSetting& restore_setting() {
    static RestoreSetting setting;
    if (setting.backup.empty()) {
        initialise_database(setting.app);
        seed_spools(setting.app.db_path(), kRestoreSpools);
        auto name = create_backup(setting.app, "bench");
        if (!name) fail_benchmark("the backup to restore could not be taken: " + name.error());
        setting.backup = *name;
    }
    return setting;
}

void BM_RestoreBackup(benchmark::State& state) {
    RestoreSetting& setting = restore_setting();
    const std::string args = Json{{"file", setting.backup}}.dump();
    for (auto _ : state) {
        // Each iteration restores the same backup into the same data directory, so from the second
        // one on it replaces a database that was itself restored.
        auto restored = dispatch("restore_backup", args, setting.app);
        if (!restored) fail_benchmark(restored.error());
    }
    state.counters["db_bytes"] = static_cast<double>(fs::file_size(setting.app.db_path()));
}

void BM_RestoreBackupFloor(benchmark::State& state) {
    RestoreSetting& setting = restore_setting();
    const fs::path copy = scratch_file(setting.app, "copy.db");
    for (auto _ : state) {
        // The copy of the previous iteration is still there, and without overwrite_existing
        // copy_file would report an error for it.
        fs::copy_file(setting.app.db_path(), copy, fs::copy_options::overwrite_existing);
        if (state.range(0) == 1) {
            const int fd = ::open(copy.c_str(), O_RDONLY);
            ::fsync(fd);
            ::close(fd);
        }
    }
    state.counters["db_bytes"] = static_cast<double>(fs::file_size(setting.app.db_path()));
}

}  // namespace

BENCHMARK(BM_ExportSpools)->ArgsProduct({{10000}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
// The third argument: 1 when the floor syncs the file to disk, as the export does.
BENCHMARK(BM_ExportSpoolsFloor)->ArgsProduct({{10000}, {0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportSpools)->ArgsProduct({{10000}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
// Format 0 only: the inserts are the same for every format, and just the bytes read would differ.
BENCHMARK(BM_ImportSpoolsFloor)->ArgsProduct({{10000}, {0}})->Unit(benchmark::kMillisecond);
// A fixed count of three keeps the library from choosing its own number of iterations for such a
// large file.
BENCHMARK(BM_RestoreBackup)->Unit(benchmark::kMillisecond)->Iterations(3);
// 1: the copy synced to disk, as every file the restore writes is.
BENCHMARK(BM_RestoreBackupFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace trolvin::bench
