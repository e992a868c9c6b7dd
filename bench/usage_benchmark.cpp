// The usage commands through dispatch beside their floors: the same SQL
// through the SQLite C API in one raw transaction (record_print) or one read
// (get_journal), without the command table, the records or JSON.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <limits>
#include <string>

#include "bench_failure.h"
#include "bench_app_context.h"
#include "core/bridge/command_table.h"
#include "core/inventory/journal_record.h"
#include "core/inventory/remaining_weight.h"
#include "core/usage/print_record.h"
#include "raw_sqlite.h"
#include "spool_seeding.h"

namespace trolvin::bench {

namespace {

// Measures recording a print, reading a journal page and computing usage statistics against one
// seeded database that the benchmarks here share. It is built on first use and kept for the whole
// run, so prints recorded by the writing benchmarks stay in it for those that run later. The
// recording floor repeats the command's work with the same amounts, and the journal floor reads a
// page of the same size. A failing set-up statement aborts the process, while a failing command
// goes to fail_benchmark.
constexpr int kUsageSpools = 4;
constexpr int kEvents = 100000;

// For statements without parameters or results, such as BEGIN and COMMIT. Aborting keeps a run
// from producing figures after its transaction failed to open or commit.
void exec_or_die(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

// The caller owns the statement and must finalize it before closing the connection, since
// sqlite3_close refuses while statements are open.
sqlite3_stmt* prepare_or_die(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) std::abort();
    return statement;
}

// Four spools, 25,000 prints of four usages each over a year, and 100,000
// "used" events, seeded in one transaction of raw inserts.
BenchAppContext& usage_history() {
    // The lambda runs once, at the first call. `own` is static as well, so the reference it
    // returns stays valid after the lambda ends.
    static BenchAppContext& app = []() -> BenchAppContext& {
        static BenchAppContext own;
        initialise_database(own);
        seed_spools(own.db_path(), kUsageSpools);
        sqlite3* db = open_raw(own);
        // One transaction around all 225,000 inserts means one commit instead of one for each row.
        exec_or_die(db, "BEGIN");
        sqlite3_stmt* print = prepare_or_die(
            db, "INSERT INTO prints (name, printed_at, duration_s, status, notes) VALUES ('Druck', ?1, 60, 'done', '')");
        sqlite3_stmt* usage = prepare_or_die(db, InsertStoredUsage::sql.c_str());
        sqlite3_stmt* event = prepare_or_die(
            db, "INSERT INTO journal_events (at, spool_id, spool_label, kind, grams_delta, weight_after, print_id, "
                "details) VALUES ('2026-01-01T10:00:00Z', ?1, 'PLA #1', 'used', -2.5, 500, ?2, "
                "'{\"print_name\":\"Druck\"}')");
        const char* materials[] = {"PLA", "PETG", "ABS", "TPU"};
        // 100,000 events over four spools give 25,000 prints, each with one usage and one event
        // per spool.
        for (int n = 0; n < kEvents / kUsageSpools; ++n) {
            // Sixteen characters and the terminator: n = 13 gives 2026-02-14T13:13. Days stop at
            // 28, so every month has them.
            char printed_at[17];
            std::snprintf(printed_at, sizeof printed_at, "2026-%02d-%02dT%02d:%02d", 1 + n % 12, 1 + n % 28, n % 24,
                          n % 60);
            // SQLITE_TRANSIENT makes SQLite copy the text, so the statement never points at a
            // buffer that ends with this pass of the loop.
            sqlite3_bind_text(print, 1, printed_at, -1, SQLITE_TRANSIENT);
            sqlite3_step(print);
            sqlite3_reset(print);
            // Has to be read before the inner loop, whose inserts on the same connection change
            // the last row id.
            const std::int64_t print_id = sqlite3_last_insert_rowid(db);
            // Expects the seeded spools to have the ids 1 to 4; the material is found at the id
            // minus one.
            for (int spool = 1; spool <= kUsageSpools; ++spool) {
                StoredUsage stored{std::nullopt, static_cast<std::uint64_t>(print_id), static_cast<std::uint64_t>(spool),
                                   2.5, printed_at, materials[spool - 1], 0.025};
                InsertStoredUsage::bind(usage, stored);
                sqlite3_step(usage);
                sqlite3_reset(usage);
                sqlite3_bind_int64(event, 1, spool);
                sqlite3_bind_int64(event, 2, print_id);
                sqlite3_step(event);
                sqlite3_reset(event);
            }
        }
        // The statements must be finalized before the connection closes.
        sqlite3_finalize(print);
        sqlite3_finalize(usage);
        sqlite3_finalize(event);
        exec_or_die(db, "COMMIT");
        sqlite3_close(db);
        return own;
    }();
    return app;
}

// The grams are the spool id plus 0.5, which the floor computes instead of parsing. Change one and
// the other has to follow, or the two no longer do the same work.
constexpr char kRecordPrintArgs[] =
    R"({"print":{"name":"Benchy","printed_at":"2026-12-15T14:30","duration_s":60,"status":"done","notes":"",)"
    R"("project_id":null,"usages":[{"spool_id":1,"grams":1.5},{"spool_id":2,"grams":2.5},)"
    R"({"spool_id":3,"grams":3.5},{"spool_id":4,"grams":4.5}]}})";

void BM_RecordPrint(benchmark::State& state) {
    BenchAppContext& app = usage_history();
    for (auto _ : state) {
        // Every iteration adds another print and its usages, so the database grows while this
        // runs.
        auto recorded = dispatch("record_print", kRecordPrintArgs, app);
        if (!recorded) fail_benchmark(recorded.error());
    }
}

// The statements record_print runs, in one transaction: read the four spools,
// insert the print and its usages, set the four weights, append four events,
// read the print back with its usages.
void BM_RecordPrintFloor(benchmark::State& state) {
    BenchAppContext& app = usage_history();
    for (auto _ : state) {
        sqlite3* db = open_raw(app);
        // IMMEDIATE takes the write lock at once, so the weights read next cannot be changed by
        // another writer before they are set.
        exec_or_die(db, "BEGIN IMMEDIATE");
        sqlite3_stmt* spool = prepare_or_die(db, SelectSpools::sql_by_id.c_str());
        // Indexed by spool id, so slot 0 stays unused. A spool that is not found keeps 0.
        double remaining[kUsageSpools + 1] = {};
        for (int id = 1; id <= kUsageSpools; ++id) {
            sqlite3_bind_int64(spool, 1, id);
            if (sqlite3_step(spool) == SQLITE_ROW) remaining[id] = sqlite3_column_double(spool, 13);
            sqlite3_reset(spool);
        }
        sqlite3_stmt* print = prepare_or_die(db, InsertPrint::sql.c_str());
        // The parameters follow the order of the fields in kRecordPrintArgs. SQLITE_STATIC is
        // enough here because string literals outlive the statement.
        sqlite3_bind_text(print, 1, "Benchy", -1, SQLITE_STATIC);
        sqlite3_bind_text(print, 2, "2026-12-15T14:30", -1, SQLITE_STATIC);
        sqlite3_bind_int64(print, 3, 60);
        sqlite3_bind_text(print, 4, "done", -1, SQLITE_STATIC);
        sqlite3_bind_text(print, 5, "", -1, SQLITE_STATIC);
        sqlite3_bind_null(print, 6);
        sqlite3_step(print);
        // Read now, because the usage and event inserts below replace the last row id.
        const std::int64_t print_id = sqlite3_last_insert_rowid(db);
        sqlite3_stmt* usage = prepare_or_die(db, InsertStoredUsage::sql.c_str());
        sqlite3_stmt* weight = prepare_or_die(db, kSetRemainingSql);
        sqlite3_stmt* event = prepare_or_die(db, InsertJournalEvent::sql.c_str());
        for (int id = 1; id <= kUsageSpools; ++id) {
            sqlite3_bind_int64(usage, 1, print_id);
            sqlite3_bind_int64(usage, 2, id);
            // Spool 1 gets 1.5 g and spool 4 gets 4.5 g, as in the command's arguments.
            sqlite3_bind_double(usage, 3, 0.5 + id);
            sqlite3_bind_text(usage, 4, "2026-12-15T14:30", -1, SQLITE_STATIC);
            sqlite3_bind_text(usage, 5, "PLA", -1, SQLITE_STATIC);
            sqlite3_bind_double(usage, 6, 0.025);
            sqlite3_step(usage);
            sqlite3_reset(usage);
        }
        for (int id = 1; id <= kUsageSpools; ++id) {
            // The new weight is the old one minus the same grams: for spool 3, 500 becomes 496.5,
            // and the event below records -3.5 with 496.5 as the weight after.
            sqlite3_bind_double(weight, 1, remaining[id] - 0.5 - id);
            sqlite3_bind_int64(weight, 2, id);
            sqlite3_step(weight);
            sqlite3_reset(weight);
            sqlite3_bind_text(event, 1, "2026-12-15T13:30:00Z", -1, SQLITE_STATIC);
            sqlite3_bind_int64(event, 2, id);
            sqlite3_bind_text(event, 3, "PLA #1", -1, SQLITE_STATIC);
            sqlite3_bind_text(event, 4, "used", -1, SQLITE_STATIC);
            sqlite3_bind_double(event, 5, -0.5 - id);
            sqlite3_bind_double(event, 6, remaining[id] - 0.5 - id);
            sqlite3_bind_int64(event, 7, print_id);
            sqlite3_bind_text(event, 8, "{\"print_name\":\"Benchy\"}", -1, SQLITE_STATIC);
            sqlite3_step(event);
            sqlite3_reset(event);
        }
        std::uint64_t checksum = 0;
        // read_all takes its parameter as a string, so the id is passed as text.
        const std::string id_text = std::to_string(print_id);
        read_all(db, SelectPrint::sql_by_id.c_str(), &id_text, checksum);
        read_all(db, SelectUsagesOfPrint::sql.c_str(), &id_text, checksum);
        // All five statements are finalized before the commit and the close; one left open would
        // keep sqlite3_close from closing the connection.
        for (sqlite3_stmt* statement : {spool, print, usage, weight, event}) sqlite3_finalize(statement);
        exec_or_die(db, "COMMIT");
        sqlite3_close(db);
        benchmark::DoNotOptimize(checksum);
    }
}

void BM_GetJournalPage(benchmark::State& state) {
    BenchAppContext& app = usage_history();
    for (auto _ : state) {
        auto page = dispatch("get_journal", R"({"limit":100})", app);
        if (!page) fail_benchmark(page.error());
        benchmark::DoNotOptimize(page->size());
    }
}

void BM_GetJournalPageFloor(benchmark::State& state) {
    BenchAppContext& app = usage_history();
    for (auto _ : state) {
        sqlite3* db = open_raw(app);
        sqlite3_stmt* page = prepare_or_die(db, SelectJournalPage::sql.c_str());
        // Parameters that are not bound count as NULL in SQLite. This one gets the largest 64-bit
        // value, and the next the page size of 100 that the command is also given.
        sqlite3_bind_int64(page, 3, std::numeric_limits<std::int64_t>::max());
        sqlite3_bind_int64(page, 4, 100);
        std::uint64_t checksum = 0;
        int rows = 0;
        while (sqlite3_step(page) == SQLITE_ROW) {
            ++rows;
            for (int column = 0; column < sqlite3_column_count(page); ++column) {
                // For a number, sqlite3_column_bytes converts the value to text and gives that
                // length; NULL gives 0. Every column is therefore touched, not only the texts.
                checksum += static_cast<std::uint64_t>(sqlite3_column_bytes(page, column));
            }
        }
        sqlite3_finalize(page);
        sqlite3_close(db);
        // With 100,000 events seeded, a shorter page means the query or its parameters no longer
        // fit.
        if (rows != 100) fail_benchmark("the floor read a different number of rows");
        benchmark::DoNotOptimize(checksum);
    }
}

void BM_GetUsageStats(benchmark::State& state) {
    BenchAppContext& app = usage_history();
    for (auto _ : state) {
        // The range spans the whole of 2026, so it covers every seeded print and those the
        // recording benchmarks add.
        auto stats = dispatch("get_usage_stats", R"({"from":"2026-01-01","to":"2026-12-31","bucket":"week"})", app);
        if (!stats) fail_benchmark(stats.error());
        benchmark::DoNotOptimize(stats->size());
    }
}

}  // namespace

// Benchmarks run in the order they are registered, so in a full run the readers below see the
// seeded history plus the prints recorded here. UseRealTime bases the figures on elapsed time,
// which includes waiting for the disk.
BENCHMARK(BM_RecordPrint)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RecordPrintFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_GetJournalPage)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_GetJournalPageFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_GetUsageStats)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace trolvin::bench
